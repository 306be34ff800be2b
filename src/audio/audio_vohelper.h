// One voice-over line an animated object wants to speak. Only one line plays at a time: the
// helper whose line plays is the active one. A line can be suspended (focus lost) and resumed
// where it was.
#pragma once

#include <string>

namespace audio {

class AudioVOHelper {
public:
    AudioVOHelper() = default;
    // A helper that is the active or the suspended one stops being it (its line keeps playing).
    ~AudioVOHelper();
    AudioVOHelper(const AudioVOHelper&) = delete;
    AudioVOHelper& operator=(const AudioVOHelper&) = delete;

    // Starts the line: from the voice-over files when the name is one, else as a sound.
    bool Play(const std::string& name);
    void SetSuspended(bool suspend);
    // Stops the line when this helper is the active one.
    void Stop();
    void Clear();
    // Whether a line plays (any line, or only this helper's); a suspended active line counts.
    bool IsPlaying(bool onlyThis) const;

    const std::string& GetName() const { return name_; }
    bool IsSuspended() const { return suspended_; }
    bool IsStreamed() const { return streamed_; }
    float GetSavedPosition() const { return savedPosition_; }

    // The active helper's line has this name (ignoring case).
    static bool IsActive(const std::string& name);
    // The output level of the active line, 0..1; 0 when none plays.
    static float GetActiveLevel();
    static AudioVOHelper* GetActive();
    // The helper whose line was suspended last and has not resumed, stopped or gone; or null.
    static AudioVOHelper* GetSuspended();

private:
    std::string name_;
    float savedPosition_ = 0.0f;
    bool streamed_ = false;
    bool suspended_ = false;
};

}  // namespace audio
