/*
 * Runs the combo bubble as a small state machine. SetState loads pictures, gives the slots their
 * start and end values and starts a timer; Tick runs the timer down, settles the slots and moves
 * to the next state; Render blends between the two ends and draws. Render also computes the icon
 * cells that SetState places slots in, so a layout has to exist before a state uses them. Opening
 * goes 0 to 1, a new ingredient 2, 6, 1, a finished combo 5, 7, 8, 3, and a wrong one 9, 3, after
 * which the bubble is finished.
 */
#include "game/rules/zel_autoform_bubble.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_level.h"

namespace {

constexpr const char* kZELPieceSuffix[ZELAutoFormBubble::kPieces] = {"_tl", "_t", "_tr", "_l", "_c", "_r",
                                                                     "_bl", "_b", "_br", "_bt", "_tip_l", "_tip_r"};
constexpr const char* kZELStartIcon = "env1_icon_suntan2";

// Blends linearly between five keys a quarter apart. For p = 0.6 the place is 2.4, so keys[2] and
// keys[3] are mixed at 0.4: 0.85 and 1.1 give 0.95. The index stops at 3 so that p = 1 reads
// keys[4] as the upper end and not past the array.
float ZELQuarterKeys(const float (&keys)[5], float p)
{
    const float at = std::clamp(p, 0.0f, 1.0f) * 4.0f;
    const int32_t i = std::min(static_cast<int32_t>(at), 3);
    return keys[i] + (keys[i + 1] - keys[i]) * (at - static_cast<float>(i));
}

} // namespace

float ZELAutoFormBubble::TransitionTime(int32_t state)
{
    switch (state) {
    case 0: return 0.3f;
    case 2: case 5: case 6: case 7: return 0.2f;
    case 3: return 0.3f;
    case 8: case 9: return 0.5f;
    // States 1 and 4 land here. SetState starts no timer for a negative time, so Tick leaves such
    // a state alone until someone calls SetState.
    default: return -1.0f;
    }
}

int32_t ZELAutoFormBubble::NextState(int32_t state)
{
    switch (state) {
    case 2: return 6;
    case 5: return 7;
    case 7: return 8;
    case 8: case 9: return 3;
    case 0: case 6: return 1;
    case 3: return -1;
    default: return state;
    }
}

// Left and right of 0.8 and 1.1 (tip 0.95, width 0.3) become 0.7 and 1.0. With a right piece of
// 0.05 and a tail 0.04 wide, the tail moves from 0.95 to 0.93 so that it stays clear of the
// corner. The left edge is tested first, so a frame too wide for both limits keeps to the left one
// and runs over on the right.
ZELAutoFormBubble::Fit ZELAutoFormBubble::FitFrame(float tipX, float width, float levelLeft, float leftPiece,
                                                   float rightPiece, float tailWidth)
{
    Fit fit{tipX - width * 0.5f, tipX + width * 0.5f, tipX};
    if (levelLeft > fit.left) {
        fit.left = levelLeft;
        fit.right = levelLeft + width;
        fit.tailX = std::max(fit.tailX, levelLeft + leftPiece + tailWidth * 0.5f);
    } else if (fit.right > 1.0f) {
        fit.right = 1.0f;
        fit.left = 1.0f - width;
        fit.tailX = std::min(fit.tailX, 1.0f - rightPiece - tailWidth * 0.5f);
    }
    return fit;
}

// Pictures past the fifth are ignored, which keeps indices taken from this count inside icons_ and
// slots_.
int32_t ZELAutoFormBubble::IconCount() const { return std::min(static_cast<int32_t>(images_.size()), kIcons); }

void ZELAutoFormBubble::SetIconSprites()
{
    for (int32_t i = 0; i < IconCount(); ++i) icons_[static_cast<size_t>(i)].Setup(images_[static_cast<size_t>(i)], {0, 0}, {1, 1});
}

