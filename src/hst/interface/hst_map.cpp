/*
 * Reads and writes a region's map file, works out which region a stage belongs to, and puts that
 * region on show with its nodes, zoom and music. Init picks a region from the profile's last
 * visited stage and hands it to SetMap, which settles the avatar's node, calls LoadFile, then
 * resets the view and refreshes the nodes. The node list, the scene and the current and target
 * node IDs are the shared state, and the look-ups at the end read them. The scroll exists only
 * from Init on, so code that uses it also copes without one.
 */
#include "hst/interface/hst_map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_replay_level_ui.h"
#include "hst/interface/hst_start_level_ui.h"
#include "scene/background/bg_scene.h"

namespace hst {

namespace {

// A function-local static holds the one published map for GetCurrent, SetCurrent and the
// destructor. It is a plain pointer and owns nothing.
HSTMap*& CurrentMapSlot()
{
    static HSTMap* map = nullptr;
    return map;
}

} // namespace

HSTMap::HSTMap() : scene_(background::BGScene::Create()) {}

HSTMap::~HSTMap()
{
    // Only the published map clears the slot; if another map has been published since, that one
    // stays current.
    if (CurrentMapSlot() == this) CurrentMapSlot() = nullptr;
    // The editor's brush points at the nodes: it goes first.
    if (editor_) {
        editor_->OnClose();
        editor_.reset();
    }
    objects_.DeleteObjects();
}

HSTMap* HSTMap::GetCurrent() { return CurrentMapSlot(); }

void HSTMap::SetCurrent(HSTMap* map) { CurrentMapSlot() = map; }

// ---- Map file --------------------------------------------------------------------------------

bool HSTMap::SaveFile(const std::string& path)
{
    script::WriteLua writer;
    if (!writer.Open(path)) {
        writer.Close();
        return false;
    }
    writer.BeginTable("BG");
    scene_->Save(writer);
    writer.EndTable(false);
    // Nodes are written in list order and LoadFile adds them in file order, so a node keeps its
    // index over a save and a load.
    writer.BeginTable("Waypoints");
    for (const HSTMapWaypoint* waypoint : objects_) {
        writer.BeginTable(nullptr);
        writer.WriteVec2("Pos", waypoint->GetPosition());
        writer.WriteInt("ID", waypoint->GetID());
        writer.WriteString("Type", waypoint->GetTypeName());
        writer.EndTable();
    }
    writer.EndTable(false);
    // A file cut short must not pass for a saved map.
    if (writer.Close()) return true;
    LOG_MSG(MSG_ERROR) << "Could not write map " << path;
    return false;
}

bool HSTMap::LoadFile(const std::string& path)
{
    using SH = script::ScriptHelper;
    // The old nodes go before any check, while the scene is replaced only once the script has run.
    // After a failed load the previous background is therefore still there, without nodes.
    objects_.DeleteObjects();
    // While the editor is open its host hands over resolved paths (the data folder, undo
    // snapshots): that very file is read. Every other load takes data names only.
    const bool diskPath = editor_ && !path.empty() && path[0] == '/';
    if (!diskPath && !vfs::IsDataRelative(path)) {
        LOG_MSG(MSG_ERROR) << "\t Error loading map " << path << " (refused: not a data name)";
        return false;
    }
    // Declared ahead of the Lua objects below, so it is destroyed after them; they must not
    // outlive their state.
    script::ScopedState state;
    lua_State* L = state.Get();
    vfs::FileData data;
    const bool ran = L && (diskPath ? vfs::VFS::GetInstance().LoadDiskFile(path, data) && SH::DoBlock(L, data)
                                    : SH::DoFile(L, path));
    if (!ran) {
        LOG_MSG(MSG_ERROR) << "\t Error loading map " << path;
        return false;
    }
    // SaveFile writes the scene as "BG"; a file that has a "BGScene" global is read from that one
    // first.
    script::LuaObject table = SH::GetGlobal(L, "BGScene");
    if (table.IsNil()) table = SH::GetGlobal(L, "BG");
    int32_t origWidth = 0;
    int32_t origHeight = 0;
    const script::LuaObject info = table.IsTable() ? table.GetByName("Info") : script::LuaObject();
    if (info.IsTable()) {
        origWidth = SH::GetTableInt(info, "OrigWidth", 0);
        origHeight = SH::GetTableInt(info, "OrigHeight", 0);
    }
    scene_->SetTiled(true);
    scene_->LoadFromLua(table, true);
    if (scroll_) scroll_->SetArea(scene_->GetMin(), scene_->GetMax());

    const math::Vec2 screen = background::BGScene::GetScreenSize();
    // Without an Info table both sizes stay 0 and positions are taken as they stand. Both must be
    // at least 1, so one size alone changes nothing.
    const bool rescale = origWidth >= 1 && origHeight >= 1;
    std::vector<HSTMapWaypoint*> unplaced;
    for (const script::LuaObject& entry :
         script::ListEntries(SH::GetGlobal(L, "Waypoints"), script::kMaxListEntries, "Waypoints")) {
        if (!entry.IsTable()) continue;
        math::Vec2 pos = SH::GetTableVec2(entry, "Pos", {0.0f, 0.0f});
        const int32_t id = SH::GetTableInt(entry, "ID", 0);
        std::string type = SH::GetTableString(entry, "Type", HSTMapWaypointLevel::kTypeName);
        if (rescale) {
            // Scales by original size over screen size: with OrigWidth 2048 and a screen 1024
            // wide, an x of 0.25 becomes 0.5.
            pos.x = static_cast<float>(origWidth * (1.0 / screen.x) * pos.x);
            pos.y = static_cast<float>(origHeight * (1.0 / screen.y) * pos.y);
        }
        // An empty type counts as a level node, like a missing one; an entry of some other type is
        // skipped.
        if (type.empty()) type = HSTMapWaypointLevel::kTypeName;
        if (type != HSTMapWaypointLevel::kTypeName) continue;
        HSTMapWaypoint* waypoint = CreateLevelWaypoint();
        if (!waypoint) continue;
        waypoint->SetPosition(pos);
        waypoint->SetID(id);
        // Added even when its position is unusable, so that it keeps its place in the order, which
        // PlaceUnplacedWaypoints needs to find its neighbours.
        objects_.AddObject(waypoint);
        if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) {
            LOG_MSG(MSG_BADDATA) << "Map " << path << ": node " << id << " has no usable position (" << pos.x << ", "
                                 << pos.y << "); placed beside its neighbours";
            unplaced.push_back(waypoint);
        }
    }
    PlaceUnplacedWaypoints(unplaced);
    return true;
}

