// Sliders: stepped values, the stretched hit area, pointer and wheel input through the UI
// manager's dispatch (capture, follow, events), knob placement and fitting, .ui keys and clones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "widget_script.h"
#include "core/file_io.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"

namespace {

using widgetscript::At;
using widgetscript::Button;
using widgetscript::EventLog;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

using math::Vec2;
using ui::UISlider;
using ui::UIWidget;
using widgetenv::BoxOf;

// The track spans x 0.25..0.75 at y 0.25..0.3125; the 64 x 64 knob is 0.0625 x 0.125.
const Vec2 kTrackPos(0.25f, 0.25f);
// A pointer x maps to a value as (x - 0.25) / 0.5, clamped to 0..1, so x 0.375 gives 0.25 and x
// 0.625 gives 0.75. The expected values in the drag tests come from this.
const Vec2 kTrackSize(0.5f, 0.0625f);
// A point on the track at value 0.5. Its y of 0.28 lies inside 0.25..0.3125, so a press here hits
// any slider made with the default placement.
const Vec2 kMid(0.5f, 0.28f);

// Fixture with one screen panel and one event log shared by every slider that AddSlider makes. A
// test that uses several sliders has to clear the log and hide the earlier slider, because they
// record into the same list and may lie on the same spot.
class SliderTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        // The pictures have to be registered before a slider asks for them, since the knob takes
        // its size from its image: 64 x 64 pixels on the 1024 x 512 screen.
        graphics_->Add("track.png", 64, 16);
        graphics_->Add("knob.png", 64, 64);
        panel_ = AddScreenPanel();
    }

    // Gives back a slider that is already a child of the panel, so the manager's dispatch can
    // reach it. Its knob is set and three events go to the log: 18 for a value change, 14 for a
    // left release and 15 for a right release.
    UISlider* AddSlider(const std::string& name, const Vec2& pos = kTrackPos, const Vec2& size = kTrackSize)
    {
        auto* slider = new UISlider(panel_, name);
        slider->Create(name, pos, size);
        slider->SetKnobImage("knob.png");
        EXPECT_TRUE(panel_->AddChild(slider));
        for (int32_t e : {UIWidget::EVENT_SLIDER_CHANGE, UIWidget::EVENT_LMB_RELEASE, UIWidget::EVENT_RMB_RELEASE}) {
            slider->SetEvent(e, &log_, &EventLog::Record);
        }
        return slider;
    }

    // These helpers go through the manager instead of calling the slider, so hit testing and
    // capture decide who gets the input. Held stands for one frame with the button down, which the
    // manager receives as OnMouseClick.
    void Press(const Vec2& at, int32_t button = 0) { Manager().OnMousePress(Button(button), At(at)); }
    void Held(const Vec2& at, int32_t button = 0) { Manager().OnMouseClick(Button(button), At(at)); }
    void Release(const Vec2& at, int32_t button = 0) { Manager().OnMouseRelease(Button(button), At(at)); }
    void Wheel(int32_t notches, const Vec2& at) { Manager().OnMouseWheel(notches, At(at)); }

    // Boxes of the quads drawn since the last ClearCalls, in pixels and in drawing order. The
    // slider draws its knob last, so tests take back() as the knob and must clear the calls before
    // rendering.
    std::vector<widgetenv::QuadBox> Draws() const
    {
        std::vector<widgetenv::QuadBox> out;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) out.push_back(BoxOf(*call));
        return out;
    }

    UIWidget* panel_ = nullptr;
    EventLog log_;
};

