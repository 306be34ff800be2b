// The panel widget: a container that draws only its children, and that can play a UI animation
// borrowed from the cutscene entry cache when it is shown (intro) and hidden (exit). While an
// animation plays, an optional background widget is drawn over the whole screen, fading in with
// the intro and out with the exit.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_widget.h"

namespace cutscene {
class UICutscene;
}

namespace ui {

class UIPanelWidget : public UIWidget {
public:
    enum Mode : int32_t {
        MODE_INTRO = 0,
        MODE_EXIT = 1,
        MODE_NONE = 2,
    };

    UIPanelWidget(UIWidget* parent, const std::string& name);
    // Gives a borrowed animation back to the cache.
    ~UIPanelWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    // Plays the intro when hidden; plays the exit when visible.
    void Show() override;
    void Hide() override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void RenderOverlay() override;
    bool HasMovers() const override;
    UIWidget* Clone() override;

    // Borrows the "uianim" entry of that name and plays it; without one, only the visibility
    // changes (visible unless mode is exit). Nothing while an animation is held.
    void PlayAnimation(const std::string& name, int32_t mode);

    cutscene::UICutscene* GetAnimation() const { return animation_; }
    int32_t GetMode() const { return mode_; }
    const std::string& GetIntroAnim() const { return introAnim_; }
    void SetIntroAnim(const std::string& name) { introAnim_ = name; }
    const std::string& GetExitAnim() const { return exitAnim_; }
    void SetExitAnim(const std::string& name) { exitAnim_ = name; }
    const std::string& GetAnimBackgroundWidget() const { return backgroundWidget_; }
    void SetAnimBackgroundWidget(const std::string& name) { backgroundWidget_ = name; }

private:
    // The background widget over the whole screen, then the animation.
    void RenderAnimation();
    // Gives the animation back to the cache and forgets it.
    void ReleaseAnimation();

    cutscene::UICutscene* animation_ = nullptr;
    int32_t mode_ = MODE_NONE;
    std::string introAnim_;
    std::string exitAnim_;
    std::string backgroundWidget_;
};

} // namespace ui
