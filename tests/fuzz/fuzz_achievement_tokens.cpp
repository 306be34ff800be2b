// Achievement token strings are exchanged with other code: any text must import or be refused
// cleanly; a text that is not made of pairs changes nothing, and what was imported exports.
//
// Input: byte 0 = options (bit 0 clear first; bits 1..3 the profile slot, 7 the global sets),
// the rest = the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_setup.h"
#include "core/keywords.h"
#include "core/string_utils.h"
#include "gameflow/screens/achievements.h"

namespace {

struct FuzzTokenProfiles : Keywords::ProfileSource {
    int32_t GetCurrentProfileIndex() const override { return 0; }
    bool KeepsKeywordsPerProfile() const override { return true; }
    bool ReadsOldKeywordLayout() const override { return false; }
};

std::string FuzzTokenExportAll(gameflow::Achievements& a)
{
    std::string all;
    for (int32_t set = -1; set < Keywords::kProfileSlots; ++set) {
        std::string part;
        if (!a.ExportToString(part, set, true)) std::abort();
        all += part + ";";
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    SilenceLogOnce();
    static FuzzTokenProfiles profiles;
    static const gameflow::AchievementData rows;
    static const gameflow::AchievementTriggerData triggers;
    Keywords::SetProfileSource(&profiles);

    const bool clearFirst = (data[0] & 1) != 0;
    const int32_t slot = ((data[0] >> 1) & 7) == 7 ? -1 : (data[0] >> 1) & 7;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    gameflow::Achievements a(&rows, &triggers);
    a.SetCounter("before", 4);
    a.GetStore(gameflow::Achievements::kStoreKeywords).SetKeyword("kept", false, 1, false);
    const std::string before = FuzzTokenExportAll(a);
    a.ImportFromString(text, slot, clearFirst);
    const std::string after = FuzzTokenExportAll(a);
    if (num::Split(text, "|", false, "[]").size() % 2 != 0 && after != before) std::abort();
    Keywords::SetProfileSource(nullptr);
    return 0;
}
