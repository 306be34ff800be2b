// The "endlevel" screen: the score counts up to the final score over five seconds as the star
// bar fills (from 0; a challenge's single goal from what its empty bar reads), a star effect pops as each goal is passed and the star cash flows into the
// bank; then the win or defeat picture and the buttons to continue, replay or leave to the map.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_easing.h"
#include "hst/interface/hst_popup.h"

namespace ui {
class UIProgress;
}

namespace hst {

class HSTEndLevelUI : public HSTPopup {
public:
    static constexpr float kCountUpSeconds = 5.0f;
    static constexpr float kPulseSeconds = 0.25f;
    // Added to the font scale of the counting texts at the top of a pulse.
    static constexpr float kPulseScale = 0.3f;

    explicit HSTEndLevelUI(HSTLevel* level) : HSTPopup(level, false, false, true) {}

    // Counts up while open.
    void Update(float frameTime) override;
    void Show() override;
    std::string GetPanelName() const override { return "endlevel"; }
    virtual void UpdateStars(int32_t displayed);
    virtual void UpdateTexts(int32_t displayed);
    // The effect of a star goal passed (1 to 3) at its star widget.
    virtual void OnStarReached(int32_t star, ui::UIWidget* widget);
    // Once, when the count-up is over: sounds, the result's picture and the buttons.
    virtual void FinishCountUp();

    // The owner's answers: replay after a defeat, continue after a win (and the map button).
    void SetCallbacks(const Delegate& onReplay, const Delegate& onContinue)
    {
        onReplay_ = onReplay;
        onContinue_ = onContinue;
    }
    // Closes the screen, then continues after a win or replays after a defeat.
    void OnExit(int32_t event, ui::UIWidget* widget);
    // Continues without closing the screen itself.
    void OnMap(int32_t event, ui::UIWidget* widget);

    bool IsWon() const { return won_; }
    int32_t GetFinalScore() const { return finalScore_; }
    int32_t GetLastShownScore() const { return lastShownScore_; }
    int32_t GetFullBarScore() const { return fullBarScore_; }
    float GetFinalFraction() const { return finalFraction_; }
    float GetOverflowProgress() const { return overflowProgress_; }
    bool IsMouseFound() const { return mouseFound_; }
    const math::Counter& GetCountUp() const { return countUp_; }

protected:
    // The bar of stars at the level's star goals; false when a part of it is missing.
    bool GetBar(ui::UIProgress*& bar, ui::UIWidget* (&stars)[3]) const;
    int32_t BarScore(float fraction) const;
    // The pulse rides on the scale the widget has right after its text was set; the scale is
    // set back first, so a widget that does not refit its text keeps no earlier pulse.
    void SetPulsedText(const std::string& widget, const std::string& text, float baseScale, float pulse) const;

    math::Counter countUp_{kCountUpSeconds};
    math::Counter pulse_{kPulseSeconds};
    bool won_ = false;
    Delegate onReplay_;
    Delegate onContinue_;
    int32_t starScores_[3] = {};
    int32_t finalScore_ = 0;
    int32_t lastShownScore_ = 0;
    int32_t fullBarScore_ = 0;
    float finalFraction_ = 0.0f;
    float overflowProgress_ = 0.0f;
    float scoreTextScale_ = 1.0f;
    float earnedTextScale_ = 1.0f;
    bool mouseFound_ = false;
    bool challenge_ = false;
    // The star cash paid at the end of the level and the bank balance before it.
    int32_t starCash_ = 0;
    int32_t balanceBefore_ = 0;
};

} // namespace hst
