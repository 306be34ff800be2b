// The demo's vertex-animation pack as the build writes it: every animation an actor of the demo
// forms from its rig's base, facing, name and mood is there, and the walks really walk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scene/bones/vanim_data.h"

namespace {

std::vector<uint8_t> ReadDemoPack()
{
    std::ifstream in(std::string(ZEL_SOURCE_DIR) + "/data/vanim/mega.p2k", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoActorPack : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes_ = ReadDemoPack();
        ASSERT_FALSE(bytes_.empty()) << "data/vanim/mega.p2k is written by the demo_vanim_pack target";
        ASSERT_TRUE(pack_.LoadFromMemory(bytes_.data(), bytes_.size(), "mega.p2k"));
    }

    std::unique_ptr<bones::VAnimData> Get(const std::string& name) const
    {
        return std::unique_ptr<bones::VAnimData>(pack_.GetAnimation(num::HashedName(name)));
    }

    std::vector<uint8_t> bytes_;
    bones::VAnimFile pack_;
};

const bones::VAnimObject* FindObject(const bones::VAnimData& data, const char* name)
{
    for (const bones::VAnimObject& object : data.objects) {
        if (object.name == num::HashedName(name)) return &object;
    }
    return nullptr;
}

TEST_F(DemoActorPack, HoldsEveryFullNameOfEveryRig)
{
    for (const char* base : {"stylist_base", "guest_base", "girl_base", "granny_base"}) {
        for (const char* facing : {"frontface", "backface", "rightface"}) {
            for (const char* name : {"idle1", "walk", "talk", "wave"}) {
                for (const char* state : {"", "_happy", "_agitated", "_angry"}) {
                    const std::string full = std::string(base) + "_" + facing + "_" + name + state;
                    const auto data = Get(full);
                    ASSERT_NE(data, nullptr) << full;
                    // The bubble hangs from the head part.
                    const bones::VAnimObject* head = FindObject(*data, "head");
                    ASSERT_NE(head, nullptr) << full;
                    EXPECT_GE(head->frameCount, 1) << full;
                }
            }
        }
        // Left-facing animations are the right-facing ones mirrored at run time.
        EXPECT_EQ(Get(std::string(base) + "_leftface_walk"), nullptr);
    }
    // The menu's fountain still comes from its own source.
    EXPECT_NE(Get("menu_fountain"), nullptr);
    EXPECT_LT(bytes_.size(), 400u * 1024u);
}

// A seat's pose comes after the mood, where a seated actor's own naming puts it.
TEST_F(DemoActorPack, SeatedAnimationsNameThePoseAfterTheMood)
{
    for (const char* base : {"stylist_base", "guest_base", "girl_base", "granny_base"}) {
        for (const char* name : {"idle1", "work"}) {
            const std::string plain = std::string(base) + "_frontface_" + name;
            EXPECT_NE(Get(plain + "_sitting"), nullptr) << plain;
            for (const char* state : {"happy", "agitated", "angry"}) {
                EXPECT_NE(Get(plain + "_" + state + "_sitting"), nullptr) << plain << " " << state;
                EXPECT_EQ(Get(plain + "_sitting_" + state), nullptr) << plain << " " << state;
            }
        }
    }
}

TEST_F(DemoActorPack, WalksMoveTheLegsAndIdlesBreathe)
{
    struct Case {
        const char* animation;
        const char* part;
    };
    const Case cases[] = {
        {"stylist_base_frontface_walk", "leg_l"},
        {"stylist_base_rightface_walk_angry", "leg_r"},
        {"guest_base_backface_walk", "leg_r"},
        {"guest_base_rightface_walk_happy", "leg_l"},
        {"stylist_base_frontface_idle1", "torso"},
        {"guest_base_rightface_idle1_agitated", "torso"},
    };
    for (const Case& c : cases) {
        const auto data = Get(c.animation);
        ASSERT_NE(data, nullptr) << c.animation;
        const bones::VAnimObject* part = FindObject(*data, c.part);
        ASSERT_NE(part, nullptr) << c.animation;
        ASSERT_GT(part->frameCount, 1) << c.animation;
        // Some frame of the cycle places the part elsewhere than the first one does.
        int moved = 0;
        for (const bones::VAnimFrame& frame : part->frames) {
            for (size_t v = 0; v < frame.vertices.size(); ++v) {
                const bones::VAnimVertex& a = frame.vertices[v];
                const bones::VAnimVertex& b = part->frames[0].vertices[v];
                if (a.x != b.x || a.y != b.y) ++moved;
            }
        }
        EXPECT_GT(moved, 0) << c.animation << " " << c.part;
        // The last frame leads back into the first: no jump when the loop restarts.
        const bones::VAnimVertex& last = part->frames.back().vertices[0];
        const bones::VAnimVertex& first = part->frames.front().vertices[0];
        EXPECT_LT(std::abs(last.y - first.y), 60) << c.animation;
    }
}

// The clients' hair is the part "hair01", which the game tints and restyles; it turns with the
// head, frame by frame, as the shared moves give the head's keys to the hair.
TEST_F(DemoActorPack, TheClientsHairMovesWithTheHead)
{
    for (const char* animation : {"girl_base_frontface_talk", "granny_base_rightface_talk_happy",
                                  "girl_base_frontface_work_sitting"}) {
        const auto data = Get(animation);
        ASSERT_NE(data, nullptr) << animation;
        const bones::VAnimObject* head = FindObject(*data, "head");
        const bones::VAnimObject* hair = FindObject(*data, "hair01");
        ASSERT_NE(head, nullptr) << animation;
        ASSERT_NE(hair, nullptr) << animation;
        EXPECT_EQ(FindObject(*data, "hair"), nullptr) << animation;
        ASSERT_EQ(hair->frameCount, head->frameCount);
        // Whenever the head moves from one frame to the next, so does the hair.
        int headMoves = 0;
        int hairMoves = 0;
        for (size_t f = 1; f < head->frames.size(); ++f) {
            const auto moved = [f](const bones::VAnimObject& part) {
                const bones::VAnimVertex& a = part.frames[f].vertices[0];
                const bones::VAnimVertex& b = part.frames[f - 1].vertices[0];
                return a.x != b.x || a.y != b.y;
            };
            headMoves += moved(*head);
            hairMoves += moved(*hair) && moved(*head);
        }
        EXPECT_GT(headMoves, 0) << animation;
        EXPECT_EQ(hairMoves, headMoves) << animation;
    }
    // Its pictures are the style-one ones the game swaps for "hair02".
    const auto front = Get("granny_base_frontface_idle1");
    ASSERT_NE(front, nullptr);
    const bones::VAnimObject* hair = FindObject(*front, "hair01");
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->frames[0].texture, "granny_hair01_front");
}

} // namespace
