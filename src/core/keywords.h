// Named integer values with a few flag bits: story flags, counters and achievement state.
// A store holds one global set and one local set for each of the seven profile slots of the
// save store; "local" operations address the slot of the current profile.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/file_io.h"
#include "core/lua_state.h"
#include "core/named_set.h"

namespace script {
class WriteLua;
}

class Keywords {
public:
    struct KEYWORD_DATA {
        std::string name;
        int32_t value = 0;
        // Bit 0: survives a partial clear. The other bits are only kept and saved.
        uint8_t flags = 0;
    };
    using KeywordSet = num::NamedSet<KEYWORD_DATA*>;

    static constexpr int kProfileSlots = 7;
    static constexpr int kGlobalSetIndex = -1;
    static constexpr uint8_t kFlagKeep = 0x01;

    // Binary block.
    static constexpr uint32_t kMagicBase = 0x6B776400;  // low byte: format version
    static constexpr uint32_t kFormatVersion = 2;
    static constexpr uint32_t kEndMarker = 0x075DB389;
    static constexpr uint32_t kMaxNameLength = 250;

    // What the save store tells the keyword stores. The save store installs itself; without
    // it there is no current profile and the locals travel in the one block with the globals.
    class ProfileSource {
    public:
        virtual ~ProfileSource() = default;
        // 0 to 6 selects a local set; anything else means none.
        virtual int32_t GetCurrentProfileIndex() const = 0;
        // Each profile's local set goes into that profile's own block.
        virtual bool KeepsKeywordsPerProfile() const = 0;
        // The file being read has one block with all eight sets.
        virtual bool ReadsOldKeywordLayout() const = 0;
    };
    // Not owned; null restores the answers of no save store.
    static void SetProfileSource(const ProfileSource* source);
    static const ProfileSource* GetProfileSource();

    explicit Keywords(bool clampNegatives = true);
    ~Keywords();
    Keywords(const Keywords&) = delete;
    Keywords& operator=(const Keywords&) = delete;

    // ---- Values --------------------------------------------------------------------------

    // The entry in the current local set (local) or the global set.
    KEYWORD_DATA* Find(const std::string& name, bool local) const;
    // The local value when asked for and present, else the global one when asked for, else 0.
    int32_t GetValue(const std::string& name, bool local, bool global) const;
    // "!name" asks the opposite.
    bool IsSet(const std::string& name, bool local, bool global) const;
    bool IsAtLeast(const std::string& name, int32_t n, bool local, bool global) const;
    // Sets or adds to the value; returns the stored value (0 for a local one without profile).
    int32_t SetKeyword(const std::string& name, bool local, int32_t value, bool add);
    void Remove(const std::string& name, bool fromLocal, bool fromGlobal, bool allProfiles);

    int32_t GetLocalCount() const;
    // Walks the current local set in its own order; null past the end.
    const KEYWORD_DATA* GetLocalEntry(int32_t position) const;

    // ---- Clearing ------------------------------------------------------------------------

    // With all the set is emptied; otherwise only the entries with flag bit 0 stay.
    static void ClearSet(KeywordSet& set, bool all);
    void ClearLocal(int32_t profile, bool all);
    void ClearGlobal(bool all);
    void ClearAll(bool all);
    // Empties the slot and moves the later slots down by one.
    void DeleteProfileSlot(int32_t profile);

    // ---- Forms ---------------------------------------------------------------------------

    // Tables "Globals" and "Locals" in the writer's current table.
    void SaveLua(script::WriteLua& writer) const;
    // Reads "Globals" and "Locals" of the table; adds to what the store holds.
    void LoadLua(const script::LuaObject& table);

    bool SaveBinary(util::AbstractFile& file) const;
    bool LoadBinary(vfs::FileData& stream);
    bool SaveBinaryLocal(util::AbstractFile& file, int32_t profile) const;
    bool LoadBinaryLocal(vfs::FileData& stream, int32_t profile);

    // Tokens name, name[value] or name[value[flags]] separated by ",". Set index -1 is the
    // global set, 0 to 6 a profile slot.
    bool Import(const std::string& text, int32_t setIndex, bool clearFirst);
    bool Export(std::string& out, int32_t setIndex, bool sorted) const;

    void OutputLog() const;

    // ---- Access --------------------------------------------------------------------------

    KeywordSet& GetGlobalSet() { return *sets_[0]; }
    const KeywordSet& GetGlobalSet() const { return *sets_[0]; }
    // Null for an index outside 0 to 6.
    KeywordSet* GetLocalSet(int32_t profile);
    const KeywordSet* GetLocalSet(int32_t profile) const;
    bool GetClampNegatives() const { return clampNegatives_; }

private:
    // -1 the global set, 0 to 6 a local set, anything else null.
    KeywordSet* SetByIndex(int32_t setIndex) const;
    KeywordSet* CurrentLocalSet() const;
    bool ReadEntries(vfs::FileData& stream, uint32_t version, KeywordSet& set);

    // [0] the global set, [1] to [7] the local sets of slots 0 to 6.
    std::array<std::unique_ptr<KeywordSet>, kProfileSlots + 1> sets_;
    bool clampNegatives_;
};
