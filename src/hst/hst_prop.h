// Stations and fixtures of a level: a prop is an object with a record of the prop table, a
// state of the prop-state table, an animation, a placed item and a logic chosen by the record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "hst/hst_obj.h"

namespace hst {

class HSTActor;
class HSTProp;
struct HSTItemInfo;
struct HSTPropInfo;
struct HSTPropStateInfo;

// What a prop does beyond its scripts, named by the record's ActiveLogic ("seat", "table").
class HSTPropLogic {
public:
    explicit HSTPropLogic(HSTProp* prop) : prop_(prop) {}
    virtual ~HSTPropLogic() = default;
    HSTPropLogic(const HSTPropLogic&) = delete;
    HSTPropLogic& operator=(const HSTPropLogic&) = delete;

    virtual const num::HashedName& GetName() const = 0;
    virtual bool Init(const std::string& params) { return true; }
    // The tile where the prop is used, relative to its own, packed as (dx << 8) | (dy & 0xFF).
    virtual int32_t GetUseTileOffset() const { return 0; }
    virtual bool IsTakeout() const { return false; }
    virtual bool IsClickable() const { return true; }
    virtual void OnActorSeated(HSTActor* actor) {}
    virtual void OnActorLeave(HSTActor* actor) {}
    // A refill's stock.
    virtual int32_t GetItemCount() const { return 0; }

    HSTProp* GetProp() const { return prop_; }
    // Use tile = the prop's tile + the unpacked offset.
    void GetUseTile(int32_t& x, int32_t& y) const;

protected:
    HSTProp* prop_;
};

class HSTProp : public HSTObj {
public:
    // The action script an actor runs when it uses a prop.
    static constexpr int32_t kUseScript = 5;

    explicit HSTProp(HSTLevel* level);
    ~HSTProp() override;

    // The data is the prop record's name.
    bool Init(const std::string& data) override;

    const HSTPropInfo* GetInfo() const { return info_; }
    const HSTPropStateInfo* GetStateInfo() const { return stateInfo_; }
    const num::HashedName& GetState() const { return state_; }
    // Switches to the named state of the record (its first state when unknown).
    virtual void SetState(const std::string& name, int32_t flags);
    // Runs one of the state's action scripts on the target actor (null: no target).
    virtual void RunActionScript(int32_t index, HSTActor* target) {}
    // The record's logic, created on first request; null when it names none or an unknown kind.
    HSTPropLogic* GetLogic();

    const HSTItemInfo* GetPlacedItem() const { return placedItem_; }
    void SetPlacedItem(const HSTItemInfo* item) { placedItem_ = item; }
    int32_t GetUseCount() const { return useCount_; }
    void SetIsQueuedForUse(bool queued);

protected:
    const HSTPropInfo* info_ = nullptr;
    const HSTPropStateInfo* stateInfo_ = nullptr;
    num::HashedName state_;
    std::unique_ptr<HSTPropLogic> logic_;
    bool logicTried_ = false;
    const HSTItemInfo* placedItem_ = nullptr;
    int32_t useCount_ = 0;
};

} // namespace hst