// A node without a finite position would vanish with the figure standing on it: it goes
// between the nodes around it on the path, or beside the only one, or mid-map.
void HSTMap::PlaceUnplacedWaypoints(const std::vector<HSTMapWaypoint*>& unplaced)
{
    if (unplaced.empty()) return;
    // Tests against the list as loaded, so a node given a position earlier in the loop still
    // doesn't count as a neighbour. With x values 0.2, bad, bad, 0.6, both bad nodes land at 0.4.
    const auto isPlaced = [&](const HSTMapWaypoint* waypoint) {
        return std::find(unplaced.begin(), unplaced.end(), waypoint) == unplaced.end();
    };
    const std::vector<HSTMapWaypoint*> nodes = objects_.Objects();
    math::Vec2 middle = (scene_->GetMin() + scene_->GetMax()) * 0.5f;
    // Bounds that aren't finite would only hand on another unusable position.
    if (!std::isfinite(middle.x) || !std::isfinite(middle.y)) middle = {0.5f, 0.5f};
    constexpr float kBesideStep = 0.05f;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (isPlaced(nodes[i])) continue;
        const HSTMapWaypoint* before = nullptr;
        const HSTMapWaypoint* after = nullptr;
        // Counts down from i - 1 to 0 without the unsigned index wrapping; for the first node the
        // body never runs.
        for (size_t j = i; j-- > 0;) {
            if (isPlaced(nodes[j])) {
                before = nodes[j];
                break;
            }
        }
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            if (isPlaced(nodes[j])) {
                after = nodes[j];
                break;
            }
        }
        math::Vec2 pos = middle;
        if (before && after) {
            pos = (before->GetPosition() + after->GetPosition()) * 0.5f;
        } else if (before || after) {
            // Keeps the path's direction: with only an earlier neighbour at x 0.30 the node goes
            // to 0.35, with only a later one there to 0.25.
            pos = (before ? before : after)->GetPosition() + math::Vec2(before ? kBesideStep : -kBesideStep, 0.0f);
        }
        nodes[i]->SetPosition(pos);
    }
}

