// Customers who came together: their actors, their table, their order and their patience.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/data/hst_actor_tables.h"

class Shader;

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
    // Occupied while a customer group uses it.
    bool inUse = false;
    num::HashedName key;
    // Process seconds of the last release; a group never released is not held back by it.
    float releaseTime = kNeverReleased;
    static constexpr float kNeverReleased = -1.0e9f;

    // Whether a seat with a logic is used from tile (x, y).
    bool HasSeatAtTile(int32_t x, int32_t y) const;
};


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

    // The group last served an item and the level time of that service; cleared when that
    // group goes. The game's actors read them.
    static HSTCustomerGroup* GetLastServed();
    static float GetLastServedTime();

    // ---- Set-up (hst_customer.cpp) ----
    // Takes the record of the customers table and a logic of its Logic list, brings its members
    // in (seated at a free table group, or one member queuing at a take-out counter), asks the
    // controller for the order and starts the patience. False when the group cannot play; the
    // bad-data cases are logged. A failure after the members came marks them for removal and
    // frees their table again.
    virtual bool Init(const std::string& name, const std::string& serviceProp);
    // Both true when at least one member came in.
    virtual bool InitSeating(const std::vector<const HSTActorInfo*>& records);
    virtual bool InitTakeout(const std::vector<const HSTActorInfo*>& records);
    // WaitCycle x 1.2, 1.0 or 0.8 for difficulty 0, 1 or 2; any other value changes nothing.
    virtual void ApplyDifficulty(int32_t difficulty);
    virtual void MarkMembersForRemoval();

    virtual void Tick(float frameTime);

    // ---- Drawing (hst_customer_service.cpp) ----
    // The order bubble; the controller's drawing pass of its groups.
    virtual void Render(const math::Vec2& cameraOffset, float zoom) { RenderBubble(cameraOffset, zoom); }
    virtual void RenderBubble(const math::Vec2& cameraOffset, float zoom);
    // After a seated member is drawn: once every seated member has been, draws the table and
    // then the seated members' bodies over it.
    virtual void RenderSeated(HSTActor* actor, const math::Vec2& cameraOffset, float zoom);
    // The state and the patience as stars over the members.
    virtual void DebugDraw(const math::Vec2& cameraOffset, float zoom);
    // The leader's bubble node; over the middle of the members while they agree (or always
    // with keepOnMixedStates), unless the group pays.
    virtual void GetBubbleAnchor(math::Vec2& out, bool keepOnMixedStates);
    // The middle of the box around the members' positions; (250, 250) without members.
    void GetMembersCenter(math::Vec2& out) const;

    const std::vector<Member>& GetMembers() const { return members_; }
    void AddMember(HSTActor* actor, HSTProp* seat = nullptr);
    bool HasMember(const HSTActor* actor) const;
    // The level deleted the object: a member it was leaves the party, so that nothing follows
    // the freed actor.
    void ForgetMember(const HSTObj* object);
    // The first member leads and stands for the group.
    HSTActor* GetLeader() const { return members_.empty() ? nullptr : members_.front().actor; }
    bool IsAnyMemberHighlighted() const;
    // Nothing for an actor that is not a member.
    virtual void SetMemberState(const HSTActor* actor, const std::string& name);
    // The empty name for an actor that is not a member.
    num::HashedName GetMemberState(const HSTActor* actor) const;
    virtual void ResetMemberStates(const std::string& name);
    // Every member actor's mood ("agitated", "angry", "" for none).
    virtual void SetMembersState(const std::string& name);
    // Clears every member's queue and queues the list on it; answers the member count.
    virtual int32_t SetCustomerActions(const std::string& actions);
    // Whether one member's current action keeps it waiting on the player; patience runs only
    // then.
    virtual bool IsAnyMemberWaiting() const;
    // Patience seconds lost per second of waiting.
    virtual float PatienceDrainRate() const { return 1.0f; }
    // A member has paid: a group waiting to pay hands itself to the controller's payment,
    // unless its patience ran out this frame and it is on its way out.
    virtual void OnMemberStateChanged(const num::HashedName& state);
    // The till has taken the group's payment: it waits in the payment queue for its coins, or
    // has been paid. Its patience no longer runs.
    bool HasPaid() const;
    // False while the group works, pays, queues, has paid or has failed.
    virtual bool CanBeServed() const;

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
    // Level time when the group last began to wait for an order.
    float GetOrderStartTime() const { return orderStartTime_; }

    // ---- Service, payment and clicks (hst_customer_service.cpp) ----
    // One delivery from the inventory: every need the inventory holds, matched from the last
    // need, one inventory slot per need. True when an item was delivered.
    virtual bool OnService(HSTActor* actor);
    // Takes the item on the table into the inventory; false without one.
    virtual bool CollectPlacedItem(HSTActor* actor);
    // A click on the group's table prop; true when the group used it up.
    virtual bool OnClick(HSTProp* prop);
    // An actor comes to the group (the player's actor serves a waiting group here); true when
    // nothing was done for the actor.
    virtual bool RefusesActor(HSTActor* actor);
    // The player's walks to the group's table that clicks on the group queued are dropped (the
    // one under way ends on her next tile): the group leaves that table, and she would serve an
    // empty seat. What else she has queued runs on.
    void DropPlayerVisits();
    // The leader's work has ended: once per group, and only for a group at a table; the
    // members finish and the leader goes to pay.
    virtual void OnWorkComplete(HSTActor* actor, HSTObj* object, int32_t value);
    // A member has paid: everyone completes and the table is free again.
    virtual void OnPaidCompleted(HSTActor* actor, HSTObj* object, int32_t value);
    // The leader's finished look on the table, with a shine.
    virtual void ShowFinalSprite(HSTActor* actor, HSTObj* object, int32_t value);
    bool IsWorkCompleted() const { return workCompleted_; }
    int32_t GetWorksCompleted() const { return worksCompleted_; }
    const std::string& GetFinalSprite() const { return finalSprite_; }

    // The items still owed, by name hash.
    bool HasNeed(int32_t itemHash) const;
    // By exact text.
    bool HasNeed(const std::string& itemName) const;
    std::vector<std::string>& GetNeeds() { return needs_; }
    const std::vector<std::string>& GetNeeds() const { return needs_; }
    std::vector<std::string>& GetServed() { return served_; }
    std::vector<const HSTItemInfo*>& GetProvidedItems() { return providedItems_; }
    // The group's table or one of its seats; a prop of the table's group unless that is the
    // default group ("GroupA" or none), which links nothing; a member's seat.
    bool OwnsProp(const HSTProp* prop) const;

    HSTTableGroup* GetTableGroup() const { return tableGroup_; }
    void SetTableGroup(HSTTableGroup* group) { tableGroup_ = group; }
    // Frees the table group there was, then takes this one; with claim it is in use and member
    // i sits on its seat i.
    void SetTable(HSTTableGroup* group, bool claim);
    // The table prop of the table group, or null.
    HSTProp* GetTableProp() const;
    // The leader's seat, or null.
    HSTProp* GetSeatProp() const { return members_.empty() ? nullptr : members_.front().seat; }

    // ---- The order bubble, owned by the group ----
    HSTBubble* GetBubble() const { return bubble_; }
    // The bubble given is kept; the one before is deleted.
    void SetBubble(HSTBubble* bubble);
    // The order's sprites in a new bubble, the liked items marked with coins.
    void UpdateOrderBubble();
    // Whether an order bubble was ever made for the group.
    bool WasOrderShown() const { return orderShown_; }
    virtual void CreateOrderBubble(const std::vector<std::string>& sprites);
    // With keepOld and a bubble there, the given one is deleted and the old one stays.
    virtual void SetOrderBubble(HSTBubble* bubble, bool keepOld);
    virtual HSTBubble* GetOrderBubble() const { return bubble_; }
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
    // Init found no free station, waiting place or queue spot: the salon is full for now, which
    // is no fault of the data.
    bool FoundNoRoom() const { return noRoom_; }
    int32_t GetOrderValue() const { return orderValue_; }
    void SetOrderValue(int32_t value) { orderValue_ = value; }
    // The delivered items the group likes.
    int32_t GetPreferredCount() const { return preferredCount_; }
    void SetPreferredCount(int32_t count) { preferredCount_ = count; }
    Shader* GetMaskShader() const { return maskShader_; }

    // ---- Told apart by the event goals: a later group never takes an earlier one's serial ----
    uint32_t GetSerial() const { return serial_; }

