/*
 * Tests pictures placed inside text by tags such as sprite(coin). The manager finds the kind by
 * the tag's name, the kind looks the picture up and answers a size for layout, and drawing then
 * uses what that size request put into the cache, so GetSize has to come before Draw. The fixture
 * rebuilds the three kinds in the global manager for each test, which also drops remembered
 * sprites and failures.
 */
#include "ui/font_custom_sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "sprite_fixture.h"
#include "support/test_support.h"
#include "text/fake_font.h"

namespace {

using testsupport::ScopedLogCapture;

// On a 1000 x 500 screen the fake font is 20 pixels high: normalised height 0.04.
class FontCustomSpriteTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        FontCustomDrawManager::GetInstance().Clear();
        ui::RegisterInlineSpriteKinds();
    }
    void TearDown() override
    {
        // Clear the kinds first, while the sprite set and the Graphics behind their cached sprites
        // still exist; the base TearDown empties the one and destroys the other.
        FontCustomDrawManager::GetInstance().Clear();
        SpriteFixture::TearDown();
    }

    math::Vec2 Size(const std::string& tag) { return FontCustomDrawManager::GetInstance().GetSize(&font_, tag); }

    FakeFont font_;
};

TEST_F(FontCustomSpriteTest, KindsAreRegisteredByName)
{
    FontCustomDrawManager& manager = FontCustomDrawManager::GetInstance();
    EXPECT_EQ(manager.GetCount(), 3u);
    std::string parameter;
    // A kind that is missing or of another class gives null here, which the ASSERT below catches
    // before the pointers are used.
    auto* flat = dynamic_cast<FontCustomSpriteObj*>(manager.Find("fsprite(x)", parameter));
    auto* fixed = dynamic_cast<FontCustomSpriteObj*>(manager.Find("FXSPRITE(x)", parameter));
    auto* plain = dynamic_cast<FontCustomSpriteObj*>(manager.Find("sprite(x)", parameter));
    ASSERT_TRUE(flat && fixed && plain);
    EXPECT_TRUE(flat->IsFlat() && !flat->IsFixedSize());
    EXPECT_TRUE(fixed->IsFlat() && fixed->IsFixedSize());
    EXPECT_TRUE(!plain->IsFlat() && !plain->IsFixedSize());
    // Registering again replaces, it does not add.
    ui::RegisterInlineSpriteKinds();
    EXPECT_EQ(manager.GetCount(), 3u);
}

TEST_F(FontCustomSpriteTest, SizesFollowTheFontOrTheirOwnHalvedToFit)
{
    // Line space raises the limit for fxsprite to 44 but leaves the font height of 20 that the
    // other two kinds scale to. A 20 x 100 picture becomes 4 x 20 as fsprite; as fxsprite it is
    // halved twice, 100 to 50 to 25. A height of exactly 44 stays, 46 becomes 23.
    font_.lineSpace = 2;
    struct Case {
        const char* tag;
        uint32_t w, h;  // the picture in pixels
        float outW, outH;
    };
    const Case cases[] = {
        // As high as the font, the aspect kept: 0.02 x 0.04 screen -> 20 x 20; 0.04 x 0.04 -> 40 x 20.
        {"sprite(coin)", 20, 20, 20.0f, 20.0f},
        {"sprite(wide)", 40, 20, 40.0f, 20.0f},
        {"fsprite(tall)", 20, 100, 4.0f, 20.0f},
        // Own size, halved while above 2 x (20 + 2) = 44 pixels.
        {"fxsprite(coin)", 20, 20, 20.0f, 20.0f},
        {"fxsprite(tall)", 20, 100, 5.0f, 25.0f},
        {"fxsprite(edge)", 30, 44, 30.0f, 44.0f},
        {"fxsprite(over)", 30, 46, 15.0f, 23.0f},
    };
    for (const Case& c : cases) {
        // Cuts the name out of the tag: sprite(coin) gives "coin)" here, and the next line drops
        // the closing bracket.
        const std::string param = std::string(c.tag).substr(std::string(c.tag).find('(') + 1);
        const std::string name = param.substr(0, param.size() - 1);
        graphics_->Add(name + ".png", c.w, c.h);
        ui::SpriteSet::Instance().CreateInstance(name, name + ".png", 1, 10, false, false, 0, 0, false, -1, false,
                                                 false, 0, 0, false);
        const math::Vec2 size = Size(c.tag);
        EXPECT_NEAR(size.x, c.outW, 1e-3f) << c.tag;
        EXPECT_NEAR(size.y, c.outH, 1e-3f) << c.tag;
    }
}

