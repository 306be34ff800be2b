// The salon's shop before play from the second stage on: paid upgrades are bought by clicking
// the marked objects (the HUD's upgrade popup), and props of a product group switch between
// their base product and the product levels the player unlocked, free of charge. Leaving the
// shop puts every owned upgrade to work.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/level/hst_level_mode.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_sprite.h"

class Font;
class Shader;
struct ZELUpgradeProgressInfo;

namespace hst {
class HSTProp;
struct HSTTutorialPopupInfo;
struct HSTUpgradeInfo;
}
namespace ui {
class UIWidget;
}

class ZELUpgradeSelectMode : public hst::HSTLevelMode {
public:
    static constexpr const char* kName = "upgradeselect";
    static constexpr const char* kShopPanel = "upgrade_menu";
    static constexpr const char* kShopPanelFile = "ui/upgrade_menu.ui";
    static constexpr const char* kSelectionPanel = "menu_screen";
    static constexpr const char* kSelectionPanelFile = "ui/menu_screen.ui";
    static constexpr const char* kFreeTip = "tip_freeupgrade";
    static constexpr const char* kPaidTip = "tip_paidupgrade";
    // The shop's line saying nothing priced is left to buy.
    static constexpr const char* kSoldOutLine = "sold_out_txt";
    static constexpr int32_t kOptionCount = 3;
    static constexpr float kShopSlideSeconds = 0.5f;
    static constexpr float kSelectionSlideSeconds = 0.25f;
    static constexpr float kInputDelaySeconds = 0.1f;
    static constexpr float kHoverSeconds = 0.15f;
    static constexpr float kMaxDim = 0.3f;

    explicit ZELUpgradeSelectMode(hst::HSTLevel* level);
    ~ZELUpgradeSelectMode() override;

    bool OnObjectClick(hst::HSTObj* obj, const math::Vec2& position) override;
    void Tick(float& dt) override;
    void Enter() override;
    void Exit() override;
    void RenderOverlay(const math::Vec2& offset, float zoom) override;
    void FilterClickable(std::vector<hst::HSTObj*>& candidates) override;
    bool ForcesTips() const override { return true; }
    hst::HSTTipPopup* GetModeTipPopup() const override { return tipPopup_.get(); }
    void OnHoverBegin(hst::HSTObj* obj) override;
    void OnHoverEnd(hst::HSTObj* obj) override;
    bool InterceptClick(const math::Vec2& position) override;

    void OnPlayButton();
    // The HUD's upgrade popup pays for the chosen upgrade through this.
    void BuySelected();
    // The tip sequence: the free-upgrade tip, then the paid-upgrade tip, then back to the shop.
    void OnTipClosed();
    // Option 1 is the base product, options 2 and 3 the group's levels 1 and 2.
    void OnChangeButton(int32_t option);
    void OnCloseSelection();

    // Opens the selection panel for a prop of a product group.
    void SetupSelection(hst::HSTProp* prop);
    // Puts every owned upgrade of the stage to work; from Exit.
    void ApplyUpgrades();

    // One option of the open selection.
    struct Option {
        const ZELUpgradeProgressInfo* record = nullptr;  // none for the base product
        const hst::HSTUpgradeInfo* upgrade = nullptr;    // the "select" upgrade of the record
        std::string product;                             // the prop record the option puts there
        bool unlocked = false;
    };
    // A price tag over an object an open paid offer applies to.
    struct Offer {
        num::HashedName name;
        int32_t cost = 0;
        const hst::HSTUpgradeInfo* upgrade = nullptr;
        std::unique_ptr<ui::UISprite> tag;
        hst::HSTObj* object = nullptr;
    };

    bool IsBusy() const { return busy_; }
    int32_t GetTipCounter() const { return tipCounter_; }
    const std::vector<hst::HSTObj*>& GetPaidCandidates() const { return paidCandidates_; }
    const std::vector<hst::HSTProp*>& GetSelectionCandidates() const { return selectionCandidates_; }
    const std::vector<hst::HSTProp*>& GetNewCandidates() const { return newCandidates_; }
    const std::vector<Offer>& GetOffers() const { return offers_; }
    const std::array<Option, kOptionCount>& GetOptions() const { return options_; }
    const hst::HSTUpgradeInfo* GetEquipped() const { return equipped_; }
    const hst::HSTUpgradeInfo* GetChosen() const { return chosen_; }
    float GetDim() const { return dim_; }
    bool IsSelectionOpen() const;
    // The screen rectangles (top left, size) of the markers the current tip points at: the switch
    // marker of each selection candidate for the first tip, each price tag for the second.
    std::vector<std::pair<math::Vec2, math::Vec2>> TipMarkers() const;
    // Where the tip arrow stands to point down at a marker: on its top edge, centred over it.
    static math::Vec2 ArrowOver(const math::Vec2& markerPos, const math::Vec2& markerSize, const math::Vec2& arrowSize);
    const ui::UISprite& GetArrow() const { return arrow_; }
    const ui::UISprite& GetSwitchMarker() const { return switch_; }

