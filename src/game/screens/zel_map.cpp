/*
 * Places and draws the chapter map. The map half turns scroll positions into pages and back, with
 * the page width and zoom both derived from the screen's aspect, and draws the drifting top strips
 * before the framework draws the rest. The node half reads the current profile in SetID to fix
 * icon, stars and medal; Tick then keeps the icon in step with the profile, and Render and
 * RenderOverlay draw from those stored values. Star reveal and padlock are flags raised by the
 * Start methods; Tick ends the first, while the second ends during drawing. Map positions are
 * fractions of the screen and reach it as (position - scroll) * zoom.
 */
#include "game/screens/zel_map.h"

#include <algorithm>
#include <cmath>

#include "core/string_utils.h"
#include "game/rules/zel_util.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "scene/background/bg_scene.h"
#include "text/font.h"
#include "text/font_manager.h"

namespace {

// The strips are a little wider than a page and drift against the scroll.
constexpr float kStripStretch = 1.0133333f;
// The share of the scroll the strips hold back: they move by 1 - 0.081, about 0.919 of the map's
// own movement.
constexpr float kStripParallax = 0.0810666638f;
constexpr float kStripInset = 0.04f;
constexpr float kStripWidthShare = 0.92f;
// A glide shorter than this is not worth starting.
constexpr float kScrollSlack = 0.00005f;

// Node decorations, in pixels from the node.
constexpr float kEventMarkerX = 55.0f;
constexpr float kEventMarkerY = 20.0f;
constexpr float kMouseMarkerX = -55.0f;
constexpr float kMouseMarkerY = 16.0f;
// Y grows downwards, so the star row hangs 68 pixels below the node's centre and the label, with
// its negative offset, sits above it.
constexpr float kStarRowY = 68.0f;
constexpr float kLabelY = -16.0f;
// The avatar standing on a node hides its number: there it shows over her head.
constexpr float kLabelOverAvatarY = -82.0f;
// How near the avatar's feet must be to a node's centre to stand on it, in screen heights.
constexpr float kStandingSlack = 0.002f;
constexpr float kLabelFontShare = 0.95f;
constexpr int32_t kLabelCentred = 64;
// A share of the screen's height that the zoom does not scale: 162 pixels on a screen 1080 high.
constexpr float kStarLift = 0.15f;

// Null while no profile is chosen; the node methods test for it and then treat the stage as having
// no record.
hst::HSTProfile* MapProfile() { return hst::HSTSaveData::Instance().GetCurrentProfile(); }

// Turns layout pixels into the map's units, fractions of the screen's width and height: 55 pixels
// across a screen 1920 wide is about 0.0286. DrawMarker and DrawLabel add the result before
// zooming, so these offsets grow and shrink with the map.
math::Vec2 Pixels(float x, float y)
{
    return {x * gfx::GetInvScreenWidth(), y * gfx::GetInvScreenHeight()};
}

float ScreenAspect()
{
    const uint32_t height = gfx::GetScreenHeight();
    // A window without height would divide by zero; the layout's own aspect stands in for it.
    return height > 0 ? static_cast<float>(gfx::GetScreenWidth()) / static_cast<float>(height) : ZELMap::kWideAspect;
}

const char* MedalName(int32_t medal)
{
    // Indexed by the medal, 0 to 2; the clamp keeps a number outside that range inside the table.
    static const char* const kNames[] = {"silver", "gold", "rainbow"};
    return kNames[std::clamp(medal, 0, 2)];
}

} // namespace

// ---- Map -------------------------------------------------------------------------------------

ZELMap::ZELMap()
{
    // Both values are set so that the first step of a walk is timed like the later ones.
    stepTimer_.duration = kAvatarStep;
    stepTimer_.remaining = kAvatarStep;
}

float ZELMap::PageWidthFor(float aspect)
{
    // An aspect of zero or less cannot be divided by and is taken as the wide one.
    if (aspect <= 0.0f) aspect = kWideAspect;
    float width = kPageWidth169 / aspect;
    // Below the wide aspect the map also shrinks with its height share, which cancels the aspect:
    // 4:3 gives 1.3345 * 0.7503 = 1.0013 screen widths, as does any narrower screen. Wider screens
    // see less than a screen width per page, about 0.763 at 21:9.
    if (aspect < kWideAspect) width *= aspect / kWideAspect;
    return width;
}

float ZELMap::GetPageWidth() const { return PageWidthFor(ScreenAspect()); }

