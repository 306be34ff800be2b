/*
 * Checks the Swear filter, which loads patterns from a Lua table and replaces what they match in a
 * text. Words are compared whole between blanks, fragments are found anywhere, and a flag says
 * whether the last word is finished or still being typed. The fixture writes the script into a
 * temporary data root before the shared filter is first used; other tests load a local filter from
 * a path or call the matching functions directly.
 */
#include "text/swear.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/string_utils.h"
#include "core/vfs.h"
#include "support/test_support.h"

using lang::Swear;

namespace {

class SwearTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        Swear::ResetForTests();
        std::filesystem::create_directories(dir.File("scripts"));
    }
    void TearDown() override
    {
        Swear::ResetForTests();
        vfs::VFS::ResetForTests();
    }
    // The script has to be written before GetInstance, which loads it on first use. A second
    // script in the same test needs a ResetForTests in between.
    Swear& Loaded(const std::string& script)
    {
        testsupport::WriteText(dir.File("scripts/swear.lua"), script);
        return Swear::GetInstance();
    }
    static std::string Filtered(const Swear& filter, const std::string& text, bool final)
    {
        std::u16string out;
        filter.Filter(num::ToWString(text), out, final);
        return num::ToString(out);
    }

    testsupport::TempDir dir;
};

TEST_F(SwearTest, WordsAndFragmentsAreReplaced)
{
    // From and FromSubstr take a single string or a list, and an entry without To replaces with
    // "-".
    const Swear& filter = Loaded(R"(Swear = {
        { From = { "darn", "d?rn", "x", "" }, FromSubstr = "heck" },
        { From = "blast", To = "#" },
    })");
    struct Case {
        const char* text;
        bool final;
        const char* expected;
    };
    // With final false, "oh darn" is left alone because the word could still become "darned",
    // which is no match; the blank in "oh darn " settles it. Only one trailing s is allowed for,
    // so "darns" is replaced and "darnss" is not.
    const Case cases[] = {
        {"oh darn it", true, "oh - it"},
        {"oh DARNS it", true, "oh - it"},       // any case, plural s
        {"oh darn", false, "oh darn"},          // the last word may still grow
        {"oh darn", true, "oh -"},
        {"oh darn ", false, "oh - "},           // a blank ends it
        {"x marks", true, "x marks"},           // one-letter words stay
        {"dorn dorns", true, "- -"},            // the wildcard, also with the plural
        {"darned", true, "darned"},             // whole words only
        {"darnss", true, "darnss"},
        {"darn, it", true, "darn, it"},         // words are split at blanks only
        {"oh  darn", true, "oh  -"},            // an empty word between two blanks
        {"what the heck", false, "what the -"}, // fragments anywhere, also while typing
        {"HeckHECK", true, "--"},
        {"blasted", true, "#ed"},               // the second entry's words act as fragments
        {"", true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Filtered(filter, c.text, c.final), c.expected) << c.text;
}

TEST_F(SwearTest, AReplacementThatMatchesItsOwnPatternEnds)
{
    const Swear& filter = Loaded(R"(Swear = {
        { From = { "??" }, FromSubstr = { "o", "" }, To = "xxx" },
        { From = "#", To = "##" },
    })");
    // Each search goes on after what was put in, so the output is finite and settled.
    EXPECT_EQ(Filtered(filter, "hi there", true), "xxx there");
    EXPECT_EQ(Filtered(filter, "hi yo", true), "xxx xxx");
    EXPECT_EQ(Filtered(filter, "a#b##", true), "a##b####");

    testsupport::WriteText(dir.File("scripts/grow.lua"), R"(Swear = { { From = "zz", FromSubstr = "o", To = "oo" } })");
    Swear growing;
    ASSERT_TRUE(growing.Load("scripts/grow.lua"));
    // Each of the two o's is replaced once by "oo", giving "f" and four o's; searching the
    // inserted text again would never end.
    EXPECT_EQ(Filtered(growing, "foo", true), "foooo");
}

TEST_F(SwearTest, ScriptShapes)
{
    struct Case {
        const char* name;
        const char* script;
        size_t entries;
        const char* text;
        const char* expected;
    };
    // The first entry supplies whole words and the second fragments, while a third is counted but
    // matches nothing: "it" survives in the last row although it is listed there.
    const Case cases[] = {
        {"empty table", "Swear = {}", 0, "darn it", "darn it"},
        {"no table", "Other = {}", 0, "darn it", "darn it"},
        {"broken script", "Swear = {", 0, "darn it", "darn it"},
        // Entries that are not tables, or whose words end up empty, are dropped with their fragments.
        {"dropped entries", R"(Swear = { 7, { FromSubstr = "it" }, { From = { "" } }, { From = "darn", To = "*" } })", 1,
         "darn it", "* it"},
        {"a hole ends the list", R"(Swear = { [1] = { From = "darn" }, [3] = { From = "it" } })", 1, "darn it", "- it"},
        {"third entry kept but unused", R"(Swear = { { From = "a1" }, { From = "b2" }, { From = "it" } })", 3, "it a1",
         "it -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset GetInstance would go on answering with the previous row's script.
        Swear::ResetForTests();
        const Swear& filter = Loaded(c.script);
        EXPECT_EQ(filter.GetEntries().size(), c.entries);
        EXPECT_EQ(Filtered(filter, c.text, true), c.expected);
    }
}

TEST_F(SwearTest, MissingScriptIsLoggedAndFiltersNothing)
{
    testsupport::ScopedLogCapture log;
    Swear filter;
    EXPECT_FALSE(filter.Load("scripts/none.lua"));
    EXPECT_TRUE(log.Contains("Unable to load swear words scripts/none.lua!")) << log.Text();
    // After a failed Load the filter remains usable and passes the text through unchanged.
    EXPECT_EQ(Filtered(filter, "darn", true), "darn");
}

TEST(SwearMatching, WildcardAndCase)
{
    EXPECT_TRUE(Swear::WildEqual(u"DoRn", u"d?rn"));
    // Both sides must have the same length, as "?" stands for exactly one character.
    EXPECT_FALSE(Swear::WildEqual(u"dorn", u"d?r"));
    EXPECT_FALSE(Swear::WildEqual(u"?orn", u"dorn")); // "?" is a wildcard only in the pattern
    EXPECT_TRUE(Swear::WildEqual(u"\u00C4x", u"\u00C4X"));
    EXPECT_FALSE(Swear::WildEqual(u"\u00E4", u"\u00C4")); // only A-Z fold
    // The search starts at the given index and returns the place of the match: the "c" at 2 has an
    // "a" behind it. From 3 on, the only "c" is the last character, so nothing is left for the
    // "?".
    EXPECT_EQ(Swear::WildSearch(u"abcabc", u"C?", 0), 2u);
    EXPECT_EQ(Swear::WildSearch(u"abcabc", u"c?", 3), std::u16string::npos);
    EXPECT_EQ(Swear::WildSearch(u"abc", u"abc", 0), 0u);
    // An empty pattern is never found, and a start beyond the end gives npos too.
    EXPECT_EQ(Swear::WildSearch(u"abc", u"", 0), std::u16string::npos);
    EXPECT_EQ(Swear::WildSearch(u"abc", u"b", 9), std::u16string::npos);
}

} // namespace
