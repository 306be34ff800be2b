/*
 * Draws the world map's nodes and runs the two animations of a level node. A level node keeps its
 * ID and looks the stage and the profile up again when it needs them, so its state follows the
 * current data. Tick picks the node picture and advances the step counter; Render then draws the
 * node, its number and its result from that state. The star reveal passes through both: Tick notes
 * the star just reached, and the next draw plays its burst and clears the note. Map positions
 * become screen positions as (position - p) * z throughout.
 */
#include "hst/interface/hst_map_waypoint.h"

#include <cmath>

#include "audio/audio_manager.h"
#include "core/named_set.h"
#include "core/string_utils.h"
#include "graphics/debug_draw.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_map.h"
#include "scene/background/bg_scene.h"
#include "text/font.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr num::ColorARGB kMapNodeDebugColour = 0xFFFF0000u;
constexpr num::ColorARGB kMapNodeWhite = 0xFFFFFFFFu;
constexpr float kMapNodeTrophyScale = 0.75f;
constexpr int32_t kMapNodeStarCount = 3;
constexpr int32_t kMapNodeLastStarStep = 3;

// n pixels across and down, in screen units.
math::Vec2 MapNodePixels(float across, float down)
{
    const math::Vec2 screen = background::BGScene::GetScreenSize();
    return {across / screen.x, down / screen.y};
}

// Can be null, so callers test it; a node without a profile counts as locked and shows no result.
HSTProfile* MapNodeProfile() { return HSTSaveData::Instance().GetCurrentProfile(); }

void MapNodePlaySound(const char* name)
{
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().PlaySound(name, false);
}

} // namespace

// ---- Base node -------------------------------------------------------------------------------

HSTMapWaypoint::HSTMapWaypoint(HSTMap* map) : map_(map) {}

HSTMapWaypoint::~HSTMapWaypoint() = default;

void HSTMapWaypoint::SetTypeName(const std::string& name)
{
    typeName_ = name;
    typeHash_ = static_cast<int32_t>(num::HashName(name, true));
}

math::Vec2 HSTMapWaypoint::HalfSize() const
{
    // Preset to zero, so that a sprite without a picture leaves a zero half size, which
    // PickHalfSize relies on.
    math::Vec2 half{0.0f, 0.0f};
    sprite_.GetSize(half, 0.5f);
    return half;
}

void HSTMapWaypoint::Tick(float dt) { sprite_.Load(dt); }

math::Vec2 HSTMapWaypoint::PickHalfSize() const
{
    const math::Vec2 h = HalfSize();
    // The length of the half size, its diagonal, is held against 5 pixels of screen width. A node
    // with no picture has length 0 and so can still be picked, through the 15-pixel square.
    return h.Length() < MapNodePixels(kMinPickPixels, 0.0f).x ? MapNodePixels(kPickPixels, kPickPixels) : h;
}

bool HSTMapWaypoint::ContainsPoint(const math::Vec2& q) const
{
    const math::Vec2 h = PickHalfSize();
    return position_.x - h.x <= q.x && q.x <= position_.x + h.x && position_.y - h.y <= q.y &&
           q.y <= position_.y + h.y;
}

bool HSTMapWaypoint::IsVisible(const math::Vec2& p, float z, float bound) const
{
    const math::Vec2 h = HalfSize();
    // The half size is in map units, so it is added before the zoom. With position 0.6, half size
    // 0.05, p 0.5 and z 2, the picture spans 0.1 to 0.3 on that axis.
    const math::Vec2 lo = (position_ - h - p) * z;
    const math::Vec2 hi = (position_ + h - p) * z;
    return !(hi.x < 0.0f || hi.y < 0.0f || lo.x > bound || lo.y >= bound);
}

void HSTMapWaypoint::DrawSprite(const math::Vec2& p, float z)
{
    // The size is written anew for the current zoom on each draw, as the level node draws the same
    // sprite twice while it blinks.
    sprite_.GetSize(sprite_.size, z);
    sprite_.position = (position_ - p) * z;
    sprite_.RenderRotated();
}

void HSTMapWaypoint::Render(const math::Vec2& p, float z)
{
    if (!sprite_.HasImage()) {
        DebugDraw(p, z);
        return;
    }
    DrawSprite(p, z);
}

void HSTMapWaypoint::DebugDraw(const math::Vec2& p, float z)
{
    const math::Vec2 centre = (position_ - p) * z;
    // Not multiplied by z: the box keeps its 15 pixels each way at any zoom, while its centre
    // follows the map.
    const math::Vec2 half = MapNodePixels(kPickPixels, kPickPixels);
    dd::Manager::GetInstance().AddBox2D(centre - half, centre + half, kMapNodeDebugColour);
}

