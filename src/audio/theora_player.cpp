/*
 * Plays Ogg video clips: Run, on one thread per clip, decodes frames into a bounded queue and
 * passes sound to the clip's audio interface, while the other methods move the clock and take
 * frames out. mutex_ guards the queue and the end flags; the clock reaches the decode thread as
 * the atomic clock_, because timer_ itself is not locked. The reader and the interface have no
 * lock here, so Seek and the destructor join the thread before touching them. The manager's Update
 * drives it all once per frame.
 */
#include "audio/theora_player.h"

#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/log.h"
#include "platform/window_handler.h"

namespace audio {

namespace {

// Clock and frame times meet within this (the clock is a float, frame times are doubles).
constexpr double kTimeSlack = 1e-4;

void ReadApplicationState(bool& active, float& volume)
{
    // Without an application or window the sound counts as inactive; without settings it has full
    // volume. A stored volume of 80 becomes 0.8.
    active = false;
    volume = 1.0f;
    GameApp* app = GameApp::GetInstance();
    if (!app) return;
    if (WindowHandler* window = app->GetWindow()) active = window->GetHasFocus() && !window->IsBackgroundSleep();
    if (GameRMS* rms = app->GetGameRMS()) volume = rms->GetHeader().soundVolume * 0.01f;
}

} // namespace

// ---- Clip ---------------------------------------------------------------------------------------

TheoraClip::TheoraClip(std::unique_ptr<OggAVReader> reader, float duration, VideoManager::LogCallback log)
    : reader_(std::move(reader)), log_(log), duration_(duration)
{
    // Copied out once, so the getters never touch the reader while the decode thread is using it.
    hasVideo_ = reader_->HasVideo();
    hasAudio_ = reader_->HasAudio();
    period_ = reader_->GetFramePeriod();
    if (hasVideo_) {
        const th_info& info = reader_->GetVideoInfo();
        width_ = info.pic_width;
        height_ = info.pic_height;
        // Theora pads the coded frame to multiples of 16, so a picture 854 wide has rows 864 wide.
        stride_ = info.frame_width;
    }
}

TheoraClip::~TheoraClip()
{
    StopThread();
    // Only now can no decode thread call into the interface any more.
    timer_ = &ownTimer_;
    // The interface may itself have been the timer, which is why timer_ was pointed back at the
    // clip's own before this.
    if (sound_) sound_->ReleaseStream();
    sound_.reset();
}

void TheoraClip::AttachSound(std::unique_ptr<VideoAudioInterface> sound)
{
    // Run reads sound_ without the lock, so it can only be set while no thread exists.
    if (thread_.joinable()) return;
    sound_ = std::move(sound);
}

void TheoraClip::SetTimer(VideoTimer* timer) { timer_ = timer ? timer : &ownTimer_; }

void TheoraClip::Start()
{
    StopThread();
    StartThread(0.0f);
}

// The previous thread must be joined already: assigning to a joinable std::thread ends the
// program. The clock is set first, so the sound lead is measured from target.
void TheoraClip::StartThread(float target)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
        decodeEnded_ = false;
    }
    clock_.store(target);
    thread_ = std::thread(&TheoraClip::Run, this, static_cast<double>(target));
}

