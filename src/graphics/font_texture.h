// The glyph-cache texture of a FreeType font: the font (text/freetype_font.h) lays the glyphs out
// in cells of one texture and hands each rasterised glyph to the graphics side, which owns the
// texture, converts the glyph's coverage into 32-bit texels in its cell and binds the texture for
// drawing. FontTexture is what the font needs of that side; GLFontTexture is the GL texture. The
// font gets one from Graphics::CreateFreetypeFont and owns it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where a glyph goes in the texture, in pixels.
struct GlyphCell {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;       // the area cleared before each upload
    int32_t height = 0;
    int32_t dirtyWidth = 0;  // the area an upload marks for the card
    int32_t dirtyHeight = 0;
};

class FontTexture {
public:
    explicit FontTexture(const std::string& name) : name_(name) {}
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;
    virtual ~FontTexture() = default;

    // ---- The graphics side ----
    // Binds the glyph texture before the font's glyph quads are drawn.
    virtual void BindTexture() = 0;
    // Makes the texture of the texture size, all texels transparent black.
    virtual bool CreateTexture() = 0;
    virtual bool ReleaseTexture() = 0;
    // Bracket a batch of CopyGlyph calls.
    virtual bool StartTextureCache() = 0;
    virtual bool EndTextureCache() = 0;
    // pixels: rows of width 16-bit values; the high byte is the coverage with the outline, the
    // low byte the coverage of the fill (255 throughout without an outline).
    virtual bool CopyGlyph(const GlyphCell& cell, const uint16_t* pixels, int32_t width, int32_t rows,
                           int32_t leftOffset, int32_t topOffset) = 0;
    // Makes the texture width x height, keeping the texels it has at their places (the new
    // area transparent black); false when it cannot.
    virtual bool Resize(int32_t width, int32_t height) = 0;
    // The largest side the device takes for a texture.
    virtual int32_t GetMaxSize() const = 0;

    // Drops the glyph data and the texture.
    virtual void Reset()
    {
        cells.clear();
        ReleaseTexture();
    }
    virtual void Release() { Reset(); }
    // Device loss: the texture goes, the font makes it again when it needs it.
    virtual void ReleaseDeviceData() { ReleaseTexture(); }

    const std::string& GetName() const { return name_; }

    // ---- What the font system sets before CreateTexture ----
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t baselineOffset = 0; // rows from the top of a cell to the baseline
    int32_t lineHeight = 0;
    std::vector<GlyphCell> cells;

private:
    std::string name_;
};

namespace gfx {

// The 0xAARRGGBB texel of a glyph value in row `row` of a glyph of `rows` rows. Plain: alpha the
// outline coverage, grey the fill (white fill, black outline). For the font shaders: red a
// top-to-bottom ramp for gradients, green the inverse fill, blue the fill.
uint32_t EncodeGlyphTexel(uint16_t value, int32_t row, int32_t rows, bool forFontShaders);

// Writes a glyph into a texel block of width x height (pitch in texels): clears the cell, then
// copies the glyph rows below the cell's baseline. Rows above the texture start at row 0,
// rows and columns past its edge are left out.
void WriteGlyphTexels(uint32_t* texels, int32_t pitch, int32_t width, int32_t height, const GlyphCell& cell,
                      int32_t baselineOffset, const uint16_t* pixels, int32_t glyphWidth, int32_t rows,
                      int32_t leftOffset, int32_t topOffset, bool forFontShaders);

} // namespace gfx
