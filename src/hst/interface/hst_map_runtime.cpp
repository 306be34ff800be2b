// What the map does while its screen is shown: following and walking the avatar, picking nodes,
// opening the level popups, keeping node states in step with the profile, the reveal and unlock
// animations, the stage decorations, the map's sounds and its developer keys.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_services.h"
#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/constants.h"
#include "core/log.h"
#include "core/profiler.h"
#include "gameflow/game_flow_manager.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_map.h"
#include "hst/data/hst_profile.h"
#include "hst/interface/hst_replay_level_ui.h"
#include "hst/interface/hst_start_level_ui.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "scene/background/bg_element.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/vfx_system.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

constexpr num::ColorARGB kMapGridColour = 0xFFFF0000u;
// Screen coordinates run from 0 to 1, so this is the middle of the screen. Divided by the zoom it
// becomes half of the visible part of the map.
const math::Vec2 kMapHalfScreen{0.5f, 0.5f};

HSTProfile* MapProfile() { return HSTSaveData::Instance().GetCurrentProfile(); }

// Tells level nodes from other kinds by the hash of the type name, so no cast is needed. Popups,
// day keys, lock states and renumbering all depend on this test.
bool MapIsLevelNode(const HSTMapWaypoint& waypoint)
{
    return waypoint.GetTypeHash() == static_cast<int32_t>(num::HashName(HSTMapWaypointLevel::kTypeName, true));
}

// The stage of the highest index from 1 up to `index` on the path, or none.
const HSTStageInfo* LastStageUpTo(int32_t index)
{
    // The records are not assumed to be sorted by Index, so the whole table is scanned. With
    // stages 1, 2 and 4 and an index of 3, the result is stage 2.
    const HSTStageInfo* found = nullptr;
    for (const auto& [key, stage] : HSTStageData::Instance().GetRecords()) {
        if (stage->Index < 1 || stage->Index > index || stage->Index > HSTMap::kPathNodes) continue;
        if (!found || stage->Index > found->Index) found = stage;
    }
    return found;
}

} // namespace

// ---- Frame -----------------------------------------------------------------------------------

void HSTMap::Tick(float dt)
{
    const util::ProfilingScope scope("HSTMap::Tick");
    // Runs before the walking test below: a blink that has ended clears unlockID_ here, so the
    // avatar may set off in the same frame.
    UpdateRevealState();
    UpdateSoundQueue();
    vfx::VFXSystem::Instance().Tick(dt);

    // The look-up logs once per node in no region, not every frame.
    if (const HSTMapRegionInfo* region = FindRegionForStage(current_)) {
        if (region->MapMusicTheme != musicName_) SwitchMusic(region->MapMusicTheme);
    } else if (regionlessLogged_ != current_) {
        regionlessLogged_ = current_;
        GetRegionForStage(current_);
    }
    scene_->Tick(dt);
    if (scene_->HasEditor()) {
        // The background's editor steers the view: edge scrolling, and its zoom and camera.
        scene_->EdgeScroll(input::Mouse::GetInstance().GetCursorPos(0), dt);
        if (scroll_) {
            scroll_->SetZoom(scene_->GetZoom());
            scroll_->SetPosition(scene_->GetScroll());
        }
    } else if (scroll_) {
        // The view follows the avatar only during a walk, which leaves the player free to drag the
        // map while the avatar stands. avatarPosition_ was last worked out by Render, so the view
        // trails it by one frame.
        if (!editor_ && current_ != target_) CentreOn(avatarPosition_, false);
        scroll_->Update(dt);
    }
    // The editor's brush forgets nodes before the removal pass deletes them.
    if (editor_) editor_->Tick(dt);
    objects_.RemoveFlaggedObjects();
    // While the map is edited nothing walks and nothing is opened.
    if (editor_) return;
    objects_.TickObjects(dt);
    TickAvatarAnimation(dt);

    // A walk waits until the unlock blink is over. During the wait the step timer does not run, so
    // the avatar stays at the start of its segment.
    if (current_ != target_ && !GetUnlockWaypoint()) {
        audio::Audio& audio = audio::Audio::Get();
        // Held by reference so that the new channel is remembered. The walking sound is started
        // again only once the previous one has ended, not on every frame.
        uint32_t& walk = soundChannels_[kSoundMove];
        if (!walk || !audio.IsChannelPlaying(walk)) walk = audio.PlaySound(soundNames_[kSoundMove], 1.0f, 0.0f);
        stepTimer_.Tick(dt);
        if (stepTimer_.remaining < 0.0f) StepAvatar();
    } else if (pending_ != kNoPending && target_ == current_) {
        OnArrive();
    }
}

