/*
 * Finds the customer's hair picture and its strand pictures, reads the hair's solid outline from a
 * hit mask and scatters strands inside it as fractions of the picture. Set-up must keep that
 * order, since each step feeds the next, and the hair widget then fixes the final strand scale. A
 * click marks a strand as cut, the tick drops and fades the cut ones, and drawing skips those that
 * have faded out. These steps share one strand list, and screen positions are worked out from the
 * live hair widget at each use.
 */
#include "game/minigames/zel_minigame_hair_cut.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "game/minigames/zel_minigame_fill_mask.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_data.h"
#include "graphics/alpha_mask.h"
#include "graphics/draw2d.h"
#include "graphics/shader.h"
#include "hst/world/hst_actor.h"
#include "ui/sprite_set.h"
#include "ui/ui_widget.h"

namespace {

// A picture's size on the screen: the loaded image's, else the size its sprite record declares
// (the picture may not be loaded yet, or not at all without a device).
math::Vec2 HairCutPictureSize(const ui::UISprite& sprite)
{
    if (sprite.GetImage()) return sprite.GetRectSize();
    const ui::SpriteInstance* instance = sprite.GetInstance();
    // A zero size means no picture: HairCutHasPicture turns it into false, which ends the search
    // for numbered pictures in LoadStrandImages.
    if (!instance || instance->width <= 0 || instance->height <= 0) return {0.0f, 0.0f};
    return {static_cast<float>(instance->width) * gfx::GetInvScreenWidth(),
            static_cast<float>(instance->height) * gfx::GetInvScreenHeight()};
}

bool HairCutHasPicture(const ui::UISprite& sprite)
{
    const math::Vec2 size = HairCutPictureSize(sprite);
    return size.x > 0.0f && size.y > 0.0f;
}

bool RowHasSolid(const AlphaMask& mask, int32_t w, int32_t y)
{
    for (int32_t x = 0; x < w; ++x) {
        if (mask.TestPixel(x, y)) return true;
    }
    return false;
}

} // namespace

ZELMinigameHairCut::~ZELMinigameHairCut() { ClearHairShader(); }

void ZELMinigameHairCut::Reset()
{
    ZELMinigame::Reset();
    hair_ = nullptr;
    hairAlive_.reset();
    hairImage_.clear();
    hairWidth_ = hairHeight_ = 0;
    kinds_ = 0;
    strayCount_ = 0;
    for (ui::UISprite& sprite : strandSprites_) sprite.Release();
    strands_.clear();
}

// The game keeps a plain pointer to a widget that may be destroyed first, so hair_ is read through
// this check of the alive flag, and callers must expect null.
ui::UIWidget* ZELMinigameHairCut::GetHairWidget() const
{
    return hair_ && hairAlive_ && *hairAlive_ ? hair_ : nullptr;
}

const ui::UISprite& ZELMinigameHairCut::GetStrandSprite(int32_t kind) const
{
    return strandSprites_[static_cast<size_t>(std::clamp(kind, 0, kStrandKinds - 1))];
}

// ---- Set-up ----------------------------------------------------------------------------------

bool ZELMinigameHairCut::OnInitGame(const num::NamedValueList& params)
{
    if (!customer_ || !ZELMinigame::OnInitGame(params)) return false;
    static const num::HashedName kStrays("StrayCount");
    for (const num::NamedValue& entry : params) {
        if (entry.name == kStrays) strayCount_ = ParamInt(entry, 1, kMaxStrays);
    }
    // InitSprites has to succeed first: PlaceStrands loads the mask by hairImage_ and takes a
    // remainder by kinds_, which would be a division by zero with no strand picture.
    return InitSprites() && PlaceStrands();
}

bool ZELMinigameHairCut::InitSprites()
{
    const std::string actorName = customer_ ? customer_->GetInfo().Name.GetName() : std::string();
    const ZELMinigameActorInfo* actor = ZELMinigameActorData::Get().Find(actorName);
    const auto* salon = dynamic_cast<const ZELActor*>(customer_);
    // Only hair style 1 selects the second picture set; any other style, or a customer that is not
    // a ZELActor, uses the first.
    const bool second = salon && salon->GetHairStyle() == 1;
    std::string strand;
    if (actor) {
        const std::string& back = second ? actor->hairBackImg2 : actor->hairBackImg1;
        // The prefix goes on only when there is a back picture; a bare prefix would get past the
        // empty check below. The strand name is used without the prefix.
        if (!back.empty()) hairImage_ = actor->prefix + back;
        strand = second ? actor->hairStrandImg2 : actor->hairStrandImg1;
    }
    if (hairImage_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Failed to load \"HairBackImg\" sprite for actor " << actorName;
        return false;
    }
    if (strand.empty()) {
        LOG_MSG(MSG_BADDATA) << "Failed to load \"HairStrandImg\" sprite for actor " << actorName;
        return false;
    }
    return LoadStrandImages(strand);
}