// The caller takes ownership; LoadFile passes the node on to objects_, which deletes it.
HSTMapWaypoint* HSTMap::CreateLevelWaypoint() { return new HSTMapWaypointLevel(this); }

// ---- Regions ---------------------------------------------------------------------------------

const HSTMapRegionInfo* HSTMap::FindRegionForStage(int32_t stageId)
{
    // Where ranges overlap the region listed first wins.
    for (const HSTMapRegionInfo* region : HSTMapRegionData::Instance().GetOrdered()) {
        // Both ends belong to the range: with 11 to 20, stages 11 and 20 are inside and 21 is not.
        const bool level = region->FirstLevelID <= stageId && stageId <= region->LastLevelID;
        const bool bonus = region->FirstBonusID <= stageId && stageId <= region->LastBonusID;
        if (level || bonus) return region;
    }
    return nullptr;
}

const HSTMapRegionInfo* HSTMap::GetRegionForStage(int32_t stageId)
{
    if (const HSTMapRegionInfo* found = FindRegionForStage(stageId)) return found;
    LOG_MSG(MSG_ERROR) << "LevelID " << stageId << " does not have an associated Mapregion?";
    return nullptr;
}

const HSTMapRegionInfo* HSTMap::GetRegion() const
{
    return regionName_.empty() ? nullptr : HSTMapRegionData::Instance().Find(regionName_);
}

void HSTMap::SetMap(const std::string& regionName)
{
    const HSTMapRegionInfo* region = HSTMapRegionData::Instance().Find(regionName);
    // An unknown name clears the stored one, so GetRegion answers null, but the nodes and scene
    // already loaded stay.
    regionName_ = region ? regionName : std::string();
    if (!region) {
        LOG_MSG(MSG_ERROR) << "No map found: " << regionName;
        return;
    }
    const bool elsewhere = current_ < region->FirstLevelID || current_ > region->LastLevelID;
    if (elsewhere) {
        current_ = DayOnRegion(*region);
        target_ = current_;
        // A pending pick or a popup due on arrival belongs to a walk on the map being left.
        pending_ = kNoPending;
        openOnArrival_ = false;
    }
    LoadFile(region->MapFile);
    // A map that lacks that day still has its first one.
    if (elsewhere && !FindWaypoint(current_) && FindWaypoint(region->FirstLevelID)) {
        current_ = region->FirstLevelID;
        target_ = current_;
    }
    // Map tiles draw in the renderer's current mode, blending included.
    if (scene_) scene_->SetTileRenderModeSwitch(false);
    ResetView();
    // She stands on the new map at once, and the view shows her there.
    if (const HSTMapWaypoint* node = elsewhere ? FindWaypoint(current_) : nullptr) {
        avatarPosition_ = node->GetPosition();
        CentreOn(avatarPosition_, true);
    }
    // Regions that share a theme let the music play on instead of setting it again.
    if (region->MapMusicTheme != musicName_) SwitchMusic(region->MapMusicTheme);
    RefreshLevelStates(true);
}

