/*
 * Moves a shown value towards a target and draws it as a full picture over an empty one.
 * SetProgress sets target_ and, without a speed or on a jump, progress_ as well; Update closes the
 * gap between them, and drawing uses progress_ alone. Render draws the empty picture first, then
 * hands over to RenderCut, which fades or clips the full picture, or to RenderClock, which builds
 * textured triangles for a wedge. Both pictures sit in the widget's sprite array and are addressed
 * by index.
 */
#include "ui/ui_progress.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/hashed_name.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// Indexed by FillType, so the order must match the enum; these words are also what SaveProperties
// writes and Load parses.
constexpr std::array<const char*, 6> kFillTypeNames = {"horz", "vert", "fade", "fade_horz", "fade_vert", "clock"};

float Clamp01(float value)
{
    // NaN counts as empty rather than spreading into the geometry.
    if (!(value > 0.0f)) return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

bool IsFadeType(int32_t type)
{
    return type >= UIProgress::FILL_FADE && type <= UIProgress::FILL_CLOCK;
}

int32_t Flag(bool on)
{
    return on ? 1 : 0;
}

}  // namespace

const char* UIProgress::GetFillTypeName(int32_t type)
{
    return type >= 0 && type < static_cast<int32_t>(kFillTypeNames.size()) ? kFillTypeNames[static_cast<size_t>(type)]
                                                                           : kFillTypeNames[0];
}

int32_t UIProgress::ParseFillType(const std::string& word)
{
    const uint32_t hash = num::HashName(word, true);
    for (size_t i = 0; i < kFillTypeNames.size(); ++i) {
        if (hash == num::HashName(kFillTypeNames[i], true)) return static_cast<int32_t>(i);
    }
    return FILL_HORZ;
}

UIProgress::UIProgress(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_PROGRESS;
}

UIProgress::~UIProgress() = default;

void UIProgress::SetFillType(int32_t type)
{
    fillType_ = type >= FILL_HORZ && type <= FILL_CLOCK ? type : FILL_HORZ;
}

void UIProgress::SetupSprite(int32_t index, const std::string& name)
{
    UISprite& sprite = sprites_[static_cast<size_t>(index)];
    if (name.empty()) {
        sprite.SetImage("");
        return;
    }
    // As for the state images: the default rectangle keeps a padded picture's own.
    const bool ownRectangle = uv1_.x == 0.0f && uv1_.y == 0.0f && uv2_.x == 1.0f && uv2_.y == 1.0f;
    // An explicit (0, 0) to (1, 1) cannot be told from the default, so it too is passed on as (-1,
    // -1) for both corners.
    const math::Vec2 uvA = ownRectangle ? math::Vec2{-1.0f, -1.0f} : uv1_;
    const math::Vec2 uvB = ownRectangle ? math::Vec2{-1.0f, -1.0f} : uv2_;
    sprite.Setup(name, uvA, uvB, false);
    sprite.GetSize(sprite.size, 1.0f);
}

void UIProgress::SetFullImage(const std::string& name)
{
    SetupSprite(kFullSprite, name);
}

void UIProgress::SetEmptyImage(const std::string& name)
{
    SetupSprite(kEmptySprite, name);
}

bool UIProgress::Load(const script::LuaObject& table)
{
    if (!UIWidget::Load(table)) return false;
    SetupSprite(kFullSprite, SH::GetTableString(table, "ProgressFull", ""));
    SetupSprite(kEmptySprite, SH::GetTableString(table, "ProgressEmpty", ""));
    speed_ = SH::GetTableFloat(table, "ProgressSpeed", -1.0f);
    const float progress = Clamp01(SH::GetTableFloat(table, "Progress", 0.0f));
    // Shown value and target start equal, so a freshly loaded bar stands still even with a speed
    // set.
    progress_ = progress;
    target_ = progress;
    const std::string typeWord = SH::GetTableString(table, "ProgressType", "");
    if (!typeWord.empty()) {
        fillType_ = ParseFillType(typeWord);
    } else {
        // Without a type word the HorizProgress flag decides, and with neither key the bar is
        // vertical, unlike a newly constructed one, which is horizontal.
        fillType_ = SH::GetTableBool(table, "HorizProgress", false) ? FILL_HORZ : FILL_VERT;
    }
    flipped_ = SH::GetTableBool(table, "Flipped", false);
    slideFill_ = SH::GetTableBool(table, "SlideFill", false);
    // An absent FlipFade follows Flipped, so flipped_ has to be read first.
    if (IsFadeType(fillType_)) flipFade_ = SH::GetTableBool(table, "FlipFade", flipped_);
    return true;
}

