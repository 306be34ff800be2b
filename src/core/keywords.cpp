/*
 * Stores named integer values with flags in one global set and one local set per profile slot, and
 * saves and loads them as Lua tables, binary blocks or comma-separated tokens. Local access goes
 * to the slot that a process-wide profile source names; without a valid slot, local reads find
 * nothing and local writes are dropped. The same source decides whether the local sets travel in
 * the main binary block or in a block per profile, so it has to be installed before values are
 * used or saved.
 */
#include "core/keywords.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"

namespace {

// Shared by all Keywords objects and not owned, so the source must stay alive until another one or
// null is set.
const Keywords::ProfileSource* g_profileSource = nullptr;

int32_t CurrentProfile()
{
    return g_profileSource ? g_profileSource->GetCurrentProfileIndex() : -1;
}

// Without a source this answers false and ReadsOldLayout answers true. The two defaults belong
// together: SaveBinary then writes all slots into one block, and LoadBinary expects them there.
bool KeepsPerProfile()
{
    return g_profileSource ? g_profileSource->KeepsKeywordsPerProfile() : false;
}

bool ReadsOldLayout()
{
    return g_profileSource ? g_profileSource->ReadsOldKeywordLayout() : true;
}

bool IsSlot(int32_t profile)
{
    return profile >= 0 && profile < Keywords::kProfileSlots;
}

// Folds only A to Z, independent of the locale, and compares other bytes as unsigned values. When
// one name is the start of the other, the shorter comes first: "Ab" sorts before "abc".
bool LessNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

// ---- Binary helpers ----------------------------------------------------------------------

// Little-endian writes; after the first failure nothing more is written.
class BlockWriter {
public:
    explicit BlockWriter(util::AbstractFile& file) : file_(file) {}

    // The failure sticks, so callers may ignore the result of single writes and ask Failed at the
    // end.
    bool Bytes(const void* bytes, uint32_t length)
    {
        if (failed_) return false;
        if (length > 0 && !file_.Write(bytes, length)) failed_ = true;
        return !failed_;
    }
    bool U8(uint8_t v) { return Bytes(&v, 1); }
    bool U32(uint32_t v)
    {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        return Bytes(b, 4);
    }
    // Writes a length byte, the name without a NUL, the value in four bytes and the flags in one.
    // "GOLD" with value 3 and flags 0 gives 04, 47 4F 4C 44, 03 00 00 00, 00: ten bytes. A name
    // longer than kMaxNameLength is cut, and that limit must fit in the length byte.
    bool Entry(const Keywords::KEYWORD_DATA& entry)
    {
        const auto length = static_cast<uint32_t>(std::min<size_t>(entry.name.size(), Keywords::kMaxNameLength));
        return U8(static_cast<uint8_t>(length)) && Bytes(entry.name.data(), length) &&
               U32(static_cast<uint32_t>(entry.value)) && U8(entry.flags);
    }
    // The count, then the entries; false when a write failed or an entry is missing.
    bool Set(const Keywords::KeywordSet& set)
    {
        U32(static_cast<uint32_t>(set.GetCount()));
        size_t written = 0;
        for (const auto& item : set) {
            if (!item.second || !Entry(*item.second)) continue;
            ++written;
        }
        // The count went out before the entries, so a skipped entry would leave the block
        // promising more than it holds. The comparison reports that to the caller.
        return !failed_ && written == set.GetCount();
    }
    bool Failed() const { return failed_; }

private:
    util::AbstractFile& file_;
    bool failed_ = false;
};

bool ReadU32(vfs::FileData& stream, uint32_t& value)
{
    uint8_t b[4];
    if (!stream.Read(b, 4)) return false;
    // Each byte is widened to uint32_t before the shift. As a plain int, a high byte of 0x80 or
    // more shifted by 24 would reach the sign bit.
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
            static_cast<uint32_t>(b[3]) << 24;
    return true;
}

// The version of a block's magic word, or -1 when it is not one this store reads.
int32_t VersionOfMagic(uint32_t magic)
{
    // The upper three bytes identify the block and the lowest byte is its version, so a version
    // newer than kFormatVersion is refused rather than misread.
    if ((magic & 0xFFFFFF00u) != Keywords::kMagicBase) return -1;
    const uint32_t version = magic & 0xFFu;
    return version <= Keywords::kFormatVersion ? static_cast<int32_t>(version) : -1;
}

// The fewest bytes an entry of the version takes, so a count can be checked against the data.
uint32_t MinEntrySize(uint32_t version)
{
    // Versions 0 and 1 store the name in a field of fixed length, and version 1 adds the flags
    // byte. From version 2 on the minimum is 6 bytes, an entry with an empty name: 300 remaining
    // bytes can hold at most 50 entries.
    switch (version) {
    case 0: return Keywords::kMaxNameLength + 4;
    case 1: return Keywords::kMaxNameLength + 4 + 1;
    default: return 1 + 4 + 1;
    }
}

} // namespace

