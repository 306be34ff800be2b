// The floating texts' line breaking of any UTF-16 text, and an upgrade's "change_wait_sprite"
// parameter turned into the controller's wait-sprite replacement. The first byte picks which;
// the rest is the input (UTF-16 little-endian for the lines).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "core/string_utils.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_floater.h"

namespace {

bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'&'; }

// At most three lines, none empty, no "&" left, and every other visible character kept.
void Lines(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const std::vector<std::u16string> lines = ZELFloater::BreakLines(text);
    if (lines.size() > static_cast<size_t>(ZELFloater::kMaxLines)) std::abort();
    size_t kept = 0;
    for (const std::u16string& line : lines) {
        if (line.empty() || line.find(u'&') != std::u16string::npos) std::abort();
        kept += static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char16_t c) { return c != u' '; }));
    }
    const auto given = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char16_t c) { return !Blank(c); }));
    if (kept != given) std::abort();
}

// "from to": blanks become commas; exactly two names set a replacement found again under any case.
void WaitSprite(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::replace(text.begin(), text.end(), ' ', ',');
    std::vector<std::string> names;
    for (const std::string& part : num::Split(text, ",")) {
        if (!part.empty()) names.push_back(part);
    }
    if (names.size() != 2) return;
    ZELController controller(nullptr);
    controller.SetWaitSprite(names[0], names[1]);
    if (controller.GetWaitSprite(num::ToUpperCopy(names[0])) != names[1]) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        Lines(data + 1, size - 1);
    } else {
        WaitSprite(data + 1, size - 1);
    }
    return 0;
}