int32_t HSTMap::DayOnRegion(const HSTMapRegionInfo& region)
{
    // The player's day is the last one visited, else the furthest one open. A region before it
    // shows her on its last day, one after it on its first: on the first day of a region behind
    // her she looked as if her progress had been lost.
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    const HSTStageInfo* last = profile ? HSTStageData::Instance().Find(profile->GetLastVisitedLevel()) : nullptr;
    int32_t day = last && last->Index > 0 ? last->Index : profile ? profile->GetHighestStageUnlocked() : 0;
    // For a region of days 11 to 20, day 25 gives 20 and day 3 gives 11; without a profile the 0
    // gives 11 too. The max keeps the bounds in order, as std::clamp requires, should the last ID
    // be below the first.
    return std::clamp(day, region.FirstLevelID, std::max(region.FirstLevelID, region.LastLevelID));
}

void HSTMap::ResetView()
{
    if (!scroll_) return;
    const float height = scene_->GetMax().y;
    // A scene without height would give an endless zoom; it is shown unzoomed instead.
    const float zoom = height > 0.0f ? 1.0f / height : 1.0f;
    // Equal limits pin the zoom: a scene 2 high is held at 0.5.
    scroll_->SetZoomRange(zoom, zoom);
    scroll_->ZoomTo(zoom, true, false);
    scroll_->OnZoomChanged();
}

void HSTMap::SwitchMusic(const std::string& theme)
{
    // Stored even when there is no audio manager; SetMap compares the next region's theme with
    // this name.
    musicName_ = theme;
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().SetMusicByName(theme, true);
}

void HSTMap::Init()
{
    HSTMapRegionData::Instance().Load();
    // Must exist before SetMap below: LoadFile and ResetView skip the scroll's area and zoom when
    // there is none.
    scroll_ = std::make_unique<HSTMapScroll>(this);
    avatar_.SetAnimation("icon_map_player");
    avatarIcon_.Setup("icon_map_player", {0.0f, 0.0f}, {1.0f, 1.0f});
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    const HSTStageInfo* last = profile ? HSTStageData::Instance().Find(profile->GetLastVisitedLevel()) : nullptr;
    // A stage without an index (a developer's lab or test salon) has no node: the map starts at 1.
    const int32_t start = last && last->Index > 0 ? last->Index : 1;
    background::BGScene::SetRescaleTiles(true);
    background::BGScene::SetKeepPixelPositions(true);
    // A stage that lies in no region is logged by the look-up, and no map is loaded.
    if (const HSTMapRegionInfo* region = GetRegionForStage(start)) SetMap(region->Name.GetName());
    for (uint32_t& channel : soundChannels_) channel = 0;
    soundNames_[kSoundUnlock] = "map_level_unlock";
    soundNames_[kSoundMove] = "map_avatar_move";
}

// ---- Look-ups --------------------------------------------------------------------------------

HSTMapWaypoint* HSTMap::FindWaypoint(int32_t id) const
{
    // With duplicate IDs the first node in the list answers, here and in IndexOfWaypoint.
    for (HSTMapWaypoint* waypoint : objects_) {
        if (waypoint->GetID() == id) return waypoint;
    }
    return nullptr;
}

int32_t HSTMap::IndexOfWaypoint(int32_t id) const
{
    for (size_t i = 0; i < objects_.Size(); ++i) {
        if (objects_.At(i)->GetID() == id) return static_cast<int32_t>(i);
    }
    return -1;
}

math::Vec2 HSTMap::ScreenToMap(const math::Vec2& point) const
{
    const float zoom = GetZoom();
    // Undoes the zoom, then adds the view's corner: at zoom 0.5 with the corner at 0.1, a point at
    // 0.2 is 0.5 on the map. A zoom of 0 skips the division.
    return (zoom != 0.0f ? point / zoom : point) + GetScrollPosition();
}

math::Vec2 HSTMap::GetScrollPosition() const { return scroll_ ? scroll_->GetPosition() : math::Vec2(0.0f, 0.0f); }

float HSTMap::GetZoom() const { return scroll_ ? scroll_->GetZoom() : 1.0f; }

} // namespace hst
