// Addresses, folder names and locale codes from data and configuration: whatever the bytes,
// an accepted address is a clean http(s) one and an accepted folder name stays inside its
// parent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <strings.h>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "platform/system_functions.h"

namespace {

bool CleanAddress(const std::string& url)
{
    const bool http = url.size() > 7 && strncasecmp(url.c_str(), "http://", 7) == 0;
    const bool https = url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
    if (!http && !https) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '`') return false;
    }
    return true;
}

// Joins the levels the way the save folder does and checks nothing climbs out.
bool StaysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    std::vector<std::string> levels;
    std::string level;
    for (char c : name + "/") {
        if (c == '/' || c == '\\') {
            if (level == ".." || level == ".") return false;
            if (!level.empty()) levels.push_back(level);
            level.clear();
        } else {
            level += c;
        }
    }
    return !levels.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (SystemFunctions::IsOpenableURL(text) && !CleanAddress(text)) std::abort();
    if (SystemFunctions::IsSafeFolderName(text) && (!StaysInside(text) || text.find('\0') != std::string::npos)) {
        std::abort();
    }
    const std::string language = SystemFunctions::LanguageNameFromLocale(text);
    if (!language.empty() && SystemFunctions::IsoCodeOfLanguage(language).empty()) std::abort();
    return 0;
}
