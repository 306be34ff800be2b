/*
 * Runs the chapter map screen around the framework's map state. Entering lets the base build the
 * screen first, then puts back the view kept from a visit to the room or the trophies, binds the
 * buttons and refreshes what depends on the profile. Button events arrive in static handlers that
 * get the state as their object and mostly end in GoTo, which decides whether the view is kept and
 * starts the transition. Each update refreshes the arrows and offers a waiting notice about a
 * broken data file. With cheats on, a hidden list of stage buttons can take over the keys and
 * start a listed stage.
 */
#include "game/screens/zel_map_state.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/game_application.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/timer.h"
#include "game/screens/zel_fade_panel.h"
#include "game/screens/zel_map.h"
#include "game/screens/zel_metagame_state.h"
#include "game/rules/zel_util.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/game_transition.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_foldout_menu.h"
#include "hst/interface/hst_map_ui.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// The first two are widget names in the fold-out's panel; the third is the text key put on the
// button while the map is showing it.
constexpr const char* kFoldoutExitButton = "ExitBtn";
constexpr const char* kFoldoutExitText = "OK_text";
constexpr const char* kFoldoutExitTextKey = "txt_main_menu";

// The developer list's layout: columns of stage buttons filled top to bottom.
constexpr float kCheatPanelX = 0.15f;
constexpr float kCheatPanelY = 0.18f;
constexpr float kCheatPanelW = 0.7f;
constexpr float kCheatPanelH = 0.63f;
constexpr float kCheatFirstX = 0.012f;
constexpr float kCheatFirstY = 0.02f;
constexpr float kCheatStepY = 0.06f;
// The list breaks to a new column past this height. Rows start at 0.02 and step by 0.06, so the
// tenth sits at 0.56 and an eleventh would be at 0.62: ten buttons to a column.
constexpr float kCheatLastY = 0.6f;
// Leaves 0.012 between columns of buttons 0.1 wide.
constexpr float kCheatColumnStep = 0.112f;
constexpr float kCheatButtonW = 0.1f;
constexpr float kCheatButtonH = 0.05f;

} // namespace

ZELMapState::ZELMapState(camera::FbCamera* camera) : hst::HSTMapState(camera)
{
    // The map is the screen where the frame rate is watched.
    SetShowFrameRate(true);
}

ZELMapState::~ZELMapState() = default;

// Null when there is no map or it is not a ZELMap; callers test the result.
ZELMap* ZELMapState::GetGameMap() const { return dynamic_cast<ZELMap*>(FindMap()); }

bool ZELMapState::AreCheatsOn() const
{
    // A negative value means no override and asks the game's own setting; 0 forces cheats off and
    // a positive value forces them on.
    if (cheatsForTests_ >= 0) return cheatsForTests_ != 0;
    return ZELUtil::CheatsOn();
}

bool ZELMapState::OnEnter()
{
    cheatShown_ = false;
    // Must come first: the map and the panels used below are taken from the base state.
    hst::HSTMapState::OnEnter();
    if (keepScroll_) {
        // Good for one return. Cleared at once, so a later entry by another way starts where the
        // base puts it.
        keepScroll_ = false;
        ZELMap* map = GetGameMap();
        // The refresh on entry sends the avatar to the last day played, in its region: back from
        // a room the player finds the region and the node they left.
        if (map && !keptRegion_.empty()) {
            const hst::HSTMapRegionInfo* shown = map->GetRegion();
            if (!shown || shown->Name.GetName() != keptRegion_) {
                map->SetMap(keptRegion_);
                // The map file was read anew: its open days' decorations show again.
                map->RefreshMapDecals();
            }
            // The node is looked up first, since the region now shown need not hold the kept
            // number.
            if (map->FindWaypoint(keptNode_)) map->PlaceAvatar(keptNode_);
            // The entry marked the tab of the region it showed before this one.
            if (hst::HSTMapUI* overlay = GetOverlay()) overlay->Refresh();
        }
        // The last of the restoring steps, so that it overrides whatever the region change and the
        // avatar's placing did to the scroll.
        if (TouchScroll* scroll = map ? map->GetScroll() : nullptr) scroll->MoveTo(keptScroll_, true);
    }
    // Set before the calls below, as BindButtons, RefreshRoomBadge and RefreshArrows work through
    // this pointer and do nothing while it is null.
    mapPanel_ = GetPanels().empty() ? nullptr : GetPanels().front();
    BindButtons();
    if (AreCheatsOn()) BuildCheatList();
    // OnExit drops the menu, so a normal entry makes a new one.
    if (!foldoutMenu_) foldoutMenu_.reset(hst::HSTConfig::Instance().CreateFoldoutMenuMain());
    if (GameApp* application = GameApp::GetInstance()) {
        if (auto* achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements())) {
            // Counted afresh on every entry, because a day played since the last one may have
            // added a mouse.
            achievements->SetCounter(kMouseFoundCounter, CountMiceFound());
        }
    }
    RefreshRoomBadge();
    RefreshArrows();
    // Without the stage table no node opens a day, and without the region table the map shows
    // nothing to click: the player is told why rather than left before a map that does nothing.
    const char* broken = !hst::HSTStageData::Instance().HasReadRecords()       ? hst::HSTStageData::kFile
                         : !hst::HSTMapRegionData::Instance().HasReadRecords() ? hst::HSTMapRegionData::kFile
                                                                                : nullptr;
    // The stage table is tested first, so when both tables are empty the notice names its file.
    // The report is handed to ZELUtil here, and ShowBrokenDayNotice picks it up from there during
    // Update.
    if (broken) {
        LOG_MSG(MSG_BADDATA) << "zel_map_state: " << broken << " gave no record; no day can start";
        ZELUtil::ReportBrokenDayFile(broken);
    }
    return true;
}

