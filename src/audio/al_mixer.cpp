/*
 * Plays sample buffers, decoded streams and pushed float data through OpenAL, with a table of
 * buffers and a table of voices addressed by handle. Callers change voices under mutex_, and
 * methods ending in Locked expect it to be held; Pump moves decoded or pushed data into the source
 * queues and restarts a source that ran dry. Positions and unplayed data are saved before the
 * device goes, so that Reopen can rebuild the same handles on a new one. Locks are taken in the
 * order push link, mutex_, push data, and the pump thread must be joined without mutex_ held.
 */
#include "audio/al_mixer.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>

namespace audio {

namespace {

// While set, OpenDeviceLocked fails with kErrorDriver before it touches OpenAL, which lets a test
// see the path without a device on a machine that has one.
std::atomic<bool> g_noDeviceForTests{false};

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Anything but 2 counts as mono, which is enough because CreateBuffer, CreateStream and
// CreatePushStream refuse other counts than 1 and 2.
ALenum Format16(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }
ALenum FormatFloat(int channels) { return channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32; }

// OpenAL leaves the value untouched when a query fails, so the zero it starts from is what a
// failed query returns.
ALint SourceInt(ALuint source, ALenum what)
{
    ALint value = 0;
    alGetSourcei(source, what, &value);
    return value;
}

// Peak of channel 0 over frames [from, to) of interleaved samples, 0..1.
float Peak(const int16_t* samples, int channels, uint64_t from, uint64_t to)
{
    // The sample is widened to int before abs because -32768 has no positive 16-bit counterpart. A
    // peak of 16384 gives 0.5, and an empty range gives 0.
    int peak = 0;
    for (uint64_t f = from; f < to; ++f) peak = std::max(peak, std::abs(static_cast<int>(samples[f * static_cast<uint64_t>(channels)])));
    return std::min(1.0f, static_cast<float>(peak) / 32768.0f);
}

}  // namespace

// One block of audio queued on a source, with its AL buffer. Frames count one sample per channel,
// so a stereo chunk of 1000 frames holds 2000 values. Push streams leave start at 0, since they
// have no position to seek to.
struct Chunk {
    uint64_t start = 0;
    size_t frames = 0;
    ALuint buffer = 0;
    std::vector<int16_t> pcm;  // streams: kept for the level meter
    std::vector<float> fpcm;   // push streams: kept to requeue after a device swap
};

// A loaded sample and the channels that play it. The PCM stays in memory after the upload: the AL
// buffer is rebuilt from it on a new device, and GetLevel reads it.
struct AlMixer::Buffer {
    Pcm pcm;
    bool loop = false;
    ALuint al = 0;
    // Channel handles, at most kVoicesPerBuffer of them. A handle in here may already be gone from
    // channels_, so look each one up before use.
    std::vector<uint32_t> voices;
};

// State shared by a producer's AlPushStream and its voice in the mixer. Both hold it by
// shared_ptr, so either side may go first.
struct AlMixer::PushShared {
    int rate = 0;
    int channels = 0;
    std::mutex link;  // guards mixer and channel; taken before the mixer's lock
    AlMixer* mixer = nullptr;
    uint32_t channel = 0;
    // Set together with clearing mixer. Being atomic, it lets Put refuse data without waiting for
    // the link, which may be held during a mixer call.
    std::atomic<bool> dead{false};
    // The last count read from the mixer, which is what PlayedFrames returns once the link has
    // been cut.
    std::atomic<uint64_t> lastPlayed{0};
    std::mutex data;  // a leaf lock: nothing is called while it is held
    // Interleaved samples handed in but not yet taken by Pump. A closing device also puts its
    // unplayed samples back at the front.
    std::vector<float> pending;
    bool wantPlay = false;
    float volume = 1.0f;
    // Starts true so that the first Pump applies the volume even if the producer never sets one.
    bool volumeDirty = true;
};

// One channel: a source and what is needed to make that source again on another device. A source
// of 0 means there is none at present, and the Locked methods then answer from the saved fields.
struct AlMixer::Voice {
    enum class Kind { Sample, Stream, Push };
    Kind kind = Kind::Sample;
    ALuint source = 0;
    uint32_t buffer = 0;
    float gain = 1.0f;
    // Turned into an AL pitch against the rate of the data, so it alters speed and tone together.
    int rate = 0;  // playback rate in Hz, 0: the data's own
    bool looping = false;
    // Kept while the device is closed, to rebuild the channel where it was.
    uint64_t savedPosition = 0;
    bool savedPlaying = false;
    // Streams and push streams.
    std::unique_ptr<StreamDecoder> decoder;
    // The decoder has nothing more to give, though queued chunks may still be playing. Each seek
    // has to clear it, or FillStreamLocked would decode nothing.
    bool decoderEnded = false;
    // The caller's wish to play, kept apart from the AL state because a source also stops when its
    // queue runs dry. Pump restarts the source as long as this is set.
    bool wantPlaying = false;
    std::deque<Chunk> queued;
    // The chunk that left the queue last, so that the level meter can look back across the front
    // of the queue.
    std::deque<Chunk> played;
    // AL buffers owned by this voice but not queued, ready for the next chunk. Whoever destroys
    // the voice has to delete them.
    std::vector<ALuint> spare;
    std::shared_ptr<PushShared> push;
    // Frames in chunks that have left the queue. The total played is this plus the source's offset
    // into the chunks still queued.
    uint64_t pushPlayed = 0;
};

// The push stream handed to producers. It reaches its channel only through the shared link,
// which the mixer cuts when it shuts down; a cut stream refuses data and keeps its last count.
class AlPushStream final : public PushStream {
public:
    explicit AlPushStream(std::shared_ptr<AlMixer::PushShared> shared) : shared_(std::move(shared)) {}
    ~AlPushStream() override
    {
        // The link stays locked through PushRemove so that Shutdown cannot take the mixer away in
        // the middle of the call; DetachPushStreams has to wait for the same link.
        std::lock_guard<std::mutex> link(shared_->link);
        if (shared_->mixer) shared_->mixer->PushRemove(shared_->channel);
        shared_->mixer = nullptr;
        shared_->dead = true;
    }

