#include "app/font_list.h"

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"

using script::LuaObject;
using script::ScriptHelper;

// ---- FontRecord --------------------------------------------------------------------------

void FontRecord::SetFace(const std::string& faceName, int32_t glyphWidth, int32_t glyphHeight, int32_t fontWeight,
                   int32_t characterSet, bool shadow)
{
    face = faceName;
    width = glyphWidth;
    height = glyphHeight;
    weight = fontWeight;
    charSet = characterSet;
    dropShadow = shadow;
    ++faceChanges;
}

void FontRecord::SetupFontShaders(const std::string&, const LuaObject& table, bool fill)
{
    if (!table.IsTable()) return;
    if (fill) hasFillShader = true;
    else hasOutlineShader = true;
}

// ---- FontManager -------------------------------------------------------------------------

FontManager& FontManager::GetInstance()
{
    static FontManager instance;
    return instance;
}

void FontManager::ResetForTests()
{
    GetInstance().Shutdown();
}

FontManager::FontManager()
{
    entries_.SetCaseInsensitive(true);
    entries_.SetOwnsEntries(true);
}

FontManager::~FontManager()
{
    Shutdown();
}

void FontManager::AddAlias(const std::string& name, const std::string& target)
{
    RemoveFont(name);
    auto* entry = new Entry;
    entry->alias = true;
    entry->target = target;
    if (!entries_.Add(name, entry)) delete entry;
}

FontRecord* FontManager::AddBitmapFont(const std::string& name, const std::string& descriptionFile)
{
    if (Entry* entry = entries_.Find(name); entry && !entry->alias && entry->font) return entry->font.get();
    RemoveFont(name);
    auto* entry = new Entry;
    entry->font = std::make_unique<FontRecord>();
    entry->font->bitmap = true;
    entry->font->file = descriptionFile;
    FontRecord* font = entry->font.get();
    if (!entries_.Add(name, entry)) {
        delete entry;
        return nullptr;
    }
    return font;
}

FontRecord* FontManager::AddFreetypeFont(const std::string& name, const std::string& fontFile, int32_t glyphWidth,
                                   int32_t glyphHeight, int32_t fontWeight, int32_t, bool shadow,
                                   int32_t characterSet, int32_t heightMethod)
{
    Entry* entry = entries_.Find(name);
    if (entry && (entry->alias || !entry->font || entry->font->bitmap)) {
        RemoveFont(name);
        entry = nullptr;
    }
    if (!entry) {
        entry = new Entry;
        entry->font = std::make_unique<FontRecord>();
        if (!entries_.Add(name, entry)) {
            delete entry;
            return nullptr;
        }
    }
    FontRecord* font = entry->font.get();
    font->bitmap = false;
    font->file = fontFile;
    font->width = glyphWidth;
    font->height = glyphHeight;
    font->weight = fontWeight;
    font->dropShadow = shadow;
    font->charSet = characterSet;
    font->heightMethod = heightMethod;
    return font;
}

FontRecord* FontManager::GetFont(const std::string& name)
{
    Entry* entry = entries_.Find(name);
    if (!entry) return nullptr;
    if (!entry->alias) return entry->font.get();
    if (!entry->font) {
        // Aliases of aliases are not followed: a chain could loop.
        Entry* target = entries_.Find(entry->target);
        if (!target || target->alias || !target->font) return nullptr;
        entry->font = std::make_unique<FontRecord>(*target->font);
    }
    return entry->font.get();
}

void FontManager::RemoveFont(const std::string& name)
{
    Entry* entry = entries_.Find(name);
    if (!entry) return;
    const uint32_t key = entries_.KeyOf(name);
    // Fonts that aliases made from this one go with it.
    for (auto& item : entries_) {
        Entry* other = item.second;
        if (!other || other == entry || !other->alias || !other->font) continue;
        if (entries_.KeyOf(other->target) != key) continue;
        if (defaultFont_ == other->font.get()) defaultFont_ = nullptr;
        other->font.reset();
    }
    if (defaultFont_ && defaultFont_ == entry->font.get()) defaultFont_ = nullptr;
    entries_.Remove(name);
}

bool FontManager::IsAlias(const std::string& name) const
{
    const Entry* entry = entries_.Find(name);
    return entry && entry->alias;
}

std::string FontManager::GetAliasTarget(const std::string& name) const
{
    const Entry* entry = entries_.Find(name);
    return entry && entry->alias ? entry->target : std::string();
}

void FontManager::Shutdown()
{
    defaultFont_ = nullptr;
    entries_.Clear();
}

// ---- The font list -----------------------------------------------------------------------

namespace fontlist {

FontDescription ReadDescription(const LuaObject& table, int32_t defaultBaseLineYType)
{
    FontDescription d;
    d.baseLineYType = defaultBaseLineYType;
    if (!table.IsTable()) return d;

    d.name = ScriptHelper::GetTableString(table, "Name", "");
    d.isLocFont = ScriptHelper::GetTableBool(table, "IsLocFont", false);
    d.highlight = ScriptHelper::GetTableVec4(table, "Highlight", d.highlight);
    const LuaObject highlights = table.GetByName("Highlights");
    const int highlightCount = script::ListLength(highlights, "Highlights of font " + d.name, kMaxHighlights);
    for (int i = 1; i <= highlightCount; ++i) {
        d.highlights.push_back(ScriptHelper::ToVec4Or(highlights.GetByIndex(i), math::Vec4(1.0f, 1.0f, 1.0f, 1.0f)));
    }
    d.mapTo = ScriptHelper::GetTableString(table, "MapTo", "");
    d.bitmap = ScriptHelper::GetTableString(table, "Bitmap", "");
    d.linePreOffset = ScriptHelper::GetTableInt(table, "LinePreOffset", 0);
    d.hasLineSpace = table.GetByName("LineSpace").IsNumber();
    d.lineSpace = ScriptHelper::GetTableInt(table, "LineSpace", 0);
    d.face = ScriptHelper::GetTableString(table, "Face", "");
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
    if (d.hinting < 0 || d.hinting > 3) d.hinting = 0;
    d.baseLineYType = ScriptHelper::GetTableInt(table, "BaseLineYType", defaultBaseLineYType);
    const LuaObject fill = table.GetByName("FillShader");
    if (fill.IsTable()) d.fillShader = fill;
    const LuaObject outline = table.GetByName("OutlineShader");
    if (outline.IsTable()) d.outlineShader = outline;
    return d;
}

LuaObject SelectLanguageSet(const LuaObject& fonts, std::string& key, const std::string& suffix,
                            const BaseLanguageOf& baseLanguageOf)
{
    if (!fonts.IsTable()) return {};
    // Keys are looked up as values: a language name never becomes code.
    LuaObject set = fonts.GetByName(key + suffix);
    if (!set.IsTable()) set = fonts.GetByName(key);
    if (!set.IsTable() && baseLanguageOf) set = fonts.GetByName(baseLanguageOf(key));
    if (!set.IsTable()) return {};

    const std::string mapTo = ScriptHelper::GetTableString(set, "MapTo", "");
    if (!mapTo.empty()) {
        key = mapTo;
        set = fonts.GetByName(key);
    }
    return set.IsTable() ? set : LuaObject();
}

} // namespace fontlist
