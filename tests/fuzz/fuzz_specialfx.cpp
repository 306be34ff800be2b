// Feeds arbitrary bytes to the effect table reader as an "infos/specialfx.lua" file run into a
// sandboxed data state, then plays every effect that was read. Every kept row has a name and
// is found by it; playing, ticking and stopping never crash whatever the rows say.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "fuzz_setup.h"
#include "scene/vfx/vfx_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;

    vfx::VFXSystemData table;
    {
        const FuzzLuaRun run("specialfx.lua", data, size, false);
        if (!run.State()) return 0;
        if (run.Ran()) {
            const script::LuaObject rows = script::ScriptHelper::GetGlobal(run.State(), vfx::VFXSystemData::kTableName);
            if (rows.IsTable()) {
                const int count = script::ListLength(rows, "SpecialFX");
                for (int i = 1; i <= count; ++i) {
                    const script::LuaObject row = rows.GetByIndex(i);
                    if (row.IsTable()) table.LoadObject(row);
                }
            }
        }
    }

    vfx::VFXSystem system(&table);
    for (const auto& [key, info] : table.GetRecords()) {
        if (info->name.IsEmpty()) std::abort();
        if (table.Find(info->name) != info) std::abort();
        const vfx::SFXHandle handle = system.Play(info->name.GetName(), 1.5f, {0.5f, 0.5f}, 0.0f, true);
        if (handle && system.Find(handle) == nullptr && !system.IsDone(handle)) std::abort();
        system.PlayScale1(info->name.GetName(), {0.25f, 0.25f}, 0.05f, false);
    }
    for (int i = 0; i < 4; ++i) system.Tick(0.05f);
    for (size_t i = 0; i < system.GetActiveCount(); ++i) system.Stop(vfx::SFXHandle{system.GetActive(i)->GetId()});
    for (int i = 0; i < 4; ++i) system.Tick(0.05f);
    return 0;
}
