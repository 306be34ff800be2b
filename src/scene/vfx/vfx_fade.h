// Fades bring a picture onto the screen over a progress from 0 (nothing shown) to 1 (the whole
// picture in place): by alpha, by sliding, panning or zooming the picture, or by cutting it into
// strips, bands or boxes that open, slide or grow one after another. A fade works in the
// picture's unit square (0 to 1 across and down); the caller gives the screen rectangle of the
// whole picture and its texture rectangle, and binds the texture before drawing.
//
// Main thread only: the tile kinds share one scratch tile list while they draw.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/factory.h"
#include "core/math_vector.h"

namespace vfx {

// One rectangular piece of the picture.
struct FadeTile {
    math::Vec2 pos{0.0f, 0.0f};  // top-left in the unit square
    math::Vec2 size{1.0f, 1.0f};
    // True: a window onto the picture at rest (its texture follows its place). False: the tile
    // carries its own piece (uvA to uvB) wherever it goes.
    bool window = false;
    math::Vec2 uvA{0.0f, 0.0f};
    math::Vec2 uvB{1.0f, 1.0f};
    // One alpha for the whole tile (alpha[0]); else the corners top-left, top-right,
    // bottom-right, bottom-left.
    bool singleAlpha = true;
    std::array<float, 4> alpha{1.0f, 1.0f, 1.0f, 1.0f};

    // With singleAlpha the first alpha, else all four, clamped to 0..1.
    void SetAlpha(float x);
    // All four alphas 2x, then the leading corners (those of the side the tile enters from)
    // 2x - 1, both clamped to 0..1: the edge that enters first fades in last. Clears singleAlpha.
    void SetCornerAlphas(float x, int32_t dirX, int32_t dirY);
    // Scales the size by factor, keeping the point at anchor (fractions of the size) in place.
    void Scale(const math::Vec2& factor, const math::Vec2& anchor);
    // Draws the tile's part of the picture over the screen rectangle of the whole picture; false
    // when nothing was drawn (empty, outside the square or transparent).
    bool Draw(const math::Vec2& screenPos, const math::Vec2& screenSize, const math::Vec2& uvMin,
              const math::Vec2& uvMax) const;
};

class Fade {
public:
    Fade(int32_t columns, int32_t rows) : columns(columns), rows(rows) {}
    virtual ~Fade() = default;
    Fade(const Fade&) = delete;
    Fade& operator=(const Fade&) = delete;

    // Draws the bound texture over the rectangle as the fade stands at progress.
    virtual void Render(float progress, const math::Vec2& screenPos, const math::Vec2& screenSize,
                        const math::Vec2& uvMin, const math::Vec2& uvMax) = 0;

    int32_t columns;
    int32_t rows;
    bool softEdges = false;
};

// One tile covering the picture, moved by Update.
class BaseFlatFade : public Fade {
public:
    using Fade::Fade;
    void Render(float progress, const math::Vec2& screenPos, const math::Vec2& screenSize, const math::Vec2& uvMin,
                const math::Vec2& uvMax) override;
    // Sets the tile (fresh defaults, singleAlpha set, not a window) for the progress.
    virtual void Update(float progress, FadeTile& tile) = 0;
};

class AlphaFade : public BaseFlatFade {
public:
    using BaseFlatFade::BaseFlatFade;
    void Update(float progress, FadeTile& tile) override;
};

// A soft-edged window onto the picture at rest sweeps in from a side.
class SlideFade : public BaseFlatFade {
public:
    // dirX: 0 enters from the left, 1 from the right, other values not across; dirY likewise
    // with 0 from the top and 1 from the bottom.
    static constexpr int32_t kNoMotion = 4;
    SlideFade(int32_t columns, int32_t rows, int32_t dirX, int32_t dirY)
        : BaseFlatFade(columns, rows), dirX(dirX), dirY(dirY)
    {
    }
    void Update(float progress, FadeTile& tile) override;

