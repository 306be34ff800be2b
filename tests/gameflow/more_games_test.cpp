// The more-games catalogue: the entry table's validity and texts, the link table, the set-up's
// words, the panel controller (trailers, screenshots, the entry stack) and the link check in
// front of the browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/archive.h"
#include "core/vfs.h"
#include "gameflow/loading_state.h"
#include "gameflow/screens/more_games_data.h"
#include "gameflow/screens/more_games_panel.h"
#include "gameflow/screens/more_games_url.h"
#include "gameflow_env.h"
#include "game_settings_env.h"
#include "support/test_support.h"
#include "text/fake_font.h"
#include "text/font_manager.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_stream.h"

namespace {

using gameflow::GameLinkData;
using gameflow::GameLinkInfo;
using gameflow::GameLinkManager;
using gameflow::UIGameLink;

// A window that records the links handed to the browser.
class MoreGamesWindow : public settingsenv::SettingsWindow {
public:
    // Records the link instead of starting a browser. Links are kept in call order, so a test can
    // compare the whole list and notice both an extra link and a lost one.
    void OpenURL(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// The start-up hooks have empty bodies, so fonts, input, console and archives stay as the test
// arranged them. What the catalogue asks of the application, such as the edition and the sprite
// list switch, is answered here with fixed or settable values.
class MoreGamesApp : public GameApp {
public:
    MoreGamesApp(MoreGamesWindow* window, const std::string& folder) : GameApp(window, 0, folder + "/zel.log") {}
    // The logger is a process-wide singleton and would outlive this object, so its state is
    // dropped here. A test that destroys the application early must therefore start its log
    // capture again.
    ~MoreGamesApp() override { util::Logger::GetInstance().ResetForTests(); }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "more_games_test.rms"; }
    void MountArchives() override {}
    bool IsExtendedEdition() override { return bonus; }
    bool UsesMoreGamesSpriteList() override { return true; }
    // Gives tests a way to load settings after construction. Call it before the table is built,
    // because the language is taken over during set-up.
    void ReadConfig(const std::string& path) { configuration_.Load(path); }
    // Selects the edition word, "classic" when false and "bonus" when true. It has to be set
    // before GameLinkManager::Init; changing it later needs MoreGamesReset and a new set-up.
    bool bonus = false;
};

// Puts the catalogue's process-wide state back to its start: words and tables, the panel
// controller, the panel hook and the extra asset lists. Tests also call it midway to read the
// files on disk again under other conditions. Look entries up anew afterwards, since pointers
// taken before belong to the old table.
void MoreGamesReset()
{
    GameLinkManager::ResetForTests();
    UIGameLink::ResetForTests();
    UIGameLink::InstallPanelHook(false);
    gameflow::LoadingState::FurtherAssetLists().clear();
}

// The constant exists only for its initialiser, which runs during static initialisation and so
// registers the reset before a test body can start.
const bool kMoreGamesResetRegistered = gameflowenv::AddResetHook(&MoreGamesReset);

class MoreGamesTest : public gameflowenv::GameflowEnv {
protected:
    // The window must exist before the application that receives it. Capture starts last, after
    // the application has been built with its own log file.
    void SetUp() override
    {
        GameflowEnv::SetUp();
        window = new MoreGamesWindow;
        application = std::make_unique<MoreGamesApp>(window, appFolder.Path());
        testsupport::LogCapture::Start(logFolder.Path());
    }
    void TearDown() override
    {
        // The game flow is reset while the application still exists, and capture stops before the
        // application's destructor resets the logger. Keep this order when adding steps.
        ResetGameFlow();
        testsupport::LogCapture::Stop();
        application.reset();
        GameflowEnv::TearDown();
    }

    void Write(const std::string& name, const std::string& text)
    {
        // Names may contain folders, such as "distro/game_links.lua", so the parent folders are
        // made first; writing the text alone would fail in a fresh data folder.
        const std::filesystem::path path = data_.File(name);
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteText(path.string(), text);
    }
    // The rows are pasted unchanged between the braces of a Lua table, so each call replaces the
    // earlier file and an empty string gives a table without entries.
    void WriteLinks(const std::string& rows) { Write("distro/game_links.lua", "GameLinks = {\n" + rows + "\n}\n"); }
    // Set-up with the application's words, then the table built on first use.
    static GameLinkData& Table()
    {
        // False means the pack is not forced; it then counts only if its archive is found.
        // Configuration, edition and link files must be in place before this call, because the
        // words and rows are read from here on.
        GameLinkManager::Init(false);
        return GameLinkData::Instance();
    }
    // Gives null for a name without an entry, including a row that was refused. The lookup goes
    // through Instance(), so it can itself be the first use that builds the table.
    static GameLinkInfo* Entry(const std::string& name) { return GameLinkData::Instance().Find(name); }