// ---- Set-up ------------------------------------------------------------------------------

void Keywords::SetProfileSource(const ProfileSource* source)
{
    g_profileSource = source;
}

const Keywords::ProfileSource* Keywords::GetProfileSource()
{
    return g_profileSource;
}

Keywords::Keywords(bool clampNegatives) : clampNegatives_(clampNegatives)
{
    // Every position gets a set here and keeps one for life, which is why other methods use the
    // pointers without a null test.
    for (auto& set : sets_) set = std::make_unique<KeywordSet>();
}

Keywords::~Keywords() = default;

// Element 0 of sets_ is the global set and profile p lives at element p + 1. The result is null
// for any other index. Although the method is const, the set it returns can be changed.
Keywords::KeywordSet* Keywords::SetByIndex(int32_t setIndex) const
{
    if (setIndex == kGlobalSetIndex) return sets_[0].get();
    if (IsSlot(setIndex)) return sets_[static_cast<size_t>(setIndex) + 1].get();
    return nullptr;
}

// Asks the profile source anew at each call, so a change of profile takes effect at once. Callers
// must handle null, which means that no valid slot is current.
Keywords::KeywordSet* Keywords::CurrentLocalSet() const
{
    const int32_t profile = CurrentProfile();
    return IsSlot(profile) ? SetByIndex(profile) : nullptr;
}

Keywords::KeywordSet* Keywords::GetLocalSet(int32_t profile)
{
    return IsSlot(profile) ? SetByIndex(profile) : nullptr;
}

const Keywords::KeywordSet* Keywords::GetLocalSet(int32_t profile) const
{
    return IsSlot(profile) ? SetByIndex(profile) : nullptr;
}

// ---- Values ------------------------------------------------------------------------------

Keywords::KEYWORD_DATA* Keywords::Find(const std::string& name, bool local) const
{
    const KeywordSet* set = local ? CurrentLocalSet() : sets_[0].get();
    return set ? set->Find(name) : nullptr;
}

// The local entry wins whenever it exists, even with the value 0: a local 0 hides a global 5. A
// name found in neither place also reads as 0, so the result does not tell whether it is stored.
int32_t Keywords::GetValue(const std::string& name, bool local, bool global) const
{
    if (local) {
        if (const KEYWORD_DATA* entry = Find(name, true)) return entry->value;
    }
    if (global) {
        if (const KEYWORD_DATA* entry = Find(name, false)) return entry->value;
    }
    return 0;
}

// A leading "!" turns the test round: "!GOLD" holds when GOLD is missing, 0 or negative. An empty
// name is never set.
bool Keywords::IsSet(const std::string& name, bool local, bool global) const
{
    if (name.empty()) return false;
    if (name[0] == '!') return GetValue(name.substr(1), local, global) < 1;
    return GetValue(name, local, global) > 0;
}

bool Keywords::IsAtLeast(const std::string& name, int32_t n, bool local, bool global) const
{
    if (name.empty()) return false;
    // With n = 3, "GOLD" holds from 3 upwards and "!GOLD" for 2 and less. A missing keyword counts
    // as 0, so it passes any n of 0 or less.
    if (name[0] == '!') return GetValue(name.substr(1), local, global) < n;
    return GetValue(name, local, global) >= n;
}

