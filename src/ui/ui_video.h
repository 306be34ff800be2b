// UIVideoWidget: shows a video cutscene inside a panel, a video per mouse state, placed at one
// of several reference points, or a set of videos played one after another in random order
// with a pause between them. The videos are entries borrowed from the cutscene entry cache.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_widget.h"

namespace cutscene {
class Video;
}

namespace ui {

class UIVideoWidget : public UIWidget {
public:
    static constexpr int32_t kStateCount = 3;

    UIVideoWidget(UIWidget* parent, const std::string& name);
    ~UIVideoWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void LoadImages(bool recursive) override;
    void ReleaseCache(bool destroy) override;
    // The device went away: a shown video comes back at the frame it had reached.
    void OnReloadResources() override;
    bool HasStateImage(int32_t index) const override;
    UIWidget* Clone() override;

    // Gives the held video back and borrows the one of the mouse state.
    void LoadVideo(int32_t state);
    // Every state shows this video from now on.
    void SetVideo(const std::string& name);
    void StopVideo();
    static bool IsFinished(const cutscene::Video& video);

    cutscene::Video* GetVideo() const { return video_; }
    const std::string& GetVideoName(int32_t state) const { return names_[static_cast<size_t>(state)]; }
    bool HasLoadFailed(int32_t state) const { return loadFailed_[static_cast<size_t>(state)]; }
    const std::vector<std::string>& GetAnimSet() const { return animSet_; }
    const math::Counter& GetDelay() const { return delay_; }
    bool IsLooping() const { return looping_; }
    float GetVideoScale() const { return videoScale_; }

private:
    int32_t CurrentState() const;
    void ReleaseVideo();

    cutscene::Video* video_ = nullptr;
    std::array<std::string, kStateCount> names_;
    math::Counter delay_{1.0f};
    std::vector<std::string> animSet_;
    bool renderAtPos_ = false;
    bool renderAtRefPos_ = false;
    bool renderAtCenterPos_ = false;
    bool renderUsingCenter_ = false;
    bool looping_ = true;
    math::Vec2 refPos_{0.0f, 0.0f};
    float videoScale_ = 1.0f;
    std::array<bool, kStateCount> loadFailed_{};
};

} // namespace ui
