// Auto-arranged rows and columns: the begin, middle, end and expand placements with children
// hidden and shown again, the widget hiding itself with its last child, the enumeration words,
// .ui keys, clones, children added at run time, stored layouts, and the registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/ui_auto_arrange.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIAutoArrange;
using ui::UIAutoarrangeWidget;
using ui::UIWidget;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// Authored units of 1/1024: every sum below is exact in floats.
constexpr float kArrangeUnit = 1.0f / 1024.0f;

// Each test builds a fresh row of three children, changes visibility or layout, and reads the
// placements back in units of 1/1024. Changing a child's visibility is what triggers the
// arranging, so the tests seldom call the registry themselves. MakeRow and Along belong together,
// since both rely on the child names a, b and c.
class AutoArrangeTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        panel_ = AddScreenPanel();
    }

    // Three children 40 units long at 0, 50 and 130 along the axis, the row at (0.25, 0.125).
    UIAutoarrangeWidget* MakeRow(int32_t method, int32_t type, const std::string& name = "row")
    {
        // The panel takes over the row here. Tests get rid of it through panel_->RemoveChild and
        // never delete it directly.
        auto* row = new UIAutoarrangeWidget(panel_, name);
        row->Create(name, {0.25f, 0.125f}, {0.5f, 0.5f});
        // Method and type are set before the children go in, so the row's axis is already settled
        // when the first child is added.
        row->SetAlignMethod(method);
        row->SetAlignType(type);
        EXPECT_TRUE(panel_->AddChild(row));
        const float at[] = {0.0f, 50.0f, 130.0f};
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            const float along = at[i] * kArrangeUnit;
            const float length = 40.0f * kArrangeUnit;
            // The cross-axis position is 0.0625 for both types, which lets one check cover the
            // coordinate that arranging must leave alone.
            if (type == UIAutoArrange::ALIGN_HORZ) AddChild(*row, names[i], {along, 0.0625f}, {length, 0.1f});
            else AddChild(*row, names[i], {0.0625f, along}, {0.1f, length});
        }
        return row;
    }

    // The children's positions along the axis relative to the row, in units; -1 when hidden.
    static std::vector<float> Along(UIWidget& row, int32_t type)
    {
        std::vector<float> out;
        for (const char* name : {"a", "b", "c"}) {
            // The lookup result is used unchecked, so all three children must still exist. A test
            // that deletes one has to read the remaining positions itself.
            UIWidget* child = row.FindChild(name);
            const Vec2 p = child->GetRelativeScreenPos();
            out.push_back(child->IsVisible() ? (type == UIAutoArrange::ALIGN_HORZ ? p.x : p.y) / kArrangeUnit : -1.0f);
        }
        return out;
    }

    UIWidget* panel_ = nullptr;
};