// Moves current_ by one place in the node list each time the step timer runs out. Places are list
// indices while current_ and target_ are IDs, hence the conversions both ways. From index 2
// towards index 5 the next place is 3.
void HSTMap::StepAvatar()
{
    stepTimer_.remaining = stepTimer_.duration;
    const int32_t count = static_cast<int32_t>(objects_.Size());
    const int32_t i = IndexOfWaypoint(current_);
    int32_t j = IndexOfWaypoint(target_);
    // The first node is still reached with this lower bound. From index 2 towards 0, j becomes 1
    // and the step goes to 1; there j is no longer greater than i, so the next step goes to 0.
    if (j < 1) j = 1;
    // Steps stay on the list: a target that cannot be reached stops the walk where it is.
    const int32_t next = std::clamp(j > i ? i + 1 : i - 1, 0, std::max(count - 1, 0));
    if (count == 0 || next == i) {
        target_ = current_;
    } else {
        current_ = objects_.At(static_cast<size_t>(next))->GetID();
    }
    if (openOnArrival_ && target_ == current_) {
        openOnArrival_ = false;
        if (!soundQueue_.empty()) soundQueue_.pop_front();
        OnArrive();
    }
    // A node chosen during a walk becomes the target only here, when the avatar is at a node.
    // Changing target_ in the middle of a segment could turn the avatar to another segment and
    // make it jump. After OnArrive pending_ is normally clear and this does nothing.
    if (pending_ != kNoPending) target_ = pending_;
}

void HSTMap::TickAvatarAnimation(float dt)
{
    std::string wanted = "icon_map_player";
    bool mirrored = false;
    if (target_ != current_) {
        wanted = "map_rightface_maela";
        const HSTMapWaypoint* node = FindWaypoint(target_);
        // The walking picture is mirrored when the target lies to the left. If the target is not
        // on this map its position is unknown, and a lower ID is taken to mean left.
        mirrored = node ? avatarPosition_.x > node->GetPosition().x : target_ < current_;
    }
    // The animation is set only when the name or the direction changes, not on every frame.
    if (avatar_.animationName != wanted || avatar_.flipped != mirrored) {
        avatar_.SetAnimation(wanted);
        avatar_.flipped = mirrored;
    }
    avatar_.Update(dt);
    avatarIcon_.Load(dt);
}

void HSTMap::CentreOn(const math::Vec2& point, bool immediate)
{
    if (!scroll_) return;
    const float zoom = GetZoom();
    // The scroll position is the map point at the screen's corner, so half of the visible area is
    // taken off. At zoom 2 that half is 0.25, and centring on (0.6, 0.5) scrolls to (0.35, 0.25).
    // A zoom of zero is treated as 1 to avoid the division.
    scroll_->MoveTo(point - (zoom != 0.0f ? kMapHalfScreen / zoom : kMapHalfScreen), immediate);
}

// ---- Avatar on the path ----------------------------------------------------------------------

math::Vec2 HSTMap::GetPathPoint(int32_t from, int32_t to, float t) const
{
    if (from < 0 || to < 0) return avatarPosition_;
    // The path holds only the first kPathNodes nodes, so beyond it there is no curve to follow and
    // the node's own position is used. The look-up takes the ID to be the index plus one.
    if (from >= kPathNodes || to >= kPathNodes) {
        const HSTMapWaypoint* node = FindWaypoint(to + 1);
        return node ? node->GetPosition() : avatarPosition_;
    }
    // A node is the start of its segment: the path passes through it.
    if (from == to) return objects_.At(static_cast<size_t>(from))->GetPosition();
    if (from < to) return path_.GetPointOnSegment(from, t);
    // Segments are stored in the forward direction only. Walking from index 4 back to 3 uses
    // segment 3 from its far end: at t = 0.25 it asks for the point at 0.75.
    return path_.GetPointOnSegment(to, 1.0f - t);
}

void HSTMap::UpdateAvatarPosition()
{
    // Nodes past the path cannot be walked to, so the avatar jumps to the target as soon as either
    // end lies there.
    if (current_ > kPathNodes || target_ > kPathNodes) current_ = target_;
    const int32_t e = IndexOfWaypoint(current_);
    const int32_t f = IndexOfWaypoint(target_);
    // The avatar is placed between its node and the neighbour on the target's side, the same
    // neighbour StepAvatar will move to. When it stands still g equals e, and GetPathPoint returns
    // the node itself.
    int32_t g = e;
    float t = 0.0f;
    if (f < e) {
        g = e - 1;
        t = stepTimer_.GetProgress();
    } else if (f > e) {
        g = e + 1;
        t = stepTimer_.GetProgress();
    }
    avatarPosition_ = GetPathPoint(e, g, t);
}

