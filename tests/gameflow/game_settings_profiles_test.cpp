// The profile screens over a real save store in a temporary folder: the list rows, scrolling,
// choosing, creating (with the store's name notices) and deleting profiles, and each
// profile's achievements kept with its record in the save file.
#include "game_settings_env.h"

#include <vector>

#include "core/str_man.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/screens/game_flow_rms.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"

namespace {

using gameflow::UIPopupManager;

// The game flow's save store; it can write a damaged achievement block for one profile.
class ProfilesTestStore : public gameflow::GameFlowRMS {
public:
    using GameFlowRMS::GameFlowRMS;
    // Profile indices start at 0, so the default of -1 damages none.
    bool WriteProfileCustom(util::AbstractFile& file, int32_t index) override
    {
        if (index != damagedProfile) return GameFlowRMS::WriteProfileCustom(file, index);
        // The tag alone: no stores and no end mark.
        const uint32_t tag = gameflow::Achievements::kBlockTag;
        // Success is reported, so the save goes on to the next profile and the damage is only met
        // when the file is read.
        return file.Write(&tag, 4);
    }
    bool SaveCustom(util::AbstractFile& file) override
    {
        if (!damagedGlobal) return GameFlowRMS::SaveCustom(file);
        // A store block cut off after the tag.
        const uint32_t tag = gameflow::Achievements::kBlockTag;
        // The store tag carries the usual magic and version bits, so the block goes wrong after
        // its tag and not at it.
        const uint32_t storeTag = Keywords::kMagicBase | Keywords::kFormatVersion;
        return file.Write(&tag, 4) && file.Write(&storeTag, 4);
    }
    // Read from a field on every call, so a test can lower the limit of a store that already
    // exists.
    int32_t GetMaxProfiles() override { return maxProfiles; }
    int32_t damagedProfile = -1;
    bool damagedGlobal = false;
    // The tests that count up to a full store rely on this default being 7.
    int32_t maxProfiles = GameRMS::kMaxProfiles;
};

// The settings test application over that store.
class ProfilesTestApp : public settingsenv::SettingsApp {
public:
    // The base constructor has already made a plain store; this assignment destroys it and puts
    // the test store in its place. The casts to ProfilesTestStore in the tests depend on that.
    ProfilesTestApp(settingsenv::SettingsWindow* window, const std::string& folder) : SettingsApp(window, folder)
    {
        gameRms_ = std::make_unique<ProfilesTestStore>(folder, "profiles_test.rms");
    }
};

std::string ProfilesTestPanel(int32_t rows)
{
    std::string panel = "Panel = { Name = \"Profile\", Children = {\n";
    // Rows are numbered from 1, while profiles are numbered from 0. The row with number n
    // therefore shows the profile at offset + n - 1.
    for (int32_t i = 1; i <= rows; ++i) panel += "{ Name = \"ProfileEntry" + std::to_string(i) + "\" },\n";
    panel += "{ Name = \"arrowup\" }, { Name = \"arrowdown\" }, { Name = \"OkBtn\" }, { Name = \"NewProfile\" },"
             " { Name = \"DeleteProfile\" } } }\n";
    return panel;
}

class GameSettingsProfilesTest : public settingsenv::SettingsEnv {
protected:
    void SetUp() override
    {
        SettingsEnv::SetUp();
        // The base SetUp made an application with the plain store. It is taken down before the
        // second one is made over the same folder, and the window and store pointers are then set
        // anew.
        application.reset();
        window = new settingsenv::SettingsWindow;
        application = std::make_unique<ProfilesTestApp>(window, folder.Path());
        store = application->GetGameRMS();
        // This panel is the same for every test, unlike ui/profile.ui, which StartWith writes with
        // the number of rows a test asks for.
        WriteData("ui/createprofile.ui",
                  "Panel = { Name = \"CreateProfile\", Children = { { Name = \"NAME\", Localize = false },"
                  " { Name = \"LOC\" }, { Name = \"OKWidget\" }, { Name = \"CancelButton\" } } }");
        lang::StrMan& strings = lang::StrMan::GetInstance();
        // The texts are put in directly, with no language file loaded. The screen replaces %PARAM%
        // with the store's limit, as in "At most 7 players".
        strings.AddText("TOO_MANY_PROFILES_TXT", u"At most %PARAM% players");
        strings.AddText("TXT_ENTER_VALID_NAME", u"Enter a valid name");
        strings.AddText("TXT_DUPLICATE_NAME", u"Name taken");
        strings.AddText("DEFAULT_LOC", u"Salon");
    }

