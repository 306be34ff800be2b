/*
 * Tests the editor's pick-list panels: text rows, a filtered text list and a grid of sprite cells.
 * The fixture copies the real panel layouts into the test's data folder, and the tests then drive
 * the widgets by firing their events, as a user's clicks and drags would. The first tests hold a
 * panel by itself and check scrolling, list building and filtering. The later ones open panels
 * through an editor host, where a pick travels from the row widget to the brush, and the host's
 * tick clears the selection afterwards. Widgets are shared through the UI manager and found by
 * panel name.
 */
#include "editor_fixture.h"

#include <filesystem>
#include <map>

#include "editor/hst_text_select.h"
#include "graphics/fake_surface.h"
#include "graphics/image.h"
#include "ui/sprite_set.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace editortest {
namespace {

using editor::EditorMain;
using editor::TextSelect;
using editor::UISpriteSet;
using hst::HSTTextSelect;

// Serves made-up pictures of a given pixel size by path.
class PictureGraphics : public RecordingGraphics {
public:
    // Gives null for a path without an entry in sizes. The image carries its path as its name and
    // a fake surface of the listed size, so code that fits pictures into cells can be tested
    // without image files.
    Image* LoadImageFromFile(const std::string& path) override
    {
        auto it = sizes.find(path);
        if (it == sizes.end()) return nullptr;
        auto* image = new Image;
        image->SetName(path);
        image->AdoptSurface(std::make_unique<FakeSurface>(it->second.first, it->second.second));
        return image;
    }
    // Width and height in pixels by path. Fill it before the object is handed to Graphics::Create,
    // which takes ownership.
    std::map<std::string, std::pair<uint32_t, uint32_t>> sizes;
};

// A brush that draws nothing and logs the picks it is given, so a test can tell how many picks
// arrived and with what text.
class PickBrush : public editor::EditorBrush {
public:
    // The log is borrowed and must outlive the brush.
    PickBrush(EditorMain* owner, Log* log) : EditorBrush(owner), log_(log) {}
    void Render(const math::Vec2&, float) override {}
    // The prefix is seven characters long; the scrolling test below cuts it off with substr(7) to
    // get the bare item.
    void OnPicked(const std::string& text) override { log_->push_back("picked:" + text); }

private:
    Log* log_;
};

class SelectionTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        for (const char* panel : {"editor_selection.ui", "editor_selection_hst.ui", "editor_panel.ui"}) {
            const std::string text = testsupport::ReadText(testsupport::SourceDir() + "/data/framework/" + panel);
            data_.Write(std::string("framework/") + panel, text);
        }
    }

    // Counts from item00, with two digits so that alphabetical and numeric order agree below 100.
    // At scroll offset n, row r therefore shows item number n + r - 1.
    static std::vector<std::string> Numbered(int count)
    {
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i) items.push_back(num::FormatString("item%02i", i));
        return items;
    }

    // Rows are numbered from 1. A missing widget gives a text of its own, because an empty string
    // is what a row without an item is expected to show.
    static std::string RowText(ui::UIWidget* panel, int row)
    {
        ui::UIWidget* widget = panel->FindChild("Entry" + std::to_string(row));
        return widget ? widget->GetText() : "<missing>";
    }
};

// ---- Scrolling ---------------------------------------------------------------------------------

