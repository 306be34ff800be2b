// The entry point of the one fuzz program: the name it was started under picks the target.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_registry.h"

// Picks one registry entry by comparing what follows fuzz_ or replay_ in the program's file name,
// then passes the inputs to that entry, so LLVMFuzzerInitialize must run before the first input.
const ZelFuzzTarget* ZelFuzzTargetFor(const char* programPath)
{
    const char* base = programPath ? std::strrchr(programPath, '/') : nullptr;
    // A path without a slash is used whole, and a null path becomes an empty name that matches
    // neither prefix.
    base = base ? base + 1 : (programPath ? programPath : "");
    static const char* const kPrefixes[] = {"fuzz_", "replay_"};
    for (const char* prefix : kPrefixes) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(base, prefix, length) != 0) continue;
        for (size_t i = 0; i < kZelFuzzTargetCount; ++i) {
            if (std::strcmp(base + length, kZelFuzzTargets[i].name) == 0) return &kZelFuzzTargets[i];
        }
    }
    std::fprintf(stderr, "%s: start this program as fuzz_<target> or replay_<target>; the targets are:\n", base);
    for (size_t i = 0; i < kZelFuzzTargetCount; ++i) std::fprintf(stderr, "  %s\n", kZelFuzzTargets[i].name);
    return nullptr;
}

namespace {
const ZelFuzzTarget* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_target = ZelFuzzTargetFor(*argc > 0 ? (*argv)[0] : nullptr);
    // Exiting here keeps the null from reaching LLVMFuzzerTestOneInput, which dereferences
    // g_target.
    if (!g_target) std::exit(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return g_target->entry(data, size);
}
