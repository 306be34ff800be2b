// The scene layer's demo data in data/: the effect table holds the click effects the menu
// plays, with files and a sound that exist; the menu panel carries the banner, the particle,
// vertex-animation and biped widgets with pictures, particle files and animations the built
// packs hold; the menu's background scene reads through the sandboxed loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/state_holder.h"
#include "core/vfs.h"
#include "cutscene/vfx_entry_cache.h"
#include "game/screens/zel_menu_state.h"
#include "gameflow/gameflow_service.h"
#include "graphics/draw2d.h"
#include "scene/background/bg_element.h"
#include "scene/background/bg_scene.h"
#include "scene/bones/biped_animation_set.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "scene/part2d/part2d.h"
#include "scene/vfx/vfx_system.h"
#include "support/lua_rows.h"
#include "support/test_support.h"

namespace {

using script::LuaObject;
using script::ScriptHelper;
using testsupport::LuaRows;
using testsupport::LuaString;

std::string SceneDataPath(const std::string& name) { return testsupport::SourceDir() + "/data/" + name; }

bool SceneDataIsPng(const std::string& name)
{
    std::ifstream in(SceneDataPath(name), std::ios::binary);
    char header[8] = {};
    return in.read(header, sizeof(header)) && std::string(header + 1, 3) == "PNG";
}

class ZELDemoDataSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        script::ScriptHelper::ResetForTests();
        gfx::ResetForTests();
        gfx::SetScreenSize(1024, 768);
        // The map screen of a road test before leaves the scenes keeping their pixels.
        background::BGScene::SetRescaleTiles(false);
        background::BGScene::SetKeepPixelPositions(false);
    }
    void TearDown() override
    {
        gfx::ResetForTests();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
    }

    // The menu panel's child of that name, checked for its type word.
    static LuaObject MenuWidget(const LuaObject& panel, const std::string& name, const std::string& type)
    {
        for (const LuaObject& child : LuaRows(panel.GetByName("Children"))) {
            if (LuaString(child, "Name") != name) continue;
            EXPECT_EQ(LuaString(child, "Type"), type) << name;
            return child;
        }
        ADD_FAILURE() << "no widget " << name << " in the menu panel";
        return LuaObject();
    }

    testsupport::ScopedLogCapture log_;
};

TEST_F(ZELDemoDataSceneTest, TheClickEffectsExistWithTheirFilesAndSound)
{
    vfx::VFXSystemData data;
    ASSERT_TRUE(data.LoadData()) << testsupport::LogCapture::Text();

    const vfx::VFXSystemInfo* click = data.Find(std::string("sparkle_click"));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->type.GetName(), "P2D");
    part2d::Part2D sparkles;
    EXPECT_TRUE(sparkles.Load(click->file)) << click->file;
    EXPECT_GT(sparkles.GetGroupCount(), 0);

    // The sound is one of the game's sound bank, and its file is made at build time.
    ASSERT_FALSE(click->sound.empty());
    script::ScopedState bank;
    ASSERT_TRUE(ScriptHelper::DoFile(bank.Get(), "sounds/soundbank.lua"));
    std::string soundFile;
    for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(bank.Get(), "SoundBank"))) {
        if (LuaString(row, "Name") == click->sound) soundFile = LuaString(row, "Filename");
    }
    ASSERT_FALSE(soundFile.empty()) << click->sound;
    EXPECT_TRUE(std::filesystem::is_regular_file(SceneDataPath(soundFile))) << soundFile;

    const vfx::VFXSystemInfo* flash = data.Find(std::string("sparkle_click_flash"));
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->type.GetName(), "SPRITE");
    EXPECT_TRUE(SceneDataIsPng(flash->file)) << flash->file;

    // The score numbers' style and its digit strip.
    script::ScopedState style;
    ASSERT_TRUE(ScriptHelper::DoFile(style.Get(), vfx::VFXSystem::kNumberStyleFile));
    const LuaObject number = ScriptHelper::GetGlobal(style.Get(), "Number");
    EXPECT_TRUE(SceneDataIsPng(LuaString(number, "Image"))) << LuaString(number, "Image");
}