// Creates a missing entry with value 0 first, so adding and assigning work alike on new names.
// Assigning 0 keeps the entry rather than removing it. Without a current slot a local write stores
// nothing and returns 0.
int32_t Keywords::SetKeyword(const std::string& name, bool local, int32_t value, bool add)
{
    KeywordSet* set = local ? CurrentLocalSet() : sets_[0].get();
    if (!set) return 0;
    KEYWORD_DATA* entry = set->Find(name);
    if (!entry) {
        entry = new KEYWORD_DATA{name, 0, 0};
        set->Add(name, entry);
    }
    if (add) {
        // A counter saturates rather than wrapping around.
        const int64_t sum = static_cast<int64_t>(entry->value) + value;
        entry->value = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    } else {
        entry->value = value;
    }
    // The clamp runs after the sum, so it judges the result and not the amount: 3 plus -5 is
    // stored and returned as 0 when negatives are clamped.
    if (clampNegatives_ && entry->value < 0) entry->value = 0;
    return entry->value;
}

// allProfiles matters only together with fromLocal; without it, only the current profile's set is
// touched.
void Keywords::Remove(const std::string& name, bool fromLocal, bool fromGlobal, bool allProfiles)
{
    if (fromLocal) {
        if (allProfiles) {
            for (int32_t i = 0; i < kProfileSlots; ++i) SetByIndex(i)->Remove(name);
        } else if (KeywordSet* set = CurrentLocalSet()) {
            set->Remove(name);
        }
    }
    if (fromGlobal) sets_[0]->Remove(name);
}

int32_t Keywords::GetLocalCount() const
{
    const KeywordSet* set = CurrentLocalSet();
    return set ? static_cast<int32_t>(set->GetCount()) : 0;
}

// The position counts in the set's own iteration order, not by name. Adding or removing keywords
// may shift it, so use it together with GetLocalCount on an unchanged set.
const Keywords::KEYWORD_DATA* Keywords::GetLocalEntry(int32_t position) const
{
    const KeywordSet* set = CurrentLocalSet();
    if (!set || position < 0 || static_cast<size_t>(position) >= set->GetCount()) return nullptr;
    auto it = set->begin();
    std::advance(it, position);
    return it->second;
}

// ---- Clearing ----------------------------------------------------------------------------

void Keywords::ClearSet(KeywordSet& set, bool all)
{
    if (all) {
        set.Clear();
        return;
    }
    // The keys are collected first because removing an entry inside the loop could invalidate the
    // iterator that drives it.
    std::vector<uint32_t> drop;
    for (const auto& item : set) {
        // Only entries that carry kFlagKeep survive a partial clear; a key without an entry goes
        // as well.
        if (!item.second || !(item.second->flags & kFlagKeep)) drop.push_back(item.first);
    }
    for (uint32_t key : drop) set.RemoveByKey(key);
}

void Keywords::ClearLocal(int32_t profile, bool all)
{
    if (KeywordSet* set = GetLocalSet(profile)) ClearSet(*set, all);
}

void Keywords::ClearGlobal(bool all)
{
    ClearSet(*sets_[0], all);
}

void Keywords::ClearAll(bool all)
{
    for (auto& set : sets_) ClearSet(*set, all);
}

// Closes the gap that a deleted profile leaves: after deleting profile 1, the old profile 2
// answers as 1, and the last slot is empty. Set pointers fetched earlier now belong to other
// profile numbers. The index that the profile source reports is not changed here, so the source
// has to follow the shift.
void Keywords::DeleteProfileSlot(int32_t profile)
{
    if (!IsSlot(profile)) return;
    const size_t first = static_cast<size_t>(profile) + 1;
    sets_[first]->Clear();
    // The emptied set moves to the last slot; the later slots each move down by one.
    std::rotate(sets_.begin() + static_cast<std::ptrdiff_t>(first),
                sets_.begin() + static_cast<std::ptrdiff_t>(first) + 1, sets_.end());
}

// ---- Lua form ----------------------------------------------------------------------------

