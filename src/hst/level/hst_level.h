// The running level as far as its objects need it: the tile grid, the camera, the clock, the
// object list with its look-ups, the level's flags, sync points and click waits, its services
// (controller, HUD, cutscene manager) and the level file. The levels of the game build on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/installable.h"
#include "core/math_vector.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_tile.h"
#include "scene/game_base.h"
#include "hst/interface/hst_tip_popup.h"
#include "ui/ui_sprite.h"

namespace background {
class BGScene;
} // namespace background

namespace script {
class ReadLua;
} // namespace script

namespace ui {
class UIWidget;
} // namespace ui

namespace hst {

class HSTAction;
class HSTActor;
class HSTController;
class HSTCutsceneManager;
class HSTEventManager;
class HSTGameUI;
class HSTGraph;
class HSTLevelMode;
class HSTObj;
class HSTProp;
class HSTSequenceHelper;
class HSTTipPopup;
class HSTWP;
struct HSTItemInfo;
struct HSTStageInfo;
struct HSTUpgradeInfo;

// How the level's object lists reach their elements: an object goes once it is marked for
// removal and agrees; a waypoint has no removal mark yet and stays.
struct HSTObjListTraits {
    static void Tick(HSTObj& obj, float frameTime) { obj.Tick(frameTime); }
    static bool IsVisible(const HSTObj& obj, const math::Vec2&, float, float) { return obj.IsVisible(); }
    static void Render(HSTObj& obj, const math::Vec2& offset, float scale) { obj.Render(offset, scale); }
    static void DebugDraw(HSTObj& obj, const math::Vec2& offset, float scale) { obj.DebugDraw(offset, scale); }
    static bool Contains(const HSTObj& obj, const math::Vec2& point) { return obj.ContainsPoint(point); }
    static bool ShouldRemove(HSTObj& obj) { return obj.IsMarkedForRemoval() && obj.CanRemove(); }
};
struct HSTWPListTraits {
    static void DebugDraw(HSTWP& wp, const math::Vec2& offset, float scale) { wp.DebugDraw(offset, scale); }
    static bool Contains(const HSTWP& wp, const math::Vec2& point) { return wp.ContainsPoint(point); }
    static bool ShouldRemove(HSTWP&) { return false; }
};
using HSTObjList = editor::SceneObjectList<HSTObj, HSTObjListTraits>;
using HSTWPList = editor::SceneObjectList<HSTWP, HSTWPListTraits>;

class HSTLevel;

// What the level asks of its editor while one is open (the editor library makes it): the
// level's tick, drawing, keys and pointer go to it, and its hide flags steer the drawing.
class HSTLevelEditor {
public:
    virtual ~HSTLevelEditor() = default;
    virtual void Tick(float frameTime) = 0;
    virtual void Render(const math::Vec2& cameraOffset, float zoom) = 0;
    virtual void OnKeyDown(int32_t key) = 0;
    virtual void OnKeyUp(int32_t key) {}
    virtual void OnKeyHeld(int32_t key) = 0;
    virtual void OnMouseMove(const math::Vec2& from, const math::Vec2& to) = 0;
    virtual void OnMouseDown(int32_t button, const math::Vec2& position) = 0;
    // A button held down, every frame (the pointer's click event).
    virtual void OnMouseButton(int32_t button, const math::Vec2& position) {}
    // True when the editor took the release.
    virtual bool OnMouseUp(int32_t button, const math::Vec2& position) = 0;
    virtual void OnMouseWheel(int32_t delta) = 0;
    virtual bool HasBrush() const = 0;
    virtual bool HasOpenSelection() const = 0;
    virtual bool HidesProps() const = 0;
    virtual bool HidesNonProps() const = 0;
    // Whether objects read from a level file go where the stage would put them (its hide lists
    // and prop-menu slots hold some back). False: every object joins the level's objects, so a
    // save writes back everything the file held.
    virtual bool FiltersLoadedObjects() const { return false; }
    // Called once before the level deletes it.
    virtual void OnClose() = 0;
};

// Makes the level's editor; the null default makes none, so a build without the editor
// library never opens one.
class HSTLevelEditorCreator : public num::Installable<HSTLevelEditorCreator> {
public:
    virtual ~HSTLevelEditorCreator() = default;
    virtual std::unique_ptr<HSTLevelEditor> Create(HSTLevel&) { return nullptr; }
};

// Searches from the back for the object whose data string has the name's case-insensitive
// hash; null when none.
HSTObj* FindObjectByName(const HSTObjList& list, const std::string& name);

class HSTLevel : public editor::GameBase {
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
    // Kept within 0 .. 100.
    void SetTimeScale(float scale);
    bool IsPaused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    // While the level is edited its actors get no logics.
    bool IsEditing() const { return editing_; }
    void SetEditing(bool editing) { editing_ = editing; }
    // The timer's seconds at the start of the current tick, the same for every reader.
    float GetNow() const { return now_; }

