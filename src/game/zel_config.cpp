/*
 * Plugs the game's classes into the framework, which asks this configuration for objects instead
 * of naming the classes itself. The create methods each return a new object of the game's type
 * through a framework base pointer. The register methods tie keywords to small creator functions,
 * which make an action or logic for the actor, prop or tile they are given. Keywords are the link
 * to the data, so renaming one here breaks whatever still uses the old word.
 */
#include "game/zel_config.h"

#include "game/zel_actions_look.h"
#include "game/zel_actor.h"
#include "game/zel_game_ui.h"
#include "game/zel_profile.h"
#include "game/zel_prop_logic.h"
#include "game/zel_prop_actions.h"
#include "game/zel_prop_logic_steamer.h"
#include "hst/hst_action.h"
#include "hst/hst_prop_action.h"
#include "hst/hst_prop_logic.h"
#include "hst/hst_tile_logic.h"

hst::HSTProfile* ZELConfig::CreateProfile()
{
    // The configuration keeps no pointer to what it creates; the object is in the caller's hands
    // from here on.
    return new ZELProfile;
}

hst::HSTGameUI* ZELConfig::CreateGameUI(hst::HSTLevel* level)
{
    return new ZELGameUI(level);
}

hst::HSTActor* ZELConfig::CreateActor(hst::HSTLevel* level)
{
    return new ZELActor(level);
}

void ZELConfig::RegisterActions()
{
    using Action = hst::HSTAction;
    // The return type is written out so that the lambda yields the base pointer; left to deduction
    // it would be ZELMorph*. Nothing is captured, so a creator depends only on the actor passed to
    // it.
    Action::Register("morph", [](hst::HSTActor* a) -> Action* { return new ZELMorph(a); });
    Action::Register("new_hair_color", [](hst::HSTActor* a) -> Action* { return new ZELNewHairColor(a); });
    Action::Register("new_hair_style", [](hst::HSTActor* a) -> Action* { return new ZELNewHairStyle(a); });
    Action::Register("set_hair_color", [](hst::HSTActor* a) -> Action* { return new ZELSetHairColor(a); });
    Action::Register("tutorial_customer_cash", [](hst::HSTActor* a) -> Action* { return new ZELTutorialCashEmote(a); });
    Action::Register("tutorial_customer_request",
                     [](hst::HSTActor* a) -> Action* { return new ZELTutorialRequestItem(a); });
}

void ZELConfig::RegisterPropActions()
{
    using PropAction = hst::HSTPropAction;
    // Both seat keywords share one class, and the flag tells them apart: true for "clean_seats",
    // false for "dirty_seats".
    PropAction::Register("clean_seats",
                         [](hst::HSTProp* p) -> PropAction* { return new ZELPropSeatDirtyClean(p, true); });
    PropAction::Register("dirty_seats",
                         [](hst::HSTProp* p) -> PropAction* { return new ZELPropSeatDirtyClean(p, false); });
    PropAction::Register("provide_customer",
                         [](hst::HSTProp* p) -> PropAction* { return new ZELPropProvideCustomer(p); });
    PropAction::Register("stop_patience_loss",
                         [](hst::HSTProp* p) -> PropAction* { return new ZELPropStopPatienceLoss(p); });
    PropAction::Register("table_defer_if", [](hst::HSTProp* p) -> PropAction* { return new ZELPropTableDeferIf(p); });
    PropAction::Register("verify_catseat", [](hst::HSTProp* p) -> PropAction* { return new ZELPropVerifyCAtSeat(p); });
}

void ZELConfig::RegisterPropLogics()
{
    using Logic = hst::HSTPropLogic;
    Logic::Register("brannocthemouse", [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicBrannocTheMouse(p); });
    // One fireplace class serves two keywords: false makes the patience variant, true the score
    // variant.
    Logic::Register("fireplace_patience",
                    [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicFireplace(p, false); });
    Logic::Register("fireplace_score", [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicFireplace(p, true); });
    Logic::Register("hair_steamer_mechanic", [](hst::HSTProp* p) -> Logic* { return new ZELHairSteamerMechanic(p); });
    Logic::Register("refillable_pickup", [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicRefillable(p); });
    Logic::Register("refiller", [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicRefiller(p); });
    Logic::Register("sliding_door", [](hst::HSTProp* p) -> Logic* { return new ZELSlidingDoorLogic(p); });
    // Seats by other names: whatever "seat" makes.
    if (const Logic::Factory::Creator seat = Logic::FindCreator("seat")) {
        // The creator is the one "seat" has at this moment. "seat" must therefore be registered
        // before this method runs, or neither alias exists, and replacing "seat" later does not
        // change the aliases.
        Logic::Register("unusable_seat", seat);
        Logic::Register("waiting_spot", seat);
    }
}

void ZELConfig::RegisterTileLogics()
{
    // The only tile keyword of the game; its logic is the tile-side counterpart of the
    // "sliding_door" prop logic above.
    hst::HSTTileLogic::Register("sliding_door_trigger", [](hst::HSTTile* tile) -> hst::HSTTileLogic* {
        return new ZELSlidingDoorTriggerLogic(tile);
    });
}
