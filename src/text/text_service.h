// What the text layer answers the application: the installed languages for the language choice
// (app::TextService), the language settings for the font set-up and the word filter's start.
// The game installs both objects at start-up; the application never includes this layer.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_services.h"
#include "app/game_script.h"
#include "graphics/output_mode.h"

namespace lang {

// A language name may become part of a file name: names holding "/", "\" or ".." are never
// taken for installed languages, whatever the folder listing held.
bool IsSafeLanguageName(const std::string& name);

// The installed language after current in list order, wrapping round (the first one when
// current is not installed); empty when no language is installed.
std::string NextLanguage(const std::string& current);

// Also hands the font manager the device's release and restore calls while it exists.
class TextLayerService : public app::TextService, public gfx::DeviceDataOwner {
public:
    TextLayerService();
    ~TextLayerService() override;
    TextLayerService(const TextLayerService&) = delete;
    TextLayerService& operator=(const TextLayerService&) = delete;

    void CreateWordFilter() override;
    void RenderFontCache() override;
    // The inline pictures of texts go before the fonts, while the sprites they hold still exist.
    void ClearInlineSprites() override;
    void ShutdownFonts() override;
    void ReleaseFonts() override;
    void ReloadFonts() override;
    void ReleaseDeviceData() override { ReleaseFonts(); }
    void RestoreDeviceData() override { ReloadFonts(); }
    void SetFontScriptPath(const std::string& path) override;
    bool IsLanguageKnown(const std::string& name) override;
    std::string GetFirstLanguage() override;
};

// The language queries of the font and language set-up; the rest keeps the neutral defaults
// until the layers that answer it exist.
class TextLayerHost : public GameScript::Host {
public:
    std::string GetBaseLanguage(const std::string& language) override;
    bool IsEastAsia(const std::string& language) override;
    int32_t GetCharSet(const std::string& baseLanguage) override;
    int32_t GetHeightMethod(const std::string& baseLanguage) override;
    int32_t GetLineSpace(const std::string& baseLanguage) override;
    int32_t CountKnownLanguages() override;
    void SetTextLanguage(const std::string& language) override;
};

} // namespace lang
