/*
 * Tests the global sprite set: how grid, clip and flip settings become texture coordinates, how
 * sprites files and the binary cache fill the set, and when pictures are loaded. Records come in
 * through CreateInstance, AddSet or LoadCache; Find returns one and loads its picture if needed,
 * while Peek returns it untouched. Pictures come from the recording Graphics, whose list of loads
 * shows what was asked for and in which order. The set, its language and its lazy switch are
 * global, so the fixture resets them around each test and starts with eager loading.
 */
#include "ui/sprite_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "sprite_fixture.h"
#include "support/test_support.h"

namespace {

using testsupport::ScopedLogCapture;
using ui::SpriteInstance;
using ui::SpriteSet;

class SpriteSetTest : public SpriteFixture {};

// ---- Grid, frame time and clips --------------------------------------------------------------

TEST_F(SpriteSetTest, FrameRectanglesFollowTheGridOrderAndTime)
{
    graphics_->Add("grid.png", 240, 120);  // unpadded
    struct Case {
        const char* what;
        int32_t frames, rate, gridU, gridV;
        bool reverse;
        float seconds;
        float u0, v0, u1, v1;
        int32_t columns, rows, frameCount;
    };
    // The frame is seconds x rate rounded down, wrapped by the count. In row order, frame 3 of a 5
    // x 4 grid is column 3, row 0 and covers u 3/5 to 4/5. In column order the row count divides
    // instead: frame 4 of 3 x 2 is column 4 / 2 = 2, row 4 % 2 = 0, and frame 1 is column 0, row
    // 1. Reversed, frame 0 of 4 becomes 3, the bottom right cell.
    const Case cases[] = {
        // 20 frames at 10 per second: a 2-second cycle, frame 3 at 0.35 s (row order).
        {"row order", 20, 10, 5, 4, false, 0.35f, 0.6f, 0.0f, 0.8f, 0.25f, 5, 4, 20},
        // Negative count: frames run down the columns; frame 4 of a 3 x 2 grid is column 2, row 0.
        {"column order", -6, 10, 3, 2, false, 0.45f, 2.0f / 3.0f, 0.0f, 1.0f, 0.5f, 3, 2, 6},
        {"column order row 1", -6, 10, 3, 2, false, 0.15f, 0.0f, 0.5f, 1.0f / 3.0f, 1.0f, 3, 2, 6},
        // Reversed: frame 0 shows the last cell.
        {"reverse", 4, 10, 2, 2, true, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 2, 2, 4},
        // No grid: the frames become one row (one column in column order).
        {"no grid", 8, 10, 0, 0, false, 0.1f, 0.125f, 0.0f, 0.25f, 1.0f, 8, 1, 8},
        {"no grid, column order", -8, 10, 0, 0, false, 0.1f, 0.0f, 0.125f, 1.0f, 0.25f, 1, 8, 8},
        // Too small a grid: the count is cut to the cells.
        {"count cut", 8, 10, 2, 2, false, 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 2, 2, 4},  // frame 5 of 4 is 1
        // Past the end wraps.
        {"wraps", 4, 10, 4, 1, false, 0.5f, 0.25f, 0.0f, 0.5f, 1.0f, 4, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteSet& set = SpriteSet::Instance();
        // The cases share the name g, and the set holds one record per name, so the previous one
        // has to go first.
        set.Clear();
        SpriteInstance* s = set.CreateInstance("g", "grid.png", c.frames, c.rate, false, false, 0, 0, false, -1,
                                               false, c.reverse, c.gridU, c.gridV, false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->columns, c.columns);
        EXPECT_EQ(s->rows, c.rows);
        EXPECT_EQ(s->frameCount, c.frameCount);
        math::Vec2 a, b;
        s->GetUVAtTime(c.seconds, a, b);
        // The exact cell edges are expected, without the texel inset the fixture sets: half a
        // texel of 240 is about 0.002, far above the tolerance.
        EXPECT_NEAR(a.x, c.u0, 1e-5f);
        EXPECT_NEAR(a.y, c.v0, 1e-5f);
        EXPECT_NEAR(b.x, c.u1, 1e-5f);
        EXPECT_NEAR(b.y, c.v1, 1e-5f);
    }
}

TEST_F(SpriteSetTest, TooSmallAGridIsReportedAndOneByOneIsWidened)
{
    graphics_->Add("grid.png", 64, 64);
    ScopedLogCapture log;
    SpriteSet& set = SpriteSet::Instance();
    set.CreateInstance("wide", "grid.png", 8, 10, false, false, 0, 0, false, -1, false, false, 0, 0, false);
    EXPECT_FALSE(log.Contains("SpriteC or GridU/GridV are incorrect!"));
    // Eight frames do not fit the 2 x 2 = 4 cells, so this is reported. The 0 x 0 grid above is no
    // error, because it becomes 8 x 1.
    set.CreateInstance("cut", "grid.png", 8, 10, false, false, 0, 0, false, -1, false, false, 2, 2, false);
    EXPECT_TRUE(log.Contains("Error: grid.png SpriteC or GridU/GridV are incorrect!"));
    // Exactly enough cells is fine.
    log.Clear();
    set.CreateInstance("exact", "grid.png", 4, 10, false, false, 0, 0, false, -1, false, false, 2, 2, false);
    EXPECT_FALSE(log.Contains("incorrect"));
}

TEST_F(SpriteSetTest, ClipsAndPaddingSetTheUsableAreaWithTheirMessages)
{
    struct Case {
        const char* what;
        uint32_t texW, texH, imgW, imgH;
        int32_t clipX, clipY;
        bool localized;
        float uMax, vMax;
        const char* message;  // expected in the log, or "" for none of the clip messages
    };
    // Usable width is (picture - clip) / texture, so 100 wide with clip 10 in a 128 texture gives
    // 90 / 128, and height works alike. A negative clip, or one that reaches the full size, is
    // reported and ignored, which leaves 1.0; a localised sprite reports the latter but keeps it,
    // so 64 of 64 leaves 0. The half-size warning starts exactly at half: 32 of 64 warns, 31 does
    // not.
    const Case cases[] = {
        {"padded picture", 128, 64, 100, 50, 0, 0, false, 100.0f / 128.0f, 50.0f / 64.0f, ""},
        {"clip plus padding", 128, 64, 100, 50, 10, 4, false, 90.0f / 128.0f, 46.0f / 64.0f, ""},
        {"negative clip", 64, 32, 0, 0, -5, 0, false, 1.0f, 1.0f, "Error: p.png ClipX is negative!"},
        {"negative clip y", 64, 32, 0, 0, 0, -1, false, 1.0f, 1.0f, "Error: p.png ClipY is negative!"},
        {"clip at width", 64, 32, 0, 0, 64, 0, false, 1.0f, 1.0f, "Error: p.png ClipX equal to or more than width!"},
        {"clip at height", 64, 32, 0, 0, 0, 32, false, 1.0f, 1.0f,
         "Error: p.png ClipY equal to or more than height!"},
        {"localised keeps a too big clip", 64, 32, 0, 0, 64, 0, true, 0.0f, 1.0f,
         "ClipX equal to or more than width!"},
        {"half width", 64, 32, 0, 0, 32, 0, false, 0.5f, 1.0f,
         "Warning: p.png ClipX more than half image width, could have cropped further!"},
        {"just below half", 64, 32, 0, 0, 31, 0, false, 33.0f / 64.0f, 1.0f, ""},
        {"half height", 64, 32, 0, 0, 0, 16, false, 1.0f, 0.5f,
         "Warning: p.png ClipY more than half image height, could have cropped further!"},
        // A square picture cut on one axis only is not warned about.
        {"square, one axis", 64, 64, 0, 0, 40, 0, false, 24.0f / 64.0f, 1.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        SpriteSet& set = SpriteSet::Instance();
        set.Clear();
        graphics_->pictures.clear();
        // Just the path this case should ask for exists. A localised sprite that asked for p.png
        // itself would get no picture and stop at the image check below.
        graphics_->Add(c.localized ? "english/p.png" : "p.png", c.texW, c.texH, c.imgW, c.imgH);
        SpriteInstance* s = set.CreateInstance("p", "p.png", 1, 10, false, false, c.clipX, c.clipY, false, -1,
                                               c.localized, false, 0, 0, false);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->image, nullptr);
        EXPECT_NEAR(s->uMax, c.uMax, 1e-6f);
        EXPECT_NEAR(s->vMax, c.vMax, 1e-6f);
        // The stored width is that of the texture, with padding and clip still in it: 128 in the
        // first case, not 100.
        EXPECT_EQ(s->width, static_cast<int32_t>(c.texW));
        EXPECT_NEAR(s->halfTexelU, 0.5f / static_cast<float>(c.texW), 1e-9f);
        if (*c.message) {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        } else {
            EXPECT_FALSE(log.Contains("Clip")) << log.Text();
        }
    }
}

TEST_F(SpriteSetTest, ASingleFlippedFrameSwapsItsEdges)
{
    graphics_->Add("p.png", 128, 64, 100, 64);
    // Flipping swaps the edges of the usable area, not of the whole texture: 100 / 128 = 0.78125
    // comes first and 0 second, so the padding on the right stays out of view.
    SpriteInstance* s = SpriteSet::Instance().CreateInstance("p", "p.png", 1, 10, true, false, 0, 0, false, -1,
                                                             false, false, 0, 0, false);
    ASSERT_NE(s, nullptr);
    math::Vec2 a, b;
    s->GetFrameUV(0, a, b);
    EXPECT_NEAR(a.x, 100.0f / 128.0f, 1e-6f);
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(b.y, 1.0f);
}

TEST_F(SpriteSetTest, AdvanceLoopsOrStopsAtTheCycleEnd)
{
    graphics_->Add("p.png", 64, 64);
    SpriteInstance* s = SpriteSet::Instance().CreateInstance("p", "p.png", 4, 2, false, false, 0, 0, false, -1,
                                                             false, false, 4, 1, false);
    ASSERT_NE(s, nullptr);
    ASSERT_FLOAT_EQ(s->GetCycleLength(), 2.0f);
    struct Case {
        bool loop;
        float start, step;
        bool answer;
        float time;
        uint32_t loops;
    };
    // The step that reaches the 2-second end answers false and adds 1 to loops; looping puts the
    // time back to 0, not looping leaves it at 2.0. In the last case the time is already at the
    // end: it is pulled back to 1.9999 and no further cycle is counted. That keeps frame 3 on show
    // (1.9999 x 2 = 3.9998), where 2.0 would give frame 4 and wrap to 0.
    const Case cases[] = {
        {true, 0.0f, 1.0f, true, 1.0f, 0},
        {true, 1.5f, 0.5f, false, 0.0f, 1},  // reaching the end wraps
        {false, 1.5f, 0.4f, true, 1.9f, 0},
        {false, 1.5f, 0.5f, false, 2.0f, 1}, // more than one frame: false at the end
        {false, 2.0f, 0.5f, true, 2.0f - 0.0001f, 0},
    };
    for (const Case& c : cases) {
        uint32_t loops = 0;
        float time = c.start;
        EXPECT_EQ(s->Advance(loops, time, c.step, c.loop), c.answer) << c.start << " + " << c.step;
        EXPECT_NEAR(time, c.time, 1e-6f);
        EXPECT_EQ(loops, c.loops);
    }
    // A still picture at its end answers true; a zero rate counts the frames as seconds.
    SpriteInstance* still = SpriteSet::Instance().CreateInstance("still", "p.png", 1, 0, false, false, 0, 0, false,
                                                                 -1, false, false, 0, 0, false);
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->GetCycleLength(), 1.0f);
    uint32_t loops = 0;
    float time = 0.5f;
    // 0.5 + 0.5 reaches the one-second cycle, so loops goes up, but with a single frame the answer
    // stays true.
    EXPECT_TRUE(still->Advance(loops, time, 0.5f, false));
    EXPECT_EQ(loops, 1u);
}

TEST_F(SpriteSetTest, FrameSizeIsOneCellInScreenUnits)
{
    graphics_->Add("grid.png", 400, 100);
    SpriteSet& set = SpriteSet::Instance();
    SpriteInstance* anim =
        set.CreateInstance("a", "grid.png", 4, 10, false, false, 0, 0, false, -1, false, false, 4, 1, false);
    // One frame takes the whole picture even with a 4 x 1 grid given: 400 / 1000 = 0.4. The flip
    // makes the right edge smaller than the left, so a plain difference of the two would come out
    // negative.
    SpriteInstance* still =
        set.CreateInstance("s", "grid.png", 1, 10, true, false, 0, 0, false, -1, false, false, 4, 1, false);
    math::Vec2 size;
    anim->GetFrameSize(size);
    EXPECT_FLOAT_EQ(size.x, 0.1f);  // 400 / 4 / 1000
    EXPECT_FLOAT_EQ(size.y, 0.2f);  // 100 / 500
    still->GetFrameSize(size);      // flipped: still positive
    EXPECT_FLOAT_EQ(size.x, 0.4f);
    EXPECT_FLOAT_EQ(size.y, 0.2f);
}

// ---- Sprites files ---------------------------------------------------------------------------

TEST_F(SpriteSetTest, SpritesFileSkipsIncompleteEntriesAndReportsMissingPictures)
{
    graphics_->Add("ui_img/a.png", 64, 64);
    // WriteSprites puts the Sprites table around these entries. Of the seven, the first is kept;
    // the one with no frames, the two with an empty name or picture and the bare string are passed
    // over silently; gone has no picture, and A is the name a in another letter case.
    const std::string file = WriteSprites("s.lua", R"(
        { Name = "a", ImageFile = "ui_img/a.png", SpriteC = 1, Width = 7, Height = 9 },
        { Name = "zero", ImageFile = "ui_img/a.png", SpriteC = 0 },
        { Name = "", ImageFile = "ui_img/a.png", SpriteC = 1 },
        { Name = "noimage", ImageFile = "", SpriteC = 1 },
        "not a table",
        { Name = "gone", ImageFile = "ui_img/gone.png", SpriteC = 1 },
        { Name = "A", ImageFile = "ui_img/other.png", SpriteC = 1 },
    )");
    ScopedLogCapture log;
    int hookCalls = 0;  // once for each sprite that got its picture, to keep a loading screen alive
    // The hook is static and this one refers to a local counter, so it has to be taken out again
    // before the test returns.
    SpriteSet::SetLoadingHook([&hookCalls] { ++hookCalls; });
    SpriteSet& set = SpriteSet::Instance();
    set.AddSet(file, true);
    SpriteSet::SetLoadingHook(nullptr);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(set.GetCount(), 1u);
    SpriteInstance* a = set.Find("A");  // any letter case
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, set.Find("a"));
    EXPECT_EQ(a->fileIndex, 0);
    EXPECT_EQ(a->width, 64);  // measured, not the declared 7
    EXPECT_TRUE(log.Contains("Missing Sprite gone : ui_img/gone.png"));
    EXPECT_TRUE(log.Contains("Duplicate sprite found A(ui_img/other.png). Already exists as (ui_img/a.png"));
    EXPECT_FALSE(log.Contains("zero"));
    EXPECT_FALSE(log.Contains("noimage"));
    // The missing line comes after the file was read, after the duplicate warning.
    EXPECT_LT(log.Text().find("Duplicate sprite"), log.Text().find("Missing Sprite"));
}

