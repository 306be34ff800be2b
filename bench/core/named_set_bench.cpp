// Name lookups: the hashed NamedSet against a string-keyed std::unordered_map, on the same
// 10,000 names. BM_LookupRatio times both itself and reports their ratio as a counter
// (NamedSet time / unordered_map time; below 1 means the NamedSet is faster). The name hash is
// fixed by the file formats, so BM_KeyedLookupRatio also reports the set's own part: a find by
// a hash computed beforehand, as callers that keep a HashedName do.
#include "core/named_set.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Item {
    int value;
};

constexpr int kNames = 10000;

// Names are built once, on the first call, and kept for the whole run, so every table and key list
// sees the same strings in the same order. The step 7919 shares no factor with 100003, so i * 7919
// % 100003 gives a different number for each i below 10,000 and no name repeats: i = 13 gives
// 102947 % 100003 = 2944, hence "level_object_2944_spot".
const std::vector<std::string>& Names()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        out.reserve(kNames);
        for (int i = 0; i < kNames; ++i) out.push_back("level_object_" + std::to_string(i * 7919 % 100003) + "_spot");
        return out;
    }();
    return names;
}

// Both containers hold pointers into items, so that vector must keep its size once the constructor
// has filled them. It is declared first, so it is destroyed last, after the set and the map that
// point into it.
struct Tables {
    std::vector<Item> items;
    num::NamedSet<Item*> set;
    std::unordered_map<std::string, Item*> map;

    Tables() : items(kNames)
    {
        // The entries are elements of the items vector, not separate heap objects, so the set must
        // not own them.
        set.SetOwnsEntries(false);
        const auto& names = Names();
        for (int i = 0; i < kNames; ++i) {
            // Each value is its index, so a full pass over the names should sum to 0 + 1 + ... +
            // 9999 = 49,995,000.
            items[i].value = i;
            set.Add(names[i], &items[i]);
            map.emplace(names[i], &items[i]);
        }
    }
};

// The benchmarks call this before their timing loop, so filling the tables stays out of the
// figures.
Tables& Shared()
{
    static Tables tables;
    return tables;
}

// The result of Find is dereferenced unchecked: this holds only as long as each string in Names()
// was added to the set. The sum makes every lookup's result count, so the compiler cannot drop the
// work.
int64_t FindAllInSet(const Tables& t)
{
    int64_t sum = 0;
    for (const std::string& name : Names()) sum += t.set.Find(name)->value;
    return sum;
}

// Keys are in the order of Names(), so a pass by key visits the same entries in the same sequence
// as a pass by name.
const std::vector<uint32_t>& Keys()
{
    static const std::vector<uint32_t> keys = [] {
        std::vector<uint32_t> out;
        out.reserve(kNames);
        for (const std::string& name : Names()) out.push_back(num::HashName(name));
        return out;
    }();
    return keys;
}

int64_t FindAllInSetByKey(const Tables& t)
{
    int64_t sum = 0;
    for (uint32_t key : Keys()) sum += t.set.FindByKey(key)->value;
    return sum;
}

int64_t FindAllInMap(const Tables& t)
{
    int64_t sum = 0;
    for (const std::string& name : Names()) sum += t.map.find(name)->second->value;
    return sum;
}

void BM_NamedSetFind(benchmark::State& state)
{
    const Tables& t = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(FindAllInSet(t));
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_NamedSetFind);

void BM_UnorderedMapFind(benchmark::State& state)
{
    const Tables& t = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(FindAllInMap(t));
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_UnorderedMapFind);

void BM_NamedSetFindByKey(benchmark::State& state)
{
    const Tables& t = Shared();
    // Called for its side effect: the hashes are computed here instead of inside the first timed
    // pass.
    Keys();
    for (auto _ : state) benchmark::DoNotOptimize(FindAllInSetByKey(t));
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_NamedSetFindByKey);

void BM_HashName(benchmark::State& state)
{
    for (auto _ : state) {
        // The XOR folds all 10,000 hashes into one value, so a single DoNotOptimize keeps every
        // call alive.
        uint32_t h = 0;
        for (const std::string& name : Names()) h ^= num::HashName(name);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_HashName);

void BM_LookupRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Tables& t = Shared();
    Clock::duration setTime{}, mapTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(FindAllInSet(t));
        // One clock reading ends the set's pass and starts the map's, so both run back to back in
        // every iteration.
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(FindAllInMap(t));
        auto t2 = Clock::now();
        setTime += t1 - t0;
        mapTime += t2 - t1;
    }
    // Lookups per container, not both together: 100 iterations give 1,000,000, so 20 ms spent in
    // the set would read as 20 ns a lookup.
    const double lookups = static_cast<double>(state.iterations()) * kNames;
    const double setNs = std::chrono::duration<double, std::nano>(setTime).count();
    const double mapNs = std::chrono::duration<double, std::nano>(mapTime).count();
    state.counters["named_set_ns"] = setNs / lookups;
    state.counters["unordered_map_ns"] = mapNs / lookups;
    state.counters["ratio"] = mapNs > 0 ? setNs / mapNs : 0.0;
}
BENCHMARK(BM_LookupRatio);

// The same against a find with the hash already known: the ratio the set itself answers for.
void BM_KeyedLookupRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Tables& t = Shared();
    Keys();
    Clock::duration setTime{}, mapTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(FindAllInSetByKey(t));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(FindAllInMap(t));
        auto t2 = Clock::now();
        setTime += t1 - t0;
        mapTime += t2 - t1;
    }
    const double lookups = static_cast<double>(state.iterations()) * kNames;
    const double setNs = std::chrono::duration<double, std::nano>(setTime).count();
    const double mapNs = std::chrono::duration<double, std::nano>(mapTime).count();
    state.counters["named_set_key_ns"] = setNs / lookups;
    state.counters["unordered_map_ns"] = mapNs / lookups;
    // Only the numerator is free of hashing: the map still hashes each string, so this ratio
    // compares a find by ready key with a complete find by name.
    state.counters["ratio"] = mapNs > 0 ? setNs / mapNs : 0.0;
}
BENCHMARK(BM_KeyedLookupRatio);

} // namespace
