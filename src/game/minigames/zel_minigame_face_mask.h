// The face mask: the player paints mud over the customer's face (the fill-mask game) and lays
// slices (cucumber, avocado or cinnamon, after what the customer received) on marks around the
// eyes, dragged from a tray as in the arrange game. The head shows a happy, neutral or angry
// face by the hearts left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/zel_minigame_arrange.h"
#include "game/minigames/zel_minigame_fill_mask.h"

class ZELMinigameFaceMask : public ZELMinigameFillMask {
public:
    static constexpr float kSnapDistance = 0.035f;
    // A release this close to the item's home keeps the item on the pointer.
    static constexpr float kKeepHeldDistance = 0.02f;

    struct Item {
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 home{0.0f, 0.0f};
        float drawScale = 1.0f;
        float angle = 0.0f;
        bool placed = false;
    };
    struct Mark {
        math::Vec2 position{0.0f, 0.0f};
        float angle = 0.0f;
    };

    ZELMinigameFaceMask();

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerDown(const math::Vec2& point) override;
    bool OnPointerPick(const math::Vec2& point) override;
    bool OnPointerUp(const math::Vec2& point) override;
    bool OnPointerDrag(const math::Vec2& from, const math::Vec2& to) override;
    bool IsComplete() const override;

    bool InitParams(const num::NamedValueList& params);
    bool SetupArea(math::Vec4& rect, const std::string& name);
    bool ComputeFit();
    bool PlaceItems();
    void DrawItem(const math::Vec2& origin, Item& item);
    void UpdateCursorState(const math::Vec2& point);
    // Whether an item with its middle at that point lies on the mark; a dropped one anywhere on
    // the mark's picture, a carried one only near its centre.
    bool IsOnMark(const Mark& mark, const math::Vec2& at, bool dropped) const;
    void UpdateFace();
    float GetItemScale() const;
    math::Vec2 GetOrigin() const;

    const std::string& GetPrefix() const { return prefix_; }
    const std::string& GetHeadImage() const { return headImage_; }
    int32_t GetItemCount() const { return itemCount_; }
    const std::vector<Item>& GetItems() const { return items_; }
    const std::vector<Mark>& GetMarks() const { return marks_; }
    const ZELMinigamePicture& GetItemPicture() const { return item_; }
    const ZELMinigamePicture& GetMarkPicture() const { return mark_; }
    const math::Vec4& GetTray() const { return tray_; }
    const math::Vec4& GetArrangeArea() const { return arrange_; }
    bool RotatesItems() const { return rotateItems_; }
    bool RotatesPerItem() const { return perItemRotation_; }
    int32_t GetHeld() const { return held_; }
    bool IsHolding() const { return holding_; }
    int32_t GetCursorState() const { return cursorState_; }
    ui::UIWidget* GetHeadWidget() const;

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;
    bool SetupUI() override;
    void SetHeadWidget(ui::UIWidget* widget);
    // Puts the held item on the first mark it lies on; false when it lies on none.
    bool PlaceOnMark(Item& item, bool dropped);

    ui::UIWidget* head_ = nullptr;
    std::shared_ptr<const bool> headAlive_;
    std::string prefix_;
    std::string headImage_;
    math::Vec2 facePoint_{0.5f, 0.5f};
    int32_t itemCount_ = 0;
    std::vector<Item> items_;
    ZELMinigamePicture mark_;
    ZELMinigamePicture item_;
    float itemScale_ = 1.0f;
    float itemBorder_ = 0.0f;
    math::Vec4 tray_{0.0f, 0.0f, 0.0f, 0.0f};
    float trayFit_ = 1.0f;
    bool vertical_ = false;
    bool rotateItems_ = false;
    math::Vec4 arrange_{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Mark> marks_;
    int32_t held_ = -1;
    math::Vec2 grab_{0.0f, 0.0f};
    int32_t cursorState_ = 1;
    bool holding_ = false;
    bool perItemRotation_ = false;
    // The button pressed on the play area and not yet released.
    bool buttonDown_ = false;
};
