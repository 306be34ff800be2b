// Profiles, settings and the reset values of the save store.
#include "core/str_man.h"
#include "core/string_utils.h"
#include "game_rms_fixture.h"

using namespace rmstest;

namespace {

// Gives each test a loaded, empty chunked store and its owner. Both record events as text, so a
// test can compare what was announced with what changed. Tests clear the records after their own
// setup steps.
class RmsProfiles : public RmsTest {
protected:
    void SetUp() override
    {
        RmsTest::SetUp();
        store = std::make_unique<TestStore>(Folder(), kFile, true, false);
        store->Load();
        owner = Owner(*store);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        // The store is destroyed while the base fixture is still set up. Resetting it twice does
        // no harm, so a test may also drop the store itself.
        store.reset();
        RmsTest::TearDown();
    }
    void Add(std::initializer_list<const char*> names)
    {
        // A failing ASSERT leaves this helper but not the calling test, so the remaining names
        // would be missing while the test runs on.
        for (const char* n : names) ASSERT_TRUE(store->AddProfile(n, "", ""));
    }

    std::unique_ptr<TestStore> store;
    // Borrowed from the store and invalid once the store is gone.
    TestChunk* owner = nullptr;
};

// The game's store: other default volumes, one setting kept per profile.
class GameLikeStore : public TestStore {
public:
    using TestStore::TestStore;
    // Reset asks these virtual methods for the defaults, so a derived store changes its starting
    // volumes without touching the header. Voice volume has no override here and stays at 100.
    float GetDefaultMusicVolume() override { return 60.0f; }
    float GetDefaultSoundVolume() override { return 80.0f; }
};

} // namespace

TEST_F(RmsTest, ResetFillsTheDocumentedValues)
{
    for (bool chunked : {true, false}) {
        GameLikeStore store(Folder(), kFile, chunked, false);
        // Setting all the low bits first shows that Reset replaces the flags, leaving 0x0A, and
        // does not merely add to them.
        store.GetHeader().flags = 0xFFFF;
        store.Reset();
        const GameRMSHeader& h = store.GetHeader();
        EXPECT_EQ(h.magic, chunked ? GameRMS::kChunkedMagic : GameRMS::kFixedMagic);
        EXPECT_EQ(h.version, chunked ? 136u : 135u);
        EXPECT_EQ(h.flags, 0x0Au);
        EXPECT_EQ(h.musicVolume, 60.0f);
        EXPECT_EQ(h.soundVolume, 80.0f);
        EXPECT_EQ(h.voiceVolume, 100.0f);
        EXPECT_EQ(h.profileCount, 0);
        EXPECT_STREQ(h.language, "");
        // Every record of the seven, not only the ones in use.
        store.GetHeader().profileCount = 7;
        // Raising the count is what makes the records reachable. GetProfile answers an index at or
        // beyond the count with an empty record, whose c would be 0 and not 10000.
        for (int32_t i = 0; i < 7; ++i) {
            const GameRMSProfile& p = store.GetProfile(i);
            EXPECT_EQ(p.triples[0].c, 10000);
            EXPECT_EQ(p.triples[1999].c, 10000);
            EXPECT_EQ(p.triples[1999].a, 0);
            EXPECT_EQ(p.values[0], 0);
            EXPECT_EQ(p.flags, 0u);
        }
    }
}

TEST_F(RmsProfiles, AddingFillsSevenSlotsThenRefuses)
{
    Add({"A", "B", "C", "D", "E", "F", "G"});
    EXPECT_EQ(store->GetProfileCount(), 7);
    EXPECT_EQ(store->GetCurrentProfileIndex(), 6);
    EXPECT_EQ(owner->events.back(), "added 6");
    EXPECT_EQ(store->events.back(), "created 6");
    // Moves the selection away from the last profile, so a refused add that still changed the
    // current index would show up.
    store->SetProfile(2);
    store->events.clear();
    owner->events.clear();

    EXPECT_FALSE(store->AddProfile("H", "", ""));
    EXPECT_NE(LogText().find("Unable to add a profile.. delete one first!"), std::string::npos);
    EXPECT_EQ(store->GetProfileCount(), 7);
    EXPECT_EQ(store->GetCurrentProfileIndex(), 2);
    EXPECT_TRUE(store->events.empty());
    EXPECT_TRUE(owner->events.empty());
}