    // The profile list with that many rows, and the profiles in order; the last one is current.
    void StartWith(int32_t rows, const std::vector<std::string>& names)
    {
        WriteData("ui/profile.ui", ProfilesTestPanel(rows));
        // The profiles are in the store before the settings object is made, so its first look at
        // the store already finds them.
        for (const std::string& name : names) ASSERT_TRUE(store->AddProfile(name, "english", ""));
        Start(false);
    }
    static gameflow::UIPopup* Popup(const char* name) { return UIPopupManager::Instance().GetPopup(name, false, false); }
    // Takes the row number from the panel, starting at 1, and expects the profile popup to exist
    // already.
    static ui::UIWidget* Row(int32_t number)
    {
        return Popup("Profile")->GetPanel()->FindChild("ProfileEntry" + std::to_string(number));
    }
    static ui::UIWidget* CreateField(const char* name) { return Popup("CreateProfile")->GetWidget(name); }
    // Opens the requested popups as the next frame would.
    static void Settle() { UIPopupManager::Instance().ProcessRequests(); }
    static bool Shown(const char* name) { return Popup(name) && Popup(name)->IsShown(); }
    // Showing and hiding are requests that wait until Settle. Tests ask the two pending helpers
    // before it and Shown after it.
    static bool ShowPending(const char* name) { return UIPopupManager::Instance().IsShowPending(name); }
    static bool HidePending(const char* name) { return UIPopupManager::Instance().IsHidePending(name); }
    // Gives an empty string when there is no prompt or no text widget. The text can be read while
    // the prompt is still waiting to be shown.
    static std::string PromptText()
    {
        gameflow::UIPopup* prompt = Popup("Prompt");
        ui::UIWidget* text = prompt ? prompt->GetWidget(gameflow::popup_widgets::kPromptText) : nullptr;
        return text ? text->GetText() : std::string();
    }
    // Store order, so a position in this list is also the profile's index.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < store->GetProfileCount(); ++i) names.emplace_back(store->GetProfile(i).name);
        return names;
    }
    void Click(ui::UIWidget* widget) { ASSERT_NE(widget, nullptr); widget->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE); }
    void ClickProfileButton(const char* name) { Click(Popup("Profile")->GetWidget(name)); }
};

TEST_F(GameSettingsProfilesTest, RowsShowTheProfilesAndEmptyRowsStartANewOne)
{
    StartWith(5, {"Ann", "Bob", "Cid"});
    // StartWith leaves Cid current, so Bob is picked here to have the highlight on a middle row.
    store->SetProfile(1);
    settings->ShowProfiles();
    Settle();
    ASSERT_TRUE(Shown("Profile"));
    EXPECT_EQ(settings->GetProfileRows(), 5);

    struct Expected {
        const char* text;
        uint32_t colour;
    };
    const Expected rows[] = {{"Ann", 0xFF808080}, {"Bob", 0xFFFFFFFF}, {"Cid", 0xFF808080}, {"", 0xFF808080},
                             {"", 0xFF808080}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Row(i + 1)->GetText(), rows[i].text) << "row " << i + 1;
        // The highlight lies in the colour of the text field. The widget's own colour, checked
        // below, stays white on every row, the empty ones included.
        EXPECT_EQ(Row(i + 1)->GetTextField().GetColor(), rows[i].colour) << "row " << i + 1;
        EXPECT_EQ(Row(i + 1)->GetColor(), 0xFFFFFFFFu) << "row " << i + 1;
    }

    // With offset 0, row 3 is profile 2. The click has to move the highlight at once, without the
    // list being shown again.
    Click(Row(3));
    EXPECT_EQ(store->GetCurrentProfileIndex(), 2);
    EXPECT_EQ(Row(3)->GetTextField().GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Row(2)->GetTextField().GetColor(), 0xFF808080u);

    // An empty row acts like the button for a new profile: the create screen is requested and the
    // list is asked to close.
    Click(Row(4));
    EXPECT_TRUE(ShowPending("CreateProfile"));
    EXPECT_TRUE(HidePending("Profile"));
}