// Tries the name with 1, 2 and 3 appended and stops at the first one missing, so the loaded kinds
// fill the array from index 0 without gaps. If 1 and 3 exist but 2 does not, kinds_ is 1. When not
// even the first is found, the plain name serves as the single kind.
bool ZELMinigameHairCut::LoadStrandImages(const std::string& name)
{
    for (ui::UISprite& sprite : strandSprites_) sprite.Release();
    kinds_ = 0;
    for (int32_t j = 1; j <= kStrandKinds; ++j) {
        ui::UISprite& sprite = strandSprites_[static_cast<size_t>(j - 1)];
        sprite.Setup(name + std::to_string(j), {0.0f, 0.0f}, {1.0f, 1.0f});
        if (!HairCutHasPicture(sprite)) {
            sprite.Release();
            break;
        }
        ++kinds_;
    }
    if (kinds_ == 0) {
        strandSprites_[0].Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
        if (HairCutHasPicture(strandSprites_[0])) {
            kinds_ = 1;
        } else {
            strandSprites_[0].Release();
        }
    }
    if (kinds_ == 0) LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\": no strand picture \"" << name << "\"";
    return kinds_ > 0;
}

bool ZELMinigameHairCut::AnalyseHairShape(const AlphaMask& mask, int32_t w, int32_t h, HairShape& out)
{
    // Every search is bounded by the picture: a shape that is cut off or missing never walks
    // past its edges.
    int32_t top = 0;
    while (top < h && !RowHasSolid(mask, w, top)) ++top;
    if (top >= h) return false;
    // The band ends at the first empty row below top, so solid pixels under a gap are ignored.
    int32_t bottom = top;
    while (bottom + 1 < h && RowHasSolid(mask, w, bottom + 1)) ++bottom;
    const int32_t height = bottom - top + 1;
    out.top = top;
    out.bottom = bottom;
    // A band from row 12 to row 131 has height 120 and gives the rows 32, 72 and 111. Even a band
    // one row high keeps all three inside it, so each sampled row has a solid pixel.
    out.rows = {top + height / 6, top + height / 2, bottom - height / 6};
    for (size_t i = 0; i < out.rows.size(); ++i) {
        const int32_t y = out.rows[i];
        int32_t left = 0;
        while (left < w - 1 && !mask.TestPixel(left, y)) ++left;
        // The search stops at left at the latest, so a row with one solid pixel gives equal edges
        // and right is never less than left.
        int32_t right = w - 1;
        while (right > left && !mask.TestPixel(right, y)) --right;
        out.left[i] = left;
        out.right[i] = right;
    }
    return true;
}