// ---- Drawing ---------------------------------------------------------------------------------

void HSTMap::Render()
{
    const math::Vec2 p = GetScrollPosition();
    const float z = GetZoom();
    const bool snap = gfx::GetSnapToPixels();
    // Pixel snapping is off while the map is drawn, and the caller's setting is put back before
    // the effects are rendered.
    gfx::SetSnapToPixels(false);
    scene_->SetScroll(p);
    scene_->Render(z);
    objects_.RenderObjects(p, z);
    scene_->SetScroll(p);
    scene_->RenderTop(z);
    if (editor_) {
        editor_->Render(p, z);
        objects_.DebugDrawObjects(p, z);
    } else {
        // The avatar's position is worked out while drawing. Tick reads the result on the next
        // frame, for the camera and for the direction the avatar faces.
        UpdateAvatarPosition();
        RenderAvatar(p, z);
    }
    if (debugGrid_) RenderDebugGrid(p, z);
    // Drawn after the avatar so that the nodes' overlays lie on top of it.
    for (HSTMapWaypoint* waypoint : objects_) waypoint->RenderOverlay(p, z);
    // The popups' panels come with the UI; the map dims what lies below them.
    if (startPopup_ && startPopup_->IsOpen()) startPopup_->RenderDim(p, z);
    if (replayPopup_ && replayPopup_->IsOpen()) replayPopup_->RenderDim(p, z);
    gfx::SetSnapToPixels(snap);
    vfx::VFXSystem::Instance().Render({0.0f, 0.0f}, 1.0f);
}

void HSTMap::RenderAvatar(const math::Vec2& p, float z)
{
    // Both constants are read once, on the first draw, and kept for the rest of the run. A script
    // that changes them later has no effect here.
    static const float animScale = script::ScriptConstants::Get("MAP_PLAYER_ANIM_SCALE", 1.0f);
    static const float animOffsetY = script::ScriptConstants::Get("MAP_PLAYER_ANIM_YOFFSET", 0.0f);
    const math::Vec2 at = (avatarPosition_ - p) * z;
    if (avatar_.HasAnimation()) {
        // The extra scale applies only to the standing animation; the walking one follows the zoom
        // alone.
        const float s = avatar_.animationName == "icon_map_player" ? z * animScale : z;
        avatar_.position = at + math::Vec2(0.0f, animOffsetY);
        avatar_.scale = {s, s};
        avatar_.Render({0.0f, 0.0f}, 1.0f);
        return;
    }
    // Used when no animation is loaded. The size is worked out first because centring the icon
    // depends on it.
    avatarIcon_.GetSize(avatarIcon_.size, z);
    avatarIcon_.position = at - avatarIcon_.size * 0.5f;
    avatarIcon_.Render();
}

void HSTMap::RenderDebug()
{
    objects_.DebugDrawObjects(GetScrollPosition(), GetZoom());
}

void HSTMap::RenderDebugGrid(const math::Vec2& p, float z)
{
    const math::Vec2 tile = scene_->GetTileSize();
    Font* font = FontManager::GetInstance().GetFont("BigFont");
    // Both bounds are inclusive, so a width of 4 and a height of 3 give 5 columns and 4 rows of
    // boxes. Each box is labelled with its tile coordinates.
    for (int32_t x = 0; x <= scene_->GetWidth(); ++x) {
        for (int32_t y = 0; y <= scene_->GetHeight(); ++y) {
            const math::Vec2 lo = (math::Vec2(static_cast<float>(x) * tile.x, static_cast<float>(y) * tile.y) - p) * z;
            const math::Vec2 hi = lo + tile * z;
            dd::Manager::GetInstance().AddBox2D(lo, hi, kMapGridColour);
            if (font) FontManager::GetInstance().PrintfCenteredFont(font, (lo + hi) * 0.5f, "%d, %d", x, y);
        }
    }
}

// ---- Input -----------------------------------------------------------------------------------

namespace {

// Wraps a bare point for the background scene's handlers; the other fields keep their defaults.
input::MouseState MapMouseState(const math::Vec2& point)
{
    input::MouseState state;
    state.position = point;
    return state;
}

input::GestureEvent MapButton(int32_t button)
{
    input::GestureEvent event;
    event.code = button;
    return event;
}

} // namespace