    // Accepts the whole block or none of it. The data waits in pending until the next Pump, and a
    // null pointer is refused even when frames is 0.
    bool Put(const float* interleaved, size_t frames) override
    {
        if (shared_->dead || !interleaved) return false;
        if (frames == 0) return true;
        const size_t channels = static_cast<size_t>(shared_->channels);
        const size_t limit = static_cast<size_t>(shared_->rate) * AlMixer::kMaxPushSeconds;
        std::lock_guard<std::mutex> data(shared_->data);
        // Testing frames against the limit first keeps limit - frames from wrapping below zero.
        // With a limit of 100 frames and 60 pending, 40 more are taken and 41 are refused. Frames
        // already queued on the source do not count.
        if (frames > limit || shared_->pending.size() / channels > limit - frames) return false;
        shared_->pending.insert(shared_->pending.end(), interleaved, interleaved + frames * channels);
        return true;
    }
    void Play() override
    {
        std::lock_guard<std::mutex> data(shared_->data);
        // Only a flag: the source starts on the first Pump that finds something queued, so Play
        // may come before the first Put.
        shared_->wantPlay = true;
    }
    void SetVolume(float linear) override
    {
        std::lock_guard<std::mutex> data(shared_->data);
        shared_->volume = std::clamp(linear, 0.0f, 1.0f);
        shared_->volumeDirty = true;
    }
    uint64_t PlayedFrames() const override
    {
        std::lock_guard<std::mutex> link(shared_->link);
        // The link is held across the call, which takes the mixer's lock inside it. Code that
        // already holds the mixer's lock must therefore not take a link.
        if (shared_->mixer) shared_->lastPlayed = shared_->mixer->PushPlayedFrames(shared_->channel);
        return shared_->lastPlayed;
    }
    void Flush() override
    {
        std::lock_guard<std::mutex> link(shared_->link);
        // A live stream has data both in pending and on the source, and PushFlush drops both. Once
        // cut, just pending is left to clear.
        if (shared_->mixer) {
            shared_->mixer->PushFlush(shared_->channel);
        } else {
            std::lock_guard<std::mutex> data(shared_->data);
            shared_->pending.clear();
        }
        shared_->lastPlayed = 0;
    }
    int Rate() const override { return shared_->rate; }
    int Channels() const override { return shared_->channels; }

private:
    std::shared_ptr<AlMixer::PushShared> shared_;
};

AlMixer::AlMixer() = default;

AlMixer::~AlMixer() { Shutdown(); }

void AlMixer::ForceNoDeviceForTests(bool noDevice) { g_noDeviceForTests = noDevice; }

// Starts from nothing: an open mixer is shut down first, which makes its old handles invalid and
// cuts its push streams. Use Reopen to keep them.
bool AlMixer::Open(const Options& options)
{
    Shutdown();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        options_ = options;
        paused_ = false;
        if (!OpenDeviceLocked()) return false;
        BuildAlLocked();
    }
    if (options_.pumpThread) {
        // Cleared before the thread starts, since StopPumpThread left it true after an earlier run
        // and the loop would end at once.
        pumpStop_ = false;
        pump_ = std::thread([this] { PumpLoop(); });
    }
    return true;
}

// Opens the device and makes its context current, but creates no sources or buffers; BuildAlLocked
// does that. On failure whatever was opened is closed again, open_ stays false and lastError_
// tells a missing device (kErrorDriver) from a refused context (kErrorFormat).
bool AlMixer::OpenDeviceLocked()
{
    open_ = false;
    lastError_ = kErrorNone;
    if (g_noDeviceForTests) {
        lastError_ = kErrorDriver;
        return false;
    }
    ALCdevice* device = nullptr;
    // Pairs of attribute and value ended by a single 0. The end mark is added last because the
    // loopback case appends its own pairs.
    std::vector<ALCint> attrs = {ALC_FREQUENCY, kOutputRate, ALC_HRTF_SOFT, ALC_FALSE};
    if (options_.loopback) {
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (device && !alcIsRenderFormatSupportedSOFT(device, kOutputRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            alcCloseDevice(device);
            device = nullptr;
        }
        // A loopback device has no hardware to take a format from, so the context must be told
        // one. It matches what Render hands out: interleaved stereo floats.
        attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    } else {
        device = alcOpenDevice(nullptr);
    }
    if (!device) {
        lastError_ = kErrorDriver;
        return false;
    }
    attrs.push_back(0);
    ALCcontext* context = alcCreateContext(device, attrs.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        lastError_ = kErrorFormat;
        return false;
    }
    device_ = device;
    context_ = context;
    // These queries ask the current context, so they have to follow alcMakeContextCurrent. They
    // are repeated for each device because the next one may differ.
    directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    floatFormats_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (!name) name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
    simulatedDisconnect_ = false;
    // A pause outlives a device change: Reopen leaves paused_ alone, and the new device is paused
    // before any source starts on it.
    if (paused_ && !options_.loopback) alcDevicePauseSOFT(device);
    open_ = true;
    return true;
}

// The context goes before its device, since OpenAL does not close a device that still has contexts
// or buffers. TearDownAlLocked must have run before this if anything was built. Calling it with
// nothing open does no harm, as both pointers are then null.
void AlMixer::CloseDeviceLocked()
{
    if (context_) {
        // Another context may be current in the process; that one is left in place.
        if (alcGetCurrentContext() == Ctx(context_)) alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
    }
    if (device_) alcCloseDevice(Dev(device_));
    context_ = nullptr;
    device_ = nullptr;
    open_ = false;
}

// The order matters. The pump thread is joined before mutex_ is taken, because Pump needs that
// lock to finish. Push streams are cut while their sources still exist, so that their last played
// count is right. The AL objects go before the device, and the tables are emptied last.
void AlMixer::Shutdown()
{
    StopPumpThread();
    DetachPushStreams();
    std::lock_guard<std::mutex> lock(mutex_);
    // After a failed Reopen the device is closed but the tables are still filled. Their AL names
    // were already given back, so emptying the tables is enough.
    if (open_) TearDownAlLocked();
    CloseDeviceLocked();
    for (uint32_t h : channels_.Handles()) channels_.Remove(h);
    for (uint32_t h : buffers_.Handles()) buffers_.Remove(h);
    pushes_.clear();
    paused_ = false;
}

void AlMixer::DetachPushStreams()
{
    std::vector<std::shared_ptr<PushShared>> pushes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copies the shared pointers so that the states live on after the lock is released, even
        // if a producer destroys its stream meanwhile.
        pushes = pushes_;
    }
    // Without the mixer's lock: a stream's own calls take its link first, then the mixer's.
    for (auto& shared : pushes) {
        std::lock_guard<std::mutex> link(shared->link);
        // Read before mixer is cleared, as the count cannot be fetched afterwards. A stream that
        // was already cut keeps the count it has.
        if (shared->mixer) shared->lastPlayed = PushPlayedFrames(shared->channel);
        shared->mixer = nullptr;
        shared->dead = true;
    }
}

