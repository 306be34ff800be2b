// Stations and fixtures of a level: a prop is an object with a record of the prop table, a
// state of the prop-state table, an animation, a placed item and a logic chosen by the record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "hst/hst_obj.h"

namespace bones {
class VAnimInstance;
}

namespace hst {

class HSTActor;
class HSTBubble;
class HSTProp;
struct HSTItemInfo;
struct HSTPropInfo;
struct HSTPropStateInfo;

// What a prop does beyond its scripts, named by the record's ActiveLogic ("seat", "table").
class HSTPropLogic {
public:
    using Factory = num::MetaFactory1<HSTPropLogic, HSTProp*>;

    explicit HSTPropLogic(HSTProp* prop) : prop_(prop) {}
    virtual ~HSTPropLogic() = default;
    HSTPropLogic(const HSTPropLogic&) = delete;
    HSTPropLogic& operator=(const HSTPropLogic&) = delete;

    // A new, initialised logic of the keyword for the prop, owned by the caller; null (logged)
    // for a null prop, an unknown keyword or parameters Init refuses.
    static HSTPropLogic* CreateFromName(std::string_view keyword, HSTProp* prop, const std::string& params);
    // The keywords, case-insensitive; built on first use, then the configuration's hook runs once.
    static Factory::Registry& GetRegistry();
    // Adds a keyword, or replaces an existing keyword's creator when replace is set.
    static void Register(std::string_view keyword, Factory::Creator creator, bool replace);

    const num::HashedName& GetName() const { return name_; }
    virtual bool Init(const std::string& params) { return true; }
    // The tile where the prop is used, relative to its own, packed as (dx << 8) | (dy & 0xFF).
    virtual int32_t GetUseTileOffset() const { return 0; }
    virtual bool IsTakeout() const { return false; }
    virtual bool IsClickable() const { return true; }
    // A click on the prop, before its state's OnClick list; true when the logic handled it.
    virtual bool OnClick() { return false; }
    // A press on the prop; true when the prop follows the pointer until the release.
    virtual bool OnPointerPress(const math::Vec2& world) { return false; }
    virtual void OnPointerMove(const math::Vec2& world) {}
    virtual void OnPointerRelease(const math::Vec2& world) {}
    virtual void OnActorSeated(HSTActor* actor) {}
    virtual void OnActorLeave(HSTActor* actor) {}
    virtual void Reset() {}
    // A refill's stock.
    virtual int32_t GetItemCount() const { return 0; }
    // An actor starts using the prop; true when the logic runs the activation itself.
    virtual bool ClaimActivation(HSTActor* actor) { return false; }
    // Another prop of the level is being activated.
    virtual void OnOtherPropActivated(HSTProp* other) {}
    // The activation of this prop ended early.
    virtual void OnActivationInterrupted() {}

    HSTProp* GetProp() const { return prop_; }
    // Use tile = the prop's tile + the unpacked offset.
    void GetUseTile(int32_t& x, int32_t& y) const;

protected:
    HSTProp* prop_;
    num::HashedName name_;
};

// "seat" and "table": the props the controller gathers into table groups by the prop's group
// name. A seat takes the parameters idle prefix, animation prefix, offset x and offset y.
class HSTPropLogicTableGroup : public HSTPropLogic {
public:
    HSTPropLogicTableGroup(HSTProp* prop, bool isTable) : HSTPropLogic(prop), isTable_(isTable) {}

    bool Init(const std::string& params) override;
    // The offset of the parameters when they give one, else one tile towards the record's
    // AccessDir ("UP", "DOWN", "LEFT", "RIGHT"), else none. A table is used where it stands.
    int32_t GetUseTileOffset() const override;
    // A seat gives the actor its seated pose: the idle prefix and the animation prefix.
    void OnActorSeated(HSTActor* actor) override;
    void OnActorLeave(HSTActor* actor) override;
    void Reset() override { seated_ = nullptr; }
    // The customer group at the table or seat takes the click; false without one.
    bool OnClick() override;
    // An actor uses the table: the group there answers whether it refuses the actor (the use
    // then ends without its activation); false without a group.
    bool ClaimActivation(HSTActor* actor) override;

    bool IsTable() const { return isTable_; }
    // The actor who sits on the seat, or null.
    HSTActor* GetSeatedActor() const { return seated_; }
    const std::string& GetIdlePrefix() const { return idlePrefix_; }
    const std::string& GetAnimPrefix() const { return animPrefix_; }

private:
    bool isTable_;
    bool hasOffset_ = false;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    std::string idlePrefix_;
    std::string animPrefix_;
    HSTActor* seated_ = nullptr;
};

// "table_takeout": a counter where take-out customers are served; a table of its own group,
// with no seats, that customer groups and the controller know by IsTakeout.
class HSTPropLogicTableTakeout : public HSTPropLogicTableGroup {
public:
    explicit HSTPropLogicTableTakeout(HSTProp* prop) : HSTPropLogicTableGroup(prop, true) {}

