// The game's sound map: bank names and sound-map rows sorted into sounds, loops, music and
// stings with their flags and sets, unmapped music files, failures, and the demo data.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "core/vfs.h"
#include "game/rules/zel_audio_data.h"
#include "support/test_support.h"

using testsupport::LogCapture;

namespace {

// Builds ZELAudioData from small Lua tables and music files in a temp folder, and once from the
// demo data. The constructor does all the reading, so a test writes its files first, creates the
// map and then checks lists, lookups, sets and log messages. Indexes into the lists are what the
// lookups return and what the flag queries take, so the order of each list matters as much as its
// contents. The log capture is part of the fixture because bad rows are reported there and do not
// stop the load.
class ZELAudioDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override { vfs::VFS::ResetForTests(); }
    // Creates the parent folders first, so that names such as "music/menu/calm.ogg" can be written
    // directly.
    void WriteData(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        testsupport::WriteText(dir.File(name), text);
    }
    // Gathers a list through its index getter, so one comparison checks both contents and order; a
    // count of 0 gives an empty list.
    static std::vector<std::string> Names(int32_t count, const std::function<std::string(int32_t)>& name)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < count; ++i) out.push_back(name(i));
        return out;
    }

    testsupport::TempDir dir;
    testsupport::ScopedLogCapture log;
};

using Strings = std::vector<std::string>;

