// The level's controller: the name tables through which props, actors and render groups find an
// object by a name that stands for it, the level timer, the score, the player's inventory, the
// table groups and the customer groups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/random.h"

namespace hst {

class HSTActor;
class HSTCustomerGroup;
class HSTItemBalancer;
class HSTLevel;
class HSTObj;
class HSTProp;
struct HSTCustomerGroupInfo;
struct HSTItemInfo;
struct HSTStageInfo;
struct HSTTableGroup;

class HSTController {
public:
    // The level owns the controller; a controller made without one spawns and ticks nothing
    // until StartLevel names it.
    explicit HSTController(HSTLevel* level = nullptr);
    virtual ~HSTController();
    HSTController(const HSTController&) = delete;
    HSTController& operator=(const HSTController&) = delete;

    // The name mapped through the alias table and then the prop-choice table; a table without
    // an entry for a name passes it through unchanged.
    std::string GetRefValue(const std::string& name) const;
    // One table each, keyed by the name's case-insensitive hash.
    std::string ResolvePropAlias(const std::string& name) const;
    std::string ResolvePropChoice(const std::string& name) const;

    // Maps from to to, replacing an entry of from; an empty from is ignored.
    void SetRefValue(const std::string& from, const std::string& to) { SetPropAlias(from, to); }
    void SetPropAlias(const std::string& from, const std::string& to);
    void SetPropChoice(const std::string& from, const std::string& to);
    void ClearRefValues();

    // The level's clock; its progress is above 0 once the level has started running.
    math::Counter& GetLevelTimer() { return levelTimer_; }
    const math::Counter& GetLevelTimer() const { return levelTimer_; }

    int32_t GetScore() const { return score_; }
    void AddScore(int32_t points) { score_ += points; }
    // The points of the last gain that is shown; 0 when none is.
    int32_t GetLastGain() const { return lastGain_; }
    void SetLastGain(int32_t points) { lastGain_ = points; }

    // The player's inventory: item records in the order they were taken, at most the capacity.
    int32_t GetInventoryCapacity() const { return inventoryCapacity_; }
    // Below 0 counts as 0.
    void SetInventoryCapacity(int32_t capacity);
    int32_t CountInventoryItems() const { return static_cast<int32_t>(inventory_.size()); }
    bool IsInventoryFull() const { return CountInventoryItems() >= inventoryCapacity_; }
    // By the item name's case-insensitive hash; -1 never matches.
    bool HasInventoryItem(int32_t nameHash) const;
    // Null for a slot outside the inventory.
    const HSTItemInfo* GetInventoryItemInfo(int32_t slot) const;
    // False for a null item or a full inventory. The prop the item came from is not kept yet.
    bool AddInventoryItem(const HSTItemInfo* item, HSTProp* prop);
    // Takes out the first item of that name; false when there is none.
    bool RemoveInventoryItemByName(const std::string& name, HSTProp* prop);
    void ClearInventory() { inventory_.clear(); }
    // The item an order uses in place of this one; the name itself until the prop menu
    // replaces items.
    virtual std::string GetReplacementOrderItem(const std::string& name) const { return name; }

    // Gathers the level's "table" and "seat" props into table groups by their group name: seats
    // in level order, the table the first table of the group. Replaces the groups there were,
    // so pointers to them go stale.
    void BuildTableGroups(HSTLevel& level);
    const std::vector<std::unique_ptr<HSTTableGroup>>& GetTableGroups() const { return tableGroups_; }
    // The first table group not in use whose seat count lies in minSeats .. maxSeats (or failing
    // that is at least minSeats), whose table is a serviceProp (any table for an empty name)
    // and whose table's state is none of excludedStates (split at "," and "|"); else null.
    HSTTableGroup* FindFreeTableGroup(int32_t minSeats, int32_t maxSeats, const std::string& serviceProp,
                                      const std::string& excludedStates) const;
    // The free table group with a take-out table nearest the actor, counted in tiles, when its
    // squared distance is below 100; else null (hst_controller_takeout.cpp).
    HSTTableGroup* FindNearestTakeoutTable(const HSTActor* actor) const;

