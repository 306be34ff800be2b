/*
 * Runs a small salon level as a UI state of its own. OnEnter rebuilds level_ and performers_
 * together, because a performer is known by the serial of an actor in that level. Update then
 * keeps a fixed order: requeue lists for idle performers, tick the level, try the order hint,
 * refresh the highlight and look for the end of the stage. A mouse press goes through ClickAt to
 * ClickObject, while a move just stores mouse_ for the next update. Once the stage is over,
 * leaving_ keeps the state change from being asked for twice and makes clicks fail.
 */
#include "game/dev/zel_salon_test_state.h"

#include <algorithm>

#include "app/console.h"
#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/global_constants.h"
#include "core/hashed_name.h"
#include "core/log.h"
#include "core/write_lua.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/debug_draw.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_sequence_helper.h"
#include "hst/world/hst_tile.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// Plain colours per tile type: the demo level has no background picture.
constexpr num::ColorARGB kWallColour = 0xFF5A4A5Au;
constexpr num::ColorARGB kFloorColour = 0xFFEADFCFu;
constexpr num::ColorARGB kBlockedColour = 0xFFB8AC9Cu;
constexpr num::ColorARGB kRugColour = 0xFFC77D8Du;
// The top byte is alpha: 0x30 of 0xFF is about 19 percent, so the tile colour shows through the
// grid lines.
constexpr num::ColorARGB kGridColour = 0x30000000u;
// The actor the player runs.
constexpr const char* kPlayerActor = "self";
// The story panel's skip button.
constexpr const char* kStorySkipButton = "btn_skip";

num::ColorARGB SalonTileColour(const hst::HSTTile& tile)
{
    // The names are hashed once, on the first call, since this runs for each tile of each drawn
    // floor. A type that matches none of them gets the floor colour.
    static const num::HashedName wall("wall"), blocked("blocked"), rug("rug");
    const num::HashedName type(tile.GetTypeName());
    if (type == wall) return kWallColour;
    if (type == blocked) return kBlockedColour;
    if (type == rug) return kRugColour;
    return kFloorColour;
}

// The settings' hints switch; on where no save store answers.
bool SalonHintsOn()
{
    GameApp* application = GameApp::GetInstance();
    const GameRMS* store = application ? application->GetGameRMS() : nullptr;
    return !store || store->GetHints();
}

} // namespace

const std::vector<std::string>& ZELSalonTestState::GetStaff()
{
    static const std::vector<std::string> staff = {"self", "assistant"};
    return staff;
}

const std::vector<std::string>& ZELSalonTestState::GetCustomers()
{
    static const std::vector<std::string> customers = {"customer_anna", "customer_ben", "customer_cleo"};
    return customers;
}

std::map<std::string, std::string> ZELSalonTestState::LoadScripts(const std::string& path)
{
    // Both early returns below hand back this empty map, and RestartIdleActors then finds no list
    // for anyone.
    std::map<std::string, std::string> scripts;
    script::ReadLua reader;
    // Lists and text keys keep their letter case.
    if (!reader.Open(path, script::ReadLua::kKeepCase)) {
        LOG_MSG(MSG_BADDATA) << "The salon's demo lists " << path << " did not load; its actors stand still";
        return scripts;
    }
    if (!reader.PushTable(kScriptTable)) {
        LOG_MSG(MSG_BADDATA) << path << " has no table " << kScriptTable << "; the salon's actors stand still";
        return scripts;
    }
    for (const auto* names : {&GetStaff(), &GetCustomers()}) {
        for (const std::string& name : *names) {
            std::string list;
            // With an empty default, a missing entry and an empty one are handled alike below.
            reader.GetString(name.c_str(), list, "");
            // The player's stylist takes no demo list: she must be free when the player clicks.
            if (list.empty() && name == kPlayerActor) continue;
            if (list.empty()) {
                LOG_MSG(MSG_BADDATA) << path << " has no list for " << name;
                continue;
            }
            scripts[name] = list;
        }
    }
    return scripts;
}

ZELSalonTestState::ZELSalonTestState(camera::FbCamera* camera) : gameflow::UIState(camera)
{
    // The level is the whole picture; the menu's scene stays with the menu.
    SetSceneOff(true);
}

// Defined here because the header only forward-declares HSTLevel, and unique_ptr needs the
// complete type to delete it.
ZELSalonTestState::~ZELSalonTestState() = default;

