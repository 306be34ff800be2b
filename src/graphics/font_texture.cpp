/*
 * Converts a glyph's 16-bit coverage values into 32-bit texels within a larger block.
 * WriteGlyphTexels blanks the cell, then places the rows by baseline and offsets, encoding each
 * value through EncodeGlyphTexel. The copy is bounded by the texture's edges, not the cell's.
 */
#include "graphics/font_texture.h"

#include <algorithm>

namespace gfx {

uint32_t EncodeGlyphTexel(uint16_t value, int32_t row, int32_t rows, bool forFontShaders)
{
    const uint32_t h = value >> 8;
    const uint32_t l = value & 0xFFu;
    if (!forFontShaders) return (h << 24) | (l << 16) | (l << 8) | l;
    // The division comes first, so 20 rows step by 12 and end at 228; above 255 rows the step is
    // 0.
    const uint32_t ramp = rows > 0 ? static_cast<uint32_t>((255 / rows) * row) & 0xFFu : 0u;
    return (h << 24) | (ramp << 16) | ((255u - l) << 8) | l;
}

void WriteGlyphTexels(uint32_t* texels, int32_t pitch, int32_t width, int32_t height, const GlyphCell& cell,
                      int32_t baselineOffset, const uint16_t* pixels, int32_t glyphWidth, int32_t rows,
                      int32_t leftOffset, int32_t topOffset, bool forFontShaders)
{
    if (!texels || width <= 0 || height <= 0 || pitch < width) return;
    // Clear the cell, as far as it lies inside the texture.
    const int32_t clearX0 = std::clamp(cell.x, 0, width);
    // Clamping both ends keeps the range ordered: x -3 with width 10 clears columns 0 to 6.
    const int32_t clearX1 = std::clamp(cell.x + std::max(cell.width, 0), 0, width);
    for (int32_t r = 0; r < cell.height; ++r) {
        const int32_t y = cell.y + r;
        if (y < 0 || y >= height) continue;
        std::fill(texels + static_cast<size_t>(y) * pitch + clearX0, texels + static_cast<size_t>(y) * pitch + clearX1,
                  0u);
    }
    // Without pixels the cell stays cleared.
    if (!pixels || glyphWidth <= 0) return;
    const int32_t column = std::clamp(cell.x + leftOffset, 0, width);
    const int32_t count = std::min(glyphWidth, width - column);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = std::max(cell.y + baselineOffset + r - topOffset, 0);
        // A row at or past the bottom edge has no texels to go to.
        if (y >= height) continue;
        uint32_t* out = texels + static_cast<size_t>(y) * pitch + column;
        // Rows advance by the full glyphWidth, even when count crops them at the right edge.
        const uint16_t* in = pixels + static_cast<size_t>(r) * glyphWidth;
        for (int32_t c = 0; c < count; ++c) out[c] = EncodeGlyphTexel(in[c], r, rows, forFontShaders);
    }
}

} // namespace gfx
