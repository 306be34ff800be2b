/*
 * Exercises the case-blind hashed names and the small text formats built on them: name lists,
 * names with an index, names with a value, and names with lists of numbers or strings. Most tests
 * run a table of texts through one parser and compare the parts, including empty, malformed and
 * oversized input. Several reuse an output object that already holds data, to show that parsing
 * replaces it. The weighted picks are checked by seeding the shared random generator, recording
 * its draws, and seeding it again so that the picker sees the same numbers.
 */
#include "core/hashed_name.h"
#include "core/named_set.h"
#include "core/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The expected hash as the signed number GetHash returns. Case makes no difference with this flag,
// so H("A") equals the hash of a name given as "a".
int32_t H(const char* text)
{
    return static_cast<int32_t>(num::HashName(text, true));
}

std::vector<std::string> Names(const num::HashedNameList& list)
{
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.GetName());
    return out;
}

TEST(HashedName, EmptyIsMinusOneAndEqualityIgnoresCase)
{
    num::HashedName fresh;
    EXPECT_EQ(fresh.GetHash(), -1);
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_EQ(num::HashedName("").GetHash(), -1);
    // The raw hash of an empty text is 17, while an empty HashedName holds -1. The two must not be
    // mixed up: a list's sourceHash uses the raw one.
    EXPECT_EQ(num::HashName(""), 17u);

    num::HashedName spot("queue_spot");
    // A fixed value, so that a change to the hash function is noticed even when names still
    // compare equal among themselves.
    EXPECT_EQ(spot.GetHash(), static_cast<int32_t>(0x1B7AA9C1u));
    EXPECT_EQ(spot.GetName(), "queue_spot");
    EXPECT_EQ(spot, num::HashedName("QUEUE_SPOT"));
    EXPECT_NE(spot, num::HashedName("queue_spot2"));

    num::HashedName copy = spot;
    // Clearing the copy must leave the name it was copied from alone.
    copy.Assign("");
    EXPECT_EQ(copy.GetHash(), -1);
    EXPECT_EQ(copy.GetName(), "");
    EXPECT_EQ(spot.GetName(), "queue_spot");
}

TEST(HashedNameList, SplitNamesTrimsDropsEmptiesAndHashesSource)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a, B | c ,,", {"a", "B", "c"}},
        {"", {}},
        {" ,| ", {}},
        {"\tHairCut\t|x y", {"HairCut", "x y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        num::HashedNameList list;
        list.emplace_back("stale");
        num::SplitNames(c.text, list);
        EXPECT_EQ(Names(list), c.names);
        // The hash covers the whole source text, separators and spaces included, not the names
        // that came out of it.
        EXPECT_EQ(list.sourceHash, H(c.text));
    }
    num::HashedNameList list;
    num::SplitNames("a, B | c ,,", list);
    EXPECT_EQ(list[0].GetHash(), H("A"));
    EXPECT_EQ(list[2].GetHash(), H("C"));
    EXPECT_TRUE(list.Contains("b"));
    EXPECT_TRUE(list.ContainsHash(H("c")));
    EXPECT_FALSE(list.Contains(""));
    EXPECT_FALSE(list.Contains("d"));
    EXPECT_EQ(list.Join(), "a, B, c");
    EXPECT_EQ(list.ToString(), "a, B, c");

    num::HashedNameList empty;
    num::SplitNames("", empty);
    EXPECT_EQ(empty.sourceHash, 17);
    EXPECT_EQ(empty.Join(), "");
}

TEST(HashedNameList, ContainsAll)
{
    struct Case {
        const char* mine;
        const char* other;
        bool all;
        bool expected;
    };
    // With all set, each name of the other list must be in this one; otherwise one shared name is
    // enough. An empty other list gives false even with all set, so callers cannot count on
    // "nothing asked for" being a match.
    const Case cases[] = {
        {"a,b", "b,a", true, true},
        {"a", "a,b", true, false}, // the other list is longer
        {"a,a", "a", true, true},
        {"a,c", "a,b", true, false},
        {"a,c", "A,b", false, true},
        {"c,d", "a,b", false, false},
        {"", "a", false, false},
        {"a", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mine) + " / " + c.other + (c.all ? " all" : " any"));
        num::HashedNameList mine, other;
        num::SplitNames(c.mine, mine);
        num::SplitNames(c.other, other);
        EXPECT_EQ(mine.ContainsAll(other, c.all), c.expected);
    }
}

