// The fuzz targets one program holds, by the name each is started under (fuzz_<name>, replay_<name>).
#pragma once

#include <cstddef>
#include <cstdint>

struct ZelFuzzTarget {
    const char* name;
    int (*entry)(const uint8_t* data, size_t size);
};

extern const ZelFuzzTarget kZelFuzzTargets[];
extern const size_t kZelFuzzTargetCount;

// The target the program's name picks; null (and the names listed on standard error) when none does.
const ZelFuzzTarget* ZelFuzzTargetFor(const char* programPath);
