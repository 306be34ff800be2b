// The save store of games on the game flow: it tells the player why a profile name was
// refused, and keeps each profile's achievements next to that profile's record.
#pragma once

#include <cstdint>
#include <string>

#include "app/game_rms.h"

namespace gameflow {

class Achievements;

class GameFlowRMS : public GameRMS {
public:
    using GameRMS::GameRMS;

    // Refused names show a notice; the other codes stay quiet as in the base store.
    void OnError(int32_t code) override;
    // Per-profile data needs the chunked file; files of the fixed layout still load.
    bool UseChunkedFormat() override { return true; }
    // The profile's achievement block. A profile saved without one, or with a damaged one,
    // loads with no achievements rather than being dropped.
    bool LoadProfileCustom(vfs::FileData& file, int32_t index) override;
    bool WriteProfileCustom(util::AbstractFile& file, int32_t index) override;
    void OnProfileDeleted(int32_t index) override;
    // The achievements' global sets, after everything else in the file. A file without the
    // block, or with a damaged one, loads with empty global sets; the profiles stay.
    bool LoadCustom(vfs::FileData& file) override;
    bool SaveCustom(util::AbstractFile& file) override;

    // The notice text of a name error code; empty for every other code.
    static const char* GetNameErrorKey(int32_t code);

protected:
    // The application's achievement system, or null.
    virtual Achievements* GetAchievementSystem();
};

} // namespace gameflow