void TheoraClip::StopThread()
{
    {
        // Set under the lock so that Run cannot test stop_, miss the notification and then sleep
        // for good.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TheoraClip::Run(double target)
{
    bool videoActive = hasVideo_;
    bool audioActive = hasAudio_;
    double videoTime = target, audioTime = target;
    const int rate = std::max(reader_->GetRate(), 1);
    auto frame = std::make_unique<VideoFrame>();

    while (videoActive || audioActive) {
        bool needVideo = false, needAudio = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                if (stop_) return;
                // Pictures stop at a full queue, sound at one second past the clock; with neither
                // wanted the thread sleeps until a frame is taken, the clock moves or a stop is
                // asked for.
                needVideo = videoActive && queue_.size() < kQueueFrames;
                needAudio = audioActive && audioTime < clock_.load() + kSoundLead;
                if (needVideo || needAudio) break;
                wake_.wait(lock);
            }
        }
        // When both are wanted, the stream that is behind goes first, and sound wins a tie.
        if (needAudio && (!needVideo || audioTime <= videoTime)) {
            AudioBlock block;
            if (!reader_->ReadAudio(block)) {
                audioActive = false;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    soundEnd_ = audioTime;
                }
                // Atomic, so the audio interface can ask from its Update without taking the clip's
                // lock.
                soundEnded_.store(true);
                continue;
            }
            // Sound before the time decoding started from is dropped.
            int skip = 0;
            if (block.time < target) {
                // With target 10.0, a block at 9.99 and 48000 Hz, 480 samples are skipped. The
                // 1e-9 keeps rounding noise from skipping one more, and the minimum covers a block
                // that lies wholly before the target.
                skip = static_cast<int>(std::min<double>(block.samples, std::ceil((target - block.time) * rate - 1e-9)));
            }
            if (sound_ && skip < block.samples) {
                float* channels[OggAVReader::kMaxChannels];
                const int count = std::min(reader_->GetChannels(), OggAVReader::kMaxChannels);
                for (int c = 0; c < count; ++c) channels[c] = block.channels[c] + skip;
                sound_->insertData(channels, block.samples - skip);
            }
            audioTime = std::max(target, block.time + static_cast<double>(block.samples) / rate);
            reader_->ConsumeAudio(block.samples);
            continue;
        }
        if (!reader_->ReadVideoFrame(*frame)) {
            videoActive = false;
            continue;
        }
        videoTime = frame->time;
        if (frame->time + kTimeSlack < target) continue;  // decoding forward to the seek target
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(frame));
        }
        // The old frame now belongs to the queue, so the next read needs a new one.
        frame = std::make_unique<VideoFrame>();
    }
    {
        // Reached only when both streams have run out; a stop returns earlier and leaves
        // decodeEnded_ false.
        std::lock_guard<std::mutex> lock(mutex_);
        decodeEnded_ = true;
        if (!hasAudio_) soundEnd_ = 0.0;
    }
    if (log_) log_("Decoded to the end of " + reader_->GetName());
}

void TheoraClip::UpdateTimer(float dt)
{
    timer_->Update(dt);
    clock_.store(timer_->GetTime());
    wake_.notify_one();
}

float TheoraClip::GetTime() const { return timer_->GetTime(); }

bool TheoraClip::FrontIsDue(float time) const
{
    // The slack matters for equal times: 0.04 as a float is slightly below 0.04 as a double, and
    // the frame would otherwise wait another update.
    return !queue_.empty() && queue_.front()->time <= static_cast<double>(time) + kTimeSlack;
}

// Drops late frames while the one behind is due too: with 0.00, 0.04 and 0.08 queued at time 0.05,
// it drops 0.00 and returns 0.04. The frame stays owned by the queue, so the pointer lasts until a
// later call removes it.
const VideoFrame* TheoraClip::GetNextFrame()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const float time = timer_->GetTime();
    bool dropped = false;
    while (queue_.size() >= 2 && queue_[1]->time <= static_cast<double>(time) + kTimeSlack) {
        queue_.pop_front();
        dropped = true;
    }
    if (dropped) wake_.notify_one();
    return FrontIsDue(time) ? queue_.front().get() : nullptr;
}

std::unique_ptr<VideoFrame> TheoraClip::PopFrame()
{
    std::unique_ptr<VideoFrame> frame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!FrontIsDue(timer_->GetTime())) return nullptr;
        frame = std::move(queue_.front());
        queue_.pop_front();
        // A frame at 9.96 with a period of 0.04 is shown until 10.0, and IsDone waits for that.
        shownUntil_ = std::max(shownUntil_, static_cast<float>(frame->time + period_));
    }
    wake_.notify_one();
    return frame;
}

// Moves the clock forward, never back, to the front frame, which stays queued. Returns when that
// frame ends; 0 means the queue is empty, so a real result is kept above 0.
float TheoraClip::AdvanceToNextFrame()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return 0.0f;
    const double time = queue_.front()->time;
    if (timer_->GetTime() < time) timer_->Seek(static_cast<float>(time));
    return static_cast<float>(std::max(time + period_, kTimeSlack));
}

void TheoraClip::Play() { timer_->Play(); }

void TheoraClip::Pause() { timer_->Pause(); }

bool TheoraClip::IsPaused() const { return timer_->IsPaused(); }

