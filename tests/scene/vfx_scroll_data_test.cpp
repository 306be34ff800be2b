// The scroll strip: scroll targets, the cover-flow layout on either side of the selected picture,
// the continuous shift, corner gliding, hits, drawing order, the picture mesh with its shaded
// mirror, debug outlines and entry ownership.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../ui/sprite_fixture.h"
#include "graphics/debug_draw.h"
#include "scene/vfx/vfx_scroll_data.h"
#include "support/test_support.h"

namespace {

using math::Vec2;
using vfx::VFXScrollData;
using vfx::VFXScrollEntry;

constexpr float kStripTolerance = 1e-5f;

// Records its draws in a shared list and counts its deletion.
class StripProbeEntry : public VFXScrollEntry {
public:
    StripProbeEntry(std::vector<int32_t>* drawn, int* deleted) : VFXScrollEntry(nullptr), drawn_(drawn), deleted_(deleted)
    {
    }
    ~StripProbeEntry() override { ++*deleted_; }
    void Render(const Vec2&, float) override { drawn_->push_back(index); }

private:
    std::vector<int32_t>* drawn_;
    int* deleted_;
};

void ExpectStripPoint(const Vec2& got, const Vec2& want)
{
    EXPECT_NEAR(got.x, want.x, kStripTolerance);
    EXPECT_NEAR(got.y, want.y, kStripTolerance);
}

// On a 1024 x 768 screen, so that the pixel defaults read as in the layout's description.
class ScrollStripTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        gfx::SetScreenSize(1024, 768);
    }

    void Fill(VFXScrollData& strip, int n)
    {
        for (int i = 0; i < n; ++i) strip.AddEntry(new StripProbeEntry(&drawn_, &deleted_));
    }
    // Long enough for every corner to reach its target.
    static void Settle(VFXScrollData& strip)
    {
        for (int i = 0; i < 120; ++i) strip.Tick(1.0f / 60.0f);
    }

    std::vector<int32_t> drawn_;
    int deleted_ = 0;
};

TEST_F(ScrollStripTest, SetScrollRoundsUpUnlessContinuousAndImmediateGoesAtOnce)
{
    struct Case {
        float value;
        bool continuous;
        bool immediate;
        float target;
        float position;
    };
    const Case cases[] = {
        {2.3f, false, false, 3.0f, 0.0f}, {2.3f, true, false, 2.3f, 0.0f}, {2.3f, false, true, 2.3f, 2.3f},
        {2.0f, false, false, 2.0f, 0.0f}, {0.0f, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " continuous " << c.continuous << " immediate " << c.immediate);
        VFXScrollData strip;
        strip.continuous = c.continuous;
        strip.SetScroll(c.value, c.immediate);
        EXPECT_FLOAT_EQ(strip.target, c.target);
        EXPECT_FLOAT_EQ(strip.position, c.position);
    }
}

