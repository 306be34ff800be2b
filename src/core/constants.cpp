/*
 * Loads a Lua table of named numbers once and answers lookups from the copied records. The first
 * lookup with a name builds the single instance, whose constructor reads the file and then closes
 * the Lua state. Names that were not recorded fall back to the caller's default.
 */
#include "core/constants.h"

#include <cmath>
#include <new>

#include "core/log.h"
#include "core/scripthelper.h"

namespace script {

namespace {

// Holding a pointer rather than the object lets ResetForTests destroy it and GetInstance build a
// new one.
std::unique_ptr<ScriptConstants>& Instance()
{
    static std::unique_ptr<ScriptConstants> instance;
    return instance;
}

} // namespace

float ScriptConstants::Get(const char* name, float def)
{
    // A null name is answered before the instance is touched, so it does not trigger the load.
    if (!name) return def;
    const ValueSet* record = GetInstance().values_.Find(name);
    return record ? record->data : def;
}

float ScriptConstants::Get(const std::string& name, float def)
{
    return Get(name.c_str(), def);
}

double ScriptConstants::GetDouble(const char* name, double def)
{
    if (!name) return def;
    const ValueSet* record = GetInstance().values_.Find(name);
    return record ? record->precise : def;
}

ScriptConstants& ScriptConstants::GetInstance()
{
    auto& instance = Instance();
    if (!instance) instance = std::make_unique<ScriptConstants>();
    return *instance;
}

void ScriptConstants::ResetForTests()
{
    Instance().reset();
}

ScriptConstants::ScriptConstants()
{
    Load();
    // The records hold copies, so lookups do not need the Lua state any more.
    CloseState();
}

ScriptConstants::~ScriptConstants() = default;

void ScriptConstants::Load()
{
    try {
        ReadFile();
    } catch (const std::bad_alloc&) {
        // Every constant not read by now gives its default.
        LOG_MSG(MSG_ERROR) << "Out of memory while reading " << kFileName;
        CloseState();
    }
}

void ScriptConstants::ReadFile()
{
    StateHolder::Load(kFileName);
    // Emptied even when the load failed, so a reload never leaves old values behind.
    values_.Clear();
    if (!HasState()) return;

    const LuaObject table = GetTable(kTableName);
    if (!table.IsTable()) return;

    // Nothing runs while the entries are read, so the table cannot change under the loop.
    const int count = ListLength(table, std::string(kTableName) + " in " + kFileName);
    // Lua lists start at 1, hence the inclusive bound.
    for (int i = 1; i <= count; ++i) {
        const LuaObject entry = table.GetByIndex(i);
        if (!entry.IsTable()) continue;
        const std::string name = ScriptHelper::GetTableString(entry, "Name", "");
        if (name.empty()) continue;
        // Owned here until the set accepts it; a duplicate name or an early continue frees it.
        auto record = std::make_unique<ValueSet>();
        record->value = ScriptHelper::GetTableString(entry, "ValueStr", "");
        record->precise = ScriptHelper::GetTableDouble(entry, "Data", 0.0);
        record->data = ToFloatValue(record->precise);
        // An entry that names a constant without giving it any value defines nothing.
        if (record->value.empty() && std::fabs(record->data) <= 0.00001f &&
            entry.GetByName("ValueStr").IsNil() && entry.GetByName("Data").IsNil()) {
            // An explicit Data of 0 does not end up here, because it is not nil: it is recorded,
            // and Get returns 0 instead of the default.
            continue;
        }
        // The first entry of a name wins.
        if (values_.Add(name, record.get())) record.release();
    }
}

} // namespace script