    testsupport::TempDir appFolder;
    testsupport::TempDir logFolder;
    // A plain pointer kept to read the recorded links. The fixture hands the window to the
    // application and does not delete it.
    MoreGamesWindow* window = nullptr;
    std::unique_ptr<MoreGamesApp> application;
};

// ---- Entry table ----------------------------------------------------------------------------

TEST_F(MoreGamesTest, ValidityFollowsLinksAndPanelsUpTheTreeAndEveryInvalidEntryIsReported)
{
    // "middle" names "root2" one row before that row appears, so parents have to be resolved after
    // all rows are read. The two loop rows name each other as parent, which checks that walking
    // the tree comes to an end.
    WriteLinks(R"(
        { Name = "root", ParentUI = "main_menu", UIFile = "mg_root" },
        { Name = "linked", Parent = "root", Win32Url = "https://example.com/a" },
        { Name = "panel", Parent = "root", UIFile = "mg_panel" },
        { Name = "deep", Parent = "panel", Win32Url = "https://example.com/d" },
        { Name = "middle", Parent = "root2" },
        { Name = "root2", ParentUI = "main_menu", UIFile = "mg_root2" },
        { Name = "deep2", Parent = "middle", Win32Url = "https://example.com/e" },
        { Name = "orphan", Parent = "missing", Win32Url = "https://example.com/o" },
        { Name = "bare", Win32Url = "https://example.com/b" },
        { Name = "standalone", ParentUI = "main_menu", Win32Url = "https://example.com/s" },
        { Name = "empty" },
        { Name = "loop_a", Parent = "loop_b" },
        { Name = "loop_b", Parent = "loop_a", UIFile = "mg_loop" },
        { Name = "LINKED", Parent = "root", Win32Url = "https://example.com/dup" },
        { Win32Url = "https://example.com/nameless" },
        "not a table",
    )");
    const GameLinkData& table = Table();
    // Of the 16 rows, three make no entry: "LINKED" repeats an earlier name, one row has no name
    // and one is a string instead of a table.
    ASSERT_EQ(table.GetEntries().size(), 13u);

    struct Case {
        const char* name;
        bool valid;
    };
    // A link makes an entry valid; a valid child with a link or a panel makes its parent valid;
    // "middle" is valid through its child but, having neither link nor panel, does not pass that
    // on to "root2".
    for (const Case& c : {Case{"root", true}, Case{"linked", true}, Case{"panel", true}, Case{"deep", true},
                          Case{"middle", true}, Case{"deep2", true}, Case{"root2", false}, Case{"orphan", false},
                          Case{"bare", false}, Case{"standalone", true}, Case{"empty", false},
                          Case{"loop_a", false}, Case{"loop_b", false}}) {
        // "bare" shows that a link alone is not enough: without Parent or ParentUI the entry has
        // nowhere to appear. "loop_b" has a panel, yet no link is reachable from it, so both loop
        // entries stay invalid.
        const GameLinkInfo* entry = Entry(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->valid, c.valid) << c.name;
    }
    // The first row of a name wins, in any case; children follow the table order.
    EXPECT_EQ(Entry("linked")->GetUrl(), "https://example.com/a");
    // The refused "LINKED" row also names "root" as its parent, so a size of 2 shows that a
    // duplicate is not attached as a child either.
    const auto& children = Entry("root")->children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->Name, "linked");
    EXPECT_EQ(children[1]->Name, "panel");
    // The order is the zero-based position in the table: root 0, linked 1, panel 2, deep 3, middle
    // 4, root2 5, deep2 6.
    EXPECT_EQ(Entry("deep2")->order, 6);

