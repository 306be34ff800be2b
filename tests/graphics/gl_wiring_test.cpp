// What the GL device makes for the layers above it: its render-target pool and its fonts.
#include <gtest/gtest.h>

#include <memory>

#include "gl_fixture.h"
#include "graphics/font_texture.h"
#include "graphics/image_cache.h"

namespace {

using gltest::GLDevice;

TEST_F(GLDevice, RenderTargetsComeFromTheDevicesPool)
{
    ImageCachePoolBase* pool = graphics_->GetImageCachePool();
    ASSERT_NE(pool, nullptr);
    ImageCache* target = pool->Get(64, 32, 32, "test", "Test", 1);
    ASSERT_NE(target, nullptr);
    EXPECT_GE(target->GetWidth(), 64u);
    EXPECT_GE(target->GetHeight(), 32u);
    int32_t used = 0, free = 0, usedMemory = 0, freeMemory = 0;
    pool->GetStats(used, free, usedMemory, freeMemory);
    EXPECT_GE(used, 1);
    // Left in use on purpose: the device gives the pool's GL objects back while its context lives.
}

TEST_F(GLDevice, FontsGetAGlyphTextureOfThisDevice)
{
    std::unique_ptr<FontTexture> font(graphics_->CreateFreetypeFont("verdana"));
    ASSERT_NE(font, nullptr);
    font->textureWidth = 64;
    font->textureHeight = 64;
    EXPECT_TRUE(font->CreateTexture()) << gltest::g_log;
    EXPECT_TRUE(font->ReleaseTexture());
}

} // namespace
