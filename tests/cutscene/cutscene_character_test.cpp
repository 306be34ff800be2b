// Character data files: what a file holds once read, the folder's listing and its disk
// fallback, refused and skipped files, and the demo stylist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/random.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "cutscene/cutscene_character.h"
#include "graphics/draw2d.h"
#include "support/test_support.h"

namespace {

using cutscene::CharAnim;
using cutscene::CharData;
using cutscene::CutsceneCharacterData;

// The Width and Height under System are the pixel space that positions and offsets are divided by:
// Pos { 136.6, 76.8 } over 1366 by 768 reads back as 0.1 on both axes. Four entries take the
// reader's odd paths: the repeated Idle set, the animation Missing that has no table, the layer
// with empty Frames and the string among the layers.
constexpr const char* kWaverFile = R"(
System = { Width = 1366, Height = 768 }
Character = {
    Pos = { 136.6, 76.8 }, FadeIn = 0.5, ShouldShow = "arrived", IsBiped = 0,
    AnimSets = { "Idle", "Talk", "Idle" },
    Idle = { "Idle", "Look" },
    Talk = { "Talk" },
    Animations = { "Idle", "Look", "Talk", "Missing" },
}
Idle = {
    NextAnim = "Look", OnClickAnim = "Talk", BipedAnim = "waver_idle",
    Layers = {
        { ElementID = "body", Offset = { 683, 384 }, Frames = "character/body.png", Sort = 2 },
        { ElementID = "eyes", WrapAnim = 0, Frames = { "eyes_open", { Anim = "eyes_shut", Duration = 0.2, SFX = "blink" } } },
        { ElementID = "broken", Frames = {} },
        "not a layer",
    },
}
Look = { BipedAnim = { "look_a", "look_b" }, Layers = { { Frames = "character/look.png" } } }
Talk = { Layers = { { ElementID = "mouth", LipSync = 1, Frames = { "m0", "m1", "m2", "m3" } },
                    { ElementID = "single", LipSync = 1, Frames = { "m0" } } } }
)";

// Each test reads from a temporary data root of its own. The VFS, the script helper and the screen
// size are shared by the whole process, so they are set before a test and most are reset after it.
class CharacterDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This size differs from the 1366 by 768 of the test file, so a position of 0.1 shows that
        // the file's own size was used. Dividing 136.6 by 800 would give about 0.17.
        gfx::SetScreenSize(800, 600);
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        script::ScriptHelper::ResetForTests();
        // PickAnimation chooses at random, and a fixed seed gives the same picks on every run.
        num::SeedRand15(1);
        std::filesystem::create_directories(data_.File("character"));
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the VFS lets go of the data
        // root while data_ still exists.
        vfs::VFS::ResetForTests();
        gfx::ResetForTests();
    }

    void Write(const std::string& name, const std::string& text) const { data_.Write(name, text); }

    testsupport::TempDir data_;
};

