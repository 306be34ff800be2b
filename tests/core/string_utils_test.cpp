/*
 * Checks the text helpers: printf-style formatting, digit grouping, number parsing, UTF-8 and
 * UTF-16 conversion, case mapping, replacing, trimming and splitting. Most tests run a table of
 * rows through one loop and name the row in the failure message, so a new case is usually one more
 * row. Two tests switch the thread to a locale with a decimal comma, supplied by CommaLocale, and
 * skip themselves if the machine has none. The test of language-dependent separators changes the
 * shared current language and sets it back to index 0 at its end.
 */
#include "core/string_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/str_man.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, Clang through __has_feature. The checks are
// nested because a compiler without __has_feature could not even parse the call in the #elif.
#define ZEL_TEST_LSAN 1
#elif __has_feature(address_sanitizer)
#define ZEL_TEST_LSAN 1
#endif
#endif
#ifndef ZEL_TEST_LSAN
// Defined as 0 rather than left out, so the places below can test it with a plain #if.
#define ZEL_TEST_LSAN 0
#endif
#if ZEL_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

// POSIX leaves it to the program to declare this variable. It hands the current environment on to
// localedef.
extern char** environ;

namespace {

using Tokens = std::vector<std::string>;

std::string Repeat(const std::string& unit, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
}

// ---- Formatting --------------------------------------------------------------------------

TEST(FormatString, SizesOutputToTheText)
{
    // The basic case and an output of length zero, which must give an empty string and not count
    // as an error.
    EXPECT_EQ(num::FormatString("%s=%d", "x", 42), "x=42");
    EXPECT_EQ(num::FormatString("%s", ""), "");

    // Longer than any fixed work area: nothing may be cut or lost.
    const std::string big = Repeat("0123456789", 1000);
    EXPECT_EQ(num::FormatString("[%s]", big.c_str()), "[" + big + "]");
    const std::u16string wide = num::FormatWString("%s\xE2\x82\xAC", big.c_str());
    // The format is UTF-8 and the result UTF-16: the three bytes of the euro sign become a single
    // unit, hence 10000 + 1.
    ASSERT_EQ(wide.size(), big.size() + 1);
    EXPECT_EQ(wide.back(), u'\u20AC');
    EXPECT_EQ(num::FormatWString("%d %s", -7, "\xC3\xA9"), u"-7 \u00E9");
}

// Builds a comma-decimal locale, from the system or with localedef into a temp folder.
class CommaLocale {
public:
    // Tries locales already installed, then compiles one. If any step fails, handle_ stays null
    // and the tests that need it are skipped, so a machine without localedef does not fail.
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            handle_ = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
            if (handle_ != static_cast<locale_t>(nullptr)) return;
        }
        // The last part of the path must equal the name given to newlocale below, because LOCPATH
        // is searched for a folder with the name of the locale.
        const std::string target = dir_.Path() + "/de_DE.UTF-8";
        const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
        pid_t pid = 0;
        // The call wants pointers to non-const char, hence the cast. The list has to end with a
        // null pointer.
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return;
        int status = 0;
        // Waits until the child is done, so the locale is complete before it is loaded, and
        // collects its exit status. Death by a signal counts as failure as well.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
        // Set just for the one load below and removed right after it, so later locale lookups in
        // the process go to the usual places.
        setenv("LOCPATH", dir_.Path().c_str(), 1);
        // The C library keeps a small allocation of its own when it reads LOCPATH.
#if ZEL_TEST_LSAN
        __lsan_disable();
#endif
        // Allocations made between the disable and enable calls are left out of the leak report.
        // Keep the pair tight around this call, without a return in between, or real leaks
        // elsewhere would go unnoticed.
        handle_ = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
#if ZEL_TEST_LSAN
        __lsan_enable();
#endif
        unsetenv("LOCPATH");
    }
    ~CommaLocale()
    {
        // The null check is needed because freelocale has no defined result for a null handle. By
        // this time no thread may still be using the locale, which is why the tests switch back
        // first.
        if (handle_ != static_cast<locale_t>(nullptr)) freelocale(handle_);
    }
    // The object keeps ownership; the handle is valid for as long as the object lives, and null if
    // no locale was found.
    locale_t Get() const { return handle_; }

private:
    testsupport::TempDir dir_;
    locale_t handle_ = static_cast<locale_t>(nullptr);
};

