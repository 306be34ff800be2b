/*
 * Checks how marked names in a text are swapped for values. A variable is stored under its marked,
 * upper-case name, Apply runs the variables over the text in the order they were set, and
 * ReplaceAll handles one placeholder on its own. The last case also uses the shared string table,
 * which it empties before and after.
 */
#include "text/text_variables.h"

#include <gtest/gtest.h>

#include "core/str_man.h"

using lang::TextVariables;

namespace {

TEST(TextVariables, PlaceholdersAreReplacedWithoutRegardToCase)
{
    TextVariables vars(u"%", u"%");
    vars.Set(u"score", u"1,250");
    ASSERT_EQ(vars.GetVariables().size(), 1u);
    EXPECT_EQ(vars.GetVariables()[0].first, u"%SCORE%");

    std::u16string out;
    vars.Apply(u"Score: %score% / %Score% / %SCORE", out);
    EXPECT_EQ(out, u"Score: 1,250 / 1,250 / %SCORE"); // no closing mark, no placeholder

    // The same name in any case is the same variable.
    vars.Set(u"Score", u"7");
    // The third argument puts a pound sign on both sides of the value, so 3 comes out between two
    // of them.
    vars.Set(u"Lives", u"3", true);
    ASSERT_EQ(vars.GetVariables().size(), 2u);
    vars.Apply(u"%SCORE% %lives%", out);
    EXPECT_EQ(out, u"7 \u00A33\u00A3");
}

TEST(TextVariables, LaterVariablesSeeEarlierValuesButNotTheReverse)
{
    TextVariables vars(u"<", u">");
    vars.Set(u"a", u"<B>");
    vars.Set(u"b", u"x");
    std::u16string out;
    vars.Apply(u"<a>", out);
    EXPECT_EQ(out, u"x");

    // With b set first, its pass finds nothing to replace; the pass for a then brings in the mark
    // of b, and no later pass is left to resolve it.
    TextVariables reversed(u"<", u">");
    reversed.Set(u"b", u"x");
    reversed.Set(u"a", u"<B>");
    reversed.Apply(u"<a>", out);
    EXPECT_EQ(out, u"<B>");
}

TEST(TextVariables, ReplaceAllCountsAndNeverLoops)
{
    struct Case {
        std::u16string text, placeholder, value;
        int count;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"%X% and %x%", u"%X%", u"1", 2, u"1 and 1"},
        {u"%X%", u"%X%", u"%X%", -1, u"%X%"},           // the value is the placeholder
        {u"abc", u"", u"z", -1, u"abc"},
        {u"%X%%X%", u"%X%", u"[%X%]", 2, u"[%X%][%X%]"}, // a value holding its placeholder
        {u"none", u"%X%", u"1", 0, u"none"},
        {u"%X", u"%X%", u"1", 0, u"%X"},
        {u"\u00E4%X%", u"%x%", u"\u00C4", 1, u"\u00E4\u00C4"},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        // A count of -1 means refused, for an empty placeholder or a value equal to it, while 0
        // means searched and not found.
        EXPECT_EQ(TextVariables::ReplaceAll(text, c.placeholder, c.value), c.count);
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(TextVariables::FindNoCase(u"ab", u"B", 1), 1);
    EXPECT_EQ(TextVariables::FindNoCase(u"ab", u"B", 2), -1);
    EXPECT_EQ(TextVariables::FindNoCase(u"\u00E4", u"\u00C4", 0), -1); // only a-z fold
}

TEST(TextVariables, SetFromKeyTakesTheTextOrTheKeyItself)
{
    lang::StrMan::ResetForTests();
    lang::StrMan::GetInstance().AddText("LEVEL_NAME", u"Salon");
    TextVariables vars(u"%", u"%");
    vars.SetFromKey("level", "level_name");
    vars.SetFromKey("count", "1250", true);
    std::u16string out;
    vars.Apply(u"%LEVEL%: %COUNT%", out);
    EXPECT_EQ(out, u"Salon: \u00A31250\u00A3");
    lang::StrMan::ResetForTests();
}

} // namespace
