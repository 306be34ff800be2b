/*
 * Keeps the Lua state of one data file, and a process-wide list of the tables that can be read
 * again. Load fills state_, the getters reach into it through GetTable, and CloseState ends it, so
 * values must be read between the two. The registry holds plain pointers under its mutex, which is
 * why a holder takes itself off the list in its destructor.
 */
#include "core/state_holder.h"

#include "core/load_progress.h"
#include "core/log.h"
#include "core/scripthelper.h"

namespace script {

StateHolder::~StateHolder()
{
    // Does nothing for a holder that did not register, so the destructor need not know.
    DataTableRegistry::GetInstance().Unregister(this);
    CloseState();
}

DataTableRegistry& DataTableRegistry::GetInstance()
{
    // Never destroyed: tables that are statics themselves leave it at exit.
    static DataTableRegistry* registry = new DataTableRegistry;
    return *registry;
}

void DataTableRegistry::Register(StateHolder* table, const std::string& file)
{
    if (!table) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.table == table) return;
    }
    entries_.push_back({table, file});
}

void DataTableRegistry::Unregister(StateHolder* table)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [&](const Entry& entry) { return entry.table == table; });
}

bool DataTableRegistry::IsRegistered(const StateHolder* table) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.table == table) return true;
    }
    return false;
}

size_t DataTableRegistry::ReloadAll()
{
    std::vector<Entry> tables;
    {
        // Not held while loading: a table's load may log, or look another table up.
        std::lock_guard<std::mutex> lock(mutex_);
        // std::mutex is not recursive, so a Load that calls Register again would deadlock if the
        // lock were still held.
        tables = entries_;
    }
    for (const Entry& entry : tables) {
        LOG_MSG(MSG_COMMENT) << "Reloading data table " << entry.file;
        entry.table->Load();
    }
    // Counts the calls: the argument-less Load returns nothing, so a table whose file failed is
    // counted too.
    return tables.size();
}

bool StateHolder::Load(const std::string& path)
{
    // A second load must not leak the state of the first.
    CloseState();
    state_ = ScriptHelper::NewState(false);
    if (!state_ || !ScriptHelper::DoFile(state_, path, false)) {
        LOG_MSG(MSG_ERROR) << "Unable to load Script from " << path << "!";
        // LoadTable ignores the returned bool and tests HasState, so a failed file must leave no
        // state behind.
        CloseState();
        return false;
    }
    return true;
}

LuaObject StateHolder::GetTable(const std::string& name) const
{
    if (!state_) {
        LOG_MSG(MSG_WARNING) << "Unable to find Object " << name << " : Invalid script file";
        return LuaObject();
    }
    return ScriptHelper::GetGlobal(state_, name);
}

void StateHolder::CloseState()
{
    if (!state_) return;
    ScriptHelper::DestroyState(state_);
    // Makes a second call, such as the one in the destructor, a no-op.
    state_ = nullptr;
}

int32_t StateHolder::GetInt(const std::string& table, const std::string& key, int32_t def) const
{
    return ScriptHelper::GetTableInt(GetTable(table), key, def);
}

bool StateHolder::GetBool(const std::string& table, const std::string& key, bool def) const
{
    return ScriptHelper::GetTableBool(GetTable(table), key, def);
}

std::string StateHolder::GetString(const std::string& table, const std::string& key, const std::string& def) const
{
    return ScriptHelper::GetTableString(GetTable(table), key, def);
}

void StateHolder::NotifyLoadProgress()
{
    util::LoadProgress::GetInstance().Notify();
}

} // namespace script