TEST_F(GameSettingsProfilesTest, ShowingTheListScrollsTheCurrentProfileIntoView)
{
    struct Case {
        int32_t rows, profiles, offset, current, expected;
    };
    // The rows show offset to offset + rows - 1. With 4 rows at offset 0 that is 0 to 3, so
    // profile 5 needs offset 5 - 4 + 1 = 2. At offset 3 it is 3 to 6, so profiles 3 and 6 need no
    // move. The last case starts with an offset past its three profiles.
    const Case cases[] = {
        {4, 7, 0, 5, 2},  // below the window: the current profile becomes the last row
        {4, 7, 3, 1, 1},  // above it: the current profile becomes the first row
        {4, 7, 3, 6, 3},  // the last row already
        {4, 7, 3, 3, 3},  // the first row already
        {5, 3, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " current " << c.current);
        std::vector<std::string> names;
        for (int32_t i = 0; i < c.profiles; ++i) names.push_back("p" + std::to_string(i));
        StartWith(c.rows, names);
        settings->SetupProfileList(Popup("Profile"), false);  // the row count is known from here on
        settings->SetProfileOffset(c.offset);
        // Picking the profile comes after the offset is set, and the scroll itself is left to
        // ShowProfiles, which is what each case measures.
        store->SetProfile(c.current);
        settings->ShowProfiles();
        EXPECT_EQ(settings->GetProfileOffset(), c.expected);
        EXPECT_EQ(Row(1)->GetText(), names[static_cast<size_t>(c.expected)]);

        // Every case needs its own number of rows and profiles, so the screen, the store and the
        // popups are all emptied before the next StartWith.
        settings.reset();
        while (store->GetProfileCount() > 0) store->DeleteProfile(0);
        UIPopupManager::Instance().ResetForTests();
        ui::UIManager::Instance().ResetForTests();
    }
}

TEST_F(GameSettingsProfilesTest, StoredOffsetBeyondTheProfilesIsPulledBackAtTheNextRefresh)
{
    StartWith(5, {"a", "b", "c"});
    settings->SetProfileOffset(5);
    settings->SetupProfileList(Popup("Profile"), false);
    // An offset past the end becomes the last index, 3 - 1 = 2. Only "c" is then shown, although
    // five rows could hold all three profiles.
    EXPECT_EQ(settings->GetProfileOffset(), 2);
    EXPECT_EQ(Row(1)->GetText(), "c");
    EXPECT_EQ(Row(2)->GetText(), "");
}

TEST_F(GameSettingsProfilesTest, ArrowsScrollByOneAndStopAtBothEnds)
{
    StartWith(4, {"a", "b", "c", "d", "e", "f", "g"});
    // With "g" current the list would open at offset 3 already; profile 0 makes it open at the
    // top.
    store->SetProfile(0);
    settings->ShowProfiles();
    ASSERT_NE(settings->GetProfileArrowDown(), nullptr);
    ASSERT_NE(settings->GetProfileArrowUp(), nullptr);
    // Five clicks are more than the 7 - 4 = 3 steps there are, so the surplus ones test the stop
    // at the end.
    for (int32_t i = 0; i < 5; ++i) Click(settings->GetProfileArrowDown());
    EXPECT_EQ(settings->GetProfileOffset(), 3);  // rows show d..g
    EXPECT_EQ(Row(4)->GetText(), "g");
    for (int32_t i = 0; i < 5; ++i) Click(settings->GetProfileArrowUp());
    EXPECT_EQ(settings->GetProfileOffset(), 0);
    EXPECT_EQ(Row(1)->GetText(), "a");
}

TEST_F(GameSettingsProfilesTest, NewProfileOpensTheCreateScreenUntilTheStoreIsFull)
{
    // Six profiles are one below the limit of 7, so there is still room for one.
    StartWith(4, {"a", "b", "c", "d", "e", "f"});
    settings->ShowProfiles();
    Settle();
    ClickProfileButton("NewProfile");
    EXPECT_TRUE(ShowPending("CreateProfile"));
    EXPECT_TRUE(HidePending("Profile"));
    EXPECT_FALSE(ShowPending("Prompt"));

    // Clears the requests left from the first half, so that the checks below see only what the
    // second click asks for. The store keeps its six profiles.
    UIPopupManager::Instance().ResetForTests();
    ui::UIManager::Instance().ResetForTests();
    settings.reset();
    // The seventh profile fills the store.
    ASSERT_TRUE(store->AddProfile("g", "english", ""));
    Start(false);
    ClickProfileButton("NewProfile");
    EXPECT_FALSE(ShowPending("CreateProfile"));
    EXPECT_TRUE(ShowPending("Prompt"));
    EXPECT_EQ(PromptText(), "At most 7 players");
}

