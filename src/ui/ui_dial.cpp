/*
 * Turns a position between 0 and 1 into an angle and draws an image at that angle. The position
 * itself is not stored: Load and SetDialPos convert it to an angle on the way in, and saving
 * converts the target angle back. Update moves the current angle toward the target, and Render
 * adds the fixed angle offset for drawing alone, so the offset does not leak into the saved
 * position.
 */
#include "ui/ui_dial.h"

#include <algorithm>
#include <memory>

#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

constexpr float kDialDegreesToRadians = 0.01745f;

float DialClamp(float value, float low, float high)
{
    // NaN compares false both ways: it lands on the low end.
    return value > low ? std::min(value, high) : low;
}

}  // namespace

UIDialWidget::UIDialWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_DIAL;
    angle_.Init(kDefaultTurnSpeed, 0.0f);
}

UIDialWidget::~UIDialWidget() = default;

float UIDialWidget::PosToAngle(float position) const
{
    float p = DialClamp(position, 0.0f, 1.0f);
    if (reversed_) p = 1.0f - p;
    // The arc is centred on 0 degrees. With a maximum angle of 180, position 0.25 gives -90 + 45 =
    // -45, which wraps to 315; reversed, it becomes 0.75 and gives 45.
    float angle = -maxAngle_ * 0.5f + maxAngle_ * p;
    math::WrapAngle360(angle);
    return angle;
}

float UIDialWidget::AngleToPos(float angle) const
{
    // Written as a negated test so that a NaN maximum is turned away together with zero and
    // negative ones, before it is used as a divisor.
    if (!(maxAngle_ > 0.0f)) return 0.0f;
    float folded = angle;
    math::WrapAngle360(folded);
    // Undoes the wrap so that the left half of the arc is negative again: 315 becomes -45, and
    // (-45 + 90) / 180 gives 0.25. An angle beyond the arc is clamped to an end, so 120 on a 180
    // degree arc gives 1.
    if (folded >= 180.0f) folded -= 360.0f;
    float p = DialClamp((folded + maxAngle_ * 0.5f) / maxAngle_, 0.0f, 1.0f);
    if (reversed_) p = 1.0f - p;
    return p;
}

void UIDialWidget::SetDialPos(float position, bool now)
{
    const float angle = PosToAngle(position);
    if (now) angle_.SetBoth(angle);
    else angle_.SetTarget(angle);
}

bool UIDialWidget::Load(const script::LuaObject& table)
{
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    UIWidget::Load(table);
    // The on_load handler may have deleted the widget.
    if (!*alive) return false;
    angleOffset_ = SH::GetTableFloat(table, "AngleOffset", 0.0f);
    maxAngle_ = SH::GetTableFloat(table, "MaxAngle", kDefaultMaxAngle);
    dialOffset_ = SH::GetTableVec2(table, "DialOffset", {0.0f, 0.0f});
    dialAxis_ = SH::GetTableVec2(table, "DialAxis", {0.0f, 0.0f});
    reversed_ = SH::GetTableBool(table, "IsReversed", false);
    angleOffset_ = DialClamp(angleOffset_, -360.0f, 360.0f);
    // The lower limit of 1 keeps the maximum usable as a divisor in AngleToPos.
    maxAngle_ = DialClamp(maxAngle_, 1.0f, 360.0f);
    // Must follow the arc and direction reads, since PosToAngle uses both. Setting current and
    // target together makes the dial start in place instead of turning there; the default of 0.5
    // is the middle of the arc.
    angle_.SetBoth(PosToAngle(SH::GetTableFloat(table, "DialPos", 0.5f)));
    const float speed = SH::GetTableFloat(table, "DialSpeed", kDefaultTurnSpeed);
    // A speed of zero or less is ignored and the present one stays, so a bad value cannot freeze
    // the needle or turn it away from its target.
    if (speed > 0.0f) angle_.turnSpeed = speed;
    const std::string image = SH::GetTableString(table, "DialImg", "");
    UISprite& dial = sprites_[kDialSprite];
    if (image.empty()) {
        dial.Setup("");
    } else {
        dial.Setup(image, {0.0f, 0.0f}, {1.0f, 1.0f}, false);
    }
    return true;
}

bool UIDialWidget::SaveProperties(script::WriteLua& writer)
{
    // The widget's own properties (its tip) would otherwise be lost on every save.
    UIWidget::SaveProperties(writer);
    writer.WriteFloat("AngleOffset", angleOffset_);
    writer.WriteFloat("MaxAngle", maxAngle_);
    writer.WriteVec2("DialOffset", dialOffset_);
    writer.WriteVec2("DialAxis", dialAxis_);
    writer.WriteInt("IsReversed", reversed_ ? 1 : 0);
    // The target is saved, not the angle on screen, so a dial saved in mid-turn loads at the place
    // it was heading for.
    writer.WriteFloat("DialPos", AngleToPos(angle_.target));
    writer.WriteFloat("DialSpeed", angle_.turnSpeed);
    writer.WriteString("DialImg", sprites_[kDialSprite].name);
    return true;
}

bool UIDialWidget::Update(float dt)
{
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    UIWidget::Update(dt);
    // The base update may delete the widget, so the sprite and the angle are touched only after
    // this check.
    if (!*alive) return false;
    UISprite& dial = sprites_[kDialSprite];
    if (SpriteShows(dial)) dial.Load(dt);
    angle_.Update(dt);
    return true;
}

bool UIDialWidget::Render(bool force)
{
    if (!UIWidget::Render(force)) return true;
    UISprite& dial = sprites_[kDialSprite];
    if (!SpriteShows(dial)) return true;
    math::Vec2 pivot = screenPos_ + size_ * 0.5f + dialOffset_;
    float drawn = angleOffset_ + angle_.current;
    // With an axis set, its negated vector is turned along with the needle and added to the pivot,
    // so the image's draw position circles the pivot as the dial moves. With a zero axis the image
    // stays on the pivot and just rotates.
    if (dialAxis_.x * dialAxis_.x + dialAxis_.y * dialAxis_.y > 0.0f) {
        math::Vec2 arm(-dialAxis_.x, -dialAxis_.y);
        gfx::RotateAspect(arm, -drawn * kDialDegreesToRadians);
        pivot += arm;
    }
    // The offset may be anywhere from -360 to 360, so its sum with the current angle can leave the
    // 0 to 360 range.
    math::WrapAngle360(drawn);
    // The needle keeps its own colour and is never mirrored: the widget's tint and flips are
    // its face's. It does follow the render offset and zoom, or a panel drawn through a camera
    // would leave it behind its face.
    dial.rotation = drawn;
    dial.position = (pivot - renderOffset_) * renderZoom_;
    dial.GetSize(dial.size, renderZoom_);
    dial.RenderRotated();
    return true;
}

UIWidget* UIDialWidget::Clone()
{
    auto* clone = new UIDialWidget(parent_, name_);
    CopyBaseTo(clone);
    // Copies the current angle, the target and the speed together, so a clone made in mid-turn
    // carries on turning.
    clone->angle_ = angle_;
    clone->angleOffset_ = angleOffset_;
    clone->maxAngle_ = maxAngle_;
    clone->dialOffset_ = dialOffset_;
    clone->dialAxis_ = dialAxis_;
    clone->reversed_ = reversed_;
    return clone;
}

}  // namespace ui
