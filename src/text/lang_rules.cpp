/*
 * Decides where a line of text may be broken under the current language's rule. SetLanguage
 * installs one rule object, and FindBreak steps back from the given end, asking that rule's
 * CanBreakAt until a position is accepted. Position i is the gap between characters i - 1 and i,
 * so an accepted i is the index at which the next line starts. The Latin and Russian rules share
 * BlankRule but differ in the order of their checks and in what counts as a letter, while the
 * Japanese rule works from character classes.
 */
#include "text/lang_rules.h"

#include <algorithm>
#include <iterator>

#include "core/str_man.h"
#include "core/string_utils.h"

namespace lang {

namespace {

// Both ends belong to the range; a single character has first equal to last.
struct Range {
    char16_t first;
    char16_t last;
};

// Alphabetic characters of the BMP: letters of the alphabets, syllabaries and ideographs, as
// wide-character classification knows them in a Unicode locale. Sorted, not overlapping.
constexpr Range kAlpha[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA},
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x02C1}, {0x02C6, 0x02D1}, {0x02E0, 0x02E4},
    {0x02EC, 0x02EC}, {0x02EE, 0x02EE}, {0x0370, 0x0374}, {0x0376, 0x0377}, {0x037A, 0x037D},
    {0x037F, 0x037F}, {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1},
    {0x03A3, 0x03F5}, {0x03F7, 0x0481}, {0x048A, 0x052F}, {0x0531, 0x0556}, {0x0559, 0x0559},
    {0x0560, 0x0588}, {0x05D0, 0x05EA}, {0x05EF, 0x05F2}, {0x0620, 0x064A}, {0x066E, 0x066F},
    {0x0671, 0x06D3}, {0x06D5, 0x06D5}, {0x06E5, 0x06E6}, {0x06EE, 0x06EF}, {0x06FA, 0x06FC},
    {0x06FF, 0x06FF}, {0x0710, 0x0710}, {0x0712, 0x072F}, {0x074D, 0x07A5}, {0x07B1, 0x07B1},
    {0x0904, 0x0939}, {0x093D, 0x093D}, {0x0950, 0x0950}, {0x0958, 0x0961}, {0x0971, 0x0980},
    {0x0E01, 0x0E30}, {0x0E32, 0x0E33}, {0x0E40, 0x0E46}, {0x0E81, 0x0EB0}, {0x10A0, 0x10C5},
    {0x10D0, 0x10FA}, {0x10FC, 0x1248}, {0x1E00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45},
    {0x1F48, 0x1F4D}, {0x1F50, 0x1F57}, {0x1F59, 0x1F7D}, {0x1F80, 0x1FB4}, {0x1FB6, 0x1FBC},
    {0x1FBE, 0x1FBE}, {0x1FC2, 0x1FC4}, {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB},
    {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFC}, {0x2071, 0x2071}, {0x207F, 0x207F},
    {0x2090, 0x209C}, {0x2102, 0x2102}, {0x2107, 0x2107}, {0x210A, 0x2113}, {0x2115, 0x2115},
    {0x2119, 0x211D}, {0x2124, 0x2124}, {0x2126, 0x2126}, {0x2128, 0x2128}, {0x212A, 0x212D},
    {0x212F, 0x2139}, {0x2C00, 0x2CE4}, {0x2D00, 0x2D25}, {0x2DE0, 0x2DFF}, {0x3005, 0x3007},
    {0x3031, 0x3035}, {0x3041, 0x3096}, {0x309D, 0x309F}, {0x30A1, 0x30FA}, {0x30FC, 0x30FF},
    {0x3105, 0x312F}, {0x3131, 0x318E}, {0x31A0, 0x31BF}, {0x31F0, 0x31FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA48C}, {0xA640, 0xA66E}, {0xA67F, 0xA69D}, {0xAC00, 0xD7A3},
    {0xF900, 0xFA6D}, {0xFB00, 0xFB06}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}, {0xFF66, 0xFFBE},
};

// Only U+0020 counts as a blank; the no-break space U+00A0 and the ideographic space U+3000 do
// not.
constexpr char16_t kBlank = 0x20;
constexpr char16_t kHyphen = 0x2D;
constexpr char16_t kEnDash = 0x2013;
constexpr char16_t kFullStop = 0x2E;

bool IsDash(char16_t c)
{
    return c == kHyphen || c == kEnDash;
}

