// Feeds arbitrary bytes to the check that stands before the browser. Whatever it lets through
// is an http or https link with a host and without spaces, control or non-ASCII bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/string_utils.h"
#include "fuzz_setup.h"
#include "gameflow/screens/more_games_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    if (size > 8 * 1024) return 0;
    const std::string url(reinterpret_cast<const char*>(data), size);
    if (!gameflow::IsMoreGamesUrlAllowed(url)) return 0;

    size_t rest = 0;
    if (num::EqualsNoCase(url.substr(0, 7), "http://")) rest = 7;
    else if (num::EqualsNoCase(url.substr(0, 8), "https://")) rest = 8;
    else std::abort();
    if (url.size() <= rest || url[rest] == '/' || url[rest] == ':' || url[rest] == '?' || url[rest] == '#') std::abort();
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '\\') std::abort();
    }
    return 0;
}
