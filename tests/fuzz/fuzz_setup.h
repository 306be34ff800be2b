// Set-up shared by the fuzz targets.
#pragma once

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"

// Fuzz inputs are mostly broken on purpose: the log stays silent so the fuzzer runs at speed.
inline void SilenceLogOnce()
{
    static const bool quiet = [] {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        return true;
    }();
    (void)quiet;
}

// Lua data states under tight budgets (long string work costs time, not instructions), and no
// loose files, so "dofile" finds nothing.
inline void SetUpLuaFuzzingOnce()
{
    static const bool ready = [] {
        SilenceLogOnce();
        script::ScriptHelper::SetInstructionLimit(200000);
        script::ScriptHelper::SetMemoryLimit(16u * 1024u * 1024u);
        script::ScriptHelper::SetTimeLimit(0.2);
        vfs::VFS::GetInstance().SetDataRoot("/nonexistent-fuzz-data");
        return true;
    }();
    (void)ready;
}