TEST_F(SpriteSetTest, TrackedFilesAreReadOnceUntrackedOnesAgainAsSilentDuplicates)
{
    graphics_->Add("a.png", 64, 64);
    const std::string file = WriteSprites("s.lua", R"({ Name = "a", ImageFile = "a.png", SpriteC = 1 })");
    SpriteSet& set = SpriteSet::Instance();
    ScopedLogCapture log;
    set.AddSet(file, true);
    EXPECT_EQ(graphics_->loads.size(), 1u);
    set.AddSet(file, true);
    EXPECT_TRUE(log.Contains("Sprite set already loaded, ignoring: s.lua"));
    EXPECT_EQ(graphics_->loads.size(), 1u);
    EXPECT_EQ(set.GetLoadedFiles().size(), 1u);
    log.Clear();
    // An untracked read goes through the file again although it is on the list; the name is
    // already there, so the set keeps its one record and gives no warning.
    set.AddSet(file, false);
    EXPECT_FALSE(log.Contains("Duplicate"));
    EXPECT_EQ(set.GetLoadedFiles().size(), 1u);
    EXPECT_EQ(set.GetCount(), 1u);

    set.AddSet("missing.lua", true);
    EXPECT_TRUE(log.Contains("Unable to load Sprite set missing.lua!"));
    // A file that cannot be read is not entered in the list of loaded files.
    EXPECT_EQ(set.GetLoadedFiles().size(), 1u);
}