bool ZELSalonTestState::OnEnter()
{
    if (!gameflow::UIState::OnEnter()) return false;
    BuildLevel();
    return true;
}

void ZELSalonTestState::BuildLevel()
{
    // The records hold serials of the old level's actors, so they go together with it.
    performers_.clear();
    // Destroys the old level before the new one is constructed; the assignment alone would have
    // both alive for a moment.
    level_.reset();
    level_ = std::make_unique<hst::HSTLevel>();
    level_->SetController(hst::HSTConfig::Instance().CreateController(level_.get()));
    // Before the stage: setting it hands the stage's cutscene triggers to the manager.
    level_->SetCutsceneManager(hst::HSTConfig::Instance().CreateCutsceneManager());
    const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().Find(kStageName);
    if (!stage) LOG_MSG(MSG_BADDATA) << "The stage table has no stage " << kStageName;
    level_->SetStage(stage);
    level_->Load(kLevelFile, kWaypointsFile, false, false, std::string());
    // The test salon has no prop menu: the stations of every menu slot stand from the start.
    for (hst::HSTObj* obj : level_->GetHiddenObjects().TakeObjects()) level_->AddObject(obj);
    level_->SetGameUI(hst::HSTConfig::Instance().CreateGameUI(level_.get()));
    level_->GetController()->BuildTableGroups(*level_);
    // Needs the grid size, so it comes after Load.
    FitCamera();
    leaving_ = false;
    orderHintShown_ = false;
    scripts_ = LoadScripts(kScriptFile);

    // Staff stand on the basic waypoints the stage gives them; customers come in at the door.
    int32_t x = 0, y = 0;
    for (const std::string& name : GetStaff()) {
        // Reset for each name, so that an actor without a waypoint stands on tile 0,0 and not on
        // the tile of the one before.
        x = y = 0;
        if (stage) {
            const num::HashedName key(name);
            for (const num::IndexedName& entry : stage->Actors) {
                // The loop does not stop at a match: if a name is listed twice, the last entry
                // whose waypoint exists wins.
                if (entry.name != key) continue;
                if (const hst::HSTWP* wp = level_->FindWaypoint(hst::HSTWP::kBasic, entry.index)) {
                    x = wp->GetTileX();
                    y = wp->GetTileY();
                }
            }
        }
        Spawn(name, x, y, 0.0f);
    }
    // Without an exit waypoint the customers, and the spawn tile set below, use tile 0,0.
    x = y = 0;
    if (const hst::HSTWP* door = level_->FindWaypoint(hst::HSTWP::kExits, 0)) {
        x = door->GetTileX();
        y = door->GetTileY();
    }
    // With a spacing of 1.5 the three customers get start delays of 0, 1.5 and 3 seconds, in the
    // order of GetCustomers.
    float delay = 0.0f;
    for (const std::string& name : GetCustomers()) {
        Spawn(name, x, y, delay);
        delay += kCustomerSpacingSeconds;
    }
    // The controller's groups come in at the door too.
    level_->ClearSpawnTiles();
    // x and y still hold the door's tile here; they must not be reused between the door lookup and
    // this call.
    level_->AddSpawnTile(x, y);
    // The start forgets the table groups there were.
    level_->GetController()->StartLevel(*level_);
    level_->GetController()->BuildTableGroups(*level_);
}

// Creates an actor from its record, puts it in the level and registers it as a performer. Null
// when the factory gives nothing or gives an object that is not an actor; no performer is recorded
// then.
hst::HSTActor* ZELSalonTestState::Spawn(const std::string& name, int32_t x, int32_t y, float startDelay)
{
    hst::HSTObj* obj = hst::HSTObj::CreateFromName("actor", level_.get(), name);
    // The cast of a null pointer is null too, so one check covers both failures, and the delete
    // below does nothing when there is no object.
    auto* actor = dynamic_cast<hst::HSTActor*>(obj);
    if (!actor) {
        // The factory has logged why.
        delete obj;
        return nullptr;
    }
    actor->SetTile(x, y);
    actor->SetStartDelay(startDelay);
    level_->AddObject(actor);
    // A retry time of zero lets the first update that finds the actor idle queue its list without
    // a wait.
    performers_.push_back({name, actor->GetSerial(), 0.0f, 0});
    return actor;
}