bool ZELMapState::OnExit()
{
    drawnOnce_ = false;
    cheatShown_ = false;
    cheatPanel_.SetRemoveOnClear(true);
    cheatPanel_.Clear();
    // Dropped before the base leaves, since the panel belongs to the base's list; a RefreshArrows
    // after this returns at once.
    mapPanel_ = nullptr;
    hst::HSTMapState::OnExit();
    // The fold-out's panel is shared with the menu's: it must not stay open over the next screen.
    if (foldoutMenu_ && foldoutMenu_->IsOpen()) foldoutMenu_->Hide();
    foldoutMenu_.reset();
    // While the game shuts down (the window and its context may be gone) there is no next
    // screen to make room for.
    GameApp* application = GameApp::GetInstance();
    // Without an application object the resources are released as well; the one case left out is
    // an application that is quitting.
    if (!application || !application->IsQuitting()) ZELUtil::ReleaseScreenResources(ZELUtil::kReleaseOnExit);
    return true;
}

void ZELMapState::BuildCheatList()
{
    // Emptied before building, so a second build does not add the buttons twice.
    cheatPanel_.SetRemoveOnClear(true);
    cheatPanel_.Clear();
    ui::UIWidget* panel = cheatPanel_.CreatePanel(kCheatPanel, {kCheatPanelX, kCheatPanelY}, nullptr);
    if (!panel) return;
    panel->SetSize({kCheatPanelW, kCheatPanelH});
    panel->SetBlockAll(true);
    std::vector<const hst::HSTStageInfo*> stages;
    const hst::HSTStageData& table = hst::HSTStageData::Instance();
    // Goes by position in the table, which need not follow Index; empty entries are skipped and
    // the sort below brings the stages into playing order.
    for (size_t i = 0; i < table.GetCount(); ++i) {
        if (const hst::HSTStageInfo* stage = table.GetByIndex(static_cast<int32_t>(i))) stages.push_back(stage);
    }
    // Stable, so stages with the same Index keep the order of the table.
    std::stable_sort(stages.begin(), stages.end(),
                     [](const hst::HSTStageInfo* a, const hst::HSTStageInfo* b) { return a->Index < b->Index; });
    const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    const std::string current = profile ? profile->GetCurrentStage() : std::string();
    math::Vec2 at(kCheatFirstX, kCheatFirstY);
    for (const hst::HSTStageInfo* stage : stages) {
        ui::UIWidget* button = cheatPanel_.AddButton(
            num::FormatString(kCheatButtonFormat, static_cast<int>(stage->Index)),
            ZELUtil::FormatLevelNumber(stage->Index, false), at, {kCheatButtonW, kCheatButtonH},
            {this, &ZELMapState::OnCheatButton});
        // Without a profile or a current stage no button is tinted.
        if (button && !current.empty() && num::EqualsNoCase(stage->Name.GetName(), current)) {
            button->SetColorPacked(kCurrentStageTint);
        }
        at.y += kCheatStepY;
        // Starts the next column at the top: after y = 0.56 the step gives 0.62, over the limit,
        // and a column at x = 0.012 is followed by one at 0.124.
        if (at.y > kCheatLastY) at = math::Vec2(at.x + kCheatColumnStep, kCheatFirstY);
    }
    cheatPanel_.AddButton(kCheatCancel, "Cancel", {0.25f, 0.7f}, {0.2f, 0.05f}, {this, &ZELMapState::OnCheatButton});
    // Built hidden; ShowCheatList brings it up.
    panel->Hide();
}

