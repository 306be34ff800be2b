/*
 * Owns the profiles in an array kept without gaps, so slots 0 to count_ - 1 are filled and the
 * rest are null. current_ is a plain pointer into that array, so each method that destroys a
 * profile also redirects or clears it. Keywords live in a separate store under the same slot
 * numbers, which is why deleting, resetting and clearing act on both. Save and Load handle the
 * profiles only, not the keywords.
 */
#include "hst/data/hst_save_data.h"

#include "core/log.h"
#include "core/write_lua.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_profile.h"

namespace hst {

HSTSaveData& HSTSaveData::Instance()
{
    static HSTSaveData data;
    return data;
}

HSTSaveData::HSTSaveData() : keywords_(std::make_unique<Keywords>(true)) {}

// Defined here because the header only forward-declares HSTProfile, and unique_ptr needs the
// complete type to delete one.
HSTSaveData::~HSTSaveData() = default;

HSTProfile* HSTSaveData::SetProfile(HSTProfile* profile, int32_t slot)
{
    if (!profile) return nullptr;
    if (slot >= 0 && slot < count_) {
        // Must be asked before reset destroys the old profile; afterwards current_ would dangle.
        const bool wasCurrent = current_ == slots_[slot].get();
        slots_[slot].reset(profile);
        if (wasCurrent) current_ = profile;
    } else {
        if (count_ >= kMaxProfiles) return nullptr;
        slots_[count_++].reset(profile);
    }
    if (!current_) current_ = profile;
    return profile;
}

HSTProfile* HSTSaveData::SelectProfile(int32_t slot)
{
    if (slot >= 0 && slot < count_) current_ = slots_[slot].get();
    return current_;
}

HSTProfile* HSTSaveData::GetProfile(int32_t slot) const
{
    return slot >= 0 && slot < count_ ? slots_[slot].get() : nullptr;
}

void HSTSaveData::DeleteProfile(int32_t slot)
{
    if (slot < 0 || slot >= count_) return;
    // The slot before takes over, and deleting a current slot 0 leaves no current profile.
    if (current_ == slots_[slot].get()) current_ = slot > 0 ? slots_[slot - 1].get() : nullptr;
    slots_[slot].reset();
    // With four profiles, deleting slot 1 moves slots 2 and 3 down to 1 and 2. The profile objects
    // themselves stay put, so current_ remains valid.
    for (int32_t i = slot; i + 1 < count_; ++i) slots_[i] = std::move(slots_[i + 1]);
    keywords_->DeleteProfileSlot(slot);
    --count_;
}

void HSTSaveData::ResetProfile(int32_t slot)
{
    if (slot < 0 || slot >= count_) return;
    // Built while the old profile still exists, since its name is read from there; if creation
    // fails, the old profile and its keywords stay untouched.
    HSTProfile* fresh = CreateProfile(slots_[slot]->GetName());
    if (!fresh) return;
    const bool wasCurrent = current_ == slots_[slot].get();
    slots_[slot].reset(fresh);
    if (wasCurrent) current_ = fresh;
    keywords_->ClearLocal(slot, true);
}

void HSTSaveData::Clear()
{
    current_ = nullptr;
    for (int32_t i = 0; i < count_; ++i) slots_[i].reset();
    count_ = 0;
    for (int32_t i = 0; i < Keywords::kProfileSlots; ++i) keywords_->ClearLocal(i, true);
}

HSTProfile* HSTSaveData::CreateProfile(const std::string& name)
{
    HSTProfile* profile = HSTConfig::Instance().CreateProfile();
    if (profile) profile->SetName(name);
    return profile;
}

int32_t HSTSaveData::GetKeyword(const std::string& name) const
{
    return keywords_->GetValue(name, true, false);
}

void HSTSaveData::SetKeyword(const std::string& name, int32_t value)
{
    keywords_->SetKeyword(name, true, value, false);
}

bool HSTSaveData::Save(script::WriteLua& writer)
{
    writer.BeginTable("HST");
    writer.BeginTable("Profiles");
    for (int32_t i = 0; i < count_; ++i) {
        writer.BeginTable(nullptr);
        slots_[i]->SaveState(writer);
        writer.EndTable(true);
    }
    writer.EndTable(true);
    writer.EndTable(false);
    return true;
}

bool HSTSaveData::Load(script::ReadLua& reader)
{
    if (!reader.PushTable("HST")) return true;
    if (!reader.PushTable("Profiles")) {
        reader.PopTable();
        return true;
    }
    bool allRead = true;
    const int32_t entries = reader.GetTableSize();
    for (int32_t i = 0; i < entries; ++i) {
        if (!reader.PushTableIndex(i)) continue;
        std::unique_ptr<HSTProfile> profile(HSTConfig::Instance().CreateProfile());
        if (profile && profile->LoadState(reader)) {
            // kMaxProfiles is never below count_, so SetProfile always appends. Ownership is
            // released only on success; a profile beyond the fifth is deleted with the unique_ptr
            // and does not make the result false.
            if (SetProfile(profile.get(), kMaxProfiles)) profile.release();
        } else {
            LOG_MSG(MSG_ERROR) << "Error loading a profile! (index " << i << "!)";
            allRead = false;
        }
        reader.PopTable();
    }
    reader.PopTable();
    reader.PopTable();
    return allRead;
}

} // namespace hst
