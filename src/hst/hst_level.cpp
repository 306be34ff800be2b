/*
 * Runs one level: owns its tiles, waypoints, objects and helpers and the controller, HUD and
 * managers attached to it, and drives them each frame. Tick updates the objects, then the
 * controller; objects added meanwhile wait in a pending list, and joining, removal and the drawing
 * sort follow after the walk. Render and picking rely on that order. Much of the level refers to
 * objects by raw pointer, so ForgetObject has to run as an object goes. The rest loads and saves
 * level files, finds objects, and keeps flags, sync points and click waits.
 */
#include "hst/hst_level.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/random.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "hst/hst_action.h"
#include "hst/hst_actor.h"
#include "hst/hst_controller.h"
#include "hst/hst_customer.h"
#include "hst/hst_cutscene_manager.h"
#include "hst/hst_deco.h"
#include "hst/hst_event_manager.h"
#include "hst/hst_game_ui.h"
#include "hst/hst_obj.h"
#include "hst/hst_path.h"
#include "hst/hst_prop.h"
#include "hst/hst_prop_tables.h"
#include "hst/hst_sequence_helper.h"
#include "hst/hst_stage_table.h"

namespace hst {

namespace {

// The waypoint and logic hashes are compared with GetHash(), which is signed, while condition
// kinds are cast to unsigned first; hence the two types.
constexpr int32_t kLevelWpQueueSpot = static_cast<int32_t>(num::HashName("QUEUE_SPOT"));
constexpr int32_t kLevelWpExits = static_cast<int32_t>(num::HashName("EXITS"));
constexpr int32_t kLevelWpCutscene = static_cast<int32_t>(num::HashName("CUTSCENE"));
constexpr int32_t kLevelLogicSeat = static_cast<int32_t>(num::HashName("seat"));
constexpr uint32_t kLevelCondExist = num::HashName("EXIST");
constexpr uint32_t kLevelCondNotExist = num::HashName("NOT_EXIST");
constexpr uint32_t kLevelCondFlag = num::HashName("FLAG");
constexpr uint32_t kLevelCondNotFlag = num::HashName("NOT_FLAG");

// Calls fn for every prop of the list, pending ones included.
template <class Fn>
void ForEachLevelProp(const HSTObjList& list, Fn&& fn)
{
    for (size_t i = 0; i < list.Size(); ++i) {
        // The static cast relies on IsProp being true for HSTProp objects alone.
        if (list.At(i)->IsProp()) fn(*static_cast<HSTProp*>(list.At(i)));
    }
}

} // namespace

// ---- HSTObjList ---------------------------------------------------------------------------

HSTObjList::~HSTObjList() { Clear(); }

// Takes ownership. During a walk the object goes to the pending list, so the list being walked
// keeps its size until CommitPending.
void HSTObjList::Add(HSTObj* obj)
{
    if (!obj) return;
    (IsWalking() ? pending_ : objects_).emplace_back(obj);
}

// Does nothing inside a walk; the pending objects then wait for the next call.
void HSTObjList::CommitPending()
{
    if (IsWalking() || pending_.empty()) return;
    for (auto& obj : pending_) objects_.push_back(std::move(obj));
    pending_.clear();
}

// Runs from the back, so an erase shifts only entries that have already been looked at.
void HSTObjList::RemoveMarked()
{
    if (IsWalking()) return;
    // An object's destructor may reach the level, so each leaves the list before it goes.
    for (size_t i = objects_.size(); i-- > 0;) {
        HSTObj* obj = objects_[i].get();
        // A marked object that cannot go yet keeps its mark and is asked again on the next call.
        if (!obj->IsMarkedForRemoval() || !obj->CanRemove()) continue;
        std::unique_ptr<HSTObj> gone = std::move(objects_[i]);
        objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
        gone.reset();
    }
}

// A stable sort leaves objects of equal draw order in their present sequence, so they do not swap
// places from frame to frame.
void HSTObjList::SortForDrawing()
{
    if (IsWalking()) return;
    std::stable_sort(objects_.begin(), objects_.end(),
                     [](const auto& a, const auto& b) { return HSTObj::DrawOrderLess(*a, *b); });
}

// Both lists are emptied into locals before any object dies, so a destructor that looks at them
// finds them empty. The objects go when the locals do, at the closing brace.
void HSTObjList::Clear()
{
    std::vector<std::unique_ptr<HSTObj>> objects = std::move(objects_);
    std::vector<std::unique_ptr<HSTObj>> pending = std::move(pending_);
    objects_.clear();
    pending_.clear();
}

// ---- HSTLevel -----------------------------------------------------------------------------

HSTLevel::HSTLevel()
{
    // The level has a grid and a graph from the start, so tile look-ups work before any file is
    // loaded.
    CreateTiles(kGridWidth, kGridHeight);
}

HSTLevel::~HSTLevel()
{
    // The cutscene manager drives actors, and groups point at actors while actors ask for their
    // group as they go: both go first. Helpers point at objects and leave listeners here.
    helpers_.clear();
    cutsceneManager_.reset();
    controller_.reset();
    // Objects go before the waypoints, because an actor leaves its waypoint on the way out.
    objects_.Clear();
    ClearWaypoints();
    gameUI_.reset();
}

// Takes ownership and deletes the previous controller; null just removes it. AttachLevel runs once
// controller_ is set, so the controller can already be reached through the level.
void HSTLevel::SetController(HSTController* controller)
{
    controller_.reset(controller);
    if (controller_) controller_->AttachLevel(this);
}

void HSTLevel::SetEventManager(HSTEventManager* manager)
{
    eventManager_.reset(manager);
}

void HSTLevel::SetGameUI(HSTGameUI* ui)
{
    gameUI_.reset(ui);
}

// Takes ownership. Set the manager before the stage: SetStage is where it gets its triggers, and
// it is not told of a stage that was set earlier.
void HSTLevel::SetCutsceneManager(HSTCutsceneManager* manager)
{
    cutsceneManager_.reset(manager);
}

// Borrows the record, which must outlive its use here. The LevelStart event is not sent at once
// but armed for the next Tick; a null stage disarms it.
void HSTLevel::SetStage(const HSTStageInfo* stage)
{
    stage_ = stage;
    startPending_ = stage_ != nullptr;
    if (cutsceneManager_ && stage_) cutsceneManager_->LoadTriggers(this);
}

bool HSTLevel::IsInCutscene() const
{
    return cutsceneManager_ && cutsceneManager_->IsInCutscene();
}

const std::string& HSTLevel::GetStageName() const
{
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return stage_ ? stage_->Name.GetName() : none;
}

void HSTLevel::CreateTiles(int32_t width, int32_t height)
{
    // The clamp bounds the allocation below, whatever size a level file asks for. A side of 0
    // gives a level without tiles.
    width = std::clamp(width, 0, kMaxGridSide);
    height = std::clamp(height, 0, kMaxGridSide);
    if (graph_ && width == width_ && height == height_) {
        // Same shape: the tiles stay, so paths and objects that hold them keep valid pointers.
        for (auto& tile : tiles_) {
            if (!tile->GetTypeName().empty()) tile->SetType("");
            tile->SetBlocked(false);
        }
        graph_->ResetPaths();
        return;
    }
    // The old graph goes before the tiles and the new one is built after them, once the sizes are
    // set as well.
    graph_.reset();
    tiles_.clear();
    width_ = width;
    height_ = height;
    tiles_.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Row by row, so a tile lands at index y * width + x, the place GetTile reads: on a grid 10
    // wide, tile 3, 2 is entry 23.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) tiles_.push_back(std::make_unique<HSTTile>(this, x, y));
    }
    graph_ = std::make_unique<HSTGraph>(this);
}

