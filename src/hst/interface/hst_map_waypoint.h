// The world map's nodes: a positioned, numbered object with a node picture, and the level node
// bound to a stage that shows its locked, unlocked, next and won states with stars, trophy,
// event marker and level number, and plays the unlock blink and the star reveal.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_sprite.h"

namespace hst {

class HSTMap;
struct HSTStageInfo;

class HSTMapWaypoint {
public:
    // The ID of a node that has none yet.
    static constexpr int32_t kNoID = -2147483647;
    // Half the picking square of a node whose picture is smaller than kMinPickPixels.
    static constexpr float kPickPixels = 15.0f;
    static constexpr float kMinPickPixels = 5.0f;

    explicit HSTMapWaypoint(HSTMap* map);
    virtual ~HSTMapWaypoint();
    HSTMapWaypoint(const HSTMapWaypoint&) = delete;
    HSTMapWaypoint& operator=(const HSTMapWaypoint&) = delete;

    virtual void SetID(int32_t id) { id_ = id; }
    // The smallest ID not below 0 that no node of the map uses.
    virtual void AssignFreeID() = 0;
    virtual void Tick(float dt);
    // Whether the node's picture touches the screen [0, bound) at scroll p and zoom z.
    virtual bool IsVisible(const math::Vec2& p, float z, float bound) const;
    virtual void Render(const math::Vec2& p, float z);
    // A red box 15 pixels each way around the node.
    virtual void DebugDraw(const math::Vec2& p, float z);
    virtual void RenderOverlay(const math::Vec2& p, float z) {}
    virtual std::string GetName() const { return "unknown"; }
    virtual void DrawLabel(const math::Vec2& p, float z) {}
    virtual void StartStarReveal() {}
    virtual void StartUnlockBlink() {}
    // Whether an animation (reveal or blink) is running.
    virtual bool IsAnimating() const { return false; }

    // Inside the picture's half size, or within kPickPixels when the picture is tiny.
    bool ContainsPoint(const math::Vec2& q) const;
    // Half the size of the area ContainsPoint answers for, in map units.
    math::Vec2 PickHalfSize() const;
    bool ShouldRemove() const { return remove_; }
    void SetRemove(bool remove) { remove_ = remove; }

    HSTMap* GetMap() const { return map_; }
    int32_t GetID() const { return id_; }
    const math::Vec2& GetPosition() const { return position_; }
    void SetPosition(const math::Vec2& position) { position_ = position; }
    bool IsUnlocked() const { return unlocked_; }
    void SetUnlocked(bool unlocked) { unlocked_ = unlocked; }
    const std::string& GetTypeName() const { return typeName_; }
    int32_t GetTypeHash() const { return typeHash_; }
    ui::UISprite& GetSprite() { return sprite_; }
    const ui::UISprite& GetSprite() const { return sprite_; }

protected:
    void SetTypeName(const std::string& name);
    // The picture at scale 0.5 (its half size); zero without a picture.
    math::Vec2 HalfSize() const;
    // Draws the node picture centred on the node.
    void DrawSprite(const math::Vec2& p, float z);

    HSTMap* map_;
    int32_t id_ = kNoID;
    math::Vec2 position_{0.0f, 0.0f};
    ui::UISprite sprite_;
    bool remove_ = false;
    bool unlocked_ = false;
    int32_t typeHash_ = -1;
    std::string typeName_;
};

// A level node: its ID is the Index of its stage.
class HSTMapWaypointLevel : public HSTMapWaypoint {
public:
    static constexpr const char* kTypeName = "Level";
    static constexpr float kStarStep = 0.3f;
    static constexpr float kBlinkTime = 1.5f;
    static constexpr float kBlinkPeriod = 0.1f;
    // The stars fan out over the node at this distance.
    static constexpr float kStarDistance = 0.073f;
    static constexpr float kLabelRisePixels = 20.0f;
    static constexpr float kTrophyDropPixels = 15.0f;

    explicit HSTMapWaypointLevel(HSTMap* map);
    ~HSTMapWaypointLevel() override;

    // Attaches the stage of that Index, reads its unlocked state and sets the picture; without
    // such a stage only the ID changes.
    void SetID(int32_t id) override;
    void AssignFreeID() override;
    void Tick(float dt) override;
    void Render(const math::Vec2& p, float z) override;
    std::string GetName() const override;
    // The level's number within its chapter of ten, 20 pixels above the node.
    void DrawLabel(const math::Vec2& p, float z) override;
    void StartStarReveal() override;
    void StartUnlockBlink() override;
    bool IsAnimating() const override { return animating_; }

    // The picture of star i (0..2) by the profile's best result; empty without a stage. Sets
    // the trophy picture and the stars earned as it goes.
    std::string GetStarImage(int32_t i);
    // The label text: 1..10 by Index; empty without a stage.
    std::string GetLabelText() const;
    // Where star i (0..2) sits for a node drawn at screen point at: the fan's offset does not
    // follow the zoom.
    static math::Vec2 StarOffset(int32_t i);
    static float StarRotation(int32_t i) { return static_cast<float>(i) * 30.0f - 30.0f; }
    // The blink's opacity (0..1) at progress a of the blink.
    static float BlinkOpacity(float a);

    // Looked up by the ID on each call: a reload of the tables deletes the records of the load
    // before, and the map may be open through it.
    const HSTStageInfo* GetStage() const;
    bool IsActive() const { return active_; }
    bool IsUnlockMode() const { return unlockMode_; }
    int32_t GetSteps() const { return steps_; }
    int32_t GetStarsEarned() const { return starsEarned_; }
    // The node and trophy pictures chosen last (kept apart from the sprites, which forget a
    // name they find no picture for).
    const std::string& GetPictureName() const { return pictureName_; }
    const std::string& GetTrophyName() const { return trophyName_; }
    const std::string& GetEventIconName() const { return eventIconName_; }
    const ui::UISprite& GetTrophySprite() const { return trophy_; }
    const ui::UISprite& GetEventIcon() const { return eventIcon_; }

protected:
    // The event marker of a passed stage with a known event; no picture otherwise.
    void RefreshEventIcon();
    // Stars, star burst, event icon and trophy of a passed stage.
    void RenderResult(const math::Vec2& p, float z);
    void SetSpriteImage(ui::UISprite& sprite, const std::string& name);
    void SetPicture(const std::string& name);
    // Either animation starts over at step 0; starting one replaces the other.
    void StartAnimation(bool unlock, float stepTime);

    ui::UISprite trophy_;
    int32_t starsEarned_ = 0;
    bool active_ = false;
    bool unlockMode_ = false;
    int32_t starsRevealed_ = 0;
    math::Counter timer_{kStarStep};
    int32_t steps_ = -1;
    bool animating_ = false;
    vfx::SFXHandle starBurst_{};
    ui::UISprite eventIcon_;
    std::string pictureName_;
    std::string trophyName_;
    std::string eventIconName_;
};

} // namespace hst
