// The game's HUD: the framework's, with only as many inventory slots shown as the player has and
// the level number as its title. And the popup "start_level" that introduces a stage: its name,
// the three goals of the difficulty it was best played at, the stars and trophy reached so far,
// the title, the description, the easter-egg and challenge marks.
#pragma once

#include <cstdint>
#include <string>

#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_start_level_ui.h"

class ZELGameUI : public hst::HSTGameUI {
public:
    using HSTGameUI::HSTGameUI;
    // The framework's update, then the item slots.
    void UpdateProgress() override;
    // Slots up to the controller's inventory size are shown (all six without a controller).
    virtual void UpdateItemSlots();
    // The stage's level number in its compact form; empty without a stage.
    std::string GetLevelTitle() const override;
};

class ZELStartLevelUI : public hst::HSTStartLevelUI {
public:
    // Above this Index a stage is a challenge.
    static constexpr int32_t kLastRegularStage = 60;
    // A challenge's bar is full at this share above its one goal.
    static constexpr float kChallengeBarReserve = 1.2f;

    std::string GetPanelName() const override { return "start_level"; }
    void Show() override;

    // The difficulty whose goals are shown: the one of the best result when there is one
    // (and it is 0 to 2), else the profile's.
    static int32_t PickDifficulty(int32_t best, int32_t bestDifficulty, int32_t profileDifficulty);
    // G1, G2, G3 of the stage for the difficulty; a challenge shows G1 as its third goal.
    static void GetGoals(const hst::HSTStageInfo& stage, int32_t difficulty, int32_t (&goals)[3]);
};