TEST(IndexedName, ParseAndFormat)
{
    struct Case {
        const char* text;
        const char* name;
        int32_t index;
    };
    // A bracket at the very start belongs to the name, as in "[3]". An index that is empty or not
    // a number reads as 0, text after the digits is ignored, and numbers too large for 32 bits
    // stop at the nearest limit.
    const Case cases[] = {
        {"x[3]", "x", 3},
        {"[3]", "[3]", 0},
        {"x[]", "x", 0},
        {"x", "x", 0},
        {"x[abc]", "x", 0},
        {"x[ -12 ]", "x", -12},
        {"x[+7z]", "x", 7},
        {"x[5]y", "x", 5},
        {"x[99999999999]", "x", 2147483647},
        {"x[-99999999999]", "x", -2147483647 - 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        num::IndexedName item;
        // A leftover index shows that the parser also writes 0 when the text has no brackets.
        item.index = 42;
        num::ParseIndexedName(c.text, item);
        EXPECT_EQ(item.name.GetName(), c.name);
        EXPECT_EQ(item.name.GetHash(), c.name[0] ? H(c.name) : -1);
        EXPECT_EQ(item.index, c.index);
    }

    num::IndexedName spot;
    spot.name.Assign("queue_spot");
    EXPECT_EQ(num::FormatIndexedName(spot), "queue_spot[0]");
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
    // plain literal.
    spot.index = -2147483647 - 1;
    EXPECT_EQ(num::FormatIndexedName(spot), "queue_spot[-2147483648]");
    // Long names are written whole.
    num::IndexedName longName;
    longName.name.Assign(std::string(600, 'n'));
    longName.index = 12;
    EXPECT_EQ(num::FormatIndexedName(longName), std::string(600, 'n') + "[12]");
}

TEST(IndexedNameList, SplitAndFindFromTheBack)
{
    num::IndexedNameList list;
    num::SplitIndexedNames("chair[2], Table[5] | chair[7],, lamp", list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].name.GetName(), "Table");
    EXPECT_EQ(list[3].index, 0);
    // There are two chairs, with 2 and 7; the search runs from the back, so the later one wins.
    EXPECT_EQ(list.FindByString("CHAIR")->index, 7);
    EXPECT_EQ(list.Find(num::HashedName("table"))->index, 5);
    EXPECT_EQ(list.FindByString("sofa"), nullptr);
    EXPECT_EQ(list.FindByString(""), nullptr);
    // The pointer leads to the element inside the list, so a change through it shows in list[3].
    list.FindByString("lamp")->index = 9;
    EXPECT_EQ(list[3].index, 9);

    num::SplitIndexedNames("", list);
    EXPECT_TRUE(list.empty());
}

TEST(IndexedNameList, PickWeightedRandomFollowsTheDraws)
{
    num::IndexedNameList none;
    EXPECT_EQ(none.PickWeightedRandom(), nullptr);

    // Weights 0, 0: one draw, taken modulo the count.
    num::IndexedNameList zeros;
    num::SplitIndexedNames("a[0], b[0], c[-1]", zeros);
    num::SeedRand15(99);
    std::vector<int32_t> draws;
    for (int i = 0; i < 50; ++i) draws.push_back(num::Rand15());
    num::SeedRand15(99);
    // No weight is above zero, so the choice is uniform: a draw of 5 gives 5 % 3 = 2, the entry c.
    // The negative weight does not take c out of the choice.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(zeros.PickWeightedRandom(), &zeros[draws[i] % 3]);

    // Weights 1, 0, 3: two draws; the second, modulo 4, walks the weights.
    num::IndexedNameList weighted;
    num::SplitIndexedNames("a[1], b[0], c[3]", weighted);
    num::SeedRand15(7);
    std::vector<int32_t> second;
    for (int i = 0; i < 200; ++i) {
        // The picker uses up one draw before the one that decides, so the first of each pair is
        // thrown away here to stay in step.
        num::Rand15();
        second.push_back(num::Rand15());
    }
    num::SeedRand15(7);
    int picksA = 0, picksC = 0;
    for (int i = 0; i < 200; ++i) {
        const num::IndexedName* pick = weighted.PickWeightedRandom();
        ASSERT_NE(pick, &weighted[1]);
        // The weights add up to 4. A remainder of 0 falls to a, remainders 1 to 3 pass over b with
        // its weight of 0 and fall to c.
        EXPECT_EQ(pick, second[i] % 4 == 0 ? &weighted[0] : &weighted[2]);
        (pick == &weighted[0] ? picksA : picksC)++;
    }
    // About 50 of the 200 picks should be a and 150 c; the loose bounds only make sure that both
    // really occur in roughly that proportion.
    EXPECT_GT(picksA, 20);
    EXPECT_GT(picksC, 3 * picksA / 2);

    // Weights that overflow 32 bits when summed still pick by weight.
    num::IndexedNameList heavy;
    num::SplitIndexedNames("a[2000000000], b[2000000000], c[2000000000]", heavy);
    // The sum is 6000000000, and a draw below 2000000000 lands within the first weight.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(heavy.PickWeightedRandom(), &heavy[0]);
}