TEST_F(SliderTest, StoredValueIsClampedAndStepsApplyWhenRead)
{
    auto slider = std::make_unique<UISlider>(nullptr, "s");
    struct Case {
        float set;
        int32_t steps;
        float raw;
        float read;
    };
    // With n > 1 steps the value read is round(v * (n - 1)) / (n - 1). For 5 steps, 0.6 * 4 = 2.4
    // rounds to 2 and reads 0.5, while 0.63 * 4 = 2.52 rounds to 3 and reads 0.75. A half rounds
    // up, as 0.5 with 2 steps shows. One step always reads 0.5, zero or negative counts turn
    // stepping off, and NaN is stored as 0.
    const Case cases[] = {
        {1.5f, 0, 1.0f, 1.0f},
        {-0.2f, 0, 0.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f, 0.0f},
        {0.6f, 0, 0.6f, 0.6f},
        {0.1f, 1, 0.1f, 0.5f},
        {0.9f, 1, 0.9f, 0.5f},
        {0.6f, 5, 0.6f, 0.5f},
        {0.63f, 5, 0.63f, 0.75f},
        {0.49f, 2, 0.49f, 0.0f},
        {0.5f, 2, 0.5f, 1.0f},
        {0.3f, -3, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " steps " << c.steps);
        slider->SetStepCount(c.steps);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->GetValue(true), c.raw);
        EXPECT_FLOAT_EQ(slider->GetValue(false), c.read);
        EXPECT_FLOAT_EQ(slider->StepValue(), c.read);
    }
    slider->SetStepCount(5);
    slider->SetValue(0.6f);
    // Unlike reading, SnapValue writes the stepped value back, so the raw 0.6 is lost and becomes
    // 0.5.
    slider->SnapValue();
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.5f);
}

TEST_F(SliderTest, PressHoldsAndCapturesThenHeldAndReleaseSetTheValueAndFire)
{
    UISlider* slider = AddSlider("s");
    slider->SetValue(0.2f);

    // A press alone takes hold and captures. The value stays at 0.2 although the pointer is at
    // 0.5, and neither an event nor a sound follows until the button is held or released.
    Press(kMid);
    EXPECT_TRUE(slider->IsSliderHeld());
    EXPECT_EQ(Manager().GetCaptureWidget(), slider);
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.2f);
    EXPECT_TRUE(log_.events.empty());
    EXPECT_TRUE(sounds_.played.empty());

    // Steps do not quantise the stored value while dragging.
    slider->SetStepCount(3);
    // The raw value is (0.375 - 0.25) / 0.5 = 0.25. With 3 steps, 0.25 * 2 = 0.5 rounds up to 1,
    // so the stepped value reads 0.5.
    Held({0.375f, 0.28f});
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.25f);
    EXPECT_FLOAT_EQ(slider->GetValue(false), 0.5f);
    // A pointer that does not move still fires every frame; beyond the end it gives 1.
    Held({0.375f, 0.28f});
    // This point is outside the slider in both directions and reaches it only because of the
    // capture.
    Held({0.95f, 0.9f});
    EXPECT_FLOAT_EQ(slider->GetValue(true), 1.0f);
    EXPECT_EQ(log_.events, (std::vector<int32_t>{18, 18, 18}));

    log_.events.clear();
    // The release sets the value once more from its own position, here clamped to 0, and fires the
    // change before the release event. Handlers of event 14 therefore see the final value.
    Release({0.1f, 0.9f});
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.0f);
    EXPECT_FALSE(slider->IsSliderHeld());
    EXPECT_EQ(Manager().GetCaptureWidget(), nullptr);
    EXPECT_EQ(log_.events, (std::vector<int32_t>{18, 14}));
}

