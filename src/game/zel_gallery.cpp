/*
 * Runs a panel of sample widgets that is loaded hidden and then shown and hidden on demand. Load
 * adds the panel to the UI manager and wires its buttons to static callbacks, which get the
 * gallery back through their object pointer. Open and Close switch visibility, and Update moves
 * the animations on only while the panel is visible. Widgets are looked up by name on each use
 * through Find, which gives null once the panel is gone, so a missing widget just drops its part.
 * Until Load succeeds, Open and Update do nothing.
 */
#include "game/zel_gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/console.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "graphics/graphics.h"
#include "platform/keyboard.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace {

// The six progress bars, one per fill type, each running a little behind the one before.
const char* const kProgressBars[] = {"ProgressHorz",     "ProgressVert",      "ProgressFade",
                                     "ProgressFadeHorz", "ProgressFadeVert",  "ProgressClock"};
constexpr float kProgressPhaseStep = 0.7f;
// At 0.15 cycles per second a bar takes about 6.7 seconds to fill and empty once.
constexpr float kProgressCyclesPerSecond = 0.15f;
constexpr float kTwoPi = 6.28318531f;

} // namespace

// Forwards key presses to OnKey and ignores its result. It holds a plain reference, so it must not
// outlive the gallery that owns it.
class ZELGallery::EscKey : public input::KeyboardListener {
public:
    explicit EscKey(ZELGallery& gallery) : gallery_(gallery) {}
    void OnKeyDown(const input::KeyState& key) override { gallery_.OnKey(key.code); }

private:
    ZELGallery& gallery_;
};

const std::vector<std::string>& ZELGallery::GetOptions()
{
    static const std::vector<std::string> options = {"Wash",  "Cut",     "Colour",  "Style",
                                                     "Nails", "Massage", "Make-up", "Perfume"};
    return options;
}

ZELGallery::ZELGallery() = default;

// Defined here because destroying escKey_ needs the complete EscKey type, which only this source
// file has.
ZELGallery::~ZELGallery() = default;

ui::UIWidget* ZELGallery::Find(const char* name) const
{
    // The alive flag is read before panel_ is touched, since the pointer alone cannot tell that
    // the panel has been destroyed.
    if (!panel_ || !panelAlive_ || !*panelAlive_) return nullptr;
    return panel_->FindChild(name);
}

bool ZELGallery::Load()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    panel_ = manager.AddPanel(kPanelFile);
    if (!panel_) {
        LOG_MSG(MSG_ERROR) << "The widget gallery " << kPanelFile << " did not load";
        panelAlive_.reset();
        return false;
    }
    panelAlive_ = panel_->GetAliveFlag();
    panel_->SetVisible(false);
    wasOpen_ = false;

    if (ui::UIWidget* back = Find("Back")) back->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &OnBack);
    if (ui::UIWidget* options = Find("OptionsButton")) {
        options->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &OnOptionsButton);
    }
    if (ui::UIWidget* drop = Find("DropDown")) drop->SetEvent(ui::UIWidget::EVENT_SELECTED, this, &OnDropDownSelected);

    numberLoaded_ = number_.Load(kNumberStyle);
    FillScrollList();
    FillTable();
    InstallCounter();
    // A repeated Load keeps the listener it has, which refers to the gallery and not to the panel.
    if (!escKey_) escKey_ = std::make_unique<EscKey>(*this);
    return true;
}

void ZELGallery::BindOpenButton(ui::UIWidget* button)
{
    if (button) button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &OnOpenButton);
}

void ZELGallery::BindOpenKey(console::Console& console)
{
    console.BindKey(kOpenKey, std::string(kOpenCommand));
}

bool ZELGallery::IsOpen() const
{
    return panel_ && panelAlive_ && *panelAlive_ && panel_->IsVisible();
}

void ZELGallery::Open()
{
    if (!panel_ || !panelAlive_ || !*panelAlive_) return;
    panel_->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(panel_);
    // Opening a panel that is already open only raises it; the timers restart just on the change
    // from closed. Setting wasOpen_ here keeps the next Update from restarting them again.
    if (!wasOpen_) OnOpened();
    wasOpen_ = true;
}