TEST(NamedValue, ParseFormatAndSplit)
{
    num::NamedValue v;
    num::ParseNamedValue("Mood[happy|calm]", v);
    EXPECT_EQ(v.name.GetName(), "Mood");
    EXPECT_EQ(v.value, "happy|calm");
    EXPECT_EQ(num::FormatNamedValue(v), "Mood[happy|calm]");
    num::ParseNamedValue("bare", v);
    // The value from the previous parse must not survive a text without brackets.
    EXPECT_EQ(v.value, "");
    EXPECT_EQ(num::FormatNamedValue(v), "bare[]");

    // Long texts are written whole and read back.
    num::NamedValue big;
    big.name.Assign("text");
    big.value = std::string(3000, 'v');
    num::NamedValue back;
    num::ParseNamedValue(num::FormatNamedValue(big), back);
    EXPECT_EQ(back.value, big.value);

    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> items;
    };
    // Separators inside brackets do not split. Unlike SplitNames, an empty item between two
    // separators is kept, so "a,,b" gives three items, but nothing is added after a trailing
    // separator.
    const Case cases[] = {
        {"a|b[x|y]", {{"a", ""}, {"b", "x|y"}}},
        {"a,,b", {{"a", ""}, {"", ""}, {"b", ""}}},
        {"a,", {{"a", ""}}},
        {"", {}},
        {"  ", {}},
        {" k[1] , m[two words] ", {{"k", "1"}, {"m", "two words"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        num::NamedValueList list;
        num::SplitNamedValues("stale[1]", list);
        num::SplitNamedValues(c.text, list);
        ASSERT_EQ(list.size(), c.items.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].name.GetName(), c.items[i].first);
            EXPECT_EQ(list[i].value, c.items[i].second);
        }
    }

    num::NamedValueList list;
    num::SplitNamedValues("a|b[x|y],,c[z]", list);
    EXPECT_EQ(list[2].name.GetHash(), -1);
    EXPECT_EQ(list.ToString(), "a[], b[x|y], [], c[z]");
    EXPECT_EQ(list.FindByString("B")->value, "x|y");
    EXPECT_EQ(list.Find(num::HashedName("c"))->value, "z");
    EXPECT_EQ(list.FindByString("q"), nullptr);
}

TEST(NumberLists, IntsFloatsAndStrings)
{
    // The empty field between the two commas is dropped, while "x" counts as a field and reads as
    // 0, which makes five numbers.
    EXPECT_EQ(num::SplitInts("1, -2 | 3x ,, x|\t40\t"), (std::vector<int32_t>{1, -2, 3, 0, 40}));
    EXPECT_TRUE(num::SplitInts("").empty());
    EXPECT_EQ(num::SplitNamesToVector(" a b ,c||d "), (std::vector<std::string>{"a b", "c", "d"}));

    num::NamedFloatList f;
    // Each number is read as far as it goes: "7.25kg" gives 7.25, "junk" gives 0, and 1e999 is too
    // large for a float and becomes infinity.
    num::ParseNameWithFloats("pos[1, 2.5|-3e2, .5, junk, 1e999, 7.25kg]", f);
    EXPECT_EQ(f.name.GetName(), "pos");
    ASSERT_EQ(f.values.size(), 7u);
    EXPECT_EQ(f.values[0], 1.0f);
    EXPECT_EQ(f.values[1], 2.5f);
    EXPECT_EQ(f.values[2], -300.0f);
    EXPECT_EQ(f.values[3], 0.5f);
    EXPECT_EQ(f.values[4], 0.0f);
    EXPECT_TRUE(std::isinf(f.values[5]));
    EXPECT_EQ(f.values[6], 7.25f);

    num::ParseNameWithFloats("", f);
    EXPECT_EQ(f.name.GetHash(), -1);
    EXPECT_TRUE(f.values.empty());

    num::NamedStringList s;
    num::ParseNameWithList("tags[ red ,blue|big top ]", s);
    EXPECT_EQ(s.name.GetName(), "tags");
    EXPECT_EQ(s.values, (std::vector<std::string>{"red", "blue", "big top"}));
}

TEST(NumberLists, SplitNamedLists)
{
    // Lists may be parted by a space or a semicolon, and a name without brackets gives a list with
    // no values.
    auto lists = num::SplitNamedLists("a[1,2] b[3]; c");
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].name.GetName(), "a");
    EXPECT_EQ(lists[0].values, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(lists[1].name.GetName(), "b");
    EXPECT_EQ(lists[1].values, (std::vector<float>{3.0f}));
    EXPECT_EQ(lists[2].name.GetName(), "c");
    EXPECT_TRUE(lists[2].values.empty());

    // Without a name there is no list, so separators and a stray bracket add nothing.
    EXPECT_TRUE(num::SplitNamedLists(" ;, ] ,").empty());
    lists = num::SplitNamedLists(",;x[0.5|4]");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].name.GetHash(), H("X"));
    EXPECT_EQ(lists[0].values, (std::vector<float>{0.5f, 4.0f}));
}

TEST(NumberLists, ParseVersionString)
{
    struct Case {
        const char* text;
        int32_t major, minor;
    };
    // An empty text means version 1.0, and a part after the second is ignored. An empty leading
    // part is skipped, so ".7" is major 7 and not minor 7.
    const Case cases[] = {
        {"", 1, 0}, {"2", 2, 0}, {"3.14.1", 3, 14}, {" 4 . 5 ", 4, 5}, {"x.y", 0, 0}, {".7", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Neither -5 is an expected result, so both outputs must have been written.
        int32_t major = -5, minor = -5;
        num::ParseVersionString(c.text, major, minor);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
    }
}

} // namespace