// Input has three possible takers, tried in the same order by the other mouse handlers: the map
// editor, the background's editor, then the game itself. Only one of them gets an event.
void HSTMap::OnMouseDown(int32_t button, const math::Vec2& point)
{
    if (editor_) {
        if (!ui::UIManager::Instance().IsMouseOverUI(point)) editor_->OnMouseDown(button, point);
        return;
    }
    if (scene_->HasEditor()) {
        scene_->OnMouseDown(MapButton(button), MapMouseState(point));
        return;
    }
    // Clicks are ignored until the star reveal has ended, so its node cannot be left halfway
    // through.
    if (ui::UIManager::Instance().IsMouseOverUI(point) || GetStarRevealWaypoint()) return;
    HSTMapWaypoint* waypoint = objects_.FindObjectAt(ScreenToMap(point), 1);
    if (!waypoint) {
        // A press on empty ground ends a walk at once: the avatar lands on its target and the
        // pending choice is dropped, so no popup opens. The same press may begin a drag of the
        // map.
        SnapAvatarToTarget();
        if (scroll_) scroll_->OnPress(button, point);
        return;
    }
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().PlaySound("ui_click", false);
    ChooseWaypoint(waypoint);
}

// Common end of a mouse click and a day key. It only records the choice: Tick and StepAvatar then
// walk the avatar there, and OnArrive opens the popup.
void HSTMap::ChooseWaypoint(HSTMapWaypoint* waypoint)
{
    HSTProfile* profile = MapProfile();
    if (!waypoint || !profile) return;
    if (!profile->IsStageUnlocked(waypoint->GetName())) {
        // A day not open yet says so, rather than taking the click in silence.
        if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().PlaySound("fx_padlock", false);
        app::GetGameFlow().StartPrompt("txt_map_day_locked_title", "txt_map_day_locked", "OK_TXT", "");
        return;
    }
    pending_ = waypoint->GetID();
    // A standing avatar sets off at once. A walking one keeps its target until the next node,
    // where StepAvatar takes over pending_.
    if (target_ == current_) target_ = pending_;
    openOnArrival_ = true;
    profile->SetLastVisitedLevel(waypoint->GetName());
    // A node more than a few steps away, or off the path, is reached at once.
    if (std::abs(static_cast<int64_t>(current_) - pending_) > kMaxWalkIDs || current_ > kPathNodes ||
        pending_ > kPathNodes || target_ > kPathNodes) {
        // For a standing avatar, this moves current_ to the chosen node and clears the pending
        // choice. OnArrive works from target_, so it still finds the node and opens its popup
        // within this call.
        SnapAvatarToTarget();
        OnArrive();
    }
}

void HSTMap::OnMouseUp(int32_t button, const math::Vec2& point)
{
    if (editor_) {
        if (!editor_->OnMouseUp(button, point) && scroll_) scroll_->OnRelease(button, point);
        return;
    }
    if (scene_->HasEditor()) {
        scene_->OnMouseUp(MapButton(button), MapMouseState(point));
        return;
    }
    if (GetStarRevealWaypoint()) return;
    // The press that chose a node never reached the scroll, so its release is held back too while
    // the choice is pending.
    if (objects_.FindObjectAt(ScreenToMap(point), 1) && pending_ != kNoPending) return;
    if (scroll_) scroll_->OnRelease(button, point);
}

void HSTMap::OnMouseMove(const math::Vec2& from, const math::Vec2& to)
{
    if (editor_) {
        editor_->OnMouseMove(from, to);
        return;
    }
    if (scene_->HasEditor()) {
        scene_->OnMouseMove(from, to);
        return;
    }
    if (scroll_) scroll_->OnMove(from, to);
}

bool HSTMap::IsPointerOverUI(const math::Vec2& point) const { return ui::UIManager::Instance().IsMouseOverUI(point); }

void HSTMap::OnMouseWheel(int32_t delta, const math::Vec2& point)
{
    if (editor_) {
        editor_->OnMouseWheel(delta);
        return;
    }
    if (scene_->HasEditor()) {
        scene_->OnMouseWheel(delta, MapMouseState(point));
        return;
    }
    // The map's scroll refuses wheel zoom; the step is kept for scrolls that take it.
    if (scroll_) scroll_->OnZoom(point, delta < 0 ? -3.0f : 3.0f, false);
}

void HSTMap::OnDragCancel()
{
    if (scroll_) scroll_->OnCancel(0);
}

namespace {

// A day's widget pressed by the keys: as a click on its node.
void OnDayKeyPressed(void* object, int32_t, ui::UIWidget* widget)
{
    auto* map = static_cast<HSTMap*>(object);
    // The pointer's value is the node ID itself, stored by UpdateDayKeys. It is not an address and
    // must not be dereferenced.
    const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(widget ? widget->GetUserData() : nullptr));
    HSTMapWaypoint* node = map->FindWaypoint(id);
    if (!node || map->GetEditor() || map->GetStarRevealWaypoint()) return;
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().PlaySound("ui_click", false);
    map->ChooseWaypoint(node);
}

