// Our video player: each clip decodes on a thread of its own into a small queue of frames and
// hands its sound to its audio interface (stream_interface.h); the main thread takes the frames
// that are due by the clip's clock. The manager makes the clips and advances their clocks; it is
// installed as the renderer's video kit at start-up (InstallVideoPlayer).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/ogg_av_reader.h"
#include "audio/stream_interface.h"
#include "graphics/video_kit.h"

namespace audio {

class TheoraClip : public VideoClip {
public:
    // Decoded frames waiting to be shown.
    static constexpr size_t kQueueFrames = 4;
    // How far the decoded sound runs ahead of the clock.
    static constexpr double kSoundLead = 1.0;

    // Takes an opened reader; decoding starts with Start.
    TheoraClip(std::unique_ptr<OggAVReader> reader, float duration, VideoManager::LogCallback log);
    // Stops and joins the decode thread, then frees the sound stream and the interface.
    ~TheoraClip() override;

    // The clip's sound goes to this interface (it installs its timer itself).
    void AttachSound(std::unique_ptr<VideoAudioInterface> sound);
    // Starts decoding from the beginning.
    void Start();
    // Advances the clock (main thread).
    void UpdateTimer(float dt);
    // The timer the clock reads; null restores the clip's own.
    void SetTimer(VideoTimer* timer);
    // The decode thread has reached the end of the sound.
    bool IsSoundEnded() const { return soundEnded_.load(); }
    VideoAudioInterface* GetSound() const { return sound_.get(); }
    bool HasVideo() const { return hasVideo_; }
    bool HasAudio() const { return hasAudio_; }
    // The decode thread has read everything it will read (until the next seek).
    bool HasDecodedAll() const;

    uint32_t GetWidth() const override { return width_; }
    uint32_t GetHeight() const override { return height_; }
    uint32_t GetStride() const override { return stride_; }
    float GetDuration() const override { return duration_; }
    float GetTime() const override;
    const VideoFrame* GetNextFrame() override;
    std::unique_ptr<VideoFrame> PopFrame() override;
    float AdvanceToNextFrame() override;
    void Play() override;
    void Pause() override;
    bool IsPaused() const override;
    void Seek(float seconds) override;
    void Restart() override;
    bool IsDone() const override;

private:
    void StartThread(float target);
    void StopThread();
    void Run(double target);
    // The front frame is due by the clock (lock held).
    bool FrontIsDue(float time) const;

    std::unique_ptr<OggAVReader> reader_;
    std::unique_ptr<VideoAudioInterface> sound_;
    VideoManager::LogCallback log_;
    VideoTimer ownTimer_;
    VideoTimer* timer_ = &ownTimer_;
    float duration_ = 0.0f;
    double period_ = 0.0;
    uint32_t width_ = 0, height_ = 0, stride_ = 0;
    bool hasVideo_ = false;
    bool hasAudio_ = false;

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<VideoFrame>> queue_;
    bool stop_ = false;
    bool decodeEnded_ = false;
    bool failed_ = false;
    double soundEnd_ = 0.0;       // end of the decoded sound
    float shownUntil_ = 0.0f;     // end of the last frame taken
    std::atomic<double> clock_{0.0};
    std::atomic<bool> soundEnded_{false};
};

class TheoraVideoManager : public VideoManager {
public:
    // Reads whether the window is active and the sound volume 0..1 for the frame.
    using AppStateReader = void (*)(bool& active, float& volume);

    TheoraVideoManager();
    // Destroys the clips that are left.
    ~TheoraVideoManager() override;

    VideoClip* CreateClip(const std::string& path) override;
    void DestroyClip(VideoClip* clip) override;
    int32_t GetWorkerCount() const override { return workers_; }
    void SetWorkerCount(int32_t count) override;
    // Publishes the window's state for the sound, then advances every clip's clock.
    void Update(float dt) override;
    std::string GetVersionText() const override;
    void SetLogCallback(LogCallback callback) override { log_ = callback; }

    // Clips with sound get their interface here (the process-wide factory by default).
    void SetAudioInterfaceFactory(AudioInterfaceFac* factory) { factory_ = factory; }
    // The window state comes from here (the application by default).
    void SetAppStateReader(AppStateReader reader) { appState_ = reader; }
    size_t GetClipCount() const { return clips_.size(); }

private:
    std::vector<std::unique_ptr<TheoraClip>> clips_;
    AudioInterfaceFac* factory_;
    AppStateReader appState_;
    LogCallback log_ = nullptr;
    int32_t workers_ = 1;
};

// Installs the player as the renderer's video kit.
void InstallVideoPlayer();

} // namespace audio