bool UIProgress::SaveProperties(script::WriteLua& writer)
{
    if (!UIWidget::SaveProperties(writer)) return false;
    const UISprite& empty = sprites_[kEmptySprite];
    const UISprite& full = sprites_[kFullSprite];
    if (SpriteShows(empty)) writer.WriteString("ProgressEmpty", empty.name);
    if (SpriteShows(full)) writer.WriteString("ProgressFull", full.name);
    if (speed_ > 0.0f) writer.WriteFloat("ProgressSpeed", speed_);
    // A moving bar saves where it is heading: shown 0.3 on its way to 0.8 is written as 0.8.
    writer.WriteFloat("Progress", speed_ > 0.0f ? target_ : progress_);
    writer.WriteInt("HorizProgress", Flag(fillType_ == FILL_HORZ));
    writer.WriteString("ProgressType", GetFillTypeName(fillType_));
    writer.WriteInt("Flipped", Flag(flipped_));
    writer.WriteInt("SlideFill", Flag(slideFill_));
    if (IsFadeType(fillType_)) writer.WriteInt("FlipFade", Flag(flipFade_));
    return true;
}

// This class's own fields are copied one by one after CopyBaseTo, so a new field must be added
// here to reach the clone. Copying both progress_ and target_ lets the clone carry on a movement
// under way.
UIWidget* UIProgress::Clone()
{
    auto* clone = new UIProgress(parent_, name_);
    CopyBaseTo(clone);
    clone->fillType_ = fillType_;
    clone->progress_ = progress_;
    clone->flipped_ = flipped_;
    clone->flipFade_ = flipFade_;
    clone->fullColour_ = fullColour_;
    clone->emptyColour_ = emptyColour_;
    clone->clockStart_ = clockStart_;
    clone->speed_ = speed_;
    clone->target_ = target_;
    clone->slideFill_ = slideFill_;
    return clone;
}

// The base call comes first because both tints are taken from colour_ afterwards; separate full
// and empty tints are overwritten.
void UIProgress::SetColor(float r, float g, float b, float a)
{
    UIWidget::SetColor(r, g, b, a);
    fullColour_ = colour_;
    emptyColour_ = colour_;
}

void UIProgress::SetProgress(float value, bool jump)
{
    const float clamped = Clamp01(value);
    target_ = clamped;
    if (speed_ > 0.0f && !jump) return;
    progress_ = clamped;
}

void UIProgress::OnAppSetProgress(float value)
{
    // The loading screen draws between steps without running Update: the bar must jump.
    SetProgress(value, true);
}

bool UIProgress::Update(float dt)
{
    sprites_[kFullSprite].Load(dt);
    sprites_[kEmptySprite].Load(dt);
    if (speed_ > 0.0f && progress_ != target_) {
        // A negative dt counts as no time. The last step lands exactly on the target: with speed
        // 0.5 and dt 0.1 the step is 0.05, so 0.97 goes straight to 1.0 instead of overshooting
        // and swinging back.
        const float step = speed_ * std::max(dt, 0.0f);
        if (std::fabs(target_ - progress_) <= step) {
            progress_ = target_;
        } else {
            progress_ += target_ > progress_ ? step : -step;
        }
    }
    return UIWidget::Update(dt);
}

void UIProgress::RenderTextAndChildren(bool force)
{
    textField_.Render(renderOffset_, renderZoom_);
    for (auto& entry : *this) {
        if (entry.item) entry.item->RenderAt(renderOffset_, renderZoom_, force);
    }
}

bool UIProgress::Render(bool force)
{
    // These returns come before BeginRenderHooks, so a skipped draw leaves no begun hooks without
    // their end.
    if (!force) {
        if (!visible_) return false;
        UIManager* manager = walk::ManagerOf(*this);
        if (manager && manager->GetDragWidget() == this) return false;
    }

    // The hooks every widget's drawing runs (a timed step's particles, a shader) run here too.
    BeginRenderHooks();
    UISprite& empty = sprites_[kEmptySprite];
    UISprite& disabled = sprites_[kStateDisabled];
    if (!active_ && disabled.HasImage()) {
        DrawSprite(disabled, screenPos_, size_, rotation_, 1.0f, emptyColour_);
        disabled.Render();
    } else {
        progress_ = Clamp01(progress_);
        // Flipping mirrors the cut, not the stored value: at progress 0.3 the cut sits at 0.7.
        // RenderClock reads progress_ itself, so flipping does not reach it.
        const float p = flipped_ ? 1.0f - progress_ : progress_;
        DrawSprite(empty, screenPos_, size_, rotation_, 1.0f, emptyColour_);
        empty.Render();
        if (fillType_ == FILL_CLOCK) {
            RenderClock();
        } else {
            RenderCut(p);
        }
    }
    PostRender();
    RenderTextAndChildren(force);
    EndRenderHooks();
    return true;
}