TEST_F(SelectionTest, TextRowsScrollOneRowAtATimeUpToTheLastFullPage)
{
    // The largest offset is the item count less the 19 visible rows, and not below 0: 25 items
    // give 6, while 19, 10 and 0 items give 0.
    struct Case {
        int items;
        int32_t largest;
    };
    for (const Case c : {Case{25, 6}, Case{19, 0}, Case{10, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.items);
        TextSelect panel(nullptr, "List");
        ASSERT_NE(panel.GetPanel(), nullptr);
        panel.SetItems(Numbered(c.items), false);
        std::vector<int32_t> offsets;
        // Eight steps are more than the largest offset of 6, so the last two press against the end
        // and must leave the offset alone.
        for (int i = 0; i < 8; ++i) {
            panel.Scroll(1);
            offsets.push_back(panel.GetScrollOffset());
        }
        EXPECT_EQ(offsets.back(), c.largest);
        if (c.largest > 0) {
            EXPECT_EQ(offsets.front(), 1);
        }
        // At offset 6 the 19 rows hold item06 to item24, so the last item stands in the last row
        // with no blank row below it.
        if (c.items == 25) {
            EXPECT_EQ(RowText(panel.GetPanel(), 1), "item06");
            EXPECT_EQ(RowText(panel.GetPanel(), 19), "item24");
        }
        // The argument gives a direction and not a distance: -3 moves back by one row, from 6 to
        // 5. A list that fits stays at 0.
        panel.Scroll(-3);
        EXPECT_EQ(panel.GetScrollOffset(), std::max(0, c.largest - 1));
    }
}

TEST_F(SelectionTest, TheSliderScrollsTheTextRowsByItsShareOfTheHiddenRows)
{
    // No brush is needed here, as nothing is picked.
    TextSelect panel(nullptr, "List");
    panel.SetItems(Numbered(25), false);
    auto* slider = dynamic_cast<ui::UISliderBase*>(panel.GetPanel()->FindVerSlider("Slider"));
    ASSERT_NE(slider, nullptr);
    // 25 items leave 6 rows hidden, and half of 6 is offset 3, which puts item03 in the first row.
    // The change event is fired explicitly to make the panel take up the new value.
    slider->SetValue(0.5f);
    slider->FireEvent(ui::UIWidget::EVENT_SLIDER_CHANGE);
    EXPECT_EQ(panel.GetScrollOffset(), 3);
    EXPECT_EQ(RowText(panel.GetPanel(), 1), "item03");
}

TEST_F(SelectionTest, SpriteCellsScrollBySixUpToTheLastFullGrid)
{
    // The offsets expected after successive downward steps.
    struct Case {
        int sprites;
        std::vector<int32_t> offsets;
    };
    // The grid holds 36 cells and a step is 6 sprites, cut off at the count less 36. With 50
    // sprites the limit is 14, so the steps give 6, 12, then 14 in place of 18, and stay there.
    // With 40 the first step already stops at 4.
    const Case cases[] = {
        {40, {4, 4}},
        {50, {6, 12, 14, 14}},
        {36, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprites);
        // Empty files will do, since the list is built from file names. The count in the folder
        // name keeps one case's files out of the next case's list.
        for (int i = 0; i < c.sprites; ++i) data_.Write(num::FormatString("pics%i/p%02i.png", c.sprites, i), "");
        UISpriteSet panel(nullptr, "Pictures");
        ASSERT_NE(panel.GetPanel(), nullptr);
        panel.SetItemsFromFolder(num::FormatString("pics%i/*.png", c.sprites), true);
        ASSERT_EQ(panel.GetItems().size(), static_cast<size_t>(c.sprites));
        EXPECT_EQ(panel.GetItems().front(), num::FormatString("pics%i/p00.png", c.sprites));
        for (int32_t expected : c.offsets) {
            panel.Scroll(1);
            EXPECT_EQ(panel.GetScrollOffset(), expected);
        }
        // The offset doubles as the number of the first sprite in view, because the files are
        // numbered from 0.
        const std::string first = num::FormatString("pics%i/p%02i.png", c.sprites, panel.GetScrollOffset());
        EXPECT_EQ(panel.GetPanel()->FindChild("Text1")->GetText(), first);
        // A step back takes 6 from the clamped offset, not from a multiple of 6: 14 goes to 8, and
        // 4 stops at 0.
        panel.Scroll(-1);
        EXPECT_EQ(panel.GetScrollOffset(), std::max(0, c.offsets.back() - 6));
    }
}

// ---- Lists from folders and sprite lists ---------------------------------------------------------

TEST_F(SelectionTest, FolderListsStayInsideTheDataFolder)
{
    data_.Write("effects/b.p2d", "");
    data_.Write("effects/a.p2d", "");
    data_.Write("effects/readme.txt", "");
    // A folder whose own name matches the pattern. The first two lists must hold neither it nor
    // the file inside it.
    data_.Write("effects/sub.p2d/inner.p2d", "");
    TextSelect panel(nullptr, "Particles");
    panel.SetItemsFromFolder("effects/*.p2d", false, true);
    EXPECT_EQ(panel.GetItems(), (std::vector<std::string>{"effects/a.p2d", "effects/b.p2d"}));
    // The second argument cuts the folder and the extension off, leaving the bare names.
    panel.SetItemsFromFolder("effects/*.p2d", true, true);
    EXPECT_EQ(panel.GetItems(), (std::vector<std::string>{"a", "b"}));
    // With the last argument false the list grows from two entries to four; just the count is
    // checked.
    panel.SetItemsFromFolder("effects/*.p2d", true, false);
    EXPECT_EQ(panel.GetItems().size(), 4u);
    // Three ways out of the data folder: a leading "..", an absolute path, and a path that starts
    // in a real folder and then climbs above the root. The first one meets a list of four entries,
    // so the old list must be dropped as well.
    for (const char* outside : {"../*.*", "/etc/*", "effects/../../*"}) {
        SCOPED_TRACE(outside);
        panel.SetItemsFromFolder(outside, false, true);
        EXPECT_TRUE(panel.GetItems().empty());
    }
}

TEST_F(SelectionTest, SpriteListsShowOnlyTheSpritesThatHaveAPictureFittedIntoTheCell)
{
    // The fixture's graphics are replaced before the sprites are created, so that their pictures
    // come from the sizes given here.
    Graphics::Destroy();
    auto graphics = std::make_unique<PictureGraphics>();
    graphics->sizes["wide.png"] = {200, 100};
    graphics->sizes["tall.png"] = {50, 100};
    Graphics::Create(std::move(graphics));
    ui::SpriteSet& set = ui::SpriteSet::Instance();
    set.Clear();
    set.CreateInstance("wide", "wide.png", 1, 10, false, false, 0, 0, false, -1, false, false, 0, 0, false);
    set.CreateInstance("tall", "tall.png", 1, 10, false, false, 0, 0, false, -1, false, false, 0, 0, false);
    // Two of the four entries must drop out: "unknown" is not in the sprite set, and the last one
    // has no Name. The remaining two close up, which puts "tall" in the second cell.
    data_.Write("decals/sprites.lua",
                "Sprites = { { Name = \"wide\" }, { Name = \"unknown\" }, { Name = \"tall\" }, { Image = 1 } }");
    data_.Write("decals/broken.lua", "Sprites = {");

    UISpriteSet panel(nullptr, "Decals");
    panel.BuildSprite("decals/sprites.lua", true);
    EXPECT_EQ(panel.GetItems(), (std::vector<std::string>{"wide", "tall"}));
    ui::UIWidget* wide = panel.GetPanel()->FindChild("Entry1");
    ui::UIWidget* tall = panel.GetPanel()->FindChild("Entry2");
    // The third cell has no sprite, so it still has the full cell size to compare the fitted ones
    // with.
    const math::Vec2 cell = panel.GetPanel()->FindChild("Entry3")->GetSize();
    // The picture keeps its proportions and fills the cell along its longer side: 200 x 100 takes
    // the full width and half the height, 50 x 100 half the width and the full height.
    EXPECT_FLOAT_EQ(wide->GetSize().x, cell.x);
    EXPECT_FLOAT_EQ(wide->GetSize().y, cell.y / 2.0f);
    EXPECT_FLOAT_EQ(tall->GetSize().x, cell.x / 2.0f);
    EXPECT_FLOAT_EQ(tall->GetSize().y, cell.y);
    EXPECT_EQ(panel.GetPanel()->FindChild("Text2")->GetText(), "tall");

    // A list that does not run leaves the panel as it was.
    capture_.Clear();
    panel.BuildSprite("decals/broken.lua", false);
    EXPECT_EQ(panel.GetItems().size(), 2u);
    EXPECT_TRUE(capture_.Contains("Unable to load Script from decals/broken.lua!"));
    // The sprite set is a singleton, so sprites left in it would reach later tests.
    set.Clear();
}

// ---- Filter ------------------------------------------------------------------------------------

TEST_F(SelectionTest, TheFilterShowsTheItemsHoldingItsText)
{
    HSTTextSelect panel(nullptr, "Props");
    ui::UIWidget* widget = ui::UIManager::Instance().FindPanel("editor_selection_hst");
    ASSERT_NE(widget, nullptr);
    // Sorting goes by character code, which puts the capital of "Sinkhole" before the lower-case
    // names, as the case with the empty filter expects.
    panel.SetItems({"sink_b", "chair", "sink_a", "Sinkhole", "dryer"}, true);
    ui::UIWidget* box = widget->FindChild("Filter");
    ASSERT_NE(box, nullptr);
    struct Case {
        const char* filter;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"sink", {"sink_a", "sink_b"}},  // case-sensitive
        {"nothing", {}},
        {"", {"Sinkhole", "chair", "dryer", "sink_a", "sink_b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        box->SetText(c.filter);
        box->FireEvent(ui::UIWidget::EVENT_TEXT_ENTER);
        EXPECT_EQ(panel.GetShownItems(), c.shown);
        // Rows past the last match must be blanked: the second case would otherwise still show the
        // two matches of the first.
        for (int row = 1; row <= 19; ++row) {
            const size_t index = static_cast<size_t>(row - 1);
            EXPECT_EQ(RowText(widget, row), index < c.shown.size() ? c.shown[index] : "") << row;
        }
    }
}

TEST_F(SelectionTest, FilteringAScrolledListShowsItsMatchesFromTheTop)
{
    HSTTextSelect panel(nullptr, "Props");
    std::vector<std::string> items = Numbered(30);
    panel.SetItems(items, false);
    // 30 items leave 11 rows hidden, so offset 8 is within reach.
    for (int i = 0; i < 8; ++i) panel.Scroll(1);
    ASSERT_EQ(panel.GetScrollOffset(), 8);
    // Matches item20 to item29; item02 does not contain "item2". Ten matches fit on one page, and
    // an offset kept at 8 would hide the first eight of them.
    panel.ApplyFilter("item2");
    EXPECT_EQ(panel.GetScrollOffset(), 0);
    ui::UIWidget* widget = ui::UIManager::Instance().FindPanel("editor_selection_hst");
    EXPECT_EQ(RowText(widget, 1), "item20");
    EXPECT_EQ(RowText(widget, 10), "item29");
}

// ---- Picking and closing --------------------------------------------------------------------------

TEST_F(SelectionTest, APickReachesTheBrushOnceAndTheHostThenDeletesThePanel)
{
    struct Case {
        const char* kind;
        const char* panelName;
    };
    for (const Case c : {Case{"text", "editor_selection"}, Case{"hst", "editor_selection_hst"},
                         Case{"sprite", "editor_panel"}}) {
        SCOPED_TRACE(c.kind);
        auto document = Document();
        TestEditor editor(document.get(), &log_);
        // Drops what was logged while the editor was set up, so the comparison below sees the pick
        // alone.
        log_.clear();
        auto owned = std::make_unique<PickBrush>(&editor, &log_);
        // The editor takes ownership of the brush in the next step; this pointer is for passing it
        // on and comparing.
        PickBrush* brush = owned.get();
        editor.PlaceBrush(std::move(owned));
        const std::string kind = c.kind;
        if (kind == "text") {
            editor.OpenTextSelect(brush, "List")->SetItems({"b", "a"}, true);
        } else if (kind == "hst") {
            auto panel = std::make_unique<HSTTextSelect>(brush, "List");
            // Sorted to "a", "b", so the second row holds "b" in the text kinds and pick/b.png in
            // the sprite kind.
            panel->SetItems({"b", "a"}, true);
            editor.OpenSelection(std::move(panel));
        } else {
            data_.Write("pick/a.png", "");
            data_.Write("pick/b.png", "");
            editor.OpenSpriteSelect(brush, "Pictures")->SetItemsFromFolder("pick/*.png", true);
        }
        ui::UIWidget* widget = ui::UIManager::Instance().FindPanel(c.panelName);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(editor.IsSelectionVisible());
        widget->FindChild("Entry2")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        // The second tick would show a pick delivered twice, as the log must hold exactly one
        // entry.
        editor.Tick(0.1f);
        editor.Tick(0.1f);
        const std::string picked = kind == "sprite" ? "picked:pick/b.png" : "picked:b";
        EXPECT_EQ(log_, (Log{picked}));
        EXPECT_EQ(editor.GetSelection(), nullptr);
        EXPECT_FALSE(widget->IsVisible());
        EXPECT_EQ(editor.GetBrush(), brush);
        // The panel stays loaded for the next panel of its kind.
        EXPECT_EQ(ui::UIManager::Instance().FindPanel(c.panelName), widget);
    }
}

// A row names the entry shown in it: after scrolling, the second row is the entry below the
// first one in view, not the list's second.
TEST_F(SelectionTest, ARowPickedAfterScrollingPicksTheEntryShownInIt)
{
    struct Case {
        const char* kind;
        const char* panelName;
        int downs;
        const char* picked;
    };
    // The second row at offset n holds item n + 1: three steps down give item04, five give item06.
    const Case cases[] = {
        {"text", "editor_selection", 0, "picked:item01"},
        {"text", "editor_selection", 3, "picked:item04"},
        {"hst", "editor_selection_hst", 5, "picked:item06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.downs));
        auto document = Document();
        TestEditor editor(document.get(), &log_);
        log_.clear();
        auto owned = std::make_unique<PickBrush>(&editor, &log_);
        PickBrush* brush = owned.get();
        editor.PlaceBrush(std::move(owned));
        if (std::string(c.kind) == "text") {
            editor.OpenTextSelect(brush, "List")->SetItems(Numbered(30), false);
        } else {
            auto panel = std::make_unique<HSTTextSelect>(brush, "List");
            panel->SetItems(Numbered(30), false);
            editor.OpenSelection(std::move(panel));
        }
        ui::UIWidget* widget = ui::UIManager::Instance().FindPanel(c.panelName);
        ASSERT_NE(widget, nullptr);
        for (int i = 0; i < c.downs; ++i) widget->FindChild("ArrowDown")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        ASSERT_NE(editor.GetSelection(), nullptr);
        // Checks the text on the row before it is clicked, so a failure tells a wrong display from
        // a wrong pick.
        EXPECT_EQ(RowText(widget, 2), std::string(c.picked).substr(7));
        widget->FindChild("Entry2")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        editor.Tick(0.1f);
        EXPECT_EQ(log_, (Log{c.picked}));
    }
}

// Covers the exit button and a row without an entry: with two items, the third row is blank, and
// clicking it acts like leaving.
TEST_F(SelectionTest, ExitAndRowsPastTheEndEndTheBrush)
{
    for (const char* button : {"Exit", "Entry3"}) {
        SCOPED_TRACE(button);
        auto document = Document();
        TestEditor editor(document.get(), &log_);
        auto owned = std::make_unique<PickBrush>(&editor, &log_);
        PickBrush* brush = owned.get();
        editor.PlaceBrush(std::move(owned));
        editor.OpenTextSelect(brush, "List")->SetItems({"only", "two"}, false);
        ui::UIManager::Instance().FindPanel("editor_selection")->FindChild(button)->FireEvent(
            ui::UIWidget::EVENT_LMB_RELEASE);
        // The brush is marked as done at once but removed by the next tick. After that tick the
        // pointer is not to be used, so the checks ask the editor.
        EXPECT_TRUE(brush->IsDone());
        editor.Tick(0.1f);
        EXPECT_EQ(editor.GetBrush(), nullptr);
        EXPECT_EQ(editor.GetSelection(), nullptr);
    }
}

TEST_F(SelectionTest, APanelIsSeenWhileTheUIIsHiddenAndHidingItHidesTheUIAgain)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    // Hidden before the panel opens, because this is the state the panel has to bring back when it
    // goes.
    manager.SetEnabled(false);

    TextSelect* panel = editor.OpenTextSelect(nullptr, "List");
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_TRUE(panel->IsWidgetShown());
    // V hides and shows it again, the UI's switch following.
    editor.OnKeyDown(Key(Letter('V')));
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_FALSE(panel->IsWidgetShown());
    panel->ToggleSelectionVisible();
    EXPECT_TRUE(manager.IsEnabled());

    panel->Hide();
    EXPECT_FALSE(manager.IsEnabled());
    // The tick removes the hidden panel, and this must not switch the UI on again.
    editor.Tick(0.1f);
    EXPECT_EQ(editor.GetSelection(), nullptr);
    EXPECT_FALSE(manager.IsEnabled());

    // Deleting a shown panel (Space) gives the hidden UI back as well.
    manager.SetEnabled(false);
    editor.OpenSpriteSelect(nullptr, "Pictures");
    EXPECT_TRUE(manager.IsEnabled());
    // Space removes the selection at once; no tick is needed here, unlike after Hide.
    editor.OnKeyDown(Key(input::vk::Space));
    EXPECT_EQ(editor.GetSelection(), nullptr);
    EXPECT_FALSE(manager.IsEnabled());
}

TEST_F(SelectionTest, APanelWithoutItsFileShowsNothingAndGoesAtTheNextTick)
{
    // Removed after SetUp has written it and before the panel is opened, so the layout cannot be
    // found.
    std::filesystem::remove(data_.File("framework/editor_selection.ui"));
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    TextSelect* panel = editor.OpenTextSelect(nullptr, "List");
    // The panel object exists without its widget, and filling and scrolling it must still be
    // harmless.
    panel->SetItems({"a"}, false);
    panel->Scroll(1);
    EXPECT_FALSE(editor.IsSelectionVisible());
    editor.Tick(0.1f);
    EXPECT_EQ(editor.GetSelection(), nullptr);
}

} // namespace
} // namespace editortest
