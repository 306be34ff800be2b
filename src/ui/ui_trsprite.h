// TrSprite: one image drawn onto a free four-cornered shape (corners set one by one, one colour
// per corner, its own UV rectangle), optionally with per-edge depth so that a trapezoid is
// textured in perspective. Graphs, calendars and poly-lines draw their bars, cells and segments
// with it. A plain drawing object: no base class, no virtual operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"

class Image;

namespace ui {

struct SpriteInstance;

class TrSprite {
public:
    // Corner order everywhere: top-left, top-right, bottom-right, bottom-left.
    static constexpr int kCornerCount = 4;

    TrSprite();
    ~TrSprite();
    // An owned image has one owner.
    TrSprite(const TrSprite&) = delete;
    TrSprite& operator=(const TrSprite&) = delete;
    TrSprite(TrSprite&& other) noexcept;
    TrSprite& operator=(TrSprite&& other) noexcept;

    // A sprite-set sprite or an image file; "###" in the name stands for the UI language.
    // "" only clears the stored name. A failed load logs and leaves the sprite without image.
    // A loaded image brings its own UV rectangle: the picture inside its padded texture, or the
    // sprite-set frame.
    void SetImage(const std::string& name);
    void Setup(const std::string& name, bool additive, bool mipmapFiltering, bool visible, uint8_t alphaTest,
               num::ColorARGB colour, const math::Vec2& uv0, const math::Vec2& uv1);
    // Forgets a sprite-set instance or deletes an owned image; clears the image and its name.
    void Release();

    // ---- Shape ----
    void SetRect(const math::Vec2& position, const math::Vec2& size);
    void SetBox(const math::Vec2& topLeft, const math::Vec2& bottomRight);
    void SetCentered(const math::Vec2& centre, const math::Vec2& halfSize);
    void SetCorners(const math::Vec2& topLeft, const math::Vec2& topRight, const math::Vec2& bottomRight,
                    const math::Vec2& bottomLeft);
    void MoveY(float dy);
    // Takes the corners through a widget's render transform: (corner - offset) x zoom.
    void MapCorners(const math::Vec2& offset, float zoom);
    const math::Vec2& GetCorner(int index) const { return corners_[index & 3]; }

    // ---- Colour and UV ----
    void SetColor(num::ColorARGB colour);
    void SetCornerColor(int index, num::ColorARGB colour) { colours_[index & 3] = colour; }
    num::ColorARGB GetCornerColor(int index) const { return colours_[index & 3]; }
    void SetUV(const math::Vec2& uv0, const math::Vec2& uv1);
    math::Vec2 GetUV0() const { return {uMin_, vMin_}; }
    math::Vec2 GetUV1() const { return {uMax_, vMax_}; }

    // ---- Flags ----
    void SetVisible(bool on) { visible_ = on; }
    bool IsVisible() const { return visible_; }
    void SetAdditive(bool on) { additive_ = on ? 1 : 0; }
    bool IsAdditive() const { return additive_ != 0; }
    void SetMipmapFiltering(bool on) { mipmapFiltering_ = on ? 1 : 0; }
    bool GetMipmapFiltering() const { return mipmapFiltering_ != 0; }
    void SetAlphaTest(uint8_t mode) { alphaTest_ = mode; }
    uint8_t GetAlphaTest() const { return alphaTest_; }

    // ---- Image ----
    // The image drawn now: the sprite-set instance's or the owned one; null without.
    Image* GetImage() const;
    SpriteInstance* GetInstance() const;
    // Screen units: the picture's pixel size over the screen size, or the sprite-set frame size.
    const math::Vec2& GetImageSize() const { return imageSize_; }
    const std::string& GetImageName() const { return imageName_; }

    // ---- Drawing (false when nothing was drawn) ----
    bool Draw();
    // The rhw of each side is that side's edge height / depthScale, so a trapezoid whose
    // vertical edges differ is textured like a rectangle seen in perspective. A depthScale of 0
    // draws nothing.
    bool DrawPerspective(float depthScale);

private:
    // The instance while it belongs to the sprite set's current generation.
    SpriteInstance* LiveInstance() const;
    bool DrawQuad(float rhwLeft, float rhwRight);

    bool visible_ = true;
    math::Vec2 corners_[kCornerCount];
    float uMin_ = 0.0f;
    float vMin_ = 0.0f;
    float uMax_ = 1.0f;
    float vMax_ = 1.0f;
    num::ColorARGB colours_[kCornerCount] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::unique_ptr<Image> ownedImage_;
    math::Vec2 imageSize_{0.0f, 0.0f};
    uint8_t additive_ = 0;
    uint8_t mipmapFiltering_ = 0;
    uint8_t alphaTest_ = 0;
    SpriteInstance* instance_ = nullptr;
    uint32_t instanceGeneration_ = 0;
    std::string imageName_;
};

} // namespace ui
