// Set-up shared by the benchmarks that run actors: a silent log, a 1366 x 768 screen and the
// demo's data folder with its actor table loaded.
#pragma once

#include <string>

#include "core/log.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "hst/hst_actor_tables.h"

inline void SetUpHSTBenchActors()
{
    static const bool ready = [] {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        gfx::SetScreenSize(1366, 768);
        vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data");
        hst::HSTActorData::Instance();
        return true;
    }();
    (void)ready;
}
