#include "ui/ui_sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sprite_fixture.h"
#include "support/test_support.h"

namespace {

using testsupport::ScopedLogCapture;
using ui::SpriteInstance;
using ui::SpriteSet;
using ui::UISprite;

class UISpriteTest : public SpriteFixture {
protected:
    std::vector<Vertex2D> DrawnVertices() const
    {
        std::vector<Vertex2D> out;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) {
            out.insert(out.end(), call->vertices.begin(), call->vertices.end());
        }
        return out;
    }

    static float MinX(const std::vector<Vertex2D>& v, size_t from, size_t n)
    {
        float m = v[from].x;
        for (size_t i = from; i < from + n; ++i) m = std::min(m, v[i].x);
        return m;
    }
    static float MaxU(const std::vector<Vertex2D>& v, size_t from, size_t n)
    {
        float m = v[from].u;
        for (size_t i = from; i < from + n; ++i) m = std::max(m, v[i].u);
        return m;
    }

    // A picture with one opaque column x = column (all rows), the rest transparent.
    void AddColumnPicture(const std::string& path, uint32_t w, uint32_t h, uint32_t column)
    {
        SpriteTestGraphics::Picture p;
        p.textureWidth = w;
        p.textureHeight = h;
        p.argb.assign(static_cast<size_t>(w) * h, 0x00000000u);
        for (uint32_t y = 0; y < h; ++y) p.argb[static_cast<size_t>(y) * w + column] = 0xFFFFFFFFu;
        graphics_->pictures[path] = p;
    }
};

// ---- Setting pictures --------------------------------------------------------------------------

