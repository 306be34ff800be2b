#include "hst/hst_level.h"

#include <algorithm>
#include <iterator>

#include "core/log.h"
#include "core/timer.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "hst/hst_actor.h"
#include "hst/hst_controller.h"
#include "hst/hst_obj.h"
#include "hst/hst_path.h"
#include "hst/hst_stage_table.h"

namespace hst {

namespace {

constexpr int32_t kLevelWpQueueSpot = static_cast<int32_t>(num::HashName("QUEUE_SPOT"));
constexpr int32_t kLevelWpExits = static_cast<int32_t>(num::HashName("EXITS"));
constexpr int32_t kLevelWpCutscene = static_cast<int32_t>(num::HashName("CUTSCENE"));

} // namespace

// ---- HSTObjList ---------------------------------------------------------------------------

HSTObjList::~HSTObjList() { Clear(); }

void HSTObjList::Add(HSTObj* obj)
{
    if (!obj) return;
    (IsWalking() ? pending_ : objects_).emplace_back(obj);
}

void HSTObjList::CommitPending()
{
    if (IsWalking() || pending_.empty()) return;
    for (auto& obj : pending_) objects_.push_back(std::move(obj));
    pending_.clear();
}

void HSTObjList::RemoveMarked()
{
    if (IsWalking()) return;
    // An object's destructor may reach the level, so each leaves the list before it goes.
    for (size_t i = objects_.size(); i-- > 0;) {
        HSTObj* obj = objects_[i].get();
        if (!obj->IsMarkedForRemoval() || !obj->CanRemove()) continue;
        std::unique_ptr<HSTObj> gone = std::move(objects_[i]);
        objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
        gone.reset();
    }
}

void HSTObjList::SortForDrawing()
{
    if (IsWalking()) return;
    std::stable_sort(objects_.begin(), objects_.end(),
                     [](const auto& a, const auto& b) { return HSTObj::DrawOrderLess(*a, *b); });
}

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
    tiles_.reserve(static_cast<size_t>(kGridWidth) * kGridHeight);
    for (int32_t y = 0; y < kGridHeight; ++y) {
        for (int32_t x = 0; x < kGridWidth; ++x) tiles_.push_back(std::make_unique<HSTTile>(this, x, y));
    }
    graph_ = std::make_unique<HSTGraph>(this);
}

HSTLevel::~HSTLevel()
{
    // Groups point at actors and actors ask for their group while they go: groups go first.
    controller_.reset();
    objects_.Clear();
    ClearWaypoints();
}

void HSTLevel::SetController(HSTController* controller)
{
    controller_.reset(controller);
}

HSTTile* HSTLevel::GetTile(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= kGridWidth || y >= kGridHeight) return nullptr;
    return tiles_[static_cast<size_t>(y) * kGridWidth + static_cast<size_t>(x)].get();
}

float HSTLevel::GetTileWidth() const { return kTilePixels * gfx::GetInvScreenWidth(); }
float HSTLevel::GetTileHeight() const { return kTilePixels * gfx::GetInvScreenHeight(); }

math::Vec2 HSTLevel::GetTileCorner(int32_t x, int32_t y) const
{
    return origin_ + math::Vec2(static_cast<float>(x) * GetTileWidth(), static_cast<float>(y) * GetTileHeight());
}

math::Vec2 HSTLevel::ScreenToWorld(const math::Vec2& screen) const
{
    return screen / zoom_ + cameraOffset_;
}

void HSTLevel::ForgetObject(const HSTObj* obj)
{
    if (focus_ == obj) focus_ = nullptr;
    // Actors leave their waypoint themselves; this keeps a queue from pointing at any other
    // object that was listed and went.
    for (const auto& wp : waypoints_[HSTWP::kQueueSpot]) wp->RemoveOccupant(obj);
}

HSTActor* HSTLevel::FindActor(uint32_t nameHash, bool create)
{
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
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
            delete obj;
            return nullptr;
        }
        AddObject(actor);
        return actor;
    }
    return nullptr;
}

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

void HSTLevel::RemoveObject(HSTObj* obj)
{
    if (obj) obj->SetRemovalMark(true);
}

void HSTLevel::Tick(float frameTime)
{
    now_ = util::Timer::GetTime();
    if (!paused_) {
        const float scaled = frameTime * timeScale_;
        objects_.BeginWalk();
        for (size_t i = objects_.Size(); i-- > 0;) objects_.At(i)->Tick(scaled);
        objects_.EndWalk();
    }
    objects_.CommitPending();
    objects_.RemoveMarked();
    objects_.SortForDrawing();
}

void HSTLevel::Render()
{
    objects_.BeginWalk();
    for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->RenderShadow(cameraOffset_, zoom_);
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->GetExtraFlag()) obj->Render(cameraOffset_, zoom_);
    }
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->GetExtraFlag()) obj->RenderOverlay(cameraOffset_, zoom_);
    }
    objects_.EndWalk();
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
    HSTObj* best = nullptr;
    for (size_t i = objects_.Size(); i-- > 0;) {
        HSTObj* obj = objects_.At(i);
        if (!obj->ContainsPoint(world)) continue;
        if (!best || HSTObj::PickOrderLess(*obj, *best)) best = obj;
    }
    return best;
}

// ---- Waypoints ----------------------------------------------------------------------------

const HSTLevel::WaypointList& HSTLevel::GetWaypointList(int32_t kind) const
{
    static_assert(std::size(decltype(waypoints_){}) == HSTWP::kKindCount);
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

HSTWP* HSTLevel::FindWaypoint(int32_t kind, int32_t index) const
{
    const WaypointList& list = GetWaypointList(kind);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->GetIndex() == index) return it->get();
    }
    return nullptr;
}

HSTWP* HSTLevel::FindLeastBusyQueue(const std::string& kindName, bool requireEmpty) const
{
    HSTWP* best = nullptr;
    for (const auto& wp : GetWaypointList(kindName)) {
        if (!best || wp->GetOccupants().size() < best->GetOccupants().size()) best = wp.get();
    }
    if (!best) return nullptr;
    const size_t count = best->GetOccupants().size();
    if (requireEmpty) return count == 0 ? best : nullptr;
    const int32_t maxQueue = stage_ ? stage_->MaxQueue : HSTStageInfo().MaxQueue;
    return static_cast<int64_t>(count) < maxQueue ? best : nullptr;
}

bool HSTLevel::LoadWaypoints(const std::string& path)
{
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

void HSTLevel::ClearWaypoints()
{
    for (WaypointList& list : waypoints_) list.clear();
}

} // namespace hst