std::string DayKeyName(int32_t id) { return HSTMap::kDayKeyPrefix + std::to_string(id); }

} // namespace

ui::UIWidget* HSTMap::FindDayKey(ui::UIWidget* panel, int32_t id)
{
    return panel ? panel->FindChild(DayKeyName(id)) : nullptr;
}

// Lays a widget over each open level node and links these widgets into the panel's keyboard ring.
// It is called repeatedly, so existing widgets are found by name and moved to follow the scroll
// and zoom.
void HSTMap::UpdateDayKeys(ui::UIWidget* panel, const std::string& ringStart)
{
    if (!panel) return;
    const HSTProfile* profile = MapProfile();
    std::vector<ui::UIWidget*> days;
    const float zoom = GetZoom();
    const math::Vec2 scroll = GetScrollPosition();
    for (int32_t id = 1; id <= kPathNodes; ++id) {
        HSTMapWaypoint* node = FindWaypoint(id);
        const bool open = node && profile && MapIsLevelNode(*node) && profile->IsStageUnlocked(node->GetName());
        ui::UIWidget* key = FindDayKey(panel, id);
        if (!open) {
            // Widgets of closed days are hidden, not deleted, and are used again if the day opens.
            if (key) key->SetVisible(false);
            continue;
        }
        if (!key) {
            key = new ui::UIWidget(panel, DayKeyName(id));
            if (!panel->AddChild(key)) {
                // A widget the panel did not accept has no owner, so it is deleted here.
                delete key;
                continue;
            }
            // Clicks go on to the map under it, which picks the node itself.
            key->SetClickThru(true);
            key->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(id)), nullptr);
            // The user data is a number dressed as a pointer, so the widget must not try to free
            // it.
            key->SetUserDataOwned(false);
            key->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &OnDayKeyPressed);
        }
        key->SetVisible(true);
        const math::Vec2 half = node->PickHalfSize();
        // Converts map coordinates to screen ones and then to the panel's own. A node at (0.5,
        // 0.4) with half size 0.05, scroll (0.2, 0.1) and zoom 2 starts at (0.5, 0.5) on the
        // screen and is 0.2 wide. The panel's screen position is then taken off.
        key->SetPosition((node->GetPosition() - half - scroll) * zoom - panel->GetScreenPosition());
        key->SetSize(half * 2.0f * zoom);
        days.push_back(key);
    }
    ui::UIWidget* start = panel->FindChild(ringStart);
    // The ring's original last widget is remembered before the links are rewritten. On later calls
    // the back link of the start widget may already name a day.
    if (start && ringEnd_.empty()) ringEnd_ = start->GetBackLink();
    ui::UIWidget* end = ringEnd_.empty() ? nullptr : panel->FindChild(ringEnd_);
    // With no open day the panel's own ring is closed again, so that no link leads to a hidden
    // widget.
    if (days.empty()) {
        if (end) end->SetNext(ringStart);
        if (start) start->SetBackLink(ringEnd_);
        return;
    }
    // end -> first day -> ... -> last day -> start: the Next and back links both ways.
    for (size_t i = 0; i < days.size(); ++i) {
        days[i]->SetBackLink(i > 0 ? days[i - 1]->GetName() : (end ? ringEnd_ : std::string()));
        days[i]->SetNext(i + 1 < days.size() ? days[i + 1]->GetName() : (start ? ringStart : std::string()));
    }
    if (end) end->SetNext(days.front()->GetName());
    if (start) start->SetBackLink(days.back()->GetName());
}

HSTMapWaypoint* HSTMap::WaypointUnderMouse() const
{
    return objects_.FindObjectAt(ScreenToMap(input::Mouse::GetInstance().GetCursorPos(0)), 1);
}