TEST_F(ScrollStripTest, DefaultLayoutCentresTheSelectedPictureAndSkewsItsNeighbours)
{
    VFXScrollData strip;
    EXPECT_FLOAT_EQ(strip.spacing, 200.0f / 1024.0f);
    Fill(strip, 3);
    strip.SetScroll(1.0f, true);
    strip.Tick(0.0f);
    ASSERT_EQ(strip.GetSelectedIndex(), 1);
    const float spacing = 200.0f / 1024.0f;
    const float top = 0.5f - 256.0f / 768.0f;       // the selected picture is 0.5 x 0.667
    const float bottom = 0.5f + 256.0f / 768.0f;
    const float sideTop = 0.5f - 128.0f / 768.0f;    // half height, centred
    const float sideBottom = 0.5f + 128.0f / 768.0f;

    const VFXScrollEntry* selected = strip.GetEntry(1);
    EXPECT_EQ(selected->side, VFXScrollEntry::SIDE_SELECTED);
    ExpectStripPoint(selected->targets[0], {0.25f, top});
    ExpectStripPoint(selected->targets[1], {0.25f, bottom});
    ExpectStripPoint(selected->targets[2], {0.75f, bottom});
    ExpectStripPoint(selected->targets[3], {0.75f, top});

    // One index higher: 200 pixels left of the selected picture's left edge, half as wide, its
    // left edge full height and its right edge reduced.
    const VFXScrollEntry* after = strip.GetEntry(2);
    EXPECT_EQ(after->side, VFXScrollEntry::SIDE_AFTER);
    ExpectStripPoint(after->targets[0], {0.25f - spacing, top});
    ExpectStripPoint(after->targets[1], {0.25f - spacing, bottom});
    ExpectStripPoint(after->targets[2], {0.5f - spacing, sideBottom});
    ExpectStripPoint(after->targets[3], {0.5f - spacing, sideTop});

    // One index lower: from the centre plus the spacing, its right edge full.
    const VFXScrollEntry* before = strip.GetEntry(0);
    EXPECT_EQ(before->side, VFXScrollEntry::SIDE_BEFORE);
    ExpectStripPoint(before->targets[0], {0.5f + spacing, sideTop});
    ExpectStripPoint(before->targets[1], {0.5f + spacing, sideBottom});
    ExpectStripPoint(before->targets[2], {0.75f + spacing, bottom});
    ExpectStripPoint(before->targets[3], {0.75f + spacing, top});
}