bool ZELMinigameHairCut::PlaceStrands()
{
    strands_.clear();
    int32_t w = 0, h = 0;
    // A separate picture with the suffix _mask takes precedence over the hair picture's own mask.
    // The size comes from the same call, because the strand fractions are relative to the picture
    // that was measured.
    AlphaMask* mask = ZELMinigameFillMask::LoadPictureMask(hairImage_ + "_mask", w, h);
    if (!mask) mask = ZELMinigameFillMask::LoadPictureMask(hairImage_, w, h);
    if (w <= 0 || h <= 0 || !mask) {
        AlphaMaskCache::ReleaseMask(&mask);
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\": no hair shape for \"" << hairImage_ << "\"";
        return false;
    }
    HairShape shape;
    const bool solid = AnalyseHairShape(*mask, w, h, shape);
    // The shape holds plain numbers, so the mask can be given back here, before the check, and
    // both outcomes release it.
    AlphaMaskCache::ReleaseMask(&mask);
    if (!solid) {
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\": hair shape \"" << hairImage_ << "\" is empty";
        return false;
    }
    hairWidth_ = w;
    hairHeight_ = h;

    const auto& ys = shape.rows;
    const auto& ls = shape.left;
    const auto& rs = shape.right;
    // About half the distance between the outer sample rows: rows 32 and 111 give 80 / 2 + 1 = 41.
    // The added 1 keeps it above zero for the remainders and divisions below.
    const int32_t c = (ys[2] - ys[0] + 1) / 2 + 1;
    const auto cf = static_cast<float>(c);
    // The loop adds 1 or 2 to the last band, modulo 3, so after band 2 comes 0 or 1, never 2
    // again. This random start only decides which bands the first strand can take.
    int32_t band = num::Rand15() % 3;
    for (int32_t i = 1; i <= strayCount_; ++i) {
        // Each strand lies in another band than the one before.
        const int32_t d = ((num::Rand15() % 2) + band + 1) % 3;
        // Offset in rows from the band's sample row. With c = 41 the upper band moves down by 0 to
        // 26 rows, the lower band up by as much, and the middle band strays about 6 rows either
        // way, so y stays between the outer sample rows.
        float e = 0.0f;
        if (d == 1) {
            e = (cf * 0.5f - static_cast<float>(num::Rand15() % c)) * 0.3f;
        } else if (d == 0) {
            e = static_cast<float>(num::Rand15() % c) * 0.65f;
        } else {
            e = -static_cast<float>(num::Rand15() % c) * 0.65f;
        }
        const int32_t y = ys[static_cast<size_t>(d)] + static_cast<int32_t>(e);
        auto left = static_cast<float>(ls[1]);
        auto right = static_cast<float>(rs[1]);
        // Between sample rows the hair's edges are interpolated. With rows 32 and 72, c = 41 and
        // left edges 40 and 30, row 52 gives t = 20 / 41 = 0.49 and a left edge of about 35. The
        // lower half does the same, counting up from the lowest row.
        if (y < ys[1]) {
            const float t = static_cast<float>(y - ys[0]) / cf;
            left = static_cast<float>(ls[0]) + static_cast<float>(ls[1] - ls[0]) * t;
            right = static_cast<float>(rs[0]) + static_cast<float>(rs[1] - rs[0]) * t;
        } else if (y > ys[1]) {
            const float t = static_cast<float>(ys[2] - y) / cf;
            left = static_cast<float>(ls[2]) - static_cast<float>(ls[2] - ls[1]) * t;
            right = static_cast<float>(rs[2]) - static_cast<float>(rs[2] - rs[1]) * t;
        }
        // Strand i stands on the i-th of strayCount_ + 1 equal steps, so none lands on an edge
        // unless the row has no width. With four strands between 20 and 120 the steps are 20
        // pixels and the strands stand at 40, 60, 80 and 100.
        Strand strand;
        strand.x = (left + (right - left) / static_cast<float>(strayCount_ + 1) * static_cast<float>(i)) /
                   static_cast<float>(w);
        strand.y = static_cast<float>(y) / static_cast<float>(h);
        // Random size from 0.90 to 1.10; SetupUI multiplies it by the widget's factor.
        strand.scale = static_cast<float>(110 - num::Rand15() % 21) * 0.01f;
        // Fanned outwards from the centre line, more the further from the middle row.
        strand.angle = static_cast<float>(ys[1] - y) / cf * ((strand.x - 0.5f) * 165.0f);
        strand.kind = num::Rand15() % kinds_;
        strands_.push_back(strand);
        band = d;
    }
    return true;
}

bool ZELMinigameHairCut::SetupUI()
{
    if (!ZELMinigame::SetupUI()) return false;
    ui::UIWidget* hair = RequireWidget("customer_hair");
    if (!hair) return false;
    hair_ = hair;
    hairAlive_ = hair->GetAliveFlag();
    DressHairWidget(hair, hairImage_, hairWidth_, hairHeight_);
    const math::Vec2 size = hair->GetSize();
    const float pixels = std::sqrt(size.x * static_cast<float>(gfx::GetScreenWidth()) * size.y *
                                   static_cast<float>(gfx::GetScreenHeight()));
    // The factor is 1 when the widget's area equals an 800-pixel square and 0.5 for a 400-pixel
    // one. It is multiplied into the stored scale, so this must run once per placement.
    for (Strand& strand : strands_) strand.scale *= pixels * 0.00125f;
    SetCursor(1);
    return true;
}

void ZELMinigameHairCut::ClearHairShader()
{
    if (ui::UIWidget* hair = GetHairWidget()) hair->SetShader(nullptr, false);
}

