/*
 * Checks the arithmetic behind the startup window size and the choice of a display mode for an
 * asked size. The functions in display take plain numbers and are tested mainly by tables of
 * inputs and expected results. WindowResolution keeps state between calls: it gets the asked size
 * and the desktop size, is offered modes through TestMode, then answers through GetRes. OfferModes
 * wraps that sequence, with FinishModes between the offers and the answer, and two small
 * subclasses override virtual hooks to change the choice.
 */
#include "platform/window_resolution.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {

// On a desktop larger than 1366x768 both ways, each side is 85% of the desktop but at least the
// default. For 1600x900 that is 1360 and 765, so both are raised; for 1500x1200 it is 1275 and
// 1020, so only the width is. The scale comes last and the result is not raised again: 1000x500 at
// 0.2 stays 200x100.
TEST(StartupWindowSize, FollowsTheDesktopArgumentsAndScale)
{
    struct Case {
        uint32_t desktopW, desktopH;
        int32_t argW, argH;
        float scale;
        uint32_t wantW, wantH;
    };
    const Case cases[] = {
        {1920, 1080, 0, 0, 1.0f, 1632, 918},     // 85% of the desktop
        {2560, 1440, 0, 0, 1.0f, 2176, 1224},
        {1600, 900, 0, 0, 1.0f, 1366, 768},      // 85% would be below the default size
        {1700, 1000, 0, 0, 1.0f, 1445, 850},
        {1500, 1200, 0, 0, 1.0f, 1366, 1020},    // only the width is raised
        {1366, 768, 0, 0, 1.0f, 1366, 768},      // not larger than the default: the desktop
        {1280, 1024, 0, 0, 1.0f, 1280, 1024},    // narrow desktop
        {1920, 768, 0, 0, 1.0f, 1920, 768},      // low desktop
        {1920, 1080, 1024, 600, 1.0f, 1024, 600},  // both arguments given
        {1920, 1080, 1024, 0, 1.0f, 1632, 918},    // one argument is not enough
        {1280, 720, 800, 600, 1.0f, 1280, 720},    // a small desktop ignores the arguments
        {1920, 1080, 0, 0, 0.5f, 816, 459},        // the scale multiplies the result
        {1280, 720, 0, 0, 1.5f, 1920, 1080},
        {1920, 1080, 1000, 500, 0.2f, 200, 100},
    };
    for (const Case& c : cases) {
        display::StartupSizeRequest request;
        request.desktopWidth = c.desktopW;
        request.desktopHeight = c.desktopH;
        request.argWidth = c.argW;
        request.argHeight = c.argH;
        request.scale = c.scale;
        uint32_t w = 0, h = 0;
        display::ComputeStartupWindowSize(request, w, h);
        EXPECT_EQ(w, c.wantW) << c.desktopW << "x" << c.desktopH << " args " << c.argW << "x" << c.argH;
        EXPECT_EQ(h, c.wantH) << c.desktopW << "x" << c.desktopH << " args " << c.argW << "x" << c.argH;
    }
}

// 800x480, a ratio of about 1.67, is not wide, while 854x480, about 1.78, is. 1080x1920 counts as
// wide too, so orientation does not matter.
TEST(DisplayTests, WideScreenAndOrientation)
{
    struct Case {
        uint32_t w, h;
        bool wide;
    };
    const Case cases[] = {
        {1920, 1080, true}, {1280, 1024, false}, {800, 480, false}, {854, 480, true},
        {1080, 1920, true}, {1024, 768, false},  {1366, 768, true}, {0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(display::IsWideScreen(c.w, c.h), c.wide) << c.w << "x" << c.h;

    // A landscape request on a portrait screen turns portrait, and back.
    uint32_t w = 1366, h = 768;
    display::OrientLikeScreen(w, h, 1080, 1920);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(768u, 1366u));
    display::OrientLikeScreen(w, h, 1920, 1080);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1366u, 768u));
    display::OrientLikeScreen(w, h, 1280, 1024);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1366u, 768u));
}

