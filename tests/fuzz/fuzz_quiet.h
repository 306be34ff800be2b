// Fuzz inputs are mostly broken on purpose: the log stays silent so the fuzzer runs at speed.
#pragma once

#include "core/log.h"

inline void SilenceLogOnce()
{
    static const bool quiet = [] {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        return true;
    }();
    (void)quiet;
}
