#include "game/screens/zel_fade_panel.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "game/rules/zel_util.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "ui/ui_manager.h"

namespace {

// Set while the process-wide instance exists: the widget may outlive it at exit.
ZELFadePanelManager* g_manager = nullptr;

num::ColorARGB PackColour(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace

// ---- ZELFadePanel -------------------------------------------------------------------------------

ZELFadePanel::ZELFadePanel() : ui::UIWidget(nullptr, kName) {}

ZELFadePanel::~ZELFadePanel()
{
    if (g_manager) g_manager->OnWidgetDestroyed(this);
}

bool ZELFadePanel::OnMousePress(const math::Vec2& point, int32_t)
{
    if (!IsActive() || !IsVisible()) return false;
    gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetTopPopup();
    if (ui::UIWidget* panel = popup ? popup->GetPanel() : nullptr) {
        // Beside the popup's controls: nothing of it, or only its own empty area, is hit.
        ui::UIWidget* hit = panel->FindWidgetAt(point, false);
        if ((!hit || hit == panel) && g_manager) g_manager->PressCloseButton(panel);
    }
    return true;
}

bool ZELFadePanel::OnMouseUp(const math::Vec2&, int32_t)
{
    return IsActive() && IsVisible();
}

// ---- ZELFadePanelManager ------------------------------------------------------------------------

ZELFadePanelManager& ZELFadePanelManager::Get()
{
    struct Holder {
        ZELFadePanelManager manager;
        Holder()
        {
            g_manager = &manager;
            manager.BuildWidget();
            // Screens let go of the fade through the release mask's fade bit.
            ZELUtil::SetFadePanelReset([] {
                if (g_manager) g_manager->Reset();
            });
        }
        ~Holder()
        {
            g_manager = nullptr;
            ZELUtil::SetFadePanelReset(nullptr);
        }
    };
    static Holder holder;
    return holder.manager;
}

void ZELFadePanelManager::BuildWidget()
{
    ui::UIManager& ui = ui::UIManager::Instance();
    // A widget of an earlier build that is still listed is taken up again, never doubled.
    if (auto* existing = dynamic_cast<ZELFadePanel*>(ui.FindPanel(ZELFadePanel::kName))) {
        fadeWidget_ = existing;
        return;
    }
    auto* widget = new ZELFadePanel();
    ui.AddLoadedPanel(widget);
    widget->SetPosition(math::Vec2(0.0f, 0.0f));
    widget->SetSize(math::Vec2(1.0f, 1.0f));
    widget->SetImage(0, kBackgroundImage);
    widget->SetBlockAll(true);
    widget->SetVisible(false);
    fadeWidget_ = widget;
}

void ZELFadePanelManager::OnWidgetDestroyed(ZELFadePanel* widget)
{
    if (widget != fadeWidget_) return;
    // The panels went with an application reload (or shutdown): whatever was shown is gone;
    // the next frame that needs the widget builds it again.
    fadeWidget_ = nullptr;
    fading_ = false;
    shown_ = false;
    fadeAlpha_ = 0.0f;
    for (auto& entry : entries_) entry->active = false;
}

void ZELFadePanelManager::RegisterPanel(const std::string& name, bool dims, bool escapeCloses,
                                        const std::string& closeButton)
{
    if (name.empty()) return;
    Entry* entry = FindPanel(name);
    if (!entry) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->name = name;
    }
    entry->closeButton = closeButton;
    entry->dims = dims;
    entry->escapeCloses = escapeCloses;
}

ZELFadePanelManager::Entry* ZELFadePanelManager::FindPanel(const std::string& name)
{
    for (auto& entry : entries_) {
        if (num::EqualsNoCase(entry->name, name)) return entry.get();
    }
    return nullptr;
}

bool ZELFadePanelManager::IsAnyDimmingActive() const
{
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->active && e->dims; });
}

float ZELFadePanelManager::FadeInStep(float alpha, float dt)
{
    return std::min(alpha + (4.0f - alpha * 3.8f) * 0.667f * dt, 1.0f);
}

