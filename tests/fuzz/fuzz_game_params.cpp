// The game's parameter texts read from arbitrary bytes: the first byte picks the reader, the
// rest is its text. Each reader checks what must hold of any answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "fuzz_setup.h"
#include "core/hashed_name.h"
#include "game/rules/zel_actions.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"

namespace {

// Every stored entry came from a piece of the text.
void Modifiers(const std::string& text)
{
    std::map<std::string, std::pair<std::string, std::string>> out;
    ZELAnimModData::ParseModifiers(text, out);
    if (out.size() > text.size()) std::abort();
}

void Overrides(const std::string& text)
{
    std::map<std::string, std::string> out;
    ZELAnimModData::ParseOverrides(text, out);
    if (out.size() > text.size() + 1) std::abort();
}

void EyePos(const std::string& text)
{
    const math::Vec2 at = ZELMinigameActorData::ParseEyePos(text);
    (void)at;
}

// A service's ItemSequence: its tokens, and the candidates of every "one_of" among them, which
// are plain names.
void ItemSequence(const std::string& text)
{
    num::NamedValueList tokens;
    num::SplitNamedValues(text, tokens);
    for (const num::NamedValue& token : tokens) {
        if (token.name != num::HashedName("one_of")) continue;
        for (const num::HashedName& candidate : ZELCustomerGroup::SplitOneOf(token.value)) {
            const std::string& name = candidate.GetName();
            if (name.empty() || name.find_first_of(" ,|") != std::string::npos) std::abort();
        }
    }
}

// The coffee machine's pause: always a pause that ends.
void PauseSeconds(const std::string& text)
{
    const float seconds = ZELPausePatience::ReadSeconds(text);
    if (!(seconds >= 1.0f && seconds <= 120.0f)) std::abort();
}

// New readers go at the end, so the seeds keep their meaning.
using Reader = void (*)(const std::string&);
constexpr Reader kReaders[] = {
    &Modifiers,
    &Overrides,
    &EyePos,
    &ItemSequence,
    &PauseSeconds,
};
constexpr size_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    if (size == 0 || size > 16 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    kReaders[data[0] % kReaderCount](text);
    return 0;
}