// The authored children cover 0..40, 50..90 and 130..170, leaving gaps of 10 and 40 in a span of
// 170. Each case runs on both axes with the same numbers.
TEST_F(AutoArrangeTest, PlacementsByMethodWithChildrenHidden)
{
    struct Case {
        int32_t method;
        const char* hidden;  // children hidden, in this order
        std::vector<float> expected;
    };
    // Begin packs from 0 using the gap after the previous visible child. With b hidden, c lands at
    // 40 + 10 = 50, and with a hidden it lands at 40 + 40 = 80. End packs back from 170, so
    // without c, b takes 130 and a takes 130 - 10 - 40 = 80. Expand shares out the free space, 170
    // - 120 = 50, as two gaps of 25, which puts b at 65. A lone child under expand or middle is
    // centred at (170 - 40) / 2 = 65.
    const Case cases[] = {
        {UIAutoArrange::ALIGN_BEGIN, "", {0, 50, 130}},
        {UIAutoArrange::ALIGN_BEGIN, "b", {0, -1, 50}},
        {UIAutoArrange::ALIGN_BEGIN, "a", {-1, 0, 80}},
        {UIAutoArrange::ALIGN_END, "a", {-1, 50, 130}},
        {UIAutoArrange::ALIGN_END, "c", {80, 130, -1}},
        {UIAutoArrange::ALIGN_EXPAND, "", {0, 65, 130}},
        {UIAutoArrange::ALIGN_EXPAND, "b", {0, -1, 130}},
        {UIAutoArrange::ALIGN_EXPAND, "ac", {-1, 65, -1}},
        {UIAutoArrange::ALIGN_MIDDLE, "", {0, 50, 130}},
        {UIAutoArrange::ALIGN_MIDDLE, "b", {25, -1, 75}},
        {UIAutoArrange::ALIGN_MIDDLE, "ab", {-1, -1, 65}},
    };
    for (int32_t type : {UIAutoArrange::ALIGN_VERT, UIAutoArrange::ALIGN_HORZ}) {
        for (const Case& c : cases) {
            const std::string what =
                std::string(UIAutoArrange::AlignMethodName(c.method)) + " " + UIAutoArrange::AlignTypeName(type) +
                " hiding '" + c.hidden + "'";
            UIAutoarrangeWidget* row = MakeRow(c.method, type);
            // Each letter names one child, and each SetVisible arranges the row again. The second
            // letter of "ac" or "ab" therefore starts from children already moved, which shows
            // that placements come from the measured layout and do not drift. No case hides all
            // three, because the row would then hide itself.
            for (const char* h = c.hidden; *h; ++h) row->FindChild(std::string(1, *h))->SetVisible(false);
            // The comparison is exact. It holds because positions and lengths along the axis are
            // whole multiples of 1/1024.
            EXPECT_EQ(Along(*row, type), c.expected) << what;
            // The other coordinate is never touched.
            const Vec2 b = row->FindChild("b")->GetRelativeScreenPos();
            EXPECT_FLOAT_EQ(type == UIAutoArrange::ALIGN_HORZ ? b.y : b.x, 0.0625f) << what;
            // Shown again, the layout with every child visible comes back (the authored one but
            // for expand, which spreads the free space evenly).
            for (const char* h = c.hidden; *h; ++h) row->FindChild(std::string(1, *h))->SetVisible(true);
            const std::vector<float> whole = c.method == UIAutoArrange::ALIGN_EXPAND ? std::vector<float>{0, 65, 130}
                                                                                     : std::vector<float>{0, 50, 130};
            EXPECT_EQ(Along(*row, type), whole) << what;
            // The row is destroyed before the next case, which creates another one under the same
            // name in the same panel.
            panel_->RemoveChild(row, true, true);
        }
    }
}

// Begin and end are the outer edges of the measured children, 0 and 130 + 40 = 170. They are not
// the edges of the row widget, which is 0.5 or 512 units long.
TEST_F(AutoArrangeTest, MeasuresBeginEndAndGaps)
{
    UIAutoarrangeWidget* row = MakeRow(UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT);
    const UIAutoArrange::ArrangeInfo* info = UIAutoArrange::Instance().Find(row->GetArrangementName());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->begin / kArrangeUnit, 0.0f);
    EXPECT_EQ(info->end / kArrangeUnit, 170.0f);
    ASSERT_EQ(info->objects.size(), 3u);
    std::vector<float> before;
    std::vector<float> after;
    for (const ui::UIAutoArrangeObj* object : info->objects) {
        before.push_back(object->gapBefore / kArrangeUnit);
        after.push_back(object->gapAfter / kArrangeUnit);
    }
    // A gap is stored on both of its neighbours: the 10 between a and b is a's gap after and b's
    // gap before. The outer sides of the first and last child have gap 0.
    EXPECT_EQ(before, (std::vector<float>{0, 10, 40}));
    EXPECT_EQ(after, (std::vector<float>{10, 40, 0}));
}

// The row must go on reacting to its children while it is hidden itself, or showing b again could
// not bring it back.
TEST_F(AutoArrangeTest, HidesItselfWithItsLastVisibleChild)
{
    UIAutoarrangeWidget* row = MakeRow(UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT);
    row->FindChild("a")->SetVisible(false);
    row->FindChild("b")->SetVisible(false);
    EXPECT_TRUE(row->IsVisible());
    row->FindChild("c")->SetVisible(false);
    EXPECT_FALSE(row->IsVisible());
    row->FindChild("b")->SetVisible(true);
    EXPECT_TRUE(row->IsVisible());
    // b is now the only visible child, so it is packed to the start at 0 and does not return to
    // its authored 50.
    EXPECT_EQ(Along(*row, UIAutoArrange::ALIGN_VERT), (std::vector<float>{-1, 0, -1}));
}

