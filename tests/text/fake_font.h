// A font whose glyphs are made up: every letter, digit and sign of the ASCII range advances
// 10 pixels and draws a 10 x 20 quad, unless a test gives it other glyphs.
#pragma once

#include <string>
#include <vector>

#include "text/font.h"

class FakeFont : public Font {
public:
    FakeFont() : Font("fake")
    {
        textureWidth_ = 256;
        textureHeight_ = 256;
        SetHeight(20);
        for (char16_t c = 32; c < 127; ++c) Add(c, 10.0f);
    }

    void Add(char16_t code, float advance, int32_t width = -1)
    {
        glyphMap_.Remove(code, true);
        auto* g = new FontGlyph;
        g->code = code;
        g->advance = advance;
        g->width = width < 0 ? static_cast<int32_t>(advance) : width;
        g->height = 20;
        g->u = static_cast<float>(code % 16) / 16.0f;
        g->v = static_cast<float>(code / 16) / 16.0f;
        glyphMap_.AddElement(g);
    }

    void DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2& size, int32_t flags,
                  num::ColorARGB colour, int32_t spare = 0) override
    {
        static FontLine lines[100];
        static FontGlyph* glyphs[1024];
        LayoutAndDraw(text, position, size, flags, colour, lines, 100, glyphs, 1024);
    }
    using Font::DrawText;

    void BindTexture(bool page) override { pages.push_back(page); }
    void RenderPendingGlyphs(bool flag) override { ++pendingCalls; }

    std::vector<bool> pages;
    int pendingCalls = 0;
};