    int32_t dirX;
    int32_t dirY;
};

// As the slide, but the picture itself moves in.
class PanFade : public SlideFade {
public:
    using SlideFade::SlideFade;
    void Update(float progress, FadeTile& tile) override;
};

// The picture shrinks from twice its size into place while it fades in.
class ZoomFade : public BaseFlatFade {
public:
    ZoomFade(int32_t columns, int32_t rows, int32_t mode) : BaseFlatFade(columns, rows), mode(mode) {}
    void Update(float progress, FadeTile& tile) override;

    int32_t mode;
};

// An ordered list of tiles made at creation; drawing works on a scratch copy.
class BaseQuadsFade : public Fade {
public:
    // The scratch list's first reservation.
    static constexpr size_t kScratchTiles = 900;

    using Fade::Fade;
    void Render(float progress, const math::Vec2& screenPos, const math::Vec2& screenSize, const math::Vec2& uvMin,
                const math::Vec2& uvMax) override;
    // Sets the copied tiles for the progress.
    virtual void Update(float progress, std::vector<FadeTile>& tiles) = 0;

    const std::vector<FadeTile>& GetTiles() const { return tiles; }

    std::vector<FadeTile> tiles;
};

// Orders of pieces.
enum FadeOrder : int32_t {
    FADE_ORDER_PLACE = 0,
    FADE_ORDER_REVERSED = 1,
    FADE_ORDER_SHUFFLED = 2,
};

// Strips side by side (bands 0, as many as the columns) or bands top to bottom (bands 1, as
// many as the rows), at least 2, in the given order.
class BaseSliceFade : public BaseQuadsFade {
public:
    BaseSliceFade(int32_t columns, int32_t rows, int32_t bands, int32_t order);

    int32_t bands;
    int32_t order;
};

// Each strip opens from its middle, one after another.
class CurtainFade : public BaseSliceFade {
public:
    using BaseSliceFade::BaseSliceFade;
    void Update(float progress, std::vector<FadeTile>& tiles) override;
};

// The pieces carry their part of the picture and slide in one after another: from the top
// (strips) or left (bands) for direction 0, the other side for 1 and 2, alternating for 3.
class SliceToFade : public BaseSliceFade {
public:
    SliceToFade(int32_t columns, int32_t rows, int32_t bands, int32_t order, int32_t direction)
        : BaseSliceFade(columns, rows, bands, order), direction(direction)
    {
    }
    void Update(float progress, std::vector<FadeTile>& tiles) override;

    int32_t direction;
};

// A grid of boxes (at least 2 x 2); tile (column j, row i) is list entry j + columns x i.
class BaseBoxFade : public BaseQuadsFade {
public:
    BaseBoxFade(int32_t columns, int32_t rows, int32_t columnOrder, int32_t rowOrder);

    int32_t boxColumns;
    int32_t boxRows;
    int32_t columnOrder;
    int32_t rowOrder;
};

// Boxes grow from their centres (or shrink from double size) row by row or column by column.
class BoxSlideFade : public BaseBoxFade {
public:
    BoxSlideFade(int32_t columns, int32_t rows, int32_t columnOrder, int32_t rowOrder, int32_t byRows, int32_t shrink)
        : BaseBoxFade(columns, rows, columnOrder, rowOrder), byRows(byRows), shrink(shrink)
    {
    }
    void Update(float progress, std::vector<FadeTile>& tiles) override;

    int32_t byRows;
    int32_t shrink;
};

// The fades by name (any case), creators taking (columns, rows). Create gives null for a name
// that is not registered; the fade is the caller's to delete.
class FadeFactory : public num::MetaFactory2<Fade, int, int> {
public:
    static constexpr size_t kFadeCount = 38;

    // Filled with every fade on first use.
    static FadeFactory& Instance();
    // A fade of a kind chosen by the engine's rand() modulo the number of names, counted in the
    // registry's own order; null while the registry is empty.
    Fade* CreateRandom(int columns, int rows) const;

private:
    FadeFactory();
};

}  // namespace vfx
