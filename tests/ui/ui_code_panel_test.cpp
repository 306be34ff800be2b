// Code-built panels: the grid, the add operations (existing names, no panel, sizes, images),
// fitting, clearing with its unbinding, and the scrolling option list driven through the UI
// manager's input dispatch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "widget_script.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_code_panel.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_slider.h"
#include "widget_env.h"

namespace {

using widgetscript::At;
using widgetscript::Button;
using widgetscript::EventLog;

using math::Vec2;
using testsupport::ScopedLogCapture;
using ui::UICodePanel;
using ui::UICodeScrollPanel;
using ui::UIWidget;

// On the 1024 x 512 screen: 200 x 15 pixels and 5 x 2 pixels.
constexpr float kElementW = 200.0f / 1024.0f;
constexpr float kElementH = 15.0f / 512.0f;
// With the element size above, one column is 205 pixels wide and one row 17 pixels high, and the
// first cell starts one spacing in from the panel's corner.
constexpr float kSpaceW = 5.0f / 1024.0f;
constexpr float kSpaceH = 2.0f / 512.0f;

// Records the chosen rows by name, so a test can compare both how often and in what order OnSelect
// was called. A row without a button is kept as "?" instead of dereferencing a null pointer.
class CodeOptionList : public UICodeScrollPanel {
public:
    void OnSelect(const Row& row) override { chosen.push_back(row.button ? row.button->GetName() : "?"); }
    std::vector<std::string> chosen;
};

// Gives the tests the frame images a panel asks for by name, with known sizes, so image names and
// image-derived sizes can be checked exactly. Clicks go through the UI manager and not straight to
// a widget.
class CodePanelTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        for (const char* name : {"framework/panel_bg.png", "framework/entry.png", "framework/button_off.png",
                                 "framework/button_over.png", "framework/button_click.png",
                                 "framework/light.png", "framework/unchecked.png"}) {
            graphics_->Add(name, 64, 64);
        }
        // This image differs in size from the 64 x 64 unchecked one, so a check box's size tells
        // which of the two it was taken from.
        graphics_->Add("framework/checked.png", 32, 16);
    }

    // Press and release land on the same point, and the manager decides which widget receives
    // them. The widget must therefore be visible and lie under that point for its callback to run.
    void Click(const Vec2& at)
    {
        Manager().OnMousePress(Button(0), At(at));
        Manager().OnMouseRelease(Button(0), At(at));
    }
    // Position and size are both fractions of the screen, so the sum is a point the manager
    // accepts. It is worked out anew at the call and follows a panel that has moved since.
    static Vec2 CentreOf(const UIWidget& widget) { return widget.GetScreenPosition() + widget.GetSize() * 0.5f; }

    // Callbacks hold the address of this log, so it has to outlive the builders that bind them.
    // Builders are locals of the test body and are gone before the fixture is.
    EventLog log_;
};

TEST_F(CodePanelTest, CellsFollowTheElementSizeAndSpacing)
{
    UICodePanel builder;
    struct Case {
        int32_t column;
        int32_t row;
    };
    // For column 2, row 5 the corner is 5 + 2 * 205 = 415 pixels across and 2 + 5 * 17 = 87 pixels
    // down, divided by 1024 and 512. No panel has been created, and cell positions don't need one.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 3}, Case{2, 5}}) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        const Vec2 cell = builder.GetCellPosition(c.column, c.row);
        EXPECT_FLOAT_EQ(cell.x, kSpaceW + static_cast<float>(c.column) * (kElementW + kSpaceW));
        EXPECT_FLOAT_EQ(cell.y, kSpaceH + static_cast<float>(c.row) * (kElementH + kSpaceH));
    }
    // Overriding the implementation changes the public answer.
    struct Wide : UICodePanel {
        Vec2 GetCellPositionImpl(int32_t column, int32_t row) override
        {
            return Vec2(static_cast<float>(column) * 0.5f, static_cast<float>(row) * 0.25f);
        }
    } wide;
    EXPECT_FLOAT_EQ(wide.GetCellPosition(1, 2).x, 0.5f);
    EXPECT_FLOAT_EQ(wide.GetCellPosition(1, 2).y, 0.5f);
}