bool AlMixer::IsOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool AlMixer::IsConnected()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A closed mixer reports connected: false is reserved for an open device that has been lost.
    // Without the disconnect extension a loss cannot be detected, and the answer is true as well.
    if (!open_) return true;
    if (simulatedDisconnect_) return false;
    if (!alcIsExtensionPresent(Dev(device_), "ALC_EXT_disconnect")) return true;
    ALCint connected = 1;
    alcGetIntegerv(Dev(device_), ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

// Moves everything to a newly opened default device, and channel and buffer handles stay valid. If
// no device opens, the saved state stays in the voices and the call can be repeated: open_ is then
// false, so the next try does not overwrite it. The pump thread keeps running and does nothing
// while the device is closed.
bool AlMixer::Reopen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) TearDownAlLocked();
    CloseDeviceLocked();
    if (!OpenDeviceLocked()) return false;
    BuildAlLocked();
    return true;
}

std::string AlMixer::DeviceName() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceName_;
}

std::vector<std::string> AlMixer::ListDevices(std::string& defaultName)
{
    std::vector<std::string> names;
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    // The list is a run of zero-terminated names ended by an empty one. For the names A and BC the
    // pointer advances by 2, then by 3, and then stands on the final zero. A null list gives no
    // names.
    for (const ALCchar* p = list; p && *p; p += std::strlen(p) + 1) names.emplace_back(p);
    const ALCchar* def = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
    defaultName = def ? def : "";
    return names;
}

// ---- Building and tearing down the AL side -------------------------------------------------

void AlMixer::BuildAlLocked()
{
    // Sample buffers come first, because the sample voices below attach to them. A failed upload
    // is recorded in lastError_ and the rest are still built.
    buffers_.ForEach([&](uint32_t, Buffer& b) {
        alGetError();
        alGenBuffers(1, &b.al);
        alBufferData(b.al, Format16(b.pcm.channels), b.pcm.samples.data(),
                     static_cast<ALsizei>(b.pcm.samples.size() * sizeof(int16_t)), b.pcm.rate);
        if (alGetError() != AL_NO_ERROR) lastError_ = kErrorMemory;
    });
    channels_.ForEach([&](uint32_t, Voice& v) {
        // A voice that gets no source keeps source 0 and its saved fields, so its handle remains
        // valid and is tried again on the next Reopen.
        if (!NewSourceLocked(v)) return;
        if (v.kind == Voice::Kind::Sample) {
            const Buffer* b = buffers_.Find(v.buffer);
            if (b) alSourcei(v.source, AL_BUFFER, static_cast<ALint>(b->al));
            ConfigureSourceLocked(v);
            if (v.savedPlaying && b) {
                // Frames() - 1 cannot wrap, since CreateBuffer refuses empty data. The offset is
                // set before the start so that playback resumes there instead of at the beginning.
                alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(std::min<uint64_t>(v.savedPosition, b->pcm.Frames() - 1)));
                alSourcePlay(v.source);
            }
        } else if (v.kind == Voice::Kind::Stream) {
            ConfigureSourceLocked(v);
            // The decoder had read ahead of what was heard, by the chunks that were queued. Going
            // back to the saved position decodes those chunks again.
            v.decoder->Seek(v.savedPosition);
            v.decoderEnded = false;
            if (v.wantPlaying) {
                FillStreamLocked(v);
                if (!v.queued.empty()) alSourcePlay(v.source);
            }
        } else {
            ConfigureSourceLocked(v);
            // Nothing is queued here: the unplayed samples are back in pending, and the next Pump
            // queues and starts them.
            std::lock_guard<std::mutex> data(v.push->data);
            v.push->volumeDirty = true;
        }
    });
}

// Saves what each voice was doing, then deletes its AL objects. It must run while open_ is still
// true and the context is current, because IsPlayingLocked and PositionLocked would otherwise
// return the old saved values.
void AlMixer::TearDownAlLocked()
{
    channels_.ForEach([&](uint32_t, Voice& v) {
        if (!v.source) return;
        if (v.kind == Voice::Kind::Push) {
            // What the old device had not played yet goes back in front of the pending data.
            const ALint state = SourceInt(v.source, AL_SOURCE_STATE);
            uint64_t offset = 0;
            // A stopped source reports offset 0 although it has played its queue to the end, so
            // the whole queue counts as played.
            if (state == AL_STOPPED) {
                for (const Chunk& c : v.queued) offset += c.frames;
            } else if (state != AL_INITIAL) {
                offset = static_cast<uint64_t>(SourceInt(v.source, AL_SAMPLE_OFFSET));
            }
            v.pushPlayed += offset;
            const size_t channels = static_cast<size_t>(v.push->channels);
            std::vector<float> unplayed;
            for (const Chunk& c : v.queued) {
                // With two queued chunks of 1000 frames and an offset of 1300, the first is
                // skipped whole, the second loses 300 frames, and its last 700 go back to the
                // producer's data.
                const uint64_t skip = std::min<uint64_t>(offset, c.frames);
                offset -= skip;
                unplayed.insert(unplayed.end(), c.fpcm.begin() + static_cast<ptrdiff_t>(skip * channels), c.fpcm.end());
            }
            std::lock_guard<std::mutex> data(v.push->data);
            v.push->pending.insert(v.push->pending.begin(), unplayed.begin(), unplayed.end());
        } else {
            v.savedPlaying = IsPlayingLocked(v);
            v.savedPosition = PositionLocked(v);
        }
        // Stopping and detaching come before deleting, because OpenAL refuses to delete a buffer
        // that a source still uses.
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        for (const Chunk& c : v.queued) alDeleteBuffers(1, &c.buffer);
        v.queued.clear();
        v.played.clear();
        if (!v.spare.empty()) alDeleteBuffers(static_cast<ALsizei>(v.spare.size()), v.spare.data());
        v.spare.clear();
        alDeleteSources(1, &v.source);
        v.source = 0;
    });
    buffers_.ForEach([&](uint32_t, Buffer& b) {
        if (b.al) alDeleteBuffers(1, &b.al);
        b.al = 0;
    });
}