bool IsEndMark(char16_t c)
{
    return c == 0x21 || c == 0x3F || c == kFullStop;
}

// Reads as U+0000 outside the text. That value is in none of the classes or tables here, so the
// rules can look one past either end without a check of their own.
char16_t At(const std::u16string& text, int index)
{
    return index >= 0 && static_cast<size_t>(index) < text.size() ? text[static_cast<size_t>(index)] : u'\0';
}

// Steps 4.1 to 4.4 of the Latin rule around a blank: -1 when the rule goes on, else the answer.
int BlankRule(const std::u16string& text, int i, char16_t p, char16_t c)
{
    if (p != kBlank && c != kBlank) return -1;
    if (IsEndMark(c)) return 0;
    // Looks past the blank: in "Hi !" the gap at 2 is refused because the mark follows at 3, and
    // the gap at 3 because the mark itself comes next. The mark thus never starts a line on its
    // own.
    if (static_cast<size_t>(i) + 1 < text.size() && IsEndMark(At(text, i + 1))) return 0;
    // The gap before a blank is open at once. The gap after it returns -1 and is left to the
    // caller's remaining checks.
    if (c == kBlank) return 1;
    return -1;
}

// The three classes of the kinsoku rule.
constexpr char16_t kNoLineStart[] = {
    0x002C, 0x0029, 0x005D, 0xFF5D, 0x3001, 0x3015, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3019, 0x3017,
    0x301F, 0x2019, 0x201D, 0xFF60, 0x00BB, 0x30FD, 0x30FE, 0x30FC, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063,
    0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6,
    0x31F7, 0x31F8, 0x31F9, 0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF, 0x3005, 0x303B, 0x2010, 0x30A0,
    0x2013, 0x301C, 0x003F, 0x0021, 0x203C, 0x2047, 0x2048, 0x2049, 0x30FB, 0x003A, 0x003B, 0x3002, 0x002E,
};
constexpr char16_t kNoLineEnd[] = {0x0028, 0x005B, 0xFF5B, 0x3014, 0x3008, 0x300A, 0x300C, 0x300E,
                                   0x3010, 0x3018, 0x3016, 0x301D, 0x2018, 0x201C, 0xFF5F, 0x00AB};
constexpr char16_t kInseparable[] = {0x2014, 0x2026, 0x2025, 0x3033, 0x3034, 0x3035};
// Adding or dropping a character in one of the tables stops the build until its count here is
// changed too.
static_assert(std::size(kNoLineStart) == 78 && std::size(kNoLineEnd) == 16 && std::size(kInseparable) == 6);

// A linear search, so these tables may be in any order, unlike kAlpha.
template <size_t N>
bool InClass(const char16_t (&table)[N], char16_t c)
{
    return std::find(std::begin(table), std::end(table), c) != std::end(table);
}

bool IsIdeograph(char16_t c)
{
    return c >= 0x4E00 && c <= 0x9FBF;
}

bool IsKatakana(char16_t c)
{
    return c >= 0x30A0 && c <= 0x30FF;
}

bool IsHiragana(char16_t c)
{
    return c >= 0x3040 && c <= 0x309F;
}

// Changes a to z only; accented letters and kana compare as they are.
char16_t FoldCase(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

} // namespace

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsUnicodeAlpha(char16_t c)
{
    const Range* end = std::end(kAlpha);
    // Finds the first range that starts beyond c; the one before it is the only range that can
    // hold c. For U+00D7 that is U+00C0 to U+00D6, so the answer is false. This works only while
    // kAlpha stays sorted and free of overlaps.
    const Range* it = std::upper_bound(std::begin(kAlpha), end, c, [](char16_t v, const Range& r) { return v < r.first; });
    // c lies below the first range, so there is no earlier one to step back to.
    if (it == std::begin(kAlpha)) return false;
    --it;
    return c <= it->last;
}

// ---- RuleData ------------------------------------------------------------------------------

int RuleData::FindBreak(const std::u16string& text, int start, int end) const
{
    // In "hello world" with start 0 and end 8, the Latin rule refuses 8 and 7 inside "world" and
    // accepts 6, after the blank. start itself is not tried, and a word with no accepted gap is
    // cut at end, so the result lies beyond start whenever end does.
    for (int e = end; e > start; --e) {
        if (CanBreakAt(text, e)) return e;
    }
    return end;
}

