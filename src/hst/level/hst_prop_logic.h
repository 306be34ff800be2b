// The rules objects of props: seats and tables, the register, supplies and their refillers, the
// machine that works in steps, deferred clicks, and the props that build combined items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_progress_bar.h"

class Font;

namespace hst {

class HSTActor;
class HSTProp;
struct HSTItemInfo;
struct HSTTableGroup;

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
    // Adds a keyword; an existing keyword's creator is replaced, so the game can override ours.
    static void Register(std::string_view keyword, Factory::Creator creator);
    static Factory::Creator FindCreator(std::string_view keyword);

    const num::HashedName& GetName() const { return name_; }
    const num::HashedNameList& GetParameters() const { return parameters_; }
    // Splits the parameters into the list.
    virtual bool Init(const std::string& params);
    virtual void Tick(float dt) {}
    virtual void RenderBelow(const math::Vec2& camera, float zoom) {}
    virtual void Render(const math::Vec2& camera, float zoom) {}
    // Developer text, drawn while the level shows its debug output.
    virtual void DebugDraw() {}
    virtual bool AcceptsItems() const { return false; }
    // An item handed over by a provider; null abandons what was handed over so far.
    virtual bool ReceiveItem(const HSTItemInfo* item) { return false; }
    virtual bool IsClickable() const { return false; }
    virtual void OnStateChanged(const num::HashedName& state) {}
    virtual void OnAnimationComplete() {}
    // A click on the prop, before its state's OnClick list; true when the logic handled it.
    virtual bool OnClick() { return false; }
    // An actor starts using the prop; true skips the activation animation, the other props'
    // notice and the state's OnActivate list.
    virtual bool OnActivate(HSTActor* actor) { return false; }
    // The end of an activation, before the state's OnActivateComplete list; true replaces it.
    virtual bool OnActivateComplete() { return false; }
    // Another prop of the level is being activated.
    virtual void OnPropActivated(HSTProp* other) {}
    // The activation of this prop ended early.
    virtual void OnActivateInterrupted() {}
    virtual bool OnActorSeated(HSTActor* actor) { return false; }
    virtual bool OnActorLeft(HSTActor* actor) { return false; }
    // A press on the prop; true when the prop follows the pointer until the release.
    virtual bool OnPointerPress(const math::Vec2& world) { return false; }
    virtual void OnPointerRelease(const math::Vec2& world) {}
    virtual void OnPointerMove(const math::Vec2& world) {}
    // The drag ends without a drop (a screen took the pointer): the prop goes back to where the
    // press found it and starts nothing.
    virtual void OnPointerCancel() {}
    virtual void Reset() {}
    virtual bool IsTakeout() const { return false; }
    virtual HSTProp* GetLinkedProp() const { return nullptr; }
    virtual void SetLinkedProp(HSTProp* prop) {}
    // A count the prop's conditions and the level read: uses left, progress, a seat's offset.
    virtual int32_t GetValue() const { return 0; }

    // The tile where the prop is used, relative to its own, packed as (dx << 8) | (dy & 0xFF).
    virtual int32_t GetUseTileOffset() const { return 0; }
    HSTProp* GetProp() const { return prop_; }
    // Use tile = the prop's tile + the unpacked offset.
    void GetUseTile(int32_t& x, int32_t& y) const;

protected:
    HSTProp* prop_;
    num::HashedName name_;
    num::HashedNameList parameters_;
};

// "seat" and "table": the props the controller gathers into table groups by the prop's group
// name. A seat takes the parameters idle prefix, animation prefix, offset x and offset y.
class HSTPropLogicTableGroup : public HSTPropLogic {
public:
    HSTPropLogicTableGroup(HSTProp* prop, bool isTable) : HSTPropLogic(prop), isTable_(isTable) {}
    ~HSTPropLogicTableGroup() override;

