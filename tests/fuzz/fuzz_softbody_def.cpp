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

namespace {

const std::string& FuzzSoftbodyDefRoot()
{
    static const std::string root = MakeFuzzDataRoot("softbody_def");
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    static const bool ready = [] {
        gfx::SetScreenSize(800, 600);
        Graphics::Create(std::make_unique<FuzzPictureGraphics>());
        return true;
    }();
    (void)ready;
    vfs::VFS::GetInstance().SetDataRoot(FuzzSoftbodyDefRoot());
    if (!WriteFuzzInput(FuzzSoftbodyDefRoot() + "/body.lua", data, size)) std::abort();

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
        if (auto* graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance())) graphics->ClearCalls();
    }
    vfx::SFXSoftbodyCache::Instance().Clear();
    return 0;
}
