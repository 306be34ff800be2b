// A bar that shows a value between 0 and 1: an "empty" picture over the whole rectangle and a
// "full" picture over the filled part, cut horizontally or vertically, faded, both, or wiped
// like a clock hand. The shown value can follow a new value at a fixed speed.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_widget.h"

namespace ui {

class UIProgress : public UIWidget {
public:
    enum FillType : int32_t {
        FILL_HORZ = 0,
        FILL_VERT = 1,
        FILL_FADE = 2,
        FILL_FADE_HORZ = 3,
        FILL_FADE_VERT = 4,
        FILL_CLOCK = 5,
    };

    // The full picture lives in state sprite 3, the empty one in 4.
    static constexpr int32_t kFullSprite = 3;
    static constexpr int32_t kEmptySprite = 4;

    // "horz" for any number outside 0..5.
    static const char* GetFillTypeName(int32_t type);
    // Case-insensitive; 0 ("horz") for a word that names no fill type.
    static int32_t ParseFillType(const std::string& word);

    UIProgress(UIWidget* parent, const std::string& name);
    ~UIProgress() override;

    bool Load(const script::LuaObject& table) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void SetColor(float r, float g, float b, float a) override;
    UIWidget* Clone() override;
    bool SaveProperties(script::WriteLua& writer) override;
    void OnAppSetProgress(float value) override;

    // Clamped to 0..1. With a positive speed and no jump only the target moves; Update brings
    // the shown value there.
    void SetProgress(float value, bool jump);
    float GetProgress() const { return progress_; }
    float GetTargetProgress() const { return target_; }
    int32_t GetFillType() const { return fillType_; }
    // Numbers outside 0..5 become "horz".
    void SetFillType(int32_t type);
    bool GetFlipped() const { return flipped_; }
    void SetFlipped(bool on) { flipped_ = on; }
    bool GetFlipFade() const { return flipFade_; }
    void SetFlipFade(bool on) { flipFade_ = on; }
    bool GetSlideFill() const { return slideFill_; }
    void SetSlideFill(bool on) { slideFill_ = on; }
    // Progress units per second; 0 or less makes the shown value jump.
    float GetSpeed() const { return speed_; }
    void SetSpeed(float unitsPerSecond) { speed_ = unitsPerSecond; }
    num::ColorARGB GetFullColor() const { return fullColour_; }
    num::ColorARGB GetEmptyColor() const { return emptyColour_; }
    // An image (or sprite-set) name for the full or empty picture; "" empties it.
    void SetFullImage(const std::string& name);
    void SetEmptyImage(const std::string& name);

private:
    void SetupSprite(int32_t index, const std::string& name);
    void RenderClock();
    void RenderCut(float p);
    void RenderTextAndChildren(bool force);

    int32_t fillType_ = FILL_HORZ;
    float progress_ = 0.0f;
    bool flipped_ = false;
    bool flipFade_ = false;
    num::ColorARGB fullColour_ = 0xFFFFFFFFu;
    num::ColorARGB emptyColour_ = 0xFFFFFFFFu;
    float clockStart_ = 0.0f;
    float speed_ = -1.0f;
    float target_ = 0.0f;
    bool slideFill_ = false;
};

}  // namespace ui
