/*
 * Converts, formats, parses, trims and splits text without regard to the user's locale. Formatting
 * runs under ScopedCLocale, which switches the calling thread only, while the number parsers and
 * case functions test ASCII characters directly. ToWString and ToString turn broken input into
 * U+FFFD, whereas ConvertUtf16ToUtf8 in strict mode reports it and WideToUtf8 then gives an empty
 * text. Split fills a TokenizeSettings and leaves the work to Tokenize. FormatNumber and
 * ReplaceParams depend on the language module: one reads the current language number, the other
 * the string table.
 */
#include "core/string_utils.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>

#include "core/str_man.h"

namespace num {

namespace {

// One C-locale handle for the whole process; uselocale() makes it current for one thread only,
// so formatting never sees a comma-decimal user locale and never disturbs other threads.
locale_t CLocale()
{
    // Created once, on the first call, and kept until the process ends. It is null if newlocale
    // fails, which ScopedCLocale checks for.
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return handle;
}


constexpr char32_t kReplacement = 0xFFFD;

// Code points from 0x10000 up become a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
// 0x3D give D83D and whose lower ten bits 0x200 give DE00.
void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// The lead byte tells the length and each further byte carries six bits, so U+20AC becomes E2 82
// AC. The value is not checked here; callers pass U+FFFD in place of a lone surrogate.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Line breaks are not blanks, so the Trim functions keep them.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

template <typename Str>
void ReplaceAllImpl(Str& text, const Str& search, const Str& replacement)
{
    // An empty search text is found at every position, and the loop would not end.
    if (search.empty()) return;
    typename Str::size_type pos = text.find(search);
    while (pos != Str::npos) {
        text.replace(pos, search.size(), replacement);
        // Goes on behind the inserted text, so replacing "a" by "aa" ends and turns "aba" into
        // "aabaa".
        pos = text.find(search, pos + replacement.size());
    }
}

// Writes the digits from the end of the buffer backwards, so the lowest come first and groups are
// counted from the right. The longest result, 19 digits with a separator between each two and a
// sign, takes 38 of the 64 characters.
template <typename Int, typename UInt>
std::string FormatGroupedImpl(Int value, char separator, int32_t groupSize)
{
    const bool negative = value < 0;
    // Unsigned magnitude, so the most negative value formats too.
    UInt magnitude = negative ? UInt(0) - static_cast<UInt>(value) : static_cast<UInt>(value);
    const bool grouping = separator != 0 && groupSize > 0;

    char digits[64];
    size_t pos = sizeof(digits);
    int32_t count = 0;
    for (;;) {
        digits[--pos] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
        if (magnitude == 0) break;
        // Reached only when more digits follow, so no separator ends up in front: 123 stays "123"
        // and 1234567 becomes "1,234,567".
        if (grouping && ++count == groupSize) {
            digits[--pos] = separator;
            count = 0;
        }
    }
    if (negative) digits[--pos] = '-';
    return std::string(digits + pos, sizeof(digits) - pos);
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

ScopedCLocale::ScopedCLocale()
{
    locale_t c = CLocale();
    if (c != static_cast<locale_t>(nullptr)) {
        // uselocale returns the locale the thread had before, which the destructor puts back. The
        // object must therefore end on the thread that made it, and nested ones in reverse order.
        previous_ = uselocale(c);
        active_ = previous_ != static_cast<locale_t>(nullptr);
    }
}

ScopedCLocale::~ScopedCLocale()
{
    if (active_) uselocale(previous_);
}

// ---- Formatting --------------------------------------------------------------------------

std::string FormatStringV(const char* format, va_list args)
{
    if (format == nullptr) return std::string();
    ScopedCLocale cLocale;

    char small[512];
    va_list measure;
    // vsnprintf uses up the list it is given, so each pass works on its own copy of args.
    va_copy(measure, args);
    const int needed = std::vsnprintf(small, sizeof(small), format, measure);
    va_end(measure);
    if (needed < 0) return std::string();
    // The returned length leaves out the closing NUL: 511 characters still fit the stack buffer,
    // while 512 need the second pass.
    if (static_cast<size_t>(needed) < sizeof(small)) return std::string(small, static_cast<size_t>(needed));

    std::string out(static_cast<size_t>(needed) + 1, '\0');
    va_list again;
    va_copy(again, args);
    const int written = std::vsnprintf(out.data(), out.size(), format, again);
    va_end(again);
    if (written < 0) return std::string();
    // Cuts off the extra character that held the NUL of the second pass.
    out.resize(static_cast<size_t>(written) < out.size() ? static_cast<size_t>(written) : out.size() - 1);
    return out;
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatStringV(format, args);
    va_end(args);
    return out;
}

std::u16string FormatWString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatStringV(format, args);
    va_end(args);
    // The conversion stops at the first NUL, so a zero printed with %c cuts the result.
    return ToWString(out);
}

std::string FormatGrouped(int32_t value, char separator, int32_t groupSize)
{
    return FormatGroupedImpl<int32_t, uint32_t>(value, separator, groupSize);
}

std::string FormatGrouped64(int64_t value, char separator, int32_t groupSize)
{
    return FormatGroupedImpl<int64_t, uint64_t>(value, separator, groupSize);
}

std::string FormatThousands(int32_t value, bool grouped)
{
    if (grouped) return FormatGrouped(value, ',', 3);
    // A zero separator turns the grouping off.
    return FormatGrouped(value, 0, 0);
}

// ---- Parsing -----------------------------------------------------------------------------

int32_t ParseIntC(const std::string& text)
{
    // Reads like atoi but saturates: "12abc" gives 12, a text without digits 0, and "99999999999"
    // gives 2147483647.
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The negative limit is 2147483648, one more than an int32_t can hold, so the minimum is
    // widened to 64 bits before its sign is changed.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps value * 10 far inside 64 bits, however many digits
        // follow.
        if (value > limit) value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

float ParseFloatC(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    // std::from_chars takes no leading "+", so the sign is read by hand and applied at the end.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // from_chars would accept a "-" of its own and read "+-5" as a number, so a second sign is
    // refused first.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0f;
    double value = 0.0;
    // Reads the longest number at the front and ignores the rest, so "1.5abc" gives 1.5. The
    // decimal mark is a point in any locale.
    const auto result =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as 0, as atof does.
        const size_t e = text.find_first_of("eE", i);
        const bool tiny = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return 0.0f;
    }
    if (negative) value = -value;
    // Converting a finite double beyond the float range is undefined, so a value such as 1e39
    // becomes infinity before the cast.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        value = std::copysign(std::numeric_limits<double>::infinity(), value);
    }
    return static_cast<float>(value);
}

// ---- Conversion and case -----------------------------------------------------------------

std::u16string ToWString(const std::string& text)
{
    std::u16string out;
    if (text.empty()) return out;
    // Enough for any input, since a UTF-8 sequence does not yield more units than it has bytes;
    // four bytes give two units.
    out.reserve(text.size());

    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b == 0) break; // the text ends at its first NUL
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }

        size_t length;
        char32_t cp;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        // C0 and C1 are left out, as they could only start overlong forms of ASCII; they end in
        // the last branch.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;      // no overlong forms
            else if (b == 0xED) hi = 0x9F; // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;      // no overlong forms
            else if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
        } else {
            // A stray continuation byte or a byte that never starts a sequence.
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }

        // Take as many valid bytes as there are; a broken sequence becomes one U+FFFD and
        // the byte that broke it is read again as the start of the next one.
        size_t used = 1;
        bool complete = true;
        for (size_t k = 1; k < length; ++k) {
            if (i + k >= n) {
                complete = false;
                break;
            }
            const unsigned char c = s[i + k];
            const unsigned char low = (k == 1) ? lo : 0x80;
            const unsigned char high = (k == 1) ? hi : 0xBF;
            if (c < low || c > high) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
            ++used;
        }
        // For E2 82 41 the byte 41 breaks the sequence with two bytes used, which gives one
        // U+FFFD, and the next round reads "A".
        i += used;
        AppendUtf16(out, complete ? cp : kReplacement);
    }
    return out;
}

