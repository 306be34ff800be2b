/*
 * Turns the entries of the framework's small Lua tables into records. Each ParseEntry allocates a
 * record, fills it from the entry and hands it to AddRecord, which files it under its name; after
 * that call the record is no longer deleted here. Two tables keep pointers of their own to the
 * same records: the map regions for the order of the file, and the help pages for the links
 * between neighbours and the first page.
 */
#include "hst/data/hst_interface_tables.h"

#include <cstdlib>

namespace hst {

namespace {

// The decimal value of a help name's last three characters: optional leading blanks and sign,
// then the digits up to the first other character; 0 when there are none.
int32_t HelpPageNumber(const std::string& name)
{
    // The name must have at least three characters, or the subtraction wraps round and substr
    // throws; ParseEntry checks this before a name gets here or into the set. Base 10 keeps
    // leading zeros harmless: "tips_012" gives 12.
    return static_cast<int32_t>(std::strtol(name.substr(name.size() - 3).c_str(), nullptr, 10));
}

} // namespace

void HSTMapRegionData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTMapRegionInfo;
    info->Name = ReadName(entry, "Name");
    info->MapFile = ReadText(entry, "MapFile");
    info->RegionID = ReadInt(entry, "RegionID", -1);
    info->MapMusicTheme = ReadText(entry, "MapMusicTheme");
    info->IngameMusicTheme = ReadText(entry, "IngameMusicTheme");
    info->FirstLevelID = ReadInt(entry, "FirstLevelID", -1);
    info->LastLevelID = ReadInt(entry, "LastLevelID", -1);
    info->FirstBonusID = ReadInt(entry, "FirstBonusID", -1);
    info->LastBonusID = ReadInt(entry, "LastBonusID", -1);
    // Only a region the set accepted is listed, so GetOrdered never returns a record that was
    // refused.
    if (AddRecord(info->Name.GetName(), info)) ordered_.push_back(info);
}

void HSTHelpData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTHelpInfo;
    info->Name = ReadText(entry, "Name");
    info->Text = ReadText(entry, "Text");
    info->Image = ReadText(entry, "Image");

    const std::string& name = info->Name;
    // The length is tested first because size() - 4 would wrap round for a shorter name.
    // "tips_002" passes with its "_" at index 4, giving the base "tips" and page 2. A name that
    // fails has not reached the set, so its record is deleted here.
    if (name.size() < 4 || name[name.size() - 4] != '_') {
        delete info;
        return;
    }
    const int32_t page = HelpPageNumber(name);
    const std::string base = name.substr(0, name.size() - 4);

    HSTHelpInfo* prev = nullptr;
    // Links go only backwards to pages already loaded: if the file lists page 2 before page 1, the
    // two stay unlinked. Pages of one text must therefore stand in rising order.
    if (records_.GetCount() > 0 && page > 1) {
        for (const auto& [key, other] : records_) {
            const std::string& otherName = other->Name;
            // Every stored name has passed the "_" test, so equal length and equal base leave only
            // the page number to differ. For "tips_002" this finds "tips_001".
            if (otherName.size() == name.size() && otherName.compare(0, base.size(), base) == 0 &&
                HelpPageNumber(otherName) == page - 1) {
                prev = other;
                break;
            }
        }
    }
    // Taken before AddRecord, which raises the count.
    const bool firstKept = records_.GetCount() == 0;
    if (!AddRecord(name, info)) return;
    if (firstKept) first_ = info;
    if (prev) {
        // Linked only once the set has accepted the page; otherwise the page before it would point
        // to a refused record.
        prev->Next = info;
        info->Prev = prev;
    }
}

void HSTTutorialPopupData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTTutorialPopupInfo;
    info->Name = ReadName(entry, "Name");
    info->DialogStyle = ReadName(entry, "DialogStyle", "tipbubble");
    info->PromptTitle = ReadText(entry, "PromptTitle");
    info->PromptText = ReadText(entry, "PromptText");
    info->AttentionObj = ReadName(entry, "AttentionObj");
    info->HasOKButton = ReadFlag(entry, "HasOKButton", true);
    // The result is not needed, since this table keeps no pointer of its own to the record.
    AddRecord(info->Name.GetName(), info);
}

void HSTDialogStyleData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTDialogStyleInfo;
    info->Name = ReadName(entry, "Name");
    info->SpriteSet = ReadText(entry, "SpriteSet");
    // The fallback values from here on repeat the initial values in the struct. What is read here
    // overwrites those, so a change belongs in both places.
    info->HasTipPoint = ReadFlag(entry, "HasTipPoint", false);
    info->TextFont = ReadText(entry, "TextFont", "smallfont");
    info->HeadingFont = ReadText(entry, "HeadingFont", "smallfont");
    info->HasHeading = ReadFlag(entry, "HasHeading", false);
    info->HeadingScale = ReadFloat(entry, "HeadingScale", 1.0f);
    info->TextScale = ReadFloat(entry, "TextScale", 1.0f);
    info->HeadingOffsetY = ReadFloat(entry, "HeadingOffsetY", 0.0f);
    info->TextOffsetX = ReadFloat(entry, "TextOffsetX", 0.0f);
    info->TextOffsetY = ReadFloat(entry, "TextOffsetY", 0.0f);
    info->TextOffsetBottomY = ReadFloat(entry, "TextOffsetBottomY", 0.0f);
    info->Stretch = ReadFlag(entry, "Stretch", true);
    AddRecord(info->Name.GetName(), info);
}

void HSTWhoswhoData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTWhoswhoInfo;
    info->Name = ReadText(entry, "Name");
    info->BioText = ReadText(entry, "BioText");
    info->CharName = ReadText(entry, "CharName");
    // The name is plain text here and is passed as it stands, where hashed names go through
    // GetName().
    AddRecord(info->Name, info);
}

void HSTOurStoriesData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTOurStoriesInfo;
    info->Name = ReadText(entry, "Name");
    info->Description = ReadText(entry, "Description");
    info->Icon = ReadText(entry, "Icon");
    info->GameID = ReadText(entry, "GameID");
    AddRecord(info->Name, info);
}

void HSTAchievementData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTAchievementInfo;
    info->Name = ReadName(entry, "Name");
    info->SpriteLayerComplete = ReadText(entry, "SpriteLayerComplete");
    info->SpriteLayerIncomplete = ReadText(entry, "SpriteLayerIncomplete");
    AddRecord(info->Name.GetName(), info);
}

void HSTLogicScriptData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTLogicScriptInfo;
    info->Name = ReadName(entry, "Name");
    info->ActionSet = ReadText(entry, "ActionSet");
    AddRecord(info->Name.GetName(), info);
}

} // namespace hst
