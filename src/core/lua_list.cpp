/*
 * Copies a table's leading entries into LuaObject values through raw reads, so no metamethod runs.
 */
#include "core/lua_list.h"

namespace script {

std::vector<LuaObject> ListEntries(const LuaObject& table, int limit)
{
    std::vector<script::LuaObject> out;
    lua_State* L = table.GetState();
    if (L == nullptr || !table.IsTable()) return out;
    script::LuaStackGuard guard(L);
    if (!table.Push()) return out;
    const int index = lua_gettop(L);
    for (int i = 1; i <= limit; ++i) {
        lua_rawgeti(L, index, i);
        // Skips the pop below, leaving the nil above the table for guard to clear.
        if (lua_isnil(L, -1)) break;
        out.emplace_back(L, -1);
        lua_pop(L, 1);
    }
    return out;
}

} // namespace script
