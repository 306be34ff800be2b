/*
 * Reads two Lua tables into rows and keeps pointers to them in load order beside the records of
 * the base class. Both tables work alike: the first Instance call builds the object and runs Load,
 * LoadFile resets the order and the counter before LoadTable reads the file, and ParseEntry turns
 * one table entry into one row. The counter gives a row its load position, stored as id in one
 * table and as position, which is also the key, in the other. The table check looks into the
 * script state, so it has to come before CloseState.
 */
#include "gameflow/screens/achievement_data.h"

#include <memory>

#include "core/log.h"
#include "core/named_set.h"
#include "core/scripthelper.h"

namespace gameflow {

namespace {

// A file that runs but lacks its table is as empty as a missing one; say so.
void AchievementDataCheckTable(const script::StateHolder& holder, const char* table, const std::string& path)
{
    // Without a state there is nothing to look into, so that case passes quietly here and the
    // warning is kept for a file that did run.
    if (holder.HasState() && !holder.GetTable(table).IsTable()) {
        LOG_MSG(MSG_WARNING) << "Unable to find Object " << table << " in " << path;
    }
}

int32_t AchievementDataHashOf(const std::string& text)
{
    // Empty text gives -1, the value the hash fields start with, instead of the hash of an empty
    // string.
    return text.empty() ? -1 : static_cast<int32_t>(num::HashName(text, true));
}

} // namespace

// ---- AchievementData -----------------------------------------------------------------------

AchievementData& AchievementData::Instance()
{
    // The lambda runs once, on the first call. Load must not call Instance itself, because the
    // static is still being initialised at that point.
    static const std::unique_ptr<AchievementData> table = [] {
        auto t = std::make_unique<AchievementData>();
        t->Load();
        return t;
    }();
    return *table;
}

void AchievementData::Load()
{
    LoadFile(kFileName);
}

bool AchievementData::LoadFile(const std::string& path)
{
    // Emptied before the table is read again, so that ordered_ holds no pointer to a row of the
    // earlier load.
    ordered_.clear();
    loadCounter_ = 0;
    const bool read = LoadTable(path, kTableName, true);
    AchievementDataCheckTable(*this, kTableName, path);
    CloseState();
    return read;
}

void AchievementData::ParseEntry(const script::LuaObject& entry)
{
    using script::ScriptHelper;
    auto* info = new AchievementInfo;
    info->name = ScriptHelper::GetTableString(entry, "Name", "");
    info->hash = AchievementDataHashOf(info->name);
    info->levels = ScriptHelper::GetTableInt(entry, "Levels", 1);
    info->header = ScriptHelper::GetTableString(entry, "Header", "");
    info->body = ScriptHelper::GetTableString(entry, "Body", "");
    info->icon = ScriptHelper::GetTableString(entry, "Icon", "");
    info->sound = ScriptHelper::GetTableString(entry, "Sound", "");
    info->googleId = ScriptHelper::GetTableString(entry, "GoogleID", "");
    info->priority = ScriptHelper::GetTableInt(entry, "Priority", -1);
    info->hidden = ScriptHelper::GetTableBool(entry, "Hidden", false);
    info->group = ScriptHelper::GetTableString(entry, "Group", "");
    info->groupHash = AchievementDataHashOf(info->group);
    info->reward = ScriptHelper::GetTableString(entry, "Reward", "");
    num::SplitIndexedNames(ScriptHelper::GetTableString(entry, "Loot", ""), info->loot);
    info->points = ScriptHelper::GetTableInt(entry, "Points", 0);
    // A refused duplicate still uses up its id.
    info->id = loadCounter_++;
    // The key is a copy and so does not depend on info once the row is handed over. Only an
    // accepted row enters ordered_.
    const std::string key = info->name;
    if (AddRecord(key, info)) ordered_.push_back(info);
}

AchievementInfo* AchievementData::FindById(int32_t id) const
{
    // A scan instead of ordered_[id], because ids can have gaps: if the second of three entries is
    // refused, the rows carry ids 0 and 2, and id 2 sits at index 1.
    for (AchievementInfo* row : ordered_) {
        if (row->id == id) return row;
    }
    return nullptr;
}

// ---- AchievementTriggerData ----------------------------------------------------------------

AchievementTriggerData& AchievementTriggerData::Instance()
{
    static const std::unique_ptr<AchievementTriggerData> table = [] {
        auto t = std::make_unique<AchievementTriggerData>();
        t->Load();
        return t;
    }();
    return *table;
}

void AchievementTriggerData::Load()
{
    LoadFile(kFileName);
}

bool AchievementTriggerData::LoadFile(const std::string& path)
{
    ordered_.clear();
    loadCounter_ = 0;
    const bool read = LoadTable(path, kTableName, true);
    AchievementDataCheckTable(*this, kTableName, path);
    CloseState();
    return read;
}

void AchievementTriggerData::ParseEntry(const script::LuaObject& entry)
{
    using script::ScriptHelper;
    auto* info = new AchievementTriggerInfo;
    num::ParseIndexedName(ScriptHelper::GetTableString(entry, "Name", ""), info->name);
    // Levels count from 1, so an index of 0 or below, such as a written [0], becomes level 1.
    if (info->name.index < 1) info->name.index = 1;
    num::SplitIndexedNames(ScriptHelper::GetTableString(entry, "Achievement", ""), info->achievement);
    num::SplitNames(ScriptHelper::GetTableString(entry, "KeywordsInc", ""), info->keywordsInc);
    num::SplitNames(ScriptHelper::GetTableString(entry, "KeywordsEx", ""), info->keywordsEx);
    num::SplitIndexedNames(ScriptHelper::GetTableString(entry, "CounterAbove", ""), info->counterAbove);
    num::SplitIndexedNames(ScriptHelper::GetTableString(entry, "CounterBelow", ""), info->counterBelow);
    num::SplitIndexedNames(ScriptHelper::GetTableString(entry, "TimerAbove", ""), info->timerAbove);
    num::SplitIndexedNames(ScriptHelper::GetTableString(entry, "TimerBelow", ""), info->timerBelow);
    num::SplitNames(ScriptHelper::GetTableString(entry, "TriggerIncCounter", ""), info->triggerIncCounter);
    num::SplitNames(ScriptHelper::GetTableString(entry, "TriggerDecCounter", ""), info->triggerDecCounter);
    num::SplitNames(ScriptHelper::GetTableString(entry, "TriggerSetKeyword", ""), info->triggerSetKeyword);
    info->reward = ScriptHelper::GetTableString(entry, "Reward", "");
    info->position = loadCounter_++;
    // Rows are keyed by position, so two triggers of one achievement both stay.
    if (records_.AddByKey(static_cast<uint32_t>(info->position), info)) {
        ordered_.push_back(info);
    } else {
        // A refused row was not taken over by records_ and is still owned here. An accepted one
        // belongs to records_, and ordered_ only borrows it.
        delete info;
    }
}

} // namespace gameflow
