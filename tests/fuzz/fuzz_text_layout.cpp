// Localised texts carry markup: any UTF-16 text must lay out, measure and place without leaving
// the text or the line arrays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "text/font.h"
#include "text/lang_rules.h"

namespace {

// Glyphs of every width the markup meets: narrow, wide, wider than any box, negative.
class FuzzFont : public Font {
public:
    FuzzFont() : Font("fuzz")
    {
        SetHeight(16);
        highlightColours = {0xFF00FF00u, 0xFF0000FFu};
        for (char16_t c = 32; c < 127; ++c) Add(c, static_cast<float>(4 + c % 13));
        Add(u'W', 400.0f);
        Add(u'~', -3.0f);
        Add(0x4E00, 16.0f);
        Add(0x0416, 12.0f);
    }
    void Add(char16_t code, float advance)
    {
        auto* g = new FontGlyph;
        g->code = code;
        g->advance = advance;
        g->width = advance > 0 ? static_cast<int32_t>(advance) : 0;
        g->height = 16;
        glyphMap_.AddElement(g);
    }
    void DrawText(const std::u16string&, const math::Vec2&, const math::Vec2&, int32_t, num::ColorARGB,
                  int32_t) override
    {
    }
    void BindTexture(bool) override {}
};

} // namespace

// Input: byte 0 = box width / 2 pixels, byte 1 = flags (bits 0-3 alignment, bit 4 strict wrap),
// byte 2 = language, rest = the text as UTF-16 little-endian.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    static bool ready = false;
    if (!ready) {
        gfx::SetScreenSize(800, 600);
        ready = true;
    }
    static FuzzFont font;
    const float width = static_cast<float>(data[0]) * 2.0f;
    int32_t flags = (data[1] & 0xF) << 2;
    if (data[1] & 0x10) flags |= Font::kStrictWrap;
    static const char* const languages[] = {"english", "russian", "japanese", "german"};
    lang::Rules::GetInstance().SetLanguage(languages[data[2] % 4]);

    std::u16string text;
    for (size_t i = 3; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    // Arrays with a guard record after the part the layout is allowed to use.
    constexpr int32_t kLines = 7;
    std::vector<FontLine> lines(kLines + 1);
    lines[kLines].first = -12345;
    std::vector<FontGlyph*> glyphs(text.size() + 1, nullptr);
    const int32_t glyphCapacity = static_cast<int32_t>(text.size());
    int32_t lineCount = 0, glyphCount = 0;
    font.LayoutLines(text, width, 600.0f, lines.data(), kLines, glyphs.data(), glyphCapacity, &lineCount,
                     &glyphCount, false, flags);
    if (lines[kLines].first != -12345) std::abort();
    if (text.empty()) {
        if (lineCount != 0 || glyphCount != 0) std::abort();
        return 0;
    }
    if (lineCount < 1 || lineCount > kLines || glyphCount != glyphCapacity) std::abort();
    for (int32_t i = 0; i < lineCount; ++i) {
        const FontLine& l = lines[static_cast<size_t>(i)];
        if (l.first < 0 || l.end < l.first || l.end > glyphCount) std::abort();
        if (i > 0 && l.first < lines[static_cast<size_t>(i - 1)].end) std::abort();
        FontLine copy = l;
        font.FinishLine(text, glyphs.data(), copy);
    }
    font.RenderGlyphData(math::Vec2{0.1f, 0.1f}, math::Vec2{width / 800.0f, 0.5f}, 0xFFFFFFFFu, lines.data(),
                         glyphs.data(), lineCount, glyphCount, flags, false);

    // The measuring calls on the shared pool.
    math::Vec2 at{0.0f, 0.0f}, measured, caret, end;
    font.MeasureText(text, math::Vec2{width / 800.0f, 1.0f}, at, measured, flags, nullptr);
    font.GetCaretPosition(text, static_cast<int32_t>(data[0]) - 10, math::Vec2{width / 800.0f, 1.0f}, at, caret,
                          flags, nullptr);
    font.GetTextEndPosition(text, math::Vec2{width / 800.0f, 1.0f}, at, end, flags, nullptr);
    return 0;
}
