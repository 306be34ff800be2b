/*
 * Ties the trophy display, the UI panel and the achievement data into one screen. OnEnter loads
 * the records and makes sure the panel exists, OnEnterUI matches the layers to what the player has
 * earned, and mouse events go to the display before the base class. A click comes back from the
 * display as a layer name, which ShowTrophyInfo resolves to a record and then to a definition. The
 * panel is removed on each exit, while the display and setUp_ last as long as the state.
 */
#include "hst/interface/hst_achievement_state.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "core/hashed_name.h"
#include "core/log.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screens/achievement_data.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_achievement_display.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"

namespace hst {

namespace {

// Names are compared by hash alone.
bool TrophyIsNew(const std::vector<num::HashedName>& fresh, const num::HashedName& name)
{
    return std::any_of(fresh.begin(), fresh.end(),
                       [&name](const num::HashedName& entry) { return entry.GetHash() == name.GetHash(); });
}

} // namespace

HSTAchievementState::HSTAchievementState(camera::FbCamera* camera) : gameflow::UIState(camera) {}

// OnExit clears screenPanel_ once it has removed the panel, so this only acts when the state is
// destroyed with its panel still up.
HSTAchievementState::~HSTAchievementState()
{
    // The panel's buttons point back here.
    if (screenPanel_) ui::UIManager::Instance().RemovePanel(screenPanel_, true);
}

gameflow::Achievements* HSTAchievementState::GetAchievementSystem() const
{
    GameApp* application = GameApp::GetInstance();
    return application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
}

// SetupScreen puts the result in a unique_ptr, so an override must return a heap object that
// nobody else owns.
HSTAchievementDisplay* HSTAchievementState::CreateDisplay() { return new HSTAchievementDisplay(); }

// Also sets trophyPanel_, which points into the new panel and must be cleared together with it.
// The trophy info starts hidden until a trophy is clicked.
ui::UIWidget* HSTAchievementState::AddScreenPanel()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    ui::UIWidget* panel = manager.AddPanel(kPanelFile);
    if (!panel) return nullptr;
    manager.MovePanelToTop(panel);
    panel->Show();
    trophyPanel_ = panel->FindChild(kTrophyPanel);
    if (trophyPanel_) trophyPanel_->Hide();
    if (ui::UIWidget* back = panel->FindChild(kBackButton)) {
        back->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTAchievementState::OnBack);
    }
    if (ui::UIWidget* extra = panel->FindChild(kExtraButton)) {
        extra->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTAchievementState::OnExtraButton);
        extra->Hide();
    }
    return panel;
}

void HSTAchievementState::OnBack(void* /*object*/, int32_t /*event*/, ui::UIWidget* /*widget*/)
{
    gameflow::GameFlowManager::Instance().GoToState(kBackTransition, HSTConfig::Instance().GetMapStateName());
}

// object is the state handed to SetEvent; the callback gets its own stored object instead. Without
// a callback set, the click does nothing.
void HSTAchievementState::OnExtraButton(void* object, int32_t event, ui::UIWidget* widget)
{
    const auto* self = static_cast<HSTAchievementState*>(object);
    if (self->extraButton_.function) self->extraButton_.function(self->extraButton_.object, event, widget);
}

// Calling this again replaces the display but keeps the panel. The result of Init is not passed
// on, so the screen still opens, with an empty picture, when the scene file cannot be read. setUp_
// stays false without a panel, so the next OnEnter tries again.
bool HSTAchievementState::SetupScreen()
{
    // Set up once per state: the panel stays until the screen is left.
    if (!screenPanel_) screenPanel_ = AddScreenPanel();
    if (!screenPanel_) {
        trophyPanel_ = nullptr;
        return false;
    }
    display_.reset(CreateDisplay());
    display_->Init();
    setUp_ = true;
    return true;
}

bool HSTAchievementState::OnEnter()
{
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().SetMusicByName(kMusic, true);
    if (!setUp_) SetupScreen();
    // RefreshTrophies and the lookups by layer name all read these records, so they have to be
    // loaded before the screen is used.
    HSTAchievementData::Instance().Load();
    // On a second visit setUp_ is still true and SetupScreen is skipped, but OnExit has removed
    // the panel, so it is added again here.
    if (!screenPanel_) screenPanel_ = AddScreenPanel();
    if (!screenPanel_) {
        trophyPanel_ = nullptr;
        return false;
    }
    return gameflow::UIState::OnEnter();
}

bool HSTAchievementState::OnExit()
{
    if (screenPanel_) {
        screenPanel_->Hide();
        ui::UIManager::Instance().RemovePanel(screenPanel_, true);
        // Both pointers are cleared so that the destructor does not remove the panel twice and the
        // next OnEnter knows to add a new one.
        screenPanel_ = nullptr;
        trophyPanel_ = nullptr;
    }
    return gameflow::UIState::OnExit();
}

bool HSTAchievementState::Update(float dt)
{
    if (display_) display_->Tick(dt);
    return gameflow::UIState::Update(dt);
}

bool HSTAchievementState::RenderBelowUI()
{
    if (display_) display_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    return true;
}

