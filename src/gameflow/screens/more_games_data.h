// The more-games catalogue's data: the entry table "game_links.lua" (global "GameLinks"), the
// optional link table "urls.lua" (global "Urls"), and the set-up that mounts the optional pack
// "moregames.arc" with its strings, sprites and fonts and fixes the words (platform key, edition,
// language) that pick texts and links.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/state_holder.h"

namespace gameflow {

// One entry of the catalogue; owned by GameLinkData.
struct GameLinkInfo {
    // Link columns by platform; only the first (the desktop's) is used.
    enum UrlSlot : int32_t { URL_WIN32 = 0, URL_OSX, URL_IPHONE, URL_IPAD, URL_ANDROID, URL_WII, URL_COUNT };

    std::string Name;               // "Name": the key (case-insensitive)
    std::string ImageWidgetName;    // "ImageWidgetName"
    std::string TextWidgetName;     // "TextWidgetName"
    std::string Text;               // "Text", else "Text_<edition>"
    std::string ImageOff;           // "ImageOff": normal-state image
    std::string ImageOver;          // "ImageOver": mouse-over image
    std::string Parent;             // "Parent": name of the parent entry
    std::string ParentUI;           // "ParentUI": panel the entry places itself into
    std::string Trailer;            // "Trailer": video files split at ",", ";" and "|"
    std::string ScreenshotList;     // "ScreenshotList": scroll list of the screenshots
    std::string ScreenshotPopup;    // "ScreenshotPopup": popup and panel file of the large view
    std::string ScreenshotBaseName; // "ScreenshotBaseName": image name prefix
    int32_t ScreenshotCount = 0;    // "ScreenshotCount"
    std::array<std::string, URL_COUNT> urls; // see GameLinkData::LoadEntry
    std::string UIFile;             // "UIFile": popup name and panel file of the entry's panel
    std::string CloseBtn;           // "CloseBtn": close button of that panel
    int32_t order = 0;              // 0-based load position
    std::vector<GameLinkInfo*> children; // not owned, sorted by order
    bool valid = false;             // set by GameLinkData::AddChildren

    // A copy of the first link.
    std::string GetUrl() const { return urls[URL_WIN32]; }
    bool HasLink() const { return !urls[URL_WIN32].empty(); }
};

// One row of the link table; owned by GameUrlData.
struct GameUrlInfo {
    std::string Name;     // "Name"
    std::string Language; // "Language"
    std::string Version;  // "Version"
    std::string Platform; // "Platform"
    std::string URL;      // "URL"

    // Name + Platform + Version + Language, no separators; looked up case-insensitively.
    std::string GetKey() const { return Name + Platform + Version + Language; }
};

class GameLinkData : public script::StateDataAbstract<GameLinkInfo> {
public:
    static constexpr const char* kFileName = "game_links.lua";
    static constexpr const char* kTableName = "GameLinks";

    // Built, loaded and linked on first call; kept until exit.
    static GameLinkData& Instance();
    // Drops the built table so that the next Instance builds it again.
    static void ResetForTests();

    GameLinkData() = default;

    // Both folders' files (the first afresh, the second added), then the state is closed.
    void Load() override;
    bool LoadFile(const std::string& path, bool clearFirst);
    // Links children to parents and decides which entries are valid; reports the rest.
    void AddChildren();

    // The entries in table order.
    const std::vector<GameLinkInfo*>& GetEntries() const { return ordered_; }

protected:
    void ParseEntry(const script::LuaObject& entry) override { LoadEntry(entry); }
    void LoadEntry(const script::LuaObject& entry);

private:
    std::vector<GameLinkInfo*> ordered_;
};

class GameUrlData : public script::StateDataAbstract<GameUrlInfo> {
public:
    static constexpr const char* kFileName = "urls.lua";
    static constexpr const char* kTableName = "Urls";

    static GameUrlData& Instance();
    static void ResetForTests();

    GameUrlData() = default;

    void Load() override;
    bool LoadFile(const std::string& path, bool clearFirst);
    // The URL of the row keyed name + platform key + edition + language, or "".
    std::string FindUrl(const std::string& entryName) const;

protected:
    void ParseEntry(const script::LuaObject& entry) override { LoadEntry(entry); }
    void LoadEntry(const script::LuaObject& entry);
};

// The set-up's words, fixed once by GameLinkManager::Init.
struct GameLinkManagerData {
    std::string platformKey; // "Win32Url" after Init
    std::string edition;     // "bonus", "grand" or "classic"
    std::string language;    // config "Language"; "auto" becomes "english"
    bool initialised = false;
};

class GameLinkManager {
public:
    static constexpr const char* kPackName = "moregames.arc";
    static constexpr const char* kLangFolder = "moregames_loc/";
    static constexpr const char* kSpriteList = "moregames/spritelist.lua";
    static constexpr const char* kSpriteSet = "moregames/sprites.lua";
    static constexpr const char* kFontList = "moregames_fonts/moregames_fonts.lua";
    static constexpr const char* kFirstFolder = "distro/";
    static constexpr const char* kPackFolder = "moregames_distro/";
    static constexpr const char* kPlatformKey = "Win32Url";

    static GameLinkManagerData& Instance();
    // Runs once per run (a call before the application exists logs and leaves it for later):
    // mounts the pack when it exists or is forced, adds its strings, sprites and fonts, and
    // fixes the language, edition and platform key.
    static void Init(bool forcePack);
    // Registers the pack's fonts from its font list.
    static void LoadFonts();

    // Folder prefixes of the two tables' files: "distro/", and "" until Init found the pack.
    static const std::string& GetFirstFolder();
    static const std::string& GetSecondFolder();

    // Forgets the set-up, the folders and both tables.
    static void ResetForTests();
};

} // namespace gameflow