    const HSTStageInfo* GetStage() const { return stage_; }
    // Attaches a stage without loading it: the cutscene manager takes the stage's triggers, and
    // the next tick raises "LevelStart". SetStage by name loads the stage whole.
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
    // ---- Teardown ----
    // The destructor runs: the controller and its groups go with the level.
    bool IsDestroying() const { return destroying_; }
    // Whether the current mode is "play". A level whose stage was only attached has no modes:
    // then the flag set from outside answers, true from the start.
    bool IsInPlayMode() const;
    void SetPlayMode(bool on) { playMode_ = on; }

    HSTObj* GetFocus() const { return focus_; }
    void SetFocus(HSTObj* obj) { focus_ = obj; }

    // Takes the object; while the list is walked it waits until the walk ends.
    void AddObject(HSTObj* obj) { objects_.AddObject(obj); }
    // Marks the object; the level deletes it once its CanRemove answers true.
    void RemoveObject(HSTObj* obj);
    HSTObjList& GetObjects() { return objects_; }
    const HSTObjList& GetObjects() const { return objects_; }

    // Latches now, then passes the scaled frame time on in a fixed order (hst_level_frame.cpp):
    // background, coins, HUD and tip popup, the mode advance and the mode's tick, the clock
    // report; from there on nothing moves while paused: effects, cutscenes, waypoints, objects
    // (last first), tiles, helpers and events; a requested restart runs last. Without modes
    // (a stage only attached) the level ticks the controller itself after the objects.
    virtual void Tick(float frameTime);
    // Shadows, then objects, then overlays, in draw order, at the level's view; objects with
    // the extra flag are drawn by their render group and skipped in the last two passes. The
    // unfinished sequence helpers' arrows come last.
    virtual void Render();
    void DebugDraw();

    void CollectProps(std::vector<HSTProp*>& out) const;


    // ---- Spawning ----
    void AddSpawnTile(int32_t x, int32_t y) { spawnTiles_.push_back({x, y}); }
    void ClearSpawnTiles() { spawnTiles_.clear(); }
    // A random entry of the spawn list; (0, 0) when it is empty.
    void GetRandomSpawnTile(int32_t& x, int32_t& y) const;

    // ---- Score and rules ----
    // The controller's score grows by the points; the last gain becomes the points when show
    // is set or a last gain is shown, else 0. Nothing without a controller.
    void AddScore(int32_t points, bool show);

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
    // The level file's own background picture ("BG"): shown now and written by the next save.
    // A name leaving the data folder is refused with a log line and answers false.
    bool SetFileBackground(const std::string& name);
    // The object of that instance name is highlighted, the one before not; empty: none.
    void SetHighlight(const std::string& name);
    HSTObj* GetHighlight() const { return highlight_; }
    // The score goal of a difficulty (0 easy, 1 normal, 2 hard): each stage's reset sets it to
    // that difficulty's first star score; 0 without a stage.
    void SetGoal(int32_t difficulty, int32_t points);
    // Whether the controller's score has reached the goal of the chosen difficulty.
    bool IsGoalMet() const;

