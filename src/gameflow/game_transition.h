// Screen transitions: one kind is played as two objects, an outgoing half that covers the old
// screen and an incoming half (reverse set) that uncovers the new one. Each half is a main
// count-down followed by a short tail; when the tail of a half runs out its console command
// and its on-covered callback run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/delegate.h"
#include "core/math_easing.h"
#include "core/math_vector.h"

class ImageCache;

namespace vfx {
class VFXSwirlGrid;
}

namespace gameflow {

class TransitionManager;
class GameTransition;

// Called with the half that has covered the screen (or with null by widget bindings).
using TransitionCallback = num::Delegate<GameTransition*>;

// The process-wide transition duration in seconds, read when a transition is made; 1.0 at
// start, 0.75 once the game has set up its main menu.
extern float TransitionTime;

class GameTransition {
public:
    static constexpr float kMainShare = 0.8f;   // main phase = TransitionTime x this
    static constexpr float kTailLength = 0.1f;  // seconds after the main phase

    explicit GameTransition(const std::string& kindName);
    GameTransition(const GameTransition&) = delete;
    GameTransition& operator=(const GameTransition&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual ~GameTransition();
    virtual void Draw() {}
    // Kept for kinds that want a hook; nothing calls it.
    virtual void Reserved() {}
    virtual void Update(float dt);
    // 0..1 over the main phase; the incoming half answers 1 - that.
    virtual float GetProgress() const;
    // Whether the state below gets the real time step while this half plays.
    virtual bool LetsStateRun() const { return true; }
    // Four queries nothing in the game flow asks; the capturing kinds answer differently.
    virtual bool ShowsStateBelow() const { return true; }
    virtual float GetCaptureAlpha() const { return -1.0f; }
    virtual bool AllowsSkip() const { return true; }
    virtual bool UsesHostColor() const { return true; }

    // Both count-downs below 0.
    bool IsFinished() const { return main_.IsExpired() && tail_.IsExpired(); }

    // Set by the manager when it makes the pair: the host's colour is copied.
    void SetHost(TransitionManager* host);
    TransitionManager* GetHost() const { return host_; }
    void SetReverse(bool reverse) { reverse_ = reverse; }
    bool IsReverse() const { return reverse_; }
    void SetCommand(const std::string& command) { command_ = command; }
    const std::string& GetCommand() const { return command_; }
    void SetCallback(const TransitionCallback& callback) { onCovered_ = callback; }
    const TransitionCallback& GetCallback() const { return onCovered_; }
    const std::string& GetKindName() const { return kindName_; }
    void SetSpeed(float speed) { speed_ = speed; }
    float GetSpeed() const { return speed_; }
    uint8_t GetRed() const { return red_; }
    uint8_t GetGreen() const { return green_; }
    uint8_t GetBlue() const { return blue_; }
    // The host colour, opaque.
    num::ColorARGB GetOpaqueColor() const;

    // Screens cut a transition short by setting both remaining times below 0.
    math::Counter& GetMainCounter() { return main_; }
    math::Counter& GetTailCounter() { return tail_; }
    const math::Counter& GetMainCounter() const { return main_; }
    const math::Counter& GetTailCounter() const { return tail_; }
    // Ends the half at the next update without its command and callback.
    void Cut();

protected:
    // The end of a covering half: the console command, then the on-covered callback.
    void RunCovered();
    // Binds the host's sprite image (after letting it load) when it has one, else no texture.
    void BindHostTexture() const;
    // The host's UV rectangle, (0, 0)-(0, 0) without a host.
    math::Vec2 GetUV1() const;
    math::Vec2 GetUV2() const;

    uint8_t red_ = 255;
    uint8_t green_ = 255;
    uint8_t blue_ = 255;
    math::Counter main_;
    math::Counter tail_;
    TransitionCallback onCovered_;
    std::string command_;
    std::string kindName_;
    float speed_ = 1.0f;
    bool reverse_ = false;
    TransitionManager* host_ = nullptr;
};

// A colour quad over the screen whose alpha follows the progress.
class GameTransitionFade : public GameTransition {
public:
    explicit GameTransitionFade(const std::string& kindName) : GameTransition(kindName) {}
    void Draw() override;
};

// "fadewhite": the same fade over 0.3 T.
class GameTransitionFadeWhite : public GameTransitionFade {
public:
    static constexpr float kMainShareWhite = 0.3f;
    explicit GameTransitionFadeWhite(const std::string& kindName);
};

// A ring of 32 segments closing to the centre.
class GameTransitionIris : public GameTransition {
public:
    static constexpr int32_t kSegments = 32;
    explicit GameTransitionIris(const std::string& kindName) : GameTransition(kindName) {}
    void Draw() override;
};

// A bar rolling in from the left, then out to the right.
class GameTransitionRoll : public GameTransition {
public:
    explicit GameTransitionRoll(const std::string& kindName) : GameTransition(kindName) {}
    void Draw() override;
};

// 60 x 40 cells, each drawn when covered; the base covers along a diagonal.
class GameTransitionGrid : public GameTransition {
public:
    static constexpr int32_t kColumns = 60;
    static constexpr int32_t kRows = 40;

