// The shop between levels, "upgrade_menu": in upgrade form the chapter picture and the money,
// with a "tag" over every object an upgrade on offer would change; in prop-menu form the coming
// stage's customers with their shares and how many chosen stations serve them, with a switch
// marker over every station the prop menu offers. The detail of one upgrade with its price and buy button is "upgrade_item", which
// slides in from the left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_popup.h"

class Shader;

namespace ui {
class UISprite;
}

namespace hst {

class HSTObj;
struct HSTCustomerGroupInfo;
struct HSTUpgradeInfo;

class HSTUpgradeUI : public HSTPopup {
public:
    // "customer%i" widgets the panel may hold.
    static constexpr int32_t kMaxCustomerWidgets = 10;

    explicit HSTUpgradeUI(HSTLevel* level);
    ~HSTUpgradeUI() override;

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

    // A picture over an object of the salon, placed when the shop is first drawn after Show.
    struct Marker {
        uint32_t hash = 0;
        std::string name;  // the object's name the marker was made for
        std::unique_ptr<ui::UISprite> sprite;
        int32_t cost = 0;  // the upgrade's price; 0 for a prop-menu marker
    };
    static constexpr const char* kTagPicture = "tag";
    static constexpr const char* kSwitchPicture = "ui_menu_switch";
    static constexpr const char* kDesaturateShader = "desaturate";
    const std::vector<Marker>& GetMarkers() const { return markers_; }
    // Drops the markers of the objects one upgrade names.
    virtual void RemoveMarkersOf(const HSTUpgradeInfo& upgrade);

    void SetUpgradeForm(bool upgradeForm) { upgradeForm_ = upgradeForm; }
    bool IsUpgradeForm() const { return upgradeForm_; }
    void SetPlayDelegate(const Delegate& onPlay) { onPlay_ = onPlay; }
    const std::vector<const HSTCustomerGroupInfo*>& GetShownCustomerGroups() const { return shownGroups_; }

    // floor(100 * weight / total), towards zero; 0 when the total is not above 0.
    static int32_t SharePercent(int32_t weight, int32_t total);

protected:
    void ShowStageCustomers();
    void BuildMarkers(const math::Vec2& offset, float zoom);
    void AddMarker(HSTObj& object, const std::string& name, const char* picture, int32_t cost,
                   const math::Vec2& offset, float zoom);
    void ClearMarkers();

    std::vector<Marker> markers_;
    bool markersBuilt_ = false;
    std::unique_ptr<Shader> desaturate_;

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
    // Shown, with the missing amount, while the profile's money is below the price.
    static constexpr const char* kShortfallText = "need_money_txt";
    static constexpr const char* kShortfallKey = "SHOP_NEED_MONEY_TXT";
    static constexpr const char* kShortfallEnglish = "You need %PARAM% more. Stars at the end of a day bring cash.";

    // It slides itself in and out.
    explicit HSTUpgradeItemUI(HSTLevel* level) : HSTPopup(level, true, true, true) { showsWithoutAnimation_ = true; }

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