    const std::string log = testsupport::LogCapture::Text();
    for (const char* line : {"[game links debug] orphan entry will not show because cannot find parent entry missing",
                             "[game links debug] root2 entry will not show because all its children are invalid",
                             "[game links debug] bare have neither Parent nor ParentUI",
                             "[game links debug] empty entry will not show because it doesnt have any children or URL",
                             "[game links debug] loop_a entry will not show because all its children are invalid"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST_F(MoreGamesTest, PanelFilesOutsideTheDataTreeRefuseTheirEntry)
{
    // Each row has a parent and a proper link, so the path is the only reason left to refuse the
    // first two. One climbs out with "..", the other is absolute; "sub/panel" shows that a
    // subfolder is accepted.
    WriteLinks(R"(
        { Name = "up", ParentUI = "m", UIFile = "../../etc/x", Win32Url = "https://example.com/" },
        { Name = "shots", ParentUI = "m", ScreenshotPopup = "/abs", Win32Url = "https://example.com/" },
        { Name = "fine", ParentUI = "m", UIFile = "sub/panel", ScreenshotCount = 500, Win32Url = "https://example.com/" },
    )");
    Table();
    // A refused row makes no entry at all, unlike an invalid one, which stays in the table with
    // valid set to false.
    EXPECT_EQ(Entry("up"), nullptr);
    EXPECT_EQ(Entry("shots"), nullptr);
    ASSERT_NE(Entry("fine"), nullptr);
    // Two digits name a screenshot, so a list holds at most 99.
    EXPECT_EQ(Entry("fine")->ScreenshotCount, 99);
    EXPECT_TRUE(testsupport::LogCapture::Contains("UIFile \"../../etc/x\" leaves the data folder"));
}

TEST_F(MoreGamesTest, TextFallsBackToTheEditionKeyAndTheLanguageAutoMeansEnglish)
{
    Write("config.lua", "Config = { Language = 'AUTO' }");
    application->ReadConfig("config.lua");
    WriteLinks(R"(
        { Name = "a", ParentUI = "m", Text_classic = "classic text", Text_bonus = "bonus text", Win32Url = "https://example.com/" },
        { Name = "b", ParentUI = "m", Text = "own text", Text_classic = "classic text" },
    )");
    Table();
    const gameflow::GameLinkManagerData& words = GameLinkManager::Instance();
    EXPECT_EQ(words.language, "english");
    EXPECT_EQ(words.edition, "classic");
    EXPECT_EQ(words.platformKey, "Win32Url");
    // "a" has no Text, so the key formed from "Text_" and the edition supplies it. "b" has both,
    // and its plain Text wins.
    EXPECT_EQ(Entry("a")->Text, "classic text");
    EXPECT_EQ(Entry("b")->Text, "own text");

    // The extra-content edition reads its own key.
    MoreGamesReset();
    // The link file is still on disk, so the second Table() reads the same rows and only the
    // edition differs.
    application->bonus = true;
    Table();
    EXPECT_EQ(GameLinkManager::Instance().edition, "bonus");
    EXPECT_EQ(Entry("a")->Text, "bonus text");
}

TEST_F(MoreGamesTest, WithLinkRowsTheLinkComesFromTheRowKeyedByNamePlatformEditionAndLanguage)
{
    // The first row differs from the entry name, platform key, edition and language in letter case
    // only, so it is found only if all four are compared without regard to case. The other two
    // rows each miss in one field, language or edition.
    Write("distro/urls.lua", R"(Urls = {
        { Name = "GAME", Platform = "win32url", Version = "Classic", Language = "English", URL = "https://example.com/en" },
        { Name = "game", Platform = "Win32Url", Version = "classic", Language = "german", URL = "https://example.com/de" },
        { Name = "game", Platform = "Win32Url", Version = "bonus", Language = "english", URL = "https://example.com/bonus" },
    })");
    WriteLinks(R"(
        { Name = "game", ParentUI = "m", Win32Url = "https://example.com/ignored" },
        { Name = "other", ParentUI = "m", Win32Url = "https://example.com/ignored" },
    )");
    Table();
    // The count covers every row loaded, not just the one that matches the current edition and
    // language.
    EXPECT_EQ(gameflow::GameUrlData::Instance().GetCount(), 3u);
    // The entry's own Win32Url is passed over as soon as link rows exist; it is not a fallback for
    // "other" below either.
    EXPECT_EQ(Entry("game")->GetUrl(), "https://example.com/en");
    // An entry without a row has no link, and so is not valid.
    EXPECT_EQ(Entry("other")->GetUrl(), "");
    EXPECT_FALSE(Entry("other")->valid);
}

TEST_F(MoreGamesTest, WithoutThePackOnlyTheDistroRowsLoadAndNothingOfThePackIsAdded)
{
    WriteLinks(R"({ Name = "base", ParentUI = "m", Win32Url = "https://example.com/" })");
    // The second folder's file is present on disk here, but neither a pack archive nor the force
    // flag is, so it must not be read.
    Write("moregames_distro/game_links.lua", R"(GameLinks = { { Name = "packed", ParentUI = "m", Win32Url = "https://example.com/" } })");
    Table();
    EXPECT_NE(Entry("base"), nullptr);
    EXPECT_EQ(Entry("packed"), nullptr);
    EXPECT_TRUE(gameflow::LoadingState::FurtherAssetLists().empty());
    EXPECT_EQ(GameLinkManager::GetSecondFolder(), "");

    // A forced pack reads the second folder after the first and asks for the pack's sprites.
    MoreGamesReset();
    // Init is called directly because Table() always passes false. The Entry lookup below then
    // builds the table from both folders.
    GameLinkManager::Init(true);
    EXPECT_NE(Entry("base"), nullptr);
    EXPECT_NE(Entry("packed"), nullptr);
    EXPECT_EQ(gameflow::LoadingState::FurtherAssetLists(), std::vector<std::string>{"moregames/spritelist.lua"});
    // No font list was written for this test. Its absence is logged and does not keep the pack's
    // rows from loading.
    EXPECT_TRUE(testsupport::LogCapture::Contains("moregames pack: cannot find fonts list"));
}

TEST_F(MoreGamesTest, ThePacksFontsAreMadeAsListedAndOneThatCannotBeMadeIsLogged)
{
    FontManager& fonts = FontManager::GetInstance();
    // This factory succeeds for every face, so the failure of "mg_broken" below has to come from
    // the checks made before the factory is asked.
    fonts.SetFreetypeFactoryForTests([](const std::string&) -> Font* { return new FakeFont; });
    // The font manager outlives the test, so the fonts and the factory must be taken back. A local
    // object's destructor does this even when an ASSERT leaves the test body early.
    struct Restore {
        ~Restore()
        {
            FontManager& f = FontManager::GetInstance();
            for (const char* name : {"mg_title", "mg_plain", "mg_broken"}) f.RemoveFont(name);
            f.SetFreetypeFactoryForTests(nullptr);
        }
    } restore;
    Write(GameLinkManager::kFontList, R"(Fonts = { default = {
        { Name = "mg_title", Face = "dejavusans", Width = 12, Height = 24 },
        { Name = "mg_broken", Face = "", Width = 8, Height = 9 },
        { Name = "mg_plain" },
    } })");
    GameLinkManager::LoadFonts();

    struct Expect {
        const char* name;
        const char* face;
        int32_t width, height;
    };
    // "mg_plain" gives nothing but a name and so shows the defaults: Arial, 16 by 16. Neither row
    // states a weight, and both get 700.
    for (const Expect& e : {Expect{"mg_title", "dejavusans", 12, 24}, Expect{"mg_plain", "Arial", 16, 16}}) {
        SCOPED_TRACE(e.name);
        const Font* font = fonts.GetFont(e.name);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetFaceName(), e.face);
        EXPECT_EQ(font->GetWidth(), e.width);
        EXPECT_EQ(font->GetHeight(), e.height);
        EXPECT_EQ(font->GetWeight(), 700);
    }
    EXPECT_EQ(fonts.GetFont("mg_broken"), nullptr);
    EXPECT_TRUE(testsupport::LogCapture::Contains("moregames pack: Cannot load font: mg_broken : Face= w=8 h=9"))
        << testsupport::LogCapture::Text();
    EXPECT_FALSE(testsupport::LogCapture::Contains("Cannot load font: mg_title"));
    EXPECT_FALSE(testsupport::LogCapture::Contains("cannot find fonts list"));
}

TEST_F(MoreGamesTest, ThePackInTheDataFolderIsMountedOnceAndItsRowsFollowTheBaseRows)
{
    WriteLinks(R"({ Name = "base", ParentUI = "m", Win32Url = "https://example.com/" })");
    vfs::ArchiveWriter pack;
    const std::string rows =
        R"(GameLinks = { { Name = "packed", ParentUI = "m", Win32Url = "https://example.com/p" } })";
    // The entry is stored under the same relative path the loader asks for, so once the archive is
    // mounted the file is found as if it lay in the data folder.
    ASSERT_TRUE(pack.AddEntry("moregames_distro/game_links.lua", rows.data(), static_cast<uint32_t>(rows.size())));
    ASSERT_TRUE(pack.WriteToFile(data_.File("moregames.arc")));
    vfs::VFS& files = vfs::VFS::GetInstance();

    // The application has mounted the data folder's packs by their full path already.
    std::string root = files.GetDataRoot();
    // The mount name has to match the full path that set-up builds, including a single slash. With
    // a different spelling the pack would not be recognised as mounted and the count below could
    // become 2.
    if (root.back() != '/') root += '/';
    ASSERT_NE(files.MountArchive(root + "moregames.arc"), nullptr);
    Table();
    EXPECT_EQ(files.GetArchiveCount(), 1u);
    EXPECT_EQ(GameLinkManager::GetSecondFolder(), "moregames_distro/");
    ASSERT_NE(Entry("packed"), nullptr);
    // Numbering runs on across the two folders: "base" is 0 and "packed" is 1, so the pack's
    // entries sort after the base ones.
    EXPECT_EQ(Entry("packed")->order, 1);
    EXPECT_FALSE(testsupport::LogCapture::Contains("Unable to load archive"));

    // Not mounted yet: the set-up mounts it.
    MoreGamesReset();
    // The same full path is needed to unmount. With the archive gone, the count of 1 below can
    // only come from set-up mounting it again.
    ASSERT_TRUE(files.UnmountArchive(root + "moregames.arc"));
    Table();
    EXPECT_EQ(files.GetArchiveCount(), 1u);
    EXPECT_NE(Entry("packed"), nullptr);
    EXPECT_FALSE(testsupport::LogCapture::Contains("Unable to load archive"));
}

TEST_F(MoreGamesTest, InitBeforeTheApplicationExistsWaitsForALaterCall)
{
    application.reset();
    // Destroying the application has just reset the logger, so capture must start again or the
    // message would be missed. TearDown copes with the empty pointer.
    testsupport::LogCapture::Start(logFolder.Path());
    GameLinkManager::Init(false);
    // The flag stays false, so a later call, made once the application exists, can still do the
    // whole set-up.
    EXPECT_FALSE(GameLinkManager::Instance().initialised);
    EXPECT_TRUE(testsupport::LogCapture::Contains("attempt to initialize GameLinkHelper before app is created"));
}

// ---- Link check -----------------------------------------------------------------------------

TEST(MoreGamesUrlCheck, OnlyCleanHttpAndHttpsLinksWithAHostAreAllowed)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    // The accepted cases cover a scheme and host in capitals, a port, a query with a fragment, and
    // an escaped space. The refused ones each break one rule: another scheme or none, no host, an
    // empty or six-digit port, a user part, a raw space, a control character, a backslash or a
    // host that starts with a hyphen.
    for (const Case& c : {Case{"https://example.com/", true}, Case{"http://example.org", true},
                          Case{"HTTPS://Example.COM:8443/path?q=1#top", true}, Case{"https://a-b.example.com/x%20y", true},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                          Case{"https://example.com/a b", false}, Case{"/usr/bin/xterm", false},
                          Case{"games/readme.txt", false}, Case{"https://", false}, Case{"https:///path", false},
                          Case{"https://:80/", false}, Case{"https://example.com:/", false},
                          Case{"https://example.com:123456/", false}, Case{"https://user@evil.example/", false},
                          Case{"https://example.com/\x01", false}, Case{"https://example.com/\x7f", false},
                          Case{"https://example.com/\n", false}, Case{"https://ex\\ample.com/", false},
                          Case{"https://-example.com/", false}, Case{"ftp://example.com/", false},
                          Case{"mailto:someone@example.com", false}, Case{"", false}}) {
        EXPECT_EQ(gameflow::IsMoreGamesUrlAllowed(c.url), c.allowed) << c.url;
    }
    // The link is well formed apart from its length, 20 characters plus 3000, so only a length
    // limit can refuse it.
    EXPECT_FALSE(gameflow::IsMoreGamesUrlAllowed("https://example.com/" + std::string(3000, 'a')));
}

TEST_F(MoreGamesTest, OnlyAllowedLinksReachTheWindowAndRefusalsAreLogged)
{
    EXPECT_TRUE(gameflow::OpenMoreGamesUrl("https://example.com/game"));
    EXPECT_FALSE(gameflow::OpenMoreGamesUrl("file:///etc/passwd"));
    EXPECT_FALSE(gameflow::OpenMoreGamesUrl("javascript:alert(1)"));
    // Comparing the whole list proves that the two refused links did not reach the window, which
    // the return values alone would not show.
    EXPECT_EQ(window->opened, std::vector<std::string>{"https://example.com/game"});
    EXPECT_TRUE(testsupport::LogCapture::Contains("refused to open the link \"file:///etc/passwd\""));

    // An entry without a panel opens its link; a bad link is refused there too.
    WriteLinks(R"(
        { Name = "good", ParentUI = "m", Win32Url = "https://example.org/play" },
        { Name = "bad", ParentUI = "m", Win32Url = "file:///home" },
        { Name = "none", ParentUI = "m" },
    )");
    Table();
    UIGameLink& links = UIGameLink::Instance();
    links.Open("good");
    // "bad" has a link and a ParentUI, so it counts as a valid entry; it is the link check at
    // opening time that stops it.
    links.Open("bad");
    links.Open("none");
    links.Open("");
    // The first element is still there from the direct call above, since the window's list is not
    // cleared within a test. Of the four Open calls only "good" adds a link.
    EXPECT_EQ(window->opened, (std::vector<std::string>{"https://example.com/game", "https://example.org/play"}));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Attempt to show an invalid entry!"));
}

// ---- Panel controller -----------------------------------------------------------------------

class MoreGamesPanelTest : public MoreGamesTest {
protected:
    // Writes a chain of more_games, garden and garden_site, then builds the table and loads the
    // panels. The link of garden_site makes garden valid, and garden in turn makes more_games
    // valid; without that row nothing would open. The trailer text is pasted into a quoted Lua
    // string, so it must not contain quotes or backslashes.
    void WriteCatalogue(const std::string& trailer, int32_t screenshots)
    {
        WriteLinks(R"(
            { Name = "more_games", ParentUI = "main_menu", UIFile = "mg_root", CloseBtn = "close" },
            { Name = "garden", Parent = "more_games", UIFile = "mg_garden", CloseBtn = "close",
              ImageWidgetName = "icon", TextWidgetName = "label", Text = "Garden", Trailer = ")" +
                   trailer + R"(", ScreenshotList = "shots", ScreenshotPopup = "mg_shots",
              ScreenshotBaseName = "mg_garden_", ScreenshotCount = )" +
                   std::to_string(screenshots) + R"( },
            { Name = "garden_site", Parent = "garden", Win32Url = "https://example.com/garden" },
        )");
        // "icon" and "label" are named by garden's row but live in its parent's panel, as does the
        // stream for garden's trailers. An entry is thus advertised in the panel one level above
        // its own.
        Write("ui/mg_root.ui", R"(Panel = { Name = "mg_root", Children = {
            { Name = "close" },
            { Name = "trailers", Type = "stream", Size = {0.3, 0.2} },
            { Name = "trailer_left" }, { Name = "trailer_right" },
            { Name = "icon", Size = {0.1, 0.1} }, { Name = "label" },
        } })");
        Write("ui/mg_garden.ui", R"(Panel = { Name = "mg_garden", Children = {
            { Name = "close" },
            { Name = "shots", Type = "scrolllist", Size = {0.5, 0.2} },
        } })");
        // The list is called "shots" here as in mg_garden, because the single ScreenshotList name
        // is looked up in both panels.
        Write("ui/mg_shots.ui", R"(Panel = { Name = "mg_shots", Children = {
            { Name = "exit_btn" },
            { Name = "shots", Type = "scrolllist", Size = {0.5, 0.2} },
        } })");
        Table();
        // Panels are loaded from the entries, so this has to follow Table() and the writing of the
        // .ui files.
        UIGameLink::Instance().LoadPanels();
    }
    static ui::UIWidget* Panel(const std::string& name) { return ui::UIManager::Instance().FindPanel(name); }
    static void Hide(const std::string& name)
    {
        // Hiding is only requested here; ProcessRequests carries it out, and the entry stack
        // changes with it.
        gameflow::UIPopupManager::Instance().HidePopup(name, 0, 0, true);
        gameflow::UIPopupManager::Instance().ProcessRequests();
    }
    static void Show()
    {
        // Takes no panel name: it carries out whatever requests Open and OpenEntry have left
        // waiting.
        gameflow::UIPopupManager::Instance().ProcessRequests();
    }
};

