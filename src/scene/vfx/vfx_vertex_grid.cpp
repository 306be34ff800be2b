/*
 * Builds a grid of movable vertices and draws it as one indexed mesh. SetSize allocates the array
 * and lays it out evenly; callers then move or tint single vertices, and Render maps them to
 * pixels in the shared scratch arrays. The texture is bound by SetUVRect and not by Render, so
 * SetUVRect belongs before the draw. HitTest reads the vertices' alpha but ignores how far they
 * were moved.
 */
#include "scene/vfx/vfx_vertex_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/log.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"

namespace vfx {

namespace {

// Indices of a triangle strip over all bands: one repeated index leads into each band.
uint64_t VertGridStripIndexCount(uint64_t columns, uint64_t rows)
{
    // Two indices per column and the lead-in for each band: 3 by 3 vertices need 2 * (2 * 3 + 1) =
    // 14.
    return rows > 1 ? (rows - 1) * (2 * columns + 1) : 0;
}

// Six indices per cell, so 3 by 3 vertices need 2 * 2 * 6 = 24. The guard also keeps the unsigned
// subtractions from wrapping.
uint64_t VertGridListIndexCount(uint64_t columns, uint64_t rows)
{
    return columns > 1 && rows > 1 ? (rows - 1) * (columns - 1) * 6 : 0;
}

}  // namespace

uint32_t VFXVertGrid::MaxVertexCount()
{
    return gfx::kScratchVertexCount;
}

uint32_t VFXVertGrid::MaxIndexCount()
{
    return gfx::kScratchIndexCount;
}

VFXVertGrid::VFXVertGrid() = default;
VFXVertGrid::~VFXVertGrid() = default;

void VFXVertGrid::Tick(float dt)
{
    (void)dt;
}

// A successful call replaces the array, so earlier GetVertex pointers become invalid and all
// deformation is lost.
void VFXVertGrid::SetSize(uint32_t cellsX, uint32_t cellsY)
{
    if (cellsX == 0 || cellsY == 0) return;
    // Widened before adding one, so the largest cell count cannot wrap to zero.
    const uint64_t newColumns = uint64_t(cellsX) + 1;
    const uint64_t newRows = uint64_t(cellsY) + 1;
    // Strip or list is chosen only at draw time by virtual methods, so the grid must fit both.
    const uint64_t indexCount =
        std::max(VertGridStripIndexCount(newColumns, newRows), VertGridListIndexCount(newColumns, newRows));
    if (newColumns * newRows > MaxVertexCount() || indexCount > MaxIndexCount()) {
        LOG_MSG(MSG_ERROR) << "A vertex grid of " << cellsX << " x " << cellsY << " cells is too large to draw";
        return;
    }
    columns = static_cast<uint32_t>(newColumns);
    rows = static_cast<uint32_t>(newRows);
    vertices = std::make_unique<VFXGridVertex[]>(columns * rows);
    ResetVertices();
}

void VFXVertGrid::ResetVertices()
{
    // At least two columns and rows keep the divisors below from being zero. With 5 columns,
    // column 1 lands at 1 / 4 = 0.25.
    if (!vertices || columns < 2 || rows < 2) return;
    const auto lastColumn = static_cast<float>(columns - 1);
    const auto lastRow = static_cast<float>(rows - 1);
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < columns; ++j) {
            VFXGridVertex& v = vertices[i * columns + j];
            const math::Vec2 place(static_cast<float>(j) / lastColumn, static_cast<float>(i) / lastRow);
            v.position = place;
            v.rest = place;
            v.uv = place;
            v.color = {1.0f, 1.0f, 1.0f, 1.0f};
        }
    }
}

VFXGridVertex* VFXVertGrid::GetVertex(uint32_t column, uint32_t row)
{
    if (!vertices || column >= columns || row >= rows) return nullptr;
    return &vertices[row * columns + column];
}

