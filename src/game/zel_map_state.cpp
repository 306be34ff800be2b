/*
 * Connects the framework's map screen with the game's own map, its buttons and the main fold-out
 * menu. Entering lets the base set up first, because the panel that holds the buttons is taken
 * from the panels it leaves behind; clicks then come back through static handlers that get the
 * state as their object pointer. The arrows follow the map's current page and are refreshed on
 * entry, in normal updates and during transitions. Leaving forgets the panel and destroys the
 * fold-out, so both are fetched again on the next entry.
 */
#include "game/zel_map_state.h"

#include "app/game_application.h"
#include "game/zel_map.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup.h"
#include "hst/hst_config.h"
#include "hst/hst_foldout_menu.h"
#include "hst/hst_profile.h"
#include "hst/hst_save_data.h"
#include "hst/hst_stage_table.h"
#include "ui/ui_widget.h"

namespace {

constexpr const char* kFoldoutExitButton = "ExitBtn";
constexpr const char* kFoldoutExitText = "OK_text";
constexpr const char* kFoldoutExitTextKey = "txt_main_menu";

} // namespace

ZELMapState::ZELMapState(camera::FbCamera* camera) : hst::HSTMapState(camera)
{
    // The map is the screen where the frame rate is watched.
    SetShowFrameRate(true);
}

ZELMapState::~ZELMapState() = default;

// Null when there is no map yet or the one found is of another type, so callers test the result.
ZELMap* ZELMapState::GetGameMap() const { return dynamic_cast<ZELMap*>(FindMap()); }

bool ZELMapState::OnEnter()
{
    hst::HSTMapState::OnEnter();
    // Borrowed from the base class; without a panel the buttons stay unbound and RefreshArrows
    // does nothing.
    mapPanel_ = GetPanels().empty() ? nullptr : GetPanels().front();
    BindButtons();
    if (!foldoutMenu_) foldoutMenu_.reset(hst::HSTConfig::Instance().CreateFoldoutMenuMain());
    if (GameApp* application = GameApp::GetInstance()) {
        if (auto* achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements())) {
            // The total is counted afresh from the profile and set, not added, so entering the map
            // again cannot count a mouse twice.
            achievements->SetCounter(kMouseFoundCounter, CountMiceFound());
        }
    }
    RefreshArrows();
    return true;
}

bool ZELMapState::OnExit()
{
    drawnOnce_ = false;
    mapPanel_ = nullptr;
    const bool result = hst::HSTMapState::OnExit();
    // The fold-out's panel is shared with the menu's: it must not stay open over the next screen.
    if (foldoutMenu_ && foldoutMenu_->IsOpen()) foldoutMenu_->Hide();
    foldoutMenu_.reset();
    return result;
}

void ZELMapState::BindButtons()
{
    for (const char* name : {kMenuButton, kLeftButton, kRightButton, kMetagameButton, kTrophyButton}) {
        if (ui::UIWidget* button = mapPanel_ ? mapPanel_->FindChild(name) : nullptr) {
            button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ZELMapState::OnButton);
        }
    }
}

void ZELMapState::OnButton(void* object, int32_t, ui::UIWidget* widget)
{
    auto* state = static_cast<ZELMapState*>(object);
    const std::string& name = widget->GetName();
    if (name == kMenuButton) state->OpenFoldoutMenu();
    if (name == kLeftButton) state->StepPage(-1);
    if (name == kRightButton) state->StepPage(1);
    if (name == kMetagameButton) state->GoTo(kMetagameState);
    if (name == kTrophyButton) state->GoTo(kTrophyState);
}

void ZELMapState::StepPage(int32_t direction)
{
    ZELMap* map = GetGameMap();
    if (!map) return;
    const int32_t page = map->GetCurrentPage() + direction;
    // A step past either end is dropped: from page 0, direction -1 gives -1 and the map stays
    // where it is.
    if (page < 0 || page >= ZELMap::kPages) return;
    map->ScrollToPage(page, true);
}

void ZELMapState::OpenFoldoutMenu()
{
    if (!foldoutMenu_) return;
    // A menu that is already open is not shown again, but its exit button and text are still set
    // below.
    if (!foldoutMenu_->IsOpen()) foldoutMenu_->Show();
    gameflow::UIPopup* panel = foldoutMenu_->GetPanel();
    if (!panel) return;
    // On the map the fold-out's exit leads back to the main menu instead of quitting.
    if (ui::UIWidget* exit = panel->GetWidget(kFoldoutExitButton)) {
        exit->Show();
        exit->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ZELMapState::OnFoldoutExit);
    }
    if (ui::UIWidget* text = panel->GetWidget(kFoldoutExitText)) {
        text->Show();
        text->SetText(kFoldoutExitTextKey);
    }
}

void ZELMapState::OnFoldoutExit(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELMapState*>(object)->GoTo(kMenuState);
}

void ZELMapState::GoTo(const std::string& state)
{
    gameflow::GameFlowManager::Instance().GoToState(kTransition, state);
}

bool ZELMapState::Update(float dt)
{
    // When the base reports false, arrows and fold-out are left alone for this frame.
    if (!hst::HSTMapState::Update(dt)) return false;
    RefreshArrows();
    if (foldoutMenu_ && foldoutMenu_->IsOpen()) foldoutMenu_->Update(dt);
    return true;
}

bool ZELMapState::TransitionUpdate(float dt)
{
    hst::HSTMapState::TransitionUpdate(dt);
    RefreshArrows();
    return true;
}

bool ZELMapState::RenderAboveUI()
{
    drawnOnce_ = true;
    return true;
}

void ZELMapState::RefreshArrows()
{
    if (!mapPanel_) return;
    const ZELMap* map = GetGameMap();
    // Without a map the arrows are set as for page 0: left hidden, right shown if there is a
    // second page.
    const int32_t page = map ? map->GetCurrentPage() : 0;
    if (ui::UIWidget* left = mapPanel_->FindChild(kLeftButton)) left->SetVisible(page > 0);
    if (ui::UIWidget* right = mapPanel_->FindChild(kRightButton)) right->SetVisible(page + 1 < ZELMap::kPages);
}

int32_t ZELMapState::CountMiceFound()
{
    const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) return 0;
    int32_t found = 0;
    const hst::HSTStageData& stages = hst::HSTStageData::Instance();
    for (size_t i = 0; i < stages.GetCount(); ++i) {
        const hst::HSTStageInfo* stage = stages.GetByIndex(static_cast<int32_t>(i));
        // A stage adds one however high its counter is: values of 2, 0 and 1 give 2 found.
        if (stage && profile->GetLevelValue(stage->Name.GetName(), kMouseFoundCounter) > 0) ++found;
    }
    return found;
}
