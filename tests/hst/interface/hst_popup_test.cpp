// The screens' base: showing through the popup manager, the pause and the back panel's place
// beside the HUD, closing, the dim layer, what the level's screens do with their flags, and a drag
// the level had going when one opens.
#include "hst/data/hst_config.h"
#include "hst/interface/hst_end_level_ui.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_popup.h"
#include "hst/interface/hst_replay_level_ui.h"
#include "hst/interface/hst_start_level_ui.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/level/hst_prop_logic.h"
#include "hst_screen_fixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/vfs.h"
#include "ui/ui_progress.h"

namespace {

using hsttest::HSTScreenTest;

// A full-screen panel whose card "bg" sits at (0.1, 0.2), 0.4 x 0.5, and a panel that is not
// full-screen with the same card.
std::string PopupTestPanel(const std::string& name, bool fullScreen)
{
    // The root alone differs. Positions add up without being scaled by the parent's size: in the
    // smaller panel the card lands at 0.25 + 0.125 = 0.375 and 0.25 + 0.25 = 0.5.
    const std::string root = fullScreen ? "Pos = { 0, 0 }, Size = { 1, 1 }" : "Pos = { 0.25, 0.25 }, Size = { 0.5, 0.5 }";
    return "Panel = { Name = \"" + name + "\", " + root +
           ", Children = { { Name = \"bg\", Pos = { 0.125, 0.25 }, Size = { 0.375, 0.5 },"
           " Children = { { Name = \"ok\", Size = { 0.1, 0.1 } } } } } }";
}

// A bare screen whose three flags and panel name are chosen by the test, so that the base's
// behaviour can be checked one flag at a time.
class PopupTestScreen : public hst::HSTPopup {
public:
    // The flags go to the base in the order dim, pause, fit. The name is stored after the base is
    // built, so the base's constructor cannot yet ask for it.
    PopupTestScreen(hst::HSTLevel* level, bool dims, bool pauses, bool fits, std::string name = "full")
        : HSTPopup(level, dims, pauses, fits), name_(std::move(name))
    {
    }
    std::string GetPanelName() const override { return name_; }

private:
    std::string name_;
};

// Stands in for the level's HUD and differs from the plain one in a single answer, which is enough
// to keep a popup's card where its file puts it.
class WideHud : public hst::HSTGameUI {
public:
    using HSTGameUI::HSTGameUI;
    bool HasWideHudPanel() const override { return true; }
};

// Just something to bind: the tests look at whether a delegate is bound and do not click the
// widget.
void PopupTestNoop(void*, int32_t, ui::UIWidget*) {}

class HSTPopupTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        WritePanel("full", PopupTestPanel("full", true));
        WritePanel("small", PopupTestPanel("small", false));
    }
    // The card's top left corner on the screen. The widget is dereferenced unchecked, so the panel
    // must be loaded before this is called.
    math::Vec2 BackPanel(const std::string& panel) { return Widget(panel, "bg")->GetScreenPosition(); }
};

