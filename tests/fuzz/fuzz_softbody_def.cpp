// Feeds arbitrary bytes to the soft-body definition reader: the input is written as a
// definition file into a data folder of its own and loaded through the sandboxed Lua layer
// (with and without the soft-body cache); the body is then ticked, poked, settled, tilted,
// hit-tested and drawn through a recording Graphics that serves every picture.
#include <cmath>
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    FuzzPictureGraphics& graphics = SetUpFuzzGraphicsOnce<FuzzPictureGraphics>();
    static const FuzzDataFolder folder("softbody_def");
    folder.WriteDataFile("body.lua", data, size);

    vfx::SFXSoftbodyCache::Instance().Clear();
    for (const bool useCache : {true, true, false}) {
        vfx::SFXSoftbody body(!useCache);
        if (!body.Load("body.lua", useCache)) return 0;
        if (body.IsBuilt() && body.points.size() != static_cast<size_t>(body.columns) * body.rows) std::abort();
        if (body.points.size() > static_cast<size_t>(vfx::SFXSoftbody::kMaxPoints)) std::abort();
        if (body.startTimeMax > vfx::SFXSoftbody::kMaxStartTime) std::abort();
        body.Tick(0.05f);
        body.Poke();
        body.Tick(0.02f);
        body.HitTest({0.1f, 0.1f});
        body.Render({0.0f, 0.0f}, 1.0f);
        body.DebugDraw({0.0f, 0.0f}, 1.0f);
        body.Settle();
        body.SetTilt(30.0f, false);
        body.SetPins(vfx::SFXSoftbody::PIN_TOP, false);
        body.Tick(0.01f);
        body.Render({0.1f, 0.1f}, 2.0f);
        graphics.ClearCalls();
    }
    vfx::SFXSoftbodyCache::Instance().Clear();
    return 0;
}