TEST_F(CodePanelTest, AddsNeedAPanelAndAnswerAnExistingNameUnchanged)
{
    UICodePanel builder;
    const UICodePanel::Callback none;
    // Before CreatePanel an add has nothing to attach to: it answers null and leaves the widget
    // list empty, as checked after the four calls.
    EXPECT_EQ(builder.AddLabel("l", "text", {0.0f, 0.0f}, {-1.0f, -1.0f}), nullptr);
    EXPECT_EQ(builder.AddButton("b", "text", {0.0f, 0.0f}, {-1.0f, -1.0f}, none), nullptr);
    EXPECT_EQ(builder.AddCheckBox("c", {0.0f, 0.0f}, none, true), nullptr);
    EXPECT_EQ(builder.AddSlider("s", {0.0f, 0.0f}, {-1.0f, -1.0f}, none), nullptr);
    EXPECT_TRUE(builder.GetWidgets().empty());

    UIWidget* panel = builder.CreatePanel("code_panel", {0.125f, 0.25f}, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Manager().FindPanel("code_panel"), panel);
    EXPECT_EQ(panel->GetSprite(UIWidget::kStateOff).name, "framework/panel_bg.png");

    // Kept as given, the height 0.5 would fill half the screen. The negative width makes the
    // builder drop both components, leaving 15 / 512, about 0.03.
    UIWidget* label = builder.AddLabel("label", "Hello", {0.0f, 0.0f}, {-1.0f, 0.5f});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), panel);
    // One negative component stands for the whole element size.
    EXPECT_FLOAT_EQ(label->GetSize().x, kElementW);
    EXPECT_FLOAT_EQ(label->GetSize().y, kElementH);
    EXPECT_EQ(label->GetSourceText(), "Hello");
    EXPECT_FALSE(label->GetSprite(UIWidget::kStateOff).HasImage());
    // Child positions are offsets from the panel: 0.125 + 0.0 here.
    EXPECT_FLOAT_EQ(label->GetScreenPosition().x, 0.125f);

    // The same name again, even of another kind: the first widget, unchanged.
    EXPECT_EQ(builder.AddButton("label", "Other", {0.5f, 0.5f}, {0.1f, 0.1f}, none), label);
    EXPECT_EQ(label->GetSourceText(), "Hello");
    // The refused add must not enter the label a second time, since this list is what fitting and
    // clearing work from.
    EXPECT_EQ(builder.GetWidgets().size(), 1u);

    UIWidget* box = builder.AddTextBox("entry", {0.0f, 0.1f}, {0.25f, 0.0625f}, none);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetTextField().IsEditable());
    EXPECT_EQ(box->GetSprite(UIWidget::kStateOff).name, "framework/entry.png");
    EXPECT_FLOAT_EQ(box->GetSize().x, 0.25f);

    UIWidget* button = builder.AddButton("go", "Go", {0.0f, 0.2f}, {-1.0f, -1.0f}, none);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetSprite(UIWidget::kStateOver).name, "framework/button_over.png");
    EXPECT_EQ(button->GetSprite(UIWidget::kStateClick).name, "framework/button_click.png");
    EXPECT_FALSE(button->GetTextField().IsEditable());

    // A check box takes its checked image's own size (32 x 16 pixels).
    auto* check = dynamic_cast<ui::UICheckBox*>(builder.AddCheckBox("tick", {0.0f, 0.3f}, none, true));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_FLOAT_EQ(check->GetSize().x, 32.0f / 1024.0f);
    EXPECT_FLOAT_EQ(check->GetSize().y, 16.0f / 512.0f);
    EXPECT_EQ(builder.AddCheckBox("tick", {0.5f, 0.5f}, none, false), check);
    // The repeated add passed false, but the existing box keeps the state it was created with.
    EXPECT_TRUE(check->IsChecked());

    auto* slider = dynamic_cast<ui::UISlider*>(builder.AddSlider("volume", {0.0f, 0.4f}, {-1.0f, -1.0f}, none));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetSprite(ui::UISliderBase::kKnobSprite).name, "framework/light.png");
    auto* upright = dynamic_cast<ui::UIVerSlider*>(builder.AddVerSlider("pitch", {0.3f, 0.0f}, {0.03f, 0.3f}, none));
    ASSERT_NE(upright, nullptr);
    EXPECT_TRUE(upright->IsVertical());
    EXPECT_EQ(builder.AddVerSlider("pitch", {0.0f, 0.0f}, {-1.0f, -1.0f}, none), upright);
    // Six names were added: label, entry, go, tick, volume and pitch. The repeats of label, tick
    // and pitch add nothing to the count.
    EXPECT_EQ(builder.GetWidgets().size(), 6u);

    // A second builder asking for the same panel re-uses it, moved, with a warning.
    ScopedLogCapture log;
    UICodePanel other;
    EXPECT_EQ(other.CreatePanel("code_panel", {0.5f, 0.0f}, nullptr), panel);
    EXPECT_TRUE(log.Contains("Panel already exists!"));
    // The move from 0.125 to 0.5 also carries the label added by the first builder, because its
    // offset of 0 is measured from the panel.
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(label->GetScreenPosition().x, 0.5f);
}

