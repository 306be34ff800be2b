// Video cutscenes as the boot splash sees them: a timed, keyframed scene drawn as one picture,
// and the process-wide cache that lends them out by name. Until the cutscene subsystem is in,
// the installed cache is a null one that has no videos; tests install recording caches through
// Install.
#pragma once

#include <cstdint>
#include <string>

#include "core/installable.h"
#include "core/math_vector.h"

namespace cutscene {

class Video {
public:
    Video() = default;
    virtual ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // Advances the elapsed time by dt (0 holds the current frame).
    virtual void Tick(float dt, uint32_t flags);
    // Draws the current frame at the position and scale.
    virtual void Render(const math::Vec2& position, float scale);
    virtual void SetColor(const math::Vec4& color) { color_ = color; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int32_t GetFrameCount() const { return frameCount_; }
    float GetElapsed() const { return elapsed_; }
    float GetFrameTime() const { return frameTime_; }
    const math::Vec4& GetColor() const { return color_; }

    bool flip = false;
    bool looping = false;
    math::Vec2 position{0.0f, 0.0f};
    float scale = 1.0f;

protected:
    std::string name_;
    math::Vec4 color_{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t frameCount_ = 0;
    float elapsed_ = 0.0f;
    float frameTime_ = 1.0f / 30.0f;
};

// The process-wide lender of video cutscenes.
class VideoCache : public num::Installable<VideoCache> {
public:
    virtual ~VideoCache();

    // The video of that name, loaded on first use; null when there is none. The null cache
    // has none.
    virtual Video* GetVideo(const std::string& name);
    // Gives a borrowed video back.
    virtual void ReleaseVideo(Video* video);
};

} // namespace cutscene
