// The saved forms of the achievement stores: the binary block inside each profile's save data,
// Lua tables, the token string and the log dump. Readers work on copies of the stores and
// put them in place only when the whole read succeeded, so a damaged save never turns into a
// half-read profile that would be saved back.
#include <memory>
#include <utility>
#include <vector>

#include "core/file_io.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "gameflow/screens/achievements.h"

// Log lines of these forms carry the system's name as their source.
#define ACHIEVEMENT_SAVE_LOG(level)                                                                    \
    for (bool achievementSaveLogOn_ = ::util::Logger::GetInstance().IsOn(::util::Logger::level);    \
         achievementSaveLogOn_; achievementSaveLogOn_ = false)                                         \
    ::util::LogLine(::util::Logger::level, "achievements", __LINE__)

namespace gameflow {

namespace {

using AchievementSaveStores = std::array<std::unique_ptr<Keywords>, Achievements::kStoreCount>;

// Makes a deep copy: each entry is duplicated, so changes to the copy cannot reach the live set.
// The target owns the entries it accepts, a refused one is deleted here, and null entries are left
// out.
void AchievementSaveCopySet(const Keywords::KeywordSet& from, Keywords::KeywordSet& to)
{
    to.Clear();
    for (const auto& item : from) {
        if (!item.second) continue;
        auto* entry = new Keywords::KEYWORD_DATA(*item.second);
        if (!to.AddByKey(item.first, entry)) delete entry;
    }
}

// Copies of the live stores that a reader fills; swapped in on success.
AchievementSaveStores AchievementSaveCopyStores(const Achievements& achievements)
{
    AchievementSaveStores copies;
    for (int32_t s = 0; s < Achievements::kStoreCount; ++s) {
        const Keywords& live = achievements.GetStore(static_cast<Achievements::Store>(s));
        // The clamping choice is given to the constructor, so it has to be carried over here;
        // otherwise a store would change its behaviour after a load.
        auto copy = std::make_unique<Keywords>(live.GetClampNegatives());
        AchievementSaveCopySet(live.GetGlobalSet(), copy->GetGlobalSet());
        // All profile slots are copied even when one profile is loaded, because the swap replaces
        // whole stores and the other profiles must survive it.
        for (int32_t p = 0; p < Keywords::kProfileSlots; ++p) {
            AchievementSaveCopySet(*live.GetLocalSet(p), *copy->GetLocalSet(p));
        }
        copies[static_cast<size_t>(s)] = std::move(copy);
    }
    return copies;
}

bool AchievementSaveWriteU32(util::AbstractFile& file, uint32_t value)
{
    // Lowest byte first, whatever the byte order of the machine: 0x01020304 is written as 04 03 02
    // 01. AchievementSaveReadU32 puts the bytes together in the same order.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return file.Write(bytes, 4);
}

bool AchievementSaveReadU32(vfs::FileData& stream, uint32_t& value)
{
    uint8_t bytes[4];
    // On a short read, value keeps what the caller put in it.
    if (!stream.Read(bytes, 4)) return false;
    // Each byte is widened before the shift. A plain uint8_t would be promoted to a signed int,
    // and a top byte of 0x80 or more would be shifted into the sign bit.
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

// -1 for a tag this reader refuses.
int32_t AchievementSaveVersionOf(uint32_t tag)
{
    // The upper three bytes identify the block and the lowest one is its version. A version above
    // kBlockVersion is refused, since its layout is not known here.
    if ((tag & 0xFFFFFF00u) != Achievements::kBlockTagBase) return -1;
    const uint32_t version = tag & 0xFFu;
    return version <= Achievements::kBlockVersion ? static_cast<int32_t>(version) : -1;
}

// The stores a block of the version holds, in block order: version 0 lacks InactiveTimers.
int32_t AchievementSaveStoresIn(int32_t version)
{
    // The enum value doubles as a count: it covers the stores that stand before InactiveTimers.
    // Placing a new store ahead of it would change how version 0 blocks are read.
    return version >= 1 ? Achievements::kStoreCount : Achievements::kStoreInactiveTimers;
}

using AchievementSaveBlockReader = bool (*)(Keywords& store, vfs::FileData& stream, int32_t profile);

} // namespace

// ---- Binary block ----------------------------------------------------------------------------

namespace {

// The tag, every store block (each read even after one failed) and the end mark; the stores
// are replaced only when all of it read.
bool AchievementSaveReadBlock(Achievements& achievements, vfs::FileData& stream, int32_t profile,
                              AchievementSaveBlockReader readStore, AchievementSaveStores& live)
{
    if (stream.Remaining() < 4) {
        // The few bytes left are used up, so that a caller reading on does not take them for
        // something else.
        stream.position = stream.size;
        ACHIEVEMENT_SAVE_LOG(MSG_ERROR) << "Achievement block refused: shorter than its tag";
        return false;
    }
    uint32_t tag = 0;
    // The result needs no check, because at least four bytes are known to remain.
    AchievementSaveReadU32(stream, tag);
    const int32_t version = AchievementSaveVersionOf(tag);
    if (version < 0) {
        ACHIEVEMENT_SAVE_LOG(MSG_ERROR) << "Achievement block refused: unknown tag " << num::FormatString("0x%08X", tag);
        return false;
    }
    // The readers change only these copies, so each early return below leaves the live stores as
    // they were. After a successful swap the old Keywords objects are destroyed with this
    // variable, so a reference obtained from GetStore before a load must not be used after it.
    AchievementSaveStores copies = AchievementSaveCopyStores(achievements);
    bool complete = true;
    const int32_t count = AchievementSaveStoresIn(version);
    for (int32_t s = 0; s < count; ++s) {
        if (!readStore(*copies[static_cast<size_t>(s)], stream, profile)) complete = false;
    }
    uint32_t mark = 0;
    // A wrong value here shows that the store blocks did not end where expected, even if each
    // reader reported success. This check comes before the one for damaged stores, so when both
    // apply the log names the missing mark.
    if (!AchievementSaveReadU32(stream, mark) || mark != Achievements::kBlockEndMark) {
        ACHIEVEMENT_SAVE_LOG(MSG_ERROR) << "Achievement block refused: its end mark is missing";
        return false;
    }
    if (!complete) {
        ACHIEVEMENT_SAVE_LOG(MSG_ERROR) << "Achievement block refused: a store block is damaged";
        return false;
    }
    // A version-0 block carries no InactiveTimers: those stay as they were.
    live.swap(copies);
    return true;
}

// Writes the stores in enum order, the order in which AchievementSaveReadBlock reads them. With
// local false the profile is not used.
bool AchievementSaveWriteBlock(Achievements& achievements, util::AbstractFile& file, int32_t profile, bool local)
{
    if (!AchievementSaveWriteU32(file, Achievements::kBlockTag)) return false;
    bool complete = true;
    for (int32_t s = 0; s < Achievements::kStoreCount; ++s) {
        const Keywords& store = achievements.GetStore(static_cast<Achievements::Store>(s));
        const bool written = local ? store.SaveBinaryLocal(file, profile) : store.SaveBinary(file);
        // A failed store does not stop the rest: the remaining stores and the end mark are still
        // written, but the result is false.
        if (!written) complete = false;
    }
    if (!AchievementSaveWriteU32(file, Achievements::kBlockEndMark)) return false;
    return complete;
}

} // namespace

bool Achievements::SaveBinary(util::AbstractFile& file)
{
    return AchievementSaveWriteBlock(*this, file, -1, false);
}

bool Achievements::SaveProfileBinary(util::AbstractFile& file, int32_t profile)
{
    return AchievementSaveWriteBlock(*this, file, profile, true);
}

bool Achievements::LoadBinary(vfs::FileData& stream)
{
    // The lambda captures nothing, so it converts to the plain function pointer the shared reader
    // takes. stores_ is handed over as an argument because that reader is a free function and
    // GetStore gives it only const access for copying.
    return AchievementSaveReadBlock(
        *this, stream, -1, [](Keywords& store, vfs::FileData& s, int32_t) { return store.LoadBinary(s); }, stores_);
}

bool Achievements::LoadProfileBinary(vfs::FileData& stream, int32_t profile)
{
    // Differs from LoadBinary only in the store call, which gets the profile. The copies still
    // span all profiles.
    return AchievementSaveReadBlock(
        *this, stream, profile,
        [](Keywords& store, vfs::FileData& s, int32_t p) { return store.LoadBinaryLocal(s, p); }, stores_);
}

// ---- Lua tables ------------------------------------------------------------------------------

bool Achievements::SaveLua(script::WriteLua& writer)
{
    const util::AbstractFile* file = writer.GetFile();
    if (!file || !file->IsOpen()) return false;
    for (int32_t s = 0; s < kStoreCount; ++s) {
        // LoadLua looks the tables up through the same GetLuaTableName, so saving and loading
        // agree on the names.
        writer.BeginTable(GetLuaTableName(static_cast<Store>(s)));
        stores_[static_cast<size_t>(s)]->SaveLua(writer);
        writer.EndTable(true);
    }
    return true;
}

bool Achievements::LoadLua(const script::LuaObject& table)
{
    if (!table.IsTable()) return false;
    AchievementSaveStores copies = AchievementSaveCopyStores(*this);
    bool complete = true;
    for (int32_t s = 0; s < kStoreCount; ++s) {
        const char* name = GetLuaTableName(static_cast<Store>(s));
        const script::LuaObject value = table.GetByName(name);
        // A missing table is no error: its store keeps the copied live content. A table holding
        // nothing but counters therefore replaces no other store.
        if (value.IsNil()) continue;
        if (!value.IsTable()) {
            ACHIEVEMENT_SAVE_LOG(MSG_ERROR) << "Achievement tables refused: " << name << " is not a table";
            complete = false;
            // The loop goes on, so that each entry of the wrong type gets its own log line, but a
            // single one is enough to refuse the whole load.
            continue;
        }
        copies[static_cast<size_t>(s)]->LoadLua(value);
    }
    if (!complete) return false;
    stores_.swap(copies);
    return true;
}

// ---- Token string ----------------------------------------------------------------------------

bool Achievements::ExportToString(std::string& out, int32_t profile, bool sorted)
{
    std::vector<std::string> items;
    bool complete = true;
    for (int32_t s = 0; s < kStoreCount; ++s) {
        std::string tokens;
        if (!stores_[static_cast<size_t>(s)]->Export(tokens, profile, sorted)) {
            complete = false;
            continue;
        }
        if (tokens.empty()) continue;
        items.emplace_back(GetStoreId(static_cast<Store>(s)));
        items.push_back(std::move(tokens));
    }
    out = num::Join(items, "|");
    return complete;
}

bool Achievements::ImportFromString(const std::string& text, int32_t profile, bool clearFirst)
{
    const std::vector<std::string> items = num::Split(text, "|", false, "[]");
    // Ids and tokens alternate, so an odd count, such as three items, means that one half of a
    // pair is missing. This check and the profile check both come before the clearing, so a
    // refused call leaves the stores untouched.
    if (items.size() % 2 != 0) {
        ACHIEVEMENT_SAVE_LOG(MSG_BADDATA) << "Imported achievement tokens not formatted in pairs!!";
        return false;
    }
    if (profile < Keywords::kGlobalSetIndex || profile >= Keywords::kProfileSlots) return false;
    if (clearFirst) {
        for (auto& store : stores_) {
            // kGlobalSetIndex is the lowest value accepted and selects the global set; the values
            // above it are profile slots.
            if (profile == Keywords::kGlobalSetIndex) {
                store->ClearGlobal(true);
            } else {
                store->ClearLocal(profile, true);
            }
        }
    }
    bool result = true;
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const std::string& id = items[i];
        int32_t match = -1;
        for (int32_t s = 0; s < kStoreCount; ++s) {
            // Ids are matched without regard to case against the names ExportToString writes.
            if (num::EqualsNoCase(id, GetStoreId(static_cast<Store>(s)))) {
                match = s;
                break;
            }
        }
        if (match < 0) {
            ACHIEVEMENT_SAVE_LOG(MSG_BADDATA) << "Unknown TokenID: " << id;
            // An unknown id costs only its own pair: the other pairs are still imported, and the
            // result reports the failure.
            result = false;
            continue;
        }
        stores_[static_cast<size_t>(match)]->Import(items[i + 1], profile, false);
    }
    return result;
}

// ---- Log -------------------------------------------------------------------------------------

void Achievements::OutputLog()
{
    // The size is fixed to the number of stores, so a new store needs an entry here. A shorter
    // list would leave zeroed entries at the end, and the loop would meet a null banner.
    static const std::pair<Store, const char*> kBanners[kStoreCount] = {
        {kStoreKeywords, "========================== ACHIEVEMENT KEYWORDS ==========================="},
        {kStoreCounters, "========================== ACHIEVEMENT COUNTERS ==========================="},
        {kStoreActiveTimers, "=========================== ACHIEVEMENT TIMERS ============================"},
        {kStoreInactiveTimers, "======================= ACHIEVEMENT INACTIVE TIMERS ======================="},
        {kStoreAchievementsTriggered, "========================== ACHIEVEMENTS TRIGGERED ========================="},
        {kStoreHiddenAchievementsTriggered, "======================= HIDDEN ACHIEVEMENTS TRIGGERED ====================="},
    };
    const std::string closing(75, '=');
    for (const auto& [store, banner] : kBanners) {
        ACHIEVEMENT_SAVE_LOG(MSG_COMMENT) << banner;
        stores_[static_cast<size_t>(store)]->OutputLog();
        ACHIEVEMENT_SAVE_LOG(MSG_COMMENT) << closing;
    }
}

} // namespace gameflow

#undef ACHIEVEMENT_SAVE_LOG
