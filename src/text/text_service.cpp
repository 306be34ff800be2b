/*
 * Connects the application's text interfaces to the language, font and word filter singletons.
 * Most methods only forward a call, so the state lives in those managers and not in these objects.
 * The language choice does more: it filters the list of LangManager through IsSafeLanguageName
 * before a name is handed out. TextLayerService is also registered as a device data owner for as
 * long as it exists.
 */
#include "text/text_service.h"

#include <algorithm>
#include <vector>

#include "core/str_man.h"
#include "core/string_utils.h"
#include "text/font_customdraw.h"
#include "text/font_manager.h"
#include "text/lang_manager.h"
#include "text/lang_rules.h"
#include "text/swear.h"

namespace lang {

// An empty name is refused as well, and ".." is refused anywhere in the name, so "a..b" fails too.
bool IsSafeLanguageName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

std::string NextLanguage(const std::string& current)
{
    std::vector<std::string> names;
    for (const LangManager::LangInfo* info : LangManager::GetInstance().GetLanguages()) {
        if (!IsSafeLanguageName(info->name)) continue;
        // Repeats must go, because the search below stops at the first hit: with a, b, a, c the
        // step after b would lead back to a and c would never be reached.
        if (std::find(names.begin(), names.end(), info->name) == names.end()) names.push_back(info->name);
    }
    if (names.empty()) return {};
    const std::string lower = num::ToLowerCopy(current);
    const auto at = std::find(names.begin(), names.end(), lower);
    // With "english" and "german" installed, "german" wraps round to "english", and an unknown
    // name gives "english" too. A single language follows itself.
    if (at == names.end() || at + 1 == names.end()) return names.front();
    return *(at + 1);
}

TextLayerService::TextLayerService()
{
    gfx::RegisterDeviceDataOwner(this);
}

TextLayerService::~TextLayerService()
{
    // Ends the registration made in the constructor, so that no device call reaches a destroyed
    // object.
    gfx::UnregisterDeviceDataOwner(this);
}

void TextLayerService::RenderFontCache()
{
    FontManager::GetInstance().RenderCache();
}

void TextLayerService::ClearInlineSprites()
{
    FontCustomDrawManager::GetInstance().Clear();
}

void TextLayerService::ShutdownFonts()
{
    FontManager::GetInstance().Shutdown();
}

// Also reached through ReleaseDeviceData; ReloadFonts is the counterpart, called by
// RestoreDeviceData.
void TextLayerService::ReleaseFonts()
{
    FontManager::GetInstance().ReleaseFonts();
}

void TextLayerService::ReloadFonts()
{
    FontManager::GetInstance().ReloadFonts();
}

void TextLayerService::CreateWordFilter()
{
    // Called only for its side effect: the first call creates the filter and runs its script.
    Swear::GetInstance();
}

void TextLayerService::SetFontScriptPath(const std::string& path)
{
    LangManager::SetFontScript(path);
}

bool TextLayerService::IsLanguageKnown(const std::string& name)
{
    // The name check comes first, so a refused name never gets to LangManager.
    return IsSafeLanguageName(name) && LangManager::GetInstance().IsKnown(name);
}

std::string TextLayerService::GetFirstLanguage()
{
    for (const LangManager::LangInfo* info : LangManager::GetInstance().GetLanguages()) {
        if (IsSafeLanguageName(info->name)) return info->name;
    }
    return {};
}

std::string TextLayerHost::GetBaseLanguage(const std::string& language)
{
    return LangManager::GetInstance().GetBaseLanguage(language);
}

bool TextLayerHost::IsEastAsia(const std::string& language)
{
    return LangManager::GetInstance().IsEastAsia(language);
}

// Passed on as given: nothing here turns a language into its base language, so the caller does
// that first with GetBaseLanguage.
int32_t TextLayerHost::GetCharSet(const std::string& baseLanguage)
{
    return LangManager::GetInstance().GetCharSet(baseLanguage);
}

int32_t TextLayerHost::GetHeightMethod(const std::string& baseLanguage)
{
    return LangManager::GetInstance().GetHeightMethod(baseLanguage);
}

int32_t TextLayerHost::GetLineSpace(const std::string& baseLanguage)
{
    return LangManager::GetInstance().GetLineSpace(baseLanguage);
}

int32_t TextLayerHost::CountKnownLanguages()
{
    // Counts the unfiltered list, including repeats and names that NextLanguage leaves out.
    return static_cast<int32_t>(LangManager::GetInstance().GetLanguages().size());
}

void TextLayerHost::SetTextLanguage(const std::string& language)
{
    // The line-break rule and the number format both follow the language.
    Rules::GetInstance().SetLanguage(language);
}

} // namespace lang
