// The new-profile screen: profiles carry no typed name, so the player picks one of five
// pictures (those other profiles use are greyed out) and a difficulty, and the profile is
// stored under an automatic name.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_popup.h"

namespace hst {

class HSTProfileUI : public HSTPopup {
public:
    static constexpr int32_t kPictureCount = 5;
    static constexpr float kPulseSeconds = 1.5f;

    HSTProfileUI() : HSTPopup(nullptr, false, false, true) {}

    // Called after OK or after a permitted Cancel.
    void SetDoneDelegate(const Delegate& onDone) { onDone_ = onDone; }

    // The selector's opacity pulses once every kPulseSeconds.
    void Update(float frameTime) override;
    void Show() override;
    std::string GetPanelName() const override { return "selectprofilepic"; }
    virtual std::string GetUsedPictureShader() const { return "desaturate"; }
    // Adds the profile; when the store refuses it, says so and changes nothing.
    virtual void OnOK(int32_t event, ui::UIWidget* widget);
    // Without any profile the screen stays and asks for one.
    virtual void OnCancel(int32_t event, ui::UIWidget* widget);
    virtual void OnPicture(int32_t event, ui::UIWidget* widget);
    virtual void OnDifficulty(int32_t event, ui::UIWidget* widget);

    int32_t GetSelectedPicture() const { return selected_; }
    int32_t GetChosenDifficulty() const { return difficulty_; }
    const math::Vec2& GetSelectorOffset() const { return selectorOffset_; }

private:
    void PlaceSelector(const ui::UIWidget* picture) const;
    void CloseAndAnswer(int32_t event, ui::UIWidget* widget);

    Delegate onDone_;
    int32_t selected_ = 0;
    int32_t difficulty_ = 1;
    math::Vec2 selectorOffset_;
    math::Counter pulse_{kPulseSeconds};
};

} // namespace hst