void ZELMapState::ShowCheatList(bool show)
{
    ui::UIWidget* panel = GetCheatPanel();
    if (!panel) return;
    // Changed after the panel test, so the flag cannot say the list is up when there is no panel.
    // OnKeyDown and GoTo both act on it.
    cheatShown_ = show;
    if (!show) {
        panel->Hide();
        return;
    }
    // Other panels may have been raised since the list was built, so it is moved to the top at
    // every showing.
    ui::UIManager::Instance().MovePanelToTop(panel);
    panel->Show();
}

void ZELMapState::OnCheatButton(void* object, int32_t, ui::UIWidget* widget)
{
    auto* state = static_cast<ZELMapState*>(object);
    if (!widget) return;
    const std::string& name = widget->GetName();
    if (name == kCheatCancel) {
        state->ShowCheatList(false);
        return;
    }
    // "level_<Index>"
    const size_t digits = name.find('_');
    if (digits == std::string::npos) return;
    // "level_12" has its underscore at 5, so the number is read from position 6 and gives 12. Text
    // that is not a number reads as 0, and PlayCheatStage logs an index it cannot find.
    state->PlayCheatStage(std::atoi(name.c_str() + digits + 1));
}

void ZELMapState::PlayCheatStage(int32_t index)
{
    const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().FindByIndex(index);
    hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    if (!stage || !profile) {
        LOG_MSG(MSG_BADDATA) << "zel_map_state: no stage " << index << " or no profile to play it";
        return;
    }
    // Set without asking whether the stage is unlocked, so the list also reaches days the map
    // still keeps closed. The stage must be current before the game state is entered.
    profile->SetCurrentStage(stage->Name.GetName());
    GoTo(kGameState);
}

void ZELMapState::OnKeyDown(const input::KeyState& key)
{
    if (AreCheatsOn() && GetCheatPanel()) {
        // Escape closes just the list here and is not passed on, so the base does not also act on
        // it.
        if (key.code == input::vk::Escape && cheatShown_) {
            ShowCheatList(false);
            return;
        }
        if (key.code == kCheatToggleKey) {
            ShowCheatList(!cheatShown_);
            return;
        }
        // The list takes every key while it is up.
        if (cheatShown_) return;
    }
    hst::HSTMapState::OnKeyDown(key);
}

void ZELMapState::OnMouseLongPress(const input::GestureEvent& button, const input::MouseState& state)
{
    // The base handles the press first in any case; the list is an addition to it.
    hst::HSTMapState::OnMouseLongPress(button, state);
    if (button.code != 0 || cheatShown_ || !AreCheatsOn() || !GetCheatPanel()) return;
    // Measures from the time stored in the gesture, so a press reported early does not open the
    // list until it has lasted kCheatLongPress.
    if (util::Timer::GetTime() - button.time >= kCheatLongPress) ShowCheatList(true);
}

