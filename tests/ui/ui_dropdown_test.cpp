// Drop-down list and vertical slider: list offsets, opening and choosing through the UI
// manager's dispatch, captions, drawing, .ui keys and clones; vertical slider steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "widget_script.h"
#include "core/str_man.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"

namespace {

using widgetscript::At;
using widgetscript::Button;
using widgetscript::EventLog;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

using math::Vec2;
using ui::UIDropDown;
using ui::UIVerSlider;
using ui::UIWidget;
using widgetenv::BoxOf;

// Binary fractions throughout, so that edges compare exactly.
const Vec2 kDropPos(0.25f, 0.25f);
const Vec2 kDropSize(0.5f, 0.125f);

class DropDownTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        graphics_->Add("arrow.png", 64, 64);
        graphics_->Add("listbg.png", 64, 64);
        panel_ = AddScreenPanel();
    }

    UIDropDown* AddDropDown(const std::string& name, const Vec2& pos, const Vec2& size,
                            const std::vector<std::string>& options)
    {
        auto* drop = new UIDropDown(panel_, name);
        drop->Create(name, pos, size);
        EXPECT_TRUE(panel_->AddChild(drop));
        for (const std::string& option : options) drop->AddOption(option);
        drop->SetEvent(UIWidget::EVENT_SELECTED, &log_, &EventLog::Record);
        return drop;
    }

    void Press(const Vec2& at) { Manager().OnMousePress(Button(0), At(at)); }
    void Release(const Vec2& at) { Manager().OnMouseRelease(Button(0), At(at)); }
    void Click(const Vec2& at)
    {
        Press(at);
        Release(at);
    }

    std::vector<widgetenv::QuadBox> Draws() const
    {
        std::vector<widgetenv::QuadBox> out;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) out.push_back(BoxOf(*call));
        return out;
    }

    UIWidget* panel_ = nullptr;
    EventLog log_;
};

TEST_F(DropDownTest, OpenListIsLiftedToEndAtTheBottomButNeverAboveTheTop)
{
    struct Case {
        float top;
        int options;
        float offset;
    };
    const Case cases[] = {
        {0.25f, 3, 0.0f},     // ends at 0.75
        {0.5f, 3, 0.0f},      // ends exactly at the bottom edge
        {0.625f, 3, 0.125f},  // one row past it
        {0.25f, 7, 0.25f},    // lifted until the caption touches the top edge
        {0.125f, 8, 0.125f},  // would lift the caption off the screen: stops at the top
        {0.875f, 0, 0.0f},    // no options: only the caption row, which fits
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " options " << c.options);
        std::vector<std::string> options;
        for (int i = 0; i < c.options; ++i) options.push_back("o" + std::to_string(i));
        UIDropDown* drop = AddDropDown("d" + std::to_string(n++), {0.25f, c.top}, kDropSize, options);
        Click({0.5f, c.top + 0.0625f});
        ASSERT_TRUE(drop->IsOpen());
        EXPECT_EQ(Manager().GetDropDown(), drop);
        EXPECT_FLOAT_EQ(drop->GetListOffset().x, 0.0f);
        EXPECT_FLOAT_EQ(drop->GetListOffset().y, c.offset);
        // The caption row stays in place; the open hit area starts at top - offset.
        EXPECT_FLOAT_EQ(drop->GetScreenPosition().y, c.top);
        const float first = c.top - c.offset;
        const float last = first + 0.125f * static_cast<float>(c.options + 1);
        EXPECT_TRUE(drop->HitTest({0.25f, first}));
        EXPECT_TRUE(drop->HitTest({0.75f, last}));
        EXPECT_FALSE(drop->HitTest({0.5f, first - 0.001f}));
        EXPECT_FALSE(drop->HitTest({0.5f, last + 0.001f}));
        EXPECT_FALSE(drop->HitTest({0.751f, first}));
        drop->SetOpen(false);
        Manager().SetDropDown(nullptr);
        drop->Hide();
    }
}