TEST_F(FontCustomSpriteTest, UnknownKindsAndNamesTakeNoRoom)
{
    graphics_->Add("coin.png", 20, 20);
    for (const char* tag : {"sprite", "sprite()", "nosuchkind(coin)", "sprite(nothing)", ""}) {
        const math::Vec2 size = Size(tag);
        EXPECT_EQ(size.x, 0.0f) << tag;
        EXPECT_EQ(size.y, 0.0f) << tag;
    }
    // This name does resolve, as the next check shows, so the zero comes from the missing font
    // alone.
    EXPECT_EQ(FontCustomDrawManager::GetInstance().GetSize(nullptr, "sprite(coin.png)").x, 0.0f);
    // A plain picture file works as a name too.
    EXPECT_NEAR(Size("sprite(coin.png)").y, 20.0f, 1e-3f);
}

TEST_F(FontCustomSpriteTest, FailedNamesStayFailedUntilTheKindsAreRebuilt)
{
    EXPECT_EQ(Size("sprite(late)").y, 0.0f);
    graphics_->Add("late.png", 20, 20);
    ui::SpriteSet::Instance().CreateInstance("late", "late.png", 1, 10, false, false, 0, 0, false, -1, false, false,
                                             0, 0, false);
    // The picture exists by now, but the kind remembers the name as failed and does not look
    // again; new kind objects start without that memory.
    EXPECT_EQ(Size("sprite(late)").y, 0.0f);
    ui::RegisterInlineSpriteKinds();
    EXPECT_NEAR(Size("sprite(late)").y, 20.0f, 1e-3f);
}

TEST_F(FontCustomSpriteTest, DrawFillsTheQuadsUVAndColours)
{
    graphics_->Add("coin.png", 20, 20);
    ui::SpriteSet::Instance().CreateInstance("coin", "coin.png", 1, 10, false, false, 0, 0, false, -1, false, false,
                                             0, 0, false);
    struct Case {
        const char* tag;
        uint32_t colour;  // what the vertices carry afterwards, from a red half-faded text
    };
    // The plain kind keeps the text's colour, while the two flat kinds turn it white and keep its
    // alpha: 0x80FF0000 becomes 0x80FFFFFF.
    const Case cases[] = {{"sprite(coin)", 0x80FF0000u}, {"fsprite(coin)", 0x80FFFFFFu}, {"fxsprite(coin)", 0x80FFFFFFu}};
    for (const Case& c : cases) {
        ASSERT_GT(Size(c.tag).y, 0.0f);  // layout puts the sprite into the cache first
        Vertex2D v[6];
        for (int i = 0; i < 6; ++i) {
            v[i].x = 10.0f * static_cast<float>(i);
            v[i].y = 4.0f;
            v[i].color = 0x80FF0000u;
        }
        // Forget earlier draws, so that FindLast cannot return the quad of the previous tag.
        graphics_->ClearCalls();
        FontCustomDrawManager::GetInstance().Draw(&font_, c.tag, v);
        const auto* draw = graphics_->FindLast("DrawVertex2D");
        ASSERT_NE(draw, nullptr) << c.tag;
        ASSERT_EQ(draw->vertices.size(), 6u);
        // Bottom-left, top-left, bottom-right, top-right, bottom-right, top-left.
        const float us[6] = {0, 0, 1, 1, 1, 0};
        const float vs[6] = {1, 0, 1, 0, 1, 0};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(draw->vertices[static_cast<size_t>(i)].u, us[i]) << c.tag << " " << i;
            EXPECT_EQ(draw->vertices[static_cast<size_t>(i)].v, vs[i]) << c.tag << " " << i;
            EXPECT_EQ(draw->vertices[static_cast<size_t>(i)].color, c.colour) << c.tag;
        }
        EXPECT_NE(graphics_->GetBoundImage(0), nullptr);
    }
    // A 2D output scale divides the positions.
    gfx::SetGlobalScale(2.0f);
    Vertex2D v[6];
    v[2].x = 50.0f;
    // The vertices are changed in place, so the caller's own array shows the result: 50 / 2 = 25.
    FontCustomDrawManager::GetInstance().Draw(&font_, "sprite(coin)", v);
    EXPECT_FLOAT_EQ(v[2].x, 25.0f);
    // Not measured yet: nothing drawn.
    graphics_->ClearCalls();
    FontCustomDrawManager::GetInstance().Draw(&font_, "sprite(other)", v);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

TEST_F(FontCustomSpriteTest, ManagerLeftWithObjectsComplainsWhenDestroyed)
{
    ScopedLogCapture log;
    {
        FontCustomDrawManager manager;
        manager.Register(new FontCustomSpriteObj, false);
        // The manager already holds this kind and the second argument is false, so the newcomer is
        // refused.
        EXPECT_FALSE(manager.Register(new FontCustomSpriteObj, false));
    }
    EXPECT_TRUE(log.Contains("FontCustomDrawManager wasn't shutdown properly!!"));
    // The first message is still captured here and would make the last check fail.
    log.Clear();
    {
        FontCustomDrawManager manager;
        manager.Register(new FontCustomFlatSpriteObj, false);
        manager.Clear();
    }
    EXPECT_FALSE(log.Contains("shutdown properly"));
}

} // namespace
