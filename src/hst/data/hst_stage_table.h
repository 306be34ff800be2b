// The stages of the game: level and waypoint files, time, item and order limits, star scores,
// spawning and queues, customers and actors, what they hide, and their event.
#pragma once

#include <cstdint>
#include <string>

#include "hst/data/hst_data_table.h"

namespace hst {

struct HSTStageInfo {
    num::HashedName Name;
    int32_t Index = 0;
    num::NamedValueList PreConditions;
    std::string LevelFile;
    std::string Logic;
    std::string WaypointsFile;
    std::string LevelUISprite;
    float Time = 100.0f;
    int32_t MaxItems = 4;
    int32_t MaxItemsPerOrder = 4;
    int32_t MaxOrderCount = 2;
    int32_t Score1Star = 10;
    int32_t Score2Star = 100;
    int32_t Score3Star = 1000;
    int32_t Score4Star = 1200;
    int32_t Score5Star = 1500;
    int32_t SpawnInterval = 5;
    int32_t MaxQueue = 3;
    num::HashedName QueueDir;
    num::IndexedNameList Customers;
    num::HashedNameList HideDecos;
    num::HashedNameList HideProps;
    num::IndexedNameList Actors;
    num::HashedNameList ServiceProps;
    num::HashedNameList RelatedMapDecalIDs;
    bool NoSpawn = false;
    num::HashedName Event;
    std::string BGScene;
    num::NamedValueList OrderFrequencyModifier;
};

class HSTStageData : public HSTDataTable<HSTStageData, HSTStageInfo> {
public:
    static constexpr const char* kFile = "infos/stages.lua";
    static constexpr const char* kTable = "Stages";

    // Starts the highest index over, then reads the file.
    void Load() override;

    // The first record in the set's order with this index; null when none has it.
    const HSTStageInfo* FindByIndex(int32_t index) const;
    // The highest index of the load (0 when none is above 0) and the first stage in file order
    // that has it (null when the highest index is 0).
    int32_t GetMaxIndex() const { return MaxIndex; }
    const HSTStageInfo* GetLastStage() const { return LastStage; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    int32_t MaxIndex = 0;
    const HSTStageInfo* LastStage = nullptr;
};

} // namespace hst