// The three texts are all checked before the store changes. The rows with a valid name and a later
// text that is too long would otherwise leave a half-added profile behind.
TEST_F(RmsProfiles, OverlongTextIsRefusedBeforeAnythingChanges)
{
    Add({"Anna", "Bert"});
    store->SetProfile(0);
    store->events.clear();
    // Each field has 250 bytes including the terminator, so 249 characters is the longest text
    // that fits.
    const std::string fits(249, 'x'), tooLong(250, 'x');
    // The members are references, and the brace initialisation keeps the temporary strings bound
    // to them alive as long as the array.
    const struct {
        const std::string& name;
        const std::string& second;
        const std::string& third;
    } refused[] = {{tooLong, "", ""}, {"Cleo", tooLong, ""}, {"Cleo", "", tooLong}};
    for (const auto& r : refused) {
        EXPECT_FALSE(store->AddProfile(r.name, r.second, r.third));
        EXPECT_EQ(store->GetProfileCount(), 2);
        EXPECT_EQ(store->GetCurrentProfileIndex(), 0);
        EXPECT_NE(store->GetCurrentProfile(), nullptr);
        EXPECT_TRUE(store->events.empty());
    }
    ASSERT_TRUE(store->AddProfile(fits, fits, fits));
    EXPECT_EQ(std::string(store->GetProfile(2).third), fits);
    EXPECT_NE(LogText().find("Adding profile " + fits + " [ " + fits + "] to index 2"), std::string::npos);
}

TEST_F(RmsProfiles, DebugAccessTextMarksProfilesOnlyWhenSwitchedOn)
{
    // The match ignores case and looks at the start of the name: a longer name beginning with the
    // text is marked, one that stops a letter short is not.
    const struct {
        const char* name;
        bool marked;
    } cases[] = {
        {"ok_let_me_pass", true},
        {"OK_Let_Me_Pass", true},
        {"ok_let_me_passport", true},
        {"ok_let_me_pas", false},
        {"anna", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store->AddProfile(c.name, "", ""));
        EXPECT_EQ(store->GetCurrentProfile()->flags & GameRMS::kProfileDebug, 0u) << c.name << " with the text off";
        // Deleting at once keeps the store empty. The two loops add ten profiles in all, more than
        // the seven slots would hold.
        store->DeleteProfile(0);
    }
    store->SetDebugAccessText("ok_let_me_pass");
    for (const auto& c : cases) {
        ASSERT_TRUE(store->AddProfile(c.name, "", ""));
        EXPECT_EQ((store->GetCurrentProfile()->flags & GameRMS::kProfileDebug) != 0, c.marked) << c.name;
        store->DeleteProfile(0);
    }
}