// Null outside the grid; the loaders below use that as their bounds test.
HSTTile* HSTLevel::GetTile(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return tiles_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)].get();
}

// A tile is a fixed number of pixels, so its size in screen units shrinks as the resolution grows
// and is worked out on each call.
float HSTLevel::GetTileWidth() const { return kTilePixels * gfx::GetInvScreenWidth(); }
float HSTLevel::GetTileHeight() const { return kTilePixels * gfx::GetInvScreenHeight(); }

math::Vec2 HSTLevel::GetTileCorner(int32_t x, int32_t y) const
{
    return origin_ + math::Vec2(static_cast<float>(x) * GetTileWidth(), static_cast<float>(y) * GetTileHeight());
}

// Undoes the zoom before adding the camera offset: at zoom 2 with the camera at 0.1, 0, the screen
// point 0.5, 0.5 is the world point 0.35, 0.25. The zoom must not be 0.
math::Vec2 HSTLevel::ScreenToWorld(const math::Vec2& screen) const
{
    return screen / zoom_ + cameraOffset_;
}

// Clears the level's raw pointers to an object that is going: focus, attention, highlight, queue
// places, render groups, helper targets and group members. Whatever else comes to store an object
// pointer in the level needs a line here too, or the pointer would dangle.
void HSTLevel::ForgetObject(const HSTObj* obj)
{
    if (focus_ == obj) focus_ = nullptr;
    if (attention_ == obj) attention_ = nullptr;
    if (highlight_ == obj) highlight_ = nullptr;
    // Actors leave their waypoint themselves; this keeps a queue from pointing at any other
    // object that was listed and went.
    for (const auto& wp : waypoints_[HSTWP::kQueueSpot]) wp->RemoveOccupant(obj);
    // A render group's base decoration draws its children until they go.
    const auto dropChild = [obj](HSTObj* holder) {
        // The pointer test comes first, so the departing object itself is not asked what it is.
        if (holder == obj || !holder->IsDeco()) return;
        if (auto* deco = dynamic_cast<HSTDeco*>(holder)) deco->DropChild(obj);
    };
    for (size_t i = 0; i < objects_.Size(); ++i) dropChild(objects_.At(i));
    // A decoration still waiting to join the list can hold the object as well.
    for (size_t i = 0; i < objects_.PendingSize(); ++i) dropChild(objects_.PendingAt(i));
    for (const auto& helper : helpers_) helper->ForgetTarget(obj);
    if (controller_) {
        for (const auto& group : controller_->GetCustomerGroups()) group->ForgetMember(obj);
    }
}

