// TheoraStream: a video as an image. It finds an Ogg Theora clip (or a sound-only Ogg file) by
// name in the video folders, opens it as a clip of the video kit (video_kit.h), hands each
// decoded frame to the texture code, loops or ends the clip with an event, gives up on a clip
// that shows no picture within 10 seconds, and keeps the kit's worker count in step with the
// number of open streams. An implementation (GLTheora) provides the texture operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"
#include "core/notify_event.h"
#include "graphics/image.h"
#include "graphics/video_kit.h"

class TheoraStream : public Image {
public:
    // One entry of the table of video files.
    struct StreamInfo {
        std::string name;  // file name without folder and extension
        std::string path;
        bool exists = false;
        int32_t openCount = 0;
    };

    // Seconds a clip may go without its first picture before it is given up.
    static constexpr float kFirstFrameLimit = 10.0f;

    // Registers the stream with the Graphics object, when there is one.
    TheoraStream();
    // Unregisters the stream and releases the clip.
    ~TheoraStream() override;

    // Finds the file by name (or path) and opens a clip of it. While the device cannot be used
    // the name is kept and the first usable Tick opens it (true then for any non-empty name).
    virtual bool Open(const std::string& name);
    // Image loading opens the clip.
    bool Load(const std::string& name) override { return Open(name); }
    // Per frame: deferred opening, the first-frame wait, frame upload, end and loop. Always true.
    bool Tick() override;
    bool Bind(int32_t stage) override { return true; }

    // Frees the clip and forgets the frame; the kit's worker count goes back to 1 when no stream
    // has a clip any more.
    virtual void ReleaseClip();
    // Makes the clip again from its file; after the first opening it resumes at the last time.
    virtual void Recreate();
    // A frame is present.
    virtual bool IsFrameReady() const { return frame_ != nullptr; }
    // The frame size in normalised screen units.
    virtual void GetScreenSize(math::Vec2& size) const;
    // Texture for the stored frame size and stride; false when it cannot be made.
    virtual bool CreateTexture() = 0;
    // Copies the current frame into the texture; true when the frame is ready to draw.
    virtual bool SynchTexture() = 0;
    virtual void ReleaseTexture() = 0;

    // Takes a decoded frame: a change of size or stride, or a texture dropped since the last
    // frame, remakes the texture; the frame becomes the current one and is copied into it.
    void SubmitFrame(std::unique_ptr<VideoFrame> frame);

    // No clip, or aborted, or the clip is done.
    bool IsFinished() const;
    // False without a clip; the time is kept within [0, duration]; a paused clip stays paused.
    bool Seek(float seconds);
    // Waits (sleeping the milliseconds between tries) until the clip has a frame.
    bool WaitForFrames(uint32_t milliseconds, int32_t tries);
    bool IsLooping() const { return loop_; }
    // The two further values are accepted and not used.
    void SetLoop(bool loop, float unused1 = 0.0f, float unused2 = 0.0f);
    bool IsPaused() const;
    void SetPaused(bool pause);
    float GetDuration() const { return duration_; }
    float GetLastTime() const { return lastTime_; }
    bool IsAborted() const { return aborted_; }
    bool IsSoundOnly() const { return soundOnly_; }
    bool IsWaitingForFirstFrame() const { return waitingForFirstFrame_; }
    const std::string& GetPendingName() const { return pendingName_; }
    const StreamInfo* GetStreamInfo() const { return streamInfo_; }
    // Fired with this stream at each end of the clip (and when it is given up).
    num::NotifyEvent<TheoraStream>& GetEndEvent() { return endEvent_; }

    // Advances the kit's clocks; once a frame, on the main thread.
    static void UpdateVideoManager(float dt);
    // Releases every registered stream's clip, then deletes the kit's manager.
    static void DestroyVideoManager();
    static VideoManager* GetVideoManager();
    // The kit's log messages: "VIDEO : " and the message, at COMMENT, with the log thread-safe.
    static void LogTheoraMsg(const std::string& message);

    // The table of video files: built on the first opening from video/, ce_video/ and distro/
    // under the data folder (a later folder replaces an earlier one's file of the same name).
    static void BuildStreamTable();
    // The entry for a name or a data path, or null (paths add an entry for their base name).
    static StreamInfo* FindStream(const std::string& name);
    // Tests: forget the table (it is built again on the next opening).
    static void ResetStreamTable();

    bool HasClip() const { return clip_ != nullptr; }
    VideoClip* GetClip() const { return clip_; }
    void SetClip(VideoClip* clip) { clip_ = clip; }
    const VideoFrame* GetFrame() const { return frame_.get(); }
    uint32_t GetStride() const { return stride_; }
    float GetUMax() const { return uMax_; }
    float GetVMax() const { return vMax_; }
    bool HasAlphaBeside() const { return alphaBeside_; }
    void SetAlphaBeside(bool on) { alphaBeside_ = on; }

protected:
    VideoClip* clip_ = nullptr;
    std::unique_ptr<VideoFrame> frame_;
    float uMax_ = 1.0f;
    float vMax_ = 1.0f;
    uint32_t stride_ = 0;  // luma row length of the frames
    bool alphaBeside_ = false;
    // The texture was dropped (clip released or recreated): the next frame makes it again even
    // when its size has not changed.
    bool remakeTexture_ = false;

private:
    StreamInfo* streamInfo_ = nullptr;
    num::NotifyEvent<TheoraStream> endEvent_;
    std::string pendingName_;
    float duration_ = 0.0f;
    float lastTime_ = 0.0f;
    double startTime_ = 0.0;
    bool loop_ = true;
    bool opened_ = false;
    bool waitingForFirstFrame_ = false;
    bool endNotified_ = false;
    bool endLogged_ = false;
    bool aborted_ = false;
    bool soundOnly_ = false;
};
