/*
 * Keeps the table of actor logic creators and builds a logic from its keyword. The table is made
 * on first use and filled by the config's registration hook; registering and creating both fetch
 * it through the same accessor, so either may come first.
 */
#include "hst/hst_actor_logic.h"

#include <memory>

#include "core/log.h"
#include "hst/hst_config.h"

namespace hst {

namespace {

struct ActorLogicFactoryState {
    std::unique_ptr<HSTActorLogic::Factory::Registry> registry;
    bool hookPending = true;
};

ActorLogicFactoryState& ActorLogicFactory()
{
    // A function-local static is built on the first call, so registrations made during static
    // initialisation find it ready.
    static ActorLogicFactoryState state;
    return state;
}

} // namespace

HSTActorLogic::Factory::Registry& HSTActorLogic::GetFactory()
{
    ActorLogicFactoryState& state = ActorLogicFactory();
    if (!state.registry) {
        state.registry = std::make_unique<Factory::Registry>();
        state.registry->SetOwnsEntries(true);
        state.registry->SetCaseInsensitive(true);
    }
    // Cleared first, so that the hook's own registrations reach the finished table.
    if (state.hookPending) {
        state.hookPending = false;
        HSTConfig::Instance().RegisterActorLogics();
    }
    return *state.registry;
}

void HSTActorLogic::Register(std::string_view keyword, Factory::Creator creator, bool replace)
{
    Factory::Register(GetFactory(), keyword, creator, replace);
}

HSTActorLogic* HSTActorLogic::CreateFromName(std::string_view keyword, HSTActor* actor, const std::string& params)
{
    // Without an actor nothing is created and nothing is logged here.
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
    // Set again along with dropping the table; otherwise the next table would be made without the
    // hook's registrations.
    state.hookPending = true;
}

} // namespace hst
