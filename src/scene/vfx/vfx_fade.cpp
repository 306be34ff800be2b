/*
 * Draws a picture in transition as progress runs from 0 to 1. A flat fade sets up one FadeTile per
 * call, while a tile fade lays out its pieces once in its constructor and animates a copy of them
 * on each Render. In both, Update changes position, size and opacity, and FadeTile::Draw then
 * clips the result and turns it into vertices. Tile positions and sizes are fractions of the
 * target rectangle, so the same layout works at any screen size. FadeFactory ties names to
 * functions that build ready-made variants.
 */
#include "scene/vfx/vfx_fade.h"

#include <algorithm>
#include <utility>

#include "core/random.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"

namespace vfx {

namespace {

float FadeClamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

num::ColorARGB FadeWhite(float alpha) { return num::MakeColorARGB(1.0f, 1.0f, 1.0f, FadeClamp01(alpha)); }

// Where piece k of n starts in a staggered fade: the first at progress 0, the last at 0.5,
// every piece complete at progress 1.
float FadeStagger(float progress, float k, float last)
{
    // Each piece takes half of the total progress. With five pieces last is 4, so piece 2 starts
    // at 0.25, is half done at 0.5 and complete at 0.75. A single piece has last 0; the test
    // avoids dividing by it.
    return FadeClamp01(2.0f * progress - (last > 0.0f ? k / last : 0.0f));
}

// Shared by every tile fade while it draws (not reentrant).
std::vector<FadeTile>& FadeScratchTiles()
{
    // Built on the first call with its space reserved, so later frames reuse the storage instead
    // of allocating a list each time.
    static std::vector<FadeTile> tiles = [] {
        std::vector<FadeTile> list;
        list.reserve(BaseQuadsFade::kScratchTiles);
        return list;
    }();
    return tiles;
}

}  // namespace

// ---- FadeTile ---------------------------------------------------------------------------------

void FadeTile::SetAlpha(float x)
{
    // With a single alpha only the first entry is written, since Draw reads no other in that mode.
    const float a = FadeClamp01(x);
    if (singleAlpha) {
        alpha[0] = a;
    } else {
        alpha.fill(a);
    }
}

void FadeTile::SetCornerAlphas(float x, int32_t dirX, int32_t dirY)
{
    alpha.fill(FadeClamp01(2.0f * x));
    // Draw must switch to its four-corner path, or only the first corner's value would count.
    singleAlpha = false;
    const float lead = FadeClamp01(2.0f * x - 1.0f);
    // This is the order in which Draw hands the four alphas to BuildQuadGradient, so the two must
    // change together.
    enum { TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT };
    if (dirX == 0) {
        alpha[TOP_RIGHT] = lead;
        alpha[BOTTOM_RIGHT] = lead;
    } else if (dirX == 1) {
        alpha[TOP_LEFT] = lead;
        alpha[BOTTOM_LEFT] = lead;
    }
    if (dirY == 0) {
        alpha[BOTTOM_RIGHT] = lead;
        alpha[BOTTOM_LEFT] = lead;
    } else if (dirY == 1) {
        alpha[TOP_LEFT] = lead;
        alpha[TOP_RIGHT] = lead;
    }
}

// The anchor is the fraction of the tile that stays in place. Position 0.2 and size 0.4 scaled by
// 0.5 around 0.5 give size 0.2 at 0.3, so the centre stays at 0.4. The texture range is not
// touched.
void FadeTile::Scale(const math::Vec2& factor, const math::Vec2& anchor)
{
    const math::Vec2 newSize(size.x * factor.x, size.y * factor.y);
    // The shift needs the old size, so size is replaced last.
    pos.x += (size.x - newSize.x) * anchor.x;
    pos.y += (size.y - newSize.y) * anchor.y;
    size = newSize;
}

// Returns false when nothing was drawn: an empty size, a tile outside the rectangle, no visible
// opacity or no graphics object.
bool FadeTile::Draw(const math::Vec2& screenPos, const math::Vec2& screenSize, const math::Vec2& uvMin,
                    const math::Vec2& uvMax) const
{
    if (size.x <= 0.0f || size.y <= 0.0f) return false;
    if (pos.x > 1.0f || pos.y > 1.0f) return false;
    if (pos.x + size.x < 0.0f || pos.y + size.y < 0.0f) return false;
    if (singleAlpha) {
        if (alpha[0] <= 0.0f) return false;
    } else if (std::all_of(alpha.begin(), alpha.end(), [](float a) { return a <= 0.0f; })) {
        return false;
    }
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return false;

    // Tile coordinates are fractions of this range, so the picture may be just a part of a larger
    // texture.
    const math::Vec2 range = uvMax - uvMin;
    math::Vec2 r0 = pos;
    math::Vec2 r1 = pos + size;
    math::Vec2 uv0;
    math::Vec2 uv1;
    // A window tile is an opening onto a picture that stands still: the texture range follows from
    // where the tile is. A tile covering 0.25 to 0.5 shows that quarter of the picture, whichever
    // piece it began as.
    if (window) {
        r0 = {FadeClamp01(r0.x), FadeClamp01(r0.y)};
        r1 = {FadeClamp01(r1.x), FadeClamp01(r1.y)};
        uv0 = {uvMin.x + range.x * r0.x, uvMin.y + range.y * r0.y};
        uv1 = {uvMin.x + range.x * r1.x, uvMin.y + range.y * r1.y};
    } else {
        // The cut is in position units: a tile larger than its piece shows less of it.
        math::Vec2 cut0(0.0f, 0.0f);
        math::Vec2 cut1(0.0f, 0.0f);
        // Whatever sticks out of the rectangle is cut from the position and the texture range
        // alike. A full tile at -0.25 is drawn from 0 to 0.75 and shows the picture from 0.25 to
        // 1, so it appears to move and not to shrink.
        if (r0.x < 0.0f) { cut0.x = -r0.x; r0.x = 0.0f; }
        if (r0.y < 0.0f) { cut0.y = -r0.y; r0.y = 0.0f; }
        if (r1.x > 1.0f) { cut1.x = r1.x - 1.0f; r1.x = 1.0f; }
        if (r1.y > 1.0f) { cut1.y = r1.y - 1.0f; r1.y = 1.0f; }
        const math::Vec2 a = uvA + cut0;
        const math::Vec2 b = uvB - cut1;
        uv0 = {uvMin.x + range.x * a.x, uvMin.y + range.y * a.y};
        uv1 = {uvMin.x + range.x * b.x, uvMin.y + range.y * b.y};
    }
    // Only here do the fractions become screen coordinates, after clipping, so the quad stays
    // inside the target rectangle.
    const math::Vec2 place(screenPos.x + r0.x * screenSize.x, screenPos.y + r0.y * screenSize.y);
    const math::Vec2 extent((r1.x - r0.x) * screenSize.x, (r1.y - r0.y) * screenSize.y);

    Vertex2D* vertices = gfx::GetScratchVertices();
    const int count = singleAlpha ? gfx::BuildQuad(place, extent, uv0, uv1, FadeWhite(alpha[0]), vertices)
                                  : gfx::BuildQuadGradient(place, extent, uv0, uv1, FadeWhite(alpha[0]),
                                                           FadeWhite(alpha[1]), FadeWhite(alpha[2]),
                                                           FadeWhite(alpha[3]), vertices);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    return true;
}

// ---- Flat fades -------------------------------------------------------------------------------

void BaseFlatFade::Render(float progress, const math::Vec2& screenPos, const math::Vec2& screenSize,
                          const math::Vec2& uvMin, const math::Vec2& uvMax)
{
    // A fresh tile per call means that nothing from the previous frame carries over, and progress
    // may run backwards.
    FadeTile tile;
    // Starting values that Update may change: soft slides switch to corner alphas, and SlideFade
    // turns the window on.
    tile.singleAlpha = true;
    tile.window = false;
    Update(progress, tile);
    tile.Draw(screenPos, screenSize, uvMin, uvMax);
}

void AlphaFade::Update(float progress, FadeTile& tile) { tile.SetAlpha(progress); }

void SlideFade::Update(float progress, FadeTile& tile)
{
    // With soft edges the movement takes the first half and the leading edge finishes its fade in
    // the second. At progress 0.25 the tile is half way in; at 0.5 it is in place.
    const float b = softEdges ? FadeClamp01(2.0f * progress) : progress;
    // Direction 0 comes in from the left or top, 1 from the right or bottom. Any other value
    // matches no test and leaves that axis still.
    if (dirX == 0) tile.pos.x = b - 1.0f;
    if (dirX == 1) tile.pos.x = 1.0f - b;
    if (dirY == 0) tile.pos.y = b - 1.0f;
    if (dirY == 1) tile.pos.y = 1.0f - b;
    if (softEdges) tile.SetCornerAlphas(progress, dirX, dirY);
    tile.window = true;
}

void PanFade::Update(float progress, FadeTile& tile)
{
    // The slide sets window to true, so it must run before the line that clears it. The motion is
    // the same, but here the picture travels with the tile.
    SlideFade::Update(progress, tile);
    tile.window = false;
}

void ZoomFade::Update(float progress, FadeTile& tile)
{
    tile.window = false;
    // Runs from double size down to normal. A full tile at progress 0.5 has factor 1.5 and reaches
    // from -0.25 to 1.25; Draw cuts 0.25 from each side of the texture as well, so the middle half
    // of the picture fills the rectangle.
    const float factor = 2.0f - progress;
    tile.Scale({factor, factor}, {0.5f, 0.5f});
    tile.SetAlpha(progress);
}

// ---- Tile fades -------------------------------------------------------------------------------

void BaseQuadsFade::Render(float progress, const math::Vec2& screenPos, const math::Vec2& screenSize,
                           const math::Vec2& uvMin, const math::Vec2& uvMax)
{
    std::vector<FadeTile>& copy = FadeScratchTiles();
    // Update scales and moves tiles in place, so it works on a copy. Run on the stored layout, the
    // changes would add up from frame to frame.
    copy.assign(tiles.begin(), tiles.end());
    Update(progress, copy);
    for (const FadeTile& tile : copy) tile.Draw(screenPos, screenSize, uvMin, uvMax);
}

// Cuts the picture into rows when bands is set, otherwise into columns. A tile's index is its turn
// in the stagger, and its place on the screen is chosen separately by order.
BaseSliceFade::BaseSliceFade(int32_t columns, int32_t rows, int32_t bands, int32_t order)
    : BaseQuadsFade(columns, rows), bands(bands), order(order)
{
    // At least two pieces, so the stagger has a first and a last one even for a count of zero or
    // one.
    const int32_t n = std::max(bands ? rows : columns, 2);
    std::vector<int32_t> places(static_cast<size_t>(n));
    // For four pieces in reversed order, tile 0 gets place 3 and tile 3 gets place 0, so the sweep
    // starts from the far side.
    for (int32_t j = 0; j < n; ++j) places[static_cast<size_t>(j)] = order == FADE_ORDER_REVERSED ? n - 1 - j : j;
    if (order == FADE_ORDER_SHUFFLED) {
        for (int32_t j = 0; j < n; ++j) {
            // Swapping keeps each place in the list exactly once, so the pieces still cover the
            // picture without gaps. The divisor n - j is at least 1 inside the loop.
            std::swap(places[static_cast<size_t>(j)], places[static_cast<size_t>(num::Rand15() % (n - j))]);
        }
    }
    const float step = 1.0f / static_cast<float>(n);
    tiles.resize(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        FadeTile& tile = tiles[static_cast<size_t>(j)];
        const float a = static_cast<float>(places[static_cast<size_t>(j)]) * step;
        if (bands) {
            tile.pos = {0.0f, a};
            tile.size = {1.0f, step};
        } else {
            tile.pos = {a, 0.0f};
            tile.size = {step, 1.0f};
        }
        // The texture range is the tile's home place, so the piece still shows its own part of the
        // picture after Update has moved it.
        tile.uvA = tile.pos;
        tile.uvB = tile.pos + tile.size;
    }
}

void CurtainFade::Update(float progress, std::vector<FadeTile>& list)
{
    const float last = static_cast<float>(list.size()) - 1.0f;
    for (size_t k = 0; k < list.size(); ++k) {
        FadeTile& tile = list[k];
        const float e = FadeStagger(progress, static_cast<float>(k), last);
        // With the window on, a growing strip uncovers the still picture instead of stretching its
        // piece of it.
        tile.window = true;
        // Each piece opens from its own centre line, rows in height and columns in width. With
        // four columns at progress 0.5, column 1 is at two thirds of its full width.
        if (bands) {
            tile.Scale({1.0f, e}, {0.5f, 0.5f});
        } else {
            tile.Scale({e, 1.0f}, {0.5f, 0.5f});
        }
        if (softEdges) tile.SetAlpha(e);
    }
}

void SliceToFade::Update(float progress, std::vector<FadeTile>& list)
{
    const float last = static_cast<float>(list.size()) - 1.0f;
    for (size_t k = 0; k < list.size(); ++k) {
        FadeTile& tile = list[k];
        const float c = FadeStagger(progress, static_cast<float>(k), last);
        if (softEdges) tile.SetAlpha(c);
        // Direction 0 brings each piece in from the left or top. Direction 3 alternates, with odd
        // pieces from that side and even ones from the other. Other values use the right or
        // bottom.
        const bool fromStart = direction == 0 || (direction == 3 && k % 2 == 1);
        const float offset = fromStart ? c - 1.0f : 1.0f - c;
        // Rows slide sideways and columns slide up or down. The axis that is overwritten is the
        // one where the piece has home position 0 and full length, so an offset of 0 puts it
        // exactly in place.
        if (bands) {
            tile.pos.x = offset;
        } else {
            tile.pos.y = offset;
        }
    }
}

BaseBoxFade::BaseBoxFade(int32_t columns, int32_t rows, int32_t columnOrder, int32_t rowOrder)
    : BaseQuadsFade(columns, rows),
      boxColumns(std::max(columns, 2)),
      boxRows(std::max(rows, 2)),
      columnOrder(columnOrder),
      rowOrder(rowOrder)
{
    // The clamped counts are used from here on, not the raw arguments, so the layout agrees with
    // the box counts that BoxSlideFade divides by.
    const int32_t nc = boxColumns;
    const int32_t nr = boxRows;
    const math::Vec2 step(1.0f / static_cast<float>(nc), 1.0f / static_cast<float>(nr));
    tiles.resize(static_cast<size_t>(nc) * static_cast<size_t>(nr));
    for (int32_t i = 0; i < nr; ++i) {
        for (int32_t j = 0; j < nc; ++j) {
            // The index holds the turn of a box, column first and then row, while its position
            // holds the place on the screen. In reversed order the first column of the list sits
            // at the right edge.
            FadeTile& tile = tiles[static_cast<size_t>(j + nc * i)];
            const int32_t x = columnOrder == FADE_ORDER_REVERSED ? nc - 1 - j : j;
            const int32_t y = rowOrder == FADE_ORDER_REVERSED ? nr - 1 - i : i;
            tile.pos = {static_cast<float>(x) * step.x, static_cast<float>(y) * step.y};
            tile.size = step;
            tile.uvA = tile.pos;
            tile.uvB = tile.pos + tile.size;
        }
    }
    if (columnOrder != FADE_ORDER_SHUFFLED && rowOrder != FADE_ORDER_SHUFFLED) return;
    for (int32_t i = 0; i < nr; ++i) {
        for (int32_t j = 0; j < nc; ++j) {
            // The column draw comes first.
            const int32_t j2 = columnOrder == FADE_ORDER_SHUFFLED ? j + num::Rand15() % (nc - j) : j;
            // If only one axis is shuffled, the other index stays the same, so boxes swap within
            // their row or column. The remainder is taken over boxes not yet passed on that axis,
            // so it never divides by zero.
            const int32_t i2 = rowOrder == FADE_ORDER_SHUFFLED ? i + num::Rand15() % (nr - i) : i;
            // The whole tile is swapped, place and texture range together. Each box still shows
            // its own part of the picture, and only its turn changes.
            std::swap(tiles[static_cast<size_t>(j + nc * i)], tiles[static_cast<size_t>(j2 + nc * i2)]);
        }
    }
}

void BoxSlideFade::Update(float progress, std::vector<FadeTile>& list)
{
    // The wave runs along one axis, so the stagger counts rows or columns and not single boxes.
    const float last = static_cast<float>(byRows ? boxRows - 1 : boxColumns - 1);
    for (size_t index = 0; index < list.size(); ++index) {
        FadeTile& tile = list[index];
        // Recovers column and row from the index formula of the constructor; with four columns,
        // index 6 is column 2 of row 1.
        const auto column = static_cast<int32_t>(index % static_cast<size_t>(boxColumns));
        const auto row = static_cast<int32_t>(index / static_cast<size_t>(boxColumns));
        const float e = FadeStagger(progress, static_cast<float>(byRows ? row : column), last);
        // Boxes either grow from nothing or settle from double size. At e 0.25 the factor is 0.25
        // for the first kind and 1.75 for the second.
        const float f = shrink ? 2.0f - e : e;
        tile.Scale({f, f}, {0.5f, 0.5f});
        // For the shrinking kind this also hides boxes whose turn has not come: they have double
        // size but alpha 0, and Draw skips them.
        if (softEdges) tile.SetAlpha(e);
    }
}

// ---- FadeFactory ------------------------------------------------------------------------------

namespace {

// Passes the extra values on to the constructor of the chosen fade and turns soft edges on for
// every variant in the table. The result is a plain pointer made with new, so whoever receives it
// must delete it.
template <class F, class... Fields>
Fade* FadeMake(int columns, int rows, Fields... fields)
{
    Fade* fade = new F(columns, rows, fields...);
    fade->softEdges = true;
    return fade;
}

// Given for the axis along which a slide or pan does not move.
constexpr int32_t kFadeNone = SlideFade::kNoMotion;
// Values for the bands argument: strips are columns of full height, bands are rows of full width.
constexpr int32_t kFadeStrips = 0;
constexpr int32_t kFadeBands = 1;

struct FadeEntry {
    const char* name;
    FadeFactory::Creator creator;
};

// clang-format off
const FadeEntry kFadeEntries[] = {
    {"Alpha", [](int c, int r) { return FadeMake<AlphaFade>(c, r); }},
    {"Zoom", [](int c, int r) { return FadeMake<ZoomFade>(c, r, 1); }},
    {"SlideRight", [](int c, int r) { return FadeMake<SlideFade>(c, r, 0, kFadeNone); }},
    {"SlideLeft", [](int c, int r) { return FadeMake<SlideFade>(c, r, 1, kFadeNone); }},
    {"SlideDown", [](int c, int r) { return FadeMake<SlideFade>(c, r, kFadeNone, 0); }},
    {"SlideUp", [](int c, int r) { return FadeMake<SlideFade>(c, r, kFadeNone, 1); }},
    {"PanRight", [](int c, int r) { return FadeMake<PanFade>(c, r, 0, kFadeNone); }},
    {"PanLeft", [](int c, int r) { return FadeMake<PanFade>(c, r, 1, kFadeNone); }},
    {"PanDown", [](int c, int r) { return FadeMake<PanFade>(c, r, kFadeNone, 0); }},
    {"PanUp", [](int c, int r) { return FadeMake<PanFade>(c, r, kFadeNone, 1); }},
    {"CurtainRight", [](int c, int r) { return FadeMake<CurtainFade>(c, r, kFadeStrips, 0); }},
    {"CurtainLeft", [](int c, int r) { return FadeMake<CurtainFade>(c, r, kFadeStrips, 1); }},
    {"CurtainDown", [](int c, int r) { return FadeMake<CurtainFade>(c, r, kFadeBands, 0); }},
    {"CurtainUp", [](int c, int r) { return FadeMake<CurtainFade>(c, r, kFadeBands, 1); }},
    {"SliceDownRight", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeStrips, 0, 0); }},
    {"SliceDownLeft", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeStrips, 1, 0); }},
    {"SliceDownRandom", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeStrips, 2, 0); }},
    {"SliceUpRight", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeStrips, 0, 1); }},
    {"SliceUpLeft", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeStrips, 1, 1); }},
    {"SliceUpRandom", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeStrips, 2, 1); }},
    {"SliceCrossRight", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeStrips, 0, 3); }},
    {"SliceCrossLeft", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeStrips, 1, 3); }},
    {"SliceRightDown", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeBands, 0, 0); }},
    {"SliceRightUp", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeBands, 1, 0); }},
    {"SliceRightRandom", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeBands, 2, 0); }},
    {"SliceLeftDown", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeBands, 0, 1); }},
    {"SliceLeftUp", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeBands, 1, 1); }},
    {"SliceLeftRandom", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeBands, 2, 1); }},
    {"SliceCrossDown", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeBands, 0, 3); }},
    {"SliceCrossUp", [](int c, int r) { return FadeMake<SliceToFade>(c, r, kFadeBands, 1, 3); }},
    // (columnOrder, rowOrder, byRows, shrink)
    {"BoxRight", [](int c, int r) { return FadeMake<BoxSlideFade>(c, r, 0, 0, 0, 0); }},
    {"BoxLeft", [](int c, int r) { return FadeMake<BoxSlideFade>(c, r, 1, 0, 0, 0); }},
    {"BoxDown", [](int c, int r) { return FadeMake<BoxSlideFade>(c, r, 0, 0, 1, 0); }},
    {"BoxUp", [](int c, int r) { return FadeMake<BoxSlideFade>(c, r, 0, 1, 1, 0); }},
    {"BoxOutRight", [](int c, int r) { return FadeMake<BoxSlideFade>(c, r, 0, 0, 0, 1); }},
    {"BoxOutLeft", [](int c, int r) { return FadeMake<BoxSlideFade>(c, r, 1, 0, 0, 1); }},
    {"BoxOutDown", [](int c, int r) { return FadeMake<BoxSlideFade>(c, r, 0, 0, 1, 1); }},
    {"BoxOutUp", [](int c, int r) { return FadeMake<BoxSlideFade>(c, r, 0, 1, 1, 1); }},
};
// clang-format on

static_assert(sizeof(kFadeEntries) / sizeof(kFadeEntries[0]) == FadeFactory::kFadeCount);

}  // namespace

FadeFactory::FadeFactory()
{
    // A new row in the table also needs kFadeCount raised, or the static_assert above stops the
    // build.
    for (const FadeEntry& entry : kFadeEntries) Register(entry.name, entry.creator);
}

FadeFactory& FadeFactory::Instance()
{
    // Built on the first call, so the table is registered before any caller can ask for a fade.
    static FadeFactory factory;
    return factory;
}

Fade* FadeFactory::CreateRandom(int columns, int rows) const
{
    const size_t count = registry_.GetCount();
    // Without this test an empty registry would make the next line divide by zero.
    if (count == 0) return nullptr;
    size_t pick = static_cast<size_t>(num::Rand15()) % count;
    for (const auto& entry : registry_) {
        // Counts down while walking the entries, because the registry is read by iteration here:
        // pick 2 passes two entries and takes the third. An entry without a creator gives null, so
        // callers have to check the result.
        if (pick-- == 0) return entry.second->creator ? entry.second->creator(columns, rows) : nullptr;
    }
    return nullptr;
}

}  // namespace vfx
