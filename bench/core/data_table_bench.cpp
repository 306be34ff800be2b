// Loading a 1 MB data table through the data layer (file lookup, sandboxed state, typed reads
// into named records) against a bare luaL_loadbuffer + lua_pcall of the same bytes.
// BM_DataTableAgainstBareLua times both itself and reports the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/file_io.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/state_holder.h"
#include "core/vfs.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Compares loading a large Lua table into C++ records with merely running the same text in a plain
// Lua state. A shared fixture generates the text, keeps it in memory for the bare side and stores
// it under a temporary data root for the data layer. A second pair of benchmarks runs a computing
// loop instead of a table, through the script helper and bare. States are created and closed
// inside the timed work on both sides.
struct Item {
    std::string name;
    int32_t price = 0;
    float weight = 0;
    std::string image;
};

// Turns one table row into an Item and registers it under its name. The fallback passed to each
// reader stands for a missing field. The raw pointer is handed to AddRecord, and this class does
// not delete it.
class ItemTable : public script::StateDataAbstract<Item> {
protected:
    void ParseEntry(const script::LuaObject& entry) override
    {
        auto* item = new Item;
        // The typed field readers, as the game's own tables read their rows.
        using script::ScriptHelper;
        item->name = ScriptHelper::GetTableString(entry, "Name", "");
        item->price = ScriptHelper::GetTableInt(entry, "Price", 0);
        item->weight = ScriptHelper::GetTableFloat(entry, "Weight", 0.0f);
        item->image = ScriptHelper::GetTableString(entry, "Image", "");
        AddRecord(item->name, item);
    }
};

struct Fixture {
    std::string root;
    std::string text;

    Fixture()
    {
        auto& log = util::Logger::GetInstance();
        for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
        text = "Items = {\n";
        // The size is tested before each row, so the last row is always whole and the text ends
        // slightly above 1,048,576 bytes.
        for (int i = 0; text.size() < 1024 * 1024; ++i) {
            // Names are unique while the other fields repeat. Row 400 gets Price 1200 % 997 = 203,
            // Weight 0.25 and the image item_0.png.
            text += "  { Name = \"item_" + std::to_string(i) + "\", Price = " + std::to_string(i * 3 % 997) +
                    ", Weight = " + std::to_string(i % 50) + ".25, Image = \"images/items/item_" +
                    std::to_string(i % 40) + ".png\" },\n";
        }
        text += "}\n";
        root = (std::filesystem::temp_directory_path() / ("data_table_bench_" + std::to_string(getpid()))).string();
        util::MakePath(root + "/infos/items.lua", text.data(), static_cast<uint32_t>(text.size()));
        // The relative path in LoadThroughDataLayer is looked up under this root, so the fixture
        // must exist before the first load.
        vfs::VFS::GetInstance().SetDataRoot(root);
    }
    ~Fixture()
    {
        std::error_code ec;
        // Taking an error code keeps a failed removal from throwing out of a destructor.
        std::filesystem::remove_all(root, ec);
    }
};

const Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// The table object is local, so creating and destroying it with its records counts towards each
// load.
size_t LoadThroughDataLayer()
{
    ItemTable table;
    table.LoadTable("infos/items.lua", "Items", true);
    table.CloseState();
    return table.GetCount();
}

void LoadBare(const std::string& text)
{
    lua_State* L = luaL_newstate();
    // A result of 0 means the text compiled; only then is there a function on the stack to call.
    // No standard libraries are opened, so a chunk passed here can use nothing but the language
    // itself.
    if (luaL_loadbuffer(L, text.data(), text.size(), "items") == 0) lua_pcall(L, 0, 0, 0);
    lua_close(L);
}

void BM_DataTableLoad(benchmark::State& state)
{
    // Called for its side effects: the log is silenced and the data root set before timing starts.
    GetFixture();
    for (auto _ : state) benchmark::DoNotOptimize(LoadThroughDataLayer());
}
BENCHMARK(BM_DataTableLoad)->Unit(benchmark::kMillisecond);

void BM_BareLuaLoad(benchmark::State& state)
{
    const Fixture& f = GetFixture();
    for (auto _ : state) LoadBare(f.text);
}
BENCHMARK(BM_BareLuaLoad)->Unit(benchmark::kMillisecond);

void BM_DataTableAgainstBareLua(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Fixture& f = GetFixture();
    double tableSeconds = 0, bareSeconds = 0;
    size_t records = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        // Keeps the count of the latest load, so the report shows how many records the timed work
        // produced.
        records = LoadThroughDataLayer();
        const auto b = Clock::now();
        LoadBare(f.text);
        const auto c = Clock::now();
        const double table = std::chrono::duration<double>(b - a).count();
        tableSeconds += table;
        bareSeconds += std::chrono::duration<double>(c - b).count();
        // The library sees only the data layer's time; the bare side appears in the counters
        // alone.
        state.SetIterationTime(table);
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["table_ms"] = benchmark::Counter(tableSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = bareSeconds > 0 ? tableSeconds / bareSeconds : 0;
}
BENCHMARK(BM_DataTableAgainstBareLua)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the instruction and wall-clock checks cost a chunk that computes rather than lists:
// the count hook runs every hundred instructions and reads the clock each time.
const char kLoopChunk[] = "local n = 0 for i = 1, 1000000 do n = n + i % 7 end Result = n";

void BM_LoopChunkUnderBudgets(benchmark::State& state)
{
    // The chunk comes from memory, so the fixture serves here only to silence the log.
    GetFixture();
    vfs::FileData file;
    file.name = "loop.lua";
    // The array includes the terminating zero, which is not part of the script, hence the minus
    // one.
    file.Assign(kLoopChunk, sizeof(kLoopChunk) - 1);
    for (auto _ : state) {
        // A new state per iteration matches LoadBare, which also opens and closes its own, so the
        // two loop benchmarks stay comparable.
        lua_State* L = script::ScriptHelper::NewState(false);
        benchmark::DoNotOptimize(script::ScriptHelper::DoBlock(L, file));
        script::ScriptHelper::DestroyState(L);
    }
}
BENCHMARK(BM_LoopChunkUnderBudgets)->Unit(benchmark::kMillisecond);

void BM_LoopChunkBare(benchmark::State& state)
{
    // The array becomes a temporary std::string on each call, a small copy next to a million loop
    // steps.
    for (auto _ : state) LoadBare(kLoopChunk);
}
BENCHMARK(BM_LoopChunkBare)->Unit(benchmark::kMillisecond);

} // namespace
