/*
 * Runs an actor in the level: its queue of scripted actions, the animated body with its skins,
 * speech bubbles, effects, glow and timed upgrades. Init builds everything from the actor's record
 * and bone rig; after that Tick drives it, updating the body, ticking the current action and then
 * letting RunQueue start the next. An action passes from queue_ to current_ to recent_, and the
 * actor owns it in all three places. Animation requests go through anim_, which picks the full
 * name, and are then carried over to body_. Drawing converts world positions to the screen with
 * the level's camera offset and zoom.
 */
#include "hst/world/hst_actor.h"
#include "hst/level/hst_draw_layers.h"

#include <algorithm>
#include <cstdlib>

#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/timer.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_action_go.h"
#include "hst/world/hst_action_list.h"
#include "hst/world/hst_actor_logic.h"
#include "hst/interface/hst_debug.h"
#include "hst/interface/hst_bubble.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/world/hst_util.h"
#include "scene/bones/vanim_data.h"
#include "text/font_manager.h"

namespace hst {


namespace {

constexpr num::ColorARGB kActorGlowColour = 0xFFFFD7B9;
constexpr float kActorGlowWidth = 0.008f;
constexpr num::ColorARGB kActorHighlightColour = 0xFF333333;
constexpr uint32_t kActorSelfHash = num::HashName("self");
// Attach nodes are in the body's pixels; every bubble, dialog and floater places itself in
// screen units, so all three convert alike.
math::Vec2 ActorNodeToScreenUnits(const math::Vec2& node)
{
    // On a screen 1024 pixels wide a node at x = 256 becomes 0.25, which can then be added to a
    // world position.
    return {node.x * gfx::GetInvScreenWidth(), node.y * gfx::GetInvScreenHeight()};
}

constexpr uint32_t kActorCustomerHash = num::HashName("customer");
constexpr uint32_t kActorInterruptPropHash = num::HashName("interrupt_prop");
constexpr uint32_t kActorGoHereHash = num::HashName("go_here");
constexpr uint32_t kActorSeatHash = num::HashName("seat");
constexpr uint32_t kActorCallbackHash = num::HashName(HSTActionCallback::kName);

// Looks for the words anywhere in the pose suffix, so a longer suffix that merely contains
// "sitting" also counts. LeaveSeat empties the suffix, which brings the shadow back when the actor
// gets up.
bool ActorPoseHidesShadow(const std::string& suffix)
{
    for (const char* word : {"sitting", "reclining", "bed"}) {
        if (suffix.find(word) != std::string::npos) return true;
    }
    return false;
}

// A rig entry name[x,y]: exactly one point, and not (0, 0).
bool ActorRigNode(const NameListRecord& entry, math::Vec2& out)
{
    // An entry such as top[12,-40] gives (12, -40). Any other number of values, or one that does
    // not begin with a number, is refused and leaves out untouched.
    if (entry.values.size() != 2) return false;
    float xy[2] = {0.0f, 0.0f};
    for (size_t i = 0; i < 2; ++i) {
        const char* text = entry.values[i].c_str();
        char* end = nullptr;
        xy[i] = std::strtof(text, &end);
        if (end == text) return false;
    }
    // Init sets every node to (0, 0) before it reads the rig, so that value stands for a node that
    // was not given.
    if (xy[0] == 0.0f && xy[1] == 0.0f) return false;
    out = math::Vec2(xy[0], xy[1]);
    return true;
}

// Once the application has begun to shut down, the game flow has taken the effect system and the
// cutscene player down with it.
bool ActorProgramShuttingDown()
{
    const GameApp* application = GameApp::GetInstance();
    return application && application->IsShuttingDown();
}

} // namespace

// ---- The list parser's view of the actor --------------------------------------------------

class HSTActor::ListHost : public HSTActionListHost {
public:
    ListHost(HSTActor& actor, HSTObj* object, const char* source) : actor_(actor), object_(object), source_(source) {}

    HSTActor* GetSelf() override { return &actor_; }
    HSTActor* FindContextActor(const std::string& name) override
    {
        HSTLevel* level = actor_.GetLevel();
        if (HSTActor* found = level->FindActor(num::HashedName(name), false)) return found;
        return level->GetActor(num::HashedName(name), false);
    }
    HSTAction* CreateAction(const std::string& keyword, HSTActor* context, const std::string& params) override
    {
        // Every action made from one list gets the same object, the one handed to AddActions,
        // whichever actor the action is for.
        return HSTAction::CreateFromName(keyword, context, params, object_);
    }
    void ClearActionQueue(HSTActor* context) override { context->ClearActionQueue(); }
    bool QueueActionSet(HSTActor* context, HSTAction* action, bool startsNewSet) override
    {
        return context->QueueActionSet(action, startsNewSet, source_);
    }
    void AppendToActionSet(HSTActor* context, HSTAction* head, HSTAction* action) override
    {
        context->AppendToActionSet(head, action, source_);
    }
    // Links the action behind the last one reachable from head, without putting it into any queue.
    // The walk has no bound, so the chain must not be circular.
    void ChainAction(HSTAction* head, HSTAction* action) override
    {
        HSTAction* last = head;
        while (last->GetNext()) last = last->GetNext();
        last->SetNext(action);
    }

private:
    HSTActor& actor_;
    HSTObj* object_;
    const char* source_;
};

// ---- What conditions read of the actor ----------------------------------------------------

class HSTActor::VariableSource : public HSTVariableSource {
public:
    explicit VariableSource(HSTActor& actor) : actor_(actor) {}

    // Statements go through the actor, so that a derived actor's variables count.
    bool EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant) override
    {
        return actor_.EvaluateVariable(variable, op, constant);
    }
    // The base class's own evaluation, used by HSTActor::EvaluateVariable. Calling the override
    // above from there would lead back to the actor and recurse without end.
    bool EvaluateOwn(const std::string& variable, const std::string& op, const std::string& constant)
    {
        return HSTVariableSource::EvaluateVariable(variable, op, constant);
    }

