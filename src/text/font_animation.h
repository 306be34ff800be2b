// What a font needs of a glyph animation while it draws: a step for every glyph quad it builds
// and one before each batch is drawn. The animations themselves derive from this class.
#pragma once

#include "graphics/graphics.h"

class Font;
struct FontGlyph;
struct FontLine;

class FontAnimation {
public:
    virtual ~FontAnimation() = default;
    // Called after the glyph's six vertices were added: they are vertices[count - 6 .. count - 1].
    virtual void ApplyToGlyph(Font* font, const FontGlyph* glyph, const FontLine* lines, int lineIndex,
                              int charIndex, Vertex2D* vertices, int& count)
    {
    }
    // Called before a batch is drawn, with the pixel box of the placed glyphs.
    virtual void ApplyToBatch(Font* font, float minX, float minY, float maxX, float maxY, Vertex2D* vertices,
                              int& count)
    {
    }
};
