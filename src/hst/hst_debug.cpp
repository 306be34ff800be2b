/*
 * Holds the debug switches in static storage, so callers share one table, and tests an index
 * before reading it.
 */
#include "hst/hst_debug.h"

namespace hst {

uint8_t* GetDebugFlags()
{
    static uint8_t flags[kDebugFlagCount] = {};
    return flags;
}

bool IsDebugFlagOn(int32_t index)
{
    return index >= 0 && index < kDebugFlagCount && GetDebugFlags()[index] != 0;
}

namespace {
bool debugOverlayOn = false;
} // namespace

bool IsDebugOverlayOn() { return debugOverlayOn; }

void SetDebugOverlay(bool on) { debugOverlayOn = on; }

} // namespace hst
