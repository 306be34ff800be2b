// The help screen: paging with and without wrap, an unknown page, the buttons, and the card
// centred beside the level.
#include "core/vfs.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/level/hst_help_mode.h"
#include "hst/interface/hst_help_ui.h"
#include "hst/level/hst_play_mode.h"
#include "hst/data/hst_interface_tables.h"
#include "hst_screen_fixture.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"

#include <string>
#include <vector>

namespace {

using hsttest::HSTScreenTest;

// The position and size of HelpBG feed the numbers of the centring test: its 0.5 by 0.6 is the
// card size in those sums. Changing them here means working out the expected positions again.
constexpr const char* kHelpUIPanel = R"(Panel = { Name = "help", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
    { Name = "HelpBG", Pos = { 0.2, 0.1 }, Size = { 0.5, 0.6 }, Children = {
        { Name = "title", Localize = false }, { Name = "text", Localize = false }, { Name = "image" },
        { Name = "leftarrow" }, { Name = "rightarrow" }, { Name = "close_button" },
    } },
} })";

// Each test starts with a fresh help screen: SetUp writes the panel and the table before anything
// asks for the instance, and TearDown destroys it. The table holds two groups by name, three help
// pages and one solo page, so paging can be tested within a group and on a page that stands alone.
class HSTHelpUITest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // Picture names stay on their widgets without image files.
        ui::UISprite::SetDeferAllLoading(true);
        WritePanel("help", kHelpUIPanel);
        LoadHelp(R"(Help = {
            { Name = "help_001", Text = "HELP_1", Image = "help/one.png" },
            { Name = "help_002", Text = "HELP_2" },
            { Name = "help_003", Text = "HELP_3" },
            { Name = "solo_001", Text = "SOLO" },
        })");
    }
    void TearDown() override
    {
        // The instance would otherwise carry its current page, its wrap setting and the level
        // pointer from SetLevel into the next test. It goes before the base class takes the level
        // down.
        hst::HSTHelpUI::DestroyInstance();
        // Deferred loading is a switch for all sprites, so it is turned off again for the tests
        // that follow.
        ui::UISprite::SetDeferAllLoading(false);
        HSTScreenTest::TearDown();
    }
    // Writes and loads in one go, so a test can replace the table SetUp loaded. It has to do so
    // before its first call of Instance, which picks the starting page.
    void LoadHelp(const std::string& table)
    {
        WriteData(hst::HSTHelpData::kFile, table);
        hst::HSTHelpData::Instance().Load();
    }
    // Reads the page from the help object and not from the panel, so it also works after the
    // screen has been told to close.
    static std::string Page(const hst::HSTHelpUI& help) { return help.GetCurrent() ? help.GetCurrent()->Name : "none"; }
    // Which arrows show: "<", ">", both or neither.
    static std::string Arrows()
    {
        return std::string(Shown("help", "leftarrow") ? "<" : "") + (Shown("help", "rightarrow") ? ">" : "");
    }
};

TEST_F(HSTHelpUITest, TheInstanceStartsOnTheFirstPageAndItsButtonsPage)
{
    hst::HSTHelpUI* help = hst::HSTHelpUI::Instance();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(hst::HSTHelpUI::Instance(), help);
    // A page is current before anything has been shown.
    EXPECT_EQ(Page(*help), "help_001");

    help->ShowDefault();
    ASSERT_NE(ui::UIManager::Instance().FindPanel("help"), nullptr);
    EXPECT_TRUE(ui::UIManager::Instance().FindPanel("help")->IsVisible());
    EXPECT_EQ(Text("help", "title"), "help_001");
    EXPECT_EQ(Text("help", "text"), "HELP_1");
    EXPECT_EQ(Widget("help", "image")->GetSprite(ui::UIWidget::kStateOff).GetImageName(), "help/one.png");

    Click("help", "rightarrow");
    EXPECT_EQ(Text("help", "text"), "HELP_2");
    Click("help", "leftarrow");
    EXPECT_EQ(Text("help", "text"), "HELP_1");
    Click("help", "close_button");
    // The click only asks for the screen to close, and the hiding itself needs later updates of
    // the popup manager. That is why the test checks for a pending hide and not for an invisible
    // panel.
    EXPECT_TRUE(Popups().IsHidePending("help"));
    EXPECT_TRUE(Popups().GetPopup("help", false, false)->CloseOnBack);
}