TEST_F(RmsProfiles, DeletingMovesLaterProfilesDown)
{
    Add({"A", "B", "C", "D"});
    store->SetProfile(3);
    owner->events.clear();
    store->events.clear();

    // With A, B, C, D and D current at 3, removing C moves D to slot 2. The current index has to
    // follow to 2 so the same player stays selected.
    store->DeleteProfile(2);
    EXPECT_EQ(store->Names(), (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(store->GetCurrentProfileIndex(), 2);
    EXPECT_STREQ(store->GetCurrentProfile()->name, "D");
    EXPECT_EQ(owner->events, std::vector<std::string>{"deleted 2"});
    EXPECT_EQ(store->events, std::vector<std::string>{"deleted 2"});
    EXPECT_NE(LogText().find("Deleting profile 2, 3 profiles left"), std::string::npos);

    store->SetProfile(0);
    store->DeleteProfile(0);
    EXPECT_EQ(store->Names(), (std::vector<std::string>{"B", "D"}));
    // Deleting the current profile selects nobody, even though two profiles are left.
    EXPECT_EQ(store->GetCurrentProfileIndex(), -1);
    EXPECT_EQ(store->GetCurrentProfile(), nullptr);

    // Below the range, exactly at the count of 2, and at the capacity of 7. Slot 2 exists in
    // memory but is not in use, so it is as invalid as the others.
    for (int32_t bad : {-1, 2, 7}) {
        LogText().clear();
        store->DeleteProfile(bad);
        store->SetProfile(bad);
        EXPECT_EQ(store->GetProfileCount(), 2);
        EXPECT_EQ(store->GetCurrentProfileIndex(), -1);
        EXPECT_NE(LogText().find("Invalid profile ID " + std::to_string(bad)), std::string::npos);
    }
}

TEST_F(RmsProfiles, SelectingNotifiesOwnersAndTheStore)
{
    Add({"A", "B"});
    owner->events.clear();
    store->events.clear();
    // Adding B made it current, so this is a real change from 1 to 0.
    store->SetProfile(0);
    EXPECT_EQ(owner->events, std::vector<std::string>{"selected 0"});
    EXPECT_EQ(store->events, std::vector<std::string>{"selected 0"});
    EXPECT_NE(LogText().find("Setting profile 0"), std::string::npos);
}

TEST_F(RmsProfiles, NameValidationReportsEachProblem)
{
    Add({"anna"});
    // Validation stops at 248 characters, one fewer than AddProfile accepts. Spaces around the
    // name and its case are ignored when looking for duplicates, the byte 0xFF counts as blank,
    // and Annabel is free although it begins with an existing name.
    const struct {
        std::string name;
        int32_t error;  // 0: valid
    } cases[] = {
        {"", GameRMS::kErrorNameEmpty},
        {std::string(248, 'n'), 0},
        {std::string(249, 'n'), GameRMS::kErrorNameTooLong},
        {"   ", GameRMS::kErrorNameBlank},
        {"\t\n \xFF", GameRMS::kErrorNameBlank},
        {" Anna ", GameRMS::kErrorNameExists},
        {"\tANNA", GameRMS::kErrorNameExists},
        {"Annabel", 0},
        {"Bert", 0},
    };
    for (const auto& c : cases) {
        // Cleared for each row so the comparison below proves that exactly one error is reported
        // for a bad name and none for a good one.
        store->errors.clear();
        EXPECT_EQ(store->ValidateProfileName(c.name), c.error == 0) << "[" << c.name << "]";
        EXPECT_EQ(store->errors, c.error ? std::vector<int32_t>{c.error} : std::vector<int32_t>{}) << "[" << c.name << "]";
    }
    store->errors.clear();
    EXPECT_FALSE(store->ValidateProfileNameW(u" ANNA"));
    EXPECT_EQ(store->errors, std::vector<int32_t>{GameRMS::kErrorNameExists});
}

TEST_F(RmsProfiles, ProfileLookupByName)
{
    Add({"Anna", "Zoë"});
    EXPECT_TRUE(store->ProfileExists("Anna", true));
    // The second argument asks for an exact match of case. Without it case is ignored, but the
    // whole name must still match, so Ann does not find Anna.
    EXPECT_FALSE(store->ProfileExists("anna", true));
    EXPECT_TRUE(store->ProfileExists("anna", false));
    EXPECT_FALSE(store->ProfileExists("Ann", false));
    EXPECT_TRUE(store->ProfileExistsW(u"Zoë", true));
    // Only the first count records are looked at.
    store->DeleteProfile(1);
    EXPECT_FALSE(store->ProfileExists("Zoë", true));
}

TEST_F(RmsProfiles, BadIndexGivesAFreshEmptyRecord)
{
    Add({"Anna"});
    // The record before the first, the one right after the last used, and the one past the last
    // slot.
    for (int32_t bad : {-1, 1, 7}) {
        GameRMSProfile& empty = store->GetProfile(bad);
        EXPECT_STREQ(empty.name, "");
        EXPECT_EQ(empty.triples[0].c, 0);
        // A caller writing into it does not change what the next caller sees.
        std::strcpy(empty.name, "stray");
        EXPECT_STREQ(store->GetProfile(bad).name, "");
    }
    EXPECT_STREQ(store->GetProfile(0).name, "Anna");
}

// An overlong language is shortened to 249 characters plus the terminator, where an overlong
// profile text would be refused.
TEST_F(RmsProfiles, LanguageIsCutToItsFieldAndSwitchesTheRules)
{
    store->SetLanguage(std::string(300, 'g'));
    EXPECT_EQ(std::string(store->GetLanguage()), std::string(249, 'g'));
    store->SetLanguage("german");
    EXPECT_STREQ(store->GetLanguage(), "german");
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), lang::GetLanguageIndex("german"));
    // The current language lies outside the store and would stay german for later tests.
    store->SetLanguage("english");
}

