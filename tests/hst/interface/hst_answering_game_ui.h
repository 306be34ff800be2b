// A HUD whose screens answer at once, as a player who takes the first choice and moves on:
// the shop plays, the item screen buys, the prop-menu shop gives every open slot its first
// prop and plays, the end screen continues. Tests that run a level through its modes without
// panels use it; it also counts what the level asks of the HUD.
#pragma once

#include <cstdint>
#include <vector>

#include "hst/data/hst_config.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"

namespace hsttest {

template <typename Hud = hst::HSTGameUI>
class AnsweringGameUI : public Hud {
public:
    using Delegate = hst::HSTGameUI::Delegate;
    using Hud::Hud;

    // The real screens stay closed: an open one would pause or cover the level.
    void ShowUpgradeUI(hst::HSTLevelMode*, const Delegate& onPlay) override
    {
        upgradeUIShown = true;
        onPlay(0, nullptr);
    }
    void ShowUpgradeUIForPropMenu(hst::HSTLevelMode*, const Delegate& onPlay) override
    {
        upgradeUIShown = true;
        if (hst::HSTController* controller = Controller()) {
            // A copy: each choice closes its slot in the controller's list.
            const std::vector<const hst::HSTPropMenuInfo*> open = controller->GetStagePropMenus();
            for (const hst::HSTPropMenuInfo* menu : open) ShowMenuSelectUI(menu);
        }
        onPlay(0, nullptr);
    }
    void ShowUpgradeItemUI(const hst::HSTUpgradeInfo*, hst::HSTLevelMode*, const Delegate& onBuy) override
    {
        onBuy(0, nullptr);
    }
    void ShowMenuSelectUI(const hst::HSTPropMenuInfo* menu) override
    {
        hst::HSTController* controller = Controller();
        if (menu && controller) controller->SelectPropMenuChoice(menu->Slot, true);
    }
    void ShowEndLevelUI(const Delegate& onReplay, const Delegate& onContinue) override
    {
        ++endScreens;
        // A player who plays the day again takes the end screen's replay.
        if (replays > 0) {
            --replays;
            onReplay(0, nullptr);
            return;
        }
        onContinue(0, nullptr);
    }
    void ShowGameMenu() override { ++gameMenuRequests; }
    void ShowPauseButton(bool show) override
    {
        pauseButtonShown = show;
        Hud::ShowPauseButton(show);
    }
    void SetVisible(bool visible) override
    {
        // The shop shows the HUD again as it closes.
        if (visible) upgradeUIShown = false;
        Hud::SetVisible(visible);
    }
    void FlyImage(const std::string& picture, const math::Vec2& start, const math::Vec2& end) override
    {
        ++imageFlights;
        Hud::FlyImage(picture, start, end);
    }

    bool upgradeUIShown = false;
    bool pauseButtonShown = true;
    int32_t endScreens = 0;
    // End screens still to answer with a replay.
    int32_t replays = 0;
    int32_t gameMenuRequests = 0;
    int32_t imageFlights = 0;

private:
    hst::HSTController* Controller() const
    {
        hst::HSTLevel* level = this->GetLevel();
        return level ? level->GetController() : nullptr;
    }
};

// A configuration that gives each level the answering HUD.
template <typename Config = hst::HSTConfig, typename Hud = hst::HSTGameUI>
class AnsweringConfig : public Config {
public:
    hst::HSTGameUI* CreateGameUI(hst::HSTLevel* level) override { return new AnsweringGameUI<Hud>(level); }
};

// Installs the configuration for a scope and puts the one before it back.
class ScopedConfig {
public:
    explicit ScopedConfig(hst::HSTConfig& config) : before_(&hst::HSTConfig::Instance())
    {
        hst::HSTConfig::SetInstance(&config);
    }
    ~ScopedConfig() { hst::HSTConfig::SetInstance(before_); }
    ScopedConfig(const ScopedConfig&) = delete;
    ScopedConfig& operator=(const ScopedConfig&) = delete;

private:
    hst::HSTConfig* before_;
};

} // namespace hsttest