// An oversized window is not shrunk in proportion. 1366x768 takes the whole 1024x600, where
// keeping its shape would give about 576 lines. 1024x768 drops to 800x600 on a 1024x700 desktop,
// but to 800x480 where there are only 480 lines. A zero window or desktop width changes nothing
// and returns false.
TEST(DisplayTests, FitWindowToDesktop)
{
    struct Case {
        int32_t w, h;
        uint32_t dw, dh;
        bool changed;
        int32_t wantW, wantH;
    };
    const Case cases[] = {
        {1366, 768, 1920, 1080, false, 1366, 768},  // fits
        {1366, 768, 1024, 600, true, 1024, 600},    // wide window
        {1024, 768, 800, 480, true, 800, 480},      // 4:3 window, low desktop
        {1024, 768, 1024, 700, true, 800, 600},
        {0, 768, 800, 480, false, 0, 768},
        {1366, 768, 0, 480, false, 1366, 768},
    };
    for (const Case& c : cases) {
        int32_t w = c.w, h = c.h;
        float sx = -1.0f, sy = -1.0f;
        EXPECT_EQ(display::FitWindowToDesktop(w, h, c.dw, c.dh, sx, sy), c.changed) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.wantW);
        EXPECT_EQ(h, c.wantH);
        if (c.changed) {
            EXPECT_FLOAT_EQ(sx, static_cast<float>(c.wantW) / static_cast<float>(c.dw));
            EXPECT_FLOAT_EQ(sy, static_cast<float>(c.wantH) / static_cast<float>(c.dh));
        }
    }
}

