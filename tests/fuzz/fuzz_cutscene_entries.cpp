// Particle, snow and emitter cutscene files from arbitrary bytes: the first byte picks the kind
// ("PartCutscene", "SnowVFX" or "P2DVFX"), the rest is loaded as that kind's file, ticked with
// short, long, forced and paused steps, seeked, keyed, drawn, saved to memory, loaded from that
// text and played and saved again.
#include "fuzz_setup.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/write_lua.h"
#include "cutscene/particle_system.h"
#include "cutscene/vfx_p2d.h"
#include "cutscene/vfx_snow_layer.h"

namespace {

cutscene::VFXEntry* MakeEntryOfKind(uint8_t kind)
{
    switch (kind % 3) {
    case 0: return new cutscene::ParticleSystem;
    case 1: return new cutscene::VFXSnowLayer;
    default: return new cutscene::VFXP2D;
    }
}

std::string EntryText(cutscene::VFXEntry& entry)
{
    script::WriteLua writer;
    if (!writer.OpenMemory()) return std::string();
    entry.Save(writer);
    auto* memory = static_cast<util::MemoryFile*>(writer.GetFile());
    return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

void PlayEntry(cutscene::VFXEntry& entry)
{
    entry.SetTime(0.0f);
    for (float dt : {0.0f, 0.016f, 0.034f, 0.5f, 2.5f}) {
        entry.Tick(dt, false);
        entry.Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
    entry.Tick(0.1f, true);
    entry.OnKeyDown(80);
    entry.Tick(0.05f, false);
    entry.OnKeyDown(69);
    entry.OnKeyDown(76);
    entry.SetTime(3.0f);
    entry.Tick(0.016f, false);
    entry.Render(math::Vec2(0.1f, 0.1f), 0.5f);
    entry.DebugRender(math::Vec2(0.0f, 0.0f), 1.0f);
    entry.ResetObjects();
    entry.OnKeyDown(82);
    entry.Restart();
    entry.ResetState();
    entry.HitTest(math::Vec2(0.5f, 0.5f), true);
    std::unique_ptr<cutscene::VFXEntry> copy(entry.Clone());
    if (copy) {
        copy->Tick(0.1f, true);
        copy->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64 * 1024) return 0;
    SetUpLuaFuzzingOnce();
    RecordingGraphics& graphics = SetUpFuzzGraphicsOnce();
    static const FuzzDataFolder folder("cutscene_entries");
    folder.WriteDataFile("cutscenes/fuzz.lua", data + 1, size - 1);

    std::unique_ptr<cutscene::VFXEntry> entry(MakeEntryOfKind(data[0]));
    if (!entry->Load("cutscenes/fuzz.lua")) return 0;
    PlayEntry(*entry);
    const std::string first = EntryText(*entry);

    folder.WriteDataFile("cutscenes/fuzz_again.lua", reinterpret_cast<const uint8_t*>(first.data()), first.size());
    std::unique_ptr<cutscene::VFXEntry> again(MakeEntryOfKind(data[0]));
    if (!again->Load("cutscenes/fuzz_again.lua")) {
        // The entry's own text always runs, unless it is big enough to meet the fuzzing budgets.
        if (first.size() < 16 * 1024) std::abort();
        return 0;
    }
    PlayEntry(*again);
    EntryText(*again);
    graphics.ClearCalls();
    return 0;
}