TEST_F(MoreGamesPanelTest, ATrailerListSplitsAtItsThreeSeparatorsAndTheArrowsNeedTwoStreams)
{
    struct Case {
        const char* trailer;
        std::vector<std::string> streams;
    };
    // The last case splits into five parts: "x.ogv", an empty one, "../out.ogv", "/abs.ogv" and
    // "y.ogv". The empty part and the two paths outside the data folder drop out, leaving two
    // streams, just enough for the arrows.
    for (const Case& c : {Case{"a.ogv;b.ogv|c.ogv", {"a.ogv", "b.ogv", "c.ogv"}}, Case{"one.ogv", {"one.ogv"}},
                          Case{"x.ogv,,../out.ogv,/abs.ogv|y.ogv", {"x.ogv", "y.ogv"}}}) {
        SCOPED_TRACE(c.trailer);
        // Every round loads panels with the same names, so the catalogue, the popups and the
        // widgets are all reset first; otherwise FindPanel could return a panel from the round
        // before.
        MoreGamesReset();
        gameflow::UIPopupManager::Instance().ResetForTests();
        ui::UIManager::Instance().ResetForTests();
        WriteCatalogue(c.trailer, 0);
        UIGameLink::Instance().Open("more_games");
        ui::UIWidget* root = Panel("mg_root");
        ASSERT_NE(root, nullptr);
        auto* stream = dynamic_cast<ui::UIStreamWidget*>(root->FindChild("trailers"));
        ASSERT_NE(stream, nullptr);
        std::vector<std::string> names;
        for (const auto& s : stream->GetStreams()) {
            names.push_back(s.name);
            // Each stream carries the entry it advertises, which links a trailer in the parent's
            // panel back to garden.
            EXPECT_EQ(s.userValue, Entry("garden"));
        }
        EXPECT_EQ(names, c.streams);
        EXPECT_TRUE(stream->IsRandom());
        EXPECT_TRUE(stream->IsVisible());
        EXPECT_EQ(root->FindChild("trailer_left")->IsVisible(), c.streams.size() >= 2);
        EXPECT_EQ(root->FindChild("trailer_right")->IsVisible(), c.streams.size() >= 2);
        // The child placed in the panel shows its text and opens on a click.
        EXPECT_EQ(root->FindChild("label")->GetText(), "Garden");
        EXPECT_EQ(root->FindChild("icon")->GetUserData(), Entry("garden"));
    }
    // The capture runs through all three rounds, so the message from the last case is still in it.
    EXPECT_TRUE(testsupport::LogCapture::Contains("trailer \"../out.ogv\" refused"));
}

