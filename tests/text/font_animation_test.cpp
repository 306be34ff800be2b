// Glyph animations driven the way a font drives them: quads handed to ApplyToGlyph in drawing
// order, and Update with chosen frame times.
#include "text/font_animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Six vertices of a glyph quad in the font's corner order: bottom-left, top-left, bottom-right,
// top-right, bottom-right, top-left.
struct Quad {
    Vertex2D v[6];
    Quad(float x0, float y0, float x1, float y1)
    {
        const float xs[6] = {x0, x0, x1, x1, x1, x0};
        const float ys[6] = {y1, y0, y1, y0, y1, y0};
        for (int i = 0; i < 6; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
        }
    }
};

std::unique_ptr<FontAnimGlyphBase> Make(const std::string& kind, const std::string& params, const std::u16string& text)
{
    std::unique_ptr<FontAnimGlyphBase> anim(dynamic_cast<FontAnimGlyphBase*>(FontAnimation::Create(kind, params)));
    EXPECT_NE(anim, nullptr) << kind;
    if (!anim) return anim;
    anim->SetText(text);
    anim->Init();
    return anim;
}

// Draws glyph i of a row of 10-pixel glyphs at y 100..120 and answers its quad after the step.
Quad Draw(FontAnimation& anim, int i)
{
    Quad q(10.0f * i, 100.0f, 10.0f * i + 10.0f, 120.0f);
    int count = 6;
    anim.ApplyToGlyph(nullptr, nullptr, nullptr, 0, i, q.v, count);
    EXPECT_EQ(count, 6);
    return q;
}

void DrawAll(FontAnimation& anim, int n)
{
    for (int i = 0; i < n; ++i) Draw(anim, i);
}