// These keys work only with cheats enabled. The result tells whether the key was used here.
bool HSTMap::OnKeyDown(int32_t key)
{
    GameApp* app = GameApp::GetInstance();
    if (!app || !app->AreCheatsEnabled()) return false;
    if (key == kKeyGrid) {
        debugGrid_ = !debugGrid_;
        return true;
    }
    if (editor_) {
        if (key == kKeyEditor) ToggleEditor();
        else editor_->OnKeyDown(key);
        return true;
    }
    // The background's key handler first: its key opens and closes its editor, which then
    // takes every key.
    input::KeyState state;
    state.code = key;
    if (scene_->ToggleEditor(state) || scene_->HasEditor()) return true;
    if (key == kKeyEditor) {
        ToggleEditor();
        // Creating the editor may yield nothing, so the key counts as used only if an editor is
        // now open.
        return editor_ != nullptr;
    }
    HSTMapWaypoint* waypoint = key == kKeyUnlock || key == kKeyStarReveal ? WaypointUnderMouse() : nullptr;
    if (!waypoint) return false;
    if (key == kKeyUnlock) {
        // Setting the ID as well as starting the blink lets UpdateRevealState follow it to the end
        // and show the stage's decorations.
        unlockID_ = waypoint->GetID();
        waypoint->StartUnlockBlink();
    } else {
        starRevealID_ = waypoint->GetID();
        waypoint->StartStarReveal();
    }
    return true;
}

bool HSTMap::OnKeyEvent(int32_t key)
{
    if (editor_) {
        editor_->OnKeyHeld(key);
        return true;
    }
    input::KeyState state;
    state.code = key;
    return scene_->OnKeyHeld(state);
}

void HSTMap::ToggleEditor()
{
    if (editor_) {
        // Closing the editor renumbers the level nodes and rebuilds the path first, so that
        // walking uses the edited order and positions.
        RenumberLevelWaypoints();
        editor_->OnClose();
        editor_.reset();
        return;
    }
    editor_ = HSTMapEditorCreator::Instance().Create(*this);
}

// ---- Walking and arriving --------------------------------------------------------------------

void HSTMap::SnapAvatarToTarget()
{
    if (target_ != current_) {
        current_ = target_;
        if (const HSTMapWaypoint* node = FindWaypoint(target_)) CentreOn(node->GetPosition(), false);
        // The pending choice is dropped only if the avatar was walking. For a standing avatar it
        // remains, and the next Tick still arrives on it.
        pending_ = kNoPending;
    }
    openOnArrival_ = false;
}

// Puts the avatar on a node without walking and cancels a walk or choice in progress. An ID that
// is not on this map changes nothing.
void HSTMap::PlaceAvatar(int32_t id)
{
    const HSTMapWaypoint* node = FindWaypoint(id);
    if (!node) return;
    current_ = id;
    target_ = id;
    pending_ = kNoPending;
    openOnArrival_ = false;
    avatarPosition_ = node->GetPosition();
}

void HSTMap::OnArrive()
{
    HSTMapWaypoint* waypoint = FindWaypoint(target_);
    if (!waypoint) return;
    // Cleared before the popup opens; otherwise Tick would arrive again on every frame.
    pending_ = kNoPending;
    if (MapIsLevelNode(*waypoint)) OpenLevelPopup(waypoint);
}

void HSTMap::OpenLevelPopup(HSTMapWaypoint* waypoint)
{
    if (!waypoint || !waypoint->IsUnlocked()) return;
    // Stages and nodes share their numbering: a node's ID is the Index of its stage.
    const HSTStageInfo* stage = HSTStageData::Instance().FindByIndex(target_);
    if (!stage) return;
    const HSTProfile* profile = MapProfile();
    // A stage counts as played once it has a high score above zero.
    const bool replay = profile && profile->GetHighScore(stage->Name.GetName()) > 0;
    ShowLevelPopup(*stage, replay);
}

// Each popup is created on first use and kept for later ones. Its stage and start handler are set
// before it is shown. The result is false if no popup could be made or it did not open.
bool HSTMap::ShowLevelPopup(const HSTStageInfo& stage, bool replay)
{
    HSTConfig& config = HSTConfig::Instance();
    HSTStageIntroUI* popup = nullptr;
    if (replay) {
        if (!replayPopup_) replayPopup_.reset(config.CreateReplayLevelUI());
        popup = replayPopup_.get();
    }
    // A game without a replay screen replays through its start screen: a played node must
    // still open something.
    if (!popup) {
        if (!startPopup_) startPopup_.reset(config.CreateStartLevelUI());
        popup = startPopup_.get();
    }
    if (!popup) return false;
    popup->SetStage(&stage);
    popup->SetStartDelegate({this, &HSTMap::OnPopupStart});
    popup->Show();
    return popup->IsOpen();
}

void HSTMap::OnPopupStart(int32_t, ui::UIWidget*) { OnPlayLevel(); }

void HSTMap::OnPlayLevel()
{
    const HSTStageInfo* stage = HSTStageData::Instance().FindByIndex(target_);
    HSTProfile* profile = MapProfile();
    // The lock is checked again against the profile, because the popup's start button leads here
    // directly and not through ChooseWaypoint.
    if (!stage || !profile || !profile->IsStageUnlocked(stage->Name.GetName())) return;
    profile->SetLastVisitedLevel(stage->Name.GetName());
    gameflow::GameFlowManager::Instance().GoToState("fade", HSTConfig::Instance().GetGameStateName());
}

