// Every kind of file the editors write, from the demo data: loaded, saved, loaded again through
// that kind's own reader and saved a second time. The second load holds what the first did and
// the two saves are the same bytes. A save that runs out of room half-way leaves the old file
// as it was and no temporary file beside it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "core/scripthelper.h"
#include "cutscene/cutscene_timeline.h"
#include "cutscene/particle_system.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/vfx_p2d.h"
#include "cutscene/vfx_snow_layer.h"
#include "cutscene/video.h"
#include "editor_fixture.h"
#include "editor/hst_editor.h"
#include "hst/level/hst_controller.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_level.h"
#include "hst/interface/hst_map.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "scene/background/bg_scene.h"
#include "scene/part2d/part2d.h"
#include "scene/vfx/vfx_snow.h"

namespace editortest {
namespace {

namespace fs = std::filesystem;

// One kind as the editors see it: a fresh object, its reader (a data name), its writer (a disk
// path) and what it holds, in words.
class EditedFile {
public:
    virtual ~EditedFile() = default;
    virtual bool Load(const std::string& dataName) = 0;
    virtual bool Save(const std::string& diskPath) = 0;
    virtual std::string Describe() = 0;
};

class LevelDocument : public EditedFile {
public:
    bool Load(const std::string& dataName) override
    {
        if (!level_->Load(dataName, std::string(), false, false, std::string())) return false;
        // The editor holds the whole file, the stations that wait for the prop menu too.
        for (hst::HSTObj* obj : level_->GetHiddenObjects().TakeObjects()) level_->AddObject(obj);
        return true;
    }
    bool Save(const std::string& diskPath) override { return level_->SaveFile(diskPath); }
    std::string Describe() override
    {
        std::ostringstream out;
        out << level_->GetWidth() << "x" << level_->GetHeight() << " bg " << level_->GetBackgroundName() << " objs "
            << level_->GetObjects().Size();
        return out.str();
    }

protected:
    std::unique_ptr<hst::HSTLevel> level_ = std::make_unique<hst::HSTLevel>();
};

class WaypointsDocument : public LevelDocument {
public:
    bool Load(const std::string& dataName) override { return level_->LoadWaypoints(dataName); }
    bool Save(const std::string& diskPath) override { return level_->SaveWaypoints(diskPath); }
    std::string Describe() override
    {
        std::ostringstream out;
        for (int32_t kind = 0; kind < hst::HSTWP::kKindCount; ++kind) out << level_->GetWaypoints(kind).Size() << " ";
        return out.str();
    }
};

// The prop difference of the demo level against an empty base: every prop of the level.
class PropDiffDocument : public LevelDocument {
public:
    bool Load(const std::string& dataName) override { return level_->LoadPropDiff(dataName); }
    bool Save(const std::string& diskPath) override { return level_->SavePropDiff(diskPath); }
};

class MapDocument : public EditedFile {
public:
    bool Load(const std::string& dataName) override { return map_.LoadFile(dataName); }
    bool Save(const std::string& diskPath) override { return map_.SaveFile(diskPath); }
    std::string Describe() override { return std::to_string(map_.GetObjects().Size()) + " nodes"; }

private:
    hst::HSTMap map_;
};

class SceneDocument : public EditedFile {
public:
    bool Load(const std::string& dataName) override { return scene_.Load(dataName); }
    bool Save(const std::string& diskPath) override { return scene_.SaveFile(diskPath); }
    std::string Describe() override
    {
        std::ostringstream out;
        out << scene_.GetWidth() << "x" << scene_.GetHeight() << " " << scene_.GetBackgroundImage() << " lower "
            << scene_.GetLowerElements().size() << " upper " << scene_.GetUpperElements().size() << " paths "
            << scene_.GetPaths().size() << " waypoints " << scene_.GetWaypoints().size();
        return out.str();
    }

private:
    background::BGScene scene_;
};

template <class Entry>
class EntryDocument : public EditedFile {
public:
    explicit EntryDocument(std::function<std::string(Entry&)> describe) : describe_(std::move(describe)) {}
    bool Load(const std::string& dataName) override { return entry_.Load(dataName); }
    bool Save(const std::string& diskPath) override { return entry_.SaveFile(diskPath); }
    std::string Describe() override { return describe_(entry_); }

private:
    Entry entry_;
    std::function<std::string(Entry&)> describe_;
};

class ParticleSystemDocument : public EditedFile {
public:
    bool Load(const std::string& dataName) override { return system_.Load(dataName); }
    bool Save(const std::string& diskPath) override { return system_.SaveFile(diskPath); }
    std::string Describe() override { return std::to_string(system_.GetGroupCount()) + " groups"; }

private:
    part2d::Part2D system_;
};

struct Kind {
    const char* name;
    const char* demo;  // data name of the demo file
    std::function<std::unique_ptr<EditedFile>()> make;
    // No demo file of its own: it is first written from this demo level.
    const char* madeFrom = nullptr;
    // Lines of values the writer measures afresh (not data an editor changes), left out of the
    // byte comparison.
    std::vector<std::string> measured = {};
};

// The text without the lines that set one of the keys.
std::string WithoutLines(const std::string& text, const std::vector<std::string>& keys)
{
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of('\t');
        bool skip = false;
        for (const std::string& key : keys) {
            if (start != std::string::npos && line.compare(start, key.size() + 3, key + " = ") == 0) skip = true;
        }
        if (!skip) out += line + "\n";
    }
    return out;
}

std::vector<Kind> Kinds()
{
    using cutscene::ParticleSystem;
    using cutscene::UICutscene;
    using cutscene::VFXSnowLayer;
    using cutscene::Video;
    return {
        {"level", "level/salon_01.lua", [] { return std::make_unique<LevelDocument>(); }},
        {"waypoints", "level/salon_01_wp.lua", [] { return std::make_unique<WaypointsDocument>(); }},
        {"prop difference", "level/salon_01_propdiff.lua", [] { return std::make_unique<PropDiffDocument>(); },
         "level/salon_01.lua"},
        {"map", "level/map_salon.lua", [] { return std::make_unique<MapDocument>(); }},
        {"background scene", "ui/main_menu.lua", [] { return std::make_unique<SceneDocument>(); }},
        {"video cutscene", "cutscenes/salon_stage.lua",
         [] {
             return std::make_unique<EntryDocument<Video>>(
                 [](Video& v) { return std::to_string(v.GetObjects().size()) + " objects"; });
         },
         nullptr, {"TotalMin", "TotalMax", "MaskMin", "MaskMax"}},
        {"particle cutscene", "cutscenes/stage_hearts.lua",
         [] {
             return std::make_unique<EntryDocument<ParticleSystem>>(
                 [](ParticleSystem& p) { return std::to_string(p.GetGroups().size()) + " groups"; });
         }},
        {"snow cutscene", "cutscenes/stage_petals.lua",
         [] {
             return std::make_unique<EntryDocument<VFXSnowLayer>>([](VFXSnowLayer& s) {
                 return s.GetSnow() ? std::to_string(s.GetSnow()->GetLayerCount()) + " layers" : std::string("none");
             });
         }},
        {"UI cutscene", "cutscenes/stage_in.lua",
         [] {
             return std::make_unique<EntryDocument<UICutscene>>(
                 [](UICutscene& u) { return std::to_string(u.GetElements().size()) + " elements"; });
         }},
        {"particle system", "particles/sparkle.p2d", [] { return std::make_unique<ParticleSystemDocument>(); }},
    };
}

class EditorRoundTripTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        const std::string source = testsupport::SourceDir() + "/data";
        fs::copy(source, data_.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        gfx::SetScreenSize(1366, 768);
        // Cutscene keys are read at the size UI cutscenes are authored for and written at the
        // screen's; the game's UI cutscenes name the screen's size.
        cutscene::GetUINativeSize() = {1366.0f, 768.0f};
        script::ScriptHelper::ResetForTests();
        hst::HSTStageData::Instance().Load();
        hst::HSTTileData::Instance().Load();
        hst::HSTPropStateData::Instance().Load();
        hst::HSTPropData::Instance().Load();
        hst::HSTDecoData::Instance().Load();
        hst::HSTItemData::Instance().Load();
    }
    void TearDown() override
    {
        cutscene::GetUINativeSize() = {};
        script::ScriptHelper::ResetForTests();
        EditorTest::TearDown();
    }

