// The small tables of the framework's screens, popups and map, and the scripted actor logic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hst/data/hst_data_table.h"

namespace hst {

struct HSTMapRegionInfo {
    num::HashedName Name;
    std::string MapFile;
    int32_t RegionID = -1;
    std::string MapMusicTheme;
    std::string IngameMusicTheme;
    int32_t FirstLevelID = -1;
    int32_t LastLevelID = -1;
    int32_t FirstBonusID = -1;
    int32_t LastBonusID = -1;
};

class HSTMapRegionData : public HSTDataTable<HSTMapRegionData, HSTMapRegionInfo> {
public:
    static constexpr const char* kFile = "infos/mapregions.lua";
    static constexpr const char* kTable = "MapRegions";

    void Load() override
    {
        ordered_.clear();
        HSTDataTable::Load();
    }
    // The regions in the order the file lists them (the named set keeps none).
    const std::vector<const HSTMapRegionInfo*>& GetOrdered() const { return ordered_; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    std::vector<const HSTMapRegionInfo*> ordered_;
};

// A help page, chained while loading to the page before it: a name is a base text, "_" and a
// three-character page number. The name is plain text.
struct HSTHelpInfo {
    std::string Name;
    std::string Text;
    std::string Image;
    HSTHelpInfo* Prev = nullptr;
    HSTHelpInfo* Next = nullptr;
};

class HSTHelpData : public HSTDataTable<HSTHelpData, HSTHelpInfo> {
public:
    static constexpr const char* kFile = "infos/help.lua";
    static constexpr const char* kTable = "Help";

    // The first page kept, in the table's order; null for an empty table.
    const HSTHelpInfo* GetFirst() const { return GetCount() > 0 ? first_ : nullptr; }

protected:
    // Drops a name shorter than 4 characters or without "_" fourth from the end, silently.
    // A kept page n > 1 links both ways with the first page n - 1 already loaded, in the set's
    // order, of the same length and the same base (compared case-sensitively).
    void ParseEntry(const script::LuaObject& entry) override;

private:
    HSTHelpInfo* first_ = nullptr;
};

struct HSTTutorialPopupInfo {
    num::HashedName Name;
    // A record of the dialog-style table.
    num::HashedName DialogStyle;
    std::string PromptTitle;
    std::string PromptText;
    num::HashedName AttentionObj;
    bool HasOKButton = true;
};

class HSTTutorialPopupData : public HSTDataTable<HSTTutorialPopupData, HSTTutorialPopupInfo> {
public:
    static constexpr const char* kFile = "infos/tutorialtips.lua";
    static constexpr const char* kTable = "TutorialTips";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct HSTDialogStyleInfo {
    num::HashedName Name;
    std::string SpriteSet;
    bool HasTipPoint = false;
    std::string TextFont = "smallfont";
    std::string HeadingFont = "smallfont";
    bool HasHeading = false;
    float HeadingScale = 1.0f;
    float TextScale = 1.0f;
    float HeadingOffsetY = 0.0f;
    float TextOffsetX = 0.0f;
    float TextOffsetY = 0.0f;
    float TextOffsetBottomY = 0.0f;
    bool Stretch = true;
};

class HSTDialogStyleData : public HSTDataTable<HSTDialogStyleData, HSTDialogStyleInfo> {
public:
    static constexpr const char* kFile = "infos/dialogstyles.lua";
    static constexpr const char* kTable = "DialogStyles";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

// The name is plain text.
struct HSTWhoswhoInfo {
    std::string Name;
    std::string BioText;
    std::string CharName;
};

class HSTWhoswhoData : public HSTDataTable<HSTWhoswhoData, HSTWhoswhoInfo> {
public:
    static constexpr const char* kFile = "infos/whoswho.lua";
    static constexpr const char* kTable = "Whoswho";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

// The name is plain text.
struct HSTOurStoriesInfo {
    std::string Name;
    std::string Description;
    std::string Icon;
    std::string GameID;
};

// Not built at start-up: its first reader builds it.
class HSTOurStoriesData : public HSTDataTable<HSTOurStoriesData, HSTOurStoriesInfo> {
public:
    static constexpr const char* kFile = "infos/ourstories.lua";
    static constexpr const char* kTable = "OurStories";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct HSTAchievementInfo {
    num::HashedName Name;
    std::string SpriteLayerComplete;
    std::string SpriteLayerIncomplete;
};

class HSTAchievementData : public HSTDataTable<HSTAchievementData, HSTAchievementInfo> {
public:
    static constexpr const char* kFile = "infos/achievementdisplay.lua";
    static constexpr const char* kTable = "AchievementDisplay";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

// A named action set of the scripted actor logic, kept as text.
struct HSTLogicScriptInfo {
    num::HashedName Name;
    std::string ActionSet;
};

class HSTLogicScriptData : public HSTDataTable<HSTLogicScriptData, HSTLogicScriptInfo> {
public:
    static constexpr const char* kFile = "infos/logicscript.lua";
    static constexpr const char* kTable = "LogicScript";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

} // namespace hst