// ---- Progress --------------------------------------------------------------------------------

void HSTMap::Refresh(bool first)
{
    // Must come before the last visited level is read: a newly opened node is recorded there as
    // the last visited one.
    RefreshLevelStates(false);
    const HSTProfile* profile = MapProfile();
    const HSTStageData& stages = HSTStageData::Instance();
    const HSTStageInfo* last = profile ? stages.Find(profile->GetLastVisitedLevel()) : nullptr;
    // After a win on stage 3 starRevealID_ is 3 and the stage sought is 4. Without a reveal it is
    // the highest unlocked stage, or stage 1 if there is no profile.
    const HSTStageInfo* next = starRevealID_ > 0 ? stages.FindByIndex(starRevealID_ + 1)
                                                 : stages.FindByIndex(profile ? profile->GetHighestStageUnlocked() : 1);
    // After the last stage there is no next one: the avatar stays on the stage just won (or the
    // furthest one open) instead of going back to the first node.
    if (!next) {
        const int32_t reached = starRevealID_ > 0 ? starRevealID_ : profile ? profile->GetHighestStageUnlocked() : 0;
        next = LastStageUpTo(reached);
    }
    bool placed = false;
    if (starRevealID_ > 0 || !last) {
        if (!next) {
            current_ = 1;
            target_ = 1;
            placed = true;
        } else {
            last = next;
        }
    }
    if (!placed) {
        if (profile && profile->IsStageUnlocked(last->Name.GetName())) {
            // StepAvatar reads this flag, so a walk that follows ends by opening the popup. If the
            // stage is still locked, the avatar goes to the node before it.
            openOnArrival_ = true;
            target_ = last->Index;
        } else {
            target_ = last->Index - 1;
        }
    }
    // On the first showing the avatar is put on its target directly. Later, if current_ is left as
    // it was, the difference from target_ makes Tick walk the avatar there.
    if (first || std::abs(static_cast<int64_t>(current_) - pending_) > 1) current_ = target_;
    ShowRegionOfTarget();
    if (const HSTMapWaypoint* node = FindWaypoint(current_)) avatarPosition_ = node->GetPosition();
    CentreOn(avatarPosition_, first);
    if (scroll_) scroll_->OnZoomChanged();
}

void HSTMap::ShowRegionOfTarget()
{
    // The next stage may lie in the next region (a region's last stage was won): the avatar
    // cannot stand on a node the loaded map lacks, so that region's map is shown with the
    // avatar on the node; without this the tabs moved on while the picture stayed behind.
    if (FindWaypoint(target_)) return;
    const HSTMapRegionInfo* holder = FindRegionForStage(target_);
    if (!holder || holder == GetRegion()) return;
    // Copied before the map is changed, so that the node sought does not depend on what SetMap
    // does to target_.
    const int32_t target = target_;
    SetMap(holder->Name.GetName());
    if (!FindWaypoint(target)) return;
    current_ = target;
    target_ = target;
    pending_ = kNoPending;
    // The star reveal's node stayed on the other map: it would never end, and every later entry
    // would walk on to the next stage again. The unlock blink shows on the new map.
    if (!FindWaypoint(starRevealID_)) starRevealID_ = -1;
    if (HSTMapWaypoint* unlocked = FindWaypoint(unlockID_)) unlocked->StartUnlockBlink();
}

// Brings each level node's lock in line with the profile; without a profile they are all locked. A
// full refresh is silent and rebuilds the path. Otherwise each newly opened node queues a sound
// and becomes the last visited level, so with several the last in the list stays recorded.
void HSTMap::RefreshLevelStates(bool full)
{
    HSTProfile* profile = MapProfile();
    for (HSTMapWaypoint* waypoint : objects_) {
        if (!MapIsLevelNode(*waypoint)) continue;
        const bool unlocked = profile && profile->GetStageAccess(waypoint->GetName());
        if (unlocked == waypoint->IsUnlocked()) continue;
        waypoint->SetUnlocked(unlocked);
        if (unlocked && !full) {
            if (profile) profile->SetLastVisitedLevel(waypoint->GetName());
            if (!muteUnlockSound_) soundQueue_.push_back(kSoundUnlock);
        }
    }
    if (full) RebuildPath();
}

