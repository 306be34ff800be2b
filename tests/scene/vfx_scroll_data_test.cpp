// The scroll strip: targets clamped and rounded, the approach and rest, which entry is selected
// and hit, drawing order and placement through the recording Graphics, and entry ownership.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "scene/vfx_scroll_data.h"

namespace {

using math::Vec2;
using vfx::VFXScrollData;
using vfx::VFXScrollEntry;

// Counts deletions and records the draws the strip asks for.
class StripProbeEntry : public VFXScrollEntry {
public:
    StripProbeEntry(int id, std::vector<int>* drawn, int* deleted) : id_(id), drawn_(drawn), deleted_(deleted) {}
    ~StripProbeEntry() override { ++*deleted_; }
    void Draw(const Vec2& position, const Vec2& size, bool selected) override
    {
        drawn_->push_back(id_);
        lastPosition = position;
        lastSize = size;
        lastSelected = selected;
    }
    Vec2 lastPosition;
    Vec2 lastSize;
    bool lastSelected = false;

private:
    int id_;
    std::vector<int>* drawn_;
    int* deleted_;
};

class ScrollStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(1000, 500);
        Graphics::Create(std::make_unique<RecordingGraphics>());
        graphics_ = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    }
    void TearDown() override
    {
        Graphics::Destroy();
        gfx::ResetForTests();
    }

    // n entries of 0.2 x 0.25, 0.05 apart (pitch 0.25), the selected one centred at (0.5, 0.5).
    std::vector<StripProbeEntry*> Fill(VFXScrollData& strip, int n)
    {
        strip.entrySize = {0.2f, 0.25f};
        strip.spacing = 0.05f;
        strip.centre = {0.5f, 0.5f};
        std::vector<StripProbeEntry*> entries;
        for (int i = 0; i < n; ++i) {
            entries.push_back(new StripProbeEntry(i, &drawn_, &deleted_));
            EXPECT_EQ(strip.AddEntry(entries.back()), i);
        }
        return entries;
    }

    RecordingGraphics* graphics_ = nullptr;
    std::vector<int> drawn_;
    int deleted_ = 0;
};

TEST_F(ScrollStripTest, TargetsAreClampedAndRoundedUpWithoutPartialMovement)
{
    struct Case {
        float asked;
        bool partial;
        float target;
    };
    const Case cases[] = {
        {2.3f, true, 2.3f},   {2.3f, false, 3.0f},  {2.0f, false, 2.0f}, {-1.0f, true, 0.0f},
        {9.0f, true, 4.0f},   {4.2f, false, 4.0f},  {std::nanf(""), true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << (c.partial ? " partial" : " whole"));
        VFXScrollData strip;
        Fill(strip, 5);
        strip.partialMovement = c.partial;
        strip.SetScroll(c.asked, false);
        EXPECT_FLOAT_EQ(strip.GetScrollTarget(), c.target);
        EXPECT_EQ(strip.GetScroll(), 0.0f);
        strip.SetScroll(c.asked, true);
        EXPECT_FLOAT_EQ(strip.GetScroll(), c.target);
    }
    VFXScrollData empty;
    empty.SetScroll(3.0f, true);
    EXPECT_EQ(empty.GetScroll(), 0.0f);
    EXPECT_EQ(empty.GetSelectedIndex(), -1);
    EXPECT_EQ(empty.HitSelected({0.5f, 0.5f}), -1);
}

TEST_F(ScrollStripTest, UpdateApproachesTheTargetAndComesToRestOnIt)
{
    VFXScrollData strip;
    Fill(strip, 5);
    strip.SetScroll(4.0f, false);
    strip.Update(0.05f);
    EXPECT_FLOAT_EQ(strip.GetScroll(), 4.0f * VFXScrollData::kApproachRate * 0.05f);
    EXPECT_EQ(strip.GetSelectedIndex(), 2);  // 1.6 rounds to 2
    for (int i = 0; i < 200 && strip.GetScroll() != 4.0f; ++i) strip.Update(0.05f);
    EXPECT_EQ(strip.GetScroll(), 4.0f);
    EXPECT_EQ(strip.GetSelectedIndex(), 4);
    // A long frame lands on the target, never past it.
    strip.SetScroll(0.0f, false);
    strip.Update(10.0f);
    EXPECT_EQ(strip.GetScroll(), 0.0f);
}