float ZELFadePanelManager::FadeOutStep(float alpha, float dt)
{
    return std::max(alpha - (alpha * 1.8f + 0.2f) * 5.0f * dt, 0.0f);
}

void ZELFadePanelManager::UpdateForTopPanel(float dt)
{
    if (!fadeWidget_) BuildWidget();
    if (!fadeWidget_) return;
    ui::UIManager& ui = ui::UIManager::Instance();
    Entry* entry = nullptr;
    if (ui::UIWidget* top = ui.GetTopPanel(true)) {
        entry = FindPanel(top->GetName());
        if (entry) {
            shown_ = true;
            fadeWidget_->SetActive(true);
            fadeWidget_->SetVisible(true);
            // Drawn right below the panel it serves.
            ui.MovePanelBefore(fadeWidget_, top);
            if (!fading_) fadeAlpha_ = 0.0f;
            if (!entry->active) {
                StartSparkles(*entry, top);
                entry->active = true;
                entry->panelAlive = top->GetAliveFlag();
                entry->panel = top;
                // Clicks on the panel's empty area go on to the fade widget, which closes it
                // (and, itself covering the screen, still keeps them from the screen below).
                top->SetBlockAll(false);
                ui.SetModalPanel(top, false);
            }
        } else {
            fadeWidget_->SetActive(false);
        }
        if ((entry && entry->dims) || IsAnyDimmingActive()) {
            fadeAlpha_ = FadeInStep(fadeAlpha_, dt);
            fading_ = true;
        } else if (fading_) {
            fadeAlpha_ = FadeOutStep(fadeAlpha_, dt);
            fading_ = fadeAlpha_ > 0.0f;
        }
    }
    // While a listed panel is up the screen under the fade is out of the keys' reach as it is out
    // of the mouse's: no frame is drawn there and Tab, Enter and Space do not walk or press it.
    ui.SetModalPanel(fadeWidget_, entry != nullptr);
    Tick(dt);
    if (!fadeWidget_) return;
    if (shown_ || fading_) {
        const auto alpha = static_cast<uint32_t>(fadeAlpha_ * kMaxAlpha);
        fadeWidget_->SetColorPacked(PackColour(alpha, 255, 255, 255));
    } else {
        fadeWidget_->SetVisible(false);
    }
}

void ZELFadePanelManager::Tick(float dt)
{
    if (!shown_) return;
    shown_ = false;
    ui::UIManager& ui = ui::UIManager::Instance();
    for (auto& entry : entries_) {
        if (!entry->active) continue;
        ui::UIWidget* panel = ui.FindPanel(entry->name);
        // Only the panel the sparkles were started on: one loaded anew under the same name
        // starts its own.
        const bool same = panel && panel == entry->panel && entry->panelAlive && *entry->panelAlive;
        entry->active = same && panel->IsVisible();
        if (!entry->active) continue;
        shown_ = true;
        if (dt > 0.0f) AnimateSparkles(*entry, dt);
    }
}

void ZELFadePanelManager::Reset()
{
    fading_ = false;
    shown_ = false;
    if (fadeWidget_) fadeWidget_->SetVisible(false);
    for (auto& entry : entries_) entry->active = false;
}

void ZELFadePanelManager::Clear()
{
    entries_.clear();
    fadeWidget_ = nullptr;
    fadeAlpha_ = 0.0f;
    fading_ = false;
    shown_ = false;
}

void ZELFadePanelManager::OnEscape()
{
    if (!shown_) return;
    gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetTopPopup();
    ui::UIWidget* panel = popup ? popup->GetPanel() : nullptr;
    if (!panel || PressCloseButton(panel)) return;
    // A box without those buttons (the pause menu, the question box) has a close button in its
    // corner: Escape asks for it. A click beside such a box does not, so a question still
    // waits for its answer there.
    const Entry* entry = FindPanel(panel->GetName());
    if (!entry || !entry->escapeCloses || !entry->closeButton.empty()) return;
    for (const char* name : kCornerCloseButtons) {
        ui::UIWidget* button = panel->FindChild(name);
        if (!button) continue;
        if (button->IsActiveAndVisibleInTree()) button->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        return;
    }
}