// In this mode SetFullscreen writes the current profile and the header. Profile 0 gets true and
// profile 1 false, so switching back to 0 gives true while the header keeps the false set last.
TEST_F(RmsProfiles, FullscreenFollowsTheProfileWhenKeptPerProfile)
{
    Add({"A", "B"});
    store->settingsPerProfile = true;
    store->SetProfile(0);
    store->SetFullscreen(true);
    store->SetProfile(1);
    store->SetFullscreen(false);
    EXPECT_FALSE(store->IsFullscreen());
    store->SetProfile(0);
    EXPECT_TRUE(store->IsFullscreen());
    EXPECT_EQ(store->GetHeader().flags & GameRMS::kFlagFullscreen, 0u);  // the last choice

    store->settingsPerProfile = false;
    // Profile 0 is still current and still has its bit set; with the mode off the header decides.
    EXPECT_FALSE(store->IsFullscreen());
    store->SetHints(true);
    store->SetSystemCursor(true);
    store->SetNotifications(false);
    // The whole flag word is compared, so the fullscreen and notification bits have to be gone as
    // well.
    EXPECT_EQ(store->GetHeader().flags, GameRMS::kFlagHints | GameRMS::kFlagSystemCursor);
}

// Two conditions have to hold: the store allows debug profiles and a profile is selected. Missing
// either one makes the call do nothing, without a failure.
TEST_F(RmsProfiles, DebugProfileSwitchNeedsPermissionAndACurrentProfile)
{
    struct DebugStore : TestStore {
        using TestStore::TestStore;
        bool AllowsDebugProfiles() override { return true; }
    };
    store->SetDebugProfile(true);  // not allowed: nothing happens
    Add({"A"});
    store->SetDebugProfile(true);
    EXPECT_EQ(store->GetCurrentProfile()->flags & GameRMS::kProfileDebug, 0u);

    // Uses its own file name because the fixture's store is still alive in the same folder.
    DebugStore allowed(Folder(), "other.rms", true, false);
    allowed.Load();
    allowed.SetDebugProfile(true);  // no profile: nothing happens
    allowed.AddProfile("A", "", "");
    allowed.SetDebugProfile(true);
    EXPECT_EQ(allowed.GetCurrentProfile()->flags & GameRMS::kProfileDebug, GameRMS::kProfileDebug);
    allowed.SetDebugProfile(false);
    EXPECT_EQ(allowed.GetCurrentProfile()->flags & GameRMS::kProfileDebug, 0u);
}

// Code that keeps keywords reaches the profiles through a global source. It must follow the live
// store, so the index read through the same pointer goes from -1 to 1 after two adds.
TEST_F(RmsProfiles, KeywordStoresAskTheLiveStore)
{
    EXPECT_EQ(GameRMS::GetInstance(), store.get());
    const Keywords::ProfileSource* source = Keywords::GetProfileSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetCurrentProfileIndex(), -1);
    Add({"A", "B"});
    EXPECT_EQ(source->GetCurrentProfileIndex(), 1);
    EXPECT_TRUE(source->KeepsKeywordsPerProfile());
    EXPECT_EQ(source->ReadsOldKeywordLayout(), store->IsFixedLayoutOnDisk());

    // Destroying the store has to clear both global pointers, or later callers would reach a dead
    // object.
    store.reset();
    EXPECT_EQ(GameRMS::GetInstance(), nullptr);
    EXPECT_EQ(Keywords::GetProfileSource(), nullptr);
}
