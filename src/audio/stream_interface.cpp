#include "audio/stream_interface.h"

#include <algorithm>
#include <new>

#include "audio/theora_player.h"
#include "core/log.h"

namespace audio {

namespace {

// Before the first publication the sound plays at full volume.
std::atomic<bool> g_appActive{true};
std::atomic<float> g_volume{1.0f};

} // namespace

void OpenALStreamInterface::PublishAppState(bool active, float volume)
{
    g_appActive.store(active);
    g_volume.store(std::clamp(volume, 0.0f, 1.0f));
}

bool OpenALStreamInterface::IsAppActive() { return g_appActive.load(); }

float OpenALStreamInterface::GetPublishedVolume() { return g_volume.load(); }

OpenALStreamInterface::OpenALStreamInterface(TheoraClip* clip, int channels, int rate)
    : VideoAudioInterface(clip, channels, rate)
{
    if (clip_) clip_->SetTimer(this);
    // No back end running: no stream and nothing to say; the clip keeps time by itself.
    PushStreamMaker* maker = GetPushStreamMaker();
    if (maker && channels_ >= 1 && rate_ >= 1) stream_ = maker->CreatePushStream(rate_, channels_);
}

OpenALStreamInterface::~OpenALStreamInterface() = default;

void OpenALStreamInterface::insertData(float** channels, int samples)
{
    if (!stream_ || !channels || samples <= 0 || channels_ < 1) return;
    const float* data = channels[0];
    if (channels_ > 1) {
        const size_t count = static_cast<size_t>(samples) * static_cast<size_t>(channels_);
        const size_t bytes = count * sizeof(float);
        if (capacity_ < bytes) {
            float* grown = new (std::nothrow) float[count];
            if (!grown) {
                LOG_MSG(MSG_ERROR) << "Unable to alloc memory for stream audio!!";
                buffer_.reset();
                capacity_ = 0;
                return;
            }
            buffer_.reset(grown);
            capacity_ = bytes;
        }
        float* out = buffer_.get();
        for (int j = 0; j < samples; ++j) {
            for (int k = 0; k < channels_; ++k) *out++ = channels[k][j];
        }
        data = buffer_.get();
    }
    if (stream_->Put(data, static_cast<size_t>(samples))) pushed_.fetch_add(static_cast<uint64_t>(samples));
    if (IsAppActive()) {
        stream_->SetVolume(GetPublishedVolume());
        stream_->Play();
    }
}

void OpenALStreamInterface::ReleaseStream() { stream_.reset(); }

void OpenALStreamInterface::Update(float dt)
{
    if (!stream_ || rate_ < 1) {
        VideoTimer::Update(dt);
        return;
    }
    const uint64_t played = stream_->PlayedFrames();
    const uint64_t pushed = pushed_.load();
    // Sound pushed while the window was inactive starts once it is active again, even when the
    // decode thread has nothing more to push for now.
    if (pushed > played && IsAppActive()) {
        stream_->SetVolume(GetPublishedVolume());
        stream_->Play();
    }
    const float position = base_ + static_cast<float>(static_cast<double>(played) / rate_);
    if (clip_ && clip_->IsSoundEnded() && played >= pushed) {
        // The sound is over (it may be shorter than the pictures): time goes on by itself.
        if (!paused_) time_ += dt;
        time_ = std::max(time_, position);
        return;
    }
    time_ = position;
    if (!paused_) time_ += dt;
}

void OpenALStreamInterface::Restart(float time)
{
    if (stream_) stream_->Flush();
    pushed_.store(0);
    base_ = time;
    time_ = time;
}

bool OpenALStreamInterface::IsPlayedOut() const
{
    return !stream_ || stream_->PlayedFrames() >= pushed_.load();
}

std::unique_ptr<VideoAudioInterface> AudioInterfaceFac::CreateInstance(TheoraClip* clip, int channels, int rate)
{
    return std::make_unique<OpenALStreamInterface>(clip, channels, rate);
}

AudioInterfaceFac& AudioInterfaceFac::GetInstance()
{
    static AudioInterfaceFac instance;
    return instance;
}

} // namespace audio
