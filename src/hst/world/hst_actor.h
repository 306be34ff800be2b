// Every character of a level: customers, staff, assistants and special actors. An actor draws
// a bone instance, runs the actions of its queue one at a time, carries logics that react to
// them, shows bubbles and floating texts, and names its animations by convention.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/world/hst_actor_anim.h"
#include "hst/world/hst_condition.h"
#include "hst/world/hst_obj.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_sprite.h"

namespace hst {

class HSTAction;
class HSTActorLogic;
class HSTBubble;
class HSTCustomerGroup;
class HSTDialogBubble;
class HSTFloater;
class HSTProp;
struct HSTUpgradeEffectInfo;

class HSTActor : public HSTObj {
public:
    // Called for every ended action.
    using DoneCallback = void (*)(void* userData, HSTActor* actor, HSTObj* object, HSTAction* action);

    static constexpr size_t kRecentActions = 10;

    struct TimedUpgrade {
        int32_t id = 0;
        math::Counter counter;
    };
    struct PartSkin {
        std::string variant;
        num::HashedName group;  // "Skin", "Hair", "Top" or "Legs"
        num::HashedName part;
        num::HashedName backPart;  // "back_" + part
        bool enabled = false;
    };


    explicit HSTActor(HSTLevel* level);
    ~HSTActor() override;

    void Tick(float frameTime) override;
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void RenderShadow(const math::Vec2& cameraOffset, float zoom) override;
    void RenderOverlay(const math::Vec2& cameraOffset, float zoom) override;
    void DebugDraw(const math::Vec2& cameraOffset, float zoom) override;
    // The data is the name of the actor's record; false when the table has none.
    bool Init(const std::string& data) override;
    bool IsSaved() const override { return false; }
    bool ContainsPoint(const math::Vec2& point) const override;
    // A click: every logic hears it.
    void Notify(int32_t argument) override;
    float GetScale() const override { return info_.Scale; }
    void Pause() override;
    void Resume() override;
    void Reset() override;
    void Halt() override;
    bool IsInGroup(uint32_t groupHash) const override;

    virtual std::string GetIdleAnimation() const { return anim_.GetIdleAnimation(); }
    // Seconds during which the actor's tick only counts down.
    virtual void SetStartDelay(float seconds) { startDelay_ = seconds; }
    // Removes and deletes the set's actions wherever they stand in the queue.
    virtual void RemoveActionSet(HSTAction* first);
    // Ends the current action; the caller clears it.
    virtual void FinishAction(HSTAction* action);
    // The prop runs its use script, then every logic hears of it.
    virtual void NotifyPropUse(HSTProp* prop);
    virtual void OnAnimationComplete();
    virtual bool EvaluateCondition(const std::string& text);
    virtual bool EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant);
    virtual void PauseLogics();
    virtual void ResumeLogics();
    // True when the full animation exists and now plays. The extra name is for derived actors.
    virtual bool SetAnimation(const std::string& name, bool loop, bool force, const std::string& extraName = {});
    // An order bubble unless one shows; the dialog goes.
    virtual void ShowBubble(const std::vector<std::string>& content);
    // Takes the bubble; both old bubbles go.
    virtual void ReplaceBubble(HSTBubble* bubble);
    virtual HSTBubble* GetOrderBubble() const { return bubble_.get(); }
    // The order bubble goes; the dialog stays.
    void RemoveOrderBubble();
    virtual HSTDialogBubble* GetDialogBubble() const { return dialog_.get(); }
    // Both bubbles go; a new dialog opens with the arguments (a duration not above 0 holds it)
    // in the dialog style of that name.
    virtual void ShowDialog(const std::string& textKey, float duration, int32_t side, const std::string& options,
                            const std::string& image, bool holdOpen, const std::string& style = "dialog");
    // The dialog fades out and then closes.
    virtual void RestartDialogTimer();
    // The logics in order until one answers true.
    virtual bool AdjustTargetByLogics(HSTObj* object, int32_t& targetX, int32_t& targetY);
    // The first seat at the actor's tile with a logic takes the actor.
    virtual void OccupySeatAtTile();
    virtual void AddTimedUpgrade(int32_t effectId, float seconds);
    static const HSTUpgradeEffectInfo* FindTimedUpgradeEffect(int32_t effectId);
    virtual void AddFloaterText(const std::string& text, num::ColorARGB colour, int32_t amount, bool listed,
                                num::ColorARGB outline);
    virtual void PopFloaterText();
    virtual bool GetAttachNodePosition(int32_t kind, int32_t index, math::Vec2& out);
    // Each part skin's variant onto its part and back part.
    virtual void RefreshPartNames();
    virtual void DrawGlow(const math::Vec2& cameraOffset, float zoom);
    // Around the brightening pass of a pointed-at actor, whose parts add the highlight colour to
    // their pictures: a part drawn through a shader of its own must do the same.
    virtual void OnHighlightPass(bool /*drawing*/) {}