TEST_F(ScrollStripTest, ContinuousPositionSelectsTheNearerEntryAndShiftsTheRow)
{
    struct Case {
        float position;
        int32_t selected;
        float shift;  // in spacings
    };
    // 1.7 + 0.33 reaches entry 2; 1.6 + 0.33 does not.
    const Case cases[] = {{1.7f, 2, -0.3f}, {1.6f, 1, 0.6f}, {2.0f, 2, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        VFXScrollData strip;
        strip.continuous = true;
        Fill(strip, 4);
        strip.SetScroll(c.position, true);
        strip.Tick(0.0f);
        ASSERT_EQ(strip.GetSelectedIndex(), c.selected);
        const float x = 0.25f + c.shift * strip.spacing;
        EXPECT_NEAR(strip.GetEntry(c.selected)->targets[0].x, x, kStripTolerance);
        EXPECT_NEAR(strip.GetEntry(c.selected + 1)->targets[0].x, x - strip.spacing, kStripTolerance);
    }
    // Without continuous the row rests on whole entries however far the position has come.
    VFXScrollData whole;
    Fill(whole, 4);
    whole.SetScroll(1.7f, true);
    whole.Tick(0.0f);
    EXPECT_EQ(whole.GetSelectedIndex(), 1);
    EXPECT_NEAR(whole.GetEntry(1)->targets[0].x, 0.25f, kStripTolerance);
}

TEST_F(ScrollStripTest, PositionAndCornersMoveAtTheirSpeedsAndLandOnTheirTargets)
{
    VFXScrollData strip;
    Fill(strip, 4);
    strip.SetScroll(3.0f, false);
    strip.Tick(0.1f);  // 5 entries a second
    EXPECT_FLOAT_EQ(strip.position, 0.5f);
    EXPECT_EQ(strip.GetSelectedIndex(), 0);
    strip.Tick(1.0f);  // more than the 2.5 left: lands on the target
    EXPECT_FLOAT_EQ(strip.position, 3.0f);
    EXPECT_EQ(strip.GetSelectedIndex(), 3);
    strip.SetScroll(2.0f, false);
    strip.Tick(0.1f);
    EXPECT_FLOAT_EQ(strip.position, 2.5f);

    // New corners start at the top-left corner of the screen and glide 5 units a second.
    VFXScrollData glide;
    Fill(glide, 1);
    VFXScrollEntry* entry = glide.GetEntry(0);
    ExpectStripPoint(entry->corners[2], {0.0f, 0.0f});
    glide.Tick(0.0f);
    const Vec2 to = entry->targets[2];  // (0.75, 0.833): 1.1 away
    const float length = std::sqrt(to.x * to.x + to.y * to.y);
    glide.Tick(0.1f);
    ExpectStripPoint(entry->corners[2], to * (0.5f / length));
    glide.Tick(0.13f);  // 0.65 more: past the 0.62 left, so it lands
    ExpectStripPoint(entry->corners[2], to);
    ExpectStripPoint(entry->corners[0], entry->targets[0]);
}

TEST_F(ScrollStripTest, HitSelectedPrefersTheSelectedEntryThenTheFirstInListOrder)
{
    VFXScrollData empty;
    EXPECT_EQ(empty.GetSelectedIndex(), -1);
    EXPECT_EQ(empty.HitSelected({0.5f, 0.5f}), -1);
    empty.SetScroll(2.0f, false);
    empty.Tick(1.0f);
    EXPECT_FLOAT_EQ(empty.position, 2.0f);

    VFXScrollData strip;
    Fill(strip, 3);
    strip.SetScroll(1.0f, true);
    Settle(strip);
    // Selected x 0.25..0.75; entry 0 x 0.695..0.945; entry 2 x 0.055..0.305.
    struct Case {
        Vec2 point;
        int32_t want;
    };
    const Case cases[] = {
        {{0.72f, 0.5f}, 1},  {{0.27f, 0.5f}, 1}, {{0.8f, 0.5f}, 0},   {{0.1f, 0.5f}, 2},
        {{0.02f, 0.5f}, -1}, {{0.5f, 0.1f}, -1}, {{0.25f, 0.1667f}, 1}, {{0.97f, 0.5f}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(strip.HitSelected(c.point), c.want);
    }
    // Two overlapping pictures beside the selected one: the first in the list wins.
    strip.SetScroll(0.0f, true);
    Settle(strip);
    EXPECT_EQ(strip.HitSelected({0.08f, 0.5f}), 1);
}

TEST_F(ScrollStripTest, RenderDrawsBackToFront)
{
    VFXScrollData strip;
    Fill(strip, 5);
    strip.SetScroll(2.0f, true);
    strip.Tick(0.0f);
    strip.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(drawn_, (std::vector<int32_t>{0, 1, 4, 3, 2}));
}

TEST_F(ScrollStripTest, ImageEntryDrawsAMeshAndAShadedMirrorBelowIt)
{
    graphics_->Add("cover.png", 64, 64);
    VFXScrollData strip;
    strip.AddImage("cover.png");
    strip.AddImage("missing.png");
    strip.SetScroll(0.0f, true);
    Settle(strip);
    graphics_->ClearCalls();
    strip.Render({0.0f, 0.0f}, 1.0f);

    // The missing picture draws nothing; its corners moved all the same.
    const VFXScrollEntry* missing = strip.GetEntry(1);
    ExpectStripPoint(missing->corners[0], missing->targets[0]);
    const auto draws = graphics_->FindAll("DrawIndexVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(graphics_->GetBoundImage(0)->GetName(), "cover.png");
    for (const auto* draw : draws) {
        EXPECT_EQ(draw->vertices.size(), 40u);
        EXPECT_EQ(draw->indices.size(), 162u);
        EXPECT_EQ(draw->ints.back(), gfx::PRIM_TRIANGLELIST);
    }
    EXPECT_EQ(std::vector<uint16_t>(draws[0]->indices.begin(), draws[0]->indices.begin() + 6),
              (std::vector<uint16_t>{0, 5, 4, 0, 1, 5}));
    EXPECT_EQ(draws[0]->indices.back(), 39);

    // The picture: corners in pixels, the texture across it, white.
    const std::vector<Vertex2D>& face = draws[0]->vertices;
    EXPECT_NEAR(face[0].x, 256.0f, 1e-3f);
    EXPECT_NEAR(face[0].y, 128.0f, 1e-3f);
    EXPECT_NEAR(face[39].x, 768.0f, 1e-3f);
    EXPECT_NEAR(face[39].y, 640.0f, 1e-3f);
    EXPECT_FLOAT_EQ(face[39].u, 1.0f);
    EXPECT_FLOAT_EQ(face[39].v, 1.0f);
    EXPECT_EQ(face[17].color, 0xFFFFFFFFu);

    // The mirror: 10 pixels below, as tall again, upside down, its rows 0.5 grey far from the
    // picture down to 0.05 next to it.
    const std::vector<Vertex2D>& mirror = draws[1]->vertices;
    EXPECT_NEAR(mirror[0].y, 640.0f + 10.0f + 512.0f, 1e-3f);
    EXPECT_NEAR(mirror[36].y, 650.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mirror[0].v, 0.0f);
    EXPECT_FLOAT_EQ(mirror[36].v, 1.0f);
    EXPECT_EQ(mirror[0].color, 0xFF7F7F7Fu);
    EXPECT_EQ(mirror[39].color, 0xFF0C0C0Cu);
}

TEST_F(ScrollStripTest, ImageEntryIsDrawnOnlyWhenItReachesTheScreen)
{
    graphics_->Add("cover.png", 64, 64);
    struct Case {
        Vec2 entrySize;
        Vec2 offset;
        bool drawn;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.0f, 0.0f}, true},
        {{0.5f, 0.5f}, {0.7f, 0.0f}, true},    // its right edge still inside
        {{0.5f, 0.5f}, {0.8f, 0.0f}, false},   // wholly left of the screen
        {{0.5f, 0.5f}, {0.0f, -0.8f}, false},  // below it
        {{3.0f, 0.5f}, {0.0f, 0.0f}, true},    // wider than the screen: no corner inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entrySize.x << " at " << c.offset.x << ", " << c.offset.y);
        VFXScrollData strip;
        strip.entrySize = c.entrySize;
        strip.AddImage("cover.png");
        Settle(strip);
        graphics_->ClearCalls();
        strip.Render(c.offset, 1.0f);
        EXPECT_EQ(graphics_->CountCalls("DrawIndexVertex2D"), c.drawn ? 2u : 0u);
    }
}

TEST_F(ScrollStripTest, PlainEntryOutlinesItselfAndItsMirror)
{
    VFXScrollData strip;
    strip.entrySize = {0.2f, 0.2f};  // mirrors inside the screen too: the manager drops lines off it
    strip.AddEntry(new VFXScrollEntry(nullptr));
    strip.AddEntry(new VFXScrollEntry(nullptr));
    Settle(strip);
    dd::Manager& manager = dd::Manager::GetInstance();
    const uint32_t before = manager.GetLineCount();
    graphics_->ClearCalls();
    strip.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(manager.GetLineCount() - before, 16u);
    EXPECT_EQ(graphics_->CountCalls("DrawIndexVertex2D"), 0u);
    manager.InitRenderData();
}

TEST_F(ScrollStripTest, EntriesAreOwnedAndANullEntryIsRefused)
{
    testsupport::ScopedLogCapture log;
    {
        VFXScrollData strip;
        Fill(strip, 3);
        strip.AddEntry(nullptr);
        EXPECT_TRUE(log.Contains("A scroll strip was given no entry"));
        EXPECT_EQ(strip.GetEntryCount(), 3);
        EXPECT_EQ(strip.GetEntry(2)->index, 2);
        EXPECT_EQ(strip.GetEntry(2)->strip, &strip);
        EXPECT_EQ(strip.GetEntry(3), nullptr);
        EXPECT_EQ(strip.GetEntry(-1), nullptr);
        strip.Clear();
        EXPECT_EQ(deleted_, 3);
        EXPECT_EQ(strip.GetEntryCount(), 0);
        Fill(strip, 2);
        EXPECT_EQ(strip.GetEntry(1)->index, 1);
    }
    EXPECT_EQ(deleted_, 5);
}

}  // namespace
