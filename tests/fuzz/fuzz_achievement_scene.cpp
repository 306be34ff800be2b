// Feeds arbitrary bytes to the trophy room's scene reader: the input is written as the scene file
// into a data folder of its own and read through the sandboxed Lua layer, with every picture it
// names present; the layers are then hovered, ticked and drawn through a recording Graphics.
#include <cstdint>
#include <cstdlib>

#include "fuzz_pictures.h"
#include "fuzz_setup.h"
#include "hst/interface/hst_achievement_display.h"
#include "ui/ui_sprite.h"

namespace {

// Clicks would reach for the game flow; the fuzzer only needs them to find a layer.
class TrophyFuzzDisplay : public hst::HSTAchievementDisplay {
protected:
    void OnLayerClicked(const std::string& name) override { (void)name; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    FuzzPictureGraphics& graphics = SetUpFuzzGraphicsOnce<FuzzPictureGraphics>();
    if (size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("achievement_scene");
    folder.WriteDataFile(hst::HSTAchievementDisplay::kSceneFile, data, size);

    TrophyFuzzDisplay display;
    if (!display.Init()) return 0;
    int32_t lastID = 0x7FFFFFFF;
    for (const auto& layer : display.GetLayers()) {
        // Back to front, every layer with a picture.
        if (layer.layerID > lastID || !layer.sprite || !layer.sprite->HasImage()) std::abort();
        lastID = layer.layerID;
        display.HighlightLayer(layer.name);
    }
    for (int i = 0; i < 3; ++i) {
        const math::Vec2 point(0.25f * static_cast<float>(i + 1), 0.5f);
        display.OnPointerMove(point);
        display.OnPointerRelease(point);
        display.Tick(0.4f);
        display.Render(math::Vec2(0.0f, 0.0f), 1.0f);
        graphics.ClearCalls();
    }
    return 0;
}
