// The salon's customer groups: a party that orders services, named sequences of items from the
// services table worked through one item at a time, and that waits at a waiting spot while no
// station is free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "hst/world/hst_customer.h"

struct ZELServiceInfo;
class ZELController;
class ZELCustomerGroup;

// The group last served and the level time of that moment; cleared when that group goes, or
// when the callback queued after its service actions runs while it still points at it.
struct ZELLastServed {
    ZELCustomerGroup* group = nullptr;
    float time = 0.0f;
};
extern ZELLastServed g_LastServedGroup;
// Multiplies the time by which every group's patience runs down; 1 unless a fireplace burns.
extern float g_PatienceDrainFactor;

class ZELCustomerGroup : public hst::HSTCustomerGroup {
public:
    // Orders that name a service begin with this.
    static constexpr const char* kServicePrefix = "s:";

    explicit ZELCustomerGroup(hst::HSTLevel* level);
    ~ZELCustomerGroup() override;

    // Seats the group at a free station for the service prop, or at a free waiting spot when
    // none is, and draws its first order. False (logged where it is bad data) when the group
    // cannot play; members that came in by then leave again.
    bool Init(const std::string& name, const std::string& serviceProp) override;
    // Patience runs down by g_PatienceDrainFactor (the fireplaces).
    float PatienceDrainRate() const override;
    // Hands the held inventory items to the group.
    bool OnService(hst::HSTActor* clicked) override;
    // A group waiting for another station takes no click: the stylist shrugs instead.
    bool OnClick(hst::HSTProp* prop) override;
    // A member waits for a free station of her next service (at her last one or a waiting spot).
    bool IsWaitingForStation() const;
    // False while the level's patience pause runs.
    bool IsAnyMemberWaiting() const override;
    bool IsWaiting() const { return IsAnyMemberWaiting(); }

    // An empty name lets the controller draw the order; a name starts that service. False when
    // no order can be built.
    bool GetNewOrder(const std::string& service);
    // The next token of the current service (the last one again past the end); false without a
    // service.
    bool AdvanceItemSequence();
    // The order item for one token; empty when none is available.
    std::string ParseItemSequenceToken(const num::NamedValue& token);
    // The candidates of a "one_of" token's value, separated by blanks, "," or "|".
    static num::HashedNameList SplitOneOf(const std::string& value);
    // A prop hands one item; false when the group does not need it.
    bool ProvideItemToCustomer(const num::HashedName& item);
    // A delivery whose work is a mini-game waits for the game before it counts towards the
    // deliveries in a row: a game won (any heart left) counts it, a skipped or lost one ends the
    // run (its quick delivery still pays). Without a held delivery nothing happens.
    void SettleHeldDelivery(bool played);
    bool HasHeldDelivery() const { return heldDelivery_; }

    int32_t GetSequenceStep() const { return sequenceStep_; }
    const ZELServiceInfo* GetCurrentService() const { return currentService_; }
    const num::HashedName& GetLogicName() const { return logicName_; }
    const std::vector<num::HashedName>& GetServiceHistory() const { return serviceHistory_; }
    // The station of the current service (at set-up, the one the group was spawned for).
    const num::HashedName& GetServicePropName() const { return servicePropName_; }
    const num::HashedName& GetNewLogic() const { return newLogic_; }
    // Seated at a waiting spot because no station was free.
    bool IsAtWaitingSpot() const { return waiting_; }

    // The script actions move the group from service to service.
    void SetLogic(const hst::HSTCustomerLogicInfo* logic) { logic_ = logic; }
    // The service's station, its new logic and the service itself become the group's.
    void SetCurrentService(const ZELServiceInfo* service);
    void SetServicePropName(const num::HashedName& prop) { servicePropName_ = prop; }
    // The station the framework's order draw and look-ups use.
    void SetBaseServiceProp(const num::HashedName& prop) { serviceProp_ = prop; }

protected:
    // Leaving the low-patience band calms the members; the last heart gone angers them.
    void OnPatienceHeartsChanged(int32_t oldHearts, int32_t newHearts) override;

private:
    ZELController* GetZELController() const;
    // Sets the order to the one item of the current service's token at the step.
    void DrawSequenceStep();
    // The order is complete: score, liked items, the members' next actions.
    void OnFullOrderDelivered(size_t matchedNow, bool checkWholeOrder, const char* source);
    void MarkServed();

    int32_t sequenceStep_ = 0;
    const ZELServiceInfo* currentService_ = nullptr;
    num::HashedName logicName_;
    std::vector<num::HashedName> serviceHistory_;
    num::HashedName servicePropName_;
    num::HashedName newLogic_;
    bool waiting_ = false;
    bool heldDelivery_ = false;
    float heldSeconds_ = 0.0f;
};
