/*
 * Supplies the framework with the game's own classes, handed back as base pointers so that
 * framework code runs the game's rules without naming them. The Create methods build a fresh
 * object per call and keep no pointer to it. The Register methods enter keywords into the
 * framework's tables for script actions, prop actions, prop logics and tile logics, and the
 * creators stored there build the objects later. No state is kept here, but the prop logics rely
 * on "seat" having been registered beforehand.
 */
#include "game/rules/zel_config.h"

#include "game/rules/zel_actions.h"
#include "game/rules/zel_actions_look.h"
#include "game/rules/zel_actor.h"
#include "game/screens/zel_foldout_ui.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_autoform_bubble.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_floater.h"
#include "game/rules/zel_game_ui.h"
#include "game/screens/zel_map.h"
#include "game/rules/zel_profile.h"
#include "game/rules/zel_prop_logic.h"
#include "game/rules/zel_prop_actions.h"
#include "game/rules/zel_prop_logic_steamer.h"
#include "game/rules/zel_upgrade_progress.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/world/hst_action.h"
#include "hst/level/hst_prop_action.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/level/hst_tile_logic.h"

hst::HSTProfile* ZELConfig::CreateProfile()
{
    return new ZELProfile;
}

hst::HSTController* ZELConfig::CreateController(hst::HSTLevel* level)
{
    // The base constructor runs first; the ZELController constructor then fetches the item
    // balancer and hands it this level, so the balancer has to exist by that point.
    return new ZELController(level);
}

hst::HSTCustomerGroup* ZELConfig::CreateCustomerGroup(hst::HSTLevel* level)
{
    return new ZELCustomerGroup(level);
}

// The controller hands its level to the balancer it is made with.
hst::HSTItemBalancer* ZELConfig::CreateItemBalancer()
{
    // While its level is null the balancer finds no item refillable, so weights asked for too
    // early would miss the REFIL category altogether.
    return new ZELItemBalancer;
}

hst::HSTGameUI* ZELConfig::CreateGameUI(hst::HSTLevel* level)
{
    return new ZELGameUI(level);
}

hst::HSTStartLevelUI* ZELConfig::CreateStartLevelUI()
{
    return new ZELStartLevelUI;
}

namespace {

// Creator for actions that are built from the actor alone. Each instantiation is an ordinary
// function with the same signature, so its address can go into the action table; an action class
// with a different constructor needs a creator of its own.
template <class Action>
hst::HSTAction* MakeAction(hst::HSTActor* actor)
{
    return new Action(actor);
}

} // namespace

hst::HSTActor* ZELConfig::CreateActor(hst::HSTLevel* level)
{
    return new ZELActor(level);
}

hst::HSTMap* ZELConfig::CreateMap() { return new ZELMap(); }

hst::HSTBubble* ZELConfig::CreateBubble(hst::HSTLevel* level) { return new ZELBubble(level); }

hst::HSTAutoFormBubble* ZELConfig::CreateAutoFormBubble() { return new ZELAutoFormBubble; }

hst::HSTFloater* ZELConfig::CreateFloater() { return new ZELFloater; }

void ZELConfig::RegisterActions()
{
    using hst::HSTAction;
    // Scripts depend on the keyword, not on the class name, and the two often differ:
    // "release_seats" makes a ZELFreeSeats and "stop_patience_loss" a ZELPausePatience. Renaming a
    // class is harmless, while changing a keyword breaks the data that uses it.
    HSTAction::Register("do_minigame", &MakeAction<ZELDoMinigame>);
    HSTAction::Register("go_cashier_cashout", &MakeAction<ZELCashoutQueue>);
    HSTAction::Register("morph", &MakeAction<ZELMorph>);
    HSTAction::Register("new_hair_color", &MakeAction<ZELNewHairColor>);
    HSTAction::Register("new_hair_style", &MakeAction<ZELNewHairStyle>);
    HSTAction::Register("new_service", &MakeAction<ZELNextService>);
    HSTAction::Register("next_item", &MakeAction<ZELNextItem>);
    HSTAction::Register("release_seats", &MakeAction<ZELFreeSeats>);
    HSTAction::Register("set_closest", &MakeAction<ZELSetClosest>);
    HSTAction::Register("set_complete", &MakeAction<ZELSetComplete>);
    HSTAction::Register("set_hair_color", &MakeAction<ZELSetHairColor>);
    HSTAction::Register("set_logic", &MakeAction<ZELSetLogic>);
    HSTAction::Register("stop_patience_loss", &MakeAction<ZELPausePatience>);
    HSTAction::Register("table_defer_if", &MakeAction<ZELTableDeferIf>);
    HSTAction::Register("tutorial_customer_cash", &MakeAction<ZELTutorialCashEmote>);
    HSTAction::Register("tutorial_customer_request", &MakeAction<ZELTutorialRequestItem>);
    HSTAction::Register("verify_catseat", &MakeAction<ZELVerifyCAtSeat>);
    HSTAction::Register("wait_service_prop", &MakeAction<ZELWaitServiceProp>);
    HSTAction::Register("wait_special", &MakeAction<ZELWaitSpecial>);
}