    bool TestAction(const std::string& keyword, const std::string& params, bool& value) override
    {
        // The tested action gets the running action's object, so a condition asks about the same
        // thing the actor is busy with.
        HSTObj* object = actor_.current_ ? actor_.current_->GetObject() : nullptr;
        HSTAction* action = HSTAction::CreateFromName(keyword, &actor_, params, object);
        if (!action) return false;
        // The test really starts the action and takes the result of OnStart as the answer. Marking
        // it interrupted and ticking it once with no time lets it wind down before it is deleted;
        // it never enters the queue or becomes current_.
        value = action->OnStart();
        action->MarkInterrupted();
        action->Tick(0.0f);
        delete action;
        return true;
    }
    std::string GetRecordName() override { return actor_.info_.Name.GetName(); }
    std::string GetStateName() override { return actor_.anim_.state.GetName(); }
    bool HasCustomerGroup() override { return actor_.GetCustomerGroup() != nullptr; }
    std::string GetCustomerGroupState() override
    {
        HSTCustomerGroup* group = actor_.GetCustomerGroup();
        return group ? group->GetState().GetName() : std::string();
    }
    bool IsSeated() override
    {
        HSTCustomerGroup* group = actor_.GetCustomerGroup();
        // A group counts as seated when its table group has at least one seat; the actor's own
        // tile is not looked at.
        return group && group->GetTableGroup() && !group->GetTableGroup()->seats.empty();
    }
    bool IsPrimaryCustomer() override
    {
        HSTCustomerGroup* group = actor_.GetCustomerGroup();
        return group && group->GetLeader() == &actor_;
    }
    bool IsQueueEmpty() override { return actor_.queue_.empty(); }
    bool IsQueueEmptyOfCallbacks() override
    {
        // True for an empty queue, or when every waiting action is a callback for the same object
        // as the running action. With no running action the objects are not compared and the names
        // alone decide.
        for (const HSTAction* action : actor_.queue_) {
            if (static_cast<uint32_t>(action->GetName().GetHash()) != kActorCallbackHash) return false;
            if (actor_.current_ && action->GetObject() != actor_.current_->GetObject()) return false;
        }
        return true;
    }
    // The count is the logic value of the prop the running action works on. Without a running
    // action, a prop or a logic on it there is no answer, and count stays as it was.
    bool GetRefillItemCount(int32_t& count) override
    {
        HSTProp* prop = CurrentProp();
        HSTPropLogic* logic = prop ? prop->GetLogic() : nullptr;
        if (!logic) return false;
        count = logic->GetValue();
        return true;
    }
    bool GetReferencedPropState(std::string& state) override
    {
        HSTProp* prop = nullptr;
        // For a customer the prop meant is the group's table. A group that has no table group yet
        // gives no answer, even if the running action has a prop of its own; the action's prop is
        // used just for actors outside any group.
        if (HSTCustomerGroup* group = actor_.GetCustomerGroup()) {
            if (group->GetTableGroup()) prop = group->GetTableGroup()->table;
        } else {
            prop = CurrentProp();
        }
        if (!prop) return false;
        state = prop->GetState().GetName();
        return true;
    }
    // The level's own variables are answered by the level once it offers them.
    bool EvaluateLevelVariable(const std::string& variable, const std::string& op, const std::string& constant) override
    {
        return actor_.level_->EvaluateVariable(variable, op, constant);
    }

private:
    HSTProp* CurrentProp() const
    {
        HSTObj* object = actor_.current_ ? actor_.current_->GetObject() : nullptr;
        return object && object->IsProp() ? dynamic_cast<HSTProp*>(object) : nullptr;
    }

    HSTActor& actor_;
};

// ---- Construction -------------------------------------------------------------------------

HSTActor::HSTActor(HSTLevel* level)
    : HSTObj(level), anim_([this](const std::string& fullName) { return AnimationExists(fullName); })
{
    shadow_.Setup("shadow");
    floater_.reset(HSTConfig::Instance().CreateFloater());
}

HSTActor::~HSTActor()
{
    // Effects are stopped and the level and waypoint told first, while the actor is still whole.
    // The actions in current_, queue_ and recent_ are three separate sets, so each is deleted
    // once.
    StopAllFX();
    level_->OnObjectRemoved(this);
    SetWaypoint(nullptr);
    delete current_;
    current_ = nullptr;
    logics_.clear();
    bubble_.reset();
    dialog_.reset();
    partSkins_.clear();
    DeleteQueue();
    for (HSTAction* action : recent_) delete action;
    recent_.clear();
    floater_.reset();
    // A cutscene line waits for its actors; one that goes away must not keep it waiting.
    if (!ActorProgramShuttingDown() && level_->IsInCutscene()) level_->GetCutsceneManager()->OnEndCSLine(this);
}

void HSTActor::DeleteQueue()
{
    // The queue is emptied before the first delete, so code reached from an action's destructor
    // finds no pointers to actions that are already gone.
    std::vector<HSTAction*> queue = std::move(queue_);
    queue_.clear();
    for (HSTAction* action : queue) delete action;
}

// Sets the actor up from the record named by data, and may be called again on a live actor. Old
// actions, skins and nodes are dropped first, then the record is copied, the rig applied, the idle
// animation started and finally the logics created. An unknown name returns false after the old
// state has been cleared, with info_ left as it was.
bool HSTActor::Init(const std::string& data)
{
    // Re-initialising takes back what the timed upgrades gave before they go, so no effect
    // outlives its entry (the record copied below restores only the record's own fields).
    while (!timedUpgrades_.empty()) EndTimedUpgrade(timedUpgrades_.size() - 1);
    anim_.posePrefix.clear();
    anim_.poseSuffix.clear();
    doneUserData_ = nullptr;
    doneCallback_ = nullptr;
    startDelay_ = 0.0f;
    delete current_;
    current_ = nullptr;
    DeleteQueue();
    partSkins_.clear();
    for (HSTAction* action : recent_) delete action;
    recent_.clear();

    anim_.currentAnimation = num::HashedName();
    anim_.loop = false;
    anim_.walkSpeedFactor = 1.0f;
    anim_.flipMemory = {};
    anim_.forceFlip = false;
    if (floater_) floater_->ClearAll();
    for (auto& kind : anim_.attachNodes) {
        for (math::Vec2& node : kind) node = math::Vec2(0.0f, 0.0f);
    }

    HSTObj::Init(data);
    const HSTActorInfo* info = HSTActorData::Instance().Find(data);
    if (!info) return false;
    info_ = *info;
    // The list belongs to the old copy of the record. The new copy has none of those effects in
    // it, so TakeLastingUpgrade must be able to grant each of them again, and it has to be emptied
    // before the effects are applied below.
    lastingUpgrades_.clear();
    // Play start gives the actors present then the bought effects; one set up or reset during
    // play takes them itself, on its fresh copy.
    if (level_->IsInPlayMode()) HSTUpgradeSystem::Instance().ApplyActorEffects(this);
    customer_ = info_.Groups.ContainsHash(static_cast<int32_t>(kActorCustomerHash));
    anim_.animationSpeedScale = info_.AnimationSpeedScale;

    bodyParts_.clear();
    anim_.animationBase.clear();
    if (const HSTBoneRigInfo* rig = HSTBoneRigData::Instance().Find(info_.BoneRig)) {
        // Skins are set before the first SetAnimation, because that is where RefreshPartNames
        // hands each part its texture suffix. An empty suffix in the record marks the group as not
        // enabled.
        ApplyRigParts("Skin", rig->SkinGroup, info_.SkinPost, !info_.SkinPost.empty());
        ApplyRigParts("Hair", rig->HairGroup, info_.HairPost, !info_.HairPost.empty());
        ApplyRigParts("Top", rig->TopGroup, info_.TopPost, !info_.TopPost.empty());
        ApplyRigParts("Legs", rig->LegsGroup, info_.LegsPost, !info_.LegsPost.empty());
        anim_.animationBase = rig->BaseAnim;
        // The legs are left out on purpose of what RenderBodyPartsOnly draws: skin, hair and top
        // make up the list.
        for (const num::HashedNameList* group : {&rig->SkinGroup, &rig->HairGroup, &rig->TopGroup}) {
            bodyParts_.insert(bodyParts_.end(), group->begin(), group->end());
        }
        // With sides set, the entries top, left and right are read; without it, just center. Other
        // names and unusable points are passed over, leaving that node at (0, 0).
        const auto placeNodes = [](const NameListRecords& entries, math::Vec2* nodes, bool sides) {
            static const num::HashedName kTop("top");
            static const num::HashedName kLeft("left");
            static const num::HashedName kRight("right");
            static const num::HashedName kCenter("center");
            for (const NameListRecord& entry : entries) {
                math::Vec2 point;
                if (!ActorRigNode(entry, point)) continue;
                if (sides && entry.name == kTop) nodes[HSTActorAnim::ATTACH_TOP] = point;
                if (sides && entry.name == kLeft) nodes[HSTActorAnim::ATTACH_LEFT] = point;
                if (sides && entry.name == kRight) nodes[HSTActorAnim::ATTACH_RIGHT] = point;
                if (!sides && entry.name == kCenter) nodes[HSTActorAnim::ATTACH_CENTER] = point;
            }
        };
        placeNodes(rig->BubbleNodes, anim_.attachNodes[HSTActorAnim::ATTACH_BUBBLE], true);
        placeNodes(rig->DialogNodes, anim_.attachNodes[HSTActorAnim::ATTACH_DIALOG], true);
        placeNodes(rig->FloaterNodes, anim_.attachNodes[HSTActorAnim::ATTACH_FLOATER], false);
    }

    // Forced, since currentAnimation was emptied above and the body must take the new record's
    // rig. The tick with no time then brings the body and the queue into a first valid state
    // before anything is drawn.
    SetAnimation(GetIdleAnimation(), true, true);
    Tick(0.0f);

    logics_.clear();
    // In the editor the actor gets no logics, so it stands idle and does not react to clicks or
    // used props through them.
    if (!level_->IsEditing()) {
        for (const num::NamedValue& entry : info_.Logic) {
            if (entry.name.GetName().empty()) continue;
            if (HSTActorLogic* logic = HSTActorLogic::CreateFromName(entry.name.GetName(), this, entry.value)) {
                logics_.emplace_back(logic);
            }
        }
    }
    waypoint_ = nullptr;
    glow_ = false;
    return true;
}

