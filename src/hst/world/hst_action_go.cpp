/*
 * Turns movement keywords into actions that walk an actor over the grid tile by tile. Init picks
 * the target tile, OnStart solves a path to it from the actor's tile, and Tick feeds time in small
 * slices to a step timer. Each time that timer runs out, the actor is put on the next tile and
 * AdvanceStep fetches the one after it or marks the arrival. The tile being stepped onto is held
 * in nextX_ and nextY_, with the path already one tile ahead. The queue actions reuse this walk by
 * changing the target and calling OnStart again when the place in line moves.
 */
#include "hst/world/hst_action_go.h"

#include <algorithm>
#include <vector>

#include "audio/base_audio.h"
#include "core/hashed_name.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_debug.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action_families.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_path.h"

namespace hst {

namespace {

// Hashed at compile time, so HSTGotoHere can match a prop's AccessDir by comparing integers.
constexpr uint32_t kGoAccessUp = num::HashName("UP");
constexpr uint32_t kGoAccessDown = num::HashName("DOWN");
constexpr uint32_t kGoAccessLeft = num::HashName("LEFT");
constexpr uint32_t kGoAccessRight = num::HashName("RIGHT");
constexpr uint32_t kGoAccessSide = num::HashName("SIDE");
// Compared with the kind of the actor's current waypoint to tell whether it already stands in a
// line.
constexpr uint32_t kGoQueueSpotKind = num::HashName("QUEUE_SPOT");
constexpr const char* kGoWaitingInQueue = "WAITING_IN_QUEUE";

// "x, y": exactly two items, each read as an integer (an item that is no number reads as 0);
// false leaves x and y alone.
bool GoReadTwoIntegers(const std::string& params, int32_t& x, int32_t& y)
{
    const std::vector<std::string> items = num::SplitNamesToVector(params);
    // The count is checked before anything is written: "5" fails and leaves both outputs as they
    // were, while "3, abc" succeeds with 3 and 0.
    if (items.size() != 2) return false;
    x = num::ParseIntC(items[0]);
    y = num::ParseIntC(items[1]);
    return true;
}

// The item at index as an integer; 0 when the list is shorter.
int32_t GoIntegerAt(const std::vector<std::string>& items, size_t index)
{
    return index < items.size() ? num::ParseIntC(items[index]) : 0;
}

// A position off the grid has no tile and counts as not walkable, so the search loops below test
// GetTile separately to know when to stop.
bool GoIsWalkable(const HSTLevel& level, int32_t x, int32_t y)
{
    const HSTTile* tile = level.GetTile(x, y);
    return tile && tile->IsWalkable();
}

// From the prop's tile one tile at a time in the direction until the grid ends or a walkable
// tile is reached.
void GoStepToAccess(const HSTLevel& level, int32_t dx, int32_t dy, int32_t& x, int32_t& y)
{
    // The first step is taken before any test, so the prop's own tile is not chosen even when it
    // is walkable.
    x += dx;
    y += dy;
    while (level.GetTile(x, y) && !GoIsWalkable(level, x, y)) {
        x += dx;
        y += dy;
    }
}

// The nearer of the first walkable tiles left and right in the row; left on a tie.
int32_t GoNearestSide(const HSTLevel& level, int32_t x, int32_t y)
{
    int32_t left = x - 1;
    while (level.GetTile(left, y) && !GoIsWalkable(level, left, y)) --left;
    int32_t right = x + 1;
    while (level.GetTile(right, y) && !GoIsWalkable(level, right, y)) ++right;
    // With x = 5, a left hit at 3 and a right hit at 7 are both 2 away and give 3; a right hit at
    // 6 is only 1 away and wins.
    return right - x < x - left ? right : left;
}

void GoAddParam(std::vector<HSTAction::ParamInfo>& out, const char* label, const char* type, bool optional)
{
    HSTAction::ParamInfo& info = out.emplace_back();
    info.label = label;
    info.type = type;
    info.optional = optional ? 1 : 0;
}

} // namespace

// ---- The walk -------------------------------------------------------------------------------

HSTGoto::HSTGoto(HSTActor* actor) : HSTAction(actor), stepTimer_(kDefaultStepTime)
{
    // An actor without a footstep sound leaves the name empty, which Tick takes as walking
    // silently.
    if (actor && !actor->GetInfo().FootstepsSound.IsEmpty()) footstepSound_ = actor->GetInfo().FootstepsSound.GetName();
}

HSTGoto::~HSTGoto()
{
    // The path belongs to the graph and the channel to the audio system, so both have to be handed
    // back here; neither goes with the action by itself.
    ReleasePath();
    StopFootsteps();
}

// The target-choosing Inits below call this first and set their target or endedInInit_ afterwards;
// the other way round, the reset here would wipe out their early end.
bool HSTGoto::Init(const std::string& params, HSTObj* object)
{
    lastTime_ = 0.0f;
    // Makes the next Tick use its own frame time, since lastTime_ holds no usable clock reading
    // yet.
    ticked_ = false;
    endedInInit_ = false;
    return HSTAction::Init(params, object);
}

// Also runs in the middle of an action: the queue code calls it again after each change of target,
// and the path object is then reused and solved afresh from the actor's present tile.
bool HSTGoto::OnStart()
{
    // Nothing to walk to was found: the action ends where the actor stands.
    if (endedInInit_) return true;
    // Walking anywhere but to the actor's own spot gives up the waypoint. A queue walk targets
    // exactly that spot, so the place in line survives the restart.
    if (HSTWP* waypoint = actor_->GetWaypoint()) {
        int32_t x = 0;
        int32_t y = 0;
        waypoint->GetSpotFor(actor_, x, y);
        if (x != targetX_ || y != targetY_) actor_->SetWaypoint(nullptr);
    }
    HSTLevel* level = GetLevel();
    HSTGraph* graph = level ? level->GetGraph() : nullptr;
    if (!path_ && graph) path_ = graph->CreatePath();
    // Without a graph the actor could never move: the walk ends at once rather than hold its
    // action list (and a cutscene line waiting on it) for good.
    if (!path_) {
        LOG_MSG(MSG_WARNING) << name_.GetName() << ": the level has no path graph; the walk ends where the actor stands.";
    }
    const float stepTime = actor_->GetWalkStepTime();
    stepTimer_.duration = stepTime;
    // The timer counts down from the actor's own step time, so the first step lasts as long as the
    // later ones.
    stepTimer_.remaining = stepTime;
    footstepsOn_ = true;
    if (path_) {
        const int32_t x = actor_->GetTileX();
        const int32_t y = actor_->GetTileY();
        path_->SolveTiles(x, y, targetX_, targetY_);
        // One Advance after solving brings up the first tile to step onto. None there means the
        // actor is already at the target or cannot get nearer.
        path_->Advance();
        // Off the grid, or walled in: not one step leads towards the target.
        if (!path_->GetCurrentTile() && (x != targetX_ || y != targetY_)) {
            LOG_MSG(MSG_COMMENT) << name_.GetName() << ": no way from (" << x << ", " << y << ") towards ("
                                 << targetX_ << ", " << targetY_ << "); the walk ends where the actor stands.";
        }
    }
    // Without a path, or with one that has no step, this call is the arrival and sets finished_
    // before any Tick.
    AdvanceStep(false);
    return true;
}

void HSTGoto::AdvanceStep(bool justEntered)
{
    HSTLevel* level = GetLevel();
    // An actor that may not move keeps its timer, next tile and finished_ unchanged; a running
    // cutscene overrides the hold.
    if (!CanMove() && !(level && level->IsInCutscene())) return;
    stepTimer_.remaining = stepTimer_.duration;
    HSTTile* tile = path_ ? path_->GetCurrentTile() : nullptr;
    const bool arrived = tile == nullptr;
    if (!arrived) {
        nextX_ = tile->GetX();
        nextY_ = tile->GetY();
        // The path moves on as soon as its tile is copied, so during a step its current tile is
        // the one after nextX_, nextY_. EndOnNextTile relies on this when it empties the path.
        path_->Advance();
    } else {
        // Next becomes the actor's own tile, which EndOnNextTile reads as no step being under way,
        // and which makes the offset for the facing below 0, 0.
        nextX_ = actor_->GetTileX();
        nextY_ = actor_->GetTileY();
        finished_ = true;
        // The tile hears the actor once: a walk's last step has already told it (a trigger would
        // fire twice); a walk that took no step arrives where it stands and tells it here.
        HSTTile* here = level && !justEntered ? level->GetTile(nextX_, nextY_) : nullptr;
        if (here) here->NotifyLogic(actor_);
        StopFootsteps();
    }
    // The facing comes from the offset to the next tile: from (4, 2) to (5, 2) it is that of (1,
    // 0). The actor's tile must therefore be up to date before this point.
    const std::string facing = HSTObj::FacingName(static_cast<float>(nextX_ - actor_->GetTileX()),
                                                  static_cast<float>(nextY_ - actor_->GetTileY()));
    if (arrived) actor_->SetAnimation(facing + "_idle1", false, false);
    else actor_->SetAnimation(facing + "_walk", true, false);
}

void HSTGoto::EndOnNextTile()
{
    // Standing on a tile (no step under way), she stops at once.
    if (!path_ || (nextX_ == actor_->GetTileX() && nextY_ == actor_->GetTileY())) {
        finished_ = true;
        return;
    }
    // The target moves along with the shortened walk, so code that compares it with the actor's
    // place sees where the walk really ends.
    SetTarget(nextX_, nextY_);
    // No tile left: the step under way is the last one.
    path_->Solve(nullptr, nullptr);
}

void HSTGoto::Tick(float frameTime)
{
    // OnStart has already finished a walk without a path, so there is nothing to move.
    if (!path_) return;
    HSTLevel* level = GetLevel();
    const float now = level->GetNow();
    float t = frameTime;
    if (ticked_) {
        // Time is measured on the level's clock and scaled, so slow or fast motion changes the
        // walking speed; a paused level yields 0 and the loop below does not run.
        t = level->IsPaused() ? 0.0f : level->GetTimeScale() * (now - lastTime_);
        // The clock keeps running while the level is paused and its objects are not ticked:
        // a tick far behind the clock walks only its own frame, so nobody jumps after a pause.
        if (t > frameTime + kClockLeadSeconds) t = frameTime;
    }
    ticked_ = true;
    lastTime_ = now;
    audio::Audio& sound = audio::Audio::Get();
    while (t > 0.0f) {
        // A t of 0.025 runs as slices of 0.01, 0.01 and 0.005, so a long frame can complete
        // several steps and still enter every tile on the way.
        stepTimer_.Tick(std::min(t, kSliceSeconds));
        // The sound is started again whenever its channel has run out, which keeps it going for
        // the whole walk; a handle of 0 means none has been started.
        if (footstepsOn_ && !footstepSound_.empty() && (soundHandle_ == 0 || !sound.IsChannelPlaying(soundHandle_))) {
            soundHandle_ = sound.PlaySound(footstepSound_, 1.0f, 0.0f);
        }
        actor_->SetTileBetween(actor_->GetTileX(), actor_->GetTileY(), nextX_, nextY_, stepTimer_.GetProgress());
        if (stepTimer_.remaining < 0.0f) {
            // The order matters: the actor must stand on the new tile before its logic is told and
            // before AdvanceStep works out the next facing from the actor's position. Passing true
            // keeps an arrival from telling the logic again.
            actor_->SetTile(nextX_, nextY_);
            if (HSTTile* tile = level->GetTile(nextX_, nextY_)) tile->NotifyLogic(actor_);
            AdvanceStep(true);
            // Arrived: the rest of a long frame must not step onto the same tile again and
            // tell its logic twice (a door trigger there would fire once more).
            if (finished_) break;
        }
        t -= kSliceSeconds;
    }
}

void HSTGoto::DebugDraw(const math::Vec2& cameraOffset, float zoom)
{
    if (path_ && IsDebugFlagOn(DRAW_PATHS)) path_->DebugDraw(cameraOffset, zoom);
}

void HSTGoto::Pause()
{
    // Saved first, because StopFootsteps clears footstepsOn_.
    footstepsWereOn_ = footstepsOn_;
    StopFootsteps();
}

void HSTGoto::Resume()
{
    // Only the flag comes back; the next Tick finds no channel and starts the sound. Footsteps
    // that were off before the pause stay off.
    if (footstepsWereOn_) footstepsOn_ = true;
}

void HSTGoto::StopFootsteps()
{
    // The flag goes down together with the channel, or the next slice in Tick would start the
    // sound again.
    footstepsOn_ = false;
    if (soundHandle_ != 0) {
        audio::Audio::Get().StopChannel(soundHandle_);
        soundHandle_ = 0;
    }
}

void HSTGoto::ReleasePath()
{
    if (!path_) return;
    // The graph owns the path; a graph built since then does not hold it and leaves it alone.
    if (HSTLevel* level = GetLevel(); level && level->GetGraph()) level->GetGraph()->DestroyPath(path_);
    path_ = nullptr;
}

// ---- Targets ----------------------------------------------------------------------------------

void HSTGoPos::DescribeParams()
{
    HSTGoto::DescribeParams();
    GoAddParam(params_info_, "Tile x", "integer", false);
    GoAddParam(params_info_, "Tile y", "integer", false);
}

bool HSTGoPos::Init(const std::string& params, HSTObj* object)
{
    HSTGoto::Init(params, object);
    if (!GoReadTwoIntegers(params, targetX_, targetY_)) {
        // The target is still the previous one here, so the failure is reported instead of walking
        // to it.
        LOG_MSG(MSG_BADDATA) << "go_pos[x,y] needs two parameters.";
        return false;
    }
    return true;
}

void HSTGoRelPos::DescribeParams()
{
    HSTGoto::DescribeParams();
    GoAddParam(params_info_, "Tiles right", "integer", false);
    GoAddParam(params_info_, "Tiles down", "integer", false);
}

bool HSTGoRelPos::Init(const std::string& params, HSTObj* object)
{
    HSTGoto::Init(params, object);
    int32_t dx = 0;
    int32_t dy = 0;
    if (!GoReadTwoIntegers(params, dx, dy)) {
        LOG_MSG(MSG_BADDATA) << "go_rel_pos[x,y] needs two parameters.";
        return false;
    }
    // The offset counts from where the actor stands during Init: at (4, 7), "-1, 2" gives (3, 9),
    // even if the actor has moved by the time the walk starts.
    SetTarget(actor_->GetTileX() + dx, actor_->GetTileY() + dy);
    return true;
}

void HSTGotoProp::DescribeParams()
{
    HSTGoto::DescribeParams();
    GoAddParam(params_info_, "Prop logic or prop name", "prop", false);
}

bool HSTGotoProp::Init(const std::string& params, HSTObj* object)
{
    HSTGoto::Init(params, object);
    HSTLevel* level = GetLevel();
    if (!level) return false;
    std::vector<HSTProp*> props;
    // The parameter is tried as a logic first; only when no prop has that logic is it taken as a
    // prop name, after the controller has resolved a choice.
    level->FindPropsByLogic(num::HashedName(params), props);
    if (props.empty()) {
        const HSTController* controller = level->GetController();
        const std::string name = controller ? controller->ResolvePropChoice(params) : params;
        level->FindProps(num::HashedName(name), props, true);
    }
    if (props.empty()) return false;
    // The list is known not to be empty here, which the modulo needs. With 3 props, a random 7
    // picks index 1.
    const HSTProp* prop = props[static_cast<size_t>(num::Rand15()) % props.size()];
    int32_t x = prop->GetTileX();
    int32_t y = prop->GetTileY();
    // The actor's logics get to change the tile before it becomes the target.
    actor_->AdjustTargetByLogics(object_, x, y);
    SetTarget(x, y);
    return true;
}

void HSTGotoActor::DescribeParams()
{
    HSTGoto::DescribeParams();
    GoAddParam(params_info_, "Actor", "actor", false);
    GoAddParam(params_info_, "Tiles right", "integer", true);
    GoAddParam(params_info_, "Tiles down", "integer", true);
}

bool HSTGotoActor::Init(const std::string& params, HSTObj* object)
{
    HSTGoto::Init(params, object);
    const std::vector<std::string> items = num::SplitNamesToVector(params);
    if (items.empty()) {
        LOG_MSG(MSG_BADDATA) << "No target actor specified for go_actor?";
        return false;
    }
    HSTLevel* level = GetLevel();
    HSTActor* other = level ? level->FindActor(num::HashedName(items[0]), false) : nullptr;
    // A second lookup for an actor FindActor did not return; both are skipped without a level.
    if (!other && level) other = level->GetActor(num::HashedName(items[0]), false);
    if (!other) {
        LOG_MSG(MSG_BADDATA) << "Invalid actor for go_actor " << params;
        return false;
    }
    // Missing offsets count as 0, so a name followed by a single 1 targets the tile to the right
    // of that actor.
    int32_t x = other->GetTileX() + GoIntegerAt(items, 1);
    int32_t y = other->GetTileY() + GoIntegerAt(items, 2);
    actor_->AdjustTargetByLogics(object_, x, y);
    SetTarget(x, y);
    return true;
}

void HSTGotoHere::DescribeParams()
{
    HSTGoto::DescribeParams();
    GoAddParam(params_info_, "Tiles right", "integer", true);
    GoAddParam(params_info_, "Tiles down", "integer", true);
}

bool HSTGotoHere::Init(const std::string& params, HSTObj* object)
{
    HSTGoto::Init(params, object);
    const HSTProp* prop = object && object->IsProp() ? dynamic_cast<const HSTProp*>(object) : nullptr;
    HSTLevel* level = GetLevel();
    // Having no prop to walk to is not a failure: Init answers true with the action already
    // finished, and endedInInit_ makes OnStart return before it touches the actor's waypoint or
    // path.
    if (!prop || !level) {
        finished_ = true;
        endedInInit_ = true;
        return true;
    }
    int32_t x = prop->GetTileX();
    int32_t y = prop->GetTileY();
    // Customers keep the prop's own tile as the base, and so does any AccessDir that matches none
    // of the five names.
    if (!actor_->IsCustomer() && prop->GetInfo()) {
        const uint32_t access = static_cast<uint32_t>(prop->GetInfo()->AccessDir.GetHash());
        if (access == kGoAccessSide) x = GoNearestSide(*level, x, y);
        else if (access == kGoAccessUp) GoStepToAccess(*level, 0, -1, x, y);
        else if (access == kGoAccessDown) GoStepToAccess(*level, 0, 1, x, y);
        else if (access == kGoAccessLeft) GoStepToAccess(*level, -1, 0, x, y);
        else if (access == kGoAccessRight) GoStepToAccess(*level, 1, 0, x, y);
    }
    const std::vector<std::string> items = num::SplitNamesToVector(params);
    // The offset is added after the access search. For a prop at (6, 3) with access DOWN, (6, 4)
    // blocked and (6, 5) walkable, a parameter of "1" gives (7, 5).
    x += GoIntegerAt(items, 0);
    y += GoIntegerAt(items, 1);
    actor_->AdjustTargetByLogics(object_, x, y);
    SetTarget(x, y);
    return true;
}

bool HSTGoSpawn::Init(const std::string& params, HSTObj* object)
{
    HSTGoto::Init(params, object);
    interruptible_ = true;
    HSTLevel* level = GetLevel();
    const HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    // The stage's Actors list maps the actor's record to a waypoint index; a missing level, stage,
    // entry or waypoint each leads to the early end below.
    const num::IndexedName* entry = stage ? stage->Actors.Find(num::HashedName(actor_->GetData())) : nullptr;
    const HSTWP* waypoint = entry ? level->FindWaypoint(HSTWP::kBasic, entry->index) : nullptr;
    if (!waypoint) {
        finished_ = true;
        endedInInit_ = true;
        return true;
    }
    SetTarget(waypoint->GetTileX(), waypoint->GetTileY());
    return true;
}

void HSTGotoWP::DescribeParams()
{
    HSTGoto::DescribeParams();
    GoAddParam(params_info_, "Waypoint index", "integer", true);
}

bool HSTGotoWP::Init(const std::string& params, HSTObj* object)
{
    HSTGoto::Init(params, object);
    HSTLevel* level = GetLevel();
    if (!level) return false;
    const HSTWP* waypoint = nullptr;
    if (num::SplitNamesToVector(params).empty()) {
        const HSTLevel::WaypointList& list = level->GetWaypointList(kind_);
        // Without an index the choice is random among the waypoints of this kind; an empty list
        // leaves the pointer null and Init fails.
        if (!list.empty()) waypoint = list[static_cast<size_t>(num::Rand15()) % list.size()];
    } else {
        waypoint = level->FindWaypoint(kind_, num::ParseIntC(params));
    }
    if (!waypoint) return false;
    SetTarget(waypoint->GetTileX(), waypoint->GetTileY());
    return true;
}

// ---- Queues -----------------------------------------------------------------------------------

bool HSTQueue::Init(const std::string& params, HSTObj* object)
{
    queueWaypoint_ = nullptr;
    hasQueued_ = false;
    return HSTGotoWP::Init(params, object);
}

void HSTQueue::Tick(float frameTime)
{
    // The ordinary walk runs first, so the checks below see whether this tick brought the actor to
    // its place.
    HSTGotoWP::Tick(frameTime);
    if (interrupted_) return;
    if (finished_) hasQueued_ = true;
    if (!queueWaypoint_) return;
    HSTLevel* level = GetLevel();
    HSTWP* empty = level->FindLeastBusyQueue(num::HashedName(HSTWP::KindName(kind_)), true);
    // Only an actor behind the first in line changes queues, and only when MaySwitchQueue gives
    // its group precedence, so that not everyone waiting heads for the same free spot.
    if (empty && empty != queueWaypoint_ && !queueWaypoint_->IsFirstInQueue(actor_) && MaySwitchQueue()) {
        hasQueued_ = true;
        // The actor joins the new line before its spot is asked for, so the comparison below sees
        // a different place and starts the walk there.
        actor_->SetWaypoint(empty);
        queueWaypoint_ = empty;
    }
    int32_t x = 0;
    int32_t y = 0;
    queueWaypoint_->GetSpotFor(actor_, x, y);
    if (x != targetX_ || y != targetY_) {
        SetTarget(x, y);
        // Cleared before OnStart, because OnStart sets it again when there is no step to take.
        finished_ = false;
        OnStart();
    }
    // An arrival behind the first place does not end the action. The step timer then keeps running
    // on the actor's own tile and marks an arrival again after each step time, so one made while
    // standing first finally holds.
    if (!queueWaypoint_->IsFirstInQueue(actor_)) finished_ = false;
}

bool HSTQueue::MaySwitchQueue() const
{
    const HSTCustomerGroup* mine = actor_->GetCustomerGroup();
    if (!mine) return true;
    const HSTCustomerGroup* longest = nullptr;
    for (const auto& waypoint : GetLevel()->GetWaypointList(kind_)) {
        const std::vector<HSTObj*>& occupants = waypoint->GetOccupants();
        // Starts at 1 because whoever stands first in a line has no need to switch.
        for (size_t i = 1; i < occupants.size(); ++i) {
            const auto* other = dynamic_cast<const HSTActor*>(occupants[i]);
            const HSTCustomerGroup* group = other ? other->GetCustomerGroup() : nullptr;
            // The wait is the time the group has spent in its current state. With groups at 12 and
            // 30 seconds only the second may switch; on equal times the one found first keeps
            // precedence.
            if (group && (!longest || group->GetStateTime() > longest->GetStateTime())) longest = group;
        }
    }
    return !longest || longest == mine;
}

bool HSTGotoCashier::Init(const std::string& params, HSTObj* object)
{
    const HSTWP* waypoint = actor_->GetWaypoint();
    // An actor already holding a queue spot is refused, so it cannot line up twice.
    if (waypoint && static_cast<uint32_t>(waypoint->GetKind().GetHash()) == kGoQueueSpotKind) return false;
    hasQueued_ = false;
    // Goes straight to HSTGoto, past the waypoint choice of HSTGotoWP: the line is picked later,
    // in Tick, by how busy the queues are.
    return HSTGoto::Init(params, object);
}

bool HSTGotoCashier::OnStart()
{
    // On the first start CanMove is still false, so outside a cutscene the actor stays put until
    // JoinQueue calls this again with a line chosen.
    HSTGoto::OnStart();
    HSTLevel* level = GetLevel();
    // A level without queue spots would leave the actor waiting for good, so the action ends at
    // once.
    if (!level || level->GetWaypointList(HSTWP::kQueueSpot).empty()) finished_ = true;
    return true;
}

void HSTGotoCashier::Tick(float frameTime)
{
    // Ended from outside (her group has paid): no step further, no sign, no state.
    if (interrupted_) return;
    // Repeated every tick until a line has room. The bubble is shown only when the actor has no
    // order bubble yet, so it is not created anew each time.
    if (!queueWaypoint_) {
        HSTLevel* level = GetLevel();
        if (HSTWP* waypoint = level->FindLeastBusyQueue(num::HashedName(HSTWP::KindName(kind_)), false)) {
            JoinQueue(waypoint);
        } else if (!actor_->GetOrderBubble()) {
            actor_->ShowBubble({CashRegisterIcon(level->GetStage() ? level->GetStage()->Index : 0)});
        }
        HSTCustomerGroup* group = actor_->GetCustomerGroup();
        // Compared first, so the state is set once rather than on every tick of the wait.
        if (group && group->GetState() != num::HashedName(kGoWaitingInQueue)) group->SetState(kGoWaitingInQueue);
        // Without a line there is no walk to advance; when one has just been joined, the same tick
        // goes on to walk.
        if (!queueWaypoint_) return;
    }
    HSTQueue::Tick(frameTime);
}

void HSTGotoCashier::JoinQueue(HSTWP* waypoint)
{
    std::vector<HSTProp*> seats;
    GetLevel()->FindSeatsAtTile(actor_->GetTileX(), actor_->GetTileY(), seats);
    for (HSTProp* seat : seats) {
        if (HSTPropLogic* logic = seat->GetLogic()) {
            // Only the first seat with a logic is told that the actor has left.
            logic->OnActorLeft(actor_);
            break;
        }
    }
    // The pose parts are cleared before OnStart sets the walk animation.
    actor_->SetPoseSuffix(std::string());
    actor_->SetPosePrefix(std::string());
    // The waypoint is taken before its spot is asked for, and the spot becomes the target, so the
    // check in OnStart finds them equal and keeps the place in line.
    actor_->SetWaypoint(waypoint);
    int32_t x = 0;
    int32_t y = 0;
    waypoint->GetSpotFor(actor_, x, y);
    SetTarget(x, y);
    // Must be set before OnStart: CanMove depends on it, and AdvanceStep would otherwise return
    // without taking the first step.
    queueWaypoint_ = waypoint;
    OnStart();
    actor_->RemoveOrderBubble();
}

void HSTGotoCashier::OnFinish()
{
    if (interrupted_) return;
    HSTCustomerGroup* group = actor_->GetCustomerGroup();
    HSTController* controller = GetLevel() ? GetLevel()->GetController() : nullptr;
    // A group that already has a table keeps it, so when several members finish queuing only the
    // first one assigns a table.
    if (!group || group->GetTableGroup() || !controller) return;
    HSTTableGroup* table = controller->FindNearestFreeTableGroup(actor_);
    if (!table) return;
    group->SetTableGroup(table);
    // The actions queued behind this one are pointed at the new table, so they act on it rather
    // than on the object they were created with.
    for (HSTAction* action = next_; action; action = action->GetNext()) action->SetObject(table->table);
}

std::string HSTGotoCashier::CashRegisterIcon(int32_t stageIndex)
{
    // Stages 1 to 60 change set every ten and later ones every three, counting from 1 again: 10
    // gives 1, 11 gives 2, 60 gives 6, 61 gives 1 and 64 gives 2. The 0 passed when there is no
    // stage also gives 1, as -1 / 10 truncates to 0.
    const int32_t set = stageIndex < 61 ? (stageIndex - 1) / 10 + 1 : (stageIndex - 61) / 3 + 1;
    return "env" + std::to_string(set) + "_icon_cash_register";
}

// ---- Keywords ---------------------------------------------------------------------------------

void AddGoActionCreators(HSTActionCreatorMap& creators)
{
    // go_wp and go_exit share one class and differ only in the waypoint kind, which decides the
    // list that an index or a random pick refers to.
    creators["go_wp"] = [](HSTActor* a) -> HSTAction* { return new HSTGotoWP(a, HSTWP::kCutscene); };
    creators["go_pos"] = [](HSTActor* a) -> HSTAction* { return new HSTGoPos(a); };
    creators["go_rel_pos"] = [](HSTActor* a) -> HSTAction* { return new HSTGoRelPos(a); };
    creators["go_exit"] = [](HSTActor* a) -> HSTAction* { return new HSTGotoWP(a, HSTWP::kExits); };
    creators["go_here"] = [](HSTActor* a) -> HSTAction* { return new HSTGotoHere(a); };
    creators["go_cashier"] = [](HSTActor* a) -> HSTAction* { return new HSTGotoCashier(a); };
    creators["go_prop"] = [](HSTActor* a) -> HSTAction* { return new HSTGotoProp(a); };
    creators["go_spawn"] = [](HSTActor* a) -> HSTAction* { return new HSTGoSpawn(a); };
    creators["go_actor"] = [](HSTActor* a) -> HSTAction* { return new HSTGotoActor(a); };
}

} // namespace hst
