/*
 * Reads font descriptions from Lua tables, picks the set that belongs to a language and holds the
 * target that builds the fonts. SelectLanguageSet finds the set, ReadDescription turns one entry
 * into a struct, LimitGlyphSize bounds the size it asks for, and LogEntriesPastGap reports the
 * entries that a read by count misses. A missing table gives defaults or nil rather than an error.
 */
#include "app/font_list.h"

#include <algorithm>

#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"

using script::LuaObject;
using script::ScriptHelper;

// ---- The font list -----------------------------------------------------------------------

namespace fontlist {

namespace {

FontTarget g_defaultTarget;
FontTarget* g_target = &g_defaultTarget;

} // namespace

void SetFontTarget(FontTarget* target)
{
    // Null selects the do-nothing default, so GetFontTarget has an object to return at any time.
    g_target = target ? target : &g_defaultTarget;
}

FontTarget& GetFontTarget()
{
    return *g_target;
}

FontDescription ReadDescription(const LuaObject& table, int32_t defaultBaseLineYType)
{
    FontDescription d;
    d.baseLineYType = defaultBaseLineYType;
    if (!table.IsTable()) return d;

    d.name = ScriptHelper::GetTableString(table, "Name", "");
    d.isLocFont = ScriptHelper::GetTableBool(table, "IsLocFont", false);
    d.highlight = ScriptHelper::GetTableVec4(table, "Highlight", d.highlight);
    const LuaObject highlights = table.GetByName("Highlights");
    const int highlightCount = script::ListLength(highlights, "Highlights of font " + d.name);
    for (int i = 1; i <= highlightCount; ++i) {
        // Each value missing (or not a number) is 1.
        const LuaObject item = highlights.GetByIndex(i);
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int k = 0; k < 4; ++k) {
            const LuaObject value = item.GetByIndex(k + 1);
            if (value.IsNumber()) c[k] = value.GetFloat();
        }
        d.highlights.emplace_back(c[0], c[1], c[2], c[3]);
    }
    d.mapTo = ScriptHelper::GetTableString(table, "MapTo", "");
    d.bitmap = ScriptHelper::GetTableString(table, "Bitmap", "");
    d.linePreOffset = ScriptHelper::GetTableInt(table, "LinePreOffset", 0);
    // Tells an explicit LineSpace = 0 from a missing one: lineSpace is 0 in both cases, but only
    // the first sets the flag.
    d.hasLineSpace = table.GetByName("LineSpace").IsNumber();
    d.lineSpace = ScriptHelper::GetTableInt(table, "LineSpace", 0);
    d.face = ScriptHelper::GetTableString(table, "Face", "");
    // The face is the fallback before lower-casing: Face = "Title" without File gives file
    // "title", while face keeps its capital.
    d.file = num::ToLowerCopy(ScriptHelper::GetTableString(table, "File", d.face));
    d.border = ScriptHelper::GetTableBool(table, "Border", false);
    d.borderColor = ScriptHelper::GetTableVec4(table, "BorderColor", d.borderColor);
    d.borderThickness = ScriptHelper::GetTableFloat(table, "BorderThickness", 1.0f);
    d.hasDropShadow = ScriptHelper::GetTableBool(table, "HasDropShadow", false);
    d.width = ScriptHelper::GetTableInt(table, "Width", 0);
    d.height = ScriptHelper::GetTableInt(table, "Height", 20);
    d.weight = ScriptHelper::GetTableInt(table, "Weight", 500);
    d.color = ScriptHelper::GetTableVec4(table, "Color", d.color);
    d.hinting = ScriptHelper::GetTableInt(table, "Hinting", 0);
    // A value out of range falls back to 0 instead of the nearest limit: 7 becomes 0, not 3.
    if (d.hinting < 0 || d.hinting > 3) d.hinting = 0;
    d.baseLineYType = ScriptHelper::GetTableInt(table, "BaseLineYType", defaultBaseLineYType);
    const LuaObject fill = table.GetByName("FillShader");
    if (fill.IsTable()) d.fillShader = fill;
    const LuaObject outline = table.GetByName("OutlineShader");
    if (outline.IsTable()) d.outlineShader = outline;
    return d;
}

void LimitGlyphSize(FontDescription& d, const std::string& listFile)
{
    if (d.width <= kMaxGlyphSize && d.height <= kMaxGlyphSize) return;
    LOG_MSG(MSG_WARNING) << "Font " << d.name << " in " << listFile << ": glyph size " << d.width << " x " << d.height
                         << " cut to at most " << kMaxGlyphSize;
    // Each side is cut on its own, so 3000 x 40 becomes 1024 x 40 and the proportions change.
    d.width = std::min(d.width, kMaxGlyphSize);
    d.height = std::min(d.height, kMaxGlyphSize);
}

int LogEntriesPastGap(const LuaObject& set, int readCount, const std::string& where)
{
    // Only the first few are named; the count covers the rest.
    constexpr int kNamed = 8;
    int dropped = 0;
    int seen = 0;
    // Visits keys in table order, not numeric order, and stops after kMaxListEntries keys of any
    // kind. With readCount 3 and the keys 1, 2, 3, 5 and 6, entries 5 and 6 are logged and the
    // result is 2.
    for (script::LuaTableIterator it(set); it.IsValid() && seen < script::kMaxListEntries; it.Next(), ++seen) {
        const LuaObject& key = it.GetKey();
        if (!key.IsNumber()) continue;
        const double index = key.GetNumber();
        if (!(index > readCount)) continue;
        if (dropped < kNamed) {
            // A Lua number can exceed the range of int64_t, and casting such a double is
            // undefined; 1e18 still fits.
            LOG_MSG(MSG_WARNING) << where << ": entry " << static_cast<int64_t>(std::min(index, 1e18))
                                 << " lies past a gap and is skipped";
        }
        ++dropped;
    }
    if (dropped > kNamed) LOG_MSG(MSG_WARNING) << where << ": " << dropped << " entries past a gap skipped in all";
    return dropped;
}

LuaObject SelectLanguageSet(const LuaObject& fonts, std::string& key, const std::string& suffix,
                            const BaseLanguageOf& baseLanguageOf)
{
    if (!fonts.IsTable()) return {};
    // Keys are looked up as values: a language name never becomes code.
    LuaObject set = fonts.GetByName(key + suffix);
    if (!set.IsTable()) set = fonts.GetByName(key);
    // The base language is the last resort and leaves key as it was; only MapTo below changes it.
    if (!set.IsTable() && baseLanguageOf) set = fonts.GetByName(baseLanguageOf(key));
    if (!set.IsTable()) return {};

    const std::string mapTo = ScriptHelper::GetTableString(set, "MapTo", "");
    if (!mapTo.empty()) {
        // One redirection is followed and no more: a MapTo in the target set is not read, so sets
        // that point at each other cannot loop. key keeps the new name even when that set is
        // missing and the result is nil.
        key = mapTo;
        set = fonts.GetByName(key);
    }
    return set.IsTable() ? set : LuaObject();
}

} // namespace fontlist
