// The make-up game: the panel holds numbered cosmetics, each at one of up to three places
// ("item<n>", "item<n>a", "item<n>b", one chosen at random), and an icon shows which to find
// next. Clicking the asked item ticks it off with a growing checkmark; the game is won once the
// asked number of items has been found in the icon's order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/zel_minigame.h"

class ZELMinigameMakeup : public ZELMinigame {
public:
    static constexpr int32_t kMaxItems = 19;
    static constexpr int32_t kMaxToFind = 5;

    struct Item {
        int32_t number = 0;
        ui::UIWidget* widget = nullptr;
        std::shared_ptr<const bool> alive;
        float growth = 0.0f;  // the checkmark, 0 to 1
        bool found = false;
    };

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerPick(const math::Vec2& point) override;

    bool SetupItems();

    const std::string& GetAssetPrefix() const { return assetPrefix_; }
    int32_t GetItemsToFind() const { return itemsToFind_; }
    const std::vector<Item>& GetItems() const { return items_; }
    const std::vector<size_t>& GetOrder() const { return order_; }
    ui::UIWidget* GetIcon() const;
    float GetIconAlpha() const { return iconAlpha_; }
    bool IsIconShown() const { return iconShown_; }
    // The widget of an item while it lives, else null.
    static ui::UIWidget* ItemWidget(const Item& item);

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;

    std::string assetPrefix_;
    int32_t itemsToFind_ = 0;
    ui::UIWidget* icon_ = nullptr;
    std::shared_ptr<const bool> iconAlive_;
    ui::UISprite checkmark_;
    std::vector<Item> items_;
    std::vector<size_t> order_;
    float iconAlpha_ = 0.0f;
    bool iconShown_ = false;
};