protected:
    // Resets the state time and reacts to the state the members agreed on.
    virtual void OnGroupStateChanged(const num::HashedName& state);
    // At the low-patience threshold the members grow annoyed, below it angry, above it calm.
    virtual void OnPatienceHeartsChanged(int32_t oldHearts, int32_t newHearts);
    // A one-shot sound of the group's moods.
    virtual void PlaySound(const std::string& name);
    // Each member's customer state and current action, for a log line.
    std::string DescribeMembers() const;
    // Queues the list on the actor with the table prop as its object.
    void QueueOnMember(HSTActor* actor, const std::string& list, const char* source);
    // Frees the table group (when there is a controller) and takes its placed item away.
    void ReleaseTable();
    static void SetLastServed(HSTCustomerGroup* group, float time);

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
    bool noRoom_ = false;
    bool workCompleted_ = false;
    std::string finalSprite_;
    int32_t worksCompleted_ = 0;
    math::Counter patience_;
    num::HashedName state_;
    int32_t orderValue_ = 0;
    int32_t preferredCount_ = 0;
    HSTBubble* bubble_ = nullptr;
    int32_t lastHearts_ = 0;
    float orderStartTime_ = 0.0f;
    Shader* maskShader_ = nullptr;
    float stateTime_ = 0.0f;
    float waitedTime_ = 0.0f;
    bool orderShown_ = false;
    // Counted from 1 for the process's life.
    static inline uint32_t lastSerial_ = 0;
    uint32_t serial_ = ++lastSerial_;
};

} // namespace hst
