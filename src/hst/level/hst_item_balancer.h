// Short-term memory of what the level has recently ordered and which service props its groups
// asked for, so that a game can keep orders from repeating. The framework remembers; its
// answers never reject anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"

namespace hst {

struct HSTItemInfo;

struct BalancerItemRecord {
    num::HashedName key;
    math::Counter timer;
    int32_t value = -1;
    std::string name;
};

struct BalancerKeyRecord {
    math::Counter timer;
    int32_t hash = -1;
    std::string name;
};

class HSTItemBalancer {
public:
    // Level seconds a record is kept.
    static constexpr float kMemorySeconds = 100.0f;

    HSTItemBalancer() = default;
    virtual ~HSTItemBalancer() = default;
    HSTItemBalancer(const HSTItemBalancer&) = delete;
    HSTItemBalancer& operator=(const HSTItemBalancer&) = delete;

    // The name an ordered item is remembered under; none here.
    virtual num::HashedName GetBalanceKey(const HSTItemInfo& item) const;
    // Percentages 0..100 of rejecting a pick; the framework rejects nothing.
    virtual int32_t GetItemRejectChance(const HSTItemInfo& item, const std::vector<std::string>& orderSoFar,
                                        int32_t difficulty);
    virtual int32_t GetServicePropRejectChance(const num::HashedName& serviceProp);
    virtual int32_t GetBalanceValue(int32_t which);

    void RecordOrderItem(const HSTItemInfo& item);
    // Every "countermat" variant sharing its first 13 characters counts as one service prop.
    void RecordServicePropChoice(const num::HashedName& serviceProp);
    int32_t CountItemOccurrences(int32_t hash) const;
    // Ages every record by dt and forgets those run out.
    void Tick(float dt);
    void Reset();
    // One "name<TAB>count" line per remembered key while debug output is on.
    void DrawDebugOverlay() const;

    const std::vector<BalancerItemRecord>& GetItemMemory() const { return items_; }
    const std::vector<BalancerKeyRecord>& GetServicePropMemory() const { return serviceProps_; }
    const std::vector<BalancerKeyRecord>& GetExtraMemory() const { return extra_; }

protected:
    std::vector<BalancerItemRecord> items_;
    std::vector<BalancerKeyRecord> serviceProps_;
    // Aged and drawn here, filled only by a game's balancer.
    std::vector<BalancerKeyRecord> extra_;
};

} // namespace hst
