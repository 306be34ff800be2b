/*
 * Stores achievements alongside the profile and global save data, and turns profile name errors
 * into prompts. The load and save hooks first fetch the achievement system and succeed without
 * touching the file when there is none. A failed read is logged and replaced by empty
 * achievements, so loading carries on, while a failed write is reported to the caller.
 */
#include "gameflow/screens/game_flow_rms.h"

#include "app/game_application.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/str_man.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup_manager.h"

namespace gameflow {

const char* GameFlowRMS::GetNameErrorKey(int32_t code)
{
    switch (code) {
    case kErrorNameEmpty:
    case kErrorNameTooLong:
    case kErrorNameBlank:
        return "TXT_ENTER_VALID_NAME";
    case kErrorNameExists:
        return "TXT_DUPLICATE_NAME";
    default:
        // Empty rather than null, because OnError builds a std::string from the result and takes
        // empty as nothing to show.
        return "";
    }
}

void GameFlowRMS::OnError(int32_t code)
{
    const std::string key = GetNameErrorKey(code);
    if (key.empty()) return;
    UIPopupManager::Instance().StartPrompt(std::u16string(), lang::StrMan::GetTextOrDefault(key),
                                           lang::StrMan::GetTextOrDefault("OK_TXT"), {}, false, true, true);
}

Achievements* GameFlowRMS::GetAchievementSystem()
{
    GameApp* application = GameApp::GetInstance();
    // Yields null both without an application and when its achievements object is of another type;
    // callers must check.
    return application ? dynamic_cast<Achievements*>(application->GetAchievements()) : nullptr;
}

bool GameFlowRMS::LoadProfileCustom(vfs::FileData& file, int32_t index)
{
    Achievements* achievements = GetAchievementSystem();
    // Nothing after the record: a profile written before achievements were kept here.
    if (!achievements || file.position >= file.size) return true;
    if (!achievements->LoadProfileBinary(file, index)) {
        LOG_MSG(MSG_ERROR) << "Profile " << index << ": its achievements could not be read and start empty";
        // Drops whatever the failed read left behind for this profile. The profile itself still
        // loads, since the result stays true.
        achievements->ClearProfile(index);
    }
    return true;
}

bool GameFlowRMS::WriteProfileCustom(util::AbstractFile& file, int32_t index)
{
    Achievements* achievements = GetAchievementSystem();
    // The data goes where LoadProfileCustom later reads it, so the two binary formats must change
    // together.
    return !achievements || achievements->SaveProfileBinary(file, index);
}

bool GameFlowRMS::LoadCustom(vfs::FileData& file)
{
    Achievements* achievements = GetAchievementSystem();
    if (!achievements) return true;
    if (file.position >= file.size) {
        // Written before the global sets were kept: nothing to read, nothing stale kept.
        achievements->ClearGlobalSets();
        return true;
    }
    if (!achievements->LoadBinary(file)) {
        LOG_MSG(MSG_ERROR) << "The global achievements could not be read and start empty";
        // Removes partly read sets, so the global data is either complete or empty.
        achievements->ClearGlobalSets();
    }
    return true;
}

bool GameFlowRMS::SaveCustom(util::AbstractFile& file)
{
    Achievements* achievements = GetAchievementSystem();
    return !achievements || achievements->SaveBinary(file);
}

void GameFlowRMS::OnProfileDeleted(int32_t index)
{
    // Achievements use the same profile index, so the deletion is passed on to them.
    if (Achievements* achievements = GetAchievementSystem()) achievements->DeleteProfileSlot(index);
}

} // namespace gameflow
