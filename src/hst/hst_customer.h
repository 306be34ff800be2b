// Customers who came together: their actors, their table, their order and their patience.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/hst_actor_tables.h"

namespace hst {

class HSTActor;
class HSTBubble;
class HSTLevel;
class HSTObj;
class HSTProp;
struct HSTItemInfo;

// Seat props around an optional table prop, taken by one group at a time.
struct HSTTableGroup {
    std::vector<HSTProp*> seats;
    HSTProp* table = nullptr;
    bool inUse = false;
    float releaseTime = 0.0f;
};

// Free again from now on (the level's clock).
void ReleaseTableGroup(HSTTableGroup& group, float now);

class HSTCustomerGroup {
public:
    struct Member {
        HSTActor* actor = nullptr;
        // The customer state; "new" when the member joins.
        num::HashedName state;
        // Take-out members have none.
        HSTProp* seat = nullptr;
    };

    // Five hearts of a fifth of the patience each.
    static constexpr int32_t kMaxHearts = 5;

    explicit HSTCustomerGroup(HSTLevel* level);
    virtual ~HSTCustomerGroup();
    HSTCustomerGroup(const HSTCustomerGroup&) = delete;
    HSTCustomerGroup& operator=(const HSTCustomerGroup&) = delete;

    // Takes the record of the customers table and a logic of its Logic list, and starts the
    // patience at a full wait scaled by the level's difficulty. False (logged) without a
    // controller, for an unknown group or an unknown logic. Members, seats and the order come
    // from the group's service, which is not built yet.
    virtual bool Init(const std::string& name, const std::string& serviceProp);
    // WaitCycle x 1.2, 1.0 or 0.8 for difficulty 0, 1 or 2; any other value changes nothing.
    virtual void ApplyDifficulty(int32_t difficulty);
    virtual void Tick(float frameTime);
    virtual void Render(const math::Vec2& cameraOffset, float zoom) {}
    virtual void DebugDraw(const math::Vec2& cameraOffset, float zoom) {}

    const std::vector<Member>& GetMembers() const { return members_; }
    void AddMember(HSTActor* actor, HSTProp* seat = nullptr);
    bool HasMember(const HSTActor* actor) const;
    // The first member leads and stands for the group.
    HSTActor* GetLeader() const { return members_.empty() ? nullptr : members_.front().actor; }
    bool IsAnyMemberHighlighted() const;
    // Nothing for an actor that is not a member.
    virtual void SetMemberState(const HSTActor* actor, const std::string& name);
    // The empty name for an actor that is not a member.
    num::HashedName GetMemberState(const HSTActor* actor) const;
    virtual void ResetMemberStates(const std::string& name);
    // Whether one member waits for the player; patience runs only then. The members' waiting
    // actions answer it in the group's service; the framework's group answers false.
    virtual bool IsAnyMemberWaiting() const { return false; }

    // The group state follows its members once all agree: merges and returns it.
    const num::HashedName& SyncState();
    const num::HashedName& GetState() const { return state_; }
    virtual void SetState(const std::string& name) { state_ = num::HashedName(name); }
    float GetStateTime() const { return stateTime_; }

    // 0 .. 5: ceil of the fraction of patience left over a fifth.
    int32_t GetPatienceHearts() const;
    // Seconds left on the current heart.
    float GetHeartTimeLeft() const;
    // Whole hearts more (or fewer) from the patience rounded to half hearts; 0 rounds up to
    // the next whole heart. Kept within an empty and a full wait.
    void AddPatience(int32_t hearts);
    virtual bool IsPatienceLow() const;
    math::Counter& GetPatience() { return patience_; }
    const math::Counter& GetPatience() const { return patience_; }
    // Seconds the patience has run.
    float GetWaitedTime() const { return waitedTime_; }