// Replaces each lone surrogate by U+FFFD, so the result is valid UTF-8. A NUL unit is kept,
// although ToWString would end the text there.
std::string ToString(const std::u16string& text)
{
    std::string out;
    if (text.empty()) return out;
    out.reserve(text.size() + text.size() / 2);

    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600.
                const char32_t cp = 0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) |
                                               static_cast<char32_t>(text[i + 1] - 0xDC00));
                AppendUtf8(out, cp);
                // Skips the second half of the pair, which would otherwise be read again as a lone
                // surrogate.
                ++i;
            } else {
                AppendUtf8(out, kReplacement);
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Changes ASCII letters only. The bytes of a longer UTF-8 character are all 0x80 or above, so they
// pass through untouched.
std::string ToUpperCopy(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ToLowerCopy(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::u16string ToUpperCopyW(const std::u16string& text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

// Orders by UTF-16 unit after lowering ASCII letters, and a text that is the front part of the
// other comes first. Only the sign of the result counts: "Ab" against "aC" gives "b" - "c" = -1.
int CompareNoCaseW(const std::u16string& a, const std::u16string& b)
{
    const auto fold = [](char16_t c) -> int32_t { return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c; };
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int32_t d = fold(a[i]) - fold(b[i]);
        if (d != 0) return d;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Moves source and target past the last character converted in full, whatever the result, so after
// kTargetExhausted a caller can go on with a new buffer. Without strict, a lone surrogate is
// written as three bytes, except a high one at the very end, which gives kSourceExhausted.
ConversionResult ConvertUtf16ToUtf8(const char16_t*& source, const char16_t* sourceEnd, char*& target,
                                    char* targetEnd, bool strict)
{
    const char16_t* s = source;
    char* t = target;
    ConversionResult result = kConversionOk;
    while (s < sourceEnd) {
        const char16_t* start = s;
        char32_t cp = *s++;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (s >= sourceEnd) {
                // Steps back to the high surrogate, so that the caller can supply it again
                // together with its second half.
                s = start;
                result = kSourceExhausted;
                break;
            }
            const char32_t low = *s;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = ((cp - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
                ++s;
            } else if (strict) {
                s = start;
                result = kSourceIllegal;
                break;
            }
        } else if (strict && cp >= 0xDC00 && cp <= 0xDFFF) {
            s = start;
            result = kSourceIllegal;
            break;
        }

        const size_t bytes = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        // Tested before the first byte is written, so the target does not end in half a character.
        if (static_cast<size_t>(targetEnd - t) < bytes) {
            s = start;
            result = kTargetExhausted;
            break;
        }
        static constexpr unsigned char kLeadMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        // Fills the bytes from last to first, six bits at a time; what remains of cp goes into the
        // lead byte. U+00E9 needs two bytes: 0x29 gives A9, and the remaining 3 gives C3.
        for (size_t k = bytes - 1; k > 0; --k) {
            t[k] = static_cast<char>(0x80 | (cp & 0x3F));
            cp >>= 6;
        }
        t[0] = static_cast<char>(kLeadMark[bytes] | cp);
        t += bytes;
    }
    source = s;
    target = t;
    return result;
}

std::string WideToUtf8(const std::u16string& text)
{
    if (text.empty()) return std::string();
    // Three bytes a unit is the worst case, since a surrogate pair takes four bytes for its two
    // units; the target cannot run out.
    std::string buffer(text.size() * 3 + 1, '\0');
    const char16_t* source = text.data();
    char* target = buffer.data();
    // Strict, so a single lone surrogate makes the whole result empty.
    if (ConvertUtf16ToUtf8(source, text.data() + text.size(), target, buffer.data() + buffer.size(), true) !=
        kConversionOk)
        return std::string();
    buffer.resize(static_cast<size_t>(target - buffer.data()));
    return buffer;
}

// ---- Editing -----------------------------------------------------------------------------

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    ReplaceAllImpl(text, search, replacement);
}

void ReplaceAllW(std::u16string& text, const std::u16string& search, const std::u16string& replacement)
{
    ReplaceAllImpl(text, search, replacement);
}

std::string TrimLeft(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}

std::string TrimRight(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return text.substr(0, end);
}

// A text of blanks alone becomes empty, and blanks inside the text stay.
std::string Trim(const std::string& text) { return TrimLeft(TrimRight(text)); }

std::string Join(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// Cuts at the first open and the last close character, so inner pairs stay in the arguments:
// "f(a(b))" gives "f" and "a(b)". Text behind the last close character is dropped. name must not
// be the same object as text, because args is cut from text after name is set.
void SplitNameAndArgs(const std::string& text, std::string& name, std::string& args, char open, char close)
{
    const size_t a = text.find(open);
    const size_t b = text.rfind(close);
    // a == 0 (open character first) keeps the whole text as the name.
    if (a == std::string::npos || a == 0 || b == std::string::npos || b <= a) {
        name = text;
        args.clear();
        return;
    }
    name = text.substr(0, a);
    args = text.substr(a + 1, b - a - 1);
}

// Cuts the text at separators that lie outside quoted or bracketed runs; the quote characters stay
// in the tokens. With "," and "()", the text "a,(b,c),d" gives "a", "(b,c)" and "d".
std::vector<std::string> Tokenize(const TokenizeSettings& settings)
{
    constexpr size_t npos = std::string::npos;
    const std::string& text = settings.text;
    std::vector<std::string> out;

    std::string symmetric, opening, closing;
    // The quotes are read as pairs of opener and closer, and an odd last character is ignored. A
    // pair of two equal characters goes into the symmetric set.
    for (size_t i = 0; i + 1 < settings.quotes.size(); i += 2) {
        const char a = settings.quotes[i];
        const char b = settings.quotes[i + 1];
        if (a == b) {
            symmetric.push_back(a);
        } else {
            opening.push_back(a);
            closing.push_back(b);
        }
    }
    const bool quoting = !settings.quotes.empty();
    auto findAny = [&text](const std::string& set, size_t from) -> size_t {
        if (set.empty() || from >= text.size()) return npos;
        return text.find_first_of(set, from);
    };

    size_t start = 0;
    for (;;) {
        size_t e = findAny(settings.separators, start);
        if (quoting && e != npos) {
            size_t o = findAny(opening, start);
            const size_t s = findAny(symmetric, start);
            // A run matters only when it starts before the separator found; otherwise the token
            // ends at that separator.
            if ((o != npos && o < e) || (s != npos && s < e)) {
                size_t h;
                // Of a bracket and a symmetric quote, the one that starts first decides how the
                // run ends.
                if (s == npos || (o != npos && o < s)) {
                    // Bracket run: step over nested pairs; any closer closes any opener.
                    h = findAny(closing, o + 1);
                    while (h != npos) {
                        // Each further opener before h means that h closed an inner pair, so h
                        // moves on to the next closer. In "(x(y)z,w),v" it goes from 4 to 8, and
                        // the token ends at the comma at 9.
                        o = findAny(opening, o + 1);
                        if (o == npos || o >= h || h == text.size() - 1) break;
                        h = findAny(closing, h + 1);
                    }
                } else {
                    h = findAny(symmetric, s + 1);
                }
                // A run that is not closed takes the whole rest of the text into this token.
                e = (h == npos) ? npos : findAny(settings.separators, h);
            }
        }

        std::string token = text.substr(start, e == npos ? npos : e - start);
        if (!token.empty() && settings.trim) token = TrimRight(TrimLeft(token));
        // Tested after trimming, so a token of blanks alone counts as empty when trim is on.
        if (settings.keepEmpty || !token.empty()) {
            // The callback gets the result list and decides itself what to add for the token.
            if (settings.callback != nullptr) settings.callback(token, out, settings.user);
            else out.push_back(std::move(token));
        }

        if (e == npos) break;
        start = e + 1;
        // A separator at the end adds no empty token: with keepEmpty, "a," gives one token but
        // "a,,b" gives three.
        if (start >= text.size()) break;
    }
    return out;
}

std::vector<std::string> Split(const std::string& text, const std::string& separators, bool trim,
                               const std::string& quotes, TokenCallback callback, void* user)
{
    TokenizeSettings settings;
    settings.text = text;
    settings.separators = separators;
    settings.quotes = quotes;
    settings.trim = trim;
    // Neighbouring separators count as one here, so "a,,b" gives two tokens.
    settings.keepEmpty = false;
    settings.callback = callback;
    settings.user = user;
    return Tokenize(settings);
}

} // namespace num

namespace lang {

std::string FormatNumber(int32_t value)
{
    char separator;
    // The numbers are positions in kLanguageNames, so a change to that list must be made here too.
    // For 1234567, number 4 gives "1.234.567" and number 0 "1,234,567".
    switch (GetCurrentLanguageIndex()) {
    case 3:  // french
    case 9:  // polish
    case 11: // swedish
    case 12: // russian
        separator = ' ';
        break;
    case 2:  // dutch
    case 4:  // german
    case 5:  // italian
    case 8:  // portuguese
    case 10: // spanish
        separator = '.';
        break;
    default: // english, danish, japanese, korean and the rest
        separator = ',';
        break;
    }
    return num::FormatGrouped(value, separator, 3);
}

std::u16string ReplaceParams(const std::string& key, const std::string& param)
{
    std::u16string text = StrMan::GetInstance().Lookup(key, std::u16string());
    if (text.empty()) text = num::ToWString(key);
    const std::u16string marker(kParamMarker);
    const size_t pos = text.find(marker);
    // Fills the first marker only and inserts param as it stands, whereas GetTextFormattedList
    // looks its parameters up as keys.
    if (pos != std::u16string::npos) text.replace(pos, marker.size(), num::ToWString(param));
    return text;
}

} // namespace lang
