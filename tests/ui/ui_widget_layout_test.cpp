// Widget layout: snap modes and the rectangles handed to children, KeepInside and its event,
// stored and restored layouts, fitting the text scale and sizing a widget to its text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "text/fake_font.h"
#include "text/font_manager.h"
#include "support/widget_event_counter.h"
#include "widget_env.h"

namespace {

using testsupport::CountWidgetEvent;
using ui::UIWidget;

class WidgetLayoutTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        FontManager::GetInstance().SetDefaultFont(&font_);
    }
    void TearDown() override
    {
        FontManager::GetInstance().SetDefaultFont(nullptr);
        WidgetEnv::TearDown();
    }

    // The width and height of a text at scale 1 as the fit measures it, in a full-screen box.
    math::Vec2 Measure(const std::u16string& text)
    {
        math::Vec2 where;
        math::Vec2 size;
        font_.MeasureText(text, {1.0f, 1.0f}, where, size, 0x2040, nullptr);
        return size;
    }

    FakeFont font_;
};

TEST_F(WidgetLayoutTest, SnapModesPlaceTheWidgetInTheRectangle)
{
    // Rectangle 0.1..0.9 on both axes; widget 0.2 x 0.1 at (0.3, 0.3).
    struct Case {
        const char* horz;
        const char* vert;
        math::Vec2 offset;
        math::Vec2 position;
        math::Vec2 size;
        bool moved;
    };
    const Case cases[] = {
        {"none", "none", {0.0f, 0.0f}, {0.3f, 0.3f}, {0.2f, 0.1f}, false},
        {"left", "top", {0.0f, 0.0f}, {0.1f, 0.1f}, {0.2f, 0.1f}, true},
        {"right", "none", {0.0f, 0.0f}, {0.7f, 0.3f}, {0.2f, 0.1f}, true},
        {"center", "center", {0.05f, -0.05f}, {0.45f, 0.4f}, {0.2f, 0.1f}, true},
        {"none", "bottom", {0.0f, 0.0f}, {0.3f, 0.8f}, {0.2f, 0.1f}, true},
        {"fill", "none", {0.0f, 0.0f}, {0.1f, 0.3f}, {0.8f, 0.1f}, true},
        {"full", "fill", {0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, true},  // "full" fills by the screen
        {"bogus", "none", {0.0f, 0.0f}, {0.3f, 0.3f}, {0.2f, 0.1f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.horz) + "/" + c.vert);
        int moved = 0;
        auto widget = MakeWidget("w", {0.3f, 0.3f}, {0.2f, 0.1f});
        widget->SetEvent(UIWidget::EVENT_LAYOUT_MOVED, &moved, &CountWidgetEvent);
        widget->SetSnap(UIWidget::ParseSnapHorz(c.horz), UIWidget::ParseSnapVert(c.vert));
        widget->Rescale({0.1f, 0.1f}, {0.9f, 0.9f}, true, c.offset);
        EXPECT_NEAR(widget->GetScreenPosition().x, c.position.x, 1e-6f);
        EXPECT_NEAR(widget->GetScreenPosition().y, c.position.y, 1e-6f);
        EXPECT_NEAR(widget->GetSize().x, c.size.x, 1e-6f);
        EXPECT_NEAR(widget->GetSize().y, c.size.y, 1e-6f);
        EXPECT_EQ(moved, c.moved ? 1 : 0);
    }
}

TEST_F(WidgetLayoutTest, ExpandCoversTheScreenKeepingTheAspect)
{
    struct Case {
        math::Vec2 size;
        math::Vec2 position;
        math::Vec2 newSize;
        bool moved;
    };
    const Case cases[] = {
        {{0.8f, 0.5f}, {-0.3f, 0.0f}, {1.6f, 1.0f}, true},
        {{0.5f, 0.8f}, {0.0f, -0.3f}, {1.0f, 1.6f}, true},
        {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, true},   // equal factors: scaled by that one
        {{2.0f, 1.5f}, {-0.5f, -0.25f}, {2.0f, 1.5f}, true}, // larger than the screen: centred
        {{0.0f, 0.0f}, {0.2f, 0.2f}, {0.0f, 0.0f}, false},   // nothing to scale
        {{0.0f, 0.5f}, {0.5f, 0.0f}, {0.0f, 1.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
        int moved = 0;
        auto widget = MakeWidget("w", {0.2f, 0.2f}, c.size);
        widget->SetEvent(UIWidget::EVENT_LAYOUT_MOVED, &moved, &CountWidgetEvent);
        widget->SetSnap(UIWidget::SNAP_EXPAND, UIWidget::SNAP_NONE);
        widget->Rescale({0.3f, 0.3f}, {0.6f, 0.6f}, true, {0.1f, 0.1f});
        EXPECT_NEAR(widget->GetScreenPosition().x, c.position.x, 1e-6f);
        EXPECT_NEAR(widget->GetScreenPosition().y, c.position.y, 1e-6f);
        EXPECT_NEAR(widget->GetSize().x, c.newSize.x, 1e-6f);
        EXPECT_NEAR(widget->GetSize().y, c.newSize.y, 1e-6f);
        EXPECT_EQ(moved, c.moved ? 1 : 0);
    }
}

TEST_F(WidgetLayoutTest, ChildrenAreFittedToTheParentCutToTheRectangle)
{
    // A child in mode "right" (width 0.05) shows the right edge of the rectangle it was given.
    struct Case {
        const char* name;
        bool floating;
        bool animated;
        math::Vec2 parentPos;
        float childRight;  // the right edge handed to the grandchild
    };
    const Case cases[] = {
        // Parent 0.2..0.6 inside 0..1: cut to the parent.
        {"plain", false, false, {0.2f, 0.2f}, 0.6f},
        // Floating parent 0.7..1.1: not moved, rectangle cut to the screen.
        {"floating", true, false, {0.7f, 0.2f}, 1.0f},
        // Animated parent hands its own rectangle, even beyond the screen.
        {"animated", false, true, {0.7f, 0.2f}, 1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = MakeWidget("parent", c.parentPos, {0.4f, 0.4f});
        parent->SetFloating(c.floating);
        parent->SetAnimated(c.animated);
        UIWidget* child = AddChild(*parent, "child", {0.0f, 0.0f}, {0.05f, 0.05f});
        child->SetSnap(UIWidget::SNAP_MAX, UIWidget::SNAP_NONE);
        parent->Rescale({0.0f, 0.0f}, {1.0f, 1.0f}, true, {0.0f, 0.0f});
        EXPECT_NEAR(parent->GetScreenPosition().x, c.parentPos.x, 1e-6f);
        EXPECT_NEAR(child->GetScreenPosition().x + 0.05f, c.childRight, 1e-6f);
        EXPECT_EQ(child->IsAnimated(), c.animated);
    }

    // A child partly outside its parent hands on the part inside the parent.
    auto parent = MakeWidget("parent", {0.2f, 0.2f}, {0.4f, 0.4f});
    UIWidget* child = AddChild(*parent, "child", {0.3f, 0.0f}, {0.3f, 0.1f});  // 0.5..0.8
    UIWidget* grandchild = AddChild(*child, "grandchild", {0.0f, 0.0f}, {0.05f, 0.05f});
    grandchild->SetSnap(UIWidget::SNAP_MAX, UIWidget::SNAP_NONE);
    parent->Rescale({0.0f, 0.0f}, {1.0f, 1.0f}, true, {0.0f, 0.0f});
    EXPECT_NEAR(grandchild->GetScreenPosition().x, 0.55f, 1e-6f);

    // Without recursion the children stay.
    grandchild->SetPosition({0.0f, 0.0f});
    parent->Rescale({0.0f, 0.0f}, {1.0f, 1.0f}, false, {0.0f, 0.0f});
    EXPECT_NEAR(grandchild->GetScreenPosition().x, 0.5f, 1e-6f);
}

TEST_F(WidgetLayoutTest, KeepInsideMovesIntoTheRectangleAndFiresEvent34)
{
    struct Case {
        math::Vec2 position;
        math::Vec2 size;
        math::Vec2 expected;
        bool moved;
    };
    // Rectangle 0.125..0.875: every sum below is exact in floats.
    const Case cases[] = {
        {{0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.25f}, false},
        {{0.0f, 0.25f}, {0.25f, 0.25f}, {0.125f, 0.25f}, true},
        {{0.75f, 0.8125f}, {0.25f, 0.25f}, {0.625f, 0.625f}, true},
        {{0.0f, 0.0f}, {0.875f, 0.875f}, {0.125f, 0.125f}, true},   // larger: the left and top edges win
        {{0.5f, 0.5f}, {0.875f, 0.875f}, {0.125f, 0.125f}, true},   // also when it starts inside
        {{0.625f, 0.625f}, {0.25f, 0.25f}, {0.625f, 0.625f}, false}, // flush with the far edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        int moved = 0;
        auto widget = MakeWidget("w", c.position, c.size);
        widget->SetEvent(UIWidget::EVENT_LAYOUT_MOVED, &moved, &CountWidgetEvent);
        EXPECT_EQ(widget->KeepInside({0.125f, 0.125f}, {0.875f, 0.875f}), c.moved);
        EXPECT_NEAR(widget->GetScreenPosition().x, c.expected.x, 1e-6f);
        EXPECT_NEAR(widget->GetScreenPosition().y, c.expected.y, 1e-6f);
        EXPECT_EQ(moved, c.moved ? 1 : 0);
    }
    // Without a window handler the screen is the whole rectangle.
    auto off = MakeWidget("off", {-0.1f, 0.95f}, {0.2f, 0.2f});
    EXPECT_TRUE(off->KeepOnScreen());
    EXPECT_NEAR(off->GetScreenPosition().x, 0.0f, 1e-6f);
    EXPECT_NEAR(off->GetScreenPosition().y, 0.8f, 1e-6f);
}

TEST_F(WidgetLayoutTest, EventStringOfEvent34RunsThroughTheConsole)
{
    auto widget = MakeWidget("w", {0.0f, 0.0f}, {0.2f, 0.2f});
    widget->SetEventString(UIWidget::EVENT_LAYOUT_MOVED, "Moved()");
    widget->KeepInside({0.1f, 0.1f}, {0.9f, 0.9f});
    EXPECT_EQ(console_.commands, (std::vector<std::string>{"Moved()"}));
}

TEST_F(WidgetLayoutTest, StoredLayoutIsRestoredThroughTheTree)
{
    auto panel = MakeWidget("panel", {0.1f, 0.1f}, {0.6f, 0.6f});
    UIWidget* child = AddChild(*panel, "child", {0.2f, 0.1f}, {0.1f, 0.1f});
    panel->StoreLayout();
    child->StoreLayout();
    EXPECT_NEAR(child->GetLayoutPosition().x, 0.2f, 1e-6f);

    panel->SetSnap(UIWidget::SNAP_FULL, UIWidget::SNAP_FULL);
    panel->Rescale({0.0f, 0.0f}, {1.0f, 1.0f}, true, {0.0f, 0.0f});
    child->SetSize({0.3f, 0.3f});
    ASSERT_NEAR(panel->GetSize().x, 1.0f, 1e-6f);

    panel->RestoreLayout();
    EXPECT_NEAR(panel->GetScreenPosition().x, 0.1f, 1e-6f);
    EXPECT_NEAR(panel->GetSize().x, 0.6f, 1e-6f);
    EXPECT_NEAR(child->GetScreenPosition().x, 0.3f, 1e-6f);
    EXPECT_NEAR(child->GetScreenPosition().y, 0.2f, 1e-6f);
    EXPECT_NEAR(child->GetSize().x, 0.1f, 1e-6f);
}

TEST_F(WidgetLayoutTest, AutofitShrinksTextBetweenItsFloorAndTheAuthoredScale)
{
    const std::u16string text = u"XXXXXXXXXX";
    const float w = Measure(text).x;
    ASSERT_GT(w, 0.0f);
    const float border = ui::UITextField::kDefaultBorder;
    struct Case {
        const char* name;
        float available;  // width inside the borders
        float expected;
    };
    const Case cases[] = {
        {"fits", w * 1.5f, 1.0f},
        {"twice too wide", w * 0.5f, w * 0.5f / (w + 0.005f)},
        {"far too wide", w * 0.1f, 0.3f},  // never below 30% of the authored scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = MakeWidget("label", {0.1f, 0.1f}, {c.available + 2.0f * border, 0.2f});
        label->GetTextField().SetLocalize(false);
        label->SetFont("fake");
        label->SetAutofit(UIWidget::AUTOFIT_SINGLE);
        label->SetTextW(text);
        EXPECT_NEAR(label->GetFontScale(), c.expected, 1e-4f);
    }
}

// Each refit has its own floor: re-applying the font keeps 30% of the authored scale, storing
// and restoring a layout go down to 0.25. The text is ten times too wide for the label and its
// authored scale is 2.
TEST_F(WidgetLayoutTest, FontRefreshAndLayoutStoreAndRestoreRefitWithTheirOwnFloors)
{
    const std::u16string text = u"XXXXXXXXXX";
    const float w = Measure(text).x;
    ASSERT_GT(w, 0.0f);
    const float border = ui::UITextField::kDefaultBorder;
    struct Case {
        const char* name;
        void (*trigger)(UIWidget&);
        float expected;
    };
    const Case cases[] = {
        {"font refreshed", [](UIWidget& l) { l.RefreshFont(); }, 0.6f},
        {"layout stored", [](UIWidget& l) { l.StoreLayout(); }, 0.25f},
        {"layout restored", [](UIWidget& l) { l.RestoreLayout(); }, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = MakeWidget("label", {0.1f, 0.1f}, {w * 0.1f + 2.0f * border, 0.2f});
        label->GetTextField().SetLocalize(false);
        label->SetFont("fake");
        label->SetFontScale(2.0f);
        label->StoreLayout();  // authored scale 2; autofit is still off
        ASSERT_FLOAT_EQ(label->GetLayoutFontScale(), 2.0f);
        label->SetAutofit(UIWidget::AUTOFIT_SINGLE);
        label->GetTextField().SetText(text);  // no refit yet
        ASSERT_FLOAT_EQ(label->GetFontScale(), 2.0f);
        c.trigger(*label);
        EXPECT_NEAR(label->GetFontScale(), c.expected, 1e-5f);
    }
}

TEST_F(WidgetLayoutTest, MultiLineAutofitTakesTheSquareRootOfTheHeightShortfall)
{
    const std::u16string text = u"XX";
    const math::Vec2 size = Measure(text);
    ASSERT_GT(size.y, 0.0f);
    const float border = ui::UITextField::kDefaultBorder;
    auto label = MakeWidget("label", {0.1f, 0.1f}, {size.x * 4.0f + 2.0f * border, size.y / 4.0f});
    label->GetTextField().SetLocalize(false);
    label->SetFont("fake");
    label->SetAutofit(UIWidget::AUTOFIT_MULTI);
    label->SetTextW(text);
    EXPECT_NEAR(label->GetFontScale(), 0.5f, 1e-3f);

    // A scale that could only be 0 or less keeps the authored scale: the field would ignore every
    // later change.
    auto narrow = MakeWidget("narrow", {0.1f, 0.1f}, {border, 0.2f});
    narrow->GetTextField().SetLocalize(false);
    narrow->SetFont("fake");
    narrow->SetAutofit(UIWidget::AUTOFIT_SINGLE);
    narrow->FitTextScale(true, 0.0f, 1.0f);  // no text yet: nothing happens
    narrow->GetTextField().SetText(text);
    narrow->FitTextScale(true, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(narrow->GetFontScale(), 1.0f);
    narrow->SetFontScale(0.5f);
    EXPECT_FLOAT_EQ(narrow->GetFontScale(), 0.5f);
}

TEST_F(WidgetLayoutTest, SizeToTextKeepsTheFixedSide)
{
    const float border = ui::UITextField::kDefaultBorder;
    auto tip = MakeWidget("tip", {0.1f, 0.1f}, {0.3f, 0.05f});
    tip->GetTextField().SetLocalize(false);
    tip->SetFont("fake");
    tip->SizeToText(true, 0.0f, false);  // empty text: unchanged
    EXPECT_FLOAT_EQ(tip->GetSize().y, 0.05f);

    tip->SetText("XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX");
    tip->SizeToText(true, 0.0f, false);
    const math::Vec2 textSize = tip->GetTextField().GetTextSize();
    ASSERT_GT(textSize.y, 0.0f);
    EXPECT_FLOAT_EQ(tip->GetSize().x, 0.3f);
    EXPECT_NEAR(tip->GetSize().y, textSize.y + 2.0f * border, 1e-6f);

    struct Case {
        float margin;
        bool additive;
        float extra;  // added to the height
        float factor; // multiplies the height
    };
    const Case cases[] = {{0.1f, true, 0.1f, 1.0f}, {0.5f, false, 0.0f, 1.5f}, {-1.0f, true, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        tip->SizeToText(true, c.margin, c.additive);
        EXPECT_NEAR(tip->GetSize().y, (textSize.y + 2.0f * border) * c.factor + c.extra, 1e-5f);
    }
}

}  // namespace