TEST_F(SpriteSetTest, SpritesFileFlagsReachTheRecord)
{
    graphics_->Add("a.png", 64, 64);
    const std::string file = WriteSprites("s.lua", R"(
        { Name = "f", ImageFile = "a.png", SpriteC = -4, FrameTime = -12, GridU = 2, GridV = 2, FlipU = true,
          FlipV = true, ClipX = 2, ClipY = 3, Force = true, ReverseAnim = true, ForceMipmap = true },
        { Name = "plain", ImageFile = "a.png", SpriteC = 1 },
    )");
    SpriteSet& set = SpriteSet::Instance();
    set.AddSet(file, false);
    SpriteInstance* f = set.Find("f");
    ASSERT_NE(f, nullptr);
    // The whole flag word is compared, so a flag too many fails as well; kNoClip is absent because
    // ClipX and ClipY are set. The minus sign of SpriteC turns into kColumnOrder, and count and
    // rate are stored as positive numbers.
    EXPECT_EQ(f->flags, SpriteInstance::kForce | SpriteInstance::kFlipU | SpriteInstance::kFlipV |
                            SpriteInstance::kColumnOrder | SpriteInstance::kReverse | SpriteInstance::kForceMipmap);
    EXPECT_EQ(f->frameCount, 4);
    EXPECT_EQ(f->frameRate, 12);
    EXPECT_EQ(f->clipX, 2);
    EXPECT_EQ(f->clipY, 3);
    EXPECT_EQ(f->fileIndex, -1);  // untracked
    EXPECT_TRUE(f->image->GetSurface()->IsKeptLoaded());
    EXPECT_EQ(set.Find("plain")->flags, SpriteInstance::kNoClip);
}

