/*
 * Keeps the table that turns a kind's keyword into an actor logic, and implements the kind that
 * passes an actor's clicks on to a prop. The table lives in one static state object: the first
 * GetFactory call builds it with the two built-in kinds and then runs the configuration's hook,
 * and both Register and CreateFromName go through that call. The deferring logic looks its props
 * up by name on each call and remembers a serial between clicks.
 */
#include "hst/world/hst_actor_logic.h"

#include <memory>

#include "core/log.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_actor_logic_script.h"

namespace hst {

namespace {

struct ActorLogicFactoryState {
    std::unique_ptr<HSTActorLogic::Factory::Registry> registry;
    bool hookPending = true;
};

ActorLogicFactoryState& ActorLogicFactory()
{
    static ActorLogicFactoryState state;
    return state;
}

HSTActorLogic* MakeScriptedActorLogic(HSTActor* actor) { return new HSTActorLogicScript(actor); }
HSTActorLogic* MakeDeferActorLogic(HSTActor* actor) { return new HSTActorLogicDefer(actor); }

} // namespace

HSTActorLogic::Factory::Registry& HSTActorLogic::GetFactory()
{
    ActorLogicFactoryState& state = ActorLogicFactory();
    if (!state.registry) {
        state.registry = std::make_unique<Factory::Registry>();
        state.registry->SetOwnsEntries(true);
        state.registry->SetCaseInsensitive(true);
        Factory::Register(*state.registry, "scripted_actor", &MakeScriptedActorLogic, false);
        Factory::Register(*state.registry, "defer", &MakeDeferActorLogic, false);
    }
    // Cleared first, so that the hook's own registrations reach the finished table.
    if (state.hookPending) {
        state.hookPending = false;
        HSTConfig::Instance().RegisterActorLogics();
    }
    return *state.registry;
}

// Going through GetFactory builds the table first, so a registration that replaces finds the
// built-in kinds already there.
void HSTActorLogic::Register(std::string_view keyword, Factory::Creator creator, bool replace)
{
    Factory::Register(GetFactory(), keyword, creator, replace);
}

HSTActorLogic* HSTActorLogic::CreateFromName(std::string_view keyword, HSTActor* actor, const std::string& params)
{
    if (!actor) return nullptr;
    num::CreateFromNameLog log;
    log.level = util::Logger::MSG_ERROR;
    log.initFailed = "Unable to initialize object ";
    return num::CreateFromName(
        keyword, [&] { return Factory::Create(GetFactory(), keyword, actor); },
        [](HSTActorLogic& logic, std::string_view name) { logic.name_.Assign(std::string(name)); },
        [&](HSTActorLogic& logic) { return logic.Init(params); }, log);
}

void HSTActorLogic::ResetFactoryForTests()
{
    ActorLogicFactoryState& state = ActorLogicFactory();
    state.registry.reset();
    state.hookPending = true;
}

// ---- HSTActorLogicDefer ---------------------------------------------------------------------

bool HSTActorLogicDefer::Init(const std::string& params)
{
    // A serial of 0 means that no prop is chosen yet; a new name must not keep the old name's
    // prop.
    targetSerial_ = 0;
    params_ = params;
    return true;
}

std::vector<HSTProp*> HSTActorLogicDefer::FindProps() const
{
    std::vector<HSTProp*> props;
    actor_->GetLevel()->FindProps(num::HashedName(params_), props);
    return props;
}

// Searches the level again by name and matches the serial, so a stored address is never followed.
// A prop that no longer turns up under the name answers null.
HSTProp* HSTActorLogicDefer::GetTargetProp() const
{
    if (targetSerial_ == 0) return nullptr;
    for (HSTProp* prop : FindProps()) {
        if (prop->GetSerial() == targetSerial_) return prop;
    }
    return nullptr;
}

void HSTActorLogicDefer::OnClick(int32_t)
{
    HSTProp* prop = GetTargetProp();
    if (!prop) {
        const std::vector<HSTProp*> props = FindProps();
        if (props.empty()) return;
        prop = props.front();
        // Pins the first prop of the name: with two props of one name, later clicks keep going to
        // this one while it is found.
        targetSerial_ = prop->GetSerial();
    }
    if (prop->GetLogic()) prop->OnClick({}, false);
}

bool HSTActorLogicDefer::IsClickable() const
{
    HSTProp* prop = GetTargetProp();
    if (!prop) {
        const std::vector<HSTProp*> props = FindProps();
        if (props.empty()) return false;
        // Answers for the prop a click would choose, but does not pin it: asking leaves the target
        // unchanged.
        prop = props.front();
    }
    HSTPropLogic* logic = prop->GetLogic();
    return logic && logic->IsClickable();
}

} // namespace hst
