// Feeds arbitrary bytes to the vertex-animation pack reader, then decodes every animation it
// kept and checks that what decodes is safe to draw: indices inside the vertices, and every
// frame as many vertices as its object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "scene/bones/vanim_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    bones::VAnimFile file;
    if (!file.LoadFromMemory(data, size, "fuzz.p2k")) return 0;
    std::vector<std::string> names;
    for (const bones::VAnimFile::AnimationHeader& header : file.GetHeaders()) {
        if (names.size() == 16) break;
        names.emplace_back(header.name);
    }
    for (const std::string& name : names) {
        std::unique_ptr<bones::VAnimData> animation(file.GetAnimation(num::HashedName(name)));
        if (!animation) continue;
        // Every index a decoded object holds must name one of its vertices.
        for (bones::VAnimObject& object : animation->objects) {
            for (uint16_t index : object.indices) {
                if (index >= object.vertexCount) __builtin_trap();
            }
            for (const bones::VAnimFrame& frame : object.frames) {
                if (static_cast<int32_t>(frame.vertices.size()) != object.vertexCount) __builtin_trap();
            }
            object.ComputeBounds();
        }
    }
    return 0;
}