TEST_F(SpriteSetTest, LongNamesAreStoredCutAndStillFound)
{
    graphics_->Add("a.png", 64, 64);
    // 100 characters, while the field takes 63 and a closing NUL. The end of the name is what is
    // kept, here 3 x and 60 y.
    const std::string longName = std::string(40, 'x') + std::string(60, 'y');
    SpriteSet& set = SpriteSet::Instance();
    SpriteInstance* s =
        set.CreateInstance(longName, "a.png", 1, 10, false, false, 0, 0, false, -1, false, false, 0, 0, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::strlen(s->name), 63u);
    EXPECT_EQ(std::string(s->name), longName.substr(longName.size() - 63));
    EXPECT_EQ(set.Find(longName), s);
    // A 63-character name is kept whole.
    const std::string fits(63, 'z');
    SpriteInstance* t = set.CreateInstance(fits, "a.png", 1, 10, false, false, 0, 0, false, -1, false, false, 0, 0,
                                           false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->name), fits);
}

// ---- Localised pictures and lazy loading ----------------------------------------------------

TEST_F(SpriteSetTest, LocalisedPathsFallBackToEnglish)
{
    Touch("german/badge.png");
    Touch("french/badge.dds");
    struct Case {
        const char* language;
        const char* path;
    };
    const Case cases[] = {
        {"german", "german/badge.png"},
        {"French", "french/badge.png"},  // the .dds twin exists
        {"italian", "english/badge.png"},
    };
    SpriteInstance s;
    std::strcpy(s.imageFile, "UI_Img/Badge.PNG");
    s.SetFlag(SpriteInstance::kLocalized, true);
    // A localised path is the language folder plus the bare file name, both in lower case. The
    // language's own file has to exist, as .png or .dds, yet the path returned keeps .png; with
    // neither, the english path comes back even though no such file was made here.
    for (const Case& c : cases) {
        SpriteSet::SetLanguage(c.language);
        EXPECT_EQ(s.GetImagePath(), c.path) << c.language;
    }
    s.SetFlag(SpriteInstance::kLocalized, false);
    EXPECT_EQ(s.GetImagePath(), "UI_Img/Badge.PNG");
}