uint32_t AlMixer::NewSourceLocked(Voice& voice)
{
    // Clears an error left by an earlier call, which would otherwise be taken for a failure of
    // this one.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) {
        lastError_ = kErrorNoChannel;
        return 0;
    }
    voice.source = source;
    return source;
}

// Sets each property the mixer uses on a source from the voice's own fields. That makes it fit for
// a new source, for one taken over from an earlier sound, and for a change of rate.
void AlMixer::ConfigureSourceLocked(Voice& voice)
{
    const ALuint s = voice.source;
    // Placed at the listener with no rolloff, a mono source is heard in the centre and distance
    // never lowers its gain.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    int channels = 1;
    int dataRate = 0;
    if (voice.kind == Voice::Kind::Sample) {
        if (const Buffer* b = buffers_.Find(voice.buffer)) {
            channels = b->pcm.channels;
            dataRate = b->pcm.rate;
        }
    } else if (voice.kind == Voice::Kind::Stream) {
        channels = voice.decoder->Channels();
        dataRate = voice.decoder->Rate();
    } else {
        channels = voice.push->channels;
        dataRate = voice.push->rate;
    }
    // Stereo data goes straight to the matching output channels. Mono is left to the normal
    // mixing, which spreads it over both sides.
    if (directChannels_) alSourcei(s, AL_DIRECT_CHANNELS_SOFT, channels == 2 ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, voice.gain);
    // Pitch 1 is the data's own speed: 22050 Hz asked of 44100 Hz data gives 0.5, half speed. A
    // rate of 0 leaves the data as it is.
    alSourcef(s, AL_PITCH, voice.rate > 0 && dataRate > 0 ? static_cast<float>(voice.rate) / static_cast<float>(dataRate) : 1.0f);
    // AL looping is for samples. On a queued source it would repeat the queue, and its chunks
    // would never count as processed, so a stream has to loop in its decoder.
    alSourcei(s, AL_LOOPING, voice.kind == Voice::Kind::Sample && voice.looping ? AL_TRUE : AL_FALSE);
}

// ---- Sample buffers ------------------------------------------------------------------------

uint32_t AlMixer::CreateBuffer(Pcm pcm, bool loop)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) {
        lastError_ = kErrorInit;
        return 0;
    }
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate < 1 || pcm.Frames() == 0) {
        lastError_ = kErrorFormat;
        return 0;
    }
    auto b = std::make_unique<Buffer>();
    b->pcm = std::move(pcm);
    b->loop = loop;
    alGetError();
    alGenBuffers(1, &b->al);
    alBufferData(b->al, Format16(b->pcm.channels), b->pcm.samples.data(),
                 static_cast<ALsizei>(b->pcm.samples.size() * sizeof(int16_t)), b->pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b->al);
        lastError_ = kErrorMemory;
        return 0;
    }
    // The name is kept aside because b is moved into the table and can no longer be read if adding
    // it fails.
    const ALuint al = b->al;
    const uint32_t handle = buffers_.Add(std::move(b));
    if (!handle) {
        alDeleteBuffers(1, &al);
        lastError_ = kErrorMemory;
    }
    return handle;
}

// Takes the buffer's channels down with it. Sources go first, since an attached buffer cannot be
// deleted, and the table entry goes last because b points into it. An unknown handle is ignored.
void AlMixer::FreeBuffer(uint32_t buffer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Buffer* b = buffers_.Find(buffer);
    if (!b) return;
    for (uint32_t ch : b->voices) {
        std::unique_ptr<Voice> v = channels_.Remove(ch);
        // Handles in the list may be gone already; Remove then yields null and there is nothing to
        // release.
        if (v && v->source) {
            alSourceStop(v->source);
            alSourcei(v->source, AL_BUFFER, 0);
            alDeleteSources(1, &v->source);
        }
    }
    if (b->al) alDeleteBuffers(1, &b->al);
    buffers_.Remove(buffer);
}

bool AlMixer::IsBuffer(uint32_t buffer) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return buffers_.Find(buffer) != nullptr;
}

uint64_t AlMixer::BufferFrames(uint32_t buffer) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Buffer* b = buffers_.Find(buffer);
    return b ? b->pcm.Frames() : 0;
}

int AlMixer::BufferChannels(uint32_t buffer) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Buffer* b = buffers_.Find(buffer);
    return b ? b->pcm.channels : 0;
}

