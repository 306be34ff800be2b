/*
 * Runs the in-level display: it copies the controller's score, inventory and clock into a panel's
 * widgets and owns the popups, the autoform bubble and the flying pictures. UpdateProgress
 * prepares a stage and also runs from the constructor; Tick then advances the shown score, timers
 * and open popups, and Render draws flights and bubble. Queued pickups link several parts:
 * QueuePickup adds them, Refresh shows them faded in empty slots, and flights and autoform steps
 * take the front one off. Widgets are found by name, and a missing one is skipped.
 */
#include "hst/interface/hst_game_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "app/game_application.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_autoform_bubble.h"
#include "hst/interface/hst_end_level_ui.h"
#include "hst/interface/hst_foldout_menu.h"
#include "hst/interface/hst_menu_select_ui.h"
#include "hst/interface/hst_minigame_ui.h"
#include "hst/interface/hst_start_level_ui.h"
#include "hst/interface/hst_upgrade_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_mini_timer.h"
#include "hst/world/hst_obj.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"

namespace hst {

namespace {

// One helper serves formats with one or two numbers, since printf ignores surplus arguments.
// Longer results are cut at 63 characters.
std::string HudIndexed(const char* format, int32_t a, int32_t b = 0)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

math::Vec2 HudCentre(const ui::UIWidget& widget) { return widget.GetScreenPosition() + widget.GetSize() * 0.5f; }

// The event panel is a plain object or a popup, depending on what it has become; both are
// ticked and dimmed alike when they can be.
template <typename T>
HSTPopup* HudAsPopup(T* popup)
{
    // Decided at compile time, so returning popup is never compiled for a type that does not
    // convert. The null given instead is skipped by HudOpen.
    if constexpr (std::is_base_of_v<HSTPopup, T>) {
        return popup;
    } else {
        return nullptr;
    }
}

bool HudOpen(const HSTPopup* popup) { return popup && popup->IsOpen(); }

} // namespace

// ---- Construction ---------------------------------------------------------------------------

HSTGameUI::HSTGameUI(HSTLevel* level) : level_(level)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    panel_ = manager.AddPanel("ui/" + GetPanelName() + ".ui");
    if (panel_) {
        manager.MovePanelToTop(panel_);
        panel_->SetVisible(true);
    } else {
        LOG_MSG(MSG_BADDATA) << "HUD: no panel ui/" << GetPanelName() << ".ui; the level runs without it";
    }
    if (ui::UIWidget* timer = Find("timer")) {
        // A clock already in the panel is reused. A child of that name but of another type fails
        // the cast, and a new clock is added.
        auto* clock = dynamic_cast<HSTGameUIClockWidget*>(timer->FindChild(HSTGameUIClockWidget::kName));
        if (!clock) {
            clock = new HSTGameUIClockWidget(timer, HSTGameUIClockWidget::kName);
            clock->Create(HSTGameUIClockWidget::kName, math::Vec2(0.0f, 0.0f), timer->GetSize());
            timer->AddChild(clock);
        }
        clock->SetLevel(level_);
    }
    // Has to follow the panel's creation, because it compares panel_ with the manager's panel and
    // writes to the widgets.
    UpdateProgress();
    for (int32_t n = 1; n <= kSlotWidgets; ++n) {
        // Slots count from 1 here, which leaves 0 to mean no slot in OnSlotClicked: Slot3 carries
        // 3 and discards inventory index 2.
        ui::UIWidget* slot = Find(HudIndexed("Slot%i", n));
        if (!slot) continue;
        // The slot number itself, never freed.
        slot->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(n)), nullptr);
        slot->SetUserDataOwned(false);
        // The lambda captures nothing, so it can serve as a plain function pointer. The HUD
        // arrives as the object argument and must live as long as the widget can send events.
        slot->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, [](void* hud, int32_t event, ui::UIWidget* widget) {
            static_cast<HSTGameUI*>(hud)->OnSlotClicked(event, widget);
        });
    }
    if (ui::UIWidget* pause = Find("button_pause")) {
        pause->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this,
                        [](void* hud, int32_t, ui::UIWidget*) { static_cast<HSTGameUI*>(hud)->ShowGameMenu(); });
    }
}

HSTGameUI::~HSTGameUI()
{
    // The manager may have dropped its panels already (a reset between levels).
    ui::UIManager& manager = ui::UIManager::Instance();
    // The pointers are compared, so a panel of the same name that belongs to another HUD is not
    // removed.
    if (panel_ && manager.FindPanel("gamescreen") == panel_) manager.RemovePanel(panel_, true);
    panel_ = nullptr;
    DeletePopups();
}

ui::UIWidget* HSTGameUI::Find(const std::string& name) const
{
    ui::UIWidget* root = LivePanel();
    return root ? root->FindChild(name.c_str()) : nullptr;
}

// Compares addresses without reading through panel_, so a pointer to a dropped panel is never
// followed. Another HUD's panel under the same name gives null too.
ui::UIWidget* HSTGameUI::LivePanel() const
{
    // Only while the manager still holds it.
    if (!panel_ || ui::UIManager::Instance().FindPanel(GetPanelName()) != panel_) return nullptr;
    return panel_;
}

