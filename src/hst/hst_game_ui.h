// The level's HUD as the framework's objects use it: the list of items picked up, the game
// screen's visibility, item flights and the popup it holds open. Its panels come later; until
// then the operations keep their state or only log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace math {
class Counter;
}

namespace hst {

class HSTLevel;
class HSTMiniTimer;
class HSTProp;
struct HSTItemInfo;

class HSTGameUI {
public:
    explicit HSTGameUI(HSTLevel* level) : level_(level) {}
    virtual ~HSTGameUI() = default;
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

    // Starts an item's flight from an inventory slot to a prop; logged only for now.
    virtual void FlyItemToProp(HSTProp* prop, int32_t slot);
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

    HSTLevel* GetLevel() const { return level_; }

protected:
    HSTLevel* level_;
    std::vector<const HSTItemInfo*> pickups_;
    bool gameScreenVisible_ = true;
    bool visible_ = true;
};

} // namespace hst
