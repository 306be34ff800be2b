// One player's progress: name and picture, money, difficulty, the highest unlocked stage,
// upgrades, prop-menu choices, seen tips and new achievements. Per-level results are keywords
// of the current profile's set in the save data, named after the level.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/hashed_name.h"

namespace script {
class ReadLua;
class WriteLua;
}

namespace hst {

class HSTProfile {
public:
    // Stages above this index never unlock further.
    static constexpr int32_t kLastUnlockingStage = 60;
    static constexpr int32_t kMaxDifficulty = 2;

    HSTProfile() = default;
    virtual ~HSTProfile() = default;
    HSTProfile(const HSTProfile&) = delete;
    HSTProfile& operator=(const HSTProfile&) = delete;

    virtual bool IsStageUnlocked(const std::string& stage) const;
    // Reads the table "Profile"; a missing table leaves the fields as they are.
    virtual bool LoadState(script::ReadLua& reader);
    virtual void SaveState(script::WriteLua& writer) const;
    // Records the play when it beats the stored one and unlocks the next stage on a pass.
    virtual void CompleteLevel(const std::string& level, int32_t score, int32_t served, int32_t lost,
                               int32_t difficulty, bool passed);

    // World map: whether the player may enter the stage at all; the framework allows every one.
    virtual bool GetStageAccess(const std::string& stage) const { return true; }

    bool IsLevelPassed(const std::string& stage) const;
    bool IsRegionUnlocked(int32_t position) const;

    int32_t GetHighScore(const std::string& level) const;
    // The best score; the out-values are filled only when it is above 0.
    int32_t GetLevelRecord(const std::string& level, int32_t& served, int32_t& lost, int32_t& difficulty) const;
    void SetLevelRecord(const std::string& level, int32_t score, int32_t served, int32_t lost, int32_t difficulty);
    int32_t GetLevelValue(const std::string& level, const std::string& key) const;
    void SetLevelValue(const std::string& level, const std::string& key, int32_t value);
    // Every "level.key" keyword of the current set, as key and value.
    void GetLevelValues(const std::string& level, num::IndexedNameList& out) const;
    bool IsLevelComplete(const std::string& level) const;
    void SetLevelComplete(const std::string& level);

    bool HasUpgrade(const std::string& name) const;
    void AddUpgrade(const std::string& name);
    void RemoveUpgrade(const std::string& name);
    const std::vector<std::string>& GetUpgrades() const { return m_Upgrades; }

    // A positive amount also counts towards the achievement counter of coins earned.
    void AddMoney(int32_t amount);

    bool HasSeenTip(const num::HashedName& tip) const;
    // Seen: appends unless present and answers its position; unseen: removes it (-1).
    int32_t SetTipSeen(const num::HashedName& tip, bool seen);
    void ClearSeenTips() { m_TutorialShownTips.clear(); }
    const std::vector<num::HashedName>& GetSeenTips() const { return m_TutorialShownTips; }

    void SetPropMenuChoice(int32_t slot, const std::string& prop);
    // The choices of the prop-menu entries available at the stage index, by slot.
    void GetPropMenuChoices(int32_t stageIndex, std::map<int32_t, std::string>& out) const;
    const std::map<int32_t, std::string>& GetMenuChoices() const { return m_Menu; }

    std::vector<num::HashedName>& GetNewAchievements() { return m_NewAchs; }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetProfileImage() const { return m_ProfileImage; }
    void SetProfileImage(const std::string& image) { m_ProfileImage = image; }
    const std::string& GetLastVisitedLevel() const { return m_LastVisitedLevel; }
    void SetLastVisitedLevel(const std::string& level) { m_LastVisitedLevel = level; }
    int32_t GetMoney() const { return m_Money; }
    void SetMoney(int32_t money) { m_Money = money; }
    int32_t GetDifficulty() const { return m_Difficulty; }
    void SetDifficulty(int32_t difficulty) { m_Difficulty = difficulty; }
    // The stage the level took on last.
    const std::string& GetCurrentStage() const { return m_CurrentStage; }
    void SetCurrentStage(const std::string& stage) { m_CurrentStage = stage; }
    int32_t GetHighestStageUnlocked() const { return m_HighestStageUnlocked; }
    void SetHighestStageUnlocked(int32_t index) { m_HighestStageUnlocked = index; }

protected:
    std::string m_ProfileImage;
    std::string m_Name;
    std::string m_LastVisitedLevel;
    std::string m_CurrentStage;
    int32_t m_Money = 0;
    int32_t m_Difficulty = 0;
    int32_t m_HighestStageUnlocked = 1;
    std::vector<std::string> m_Upgrades;
    std::map<int32_t, std::string> m_Menu;
    std::vector<num::HashedName> m_TutorialShownTips;
    std::vector<num::HashedName> m_NewAchs;
};

} // namespace hst