void HSTGameUI::DeletePopups()
{
    endLevelUI_.reset();
    gameMenu_.reset();
    upgradeUI_.reset();
    upgradeItemUI_.reset();
    menuSelectUI_.reset();
    propMenuUI_.reset();
    minigameUI_.reset();
}

// ---- Stage start ----------------------------------------------------------------------------

void HSTGameUI::UpdateProgress()
{
    // Nothing queued may carry over to the next stage, or Refresh would show it faded in the empty
    // slots.
    pickups_.clear();
    ui::UIManager& manager = ui::UIManager::Instance();
    ui::UIWidget* found = manager.FindPanel(GetPanelName());
    // Never take another HUD's panel for ours.
    if (found != panel_) panel_ = nullptr;
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    const HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    if (stage && controller) {
        // Adding the negated score brings it back to zero, as in 350 + (-350). The shown score is
        // cleared with it so that the count-up starts level.
        controller->AddScore(-controller->GetScore());
        controller->SetLastGain(0);
        shownScore_ = 0;
        const bool challenge = level_->IsChallenge();
        // Indexed by star number. A challenge has one goal, so entries 1 to 3 are equal and
        // GetStarIndex goes from 0 straight to 3 when it is met. Entry 4 lies 5% above the last
        // goal, cut to a whole number: a goal of 1010 gives 1060.
        thresholds_[0] = 0;
        thresholds_[1] = level_->GetStarGoal(1);
        thresholds_[2] = level_->GetStarGoal(challenge ? 1 : 2);
        thresholds_[3] = level_->GetStarGoal(challenge ? 1 : 3);
        thresholds_[4] = static_cast<int32_t>(static_cast<float>(level_->GetStarGoal(challenge ? 1 : 3)) * 1.05f);
        if (dynamic_cast<ui::UIProgress*>(Find("progress"))) {
            for (int32_t n = 1; n <= 3; ++n) {
                if (ui::UIWidget* counter = Find(HudIndexed("marker%i_counter", n))) {
                    counter->SetText(lang::FormatNumber(thresholds_[static_cast<size_t>(n)]));
                }
                // In a challenge only the third bar remains, in line with Refresh, which then
                // shows no marker but the third.
                if (ui::UIWidget* bar = Find(HudIndexed("marker%i_bar", n))) bar->SetVisible(!challenge || n == 3);
            }
            // The cast above has shown that this widget exists, so the lookup is not tested again.
            Find("progress")->SetStateImage(3, HasWideHudPanel() ? "progress_bar_horz_full_gold"
                                                                   : "progress_bar_full_gold");
        }
        if (ui::UIWidget* inventory = Find("inventory_bg")) {
            // The capacity is part of the picture's name: 4 slots ask for ui_panel_inventory4, or
            // ui_panel_inventory4_horz on a wide panel.
            inventory->SetImage(0, HudIndexed(HasWideHudPanel() ? "ui_panel_inventory%i_horz" : "ui_panel_inventory%i",
                                              controller->GetInventoryCapacity()));
        }
    }

    // All old popups are destroyed before the first new one is created. With reset alone each
    // replacement would be built while its predecessor still existed. A popup that comes back null
    // is allowed for by the Show methods.
    DeletePopups();
    HSTConfig& config = HSTConfig::Instance();
    endLevelUI_.reset(config.CreateEndLevelUI(level_));
    gameMenu_.reset(config.CreateGameMenu(level_));
    upgradeUI_.reset(config.CreateUpgradeUI(level_));
    upgradeItemUI_.reset(config.CreateUpgradeItemUI(level_));
    menuSelectUI_.reset(config.CreateMenuSelectUI(level_));
    propMenuUI_.reset(config.CreatePropMenuUI(level_));
    minigameUI_.reset(config.CreateMinigameUI(level_));

    autoFormBubble_.reset();
    flying_.clear();
}

// An index outside the table gives 0, the same as the entry for no star.
int32_t HSTGameUI::GetStarThreshold(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(thresholds_.size()) ? thresholds_[static_cast<size_t>(index)] : 0;
}

// Searches from the top, so equal thresholds give the highest star. With 0, 500, 1000 and 1500 as
// the first four, a score of 1200 gives 2. A score below zero matches nothing and gives 0.
int32_t HSTGameUI::GetStarIndex(int32_t score) const
{
    for (int32_t n = 4; n >= 0; --n) {
        if (thresholds_[static_cast<size_t>(n)] <= score) return n;
    }
    return 0;
}

// ---- Frame ----------------------------------------------------------------------------------