TEST_F(UISpriteTest, PaddedPictureKeepsItsOwnRectangle)
{
    graphics_->Add("ui_img/wide.png", 128, 64, 100, 64);
    UISprite s;
    ASSERT_TRUE(s.Setup("ui_img/wide.png"));
    ASSERT_TRUE(s.OwnsImage());
    EXPECT_FLOAT_EQ(s.uv2.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(s.uv2.y, 1.0f);  // unpadded axis
    EXPECT_FLOAT_EQ(s.uv1.x, 0.0f);
    EXPECT_FLOAT_EQ(s.uvInset.x, 0.5f / 128.0f);
    EXPECT_FLOAT_EQ(s.uvInset.y, 0.5f / 64.0f);
    // Size in screen units: 100 of 1000 pixels across, 64 of 500 down.
    EXPECT_FLOAT_EQ(s.size.x, 0.1f);
    EXPECT_FLOAT_EQ(s.size.y, 0.128f);
    EXPECT_EQ(s.name, "ui_img/wide.png");

    // Any UV number given (0 or more) replaces the rectangle.
    ASSERT_TRUE(s.Setup("ui_img/wide.png", {0.0f, 0.0f}, {1.0f, 1.0f}, true));
    EXPECT_FLOAT_EQ(s.uv2.x, 1.0f);
    EXPECT_TRUE(s.additive);
}

TEST_F(UISpriteTest, UnknownNamesLeaveTheSpriteEmpty)
{
    ScopedLogCapture log;
    UISprite s;
    s.position = {0.1f, 0.1f};
    s.size = {0.1f, 0.1f};
    s.SetImage("ui_img/none.png");
    EXPECT_TRUE(log.Contains("Unable to load image ui_img/none.png into the UI sprite"));
    EXPECT_FALSE(s.HasImage());
    EXPECT_FALSE(s.Render());
    EXPECT_FALSE(s.HitTestMask({0.15f, 0.15f}, false, 0.0f));
    EXPECT_EQ(s.GetRectSize().x, 0.0f);

    log.Clear();
    s.SetImage("no_extension");
    EXPECT_FALSE(s.HasImage());
    EXPECT_TRUE(s.name.empty());
    EXPECT_FALSE(log.Contains("Unable"));

    // Setup with no name empties the sprite for good: Load does not bring the picture back.
    graphics_->Add("p.png", 64, 64);
    ASSERT_TRUE(s.Setup("p.png"));
    EXPECT_FALSE(s.Setup(""));
    s.Load(0.1f);
    EXPECT_FALSE(s.HasImage());
}

TEST_F(UISpriteTest, SpriteSetNamesShareOneCountedInstance)
{
    graphics_->Add("coin.png", 64, 64);
    SpriteInstance* coin = SpriteSet::Instance().CreateInstance("coin", "coin.png", 1, 10, false, false, 0, 0, false,
                                                                -1, false, false, 0, 0, false);
    ASSERT_NE(coin, nullptr);
    UISprite a, b;
    ASSERT_TRUE(a.Setup("coin"));
    ASSERT_TRUE(b.Setup("COIN"));
    EXPECT_EQ(a.GetInstance(), coin);
    EXPECT_EQ(b.GetImage(), coin->image);
    EXPECT_EQ(coin->users, 2);
    b.Release();
    EXPECT_EQ(coin->users, 1);
    {
        UISprite copy = a;  // every copy holds its own reference
        EXPECT_EQ(coin->users, 2);
        b = copy;
        EXPECT_EQ(coin->users, 3);
        UISprite& same = b;  // b = b; written plainly, clang flags it
        b = same;
        EXPECT_EQ(coin->users, 3);
    }
    EXPECT_EQ(coin->users, 2);
    b.SetImage("");
    a.Setup("coin");  // set again from the same name: still one reference
    EXPECT_EQ(coin->users, 1);
    EXPECT_FALSE(a.OwnsImage());
}

TEST_F(UISpriteTest, CopiesOutliveTheirSource)
{
    AddColumnPicture("ui_img/col.png", 64, 64, 10);
    auto source = std::make_unique<UISprite>();
    ASSERT_TRUE(source->SetImageFromPath("ui_img/col.png", false, true));
    ASSERT_NE(source->GetHitMask(), nullptr);
    source->position = {0.0f, 0.0f};
    UISprite copy = *source;
    UISprite assigned;
    assigned = *source;
    Image* image = source->GetImage();
    source.reset();
    // The picture and the mask are still there for both copies (ASan checks the reads).
    EXPECT_EQ(copy.GetImage(), image);
    EXPECT_EQ(copy.GetImage()->GetWidth(), 64u);
    EXPECT_TRUE(copy.Render());
    EXPECT_TRUE(assigned.HitTestMask({8.0f / 1000.0f, 0.05f}, false, 0.0f));
    copy.Release();
    EXPECT_TRUE(assigned.Render());
}

TEST_F(UISpriteTest, SpritesForgetInstancesOfAClearedSet)
{
    graphics_->Add("coin.png", 64, 64);
    SpriteSet& set = SpriteSet::Instance();
    set.CreateInstance("coin", "coin.png", 1, 10, false, false, 0, 0, false, -1, false, false, 0, 0, false);
    auto held = std::make_unique<UISprite>();
    ASSERT_TRUE(held->Setup("coin"));
    set.Clear();
    // The old instance is gone: nothing may touch it, the destructor included.
    EXPECT_EQ(held->GetInstance(), nullptr);
    EXPECT_FALSE(held->Render());
    // The name is kept, so the sprite finds the sprite again once the set has it.
    SpriteInstance* again =
        set.CreateInstance("coin", "coin.png", 1, 10, false, false, 0, 0, false, -1, false, false, 0, 0, false);
    held->Load(0.0f);
    EXPECT_EQ(held->GetInstance(), again);
    EXPECT_EQ(again->users, 1);
    held.reset();
    EXPECT_EQ(again->users, 0);
}

TEST_F(UISpriteTest, LocalisedPicturesDroppedByTheSetAreTakenAgain)
{
    graphics_->Add("english/badge.png", 64, 64);
    SpriteSet& set = SpriteSet::Instance();
    set.CreateInstance("badge", "ui_img/badge.png", 1, 10, false, false, 0, 0, false, -1, true, false, 0, 0, false);
    UISprite s;
    ASSERT_TRUE(s.Setup("badge"));
    EXPECT_TRUE(s.reloadMark);
    set.DropLocalizedImages();
    EXPECT_EQ(s.GetImage(), nullptr);  // never the deleted picture
    EXPECT_FALSE(s.Render());
    s.Load(0.0f);
    EXPECT_NE(s.GetImage(), nullptr);
    EXPECT_TRUE(s.Render());
}

TEST_F(UISpriteTest, PathPrefersASpriteOfTheSameBaseName)
{
    graphics_->Add("sheet.png", 64, 64);
    graphics_->Add("ui_img/coin.png", 32, 32);
    SpriteSet::Instance().CreateInstance("coin", "sheet.png", 1, 10, false, false, 0, 0, false, -1, false, false, 0,
                                         0, false);
    UISprite s;
    ASSERT_TRUE(s.SetImageFromPath("ui_img/coin.png", false, false));
    EXPECT_EQ(s.name, "coin");
    EXPECT_NE(s.GetInstance(), nullptr);
    ASSERT_TRUE(s.SetImageFromPath("ui_img/other.png", false, false) == false);
}

TEST_F(UISpriteTest, AnimationFollowsFrameTime)
{
    graphics_->Add("grid.png", 400, 100);
    SpriteSet::Instance().CreateInstance("anim", "grid.png", 20, 10, false, false, 0, 0, false, -1, false, false, 5,
                                         4, false);
    UISprite s;
    ASSERT_TRUE(s.Setup("anim"));
    EXPECT_FLOAT_EQ(s.GetFrameTime(), 2.0f);
    EXPECT_TRUE(s.Load(0.35f));
    EXPECT_EQ(s.GetFrame(), 3);
    s.Load(0.0f);  // the rectangle of the current time
    EXPECT_NEAR(s.uv1.x, 0.6f, 1e-6f);
    EXPECT_NEAR(s.uv2.y, 0.25f, 1e-6f);
    s.paused = true;
    s.Load(1.0f);
    EXPECT_EQ(s.GetFrame(), 3);
    s.paused = false;
    EXPECT_FALSE(s.Load(2.0f));  // the loop wrapped
    EXPECT_EQ(s.frameCounter, 1u);
    // One cell: 400 / 5 pixels of 1000 across, 100 / 4 of 500 down.
    math::Vec2 size;
    s.GetSize(size, 2.0f);
    EXPECT_FLOAT_EQ(size.x, 0.16f);
    EXPECT_FLOAT_EQ(size.y, 0.1f);

    UISprite plain;
    EXPECT_FLOAT_EQ(plain.GetFrameTime(), 1.0f);
    EXPECT_EQ(plain.GetFrame(), 0);
    EXPECT_FALSE(plain.Load(0.1f));
}

TEST_F(UISpriteTest, UVInsetAndMirror)
{
    graphics_->Add("p.png", 100, 100);
    UISprite s;
    ASSERT_TRUE(s.Setup("p.png"));
    math::Vec2 a, b;
    s.GetUV(a, b);  // the device wants no inset here
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    s.forceInset = true;
    s.GetUV(a, b);
    EXPECT_FLOAT_EQ(a.x, 0.005f);
    EXPECT_FLOAT_EQ(b.x, 0.995f);
    EXPECT_FLOAT_EQ(a.y, 0.005f);
    s.mirror = true;
    s.GetUV(a, b);
    EXPECT_FLOAT_EQ(a.x, 0.995f);
    EXPECT_FLOAT_EQ(b.x, 0.005f);
    s.inset = false;
    s.GetUV(a, b);
    EXPECT_FLOAT_EQ(a.x, 1.0f);
}

// ---- Drawing -------------------------------------------------------------------------------

TEST_F(UISpriteTest, DrawTakesTheAxisAlignedPathOnlyForWholeTurns)
{
    graphics_->Add("p.png", 100, 100);
    UISprite s;
    ASSERT_TRUE(s.Setup("p.png"));
    s.position = {0.2f, 0.2f};
    s.size = {0.2f, 0.2f};
    s.Render();
    const std::vector<Vertex2D> plain = DrawnVertices();
    ASSERT_EQ(plain.size(), 6u);

    struct Case {
        float rotation;
        bool axisAligned;
    };
    for (const Case c : {Case{0.0f, true}, Case{360.0f, true}, Case{-720.0f, true}, Case{0.5f, false},
                         Case{90.0f, false}, Case{359.995f, false}}) {
        graphics_->ClearCalls();
        s.rotation = c.rotation;
        ASSERT_TRUE(s.Draw());
        const std::vector<Vertex2D> v = DrawnVertices();
        ASSERT_EQ(v.size(), 6u);
        bool same = true;
        float cx = 0.0f, cy = 0.0f;
        for (size_t i = 0; i < 6; ++i) {
            same = same && std::fabs(v[i].x - plain[i].x) < 1e-3f && std::fabs(v[i].y - plain[i].y) < 1e-3f;
            cx += v[i].x / 6.0f;
            cy += v[i].y / 6.0f;
        }
        EXPECT_EQ(same, c.axisAligned) << c.rotation;
        // Turned about the middle of the same rectangle: (0.3 x 1000, 0.3 x 500) pixels.
        float px = 0.0f, py = 0.0f;
        for (const Vertex2D& p : plain) {
            px += p.x / 6.0f;
            py += p.y / 6.0f;
        }
        EXPECT_NEAR(cx, px, 0.01f) << c.rotation;
        EXPECT_NEAR(cy, py, 0.01f) << c.rotation;
        EXPECT_FLOAT_EQ(s.position.x, 0.2f);  // restored after the draw
    }
}

TEST_F(UISpriteTest, BlendStatesAreSetAroundTheDrawAndRestored)
{
    graphics_->Add("p.png", 64, 64);
    UISprite s;
    ASSERT_TRUE(s.Setup("p.png", {-1.0f, -1.0f}, {-1.0f, -1.0f}, true));
    s.size = {0.1f, 0.1f};
    ASSERT_TRUE(s.Render());
    EXPECT_EQ(graphics_->GetBoundImage(0), s.GetImage());
    const std::vector<std::string> names = graphics_->GetCallNames();
    const auto draw = std::find(names.begin(), names.end(), "DrawVertex2D");
    ASSERT_NE(draw, names.end());
    EXPECT_NE(std::find(draw, names.end(), "SetRenderMode"), names.end()) << "additive blend switched back";
}

// A picture drawn from inside its texture samples clamped (a stretched edge takes no texels
// from the opposite edge), and wrapping is back after it; coordinates past the texture's edge
// (a scrolling strip) keep wrapping.
TEST_F(UISpriteTest, APictureInsideItsTextureIsDrawnClamped)
{
    graphics_->Add("p.png", 64, 64);
    const struct {
        math::Vec2 uv1, uv2;
        bool clamped;
    } cases[] = {
        {{0.0f, 0.0f}, {1.0f, 1.0f}, true},
        {{0.25f, 0.0f}, {0.75f, 0.5f}, true},
        {{0.3f, 0.0f}, {1.3f, 1.0f}, false},
        {{-0.2f, 0.0f}, {0.8f, 1.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uv1.x << ".." << c.uv2.x);
        UISprite s;
        ASSERT_TRUE(s.Setup("p.png", c.uv1, c.uv2));
        s.size = {0.1f, 0.1f};
        graphics_->ClearCalls();
        ASSERT_TRUE(s.Render());
        const std::vector<std::string> names = graphics_->GetCallNames();
        const auto draw = std::find(names.begin(), names.end(), "DrawVertex2D");
        ASSERT_NE(draw, names.end());
        const auto wraps = graphics_->FindAll("SetTextureWrap");
        if (!c.clamped) {
            EXPECT_TRUE(wraps.empty());
            continue;
        }
        ASSERT_EQ(wraps.size(), 2u);
        EXPECT_EQ(wraps[0]->ints, (std::vector<int64_t>{0, 0, 0}));
        EXPECT_EQ(wraps[1]->ints, (std::vector<int64_t>{0, 1, 1}));
        EXPECT_LT(std::find(names.begin(), names.end(), "SetTextureWrap"), draw);
        EXPECT_NE(std::find(draw, names.end(), "SetTextureWrap"), names.end());
    }
}

TEST_F(UISpriteTest, TilesCutTheLastColumnAndItsUV)
{
    graphics_->Add("p.png", 100, 100);
    UISprite s;
    ASSERT_TRUE(s.Setup("p.png"));
    const math::Vec2 tile{0.1f, 0.1f};
    ASSERT_TRUE(s.RenderTiled({0.0f, 0.0f}, {0.25f, 0.1f}, &tile));
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);  // one batch
    const std::vector<Vertex2D> v = DrawnVertices();
    ASSERT_EQ(v.size(), 18u);  // two whole tiles and a half one
    EXPECT_NEAR(MinX(v, 12, 6), 200.0f, 0.01f);
    EXPECT_NEAR(MaxU(v, 0, 6), 1.0f, 1e-6f);
    EXPECT_NEAR(MaxU(v, 12, 6), 0.5f, 1e-5f);

    // Tile equal to the area: one plain draw there; tile larger on both axes: clipped to it.
    graphics_->ClearCalls();
    ASSERT_TRUE(s.RenderTiled({0.5f, 0.5f}, {0.6f, 0.6f}, &tile));
    EXPECT_EQ(DrawnVertices().size(), 6u);
    graphics_->ClearCalls();
    const math::Vec2 big{0.2f, 0.2f};
    ASSERT_TRUE(s.RenderTiled({0.0f, 0.0f}, {0.1f, 0.05f}, &big));
    const std::vector<Vertex2D> clipped = DrawnVertices();
    ASSERT_EQ(clipped.size(), 6u);
    EXPECT_NEAR(MaxU(clipped, 0, 6), 0.5f, 1e-5f);
    // Degenerate tiles draw nothing.
    const math::Vec2 none{0.0f, 0.1f};
    EXPECT_FALSE(s.RenderTiled({0.0f, 0.0f}, {0.25f, 0.1f}, &none));
}

TEST_F(UISpriteTest, TilesStopAtTheScratchArray)
{
    graphics_->Add("p.png", 100, 100);
    UISprite s;
    ASSERT_TRUE(s.Setup("p.png"));
    const math::Vec2 tile{0.001f, 0.001f};  // a million tiles asked for
    ASSERT_TRUE(s.RenderTiled({0.0f, 0.0f}, {1.0f, 1.0f}, &tile));
    const auto* draw = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->vertices.size(), 19998u);  // the first tile past 19993 vertices is the last
}