    // The controller owns its groups.
    void AddCustomerGroup(HSTCustomerGroup* group);
    const std::vector<std::unique_ptr<HSTCustomerGroup>>& GetCustomerGroups() const { return groups_; }
    HSTCustomerGroup* FindCustomerGroupOfActor(const HSTActor* actor) const;
    HSTCustomerGroup* FindCustomerGroupUsingProp(const HSTObj* prop) const;
    int32_t CountCustomerGroupsInState(const std::string& state) const;
    // Hands the event ("paid" from the register) to every group; groups waiting to pay pay.
    void NotifyCustomerGroups(const std::string& event);

    // ---- Spawning and the controller's tick (hst_controller_spawn.cpp) ----
    // The groups' own drawing, the group of the shallowest first member first.
    virtual void Render(const math::Vec2& cameraOffset, float zoom);
    // The balancer's overlay, and the groups' debug drawing while its flag is on.
    virtual void DebugRender(const math::Vec2& cameraOffset, float zoom);
    // Patience and tip of a kind, then whether it likes or dislikes cats; one localised line
    // each.
    virtual void GetCustomerDescription(std::u16string& text, const HSTCustomerGroupInfo& kind);
    // Per frame: the groups (a group left without members is deleted), the level clock, the
    // balancer, the spawn timer (one group at most per tick, 20 tries, then one error), the
    // coin queue and the star thresholds. Nothing advances while the level plays a cutscene.
    virtual void Tick(float dt);
    // A weighted pick of the stage's Customers and of the kind's ServiceProps present in the
    // stage; the group is kept when its Init succeeds, else logged and null.
    virtual HSTCustomerGroup* CreateCustomerGroup();
    // Sets the closing flag: Tick spawns no more groups until Reset.
    virtual void StopSpawning() { spawningStopped_ = true; }
    bool IsSpawningStopped() const { return spawningStopped_; }
    // The developer's finish: every group fails (when asked) and the clock runs out.
    void ExpireLevelClock(bool failGroups);
    // Whether the item continues the autoform combination in progress.
    virtual bool IsNextAutoFormComponent(const num::HashedName& item) const;
    // While true the player may not interact with the level.
    virtual bool BlocksInteraction() const;
    // Orders of the first item ask for the second from now on.
    void SetItemReplacement(const num::HashedName& from, const num::HashedName& to);
    // The score coins in flight. Answers how many are left.
    virtual int32_t TickFlyingCoins(float frameTime);
    const math::Counter& GetSpawnTimer() const { return spawnTimer_; }
    // Groups whose Init succeeded since Reset; the group counts itself in.
    int32_t GetGroupsEntered() const { return groupsEntered_; }
    void CountGroupEntered() { ++groupsEntered_; }
    // Groups that reached the register since Reset, and those that entered and did not.
    int32_t GetGroupsServed() const { return groupsServed_; }
    int32_t GetGroupsLost() const { return groupsEntered_ - groupsServed_; }

    // ---- Stand-in play mode for the test salon (hst_controller_spawn.cpp) ----
    // Resets for the level's stage and starts the level playing (a stage with NoSpawn closes at
    // once). Without a stage nothing plays.
    void StartLevel(HSTLevel& level);
    // While playing: Tick, the time-up call once the clock has run its course, and the end once
    // no group is left after it.
    void TickLevel(float dt);
    // Writes the result into the current profile; the level is over from then on.
    virtual void EndLevel(HSTLevel& level);
    bool IsLevelRunning() const { return running_; }
    bool IsLevelOver() const { return levelOver_; }

