// Feeds arbitrary bytes to the background scene reader: the input is written as a scene file
// into a data folder of its own and loaded through the sandboxed Lua layer; the scene is then
// ticked, drawn through a recording Graphics, written out and read back.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_setup.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "scene/background/bg_element.h"
#include "scene/background/bg_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    RecordingGraphics& graphics = SetUpFuzzGraphicsOnce();
    static const FuzzDataFolder folder("bgscene");
    folder.WriteDataFile("scene.lua", data, size);

    background::BGScene scene;
    if (!scene.Load("scene.lua")) return 0;
    for (int i = 0; i < 3; ++i) {
        scene.Tick(0.05f);
        scene.Render(1.0f);
        scene.RenderTop(1.0f);
        graphics.ClearCalls();
    }
    scene.SetScroll({0.5f, 0.5f});
    scene.EdgeScroll({0.0f, 1.0f}, 0.1f);
    scene.Reset();

    // What was read is written and must read back with the same content.
    const size_t lower = scene.GetLowerElements().size();
    const size_t upper = scene.GetUpperElements().size();
    const size_t paths = scene.GetPaths().size();
    const size_t waypoints = scene.GetWaypoints().size();
    if (!scene.SaveFile(folder.File("saved.lua"))) std::abort();
    background::BGScene again;
    {
        const GameBudgetsForOwnSave budgets;
        if (!again.Load("saved.lua")) std::abort();
    }
    if (again.GetPaths().size() != paths || again.GetWaypoints().size() != waypoints) std::abort();
    if (again.GetLowerElements().size() + again.GetUpperElements().size() != lower + upper) std::abort();
    return 0;
}
