// The game's credits screen: the standard rolling credits on "scripts/credits.lua", left
// through the return widget back to the main menu.
#pragma once

#include <string>

#include "gameflow/screens/credit_state.h"

class ZELCreditState : public gameflow::CreditState {
public:
    static constexpr const char* kDataFile = "scripts/credits.lua";
    static constexpr const char* kStateName = "credits";
    static constexpr const char* kReturnTransition = "fade";

    explicit ZELCreditState(camera::FbCamera* camera);

    bool OnEnter() override;
    // The credits bring their own music; leaving them gives the menu its music back.
    bool OnExit() override;
    void OnReturn() override;

    // The main menu this game registers.
    static std::string GetReturnStateName() { return "menu"; }
};