TEST_F(CharacterDataTest, FileKeysInScreenUnits)
{
    Write("character/waver.lua", kWaverFile);
    // The capture has to exist before the file is read, because the messages checked below are
    // logged during the load.
    testsupport::ScopedLogCapture log;
    CutsceneCharacterData set;
    ASSERT_TRUE(set.AddCharacterLua("character/waver.lua"));
    // Lookup ignores case, while the stored name keeps the spelling of the file name without its
    // folder and extension.
    CharData* waver = set.Find("WAVER");
    ASSERT_NE(waver, nullptr);
    EXPECT_EQ(waver->name, "waver");
    EXPECT_FLOAT_EQ(waver->position.x, 0.1f);
    EXPECT_FLOAT_EQ(waver->position.y, 0.1f);
    EXPECT_FLOAT_EQ(waver->fadeIn, 0.5f);
    // The file gives no FadeOut, and -1 is what an unset fade reads as.
    EXPECT_FLOAT_EQ(waver->fadeOut, -1.0f);
    EXPECT_EQ(waver->showCondition, "arrived");
    EXPECT_FALSE(waver->biped);

    EXPECT_TRUE(log.Contains("Duplicate animset name 'Idle' !!"));
    // Three names are listed but Idle comes twice. The second one is logged and dropped, which
    // leaves Idle and Talk.
    EXPECT_EQ(waver->animSets.GetCount(), 2u);
    EXPECT_EQ(waver->animSets.Find("idle")->animations, (std::vector<std::string>{"Idle", "Look"}));
    EXPECT_TRUE(waver->HasAnimSet("Talk"));
    EXPECT_EQ(waver->animations.GetCount(), 3u) << "an animation without a table is left out";

    const CharAnim* idle = waver->FindAnimation("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->nextAnim, "Look");
    EXPECT_EQ(idle->onClickAnim, "Talk");
    EXPECT_EQ(idle->bipedAnims, (std::vector<std::string>{"waver_idle"}));
    ASSERT_EQ(idle->layers.size(), 3u) << "a layer without frames is kept, a non-table is not";
    EXPECT_FLOAT_EQ(idle->layers[0]->offset.x, 0.5f) << "683 of 1366 pixels";
    EXPECT_FLOAT_EQ(idle->layers[0]->offset.y, 0.5f);
    // Frames may be a single string as well as a list, and a lone string becomes a list of one.
    EXPECT_EQ(idle->layers[0]->frameCount, 1);
    EXPECT_EQ(idle->layers[0]->frames[0].anim, "character/body.png");
    EXPECT_TRUE(idle->layers[0]->wrap);
    EXPECT_FALSE(idle->layers[1]->wrap);
    ASSERT_EQ(idle->layers[1]->frameCount, 2);
    // A frame given as a bare string has no duration of its own and reads -1. Only the table form,
    // as in the next frame, can carry a duration and a sound.
    EXPECT_FLOAT_EQ(idle->layers[1]->frames[0].duration, -1.0f);
    EXPECT_FLOAT_EQ(idle->layers[1]->frames[1].duration, 0.2f);
    EXPECT_EQ(idle->layers[1]->frames[1].sfx, "blink");
    EXPECT_EQ(idle->layers[2]->frameCount, 0);
    EXPECT_TRUE(log.Contains("No valid animation frames in animation Idle"));
    // BipedAnim takes one name or a list of names, and both end up in the same vector.
    EXPECT_EQ(waver->FindAnimation("Look")->bipedAnims, (std::vector<std::string>{"look_a", "look_b"}));

    const CharAnim* talk = waver->FindAnimation("Talk");
    EXPECT_EQ(talk->layers[0]->lipSyncFrames, 4);
    EXPECT_EQ(talk->layers[1]->lipSyncFrames, 0) << "one frame is no mouth to move";
}

TEST_F(CharacterDataTest, SetsAndPicks)
{
    Write("character/plain.lua", R"(Character = { Animations = { "Wave" } } Wave = { Layers = {} })");
    CutsceneCharacterData set;
    ASSERT_TRUE(set.AddCharacterLua("character/plain.lua"));
    // This file names no AnimSets at all, so the Idle set found here was added by the reader. It
    // exists but is empty, which is why HasAnimSet answers false for it.
    const CharData* plain = set.Find("plain");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->animSets.Find("Idle"), nullptr) << "an Idle set is always there";
    EXPECT_FALSE(plain->HasAnimSet("Idle"));
    // An empty set and an unknown set both give the word "none", not an empty string, so callers
    // have to compare with that word.
    EXPECT_EQ(plain->PickAnimation("Idle"), "none");
    EXPECT_EQ(plain->PickAnimation("Talk"), "none");

    Write("character/waver.lua", kWaverFile);
    ASSERT_TRUE(set.AddCharacterLua("character/waver.lua"));
    bool seen[2] = {false, false};
    // Idle holds two names. Were both equally likely, forty picks would miss one of them about
    // once in 2 to the power of 39 runs, and the fixed seed rules out a result that changes
    // between runs.
    for (int i = 0; i < 40; ++i) {
        const std::string pick = set.Find("waver")->PickAnimation("Idle");
        ASSERT_TRUE(pick == "Idle" || pick == "Look") << pick;
        // The comparison serves as the index: false is slot 0 for Idle and true is slot 1 for
        // Look.
        seen[pick == "Look"] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(CharacterDataTest, LoadAllSkipsSpritesFailuresAndSecondReadings)
{
    Write("character/waver.lua", kWaverFile);
    // Both files share the stem waver but hold different positions, so the position read back
    // tells which of them supplied the data.
    Write("character/waver.luac", "Character = { Pos = { 1, 1 } }");
    // A character file that also has a Sprites table is left out without a log line, unlike the
    // broken files, which are each reported.
    Write("character/sprites.lua", "Character = { } Sprites = { }");
    Write("character/broken.lua", "Character = {");
    // The text begins with the signature of a compiled Lua chunk. The hex escape stops after 1b
    // because L is not a hex digit.
    Write("character/packed.luac", std::string("\x1bLua") + "QQQQ");
    testsupport::ScopedLogCapture log;
    CutsceneCharacterData set;
    set.LoadAll();
    EXPECT_EQ(set.GetCount(), 1u);
    ASSERT_NE(set.Find("waver"), nullptr);
    EXPECT_FLOAT_EQ(set.Find("waver")->position.x, 0.1f) << "the source was read, the compiled file refused";
    EXPECT_TRUE(log.Contains("Unable to load character data character/waver.luac!"));
    EXPECT_EQ(set.Find("sprites"), nullptr);
    EXPECT_TRUE(log.Contains("Unable to load character data character/broken.lua!"));
    EXPECT_TRUE(log.Contains("Unable to load character data character/packed.luac!"));
    EXPECT_FALSE(log.Contains("sprites.lua!"));

    // Loading again starts from an empty set.
    std::filesystem::remove(data_.File("character/waver.lua"));
    std::filesystem::remove(data_.File("character/waver.luac"));
    // Sprites, broken and packed are still in the folder, and none of them yields a character. A
    // count of 0 therefore means that waver from the first load was dropped.
    set.LoadAll();
    EXPECT_EQ(set.GetCount(), 0u);
}

TEST_F(CharacterDataTest, DiskListingKeepsToTheDataRoot)
{
    // A character folder in the working folder is not the game's.
    testsupport::TempDir work;
    std::filesystem::create_directories(work.File("character"));
    work.Write("character/stranger.lua", "Character = { }");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is put back right after LoadAll, before
    // any check and before the temporary folder goes out of scope.
    std::filesystem::current_path(work.Path());
    Write("character/waver.lua", kWaverFile);
    CutsceneCharacterData set;
    set.LoadAll();
    std::filesystem::current_path(before);
    EXPECT_NE(set.Find("waver"), nullptr);
    EXPECT_EQ(set.Find("stranger"), nullptr);
    EXPECT_EQ(set.GetCount(), 1u);

    // Neither an absolute path nor one that climbs out with two dots loads.
    EXPECT_FALSE(set.AddCharacterLua("/etc/passwd.lua"));
    EXPECT_FALSE(set.AddCharacterLua("../character/waver2.lua"));
}

TEST_F(CharacterDataTest, DemoStylistBlinksAndTalks)
{
    // This replaces the temporary root of SetUp with the project's real data folder, so the test
    // depends on the demo files there.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    gfx::SetScreenSize(1366, 768);
    CutsceneCharacterData set;
    set.LoadAll();
    const CharData* stylist = set.Find("stylist");
    ASSERT_NE(stylist, nullptr);
    EXPECT_EQ(set.Find("sprites"), nullptr);
    EXPECT_EQ(stylist->PickAnimation("Idle"), "Idle");
    EXPECT_EQ(stylist->PickAnimation("Talk"), "Talk");
    const CharAnim* talk = stylist->FindAnimation("Talk");
    ASSERT_NE(talk, nullptr);
    int mouths = 0;
    for (const auto& layer : talk->layers) {
        if (layer->lipSync) {
            EXPECT_EQ(layer->lipSyncFrames, 4);
            ++mouths;
        }
    }
    EXPECT_EQ(mouths, 1);
    const CharAnim* idle = stylist->FindAnimation("Idle");
    ASSERT_NE(idle, nullptr);
    bool blinks = false;
    // The size is tested first, so frames[0] is never read on a layer without frames. A blinking
    // layer has one frame, which names a sprite animation.
    for (const auto& layer : idle->layers) blinks |= layer->frames.size() == 1 && layer->frames[0].anim == "stylist_eyes_blink";
    EXPECT_TRUE(blinks);
}

} // namespace
