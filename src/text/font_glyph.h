// One glyph's metrics and texture place, and the table a font keeps its glyphs in: two levels
// indexed by the UTF-16 code unit (a lookup is two array indexings and never allocates), plus a
// list that keeps the glyphs in the order they were added.
#pragma once

#include <cstdint>

struct FontGlyph {
    uint16_t code = 0;
    // FreeType fonts: the cell is assigned but the character not yet rasterised.
    bool pending = false;
    // An escape character of the text markup: known, never drawn.
    bool control = false;
    // FreeType fonts: frame time of the last lookup (-1: never used) and the number of lookups
    // earlier in that frame.
    float lastUsed = 0.0f;
    int32_t useCount = 0;
    // Bitmap fonts: the glyph's place in the font picture, in pixels.
    int32_t imageX = 0;
    int32_t imageY = 0;
    // The glyph quad, in pixels.
    int32_t width = 0;
    int32_t height = 0;
    // Bitmap fonts: extra pen advance ("Offset") and quad shift ("PreOffset").
    int32_t advanceOffset = 0;
    int32_t preOffset = 0;
    // The quad relative to the pen, in pixels.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float advance = 0.0f;
    float verticalAdvance = 0.0f;
    // FreeType fonts: the cell in the glyph texture, in texels.
    int32_t slotX = 0;
    int32_t slotY = 0;
    int32_t slotWidth = 0;
    int32_t slotHeight = 0;
    // Texture coordinates of the top-left corner and the extent of the glyph image.
    float u = 0.0f;
    float v = 0.0f;
    float uSize = 0.0f;
    float vSize = 0.0f;
};

class FontGlyphMap {
public:
    explicit FontGlyphMap(bool warnOnDuplicates = false) : warnOnDuplicates_(warnOnDuplicates) {}
    ~FontGlyphMap();
    FontGlyphMap(const FontGlyphMap&) = delete;
    FontGlyphMap& operator=(const FontGlyphMap&) = delete;

    // Takes the glyph. A code already present keeps its glyph and the new one is deleted.
    void AddElement(FontGlyph* glyph);
    FontGlyph* Find(uint16_t code) const;
    // Iteration in the order of addition.
    FontGlyph* GetFirst() const;
    FontGlyph* GetNext(const FontGlyph* glyph) const;
    // Unlinks the code's glyph, deleting it when asked.
    void Remove(uint16_t code, bool deleteGlyph);
    // Deletes every glyph; the pages stay allocated.
    void Clear();

    void SetWarnOnDuplicates(bool on) { warnOnDuplicates_ = on; }
    // Pages allocated so far (for tests).
    int32_t GetPageCount() const;

private:
    struct Entry {
        FontGlyph* glyph = nullptr;
        Entry* previous = nullptr;
        Entry* next = nullptr;
    };
    static constexpr int kPageSize = 256;
    static constexpr int kPageCount = 256;

    Entry* EntryOf(uint16_t code) const;

    Entry* pages_[kPageCount] = {};
    Entry* first_ = nullptr;
    Entry* last_ = nullptr;
    bool warnOnDuplicates_ = false;
};