TEST_F(ScrollStripTest, HigherEntriesLieToTheLeftAndTheSelectedOneWinsAHit)
{
    VFXScrollData strip;
    Fill(strip, 5);
    strip.SetScroll(2.0f, true);
    // Entry 2 centred: x 0.4..0.6; entry 3 one pitch to its left, entry 1 to its right.
    EXPECT_FLOAT_EQ(strip.GetEntryPosition(2).x, 0.4f);
    EXPECT_FLOAT_EQ(strip.GetEntryPosition(3).x, 0.15f);
    EXPECT_FLOAT_EQ(strip.GetEntryPosition(1).x, 0.65f);
    EXPECT_FLOAT_EQ(strip.GetEntryPosition(2).y, 0.375f);
    struct Case {
        Vec2 point;
        int want;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, 2},  {{0.4f, 0.375f}, 2}, {{0.6f, 0.625f}, 2}, {{0.62f, 0.5f}, -1},
        {{0.7f, 0.5f}, 1},  {{0.2f, 0.5f}, 3},   {{0.5f, 0.3f}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(strip.HitSelected(c.point), c.want);
    }
    // Overlapping entries: the selected one is on top and wins; elsewhere the first hit.
    strip.spacing = -0.1f;
    EXPECT_EQ(strip.HitSelected({0.55f, 0.5f}), 2);  // entries 1 and 2
    EXPECT_EQ(strip.HitSelected({0.65f, 0.5f}), 0);  // entries 0 and 1
    EXPECT_EQ(strip.HitSelected({0.32f, 0.5f}), 3);  // entries 3 and 4
}

TEST_F(ScrollStripTest, DrawsTheSelectedEntryLastAtItsPlace)
{
    VFXScrollData strip;
    std::vector<StripProbeEntry*> entries = Fill(strip, 4);
    strip.SetScroll(1.0f, true);
    strip.Draw({0.1f, 0.0f}, 2.0f);
    EXPECT_EQ(drawn_, (std::vector<int>{0, 2, 3, 1}));
    EXPECT_TRUE(entries[1]->lastSelected);
    EXPECT_FALSE(entries[0]->lastSelected);
    // Offset + place x scale, size x scale.
    EXPECT_FLOAT_EQ(entries[1]->lastPosition.x, 0.1f + 0.4f * 2.0f);
    EXPECT_FLOAT_EQ(entries[1]->lastPosition.y, 0.375f * 2.0f);
    EXPECT_FLOAT_EQ(entries[1]->lastSize.x, 0.4f);
    EXPECT_FLOAT_EQ(entries[1]->lastSize.y, 0.5f);
}

TEST_F(ScrollStripTest, PlainEntryDrawsOneQuadWithItsColourAndImage)
{
    VFXScrollData strip;
    strip.entrySize = {0.2f, 0.4f};
    strip.centre = {0.5f, 0.5f};
    strip.AddEntry(new VFXScrollEntry(nullptr, 0x80FF0000u));
    strip.Draw({0.0f, 0.0f}, 1.0f);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0]->vertices.size(), 6u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Vertex2D& v : draws[0]->vertices) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
        EXPECT_EQ(v.color, 0x80FF0000u);
    }
    EXPECT_FLOAT_EQ(x0, 400.0f);
    EXPECT_FLOAT_EQ(x1, 600.0f);
    EXPECT_FLOAT_EQ(y0, 150.0f);
    EXPECT_FLOAT_EQ(y1, 350.0f);
    const auto* texture = graphics_->FindLast("SetTexture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->object, nullptr);
}

TEST_F(ScrollStripTest, EntriesAreOwnedAndDeletedOnClearAndDestruction)
{
    {
        VFXScrollData strip;
        Fill(strip, 3);
        EXPECT_EQ(strip.AddEntry(nullptr), -1);
        EXPECT_EQ(strip.GetEntryCount(), 3);
        EXPECT_EQ(strip.GetEntry(3), nullptr);
        EXPECT_EQ(strip.GetEntry(-1), nullptr);
        strip.SetScroll(2.0f, true);
        strip.ClearEntries();
        EXPECT_EQ(deleted_, 3);
        EXPECT_EQ(strip.GetEntryCount(), 0);
        EXPECT_EQ(strip.GetScroll(), 0.0f);
        Fill(strip, 2);
    }
    EXPECT_EQ(deleted_, 5);
}

}  // namespace