TEST_F(DropDownTest, LiftedListIsDrawnOverTheCaptionRow)
{
    UIDropDown* drop = AddDropDown("d", {0.25f, 0.75f}, kDropSize, {"a", "b", "c"});
    drop->GetSprite(UIDropDown::kDropBackgroundSprite).Setup("listbg.png");
    Click({0.5f, 0.8f});
    ASSERT_TRUE(drop->IsOpen());
    ASSERT_FLOAT_EQ(drop->GetListOffset().y, 0.25f);

    graphics_->ClearCalls();
    // The manager draws its open drop-down's list after the panels.
    Manager().Render({0.0f, 0.0f}, 1.0f);
    const std::vector<widgetenv::QuadBox> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // From (0.25, 0.875 - 0.25) over 0.5 x 3 rows, on a 1024 x 512 screen.
    EXPECT_FLOAT_EQ(draws[0].x0, 256.0f);
    EXPECT_FLOAT_EQ(draws[0].x1, 768.0f);
    EXPECT_FLOAT_EQ(draws[0].y0, 320.0f);
    EXPECT_FLOAT_EQ(draws[0].y1, 512.0f);
    // Option i's box: indented by 5 % of the width, row i + 1 less the offset.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Vec2& origin = drop->GetOption(i)->GetAreaOrigin();
        EXPECT_FLOAT_EQ(origin.x, 0.25f + 0.025f);
        EXPECT_FLOAT_EQ(origin.y, 0.75f + 0.125f * static_cast<float>(i + 1) - 0.25f);
    }

    // Closed, or open without options, no list is drawn.
    drop->SetOpen(false);
    graphics_->ClearCalls();
    drop->Render(false);
    EXPECT_TRUE(Draws().empty());
    UIDropDown* empty = AddDropDown("e", kDropPos, kDropSize, {});
    empty->GetSprite(UIDropDown::kDropBackgroundSprite).Setup("listbg.png");
    empty->SetOpen(true);
    graphics_->ClearCalls();
    empty->Render(false);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DropDownTest, OpenListIsDrawnOverLaterPanelsOnceAndSelectFromCodeClosesIt)
{
    UIDropDown* drop = AddDropDown("d", kDropPos, kDropSize, {"a", "b"});
    drop->GetSprite(UIDropDown::kDropBackgroundSprite).Setup("listbg.png");
    UIWidget* cover = Manager().AddEmptyPanel("cover");
    cover->Create("cover", {0.0f, 0.0f}, {1.0f, 1.0f});
    GiveImage(*cover, UIWidget::kStateOff, "cover.png");
    Click({0.5f, 0.3f});
    ASSERT_TRUE(drop->IsOpen());

    graphics_->ClearCalls();
    Manager().Render({0.0f, 0.0f}, 1.0f);
    std::vector<widgetenv::QuadBox> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // The cover panel first, then the list below the caption row: 0.375 to 0.625 of 512.
    EXPECT_FLOAT_EQ(draws[0].y1, 512.0f);
    EXPECT_FLOAT_EQ(draws[1].y0, 192.0f);
    EXPECT_FLOAT_EQ(draws[1].y1, 320.0f);

    // Chosen from code while open: the caption changes and the list is gone.
    drop->Select(1, false);
    EXPECT_FALSE(drop->IsOpen());
    EXPECT_EQ(Manager().GetDropDown(), nullptr);
    EXPECT_EQ(drop->GetTextField().GetSourceText(), u"b");
    graphics_->ClearCalls();
    Manager().Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_TRUE(log_.events.empty());
}

