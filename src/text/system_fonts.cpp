/*
 * Finds font files through fontconfig, either for a given name or as a fallback for a UI language.
 * A named search first asks for the best family match and, if that is refused, scans the installed
 * files for the base name. Both the family search and the fallback build a pattern and hand it to
 * Match, which runs the query and frees the pattern. All queries share one configuration, and an
 * empty string means that nothing was found.
 */
#include "text/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include "core/string_utils.h"

namespace text {

namespace {

struct Config {
    Config() : config(FcInitLoadConfigAndFonts()) {}
    ~Config()
    {
        if (config) FcConfigDestroy(config);
    }
    FcConfig* config;
};

// One configuration for the process, loaded on first use.
FcConfig* GetConfig()
{
    // Built once, on the first call. If loading fails, the null pointer stays for the life of the
    // process and each lookup gives an empty string.
    static Config holder;
    return holder.config;
}

// "/fonts/DejaVuSans-Bold.ttf" gives "dejavusans-bold". Only the part from the last dot on is cut,
// so "a.b.ttf" gives "a.b".
std::string BaseNameLower(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return num::ToLowerCopy(name);
}

// The best match of the pattern; checks the result with accept when given.
template <typename Accept>
std::string Match(FcPattern* pattern, Accept accept)
{
    FcConfig* config = GetConfig();
    std::string file;
    if (!config || !pattern) {
        // Match owns the pattern from the call on and destroys it on this early way out too, so
        // callers must not use or free it afterwards.
        if (pattern) FcPatternDestroy(pattern);
        return file;
    }
    // fontconfig expects both substitutions before FcFontMatch: they apply the configured rules
    // and fill in the defaults that matching relies on.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path && accept(match)) {
            // path points into match, so the text must be copied before match is destroyed.
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The installed face whose file base name is wanted: the best match of a family name never
// answers with a styled face ("dejavusans-bold").
std::string FindFileByBaseName(const std::string& wanted)
{
    FcConfig* config = GetConfig();
    if (!config) return std::string();
    // An empty pattern puts no condition on the fonts, so the list covers every installed face;
    // the object set limits the result to the file property.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
    std::string file;
    for (int i = 0; set && i < set->nfont && file.empty(); ++i) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch || !path) continue;
        const std::string candidate = reinterpret_cast<const char*>(path);
        // wanted must already be in lower case, since only the candidate is folded here. The first
        // hit ends the loop.
        if (BaseNameLower(candidate) == wanted) file = candidate;
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return file;
}

std::string FindFamilyFile(const std::string& name)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    const std::string wanted = num::ToLowerCopy(name);
    // fontconfig always answers with some face; only one of that family (or file) is the face asked for.
    return Match(pattern, [&](FcPattern* match) {
        FcChar8* family = nullptr;
        // A face can carry several family names, for example in different languages, so each is
        // compared until the index runs out.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
            if (family && num::ToLowerCopy(reinterpret_cast<const char*>(family)) == wanted) return true;
        }
        FcChar8* path = nullptr;
        return FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path &&
               BaseNameLower(reinterpret_cast<const char*>(path)) == wanted;
    });
}

} // namespace

std::string FindSystemFontFile(const std::string& name)
{
    if (name.empty()) return std::string();
    const std::string byFamily = FindFamilyFile(name);
    // A name such as "dejavusans-bold" is a file name and no family, so the first search usually
    // refuses it and the slower scan of all files finds it.
    return byFamily.empty() ? FindFileByBaseName(num::ToLowerCopy(name)) : byFamily;
}

std::string FindFallbackFontFile(const std::string& uiLanguage)
{
    const std::string language = num::ToLowerCopy(uiLanguage);
    FcPattern* pattern = FcPatternCreate();
    // Stays null for other languages; the pattern then asks for "sans-serif" without a language
    // condition.
    const char* lang = nullptr;
    if (language == "chinese" || language == "chinese_simplified") lang = "zh-cn";
    else if (language == "chinese_traditional") lang = "zh-tw";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    if (lang) {
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        // The pattern holds its own copy of the language set, so this one is released here.
        FcLangSetDestroy(langs);
    }
    // Any face will do as a fallback, so the match is accepted without comparing names.
    return Match(pattern, [](FcPattern*) { return true; });
}

} // namespace text