// Start and end share the second cell and full scale, so the icon fades in on the spot. Callers
// pass n - 1 or n - 2, which is negative with too few pictures; the range check turns that into no
// action.
void ZELAutoFormBubble::PopIn(int32_t i)
{
    if (i < 0 || i >= kIcons) return;
    Slot& slot = slots_[static_cast<size_t>(i)];
    slot.startPos = slot.endPos = secondCell_;
    slot.startScale = slot.endScale = 1.0f;
    slot.startAlpha = 0.0f;
    slot.endAlpha = 1.0f;
    slot.visible = true;
}

void ZELAutoFormBubble::Open(const num::HashedNameList& items)
{
    const hst::HSTDialogStyleInfo* style = hst::HSTDialogStyleData::Instance().Find(num::HashedName("dialog"));
    if (!style) {
        LOG_MSG(MSG_ERROR) << "Dialog style autoform doesn't exist! Can't display autoform bubbles!!";
        finished_ = true;
        return;
    }
    for (int32_t p = 0; p < kPieces; ++p) pieces_[static_cast<size_t>(p)].Setup(style->SpriteSet + kZELPieceSuffix[p], {0, 0}, {1, 1});
    // Gives the five icon sprites a picture before the real ones are known, since Render measures
    // them all, used or not.
    for (ui::UISprite& icon : icons_) icon.Setup(kZELStartIcon, {0, 0}, {1, 1});
    cross_.Setup("mg_xmark", {0, 0}, {1, 1});
    plus_.Setup("plus_sign", {0, 0}, {1, 1});
    // Comes last because state 0 runs a layout pass that measures the pieces set up above.
    SetState(0, items);
}

