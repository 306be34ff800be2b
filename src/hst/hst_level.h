// The running level as far as its objects need it: the tile grid, the camera, the clock, the
// object list with its look-ups, the level's flags, sync points and click waits, its services
// (controller, HUD, cutscene manager) and the level file. The levels of the game build on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "hst/hst_tile.h"
#include "ui/ui_sprite.h"

namespace script {
class ReadLua;
} // namespace script

namespace hst {

class HSTAction;
class HSTActor;
class HSTController;
class HSTCutsceneManager;
class HSTEventManager;
class HSTGameUI;
class HSTGraph;
class HSTObj;
class HSTProp;
class HSTSequenceHelper;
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
    HSTObj* PendingAt(size_t index) const { return pending_[index].get(); }

private:
    std::vector<std::unique_ptr<HSTObj>> objects_;
    std::vector<std::unique_ptr<HSTObj>> pending_;
    int32_t walking_ = 0;
};

// Searches from the back for the object whose data string has the name's case-insensitive
// hash; null when none.
HSTObj* FindObjectByName(const HSTObjList& list, const std::string& name);

class HSTLevel {
public:
    static constexpr int32_t kGridWidth = 66;
    static constexpr int32_t kGridHeight = 48;
    // A level file may ask for no larger grid side than this.
    static constexpr int32_t kMaxGridSide = 1024;
    static constexpr float kTilePixels = 32.0f;

    HSTLevel();
    virtual ~HSTLevel();
    HSTLevel(const HSTLevel&) = delete;
    HSTLevel& operator=(const HSTLevel&) = delete;

    // Null outside 0 .. width - 1, 0 .. height - 1.
    HSTTile* GetTile(int32_t x, int32_t y) const;
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    // A new grid of tiles without types (sides kept within 0 .. kMaxGridSide) and a new path
    // graph over it.
    void CreateTiles(int32_t width, int32_t height);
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
    // The cutscene manager takes the stage's triggers, and the next tick raises "LevelStart".
    void SetStage(const HSTStageInfo* stage);
    // The stage's Name; empty without a stage.
    const std::string& GetStageName() const;
    // 0 easy, 1 normal, 2 hard.
    int32_t GetDifficulty() const { return difficulty_; }
    void SetDifficulty(int32_t difficulty) { difficulty_ = difficulty; }

    // The level owns its controller; null until one is given.
    HSTController* GetController() const { return controller_.get(); }
    void SetController(HSTController* controller);
    // The level owns its HUD and its cutscene manager; either may be null.
    HSTGameUI* GetGameUI() const { return gameUI_.get(); }
    void SetGameUI(HSTGameUI* ui);
    HSTCutsceneManager* GetCutsceneManager() const { return cutsceneManager_.get(); }
    // Takes the manager; it gets its triggers when the next stage is set.
    void SetCutsceneManager(HSTCutsceneManager* manager);
    // The level owns its event manager; null until one is given.
    HSTEventManager* GetEventManager() const { return eventManager_.get(); }
    void SetEventManager(HSTEventManager* manager);
    // Whether the cutscene manager runs a cutscene.
    bool IsInCutscene() const;
    // Whether the play mode is the current mode; the level has no modes yet, so it is set from
    // outside and true from the start.
    bool IsInPlayMode() const { return playMode_; }
    void SetPlayMode(bool on) { playMode_ = on; }

    HSTObj* GetFocus() const { return focus_; }
    void SetFocus(HSTObj* obj) { focus_ = obj; }
    // A name mapped through the controller's name tables picks the object of that instance name
    // as the attention object (a prop is told); an empty name, or one no object has, clears it.
    void SetAttention(const std::string& name);
    HSTObj* GetAttention() const { return attention_; }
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

    // Latches now; unless paused, ticks the objects by the scaled frame time, last first, and
    // the controller; then takes in the pending objects, deletes the removable ones and sorts
    // for drawing. Every frame the sequence helpers tick and the finished ones go.
    virtual void Tick(float frameTime);
    // Shadows, then objects, then overlays, in draw order; objects with the extra flag are
    // drawn by their render group and skipped in the last two passes. The unfinished sequence
    // helpers' arrows come last.
    virtual void Render();
    void DebugDraw();

    // The object the mouse prefers at a screen point, or null. While click listeners exist an
    // object whose name one listens for comes before any other.
    HSTObj* PickObjectAt(const math::Vec2& screenPoint) const;

    // ---- Look-ups; each appends to its out list ----
    // The objects whose data string equals the text exactly.
    void FindObjectsByName(const std::string& text, std::vector<HSTObj*>& out) const;
    // The decorations with a record whose first record's Name has that hash.
    void FindDecosByName(const num::HashedName& name, std::vector<HSTObj*>& out) const;
    // The props whose record Name has that hash; also those whose data string has it
    // (matchInstanceKey) or whose group name has it (matchSecondaryName).
    void FindProps(const num::HashedName& name, std::vector<HSTProp*>& out, bool matchInstanceKey = false,
                   bool matchSecondaryName = false) const;
    // The props whose record's ActiveLogic has that name.
    void FindPropsByLogic(const num::HashedName& logic, std::vector<HSTProp*>& out) const;
    void FindPropsGrantingItem(const num::HashedName& item, std::vector<HSTProp*>& out) const;
    // The "seat" props whose use tile or own tile is (x, y).
    void FindSeatsAtTile(int32_t x, int32_t y, std::vector<HSTProp*>& out) const;
    void CollectProps(std::vector<HSTProp*>& out) const;

