// The salon's level controller: orders of services or items by stage, the props an order will
// use, pickup items that stay in the inventory, the register, dirty tables after a group leaves,
// the wait-sprite replacements and the end-of-level statistics; and the item balancer that keeps
// combinations and refills from piling up in the orders.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_item_balancer.h"

namespace hst {
class HSTLevel;
}

// Multiplies the customers' score awards; 1 unless a score fireplace burns.
extern float g_ScoreFactor;

class ZELController : public hst::HSTController {
public:
    explicit ZELController(hst::HSTLevel* level = nullptr);
    ~ZELController() override = default;

    // A challenge stage (above 60) orders as one of the main stages: 61 -> 3, 62 -> 6, 63 -> 9,
    // 64 -> 13 ...; other stages stand.
    static int32_t MapOrderStage(int32_t stage);
    // Table states that keep new clients off a table (a list for num::SplitNames).
    static constexpr const char* kBusyTableStates = "dirty,cleaning";
    // Whether the item may not go to the bin: the first prop granting it is a pickup taken.
    static bool IsKeptPickup(hst::HSTLevel& level, const num::HashedName& item);

    // One service ("s:" + name) drawn by stage from the service prop's entries, or the
    // framework's item order when the entries are items. Entries that mix both order nothing.
    void GetOrder(const hst::HSTCustomerGroupInfo& info, const num::HashedName& serviceProp, int32_t count,
                  std::vector<std::string>& needs, std::vector<const hst::HSTItemInfo*>& provided,
                  int32_t stageIndex) override;
    // One use more on the first prop each order item will come from.
    void ReserveOrderProps(const std::vector<std::string>& order);

    // Forgets the wait-sprite replacements, then the framework's reset.
    void Reset() override;
    // Without a target, an item that came from a pickup prop that is taken stays.
    bool RemoveInventoryItem(int32_t slot, hst::HSTObj* target) override;
    bool RemoveInventoryItemByName(const std::string& name, hst::HSTObj* target) override;
    // The table turns dirty through the "system" actor, which then releases its seats.
    void OnVacateSeatGroup(hst::HSTTableGroup* group) override;
    // Callback of the action queued by OnVacateSeatGroup (value: the flag).
    static void ReleaseSeatsCB(void* controller, hst::HSTActor* actor, hst::HSTObj* prop, int32_t flag);
    // The level stops: no more spawning, and the host actor falls silent.
    void StopSpawning() override;
    // Star cash, then the statistics the achievements count.
    void AwardStarCash(bool won) override;
    // Every customer award (orders, bonuses, mini-game rewards) scaled by g_ScoreFactor.
    void HandleCustomerEvent(int32_t points, const math::Vec2& position, int32_t tag, hst::HSTObj* object,
                             const std::string& effect) override;
    // A discard from the HUD reaches the event manager as one without an item.
    void OnInventoryDiscarded() override;
    // The groups' own drawing; after each, the hearts of its first member when it lies on a bed
    // facing away or towards the player, which the actor leaves to this pass.
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    // The register was clicked: counted for the achievements while someone waits to pay, then
    // passed to every group.
    void OnPay(const std::string& state) override;

    // The replacement for the (lower-cased) sprite name, or the name itself.
    std::string GetWaitSprite(const std::string& name) const;
    void SetWaitSprite(const std::string& from, const std::string& to);

private:
    bool IsKeptPickupItem(const hst::HSTItemInfo& item) const;
    void CountEndOfLevel(bool won);

    std::map<std::string, std::string> waitSprites_;
};

class ZELItemBalancer : public hst::HSTItemBalancer {
public:
    ZELItemBalancer() = default;
    ~ZELItemBalancer() override = default;

    // Refillable items are asked about on this level's props.
    void SetLevel(hst::HSTLevel* level) { level_ = level; }

    // "REFIL", "COMBI" or "NORML".
    num::HashedName Classify(const hst::HSTItemInfo& item) const;
    // 0 .. 90: the chance in percent that the framework's item draw rejects the item.
    int32_t GetItemWeight(const hst::HSTItemInfo& item, const std::vector<std::string>& order, int32_t difficulty);
    int32_t GetPropWeight(const std::string& prop) const;
    int32_t GetRecentWeight(int32_t hash) const;

    // The framework's questions, answered by the weights above. Items are remembered by name;
    // their category follows from the name.
    num::HashedName GetBalanceKey(const hst::HSTItemInfo& item) const override { return item.Name; }
    int32_t GetItemRejectChance(const hst::HSTItemInfo& item, const std::vector<std::string>& order,
                                int32_t difficulty) override
    {
        return GetItemWeight(item, order, difficulty);
    }
    int32_t GetServicePropRejectChance(const num::HashedName& serviceProp) override
    {
        return GetPropWeight(serviceProp.GetName());
    }
    int32_t GetBalanceValue(int32_t which) override { return GetRecentWeight(which); }

private:
    bool IsRefillable(const hst::HSTItemInfo& item, int32_t depth) const;
    int32_t CountRecentInCategory(const num::HashedName& category) const;

    hst::HSTLevel* level_ = nullptr;
};