void ZELAutoFormBubble::SetState(int32_t state, const num::HashedNameList& items)
{
    state_ = state;
    // An empty list keeps the present pictures; Tick relies on this when it moves on by itself.
    if (!items.empty()) {
        images_.clear();
        // Names without item data are skipped, so the slots follow the count of images_, not of
        // items.
        for (const num::HashedName& name : items) {
            if (const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(name)) images_.push_back(item->Sprite);
        }
    }
    // Stops the old transition first, so the layout pass below counts as resting and an untimed
    // state does not inherit a running timer.
    transition_.remaining = -1.0f;
    const int32_t n = IconCount();
    const math::Vec2 d = gridEnd_ - firstCell_;
    switch (state) {
    case 0: {
        SetIconSprites();
        // One layout pass places the cells the slots start from.
        if (hst::HSTLevel* level = hst::HSTLevel::GetCurrent()) {
            // In state 4 Render works out the frame and the cells, then returns before drawing
            // anything. The real state is put back straight after.
            state_ = 4;
            Render(level->GetCameraOffset(), level->GetZoom());
            state_ = 0;
        }
        // The slots start in the first cell, hidden; later ones are shown by PopIn or by state 5.
        for (Slot& slot : slots_) slot = Slot{firstCell_, 1.0f, 1.0f, firstCell_, 1.0f, 1.0f, false};
        slots_[0].visible = true;
        break;
    }
    case 2:
    case 9:
        // The newest picture is the last one. State 9 uses the same entry, but Render replaces its
        // fade-in with a fade-out of the whole set.
        SetIconSprites();
        PopIn(n - 1);
        break;
    case 5: {
        SetIconSprites();
        // Here the last picture is the result, so the new ingredient is the one before it.
        PopIn(n - 2);
        if (n >= 1) {
            ui::UISprite& result = icons_[static_cast<size_t>(n - 1)];
            // Sized by hand at the last drawn zoom, because the centring below needs the full size
            // before the next Render sets it.
            result.size = result.GetRectSize() * lastZoom_;
            const math::Vec2 centre(gridEnd_.x, (firstCell_.y + gridEnd_.y) * 0.5f + 0.005f);
            Slot& slot = slots_[static_cast<size_t>(n - 1)];
            slot.startPos = slot.endPos = centre - result.size * 0.5f;
            slot.startScale = slot.endScale = 1.0f;
            // Practically invisible, yet not zero: Tick hides a slot whose alpha ends at exactly
            // 0, and the result must stay visible for state 7 to fade it in.
            slot.startAlpha = slot.endAlpha = 0.001f;
            slot.visible = true;
        }
        break;
    }
    // Packs the icons into the first cell at half size. With the cell at (0.4, 0.2) and d = (0.08,
    // 0.08), three icons end at (0.4, 0.2), (0.44, 0.2) and (0.42, 0.24). Earlier icons were
    // halved in earlier rounds, so mostly the newest needs a new scale.
    case 6: {
        if (n == 2) {
            slots_[0].endScale = 0.5f;
            slots_[1].endPos = (firstCell_ + gridEnd_) * 0.5f;
        } else if (n == 3) {
            slots_[0].endPos = firstCell_;
            slots_[1].endPos = firstCell_ + math::Vec2(d.x * 0.5f, 0.0f);
            slots_[2].endPos = firstCell_ + math::Vec2(d.x * 0.25f, d.y * 0.5f);
        } else if (n >= 4) {
            slots_[0].endPos = firstCell_;
            slots_[1].endPos = firstCell_ + math::Vec2(d.x * 0.5f, 0.0f);
            slots_[2].endPos = firstCell_ + math::Vec2(0.0f, d.y * 0.5f);
            slots_[3].endPos = firstCell_ + math::Vec2(d.x * 0.5f, d.y * 0.5f);
        }
        if (n >= 1) slots_[static_cast<size_t>(n - 1)].endScale = 0.5f;
        break;
    }
    case 7: {
        // The count includes the result, so three pictures mean two ingredients.
        if (n == 3) {
            slots_[0].endScale = 0.5f;
            slots_[1].endPos = (firstCell_ + gridEnd_) * 0.5f;
            slots_[1].endScale = 0.5f;
        } else if (n == 4) {
            slots_[0].endPos = firstCell_;
            slots_[1].endPos = firstCell_ + math::Vec2(d.x * 0.5f, 0.0f);
            slots_[2].endPos = firstCell_ + math::Vec2(d.x * 0.75f, d.y * 0.5f);
        } else if (n == 5) {
            slots_[0].endPos = firstCell_;
            slots_[1].endPos = firstCell_ + math::Vec2(d.x * 0.5f, 0.0f);
            slots_[2].endPos = firstCell_ + math::Vec2(0.0f, d.y * 0.5f);
            slots_[3].endPos = firstCell_ + math::Vec2(d.x * 0.5f, d.y * 0.5f);
        }
        if (n >= 2) {
            slots_[static_cast<size_t>(n - 2)].endScale = 0.5f;
            // Fades the ingredients to exactly 0, the value by which Tick then hides them.
            for (int32_t i = 0; i <= n - 2; ++i) slots_[static_cast<size_t>(i)].endAlpha = 0.0f;
            slots_[static_cast<size_t>(n - 1)].startAlpha = 0.0f;
            // Ending above 1 makes the result fully opaque at 0.8 of the transition (0.8 * 1.25 =
            // 1). Render clamps the surplus and Tick cuts it back to 1.
            slots_[static_cast<size_t>(n - 1)].endAlpha = 1.25f;
        }
        break;
    }
    default: break;
    }
    const float time = TransitionTime(state);
    if (time > 0.0f) transition_ = math::Counter(time);
}

