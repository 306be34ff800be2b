// Stations and fixtures of a level: a prop is an object with a record of the prop table, a
// state of the prop-state table, an animation, a placed item and a logic chosen by the record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/world/hst_obj.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_sprite.h"

namespace hst {

class HSTActor;
class HSTBubble;
class HSTProp;
class HSTPropAction;
struct HSTItemInfo;

class HSTProp : public HSTObj {
public:
    // The state events GetStateActions and SetStateActions address.
    enum StateEvent : int32_t {
        kOnUse = 0,
        kOnClick = 1,
        kOnActivateComplete = 2,
        kOnAnimationComplete = 3,
        kOnEnterState = 4,
        kOnActivate = 5,
        kOnVacate = 6,
    };
    // Retired actions kept for the debug display.
    static constexpr size_t kMaxFinishedActions = 10;

    explicit HSTProp(HSTLevel* level);
    ~HSTProp() override;

    // ---- Record, states and logic (hst_prop_state.cpp) ----
    // The data is the prop record's name; false when the table has no such record or its first
    // state is missing from the state table. Enters the first state and runs its OnEnterState.
    bool Init(const std::string& data) override;
    void Tick(float frameTime) override;
    // "Group" first, then the common keys.
    bool SaveState(script::WriteLua& writer) override;
    bool LoadState(script::ReadLua& reader) override;
    // Gives another prop this one's group and identity.
    void CopyPositionTo(HSTObj& other) const override;
    // No queued use, no highlight, glow or bounce, no bubble. Uses still on their way end
    // without counting down (see GetUseEpoch).
    void ClearInteraction();
    void Pause() override;
    void Resume() override;
    void SetColor(num::ColorARGB colour) override;
    // Drops the action queue, resets the logic and enters the first state again.
    void Reset() override;

    // Same state without force: nothing happens. A state the table lacks: logged, unchanged.
    void SetState(const std::string& name, bool force);
    // Enters the current state again, in place of what its earlier entry left queued.
    void ReenterState();
    // The logic, created on the first request after Init; null when the record names none.
    HSTPropLogic* GetLogic();
    // Replaces the logic by a fresh one from the record; false when none was made.
    virtual bool CreateLogic(bool force);
    virtual void RefreshAnimation();
    // The state's action list of the event, or the override SetStateActions stored.
    virtual std::string GetStateActions(int32_t event) const;
    virtual void SetStateActions(const std::string& state, int32_t event, const std::string& actions);
    void SetAnimOverride(const std::string& name);

    const HSTPropInfo* GetInfo() const { return info_; }
    // The current state's record, a copy that upgrade effects change in place.
    const HSTPropStateInfo* GetStateInfo() const { return info_ ? &state_ : nullptr; }
    HSTPropStateInfo& GetCurrentState() { return state_; }
    const num::HashedName& GetState() const { return state_.Name; }
    const num::HashedName& GetInitialState() const { return initialState_; }
    float GetTimeInState() const { return timeInState_; }
    const std::string& GetPropName() const { return propName_; }
    const num::HashedName& GetIdentityName() const { return identityName_; }
    const std::string& GetIdentityBaseAnim() const { return identityBaseAnim_; }
    const std::string& GetLocalEffectName() const { return localEffectName_; }
    void SetLocalEffectName(const std::string& name) { localEffectName_ = name; }