TEST_F(SpriteSetTest, LanguageMustBeAPlainWord)
{
    ScopedLogCapture log;
    SpriteSet::SetLanguage("german");
    // The language becomes a folder in picture paths, so a separator or dots could lead out of the
    // data folder, and an empty word would name no folder. A refused value leaves the previous
    // language in place.
    for (const char* bad : {"../secret", "a/b", "a\\b", "..", ""}) {
        SpriteSet::SetLanguage(bad);
        EXPECT_EQ(SpriteSet::GetLanguage(), "german") << bad;
    }
    EXPECT_TRUE(log.Contains("Sprite language refused"));
}

TEST_F(SpriteSetTest, MissingLocalisedPictureStillGivesAFailedInstance)
{
    ScopedLogCapture log;
    const std::string file =
        WriteSprites("s.lua", R"({ Name = "badge", ImageFile = "ui_img/badge.png", SpriteC = 1, Localized = true })");
    SpriteSet& set = SpriteSet::Instance();
    set.AddSet(file, true);
    SpriteInstance* s = set.Find("badge");
    // A plain sprite is left out of an eager set when its picture is missing; a localised one
    // stays in, marked failed, and another language can still supply its picture.
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->HasFlag(SpriteInstance::kFailed));
    EXPECT_EQ(s->image, nullptr);
    EXPECT_FALSE(log.Contains("Missing Sprite"));
    ASSERT_EQ(graphics_->loads.size(), 1u);
    EXPECT_EQ(graphics_->loads[0], "english/badge.png");
    // Failed is final until the localised pictures are dropped (a language change).
    set.Find("badge")->LoadImage();
    EXPECT_EQ(graphics_->loads.size(), 1u);
    graphics_->Add("german/badge.png", 64, 64);
    // Add gives the picture to Graphics, but the path is chosen by looking for a file in the data
    // folder, so both are needed; without the file the english path would be asked for again.
    Touch("german/badge.png");
    SpriteSet::SetLanguage("german");
    set.DropLocalizedImages();
    EXPECT_FALSE(s->HasFlag(SpriteInstance::kFailed));
    s->LoadImage();
    EXPECT_NE(s->image, nullptr);
    EXPECT_EQ(graphics_->loads.back(), "german/badge.png");
}

