#include "text/lang_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "core/str_man.h"

namespace {

struct BreakCase {
    const char16_t* text;
    int index;
    bool allowed;
};

void ExpectBreaks(const lang::RuleData& rule, const BreakCase* cases, size_t count, const char* name)
{
    for (size_t i = 0; i < count; ++i) {
        const BreakCase& c = cases[i];
        EXPECT_EQ(rule.CanBreakAt(c.text, c.index), c.allowed)
            << name << " case " << i << " index " << c.index;
    }
}

TEST(LineRules, LatinBreaksAtBlanksAndAfterDashesOnly)
{
    const lang::Rule_GenericLatin latin;
    const BreakCase cases[] = {
        {u"good-bye", 5, true},   // after the hyphen
        {u"good-bye", 4, false},  // before it
        {u"a\u2013b", 2, true},   // after an en dash
        {u"a\u2013b", 1, false},
        {u"Hello !", 6, false},   // before the exclamation mark
        {u"Hello !", 5, false},   // before the blank in front of it
        {u"Hello world", 5, true},
        {u"Hello world", 6, true},
        {u"Hello world", 3, false},
        {u"3.14", 1, true},       // before the full stop
        {u"3.14", 2, true},       // before the 1
        {u"3.14", 3, false},      // inside the number
        {u"...", 1, false},
        {u"...", 2, false},
        {u"caf\u00e9", 3, true},  // an accented letter is no letter here
        {u"ab", 0, true},
        {u"a,b", 2, true},
    };
    ExpectBreaks(latin, cases, std::size(cases), "latin");
    // No allowed position in reach: the end is given back.
    EXPECT_EQ(latin.FindBreak(u"Hello !", 0, 6), 6);
    EXPECT_EQ(latin.FindBreak(u"abcdef", 0, 4), 4);
    EXPECT_EQ(latin.FindBreak(u"ab cd", 2, 2), 2);
    EXPECT_EQ(latin.FindBreak(u"ab cdef", 0, 5), 3);
    // The start itself is never a candidate.
    EXPECT_EQ(latin.FindBreak(u"ab cdef", 3, 5), 5);
}

TEST(LineRules, RussianKeepsWordsOfAnyScriptWhole)
{
    const lang::Rule_GenericRussian russian;
    const BreakCase cases[] = {
        {u"caf\u00e9", 3, false},
        {u"\u043c\u0438\u0440", 1, false},
        {u"\u043c\u0438\u0440 \u0434\u0430", 4, true},
        {u"\u043c\u0438\u0440 !", 4, false},
        {u"12", 1, false},
        {u"a-b", 2, true},
        {u"a-b", 1, false},
        {u"..", 1, false},
        {u".-", 1, false}, // a dash never starts a line, even after a full stop
        {u"a1", 1, true},
    };
    ExpectBreaks(russian, cases, std::size(cases), "russian");
}

TEST(LineRules, KinsokuRespectsTheLineStartAndEndClasses)
{
    const lang::Rule_KinsokuShori kinsoku;
    const std::u16string ideographs = u"\u65e5\u672c";
    const BreakCase cases[] = {
        {u"\u65e5\u3002", 1, false},       // ideographic full stop never starts a line
        {u"\u300c\u65e5", 1, false},       // left corner bracket never ends one
        {u"\u65e5\u672c", 1, false},       // two ideographs
        {u"\u3042\u3044", 1, false},       // two hiragana
        {u"\u30a2\u30a4", 1, false},       // two katakana
        {u"\u65e5\u3042", 1, true},        // ideograph then hiragana
        {u"\u65e5\u306d\u308b", 1, false}, // the exception word follows the ideograph
        {u"\u2026\u2026", 1, false},       // inseparable
        {u"a1", 1, false},
        {u"ab", 1, true},                  // Latin letters may split here
        {u"\u3002", 0, false},             // the class test comes before the start test
        {u"\u65e5", 0, true},
    };
    ExpectBreaks(kinsoku, cases, std::size(cases), "kinsoku");
    ASSERT_EQ(kinsoku.GetExceptions().size(), 1u);
}

TEST(LineRules, HolderChoosesTheRuleByTheWholeLanguageName)
{
    lang::Rules::ResetForTests();
    lang::Rules& rules = lang::Rules::GetInstance();
    EXPECT_EQ(rules.GetRule(), nullptr);
    EXPECT_EQ(rules.FindBreak(u"ab cd", 0, 4), 4) << "no rule: the end";

    rules.SetLanguage("Japanese");
    EXPECT_NE(dynamic_cast<const lang::Rule_KinsokuShori*>(rules.GetRule()), nullptr);
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 6);

    rules.SetLanguage("russian");
    EXPECT_NE(dynamic_cast<const lang::Rule_GenericRussian*>(rules.GetRule()), nullptr);

    rules.SetLanguage("russian_old");
    EXPECT_NE(dynamic_cast<const lang::Rule_GenericLatin*>(rules.GetRule()), nullptr);
    EXPECT_EQ(rules.FindBreak(u"ab cd", 0, 4), 3);

    rules.SetLanguage("german");
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 4);
    lang::Rules::ResetForTests();
    lang::SetCurrentLanguageIndex(0);
}

TEST(LineRules, CharacterClassesAreExplicit)
{
    EXPECT_TRUE(lang::IsUnicodeAlpha(u'\u0436'));
    EXPECT_TRUE(lang::IsUnicodeAlpha(u'\u00e9'));
    EXPECT_TRUE(lang::IsUnicodeAlpha(u'Z'));
    EXPECT_FALSE(lang::IsUnicodeAlpha(u'\u00d7'));
    EXPECT_FALSE(lang::IsUnicodeAlpha(u'5'));
    EXPECT_FALSE(lang::IsUnicodeAlpha(u' '));
    EXPECT_FALSE(lang::IsUnicodeAlpha(0));
    EXPECT_FALSE(lang::IsUnicodeAlpha(0xFFFF));
    EXPECT_FALSE(lang::IsAsciiLetter(u'\u00e9'));
}

} // namespace