TEST_F(SliderTest, ReleaseFiresTheEventOfItsButtonOnly)
{
    struct Case {
        int32_t button;
        std::vector<int32_t> events;
    };
    // Every button ends the drag with a change event and frees the capture, but button 2 has no
    // release event of its own.
    const Case cases[] = {{0, {18, 14}}, {1, {18, 15}}, {2, {18}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        UISlider* slider = AddSlider("s" + std::to_string(c.button));
        log_.events.clear();
        EXPECT_TRUE(slider->OnMousePress(kMid, c.button));
        EXPECT_TRUE(slider->OnMouseUp(kMid, c.button));
        EXPECT_EQ(log_.events, c.events);
        EXPECT_EQ(Manager().GetCaptureWidget(), nullptr);
        // The slider remains in the panel after this pass, so it is hidden before the next one is
        // added at the same place.
        slider->Hide();
    }
}

TEST_F(SliderTest, WithoutFollowWhileDownTheKnobStopsOutsideTheStretchedArea)
{
    UISlider* slider = AddSlider("s");
    slider->SetFollowWhileDown(false);
    // Half the knob is 0.03125, which stretches the area along x to 0.21875..0.78125.
    const float halfKnob = slider->GetKnobSize().x * 0.5f;
    ASSERT_GT(halfKnob, 0.0f);

    Press(kMid);
    // The left end of the stretched area still counts (inclusive) and clamps to 0.
    Held({kTrackPos.x - halfKnob, 0.28f});
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.0f);
    EXPECT_EQ(log_.events.size(), 1u);
    // The x is on the track but y 0.5 is below it, so this is ignored too. Without following, both
    // axes have to be inside.
    Held({0.6f, 0.5f});
    Held({kTrackPos.x - halfKnob - 0.01f, 0.28f});
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.0f);
    EXPECT_EQ(log_.events.size(), 1u);
    // The slider was still held while the pointer was away, so the drag resumes without a new
    // press.
    Held({0.625f, 0.28f});
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.75f);
    EXPECT_EQ(log_.events.size(), 2u);
}

TEST_F(SliderTest, AHeldSliderFollowsThePointerInItsUpdate)
{
    UISlider* slider = AddSlider("s");
    Press(kMid);
    // Off the slider no held-button event is sent here, so Update itself reads the mouse: (0.7 -
    // 0.25) / 0.5 = 0.9.
    MoveMouse({0.7f, 0.6f});
    EXPECT_TRUE(slider->Update(0.016f));
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.9f);
    EXPECT_EQ(log_.events, (std::vector<int32_t>{18}));
    // Over the slider the update leaves it to the held-button event.
    MoveMouse({0.3f, 0.28f});
    // If Update also handled a pointer over the slider, each frame of a drag would fire the change
    // event twice.
    slider->Update(0.016f);
    EXPECT_EQ(log_.events.size(), 1u);

    // Hidden while held, it loses the capture without a release; shown again it stays put.
    slider->Hide();
    EXPECT_EQ(Manager().GetCaptureWidget(), nullptr);
    slider->Show();
    MoveMouse({0.7f, 0.6f});
    // Setting the value from code fires no event, so the log still holds one entry at the end. A
    // slider that still thought it was held would move to 0.9 in the next update.
    slider->SetValue(0.2f);
    slider->Update(0.016f);
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.2f);
    EXPECT_FALSE(slider->IsSliderHeld());
    EXPECT_EQ(log_.events.size(), 1u);
}

TEST_F(SliderTest, NoInputOrNoExtentNeverHoldsOrCaptures)
{
    UISlider* off = AddSlider("off");
    off->SetEnableInput(false);
    off->SetValue(0.5f);
    Press(kMid);
    EXPECT_FALSE(off->IsSliderHeld());
    EXPECT_EQ(Manager().GetCaptureWidget(), nullptr);
    Held({0.7f, 0.28f});
    Release({0.7f, 0.28f});
    Wheel(2, kMid);
    EXPECT_FLOAT_EQ(off->GetValue(true), 0.5f);
    // Switching input off stops holding, dragging and the wheel, yet the release event still
    // fires, without a change event before it.
    EXPECT_EQ(log_.events, (std::vector<int32_t>{14}));
    // It still draws its knob at its value.
    graphics_->ClearCalls();
    off->Render(false);
    ASSERT_FALSE(Draws().empty());
    const auto knob = Draws().back();
    EXPECT_NEAR((knob.x0 + knob.x1) * 0.5f, 0.5f * 1024.0f, 0.01f);

    off->Hide();
    log_.events.clear();
    // A track of zero width has no range to map a pointer to. The half knob on either side still
    // makes it hittable, so the press has to refuse it explicitly and take no capture.
    UISlider* flat = AddSlider("flat", {0.25f, 0.25f}, {0.0f, 0.0625f});
    EXPECT_TRUE(flat->HitTest({0.25f, 0.28f}));
    EXPECT_FALSE(flat->OnMousePress({0.25f, 0.28f}, 0));
    EXPECT_FALSE(flat->IsSliderHeld());
    EXPECT_EQ(Manager().GetCaptureWidget(), nullptr);
}

