// The player's profiles (up to five, in slots 0 to count - 1), the current one, and the keyword
// store in which every per-level result lives. Slot numbers are the save store's profile indexes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/keywords.h"

namespace script {
class ReadLua;
class WriteLua;
}

namespace hst {

class HSTProfile;

class HSTSaveData {
public:
    static constexpr int32_t kMaxProfiles = 5;

    static HSTSaveData& Instance();

    HSTSaveData();
    virtual ~HSTSaveData();
    HSTSaveData(const HSTSaveData&) = delete;
    HSTSaveData& operator=(const HSTSaveData&) = delete;

    // Every profile as table "HST" > "Profiles". Load appends the profiles it reads and is
    // false when any of them failed.
    virtual bool Load(script::ReadLua& reader);
    virtual bool Save(script::WriteLua& writer);

    // Replaces the profile of an occupied slot; any other slot appends, unless five are
    // stored: then nothing is stored and null is returned (the caller keeps the profile).
    HSTProfile* SetProfile(HSTProfile* profile, int32_t slot);
    HSTProfile* SelectProfile(int32_t slot);
    HSTProfile* GetProfile(int32_t slot) const;
    HSTProfile* GetCurrentProfile() const { return current_; }
    int32_t GetProfileCount() const { return count_; }
    void DeleteProfile(int32_t slot);
    // A fresh profile under the old name; the slot's keywords are cleared.
    void ResetProfile(int32_t slot);
    // Drops every profile and every slot's keywords (before a save file is read).
    void Clear();
    // Not stored.
    static HSTProfile* CreateProfile(const std::string& name);

    // The current profile's keywords; 0 and no change without a current profile.
    int32_t GetKeyword(const std::string& name) const;
    void SetKeyword(const std::string& name, int32_t value);
    Keywords& GetKeywords() { return *keywords_; }

private:
    HSTProfile* current_ = nullptr;
    std::array<std::unique_ptr<HSTProfile>, kMaxProfiles> slots_;
    int32_t count_ = 0;
    std::unique_ptr<Keywords> keywords_;
};

} // namespace hst
