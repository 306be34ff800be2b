/*
 * Holds what the audio back ends share: finding the installed one, looking up and loading samples,
 * playing sounds by name, and timed work. A play by name asks the sound bank first, then goes
 * through GetSample and PlaySample if the name looks like a file. Update moves the fade that
 * MuteMusic starts and plays delayed sounds, but does neither while paused. The volume setters
 * only record their value. Init must run once the back end counts as initialised, or the segments
 * are not read.
 */
#include "audio/base_audio.h"

#include <cmath>

#include "audio/audio_set.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/sound_random.h"
#include "core/scripthelper.h"
#include "core/vfs.h"

namespace audio {

namespace {

std::atomic<Audio*> g_installed{nullptr};

SilentAudio& StandIn()
{
    static SilentAudio silent;
    return silent;
}

// Volumes on the 0..100 scale compare as integers, as the settings store them.
int32_t Truncate(float volume)
{
    return static_cast<int32_t>(volume);
}

}  // namespace

Audio& Audio::Get()
{
    Audio* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : StandIn();
}

void Audio::Install(Audio* backEnd)
{
    // The release store pairs with the acquire load in Get, so a thread that sees the pointer also
    // sees the back end as it was set up before Install.
    g_installed.store(backEnd, std::memory_order_release);
}

Audio::Audio()
{
    // A negative remaining time means that no fade runs; Update and MuteMusic both test for it.
    muteFade_.remaining = -1.0f;
}

Audio::~Audio() = default;

void Audio::Init(const std::string& bankPath, bool preload)
{
    bankPath_ = bankPath;
    if (!bankPath_.empty()) {
        bank_ = std::make_unique<AudioSet>();
        bank_->Load(bankPath_, preload);
    }
    LoadSegments(kSegmentFile);
}

void Audio::LoadSegments(const std::string& path)
{
    if (!IsInitialised()) return;
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoFile(state.Get(), path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load audio segment file " << path << "!";
        return;
    }
    const script::LuaObject table = script::ScriptHelper::GetGlobal(state.Get(), "AudioSegments");
    for (const script::LuaObject& row : script::ListEntries(table, script::kMaxListEntries, path)) {
        if (!row.IsTable()) continue;
        auto segment = std::make_unique<MusicSegments>();
        segment->name = script::ScriptHelper::GetTableString(row, "Name", "");
        segment->file = script::ScriptHelper::GetTableString(row, "File", "");
        segment->bias = script::ScriptHelper::GetTableFloat(row, "Bias", 1.0f);
        segment->order = script::ScriptHelper::GetTableInt(row, "Order", 0);
        segment->row = script::ScriptHelper::GetTableInt(row, "Row", 0);
        const std::string name = segment->name;
        // The first segment of a name stays.
        if (segments_.Add(name, segment.get())) segment.release();
    }
}

void Audio::Update(float dt)
{
    if (IsPaused()) return;

    if (muteFade_.remaining >= 0.0f) {
        if (Truncate(musicVolume_) != muteCurrent_) {
            // Someone else set the music volume: their setting wins.
            muteFade_.remaining = -1.0f;
        } else {
            muteFade_.Tick(dt);
            if (muteFade_.remaining < 0.0f) {
                SetMusicVolume(muteTo_);
            } else {
                // From 70 to 0 at progress 0.25 this gives 70 - 17.5 = 52.5, cut to 52. The same
                // whole number goes to SetMusicVolume, so the next Update recognises the volume as
                // the fade's own.
                muteCurrent_ = static_cast<int32_t>(static_cast<float>(muteFrom_) +
                                                    static_cast<float>(muteTo_ - muteFrom_) * muteFade_.GetProgress());
                SetMusicVolume(muteCurrent_);
            }
        }
    }

    // Walking backwards keeps the remaining indices valid after an erase. A sound is due only
    // below zero: a delay of 0.5 with steps of 0.25 reaches 0 on the second update and plays on
    // the third.
    for (size_t i = delayed_.size(); i-- > 0;) {
        DelayedSound& entry = *delayed_[i];
        entry.delay -= dt;
        if (entry.delay >= 0.0f) continue;
        std::unique_ptr<DelayedSound> due = std::move(delayed_[i]);
        delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
        // The negative delay makes the sound start now instead of being queued again.
        PlaySoundAtLevel(due->name, due->volume, due->level, -1.0f);
    }
}

uint32_t Audio::GetSample(const std::string& name, bool loop)
{
    if (!IsInitialised()) return 0;
    // Every spelling of one file shares its record, so a file is decoded once.
    const std::string key = vfs::CacheKey(name);
    {
        std::lock_guard<std::recursive_mutex> guard(sampleLock_);
        // A known record answers even while its data is freed: a play reloads it.
        if (const Sample* sample = samples_.Find(key)) return sample->id;
        if (broken_.Contains(key)) return 0;
    }
    uint32_t id = 0;
    vfs::FileData file;
    if (vfs::VFS::GetInstance().GetFile(name, file)) {
        // The sample is loaded under the same key that the lookup above uses. The lock is not held
        // here, so other threads can use the sets during a slow load.
        file.name = key;
        id = LoadSample(file, loop);
    }
    file.Free();
    // A file that was not found counts as broken too. If another thread has already recorded the
    // key, Add refuses and the unique_ptr deletes the spare entry.
    if (id == 0) {
        std::lock_guard<std::recursive_mutex> guard(sampleLock_);
        auto entry = std::make_unique<BrokenSamples>();
        entry->name = key;
        if (broken_.Add(key, entry.get())) entry.release();
    }
    return id;
}

bool Audio::IsStreamedOnly(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> guard(sampleLock_);
    return streamedOnly_.count(vfs::CacheKey(name)) != 0;
}

void Audio::MarkStreamedOnly(const std::string& key)
{
    std::lock_guard<std::recursive_mutex> guard(sampleLock_);
    streamedOnly_.insert(key);
}

bool Audio::IsBroken(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> guard(sampleLock_);
    return broken_.Contains(vfs::CacheKey(name));
}

void Audio::StopMusicIfReady()
{
    if (IsInitialised()) StopMusic();
}

uint32_t Audio::PlayMusicSample(uint32_t, float, bool)
{
    return 0;
}

uint32_t Audio::PlayRandomSound(const std::vector<SoundRef>& list, float volume, int32_t level, float delay)
{
    if (list.empty()) return 0;
    // The empty list is turned away first because the modulo needs a non-zero size. With three
    // entries, a draw of 7 picks index 1.
    const size_t pick = static_cast<size_t>(num::SoundRand15()) % list.size();
    return PlaySoundAtLevel(list[pick].name, volume, level, delay);
}

uint32_t Audio::PlaySound(const std::string& name, float volume, float delay)
{
    return PlaySoundAtLevel(name, volume, -1, delay);
}

uint32_t Audio::PlaySoundAtLevel(const std::string& name, float volume, int32_t level, float delay)
{
    if (!IsInitialised() || IsPaused()) return 0;
    // A queued sound answers 0 although it will play later, so the caller gets no channel for it.
    if (delay > 0.0f) {
        auto entry = std::make_unique<DelayedSound>();
        entry->name = name;
        entry->delay = delay;
        entry->volume = volume;
        entry->level = level;
        delayed_.push_back(std::move(entry));
        return 0;
    }
    if (bank_) {
        // The bank plays its variant at the variant's own volume.
        const int64_t channel = bank_->PlayEffect(name, level);
        // Both 0 and kNoEffect fall through to the file route. Without the second test, -1 would
        // be cast to 4294967295 and pass for a channel.
        if (channel != 0 && channel != AudioSet::kNoEffect) return static_cast<uint32_t>(channel);
    }
    if (name.find('.') != std::string::npos) {
        const uint32_t id = GetSample(name, false);
        if (id != 0) return PlaySample(id, volume);
    }
    return 0;
}

bool Audio::SupportsCrossfade()
{
    return false;
}

uint32_t Audio::PlayMusicSampleFaded(uint32_t id, float, float, float volume, bool loop)
{
    return PlayMusicSample(id, volume, loop);
}

uint32_t Audio::PlayMusicFaded(const std::string& file, float, float, float volume, bool loop)
{
    return PlayMusic(file, volume, loop);
}

bool Audio::IsStreaming()
{
    return false;
}

uint32_t Audio::PlayVoiceOver(const std::string& file, float volume)
{
    return PlaySound(file, volume, 0.0f);
}

void Audio::StopSound(uint32_t channel)
{
    StopChannel(channel);
}

void Audio::SetSoundVolume(int32_t volume)
{
    soundVolume_ = static_cast<float>(volume);
}

// An override must keep musicVolume_ up to date: Update compares it with the fade's last step and
// drops the fade when they differ.
void Audio::SetMusicVolume(int32_t volume)
{
    musicVolume_ = static_cast<float>(volume);
}

void Audio::SetVoiceVolume(int32_t volume)
{
    voiceVolume_ = static_cast<float>(volume);
}

float Audio::GetMusicPosition()
{
    return 0.0f;
}

void Audio::SetMusicPosition(float) {}

uint64_t Audio::GetMusicPositionBytes()
{
    return 0;
}

void Audio::SetMusicPositionBytes(uint32_t) {}

float Audio::GetMusicLength()
{
    return 0.0f;
}

// With this answer a suspended voice-over restarts from its beginning, since AudioVOHelper seeks
// only to positions above 0.
float Audio::GetVOPosition()
{
    return 0.0f;
}

void Audio::SetVOPosition(float) {}

uint64_t Audio::GetVOPositionBytes()
{
    return 0;
}

void Audio::SetVOPositionBytes(uint32_t) {}

float Audio::GetVOLength()
{
    return 0.0f;
}

float Audio::GetChannelLevel(uint32_t)
{
    return 0.0f;
}

float Audio::GetChannelLength(uint32_t)
{
    return 0.0f;
}

float Audio::GetChannelPosition(uint32_t)
{
    return 0.0f;
}

void Audio::SetChannelPosition(uint32_t, float) {}

// A call during a fade turns it round from the present volume. Muted at 70 and unmuted when the
// fade has reached 40, the music rises from 40 back to the saved 70.
void Audio::MuteMusic(bool mute)
{
    const int32_t current = Truncate(musicVolume_);
    const bool fading = muteFade_.remaining >= 0.0f;
    if (!fading) {
        if (mute) {
            if (muted_ || current < 1) return;
            muteSaved_ = current;
            muteTo_ = 0;
            muted_ = true;
        } else {
            if (!muted_ || muteSaved_ < 1) return;
            muteTo_ = muteSaved_;
            muted_ = false;
        }
    } else if (mute) {
        // The saved volume stays the one from before the first mute.
        if (muted_) return;
        muteTo_ = 0;
        muted_ = true;
    } else {
        // The fade is already rising, so there is nothing to turn round.
        if (muteTo_ > muteFrom_) return;
        muteTo_ = muteSaved_;
        muted_ = false;
    }
    StartMuteFade(current);
}

// Each start takes the full duration, even for a fade turned round halfway. Setting muteCurrent_
// and the volume to the same value keeps Update from seeing a foreign change.
void Audio::StartMuteFade(int32_t from)
{
    muteFrom_ = from;
    muteFade_.remaining = muteFade_.duration;
    muteCurrent_ = from;
    SetMusicVolume(from);
}

bool Audio::IsMusicSilent()
{
    // The music counts as silent from the moment a mute begins, while the fade can still be heard.
    return Truncate(musicVolume_) < 1 || muted_;
}

void Audio::FreeIdleSamples() {}

void Audio::FreeBankSamples(const std::string&, bool) {}

void Audio::ReleaseAll()
{
    ReleaseShared();
    OnReleaseAll();
}

void Audio::ReleaseShared()
{
    // The music stops while the sample records still exist. The broken and streamed-only names are
    // kept, so those files stay refused after a release.
    StopMusicIfReady();
    {
        std::lock_guard<std::recursive_mutex> guard(sampleLock_);
        samples_.Clear();
    }
    segments_.Clear();
    bank_.reset();
}

float Audio::GetSoundScale()
{
    return soundScale_;
}

void Audio::SetSoundScale(float scale)
{
    soundScale_ = scale;
}

void Audio::RefreshLanguage()
{
    // There is no bank when Init got an empty path or after ReleaseShared.
    if (bank_) bank_->RefreshLanguage();
}

bool Audio::IsSamplePlaying(const Sample&)
{
    return false;
}

}  // namespace audio