    bool Init(const std::string& params) override;
    // The offset of the parameters when they give one, else one tile towards the record's
    // AccessDir ("UP", "DOWN", "LEFT", "RIGHT"), else none. A table is used where it stands.
    int32_t GetUseTileOffset() const override;
    // The parameters' offset packed as (x & 0xFF) << 8 | (y & 0xFF).
    int32_t GetValue() const override;
    bool IsClickable() const override;
    // The customer group at the table or seat takes the click; false without one.
    bool OnClick() override;
    // The group there answers whether it refuses the actor; false without a group.
    bool OnActivate(HSTActor* actor) override;
    // A seat gives the actor its seated pose; with an animation prefix the seated picture shows
    // the table, so the level stops drawing the table while anyone sits.
    bool OnActorSeated(HSTActor* actor) override;
    bool OnActorLeft(HSTActor* actor) override;
    void Reset() override;

    bool IsTable() const { return isTable_; }
    // The controller's group of the prop; looked up each time, as the controller rebuilds them.
    HSTTableGroup* GetTableGroup() const;
    const std::vector<HSTActor*>& GetSeatedActors() const { return seated_; }
    // The first actor seated, or null.
    HSTActor* GetSeatedActor() const { return seated_.empty() ? nullptr : seated_.front(); }
    const std::string& GetIdlePrefix() const { return idlePrefix_; }
    const std::string& GetAnimPrefix() const { return animPrefix_; }

private:
    HSTProp* GetTableProp() const;

    bool isTable_;
    bool hasOffset_ = false;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    std::string idlePrefix_;
    std::string animPrefix_;
    num::HashedName initialState_;
    std::vector<HSTActor*> seated_;
};

// "table_takeout": a counter where take-out customers are served; a table of its own group,
// with no seats, that customer groups and the controller know by IsTakeout.
class HSTPropLogicTableTakeout : public HSTPropLogicTableGroup {
public:
    explicit HSTPropLogicTableTakeout(HSTProp* prop) : HSTPropLogicTableGroup(prop, true) {}

    bool IsTakeout() const override { return true; }
};

// "cashier": the register where waiting groups pay. Its activation sends every group "paid";
// with no group waiting to pay it ends at once; two groups or more paying at once earn a combo.
class HSTPropLogicCashier : public HSTPropLogic {
public:
    explicit HSTPropLogicCashier(HSTProp* prop) : HSTPropLogic(prop) {}

    bool IsClickable() const override { return true; }
    bool OnActivate(HSTActor* actor) override;
};

// "refillable_pickup[capacity]": a supply that hands out a number of uses and shows what is left.
class HSTPropLogicRefillable : public HSTPropLogic {
public:
    explicit HSTPropLogicRefillable(HSTProp* prop) : HSTPropLogic(prop) {}

    // Capacity 0 or above 20 takes the controller's default; a negative one stays (logged).
    bool Init(const std::string& params) override;
    void Render(const math::Vec2& camera, float zoom) override;
    bool IsClickable() const override { return itemsLeft_ > 0; }
    // An empty supply refuses the use; otherwise one use fewer.
    bool OnActivate(HSTActor* actor) override;
    HSTProp* GetLinkedProp() const override;
    void SetLinkedProp(HSTProp* prop) override;
    int32_t GetValue() const override { return itemsLeft_; }

    void Refill();
    int32_t GetCapacity() const { return capacity_; }
    const std::string& GetCountText() const { return countText_; }

private:
    int32_t itemsLeft_ = 0;
    int32_t capacity_ = 0;
    std::string countText_;
    // Props and actors are held by serial: the level may delete them while the logic lives.
    uint32_t linkedSerial_ = 0;
};

// "refiller[names]": completing its use fills the named supplies up again.
class HSTPropLogicRefiller : public HSTPropLogic {
public:
    explicit HSTPropLogicRefiller(HSTProp* prop) : HSTPropLogic(prop) {}

