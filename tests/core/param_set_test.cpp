/*
 * Parses short texts of named entries into a ParamSet and reads them back through the typed
 * getters, mostly from tables of cases. For a parsed row, CheckEntry looks up the entry and then
 * asks for it as a second type too, so a value that leaks across types shows up as a changed
 * default. The later tests cover the integer form of odd numbers, the three rounding modes, the
 * setters' refusal rules and repeated parsing. Each test builds its own sets, so no state passes
 * between them.
 */
#include "core/param_set.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

using num::ParamSet;

// What one entry of a parsed text should read as.
enum class Expect { Int, Float, Pair, Text, Flag, Absent };

// One expected entry of one text. The defaults let a row stop after the last field it needs. The
// numbers are doubles because a double holds each int32 exactly, INT_MAX included, which a float
// does not.
struct FormCase {
    const char* text;
    const char* name;
    Expect kind;
    double a = 0.0; // Int/Float: the number (Int: exact integer form); Pair: x
    double b = 0.0; // Float: the integer form; Pair: y
    const char* str = "";
};

// Every getter call passes a default that no row expects as its value, such as -99 or 7. A getter
// that fell back to its default therefore cannot pass for one that read the entry.
void CheckEntry(const ParamSet& set, const FormCase& c)
{
    // Names the row in a failure message. An ASSERT below leaves this helper alone, so the
    // caller's loop still goes on to the next row.
    SCOPED_TRACE(std::string(c.text) + " -> " + c.name);
    const ParamSet::ParamSetData* d = set.Find(c.name);
    switch (c.kind) {
    case Expect::Int:
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type, ParamSet::TYPE_NUMBER);
        EXPECT_EQ(set.GetInt(c.name, -99), static_cast<int32_t>(c.a));
        // The float form follows the held integer, not the text. For "big[99999999999]" the
        // integer is 2147483647, and the float must equal that number cast to float, which is
        // 2147483648.
        EXPECT_EQ(set.GetFloat(c.name, -99.0f), static_cast<float>(c.a));
        break;
    case Expect::Float:
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type, ParamSet::TYPE_NUMBER);
        EXPECT_FLOAT_EQ(set.GetFloat(c.name, -99.0f), static_cast<float>(c.a));
        // The integer form of a float entry is its truncation here, since the sets in the table
        // use the default mode: "v[-2.75]" gives -2, not -3.
        EXPECT_EQ(set.GetInt(c.name, -99), static_cast<int32_t>(c.b));
        break;
    case Expect::Pair: {
        ASSERT_NE(d, nullptr);
        const math::Vec2 v = set.GetVec2(c.name, {-99.0f, -99.0f});
        EXPECT_FLOAT_EQ(v.x, static_cast<float>(c.a));
        EXPECT_FLOAT_EQ(v.y, static_cast<float>(c.b));
        // A pair has no number form, so the float getter must hand back the 7 it was given.
        EXPECT_EQ(set.GetFloat(c.name, 7.0f), 7.0f);
        break;
    }
    case Expect::Text:
        ASSERT_NE(d, nullptr);
        // The word "default" keeps the row "empty['']" meaningful: an empty text that was stored
        // reads as "", while an absent entry would read as "default".
        EXPECT_EQ(set.GetString(c.name, "default"), c.str);
        EXPECT_EQ(set.GetInt(c.name, 7), 7);
        break;
    case Expect::Flag:
        // The default is false, so a true answer can come only from the stored flag. The two reads
        // after it check that a flag gives neither a number nor a pair.
        EXPECT_TRUE(set.GetFlag(c.name, false));
        EXPECT_EQ(set.GetFloat(c.name, 7.0f), 7.0f);
        EXPECT_EQ(set.GetVec2(c.name, {1.0f, 2.0f}).y, 2.0f);
        break;
    case Expect::Absent:
        // A refused or missing entry leaves nothing behind: Find gives null and the getters return
        // their defaults.
        EXPECT_EQ(d, nullptr);
        EXPECT_FALSE(set.GetFlag(c.name, false));
        EXPECT_EQ(set.GetInt(c.name, 7), 7);
        break;
    }
}

