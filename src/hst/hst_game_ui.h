// The level's HUD as the framework's objects use it: the list of items picked up, the game
// screen's visibility, item flights and the popup it holds open; and what it draws over the
// level: the inventory with its item pictures, the score and the stage clock. Its panels come
// later; until then the other operations keep their state or only log.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "hst/hst_minigame_ui.h"

namespace math {
class Counter;
}
namespace ui {
class UISprite;
}

namespace hst {

class HSTAutoFormBubble;
class HSTLevel;
class HSTMiniTimer;
class HSTObj;
class HSTProp;
struct HSTEventInfo;
struct HSTItemInfo;
class HSTLevelMode;
struct HSTPropMenuInfo;
struct HSTUpgradeInfo;
class HSTUpgradeUI;

class HSTGameUI {
public:
    explicit HSTGameUI(HSTLevel* level);
    virtual ~HSTGameUI();
    HSTGameUI(const HSTGameUI&) = delete;
    HSTGameUI& operator=(const HSTGameUI&) = delete;

    // A null item is ignored.
    virtual void QueueItemPickup(const HSTItemInfo* item);
    // Removes the last entry (fromBack) or the first; nothing when the list is empty.
    virtual void PopItemPickup(bool fromBack);
    // The last entry, or null.
    const HSTItemInfo* GetLastItemPickup() const { return pickups_.empty() ? nullptr : pickups_.back(); }
    const std::vector<const HSTItemInfo*>& GetItemPickups() const { return pickups_; }

    // Shows or hides the game screen's root panel.
    virtual void SetGameScreenVisible(bool visible) { gameScreenVisible_ = visible; }
    bool IsGameScreenVisible() const { return gameScreenVisible_; }
    // The HUD as a whole.
    virtual void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return visible_; }

    // Starts an item's flight from an inventory slot to a world object; logged only for now.
    virtual void FlyItemFromSlot(HSTObj* object, int32_t slot);
    // Drops the item waiting to fly (fromBack: the last one); logged only for now.
    virtual void DropPendingItem(bool fromBack);
    // The framework's HUD uses its narrow layout.
    virtual bool HasWideHudPanel() const { return false; }
    // Closes the popup the HUD holds open; there is none yet.
    virtual void ClosePopup() {}
    // A timer dial of style 0 (classic) or another (segment) showing the counter, owned by the
    // caller.
    virtual HSTMiniTimer* CreateMiniTimer(const std::string& name, math::Counter* counter, float x, float y,
                                          int32_t style, float setting);

    // Draws the inventory slots (item pictures), the score and the stage clock while visible.
    virtual void Render();
    // Whole seconds left, rounded up, as "m:ss"; nothing below 0.
    static std::string FormatClock(float secondsLeft);
    // Draws the picture named by the sprite set or a picture file, centred, fitted into size
    // (screen units) with its proportions kept; false when there is no such picture. Pictures
    // are kept for the level's life, so bubbles draw theirs here too.
    bool DrawIcon(const std::string& name, const math::Vec2& centre, const math::Vec2& size,
                  num::ColorARGB colour = 0xFFFFFFFFu);

    HSTLevel* GetLevel() const { return level_; }