TEST_F(DropDownTest, ReleaseOnAnOptionSelectsItOnceAndCloses)
{
    UIDropDown* drop = AddDropDown("d", kDropPos, kDropSize, {"red", "green", "blue"});
    // Rows: caption 0.25..0.375, options from 0.375 in steps of 0.125.
    struct Case {
        float y;
        int32_t selected;
    };
    const Case cases[] = {
        {0.376f, 0},
        {0.5f, 0},    // the shared edge belongs to the upper option
        {0.501f, 1},  // just inside the second row: never the option above
        {0.74f, 2},
        {0.75f, 2},   // the list's bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        log_.events.clear();
        Click({0.5f, 0.3f});
        ASSERT_TRUE(drop->IsOpen());
        ASSERT_EQ(Manager().GetDropDown(), drop);
        Click({0.3f, c.y});
        EXPECT_FALSE(drop->IsOpen());
        EXPECT_EQ(drop->GetSelected(), c.selected);
        EXPECT_EQ(log_.events, (std::vector<int32_t>{UIWidget::EVENT_SELECTED}));
        EXPECT_EQ(drop->GetTextField().GetSourceText(), drop->GetOption(c.selected)->GetText());
        EXPECT_EQ(Manager().GetDropDown(), nullptr);
    }
}

TEST_F(DropDownTest, ButtonTogglesWithoutSelectingAndAPressOutsideOnlyCloses)
{
    UIDropDown* drop = AddDropDown("d", kDropPos, kDropSize, {"red", "green"});
    drop->SetDropButton("arrow.png");
    // Linked size: a button one caption high, at the right end of the row.
    EXPECT_FLOAT_EQ(drop->GetDropButtonSize().x, 0.125f);
    EXPECT_FLOAT_EQ(drop->GetDropButtonSize().y, 0.125f);
    EXPECT_FLOAT_EQ(drop->GetDropButtonPos().x, 0.625f);
    EXPECT_FLOAT_EQ(drop->GetDropButtonPos().y, 0.25f);

    // The caption outside the button does not open the list.
    Click({0.5f, 0.3f});
    EXPECT_FALSE(drop->IsOpen());
    Click({0.625f, 0.3f});
    EXPECT_TRUE(drop->IsOpen());
    // The button's bottom edge is also option 0's top edge: options are tested first.
    Click({0.7f, 0.375f});
    EXPECT_FALSE(drop->IsOpen());
    EXPECT_EQ(log_.events.size(), 1u);
    log_.events.clear();

    Click({0.7f, 0.3f});
    ASSERT_TRUE(drop->IsOpen());
    Click({0.7f, 0.3f});
    EXPECT_FALSE(drop->IsOpen());
    EXPECT_TRUE(log_.events.empty());
    EXPECT_EQ(drop->GetSelected(), 0);

    // Open again, then a press outside closes it and reaches nothing else.
    Click({0.7f, 0.3f});
    ASSERT_TRUE(drop->IsOpen());
    Press({0.1f, 0.9f});
    EXPECT_FALSE(drop->IsOpen());
    EXPECT_EQ(Manager().GetDropDown(), nullptr);
    EXPECT_TRUE(log_.events.empty());
    // The selection survives closing and reopening.
    Click({0.7f, 0.3f});
    Click({0.5f, 0.6f});
    EXPECT_EQ(drop->GetSelected(), 1);
    Click({0.7f, 0.3f});
    Click({0.7f, 0.3f});
    EXPECT_EQ(drop->GetSelected(), 1);
}