// Hands out a channel ready to play: a silent voice of this buffer if there is one, otherwise a
// new one up to kVoicesPerBuffer. A channel that was handed out but not started is silent too, so
// start it before asking for the next, or its handle is taken over.
uint32_t AlMixer::GetBufferChannel(uint32_t buffer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Buffer* b = buffers_.Find(buffer);
    if (!b) {
        lastError_ = kErrorHandle;
        return 0;
    }
    if (!open_) {
        lastError_ = kErrorInit;
        return 0;
    }
    // Dropping dead handles first is what allows the loop below to use the result of Find without
    // a check, and keeps them from counting towards the limit.
    std::erase_if(b->voices, [&](uint32_t ch) { return channels_.Find(ch) == nullptr; });
    for (uint32_t& ch : b->voices) {
        Voice* v = channels_.Find(ch);
        if (IsPlayingLocked(*v)) continue;
        // A silent voice is taken over under a new handle: the old one is dead from now on.
        std::unique_ptr<Voice> reused = channels_.Remove(ch);
        // Rewinding sets the offset back to 0. The source keeps its attached buffer, so nothing
        // needs uploading again.
        alSourceRewind(reused->source);
        reused->gain = 1.0f;
        reused->rate = 0;
        reused->looping = b->loop;
        ConfigureSourceLocked(*reused);
        // Since ch is a reference into the buffer's list, this also replaces the old handle there.
        ch = channels_.Add(std::move(reused));
        return ch;
    }
    if (b->voices.size() >= static_cast<size_t>(kVoicesPerBuffer)) {
        lastError_ = kErrorNoChannel;
        return 0;
    }
    auto v = std::make_unique<Voice>();
    v->kind = Voice::Kind::Sample;
    v->buffer = buffer;
    v->looping = b->loop;
    if (!NewSourceLocked(*v)) return 0;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(b->al));
    ConfigureSourceLocked(*v);
    const ALuint source = v->source;
    const uint32_t ch = channels_.Add(std::move(v));
    if (!ch) {
        alDeleteSources(1, &source);
        lastError_ = kErrorNoChannel;
        return 0;
    }
    b->voices.push_back(ch);
    return ch;
}

bool AlMixer::IsBufferPlaying(uint32_t buffer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Buffer* b = buffers_.Find(buffer);
    if (!b) return false;
    for (uint32_t ch : b->voices) {
        if (Voice* v = channels_.Find(ch); v && IsPlayingLocked(*v)) return true;
    }
    return false;
}

// ---- Streams -------------------------------------------------------------------------------

uint32_t AlMixer::CreateStream(std::unique_ptr<StreamDecoder> decoder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) {
        lastError_ = kErrorInit;
        return 0;
    }
    if (!decoder || decoder->Channels() < 1 || decoder->Channels() > 2 || decoder->Rate() < 1) {
        lastError_ = kErrorFormat;
        return 0;
    }
    auto v = std::make_unique<Voice>();
    v->kind = Voice::Kind::Stream;
    v->decoder = std::move(decoder);
    return AddVoiceLocked(std::move(v));
}

// Decodes until kChunksAhead chunks are queued or the data ends. It leaves starting the source to
// the caller. Chunks not yet unqueued count towards the number, so Pump removes the processed ones
// first.
void AlMixer::FillStreamLocked(Voice& v)
{
    const int channels = v.decoder->Channels();
    while (v.queued.size() < static_cast<size_t>(kChunksAhead) && !v.decoderEnded) {
        Chunk c;
        // Tell is read before Read moves the decoder on, because PositionLocked needs the number
        // of the chunk's first frame.
        c.start = v.decoder->Tell();
        c.pcm.resize(kChunkFrames * static_cast<size_t>(channels));
        c.frames = v.decoder->Read(c.pcm.data(), kChunkFrames);
        if (c.frames == 0) {
            v.decoderEnded = true;
            break;
        }
        c.pcm.resize(c.frames * static_cast<size_t>(channels));
        c.buffer = TakeSpareBufferLocked(v);
        if (!c.buffer) break;
        alBufferData(c.buffer, Format16(channels), c.pcm.data(), static_cast<ALsizei>(c.pcm.size() * sizeof(int16_t)),
                     v.decoder->Rate());
        alSourceQueueBuffers(v.source, 1, &c.buffer);
        // A short read is taken as the end of the data, which saves one more read that would
        // return nothing.
        if (c.frames < kChunkFrames) v.decoderEnded = true;
        v.queued.push_back(std::move(c));
    }
}

// Empties the source's queue and keeps the AL buffers as spares. The decoder is left where it had
// read to, so a caller working on a stream has to seek it afterwards.
void AlMixer::ResetQueueLocked(Voice& v)
{
    if (!v.source) return;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    for (const Chunk& c : v.queued) v.spare.push_back(c.buffer);
    v.queued.clear();
    v.played.clear();
}

// ---- Channels ------------------------------------------------------------------------------

bool AlMixer::IsPlayingLocked(Voice& v)
{
    // With the device closed, this tells whether the voice was playing when it went, so a sound
    // does not seem to have ended during a device change.
    if (!open_ || !v.source) return v.savedPlaying;
    const ALint state = SourceInt(v.source, AL_SOURCE_STATE);
    switch (v.kind) {
    case Voice::Kind::Sample: return state == AL_PLAYING;
    case Voice::Kind::Stream:
        if (!v.wantPlaying) return false;
        // Until its data has played out; an underrun in between is the pump's to mend.
        return !v.decoderEnded || state == AL_PLAYING;
    case Voice::Kind::Push: return state == AL_PLAYING;
    }
    return false;
}

// Starts a voice, or leaves it running if it already plays. It fails with kErrorInit while the
// device is closed, and does not then mark the voice to start on the next one.
bool AlMixer::PlayLocked(Voice& v, bool restart)
{
    if (!open_ || !v.source) {
        lastError_ = kErrorInit;
        return false;
    }
    switch (v.kind) {
    case Voice::Kind::Sample:
        if (restart) alSourceRewind(v.source);
        // Checked because alSourcePlay on a playing source starts it again from the beginning.
        if (SourceInt(v.source, AL_SOURCE_STATE) != AL_PLAYING) alSourcePlay(v.source);
        break;
    case Voice::Kind::Stream:
        // Before wantPlaying is set, this seek just moves the decoder. If the stream was already
        // running, the seek refills and starts it, and the lines below find nothing left to do.
        if (restart) SetPositionLocked(v, 0);
        v.wantPlaying = true;
        FillStreamLocked(v);
        if (!v.queued.empty() && SourceInt(v.source, AL_SOURCE_STATE) != AL_PLAYING) alSourcePlay(v.source);
        break;
    case Voice::Kind::Push: {
        std::lock_guard<std::mutex> data(v.push->data);
        v.push->wantPlay = true;
        break;
    }
    }
    return true;
}

