// The level's heads-up display: the "gamescreen" panel with the counting score, the star bar,
// the stage title, the inventory slots and the clock; the level's popups; the autoform bubble
// and the item pictures that fly between the world and the inventory.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_spline.h"
#include "core/math_vector.h"
#include "hst/interface/hst_minigame_ui.h"
#include "hst/interface/hst_popup.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace hst {

class HSTAutoFormBubble;
class HSTEndLevelUI;
class HSTFoldoutMenuGame;
class HSTLevel;
class HSTLevelMode;
class HSTMenuSelectUI;
class HSTMiniTimer;
class HSTObj;
class HSTProp;
class HSTPropMenuUI;
class HSTUpgradeItemUI;
class HSTUpgradeUI;
struct HSTItemInfo;
struct HSTPropMenuInfo;
struct HSTUpgradeInfo;

// The level clock inside the HUD's "timer" widget: the empty dial, the full dial as a pie
// growing with the day, and the hour and minute hands.
class HSTGameUIClockWidget : public ui::UIWidget {
public:
    static constexpr const char* kName = "_CLOCK_WIDGET";

    HSTGameUIClockWidget(ui::UIWidget* parent, const std::string& name);
    void SetLevel(HSTLevel* level) { level_ = level; }
    HSTLevel* GetLevel() const { return level_; }
    bool Render(bool force) override;

    // Degrees of the two hands (negative: clockwise) at a time of the 12-hour dial.
    static float HourHandDegrees(int32_t hours, int32_t minutes);
    static float MinuteHandDegrees(int32_t minutes);

private:
    static void OnClick(void* object, int32_t event, ui::UIWidget* widget);
    void DrawPie(float progress);

    HSTLevel* level_ = nullptr;
    ui::UISprite hand_;
};

class HSTGameUI {
public:
    using Delegate = HSTPopup::Delegate;

    static constexpr int32_t kSlotWidgets = 6;
    static constexpr int32_t kAutoFormPictures = 3;
    static constexpr float kCountUpSeconds = 0.02f;
    static constexpr float kFlightSeconds = 0.4f;
    // White at about 70 %.
    static constexpr num::ColorARGB kFlightColour = 0xB2FFFFFFu;

    explicit HSTGameUI(HSTLevel* level);
    virtual ~HSTGameUI();
    HSTGameUI(const HSTGameUI&) = delete;
    HSTGameUI& operator=(const HSTGameUI&) = delete;

    virtual void Tick(float frameTime);
    // The dim layers of the open popups.
    virtual void RenderPopupDims(const math::Vec2& offset, float zoom);
    // Flying items, then the autoform bubble over the world unless the level is paused.
    virtual void Render();
    // Starts the HUD over for the level's stage: score, thresholds, fresh popups.
    virtual void UpdateProgress();
    virtual std::string GetPanelName() const { return "gamescreen"; }
    // The panel while shown, else the shop's.
    virtual std::string GetActivePanelName() const;
    virtual void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    // Effects and sound of a star passed by the counting score.
    virtual void OnStarReached(int32_t star);

    // ---- The autoform bubble; the names end with the result ----
    virtual void ShowAutoForm(HSTObj* object, const num::HashedNameList& items);
    virtual void MergeAutoForm(HSTObj* object, const num::HashedNameList& items);
    virtual void FailAutoForm(HSTObj* object, const num::HashedNameList& items);
    // object may be null: the bubble stays where it is.
    virtual void CompleteAutoForm(HSTObj* object, const num::HashedNameList& items);
    virtual void ClearAutoForm();

    // ---- Flying item pictures ----
    virtual void FlyItemToSlot(HSTObj* object, int32_t slot);
    virtual void FlyItemFromSlot(HSTObj* object, int32_t slot);
    // Cutscenes close what they opened over the HUD; the HUD holds nothing for them.
    virtual void ClosePopup() {}
    virtual void FlyItemBetween(HSTObj* from, HSTObj* to, const HSTItemInfo* item);
    // Between two screen points.
    virtual void FlyImage(const std::string& picture, const math::Vec2& start, const math::Vec2& end);

    // ---- The popups ----
    virtual void ShowEndLevelUI(const Delegate& onReplay, const Delegate& onContinue);
    virtual void ShowGameMenu();
    virtual void ShowUpgradeUI(HSTLevelMode* owner, const Delegate& onPlay);
    virtual void ShowUpgradeUIForPropMenu(HSTLevelMode* owner, const Delegate& onPlay);
    virtual void ShowUpgradeItemUI(const HSTUpgradeInfo* upgrade, HSTLevelMode* owner, const Delegate& onBuy);
    virtual void ShowMenuSelectUI(const HSTPropMenuInfo* menu);
    virtual void ShowPropMenuUI();
    // A timer dial of style 0 (classic) or another (segment), owned by the caller.
    virtual HSTMiniTimer* CreateMiniTimer(const std::string& name, math::Counter* counter, float x, float y,
                                          int32_t style, float setting);
    virtual void ShowPauseButton(bool show);

    // ---- Items queued for pick-up, oldest first; a null item is ignored ----
    virtual void QueuePickup(const HSTItemInfo* item);
    virtual void RemovePickup(const HSTItemInfo* item);
    // The newest when newest is set, else the oldest; nothing when empty.
    virtual void PopPickup(bool newest);
    virtual const HSTItemInfo* GetLastPickup() const;
    const std::vector<const HSTItemInfo*>& GetQueuedPickups() const { return pickups_; }

