// Movement actions: an actor walks over the level's tile grid to a target tile along a path of
// the level's path graph, at its walking speed, with the walk animation of each step's
// direction and its footsteps. The keywords differ in how Init chooses the target; the cashier
// queue keeps walking while its place in the line changes.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_easing.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_obj.h"

namespace hst {

class HSTPath;

class HSTGoto : public HSTAction {
public:
    // The step timer's duration until the actor's own step time is known.
    static constexpr float kDefaultStepTime = 0.5f;
    // Movement advances in slices of this many seconds, whatever the frame rate.
    static constexpr float kSliceSeconds = 0.01f;
    // How far the clock may run ahead of a tick's frame before it counts as a pause.
    static constexpr float kClockLeadSeconds = 0.1f;

    explicit HSTGoto(HSTActor* actor);
    ~HSTGoto() override;

    bool Init(const std::string& params, HSTObj* object) override;
    // Solves the path from the actor's tile to the target and takes the first step.
    bool OnStart() override;
    void Tick(float frameTime) override;
    void DebugDraw(const math::Vec2& cameraOffset, float zoom) override;
    bool MovesActor() const override { return true; }
    // The footsteps stop and come back; the action stays current.
    void Pause() override;
    void Resume() override;
    // False holds the actor where it stands (a queue not yet joined).
    virtual bool CanMove() const { return true; }
    // The walk ends on the tile the actor is stepping onto, as if that were its target.
    void EndOnNextTile();

    int32_t GetTargetX() const { return targetX_; }
    int32_t GetTargetY() const { return targetY_; }
    int32_t GetNextX() const { return nextX_; }
    int32_t GetNextY() const { return nextY_; }
    // Null before OnStart and when the level has no path graph.
    HSTPath* GetPath() const { return path_; }
    const math::Counter& GetStepTimer() const { return stepTimer_; }
    bool AreFootstepsOn() const { return footstepsOn_; }

protected:
    // Onto the next tile of the path, or the arrival when the path is used up. justEntered: the
    // actor has just stepped onto its tile and the tile's logic has heard it.
    void AdvanceStep(bool justEntered);
    void SetTarget(int32_t x, int32_t y)
    {
        targetX_ = x;
        targetY_ = y;
    }
    void StopFootsteps();
    void ReleasePath();

    int32_t targetX_ = 0;
    int32_t targetY_ = 0;
    HSTPath* path_ = nullptr;
    int32_t nextX_ = 0;
    int32_t nextY_ = 0;
    math::Counter stepTimer_;
    std::string footstepSound_;
    uint32_t soundHandle_ = 0;
    bool footstepsOn_ = false;
    bool footstepsWereOn_ = false;
    float lastTime_ = 0.0f;
    bool ticked_ = false;
    // Set by an Init that found nothing to walk to: the start does not walk.
    bool endedInInit_ = false;
};

// "go_pos[x, y]": that tile.
class HSTGoPos : public HSTGoto {
public:
    using HSTGoto::HSTGoto;
    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
};

// "go_rel_pos[dx, dy]": the actor's tile at creation moved by the offset.
class HSTGoRelPos : public HSTGoto {
public:
    using HSTGoto::HSTGoto;
    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
};

// "go_prop[logic or name]": a random prop of that logic, or of that (chosen) name.
class HSTGotoProp : public HSTGoto {
public:
    using HSTGoto::HSTGoto;
    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
};

// "go_actor[name, dx, dy]": that actor's tile moved by the offset.
class HSTGotoActor : public HSTGoto {
public:
    using HSTGoto::HSTGoto;
    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
};

// "go_here[dx, dy]": the access tile of the action's prop moved by the offset; customers walk
// onto the prop's own tile.
class HSTGotoHere : public HSTGoto {
public:
    using HSTGoto::HSTGoto;
    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
};

// "go_spawn": the basic waypoint the stage's Actors list gives the actor's record.
class HSTGoSpawn : public HSTGoto {
public:
    using HSTGoto::HSTGoto;
    bool Init(const std::string& params, HSTObj* object) override;
};

// "go_wp[index]" and "go_exit[index]": the waypoint of the kind with that index, or a random
// one without an index.
class HSTGotoWP : public HSTGoto {
public:
    HSTGotoWP(HSTActor* actor, int32_t kind) : HSTGoto(actor), kind_(kind) {}
    void DescribeParams() override;
    bool Init(const std::string& params, HSTObj* object) override;
    int32_t GetKind() const { return kind_; }

protected:
    int32_t kind_;
};

// A place in a line at a queue spot: the walk follows the place as the line moves up, and the
// action ends only when the actor stands first.
class HSTQueue : public HSTGotoWP {
public:
    using HSTGotoWP::HSTGotoWP;
    bool Init(const std::string& params, HSTObj* object) override;
    void Tick(float frameTime) override;

    // Null until a queue spot is chosen.
    HSTWP* GetQueueWaypoint() const { return queueWaypoint_; }
    bool HasQueued() const { return hasQueued_; }

protected:
    // Whether the actor's group has waited longest of the groups standing second or later in
    // the lines of this kind, so that it may take an empty queue spot.
    bool MaySwitchQueue() const;

    HSTWP* queueWaypoint_ = nullptr;
    bool hasQueued_ = false;
};

// "go_cashier": the least busy queue spot; the actor waits where it is, with a cash-register
// bubble, while every line is full.
class HSTGotoCashier : public HSTQueue {
public:
    explicit HSTGotoCashier(HSTActor* actor) : HSTQueue(actor, HSTWP::kQueueSpot) {}
    // No parameters.
    void DescribeParams() override { params_info_.clear(); }
    bool Init(const std::string& params, HSTObj* object) override;
    bool OnStart() override;
    void OnFinish() override;
    void Tick(float frameTime) override;
    bool IsWaitingForService() const override { return hasQueued_; }
    bool CanMove() const override { return queueWaypoint_ != nullptr || hasQueued_; }

    // "env%i_icon_cash_register" for the stage index.
    static std::string CashRegisterIcon(int32_t stageIndex);

protected:
    // Off any seat at the actor's tile, into the line, and walking to its place.
    void JoinQueue(HSTWP* waypoint);
};

} // namespace hst