void AlMixer::StopLocked(Voice& v)
{
    if (!open_ || !v.source) {
        // Clearing both flags keeps the voice from starting by itself when the device is rebuilt.
        v.savedPlaying = false;
        v.wantPlaying = false;
        return;
    }
    switch (v.kind) {
    case Voice::Kind::Sample: alSourceStop(v.source); break;
    case Voice::Kind::Stream: {
        // The position has to be read before the queue is emptied, since it is worked out from the
        // queued chunks. Seeking back to it lets a later Play without restart go on from where the
        // sound was cut.
        const uint64_t at = PositionLocked(v);
        ResetQueueLocked(v);
        v.decoder->Seek(at);
        v.decoderEnded = false;
        v.wantPlaying = false;
        break;
    }
    case Voice::Kind::Push: {
        alSourceStop(v.source);
        std::lock_guard<std::mutex> data(v.push->data);
        v.push->wantPlay = false;
        break;
    }
    }
}

// The frame being heard, not the one last decoded. A stream finds it by walking the queue with the
// source's offset. Push streams return 0 here and are counted by PushPlayedFrames.
uint64_t AlMixer::PositionLocked(Voice& v)
{
    if (!open_ || !v.source) return v.savedPosition;
    const ALint state = SourceInt(v.source, AL_SOURCE_STATE);
    if (v.kind == Voice::Kind::Sample) return state == AL_STOPPED ? 0 : static_cast<uint64_t>(SourceInt(v.source, AL_SAMPLE_OFFSET));
    if (v.kind != Voice::Kind::Stream) return 0;
    if (v.queued.empty()) return v.decoder->Tell();
    uint64_t at = 0;
    if (state == AL_STOPPED) {
        at = v.queued.back().start + v.queued.back().frames;
    } else {
        uint64_t offset = state == AL_INITIAL ? 0 : static_cast<uint64_t>(SourceInt(v.source, AL_SAMPLE_OFFSET));
        at = v.queued.back().start + v.queued.back().frames;
        // The offset counts from the front of the queue. With chunks starting at 5000 and 6000,
        // each of 1000 frames, an offset of 1300 passes the first and gives 6000 + 300 = 6300.
        for (const Chunk& c : v.queued) {
            if (offset < c.frames) {
                at = c.start + offset;
                break;
            }
            offset -= c.frames;
        }
    }
    const uint64_t length = v.decoder->LengthFrames();
    // Brings a position at or past the end back into the data: with a length of 1000, frame 1200
    // becomes 200 and frame 1000 becomes 0. A length of 0 means no wrap is possible.
    return length > 0 && at >= length ? at % length : at;
}

// For a sample the frame is limited to the last one; for a stream the decoder decides whether the
// seek succeeds. While the device is closed the frame goes into savedPosition, from where the
// rebuild takes it. Push streams cannot seek.
bool AlMixer::SetPositionLocked(Voice& v, uint64_t frame)
{
    if (v.kind == Voice::Kind::Push) return false;
    if (v.kind == Voice::Kind::Sample) {
        const Buffer* b = buffers_.Find(v.buffer);
        if (!b) return false;
        frame = std::min<uint64_t>(frame, b->pcm.Frames() - 1);
        if (!open_ || !v.source) {
            v.savedPosition = frame;
            return true;
        }
        alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        return true;
    }
    if (!open_ || !v.source) {
        v.savedPosition = frame;
        return v.decoder->Seek(frame);
    }
    // Chunks already queued belong to the old position and would be heard first if they stayed.
    ResetQueueLocked(v);
    const bool ok = v.decoder->Seek(frame);
    v.decoderEnded = false;
    if (v.wantPlaying) {
        FillStreamLocked(v);
        if (!v.queued.empty()) alSourcePlay(v.source);
    }
    return ok;
}

bool AlMixer::Play(uint32_t channel, bool restart)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    if (!v) {
        lastError_ = kErrorHandle;
        return false;
    }
    return PlayLocked(*v, restart);
}

void AlMixer::Stop(uint32_t channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* v = channels_.Find(channel)) StopLocked(*v);
}

void AlMixer::FreeChannel(uint32_t channel)
{
    // Declared outside the locked block so that the voice, with its decoder, is destroyed after
    // the mixer's lock is released.
    std::unique_ptr<Voice> v;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Voice* found = channels_.Find(channel);
        // Sample channels belong to their buffer and end with FreeBuffer, so a request for one is
        // ignored.
        if (!found || found->kind == Voice::Kind::Sample) return;
        v = channels_.Remove(channel);
        if (v->source) {
            ResetQueueLocked(*v);
            if (!v->spare.empty()) alDeleteBuffers(static_cast<ALsizei>(v->spare.size()), v->spare.data());
            alDeleteSources(1, &v->source);
        }
        if (v->push) std::erase(pushes_, v->push);
    }
}

bool AlMixer::IsChannel(uint32_t channel) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return channels_.Find(channel) != nullptr;
}

bool AlMixer::IsPlaying(uint32_t channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    return v && IsPlayingLocked(*v);
}

void AlMixer::SetGain(uint32_t channel, float linear)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    if (!v) return;
    // Negative and non-finite values become 0, while values above 1 pass. The gain is stored even
    // without a source, and ConfigureSourceLocked applies it when the source is rebuilt.
    v->gain = std::max(0.0f, std::isfinite(linear) ? linear : 0.0f);
    if (v->source) alSourcef(v->source, AL_GAIN, v->gain);
}

float AlMixer::GetGain(uint32_t channel) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Voice* v = channels_.Find(channel);
    return v ? v->gain : 0.0f;
}

void AlMixer::SetLooping(uint32_t channel, bool loop)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    if (!v || v->kind != Voice::Kind::Sample) return;
    v->looping = loop;
    if (v->source) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AlMixer::SetRate(uint32_t channel, int hz)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    if (!v) return;
    v->rate = std::max(0, hz);
    if (v->source) ConfigureSourceLocked(*v);
}

// Gives the voice a source and a channel handle; 0 (and no source left behind) when either runs out.
uint32_t AlMixer::AddVoiceLocked(std::unique_ptr<Voice> v)
{
    if (!NewSourceLocked(*v)) return 0;
    ConfigureSourceLocked(*v);
    const ALuint source = v->source;
    const uint32_t ch = channels_.Add(std::move(v));
    if (!ch) {
        alDeleteSources(1, &source);
        lastError_ = kErrorNoChannel;
    }
    return ch;
}

