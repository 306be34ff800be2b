/*
 * Shows an animated biped inside a widget and keeps it placed to the widget's rectangle. SetBiped
 * chooses the animation, Update advances it and only marks the fit as outdated when the rectangle
 * has changed, and Render does the pending work before drawing: late bone sprites first, then the
 * fit. Doing the fit at draw time means several moves between two draws cost one Refit.
 */
#include "ui/ui_bipedwidget.h"

#include <algorithm>
#include <memory>

#include "core/scripthelper.h"
#include "core/write_lua.h"

namespace ui {

namespace {

using BipedWidgetAlive = std::shared_ptr<const bool>;

} // namespace

UIBipedWidget::UIBipedWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_BIPED;
}

UIBipedWidget::~UIBipedWidget() = default;

void UIBipedWidget::SetBiped(const std::string& animName)
{
    if (animName.empty()) {
        biped_.Clear();
        return;
    }
    biped_.SetAnimation(animName, false);
    biped_.LoadBoneSprites();
    // Panels built while sprite loading is deferred (the start-up's loading) get no bone
    // pictures; they are loaded on the first draw after the deferral ends.
    spritesDeferred_ = SpriteLoadingDeferred();
}

bool UIBipedWidget::SpriteLoadingDeferred()
{
    return UISprite::GetDeferAllLoading() || UISprite::GetDeferSpriteSetLoading();
}

void UIBipedWidget::LoadDeferredSprites()
{
    // Does nothing until the deferral has ended, so it can be called on every draw; clearing the
    // flag makes the load happen once.
    if (!spritesDeferred_ || SpriteLoadingDeferred()) return;
    spritesDeferred_ = false;
    biped_.LoadBoneSprites();
    // The bone bounds may differ once the sprites are there, so the fit is computed again.
    refitPending_ = true;
}

bool UIBipedWidget::Load(const script::LuaObject& table)
{
    const BipedWidgetAlive alive = GetAliveFlag();
    UIWidget::Load(table);
    if (!*alive) return false;
    SetBiped(script::ScriptHelper::GetTableString(table, "Biped", ""));
    bipedOffset_ = script::ScriptHelper::GetTableVec2(table, "BipedOffset", {0.0f, 0.0f});
    // A missing key gives the fixed scale 1; automatic scaling has to be asked for with 0 or a
    // negative value.
    bipedScale_ = script::ScriptHelper::GetTableFloat(table, "BipedScale", 1.0f);
    centre_ = script::ScriptHelper::GetTableInt(table, "CenterBiped", 0) != 0;
    return true;
}

bool UIBipedWidget::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    writer.WriteString("Biped", biped_.currentName);
    writer.WriteVec2("BipedOffset", bipedOffset_);
    writer.WriteFloat("BipedScale", bipedScale_);
    writer.WriteInt("CenterBiped", centre_ ? 1 : 0);
    return true;
}

bool UIBipedWidget::Update(float dt)
{
    const BipedWidgetAlive alive = GetAliveFlag();
    if (!UIWidget::Update(dt)) return false;
    if (!*alive) return false;
    biped_.Update(dt);
    // Compares with the rectangle of the last Refit, not of the last frame, so a widget that moves
    // away and back before being marked needs no new fit.
    if (!refitPending_ && (screenPos_.x != fittedPosition_.x || screenPos_.y != fittedPosition_.y ||
                           size_.x != fittedSize_.x || size_.y != fittedSize_.y)) {
        refitPending_ = true;
    }
    return true;
}

void UIBipedWidget::Refit()
{
    const math::Vec2 P = screenPos_;
    const float W = size_.x, H = size_.y;
    math::Vec2 animMin{0.0f, 0.0f}, animMax{0.0f, 0.0f}, boneMin{0.0f, 0.0f}, boneMax{0.0f, 0.0f};
    biped_.GetAnimBounds(animMin, animMax);
    biped_.GetBounds(boneMin, boneMax);
    // The taller of the animation's and the bones' bounds; it is also used for the centring below.
    const float h = std::max(animMax.y - animMin.y, boneMax.y - boneMin.y);
    if (bipedScale_ > 0.0f) {
        // A positive scale wins over the bounds. The next branch keeps an empty widget from
        // causing a division by zero in the automatic one.
        biped_.scale = bipedScale_;
    } else if (W <= 0.0f || H <= 0.0f) {
        biped_.scale = 1.0f;
    } else {
        const float w = std::max(animMax.x - animMin.x, boneMax.x - boneMin.x);
        biped_.scale = std::min(w / W, h / H);
    }
    if (!centre_) {
        // The position is a point on the widget's vertical middle line. For a widget at (100, 50)
        // sized 200 by 300 it is (200, 350), the bottom centre. When centred with h = 100, y is 50
        // + (300 + 100) / 2 = 250, so a figure rising 100 above it spans 150 to 250, around the
        // widget's middle at 200.
        biped_.position = P + math::Vec2(W * 0.5f, H);
    } else if (W > 0.0f && H > 0.0f) {
        biped_.position = P + math::Vec2(W * 0.5f, (H + h) * 0.5f);
    }
    refitPending_ = false;
    fittedPosition_ = P;
    fittedSize_ = size_;
}

bool UIBipedWidget::Render(bool force)
{
    if (!UIWidget::Render(force)) return false;
    // Has to precede the refit check, because it may set refitPending_; the new sprites are then
    // fitted in this same draw.
    LoadDeferredSprites();
    if (refitPending_) Refit();
    // The render zoom scales this draw only.
    const float scale = biped_.scale;
    biped_.scale = scale * renderZoom_;
    biped_.Render(bipedOffset_ + renderOffset_);
    // Refit does not run on every draw, so without putting the scale back the zoom would multiply
    // again each time: 0.5 at zoom 2 would draw at 1, then at 2.
    biped_.scale = scale;
    return true;
}

void UIBipedWidget::ReloadTextures()
{
    LoadDeferredSprites();
    biped_.LoadTextures();
    UIWidget::ReloadTextures();
}

UIWidget* UIBipedWidget::Clone()
{
    auto* clone = new UIBipedWidget(parent_, name_);
    CopyBaseTo(clone);
    clone->bipedOffset_ = bipedOffset_;
    clone->bipedScale_ = bipedScale_;
    clone->centre_ = centre_;
    // The clone loads its own sprites and notes whether loading is deferred now, whatever the
    // source's flag says. Its fit is not copied: a new widget starts with refitPending_ set and
    // fits itself on its first draw.
    if (biped_.currentAnim) {
        clone->biped_.SetAnimation(biped_.currentName, false);
        clone->biped_.LoadBoneSprites();
        clone->spritesDeferred_ = SpriteLoadingDeferred();
    } else {
        clone->biped_.Clear();
    }
    return clone;
}

} // namespace ui
