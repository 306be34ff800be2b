// Integers (scores, counters) and m:ss times drawn from a strip image of digit glyphs: a value
// becomes a row of glyph quads in screen pixels, ready for one draw call. A plain object; the
// rising score numbers keep one per number style.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"

class Image;
struct Vertex2D;

namespace ui {

class UINumber {
public:
    // Glyph indices of the strip.
    static constexpr int32_t kGlyphSeparator = 10;
    static constexpr int32_t kGlyphColon = 11;
    static constexpr int32_t kGlyphMinus = 12;
    static constexpr int32_t kBoundaryCount = 14;
    static constexpr int32_t kVerticesPerGlyph = 6;
    // The longest row: ten digits, three separators and a minus sign.
    static constexpr int32_t kMaxGlyphs = 14;
    // Times show at most 99:59.
    static constexpr int32_t kMaxTimeSeconds = 99 * 60 + 59;

    UINumber();
    ~UINumber();
    UINumber(const UINumber&) = delete;
    UINumber& operator=(const UINumber&) = delete;

    // Reads a style file (tables "System" and "Number"); false, with nothing changed, when the
    // file cannot be run.
    bool Load(const std::string& fileName);
    // Glyph size (0, 0), no image, time format off.
    void Clear();
    void ReleaseSprite();
    // Binds the strip to stage 0 before drawing.
    void BindTexture();

    // How many glyphs Render produces for the value.
    int32_t CountDigits(int32_t value, bool separators) const;
    // Writes six vertices per glyph, whole glyphs only while they fit in capacity vertices;
    // answers the vertices written. Position and size in screen units; a digit is size.x wide
    // and size.y high, a separator or colon 0.3 of that wide.
    int32_t Render(int32_t value, const math::Vec2& position, bool separators, Vertex2D* vertices, int32_t capacity,
                   num::ColorARGB colour, const math::Vec2& size) const;
    // The glyph indices of the value from left to right; answers the count.
    int32_t BuildGlyphs(int32_t value, bool separators, std::array<int32_t, kMaxGlyphs>& out) const;

    const math::Vec2& GetGlyphSize() const { return glyphSize_; }
    Image* GetImage() const { return image_.get(); }
    float GetBoundary(int32_t index) const;
    bool GetTimeFormat() const { return timeFormat_; }
    void SetTimeFormat(bool on) { timeFormat_ = on; }

private:
    math::Vec2 glyphSize_;
    std::unique_ptr<Image> image_;
    std::array<float, kBoundaryCount> boundaries_;
    bool timeFormat_ = false;
};

}  // namespace ui
