// The drag-and-drop mini-games: items lie in a row in a tray and each must be dragged onto a
// mark in the arrange area (hot stones laid on a back, for one). The back arrange is the same
// game with the customer's back shown behind it. Item and mark positions are relative to the
// popup's play-area frame and become screen positions when drawn or hit-tested; sizes scale
// with the screen height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "game/minigames/zel_minigame.h"
#include "ui/ui_sprite.h"

// Rectangles {x, y, width, height}.
bool ZELRectContains(const math::Vec4& rect, const math::Vec2& point);
void ZELRectClear(math::Vec4& rect);
void ZELRectSet(math::Vec4& rect, const math::Vec2& position, const math::Vec2& size);
// The corner of a box placed at random inside the rectangle; centred in a direction where the
// box does not fit.
math::Vec2 ZELRectRandomPlace(const math::Vec4& rect, const math::Vec2& box);
math::Vec2 ZELRectRandomCentre(const math::Vec4& rect, const math::Vec2& box);

// A picture a game lays out: its sprite and its size on the screen at scale 1.
struct ZELMinigamePicture {
    ui::UISprite sprite;
    math::Vec2 size{0.0f, 0.0f};
    bool loaded = false;

    // False, with the picture emptied, for a name that names no picture. A sprite of the
    // sprite set counts by its declared size while its picture streams in.
    bool Load(const std::string& name);
    void Release();
    // Drawn centred on the point at that size.
    void Draw(const math::Vec2& centre, const math::Vec2& drawSize, float angle, num::ColorARGB colour);
};

// The layout both arrange games and the face mask share.
namespace zelarrange {
// Columns and rows of the marks' grid over an area (play-area fractions): grown from 1 x 1,
// a column while the cell is at least as wide as high on the screen, else a row.
void GridFor(const math::Vec4& area, int32_t count, int32_t& columns, int32_t& rows);
// Item i of count on the tray's centre line, across its longer side.
math::Vec2 TrayPoint(const math::Vec4& tray, bool vertical, int32_t index, int32_t count);
// The scale that fits the largest picture (already scaled) into one item's slot, never above 1.
float TrayFit(const math::Vec4& tray, bool vertical, int32_t count, const math::Vec2& largest);
// How far an item has left its home across the tray, and the draw factor that grows it from
// the tray fit to full size over the first 0.1 of the drag.
float TrayGrowth(const math::Vec2& position, const math::Vec2& home, bool vertical, float fit);

// The item keys of a record's parameters; fields of keys that are absent keep their values.
struct ItemParams {
    std::string itemImage;
    std::string markImage;
    int32_t count = 0;
    float scale = 1.0f;
    float border = 0.0f;
    bool rotate = false;
};
void ReadItemParams(const num::NamedValueList& params, ItemParams& items);
} // namespace zelarrange

class ZELMinigameArrange : public ZELMinigame {
public:
    static constexpr int32_t kMaxKinds = 5;
    static constexpr float kSnapDistance = 0.03f;

    struct Item {
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 home{0.0f, 0.0f};
        float drawScale = 1.0f;
        float angle = 0.0f;
        int32_t kind = 0;
        float growth = 0.0f;
        bool placed = false;
    };
    struct Mark {
        math::Vec2 position{0.0f, 0.0f};
        float angle = 0.0f;
        int32_t item = 0;
    };

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerPick(const math::Vec2& point) override;
    bool OnPointerUp(const math::Vec2& point) override;
    bool OnPointerDrag(const math::Vec2& from, const math::Vec2& to) override;

    bool SetupArea(math::Vec4& rect, const std::string& name);
    bool LoadItemImages(const std::string& name);
    bool ComputeFit();
    bool PlaceItems();
    void DrawItem(const math::Vec2& origin, Item& item);
    float GetItemScale() const;
    // Whether the mark takes item index: any item on a mark picture, else an item of the shape
    // its outline shows.
    bool TakesItem(const Mark& mark, int32_t index) const;
    // The mark a stone let go now lies on: the nearest that takes it and holds the stone's middle
    // on its picture; the mark count when none does.
    size_t FindDropMark(const Item& item, int32_t index) const;
    // A mark's picture on the screen: the mark picture, or without one its stone's own.
    math::Vec2 MarkSize(const Mark& mark) const;

    int32_t GetItemCount() const { return itemCount_; }
    const std::vector<Item>& GetItems() const { return items_; }
    const std::vector<Mark>& GetMarks() const { return marks_; }
    int32_t GetKinds() const { return kinds_; }
    const ZELMinigamePicture& GetKind(int32_t kind) const { return kindPictures_[kind]; }
    float GetItemBorder() const { return itemBorder_; }
    float GetTrayFit() const { return trayFit_; }
    bool IsVerticalTray() const { return vertical_; }
    bool RotatesItems() const { return rotateItems_; }
    bool AnyMark() const { return anyMark_; }
    const math::Vec4& GetTray() const { return tray_; }
    const math::Vec4& GetArrangeArea() const { return arrange_; }
    int32_t GetDragged() const { return dragged_; }
    // The play-area frame's screen position, (0, 0) without one.
    math::Vec2 GetOrigin() const;

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;
    math::Vec2 KindSize(int32_t kind) const;
    // The item lies on the mark, which goes; the game is won with the last one.
    void PlaceOn(Item& item, size_t taken);

    int32_t itemCount_ = 0;
    std::vector<Item> items_;
    int32_t kinds_ = 0;
    ZELMinigamePicture kindPictures_[kMaxKinds];
    float itemBorder_ = 0.0f;
    float itemScale_ = 1.0f;
    ZELMinigamePicture mark_;
    ZELMinigamePicture checkmark_;
    math::Vec4 tray_{0.0f, 0.0f, 0.0f, 0.0f};
    float trayFit_ = 1.0f;
    bool vertical_ = false;
    bool rotateItems_ = false;
    bool anyMark_ = true;
    math::Vec4 arrange_{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Mark> marks_;
    int32_t dragged_ = -1;
    math::Vec2 grab_{0.0f, 0.0f};
};

class ZELMinigameBackArrange : public ZELMinigameArrange {
protected:
    bool SetupUI() override;
};
