// The level's controller: the name tables through which props, actors and render groups find an
// object by a name that stands for it, the level timer, the score, the player's inventory, the
// table groups and the customer groups.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_spline.h"
#include "core/math_vector.h"
#include "core/random.h"
#include "scene/vfx/vfx_system.h"

namespace hst {

class HSTActor;
class HSTCustomerGroup;
class HSTItemBalancer;
class HSTLevel;
class HSTObj;
class HSTProp;
struct HSTCustomerGroupInfo;
struct HSTItemInfo;
struct HSTMapRegionInfo;
struct HSTPropInfo;
struct HSTPropMenuInfo;
struct HSTStageInfo;
struct HSTTableGroup;

// A table group is free for other customers again from now on (the process timer).
void RestartTimer(HSTTableGroup* group);

class HSTController {
public:
    // The level owns the controller; a controller made without one spawns and ticks nothing
    // until StartLevel names it.
    explicit HSTController(HSTLevel* level = nullptr);
    virtual ~HSTController();
    HSTController(const HSTController&) = delete;
    HSTController& operator=(const HSTController&) = delete;

    // ---- Name tables and prop-menu choices (hst_controller_names.cpp) ----
    // The name mapped through the reference table and then the prop-choice table; a table
    // without an entry for a name passes it through unchanged.
    std::string GetRefValue(const std::string& name) const;
    // One table each, keyed by the name's case-insensitive hash, as every look-up of the
    // objects these names find ignores case: a name that finds an object also finds its entry.
    std::string ResolvePropAlias(const std::string& name) const;
    std::string ResolvePropChoice(const std::string& name) const;

    // Maps from to to after dropping the entry keyed by to, so that no chain forms; an empty
    // from is ignored.
    void SetRefValue(const std::string& from, const std::string& to) { SetPropAlias(from, to); }
    void SetPropAlias(const std::string& from, const std::string& to);
    void SetPropChoice(const std::string& from, const std::string& to);
    void ClearPropChoice(const std::string& name);
    void ClearRefValues();
    // Items by case-insensitive hash, the same way.
    void SetItemReplacement(const std::string& from, const std::string& to);
    void ClearItemReplacement(const std::string& name);
    // The item replacing name; the name itself when none does.
    std::string GetReplacementItem(const std::string& name) const;
    // GetReplacementOrderItem with the combinations being resolved (a self-listing one stops).
    std::string ReplaceOrderItem(const std::string& name, std::vector<uint32_t>& resolving) const;
    // The prop that orders hand out in place of this one since a prop-menu choice; the name
    // itself when none.
    std::string GetReplacementProp(const std::string& name) const;

    // The stage's prop-menu slots: the profile's saved choices applied, gift boxes on the rest.
    virtual void LoadPropMenuChoices();
    // The player took the first or the second prop of the slot.
    void SelectPropMenuChoice(int32_t slot, bool first);
    void ApplyPropMenuChoice(int32_t slot, const std::string& chosenName);
    static void CollectStagePropMenus(int32_t stageIndex, std::vector<const HSTPropMenuInfo*>& out);
    static void CollectRegionPropMenus(int32_t stageIndex, std::vector<const HSTPropMenuInfo*>& out);
    static const HSTMapRegionInfo* FindMapRegionForStage(int32_t stageIndex);
    static const HSTCustomerGroupInfo* FindCustomerGroupDataLikingItem(const std::string& item);
    HSTProp* GetFirstPropMenuProp() const;
    const std::vector<const HSTPropMenuInfo*>& GetStagePropMenus() const { return stagePropMenus_; }

    // The level's clock; its progress is above 0 once the level has started running.
    math::Counter& GetLevelTimer() { return levelTimer_; }
    const math::Counter& GetLevelTimer() const { return levelTimer_; }