    explicit GameTransitionGrid(const std::string& kindName) : GameTransition(kindName) {}
    void Draw() override;
    virtual bool IsCellCovered(int32_t column, int32_t row) const;
};

// A disc growing from the centre cell.
class GameTransitionCircle : public GameTransitionGrid {
public:
    explicit GameTransitionCircle(const std::string& kindName) : GameTransitionGrid(kindName) {}
    bool IsCellCovered(int32_t column, int32_t row) const override;
};

// Bands of four rows sweeping alternately from the right and from the left.
class GameTransitionXWipe : public GameTransitionGrid {
public:
    explicit GameTransitionXWipe(const std::string& kindName) : GameTransitionGrid(kindName) {}
    bool IsCellCovered(int32_t column, int32_t row) const override;
};

// The captured screen twisted by a swirl grid; "swirl_all" captures UI and overlay too.
class GameTransitionSwirl : public GameTransition {
public:
    static constexpr int32_t kGridCells = 30;
    static constexpr float kMaxAngle = 540.0f;

    GameTransitionSwirl(const std::string& kindName, bool allLayers);
    ~GameTransitionSwirl() override;
    void Draw() override;
    void Update(float dt) override;
    bool LetsStateRun() const override { return false; }
    bool ShowsStateBelow() const override { return false; }
    float GetCaptureAlpha() const override { return 1.0f; }

    bool IsAllLayers() const { return allLayers_; }
    bool IsPrepared() const { return prepared_; }
    ImageCache* GetImage() const { return image_; }
    vfx::VFXSwirlGrid* GetGrid() const { return grid_.get(); }

private:
    void Prepare();
    void ReleaseImage();

    ImageCache* image_ = nullptr;
    std::unique_ptr<vfx::VFXSwirlGrid> grid_;
    bool allLayers_ = false;
    bool prepared_ = false;
    // The screen size the capture was made at, for the grid's texture rectangle.
    math::Vec2 captureExtent_;
};

// The captured old screen faded out over the new one.
class GameTransitionXFade : public GameTransition {
public:
    static constexpr float kMainShareXFade = 2.0f;

    explicit GameTransitionXFade(const std::string& kindName);
    ~GameTransitionXFade() override;
    void Draw() override;
    void Update(float dt) override;
    bool LetsStateRun() const override { return false; }
    bool ShowsStateBelow() const override { return false; }
    float GetCaptureAlpha() const override;

    ImageCache* GetImage() const { return image_; }
    const math::Vec2& GetImageUV1() const { return uv1_; }
    const math::Vec2& GetImageUV2() const { return uv2_; }

private:
    void ReleaseImage();

    ImageCache* image_ = nullptr;
    math::Vec2 uv1_;
    math::Vec2 uv2_;
    bool coveredDone_ = false;
};

// The smallest power of two, at least 2, not below the value.
uint32_t NextPowerOfTwo(uint32_t value);

} // namespace gameflow
