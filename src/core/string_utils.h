// Free functions on the engine's two string types: 8-bit std::string (names, keys, paths,
// script text; UTF-8 where it becomes wide text) and UTF-16 std::u16string (player text).
// Everything here is thread-safe: no shared working buffers.
#pragma once

#include <locale.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GNUC__) || defined(__clang__)
#define ZEL_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define ZEL_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

namespace num {

// Makes the C locale current for this thread while it lives (other threads keep theirs), so
// number formatting and Lua's string comparison never follow a user's locale.
class ScopedCLocale {
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
    bool active_ = false;
};

// ---- Formatting --------------------------------------------------------------------------

// printf into a string sized to the output. Numbers always come out in the C locale.
std::string FormatString(const char* format, ...) ZEL_PRINTF_FORMAT(1, 2);
std::string FormatStringV(const char* format, va_list args);
// As FormatString, then converted from UTF-8 with ToWString.
std::u16string FormatWString(const char* format, ...) ZEL_PRINTF_FORMAT(1, 2);

// Decimal digits in groups of groupSize from the right, separated by separator; a zero
// separator or a group size of 0 or less gives plain digits.
std::string FormatGrouped(int32_t value, char separator, int32_t groupSize);
std::string FormatGrouped64(int64_t value, char separator, int32_t groupSize);
// grouped: FormatGrouped(value, ',', 3); otherwise the plain decimal value.
std::string FormatThousands(int32_t value, bool grouped);

// ---- Parsing -----------------------------------------------------------------------------

// atoi in the C locale (leading C blanks, one sign, digits up to the first other character),
// without its undefined overflow: out-of-range values are held to the int32 range.
int32_t ParseIntC(const std::string& text);
// atof in the C locale: the longest readable prefix, 0 when there is none. A second sign is not
// a number; values beyond the float range read as infinity, too small ones as 0.
float ParseFloatC(const std::string& text);

// ---- Conversion and case -----------------------------------------------------------------

// UTF-8 to UTF-16, up to the first NUL. Malformed bytes become U+FFFD; code points above
// U+FFFF become surrogate pairs.
std::u16string ToWString(const std::string& text);
// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD. Any length converts whole: a long
// player text given back empty would be lost on its way to a save or a log.
std::string ToString(const std::u16string& text);

// Only the ASCII letters change case.
std::string ToUpperCopy(const std::string& text);
std::string ToLowerCopy(const std::string& text);
// Equal when only ASCII letter case differs.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::u16string ToUpperCopyW(const std::u16string& text);

// Negative, 0 or positive like a case-insensitive comparison; only a-z and A-Z fold.
int CompareNoCaseW(const std::u16string& a, const std::u16string& b);

// Result codes of ConvertUtf16ToUtf8.
enum ConversionResult : int32_t {
    kConversionOk = 0,
    kSourceExhausted = 1, // a high surrogate at the end of the source
    kTargetExhausted = 2, // the next character does not fit
    kSourceIllegal = 3,   // an unpaired surrogate in strict mode
};
// Encodes UTF-16 from [source, sourceEnd) as UTF-8 into [target, targetEnd). Both positions
// advance past what was converted; on a stop they stay before the character that stopped it.
// With strict off, unpaired surrogates are encoded as they are.
ConversionResult ConvertUtf16ToUtf8(const char16_t*& source, const char16_t* sourceEnd, char*& target,
                                    char* targetEnd, bool strict);
// The strict conversion of the whole text; an empty string when it does not succeed. The log
// writes wide texts through it.
std::string WideToUtf8(const std::u16string& text);

// ---- Editing -----------------------------------------------------------------------------

// Replaces every occurrence of search; the search goes on after each inserted replacement,
// so a replacement may contain the searched text. An empty search changes nothing.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
void ReplaceAllW(std::u16string& text, const std::u16string& search, const std::u16string& replacement);

// Blanks are the space and the horizontal tab only.
std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
std::string Trim(const std::string& text);

std::string Join(const std::vector<std::string>& parts, const std::string& separator);

// Splits "name[arguments]": name is the text before the first open character, arguments the
// text strictly between it and the last close character. Without such a pair (or with the
// open character first) the name is the whole text and the arguments are empty.
void SplitNameAndArgs(const std::string& text, std::string& name, std::string& args, char open = '[',
                      char close = ']');

// Receives each token instead of the output list when set.
using TokenCallback = void (*)(const std::string& token, std::vector<std::string>& output, void* user);

struct TokenizeSettings {
    std::string text;
    // Any one of these characters separates.
    std::string separators;
    // Pairs of characters: equal ones are a symmetric quote ("''"), different ones a bracket
    // pair ("[]"). Separators inside a quoted or bracketed run do not split.
    std::string quotes;
    bool trim = false;
    bool keepEmpty = false;
    TokenCallback callback = nullptr;
    void* user = nullptr;
};

// The engine's one tokenizer. Quote and bracket characters stay in the tokens; a trailing
// separator gives no trailing empty token, even with keepEmpty.
std::vector<std::string> Tokenize(const TokenizeSettings& settings);
// Tokenize with keepEmpty off.
std::vector<std::string> Split(const std::string& text, const std::string& separators, bool trim = false,
                               const std::string& quotes = std::string(), TokenCallback callback = nullptr,
                               void* user = nullptr);

} // namespace num

namespace lang {

// The parameter marker of localised texts.
inline constexpr char16_t kParamMarker[] = u"%PARAM%";

// FormatGrouped with groups of three and the separator of the current language.
std::string FormatNumber(int32_t value);

// The key's text (or the key itself) with its first "%PARAM%" replaced by param.
std::u16string ReplaceParams(const std::string& key, const std::string& param);

} // namespace lang