// One bank and one map hold the ordinary rows together with the odd ones, so that the order of the
// lists also shows what was left out.
TEST_F(ZELAudioDataTest, NamesAreSortedIntoFourLists)
{
    // Only the names of these files matter here. "extra" has no row in the map, while "win" has
    // one as a sting and so must not turn up among the music.
    for (const char* file : {"music/second.ogg", "music/main_theme.ogg", "music/extra.ogg", "music/win.ogg"}) {
        WriteData(file, "x");
    }
    // "Button" repeats "button" in another case, 'row' is not a table and one name is empty; none
    // of these becomes a sound. "hum" leaves the sounds because the map makes it a loop.
    WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'button' }, { Name = 'Button' }, { Name = 'hum' },"
                                      "  { Name = 'tick' }, 'row', { Name = '' }, { Name = 'greet' } }");
    // Sets are split at both "," and "/". "tick" has two rows whose types add up, "ghost" is
    // missing from the bank, "greet" has an unknown type, and the last row has no name and is
    // skipped.
    WriteData("infos/soundmap.lua",
              "SoundMap = {"
              " { Name = 'second', Type = 'music', Set = 'b' },"
              " { Name = 'MAIN_THEME', Type = 'Music', Set = 'a,b' },"
              " { Name = 'win', Type = 'sting', Set = 'a/b' },"
              " { Name = 'pause', Type = 'sting_pause', Set = 'a' },"
              " { Name = 'HUM', Type = 'loop' },"
              " { Name = 'ghost', Type = 'loop' },"
              " { Name = 'tick', Type = 'unique', Set = 'a' },"
              " { Name = 'TICK', Type = 'interrupt' },"
              " { Name = 'greet', Type = 'Jingle' },"
              " { Type = 'music' } }");
    // Reads everything at construction, so files written after this line would not be seen.
    ZELAudioData map;
    EXPECT_EQ(Names(map.GetSoundCount(), [&](int32_t i) { return map.GetSoundName(i); }),
              (Strings{"button", "tick", "greet"}));
    // A loop keeps the name as the sound map writes it.
    EXPECT_EQ(Names(map.GetLoopCount(), [&](int32_t i) { return map.GetLoopName(i); }), Strings{"HUM"});
    // Mapped music comes first, in the order of the rows, and files without a row follow.
    EXPECT_EQ(Names(map.GetMusicCount(), [&](int32_t i) { return map.GetMusicName(i); }),
              (Strings{"second", "MAIN_THEME", "extra"}));
    EXPECT_EQ(Names(map.GetStingCount(), [&](int32_t i) { return map.GetStingName(i); }), (Strings{"win", "pause"}));

    struct Case {
        const char* name;
        int sound, loop, music, sting;
    };
    // Each name is found in at most one list, in any letter case; -1 means not there. "ghost" is
    // in none, as its loop was turned down.
    const Case cases[] = {{"BUTTON", 0, -1, -1, -1}, {"greet", 2, -1, -1, -1}, {"hum", -1, 0, -1, -1},
                          {"main_theme", -1, -1, 1, -1}, {"extra", -1, -1, 2, -1}, {"Pause", -1, -1, -1, 1},
                          {"ghost", -1, -1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.FindSound(c.name), c.sound);
        EXPECT_EQ(map.FindLoop(c.name), c.loop);
        EXPECT_EQ(map.FindMusic(c.name), c.music);
        EXPECT_EQ(map.FindSting(c.name), c.sting);
    }
    // Flags of the sounds; outside the list everything answers false or empty.
    EXPECT_TRUE(map.IsSoundUnique(1));
    // Index 1 is "tick": the "unique" row set one flag and the "interrupt" row the other, without
    // clearing the first.
    EXPECT_TRUE(map.IsSoundInterrupting(1));
    EXPECT_FALSE(map.IsSoundUnique(0));
    // "greet" stays a sound despite its unknown type, but gets no flags.
    EXPECT_FALSE(map.IsSoundInterrupting(2));
    EXPECT_FALSE(map.IsSoundUnique(-1));
    EXPECT_FALSE(map.IsSoundInterrupting(3));
    EXPECT_EQ(map.GetSoundName(3), "");
    EXPECT_EQ(map.GetMusicName(-1), "");
    EXPECT_FALSE(map.StingPausesMusic(0));
    EXPECT_TRUE(map.StingPausesMusic(1));
    EXPECT_FALSE(map.StingPausesMusic(2));
    // Track 1 is "MAIN_THEME", found by name and not by being first in the list.
    EXPECT_EQ(map.GetDefaultMusic(), 1);
    EXPECT_EQ(map.GetStartupMusic(), 1);

    const ZELAudioData::MUSIC_SET* a = map.FindMusicSet("a");
    ASSERT_NE(a, nullptr);
    // "pause" is of type sting_pause and is listed with the tracks of its set, while the plain
    // sting "win" goes to the stings.
    EXPECT_EQ(a->tracks, (Strings{"MAIN_THEME", "pause"}));
    EXPECT_EQ(a->stings, Strings{"win"});
    ASSERT_NE(map.FindMusicSet("B"), nullptr);
    EXPECT_EQ(map.FindMusicSet("b")->tracks, (Strings{"second", "MAIN_THEME"}));

    EXPECT_TRUE(LogCapture::Contains("Loop sound ghost does not exist in SoundBank!!!"));
    EXPECT_TRUE(LogCapture::Contains("Unknown type Jingle for sound greet !!!"));
    EXPECT_TRUE(LogCapture::Contains("Adding unmapped music streams:"));
    EXPECT_TRUE(LogCapture::Contains("    + extra"));

    // The rotation of a current set; without one the track stays.
    int32_t track = 0;
    // No set is current yet, so the track passed by reference is left alone.
    map.NextMusic(track);
    EXPECT_EQ(track, 0);
    // Set "b" holds second (0) and MAIN_THEME (1), so the track goes from 0 to 1 and then wraps
    // back to 0. "extra" (2) is outside the set and is not reached.
    map.SetCurrentSet("b");
    map.NextMusic(track);
    EXPECT_EQ(track, 1);
    map.NextMusic(track);
    EXPECT_EQ(track, 0);
}

// Files are listed by bare name without their folder, and the ".OGG" ending counts in any case.
// "calm" leads because it is mapped; the text file and the ogg outside the music folder are left
// out.
TEST_F(ZELAudioDataTest, MusicInSubfoldersOfTheMusicFolderIsListed)
{
    for (const char* file : {"music/main_theme.ogg", "music/menu/calm.ogg", "music/menu/night/late.OGG",
                             "music/menu/notes.txt", "sounds/elsewhere.ogg"}) {
        WriteData(file, "x");
    }
    WriteData("sounds/soundbank.lua", "SoundBank = {}");
    WriteData("infos/soundmap.lua", "SoundMap = { { Name = 'calm', Type = 'music' } }");
    ZELAudioData map;
    EXPECT_EQ(Names(map.GetMusicCount(), [&](int32_t i) { return map.GetMusicName(i); }),
              (Strings{"calm", "main_theme", "late"}));
}

