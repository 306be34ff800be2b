// The game's framework configuration: the game's own classes in place of the framework's.
#pragma once

#include "hst/hst_config.h"

class ZELConfig : public hst::HSTConfig {
public:
    hst::HSTProfile* CreateProfile() override;
    hst::HSTGameUI* CreateGameUI(hst::HSTLevel* level) override;
    // The game has no replay-level screen.
    hst::HSTReplayLevelUI* CreateReplayLevelUI() override { return nullptr; }
    hst::HSTActor* CreateActor(hst::HSTLevel* level) override;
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
};