    // ---- Level object, level file, waypoints file, prop differences, temporary levels ----
    using WaypointList = std::vector<HSTWP*>;

    // The level's virtual operations, in slot order; the input, query, tip and hint slots are
    // declared with their topics below.
    bool SaveFile(const std::string& path) override;
    bool LoadFile(const std::string& path) override;
    bool Clear() override;
    const char* GetClassName() const override { return "gamebase"; }
    virtual bool SavePropDiff(const std::string& path);
    virtual bool LoadPropDiff(const std::string& path);
    virtual bool Load(const std::string& levelFile, const std::string& waypointsFile, bool prepare, bool temporary,
                      const std::string& bgSceneName);
    virtual bool RestoreTemporary();
    virtual bool SaveWaypoints(const std::string& path);
    virtual bool LoadWaypoints(const std::string& path);
    // The editors' waypoint reader: path may also be a resolved disk path.
    bool LoadWaypointsFile(const std::string& path);
    // Deletes the waypoints of the four lists and of the four saved lists.
    virtual void ClearWaypoints();
    // No camera controller is ever installed.
    virtual void ForwardCameraValue(float) {}
    virtual int32_t GetDefaultWidth() const { return kGridWidth; }
    virtual int32_t GetDefaultHeight() const { return kGridHeight; }
    virtual void ReloadEventGoals();
    // Stops the cutscenes, the HUD panels and the music and opens the editor on the level as it
    // stands; nothing when no editor is installed.
    virtual void OpenEditor();
    // F1 with cheats on: the level is cleared and loaded again for editing, then the editor opens.
    void StartEditing();
    // Deletes the editor and goes back to play.
    void CloseEditor();
    virtual void OnEditorClosed() { RequestRestart(); }
    HSTLevelEditor* GetEditor() const { return editor_.get(); }
    // The tile under a screen point at the level's view; null off the grid.
    HSTTile* GetTileAtScreen(const math::Vec2& screenPoint) const;
    // The tile under the last pointer position the level was given.
    HSTTile* GetTileUnderMouse() const { return GetTileAtScreen(pointer_); }

    // Another level file shown in place of this one's contents until RestoreTemporary; a second
    // call replaces the first temporary level. False (logged) when the file cannot be read.
    bool SetStageTemporary(const std::string& levelFile, const std::string& waypointsFile,
                           const std::string& bgSceneName);
    bool IsStageTemporary() const { return temporaryActive_; }
    const std::string& GetTemporaryLevel() const { return temporaryLevel_; }
    const std::string& GetTemporaryWaypoints() const { return temporaryWaypoints_; }
    // "basic", "queue_spot", "exits" or "cutscene"; "basic" for any other kind.
    static const char* GetWaypointKindName(int32_t kind) { return HSTWP::KindName(kind); }

    const std::string& GetBackgroundName() const { return backgroundName_; }
    background::BGScene* GetBGScene() const { return bgScene_.get(); }
    const std::string& GetTemporaryBGSceneName() const { return temporaryBGSceneName_; }
    bool WasLoadedFromFile() const { return loadedFromFile_; }
    HSTObjList& GetHiddenObjects() { return hiddenObjects_; }
    const HSTObjList& GetHiddenObjects() const { return hiddenObjects_; }
    const HSTObjList& GetBaseProps() const { return baseProps_; }
    HSTWPList& GetWaypoints(int32_t kind);
    const math::Vec2& GetViewOffset() const { return cameraOffset_; }
    float GetViewScale() const { return zoom_; }
    // Stable, by HSTObj::DrawOrderLess; nothing while the list is walked.
    void SortObjectsForDrawing();

    // By kind number (HSTWP::kBasic ...; any other number the basic list) or by kind name
    // ("QUEUE_SPOT", "EXITS", "CUTSCENE", case-insensitive; any other name the basic list).
    const WaypointList& GetWaypointList(int32_t kind) const;
    // The waypoint of the kind with that index, the last of the list winning; null when none.
    HSTWP* FindWaypoint(int32_t kind, int32_t index) const;

