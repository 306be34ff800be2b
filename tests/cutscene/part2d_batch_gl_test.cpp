// Particle systems drawn together on the GL device: a dozen overlapping systems of one soft
// picture, some with their own colours, give the same picture pixel for pixel whether each one
// draws alone or all go out as one draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/gl_fixture.h"
#include "graphics/image_encoders.h"
#include "scene/part2d/part2d.h"
#include "support/test_support.h"
#include "ui/sprite_set.h"

namespace {

using gltest::Pixel;

constexpr uint32_t kBatchScreen = 64;
constexpr int kBubbleSide = 16;

class Part2DBatchGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_ = gltest::StartInstanceWithTargets(folder_, kBatchScreen);
        ASSERT_NE(graphics_, nullptr) << gltest::g_log;
        gfx::SetScreenSize(kBatchScreen, kBatchScreen);
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        ui::SpriteSet::Instance().Clear();
        num::ResetRandomForTests(77);
        // A soft round bubble: opaque in the middle, fading to nothing at the rim.
        std::vector<uint8_t> rgba;
        for (int y = 0; y < kBubbleSide; ++y) {
            for (int x = 0; x < kBubbleSide; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / kBubbleSide - 0.5f;
                const float dy = (static_cast<float>(y) + 0.5f) / kBubbleSide - 0.5f;
                const float edge = std::max(0.0f, 1.0f - (dx * dx + dy * dy) * 4.0f);
                rgba.insert(rgba.end(), {240, 248, 255, static_cast<uint8_t>(edge * 255.0f)});
            }
        }
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(gfx::EncodePng(rgba.data(), kBubbleSide, kBubbleSide, true, png, error)) << error;
        data_.Write("bubble.png", std::string(png.begin(), png.end()));
    }
    void TearDown() override
    {
        systems_.clear();
        master_.reset();
        ui::SpriteSet::Instance().Clear();
        vfs::VFS::ResetForTests();
        Graphics::Destroy();
        gfx::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    // The scene after the systems are drawn over a dark background.
    std::vector<Pixel> Draw(bool together)
    {
        graphics_->ResetRenderStates();
        graphics_->Clear(0xFF203040u, 1.0f, 0, true, true, true);
        std::vector<part2d::Part2D*> systems;
        for (const auto& system : systems_) systems.push_back(system.get());
        if (together) {
            part2d::Part2D::RenderAll(systems, math::Vec2(0.0f, 0.0f), 1.0f);
        } else {
            for (part2d::Part2D* system : systems) system->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        }
        std::vector<uint8_t> read;
        EXPECT_TRUE(graphics_->ReadBackBuffer(0, 0, kBatchScreen, kBatchScreen, read));
        std::vector<Pixel> out;
        for (size_t i = 0; i + 3 < read.size(); i += 4) out.push_back(Pixel{read[i], read[i + 1], read[i + 2]});
        return out;
    }

    testsupport::TempDir folder_;
    testsupport::TempDir data_;
    GLGraphics* graphics_ = nullptr;
    std::unique_ptr<part2d::Part2D> master_;
    std::vector<std::unique_ptr<part2d::Part2D>> systems_;
};

TEST_F(Part2DBatchGLTest, SystemsDrawnTogetherGiveThePictureEachGivesAlone)
{
    master_ = std::make_unique<part2d::Part2D>();
    part2d::Part2DGroup* master = master_->CreateGroup();
    master->SetCapacity(6);
    master->SetImage("bubble.png");
    master->SetSizeRange({0.2f, 0.2f}, {0.2f, 0.2f}, {0.3f, 0.3f}, {0.3f, 0.3f});
    master->colors = {{1.0f, 1.0f, 1.0f, 0.3f}, {0.9f, 0.95f, 1.0f, 0.9f}};
    // Twelve regions in a grid whose bubbles overlap their neighbours'; every third in a colour
    // of its own, so that the order of the quads shows in the blend.
    for (int i = 0; i < 12; ++i) {
        systems_.push_back(std::make_unique<part2d::Part2D>());
        part2d::Part2DGroup* group = systems_.back()->CreateGroup();
        master->CopyTo(*group);
        if (i % 3 == 2) {
            group->colors = {{1.0f, 0.4f, 0.3f, 0.7f}};
            group->RebuildColorRamp();
        }
        const math::Vec2 at(0.15f + 0.22f * static_cast<float>(i % 4), 0.2f + 0.25f * static_cast<float>(i / 4));
        for (int p = 0; p < 4; ++p) group->SpawnParticle(at + math::Vec2(0.03f * static_cast<float>(p), 0.02f * static_cast<float>(p)));
        systems_.back()->Tick(0.05f * static_cast<float>(i % 5));
    }
    const std::vector<Pixel> alone = Draw(false);
    const std::vector<Pixel> together = Draw(true);
    ASSERT_EQ(alone.size(), static_cast<size_t>(kBatchScreen * kBatchScreen));
    ASSERT_EQ(together.size(), alone.size());
    int differing = 0, drawn = 0;
    for (size_t i = 0; i < alone.size(); ++i) {
        if (!(alone[i] == together[i])) ++differing;
        if (!(alone[i] == Pixel{0x20, 0x30, 0x40})) ++drawn;
    }
    EXPECT_EQ(differing, 0);
    // The bubbles cover much of the screen.
    EXPECT_GT(drawn, static_cast<int>(kBatchScreen * kBatchScreen / 3));
}

} // namespace