    bool DemoBuilt() const { return fs::exists(data_.File("level/salon_01.lua")); }

    // Files in the folder whose name holds the text.
    static std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text)
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(text) != std::string::npos) found.push_back(name);
        }
        return found;
    }
};

TEST_F(EditorRoundTripTest, EveryKindLoadsBackWhatItSavedAndSavesTheSameBytesAgain)
{
    if (!DemoBuilt()) GTEST_SKIP() << "the demo data is built by a plain ninja";
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        if (kind.madeFrom) {
            // A level that saved nothing yet holds no base: its difference is every prop.
            auto level = std::make_unique<hst::HSTLevel>();
            ASSERT_TRUE(level->Load(kind.madeFrom, std::string(), false, false, std::string()));
            for (hst::HSTObj* obj : level->GetHiddenObjects().TakeObjects()) level->AddObject(obj);
            ASSERT_TRUE(level->SavePropDiff(data_.File(kind.demo)));
        }
        const std::string stem = std::string(kind.demo);
        const std::string first = stem + ".first";
        const std::string second = stem + ".second";

        std::unique_ptr<EditedFile> original = kind.make();
        ASSERT_TRUE(original->Load(kind.demo));
        const std::string held = original->Describe();
        ASSERT_TRUE(original->Save(data_.File(first)));

        std::unique_ptr<EditedFile> reread = kind.make();
        ASSERT_TRUE(reread->Load(first));
        EXPECT_EQ(reread->Describe(), held);
        ASSERT_TRUE(reread->Save(data_.File(second)));
        const std::string bytes = WithoutLines(testsupport::ReadText(data_.File(first)), kind.measured);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(WithoutLines(testsupport::ReadText(data_.File(second)), kind.measured), bytes);
    }
}