    // ---- Conditions and variables ----
    // The level's own variables: "score" and "time_percent" with an operator and a constant,
    // "inventory_full", "in_cutscene" and "is_event_complete" (each negated by a leading "!").
    // Anything else is false with a logged line naming it.
    virtual bool EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant);
    // name[value]: "EXIST", "NOT_EXIST" (an object of that instance name), "FLAG", "NOT_FLAG".
    virtual bool EvaluateBinaryCondition(const num::NamedValue& condition);
    // "!=", "=", "<", "<=", ">", ">="; any other operator is false and logged.
    static bool CompareInteger(int32_t left, int32_t right, const std::string& op);

    // ---- Object queries, placement, flags and sync points ----
    // The list of QUEUE_SPOT, EXITS or CUTSCENE; any other kind the basic list.
    const WaypointList& GetWaypointList(const num::HashedName& kind) const;
    // The tile of a random exit; (0, 0) without exits.
    virtual void GetRandomExitTile(int32_t& x, int32_t& y) const;
    // The "queue_spot" waypoint of the kind's list with the fewest waiting, the first on ties:
    // with emptyOnly only when nobody waits there, else only while fewer than the stage's
    // MaxQueue do. Null without a controller.
    HSTWP* FindLeastBusyQueue(const num::HashedName& kind, bool emptyOnly) const;
    // The actor with the fewest groups among those whose groups hold the name (with excludeSelf
    // and a name other than "self", not those also in "self", unless none is left). "system" is
    // the "invisibubble" actor, created on first use.
    HSTActor* GetActor(const num::HashedName& name, bool excludeSelf);
    // The first actor not marked deleted whose record Name has the name's hash; with create a
    // new "ACTOR" of that name when there is none.
    HSTActor* FindActor(const num::HashedName& name, bool create);
    // Each of these appends to out without clearing it.
    // The objects whose name equals the text exactly.
    void FindObjectsByName(const std::string& text, std::vector<HSTObj*>& out) const;
    // The props with a record whose Name has the hash, or (with the flags) whose instance name
    // or group name has it.
    void FindProps(const num::HashedName& name, std::vector<HSTProp*>& out, bool matchIdentityName = false,
                   bool matchPropName = false) const;
    void FindPropsByLogic(const num::HashedName& logic, std::vector<HSTProp*>& out) const;
    // The props whose menu slot (their own when above 0, else their record's) is the slot.
    void FindPropsBySlot(int32_t slot, std::vector<HSTProp*>& out) const;
    // The props handing out the item now (HSTProp::GetGrantItem).
    void FindPropsGrantingItem(const num::HashedName& item, std::vector<HSTProp*>& out) const;
    // The props whose record lists the state.
    void FindPropsWithState(const num::HashedName& state, std::vector<HSTProp*>& out) const;
    void FindPropsHiddenInCutscenes(std::vector<HSTProp*>& out) const;
    // The props whose record Name contains the text, or (with the flags) whose placed item's
    // picture or whose instance name does.
    void FindPropsByText(const std::string& text, std::vector<HSTProp*>& out, bool matchItemSprite,
                         bool matchPropName) const;
    // The decorations with a record whose name has the hash.
    void FindDecosByName(const num::HashedName& name, std::vector<HSTObj*>& out) const;
    // A seat whose use tile is (x, y), or any prop standing on it.
    void FindSeatsAtTile(int32_t x, int32_t y, std::vector<HSTProp*>& out) const;
    // The prop nearest the actor among those of the names (instance names count).
    HSTProp* FindClosestProp(const HSTActor& actor, const std::vector<num::HashedName>& names) const;
    // The hidden object of the name joins the objects.
    virtual void RevealHiddenObject(const std::string& name);
    // Every prop and decoration of the old name takes the new one; old "new" reveals every
    // hidden object of the new name instead.
    virtual void ReplaceObject(const num::HashedName& oldName, const num::HashedName& newName);
    // The upgrade's prop and decoration replacements; out collects the objects that came.
    virtual void ApplyUpgradeReplacements(const HSTUpgradeInfo& upgrade, std::vector<HSTObj*>& out);

