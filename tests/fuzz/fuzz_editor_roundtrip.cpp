// What the editors save must load back and save the same: the first byte picks a file kind the
// editors write (a level, its waypoints or prop difference, the map, a background scene, a
// video, particle, snow, 2D particle or UI cutscene), the rest is the file. Whatever that kind's
// reader accepts is saved, the save is read by the same reader into a fresh object and saved
// again, and the two saves must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "cutscene/particle_system.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/vfx_p2d.h"
#include "cutscene/vfx_snow_layer.h"
#include "cutscene/video.h"
#include "fuzz_setup.h"
#include "hst/interface/hst_map.h"
#include "hst/level/hst_level.h"
#include "scene/background/bg_scene.h"

namespace {

struct Kind {
    const char* input;  // the data name the input is written as
    std::function<bool(const std::string& dataName, const std::string& savePath)> loadAndSave;
};

template <class Object, class Load, class Save>
Kind Make(const char* input, Load load, Save save)
{
    return Kind{input, [load, save](const std::string& name, const std::string& path) {
                    auto object = std::make_unique<Object>();
                    if (!load(*object, name)) return false;
                    if (!save(*object, path)) std::abort();
                    return true;
                }};
}

template <class Entry>
Kind MakeEntry(const char* input)
{
    return Make<Entry>(
        input, [](Entry& e, const std::string& name) { return e.Load(name); },
        [](Entry& e, const std::string& path) { return e.SaveFile(path); });
}

const Kind& PickKind(uint8_t byte)
{
    static const Kind kinds[] = {
        Make<hst::HSTLevel>(
            "level/input.lua",
            [](hst::HSTLevel& l, const std::string& name) {
                return l.Load(name, std::string(), false, false, std::string());
            },
            [](hst::HSTLevel& l, const std::string& path) { return l.SaveFile(path); }),
        Make<hst::HSTLevel>(
            "level/input_wp.lua", [](hst::HSTLevel& l, const std::string& name) { return l.LoadWaypoints(name); },
            [](hst::HSTLevel& l, const std::string& path) { return l.SaveWaypoints(path); }),
        Make<hst::HSTLevel>(
            "level/input_propdiff.lua",
            [](hst::HSTLevel& l, const std::string& name) { return l.LoadPropDiff(name); },
            [](hst::HSTLevel& l, const std::string& path) { return l.SavePropDiff(path); }),
        Make<hst::HSTMap>(
            "level/input_map.lua", [](hst::HSTMap& m, const std::string& name) { return m.LoadFile(name); },
            [](hst::HSTMap& m, const std::string& path) { return m.SaveFile(path); }),
        Make<background::BGScene>(
            "ui/input_scene.lua", [](background::BGScene& s, const std::string& name) { return s.Load(name); },
            [](background::BGScene& s, const std::string& path) { return s.SaveFile(path); }),
        MakeEntry<cutscene::Video>("cutscenes/input_video.lua"),
        MakeEntry<cutscene::ParticleSystem>("cutscenes/input_particles.lua"),
        MakeEntry<cutscene::VFXSnowLayer>("cutscenes/input_snow.lua"),
        MakeEntry<cutscene::VFXP2D>("cutscenes/input_p2d.lua"),
        MakeEntry<cutscene::UICutscene>("cutscenes/input_ui.lua"),
    };
    return kinds[byte % std::size(kinds)];
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    SetUpFuzzGraphicsOnce();
    if (size == 0 || size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("editor_roundtrip");
    const Kind& kind = PickKind(data[0]);
    folder.WriteDataFile(kind.input, data + 1, size - 1);
    const std::string first = std::string(kind.input) + ".first";
    const std::string second = std::string(kind.input) + ".second";
    if (!kind.loadAndSave(kind.input, folder.File(first))) return 0;
    // Its own save must be accepted by the same reader, as the game reads it.
    {
        const GameBudgetsForOwnSave budgets;
        if (!kind.loadAndSave(first, folder.File(second))) std::abort();
    }
    if (ReadAll(folder.File(first)) != ReadAll(folder.File(second))) std::abort();
    return 0;
}
