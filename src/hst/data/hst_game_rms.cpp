/*
 * Keeps the profiles in HSTSaveData in step with the store's records and adds the framework's own
 * data to the save file. A saved profile is written as its achievements, a lead byte, a 12-byte
 * header, the profile as Lua text and then its keywords. Loading takes the parts in the same
 * order, so a change to one side needs the same change to the other. A block that cannot be read
 * sets damagedBlock_, which Load looks at last to decide whether the file is copied aside. The
 * name of a new profile passes from AddProfile to ActivateNewProfile through pendingName_.
 */
#include "hst/data/hst_game_rms.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "core/chunk_stream.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_state.h"

namespace hst {

namespace {

// Takes the four bytes as they lie in the file, in the machine's own byte order, just as
// WriteProfileCustom writes its header.
bool ReadInt32(vfs::FileData& file, int32_t& value)
{
    return file.Read(&value, 4);
}

// Lets a unique_ptr destroy the Lua state on every way out of ReadFrameworkBlock.
struct StateCloser {
    void operator()(lua_State* L) const { script::ScriptHelper::DestroyState(L); }
};

} // namespace

void HSTGameRMS::Load()
{
    // Cleared before the base load because LoadProfileCustom only ever raises the flag: one left
    // from an earlier load would have a whole file copied aside.
    damagedBlock_ = false;
    mark_ = 0;
    GameFlowRMS::Load();
    if (damagedBlock_) KeepLoadedFile();
}

void HSTGameRMS::KeepLoadedFile()
{
    // Copied, not moved: the store goes on with the profiles it could read, and the first save
    // replaces the file.
    std::vector<uint8_t> bytes;
    const std::string kept = GetSideFileName(".crc");
    // If the file cannot be read there is nothing to copy, and the load stands as it is.
    if (!fileOps_->ReadAll(savePath_, bytes)) return;
    if (fileOps_->WriteAll(kept, bytes.data(), static_cast<uint32_t>(bytes.size())) != GameRMSFileOps::kWritten) {
        LOG_MSG(MSG_ERROR) << "Unable to keep the save file with damaged profile data as " << kept;
        return;
    }
    LOG_MSG(MSG_WARNING) << "Save file with damaged profile data kept as " << kept;
}

void HSTGameRMS::OnReset()
{
    HSTSaveData::Instance().Clear();
}

bool HSTGameRMS::AddProfile(const std::string& name, const std::string& second, const std::string& third)
{
    // The fifth profile is still accepted (count 4); with five present the call is refused before
    // pendingName_ changes.
    if (GetProfileCount() >= kMaxFrameworkProfiles) {
        LOG_MSG(MSG_WARNING) << "Unable to add a profile: " << kMaxFrameworkProfiles << " profiles exist";
        return false;
    }
    // Stored ahead of the base call, so that ActivateNewProfile finds the name however early it
    // runs.
    pendingName_ = name;
    return GameFlowRMS::AddProfile(name, second, third);
}

bool HSTGameRMS::ActivateNewProfile(int32_t index)
{
    if (pendingName_.empty()) return false;
    HSTSaveData& data = HSTSaveData::Instance();
    std::unique_ptr<HSTProfile> profile(HSTSaveData::CreateProfile(pendingName_));
    // The save data owns the profile only once SetProfile succeeds. Until the release below, the
    // unique_ptr deletes it on a refusal.
    if (!profile || !data.SetProfile(profile.get(), index)) return false;
    profile.release();
    SetHints(true);
    // The save data holds the profile by now, so a hook that looks up the current profile on
    // selection, as OnProfileSelected does, can find it.
    SetProfile(index);
    return true;
}

void HSTGameRMS::OnProfileSelected(int32_t index)
{
    HSTSaveData::Instance().SelectProfile(index);
    // A map already made stands its avatar on the chosen profile's last visited stage.
    HSTMapState* state = HSTMapState::Find();
    HSTMap* map = state ? state->FindMap() : nullptr;
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    const HSTStageInfo* stage = profile ? HSTStageData::Instance().Find(profile->GetLastVisitedLevel()) : nullptr;
    // Without a map, a profile or a known last visited stage the avatar stays where it is.
    if (map && stage) map->PlaceAvatar(stage->Index);
}

void HSTGameRMS::OnProfileReset(int32_t index)
{
    HSTSaveData::Instance().ResetProfile(index);
    if (gameflow::Achievements* achievements = GetAchievementSystem()) achievements->ClearProfile(index);
}

void HSTGameRMS::OnProfileDeleted(int32_t index)
{
    HSTSaveData::Instance().DeleteProfile(index);
    GameFlowRMS::OnProfileDeleted(index);
}

int32_t HSTGameRMS::GetHighestStageUnlocked(int32_t slot) const
{
    const HSTProfile* profile = HSTSaveData::Instance().GetProfile(slot);
    // Keeps a stored value within the stages there are: 75 gives 60, and 0 gives 1.
    return profile ? std::clamp(profile->GetHighestStageUnlocked(), 1, kHighestStage) : 1;
}

std::string HSTGameRMS::GetProfileImage(int32_t slot) const
{
    const HSTProfile* profile = HSTSaveData::Instance().GetProfile(slot);
    return profile ? profile->GetProfileImage() : std::string();
}

bool HSTGameRMS::WriteProfileCustom(util::AbstractFile& file, int32_t index)
{
    // The achievements must come first, since LoadProfileCustom has the base class read them
    // before it looks for the block.
    if (!GameFlowRMS::WriteProfileCustom(file, index)) {
        LOG_MSG(MSG_ERROR) << "Error saving Achievements! (Profile " << index << ")";
        return false;
    }
    const HSTProfile* profile = HSTSaveData::Instance().GetProfile(index);
    if (!profile) {
        LOG_MSG(MSG_ERROR) << "Profile " << index << " has no save data to write";
        return false;
    }
    script::WriteLua writer;
    // The text is built in memory because its length goes into the header, which is written ahead
    // of it.
    auto* text = writer.OpenMemory() ? dynamic_cast<util::MemoryFile*>(writer.GetFile()) : nullptr;
    if (!text) {
        LOG_MSG(MSG_ERROR) << "Error creating save file from Lua data!";
        return false;
    }
    profile->SaveState(writer);
    const uint32_t size = text->GetSize();
    const int32_t header[3] = {static_cast<int32_t>(kBlockMagic), kBlockVersion, static_cast<int32_t>(size)};
    // The block takes 1 + 12 + size bytes, so a text of 300 bytes makes 313. The chain stops at
    // the first write that fails; an empty text writes nothing and still counts as written.
    const bool written = file.Write(&kBlockLead, 1) && file.Write(header, kBlockHeaderSize) &&
                         (size == 0 || file.Write(text->GetBuffer(), size));
    // Closing last: it frees the memory file.
    if (!writer.Close() || !written) {
        LOG_MSG(MSG_ERROR) << "Error creating save file from Lua data!";
        return false;
    }
    return HSTSaveData::Instance().GetKeywords().SaveBinaryLocal(file, index);
}

// Each failure leaves the read position at a chosen place: the end of the data when the block is
// cut short, its first byte when the header is not recognised, and just past the text when the Lua
// code does not run. On false the caller replaces the profile passed in.
bool HSTGameRMS::ReadFrameworkBlock(vfs::FileData& file, int32_t index, HSTProfile& profile)
{
    const uint32_t start = file.position;
    // A profile saved before the block existed ends with its achievements.
    if (file.position >= file.size) return true;
    // Steps over the lead byte, which is not part of the 12 header bytes measured next.
    ++file.position;
    std::string text;
    if (file.Remaining() < kBlockHeaderSize) {
        file.position = file.size;
        LOG_MSG(MSG_ERROR) << "Profile " << index << ": its data block is cut short";
        return false;
    }
    int32_t magic = 0, version = 0, size = 0;
    ReadInt32(file, magic);
    ReadInt32(file, version);
    ReadInt32(file, size);
    if (static_cast<uint32_t>(magic) != kBlockMagic || version != kBlockVersion) {
        // Goes back to the lead byte, so none of the unrecognised data counts as read.
        file.position = start;
        LOG_MSG(MSG_ERROR) << "RMS seems to be invalid!";
        return false;
    }
    // A text may fill the rest exactly: with 300 bytes left, a size of 300 is accepted and 301 is
    // not.
    if (size < 0 || static_cast<uint32_t>(size) > file.Remaining()) {
        file.position = file.size;
        LOG_MSG(MSG_ERROR) << "Profile " << index << ": its Lua text of " << size << " bytes runs past its block";
        return false;
    }
    text.assign(reinterpret_cast<const char*>(file.data + file.position), static_cast<size_t>(size));
    // Moved on before the text runs, because the keywords are read from this position afterwards.
    file.position += static_cast<uint32_t>(size);

    // Each profile runs in a state of its own, so a "Profile" table left by one text cannot be
    // taken for the next one's.
    const std::unique_ptr<lua_State, StateCloser> state(script::ScriptHelper::NewState(false));
    vfs::FileData chunk;
    chunk.name = "profile";
    chunk.Assign(text.data(), static_cast<uint32_t>(text.size()));
    if (!state || !script::ScriptHelper::DoBlock(state.get(), chunk)) {
        LOG_MSG(MSG_ERROR) << "\t Error loading player data chunk ";
        return false;
    }
    // Declared after the state, so the reader is destroyed while the state it is attached to still
    // exists.
    script::ReadLua reader;
    reader.Attach(state.get(), false);
    if (!profile.LoadState(reader)) return false;

    // Losing keywords is not treated as a damaged block: the profile keeps what its Lua text gave,
    // and the result stays true.
    if (!HSTSaveData::Instance().GetKeywords().LoadBinaryLocal(file, index)) {
        LOG_MSG(MSG_WARNING) << "Profile " << index << ": its keywords could not all be read";
    }
    return true;
}

bool HSTGameRMS::LoadProfileCustom(vfs::FileData& file, int32_t index)
{
    // A damaged achievement block leaves the profile without achievements.
    GameFlowRMS::LoadProfileCustom(file, index);

    const std::string recordName = GetProfile(index).name;
    std::unique_ptr<HSTProfile> profile(HSTConfig::Instance().CreateProfile());
    if (!profile) {
        LOG_MSG(MSG_ERROR) << "Profile " << index << ": no profile could be created";
        return false;
    }
    // Nothing of a profile read earlier into this slot may stay.
    Keywords& keywords = HSTSaveData::Instance().GetKeywords();
    keywords.ClearLocal(index, true);
    if (!ReadFrameworkBlock(file, index, *profile)) {
        // The record stays; only what the block held starts over.
        damagedBlock_ = true;
        // A new object replaces the old one, so nothing a failed read put there carries over. The
        // keywords are cleared again for the same reason.
        profile.reset(HSTConfig::Instance().CreateProfile());
        if (!profile) return false;
        keywords.ClearLocal(index, true);
        LOG_MSG(MSG_ERROR) << "Profile " << index << " (" << recordName << ") starts over from its record";
    }
    // The name in the block wins; the store's record supplies one only when the profile has none.
    if (profile->GetName().empty()) profile->SetName(recordName);

    // A refused profile raises the damage flag too, so that Load keeps a copy of the file that
    // still contains it.
    if (!HSTSaveData::Instance().SetProfile(profile.get(), index)) {
        damagedBlock_ = true;
        LOG_MSG(MSG_ERROR) << "Profile " << index << " (" << recordName << ") is past the "
                           << kMaxFrameworkProfiles << " profiles kept and is left out";
        return false;
    }
    profile.release();
    return true;
}

bool HSTGameRMS::SaveCustom(util::AbstractFile& file)
{
    if (!GameFlowRMS::SaveCustom(file)) return false;
    // Set before the chunk is written, so GetMark already gives this time even when the writing
    // then fails.
    mark_ = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
    util::ChunkWriter chunk(file);
    if (!chunk.Begin()) {
        LOG_MSG(MSG_ERROR) << "Error marking timestamp chunk!";
        return false;
    }
    if (!file.Write(&mark_, 4) || !chunk.End()) {
        LOG_MSG(MSG_ERROR) << "Error writing timestamp chunk data!";
        return false;
    }
    return true;
}

bool HSTGameRMS::LoadCustom(vfs::FileData& file)
{
    if (!GameFlowRMS::LoadCustom(file)) return false;
    util::ChunkReader reader(file);
    // From here on nothing makes the load fail: a damaged chunk, or fewer than four bytes left,
    // costs only the mark, and the current profile is still selected.
    if (reader.Next() != util::ChunkReader::kDamaged) {
        if (file.Remaining() >= 4) {
            file.Read(&mark_, 4);
        } else {
            file.position = file.size;
            LOG_MSG(MSG_ERROR) << "Error loading rms id mark!";
            // A file saved before the mark existed: it loads with mark 0.
            if (!reader.HasChunk() || !reader.SkipToEnd()) {
                LOG_MSG(MSG_ERROR) << "Failed to skip rms id mark!";
                mark_ = 0;
            }
        }
    }
    // Goes straight to the save data, so unlike OnProfileSelected it does not move the map's
    // avatar.
    HSTSaveData::Instance().SelectProfile(GetCurrentProfileIndex());
    return true;
}

} // namespace hst
