// Feeds arbitrary bytes to the particle-system reader: the input is written as a ".p2d" file
// into a data folder of its own and read through the sandboxed Lua layer; what loads is then
// emitted into, pushed by its forces, passed on by its death rules, cloned and written out.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_setup.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "scene/part2d/part2d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    static const FuzzDataFolder folder("p2d");
    folder.WriteDataFile("fuzz.p2d", data, size);

    part2d::Part2D system;
    if (!system.Load("fuzz.p2d")) return 0;
    if (system.GetGroupCount() > part2d::Part2D::kMaxFileGroups) std::abort();
    system.position = {0.5f, 0.5f};
    system.flip = size > 0 && (data[0] & 1) != 0;
    system.EmitAt({0.5f, 0.5f});
    for (int32_t g = 0; g < system.GetGroupCount(); ++g) {
        part2d::Part2DGroup* group = system.GetGroup(g);
        if (group->GetCapacity() > part2d::Part2DGroup::kMaxCapacity) std::abort();
        group->SpawnWithVelocity({0.25f, 0.75f}, {0.1f, -0.2f});
        for (const auto& force : group->GetForces()) {
            force->Apply(system.position, group->GetParticles(), group->GetCapacity(), 0.016f);
        }
        if (group->GetLiveCount() > 0 && group->GetDieRule()) group->GetDieRule()->OnDeath(group->GetParticles()[0]);
        if (group->GetLiveCount() > group->GetCapacity()) std::abort();
    }
    std::unique_ptr<part2d::Part2D> copy(system.CloneInto(nullptr));
    if (copy->GetGroupCount() != system.GetGroupCount()) std::abort();
    script::WriteLua writer;
    if (writer.OpenMemory()) system.Save(writer);
    system.KillParticles();
    if (system.HasParticles()) std::abort();
    return 0;
}