bool ZELMap::LoadFile(const std::string& path)
{
    if (!hst::HSTMap::LoadFile(path)) return false;
    if (scroll_) {
        const math::Vec2 origin = scene_->GetMin();
        // The picture stops scrolling where the scene ends: a scroll past it would carry the
        // nodes and the avatar off the path drawn under them.
        float width = kMapPixelWidth * gfx::GetInvScreenWidth();
        // The layout width is 10932 / 1920 = 5.69 on a screen 1920 wide, and a scene that ends
        // sooner shortens it. A scene whose right edge is not past its left one says nothing
        // useful, so the layout width stays.
        if (scene_->GetMax().x > origin.x) width = std::min(width, scene_->GetMax().x);
        scroll_->SetArea(origin, {width, scene_->GetMax().y});
    }
    for (int32_t i = 0; i < kPages; ++i) {
        // The pictures are numbered from 1, so strip 0 takes "map_bg_top_01" and strip 5
        // "map_bg_top_06".
        topStrips_[i].Setup(num::FormatString(kTopStripFormat, i + 1), {0.0f, 0.0f}, {1.0f, 1.0f});
    }
    return true;
}

void ZELMap::ResetView()
{
    if (!scroll_) return;
    const float height = scene_->GetMax().y;
    const float share = HeightShare(ScreenAspect());
    // A scene without height would give an endless zoom.
    const float zoom = height > 0.0f ? share / height : share;
    // Minimum and maximum are the same, which leaves the map a single zoom for a given screen
    // shape. A scene of height 1 gets 1 on a wide screen and about 0.75 at 4:3.
    scroll_->SetZoomRange(zoom, zoom);
    scroll_->ZoomTo(zoom, true, false);
    scroll_->OnZoomChanged();
}

math::Vec2 ZELMap::GetScrollPosition() const
{
    if (!scroll_) return {0.0f, 0.0f};
    const float zoom = GetZoom();
    // Narrow screens see the map centred between bands above and below.
    const float shift = zoom != 0.0f ? (HeightShare(ScreenAspect()) - 1.0f) * 0.5f / zoom : 0.0f;
    // The vertical part is zero or negative, and drawing subtracts it, so the map moves down. At
    // 4:3 the height share is 0.7503, which after zooming is a band of about 0.125 of the screen's
    // height above and the same below.
    return {scroll_->GetPosition().x, shift};
}

hst::HSTMapWaypoint* ZELMap::CreateLevelWaypoint() { return new ZELMapWaypointLevel(this); }

int32_t ZELMap::GetPage(float x) const
{
    const float width = GetPageWidth();
    // Adding half a screen looks up the page at the screen's centre, not at its left edge. With
    // zoom 1 and a page width of 1.0009, scroll 0 gives floor(0.4996) = 0 and scroll 1 gives
    // floor(1.4987) = 1. The clamp covers positions beyond either end.
    const int32_t page = static_cast<int32_t>(std::floor((GetZoom() * x + 0.5f) / width));
    return std::clamp(page, 0, kPages - 1);
}

int32_t ZELMap::GetCurrentPage() const { return scroll_ ? GetPage(scroll_->GetPosition().x) : 0; }

int32_t ZELMap::GetPageOfPoint(float x) const
{
    // The page is centred on the screen when the point is at its centre.
    return GetPage(x - (GetZoom() != 0.0f ? 0.5f / GetZoom() : 0.5f));
}

int32_t ZELMap::FindPageWithNodes(int32_t from, int32_t direction) const
{
    if (direction == 0) return -1;
    int32_t found = -1;
    for (const hst::HSTMapWaypoint* waypoint : objects_) {
        const int32_t page = GetPageOfPoint(waypoint->GetPosition().x);
        // Multiplying by the direction lets one comparison serve both ways; the starting page and
        // those behind it give zero or less. From page 2 going left with nodes on 0, 1 and 4, page
        // 4 drops out here, 0 is taken first and 1 replaces it as the nearer one.
        if ((page - from) * direction <= 0) continue;
        if (found < 0 || (page - found) * direction < 0) found = page;
    }
    return found;
}

