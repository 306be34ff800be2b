// Score numbers (motion styles, fading, the set's tick and drawing) and floating texts (rise,
// fade, waiting behind overlapping texts).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scene/vfx/sfx_score.h"
#include "scene/vfx/vfx_system.h"
#include "support/test_support.h"
#include "text/fake_font.h"
#include "text/font_manager.h"
#include "ui/widget_env.h"

namespace {

// The alpha is the top byte, so an unsigned shift by 24 leaves just that, in 0 to 255: 0xFF00FF00
// gives 255.
uint32_t SFXScoreAlpha(num::ColorARGB colour) { return colour >> 24; }

// A system that counts the numbers that end.
class SFXScoreCountingSystem : public vfx::VFXSystem {
public:
    explicit SFXScoreCountingSystem(vfx::VFXSystemData* data) : VFXSystem(data) {}
    // Keeps the numbers in the order their ends are reported, so a test can check the order and
    // that no end comes twice.
    void OnNumberDone(int32_t number) override { done.push_back(number); }
    std::vector<int32_t> done;
};

// A font that records where and in which colour it was asked to draw.
class SFXScoreFont : public FakeFont {
public:
    struct Draw {
        std::u16string text;
        math::Vec2 position;
        num::ColorARGB colour;
    };
    // Overriding this one overload would hide the others of FakeFont from callers of this type;
    // the using line below brings them back. The second vector and the integers are dropped, as no
    // test reads them.
    void DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2&, int32_t,
                  num::ColorARGB colour, int32_t = 0) override
    {
        draws.push_back({text, position, colour});
    }
    using FakeFont::DrawText;
    // Grows with each Render, so the tests clear it before the Render they want to look at.
    std::vector<Draw> draws;
};

class SFXScoreTest : public widgetenv::WidgetEnv {
protected:
    // The settings file has to exist before LoadData reads it. An empty table is enough, because
    // the tests load or fill their number and text sets themselves.
    void SetUp() override
    {
        WidgetEnv::SetUp();
        Write(vfx::VFXSystemData::kFileName, "SpecialFX = {}");
        data.LoadData();
    }
    // The font manager is one object for the whole process, so without this reset a font added by
    // one test would still be there for the next.
    void TearDown() override
    {
        FontManager::GetInstance().ResetForTests();
        WidgetEnv::TearDown();
    }
    // The parent folder is made first, because names such as "fx/score.lua" lie in a folder that a
    // fresh data root need not have.
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(data_.File(name)).parent_path());
        testsupport::WriteText(data_.File(name), text);
    }
    // Makes "testfont" a recording font; answers it.
    SFXScoreFont* MakeFont()
    {
        auto* font = new SFXScoreFont;
        // The factory answers the object made above whatever face it is asked for. It is set
        // before the font is added, so that whichever call first needs the face gets the recording
        // font.
        FontManager::GetInstance().SetFreetypeFactoryForTests([font](const std::string&) { return font; });
        FontManager::GetInstance().AddFreetypeFont("testfont", "face", 10, 20, false, false, 400, 0, 0);
        return static_cast<SFXScoreFont*>(FontManager::GetInstance().GetFont("testfont"));
    }

    // Held by the fixture so that it outlives the systems the tests make on the stack, which are
    // given a pointer to it.
    vfx::VFXSystemData data;
};

