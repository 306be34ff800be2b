// Reading list tables from Lua data: the real entries 1, 2, ... up to the first nil, never
// more than a fixed number, so a list with holes or a huge length cannot run the reader away.
#pragma once

#include <vector>

#include "core/lua_state.h"

namespace script {

// The most entries read from one list of a data file.
inline constexpr int kMaxListEntries = 4096;

// The elements of a list table in order; empty for anything that is not a table.
std::vector<LuaObject> ListEntries(const LuaObject& table, int limit = kMaxListEntries);

} // namespace script
