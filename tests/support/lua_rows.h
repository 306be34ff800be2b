// Reading demo data tables in tests: the rows of an array table and a string field.
#pragma once

#include <string>
#include <vector>

#include "core/lua_state.h"

namespace testsupport {

// The rows of an array table, in order, up to the first gap.
inline std::vector<script::LuaObject> LuaRows(const script::LuaObject& array)
{
    std::vector<script::LuaObject> rows;
    for (int i = 1;; ++i) {
        script::LuaObject row = array.GetByIndex(i);
        if (row.IsNil()) break;
        rows.push_back(row);
    }
    return rows;
}

// A string field; empty when missing or not a string.
inline std::string LuaString(const script::LuaObject& table, const char* key)
{
    const script::LuaObject value = table.GetByName(key);
    return value.IsString() ? value.GetString() : std::string();
}

} // namespace testsupport