TEST_F(MoreGamesPanelTest, ScreenshotItemsAreNamedByTheBaseNameAndATwoDigitNumber)
{
    WriteCatalogue("t.ogv", 3);
    std::string sprites;
    for (const char* n : {"01", "02", "03"}) {
        // Each sprite needs a known image in the graphics fake as well as a file on disk, and the
        // set must be added before the panels open and the names are looked up.
        graphics_->Add(std::string("mg/garden_") + n + ".png", 16, 16);
        Touch(std::string("mg/garden_") + n + ".png");
        sprites += std::string("{ Name = \"mg_garden_") + n + "\", ImageFile = \"mg/garden_" + n + ".png\", SpriteC = 1 },\n";
    }
    ui::SpriteSet::Instance().AddSet(WriteSprites("mg/sprites.lua", sprites), false);
    UIGameLink::Instance().Open("more_games");
    UIGameLink::Instance().OpenEntry(Entry("garden"));
    ui::UIWidget* garden = Panel("mg_garden");
    ASSERT_NE(garden, nullptr);
    auto* list = dynamic_cast<ui::UIScrollList*>(garden->FindChild("shots"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetUserData(), Entry("garden"));

    // The fill callback names each item's image after its index.
    std::vector<std::string> names;
    for (int32_t i = 0; i < 3; ++i) {
        ui::UIWidget item(nullptr, "item");
        auto* image = new ui::UIWidget(&item, "screenshot_image");
        item.AddChild(image);
        // The callback is called directly because no frame is drawn that would make the list fill
        // its items. Item data counts from 0 and names from 1, so index 0 gives "mg_garden_01".
        UIGameLink::FillScreenshotItem(list, &item, list->GetItemData(i), &UIGameLink::Instance());
        names.push_back(image->GetSprite(0).name);
        // The same picture goes into sprite slots 0 and 1.
        EXPECT_EQ(image->GetSprite(1).name, names.back());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"mg_garden_01", "mg_garden_02", "mg_garden_03"}));

    // A click on the list opens the large view with the same items.
    list->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    ui::UIWidget* shots = Panel("mg_shots");
    ASSERT_NE(shots, nullptr);
    auto* large = dynamic_cast<ui::UIScrollList*>(shots->FindChild("shots"));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->GetItemCount(), 3);
    // The popup is still pending because the requests have not been processed; the large list is
    // already filled by then.
    EXPECT_TRUE(gameflow::UIPopupManager::Instance().IsShowPending("mg_shots"));
}

