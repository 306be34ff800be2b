/*
 * Wraps the script helper's typed lookups and builds the richer readers on top of them. Names,
 * lists and named values all start from ReadText and are then split or parsed, so they share its
 * treatment of a missing or non-text value.
 */
#include "hst/data/hst_data_table.h"

#include "core/scripthelper.h"

namespace hst {

using script::LuaObject;
using script::ScriptHelper;

std::string ReadText(const LuaObject& entry, const char* key, const char* def)
{
    return ScriptHelper::GetTableString(entry, key, def);
}

int32_t ReadInt(const LuaObject& entry, const char* key, int32_t def)
{
    return ScriptHelper::GetTableInt(entry, key, def);
}

float ReadFloat(const LuaObject& entry, const char* key, float def)
{
    return ScriptHelper::GetTableFloat(entry, key, def);
}

bool ReadFlag(const LuaObject& entry, const char* key, bool def)
{
    return ScriptHelper::GetTableBool(entry, key, def);
}

// The default is hashed just like text from the file, so an absent key without a default gives a
// name with empty text.
num::HashedName ReadName(const LuaObject& entry, const char* key, const char* def)
{
    return num::HashedName(ReadText(entry, key, def));
}

num::HashedNameList ReadNameList(const LuaObject& entry, const char* key)
{
    num::HashedNameList out;
    num::SplitNames(ReadText(entry, key), out);
    return out;
}

num::IndexedNameList ReadIndexedNames(const LuaObject& entry, const char* key)
{
    num::IndexedNameList out;
    num::SplitIndexedNames(ReadText(entry, key), out);
    return out;
}

// The default runs through the same parser as the file's text, so it has to be written in the same
// syntax.
num::NamedValue ReadNamedValue(const LuaObject& entry, const char* key, const char* def)
{
    num::NamedValue out;
    num::ParseNamedValue(ReadText(entry, key, def), out);
    return out;
}

num::NamedValueList ReadNamedValues(const LuaObject& entry, const char* key)
{
    num::NamedValueList out;
    num::SplitNamedValues(ReadText(entry, key), out);
    return out;
}

// The numbers are expected inside one string. A bare Lua number is not text, so it is read as the
// empty default.
std::vector<int32_t> ReadInts(const LuaObject& entry, const char* key)
{
    return num::SplitInts(ReadText(entry, key));
}

NameListRecords ReadNameLists(const LuaObject& entry, const char* key)
{
    return num::SplitNamedStringLists(ReadText(entry, key));
}

} // namespace hst