    bool IsTakeout() const override { return true; }
};

// "cashier": the register where waiting groups pay. Its activation sends every group "paid";
// with no group waiting to pay it ends at once.
class HSTPropLogicCashier : public HSTPropLogic {
public:
    explicit HSTPropLogicCashier(HSTProp* prop) : HSTPropLogic(prop) {}

    bool ClaimActivation(HSTActor* actor) override;
};

class HSTProp : public HSTObj {
public:
    // The action script an actor runs when it uses a prop.
    static constexpr int32_t kUseScript = 5;

    explicit HSTProp(HSTLevel* level);
    ~HSTProp() override;

    // The data is the prop record's name; false when the table has no such record. Takes the
    // record's click priority and sort offset and enters its first state.
    bool Init(const std::string& data) override;
    void Tick(float frameTime) override;
    // The animation, when there is one, at the prop's position.
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    // "Group" first, then the common keys.
    bool SaveState(script::WriteLua& writer) override;
    bool LoadState(script::ReadLua& reader) override;
    // Back to the first state, with no placed item, no queued use, no effects and no activation.
    void Reset() override;

    const HSTPropInfo* GetInfo() const { return info_; }
    const HSTPropStateInfo* GetStateInfo() const { return stateInfo_; }
    const num::HashedName& GetState() const { return state_; }
    // Switches to the named state of the record (its first state when the record lacks it) and
    // its record of the prop-state table (null when the table lacks it); the animation follows.
    virtual void SetState(const std::string& name, int32_t flags);
    // Runs one of the state's action scripts on the target actor (null: no target). The
    // scripts are not run yet: the call is only logged.
    virtual void RunActionScript(int32_t index, HSTActor* target);
    // The record's logic, created on first request; null when it names none or an unknown kind.
    HSTPropLogic* GetLogic();
    // The player's click on the prop with the objects it carries. The play mode's click rules
    // are not built yet: the click is only logged.
    virtual void OnClick(const std::vector<HSTObj*>& objects, int32_t argument);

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

    // Interrupts the running prop action and answers its answer; false while none runs. Props
    // run no prop actions yet.
    virtual bool InterruptRunningAction() { return false; }

    const HSTItemInfo* GetPlacedItem() const { return placedItem_; }
    void SetPlacedItem(const HSTItemInfo* item) { placedItem_ = item; }
    int32_t GetUseCount() const { return useCount_; }
    // Queuing counts a use up; withdrawing counts one down, never below 0.
    void SetIsQueuedForUse(bool queued);
    // The end of the player's queued use: one use fewer. The callback form of the actions.
    void OnQueuedUseDone(HSTActor* actor, HSTObj* object, int32_t value);
    // The player's click: the logic's answer first; otherwise the state's OnClick list is
    // queued on the player's actor ("self") with the prop as target, the prop queued for use
    // until the list ends. False when nothing was done.
    virtual bool OnClick();

    // Effects by name; the same name plays once.
    virtual void PlayFX(const std::string& name, float x, float y);
    virtual void StopFX(const std::string& name);
    const std::vector<num::HashedName>& GetPlayingFX() const { return playingFX_; }

    // An actor starts the state's activation; CompleteActivation ends it.
    virtual void Activate(HSTObj* context);
    virtual void CompleteActivation();
    bool IsActivating() const { return activating_; }

    // The animation, or null when the record and state name none or it does not exist.
    bones::VAnimInstance* GetAnimation() const { return anim_.get(); }
    // The hit box in screen units under the level's camera.
    void GetScreenBounds(math::Vec2& outMin, math::Vec2& outMax) const;

    // Takes the bubble (null for none); the one before is deleted.
    void SetPropBubble(HSTBubble* bubble);
    HSTBubble* GetPropBubble() const { return bubble_.get(); }
    // Whether the level's attention mark points at the prop.
    void SetAttention(bool on) { attention_ = on; }
    bool HasAttention() const { return attention_; }

    // ---- Read by the event goals ----
    // Seconds since the last state change.
    float GetTimeInState() const { return timeInState_; }
    // When not empty, shown in place of the state's animation.
    const std::string& GetAnimOverride() const { return animOverride_; }

protected:
    // BaseAnim + "_" + the state's PropAnim, else BaseAnim alone; nothing (and one logged line
    // per name) when neither exists.
    void LoadAnimation();

    const HSTPropInfo* info_ = nullptr;
    const HSTPropStateInfo* stateInfo_ = nullptr;
    num::HashedName state_;
    std::unique_ptr<HSTPropLogic> logic_;
    bool logicTried_ = false;
    const HSTItemInfo* placedItem_ = nullptr;
    num::HashedName grantItem_;
    int32_t menuSlot_ = 0;
    int32_t useCount_ = 0;
    std::string group_;
    std::unique_ptr<bones::VAnimInstance> anim_;
    std::vector<num::HashedName> playingFX_;
    bool activating_ = false;
    std::unique_ptr<HSTBubble> bubble_;
    bool attention_ = false;
    float timeInState_ = 0.0f;
    std::string animOverride_;
};

} // namespace hst