// A spare AL buffer of the voice's queue, made when it has none left; 0 when AL can make none.
ALuint AlMixer::TakeSpareBufferLocked(Voice& v)
{
    if (v.spare.empty()) {
        ALuint b = 0;
        alGenBuffers(1, &b);
        return b;
    }
    const ALuint b = v.spare.back();
    v.spare.pop_back();
    return b;
}

// The rate and channel count of the data a voice plays; {0, 0} for an unknown channel.
std::pair<int, int> AlMixer::DataFormatLocked(uint32_t channel) const
{
    const Voice* v = channels_.Find(channel);
    if (!v) return {0, 0};
    switch (v->kind) {
    case Voice::Kind::Sample: {
        const Buffer* b = buffers_.Find(v->buffer);
        return b ? std::pair<int, int>{b->pcm.rate, b->pcm.channels} : std::pair<int, int>{0, 0};
    }
    case Voice::Kind::Stream: return {v->decoder->Rate(), v->decoder->Channels()};
    case Voice::Kind::Push: return {v->push->rate, v->push->channels};
    }
    return {0, 0};
}

int AlMixer::GetDataRate(uint32_t channel) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return DataFormatLocked(channel).first;
}

int AlMixer::GetChannelCount(uint32_t channel) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return DataFormatLocked(channel).second;
}

uint64_t AlMixer::GetPositionFrames(uint32_t channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    return v ? PositionLocked(*v) : 0;
}

bool AlMixer::SetPositionFrames(uint32_t channel, uint64_t frame)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    return v && SetPositionLocked(*v, frame);
}

uint64_t AlMixer::GetLengthFrames(uint32_t channel) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Voice* v = channels_.Find(channel);
    if (!v) return 0;
    if (v->kind == Voice::Kind::Sample) {
        const Buffer* b = buffers_.Find(v->buffer);
        return b ? b->pcm.Frames() : 0;
    }
    return v->kind == Voice::Kind::Stream ? v->decoder->LengthFrames() : 0;
}

// Peak of channel 0 over about the last 20 ms before the playing position, from the PCM kept in
// memory. Silent, unknown and push channels give 0.
float AlMixer::GetLevel(uint32_t channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    if (!v || !open_ || !v->source || !IsPlayingLocked(*v)) return 0.0f;
    if (v->kind == Voice::Kind::Sample) {
        const Buffer* b = buffers_.Find(v->buffer);
        if (!b) return 0.0f;
        // A fiftieth of a second: 882 frames at 44100 Hz. The minimum of 1 covers rates below 50,
        // where the division gives 0.
        const uint64_t window = std::max(1, b->pcm.rate / 50);
        const uint64_t at = std::min<uint64_t>(PositionLocked(*v), b->pcm.Frames());
        return Peak(b->pcm.samples.data(), b->pcm.channels, at > window ? at - window : 0, at);
    }
    if (v->kind != Voice::Kind::Stream) return 0.0f;
    const uint64_t window = std::max(1, v->decoder->Rate() / 50);
    // Positions here are the chunks' own frame numbers, before any wrap of a looping stream.
    const ALint state = SourceInt(v->source, AL_SOURCE_STATE);
    uint64_t offset = state == AL_INITIAL ? 0 : static_cast<uint64_t>(SourceInt(v->source, AL_SAMPLE_OFFSET));
    std::vector<const Chunk*> chunks;
    for (const Chunk& c : v->played) chunks.push_back(&c);
    // The played chunk, if there is one, sits in front, so the first queued chunk has this index.
    // The source's offset counts from that chunk.
    size_t current = chunks.size();
    for (const Chunk& c : v->queued) chunks.push_back(&c);
    while (current < chunks.size() && offset >= chunks[current]->frames) {
        offset -= chunks[current]->frames;
        ++current;
    }
    if (current >= chunks.size()) return 0.0f;
    // Walk back window frames from (current chunk, offset).
    float peak = 0.0f;
    uint64_t left = window;
    // For a window of 882 frames at offset 300 of the first queued chunk, this reads frames 0 to
    // 300 there, then the last 582 of the played chunk. If less history is kept, the window is
    // simply shorter.
    for (size_t i = current + 1; i-- > 0 && left > 0;) {
        const Chunk& c = *chunks[i];
        const uint64_t end = i == current ? offset : c.frames;
        const uint64_t from = end > left ? end - left : 0;
        peak = std::max(peak, Peak(c.pcm.data(), v->decoder->Channels(), from, end));
        left -= end - from;
    }
    return peak;
}

// ---- Output --------------------------------------------------------------------------------

void AlMixer::PauseOutput()
{
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = true;
    if (open_ && !options_.loopback) alcDevicePauseSOFT(Dev(device_));
}

void AlMixer::ResumeOutput()
{
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = false;
    if (open_ && !options_.loopback) alcDeviceResumeSOFT(Dev(device_));
}

// Writes frames * 2 floats in each case, with silence when closed, paused or not on a loopback
// device, so out is never left unset.
void AlMixer::Render(float* out, size_t frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A loopback device cannot be paused; not rendering it keeps every source where it is.
    if (!open_ || !options_.loopback || paused_) {
        std::fill(out, out + frames * 2, 0.0f);
        return;
    }
    alcRenderSamplesSOFT(Dev(device_), out, static_cast<ALCsizei>(frames));
}

// Has to be called regularly while streams play, by the pump thread or by the owner if Options
// asked for none. A gap longer than the queued audio is heard as a break.
void AlMixer::Pump()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return;
    channels_.ForEach([&](uint32_t h, Voice& v) { PumpVoiceLocked(h, v); });
}