    int32_t GetScore() const { return score_; }
    void AddScore(int32_t points) { score_ += points; }
    // The points of the last gain that is shown; 0 when none is. Silver coins add to it too.
    int32_t GetLastGain() const { return lastGain_; }
    void SetLastGain(int32_t points) { lastGain_ = points; }

    // ---- Score, combos, coins, stars and cash (hst_controller_score.cpp) ----
    // One payment waiting in the coin queue.
    struct ScoreCoin {
        vfx::SFXHandle effect;
        int32_t amount = 0;
        int32_t sequence = 0;
        math::Vec2 position;
        int32_t sound = 0;
        std::string effectName;
        // Process seconds of the release.
        float releaseTime = 0.0f;
        // Kept apart from the time: a coin released at process time 0 is released all the same.
        bool released = false;
        bool atRegister = false;
        // 3 order, count + 4 in a row, 24 quick, 25 preferred, 26 full order, 27 cashier combo.
        int32_t tag = 0;
    };
    // A released coin's effect on its way to the score counter.
    struct FlyingCoin {
        vfx::SFXHandle effect;
        math::Vec2 target;
        math::Vec2 start;
        math::Counter timer;
        std::unique_ptr<math::SplineCache2D> path;
    };

    virtual void AwardOrderScore(int32_t points, HSTCustomerGroup& group);
    virtual void AwardFullOrderBonus(HSTCustomerGroup& group);
    virtual void AwardPreferredItemBonus(int32_t count, HSTCustomerGroup& group);
    virtual void OnOrderDelivered(HSTCustomerGroup& group, float seconds);
    virtual void ResetDeliveriesInARow() { deliveriesInARow_ = 0; }
    virtual void AwardCashierCombo(int32_t count, HSTObj* object);
    virtual void PlayUnlockEffects();
    // The end of the level: the result goes into the profile, and unpaid stars pay their cash.
    // Once a play: the end of the clock and the end screen both ask, the first one records.
    virtual void AwardStarCash(bool won);
    bool IsResultRecorded() const { return resultRecorded_; }
    virtual void QueueUnlockEffect(HSTObj* object);
    virtual void HandleCustomerEvent(int32_t points, const math::Vec2& position, int32_t tag, HSTObj* object,
                                     const std::string& effect);
    virtual void QueueScoreCoin(const std::string& effect, const math::Vec2& position, int32_t points, int32_t tag,
                                bool atRegister);
    // A member of the group has paid: the group queues for payment and its order pays.
    virtual void OnGroupReachedRegister(HSTCustomerGroup& group);
    // Answers the coins still flying.
    virtual int32_t TickFlyingCoins(float dt);
    virtual void ReleaseNextCoin();
    virtual void ProcessPaymentQueue();
    virtual void FlyCoinToScore(vfx::SFXHandle effect, const math::Vec2& target);
    // The head of the coin queue: released, or once 0.25 s old sent flying and dropped.
    void TickCoinQueue();
    // True while a queued coin has not paid its points yet.
    bool HasUnpaidCoins() const;
    // The day is over: every queued coin not released yet pays its points at once, quietly, so
    // the result, the stars and the cash count all the player earned.
    void PayQueuedCoins();
    // Reports the first star goal the score has newly reached, one per call.
    void TickStarThresholds();
    // Clears the coin run, the payment queue, the deliveries in a row, the groups served and the
    // star tracking for a new stage.
    void ResetScoreState();
    int32_t GetDeliveriesInARow() const { return deliveriesInARow_; }
    int32_t GetStarCashEarned() const { return starCashEarned_; }
    const std::vector<ScoreCoin>& GetCoinQueue() const { return coinQueue_; }
    const std::vector<FlyingCoin>& GetFlyingCoins() const { return flyingCoins_; }
    const std::vector<HSTCustomerGroup*>& GetPaymentQueue() const { return paymentQueue_; }
    // A group that goes leaves the payment queue.
    void ForgetPayingGroup(const HSTCustomerGroup* group);
    // The level this controller keeps the rules of; set by the level that takes it.
    HSTLevel* GetLevel() const { return level_; }
    void AttachLevel(HSTLevel* level) { level_ = level; }

