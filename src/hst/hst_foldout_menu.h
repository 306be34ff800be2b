// The menus that slide in from the screen's left edge: the pause menu of a running level and
// the options menu of the main menu.
#pragma once

#include <string>

#include "hst/hst_popup.h"

namespace hst {

class HSTFoldoutMenuGame : public HSTPopup {
public:
    explicit HSTFoldoutMenuGame(HSTLevel* level) : HSTPopup(level, true, true, false) {}
    std::string GetPanelName() const override { return "slideoutmenu_game"; }
};

class HSTFoldoutMenuMain : public HSTPopup {
public:
    HSTFoldoutMenuMain() : HSTPopup(nullptr, true, false, false) {}
    std::string GetPanelName() const override { return "slideoutmenu_main"; }
};

} // namespace hst
