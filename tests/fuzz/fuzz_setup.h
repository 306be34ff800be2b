// Set-up shared by the fuzz targets.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

// A fresh folder under /tmp for the inputs of one target ("/tmp/zel-fuzz-<tag>-XXXXXX").
inline std::string MakeFuzzDataRoot(const char* tag)
{
    std::string pattern = std::string("/tmp/zel-fuzz-") + tag + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    return std::string(made);
}

// Writes the input whole as a file; false when it could not be.
inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}
