// The swirl grid's least form: its size, its timer and swirl direction, its texture rectangle
// through the image's conversion, and that it draws nothing.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/image_cache.h"
#include "graphics/recording_graphics.h"
#include "scene/vfx/vfx_swirl_grid.h"

namespace {

// A target whose texture holds the picture in its top-left half across and quarter down.
class SwirlGridHalfTarget : public ImageCache {
public:
    SwirlGridHalfTarget() { SetUVScale(0.5f, 0.25f); }
    bool Create(uint32_t, uint32_t, uint32_t) override { return true; }
    void Clear(uint32_t) override {}
    void ReleaseDeviceObjects() override {}
    bool Recreate() override { return true; }
    void Bind(int32_t) override {}
};

TEST(VFXSwirlGrid, SizeCountsVerticesAndIgnoresZero)
{
    vfx::VFXSwirlGrid grid;
    EXPECT_EQ(grid.columns, 0u);
    EXPECT_FLOAT_EQ(grid.maxAngle, 180.0f);
    EXPECT_FLOAT_EQ(grid.timer.duration, 1.0f);
    grid.SetSize(30, 30);
    EXPECT_EQ(grid.columns, 31u);
    EXPECT_EQ(grid.rows, 31u);
    grid.SetSize(0, 12);
    grid.SetSize(12, 0);
    EXPECT_EQ(grid.columns, 31u);
    EXPECT_EQ(grid.rows, 31u);
}

TEST(VFXSwirlGrid, SetSwirlRestartsOrKeepsTheShorterRemainingTime)
{
    vfx::VFXSwirlGrid grid;
    grid.timer.remaining = 0.5f;
    grid.SetSwirl(2.0f, false, false);
    EXPECT_FLOAT_EQ(grid.timer.duration, 2.0f);
    EXPECT_FLOAT_EQ(grid.timer.remaining, 0.5f);
    EXPECT_FLOAT_EQ(grid.GetSwirlProgress(), 0.75f);

    // Reverse with restart: the full twist at once, undone over the duration.
    grid.SetSwirl(1.0f, true, true);
    EXPECT_FLOAT_EQ(grid.GetSwirlProgress(), 1.0f);
    grid.Tick(0.25f);
    EXPECT_FLOAT_EQ(grid.GetSwirlProgress(), 0.75f);
    grid.Tick(5.0f);
    EXPECT_FLOAT_EQ(grid.GetSwirlProgress(), 0.0f);  // the last shape holds

    // A duration of 0 or less changes only the direction.
    grid.SetSwirl(0.0f, false, false);
    EXPECT_FLOAT_EQ(grid.timer.duration, 1.0f);
    EXPECT_FALSE(grid.reverse);
}

TEST(VFXSwirlGrid, UVRectGoesThroughTheImageAndNothingIsDrawn)
{
    Graphics::Create(std::make_unique<RecordingGraphics>());
    auto* graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    vfx::VFXSwirlGrid grid;
    grid.SetSize(30, 30);
    SwirlGridHalfTarget image;
    grid.SetUVRect(&image, {0.0f, 0.0f}, {1.0f, 1.0f});
    EXPECT_FLOAT_EQ(grid.uvMax.x, 0.5f);
    EXPECT_FLOAT_EQ(grid.uvMax.y, 0.25f);
    grid.SetUVRect(nullptr, {0.1f, 0.2f}, {0.3f, 0.4f});
    EXPECT_FLOAT_EQ(grid.uvMin.y, 0.2f);
    EXPECT_FLOAT_EQ(grid.uvMax.x, 0.3f);
    graphics->ClearCalls();
    grid.Tick(0.1f);
    grid.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(graphics->GetCalls().empty());
    Graphics::Destroy();
}

} // namespace