bool HSTActor::IsInGroup(uint32_t groupHash) const
{
    return info_.Groups.ContainsHash(static_cast<int32_t>(groupHash));
}

// Asks the controller each time instead of keeping a pointer, so the answer follows changes of the
// group. Null when the level has no controller or the actor is in no group.
HSTCustomerGroup* HSTActor::GetCustomerGroup() const
{
    HSTController* controller = level_->GetController();
    return controller ? controller->FindCustomerGroupOfActor(this) : nullptr;
}

// ---- Per frame ----------------------------------------------------------------------------

void HSTActor::Tick(float frameTime)
{
    rendered_ = false;
    // A start delay holds back everything below, the animation included. With 0.5 seconds left and
    // frames of 0.2, three frames are swallowed: the third takes the delay below zero but still
    // returns, and the fourth runs normally.
    if (startDelay_ > 0.0f) {
        startDelay_ -= frameTime;
        return;
    }
    if (floater_) floater_->Tick(frameTime);
    // Waiting actions count as busy too. Just one of the two times runs at any moment, and the
    // other is put back to zero.
    if (current_ || !queue_.empty()) {
        idleTime_ = 0.0f;
        busyTime_ += frameTime;
    } else {
        idleTime_ += frameTime;
        busyTime_ = 0.0f;
    }

    // The body reports when its time has left the animation. This comes before the action's own
    // tick, so an action that ends with its animation can finish in the same frame.
    const bool inside = body_.Update(frameTime);
    if (!body_.HasAnimation() || !inside) OnAnimationComplete();

    if (current_) {
        current_->Tick(frameTime);
        // Tested again because the action's Tick may have changed current_. Likewise FinishAction
        // runs logics and a callback that may set another action, so current_ is cleared just when
        // it is still the finished one.
        if (current_ && current_->IsFinished()) {
            HSTAction* done = current_;
            FinishAction(done);
            if (current_ == done) current_ = nullptr;
        }
    }

    // Old actions are deleted here and not in FinishAction, whose callers still use the pointer
    // after it returns. Several can pile up in one frame, as RunQueue may finish a row of instant
    // actions; the oldest go first.
    while (recent_.size() > kRecentActions) {
        delete recent_.front();
        recent_.erase(recent_.begin());
    }

    if (!effects_.empty()) {
        vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
        effects_.erase(std::remove_if(effects_.begin(), effects_.end(),
                                      [&vfx](const vfx::SFXHandle& handle) { return vfx.IsDone(handle); }),
                       effects_.end());
    }

    for (auto& logic : logics_) logic->Tick(frameTime);

    if (bubble_) {
        math::Vec2 node;
        GetAttachNodePosition(HSTActorAnim::ATTACH_BUBBLE, HSTActorAnim::ATTACH_TOP, node);
        // The anchor is in screen space: the node in screen units plus the body's world position,
        // less the camera, times zoom. That is why RenderOverlay draws the bubble with no offset
        // and a zoom of 1.
        bubble_->anchor = (ActorNodeToScreenUnits(node) + body_.position - level_->GetCameraOffset()) * level_->GetZoom();
        // The zoom alone would drop the size an alert gave its bubble at the first frame.
        bubble_->scale = level_->GetZoom() * bubble_->sizeFactor;
        bubble_->Tick(frameTime);
        // An actor's own bubble has no patience to show; a customer's hearts are on its group's.
        bubble_->SetHearts(0, 0.0f);
        if (bubble_->IsFinished()) bubble_.reset();
    }

    if (dialog_) {
        const int32_t side = dialog_->GetSide();
        const int32_t index = side == HSTDialogBubble::kSideLeft    ? HSTActorAnim::ATTACH_LEFT
                              : side == HSTDialogBubble::kSideRight ? HSTActorAnim::ATTACH_RIGHT
                                                                    : HSTActorAnim::ATTACH_TOP;
        math::Vec2 node;
        const bool found = GetAttachNodePosition(HSTActorAnim::ATTACH_DIALOG, index, node);
        dialog_->Tick(frameTime);
        // The dialog gets a world position, unlike the bubble, because its Render applies the
        // camera and zoom itself. The last argument tells it that no node was found for its side.
        dialog_->Place(ActorNodeToScreenUnits(node) + position_, !found);
        if (dialog_->IsDone()) dialog_.reset();
    }

    // Comes after the current action's tick, so a follower starts in the frame its predecessor
    // ends, without a gap. It gets its own first Tick in the next frame.
    if (!current_) RunQueue();

    shadow_.Load(frameTime);

    // A duration of 0 means a glow without a time limit, which lasts until SetGlow turns it off.
    if (glow_ && glowCounter_.duration != 0.0f) {
        glowCounter_.Tick(frameTime);
        if (glowCounter_.remaining < 0.0f) {
            glow_ = false;
            glowCounter_ = math::Counter();
        }
    }

    if (!level_->IsPaused()) {
        // Backwards, because EndTimedUpgrade erases the entry. If index 1 of three ends, the old
        // index 2 moves into its place, and it has already been ticked this frame.
        for (size_t i = timedUpgrades_.size(); i-- > 0;) {
            timedUpgrades_[i].counter.Tick(frameTime);
            if (timedUpgrades_[i].counter.remaining < 0.0f) EndTimedUpgrade(i);
        }
    }

    HSTObj::Tick(frameTime);
}

