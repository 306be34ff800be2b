/*
 * Checks that UTF-16 text copied through SDL's clipboard comes back as UTF-8 and that a failed
 * paste leaves the caller's string untouched, first with video off, then under a fixture that
 * starts and stops video around each test.
 */
#include "platform/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using input::CopyToClipboard;
using input::PasteFromClipboard;

TEST(ClipboardTest, WithoutVideoTheClipboardCannotBeReached)
{
    // Video left running by an earlier test would let the copy below succeed.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(CopyToClipboard(u"text"));
    std::string out = "kept";
    EXPECT_FALSE(PasteFromClipboard(out));
    EXPECT_EQ(out, "kept");
}

class ClipboardVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped, and then video may not be up.
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST_F(ClipboardVideoTest, TextTravelsAsUtf8BothWays)
{
    // The last case passes length 8 to keep the NUL inside the string; the paste stops there and
    // gives "cut".
    struct Case {
        std::u16string copied;
        std::string pasted;
    } cases[] = {
        {u"plain", "plain"},
        {u"caf\u00e9 \u263a", "caf\xC3\xA9 \xE2\x98\xBA"},
        {u"\U0001F600 pair", "\xF0\x9F\x98\x80 pair"},
        {u"line1\nline2", "line1\nline2"},
        {std::u16string(u"cut\0here", 8), "cut"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(CopyToClipboard(c.copied));
        std::string out;
        EXPECT_TRUE(PasteFromClipboard(out));
        EXPECT_EQ(out, c.pasted);
    }
}

TEST_F(ClipboardVideoTest, AnEmptyClipboardLeavesTheOutputAlone)
{
    ASSERT_TRUE(CopyToClipboard(u""));
    // Starting from "typed" catches a failed paste that clears the string.
    for (std::string before : {std::string(), std::string("typed")}) {
        std::string out = before;
        EXPECT_FALSE(PasteFromClipboard(out)) << before;
        EXPECT_EQ(out, before);
    }
}

} // namespace