TEST_F(SliderTest, WheelStepsByItsSpeedUnlessAnotherWidgetHasFocus)
{
    UISlider* slider = AddSlider("s");
    slider->SetValue(0.5f);
    // Each notch moves the value by the default speed of 0.05, so three give 0.5 + 0.15 = 0.65.
    // Below, -40 notches would give -1.35 and clamp to 0.
    Wheel(3, kMid);
    EXPECT_NEAR(slider->GetValue(true), 0.65f, 1e-6f);
    EXPECT_EQ(log_.events, (std::vector<int32_t>{18}));
    Wheel(-40, kMid);
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.0f);
    // Away from the slider the wheel does not reach it: no change and no event.
    Wheel(1, {0.9f, 0.9f});
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.0f);
    EXPECT_EQ(log_.events.size(), 2u);

    // Focus on another widget blocks the wheel even with the pointer over the slider; focus on the
    // slider itself, or on nothing as above, lets it through.
    Manager().SetFocusWidget(panel_);
    EXPECT_FALSE(slider->OnMouseWheel(1.0f, kMid));
    EXPECT_EQ(log_.events.size(), 2u);
    Manager().SetFocusWidget(slider);
    slider->OnMouseWheel(1.0f, kMid);
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.05f);

    slider->SetUseMouseWheel(false);
    slider->OnMouseWheel(1.0f, kMid);
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.05f);
}

