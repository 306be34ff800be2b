// The event goals by keyword: how each reads its parameters and which reports move it. A goal
// acts only on the hooks it names; the event manager calls them while its event is open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/hashed_name.h"

namespace hst {

class HSTController;
class HSTCustomerGroup;
class HSTEventManager;
class HSTProp;
struct HSTGoalParam;
struct HSTItemInfo;

// How one parameter text becomes a parameter.
struct HSTGoalParamRule {
    enum Kind : uint8_t {
        kInt,
        kFloat,
        kText,
        // An item name, replaced as orders replace it.
        kItem,
        // Item names separated by blanks, each replaced.
        kItemList,
        // A prop name, resolved through the prop-menu choices.
        kPropRef,
    };
    Kind kind = kInt;
    // Numbers are held to lo .. hi unless unbounded.
    float lo = 0.0f;
    float hi = 0.0f;
    bool unbounded = false;
};

struct HSTGoalLogic {
    using ManagerHook = void (*)(HSTEventManager&);
    using IntHook = void (*)(HSTEventManager&, int32_t);
    using FloatHook = void (*)(HSTEventManager&, float);
    using ItemHook = void (*)(HSTEventManager&, const HSTItemInfo*);
    using GroupHook = void (*)(HSTEventManager&, HSTCustomerGroup*);

    const char* keyword = "";
    std::vector<HSTGoalParamRule> params = {};
    // Logged after "Event logic: " and the keyword when the parameter count is wrong.
    const char* badParams = "";
    // Completes at level end when still open (a goal of holding out).
    bool holdOut = false;

    // Once the parameters are read, before play.
    ManagerHook start = nullptr;
    FloatHook tick = nullptr;
    IntHook starReached = nullptr;
    void (*propStateChanged)(HSTEventManager&, const std::string& oldState, const std::string& newState) = nullptr;
    GroupHook groupDone = nullptr;
    IntHook cashierCombo = nullptr;
    IntHook deliveryCombo = nullptr;
    ManagerHook quickDelivery = nullptr;
    ItemHook combinationCreated = nullptr;
    ItemHook itemAdded = nullptr;
    void (*itemRemoved)(HSTEventManager&, const HSTItemInfo*, bool discarded) = nullptr;
    void (*minigameHearts)(HSTEventManager&, int32_t hearts, const std::string& minigame) = nullptr;
    void (*minigameTime)(HSTEventManager&, const std::string& minigame, float seconds) = nullptr;
    void (*service)(HSTEventManager&, const HSTItemInfo*, HSTCustomerGroup*) = nullptr;
    ManagerHook fullOrder = nullptr;
    GroupHook groupAtRegister = nullptr;
    void (*propUsed)(HSTEventManager&, HSTProp*) = nullptr;
    void (*filterSpawn)(HSTEventManager&, num::IndexedNameList&) = nullptr;
    // At level end, before the hold-out rule; SHRINK_TRAY decides here.
    ManagerHook levelEnd = nullptr;
};

// The goal of the keyword (any case); null for an unknown keyword.
const HSTGoalLogic* FindGoalLogic(std::string_view keyword);
// Every goal, in table order.
const std::vector<HSTGoalLogic>& GetGoalLogics();
// The parameter text split at "," and "|", each text converted and held to its range. False
// when the number of texts does not match the goal. controller (may be null) replaces item and
// prop names.
bool ReadGoalParams(const HSTGoalLogic& logic, const std::string& text, const HSTController* controller,
                    std::vector<HSTGoalParam>& out);

} // namespace hst
