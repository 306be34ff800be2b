// Feeds arbitrary bytes to the room picture's reader: the input is written as a room file into a
// data folder of its own, on whose device every picture exists, and loaded; the room is then
// lit, pulsed, flashed, ticked, picked at and drawn. The items must come out back to front.
// The video editor's room import reads the same input first.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_pictures.h"
#include "fuzz_setup.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"
#include "editor/video_editor.h"
#include "game/screens/zel_room.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    static FuzzPictureGraphics& graphics = [] () -> FuzzPictureGraphics& {
        FuzzPictureGraphics& device = SetUpFuzzGraphicsOnce<FuzzPictureGraphics>();
        device.AddShaderPackage(ZELRoom::kOutlineShader);
        device.AddShaderPackage(ZELRoom::kHighlightShader);
        return device;
    }();
    if (size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("room");
    folder.WriteDataFile("level/room.lua", data, size);

    {
        // The video editor imports the same files: every object it makes has a name and stands
        // in its video, and it never makes more objects than there are layers.
        cutscene::Video video;
        cutscene::VideoEditor editor(nullptr, &video);
        if (editor.ImportRoomFile("level/room.lua")) {
            if (video.GetObjects().size() > cutscene::kMaxVideoObjects) std::abort();
            for (const cutscene::VidObjBase* object : video.GetObjects()) {
                if (object->name.empty() || !object->visible || object->GetVideo() != &video) std::abort();
            }
        }
    }

    ZELRoom room;
    if (!room.Load("level/room.lua")) return 0;
    const auto& items = room.GetItems();
    for (size_t i = 1; i < items.size(); ++i) {
        if (items[i - 1]->layer < items[i]->layer) std::abort();
    }
    const std::string first = items.empty() ? std::string() : items.front()->name;
    const std::string last = items.empty() ? std::string() : items.back()->name;
    room.SetSelected(first, false);
    room.SetPulsing(last);
    room.FlashItem(first, true, 0.5f);
    for (int i = 0; i < 3; ++i) {
        room.Tick(0.3f);
        const std::string hit = room.HitTest(math::Vec2(0.1f * static_cast<float>(i * 4), 0.5f));
        room.SetSelected(hit, i == 1);
        room.Render();
        graphics.ClearCalls();
    }
    room.SetItemVisible(first, false);
    room.Render();
    graphics.ClearCalls();
    return 0;
}