// Takes the smaller of the two zooms that would fill the screen, so the longer side fits exactly
// and the other is centred. For a level 2 wide and 1 high the zoom is min(0.5, 1) = 0.5 and the
// view spans 2 units each way. The offset is then the origin plus (1, 0.5) minus (1, 1), that is
// (0, -0.5), and the level fills the screen from y 0.25 to 0.75.
void ZELSalonTestState::FitCamera()
{
    const float width = static_cast<float>(level_->GetWidth()) * level_->GetTileWidth();
    const float height = static_cast<float>(level_->GetHeight()) * level_->GetTileHeight();
    // An empty grid would divide by zero below; the zoom and offset stay as they were.
    if (width <= 0.0f || height <= 0.0f) return;
    const float zoom = std::min(1.0f / width, 1.0f / height);
    level_->SetZoom(zoom);
    const math::Vec2 centre = level_->GetOrigin() + math::Vec2(width, height) * 0.5f;
    level_->SetCameraOffset(centre - math::Vec2(0.5f, 0.5f) * (1.0f / zoom));
}

hst::HSTActor* ZELSalonTestState::FindActor(const std::string& name) const
{
    return level_ ? level_->FindActor(num::HashedName(name), false) : nullptr;
}

// Searches by serial on each call and keeps no pointer, since the actor may have left the level in
// the meantime. One marked for removal already counts as gone. The level must exist: GetPerformer
// and Update check that before they get here.
hst::HSTActor* ZELSalonTestState::FindPerformer(const Performer& performer) const
{
    const hst::HSTObjList& objects = level_->GetObjects();
    for (size_t i = 0; i < objects.Size(); ++i) {
        hst::HSTObj* obj = objects.At(i);
        if (obj->GetSerial() == performer.serial && obj->IsActor() && !obj->IsMarkedForRemoval()) {
            return dynamic_cast<hst::HSTActor*>(obj);
        }
    }
    return nullptr;
}

hst::HSTActor* ZELSalonTestState::GetPerformer(const std::string& name) const
{
    for (const Performer& performer : performers_) {
        if (performer.name == name) return level_ ? FindPerformer(performer) : nullptr;
    }
    return nullptr;
}

int32_t ZELSalonTestState::GetRunCount(const std::string& name) const
{
    for (const Performer& performer : performers_) {
        if (performer.name == name) return performer.runs;
    }
    return 0;
}

bool ZELSalonTestState::Update(float dt)
{
    gameflow::UIState::Update(dt);
    if (!level_) return true;
    // Before the tick, so that a list queued now is already there when the level advances in this
    // frame.
    RestartIdleActors(dt);
    level_->Tick(dt);
    ShowOrderHint();
    // After the tick, so the pick is made against the level as this frame's tick left it.
    UpdateHighlight();
    // The level goes on updating during the transition, so without the flag the state change would
    // be asked for again each frame.
    if (!leaving_ && level_->GetController()->IsLevelOver()) {
        leaving_ = true;
        gameflow::GameFlowManager::Instance().GoToState(kTransition, kReturnState);
    }
    return true;
}

bool ZELSalonTestState::ClickAt(const math::Vec2& screenPoint)
{
    if (!level_ || leaving_) return false;
    return ClickObject(level_->GetObjectAt(screenPoint));
}

// A click can be heard by a watch, used by a prop, or both. A watch that belongs to an action uses
// the click up; one that belongs to a sequence helper lets it go on to the prop. Without a watch
// the prop alone decides, and an object that is neither watched nor a prop gives false.
bool ZELSalonTestState::ClickObject(hst::HSTObj* picked)
{
    if (!level_ || leaving_ || !picked) return false;
    // A waiting action takes the click; a hint arrow only hears it, and the prop is used too.
    const num::HashedName name(picked->GetData());
    const auto& watches = level_->GetClickWatches();
    // The owner is looked up before ConsumeClickWatch, while the watch is still sure to be in the
    // list. The first watch of that name is the one examined.
    const auto watch = std::find_if(watches.begin(), watches.end(),
                                    [&name](const hst::HSTLevel::HSTClickWatch& w) { return w.name == name; });
    const auto& helpers = level_->GetSequenceHelpers();
    const bool helperWatch = watch != watches.end() &&
                             std::any_of(helpers.begin(), helpers.end(),
                                         [&watch](const auto& helper) { return helper.get() == watch->owner; });
    const bool heard = level_->ConsumeClickWatch(picked);
    if (heard && !helperWatch) return true;
    auto* prop = dynamic_cast<hst::HSTProp*>(picked);
    if (prop) prop->OnClick(picked->GetPosition(), false);
    // A helper's watch on something that is not a prop still counts as a taken click.
    return prop != nullptr || heard;
}

