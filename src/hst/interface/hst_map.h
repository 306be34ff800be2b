// The world map: one region's chapter map drawn as a tiled background scene, its level nodes
// joined by a path along which the player's avatar walks, the map file that holds both, the
// region a stage belongs to, and what the map does while its screen is shown: following the
// avatar, picking nodes, revealing stars and unlocking the next node.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/installable.h"
#include "core/math_easing.h"
#include "core/math_spline.h"
#include "core/math_vector.h"
#include "hst/interface/hst_map_waypoint.h"
#include "scene/bones/vanim_instance.h"
#include "scene/game_base.h"
#include "ui/ui_sprite.h"
#include "ui/ui_touch_scroll.h"

namespace background {
class BGScene;
}
namespace ui {
class UIWidget;
}

namespace hst {

class HSTMap;
class HSTReplayLevelUI;
class HSTStartLevelUI;
class HSTStageIntroUI;
struct HSTMapRegionInfo;
struct HSTStageInfo;

// The map view's kinetic scroll: no wheel zoom, no elastic edges, bounds inside the screen
// margin.
class HSTMapScroll : public TouchScroll {
public:
    explicit HSTMapScroll(HSTMap* map) : map_(map) {}

    bool CanZoom() const override { return false; }
    bool AllowOverscroll() const override { return false; }
    bool UseScreenMargins() const override { return true; }
    bool ReservedQuery0() const override { return false; }
    // Dragging, or springing back after a drag.
    bool ReservedQuery1() const override { return mode_ == MODE_DRAG || mode_ == MODE_RETURN; }
    bool IsDragging() const { return ReservedQuery1(); }

    HSTMap* GetMap() const { return map_; }

private:
    HSTMap* map_;
};

using HSTMapWaypointList = editor::SceneObjectList<HSTMapWaypoint>;

// What the map asks of its editor while one is open (the editor library makes it): its tick,
// drawing, keys and pointer events go there.
class HSTMapEditorPort {
public:
    virtual ~HSTMapEditorPort() = default;
    virtual void Tick(float dt) = 0;
    virtual void Render(const math::Vec2& scroll, float zoom) = 0;
    virtual void OnKeyDown(int32_t key) = 0;
    // A key kept down: the editor's brush nudges repeat while it is held.
    virtual void OnKeyHeld(int32_t /*key*/) {}
    virtual void OnMouseMove(const math::Vec2& from, const math::Vec2& to) = 0;
    virtual void OnMouseDown(int32_t button, const math::Vec2& point) = 0;
    // True when the editor took the release; the map's scroll gets it otherwise.
    virtual bool OnMouseUp(int32_t button, const math::Vec2& point) = 0;
    virtual void OnMouseWheel(int32_t delta) = 0;
    // Called once before the map deletes it.
    virtual void OnClose() = 0;
};

// Makes the map's editor; the null default makes none.
class HSTMapEditorCreator : public num::Installable<HSTMapEditorCreator> {
public:
    virtual ~HSTMapEditorCreator() = default;
    virtual std::unique_ptr<HSTMapEditorPort> Create(HSTMap&) { return nullptr; }
};

class HSTMap : public editor::GameBase {
public:
    // Waypoints past this many are off the path; IDs above it are bonus nodes.
    static constexpr int32_t kPathNodes = 60;
    static constexpr int32_t kNoPending = INT_MAX;
    // A pick further than this many IDs away snaps instead of walking.
    static constexpr int32_t kMaxWalkIDs = 3;
    static constexpr float kStepTime = 1.0f;
    static constexpr int32_t kSoundNone = 0;
    static constexpr int32_t kSoundUnlock = 2;
    static constexpr int32_t kSoundMove = 3;
    static constexpr int32_t kSoundCount = 4;
    static constexpr int32_t kKeyGrid = 48;        // '0'
    static constexpr int32_t kKeyUnlock = 82;      // 'R'
    static constexpr int32_t kKeyStarReveal = 84;  // 'T'
    static constexpr int32_t kKeyEditor = 112;     // F1

    HSTMap();
    ~HSTMap() override;

    // The map the map screen shows; published by its creator, cleared by the map's destructor.
    static HSTMap* GetCurrent();
    static void SetCurrent(HSTMap* map);

