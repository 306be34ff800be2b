// The game's new-profile popup "create_profile": the framework's picture and difficulty choice
// with the game's buttons, difficulty groups, a picture chosen by a press (with its sound), the
// chosen picture lit and the others greyed, and the selector pulsing as on the main menu.
#pragma once

#include <cstdint>
#include <string>

#include "hst/interface/hst_profile_ui.h"

class ZELProfileUI : public hst::HSTProfileUI {
public:
    static constexpr const char* kPanelName = "create_profile";
    static constexpr const char* kSelector = "selector_widget";
    static constexpr num::ColorARGB kChosenColour = 0xFFFFFFFFu;
    static constexpr num::ColorARGB kOtherColour = 0xFFAFAFAFu;

    ZELProfileUI() = default;

    void Update(float frameTime) override;
    void Show() override;
    std::string GetPanelName() const override { return kPanelName; }
    std::string GetUsedPictureShader() const override { return "ZELDesaturate"; }

    // A press on a picture: its sound, the choice, and the pulse from the start.
    void OnPicturePressed(ui::UIWidget* picture);

    // The selector's pulse: the phase runs once in 4/3 s; alpha 155 + 100 cos(2 pi phase).
    static void PulseSelector(ui::UIWidget* selector, float& phase, float dt);
    float GetSelectorPhase() const { return selectorPhase_; }

protected:
    virtual void PlayPictureSound(const std::string& sound);

private:
    void ColourPictures() const;
    void PlaceOkButton(bool besideCancel);

    float selectorPhase_ = 0.0f;
};
