// An actor's spoken line: a framed text window pointing at the actor's dialog attach point,
// fading in and out, with a portrait left of the text and, for questions, a row of answers
// under it. The actor owns it, ticks, places and draws it, and deletes it once it is finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_autosize_window.h"
#include "ui/ui_sprite.h"

class Font;
class ImageCache;

namespace hst {

class HSTActor;
class HSTLevel;

class HSTDialogBubble {
public:
    static constexpr int32_t kSideLeft = 1;
    static constexpr int32_t kSideRight = 2;
    static constexpr int32_t kSideTopRight = 3;
    static constexpr int32_t kSideTopLeft = 4;
    // The answers a question line offers, as option keys.
    static constexpr const char* kAnswerOptions = "yes_txt|no_txt";
    static constexpr float kFadeTime = 0.4f;

    // One answer's place inside the options image, in screen units.
    struct OptionRect {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        float spare = 0.0f;
    };

    // "L", "R", "TR" or "TL" in any letter case ("RT" and "LT" too); anything else is the top.
    static int32_t SideFromName(const std::string& name);

    explicit HSTDialogBubble(HSTLevel* level);
    virtual ~HSTDialogBubble();
    HSTDialogBubble(const HSTDialogBubble&) = delete;
    HSTDialogBubble& operator=(const HSTDialogBubble&) = delete;

    // Prepares the line: text (or string-table key), style, seconds (-1 untimed), whether it asks
    // yes or no, a portrait and the tip side's name. False (logged) for an unknown style.
    virtual bool Init(HSTActor* actor, const std::u16string& text, const num::HashedName& style, int32_t seconds,
                      bool hasOptions, const std::string& picture, const std::string& sideName);
    // The actor's form: a duration not above 0 or holdOpen leave the line untimed; options are
    // "|"-separated string-table keys of the answers.
    virtual void Open(HSTActor* actor, const std::string& textKey, float duration, int32_t side,
                      const std::string& options, const std::string& image, bool holdOpen,
                      const num::HashedName& style);
    // Display time and fade.
    virtual void UpdateTimers(float frameTime);
    void Tick(float frameTime) { UpdateTimers(frameTime); }
    // Lays the window out again when the actor's dialog point moved on the screen; point is in
    // the level, noNode tells that the actor has no attach point there.
    void Place(const math::Vec2& point, bool noNode);
    virtual void Render(const math::Vec2& origin, float zoom);
    // The 1-based number of the answer under the screen point, 0 for none.
    virtual int32_t HitOption(const math::Vec2& point) const;
    // Lays the answers out in rows across the width and draws them into an image.
    virtual void CreateOptionsPanel(float width, float height);

    // The owner ends the line: it fades out and then finishes.
    void StartFadeOut();
    bool IsFinished() const { return finished_; }
    bool IsDone() const { return finished_; }

    int32_t GetSide() const { return side_; }
    // The line as shown (UTF-8).
    const std::string& GetText() const { return textUtf8_; }
    // The answers as shown (UTF-8).
    const std::vector<std::string>& GetOptions() const { return optionsUtf8_; }
    const std::string& GetImage() const { return pictureName_; }
    // The tip's screen position of the last layout.
    const math::Vec2& GetPlace() const { return position_; }
    const num::HashedName& GetStyle() const { return style_; }
    const HSTAutosizeWindow& GetWindow() const { return *window_; }
    // The window's height on the screen; 0 before it was laid out.
    float GetWindowHeight() const;
    const std::vector<OptionRect>& GetOptionRects() const { return optionRects_; }
    float GetOptionsHeight() const { return optionsHeight_; }
    // Where the options image and the answers' rectangles start.
    math::Vec2 GetOptionsCorner() const;

protected:
    bool finished_ = false;
    math::Vec2 position_;
    math::Vec2 lastPosition_;
    math::Counter display_;
    bool timed_ = false;
    math::Counter fade_;
    bool fadingIn_ = true;
    Font* optionFont_ = nullptr;
    HSTLevel* level_;
    float optionsHeight_ = 0.0f;
    bool hasOptions_ = false;
    std::u16string text_;
    std::string textUtf8_;
    num::HashedName style_;
    bool styleFound_ = false;
    float pictureOffset_ = 0.0f;
    float bottomOffset_ = 0.0f;
    int32_t optionsWidthPixels_ = 0;
    int32_t optionsHeightPixels_ = 0;
    ImageCache* optionsTarget_ = nullptr;
    std::vector<OptionRect> optionRects_;
    std::vector<std::u16string> optionTexts_;
    std::vector<std::string> optionsUtf8_;
    ui::UISprite picture_;
    std::string pictureName_;
    std::unique_ptr<HSTAutosizeWindow> window_;
    HSTActor* actor_ = nullptr;
    int32_t side_ = 0;
};

} // namespace hst