    // ---- Editable scene ----
    // Writes the map file: the scene as table "BG", then the waypoints.
    bool SaveFile(const std::string& path) override;
    // Reads a map file: data names only, run in a fresh sandboxed state. False (logged) when
    // the file is refused or fails to run; the map then has no waypoints.
    bool LoadFile(const std::string& path) override;
    bool Clear() override { return true; }
    const char* GetClassName() const override { return "gamemap"; }

    // ---- Per frame and input ----
    virtual void Tick(float dt);
    // Draws at the scroll's position and zoom.
    virtual void Render();
    virtual void RenderDebug();
    // Fixes the zoom so the scene's height fills the screen.
    virtual void ResetView();
    virtual float GetScale() const { return 1.0f; }
    // Developer keys; only while cheats are enabled.
    virtual bool OnKeyDown(int32_t key);
    // The other key events (a key held): to the open map editor, else to the background's
    // editor. True when an editor took it.
    virtual bool OnKeyEvent(int32_t key);
    virtual void OnMouseMove(const math::Vec2& from, const math::Vec2& to);
    virtual void OnMouseDown(int32_t button, const math::Vec2& point);
    virtual void OnMouseUp(int32_t button, const math::Vec2& point);
    virtual bool IsPointerOverUI(const math::Vec2& point) const;
    virtual void OnMouseWheel(int32_t delta, const math::Vec2& point);
    virtual void OnDragCancel();
    // Where the view's top-left corner is on the map; a game may offset the scroll's place.
    virtual math::Vec2 GetScrollPosition() const;
    float GetZoom() const;
    virtual HSTMapWaypoint* CreateLevelWaypoint();
    HSTMapEditorPort* GetEditor() const { return editor_.get(); }
    // F1 with cheats on: opens the editor, or numbers the level nodes and closes it.
    void ToggleEditor();
    virtual void RefreshMapDecals();
    virtual void OpenLevelPopup(HSTMapWaypoint* waypoint);
    // A level node chosen as a click chooses it: the avatar walks there and its start screen
    // opens on arrival. Nothing for a locked node.
    void ChooseWaypoint(HSTMapWaypoint* waypoint);
    // The keys reach the open days through a widget over each on the overlay panel, walked along
    // the panel's Next links like its buttons and pressed as a click on the day. The days, in
    // path order, come into the ring of linked buttons that starts at `ringStart`. Called each
    // frame: the widgets follow the view and the days that open.
    void UpdateDayKeys(ui::UIWidget* panel, const std::string& ringStart);
    // The keys' widget of the day with that node ID, or null.
    static ui::UIWidget* FindDayKey(ui::UIWidget* panel, int32_t id);
    static constexpr const char* kDayKeyPrefix = "map_day_key";

    // ---- Start-up and regions ----
    // Reloads the regions, makes the scroll and the avatar and shows the region of the
    // profile's last visited stage.
    void Init();
    // Shows the named region's map; an unknown name is logged and loads nothing.
    void SetMap(const std::string& regionName);
    // The node the avatar takes on a region's map when it stands on none of it: the player's day
    // there, else the region's day nearest it.
    static int32_t DayOnRegion(const HSTMapRegionInfo& region);
    // The first region whose level or bonus range holds the ID; null (logged) when none does.
    static const HSTMapRegionInfo* GetRegionForStage(int32_t stageId);
    // As GetRegionForStage, without the log line.
    static const HSTMapRegionInfo* FindRegionForStage(int32_t stageId);
    HSTMapWaypoint* FindWaypoint(int32_t id) const;
    int32_t IndexOfWaypoint(int32_t id) const;
    math::Vec2 ScreenToMap(const math::Vec2& point) const;

    // ---- Runtime ----
    // The popups' play callback: starts the level of the target node.
    void OnPlayLevel();
    // A level was passed: that node reveals its stars, and the frontier's next node blinks open.
    void SetCurrentStage(int32_t index);
    // Places the avatar when the map screen is entered.
    void Refresh(bool first);
    // Loads the region of the target node when the shown map lacks that node.
    void ShowRegionOfTarget();
    void RefreshLevelStates(bool full);
    void RebuildPath();
    void RenumberLevelWaypoints();
    void SnapAvatarToTarget();
    // Stands the avatar on the node, when there is one: no walk, no destination, no popup on
    // arrival.
    void PlaceAvatar(int32_t id);
    void OnArrive();
    math::Vec2 GetPathPoint(int32_t from, int32_t to, float t) const;
    void UpdateRevealState();
    void UpdateSoundQueue();
    HSTMapWaypoint* GetStarRevealWaypoint();
    HSTMapWaypoint* GetUnlockWaypoint();
    // Recomputes the avatar's place on the path from the current and target nodes.
    void UpdateAvatarPosition();