TEST(DisplayTests, ScreenMarginsAndResultNames)
{
    float l, t, r, b;
    // The offset is turned into a fraction of a 1000x500 screen: -100 gives a left margin of
    // 100/1000 = 0.1, and the right edge moves in equally to 0.9.
    display::ComputeScreenMargins(-100, 0, 1.0f / 1000.0f, 1.0f / 500.0f, l, t, r, b);
    EXPECT_FLOAT_EQ(l, 0.1f);
    EXPECT_FLOAT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(r, 0.9f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    // Positive offsets leave no margin.
    display::ComputeScreenMargins(50, 20, 1.0f / 1000.0f, 1.0f / 500.0f, l, t, r, b);
    EXPECT_FLOAT_EQ(l, 0.0f);
    EXPECT_FLOAT_EQ(t, 0.0f);

    const std::pair<int32_t, std::string> names[] = {
        {1, "DISP_CHANGE_RESTART"},    {-1, "DISP_CHANGE_FAILED"},   {-2, "DISP_CHANGE_BADMODE"},
        {-3, "DISP_CHANGE_NOTUPDATED"}, {-4, "DISP_CHANGE_BADFLAGS"}, {-5, "DISP_CHANGE_BADPARAM"},
        {0, ""},                        {7, ""},                      {-6, ""},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(display::DisplayChangeResultName(code), name) << code;
}

// Offers modes in order; answers which were accepted and the final choice.
struct Offer {
    std::vector<bool> accepted;
    bool answered = false;
    uint32_t w = 0, h = 0;
};
// Works on the caller's object, so a test can query it afterwards. The order of the modes matters,
// because TestMode judges each one against the best so far.
Offer OfferModes(WindowResolution& res, const std::vector<std::pair<uint32_t, uint32_t>>& modes)
{
    Offer offer;
    for (const auto& [w, h] : modes) offer.accepted.push_back(res.TestMode(w, h));
    res.FinishModes();
    offer.answered = res.GetRes(offer.w, offer.h);
    return offer;
}

class ScalingResolution : public WindowResolution {
public:
    using WindowResolution::WindowResolution;
    bool ScalesToFit() override { return true; }
};

class PickyResolution : public WindowResolution {
public:
    using WindowResolution::WindowResolution;
    bool IsModeAllowed(uint32_t width, uint32_t height) override { return width != 1600; }
};

// 1280x720 is smaller than asked. Once 1366x768 matches exactly, even 1600x900 is refused, though
// it fits the desktop, so the answer can no longer change.
TEST(WindowResolutionTest, ExactModeWinsAndStays)
{
    WindowResolution res(1366, 768, 1920, 1080);
    const Offer offer = OfferModes(res, {{1280, 720}, {1366, 768}, {1600, 900}});
    EXPECT_EQ(offer.accepted, (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(offer.answered);
    EXPECT_EQ(offer.w, 1366u);
    EXPECT_EQ(offer.h, 768u);
    EXPECT_TRUE(res.HasExactMatch());
    EXPECT_FALSE(res.IsExactMatchDesktop());

    // The desktop's own size as the exact match is noted.
    WindowResolution native(1920, 1080, 1920, 1080);
    EXPECT_TRUE(native.TestMode(1920, 1080));
    EXPECT_TRUE(native.IsExactMatchDesktop());
}

// Height decides first: 1600x900 is 132 lines over the asked 768, 1680x1050 is 282 and 1920x1080
// is 312. At equal heights the width decides by distance: 1360 is 6 away from 1366 and 1370 only
// 4. Shape comes before both, as 1024x768 has the asked height but loses to 1920x1080.
TEST(WindowResolutionTest, ClosestModeByHeightThenWidth)
{
    struct Case {
        const char* what;
        bool scaling;
        std::vector<std::pair<uint32_t, uint32_t>> modes;
        uint32_t wantW, wantH;
    };
    const Case cases[] = {
        {"smaller height excess wins", false, {{1920, 1080}, {1600, 900}, {1680, 1050}}, 1600, 900},
        {"equal heights: smaller width excess", false, {{1600, 900}, {1440, 900}, {1680, 900}}, 1440, 900},
        {"narrower than asked counts by its distance", false, {{1360, 900}, {1370, 900}}, 1370, 900},
        {"other aspect and orientation never chosen", false, {{1024, 768}, {600, 1000}, {1920, 1080}}, 1920, 1080},
        {"scaled: the lower of two equal fits, big first", true, {{1920, 1080}, {1600, 900}}, 1600, 900},
        {"scaled: the lower of two equal fits, small first", true, {{1600, 900}, {1920, 1080}}, 1600, 900},
    };
    for (const Case& c : cases) {
        ScalingResolution scaled(1366, 768, 1920, 1080);
        WindowResolution plain(1366, 768, 1920, 1080);
        // The reference keeps the ScalesToFit override in effect; a copy into a plain
        // WindowResolution would slice it off.
        WindowResolution& res = c.scaling ? static_cast<WindowResolution&>(scaled) : plain;
        const Offer offer = OfferModes(res, c.modes);
        ASSERT_TRUE(offer.answered) << c.what;
        EXPECT_EQ(offer.w, c.wantW) << c.what;
        EXPECT_EQ(offer.h, c.wantH) << c.what;
        EXPECT_FALSE(res.HasExactMatch()) << c.what;
    }

    PickyResolution picky(1366, 768, 1920, 1080);
    const Offer offer = OfferModes(picky, {{1600, 900}, {1920, 1080}});
    EXPECT_EQ(offer.accepted, (std::vector<bool>{false, true}));
    EXPECT_EQ(offer.w, 1920u);
}

TEST(WindowResolutionTest, PortraitDesktopAndLimits)
{
    // On a portrait desktop only portrait modes that fit count.
    WindowResolution res(768, 1366, 1080, 1920);
    EXPECT_TRUE(res.IsDesktopPortrait());
    EXPECT_TRUE(res.IsDesktopAspectOutsideRange());
    // 1920x1080 is landscape and 2400 lines exceed the desktop's 1920. 1080x1920 does fit, but it
    // is 554 lines over the asked 1366 and the accepted 900x1600 only 234, so false can also mean
    // no better than the best so far.
    const Offer offer = OfferModes(res, {{1920, 1080}, {1080, 2400}, {900, 1600}, {1080, 1920}});
    EXPECT_EQ(offer.accepted, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(offer.w, 900u);
    EXPECT_EQ(offer.h, 1600u);
}

TEST(WindowResolutionTest, InvalidSizesAndForcedSize)
{
    testsupport::ScopedLogCapture log;
    WindowResolution none(0, 768, 1920, 1080);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.TestMode(1366, 768));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(none.GetRes(w, h));
    none.SetSize(800, 600);
    ASSERT_TRUE(none.GetRes(w, h));
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_FALSE(log.Contains("Forced res"));

    // A forced size wins over the modes, and is answered even when the desktop cannot hold it.
    WindowResolution res(1366, 768, 1920, 1080);
    res.TestMode(1366, 768);
    res.SetSize(2560, 1440);
    ASSERT_TRUE(res.GetRes(w, h));
    EXPECT_EQ(w, 2560u);
    EXPECT_EQ(h, 1440u);
    EXPECT_TRUE(log.Contains("Forced res 2560x1440 is larger than native desktop res 1920x1080"));
    // Has to come before 600x800 is forced, since that size logs this message and one capture
    // covers the whole test.
    EXPECT_FALSE(log.Contains("different orientation"));
    res.SetSize(600, 800);
    res.GetRes(w, h);
    EXPECT_TRUE(log.Contains("Forced res 600x800 is a different orientation from native desktop res 1920x1080"));

    // Set starts over: the old best and exact match are gone, the forced size stays.
    res.SetSize(0, 0);
    // The zero size just given removed the forced one; otherwise GetRes would still answer 600x800
    // after Set.
    EXPECT_TRUE(res.Set(1280, 720, 1280, 720));
    EXPECT_FALSE(res.HasExactMatch());
    EXPECT_FALSE(res.GetRes(w, h));
    EXPECT_TRUE(res.TestMode(1280, 720));
    // A failed Set also drops the 1280x720 mode accepted just before, so the best width is 0 and
    // not 1280.
    EXPECT_FALSE(res.Set(1280, 0, 1280, 720));
    EXPECT_FALSE(res.IsValid());
    EXPECT_EQ(res.GetBestWidth(), 0u);
}

} // namespace
