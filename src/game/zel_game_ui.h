// The game's HUD: the framework's, with only as many inventory slots shown as the player has.
#pragma once

#include "hst/hst_game_ui.h"

class ZELGameUI : public hst::HSTGameUI {
public:
    using HSTGameUI::HSTGameUI;
    void UpdateProgress() override;
};