    // ---- Members ----
    HSTStartLevelUI* GetStartLevelPopup() const { return startPopup_.get(); }
    HSTReplayLevelUI* GetReplayLevelPopup() const { return replayPopup_.get(); }
    HSTMapWaypointList& GetObjects() { return objects_; }
    const HSTMapWaypointList& GetObjects() const { return objects_; }
    HSTMapScroll* GetScroll() const { return scroll_.get(); }
    background::BGScene& GetScene() { return *scene_; }
    const math::SplineCache2D& GetPath() const { return path_; }
    // Looked up by name on each call, as the waypoints look up their stages.
    const HSTMapRegionInfo* GetRegion() const;
    const bones::VAnimInstance& GetAvatar() const { return avatar_; }
    int32_t GetCurrentWaypoint() const { return current_; }
    int32_t GetTargetWaypoint() const { return target_; }
    int32_t GetPendingWaypoint() const { return pending_; }
    void SetWaypoints(int32_t current, int32_t target)
    {
        current_ = current;
        target_ = target;
    }
    const math::Counter& GetStepTimer() const { return stepTimer_; }
    const math::Vec2& GetAvatarPosition() const { return avatarPosition_; }
    bool IsOpenOnArrival() const { return openOnArrival_; }
    const std::string& GetMusicName() const { return musicName_; }
    bool IsDebugGrid() const { return debugGrid_; }
    int32_t GetStarRevealID() const { return starRevealID_; }
    int32_t GetUnlockID() const { return unlockID_; }
    const std::deque<int32_t>& GetSoundQueue() const { return soundQueue_; }
    bool GetMuteUnlockSound() const { return muteUnlockSound_; }
    void SetMuteUnlockSound(bool mute) { muteUnlockSound_ = mute; }

protected:
    // Opens the start screen (replay false) or the replay screen for the stage, made through
    // the configuration on first use; false when the configuration makes none.
    virtual bool ShowLevelPopup(const HSTStageInfo& stage, bool replay);
    // The screen's Start.
    void OnPopupStart(int32_t event, ui::UIWidget* widget);
    void SwitchMusic(const std::string& theme);
    void ShowStageDecals(const HSTStageInfo& stage, bool shown);
    // The scroll glides (or jumps) to put the point at the screen's centre.
    void CentreOn(const math::Vec2& point, bool immediate);
    void TickAvatarAnimation(float dt);
    void StepAvatar();
    void RenderAvatar(const math::Vec2& p, float z);
    void RenderDebugGrid(const math::Vec2& p, float z);
    // The node under the pointer, for the developer keys.
    HSTMapWaypoint* WaypointUnderMouse() const;
    // Gives the loaded nodes read without a finite position one on the map.
    void PlaceUnplacedWaypoints(const std::vector<HSTMapWaypoint*>& unplaced);

    HSTMapWaypointList objects_;
    std::unique_ptr<HSTMapScroll> scroll_;
    std::unique_ptr<background::BGScene> scene_;
    math::SplineCache2D path_{0.001f, 500};
    std::string regionName_;
    bones::VAnimInstance avatar_;
    ui::UISprite avatarIcon_;
    int32_t current_ = 1;
    int32_t target_ = 1;
    int32_t pending_ = kNoPending;
    math::Counter stepTimer_{kStepTime};
    math::Vec2 avatarPosition_{0.0f, 0.0f};
    bool openOnArrival_ = false;
    std::string musicName_;
    bool debugGrid_ = false;
    // The overlay's linked button that led on to the ring's start before the days came in.
    std::string ringEnd_;
    int32_t starRevealID_ = -1;
    int32_t unlockID_ = -1;
    int32_t currentSound_ = kSoundNone;
    std::deque<int32_t> soundQueue_;
    std::string soundNames_[kSoundCount];
    uint32_t soundChannels_[kSoundCount] = {};
    bool muteUnlockSound_ = false;
    std::unique_ptr<HSTStartLevelUI> startPopup_;
    std::unique_ptr<HSTReplayLevelUI> replayPopup_;
    // The current waypoint last reported as in no region (reported once).
    int32_t regionlessLogged_ = INT_MIN;
    std::unique_ptr<HSTMapEditorPort> editor_;
};

} // namespace hst
