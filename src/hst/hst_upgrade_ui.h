// The shop between levels, "upgrade_menu": in upgrade form the chapter picture and the money; in
// prop-menu form the coming stage's customers with their shares and how many chosen stations
// serve them. The detail of one upgrade with its price and buy button is "upgrade_item", which
// slides in from the left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/hst_popup.h"

namespace hst {

struct HSTCustomerGroupInfo;
struct HSTUpgradeInfo;

class HSTUpgradeUI : public HSTPopup {
public:
    // "customer%i" widgets the panel may hold.
    static constexpr int32_t kMaxCustomerWidgets = 10;

    explicit HSTUpgradeUI(HSTLevel* level) : HSTPopup(level, false, false, true) {}

    void Show() override;
    // Shows the HUD again.
    void Hide() override;
    // Keeps the money text in step with the profile every frame.
    void RenderDim(const math::Vec2& offset, float zoom) override;
    std::string GetPanelName() const override { return "upgrade_menu"; }
    // The customers' panel in prop-menu form, the chapter pictures in upgrade form.
    virtual void ShowCustomerPanel(bool show);
    virtual void ShowUpgradeBackground(bool show);
    // Prop-menu form: per shown customer, the chosen stations that serve what it likes.
    virtual void RefreshCounters();
    void OnPlay(int32_t event, ui::UIWidget* widget);
    // Asks the HUD for the prop menu.
    void OnCustomerClicked(int32_t event, ui::UIWidget* widget);

    void SetUpgradeForm(bool upgradeForm) { upgradeForm_ = upgradeForm; }
    bool IsUpgradeForm() const { return upgradeForm_; }
    void SetPlayDelegate(const Delegate& onPlay) { onPlay_ = onPlay; }
    const std::vector<const HSTCustomerGroupInfo*>& GetShownCustomerGroups() const { return shownGroups_; }

    // floor(100 * weight / total), towards zero; 0 when the total is not above 0.
    static int32_t SharePercent(int32_t weight, int32_t total);

protected:
    void ShowStageCustomers();

    Delegate onPlay_;
    bool upgradeForm_ = true;
    std::vector<const HSTCustomerGroupInfo*> shownGroups_;
};

class HSTUpgradeItemUI : public HSTPopup {
public:
    static constexpr float kSlideSeconds = 0.3f;
    // How far the panel overshoots its end before settling, in screen widths.
    static constexpr float kOvershoot = 0.05f;
    static constexpr float kSettledDim = 0.3f;

    explicit HSTUpgradeItemUI(HSTLevel* level) : HSTPopup(level, true, true, true) {}

    // The slide.
    void Update(float frameTime) override;
    void Show() override;
    std::string GetPanelName() const override { return "upgrade_item"; }

    // Set before Show.
    void SetUpgrade(const HSTUpgradeInfo* upgrade, const Delegate& onBuy)
    {
        upgrade_ = upgrade;
        onBuy_ = onBuy;
    }
    const HSTUpgradeInfo* GetUpgrade() const { return upgrade_; }
    void OnClose(int32_t event, ui::UIWidget* widget);
    void OnBuy(int32_t event, ui::UIWidget* widget);
    bool IsAnimating() const { return animating_; }
    bool IsSlidingIn() const { return slidingIn_; }

protected:
    void SlideOut();

    const HSTUpgradeInfo* upgrade_ = nullptr;
    Delegate onBuy_;
    bool animating_ = false;
    bool slidingIn_ = true;
    math::Vec2 slideStart_;
    math::Vec2 slideEnd_;
    math::Counter slide_{kSlideSeconds};
};

} // namespace hst
