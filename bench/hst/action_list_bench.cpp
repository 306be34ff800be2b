// Splitting 1,000 ten-item action lists, each with a nested if_then and if_then_else, as the
// data tables hold them.
//
// BM_SplitActionLists: SplitParamList and the reading of each item, per 1,000 lists.
// BM_AddActionLists: the same lists through the list parser's walk (queue mode) over a host
// that only counts, so the figure beside the bare split is the walk's own cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "hst/hst_action_list.h"

namespace {

constexpr int32_t kLists = 1000;

std::vector<std::string> MakeLists()
{
    std::vector<std::string> lists;
    lists.reserve(kLists);
    for (int32_t i = 0; i < kLists; ++i) {
        const std::string n = std::to_string(i);
        lists.push_back("go_prop[chair_" + n + "], play_anim[frontface_sit], wait[1.5], if_then[check_flag[lamp_" + n +
                        "], [emote[happy], if_then[queue_empty, [wait[2], glow[1]]]]], dialog[\"Hello, " + n +
                        "|there\", 3], set[chair:2], %this, emote[x], if_then_else[state = happy, [wait[1]], "
                        "[emote[sad]]], spawn_pos[3]");
    }
    return lists;
}

class CountingHost : public hst::HSTActionListHost {
public:
    hst::HSTActor* GetSelf() override { return reinterpret_cast<hst::HSTActor*>(&actor_); }
    hst::HSTActor* FindContextActor(const std::string&) override { return nullptr; }
    hst::HSTAction* CreateAction(const std::string&, hst::HSTActor*, const std::string& params) override
    {
        created += static_cast<int64_t>(params.size() + 1);
        return reinterpret_cast<hst::HSTAction*>(&action_);
    }
    void ClearActionQueue(hst::HSTActor*) override {}
    bool QueueActionSet(hst::HSTActor*, hst::HSTAction*, bool) override { return true; }
    void AppendToActionSet(hst::HSTActor*, hst::HSTAction*, hst::HSTAction*) override {}
    void ChainAction(hst::HSTAction*, hst::HSTAction*) override {}

    int64_t created = 0;

private:
    char actor_ = 0;
    char action_ = 0;
};

void BM_SplitActionLists(benchmark::State& state)
{
    const std::vector<std::string> lists = MakeLists();
    std::vector<std::string> items;
    for (auto _ : state) {
        size_t params = 0;
        for (const std::string& list : lists) {
            hst::SplitParamList(list, items);
            for (const std::string& item : items) params += hst::ParseActionItem(item).params.size();
        }
        benchmark::DoNotOptimize(params);
    }
    state.SetItemsProcessed(state.iterations() * kLists);
}
BENCHMARK(BM_SplitActionLists)->Unit(benchmark::kMicrosecond);

void BM_AddActionLists(benchmark::State& state)
{
    auto& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
    const std::vector<std::string> lists = MakeLists();
    CountingHost host;
    for (auto _ : state) {
        for (const std::string& list : lists) benchmark::DoNotOptimize(hst::AddActions(host, list, false));
    }
    benchmark::DoNotOptimize(host.created);
    state.SetItemsProcessed(state.iterations() * kLists);
}
BENCHMARK(BM_AddActionLists)->Unit(benchmark::kMicrosecond);

} // namespace
