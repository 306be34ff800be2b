// The framework's read-only data tables: one Lua file under infos/ each, read on first use into
// records keyed by their case-insensitive name, looked up by name, hashed name or position, and
// read again whole by a reload (which deletes every record of the load before).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/lua_state.h"
#include "core/state_holder.h"

namespace hst {

// name[a,b|c]: a name and the texts in its brackets.
using NameListRecord = num::NamedStringList;
using NameListRecords = std::vector<NameListRecord>;

// Typed reads of one entry's keys. A missing key, or a value of another Lua type, gives the
// default: a digit string is no number and a number is no text.
std::string ReadText(const script::LuaObject& entry, const char* key, const char* def = "");
int32_t ReadInt(const script::LuaObject& entry, const char* key, int32_t def);
float ReadFloat(const script::LuaObject& entry, const char* key, float def);
// A boolean, or a number (true unless its integer value is 0).
bool ReadFlag(const script::LuaObject& entry, const char* key, bool def);
num::HashedName ReadName(const script::LuaObject& entry, const char* key, const char* def = "");
num::HashedNameList ReadNameList(const script::LuaObject& entry, const char* key);
num::IndexedNameList ReadIndexedNames(const script::LuaObject& entry, const char* key);
num::NamedValue ReadNamedValue(const script::LuaObject& entry, const char* key, const char* def = "");
num::NamedValueList ReadNamedValues(const script::LuaObject& entry, const char* key);
std::vector<int32_t> ReadInts(const script::LuaObject& entry, const char* key);
// Items name[a,b|c] end at their closing bracket and are separated by blanks, commas or
// semicolons; the bracket's texts split at "," and "|".
NameListRecords ReadNameLists(const script::LuaObject& entry, const char* key);

// The pattern of every table: Derived names its file and Lua table (kFile, kTable) and reads
// one entry in ParseEntry; Instance builds and loads it on first use and destroys it at exit,
// in the reverse order of construction. Every field of the Lua table counts towards the
// entries read, so a gap in the list does not end it.
template <class Derived, class Info>
class HSTDataTable : public script::StateDataAbstract<Info> {
public:
    static Derived& Instance()
    {
        static Derived table;
        static const bool loaded = (table.Load(), true);
        (void)loaded;
        return table;
    }

    // Reads the file again, whole; every record of the load before is deleted.
    void Load() override
    {
        readRecords_ = this->LoadTable(Derived::kFile, Derived::kTable, true);
        this->CloseState();
    }

    // False when the last load read no record: the file is missing, damaged, empty or no file
    // at all. The loader has logged why.
    bool HasReadRecords() const { return readRecords_; }

protected:
    HSTDataTable() = default;

private:
    bool readRecords_ = false;
};

} // namespace hst
