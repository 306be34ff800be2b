/*
 * Plays samples, music, voice-over and streamed effects through one mixer and keeps track of which
 * channel has which role. Play calls turn a name or sample id into a mixer channel, set its gain
 * from the volumes and start it; Update then moves the fades on and frees streams that have ended.
 * Init must have opened a device first, otherwise the play calls return 0. When the device
 * disappears, SwapDevice keeps the channel ids and Update tries again at intervals. Stops and
 * moves asked for during a pause are recorded and carried out by Resume. The sample table is
 * shared between threads under SampleLock.
 */
#include "audio/openal_audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "audio/audio_set.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"

namespace audio {

namespace {

// Compares without regard to case, so that asking for the running track in another spelling does
// not restart it. The unsigned casts are needed because std::tolower is undefined for negative
// char values.
bool SameFileName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

OpenALAudio& OpenALAudio::GetInstance()
{
    static OpenALAudio instance;
    return instance;
}

OpenALAudio::OpenALAudio() : OpenALAudio(Options{}) {}

OpenALAudio::OpenALAudio(const Options& options) : options_(options)
{
    // A negative remaining time means that no fade is running; zero or more means one is. The rest
    // of the class relies on this.
    fadeOut_.remaining = -1.0f;
    fadeIn_.remaining = -1.0f;
}

OpenALAudio::~OpenALAudio()
{
    // The global pointers are withdrawn only if they name this object, since another instance may
    // have been installed meanwhile. This comes before the mixer shuts down, so nobody is led to a
    // closed one.
    if (GetPushStreamMaker() == this) SetPushStreamMaker(nullptr);
    if (&Audio::Get() == this) Audio::Install(nullptr);
    mixer_.Shutdown();
}

const char* OpenALAudio::ErrorText(int code)
{
    switch (code) {
    case 1: return "There is insufficient memory";
    case 3: return "There is no available device driver. The device may already be in use";
    case 6: return "The specified format is not supported by the device. Try changing the freq and flags parameters";
    case 8: return "BASS_Init has not been successfully called";
    case 9: return "BASS_Start has not been successfully called";
    case 14: return "The device has already been initialized. BASS_Free must be called before it can be initialized again";
    case 18: return "Can't get a free channel";
    case 21: return "Could not initialize 3D support";
    case 23: return "device is invalid";
    case 40: return "The sample's minimum time gap has not yet passed since the last channel was created";
    default: return "Unknown error";
    }
}

// Reads the mixer's last error, clears it and logs it, so one failure is reported once and does
// not show up again after a later call.
void OpenALAudio::ProcessError()
{
    const int code = mixer_.LastError();
    if (code == kErrorNone) return;
    mixer_.SetError(kErrorNone);
    LOG_MSG(MSG_ERROR) << kErrorPrefix << ErrorText(code);
}

// ---- Start and stop ------------------------------------------------------------------------

void OpenALAudio::Init(const std::string& bankPath, bool preload)
{
    if (IsInitialised()) return;
    AlMixer::Options mixerOptions;
    mixerOptions.loopback = options_.loopback;
    mixerOptions.pumpThread = options_.pumpThread;
    if (!mixer_.Open(mixerOptions)) {
        // A missing device is no error for the game: a warning is logged and the base Init is
        // skipped. deviceLost_ is not set here, so a failed first start does not begin the retries
        // in Update.
        noDevice_ = true;
        LOG_MSG(MSG_WARNING) << "No sound device, the game runs without sound: " << ErrorText(mixer_.LastError());
        mixer_.SetError(kErrorNone);
        return;
    }
    noDevice_ = false;
    deviceLost_ = false;
    EnumerateDevices();
    initialised_ = true;
    paused_ = false;
    Audio::Init(bankPath, preload);
    fadeOut_ = math::Counter(kFadeSeconds);
    // The new counter is put to rest at once; a fade begins only when StartCrossfade sets its
    // times.
    fadeOut_.remaining = -1.0f;
    fadeIn_ = math::Counter(kFadeSeconds);
    fadeIn_.remaining = -1.0f;
    SetPushStreamMaker(this);
}

// Drops the channel ids without stopping anything, because Shutdown has already closed the mixer
// they belonged to. Sample entries stay in the table with handle 0, so their ids remain known and
// LoadSampleDataLocked can decode them again.
void OpenALAudio::ForgetChannels()
{
    musicChannel_ = 0;
    fadingChannel_ = 0;
    voChannel_ = 0;
    effectStreams_.clear();
    fadeOut_.remaining = -1.0f;
    fadeIn_.remaining = -1.0f;
    deferred_.clear();
    std::lock_guard<std::recursive_mutex> guard(SampleLock());
    for (auto& entry : samples_) entry.second->handle = 0;
}

void OpenALAudio::Shutdown()
{
    // The push stream maker is withdrawn first, so no new stream is asked of a mixer that is
    // closing.
    if (GetPushStreamMaker() == this) SetPushStreamMaker(nullptr);
    mixer_.Shutdown();
    ForgetChannels();
    initialised_ = false;
    paused_ = false;
    deviceLost_ = false;
}

void OpenALAudio::ReleaseAll()
{
    ReleaseShared();
    Shutdown();
    OnReleaseAll();
}

void OpenALAudio::ClearPendingList()
{
    delayed_.clear();
    // Stops and moves recorded during a pause are dropped as well, so Resume will not carry them
    // out.
    deferred_.clear();
}

void OpenALAudio::EnumerateDevices()
{
    std::string defaultName;
    const std::vector<std::string> names = AlMixer::ListDevices(defaultName);
    const std::string current = mixer_.DeviceName();
    LOG_MSG(MSG_INIT) << "------------------------------------------";
    LOG_MSG(MSG_INIT) << "AUDIO INFORMATION";
    LOG_MSG(MSG_INIT) << "------------------------------------------";
    for (size_t i = 0; i < names.size(); ++i) {
        LOG_MSG(MSG_INIT) << "Device " << (i + 1) << ":";
        LOG_MSG(MSG_INIT) << " - Name   : " << (names[i].empty() ? "invalid" : names[i]);
        LOG_MSG(MSG_INIT) << " - Driver : OpenAL Soft";
        LOG_MSG(MSG_INIT) << " - Status : enabled" << (names[i] == defaultName ? ", default" : "")
                          << (names[i] == current ? ", initialized" : "");
    }
}

// ---- Device changes ------------------------------------------------------------------------

void OpenALAudio::OnDefaultDeviceChanged(const std::string& deviceId)
{
    // A notice before the first successful start is ignored, but one that comes while the device
    // is lost is a chance to get sound back.
    if (!IsInitialised() && !deviceLost_) return;
    if (!deviceId.empty()) {
        std::string defaultName;
        const std::vector<std::string> names = AlMixer::ListDevices(defaultName);
        // A notice about a device that is not in the list is ignored. An empty id skips this test
        // and swaps to the default.
        if (std::find(names.begin(), names.end(), deviceId) == names.end()) return;
    }
    SwapDevice();
}

// Moves the mixer to the current default device, either on a notice or from Update. If that fails,
// initialised_ goes false and silences the play calls, while the channel ids are kept for a later
// attempt.
void OpenALAudio::SwapDevice()
{
    std::string defaultName;
    AlMixer::ListDevices(defaultName);
    LOG_MSG(MSG_COMMENT) << "Swapping audio device to " << (defaultName.empty() ? "invalid" : defaultName);
    // Reset on each attempt, successful or not, so the tries in Update are at least
    // kDeviceRetrySeconds apart.
    retryTimer_ = 0.0f;
    // Buffers, channels and push streams are rebuilt from what the mixer keeps: music and
    // voice-over carry on where they were, and every sample handle stays good.
    if (mixer_.Reopen()) {
        mixer_.SetError(kErrorNone);
        if (deviceLost_) LOG_MSG(MSG_COMMENT) << "Sound is back";
        deviceLost_ = false;
        noDevice_ = false;
        initialised_ = true;
        return;
    }
    // The warning is given for the first failure only; the repeated tries from Update would
    // otherwise fill the log.
    if (!deviceLost_) {
        LOG_MSG(MSG_WARNING) << "No sound device, sound is off until one returns: " << ErrorText(mixer_.LastError());
    }
    mixer_.SetError(kErrorNone);
    deviceLost_ = true;
    noDevice_ = true;
    initialised_ = false;
}

// ---- Update --------------------------------------------------------------------------------

float OpenALAudio::FadeInFactor() const
{
    // Without a running fade the factor is 1, so the gain product is left as it is.
    return fadeIn_.remaining >= 0.0f ? fadeIn_.GetProgress() : 1.0f;
}

void OpenALAudio::ApplyMusicGain()
{
    // Volumes are percentages, and 0.01 turns them into a gain. With track scale 1, volume 80 and
    // a fade-in half done, the gain is 1 * 80 * 0.5 * 0.01 = 0.4.
    if (musicChannel_) mixer_.SetGain(musicChannel_, musicTrackScale_ * musicVolume_ * FadeInFactor() * 0.01f);
}

// The device is looked after first, so the steps below work on a live mixer or are skipped. Fades
// stand still during a pause, while the base update runs in any case.
void OpenALAudio::Update(float dt)
{
    if (IsInitialised() && !mixer_.IsConnected()) {
        SwapDevice();
    } else if (deviceLost_) {
        retryTimer_ += dt;
        if (retryTimer_ >= kDeviceRetrySeconds) SwapDevice();
    }
    if (IsInitialised() && !IsPaused()) {
        if (fadeOut_.remaining >= 0.0f) {
            fadeOut_.Tick(dt);
            // The tick took the counter below zero, so the fade is over: the old track is freed
            // and the counter rests at a negative value.
            if (fadeOut_.remaining < 0.0f) {
                StopAndFree(fadingChannel_);
                fadingChannel_ = 0;
            } else {
                mixer_.SetGain(fadingChannel_, fadingTrackScale_ * musicVolume_ * (1.0f - fadeOut_.GetProgress()) * 0.01f);
            }
        }
        if (fadeIn_.remaining >= 0.0f) {
            fadeIn_.Tick(dt);
            ApplyMusicGain();
        }
        // A voice line that has ended is freed here, since nothing else would release its stream
        // before the next line starts.
        if (voChannel_ && !mixer_.IsPlaying(voChannel_)) {
            StopAndFree(voChannel_);
            voChannel_ = 0;
        }
        // Freeing ended effect streams also makes room under the kMaxEffectStreams limit that
        // PlaySoundStream checks.
        std::erase_if(effectStreams_, [this](uint32_t channel) {
            if (mixer_.IsPlaying(channel)) return false;
            StopAndFree(channel);
            return true;
        });
    }
    Audio::Update(dt);
}

// ---- Samples -------------------------------------------------------------------------------

Sample* OpenALAudio::FindSampleLocked(uint32_t id)
{
    // Id 0 stands for no sample, as in the return values of LoadSample.
    return id ? samples_.FindByKey(id) : nullptr;
}

// Makes sure the sample has a live buffer, reading and decoding its file again if the buffer was
// freed. The caller must hold SampleLock, because the handle is changed here.
bool OpenALAudio::LoadSampleDataLocked(Sample& sample)
{
    if (sample.handle && mixer_.IsBuffer(sample.handle)) return true;
    // Cleared before the attempt, so a failed load does not leave a stale handle behind.
    sample.handle = 0;
    vfs::FileData file;
    if (!vfs::VFS::GetInstance().GetFile(sample.name, file)) return false;
    Pcm pcm;
    std::string error;
    if (!DecodeSample(file.data, file.size, pcm, error, options_.maxSampleBytes)) return false;
    sample.handle = mixer_.CreateBuffer(std::move(pcm), sample.loop);
    return sample.handle != 0;
}

uint32_t OpenALAudio::LoadSample(const vfs::FileData& file, bool loop)
{
    if (!IsInitialised()) return 0;
    // Decoded outside the sample lock: a long load on the precache thread holds up no play.
    Pcm pcm;
    std::string error;
    bool tooLong = false;
    if (!DecodeSample(file.data, file.size, pcm, error, options_.maxSampleBytes, &tooLong)) {
        if (tooLong) {
            LOG_MSG(MSG_WARNING) << "Sample " << file.name << " is " << error << "; it plays as a stream";
            // Remembers that this file exceeds maxSampleBytes, so it can be played as a stream
            // instead of being decoded whole.
            MarkStreamedOnly(vfs::CacheKey(file.name));
            return 0;
        }
        LOG_MSG(MSG_WARNING) << "Unable to decode sample " << file.name << ": " << error;
        return 0;
    }
    const uint32_t handle = mixer_.CreateBuffer(std::move(pcm), loop);
    if (!handle) return 0;
    const uint32_t id = num::HashName(file.name);
    std::lock_guard<std::recursive_mutex> guard(SampleLock());
    // Another thread may have added the same file while this one was decoding. The entry already
    // there wins and the new buffer is freed; the id is a hash of the name, so it fits both.
    if (samples_.Find(file.name)) {
        mixer_.FreeBuffer(handle);
        return id;
    }
    auto sample = std::make_unique<Sample>();
    sample->id = id;
    sample->handle = handle;
    sample->loop = loop;
    sample->size = file.size;
    sample->name = file.name;
    // The unique_ptr lets go only after the table has accepted the sample; if Add refuses it, the
    // object is deleted here.
    if (samples_.Add(file.name, sample.get())) sample.release();
    return id;
}

// Finds the sample, reloads its buffer if need be and asks the mixer for a channel on it. The
// result is 0, with the reason logged, when any of these steps fails.
uint32_t OpenALAudio::ChannelForSample(uint32_t id)
{
    uint32_t handle = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(SampleLock());
        Sample* sample = FindSampleLocked(id);
        if (!sample || !LoadSampleDataLocked(*sample)) {
            // An unknown id or unreadable file may leave no mixer error, and ProcessError would
            // then stay silent; a handle error is set so that something is logged.
            if (mixer_.LastError() == kErrorNone) mixer_.SetError(kErrorHandle);
            ProcessError();
            return 0;
        }
        handle = sample->handle;
    }
    const uint32_t channel = mixer_.GetBufferChannel(handle);
    if (!channel) ProcessError();
    return channel;
}

uint32_t OpenALAudio::PlaySample(uint32_t id, float volume)
{
    if (!IsInitialised()) return 0;
    // Written as a negated comparison so that a NaN volume is turned away too. Sounds too quiet to
    // hear take no channel.
    if (!(volume * soundVolume_ > kVolumeThreshold)) return 0;
    const uint32_t channel = ChannelForSample(id);
    if (!channel) return 0;
    mixer_.SetGain(channel, soundScale_ * soundVolume_ * volume * 0.01f);
    mixer_.Play(channel, true);
    return channel;
}

uint32_t OpenALAudio::GetSampleLength(uint32_t id)
{
    if (!IsInitialised()) return 0;
    std::lock_guard<std::recursive_mutex> guard(SampleLock());
    Sample* sample = FindSampleLocked(id);
    if (!sample || !LoadSampleDataLocked(*sample)) return 0;
    // The length is that of decoded 16-bit sound, not of the file: frames * channels * 2. One
    // second of stereo at 44100 Hz gives 176400 bytes.
    const uint64_t bytes = mixer_.BufferFrames(sample->handle) * static_cast<uint64_t>(mixer_.BufferChannels(sample->handle)) * 2u;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

bool OpenALAudio::IsSamplePlaying(const Sample& sample)
{
    return IsInitialised() && sample.handle && mixer_.IsBufferPlaying(sample.handle);
}

// Frees the decoded data of samples that are not playing. The table entries stay, so ids remain
// valid and the next play decodes the file again.
void OpenALAudio::FreeIdleSamples()
{
    if (!IsInitialised()) return;
    std::lock_guard<std::recursive_mutex> guard(SampleLock());
    for (auto& entry : samples_) {
        Sample& sample = *entry.second;
        if (sample.handle && !mixer_.IsBufferPlaying(sample.handle)) {
            mixer_.FreeBuffer(sample.handle);
            sample.handle = 0;
        }
    }
}

void OpenALAudio::FreeBankSamples(const std::string& entryName, bool force)
{
    if (!IsInitialised() || !bank_) return;
    AudioSubset* entry = bank_->Find(entryName);
    if (!entry) return;
    std::lock_guard<std::recursive_mutex> guard(SampleLock());
    for (const AudioVariant& variant : entry->variants) {
        // Variants with forceCache set keep their data unless force is given. A buffer that is
        // still playing is left alone even then.
        if (variant.broken || (variant.forceCache > 0 && !force)) continue;
        Sample* sample = FindSampleLocked(variant.sampleId);
        if (sample && sample->handle && !mixer_.IsBufferPlaying(sample->handle)) {
            mixer_.FreeBuffer(sample->handle);
            sample->handle = 0;
        }
    }
}

// ---- Streams and music ---------------------------------------------------------------------

uint32_t OpenALAudio::CreateStream(const std::string& path, bool loop)
{
    // Read through the file layer: names stay inside the data folder, and packs work too.
    vfs::FileData file;
    if (!vfs::VFS::GetInstance().GetFile(path, file) || !file.data) return 0;
    // The decoder gets its own copy, because it goes on reading during playback while the file
    // data is freed right away.
    std::vector<uint8_t> bytes(file.data, file.data + file.size);
    file.Free();
    std::string error;
    std::unique_ptr<StreamDecoder> decoder = MakeStreamDecoder(path, std::move(bytes), loop, error);
    if (!decoder) return 0;
    const uint32_t channel = mixer_.CreateStream(std::move(decoder));
    // Errors from creating a stream are cleared without a log line, so callers learn of a failure
    // only from channel 0.
    mixer_.SetError(kErrorNone);
    return channel;
}

void OpenALAudio::StopAndFree(uint32_t channel)
{
    // Channel 0 is accepted, so callers can pass a slot that may be empty.
    if (!channel) return;
    mixer_.Stop(channel);
    mixer_.FreeChannel(channel);  // streams and modules; a sample voice stays with its sample
}

uint32_t OpenALAudio::PlayMusic(const std::string& file, float volume, bool loop)
{
    if (!IsInitialised()) return 0;
    // The same track is left running, and the new volume and loop setting are not applied to it.
    if (musicChannel_ && mixer_.IsPlaying(musicChannel_) && SameFileName(file, musicName_)) return musicChannel_;
    if (file.empty()) return 0;
    musicTrackScale_ = volume;
    if (musicVolume_ <= kVolumeThreshold) return 0;
    if (IsSampledFormat(file)) {
        // After StartCrossfade the old track sits in fadingChannel_ and musicChannel_ is 0, so
        // StopMusic is not called and the fade-out goes on under the new track.
        if (musicChannel_) StopMusic();
        const uint32_t channel = CreateStream(file, loop);
        if (channel) {
            musicChannel_ = channel;
            // Setting the unchanged volume again is how the new channel gets its gain, including
            // the fade-in factor, before it is heard.
            SetMusicVolume(static_cast<int32_t>(musicVolume_));
            mixer_.Play(channel, false);
        }
    } else {
        // Unlike the branch above, this one stops unconditionally, so a module cuts off a track
        // that is fading out and starts without a fade-in.
        StopMusic();
        const uint32_t channel = CreateStream(file, loop);
        if (channel) {
            LOG_MSG(MSG_COMMENT) << "Playing music " << file;
            musicChannel_ = channel;
            SetMusicVolume(static_cast<int32_t>(musicVolume_));
            mixer_.Play(channel, true);
        }
    }
    musicName_ = file;
    return musicChannel_;
}

uint32_t OpenALAudio::PlayMusicSample(uint32_t id, float volume, bool loop)
{
    if (!IsInitialised()) return 0;
    musicTrackScale_ = volume;
    if (musicVolume_ <= kVolumeThreshold) return 0;
    if (musicChannel_) {
        StopChannel(musicChannel_);
        mixer_.FreeChannel(musicChannel_);
        musicChannel_ = 0;
    }
    // A sample has no file name here. A name left over from the last track could make PlayMusic
    // take this channel for that file.
    musicName_.clear();
    const uint32_t channel = ChannelForSample(id);
    if (!channel) return 0;
    musicChannel_ = channel;
    SetMusicVolume(static_cast<int32_t>(musicVolume_));
    mixer_.Play(channel, true);
    if (loop) mixer_.SetLooping(channel, true);
    return channel;
}

uint32_t OpenALAudio::PlayMusicFaded(const std::string& file, float fadeOut, float fadeIn, float volume, bool loop)
{
    if (!IsInitialised()) return 0;
    // With nothing to fade out and no fade-in asked for, this is a plain start.
    if (!musicChannel_ && fadeIn <= 0.0f) return PlayMusic(file, volume, loop);
    if (musicChannel_ && mixer_.IsPlaying(musicChannel_) && SameFileName(file, musicName_)) return musicChannel_;
    // Has to run before PlayMusic, which would otherwise stop the old track instead of letting it
    // fade.
    StartCrossfade(fadeOut, fadeIn);
    PlayMusic(file, volume, loop);
    // No track was started, so the fade-in has nothing to act on and is put to rest.
    if (!musicChannel_ && fadeIn_.duration > 0.0f) fadeIn_.remaining = -1.0f;
    return musicChannel_;
}

void OpenALAudio::StartCrossfade(float fadeOut, float fadeIn)
{
    // A track still fading out from an earlier change gives way at once.
    if (fadingChannel_) {
        StopAndFree(fadingChannel_);
        fadingChannel_ = 0;
    }
    if (musicChannel_ && fadeOut > 0.0f) {
        fadingChannel_ = musicChannel_;
        // The old track's scale is saved with its channel, because starting the next track
        // overwrites musicTrackScale_ while the old one is still heard.
        fadingTrackScale_ = musicTrackScale_;
        fadeOut_.duration = fadeOut;
        fadeOut_.remaining = fadeOut;
        musicChannel_ = 0;
    }
    if (fadeIn > 0.0f) {
        fadeIn_.duration = fadeIn;
        fadeIn_.remaining = fadeIn;
    } else {
        // No fade-in asked (a sting): the new track starts at full volume, even while the
        // track it replaces was still rising.
        fadeIn_.remaining = -1.0f;
    }
}

// Works like PlayMusicFaded but without a test for the same track, so asking for the sample
// already playing starts it again.
uint32_t OpenALAudio::PlayMusicSampleFaded(uint32_t id, float fadeOut, float fadeIn, float volume, bool loop)
{
    if (!IsInitialised()) return 0;
    if (!musicChannel_ && fadeIn <= 0.0f) return PlayMusicSample(id, volume, loop);
    StartCrossfade(fadeOut, fadeIn);
    PlayMusicSample(id, volume, loop);
    if (!musicChannel_ && !fadingChannel_) fadeIn_.remaining = -1.0f;
    return musicChannel_;
}

void OpenALAudio::StopMusic()
{
    // Every music channel that is a stream or a module is freed when it is forgotten; a
    // module left behind unfreed would hold its channel for good.
    StopAndFree(musicChannel_);
    StopAndFree(fadingChannel_);
    musicChannel_ = 0;
    fadingChannel_ = 0;
    fadeOut_.remaining = -1.0f;
    fadeIn_.remaining = -1.0f;
}

void OpenALAudio::SetMusicVolume(int32_t volume)
{
    // The base class takes the new volume first, since ApplyMusicGain reads musicVolume_. A track
    // that is fading out is not touched here; it follows with the next Update.
    Audio::SetMusicVolume(volume);
    if (IsInitialised()) ApplyMusicGain();
}

uint32_t OpenALAudio::PlayVoiceOver(const std::string& file, float volume)
{
    if (!IsInitialised() || file.empty()) return 0;
    if (voiceVolume_ <= kVolumeThreshold) return 0;
    if (voChannel_) {
        if (mixer_.IsPlaying(voChannel_)) {
            // The same line asked for again while it is heard goes on undisturbed; any other line
            // cuts it off.
            if (SameFileName(file, voName_)) return voChannel_;
        }
        StopAndFree(voChannel_);
        voChannel_ = 0;
    }
    voiceTrackScale_ = volume;
    voName_ = file;
    const uint32_t channel = CreateStream(file, false);
    if (!channel) return 0;
    voChannel_ = channel;
    mixer_.SetGain(channel, voiceBaseScale_ * voiceVolume_ * voiceTrackScale_ * 0.01f);
    mixer_.Play(channel, false);
    return channel;
}

uint32_t OpenALAudio::PlaySoundStream(const std::string& file, float volume)
{
    if (!IsInitialised() || file.empty()) return 0;
    if (!(volume * soundVolume_ > kVolumeThreshold)) return 0;
    // At the limit the new sound is dropped and the running ones are kept.
    if (effectStreams_.size() >= kMaxEffectStreams) return 0;
    const uint32_t channel = CreateStream(file, false);
    if (!channel) return 0;
    effectStreams_.push_back(channel);
    mixer_.SetGain(channel, soundScale_ * soundVolume_ * volume * 0.01f);
    mixer_.Play(channel, false);
    return channel;
}

// ---- Channels ------------------------------------------------------------------------------

void OpenALAudio::SetChannelPitch(uint32_t channel, float ratio)
{
    if (!IsInitialised() || !channel) return;
    const int rate = mixer_.GetDataRate(channel);
    if (rate <= 0 || !std::isfinite(ratio)) return;
    // The ratio multiplies the data rate: 1.5 on 44100 Hz data asks for 66150 Hz before the limits
    // apply. The sign is ignored, and a ratio of 0 ends up at kMinRate.
    double hz = std::trunc(std::fabs(static_cast<double>(ratio)) * rate);
    hz = std::clamp<double>(hz, kMinRate, kMaxRate);
    mixer_.SetRate(channel, static_cast<int>(hz));
}

void OpenALAudio::SetChannelVolume(uint32_t channel, float volume)
{
    if (!IsInitialised() || !channel) return;
    float gain = 0.0f;
    // The channel's role decides which volume setting applies; a channel without a special role
    // counts as an effect.
    if (channel == musicChannel_) {
        gain = musicTrackScale_ * musicVolume_ * volume * 0.01f;
    } else if (channel == fadingChannel_) {
        gain = fadingTrackScale_ * musicVolume_ * volume * 0.01f;
    } else if (channel == voChannel_) {
        gain = voiceTrackScale_ * voiceVolume_ * volume * 0.01f;
    } else {
        gain = soundScale_ * soundVolume_ * volume * 0.01f;
    }
    mixer_.SetGain(channel, gain);
}

bool OpenALAudio::IsChannelPlaying(uint32_t channel)
{
    return IsInitialised() && channel && mixer_.IsPlaying(channel);
}

void OpenALAudio::StopChannel(uint32_t channel)
{
    if (!IsInitialised() || !channel) return;
    // While paused, the stop is only noted, and Resume carries it out.
    if (IsPaused()) {
        // A stop replaces a recorded move of the same channel, and is recorded once.
        std::erase_if(deferred_, [&](const Deferred& d) { return d.channel == channel && d.kind == kPosition; });
        const bool stopped = std::any_of(deferred_.begin(), deferred_.end(),
                                         [&](const Deferred& d) { return d.channel == channel && d.kind == kStop; });
        if (!stopped) deferred_.push_back({channel, kStop, 0.0f});
        return;
    }
    if (!mixer_.IsPlaying(channel)) return;
    mixer_.Stop(channel);
    // Music and voice channels are freed and forgotten at once. A stopped effect stream stays in
    // its list until Update finds it silent and frees it.
    if (channel == musicChannel_) {
        mixer_.FreeChannel(channel);
        musicChannel_ = 0;
    } else if (channel == voChannel_) {
        mixer_.FreeChannel(channel);
        voChannel_ = 0;
    }
}

void OpenALAudio::Pause()
{
    if (!IsInitialised()) return;
    mixer_.PauseOutput();
    paused_ = true;
}

void OpenALAudio::Resume()
{
    if (!IsInitialised()) return;
    mixer_.ResumeOutput();
    // Must be false before the list is worked through, otherwise StopChannel and
    // SetChannelPosition would record the requests again.
    paused_ = false;
    std::vector<Deferred> due;
    // The list is emptied into a local one first, so the loop does not depend on deferred_ while
    // it calls methods that use it.
    due.swap(deferred_);
    for (const Deferred& d : due) {
        if (d.kind == kStop) {
            StopChannel(d.channel);
        } else {
            SetChannelPosition(d.channel, d.seconds);
        }
    }
}

// ---- Positions and lengths -----------------------------------------------------------------

void OpenALAudio::SetPositionSeconds(uint32_t channel, float seconds)
{
    const int rate = mixer_.GetDataRate(channel);
    if (rate <= 0) return;
    const double length = static_cast<double>(mixer_.GetLengthFrames(channel)) / rate;
    // A channel of unknown or zero length cannot be moved, and NaN or infinite times are refused
    // before the clamp.
    if (!(length > 0.0) || !std::isfinite(seconds)) return;
    const double s = std::clamp<double>(seconds, 0.0, length);
    // Seconds become whole frames: 2.5 seconds at 44100 Hz is frame 110250. Times outside the
    // track are moved to its nearest end.
    mixer_.SetPositionFrames(channel, static_cast<uint64_t>(s * rate));
}

uint64_t OpenALAudio::PositionBytes(uint32_t channel)
{
    // Counted as 16-bit sound: frame 1000 of a stereo channel is byte 4000.
    return mixer_.GetPositionFrames(channel) * static_cast<uint64_t>(mixer_.GetChannelCount(channel)) * 2u;
}

void OpenALAudio::SetPositionBytes(uint32_t channel, uint32_t bytes)
{
    const int unit = mixer_.GetChannelCount(channel) * 2;
    if (unit <= 0) return;
    // Rounded down to a whole frame, so for stereo both 4000 and 4003 give frame 1000. A position
    // at or past the end is ignored, not clamped as it is for seconds.
    const uint64_t frame = bytes / static_cast<uint32_t>(unit);
    if (frame < mixer_.GetLengthFrames(channel)) mixer_.SetPositionFrames(channel, frame);
}

float OpenALAudio::GetChannelPosition(uint32_t channel)
{
    if (!IsInitialised() || !channel) return 0.0f;
    const int rate = mixer_.GetDataRate(channel);
    return rate > 0 ? static_cast<float>(static_cast<double>(mixer_.GetPositionFrames(channel)) / rate) : 0.0f;
}

float OpenALAudio::GetChannelLength(uint32_t channel)
{
    if (!IsInitialised() || !channel) return 0.0f;
    const int rate = mixer_.GetDataRate(channel);
    return rate > 0 ? static_cast<float>(static_cast<double>(mixer_.GetLengthFrames(channel)) / rate) : 0.0f;
}

void OpenALAudio::SetChannelPosition(uint32_t channel, float seconds)
{
    if (!IsInitialised() || !channel) return;
    if (IsPaused()) {
        for (const Deferred& d : deferred_) {
            // A recorded stop outweighs a later move, because the channel will be gone after
            // Resume.
            if (d.channel == channel && d.kind == kStop) return;
        }
        for (Deferred& d : deferred_) {
            if (d.channel == channel && d.kind == kPosition) {
                // Only the latest target per channel is kept, so Resume moves it once.
                d.seconds = seconds;
                return;
            }
        }
        deferred_.push_back({channel, kPosition, seconds});
        return;
    }
    SetPositionSeconds(channel, seconds);
}

float OpenALAudio::GetChannelLevel(uint32_t channel)
{
    return IsInitialised() && channel ? mixer_.GetLevel(channel) : 0.0f;
}

float OpenALAudio::GetMusicPosition() { return GetChannelPosition(musicChannel_); }

void OpenALAudio::SetMusicPosition(float seconds)
{
    // Goes straight to the mixer, so unlike SetChannelPosition it takes effect during a pause
    // instead of waiting for Resume.
    if (IsInitialised() && musicChannel_) SetPositionSeconds(musicChannel_, seconds);
}

uint64_t OpenALAudio::GetMusicPositionBytes()
{
    return IsInitialised() && musicChannel_ ? PositionBytes(musicChannel_) : 0;
}

void OpenALAudio::SetMusicPositionBytes(uint32_t position)
{
    if (IsInitialised() && musicChannel_) SetPositionBytes(musicChannel_, position);
}

// Without music the channel is 0, for which GetChannelLength returns 0.
float OpenALAudio::GetMusicLength() { return GetChannelLength(musicChannel_); }

float OpenALAudio::GetVOPosition() { return GetChannelPosition(voChannel_); }

void OpenALAudio::SetVOPosition(float seconds)
{
    if (IsInitialised() && voChannel_) SetPositionSeconds(voChannel_, seconds);
}

uint64_t OpenALAudio::GetVOPositionBytes() { return IsInitialised() && voChannel_ ? PositionBytes(voChannel_) : 0; }

void OpenALAudio::SetVOPositionBytes(uint32_t position)
{
    if (IsInitialised() && voChannel_) SetPositionBytes(voChannel_, position);
}

float OpenALAudio::GetVOLength() { return GetChannelLength(voChannel_); }

// ---- Push streams --------------------------------------------------------------------------

std::unique_ptr<PushStream> OpenALAudio::CreatePushStream(int rate, int channels)
{
    // Null means that no stream could be made. Only a failure inside the mixer is logged; a
    // missing device is not reported again here.
    if (!IsInitialised()) return nullptr;
    std::unique_ptr<PushStream> stream = mixer_.CreatePushStream(rate, channels);
    if (!stream) ProcessError();
    return stream;
}

}  // namespace audio