const VFXGridVertex* VFXVertGrid::GetVertex(uint32_t column, uint32_t row) const
{
    if (!vertices || column >= columns || row >= rows) return nullptr;
    return &vertices[row * columns + column];
}

void VFXVertGrid::SetUVRect(ImageCache* image, const math::Vec2& cornerMin, const math::Vec2& cornerMax)
{
    uvMin = cornerMin;
    uvMax = cornerMax;
    // With an image, the raw corners stored above are overwritten by the converted ones.
    if (image) {
        image->ScaleUV(uvMin, cornerMin);
        image->ScaleUV(uvMax, cornerMax);
    }
    PreBindTexture();
    if (image) {
        image->Bind(0);
    } else if (Graphics* graphics = Graphics::GetInstance()) {
        graphics->SetTexture(0, nullptr);
    }
    PostBindTexture();
}

void VFXVertGrid::Render(const math::Vec2& offset, float scale)
{
    if (!vertices || columns < 2 || rows < 2) return;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    const auto width = static_cast<float>(gfx::GetScreenWidth());
    const auto height = static_cast<float>(gfx::GetScreenHeight());
    int32_t pixelX = 0, pixelY = 0;
    gfx::GetPixelOffsets(pixelX, pixelY);

    Vertex2D* out = gfx::GetScratchVertices();
    const uint32_t count = columns * rows;
    for (uint32_t n = 0; n < count; ++n) {
        const VFXGridVertex& v = vertices[n];
        // The offset is subtracted before scaling, so it is in the same units as position. With
        // size 0.5, position 0.25, no offset and scale 1, a vertex at 0.5 gives 0.5, which is
        // pixel 640 on a 1280 wide screen.
        const float px = (size.x * v.position.x + position.x - offset.x) * scale;
        const float py = (size.y * v.position.y + position.y - offset.y) * scale;
        Vertex2D& o = out[n];
        o.x = std::floor(px * width + 0.5f) + static_cast<float>(pixelX);
        o.y = std::floor(py * height + 0.5f) + static_cast<float>(pixelY);
        o.z = 0.0f;
        o.rhw = 1.0f;
        o.color = num::MakeColorARGB(v.color.x * color.x, v.color.y * color.y, v.color.z * color.z,
                                     v.color.w * color.w);
        o.u = uvMin.x + (uvMax.x - uvMin.x) * v.uv.x;
        o.v = uvMin.y + (uvMax.y - uvMin.y) * v.uv.y;
    }

    uint16_t* indices = gfx::GetScratchIndices();
    uint32_t indexCount = 0;
    const bool keepWinding = KeepsWinding();
    // Keeping the winding forces the list even when a strip is asked for, because strip triangles
    // share indices and cannot be flipped one by one.
    if (!DrawsStrip() || keepWinding) {
        auto addTriangle = [&](uint32_t a, uint32_t b, uint32_t c) {
            if (keepWinding) {
                const Vertex2D& first = out[a];
                const Vertex2D& second = out[b];
                const Vertex2D& third = out[c];
                // Cross product of two successive edges, taken from the final pixel positions. For
                // (0,0), (1,0), (1,1) it is 1, so the last two corners are swapped and it becomes
                // -1.
                const float turn = (third.y - second.y) * (second.x - first.x) - (second.y - first.y) * (third.x - second.x);
                if (turn >= 0.0f) std::swap(b, c);
            }
            indices[indexCount++] = static_cast<uint16_t>(a);
            indices[indexCount++] = static_cast<uint16_t>(b);
            indices[indexCount++] = static_cast<uint16_t>(c);
        };
        for (uint32_t j = 0; j + 1 < rows; ++j) {
            for (uint32_t k = 0; k + 1 < columns; ++k) {
                // a is the cell's top-left vertex and b the one below it; both triangles share the
                // diagonal from a to b + 1.
                const uint32_t a = j * columns + k;
                const uint32_t b = (j + 1) * columns + k;
                addTriangle(a, a + 1, b + 1);
                addTriangle(a, b + 1, b);
            }
        }
        graphics->DrawIndexVertex2D(out, count, indices, indexCount, gfx::PRIM_TRIANGLELIST);
        return;
    }
    // Bands run alternately left to right and right to left, so each starts at the vertex where
    // the last one ended. With 3 columns the first is 0, 0 3 1 4 2 5 and the second 5, 5 8 4 7 3
    // 6. The repeats only make triangles without area, and the odd count per band offsets the
    // reversed direction, so the winding stays the same.
    uint16_t previous = 0;
    for (uint32_t j = 0; j + 1 < rows; ++j) {
        indices[indexCount++] = previous;
        for (uint32_t step = 0; step < columns; ++step) {
            const uint32_t k = j % 2 == 0 ? step : columns - 1 - step;
            indices[indexCount++] = static_cast<uint16_t>(j * columns + k);
            indices[indexCount++] = static_cast<uint16_t>((j + 1) * columns + k);
        }
        previous = indices[indexCount - 1];
    }
    graphics->DrawIndexVertex2D(out, count, indices, indexCount, gfx::PRIM_TRIANGLESTRIP);
}

