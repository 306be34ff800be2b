// Feeds arbitrary bytes to the soft-body cache reader: the input is written as a cache file
// into a data folder of its own and read through the sandboxed Lua layer; every entry is then
// applied to a body (fixed and unfixed) and a body's state is stored on top.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_pictures.h"
#include "fuzz_setup.h"
#include "graphics/draw2d.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"
#include "scene/vfx/sfx_softbody.h"
#include "scene/vfx/sfx_softbody_cache.h"
#include "scene/vfx/sfx_softbody_forces.h"

namespace {

void FuzzSoftbodyCacheMakeBody(vfx::SFXSoftbody& body)
{
    body.Build("flag.png", 4, 3, 15, 1.0f, 3.0f);
    body.SetPins(vfx::SFXSoftbody::PIN_LEFT, true);
    body.forces.push_back(vfx::SFXSoftbodyForce::Create("wind", &body));
    body.forces.push_back(vfx::SFXSoftbodyForce::Create("wave", &body));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    SetUpFuzzGraphicsOnce<FuzzPictureGraphics>();
    static const FuzzDataFolder folder("softbody_cache");
    folder.WriteDataFile("cache.lua", data, size);

    vfx::SFXSoftbodyCache cache;
    if (!cache.Load("cache.lua")) {
        if (cache.GetCount() != 0) std::abort();
        return 0;
    }
    for (const auto& name : {"flag.lua", "a", "softbody/flag.lua"}) {
        for (const bool fixed : {true, false}) {
            vfx::SFXSoftbody body(fixed);
            FuzzSoftbodyCacheMakeBody(body);
            cache.Apply(name, body);
            body.Tick(0.02f);
            cache.Store(name, body);
            cache.Apply(name, body);
        }
    }
    return 0;
}