TEST_F(SFXScoreTest, MotionStylesMoveAndSizeTheNumberOverItsLife)
{
    struct Case {
        int32_t style;
        // Seconds spent in place before styles 2 and 3 travel. With 1 of a life of 2, the number
        // is halfway at 1.5 s: (1.5 - 1) / (2 - 1) = 0.5. With 0, it is at 0.5 / 2 = 0.25 after
        // half a second.
        float popTime;
        float elapsed;  // of a life of 2
        float x;        // from 0 to 1
        float scale;
    };
    // p is elapsed time over life. In style 1 the size at p 0.25 is 3 - (0.25 - 0.2) / 0.3, about
    // 2.83, and the place at p 0.5 is (0.5 - 0.3) / 0.7, about 0.29, as the travel fills the last
    // 70 percent. The sines take 3.14 and not a closer pi: at the end this adds about 0.0016 to
    // the size, far more than the tolerance of 1e-5.
    const Case cases[] = {
        {0, 1.0f, 0.5f, 0.25f, std::sin(0.25f * 3.14f) + 0.5f},
        {0, 1.0f, 1.0f, 0.5f, std::sin(0.5f * 3.14f) + 0.5f},  // the largest size, 1.5, at half life
        {0, 1.0f, 2.0f, 1.0f, std::sin(3.14f) + 0.5f},          // 0.5 on the target
        {1, 1.0f, 0.2f, 0.0f, 1.5f},                            // p 0.1: swelling, still at the start
        {1, 1.0f, 0.5f, 0.0f, 3.0f - 0.05f / 0.3f},             // p 0.25
        {1, 1.0f, 1.0f, 0.2f / 0.7f, 2.0f},                     // p 0.5: travelling
        {1, 1.0f, 2.0f, 1.0f, 1.5f},
        {2, 1.0f, 0.5f, 0.0f, std::sin(0.5f * 3.14f) + 0.5f},   // popping in place
        {2, 1.0f, 1.5f, 0.5f, 0.5f},
        {2, 0.0f, 0.5f, 0.25f, 0.5f},                           // no pop: travels at once
        {3, 1.0f, 1.5f, 0.5f, 0.5f},
        {7, 1.0f, 1.0f, 0.0f, 0.0f},                            // unknown style: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + " at " + std::to_string(c.elapsed));
        vfx::NumberFXEntry entry;
        entry.motionStyle = c.style;
        entry.popTime = c.popTime;
        // Start and target differ by exactly 1 in x and not at all in y, so current.x is the
        // travelled share itself.
        entry.Start(42, 2, {0.0f, 0.5f}, {1.0f, 0.5f}, 2.0f, false);
        // One update covers the whole elapsed time, so a single large step has to land in the
        // right phase without passing through the earlier ones.
        entry.Update(c.elapsed);
        EXPECT_NEAR(entry.current.x, c.x, 1e-5f);
        EXPECT_NEAR(entry.scale, c.scale, 1e-5f);
    }
}

