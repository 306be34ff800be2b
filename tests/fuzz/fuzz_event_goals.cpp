// Goal texts of the event table ("keyword[parameters]") on a small level: the event is loaded,
// its goal read as play starts, then every report the goals listen to arrives a few times,
// the level clock runs on and the level ends.
#include "fuzz_setup.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_customer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const FuzzDataFolder& FuzzGoalFolder()
{
    static const FuzzDataFolder folder("event-goals");
    return folder;
}

// The input as a Lua long string: it ends before a closing "]==]" and at a NUL.
std::string FuzzGoalText(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    return text.substr(0, text.find("]==]"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    SetUpFuzzGraphicsOnce();
    const std::string events = "Events = { { Name = \"fuzz\", GoalParts = 3, InternalLogic = [==[" +
                               FuzzGoalText(data, size) + "]==] } }";
    FuzzGoalFolder().WriteDataFile(hst::HSTEventData::kFile, reinterpret_cast<const uint8_t*>(events.data()),
                                   events.size());
    hst::HSTEventData::Instance().Load();

    hst::HSTLevel level;
    level.SetController(new hst::HSTController(&level));
    level.SetGameUI(new hst::HSTGameUI(&level));
    auto* manager = new hst::HSTEventManager(&level);
    level.SetEventManager(manager);
    auto* group = new hst::HSTCustomerGroup(&level);
    level.GetController()->AddCustomerGroup(group);
    hst::HSTItemInfo item;
    item.Name = num::HashedName("towel");
    num::SplitNames("towel, dye", item.AutoForm);

    manager->Init(num::HashedName("fuzz"));
    manager->InitLogic();
    manager->OnEnterLevel();
    math::Counter& clock = level.GetController()->GetLevelTimer();
    clock.duration = 10.0f;
    clock.remaining = 10.0f;
    for (int32_t round = 1; round <= 3 && !manager->IsFinished(); ++round) {
        manager->OnStarReached(round);
        manager->OnPropStateChanged("a_dirty", "a_clean", 1.0f);
        manager->OnCustomerGroupDone(group);
        manager->OnCashierCombo(round);
        manager->OnDeliveryCombo(round);
        manager->OnQuickDelivery();
        manager->OnCombinationCreated(&item);
        manager->OnItemAdded(&item);
        manager->OnItemRemoved(round == 2 ? nullptr : &item, true);
        manager->OnMinigameHearts(round, "facial");
        manager->OnMinigameTime("fill_mask", 7.5f * static_cast<float>(round));
        manager->OnService(&item, group);
        manager->OnFullOrder();
        manager->OnGroupAtRegister(group);
        num::IndexedNameList candidates;
        num::SplitIndexedNames("bob[2], ann[1]", candidates);
        manager->FilterSpawnCandidates(candidates);
        clock.remaining -= 3.0f;
        manager->OnTimePercent(30 * round);
        manager->Tick(3.0f);
    }
    manager->OnLevelEnd();
    manager->IsEventComplete();
    return 0;
}