// Closes an action in a fixed order: its own OnFinish, the logics, the seat at the tile reached,
// and last the done callback. recent_ takes ownership before the callback, so the pointer given
// out is still valid there. The caller must clear current_ itself.
void HSTActor::FinishAction(HSTAction* action)
{
    if (!action) return;
    action->OnFinish();
    const bool moved = action->MovesActor();
    for (auto& logic : logics_) {
        logic->OnActionFinished(action);
        if (moved) logic->OnArrived();
    }
    if (moved) OccupySeatAtTile();
    recent_.push_back(action);
    if (doneUserData_ || doneCallback_) {
        if (doneCallback_) doneCallback_(doneUserData_, this, action->GetObject(), action);
    }
}

void HSTActor::OnAnimationComplete()
{
    // Worked out before anyone is asked, since OnAnimationEnd may start another animation and
    // change anim_. The running action is asked first, then the logics in order until one claims
    // the end; if none does, the loop repeats or the idle animation follows.
    std::string next =
        anim_.loop && !anim_.currentAnimation.IsEmpty() ? anim_.currentAnimation.GetName() : GetIdleAnimation();
    bool chosen = current_ && current_->OnAnimationEnd();
    for (auto& logic : logics_) {
        if (chosen) break;
        chosen = logic->OnAnimationEnd();
    }
    if (chosen) next.clear();
    // After a one-shot the idle animation is played with loop still false. At its end this method
    // picks the idle animation afresh, so the actor goes on idling all the same.
    if (!next.empty()) SetAnimation(next, anim_.loop, true);
}

// ---- The queue ----------------------------------------------------------------------------

void HSTActor::RunQueue()
{
    // Instant actions are started and finished one after another in a single call. With two
    // callbacks and a walk waiting, all three start in this frame and the loop stops at the walk,
    // which stays in current_.
    while (!current_ && !queue_.empty()) {
        current_ = queue_.front();
        queue_.erase(queue_.begin());
        HSTAction* action = current_;
        // An action that was paused before its turn came round again goes on from where it was;
        // OnStart would begin it anew.
        if (action->IsPaused()) {
            action->Resume();
        } else if (!action->OnStart()) {
            // The rest of its set never starts.
            HSTAction* next = action->GetNext();
            // The link is cut before the followers are deleted, so the failed action, which lives
            // on in recent_ once finished, does not point at freed memory.
            action->SetNext(nullptr);
            while (next) {
                HSTAction* after = next->GetNext();
                if (!EraseFromQueue(next)) break;
                delete next;
                next = after;
            }
        }
        // Starting an action can change current_. If it did, this action is not timed or finished
        // here, and the loop looks at the new state.
        if (current_ != action) continue;
        action->SetStartTime(util::Timer::GetTime());
        // LeaveSeat finds the seat by the actor's present tile, so it belongs at the start of a
        // move and not at its end.
        if (action->MovesActor() && MoveLeavesSeat(*action)) LeaveSeat();
        if (!action->IsFinished()) break;
        FinishAction(action);
        if (current_ == action) current_ = nullptr;
    }
}

// Tells whether a starting move takes the actor off its tile. For "go_here" to a seat the seat's
// use tile counts: an actor at (4, 7) sent to a seat used from (4, 7) stays seated and keeps its
// pose. Any other target of "go_here" counts as leaving.
bool HSTActor::MoveLeavesSeat(HSTAction& action) const
{
    if (static_cast<uint32_t>(action.GetName().GetHash()) != kActorGoHereHash) {
        // A walk that goes nowhere, or may not move yet, keeps the actor seated.
        const auto* walk = dynamic_cast<const HSTGoto*>(&action);
        if (!walk) return true;
        return (walk->GetTargetX() != tileX_ || walk->GetTargetY() != tileY_) && walk->CanMove();
    }
    HSTObj* object = action.GetObject();
    if (!object || !object->IsProp()) return true;
    auto* prop = dynamic_cast<HSTProp*>(object);
    HSTPropLogic* logic = prop ? prop->GetLogic() : nullptr;
    if (!logic || static_cast<uint32_t>(logic->GetName().GetHash()) != kActorSeatHash) return true;
    int32_t x = 0;
    int32_t y = 0;
    logic->GetUseTile(x, y);
    return x != tileX_ || y != tileY_;
}

void HSTActor::LeaveSeat()
{
    std::vector<HSTProp*> seats;
    CollectSeatsAtTile(tileX_, tileY_, seats);
    // The first seat at the tile that has a logic is told, and no further one, matching
    // OccupySeatAtTile. The pose texts are emptied even if there was no seat, so no sitting pose
    // is carried along on the walk.
    for (HSTProp* seat : seats) {
        if (HSTPropLogic* logic = seat->GetLogic()) {
            logic->OnActorLeft(this);
            break;
        }
    }
    anim_.posePrefix.clear();
    anim_.poseSuffix.clear();
}

void HSTActor::OccupySeatAtTile()
{
    std::vector<HSTProp*> seats;
    CollectSeatsAtTile(tileX_, tileY_, seats);
    for (HSTProp* seat : seats) {
        if (HSTPropLogic* logic = seat->GetLogic()) {
            logic->OnActorSeated(this);
            return;
        }
    }
}

void HSTActor::CollectSeatsAtTile(int32_t x, int32_t y, std::vector<HSTProp*>& out) const
{
    level_->FindSeatsAtTile(x, y, out);
}

// Takes the action out of the queue without deleting it; ownership goes to the caller. False means
// it was not waiting there, and the caller must then not delete it.
bool HSTActor::EraseFromQueue(const HSTAction* action)
{
    auto it = std::find(queue_.begin(), queue_.end(), action);
    if (it == queue_.end()) return false;
    queue_.erase(it);
    return true;
}

HSTAction* HSTActor::AddActions(const std::string& list, HSTObj* object, bool nested, const char* source)
{
    ListHost host(*this, object, source);
    return hst::AddActions(host, list, nested);
}

