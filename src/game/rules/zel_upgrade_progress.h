// After a level's closing cutscene: the uses the level's props collected become progress of the
// product upgrades. The progress is saved (and finished levels unlocked) at once on entering;
// the panel then only shows it, one item per gaining product level with a counting bar.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/math_easing.h"
#include "hst/level/hst_level_mode.h"

struct ZELUpgradeProgressInfo;

namespace hst {
class HSTProp;
}
namespace ui {
class UIWidget;
}

class ZELUpgradeProgressMode : public hst::HSTLevelMode {
public:
    static constexpr const char* kName = "upgrade_progress";
    static constexpr const char* kPanel = "product_upgrade";
    static constexpr const char* kPanelFile = "ui/product_upgrade.ui";
    static constexpr int32_t kSlotCount = 10;
    static constexpr float kSlowStep = 0.2f;
    static constexpr float kFastStep = 0.125f;
    // At this many steps or more still to count, the steps are the fast ones.
    static constexpr int32_t kFastFrom = 10;
    static constexpr float kRevealGap = 0.3f;
    static constexpr float kPopSeconds = 0.3f;
    static constexpr float kFinishedStep = 5.0f;

    // One product level that gained uses.
    struct Item {
        const ZELUpgradeProgressInfo* record = nullptr;
        hst::HSTProp* prop = nullptr;  // the first prop of the level of the record's base props
        int32_t start = 0;
        int32_t end = 0;
        int32_t maximum = 0;
        int32_t steps = 0;
        math::Counter pop{0.0f};
        math::Counter step{kSlowStep};
        math::Counter reveal{0.0f};
        int32_t slot = -1;  // none past the tenth item
        bool finished = false;
        bool unlockShown = false;
        bool revealed = false;
    };

    explicit ZELUpgradeProgressMode(hst::HSTLevel* level);
    ~ZELUpgradeProgressMode() override;

    void Tick(float& dt) override;
    void Enter() override;
    void Exit() override;
    void RenderOverlay(const math::Vec2& offset, float zoom) override;

    // The step time for R steps still to count.
    static float StepTime(int32_t remaining) { return remaining - 1 < kFastFrom ? kSlowStep : kFastStep; }

    const std::vector<Item>& GetItems() const { return items_; }
    void OnContinue();

protected:
    // The panel, loaded when absent; null when it cannot be.
    virtual ui::UIWidget* FindOrLoadPanel();

private:
    struct Slot {
        ui::UIWidget* item = nullptr;
        ui::UIWidget* icon = nullptr;
        ui::UIWidget* upgrade = nullptr;
        ui::UIWidget* name = nullptr;
        ui::UIWidget* bar = nullptr;
        ui::UIWidget* progress = nullptr;
        ui::UIWidget* effect = nullptr;
        ui::UIWidget* unlock = nullptr;
        math::Vec2 position;
        math::Vec2 size;
    };

    void ComputeGains();
    void ShowItem(Item& item);
    void UpdateItem(Item& item, float dt);
    Slot* SlotOf(const Item& item);
    // The card stands centred in the play area, right of the HUD's side panel, as the salon does.
    void CentreInPlayArea();
    // The HUD's pause button stays in view but takes no press while the screen is up.
    void EnablePauseButton(bool enabled);

    ui::UIWidget* panel_ = nullptr;
    std::array<Slot, kSlotCount> slots_{};
    std::vector<Item> items_;
    bool counting_ = false;
};