    // ---- Owned upgrades, cutscene-hidden props and tile logics as a level file comes in ----
    // The owned upgrades on offer at the stage index swap their props and decorations; with
    // recordChoice each prop swap is also kept as the slot's prop choice.
    void ApplyOwnedUpgrades(int32_t stageIndex, bool recordChoice);
    void HidePropsHiddenInCutscenes();
    // Every tile's logic anew, in array order.
    void CreateTileLogics();
    // Every prop that lists the state "prop_pickup".
    virtual void SetPickupPropsVisible(bool visible);
    // Setting twice keeps one entry; clearing an absent flag does nothing.
    virtual void SetFlag(const num::HashedName& name, bool set);
    virtual bool HasFlag(const num::HashedName& name) const;
    const std::vector<num::HashedName>& GetFlags() const { return flags_; }
    // Every flag as a level value 1 of the stage in the current profile.
    virtual void SaveLevelFlags();
    // The stage's level values above 0 of the current profile, but none naming "mouse".
    void LoadLevelFlags();
    // One more party at the point; a new point needs required parties.
    void AddSyncArrival(const num::HashedName& name, int32_t required);
    // True for an unknown point; once every party has arrived the point goes and answers true.
    bool IsSyncComplete(int32_t nameHash);
    size_t CountSyncPoints() const { return syncPoints_.size(); }

