// The running level as far as its objects need it: the tile grid, the camera, the clock and
// the object list. The levels of the game build on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "hst/hst_tile.h"

namespace script {
class ReadLua;
} // namespace script

namespace hst {

class HSTActor;
class HSTController;
class HSTGraph;
class HSTObj;
class HSTWP;
struct HSTStageInfo;

// The level's objects. It owns them; while it is walked, additions wait in a pending list so
// that an object may add objects from its own tick.
class HSTObjList {
public:
    HSTObjList() = default;
    ~HSTObjList();
    HSTObjList(const HSTObjList&) = delete;
    HSTObjList& operator=(const HSTObjList&) = delete;

    // Takes the object; a null object is ignored.
    void Add(HSTObj* obj);
    // Moves the pending additions, in order, to the end of the list; nothing while walking.
    void CommitPending();
    // Deletes the objects marked for removal whose CanRemove answers true; nothing while walking.
    void RemoveMarked();
    // Stable, by HSTObj::DrawOrderLess; nothing while walking.
    void SortForDrawing();
    // Deletes every object, pending ones included.
    void Clear();

    bool IsWalking() const { return walking_ > 0; }
    void BeginWalk() { ++walking_; }
    void EndWalk() { --walking_; }

    size_t Size() const { return objects_.size(); }
    size_t PendingSize() const { return pending_.size(); }
    HSTObj* At(size_t index) const { return objects_[index].get(); }

private:
    std::vector<std::unique_ptr<HSTObj>> objects_;
    std::vector<std::unique_ptr<HSTObj>> pending_;
    int32_t walking_ = 0;
};

class HSTLevel {
public:
    static constexpr int32_t kGridWidth = 66;
    static constexpr int32_t kGridHeight = 48;
    static constexpr float kTilePixels = 32.0f;

    HSTLevel();
    virtual ~HSTLevel();
    HSTLevel(const HSTLevel&) = delete;
    HSTLevel& operator=(const HSTLevel&) = delete;

    // Null outside 0 .. width - 1, 0 .. height - 1.
    HSTTile* GetTile(int32_t x, int32_t y) const;
    int32_t GetWidth() const { return kGridWidth; }
    int32_t GetHeight() const { return kGridHeight; }
    // 32 pixels of the current screen, in screen units.
    float GetTileWidth() const;
    float GetTileHeight() const;
    math::Vec2 GetTileSize() const { return {GetTileWidth(), GetTileHeight()}; }
    // The world position of tile (0, 0).
    const math::Vec2& GetOrigin() const { return origin_; }
    void SetOrigin(const math::Vec2& origin) { origin_ = origin; }
    // The corner of tile (x, y), whether the grid has it or not.
    math::Vec2 GetTileCorner(int32_t x, int32_t y) const;

    // The path graph over the grid; the level owns it.
    HSTGraph* GetGraph() const { return graph_.get(); }

    // World content at p is drawn at (p - camera offset) x zoom.
    const math::Vec2& GetCameraOffset() const { return cameraOffset_; }
    void SetCameraOffset(const math::Vec2& offset) { cameraOffset_ = offset; }
    float GetZoom() const { return zoom_; }
    void SetZoom(float zoom) { zoom_ = zoom; }
    math::Vec2 ScreenToWorld(const math::Vec2& screen) const;

    float GetTimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale; }
    bool IsPaused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    // While the level is edited its actors get no logics.
    bool IsEditing() const { return editing_; }
    void SetEditing(bool editing) { editing_ = editing; }
    // The timer's seconds at the start of the current tick, the same for every reader.
    float GetNow() const { return now_; }

    const HSTStageInfo* GetStage() const { return stage_; }
    void SetStage(const HSTStageInfo* stage) { stage_ = stage; }

    // The level owns its controller; null until one is given.
    HSTController* GetController() const { return controller_.get(); }
    void SetController(HSTController* controller);

    HSTObj* GetFocus() const { return focus_; }
    void SetFocus(HSTObj* obj) { focus_ = obj; }
    // Drops every pointer the level keeps to an object that goes away.
    virtual void ForgetObject(const HSTObj* obj);

    // The first actor not marked for removal whose record Name has the hash. With create, an
    // actor the stage lists under "Actors" is created and added when there is none.
    HSTActor* FindActor(uint32_t nameHash, bool create);
    // The actor whose groups hold the name ("self" is the player's), the one with the fewest
    // groups on a tie; else the actor of that record name, the stage's special ones created.
    HSTActor* GetActor(const std::string& name);

    // Takes the object; while the list is walked it waits until the walk ends.
    void AddObject(HSTObj* obj) { objects_.Add(obj); }
    // Marks the object; the level deletes it once its CanRemove answers true.
    void RemoveObject(HSTObj* obj);
    HSTObjList& GetObjects() { return objects_; }
    const HSTObjList& GetObjects() const { return objects_; }

    // Latches now; unless paused, ticks the objects by the scaled frame time, last first; then
    // takes in the pending objects, deletes the removable ones and sorts for drawing.
    virtual void Tick(float frameTime);
    // Shadows, then objects, then overlays, in draw order; objects with the extra flag are
    // drawn by their render group and skipped in the last two passes.
    virtual void Render();
    void DebugDraw();

    // The object the mouse prefers at a screen point, or null.
    HSTObj* PickObjectAt(const math::Vec2& screenPoint) const;

    using WaypointList = std::vector<std::unique_ptr<HSTWP>>;
    // By kind number (HSTWP::kBasic ...; any other number the basic list) or by kind name
    // ("QUEUE_SPOT", "EXITS", "CUTSCENE", case-insensitive; any other name the basic list).
    const WaypointList& GetWaypointList(int32_t kind) const;
    const WaypointList& GetWaypointList(const std::string& kindName) const;
    // The waypoint of the kind with that index, the last of the list winning; null when none.
    HSTWP* FindWaypoint(int32_t kind, int32_t index) const;
    // The waypoint of the named kind with the fewest occupants, the first on ties, when it is
    // empty (requireEmpty) or holds fewer than the stage's MaxQueue; else null.
    HSTWP* FindLeastBusyQueue(const std::string& kindName, bool requireEmpty) const;
    // Replaces the waypoints by those of the file's root table "HST" (one array per kind). A
    // file that is missing, broken or without "HST" is logged and leaves no waypoints.
    bool LoadWaypoints(const std::string& path);
    // The same from a reader that stands on the globals of a loaded state.
    bool LoadWaypoints(script::ReadLua& reader);
    void ClearWaypoints();

private:
    std::vector<std::unique_ptr<HSTTile>> tiles_;
    std::unique_ptr<HSTGraph> graph_;
    std::unique_ptr<HSTController> controller_;
    math::Vec2 origin_;
    math::Vec2 cameraOffset_;
    float zoom_ = 1.0f;
    float timeScale_ = 1.0f;
    bool paused_ = false;
    bool editing_ = false;
    float now_ = 0.0f;
    const HSTStageInfo* stage_ = nullptr;
    HSTObj* focus_ = nullptr;
    HSTObjList objects_;
    WaypointList waypoints_[4];
};

} // namespace hst