// ---- Level node ------------------------------------------------------------------------------

HSTMapWaypointLevel::HSTMapWaypointLevel(HSTMap* map) : HSTMapWaypoint(map) { SetTypeName(kTypeName); }

HSTMapWaypointLevel::~HSTMapWaypointLevel() = default;

void HSTMapWaypointLevel::SetSpriteImage(ui::UISprite& sprite, const std::string& name)
{
    sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

void HSTMapWaypointLevel::SetPicture(const std::string& name)
{
    pictureName_ = name;
    SetSpriteImage(sprite_, name);
}

void HSTMapWaypointLevel::SetID(int32_t id)
{
    // Stored first, because GetStage looks the stage up by id_. When there is none, the unlocked
    // state and the pictures stay as they were.
    id_ = id;
    const HSTStageInfo* stage = GetStage();
    if (!stage) return;
    const HSTProfile* profile = MapNodeProfile();
    unlocked_ = profile && profile->GetStageAccess(stage->Name.GetName());
    SetPicture(unlocked_ ? "node_unlocked" : "node_gray");
    RefreshEventIcon();
}

void HSTMapWaypointLevel::AssignFreeID()
{
    if (!map_) return;
    // Counts up from 0 to the first gap: with 0, 1 and 3 taken the node gets 2. It goes through
    // SetID, so a stage with that Index is attached at once.
    for (int32_t id = 0;; ++id) {
        if (!map_->FindWaypoint(id)) {
            SetID(id);
            return;
        }
    }
}

const HSTStageInfo* HSTMapWaypointLevel::GetStage() const { return HSTStageData::Instance().FindByIndex(id_); }

std::string HSTMapWaypointLevel::GetName() const
{
    const HSTStageInfo* stage = GetStage();
    return stage ? stage->Name.GetName() : std::string("unknown");
}

void HSTMapWaypointLevel::RefreshEventIcon()
{
    const HSTStageInfo* stage = GetStage();
    const HSTProfile* profile = MapNodeProfile();
    // All conditions must hold: the stage names an event, the profile has passed the stage, and
    // the event table knows the name. The tests run left to right, so the stage and the profile
    // are known to be non-null further down.
    const bool known = stage && !stage->Event.GetName().empty() && profile &&
                       profile->IsLevelPassed(stage->Name.GetName()) &&
                       HSTEventData::Instance().Find(stage->Event.GetName());
    if (!known) {
        eventIconName_.clear();
        eventIcon_.Release();
        return;
    }
    // The event's own name is used as a level name in the profile; its completion is recorded
    // apart from the stage's.
    eventIconName_ = profile->IsLevelComplete(stage->Event.GetName()) ? "map_node_event_complete"
                                                                       : "map_node_event_incomplete";
    SetSpriteImage(eventIcon_, eventIconName_);
}

void HSTMapWaypointLevel::Tick(float dt)
{
    const HSTStageInfo* stage = GetStage();
    // Cleared on each tick and set again only for an unlocked node that is not blinking and is the
    // profile's highest unlocked stage. A new level therefore turns active only once its blink has
    // ended.
    active_ = false;
    if (stage) {
        const bool blinking = animating_ && unlockMode_;
        const HSTProfile* profile = MapNodeProfile();
        std::string picture = "node_gray";
        if (unlocked_ && !blinking) {
            active_ = profile && id_ == profile->GetHighestStageUnlocked();
            picture = active_ ? "node_active" : "node_unlocked";
        } else if (unlocked_) {
            picture = "node_unlocked";
        }
        // Sets the picture up only on a change, and before the base Tick, so that the sprite's
        // Load already works on the new one.
        if (picture != pictureName_) SetPicture(picture);
    }
    HSTMapWaypoint::Tick(dt);
    if (!animating_) return;
    timer_.Tick(dt);
    // One step at most per tick, taken when the time left falls below zero. The timer then
    // restarts at its full duration, so time overrun in a long frame is not carried over.
    if (timer_.remaining >= 0.0f) return;
    ++steps_;
    timer_.remaining = timer_.duration;
    if (!unlockMode_) {
        starsRevealed_ = steps_;
        // Steps 1 to 3 each reveal a star; step 4 only ends the animation. The third star thus
        // gets its full 0.3 seconds, and the whole reveal takes about 1.2.
        if (steps_ > kMapNodeLastStarStep) animating_ = false;
    } else if (steps_ > 0) {
        // The blink has a single step: the first expiry, after 1.5 seconds, ends it and plays the
        // sound.
        animating_ = false;
        unlockMode_ = false;
        MapNodePlaySound("trophy_unlocked");
    }
}

void HSTMapWaypointLevel::StartAnimation(bool unlock, float stepTime)
{
    // Both animations share the timer and the step count, so all of it is reset here; a star still
    // waiting for its burst is dropped.
    unlockMode_ = unlock;
    animating_ = true;
    timer_.duration = stepTime;
    timer_.remaining = stepTime;
    steps_ = 0;
    starsRevealed_ = 0;
}

void HSTMapWaypointLevel::StartStarReveal()
{
    StartAnimation(false, kStarStep);
    // The marker depends on the stage being passed, which may have changed in the profile since
    // SetID chose it.
    RefreshEventIcon();
}

void HSTMapWaypointLevel::StartUnlockBlink() { StartAnimation(true, kBlinkTime); }

float HSTMapWaypointLevel::BlinkOpacity(float a)
{
    bool on = false;
    // Each pass takes off one ramp of 0.1 and flips the direction, giving a triangle wave: 1 at
    // progress 0, 0 at 0.1, 1 again at 0.2. For 0.25 three passes leave -0.05 with on set, so r is
    // 0.05 and the opacity 0.5.
    while (a > 0.0f) {
        a -= kBlinkPeriod;
        on = !on;
    }
    const float r = a + kBlinkPeriod;
    return on ? 1.0f - r / kBlinkPeriod : r / kBlinkPeriod;
}

void HSTMapWaypointLevel::Render(const math::Vec2& p, float z)
{
    HSTMapWaypoint::Render(p, z);
    if (animating_ && unlockMode_ && steps_ == 0) {
        const float opacity = BlinkOpacity(timer_.GetProgress());
        // The opacity goes into the top byte over white: 0.5 gives 127, hence 0x7FFFFFFF. The
        // colour is set back to opaque white after the draw, or the next ordinary draw would keep
        // the faded one.
        const auto alpha = static_cast<uint32_t>(opacity * 255.0f);
        SetPicture("node_unlocked");
        sprite_.SetColor((alpha << 24) | 0x00FFFFFFu);
        DrawSprite(p, z);
        sprite_.SetColor(kMapNodeWhite);
    }
    DrawLabel(p, z);
    RenderResult(p, z);
}

std::string HSTMapWaypointLevel::GetLabelText() const
{
    const HSTStageInfo* stage = GetStage();
    if (!stage) return {};
    // Chapters of ten; ((Index - 1) mod 10) + 1 keeps Index 0 and below in 1..10 as well.
    const int32_t within = ((stage->Index - 1) % 10 + 10) % 10;
    // Index 10 gives 10, 11 starts the next chapter at 1, and 0 gives 10.
    return num::FormatString("%i", within + 1);
}

void HSTMapWaypointLevel::DrawLabel(const math::Vec2& p, float z)
{
    const HSTStageInfo* stage = GetStage();
    if (!stage) return;
    Font* font = FontManager::GetInstance().GetFont("bigfont");
    if (!font) return;
    // The rise is subtracted before the zoom, so the gap between label and node grows with the
    // map.
    const math::Vec2 at = (position_ - MapNodePixels(0.0f, kLabelRisePixels) - p) * z;
    // The font and the snapping flag are shared with other text, so both are put back after the
    // draw.
    const float oldScale = font->scale;
    const bool oldSnap = Font::SnapTextToPixels;
    font->scale = z;
    Font::SnapTextToPixels = false;
    font->DrawTextCentered(GetLabelText(), at, {1.0f, 1.0f}, 0, kMapNodeWhite);
    font->scale = oldScale;
    Font::SnapTextToPixels = oldSnap;
}

std::string HSTMapWaypointLevel::GetStarImage(int32_t i)
{
    const HSTStageInfo* stage = GetStage();
    if (!stage) return {};
    const HSTProfile* profile = MapNodeProfile();
    int32_t served = 0, lost = 0, difficulty = 0;
    const int32_t best = profile ? profile->GetLevelRecord(stage->Name.GetName(), served, lost, difficulty) : 0;
    // The goals for every difficulty other than 0 and 2. The three goals slide along the stage's
    // five scores: 1 to 3 for difficulty 0, 2 to 4 here, 3 to 5 for difficulty 2. The same score
    // can thus earn fewer stars on a harder setting.
    int32_t goals[kMapNodeStarCount] = {stage->Score2Star, stage->Score3Star, stage->Score4Star};
    const char* trophy = "ui_trophy_silver";
    if (difficulty == 0) {
        goals[0] = stage->Score1Star;
        goals[1] = stage->Score2Star;
        goals[2] = stage->Score3Star;
        trophy = "ui_trophy_bronze";
    } else if (difficulty == 2) {
        goals[0] = stage->Score3Star;
        goals[1] = stage->Score4Star;
        goals[2] = stage->Score5Star;
        trophy = "ui_trophy_gold";
    }
    if (trophyName_ != trophy) {
        trophyName_ = trophy;
        SetSpriteImage(trophy_, trophy);
    }
    starsEarned_ = best >= goals[2] ? 3 : best >= goals[1] ? 2 : best >= goals[0] ? 1 : 0;
    static const char* const kFilled[kMapNodeStarCount] = {"star_bronze", "star_silver", "star_gold"};
    // During an animation star i waits for step i + 1, so step 1 uncovers star 0. A blink stays at
    // step 0 while it runs and shows all stars empty.
    const bool shown = !animating_ || steps_ > i;
    return starsEarned_ > i && shown ? kFilled[i] : "star_empty";
}

math::Vec2 HSTMapWaypointLevel::StarOffset(int32_t i)
{
    // Gives 40, 0 and -40 degrees for stars 0, 1 and 2, the middles of three equal parts of a
    // 120-degree fan.
    const float angle = -(((static_cast<float>(i) + 0.5f) / 3.0f) * 120.0f - 60.0f);
    return math::DirectionFromAngleScaledX(angle) * kStarDistance;
}

void HSTMapWaypointLevel::RenderResult(const math::Vec2& p, float z)
{
    const HSTStageInfo* stage = GetStage();
    const HSTProfile* profile = MapNodeProfile();
    if (!stage || !profile || !profile->IsLevelPassed(stage->Name.GetName())) return;
    const math::Vec2 at = (position_ - p) * z;
    ui::UISprite stars[kMapNodeStarCount];
    for (int32_t i = 0; i < kMapNodeStarCount; ++i) {
        ui::UISprite& star = stars[i];
        // GetStarImage also updates starsEarned_ and the trophy picture, so this loop must run
        // before the burst and the trophy below.
        SetSpriteImage(star, GetStarImage(i));
        star.GetSize(star.size, z);
        star.position = at + StarOffset(i);
        star.rotation = StarRotation(i);
        star.RenderRotated();
    }
    // Plays once per step, since starsRevealed_ is cleared afterwards. With two stars earned, step
    // 3 brings no burst. The comparison also keeps the index within the three stars, as
    // starsEarned_ is at most 3.
    if (animating_ && !unlockMode_ && starsRevealed_ > 0 && starsEarned_ >= starsRevealed_) {
        const ui::UISprite& star = stars[starsRevealed_ - 1];
        starBurst_ = vfx::VFXSystem::Instance().PlayScale1("fx_starburst", star.position + star.size * 0.5f, -1.0f,
                                                           false);
        MapNodePlaySound("fx_poppingcoin");
        starsRevealed_ = 0;
    }
    if (eventIcon_.HasImage()) {
        eventIcon_.GetSize(eventIcon_.size, z);
        eventIcon_.position = {at.x - eventIcon_.size.x * 0.5f, at.y};
        eventIcon_.Render();
    }
    // The trophy and the mouse appear only when no animation is running.
    if (animating_) return;
    // A fixed distance on the screen, unlike the label's rise, which is scaled by the zoom.
    const math::Vec2 drop = MapNodePixels(0.0f, kTrophyDropPixels);
    trophy_.GetSize(trophy_.size, z * kMapNodeTrophyScale);
    trophy_.position = {at.x - trophy_.size.x * 0.5f, at.y + drop.y};
    trophy_.Render();
    if (profile->GetLevelValue(stage->Name.GetName(), "mouse_found") > 0) {
        ui::UISprite mouse;
        SetSpriteImage(mouse, "ui_mouse");
        mouse.GetSize(mouse.size, z * kMapNodeTrophyScale);
        // Starts half its own width to the right of the node, which puts it against the trophy's
        // right edge when both pictures are equally wide.
        mouse.position = {at.x + mouse.size.x * 0.5f, at.y + drop.y};
        mouse.Render();
    }
}

} // namespace hst
