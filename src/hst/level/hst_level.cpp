/*
 * Holds the state of a running level: the tile grid with its path graph, the objects, waypoints
 * and spawn tiles, the goals, and the controller, managers and UI it owns. Setters hand these
 * parts over, and the look-ups and coordinate conversions then read them. A part that is not set
 * yet is tolerated: a missing controller counts as score 0, a missing stage as an empty name. The
 * cutscene manager has to be in place before SetStage, which is where its triggers are loaded.
 */
#include "hst/level/hst_level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/random.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_deco.h"
#include "hst/level/hst_event_manager.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_path.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/world/hst_sequence_helper.h"
#include "hst/data/hst_stage_table.h"
#include "scene/background/bg_scene.h"

namespace hst {

namespace {


// Calls fn for every prop of the list, pending ones included.
template <class Fn>
void ForEachLevelProp(const HSTObjList& list, Fn&& fn)
{
    for (size_t i = 0; i < list.Size(); ++i) {
        if (list.At(i)->IsProp()) fn(*static_cast<HSTProp*>(list.At(i)));
    }
}

} // namespace

// ---- HSTLevel -----------------------------------------------------------------------------

void HSTLevel::SetController(HSTController* controller)
{
    // The level takes ownership and lets go of the previous controller; the new one is attached
    // only once it is stored. Null just clears it.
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

void HSTLevel::SetCutsceneManager(HSTCutsceneManager* manager)
{
    cutsceneManager_.reset(manager);
}

void HSTLevel::SetStage(const HSTStageInfo* stage)
{
    stage_ = stage;
    // Setting a null stage also cancels a start that was still pending.
    startPending_ = stage_ != nullptr;
    if (cutsceneManager_ && stage_) cutsceneManager_->LoadTriggers(this);
}

bool HSTLevel::IsInCutscene() const
{
    return cutsceneManager_ && cutsceneManager_->IsInCutscene();
}

const std::string& HSTLevel::GetStageName() const
{
    // Static, so that the returned reference stays valid after the call when there is no stage.
    static const std::string none;
    return stage_ ? stage_->Name.GetName() : none;
}

void HSTLevel::CreateTiles(int32_t width, int32_t height)
{
    // Clamping comes before the comparison with the current size, so repeating an oversized
    // request still counts as the same shape. A negative side becomes 0 and gives an empty grid.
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
    // The graph goes before the tiles and is built again only when the new grid is complete.
    graph_.reset();
    tiles_.clear();
    width_ = width;
    height_ = height;
    tiles_.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Row by row, the order GetTile relies on: in a grid 10 wide, tile (3, 2) sits at 2 * 10 + 3 =
    // 23.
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
    // Zoom is undone before the camera offset is added: at zoom 2 and offset 0.1, screen 0.5 maps
    // to 0.5 / 2 + 0.1 = 0.35.
    return screen / zoom_ + cameraOffset_;
}

void HSTLevel::RemoveObject(HSTObj* obj)
{
    // Only marks the object; the object list is not changed here.
    if (obj) obj->SetRemovalMark(true);
}

// ---- Waypoints ----------------------------------------------------------------------------

const HSTLevel::WaypointList& HSTLevel::GetWaypointList(int32_t kind) const
{
    // An unknown kind falls back to the basic list, so callers always get a valid reference.
    return waypoints_[kind >= 0 && kind < HSTWP::kKindCount ? kind : HSTWP::kBasic].Objects();
}

HSTWP* HSTLevel::FindWaypoint(int32_t kind, int32_t index) const
{
    const WaypointList& list = GetWaypointList(kind);
    // Searched from the back, so of several waypoints with the same index the last in the list
    // wins.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->GetIndex() == index) return *it;
    }
    return nullptr;
}

// ---- Look-ups ------------------------------------------------------------------------------

HSTObj* FindObjectByName(const HSTObjList& list, const std::string& name)
{
    const num::HashedName wanted(name);
    // Also from the back: the last object with a matching data string is returned. The test lowers
    // i before the body uses it, which lets the unsigned index stop cleanly at 0 and skips an
    // empty list.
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
    // Without spawn tiles the answer stays (0, 0).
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
    // A gain that is not to be shown is passed on as 0 unless the controller already holds a
    // nonzero last gain; with 0 held, 5 hidden points raise the score but leave the last gain at
    // 0.
    controller_->SetLastGain(show || controller_->GetLastGain() != 0 ? points : 0);
}

// ---- Cutscene scenery ----------------------------------------------------------------------

bool HSTLevel::SetBackgroundImage(const std::string& name)
{
    // Checked before loading, so a refused name leaves the current background as it was.
    if (!vfs::IsDataRelative(name)) {
        LOG_MSG(MSG_BADDATA) << "Refused background image outside the data folder: " << name;
        return false;
    }
    return background_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

void HSTLevel::SetHighlight(const std::string& name)
{
    // The old highlight is switched off first, so naming the same object again leaves it lit. An
    // empty or unmatched name ends with nothing highlighted.
    if (highlight_) highlight_->SetHighlighted(false);
    highlight_ = name.empty() ? nullptr : FindObjectByName(objects_, name);
    if (highlight_) highlight_->SetHighlighted(true);
}

float HSTLevel::GetPlayAreaLeft() const
{
    return std::fabs(GetViewOffset().x) * GetViewScale();
}

void HSTLevel::SetGoal(int32_t difficulty, int32_t points)
{
    // A difficulty outside the table is ignored, whereas IsGoalMet clamps it to the nearest entry.
    if (difficulty >= 0 && difficulty < static_cast<int32_t>(std::size(goals_))) goals_[difficulty] = points;
}

bool HSTLevel::IsGoalMet() const
{
    const int32_t index = std::clamp(difficulty_, 0, static_cast<int32_t>(std::size(goals_)) - 1);
    const int32_t score = controller_ ? controller_->GetScore() : 0;
    // Reaching the goal exactly is enough, so a goal of 0 is met even without a controller.
    return score >= goals_[index];
}

} // namespace hst
