// Bitmap font descriptions from arbitrary bytes: whatever the script holds, the font keeps only
// glyphs with a code, texture coordinates stay finite, and measuring a text of every glyph it
// has works.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_setup.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/image.h"
#include "text/bitmap_font.h"

namespace {

class FuzzBitmapFont : public BitmapFont {
public:
    using BitmapFont::BitmapFont;

protected:
    std::unique_ptr<Image> LoadPicture(const std::string& name) override
    {
        // The name picks the size, so that odd sizes (0 included) come up.
        auto image = std::make_unique<Image>();
        image->SetName(name);
        image->SetSize(static_cast<uint32_t>(name.size() * 37 % 300), static_cast<uint32_t>(name.size() * 11 % 200));
        return image;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;
    const FuzzLuaRun run("font.lua", data, size, false);
    if (!run.State()) return 0;
    {
        FuzzBitmapFont font("fuzz");
        font.ReadDescription(script::LuaObject::Globals(run.State()), "font.lua");
        std::u16string text;
        for (FontGlyph* g = font.GetGlyphMap().GetFirst(); g; g = font.GetGlyphMap().GetNext(g)) {
            if (g->code == 0) std::abort();
            if (!std::isfinite(g->u) || !std::isfinite(g->v) || !std::isfinite(g->uSize) || !std::isfinite(g->vSize))
                std::abort();
            if (text.size() < 2000) text.push_back(static_cast<char16_t>(g->code));
        }
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 measured{0.0f, 0.0f};
        int32_t lines = 0;
        font.MeasureText(text, math::Vec2{0.5f, 1.0f}, position, measured, 0, &lines);
        if (lines < 0 || lines > Font::kMaxLines) std::abort();
    }
    return 0;
}