void HSTGameUI::Tick(float frameTime)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return;

    if (shownScore_ < controller->GetScore()) {
        countUp_.Tick(frameTime);
        if (countUp_.remaining < 0.0f) {
            countUp_.duration = countUp_.remaining = kCountUpSeconds;
            const int32_t before = GetStarIndex(shownScore_);
            // The shown score closes a tenth of the gap at each step, and at least one point so
            // that it always arrives. From 0 towards 250 it goes to 25, then by 22 to 47, and
            // slows down to single points.
            shownScore_ += std::max(1, (controller->GetScore() - shownScore_) / 10);
            const int32_t after = GetStarIndex(shownScore_);
            // Stars are announced from the shown score, in step with the bar. In a challenge only
            // index 3, the goal, counts; the later rise to 4 is passed over.
            if (after != before && (!level_->IsChallenge() || after == 3)) OnStarReached(after);
        }
    }

    if (autoFormBubble_) {
        autoFormBubble_->Tick(frameTime);
        if (autoFormBubble_->IsFinished()) autoFormBubble_.reset();
    }

    for (auto& item : flying_) item->timer.Tick(frameTime);
    // This frees the flight, so a pointer returned by AddFlight must not be kept across frames.
    std::erase_if(flying_, [](const std::unique_ptr<FlyingItem>& item) { return item->timer.remaining < 0.0f; });

    if (level_->GetStage()) Refresh();

    // The pointers are copied into the list before the loop starts, so no popup's Update may lead
    // to DeletePopups or UpdateProgress while it runs. Closed popups get no time.
    for (HSTPopup* popup : {static_cast<HSTPopup*>(endLevelUI_.get()), static_cast<HSTPopup*>(upgradeUI_.get()),
                            static_cast<HSTPopup*>(upgradeItemUI_.get()), static_cast<HSTPopup*>(gameMenu_.get()),
                            static_cast<HSTPopup*>(menuSelectUI_.get()), static_cast<HSTPopup*>(propMenuUI_.get()),
                            HudAsPopup(minigameUI_.get())}) {
        if (HudOpen(popup)) popup->Update(frameTime);
    }
}

// Later entries are drawn over earlier ones when several popups are open.
void HSTGameUI::RenderPopupDims(const math::Vec2& offset, float zoom)
{
    for (HSTPopup* popup : {static_cast<HSTPopup*>(endLevelUI_.get()), static_cast<HSTPopup*>(upgradeUI_.get()),
                            static_cast<HSTPopup*>(upgradeItemUI_.get()), static_cast<HSTPopup*>(gameMenu_.get()),
                            static_cast<HSTPopup*>(menuSelectUI_.get()), static_cast<HSTPopup*>(propMenuUI_.get()),
                            HudAsPopup(minigameUI_.get())}) {
        if (HudOpen(popup)) popup->RenderDim(offset, zoom);
    }
}

// Leaves corner and size untouched for an index out of range. A straight flight from (0.2, 0.8) to
// (0.6, 0.4) is at (0.4, 0.6) when progress is 0.5. The size follows the current zoom, while the
// end points were fixed when the flight began.
bool HSTGameUI::GetFlightPicture(size_t index, float progress, math::Vec2& corner, math::Vec2& size)
{
    if (index >= flying_.size()) return false;
    FlyingItem& item = *flying_[index];
    corner = item.curved ? item.path.GetPointAtDistance(progress, 2) : item.start + (item.end - item.start) * progress;
    size = item.picture.GetRectSize() * FlightScale();
    return true;
}

void HSTGameUI::Render()
{
    for (size_t i = 0; i < flying_.size(); ++i) {
        FlyingItem& item = *flying_[i];
        math::Vec2 corner;
        math::Vec2 size;
        GetFlightPicture(i, item.timer.GetProgress(), corner, size);
        item.picture.SetTransform(corner, size, 0.0f, 1.0f, kFlightColour);
        item.picture.Render();
    }
    // The bubble is anchored in the level and needs the camera's offset and zoom; flights already
    // hold screen positions. It is not drawn during a pause, but flights are.
    if (autoFormBubble_ && level_ && !level_->IsPaused()) {
        autoFormBubble_->Render(level_->GetCameraOffset(), level_->GetZoom());
    }
}

// When the HUD's own panel is hidden or gone the shop's name is returned, without a check that the
// shop is open.
std::string HSTGameUI::GetActivePanelName() const
{
    const ui::UIWidget* root = LivePanel();
    return root && root->IsVisible() ? GetPanelName() : std::string("upgrade_menu");
}

void HSTGameUI::SetVisible(bool visible)
{
    visible_ = visible;
    if (ui::UIWidget* root = LivePanel()) root->SetVisible(visible);
}

std::string HSTGameUI::GetLevelTitle() const
{
    const HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    return stage ? stage->Name.GetName() : std::string();
}

// Judged by the proportions of the background picture, not of the widget. A square picture or a
// missing background counts as not wide. The answer selects the picture names and the direction in
// which scoreBarTip_ moves.
bool HSTGameUI::HasWideHudPanel() const
{
    const ui::UIWidget* background = Find("panel_bg");
    if (!background) return false;
    const math::Vec2 size = background->GetSprite(0).GetRectSize();
    return size.x > size.y;
}

