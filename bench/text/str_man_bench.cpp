// String-table lookups: lang::StrMan (filled from a compiled language file, looked up without
// regard to case, texts returned by value) against a std::unordered_map<std::string,
// std::u16string> on the same 10,000 keys. BM_StrManLookupRatio reports the ratio as a
// counter (StrMan time / unordered_map time; below 1 means the string table is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/str_man.h"
#include "core/string_utils.h"

namespace {

constexpr int kKeys = 10000;

// Appends one length-prefixed string: the count of UTF-16 units (not bytes) as four bytes, lowest
// first, then each unit low byte first. u"AB" becomes 02 00 00 00 41 00 42 00.
void PutUnits(std::string& out, const std::u16string& units)
{
    const auto n = static_cast<uint32_t>(units.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
}

struct Tables {
    std::vector<std::string> keys;
    lang::StrMan table;
    std::unordered_map<std::string, std::u16string> map;

    Tables()
    {
        std::string file = "bcol";
        for (int i = 0; i < kKeys; ++i) {
            // 100003 is prime and larger than kKeys, so the multiplication scatters the numbers
            // without repeating one: i = 13 gives 102947 % 100003 = 2944. A repeated key would be
            // ignored by emplace, leaving the map smaller than the key list.
            keys.push_back("LEVEL_" + std::to_string(i * 7919 % 100003) + "_GOAL_TXT");
            const std::u16string text = u"Serve " + num::ToWString(std::to_string(i)) + u" customers before closing time";
            PutUnits(file, num::ToWString(keys.back()));
            PutUnits(file, text);
            map.emplace(keys.back(), text);
        }
        table.AddLangData("bench", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    }
};

Tables& Shared()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop, so filling the
    // tables is not measured.
    static Tables tables;
    return tables;
}

size_t LookupAllInTable(const Tables& t)
{
    size_t sum = 0;
    for (const std::string& key : t.keys) sum += t.table.Lookup(key).size();
    return sum;
}

size_t LookupAllInMap(const Tables& t)
{
    size_t sum = 0;
    for (const std::string& key : t.keys) {
        auto it = t.map.find(key);
        // The copy gives the map the same cost as a text returned by value; reading
        // it->second.size() directly would time little more than the search.
        std::u16string text = it == t.map.end() ? std::u16string() : it->second;
        sum += text.size();
    }
    return sum;
}

void BM_StrManLookup(benchmark::State& state)
{
    const Tables& t = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(LookupAllInTable(t));
    // One iteration looks up all the keys, so the item count turns the reported rate into lookups
    // per second.
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StrManLookup);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const Tables& t = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(LookupAllInMap(t));
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_StrManLookupRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Tables& t = Shared();
    Clock::duration tableTime{}, mapTime{};
    for (auto _ : state) {
        // Both passes run in each iteration, so a drift in processor speed falls on both sides; t1
        // ends the first span and starts the second.
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(LookupAllInTable(t));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(LookupAllInMap(t));
        auto t2 = Clock::now();
        tableTime += t1 - t0;
        mapTime += t2 - t1;
    }
    const double lookups = static_cast<double>(state.iterations()) * kKeys;
    const double tableNs = std::chrono::duration<double, std::nano>(tableTime).count();
    const double mapNs = std::chrono::duration<double, std::nano>(mapTime).count();
    // Five iterations make 50,000 lookups, so a tableTime of 10 ms is reported as 200 ns.
    state.counters["str_man_ns"] = tableNs / lookups;
    state.counters["unordered_map_ns"] = mapNs / lookups;
    state.counters["ratio"] = mapNs > 0 ? tableNs / mapNs : 0.0;
}
BENCHMARK(BM_StrManLookupRatio);

} // namespace