    // ---- Input, picking, hover, click watches, tips and hints ----
    // What a click watch calls: the owner and the clicked prop.
    using ClickCallbackFn = void (*)(void* owner, HSTProp* prop);
    struct HSTClickWatch {
        ui::UIWidget* indicator = nullptr;
        void* owner = nullptr;
        ClickCallbackFn callback = nullptr;
        num::HashedName name;
    };
    // Each handler takes the pointer position in screen units.
    virtual void OnMousePress(int32_t button, const math::Vec2& position);
    virtual void OnMouseRelease(int32_t button, const math::Vec2& position);
    // A button held down (every frame): only the open editors take it.
    virtual void OnMouseAltPress(int32_t button, const math::Vec2& position);
    // The pointer left the window; nothing of the level follows it out.
    virtual void OnMouseLeave(const math::Vec2& position) {}
    virtual void OnMouseMove(int32_t button, const math::Vec2& position);
    virtual void OnMouseWheel(int32_t delta, const math::Vec2& position);
    virtual void OnKeyDown(int32_t key, const math::Vec2& position);
    virtual void OnKeyUp(int32_t key, const math::Vec2& position);
    // Every frame for each key that is down; only an open editor takes them.
    virtual void OnKeyHeld(int32_t key);
    // A press that reached the world: tip, mode, watches, then a drag or the mode's click.
    bool OnClick();
    // The object the pointer would click, or null.
    HSTObj* GetObjectUnderMouse();
    // The same at another screen point; the pointer stays where it was.
    HSTObj* GetObjectAt(const math::Vec2& screenPoint);
    // The first watch of the target's name goes: its indicator lights up, its callback hears a
    // prop. False when no watch names the target.
    bool ConsumeClickWatch(HSTObj* target);
    // Clicks on the salon made while a tip holds it, carried out once the level runs again.
    size_t GetHeldClickCount() const { return heldClicks_.size(); }
    void EndPropDrag();
    // Gives up the drag without its drop: safe inside any action's update, as it runs no
    // release of the prop.
    void CancelPropDrag();
    virtual bool CanPlayerInteract() const;
    virtual void OnHoverBegin(HSTObj* object);
    virtual void OnHoverEnd(HSTObj* object);
    virtual void AddClickWatch(ui::UIWidget* indicator, const num::HashedName& name);
    virtual void AddClickCallback(void* owner, ClickCallbackFn callback, const num::HashedName& name);
    // Every watch whose callback belongs to the owner goes; an owner calls it as it goes.
    void RemoveClickWatches(const void* owner);
    const std::vector<HSTClickWatch>& GetClickWatches() const { return clickWatches_; }
    // The tip from the tip table, once per profile with once set, pointing at the target or the
    // tip's attention object; the owner's callback hears when it closes.
    virtual void TriggerTipPopup(const num::HashedName& tip, bool once, HSTObj* target, void* owner,
                                 HSTTipPopup::Callback callback, HSTObj* defaultTarget);
    virtual void CloseOpenTipPopup();
    virtual HSTTipPopup* GetTipPopup() const { return tipPopup_.get(); }
    // The tip that is up now, the level's or its mode's; null when none is. It owns the keys.
    HSTTipPopup* GetOpenTipPopup() const;
    virtual void CloseTipPopup();
    // The object of the name, mapped through the controller's name tables, gets the arrow; an
    // empty name takes it away.
    virtual void SetTipArrowTarget(const std::string& name);
    HSTObj* GetTipArrowTarget() const { return tipArrowTarget_; }
    bool IsTipArrowShown() const { return tipArrowShown_; }
    // Once per profile and record: a hint arrow over the props that grant the steps' items in
    // order or, without steps, over the named objects in order ("table" is the object given).
    virtual void StartSequenceHint(const std::string& recordName, const num::HashedNameList& names,
                                   const num::HashedNameList& steps, HSTObj* object);
    // The first-time hint of an ordered item: its combination's components, else its
    // "SequenceHelper" objects.
    void ShowSequenceHint(const HSTItemInfo* item, HSTObj* table);
    // A hint arrow over the object unless one already points at it.
    virtual void ShowObjectHint(HSTObj* object);
    const std::vector<std::unique_ptr<HSTSequenceHelper>>& GetSequenceHelpers() const { return helpers_; }
    // Takes a helper that has started; it goes once it is finished.
    void KeepSequenceHelper(HSTSequenceHelper* helper);
    virtual void OnHowToPlay();
    // Logs the action queues of the actor under the pointer (of its whole party for a customer).
    virtual void DebugDumpActionQueue();
    // Developer finish: in the play mode, Ctrl also lifts the score to the third goal.
    virtual void CheatFinishLevel();
    // Called when an object leaves the level: every pointer the level keeps to it goes.
    virtual HSTObj* OnObjectRemoved(HSTObj* obj);
    HSTObj* GetHoveredObject() const { return hovered_; }
    HSTProp* GetDraggedProp() const { return dragged_; }
    HSTObj* GetClickTarget() const { return clickTarget_; }
    const math::Vec2& GetPointer() const { return pointer_; }
    // A mode from outside the sequence (a help screen) becomes the level's to delete when the
    // level moves on from it.
    void SetCurrentMode(HSTLevelMode* mode) { currentMode_ = mode; }
    // The score goals 1 to 3; any other n gives 0.
    void SetStarGoal(int32_t n, int32_t goal)
    {
        if (n >= 1 && n <= 3) starGoals_[n - 1] = goal;
    }