    // ---- Prop-menu slots, least form for the controller's choices (hst_controller_names.cpp) ----
    // At most two props whose menu slot is slot.
    void FindPropsBySlot(int32_t slot, std::vector<HSTProp*>& out) const;
    // Nothing to reveal or replace until the level holds hidden objects.
    virtual void RevealHiddenObject(const std::string& name);
    virtual void ReplaceObject(const num::HashedName& from, const num::HashedName& to);

    // ---- Spawning ----
    void AddSpawnTile(int32_t x, int32_t y) { spawnTiles_.push_back({x, y}); }
    void ClearSpawnTiles() { spawnTiles_.clear(); }
    // A random entry of the spawn list; (0, 0) when it is empty.
    void GetRandomSpawnTile(int32_t& x, int32_t& y) const;

    // ---- Flags, case-insensitive ----
    // Setting adds a missing name, clearing removes a present one.
    void SetFlag(const std::string& name, bool value);
    bool HasFlag(const std::string& name) const;

    // ---- Sync points: parties that wait for each other under a key ----
    // One more arrival under the key; a new key needs required arrivals.
    void Arrive(const std::string& key, int32_t required);
    // True when the key has no entry; false while fewer than required have arrived; once they
    // all have, the entry goes and the answer is true.
    bool IsSyncReached(const std::string& key);
    size_t CountSyncPoints() const { return syncPoints_.size(); }

    // ---- Click waits ----
    // The action is finished and interrupted when the object of that instance name is clicked.
    void AddClickWait(HSTAction* action, const std::string& objectName);
    // Every wait of the action goes; a waiting action calls it as it goes.
    void RemoveClickWait(const HSTAction* action);
    size_t CountClickWaits() const { return clickWaits_.size(); }
    // Ends the actions waiting for this object and, for a prop, calls the listeners of its name
    // (each once); false when none was waiting or listening.
    bool OnClick(HSTObj* obj);

    // ---- Click listeners: one-shot callbacks for a click on a prop of a name ----
    using ClickListenerFn = void (*)(void* receiver, HSTObj* object);
    void AddClickListener(void* receiver, ClickListenerFn callback, const num::HashedName& objectName);
    // Every listener of the receiver goes; a receiver calls it as it goes.
    void RemoveClickListeners(const void* receiver);
    size_t CountClickListeners() const { return clickListeners_.size(); }

    // ---- Sequence helpers (hint arrows) ----
    // A one-object helper on the object's name, kept when its Init answers true; null for a null
    // object, one that is already the current target of an unfinished helper, or a failed Init.
    HSTSequenceHelper* AddSequenceHelper(HSTObj* obj);
    // Takes a helper whose Init answered true; it goes once it is finished.
    void KeepSequenceHelper(HSTSequenceHelper* helper);
    const std::vector<std::unique_ptr<HSTSequenceHelper>>& GetSequenceHelpers() const { return helpers_; }

    // ---- Tip popups ----
    // Opens the named tip; the popup panel comes with the level's interface, so for now the
    // level only keeps which tip shows. The flag, the three texts and the actor are for it.
    void TriggerTipPopup(const num::HashedName& tip, bool flag, const std::string& first, const std::string& second,
                         const std::string& third, HSTActor* actor);
    // Closes the tip popup when one shows.
    void EndTipPopup();
    bool IsTipPopupShowing() const { return tipShowing_; }
    // The tip last opened.
    const num::HashedName& GetTipPopup() const { return tipPopup_; }