// Finds an actor by the hash of its record's name. With create set, a name that the stage lists
// among its actors is made on the spot; any other name gives null.
HSTActor* HSTLevel::FindActor(uint32_t nameHash, bool create)
{
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        // An actor marked for removal no longer counts, so a fresh one can take its place.
        if (!obj->IsActor() || obj->IsMarkedForRemoval()) continue;
        auto* actor = dynamic_cast<HSTActor*>(obj);
        if (actor && static_cast<uint32_t>(actor->GetInfo().Name.GetHash()) == nameHash) return actor;
    }
    if (!create || !stage_) return nullptr;
    // Only the stage's own special actors come into being on demand.
    for (const num::IndexedName& entry : stage_->Actors) {
        if (static_cast<uint32_t>(entry.name.GetHash()) != nameHash) continue;
        HSTObj* obj = HSTObj::CreateFromName("actor", this, entry.name.GetName());
        auto* actor = dynamic_cast<HSTActor*>(obj);
        if (!actor) {
            // Nobody owns the object yet, so one that is no actor has to be deleted here. Deleting
            // null is harmless if the factory made nothing.
            delete obj;
            return nullptr;
        }
        AddObject(actor);
        return actor;
    }
    return nullptr;
}

// Treats the name as a group first. Of the actors in that group the one with the fewest groups
// wins, as the closest match: members with 3, 1 and 2 groups give the second, and a tie keeps the
// earlier one. Only when nobody belongs to the group is the name taken as an actor's own, and then
// the stage's actor may be created.
HSTActor* HSTLevel::GetActor(const std::string& name)
{
    const auto hash = static_cast<int32_t>(num::HashName(name));
    HSTActor* best = nullptr;
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->IsActor()) continue;
        auto* actor = dynamic_cast<HSTActor*>(obj);
        if (!actor || !actor->GetInfo().Groups.ContainsHash(hash)) continue;
        if (!best || actor->GetInfo().Groups.size() < best->GetInfo().Groups.size()) best = actor;
    }
    if (best) return best;
    return FindActor(static_cast<uint32_t>(hash), true);
}

// Only sets the mark; RemoveMarked deletes the object after the walk. So an object may be removed
// while the list is being walked, even from its own Tick.
void HSTLevel::RemoveObject(HSTObj* obj)
{
    if (obj) obj->SetRemovalMark(true);
}

void HSTLevel::Tick(float frameTime)
{
    now_ = util::Timer::GetTime();
    // The stage's first tick is where the level starts running.
    if (startPending_) {
        // Cleared before the event goes out, so a handler that sets another stage arms the event
        // again for the next tick.
        startPending_ = false;
        if (cutsceneManager_) cutsceneManager_->OnEvent(this, "LevelStart");
    }
    // Released coins fly to the score counter every frame.
    if (controller_) controller_->TickFlyingCoins(frameTime);
    if (!paused_) {
        // Game speed applies to the objects and the controller alone: at a time scale of 2, a
        // frame of 0.016 seconds moves them by 0.032, while coins, cutscenes and helpers get
        // 0.016.
        const float scaled = frameTime * timeScale_;
        objects_.BeginWalk();
        for (size_t i = objects_.Size(); i-- > 0;) objects_.At(i)->Tick(scaled);
        // Groups add their actors while the list is walked; they join it below. No group comes
        // in while a cutscene has the stage.
        if (controller_ && !IsInCutscene()) controller_->Tick(*this, scaled);
        objects_.EndWalk();
        // Fades and camera moves run in real seconds, whatever the game speed.
        if (cutsceneManager_) cutsceneManager_->Tick(frameTime);
    }
    // Out of a cutscene, played to its end or skipped: the player gets the HUD and camera back.
    const bool inCutscene = IsInCutscene();
    // Comparing with the previous tick makes this run once when a cutscene ends, not on each later
    // frame. It stands outside the pause test, so a cutscene that ends in a paused level is
    // noticed too.
    if (wasInCutscene_ && !inCutscene) {
        SetCameraOverride(0.0f, 0.0f, 0.0f, false);
        if (gameUI_) gameUI_->SetVisible(true);
    }
    wasInCutscene_ = inCutscene;
    // The order matters: new objects join first, so one that was marked while pending can be
    // removed at once, and the sort comes last, so the newcomers have their place before the next
    // drawing.
    objects_.CommitPending();
    objects_.RemoveMarked();
    objects_.SortForDrawing();
    // Helpers run after the removals and also while the level is paused. The loop counts by index
    // because a helper's Tick may add another helper and make the vector move its contents.
    for (size_t i = 0; i < helpers_.size();) {
        helpers_[i]->Tick(frameTime);
        if (helpers_[i]->IsFinished()) {
            // The next helper moves into this position, so the index stays.
            helpers_.erase(helpers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Makes three passes over the sorted list: all shadows lie under all objects, and the overlays lie
// over them, whatever the objects' own order. Helpers and then the cutscene draw on top.
void HSTLevel::Render()
{
    objects_.BeginWalk();
    for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->RenderShadow(cameraOffset_, zoom_);
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        // An object with this flag has its shadow drawn above but is left out of the body and
        // overlay passes.
        if (obj->GetExtraFlag()) continue;
        obj->Render(cameraOffset_, zoom_);
        // A customer's party draws its table once its last seated member is down.
        auto* actor = controller_ ? dynamic_cast<HSTActor*>(obj) : nullptr;
        if (HSTCustomerGroup* group = actor ? controller_->FindCustomerGroupOfActor(actor) : nullptr)
            group->RenderSeated(actor, cameraOffset_, zoom_);
    }
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->GetExtraFlag()) obj->RenderOverlay(cameraOffset_, zoom_);
    }
    objects_.EndWalk();
    for (const auto& helper : helpers_) {
        if (!helper->IsFinished()) helper->Render(cameraOffset_, zoom_);
    }
    if (cutsceneManager_) cutsceneManager_->Render(cameraOffset_, zoom_);
}

void HSTLevel::DebugDraw()
{
    objects_.BeginWalk();
    for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->DebugDraw(cameraOffset_, zoom_);
    objects_.EndWalk();
}

HSTObj* HSTLevel::PickObjectAt(const math::Vec2& screenPoint) const
{
    // The preference is not an ordering, so no sort: one pass from the topmost object down,
    // where only a strictly preferred object replaces the one chosen so far.
    const math::Vec2 world = ScreenToWorld(screenPoint);
    const auto listened = [this](const HSTObj& obj) {
        // Saves hashing the name of each object under the pointer when nobody listens.
        if (clickListeners_.empty()) return false;
        const num::HashedName name(obj.GetData());
        return std::any_of(clickListeners_.begin(), clickListeners_.end(),
                           [&name](const ClickListener& listener) { return listener.objectName == name; });
    };
    HSTObj* best = nullptr;
    bool bestListened = false;
    for (size_t i = objects_.Size(); i-- > 0;) {
        HSTObj* obj = objects_.At(i);
        if (!obj->ContainsPoint(world)) continue;
        const bool objListened = listened(*obj);
        // Being listened for outranks the pick order: a listened object replaces one that is not,
        // and is not replaced by one. PickOrderLess decides only between two of the same sort.
        if (best && objListened != bestListened && !objListened) continue;
        if (!best || objListened != bestListened || HSTObj::PickOrderLess(*obj, *best)) {
            best = obj;
            bestListened = objListened;
        }
    }
    return best;
}

// ---- Waypoints ----------------------------------------------------------------------------

const HSTLevel::WaypointList& HSTLevel::GetWaypointList(int32_t kind) const
{
    // The range check below uses the number of kinds, so the array needs exactly one list for
    // each.
    static_assert(std::size(decltype(waypoints_){}) == HSTWP::kKindCount);
    // A kind out of range reads the basic list, just as an unknown kind name does below.
    return waypoints_[kind >= 0 && kind < HSTWP::kKindCount ? kind : HSTWP::kBasic];
}

const HSTLevel::WaypointList& HSTLevel::GetWaypointList(const std::string& kindName) const
{
    const int32_t hash = num::HashedName(kindName).GetHash();
    if (hash == kLevelWpQueueSpot) return waypoints_[HSTWP::kQueueSpot];
    if (hash == kLevelWpExits) return waypoints_[HSTWP::kExits];
    if (hash == kLevelWpCutscene) return waypoints_[HSTWP::kCutscene];
    return waypoints_[HSTWP::kBasic];
}

// Searches from the back, so of several waypoints with one index the last one loaded wins. The
// index is compared, not the list position: loading leaves out entries that are no tables, so the
// two can differ.
HSTWP* HSTLevel::FindWaypoint(int32_t kind, int32_t index) const
{
    const WaypointList& list = GetWaypointList(kind);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->GetIndex() == index) return it->get();
    }
    return nullptr;
}