TEST_F(GameSettingsProfilesTest, TheStoreSetsHowManyProfilesTheScreenTakes)
{
    // Set before the screen is made. Four profiles under a limit of 5 leave one free place, and
    // the fifth, added below, takes it.
    static_cast<ProfilesTestStore*>(store)->maxProfiles = 5;
    StartWith(4, {"a", "b", "c", "d"});
    ClickProfileButton("NewProfile");
    EXPECT_TRUE(ShowPending("CreateProfile"));

    UIPopupManager::Instance().ResetForTests();
    ui::UIManager::Instance().ResetForTests();
    settings.reset();
    ASSERT_TRUE(store->AddProfile("e", "english", ""));
    Start(false);
    ClickProfileButton("NewProfile");
    EXPECT_FALSE(ShowPending("CreateProfile"));
    EXPECT_EQ(PromptText(), "At most 5 players");
}

TEST_F(GameSettingsProfilesTest, DeletingKeepsACurrentProfile)
{
    struct Case {
        int32_t current, deleted;
        std::vector<std::string> left;
        int32_t expectedCurrent;
    };
    const Case cases[] = {
        {2, 2, {"a", "b"}, 1},       // the last one: the new last becomes current
        {0, 0, {"b", "c"}, 0},       // the first one: the former second takes its place
        {2, 0, {"b", "c"}, 0},       // another one: the one in the deleted place becomes current
        {0, 5, {"a", "b", "c"}, 0},  // outside the list: nothing
        {0, -1, {"a", "b", "c"}, 0},
    };
    // One settings object serves all cases; each case empties and refills the store behind it.
    StartWith(5, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " deleted " << c.deleted);
        while (store->GetProfileCount() > 0) store->DeleteProfile(0);
        for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(store->AddProfile(name, "english", ""));
        // Adding the three left "c" current, so the case's own choice has to be set afterwards.
        store->SetProfile(c.current);
        // The store was changed without the screen knowing, so the list is set up again before the
        // deletion.
        settings->SetupProfileList(Popup("Profile"), false);
        settings->DeleteProfileAt(c.deleted);
        EXPECT_EQ(Names(), c.left);
        EXPECT_EQ(store->GetCurrentProfileIndex(), c.expectedCurrent);
        // Nothing here refreshes the list after the deletion, so the first row also shows that the
        // rows agree with the store.
        EXPECT_EQ(Row(1)->GetText(), c.left[0]);
    }
}

TEST_F(GameSettingsProfilesTest, DeleteAsksFirstAndOnlyYesDeletes)
{
    StartWith(4, {"a", "b", "c"});
    store->SetProfile(1);
    ClickProfileButton("DeleteProfile");
    // The same popup serves both questions, so the pointer is fetched once and used again for the
    // second one.
    gameflow::UIPopup* box = Popup("Yesno");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(ShowPending("Yesno"));
    // Refusing must leave the store alone. The question is then asked a second time, since the
    // answer belongs to one request only.
    Click(box->GetWidget("NoWidget"));
    EXPECT_EQ(store->GetProfileCount(), 3);

    ClickProfileButton("DeleteProfile");
    Click(box->GetWidget("YesWidget"));
    // The current profile "b" at index 1 is the one deleted; "c" moves into its place and becomes
    // current.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(store->GetCurrentProfileIndex(), 1);
}