TEST_F(ZELAudioDataTest, MissingFilesLeaveTheListsEmpty)
{
    struct Case {
        const char* name;
        bool bank;
        bool soundMap;
        int sounds;
    };
    // Both files are needed for sounds: even with a readable bank, its "button" is not listed when
    // the map is missing.
    const Case cases[] = {{"no bank", false, true, 0}, {"no sound map", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote, or the file meant to be missing would still be
        // there.
        std::filesystem::remove_all(dir.File("sounds"));
        std::filesystem::remove_all(dir.File("infos"));
        if (c.bank) WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'button' } }");
        if (c.soundMap) WriteData("infos/soundmap.lua", "SoundMap = { { Name = 'main_theme', Type = 'music' } }");
        // Drops earlier messages, so the check below can only be met by this case's own load.
        LogCapture::Clear();
        ZELAudioData map;
        EXPECT_EQ(map.GetSoundCount(), c.sounds);
        EXPECT_EQ(map.GetLoopCount(), 0);
        EXPECT_EQ(map.GetDefaultMusic(), 0);
        // The message has to name the file that is missing, which is the opposite of the one this
        // case wrote.
        EXPECT_TRUE(LogCapture::Contains(std::string("Unable to load script ") +
                                         (c.bank ? "infos/soundmap.lua" : "sounds/soundbank.lua") + "!"));
    }
    // Without a map, "main_theme" is unknown: the default falls back to track 0.
    EXPECT_EQ(ZELAudioData().FindMusic("main_theme"), -1);
}

// The demo sound map in data/: every row names a bank entry or a demo music file.
TEST_F(ZELAudioDataTest, TheDemoSoundMapResolves)
{
    // Replaces the temp folder chosen in SetUp with the repository's data; it has to come before
    // the map is built.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    ZELAudioData map;
    // The three messages stand for an unreadable file, a row without a bank entry and a row with
    // an unknown type. Each failure prints the whole log to show which row it was.
    EXPECT_FALSE(LogCapture::Contains("Unable to load")) << LogCapture::Text();
    EXPECT_FALSE(LogCapture::Contains("does not exist")) << LogCapture::Text();
    EXPECT_FALSE(LogCapture::Contains("Unknown type")) << LogCapture::Text();

    const std::set<std::string> demoMusic = {"main_theme", "second_theme", "let_you_go", "sting_win"};
    EXPECT_EQ(map.FindMusic("main_theme"), 0);
    EXPECT_EQ(map.GetDefaultMusic(), 0);
    EXPECT_EQ(map.FindMusic("second_theme"), 1);
    // Music files without a row are listed too, so this also catches a stray file in the demo
    // music folder.
    for (int32_t i = 0; i < map.GetMusicCount(); ++i) EXPECT_EQ(demoMusic.count(map.GetMusicName(i)), 1u);
    ASSERT_EQ(map.GetStingCount(), 1);
    EXPECT_EQ(map.GetStingName(0), "sting_win");
    EXPECT_TRUE(map.StingPausesMusic(0));
    EXPECT_EQ(Names(map.GetLoopCount(), [&](int32_t i) { return map.GetLoopName(i); }), Strings{"hum"});
    // The sounds are compared in list order, so adding, removing or moving a demo sound means
    // changing this list as well.
    EXPECT_EQ(Names(map.GetSoundCount(), [&](int32_t i) { return map.GetSoundName(i); }),
              (Strings{"button_press", "button_over", "button_rollover", "screen_transition", "textbox_new_text",
                       "sparkle", "pop", "chime", "tick", "coin1", "coin2", "coin3", "coin4", "coin5", "coin6",
                       "coin7", "coin8", "coin9", "till", "product_upgrade", "EventItemCompleted", "EventCompleted",
                       "item_fly", "1star_score_reached", "2star_score_reached", "3star_score_reached", "greeting",
                       "sound_test", "vo_test", "mg_shampoo", "mg_brush", "stage_murmur", "mg_stone", "mg_pour",
                       "mg_drop", "mg_snip", "mg_pick", "ui_click", "fx_padlock"}));
    // Looked up by name, so the check does not depend on the position. An unknown name would give
    // -1, for which the flag is false, and the test would fail.
    EXPECT_TRUE(map.IsSoundUnique(map.FindSound("greeting")));
    EXPECT_TRUE(map.IsSoundInterrupting(map.FindSound("tick")));
    const ZELAudioData::MUSIC_SET* set = map.FindMusicSet("default");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->tracks, (Strings{"main_theme", "second_theme"}));
}

}  // namespace
