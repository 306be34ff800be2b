// The HUD's combo bubble: a nine-slice speech bubble that grows around up to five icons, with a
// plus sign and a cross, stepping through ten states: the first icon sits in the first cell,
// each next one pops into the second cell and shrinks into a grid in the first, the last
// ingredient brings the result in while the others fade, and a wrong one blinks a cross.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_autoform_bubble.h"
#include "ui/ui_sprite.h"

class ZELAutoFormBubble : public hst::HSTAutoFormBubble {
public:
    static constexpr int32_t kIcons = 5;
    // Frame pieces, in the order of their suffixes.
    enum Piece : int32_t { TL, T, TR, L, C, R, BL, B, BR, BT, TIP_L, TIP_R, kPieces };

    struct Slot {
        math::Vec2 startPos{0.0f, 0.0f};
        float startScale = 1.0f;
        float startAlpha = 1.0f;
        math::Vec2 endPos{0.0f, 0.0f};
        float endScale = 1.0f;
        float endAlpha = 1.0f;
        bool visible = false;
    };

    ZELAutoFormBubble() = default;
    ~ZELAutoFormBubble() override = default;

    // Loads the frame of the dialog style "dialog" and the icons; closes at once without it.
    void Open(const num::HashedNameList& items) override;
    void SetState(int32_t state, const num::HashedNameList& items) override;
    void Tick(float frameTime) override;
    void Render(const math::Vec2& origin, float zoom) override;

    // The frame's horizontal place: centred on the tail's point, kept right of the level's left
    // edge and inside the screen's right edge, with the tail kept within the frame.
    struct Fit {
        float left = 0.0f;
        float right = 0.0f;
        float tailX = 0.0f;
    };
    static Fit FitFrame(float tipX, float width, float levelLeft, float leftPiece, float rightPiece, float tailWidth);
    // Seconds of a state's transition; below 0 for a resting state.
    static float TransitionTime(int32_t state);
    // The state that follows a finished transition; -1 when the bubble closes.
    static int32_t NextState(int32_t state);

    bool IsClosed() const { return finished_; }
    const Slot& GetSlot(int32_t i) const { return slots_[static_cast<size_t>(i)]; }
    const math::Counter& GetTransition() const { return transition_; }
    const ui::UISprite& GetPiece(int32_t piece) const { return pieces_[static_cast<size_t>(piece)]; }
    const ui::UISprite& GetIcon(int32_t i) const { return icons_[static_cast<size_t>(i)]; }
    const ui::UISprite& GetCross() const { return cross_; }
    const ui::UISprite& GetPlus() const { return plus_; }
    const math::Vec2& GetFirstCell() const { return firstCell_; }
    const math::Vec2& GetGridEnd() const { return gridEnd_; }
    const math::Vec2& GetSecondCell() const { return secondCell_; }
    // Whether the last drawing showed the cross.
    bool WasCrossDrawn() const { return crossDrawn_; }

private:
    int32_t IconCount() const;
    void SetIconSprites();
    void PopIn(int32_t slot);

    std::array<ui::UISprite, kPieces> pieces_;
    std::array<ui::UISprite, kIcons> icons_;
    ui::UISprite cross_;
    ui::UISprite plus_;
    std::array<Slot, kIcons> slots_;
    math::Counter transition_;
    math::Vec2 firstCell_{0.0f, 0.0f};
    math::Vec2 gridEnd_{0.0f, 0.0f};
    math::Vec2 secondCell_{0.0f, 0.0f};
    float lastZoom_ = 1.0f;
    bool crossDrawn_ = false;
};
