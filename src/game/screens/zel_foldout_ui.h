// The game's fold-out menus (in a level and on the main menu) and the other-games page of the
// main one: the framework's, made through the game's configuration so the game can grow them.
#pragma once

#include "hst/interface/hst_foldout_menu.h"
#include "hst/interface/hst_subpanel_ourstories.h"

class ZELFoldoutGameUI : public hst::HSTFoldoutMenuGame {
public:
    using hst::HSTFoldoutMenuGame::HSTFoldoutMenuGame;
};

class ZELFoldoutMainUI : public hst::HSTFoldoutMenuMain {
public:
    using hst::HSTFoldoutMenuMain::HSTFoldoutMenuMain;
};

// Each entry opens its game's page through the framework's checked link (web links only).
class ZELOurStoriesUI : public hst::HSTSubpanelOurstories {
public:
    using hst::HSTSubpanelOurstories::HSTSubpanelOurstories;
};
