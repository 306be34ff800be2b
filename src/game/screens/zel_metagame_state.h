// The metagame room, registered as "metagame": a room of the salon the player decorates with the
// diamonds earned in the game. Hidden items light up under the pointer; a click shows the price
// and slides the buy frame up; buying reveals the item with a flash. Bought items with an "on"
// look switch with a click. What was bought and the diamonds live in the achievement counters,
// so they go wherever the profile's achievements go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameflow/ui_state.h"

namespace gameflow {
class Achievements;
}
namespace ui {
class UIWidget;
}
struct ZELMetagameInfo;
class ZELRoom;

class ZELMetagameState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "metagame";
    static constexpr const char* kPanelFile = "ui/metagame.ui";
    static constexpr const char* kRoomFile = "level/metagame.lua";
    static constexpr const char* kTransition = "fade";
    static constexpr const char* kBackState = "map";
    static constexpr const char* kMusic = "main_theme";
    static constexpr const char* kActiveMusic = "let_you_go";
    // The item whose "on" look plays its own music.
    static constexpr const char* kMusicItem = "meta_01";
    static constexpr const char* kDiamondCounter = "metagame_diamonds";
    static constexpr const char* kBoughtCounter = "meta_bought";
    static constexpr const char* kRevealedSuffix = "_item_revealed";
    static constexpr const char* kPriceTag = "price_tag";
    static constexpr const char* kDiamondsText = "diamonds_counter";
    static constexpr const char* kDescFrame = "desc_frame";
    static constexpr const char* kBuyFrame = "buy_frame";
    static constexpr const char* kBackButton = "back_btn";
    static constexpr const char* kBuyButton = "buy_btn";
    static constexpr const char* kPriceText = "diamond_price";
    static constexpr float kFlashSeconds = 5.0f;
    // Screen y of a frame slid out of sight, and the slide speed in screen heights per second.
    static constexpr float kHiddenFrameY = 1.01f;
    static constexpr float kSlideSpeed = 1.2f;
    static constexpr int32_t kCheatKey = 'D';
    static constexpr int32_t kCheatDiamonds = 5;

    struct Item {
        const ZELMetagameInfo* info = nullptr;
        bool revealed = false;
        bool active = false;
    };

    explicit ZELMetagameState(camera::FbCamera* camera = nullptr);
    ~ZELMetagameState() override;

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    bool TransitionUpdate(float dt) override;
    bool RenderBelowUI() override;
    bool OnEnterUI() override;

    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnKeyDown(const input::KeyState& key) override;

    // The pointer's work at a screen point, reachable without the mouse.
    void PointAt(const math::Vec2& point);
    void ClickAt(const math::Vec2& point);

    // Some item of the table is not bought yet: the diamonds have something to buy.
    static bool HasItemsForSale(gameflow::Achievements* achievements);

    void BuildItems();
    void RefreshItems();
    Item* FindItemByLayer(const std::string& layer);
    // Buys the selected hidden item when the diamonds suffice.
    void OnBuy();
    void OnCheatDiamonds();
    // Moves the frame towards its resting place when shown, below the screen when not.
    void SlideFrame(ui::UIWidget* frame, bool show, float dt);
    void StepDiamondCounter(float dt);
    void GoBack();

    // The room layer the item shows now.
    static std::string GetItemLayer(const Item& item);
    // The text key of the prompt that names a price the diamonds fall short of.
    static const char* NeedDiamondsText(int32_t price);

    ZELRoom* GetRoom() const { return room_.get(); }
    const std::vector<Item>& GetItems() const { return items_; }
    const Item* GetSelected() const { return selected_; }
    int32_t GetDiamonds() const { return diamonds_; }
    float GetShownDiamonds() const { return shownDiamonds_; }
    ui::UIWidget* GetRootPanel() const { return rootPanel_; }

protected:
    // The run's achievement system, or null; tests give their own.
    virtual gameflow::Achievements* GetAchievementSystem();
    virtual bool AreCheatsOn();
    virtual void PlayMusic(const std::string& name);

private:
    static void OnWidget(void* object, int32_t event, ui::UIWidget* widget);
    ui::UIWidget* FindWidget(const char* name) const;
    // The y a frame rests at as the panel lays it out.
    static float RestingY(const ui::UIWidget& frame);
    void Select(Item* item);

    ui::UIWidget* rootPanel_ = nullptr;
    ui::UIWidget* priceTag_ = nullptr;
    ui::UIWidget* diamondsText_ = nullptr;
    ui::UIWidget* descFrame_ = nullptr;
    ui::UIWidget* buyFrame_ = nullptr;
    std::unique_ptr<ZELRoom> room_;
    Item* selected_ = nullptr;
    std::vector<Item> items_;
    int32_t diamonds_ = 0;
    float shownDiamonds_ = 0.0f;
};
