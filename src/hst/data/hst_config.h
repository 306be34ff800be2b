// The framework's configuration: the one place that creates every object a game may replace,
// and the hooks through which a game adds its keywords to the framework's factories.
#pragma once

#include <cstdint>
#include <string>

#include "core/hashed_name.h"

namespace gameflow {
class GameState;
}
namespace ui {
class UIWidget;
}

namespace hst {

class HSTActor;
class HSTAutoFormBubble;
class HSTBubble;
class HSTController;
class HSTCustomerGroup;
class HSTCutsceneManager;
class HSTEndLevelUI;
class HSTEventManager;
class HSTFloater;
class HSTFoldoutMenuGame;
class HSTFoldoutMenuMain;
class HSTGameUI;
class HSTHelpUI;
class HSTItemBalancer;
class HSTLevel;
class HSTMap;
class HSTMapUI;
class HSTMenuSelectUI;
class HSTMinigameUI;
class HSTProfile;
class HSTPropMenuUI;
class HSTReplayLevelUI;
class HSTStartLevelUI;
class HSTSubpanelOurstories;
class HSTSubpanelSettings;
class HSTTipPopup;
class HSTUpgradeItemUI;
class HSTUpgradeUI;

// Each creator returns a new object owned by the caller. Creators of classes the framework
// does not have yet answer null.
class HSTConfig {
public:
    HSTConfig() = default;
    virtual ~HSTConfig() = default;
    HSTConfig(const HSTConfig&) = delete;
    HSTConfig& operator=(const HSTConfig&) = delete;

    // Not owned; installed once by the game's start-up before any framework object exists.
    static void SetInstance(HSTConfig* config);
    // The installed configuration, or the framework's own one while none is installed.
    static HSTConfig& Instance();

    virtual HSTProfile* CreateProfile();
    virtual HSTController* CreateController(HSTLevel* level);
    virtual HSTEventManager* CreateEventManager(HSTLevel* level);
    virtual HSTGameUI* CreateGameUI(HSTLevel* level);
    virtual HSTStartLevelUI* CreateStartLevelUI();
    virtual HSTReplayLevelUI* CreateReplayLevelUI();
    virtual HSTEndLevelUI* CreateEndLevelUI(HSTLevel* level);
    virtual HSTFoldoutMenuGame* CreateGameMenu(HSTLevel* level);
    virtual HSTCutsceneManager* CreateCutsceneManager();
    virtual HSTUpgradeUI* CreateUpgradeUI(HSTLevel* level);
    virtual HSTUpgradeItemUI* CreateUpgradeItemUI(HSTLevel* level);
    virtual HSTMapUI* CreateMapUI();
    virtual HSTMenuSelectUI* CreateMenuSelectUI(HSTLevel* level);
    virtual HSTPropMenuUI* CreatePropMenuUI(HSTLevel* level);
    virtual HSTTipPopup* CreateTutorialTipPopup(HSTLevel* level);
    virtual HSTMinigameUI* CreateMinigameUI(HSTLevel* level);
    virtual HSTSubpanelSettings* CreateSubpanelSettings(ui::UIWidget* parent);
    virtual HSTCustomerGroup* CreateCustomerGroup(HSTLevel* level);
    virtual HSTHelpUI* CreateHelpUI();
    virtual HSTMap* CreateMap();
    virtual HSTFloater* CreateFloater();
    virtual HSTBubble* CreateBubble(HSTLevel* level);
    virtual HSTAutoFormBubble* CreateAutoFormBubble();
    virtual HSTFoldoutMenuGame* CreateFoldoutMenuGame(HSTLevel* level);
    virtual HSTFoldoutMenuMain* CreateFoldoutMenuMain();
    virtual HSTSubpanelOurstories* CreateSubpanelOurstories(ui::UIWidget* parent);
    virtual HSTActor* CreateActor(HSTLevel* level);
    virtual HSTItemBalancer* CreateItemBalancer();

    // Called once by each factory after its own keywords; the framework adds nothing.
    virtual void RegisterActions() {}
    virtual void RegisterPropActions() {}
    virtual void RegisterActorLogics() {}
    virtual void RegisterPropLogics() {}
    virtual void RegisterTileLogics() {}

    // The game-flow state that shows the world map.
    std::string GetMapStateName() const { return "map"; }
    // The main menu's game-flow state, as the application registers it.
    std::string GetMainMenuStateName() const { return "menu"; }
    // World map: the game-flow state that plays a level.
    std::string GetGameStateName() const { return "game"; }
    // The item-placement part of a prop animation; the same object on every call.
    const num::HashedName& GetItemPlacementName() const;
};

// The state registered under the map state's name; null when none is.
gameflow::GameState* FindMapState();

} // namespace hst