void HSTMap::SetCurrentStage(int32_t index)
{
    starRevealID_ = index;
    HSTMapWaypoint* node = FindWaypoint(index);
    if (!node) return;
    const HSTProfile* profile = MapProfile();
    if (profile && profile->GetHighestStageUnlocked() == index) {
        // The next node blinks only if this stage is the furthest one open: with stage 3 finished
        // and 3 the highest, node 4 blinks. Node 4 may lie on another region's map; the ID is kept
        // so that ShowRegionOfTarget can start the blink there.
        unlockID_ = index + 1;
        if (HSTMapWaypoint* next = FindWaypoint(unlockID_)) next->StartUnlockBlink();
    }
    node->StartStarReveal();
}

// More than a getter: an ID with no node on this map is reset to -1, which also ends the blocking
// of clicks.
HSTMapWaypoint* HSTMap::GetStarRevealWaypoint()
{
    HSTMapWaypoint* node = FindWaypoint(starRevealID_);
    if (!node) starRevealID_ = -1;
    return node;
}

HSTMapWaypoint* HSTMap::GetUnlockWaypoint()
{
    HSTMapWaypoint* node = FindWaypoint(unlockID_);
    if (!node) unlockID_ = -1;
    return node;
}

void HSTMap::ShowStageDecals(const HSTStageInfo& stage, bool shown)
{
    for (const num::HashedName& id : stage.RelatedMapDecalIDs) {
        if (background::BGElement* element = scene_->FindElement(id.GetName())) element->SetShown(shown);
    }
}

void HSTMap::UpdateRevealState()
{
    if (const HSTMapWaypoint* node = GetStarRevealWaypoint(); node && !node->IsAnimating()) starRevealID_ = -1;
    if (const HSTMapWaypoint* node = GetUnlockWaypoint(); node && !node->IsAnimating()) {
        if (const HSTStageInfo* stage = HSTStageData::Instance().FindByIndex(node->GetID())) {
            // The decorations appear when the blink ends, not when it starts.
            ShowStageDecals(*stage, true);
        }
        unlockID_ = -1;
    }
}

void HSTMap::RefreshMapDecals()
{
    background::BGScene::SetRescaleTiles(true);
    background::BGScene::SetKeepPixelPositions(true);
    musicName_.clear();
    for (HSTMapWaypoint* waypoint : objects_) waypoint->SetID(waypoint->GetID());
    const HSTProfile* profile = MapProfile();
    for (const auto& entry : HSTStageData::Instance().GetRecords()) {
        if (!entry.second) continue;
        // Without a profile the decorations of all stages are hidden.
        ShowStageDecals(*entry.second, profile && profile->IsStageUnlocked(entry.second->Name.GetName()));
    }
    const HSTMapRegionInfo* region = GetRegion();
    SwitchMusic(region ? region->MapMusicTheme : std::string());
}

// Points are added in list order, so point i belongs to the node at index i. GetPathPoint depends
// on this match, and the path must be rebuilt when nodes are moved or reordered.
void HSTMap::RebuildPath()
{
    path_.Clear();
    int32_t added = 0;
    for (const HSTMapWaypoint* waypoint : objects_) {
        if (added++ >= kPathNodes) break;
        path_.AddPoint(waypoint->GetPosition());
    }
}

// Level nodes are numbered 1, 2, 3 in list order while other nodes keep their IDs. A list of
// level, other, level gives 1, unchanged, 2.
void HSTMap::RenumberLevelWaypoints()
{
    int32_t id = 1;
    for (HSTMapWaypoint* waypoint : objects_) {
        if (MapIsLevelNode(*waypoint)) waypoint->SetID(id++);
    }
    RebuildPath();
}

// Plays queued sounds one after another, holding one in currentSound_ until its channel falls
// silent. The next one starts on a later call.
void HSTMap::UpdateSoundQueue()
{
    if (currentSound_ == kSoundNone && !soundQueue_.empty()) {
        currentSound_ = soundQueue_.front();
        soundQueue_.pop_front();
    }
    // Keeps the index within the sound arrays; a value outside them is dropped.
    if (currentSound_ <= kSoundNone || currentSound_ >= kSoundCount) {
        currentSound_ = kSoundNone;
        return;
    }
    audio::Audio& audio = audio::Audio::Get();
    uint32_t& channel = soundChannels_[currentSound_];
    if (!channel) {
        channel = audio.PlaySound(soundNames_[currentSound_], 1.0f, 0.0f);
        if (channel && audio.IsChannelPlaying(channel)) return;
    } else if (audio.IsChannelPlaying(channel)) {
        return;
    }
    // Reached when the sound has ended or could not be started. Either way the slot is freed, so a
    // sound that fails does not block the queue.
    channel = 0;
    currentSound_ = kSoundNone;
}

} // namespace hst