    // Re-selects the animation with the new mood.
    void SetState(const std::string& name);
    const num::HashedName& GetState() const { return anim_.state; }
    void SetWaypoint(HSTWP* waypoint);
    HSTWP* GetWaypoint() const { return waypoint_; }
    // Ignored while the level is paused; 0 seconds glows until switched off.
    void SetGlow(bool on, float seconds);
    bool IsGlowing() const { return glow_; }
    // A zero position is the actor's own.
    void PlayEffect(const std::string& name, const math::Vec2& position);
    void StopEffect(const std::string& name);
    void StopAllFX();
    void FacingTowards(HSTObj* object, bool& flip, std::string& facingName) const;
    void ApplyRigParts(const std::string& group, const num::HashedNameList& parts, const std::string& variant,
                       bool enabled);
    void SetPosePrefix(const std::string& text);
    void SetPoseSuffix(const std::string& text);
    // The seat's two prefixes: the idle pose (the facing word's place) and the animation's.
    void SetIdlePrefix(const std::string& text) { SetPosePrefix(text); }
    void SetAnimPrefix(const std::string& text) { SetPoseSuffix(text); }
    // No shadow with DisableShadow, nor in a pose whose suffix holds "sitting", "reclining" or
    // "bed".
    bool CastsShadow() const;
    void RenderBodyPartsOnly(const math::Vec2& cameraOffset, float zoom);
    // Seconds one tile of walking takes.
    float GetWalkStepTime() const;

    // ---- Action lists and the queue ----
    // Queue mode (nested false) queues the list's actions; nested mode only chains this
    // actor's actions into one set. Answers the first action created for this actor.
    HSTAction* AddActions(const std::string& list, HSTObj* object, bool nested, const char* source);
    // False for null, and for an "interrupt_prop" whose start answers false (it never queues).
    bool QueueActionSet(HSTAction* action, bool startsNewSet, const char* source);
    // After the last action of head's set; at the front as its own set without a head. An
    // action whose head is not queued is deleted.
    void AppendToActionSet(HSTAction* head, HSTAction* action, const char* source);
    // Links the list and puts it after the anchor's set (at the end without an anchor).
    void RunActionList(const std::vector<HSTAction*>& list, HSTAction* anchor, const char* source);
    // A set of one at the front of the queue.
    void InsertActionSet(HSTAction* action, const char* source);
    void ClearActionQueue();
    void DumpActionQueue() const;

    HSTAction* GetCurrentAction() const { return current_; }
    const std::vector<HSTAction*>& GetQueue() const { return queue_; }
    const std::vector<HSTAction*>& GetRecentActions() const { return recent_; }
    void SetDoneCallback(void* userData, DoneCallback callback);

