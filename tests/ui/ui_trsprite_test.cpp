/*
 * Checks how a TrSprite gets its corners, picks a picture and turns both into draw calls. Most
 * tests register pictures on the fixture's graphics double, drive one sprite, then read back the
 * recorded loads, render states and vertices. Corners are in screen units, and the expected values
 * assume a screen of 1000 by 500 pixels. The language, the pixel offsets and the sprite set are
 * shared between sprites, so tests that use them run on the fixture. The recording grows with each
 * call, so tests clear it before checking that something was not drawn.
 */
#include "ui/ui_trsprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image.h"
#include "sprite_fixture.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace {

using testsupport::ScopedLogCapture;
using ui::SpriteInstance;
using ui::SpriteSet;
using ui::TrSprite;
using ui::UIManager;

class TrSpriteTest : public SpriteFixture {
protected:
    // The language and the pixel offsets outlive a test. Left as they were, they would change the
    // picture paths and shift the vertices of whichever test runs next.
    void TearDown() override
    {
        UIManager::Instance().SetLanguage(UIManager::kDefaultLanguage);
        gfx::SetPixelOffsets(0, 0);
        SpriteFixture::TearDown();
    }

    // Returns a copy of the vertices of the latest draw, so the result can be kept and compared
    // after further draws. It is empty when nothing was drawn, so check the size before indexing.
    std::vector<Vertex2D> Drawn() const
    {
        const auto* call = graphics_->FindLast("DrawVertex2D");
        return call ? call->vertices : std::vector<Vertex2D>{};
    }

    // Puts a sprite into the shared set under the given name. Callers add the file to graphics_
    // first and only borrow the returned pointer: the set keeps the sprite, and ClearInstances
    // ends its use.
    SpriteInstance* MakeSetSprite(const std::string& name, const std::string& file)
    {
        return SpriteSet::Instance().CreateInstance(name, file, 1, 10, false, false, 0, 0, false, -1, false, false,
                                                    0, 0, false);
    }
};

using Corners = std::array<math::Vec2, 4>;

// Corner indices run 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left. The label tells table
// rows apart, since they all fail on the same line. The comparison allows for rounding because
// most setters compute corners by adding or subtracting.
void ExpectCorners(const TrSprite& s, const Corners& want, const std::string& label)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.GetCorner(i).x, want[i].x) << label << " corner " << i;
        EXPECT_FLOAT_EQ(s.GetCorner(i).y, want[i].y) << label << " corner " << i;
    }
}

// ---- Shape, colour, UV ---------------------------------------------------------------------------

TEST(TrSpriteShape, SettersPlaceTheCornersClockwiseFromTopLeft)
{
    struct Case {
        const char* label;
        // A function rather than plain values, so a row can make several calls, as the moved one
        // does.
        std::function<void(TrSprite&)> set;
        Corners want;
    };
    // The setters read their second argument differently. SetRect takes a size, so 0.1 + 0.3 gives
    // the right edge 0.4; SetBox takes the opposite corner, 0.4 itself; SetCentered takes half
    // sizes, so 0.5 with 0.1 spans 0.4 to 0.6.
    const Case cases[] = {
        {"rect", [](TrSprite& s) { s.SetRect({0.1f, 0.2f}, {0.3f, 0.4f}); },
         {{{0.1f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.6f}, {0.1f, 0.6f}}}},
        {"box", [](TrSprite& s) { s.SetBox({0.1f, 0.2f}, {0.4f, 0.6f}); },
         {{{0.1f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.6f}, {0.1f, 0.6f}}}},
        {"centred", [](TrSprite& s) { s.SetCentered({0.5f, 0.5f}, {0.1f, 0.2f}); },
         {{{0.4f, 0.3f}, {0.6f, 0.3f}, {0.6f, 0.7f}, {0.4f, 0.7f}}}},
        {"corners", [](TrSprite& s) { s.SetCorners({0.1f, 0.1f}, {0.5f, 0.2f}, {0.6f, 0.9f}, {0.0f, 0.8f}); },
         {{{0.1f, 0.1f}, {0.5f, 0.2f}, {0.6f, 0.9f}, {0.0f, 0.8f}}}},
        {"moved down",
         [](TrSprite& s) {
             s.SetCorners({0.1f, 0.1f}, {0.5f, 0.2f}, {0.6f, 0.9f}, {0.0f, 0.8f});
             // Adds to the y of all four corners and leaves x alone: 0.1 becomes 0.15 and 0.9
             // becomes 0.95. The uneven shape shows that the corners are moved, not rebuilt as a
             // rectangle.
             s.MoveY(0.05f);
         },
         {{{0.1f, 0.15f}, {0.5f, 0.25f}, {0.6f, 0.95f}, {0.0f, 0.85f}}}},
    };
    for (const Case& c : cases) {
        TrSprite s;
        c.set(s);
        ExpectCorners(s, c.want, c.label);
    }
}

