// The video kit as the renderer sees it: a clip that hands out decoded frames on the main thread,
// and the manager that makes clips and advances their clocks. The player itself lives in the
// audio layer (it owns the sound) and installs its manager's maker at start-up; without one no
// clip can be made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One plane of a decoded picture: 8-bit samples, rows top-down, stride in bytes.
struct VideoPlane {
    const uint8_t* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
};

// One decoded frame: its Y', Cb and Cr planes (4:2:0, 4:2:2 or 4:4:4, told apart by the plane
// sizes), the picture's place inside the coded frame, and the clip time it shows from.
struct VideoFrame {
    VideoPlane planes[3];
    uint32_t pictureX = 0;
    uint32_t pictureY = 0;
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    double time = 0.0;
    // Holds the bytes the planes point into.
    std::vector<uint8_t> storage;

    // The planes are present, the chroma planes are the luma plane divided by 1 or 2 each way,
    // every row fits its stride, and the picture lies inside the luma plane.
    bool IsConsistent() const;
};

// A clip of the kit; made and destroyed by the manager, used on the main thread.
class VideoClip {
public:
    virtual ~VideoClip() = default;

    // Picture size in pixels and the row length of its frames' luma plane.
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual uint32_t GetStride() const = 0;
    // Seconds, from the file's last granule position.
    virtual float GetDuration() const = 0;
    // The clip's clock.
    virtual float GetTime() const = 0;

    // The newest queued frame that is due by the clock, older due frames being dropped; null
    // when none is due.
    virtual const VideoFrame* GetNextFrame() = 0;
    // Takes the frame GetNextFrame answered out of the queue (null when there is none).
    virtual std::unique_ptr<VideoFrame> PopFrame() = 0;
    // Moves the clock on to the first queued frame; answers that frame's end time (above 0), or
    // 0 when no frame is queued yet.
    virtual float AdvanceToNextFrame() = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual bool IsPaused() const = 0;
    // Decodes again from the first frame at or after the time.
    virtual void Seek(float seconds) = 0;
    // Starts over from the beginning.
    virtual void Restart() = 0;
    // The last frame has been shown and the sound has played out (or the file ended early).
    virtual bool IsDone() const = 0;
};

class VideoManager {
public:
    using LogCallback = void (*)(const std::string& message);

    virtual ~VideoManager() = default;
    // A new clip reading the file at the path, or null (the reason is logged). The manager keeps
    // it until DestroyClip or its own destruction.
    virtual VideoClip* CreateClip(const std::string& path) = 0;
    virtual void DestroyClip(VideoClip* clip) = 0;
    // Decoding worker threads asked for (each clip decodes on a thread of its own; the count is
    // kept and reported).
    virtual int32_t GetWorkerCount() const = 0;
    virtual void SetWorkerCount(int32_t count) = 0;
    // Advances every clip's clock by dt seconds (main thread, once a frame).
    virtual void Update(float dt) = 0;
    virtual std::string GetVersionText() const = 0;
    // Informational messages of the kit, possibly from its threads.
    virtual void SetLogCallback(LogCallback callback) = 0;
};

namespace video {

using ManagerMaker = std::unique_ptr<VideoManager> (*)();

// The maker the player installs at start-up; null (the default) means no video playback.
void SetManagerMaker(ManagerMaker maker);
ManagerMaker GetManagerMaker();

} // namespace video
