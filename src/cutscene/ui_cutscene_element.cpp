/*
 * Shows one widget as a textured quad: BindWidget takes a referenced picture of it from the atlas
 * cache, SetFrame turns the keyed tracks into centre, size, rotation and colour, and Render draws
 * the quad from those values. The widget itself is moved only while RenderWidgetImage draws that
 * picture. The element owns neither widget nor picture, so it reaches the widget through its alive
 * flag and gives the picture back by name. AdvanceTime and JumpToFrame both end in SetFrame, while
 * HitTest relies on the corners that UpdateOutline left behind.
 */
#include "cutscene/ui_cutscene_element.h"

#include <cmath>
#include <limits>
#include <vector>

#include "audio/base_audio.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "cutscene/ui_cutscene.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "ui/ui_widget.h"

namespace cutscene {

using script::LuaObject;
using script::ScriptHelper;

namespace {

constexpr float kFrameLength = kCutsceneFrameLength;
constexpr float kByteToUnit = 0.003921569f;

// A missing flag counts as dead, so an element that was never bound and one whose widget was
// deleted look alike to callers. The flag is shared and can still be read after the widget is
// gone.
bool IsAlive(const std::shared_ptr<const bool>& flag)
{
    return flag && *flag;
}

} // namespace

// ---- Widget pictures ----------------------------------------------------------------------------

void RenderWidgetImage(AtlasCache::AtlasEntry* entry, void*)
{
    if (!entry || !entry->owner || !entry->page || !entry->page->target) return;
    // The widget may have gone with its panel since the picture was made.
    if (entry->ownerAlive && !*entry->ownerAlive) return;
    auto* widget = static_cast<ui::UIWidget*>(entry->owner);
    // Held by copy so that it can still be read if one of the calls below deletes the widget; it
    // is tested again before the widget is next touched.
    const std::shared_ptr<const bool> alive = widget->GetAliveFlag();
    const math::Vec2 relative = widget->GetRelativeScreenPos();
    const auto screenWidth = static_cast<float>(gfx::GetScreenWidth());
    const auto screenHeight = static_cast<float>(gfx::GetScreenHeight());
    // The picture's rectangle starts at its top-left corner, which lies up or left of the widget
    // when children reach out there.
    math::Vec2 topLeft = widget->GetScreenPosition();
    math::Vec2 bottomRight = topLeft + widget->GetSize();
    if (entry->renderFlag) widget->GetBounds(topLeft, bottomRight);
    const math::Vec2 inset = widget->GetScreenPosition() - topLeft;
    // The inset keeps the whole picture inside its rectangle. With a widget at 0.50 whose child
    // reaches out to 0.45, the inset is 0.05; a picture at x 192 on a screen 1920 wide then puts
    // the widget at 0.10 + 0.05 = 0.15, and the child starts at 0.10.
    widget->SetScreenPosition(math::Vec2(static_cast<float>(entry->x) / screenWidth,
                                         static_cast<float>(entry->y) / screenHeight) +
                              inset);
    if (!*alive) return;

    std::vector<ui::UIWidget*> children;
    std::vector<std::shared_ptr<const bool>> childAlive;
    std::vector<bool> wasVisible;
    // A picture without children is made by hiding them for one draw. All visibility states are
    // recorded before the first child is hidden, so hiding one cannot alter what is restored for
    // another.
    if (!entry->renderFlag) {
        widget->CollectChildren(children, false);
        for (ui::UIWidget* child : children) {
            childAlive.push_back(child->GetAliveFlag());
            wasVisible.push_back(child->IsVisible());
        }
        for (size_t i = 0; i < children.size(); ++i) {
            if (*childAlive[i]) children[i]->SetVisible(false);
        }
        if (!*alive) return;
    }
    widget->RenderAt(math::Vec2(0.0f, 0.0f), 1.0f, false);
    if (!*alive) return;
    for (size_t i = 0; i < children.size(); ++i) {
        if (*childAlive[i]) children[i]->SetVisible(wasVisible[i]);
    }
    if (!*alive) return;
    // Undoes the move into the page with the relative position read before it; otherwise the panel
    // would keep the widget at its atlas place.
    widget->SetPosition(relative);

    ImageCache* target = entry->page->target;
    const float page = static_cast<float>(AtlasCache::kPageSize);
    const float pad = static_cast<float>(AtlasCache::kPadding);
    math::Vec2 uvMin;
    math::Vec2 uvMax;
    target->ScaleUV(uvMin, math::Vec2(static_cast<float>(entry->x) / page, static_cast<float>(entry->y) / page));
    // The padding is part of the entry's width and height but not of the picture, so it is taken
    // off before the division by the page size.
    target->ScaleUV(uvMax, math::Vec2((static_cast<float>(entry->x + entry->width) - pad) / page,
                                      (static_cast<float>(entry->y + entry->height) - pad) / page));
    entry->uvMin = uvMin;
    // Only the span is scaled, from the top-left corner: at a render target scale of 0.5, a span
    // of 0.2 becomes 0.1 while uvMin stays.
    entry->uvMax = uvMin + (uvMax - uvMin) * gfx::GetRenderTargetScale();
}

void ReleaseWidgetImage(const std::string& pictureName)
{
    AtlasCache::GetInstance().ReleaseEntry(pictureName, false);
}

// ---- The element --------------------------------------------------------------------------------

UICutsceneElement::UICutsceneElement(UICutscene* owner) : owner_(owner)
{
    // The typed pointers let SetFrame read these four tracks directly; "Sound" is looked up by
    // name instead. The casts need AddTimeline to return the track it was given.
    pos_ = static_cast<TimelineVec2Key*>(timelines_.AddTimeline("Pos", new TimelineVec2Key, 0xFFFFFF00u));
    sizeKeys_ = static_cast<TimelineVec2Key*>(timelines_.AddTimeline("Size", new TimelineVec2Key, 0xFFFF0000u));
    rotationKeys_ =
        static_cast<TimelineFloatKey*>(timelines_.AddTimeline("Rotation", new TimelineFloatKey, 0xFFFF00FFu));
    colourKeys_ = static_cast<TimelineVec4Key*>(timelines_.AddTimeline("Color", new TimelineVec4Key, 0xFFFFFFFFu));
    timelines_.AddTimeline("Sound", new TimelineStringKey, 0xFFFFFFFFu);
}

// The owner releases pictures on Stop and ReleaseResources only; an element removed or cleared
// while it still holds one gives it back here, or the atlas would keep it referenced for good.
UICutsceneElement::~UICutsceneElement()
{
    if (picture_) cutscene::ReleaseWidgetImage(pictureName_);
}

bool UICutsceneElement::HasHolder() const
{
    return owner_ && owner_->GetHolder();
}

ui::UIWidget* UICutsceneElement::GetWidget() const
{
    return IsAlive(widgetAlive_) ? widget_ : nullptr;
}

void UICutsceneElement::DropPicture()
{
    // The qualifier is needed because the member function of the same name would hide the free
    // one. The release must come before the name is cleared, as the name is the key it works with.
    cutscene::ReleaseWidgetImage(pictureName_);
    picture_ = nullptr;
    pictureName_.clear();
    widget_ = nullptr;
    widgetAlive_.reset();
}

bool UICutsceneElement::Load(const LuaObject& table)
{
    name_ = ScriptHelper::GetTableString(table, "Name", "");
    additive_ = ScriptHelper::GetTableBool(table, "Additive", false);
    withChildren_ = ScriptHelper::GetTableBool(table, "WithChildren", false);
    movable_ = ScriptHelper::GetTableBool(table, "Movable", false);
    // The keys come before the widget: binding reads "Pos" for the move offset.
    timelines_.Load(table.GetByName("Timeline"));
    SetWidget(ScriptHelper::GetTableString(table, "Widget", ""));
    // Binding has just set the widget's own place and look; frame 0 now replaces whatever has
    // keys. A sound keyed at frame 0 plays during loading.
    SetFrame(0);
    return true;
}

void UICutsceneElement::Save(script::WriteLua& writer)
{
    writer.BeginTable(nullptr);
    writer.WriteString("Name", name_);
    writer.WriteString("Widget", widgetName_);
    writer.WriteInt("WithChildren", withChildren_ ? 1 : 0);
    writer.WriteInt("Additive", additive_ ? 1 : 0);
    writer.WriteInt("Movable", movable_ ? 1 : 0);
    // A still element keeps its place and size in the file as keys at frame 0.
    if (pos_->IsEmpty()) pos_->SetKey(0, position_);
    if (sizeKeys_->IsEmpty()) sizeKeys_->SetKey(0, size_);
    timelines_.UpdateFrameRange();
    writer.BeginTable("Timeline");
    timelines_.Save(writer);
    writer.EndTable();
    writer.EndTable();
}

void UICutsceneElement::SetWidget(const std::string& name)
{
    if (name == widgetName_) return;
    // BindWidget returns at once on an empty name, so this is what gives the old picture back when
    // the widget name is cleared.
    if (picture_ && HasHolder()) DropPicture();
    widgetName_ = name;
    BindWidget();
    CaptureWidgetState();
}

// Rebinds because the picture differs with and without children. The size follows the new
// rectangle, but position, colour and rotation stay, unlike in SetWidget.
void UICutsceneElement::SetWithChildren(bool on)
{
    if (on == withChildren_) return;
    withChildren_ = on;
    if (picture_ && HasHolder()) DropPicture();
    BindWidget();
}

void UICutsceneElement::BindWidget()
{
    if (widgetName_.empty()) return;
    // A picture still held is given back first, so a re-bind never holds two references.
    if (picture_) DropPicture();
    widget_ = nullptr;
    widgetAlive_.reset();
    if (HasHolder()) {
        picture_ = owner_->GetHolder()->AcquireWidgetImageByName(widgetName_, withChildren_);
        if (picture_) {
            pictureName_ = picture_->name;
            widget_ = static_cast<ui::UIWidget*>(picture_->owner);
            widgetAlive_ = picture_->ownerAlive;
            // Must come after picture and widget are set, as GetWidgetSize falls back to the old
            // size without them.
            size_ = GetWidgetSize();
        }
    }
    UpdateMoveOffset();
}

void UICutsceneElement::ReleaseWidgetImage()
{
    if (picture_ && HasHolder()) DropPicture();
}

math::Vec2 UICutsceneElement::GetWidgetSize() const
{
    ui::UIWidget* widget = GetWidget();
    if (!picture_ || !widget) return size_;
    math::Vec2 topLeft = widget->GetScreenPosition();
    math::Vec2 bottomRight = topLeft + widget->GetSize();
    if (withChildren_) widget->GetBounds(topLeft, bottomRight);
    return bottomRight - topLeft;
}

void UICutsceneElement::CaptureWidgetState()
{
    size_ = GetWidgetSize();
    if (ui::UIWidget* widget = GetWidget(); picture_ && widget) {
        // Positions are centres while widgets report their top-left corner: a corner at 0.4 and a
        // size of 0.2 give 0.5.
        position_ = widget->GetScreenPosition() + size_ * 0.5f;
        capturedSize_ = GetWidgetSize();
        capturedPosition_ = widget->GetScreenPosition();
    }
    colour_ = 0xFFFFFFFFu;
    rotation_ = 0.0f;
}

// The offset is how far the widget really stands from its nominal position, so keys follow a
// widget that was moved or snapped. A screen position of 0.35 against a nominal 0.30 gives 0.05,
// and a key at 0.40 is shown at 0.45. A snap on any ancestor counts too. Without a widget or "Pos"
// keys the former offset is kept.
void UICutsceneElement::UpdateMoveOffset()
{
    ui::UIWidget* widget = GetWidget();
    if (!widget || pos_->IsEmpty()) return;
    bool snapped = false;
    for (const ui::UIWidget* w = widget; w && !snapped; w = w->GetParent()) {
        snapped = w->GetSnapHorz() != ui::UIWidget::SNAP_NONE || w->GetSnapVert() != ui::UIWidget::SNAP_NONE;
    }
    if (!movable_ && !snapped) {
        moveOffset_ = math::Vec2(0.0f, 0.0f);
        return;
    }
    moveOffset_ = widget->GetScreenPosition() - widget->GetPosition(true, true);
}

void UICutsceneElement::RefreshPosition()
{
    ui::UIWidget* widget = GetWidget();
    if (!widget) return;
    moveOffset_ = widget->GetScreenPosition() - widget->GetPosition(true, true);
    if (!pos_->IsEmpty()) position_ = pos_->Evaluate(frame_);
    position_ += moveOffset_;
}

// A track without keys leaves its value as it was, so values set by hand or captured from the
// widget survive.
void UICutsceneElement::SetFrame(int32_t frame)
{
    frame_ = frame;
    if (!pos_->IsEmpty()) position_ = pos_->Evaluate(frame);
    if (!sizeKeys_->IsEmpty()) size_ = sizeKeys_->Evaluate(frame);
    if (!rotationKeys_->IsEmpty()) rotation_ = rotationKeys_->Evaluate(frame);
    position_ += moveOffset_;
    // Unpacks the current colour to red, green, blue and alpha, so that an element without colour
    // keys packs the same tint again below.
    math::Vec4 colour(static_cast<float>((colour_ >> 16) & 0xFFu) * kByteToUnit,
                      static_cast<float>((colour_ >> 8) & 0xFFu) * kByteToUnit,
                      static_cast<float>(colour_ & 0xFFu) * kByteToUnit,
                      static_cast<float>((colour_ >> 24) & 0xFFu) * kByteToUnit);
    if (!colourKeys_->IsEmpty()) colour = colourKeys_->Evaluate(frame);
    colour_ = num::MakeColorARGB(colour.x, colour.y, colour.z, colour.w);

    std::string sound;
    if (timelines_.GetString("Sound", frame, sound) && !sound.empty()) {
        // Sound names from files reach files only inside the data folder.
        if (!util::GetExtensionLower(sound).empty() && !vfs::IsDataRelative(sound)) {
            LOG_MSG(MSG_BADDATA) << "UI cutscene element " << name_ << ": refusing sound " << sound;
        } else {
            audio::Audio::Get().PlaySound(sound, 1.0f, 0.0f);
        }
    }
}

// Dropping the gathered time gives the new frame its full length.
void UICutsceneElement::JumpToFrame(int32_t frame)
{
    frameTime_ = 0.0f;
    SetFrame(frame);
}

void UICutsceneElement::AdvanceTime(float dt)
{
    frameTime_ += dt;
    // The negated test also catches NaN, which compares false with everything and would otherwise
    // stay in the sum for good.
    if (!(frameTime_ > kFrameLength)) {
        if (!std::isfinite(frameTime_)) frameTime_ = 0.0f;
        return;
    }
    // A huge or broken step must not spin: the frames it covers are counted at once.
    if (!std::isfinite(frameTime_) || frameTime_ > 1.0e5f) {
        frameTime_ = 0.0f;
        // Such a step moves on by a single frame and the rest of its time is dropped.
        SetFrame(frame_ < std::numeric_limits<int32_t>::max() ? frame_ + 1 : frame_);
        return;
    }
    int64_t frame = frame_;
    // With frames of 1/30 s, a step of 0.08 from zero passes two frames and leaves about 0.013 for
    // the next call. Counting in 64 bits keeps the sum from overflowing before it is clamped.
    while (frameTime_ > kFrameLength) {
        frameTime_ -= kFrameLength;
        ++frame;
    }
    SetFrame(static_cast<int32_t>(std::min<int64_t>(frame, std::numeric_limits<int32_t>::max())));
}

void UICutsceneElement::Render(const math::Vec2& offset, float scale)
{
    // A picture without a page (too big, or no target) would draw whatever texture is bound.
    if (!picture_ || !picture_->page || !picture_->page->target) return;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    const math::Vec2 drawnSize = size_ * scale;
    const math::Vec2 centre = (position_ - offset) * scale;
    picture_->Bind(0);
    if (additive_) graphics->SetAdditiveBlend(true);
    Vertex2D* vertices = gfx::GetScratchVertices();
    const int count =
        gfx::BuildRotatedQuad(centre, drawnSize, rotation_, picture_->uvMin, picture_->uvMax, colour_, vertices);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    // Blending is state of the shared graphics object, so it is switched back for whatever is
    // drawn next.
    if (additive_) graphics->SetAdditiveBlend(false);
}

// The half-width and half-height vectors are turned by the rotation and combined in order around
// the quad, which DebugRender needs to join neighbours. The corners include offset and scale, so
// HitTest expects points in that same space.
void UICutsceneElement::UpdateOutline(const math::Vec2& offset, float scale)
{
    const math::Vec2 a = math::DirectionFromAngleScaledY(rotation_ - 90.0f) * (size_.x * 0.5f);
    const math::Vec2 b = math::DirectionFromAngleScaledX(rotation_) * (size_.y * 0.5f);
    corners_[0] = (position_ - a - b - offset) * scale;
    corners_[1] = (position_ + a - b - offset) * scale;
    corners_[2] = (position_ + a + b - offset) * scale;
    corners_[3] = (position_ - a + b - offset) * scale;
}

void UICutsceneElement::DebugRender(const math::Vec2& offset, float scale)
{
    UpdateOutline(offset, scale);
    dd::Manager& debug = dd::Manager::GetInstance();
    for (int i = 0; i < 4; ++i) debug.AddLine2D(corners_[i], corners_[(i + 1) % 4], 0xFFFF0000u);
    // The second box shows where the live widget stands, to compare with the animated outline.
    if (ui::UIWidget* widget = GetWidget(); picture_ && widget) {
        debug.AddBox2D((widget->GetScreenPosition() - offset) * scale,
                       (widget->GetScreenPosition() + widget->GetSize() - offset) * scale, 0x32969696u);
    }
}

bool UICutsceneElement::HitTest(const math::Vec2& point) const
{
    // Before the first DebugRender the corners are all zero: every edge test gives 0, so every
    // point counts as inside.
    math::ConvexPolygon polygon;
    for (const math::Vec2& corner : corners_) polygon.AddPoint(corner);
    return polygon.Contains(point);
}

} // namespace cutscene