void HSTGameUI::Refresh()
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    ui::UIWidget* root = LivePanel();
    if (!root || !controller) return;
    // Runs every frame: the panel is looked up once, not once a widget.
    const auto find = [root](const std::string& name) { return root->FindChild(name); };
    const bool challenge = level_->IsChallenge();

    // Carried items in colour; queued pickups fill the empty slots after them, faded.
    const int32_t capacity = std::min(controller->GetInventoryCapacity(), kSlotWidgets);
    // Advances only when a pickup is placed, so the queue fills the gaps in order: with items in
    // slots 0 and 2 and two pickups queued, these appear in slots 1 and 3.
    size_t nextPickup = 0;
    for (int32_t s = 0; s < capacity; ++s) {
        // All small pictures are hidden first, and the block below shows again those still in use,
        // so none is left over when a combination ends.
        for (int32_t k = 1; k <= kAutoFormPictures; ++k) {
            if (ui::UIWidget* picture = find(HudIndexed("item%i_autoform%i", s + 1, k))) picture->SetVisible(false);
        }
        ui::UIWidget* slot = find(HudIndexed("slot%i", s + 1));
        if (!slot) continue;
        if (const HSTItemInfo* item = controller->GetInventoryItemInfo(s)) {
            slot->SetVisible(true);
            slot->SetImage(0, item->Sprite);
            // Set every time, because the same widget may have been faded to 0.4 for a queued
            // pickup the frame before.
            slot->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        } else if (nextPickup < pickups_.size()) {
            slot->SetVisible(true);
            slot->SetImage(0, pickups_[nextPickup++]->Sprite);
            slot->SetColor(1.0f, 1.0f, 1.0f, 0.4f);
        } else {
            slot->SetVisible(false);
        }
    }

    num::HashedNameList combination;
    int32_t comboSlot = -1;
    if (controller->GetAutoFormProgress(combination, comboSlot) && comboSlot >= 0 && comboSlot < kSlotWidgets) {
        // Entry 0 of the combination has no small picture; k starts at 1. A combination of three
        // entries fills pictures 1 and 2.
        for (int32_t k = 1; k <= kAutoFormPictures; ++k) {
            ui::UIWidget* picture = find(HudIndexed("item%i_autoform%i", comboSlot + 1, k));
            if (!picture) continue;
            if (static_cast<size_t>(k) >= combination.size()) break;
            const HSTItemInfo* item = HSTItemData::Instance().Find(combination[static_cast<size_t>(k)]);
            if (!item) continue;
            picture->SetImage(0, item->Sprite);
            picture->SetVisible(true);
        }
    }

    if (ui::UIWidget* title = find("LEVEL_NUMBER")) title->SetText(GetLevelTitle());
    if (ui::UIWidget* score = find("SCORE_NUMBER")) score->SetText(lang::FormatNumber(shownScore_));

    // Uses the shown score, not the controller's, so a marker appears as the count reaches it.
    const int32_t stars = GetStarIndex(shownScore_);
    ui::UIWidget* markers[3] = {find("marker1"), find("marker2"), find("marker3")};
    if (markers[0]) markers[0]->SetVisible(stars >= 1 && !challenge);
    if (markers[1]) markers[1]->SetVisible(stars >= 2 && !challenge);
    if (markers[2]) markers[2]->SetVisible(stars >= 3);

    if (auto* bar = dynamic_cast<ui::UIProgress*>(find("progress"))) {
        float fraction = 0.0f;
        if (challenge) {
            const float full = static_cast<float>(thresholds_[1]) * 1.05f;
            // The bar is full at 5% above the goal: with a goal of 1000, a shown score of 525
            // fills half of it. A goal of zero gives a full bar and avoids the division.
            fraction = full > 0.0f ? std::min(1.0f, static_cast<float>(shownScore_) / full) : 1.0f;
        } else {
            fraction = ScoreToBarFraction(shownScore_, thresholds_[1], markers[0], thresholds_[2], markers[1],
                                          thresholds_[3], markers[2], bar, true, false);
        }
        bar->SetProgress(fraction, false);
        const math::Vec2 at = bar->GetScreenPosition();
        const math::Vec2 size = bar->GetSize();
        // The tip is the moving end of the filled part. A wide bar grows along x; a tall one grows
        // from its lower edge, so y shrinks as the fraction rises: at y 0.2 with height 0.4, a
        // fraction of 0.25 puts the tip at 0.5.
        scoreBarTip_ = HasWideHudPanel() ? math::Vec2(at.x + size.x * fraction, at.y + size.y * 0.5f)
                                         : math::Vec2(at.x + size.x * 0.5f, at.y + size.y * (1.0f - fraction));
    }

    // Static, so the name is built once and not on every frame.
    static const num::HashedName mouseFound("mouse_found");
    if (ui::UIWidget* found = find("easteregg_found")) found->SetVisible(level_->HasFlag(mouseFound));
    if (ui::UIWidget* missing = find("easteregg_notfound")) missing->SetVisible(!challenge);
}