TEST_F(DropDownTest, ButtonFollowsMovesAndAMissingImageMakesTheWholeWidgetTheButton)
{
    UIDropDown* drop = AddDropDown("d", kDropPos, kDropSize, {"a"});
    drop->SetDropButton("arrow.png");
    drop->SetPosition({0.125f, 0.5f});
    EXPECT_FLOAT_EQ(drop->GetDropButtonPos().x, 0.5f);
    EXPECT_FLOAT_EQ(drop->GetDropButtonPos().y, 0.5f);
    panel_->SetPosition({0.125f, 0.0f});
    EXPECT_FLOAT_EQ(drop->GetDropButtonPos().x, 0.625f);
    // A panel fitted to a wider screen widens its widgets: the button keeps to the right end
    // and a click there still opens the list.
    drop->SetSize({0.75f, kDropSize.y});
    EXPECT_FLOAT_EQ(drop->GetDropButtonPos().x, 0.875f);
    Click({0.9f, 0.55f});
    EXPECT_TRUE(drop->IsOpen());
    Click({0.9f, 0.55f});
    EXPECT_FALSE(drop->IsOpen());

    {
        testsupport::ScopedLogCapture log;
        drop->SetDropButton("missing.png");
        EXPECT_TRUE(log.Contains("missing.png"));
    }
    EXPECT_FLOAT_EQ(drop->GetDropButtonPos().x, drop->GetScreenPosition().x);
    EXPECT_FLOAT_EQ(drop->GetDropButtonSize().x, 0.75f);
    graphics_->ClearCalls();
    EXPECT_TRUE(drop->Render(false));
    EXPECT_TRUE(Draws().empty());
    Click(drop->GetScreenPosition() + Vec2(0.01f, 0.01f));
    EXPECT_TRUE(drop->IsOpen());

    // Never given a button: the same.
    UIDropDown* plain = AddDropDown("p", {0.25f, 0.0f}, kDropSize, {"a"});
    Press({0.9f, 0.9f});
    Click(plain->GetScreenPosition() + Vec2(0.01f, 0.01f));
    EXPECT_TRUE(plain->IsOpen());
}

TEST_F(DropDownTest, CaptionFollowsTheFirstOptionAndTheSelectionUnlessCovered)
{
    lang::StrMan::GetInstance().AddText("dropdown_test_red", u"Red");
    lang::StrMan::GetInstance().AddText("dropdown_test_blue", u"Blue");
    UIDropDown* drop = AddDropDown("d", kDropPos, kDropSize, {});
    EXPECT_EQ(drop->GetSelected(), -1);
    drop->AddOption("dropdown_test_red");
    drop->AddOption("dropdown_test_blue");
    EXPECT_EQ(drop->GetSelected(), 0);
    EXPECT_EQ(drop->GetOption(0)->GetText(), u"Red");
    EXPECT_EQ(drop->GetOptionSourceText(0), u"dropdown_test_red");
    EXPECT_EQ(drop->GetTextField().GetSourceText(), u"Red");

    // Original text: the caption is given the key.
    drop->SetUseOrigText(true);
    drop->Select(1, false);
    EXPECT_EQ(drop->GetTextField().GetSourceText(), u"dropdown_test_blue");
    EXPECT_TRUE(log_.events.empty());
    drop->SetUseOrigText(false);
    drop->Select(0, true);
    EXPECT_EQ(drop->GetTextField().GetSourceText(), u"Red");
    EXPECT_EQ(log_.events.size(), 1u);

    // An index outside the options is stored but changes no caption.
    for (int32_t index : {-1, 2}) {
        drop->Select(index, false);
        EXPECT_EQ(drop->GetSelected(), index);
        EXPECT_EQ(drop->GetTextField().GetSourceText(), u"Red");
    }

    // Covers completely: neither selecting nor setting the text changes the caption.
    drop->SetCoversCompletely(true);
    drop->Select(1, false);
    drop->SetText("other");
    drop->SetTextW(u"other");
    EXPECT_EQ(drop->GetTextField().GetSourceText(), u"Red");
}

