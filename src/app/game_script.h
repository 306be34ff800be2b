// Glue between the engine's services for the language and output set-up: loading a language
// with its fallback, building the fonts from the font list's table "FONTS" and switching
// between windowed and fullscreen output on request. The application's font set-up, the
// language screen and the console's start-up command call it.
#pragma once

#include <cstdint>
#include <string>

namespace GameScript {

// What the glue needs of the language manager, the UI, the game flow, the audio back end and
// the visual effects. Each of those layers overrides what it provides; the defaults are the
// neutral answers of a game that has none of them yet.
class Host {
public:
    virtual ~Host() = default;

    // ---- Language manager ----
    // The language's base language ("BaseLanguage" of the language data); the name itself by
    // default.
    virtual std::string GetBaseLanguage(const std::string& language) { return language; }
    virtual bool IsEastAsia(const std::string& language) { return false; }
    // Font settings of a base language.
    virtual int32_t GetCharSet(const std::string& baseLanguage) { return 1; }
    virtual int32_t GetHeightMethod(const std::string& baseLanguage) { return 0; }
    virtual int32_t GetLineSpace(const std::string& baseLanguage) { return 0; }
    // Languages the language manager lists; localisation-only fonts are built only with more
    // than one. By default the text service's list: 1 when it names a first language, else 0.
    virtual int32_t CountKnownLanguages();

    // ---- Text layer ----
    // The language of the text layer's rules (number format, line breaking) at every set-up.
    virtual void SetTextLanguage(const std::string& language) {}

    // ---- UI ----
    // The texts of all panels after a language change.
    virtual void RefreshTexts() {}
    // The UI manager's language name (the application's path localisation reads it).
    virtual void SetUILanguage(const std::string& language) {}
    virtual void ReloadImages() {}
    virtual void SetEastAsian(bool on) {}
    // The UI manager's file replacement list.
    virtual void RedirectFilePath(std::string& path) {}
    // The localised texts of all panels after the fonts were rebuilt.
    virtual void RefreshLocalizedTexts() {}

    // ---- Game flow, audio, effects ----
    virtual void ApplyLanguage() {}
    // Frees the samples of the active sound set, so that they load again in the new language.
    virtual void FreeSoundSetSamples() {}
    // The visual-effect system looks its fonts up again.
    virtual void RefreshEffectFonts() {}
};

// Installs the host (not owned; it must outlive its use); null restores the default.
void SetHost(Host* host);
Host& GetHost();

// Loads the language (lower-cased) with the default language as fallback, stores it in the
// save store, makes it active and builds its fonts. suffix selects a variant font set.
void SetupLanguage(const std::string& language, const std::string& suffix);

// Runs the font list and builds the fonts of the language's set; on any failure the fonts stay
// as they were.
void ResetFonts(const std::string& path, const std::string& language, const std::string& suffix);

// A plain name loads the application's language file for it; a name holding "/", "\" or "."
// is the path itself (never one holding ".."). True when the string table loaded it.
bool LoadLanguageFile(const std::string& name);
// Loads the application's default language; answers its name.
std::string LoadDefaultLanguage();
void SetActiveLanguage(const std::string& language);

// The base language of the active language (empty before the first set-up).
const std::string& GetCurrentBaseLanguage();

// Windowed output at the window's current size, when the desktop holds 800 x 600 plus the
// border; otherwise the player is told and the answer is false.
bool SwitchToWindowed();
void SwitchToFullscreen();
bool IsWindowFullscreen();

// Tests only: default host, no current base language.
void ResetForTests();

} // namespace GameScript
