// The registry of the framework's 27 data tables: their files, which the game builds at
// start-up, and which the developer reload reads again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/state_holder.h"

namespace hst {

struct HSTDataTableEntry {
    const char* className;
    const char* file;
    const char* luaTable;
    bool atStartup;   // built by the game's preload
    bool reloads;     // read again by the developer reload
    bool cutscenes;   // built and reloaded after the others
    script::StateHolder& (*instance)();
    size_t (*count)();
};

// Every table, in alphabetical order of its class.
std::span<const HSTDataTableEntry> GetDataTableRegistry();

// The start-up order: the tables marked for start-up in registry order, then the cutscene
// table and the cutscene trigger table.
std::span<const HSTDataTableEntry* const> GetPreloadOrder();
// Builds the table at that place of the preload order (a table already built stays as it is)
// and logs its record count. False past the end.
bool PreloadDataTable(size_t position);

// Readers keep record pointers while a level runs, so the tables are read again only while
// none is held. A level holds one of these while it is alive.
class DataTableReloadBlock {
public:
    DataTableReloadBlock();
    ~DataTableReloadBlock();
    DataTableReloadBlock(const DataTableReloadBlock&) = delete;
    DataTableReloadBlock& operator=(const DataTableReloadBlock&) = delete;

    static bool IsHeld();
};

// Reads the reloadable tables again, in registry order, the cutscene tables last. Refused
// (a log line, false) while a reload block is held.
bool ReloadDataTables();

// Joins the engine's reload of data tables (the developer key), once.
void RegisterDataTableReload();

} // namespace hst
