// Feeds arbitrary bytes to the panel loader: the input is written as a `.ui` file into a data
// folder of its own and loaded through the UI manager, with the tips panel and variants on the
// same road; the panel found is then walked and given a few pointer events.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "core/vfs.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    static const FuzzDataFolder folder("ui");
    folder.WriteDataFile("fuzz.ui", data, size);

    ui::UIManager& manager = ui::UIManager::Instance();
    manager.ResetForTests();
    // The first byte's low bit turns on a variant word that names no file, so the variant
    // road is taken and falls back to the file itself.
    if (size > 0 && (data[0] & 1) != 0) manager.AddPanelVariant("tablet");

    ui::UIWidget* panel = manager.AddPanelEx("fuzz.ui");
    if (panel) {
        std::vector<ui::UIWidget*> all;
        panel->CollectChildren(all, true);
        for (ui::UIWidget* widget : all) {
            if (!widget || widget->GetName().empty()) std::abort();
        }
        manager.MouseMove(math::Vec2(0.9f, 0.9f), math::Vec2(0.5f, 0.5f));
        manager.ButtonPressed(0, math::Vec2(0.5f, 0.5f));
        manager.ButtonReleased(0, math::Vec2(0.5f, 0.5f));
        manager.Update(0.016f);
    }
    // A second load of the same file is answered from the list or the failed-file memory.
    manager.AddPanelEx("fuzz.ui");
    manager.ResetForTests();
    return 0;
}