bool HSTAchievementState::OnEnterUI()
{
    RefreshTrophies();
    return true;
}

void HSTAchievementState::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    if (display_) display_->OnPointerMove(newPosition);
    gameflow::UIState::OnMouseMove(oldPosition, newPosition);
}

// The button is not checked, so releasing any of them counts as a click on the picture.
void HSTAchievementState::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state)
{
    if (display_) display_->OnPointerRelease(state.position);
    gameflow::UIState::OnMouseRelease(button, state);
}

void HSTAchievementState::RefreshTrophies()
{
    gameflow::Achievements* achievements = GetAchievementSystem();
    // Leaving here keeps the profile's list of new trophies, so their pulses wait for a later
    // visit.
    if (!achievements || !display_) return;
    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    // Without a profile the list is empty and nothing pulses; earned and missing layers are still
    // set.
    const std::vector<num::HashedName> fresh = profile ? profile->GetNewAchievements() : std::vector<num::HashedName>();
    // The display outlives the visit, so highlights from the last one would otherwise go on
    // pulsing.
    display_->ResetPulses();
    for (const auto& entry : HSTAchievementData::Instance().GetRecords()) {
        const HSTAchievementInfo* info = entry.second;
        if (!info) continue;
        const bool known = achievements->GetData().Find(info->Name.GetName()) != nullptr;
        // A record that the achievement system does not know counts as earned and shows its
        // complete layer, but the check for known below keeps it from pulsing.
        const bool earned = !known || achievements->HasAchievement(info->Name.GetName(), 1);
        display_->ShowLayer(earned ? info->SpriteLayerComplete : info->SpriteLayerIncomplete);
        display_->HideLayer(earned ? info->SpriteLayerIncomplete : info->SpriteLayerComplete);
        if (known && earned && TrophyIsNew(fresh, info->Name)) display_->HighlightLayer(info->SpriteLayerComplete);
    }
    // Each new trophy pulses on the first visit after it was earned.
    if (profile) profile->GetNewAchievements().clear();
}

// Either layer of a trophy leads to its record. A name without a record, or a record without a
// definition, hides the panel, so clicking the bare room closes the info.
void HSTAchievementState::ShowTrophyInfo(const std::string& layerName)
{
    if (!trophyPanel_) return;
    const HSTAchievementInfo* record = nullptr;
    for (const auto& entry : HSTAchievementData::Instance().GetRecords()) {
        const HSTAchievementInfo* info = entry.second;
        if (info && (info->SpriteLayerComplete == layerName || info->SpriteLayerIncomplete == layerName)) {
            record = info;
            break;
        }
    }
    gameflow::AchievementInfo* definition =
        record ? gameflow::AchievementData::Instance().Find(record->Name.GetName()) : nullptr;
    if (!definition) {
        trophyPanel_->Hide();
        return;
    }
    if (ui::UIWidget* title = trophyPanel_->FindChild(kTitleText)) title->SetText(definition->header);
    if (ui::UIWidget* desc = trophyPanel_->FindChild(kDescText)) desc->SetText(definition->body);

    if (gameflow::Achievements* achievements = GetAchievementSystem()) {
        std::string text;
        float ratio = 0.0f;
        const int32_t priority = definition->priority;
        // The definition belongs to the shared achievement data, so the priority is swapped only
        // around the progress call and put back before GetLevel reads the definition.
        definition->priority = kProgressPriority;
        achievements->GetProgressText(text, definition, &ratio);
        definition->priority = priority;
        const int32_t level = achievements->GetLevel(definition);
        if (definition->name.find(kStoreCounterWord) != std::string::npos) {
            int x = 0;
            int y = 0;
            // Text that does not hold two numbers is treated like a goal of 0 and shown as
            // unknown.
            if (std::sscanf(text.c_str(), "%i/%i", &x, &y) != 2) y = 0;
            if (y == 0) {
                text = "????";
                ratio = 0.0f;
            } else {
                // Clamping to at least 1 keeps the subtraction below from going negative. "5/11"
                // becomes "4/10" with ratio 0.4, and "0/61" becomes "0/60" with ratio 0.
                x = std::clamp(x, 1, kStoreCounterMax);
                y = std::clamp(y, 1, kStoreCounterMax);
                char buffer[32];
                std::snprintf(buffer, sizeof(buffer), "%i/%i", x - 1, y - 1);
                text = buffer;
                // A goal of one store leaves nothing to count.
                ratio = y > 1 ? static_cast<float>(x - 1) / static_cast<float>(y - 1) : 0.0f;
            }
        }
        if (ui::UIWidget* counter = trophyPanel_->FindChild(kCounterText)) counter->SetText(text);
        if (auto* bar = dynamic_cast<ui::UIProgress*>(trophyPanel_->FindChild(kProgressBar))) {
            // A negative ratio carries no progress, so the bar is full once any level is reached
            // and empty before that.
            bar->SetProgress(ratio >= 0.0f ? ratio : (level > 0 ? 1.0f : 0.0f), false);
        }
    }
    trophyPanel_->Show();
}

} // namespace hst