    // The leader's work has ended ("working"): counted once per group, and only for a group
    // at a table. The lists that follow the work come with the group's service.
    virtual void OnWorkComplete(HSTActor* actor, HSTObj* object, int32_t value);
    bool IsWorkCompleted() const { return workCompleted_; }
    int32_t GetWorksCompleted() const { return worksCompleted_; }

    // Service and clicks, answered by the group's service; the framework's group does nothing
    // and leaves every click and actor to the caller.
    // A click on the group's table prop; true when the group used it up.
    virtual bool OnClick(HSTProp* prop) { return false; }
    // An actor comes to the group's table (the player's actor serves a waiting group here);
    // true turns the actor away: the table's use ends without its activation. Until the service
    // answers, no one is turned away.
    virtual bool RefusesActor(HSTActor* actor) { return false; }
    // One delivery from the inventory; true when an item was delivered.
    virtual bool OnService(HSTActor* actor) { return false; }
    // An event the controller hands every group ("paid" from the register).
    virtual void OnMemberStateChanged(const num::HashedName& state) {}

    // The items still owed, by name hash.
    bool HasNeed(int32_t itemHash) const;
    // By exact text.
    bool HasNeed(const std::string& itemName) const;
    std::vector<std::string>& GetNeeds() { return needs_; }
    std::vector<std::string>& GetServed() { return served_; }
    std::vector<const HSTItemInfo*>& GetProvidedItems() { return providedItems_; }
    // The group's table, one of its seats or a member's seat.
    bool OwnsProp(const HSTProp* prop) const;

    HSTTableGroup* GetTableGroup() const { return tableGroup_; }
    void SetTableGroup(HSTTableGroup* group) { tableGroup_ = group; }
    // The leader's seat, or null.
    HSTProp* GetSeatProp() const { return members_.empty() ? nullptr : members_.front().seat; }

    // The group's bubble (not owned here; the group deletes the one it is given).
    HSTBubble* GetBubble() const { return bubble_; }
    void SetBubble(HSTBubble* bubble);
    // Puts the bubble into its closing state; nothing without one.
    void CloseBubble();
    // A screen point on the group's bubble.
    bool BubbleContainsPoint(const math::Vec2& screenPoint) const;

    HSTLevel* GetLevel() const { return level_; }
    const HSTCustomerGroupInfo& GetInfo() const { return info_; }
    const HSTCustomerLogicInfo* GetLogic() const { return logic_; }
    const std::string& GetTypeName() const { return typeName_; }
    const num::HashedName& GetServiceProp() const { return serviceProp_; }
    bool IsTakeout() const { return takeout_; }
    int32_t GetOrderValue() const { return orderValue_; }
    void SetOrderValue(int32_t value) { orderValue_ = value; }
    // The delivered items the group likes.
    int32_t GetPreferredCount() const { return preferredCount_; }
    void SetPreferredCount(int32_t count) { preferredCount_ = count; }

protected:
    // Resets the state time; the reactions of each state come with the group's service.
    virtual void OnGroupStateChanged(const num::HashedName& state);
    virtual void OnPatienceHeartsChanged(int32_t oldHearts, int32_t newHearts) {}

    HSTLevel* level_;
    HSTCustomerGroupInfo info_;
    const HSTCustomerLogicInfo* logic_ = nullptr;
    std::string typeName_;
    num::HashedName serviceProp_;
    HSTTableGroup* tableGroup_ = nullptr;
    std::vector<Member> members_;
    std::vector<std::string> needs_;
    std::vector<std::string> served_;
    std::vector<const HSTItemInfo*> providedItems_;
    bool takeout_ = false;
    bool workCompleted_ = false;
    int32_t worksCompleted_ = 0;
    math::Counter patience_;
    num::HashedName state_;
    int32_t orderValue_ = 0;
    int32_t preferredCount_ = 0;
    HSTBubble* bubble_ = nullptr;
    int32_t lastHearts_ = 0;
    float stateTime_ = 0.0f;
    float waitedTime_ = 0.0f;
};

} // namespace hst