TEST(FormatString, NumbersUseTheCLocaleUnderACommaDecimalLocale)
{
    CommaLocale comma;
    if (comma.Get() == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no comma-decimal locale available";

    // Affects the calling thread alone and returns the locale it had, which is needed for
    // switching back.
    const locale_t before = uselocale(comma.Get());
    char probe[32];
    // Plain snprintf follows the thread's locale, so this shows whether the comma is really in
    // effect. With a locale that prints a point, the checks on FormatString would prove nothing.
    std::snprintf(probe, sizeof(probe), "%.2f", 1.5);
    const std::string plain = probe;

    const std::string formatted = num::FormatString("%.2f;%g;%d", 1.5, 0.25, 1234567);
    const std::u16string wide = num::FormatWString("%.1f", -2.5);
    // A null argument queries the current locale without changing it. This has to happen before
    // the switch back, to see what the two format calls left behind.
    const locale_t during = uselocale(static_cast<locale_t>(nullptr));
    // Comes before the assertions: a failing ASSERT returns at once, and comma would then free a
    // locale the thread is still using.
    uselocale(before);

    ASSERT_EQ(plain, "1,50") << "the fixture locale must really use a decimal comma";
    EXPECT_EQ(formatted, "1.50;0.25;1234567");
    EXPECT_EQ(wide, u"-2.5");
    EXPECT_EQ(during, comma.Get()) << "the caller's thread locale must be restored";
}

TEST(FormatGrouped, Table)
{
    struct Case {
        int32_t value;
        char separator;
        int32_t group;
        const char* expected;
    };
    // Groups are counted from the right, so 123456 in twos gives 12 34 56. The sign is not a
    // digit: -999 must not become "-,999". A separator of 0 or a group size of zero or less turns
    // grouping off. INT32_MIN is listed because its positive value does not fit into 32 bits.
    const Case cases[] = {
        {1234, ',', 3, "1,234"},
        {123, ',', 3, "123"},
        {1000, ',', 3, "1,000"},
        {999, ',', 3, "999"},
        {1234567, ',', 3, "1,234,567"},
        {-1234567, ',', 3, "-1,234,567"},
        {-1000, ',', 3, "-1,000"},
        {-999, ',', 3, "-999"},
        {5, ',', 3, "5"},
        {0, ',', 3, "0"},
        {1234, 0, 3, "1234"},
        {1234, ',', 0, "1234"},
        {1234, ',', -2, "1234"},
        {123456, ' ', 2, "12 34 56"},
        {INT32_MAX, '.', 3, "2.147.483.647"},
        {INT32_MIN, ',', 3, "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(num::FormatGrouped(c.value, c.separator, c.group), c.expected)
            << c.value << " sep '" << c.separator << "' group " << c.group;
    }

    // Written as a subtraction because the literal 9223372036854775808 does not fit into a signed
    // 64-bit integer.
    EXPECT_EQ(num::FormatGrouped64(INT64_C(-9223372036854775807) - 1, ',', 3), "-9,223,372,036,854,775,808");
    EXPECT_EQ(num::FormatGrouped64(INT64_C(12345678901), '.', 3), "12.345.678.901");
    // The flag turns the comma grouping on or off; the sign is kept either way.
    EXPECT_EQ(num::FormatThousands(-1234567, true), "-1,234,567");
    EXPECT_EQ(num::FormatThousands(-1234567, false), "-1234567");
}

TEST(FormatNumber, SeparatorFollowsTheCurrentLanguage)
{
    struct Case {
        const char* language;
        const char* expected;
    };
    // An unknown name such as klingon selects language 0, so it gets the comma of English.
    const Case cases[] = {
        {"english", "1,500"}, {"danish", "1,500"},   {"french", "1 500"},    {"German", "1.500"},
        {"dutch", "1.500"},   {"italian", "1.500"},  {"portuguese", "1.500"}, {"spanish", "1.500"},
        {"polish", "1 500"},  {"swedish", "1 500"},  {"russian", "1 500"},    {"japanese", "1,500"},
        {"korean", "1,500"},  {"thai", "1,500"},     {"klingon", "1,500"},
    };
    for (const Case& c : cases) {
        // FormatNumber takes no language argument; it reads the shared current language, which
        // therefore has to be set before each call.
        lang::SetCurrentLanguage(c.language);
        EXPECT_EQ(lang::FormatNumber(1500), c.expected) << c.language;
    }
    lang::SetCurrentLanguage("german");
    EXPECT_EQ(lang::FormatNumber(-1234567), "-1.234.567");
    // Later tests in the same process would otherwise start with German separators.
    lang::SetCurrentLanguageIndex(0);
}

// ---- Parsing -----------------------------------------------------------------------------

TEST(ParseIntC, Table)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Leading white space and one sign are accepted, then digits up to the first other character:
    // "3.9" gives 3. The sign must stand right before a digit, so "- 5" gives 0. Values out of
    // range stop at the nearest limit instead of wrapping: 2147483648 becomes INT32_MAX. Text
    // without a number gives 0, which cannot be told from a real zero.
    const Case cases[] = {
        {"42", 42},
        {" \t\n\v\f\r-17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"3.9", 3},
        {"", 0},
        {"abc", 0},
        {"--5", 0},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
        {"-99999999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(num::ParseIntC(c.text), c.expected) << "'" << c.text << "'";
}

TEST(ParseFloatC, Table)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* text;
        float expected;
    };
    // The comma ends the number, so "7,5" is 7. Overflow gives infinity with the right sign, at
    // two different limits: 1e999 is too large even for a double, while 1e39 fits a double and
    // overflows just when narrowed to float. Values too small to represent become 0.
    const Case cases[] = {
        {"1.5", 1.5f},
        {"  -2.25xyz", -2.25f},
        {"+.5", 0.5f},
        {"1e3", 1000.0f},
        {"7,5", 7.0f},
        {"", 0.0f},
        {"abc", 0.0f},
        {"+-1", 0.0f},
        {"--1", 0.0f},
        {"1e999", inf},
        {"-1e999", -inf},
        {"1e39", inf},
        {"-1e39", -inf},
        {"1e-999", 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(num::ParseFloatC(c.text), c.expected) << "'" << c.text << "'";
}

TEST(ParseFloatC, IgnoresACommaDecimalLocale)
{
    CommaLocale comma;
    if (comma.Get() == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no comma-decimal locale available";

    const locale_t before = uselocale(comma.Get());
    // A parser that followed the locale would stop at the point and give 2.
    const float value = num::ParseFloatC("2.5");
    uselocale(before);
    EXPECT_EQ(value, 2.5f);
}

// ---- Conversion --------------------------------------------------------------------------

TEST(Utf8ToUtf16, Table)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string expected;
    };
    // Malformed input gives U+FFFD and decoding goes on. A sequence that is merely cut short
    // counts once, so E2 82 at the end gives one mark. Bytes that cannot start or continue a valid
    // sequence count singly, so the overlong C0 AF gives two and the encoded surrogate ED A0 80
    // three. The literal in "byte never valid" is split because b is a hex digit and would
    // otherwise be swallowed by the escape.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "Hello, world", u"Hello, world"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes", "\xE2\x82\xAC 5", u"\u20AC 5"},
        {"four bytes to a surrogate pair", "\xF0\x9F\x98\x80!", std::u16string{0xD83D, 0xDE00, u'!'}},
        {"highest code point", "\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},
        {"stops at the first NUL", std::string("ab\0cd", 5), u"ab"},
        {"byte never valid", "a\xFF" "b", u"a\uFFFDb"},
        {"stray continuation", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"cut at the end", "ok\xE2\x82", u"ok\uFFFD"},
        {"cut before ascii", "\xE2\x82x", u"\uFFFDx"},
        {"lead byte then lead byte", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
        {"overlong two-byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(num::ToWString(c.utf8), c.expected) << c.name;
}

TEST(Utf16ToUtf8, Table)
{
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string expected;
    };
    // A surrogate without its partner becomes U+FFFD, bytes EF BF BD, and the unit after it is
    // still converted. A pair in the wrong order is two lone surrogates and gives two marks. An
    // embedded NUL is kept here, whereas ToWString stops at it.
    const Case cases[] = {
        {"empty", u"", ""},
        {"ascii", u"abc", "abc"},
        {"bmp", u"\u00E9\u20AC\u3042", "\xC3\xA9\xE2\x82\xAC\xE3\x81\x82"},
        {"surrogate pair", std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::u16string{0xD83D, u'a'}, "\xEF\xBF\xBD" "a"},
        {"high surrogate at the end", std::u16string{u'a', 0xD83D}, "a\xEF\xBF\xBD"},
        {"lone low surrogate", std::u16string{0xDE00, u'a'}, "\xEF\xBF\xBD" "a"},
        {"swapped pair", std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"embedded NUL kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(num::ToString(c.utf16), c.expected) << c.name;
}

TEST(Utf16ToUtf8, LongTextsConvertCompletely)
{
    // 3000 and 5000 three-byte characters once overflowed a fixed buffer and came back empty.
    for (size_t count : {size_t(3000), size_t(5000)}) {
        const std::u16string wide(count, u'\u20AC');
        const std::string utf8 = num::ToString(wide);
        // Each euro sign takes three bytes, so the two sizes produce 9000 and 15000 bytes.
        EXPECT_EQ(utf8, Repeat("\xE2\x82\xAC", count)) << count;
        EXPECT_EQ(num::ToWString(utf8), wide) << count;
    }
}

TEST(Utf16ToUtf8, ValidTextRoundTrips)
{
    // The last sample holds the first and last code point of each encoded length: U+007F, U+0080,
    // U+07FF, U+0800, U+FFFF, U+10000 and U+10FFFF. Malformed text would not survive the round
    // trip, as it is replaced with U+FFFD on the way.
    const std::string samples[] = {
        "plain",
        "\xC3\xA4\xC3\xB6\xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x92\x87\xF0\x9F\x92\x85",
        "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
    };
    for (const std::string& s : samples) EXPECT_EQ(num::ToString(num::ToWString(s)), s);
}

TEST(ConvertUtf16ToUtf8, StopsWherePositionsAndResultSay)
{
    // One call of the converter: its input, the room it gets and how far both positions must have
    // moved when it returns.
    struct Case {
        const char* name;
        std::u16string source;
        size_t targetSize;
        // Strict refuses a lone surrogate. Lax encodes it like any other unit in three bytes, so
        // DE00 becomes ED B8 80.
        bool strict;
        num::ConversionResult result;
        // Counted in UTF-16 units. After an early stop this is the position of the first character
        // that was not converted, so a caller could carry on from there.
        size_t sourceUsed;
        std::string written;
    };
    const std::u16string pair{0xD83D, 0xDE00};
    // A high surrogate at the very end is reported as exhausted in both modes, as its other half
    // may still follow; before a letter it is illegal in strict mode. For "three bytes into two",
    // the letter takes one of the three bytes and the euro sign needs three but finds two, so the
    // output ends after "a".
    const Case cases[] = {
        {"two bytes", u"\u00E9", 8, true, num::kConversionOk, 1, "\xC3\xA9"},
        {"three bytes", u"\u20AC", 8, true, num::kConversionOk, 1, "\xE2\x82\xAC"},
        {"pair gives four bytes", pair, 8, true, num::kConversionOk, 2, "\xF0\x9F\x98\x80"},
        {"limits of each length", std::u16string{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}, 16, true, num::kConversionOk, 5,
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"high surrogate at the end", std::u16string{u'a', 0xD83D}, 8, true, num::kSourceExhausted, 1, "a"},
        {"high surrogate at the end, lax", std::u16string{u'a', 0xD83D}, 8, false, num::kSourceExhausted, 1, "a"},
        {"lone low surrogate", std::u16string{u'a', 0xDE00, u'b'}, 8, true, num::kSourceIllegal, 1, "a"},
        {"high surrogate before a letter", std::u16string{0xD83D, u'b'}, 8, true, num::kSourceIllegal, 0, ""},
        {"lone low surrogate, lax", std::u16string{0xDE00}, 8, false, num::kConversionOk, 1, "\xED\xB8\x80"},
        {"high before letter, lax", std::u16string{0xD83D, u'b'}, 8, false, num::kConversionOk, 2, "\xED\xA0\xBD" "b"},
        {"three bytes into two", u"a\u20AC", 3, true, num::kTargetExhausted, 1, "a"},
        {"three bytes into three", u"a\u20AC", 4, true, num::kConversionOk, 2, "a\xE2\x82\xAC"},
        {"pair into three", pair, 3, true, num::kTargetExhausted, 0, ""},
        {"empty source", u"", 0, true, num::kConversionOk, 0, ""},
    };
    for (const Case& c : cases) {
        // Filled with zeros so that any byte written past the reported end can be found
        // afterwards.
        std::string target(c.targetSize, '\0');
        // Both positions are advanced by the call, so they are copies; the originals are needed
        // below to work out the distances.
        const char16_t* source = c.source.data();
        char* out = target.data();
        const num::ConversionResult result = num::ConvertUtf16ToUtf8(
            source, c.source.data() + c.source.size(), out, target.data() + target.size(), c.strict);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(static_cast<size_t>(source - c.source.data()), c.sourceUsed) << c.name;
        EXPECT_EQ(std::string(target.data(), out), c.written) << c.name;
        // Nothing of a character that did not fit is written.
        EXPECT_EQ(target.find_first_not_of('\0', c.written.size()), std::string::npos) << c.name;
    }
}

TEST(WideToUtf8, EmptyUnlessTheStrictConversionSucceeds)
{
    // The literal is split before the e, which is a hex digit and would otherwise become part of
    // the escape.
    EXPECT_EQ(num::WideToUtf8(u"Gr\u00FC\u00DFe \u20AC"), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(num::WideToUtf8(std::u16string{u'x', 0xD83D, 0xDE00}), "x\xF0\x9F\x98\x80");
    // The worst case of three bytes per unit fits its buffer.
    EXPECT_EQ(num::WideToUtf8(std::u16string(5000, u'\uFFFF')).size(), 15000u);
    // Where ToString would put in a replacement character, one lone surrogate here discards the
    // entire text, including the valid x. Callers cannot tell this from an empty input.
    EXPECT_EQ(num::WideToUtf8(std::u16string{u'x', 0xD83D}), "");
    EXPECT_EQ(num::WideToUtf8(std::u16string{0xDC00, u'x'}), "");
    EXPECT_EQ(num::WideToUtf8(u""), "");
}

TEST(CompareNoCaseW, OnlyAsciiLettersFold)
{
    struct Case {
        std::u16string a, b;
        int sign;
    };
    // A text that is a prefix of the other sorts first. The two umlauts differ because they are
    // not folded. The row "[" against "a" fixes the direction of folding: 5B is below a lower-case
    // a (61) but above an upper-case A (41), so letters must be compared in lower case.
    const Case cases[] = {
        {u"Hello", u"HELLO", 0},   {u"", u"", 0},         {u"abc", u"ABD", -1}, {u"b", u"A", 1},
        {u"ab", u"AB\u00E4", -1},  {u"abc", u"ab", 1},    {u"\u00E4", u"\u00C4", 1}, {u"[", u"a", -1},
    };
    for (const Case& c : cases) {
        const int r = num::CompareNoCaseW(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since just the sign is checked and not the size of the
        // difference.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << num::ToString(c.a) << " / " << num::ToString(c.b);
    }
}

TEST(CaseMapping, OnlyAsciiLettersChange)
{
    // Holds characters next to the letter ranges, such as the underscore and brackets, and the
    // bytes of two umlauts. Changing any byte above 7F would break the UTF-8 sequence.
    const std::string mixed = "aZ09_\xC3\xA4\xC3\x84 [q]";
    EXPECT_EQ(num::ToUpperCopy(mixed), "AZ09_\xC3\xA4\xC3\x84 [Q]");
    EXPECT_EQ(num::ToLowerCopy(mixed), "az09_\xC3\xA4\xC3\x84 [q]");
    EXPECT_EQ(num::ToUpperCopyW(u"ab\u00E4\u00DF{z}"), u"AB\u00E4\u00DF{Z}");

    // No length limit.
    const std::string longText = Repeat("ab", 5000);
    EXPECT_EQ(num::ToUpperCopy(longText), Repeat("AB", 5000));
    EXPECT_EQ(num::ToUpperCopyW(std::u16string(9000, u'x')), std::u16string(9000, u'X'));
}

// ---- Editing -----------------------------------------------------------------------------

TEST(ReplaceAll, Table)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    // The search runs from left to right and goes on after the text just handled, so matches do
    // not overlap: "aaaa" with "aa" gives two replacements, not three.
    const Case cases[] = {
        {"a b c", " ", ",", "a,b,c"},
        {"a&b&&c", "&", " ", "a b  c"},
        {"a--b--", "--", "", "ab"},
        {"aaaa", "aa", "b", "bb"},
        {"none here", "x", "y", "none here"},
        {"", "x", "y", ""},
        // A replacement that holds the searched text must not be searched again.
        {"aXb", "X", "XX", "aXXb"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"a,b", ",", "[,]", "a[,]b"},
        // An empty search changes nothing.
        {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        num::ReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected) << "'" << c.text << "' '" << c.search << "' -> '" << c.replacement << "'";
    }

    // The matches start at 0 and 3. The result contains the searched text again, so rescanning it
    // would not come to an end.
    std::u16string wide = u"%A%%A%";
    num::ReplaceAllW(wide, u"%A%", u"<%A%>");
    EXPECT_EQ(wide, u"<%A%><%A%>");
    std::u16string unchanged = u"abc";
    num::ReplaceAllW(unchanged, u"", u"x");
    EXPECT_EQ(unchanged, u"abc");
}

TEST(Trim, Table)
{
    struct Case {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    // Trimming stops at the first character that is no blank, and a line break is one: " a\n "
    // loses its last space on the right but keeps the newline.
    const Case cases[] = {
        {"  a b\t", "a b\t", "  a b", "a b"},
        {" \t \t", "", "", ""},
        {"", "", "", ""},
        {"x", "x", "x", "x"},
        // Only the space and the tab are blanks.
        {"\na\r\n", "\na\r\n", "\na\r\n", "\na\r\n"},
        {" a\n ", "a\n ", " a\n", "a\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(num::TrimLeft(c.text), c.left) << "'" << c.text << "'";
        EXPECT_EQ(num::TrimRight(c.text), c.right) << "'" << c.text << "'";
        EXPECT_EQ(num::Trim(c.text), c.both) << "'" << c.text << "'";
    }
}

TEST(Join, Table)
{
    EXPECT_EQ(num::Join({}, ", "), "");
    EXPECT_EQ(num::Join({"a"}, ", "), "a");
    EXPECT_EQ(num::Join({"a", "b", "c"}, ", "), "a, b, c");
    // Empty parts are not skipped: two of them still have one separator between them.
    EXPECT_EQ(num::Join({"", ""}, ","), ",");
    EXPECT_EQ(num::Join({"a", "b"}, ""), "ab");
}

TEST(SplitNameAndArgs, Table)
{
    struct Case {
        const char* text;
        const char* name;
        const char* args;
    };
    // The name ends at the first opening bracket and the arguments at the last closing one, so
    // "a[1][2]" gives "1][2" and nested brackets stay whole. Text after the last closer is
    // dropped. If nothing stands before the opener, or no closer follows it, the whole text is the
    // name and the arguments are empty.
    const Case cases[] = {
        {"speed[2]", "speed", "2"},
        {"speed", "speed", ""},
        {"[2]", "[2]", ""},
        {"a[b[c]]", "a", "b[c]"},
        {"a[]", "a", ""},
        {"a[x", "a[x", ""},
        {"a]b[", "a]b[", ""},
        {"a[1]tail", "a", "1"},
        {"a[1][2]", "a", "1][2"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Start values that no row expects, to prove that both outputs are overwritten even when
        // there are no arguments.
        std::string name = "stale", args = "stale";
        num::SplitNameAndArgs(c.text, name, args);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(args, c.args) << c.text;
    }

    std::string name, args;
    num::SplitNameAndArgs("f(x, y)", name, args, '(', ')');
    EXPECT_EQ(name, "f");
    EXPECT_EQ(args, "x, y");
}

struct TokenizeCase {
    const char* name;
    std::string text;
    // A set of single characters, each of which separates; it is not one longer separator.
    const char* separators;
    // Read in pairs of opener and closer, so "()[]" defines two kinds and "''" one whose ends are
    // alike. A last character without a partner is ignored.
    const char* quotes;
    bool trim;
    // Keeps empty tokens, but not one for the end of the text after a final separator: "a," gives
    // one token, "a,b,," gives three.
    bool keepEmpty;
    Tokens expected;
};

TEST(Tokenize, Table)
{
    // Separators inside quotes or brackets do not split, and the enclosing characters stay in the
    // token. Brackets nest, so "a[b[c,d],e],f" splits just at the last comma. The kind of closer
    // is not compared with the opener, and an unclosed one reaches to the end of the text.
    // Trimming comes before the check for emptiness, so a token of blanks disappears unless empty
    // ones are kept.
    const TokenizeCase cases[] = {
        {"plain", "a,b,c", ",", "", false, false, {"a", "b", "c"}},
        {"any separator", "a|b,c", ",|", "", false, false, {"a", "b", "c"}},
        {"trim drops empty", "a, b,,c", ",", "", true, false, {"a", "b", "c"}},
        {"no trim keeps blanks", " a , b", ",", "", false, false, {" a ", " b"}},
        {"blank token trimmed away", "a,  \t,b", ",", "", true, false, {"a", "b"}},
        {"blank token kept empty", "a,  ,b", ",", "", true, true, {"a", "", "b"}},
        {"keep empty inside", "a,,b", ",", "", false, true, {"a", "", "b"}},
        {"keep empty leading", ",a", ",", "", false, true, {"", "a"}},
        {"no trailing empty", "a,", ",", "", false, true, {"a"}},
        {"no trailing empty after two", "a,b,,", ",", "", false, true, {"a", "b", ""}},
        {"empty text kept", "", ",", "", false, true, {""}},
        {"empty text dropped", "", ",", "", false, false, {}},
        {"only separators", ",,", ",", "", false, false, {}},
        {"no separator", "abc", ",", "", false, false, {"abc"}},
        {"bracket", "x[1,2],y", ",", "[]", false, false, {"x[1,2]", "y"}},
        {"nested brackets", "a[b[c,d],e],f", ",", "[]", false, false, {"a[b[c,d],e]", "f"}},
        {"unclosed bracket", "a[b,c", ",", "[]", false, false, {"a[b,c"}},
        {"bracket after separator", "a,[b,c]", ",", "[]", false, false, {"a", "[b,c]"}},
        {"any closer closes", "a(b],c", ",", "()[]", false, false, {"a(b]", "c"}},
        {"symmetric quote", "'a,b',c", ",", "''", false, false, {"'a,b'", "c"}},
        {"quote with trim", " 'a b' , c ", ",", "''", true, false, {"'a b'", "c"}},
        {"unclosed quote", "'a,b", ",", "''", false, false, {"'a,b"}},
        {"quote then bracket", "\"x,y\",[1,2],z", ",", "\"\"[]", false, false, {"\"x,y\"", "[1,2]", "z"}},
        {"bracket before quote", "[a,'],b", ",", "''[]", false, false, {"[a,']", "b"}},
        {"text after bracket", "n[1,2]m,o", ",", "[]", false, false, {"n[1,2]m", "o"}},
        {"odd quote character ignored", "a[1,2]", ",", "[", false, false, {"a[1", "2]"}},
    };
    for (const TokenizeCase& c : cases) {
        num::TokenizeSettings settings;
        settings.text = c.text;
        settings.separators = c.separators;
        settings.quotes = c.quotes;
        settings.trim = c.trim;
        settings.keepEmpty = c.keepEmpty;
        EXPECT_EQ(num::Tokenize(settings), c.expected) << c.name;
        // Split has no option for keeping empty tokens, so it can be compared just on the rows
        // that drop them. Note that its trim argument comes before the quotes.
        if (!c.keepEmpty) {
            EXPECT_EQ(num::Split(c.text, c.separators, c.trim, c.quotes), c.expected) << c.name;
        }
    }
}

TEST(Tokenize, CallbackReceivesTokensInsteadOfTheList)
{
    struct Seen {
        Tokens tokens;
    };
    // The callback decides what goes into the output: here each token twice, upper-cased.
    auto callback = [](const std::string& token, std::vector<std::string>& output, void* user) {
        // The lambda captures nothing, so its state comes in through user. The cast relies on a
        // Seen having been passed as that pointer.
        static_cast<Seen*>(user)->tokens.push_back(token);
        output.push_back(num::ToUpperCopy(token));
        output.push_back(num::ToUpperCopy(token));
    };

    Seen seen;
    num::TokenizeSettings settings;
    settings.text = "a, ,b[1,2]";
    settings.separators = ",";
    settings.quotes = "[]";
    settings.trim = true;
    // With trimming, the blank middle token becomes empty; this setting makes it reach the
    // callback all the same.
    settings.keepEmpty = true;
    settings.callback = callback;
    settings.user = &seen;
    // Six entries from three tokens: the output holds what the callback added, and the tokens
    // themselves are not appended as well.
    EXPECT_EQ(num::Tokenize(settings), (Tokens{"A", "A", "", "", "B[1,2]", "B[1,2]"}));
    EXPECT_EQ(seen.tokens, (Tokens{"a", "", "b[1,2]"}));

    Seen viaSplit;
    // Split drops the empty middle token before the callback sees it, so just x and y are
    // reported.
    EXPECT_EQ(num::Split("x,,y", ",", false, "", callback, &viaSplit), (Tokens{"X", "X", "Y", "Y"}));
    EXPECT_EQ(viaSplit.tokens, (Tokens{"x", "y"}));
}

} // namespace