// Puts an action at the end of the queue and takes ownership. With startsNewSet false it is linked
// to the last waiting action, so that if that one fails to start, RunQueue drops this one with it.
// A null action is refused.
bool HSTActor::QueueActionSet(HSTAction* action, bool startsNewSet, const char* source)
{
    if (!action) return false;
    // This action works at once, whatever is waiting. It is started and deleted here, so the
    // caller must not use the pointer afterwards; its start result becomes the return value.
    if (static_cast<uint32_t>(action->GetName().GetHash()) == kActorInterruptPropHash) {
        const bool started = action->OnStart();
        delete action;
        return started;
    }
    // New work cuts short a running action that allows it. It is just marked, and leaves through
    // Tick once it reports that it has finished.
    if (current_ && current_->IsInterruptible()) current_->MarkInterrupted();
    if (!startsNewSet && !queue_.empty()) queue_.back()->SetNext(action);
    action->SetSource(source);
    queue_.push_back(action);
    return true;
}

// Adds an action at the end of head's set, not at the end of the queue. With a, b, c waiting and a
// linked to b, adding d to a gives a, b, d, c. Without a head the action goes to the very front,
// linked to nothing. The action is owned here from the call on, even if it is dropped.
void HSTActor::AppendToActionSet(HSTAction* head, HSTAction* action, const char* source)
{
    if (!action) return;
    if (static_cast<uint32_t>(action->GetName().GetHash()) == kActorInterruptPropHash) {
        action->OnStart();
        delete action;
        return;
    }
    if (head) {
        auto at = std::find(queue_.begin(), queue_.end(), head);
        if (at == queue_.end()) {
            // Nobody else holds it: a dropped action is deleted, not leaked.
            delete action;
            return;
        }
        HSTAction* last = head;
        // The step count bounds the walk, so links that form a circle cannot hang it.
        for (size_t steps = 0; last->GetNext() && steps < queue_.size(); ++steps) last = last->GetNext();
        auto lastAt = std::find(queue_.begin(), queue_.end(), last);
        // The last linked action may already have left the queue; the new one then goes right
        // behind head.
        if (lastAt == queue_.end()) lastAt = at;
        last->SetNext(action);
        queue_.insert(lastAt + 1, action);
    } else {
        queue_.insert(queue_.begin(), action);
    }
    // The new action ends the set, so an older link it may carry is removed.
    action->SetNext(nullptr);
    action->SetSource(source);
}

void HSTActor::RunActionList(const std::vector<HSTAction*>& list, HSTAction* anchor, const char* source)
{
    if (list.empty()) return;
    if (current_ && current_->IsInterruptible()) current_->MarkInterrupted();
    // Makes the list one set, so a failed start drops what follows it in the list. The last action
    // is not linked to whatever stands behind it in the queue, which therefore survives such a
    // failure.
    for (size_t i = 0; i + 1 < list.size(); ++i) list[i]->SetNext(list[i + 1]);

    size_t at = queue_.size();
    if (anchor) {
        auto found = std::find(queue_.begin(), queue_.end(), anchor);
        // An anchor that is already running is no longer in the queue, so the search starts at the
        // front. With b and c waiting and the anchor linked to b, the loop below moves the place
        // from 0 to 1 and the list lands between b and c.
        at = found == queue_.end() ? 0 : static_cast<size_t>(found - queue_.begin()) + 1;
        // Past the rest of the anchor's set; bounded, so that a linked circle cannot hang.
        HSTAction* next = anchor->GetNext();
        for (size_t steps = 0; next && steps <= queue_.size(); ++steps, next = next->GetNext()) {
            auto it = std::find(queue_.begin(), queue_.end(), next);
            if (it != queue_.end()) at = std::max(at, static_cast<size_t>(it - queue_.begin()) + 1);
        }
    }
    for (HSTAction* action : list) {
        action->SetSource(source);
        // The index rises with each insertion, which keeps the list in its own order.
        queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(at++), action);
    }
}

// Puts one action at the front, to run next. The running action is not marked interrupted, and no
// links are made.
void HSTActor::InsertActionSet(HSTAction* action, const char* source)
{
    if (!action) return;
    action->SetSource(source);
    queue_.insert(queue_.begin(), action);
}

void HSTActor::RemoveActionSet(HSTAction* first)
{
    if (std::find(queue_.begin(), queue_.end(), first) == queue_.end()) {
        LOG_MSG(MSG_ERROR)
            << "Couldn't delete action set from queue; first action was not found. Execution sequence will be wonky.";
        return;
    }
    // The running action would otherwise keep a link to an action that is deleted just below.
    if (current_ && current_->GetNext() == first) current_->SetNext(nullptr);
    // By identity: an inserted list may stand between the set's actions. A link leading out
    // of the queue ends the walk, since the queue owns only what it holds.
    for (HSTAction* action = first; action;) {
        HSTAction* next = action->GetNext();
        if (!EraseFromQueue(action)) break;
        delete action;
        action = next;
    }
}

// Drops all waiting actions, but the running one stays in current_: it is marked interrupted and
// finishes through Tick, so its OnFinish still runs. Its link is cut first because the actions
// behind it are deleted here. A bubble goes too if it is tied to the actions.
void HSTActor::ClearActionQueue()
{
    if (current_) {
        current_->SetNext(nullptr);
        current_->MarkInterrupted();
    }
    DeleteQueue();
    dialog_.reset();
    if (bubble_ && bubble_->IsRemovedWithActions()) bubble_.reset();
    SetAnimation(GetIdleAnimation(), true, false);
}

void HSTActor::DumpActionQueue() const
{
    const int32_t count = static_cast<int32_t>(recent_.size());
    for (int32_t i = 0; i < count; ++i) {
        // Finished actions get negative numbers, oldest first: three of them print as -3, -2 and
        // -1, the running one as 0 and the waiting ones from 1 upwards.
        LOG_MSG(MSG_COMMENT) << "  " << (i - count) << ": \t" << recent_[static_cast<size_t>(i)]->GetDescription();
    }
    if (current_) LOG_MSG(MSG_COMMENT) << ">> 0: \t" << current_->GetDescription();
    for (size_t i = 0; i < queue_.size(); ++i) {
        LOG_MSG(MSG_COMMENT) << "   " << (i + 1) << ": \t" << queue_[i]->GetDescription();
    }
}

// There is one slot, so a new callback replaces the former. It is called for every finished action
// until it is replaced or Init clears it.
void HSTActor::SetDoneCallback(void* userData, DoneCallback callback)
{
    doneUserData_ = userData;
    doneCallback_ = callback;
}

// ---- Conditions ---------------------------------------------------------------------------

bool HSTActor::EvaluateCondition(const std::string& text)
{
    VariableSource source(*this);
    return hst::EvaluateCondition(text, source);
}

// Answers with the actor's own variables. VariableSource sends every statement of a condition
// here, so an override can handle its own variables first and pass the rest on to this one.
bool HSTActor::EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant)
{
    VariableSource source(*this);
    return source.EvaluateOwn(variable, op, constant);
}

// ---- Animation ----------------------------------------------------------------------------

bool HSTActor::AnimationExists(const std::string& fullName) const
{
    // A probe instance holds the cached animation only while it asks.
    bones::VAnimInstance probe;
    return probe.SetAnimation(fullName);
}

