// The application's configuration: "config.ini", the language, the version tags, the window
// title, the choice between windowed and fullscreen output, and the start-up warnings.
#include "app/game_application.h"

#include <algorithm>

#include "app/game_rms.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "core/web_autopatcher.h"

namespace {

// The save-file name is put between a prefix and an extension inside the save folder: it may
// not name another folder, not even when an application uses it bare. Empty is left to the
// application, which gives its default file for it.
bool IsPlainFileName(const std::string& name)
{
    // The explicit length 3 keeps the zero character in the searched set; without it the string
    // would end there and only the two slashes would be refused. "slot1" passes, "../slot1" fails
    // on the slash, and "a..b" fails on the double dot although it names no folder.
    return name != "." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

} // namespace

// ---- config.ini --------------------------------------------------------------------------

std::string GameApp::GetConfigString(const std::string& key, const std::string& def) const
{
    // The holder has logged its load failure once; every key then takes its default.
    if (!configuration_.HasState()) return def;
    return configuration_.GetString("Config", key, def);
}

int32_t GameApp::GetConfigInt(const std::string& key, int32_t def) const
{
    if (!configuration_.HasState()) return def;
    return configuration_.GetInt("Config", key, def);
}

bool GameApp::GetConfigBool(const std::string& key, bool def) const
{
    if (!configuration_.HasState()) return def;
    return configuration_.GetBool("Config", key, def);
}

namespace {

// The autopatcher and the redirect links from the configuration; mounts the downloaded packs.
void SetUpDownloadedPacks(GameApp& application)
{
    // Links name a host and partners from the configuration; the language is the saved one.
    web::RedirectConfig redirect;
    redirect.host = application.GetConfigString("RedirectHost", "redirect.example.com");
    redirect.firstPartner = application.GetConfigString("RedirectPartner1", "");
    redirect.secondPartner = application.GetConfigString("RedirectPartner2", "");
    // The application and its store are looked up at each call instead of being captured, because
    // LoadConfig runs this before SetupLanguage has settled the language. A missing application, a
    // missing store and a null or empty name all give "english".
    redirect.savedLanguage = [] {
        const GameApp* current = GameApp::GetInstance();
        const GameRMS* store = current ? current->GetGameRMS() : nullptr;
        const char* language = store ? store->GetLanguage() : nullptr;
        return std::string(language && *language ? language : "english");
    };
    web::SetRedirectConfig(std::move(redirect));

    // Downloaded packs go in front of the game's own, which MountArchives adds behind them.
    web::WebAutopatcher& patcher = web::WebAutopatcher::GetInstance();
    WindowHandler* window = application.GetWindow();
    patcher.SetSaveFolder(window ? window->GetSaveFolder() : std::string());
    patcher.MountExistingPaks();
    // Nothing is fetched unless the configuration names where from (empty by default).
    patcher.SetDownloadBase(application.GetConfigString("PatchBaseURL", ""));
}

} // namespace

// The order of the steps matters. The configuration comes first because the save name, folder and
// tags are read from it; the save store must exist before SetupLanguage, which reads the saved
// language and writes back the chosen one; the strings must be loaded before the title is looked
// up in them.
void GameApp::LoadConfig(const std::string& path)
{
    // Only while no save store exists: the first start and every reload.
    if (gameRms_) return;

    // When KeepsAchievements() is true the current object is left alone. Otherwise reset() deletes
    // the one from an earlier load and takes ownership of the new one.
    if (UsesAchievements() && !KeepsAchievements()) achievements_.reset(CreateAchievements());
    configuration_.Load(path);

    saveFileName_ = GetConfigString("SaveFile", "Quorvik");
    if (!IsPlainFileName(saveFileName_)) {
        LOG_MSG(MSG_ERROR) << "SaveFile \"" << saveFileName_ << "\" refused (it must stay inside the save folder)";
        saveFileName_ = "Quorvik";
    }
    distroId_ = GetConfigString("DistroID", "");
    const std::string saveFolder = GetConfigString("SaveFolder", "");
    // The window handler refuses a name that would leave the data home.
    if (!saveFolder.empty() && window_) window_->SetGameFolderName(saveFolder);
    // This only switches timestamps on; a reload with the key off leaves them as they are.
    if (GetConfigBool("LogTimestamp", false)) util::Logger::GetInstance().timestamps = true;
    if (UsesVersionTags()) {
        const std::string tags = GetConfigString("VersionTags", "");
        if (!tags.empty()) {
            for (const std::string& tag : num::Split(tags, ",;|+", true)) app::GetUI().AddVersionTag(tag);
        }
    }

    // Once this holds a store, the check at the top makes further calls return early until
    // gameRms_ is cleared. The factory's result may be null, so each later use of the store here
    // is guarded.
    gameRms_.reset(CreateGameRMS());
    if (gameRms_) {
        gameRms_->Init();
        gameRms_->Load();
    }
    SetUpDownloadedPacks(*this);
    MountArchives();

    // Lower case is used for the file name only; the store already holds the name as SetupLanguage
    // wrote it. If its file does not load, "english" is tried, then the first language the text
    // service knows.
    std::string language = num::ToLowerCopy(SetupLanguage());
    lang::StrMan& strings = lang::StrMan::GetInstance();
    if (!strings.LoadLanguage(GetLanguageFile(language))) {
        if (strings.LoadLanguage(GetLanguageFile("english"))) {
            // SetupLanguage has already stored the language that failed to load, so the store is
            // corrected to match the strings in use.
            if (gameRms_) gameRms_->SetLanguage("english");
        } else {
            const std::string first = app::GetText().GetFirstLanguage();
            // This name did not go through SetupLanguage, so it needs the same check before it
            // becomes part of a file name.
            if (!first.empty() && app::IsUsableLanguageName(first)) {
                language = first;
                strings.LoadLanguage(GetLanguageFile(language));
                if (gameRms_) gameRms_->SetLanguage(language);
            }
        }
    }
    // With an empty fall-back key the title stays unchanged when the strings hold none.
    UpdateWindowTitle("");
}

std::string GameApp::SetupLanguage()
{
    const std::string fontScript = GetFontScript();
    if (!fontScript.empty()) app::GetText().SetFontScriptPath(fontScript);

    const std::string configured = GetConfigString("Language", "auto");
    const bool forced = GetConfigBool("ForceLang", false);
    const std::string saved = gameRms_ ? std::string(gameRms_->GetLanguage()) : std::string();

    // Only the word "auto", in any case, asks for the system language; another value is returned
    // as written, and the check further down decides whether it can be used.
    auto configuredOrSystem = [&]() -> std::string {
        if (!num::EqualsNoCase(configured, "auto")) return configured;
        return window_ ? window_->GetSystemLanguage() : GetDefaultLanguage();
    };
    std::string result;
    // The saved language wins unless ForceLang is set, nothing is saved, or the text service does
    // not know it. With Language=french and "german" saved and known, the result is "german"; with
    // ForceLang on it is "french".
    if (forced || saved.empty()) {
        result = configuredOrSystem();
    } else if (app::GetText().IsLanguageKnown(saved)) {
        result = saved;
    } else {
        result = configuredOrSystem();
    }

    // The name becomes part of a file name and reaches the scripts: an installed language or
    // a plain word only.
    if (!app::IsUsableLanguageName(result)) {
        LOG_MSG(MSG_ERROR) << "Unusable language name \"" << result << "\"; using " << GetDefaultLanguage();
        result = GetDefaultLanguage();
    }
    // The result is stored even when it came from the configuration or the default. While that
    // name stays in the store and is known, a changed Language value has no effect unless
    // ForceLang is on.
    if (gameRms_) gameRms_->SetLanguage(result);
    return result;
}

// ---- Version and title -------------------------------------------------------------------

void GameApp::BuildVersionTags()
{
    app::UIService& ui = app::GetUI();
    // Exactly one edition tag is added; the extended edition is tested first and so wins if both
    // tests hold.
    if (IsExtendedEdition()) {
        ui.AddVersionTag("vt");
    } else if (IsGrandorEdition()) {
        ui.AddVersionTag("grandor");
    } else {
        ui.AddVersionTag("qm");
    }
    // A false answer leaves the edition tag as the only one added here.
    if (!CheckVersionTags()) return;
    if (IsSurveyBuild()) ui.AddVersionTag("survey");
    // The archive count is read at this moment, so archives mounted later do not bring the tag.
    if (vfs::VFS::GetInstance().GetArchiveCount() > 0) ui.AddVersionTag("arc");
    if (IsStreamingBuild()) ui.AddVersionTag("stream");
    ui.AddVersionTag("pc");
}

// Tries the most specific text first. For the title key "TITLE" in the extended edition that is
// "TITLE_VT", then "TITLE", then the text of fallbackKey, and last fallbackKey itself as a plain
// caption.
void GameApp::UpdateWindowTitle(const std::string& fallbackKey)
{
    if (!window_) return;
    const lang::StrMan& strings = lang::StrMan::GetInstance();
    const std::string key = GetTitleKey();
    std::u16string text = strings.Lookup(key + (IsExtendedEdition() ? "_VT" : "_QM"));
    if (!text.empty()) {
        window_->SetTitle(text);
        return;
    }
    text = strings.Lookup(key);
    if (!text.empty()) {
        window_->SetTitle(text);
        return;
    }
    if (fallbackKey.empty()) return;
    text = strings.Lookup(fallbackKey);
    if (!text.empty()) {
        window_->SetTitle(text);
    } else {
        window_->SetCaption(fallbackKey);
    }
}

// ---- Window set-up -----------------------------------------------------------------------

bool GameApp::CanSupportWindowedMode(uint32_t width, uint32_t height, uint32_t desktopWidth, uint32_t desktopHeight,
                                     bool& fallback43)
{
    // Set on every path, so the caller never reads an old value. The result says whether to stay
    // windowed; fallback43 says whether the window must first be narrowed to 4:3.
    fallback43 = false;
    uint32_t borderWidth = 0, borderHeight = 0;
    if (HasWindowBorder() && window_) window_->GetBorderSize(borderWidth, borderHeight);

    // The sums are made in 64 bits, since a 32-bit sum could wrap and make a huge window seem to
    // fit. A 1024x768 window with a 16x39 border needs 1040x807, which a 1024x768 desktop cannot
    // hold.
    const uint64_t outerWidth = uint64_t(width) + borderWidth;
    const uint64_t outerHeight = uint64_t(height) + borderHeight;
    if (outerWidth <= desktopWidth && outerHeight <= desktopHeight) return true;

    if (!AllowsAspectFallback()) {
        LOG_MSG(MSG_WARNING) << " Cannot support windowed mode:";
        LOG_MSG(MSG_WARNING) << " Width = " << width << " X =  " << borderWidth << " Height = " << height
                             << " Y = " << borderHeight;
        LOG_MSG(MSG_WARNING) << " ScreenWidth = " << desktopWidth << " ScreenHeight = " << desktopHeight;
        return false;
    }

    // A height of zero gives an aspect of 0 instead of a division by zero. 1280x720 has 1.78 and
    // counts as wide, 1024x768 has 1.33 and does not; tall shapes below 0.7 count as wide too.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
    const bool wide = aspect > 1.5f || aspect < 0.7f;
    // The factor lies just above four thirds, so that cutting off the fraction does not lose a
    // pixel: a height of 720 gives 960, not 959.
    const uint32_t newWidth = static_cast<uint32_t>(static_cast<float>(height) * 1.3333334f);
    if (wide && uint64_t(newWidth) + borderWidth <= desktopWidth && outerHeight <= desktopHeight) {
        LOG_MSG(MSG_WARNING) << " Cannot support widescreen windowed mode, but can switch to 4x3:";
        LOG_MSG(MSG_WARNING) << " Width = " << width << " X =  " << borderWidth << " Height = " << height
                             << " Y = " << borderHeight;
        LOG_MSG(MSG_WARNING) << " NewWidth = " << newWidth;
        LOG_MSG(MSG_WARNING) << " ScreenWidth = " << desktopWidth << " ScreenHeight = " << desktopHeight;
        fallback43 = true;
    }
    // Where the fall-back is allowed the answer is true even if no 4:3 size was found; fallback43
    // then stays false and the caller keeps the size.
    return true;
}

// First settles fullscreen_ and the current size, then starts the graphics with them. False means
// there is no window handler, a portrait desktop was refused, or the graphics could not be
// started.
bool GameApp::SetupWindow()
{
    if (!window_) return false;
    LOG_MSG(MSG_COMMENT) << "Setting up window";
    // Read before anything changes the current size: checkWindowed can run twice and must judge
    // and record the size first asked for, not the 4:3 one it may have set.
    const uint32_t requestedWidth = window_->GetCurrentWidth();
    const uint32_t requestedHeight = window_->GetCurrentHeight();
    if (IsSmallScreen()) fullscreen_ = true;

    uint32_t desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
    window_->GetDesktopSize(desktopWidth, desktopHeight, desktopBits);

    // Windowed output when the desktop holds the window; a 4:3 fall-back or fullscreen when
    // it does not.
    auto checkWindowed = [&]() {
        bool fallback43 = false;
        const bool fits = CanSupportWindowedMode(requestedWidth, requestedHeight, desktopWidth, desktopHeight,
                                                 fallback43);
        if (fits && fallback43) {
            LOG_MSG(MSG_WARNING)
                << "Computer unable to support 16x9 windowed mode, resolution too low! Changing to 4x3";
            window_->SetCurrentSize(static_cast<uint32_t>(static_cast<float>(requestedHeight) * 1.3333334f),
                                    window_->GetCurrentHeight());
        }
        if (!fits) {
            // Kept for ShowWarnings, which puts this size into the resolution warning.
            refusedWindowWidth_ = requestedWidth;
            refusedWindowHeight_ = requestedHeight;
        }
        return fits;
    };

    if (!fullscreen_) {
        LOG_MSG(MSG_COMMENT) << "Setting up windowed mode";
        if (!checkWindowed()) {
            LOG_MSG(MSG_WARNING)
                << "Computer unable to support windowed mode, resolution too low! Changing to fullscreen";
            fullscreen_ = true;
            // The flag is raised only if fullscreen is allowed. Otherwise the next step turns
            // fullscreen_ off again, and the output stays windowed without the resolution warning.
            forcedToFullscreen_ = AllowsFullscreen();
        }
    }
    if (!AllowsFullscreen()) fullscreen_ = false;

    if (desktopWidth < desktopHeight && !app::GetGraphics().IsHighResAllowed()) {
        portraitRefused_ = true;
        fullscreen_ = false;
        // If fullscreen was already forced, the window is known not to fit and the check is
        // skipped. Otherwise a window that does not fit raises the flag, and with both outputs
        // ruled out the set-up stops.
        if (!forcedToFullscreen_ && !checkWindowed()) forcedToFullscreen_ = true;
        if (forcedToFullscreen_) {
            LOG_MSG(MSG_ERROR) << "Resolution is too small to support portrait mode in both fullscreen and windowed modes";
            window_->ShowMessage(u"", lang::StrMan::GetTextOrDefault(app::GetWarningKey(app::kWarningPortraitNotSupported)));
            return false;
        }
    }

    if (fullscreen_) {
        uint32_t width = window_->GetCurrentWidth();
        uint32_t height = window_->GetCurrentHeight();
        if (window_->IsWideScreen()) {
            app::GetGraphics().GetBestWideScreenRes(width, height);
        } else if (window_->IsAspectOutsideRange()) {
            app::GetGraphics().GetBest43ScreenRes(width, height);
        }
        // RefreshPixelOffsets reads the current size, so the fullscreen size must be set before it
        // runs.
        window_->SetCurrentSize(width, height);
    }

    RefreshPixelOffsets(fullscreen_);

    if (window_->HasFixedWindowSize()) {
        fullscreen_ = false;
        window_->SetCurrentSize(window_->GetFixedWindowWidth(), window_->GetFixedWindowHeight());
    } else {
        const int32_t forceWidth = GetConfigInt("ForceWidth", 0);
        const int32_t forceHeight = GetConfigInt("ForceHeight", 0);
        // Both values must be positive; one alone is ignored. A fixed size the window handler
        // already has takes precedence over these keys, and either way the output becomes
        // windowed.
        if (forceWidth > 0 && forceHeight > 0) {
            fullscreen_ = false;
            window_->SetFixedWindowSize(static_cast<uint32_t>(forceWidth), static_cast<uint32_t>(forceHeight));
            window_->SetCurrentSize(window_->GetFixedWindowWidth(), window_->GetFixedWindowHeight());
        }
    }

    app::GraphicsService& graphics = app::GetGraphics();
    bool ok = graphics.InitWindow(window_->GetCurrentWidth(), window_->GetCurrentHeight(), fullscreen_, false);
    // Only a failed fullscreen start gets a second try; a failed windowed start goes straight to
    // the error message. The retry first undoes what fullscreen changed: the desktop resolution,
    // the offsets and the size.
    if (!ok && fullscreen_) {
        LOG_MSG(MSG_ERROR) << "**** UNABLE TO START FULLSCREEN ****";
        LOG_MSG(MSG_ERROR) << "**** Forcing windowed mode ****";
        fullscreen_ = false;
        if (window_->IsDesktopResolutionChanged()) window_->RestoreResolution();
        app::SetPixelOffsets(0, 0);
        graphics.SetPixelOffsets(0, 0);
        window_->SetCurrentSize(window_->GetWindowedWidth(), window_->GetWindowedHeight());
        ok = graphics.InitWindow(window_->GetCurrentWidth(), window_->GetCurrentHeight(), false, false);
    }
    if (!ok) {
        LOG_MSG(MSG_ERROR) << "Failed again. I'm giving up";
        util::Logger::GetInstance().Flush(true);
        window_->ShowMessage(u"Unable to init graphics",
                             u"We had a problem initializing the graphics system. It looks like we won't be able "
                             u"to start the game. ");
        return false;
    }

    graphics.RegisterImageFormats();
    graphics.SetFilteringCache(graphics.GetFilteringSetting() >= 1);
    // The window handler learns the final choice only here, since any step above may have changed
    // fullscreen_.
    window_->SetFullscreenFlag(fullscreen_);
    return true;
}

// Centres the windowed-size picture on the current output. With a 1280x1024 output, a 1024x768
// picture and scale 1.25, the picture grows to 1280x960, leaving 0 and 32 pixels; divided by the
// scale, the offsets are 0 and 25. The call also stores its argument in fullscreen_.
void GameApp::RefreshPixelOffsets(bool fullscreen)
{
    if (!window_) return;
    fullscreen_ = fullscreen;

    // Signed 64-bit values let an output smaller than the picture give negative offsets: 800x600
    // for a 1024x768 picture at scale 1 gives -112 and -84. Unsigned arithmetic would wrap.
    const int64_t screenWidth = window_->GetCurrentWidth();
    const int64_t screenHeight = window_->GetCurrentHeight();
    int64_t width = window_->GetWindowedWidth();
    int64_t height = window_->GetWindowedHeight();

    app::GraphicsService& graphics = app::GetGraphics();
    const float scale = graphics.GetGlobalScale();
    if (scale > 0.0f && scale != 1.0f) {
        width = static_cast<int64_t>(static_cast<float>(width) * scale);
        height = static_cast<int64_t>(static_cast<float>(height) * scale);
    }
    int64_t x = (screenWidth - width) / 2;
    int64_t y = (screenHeight - height) / 2;
    graphics.Set2DGlobalScale(scale);
    // A scale that was never set must not divide.
    if (scale > 0.0f) {
        x = static_cast<int64_t>(static_cast<float>(x) / scale);
        y = static_cast<int64_t>(static_cast<float>(y) / scale);
    }
    // Centring a picture of the windowed size would frame a part of the stretched frame in black.
    if (StretchesFrameOverOutput()) x = y = 0;

    // The static flag limits the message to once per run of the program; the offsets are still set
    // on each call.
    static bool reported = false;
    if (y < 0 && !reported) {
        LOG_MSG(MSG_COMMENT) << "Small screen detected; performing correction for " << screenWidth << "x"
                             << screenHeight << " on a " << width << "x" << height << " game!!";
        LOG_MSG(MSG_COMMENT) << "Final offsets result: " << x << ", " << y;
        reported = true;
    }
    // The offsets are kept in two places, here and in the graphics service, and both must get the
    // same values.
    app::SetPixelOffsets(static_cast<int32_t>(x), static_cast<int32_t>(y));
    graphics.SetPixelOffsets(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// ---- Warnings ----------------------------------------------------------------------------

void GameApp::AddWarning(int32_t code)
{
    // A code already waiting is not added again; the rest keep the order in which they were added,
    // which is the order ShowWarnings takes them.
    if (std::find(warnings_.begin(), warnings_.end(), code) == warnings_.end()) warnings_.push_back(code);
}

void GameApp::ApplyPendingSettings()
{
    // Turns the flags left by SetupWindow into a warning and a saved fullscreen setting. Each flag
    // is cleared once handled, so a later call does not repeat the warning or overwrite the
    // player's setting.
    if (forcedToFullscreen_) {
        AddWarning(app::kWarningResolutionTooSmall);
        if (gameRms_) gameRms_->SetFullscreen(true);
        forcedToFullscreen_ = false;
    } else if (portraitRefused_) {
        AddWarning(app::kWarningPortraitNotSupported);
        if (gameRms_) gameRms_->SetFullscreen(false);
        portraitRefused_ = false;
    }
    if (WarnWhenNoSound() && app::GetAudio().HasNoSoundDevice()) AddWarning(app::kWarningNoSound);
    // Deferred warnings stay in the queue until ShowWarnings is called.
    if (!DeferWarnings()) ShowWarnings();
    initialising_ = false;
}

// Shows at most one warning per call and none while a flagged popup is open, so it must be called
// again for each one still waiting.
void GameApp::ShowWarnings()
{
    app::GameFlowService& flow = app::GetGameFlow();
    if (flow.CountOpenFlaggedPopups() != 0 || warnings_.empty()) return;
    const int32_t code = warnings_.front();
    // Removed before its text is checked, so that a warning without text is dropped instead of
    // blocking those behind it.
    warnings_.erase(warnings_.begin());
    const std::string key = app::GetWarningKey(code);
    // Codes from kWarningLowHardware upwards are skipped when the language has no text for them;
    // lower codes go on to the prompt even then.
    if (code >= app::kWarningLowHardware && lang::StrMan::GetInstance().Lookup(key).empty()) return;
    // The resolution warning names the window that did not fit.
    const std::string param =
        code == app::kWarningResolutionTooSmall ? app::FormatWindowSize(refusedWindowWidth_, refusedWindowHeight_) : "";
    flow.StartPrompt("", key, "OK_TXT", param);
}
