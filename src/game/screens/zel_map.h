// The game's chapter map: six chapter pages side by side in one horizontally scrolling
// picture, a parallax strip of six top images, and level nodes that show the icon of the
// stage's state, the level number, the stars with their medal colour, the hidden-mouse and
// challenge markers, the star count-up after a finished stage and the padlock of a new one.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_waypoint.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_sprite.h"

class ZELMap : public hst::HSTMap {
public:
    static constexpr int32_t kPages = 6;
    // The avatar walks one waypoint every half second.
    static constexpr float kAvatarStep = 0.5f;
    // The map is laid out for a 16:9 screen; narrower screens see it letterboxed.
    static constexpr float kWideAspect = 1.777f;
    static constexpr float kPageWidth169 = 1.779296875f;
    // Pixels of the map's full width on the screen it was laid out for.
    static constexpr float kMapPixelWidth = 10932.0f;
    static constexpr const char* kTopStripFormat = "map_bg_top_%02i";

    ZELMap();

    // The framework's load, then the touch area over the whole map and the top strips.
    bool LoadFile(const std::string& path) override;
    void Render() override;
    // The zoom that fits the scene's height to the screen, letterboxed below 16:9.
    void ResetView() override;
    hst::HSTMapWaypoint* CreateLevelWaypoint() override;
    math::Vec2 GetScrollPosition() const override;

    // The share of the screen's height the map fills: 1 from 16:9 on, less on narrower screens.
    static float HeightShare(float aspect) { return aspect < kWideAspect ? aspect / kWideAspect : 1.0f; }
    // One chapter page in screen widths at the screen's aspect (width over height).
    static float PageWidthFor(float aspect);
    float GetPageWidth() const;
    // The page under the screen's centre for a scroll position x; clamped to 0..5.
    int32_t GetPage(float x) const;
    // 0 without a scroll.
    int32_t GetCurrentPage() const;
    // The page a node at map point x stands on, counted as GetPage counts them.
    int32_t GetPageOfPoint(float x) const;
    // The nearest page past the given one in the direction (+1 right, -1 left) that holds a
    // level node; -1 when none does. The chapter may fill fewer than the six pages.
    int32_t FindPageWithNodes(int32_t from, int32_t direction) const;
    // Glides so the page's centre is at the screen's centre. Without force, a scroll the
    // player is moving (or that is already gliding) is left alone.
    void ScrollToPage(int32_t page, bool force);

    const ui::UISprite& GetTopStrip(int32_t i) const { return topStrips_[i]; }

protected:
    // Played stages open the start popup as well: it shows the record and the goals.
    bool ShowLevelPopup(const hst::HSTStageInfo& stage, bool replay) override;
    void RenderTopStrips(const math::Vec2& p, float z);

    ui::UISprite topStrips_[kPages];
};

class ZELMapWaypointLevel : public hst::HSTMapWaypointLevel {
public:
    static constexpr float kStarAnimationTime = 2.5f;
    static constexpr int32_t kChallengeFirstIndex = 61;
    static constexpr const char* kMouseFoundKey = "mouse_found";
    static constexpr const char* kStarEffect = "fx_starnode";
    static constexpr const char* kPadlockEffect = "fx_padlock";
    // The padlock breaks a little below the node's centre, in screen heights.
    static constexpr float kPadlockDrop = 0.0156f;
    // The picture of a node whose day is not open yet.
    static constexpr const char* kLockedIcon = "node_gray";

    explicit ZELMapWaypointLevel(hst::HSTMap* map);
    ~ZELMapWaypointLevel() override;

    // Attaches the stage of that Index and works out icon, stars and medal; without such a
    // stage the node shows "node_unlocked" and nothing else.
    void SetID(int32_t id) override;
    void Tick(float dt) override;
    void Render(const math::Vec2& p, float z) override;
    void RenderOverlay(const math::Vec2& p, float z) override;
    void DrawLabel(const math::Vec2& p, float z) override;
    // The stage was just finished: the stars count up (not on challenge stages).
    void StartStarReveal() override;
    // The stage just opened: the padlock breaks.
    void StartUnlockBlink() override;
    bool IsAnimating() const override { return starRunning_ || padlockRunning_; }

    // The icon for the stage's state in the current profile.
    std::string ChooseIcon() const;
    // The stars of a best score for the medal (0 silver, 1 gold, 2 rainbow); 0..3, 0..1 for a
    // challenge stage.
    static int32_t CountStars(const hst::HSTStageInfo& stage, int32_t best, int32_t medal, bool challenge);
    // The picture of the star row (or challenge medal) with that many stars; the empty one at 0.
    static std::string StarImage(int32_t stars, int32_t medal, bool challenge);
    // The star animation at progress p (0..1): the picture, its size factor over the map scale
    // and the lift in screen heights.
    struct StarFrame {
        std::string image;
        float sizeFactor = 1.0f;
        float lift = 0.0f;
    };
    StarFrame GetStarFrame(float p) const;
    // The label: the level's number within its chapter; empty for a challenge or no stage.
    std::string GetLevelLabel() const;
    // The avatar stands on the node (not only passes it on her walk).
    bool IsUnderAvatar() const;
    // The label's height over the node in pixels: above the avatar's head while she stands on it.
    float GetLabelOffset() const;
    // The markers drawn beside the node; empty when there is none.
    std::string GetEventMarker() const;
    std::string GetMouseMarker() const;

    bool IsChallenge() const { return isChallenge_; }
    const std::string& GetChallengeName() const { return challengeName_; }
    int32_t GetStars() const { return stars_; }
    int32_t GetMedal() const { return medal_; }
    const std::string& GetIconName() const { return iconName_; }
    const std::string& GetStarImageName() const { return starImage_; }
    bool IsStarAnimationRunning() const { return starRunning_; }
    const math::Counter& GetStarAnimation() const { return starAnimation_; }
    bool IsPadlockRunning() const { return padlockRunning_; }

protected:
    void SetIcon(const std::string& name);
    // A sprite of that picture centred at the node moved by (px, py) pixels.
    void DrawMarker(ui::UISprite& sprite, const std::string& image, float px, float py, const math::Vec2& p, float z,
                    float sizeFactor = 1.0f, float lift = 0.0f);
    void RenderStarAnimation(const math::Vec2& p, float z);
    void RenderPadlock(const math::Vec2& p, float z);

    bool isChallenge_ = false;
    std::string challengeName_;
    ui::UISprite starSprite_;
    ui::UISprite crownSprite_;
    ui::UISprite markerSprite_;
    ui::UISprite mouseSprite_;
    int32_t stars_ = -1;
    int32_t medal_ = 1;
    std::string iconName_;
    std::string starImage_;
    math::Counter starAnimation_{kStarAnimationTime};
    bool starRunning_ = false;
    bool burstStarted_ = false;
    bool padlockRunning_ = false;
    // Started by the first drawing after the unlock, where the node's place on the screen is known.
    bool padlockStarted_ = false;
    vfx::SFXHandle padlock_{};
};
