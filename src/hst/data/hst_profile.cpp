/*
 * Holds a player's progress and answers what is unlocked, passed, bought or seen. The progress
 * lives in two places: level records, level values and completion marks are keywords in
 * HSTSaveData under names built from the level's name, while money, upgrades, menu choices, tips
 * and the highest unlocked stage are members. SaveState and LoadState carry the members as a Lua
 * table; the keywords are saved apart from it. CompleteLevel touches both, writing the record as
 * keywords and moving the highest unlocked stage.
 */
#include "hst/data/hst_profile.h"

#include <algorithm>

#include "app/game_application.h"
#include "core/log.h"
#include "core/write_lua.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_state.h"

namespace hst {

namespace {

// No profile is named in the call, so the save data decides whose keywords are read; the level
// methods below depend on that.
int32_t Keyword(const std::string& name)
{
    return HSTSaveData::Instance().GetKeyword(name);
}

void SetKeyword(const std::string& name, int32_t value)
{
    HSTSaveData::Instance().SetKeyword(name, value);
}

// Runs body for every anonymous entry table of the named sub-table of the current table.
template <class Body>
void ForEachEntry(script::ReadLua& reader, const char* table, Body body)
{
    if (!reader.PushTable(table)) return;
    const int32_t entries = reader.GetTableSize();
    for (int32_t i = 0; i < entries; ++i) {
        // The body runs with the entry as the current table. A failed push is skipped without a
        // pop, because each pop must match one successful push or the reader ends up in the wrong
        // table.
        if (!reader.PushTableIndex(i)) continue;
        body();
        reader.PopTable();
    }
    reader.PopTable();
}

// The two overloads let WriteNames take lists of plain strings and of hashed names alike.
const std::string& TextOf(const std::string& name) { return name; }
const std::string& TextOf(const num::HashedName& name) { return name.GetName(); }

// A table of one anonymous entry per name, each holding "Name".
template <class List>
void WriteNames(script::WriteLua& writer, const char* table, const List& names, bool comma)
{
    writer.BeginTable(table);
    for (const auto& name : names) {
        writer.BeginTable(nullptr);
        writer.WriteString("Name", TextOf(name));
        // The last entry gets a separator too, which Lua allows in a table.
        writer.EndTable(true);
    }
    writer.EndTable(comma);
}

} // namespace

bool HSTProfile::IsStageUnlocked(const std::string& stage) const
{
    const HSTStageInfo* info = HSTStageData::Instance().Find(stage);
    // A stage the table does not know counts as locked; the highest unlocked stage itself counts
    // as unlocked.
    return info && info->Index <= m_HighestStageUnlocked;
}

bool HSTProfile::IsLevelPassed(const std::string& stage) const
{
    const HSTStageInfo* info = HSTStageData::Instance().Find(stage);
    // The best score alone decides, and reaching Score1Star exactly is enough.
    return info && GetHighScore(stage) >= info->Score1Star;
}

bool HSTProfile::IsRegionUnlocked(int32_t position) const
{
    const HSTMapRegionInfo* region = HSTMapRegionData::Instance().GetByIndex(position);
    // A region opens with its first level: a FirstLevelID of 11 needs a highest unlocked stage of
    // at least 11.
    return region && region->FirstLevelID <= m_HighestStageUnlocked;
}

void HSTProfile::CompleteLevel(const std::string& level, int32_t score, int32_t served, int32_t lost,
                               int32_t difficulty, bool passed)
{
    const HSTStageInfo* stage = HSTStageData::Instance().Find(level);
    if (!stage) return;
    // Zeros to start from, because GetLevelRecord leaves them untouched for a level without a
    // score.
    int32_t oldServed = 0, oldLost = 0, oldDifficulty = 0;
    const int32_t oldBest = GetLevelRecord(level, oldServed, oldLost, oldDifficulty);
    // A failed play may replace the record at equal difficulty; a first play always does.
    if (oldBest == 0 || (passed && difficulty > oldDifficulty) || (difficulty == oldDifficulty && score > oldBest)) {
        // With a record of 900 at difficulty 1, a passed 500 at difficulty 2 replaces it and so
        // does any 950 at difficulty 1. A failed 950 at difficulty 2 does not, nor does any score
        // at difficulty 0.
        SetLevelRecord(level, score, served, lost, difficulty);
    }
    // A failed play can change the record above, but it reaches neither the map nor the highest
    // unlocked stage.
    if (!passed) return;
    // The map reveals the stage's stars, and unlocks the next node when this was the frontier,
    // so it must hear of the win before the frontier moves on.
    if (HSTMapState* state = HSTMapState::Find()) {
        if (HSTMap* map = state->GetMap()) map->SetCurrentStage(stage->Index);
    }
    // Winning an earlier stage again changes nothing here. With 7 as the highest unlocked stage,
    // winning stage 7 makes it 8; a stage beyond kLastUnlockingStage unlocks nothing further.
    if (stage->Index >= m_HighestStageUnlocked && stage->Index <= kLastUnlockingStage) {
        m_HighestStageUnlocked = stage->Index + 1;
    }
}

int32_t HSTProfile::GetHighScore(const std::string& level) const
{
    return Keyword(level + "High");
}

int32_t HSTProfile::GetLevelRecord(const std::string& level, int32_t& served, int32_t& lost, int32_t& difficulty) const
{
    const int32_t best = GetHighScore(level);
    // A score of 0 means no record, and the three outputs then keep the caller's values, so the
    // caller must set them beforehand.
    if (best > 0) {
        served = Keyword(level + "CS");
        lost = Keyword(level + "CL");
        difficulty = Keyword(level + "CD");
    }
    return best;
}

void HSTProfile::SetLevelRecord(const std::string& level, int32_t score, int32_t served, int32_t lost, int32_t difficulty)
{
    // Level "L1" gives the keys "L1High", "L1CS", "L1CL" and "L1CD". They are saved with the
    // keywords, so a changed suffix would no longer find the records in existing saves.
    SetKeyword(level + "High", score);
    SetKeyword(level + "CS", served);
    SetKeyword(level + "CL", lost);
    SetKeyword(level + "CD", difficulty);
}

int32_t HSTProfile::GetLevelValue(const std::string& level, const std::string& key) const
{
    return Keyword(level + "." + key);
}

void HSTProfile::SetLevelValue(const std::string& level, const std::string& key, int32_t value)
{
    SetKeyword(level + "." + key, value);
}

void HSTProfile::GetLevelValues(const std::string& level, num::IndexedNameList& out) const
{
    out.clear();
    // The dot belongs to the prefix: without it, "L1" would also match the values of "L10". From
    // the key "L1.stars" the caller gets the name "stars".
    const std::string prefix = level + ".";
    const Keywords& keywords = HSTSaveData::Instance().GetKeywords();
    const int32_t count = keywords.GetLocalCount();
    for (int32_t i = 0; i < count; ++i) {
        const Keywords::KEYWORD_DATA* entry = keywords.GetLocalEntry(i);
        if (!entry || entry->name.compare(0, prefix.size(), prefix) != 0) continue;
        out.push_back({num::HashedName(entry->name.substr(prefix.size())), entry->value});
    }
}

bool HSTProfile::IsLevelComplete(const std::string& level) const
{
    // A mark of its own, independent of the score: CompleteLevel does not set it.
    return Keyword(level + "_complete") > 0;
}

void HSTProfile::SetLevelComplete(const std::string& level)
{
    SetKeyword(level + "_complete", 1);
}

bool HSTProfile::HasUpgrade(const std::string& name) const
{
    return std::find(m_Upgrades.begin(), m_Upgrades.end(), name) != m_Upgrades.end();
}

void HSTProfile::AddUpgrade(const std::string& name)
{
    // An upgrade the table does not know, or one already owned, is ignored and the caller is not
    // told.
    if (HSTUpgradeData::Instance().Find(name) && !HasUpgrade(name)) m_Upgrades.push_back(name);
}

void HSTProfile::RemoveUpgrade(const std::string& name)
{
    if (!HSTUpgradeData::Instance().Find(name)) return;
    const auto it = std::find(m_Upgrades.begin(), m_Upgrades.end(), name);
    if (it != m_Upgrades.end()) m_Upgrades.erase(it);
}

void HSTProfile::AddMoney(int32_t amount)
{
    // A negative amount takes money away. Only gains reach the achievement counter, and without an
    // achievement system the money still changes.
    m_Money += amount;
    if (amount <= 0) return;
    GameApp* application = GameApp::GetInstance();
    auto* achievements = application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
    if (!achievements) return;
    const char* counter = "end_level_coin_total";
    achievements->SetCounter(counter, achievements->GetCounter(counter) + amount);
}

bool HSTProfile::HasSeenTip(const num::HashedName& tip) const
{
    return std::find(m_TutorialShownTips.begin(), m_TutorialShownTips.end(), tip) != m_TutorialShownTips.end();
}

int32_t HSTProfile::SetTipSeen(const num::HashedName& tip, bool seen)
{
    // Returns the tip's position in the list, or -1 when it is being unmarked. A third tip newly
    // added gives 2; erasing an earlier tip shifts the positions after it, so a returned one is
    // not lasting.
    const auto it = std::find(m_TutorialShownTips.begin(), m_TutorialShownTips.end(), tip);
    if (!seen) {
        if (it != m_TutorialShownTips.end()) m_TutorialShownTips.erase(it);
        return -1;
    }
    if (it != m_TutorialShownTips.end()) return static_cast<int32_t>(it - m_TutorialShownTips.begin());
    m_TutorialShownTips.push_back(tip);
    return static_cast<int32_t>(m_TutorialShownTips.size()) - 1;
}

void HSTProfile::SetPropMenuChoice(int32_t slot, const std::string& prop)
{
    m_Menu[slot] = prop;
}

void HSTProfile::GetPropMenuChoices(int32_t stageIndex, std::map<int32_t, std::string>& out) const
{
    const HSTPropMenuData& table = HSTPropMenuData::Instance();
    const int32_t count = static_cast<int32_t>(table.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        const HSTPropMenuInfo* entry = table.GetByIndex(i);
        // Both ends belong to the range: an entry from 5 until 10 applies at stages 5 and 10.
        if (!entry || entry->AvailableFromIndex > stageIndex || entry->AvailableUntilIndex < stageIndex) continue;
        const auto choice = m_Menu.find(entry->Slot);
        // Slots without a choice are left out, and whatever the map passed in already holds for
        // other slots stays, since it is not cleared.
        if (choice != m_Menu.end()) out[entry->Slot] = choice->second;
    }
}

void HSTProfile::SaveState(script::WriteLua& writer) const
{
    // The table and field names are the ones LoadState asks for; a name changed on one side alone
    // would load as its default.
    writer.BeginTable("Profile");
    writer.WriteString("m_ProfileImage", m_ProfileImage);
    writer.WriteString("m_Name", m_Name);
    writer.WriteString("m_LastVisitedLevel", m_LastVisitedLevel);
    writer.WriteInt("m_Money", m_Money);
    writer.WriteInt("m_Difficulty", m_Difficulty);
    writer.WriteInt("m_HighestStageUnlocked", m_HighestStageUnlocked);

    WriteNames(writer, "Upgrades", m_Upgrades, true);

    writer.BeginTable("Menu");
    for (const auto& [slot, prop] : m_Menu) {
        writer.BeginTable(nullptr);
        writer.WriteInt("Slot", slot);
        writer.WriteString("Selected", prop);
        writer.EndTable(true);
    }
    writer.EndTable(true);

    WriteNames(writer, "TutorialShownTips", m_TutorialShownTips, true);
    // The last field of the table, hence no separator after it.
    WriteNames(writer, "NewAchs", m_NewAchs, false);
    writer.EndTable(false);
}

bool HSTProfile::LoadState(script::ReadLua& reader)
{
    m_Upgrades.clear();
    m_TutorialShownTips.clear();
    m_Menu.clear();
    // A text without a "Profile" table is not an error: the three lists are empty by now and the
    // other members keep their values.
    if (!reader.PushTable("Profile")) return true;

    reader.GetString("m_ProfileImage", m_ProfileImage, "");
    reader.GetString("m_Name", m_Name, "");
    reader.GetString("m_LastVisitedLevel", m_LastVisitedLevel, "");
    reader.GetInt("m_Money", m_Money, 0);
    reader.GetInt("m_Difficulty", m_Difficulty, 0);
    reader.GetInt("m_HighestStageUnlocked", m_HighestStageUnlocked, 0);
    m_NewAchs.clear();
    // Brings stored values into range: a difficulty of -1 becomes 0, and a missing highest stage,
    // read as 0, becomes 1.
    m_Difficulty = std::clamp(m_Difficulty, 0, kMaxDifficulty);
    m_HighestStageUnlocked = std::max(m_HighestStageUnlocked, 1);
    // The current stage is not saved: a profile that has won a stage must not read as a new
    // game after a restart, so it takes the last stage it won.
    if (m_CurrentStage.empty() && m_HighestStageUnlocked > 1) {
        // With 8 as the highest unlocked stage, the last one won is 7.
        if (const HSTStageInfo* won = HSTStageData::Instance().FindByIndex(m_HighestStageUnlocked - 1))
            m_CurrentStage = won->Name.GetName();
    }

    // Names the upgrade table no longer knows are dropped, but only when the table could be read:
    // with the table broken every name would look unknown, and the next save would lose every
    // upgrade the player bought.
    const HSTUpgradeData& upgrades = HSTUpgradeData::Instance();
    const bool checkUpgrades = upgrades.HasReadRecords();
    ForEachEntry(reader, "Upgrades", [&] {
        std::string name;
        reader.GetString("Name", name, "");
        if (checkUpgrades ? upgrades.Find(name) != nullptr : !name.empty()) m_Upgrades.push_back(name);
    });
    if (!checkUpgrades && !m_Upgrades.empty()) {
        LOG_MSG(MSG_WARNING) << "The upgrade table could not be read; the profile keeps its " << m_Upgrades.size()
                             << " upgrades unchecked";
    }
    ForEachEntry(reader, "Menu", [&] {
        int32_t slot = -1;
        std::string prop;
        reader.GetInt("Slot", slot, -1);
        reader.GetString("Selected", prop, "");
        // An entry without a slot reads as -1 and is dropped, as is one without a prop. If a slot
        // occurs twice, the later entry wins.
        if (slot > 0 && !prop.empty()) m_Menu[slot] = prop;
    });
    ForEachEntry(reader, "TutorialShownTips", [&] {
        std::string name;
        reader.GetString("Name", name, "");
        const num::HashedName tip(name);
        // Drops repeated names, so each tip has one position for SetTipSeen to return.
        if (!HasSeenTip(tip)) m_TutorialShownTips.push_back(tip);
    });
    ForEachEntry(reader, "NewAchs", [&] {
        std::string name;
        reader.GetString("Name", name, "");
        m_NewAchs.emplace_back(name);
    });
    // Matches the push of "Profile"; ForEachEntry has already popped its own tables.
    reader.PopTable();
    return true;
}

} // namespace hst
