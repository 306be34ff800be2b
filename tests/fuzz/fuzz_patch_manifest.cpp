// The download manifest comes from the save folder, where anything may have written it: any
// text must load or fail cleanly, and whatever loads lists only plain pack names of sane sizes.
// The name check itself is fed the raw input as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/web_autopatcher.h"
#include "fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    static const FuzzDataFolder folder("manifest");

    const std::string text(reinterpret_cast<const char*>(data), size);
    if (web::WebAutopatcher::IsPlainPackName(text)) {
        if (text.empty() || text[0] == '.' || text.find("..") != std::string::npos ||
            text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.-") != std::string::npos) {
            std::abort();
        }
    }

    if (!folder.WriteInput("manifest.lua", data, size)) return 0;
    web::WebAutopatcher::ResetForTests(folder.Root());
    web::WebAutopatcher& patcher = web::WebAutopatcher::GetInstance();
    patcher.MountExistingPaks();

    const auto& entries = patcher.GetEntries();
    if (entries.size() > web::WebAutopatcher::kMaxManifestEntries) std::abort();
    for (const auto& entry : entries) {
        if (!web::WebAutopatcher::IsPlainPackName(entry->fileName)) std::abort();
        if (entry->pending.size > web::WebAutopatcher::kMaxPackSize) std::abort();
        // A pack without a SHA-256 to check it against is never listed.
        if (!entry->pending.hasSha256) std::abort();
    }
    // Nothing listed exists, so nothing may have been made or removed: only the manifest is there.
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.Root())) {
        (void)item;
        ++files;
    }
    if (files != 1) std::abort();
    return 0;
}