// Picks the waypoint with the fewest occupants, the first listed on a tie: occupants of 2, 1 and 1
// give the second. With requireEmpty that example gives null, since even the shortest queue is
// taken.
HSTWP* HSTLevel::FindLeastBusyQueue(const std::string& kindName, bool requireEmpty) const
{
    HSTWP* best = nullptr;
    for (const auto& wp : GetWaypointList(kindName)) {
        if (!best || wp->GetOccupants().size() < best->GetOccupants().size()) best = wp.get();
    }
    if (!best) return nullptr;
    const size_t count = best->GetOccupants().size();
    if (requireEmpty) return count == 0 ? best : nullptr;
    // Without a stage the default of a fresh stage record applies. The limit itself counts as
    // full: with a MaxQueue of 4, a queue of 3 is accepted and one of 4 is not.
    const int32_t maxQueue = stage_ ? stage_->MaxQueue : HSTStageInfo().MaxQueue;
    return static_cast<int64_t>(count) < maxQueue ? best : nullptr;
}

bool HSTLevel::LoadWaypoints(const std::string& path)
{
    // Cleared before the file is opened, so after a failed read the level has no waypoints rather
    // than those of the previous file.
    ClearWaypoints();
    script::ReadLua reader;
    if (!reader.Open(path)) {
        LOG_MSG(MSG_BADDATA) << "Could not read waypoints file " << path << "; the level has no waypoints";
        return false;
    }
    return LoadWaypoints(reader);
}

bool HSTLevel::LoadWaypoints(script::ReadLua& reader)
{
    ClearWaypoints();
    // Starts at the reader's root, whatever the caller left pushed.
    reader.PopAll();
    if (!reader.PushTable("HST")) {
        LOG_MSG(MSG_BADDATA) << "Waypoints file has no table HST; the level has no waypoints";
        return false;
    }
    for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) {
        const char* kindName = HSTWP::KindName(kind);
        // A level without waypoints of a kind leaves its sub-table out.
        if (!reader.PushTable(kindName)) continue;
        const int count = reader.GetTableSize();
        for (int i = 0; i < count; ++i) {
            // A failed push leaves nothing to pop, so the loop can go straight on.
            if (!reader.PushTableIndex(i)) continue;
            auto wp = std::make_unique<HSTWP>(this);
            wp->LoadState(reader);
            // The sub-table names the kind, whatever "Type" said.
            wp->Init(kindName, i);
            waypoints_[kind].push_back(std::move(wp));
            reader.PopTable();
        }
        reader.PopTable();
    }
    reader.PopAll();
    return true;
}