TEST(ParamSet, ParsesEveryForm)
{
    // Text rows pass two zeros to reach the string field. A pair takes "," or ";" between its
    // numbers and needs exactly two of them: "(1)", "(1,2,3)" and "()" store no entry. Separators
    // inside quotes belong to the text, as "a:b|c" shows. A text with several entries is listed
    // once for each name to look up.
    const FormCase cases[] = {
        {"speed[2.5]", "speed", Expect::Float, 2.5f, 2},
        {"speed[3]", "speed", Expect::Int, 3},
        {"v[.5]", "v", Expect::Int, 0},  // a point only in first position reads as an integer
        {"v[-.5]", "v", Expect::Float, -0.5f, 0},
        {"v[-2.75]", "v", Expect::Float, -2.75f, -2},
        {"v[ 12 ]", "v", Expect::Int, 12},
        {"v[abc]", "v", Expect::Int, 0},
        {"v[1,2]", "v", Expect::Int, 1},  // no parentheses: a number up to the comma
        {"a[1]|a[2]", "a", Expect::Int, 1}, // the first occurrence wins
        {"Speed[4]", "SPEED", Expect::Int, 4},
        {"label['x,y']", "label", Expect::Text, 0, 0, "x,y"},
        {"label['Hi']", "label", Expect::Text, 0, 0, "Hi"},
        {"say['it's']", "say", Expect::Text, 0, 0, "it's"},
        {"empty['']", "empty", Expect::Text, 0, 0, ""},
        {"pos[(1;2)]", "pos", Expect::Pair, 1, 2},
        {"pos[(1,2)]", "pos", Expect::Pair, 1, 2},
        {"pos[( 1.5 , -2 )]", "pos", Expect::Pair, 1.5f, -2},
        {"pos[(1,2,3)]", "pos", Expect::Absent},
        {"pos[(1)]", "pos", Expect::Absent},
        {"pos[()]", "pos", Expect::Absent},
        {"loop", "loop", Expect::Flag},
        {"x[]", "x", Expect::Flag},
        {" a[1] , b[2] ", "b", Expect::Int, 2},
        {"speed[2.5]:loop|size[(10,20)]|label['Hi']", "speed", Expect::Float, 2.5f, 2},
        {"speed[2.5]:loop|size[(10,20)]|label['Hi']", "loop", Expect::Flag},
        {"speed[2.5]:loop|size[(10,20)]|label['Hi']", "size", Expect::Pair, 10, 20},
        {"speed[2.5]:loop|size[(10,20)]|label['a:b|c']", "label", Expect::Text, 0, 0, "a:b|c"},
        {"", "anything", Expect::Absent},
        {",,:|", "", Expect::Absent},
        // Out-of-range numbers stay defined: integers are held to the int32 range.
        {"big[99999999999]", "big", Expect::Int, INT_MAX},
        {"big[-99999999999]", "big", Expect::Int, INT_MIN},
        {"huge[1.0e30]", "huge", Expect::Float, 1.0e30, INT_MAX},
        {"huge[-1.0e30]", "huge", Expect::Float, -1.0e30, INT_MIN},
        // ... at the edges themselves.
        {"big[2147483647]", "big", Expect::Int, INT_MAX},
        {"big[2147483648]", "big", Expect::Int, INT_MAX},
        {"big[-2147483648]", "big", Expect::Int, INT_MIN},
        {"big[-2147483649]", "big", Expect::Int, INT_MIN},
        {"huge[2147483648.0]", "huge", Expect::Float, 2147483648.0, INT_MAX},
        {"huge[-2147483648.0]", "huge", Expect::Float, -2147483648.0, INT_MIN},
    };
    for (const FormCase& c : cases) {
        ParamSet set(c.text);
        CheckEntry(set, c);
    }
}

TEST(ParamSet, NonFiniteNumbersHaveAZeroIntegerForm)
{
    // The point in "nan.0" and "1e999." makes both read as floats. Without one, a value is read as
    // an integer, as "v[abc]" giving 0 shows in the table above.
    ParamSet set("n[nan.0]|i[1e999.]");
    EXPECT_TRUE(std::isnan(set.GetFloat("n", 0.0f)));
    EXPECT_EQ(set.GetInt("n", -1), 0);
    EXPECT_TRUE(std::isinf(set.GetFloat("i", 0.0f)));
    // Infinity is held to the top of the int32 range like other numbers that are too large,
    // whereas NaN has no nearest integer and gives 0. The default of -1 shows that both entries
    // exist.
    EXPECT_EQ(set.GetInt("i", -1), INT_MAX);
}

