// Actions that play an actor's animations from its script: once, without waiting, a number of
// times, a random number of times or for a time, optionally with a sound that keeps playing
// while the action runs. Three of them are a customer's service steps: being worked on, waiting
// for the player and waiting to pay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "hst/world/hst_action.h"

namespace hst {

// "play_anim": animation, sound. Ends when the animation ends.
class HSTPlayAnimation : public HSTAction {
public:
    using HSTAction::HSTAction;

    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
    bool OnStart() override;
    void OnFinish() override;
    bool OnAnimationEnd() override;
    // Starts the sound again whenever it has played out.
    void Tick(float frameTime) override;
    // The sound stops; a resume replays the animation from its start and restarts the sound.
    void Pause() override;
    void Resume() override;
    // The base name of the animation to play, without the facing.
    virtual std::string GetAnimationName() const;

    // The facing prefix with its "_", chosen at the first start; empty before.
    const std::string& GetFacing() const { return facing_; }
    bool IsFlipped() const { return flip_; }
    const std::string& GetSound() const { return sound_; }
    // The channel of the playing sound; 0 when none is kept.
    uint32_t GetSoundChannel() const { return soundChannel_; }
    // Completed plays and repeats allowed after the first (0: no limit), for the loops.
    float GetPlays() const { return plays_; }
    float GetPlayLimit() const { return playLimit_; }

protected:
    // Keeps the whole text and the object; a second item names the sound.
    bool InitPlay(const std::string& params, HSTObj* object);
    // Plays the animation with the facing chosen at the first start and keeps the sound going.
    bool StartAnimation();
    void SetSound(const std::string& name);
    void StartSound();
    void StopSound();
    void KeepSoundAlive();

    std::string facing_;
    bool flip_ = false;
    std::string sound_;
    uint32_t soundChannel_ = 0;
    float plays_ = 0.0f;
    float playLimit_ = 0.0f;
};

// "play_anim_async": the whole text is the animation. It starts and the action ends at once;
// the animation plays on.
class HSTPlayAnimationAsync : public HSTAction {
public:
    using HSTAction::HSTAction;

    void DescribeParams() override;
    bool OnStart() override;

    const std::string& GetFacing() const { return facing_; }
    bool IsFlipped() const { return flip_; }

private:
    std::string facing_;
    bool flip_ = false;
};

// "loop_anim": animation, limit, sound. Plays limit + 1 times; a limit of 0 or none loops until
// something else ends the action.
class HSTPlayAnimationLoop : public HSTPlayAnimation {
public:
    using HSTPlayAnimation::HSTPlayAnimation;

    void DescribeParams() override;
    bool IsWaitingAction() const override { return true; }
    bool Init(const std::string& params, HSTObj* object) override;
    // Keeps the animation, limit and sound parsed at Init; only the flags clear. The completed
    // plays are kept.
    void Restart() override;
    bool OnAnimationEnd() override;

protected:
    // The animation becomes the parameter text; the limit and the sound are kept.
    bool InitLoop(const std::string& animation, float limit, const std::string& sound, HSTObj* object);
};

// "loop_anim_random": animation, a, b, sound. The limit is a + rand() mod (b - a), a = 1 and
// b = 5 unless both are given.
class HSTPlayAnimationLoopRand : public HSTPlayAnimationLoop {
public:
    static constexpr int32_t kDefaultFewest = 1;
    static constexpr int32_t kDefaultMost = 5;

    using HSTPlayAnimationLoop::HSTPlayAnimationLoop;

    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
};

// "loop_anim_time": animation, seconds, sound. Ends when the seconds (default 1) run out, then
// the actor idles, or when the plays exceed the same number.
class HSTPlayAnimationTimeLoop : public HSTPlayAnimationLoop {
public:
    static constexpr float kDefaultSeconds = 1.0f;

    using HSTPlayAnimationLoop::HSTPlayAnimationLoop;

    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
    // The time starts again with the kept animation, limit and sound.
    void Restart() override;
    void Tick(float frameTime) override;

    const math::Counter& GetCounter() const { return counter_; }

private:
    math::Counter counter_;
};

// "working": ignored, limit, sound. The work animation of the target prop's state (else "work")
// for the customer group's WorkCycle; then the group's work is complete.
class HSTWorking : public HSTPlayAnimationLoop {
public:
    static constexpr const char* kDefaultAnimation = "work";

    using HSTPlayAnimationLoop::HSTPlayAnimationLoop;

    void DescribeParams() override;
    bool OnStart() override;
    // The work sound is a one-shot that plays out.
    void OnFinish() override;
    void Tick(float frameTime) override;
    std::string GetAnimationName() const override;

    const math::Counter& GetCounter() const { return counter_; }

private:
    math::Counter counter_;
};

// "service": ignored, limit, sound. The member waits for the player with its patience running;
// the waiting animation starts once a one-shot animation (sitting down) has ended.
class HSTWaitingForService : public HSTPlayAnimationLoop {
public:
    static constexpr const char* kDefaultAnimation = "idle1";

    using HSTPlayAnimationLoop::HSTPlayAnimationLoop;

    void DescribeParams() override;
    bool OnStart() override;
    void Tick(float frameTime) override;
    bool IsWaitingForService() const override { return true; }
    std::string GetAnimationName() const override;

    bool HasStarted() const { return started_; }

private:
    bool started_ = false;
};

// "paying": ignored, limit, sound. The member waits at the nearest free take-out table; the
// group's payment ends the action.
class HSTWaitingToPay : public HSTPlayAnimationLoop {
public:
    static constexpr const char* kAnimation = "idle1";
    static constexpr const char* kNoGroupMessage = "Couldn't associate a customer with their customer group?";
    static constexpr const char* kNoTableMessage =
        "No valid takeout tables to animate to - animations will be broken for this stage.";

    using HSTPlayAnimationLoop::HSTPlayAnimationLoop;

    void DescribeParams() override;
    bool OnStart() override;
    bool IsWaitingForService() const override { return true; }
    std::string GetAnimationName() const override { return kAnimation; }
};

} // namespace hst