TEST_F(MoreGamesPanelTest, AClosedPanelLeavesTheStackWhereverItIsAndTheMusicComesBackWithTheLast)
{
    WriteCatalogue("t.ogv", 0);
    UIGameLink& links = UIGameLink::Instance();
    links.Open("more_games");
    // The music stops as soon as the entry is opened, before the popup request is processed.
    EXPECT_TRUE(links.IsMusicStopped());
    links.OpenEntry(Entry("garden"));
    Show();
    ASSERT_EQ(links.GetEntryStack().size(), 2u);

    // The outer panel closes first: its entry goes, the inner one stays.
    Hide("mg_root");
    // The entry is removed by matching the closed panel, not by popping the top; popping would
    // have dropped garden, which is still open.
    ASSERT_EQ(links.GetEntryStack().size(), 1u);
    EXPECT_EQ(links.GetEntryStack()[0], Entry("garden"));
    EXPECT_TRUE(links.IsMusicStopped());

    // A popup that is no entry's panel changes nothing.
    Hide("mg_shots");
    // "mg_shots" is garden's ScreenshotPopup and not its UIFile, so closing it must leave garden
    // on the stack.
    EXPECT_EQ(links.GetEntryStack().size(), 1u);

    Hide("mg_garden");
    EXPECT_TRUE(links.GetEntryStack().empty());
    EXPECT_FALSE(links.IsMusicStopped());
}