TEST(FontAnimationTest, GlyphsWaitInTurnAndTheLastPlaysAfterItsWait)
{
    auto anim = Make("bounce", "", u"abcde");
    DrawAll(*anim, 5);
    ASSERT_EQ(anim->GetGlyphOrder().size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(anim->GetGlyphOrder()[k]->delay.duration, 0.132f * k, 1e-6f) << k;

    // The last glyph: unchanged until 0.528 s, lifted half-way through its 0.33 s, back at the end.
    const float step = 0.011f;
    float now = 0.0f;
    auto advanceTo = [&](float t) {
        while (now + step <= t + 1e-6f) {
            anim->Update(step);
            now += step;
        }
    };
    advanceTo(0.5f);
    EXPECT_FLOAT_EQ(Draw(*anim, 4).v[0].y, 120.0f);
    advanceTo(0.528f + 0.165f + 0.011f);
    EXPECT_NEAR(Draw(*anim, 4).v[0].y, 112.0f, 0.3f) << "8 pixels at the top of the bounce";
    EXPECT_FLOAT_EQ(Draw(*anim, 0).v[0].y, 120.0f) << "the first has long finished";
}

TEST(FontAnimationTest, InvertStaggersFromTheEndOfTheText)
{
    struct Case {
        std::u16string text;
        int drawn;
        std::vector<float> waits; // in units of delay * time
    };
    const Case cases[] = {
        {u"abcde", 5, {4, 3, 2, 1, 0}},
        {u"", 3, {0, 0, 0}},
        {u"ab", 4, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto anim = Make("drop", "invert", c.text);
        DrawAll(*anim, c.drawn);
        for (int k = 0; k < c.drawn; ++k) {
            EXPECT_NEAR(anim->GetGlyphOrder()[k]->delay.duration, 0.132f * c.waits[k], 1e-6f) << k;
        }
    }
}

TEST(FontAnimationTest, WaitingGlyphsAreHiddenByDropAndFlipsOnly)
{
    struct Case {
        const char* kind;
        bool hidden;
    };
    for (const Case& c : {Case{"bounce", false}, Case{"scale", false}, Case{"drop", true}, Case{"flip_h", true},
                          Case{"flip_v", true}}) {
        SCOPED_TRACE(c.kind);
        auto anim = Make(c.kind, "", u"ab");
        Draw(*anim, 0);
        Draw(*anim, 1);
        anim->Update(0.01f); // the first glyph's wait (0) runs out, the second's does not
        const Quad first = Draw(*anim, 0);
        const Quad second = Draw(*anim, 1);
        EXPECT_EQ(second.v[0].color == 0u, c.hidden);
        EXPECT_EQ(second.v[3].x, 20.0f);
        EXPECT_EQ(first.v[0].color, 0xFFFFFFFFu) << "a glyph whose turn came is drawn";
        // Reversed glyphs are drawn while they wait.
        auto reversed = Make(c.kind, "reverse", u"ab");
        Draw(*reversed, 0);
        EXPECT_EQ(Draw(*reversed, 1).v[0].color, 0xFFFFFFFFu);
    }
}

TEST(FontAnimationTest, EffectsAtTheEndOfAGlyph)
{
    struct Case {
        const char* kind;
        const char* params;
        float x[2], y[2]; // vertices 0 (bottom-left) and 3 (top-right) after the effect has run out
    };
    const Case cases[] = {
        {"bounce", "", {0, 10}, {120, 100}},
        {"bounce", "reverse", {0, 10}, {120, 100}}, // reverse changes nothing
        {"drop", "", {0, 10}, {120, 100}},
        {"drop", "reverse", {0, 10}, {0, 0}},       // collapsed on the top edge
        {"scale", "", {-1, 11}, {122, 98}},         // 1.2 times about the centre (5, 110)
        {"scale", "scale[2]", {-5, 15}, {130, 90}},
        {"flip_h", "reverse", {5, 5}, {120, 100}},  // folded onto its centre line
        {"flip_v", "reverse", {0, 10}, {120, 120}}, // folded onto its bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.params);
        auto anim = Make(c.kind, std::string(c.params) + ",norepeat", u"a");
        Draw(*anim, 0);
        for (int i = 0; i < 40; ++i) anim->Update(0.011f);
        const Quad q = Draw(*anim, 0);
        EXPECT_NEAR(q.v[0].x, c.x[0], 1e-4f);
        EXPECT_NEAR(q.v[3].x, c.x[1], 1e-4f);
        EXPECT_NEAR(q.v[0].y, c.y[0], 1e-4f);
        EXPECT_NEAR(q.v[3].y, c.y[1], 1e-4f);
    }
}

TEST(FontAnimationTest, ScaleKeepsTheFirstBoxAndRestsAtNormalSizeDuringTheRepeatDelay)
{
    auto anim = Make("scale", "time[0.1]", u"a");
    Draw(*anim, 0);
    for (int i = 0; i < 11; ++i) anim->Update(0.01f);
    // Drawn 100 pixels further right: still scaled about the first centre (5, 110).
    Quad moved(100.0f, 100.0f, 110.0f, 120.0f);
    int count = 6;
    anim->ApplyToGlyph(nullptr, nullptr, nullptr, 0, 0, moved.v, count);
    EXPECT_NEAR(moved.v[0].x, 5.0f + 95.0f * 1.2f, 1e-3f);

    // Every glyph done: a restart is asked for, then the glyphs wait again and the repeat delay runs.
    for (int i = 0; i < 5 && anim->GetRepeatDelay().remaining < 0.0f; ++i) anim->Update(0.01f);
    EXPECT_GE(anim->GetRepeatDelay().remaining, 0.0f);
    EXPECT_FLOAT_EQ(Draw(*anim, 0).v[3].x, 10.0f);
    EXPECT_FALSE(anim->IsFinished());
}

TEST(FontAnimationTest, RepeatFlagsDependOnTheKind)
{
    struct Case {
        const char* kind;
        const char* params;
        bool repeats;
    };
    const Case cases[] = {
        {"bounce", "", true},          {"bounce", "repeat", true},  {"bounce", "norepeat", false},
        {"scale", "norepeat", false},  {"drop", "", false},         {"drop", "repeat", true},
        {"drop", "norepeat", false},   {"flip_h", "repeat", true},  {"flip_v", "", false},
    };
    for (const Case& c : cases) {
        auto anim = Make(c.kind, c.params, u"a");
        EXPECT_EQ(anim->Repeats(), c.repeats) << c.kind << " " << c.params;
    }
}

TEST(FontAnimationTest, DelaysBeforeTheFirstCycleAndBetweenCycles)
{
    struct Case {
        const char* params;
        float startRemaining; // below 0: no start delay
        float repeatDuration;
    };
    const Case cases[] = {
        {"", -1.0f, 1.0f},
        {"startdelay[0]", -1.0f, 1.0f},
        {"startdelay[-2]", -1.0f, 1.0f},
        {"startdelay[0.5], repeatdelay[0.25]", 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        auto anim = Make("bounce", c.params, u"a");
        EXPECT_FLOAT_EQ(anim->GetStartDelay().remaining, c.startRemaining);
        EXPECT_FLOAT_EQ(anim->GetRepeatDelay().duration, c.repeatDuration);
        EXPECT_LT(anim->GetRepeatDelay().remaining, 0.0f);
    }

    // During the start delay the glyphs do not move on.
    auto anim = Make("bounce", "startdelay[0.05], time[0.1]", u"a");
    Draw(*anim, 0);
    anim->Update(0.04f);
    EXPECT_FLOAT_EQ(anim->GetGlyphOrder()[0]->counter.remaining, 0.1f);
    anim->Update(0.02f); // the start delay runs out
    anim->Update(0.01f); // the glyph's wait (0) runs out
    anim->Update(0.05f);
    EXPECT_NEAR(anim->GetGlyphOrder()[0]->counter.remaining, 0.05f, 1e-6f);
}

TEST(FontAnimationTest, RunOnceKindsFinishWhenEveryGlyphHasPlayed)
{
    auto anim = Make("drop", "time[0.1], delay[1]", u"ab");
    EXPECT_FALSE(anim->IsFinished());
    for (int i = 0; i < 50; ++i) anim->Update(0.01f);
    EXPECT_FALSE(anim->IsFinished()) << "a text never drawn never finishes";
    DrawAll(*anim, 2);
    for (int i = 0; i < 30 && !anim->IsFinished(); ++i) anim->Update(0.01f);
    EXPECT_TRUE(anim->IsFinished());
}

TEST(FontAnimationTest, ANewTextStartsTheGlyphsAfreshButACaseChangeDoesNot)
{
    auto anim = Make("bounce", "", u"Hello");
    DrawAll(*anim, 5);
    anim->SetText(u"Hello");
    anim->SetText(u"HELLO");
    EXPECT_EQ(anim->GetGlyphOrder().size(), 5u);
    EXPECT_EQ(anim->GetText(), u"HELLO");
    anim->SetText(u"Help!");
    EXPECT_TRUE(anim->GetGlyphOrder().empty());
    EXPECT_EQ(anim->FindGlyphState(0), nullptr);
}

TEST(FontAnimationTest, RegistryMakesTheFiveKindsByName)
{
    for (const char* kind : {"bounce", "DROP", "scale", "flip_h", "Flip_V"}) {
        std::unique_ptr<FontAnimation> anim(FontAnimation::Create(kind, "time[1]"));
        ASSERT_NE(anim, nullptr) << kind;
        EXPECT_EQ(anim->GetParameters(), "time[1]");
    }
    EXPECT_EQ(FontAnimation::Create("spin", ""), nullptr);
    std::unique_ptr<FontAnimation> h(FontAnimation::Create("flip_h", ""));
    std::unique_ptr<FontAnimation> v(FontAnimation::Create("flip_v", ""));
    EXPECT_TRUE(dynamic_cast<FontAnimFlip&>(*h).horizontal);
    EXPECT_FALSE(dynamic_cast<FontAnimFlip&>(*v).horizontal);
}

} // namespace