TEST_F(DropDownTest, LoadReadsOptionsBeforeTheFlagsAndSaveEscapesThem)
{
    graphics_->Add("cap.png", 64, 16);
    LuaChunk chunk(
        "W = { Type = 'dropdown', Name = 'd', Pos = {0.25, 0.25}, Size = {0.5, 0.125}, Tip = 'pick',"
        " Options = { 'first \"one\"', 5, {}, 'back\\\\slash\\nline', 'last' },"
        " UseOrigText = 1, LinkedSize = 0, DropButton = 'arrow.png', DropBG = 'listbg.png' }");
    ASSERT_TRUE(chunk.Ok());
    ui::WidgetMaker maker = ui::FindWidgetMaker("DropDown");
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<UIWidget> widget(maker(nullptr));
    ASSERT_EQ(widget->GetKind(), UIWidget::KIND_DROPDOWN);
    ASSERT_TRUE(widget->Load(chunk.W()));
    auto* drop = static_cast<UIDropDown*>(widget.get());
    ASSERT_EQ(drop->GetOptionCount(), 3);
    EXPECT_EQ(drop->GetOptionSourceText(0), u"first \"one\"");
    EXPECT_EQ(drop->GetOptionSourceText(1), u"back\\slash\nline");
    EXPECT_EQ(drop->GetOptionSourceText(2), u"last");
    EXPECT_TRUE(drop->GetUseOrigText());
    EXPECT_FALSE(drop->GetLinkedSize());
    EXPECT_FALSE(drop->GetCoversCompletely());
    EXPECT_TRUE(drop->HasDrawableImage());
    // Not linked: the button has the image's own size (64 x 64 pixels of 1024 x 512).
    EXPECT_FLOAT_EQ(drop->GetDropButtonSize().x, 0.0625f);
    EXPECT_FLOAT_EQ(drop->GetDropButtonSize().y, 0.125f);

    const std::string text = SaveText(*drop);
    LuaChunk again(text);
    ASSERT_TRUE(again.Ok()) << text;
    UIDropDown copy(nullptr, "");
    ASSERT_TRUE(copy.Load(again.W()));
    ASSERT_EQ(copy.GetOptionCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(copy.GetOptionSourceText(i), drop->GetOptionSourceText(i));
    EXPECT_TRUE(copy.GetUseOrigText());
    EXPECT_FALSE(copy.GetLinkedSize());
    EXPECT_EQ(copy.GetSprite(UIDropDown::kDropButtonSprite).name, "arrow.png");
    EXPECT_EQ(copy.GetSprite(UIDropDown::kDropBackgroundSprite).name, "listbg.png");
    EXPECT_EQ(copy.GetTip(), "pick");
    EXPECT_EQ(SaveText(copy), text);
}

TEST_F(DropDownTest, CloneKeepsOptionsSelectionAndOpenFlag)
{
    UIDropDown* drop = AddDropDown("d", {0.25f, 0.75f}, kDropSize, {"a", "b", "c"});
    drop->SetDropButton("arrow.png");
    drop->Select(2, false);
    Click({0.7f, 0.8f});
    ASSERT_TRUE(drop->IsOpen());
    ASSERT_GT(drop->GetListOffset().y, 0.0f);
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        drop->SetOpen(open);
        std::unique_ptr<UIWidget> widget(drop->Clone());
        auto* clone = dynamic_cast<UIDropDown*>(widget.get());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetKind(), UIWidget::KIND_DROPDOWN);
        EXPECT_EQ(clone->IsOpen(), open);
        EXPECT_EQ(clone->GetSelected(), 2);
        ASSERT_EQ(clone->GetOptionCount(), 3);
        EXPECT_EQ(clone->GetOptionSourceText(1), u"b");
        EXPECT_EQ(clone->GetOption(1)->GetOwner(), clone);
        EXPECT_EQ(clone->GetTextField().GetSourceText(), u"c");
        EXPECT_FLOAT_EQ(clone->GetDropButtonPos().x, drop->GetDropButtonPos().x);
        EXPECT_FLOAT_EQ(clone->GetDropButtonSize().y, drop->GetDropButtonSize().y);
        EXPECT_FLOAT_EQ(clone->GetListOffset().y, 0.0f);
    }
}

