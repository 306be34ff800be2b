// The banner: a rotating picture banner. It shows its pictures one after another, each for five
// seconds, and brings the next one in through a one-second fade chosen at random (or by the
// picture's own fade name). Pictures still fading in are drawn over the older ones. With
// "ForceOnTop" it draws itself in the UI's overlay pass instead, above other panels.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace vfx {
class Fade;
}

namespace ui {

class UIBannerWidget : public UIWidget {
public:
    static constexpr float kDisplayTime = 5.0f;
    static constexpr float kTransitionTime = 1.0f;
    // The counts every fade of the banner is made with.
    static constexpr int32_t kFadeColumns = 8;
    static constexpr int32_t kFadeRows = 6;
    // Finished transitions kept under the newest ones.
    static constexpr size_t kKeptTransitions = 2;

    struct Image {
        std::string imageName;
        std::string transitionName;  // empty: random
    };

    // One picture on its way in (or in place).
    struct Transition {
        Transition();
        ~Transition();
        Transition(Transition&&) noexcept;
        Transition& operator=(Transition&&) noexcept;

        std::unique_ptr<UISprite> sprite;
        math::Counter timer;
        std::unique_ptr<vfx::Fade> fade;
    };

    UIBannerWidget(UIWidget* parent, const std::string& name);
    ~UIBannerWidget() override;

    bool Load(const script::LuaObject& table) override;
    // Writes "Partsys" (when read), "ForceOnTop" and the picture names as "Images".
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void RenderOverlay() override;
    // Same parent, name and base fields; no pictures.
    UIWidget* Clone() override;

    // The named fade; "Random", an unknown name or one without a creator gives a random one.
    std::unique_ptr<vfx::Fade> MakeFade(const std::string& name) const;
    // Starts the transition to the picture index (modulo the count); -1 without pictures, the
    // index itself when it is already current. The fade is the given name, else the picture's
    // own, else random. Immediate: the transition counts as finished at once.
    int32_t ShowImage(int32_t index, bool immediate, const std::string& fadeName = std::string());
    // Replaces the pictures: the first is shown at once and the second starts coming in.
    void SetImages(const std::vector<Image>& images);
    // Every transition from the oldest to the newest, each through its fade.
    void DrawTransitions();

    const std::vector<Image>& GetImages() const { return images_; }
    int32_t GetCurrentImage() const { return currentImage_; }
    const std::deque<Transition>& GetTransitions() const { return transitions_; }
    const math::Counter& GetDisplayTimer() const { return displayTimer_; }
    bool GetForceOnTop() const { return forceOnTop_; }
    void SetForceOnTop(bool on) { forceOnTop_ = on; }
    bool GetAutoAdvance() const { return autoAdvance_; }
    void SetAutoAdvance(bool on) { autoAdvance_ = on; }
    float GetTransitionTime() const { return transitionTime_; }

private:
    bool forceOnTop_ = false;
    std::string partsys_;
    std::vector<Image> images_;
    int32_t currentImage_ = -1;
    std::deque<Transition> transitions_;
    float transitionTime_ = kTransitionTime;
    int32_t fadeColumns_ = kFadeColumns;
    int32_t fadeRows_ = kFadeRows;
    bool autoAdvance_ = true;
    math::Counter displayTimer_{kDisplayTime};
};

}  // namespace ui