TEST_F(UISpriteTest, ClippedDrawCutsTheUVInProportion)
{
    graphics_->Add("p.png", 100, 100);
    UISprite s;
    ASSERT_TRUE(s.Setup("p.png"));
    s.position = {0.0f, 0.0f};
    s.size = {0.2f, 0.2f};
    ASSERT_TRUE(s.RenderClipped({0.05f, 0.0f}, {1.0f, 0.1f}));
    std::vector<Vertex2D> v = DrawnVertices();
    ASSERT_EQ(v.size(), 6u);
    float minU = 1.0f, maxV = 0.0f;
    for (const Vertex2D& p : v) {
        minU = std::min(minU, p.u);
        maxV = std::max(maxV, p.v);
    }
    EXPECT_NEAR(minU, 0.25f, 1e-5f);
    EXPECT_NEAR(maxV, 0.5f, 1e-5f);
    // Wholly outside: nothing.
    graphics_->ClearCalls();
    EXPECT_FALSE(s.RenderClipped({0.5f, 0.5f}, {1.0f, 1.0f}));
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

// ---- Hit tests -------------------------------------------------------------------------------

TEST_F(UISpriteTest, HitTestBoxEdgesMarginAndRotation)
{
    UISprite s;
    s.position = {0.2f, 0.2f};
    s.size = {0.2f, 0.1f};
    struct Case {
        math::Vec2 point;
        float margin;
        bool hit;
    };
    const Case cases[] = {
        {{0.2f, 0.2f}, 0.0f, true},   // corners included
        {{0.4f, 0.3f}, 0.0f, true},
        {{0.41f, 0.25f}, 0.0f, false},
        {{0.41f, 0.25f}, 0.1f, true},  // half of the 10% margin on each side: 0.01
        {{0.19f, 0.25f}, 0.1f, true},
        {{0.42f, 0.25f}, 0.1f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.HitTest(c.point, false, c.margin), c.hit) << c.point.x << "," << c.point.y << " m" << c.margin;
    }
    // Rotated: the position is the centre. A long sprite turned upright on a wide screen still
    // reaches its ends: 400 x 100 pixels become 100 x 400.
    UISprite r;
    r.position = {0.5f, 0.5f};
    r.size = {0.4f, 0.2f};
    r.rotation = 90.0f;
    EXPECT_TRUE(r.HitTest({0.5f, 0.5f + 0.35f}, true));   // 175 pixels below the centre
    EXPECT_FALSE(r.HitTest({0.5f + 0.15f, 0.5f}, true));  // 150 pixels to the right
}

TEST_F(UISpriteTest, MaskRadiusFindsNearbyOpaquePixels)
{
    AddColumnPicture("ui_img/col.png", 100, 100, 50);
    UISprite s;
    ASSERT_TRUE(s.SetImageFromPath("ui_img/col.png", false, true));
    ASSERT_NE(s.GetHitMask(), nullptr);
    EXPECT_EQ(s.GetHitMask()->GetWidth(), 100);
    s.position = {0.0f, 0.0f};
    // Sprite pixel x maps to mask pixel x + 2; the opaque column is 50.
    struct Case {
        float pixelX;
        float radius;
        bool hit;
    };
    const Case cases[] = {
        {48.5f, 0.0f, true},    // exactly on the column
        {45.5f, 0.0f, false},   // a transparent pixel
        {45.5f, 0.05f, true},   // 3 pixels off, 5 allowed
        {43.5f, 0.05f, true},   // 5 pixels off: the edge of the radius
        {42.5f, 0.05f, false},  // 6 pixels off
        {45.5f, 0.02f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.HitTestMask({c.pixelX / 1000.0f, 0.1f}, false, c.radius), c.hit)
            << c.pixelX << " r" << c.radius;
    }
    EXPECT_FALSE(s.HitTestMask({0.5f, 0.1f}, false, 1.0f));  // outside the box
    s.FreeHitMask();
    EXPECT_FALSE(s.HitTestMask({48.5f / 1000.0f, 0.1f}, false, 0.0f));
}

TEST_F(UISpriteTest, MaskOfAPaddedPictureStopsAtThePicture)
{
    SpriteTestGraphics::Picture p;
    p.textureWidth = 128;
    p.textureHeight = 64;
    p.imageWidth = 100;
    p.imageHeight = 50;
    p.argb.assign(128 * 64, 0xFF000000u);
    graphics_->pictures["pad.png"] = p;
    UISprite s;
    ASSERT_TRUE(s.Setup("pad.png"));  // keeps the picture's own rectangle
    ASSERT_TRUE(s.BuildHitMask());
    EXPECT_EQ(s.GetHitMask()->GetWidth(), 100);
    EXPECT_EQ(s.GetHitMask()->GetHeight(), 50);
    // From a path the rectangle is the whole texture, and so is the mask.
    UISprite whole;
    ASSERT_TRUE(whole.SetImageFromPath("pad.png", false, true));
    EXPECT_EQ(whole.GetHitMask()->GetWidth(), 128);
}

// A sprite that had a hit mask gets one of its new picture when the picture changes, by either
// way of setting it; one without a mask gets none.
TEST_F(UISpriteTest, AMaskFollowsAChangeOfPicture)
{
    AddColumnPicture("ui_img/col_a.png", 100, 100, 50);
    AddColumnPicture("ui_img/col_b.png", 64, 64, 20);
    const struct {
        const char* how;
        bool masked;
    } cases[] = {{"SetImage", true}, {"Setup", true}, {"SetImage", false}, {"Setup", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.masked ? " with a mask" : " without a mask"));
        UISprite s;
        ASSERT_TRUE(s.SetImageFromPath("ui_img/col_a.png", false, c.masked));
        ASSERT_EQ(s.GetHitMask() != nullptr, c.masked);
        if (std::string(c.how) == "SetImage") {
            s.SetImage("ui_img/col_b.png");
        } else {
            ASSERT_TRUE(s.Setup("ui_img/col_b.png"));
        }
        if (!c.masked) {
            EXPECT_EQ(s.GetHitMask(), nullptr);
            continue;
        }
        const AlphaMask* mask = s.GetHitMask();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->GetWidth(), 64);
        EXPECT_EQ(mask->GetHeight(), 64);
        EXPECT_TRUE(mask->TestPixel(20, 10));
        EXPECT_FALSE(mask->TestPixel(50, 10));
    }
}

} // namespace
