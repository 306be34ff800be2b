// The drag handle: a left press on it starts a drag of its target (its parent, or itself when
// it lies directly in the panel), the target follows the mouse inside the screen while the
// button is held, and the release ends the drag. Optional console lines run when a drag starts
// and ends. One drag runs at a time in the whole program.
#pragma once

#include <string>

#include "core/math_vector.h"
#include "ui/ui_widget.h"

namespace ui {

class UIDragWidget : public UIWidget {
public:
    UIDragWidget(UIWidget* parent, const std::string& name);
    ~UIDragWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    bool OnMousePress(const math::Vec2& point, int32_t button) override;
    UIWidget* Clone() override;

    const std::string& GetStartScript() const { return startScript_; }
    void SetStartScript(const std::string& script) { startScript_ = script; }
    const std::string& GetEndScript() const { return endScript_; }
    void SetEndScript(const std::string& script) { endScript_ = script; }
    bool GetDoNotPushToFront() const { return doNotPushToFront_; }
    void SetDoNotPushToFront(bool on) { doNotPushToFront_ = on; }
    UIWidget* GetDragRoot() const { return root_; }
    UIWidget* GetDragTarget() const { return target_; }
    bool NeedsSetup() const { return needsSetup_; }

    // The process-wide drag: its target (null when none runs) and the grab offset.
    static UIWidget* GetCurrentDragTarget();
    static const math::Vec2& GetGrabOffset();
    // Tests: forget a drag left running.
    static void ResetDragForTests();

private:
    // Finds the root panel and the drag target.
    void Setup();
    void RunScript(const std::string& script);

    UIWidget* root_ = nullptr;
    UIWidget* target_ = nullptr;
    std::string startScript_;
    std::string endScript_;
    bool doNotPushToFront_ = false;
    bool needsSetup_ = true;
};

}  // namespace ui