// A video effect names an entry of the cutscene cache: a video cutscene file under cutscenes/
// whose clips exist.
TEST_F(ZELDemoDataSceneTest, EveryVideoEffectNamesAVideoCutsceneThatExists)
{
    vfx::VFXSystemData data;
    ASSERT_TRUE(data.LoadData()) << testsupport::LogCapture::Text();
    int32_t videos = 0;
    for (const auto& [key, info] : data.GetRecords()) {
        if (info->type.GetName() != "VIDEO") continue;
        ++videos;
        const std::string file = cutscene::VFXEntryCache::PathFor(info->file);
        ASSERT_TRUE(std::filesystem::is_regular_file(SceneDataPath(file))) << info->name.GetName() << ": " << file;
        script::ScopedState scene;
        ASSERT_TRUE(ScriptHelper::DoFile(scene.Get(), file)) << file;
        for (const LuaObject& object : LuaRows(ScriptHelper::GetGlobal(scene.Get(), "VideoObjects"))) {
            if (LuaString(object, "Type") != "ogv") continue;
            const std::string clip = LuaString(object, "VisImage");
            EXPECT_TRUE(std::filesystem::is_regular_file(SceneDataPath(clip))) << file << ": " << clip;
        }
    }
    EXPECT_GT(videos, 0);
}

TEST_F(ZELDemoDataSceneTest, TheMenuPanelCarriesTheSceneWidgets)
{
    script::ScopedState state;
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), gameflow::GameFlowLayerService::kMainMenuPanel));
    const LuaObject panel = ScriptHelper::GetGlobal(state.Get(), "Panel");
    ASSERT_TRUE(panel.IsTable());

    // A banner of three or more pictures, each drawn from its source at build time.
    const LuaObject banner = MenuWidget(panel, "Banner", "banner");
    std::set<std::string> pictures;
    for (const LuaObject& image : LuaRows(banner.GetByName("Images"))) {
        ASSERT_TRUE(image.IsString());
        pictures.insert(image.GetString());
        EXPECT_TRUE(SceneDataIsPng(image.GetString())) << image.GetString();
    }
    EXPECT_GE(pictures.size(), 3u);

    // Sparkles over the Play button that let its clicks through.
    const LuaObject sparkles = MenuWidget(panel, "PlaySparkles", "part2d");
    part2d::Part2D system;
    EXPECT_TRUE(system.Load(LuaString(sparkles, "Partsys")));
    EXPECT_TRUE(ScriptHelper::GetTableBool(sparkles, "ClickThru", false));
    const LuaObject play = MenuWidget(panel, "btn_play", "");
    const math::Vec2 playPos = ScriptHelper::GetTableVec2(play, "Pos", {-1.0f, -1.0f});
    const math::Vec2 playSize = ScriptHelper::GetTableVec2(play, "Size", {0.0f, 0.0f});
    const math::Vec2 pos = ScriptHelper::GetTableVec2(sparkles, "Pos", {-1.0f, -1.0f});
    const math::Vec2 size = ScriptHelper::GetTableVec2(sparkles, "Size", {0.0f, 0.0f});
    EXPECT_LT(pos.x, playPos.x + playSize.x);
    EXPECT_LT(playPos.x, pos.x + size.x);
    EXPECT_LT(pos.y, playPos.y + playSize.y);
    EXPECT_LT(playPos.y, pos.y + size.y);

    // The fountain and the waver are in the packs built from their sources.
    const LuaObject fountain = MenuWidget(panel, "Fountain", "vanim");
    const std::string animation = LuaString(fountain, "VAnimMouseOff");
    EXPECT_TRUE(std::filesystem::is_regular_file(SceneDataPath("vanim/" + animation + ".va1"))) << animation;
    bones::VAnimFile pack;
    ASSERT_TRUE(pack.Load("vanim/mega.p2k"));
    std::unique_ptr<bones::VAnimData> decoded(pack.GetAnimation(num::HashedName(animation)));
    EXPECT_NE(decoded, nullptr) << animation;

    const LuaObject waver = MenuWidget(panel, "Waver", "biped");
    const std::string biped = LuaString(waver, "Biped");
    EXPECT_TRUE(std::filesystem::is_regular_file(SceneDataPath("anim/" + biped + ".sbp"))) << biped;
    bones::BipedAnimationSet set(bones::BipedAnimationSet::EmptyTag{});
    ASSERT_TRUE(set.LoadPAK(bones::BipedAnimationSet::kPackFile));
    EXPECT_NE(set.Find(biped), nullptr) << biped;

    // One waving figure and one fountain: the scene behind the menu brings neither of the
    // panel's a second time (its figure never showed; its fountain stood in the left corner).
    script::ScopedState scene;
    ASSERT_TRUE(ScriptHelper::DoFile(scene.Get(), "ui/main_menu.lua"));
    const LuaObject elements = ScriptHelper::GetGlobal(scene.Get(), "BGScene").GetByName("Background");
    size_t seen = 0;
    for (const LuaObject& element : LuaRows(elements)) {
        ++seen;
        EXPECT_NE(ScriptHelper::GetTableString(element, "Biped", ""), biped)
            << "the menu's scene has a second " << biped << ": " << LuaString(element, "ID");
        EXPECT_NE(ScriptHelper::GetTableString(element, "AnimName", ""), animation)
            << "the menu's scene has a second " << animation << ": " << LuaString(element, "ID");
    }
    EXPECT_GT(seen, 0u);
}

