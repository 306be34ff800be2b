/*
 * Runs voice-over lines one at a time through two pointers shared by all helpers, the active one
 * and the last suspended one. Play stops a line that is still running, then tries the name as a
 * voice-over file or else as a sound. Suspending stops the line but keeps its name and position,
 * so resuming is a fresh Play followed by a seek.
 */
#include "audio/audio_vohelper.h"

#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/named_set.h"

namespace audio {

namespace {

AudioVOHelper* g_active = nullptr;
// The helper whose line was last suspended, so focus return can carry it on; cleared when that
// helper goes away or starts over.
AudioVOHelper* g_suspended = nullptr;

}  // namespace

AudioVOHelper::~AudioVOHelper()
{
    if (g_active == this) g_active = nullptr;
    if (g_suspended == this) g_suspended = nullptr;
}

AudioVOHelper* AudioVOHelper::GetActive()
{
    return g_active;
}

AudioVOHelper* AudioVOHelper::GetSuspended()
{
    return g_suspended;
}

bool AudioVOHelper::Play(const std::string& name)
{
    if (name.empty()) return false;
    // A true answer implies that g_active is set; it may be this helper itself.
    if (IsPlaying(false)) {
        LOG_MSG(MSG_WARNING) << "Another VO is currently playing... stopping it first!!";
        g_active->Stop();
    }
    Clear();
    name_ = name;
    AudioManager& manager = AudioManager::GetInstance();
    if (manager.HasVoiceOver(name)) {
        streamed_ = manager.PlayVoiceOver(name, 1.0f, nullptr);
        if (streamed_) {
            g_active = this;
            return true;
        }
        LOG_MSG(MSG_WARNING) << "Failed to play VO file '" << name << "' !!";
        name_.clear();
        return false;
    }
    manager.PlaySound(name, true);
    if (manager.IsSoundPlaying(name)) {
        g_active = this;
        return true;
    }
    LOG_MSG(MSG_WARNING) << "Failed to play VO as event '" << name << "' !!";
    name_.clear();
    return false;
}

void AudioVOHelper::Stop()
{
    // StopVoiceOver takes no name, so an inactive helper could otherwise end another helper's
    // line.
    if (g_active != this) return;
    AudioManager& manager = AudioManager::GetInstance();
    if (streamed_) {
        manager.StopVoiceOver();
    } else {
        manager.StopSound(name_);
    }
    Clear();
    g_active = nullptr;
}

void AudioVOHelper::Clear()
{
    name_.clear();
    savedPosition_ = 0.0f;
    streamed_ = false;
    suspended_ = false;
    if (g_suspended == this) g_suspended = nullptr;
}

bool AudioVOHelper::IsPlaying(bool onlyThis) const
{
    if (g_active == nullptr || (onlyThis && g_active != this)) return false;
    if (g_active->suspended_) return true;
    AudioManager& manager = AudioManager::GetInstance();
    return g_active->streamed_ ? manager.IsVoiceOverPlaying() : manager.IsSoundPlaying(g_active->name_);
}

void AudioVOHelper::SetSuspended(bool suspend)
{
    if (suspend) {
        if (suspended_ || !streamed_ || name_.empty() || g_active != this) return;
        // Position and name are read before Stop, which ends the stream and clears the helper's
        // fields.
        const float position = Audio::Get().GetVOPosition();
        const std::string name = name_;
        Stop();
        // No longer active, but it remembers its line and where it was.
        name_ = name;
        savedPosition_ = position;
        streamed_ = true;
        suspended_ = true;
        g_suspended = this;
        return;
    }
    // While the audio is paused the helper stays suspended, so resuming can be tried again.
    if (!suspended_ || Audio::Get().IsPaused()) return;
    const float position = savedPosition_;
    // Play takes a reference and clears name_ before using it, so it must get a copy; position is
    // a local for the same reason.
    if (Play(std::string(name_)) && streamed_ && position > 0.0f) Audio::Get().SetVOPosition(position);
}

bool AudioVOHelper::IsActive(const std::string& name)
{
    // The active helper can have an empty name: when its line has ended and its next Play fails,
    // g_active stays set.
    return g_active != nullptr && !g_active->name_.empty() &&
           num::HashName(g_active->name_, true) == num::HashName(name, true);
}

float AudioVOHelper::GetActiveLevel()
{
    if (g_active == nullptr || g_active->suspended_) return 0.0f;
    const uint32_t channel = AudioManager::GetInstance().GetVOChannel();
    return channel != 0 ? Audio::Get().GetChannelLevel(channel) : 0.0f;
}

}  // namespace audio
