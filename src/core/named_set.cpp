#include "core/named_set.h"

#include "core/log.h"

namespace num {

void LogDuplicateNamedSet(std::string_view name)
{
    LOG_MSG(MSG_BADDATA) << "Duplicate named set entry: " << name;
}

void LogDuplicateNamedSetKey(uint32_t key)
{
    LOG_MSG(MSG_BADDATA) << "Duplicate named set key: " << key;
}

uint32_t HashBytesContinue(const void* bytes, uint32_t length, bool restart, uint32_t previous)
{
    uint32_t h = restart ? 17u : previous;
    if (!bytes) return h;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < length; ++i) h = (h * 65599u) ^ p[i];
    return h;
}

uint32_t HashBytes(const void* bytes, uint32_t length)
{
    return HashBytesContinue(bytes, length, true, 0);
}

} // namespace num