    // ---- What the level's frame and lifecycle call; the HUD's panels fill them in ----
    // Ticks the autoform bubble and deletes it once finished.
    virtual void Tick(float frameTime);
    // The dim layers of the open popups, under the world's overlays.
    virtual void RenderPopupDims(const math::Vec2& offset, float zoom) {}
    virtual void ShowPauseButton(bool show) { pauseButtonShown_ = show; }
    bool IsPauseButtonShown() const { return pauseButtonShown_; }
    // The in-level menu; the level opens it when the window loses the focus during play.
    virtual void ShowGameMenu() { ++gameMenuRequests_; }
    int32_t CountGameMenuRequests() const { return gameMenuRequests_; }
    // ---- The inventory's autoform bubble (drawn over the object) and pick-ups ----
    // object: the prop granting the first component, or null. Show opens a new bubble; merge,
    // fail and complete change the open one and do nothing without it.
    virtual void ShowAutoForm(HSTObj* object, const num::HashedNameList& items);
    virtual void MergeAutoForm(HSTObj* object, const num::HashedNameList& items);
    virtual void FailAutoForm(HSTObj* object, const num::HashedNameList& items);
    virtual void CompleteAutoForm(HSTObj* object, const num::HashedNameList& items);
    virtual void FlyItemToSlot(HSTObj* object, int32_t slot);
    // ---- Items handed between props ----
    // A provider's item on its way to the prop that took it; nothing to show until the panels come.
    virtual void FlyItemBetween(HSTProp* from, HSTProp* to, const HSTItemInfo* item) {}
    // Where released score coins fly to, on screen.
    virtual math::Vec2 GetCoinTarget() const { return coinTarget_; }
    void SetCoinTarget(const math::Vec2& target) { coinTarget_ = target; }

    // ---- The event panel and its rewards ----
    HSTMinigameUI* GetMinigameUI() { return minigameUI_.get(); }
    // A picture flies between two screen points; counted only until the flights come.
    virtual void FlyImage(const std::string& picture, const math::Vec2& start, const math::Vec2& end);
    int32_t CountImageFlights() const { return imageFlights_; }
    math::Vec2 GetDiamondTarget() const { return diamondTarget_; }
    // How many inventory slots the HUD shows once it refreshes.
    virtual void SetSlotCount(int32_t count) { slotCount_ = count; }
    int32_t GetSlotCount() const { return slotCount_; }
    virtual void Refresh() {}

    // ---- The level modes' screens: each reports the player's choice through a delegate ----
    // Until the screens come, each answers at once, as a player who takes the first choice
    // and moves on would: the upgrade screen closes, the item screen buys, the prop-menu screen
    // gives every open slot its first prop and confirms, the end screen continues.
    using ScreenDelegate = std::function<void()>;
    virtual void ShowUpgradeUI(HSTLevelMode* owner, const ScreenDelegate& onClose);
    virtual void ShowUpgradeUIForPropMenu(HSTLevelMode* owner, const ScreenDelegate& onConfirm);
    virtual void HideUpgradeUI() { upgradeUIShown_ = false; }
    bool IsUpgradeUIShown() const { return upgradeUIShown_; }
    virtual void ShowUpgradeItemUI(const HSTUpgradeInfo* upgrade, HSTLevelMode* owner, const ScreenDelegate& onBuy);
    // The prop choice screen of one prop menu.
    virtual void ShowMenuSelectUI(const HSTPropMenuInfo* menu);
    // ---- The shop and the prop menu: the real HUD owns and opens them; the stand-in has none ----
    virtual HSTUpgradeUI* GetUpgradeUI() { return nullptr; }
    virtual void ShowPropMenuUI() {}
    virtual void ShowEndLevelUI(bool won, const ScreenDelegate& onReplay, const ScreenDelegate& onContinue);
    // Deletes the inventory's autoform bubble.
    virtual void ClearAutoForm();
    // The autoform bubble being shown, or null.
    HSTAutoFormBubble* GetAutoFormBubble() const { return autoFormBubble_.get(); }

protected:
    bool upgradeUIShown_ = false;
    std::unique_ptr<HSTMinigameUI> minigameUI_;
    math::Vec2 diamondTarget_{0.1f, 0.05f};
    int32_t imageFlights_ = 0;
    int32_t slotCount_ = 0;
    math::Vec2 coinTarget_;
    HSTLevel* level_;
    std::vector<const HSTItemInfo*> pickups_;
    bool gameScreenVisible_ = true;
    bool visible_ = true;
    std::map<std::string, std::unique_ptr<ui::UISprite>> icons_;
    bool pauseButtonShown_ = true;
    int32_t gameMenuRequests_ = 0;
    // The autoform bubble: placed over the object granting the first component.
    void PlaceAutoFormBubble(HSTObj* object, const num::HashedNameList& items);
    std::unique_ptr<HSTAutoFormBubble> autoFormBubble_;
};

} // namespace hst
