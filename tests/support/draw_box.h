// The pixel and texture bounds of one recorded draw: what layout and scene tests check of
// where a picture landed and which part of it was drawn; and the render offsets and zooms that
// widgets drawn through a transform are checked under.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/math_vector.h"
#include "graphics/recording_graphics.h"

namespace testsupport {

struct RenderTransformCase {
    math::Vec2 offset;
    float zoom;
};
// A shift alone, a zoom alone, and both with a zoom below 1.
inline const RenderTransformCase kRenderTransformCases[] = {
    {{0.125f, 0.25f}, 1.0f}, {{0.0f, 0.0f}, 2.0f}, {{0.25f, -0.125f}, 0.5f}};

struct QuadBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
    // The colour of the last vertex.
    uint32_t colour = 0;
};

inline QuadBox BoxOf(const RecordingGraphics::Call& call)
{
    QuadBox box;
    for (const Vertex2D& v : call.vertices) {
        box.x0 = std::min(box.x0, v.x);
        box.y0 = std::min(box.y0, v.y);
        box.x1 = std::max(box.x1, v.x);
        box.y1 = std::max(box.y1, v.y);
        box.u0 = std::min(box.u0, v.u);
        box.v0 = std::min(box.v0, v.v);
        box.u1 = std::max(box.u1, v.u);
        box.v1 = std::max(box.v1, v.v);
        box.colour = v.color;
    }
    return box;
}

// Every box drew the texture from its top-left corner to (u1, v1): a picture smaller than its
// padded texture shows whole, without the padding.
inline void ExpectTextureRect(const std::vector<QuadBox>& boxes, float u1, float v1)
{
    for (const QuadBox& box : boxes) {
        EXPECT_FLOAT_EQ(box.u0, 0.0f);
        EXPECT_FLOAT_EQ(box.v0, 0.0f);
        EXPECT_FLOAT_EQ(box.u1, u1);
        EXPECT_FLOAT_EQ(box.v1, v1);
    }
}

} // namespace testsupport
