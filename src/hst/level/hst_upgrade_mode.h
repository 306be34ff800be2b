// Before a level the player may buy upgrades for the salon: the props and decorations an
// upgrade of this stage would replace are marked, objects an upgrade would add are shown for a
// preview, and clicking a marked object opens its upgrade.
#pragma once

#include <vector>

#include "hst/level/hst_level_mode.h"

namespace hst {

struct HSTUpgradeInfo;

class HSTUpgradeMode : public HSTLevelMode {
public:
    static constexpr const char* kName = "upgrade";

    explicit HSTUpgradeMode(HSTLevel* level) : HSTLevelMode(level, kName) {}
    // Previews still in the level's object list leave it: the hidden list keeps them.
    ~HSTUpgradeMode() override;

    bool OnObjectClick(HSTObj* obj, const math::Vec2& position) override;
    void Enter() override;
    void Exit() override;
    void FilterClickable(std::vector<HSTObj*>& candidates) override;
    bool ForcesTips() const override { return true; }
    // The upgrade screen's callback.
    virtual void Close() { SetDone(true); }
    // The item screen's callback: pays for the upgrade whose screen is open and puts it in.
    // Refused when the profile's money is below its cost.
    virtual void Buy();

    const HSTUpgradeInfo* GetOpenUpgrade() const { return upgrade_; }

protected:
    // Each prop and decoration the upgrade would replace; "new" entries bring their hidden
    // objects in first when reveal is set.
    void CollectTargets(const HSTUpgradeInfo& upgrade, bool reveal, std::vector<HSTObj*>& props,
                        std::vector<HSTObj*>& decos);
    void TakeOutPreviews();

private:
    const HSTUpgradeInfo* upgrade_ = nullptr;
};

} // namespace hst
