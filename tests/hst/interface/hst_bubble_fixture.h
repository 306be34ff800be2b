// Made-up animations for the customer bubble: every state with every suffix, each part one
// 20 x 40 pixel quad of its own, so tests can tell the parts apart by where they were drawn.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../world/hst_pose_fixture.h"
#include "hst/interface/hst_bubble.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "scene/vanim_pack.h"

namespace hsttest {

// The bubble's parts and the left edge of each, in pixels.
inline std::vector<std::pair<std::string, float>> BubbleParts()
{
    std::vector<std::pair<std::string, float>> parts = {{"bubble", 0.0f}, {"bubble_emote", 0.0f}};
    for (int k = 1; k <= 4; ++k) parts.emplace_back("item" + std::to_string(k), 30.0f * static_cast<float>(k));
    for (int k = 1; k <= 4; ++k) parts.emplace_back("coin" + std::to_string(k), 150.0f + 30.0f * static_cast<float>(k));
    for (int k = 1; k <= 5; ++k) parts.emplace_back("heart" + std::to_string(k), 300.0f + 30.0f * static_cast<float>(k));
    return parts;
}

// Every bubble animation (0.5 s each) but those named in skip.
inline std::vector<bones::VAnimData*> MakeBubbleAnimations(const std::vector<std::string>& skip = {})
{
    std::vector<bones::VAnimData*> out;
    for (const char* state : {"opening", "active", "closing"}) {
        for (const char* suffix : {"x1", "x2", "x3", "x4", "reward"}) {
            const std::string name = std::string("bubble_") + state + "_" + suffix;
            bool skipped = false;
            for (const std::string& s : skip) skipped = skipped || s == name;
            if (!skipped) out.push_back(MakeQuadPose(name, BubbleParts()));
        }
    }
    return out;
}

// How many heart parts the bubble shows.
inline int ShownHearts(const hst::HSTBubble& bubble)
{
    int shown = 0;
    for (int k = 1; k <= 5; ++k) {
        const auto* part = bubble.GetAnimation().FindPart(num::HashedName("heart" + std::to_string(k)));
        if (part && part->visible) ++shown;
    }
    return shown;
}

// The bubble animations in a cache of their own, installed while this lives.
class BubbleAnimations {
public:
    BubbleAnimations()
    {
        if (bones::VAnimFile* file = vanimtest::PackInMemory(MakeBubbleAnimations())) cache_.AddFile(file);
        bones::VAnimCache::Install(&cache_);
    }
    ~BubbleAnimations() { bones::VAnimCache::Install(nullptr); }
    BubbleAnimations(const BubbleAnimations&) = delete;
    BubbleAnimations& operator=(const BubbleAnimations&) = delete;

private:
    bones::VAnimCache cache_{bones::VAnimCache::NoPack{}};
};

} // namespace hsttest