TEST_F(CodePanelTest, MissingFrameImagesLogAndDrawNothing)
{
    // Three image getters name files that the fixture did not register; the others keep their
    // usual, registered names. The widgets must still be created, just without those pictures.
    struct Bare : UICodePanel {
        std::string GetBackgroundImage() override { return "framework/none_bg.png"; }
        std::string GetCheckedImage() override { return "framework/none_checked.png"; }
        std::string GetButtonOffImage() override { return "framework/none_button.png"; }
    } builder;
    // The capture opens before CreatePanel because the background image is looked up, and its
    // absence logged, during that call.
    ScopedLogCapture log;
    UIWidget* panel = builder.CreatePanel("bare", {0.0f, 0.0f}, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(log.Contains("framework/none_bg.png"));
    UIWidget* button = builder.AddButton("b", "B", builder.GetCellPosition(0, 0), {-1.0f, -1.0f}, {});
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(log.Contains("framework/none_button.png"));
    // Without its checked image a check box takes the unchecked one's size (64 x 64).
    UIWidget* check = builder.AddCheckBox("c", builder.GetCellPosition(0, 1), {}, false);
    ASSERT_NE(check, nullptr);
    EXPECT_FLOAT_EQ(check->GetSize().x, 64.0f / 1024.0f);
    // Fitting also shows the panel, which the render below depends on.
    builder.FitToContent(true);

    // Earlier calls are dropped so that the count covers this one render.
    graphics_->ClearCalls();
    Manager().Render({0.0f, 0.0f}, 1.0f);
    // No background and no button frame: the unchecked box is the only picture drawn.
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    // Widget positions are screen fractions while drawn vertices are in pixels, hence the factors
    // 1024 and 512.
    EXPECT_FLOAT_EQ(widgetenv::BoxOf(*draws[0]).x0, check->GetScreenPosition().x * 1024.0f);
    EXPECT_FLOAT_EQ(widgetenv::BoxOf(*draws[0]).y0, check->GetScreenPosition().y * 512.0f);
}

TEST_F(CodePanelTest, FittingCoversTheWidgetsOrOneCellAndCentres)
{
    UICodePanel builder;
    UIWidget* panel = builder.CreatePanel("fit", {0.125f, 0.25f}, nullptr);
    ASSERT_NE(panel, nullptr);
    // Hidden on purpose, so the visibility check after the fit proves that FitToContent shows the
    // panel.
    panel->Hide();
    // Empty: one cell with its spacing on both sides.
    builder.FitToContent(false);
    EXPECT_TRUE(panel->IsVisible());
    // That is 5 + 200 + 5 = 210 pixels wide and 2 + 15 + 2 = 19 pixels high.
    EXPECT_FLOAT_EQ(panel->GetSize().x, kSpaceW + kElementW + kSpaceW);
    EXPECT_FLOAT_EQ(panel->GetSize().y, kSpaceH + kElementH + kSpaceH);
    // With false the panel keeps the place it was created at; only its size changes.
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().x, 0.125f);

    // The farthest widget is added first, so a fit that looked at just the last one would come out
    // too small. Its far corner, 0.5 + 0.25 by 0.375 + 0.125, gives the panel size 0.75 x 0.5.
    builder.AddLabel("far", "x", {0.5f, 0.375f}, {0.25f, 0.125f});
    builder.AddLabel("near", "y", {0.0f, 0.0f}, {0.0625f, 0.0625f});
    builder.FitToContent(true);
    EXPECT_FLOAT_EQ(panel->GetSize().x, 0.75f);
    EXPECT_FLOAT_EQ(panel->GetSize().y, 0.5f);
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().x, 0.125f);
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().y, 0.25f);
    // The previous centre, (1 - 0.75) / 2 = 0.125, equals the position the panel was created at.
    // The wider label makes the panel 0.875 wide and moves its left edge to (1 - 0.875) / 2 =
    // 0.0625, so the centring can be seen.
    builder.AddLabel("wide", "z", {0.0f, 0.0f}, {0.875f, 0.0625f});
    builder.FitToContent(true);
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().x, 0.0625f);
}

