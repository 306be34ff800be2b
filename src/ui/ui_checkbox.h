// The check box: a two-image toggle (checked image state sprite 7, unchecked 8, disabled 9) that
// flips on every release over it. Its drawing replaces the widget's: no text, fade or skin.
#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace ui {

class UICheckBox : public UIWidget {
public:
    static constexpr int32_t kCheckedSprite = 7;
    static constexpr int32_t kUncheckedSprite = 8;

    UICheckBox(UIWidget* parent, const std::string& name);
    ~UICheckBox() override;

    bool Load(const script::LuaObject& table) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
    bool OnPointerRelease(const math::Vec2& point, int32_t pointer) override;
    UIWidget* Clone() override;
    bool SaveProperties(script::WriteLua& writer) override;
    // Toggles on a release over the box after the children had their chance; pointerForm
    // offers the children OnPointerRelease instead of OnMouseUp.
    virtual bool ToggleOnRelease(const math::Vec2& point, int32_t buttonOrPointer, bool pointerForm);

    // No event and no sound: the screens read the flag.
    void SetChecked(bool checked) { checked_ = checked; }
    bool IsChecked() const { return checked_; }

protected:
    bool checked_ = false;
};

}  // namespace ui
