// Timeline lists as cutscene files hold them: the input is Lua text whose global "Timeline" is
// read into a set of every value type. Whatever the keys (huge or repeated frames, NaN values,
// odd easing text), the set evaluates, moves keys, saves and reads its own text back.
#include "core/write_lua.h"
#include "cutscene/cutscene_timeline.h"
#include "fuzz_setup.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Takes one timeline set through load, query, key edits, save and reload. The same four names and
// value types are registered on both sets before Load, so the saved text is read back into a
// matching layout. Queries run after the first load, after the edits and on the second set, and
// their results are dropped: the run looks for crashes, not for equal values.
void AddAll(cutscene::CutsceneTimeline& set)
{
    set.AddTimeline("Pos", new cutscene::TimelineVec2Key, 0xFFFFFF00u);
    set.AddTimeline("Alpha", new cutscene::TimelineFloatKey, 0xFFFFFFFFu);
    set.AddTimeline("Color", new cutscene::TimelineVec4Key, 0xFFFFFFFFu);
    set.AddTimeline("Texture", new cutscene::TimelineStringKey, 0xFFFFFF00u);
}

void Exercise(cutscene::CutsceneTimeline& set)
{
    const int32_t first = set.GetFirstFrame();
    for (int32_t step = 0; step < 40; ++step) {
        // Samples every seventh frame from ten before the first key: a first frame of 0 gives -10,
        // -3, 4 and so on up to 263. The sum is made in 64 bits because a first frame near either
        // int32 limit would overflow.
        const int32_t frame = static_cast<int32_t>(static_cast<int64_t>(first) + step * 7 - 10);
        float f = 0.0f;
        math::Vec2 v;
        math::Vec4 c;
        std::string s;
        set.GetFloat("Alpha", frame, f);
        set.GetVec2("Pos", frame, v);
        set.GetVec4("Color", frame, c);
        set.GetString("Texture", frame, s);
    }
}

std::string SavedText(cutscene::CutsceneTimeline& set)
{
    script::WriteLua writer;
    if (!writer.OpenMemory()) return {};
    // Must be the global name the reload asks for.
    writer.BeginTable("Timeline");
    set.Save(writer);
    writer.EndTable(false);
    util::AbstractFile* file = writer.GetFile();
    std::string text(static_cast<size_t>(file->GetSize()), '\0');
    // Writing leaves the position at the end, so reading back needs a rewind.
    file->SetPos(0);
    file->Read(text.data(), static_cast<uint32_t>(text.size()));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    SetUpLuaFuzzingOnce();
    FuzzLuaRun run("timeline.lua", data, size, false);
    if (!run.State()) return 0;

    cutscene::CutsceneTimeline set;
    AddAll(set);
    set.Load(script::ScriptHelper::GetGlobal(run.State(), "Timeline"));
    Exercise(set);
    for (cutscene::TimelineAbstractBase* timeline : set.GetTimelines()) {
        std::vector<int32_t> frames;
        timeline->GetKeyFrames(-1, -1, frames);
        if (!frames.empty()) {
            // Moves the first listed key to just before the last: frames 0, 10, 20 send 0 to 19,
            // and a lone key at 5 goes to 4. Working in 64 bits and clamping keeps a last frame of
            // INT32_MIN from overflowing.
            const int64_t below = static_cast<int64_t>(frames.back()) - 1;
            timeline->MoveKey(frames.front(), static_cast<int32_t>(std::max<int64_t>(below, INT32_MIN)));
        }
        timeline->ShiftKeys(-3);
    }
    Exercise(set);

    const std::string text = SavedText(set);
    FuzzLuaRun again("saved.lua", reinterpret_cast<const uint8_t*>(text.data()), text.size(), false);
    if (!again.State()) return 0;
    cutscene::CutsceneTimeline back;
    AddAll(back);
    back.Load(script::ScriptHelper::GetGlobal(again.State(), "Timeline"));
    back.CloneTimelines(set);
    Exercise(back);
    return 0;
}
