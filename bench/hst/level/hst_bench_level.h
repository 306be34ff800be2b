// Set-up shared by the benchmarks that run actors: a silent log, a 1366 x 768 screen and the
// demo's data folder with its actor table loaded.
#pragma once

#include <string>
#include <vector>

#include "core/log.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "hst/world/hst_actor.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_level.h"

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

// Members of the groups that finished waiting wait again, so the benchmark's customers stay.
inline void KeepHSTBenchGroupsWaiting(const std::vector<hst::HSTCustomerGroup*>& groups)
{
    for (hst::HSTCustomerGroup* group : groups) {
        for (const auto& member : group->GetMembers()) {
            if (!member.actor->GetCurrentAction() && member.actor->GetQueue().empty())
                member.actor->AddActions("service", group->GetTableProp(), false, "bench");
        }
    }
}

// One step of the level and its controller.
inline void TickHSTBenchLevel(hst::HSTLevel& level, float seconds)
{
    level.Tick(seconds);
    level.GetController()->Tick(seconds);
}