// Every word goes through both parsers. A word that one of them does not know gives 0 there, which
// is expand for the method and vert for the type, so "End" yields 3 and 0. Letter case does not
// matter.
TEST_F(AutoArrangeTest, EnumerationWords)
{
    struct Case {
        const char* word;
        int32_t method;
        int32_t type;
    };
    const Case cases[] = {
        {"expand", 0, 0}, {"begin", 1, 0}, {"MIDDLE", 2, 0}, {"End", 3, 0},
        {"vert", 0, 0},   {"HORZ", 0, 1},  {"sideways", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIAutoArrange::ParseAlignMethod(c.word), c.method) << c.word;
        EXPECT_EQ(UIAutoArrange::ParseAlignType(c.word), c.type) << c.word;
    }
    EXPECT_STREQ(UIAutoArrange::AlignMethodName(3), "end");
    // The names are checked just outside their ranges as well: methods run from 0 to 3 and types
    // from 0 to 1, and other values give "unknown" where an array lookup would overrun.
    EXPECT_STREQ(UIAutoArrange::AlignMethodName(4), "unknown");
    EXPECT_STREQ(UIAutoArrange::AlignMethodName(-1), "unknown");
    EXPECT_STREQ(UIAutoArrange::AlignTypeName(1), "horz");
    EXPECT_STREQ(UIAutoArrange::AlignTypeName(2), "unknown");
}

TEST_F(AutoArrangeTest, KeysLoadAndSave)
{
    LuaChunk chunk("W = { Pos = {0, 0}, Size = {0.5, 0.5}, Tip = 'row tip', AlignMethod = 'MIDDLE',"
                   " AlignType = 'horz' }");
    ASSERT_TRUE(chunk.Ok());
    UIAutoarrangeWidget row(nullptr, "row");
    ASSERT_TRUE(row.Load(chunk.W()));
    EXPECT_EQ(row.GetAlignMethod(), UIAutoArrange::ALIGN_MIDDLE);
    EXPECT_EQ(row.GetAlignType(), UIAutoArrange::ALIGN_HORZ);
    // The saved text is run as a script again, so the check is on the values it defines and not on
    // its spacing or key order. "MIDDLE" comes back as "middle" because the word is written from
    // the stored value.
    LuaChunk saved(SaveText(row));
    ASSERT_TRUE(saved.Ok());
    auto w = saved.W();
    EXPECT_EQ(script::ScriptHelper::GetTableString(w, "AlignMethod", ""), "middle");
    EXPECT_EQ(script::ScriptHelper::GetTableString(w, "AlignType", ""), "horz");
    EXPECT_EQ(script::ScriptHelper::GetTableString(w, "Tip", ""), "row tip");

    // Unknown words do not make Load fail. The widget falls back to value 0 for both settings, and
    // saving then writes those defaults in place of the words it read.
    LuaChunk unknown("W = { AlignMethod = 'sideways', AlignType = 'diagonal' }");
    UIAutoarrangeWidget fallback(nullptr, "fallback");
    ASSERT_TRUE(fallback.Load(unknown.W()));
    LuaChunk fallbackSaved(SaveText(fallback));
    EXPECT_EQ(script::ScriptHelper::GetTableString(fallbackSaved.W(), "AlignMethod", ""), "expand");
    EXPECT_EQ(script::ScriptHelper::GetTableString(fallbackSaved.W(), "AlignType", ""), "vert");
}

