// The font list ("fonts/fonts.lua", global table "FONTS"): which set of font descriptions a
// language uses and what each description says, and what the font set-up drives with them.
// The fonts themselves belong to the text layer, which installs its font manager as the
// target at start-up; the application never includes that layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/lua_state.h"
#include "core/math_vector.h"
#include "core/named_set.h"

// ---- The font list -----------------------------------------------------------------------

namespace fontlist {

// The largest glyph width and height, in pixels, a description may ask for. Each font renders
// its glyphs into cells of that size in a texture that grows with them, so a broken file asking
// for a million pixels would allocate gigabytes; real fonts stay far below (the demo's largest is
// 44). Larger values are cut with a log line.
constexpr int32_t kMaxGlyphSize = 1024;

// One font description of a language set, with the defaults of missing or mistyped keys.
struct FontDescription {
    std::string name;
    bool isLocFont = false;
    math::Vec4 highlight{1.0f, 1.0f, 0.0f, 1.0f};
    std::vector<math::Vec4> highlights;
    std::string mapTo;
    std::string bitmap;
    int32_t linePreOffset = 0;
    bool hasLineSpace = false;
    int32_t lineSpace = 0;
    std::string face;
    // Lower-cased; the face when the description names no file.
    std::string file;
    bool border = false;
    math::Vec4 borderColor{0.0f, 0.0f, 0.0f, 0.0f};
    float borderThickness = 1.0f;
    bool hasDropShadow = false;
    int32_t width = 0;
    int32_t height = 20;
    int32_t weight = 500;
    math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t hinting = 0;
    int32_t baseLineYType = 0;
    script::LuaObject fillShader;
    script::LuaObject outlineShader;
};

// baseLineYType: the language's height-calculation method, for descriptions without one.
FontDescription ReadDescription(const script::LuaObject& table, int32_t defaultBaseLineYType);
// Cuts the glyph size of a description to kMaxGlyphSize, with a log line naming the list file.
void LimitGlyphSize(FontDescription& description, const std::string& listFile);
// Logs the numbered entries of a language set that lie past its first gap and so are never
// read ("where" names the set and its file). Returns how many there are.
int LogEntriesPastGap(const script::LuaObject& set, int readCount, const std::string& where);

using BaseLanguageOf = std::function<std::string(const std::string& language)>;

// The language set of FONTS: FONTS[key .. suffix], else FONTS[key], else FONTS[base language
// of key]; a set that is a redirection {MapTo = "other"} gives FONTS["other"] and key becomes
// "other". Nil when nothing fits.
script::LuaObject SelectLanguageSet(const script::LuaObject& fonts, std::string& key, const std::string& suffix,
                                    const BaseLanguageOf& baseLanguageOf);

// The font settings of the language a set is built for.
struct LanguageFonts {
    int32_t charSet = 1;
    int32_t heightMethod = 0;
    int32_t lineSpace = 0;
};

// What the font set-up drives, in this order: Begin, then per description RemoveFont and, unless
// the description is skipped, Apply; then End. The default does nothing (no fonts).
class FontTarget {
public:
    virtual ~FontTarget() = default;
    // Before the first description: no default font.
    virtual void Begin() {}
    virtual void RemoveFont(const std::string& name) {}
    // Builds or updates the described font (file names already redirected).
    virtual void Apply(const FontDescription& description, const LanguageFonts& language) {}
    // After the last: "Default" becomes the default font when it exists.
    virtual void End() {}
};

// Installs the target (not owned; it must outlive its use); null restores the default.
void SetFontTarget(FontTarget* target);
FontTarget& GetFontTarget();

} // namespace fontlist
