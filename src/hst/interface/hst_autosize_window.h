// A framed text window that sizes itself to its text: a dialog style gives the frame sprites,
// fonts, scales and margins; the window wraps the text within a max size, grows or moves until
// it fits on the screen beside its tip point, draws the frame once into a render target and then
// draws that image, a soft shadow and the text every frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "ui/ui_sprite.h"

class Font;
class FontAnimation;
class ImageCache;
class Shader;

namespace hst {

// ---- Render targets of the world's texts and windows ----
// The pixel side of a target: the smallest power of two from 2 up that holds the pixels; 0 when
// none up to 2^30 does (or the amount is not a number).
int32_t TextTargetSide(float pixels);
// A 32-bit target from the pool, put on the restore list of render caches; null when none.
ImageCache* TakeTextTarget(int32_t width, int32_t height);
// Off the restore list and back to the pool; the pointer becomes null.
void DropTextTarget(ImageCache*& image);
// One quad of the target's pixel size (in screen units) at position, UV (0, 0) to (1, 1); of a
// larger target lent by the pool, only the part that was asked for.
void DrawTextTarget(ImageCache* image, const math::Vec2& position, num::ColorARGB colour);

class HSTAutosizeWindow {
public:
    // The frame sprites, in the order the style's suffixes name them.
    enum Sprite : int32_t {
        kTopLeft,
        kTop,
        kTopRight,
        kLeftTip,
        kLeft,
        kCentre,
        kRight,
        kRightTip,
        kBottomLeft,
        kBottom,
        kBottomTip,
        kBottomRight,
        kSpriteCount
    };
    // Tip sides: below the window, on its right, on its left, below with the window reaching to
    // the right, below with the window reaching to the left.
    static constexpr int32_t kSideBelow = 0;
    static constexpr int32_t kSideRight = 1;
    static constexpr int32_t kSideLeft = 2;
    static constexpr int32_t kSideBelowRight = 3;
    static constexpr int32_t kSideBelowLeft = 4;
    // The character around a marked text.
    static constexpr char16_t kMarker = 0x266A;

    // What the fitting works on, in screen units; the body is measured for a given area.
    struct Fit {
        std::array<math::Vec2, kSpriteCount> sprites{};
        math::Vec2 tip;
        math::Vec2 maxSize;
        math::Vec2 sizeLimit;
        float textOffsetX = 0.0f;
        float textOffsetY = 0.0f;
        float bottomGap = 0.0f;
        float extraWidth = 0.0f;
        float minContentHeight = 0.0f;
        int32_t side = kSideBelow;
        // The screen x of the level's left edge (0 without a level).
        float leftLimit = 0.0f;
        std::function<math::Vec2(const math::Vec2& area)> measureBody;
    };
    // Where the fitting put the window.
    struct Placement {
        math::Vec2 topLeft;
        math::Vec2 bottomRight;
        math::Vec2 textOrigin;
        math::Vec2 textCorner;
        math::Vec2 tip;
        math::Vec2 maxSize;
        math::Vec2 bodySize;
        float minWidth = 0.0f;
        float minHeight = 0.0f;
        // How much taller than its content a side tip made the window.
        float extra = 0.0f;
    };
    // Measures, widens in steps of 0.2 up to the size limit and places the window.
    static Placement Place(const Fit& fit);
    // The text between the first and the last marker; the text itself without two markers.
    static std::u16string CutMarkedText(const std::u16string& text);

    HSTAutosizeWindow();
    ~HSTAutosizeWindow();
    HSTAutosizeWindow(const HSTAutosizeWindow&) = delete;
    HSTAutosizeWindow& operator=(const HSTAutosizeWindow&) = delete;

    // Sets the window up from the style and lays it out; false (logged) when the style or a font
    // is missing, the window then stays as it was.
    bool Init(const num::HashedName& style, const std::u16string& body, const std::u16string& heading,
              const math::Vec2& tipPoint, const math::Vec2& maxSize, const math::Vec2& sizeLimit, float extraBottomGap,
              float extraWidth, float minContentHeight, int32_t tipSide);
    // Measures, fits and places the window and draws its frame into a new render target.
    bool SetupBubble(const math::Vec2& maxSize);
    // Moves the laid-out window, its text and its tip point by the screen offset.
    void MoveBy(const math::Vec2& offset);
    // The window where it was laid out, at the opacity (0 to 1).
    void Render(const math::Vec2& unusedPosition, float unusedValue, float alpha);

    bool IsReady() const { return ready_; }
    const math::Vec2& GetTopLeft() const { return topLeft_; }
    const math::Vec2& GetBottomRight() const { return bottomRight_; }
    const math::Vec2& GetTextOrigin() const { return textOrigin_; }
    const math::Vec2& GetTextCorner() const { return textCorner_; }
    const math::Vec2& GetTipPoint() const { return tipPoint_; }
    const math::Vec2& GetMaxSize() const { return maxSize_; }
    const std::u16string& GetBody() const { return body_; }
    const std::u16string& GetHeading() const { return heading_; }
    ImageCache* GetTarget() const { return target_; }
    bool HasGlyphAnimation() const { return animation_ != nullptr; }

private:
    math::Vec2 SpriteSize(int32_t sprite) const;
    void DrawFrame(const math::Vec2& size, const math::Vec2& tip);
    void DrawEdge(int32_t sprite, const math::Vec2& from, const math::Vec2& to, bool across);

    ImageCache* target_ = nullptr;
    Font* bodyFont_ = nullptr;
    Font* headingFont_ = nullptr;
    std::u16string body_;
    std::u16string heading_;
    float textScale_ = 1.0f;
    float headingScale_ = 1.0f;
    math::Vec2 maxSize_;
    math::Vec2 sizeLimit_;
    math::Vec2 tipPoint_;
    math::Vec2 textOrigin_;
    math::Vec2 textCorner_;
    float bottomGap_ = 0.0f;
    float extraWidth_ = 0.0f;
    float headingOffset_ = 0.0f;
    float textOffsetY_ = 0.0f;
    float textOffsetX_ = 0.0f;
    float minWidth_ = 0.0f;
    float minHeight_ = 0.0f;
    bool hasTip_ = false;
    bool stretch_ = true;
    float minContentHeight_ = 0.0f;
    math::Vec2 bodySize_;
    math::Vec2 headingSize_;
    math::Vec2 topLeft_;
    math::Vec2 bottomRight_;
    float targetWidth_ = 0.0f;
    float targetHeight_ = 0.0f;
    std::array<ui::UISprite, kSpriteCount> sprites_;
    bool ready_ = false;
    int32_t tipSide_ = kSideBelow;
    std::unique_ptr<Shader> shadow_;
    std::unique_ptr<FontAnimation> animation_;
    float animationTime_ = 0.0f;
};

} // namespace hst