    // ---- Use queue, clicks, action lists and conditions (hst_prop_queue.cpp) ----
    // Parses an action list of prop actions and actor actions with context swaps; answers the
    // first prop action it created. Build-only chains the prop actions and queues nothing.
    HSTPropAction* AddActions(const std::string& list, HSTObj* context, bool buildOnly, const std::string& label);
    // Queues the action, linked after the last queued one unless it starts a new set.
    bool PushAction(HSTPropAction* action, bool startsNewSet, const std::string& label);
    // Chains the actions and queues them right after after's set (at the end without after).
    void InsertActions(const std::vector<HSTPropAction*>& actions, HSTPropAction* after, const std::string& label);
    virtual void RemoveActionSet(HSTPropAction* first);
    virtual void OnActionFinished(HSTPropAction* action);
    // The player's click: the logic first, then the state's OnClick list; the state's Target
    // actor is sent to use the prop (right after its current action with queueNext).
    virtual void OnClick(const math::Vec2& point, bool queueNext);
    virtual void DoUse(HSTActor* actor);
    virtual void OnUseCompleted();
    // Counts a use up or down, on every prop of the prop's table group too; never below 0.
    virtual void SetIsQueuedForUse(bool queued);
    virtual int32_t GetUsageQueueCount() const { return usageCount_; }
    int32_t GetUseCount() const { return usageCount_; }
    // The end of a use queued by a customer group: one use fewer. The callback form; value is
    // the use epoch the use was queued in.
    void OnQueuedUseDone(HSTActor* actor, HSTObj* object, int32_t value);
    // Changes whenever the use count is cleared. A use remembers the epoch it was queued in; one
    // queued before the clear no longer holds a count, so its end must not take one from a use
    // queued after it (or push the count below 0).
    int32_t GetUseEpoch() const { return useEpoch_; }
    // The end of a use queued in that epoch: the event manager hears of it when asked, and the
    // count goes down only for a use of the current epoch.
    void EndQueuedUse(int32_t epoch, bool notifyEvents);
    // An actor activates the prop: the state's OnActivate list.
    virtual void Activate(HSTObj* context);
    // The activation ran out in the state it began in: the logic or OnActivateComplete.
    virtual void OnActivateComplete();
    virtual bool EvaluateCondition(const std::string& text);
    void AttachItem(const HSTItemInfo* item);
    const HSTItemInfo* GetAttachedItem() const { return attachedItem_; }
    // The running action's answer to an interruption; false while none runs.
    virtual bool InterruptRunningAction();
    HSTPropAction* GetRunningAction() const { return running_.get(); }
    const std::vector<std::unique_ptr<HSTPropAction>>& GetPendingActions() const { return pending_; }
    const std::vector<std::unique_ptr<HSTPropAction>>& GetFinishedActions() const { return finished_; }

    // ---- Everything else ----
    // The table group the prop belongs to (the level file's "Group").
    const std::string& GetGroupName() const { return group_; }
    void SetGroupName(const std::string& group) { group_ = group; }

    // The item the prop hands out: the record's GrantItem from Init on, until an action sets
    // another ("select_output"); the empty name for none.
    const num::HashedName& GetGrantItem() const { return grantItem_; }
    // The prop-menu slot: the one set when at least 1, else the prop table's.
    int32_t GetMenuSlot() const;
    void SetMenuSlot(int32_t slot) { menuSlot_ = slot; }
    void SetGrantItem(const num::HashedName& item) { grantItem_ = item; }

    // The animation, or null when the record and state name none that exists.
    bones::VAnimInstance* GetAnimation() { return anim_.HasAnimation() ? &anim_ : nullptr; }
    const bones::VAnimInstance* GetAnimation() const { return anim_.HasAnimation() ? &anim_ : nullptr; }
    // Takes the bubble (null for none); the one before is deleted.
    void SetBubble(HSTBubble* bubble);
    HSTBubble* GetBubble() const { return bubble_.get(); }
    // Whether the level's attention mark points at the prop.
    void SetAttention(bool on) { attention_ = on; }
    bool HasAttention() const { return attention_; }

    // When not empty, shown in place of the state's animation.
    const std::string& GetAnimOverride() const { return animOverride_; }