void ZELAutoFormBubble::Tick(float frameTime)
{
    if (finished_ || transition_.remaining < 0.0f) return;
    transition_.Tick(frameTime);
    if (transition_.remaining >= 0.0f) return;
    // The end of this transition becomes the start of the next. This must happen before SetState,
    // which often writes just the end values it changes.
    for (Slot& slot : slots_) {
        slot.startPos = slot.endPos;
        slot.startScale = slot.endScale;
        slot.startAlpha = slot.endAlpha = std::min(slot.endAlpha, 1.0f);
        if (slot.startAlpha == 0.0f) slot.visible = false;
    }
    const int32_t next = NextState(state_);
    if (next < 0) {
        finished_ = true;
        return;
    }
    SetState(next, {});
}

void ZELAutoFormBubble::Render(const math::Vec2& o, float k)
{
    crossDrawn_ = false;
    if (finished_) return;
    // Kept for state 5, which sizes the result outside of a drawing.
    lastZoom_ = k;
    const bool running = transition_.remaining >= 0.0f;
    // A resting state counts as complete, so slots are drawn at their end values.
    const float p = running ? transition_.GetProgress() : 1.0f;

    // 1. The pop of the opening and the shrink of the closing.
    math::Vec2 pop(1.0f, 1.0f);
    static const float kPopX[5] = {0.0f, 1.15f, 0.85f, 1.1f, 1.0f};
    static const float kPopY[5] = {0.0f, 0.85f, 1.15f, 0.9f, 1.0f};
    if (state_ == 0 && running && p > 0.0f) pop = {ZELQuarterKeys(kPopX, p), ZELQuarterKeys(kPopY, p)};
    if (state_ == 3) pop = {1.0f - p, 1.0f - p};

    // 2. Sizes.
    const int32_t n = IconCount();
    const int32_t last = std::max(n, 1) - 1;
    for (ui::UISprite& piece : pieces_) piece.size = piece.GetRectSize() * k;
    for (int32_t i = 0; i < kIcons; ++i) {
        // The result is shown at full size while ingredients get 0.8; a slot scale of 0.5 then
        // makes a packed ingredient 0.4.
        const bool big = i == last && (state_ == 5 || state_ == 7 || state_ == 8);
        icons_[static_cast<size_t>(i)].size = icons_[static_cast<size_t>(i)].GetRectSize() * (big ? k : 0.8f * k);
    }
    cross_.size = cross_.GetRectSize() * k;
    plus_.size = plus_.GetRectSize() * k;
    for (ui::UISprite& piece : pieces_) piece.size = math::Vec2(piece.size.x * pop.x, piece.size.y * pop.y);
    const auto size = [this](Piece piece) { return pieces_[static_cast<size_t>(piece)].size; };

    // 3-4. The frame around the first icon, its tail's point at the anchor.
    const math::Vec2 tip = (anchor_ - o) * k;
    const math::Vec2 icon = icons_[0].size;
    const float u = (icon.y - 0.4f * size(T).y) * pop.y;
    // Leaves room for two icons side by side between the side pieces, for the first cell and the
    // second.
    const float width = size(L).x + 2.0f * icon.x * pop.x + size(R).x;
    const float bottom = tip.y - size(BT).y;
    const float top = bottom - u - size(T).y;
    const Fit fit = FitFrame(tip.x, width, -o.x * k, size(L).x, size(R).x, size(BT).x);
    const float left = fit.left;
    const float right = fit.right;
    const float tailX = fit.tailX;

    // 6. The pieces.
    const auto place = [this](Piece piece, float x, float y) { pieces_[static_cast<size_t>(piece)].position = {x, y}; };
    place(BT, tailX - size(BT).x * 0.5f, bottom);
    place(BL, left, bottom);
    place(BR, right - size(BR).x, bottom);
    place(TL, left, top);
    place(TR, right - size(BR).x, top);
    place(B, left + size(BL).x, bottom);
    // Stretches the strip between the corners. The left corner's width is taken off twice, so both
    // corners are expected to be equally wide.
    pieces_[B].size.x = right - left - 2.0f * size(BL).x;
    place(T, left + size(TL).x, top);
    pieces_[T].size.x = right - left - 2.0f * size(TL).x;
    place(L, left, top + size(TL).y);
    pieces_[L].size.y = u;
    place(R, right - size(R).x, top + size(TR).y);
    pieces_[R].size.y = u;
    place(C, left + size(TL).x, top + size(TL).y);
    pieces_[C].size = math::Vec2(right - size(BR).x, bottom) - pieces_[C].position;

    // 7. Drawing order; the tail not while opening or closing.
    if (state_ != 4) {
        // On whole pixels, or seams show between the pieces.
        const bool snapped = gfx::GetSnapToPixels();
        // The caller's setting is saved above and restored once the pieces are drawn, so the icons
        // follow it again.
        gfx::SetSnapToPixels(true);
        for (Piece piece : {BL, BR, TL, TR, T, B, R, L}) pieces_[static_cast<size_t>(piece)].Render();
        if (state_ != 0 && state_ != 3) pieces_[BT].Render();
        pieces_[C].Render();
        gfx::SetSnapToPixels(snapped);
    }

    // 8. The icon cells.
    firstCell_ = pieces_[TL].position + size(TL) * 0.7f;
    gridEnd_ = firstCell_ + icon - math::Vec2(size(L).x, u) * 0.2f;
    secondCell_ = firstCell_ + math::Vec2(0.2f * size(L).x + icon.x, 0.0f);
    if (state_ == 4) return;

    // 9. Icons.
    if (state_ != 3) {
        for (int32_t i = 0; i < kIcons; ++i) {
            Slot& slot = slots_[static_cast<size_t>(i)];
            if (!slot.visible) continue;
            if (!running) {
                slot.startPos = slot.endPos;
                slot.startScale = slot.endScale;
                slot.startAlpha = slot.endAlpha;
            }
            float alpha = slot.startAlpha + (slot.endAlpha - slot.startAlpha) * p;
            if (state_ == 9) alpha = 1.0f - p;
            if (state_ == 8) alpha = p <= 0.5f ? 1.0f : 1.0f - (p - 0.5f) * 2.0f;
            alpha = std::clamp(alpha, 0.0f, 1.0f);
            ui::UISprite& sprite = icons_[static_cast<size_t>(i)];
            math::Vec2 at = slot.startPos + (slot.endPos - slot.startPos) * p;
            math::Vec2 drawSize = sprite.size;
            if (state_ == 0) {
                // While opening, the frame changes size from one drawing to the next, so the icon
                // follows the cell just computed instead of its slot.
                at = firstCell_;
                drawSize = math::Vec2(drawSize.x * pop.x, drawSize.y * pop.y);
            }
            drawSize = drawSize * (slot.startScale + (slot.endScale - slot.startScale) * p);
            // The scaled size is for this drawing alone; the cross below centres on the unscaled
            // one.
            const math::Vec2 kept = sprite.size;
            sprite.position = at;
            sprite.size = drawSize;
            // Alpha goes in the top byte over white: 0.5 gives 127, so 0x7FFFFFFF.
            sprite.colour = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0x00FFFFFFu;
            sprite.Render();
            sprite.size = kept;
        }
    }

    // 10. The plus between the cells.
    if (state_ == 1 || state_ == 2 || state_ == 5 || state_ == 6 || state_ == 7 || state_ == 9) {
        plus_.position = math::Vec2((left + right) * 0.5f, (top + tip.y) * 0.5f) - plus_.size * 0.5f;
        plus_.Render();
    }

    // 11. The cross blinks twice over the wrong icon.
    if (state_ == 9 && std::fmod(p, 0.5f) < 0.25f) {
        const Slot& slot = slots_[static_cast<size_t>(last)];
        const math::Vec2 at = slot.startPos + (slot.endPos - slot.startPos) * p;
        cross_.position = at + icons_[static_cast<size_t>(last)].size * 0.5f - cross_.size * 0.5f;
        cross_.Render();
        crossDrawn_ = true;
    }
}
