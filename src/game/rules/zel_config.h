// The game's framework configuration: the game's own classes in place of the framework's.
#pragma once

#include "hst/data/hst_config.h"

namespace hst {
class HSTLevelMode;
}

class ZELConfig : public hst::HSTConfig {
public:
    hst::HSTProfile* CreateProfile() override;
    hst::HSTController* CreateController(hst::HSTLevel* level) override;
    hst::HSTGameUI* CreateGameUI(hst::HSTLevel* level) override;
    hst::HSTStartLevelUI* CreateStartLevelUI() override;
    // The game has no replay-level screen.
    hst::HSTReplayLevelUI* CreateReplayLevelUI() override { return nullptr; }
    hst::HSTCustomerGroup* CreateCustomerGroup(hst::HSTLevel* level) override;
    hst::HSTActor* CreateActor(hst::HSTLevel* level) override;
    hst::HSTItemBalancer* CreateItemBalancer() override;
    // The game's chapter map with its own level nodes.
    hst::HSTMap* CreateMap() override;
    hst::HSTBubble* CreateBubble(hst::HSTLevel* level) override;
    hst::HSTAutoFormBubble* CreateAutoFormBubble() override;
    hst::HSTFloater* CreateFloater() override;
    // The game's script-action keywords.
    void RegisterActions() override;
    // The game's six prop-action keywords.
    void RegisterPropActions() override;
    // The game's nine prop-logic keywords; its "refillable_pickup" and "refiller" replace the
    // framework's.
    void RegisterPropLogics() override;
    // "sliding_door_trigger".
    void RegisterTileLogics() override;
    // The game's fold-out menus and their other-games page.
    hst::HSTFoldoutMenuGame* CreateFoldoutMenuGame(hst::HSTLevel* level) override;
    hst::HSTFoldoutMenuMain* CreateFoldoutMenuMain() override;
    hst::HSTSubpanelOurstories* CreateSubpanelOurstories(ui::UIWidget* parent) override;
    // The level's shop before play and its product progress screen after the closing cutscene;
    // owned by the caller.
    virtual hst::HSTLevelMode* CreateUpgradeSelectMode(hst::HSTLevel* level);
    virtual hst::HSTLevelMode* CreateUpgradeProgressMode(hst::HSTLevel* level);
};