// Destroys the waypoints, so a pointer from FindWaypoint must not be kept across a load.
void HSTLevel::ClearWaypoints()
{
    for (WaypointList& list : waypoints_) list.clear();
}

// ---- Look-ups ------------------------------------------------------------------------------

HSTObj* FindObjectByName(const HSTObjList& list, const std::string& name)
{
    // Searched from the back: of several objects with this name the last in the list wins, which
    // after the sort is the one drawn latest.
    const num::HashedName wanted(name);
    for (size_t i = list.Size(); i-- > 0;) {
        if (num::HashedName(list.At(i)->GetData()) == wanted) return list.At(i);
    }
    return nullptr;
}

// Compares the exact text, where FindObjectByName compares hashed names. Like the other finders
// that fill a list, it appends to out and does not clear it.
void HSTLevel::FindObjectsByName(const std::string& text, std::vector<HSTObj*>& out) const
{
    for (size_t i = 0; i < objects_.Size(); ++i) {
        if (objects_.At(i)->GetData() == text) out.push_back(objects_.At(i));
    }
}

void HSTLevel::FindDecosByName(const num::HashedName& name, std::vector<HSTObj*>& out) const
{
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->IsDeco()) continue;
        // A decoration answers to the name of the first record it took, whatever it shows now.
        const auto* deco = dynamic_cast<const HSTDeco*>(obj);
        if (deco && deco->GetInfo() && deco->GetName() == name) out.push_back(obj);
    }
}

void HSTLevel::FindProps(const num::HashedName& name, std::vector<HSTProp*>& out, bool matchInstanceKey,
                         bool matchSecondaryName) const
{
    ForEachLevelProp(objects_, [&](HSTProp& prop) {
        const bool byRecord = prop.GetInfo() && prop.GetInfo()->Name == name;
        const bool byKey = matchInstanceKey && num::HashedName(prop.GetData()) == name;
        const bool bySecondary = matchSecondaryName && num::HashedName(prop.GetGroupName()) == name;
        // One test for the three kinds of match, so a prop that fits more than one is still listed
        // once.
        if (byRecord || byKey || bySecondary) out.push_back(&prop);
    });
}

void HSTLevel::FindPropsByLogic(const num::HashedName& logic, std::vector<HSTProp*>& out) const
{
    ForEachLevelProp(objects_, [&](HSTProp& prop) {
        // Goes by the logic named in the prop's record; FindSeatsAtTile below asks the prop's
        // logic object instead.
        if (prop.GetInfo() && prop.GetInfo()->ActiveLogic.name == logic) out.push_back(&prop);
    });
}

void HSTLevel::FindPropsGrantingItem(const num::HashedName& item, std::vector<HSTProp*>& out) const
{
    ForEachLevelProp(objects_, [&](HSTProp& prop) {
        if (prop.GetInfo() && prop.GetInfo()->GrantItem == item) out.push_back(&prop);
    });
}

void HSTLevel::FindSeatsAtTile(int32_t x, int32_t y, std::vector<HSTProp*>& out) const
{
    ForEachLevelProp(objects_, [&](HSTProp& prop) {
        HSTPropLogic* logic = prop.GetLogic();
        if (!logic || logic->GetName().GetHash() != kLevelLogicSeat) return;
        int32_t useX = 0;
        int32_t useY = 0;
        logic->GetUseTile(useX, useY);
        // A seat answers to the tile it is used from and to the tile it stands on: one standing on
        // 4, 5 and used from 4, 6 is found at both.
        if ((useX == x && useY == y) || (prop.GetTileX() == x && prop.GetTileY() == y)) out.push_back(&prop);
    });
}

void HSTLevel::CollectProps(std::vector<HSTProp*>& out) const
{
    ForEachLevelProp(objects_, [&](HSTProp& prop) { out.push_back(&prop); });
}

void HSTLevel::GetRandomSpawnTile(int32_t& x, int32_t& y) const
{
    x = y = 0;
    // Without spawn tiles the answer is 0, 0. The return also keeps the remainder below from
    // dividing by zero.
    if (spawnTiles_.empty()) return;
    const SpawnTile& tile = spawnTiles_[static_cast<size_t>(num::Rand15()) % spawnTiles_.size()];
    x = tile.x;
    y = tile.y;
}

// ---- Flags, sync points and click waits ------------------------------------------------------

void HSTLevel::SetFlag(const std::string& name, bool value)
{
    // The list works as a set: a flag is stored at most once, so clearing it once is enough
    // however often it was set.
    const num::HashedName flag(name);
    const auto it = std::find(flags_.begin(), flags_.end(), flag);
    if (value && it == flags_.end()) flags_.push_back(flag);
    if (!value && it != flags_.end()) flags_.erase(it);
}

bool HSTLevel::HasFlag(const std::string& name) const
{
    return std::find(flags_.begin(), flags_.end(), num::HashedName(name)) != flags_.end();
}