TEST_F(HSTHelpUITest, ArrowsStopAtTheEndsUnlessTheyWrap)
{
    struct Case {
        const char* start;
        bool wrap;
        const char* arrows;
        const char* afterNext;
        const char* afterPrevious;  // from the start page
    };
    // Without wrap, an arrow is hidden at its end and paging that way stays put. With wrap, both
    // arrows show and the ends join: from help_003 next gives help_001. Although solo_001 follows
    // help_003 in the table, paging does not cross into it, and wrapped on its own it leads back
    // to itself.
    const Case cases[] = {
        {"help_001", false, ">", "help_002", "help_001"},
        {"help_002", false, "<>", "help_003", "help_001"},
        {"help_003", false, "<", "help_003", "help_002"},
        {"help_003", true, "<>", "help_001", "help_002"},
        {"help_001", true, "<>", "help_002", "help_003"},
        {"solo_001", false, "", "solo_001", "solo_001"},
        {"solo_001", true, "<>", "solo_001", "solo_001"},
    };
    hst::HSTHelpUI* help = hst::HSTHelpUI::Instance();
    ASSERT_NE(help, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.wrap ? " wrapping" : ""));
        help->SetWrap(c.wrap);
        help->Show(c.start);
        EXPECT_EQ(Arrows(), c.arrows);
        help->NextPage();
        EXPECT_EQ(Page(*help), c.afterNext);
        // NextPage may have moved on, so the start page is shown again before going back from it.
        help->Show(c.start);
        help->PreviousPage();
        EXPECT_EQ(Page(*help), c.afterPrevious);
    }
}

TEST_F(HSTHelpUITest, AnUnknownPageIsLoggedAndClosesTheScreen)
{
    hst::HSTHelpUI* help = hst::HSTHelpUI::Instance();
    ASSERT_NE(help, nullptr);
    help->Show("help_002");
    // A valid page is shown first, so that there is a current page for the failed request to leave
    // alone.
    help->Show("nothing_001");
    EXPECT_TRUE(testsupport::LogCapture::Contains("Help context nothing_001 doesn't exist"));
    EXPECT_TRUE(Popups().IsHidePending("help"));
    // The page shown before stays current for the next showing.
    EXPECT_EQ(Page(*help), "help_002");
}

TEST_F(HSTHelpUITest, AnEmptyTableLeavesNothingToShow)
{
    LoadHelp("Help = {}");
    hst::HSTHelpUI* help = hst::HSTHelpUI::Instance();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetCurrent(), nullptr);
    // With no current page, paging and refreshing have to do nothing; the text then stays empty.
    help->NextPage();
    help->Refresh();
    EXPECT_EQ(help->GetCurrent(), nullptr);
    EXPECT_EQ(Text("help", "text"), "");
}

TEST_F(HSTHelpUITest, TheCardIsCentredInTheScreenTheLevelLeavesFree)
{
    hst::HSTHelpUI* help = hst::HSTHelpUI::Instance();
    ASSERT_NE(help, nullptr);
    // A level drawn at 0.5 from 0.4 world units left of the screen's edge: the HUD takes 0.2.
    level->SetView({-0.4f, -0.2f}, 0.5f);
    // The level has to be known before the screen is shown, since the card is placed for the view
    // at that moment.
    help->SetLevel(level.get());
    help->ShowDefault();
    const ui::UIWidget* back = Widget("help", "HelpBG");
    // m = 0.2: x = 0.2 + (1 - 0.5 - 0.2) / 2; y = (1 - 0.6 - 0.1) / 2.
    EXPECT_NEAR(back->GetScreenPosition().x, 0.35f, 1e-5f);
    // The view's 0.2 at scale 0.5 takes 0.1 off the height. Unlike the width taken at the left, it
    // is not added to the result: 0.3 / 2 = 0.15.
    EXPECT_NEAR(back->GetScreenPosition().y, 0.15f, 1e-5f);

    // A view that leaves no room above keeps the card at the top.
    level->SetView({0.0f, -2.0f}, 1.0f);
    // Showing the screen again places the card for the new view. Across, nothing is taken, so x =
    // (1 - 0.5) / 2 = 0.25. Down, (1 - 0.6 - 2) / 2 = -0.8 would lie off the screen and is held at
    // 0.
    help->ShowDefault();
    EXPECT_NEAR(back->GetScreenPosition().x, 0.25f, 1e-5f);
    EXPECT_NEAR(back->GetScreenPosition().y, 0.0f, 1e-5f);
}