// Tick reports a met challenge as 3, but it is celebrated as star 1. The number selects the names:
// star 2 plays fx_2star and 2star_score_reached. Without a marker of that number there is neither
// effect nor sound.
void HSTGameUI::OnStarReached(int32_t star)
{
    if (level_ && level_->IsChallenge()) star = 1;
    ui::UIWidget* marker = Find(HudIndexed("marker%i", star));
    if (!marker) return;
    vfx::VFXSystem& effects = vfx::VFXSystem::Instance();
    effects.PlayScale1("fx_achievestar", HudCentre(*marker), 0.0f, false);
    num::HashedNameList list;
    list.push_back(num::HashedName(HudIndexed("fx_%istar", star)));
    effects.PlayListScale1(list, {0.5f, 0.5f}, false);
    audio::Audio::Get().PlaySound(HudIndexed("%istar_score_reached", star), 1.0f, 0.0f);
}

// ---- Autoform bubble ------------------------------------------------------------------------

void HSTGameUI::PlaceAutoFormBubble(HSTObj* object, const num::HashedNameList& items)
{
    if (!autoFormBubble_ || !object || !level_) return;
    math::Vec2 offset(0.0f, 0.0f);
    if (!items.empty()) {
        // The first item of the combination decides the offset, counted in tiles: (1, -2) with
        // tiles of 0.05 by 0.05 moves the anchor by (0.05, -0.1). An unknown item or an empty list
        // leaves the bubble at the object's position.
        if (const HSTItemInfo* first = HSTItemData::Instance().Find(items.front())) {
            offset = {static_cast<float>(first->AutoFormBubbleOffsetX), static_cast<float>(first->AutoFormBubbleOffsetY)};
        }
    }
    const math::Vec2 tile = level_->GetTileSize();
    autoFormBubble_->SetAnchor(object->GetPosition() + math::Vec2(offset.x * tile.x, offset.y * tile.y));
}

// Takes off one entry, and only when the front of the queue is this very record. An item that
// arrives out of turn leaves the queue as it is.
void HSTGameUI::ConsumeOldestPickup(const HSTItemInfo* item)
{
    if (item && !pickups_.empty() && pickups_.front() == item) pickups_.erase(pickups_.begin());
}

// Replaces any earlier bubble. The merge, fail and complete steps do nothing unless this has made
// one.
void HSTGameUI::ShowAutoForm(HSTObj* object, const num::HashedNameList& items)
{
    autoFormBubble_.reset(HSTConfig::Instance().CreateAutoFormBubble());
    if (!autoFormBubble_) return;
    PlaceAutoFormBubble(object, items);
    autoFormBubble_->Open(items);
}

void HSTGameUI::MergeAutoForm(HSTObj* object, const num::HashedNameList& items)
{
    if (!autoFormBubble_) return;
    // The last entry is the item that has just joined, so its queued pickup is used up now.
    if (!items.empty()) ConsumeOldestPickup(HSTItemData::Instance().Find(items.back()));
    PlaceAutoFormBubble(object, items);
    autoFormBubble_->SetState(HSTAutoFormBubble::kStateMerging, items);
}

void HSTGameUI::FailAutoForm(HSTObj* object, const num::HashedNameList& items)
{
    if (!autoFormBubble_) return;
    if (!items.empty()) ConsumeOldestPickup(HSTItemData::Instance().Find(items.back()));
    PlaceAutoFormBubble(object, items);
    autoFormBubble_->SetState(HSTAutoFormBubble::kStateFailed, items);
}

void HSTGameUI::CompleteAutoForm(HSTObj* object, const num::HashedNameList& items)
{
    if (!autoFormBubble_) return;
    // Here the pickup to use up is the second from the end, unlike in the other steps: for a list
    // of A, B, C it is B.
    if (items.size() >= 2) ConsumeOldestPickup(HSTItemData::Instance().Find(items[items.size() - 2]));
    // Without an object the bubble keeps its last anchor.
    if (object) PlaceAutoFormBubble(object, items);
    autoFormBubble_->SetState(HSTAutoFormBubble::kStateMergingThenClosing, items);
}

void HSTGameUI::ClearAutoForm() { autoFormBubble_.reset(); }

// ---- Flying items ---------------------------------------------------------------------------

math::Vec2 HSTGameUI::ToScreen(const math::Vec2& world) const
{
    // The offset is taken off before scaling: world (3, 2) with offset (1, 1) and zoom 2 gives (4,
    // 2).
    return level_ ? (world - level_->GetCameraOffset()) * level_->GetZoom() : world;
}

// Sets up a throwaway sprite just to learn its size. The scale is the one GetFlightPicture uses,
// so half of this result centres the flying picture as long as the zoom stays the same.
math::Vec2 HSTGameUI::FlightSize(const std::string& picture) const
{
    ui::UISprite probe;
    probe.Setup(picture);
    return probe.GetRectSize() * FlightScale();
}

float HSTGameUI::FlightScale() const
{
    return (level_ ? level_->GetZoom() : 1.0f) * 0.8f;
}

