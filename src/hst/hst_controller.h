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
#include "core/random.h"

namespace hst {

class HSTActor;
class HSTCustomerGroup;
class HSTLevel;
class HSTObj;
class HSTProp;
struct HSTCustomerGroupInfo;
struct HSTItemInfo;
struct HSTStageInfo;
struct HSTTableGroup;

class HSTController {
public:
    HSTController();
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

    // ---- The running level (hst_controller_spawn.cpp) ----
    // Starts the level clock at the stage's Time and the customers coming: the first group at
    // once, then one every SpawnInterval. Without a stage the level never ends and no one comes.
    // The level ends once its clock is past the Time.
    void StartLevel(HSTLevel& level);
    // Ticks the clocks and the groups, spawns, drops the groups that are over, and ends the
    // level when its clock runs out. Nothing before StartLevel or after the end.
    virtual void Tick(HSTLevel& level, float frameTime);
    // A group of a weighted pick from the stage's Customers, added when its Init succeeds;
    // null (the failed group discarded) otherwise.
    HSTCustomerGroup* SpawnCustomerGroup(HSTLevel& level);
    // The spawn picks draw from the controller's own source, so a test can fix them.
    void SeedSpawns(uint32_t seed) { spawnRandom_.Seed(seed); }
    // The name of a weighted pick from the stage's Customers, the index the weight (below 0
    // counts as 0; uniform when no weight is above 0); empty when the list is empty.
    std::string PickCustomerGroupName(const HSTStageInfo& stage);
    // Writes the result into the current profile; the level is over from then on.
    virtual void EndLevel(HSTLevel& level);
    bool IsLevelRunning() const { return running_; }
    bool IsLevelOver() const { return levelOver_; }
    // Groups that came, and those that left "DONE" (served) or failed (lost).
    int32_t GetGroupsSpawned() const { return groupsSpawned_; }
    int32_t GetGroupsServed() const { return groupsServed_; }
    int32_t GetGroupsLost() const { return groupsLost_; }

    // ---- What a customer group asks of the controller ----
    // The order of a new group from the service prop's record of the orders table: needs is
    // filled with count item names (at most the record's MaxItemsPerOrder) drawn from the
    // entries open at stageIndex (-1: every entry), provided with the items handed out with
    // them (one at most). A service prop without a record is logged and orders nothing.
    virtual void GetOrder(const HSTCustomerGroupInfo& info, const num::HashedName& serviceProp, int32_t count,
                          std::vector<std::string>& needs, std::vector<const HSTItemInfo*>& provided,
                          int32_t stageIndex);
    // The part of a full wait a new group starts with: the override when it is above 0, else a
    // full wait.
    float GetStartingPatience() const { return startingPatience_ > 0.0f ? startingPatience_ : 1.0f; }
    void SetStartingPatience(float fraction) { startingPatience_ = fraction; }
    // A group waiting to pay pays: its order value joins the score and its members have paid.
    // Any other group is left as it is.
    virtual void HandleGroupPayment(HSTCustomerGroup& group);
    // One delivery brought a whole order of more than one item.
    virtual void AwardFullOrderBonus(HSTCustomerGroup& group);
    // An order is complete, served seconds after the group began to wait for it.
    virtual void AwardDeliveryScore(HSTCustomerGroup& group, float seconds) {}
    // A delivery left part of an order open.
    virtual void ForgetLastDelivery() {}
    // The groups that came into the level ready to play.
    int32_t GetCreatedGroupCount() const { return createdGroups_; }
    void CountCreatedGroup() { ++createdGroups_; }

    // ---- What the level's conditions and developer keys ask (least forms) ----
    // Whether the item continues the autoform combination in progress.
    virtual bool IsNextAutoFormComponent(const num::HashedName& item) const;
    // Ends the level clock at once; with failGroups every group fails first.
    void ExpireLevelClock(bool failGroups);
    // While true the player may not interact with the level.
    virtual bool BlocksInteraction() const;
    // Orders of the first item ask for the second from now on.
    void SetItemReplacement(const num::HashedName& from, const num::HashedName& to);
    // ---- What the level's frame and play mode call (bodies in hst_level_frame.cpp) ----
    // The score coins in flight; none fly yet. Answers how many are left.
    virtual int32_t TickFlyingCoins(float frameTime);
    // The time-up call: no group is sent any more.
    virtual void StopSpawning() { spawningStopped_ = true; }
    bool IsSpawningStopped() const { return spawningStopped_; }

private:
    void TickCustomerGroups(HSTLevel& level, float frameTime);

    std::unordered_map<uint32_t, std::string> aliases_;
    std::unordered_map<uint32_t, std::string> choices_;
    math::Counter levelTimer_;
    int32_t score_ = 0;
    int32_t lastGain_ = 0;
    // The stage table's default MaxItems.
    int32_t inventoryCapacity_ = 4;
    std::vector<const HSTItemInfo*> inventory_;
    std::vector<std::unique_ptr<HSTTableGroup>> tableGroups_;
    std::vector<std::unique_ptr<HSTCustomerGroup>> groups_;
    num::Random spawnRandom_;
    math::Counter spawnTimer_;
    bool running_ = false;
    bool levelOver_ = false;
    int32_t groupsSpawned_ = 0;
    int32_t groupsServed_ = 0;
    int32_t groupsLost_ = 0;
    float startingPatience_ = 0.0f;
    int32_t createdGroups_ = 0;
    bool spawningStopped_ = false;
};

} // namespace hst