TEST_F(SpriteSetTest, LazySetLoadsOnFirstLookupAndForcedAtOnce)
{
    graphics_->Add("a.png", 64, 64);
    graphics_->Add("f.png", 64, 64);
    SpriteSet& set = SpriteSet::Instance();
    set.SetLazy(true);
    const std::string file = WriteSprites("s.lua", R"(
        { Name = "a", ImageFile = "a.png", SpriteC = 1, Width = 5, Height = 6 },
        { Name = "f", ImageFile = "f.png", SpriteC = 1, Force = true },
        { Name = "gone", ImageFile = "gone.png", SpriteC = 1 },
    )");
    set.AddSet(file, true);
    EXPECT_EQ(graphics_->loads, std::vector<std::string>{"f.png"});
    EXPECT_EQ(set.GetCount(), 3u);  // a missing picture is not noticed yet
    // Until the picture is loaded the size is the one declared in the file. Peek leaves it so,
    // while Find below loads the picture and replaces 5 by the measured 64.
    EXPECT_EQ(set.Peek("a")->width, 5);
    EXPECT_EQ(set.Peek("a")->image, nullptr);

    SpriteInstance* a = set.Find("a");
    ASSERT_NE(a->image, nullptr);
    EXPECT_EQ(a->width, 64);
    set.Find("a");
    EXPECT_EQ(graphics_->loads.size(), 2u);
    // A failed lookup is tried once only.
    EXPECT_EQ(set.Find("gone")->image, nullptr);
    set.Find("gone");
    EXPECT_EQ(graphics_->loads.size(), 3u);
    // Deferred loading marks the instance failed.
    set.Clear();
    // Clear also forgets which files were loaded, otherwise this call would be ignored. It comes
    // before loading is deferred, so that the lookup of a is what meets the deferral.
    set.AddSet(file, true);
    ui::UISprite::SetDeferAllLoading(true);
    EXPECT_TRUE(set.Find("a")->HasFlag(SpriteInstance::kFailed));
}

// ---- The binary cache ------------------------------------------------------------------------

