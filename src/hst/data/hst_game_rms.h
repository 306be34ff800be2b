// The framework's save store: each profile's chunk carries, after the profile's achievements,
// the profile as Lua text and its keyword set; one timestamp chunk follows the whole file.
// Hooks keep the save data's profiles in step with the store's records.
#pragma once

#include <cstdint>
#include <string>

#include "gameflow/screens/game_flow_rms.h"

namespace hst {

class HSTProfile;

class HSTGameRMS : public gameflow::GameFlowRMS {
public:
    static constexpr int32_t kMaxFrameworkProfiles = 5;
    static constexpr uint8_t kBlockLead = 0x0A;
    static constexpr uint32_t kBlockMagic = 0x00687374;  // "tsh" and a zero byte
    static constexpr int32_t kBlockVersion = 4;
    static constexpr uint32_t kBlockHeaderSize = 12;
    static constexpr int32_t kHighestStage = 60;

    using GameFlowRMS::GameFlowRMS;

    // A profile whose framework block cannot be read keeps its record and starts over; the
    // file as read is then kept beside the save (".crc") until a later load finds it whole.
    void Load() override;
    bool AddProfile(const std::string& name, const std::string& second, const std::string& third) override;
    bool ActivateNewProfile(int32_t index) override;
    void OnProfileSelected(int32_t index) override;
    void OnProfileReset(int32_t index) override;
    void OnProfileDeleted(int32_t index) override;
    // The save data follows the store's records: a reset store has no profiles.
    void OnReset() override;
    bool LoadCustom(vfs::FileData& file) override;
    bool SaveCustom(util::AbstractFile& file) override;
    bool UseChunkedFormat() override { return true; }
    bool UseCompression() override { return true; }
    int32_t GetMaxProfiles() override { return kMaxFrameworkProfiles; }
    bool LoadProfileCustom(vfs::FileData& file, int32_t index) override;
    bool WriteProfileCustom(util::AbstractFile& file, int32_t index) override;

    // 1 to 60; 1 for an empty slot.
    int32_t GetHighestStageUnlocked(int32_t slot) const;
    std::string GetProfileImage(int32_t slot) const;

    // The time of the last save or of the save last read (seconds since 1970, low 32 bits).
    uint32_t GetMark() const { return mark_; }
    // The last load met a framework block it could not read.
    bool HasDamagedBlock() const { return damagedBlock_; }

private:
    // Reads the block after the achievements; false when it is damaged (the caller then
    // starts the profile over).
    bool ReadFrameworkBlock(vfs::FileData& file, int32_t index, HSTProfile& profile);
    void KeepLoadedFile();

    uint32_t mark_ = 0;
    std::string pendingName_;
    bool damagedBlock_ = false;
};

} // namespace hst