    virtual std::string GetLevelTitle() const;
    // Rewrites the panel from the controller.
    virtual void Refresh();
    // A slot widget's click: its user data is the slot number from 1.
    virtual void OnSlotClicked(int32_t event, ui::UIWidget* widget);

    void DiscardInventoryItem(int32_t slot);
    // Any popup but the shop and the event panel.
    bool IsPopupOpen() const;
    // The panel's background picture is wider than tall.
    virtual bool HasWideHudPanel() const;
    // The highest threshold index (0 to 4) the score reaches.
    int32_t GetStarIndex(int32_t score) const;

    // Where score effects fly to: the bar's fill tip, in screen units.
    math::Vec2 GetScoreBarTip() const { return scoreBarTip_; }
    // Where event diamonds fly to.
    math::Vec2 GetDiamondTarget() const { return diamondTarget_; }
    // The slots an event goal leaves the inventory.
    void SetSlotCount(int32_t count) { slotCount_ = count; }
    int32_t GetSlotCount() const { return slotCount_; }

    // Draws the picture named by the sprite set or a picture file, centred, fitted into size
    // (screen units) with its proportions kept; false when there is no such picture. Pictures
    // are kept for the level's life, so bubbles draw theirs here too.
    bool DrawIcon(const std::string& name, const math::Vec2& centre, const math::Vec2& size,
                  num::ColorARGB colour = 0xFFFFFFFFu);
    // Whole seconds left, rounded up, as "m:ss"; nothing below 0.
    static std::string FormatClock(float secondsLeft);

    HSTLevel* GetLevel() const { return level_; }
    ui::UIWidget* GetPanel() const { return panel_; }
    int32_t GetShownScore() const { return shownScore_; }
    int32_t GetStarThreshold(int32_t index) const;
    size_t CountFlyingItems() const { return flying_.size(); }
    // Where flying item i's picture is drawn at that point of its way (0 its start, 1 its end):
    // its top-left corner and size on the screen. False when there is no such item.
    bool GetFlightPicture(size_t index, float progress, math::Vec2& corner, math::Vec2& size);
    HSTAutoFormBubble* GetAutoFormBubble() const { return autoFormBubble_.get(); }
    HSTEndLevelUI* GetEndLevelUI() const { return endLevelUI_.get(); }
    HSTUpgradeUI* GetUpgradeUI() const { return upgradeUI_.get(); }
    HSTUpgradeItemUI* GetUpgradeItemUI() const { return upgradeItemUI_.get(); }
    HSTFoldoutMenuGame* GetGameMenu() const { return gameMenu_.get(); }
    HSTMenuSelectUI* GetMenuSelectUI() const { return menuSelectUI_.get(); }
    HSTPropMenuUI* GetPropMenuUI() const { return propMenuUI_.get(); }
    HSTMinigameUI* GetMinigameUI() const { return minigameUI_.get(); }

protected:
    struct FlyingItem {
        math::Counter timer{kFlightSeconds};
        math::Vec2 start;
        math::Vec2 end;
        ui::UISprite picture;
        math::SplineCache2D path{0.01f, 50};
        bool curved = false;
    };

    // A widget of the panel by name (case ignored), or null.
    ui::UIWidget* Find(const std::string& name) const;
    // The panel while the UI manager still holds it, else null.
    ui::UIWidget* LivePanel() const;
    void PlaceAutoFormBubble(HSTObj* object, const num::HashedNameList& items);
    // Drops the oldest queued pickup when it is that item.
    void ConsumeOldestPickup(const HSTItemInfo* item);
    // A picture's flight; false (nothing added) when the picture loads nothing.
    FlyingItem* AddFlight(const std::string& picture, const math::Vec2& start, const math::Vec2& end, bool curved);
    math::Vec2 ToScreen(const math::Vec2& world) const;
    // The size a flying picture is drawn at.
    math::Vec2 FlightSize(const std::string& picture) const;
    // A flying item is drawn at the salon's zoom, a little smaller than in the room.
    float FlightScale() const;
    // The top-left corner that centres a flying picture of half size `half` on a prop's drawn
    // picture; another object's own screen position.
    math::Vec2 FlightCorner(HSTObj* object, const math::Vec2& half) const;
    void ShowShop(HSTLevelMode* owner, const Delegate& onPlay, bool upgradeForm);
    void DeletePopups();

    HSTLevel* level_;
    ui::UIWidget* panel_ = nullptr;
    std::vector<const HSTItemInfo*> pickups_;
    int32_t shownScore_ = 0;
    math::Counter countUp_{kCountUpSeconds};
    std::array<int32_t, 5> thresholds_{};
    math::Vec2 scoreBarTip_;
    std::unique_ptr<HSTEndLevelUI> endLevelUI_;
    std::unique_ptr<HSTUpgradeUI> upgradeUI_;
    std::unique_ptr<HSTUpgradeItemUI> upgradeItemUI_;
    std::unique_ptr<HSTFoldoutMenuGame> gameMenu_;
    std::unique_ptr<HSTMenuSelectUI> menuSelectUI_;
    std::unique_ptr<HSTPropMenuUI> propMenuUI_;
    std::unique_ptr<HSTMinigameUI> minigameUI_;
    std::unique_ptr<HSTAutoFormBubble> autoFormBubble_;
    std::vector<std::unique_ptr<FlyingItem>> flying_;

    bool visible_ = true;
    math::Vec2 diamondTarget_{0.1f, 0.05f};
    int32_t slotCount_ = 0;
    std::map<std::string, std::unique_ptr<ui::UISprite>> icons_;
};

} // namespace hst
