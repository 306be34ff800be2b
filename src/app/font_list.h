// The font list ("fonts/fonts.lua", global table "FONTS"): which set of font descriptions a
// language uses and what each description says. Also the font manager as far as the font
// set-up drives it: until the text layer draws text, a font is the record of its settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lua_state.h"
#include "core/math_vector.h"
#include "core/named_set.h"

// ---- Fonts -------------------------------------------------------------------------------

class FontRecord {
public:
    FontRecord() = default;
    FontRecord(const FontRecord&) = default;
    FontRecord& operator=(const FontRecord&) = default;
    virtual ~FontRecord() = default;

    // Recreates the font with these settings.
    virtual void SetFace(const std::string& faceName, int32_t glyphWidth, int32_t glyphHeight, int32_t fontWeight,
                         int32_t characterSet, bool shadow);
    // Applies a fill (true) or outline (false) shader package definition read from the table.
    virtual void SetupFontShaders(const std::string& fontName, const script::LuaObject& table, bool fill);

    // ---- What the font set-up writes ----
    int32_t lineSpacing = 0;
    int32_t linePreOffset = 0;
    int32_t baselineType = 0;
    int32_t hinting = 0; // 0..3
    math::Vec4 textColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool border = false;
    num::ColorARGB borderColor = 0;
    float borderThickness = 1.0f;
    num::ColorARGB highlightColor = 0;
    std::vector<num::ColorARGB> highlightColors;

    // ---- What the font is made from ----
    bool bitmap = false;
    // The bitmap description file or the font file.
    std::string file;
    std::string face;
    int32_t width = 0;
    int32_t height = 0;
    int32_t weight = 0;
    int32_t charSet = 1;
    bool dropShadow = false;
    int32_t heightMethod = 0;
    bool hasFillShader = false;
    bool hasOutlineShader = false;
    // How often SetFace recreated the font.
    int32_t faceChanges = 0;
};

class FontManager {
public:
    static FontManager& GetInstance();
    // Tests only: every font and alias gone, no default font.
    static void ResetForTests();

    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Makes name an alias of target (replacing whatever the name held).
    void AddAlias(const std::string& name, const std::string& target);
    // The bitmap font of that name, made from its description file when it does not exist.
    FontRecord* AddBitmapFont(const std::string& name, const std::string& descriptionFile);
    // Creates the TrueType/OpenType font of that name, or updates the one that exists.
    FontRecord* AddFreetypeFont(const std::string& name, const std::string& fontFile, int32_t glyphWidth,
                          int32_t glyphHeight, int32_t fontWeight, int32_t unused, bool shadow, int32_t characterSet,
                          int32_t heightMethod);
    // The font of that name or null; an alias's font is made from its target on first use.
    FontRecord* GetFont(const std::string& name);
    // Removes the entry and drops the fonts that aliases made from it.
    void RemoveFont(const std::string& name);
    bool IsAlias(const std::string& name) const;
    // The target of an alias; empty for other names.
    std::string GetAliasTarget(const std::string& name) const;
    size_t GetCount() const { return entries_.GetCount(); }

    FontRecord* GetDefaultFont() const { return defaultFont_; }
    void SetDefaultFont(FontRecord* font) { defaultFont_ = font; }

    // Deletes every font.
    void Shutdown();

private:
    struct Entry {
        std::unique_ptr<FontRecord> font;
        // Aliases: the target's name, and the font made from it on first use.
        bool alias = false;
        std::string target;
    };
    num::NamedSet<Entry*> entries_;
    FontRecord* defaultFont_ = nullptr;
};

// ---- The font list -----------------------------------------------------------------------

namespace fontlist {

// The most font descriptions one language set may list, and the most "Highlights" colours
// one description may give; longer lists are cut with a log line. Real lists hold a few
// dozen fonts with a handful of colours each.
constexpr int kMaxFontsPerSet = 1024;
constexpr int kMaxHighlights = 64;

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

using BaseLanguageOf = std::function<std::string(const std::string& language)>;

// The language set of FONTS: FONTS[key .. suffix], else FONTS[key], else FONTS[base language
// of key]; a set that is a redirection {MapTo = "other"} gives FONTS["other"] and key becomes
// "other". Nil when nothing fits.
script::LuaObject SelectLanguageSet(const script::LuaObject& fonts, std::string& key, const std::string& suffix,
                                    const BaseLanguageOf& baseLanguageOf);

} // namespace fontlist
