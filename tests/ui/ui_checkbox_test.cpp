// Check boxes: toggling on releases (either button, either form, children first, a held slider's
// capture), the click sound, drawing one of three images, .ui keys and clones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "widget_script.h"
#include "core/file_io.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "ui/ui_checkbox.h"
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
using ui::UICheckBox;
using ui::UIWidget;

// The test box covers 0.25 to 0.375 on both axes: the first point lies in it, the second well away
// from it.
const Vec2 kInside(0.3f, 0.3f);
const Vec2 kOutside(0.9f, 0.9f);

// Provides a screen panel, three pictures and a log of the release events for boxes made by
// AddBox.
class CheckBoxTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        graphics_->Add("on.png", 64, 64);
        graphics_->Add("off.png", 64, 64);
        graphics_->Add("grey.png", 64, 64);
        panel_ = AddScreenPanel();
    }

    UICheckBox* AddBox(const std::string& name)
    {
        // There is no picture for the inactive state here; the drawing test adds one itself.
        LuaChunk chunk("W = { Pos = {0.25, 0.25}, Size = {0.125, 0.125}, CheckedImg = 'on.png',"
                       " UncheckedImg = 'off.png' }");
        auto* box = new UICheckBox(panel_, name);
        EXPECT_TRUE(box->Load(chunk.W()));
        // The table has no Name entry, so the name is set once more after the load.
        box->Rename(name);
        EXPECT_TRUE(panel_->AddChild(box));
        // Both release events go to the log, so a box that raised a separate one for the right
        // button would show it.
        box->SetEvent(UIWidget::EVENT_LMB_RELEASE, &log_, &EventLog::Record);
        box->SetEvent(UIWidget::EVENT_RMB_RELEASE, &log_, &EventLog::Record);
        return box;
    }

    // The picture of the one quad the box draws; empty when it draws none.
    std::string Drawn(UICheckBox& box)
    {
        graphics_->ClearCalls();
        // Unbinds first, so that a quad drawn without a picture gives "?" and not the name left
        // from an earlier draw.
        graphics_->SetTexture(0, nullptr);
        box.Render(false);
        const auto calls = graphics_->FindAll("DrawVertex2D");
        if (calls.empty()) return "";
        EXPECT_EQ(calls.size(), 1u);
        // Reading the picture bound last is enough because exactly one quad is expected.
        const Image* image = graphics_->GetBoundImage(0);
        return image ? image->GetName() : "?";
    }

    UIWidget* panel_ = nullptr;
    EventLog log_;
};

