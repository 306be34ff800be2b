/*
 * Reads the stage entries and, while loading, tracks the highest index and the stage that carries
 * it. Load resets both values before the base reads the file, and ParseEntry raises them as
 * records are kept. FindByIndex searches the same records afterwards.
 */
#include "hst/data/hst_stage_table.h"

namespace hst {

void HSTStageData::Load()
{
    // A maximum left from an earlier load would keep lower-numbered new stages from becoming
    // LastStage.
    MaxIndex = 0;
    LastStage = nullptr;
    HSTDataTable::Load();
}

void HSTStageData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTStageInfo;
    info->Name = ReadName(entry, "Name");
    info->Index = ReadInt(entry, "Index", 0);
    info->PreConditions = ReadNamedValues(entry, "PreConditions");
    info->LevelFile = ReadText(entry, "LevelFile");
    info->Logic = ReadText(entry, "Logic");
    info->WaypointsFile = ReadText(entry, "WaypointsFile");
    info->LevelUISprite = ReadText(entry, "LevelUISprite");
    info->Time = ReadFloat(entry, "Time", 100.0f);
    info->MaxItems = ReadInt(entry, "MaxItems", 4);
    info->MaxItemsPerOrder = ReadInt(entry, "MaxItemsPerOrder", 4);
    info->MaxOrderCount = ReadInt(entry, "MaxOrderCount", 2);
    // Each threshold falls back on its own: an entry giving just Score1Star = 500 still gets 100
    // for Score2Star.
    info->Score1Star = ReadInt(entry, "Score1Star", 10);
    info->Score2Star = ReadInt(entry, "Score2Star", 100);
    info->Score3Star = ReadInt(entry, "Score3Star", 1000);
    info->Score4Star = ReadInt(entry, "Score4Star", 1200);
    info->Score5Star = ReadInt(entry, "Score5Star", 1500);
    info->SpawnInterval = ReadInt(entry, "SpawnInterval", 5);
    info->MaxQueue = ReadInt(entry, "MaxQueue", 3);
    info->QueueDir = ReadName(entry, "QueueDir", "up");
    info->Customers = ReadIndexedNames(entry, "Customers");
    info->HideDecos = ReadNameList(entry, "HideDecos");
    info->HideProps = ReadNameList(entry, "HideProps");
    info->Actors = ReadIndexedNames(entry, "Actors");
    info->ServiceProps = ReadNameList(entry, "ServiceProps");
    info->RelatedMapDecalIDs = ReadNameList(entry, "RelatedMapDecalIDs");
    info->NoSpawn = ReadFlag(entry, "NoSpawn", false);
    info->Event = ReadName(entry, "Event");
    info->BGScene = ReadText(entry, "BGScene");
    info->OrderFrequencyModifier = ReadNamedValues(entry, "OrderFrequencyModifier");

    const int32_t index = info->Index;
    if (!AddRecord(info->Name.GetName(), info)) return;
    // A dropped record never becomes the last stage; of equal indexes the first one stays.
    if (index > MaxIndex) {
        // Indexes 3, 7, 7, 5 in file order leave MaxIndex at 7 and LastStage at the first 7. As
        // the maximum starts at 0, a stage with index 0 or below never becomes LastStage.
        MaxIndex = index;
        LastStage = info;
    }
}

// Scans the records one by one. An entry without Index counts as 0, so searching for 0 can find
// it.
const HSTStageInfo* HSTStageData::FindByIndex(int32_t index) const
{
    for (const auto& [key, info] : records_) {
        if (info->Index == index) return info;
    }
    return nullptr;
}

} // namespace hst