// Lets anim_ decide on a copy of the body's state, then carries the result back. A new animation
// is loaded just when anim_ asks for a switch; speed and flip are taken over in either case.
bool HSTActor::SetAnimation(const std::string& name, bool loop, bool force, const std::string& extraName)
{
    HSTAnimBody body;
    body.time = body_.time;
    body.duration = body_.GetDuration();
    body.speed = body_.speed;
    body.flipped = body_.flipped;
    const bool playing = anim_.SetAnimation(name, loop, force, extraName, body);
    // The body itself never loops. Each pass has to end so that OnAnimationComplete can ask the
    // action and the logics before the animation is repeated.
    body_.loop = false;
    body_.speed = body.speed;
    body_.flipped = body.flipped;
    if (body.switchTo) {
        body_.SetAnimation(body.fullName);
        // The phase is a share of the new animation's length: 0.25 in an animation of 2 seconds
        // starts it at 0.5 seconds.
        body_.time = body_.GetDuration() * body.phase;
        body_.MarkAdditiveParts();
        // The switch brings new parts, so visibility and the record's texture suffixes have to be
        // set on them again.
        for (auto& part : body_.parts) part->visible = true;
        RefreshPartNames();
    }
    return playing;
}

void HSTActor::SetState(const std::string& name)
{
    anim_.state = num::HashedName(name);
    // The name stays the same but the state is part of choosing the animation, so it is forced
    // through again.
    SetAnimation(anim_.currentAnimation.GetName(), anim_.loop, true);
}

// Changes the pose and goes to the idle animation at once, looping, which replaces whatever was
// playing. SetPoseSuffix does the same.
void HSTActor::SetPosePrefix(const std::string& text)
{
    anim_.posePrefix = text;
    SetAnimation(GetIdleAnimation(), true, true);
}

void HSTActor::SetPoseSuffix(const std::string& text)
{
    anim_.poseSuffix = text;
    SetAnimation(GetIdleAnimation(), true, true);
}

void HSTActor::FacingTowards(HSTObj* object, bool& flip, std::string& facingName) const
{
    HSTFacingTarget target;
    HSTFacingTarget* targetPtr = nullptr;
    if (object) {
        // A null target tells anim_ that there is nothing to face. For a prop its access direction
        // is passed along as well, so the side it is used from can count.
        targetPtr = &target;
        auto* prop = object->IsProp() ? dynamic_cast<HSTProp*>(object) : nullptr;
        target.isProp = prop != nullptr;
        target.place = {object->GetTileX(), object->GetTileY(), object->GetDepth()};
        if (prop && prop->GetInfo()) target.accessDir = prop->GetInfo()->AccessDir;
    }
    anim_.FacingTowards({tileX_, tileY_, depth_}, customer_, targetPtr, flip, facingName);
}

HSTAttachBody HSTActor::MakeAttachBody() const
{
    HSTAttachBody body;
    body.zoom = level_->GetZoom();
    static const num::HashedName kHead("head");
    if (const bones::VAnimInstance::PartData* head = body_.FindPart(kHead)) {
        if (head->object) {
            body.hasHead = true;
            body.headMin = math::Vec2(head->drawnBounds[0], head->drawnBounds[1]);
            body.headMax = math::Vec2(head->drawnBounds[2], head->drawnBounds[3]);
        }
    }
    body.flipped = body_.flipped;
    body.scale = body_.scale;
    body.boundsTop = body_.boundsMin.y;
    body.actorScale = info_.Scale;
    return body;
}

bool HSTActor::GetAttachNodePosition(int32_t kind, int32_t index, math::Vec2& out)
{
    return anim_.GetAttachNodePosition(kind, index, MakeAttachBody(), out);
}

// A part already listed gets its variant and enabled flag replaced, so no part is listed twice. A
// new one is stored with its back view: a part named "head" also covers "back_head".
void HSTActor::ApplyRigParts(const std::string& group, const num::HashedNameList& parts, const std::string& variant,
                             bool enabled)
{
    for (const num::HashedName& part : parts) {
        auto it = std::find_if(partSkins_.begin(), partSkins_.end(), [&](const PartSkin& s) { return s.part == part; });
        if (it != partSkins_.end()) {
            it->variant = variant;
            it->enabled = enabled;
        } else {
            partSkins_.push_back(
                {variant, num::HashedName(group), part, num::HashedName("back_" + part.GetName()), enabled});
        }
    }
}

void HSTActor::RefreshPartNames()
{
    for (const PartSkin& skin : partSkins_) {
        for (const num::HashedName* name : {&skin.part, &skin.backPart}) {
            if (bones::VAnimInstance::PartData* part = body_.FindPart(*name)) part->textureSuffix = skin.variant;
        }
    }
}

// Seconds for one tile. A walk speed of 2 with a factor of 1.5 gives 1 / 3, about 0.33 seconds.
// The check guards the division against a speed of zero or less.
float HSTActor::GetWalkStepTime() const
{
    const float speed = info_.WalkSpeed * anim_.walkSpeedFactor;
    if (speed <= 0.0f) {
        LOG_MSG(MSG_BADDATA) << "Actor " << info_.Name.GetName() << " has no walking speed; one tile takes a second.";
        return 1.0f;
    }
    return 1.0f / speed;
}

// ---- Bubbles, floater, effects, glow ------------------------------------------------------

void HSTActor::ShowBubble(const std::vector<std::string>& content)
{
    // A standing bubble is kept and the new content dropped; ReplaceBubble is the way to exchange
    // it. Bubble and dialog shut each other out, so showing one removes the other.
    if (bubble_) return;
    dialog_.reset();
    bubble_.reset(HSTConfig::Instance().CreateBubble(level_));
    if (bubble_) bubble_->ShowOrder(content, true, std::string());
}

// Takes ownership of the bubble. Null just removes the present one, along with the dialog.
void HSTActor::ReplaceBubble(HSTBubble* bubble)
{
    dialog_.reset();
    bubble_.reset(bubble);
}

void HSTActor::RemoveOrderBubble()
{
    bubble_.reset();
}

void HSTActor::ShowDialog(const std::string& textKey, float duration, int32_t side, const std::string& options,
                          const std::string& image, bool holdOpen, const std::string& style)
{
    bubble_.reset();
    dialog_ = std::make_unique<HSTDialogBubble>(level_);
    // A duration of zero or less is passed on uniformly as -1.
    dialog_->Open(this, textKey, duration > 0.0f ? duration : -1.0f, side, options, image, holdOpen,
                  num::HashedName(style));
}

void HSTActor::RestartDialogTimer()
{
    if (dialog_) dialog_->StartFadeOut();
}

void HSTActor::AddFloaterText(const std::string& text, num::ColorARGB colour, int32_t amount, bool listed,
                              num::ColorARGB outline)
{
    if (floater_) floater_->AddText(text, colour, amount, listed, outline);
}

void HSTActor::PopFloaterText()
{
    if (floater_) floater_->PopText();
}

