// Text from data files: UTF-8 decoding and the tokenizer must take any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/string_utils.h"

namespace {

bool IsWellFormedUtf16(const std::u16string& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

// Input: byte 0 = flags, bytes 1..2 = separators, bytes 3..6 = quote pairs, rest = text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Decoding: well-formed UTF-16 out, and a stable round trip through UTF-8.
    const std::u16string wide = num::ToWString(bytes);
    if (!IsWellFormedUtf16(wide)) std::abort();
    const std::string utf8 = num::ToString(wide);
    if (num::ToWString(utf8) != wide) std::abort();
    if (num::ToString(num::ToWString(utf8)) != utf8) std::abort();

    if (size < 7) return 0;
    num::TokenizeSettings settings;
    settings.trim = (data[0] & 1) != 0;
    settings.keepEmpty = (data[0] & 2) != 0;
    settings.separators = bytes.substr(1, 2);
    settings.quotes = (data[0] & 4) ? bytes.substr(3, 4) : std::string();
    settings.text = bytes.substr(7);
    const std::vector<std::string> tokens = num::Tokenize(settings);
    // Untrimmed tokens are pieces of the text, in order.
    if (!settings.trim) {
        size_t from = 0;
        for (const std::string& t : tokens) {
            const size_t at = settings.text.find(t, from);
            if (at == std::string::npos) std::abort();
            from = at + t.size();
        }
    }

    std::string name, args;
    num::SplitNameAndArgs(settings.text, name, args);
    if (name.size() + args.size() > settings.text.size()) std::abort();
    return 0;
}
