// Data-table texts through every name-list parser; each result is also formatted back.
#include "core/hashed_name.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built from pointer and length, so NUL bytes inside the input reach the parsers instead of
    // ending the text.
    const std::string text(reinterpret_cast<const char*>(data), size);

    num::HashedNameList names;
    num::SplitNames(text, names);
    // The list is matched against itself, so both arguments are the same object.
    names.ContainsAll(names, true);
    names.Join();

    num::IndexedNameList indexed;
    num::SplitIndexedNames(text, indexed);
    for (const auto& item : indexed) num::FormatIndexedName(item);
    // Drawn from whatever was parsed, including a list left empty or holding odd weights.
    indexed.PickWeightedRandom();

    num::NamedValueList values;
    num::SplitNamedValues(text, values);
    values.ToString();

    num::SplitInts(text);
    num::SplitNamesToVector(text);
    num::SplitNamedLists(text);
    num::NamedStringList strings;
    num::ParseNameWithList(text, strings);
    int32_t major = 0, minor = 0;
    num::ParseVersionString(text, major, minor);
    return 0;
}