TEST(ParamSet, RoundingModes)
{
    struct Case {
        float x;
        // Nearest sends halves upward, not away from zero: 2.5 gives 3, but -2.5 gives -2 and -0.5
        // gives 0. Ceiling takes -2.6 to -2.
        int32_t truncated, nearest, ceiling;
    };
    const Case cases[] = {
        {2.5f, 2, 3, 3}, {-2.5f, -2, -2, -2}, {2.4f, 2, 2, 3}, {-0.5f, 0, 0, 0}, {-2.6f, -2, -3, -2},
        {7.0f, 7, 7, 7}, {3.0e9f, INT_MAX, INT_MAX, INT_MAX}, {-3.0e9f, INT_MIN, INT_MIN, INT_MIN},
        // 2^31 is the first float past INT_MAX; 2^31 - 128 the last below it. -2^31 is exact and
        // kept; -2^31 - 256 is the next float down.
        {2147483648.0f, INT_MAX, INT_MAX, INT_MAX},
        {2147483520.0f, 2147483520, 2147483520, 2147483520},
        {-2147483648.0f, INT_MIN, INT_MIN, INT_MIN},
        {-2147483904.0f, INT_MIN, INT_MIN, INT_MIN},
    };
    // The order matches the fields of Case: truncated, nearest, ceiling. The texts are empty
    // because Round needs just the set's mode.
    const ParamSet modes[3] = {ParamSet("", ParamSet::ROUND_TRUNCATE), ParamSet("", ParamSet::ROUND_NEAREST),
                               ParamSet("", ParamSet::ROUND_CEIL)};
    for (const Case& c : cases) {
        EXPECT_EQ(modes[0].Round(c.x), c.truncated) << c.x;
        EXPECT_EQ(modes[1].Round(c.x), c.nearest) << c.x;
        EXPECT_EQ(modes[2].Round(c.x), c.ceiling) << c.x;
    }
    // Parsing uses the set's mode for the integer form.
    EXPECT_EQ(ParamSet("s[2.5]", ParamSet::ROUND_NEAREST).GetInt("s", 0), 3);
    // 2.1 tells ceiling from the other two modes, which would both give 2.
    EXPECT_EQ(ParamSet("s[2.1]", ParamSet::ROUND_CEIL).GetInt("s", 0), 3);
}

TEST(ParamSet, SettersChangeOnlyEntriesOfTheirOwnTypeWhenReplacing)
{
    ParamSet set("n[1]|p[(1,2)]|t['a']|f");
    // Refused: no replace, or another type.
    set.SetNumber("n", 5.0f, false);
    // Replace is true here, yet the call is refused because "n" holds a number. SetFlag takes no
    // replace argument and likewise leaves the number alone.
    set.SetString("n", "x", true);
    set.SetVec2("t", 9.0f, 9.0f, true);
    set.SetInt("f", 3, true);
    set.SetFlag("n");
    EXPECT_EQ(set.GetInt("n", 0), 1);
    EXPECT_EQ(set.GetString("t", ""), "a");
    EXPECT_TRUE(set.GetFlag("f", false));
    EXPECT_FALSE(set.GetFlag("n", false));
    // Accepted: same type with replace.
    set.SetNumber("N", 4.75f, true);
    EXPECT_FLOAT_EQ(set.GetFloat("n", 0.0f), 4.75f);
    // Setting a float renews the integer form as well, by the set's rounding mode: 4.75 truncates
    // to 4. The name was given as "N", so setters match names without regard to case.
    EXPECT_EQ(set.GetInt("n", 0), 4);
    set.SetInt("n", -6, true);
    // SetInt renews the float form in the same way, so no trace of 4.75 is left.
    EXPECT_EQ(set.GetFloat("n", 0.0f), -6.0f);
    set.SetVec2("p", 3.0f, 4.0f, true);
    EXPECT_EQ(set.GetVec2("p", {}).x, 3.0f);
    set.SetString("t", "b", true);
    EXPECT_EQ(set.GetString("t", ""), "b");
    // New names are added whatever the replace flag.
    set.SetVec2("q", 1.0f, 1.0f, false);
    set.SetFlag("g");
    // Four parsed entries plus "q" and "g" make 6, so no refused setter added a second entry under
    // a known name.
    EXPECT_EQ(set.GetCount(), 6u);
}

TEST(ParamSet, ParseAddsToOrReplacesTheSet)
{
    ParamSet set("a[1]|b[2]");
    // With false the new text is merged in: "a" keeps its first value, as with a repeated name
    // inside one text, and "c" is added.
    set.Parse("a[9]|c[3]", false);
    EXPECT_EQ(set.GetInt("a", 0), 1);
    EXPECT_EQ(set.GetInt("c", 0), 3);
    // With true the old entries are dropped before parsing, so "b" is gone as well and the count
    // falls to 1. An empty text then leaves an empty set.
    set.Parse("a[9]", true);
    EXPECT_EQ(set.GetInt("a", 0), 9);
    EXPECT_EQ(set.GetInt("b", 0), 0);
    EXPECT_EQ(set.GetCount(), 1u);
    set.Parse("", true);
    EXPECT_EQ(set.GetCount(), 0u);
}

} // namespace