bool Rule_GenericLatin::CanBreakAt(const std::u16string& text, int i) const
{
    if (i <= 0) return true;
    const char16_t p = At(text, i - 1);
    const char16_t c = At(text, i);
    // "a-b" may break at 2 but not at 1, so the dash stays on the upper line. Since this comes
    // before the blank rule, "- !" may break at 1, which the Russian rule refuses.
    if (IsDash(p)) return true;
    if (IsDash(c)) return false;
    const int blank = BlankRule(text, i, p, c);
    if (blank >= 0) return blank == 1;
    // Keeps an ellipsis typed as single full stops in one piece.
    if (p == kFullStop && c == kFullStop) return false;
    if (IsDigit(p) && IsDigit(c)) return false;
    if (IsAsciiLetter(p) && IsAsciiLetter(c)) return false;
    return true;
}

bool Rule_GenericRussian::CanBreakAt(const std::u16string& text, int i) const
{
    if (i <= 0) return true;
    const char16_t p = At(text, i - 1);
    const char16_t c = At(text, i);
    const int blank = BlankRule(text, i, p, c);
    if (blank >= 0) return blank == 1;
    // After a full stop the dash before the character does not count.
    if (p == kFullStop && c == kFullStop) return false;
    if (p != kFullStop && IsDash(p)) return true;
    if (IsDash(c)) return false;
    // Uses the kAlpha table where the Latin rule knows A to Z only; without it Cyrillic words
    // could be split between any two letters.
    if (IsUnicodeAlpha(p) && IsUnicodeAlpha(c)) return false;
    if (IsDigit(p) && IsDigit(c)) return false;
    return true;
}

// One exception word of two hiragana. The hiragana check already keeps its two characters
// together; the entry closes the gap in front of it after an ideograph.
Rule_KinsokuShori::Rule_KinsokuShori() : exceptions_{std::u16string{0x306D, 0x308B}} {}

bool Rule_KinsokuShori::CanBreakAt(const std::u16string& text, int i) const
{
    const char16_t c = At(text, i);
    // Tested before the start-of-text case, so a text that opens with one of these characters gets
    // false even at position 0.
    if (InClass(kNoLineStart, c)) return false;
    if (i <= 0) return true;
    const char16_t p = At(text, i - 1);
    if (InClass(kNoLineEnd, p)) return false;
    if (InClass(kInseparable, c) && InClass(kInseparable, p)) return false;
    // A digit on one side is enough, where the other two rules need one on both: the gap between
    // "5" and a following ideograph stays closed.
    if (IsDigit(c) || IsDigit(p)) return false;
    // Runs of one script hold together, so a break falls where the script changes, as from
    // hiragana to an ideograph.
    if (IsIdeograph(c) && IsIdeograph(p)) return false;
    if (IsKatakana(c) && IsKatakana(p)) return false;
    if (IsHiragana(c) && IsHiragana(p)) return false;
    if (IsIdeograph(p)) {
        for (const std::u16string& word : exceptions_) {
            // Skips a word that would run past the end of the text, which keeps the indexing below
            // in range. With i = 1 and two characters, a text of three is still compared.
            if (word.empty() || static_cast<size_t>(i) + word.size() > text.size()) continue;
            bool same = true;
            for (size_t k = 0; k < word.size() && same; ++k) {
                same = FoldCase(text[static_cast<size_t>(i) + k]) == FoldCase(word[k]);
            }
            if (same) return false;
        }
    }
    return true;
}

// ---- Rules ---------------------------------------------------------------------------------

Rules& Rules::GetInstance()
{
    static Rules instance;
    return instance;
}

void Rules::ResetForTests()
{
    GetInstance().rule_.reset();
}

void Rules::SetLanguage(const std::string& language)
{
    const std::string name = num::ToLowerCopy(language);
    rule_.reset();
    // The match is exact after lower-casing: "Russian" gets the Russian rule, "russian_formal" the
    // Latin one like any other name.
    if (name == "japanese") {
        rule_ = std::make_unique<Rule_KinsokuShori>();
    } else if (name == "russian") {
        rule_ = std::make_unique<Rule_GenericRussian>();
    } else {
        rule_ = std::make_unique<Rule_GenericLatin>();
    }
    SetCurrentLanguageIndex(GetLanguageIndex(language));
}

int Rules::FindBreak(const std::u16string& text, int start, int end) const
{
    // Before SetLanguage, or after ResetForTests, there is no rule and the line is cut at end.
    return rule_ ? rule_->FindBreak(text, start, end) : end;
}

} // namespace lang