TEST_F(DropDownTest, DeletingTheOpenDropDownLeavesTheManagerNothingToCall)
{
    UIDropDown* drop = AddDropDown("d", kDropPos, kDropSize, {"a", "b"});
    Click({0.5f, 0.3f});
    ASSERT_EQ(Manager().GetDropDown(), drop);
    panel_->RemoveChild(drop, true, true);
    EXPECT_EQ(Manager().GetDropDown(), nullptr);
    Click({0.5f, 0.3f});
}

// ---- Vertical slider ------------------------------------------------------------------------------

class VerSliderTest : public DropDownTest {};

TEST_F(VerSliderTest, StepsRunDownTheTrackThroughTheDispatch)
{
    graphics_->Add("knob.png", 64, 64);
    auto* slider = new UIVerSlider(panel_, "v");
    slider->Create("v", {0.5f, 0.25f}, {0.0625f, 0.5f});
    slider->SetKnobImage("knob.png");
    ASSERT_TRUE(panel_->AddChild(slider));
    slider->SetEvent(UIWidget::EVENT_SLIDER_CHANGE, &log_, &EventLog::Record);
    EXPECT_TRUE(slider->IsVertical());
    EXPECT_EQ(slider->GetKind(), UIWidget::KIND_VERSLIDER);
    slider->SetStepCount(5);

    struct Case {
        float y;
        float raw;
        float stepped;
    };
    const Case cases[] = {
        {0.25f, 0.0f, 0.0f},    // the top end
        {0.34375f, 0.1875f, 0.25f},
        {0.28125f, 0.0625f, 0.0f},
        {0.3125f, 0.125f, 0.25f},  // halfway between two steps: the next one
        {0.5625f, 0.625f, 0.75f},
        {0.75f, 1.0f, 1.0f},    // the bottom end
        {0.9f, 1.0f, 1.0f},     // past it, still held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        log_.events.clear();
        Press({0.53f, 0.5f});
        Manager().OnMouseClick(Button(0), At({0.2f, c.y}));  // x does not matter while held
        EXPECT_FLOAT_EQ(slider->GetValue(true), c.raw);
        EXPECT_FLOAT_EQ(slider->GetValue(false), c.stepped);
        Release({0.2f, c.y});
        EXPECT_EQ(Manager().GetCaptureWidget(), nullptr);
        EXPECT_EQ(log_.events, (std::vector<int32_t>{18, 18}));
    }

    // The hit area stretches along y by half the knob, not along x.
    const float halfKnob = slider->GetKnobSize().y * 0.5f;
    ASSERT_GT(halfKnob, 0.0f);
    EXPECT_TRUE(slider->HitTest({0.53f, 0.25f - halfKnob}));
    EXPECT_FALSE(slider->HitTest({0.53f, 0.25f - halfKnob - 0.001f}));
    EXPECT_FALSE(slider->HitTest({0.5f - 0.001f, 0.5f}));

    // The knob is drawn centred across the track on its stepped value.
    slider->SetValue(0.6f);
    graphics_->ClearCalls();
    slider->Render(false);
    const std::vector<widgetenv::QuadBox> draws = Draws();
    ASSERT_FALSE(draws.empty());
    const widgetenv::QuadBox& knob = draws.back();
    EXPECT_FLOAT_EQ((knob.y0 + knob.y1) * 0.5f, (0.25f + 0.5f * 0.5f) * 512.0f);
    EXPECT_FLOAT_EQ((knob.x0 + knob.x1) * 0.5f, (0.5f + 0.03125f) * 1024.0f);

    std::unique_ptr<UIWidget> widget(slider->Clone());
    auto* clone = dynamic_cast<UIVerSlider*>(widget.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_VERSLIDER);
    EXPECT_FLOAT_EQ(clone->GetValue(true), 0.6f);
    EXPECT_EQ(clone->GetStepCount(), 5);
    EXPECT_NE(ui::FindWidgetMaker("VerSlider"), nullptr);
}

}  // namespace