std::vector<uint8_t> TwoRecordCache()
{
    // Lazy, because the test Graphics has no one.png or two.png to load. The two records differ in
    // count, flags, clip and grid to cover more of the fields. The global set is emptied before
    // and after, so callers must create their own sprites after this call, and they find the set
    // eager again.
    SpriteSet& set = SpriteSet::Instance();
    set.Clear();
    set.SetLazy(true);
    set.CreateInstance("one", "one.png", 3, 10, false, true, 2, 0, false, 0, false, false, 3, 1, false);
    set.CreateInstance("two", "two.png", -4, 5, true, false, 0, 0, false, 0, true, true, 2, 2, true);
    std::vector<uint8_t> bytes = set.BuildCache();
    set.Clear();
    set.SetLazy(false);
    return bytes;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Lowest byte first: 0x1234 is written as 34 12 00 00.
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void PutFloat(std::vector<uint8_t>& b, size_t at, float f)
{
    uint32_t v;
    // Copies the bits as they are; a cast would convert the value to a whole number, and NaN or
    // infinity could not be written that way.
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}

TEST_F(SpriteSetTest, CacheRoundTripKeepsEveryField)
{
    const std::vector<uint8_t> bytes = TwoRecordCache();
    // A 12-byte header, with the mark at 0, the version at 4 and the count at 8, then 208 bytes
    // for each record.
    ASSERT_EQ(bytes.size(), 12u + 2u * 208u);
    EXPECT_EQ(std::memcmp(bytes.data(), "HTP$", 4), 0);
    SpriteSet& set = SpriteSet::Instance();
    ASSERT_TRUE(set.LoadCacheFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(set.GetCount(), 2u);
    // Written again the bytes must be the same, which also covers the order of the records and the
    // fields not read below.
    EXPECT_EQ(set.BuildCache(), bytes);
    SpriteInstance* two = set.Peek("TWO");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->frameCount, 4);
    EXPECT_EQ(two->rows, 2);
    EXPECT_TRUE(two->HasFlag(SpriteInstance::kColumnOrder));
    EXPECT_TRUE(two->HasFlag(SpriteInstance::kLocalized));
    EXPECT_EQ(two->image, nullptr);
    EXPECT_EQ(two->users, 0);
}

TEST_F(SpriteSetTest, CacheReplacesTheWholeSetAndLoadsForcedSprites)
{
    graphics_->Add("f.png", 64, 64);
    graphics_->Add("g.png", 64, 64);
    SpriteSet& set = SpriteSet::Instance();
    set.SetLazy(true);
    set.CreateInstance("f", "f.png", 1, 10, false, false, 0, 0, true, 0, false, false, 0, 0, false);
    set.CreateInstance("g", "g.png", 1, 10, false, false, 0, 0, false, 0, false, false, 0, 0, false);
    std::vector<uint8_t> bytes = set.BuildCache();
    set.Clear();
    // Eager from here on, yet the cache below loads just the forced f.png: its other record waits
    // for a lookup whatever the switch says.
    set.SetLazy(false);
    // Loaded from sprites files before the cache: one name the cache lacks, one it has too.
    graphics_->Add("old.png", 64, 64);
    SpriteInstance* old =
        set.CreateInstance("old", "old.png", 1, 10, false, false, 0, 0, false, 0, false, false, 0, 0, false);
    SpriteInstance* g = set.CreateInstance("G", "old.png", 1, 10, false, false, 0, 0, false, 0, false, false, 0, 0, false);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(g, nullptr);
    ui::UISprite holder;
    holder.SetImage("old");
    const uint32_t generation = set.GetGeneration();
    graphics_->loads.clear();

    testsupport::WriteText(data_.File("sprites.bin"), std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(set.LoadCache("sprites.bin"));
    // The set now holds the cache's f and g. The pointers old and g were taken before and no
    // longer belong to it, so they are not used again.
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(set.Peek("old"), nullptr) << "a name the cache lacks is gone";
    ASSERT_NE(set.Peek("g"), nullptr);
    EXPECT_EQ(std::string(set.Peek("g")->imageFile), "g.png") << "the cache's record, not the one held";
    EXPECT_NE(set.GetGeneration(), generation);
    EXPECT_EQ(holder.GetInstance(), nullptr) << "a held sprite lets go of the old instance";
    ASSERT_NE(set.Peek("f"), nullptr);
    EXPECT_NE(set.Peek("f")->image, nullptr);
    EXPECT_EQ(graphics_->loads, std::vector<std::string>{"f.png"});

    // Read again, the cache replaces its own records: the forced sprite is loaded anew.
    ASSERT_TRUE(set.LoadCache("sprites.bin"));
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(graphics_->loads, (std::vector<std::string>{"f.png", "f.png"}));

    // A file that cannot be read leaves the set as it was.
    SpriteInstance* f = set.Peek("f");
    EXPECT_FALSE(set.LoadCache("nothere.bin"));
    EXPECT_EQ(set.Peek("f"), f);
}

TEST_F(SpriteSetTest, BadCachesAreRefusedAndLeaveTheSetAsItWas)
{
    // Has to come before keep is created, since it clears the set.
    const std::vector<uint8_t> good = TwoRecordCache();
    // The damage inside records is done in the second one, at 12 + 208 = 220: a loader that stored
    // the first before checking the second would be caught by the count and by keep.
    const size_t r1 = 12 + 208;  // second record
    using Mutate = void (*)(std::vector<uint8_t>&);
    struct Case {
        const char* what;
        Mutate mutate;
    };
    // Offsets in a record as used here: name 0, image file 64, pointer 128, uMin 132, vMax 144, a
    // half texel 152, frame count 156, columns 164, rows 168, users 196. Count 3 would need 12 + 3
    // x 208 = 636 bytes and there are 428. 0xFFFFFFFF is -1 when read as signed, and a size check
    // done with -1 would pass; as a frame count it is below the minimum of 1.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(11); }},
        {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"version", [](std::vector<uint8_t>& b) { Put32(b, 4, 2); }},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"count too big", [](std::vector<uint8_t>& b) { Put32(b, 8, 3); }},
        {"count huge", [](std::vector<uint8_t>& b) { Put32(b, 8, 0xFFFFFFFFu); }},
        {"name not terminated", [](std::vector<uint8_t>& b) { std::memset(b.data() + r1, 'n', 64); }},
        {"image file not terminated", [](std::vector<uint8_t>& b) { std::memset(b.data() + r1 + 64, 'i', 64); }},
        {"pointer set", [](std::vector<uint8_t>& b) { Put32(b, r1 + 128, 0x1234); }},
        {"users set", [](std::vector<uint8_t>& b) { Put32(b, r1 + 196, 1); }},
        {"no frames", [](std::vector<uint8_t>& b) { Put32(b, r1 + 156, 0); }},
        {"negative frames", [](std::vector<uint8_t>& b) { Put32(b, r1 + 156, 0xFFFFFFFFu); }},
        {"no columns", [](std::vector<uint8_t>& b) { Put32(b, r1 + 164, 0); }},
        {"no rows", [](std::vector<uint8_t>& b) { Put32(b, r1 + 168, 0); }},
        {"uMin NaN", [](std::vector<uint8_t>& b) { PutFloat(b, r1 + 132, std::numeric_limits<float>::quiet_NaN()); }},
        {"vMax infinite", [](std::vector<uint8_t>& b) { PutFloat(b, r1 + 144, std::numeric_limits<float>::infinity()); }},
        {"half texel NaN", [](std::vector<uint8_t>& b) { PutFloat(b, r1 + 152, std::numeric_limits<float>::quiet_NaN()); }},
    };
    graphics_->Add("keep.png", 64, 64);
    SpriteSet& set = SpriteSet::Instance();
    SpriteInstance* keep =
        set.CreateInstance("keep", "keep.png", 1, 10, false, false, 0, 0, false, 0, false, false, 0, 0, false);
    ASSERT_NE(keep, nullptr);
    const uint32_t generation = set.GetGeneration();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.mutate(bytes);
        EXPECT_FALSE(set.LoadCacheFromMemory(bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(set.GetCount(), 1u) << c.what;
        EXPECT_EQ(set.Peek("keep"), keep) << c.what;
        EXPECT_NE(keep->image, nullptr) << c.what;
        // The generation changes when the records are replaced, so a refused cache must leave it
        // alone.
        EXPECT_EQ(set.GetGeneration(), generation) << c.what;
    }
}

TEST_F(SpriteSetTest, CacheLimitsAreInclusive)
{
    std::vector<uint8_t> bytes = TwoRecordCache();
    SpriteSet& set = SpriteSet::Instance();
    // Exactly n x 208 + 12 bytes, and extra bytes after the records, are both fine.
    EXPECT_TRUE(set.LoadCacheFromMemory(bytes.data(), bytes.size()));
    bytes.push_back(0xAB);
    EXPECT_TRUE(set.LoadCacheFromMemory(bytes.data(), bytes.size()));
    // A 63-character name with its NUL in the last byte; one frame, one column and row.
    std::memset(bytes.data() + 12, 'n', 63);
    bytes[12 + 63] = 0;
    Put32(bytes, 12 + 156, 1);
    Put32(bytes, 12 + 164, 1);
    Put32(bytes, 12 + 168, 1);
    ASSERT_TRUE(set.LoadCacheFromMemory(bytes.data(), bytes.size()));
    EXPECT_NE(set.Peek(std::string(63, 'n')), nullptr);
    // No records at all.
    const std::vector<uint8_t> empty(bytes.begin(), bytes.begin() + 12);
    std::vector<uint8_t> header = empty;
    // The copied header still says 2 records, which 12 bytes cannot hold; with 0 it is complete,
    // and loading it empties the set.
    Put32(header, 8, 0);
    EXPECT_TRUE(set.LoadCacheFromMemory(header.data(), header.size()));
    EXPECT_EQ(set.GetCount(), 0u);
}

TEST_F(SpriteSetTest, ToolCacheMatchesTheDemoSpritesFiles)
{
    const std::string dataDir = testsupport::SourceDir() + "/data";
    vfs::VFS::GetInstance().SetDataRoot(dataDir);
    std::ifstream in(dataDir + "/ui_img/sprites.bin", std::ios::binary);
    ASSERT_TRUE(in) << "the build writes data/ui_img/sprites.bin";
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    SpriteSet& set = SpriteSet::Instance();
    set.SetLazy(true);  // as the tool reads them: no pictures needed
    // The result is compared byte for byte, so these files must give the same records as the ones
    // the tool was run with. A change to the tool's list has to be made here too.
    set.AddSet("ui_img/loadingsprites.lua", true);
    set.AddSet("effects/sprites.lua", true);
    set.AddSet("hst/sprites.lua", true);
    set.AddSet("vanim/sprites.lua", true);
    ASSERT_GE(set.GetCount(), 3u);
    EXPECT_EQ(set.BuildCache(), written);

    // And reading the cache gives the same set.
    std::vector<std::string> names;
    // Copies the names out, because LoadCache replaces the records they are stored in.
    for (const auto& entry : set) names.emplace_back(entry.second->name);
    ASSERT_TRUE(set.LoadCache("ui_img/sprites.bin"));
    EXPECT_EQ(set.GetCount(), names.size());
    for (const std::string& name : names) EXPECT_NE(set.Peek(name), nullptr) << name;
    EXPECT_EQ(set.BuildCache(), written);
}

} // namespace
