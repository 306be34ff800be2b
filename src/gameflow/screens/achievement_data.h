// The two read-only achievement tables: "infos/achievements.lua" lists the achievements
// (global table "Achievements"), "infos/achievementtriggers.lua" the rules that award them
// (global table "AchievementTriggers"). Missing keys, or values of another type, take the
// defaults given with the fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/state_holder.h"

namespace gameflow {

struct AchievementInfo {
    int32_t hash = -1;           // of name, case-insensitive; -1 when empty
    std::string name;            // "Name"
    int32_t levels = 1;          // "Levels"
    std::string header;          // "Header": text key of the title
    std::string body;            // "Body": text key of the description
    std::string icon;            // "Icon": image name, optionally name[locked|achieved]
    std::string sound;           // "Sound": played when the award popup shows it
    std::string googleId;        // "GoogleID"
    int32_t priority = -1;       // "Priority": higher values show first
    bool hidden = false;         // "Hidden": listed only once achieved
    int32_t groupHash = -1;      // of group; -1 when empty
    std::string group;           // "Group"
    std::string reward;          // "Reward"
    num::IndexedNameList loot;   // "Loot"
    int32_t points = 0;          // "Points"
    int32_t id = 0;              // 0-based position in load order
};

struct AchievementTriggerInfo {
    num::IndexedName name;                 // the achievement awarded, its level in brackets (at least 1)
    num::IndexedNameList achievement;      // needed at this trigger's level; brackets not read
    num::HashedNameList keywordsInc;       // all set
    num::HashedNameList keywordsEx;        // none set
    num::IndexedNameList counterAbove;     // counter >= bound
    num::IndexedNameList counterBelow;     // counter <= bound
    num::IndexedNameList timerAbove;       // running timer > bound (seconds)
    num::IndexedNameList timerBelow;       // running timer < bound
    num::HashedNameList triggerIncCounter; // raised by 1 on firing
    num::HashedNameList triggerDecCounter; // lowered by 1 on firing
    num::HashedNameList triggerSetKeyword; // set on firing
    std::string reward;                    // "Reward"; carried
    int32_t position = 0;                  // 0-based load position, the row's key
};

class AchievementData : public script::StateDataAbstract<AchievementInfo> {
public:
    static constexpr const char* kFileName = "infos/achievements.lua";
    static constexpr const char* kTableName = "Achievements";

    // Built and loaded on first call; released at exit.
    static AchievementData& Instance();

    AchievementData() = default;

    void Load() override;
    // Reads a file afresh (the rows read before go) and closes the state.
    bool LoadFile(const std::string& path);

    // The first row in load order whose id is id; null when none.
    AchievementInfo* FindById(int32_t id) const;
    // The rows in load order.
    const std::vector<AchievementInfo*>& GetRows() const { return ordered_; }
    // One past the largest id handed out (refused duplicates use up an id too).
    int32_t GetLoadCounter() const { return loadCounter_; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    std::vector<AchievementInfo*> ordered_;
    int32_t loadCounter_ = 0;
};

class AchievementTriggerData : public script::StateDataAbstract<AchievementTriggerInfo> {
public:
    static constexpr const char* kFileName = "infos/achievementtriggers.lua";
    static constexpr const char* kTableName = "AchievementTriggers";

    static AchievementTriggerData& Instance();

    AchievementTriggerData() = default;

    void Load() override;
    bool LoadFile(const std::string& path);

    // The triggers in load order, the order in which they are evaluated.
    const std::vector<AchievementTriggerInfo*>& GetTriggers() const { return ordered_; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    std::vector<AchievementTriggerInfo*> ordered_;
    int32_t loadCounter_ = 0;
};

} // namespace gameflow