// The first arrival creates the point and fixes the number required; later arrivals only add to
// the count, and their own required value is ignored. With 2 required, the first call stores 1 of
// 2 and the second makes it 2 of 2.
void HSTLevel::Arrive(const std::string& key, int32_t required)
{
    const num::HashedName name(key);
    for (SyncPoint& point : syncPoints_) {
        if (point.key == name) {
            ++point.arrived;
            return;
        }
    }
    syncPoints_.push_back({name, 1, required});
}

bool HSTLevel::IsSyncReached(const std::string& key)
{
    const num::HashedName name(key);
    const auto it = std::find_if(syncPoints_.begin(), syncPoints_.end(),
                                 [&name](const SyncPoint& point) { return point.key == name; });
    // The first to see the point complete erases it, so a missing key means reached, and the
    // others who wait there pass as well. A key at which nobody has arrived also counts as
    // reached, so Arrive has to come before the question.
    if (it == syncPoints_.end()) return true;
    // More arrivals than required (a third party in the same frame) also reach the point;
    // waiting for the count to come back down would hold them all forever.
    if (it->arrived < it->required) return false;
    syncPoints_.erase(it);
    return true;
}

void HSTLevel::AddClickWait(HSTAction* action, const std::string& objectName)
{
    // The action is borrowed: it must take its wait out with RemoveClickWait before it is deleted,
    // or OnClick would mark a dead action.
    if (action) clickWaits_.push_back({action, num::HashedName(objectName)});
}

void HSTLevel::RemoveClickWait(const HSTAction* action)
{
    clickWaits_.erase(std::remove_if(clickWaits_.begin(), clickWaits_.end(),
                                     [action](const ClickWait& wait) { return wait.action == action; }),
                      clickWaits_.end());
}

