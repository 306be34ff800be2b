// Read-only data tables built from Lua files: a holder runs one file into a state of its
// own, a derived table turns the array entries of one global table into records keyed by
// name, and then the state is closed so that only the records stay.
#pragma once

#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/load_progress.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/named_set.h"

namespace script {

class StateHolder {
public:
    StateHolder() = default;
    virtual ~StateHolder();
    StateHolder(const StateHolder&) = delete;
    StateHolder& operator=(const StateHolder&) = delete;

    // Derived tables name their file and table here and build themselves.
    virtual void Load() {}

    // Runs the file (lower-cased) into a fresh state without standard libraries; a state
    // held before is closed first. On failure the holder has no state.
    bool Load(const std::string& path);
    // The global of that name; nil (and a warning) without a state.
    LuaObject GetTable(const std::string& name) const;
    void CloseState();

    // A field of a global table, or the default when the table or field is missing.
    int32_t GetInt(const std::string& table, const std::string& key, int32_t def) const;
    bool GetBool(const std::string& table, const std::string& key, bool def) const;
    std::string GetString(const std::string& table, const std::string& key, const std::string& def) const;

    // Lets the loading screen redraw while tracking is on.
    static void NotifyLoadProgress();

    lua_State* GetState() const { return state_; }
    bool HasState() const { return state_ != nullptr; }

private:
    lua_State* state_ = nullptr;
};

// The data tables that can be read again while the program runs, so that an edited file shows
// without a restart: a table registers on its first load and leaves when it is destroyed. Only
// tables whose records no one keeps pointers to register, since a reload deletes them.
class DataTableRegistry {
public:
    static DataTableRegistry& GetInstance();

    // A table registered twice stays once, at its first place.
    void Register(StateHolder* table, const std::string& file);
    void Unregister(StateHolder* table);
    bool IsRegistered(const StateHolder* table) const;
    // Loads every registered table again (its argument-less Load), in registration order.
    // Returns how many were reloaded.
    size_t ReloadAll();

private:
    struct Entry {
        StateHolder* table;
        std::string file;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

template <class T>
class StateDataAbstract : public StateHolder {
public:
    using StateHolder::Load;

    StateDataAbstract() { records_.SetLogDuplicates(true); }
    ~StateDataAbstract() override = default;

    // Reads the table elements of the global table's list (at most kMaxListEntries) into
    // records through ParseEntry. True when the set holds more records afterwards than before.
    bool LoadTable(const std::string& path, const std::string& tableName, bool clearFirst);

    T* Find(const std::string& name) const { return records_.Find(name); }
    T* Find(const num::HashedName& name) const
    {
        return records_.FindByKey(static_cast<uint32_t>(name.GetHash()));
    }
    // The i-th record in the set's own order; null out of range.
    T* GetByIndex(int32_t index) const;
    size_t GetCount() const { return records_.GetCount(); }

    const num::NamedSet<T*>& GetRecords() const { return records_; }

protected:
    // Reads one entry (a table) and adds its record with AddRecord.
    virtual void ParseEntry(const LuaObject& entry) = 0;

    // Adds the record under its name; an empty or taken name deletes it again.
    bool AddRecord(const std::string& name, T* record);

    num::NamedSet<T*> records_;
};

// ---- StateDataAbstract<T> ----------------------------------------------------------------

template <class T>
bool StateDataAbstract<T>::LoadTable(const std::string& path, const std::string& tableName, bool clearFirst)
{
    if (clearFirst) records_.Clear();
    const size_t before = records_.GetCount();

    Load(path);
    if (!HasState()) {
        NotifyLoadProgress();
        return false;
    }
    try {
        const LuaObject table = GetTable(tableName);
        if (!table.IsTable()) return false;

        // A table of n fields of any key is read at the indexes 1 .. n, so a gap in the list
        // does not end it ({[1]=a, [3]=b, x=1} reads a and b).
        const int fields = table.GetCount();
        records_.Reserve(records_.GetCount() + ListLengthHint(table));
        for (int i = 1; i <= fields; ++i) {
            const LuaObject entry = table.GetByIndex(i);
            if (i > kMaxListEntries) {
                LogListCut(tableName + " in " + path, kMaxListEntries);
                break;
            }
            if (!entry.IsTable()) continue;
            ParseEntry(entry);
            if (util::LoadProgress::GetInstance().IsPerEntry()) NotifyLoadProgress();
        }
    } catch (const std::bad_alloc&) {
        // The records read so far stay; only this load fails.
        LOG_MSG(MSG_ERROR) << "Out of memory while reading " << tableName << " from " << path;
        CloseState();
        NotifyLoadProgress();
        return false;
    }
    NotifyLoadProgress();
    return records_.GetCount() > before;
}

template <class T>
T* StateDataAbstract<T>::GetByIndex(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= records_.GetCount()) return nullptr;
    auto it = records_.begin();
    for (int32_t i = 0; i < index; ++i) ++it;
    return it->second;
}

template <class T>
bool StateDataAbstract<T>::AddRecord(const std::string& name, T* record)
{
    if (name.empty() || !records_.Add(name, record)) {
        delete record;
        return false;
    }
    return true;
}

} // namespace script
