// Animations written as a pack and read back from memory, for a cache to take: the way tests
// give a vertex-animation cache made-up bodies without files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/bones/vanim_data.h"

namespace vanimtest {

// Takes the animations over; the new file is the caller's (a cache's AddFile takes it). Null,
// and a test failure, when the pack does not write or read back.
inline bones::VAnimFile* PackInMemory(const std::vector<bones::VAnimData*>& animations)
{
    bones::VAnimFile built;
    for (bones::VAnimData* animation : animations) built.AddAnimation(animation);
    std::vector<uint8_t> bytes;
    if (!built.Write(bytes)) {
        ADD_FAILURE() << "the pack was not written";
        return nullptr;
    }
    auto file = std::make_unique<bones::VAnimFile>();
    if (!file->LoadFromMemory(bytes.data(), bytes.size(), "memory.p2k")) {
        ADD_FAILURE() << "the pack did not read back";
        return nullptr;
    }
    return file.release();
}

} // namespace vanimtest