bool HSTLevel::OnClick(HSTObj* obj)
{
    if (!obj) return false;
    const num::HashedName name(obj->GetData());
    // Taken out of the list first: marking an action may end it and make it remove its waits.
    std::vector<HSTAction*> matched;
    for (auto it = clickWaits_.begin(); it != clickWaits_.end();) {
        if (it->objectName == name) {
            matched.push_back(it->action);
            it = clickWaits_.erase(it);
        } else {
            ++it;
        }
    }
    // The same for listeners: a callback may listen again under the same name.
    std::vector<ClickListener> heard;
    // Listeners hear clicks on props alone, while action waits answer to an object of any kind. A
    // listener is used up by one click and has to be added again to hear the next.
    if (obj->IsProp()) {
        for (auto it = clickListeners_.begin(); it != clickListeners_.end();) {
            if (it->objectName == name) {
                heard.push_back(*it);
                it = clickListeners_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Both lists are already up to date here, so actions and callbacks are free to add or remove
    // entries.
    for (HSTAction* action : matched) action->MarkInterrupted();
    for (const ClickListener& listener : heard) listener.callback(listener.receiver, obj);
    return !matched.empty() || !heard.empty();
}

// The level does not look into receiver: it is handed back to the callback and serves as the key
// for RemoveClickListeners. A null callback is ignored.
void HSTLevel::AddClickListener(void* receiver, ClickListenerFn callback, const num::HashedName& objectName)
{
    if (callback) clickListeners_.push_back({receiver, callback, objectName});
}

void HSTLevel::RemoveClickListeners(const void* receiver)
{
    clickListeners_.erase(std::remove_if(clickListeners_.begin(), clickListeners_.end(),
                                         [receiver](const ClickListener& listener) {
                                             return listener.receiver == receiver;
                                         }),
                          clickListeners_.end());
}

// ---- Sequence helpers -------------------------------------------------------------------------

HSTSequenceHelper* HSTLevel::AddSequenceHelper(HSTObj* obj)
{
    if (!obj) return nullptr;
    for (const auto& helper : helpers_) {
        // One running helper per object: a second request for the same target gives null, as do a
        // null object and a failed Init.
        if (!helper->IsFinished() && helper->GetCurrentTarget() == obj) return nullptr;
    }
    auto helper = std::make_unique<HSTSequenceHelper>(this);
    if (!helper->Init(num::HashedName(obj->GetData()))) return nullptr;
    // The level keeps ownership; the returned pointer is good until Tick finds the helper finished
    // and deletes it.
    HSTSequenceHelper* kept = helper.get();
    helpers_.push_back(std::move(helper));
    return kept;
}

// Takes ownership of a helper made elsewhere, without the test for a second helper on the same
// target.
void HSTLevel::KeepSequenceHelper(HSTSequenceHelper* helper)
{
    if (helper) helpers_.emplace_back(helper);
}

// ---- Score and rules ------------------------------------------------------------------------

void HSTLevel::AddScore(int32_t points, bool show)
{
    if (!controller_) return;
    controller_->AddScore(points);
    // The gain is recorded when this call asks for it or the previous gain is not 0: 50 points
    // with show off replace a gain of 20 by 50, but leave a gain of 0 at 0.
    controller_->SetLastGain(show || controller_->GetLastGain() != 0 ? points : 0);
}

// Equality is written with a single =, so == counts as unknown and gives false.
bool HSTLevel::CompareInteger(int32_t left, int32_t right, const std::string& op)
{
    if (op == "!=") return left != right;
    if (op == "=") return left == right;
    if (op == "<") return left < right;
    if (op == "<=") return left <= right;
    if (op == ">") return left > right;
    if (op == ">=") return left >= right;
    LOG_MSG(MSG_BADDATA) << "Unknown comparator " << op << " used.";
    return false;
}

bool HSTLevel::EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant)
{
    if (variable.empty()) {
        LOG_MSG(MSG_BADDATA) << "Eval variable is blank! Returning false.";
        return false;
    }
    // The leading ! works for the yes-or-no variables alone. The two numeric ones are matched by
    // the full text, so !score ends up as an unknown variable and gives false.
    const bool negated = variable.front() == '!';
    const std::string bare = negated ? variable.substr(1) : variable;
    if (variable == "score" || variable == "time_percent") {
        if (op.empty() || constant.empty()) {
            LOG_MSG(MSG_BADDATA) << variable << " evaluation requires operator and constant. One or both are blank ("
                                 << op << constant << ")";
            return false;
        }
        if (!controller_) return false;
        // The percentage is cut to a whole number: a progress of 0.499 gives 49, so time_percent
        // >= 50 does not hold yet.
        const int32_t value = variable == "score"
                                  ? controller_->GetScore()
                                  : static_cast<int32_t>(controller_->GetLevelTimer().GetProgress() * 100.0f);
        return CompareInteger(value, num::ParseIntC(constant), op);
    }
    if (bare == "inventory_full") {
        const bool full = controller_ && controller_->IsInventoryFull();
        // Comparing with negated flips the answer when a ! was given. Without a controller the
        // inventory counts as not full, so !inventory_full is then true.
        return full != negated;
    }
    if (bare == "in_cutscene") return IsInCutscene() != negated;
    // No event manager yet: no event is complete.
    if (bare == "is_event_complete") return negated;
    LOG_MSG(MSG_BADDATA) << "Unknown variable " << variable << " used in evaluation.";
    return false;
}

bool HSTLevel::EvaluateBinaryCondition(const num::NamedValue& condition)
{
    // An empty kind is quietly false; an unknown one is false as well but gets logged at the end.
    // Neither turns true for want of a match, unlike NOT_EXIST and NOT_FLAG.
    if (condition.name.IsEmpty()) return false;
    const auto kind = static_cast<uint32_t>(condition.name.GetHash());
    if (kind == kLevelCondExist) return FindObjectByName(objects_, condition.value) != nullptr;
    if (kind == kLevelCondNotExist) return FindObjectByName(objects_, condition.value) == nullptr;
    if (kind == kLevelCondFlag) return HasFlag(condition.value);
    if (kind == kLevelCondNotFlag) return !HasFlag(condition.value);
    LOG_MSG(MSG_BADDATA) << "Invalid conditional logic: " << condition.name.GetName() << "[" << condition.value
                         << "]";
    return false;
}

// ---- Cutscene scenery ----------------------------------------------------------------------

bool HSTLevel::SetStageTemporary(const std::string& levelFile, const std::string& waypoints, const std::string& extra)
{
    // Both names are checked before anything is stored, so a refusal leaves an earlier temporary
    // scene as it was.
    for (const std::string* name : {&levelFile, &waypoints}) {
        if (!vfs::IsDataRelative(*name)) {
            LOG_MSG(MSG_BADDATA) << "Refused cutscene scene outside the data folder: " << *name;
            return false;
        }
        if (!vfs::VFS::GetInstance().FileExists(*name)) {
            LOG_MSG(MSG_BADDATA) << "Cutscene scene file not found: " << *name;
            return false;
        }
    }
    temporaryLevel_ = levelFile;
    temporaryWaypoints_ = waypoints;
    temporaryExtra_ = extra;
    return true;
}

bool HSTLevel::SetBackgroundImage(const std::string& name)
{
    if (!vfs::IsDataRelative(name)) {
        LOG_MSG(MSG_BADDATA) << "Refused background image outside the data folder: " << name;
        return false;
    }
    return background_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

void HSTLevel::RestoreStage()
{
    // Clears the scene's names alone; a picture set by SetBackgroundImage stays.
    temporaryLevel_.clear();
    temporaryWaypoints_.clear();
    temporaryExtra_.clear();
}

// Keeps at most one object highlighted. The old one is switched off before the new one is switched
// on, so naming the same object again leaves it lit; an empty or unknown name just ends the
// highlight.
void HSTLevel::SetHighlight(const std::string& name)
{
    if (highlight_) highlight_->SetHighlighted(false);
    highlight_ = name.empty() ? nullptr : FindObjectByName(objects_, name);
    if (highlight_) highlight_->SetHighlighted(true);
}

void HSTLevel::SetGoal(int32_t difficulty, int32_t points)
{
    if (difficulty >= 0 && difficulty < static_cast<int32_t>(std::size(goals_))) goals_[difficulty] = points;
}

bool HSTLevel::IsGoalMet() const
{
    // SetGoal ignores a difficulty outside the table, but here it is moved to the nearest entry.
    // Without a controller the score is 0, so a goal above 0 is not met.
    const int32_t index = std::clamp(difficulty_, 0, static_cast<int32_t>(std::size(goals_)) - 1);
    const int32_t score = controller_ ? controller_->GetScore() : 0;
    return score >= goals_[index];
}

// ---- Level file ---------------------------------------------------------------------------

bool HSTLevel::LoadLevel(const std::string& path)
{
    script::ReadLua reader;
    if (!reader.Open(path)) {
        LOG_MSG(MSG_BADDATA) << "Could not read level file " << path << "; the level stays as it was";
        return false;
    }
    return LoadLevel(reader);
}

bool HSTLevel::LoadLevel(script::ReadLua& reader)
{
    reader.PopAll();
    if (!reader.PushTable("HST")) {
        LOG_MSG(MSG_BADDATA) << "Level file has no table HST; the level stays as it was";
        return false;
    }
    // Config is optional: without it the present grid and background name stay.
    if (reader.PushTable("Config")) {
        int32_t width = 0;
        int32_t height = 0;
        reader.GetInt("Width", width, 0);
        reader.GetInt("Height", height, 0);
        reader.GetString("BG", backgroundName_, "");
        if (width < 0 || height < 0 || width > kMaxGridSide || height > kMaxGridSide) {
            LOG_MSG(MSG_BADDATA) << "Level grid " << width << " x " << height << " kept within 0 .. " << kMaxGridSide;
        }
        // The grid has to be in place before the tiles and objects are read, since both are
        // checked against it.
        CreateTiles(width, height);
        reader.PopTable();
    }
    LoadLevelTiles(reader);
    // Adds to the objects already in the level; nothing here clears the list first.
    LoadLevelObjects(reader);
    reader.PopAll();
    // Render groups gather their children once every object of the file is in the list.
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->IsDeco()) continue;
        if (auto* deco = dynamic_cast<HSTDeco*>(obj)) deco->InitializeSortOffset();
    }
    return true;
}

void HSTLevel::LoadLevelTiles(script::ReadLua& reader)
{
    if (!reader.PushTable("Tiles")) return;
    const int count = reader.GetTableSize();
    for (int i = 0; i < count; ++i) {
        if (!reader.PushTableIndex(i)) continue;
        int32_t x = 0;
        int32_t y = 0;
        std::string type;
        reader.GetInt("x", x, 0);
        reader.GetInt("y", y, 0);
        reader.GetString("Data", type, "");
        // Popped before the position is checked, so both outcomes leave the reader at the Tiles
        // table.
        reader.PopTable();
        if (HSTTile* tile = GetTile(x, y)) {
            tile->SetType(type);
        } else {
            LOG_MSG(MSG_BADDATA) << "Level tile " << x << ", " << y << " (" << type << ") lies outside the grid; skipped";
        }
    }
    reader.PopTable();
}

void HSTLevel::LoadLevelObjects(script::ReadLua& reader)
{
    if (!reader.PushTable("Objs")) {
        LOG_MSG(MSG_BADDATA) << "Level file has no Objs; the level has no objects from it";
        return;
    }
    const int count = reader.GetTableSize();
    for (int i = 0; i < count; ++i) {
        if (!reader.PushTableIndex(i)) {
            // The log counts entries from 1, as Lua does, while the loop counts from 0.
            LOG_MSG(MSG_BADDATA) << "Level object " << i + 1 << " is no table; skipped";
            continue;
        }
        std::string type;
        std::string data;
        reader.GetString("Type", type, "");
        reader.GetString("Data", data, "");
        // The factory logs what it cannot make.
        std::unique_ptr<HSTObj> obj(HSTObj::CreateFromName(type, this, data));
        // The unique_ptr owns the object until AddObject takes it, so one that fails to load is
        // deleted here.
        if (obj && !obj->LoadState(reader)) obj.reset();
        // LoadState reads from the entry's table, so the pop has to wait for it.
        reader.PopTable();
        if (!obj) continue;
        // This only warns: unlike a tile, an object outside the grid is still added.
        if (!GetTile(obj->GetTileX(), obj->GetTileY())) {
            LOG_MSG(MSG_BADDATA) << "Level object " << type << " " << data << " stands on " << obj->GetTileX()
                                 << ", " << obj->GetTileY() << " outside the grid";
        }
        AddObject(obj.release());
    }
    reader.PopTable();
}

// Writes the layout that LoadLevel reads: a table HST with Config, Tiles and Objs.
bool HSTLevel::SaveLevel(const std::string& path)
{
    script::WriteLua writer;
    if (!writer.Open(path)) {
        LOG_MSG(MSG_ERROR) << "Could not write level file " << path;
        return false;
    }
    writer.BeginTable("HST");
    writer.BeginTable("Config");
    writer.WriteInt("Width", width_);
    writer.WriteInt("Height", height_);
    writer.WriteString("BG", backgroundName_);
    writer.EndTable();
    writer.BeginTable("Tiles");
    for (const auto& tile : tiles_) {
        // Tiles without a type can be left out, because CreateTiles makes or resets them untyped
        // when the file is loaded.
        if (tile->GetTypeName().empty()) continue;
        writer.BeginTable(nullptr);
        writer.WriteInt("x", tile->GetX());
        writer.WriteInt("y", tile->GetY());
        writer.WriteString("Data", tile->GetTypeName());
        writer.EndTable();
    }
    writer.EndTable();
    writer.BeginTable("Objs");
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        // Objects that report themselves as not saved are left out and will be missing after a
        // reload.
        if (!obj->IsSaved()) continue;
        writer.BeginTable(nullptr);
        obj->SaveState(writer);
        writer.EndTable();
    }
    writer.EndTable();
    writer.EndTable(false);
    // Success is reported only after the file has closed without an error.
    if (!writer.Close()) {
        LOG_MSG(MSG_ERROR) << "Could not write level file " << path;
        return false;
    }
    return true;
}

} // namespace hst
