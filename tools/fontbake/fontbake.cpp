// fontbake: rasterises a few characters of a face into a bitmap font: the glyph picture, an
// alternate picture with the same layout in another colour, and the Lua description that
// places each glyph.
//
// usage: fontbake <face file> <pixel height> <characters> <out folder> <name> <data path>
//   writes <out folder>/<name>.png, <name>_alt.png and <name>.lua; the description names the
//   pictures as <data path>/<name>.png (the path the game loads them by).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/image_encoders.h"

namespace {

// Bakes glyphs from a FreeType face into two coloured pictures and a Lua table. main goes over the
// characters twice: the first pass measures them and assigns each a cell, which settles the
// picture size, and the second renders them into one coverage buffer. Paint then colours that
// buffer once per Colour, so both pictures have identical layouts. The list of Placed cells ties
// it together: it says where a glyph is drawn and what the table reports, so it must stay
// unchanged after the first pass.
struct Colour {
    float top[3];
    float bottom[3];
};

// The main style: warm gold; the alternate: cool mint. Both fade from top to bottom.
constexpr Colour kMain{{1.0f, 0.93f, 0.55f}, {0.95f, 0.6f, 0.15f}};
constexpr Colour kAlternate{{0.75f, 1.0f, 0.9f}, {0.2f, 0.75f, 0.6f}};

// A cell in the picture: x is its left edge, and width includes the margin for the dark edge but
// not the gap to the next cell.
struct Placed {
    unsigned char character;
    int x = 0;
    int width = 0;
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// coverage: one byte per pixel; a one-pixel dark edge keeps the digits readable on any ground.
std::vector<uint8_t> Paint(const std::vector<uint8_t>& coverage, int width, int height, int lineHeight,
                           const Colour& colour)
{
    // Starts as transparent black, which is what pixels without any coverage nearby keep.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        // The fade runs from 0 at the top row to 1 at row lineHeight - 1 and stays at 1 below:
        // with a lineHeight of 33, row 16 gives 0.5. A height of 1 would divide by zero.
        const float t = lineHeight > 1 ? std::min(1.0f, static_cast<float>(y) / static_cast<float>(lineHeight - 1)) : 0.0f;
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            uint8_t edge = 0;
            // Takes the strongest coverage among the pixel and its neighbours, which spreads the
            // shape by one pixel on each side.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    edge = std::max(edge, coverage[static_cast<size_t>(ny) * width + nx]);
                }
            }
            const float fill = coverage[i] / 255.0f;
            const float alpha = std::max(fill, edge / 255.0f);
            if (alpha <= 0.0f) continue;
            for (int c = 0; c < 3; ++c) {
                const float tint = colour.top[c] + (colour.bottom[c] - colour.top[c]) * t;
                // Over the dark edge colour (a deep plum) by the fill coverage.
                const float edgeColour = c == 0 ? 0.25f : (c == 1 ? 0.08f : 0.2f);
                // Blends by the fill's share of alpha: fill 0.5 under alpha 1 gives half tint and
                // half edge colour, fill 0 the edge colour alone. The result is not multiplied by
                // alpha. The skip above keeps alpha from being zero here.
                const float v = fill / alpha * tint + (1.0f - fill / alpha) * edgeColour;
                rgba[i * 4 + c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
            rgba[i * 4 + 3] = static_cast<uint8_t>(alpha * 255.0f + 0.5f);
        }
    }
    return rgba;
}