namespace {

void WriteLuaSet(script::WriteLua& writer, const Keywords::KeywordSet& set)
{
    for (const auto& item : set) {
        if (!item.second) continue;
        writer.BeginTable(nullptr);
        writer.WriteString("Name", item.second->name);
        writer.WriteInt("Val", item.second->value);
        writer.WriteInt("Flags", item.second->flags);
        writer.EndTable();
    }
}

// Adds to what the set already holds: a name that is present keeps its old value, and of two equal
// names in the list the first counts. Entries that are no tables or have no name are skipped.
void ReadLuaSet(const script::LuaObject& list, Keywords::KeywordSet& set, const char* what)
{
    const int count = script::ListLength(list, what);
    // Lua lists count from 1, so the last index is count itself.
    for (int i = 1; i <= count; ++i) {
        const script::LuaObject entry = list.GetByIndex(i);
        if (!entry.IsTable()) continue;
        std::string name = script::ScriptHelper::GetTableString(entry, "Name", "");
        if (name.empty() || set.Contains(name)) continue;
        const int32_t value = script::ScriptHelper::GetTableInt(entry, "Val", 0);
        const int32_t flags = script::ScriptHelper::GetTableInt(entry, "Flags", 0);
        auto* data = new Keywords::KEYWORD_DATA{std::move(name), value, static_cast<uint8_t>(flags)};
        // The key is taken from data->name because name was moved from in the line above. When Add
        // refuses the entry, it still belongs to this function and is freed here.
        if (!set.Add(data->name, data)) delete data;
    }
}

} // namespace

void Keywords::SaveLua(script::WriteLua& writer) const
{
    writer.BeginTable("Globals");
    WriteLuaSet(writer, *sets_[0]);
    writer.EndTable();

    writer.BeginTable("Locals");
    // Every slot is written, even an empty one, together with its number. LoadLua goes by that
    // number and not by the position in the list.
    for (int32_t i = 0; i < kProfileSlots; ++i) {
        writer.BeginTable(nullptr);
        writer.WriteInt("Index", i);
        writer.BeginTable("Keywords");
        WriteLuaSet(writer, *SetByIndex(i));
        writer.EndTable();
        writer.EndTable();
    }
    writer.EndTable();
}

// Clears nothing, so a caller who wants exactly the saved state has to clear the sets beforehand.
void Keywords::LoadLua(const script::LuaObject& table)
{
    if (!table.IsTable()) return;
    try {
        ReadLuaSet(table.GetByName("Globals"), *sets_[0], "Globals");

        const script::LuaObject locals = table.GetByName("Locals");
        const int count = script::ListLength(locals, "Locals");
        for (int i = 1; i <= count; ++i) {
            const script::LuaObject slot = locals.GetByIndex(i);
            if (!slot.IsTable()) continue;
            const int32_t index = script::ScriptHelper::GetTableInt(slot, "Index", 0);
            // Tables for slots outside the valid range are skipped, which also makes the
            // dereference below valid.
            if (!IsSlot(index)) continue;
            ReadLuaSet(slot.GetByName("Keywords"), *SetByIndex(index), "Locals.Keywords");
        }
    } catch (const std::bad_alloc&) {
        // The entries read so far stay.
        LOG_MSG(MSG_ERROR) << "Out of memory while reading keywords";
    }
}

// ---- Binary form -------------------------------------------------------------------------

bool Keywords::SaveBinary(util::AbstractFile& file) const
{
    BlockWriter out(file);
    out.U32(kMagicBase | kFormatVersion);
    bool complete = out.Set(*sets_[0]);
    if (!KeepsPerProfile()) {
        out.U32(kProfileSlots);
        // Set stands before complete in the condition so that it runs for every slot. The other
        // way round, one incomplete set would stop the later ones from being written and break the
        // layout.
        for (int32_t i = 0; i < kProfileSlots; ++i) complete = out.Set(*SetByIndex(i)) && complete;
    }
    out.U32(kEndMarker);
    return complete && !out.Failed();
}

bool Keywords::SaveBinaryLocal(util::AbstractFile& file, int32_t profile) const
{
    // Success without a write: in this mode SaveBinary has the local sets in its own block.
    if (!KeepsPerProfile()) return true;
    if (!IsSlot(profile)) return false;
    BlockWriter out(file);
    out.U32(kMagicBase | kFormatVersion);
    const bool complete = out.Set(*SetByIndex(profile));
    out.U32(kEndMarker);
    return complete && !out.Failed();
}