    // ---- Drawing, bounds, attach points and effects (hst_prop_render.cpp) ----
    // Effects below, glow, the animation with its use highlight, the running action, effects
    // above, the bubble, then the render-group members.
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void RenderShadow(const math::Vec2& cameraOffset, float zoom) override;
    // The running action's overlay, then the render-group members'.
    void RenderOverlay(const math::Vec2& cameraOffset, float zoom) override;
    void DebugDraw(const math::Vec2& cameraOffset, float zoom) override;
    virtual void RenderCustomFX(const math::Vec2& cameraOffset, float zoom, bool below);
    virtual void RenderGlow(const math::Vec2& cameraOffset, float zoom);
    // Painted parts with UseVAnimCollision, else the render bounds; then the bubble.
    bool ContainsPoint(const math::Vec2& point) const override;
    // Steps along AccessDir until a walkable tile; the last tile tried inside the grid when
    // the search runs off it.
    virtual void GetAccessTile(int32_t& x, int32_t& y) const;
    virtual void StartBounce();
    virtual void UpdateBounce(float dt);
    // The top-left corner for a widget of that screen size, placed by the record's WidgetAnchor.
    virtual math::Vec2 GetWidgetAttachPosition(const math::Vec2& widgetSize) const;
    // The render bounds on the screen under the level's camera.
    virtual void GetBubbleAnchorBounds(math::Vec2& outMin, math::Vec2& outMax) const;
    // The box the picture covers in world units, at the anchor; false without a picture.
    bool GetPictureBounds(math::Vec2& outMin, math::Vec2& outMax);
    // The record's SortOffset; a render group's base prop gathers the group's members.
    virtual void InitializeSortOffset();
    virtual void RefreshRenderMinMax();
    // The painted pixels of the animation relative to the anchor, from an off-screen picture
    // read back; costly, so only while the stored bounds are invalid.
    virtual void CalculateRenderMinMax(math::Vec2& outMin, math::Vec2& outMax);
    // Position (0, 0) plays at the item-placement part.
    void PlayFX(const std::string& name, const math::Vec2& position);
    void StopFX(const std::string& name);
    void StopAllFX();
    // Names of the effects still running.
    std::vector<num::HashedName> GetPlayingFX() const;
    bool IsGlowing() const { return glowing_; }
    // Ignored while the level is paused; 0 seconds glows until switched off.
    void SetGlow(bool on, float seconds);
    bool IsBouncing() const { return bouncing_; }
    bool AreRenderBoundsValid() const { return renderBoundsValid_; }
    void InvalidateRenderBounds() { renderBoundsValid_ = false; }
    // The drawn pixels' rectangle around the anchor at zoom 1; GetBubbleAnchorBounds zooms it.
    const math::Vec2& GetRenderMin() const { return renderMin_; }
    const math::Vec2& GetRenderMax() const { return renderMax_; }
    // Where the picture stands: the bottom centre of the prop's tile.
    math::Vec2 GetAnchor() const;
    const std::vector<HSTObj*>& GetRenderGroupMembers() const { return renderGroupMembers_; }
    // The level drops an object that goes from every group that draws it.
    void DropRenderGroupMember(const HSTObj* obj);

protected:
    // A stage's "override" entry for the entered state: the effect on the state's record.
    // The upgrade system's effect records take it over; until then it changes nothing.
    virtual void ApplyStateOverride(const num::HashedName& what, const std::string& how);
    // Deletes every queued action.
    void ClearPendingActions();
    // The queue's step of the tick: finishes the running action, starts the next one.
    void RunActionQueue(float dt);
    // A table group's prop other than this one counted up or down.
    static void ChangeUsageCount(HSTProp* prop, bool queued);

    int32_t menuSlot_ = 0;
    std::map<std::string, std::map<int32_t, std::string>> stateActions_;
    std::unique_ptr<HSTBubble> bubble_;
    const HSTPropInfo* info_ = nullptr;
    std::unique_ptr<HSTPropLogic> logic_;
    std::string group_;
    HSTPropStateInfo state_;
    num::HashedName initialState_;
    bones::VAnimInstance anim_;
    const HSTItemInfo* attachedItem_ = nullptr;
    std::unique_ptr<HSTPropAction> running_;
    std::vector<std::unique_ptr<HSTPropAction>> pending_;
    std::vector<vfx::SFXHandle> effects_;
    bool animCompleteHandled_ = false;
    bool glowing_ = false;
    math::Counter glowTimer_;
    math::Counter usePulseTimer_;
    num::HashedName identityName_;
    std::string identityBaseAnim_;
    num::HashedName identityGrantItem_;
    bool logicRequested_ = false;
    int32_t usageCount_ = 0;
    int32_t useEpoch_ = 0;
    std::string animOverride_;
    std::string propName_;
    bool bouncing_ = false;
    float bounceRestY_ = 0.0f;
    bool renderBoundsValid_ = false;
    std::vector<std::unique_ptr<HSTPropAction>> finished_;
    float timeInState_ = 0.0f;
    std::string localEffectName_;
    num::HashedName grantItem_;
    bool attention_ = false;
    // Drawing, bounds and bounce.
    ui::UISprite shadowSprite_;
    float shadowTop_ = 0.0f;
    math::Counter bounceTimer_;
    math::Vec2 renderMin_;
    math::Vec2 renderMax_;
    std::vector<HSTObj*> renderGroupMembers_;

    // ---- Upgrade mark: the upgrade mode marks the props an upgrade would replace ----
public:
    // Marking is refused while the level is paused.
    void SetTagged(bool tagged);
    bool IsTagged() const { return tagged_; }

private:
    bool tagged_ = false;
};

} // namespace hst