    // ---- Inventory and autoform combinations (hst_controller_inventory.cpp) ----
    static constexpr int32_t kInventorySlots = 6;
    int32_t GetInventoryCapacity() const { return inventoryCapacity_; }
    // Below 0 counts as 0.
    void SetInventoryCapacity(int32_t capacity);
    int32_t CountInventoryItems() const;
    bool IsInventoryFull() const { return CountInventoryItems() >= inventoryCapacity_; }
    // By the item name's case-insensitive hash; -1 never matches.
    bool HasInventoryItem(int32_t nameHash) const;
    // Null for a slot outside 0..5, an empty slot or a name the item table lacks.
    const HSTItemInfo* GetInventoryItemInfo(int32_t slot) const;
    const std::string& GetInventorySlotName(int32_t slot) const;
    // False only when the inventory is full; source may be null.
    virtual bool AddInventoryItem(const HSTItemInfo* item, HSTProp* source);
    // target null: thrown away. True when an item was removed.
    virtual bool RemoveInventoryItem(int32_t slot, HSTObj* target);
    virtual bool RemoveInventoryItemByName(const std::string& name, HSTObj* target);
    // After the player threw an item away from the HUD; the game may react.
    virtual void OnInventoryDiscarded() {}
    void ClearInventory();
    virtual bool GetAutoFormProgress(num::HashedNameList& out, int32_t& slot) const;
    virtual const HSTItemInfo* FindAutoFormItem(const num::HashedNameList& components) const;
    virtual bool IsAutoFormStarter(const HSTItemInfo* item) const;
    virtual bool IsNextAutoFormComponent(const num::HashedName& name) const;
    // The item an order uses in place of this one (the item replacement table).
    // The item to order in place of the name: its replacement, or the combination whose
    // components are the replaced components of the name's own combination; the name itself when
    // nothing fits (logged).
    virtual std::string GetReplacementOrderItem(const std::string& name) const;

    // ---- The event goal that shrinks the inventory (hst_goal_logic.cpp) ----
    // Empties the slots from capacity on (each a discard the event manager hears), then lowers
    // the capacity to it; a removal that fails keeps the slots from there on.
    void ShrinkInventory(int32_t capacity);

    // ---- Table groups (hst_controller_inventory.cpp) ----
    HSTTableGroup* AddTableGroup(const num::HashedName& key, HSTProp* table);
    HSTTableGroup* AddSeatToTableGroup(const num::HashedName& key, HSTProp* seat);
    HSTTableGroup* FindTableGroupOfProp(const HSTProp* prop) const;
    HSTTableGroup* RemovePropFromTableGroup(const HSTProp* prop);
    // Registers the level's "seat" and "table" props by their group name, in level order, as
    // the seat and table logics will once they do it themselves. Replaces the groups there were.
    void BuildTableGroups(HSTLevel& level);
    const std::vector<std::unique_ptr<HSTTableGroup>>& GetTableGroups() const { return tableGroups_; }
    // A random free table group for the service (by the state or the kind name of its table or
    // first seat) whose table's name and state hold none of the excluded words, not released in the
    // last second; seat counts in minSeats..maxSeats first, then any above minSeats by state.
    HSTTableGroup* FindFreeTableGroup(int32_t minSeats, int32_t maxSeats, const num::HashedName& service,
                                      const num::HashedNameList& excluded);
    // Whether FindFreeTableGroup would find one, without drawing from the random sequence.
    bool HasFreeTableGroup(int32_t minSeats, int32_t maxSeats, const num::HashedName& service,
                           const num::HashedNameList& excluded) const;
    // The free take-out table group nearest the actor in tiles, squared distance below 100.
    HSTTableGroup* FindNearestFreeTableGroup(const HSTActor* actor) const;
    HSTTableGroup* FindNearestTableGroupByName(const math::Vec2& position, const std::string& name) const;

