// The action keywords: the framework's table in registration order, the factory that creates
// an action by keyword, and the game's hook that adds or replaces keywords.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/factory.h"

namespace hst {

class HSTAction;
class HSTActor;

using HSTActionFactory = num::MetaFactory1<HSTAction, HSTActor*>;

inline constexpr size_t kFrameworkActionCount = 117;

// The framework's keywords; a keyword's place is its index. The order is the registration
// order, which tools list the keywords in.
extern const std::array<std::string_view, kFrameworkActionCount> kFrameworkActionKeywords;

// The keyword table, built with the framework's keywords on the first call. The first call
// that finds the configuration's hook pending clears the mark and then runs
// HSTConfig::RegisterActions, so the hook's own registrations reach the built table.
HSTActionFactory::Registry& GetActionFactory();

// Adds the keyword, or replaces the creator of a keyword registered in any letter case (the
// stored text stays).
void RegisterAction(std::string_view keyword, HSTActionFactory::Creator creator);

// True when the keyword has an entry with a creator.
bool IsActionName(std::string_view keyword);

// A new action of the keyword's class for the actor, not yet named or initialised; null for a
// null actor (silently) and for an unknown keyword or a creator that gives nothing ("Unable to
// create object " and the keyword).
HSTAction* CreateActionByKeyword(std::string_view keyword, HSTActor* actor);

// Tests only: forgets every keyword, so the next use builds the table and runs the hook again.
void ResetActionFactoryForTests();

} // namespace hst
