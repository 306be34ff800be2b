/*
 * Takes a language from its name to active texts, images and fonts, and switches the window
 * between windowed and fullscreen output. SetupLanguage leads the chain: it loads the string table
 * or falls back, stores the name that won, calls SetActiveLanguage and then ResetFonts, which runs
 * the font list and activates the language once more before building. Engine layers are reached
 * through the installed Host and the rest through the GameApp singleton, whose absence is answered
 * with built-in defaults. The host pointer and the current base language are the state shared
 * between calls.
 */
#include "app/game_script.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "app/app_services.h"
#include "app/font_list.h"
#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/archive.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/state_holder.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "platform/window_handler.h"

namespace GameScript {

namespace {

// Stands in whenever no other host is installed, so g_host is never null and GetHost can
// dereference it unchecked.
Host g_defaultHost;
Host* g_host = &g_defaultHost;
// Written by SetActiveLanguage and cleared by ResetForTests; the font build reads it straight
// after activating the language.
std::string g_baseLanguage;

// 30 x 1024 x 1024. It applies only while an ArchiveCacheScope lives.
constexpr uint32_t kFontCacheLimit = 31457280;

// Font files are read from packs while the fonts build: keep their entries in memory, handed
// out without a copy, and put the caching policy back however the build ends.
class ArchiveCacheScope {
public:
    // The initialiser list reads the three old settings before the body overwrites them, so a
    // nested scope would hand back the outer scope's values.
    ArchiveCacheScope()
        : keep_(vfs::Archive::KeepCached), limit_(vfs::Archive::CacheLimit), copy_(vfs::Archive::CopyOnGet)
    {
        vfs::Archive::KeepCached = true;
        vfs::Archive::CacheLimit = kFontCacheLimit;
        vfs::Archive::CopyOnGet = false;
    }
    ~ArchiveCacheScope()
    {
        vfs::Archive::KeepCached = keep_;
        vfs::Archive::CacheLimit = limit_;
        vfs::Archive::CopyOnGet = copy_;
    }
    // A copy would write the saved settings back a second time, possibly long after the build, so
    // copying is ruled out.
    ArchiveCacheScope(const ArchiveCacheScope&) = delete;
    ArchiveCacheScope& operator=(const ArchiveCacheScope&) = delete;

private:
    bool keep_;
    uint32_t limit_;
    bool copy_;
};

std::string DefaultLanguageName()
{
    GameApp* application = GameApp::GetInstance();
    return application ? application->GetDefaultLanguage() : std::string("english");
}

WindowHandler* CurrentWindow()
{
    GameApp* application = GameApp::GetInstance();
    return application ? application->GetWindow() : nullptr;
}

GameRMS* SaveStore()
{
    GameApp* application = GameApp::GetInstance();
    return application ? application->GetGameRMS() : nullptr;
}

} // namespace

// The answer is at most 1, while BuildFontsFromList asks for more than 1: without an override,
// localisation-only fonts are not built.
int32_t Host::CountKnownLanguages()
{
    return app::GetText().GetFirstLanguage().empty() ? 0 : 1;
}

void SetHost(Host* host)
{
    g_host = host ? host : &g_defaultHost;
}

Host& GetHost()
{
    return *g_host;
}

// The reference follows the shared string, so its text changes with the next SetActiveLanguage;
// copy it to keep the old value.
const std::string& GetCurrentBaseLanguage()
{
    return g_baseLanguage;
}

void ResetForTests()
{
    g_host = &g_defaultHost;
    g_baseLanguage.clear();
}

// Without an application "german" becomes "localization/german.bin", while "data/texts.bin" is
// used as given. The ".." test is a plain substring search, so "a..b" is refused as well as
// "../b".
bool LoadLanguageFile(const std::string& name)
{
    std::string path;
    if (name.find_first_of("/\\.") == std::string::npos) {
        // A bare name becomes part of a file name: only a plain or installed language may.
        if (!app::IsUsableLanguageName(name)) {
            LOG_MSG(MSG_ERROR) << "Refusing the language name \"" << name << "\"";
            return false;
        }
        GameApp* application = GameApp::GetInstance();
        path = application ? application->GetLanguageFile(name) : "localization/" + name + ".bin";
    } else {
        // A path given in full stays inside the data it names.
        if (name.find("..") != std::string::npos) {
            LOG_MSG(MSG_ERROR) << "Refusing the language file \"" << name << "\"";
            return false;
        }
        path = name;
    }
    // The host hears of the change only after a successful load; on failure neither the panels nor
    // the game flow are told.
    if (!lang::StrMan::GetInstance().LoadLanguage(path)) return false;
    Host& host = GetHost();
    host.RefreshTexts();
    host.ApplyLanguage();
    return true;
}

// The load result is not passed on: the name comes back either way, and SetupLanguage continues
// with it.
std::string LoadDefaultLanguage()
{
    const std::string name = DefaultLanguageName();
    LoadLanguageFile(name);
    return name;
}

// The base language is set first, so host calls made after it can already read it through
// GetCurrentBaseLanguage. Images reload after the UI has the new name, because localised paths
// depend on that name.
void SetActiveLanguage(const std::string& language)
{
    Host& host = GetHost();
    g_baseLanguage = host.GetBaseLanguage(language);
    host.SetTextLanguage(language);
    host.SetUILanguage(language);
    host.ReloadImages();
    host.FreeSoundSetSamples();
}

void SetupLanguage(const std::string& language, const std::string& suffix)
{
    std::string name = num::ToLowerCopy(language);
    // The name reaches the save file, the UI's localised paths and the font list: a name that
    // is neither installed nor a plain word is treated as a language that does not load.
    const bool usable = app::IsUsableLanguageName(name);
    if (!usable) LOG_MSG(MSG_ERROR) << "Refusing the language name \"" << name << "\"";
    // The short circuit keeps a refused name away from the loader, and the usable test below keeps
    // it from being logged a second time as a corrupt file.
    if (!usable || !LoadLanguageFile(name)) {
        if (usable) LOG_MSG(MSG_WARNING) << "Could not load language " << name << " !!! File corrupt?";
        name = LoadDefaultLanguage();
        LOG_MSG(MSG_COMMENT) << "Defaulting to default language " << name;
    }

    // Stored after the fallback, so the save holds the language actually chosen: if "french" fails
    // and the default is "english", "english" is saved.
    if (GameRMS* store = SaveStore()) store->SetLanguage(name);
    SetActiveLanguage(name);
    Host& host = GetHost();
    host.SetEastAsian(host.IsEastAsia(name));

    GameApp* application = GameApp::GetInstance();
    ResetFonts(application ? application->GetFontScript() : std::string("fonts/fonts.lua"), name, suffix);
}

namespace {

// Each early return comes before SetActiveLanguage and target.Begin, so a missing script, FONTS
// table or language set leaves the existing fonts alone.
void BuildFontsFromList(const std::string& path, const std::string& language, const std::string& suffix)
{
    Host& host = GetHost();

    // The redirect works on a copy, so the messages below still name the path that was asked for.
    std::string file = path;
    host.RedirectFilePath(file);
    script::StateHolder holder;
    if (!holder.Load(file)) {
        LOG_MSG(MSG_ERROR) << "Unable to load font data " << path << "!";
        return;
    }

    // An empty language looks up "default", but SetActiveLanguage below still receives the empty
    // name.
    std::string key = language.empty() ? std::string("default") : language;
    const script::LuaObject fonts = holder.GetTable("FONTS");
    if (!fonts.IsTable()) {
        LOG_MSG(MSG_ERROR) << "Unable to load font data " << path << ". No active FONTS object!";
        return;
    }
    const script::LuaObject set = fontlist::SelectLanguageSet(
        fonts, key, suffix, [&host](const std::string& name) { return host.GetBaseLanguage(name); });
    if (!set.IsTable()) {
        LOG_MSG(MSG_ERROR) << "Unable to load font data " << path << ". No active language " << key << "!";
        return;
    }

    SetActiveLanguage(language);
    fontlist::FontTarget& target = fontlist::GetFontTarget();
    target.Begin();

    // Read after SetActiveLanguage, so the character set, height method and line spacing belong to
    // the new language.
    const std::string baseLanguage = g_baseLanguage;
    fontlist::LanguageFonts languageFonts;
    languageFonts.charSet = host.GetCharSet(baseLanguage);
    languageFonts.heightMethod = host.GetHeightMethod(baseLanguage);
    languageFonts.lineSpace = host.GetLineSpace(baseLanguage);
    const bool localisedFonts = host.CountKnownLanguages() > 1;
    const std::string where = "FONTS." + key + " in " + path;
    const int count = script::ListLength(set, where);
    if (count < script::kMaxListEntries) fontlist::LogEntriesPastGap(set, count, where);
    // Lua lists count from 1, hence the inclusive upper bound.
    for (int i = 1; i <= count; ++i) {
        const script::LuaObject item = set.GetByIndex(i);
        if (!item.IsTable()) {
            LOG_MSG(MSG_WARNING) << where << ": entry " << i << " is not a table and is skipped";
            continue;
        }
        fontlist::FontDescription d = fontlist::ReadDescription(item, languageFonts.heightMethod);
        fontlist::LimitGlyphSize(d, path);
        if (d.name.empty()) {
            LOG_MSG(MSG_WARNING) << "Font description " << i << " of " << key << " in " << path << " has no name";
            continue;
        }
        // Removal comes before the localisation test, so a skipped localised font also takes away
        // an older font of that name. When two entries share a name, the later one replaces the
        // earlier.
        target.RemoveFont(d.name);
        if (d.isLocFont && !localisedFonts) continue;
        // Only the kind of font the description makes reads its file.
        if (d.mapTo.empty()) host.RedirectFilePath(d.bitmap.empty() ? d.file : d.bitmap);
        try {
            target.Apply(d, languageFonts);
        } catch (const std::bad_alloc&) {
            // This font is refused; the rest of the list still loads.
            LOG_MSG(MSG_ERROR) << "Out of memory loading font " << d.name << " of " << path << "; it is refused";
        }
    }

    target.End();
    // Both refreshes wait for End, so texts and effects meet the completed font set.
    host.RefreshLocalizedTexts();
    host.RefreshEffectFonts();
}

} // namespace

// The scope object sits outside the try block, so the archive settings are restored after the
// handler too. Only std::bad_alloc is handled here; other exceptions pass through.
void ResetFonts(const std::string& path, const std::string& language, const std::string& suffix)
{
    ArchiveCacheScope cacheScope;
    try {
        BuildFontsFromList(path, language, suffix);
    } catch (const std::bad_alloc&) {
        // The fonts built so far stay; the list is not read further.
        LOG_MSG(MSG_ERROR) << "Unable to load font data " << path << ". Out of memory!";
    }
}

bool IsWindowFullscreen()
{
    WindowHandler* window = CurrentWindow();
    return window && window->IsFullscreen();
}

// The test uses the minimum size, not the current one. With a minimum of 800 x 600 and a border of
// 16 x 39, a 1024 x 768 desktop passes (816 and 639), while an 800 x 600 desktop brings up the
// prompt. Without a window the answer is false and no prompt appears.
bool SwitchToWindowed()
{
    WindowHandler* window = CurrentWindow();
    if (!window) return false;
    uint32_t desktopWidth = 0;
    uint32_t desktopHeight = 0;
    uint32_t bits = 0;
    uint32_t borderWidth = 0;
    uint32_t borderHeight = 0;
    window->GetDesktopSize(desktopWidth, desktopHeight, bits);
    window->GetBorderSize(borderWidth, borderHeight);
    // The application's process-wide minimum, 800 x 600 unless a game changes it.
    const uint32_t minWidth = static_cast<uint32_t>(std::max(app::minWindowedWidth, 0));
    // A negative minimum is raised to 0 before the cast, since -1 would turn into 4294967295. The
    // sums below are made in 64 bits so that they cannot wrap.
    const uint32_t minHeight = static_cast<uint32_t>(std::max(app::minWindowedHeight, 0));
    if (uint64_t(minWidth) + borderWidth <= desktopWidth && uint64_t(minHeight) + borderHeight <= desktopHeight) {
        window->SetWindowed(window->GetCurrentWidth(), window->GetCurrentHeight());
        // The choice is saved only once the switch has been requested, so a refused switch leaves
        // the stored setting alone.
        if (GameRMS* store = SaveStore()) store->SetFullscreen(false);
        return true;
    }
    app::GetGameFlow().StartPrompt("RESOLUTION_TOO_SMALL", "RESOLUTION_TOO_SMALL_TXT", "OK_TXT",
                                   app::FormatWindowSize(minWidth, minHeight));
    return false;
}

// Unlike the way back, this needs no size test; without a window nothing is switched or saved.
void SwitchToFullscreen()
{
    WindowHandler* window = CurrentWindow();
    if (!window) return;
    window->SetFullscreen(window->GetCurrentWidth(), window->GetCurrentHeight());
    if (GameRMS* store = SaveStore()) store->SetFullscreen(true);
}

} // namespace GameScript