TEST_F(CodePanelTest, ClearUnbindsWhatItBoundAndRemovesThePanelOnlyWhenAsked)
{
    // Held by pointer so that the test can choose when a builder is destroyed and replaced.
    auto builder = std::make_unique<UICodePanel>();
    builder->CreatePanel("clear", {0.0f, 0.0f}, nullptr);
    const UICodePanel::Callback record{&log_, &EventLog::Record};
    // The three widgets share one callback and sit apart vertically, from 0, 0.25 and 0.5 with a
    // height of 0.125, so a click on one centre can't hit another.
    UIWidget* button = builder->AddButton("b", "B", {0.0f, 0.0f}, {0.25f, 0.125f}, record);
    UIWidget* box = builder->AddTextBox("t", {0.0f, 0.25f}, {0.25f, 0.125f}, record);
    UIWidget* slider = builder->AddSlider("s", {0.0f, 0.5f}, {0.25f, 0.125f}, record);
    builder->FitToContent(false);
    Click(CentreOf(*button));
    // One click gives exactly one record, made at the release; the press is not reported.
    EXPECT_EQ(log_.events, (std::vector<int32_t>{UIWidget::EVENT_LMB_RELEASE}));

    builder->Clear();
    EXPECT_EQ(builder->GetPanel(), nullptr);
    EXPECT_TRUE(builder->GetWidgets().empty());
    // These pointers are still valid because Clear was not told to remove the panel, so the
    // widgets live on under the manager. Checking the three events on each widget covers whichever
    // one its kind had bound.
    for (UIWidget* widget : {button, box, slider}) {
        for (int32_t event : {UIWidget::EVENT_LMB_RELEASE, UIWidget::EVENT_TEXT_ENTER, UIWidget::EVENT_SLIDER_CHANGE}) {
            EXPECT_FALSE(widget->GetEventDelegate(event).IsBound()) << widget->GetName() << " " << event;
        }
    }
    UIWidget* panel = Manager().FindPanel("clear");
    ASSERT_NE(panel, nullptr);
    log_.events.clear();
    // The panel is still registered, so the click can reach the old button, but it must no longer
    // reach the log.
    Click(CentreOf(*button));
    EXPECT_TRUE(log_.events.empty());

    // Asked to, Clear takes the panel down; a panel someone else deleted first is left alone.
    builder = std::make_unique<UICodePanel>();
    // The flag has to be set before Clear runs. This builder picks up the panel that the previous
    // one left behind under the same name.
    builder->SetRemoveOnClear(true);
    builder->CreatePanel("clear", {0.0f, 0.0f}, nullptr);
    builder->Clear();
    EXPECT_EQ(Manager().FindPanel("clear"), nullptr);

    builder = std::make_unique<UICodePanel>();
    builder->SetRemoveOnClear(true);
    UIWidget* gone = builder->CreatePanel("gone", {0.0f, 0.0f}, nullptr);
    builder->AddButton("b", "B", {0.0f, 0.0f}, {0.25f, 0.125f}, record);
    // The panel goes away behind the builder's back. From here on the add must answer null, and
    // the fit and the destructor must not touch the deleted widgets, even with removal on clear
    // switched on.
    Manager().RemovePanel(gone, true);
    EXPECT_EQ(builder->AddLabel("late", "x", {0.0f, 0.0f}, {-1.0f, -1.0f}), nullptr);
    builder->FitToContent(true);
    builder.reset();

    // A panel under a parent widget.
    UIWidget* host = Manager().AddEmptyPanel("host");
    host->Create("host", {0.5f, 0.5f}, {0.5f, 0.5f});
    UICodePanel nested;
    UIWidget* inner = nested.CreatePanel("inner", {0.125f, 0.0f}, host);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetParent(), host);
    EXPECT_EQ(host->FindChild("inner"), inner);
    // The offset is added in screen fractions, 0.5 + 0.125, and is not scaled by the host's width,
    // which would have given 0.5625.
    EXPECT_FLOAT_EQ(inner->GetScreenPosition().x, 0.625f);
}