    // The controller owns its groups.
    void AddCustomerGroup(HSTCustomerGroup* group);
    const std::vector<std::unique_ptr<HSTCustomerGroup>>& GetCustomerGroups() const { return groups_; }
    HSTCustomerGroup* FindCustomerGroupOfActor(const HSTActor* actor) const;
    HSTCustomerGroup* FindCustomerGroupUsingProp(const HSTObj* prop) const;
    int32_t CountCustomerGroupsInState(const std::string& state) const;
    // Hands the event ("paid" from the register) to every group; groups waiting to pay pay.
    void NotifyCustomerGroups(const std::string& event);
    // The register was used while a group waits to pay: the groups hear the state. A game counts
    // the payment here before passing it on.
    virtual void OnPay(const std::string& state) { NotifyCustomerGroups(state); }

    // ---- Spawning and the controller's tick (hst_controller_spawn.cpp) ----
    // The groups' own drawing, the group of the shallowest first member first.
    virtual void Render(const math::Vec2& cameraOffset, float zoom);
    // The groups in the order Render draws them.
    std::vector<HSTCustomerGroup*> GetGroupsInDrawOrder() const;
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
    // While true the player may not interact with the level.
    virtual bool BlocksInteraction() const;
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
    // ---- Seats ----
    // The last customer of a table group stood up; the game marks its seats for a new look.
    virtual void OnVacateSeatGroup(HSTTableGroup* group) {}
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

protected:
    // Groups waiting at the register, in arrival order; not owned.
    std::vector<HSTCustomerGroup*> paymentQueue_;

    // Deletes the group at index; a group queued for payment leaves that queue first.
    void DeleteCustomerGroupAt(size_t index);
    void DeleteCustomerGroups();


protected:
    // Plays the coin sound of a run; answers the sound's handle.
    virtual int32_t PlayCoinSound(const std::string& name);

private:
    // Every table group FindFreeTableGroup may pick from, in its order.
    std::vector<HSTTableGroup*> CollectFreeTableGroups(int32_t minSeats, int32_t maxSeats,
                                                       const num::HashedName& service,
                                                       const num::HashedNameList& excluded) const;

    int32_t score_ = 0;
    int32_t lastGain_ = 0;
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
    // Of the spawn attempts of this tick, those that failed only for want of room.
    int32_t spawnsWithoutRoom_ = 0;
    std::unique_ptr<HSTItemBalancer> balancer_;
    float startingPatience_ = 0.0f;
    // The stand-in play mode's.
    bool running_ = false;
    bool levelOver_ = false;
    // ---- Score, inventory, table groups and name tables ----
    void CountStarEarned();
    bool StoreInventoryItem(const HSTItemInfo* item, HSTProp* source);
    // Moves the slots after slot one place down, the combination's slot with them.
    void CloseInventoryGap(int32_t slot);
    void EndAutoForm();
    void ReplacePropChoice(const HSTPropInfo* chosen, const HSTPropInfo* unchosen);


    std::vector<ScoreCoin> coinQueue_;
    float lastCoinTime_ = 0.0f;
    std::vector<FlyingCoin> flyingCoins_;
    std::map<std::string, std::string> propReplacements_;
    std::map<int32_t, std::string> itemReplacements_;
    std::map<uint32_t, std::string> choices_;
    std::map<uint32_t, std::string> aliases_;

    int32_t deliveriesInARow_ = 0;
    num::HashedNameList autoFormCombination_;
    std::vector<num::HashedNameList> autoFormCandidates_;
    int32_t autoFormSlot_ = -1;
    std::vector<const HSTPropMenuInfo*> stagePropMenus_;
    std::array<std::string, kInventorySlots> inventory_;
    int32_t coinSequence_ = 0;
    std::vector<math::Vec2> unlockPositions_;
    int32_t starCashEarned_ = 0;
    bool resultRecorded_ = false;
};

} // namespace hst