void UIProgress::RenderCut(float p)
{
    UISprite& full = sprites_[kFullSprite];
    num::ColorARGB colour = fullColour_;
    if (fillType_ == FILL_FADE || fillType_ == FILL_FADE_HORZ || fillType_ == FILL_FADE_VERT) {
        // The fade follows progress_ rather than p, so flipFade_ and flipped_ work independently.
        // Alpha is truncated: 255 at 0.5 gives 127.
        const float q = flipFade_ ? 1.0f - progress_ : progress_;
        const float alpha = static_cast<float>((fullColour_ >> 24) & 0xFFu) * q;
        colour = num::ColorWithAlpha(fullColour_, static_cast<uint32_t>(alpha));
    }

    math::Vec2 clipA = screenPos_;
    math::Vec2 clipB = screenPos_ + size_;
    math::Vec2 drawAt = screenPos_;
    switch (fillType_) {
    case FILL_HORZ:
    case FILL_FADE_HORZ:
        // At p 0.25 and width 200 the left 50 units show; a sliding picture moves left by 150, so
        // its right quarter lies there.
        clipB = screenPos_ + math::Vec2(p * size_.x, size_.y);
        // Sliding: the picture's right edge rides on the fill edge.
        if (slideFill_) drawAt = screenPos_ - math::Vec2((1.0f - p) * size_.x, 0.0f);
        break;
    case FILL_VERT:
    case FILL_FADE_VERT:
        // The strip above the edge is hidden: at p 0.25 and height 200 the band starts 50 down and
        // the lower 150 show, so a growing p shrinks the visible part.
        clipA = screenPos_ + math::Vec2(0.0f, p * size_.y);
        // The visible band lies below the fill edge, so a sliding picture hangs from that edge:
        // its top part shows, moving with the edge.
        if (slideFill_) drawAt = screenPos_ + math::Vec2(0.0f, p * size_.y);
        break;
    default:
        break;
    }

    DrawSprite(full, drawAt, size_, rotation_, 1.0f, colour);
    if (fillType_ == FILL_FADE) {
        full.Render();
        return;
    }
    if (!(clipA.x < clipB.x && clipA.y < clipB.y)) return;
    if (p >= 1.0f) {
        full.Render();
        return;
    }
    // The clip corners are mapped by the render offset and zoom here, while DrawSprite was given
    // plain widget coordinates.
    full.RenderClipped((clipA - renderOffset_) * renderZoom_, (clipB - renderOffset_) * renderZoom_);
}

void UIProgress::RenderClock()
{
    UISprite& full = sprites_[kFullSprite];
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !full.HasImage()) return;

    // fmod keeps the sign, so -90 needs the added turn to become 270. At progress 0.25 the wedge
    // then runs from 270 to 360; end may pass 360.
    float start = std::fmod(clockStart_, 360.0f);
    if (start < 0.0f) start += 360.0f;
    const float end = start + progress_ * 360.0f;

    std::array<Vertex2D, gfx::kRadialFillMaxVertices> vertices{};
    std::array<uint16_t, gfx::kRadialFillMaxIndices> indices{};
    int vertexCount = 0;
    int indexCount = 0;
    const math::Vec2 centre = (screenPos_ + size_ * 0.5f - renderOffset_) * renderZoom_;
    gfx::BuildRadialFill(centre, size_ * renderZoom_, 0.0f, start, end, fullColour_, math::Vec2(1.0f, 1.0f),
                         vertices.data(), indices.data(), vertexCount, indexCount);
    if (indexCount <= 0) return;

    // The disc is textured with the sprite's own rectangle of its picture.
    math::Vec2 uvA;
    math::Vec2 uvB;
    full.GetUV(uvA, uvB);
    // Coordinates from 0 to 1 are squeezed into the sprite's rectangle: when that spans u 0.25 to
    // 0.75, 0.5 stays 0.5 and 1 becomes 0.75.
    for (int i = 0; i < vertexCount; ++i) {
        Vertex2D& v = vertices[static_cast<size_t>(i)];
        v.u = uvA.x + v.u * (uvB.x - uvA.x);
        v.v = uvA.y + v.v * (uvB.y - uvA.y);
    }

    full.BindTexture(0);
    // Clamped, so the rim does not pick up texels from the opposite edge.
    graphics->SetTextureWrap(0, false, false);
    graphics->DrawIndexVertex2D(vertices.data(), static_cast<uint32_t>(vertexCount), indices.data(),
                                static_cast<uint32_t>(indexCount), gfx::PRIM_TRIANGLELIST);
    // Wrapping goes back on for both axes, so that the clamping does not carry over to later
    // draws.
    graphics->SetTextureWrap(0, true, true);
}

}  // namespace ui
