/*
 * Keeps one current configuration and builds the framework's stock objects for it. Framework code
 * asks Instance() for the configuration and calls a creator on it; the call is virtual, so an
 * installed subclass can substitute its own class while the rest fall back to the versions here.
 * SetInstance should run before the first creator call, since objects made earlier are not
 * replaced.
 */
#include "hst/data/hst_config.h"

#include "gameflow/game_flow_manager.h"
#include "hst/world/hst_actor.h"
#include "hst/interface/hst_autoform_bubble.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/interface/hst_end_level_ui.h"
#include "hst/level/hst_event_manager.h"
#include "hst/interface/hst_foldout_menu.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_help_ui.h"
#include "hst/level/hst_item_balancer.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_ui.h"
#include "hst/interface/hst_menu_select_ui.h"
#include "hst/data/hst_profile.h"
#include "hst/interface/hst_replay_level_ui.h"
#include "hst/interface/hst_start_level_ui.h"
#include "hst/interface/hst_subpanel_ourstories.h"
#include "hst/interface/hst_subpanel_settings.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/interface/hst_upgrade_ui.h"

namespace hst {

namespace {

// Null means that nothing is installed. It is a constant initialiser, so the pointer is already
// valid when constructors of other static objects run.
HSTConfig* g_installed = nullptr;

} // namespace

// Only the pointer is stored, so the caller must keep the object alive for as long as Instance()
// may be called. Passing null brings back the framework's own configuration.
void HSTConfig::SetInstance(HSTConfig* config)
{
    g_installed = config;
}

HSTConfig& HSTConfig::Instance()
{
    // Tested on every call, so a later SetInstance takes effect at once, even if the fallback
    // below has been handed out before.
    if (g_installed) return *g_installed;
    // Built only when a call finds nothing installed, and then kept until exit.
    static HSTConfig framework;
    return framework;
}

const num::HashedName& HSTConfig::GetItemPlacementName() const
{
    // The name is built on the first call only; being static, it also keeps the returned reference
    // valid after the call.
    static const num::HashedName name("itemplacementx1");
    return name;
}

// The lookup is made anew on each call and nothing is cached, so the answer follows what is
// registered at that moment. GetMapStateName is not virtual, so a subclass cannot redirect it.
gameflow::GameState* FindMapState()
{
    return gameflow::GameFlowManager::Instance().Find(HSTConfig::Instance().GetMapStateName());
}

// An override must return this class or one derived from it, as the return types are covariant.
// The creators use new, so each class needs its full header above, not just the forward
// declaration.
HSTProfile* HSTConfig::CreateProfile() { return new HSTProfile; }
HSTController* HSTConfig::CreateController(HSTLevel* level) { return new HSTController(level); }
HSTEventManager* HSTConfig::CreateEventManager(HSTLevel* level) { return new HSTEventManager(level); }
HSTGameUI* HSTConfig::CreateGameUI(HSTLevel* level) { return new HSTGameUI(level); }
HSTStartLevelUI* HSTConfig::CreateStartLevelUI() { return new HSTStartLevelUI; }
HSTReplayLevelUI* HSTConfig::CreateReplayLevelUI() { return new HSTReplayLevelUI; }
HSTEndLevelUI* HSTConfig::CreateEndLevelUI(HSTLevel* level) { return new HSTEndLevelUI(level); }
// Goes through the virtual CreateFoldoutMenuGame, so a game that overrides that one changes both
// menus. Overriding only this creator leaves direct calls of the other with the stock menu.
HSTFoldoutMenuGame* HSTConfig::CreateGameMenu(HSTLevel* level) { return CreateFoldoutMenuGame(level); }
HSTCutsceneManager* HSTConfig::CreateCutsceneManager() { return new HSTCutsceneManager; }
HSTUpgradeUI* HSTConfig::CreateUpgradeUI(HSTLevel* level) { return new HSTUpgradeUI(level); }
HSTUpgradeItemUI* HSTConfig::CreateUpgradeItemUI(HSTLevel* level) { return new HSTUpgradeItemUI(level); }
HSTMapUI* HSTConfig::CreateMapUI() { return new HSTMapUI; }
HSTMenuSelectUI* HSTConfig::CreateMenuSelectUI(HSTLevel* level) { return new HSTMenuSelectUI(level); }
HSTPropMenuUI* HSTConfig::CreatePropMenuUI(HSTLevel* level) { return new HSTPropMenuUI(level); }
HSTTipPopup* HSTConfig::CreateTutorialTipPopup(HSTLevel* level) { return new HSTTipPopup(level); }
HSTMinigameUI* HSTConfig::CreateMinigameUI(HSTLevel* level) { return new HSTMinigameUI(level); }
HSTSubpanelSettings* HSTConfig::CreateSubpanelSettings(ui::UIWidget* parent) { return new HSTSubpanelSettings(parent); }
HSTCustomerGroup* HSTConfig::CreateCustomerGroup(HSTLevel* level) { return new HSTCustomerGroup(level); }
HSTHelpUI* HSTConfig::CreateHelpUI() { return new HSTHelpUI; }
HSTMap* HSTConfig::CreateMap() { return new HSTMap; }
HSTFloater* HSTConfig::CreateFloater() { return new HSTFloater; }
HSTBubble* HSTConfig::CreateBubble(HSTLevel* level) { return new HSTBubble(level); }
HSTAutoFormBubble* HSTConfig::CreateAutoFormBubble() { return new HSTAutoFormBubble(); }
HSTFoldoutMenuGame* HSTConfig::CreateFoldoutMenuGame(HSTLevel* level) { return new HSTFoldoutMenuGame(level); }
HSTFoldoutMenuMain* HSTConfig::CreateFoldoutMenuMain() { return new HSTFoldoutMenuMain; }
HSTSubpanelOurstories* HSTConfig::CreateSubpanelOurstories(ui::UIWidget* parent)
{
    return new HSTSubpanelOurstories(parent);
}
HSTActor* HSTConfig::CreateActor(HSTLevel* level) { return new HSTActor(level); }
HSTItemBalancer* HSTConfig::CreateItemBalancer() { return new HSTItemBalancer; }

} // namespace hst