void TheoraClip::Seek(float seconds)
{
    StopThread();
    // NaN, infinite and negative times all become the start.
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        failed_ = false;
        shownUntil_ = seconds;
        soundEnd_ = seconds;
    }
    soundEnded_.store(false);
    // Needs the thread stopped, or old sound could still be pushed after the flush and counted as
    // new.
    if (sound_) sound_->Restart(seconds);
    timer_->Seek(seconds);
    // Decoding restarts from the beginning and Run discards everything before the target. If
    // rewinding fails no thread is started, and failed_ makes IsDone true so that nobody waits for
    // the clip.
    if (!reader_->Rewind()) {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        decodeEnded_ = true;
        return;
    }
    StartThread(seconds);
}

void TheoraClip::Restart() { Seek(0.0f); }

bool TheoraClip::HasDecodedAll() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return decodeEnded_;
}

bool TheoraClip::IsDone() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return true;
    if (!decodeEnded_ || !queue_.empty()) return false;
    const float time = timer_->GetTime();
    if (hasVideo_ && static_cast<double>(time) + kTimeSlack < shownUntil_) return false;
    if (!hasAudio_) return true;
    // With a stream the frames actually played decide; without one the clock has to reach the end
    // of the decoded sound.
    if (sound_ && sound_->HasStream()) return sound_->IsPlayedOut();
    return static_cast<double>(time) + kTimeSlack >= soundEnd_;
}

// ---- Manager ------------------------------------------------------------------------------------

TheoraVideoManager::TheoraVideoManager()
    : factory_(&AudioInterfaceFac::GetInstance()), appState_(&ReadApplicationState)
{
}

TheoraVideoManager::~TheoraVideoManager() { clips_.clear(); }

VideoClip* TheoraVideoManager::CreateClip(const std::string& path)
{
    std::unique_ptr<ByteSource> source = OpenFileSource(path);
    if (!source) return nullptr;
    auto reader = std::make_unique<OggAVReader>();
    if (!reader->Open(std::move(source), path)) return nullptr;
    const float duration = static_cast<float>(reader->ScanDuration());
    // Read here because the reader moves into the clip below and then belongs to its decode
    // thread.
    const bool sound = reader->HasAudio();
    const int channels = reader->GetChannels(), rate = reader->GetRate();
    std::string text = "Opened " + path;
    if (reader->HasVideo()) {
        const th_info& info = reader->GetVideoInfo();
        text += ": " + std::to_string(info.pic_width) + "x" + std::to_string(info.pic_height) + " at " +
                std::to_string(info.fps_numerator) + "/" + std::to_string(info.fps_denominator) + " fps";
    }
    if (sound) text += ", sound " + std::to_string(channels) + " ch at " + std::to_string(rate) + " Hz";

    auto clip = std::make_unique<TheoraClip>(std::move(reader), duration, log_);
    // Must come before Start, since AttachSound does nothing once the thread runs.
    if (sound && factory_) clip->AttachSound(factory_->CreateInstance(clip.get(), channels, rate));
    clip->Start();
    if (log_) log_(text);
    clips_.push_back(std::move(clip));
    // The manager keeps ownership; the pointer holds until DestroyClip, as growing the vector
    // moves only the owning pointers.
    return clips_.back().get();
}

// A pointer that is not in the list is ignored. Erasing joins the decode thread, so the call waits
// for the decoding step in progress.
void TheoraVideoManager::DestroyClip(VideoClip* clip)
{
    auto it = std::find_if(clips_.begin(), clips_.end(), [clip](const auto& c) { return c.get() == clip; });
    if (it != clips_.end()) clips_.erase(it);
}

void TheoraVideoManager::SetWorkerCount(int32_t count) { workers_ = std::max<int32_t>(count, 1); }

void TheoraVideoManager::Update(float dt)
{
    bool active = false;
    float volume = 1.0f;
    if (appState_) appState_(active, volume);
    // Published before the clocks advance, so that timers starting their streams see this frame's
    // state.
    OpenALStreamInterface::PublishAppState(active, volume);
    for (auto& clip : clips_) clip->UpdateTimer(dt);
}

std::string TheoraVideoManager::GetVersionText() const { return th_version_string(); }

void InstallVideoPlayer()
{
    video::SetManagerMaker([]() -> std::unique_ptr<VideoManager> { return std::make_unique<TheoraVideoManager>(); });
}

} // namespace audio
