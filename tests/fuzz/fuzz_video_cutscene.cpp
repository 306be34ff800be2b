// Video cutscene files from arbitrary bytes: the input is loaded as a "video" file into a
// video, ticked across its length (short and long steps, a forced one, a seek past the end),
// drawn through the recording device with masks on, saved to memory, loaded from that text
// and saved again.
#include "fuzz_setup.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/write_lua.h"
#include "cutscene/video.h"

namespace {

std::string SaveToText(cutscene::Video& video)
{
    script::WriteLua writer;
    if (!writer.OpenMemory()) return std::string();
    video.Save(writer);
    auto* memory = static_cast<util::MemoryFile*>(writer.GetFile());
    return std::string(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

void Play(cutscene::Video& video)
{
    video.Tick(0.0f, false);
    for (float dt : {0.004f, 0.005f, 0.1f, 0.5f}) {
        video.Tick(dt, false);
        video.Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
    video.Tick(0.0f, true);
    video.HitTest(math::Vec2(0.5f, 0.5f), true);
    video.SetTime(1000.0f);
    video.Tick(0.02f, false);
    video.Render(math::Vec2(0.1f, 0.1f), 0.5f);
    video.Restart();
    video.ResetState();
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
    static const FuzzDataFolder folder("video_cutscene");
    folder.WriteDataFile("cutscenes/fuzz.lua", data, size);

    cutscene::Video video;
    if (!video.Load("cutscenes/fuzz.lua")) return 0;
    Play(video);
    const std::string first = SaveToText(video);

    folder.WriteDataFile("cutscenes/fuzz_again.lua", reinterpret_cast<const uint8_t*>(first.data()), first.size());
    cutscene::Video again;
    {
        const GameBudgetsForOwnSave budgets;
        if (!again.Load("cutscenes/fuzz_again.lua")) std::abort();
    }
    Play(again);
    SaveToText(again);
    graphics.ClearCalls();
    return 0;
}
