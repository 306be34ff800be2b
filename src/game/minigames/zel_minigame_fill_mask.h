// The painting mini-games: the player rubs the pointer over an area and a picture is revealed
// (or, inverted, wiped away) wherever the brush passed; the game is won once a set fraction of
// the area is covered. The painted state lives on a coarse grid of 5 x 5-pixel cells of the
// fill picture, and the screen shows the picture through a mask target redrawn from the grid
// whenever the fraction changes. The toe nails are the same game with the customer's foot
// shown and the cursor drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/minigames/zel_minigame.h"

class AlphaMask;
class Image;
class ImageCache;
class Shader;

class ZELMinigameFillMask : public ZELMinigame {
public:
    static constexpr int32_t kCellPixels = 5;
    static constexpr int32_t kMaxDrawnBrush = 12;
    static constexpr uint32_t kBatchVertices = 1600;
    // Grid cell values: outside the area, area not painted, area painted.
    static constexpr uint8_t kOutside = 0;
    static constexpr uint8_t kArea = 1;
    static constexpr uint8_t kPainted = 3;

    ZELMinigameFillMask();
    ~ZELMinigameFillMask() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerDown(const math::Vec2& point) override;
    bool OnPointerUp(const math::Vec2& point) override;
    bool OnPointerDrag(const math::Vec2& from, const math::Vec2& to) override;
    void Restart() override;

    virtual void BuildBrush();
    virtual bool InitFillGrid();
    virtual bool IsComplete() const;
    virtual void RedrawMask();

    void ReadFillParams(const num::NamedValueList& params);
    bool StampBrush(int32_t column, int32_t row);
    void PaintStroke(const math::Vec2& from, const math::Vec2& to);
    float GetFilledFraction() const;
    void AutoFill(float amount);
    void DrawMaskCells(float cellPixels);
    void ReleaseGrid();

    // The picture's size in pixels and its hit mask from the mask archive of its folder (the
    // caller gives it back through AlphaMaskCache::ReleaseMask). Null, with the size kept when
    // known, for a name that names no picture or a picture without an archived mask.
    static AlphaMask* LoadPictureMask(const std::string& name, int32_t& width, int32_t& height);
    // A loaded picture's size without its texture's padding; the size is kept when unknown.
    static void PictureSize(Image& image, int32_t& width, int32_t& height);

    uint32_t GetCols() const { return cols_; }
    uint32_t GetRows() const { return rows_; }
    const std::vector<uint8_t>& GetGrid() const { return grid_; }
    const std::vector<uint8_t>& GetBrush() const { return brush_; }
    int32_t GetBrushSide() const { return brushSide_; }
    int32_t GetBrushSize() const { return brushSize_; }
    float GetFillLimit() const { return fillLimit_; }
    bool IsInverse() const { return inverse_; }
    bool IsDirty() const { return dirty_; }
    bool IsPainting() const { return painting_; }
    float GetFilled() const { return filled_; }
    ImageCache* GetMaskTarget() const { return maskTarget_; }
    const ui::UISprite& GetFillSprite() const { return fill_; }
    ui::UIWidget* GetFillArea() const;

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;
    bool SetupUI() override;
    // Reads the fill picture's name into the sprite; false (logged) when it names nothing.
    bool SetFillImage(const std::string& name);
    void SetFillArea(ui::UIWidget* widget);

    ui::UISprite fill_;
    std::string fillName_;
    float fillLimit_ = 0.65f;
    int32_t brushSize_ = 4;
    bool inverse_ = false;
    std::vector<uint8_t> grid_;
    uint32_t cols_ = 0;
    uint32_t rows_ = 0;
    std::vector<uint8_t> brush_;
    int32_t brushSide_ = 0;
    ImageCache* maskTarget_ = nullptr;
    ui::UIWidget* fillArea_ = nullptr;
    std::shared_ptr<const bool> fillAreaAlive_;
    Shader* maskShader_ = nullptr;
    float filled_ = 0.0f;
    bool dirty_ = false;
    bool drawEffect_ = true;
    bool playSound_ = true;
    bool painting_ = false;
    // The picture's size in pixels, as the grid was built from it.
    int32_t fillWidth_ = 0;
    int32_t fillHeight_ = 0;

private:
    void ReleaseMaskTarget();
};

class ZELMinigameToeNails : public ZELMinigameFillMask {
public:
    void Render(const math::Vec2& position, const math::Vec2& size) override;

protected:
    bool SetupUI() override;
};