void ZELSalonTestState::RestartIdleActors(float dt)
{
    for (Performer& performer : performers_) {
        hst::HSTActor* actor = FindPerformer(performer);
        // Idle means no running action and an empty queue; while either remains, the retry time
        // stands still as well.
        if (!actor || actor->GetCurrentAction() || !actor->GetQueue().empty()) continue;
        performer.retryIn -= dt;
        if (performer.retryIn > 0.0f) continue;
        const auto script = scripts_.find(performer.name);
        if (script == scripts_.end()) continue;
        ++performer.runs;
        const hst::HSTAction* first = actor->AddActions(script->second, nullptr, false, kScriptSource);
        // The first queued action tells whether the list gave anything. If so, the wait is zero
        // and the list starts again on the first idle update; if not, the 5 seconds are counted
        // down by dt in idle updates before the next try.
        performer.retryIn = first ? 0.0f : kRetrySeconds;
    }
}

// Searches in the order of the group's needs, then of an item's parts, then of the props found for
// each, and returns the first prop that passes. For a need whose AutoForm is {C, A, B} it looks
// for A and then B; with one entry or none it looks for the need itself.
hst::HSTProp* ZELSalonTestState::FindOrderShelf(const hst::HSTCustomerGroup& group) const
{
    if (!level_) return nullptr;
    // Compares against the table of each of the controller's table groups, so the groups must be
    // built before this can tell a shelf from a service table.
    const auto isServiceTable = [this](const hst::HSTProp* prop) {
        for (const auto& tables : level_->GetController()->GetTableGroups()) {
            if (tables->table == prop) return true;
        }
        return false;
    };
    for (const std::string& need : group.GetNeeds()) {
        std::vector<num::HashedName> items{num::HashedName(need)};
        // A formed item comes from its parts, which follow its own name in the list.
        if (const hst::HSTItemInfo* info = hst::HSTItemData::Instance().Find(need); info && info->AutoForm.size() > 1)
            items.assign(info->AutoForm.begin() + 1, info->AutoForm.end());
        for (const num::HashedName& item : items) {
            std::vector<hst::HSTProp*> props;
            level_->FindPropsGrantingItem(item, props);
            for (hst::HSTProp* prop : props) {
                if (!isServiceTable(prop)) return prop;
            }
        }
    }
    return nullptr;
}

// Called each frame until it succeeds. orderHintShown_ stops it for this visit and the saved
// keyword for later ones; both are set only after the helper has accepted its targets.
void ZELSalonTestState::ShowOrderHint()
{
    if (orderHintShown_ || !SalonHintsOn() || level_->IsInCutscene()) return;
    hst::HSTSaveData& save = hst::HSTSaveData::Instance();
    if (save.GetKeyword(kOrderHintKey) >= 1) return;
    for (const auto& group : level_->GetController()->GetCustomerGroups()) {
        // A group that waits but has no needs has no shelf to point at, so the search moves on to
        // the next group.
        if (group->GetState() != constants::kGroupWaiting || group->GetNeeds().empty()) continue;
        auto helper = std::make_unique<hst::HSTSequenceHelper>(level_.get());
        // The two targets are in the order of use: shelf first, then table. A failed Init ends
        // this attempt with nothing marked as shown, so the next update tries again.
        if (!helper->Init(std::vector<hst::HSTObj*>{FindOrderShelf(*group), group->GetTableProp()})) return;
        orderHintShown_ = true;
        save.SetKeyword(kOrderHintKey, 1);
        // The level takes the helper over from here; ClickObject later finds it among the level's
        // sequence helpers.
        level_->KeepSequenceHelper(helper.release());
        return;
    }
}

void ZELSalonTestState::UpdateHighlight()
{
    // Screen positions run from 0 to 1. mouse_ starts at -1,-1, so nothing is picked before the
    // first mouse move.
    const bool inside = mouse_.x >= 0.0f && mouse_.y >= 0.0f && mouse_.x <= 1.0f && mouse_.y <= 1.0f;
    hst::HSTObj* picked = inside ? level_->GetObjectAt(mouse_) : nullptr;
    // Anything other than an actor counts as no pick, which clears the highlight in the loop
    // below.
    if (picked && !picked->IsActor()) picked = nullptr;
    const hst::HSTObjList& objects = level_->GetObjects();
    for (size_t i = 0; i < objects.Size(); ++i) {
        hst::HSTObj* obj = objects.At(i);
        // Written for each actor in the level, so the one highlighted before is switched off
        // without being remembered.
        if (obj->IsActor()) obj->SetHighlighted(obj == picked);
    }
}

