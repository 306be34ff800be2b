// Made-up vertex animations for drawing tests: one frame of 20 x 40 pixel quads.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/bones/vanim_data.h"

namespace hsttest {

inline bones::VAnimVertex PoseVertex(float x, float y, float u, float v)
{
    return bones::VAnimVertex{static_cast<int16_t>(x * 10.0f), static_cast<int16_t>(y * 10.0f),
                              static_cast<int16_t>(u * 4096.0f), static_cast<int16_t>(v * 4096.0f)};
}

// One quad per part, textured "<part>.png", its left edge at the given pixel, drawn in list order.
inline bones::VAnimData* MakeQuadPose(const std::string& name, const std::vector<std::pair<std::string, float>>& parts)
{
    auto* data = new bones::VAnimData();
    data->name = num::HashedName(name);
    data->frameTime = 0.5f;
    float sort = 0.0f;
    for (const auto& [part, left] : parts) {
        bones::VAnimObject object;
        object.name = num::HashedName(part);
        object.indices = {0, 1, 2, 2, 1, 3};
        object.indexCount = 6;
        bones::VAnimFrame frame;
        frame.texture = part + ".png";
        frame.sort = sort;
        sort += 1.0f;
        frame.vertices = {PoseVertex(left, 0, 0, 0), PoseVertex(left + 20, 0, 1, 0), PoseVertex(left, 40, 0, 1),
                          PoseVertex(left + 20, 40, 1, 1)};
        object.vertexCount = 4;
        object.frames = {frame};
        object.frameCount = 1;
        data->objects.push_back(object);
    }
    data->frameCount = 1;
    return data;
}

} // namespace hsttest