void ZELMap::ScrollToPage(int32_t page, bool force)
{
    if (!scroll_) return;
    if (!force && (scroll_->GetMode() == TouchScroll::MODE_MOVE_TO || scroll_->GetMode() == TouchScroll::MODE_DRAG)) {
        return;
    }
    const float zoom = GetZoom();
    if (zoom == 0.0f) return;
    // The inverse of GetPage: the page's centre minus half a screen, taken back out of the zoom.
    // Page 2 with width 1.000854 and zoom 1 gives 2.0021, which GetPage maps to 2 again. Change
    // the two together.
    float target = ((static_cast<float>(page) + 0.5f) * GetPageWidth() - 0.5f) / zoom;
    const float screenWidth = static_cast<float>(gfx::GetScreenWidth());
    // Rounded down to a whole pixel so that the picture comes to rest on the pixel grid: 2.002135
    // * 1920 = 3844.1 becomes 3844 / 1920.
    if (screenWidth > 0.0f) target = std::floor(target * screenWidth) / screenWidth;
    const math::Vec2 at = scroll_->GetPosition();
    if (force || std::fabs(target - at.x) > kScrollSlack) scroll_->MoveTo({target, at.y}, false);
}

bool ZELMap::ShowLevelPopup(const hst::HSTStageInfo& stage, bool)
{
    // The replay flag is dropped and false passed on, so a finished stage takes the same way as a
    // new one.
    return hst::HSTMap::ShowLevelPopup(stage, false);
}

void ZELMap::Render()
{
    // Snapping is a global setting of the renderer, so the caller's value is put back after
    // drawing. It is off meanwhile because the strips and the map move by different fractions of a
    // pixel.
    const bool snap = gfx::GetSnapToPixels();
    gfx::SetSnapToPixels(false);
    RenderTopStrips(GetScrollPosition(), GetZoom());
    hst::HSTMap::Render();
    gfx::SetSnapToPixels(snap);
}

void ZELMap::RenderTopStrips(const math::Vec2& p, float z)
{
    const float pageWidth = GetPageWidth();
    // The scroll as an offset on the screen. Its vertical part carries the letterbox shift, so the
    // strips move down with the map on narrow screens.
    const math::Vec2 t = p * -z;
    for (int32_t i = 0; i < kPages; ++i) {
        ui::UISprite& strip = topStrips_[i];
        if (!strip.HasImage()) continue;
        math::Vec2 size{0.0f, 0.0f};
        strip.GetSize(size, z * kStripStretch);
        const float fi = static_cast<float>(i);
        // With strip i's own page at the centre, t.x is close to -i and the parallax term comes to
        // about +0.04, which the inset takes away again. Scrolling away from there makes the strip
        // lag behind its page.
        const float x = ((fi * kStripStretch + 0.5f) * pageWidth - kStripInset) - size.x * 0.5f -
                        (fi + t.x - 0.5f) * kStripParallax + t.x;
        strip.SetTransform({x, t.y}, {size.x * kStripWidthShare, size.y}, 0.0f, 1.0f, 0xFFFFFFFFu);
        strip.Render();
    }
}

// ---- Level node ------------------------------------------------------------------------------

ZELMapWaypointLevel::ZELMapWaypointLevel(hst::HSTMap* map) : hst::HSTMapWaypointLevel(map)
{
    crownSprite_.Setup("node_challenge_crown");
}

ZELMapWaypointLevel::~ZELMapWaypointLevel()
{
    // The effect system owns the playing effect and would go on drawing it after its node is gone.
    if (padlock_) vfx::VFXSystem::Instance().Stop(padlock_);
}

std::string ZELMapWaypointLevel::ChooseIcon() const
{
    const hst::HSTStageInfo* stage = GetStage();
    const hst::HSTProfile* profile = MapProfile();
    const hst::HSTStageData& stages = hst::HSTStageData::Instance();
    const hst::HSTStageInfo* current = profile ? stages.Find(profile->GetCurrentStage()) : nullptr;
    // The current stage is tested before completion, so a finished day that is still the current
    // one shows the active icon. The order of the tests below decides the icon too: completed wins
    // over locked.
    if (current && current->Index == id_) return isChallenge_ ? "node_active_bonus" : "node_active";
    if (!stage) return "node_unlocked";
    if (profile && profile->IsLevelComplete(stage->Name.GetName())) {
        return isChallenge_ ? "node_completed_bonus" : "node_completed";
    }
    // A day the map would not open yet is greyed and locked, so that the open ones stand out at
    // a glance.
    if (profile && !profile->IsStageUnlocked(stage->Name.GetName())) return kLockedIcon;
    return isChallenge_ ? "node_active_bonus" : "node_unlocked";
}