TEST_F(HSTHelpUITest, TheDimIsOneDarkQuadOverTheScreen)
{
    hst::HSTHelpUI* help = hst::HSTHelpUI::Instance();
    ASSERT_NE(help, nullptr);
    // Drops the calls recorded so far, so the count below covers RenderDim alone.
    graphics->ClearCalls();
    // The offset and the scale are deliberately not neutral: the quad has to cover the same screen
    // whatever they are.
    help->RenderDim({0.3f, 0.2f}, 2.0f);
    EXPECT_EQ(graphics->CountCalls("DrawVertex2D"), 1u);
    const RecordingGraphics::Call* draw = graphics->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    // Six vertices make the two triangles of one quad.
    ASSERT_EQ(draw->vertices.size(), 6u);
    for (const Vertex2D& v : draw->vertices) {
        // The colour is black with an alpha of 0x99, 153 of 255 or 60 percent.
        EXPECT_EQ(v.color, 0x99000000u);
        EXPECT_TRUE((v.x == 0.0f || v.x == 1366.0f) && (v.y == 0.0f || v.y == 768.0f));
    }
}

TEST_F(HSTHelpUITest, TheDemoPanelAndPagesHoldWhatTheScreenUses)
{
    // From here on data is read from the source tree, so the table is loaded again and replaces
    // the small one from SetUp. This comes before Instance, so the help screen starts on the
    // demo's own pages and panel.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    hst::HSTHelpData::Instance().Load();
    hst::HSTHelpUI* help = hst::HSTHelpUI::Instance();
    ASSERT_NE(help, nullptr);
    ui::UIWidget* root = ui::UIManager::Instance().FindPanel("help");
    ASSERT_NE(root, nullptr);
    for (const char* name : {"HelpBG", "rightarrow", "leftarrow", "close_button", "title", "text", "image"}) {
        EXPECT_NE(root->FindChild(name), nullptr) << name;
    }
    std::vector<std::string> pages;
    // Follows the Next links from the default page until they end in null, so it sees just the
    // pages a player can reach from there without wrapping.
    for (const hst::HSTHelpInfo* page = hst::HSTHelpData::Instance().Find(hst::HSTHelpUI::kDefaultPage); page;
         page = page->Next) {
        pages.push_back(page->Name);
        for (const char* language : {"english", "german"}) {
            const std::string texts = testsupport::ReadText(testsupport::SourceDir() + "/tools/lang/" + language + ".txt");
            for (const std::string& key : {page->Name, page->Text}) {
                // The line break before the key and the tab after it make it match a whole key at
                // the start of a line; HELP_1 is not found inside HELP_10. Both the name and the
                // text are looked up, because the title shows the one and the body the other.
                EXPECT_NE(texts.find("\n" + key + "\t"), std::string::npos) << language << " " << key;
            }
        }
    }
    // This is the full list in paging order, so a page added to the demo has to be added here too.
    EXPECT_EQ(pages, (std::vector<std::string>{"help_001", "help_002", "help_003"}));
}

} // namespace

// The help mode over a level: the first page shows while the world stands still, and play goes
// on once the screen closes, by its own button or by a click around the card; a click that
// comes after the mode is gone reaches nothing.
TEST_F(HSTHelpUITest, TheHelpModeShowsTheFirstPageUntilTheScreenCloses)
{
    // The play mode serves both rounds, while each round makes and drops its own help mode.
    hst::HSTPlayMode play(level.get());
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "close button" : "around the card");
        std::unique_ptr<hst::HSTLevelMode> help(play.CreateHelpMode());
        ASSERT_NE(help, nullptr);
        help->Enter();
        EXPECT_TRUE(level->IsPaused());
        EXPECT_FALSE(help->IsDone());
        ui::UIWidget* root = ui::UIManager::Instance().FindPanel("help");
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->IsVisible());
        EXPECT_EQ(Text("help", "title"), "help_001");
        float dt = 0.5f;
        // Tick takes the time by reference and sets it to 0, which is how the world behind the
        // page is kept still.
        help->Tick(dt);
        EXPECT_EQ(dt, 0.0f);
        EXPECT_FALSE(help->IsDone()) << "the page is still up";

        if (byButton) {
            Click("help", "close_button");
            // Closing takes several frames. The loop allows 90 of them, 3 seconds at 30 a second,
            // and stops as soon as the panel is hidden.
            for (int i = 0; i < 90 && root->IsVisible(); ++i) Popups().Update(1.0f / 30.0f);
            ASSERT_FALSE(root->IsVisible());
            // After the close button, the mode is ticked once more with the panel hidden before it
            // is asked whether it is done. The click around the card below needs no such tick.
            help->Tick(dt);
        } else {
            root->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        }
        EXPECT_TRUE(help->IsDone());
        help->Exit();
        EXPECT_FALSE(level->IsPaused());
        help.reset();
        // The panel belongs to the manager and outlives the mode, so a handler still bound to the
        // mode would be called on a deleted object here.
        root->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        // Lets a hide that is still pending run out, so the second round opens the screen from a
        // closed state.
        for (int i = 0; i < 90; ++i) Popups().Update(1.0f / 30.0f);
    }
}