void VFXVertGrid::DebugDraw(const math::Vec2& offset, float scale)
{
    if (!vertices) return;
    const float dx = gfx::GetInvScreenWidth();
    const float dy = gfx::GetInvScreenHeight();
    dd::Manager& manager = dd::Manager::GetInstance();
    for (uint32_t n = 0; n < columns * rows; ++n) {
        const VFXGridVertex& v = vertices[n];
        // Same mapping as in Render, but left in normalised units without pixel rounding.
        const math::Vec2 p((size.x * v.position.x + position.x - offset.x) * scale,
                           (size.y * v.position.y + position.y - offset.y) * scale);
        manager.AddLine2D({p.x - dx, p.y - dy}, {p.x + dx, p.y + dy}, 0xFF00FF00u);
    }
}

// The point is in the units of position, without Render's offset and scale. Neither the grid's own
// colour nor the texture counts.
bool VFXVertGrid::HitTest(const math::Vec2& point, float threshold) const
{
    constexpr float kSmallest = 0.00001f;
    if (!vertices || columns < 2 || rows < 2) return false;
    if (size.x < kSmallest || size.y < kSmallest) return false;
    const float gx = (point.x - position.x) / size.x;
    const float gy = (point.y - position.y) / size.y;
    // Written as a negated test so that a NaN coordinate is rejected too.
    if (!(gx >= 0.0f && gx <= 1.0f && gy >= 0.0f && gy <= 1.0f)) return false;
    const float cx = gx * static_cast<float>(columns - 1);
    const float cy = gy * static_cast<float>(rows - 1);
    // A point on the far edge belongs to the last cell: with 5 columns, gx = 1 gives cx = 4,
    // column 3 and fx = 1. Unclamped, the reads below would pass the last column.
    const uint32_t column = std::min(static_cast<uint32_t>(cx), columns - 2);
    const uint32_t row = std::min(static_cast<uint32_t>(cy), rows - 2);
    const float fx = cx - static_cast<float>(column);
    const float fy = cy - static_cast<float>(row);
    const float a00 = vertices[row * columns + column].color.w;
    const float a10 = vertices[row * columns + column + 1].color.w;
    const float a01 = vertices[(row + 1) * columns + column].color.w;
    const float a11 = vertices[(row + 1) * columns + column + 1].color.w;
    // Blends along the top and bottom edges, then between them. With alpha 0 on the left and 1 on
    // the right, the middle gives 0.5, which still passes a threshold of 0.5.
    const float top = a00 + (a10 - a00) * fx;
    const float bottom = a01 + (a11 - a01) * fx;
    return top + (bottom - top) * fy >= threshold;
}

} // namespace vfx