TEST_F(MoreGamesPanelTest, MissingPanelFilesAreLoggedAndAnEmptyTableHidesTheUpsellWidgets)
{
    // The link keeps the entry valid, so both missing files are looked for, and each gets its own
    // message.
    WriteLinks(R"({ Name = "lost", ParentUI = "m", UIFile = "mg_missing", ScreenshotPopup = "mg_nothing",
                    Win32Url = "https://example.com/" })");
    Table();
    UIGameLink::Instance().LoadPanels();
    EXPECT_TRUE(testsupport::LogCapture::Contains("ui/mg_missing.ui file for lost entry doesn't exist and will be ignored!"));
    EXPECT_TRUE(testsupport::LogCapture::Contains("ui/mg_nothing.ui screenshot popup for lost entry doesn't exist!"));

    MoreGamesReset();
    WriteLinks("");
    Table();
    // The reset above switches the hook off, so it is installed after that and before AddPanel,
    // which is when the widgets get hidden.
    UIGameLink::InstallPanelHook(true);
    Write("ui/menu_upsell.ui", R"(Panel = { Name = "menu_upsell", Children = {
        { Name = "ad", Tags = "upsell" },
        { Name = "box", Children = { { Name = "inner_ad", Tags = "upsell[1]" } } },
        { Name = "plain" },
    } })");
    ui::UIWidget* panel = ui::UIManager::Instance().AddPanel("ui/menu_upsell.ui");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->FindChild("ad")->IsVisible());
    // This widget sits one level deeper and its tag has an index, "upsell[1]", so the search must
    // go down the whole tree and accept the indexed form.
    EXPECT_FALSE(panel->FindChild("inner_ad")->IsVisible());
    EXPECT_TRUE(panel->FindChild("plain")->IsVisible());
}

} // namespace