void HSTActor::SetGlow(bool on, float seconds)
{
    // While the level is paused the call is ignored altogether, switching off included.
    if (level_->IsPaused()) return;
    glow_ = on;
    glowCounter_ = math::Counter(seconds);
}

void HSTActor::PlayEffect(const std::string& name, const math::Vec2& position)
{
    // The position (0, 0) stands for none given, and the effect then plays at the actor.
    const math::Vec2 at = position.x == 0.0f && position.y == 0.0f ? position_ : position;
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    const vfx::SFXHandle handle = vfx.PlayScale1(name, at, -1.0f, false);
    if (vfx::SFXType* effect = vfx.Find(handle)) {
        if (effect->IsUILayer()) {
            // An effect on the interface layer is placed on the screen, not in the world. With the
            // camera at (0.5, 0) and a zoom of 2, the world point (2, 1) becomes (3, 2).
            const math::Vec2 screen = (at - level_->GetCameraOffset()) * level_->GetZoom();
            effect->SetPositions(screen, screen);
        }
    }
    if (handle) effects_.push_back(handle);
}

void HSTActor::StopEffect(const std::string& name)
{
    if (effects_.empty()) return;
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    effects_.erase(std::remove_if(effects_.begin(), effects_.end(),
                                  [&vfx](const vfx::SFXHandle& handle) { return vfx.IsDone(handle); }),
                   effects_.end());
    const num::HashedName hashed(name);
    for (const vfx::SFXHandle& handle : effects_) {
        vfx::SFXType* effect = vfx.Find(handle);
        // Stops every running effect of that name. The handles stay in effects_ until the system
        // reports them done and Tick sweeps them out.
        if (effect && effect->GetInfo() && effect->GetInfo()->name == hashed) vfx.Stop(handle);
    }
}

void HSTActor::StopAllFX()
{
    if (effects_.empty()) return;
    // The effect system is gone by then, so the handles are forgotten without asking it anything.
    if (ActorProgramShuttingDown()) {
        effects_.clear();
        return;
    }
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    for (const vfx::SFXHandle& handle : effects_) {
        if (!vfx.IsDone(handle)) vfx.Stop(handle);
    }
    effects_.clear();
}

void HSTActor::AddTimedUpgrade(int32_t effectId, float seconds)
{
    // The same effect again only restarts its timer: it is applied once.
    for (TimedUpgrade& upgrade : timedUpgrades_) {
        if (upgrade.id == effectId) {
            // The time is set anew, not added: with 4 seconds left, a call with 10 leaves 10.
            // Applying the effect twice would not be undone by the single revert at the end.
            upgrade.counter = math::Counter(seconds);
            return;
        }
    }
    timedUpgrades_.push_back({effectId, math::Counter(seconds)});
    if (const HSTUpgradeEffectInfo* effect = FindTimedUpgradeEffect(effectId)) {
        HSTUpgradeSystem::Instance().ApplyActorEffect(*effect, this);
    }
}

// True the first time an effect is asked for since Init, and false after that, so a caller can use
// it to apply a lasting effect once per copy of the record.
bool HSTActor::TakeLastingUpgrade(const num::HashedName& effect)
{
    if (std::find(lastingUpgrades_.begin(), lastingUpgrades_.end(), effect) != lastingUpgrades_.end()) return false;
    lastingUpgrades_.push_back(effect);
    return true;
}

const HSTUpgradeEffectInfo* HSTActor::FindTimedUpgradeEffect(int32_t effectId)
{
    for (const auto& [key, record] : HSTUpgradeEffectData::Instance().GetRecords()) {
        // The id is the name's hash as a signed number, hence the cast before comparing.
        if (record && static_cast<int32_t>(record->Name.GetHash()) == effectId) return record;
    }
    return nullptr;
}

void HSTActor::EndTimedUpgrade(size_t index)
{
    // The id is copied out before the entry is erased. The entry goes first, so it is no longer
    // listed while its effect is being reverted.
    const int32_t id = timedUpgrades_[index].id;
    timedUpgrades_.erase(timedUpgrades_.begin() + static_cast<std::ptrdiff_t>(index));
    if (const HSTUpgradeEffectInfo* effect = FindTimedUpgradeEffect(id)) {
        HSTUpgradeSystem::Instance().RevertActorEffect(*effect, this);
    }
}

// ---- Logics -------------------------------------------------------------------------------

void HSTActor::Notify(int32_t argument)
{
    for (auto& logic : logics_) logic->OnClick(argument);
}

void HSTActor::NotifyPropUse(HSTProp* prop)
{
    // The logics hear of the use even when prop is null, so they must cope with that.
    if (prop) prop->Activate(nullptr);
    for (auto& logic : logics_) logic->OnPropUsed(prop);
}

void HSTActor::PauseLogics()
{
    for (auto& logic : logics_) logic->Pause();
}

void HSTActor::ResumeLogics()
{
    for (auto& logic : logics_) logic->Resume();
}

// The logics are asked in order and the first that returns true decides the tile; later ones are
// not asked.
bool HSTActor::AdjustTargetByLogics(HSTObj* object, int32_t& targetX, int32_t& targetY)
{
    for (auto& logic : logics_) {
        if (logic->AdjustTarget(object, targetX, targetY)) return true;
    }
    return false;
}

// Reaches the running action alone. The logics have their own PauseLogics and ResumeLogics, so
// either can be held without the other.
void HSTActor::Pause()
{
    if (current_) current_->Pause();
}

void HSTActor::Resume()
{
    if (current_) current_->Resume();
}

void HSTActor::Reset()
{
    while (!timedUpgrades_.empty()) EndTimedUpgrade(timedUpgrades_.size() - 1);
    for (auto& logic : logics_) logic->OnStartCutscene();
    // Without logics there is nobody to prepare the actor for the cutscene, so its queue is
    // cleared and it idles here. With logics, the queue is left to them.
    if (logics_.empty()) {
        ClearActionQueue();
        SetAnimation(GetIdleAnimation(), true, true);
    }
}

void HSTActor::Halt()
{
    ClearActionQueue();
    // ClearActionQueue asks for the idle animation without force; this forces it. The logics are
    // told afterwards, so what they queue or play is not wiped out again.
    SetAnimation(GetIdleAnimation(), true, true);
    for (auto& logic : logics_) logic->OnEndCutscene();
    if (!info_.FootstepsSound.IsEmpty()) audio::AudioManager::GetInstance().StopSound(info_.FootstepsSound.GetName());
}

void HSTActor::SetWaypoint(HSTWP* waypoint)
{
    // Leaves the old waypoint before entering the new one, so the actor occupies one at most, and
    // setting the same one again still ends with it listed.
    if (waypoint_) waypoint_->RemoveOccupant(this);
    waypoint_ = waypoint;
    if (waypoint_) waypoint_->AddOccupant(this);
}

// ---- Drawing ------------------------------------------------------------------------------