TEST_F(GameSettingsProfilesTest, WithoutProfilesOnlyTheCreateScreenStays)
{
    StartWith(4, {"only"});
    settings->ShowProfiles();
    Settle();
    // Called directly, so no question is asked first.
    settings->DeleteProfileAt(0);
    EXPECT_EQ(store->GetProfileCount(), 0);
    EXPECT_TRUE(ShowPending("CreateProfile"));
    EXPECT_TRUE(HidePending("Profile"));
    Settle();
    EXPECT_TRUE(Shown("CreateProfile"));
    EXPECT_FALSE(Shown("Profile"));

    // Neither cancel nor the list's OK leaves the player without a profile.
    Click(CreateField("CancelButton"));
    // Cancel is refused while the store is empty, so the create screen is not even asked to close.
    EXPECT_FALSE(HidePending("CreateProfile"));
    settings->ShowProfiles();  // no profile: the create screen, never the list
    EXPECT_FALSE(ShowPending("Profile"));
    // The list's OK with no profile keeps the list open.
    UIPopupManager::Instance().ShowPopup("Profile", 0, 0, true, false);
    Settle();
    ASSERT_TRUE(Shown("Profile"));
    ClickProfileButton("OkBtn");
    EXPECT_FALSE(HidePending("Profile"));
    // With a profile again both close.
    ASSERT_TRUE(store->AddProfile("next", "english", ""));
    Click(CreateField("CancelButton"));
    ClickProfileButton("OkBtn");
    EXPECT_TRUE(HidePending("CreateProfile"));
    EXPECT_TRUE(HidePending("Profile"));
}

TEST_F(GameSettingsProfilesTest, CreateScreenAddsATrimmedNameAndRefusesBadOnes)
{
    StartWith(4, {"Ann"});
    settings->ShowProfiles();
    settings->NewProfile();
    // Opening the create screen empties the name, makes it editable and fills LOC from the
    // DEFAULT_LOC text.
    EXPECT_EQ(CreateField("NAME")->GetText(), "");
    EXPECT_TRUE(CreateField("NAME")->GetTextField().IsEditable());
    EXPECT_EQ(CreateField("LOC")->GetText(), "Salon");

    struct Case {
        std::string name;
        const char* notice;  // null: accepted
    };
    // The longest accepted name has 248 characters; 249 is refused. Spaces and tabs at the ends
    // are dropped, and case is ignored when comparing, so " aNN " collides with "Ann".
    const Case cases[] = {
        {"", "Enter a valid name"},
        {"   \t", "Enter a valid name"},
        {std::string(249, 'x'), "Enter a valid name"},
        {" aNN ", "Name taken"},
        {std::string(248, 'y'), nullptr},
        {"  Bea\t", nullptr},
    };
    for (const Case& c : cases) {
        // Only the first 12 characters go into the trace, so the long names do not flood a failure
        // message.
        SCOPED_TRACE(c.name.substr(0, 12));
        const int32_t before = store->GetProfileCount();
        // Popups and screens are made afresh so that a pending request can only come from this
        // case. The store is kept, so the accepted names add up over the loop.
        UIPopupManager::Instance().ResetForTests();
        ui::UIManager::Instance().ResetForTests();
        settings.reset();
        Start(false);
        settings->ShowProfiles();
        settings->NewProfile();
        Settle();
        ASSERT_TRUE(Shown("CreateProfile"));
        // Typed after NewProfile, which would otherwise empty the field again.
        CreateField("NAME")->SetText(c.name);
        Click(CreateField("OKWidget"));
        if (c.notice) {
            EXPECT_EQ(store->GetProfileCount(), before);
            EXPECT_TRUE(ShowPending("Prompt"));
            EXPECT_EQ(PromptText(), c.notice);
            // After a refusal the screen stays open for another try.
            EXPECT_FALSE(HidePending("CreateProfile"));
        } else {
            ASSERT_EQ(store->GetProfileCount(), before + 1);
            // The new profile is added at the end, so its index equals the old count, and it
            // becomes current.
            EXPECT_EQ(store->GetCurrentProfileIndex(), before);
            EXPECT_FALSE(ShowPending("Prompt"));
            EXPECT_TRUE(HidePending("CreateProfile"));
            // A successful creation closes the screen without asking for the list again.
            EXPECT_FALSE(ShowPending("Profile"));
        }
    }
    EXPECT_EQ(Names().back(), "Bea");
    // Index 2 is "Bea", after "Ann" and the 248-character name. The profile took the store's
    // language and the untouched LOC text.
    EXPECT_STREQ(store->GetProfile(2).second, store->GetLanguage());
    EXPECT_STREQ(store->GetProfile(2).third, "Salon");
}