void ZELGallery::Close()
{
    // The option list is hidden by its own call, even when the gallery panel is already hidden.
    if (ui::UIWidget* list = GetOptionPanel()) list->SetVisible(false);
    if (IsOpen()) panel_->SetVisible(false);
    wasOpen_ = false;
}

bool ZELGallery::OnKey(int32_t key)
{
    // Returns true only when this key closed the gallery. An open console or a focused text field
    // keeps Escape for itself.
    if (key != input::vk::Escape || !IsOpen()) return false;
    if (console::Console::GetInstance().IsOpen()) return false;
    const ui::UIManager* manager = ui::UIManager::Existing();
    if (manager && manager->HasTextFocus()) return false;
    Close();
    return true;
}

void ZELGallery::OnOpened()
{
    // Every opening starts the animations afresh.
    time_ = 0.0f;
    arrangeTimer_ = 0.0f;
    rollTimer_ = 0.0f;
}

void ZELGallery::Update(float dt)
{
    const bool open = IsOpen();
    // Catches a panel that became visible without going through Open.
    if (open && !wasOpen_) OnOpened();
    wasOpen_ = open;
    if (!open || dt <= 0.0f) return;
    // While paused the dial still updates, but time_, the timers and the count stand still, so the
    // animations go on from where they stopped.
    if (auto* pause = dynamic_cast<ui::UICheckBox*>(Find("PauseCheck")); pause && pause->IsChecked()) {
        UpdateDial();
        return;
    }
    time_ += dt;
    UpdateProgress();
    UpdateDial();
    UpdateRoller(dt);
    UpdateGraph(dt);
    UpdateArrange(dt);
    auto* rate = dynamic_cast<ui::UISliderBase*>(Find("SliderV"));
    // Without the slider the share is 0 and the count grows at kCountRateMin per second.
    const float share = rate ? rate->GetValue(false) : 0.0f;
    count_ += static_cast<double>(dt * (kCountRateMin + kCountRateRange * share));
}

void ZELGallery::UpdateProgress()
{
    auto* animate = dynamic_cast<ui::UICheckBox*>(Find("AnimateCheck"));
    auto* slider = dynamic_cast<ui::UISliderBase*>(Find("SliderH"));
    // A missing checkbox counts as ticked, so the bars animate by default.
    const bool animating = !animate || animate->IsChecked();
    float phase = 0.0f;
    for (const char* name : kProgressBars) {
        auto* bar = dynamic_cast<ui::UIProgress*>(Find(name));
        // Advanced before the null check, so a missing bar does not shift the phase of those after
        // it.
        phase += kProgressPhaseStep;
        if (!bar) continue;
        // Maps the sine from -1..1 to 0..1. At time 0 the first bar has phase 0.7 and shows about
        // 0.82.
        const float value = animating ? 0.5f + 0.5f * std::sin(kTwoPi * kProgressCyclesPerSecond * time_ + phase)
                                      : (slider ? slider->GetValue(false) : 0.0f);
        bar->SetProgress(value, false);
    }
}

void ZELGallery::ShowChoice(const std::string& text)
{
    lastChoice_ = text;
    if (ui::UIWidget* label = Find("DropChoice")) label->SetText(text);
}

void ZELGallery::OnBack(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELGallery*>(object)->Close();
}

void ZELGallery::OnOpenButton(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELGallery*>(object)->Open();
}

void ZELGallery::OnOptionsButton(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELGallery*>(object)->OpenOptions();
}

void ZELGallery::OnDropDownSelected(void* object, int32_t, ui::UIWidget* widget)
{
    auto* drop = dynamic_cast<ui::UIDropDown*>(widget);
    if (!drop || drop->GetSelected() < 0) return;
    static_cast<ZELGallery*>(object)->ShowChoice("Flower: " + num::Narrow(drop->GetOptionSourceText(drop->GetSelected())));
}