// The object must not be null; the callers test it. Half is half the flying picture's size, used
// to turn a centre into a corner.
math::Vec2 HSTGameUI::FlightCorner(HSTObj* object, const math::Vec2& half) const
{
    // A prop's position is the corner of its tile, beside or under its picture: the item would
    // seem to leave from the floor next to the shelf. Its drawn picture is where it is seen.
    auto* prop = object->IsProp() ? dynamic_cast<HSTProp*>(object) : nullptr;
    if (prop) {
        math::Vec2 low;
        math::Vec2 high;
        prop->GetBubbleAnchorBounds(low, high);
        // Bounds without an area are ignored, and the object's position serves instead. The bounds
        // are used as they are, while the position has to go through ToScreen.
        if (high.x > low.x && high.y > low.y) return (low + high) * 0.5f - half;
    }
    return ToScreen(object->GetPosition());
}

// The returned flight belongs to flying_; callers use the pointer only to learn whether a flight
// began.
HSTGameUI::FlyingItem* HSTGameUI::AddFlight(const std::string& picture, const math::Vec2& start,
                                            const math::Vec2& end, bool curved)
{
    auto item = std::make_unique<FlyingItem>();
    // Checked before the item joins the list, so Render never meets a flight without a picture.
    if (picture.empty() || !item->picture.Setup(picture) || !item->picture.HasImage()) return nullptr;
    item->start = start;
    item->end = end;
    item->curved = curved;
    if (curved) {
        item->path.AddPoint(start);
        // The middle point lies halfway in x and 0.1 above the start, whatever the height of the
        // end: from (0.2, 0.8) to (0.6, 0.4) it is (0.4, 0.7).
        item->path.AddPoint({start.x + (end.x - start.x) * 0.5f, start.y - 0.1f});
        item->path.AddPoint(end);
    }
    flying_.push_back(std::move(item));
    return flying_.back().get();
}

// The item must already be in the slot, since its picture is read from the inventory. Its queued
// pickup is used up even when no flight can be shown, because the slot now displays the item
// itself.
void HSTGameUI::FlyItemToSlot(HSTObj* object, int32_t slot)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    const HSTItemInfo* item = controller ? controller->GetInventoryItemInfo(slot) : nullptr;
    ConsumeOldestPickup(item);
    const ui::UIWidget* widget = Find(HudIndexed("slot%i", slot + 1));
    if (!object || !widget || !item) return;
    const math::Vec2 half = FlightSize(item->Sprite) * 0.5f;
    if (AddFlight(item->Sprite, FlightCorner(object, half), HudCentre(*widget) - half, true)) {
        audio::Audio::Get().PlaySound("item_fly", 1.0f, 0.0f);
    }
}

// Has to be called before the item leaves the inventory, as the picture is read from the slot. The
// flight is straight and silent, unlike the one into a slot.
void HSTGameUI::FlyItemFromSlot(HSTObj* object, int32_t slot)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    const HSTItemInfo* item = controller ? controller->GetInventoryItemInfo(slot) : nullptr;
    const ui::UIWidget* widget = Find(HudIndexed("slot%i", slot + 1));
    if (!object || !widget || !item) return;
    const math::Vec2 half = FlightSize(item->Sprite) * 0.5f;
    AddFlight(item->Sprite, HudCentre(*widget) - half, FlightCorner(object, half), false);
}

// The item is passed in, so neither the inventory nor the pickup queue is consulted or changed.
void HSTGameUI::FlyItemBetween(HSTObj* from, HSTObj* to, const HSTItemInfo* item)
{
    if (!from || !to || !item) return;
    const math::Vec2 half = FlightSize(item->Sprite) * 0.5f;
    if (AddFlight(item->Sprite, FlightCorner(from, half), FlightCorner(to, half), true)) {
        audio::Audio::Get().PlaySound("item_fly", 1.0f, 0.0f);
    }
}

// Start and end are corners in screen coordinates; nothing is centred or converted here.
void HSTGameUI::FlyImage(const std::string& picture, const math::Vec2& start, const math::Vec2& end)
{
    AddFlight(picture, start, end, true);
}

// ---- Inventory clicks -----------------------------------------------------------------------

void HSTGameUI::DiscardInventoryItem(int32_t slot)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    // Removal comes first: if the controller refuses it, there is no effect and
    // OnInventoryDiscarded is not called.
    if (!controller || !controller->RemoveInventoryItem(slot, nullptr)) return;
    if (const ui::UIWidget* widget = Find(HudIndexed("Slot%i", slot + 1))) {
        vfx::VFXSystem::Instance().PlayScale1("fx_discard", HudCentre(*widget), 0.0f, false);
    }
    controller->OnInventoryDiscarded();
}

void HSTGameUI::OnSlotClicked(int32_t, ui::UIWidget* widget)
{
    // Reads back the number the constructor stored in place of a pointer. Null user data reads as
    // 0 and means no slot.
    const auto n = widget ? static_cast<int32_t>(reinterpret_cast<intptr_t>(widget->GetUserData())) : 0;
    if (n != 0) DiscardInventoryItem(n - 1);
}