bool ZELFadePanelManager::PressCloseButton(ui::UIWidget* panel)
{
    if (!panel) return false;
    const Entry* entry = FindPanel(panel->GetName());
    if (!entry || !entry->escapeCloses) return false;
    ui::UIWidget* button = nullptr;
    if (!entry->closeButton.empty()) {
        button = panel->FindChild(entry->closeButton);
    } else {
        for (const char* name : {"btn_cancel", "btn_close", "btn_ok"}) {
            if ((button = panel->FindChild(name))) break;
        }
    }
    if (!button) return false;
    if (button->IsActiveAndVisibleInTree()) button->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    return true;
}

void ZELFadePanelManager::StartSparkles(Entry& entry, ui::UIWidget* panel)
{
    entry.sparkles = {};
    entry.sparkleAlpha = 0.0f;
    if (entry.sparkleCount < 0) entry.sparkleCount = kSparkleSlots;
    const int32_t wanted = std::min(entry.sparkleCount, kSparkleSlots);
    int32_t found = 0;
    for (; found < wanted; ++found) {
        ui::UIWidget* widget = panel->FindChildFormat("sparkle%i", found + 1);
        if (!widget) break;
        Sparkle& sparkle = entry.sparkles[static_cast<size_t>(found)];
        sparkle.widget = widget;
        sparkle.phase = static_cast<float>(num::Rand15() % 200) * 0.01f;
        RandomiseSparkle(sparkle);
    }
    entry.sparkleCount = found;
}

void ZELFadePanelManager::RandomiseSparkle(Sparkle& sparkle)
{
    sparkle.speed = (static_cast<float>(num::Rand15() % 101) * 0.01f + 0.5f) * 0.2f;
    sparkle.flags = num::Rand15() % 8;
}

num::ColorARGB ZELFadePanelManager::SparkleColour(float phase, int32_t flags, float sparkleAlpha)
{
    const int32_t g = (flags == 3 || flags > 5) ? 40 : 85;
    const int32_t low = static_cast<int32_t>(std::cos(phase * 6.2832f) * static_cast<float>(g)) - g - 1;
    const auto v = static_cast<uint32_t>(static_cast<uint8_t>(low));
    const uint32_t r = (flags & 1) ? v : 255u;
    const uint32_t gr = (flags & 2) ? v : 255u;
    const uint32_t b = (flags & 4) ? v : 255u;
    return PackColour(static_cast<uint32_t>(sparkleAlpha * 255.0f), r, gr, b);
}

float ZELFadePanelManager::SparkleRotation(float phase)
{
    return std::cos(phase * 3.1416f) * 3.0f;
}

void ZELFadePanelManager::AnimateSparkles(Entry& entry, float dt)
{
    entry.sparkleAlpha = std::min(entry.sparkleAlpha + dt * 1.2f, 1.0f);
    for (int32_t i = 0; i < std::min(entry.sparkleCount, kSparkleSlots); ++i) {
        Sparkle& sparkle = entry.sparkles[static_cast<size_t>(i)];
        if (!sparkle.widget) continue;
        const float old = sparkle.phase;
        sparkle.phase += sparkle.speed * dt;
        if (sparkle.phase > 2.0f) sparkle.phase -= 2.0f;
        // Each pass through the dark half picks a new pace and tint.
        if ((sparkle.phase < 1.0f) != (old < 1.0f)) RandomiseSparkle(sparkle);
        sparkle.widget->SetColorPacked(SparkleColour(sparkle.phase, sparkle.flags, entry.sparkleAlpha));
        sparkle.widget->SetRotation(SparkleRotation(sparkle.phase));
    }
}
