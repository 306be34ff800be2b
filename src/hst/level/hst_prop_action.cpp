/*
 * Turns an action keyword from a prop's script into an initialised action, using one registry
 * shared by the whole program. The first request for the registry fills it with the framework's
 * keywords and then lets the configuration add its own. Creation looks the keyword up there,
 * stamps it on the new action and passes the parameters and context to Init, whose refusal makes
 * the creation fail.
 */
#include "hst/level/hst_prop_action.h"

#include <memory>

#include "core/log.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_prop_action_kinds.h"

namespace hst {

namespace {

struct PropActionFactoryState {
    std::unique_ptr<HSTPropAction::Factory::Registry> registry;
    bool hookPending = true;
};

PropActionFactoryState& PropActionFactory()
{
    // Built on the first call, so a registration made during static initialisation still finds it
    // constructed.
    static PropActionFactoryState state;
    return state;
}

} // namespace

bool HSTPropAction::Init(const std::string& params, HSTObj* context)
{
    params_ = params;
    context_ = context;
    return true;
}

HSTPropAction::Factory::Registry& HSTPropAction::GetFactory()
{
    PropActionFactoryState& state = PropActionFactory();
    if (!state.registry) {
        state.registry = std::make_unique<Factory::Registry>();
        // The framework's keywords go in before the hook runs, so a configuration can replace one
        // of them by registering the same keyword.
        RegisterFrameworkPropActions(*state.registry);
    }
    // Cleared first, so keywords the hook registers do not run it again.
    if (state.hookPending) {
        state.hookPending = false;
        HSTConfig::Instance().RegisterPropActions();
    }
    return *state.registry;
}

void HSTPropAction::Register(std::string_view keyword, Factory::Creator creator)
{
    Factory::Register(GetFactory(), keyword, creator, true);
}

HSTPropAction* HSTPropAction::CreateFromName(std::string_view keyword, HSTProp* prop, const std::string& params,
                                             HSTObj* context)
{
    if (!prop) return nullptr;
    num::CreateFromNameLog log;
    log.createFailed = "Unable to create prop action ";
    log.initFailed = "Unable to initialize prop action ";
    return num::CreateFromName(
        keyword, [&] { return Factory::Create(GetFactory(), keyword, prop); },
        [](HSTPropAction& action, std::string_view name) { action.keyword_ = num::HashedName(std::string(name)); },
        [&](HSTPropAction& action) { return action.Init(params, context); }, log);
}

void ResetPropActionFactoryForTests()
{
    PropActionFactoryState& state = PropActionFactory();
    // Both fields go back together: a new registry without the pending hook would lack the
    // configuration's keywords.
    state.registry.reset();
    state.hookPending = true;
}

} // namespace hst