    // ---- Score and rules ----
    // The controller's score grows by the points; the last gain becomes the points when show
    // is set or a last gain is shown, else 0. Nothing without a controller.
    void AddScore(int32_t points, bool show);
    // The level's own variables: "score" and "time_percent" with an operator and a constant,
    // "inventory_full", "in_cutscene" and "is_event_complete" (each negated by a leading "!").
    // Anything else is false with a logged line naming it.
    virtual bool EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant);
    // name[value]: "EXIST", "NOT_EXIST" (an object of that instance name), "FLAG", "NOT_FLAG".
    virtual bool EvaluateBinaryCondition(const num::NamedValue& condition);
    // "!=", "=", "<", "<=", ">", ">="; any other operator is false and logged.
    static bool CompareInteger(int32_t left, int32_t right, const std::string& op);

    // ---- Cutscene scenery and camera ----
    // Written by the cutscene manager: while on, the camera stands at (x, y) with that scale.
    struct CameraOverride {
        float x = 0.0f;
        float y = 0.0f;
        float scale = 0.0f;
        bool on = false;
    };
    const CameraOverride& GetCameraOverride() const { return cameraOverride_; }
    void SetCameraOverride(float x, float y, float scale, bool on) { cameraOverride_ = {x, y, scale, on}; }
    // The vertical scroll position and the factor from it to camera units.
    float GetScrollY() const { return scrollY_; }
    void SetScrollY(float y) { scrollY_ = y; }
    float GetCameraFactor() const { return cameraFactor_; }
    void SetCameraFactor(float factor) { cameraFactor_ = factor; }
    // 0xAARRGGBB laid over the scene; 0 for none.
    num::ColorARGB GetSceneColor() const { return sceneColor_; }
    void SetSceneColor(num::ColorARGB colour) { sceneColor_ = colour; }
    ui::UISprite& GetBackgroundSprite() { return background_; }
    // The whole image as the background; a name leaving the data folder is refused with a log
    // line and answers false.
    bool SetBackgroundImage(const std::string& name);
    // Another level file and waypoints for a cutscene; the stage stays. Names leaving the data
    // folder or naming no file are refused with a log line and answer false.
    bool SetStageTemporary(const std::string& levelFile, const std::string& waypoints, const std::string& extra);
    // Back from the temporary scene to the stage's own.
    void RestoreStage();
    bool IsStageTemporary() const { return !temporaryLevel_.empty(); }
    const std::string& GetTemporaryLevel() const { return temporaryLevel_; }
    const std::string& GetTemporaryWaypoints() const { return temporaryWaypoints_; }
    // The object of that instance name is highlighted, the one before not; empty: none.
    void SetHighlight(const std::string& name);
    HSTObj* GetHighlight() const { return highlight_; }
    // The score goal of a difficulty (0 easy, 1 normal, 2 hard); 0 until set.
    void SetGoal(int32_t difficulty, int32_t points);
    // Whether the controller's score has reached the goal of the chosen difficulty.
    bool IsGoalMet() const;
    // A click at a screen point: the object under it ends the actions waiting for it.
    bool OnClickAt(const math::Vec2& screenPoint) { return OnClick(PickObjectAt(screenPoint)); }

    // ---- Level file ----
    // Reads "HST" > "Config", "Tiles" and "Objs" of a level file into the level (objects are
    // added to those there are; then each decoration gathers its render group). A file that is
    // missing or broken is logged, leaves the level as it was and answers false.
    bool LoadLevel(const std::string& path);
    // The same from a reader that stands on the globals of a loaded state.
    bool LoadLevel(script::ReadLua& reader);
    // Writes the grid, the typed tiles and the saved objects; false when the file cannot be
    // written.
    bool SaveLevel(const std::string& path);
    const std::string& GetBackgroundName() const { return backgroundName_; }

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
    struct SyncPoint {
        num::HashedName key;
        int32_t arrived = 0;
        int32_t required = 0;
    };
    struct ClickWait {
        HSTAction* action = nullptr;
        num::HashedName objectName;
    };
    struct ClickListener {
        void* receiver = nullptr;
        ClickListenerFn callback = nullptr;
        num::HashedName objectName;
    };
    struct SpawnTile {
        int32_t x = 0;
        int32_t y = 0;
    };

    void LoadLevelTiles(script::ReadLua& reader);
    void LoadLevelObjects(script::ReadLua& reader);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<std::unique_ptr<HSTTile>> tiles_;
    std::unique_ptr<HSTGraph> graph_;
    std::unique_ptr<HSTController> controller_;
    std::unique_ptr<HSTGameUI> gameUI_;
    std::unique_ptr<HSTCutsceneManager> cutsceneManager_;
    std::unique_ptr<HSTEventManager> eventManager_;
    // Whether the last tick ended in a cutscene; the tick that leaves it gives the HUD back.
    bool wasInCutscene_ = false;
    int32_t difficulty_ = 1;
    bool playMode_ = true;
    std::string backgroundName_;
    std::vector<SpawnTile> spawnTiles_;
    std::vector<num::HashedName> flags_;
    std::vector<SyncPoint> syncPoints_;
    std::vector<ClickWait> clickWaits_;
    std::vector<ClickListener> clickListeners_;
    std::vector<std::unique_ptr<HSTSequenceHelper>> helpers_;
    math::Vec2 origin_;
    math::Vec2 cameraOffset_;
    float zoom_ = 1.0f;
    float timeScale_ = 1.0f;
    bool paused_ = false;
    bool editing_ = false;
    float now_ = 0.0f;
    const HSTStageInfo* stage_ = nullptr;
    HSTObj* focus_ = nullptr;
    HSTObj* attention_ = nullptr;
    HSTObj* highlight_ = nullptr;
    bool startPending_ = false;
    CameraOverride cameraOverride_;
    float scrollY_ = 0.0f;
    float cameraFactor_ = 1.0f;
    num::ColorARGB sceneColor_ = 0;
    ui::UISprite background_;
    std::string temporaryLevel_;
    std::string temporaryWaypoints_;
    std::string temporaryExtra_;
    int32_t goals_[3] = {0, 0, 0};
    num::HashedName tipPopup_;
    bool tipShowing_ = false;
    HSTObjList objects_;
    WaypointList waypoints_[4];
};

} // namespace hst