TEST_F(CodePanelTest, OptionListIsBuiltOnceCentredAndHidden)
{
    CodeOptionList list;
    list.BuildOptionList(3);
    UIWidget* panel = Manager().FindPanel("CombatScroll");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(list.GetPanel(), panel);
    EXPECT_FALSE(panel->IsVisible());

    struct Case {
        const char* name;
        int32_t row;
        const char* text;
    };
    // The scroll buttons take cells of their own: Up is row 0, the options follow from row 1, and
    // DOWN comes after the last option, at row 4 for three options.
    const Case cases[] = {{"Up", 0, "UP_TXT"}, {"Option_01", 1, "Test1"}, {"Option_02", 2, "Test1"},
                          {"Option_03", 3, "Test1"}, {"DOWN", 4, "DOWN_TXT"}};
    ASSERT_EQ(list.GetWidgets().size(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWidget* button = panel->FindChild(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_FLOAT_EQ(button->GetSize().x, 0.8f);
        EXPECT_FLOAT_EQ(button->GetSize().y, 0.05f);
        // The row pitch is the button height plus the spacing, 0.05 + 2 / 512. For DOWN that gives
        // 2 / 512 + 4 * 0.05390625 = 0.21953125.
        EXPECT_FLOAT_EQ(button->GetRelativeScreenPos().y, kSpaceH + static_cast<float>(c.row) * (0.05f + kSpaceH));
        // The text of the scroll buttons is read from the widgets; the default option text is read
        // from the row records below.
        if (c.row == 0 || c.row == 4) {
            EXPECT_EQ(button->GetSourceText(), c.text);
        }
        EXPECT_EQ(button->GetFontName(), "gamefont");
    }
    ASSERT_EQ(list.GetRows().size(), 3u);
    EXPECT_EQ(list.GetRows()[0].text, "Test1");
    // Row records count from 0 while button names count from 1, so record 2 belongs to Option_03.
    EXPECT_EQ(list.GetRows()[2].button, panel->FindChild("Option_03"));
    // Centred: five rows with the spacing above each; the last row ends the panel.
    const float height = 5.0f * (kSpaceH + 0.05f);
    // Five rows of 0.05390625 make 0.26953125, which puts the centred top edge at about 0.365.
    EXPECT_FLOAT_EQ(panel->GetSize().y, height);
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().y, (1.0f - height) * 0.5f);
    EXPECT_FLOAT_EQ(panel->GetScreenPosition().x, (1.0f - panel->GetSize().x) * 0.5f);

    // Built once: a second call changes nothing.
    list.BuildOptionList(5);
    // The second call asks for five options, so a rebuild would show up in the row count.
    EXPECT_EQ(list.GetRows().size(), 3u);
    EXPECT_EQ(Manager().FindPanel("CombatScroll"), panel);
}

TEST_F(CodePanelTest, OptionListScrollsWithinItsItemsAndChoosesThroughTheDispatch)
{
    CodeOptionList list;
    // The items go in before the build, so the rows carry their texts from the start.
    for (int i = 0; i < 10; ++i) list.GetItems().push_back("item" + std::to_string(i));
    list.BuildOptionList(3);
    UIWidget* panel = list.GetPanel();
    ASSERT_NE(panel, nullptr);
    // The list is built hidden, and the clicks below need it on screen.
    panel->Show();
    UIWidget* up = panel->FindChild("Up");
    UIWidget* down = panel->FindChild("DOWN");
    // Reads the texts off the buttons instead of the item list, which shows that scrolling really
    // rewrote the rows.
    auto shown = [&] {
        std::vector<std::string> out;
        for (const auto& row : list.GetRows()) out.push_back(row.button->GetSourceText());
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"item0", "item1", "item2"}));

    struct Step {
        UIWidget* button;
        int times;
        int32_t offset;
    };
    // The steps build on each other: each starts at the offset the one before it left. With ten
    // items and three rows the largest offset is 10 - 3 = 7, so three more clicks at 7 change
    // nothing, and nine clicks up from 6 stop at 0.
    const Step steps[] = {
        {down, 2, 2},
        {down, 5, 7},   // the last three items
        {down, 3, 7},   // no further
        {up, 1, 6},
        {up, 9, 0},     // and never above the first
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.times; ++i) Click(CentreOf(*s.button));
        EXPECT_EQ(list.GetScrollOffset(), s.offset);
    }
    Click(CentreOf(*down));
    Click(CentreOf(*down));
    // From offset 0, two clicks bring offset 2, and row r then shows item 2 + r.
    EXPECT_EQ(shown(), (std::vector<std::string>{"item2", "item3", "item4"}));

    // Choosing a row: its record reaches OnSelect, the panel hides.
    Click(CentreOf(*panel->FindChild("Option_02")));
    // The selected row is the index among the visible rows. With offset 2 this row shows item3,
    // yet the answer is 1.
    EXPECT_EQ(list.GetSelectedRow(), 1);
    EXPECT_EQ(list.chosen, (std::vector<std::string>{"Option_02"}));
    EXPECT_FALSE(panel->IsVisible());
    // A widget that is no row is ignored.
    list.OnRowClicked(up);
    list.OnRowClicked(nullptr);
    EXPECT_EQ(list.chosen.size(), 1u);

    // Fewer items than rows: the surplus rows are empty and the offset stays 0.
    list.GetItems().resize(2);
    // The largest offset would be 2 - 3 = -1, which is held at 0, so the request for 4 ends at 0.
    list.SetScrollOffset(4);
    list.RefreshRows();
    EXPECT_EQ(list.GetScrollOffset(), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"item0", "item1", ""}));
}