void AlMixer::PumpVoiceLocked(uint32_t, Voice& v)
{
    if (v.kind == Voice::Kind::Sample || !v.source) return;
    ALint processed = SourceInt(v.source, AL_BUFFERS_PROCESSED);
    // Processed buffers come off in the order they were queued, so the front chunk matches the
    // name OpenAL returns.
    while (processed-- > 0 && !v.queued.empty()) {
        ALuint b = 0;
        alSourceUnqueueBuffers(v.source, 1, &b);
        Chunk c = std::move(v.queued.front());
        v.queued.pop_front();
        // The frames move into the count as their chunk leaves the queue. The source's offset
        // drops by the same amount, so the total played does not jump.
        if (v.kind == Voice::Kind::Push) v.pushPlayed += c.frames;
        v.spare.push_back(b);
        // One chunk of history is enough for the level meter; clearing here keeps memory from
        // growing with the length of the stream.
        v.played.clear();
        if (v.kind == Voice::Kind::Stream) v.played.push_back(std::move(c));
    }
    // Read after the unqueueing, so a source that ran dry shows as stopped and is started again
    // once new chunks are queued.
    const ALint state = SourceInt(v.source, AL_SOURCE_STATE);
    if (v.kind == Voice::Kind::Stream) {
        if (!v.wantPlaying) return;
        FillStreamLocked(v);
        if (state != AL_PLAYING && !v.queued.empty()) alSourcePlay(v.source);
        return;
    }
    // Push stream: everything handed in so far is queued, in blocks of at most a chunk.
    std::vector<float> pending;
    bool wantPlay = false;
    float volume = 1.0f;
    bool volumeDirty = false;
    {
        std::lock_guard<std::mutex> data(v.push->data);
        // Taking the whole vector by swap keeps the data lock short, so a producer in Put does not
        // wait for the uploads below.
        pending.swap(v.push->pending);
        wantPlay = v.push->wantPlay;
        volume = v.push->volume;
        volumeDirty = v.push->volumeDirty;
        v.push->volumeDirty = false;
    }
    if (volumeDirty) {
        v.gain = volume;
        alSourcef(v.source, AL_GAIN, volume);
    }
    const size_t channels = static_cast<size_t>(v.push->channels);
    const size_t total = pending.size() / channels;
    // A pending block of two and a half chunks is queued as two full ones and a half one, so
    // nothing waits for a chunk to fill up.
    for (size_t at = 0; at < total; at += kChunkFrames) {
        Chunk c;
        c.frames = std::min(kChunkFrames, total - at);
        c.buffer = TakeSpareBufferLocked(v);
        if (!c.buffer) break;
        c.fpcm.assign(pending.begin() + static_cast<ptrdiff_t>(at * channels),
                      pending.begin() + static_cast<ptrdiff_t>((at + c.frames) * channels));
        alBufferData(c.buffer, FormatFloat(v.push->channels), c.fpcm.data(),
                     static_cast<ALsizei>(c.fpcm.size() * sizeof(float)), v.push->rate);
        alSourceQueueBuffers(v.source, 1, &c.buffer);
        v.queued.push_back(std::move(c));
    }
    if (wantPlay && state != AL_PLAYING && !v.queued.empty()) alSourcePlay(v.source);
}

void AlMixer::PumpLoop()
{
    std::unique_lock<std::mutex> wait(pumpWait_);
    while (!pumpStop_) {
        // Released during Pump so that StopPumpThread can set the flag without waiting for a pass
        // to finish.
        wait.unlock();
        Pump();
        wait.lock();
        // Wakes after 10 ms or as soon as a stop is asked for. The flag is tested under the lock,
        // so a notification sent between passes is not missed.
        pumpWake_.wait_for(wait, std::chrono::milliseconds(10), [this] { return pumpStop_; });
    }
}

// Must not be called with mutex_ held: join waits for the pass in progress, and that pass may be
// waiting for mutex_. Without a running thread it returns at once.
void AlMixer::StopPumpThread()
{
    if (!pump_.joinable()) return;
    {
        std::lock_guard<std::mutex> wait(pumpWait_);
        pumpStop_ = true;
    }
    pumpWake_.notify_all();
    pump_.join();
}

// ---- Push streams --------------------------------------------------------------------------

std::unique_ptr<PushStream> AlMixer::CreatePushStream(int rate, int channels)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) {
        lastError_ = kErrorInit;
        return nullptr;
    }
    // Pushed data is uploaded as 32-bit floats, so a device without that format cannot take push
    // streams.
    if (channels < 1 || channels > 2 || rate < 1 || rate > kMaxDecodedRate || !floatFormats_) {
        lastError_ = kErrorFormat;
        return nullptr;
    }
    auto shared = std::make_shared<PushShared>();
    shared->rate = rate;
    shared->channels = channels;
    auto v = std::make_unique<Voice>();
    v->kind = Voice::Kind::Push;
    v->push = shared;
    const uint32_t ch = AddVoiceLocked(std::move(v));
    if (!ch) return nullptr;
    // Set without the link because no producer has the stream yet. From the return on, mixer and
    // channel are read and changed under it.
    shared->mixer = this;
    shared->channel = ch;
    pushes_.push_back(shared);
    return std::make_unique<AlPushStream>(std::move(shared));
}

uint64_t AlMixer::PushPlayedFrames(uint32_t channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    if (!v) return 0;
    if (!open_ || !v->source) return v->pushPlayed;
    const ALint state = SourceInt(v->source, AL_SOURCE_STATE);
    if (state == AL_INITIAL) return v->pushPlayed;
    // A stopped source reports offset 0, so chunks it has played but Pump has not yet removed are
    // added from the queue.
    if (state == AL_STOPPED) {
        uint64_t played = v->pushPlayed;
        for (const Chunk& c : v->queued) played += c.frames;
        return played;
    }
    // With 5000 frames already unqueued and an offset of 300 into the queue, the result is 5300.
    return v->pushPlayed + static_cast<uint64_t>(SourceInt(v->source, AL_SAMPLE_OFFSET));
}

// Drops what is queued and what is pending, and counts from 0 again. The wish to play is kept, so
// data put in afterwards starts without another Play.
void AlMixer::PushFlush(uint32_t channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = channels_.Find(channel);
    if (!v) return;
    ResetQueueLocked(*v);
    v->pushPlayed = 0;
    std::lock_guard<std::mutex> data(v->push->data);
    v->push->pending.clear();
}

void AlMixer::PushRemove(uint32_t channel) { FreeChannel(channel); }

size_t AlMixer::ChannelCountForTests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return channels_.Size();
}

}  // namespace audio