// Creates the start, replay and end screens through the config and checks what their constructors
// pass to the base: which of them dim, that none pauses the level, and that all have their card
// fitted.
TEST_F(HSTPopupTest, TheLevelsScreensPauseDimAndPlaceTheirCardByTheirFlags)
{
    struct Case {
        const char* panel;
        std::function<hst::HSTPopup*(hst::HSTLevel*)> create;
        bool levelGiven;
        bool dims;
        bool pauses;
        bool fits;
    };
    hst::HSTConfig& config = hst::HSTConfig::Instance();
    // The columns after the factory are: level handed over at creation, dims, pauses, fits. The
    // end screen is the one that is given its level and the one without a dim layer.
    const Case cases[] = {
        {"startlevel", [&](hst::HSTLevel*) { return config.CreateStartLevelUI(); }, false, true, false, true},
        {"replaylevel", [&](hst::HSTLevel*) { return config.CreateReplayLevelUI(); }, false, true, false, true},
        {"endlevel", [&](hst::HSTLevel* l) { return config.CreateEndLevelUI(l); }, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // The screen's real panel is replaced by the plain test card under the same name, so the
        // positions below do not depend on the demo data.
        WritePanel(c.panel, PopupTestPanel(c.panel, true));
        std::unique_ptr<hst::HSTPopup> screen(c.create(level.get()));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetPanelName(), c.panel);
        EXPECT_EQ(screen->GetLevel(), c.levelGiven ? level.get() : nullptr);
        // The start and replay screens are created without a level. One is needed here, because
        // without it Show would merely request the panel and IsOpen would still be false.
        screen->SetLevel(level.get());

        screen->Show();
        ASSERT_TRUE(screen->IsOpen());
        EXPECT_EQ(level->IsPaused(), c.pauses);
        // Centred on the screen: the view is not offset.
        const math::Vec2 card = BackPanel(c.panel);
        // A fitted card has its left edge at (1 - 0.375) / 2 = 0.3125; otherwise it would stay at
        // the file's 0.125.
        EXPECT_NEAR(card.x, c.fits ? 0.3125f : 0.125f, 1e-6f);
        // Centring gives (1 - 0.5) / 2 = 0.25, which is also the file's value, so it is x that
        // shows whether the card was moved.
        EXPECT_NEAR(card.y, 0.25f, 1e-6f);
        graphics->ClearCalls();
        screen->RenderDim({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(graphics->CountCalls("DrawVertex2D"), c.dims ? 1u : 0u);
        screen->Hide();
        EXPECT_FALSE(screen->IsOpen());
        EXPECT_FALSE(level->IsPaused());
    }
}

// Two conditions must hold for the card to move: the root covers the whole screen and the HUD is
// not the wide one. The other cases keep the position from the panel's file even though the view
// is offset.
TEST_F(HSTPopupTest, TheCardMovesBesideTheHudOnlyOnAFullScreenPanelOfTheNarrowHud)
{
    struct Case {
        const char* what;
        const char* panel;
        bool wideHud;
        math::Vec2 viewOffset;
        float viewScale;
        // Traced for the second case: the HUD takes 0.25 x 0.5 = 0.125, which leaves 0.875, and
        // the card starts at 0.125 + (0.875 - 0.375) / 2 = 0.375. The vertical offset of 3 has no
        // effect.
        math::Vec2 card;  // screen position afterwards
    };
    // The card is 0.375 x 0.5: centred in the part of the screen right of x = |offset.x| x scale.
    const Case cases[] = {
        {"centred", "full", false, {0.0f, 0.0f}, 1.0f, {0.3125f, 0.25f}},
        {"beside the HUD", "full", false, {-0.25f, 3.0f}, 0.5f, {0.375f, 0.25f}},
        {"not full-screen", "small", false, {-0.25f, 0.0f}, 1.0f, {0.375f, 0.5f}},
        {"wide HUD", "full", true, {-0.25f, 0.0f}, 1.0f, {0.125f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three of the cases use the same panel, and the last expects the card at its file
        // position after the first two have moved it. Dropping the panels and popups makes the
        // cases independent; the state query is then set again on the emptied manager.
        ui::UIManager::Instance().ResetForTests();
        Popups().ResetForTests();
        Popups().SetChangingStateQuery(&NeverChangingState);
        level->SetGameUI(c.wideHud ? new WideHud(level.get()) : new hst::HSTGameUI(level.get()));
        level->SetView(c.viewOffset, c.viewScale);
        // The message is searched for below, so one left by an earlier case would count for this
        // one.
        testsupport::LogCapture::Clear();
        PopupTestScreen screen(level.get(), false, false, true, c.panel);
        screen.Show();
        ASSERT_TRUE(screen.IsOpen());
        const math::Vec2 card = BackPanel(c.panel);
        EXPECT_NEAR(card.x, c.card.x, 1e-6f);
        EXPECT_NEAR(card.y, c.card.y, 1e-6f);
        // The string is needed to compare the text; two char pointers would be compared by
        // address. The centred case counts as moved as well: an offset of zero still goes through
        // the fitting.
        const bool moved = c.panel == std::string("full") && !c.wideHud;
        EXPECT_EQ(Logged("Found BG widget with 1,1 back panel, moving"), moved);
    }
}

// The level supplies both the pause and the view that the card is fitted to. A screen without one
// leaves the showing to the popup manager, and its pause and fit flags have no effect.
TEST_F(HSTPopupTest, WithoutALevelThePanelIsOnlyRequested)
{
    // The offset makes a wrong fit visible: the card would then stand at 0.25 + (0.75 - 0.375) / 2
    // = 0.4375 instead of 0.125.
    level->SetView({-0.25f, 0.0f}, 1.0f);
    PopupTestScreen screen(nullptr, true, true, true);
    screen.Show();
    EXPECT_TRUE(Popups().IsShowPending("full"));
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_FALSE(level->IsPaused());
    EXPECT_NEAR(BackPanel("full").x, 0.125f, 1e-6f);
    // The manager shows it on its next frame.
    Popups().Update(0.0f);
    EXPECT_TRUE(screen.IsOpen());
    EXPECT_NEAR(BackPanel("full").x, 0.125f, 1e-6f);
}

// A screen may resume the level only for a pause it made itself, and it must take its delegates
// off the widgets when it closes, since the panel's widgets live on without it.
TEST_F(HSTPopupTest, HidingResumesTheLevelItPausedAndDropsTheBindings)
{
    auto screen = std::make_unique<PopupTestScreen>(level.get(), false, true, false);
    screen->Show();
    screen->Show();  // open again: still one pause
    EXPECT_TRUE(level->IsPaused());
    // The delegate carries the screen's raw pointer, and it is bound to the release of the left
    // button.
    screen->SetWidgetEvent("ok", {screen.get(), &PopupTestNoop});
    ui::UIWidget* ok = Widget("full", "ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).IsBound());
    screen->Hide();
    // A single Hide is enough although Show was called twice.
    EXPECT_FALSE(level->IsPaused());
    EXPECT_FALSE(ok->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).IsBound());
    EXPECT_FALSE(Shown("full", "full"));

    // A closed screen does not resume a level paused by someone else.
    level->PauseObjects();
    screen->Hide();
    EXPECT_TRUE(level->IsPaused());
    // Lifts the foreign pause so that the last part starts from a running level.
    level->ResumeObjects();

    // Deleted while open: no widget keeps a delegate to it.
    screen->Show();
    screen->SetWidgetEvent("ok", {screen.get(), &PopupTestNoop});
    // The button belongs to the panel, not to the screen, so it can still be examined. Had the
    // destructor left the delegate bound, a later click would call into a deleted screen.
    screen.reset();
    EXPECT_FALSE(ok->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).IsBound());
}

// Follows the pointer from a press on its prop; a drop would queue work, a cancel puts it back.
class PopupDragLogic : public hst::HSTPropLogic {
public:
    using HSTPropLogic::HSTPropLogic;
    // Returning true claims the press and starts the drag. The tile is noted here because each
    // move changes the prop's tile at once, and a cancel needs the old one.
    bool OnPointerPress(const math::Vec2&) override
    {
        home = {prop_->GetTileX(), prop_->GetTileY()};
        return true;
    }
    void OnPointerMove(const math::Vec2& world) override
    {
        const hst::HSTLevel* level = prop_->GetLevel();
        const math::Vec2 at = world - level->GetOrigin();
        const math::Vec2 size = level->GetTileSize();
        // floor rather than a plain cast, which rounds towards zero: left of the origin, -0.5
        // tiles must give tile -1 and not 0.
        prop_->SetTile(static_cast<int32_t>(std::floor(at.x / size.x)), static_cast<int32_t>(std::floor(at.y / size.y)));
    }
    void OnPointerRelease(const math::Vec2&) override
    {
        ++releases;
        // The queued action is the trace by which the tests tell a drop from a cancel.
        prop_->AddActions("wait[1]", prop_, false, "");
    }
    void OnPointerCancel() override
    {
        ++cancels;
        prop_->SetTile(home.first, home.second);
    }
    // Static because the factory makes the logic for the prop and the tests hold no pointer to it.
    // The counts therefore outlast a test and have to be reset in SetUp.
    static inline int releases = 0;
    static inline int cancels = 0;
    std::pair<int32_t, int32_t> home;
};

// Adds a crate at tile (10, 10) that can be dragged, and turns tiles into the screen points the
// level's mouse calls expect.
class HSTPopupDragTest : public HSTPopupTest {
protected:
    void SetUp() override
    {
        HSTPopupTest::SetUp();
        // The order matters from here on: the logic's name is registered, the prop table that
        // refers to it is written and loaded, and then the crate is made from that table.
        hst::HSTPropLogic::Register("t_popup_drag",
                                    [](hst::HSTProp* p) -> hst::HSTPropLogic* { return new PopupDragLogic(p); });
        PopupDragLogic::releases = PopupDragLogic::cancels = 0;
        WriteData(hst::HSTPropData::kFile,
                  R"(Props = { { Name = "crate", States = "idle", ActiveLogic = "t_popup_drag" } })");
        hst::HSTPropData::Instance().Load();
        crate = AddProp("crate", 10, 10);
    }
    // The screen point over the middle of the tile.
    math::Vec2 ScreenAt(int32_t x, int32_t y) const
    {
        // Half a tile is added so that rounding in the conversion cannot slip to a neighbour: 12.5
        // still floors to 12. The next line goes from world to screen by taking off the camera
        // offset before applying the zoom.
        const math::Vec2 world = level->GetTileCorner(x, y) + level->GetTileSize() * 0.5f;
        return (world - level->GetCameraOffset()) * level->GetZoom();
    }
    // Picks the crate up and carries it to (12, 10).
    void Drag()
    {
        // A failed ASSERT leaves just this helper, which is why the tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        level->OnMousePress(0, ScreenAt(crate->GetTileX(), crate->GetTileY()));
        ASSERT_EQ(level->GetDraggedProp(), crate);
        level->OnMouseMove(0, ScreenAt(12, 10));
        ASSERT_EQ(crate->GetTileX(), 12);
    }
    hst::HSTProp* crate = nullptr;
};

// A popup opened in the middle of a drag takes the pointer, and its release never reaches the
// level: the prop goes back where it was picked up, and its drop, which may queue work, is not
// made inside whatever opened the popup.
TEST_F(HSTPopupDragTest, OpeningCancelsTheDragWithoutItsDrop)
{
    ASSERT_NE(crate, nullptr);
    PopupTestScreen screen(level.get(), false, true, false);
    // Opened with nothing dragged, it cancels nothing.
    screen.Show();
    screen.Hide();
    EXPECT_EQ(PopupDragLogic::cancels, 0);

    ASSERT_NO_FATAL_FAILURE(Drag());
    // Show itself ends the drag through the logic's OnPointerCancel, which sets the crate back
    // from tile 12 to tile 10.
    screen.Show();
    ASSERT_TRUE(screen.IsOpen());
    EXPECT_EQ(level->GetDraggedProp(), nullptr);
    EXPECT_EQ(PopupDragLogic::cancels, 1);
    EXPECT_EQ(PopupDragLogic::releases, 0);
    EXPECT_TRUE(crate->GetPendingActions().empty()) << "the drop's work was queued";
    EXPECT_EQ(crate->GetTileX(), 10);
    // Moves, the release and the popup opened again leave it where it is.
    level->OnMouseMove(0, ScreenAt(14, 10));
    // With no prop dragged any more, the release finds nothing to drop. The counts below are
    // totals since SetUp, so they must still read one cancel and no release.
    level->OnMouseRelease(0, ScreenAt(14, 10));
    screen.Show();
    screen.Hide();
    EXPECT_EQ(crate->GetTileX(), 10);
    EXPECT_EQ(PopupDragLogic::cancels, 1);
    EXPECT_EQ(PopupDragLogic::releases, 0);

    // With the popup gone it is dragged and dropped as ever.
    ASSERT_NO_FATAL_FAILURE(Drag());
    level->OnMouseRelease(0, ScreenAt(12, 10));
    EXPECT_EQ(level->GetDraggedProp(), nullptr);
    EXPECT_EQ(PopupDragLogic::releases, 1);
    // Exactly the one wait queued by this drop; the cancelled drag added nothing.
    EXPECT_EQ(crate->GetPendingActions().size(), 1u);
    EXPECT_EQ(crate->GetTileX(), 12);
}

// Let go over the interface, the drag is given up: the prop does not stay on the pointer.
TEST_F(HSTPopupDragTest, ReleasedOverTheInterfaceTheDragIsCancelled)
{
    ASSERT_NE(crate, nullptr);
    ASSERT_NO_FATAL_FAILURE(Drag());
    // The manager is asked directly, so no screen's Show is there to cancel the drag. It has to be
    // the release over the panel that does it.
    ASSERT_NE(Popups().ShowPopup("small", 0, 0, true, false), nullptr);
    Popups().Update(0.0f);
    // Slightly inside the card's corner, at about (0.385, 0.51), to be clearly over a widget.
    const math::Vec2 overCard = Widget("small", "bg")->GetScreenPosition() + math::Vec2(0.01f, 0.01f);
    ASSERT_TRUE(ui::UIManager::Instance().IsMouseOverUI(overCard));
    level->OnMouseRelease(0, overCard);
    EXPECT_EQ(level->GetDraggedProp(), nullptr);
    EXPECT_EQ(PopupDragLogic::cancels, 1);
    EXPECT_EQ(PopupDragLogic::releases, 0);
    EXPECT_EQ(crate->GetTileX(), 10);
}

// Covers a panel that cannot be loaded and one deleted under an open screen. In both cases the
// screen counts as closed, and its calls have to cope with there being no widgets.
TEST_F(HSTPopupTest, AMissingOrDroppedPanelLeavesTheScreenClosed)
{
    PopupTestScreen missing(level.get(), true, true, true, "nothing");
    missing.Show();
    EXPECT_FALSE(missing.IsOpen());
    // A screen that failed to open must not pause: its Hide would do nothing and the level would
    // stay stopped.
    EXPECT_FALSE(level->IsPaused());
    EXPECT_EQ(missing.FindWidget("ok"), nullptr);
    // Binding to a widget that is not found must be harmless, as must hiding a screen that did not
    // open.
    missing.SetWidgetEvent("ok", {&missing, &PopupTestNoop});
    missing.Hide();

    // The UI manager may delete the panel of an open screen: the screen is closed then.
    PopupTestScreen screen(level.get(), false, true, false);
    screen.Show();
    ASSERT_TRUE(level->IsPaused());
    Popups().ResetForTests();
    ui::UIManager::Instance().ResetForTests();
    EXPECT_FALSE(screen.IsOpen());
    screen.Hide();
    // The pause outlives the lost panel, because Hide does nothing on a screen that is already
    // closed.
    EXPECT_TRUE(level->IsPaused());
}

TEST_F(HSTPopupTest, TheDimIsOneBlackQuadOverTheScreenAtTheDimAlpha)
{
    struct Case {
        float alpha;
        uint32_t colour;
    };
    // The alpha fills the top byte and is cut off, not rounded: 0.5 x 255 = 127.5 gives 127, or
    // 0x7F. The default's 0x99 is 153, which is 0.6 of 255.
    const Case cases[] = {{hst::HSTPopup::kDefaultDimAlpha, 0x99000000u}, {0.5f, 0x7F000000u}, {1.0f, 0xFF000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        PopupTestScreen screen(level.get(), true, false, false);
        screen.SetDimAlpha(c.alpha);
        graphics->ClearCalls();
        // An offset and a scale that would shift and enlarge the quad if they were applied. The
        // corners below still have to match the 1366 x 768 screen in pixels.
        screen.RenderDim({0.3f, 0.2f}, 2.0f);
        const RecordingGraphics::Call* draw = graphics->FindLast("DrawVertex2D");
        ASSERT_NE(draw, nullptr);
        // Two triangles of three vertices make up the quad, so the corners are found as the
        // smallest and largest coordinates, whatever the vertex order.
        ASSERT_EQ(draw->vertices.size(), 6u);
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const Vertex2D& v : draw->vertices) {
            EXPECT_EQ(v.color, c.colour);
            minX = std::min(minX, v.x);
            minY = std::min(minY, v.y);
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
        }
        EXPECT_EQ(minX, 0.0f);
        EXPECT_EQ(minY, 0.0f);
        EXPECT_EQ(maxX, 1366.0f);
        EXPECT_EQ(maxY, 768.0f);
    }
}

// Ties the shipped data to the code: a widget renamed in a panel or a key missing from one
// language fails here rather than showing up as a gap on the screen.
TEST_F(HSTPopupTest, TheDemoPanelsHoldWhatTheScreensUseAndTheirTextsInBothLanguages)
{
    // Reads the project's own data folder instead of the small files the fixture writes.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    struct Case {
        const char* panel;
        std::vector<std::string> widgets;
        const char* bar;  // with its stars at 30, 60 and 90 %
        const char* star;
    };
    // The bar and the star prefix differ by panel: "star_" gives star_1 to star_3, "star" gives
    // star1 to star3. A null bar skips the checks of the stars' places.
    const Case cases[] = {
        {"startlevel",
         {"static", "star_1", "star_2", "star_3", "goal_star1", "goal_star2", "goal_star3", "starmarker1", "starmarker2",
          "level_name_txt", "start_level_btn", "close_button", "easteregg_found"},
         nullptr, nullptr},
        {"replaylevel",
         {"goal_star1", "goal_star2", "goal_star3", "level_name_txt", "bank_account_score_txt", "score_txt2", "star_1",
          "star_2", "star_3", "progress", "customers_lost_score_txt", "customers_served_score_txt", "start_level_btn",
          "btn_close", "easteregg_found", "replaylevel_desc", "difficulty_txt", "trophy_img"},
         "progress", "star_"},
        {"endlevel",
         {"goal_star1", "goal_star2", "goal_star3", "starslot_bronze", "starslot_silver", "starslot_gold",
          "bank_account_earned_txt", "star1", "star2", "star3", "exit_btn", "map_btn", "continue_txt",
          "endlevel_img_win", "endlevel_txt_win", "endlevel_winanim", "replay_txt", "endlevel_txt_defeat",
          "endlevel_img_win00", "endlevel_img_win01", "endlevel_img_win02", "endlevel_img_win03",
          "endlevel_img_defeat", "customers_served_score_txt", "customers_lost_score_txt", "score_txt",
          "bank_account_score_txt", "progressbar", "easteregg_notfound", "easteregg_found", "challenge_failed",
          "challenge_complete"},
         "progressbar", "star"},
        {"selectprofilepic",
         {"pic1", "pic2", "pic3", "pic4", "pic5", "selector_widget", "DIFFEASY_ON", "DIFFNORMAL_ON", "DIFFHARD_ON",
          "OKWidget", "CancelButton"},
         nullptr, nullptr},
    };
    const std::set<std::string> english = testsupport::DemoTextKeys("english");
    const std::set<std::string> german = testsupport::DemoTextKeys("german");
    // The texts the screens set by key.
    for (const char* key : {"encourage_failed_txt", "encourage_1star_txt", "encourage_2star_txt", "try_again_later_txt",
                            "tip_1_txt", "tip_2_txt", "tip_3_txt", "tip_4_txt", "tip_5_txt", "diff_easy_txt",
                            "diff_normal_txt", "diff_hard_txt", "txt_need_profile", "txt_need_create_a_profile",
                            "txt_profile_not_created", "txt_profile_not_created_text"}) {
        // A set counts a key as 0 or 1, so the sum is 2 only when both languages have it.
        EXPECT_EQ(english.count(key) + german.count(key), 2u) << key;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        gameflow::UIPopup* popup = Popups().GetPopup(c.panel, false, true);
        ASSERT_NE(popup, nullptr);
        ui::UIWidget* root = popup->GetPanel();
        ASSERT_NE(root, nullptr) << Log();
        EXPECT_EQ(root->GetName(), c.panel);
        // The root has to fill the screen, and a "bg" child has to exist, for the base to move the
        // card beside the HUD.
        EXPECT_EQ(root->GetSize().x, 1.0f);
        EXPECT_EQ(root->GetSize().y, 1.0f);
        EXPECT_NE(root->FindChild("bg"), nullptr);
        for (const std::string& name : c.widgets) EXPECT_NE(root->FindChild(name), nullptr) << name;
        std::vector<ui::UIWidget*> all;
        root->CollectChildren(all, true);
        for (const ui::UIWidget* widget : all) {
            const std::string key = widget->GetSourceText();
            // Text that is not localised is shown as written and has no key to look up.
            if (key.empty() || !widget->GetTextField().IsLocalized()) continue;
            EXPECT_EQ(english.count(key) + german.count(key), 2u) << widget->GetName() << " " << key;
        }
        if (!c.bar) continue;
        const auto* bar = dynamic_cast<ui::UIProgress*>(root->FindChild(c.bar));
        // Null both when the widget is missing and when it is of another type.
        ASSERT_NE(bar, nullptr);
        const std::string star = c.star;
        const ui::UIWidget* stars[3] = {root->FindChild(star + "1"), root->FindChild(star + "2"), root->FindChild(star + "3")};
        for (int32_t n = 1; n <= 3; ++n) {
            // The goals are 100, 200 and 300, so a score of 100 x n reaches goal n exactly and the
            // bar must end at star n: for 200 points that is 0.6.
            EXPECT_NEAR(hst::ScoreToBarFraction(100 * n, 100, stars[0], 200, stars[1], 300, stars[2], bar, false, false),
                        0.3f * static_cast<float>(n), 1e-4f);
            // Each goal's number stands centred under its star.
            const ui::UIWidget* goal = root->FindChild("goal_star" + std::to_string(n));
            ASSERT_TRUE(goal && stars[n - 1]);
            const float starMiddle = stars[n - 1]->GetScreenPosition().x + stars[n - 1]->GetSize().x * 0.5f;
            const float goalMiddle = goal->GetScreenPosition().x + goal->GetSize().x * 0.5f;
            // Checked for the end screen alone. Comparing the widgets' middles says where the
            // number stands only if its text is centred within the widget, hence the check of the
            // justification too.
            if (std::string(c.panel) == "endlevel") {
                EXPECT_NEAR(goalMiddle, starMiddle, 0.005f) << goal->GetName();
                EXPECT_EQ(goal->GetTextField().GetHJust(), ui::UITextField::kJustCentre) << goal->GetName();
            }
        }
    }
}

} // namespace