TEST_F(CheckBoxTest, EveryReleaseOverItTogglesWithSoundAndLeftReleaseEvent)
{
    UICheckBox* box = AddBox("box");
    struct Case {
        const char* what;
        // Selects the entry point: OnPointerRelease when true, OnMouseUp when false.
        bool pointerForm;
        int32_t button;
        Vec2 at;
        bool toggles;
    };
    const Case cases[] = {
        {"left", false, 0, kInside, true},
        {"right", false, 1, kInside, true},
        {"pointer 3", true, 3, kInside, true},
        {"left outside", false, 0, kOutside, false},
        {"pointer outside", true, 0, kOutside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.events.clear();
        sounds_.played.clear();
        // The cases share one box, so each compares with the state the previous one left.
        const bool before = box->IsChecked();
        const bool answer = c.pointerForm ? box->OnPointerRelease(c.at, c.button) : box->OnMouseUp(c.at, c.button);
        EXPECT_EQ(answer, c.toggles);
        EXPECT_EQ(box->IsChecked(), c.toggles ? !before : before);
        // Each toggling case logs one event 14, whichever button or form was used; a miss logs
        // nothing and plays nothing.
        EXPECT_EQ(log_.events, c.toggles ? std::vector<int32_t>{14} : std::vector<int32_t>{});
        EXPECT_EQ(sounds_.played, c.toggles ? std::vector<std::string>{"button_press"} : std::vector<std::string>{});
    }

    // Its own sound, or none.
    sounds_.played.clear();
    box->SetClickSound("tick");
    box->OnMouseUp(kInside, 0);
    // The second release still toggles but plays nothing, so a single "tick" is left in the list.
    box->SetDisableSounds(false, true);
    box->OnMouseUp(kInside, 0);
    EXPECT_EQ(sounds_.played, std::vector<std::string>{"tick"});

    // Inactive or hidden: no toggle. SetChecked is silent.
    const bool before = box->IsChecked();
    box->SetActive(false);
    EXPECT_FALSE(box->OnMouseUp(kInside, 0));
    box->SetActive(true);
    box->Hide();
    EXPECT_FALSE(box->OnMouseUp(kInside, 0));
    EXPECT_EQ(box->IsChecked(), before);
    log_.events.clear();
    box->SetChecked(!before);
    EXPECT_TRUE(log_.events.empty());
}

TEST_F(CheckBoxTest, AChildTakingTheReleaseKeepsTheBoxAsItIs)
{
    UICheckBox* box = AddBox("box");
    // The child's position counts from the box's corner, so it covers 0.25 to 0.30 on the screen.
    // The release at 0.26 lands on it; the one at 0.36 is past it but still in the box.
    UIWidget* child = AddChild(*box, "child", {0.0f, 0.0f}, {0.05f, 0.05f});
    child->SetBlockAll(true);
    // The right release: a blocking child takes it without having been pressed.
    EXPECT_TRUE(box->OnMouseUp({0.26f, 0.26f}, 1));
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(box->OnMouseUp({0.36f, 0.36f}, 1));
    EXPECT_TRUE(box->IsChecked());
}

TEST_F(CheckBoxTest, ThroughTheManagerAReleaseTogglesUnlessAHeldSliderHasTheCapture)
{
    UICheckBox* box = AddBox("box");
    // Pressed elsewhere, released over the box: it toggles.
    Manager().OnMousePress(Button(0), At(kOutside));
    Manager().OnMouseRelease(Button(0), At(kInside));
    EXPECT_TRUE(box->IsChecked());

    auto* slider = new ui::UISlider(panel_, "slider");
    // The slider spans 0.5 to 0.9 across and 0.6 to 0.65 down, so the press at 0.7, 0.62 lands on
    // it.
    slider->Create("slider", {0.5f, 0.6f}, {0.4f, 0.05f});
    ASSERT_TRUE(panel_->AddChild(slider));
    Manager().OnMousePress(Button(0), At({0.7f, 0.62f}));
    ASSERT_EQ(Manager().GetCaptureWidget(), slider);
    // The capture sends this release to the slider although the pointer is over the box, which
    // stays checked. The release also ends the capture.
    Manager().OnMouseRelease(Button(0), At(kInside));
    EXPECT_TRUE(box->IsChecked());
    EXPECT_FLOAT_EQ(slider->GetValue(true), 0.0f);
    EXPECT_EQ(Manager().GetCaptureWidget(), nullptr);
}

TEST_F(CheckBoxTest, DrawsTheImageOfItsState)
{
    UICheckBox* box = AddBox("box");
    // The label must not add a quad, since Drawn expects exactly one.
    box->SetText("label");
    EXPECT_EQ(Drawn(*box), "off.png");
    box->SetChecked(true);
    EXPECT_EQ(Drawn(*box), "on.png");
    // Inactive without a disabled image: still its state's image; with one, that one.
    box->SetActive(false);
    EXPECT_EQ(Drawn(*box), "on.png");
    box->GetSprite(UIWidget::kStateDisabled).Setup("grey.png", {0.0f, 0.0f}, {1.0f, 1.0f}, false);
    EXPECT_EQ(Drawn(*box), "grey.png");

    box->Hide();
    graphics_->ClearCalls();
    EXPECT_FALSE(box->Render(false));
    // Passing true draws the box even though it is hidden.
    EXPECT_TRUE(box->Render(true));
    EXPECT_EQ(graphics_->FindAll("DrawVertex2D").size(), 1u);

    // An empty image name draws nothing for that state.
    box->Show();
    box->SetActive(true);
    box->SetChecked(false);
    box->GetSprite(UICheckBox::kUncheckedSprite).Release();
    EXPECT_EQ(Drawn(*box), "");
}

TEST_F(CheckBoxTest, LoadSaveAndCloneKeepTheFlagAndBothImages)
{
    ui::WidgetMaker maker = ui::FindWidgetMaker("CheckBox");
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<UIWidget> widget(maker(nullptr));
    ASSERT_EQ(widget->GetKind(), UIWidget::KIND_CHECKBOX);
    // UncheckedImg is left out on purpose, to see that the save still writes it.
    LuaChunk chunk("W = { Name = 'box', Pos = {0.1, 0.1}, Size = {0.1, 0.1}, IsChecked = 1,"
                   " CheckedImg = 'on.png', Tip = 'sound' }");
    ASSERT_TRUE(widget->Load(chunk.W()));
    auto* box = static_cast<UICheckBox*>(widget.get());
    EXPECT_TRUE(box->IsChecked());

    const std::string text = SaveText(*box);
    // All three keys, the empty name too; the tip survives.
    EXPECT_NE(text.find("IsChecked = 1"), std::string::npos) << text;
    EXPECT_NE(text.find("UncheckedImg = \"\""), std::string::npos) << text;
    // The capital C keeps this search from matching inside UncheckedImg.
    EXPECT_NE(text.find("CheckedImg = \"on.png\""), std::string::npos) << text;
    LuaChunk again(text);
    ASSERT_TRUE(again.Ok()) << text;
    UICheckBox copy(nullptr, "");
    ASSERT_TRUE(copy.Load(again.W()));
    EXPECT_TRUE(copy.IsChecked());
    EXPECT_EQ(copy.GetTip(), "sound");
    // Saving the reloaded box gives the same text again, so nothing is lost or changed on the way.
    EXPECT_EQ(SaveText(copy), text);

    std::unique_ptr<UIWidget> cloned(box->Clone());
    auto* clone = dynamic_cast<UICheckBox*>(cloned.get());
    // Fatal, because the checks below go through the pointer; a clone of another type would make
    // it null.
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsChecked());
    EXPECT_EQ(clone->GetSprite(UICheckBox::kCheckedSprite).name, "on.png");
}

}  // namespace