// The arrangement is looked up by name, so a clone sharing the name would also share the measured
// children. Hiding b in the copy and a in the original shows that neither moves the other's
// children.
TEST_F(AutoArrangeTest, CloneKeepsAnArrangementOfItsOwn)
{
    UIAutoarrangeWidget* row = MakeRow(UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT);
    std::unique_ptr<UIWidget> clone(row->CloneTree());
    auto* copy = dynamic_cast<UIAutoarrangeWidget*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), UIWidget::KIND_AUTOARRANGE);
    EXPECT_EQ(copy->GetAlignMethod(), UIAutoArrange::ALIGN_BEGIN);
    EXPECT_NE(copy->GetArrangementName(), row->GetArrangementName());
    ASSERT_NE(copy->FindChild("b"), nullptr);
    copy->FindChild("b")->SetVisible(false);
    EXPECT_EQ(Along(*copy, UIAutoArrange::ALIGN_VERT), (std::vector<float>{0, -1, 50}));
    EXPECT_EQ(Along(*row, UIAutoArrange::ALIGN_VERT), (std::vector<float>{0, 50, 130}));
    row->FindChild("a")->SetVisible(false);
    EXPECT_EQ(Along(*copy, UIAutoArrange::ALIGN_VERT), (std::vector<float>{0, -1, 50}));
}

// d is added last but belongs second, so the measured list is ordered by position along the axis
// and not by when a child was added.
TEST_F(AutoArrangeTest, ChildAddedAtRunTimeIsMeasuredFromItsLayoutPosition)
{
    UIAutoarrangeWidget* row = MakeRow(UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT);
    row->FindChild("b")->SetVisible(false);
    // Authored between a and b; the arrangement is measured again with it.
    UIWidget* d = AddChild(*row, "d", {0.0625f, 44.0f * kArrangeUnit}, {0.1f, 4.0f * kArrangeUnit});
    const UIAutoArrange::ArrangeInfo* info = UIAutoArrange::Instance().Find(row->GetArrangementName());
    ASSERT_EQ(info->objects.size(), 4u);
    EXPECT_EQ(info->objects[1]->widget, d);
    // a 0..40, gap 4, d 44..48, (b hidden, measured: gap 2 then 40 after it), c.
    EXPECT_EQ(d->GetRelativeScreenPos().y / kArrangeUnit, 44.0f);
    // c stays at 50 for a new reason: it now follows d, at 48 plus d's gap of 2, where before it
    // followed a at 40 + 10.
    EXPECT_EQ(Along(*row, UIAutoArrange::ALIGN_VERT), (std::vector<float>{0, -1, 50}));
}

// Without the new measurement c would land at 40 + 40 = 80. With c stored at 150 the gap after b
// is 150 - 90 = 60, which gives 100.
TEST_F(AutoArrangeTest, StoredLayoutIsMeasuredAgainAtTheNextVisibilityChange)
{
    UIAutoarrangeWidget* row = MakeRow(UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT);
    UIWidget* c = row->FindChild("c");
    c->SetPosition({0.0625f, 150.0f * kArrangeUnit});
    c->StoreLayout();
    row->StoreLayout();
    row->FindChild("a")->SetVisible(false);
    // Measured again: the gap after b is now 60, not 40.
    EXPECT_EQ(Along(*row, UIAutoArrange::ALIGN_VERT), (std::vector<float>{-1, 0, 100}));
}

// Where c lands when b is hidden in a "begin" column: moving it there fires its mouse-over.
struct ArrangeHandlerCase {
    // The event callbacks are lambdas without captures, so they reach the row and the counter
    // through the object pointer given to SetEvent.
    UIAutoarrangeWidget* row = nullptr;
    int calls = 0;
};

// The handler changes the child list in the middle of an arranging pass. The pass has to survive
// that, and the new child must still be measured and placed once it is done.
TEST_F(AutoArrangeTest, ChildAddedByAHandlerWhileArrangingIsArrangedAfterwards)
{
    ArrangeHandlerCase handler;
    handler.row = MakeRow(UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT);
    // The mouse waits 70 units down, inside 50..90. b covers that spot first, and c covers it once
    // b is hidden and c moves up from 130.
    MoveMouse({0.35f, 0.125f + 70.0f * kArrangeUnit});
    handler.row->FindChild("c")->SetEvent(UIWidget::EVENT_MOUSE_OVER, &handler, [](void* object, int32_t, UIWidget*) {
        auto* h = static_cast<ArrangeHandlerCase*>(object);
        // Arranging again can move c and fire the event once more. Only the first call adds d,
        // which is also why the count is checked as at least 1.
        if (h->calls++ > 0) return;
        AddChild(*h->row, "d", {0.0625f, 200.0f * kArrangeUnit}, {0.1f, 40.0f * kArrangeUnit});
    });
    handler.row->FindChild("b")->SetVisible(false);
    EXPECT_GE(handler.calls, 1);
    ASSERT_NE(handler.row->FindChild("d"), nullptr);
    EXPECT_EQ(UIAutoArrange::Instance().Find(handler.row->GetArrangementName())->objects.size(), 4u);
    EXPECT_EQ(Along(*handler.row, UIAutoArrange::ALIGN_VERT), (std::vector<float>{0, -1, 50}));
    // c at 50, then its gap after (200 - 130 - 40 = 30).
    EXPECT_EQ(handler.row->FindChild("d")->GetRelativeScreenPos().y / kArrangeUnit, 120.0f);
}

