// Compiled language files come from the data folder and packs: the reader must check every
// length against the bytes left and keep only what it could read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/str_man.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lang::StrMan table;
    table.AddLangData("fuzz", data, size);
    // A record takes at least 12 bytes (two lengths and one unit each of key and text).
    if (size < 4 && table.GetCount() != 0) std::abort();
    if (size >= 4 && table.GetCount() > (size - 4) / 12) std::abort();
    for (const auto& entry : table) {
        const lang::StrEntry* e = entry.second;
        if (e->text.size() >= lang::StrMan::kMaxUnits || e->text.find(u'\0') != std::u16string::npos) std::abort();
        if (table.Lookup(e->key, u"") != e->text && !e->key.empty()) std::abort();
    }
    return 0;
}