TEST_F(SliderTest, HitAreaStretchesByHalfTheKnobAlongTheTrackOnly)
{
    UISlider* slider = AddSlider("s");
    const float half = slider->GetKnobSize().x * 0.5f;
    struct Case {
        Vec2 point;
        bool hit;
    };
    // The ends are inclusive at 0.21875 and 0.78125. Across the track nothing is added, so y 0.24
    // misses although the knob, 0.125 high, is drawn beyond the track there.
    const Case cases[] = {
        {{kTrackPos.x - half, 0.28f}, true},
        {{kTrackPos.x - half - 0.001f, 0.28f}, false},
        {{0.75f + half, 0.25f}, true},
        {{0.75f + half + 0.001f, 0.28f}, false},
        {{0.5f, 0.24f}, false},
        {{0.5f, 0.3125f}, true},
        {{0.5f, 0.32f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(slider->HitTest(c.point), c.hit);
    }
    // Drawn from a cache showing its right half only: the left end no longer counts.
    slider->SetDrawFromCache(true);
    slider->SetCacheRect({0.5f, 0.0f}, {1.0f, 1.0f});
    EXPECT_FALSE(slider->HitTest({kTrackPos.x - half, 0.28f}));
    EXPECT_TRUE(slider->HitTest({0.75f + half, 0.28f}));
    // The cache is switched off first, so that the mask alone explains the miss that follows.
    slider->SetDrawFromCache(false);
    // With an alpha mask only the widget's own test counts.
    slider->SetUseMask(true);
    EXPECT_FALSE(slider->HitTest({kTrackPos.x - half, 0.28f}));
}

TEST_F(SliderTest, KnobIsCentredOnItsSteppedValueAcrossTheTrack)
{
    UISlider* slider = AddSlider("s");
    const Vec2 knob = slider->GetKnobSize();
    struct Case {
        float value;
        int32_t steps;
        float centreX;
    };
    // The centre is 0.25 + stepped value * 0.5. Value 0.6 with 5 steps reads 0.5 and lands at x
    // 0.5, and a single step puts any value there.
    const Case cases[] = {{0.0f, 0, 0.25f}, {1.0f, 0, 0.75f}, {0.3f, 1, 0.5f}, {0.6f, 5, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " steps " << c.steps);
        slider->SetValue(c.value);
        slider->SetStepCount(c.steps);
        graphics_->ClearCalls();
        slider->Render(false);
        ASSERT_FALSE(Draws().empty());
        const auto box = Draws().back();
        EXPECT_NEAR(box.x0, (c.centreX - knob.x * 0.5f) * 1024.0f, 0.01f);
        EXPECT_NEAR(box.x1 - box.x0, knob.x * 1024.0f, 0.01f);
        EXPECT_NEAR((box.y0 + box.y1) * 0.5f, (kTrackPos.y + kTrackSize.y * 0.5f) * 512.0f, 0.01f);
    }
    // A turned slider turns its knob about the knob's own centre, which stays on the value.
    slider->SetStepCount(0);
    slider->SetValue(0.25f);
    slider->SetRotation(90.0f);
    graphics_->ClearCalls();
    slider->Render(false);
    ASSERT_FALSE(Draws().empty());
    const auto turned = Draws().back();
    // Value 0.25 belongs at 0.25 + 0.25 * 0.5 = 0.375, or 384 pixels. Centres are compared because
    // turning changes the corners but must not move the knob along or off the track.
    EXPECT_NEAR((turned.x0 + turned.x1) * 0.5f, 0.375f * 1024.0f, 0.01f);
    EXPECT_NEAR((turned.y0 + turned.y1) * 0.5f, (kTrackPos.y + kTrackSize.y * 0.5f) * 512.0f, 0.01f);
    slider->SetRotation(0.0f);

    slider->SetHideDisabled(true);
    slider->SetActive(false);
    graphics_->ClearCalls();
    slider->Render(false);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(SliderTest, FitButtonScalesTheKnobToTheTrackThicknessKeepingItsAspect)
{
    UISlider* slider = AddSlider("s");
    const Vec2 natural = slider->GetKnobSize();
    ASSERT_GT(natural.y, 0.0f);
    slider->SetFitButton(true);
    slider->FitKnob();
    EXPECT_FLOAT_EQ(slider->GetKnobSize().y, kTrackSize.y);
    // The height shrinks from 0.125 to 0.0625, so the width is halved as well, from 0.0625 to
    // 0.03125.
    EXPECT_FLOAT_EQ(slider->GetKnobSize().x, natural.x * kTrackSize.y / natural.y);
    // A resized track refits in the next update.
    slider->SetSize({0.5f, 0.125f});
    slider->Update(0.016f);
    EXPECT_FLOAT_EQ(slider->GetKnobSize().y, 0.125f);

    // Without an image the knob stays without size.
    auto bare = std::make_unique<UISlider>(nullptr, "bare");
    bare->Create("bare", kTrackPos, kTrackSize);
    bare->SetFitButton(true);
    bare->SetKnobImage("");
    // The natural height is 0 here, so scaling by track height / knob height would divide by zero.
    // The size must stay 0 and not become NaN or infinite.
    bare->FitKnob();
    EXPECT_FLOAT_EQ(bare->GetKnobSize().x, 0.0f);
    EXPECT_FLOAT_EQ(bare->GetKnobSize().y, 0.0f);
}

TEST_F(SliderTest, LoadReadsItsKeysAndSnapsOnlyForANewStepCount)
{
    LuaChunk chunk(
        "W = { Type = 'slider', Name = 's', Pos = {0.25, 0.25}, Size = {0.5, 0.0625}, SliderIcon = 'knob.png',"
        " SliderValue = 0.6, SliderStepC = 5, MouseWheelSpeed = 0.1, UseMouseWheel = 0, FollowWhileDown = 0,"
        " HideDisabled = 1, SliderSize = {0.9, 0.9}, Tip = 'volume' }");
    ASSERT_TRUE(chunk.Ok());
    ui::WidgetMaker maker = ui::FindWidgetMaker("Slider");
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<UIWidget> widget(maker(nullptr));
    ASSERT_EQ(widget->GetKind(), UIWidget::KIND_SLIDER);
    ASSERT_TRUE(widget->Load(chunk.W()));
    auto* slider = static_cast<UISlider*>(widget.get());
    // The new step count of 5 snaps the loaded 0.6 to 0.5 in the stored value, not just when it is
    // read.
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.5f);
    EXPECT_EQ(slider->GetStepCount(), 5);
    EXPECT_FLOAT_EQ(slider->GetMouseWheelSpeed(), 0.1f);
    EXPECT_FALSE(slider->GetUseMouseWheel());
    EXPECT_FALSE(slider->GetFollowWhileDown());
    EXPECT_TRUE(slider->GetEnableInput());
    EXPECT_TRUE(slider->GetHideDisabled());
    EXPECT_FALSE(slider->GetFitButton());
    // The knob size comes from the image, never from SliderSize.
    EXPECT_GT(slider->GetKnobSize().x, 0.0f);
    EXPECT_LT(slider->GetKnobSize().x, 0.9f);

    // Saved and loaded again: the same slider; FollowWhileDown is not written, the tip is kept.
    const std::string text = SaveText(*slider);
    EXPECT_EQ(text.find("FollowWhileDown"), std::string::npos);
    EXPECT_EQ(text.find("FitButton"), std::string::npos);
    EXPECT_NE(text.find("SliderIcon"), std::string::npos);
    LuaChunk again(text);
    ASSERT_TRUE(again.Ok()) << text;
    UISlider copy(nullptr, "");
    ASSERT_TRUE(copy.Load(again.W()));
    EXPECT_FLOAT_EQ(copy.GetValue(true), 0.5f);
    EXPECT_EQ(copy.GetStepCount(), 5);
    EXPECT_FLOAT_EQ(copy.GetMouseWheelSpeed(), 0.1f);
    EXPECT_FALSE(copy.GetUseMouseWheel());
    EXPECT_TRUE(copy.GetHideDisabled());
    EXPECT_EQ(copy.GetTip(), "volume");
    // Saving the reloaded slider gives identical text, so a further round trip changes nothing
    // that is written.
    EXPECT_EQ(SaveText(copy), text);

    // A step count equal to the current one does not snap.
    LuaChunk same("W = { SliderValue = 0.6, SliderStepC = 5 }");
    // The copy already has 5 steps, so the raw 0.6 survives this load, whereas the first load
    // stored 0.5.
    copy.Load(same.W());
    EXPECT_FLOAT_EQ(copy.GetValue(true), 0.6f);
}

TEST_F(SliderTest, CloneKeepsTheValueButNotTheWheelOrFollowSettings)
{
    UISlider* slider = AddSlider("s");
    slider->SetValue(0.7f);
    slider->SetStepCount(4);
    slider->SetEnableInput(false);
    slider->SetHideDisabled(true);
    slider->SetFitButton(true);
    slider->SetFollowWhileDown(false);
    slider->SetUseMouseWheel(false);
    slider->SetMouseWheelSpeed(0.2f);
    // The caller owns the clone. Each setting above was moved away from its default, so the checks
    // can tell a copied value from a fresh one.
    std::unique_ptr<UIWidget> widget(slider->Clone());
    auto* clone = dynamic_cast<UISlider*>(widget.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_SLIDER);
    EXPECT_FLOAT_EQ(clone->GetValue(true), 0.7f);
    EXPECT_EQ(clone->GetStepCount(), 4);
    EXPECT_FLOAT_EQ(clone->GetKnobSize().x, slider->GetKnobSize().x);
    EXPECT_FALSE(clone->GetEnableInput());
    EXPECT_TRUE(clone->GetHideDisabled());
    EXPECT_TRUE(clone->GetFitButton());
    // These three are back at the defaults of a new slider: following on, wheel on, speed 0.05.
    // Code that clones a slider has to set them again if it needs other values.
    EXPECT_TRUE(clone->GetFollowWhileDown());
    EXPECT_TRUE(clone->GetUseMouseWheel());
    EXPECT_FLOAT_EQ(clone->GetMouseWheelSpeed(), 0.05f);
    EXPECT_FALSE(clone->IsSliderHeld());
}

}  // namespace