    // ---- Difficulty and tuning constants (hst_controller.cpp) ----
    // The level's difficulty: 0 easy, 1 normal, 2 hard; any other value reads as normal.
    int32_t GetDifficulty() const;
    // Seconds between spawns: the stage's SpawnInterval scaled by the difficulty.
    virtual float GetSpawnInterval();
    // The part of a full wait a new group starts with: the override when it is above 0, else
    // the difficulty's.
    float GetStartingPatience() const;
    void SetStartingPatience(float fraction) { startingPatience_ = fraction; }
    // 1 asks for 2 or 3 items, as likely each; any other count stands.
    virtual int32_t GetOrderItemCount(int32_t requested);
    // The uses a refillable pickup takes when its own count is 0 or above 20.
    virtual int32_t GetDefaultRefillCount();
    virtual float GetOrderScoreFactor();
    virtual float GetPreferredItemFactor();
    // The level clock as a 12-hour dial, both parts truncated.
    virtual void GetClockTime(int32_t& hours, int32_t& minutes);
    // A 0xAARRGGBB colour from the constants file: the number truncated toward zero, its low 32
    // bits; read at double precision, which a float would round.
    static uint32_t ReadColourConstant(const char* name, uint32_t def = 0);
    // Prepares for the level's stage: forgets groups, table groups and the balancer's memory,
    // takes the stage's MaxItems (6 at most) and Time, and brings the first group after 0.05 s.
    virtual void Reset();
    HSTItemBalancer* GetItemBalancer() const { return balancer_.get(); }
    const std::vector<HSTCustomerGroup*>& GetPaymentQueue() const { return paymentQueue_; }
    HSTLevel* GetLevel() const { return level_; }

    // ---- Orders (hst_controller_orders.cpp) ----
    // The order of a group seated at a service prop: count items (GetOrderItemCount, at most
    // the stage's MaxItemsPerOrder) drawn from the prop's entries open at stageIndex (-1: the
    // stage's Index), weighted by the stage's OrderFrequencyModifier and the balancer, into
    // needs; provided gets the one item handed out with them, if any. A prop without a record
    // or without candidates is logged and orders nothing; after 100 draws the order stands as
    // far as it got.
    virtual void GetOrder(const HSTCustomerGroupInfo& info, const num::HashedName& serviceProp, int32_t count,
                          std::vector<std::string>& needs, std::vector<const HSTItemInfo*>& provided,
                          int32_t stageIndex);

    // ---- What a customer group asks of the controller ----
    // A group waiting to pay pays: its order value joins the score and its members have paid.
    // Any other group is left as it is.
    virtual void HandleGroupPayment(HSTCustomerGroup& group);
    // One delivery brought a whole order of more than one item.
    virtual void AwardFullOrderBonus(HSTCustomerGroup& group);
    // An order is complete, served seconds after the group began to wait for it.
    virtual void AwardDeliveryScore(HSTCustomerGroup& group, float seconds) {}
    // A delivery left part of an order open.
    virtual void ForgetLastDelivery() {}

protected:
    // Groups waiting at the register, in arrival order; not owned.
    std::vector<HSTCustomerGroup*> paymentQueue_;

    // Deletes the group at index; a group queued for payment leaves that queue first.
    void DeleteCustomerGroupAt(size_t index);
    void DeleteCustomerGroups();


private:
    // Tick's coin step; the coin queue pays nothing out yet.
    void ReleaseQueuedCoins() {}
    // Tick's star step: one star at most, the lowest not yet passed.
    void ReportStarThreshold();

    std::unordered_map<uint32_t, std::string> aliases_;
    std::unordered_map<uint32_t, std::string> choices_;
    int32_t score_ = 0;
    int32_t lastGain_ = 0;
    std::vector<const HSTItemInfo*> inventory_;
    std::vector<std::unique_ptr<HSTTableGroup>> tableGroups_;

    // ---- Controller state ----
    HSTLevel* level_ = nullptr;
    std::vector<std::unique_ptr<HSTCustomerGroup>> groups_;
    int32_t starTrackedScore_ = 0;
    math::Counter levelTimer_{10.0f};
    int32_t groupsServed_ = 0;
    int32_t groupsEntered_ = 0;
    math::Counter spawnTimer_{5.0f};
    int32_t inventoryCapacity_ = 3;
    bool spawningStopped_ = false;
    std::unique_ptr<HSTItemBalancer> balancer_;
    float startingPatience_ = 0.0f;
    // The stand-in play mode's.
    bool running_ = false;
    bool levelOver_ = false;
};

} // namespace hst
