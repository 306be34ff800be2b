// What an editor's undo snapshot costs beside a 60 Hz frame: the autosave (the object's own
// writer: Lua text into a temporary file, fsync, rename) of the demo level and of a video
// cutscene with 40 keyed objects, and the floor under it, a bare fwrite of the same bytes.
// The counter budget_ms is the 16.7 ms a frame has.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"
#include "editor/editor_main.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"

namespace {

constexpr double kEditorBenchBudgetMs = 1000.0 / 60.0;
constexpr int kEditorBenchVideoObjects = 40;

// With every level off, log output cannot add its own cost to the saves being timed.
void EditorBenchQuietLog()
{
    auto& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
}

// A save folder of the benchmark's own, gone at the end.
struct EditorBenchFolder {
    EditorBenchFolder()
    {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array. The returned pointer refers to that local array, which is why the name is copied
        // into path.
        char pattern[] = "/tmp/zel-bench-editor-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "/tmp";
    }
    ~EditorBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Sets up what the level and the video need before they are made: screen size, a device, the data
// root and the item, prop and scenery tables. The folder member is constructed before the
// constructor body runs, so its path is ready for SetSnapshotRoot.
struct EditorBenchWorld {
    EditorBenchWorld()
    {
        EditorBenchQuietLog();
        gfx::SetScreenSize(1366, 768);
        // A device is made only if none exists, and this struct does not destroy it, so later
        // benchmarks in the same process reuse it.
        if (!Graphics::GetInstance()) Graphics::Create(std::make_unique<RecordingGraphics>());
        vfs::VFS::GetInstance().SetDataRoot(std::string(ZEL_SOURCE_DIR) + "/data");
        hst::HSTStageData::Instance().Load();
        hst::HSTTileData::Instance().Load();
        hst::HSTPropStateData::Instance().Load();
        hst::HSTPropData::Instance().Load();
        hst::HSTDecoData::Instance().Load();
        hst::HSTItemData::Instance().Load();
        editor::EditorMain::SetSnapshotRoot(folder.path);
    }
    EditorBenchFolder folder;
};

// Each object gets five keys, at frames 0, 15, 30, 45 and 60, so 40 objects carry 200 keys. Object
// 10 at frame 30, for example, is keyed at (0.2, 0.3).
std::unique_ptr<cutscene::Video> EditorBenchVideo()
{
    auto video = std::make_unique<cutscene::Video>();
    for (int i = 0; i < kEditorBenchVideoObjects; ++i) {
        cutscene::VidObjBase* object = cutscene::VidObjBase::CreateFromName("sprite", video.get());
        if (!object) break;
        video->AddObject(object);
        object->AssignFreeID();
        object->name = "object_" + std::to_string(i);
        for (int frame = 0; frame <= 60; frame += 15) {
            video->SeekFrame(frame);
            object->position = {0.02f * static_cast<float>(i), 0.01f * static_cast<float>(frame)};
            // The key comes last, once the seek has been made and the position for this frame
            // assigned.
            object->SetKey(frame);
        }
    }
    return video;
}

// Autosaves of one object; the snapshot's size and a frame's budget beside the time.
void EditorBenchAutosave(benchmark::State& state, editor::GameBase& object, const std::string& root)
{
    // The history is shared between hosts, so what an earlier benchmark left is cleared before
    // this one starts.
    editor::EditorMain::ResetHistoryForTests();
    editor::EditorMain::SetSnapshotRoot(root);
    editor::EditorMain host(&object);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        host.Autosave();
        // Only Autosave is inside this span. The reset below is left out of ms_per_save, but the
        // library's own time column includes it.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Undo steps would pile up files: the history starts over each time.
        editor::EditorMain::ResetHistoryForTests();
        // The root is given again after every reset, in the same order as before the loop, so that
        // each save goes under the benchmark's folder.
        editor::EditorMain::SetSnapshotRoot(root);
    }
    const double saves = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms_per_save"] = seconds * 1000.0 / saves;
    state.counters["budget_ms"] = kEditorBenchBudgetMs;
    std::error_code ignored;
    // Since the history starts over each time, the size is read from the first snapshot's name.
    // With an error code file_size does not throw but returns the largest possible value, so an
    // enormous figure here means that the file was not found.
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(root + "/autosave/auto_000", ignored));
}

void BM_AutosaveDemoLevel(benchmark::State& state)
{
    // Declared before the level, so the tables are loaded when the level needs them and the folder
    // outlives it.
    EditorBenchWorld world;
    hst::HSTLevel level;
    if (!level.Load("level/salon_01.lua", std::string(), false, false, std::string())) {
        state.SkipWithError("the demo level is built by a plain ninja");
        return;
    }
    EditorBenchAutosave(state, level, world.folder.path);
}
BENCHMARK(BM_AutosaveDemoLevel)->Unit(benchmark::kMillisecond);

void BM_AutosaveVideo40(benchmark::State& state)
{
    EditorBenchWorld world;
    std::unique_ptr<cutscene::Video> video = EditorBenchVideo();
    EditorBenchAutosave(state, *video, world.folder.path);
}
BENCHMARK(BM_AutosaveVideo40)->Unit(benchmark::kMillisecond);

// The floor: the same bytes through one fwrite and fclose, no temporary file, no fsync.
void BM_BareFwrite(benchmark::State& state)
{
    EditorBenchWorld world;
    const std::string snapshot = world.folder.path + "/snapshot.lua";
    // Argument 0 measures the level's bytes and 1 the video's. Either way the object's own
    // SaveFile writes the snapshot first, untimed, and its bytes are read back for the loop.
    if (state.range(0) == 0) {
        hst::HSTLevel level;
        if (!level.Load("level/salon_01.lua", std::string(), false, false, std::string()) || !level.SaveFile(snapshot)) {
            state.SkipWithError("the demo level is built by a plain ninja");
            return;
        }
    } else if (!EditorBenchVideo()->SaveFile(snapshot)) {
        state.SkipWithError("the video did not save");
        return;
    }
    std::string bytes;
    if (std::FILE* in = std::fopen(snapshot.c_str(), "rb")) {
        // Read in pieces of 64 KiB; append takes only what fread returned, so a short last piece
        // adds no stale bytes.
        char buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), in)) > 0) bytes.append(buffer, got);
        std::fclose(in);
    }
    const std::string target = world.folder.path + "/bare.lua";
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Mode "wb" empties the file each time, so every iteration writes the full size and the
        // folder does not fill up.
        std::FILE* out = std::fopen(target.c_str(), "wb");
        if (!out) {
            // SkipWithError does not leave the loop by itself, so the return is needed.
            state.SkipWithError("cannot write the temporary folder");
            return;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        // fclose hands over what stdio still buffers, so it has to be inside the timed span for
        // the whole write to count.
        std::fclose(out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double writes = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["ms_per_save"] = seconds * 1000.0 / writes;
    state.counters["budget_ms"] = kEditorBenchBudgetMs;
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_BareFwrite)->ArgNames({"video"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
