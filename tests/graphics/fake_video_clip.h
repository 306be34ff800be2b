// A clip of the video kit that always has a frame to come and never decodes one: tests size it,
// end it at will and read whether its stream played, paused or restarted it.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/video_kit.h"

class FakeVideoClip : public VideoClip {
public:
    uint32_t GetWidth() const override { return width; }
    uint32_t GetHeight() const override { return height; }
    uint32_t GetStride() const override { return width; }
    float GetDuration() const override { return 10.0f; }
    float GetTime() const override { return 0.0f; }
    const VideoFrame* GetNextFrame() override { return nullptr; }
    std::unique_ptr<VideoFrame> PopFrame() override { return nullptr; }
    float AdvanceToNextFrame() override { return 0.04f; }
    void Play() override { paused = false; }
    void Pause() override { paused = true; }
    bool IsPaused() const override { return paused; }
    void Seek(float) override {}
    void Restart() override
    {
        done = false;
        ++restarts;
    }
    bool IsDone() const override { return done; }

    uint32_t width = 0, height = 0;
    bool paused = false, done = false;
    int restarts = 0;
};
