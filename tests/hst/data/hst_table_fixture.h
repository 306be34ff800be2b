// Shared by the data-table tests: a temporary data root with files written per test, the log
// captured, and short text forms of record fields for table-driven comparisons.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/hashed_name.h"
#include "core/load_progress.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "hst_table_test_env.h"
#include "support/test_support.h"

namespace hsttest {

using TableTest = HSTTableTest;

// Text forms: a name shows its text, or "#-1" when its hash is -1 (an empty name must have it).
inline std::string Str(const std::string& text) { return text; }
inline std::string Str(const char* text) { return text; }
inline std::string Str(int32_t value) { return std::to_string(value); }
inline std::string Str(bool value) { return value ? "true" : "false"; }
inline std::string Str(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
inline std::string Str(const num::HashedName& name)
{
    if (name.GetHash() == -1) return name.GetName().empty() ? "#-1" : "#-1:" + name.GetName();
    return name.GetName();
}
inline std::string Str(const num::NamedValue& item) { return Str(item.name) + "[" + item.value + "]"; }
inline std::string Str(const num::HashedNameList& list) { return "{" + list.Join() + "}"; }
inline std::string Str(const num::NamedValueList& list) { return "{" + list.ToString() + "}"; }
template <class T>
std::string Str(const T* pointer)
{
    return pointer ? "set" : "null";
}
template <class T>
std::string Str(const std::vector<T>& list)
{
    return "size " + std::to_string(list.size());
}

// Loads a fresh table of the class from the data root and gives the text form of a field of
// the record of that name; "<no record>" when the table has none.
template <class Table, class Field>
std::string ReadField(const std::string& name, Field field)
{
    Table table;
    table.Load();
    const auto* info = table.Find(name);
    return info ? field(*info) : std::string("<no record>");
}

} // namespace hsttest
