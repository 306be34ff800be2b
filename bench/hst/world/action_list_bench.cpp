// Splitting 1,000 ten-item action lists, each with a nested if_then and if_then_else, as the
// data tables hold them.
//
// BM_SplitActionLists: SplitParamList and the reading of each item, per 1,000 lists.
// BM_AddActionLists: the same lists through the list parser's walk (queue mode) over a host
// that only counts, so the figure beside the bare split is the walk's own cost.
// BM_QueueActionLists: the same lists parsed and queued on a real actor of a level (actions
// created, nested branches parsed, the queue cleared again), per list. Keywords whose classes
// are not built yet are stood in for by bench-only ones: an instant action, and a branch that
// parses its outcome in nested mode as if_then does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_action_list.h"
#include "hst/world/hst_actor.h"
#include "../level/hst_bench_level.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"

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

// "bench_any[...]": finishes in its start.
class ListBenchInstant : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override
    {
        finished_ = true;
        return true;
    }
};

// "bench_branch[condition, [outcome], ...]": parses its outcome in nested mode and owns it.
class ListBenchBranch : public ListBenchInstant {
public:
    using ListBenchInstant::ListBenchInstant;
    ~ListBenchBranch() override
    {
        while (branch_) {
            hst::HSTAction* next = branch_->GetNext();
            delete branch_;
            branch_ = next;
        }
    }
    bool Init(const std::string& params, hst::HSTObj* object) override
    {
        HSTAction::Init(params, object);
        std::vector<std::string> items;
        hst::SplitParamList(params, items);
        if (items.size() >= 2) branch_ = actor_->AddActions(items[1], object, true, "bench_branch");
        return true;
    }

private:
    hst::HSTAction* branch_ = nullptr;
};

// The lists with every keyword whose class is not built yet replaced by a stand-in.
std::vector<std::string> MakeQueueLists(hst::HSTActor* actor)
{
    // Longer keywords first, so that if_then_else is not taken for if_then.
    const std::pair<const char*, const char*> keywords[] = {
        {"if_then_else", "bench_branch"}, {"if_then", "bench_branch"}, {"go_prop", "bench_any"},
        {"play_anim", "bench_any"},       {"wait", "bench_any"},       {"check_flag", "bench_any"},
        {"dialog", "bench_any"},          {"set", "bench_any"},        {"emote", "bench_any"},
        {"glow", "bench_any"},            {"spawn_pos", "bench_any"}};
    std::vector<std::pair<std::string, std::string>> swaps;
    for (const auto& [keyword, standIn] : keywords) {
        std::unique_ptr<hst::HSTAction> probe(hst::HSTAction::CreateFromName(keyword, actor, "", nullptr));
        if (!probe) swaps.emplace_back(std::string(keyword) + "[", std::string(standIn) + "[");
    }
    std::vector<std::string> lists = MakeLists();
    for (std::string& list : lists) {
        std::string out;
        for (size_t i = 0; i < list.size();) {
            bool swapped = false;
            // Only whole keywords: at the start or after a separator, blank or bracket.
            const bool atWord = i == 0 || std::string_view(", |[").find(list[i - 1]) != std::string_view::npos;
            for (const auto& [from, to] : swaps) {
                if (atWord && list.compare(i, from.size(), from) == 0) {
                    out += to;
                    i += from.size();
                    swapped = true;
                    break;
                }
            }
            if (!swapped) out += list[i++];
        }
        list = std::move(out);
    }
    return lists;
}

void BM_QueueActionLists(benchmark::State& state)
{
    SetUpHSTBenchActors();
    hst::HSTAction::Register("bench_any", [](hst::HSTActor* a) -> hst::HSTAction* { return new ListBenchInstant(a); });
    hst::HSTAction::Register("bench_branch", [](hst::HSTActor* a) -> hst::HSTAction* { return new ListBenchBranch(a); });
    hst::HSTLevel level;
    level.SetController(new hst::HSTController);
    auto* actor = dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("actor", &level, "self"));
    if (!actor) {
        state.SkipWithError("the demo's actor table has no actor self");
        return;
    }
    level.AddObject(actor);
    const std::vector<std::string> lists = MakeQueueLists(actor);
    int64_t queued = 0;
    for (auto _ : state) {
        for (const std::string& list : lists) {
            actor->AddActions(list, nullptr, false, "bench");
            queued += static_cast<int64_t>(actor->GetQueue().size());
            actor->ClearActionQueue();
        }
    }
    benchmark::DoNotOptimize(queued);
    state.counters["actions_per_list"] =
        state.iterations() > 0 ? static_cast<double>(queued) / static_cast<double>(state.iterations() * kLists) : 0.0;
    state.SetItemsProcessed(state.iterations() * kLists);
}
BENCHMARK(BM_QueueActionLists)->Unit(benchmark::kMicrosecond);

} // namespace
