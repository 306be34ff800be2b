// Achievement blocks come from each profile's save data: any bytes must load or be refused
// without touching the stores, and whatever loads must save and load again to the same stores.
//
// Input: byte 0 = options (bit 0 the whole block, else one profile's; bits 1..3 the profile
// slot), the rest = the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_setup.h"
#include "core/file_io.h"
#include "core/keywords.h"
#include "gameflow/screens/achievements.h"

namespace {

struct FuzzAchievementProfiles : Keywords::ProfileSource {
    int32_t GetCurrentProfileIndex() const override { return 0; }
    bool KeepsKeywordsPerProfile() const override { return true; }
    bool ReadsOldKeywordLayout() const override { return false; }
};

std::string FuzzAchievementDump(gameflow::Achievements& a)
{
    std::string all;
    for (int32_t s = 0; s < gameflow::Achievements::kStoreCount; ++s) {
        for (int32_t set = -1; set < Keywords::kProfileSlots; ++set) {
            std::string part;
            a.GetStore(static_cast<gameflow::Achievements::Store>(s)).Export(part, set, true);
            all += part + ";";
        }
    }
    return all;
}

// Something in the stores beforehand, so that a refused block visibly changes nothing.
void FuzzAchievementPrefill(gameflow::Achievements& a)
{
    a.GetStore(gameflow::Achievements::kStoreCounters).SetKeyword("before", true, 3, false);
    a.GetStore(gameflow::Achievements::kStoreKeywords).SetKeyword("kept", false, 1, false);
    a.GetStore(gameflow::Achievements::kStoreInactiveTimers).SetKeyword("paused", true, 9, false);
}

bool FuzzAchievementLoad(gameflow::Achievements& a, vfs::FileData& stream, bool whole, int32_t slot)
{
    return whole ? a.LoadBinary(stream) : a.LoadProfileBinary(stream, slot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    SilenceLogOnce();
    static FuzzAchievementProfiles profiles;
    static const gameflow::AchievementData rows;
    static const gameflow::AchievementTriggerData triggers;
    Keywords::SetProfileSource(&profiles);

    const bool whole = (data[0] & 1) != 0;
    const int32_t slot = (data[0] >> 1) & 7;  // 7 is out of range on purpose
    vfs::FileData stream;
    stream.Assign(data + 1, static_cast<uint32_t>(size - 1));

    gameflow::Achievements a(&rows, &triggers);
    FuzzAchievementPrefill(a);
    const std::string before = FuzzAchievementDump(a);
    const bool ok = FuzzAchievementLoad(a, stream, whole, slot);
    if (stream.position > stream.size) std::abort();
    if (!ok && FuzzAchievementDump(a) != before) std::abort();

    if (ok) {
        util::MemoryFile file;
        file.Open();
        if (!(whole ? a.SaveBinary(file) : a.SaveProfileBinary(file, slot))) std::abort();
        vfs::FileData again;
        again.Assign(file.GetBuffer(), file.GetSize());
        gameflow::Achievements back(&rows, &triggers);
        FuzzAchievementPrefill(back);
        if (!FuzzAchievementLoad(back, again, whole, slot)) std::abort();
        if (again.position != again.size || FuzzAchievementDump(back) != FuzzAchievementDump(a)) std::abort();
    }
    Keywords::SetProfileSource(nullptr);
    return 0;
}