TEST_F(SFXScoreTest, StyleThreeFadesWhileItTravelsAndFadeKeepsFullAlphaForThirtyPercent)
{
    vfx::NumberFXEntry travelling;
    travelling.motionStyle = 3;
    // popTime keeps its default here. That 1.5 s of 2 is halfway through the second phase means
    // the first one lasts 1 s.
    travelling.Start(1, 1, {0.0f, 0.0f}, {1.0f, 0.0f}, 2.0f, false);
    travelling.Update(0.5f);
    EXPECT_EQ(SFXScoreAlpha(travelling.colour), 255u);
    travelling.Update(1.0f);  // halfway through the second phase
    // Half of 255 is 127.5, and the fraction is cut off, not rounded up.
    EXPECT_EQ(SFXScoreAlpha(travelling.colour), 127u);

    struct Case {
        float elapsed;  // of a life of 1
        uint32_t alpha;
    };
    // After 30 percent of the life the alpha falls in a straight line over the other 70: at 0.65
    // it is 255 * 0.35 / 0.7, cut to 127, and at 0.99 it is 255 * 0.01 / 0.7 = 3.6, cut to 3.
    const Case cases[] = {{0.0f, 255u}, {0.29f, 255u}, {0.65f, 127u}, {0.99f, 3u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        vfx::NumberFXEntry entry;
        entry.Start(1, 1, {0.0f, 0.0f}, {1.0f, 0.0f}, 1.0f, true);
        // The first case skips the update, so it checks the colour a number has straight after
        // Start.
        if (c.elapsed > 0.0f) entry.Update(c.elapsed);
        EXPECT_EQ(SFXScoreAlpha(entry.GetColor()), c.alpha);
        // GetColor reads the flag when it is called: clearing it brings full alpha back without
        // another update.
        entry.fade = false;
        EXPECT_EQ(SFXScoreAlpha(entry.GetColor()), 255u);
    }
}

TEST_F(SFXScoreTest, TheSetStartsFreeEntriesAndReportsEachEndOnce)
{
    SFXScoreCountingSystem system(&data);
    vfx::NumberFXSet& set = *system.GetNumberSet();
    set.Allocate(2);
    EXPECT_TRUE(set.StartNumber(10, {0.5f, 0.5f}, {0.5f, 0.0f}));
    EXPECT_TRUE(set.StartNumber(20, {0.5f, 0.5f}, {0.5f, 0.0f}));
    // Both entries are taken, so the third start is refused outright and not queued: 30 does not
    // turn up among the ended numbers below.
    EXPECT_FALSE(set.StartNumber(30, {0.5f, 0.5f}, {0.5f, 0.0f}));
    EXPECT_EQ(set.GetActiveCount(), 2);
    EXPECT_FLOAT_EQ(set.GetEntry(0)->timeLeft, 1.0f);  // the set's life
    EXPECT_FLOAT_EQ(set.GetEntry(0)->spinA, 1.0f);
    EXPECT_GE(set.GetEntry(0)->spinB, 0.0f);
    EXPECT_LE(set.GetEntry(0)->spinB, 6.28f);

    system.Tick(0.5f);
    EXPECT_TRUE(system.done.empty());
    // The two halves use up the life of 1 exactly, and that already ends a number; it need not be
    // exceeded. Both ends reach OnNumberDone in the order of the entries.
    system.Tick(0.5f);
    EXPECT_EQ(system.done, (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(set.GetActiveCount(), 0);
    system.Tick(0.5f);
    EXPECT_EQ(system.done.size(), 2u);
    // An ended entry is free again.
    EXPECT_TRUE(set.StartNumber(30, {0.5f, 0.5f}, {0.5f, 0.0f}));
    // The search for a free entry finds the first one again, and its old number 10 is overwritten.
    EXPECT_EQ(set.GetEntry(0)->number, 30);
}

TEST_F(SFXScoreTest, NumbersAreDrawnInTheMainPassAndSkippedOffScreen)
{
    graphics_->Add("fx/digits.png", 512, 32);
    // On the 1024 x 512 base a glyph is 0.03125 * 1024 = 32 by 0.0625 * 512 = 32 pixels. The
    // Coords lie 0.0625 apart, which is also 32 pixels of the 512 wide image.
    Write("fx/score.lua", R"(
System = { BaseWidth = 1024, BaseHeight = 512 }
Number = { Image = "fx/digits.png", Size = { 0.03125, 0.0625 },
           Coords = { 0, 0.0625, 0.125, 0.1875, 0.25, 0.3125, 0.375, 0.4375, 0.5, 0.5625, 0.625, 0.6875, 0.75, 0.8125 } }
)");
    vfx::VFXSystem system(&data);
    vfx::NumberFXSet& set = *system.GetNumberSet();
    ASSERT_TRUE(set.Load("fx/score.lua", 4));
    ASSERT_TRUE(set.StartNumber(123, {0.5f, 0.5f}, {0.5f, 0.5f}));
    // Start and target are the same point, two screen widths to the right, so the motion cannot
    // carry this number into view.
    ASSERT_TRUE(set.StartNumber(7, {2.0f, 0.5f}, {2.0f, 0.5f}));  // off screen
    EXPECT_EQ(set.GetEntry(0)->digits, 3);
    system.Tick(0.5f);  // style 0 at half life: size 1.5

    graphics_->ClearCalls();
    system.RenderMain({0.0f, 0.0f}, 1.0f);
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    const RecordingGraphics::Call* draw = graphics_->FindLast("DrawVertex2D");
    // Three glyphs of two triangles each make 3 * 6 = 18 vertices; the number off screen would
    // have added six more.
    ASSERT_EQ(draw->vertices.size(), 18u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*draw);
    // Placed at the number's point less one glyph; glyphs 32 x 32 pixels grown by 1.5.
    EXPECT_NEAR(box.x0, 512.0f - 32.0f, 0.5f);
    EXPECT_NEAR(box.y0, 256.0f - 32.0f, 0.5f);
    // 32 * 1.5 = 48 pixels a glyph. The corner above is set back by the ungrown 32, so the size of
    // the moment does not shift it.
    EXPECT_NEAR(box.y1 - box.y0, 48.0f, 0.5f);
    EXPECT_NEAR(box.x1 - box.x0, 3.0f * 48.0f, 0.5f);

    // Nothing is drawn without live numbers.
    system.Tick(1.0f);
    graphics_->ClearCalls();
    system.RenderMain({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

TEST_F(SFXScoreTest, NumbersFillingTheSharedArrayAreDrawnInBatches)
{
    graphics_->Add("fx/digits.png", 512, 32);
    // Very small glyphs, all at the middle of the screen, so that no number is skipped and the
    // vertex count depends on the digits alone.
    Write("fx/score.lua", R"(
System = { BaseWidth = 1024, BaseHeight = 512 }
Number = { Image = "fx/digits.png", Size = { 0.001, 0.001 },
           Coords = { 0, 0.0625, 0.125, 0.1875, 0.25, 0.3125, 0.375, 0.4375, 0.5, 0.5625, 0.625, 0.6875, 0.75, 0.8125 } }
)");
    vfx::VFXSystem system(&data);
    vfx::NumberFXSet& set = *system.GetNumberSet();
    ASSERT_TRUE(set.Load("fx/score.lua", 400));
    // 400 numbers of 9 glyphs (with two separators): 54 vertices each, 21600 in all.
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(set.StartNumber(1234567, {0.5f, 0.5f}, {0.5f, 0.5f}));
    ASSERT_EQ(set.GetEntry(0)->digits, 9);
    system.Tick(0.1f);
    graphics_->ClearCalls();
    set.Render({0.0f, 0.0f}, 1.0f);
    const std::vector<const RecordingGraphics::Call*> draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    // The first batch stops before the array would be full: 370 numbers fit below 20000.
    EXPECT_EQ(draws[0]->vertices.size(), 370u * 54u);
    // 370 numbers take 19980 vertices and one more would need 20034, so a number is not split
    // between draws. The 30 left over never fill the array and need a last draw after the loop.
    EXPECT_EQ(draws[1]->vertices.size(), 30u * 54u);
}

TEST_F(SFXScoreTest, TextsRiseAndFadeOverTheirLife)
{
    SFXScoreFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    vfx::VFXSystem system(&data);
    vfx::SimpleTextSFX set(&system, "testfont", 2.0f, 4, true);
    ASSERT_EQ(set.GetFont(), font);
    ASSERT_TRUE(set.StartText(u"+10", {0.5f, 0.5f}, 0xFF00FF00u, false));
    // The size is taken from the entry and not written out, so the expected places below hold
    // whatever the font measures.
    const math::Vec2 size = set.GetEntry(0)->size;
    EXPECT_GT(size.x, 0.0f);

    struct Case {
        float step;
        float rise;  // of the rise speed
        uint32_t alpha;
    };
    // The steps add up to 0, 1 and 1.5 s of a life of 2. The rise is that share of the speed 0.1,
    // and the alpha is what remains of 255: 127.5 and 63.75, both cut down.
    const Case cases[] = {{0.0f, 0.0f, 255u}, {1.0f, 0.5f, 127u}, {0.5f, 0.75f, 63u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rise);
        set.Tick(c.step);
        font->draws.clear();
        set.Render({0.0f, 0.0f}, 1.0f);
        ASSERT_EQ(font->draws.size(), 1u);
        EXPECT_NEAR(font->draws[0].position.x, 0.5f - size.x * 0.5f, 1e-5f);
        // y grows downwards, so rising subtracts. The text is centred on its point, hence half its
        // size is taken off as well.
        EXPECT_NEAR(font->draws[0].position.y, 0.5f - 0.1f * c.rise - size.y * 0.5f, 1e-5f);
        EXPECT_EQ(SFXScoreAlpha(font->draws[0].colour), c.alpha);
        // Fading may change the top byte only; red, green and blue stay as they were given.
        EXPECT_EQ(font->draws[0].colour & 0xFFFFFFu, 0x00FF00u);
    }
    set.Tick(0.6f);
    EXPECT_EQ(set.GetActiveCount(), 0);
    font->draws.clear();
    set.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(font->draws.empty());

    // Fade style 1: in, hold, out.
    set.fadeStyle = 1;
    // These are changed while no text is live, and the text started below runs with them.
    set.fadeIn = 0.5f;
    set.hold = 0.5f;
    set.life = 1.0f;
    ASSERT_TRUE(set.StartText(u"+10", {0.5f, 0.5f}, 0xFFFFFFFFu, false));
    // The steps add up again: 0.25 s is half of the fade in, 0.75 s lies in the hold from 0.5 to
    // 1, and 1.5 s is halfway down the second that follows. So the life counts only the part after
    // the hold.
    const struct {
        float step;
        uint32_t alpha;
    } fades[] = {{0.25f, 127u}, {0.5f, 255u}, {0.75f, 127u}};
    for (const auto& f : fades) {
        set.Tick(f.step);
        font->draws.clear();
        set.Render({0.0f, 0.0f}, 1.0f);
        ASSERT_EQ(font->draws.size(), 1u);
        EXPECT_EQ(SFXScoreAlpha(font->draws[0].colour), f.alpha);
    }
}

TEST_F(SFXScoreTest, AWaitingTextStaysHiddenAndDoesNotAgeWhileItOverlapsAVisibleOne)
{
    SFXScoreFont* font = MakeFont();
    vfx::VFXSystem system(&data);
    vfx::SimpleTextSFX set(&system, "testfont", 1.0f, 4, false);
    // Both sets draw with the same recording font, so its list has to be cleared before either of
    // them is rendered.
    vfx::SimpleTextSFX other(&system, "testfont", 1.0f, 4, false);
    ASSERT_TRUE(set.StartText(u"first", {0.5f, 0.5f}, 0xFFFFFFFFu, false));
    ASSERT_TRUE(set.StartText(u"second", {0.5f, 0.5f}, 0xFFFFFFFFu, true));
    // A text of another set is not in the way.
    ASSERT_TRUE(other.StartText(u"elsewhere", {0.9f, 0.9f}, 0xFFFFFFFFu, false));
    ASSERT_TRUE(other.StartText(u"alone", {0.5f, 0.5f}, 0xFFFFFFFFu, true));

    set.Tick(0.5f);
    font->draws.clear();
    set.Render({0.0f, 0.0f}, 1.0f);
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].text, u"first");
    EXPECT_TRUE(set.GetEntry(1)->waiting);
    // Half a second has passed for the set, yet the hidden text still has its whole life of 1 s.
    EXPECT_FLOAT_EQ(set.GetEntry(1)->timer.remaining, 1.0f);

    set.Tick(0.6f);  // the first ends
    font->draws.clear();
    set.Render({0.0f, 0.0f}, 1.0f);
    ASSERT_EQ(font->draws.size(), 1u);
    EXPECT_EQ(font->draws[0].text, u"second");
    EXPECT_FALSE(set.GetEntry(1)->waiting);
    set.Tick(0.5f);
    // Its life starts to run once it is shown, so the text gets its full second on screen.
    EXPECT_FLOAT_EQ(set.GetEntry(1)->timer.remaining, 0.5f);

    font->draws.clear();
    other.Render({0.0f, 0.0f}, 1.0f);
    // This set was never ticked, and its waiting text is drawn all the same: with nothing in the
    // way it needs no Tick first.
    EXPECT_EQ(font->draws.size(), 2u);
}

TEST_F(SFXScoreTest, OverlapsCountsTouchingEdgesAndIgnoresHiddenTexts)
{
    vfx::VFXSystem system(&data);
    vfx::SimpleTextSFX set(&system, "nofont", 1.0f, 3, false);
    EXPECT_EQ(set.GetFont(), nullptr);
    // Position is then the top left corner, so a covers 0 to 0.1 on both axes and the cases below
    // can be read off directly.
    set.centred = false;
    ASSERT_TRUE(set.StartText(u"a", {0.0f, 0.0f}, 0xFFFFFFFFu, false));
    ASSERT_TRUE(set.StartText(u"b", {0.0f, 0.0f}, 0xFFFFFFFFu, false));
    vfx::SimpleTextSFX::TextEntry* a = set.GetEntry(0);
    vfx::SimpleTextSFX::TextEntry* b = set.GetEntry(1);
    // There is no font to measure with, so the sizes are set by hand.
    a->size = {0.1f, 0.1f};
    b->size = {0.1f, 0.1f};
    struct Case {
        math::Vec2 at;
        bool overlaps;
    };
    const Case cases[] = {
        {{0.05f, 0.05f}, true}, {{0.1f, 0.1f}, true}, {{0.1f, 0.0f}, true},  // edges touching count
        {{0.2f, 0.2f}, false},  {{-0.1f, -0.1f}, true}, {{0.0f, 0.1001f}, false},
    };
    for (const Case& c : cases) {
        b->position = c.at;
        EXPECT_EQ(set.Overlaps(a, {0.0f, 0.0f}, 1.0f), c.overlaps) << c.at.x << ", " << c.at.y;
    }
    b->position = {0.05f, 0.05f};
    // A waiting text is not on screen and so cannot be in the way. The same place counted as an
    // overlap above while b was visible.
    b->waiting = true;
    EXPECT_FALSE(set.Overlaps(a, {0.0f, 0.0f}, 1.0f));
    EXPECT_FALSE(set.Overlaps(nullptr, {0.0f, 0.0f}, 1.0f));
    // Without a font nothing is drawn, but the texts still age.
    set.Render({0.0f, 0.0f}, 1.0f);
    set.Tick(1.5f);
    EXPECT_EQ(set.GetActiveCount(), 1);  // the waiting one stands still
}

} // namespace