    // ---- Lifecycle, stages and modes (hst_level_lifecycle.cpp) ----
    // The level alive now; null between levels.
    static HSTLevel* GetCurrent();
    // Clears the level, builds its modes, loads the stage's level and waypoints files, binds the
    // services and enters the first mode. False (logged) for an unknown stage or a level file
    // that does not load.
    virtual bool SetStage(const std::string& name);
    const std::string& GetStageKey() const { return stageName_; }
    bool IsLoading() const { return loading_; }
    // Empties the level; unless final the services are made anew and the grid has the default
    // size.
    virtual bool ClearImpl(bool final);
    // Reload data: the tables are read again and a restart is requested. Otherwise the stage
    // is looked up again, its logic, difficulty and star goals applied and the controller
    // reset.
    void ResetLevel(bool reloadData);
    void PrepareLevelObjects();
    virtual void BuildModes();
    virtual void NextLevelMode();
    HSTLevelMode* GetCurrentMode() const { return currentMode_; }
    const std::vector<std::unique_ptr<HSTLevelMode>>& GetModes() const { return modes_; }
    bool AreModesFinished() const { return modesFinished_; }
    // The restart runs at the end of the next tick.
    virtual void RequestRestart();
    void DoRestartLevel();
    bool IsRestartRequested() const { return restartRequested_; }
    // The HUD's event panel back to its first, hidden state (a stage's load or restart).
    void CloseMinigamePanel();
    // Actors the stage does not list go; each listed actor is reset, or made, at its basic
    // waypoint (placed there with placeAtWaypoints).
    virtual void ResetActors(bool placeAtWaypoints);
    void PauseObjects();
    void ResumeObjects();
    // The stage's "Logic" items: "challenge", "set_initial_hearts[n]", any other the stage
    // parameter.
    virtual void ApplyStageLogic();
    bool IsChallenge() const { return challenge_; }
    const num::NamedValue& GetStageParameter() const { return stageParameter_; }
    // Goal n for n = 1, 2, 3; 0 for any other n.
    virtual int32_t GetStarGoal(int32_t n) const;
    virtual bool HasReachedFirstStarGoal() const;
    virtual void StopSpawning();
    virtual void OnSuspend();
    virtual void OnResume();
    // Asks the game flow for the map state behind the "fade" transition.
    virtual void GoToMapWithFade();
    // Called with 0 .. 1 while a stage loads.
    using ProgressFn = void (*)(float progress);
    void SetProgressCallback(ProgressFn callback) { progressCallback_ = callback; }
    const std::string& GetRegionMusicTheme() const { return regionMusicTheme_; }

    // ---- Frame and drawing (hst_level_frame.cpp) ----
    // The view is stored (or the cutscene override taken) and the layers drawn in order.
    virtual void Render(const math::Vec2& offset, float scale);
    virtual void RenderOverlay(const math::Vec2& offset, float scale);
    virtual void DebugDraw(const math::Vec2& offset, float scale);
    // An open editor shows one of its selection lists (the level is not drawn under it).
    bool EditorShowsSelection() const;
    virtual void SetView(const math::Vec2& offset, float scale);
    // The view last passed to Render, before any override.
    const math::Vec2& GetRawViewOffset() const { return rawViewOffset_; }
    float GetRawViewScale() const { return rawViewScale_; }
    // The camera a cutscene stands at when the level frames its cutscenes itself; false (the
    // framework's) leaves them the scrolling camera that shows kCameraWidthPixels across.
    virtual bool GetCutsceneFrame(math::Vec2& offset, float& scale) const
    {
        (void)offset;
        (void)scale;
        return false;
    }
    // Where the play area starts, as a fraction of the screen's width: the HUD's side panel
    // takes the window's left, and cards are centred in what lies right of it. The framework's
    // levels are drawn with the view shifted by that panel, so its width is the view's offset.
    virtual float GetPlayAreaLeft() const;
    // The whole percent of the level clock last passed to the event manager.
    float GetLastClockPercent() const { return lastClockPercent_; }

protected:
    // Whether a press or release at the screen point is the interface's rather than the salon's.
    virtual bool IsPointerOverInterface(const math::Vec2& position) const;
    // Drops the modes (the current one included) and takes the list; its first mode is current.
    void SetModes(std::vector<std::unique_ptr<HSTLevelMode>> modes);
    void SetRegionMusicTheme(const std::string& theme) { regionMusicTheme_ = theme; }

private:
    void ReportProgress(float progress) const;
    bool IsSequenceMode(const HSTLevelMode* mode) const;
    // No current mode; one from outside the sequence is deleted.
    void DropCurrentMode();
    // Deletes every mode, the current one included.
    void DropModes();
    void DrawLevelLayers(const math::Vec2& offset, float scale);

    struct SpawnTile {
        int32_t x = 0;
        int32_t y = 0;
    };

