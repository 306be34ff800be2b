/*
 * Keeps timed records of ordered items and chosen service props, and counts how often an item key
 * is still remembered. The Record methods append entries whose timers start at kMemorySeconds;
 * Tick runs the timers down and drops what has expired, so counts fall as level time passes. The
 * answers here are neutral, zero chances and an unnamed key, and a derived balancer overrides them
 * to make use of the memory.
 */
#include "hst/level/hst_item_balancer.h"

#include <algorithm>
#include <map>

#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_debug.h"
#include "text/font_manager.h"

namespace hst {

namespace {

template <typename Record>
void BalancerAge(std::vector<Record>& records, float dt)
{
    // All timers advance first; the expired records then go in one erase, and the survivors keep
    // their order.
    for (Record& record : records) record.timer.Tick(dt);
    records.erase(std::remove_if(records.begin(), records.end(), [](const Record& r) { return r.timer.IsExpired(); }),
                  records.end());
}

// Keys in ascending hash order, each named by its first record.
void BalancerPrintCounts(const std::vector<BalancerKeyRecord>& records, float& y)
{
    constexpr float kLineStep = 0.03f;
    std::map<int32_t, std::pair<std::string, int32_t>> counts;
    for (const BalancerKeyRecord& record : records) {
        // An existing entry is left alone, so a repeated hash keeps its first name and running
        // count; a new one starts at 0 and becomes 1 below.
        auto at = counts.try_emplace(record.hash, record.name, 0).first;
        ++at->second.second;
    }
    for (const auto& [hash, entry] : counts) {
        FontManager::GetInstance().PrintfCentered({0.9f, y}, "%s\t%i", entry.first.c_str(), entry.second);
        y += kLineStep;
    }
}

} // namespace

num::HashedName HSTItemBalancer::GetBalanceKey(const HSTItemInfo&) const { return num::HashedName(); }

int32_t HSTItemBalancer::GetItemRejectChance(const HSTItemInfo&, const std::vector<std::string>&, int32_t)
{
    return 0;
}

int32_t HSTItemBalancer::GetServicePropRejectChance(const num::HashedName&) { return 0; }

int32_t HSTItemBalancer::GetBalanceValue(int32_t) { return 0; }

void HSTItemBalancer::RecordOrderItem(const HSTItemInfo& item)
{
    BalancerItemRecord record;
    // The key comes from a virtual call, so a derived class decides which items share a count.
    record.key = GetBalanceKey(item);
    record.timer = math::Counter(kMemorySeconds);
    items_.push_back(std::move(record));
}

void HSTItemBalancer::RecordServicePropChoice(const num::HashedName& serviceProp)
{
    constexpr size_t kCounterMatNameLength = 13;
    BalancerKeyRecord record;
    record.timer = math::Counter(kMemorySeconds);
    record.name = serviceProp.GetName();
    record.hash = serviceProp.GetHash();
    // The name is cut before it is hashed again, so variants meet on one hash: "countermat_01_red"
    // is remembered as "countermat_01".
    if (record.name.find("countermat") != std::string::npos) {
        record.name.resize(std::min(record.name.size(), kCounterMatNameLength));
        record.hash = num::HashedName(record.name).GetHash();
    }
    serviceProps_.push_back(std::move(record));
}

int32_t HSTItemBalancer::CountItemOccurrences(int32_t hash) const
{
    return static_cast<int32_t>(
        std::count_if(items_.begin(), items_.end(), [hash](const BalancerItemRecord& r) { return r.key.GetHash() == hash; }));
}

void HSTItemBalancer::Tick(float dt)
{
    BalancerAge(items_, dt);
    BalancerAge(extra_, dt);
    BalancerAge(serviceProps_, dt);
}

void HSTItemBalancer::Reset()
{
    items_.clear();
    extra_.clear();
    serviceProps_.clear();
}

void HSTItemBalancer::DrawDebugOverlay() const
{
    if (!IsDebugFlagOn(DISPLAY_DEBUG_OUTPUT)) return;
    float y = 0.62f;
    std::vector<BalancerKeyRecord> items;
    items.reserve(items_.size());
    // Items are recast as key records because the printing helper groups by hash and name.
    for (const BalancerItemRecord& record : items_) items.push_back({record.timer, record.key.GetHash(), record.key.GetName()});
    BalancerPrintCounts(items, y);
    BalancerPrintCounts(extra_, y);
    BalancerPrintCounts(serviceProps_, y);
}

} // namespace hst
