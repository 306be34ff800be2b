// Action lists and conditions from the data tables, given to a real actor on a small level: the
// list parsed in queue and nested mode (context swaps reach the level's second actor), a few
// frames of the queue running, the input as a condition of the actor, and a cleared queue.
// Two fuzz-only keywords stand for the instant and the lasting actions.
#include "fuzz_setup.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_obj.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kFrames = 3;

// "f_wait[n]": lasts n frames (at most 4), then finishes.
class FuzzWaitAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override
    {
        left_ = params_.empty() ? 1 : (params_[0] - '0') % 5;
        return true;
    }
    void Tick(float) override
    {
        if (--left_ <= 0) finished_ = true;
    }

private:
    int left_ = 0;
};

// "f_now[x]": finishes in its start; answers false for an odd-length parameter, which cancels
// the rest of its set or makes a false condition term.
class FuzzNowAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override
    {
        finished_ = true;
        return params_.size() % 2 == 0;
    }
};

const std::string& FuzzActorDataRoot()
{
    static const FuzzDataFolder folder("actor-actions");
    static const bool written = [] {
        const char actors[] = R"(Actors = {
            { Name = "fuzz_a", Groups = "staff", WalkSpeed = 2 },
            { Name = "fuzz_b", Groups = "customer" } })";
        folder.WriteDataFile(hst::HSTActorData::kFile, reinterpret_cast<const uint8_t*>(actors), sizeof(actors) - 1);
        hst::HSTActorData::Instance().Load();
        hst::HSTAction::Register("f_wait", [](hst::HSTActor* a) -> hst::HSTAction* { return new FuzzWaitAction(a); });
        hst::HSTAction::Register("f_now", [](hst::HSTActor* a) -> hst::HSTAction* { return new FuzzNowAction(a); });
        return true;
    }();
    (void)written;
    return folder.Root();
}

hst::HSTActor* FuzzSpawn(hst::HSTLevel& level, const char* record, int32_t x)
{
    auto* actor = dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("actor", &level, record));
    if (!actor) std::abort();
    actor->SetTile(x, 2);
    level.AddObject(actor);
    return actor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    SetUpFuzzGraphicsOnce();
    FuzzActorDataRoot();
    const std::string text(reinterpret_cast<const char*>(data), size);

    hst::HSTLevel level;
    level.SetController(new hst::HSTController);
    hst::HSTActor* self = FuzzSpawn(level, "fuzz_a", 2);
    FuzzSpawn(level, "fuzz_b", 4);

    // Nested mode hands the chain to the caller, who deletes it unstarted.
    hst::HSTAction* chain = self->AddActions(text, nullptr, true, "fuzz");
    while (chain) {
        hst::HSTAction* next = chain->GetNext();
        delete chain;
        chain = next;
    }
    self->AddActions(text, nullptr, false, "fuzz");
    for (int i = 0; i < kFrames; ++i) level.Tick(kFrameSeconds);
    self->EvaluateCondition(text);
    self->ClearActionQueue();
    level.Tick(kFrameSeconds);
    return 0;
}