TEST_F(EditorRoundTripTest, TheFirstSalonOpenedForEditingSavesBackEveryObjectItHolds)
{
    if (!DemoBuilt()) GTEST_SKIP() << "the demo data is built by a plain ninja";
    const auto count = [](const std::string& text, const std::string& word) {
        size_t n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    };
    const std::string file = testsupport::ReadText(data_.File("level/salon_01.lua"));
    // Its one shampoo stand waits for the prop menu of a later day: play holds it back.
    ASSERT_EQ(count(file, "\"shampoo_stand\""), 1u);
    const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().Find(std::string("STAGE_1"));
    ASSERT_NE(stage, nullptr);

    hst::InstallLevelEditorCreator();
    auto level = std::make_unique<hst::HSTLevel>();
    level->SetController(new hst::HSTController);
    level->SetStage(stage);
    level->StartEditing();
    ASSERT_NE(level->GetEditor(), nullptr);
    ASSERT_TRUE(level->SaveFile(data_.File("level/salon_01.saved.lua")));
    level.reset();
    hst::HSTLevelEditorCreator::Install(nullptr);

    const std::string saved = testsupport::ReadText(data_.File("level/salon_01.saved.lua"));
    EXPECT_EQ(count(saved, "\"shampoo_stand\""), 1u);
    EXPECT_EQ(count(saved, "Type = "), count(file, "Type = "));
}

TEST_F(EditorRoundTripTest, ASaveThatRunsOutOfRoomKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    if (!DemoBuilt()) GTEST_SKIP() << "the demo data is built by a plain ninja";
    for (const Kind& kind : Kinds()) {
        if (kind.madeFrom) continue;
        SCOPED_TRACE(kind.name);
        std::unique_ptr<EditedFile> document = kind.make();
        ASSERT_TRUE(document->Load(kind.demo));
        const std::string target = data_.File(kind.demo);
        const std::string before = testsupport::ReadText(target);
        ASSERT_GT(before.size(), 64u);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The write fails with EFBIG instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{64, 64};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(document->Save(target) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short save reported success";
        EXPECT_EQ(testsupport::ReadText(target), before);
        EXPECT_TRUE(FilesHolding(fs::path(target).parent_path().string(), ".tmp-").empty());
    }
}

} // namespace
} // namespace editortest
