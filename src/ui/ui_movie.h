// The movie widget: plays one Theora clip inside its rectangle, keeping the clip's proportions
// (a narrower clip gets empty bands left and right, a wider one is cropped at the sides). When
// a clip that does not loop ends, the widget fires clip_ended and lets the clip go. It draws
// the clip and its children only, never its own state image or text.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_vector.h"
#include "ui/ui_widget.h"

class TheoraStream;

namespace ui {

// Where a video frame of clipWidth x clipHeight pixels is drawn inside a widget of the given
// size (normalised units) on the current screen, keeping the frame's proportions at the
// widget's height: a narrower frame is centred with bands at the sides, a wider one is cropped
// equally left and right. Proportions within the tolerance stretch over the whole widget.
struct VideoFit {
    math::Vec2 uv0{0.0f, 0.0f};  // texture corners of the drawn part
    math::Vec2 uv1{1.0f, 1.0f};
    math::Vec2 offset{0.0f, 0.0f};  // from the widget's top-left corner
    math::Vec2 size{0.0f, 0.0f};
};
// uvMax: the texture coordinates of the frame's far corner.
VideoFit FitVideoFrame(uint32_t clipWidth, uint32_t clipHeight, const math::Vec2& uvMax, const math::Vec2& widgetSize,
                       float tolerance);

class UIMovieWidget : public UIWidget {
public:
    // The first-frame wait of Open: tries of this many milliseconds each.
    static constexpr uint32_t kFrameWaitMs = 10;
    static constexpr int32_t kFrameWaitTries = 25;
    // Clip and widget proportions closer than this are taken as equal (the clip is stretched).
    static constexpr float kAspectTolerance = 0.05f;

    UIMovieWidget(UIWidget* parent, const std::string& name);
    ~UIMovieWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    UIWidget* Clone() override;

    // Drops the held clip and opens the named one; false when the device makes no video image.
    bool Open(const std::string& name);
    // Drops the held clip (nothing is fired).
    void CloseClip();

    TheoraStream* GetClip() const { return clip_; }
    // The name the held clip was opened with; empty without a clip.
    const std::string& GetClipName() const { return clipName_; }
    const math::Vec2& GetUV0() const { return uv0_; }
    const math::Vec2& GetUVMax() const { return uvMax_; }
    const math::Vec2& GetDrawOffset() const { return drawOffset_; }
    const math::Vec2& GetDrawSize() const { return drawSize_; }

private:
    // Texture rectangle, draw offset and draw size for the held clip and the widget's size.
    void FitClip();

    TheoraStream* clip_ = nullptr;  // owned
    std::string clipName_;          // as given to Open, for saving
    // clip_ended was fired for the held clip's present end: a looping clip that its stream gave
    // up on stays finished, and its end is told once, not on every frame.
    bool endReported_ = false;
    math::Vec2 uv0_{0.0f, 0.0f};
    math::Vec2 uvMax_{1.0f, 1.0f};
    math::Vec2 drawOffset_{0.0f, 0.0f};
    math::Vec2 drawSize_{0.0f, 0.0f};
};

}  // namespace ui