void ZELMinigameHairCut::Restart()
{
    // Must come before the base restart: once Reset has dropped hair_, the widget can no longer be
    // reached to take its shader off.
    ClearHairShader();
    ZELMinigame::Restart();
}

// ---- Pointer ---------------------------------------------------------------------------------

math::Vec2 ZELMinigameHairCut::StrandCentre(const Strand& strand) const
{
    const ui::UIWidget* hair = GetHairWidget();
    // The pick and the drawing both check the widget before asking for a centre, so this fallback
    // is no real position.
    if (!hair) return {0.0f, 0.0f};
    const math::Vec2 size = hair->GetSize();
    return hair->GetScreenPosition() + math::Vec2(strand.x * size.x, strand.y * size.y);
}

math::Vec2 ZELMinigameHairCut::StrandSize(const Strand& strand) const
{
    return HairCutPictureSize(GetStrandSprite(strand.kind)) * strand.scale;
}

// Cuts at most one strand per click, the first uncut one in list order whose box holds the point.
// The box is the upright one and ignores the strand's angle. Returns false whether or not a strand
// was hit.
bool ZELMinigameHairCut::OnPointerPick(const math::Vec2& point)
{
    if (finished_ || !IsActive() || !GetHairWidget()) return false;
    int32_t uncut = 0;
    bool snipped = false;
    for (Strand& strand : strands_) {
        if (strand.cut) continue;
        if (snipped) {
            // One more uncut strand is enough to know the game goes on.
            ++uncut;
            break;
        }
        const math::Vec2 size = StrandSize(strand);
        const math::Vec2 corner = StrandCentre(strand) - size * 0.5f;
        const bool hit = point.x >= corner.x && point.y >= corner.y && point.x < corner.x + size.x &&
                         point.y < corner.y + size.y;
        if (!hit) {
            ++uncut;
            continue;
        }
        strand.cut = true;
        snipped = true;
        SetCursor(2);
        StartEffect(point, 0.25f);
        PlaySound();
        timerRunning_ = true;
    }
    // Strands missed before the hit and the first uncut one after it are counted, so zero means
    // that this click cut the last one.
    finished_ = uncut == 0;
    return false;
}

bool ZELMinigameHairCut::OnPointerEvent8(const math::Vec2& point) { return OnPointerPick(point); }

bool ZELMinigameHairCut::OnPointerUp(const math::Vec2&)
{
    SetCursor(1);
    return false;
}

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigameHairCut::Tick(float dt)
{
    ZELMinigame::Tick(dt);
    // Loading goes on before the game has started, so it stands ahead of the started_ check.
    for (ui::UISprite& sprite : strandSprites_) sprite.Load(dt);
    if (!started_) return;
    for (Strand& strand : strands_) {
        if (!strand.cut || strand.fade <= 0.0f) continue;
        // A cut strand is gone after a third of a second, having fallen half the hair's height.
        // The clamp gives exactly 0, the value Render tests for.
        strand.fade = std::max(0.0f, strand.fade - 3.0f * dt);
        strand.y += 1.5f * dt;
    }
}

void ZELMinigameHairCut::Render(const math::Vec2&, const math::Vec2&)
{
    if (!GetHairWidget() || strands_.empty()) return;
    const auto* salon = dynamic_cast<const ZELActor*>(customer_);
    const num::ColorARGB colour = salon ? salon->GetHairColor() : 0;
    for (const Strand& strand : strands_) {
        if (strand.fade == 0.0f) continue;
        // The strand pictures are near white like the hair's: the hair colour laid over them
        // tints them as it tints the hair, and a cut strand fades out. The hue shader would map
        // their light shades onto near white for every client.
        num::ColorARGB tint = 0xFFFFFFFFu;
        if (colour != 0) {
            // The fade replaces the colour's own alpha byte: a fade of 0.5 gives 127.5, rounded to
            // 128.
            const auto alpha = static_cast<uint32_t>(std::lround(std::clamp(strand.fade, 0.0f, 1.0f) * 255.0f));
            tint = (alpha << 24) | (colour & 0x00FFFFFFu);
        }
        ui::UISprite& sprite = strandSprites_[static_cast<size_t>(std::clamp(strand.kind, 0, kStrandKinds - 1))];
        // Rotated drawing places the sprite by its centre.
        sprite.SetTransform(StrandCentre(strand), StrandSize(strand), strand.angle, 1.0f, tint);
        sprite.RenderRotated();
    }
    RenderEffect();
    RenderCursor();
}