math::Vec2 HSTActor::GetDrawPosition() const
{
    // The feet stand at the middle of the tile's lower edge. With a tile of 2 by 1, position (10,
    // 20) gives (11, 21).
    return position_ + math::Vec2(level_->GetTileWidth() * 0.5f, level_->GetTileHeight());
}

void HSTActor::RenderEffects(const math::Vec2& cameraOffset, float zoom, bool below)
{
    HSTUtil::RenderCustomLayerEffects(effects_, cameraOffset, zoom, below);
}

void HSTActor::DrawGlow(const math::Vec2& cameraOffset, float zoom)
{
    HSTUtil::DrawSolidColor(&body_, GetDrawPosition(), kActorGlowWidth, kActorGlowColour, cameraOffset, zoom);
}

// Draws from back to front: effects below the body, glow, body, highlight, then what the action
// and the logics draw, and the remaining effects on top. The position set on the body here is also
// the one Tick and RenderOverlay use for the bubble's anchor.
void HSTActor::Render(const math::Vec2& cameraOffset, float zoom)
{
    RenderEffects(cameraOffset, zoom, true);
    HSTCustomerGroup* group = GetCustomerGroup();
    if (body_.HasAnimation()) {
        if (glow_) DrawGlow(cameraOffset, zoom);
        body_.scale = math::Vec2(info_.Scale, info_.Scale);
        body_.position = GetDrawPosition();
        body_.Render(cameraOffset, zoom);
        // Pointing at one member lights up the whole customer group.
        if (highlighted_ || (group && group->IsAnyMemberHighlighted())) {
            body_.SetPartColor(kActorHighlightColour);
            if (Graphics* graphics = Graphics::GetInstance()) {
                // The second pass adds the part colour to the texture instead of multiplying it:
                // 0x33 is 51, so a channel of 100 becomes 151, and bright ones stop at 255. Alpha
                // comes from the texture alone, which keeps the outline of the body.
                graphics->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_ADD);
                graphics->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
                graphics->SetTexStage(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
                graphics->SetTexStage(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
                graphics->SetTexStage(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
            }
            OnHighlightPass(true);
            body_.Render(cameraOffset, zoom);
            OnHighlightPass(false);
            // The part colour and the blend state are put back, or the next body drawn would
            // inherit the highlight.
            body_.SetPartColor(0xFFFFFFFF);
            HSTUtil::BlendState(0).Apply();
        }
    }
    if (current_) current_->Render(cameraOffset, zoom);
    for (auto& logic : logics_) logic->Render(cameraOffset, zoom);
    RenderEffects(cameraOffset, zoom, false);
    rendered_ = true;
}

void HSTActor::RenderBodyPartsOnly(const math::Vec2& cameraOffset, float zoom)
{
    for (auto& part : body_.parts) {
        // Hides each part that is not in the skin, hair or top list for one draw. Afterwards all
        // parts are made visible, whatever they were before.
        part->visible = part->object &&
                        std::find(bodyParts_.begin(), bodyParts_.end(), part->object->name) != bodyParts_.end();
    }
    body_.Render(cameraOffset, zoom);
    for (auto& part : body_.parts) part->visible = true;
}

bool HSTActor::CastsShadow() const
{
    return !info_.DisableShadow && !ActorPoseHidesShadow(anim_.poseSuffix);
}

void HSTActor::RenderShadow(const math::Vec2& cameraOffset, float zoom)
{
    if (!CastsShadow()) return;
    math::Vec2 size = shadow_.GetRectSize() * zoom;
    shadow_.size = size;
    // The sprite is placed by its corner; the shadow's middle belongs under the feet.
    shadow_.position = (GetDrawPosition() - cameraOffset) * zoom - size * 0.5f;
    shadow_.Render();
}

// Draws what lies above the scene. A bubble takes precedence over a dialog, so at most one of them
// is shown.
void HSTActor::RenderOverlay(const math::Vec2& a, float b)
{
    for (auto& logic : logics_) logic->RenderOverlay(level_->GetCameraOffset(), level_->GetZoom());
    if (bubble_) {
        // A bubble handed over by an action since the last tick has no anchor yet; placed only
        // there, it would flash at the window's corner for a frame.
        math::Vec2 node;
        GetAttachNodePosition(HSTActorAnim::ATTACH_BUBBLE, HSTActorAnim::ATTACH_TOP, node);
        bubble_->anchor = (ActorNodeToScreenUnits(node) + body_.position - level_->GetCameraOffset()) * level_->GetZoom();
        bubble_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    } else if (dialog_) {
        dialog_->Render(level_->GetCameraOffset(), level_->GetZoom());
    }
    // The floating texts belong to the salon: the level draws them under the bubbles and the
    // interface (DrawActorFloater).
}

void DrawActorFloater(HSTActor& actor, const math::Vec2& cameraOffset, float zoom)
{
    HSTFloater* floater = actor.GetFloater();
    if (!floater) return;
    math::Vec2 node;
    actor.GetAttachNodePosition(HSTActorAnim::ATTACH_FLOATER, HSTActorAnim::ATTACH_CENTER, node);
    // The floater's position is already in screen space, so it is rendered without offset and with
    // a zoom of 1, as the bubble is.
    floater->position = (ActorNodeToScreenUnits(node) + actor.GetPosition() - cameraOffset) * zoom;
    floater->Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

bool HSTActor::ContainsPoint(const math::Vec2& point) const
{
    // Body parts and bubbles are tested in screen space, while the base class gets the untouched
    // world point. The group's bubble counts for each of its members, so a click on it hits any of
    // them.
    const math::Vec2 screen = (point - level_->GetCameraOffset()) * level_->GetZoom();
    if (body_.PartAtPoint(screen)) return true;
    if (bubble_ && bubble_->HitTest(screen)) return true;
    HSTCustomerGroup* group = GetCustomerGroup();
    if (group && group->BubbleContainsPoint(screen)) return true;
    return HSTObj::ContainsPoint(point);
}

void HSTActor::DebugDraw(const math::Vec2& cameraOffset, float zoom)
{
    // Two separate switches: this one shows name, tile, action and a box around each part, the
    // other just the running action's own debug drawing.
    if (GetDebugFlags()[DRAW_ACTOR_DEBUG]) {
        HSTObj::DebugDraw(cameraOffset, zoom);
        const math::Vec2 at = (position_ - cameraOffset) * zoom;
        const std::string action = current_ ? current_->GetName().GetName() : std::string("idle");
        FontManager::GetInstance().Printf(at, "%s\n%i,%i %s", info_.Name.GetName().c_str(), tileX_, tileY_,
                                          action.c_str());
        dd::Manager& dd = dd::Manager::GetInstance();
        for (const auto& part : body_.parts) {
            const math::Vec2 min(part->drawnBounds[0], part->drawnBounds[1]);
            const math::Vec2 max(part->drawnBounds[2], part->drawnBounds[3]);
            dd.AddBox2D(min, max, 0xFFFF0000, false);
        }
    }
    if (GetDebugFlags()[DRAW_CUSTOMER_DEBUG] && current_) current_->DebugDraw(cameraOffset, zoom);
}

} // namespace hst