    bool Init(const std::string& params) override;
    bool IsClickable() const override { return true; }
    bool OnActivateComplete() override;
    // The supplies still in the level.
    std::vector<HSTProp*> GetRefillables() const;

private:
    std::vector<uint32_t> refillables_;
};

// "progressive_state_changer": a machine that needs a total working time, spread over uses;
// the prop moves through idle low, activating low, activating high, idle high and complete.
class HSTProgressiveStateChanger : public HSTPropLogic {
public:
    explicit HSTProgressiveStateChanger(HSTProp* prop) : HSTPropLogic(prop) {}

    bool Init(const std::string& params) override;
    void Tick(float dt) override;
    void Render(const math::Vec2& camera, float zoom) override;
    bool IsClickable() const override;
    bool OnActivate(HSTActor* actor) override;
    bool OnActivateComplete() override;
    void OnActivateInterrupted() override { OnActivateComplete(); }
    // The work done in percent, truncated.
    int32_t GetValue() const override;

    float GetProgress() const { return work_.GetProgress(); }
    float GetWorkTime() const { return work_.duration; }
    bool IsActivating() const { return activating_; }
    // The text drawn over the prop: "49%"; empty below 1 % and once complete.
    std::string GetProgressText() const;
    // Null unless the seventh parameter names the bar's pictures.
    HSTProgressBar* GetProgressBar() const { return bar_.get(); }

private:
    bool InState(const std::string& state) const;

    std::string activatingLow_;
    std::string activatingHigh_;
    std::string idleLow_;
    std::string idleHigh_;
    std::string complete_;
    math::Counter work_;
    std::unique_ptr<HSTProgressBar> bar_;
    uint32_t actorSerial_ = 0;
    bool activating_ = false;
};

// "defer[target, 1]": clicks go to another prop; 1 keeps the prop clickable whatever the target.
class HSTPropLogicDefer : public HSTPropLogic {
public:
    explicit HSTPropLogicDefer(HSTProp* prop) : HSTPropLogic(prop) {}

    bool Init(const std::string& params) override;
    bool IsClickable() const override;
    bool OnClick() override;
    HSTProp* GetTarget() const;

private:
    // The target still in the level, else the first prop of the name, kept from then on.
    HSTProp* FindTarget() const;

    mutable uint32_t targetSerial_ = 0;
    bool alwaysClickable_ = false;
};

// "prop_item_provider[target]": each completed use hands the prop's GrantItem to the target.
class HSTPropLogicPropItemProvider : public HSTPropLogic {
public:
    explicit HSTPropLogicPropItemProvider(HSTProp* prop) : HSTPropLogic(prop) {}

    bool Init(const std::string& params) override;
    bool IsClickable() const override { return true; }
    bool OnActivateComplete() override;
    // Using any prop but another provider of the same target abandons the target's combination.
    void OnPropActivated(HSTProp* other) override;
    // The target while it is in the level.
    HSTProp* GetTarget() const;

private:
    uint32_t targetSerial_ = 0;
    const HSTItemInfo* item_ = nullptr;
};

// "autoform_combo_completor[accept state, target state]": collects components in order and,
// once they form an item, makes it this prop's GrantItem and enters the target state. The
// result stays on this prop, where the level's queries of granted items read it: the prop
// table's record is never written, so a mix neither outlives the level nor reaches the other
// props of the record (a second bowl starting a mix would wipe the first bowl's result).
class HSTPropLogicAutoformCompletor : public HSTPropLogic {
public:
    explicit HSTPropLogicAutoformCompletor(HSTProp* prop) : HSTPropLogic(prop) {}

    bool Init(const std::string& params) override;
    bool AcceptsItems() const override { return true; }
    bool IsClickable() const override { return true; }
    bool ReceiveItem(const HSTItemInfo* item) override;
    const num::HashedNameList& GetComponents() const { return components_; }

private:
    void Fail();

    num::HashedNameList components_;
    std::vector<num::HashedNameList> candidates_;
    num::HashedName acceptState_;
    std::string targetState_;
};

} // namespace hst