// Every picture a vertex animation of the pack draws is a sprite of a file the loading lists,
// its picture built, or a picture file of its own: a missed entry draws nothing, unreported.
TEST_F(ZELDemoDataSceneTest, EveryVertexAnimationPictureIsLoaded)
{
    std::set<std::string> sprites;
    script::ScopedState list;
    ASSERT_TRUE(ScriptHelper::DoFile(list.Get(), "infos/spritelist.lua"));
    for (const LuaObject& file : LuaRows(ScriptHelper::GetGlobal(list.Get(), "Sprites"))) {
        ASSERT_TRUE(file.IsString());
        script::ScopedState set;
        ASSERT_TRUE(ScriptHelper::DoFile(set.Get(), file.GetString())) << file.GetString();
        for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(set.Get(), "Sprites"))) {
            if (SceneDataIsPng(LuaString(row, "ImageFile"))) sprites.insert(LuaString(row, "Name"));
        }
    }
    bones::VAnimFile pack;
    ASSERT_TRUE(pack.Load("vanim/mega.p2k"));
    ASSERT_FALSE(pack.GetHeaders().empty());
    std::set<std::string> missing;
    for (const bones::VAnimFile::AnimationHeader& header : pack.GetHeaders()) {
        std::unique_ptr<bones::VAnimData> data(pack.GetAnimation(num::HashedName(header.name)));
        ASSERT_NE(data, nullptr) << header.name;
        for (const bones::VAnimObject& object : data->objects) {
            for (const bones::VAnimFrame& frame : object.frames) {
                const std::string& picture = frame.texture;
                const bool file = picture.find('.') != std::string::npos;
                if (file ? !SceneDataIsPng(picture) : sprites.count(picture) == 0) {
                    missing.insert(std::string(header.name) + ": " + picture);
                }
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

TEST_F(ZELDemoDataSceneTest, TheMenuSceneReadsThroughTheSandboxedLoader)
{
    // Empty animation stores: the scene's hosts find nothing, and nothing is built or cached.
    bones::VAnimCache animations(bones::VAnimCache::NoPack{});
    bones::BipedAnimationSet bipeds(bones::BipedAnimationSet::EmptyTag{});
    bones::VAnimCache::Install(&animations);
    bones::BipedAnimationSet::Install(&bipeds);
    std::unique_ptr<background::BGScene> scene = background::BGScene::Create();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->Load("ui/main_menu.lua")) << testsupport::LogCapture::Text();
    scene.reset();
    bones::BipedAnimationSet::Install(nullptr);
    bones::VAnimCache::Install(nullptr);
}

// The sign's stripes run from edge to edge and lie on the bottom edge on the 1366-wide screen
// the game opens at, on a 1024-wide one and on larger and wider ones (scene sizes keep their
// pixels; a wider screen shows more around the middle): their upper 32 pixels show.
TEST_F(ZELDemoDataSceneTest, TheSignStripSpansTheScreen)
{
    bones::VAnimCache animations(bones::VAnimCache::NoPack{});
    bones::BipedAnimationSet bipeds(bones::BipedAnimationSet::EmptyTag{});
    bones::VAnimCache::Install(&animations);
    bones::BipedAnimationSet::Install(&bipeds);
    const struct {
        uint32_t width, height;
    } screens[] = {{1024, 768}, {1366, 768}, {1920, 1080}, {2560, 1080}, {1280, 1024}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        gfx::SetScreenSize(screen.width, screen.height);
        std::unique_ptr<background::BGScene> scene = background::BGScene::Create();
        ASSERT_TRUE(scene->Load("ui/main_menu.lua"));
        const background::BGElement* sign = scene->FindElement("sign");
        ASSERT_NE(sign, nullptr);
        EXPECT_LE(sign->GetPosition().x, 0.0005f);
        EXPECT_GE(sign->GetPosition().x + sign->GetSize().x, 0.9995f);
        EXPECT_GE(sign->GetPosition().y + sign->GetSize().y, 1.0f);
        const auto height = static_cast<float>(screen.height);
        EXPECT_NEAR(sign->GetPosition().y, 1.0f - 32.0f / height, 0.5f / height);
        // Under the menu: drawn over it, the stripes stayed bright over a popup's dim.
        EXPECT_LT(sign->GetSort(), 0.0f);
    }
    bones::BipedAnimationSet::Install(nullptr);
    bones::VAnimCache::Install(nullptr);
}

}  // namespace