// ---- Queued pickups -------------------------------------------------------------------------

void HSTGameUI::QueuePickup(const HSTItemInfo* item)
{
    if (item) pickups_.push_back(item);
}

// Removes every queued entry of this item, whereas ConsumeOldestPickup takes at most the front
// one.
void HSTGameUI::RemovePickup(const HSTItemInfo* item) { std::erase(pickups_, item); }

void HSTGameUI::PopPickup(bool newest)
{
    if (pickups_.empty()) return;
    if (newest) {
        pickups_.pop_back();
    } else {
        pickups_.erase(pickups_.begin());
    }
}

const HSTItemInfo* HSTGameUI::GetLastPickup() const { return pickups_.empty() ? nullptr : pickups_.back(); }

// ---- Popups ---------------------------------------------------------------------------------

void HSTGameUI::ShowEndLevelUI(const Delegate& onReplay, const Delegate& onContinue)
{
    if (!endLevelUI_) return;
    endLevelUI_->SetCallbacks(onReplay, onContinue);
    endLevelUI_->Show();
}

void HSTGameUI::ShowGameMenu()
{
    if (gameMenu_) gameMenu_->Show();
}

void HSTGameUI::ShowShop(HSTLevelMode*, const Delegate& onPlay, bool upgradeForm)
{
    if (!upgradeUI_) return;
    // The delegate and the form are set before Show, so the popup opens with them in place. The
    // two panels are switched afterwards and are opposites: the upgrade form has the background,
    // the other form the customer panel.
    upgradeUI_->SetPlayDelegate(onPlay);
    upgradeUI_->SetUpgradeForm(upgradeForm);
    upgradeUI_->Show();
    upgradeUI_->ShowCustomerPanel(!upgradeForm);
    upgradeUI_->ShowUpgradeBackground(upgradeForm);
}

void HSTGameUI::ShowUpgradeUI(HSTLevelMode* owner, const Delegate& onPlay) { ShowShop(owner, onPlay, true); }

void HSTGameUI::ShowUpgradeUIForPropMenu(HSTLevelMode* owner, const Delegate& onPlay)
{
    ShowShop(owner, onPlay, false);
}

void HSTGameUI::ShowUpgradeItemUI(const HSTUpgradeInfo* upgrade, HSTLevelMode*, const Delegate& onBuy)
{
    if (!upgradeItemUI_) return;
    // Set before Show, so the popup does not open with the upgrade of the time before.
    upgradeItemUI_->SetUpgrade(upgrade, onBuy);
    upgradeItemUI_->Show();
}

void HSTGameUI::ShowMenuSelectUI(const HSTPropMenuInfo* menu)
{
    if (!menuSelectUI_) return;
    menuSelectUI_->SetMenu(menu);
    menuSelectUI_->Show();
}

void HSTGameUI::ShowPropMenuUI()
{
    if (propMenuUI_) propMenuUI_->Show();
}

bool HSTGameUI::IsPopupOpen() const
{
    // The shop and the event panel are not counted, although Tick updates both when they are open.
    return HudOpen(endLevelUI_.get()) || HudOpen(upgradeItemUI_.get()) || HudOpen(gameMenu_.get()) ||
           HudOpen(menuSelectUI_.get()) || HudOpen(propMenuUI_.get());
}

HSTMiniTimer* HSTGameUI::CreateMiniTimer(const std::string& name, math::Counter* counter, float x, float y,
                                         int32_t style, float setting)
{
    // The HUD keeps no pointer to the new timer, so the caller has to take charge of it.
    return new HSTMiniTimer(name, counter, math::Vec2(x, y), style, setting, level_);
}

void HSTGameUI::ShowPauseButton(bool show)
{
    if (ui::UIWidget* pause = Find("button_pause")) pause->SetVisible(show);
}

// ---- Pictures for the bubbles ---------------------------------------------------------------