    // A "Logic" entry of the upgrade by name; null when it has none.
    static const num::NamedValue* FindLogic(const hst::HSTUpgradeInfo& upgrade, const char* name);
    // "change_wait_sprite" parameters: blanks count as commas; empty pieces are dropped.
    static std::vector<std::string> SplitWaitSpriteNames(const std::string& parameter);

protected:
    // Shows one tip of the tip table over the shop; false when it cannot be shown.
    virtual bool ShowTip(const hst::HSTTutorialPopupInfo& tip);
    // The slides' panels; null when absent and not loadable.
    virtual ui::UIWidget* FindOrLoadPanel(const char* name, const char* file);
    virtual bool CheatsEnabled() const;
    virtual bool IsCtrlDown() const;

private:
    enum class Slide { kNone, kShopIn, kShopOut, kSelectionIn, kSelectionOut };
    struct HoverTween {
        math::Counter counter{kHoverSeconds};
        float start = 1.0f;
        float end = 1.0f;
        hst::HSTProp* prop = nullptr;
    };
    struct Candidate {
        hst::HSTProp* prop = nullptr;
        std::string baseName;  // the prop's name in the progression table
        int32_t group = 0;     // hover group
    };

    int32_t StageIndex() const;
    void ShowNewObjects();
    void AddOffer(const hst::HSTUpgradeInfo& upgrade);
    // The tag over its object under the view it is drawn with: the camera may still be moving
    // when the shop opens.
    void PlaceTag(Offer& offer, const math::Vec2& offset, float zoom) const;
    void AddSelectCandidates(const hst::HSTUpgradeInfo& upgrade, int32_t group);
    void ShowShopPanel(bool show);
    void ShowSoldOutLine(bool show);
    // The shop stands in place: a narrow HUD gives it the screen.
    void OnShopShown();
    void StartTip(const char* name);
    void FillOptionWidgets(ui::UIWidget& panel);
    void MarkOptionWidgets(int32_t equippedOption);
    void AnimatePanels(float dt);
    void StartSlide(Slide slide, ui::UIWidget* panel, const math::Vec2& from, const math::Vec2& to, float seconds);
    void DropCandidate(hst::HSTObj* obj);
    bool HudPopupOpen() const;
    const Candidate* FindCandidate(const hst::HSTObj* obj) const;
    std::vector<hst::HSTProp*> GroupOf(const hst::HSTObj* obj) const;
    static float PropScale(const hst::HSTProp& prop);
    static void SetPropScale(hst::HSTProp& prop, float scale);
    void DrawCandidates(const std::vector<hst::HSTObj*>& objects, const math::Vec2& offset, float zoom);
    std::vector<hst::HSTObj*> TipCandidates() const;
    std::vector<hst::HSTObj*> SelectionObjects() const;

    std::vector<hst::HSTObj*> paidCandidates_;
    std::vector<Offer> offers_;
    std::vector<HoverTween> hovers_;
    std::vector<Candidate> candidates_;
    std::vector<hst::HSTProp*> selectionCandidates_;
    std::vector<hst::HSTProp*> newCandidates_;
    ui::UISprite arrow_;
    ui::UISprite switch_;

    Slide slide_ = Slide::kNone;
    ui::UIWidget* slidePanel_ = nullptr;
    math::Counter slideCounter_{0.0f};
    math::Vec2 slideFrom_;
    math::Vec2 slideTo_;
    float dim_ = 0.0f;

    hst::HSTProp* selectionProp_ = nullptr;
    std::string selectionBase_;
    std::array<Option, kOptionCount> options_{};
    const hst::HSTUpgradeInfo* equipped_ = nullptr;
    const hst::HSTUpgradeInfo* chosen_ = nullptr;
    math::Counter inputDelay_{kInputDelaySeconds};

    bool busy_ = false;
    int32_t tipCounter_ = 0;
    std::unique_ptr<hst::HSTTipPopup> tipPopup_;
    vfx::SFXHandle newItemEffect_{};
    Font* newFont_ = nullptr;
    std::unique_ptr<Shader> desaturate_;
};
