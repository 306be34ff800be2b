// UI cutscene files from arbitrary bytes, over a small panel: the input is loaded as a "uianim"
// file, its widget pictures drawn into the atlas, ticked (short, long and forced steps, a seek
// far past the end), drawn and debug-drawn, saved to memory, loaded from that text and saved
// again; then given up as the entry cache gives entries up.
#include "fuzz_setup.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "core/file_io.h"
#include "core/write_lua.h"
#include "cutscene/cutscene_timeline.h"
#include "cutscene/ui_cutscene.h"
#include "graphics/atlas_cache.h"
#include "ui/ui_manager.h"

namespace {

// The stage's widget names, few enough for short inputs to find them.
const char kPanel[] = R"(Panel = { Name = "cutscene_stage", Type = "Panel", Pos = { 0, 0 }, Size = { 1, 1 },
Children = {
  { Name = "stage_frame", Pos = { 0.1, 0.1 }, Size = { 0.8, 0.8 } },
  { Name = "tabs", Pos = { 0.1, 0.02 }, Size = { 0.6, 0.06 }, SnapToHorz = "center", Children = {
    { Name = "tab_video", Pos = { 0, 0 }, Size = { 0.2, 0.06 } },
    { Name = "tab_particles", Pos = { 0.2, 0 }, Size = { 0.2, 0.06 } } } },
  { Name = "badge", Pos = { 0.8, 0.05 }, Size = { 0.08, 0.1 } },
  { Name = "btn_back", Pos = { 0.7, 0.9 }, Size = { 0.2, 0.06 } } } })";

std::string SaveToText(cutscene::UICutscene& cutscene)
{
    script::WriteLua writer;
    if (!writer.OpenMemory()) return std::string();
    cutscene.Save(writer);
    auto* memory = static_cast<util::MemoryFile*>(writer.GetFile());
    return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

void Play(cutscene::UICutscene& cutscene)
{
    cutscene.Refresh();
    cutscene.Tick(0.0f, true);
    for (float dt : {0.01f, 0.034f, 0.07f, 1.5f}) {
        cutscene.Tick(dt, true);
        cutscene.Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
    cutscene.Tick(0.5f, false);
    cutscene.DebugRender(math::Vec2(0.1f, 0.1f), 0.5f);
    cutscene.ElementAtPoint(math::Vec2(0.5f, 0.5f));
    cutscene.Broadcast(math::Vec2(0.0f, 0.0f), 1.0f);
    cutscene.SetTime(std::numeric_limits<float>::max());
    cutscene.Tick(std::numeric_limits<float>::infinity(), true);
    cutscene.Render(math::Vec2(0.1f, 0.1f), 0.5f);
    cutscene.Stop();
    cutscene.Restart();
    cutscene.ResetState();
    cutscene.Tick(0.0f, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    SetUpLuaFuzzingOnce();
    RecordingGraphics& graphics = SetUpFuzzGraphicsOnce();
    static const bool targets = [&graphics] {
        graphics.EnableRenderTargets();
        return true;
    }();
    (void)targets;
    static const FuzzDataFolder folder("ui_cutscene");
    folder.WriteDataFile("ui/cutscene_stage.ui", reinterpret_cast<const uint8_t*>(kPanel), sizeof(kPanel) - 1);
    folder.WriteDataFile("cutscenes/fuzz.lua", data, size);

    {
        cutscene::UICutscene cutscene;
        if (cutscene.Load("cutscenes/fuzz.lua")) {
            Play(cutscene);
            const std::string first = SaveToText(cutscene);
            folder.WriteDataFile("cutscenes/fuzz_again.lua", reinterpret_cast<const uint8_t*>(first.data()),
                                 first.size());
            cutscene::UICutscene again;
            {
                const GameBudgetsForOwnSave budgets;
                if (!again.Load("cutscenes/fuzz_again.lua")) std::abort();
            }
            Play(again);
            SaveToText(again);
            again.ReleaseResources();
        }
        cutscene.ReleaseResources();
    }
    // Every picture went back with its element.
    if (AtlasCache::GetInstance().GetEntryCount() != 0) std::abort();
    ui::UIManager::Instance().ResetForTests();
    cutscene::GetUINativeSize() = {};
    gfx::SetScreenSize(800, 600);
    graphics.ClearCalls();
    return 0;
}