    const HSTActorInfo& GetInfo() const { return info_; }
    HSTActorInfo& GetInfo() { return info_; }
    bool IsCustomer() const { return customer_; }
    bool WasRendered() const { return rendered_; }
    float GetStartDelay() const { return startDelay_; }
    float GetIdleTime() const { return idleTime_; }
    float GetBusyTime() const { return busyTime_; }
    float GetWalkSpeedFactor() const { return anim_.walkSpeedFactor; }
    void SetWalkSpeedFactor(float factor) { anim_.walkSpeedFactor = factor; }
    const num::HashedName& GetCurrentAnimation() const { return anim_.currentAnimation; }
    // Whether the actor restarts its current animation when it ends.
    bool IsAnimationLooping() const { return anim_.loop; }
    const num::HashedName& GetFacing() const { return anim_.facing; }
    const std::string& GetPosePrefix() const { return anim_.posePrefix; }
    const std::string& GetPoseSuffix() const { return anim_.poseSuffix; }
    void SetForceFlip(bool on) { anim_.forceFlip = on; }
    bool IsForceFlip() const { return anim_.forceFlip; }
    // The next animation chooses its flip afresh.
    void ClearFlipMemoryAnimation() { anim_.flipMemory.animation.clear(); }
    const std::string& GetFlipMemoryAnimation() const { return anim_.flipMemory.animation; }
    bones::VAnimInstance& GetBody() { return body_; }
    const bones::VAnimInstance& GetBody() const { return body_; }
    HSTFloater* GetFloater() const { return floater_.get(); }
    // The effects started for the actor; finished ones go at its next tick.
    const std::vector<vfx::SFXHandle>& GetEffects() const { return effects_; }
    const std::vector<std::unique_ptr<HSTActorLogic>>& GetLogics() const { return logics_; }
    const std::vector<TimedUpgrade>& GetTimedUpgrades() const { return timedUpgrades_; }
    // Notes a lasting upgrade effect as taken by the actor's copy of its record; false when the
    // copy has it already (the record copied at Init has none).
    bool TakeLastingUpgrade(const num::HashedName& effect);
    const std::vector<PartSkin>& GetPartSkins() const { return partSkins_; }
    const std::vector<num::HashedName>& GetBodyParts() const { return bodyParts_; }
    HSTCustomerGroup* GetCustomerGroup() const;

protected:
    // Whether the bone cache has the full animation name.
    virtual bool AnimationExists(const std::string& fullName) const;
    // Whether a movement action that starts takes the actor off its seat.
    virtual bool MoveLeavesSeat(HSTAction& action) const;

    // The queue's front actions, one after another, until one keeps running.
    void RunQueue();
    void LeaveSeat();
    // The seats at a tile: a seat whose use tile it is, or any prop standing on it (room for 3).
    void CollectSeatsAtTile(int32_t x, int32_t y, std::vector<HSTProp*>& out) const;
    void DeleteQueue();
    // Takes the queued action out, wherever it stands; false when it was not queued.
    bool EraseFromQueue(const HSTAction* action);
    HSTAttachBody MakeAttachBody() const;
    math::Vec2 GetDrawPosition() const;
    void RenderEffects(const math::Vec2& cameraOffset, float zoom, bool below);

    std::vector<TimedUpgrade> timedUpgrades_;
    // The lasting upgrade effects already on info_, by name.
    std::vector<num::HashedName> lastingUpgrades_;
    // Takes the timed upgrade out and undoes its effect.
    void EndTimedUpgrade(size_t index);
    std::vector<PartSkin> partSkins_;
    bones::VAnimInstance body_;
    HSTActorAnim anim_;
    HSTAction* current_ = nullptr;
    std::vector<HSTAction*> queue_;
    std::vector<HSTAction*> recent_;
    std::vector<std::unique_ptr<HSTActorLogic>> logics_;
    HSTActorInfo info_;
    HSTWP* waypoint_ = nullptr;
    ui::UISprite shadow_;
    std::unique_ptr<HSTBubble> bubble_;
    std::unique_ptr<HSTDialogBubble> dialog_;
    bool glow_ = false;
    math::Counter glowCounter_;
    bool customer_ = false;
    bool rendered_ = false;
    std::unique_ptr<HSTFloater> floater_;
    float startDelay_ = 0.0f;
    void* doneUserData_ = nullptr;
    DoneCallback doneCallback_ = nullptr;
    std::vector<vfx::SFXHandle> effects_;
    std::vector<num::HashedName> bodyParts_;
    float idleTime_ = 0.0f;
    float busyTime_ = 0.0f;

private:
    class ListHost;
    class VariableSource;
};

} // namespace hst