// A bare quote would end the Lua string and a bare backslash would start an escape.
std::string Escaped(unsigned char c)
{
    if (c == '"' || c == '\\') return std::string("\\") + static_cast<char>(c);
    return std::string(1, static_cast<char>(c));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: fontbake <face file> <pixel height> <characters> <out folder> <name> <data path>\n");
        return 2;
    }
    const std::string facePath = argv[1];
    const int pixelHeight = std::atoi(argv[2]);
    const std::string characters = argv[3];
    const std::string folder = argv[4];
    const std::string name = argv[5];
    const std::string dataPath = argv[6];
    // atoi gives 0 for text that is not a number, so that is rejected here too.
    if (pixelHeight < 4 || pixelHeight > 256 || characters.empty()) {
        std::fprintf(stderr, "fontbake: a height of 4 to 256 pixels and at least one character are needed\n");
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Each call needs the one before it, and || stops at the first failure. FT_Done_FreeType also
    // releases a face that was already opened.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, facePath.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        std::fprintf(stderr, "fontbake: cannot open %s\n", facePath.c_str());
        if (library) FT_Done_FreeType(library);
        return 1;
    }
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // FreeType metrics are in 1/64 pixel and the descender is normally negative, so subtracting it
    // adds the part below the baseline. Ascender 1216 and descender -320 give 24, plus a row above
    // and below for the dark edge: 26.
    const int lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6) + 2;

    // Glyph cells side by side with a gap of two pixels, in a picture of power-of-two size.
    std::vector<Placed> placed;
    int pen = 1;
    for (unsigned char c : characters) {
        // Only printable ASCII is baked; other bytes are skipped without a message. A repeated
        // character gets a second cell.
        if (c < 32 || c > 126) continue;
        // A glyph that fails to load here gets no cell and no entry in the table.
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
        Placed p;
        p.character = c;
        p.x = pen;
        // An advance of 640 is 10 pixels, so the cell is 12 wide and the pen moves on by 14.
        p.width = static_cast<int>(face->glyph->advance.x >> 6) + 2;
        placed.push_back(p);
        pen += p.width + 2;
    }
    int width = 16, height = 16;
    while (width < pen) width *= 2;
    while (height < lineHeight + 2) height *= 2;

    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    for (const Placed& p : placed) {
        // The face has one glyph slot that each load overwrites, so the glyph must be loaded again
        // to be drawn.
        if (FT_Load_Char(face, p.character, FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int left = p.x + 1 + face->glyph->bitmap_left;
        // bitmap_top counts up from the baseline, which lies at row 1 + ascender. With an ascender
        // of 19 and a bitmap_top of 15 the bitmap starts at row 5.
        const int top = 1 + ascender - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                // Taking the maximum keeps a glyph that reaches into a neighbouring cell from
                // wiping out what is there.
                coverage[static_cast<size_t>(y) * width + x] =
                    std::max(coverage[static_cast<size_t>(y) * width + x], bitmap.buffer[row * bitmap.pitch + col]);
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    int failures = 0;
    for (const auto& [suffix, colour] : {std::pair<std::string, Colour>{"", kMain}, {"_alt", kAlternate}}) {
        std::vector<uint8_t> png;
        std::string error;
        const std::vector<uint8_t> rgba = Paint(coverage, width, height, lineHeight, colour);
        if (!gfx::EncodePng(rgba.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), true, png, error) ||
            !WriteFile(folder + "/" + name + suffix + ".png", png)) {
            std::fprintf(stderr, "fontbake: cannot write %s%s.png %s\n", name.c_str(), suffix.c_str(), error.c_str());
            ++failures;
        }
    }

    std::ofstream lua(folder + "/" + name + ".lua");
    // Without a slash, find_last_of returns npos, and adding 1 wraps to 0, so the whole path is
    // kept.
    lua << "-- Written by fontbake from " << facePath.substr(facePath.find_last_of('/') + 1) << " at " << pixelHeight
        << " pixels.\n";
    lua << "Img = \"" << dataPath << "/" << name << ".png\"\n";
    lua << "AltImg = \"" << dataPath << "/" << name << "_alt.png\"\n";
    lua << "Offset = 0\nPreOffset = 0\nFont = {\n";
    for (const Placed& p : placed) {
        lua << "\t{ Glyph = \"" << Escaped(p.character) << "\", x = " << p.x << ", y = 0, w = " << p.width
            << ", h = " << lineHeight << ", Offset = 0, PreOffset = 0 },\n";
    }
    lua << "}\n";
    // A stream that failed to open or write stays failed, so one test covers all the output above.
    if (!lua) {
        std::fprintf(stderr, "fontbake: cannot write %s.lua\n", name.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