void ZELMapState::BindButtons()
{
    for (const char* name : {kMenuButton, kLeftButton, kRightButton, kMetagameButton, kTrophyButton}) {
        // A name the panel does not have is passed over, so a layout may leave out any of these
        // buttons.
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
    // An empty page is skipped: the arrows lead from nodes to nodes.
    const int32_t page = map->FindPageWithNodes(map->GetCurrentPage(), direction);
    if (page < 0 || page >= ZELMap::kPages) return;
    // Forced, as an arrow click must win over a glide or drag in progress, which ScrollToPage
    // would otherwise leave alone.
    map->ScrollToPage(page, true);
}

void ZELMapState::OpenFoldoutMenu()
{
    if (!foldoutMenu_) return;
    // Shown before its panel is asked for, and the exit button is set up again on each call, since
    // the main menu uses the same panel with its own exit.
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
    const ZELMap* map = GetGameMap();
    const TouchScroll* scroll = map ? map->GetScroll() : nullptr;
    // The view is kept for the room and the trophies. Any other target clears the flag, so coming
    // back from a day follows the base's choice of region and avatar.
    keepScroll_ = scroll && (state == kMetagameState || state == kTrophyState);
    if (keepScroll_) {
        // Read before the transition starts, while the map and its scroll still stand as the
        // player left them.
        keptScroll_ = scroll->GetPosition();
        const hst::HSTMapRegionInfo* region = map->GetRegion();
        keptRegion_ = region ? region->Name.GetName() : std::string();
        keptNode_ = map->GetCurrentWaypoint();
    }
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.GoToState(kTransition, state);
    // A developer picking from the list wants the next screen now, not after a fade.
    if (!cheatShown_) return;
    if (gameflow::GameTransition* running = flow.GetTransitionManager().GetOutgoing()) {
        // The transition has to be started above before there is one to shorten. A negative
        // remainder marks its counters as run out, which ends both parts without waiting.
        running->GetMainCounter().remaining = -1.0f;
        running->GetTailCounter().remaining = -1.0f;
    }
}

bool ZELMapState::Update(float dt)
{
    // When the base reports false the rest of the frame's work is skipped and the result passed
    // on.
    if (!hst::HSTMapState::Update(dt)) return false;
    ZELFadePanelManager::Get().UpdateForTopPanel(dt);
    // After the base's update, so the arrows follow a scroll that moved in this frame.
    RefreshArrows();
    if (foldoutMenu_ && foldoutMenu_->IsOpen()) foldoutMenu_->Update(dt);
    ShowBrokenDayNotice();
    return true;
}

void ZELMapState::ShowBrokenDayNotice()
{
    // The name stays in the member between frames, so a refused prompt can be tried again; a new
    // report is not fetched until this one has been shown.
    if (brokenDayFile_.empty()) brokenDayFile_ = ZELUtil::TakeBrokenDayFile();
    if (brokenDayFile_.empty()) return;
    // Refused while the screen still changes; the next frame asks again.
    gameflow::UIPopup* notice = gameflow::UIPopupManager::Instance().StartPrompt(
        lang::StrMan::GetTextOrDefault("txt_day_file_broken_title", "This day cannot start"),
        ZELUtil::BrokenDayFileText(brokenDayFile_), lang::StrMan::GetTextOrDefault("OK_TXT", "OK"), {}, false, false,
        false);
    if (notice) brokenDayFile_.clear();
}

bool ZELMapState::TransitionUpdate(float dt)
{
    hst::HSTMapState::TransitionUpdate(dt);
    ZELFadePanelManager::Get().UpdateForTopPanel(dt);
    // The arrows and the fade behind popups stay current during a transition too, while the
    // fold-out and the notice wait for Update.
    RefreshArrows();
    return true;
}

bool ZELMapState::RenderAboveUI()
{
    // OnExit lowers this flag, so it tells whether the map has been drawn since it was entered.
    drawnOnce_ = true;
    return true;
}

void ZELMapState::RefreshArrows()
{
    if (!mapPanel_) return;
    const ZELMap* map = GetGameMap();
    const int32_t page = map ? map->GetCurrentPage() : 0;
    // Only towards a page that holds a node: the chapter may fill fewer than the six pages.
    const bool left = map && map->FindPageWithNodes(page, -1) >= 0;
    // Page 0 is a valid answer and -1 means none, hence the test against zero. With nodes on pages
    // 0 to 2 and the view on 2, the left arrow shows and the right one hides; without a map both
    // hide.
    const bool right = map && map->FindPageWithNodes(page, 1) >= 0;
    if (ui::UIWidget* button = mapPanel_->FindChild(kLeftButton)) button->SetVisible(left);
    if (ui::UIWidget* button = mapPanel_->FindChild(kRightButton)) button->SetVisible(right);
}

void ZELMapState::RefreshRoomBadge()
{
    ui::UIWidget* badge = mapPanel_ ? mapPanel_->FindChild(hst::HSTMapUI::kTrophyCounterBg) : nullptr;
    if (!badge || !badge->IsVisible()) return;
    // The diamonds left over once everything is bought are no call to the room.
    if (!ZELMetagameState::HasItemsForSale(GetAchievementSystem())) badge->SetVisible(false);
}

int32_t ZELMapState::CountMiceFound()
{
    const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) return 0;
    int32_t found = 0;
    const hst::HSTStageData& stages = hst::HSTStageData::Instance();
    for (size_t i = 0; i < stages.GetCount(); ++i) {
        const hst::HSTStageInfo* stage = stages.GetByIndex(static_cast<int32_t>(i));
        // Counts stages, not the sum of their values: a stage with any value above zero adds one.
        // The counter's name serves as the key in the level's record as well.
        if (stage && profile->GetLevelValue(stage->Name.GetName(), kMouseFoundCounter) > 0) ++found;
    }
    return found;
}