// Reads one set in the layout of the given version. On failure it returns false at once, and the
// entries read up to then stay in the set.
bool Keywords::ReadEntries(vfs::FileData& stream, uint32_t version, KeywordSet& set)
{
    uint32_t count = 0;
    if (!ReadU32(stream, count)) return false;
    // A count the remaining bytes cannot hold marks a damaged block.
    if (count > stream.Remaining() / MinEntrySize(version)) return false;

    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (version >= 2) {
            uint8_t length = 0;
            // The length is checked before it is used, so a damaged byte cannot ask for a longer
            // name than the writer can produce.
            if (!stream.Read(&length, 1) || length > kMaxNameLength) return false;
            name.resize(length);
            if (length > 0 && !stream.Read(name.data(), length)) return false;
        } else {
            char field[kMaxNameLength];
            if (!stream.Read(field, kMaxNameLength)) return false;
            // The text ends at its first NUL, or at the end of the field when it has none.
            name.assign(field, strnlen(field, kMaxNameLength));
        }
        uint32_t raw = 0;
        if (!ReadU32(stream, raw)) return false;
        uint8_t flags = 0;
        if (version >= 1 && !stream.Read(&flags, 1)) return false;

        int32_t value = static_cast<int32_t>(raw);
        if (clampNegatives_ && value < 0) value = 0;
        // A repeated name is dropped only after all its bytes have been read, so the stream stands
        // at the start of the next entry. The first occurrence counts.
        if (set.Contains(name)) continue;
        auto* entry = new KEYWORD_DATA{std::move(name), value, flags};
        if (!set.Add(entry->name, entry)) delete entry;
    }
    return true;
}

// The magic word is checked before anything is cleared, so a foreign block leaves the keywords
// untouched. A failure further on leaves the sets partly filled, and the caller has to act on
// false.
bool Keywords::LoadBinary(vfs::FileData& stream)
{
    uint32_t magic = 0;
    if (!ReadU32(stream, magic)) return false;
    const int32_t version = VersionOfMagic(magic);
    if (version < 0) return false;

    const bool oldLayout = ReadsOldLayout();
    // Only the sets that this block contains are cleared. When profiles have their own blocks,
    // local values that are already loaded must survive this call.
    if (oldLayout) ClearAll(true);
    else ClearGlobal(true);

    if (!ReadEntries(stream, static_cast<uint32_t>(version), *sets_[0])) return false;
    if (oldLayout) {
        uint32_t setCount = 0;
        // The number of slots must match exactly, since a different number would shift everything
        // read after it.
        if (!ReadU32(stream, setCount) || setCount != kProfileSlots) return false;
        for (int32_t i = 0; i < kProfileSlots; ++i) {
            if (!ReadEntries(stream, static_cast<uint32_t>(version), *SetByIndex(i))) return false;
        }
    }
    uint32_t marker = 0;
    return ReadU32(stream, marker) && marker == kEndMarker;
}

bool Keywords::LoadBinaryLocal(vfs::FileData& stream, int32_t profile)
{
    // Nothing is read in the old layout, because LoadBinary takes the local sets from the main
    // block. Clearing the slot here would lose them.
    if (ReadsOldLayout()) return true;
    if (!IsSlot(profile)) return false;
    uint32_t magic = 0;
    if (!ReadU32(stream, magic)) return false;
    const int32_t version = VersionOfMagic(magic);
    if (version < 0) return false;

    KeywordSet& set = *SetByIndex(profile);
    set.Clear();
    if (!ReadEntries(stream, static_cast<uint32_t>(version), set)) return false;
    uint32_t marker = 0;
    return ReadU32(stream, marker) && marker == kEndMarker;
}

// ---- Token form --------------------------------------------------------------------------

bool Keywords::Export(std::string& out, int32_t setIndex, bool sorted) const
{
    const KeywordSet* set = SetByIndex(setIndex);
    if (!set) return false;
    std::vector<std::string> tokens;
    for (const auto& item : *set) {
        const KEYWORD_DATA* entry = item.second;
        if (!entry || entry->value == 0) continue;
        if (entry->flags == 0 && entry->value == 1) {
            tokens.push_back(entry->name);
        } else if (entry->flags == 0) {
            tokens.push_back(num::FormatString("%s[%d]", entry->name.c_str(), entry->value));
        } else {
            tokens.push_back(num::FormatString("%s[%d[%d]]", entry->name.c_str(), entry->value, entry->flags));
        }
    }
    if (sorted) std::sort(tokens.begin(), tokens.end());
    out = num::Join(tokens, ",");
    return true;
}

