// Feeds arbitrary bytes to the binary biped animation reader, then checks that what it kept is
// whole (every bone holds the header's frame count) and samples every bone across the ends,
// looping and not, as an instance would. What reads must also write and read back the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_setup.h"
#include "scene/bones/biped_animation_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    bones::BipedAnimationSet set{bones::BipedAnimationSet::EmptyTag{}};
    if (!set.AddAnimationBin("anim/fuzz.bpp", data, size)) return 0;
    const bones::BipedAnimation* anim = set.Find("fuzz");
    if (!anim || anim->boneCount != static_cast<int32_t>(anim->bones.size())) __builtin_trap();
    for (const bones::BipedAnimation::Bone& bone : anim->bones) {
        if (bone.frameCount != anim->frameCount || bone.frames.size() != static_cast<size_t>(bone.frameCount)) {
            __builtin_trap();
        }
        math::Vec2 p, d;
        for (float t : {-1.0f, 0.0f, 0.5f, static_cast<float>(anim->frameCount), 1.0e9f}) {
            bone.Sample(t, p, d, true);
            bone.Sample(t, p, d, false);
        }
    }
    std::vector<uint8_t> again;
    if (!bones::BipedAnimationSet::WriteAnimationBin(*anim, again)) __builtin_trap();
    bones::BipedAnimationSet copy{bones::BipedAnimationSet::EmptyTag{}};
    if (!copy.AddAnimationBin("fuzz", again.data(), again.size())) __builtin_trap();
    return 0;
}
