/*
 * Checks how play changes a profile, what reading filters out of one, and how profiles and their
 * keywords move when slots are filled, reset or deleted. Tests of stage results first add and
 * select a profile in the shared save data, while tests of plain fields work on a loose profile
 * object. For saving, a profile is written as Lua text, which is run in a new Lua state and handed
 * to LoadState; that in turn consults the stage and upgrade tables the fixture has loaded. A test
 * that exchanges a table or the configuration puts the usual one back before it goes on.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hst/data/hst_config.h"
#include "hst/interface/hst_map.h"
#include "hst_profile_env.h"

namespace {

using hsttest::ProfileTest;

// The old values are the record before the play, the others are the result of the play. The last
// flag tells which of the two the record must show afterwards.
struct CompleteCase {
    const char* what;
    int32_t oldScore;
    int32_t oldDifficulty;
    int32_t score;
    int32_t difficulty;
    bool passed;
    bool replaced;
};

TEST_F(ProfileTest, CompleteLevelReplacesTheRecordByDifficultyThenScore)
{
    // A higher difficulty replaces the record only if the level was passed, and then even with
    // fewer points (50 over 100). At equal difficulty a strictly higher score is enough, passed or
    // not: 101 replaces 100, but 100 does not. A lower difficulty does not replace it, even with
    // 500 points.
    const CompleteCase cases[] = {
        {"failed first play", 0, 0, 5, 0, false, true},
        {"failed at higher difficulty, higher score", 100, 0, 200, 1, false, false},
        {"passed at higher difficulty, lower score", 100, 0, 50, 1, true, true},
        {"failed at equal difficulty, higher score", 100, 1, 101, 1, false, true},
        {"passed at equal difficulty, equal score", 100, 1, 100, 1, true, false},
        {"passed at lower difficulty, higher score", 100, 2, 500, 1, true, false},
    };
    AddProfiles({"a"});
    hst::HSTProfile& profile = *Profile(0);
    for (const CompleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the old record outright, whatever the previous case left. It has 1 served and 2
        // lost while the play reports 7 and 8, so the counts show which of the two writes
        // survived.
        profile.SetLevelRecord("L5", c.oldScore, 1, 2, c.oldDifficulty);
        profile.CompleteLevel("L5", c.score, 7, 8, c.difficulty, c.passed);
        int32_t served = 0, lost = 0, difficulty = 0;
        const int32_t best = profile.GetLevelRecord("L5", served, lost, difficulty);
        if (c.replaced) {
            EXPECT_EQ(best, c.score);
            EXPECT_EQ(served, 7);
            EXPECT_EQ(lost, 8);
            EXPECT_EQ(difficulty, c.difficulty);
        } else {
            EXPECT_EQ(best, c.oldScore);
            EXPECT_EQ(served, 1);
            EXPECT_EQ(difficulty, c.oldDifficulty);
        }
    }
    // An unknown stage records nothing.
    profile.CompleteLevel("Nowhere", 50, 1, 1, 0, true);
    // The score of 50 went nowhere, and asking for a stage the table lacks gives 0.
    EXPECT_EQ(profile.GetHighScore("Nowhere"), 0);
}

TEST_F(ProfileTest, CompleteLevelUnlocksTheNextStageUpToSixtyOne)
{
    struct Case {
        const char* stage;
        int32_t highest;
        bool passed;
        int32_t expected;
    };
    // Winning L60 opens 61, but winning L61 opens nothing more although the table has L62. Winning
    // L5 again with 9 unlocked does not take the value back to 6. A failed L9 opens nothing, and
    // L78 won with 60 unlocked neither skips ahead nor moves the value.
    const Case cases[] = {
        {"L60", 60, true, 61}, {"L61", 61, true, 61}, {"L5", 9, true, 9},
        {"L9", 9, true, 10},   {"L9", 9, false, 9},   {"L78", 60, true, 60},
    };
    AddProfiles({"a"});
    hst::HSTProfile& profile = *Profile(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // The setter also lowers the value, from 61 to 9 between two cases, so each case starts
        // from its own number.
        profile.SetHighestStageUnlocked(c.highest);
        profile.CompleteLevel(c.stage, 100, 1, 0, 0, c.passed);
        EXPECT_EQ(profile.GetHighestStageUnlocked(), c.expected);
    }
}

TEST_F(ProfileTest, LevelRecordAndValues)
{
    AddProfiles({"a"});
    hst::HSTProfile& profile = *Profile(0);
    // No best score yet: the out-values stay as the caller set them.
    int32_t served = -7, lost = -8, difficulty = -9;
    // A keyword that begins with the stage's name already exists, so the 0 below does not merely
    // come from empty save data.
    Data().SetKeyword("L1CS", 3);
    EXPECT_EQ(profile.GetLevelRecord("L1", served, lost, difficulty), 0);
    EXPECT_EQ(served, -7);
    EXPECT_EQ(lost, -8);
    EXPECT_EQ(difficulty, -9);

    profile.SetLevelValue("L1", "stars_earned", 3);
    // "L10" begins with "L1". A search by bare prefix would add its value to those of L1, and the
    // size check below would find two entries.
    profile.SetLevelValue("L10", "stars_earned", 2);
    // This keyword begins with the stage's name too, but was not written by SetLevelValue and must
    // not be listed.
    Data().SetKeyword("L1stars", 1);
    num::IndexedNameList values;
    // The list is not empty when it is passed in; the size of 1 below shows that old entries are
    // removed first.
    values.push_back({num::HashedName("stale"), 1});
    profile.GetLevelValues("L1", values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name.GetName(), "stars_earned");
    EXPECT_EQ(values[0].name, num::HashedName("STARS_EARNED"));
    EXPECT_EQ(values[0].index, 3);
    EXPECT_EQ(profile.GetLevelValue("L10", "stars_earned"), 2);

    EXPECT_FALSE(profile.IsLevelPassed("L1"));
    // A record of 10 points makes the level passed, but not complete: that is a separate mark
    // which SetLevelComplete sets.
    profile.SetLevelRecord("L1", 10, 1, 0, 0);
    EXPECT_TRUE(profile.IsLevelPassed("L1"));
    EXPECT_FALSE(profile.IsLevelComplete("L1"));
    profile.SetLevelComplete("L1");
    EXPECT_TRUE(profile.IsLevelComplete("L1"));

    // The store never goes below zero.
    Data().SetKeyword("L1High", -3);
    // The best score of 10 set above is kept under the keyword "L1High". The direct write has
    // replaced it, and -3 is read as 0.
    EXPECT_EQ(profile.GetHighScore("L1"), 0);
}

TEST_F(ProfileTest, StagesRegionsUpgradesAndMenuChoices)
{
    // This profile is in no slot of the save data; the values tested here live in the object
    // itself.
    hst::HSTProfile profile;
    // A stage is open if its Index is at most this number: 9 for L9 fits, 10 for L10 does not. The
    // stage name may be written in any case.
    profile.SetHighestStageUnlocked(9);
    EXPECT_TRUE(profile.IsStageUnlocked("l9"));
    EXPECT_FALSE(profile.IsStageUnlocked("L10"));
    EXPECT_FALSE(profile.IsStageUnlocked("Nowhere"));
    // Positions follow the table's own order.
    const hst::HSTMapRegionData& regions = hst::HSTMapRegionData::Instance();
    // Town may stand at position 0 or 1, and the other region is then at 1 minus that. Position 2
    // lies past the two regions and counts as locked.
    const int32_t town = regions.GetByIndex(0)->Name == num::HashedName("Town") ? 0 : 1;
    EXPECT_TRUE(profile.IsRegionUnlocked(town));
    EXPECT_FALSE(profile.IsRegionUnlocked(1 - town));
    EXPECT_FALSE(profile.IsRegionUnlocked(2));

    // The second Chair is ignored as already owned, and Rocket because the upgrade table does not
    // have it.
    profile.AddUpgrade("Chair");
    profile.AddUpgrade("Chair");
    profile.AddUpgrade("Rocket");
    EXPECT_EQ(profile.GetUpgrades(), (std::vector<std::string>{"Chair"}));
    profile.RemoveUpgrade("Chair");
    EXPECT_FALSE(profile.HasUpgrade("Chair"));

    profile.SetPropMenuChoice(1, "SinkB");
    profile.SetPropMenuChoice(2, "TubB");
    std::map<int32_t, std::string> choices;
    // Choices are filtered by the range of their slot. At stage 3 only slot 1 (1 to 10) qualifies;
    // at stage 10 slot 2 (5 to 60) does too, and slot 1 still does because the upper end is
    // included.
    profile.GetPropMenuChoices(3, choices);
    EXPECT_EQ(choices, (std::map<int32_t, std::string>{{1, "SinkB"}}));
    // Emptied by hand, so that the count of 2 comes from the second call alone.
    choices.clear();
    profile.GetPropMenuChoices(10, choices);
    EXPECT_EQ(choices.size(), 2u);

    const num::HashedName tip("Welcome");
    // The return value is 0 on the first call and on the repeat in other case. Both spellings mean
    // one tip, and a single call with false makes it unseen again.
    EXPECT_EQ(profile.SetTipSeen(tip, true), 0);
    EXPECT_EQ(profile.SetTipSeen(num::HashedName("WELCOME"), true), 0);
    EXPECT_TRUE(profile.HasSeenTip(tip));
    profile.SetTipSeen(tip, false);
    EXPECT_FALSE(profile.HasSeenTip(tip));
}

TEST_F(ProfileTest, SetProfileReplacesAppendsAndRefusesASixth)
{
    hst::HSTSaveData& data = Data();
    // Slot 9 lies past the end, so each profile is appended; -1 further down has the same effect.
    // The first one added becomes current without being selected.
    for (int i = 0; i < 3; ++i) ASSERT_NE(data.SetProfile(hst::HSTSaveData::CreateProfile("p"), 9), nullptr);
    EXPECT_EQ(data.GetCurrentProfile(), data.GetProfile(0));
    data.SelectProfile(2);
    // Slot 2 is the current one when its profile is replaced. The current profile must then be the
    // new object, as the old one is no longer in the list.
    auto* replacement = hst::HSTSaveData::CreateProfile("r");
    EXPECT_EQ(data.SetProfile(replacement, 2), replacement);
    EXPECT_EQ(data.GetProfileCount(), 3);
    EXPECT_EQ(data.GetCurrentProfile(), replacement);
    for (int i = 0; i < 2; ++i) ASSERT_NE(data.SetProfile(hst::HSTSaveData::CreateProfile("p"), -1), nullptr);
    // A refused profile stays with the caller, so this pointer frees it. The accepted ones above
    // are passed bare, because the save data takes them over.
    std::unique_ptr<hst::HSTProfile> sixth(hst::HSTSaveData::CreateProfile("six"));
    // Five profiles are the limit: the call returns null and the list stays as it was.
    EXPECT_EQ(data.SetProfile(sixth.get(), 7), nullptr);
    EXPECT_EQ(data.GetProfileCount(), 5);
    EXPECT_EQ(data.GetProfile(5), nullptr);
}

TEST_F(ProfileTest, DeletingAndResettingMoveKeywordsAndTheCurrentProfile)
{
    AddProfiles({"a", "b", "c", "d"});
    // Keywords belong to the current profile, so each slot must be selected before its mark is
    // written. Afterwards a to d hold 10 to 13.
    for (int32_t i = 0; i < 4; ++i) {
        store->SetProfile(i);
        Data().SetKeyword("mark", 10 + i);
    }
    // Slot 3 is current: deleting it makes slot 2 current.
    store->DeleteProfile(3);
    EXPECT_EQ(Data().GetProfileCount(), 3);
    EXPECT_EQ(Data().GetCurrentProfile(), Profile(2));
    EXPECT_EQ(store->GetCurrentProfileIndex(), 2);

    store->SetProfile(0);
    // No slot lies below 0, so deleting the current profile there leaves none current. The others
    // move down, b into slot 0, and one must be selected before keywords are read again.
    store->DeleteProfile(0);
    EXPECT_EQ(Data().GetCurrentProfile(), nullptr);
    EXPECT_EQ(Profile(0)->GetName(), "b");
    store->SetProfile(0);
    // b was marked 11 in slot 1 and still has it in slot 0: the keywords move together with the
    // profile.
    EXPECT_EQ(Data().GetKeyword("mark"), 11);
    store->SetProfile(1);
    EXPECT_EQ(Data().GetKeyword("mark"), 12);

    Profile(1)->SetMoney(50);
    // A reset keeps the name, the slot and the place as current profile. Money and keywords go
    // back to 0.
    store->ResetProfile(1);
    EXPECT_EQ(Profile(1)->GetName(), "c");
    EXPECT_EQ(Profile(1)->GetMoney(), 0);
    EXPECT_EQ(Data().GetCurrentProfile(), Profile(1));
    EXPECT_EQ(Data().GetKeyword("mark"), 0);
    EXPECT_STREQ(store->GetProfile(1).name, "c");
    // The neighbour in slot 0 must not lose its keywords through the reset of slot 1.
    store->SetProfile(0);
    EXPECT_EQ(Data().GetKeyword("mark"), 11);
}

TEST_F(ProfileTest, LoadStateClampsAndFilters)
{
    struct Case {
        const char* values;
        int32_t difficulty;
        int32_t highest;
    };
    // Difficulty is held to 0 to 2, so 5 becomes 2 and -1 becomes 0. The highest stage is at least
    // 1, so 0 and -4 both become 1. An empty table gives the lowest value of each.
    const Case cases[] = {
        {"m_Difficulty = 5, m_HighestStageUnlocked = 0", 2, 1},
        {"m_Difficulty = -1, m_HighestStageUnlocked = -4", 0, 1},
        {"m_Difficulty = 2, m_HighestStageUnlocked = 61", 2, 61},
        {"", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        hst::HSTProfile profile;
        // Values out of range are corrected and do not make the read fail.
        ASSERT_TRUE(hsttest::ReadProfileText(profile, std::string("Profile = { ") + c.values + " }"));
        EXPECT_EQ(profile.GetDifficulty(), c.difficulty);
        EXPECT_EQ(profile.GetHighestStageUnlocked(), c.highest);
    }

    hst::HSTProfile profile;
    ASSERT_TRUE(hsttest::ReadProfileText(profile, R"(Profile = {
        Upgrades = { { Name = "Chair" }, { Name = "Rocket" }, { Name = "Chair" } },
        Menu = { { Slot = 0, Selected = "Zero" }, { Slot = 2, Selected = "" }, { Slot = 3, Selected = "A" },
                 { Slot = 3, Selected = "B" } },
        TutorialShownTips = { { Name = "Tip" }, { Name = "TIP" }, { Name = "" } },
        NewAchs = { { Name = "x" }, { Name = "x" } },
    })"));
    // Rocket is dropped because the table does not know it. Chair, listed twice in the text, stays
    // twice: unlike AddUpgrade, reading does not look for duplicates.
    EXPECT_EQ(profile.GetUpgrades(), (std::vector<std::string>{"Chair", "Chair"}));
    // Slot 0 and the empty choice for slot 2 are dropped. Slot 3 appears twice, and the later
    // entry, "B", wins.
    EXPECT_EQ(profile.GetMenuChoices(), (std::map<int32_t, std::string>{{3, "B"}}));
    // "Tip" and "TIP" are one tip. The empty name is kept as the second entry, with the hash -1.
    ASSERT_EQ(profile.GetSeenTips().size(), 2u);
    EXPECT_EQ(profile.GetSeenTips()[1].GetHash(), -1);
    // New achievements are taken as they come, duplicates included.
    EXPECT_EQ(profile.GetNewAchievements().size(), 2u);

    // Without "Profile" the fields stay; only the lists are emptied.
    profile.SetMoney(9);
    ASSERT_TRUE(hsttest::ReadProfileText(profile, "Other = {}"));
    EXPECT_EQ(profile.GetMoney(), 9);
    EXPECT_TRUE(profile.GetUpgrades().empty());
}

// A broken upgrade table cannot tell a withdrawn upgrade from a bought one: the profile keeps
// what it owns, so the next save does not erase the player's purchases.
TEST_F(ProfileTest, LoadStateKeepsUpgradesWhenTheirTableCannotBeRead)
{
    const char* text = R"(Profile = { Upgrades = { { Name = "Chair" }, { Name = "Rocket" }, { Name = "" } } })";
    // The first text breaks off inside a table and is no valid Lua; the second is an empty file.
    // Neither gives an upgrade record.
    for (const char* table : {"Upgrades = { {", ""}) {
        SCOPED_TRACE(table);
        data.Write("infos/upgrades.lua", table);
        // LoadState asks the table in memory, not the file, so the table must be loaded again
        // after each write.
        hst::HSTUpgradeData::Instance().Load();
        hst::HSTProfile profile;
        ASSERT_TRUE(hsttest::ReadProfileText(profile, text));
        // Rocket survives here, but the entry with an empty name is dropped even without a table
        // to check against.
        EXPECT_EQ(profile.GetUpgrades(), (std::vector<std::string>{"Chair", "Rocket"}));
        // Rocket must also reach the written text, since that is what the next start reads.
        EXPECT_NE(hsttest::WriteProfileText(profile).find("Rocket"), std::string::npos);
    }
    // With the good table back, the same text loses Rocket: the table decides, not the profile
    // text.
    data.Write("infos/upgrades.lua", hsttest::kUpgrades);
    hst::HSTUpgradeData::Instance().Load();
    hst::HSTProfile profile;
    ASSERT_TRUE(hsttest::ReadProfileText(profile, text));
    EXPECT_EQ(profile.GetUpgrades(), (std::vector<std::string>{"Chair"}));
}

// The current stage is not saved; a profile that has won stages reads back as one that has
// played (the last stage it won), a new one as a new game.
TEST_F(ProfileTest, LoadStateGivesAProfileThatHasWonItsLastWonStage)
{
    struct Case {
        const char* values;
        const char* current;
    };
    // The last won stage is the one whose Index is one below the highest unlocked: 10 leads to
    // Index 9, which is L9, and 2 leads to L1. For 1 that would be Index 0, which no stage has,
    // and the name stays empty.
    const Case cases[] = {
        {"m_HighestStageUnlocked = 1", ""},
        {"m_HighestStageUnlocked = 2", "L1"},
        {"m_HighestStageUnlocked = 10", "L9"},
        // No stage of that Index: no current stage either.
        {"m_HighestStageUnlocked = 3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        hst::HSTProfile profile;
        ASSERT_TRUE(hsttest::ReadProfileText(profile, std::string("Profile = { ") + c.values + " }"));
        EXPECT_EQ(profile.GetCurrentStage(), c.current);
    }
    // A stage named in this session stays.
    hst::HSTProfile playing;
    // Set before reading. Without it the value 10 would give L9, as in the table above.
    playing.SetCurrentStage("L5");
    ASSERT_TRUE(hsttest::ReadProfileText(playing, "Profile = { m_HighestStageUnlocked = 10 }"));
    EXPECT_EQ(playing.GetCurrentStage(), "L5");
}

TEST_F(ProfileTest, SaveStateReadsBackByteForByte)
{
    // Each text holds something that could break a Lua string: quotes, backslashes, line breaks,
    // bytes outside ASCII, text that would close the string and go on as code, comment and bracket
    // marks, a zero byte, and a backslash sequence that must not be resolved twice. The zero byte
    // needs the explicit length 8, or the string would end after "nul".
    const std::string names[] = {
        "plain", "quote\" and \\ back\\slash", "new\nline\r\ttab", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80",
        "\"); Profile = nil; x = (\"", "]] -- [[", std::string("nul\0byte", 8), "\\\"\\n",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        hst::HSTProfile saved;
        saved.SetName(name);
        saved.SetProfileImage("face" + name);
        saved.SetLastVisitedLevel("L9");
        // Money may be negative; it is not corrected on reading as difficulty is.
        saved.SetMoney(-12);
        saved.SetDifficulty(2);
        // The table has no stage with Index 33, and the number still comes back unchanged.
        saved.SetHighestStageUnlocked(33);
        saved.AddUpgrade("Dryer");
        // The difficult text goes through the menu choices too, not only through name and image.
        // Slot 4 is set before slot 1, which makes no difference in a map sorted by slot.
        saved.SetPropMenuChoice(4, name);
        saved.SetPropMenuChoice(1, "Sink");
        saved.SetTipSeen(num::HashedName("Tip1"), true);
        saved.GetNewAchievements().emplace_back("ach");

        hst::HSTProfile loaded;
        // The written text is run as Lua, so a character that was not escaped would either stop
        // the run here or change a value below.
        ASSERT_TRUE(hsttest::ReadProfileText(loaded, hsttest::WriteProfileText(saved)));
        EXPECT_EQ(loaded.GetName(), name);
        EXPECT_EQ(loaded.GetProfileImage(), "face" + name);
        EXPECT_EQ(loaded.GetLastVisitedLevel(), "L9");
        EXPECT_EQ(loaded.GetMoney(), -12);
        EXPECT_EQ(loaded.GetDifficulty(), 2);
        EXPECT_EQ(loaded.GetHighestStageUnlocked(), 33);
        EXPECT_EQ(loaded.GetUpgrades(), saved.GetUpgrades());
        EXPECT_EQ(loaded.GetMenuChoices(), saved.GetMenuChoices());
        ASSERT_EQ(loaded.GetSeenTips().size(), 1u);
        // A tip is saved by its name and not only by its hash, so the spelling comes back.
        EXPECT_EQ(loaded.GetSeenTips()[0].GetName(), "Tip1");
        ASSERT_EQ(loaded.GetNewAchievements().size(), 1u);
        EXPECT_EQ(loaded.GetNewAchievements()[0].GetName(), "ach");
    }
}

TEST_F(ProfileTest, FrameworkConfigurationAnswersWithoutAnInstalledOne)
{
    // No configuration has been set, yet Instance must give a usable one.
    hst::HSTConfig& config = hst::HSTConfig::Instance();
    EXPECT_EQ(config.GetMapStateName(), "map");
    // Compares addresses: each call must return a reference to the same stored name.
    EXPECT_EQ(&config.GetItemPlacementName(), &config.GetItemPlacementName());
    EXPECT_EQ(config.GetItemPlacementName(), num::HashedName("ItemPlacementX1"));
    // The caller owns what CreateProfile and CreateMap return, hence the smart pointers.
    std::unique_ptr<hst::HSTProfile> profile(config.CreateProfile());
    EXPECT_NE(profile, nullptr);
    std::unique_ptr<hst::HSTMap> map(config.CreateMap());
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetClassName(), "gamemap");
}

} // namespace

namespace {

// Refuses to read a profile named "bad".
class PickyProfile : public hst::HSTProfile {
public:
    // The base class must read first, because the name is known only after that. The fields are
    // thus already filled when the answer is false.
    bool LoadState(script::ReadLua& reader) override { return HSTProfile::LoadState(reader) && GetName() != "bad"; }
};

class PickyConfig : public hst::HSTConfig {
public:
    // The configuration decides which class a profile gets, so installing this one lets the save
    // data meet profiles that refuse to load.
    hst::HSTProfile* CreateProfile() override { return new PickyProfile; }
};

TEST_F(ProfileTest, WholeSaveDataReportsAFailedProfileAndKeepsFive)
{
    // The object lives on the stack of this test and must be uninstalled before the test ends, or
    // Instance would refer to a dead object.
    PickyConfig config;
    hst::HSTConfig::SetInstance(&config);
    hst::HSTSaveData& data = Data();
    for (const char* name : {"a", "bad", "c", "d", "e"}) data.SetProfile(hst::HSTSaveData::CreateProfile(name), 9);
    // A sixth, written by hand, shows the limit on reading.
    script::WriteLua writer;
    writer.OpenMemory();
    data.Save(writer);
    auto* file = dynamic_cast<util::MemoryFile*>(writer.GetFile());
    std::string text(reinterpret_cast<const char*>(file->GetBuffer()), file->GetSize());
    // The place is found by the writer's layout: the last tab, closing brace and comma in the
    // text. If the layout changes and nothing matches, insert throws std::out_of_range.
    text.insert(text.rfind("\t},"), "\t{ Profile = { m_Name = \"f\" } },\n");

    // Emptied first, so that whatever is found after Load comes from the text.
    data.Clear();
    script::ScopedState state;
    vfs::FileData chunk;
    chunk.Assign(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_TRUE(script::ScriptHelper::DoBlock(state.Get(), chunk));
    script::ReadLua reader;
    reader.Attach(state.Get(), false);
    // One refused profile makes the whole call return false, but the reading goes on and the
    // others are kept.
    EXPECT_FALSE(data.Load(reader));
    // Taken out as soon as Load is done; null brings back the built-in configuration.
    hst::HSTConfig::SetInstance(nullptr);
    // Of a, bad, c, d, e and f only "bad" is missing. It takes up no slot, so c moves to slot 1
    // and f fills the fifth.
    ASSERT_EQ(data.GetProfileCount(), 5);
    EXPECT_EQ(data.GetProfile(1)->GetName(), "c");
    EXPECT_EQ(data.GetProfile(4)->GetName(), "f");
}

} // namespace