TEST_F(CodePanelTest, AFreshOptionListReplacesAPanelOfItsName)
{
    UIWidget* old = Manager().AddEmptyPanel("CombatScroll");
    old->Create("CombatScroll", {0.0f, 0.0f}, {1.0f, 1.0f});
    // The flag is fetched while the panel is alive and can still be read after the panel is
    // deleted, when the widget pointer itself must not be used.
    const auto oldAlive = old->GetAliveFlag();
    {
        // The inner scope destroys both lists, the second before the first, ahead of the checks on
        // what they leave behind.
        CodeOptionList list;
        list.BuildOptionList(2);
        EXPECT_FALSE(*oldAlive);
        UIWidget* panel = Manager().FindPanel("CombatScroll");
        ASSERT_NE(panel, nullptr);
        // The old panel had no children, so finding this row shows that the name now belongs to
        // the new panel.
        EXPECT_NE(panel->FindChild("Option_02"), nullptr);

        // A second list takes that panel down too; the first must not touch it afterwards.
        CodeOptionList second;
        second.BuildOptionList(1);
        // The first list's panel and row buttons no longer exist, so both calls have to notice
        // that and do nothing.
        list.RefreshRows();
        list.ScrollDown();
    }
    // Both lists are gone: the panel of the second stays with its events unbound.
    UIWidget* panel = Manager().FindPanel("CombatScroll");
    ASSERT_NE(panel, nullptr);
    UIWidget* row = panel->FindChild("Option_01");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->GetEventDelegate(UIWidget::EVENT_LMB_RELEASE).IsBound());
    panel->Show();
    // The handler's owner has been destroyed. With the event unbound the click must pass without
    // calling into it; reaching the end of the test is the check.
    Click(CentreOf(*row));
}

}  // namespace
