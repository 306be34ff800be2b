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
#include "hst/hst_game_ui.h"
#include "hst/hst_obj.h"
#include "hst/hst_path.h"
#include "hst/hst_prop.h"
#include "hst/hst_prop_tables.h"
#include "hst/hst_sequence_helper.h"
#include "hst/hst_stage_table.h"

namespace hst {

namespace {

constexpr int32_t kLevelWpQueueSpot = static_cast<int32_t>(num::HashName("QUEUE_SPOT"));
constexpr int32_t kLevelWpExits = static_cast<int32_t>(num::HashName("EXITS"));
constexpr int32_t kLevelWpCutscene = static_cast<int32_t>(num::HashName("CUTSCENE"));

// Calls fn for every prop of the list, pending ones included.
template <class Fn>
void ForEachLevelProp(const HSTObjList& list, Fn&& fn)
{
    for (size_t i = 0; i < list.Size(); ++i) {
        if (list.At(i)->IsProp()) fn(*static_cast<HSTProp*>(list.At(i)));
    }
}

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

bool HSTObjList::RemoveObject(HSTObj* obj, bool destroy)
{
    if (!obj || IsWalking()) return false;
    for (size_t i = objects_.size(); i-- > 0;) {
        if (objects_[i].get() != obj) continue;
        std::unique_ptr<HSTObj> gone = std::move(objects_[i]);
        objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
        if (!destroy) gone.release();
        return true;
    }
    return false;
}

bool HSTObjList::Contains(const HSTObj* obj) const
{
    return std::any_of(objects_.begin(), objects_.end(), [obj](const auto& held) { return held.get() == obj; });
}

// ---- HSTLevel -----------------------------------------------------------------------------

HSTLevel::HSTLevel()
{
    CreateTiles(kGridWidth, kGridHeight);
}

HSTLevel::~HSTLevel()
{
    // The cutscene manager drives actors, and groups point at actors while actors ask for their
    // group as they go: both go first. Helpers point at objects and leave listeners here.
    helpers_.clear();
    cutsceneManager_.reset();
    controller_.reset();
    objects_.Clear();
    hiddenObjects_.Clear();
    ClearWaypoints();
    gameUI_.reset();
}

void HSTLevel::SetController(HSTController* controller)
{
    controller_.reset(controller);
}

void HSTLevel::SetGameUI(HSTGameUI* ui)
{
    gameUI_.reset(ui);
}

void HSTLevel::SetCutsceneManager(HSTCutsceneManager* manager)
{
    cutsceneManager_.reset(manager);
}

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
    static const std::string none;
    return stage_ ? stage_->Name.GetName() : none;
}

void HSTLevel::CreateTiles(int32_t width, int32_t height)
{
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
    graph_.reset();
    tiles_.clear();
    width_ = width;
    height_ = height;
    tiles_.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) tiles_.push_back(std::make_unique<HSTTile>(this, x, y));
    }
    graph_ = std::make_unique<HSTGraph>(this);
}

HSTTile* HSTLevel::GetTile(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return tiles_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)].get();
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

void HSTLevel::RemoveObject(HSTObj* obj)
{
    if (obj) obj->SetRemovalMark(true);
}

void HSTLevel::Tick(float frameTime)
{
    now_ = util::Timer::GetTime();
    // The stage's first tick is where the level starts running.
    if (startPending_) {
        startPending_ = false;
        if (cutsceneManager_) cutsceneManager_->OnEvent(this, "LevelStart");
    }
    if (!paused_) {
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
    if (wasInCutscene_ && !inCutscene) {
        SetCameraOverride(0.0f, 0.0f, 0.0f, false);
        if (gameUI_) gameUI_->SetVisible(true);
    }
    wasInCutscene_ = inCutscene;
    objects_.CommitPending();
    objects_.RemoveMarked();
    objects_.SortForDrawing();
    for (size_t i = 0; i < helpers_.size();) {
        helpers_[i]->Tick(frameTime);
        if (helpers_[i]->IsFinished()) {
            helpers_.erase(helpers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void HSTLevel::Render()
{
    objects_.BeginWalk();
    for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->RenderShadow(cameraOffset_, zoom_);
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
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

// ---- Look-ups ------------------------------------------------------------------------------

HSTObj* FindObjectByName(const HSTObjList& list, const std::string& name)
{
    const num::HashedName wanted(name);
    for (size_t i = list.Size(); i-- > 0;) {
        if (num::HashedName(list.At(i)->GetData()) == wanted) return list.At(i);
    }
    return nullptr;
}

void HSTLevel::CollectProps(std::vector<HSTProp*>& out) const
{
    ForEachLevelProp(objects_, [&](HSTProp& prop) { out.push_back(&prop); });
}

void HSTLevel::GetRandomSpawnTile(int32_t& x, int32_t& y) const
{
    x = y = 0;
    if (spawnTiles_.empty()) return;
    const SpawnTile& tile = spawnTiles_[static_cast<size_t>(num::Rand15()) % spawnTiles_.size()];
    x = tile.x;
    y = tile.y;
}

// ---- Score and rules ------------------------------------------------------------------------

void HSTLevel::AddScore(int32_t points, bool show)
{
    if (!controller_) return;
    controller_->AddScore(points);
    controller_->SetLastGain(show || controller_->GetLastGain() != 0 ? points : 0);
}

// ---- Cutscene scenery ----------------------------------------------------------------------

bool HSTLevel::SetStageTemporary(const std::string& levelFile, const std::string& waypoints, const std::string& extra)
{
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
    temporaryLevel_.clear();
    temporaryWaypoints_.clear();
    temporaryExtra_.clear();
}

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
    if (reader.PushTable("Config")) {
        int32_t width = 0;
        int32_t height = 0;
        reader.GetInt("Width", width, 0);
        reader.GetInt("Height", height, 0);
        reader.GetString("BG", backgroundName_, "");
        if (width < 0 || height < 0 || width > kMaxGridSide || height > kMaxGridSide) {
            LOG_MSG(MSG_BADDATA) << "Level grid " << width << " x " << height << " kept within 0 .. " << kMaxGridSide;
        }
        CreateTiles(width, height);
        reader.PopTable();
    }
    LoadLevelTiles(reader);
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
            LOG_MSG(MSG_BADDATA) << "Level object " << i + 1 << " is no table; skipped";
            continue;
        }
        std::string type;
        std::string data;
        reader.GetString("Type", type, "");
        reader.GetString("Data", data, "");
        // The factory logs what it cannot make.
        std::unique_ptr<HSTObj> obj(HSTObj::CreateFromName(type, this, data));
        if (obj && !obj->LoadState(reader)) obj.reset();
        reader.PopTable();
        if (!obj) continue;
        if (!GetTile(obj->GetTileX(), obj->GetTileY())) {
            LOG_MSG(MSG_BADDATA) << "Level object " << type << " " << data << " stands on " << obj->GetTileX()
                                 << ", " << obj->GetTileY() << " outside the grid";
        }
        AddObject(obj.release());
    }
    reader.PopTable();
}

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
        if (!obj->IsSaved()) continue;
        writer.BeginTable(nullptr);
        obj->SaveState(writer);
        writer.EndTable();
    }
    writer.EndTable();
    writer.EndTable(false);
    if (!writer.Close()) {
        LOG_MSG(MSG_ERROR) << "Could not write level file " << path;
        return false;
    }
    return true;
}

} // namespace hst
