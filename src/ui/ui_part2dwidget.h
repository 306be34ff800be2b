// A particle system inside a panel: sparkles over a button, confetti over a result screen. The
// system emits over the widget's rectangle every frame and is drawn in the widget's own pass
// or, with force-on-top, in the UI's overlay pass.
#pragma once

#include <memory>
#include <string>

#include "ui/ui_widget.h"

namespace part2d {
class Part2D;
}

namespace ui {

class UIPart2DWidget : public UIWidget {
public:
    UIPart2DWidget(UIWidget* parent, const std::string& name);
    ~UIPart2DWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void RenderOverlay() override;
    UIWidget* Clone() override;

    // Loads the file into a new system; "" removes the system. The file already running is
    // refused with a warning and keeps running.
    void SetPartFile(const std::string& name);
    part2d::Part2D* GetSystem() const { return system_.get(); }
    bool GetForceOnTop() const { return forceOnTop_; }
    void SetForceOnTop(bool on) { forceOnTop_ = on; }

private:
    void RenderSystem();

    std::unique_ptr<part2d::Part2D> system_;
    bool forceOnTop_ = false;
};

} // namespace ui