void ZELConfig::RegisterPropActions()
{
    using PropAction = hst::HSTPropAction;
    // One class serves both seat keywords: true makes the cleaning action, false the dirtying one.
    // The lambdas spell out the base pointer as return type, since otherwise each would return a
    // pointer to its own class.
    PropAction::Register("clean_seats",
                         [](hst::HSTProp* p) -> PropAction* { return new ZELPropSeatDirtyClean(p, true); });
    PropAction::Register("dirty_seats",
                         [](hst::HSTProp* p) -> PropAction* { return new ZELPropSeatDirtyClean(p, false); });
    PropAction::Register("provide_customer",
                         [](hst::HSTProp* p) -> PropAction* { return new ZELPropProvideCustomer(p); });
    PropAction::Register("stop_patience_loss",
                         [](hst::HSTProp* p) -> PropAction* { return new ZELPropStopPatienceLoss(p); });
    // "table_defer_if", "verify_catseat" and "stop_patience_loss" are script-action keywords as
    // well. The two tables are separate and build different classes, one from an actor and the
    // other from a prop, so a change to one keyword's behaviour may be needed in both.
    PropAction::Register("table_defer_if", [](hst::HSTProp* p) -> PropAction* { return new ZELPropTableDeferIf(p); });
    PropAction::Register("verify_catseat", [](hst::HSTProp* p) -> PropAction* { return new ZELPropVerifyCAtSeat(p); });
}

void ZELConfig::RegisterPropLogics()
{
    using Logic = hst::HSTPropLogic;
    Logic::Register("brannocthemouse", [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicBrannocTheMouse(p); });
    // Both fireplaces share a class; the flag is false for the patience kind and true for the
    // score kind.
    Logic::Register("fireplace_patience",
                    [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicFireplace(p, false); });
    Logic::Register("fireplace_score", [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicFireplace(p, true); });
    Logic::Register("hair_steamer_mechanic", [](hst::HSTProp* p) -> Logic* { return new ZELHairSteamerMechanic(p); });
    Logic::Register("refillable_pickup", [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicRefillable(p); });
    Logic::Register("refiller", [](hst::HSTProp* p) -> Logic* { return new ZELPropLogicRefiller(p); });
    Logic::Register("sliding_door", [](hst::HSTProp* p) -> Logic* { return new ZELSlidingDoorLogic(p); });
    // Seats by other names: whatever "seat" makes.
    if (const Logic::Factory::Creator seat = Logic::FindCreator("seat")) {
        // The creator is looked up once, during this call. If "seat" is not registered yet, the
        // lookup comes back empty and neither alias is entered, so the framework's own prop logics
        // must go in first.
        Logic::Register("unusable_seat", seat);
        Logic::Register("waiting_spot", seat);
    }
}

void ZELConfig::RegisterTileLogics()
{
    hst::HSTTileLogic::Register("sliding_door_trigger", [](hst::HSTTile* tile) -> hst::HSTTileLogic* {
        return new ZELSlidingDoorTriggerLogic(tile);
    });
}

hst::HSTFoldoutMenuGame* ZELConfig::CreateFoldoutMenuGame(hst::HSTLevel* level)
{
    return new ZELFoldoutGameUI(level);
}

hst::HSTFoldoutMenuMain* ZELConfig::CreateFoldoutMenuMain()
{
    return new ZELFoldoutMainUI;
}

hst::HSTSubpanelOurstories* ZELConfig::CreateSubpanelOurstories(ui::UIWidget* parent)
{
    return new ZELOurStoriesUI(parent);
}

hst::HSTLevelMode* ZELConfig::CreateUpgradeSelectMode(hst::HSTLevel* level)
{
    // A config derived from this one can swap the screen, as the method is virtual.
    return new ZELUpgradeSelectMode(level);
}

hst::HSTLevelMode* ZELConfig::CreateUpgradeProgressMode(hst::HSTLevel* level)
{
    return new ZELUpgradeProgressMode(level);
}
