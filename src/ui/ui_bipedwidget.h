// The biped widget: a bone-animated figure standing in a widget (a character on a menu or
// profile screen). The figure stands at the widget's bottom centre, or centred vertically, and,
// unless a fixed scale is given, is scaled from its bounds to the widget's size. The fit is
// computed again on the first draw after the widget moved or changed size.
#pragma once

#include <string>

#include "core/math_vector.h"
#include "scene/bones/biped_instance.h"
#include "ui/ui_widget.h"

namespace ui {

class UIBipedWidget : public UIWidget {
public:
    UIBipedWidget(UIWidget* parent, const std::string& name);
    ~UIBipedWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void ReloadTextures() override;
    UIWidget* Clone() override;

    // A non-empty name sets the animation (not forced) and loads its bone sprites; an empty one
    // clears the figure.
    void SetBiped(const std::string& animName);

    bones::BipedInstance& GetBiped() { return biped_; }
    const bones::BipedInstance& GetBiped() const { return biped_; }
    const math::Vec2& GetBipedOffset() const { return bipedOffset_; }
    void SetBipedOffset(const math::Vec2& offset) { bipedOffset_ = offset; }
    // 0 or below: scaled automatically from the bounds.
    float GetBipedScale() const { return bipedScale_; }
    void SetBipedScale(float scale) { bipedScale_ = scale; }
    bool GetCenterBiped() const { return centre_; }
    void SetCenterBiped(bool on) { centre_ = on; }
    bool IsRefitPending() const { return refitPending_; }
    const math::Vec2& GetFittedPosition() const { return fittedPosition_; }
    const math::Vec2& GetFittedSize() const { return fittedSize_; }

private:
    static bool SpriteLoadingDeferred();
    void LoadDeferredSprites();
    void Refit();

    bones::BipedInstance biped_;
    math::Vec2 bipedOffset_{0.0f, 0.0f};
    float bipedScale_ = 1.0f;
    bool centre_ = false;
    bool refitPending_ = true;
    bool spritesDeferred_ = false;
    math::Vec2 fittedPosition_{0.0f, 0.0f};
    math::Vec2 fittedSize_{0.0f, 0.0f};
};

} // namespace ui