std::string HSTGameUI::FormatClock(float secondsLeft)
{
    // Rounded up, so 0:00 appears only when the time is over: 59.2 seconds read 1:00 and 0.3
    // seconds read 0:01. Zero and negative values give 0:00.
    const int64_t whole = secondsLeft > 0.0f ? static_cast<int64_t>(std::ceil(secondsLeft)) : 0;
    char text[32];
    std::snprintf(text, sizeof(text), "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
    return text;
}

bool HSTGameUI::DrawIcon(const std::string& name, const math::Vec2& centre, const math::Vec2& size,
                         num::ColorARGB colour)
{
    if (name.empty()) return false;
    auto it = icons_.find(name);
    if (it == icons_.end()) {
        auto sprite = std::make_unique<ui::UISprite>();
        // A missing picture is told once, when it is first asked for.
        if (!sprite->Setup(name) || !sprite->HasImage()) {
            LOG_MSG(MSG_BADDATA) << "HUD: no picture " << name;
            sprite.reset();
        }
        // A failed picture is stored as a null entry, so later calls find it and do not try to
        // load it again.
        it = icons_.emplace(name, std::move(sprite)).first;
    }
    ui::UISprite* sprite = it->second.get();
    if (!sprite || !sprite->HasImage()) return false;
    const math::Vec2 own = sprite->GetRectSize();
    // Guards the two divisions below.
    if (own.x <= 0.0f || own.y <= 0.0f) return false;
    // The smaller ratio keeps the proportions and fits the whole picture into the box: 200 by 100
    // in a box of 50 by 50 gives 0.25 and is drawn 50 by 25 around the centre.
    const float fit = std::min(size.x / own.x, size.y / own.y);
    const math::Vec2 drawn = own * fit;
    sprite->SetTransform(centre - drawn * 0.5f, drawn, 0.0f, 1.0f, colour);
    return sprite->Render();
}

// ---- The clock ------------------------------------------------------------------------------

HSTGameUIClockWidget::HSTGameUIClockWidget(ui::UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    SetStateImage(4, "timer_empty");
    SetStateImage(3, "timer_full");
    // Both sprites span the whole texture; DrawPie passes the difference of the two corners to the
    // fill.
    GetSprite(4).uv1 = {0.0f, 0.0f};
    GetSprite(4).uv2 = {1.0f, 1.0f};
    GetSprite(3).uv1 = {0.0f, 0.0f};
    GetSprite(3).uv2 = {1.0f, 1.0f};
    hand_.Setup("timer_hand", {0.0f, 0.0f}, {1.0f, 1.0f});
    SetEvent(EVENT_LMB_RELEASE, this, &HSTGameUIClockWidget::OnClick);
}

void HSTGameUIClockWidget::OnClick(void* object, int32_t, ui::UIWidget*)
{
    // A developer's way to the end of the day; players never get it.
    auto* clock = static_cast<HSTGameUIClockWidget*>(object);
    GameApp* app = GameApp::GetInstance();
    // The level is set after construction through SetLevel, so it can still be null here.
    if (!app || !app->AreCheatsEnabled() || !clock->level_) return;
    clock->level_->CheatFinishLevel();
}

// The minutes move the hour hand on between hours: 15:30 becomes (3 + 0.5) / 12 * 360 = 105,
// returned as -105.
float HSTGameUIClockWidget::HourHandDegrees(int32_t hours, int32_t minutes)
{
    return -((static_cast<float>(hours % 12) + static_cast<float>(minutes) / 60.0f) / 12.0f * 360.0f);
}

// A quarter of an hour gives -90.
float HSTGameUIClockWidget::MinuteHandDegrees(int32_t minutes)
{
    return -(static_cast<float>(minutes) / 60.0f * 360.0f);
}

void HSTGameUIClockWidget::DrawPie(float progress)
{
    Graphics* graphics = Graphics::GetInstance();
    ui::UISprite& full = GetSprite(3);
    if (!graphics || !full.HasImage()) return;
    // The scratch buffers are shared, so the fill must be drawn before anything else writes to
    // them.
    Vertex2D* vertices = gfx::GetScratchVertices();
    uint16_t* indices = gfx::GetScratchIndices();
    int vertexCount = 0;
    int indexCount = 0;
    // The progress becomes the angle of the sector: 0.25 fills 90 degrees.
    gfx::BuildRadialFill(GetScreenPosition() + GetSize() * 0.5f, GetSize(), 0.0f, 0.0f, progress * 360.0f,
                         0xFFFFFFFFu, full.uv2 - full.uv1, vertices, indices, vertexCount, indexCount);
    // With no triangles there is nothing to bind or draw.
    if (indexCount <= 0) return;
    full.BindTexture(0);
    graphics->DrawIndexVertex2D(vertices, static_cast<uint32_t>(vertexCount), indices,
                                static_cast<uint32_t>(indexCount), gfx::PRIM_TRIANGLELIST);
}

bool HSTGameUIClockWidget::Render(bool)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return false;
    // Keeps the widget's alpha but replaces its colour with white, so the dial and hands fade with
    // the widget and are never tinted: 0x80336699 becomes 0x80FFFFFF.
    const num::ColorARGB alpha = GetColor() & 0xFF000000u;
    ui::UISprite& empty = GetSprite(4);
    empty.SetTransform(GetScreenPosition(), GetSize(), 0.0f, 1.0f, alpha | 0x00FFFFFFu);
    empty.Render();
    // Drawn between the dial and the hands, so the sector covers the one and stays under the
    // other.
    DrawPie(controller->GetLevelTimer().GetProgress());
    int32_t hours = 0;
    int32_t minutes = 0;
    controller->GetClockTime(hours, minutes);
    hand_.SetTransform(GetScreenPosition(), GetSize(), HourHandDegrees(hours, minutes), 1.0f, alpha | 0x00FFFFFFu);
    hand_.Draw(true);
    hand_.SetTransform(GetScreenPosition(), GetSize(), MinuteHandDegrees(minutes), 1.0f, alpha | 0x00FFFFFFu);
    hand_.Draw(true);
    return true;
}

} // namespace hst