TEST(TrSpriteShape, StartsVisibleWhiteOnTheUnitUVWithoutImage)
{
    TrSprite s;
    EXPECT_TRUE(s.IsVisible());
    ExpectCorners(s, {}, "new");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.GetCornerColor(i), 0xFFFFFFFFu);
    EXPECT_EQ(s.GetUV0().x, 0.0f);
    EXPECT_EQ(s.GetUV0().y, 0.0f);
    EXPECT_EQ(s.GetUV1().x, 1.0f);
    EXPECT_EQ(s.GetUV1().y, 1.0f);
    EXPECT_EQ(s.GetImage(), nullptr);
    EXPECT_TRUE(s.GetImageName().empty());
    // Being visible is not enough to draw: without a picture, Draw reports false.
    EXPECT_FALSE(s.Draw());
}

// ---- Choosing the image ----------------------------------------------------------------------------

TEST_F(TrSpriteTest, SetupTakesPictureFlagsColourAndUV)
{
    graphics_->Add("ui_img/bar.png", 100, 50);
    TrSprite s;
    // One corner gets a different colour first, to show that Setup repaints all four.
    s.SetCornerColor(2, 0xFF00FF00u);
    // Choosing a picture resets the UV to the picture's own rectangle, so the UV given here holds
    // only if Setup applies it after the picture.
    s.Setup("ui_img/bar.png", true, true, false, 1, 0x80FF0000u, {0.25f, 0.5f}, {0.75f, 1.0f});
    ASSERT_NE(s.GetImage(), nullptr);
    // No set sprite has this name, so the picture came from the file and there is no instance
    // behind it.
    EXPECT_EQ(s.GetInstance(), nullptr);
    EXPECT_EQ(s.GetImageName(), "ui_img/bar.png");
    // 100 of 1000 pixels across, 50 of 500 down.
    EXPECT_FLOAT_EQ(s.GetImageSize().x, 0.1f);
    EXPECT_FLOAT_EQ(s.GetImageSize().y, 0.1f);
    EXPECT_TRUE(s.IsAdditive());
    EXPECT_TRUE(s.GetMipmapFiltering());
    EXPECT_FALSE(s.IsVisible());
    EXPECT_EQ(s.GetAlphaTest(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.GetCornerColor(i), 0x80FF0000u) << i;
    EXPECT_FLOAT_EQ(s.GetUV0().x, 0.25f);
    EXPECT_FLOAT_EQ(s.GetUV0().y, 0.5f);
    EXPECT_FLOAT_EQ(s.GetUV1().x, 0.75f);
    EXPECT_FLOAT_EQ(s.GetUV1().y, 1.0f);
}

TEST_F(TrSpriteTest, LanguageMarkNamesOnePicturePerLanguage)
{
    graphics_->Add("ui_img/German/title.png", 64, 64);
    graphics_->Add("ui_img/English/title.png", 32, 32);
    ASSERT_TRUE(UIManager::Instance().SetLanguage("German"));
    TrSprite s;
    // The ### is replaced by the current language before the lookup. The resulting path is
    // searched for in the sprite set first and loaded as a file only when no sprite has it.
    s.SetImage("ui_img/###/title.png");
    ASSERT_NE(s.GetImage(), nullptr);
    EXPECT_EQ(graphics_->loads.back(), "ui_img/German/title.png");
    EXPECT_EQ(s.GetImageName(), "ui_img/###/title.png");  // the name as given, for a reload

    // A language that is not a plain word never reaches the path: the folder stays a word.
    ASSERT_TRUE(UIManager::Instance().SetLanguage("English"));
    // A refused name returns false and leaves English in force, which the next load confirms.
    EXPECT_FALSE(UIManager::Instance().SetLanguage("../secret"));
    s.SetImage("ui_img/###/title.png");
    EXPECT_EQ(graphics_->loads.back(), "ui_img/English/title.png");

    // A sprite-set sprite of that exact path wins over the file.
    graphics_->Add("sheet.png", 64, 32);
    // The sprite is registered under the finished path, without the mark, so it is found only if
    // the language is filled in before the set is searched.
    SpriteInstance* sprite = MakeSetSprite("ui_img/English/title.png", "sheet.png");
    ASSERT_NE(sprite, nullptr);
    // Counted after the sprite is made, so that the load of its own sheet is not mistaken for one
    // by SetImage.
    const size_t loads = graphics_->loads.size();
    s.SetImage("ui_img/###/title.png");
    EXPECT_EQ(s.GetInstance(), sprite);
    EXPECT_EQ(s.GetImage(), sprite->image);
    EXPECT_EQ(graphics_->loads.size(), loads);  // the set's picture was loaded with the sprite
    // The sheet is 64 by 32 pixels: 64 / 1000 and 32 / 500 both give 0.064.
    EXPECT_FLOAT_EQ(s.GetImageSize().x, 0.064f);
    EXPECT_FLOAT_EQ(s.GetImageSize().y, 0.064f);
}

TEST_F(TrSpriteTest, PictureBringsItsOwnRectangleWithoutTheTexturePadding)
{
    // A 32 x 24 picture lands in a 32 x 32 texture: the bottom quarter is padding.
    struct Case {
        const char* label;
        // A picture size of 0 means the picture fills the texture; the expected size below then
        // falls back to the texture's.
        uint32_t textureW, textureH, pictureW, pictureH;
        float u1, v1;
    };
    const Case cases[] = {
        {"padded down", 32, 32, 32, 24, 1.0f, 0.75f},
        {"padded across", 128, 64, 100, 64, 100.0f / 128.0f, 1.0f},
        {"padded both ways", 64, 64, 40, 33, 40.0f / 64.0f, 33.0f / 64.0f},
        {"unpadded", 64, 32, 0, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = std::string(c.label) + ".png";
        graphics_->Add(name, c.textureW, c.textureH, c.pictureW, c.pictureH);
        TrSprite s;
        // A leftover UV from before, which SetImage has to replace with the picture's rectangle.
        s.SetUV({0.2f, 0.2f}, {0.4f, 0.4f});
        s.SetImage(name);
        ASSERT_NE(s.GetImage(), nullptr);
        EXPECT_FLOAT_EQ(s.GetUV0().x, 0.0f);
        EXPECT_FLOAT_EQ(s.GetUV0().y, 0.0f);
        EXPECT_FLOAT_EQ(s.GetUV1().x, c.u1);
        EXPECT_FLOAT_EQ(s.GetUV1().y, c.v1);
        // The size is the picture's, in screen units (1000 x 500 pixels).
        const float w = static_cast<float>(c.pictureW ? c.pictureW : c.textureW);
        const float h = static_cast<float>(c.pictureH ? c.pictureH : c.textureH);
        EXPECT_FLOAT_EQ(s.GetImageSize().x, w / 1000.0f);
        EXPECT_FLOAT_EQ(s.GetImageSize().y, h / 500.0f);
        s.SetRect({0.1f, 0.1f}, {0.2f, 0.2f});
        ASSERT_TRUE(s.Draw());
        const std::vector<Vertex2D> v = Drawn();
        // Must stop the test on failure, since vertex 4 is read next.
        ASSERT_EQ(v.size(), 6u);
        EXPECT_FLOAT_EQ(v[4].u, c.u1);  // bottom-right
        EXPECT_FLOAT_EQ(v[4].v, c.v1);
    }

    // A sprite-set sprite brings its frame's rectangle, not the whole sheet.
    graphics_->Add("sheet.png", 64, 64, 48, 40);
    SpriteInstance* sprite = MakeSetSprite("framed", "sheet.png");
    ASSERT_NE(sprite, nullptr);
    TrSprite s;
    s.SetImage("framed");
    ASSERT_EQ(s.GetInstance(), sprite);
    math::Vec2 uv0, uv1;
    sprite->GetFrameUV(0, uv0, uv1);
    // Makes sure the frame really is smaller than the texture. Otherwise the comparisons below
    // would also pass for a sprite that used the whole sheet.
    EXPECT_LT(uv1.x, 1.0f);
    EXPECT_LT(uv1.y, 1.0f);
    EXPECT_FLOAT_EQ(s.GetUV0().x, uv0.x);
    EXPECT_FLOAT_EQ(s.GetUV0().y, uv0.y);
    EXPECT_FLOAT_EQ(s.GetUV1().x, uv1.x);
    EXPECT_FLOAT_EQ(s.GetUV1().y, uv1.y);
}

TEST_F(TrSpriteTest, EmptyNameAndReleaseDropThePictureButNotTheSetsSprite)
{
    graphics_->Add("coin.png", 64, 64);
    SpriteInstance* coin = MakeSetSprite("coin", "coin.png");
    ASSERT_NE(coin, nullptr);
    TrSprite s;
    s.SetImage("coin");
    ASSERT_EQ(s.GetInstance(), coin);
    // Lets go of the picture and its name. A set sprite is only borrowed, so it and its image must
    // survive for other users of the set.
    s.Release();
    EXPECT_EQ(s.GetImage(), nullptr);
    EXPECT_TRUE(s.GetImageName().empty());
    EXPECT_NE(coin->image, nullptr);  // only forgotten
    EXPECT_NE(SpriteSet::Instance().Peek("coin"), nullptr);

    graphics_->Add("own.png", 16, 16);
    s.SetImage("own.png");
    ASSERT_NE(s.GetImage(), nullptr);
    // An empty name acts like Release, here on a picture the sprite loaded itself.
    s.SetImage("");
    EXPECT_EQ(s.GetImage(), nullptr);
    EXPECT_TRUE(s.GetImageName().empty());
    EXPECT_FALSE(s.Draw());
}

TEST_F(TrSpriteTest, MissingPictureIsLoggedAndDrawsNothing)
{
    graphics_->Add("ok.png", 16, 16);
    ScopedLogCapture log;
    TrSprite s;
    s.SetRect({0.1f, 0.1f}, {0.2f, 0.2f});
    // Loaded first so that the failing load has a picture to drop. Keeping it would show the wrong
    // picture under a name that was never loaded.
    s.SetImage("ok.png");
    s.SetImage("ui_img/none.png");
    EXPECT_TRUE(log.Contains("Unable to load image ui_img/none.png into the TrSprite"));
    EXPECT_EQ(s.GetImage(), nullptr);  // the earlier picture is gone too
    EXPECT_TRUE(s.GetImageName().empty());
    EXPECT_FALSE(s.Draw());
    EXPECT_FALSE(s.DrawPerspective(1.0f));
    EXPECT_EQ(graphics_->FindLast("DrawVertex2D"), nullptr);
}

TEST_F(TrSpriteTest, SpriteOfAClearedSetIsNeverTouched)
{
    graphics_->Add("coin.png", 64, 64);
    MakeSetSprite("coin", "coin.png");
    TrSprite s;
    s.SetRect({0.1f, 0.1f}, {0.2f, 0.2f});
    s.SetImage("coin");
    // Proves that the rectangle and picture can be drawn, so the later false can come only from
    // clearing the set.
    ASSERT_TRUE(s.Draw());
    // No call tells s that its sprite is gone. It has to find out for itself before reading the
    // picture, or it would follow a dead pointer.
    SpriteSet::Instance().ClearInstances();
    EXPECT_EQ(s.GetImage(), nullptr);
    EXPECT_FALSE(s.Draw());
}

TEST_F(TrSpriteTest, MovingHandsTheOwnedPictureOver)
{
    graphics_->Add("own.png", 16, 16);
    TrSprite a;
    a.SetImage("own.png");
    Image* image = a.GetImage();
    std::vector<TrSprite> held;
    // The same pointer must turn up in the new sprite, which rules out a reload. The source must
    // give it up, or two sprites would own one picture.
    held.push_back(std::move(a));
    EXPECT_EQ(held[0].GetImage(), image);
    EXPECT_EQ(held[0].GetImageName(), "own.png");
    EXPECT_EQ(a.GetImage(), nullptr);  // NOLINT(bugprone-use-after-move): the source is left empty
}

// ---- Drawing -----------------------------------------------------------------------------------

TEST_F(TrSpriteTest, DrawBuildsTwoTrianglesFromTheCornersInPixels)
{
    graphics_->Add("p.png", 64, 64);
    // Different offsets with opposite signs, so that mixing up the axes or the sign shows.
    gfx::SetPixelOffsets(3, -2);
    TrSprite s;
    s.SetImage("p.png");
    s.SetCorners({0.1f, 0.2f}, {0.5f, 0.1f}, {0.6f, 0.8f}, {0.0f, 0.9f});
    // A separate colour for each corner shows which corner a vertex was built from.
    const num::ColorARGB colours[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    for (int i = 0; i < 4; ++i) s.SetCornerColor(i, colours[i]);
    s.SetUV({0.1f, 0.2f}, {0.9f, 0.8f});
    ASSERT_TRUE(s.Draw());
    const std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(graphics_->FindLast("DrawVertex2D")->ints.back(), gfx::PRIM_TRIANGLELIST);

    // Vertex order: bottom-left, top-left, top-right, top-right, bottom-right, bottom-left.
    struct Want {
        int corner;
        float u, v;
    };
    // Corners 0 and 3 take u from the first UV point, 0 and 1 take v from it; the rest comes from
    // the second. For vertex 0, corner 3 at (0.0, 0.9) lands at x = 0 * 1000 + 3 = 3 and y = 0.9 *
    // 500 - 2 = 448.
    const Want want[6] = {{3, 0.1f, 0.8f}, {0, 0.1f, 0.2f}, {1, 0.9f, 0.2f},
                          {1, 0.9f, 0.2f}, {2, 0.9f, 0.8f}, {3, 0.1f, 0.8f}};
    for (size_t i = 0; i < 6; ++i) {
        const math::Vec2& c = s.GetCorner(want[i].corner);
        EXPECT_FLOAT_EQ(v[i].x, c.x * 1000.0f + 3.0f) << i;
        EXPECT_FLOAT_EQ(v[i].y, c.y * 500.0f - 2.0f) << i;
        EXPECT_EQ(v[i].z, 0.0f) << i;
        EXPECT_EQ(v[i].rhw, 0.5f) << i;
        EXPECT_EQ(v[i].color, colours[want[i].corner]) << i;
        EXPECT_FLOAT_EQ(v[i].u, want[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, want[i].v) << i;
    }

    s.SetVisible(false);
    // Without this, FindLast would return the draw made while the sprite was still visible.
    graphics_->ClearCalls();
    EXPECT_FALSE(s.Draw());
    EXPECT_EQ(graphics_->FindLast("DrawVertex2D"), nullptr);
}

TEST_F(TrSpriteTest, PerspectiveRhwFollowsEachEdgeHeight)
{
    graphics_->Add("p.png", 64, 64);
    TrSprite s;
    s.SetImage("p.png");

    // A trapezoid: the left edge 0.4 high, the right one 0.2.
    s.SetCorners({0.1f, 0.1f}, {0.5f, 0.2f}, {0.5f, 0.4f}, {0.1f, 0.5f});
    // The rhw is the edge height divided by the depth scale: 0.4 / 2 = 0.2 on the left and 0.2 / 2
    // = 0.1 on the right.
    ASSERT_TRUE(s.DrawPerspective(2.0f));
    std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Follows the vertex order of Draw: vertices 0, 1 and 5 come from corners 3, 0 and 3, which
    // are on the left edge.
    const bool left[6] = {true, true, false, false, false, true};
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(v[i].rhw, left[i] ? 0.2f : 0.1f) << i;

    // A rectangle draws as Draw does, with one rhw for all.
    s.SetRect({0.1f, 0.1f}, {0.4f, 0.3f});
    ASSERT_TRUE(s.Draw());
    const std::vector<Vertex2D> flat = Drawn();
    // The scale is chosen to match the fixed rhw of Draw: the height 0.3 divided by 0.6 is 0.5.
    ASSERT_TRUE(s.DrawPerspective(0.6f));
    v = Drawn();
    ASSERT_EQ(v.size(), flat.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_FLOAT_EQ(v[i].x, flat[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, flat[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].u, flat[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, flat[i].v) << i;
        EXPECT_FLOAT_EQ(v[i].rhw, 0.5f) << i;
    }

    // No depth scale: no infinite rhw reaches the device.
    graphics_->ClearCalls();
    // The scale is a divisor, so zero is refused with false before anything is drawn.
    EXPECT_FALSE(s.DrawPerspective(0.0f));
    EXPECT_EQ(graphics_->FindLast("DrawVertex2D"), nullptr);
}

TEST_F(TrSpriteTest, BlendFilteringAndAlphaTestAroundTheDraw)
{
    graphics_->Add("p.png", 64, 64);
    TrSprite s;
    s.SetRect({0.1f, 0.1f}, {0.2f, 0.2f});
    s.Setup("p.png", true, true, true, 1, 0xFFFFFFFFu, {0.0f, 0.0f}, {1.0f, 1.0f});
    // Drops what was recorded so far, so the draw found below is the one made by this Draw call.
    graphics_->ClearCalls();
    ASSERT_TRUE(s.Draw());
    EXPECT_EQ(graphics_->GetBoundImage(0), s.GetImage());

    const auto& calls = graphics_->GetCalls();
    // Splits the recording into the calls before and after the draw. The iterator points into that
    // recording, so it is used only until the next ClearCalls.
    const auto draw = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "DrawVertex2D"; });
    ASSERT_NE(draw, calls.end());
    // Looks for a call with exactly these arguments between from and to, leaving out to itself. A
    // match shows on which side of the draw a switch happened.
    auto has = [](auto from, auto to, const char* name, std::vector<int64_t> ints) {
        return std::find_if(from, to, [&](const auto& c) { return c.name == name && c.ints == ints; }) != to;
    };
    EXPECT_TRUE(has(calls.begin(), draw, "SetRenderMode", {gfx::RM_DESTBLEND, gfx::BLEND_ONE}));
    EXPECT_TRUE(has(calls.begin(), draw, "SetTexStage", {0, gfx::TSS_MIPFILTER, gfx::TA_TEXTURE_ALT}));
    // The mip filter is switched back after the draw, so that it does not carry over to whatever
    // is drawn next.
    EXPECT_TRUE(has(draw, calls.end(), "SetTexStage", {0, gfx::TSS_MIPFILTER, gfx::TA_DIFFUSE_ALT}));
    EXPECT_NE(graphics_->GetRenderMode(gfx::RM_DESTBLEND), gfx::BLEND_ONE);
    // The sprite's alpha test holds during the draw, after the additive switch turned it off.
    const auto lastAlphaTest = std::find_if(std::make_reverse_iterator(draw), calls.rend(), [](const auto& c) {
        return c.name == "SetRenderMode" && c.ints.front() == gfx::RM_ALPHATEST;
    });
    ASSERT_NE(lastAlphaTest, calls.rend());
    EXPECT_EQ(lastAlphaTest->ints.back(), 1);

    // Plain sprite: no blend or filtering switches at all.
    s.SetAdditive(false);
    s.SetMipmapFiltering(false);
    s.SetAlphaTest(0);
    graphics_->ClearCalls();
    ASSERT_TRUE(s.Draw());
    EXPECT_EQ(graphics_->FindLast("SetTexStage"), nullptr);
    EXPECT_EQ(graphics_->GetRenderMode(gfx::RM_ALPHATEST), 0);
}

} // namespace