TEST_F(GameSettingsProfilesTest, ReturnInTheNameFieldCreatesAndAFullStoreCreatesNothing)
{
    StartWith(4, {"a", "b", "c", "d", "e", "f"});
    CreateField("NAME")->SetText("g");
    // Enter in the field has to do the same as the OK button. It adds the seventh profile and so
    // fills the store.
    CreateField("NAME")->FireEvent(ui::UIWidget::EVENT_TEXT_ENTER);
    EXPECT_EQ(store->GetProfileCount(), 7);
    CreateField("NAME")->SetText("h");
    Click(CreateField("OKWidget"));
    EXPECT_EQ(store->GetProfileCount(), 7);
    // Creating in a full store is dropped without a word. The notice about too many profiles
    // belongs to the NewProfile button.
    EXPECT_FALSE(ShowPending("Prompt"));
}

TEST_F(GameSettingsProfilesTest, NameErrorCodesPickTheirNotice)
{
    // Empty, blank and too long share one notice; only a name that is already taken has its own.
    EXPECT_STREQ(gameflow::GameFlowRMS::GetNameErrorKey(GameRMS::kErrorNameEmpty), "TXT_ENTER_VALID_NAME");
    EXPECT_STREQ(gameflow::GameFlowRMS::GetNameErrorKey(GameRMS::kErrorNameTooLong), "TXT_ENTER_VALID_NAME");
    EXPECT_STREQ(gameflow::GameFlowRMS::GetNameErrorKey(GameRMS::kErrorNameBlank), "TXT_ENTER_VALID_NAME");
    EXPECT_STREQ(gameflow::GameFlowRMS::GetNameErrorKey(GameRMS::kErrorNameExists), "TXT_DUPLICATE_NAME");
    StartWith(4, {});
    // A write failure is not the player's to answer.
    store->OnError(GameRMS::kErrorWrite);
    EXPECT_FALSE(ShowPending("Prompt"));
}

// Each profile's achievements ride in its record of the save file.
class GameSettingsProfileAchievementsTest : public GameSettingsProfilesTest {
protected:
    void SetUp() override
    {
        GameSettingsProfilesTest::SetUp();
        auto system = std::make_unique<gameflow::Achievements>();
        // The plain pointer is taken before the move, because the application owns the system
        // afterwards.
        achievements = system.get();
        application->SetAchievements(std::move(system));
        // These tests work on the store and the achievements alone; no settings object is started.
        for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(store->AddProfile(name, "english", ""));
    }
    // Keywords go to the current profile, so the profile is made current first. It stays current
    // afterwards, and Has changes the current profile in the same way.
    void Mark(int32_t profile, const char* keyword)
    {
        store->SetProfile(profile);
        achievements->SetKeyword(keyword);
    }
    bool Has(int32_t profile, const char* keyword)
    {
        store->SetProfile(profile);
        return achievements->HasKeyword(keyword);
    }
    // The store read from its missing file (so it may save), with the three profiles again.
    void StartFromDisk()
    {
        store->Load();
        ASSERT_TRUE(store->IsLoaded());
        for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(store->AddProfile(name, "english", ""));
    }
    gameflow::Achievements* achievements = nullptr;
};

TEST_F(GameSettingsProfileAchievementsTest, SavedWithTheProfileAndMovedWhenOneIsDeleted)
{
    Mark(1, "met_b");
    Mark(2, "met_c");
    // The image is built and read in memory, so no file on disk takes part in this test.
    std::vector<uint8_t> image;
    ASSERT_TRUE(store->BuildImage(image));

    // Cleared after the image is built, so whatever is found below can only have come out of the
    // image.
    achievements->ClearAll();
    ASSERT_EQ(store->LoadImage(image), GameRMS::ImageResult::kOk);
    ASSERT_EQ(store->GetProfileCount(), 3);
    EXPECT_FALSE(Has(0, "met_b"));
    EXPECT_TRUE(Has(1, "met_b"));
    EXPECT_TRUE(Has(2, "met_c"));

    store->DeleteProfile(0);
    // Deleting profile 0 moves the others down by one, and their achievements have to move with
    // them: "met_b" from 1 to 0 and "met_c" from 2 to 1.
    EXPECT_TRUE(Has(0, "met_b"));
    EXPECT_TRUE(Has(1, "met_c"));
    EXPECT_FALSE(Has(1, "met_b"));
}

