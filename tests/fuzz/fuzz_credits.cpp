// One credits line as a data file gives it: the version condition in brackets, the header
// marks and the credit-tag lookup. Whatever the bytes, the line parses or is left out, and a
// kept line carries at most the text it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_setup.h"
#include "gameflow/screens/credit_state.h"
#include "ui/ui_version_replacer.h"

namespace {

void FuzzCreditsEcho(std::u16string& out, const std::string& parameter, void* /*user*/)
{
    out.assign(parameter.begin(), parameter.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SilenceLogOnce();
        UIVersionReplacer::GetInstance().AddVersion("pc", false);
        UIVersionReplacer::GetInstance().AddVersion("vt", false);
        gameflow::CreditTagManager::Instance().AddTag("echo", &FuzzCreditsEcho, nullptr);
        return true;
    }();
    (void)ready;

    const std::string text(reinterpret_cast<const char*>(data), size);
    gameflow::CreditState::CreditLine line;
    if (!gameflow::CreditState::ParseLine(text, line)) return 0;
    if (line.kind < gameflow::CreditState::LINE_NORMAL || line.kind > gameflow::CreditState::LINE_BIG_HEADER) abort();
    if (line.text.size() > text.size()) abort();
    if (line.generated.size() > text.size()) abort();
    return 0;
}