void ZELMapWaypointLevel::SetIcon(const std::string& name)
{
    iconName_ = name;
    sprite_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

int32_t ZELMapWaypointLevel::CountStars(const hst::HSTStageInfo& stage, int32_t best, int32_t medal, bool challenge)
{
    // No record gives -1, which hides the star row; a record below every threshold gives 0, which
    // shows the empty row.
    if (best < 1) return -1;
    int32_t bonus = 0;
    // The easier the medal, the more low thresholds count. With thresholds 100, 200, 300, 400 and
    // 500 and a best of 350, silver earns 1 + 2 = 3 stars, gold 1 + 1 = 2 and rainbow 1.
    if (medal == 0) bonus = (best >= stage.Score1Star) + (best >= stage.Score2Star);
    if (medal == 1) bonus = (best >= stage.Score2Star);
    const int32_t stars =
        (best >= stage.Score3Star) + (best >= stage.Score4Star) + (best >= stage.Score5Star) + bonus;
    return std::min(stars, challenge ? 1 : 3);
}

std::string ZELMapWaypointLevel::StarImage(int32_t stars, int32_t medal, bool challenge)
{
    if (stars <= 0) return challenge ? "node_challenge_empty" : "node_star_empty";
    if (challenge) return std::string("node_challenge_") + MedalName(medal);
    return num::FormatString("node_star_%s%i", MedalName(medal), std::min(stars, 3));
}

void ZELMapWaypointLevel::SetID(int32_t id)
{
    id_ = id;
    const hst::HSTStageInfo* stage = GetStage();
    // Cleared before the early returns, so a node given another stage does not keep the stars or
    // challenge name of the last one.
    isChallenge_ = false;
    challengeName_.clear();
    stars_ = -1;
    starsEarned_ = 0;
    starImage_.clear();
    if (!stage) {
        SetIcon("node_unlocked");
        return;
    }
    const hst::HSTProfile* profile = MapProfile();
    unlocked_ = profile && profile->GetStageAccess(stage->Name.GetName());
    // Must be known before ChooseIcon runs below, since that picks the bonus pictures by this
    // flag.
    isChallenge_ = stage->Index >= kChallengeFirstIndex;
    if (isChallenge_) {
        challengeName_ =
            stage->Event.GetName().empty() ? stage->Name.GetName() + "_challenge" : stage->Event.GetName();
    }
    SetIcon(ChooseIcon());
    int32_t served = 0, lost = 0, difficulty = -1;
    const int32_t best = profile ? profile->GetLevelRecord(stage->Name.GetName(), served, lost, difficulty) : 0;
    if (best < 1) return;
    // A record without a valid difficulty counts as gold, the middle medal.
    medal_ = difficulty >= 0 && difficulty <= 2 ? difficulty : 1;
    stars_ = CountStars(*stage, best, medal_, isChallenge_);
    starsEarned_ = std::max(stars_, 0);
    starImage_ = StarImage(stars_, medal_, isChallenge_);
    starSprite_.Setup(starImage_, {0.0f, 0.0f}, {1.0f, 1.0f});
}

void ZELMapWaypointLevel::Tick(float dt)
{
    const hst::HSTStageInfo* stage = GetStage();
    const std::string icon = ChooseIcon();
    // The profile can change while the map is up, so the icon is chosen anew every tick, but the
    // sprite is set up again just when the name differs.
    if (icon != iconName_) SetIcon(icon);
    const hst::HSTProfile* profile = MapProfile();
    active_ = stage && profile && profile->GetCurrentStage() == stage->Name.GetName();
    // Names HSTMapWaypoint, not the direct parent, so an override in HSTMapWaypointLevel does not
    // run here. Render does the same.
    hst::HSTMapWaypoint::Tick(dt);
    if (!starRunning_) return;
    starAnimation_.Tick(dt);
    if (starAnimation_.remaining < 0.0f) starRunning_ = false;
}

void ZELMapWaypointLevel::StartStarReveal()
{
    // Reads the record again, because the stars worked out when the map was loaded may predate the
    // stage just finished.
    SetID(id_);
    if (stars_ <= 0 || isChallenge_) return;
    starAnimation_.remaining = starAnimation_.duration;
    starRunning_ = true;
    burstStarted_ = false;
}

void ZELMapWaypointLevel::StartUnlockBlink()
{
    if (padlockRunning_) return;
    padlock_ = {};
    padlockStarted_ = false;
    // Ends in RenderPadlock alone, so IsAnimating stays true until the node's overlay has been
    // drawn and the effect is over.
    padlockRunning_ = true;
}

std::string ZELMapWaypointLevel::GetLevelLabel() const
{
    const hst::HSTStageInfo* stage = GetStage();
    if (!stage || isChallenge_) return {};
    // "chapter-level": the level's number is what follows the chapter and the dash.
    const std::string full = ZELUtil::FormatLevelNumber(stage->Index, true);
    // Skips two characters, which fits a chapter of one digit: "3-12" becomes "12". A chapter of
    // two digits would need a search for the dash.
    return full.size() > 2 ? full.substr(2) : std::string();
}

bool ZELMapWaypointLevel::IsUnderAvatar() const
{
    if (!map_) return false;
    const math::Vec2 apart = map_->GetAvatarPosition() - position_;
    // The slack applies to fractions of the width and of the height alike: on 1920x1080 it is
    // about 3.8 pixels across and 2.2 down.
    return std::fabs(apart.x) < kStandingSlack && std::fabs(apart.y) < kStandingSlack;
}

float ZELMapWaypointLevel::GetLabelOffset() const { return IsUnderAvatar() ? kLabelOverAvatarY : kLabelY; }

std::string ZELMapWaypointLevel::GetEventMarker() const
{
    const hst::HSTStageInfo* stage = GetStage();
    if (!stage || (!isChallenge_ && stage->Event.GetName().empty())) return {};
    // A challenge stage without an event of its own is looked up under the name SetID made, such
    // as "<stage>_challenge".
    const std::string& name = stage->Event.GetName().empty() ? challengeName_ : stage->Event.GetName();
    const hst::HSTProfile* profile = MapProfile();
    return profile && profile->IsLevelComplete(name) ? "node_challenge_completed" : "node_challenge_empty";
}

std::string ZELMapWaypointLevel::GetMouseMarker() const
{
    const hst::HSTStageInfo* stage = GetStage();
    if (!stage || isChallenge_) return {};
    const hst::HSTProfile* profile = MapProfile();
    const bool found = profile && profile->GetLevelValue(stage->Name.GetName(), kMouseFoundKey) > 0;
    return found ? "node_mouse_found" : "node_mouse_hole";
}

ZELMapWaypointLevel::StarFrame ZELMapWaypointLevel::GetStarFrame(float p) const
{
    StarFrame frame;
    if (p < 0.1f) {
        frame.image = StarImage(0, medal_, isChallenge_);
        // The size runs without a jump through the five phases: 1.0 up to 2.4, back to 2.0, held
        // there while the stars count, up to 2.4 again and down to 1.0. Over 2.5 seconds the
        // counting takes 0.7 of the time, 1.75 seconds. Changing one end value means changing its
        // neighbour's.
        frame.sizeFactor = 1.0f + 1.4f * p / 0.1f;
        frame.lift = kStarLift * p / 0.1f;
    } else if (p < 0.15f) {
        frame.image = StarImage(0, medal_, isChallenge_);
        frame.sizeFactor = 2.0f + 0.4f * (1.0f - (p - 0.1f) / 0.05f);
        frame.lift = kStarLift;
    } else {
        frame.image = StarImage(stars_, medal_, isChallenge_);
        frame.lift = kStarLift;
        if (p < 0.85f) {
            const float f = (p - 0.15f) / 0.7f;
            if (!isChallenge_) {
                // Gives each star an equal part of the counting phase, starting with one shown.
                // With 3 stars at p = 0.5, f is 0.5 and floor(1.5) + 1 = 2. The minimum below
                // guards against rounding at the phase's end.
                const int32_t shown = static_cast<int32_t>(std::floor(static_cast<float>(stars_) * f)) + 1;
                frame.image = StarImage(std::min(stars_, shown), medal_, false);
            }
            frame.sizeFactor = 2.0f;
        } else if (p < 0.9f) {
            frame.sizeFactor = 2.0f + 0.4f * (p - 0.85f) / 0.05f;
        } else {
            const float d = std::min((p - 0.9f) / 0.1f, 1.0f);
            frame.sizeFactor = 1.0f + 1.4f * (1.0f - d);
            frame.lift = kStarLift * (1.0f - d);
        }
    }
    // Raised over a node she stands on (the last day won keeps her there) the row covered her
    // face: there it counts up in its own place below the node.
    if (IsUnderAvatar()) frame.lift = 0.0f;
    return frame;
}

void ZELMapWaypointLevel::DrawMarker(ui::UISprite& sprite, const std::string& image, float px, float py,
                                     const math::Vec2& p, float z, float sizeFactor, float lift)
{
    if (image.empty()) return;
    // The star row and its animation share one sprite, so the picture is swapped whenever the
    // wanted name differs; the row gets its own picture back this way after a reveal.
    if (sprite.name != image) sprite.Setup(image, {0.0f, 0.0f}, {1.0f, 1.0f});
    if (!sprite.HasImage()) return;
    math::Vec2 size{0.0f, 0.0f};
    sprite.GetSize(size, z * sizeFactor);
    // The pixel offset is zoomed with the map, while the lift is taken off afterwards and keeps
    // its height on the screen.
    const math::Vec2 centre = (position_ + Pixels(px, py) - p) * z - math::Vec2(0.0f, lift);
    sprite.SetTransform(centre - size * 0.5f, size, 0.0f, 1.0f, 0xFFFFFFFFu);
    sprite.Render();
}

void ZELMapWaypointLevel::Render(const math::Vec2& p, float z)
{
    const hst::HSTStageInfo* stage = GetStage();
    hst::HSTMapWaypoint::Render(p, z);
    if (stage && !starRunning_) {
        DrawMarker(markerSprite_, GetEventMarker(), kEventMarkerX, kEventMarkerY, p, z);
        DrawMarker(mouseSprite_, GetMouseMarker(), kMouseMarkerX, kMouseMarkerY, p, z);
    }
    DrawLabel(p, z);
    // During the reveal RenderOverlay draws the row instead; drawing it here too would show it
    // twice.
    if (!stage || stars_ < 0 || starRunning_) return;
    DrawMarker(starSprite_, starImage_, 0.0f, kStarRowY, p, z);
}

void ZELMapWaypointLevel::RenderOverlay(const math::Vec2& p, float z)
{
    RenderPadlock(p, z);
    if (starRunning_) RenderStarAnimation(p, z);
}

void ZELMapWaypointLevel::RenderPadlock(const math::Vec2& p, float z)
{
    if (!padlockRunning_) return;
    // The effect system draws its parts on the screen, so the part starts at the node's place
    // there and at the map's scale: at the node's map position it broke beside the node, or off
    // the screen, once the map was scrolled or zoomed.
    if (!padlockStarted_) {
        padlockStarted_ = true;
        const math::Vec2 at = (position_ - p) * z + math::Vec2(0.0f, kPadlockDrop);
        padlock_ = vfx::VFXSystem::Instance().Play(kPadlockEffect, z, at, 0.0f, false);
    }
    // The effect system draws the part with the map; the node only waits for its end.
    if (vfx::VFXSystem::Instance().IsDone(padlock_)) {
        padlock_ = {};
        padlockRunning_ = false;
    }
}

void ZELMapWaypointLevel::RenderStarAnimation(const math::Vec2& p, float z)
{
    const float progress = starAnimation_.GetProgress();
    // The burst belongs to the opening growth, the first 0.25 seconds, and starts once; a node
    // first drawn later than that goes without it.
    if (progress < 0.1f && !burstStarted_) {
        burstStarted_ = true;
        vfx::VFXSystem::Instance().PlayScale1(kStarEffect, (position_ - p) * z, 0.0f, false);
    }
    const StarFrame frame = GetStarFrame(progress);
    DrawMarker(starSprite_, frame.image, 0.0f, kStarRowY, p, z, frame.sizeFactor, frame.lift);
}

void ZELMapWaypointLevel::DrawLabel(const math::Vec2& p, float z)
{
    const std::string text = GetLevelLabel();
    if (text.empty()) return;
    Font* font = FontManager::GetInstance().GetFont("BigFont");
    if (!font) return;
    // The font object and the snap flag are shared with other text, so both are saved here and
    // restored after drawing. A return added in between would leave other text at the map's scale.
    const float oldScale = font->scale;
    const bool oldSnap = Font::SnapTextToPixels;
    font->scale = kLabelFontShare * z;
    Font::SnapTextToPixels = false;
    font->DrawTextCentered(text, (position_ + Pixels(0.0f, GetLabelOffset()) - p) * z, {1.0f, 1.0f}, kLabelCentred,
                           0xFFFFFFFFu);
    font->scale = oldScale;
    Font::SnapTextToPixels = oldSnap;
}
