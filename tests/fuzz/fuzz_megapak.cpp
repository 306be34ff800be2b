// Feeds arbitrary bytes to the biped pack reader, then writes the set it kept as a pack and
// reads that back: every animation the reader accepted must survive the round trip whole, so
// the pack written from the copy is the same pack byte for byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_setup.h"
#include "scene/bones/biped_animation_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    bones::BipedAnimationSet set{bones::BipedAnimationSet::EmptyTag{}};
    if (!set.LoadPAKFromMemory("fuzz.pak", data, size)) return 0;
    std::vector<uint8_t> pack;
    if (!set.WritePAK(pack)) __builtin_trap();
    bones::BipedAnimationSet copy{bones::BipedAnimationSet::EmptyTag{}};
    if (!copy.LoadPAKFromMemory("again.pak", pack.data(), pack.size())) __builtin_trap();
    if (copy.GetCount() != set.GetCount()) __builtin_trap();
    std::vector<uint8_t> again;
    if (!copy.WritePAK(again) || again != pack) __builtin_trap();
    return 0;
}