bool ZELSalonTestState::RenderBelowUI()
{
    if (!level_) return true;
    // The plain tiles stand in for a background picture, so a level that names one skips them.
    if (level_->GetBackgroundName().empty()) RenderFloor();
    level_->Render();
    // The groups are drawn with the level's own offset and zoom, to line up with the actors; the
    // HUD comes last, on top of both.
    for (const auto& group : level_->GetController()->GetCustomerGroups()) {
        group->Render(level_->GetCameraOffset(), level_->GetZoom());
    }
    if (hst::HSTGameUI* hud = level_->GetGameUI()) hud->Render();
    return true;
}

void ZELSalonTestState::RenderFloor()
{
    dd::Manager& draw = dd::Manager::GetInstance();
    const math::Vec2 size = level_->GetTileSize() * level_->GetZoom();
    for (int32_t y = 0; y < level_->GetHeight(); ++y) {
        for (int32_t x = 0; x < level_->GetWidth(); ++x) {
            const hst::HSTTile* tile = level_->GetTile(x, y);
            // Cells without a tile stay undrawn.
            if (!tile) continue;
            const math::Vec2 corner = (level_->GetTileCorner(x, y) - level_->GetCameraOffset()) * level_->GetZoom();
            draw.AddBox2D(corner, corner + size, SalonTileColour(*tile), true);
            draw.AddBox2D(corner, corner + size, kGridColour, false);
        }
    }
    // The floor goes down now, under the actors.
    draw.InitRenderData();
}

void ZELSalonTestState::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    gameflow::UIState::OnMouseMove(oldPosition, newPosition);
    // Just stored here: UpdateHighlight picks again each frame, because actors also walk under a
    // mouse that stands still.
    mouse_ = newPosition;
}

void ZELSalonTestState::OnMousePress(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMousePress(button, state);
    // Presses with another code reach the base class but do not click the level. The result is not
    // needed here.
    if (button.code == 0) ClickAt(state.position);
}

// Returns true only when the skip button's event was fired. On false, OnKeyDown goes on to decide
// whether Esc leaves the salon.
bool ZELSalonTestState::SkipCutscene()
{
    const hst::HSTCutsceneManager* manager = level_ ? level_->GetCutsceneManager() : nullptr;
    const hst::HSTCutscene* player = manager && level_->IsInCutscene() ? manager->GetPlayer() : nullptr;
    // A finished cutscene has nothing left to skip, so Esc is free for leaving.
    if (!player || player->IsFinished()) return false;
    // Only the story panel may be up (or on its way): a box opened over the cutscene keeps Esc
    // for itself.
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    const gameflow::UIPopup* story = popups.GetPopup(hst::HSTCutscene::kStoryPopup, false, false);
    // A panel whose showing is still pending counts as up, so Esc works in that short time too.
    const bool storyUp = story && (story->IsShown() || popups.IsShowPending(hst::HSTCutscene::kStoryPopup));
    // The count must be exactly the story panel, or zero when it is not up. With the story panel
    // and one box open it is 2 against 1, and the cutscene is left alone.
    if (popups.CountOpenPopups(true, nullptr) != (storyUp ? 1 : 0)) return false;
    ui::UIWidget* panel = player->GetStoryPanel();
    ui::UIWidget* skip = panel ? panel->FindChild(kStorySkipButton) : nullptr;
    if (!skip) return false;
    // The button's own event, so that Esc does what a click on it does.
    skip->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    return true;
}

void ZELSalonTestState::OnKeyDown(const input::KeyState& key)
{
    // While the console is open or a text field has the focus, Esc goes to the base class like
    // other keys.
    const bool typing = console::Console::GetInstance().IsOpen() || ui::UIManager::Instance().HasTextFocus();
    if (key.code == input::vk::Escape && !typing) {
        // Tried before the leave below; otherwise Esc in a cutscene without an open popup would go
        // to the menu.
        if (SkipCutscene()) return;
        // With a popup open the salon stays, and the key falls through to the base class.
        if (gameflow::UIPopupManager::Instance().CountOpenPopups(true, nullptr) == 0) {
            gameflow::GameFlowManager::Instance().GoToState(kTransition, kReturnState);
            return;
        }
    }
    gameflow::UIState::OnKeyDown(key);
}