    // Sets the types of the tile entries of the reader's "Tiles" table that lie on the grid.
    void ReadTileTypes(script::ReadLua& reader);
    // Objects list, hidden list or base props for an object read from a level file.
    void PlaceLoadedObject(HSTObj* obj, const std::string& type, const std::string& data, bool temporary);
    void InitializeSortOffsets();
    void SetUpBackgroundImage(const std::string& name);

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
    HSTObj* highlight_ = nullptr;
    bool startPending_ = false;
    CameraOverride cameraOverride_;
    float scrollY_ = 0.0f;
    float cameraFactor_ = 1.0f;
    num::ColorARGB sceneColor_ = 0;
    ui::UISprite background_;
    int32_t goals_[3] = {0, 0, 0};
    HSTObjList objects_;

    // ---- Level object, level file, waypoints file, prop differences, temporary levels ----
    HSTObjList hiddenObjects_;
    HSTWPList waypoints_[HSTWP::kKindCount];
    // Not owning: the props as the level file last had them, for the prop difference file.
    HSTObjList baseProps_;
    HSTObjList savedObjects_;
    HSTWPList savedWaypoints_[HSTWP::kKindCount];
    // The tiles as loaded, kept only while the level is edited.
    std::vector<std::unique_ptr<HSTTile>> editorTiles_;
    std::vector<std::unique_ptr<HSTTile>> savedTiles_;
    std::unique_ptr<HSTGraph> savedGraph_;
    int32_t savedWidth_ = 0;
    int32_t savedHeight_ = 0;
    std::string savedBackgroundName_;
    std::unique_ptr<background::BGScene> bgScene_;
    std::unique_ptr<background::BGScene> savedBGScene_;
    // "none" or empty: the stage's own scene.
    std::string temporaryBGSceneName_;
    std::string temporaryLevel_;
    std::string temporaryWaypoints_;
    bool temporaryActive_ = false;
    bool loadedFromFile_ = false;
    std::string regionMusicTheme_;
    ProgressFn progressCallback_ = nullptr;
    bool loading_ = false;
    bool restartRequested_ = false;
    std::unique_ptr<HSTLevelEditor> editor_;
    // Set while an editor's read runs: its resolved paths are read from disk as they are.
    bool diskPathsAllowed_ = false;

    // ---- Input, picking, hover, click watches, tips and hints ----
    std::vector<num::HashedName> flags_;
    struct HSTNamedCount {
        num::HashedName name;
        int32_t count = 0;
        int32_t required = 0;
    };
    std::vector<HSTNamedCount> syncPoints_;
    std::vector<HSTClickWatch> clickWatches_;
    std::unique_ptr<HSTTipPopup> tipPopup_;
    HSTObj* tipArrowTarget_ = nullptr;
    bool tipArrowShown_ = false;
    HSTObj* hovered_ = nullptr;
    HSTProp* dragged_ = nullptr;
    HSTObj* clickTarget_ = nullptr;
    // A click under an open tip: its object, where it was made and the mode it was made in.
    struct HSTHeldClick {
        HSTObj* target = nullptr;
        math::Vec2 world;
        HSTLevelMode* mode = nullptr;
    };
    std::vector<HSTHeldClick> heldClicks_;
    void RunHeldClicks();
    math::Vec2 pointer_;
    HSTLevelMode* currentMode_ = nullptr;
    int32_t starGoals_[3] = {0, 0, 0};

    // ---- Lifecycle, stages and modes ----
    std::string stageName_;
    std::vector<std::unique_ptr<HSTLevelMode>> modes_;
    bool modesFinished_ = false;
    bool challenge_ = false;
    num::NamedValue stageParameter_;
    bool destroying_ = false;
    // ---- Frame ----
    float lastClockPercent_ = 0.0f;
    math::Vec2 rawViewOffset_;
    float rawViewScale_ = 1.0f;

    // ---- Background scene and tip arrow drawing (hst_level_frame.cpp) ----
public:
    // Points at the tip-arrow target in the overlay pass.
    const ui::UISprite& GetTipArrow() const { return tipArrow_; }

private:
    void SetUpTipArrow();
    void DrawBGScene(const math::Vec2& offset, float scale);
    void DrawTipArrow(const math::Vec2& offset, float scale);
    ui::UISprite tipArrow_;
};

} // namespace hst