// The handler deletes a child that the running pass has not reached yet, so the pass must not go
// on using a widget pointer it collected earlier.
TEST_F(AutoArrangeTest, ChildDeletedByAHandlerWhileArrangingIsPassedOver)
{
    ArrangeHandlerCase handler;
    handler.row = MakeRow(UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT);
    // Hiding a moves b up under the mouse; b's mouse-over deletes c before c is placed.
    MoveMouse({0.35f, 0.125f + 20.0f * kArrangeUnit});
    handler.row->FindChild("b")->SetEvent(UIWidget::EVENT_MOUSE_OVER, &handler, [](void* object, int32_t, UIWidget*) {
        auto* h = static_cast<ArrangeHandlerCase*>(object);
        ++h->calls;
        if (UIWidget* c = h->row->FindChild("c")) h->row->RemoveChild(c, true, true);
    });
    handler.row->FindChild("a")->SetVisible(false);
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(handler.row->FindChild("c"), nullptr);
    // Two objects remain, a and b: a hidden child stays in the arrangement, while a deleted one
    // leaves it.
    EXPECT_EQ(UIAutoArrange::Instance().Find(handler.row->GetArrangementName())->objects.size(), 2u);
    EXPECT_EQ(handler.row->FindChild("b")->GetRelativeScreenPos().y, 0.0f);
}

TEST_F(AutoArrangeTest, DestroyedWidgetLeavesNoArrangementBehind)
{
    UIAutoarrangeWidget* row = MakeRow(UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT);
    // The name is copied because the row no longer exists when it is looked up again.
    const std::string name = row->GetArrangementName();
    ASSERT_NE(UIAutoArrange::Instance().Find(name), nullptr);
    panel_->RemoveChild(row, true, true);
    EXPECT_EQ(UIAutoArrange::Instance().Find(name), nullptr);
}

// Adding to an unknown name creates nothing. Names match in any letter case, and adding the same
// widget twice or adding null leaves the list at one object.
TEST_F(AutoArrangeTest, RegistryIgnoresWhatItCannotArrange)
{
    UIAutoArrange& registry = UIAutoArrange::Instance();
    auto widget = MakeWidget("w", {0.0f, 0.0f}, {0.1f, 0.1f});
    registry.Add("no such arrangement", widget.get(), true);
    EXPECT_EQ(registry.Find("no such arrangement"), nullptr);

    ASSERT_TRUE(registry.Create("Test Row", UIAutoArrange::ALIGN_BEGIN, UIAutoArrange::ALIGN_VERT));
    registry.Add("test row", widget.get(), true);
    registry.Add("TEST ROW", widget.get(), true);
    registry.Add("test row", nullptr, true);
    ASSERT_NE(registry.Find("test row"), nullptr);
    EXPECT_EQ(registry.Find("test row")->objects.size(), 1u);

    ASSERT_TRUE(registry.Create("test row", UIAutoArrange::ALIGN_BEGIN, 2));
    registry.Add("test row", widget.get(), true);
    EXPECT_TRUE(registry.Find("test row")->objects.empty()) << "Create replaced it; type 2 takes nothing";
    // Measuring and arranging an empty list must be harmless.
    registry.Measure("test row");
    registry.Arrange("test row");
    // The registry is a single shared instance that outlives the test, so the entry made here has
    // to be taken out again.
    registry.Remove("test row");
    EXPECT_EQ(registry.Find("test row"), nullptr);
}

} // namespace
