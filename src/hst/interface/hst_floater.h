// Texts and score numbers rising from an actor ("+25", a tip, a combo word). Each text is drawn
// once, with a soft glow, into a small render target that then floats up for two seconds,
// fading in and out. Texts may wait in a queue and be released one at a time; a release pushes
// the texts already shown up to make room.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"

class Font;
class ImageCache;

namespace hst {

class HSTFloater {
public:
    static constexpr float kLife = 2.0f;
    static constexpr float kBumpTime = 0.25f;

    struct Text {
        // What was asked for: the text, its colours and the number after it.
        std::string text;
        num::ColorARGB colour = 0xFFFFFFFFu;
        num::ColorARGB outline = 0xFF000000u;
        int32_t amount = 0;
        // Top-left of the image on the screen.
        math::Vec2 position;
        math::Counter life{kLife};
        math::Counter bump;
        // Image width in screen units.
        float width = 0.0f;
        // How far a bump pushes the text up (times 0.6): its height and a margin.
        float speed = 0.0f;
        float alpha = 0.0f;
        ImageCache* image = nullptr;
        int32_t imageWidth = 0;
        int32_t imageHeight = 0;
    };

    // The lines a text is shown in: a space ends a line of at least four letters (unless a "!"
    // follows), a word that grows past four letters starts a line of its own.
    static std::vector<std::u16string> SplitLines(const std::u16string& text);

    HSTFloater() = default;
    virtual ~HSTFloater();
    HSTFloater(const HSTFloater&) = delete;
    HSTFloater& operator=(const HSTFloater&) = delete;

    virtual void Tick(float frameTime);
    // Both arguments are ignored: the owner sets position first.
    virtual void Render(const math::Vec2& unusedOffset, float unusedZoom);
    // A number above 0 is shown after the text as "+number". outline 0: the text colour darkened.
    // queued: waits until PopText.
    virtual void AddText(const std::string& text, num::ColorARGB colour, int32_t number, bool queued,
                         num::ColorARGB outline);
    // "storyfont2", else the default font.
    virtual Font* GetFont();
    // Restarts every text's push-up and moves overlapping texts apart.
    virtual void Bump(Text* unused);
    // Fade and rise of one text.
    virtual void UpdateText(Text& text, float frameTime);

    // The oldest queued text joins the shown ones.
    void PopText();
    void ClearAll();

    // Shown texts, oldest first.
    const std::vector<Text>& GetTexts() const { return texts_; }
    const std::vector<Text>& GetQueued() const { return queued_; }

    // The point above which new texts are centred.
    math::Vec2 position;

protected:
    std::vector<Text> texts_;
    std::vector<Text> queued_;
};

} // namespace hst