TEST_F(GameSettingsProfileAchievementsTest, AProfileWithoutAReadableBlockStillLoads)
{
    Mark(0, "met_a");
    std::vector<uint8_t> image;
    // Profiles written while no achievement system ran carry no block.
    application->SetAchievements(nullptr);
    ASSERT_TRUE(store->BuildImage(image));
    auto system = std::make_unique<gameflow::Achievements>();
    achievements = system.get();
    application->SetAchievements(std::move(system));
    Mark(0, "stale");
    ASSERT_EQ(store->LoadImage(image), GameRMS::ImageResult::kOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));

    // A block whose end mark is gone: the profile stays, its achievements start empty.
    static_cast<ProfilesTestStore*>(store)->damagedProfile = 1;
    Mark(1, "met_b");
    Mark(2, "met_c");
    ASSERT_TRUE(store->BuildImage(image));
    // Marked after the image is built, so it is not in the image. Loading has to empty the
    // profile's set even though its own block cannot be read.
    Mark(1, "stale");
    // Started just before the load, so the message checked below cannot come from an earlier step.
    testsupport::ScopedLogCapture log;
    ASSERT_EQ(store->LoadImage(image), GameRMS::ImageResult::kOk);
    EXPECT_TRUE(log.Contains("its achievements could not be read"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    // Profile 2 follows the damaged block, so this shows that reading picks up at the right place
    // for the next profile.
    EXPECT_TRUE(Has(2, "met_c"));
    EXPECT_FALSE(Has(1, "stale"));
}

// The global sets ride after everything else in the save file.
TEST_F(GameSettingsProfileAchievementsTest, GlobalSetsSurviveASaveAndReload)
{
    // This test goes through the real file, so the store first has to load before it can save.
    StartFromDisk();
    Mark(1, "met_b");
    // Index -1 stands for the global sets instead of a profile. Counters carry their value in
    // brackets, as in runs[3].
    ASSERT_TRUE(achievements->ImportFromString("Keywords|seen_intro|Counters|runs[3]", -1, false));
    ASSERT_TRUE(store->Save());
    achievements->ClearAll();
    store->Load();
    ASSERT_TRUE(store->IsLoaded());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    std::string global;
    ASSERT_TRUE(achievements->ExportToString(global, -1, true));
    // The text comes out exactly as it went in, so the order of the sections and the counter's
    // value both survive the file.
    EXPECT_EQ(global, "Keywords|seen_intro|Counters|runs[3]");
    EXPECT_TRUE(Has(1, "met_b"));
}

TEST_F(GameSettingsProfileAchievementsTest, DamagedOrMissingGlobalSetsStartEmptyAndKeepTheProfiles)
{
    const struct {
        const char* what;
        bool damaged;
        bool withSystem;  // false: saved while no achievement system ran, so no block
        // An empty text means that no log message is checked for this case.
        const char* logged;
    } cases[] = {
        {"damaged", true, true, "global achievements could not be read"},
        {"missing", false, false, ""},
    };
    // Done once for both cases, because each one reloads the same three profiles from the file it
    // has just saved.
    StartFromDisk();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mark(2, "met_c");
        static_cast<ProfilesTestStore*>(store)->damagedGlobal = c.damaged;
        // The system is taken away for the save only. A new one is in place before the load, so
        // there is something to read the sets into.
        if (!c.withSystem) application->SetAchievements(nullptr);
        ASSERT_TRUE(store->Save());
        if (!c.withSystem) {
            auto system = std::make_unique<gameflow::Achievements>();
            achievements = system.get();
            application->SetAchievements(std::move(system));
        }
        static_cast<ProfilesTestStore*>(store)->damagedGlobal = false;
        // Put in after the save, so it is not in the file; if it were still there after the load,
        // the old global sets would not have been emptied.
        ASSERT_TRUE(achievements->ImportFromString("Keywords|stale", -1, true));

        testsupport::ScopedLogCapture log;
        store->Load();
        ASSERT_TRUE(store->IsLoaded());
        // Damaged global sets count as a loss of those sets only, not as a failed load of the
        // store.
        EXPECT_FALSE(store->HasLoadFailed());
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        std::string global;
        ASSERT_TRUE(achievements->ExportToString(global, -1, true));
        // Empty sets export as an empty string, so nothing of "stale" is left.
        EXPECT_EQ(global, "");
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
        // In the other case the profiles were saved without a system too, so they carry no
        // achievements to look for.
        if (c.withSystem) {
            EXPECT_TRUE(Has(2, "met_c"));
        }
    }
}

} // namespace
