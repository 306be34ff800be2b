// The widget gallery on the demo data: ui/widgets.ui builds every widget class through the
// factory, the controller moves the live values, and the menu button, F2, Back and Esc open and
// close it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/console.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/dev/zel_gallery.h"
#include "game/rules/zel_app.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "platform/mouse.h"
#include "scene/vfx/vfx_scroll_data.h"
#include "support/test_support.h"
#include "ui/ui_calendar.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_code_panel.h"
#include "ui/ui_coverflow.h"
#include "ui/ui_dial.h"
#include "ui/ui_drag.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_graph.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_roller.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_service.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"
#include "ui/widget_script.h"

namespace {

using ui::UIWidget;

math::Vec2 GalleryCentre(const UIWidget& widget)
{
    return widget.GetScreenPosition() + widget.GetSize() * 0.5f;
}

// The demo data folder as the data root, fresh script and UI layers, the gallery loaded.
class ZELGalleryTest : public ::testing::Test {
protected:
    // The managers are shared by all tests of the process, so each is reset before the gallery is
    // built on it. The data root has to be set before Load, which reads the demo files. If Load
    // fails, the fatal assertion skips the test's body, while TearDown still runs.
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        script::ScriptHelper::ResetForTests();
        gfx::ResetForTests();
        manager.ResetForTests();
        console::Console::GetInstance().ResetForTests();
        gallery = std::make_unique<ZELGallery>();
        ASSERT_TRUE(gallery->Load());
    }
    // The gallery goes first, while the widgets it is bound to still exist: destroying it unbinds
    // its delegates from them. The managers are reset only after that.
    void TearDown() override
    {
        gallery.reset();
        console::Console::GetInstance().Shutdown();
        console::Console::GetInstance().ResetForTests();
        manager.ResetForTests();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
    }
    // Finds a widget by name and casts it, so a widget of the wrong class fails like a missing
    // one. A function that returns a value cannot use ASSERT, so the failure is recorded and null
    // is returned; callers that need to stop there check the pointer themselves.
    template <typename Widget>
    Widget* Get(const char* name)
    {
        auto* widget = dynamic_cast<Widget*>(gallery->Find(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Presses and releases at the widget's centre through the manager, not by firing the event on
    // the widget, so finding the widget under the pointer is tested too.
    void Click(const UIWidget& widget)
    {
        manager.OnMousePress(widgetscript::Button(0), widgetscript::At(GalleryCentre(widget)));
        manager.OnMouseRelease(widgetscript::Button(0), widgetscript::At(GalleryCentre(widget)));
    }

    // A reference to the one shared manager, hence the resets on both sides of each test.
    ui::UIManager& manager = ui::UIManager::Instance();
    std::unique_ptr<ZELGallery> gallery;
};

TEST_F(ZELGalleryTest, ThePanelBuildsEveryWidgetClassHidden)
{
    struct Expected {
        const char* name;
        int32_t kind;
    };
    // Kinds are not unique: the vertical slider and both scroll bars share one, as do the plain
    // buttons.
    const Expected widgets[] = {
        {"ProgressHorz", UIWidget::KIND_PROGRESS}, {"ProgressVert", UIWidget::KIND_PROGRESS},
        {"ProgressFade", UIWidget::KIND_PROGRESS}, {"ProgressFadeHorz", UIWidget::KIND_PROGRESS},
        {"ProgressFadeVert", UIWidget::KIND_PROGRESS}, {"ProgressClock", UIWidget::KIND_PROGRESS},
        {"AnimateCheck", UIWidget::KIND_CHECKBOX}, {"PauseCheck", UIWidget::KIND_CHECKBOX},
        {"SliderH", UIWidget::KIND_SLIDER}, {"SliderV", UIWidget::KIND_VERSLIDER},
        {"Dial", UIWidget::KIND_DIAL}, {"Roller", UIWidget::KIND_ROLLER},
        {"Counter", UIWidget::KIND_FLEXEFFECT}, {"DropDown", UIWidget::KIND_DROPDOWN},
        {"ArrangeRow", UIWidget::KIND_AUTOARRANGE}, {"ScrollList", UIWidget::KIND_SCROLLLIST},
        {"ScrollTouch", UIWidget::KIND_TOUCHSCROLL}, {"ScrollBar", UIWidget::KIND_VERSLIDER},
        {"Table", UIWidget::KIND_LIST}, {"TableBar", UIWidget::KIND_VERSLIDER},
        {"Notes", UIWidget::KIND_MULTILINE}, {"Connector", UIWidget::KIND_POLYLINE},
        {"Graph", UIWidget::KIND_GRAPH}, {"Calendar", UIWidget::KIND_CALENDAR},
        {"Movie", UIWidget::KIND_MOVIE}, {"WindowHandle", UIWidget::KIND_DRAG},
        {"Back", UIWidget::KIND_WIDGET}, {"OptionsButton", UIWidget::KIND_WIDGET},
        {"Coverflow", UIWidget::KIND_COVERFLOW}, {"ExtrasPanel", UIWidget::KIND_PANEL},
        {"Stream", UIWidget::KIND_STREAM},
    };
    UIWidget* panel = gallery->GetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(manager.FindPanel(ZELGallery::kPanelName), panel);
    // Loading builds the panel but leaves it closed; tests that need it running call Open
    // themselves.
    EXPECT_FALSE(gallery->IsOpen());
    for (const Expected& expected : widgets) {
        const UIWidget* widget = gallery->Find(expected.name);
        ASSERT_NE(widget, nullptr) << expected.name;
        EXPECT_EQ(widget->GetKind(), expected.kind) << expected.name;
    }
    // The stream and the bitmap-font number live in the nested panel.
    EXPECT_EQ(gallery->Find("Stream")->GetParent(), gallery->Find("ExtrasPanel"));
    EXPECT_EQ(gallery->Find("ScoreText")->GetFontName(), "Score");
    // The six fill types, one bar each.
    for (int32_t type = 0; type < 6; ++type) {
        // Six names are searched for each of six types, so if every type is found, no two bars can
        // share one.
        bool found = false;
        for (const char* name : {"ProgressHorz", "ProgressVert", "ProgressFade", "ProgressFadeHorz",
                                 "ProgressFadeVert", "ProgressClock"}) {
            found = found || Get<ui::UIProgress>(name)->GetFillType() == type;
        }
        EXPECT_TRUE(found) << ui::UIProgress::GetFillTypeName(type);
    }
    // Filled in code: 200 list items, a header row and the table's data rows.
    ui::UIScrollList* list = Get<ui::UIScrollList>("ScrollList");
    ui::UIListWidget* table = Get<ui::UIListWidget>("Table");
    ASSERT_TRUE(list && table);
    EXPECT_EQ(list->GetItemCount(), ZELGallery::kScrollItemCount);
    // One more than the data rows, for the header in row 0. It is fatal because that row is read
    // next.
    ASSERT_EQ(table->GetRowCount(), static_cast<size_t>(ZELGallery::kTableRowCount + 1));
    EXPECT_TRUE(table->GetRow(0)->header);
    EXPECT_EQ(table->GetColumnCount(), 3);
}

TEST_F(ZELGalleryTest, NothingMovesWhileTheGalleryIsClosed)
{
    ui::UIProgress* bar = Get<ui::UIProgress>("ProgressHorz");
    const float before = bar->GetTargetProgress();
    // A whole second would move an animated bar and the counter, had the gallery been open.
    gallery->Update(1.0f);
    EXPECT_EQ(bar->GetTargetProgress(), before);
    EXPECT_EQ(gallery->GetCount(), 0);
}

TEST_F(ZELGalleryTest, BarsAnimateOrFollowTheSliderAndTheDialFollowsIt)
{
    gallery->Open();
    // Some time has to pass before the bars' different phases can show.
    gallery->Update(0.5f);
    // Animated bars run out of step with each other.
    const float horz = Get<ui::UIProgress>("ProgressHorz")->GetTargetProgress();
    const float clock = Get<ui::UIProgress>("ProgressClock")->GetTargetProgress();
    EXPECT_GT(std::fabs(horz - clock), 0.01f);

    ui::UISlider* slider = Get<ui::UISlider>("SliderH");
    slider->SetValue(0.8f);
    // With the animation off, the bars take the slider's value, but only at the next update, not
    // when the box or the slider changes.
    Get<ui::UICheckBox>("AnimateCheck")->SetChecked(false);
    gallery->Update(0.1f);
    for (const char* name : {"ProgressHorz", "ProgressVert", "ProgressFade", "ProgressFadeHorz", "ProgressFadeVert",
                             "ProgressClock"}) {
        EXPECT_FLOAT_EQ(Get<ui::UIProgress>(name)->GetTargetProgress(), 0.8f) << name;
    }
    // The dial reads the same slider, so it too stands at 0.8.
    EXPECT_NEAR(Get<ui::UIDialWidget>("Dial")->GetDialPos(), 0.8f, 1e-4f);
}

// Checks the counting rate first, then pauses and lets enough time pass for each timer to have
// fired.
TEST_F(ZELGalleryTest, TheCounterCountsAtTheVerticalSlidersRateAndPauseHoldsEverything)
{
    gallery->Open();
    // Reached through the sliders' base class, since this one is vertical and only its value
    // matters.
    Get<ui::UISliderBase>("SliderV")->SetValue(0.5f);
    gallery->Update(1.0f);
    // The rate is the minimum plus the slider's share of the range, so half way up for one second
    // gives the minimum plus half the range. The cast drops any fraction, as the counter holds
    // whole numbers.
    EXPECT_EQ(gallery->GetCount(),
              static_cast<int64_t>(ZELGallery::kCountRateMin + 0.5f * ZELGallery::kCountRateRange));

    Get<ui::UICheckBox>("PauseCheck")->SetChecked(true);
    const int64_t count = gallery->GetCount();
    UIWidget* middle = gallery->Find("ArrangeMiddle");
    // The sum of both periods is longer than either, so without the pause the row would have
    // toggled and the roller rolled.
    gallery->Update(ZELGallery::kArrangeToggleSeconds + ZELGallery::kRollSeconds);
    EXPECT_EQ(gallery->GetCount(), count);
    EXPECT_TRUE(middle->IsVisible());
    // Minus one means no roll has been started.
    EXPECT_EQ(Get<ui::UIRollerWidget>("Roller")->GetTargetIndex(), -1);
}

TEST_F(ZELGalleryTest, TheRowsMiddleChildTogglesAndTheRollerRollsOnTheirTimers)
{
    gallery->Open();
    UIWidget* middle = gallery->Find("ArrangeMiddle");
    UIWidget* right = gallery->Find("ArrangeRight");
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(right, nullptr);
    // Both places are noted while all children are visible; the later checks compare with them.
    const float rightX = right->GetScreenPosition().x;
    const float middleX = middle->GetScreenPosition().x;
    ui::UIRollerWidget* roller = Get<ui::UIRollerWidget>("Roller");

    // Just before the toggle nothing changed; at it the middle child goes and the right one
    // takes its place.
    gallery->Update(ZELGallery::kArrangeToggleSeconds - 0.01f);
    EXPECT_TRUE(middle->IsVisible());
    // Completes the first toggle period, the step before having stopped 0.01 seconds short of it.
    gallery->Update(0.01f);
    EXPECT_FALSE(middle->IsVisible());
    // The row leaves a hidden child out of its layout, so the right child moves to where the
    // middle one began.
    EXPECT_NEAR(right->GetScreenPosition().x, middleX, 1e-4f);
    // A second full period brings the middle child back and pushes the right one to its old place.
    gallery->Update(ZELGallery::kArrangeToggleSeconds);
    EXPECT_TRUE(middle->IsVisible());
    EXPECT_NEAR(right->GetScreenPosition().x, rightX, 1e-4f);

    // Two toggle periods have passed the roll time: the roller is on its way to the next entry.
    ASSERT_GE(ZELGallery::kArrangeToggleSeconds * 2, ZELGallery::kRollSeconds);
    // The first roll leads from entry 0 to entry 1. The assertion above guards the premise: were
    // the roll time longer than two toggle periods, this check would come too early.
    EXPECT_EQ(roller->GetTargetIndex(), 1);
}

TEST_F(ZELGalleryTest, TheGraphRisesOnOpeningDropsAfterItsHoldAndRisesWithNewValues)
{
    ui::UIGraph* graph = Get<ui::UIGraph>("Graph");
    gallery->Open();
    // State 0 is the rise and state 1 the drop.
    EXPECT_EQ(graph->GetAnimState(), 0);
    // The graph animates in the UI's update; the controller only starts and turns it.
    graph->FireEvent(UIWidget::EVENT_GRAPH_RISEN);
    gallery->Update(ZELGallery::kGraphHoldSeconds - 0.01f);
    EXPECT_NE(graph->GetAnimState(), 1);
    // The two steps add up to 0.01 seconds past the hold, so the drop starts in this update and
    // not in the one before.
    gallery->Update(0.02f);
    EXPECT_EQ(graph->GetAnimState(), 1);

    // A copy, since the graph's own nodes are replaced when the drop ends.
    const std::vector<float> before = graph->GetNodes();
    graph->FireEvent(UIWidget::EVENT_GRAPH_DROPPED);
    EXPECT_EQ(graph->GetAnimState(), 0);
    // The new values must differ, but their number stays the same.
    EXPECT_EQ(graph->GetNodes().size(), ZELGallery::kGraphNodeCount);
    EXPECT_NE(graph->GetNodes(), before);
}

TEST_F(ZELGalleryTest, ChoicesOfTheListsTheDropDownAndTheOptionListShow)
{
    gallery->Open();
    ui::UIDropDown* drop = Get<ui::UIDropDown>("DropDown");
    drop->Select(2, true);
    EXPECT_EQ(gallery->GetLastChoice(), "Flower: Tulip");
    EXPECT_EQ(gallery->Find("DropChoice")->GetTextField().GetSourceText(), u"Flower: Tulip");

    // The Options button builds the code list once, shows it, and a row click picks its option.
    Click(*gallery->Find("OptionsButton"));
    UIWidget* options = gallery->GetOptionPanel();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsVisible());
    UIWidget* second = options->FindChild("Option_02");
    ASSERT_NE(second, nullptr);
    // Fired straight on the row, as only the reaction to the choice matters here.
    second->FireEvent(UIWidget::EVENT_LMB_RELEASE);
    // Row names count from 1 and the options from 0, so Option_02 is the option at index 1.
    EXPECT_EQ(gallery->GetLastChoice(), "Option: " + ZELGallery::GetOptions()[1]);
    EXPECT_FALSE(options->IsVisible());
    Click(*gallery->Find("OptionsButton"));
    // The same pointer after a second opening shows that the list was reused, not built again.
    EXPECT_EQ(gallery->GetOptionPanel(), options);
}

// Drives a drag from press to release, with the pointer's polled state and the manager's events
// kept in step.
TEST_F(ZELGalleryTest, TheWindowDragsByItsBarAndStaysOnTheScreen)
{
    input::Mouse& mouse = input::Mouse::GetInstance();
    // One frame of the interface with the pointer at a place and the button up or held. A drag
    // follows this polled state in Update, so sending events alone would not move the window.
    const auto frame = [&](const math::Vec2& at, bool held) {
        mouse.GetState(0)->position = at;
        mouse.GetState(0)->buttons[0].down = held;
        manager.Update(0.016f);
    };
    // The current drag target is static and could be left over from another test.
    ui::UIDragWidget::ResetDragForTests();
    gallery->Open();
    UIWidget* window = gallery->Find("SmallWindow");
    UIWidget* bar = gallery->Find("WindowHandle");
    ASSERT_TRUE(window && bar);
    frame({0.0f, 0.0f}, false);
    const math::Vec2 grab = GalleryCentre(*bar);
    // The polled state is set before the press is sent, so both agree on the place where the drag
    // begins.
    mouse.GetState(0)->position = grab;
    mouse.GetState(0)->buttons[0].down = true;
    manager.OnMousePress(widgetscript::Button(0), widgetscript::At(grab));
    EXPECT_EQ(ui::UIDragWidget::GetCurrentDragTarget(), window);
    // Dragged far past the top-right corner, the window stops at the screen's edges.
    frame({grab.x + 2.0f, grab.y - 2.0f}, true);
    // The screen runs from 0 to 1 on both axes, so the left edge can go no further than 1 minus
    // the width: a window 0.3 wide stops at 0.7. A move of 2 overshoots from wherever it starts.
    EXPECT_NEAR(window->GetScreenPosition().x, 1.0f - window->GetSize().x, 1e-5f);
    EXPECT_NEAR(window->GetScreenPosition().y, 0.0f, 1e-5f);
    // The bar moves with its window and stays level with its top.
    EXPECT_EQ(bar->GetScreenPosition().y, window->GetScreenPosition().y);
    manager.OnMouseRelease(widgetscript::Button(0), widgetscript::At({grab.x + 2.0f, grab.y - 2.0f}));
    frame({grab.x + 2.0f, grab.y - 2.0f}, false);
    EXPECT_EQ(ui::UIDragWidget::GetCurrentDragTarget(), nullptr);
    // The mouse is shared and TearDown does not reset it, so a test that changes it cleans up
    // itself.
    mouse.ResetForTests();
}

TEST_F(ZELGalleryTest, BackAndEscCloseTheGalleryAndItsOptionList)
{
    // An empty panel can play the menu button, because the binding needs only a widget that fires
    // the release event.
    UIWidget* menuButton = manager.AddEmptyPanel("menu");
    gallery->BindOpenButton(menuButton);
    menuButton->FireEvent(UIWidget::EVENT_LMB_RELEASE);
    ASSERT_TRUE(gallery->IsOpen());
    EXPECT_EQ(manager.GetTopPanel(true), gallery->GetPanel());

    Click(*gallery->Find("Back"));
    EXPECT_FALSE(gallery->IsOpen());

    gallery->Open();
    Click(*gallery->Find("OptionsButton"));
    ASSERT_NE(gallery->GetOptionPanel(), nullptr);
    // Esc belongs to the console while it is open.
    console::Console::GetInstance().SetOpen(true);
    // False means the key was not used and is left to others.
    EXPECT_FALSE(gallery->OnKey(input::vk::Escape));
    EXPECT_TRUE(gallery->IsOpen());
    console::Console::GetInstance().SetOpen(false);
    EXPECT_FALSE(gallery->OnKey(input::vk::Space));
    EXPECT_TRUE(gallery->OnKey(input::vk::Escape));
    EXPECT_FALSE(gallery->IsOpen());
    // Closing the gallery hides the option list too, which would otherwise stay up after it.
    EXPECT_FALSE(gallery->GetOptionPanel()->IsVisible());
    // Once closed, the gallery no longer claims Esc, so the key is free for the screen behind it.
    EXPECT_FALSE(gallery->OnKey(input::vk::Escape));
}

TEST_F(ZELGalleryTest, F2ShowsThePanelThroughTheConsoleAndTheGalleryStartsOnIt)
{
    console::Console& console = console::Console::GetInstance();
    // The key works through a console command, so the commands are registered and the console is
    // set up before the key is bound and pressed.
    ui::RegisterConsoleCommands(console);
    console.Init("scripts/console.lua", "Console");
    ZELGallery::BindOpenKey(console);
    input::KeyState key;
    key.code = ZELGallery::kOpenKey;
    key.down = true;
    console.OnKeyDown(key);
    // Nobody called Open: the command shows the panel, and the gallery counts as open because its
    // panel is visible.
    ASSERT_TRUE(gallery->IsOpen());
    // The next update notices the opening: the graph starts rising.
    gallery->Update(0.01f);
    EXPECT_EQ(Get<ui::UIGraph>("Graph")->GetAnimState(), 0);
}

// Day numbers are centred 0.15 of a cell below the cell's top: at the default layout height the
// font's digits (about 0.73 of its height) must not rise above the cell.
TEST_F(ZELGalleryTest, TheCalendarsDayNumbersStayInsideTheirCells)
{
    auto* calendar = Get<ui::UICalendar>("Calendar");
    ASSERT_NE(calendar, nullptr);
    const std::string fontName = calendar->GetTextField().GetFontName();
    // The calendar's height is shared by its weeks and 0.8 of a row more: with six weeks a cell is
    // the height divided by 6.8. Sizes are fractions of the screen, so the default height turns
    // the result into pixels.
    const float cellPixels = calendar->GetSize().y / (static_cast<float>(calendar->GetWeeksCount()) + 0.8f) *
                             static_cast<float>(ZELApp::kDefaultHeight);

    // The font table is read from its file into a Lua chunk of its own, so both languages can be
    // checked whichever one is in use.
    widgetscript::LuaChunk fonts(testsupport::ReadText(testsupport::SourceDir() + "/data/fonts/fonts.lua"));
    ASSERT_TRUE(fonts.Ok());
    for (const char* language : {"english", "german"}) {
        SCOPED_TRACE(language);
        // Stays 0 when the language has no font of that name, which the assertion after the loop
        // reports.
        int32_t height = 0;
        const script::LuaObject list = script::ScriptHelper::GetField(fonts.Global("FONTS"), language);
        for (const script::LuaObject& entry : script::ListEntries(list)) {
            if (script::ScriptHelper::GetTableString(entry, "Name", "") == fontName) {
                height = script::ScriptHelper::GetTableInt(entry, "Height", 0);
            }
        }
        ASSERT_GT(height, 0) << fontName;
        // Half the digits' height must fit in the gap above their centre. A font 20 high has
        // digits of about 14.6, half of which is 7.3, so the cell has to be at least 48.7 pixels
        // high.
        EXPECT_LE(0.73f * static_cast<float>(height) * 0.5f, 0.15f * cellPixels) << fontName << " " << height;
    }
}

TEST_F(ZELGalleryTest, TheCoverflowLaysOutItsPicturesInTheStripAndShowsTheChosenOne)
{
    auto* cover = Get<ui::UICoverflow>("Coverflow");
    ASSERT_NE(cover, nullptr);
    // A reference to the live strip, so later checks see its state after each update and click.
    const vfx::VFXScrollData& strip = cover->GetStrip();
    const std::vector<std::string>& pictures = ZELGallery::GetCoverPictures();
    ASSERT_EQ(strip.GetEntryCount(), static_cast<int32_t>(pictures.size()));
    for (int32_t i = 0; i < strip.GetEntryCount(); ++i) {
        const auto* entry = dynamic_cast<const vfx::VFXScrollImageEntry*>(strip.GetEntry(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, "ui_img/gallery/" + pictures[static_cast<size_t>(i)]);
    }
    // The strip starts on the third picture, which leaves neighbours on both sides.
    EXPECT_EQ(strip.GetSelectedIndex(), 2);

    gallery->Open();
    // One second in steps of a sixtieth, to let the strip lay itself out and come to rest before
    // positions are read.
    for (int i = 0; i < 60; ++i) manager.Update(1.0f / 60.0f);
    // The sample child gives the middle picture's size and hides; the picture is centred in
    // the widget, its corners in place.
    const UIWidget* sample = gallery->Find("CoverSample");
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(sample->IsVisible());
    EXPECT_FLOAT_EQ(strip.entrySize.x, sample->GetSize().x);
    EXPECT_FLOAT_EQ(strip.entrySize.y, sample->GetSize().y);
    const math::Vec2 centre = GalleryCentre(*cover);
    const vfx::VFXScrollEntry* middle = strip.GetEntry(2);
    // Corner 0 gives the left edge and corner 2 the bottom one, each half a picture away from the
    // centre.
    EXPECT_NEAR(middle->corners[0].x, centre.x - strip.entrySize.x * 0.5f, 1e-5f);
    EXPECT_NEAR(middle->corners[2].y, centre.y + strip.entrySize.y * 0.5f, 1e-5f);

    input::Mouse& mouse = input::Mouse::GetInstance();
    // Unlike the fixture's Click, this takes any point and also sets the polled button around the
    // events.
    const auto click = [&](const math::Vec2& at) {
        mouse.GetState(0)->buttons[0].down = true;
        manager.OnMousePress(widgetscript::Button(0), widgetscript::At(at));
        mouse.GetState(0)->buttons[0].down = false;
        manager.OnMouseRelease(widgetscript::Button(0), widgetscript::At(at));
    };
    // A click on the middle picture chooses it; a click on a side picture, as below, only scrolls.
    click(centre);
    EXPECT_EQ(gallery->GetLastChoice(), "Picture: lipstick");
    // The picture right of the middle one is the one before it: a click brings it to the middle.
    click({centre.x + strip.spacing + strip.entrySize.x * strip.sideScale.x * 0.5f, centre.y});
    // The click aimed half a scaled side picture beyond the spacing; the strip now needs time to
    // scroll there.
    for (int i = 0; i < 60; ++i) manager.Update(1.0f / 60.0f);
    EXPECT_EQ(strip.GetSelectedIndex(), 1);
    // The same point now holds another picture, so the choice changes with the strip.
    click(centre);
    EXPECT_EQ(gallery->GetLastChoice(), "Picture: comb");
    mouse.ResetForTests();
}

// The manager owns the panel and the menu button belongs to another one, so both live on after the
// gallery. Its destructor has to unbind them, or a later click would call into a destroyed object.
TEST_F(ZELGalleryTest, WidgetsThatOutliveTheGalleryNoLongerCallIt)
{
    UIWidget* back = gallery->Find("Back");
    UIWidget* menuButton = manager.AddEmptyPanel("menu");
    gallery->BindOpenButton(menuButton);
    gallery->Open();
    gallery.reset();
    EXPECT_FALSE(back->GetEventDelegate(UIWidget::EVENT_LMB_RELEASE).IsBound());
    EXPECT_FALSE(menuButton->GetEventDelegate(UIWidget::EVENT_LMB_RELEASE).IsBound());
    back->FireEvent(UIWidget::EVENT_LMB_RELEASE);
    // The click on Back has no effect now, so the panel stays as it was when the gallery went.
    EXPECT_TRUE(manager.FindPanel(ZELGallery::kPanelName)->IsVisible());
}

} // namespace