// Merges tokens in the form that Export writes. "STAR" alone means value 1 and flags 0, while
// "GOLD[3[2]]" means value 3 and flags 2.
bool Keywords::Import(const std::string& text, int32_t setIndex, bool clearFirst)
{
    KeywordSet* set = SetByIndex(setIndex);
    if (!set) return false;
    const std::vector<std::string> tokens = num::Split(text, ",", true, "[]");
    if (clearFirst) set->Clear();

    for (const std::string& token : tokens) {
        std::string name;
        std::string args;
        num::SplitNameAndArgs(token, name, args, '[', ']');
        if (name.empty()) continue;
        int32_t value = 1;
        uint8_t flags = 0;
        if (!args.empty()) {
            std::string valueText;
            std::string flagsText;
            num::SplitNameAndArgs(args, valueText, flagsText, '[', ']');
            value = num::ParseIntC(valueText);
            flags = static_cast<uint8_t>(num::ParseIntC(flagsText));
        }
        // This test comes before the clamp. A token with 0 is ignored altogether, but a negative
        // one still reaches the set, as 0, when negatives are clamped.
        if (value == 0) continue;
        if (clampNegatives_ && value < 0) value = 0;

        if (KEYWORD_DATA* entry = set->Find(name)) {
            // Merging never takes anything away: flags are joined and the larger value stays. GOLD
            // with value 5 and flags 1 that meets GOLD[3[2]] keeps 5 and gets flags 3.
            entry->flags = static_cast<uint8_t>(entry->flags | flags);
            entry->value = std::max(entry->value, value);
        } else {
            auto* added = new KEYWORD_DATA{name, value, flags};
            if (!set->Add(name, added)) delete added;
        }
    }
    return true;
}

// ---- Log ---------------------------------------------------------------------------------

namespace {

void LogSortedSet(const Keywords::KeywordSet& set)
{
    // Sorts borrowed pointers, so the set keeps its own order and the list must not outlive this
    // call.
    std::vector<const Keywords::KEYWORD_DATA*> entries;
    for (const auto& item : set) {
        if (item.second) entries.push_back(item.second);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Keywords::KEYWORD_DATA* a, const Keywords::KEYWORD_DATA* b) {
                         return LessNoCase(a->name, b->name);
                     });
    for (const Keywords::KEYWORD_DATA* entry : entries) {
        LOG_MSG(MSG_COMMENT) << "   -> " << entry->name << "   :: " << entry->value;
    }
}

std::string Padded(const char* text)
{
    std::string line(text);
    // 75 is the width of the rules that OutputLog draws; a longer text is left as it is.
    if (line.size() < 75) line.append(75 - line.size(), ' ');
    return line;
}

} // namespace

void Keywords::OutputLog() const
{
    const std::string equals(75, '=');
    const std::string dashes(75, '-');
    LOG_MSG(MSG_COMMENT) << equals;
    LOG_MSG(MSG_COMMENT) << Padded("= START LOGGING KEYWORDS");
    LOG_MSG(MSG_COMMENT) << dashes;
    LOG_MSG(MSG_COMMENT) << " ";
    LOG_MSG(MSG_COMMENT) << "GLOBAL KEYWORDS:";
    LogSortedSet(*sets_[0]);
    // The local section appears only while the profile source names a valid slot; other profiles
    // are not logged.
    if (const KeywordSet* local = CurrentLocalSet()) {
        LOG_MSG(MSG_COMMENT) << " ";
        LOG_MSG(MSG_COMMENT) << "LOCAL KEYWORDS:";
        LogSortedSet(*local);
    }
    LOG_MSG(MSG_COMMENT) << " ";
    LOG_MSG(MSG_COMMENT) << dashes;
    LOG_MSG(MSG_COMMENT) << Padded("= END LOGGING KEYWORDS");
    LOG_MSG(MSG_COMMENT) << equals;
}
