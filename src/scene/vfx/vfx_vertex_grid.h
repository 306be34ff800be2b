// A vertex grid draws one texture (usually a captured screen) through a regular grid of
// vertices that can be moved one by one, so that the picture bends. Vertex positions and
// texture coordinates are in grid units, 0 to 1 across the grid; the grid maps them into
// normalised screen units through its position and size.
#pragma once

#include <cstdint>
#include <memory>

#include "core/math_vector.h"
#include "scene/vfx/sfx_types.h"

class ImageCache;

namespace vfx {

struct VFXGridVertex {
    math::Vec2 position;  // where the vertex is drawn
    math::Vec2 rest;      // the undeformed position
    math::Vec2 uv;        // its place in the texture rectangle
    math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

class VFXVertGrid : public SFXSet {
public:
    // The drawing goes through the shared scratch arrays: larger grids are refused.
    static uint32_t MaxVertexCount();
    static uint32_t MaxIndexCount();

    VFXVertGrid();
    ~VFXVertGrid() override;

    void Render(const math::Vec2& offset, float scale) override;
    // Nothing in the base.
    void Tick(float dt) override;
    // Cells across and down. A zero count is ignored; a grid too large to draw is refused
    // (logged) and the old one kept.
    virtual void SetSize(uint32_t cellsX, uint32_t cellsY);
    // A short green diagonal at every vertex, through the debug-draw manager.
    virtual void DebugDraw(const math::Vec2& offset, float scale);
    // Whether the vertices' alpha, interpolated at the point, reaches the threshold.
    virtual bool HitTest(const math::Vec2& point, float threshold) const;
    // Every vertex back at its place in the regular grid, white.
    virtual void ResetVertices();
    // Around the texture binding of SetUVRect.
    virtual void PreBindTexture() {}
    virtual void PostBindTexture() {}
    // Triangles flipped so that every one keeps one winding however the vertices moved.
    virtual bool KeepsWinding() const { return false; }
    // One triangle strip over all bands (else a triangle list).
    virtual bool DrawsStrip() const { return true; }

    // The texture rectangle (converted by the image into its texture's coordinates when one is
    // given), then the image bound to stage 0, or stage 0 cleared without one.
    void SetUVRect(ImageCache* image, const math::Vec2& cornerMin, const math::Vec2& cornerMax);

    // Row by row; null outside the grid.
    VFXGridVertex* GetVertex(uint32_t column, uint32_t row);
    const VFXGridVertex* GetVertex(uint32_t column, uint32_t row) const;
    uint32_t GetVertexCount() const { return columns * rows; }

    math::Vec2 position{0.0f, 0.0f};  // top-left corner, screen units
    math::Vec2 size{1.0f, 1.0f};
    math::Vec2 uvMin{0.0f, 0.0f};
    math::Vec2 uvMax{1.0f, 1.0f};
    math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<VFXGridVertex[]> vertices;
    uint32_t columns = 0;  // vertices (cells + 1)
    uint32_t rows = 0;
};

} // namespace vfx
