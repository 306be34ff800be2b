// The salon's floating texts: short messages and "+n" score gains rising over the level. Each
// is rendered once, with a colour gradient and two fonts, into a render target from the pool;
// then it pops in, rises for two seconds and fades out. Texts in quick succession grow. Every
// actor has its own floater, but the client at the till and the stylist beside her share one
// spot on the screen: a new text moves the texts of every floater it would cover up, at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hst/interface/hst_floater.h"

class Font;

class ZELFloater : public hst::HSTFloater {
public:
    static constexpr size_t kMaxShown = 8;
    static constexpr int32_t kMaxLines = 3;
    // Neighbouring words this short together share a line.
    static constexpr size_t kJoinLength = 7;
    static constexpr float kSizeStep = 0.25f;
    static constexpr float kMaxSizeFactor = 2.5f;

    // The pop-in draws a text up to this much larger about its centre.
    static constexpr float kMaxPopScale = 1.25f;

    ZELFloater();
    ~ZELFloater() override;

    // The lines of a text: words split at blanks (a blank before "!" binds), short neighbours
    // joined, at most three lines, "&" shown as a blank.
    static std::vector<std::u16string> BreakLines(const std::u16string& text);
    // The pop-in and fade-out scale at life progress p.
    static math::Vec2 PopScale(float progress);
    // Where texts may draw: the salon's picture under the current level's view (as the order
    // bubbles), else the window.
    static void GetSpace(math::Vec2& outMin, math::Vec2& outMax);
    // A new text's top-left corner moved so that the text and its rise stay in that space.
    static math::Vec2 KeepRiseInside(const math::Vec2& at, const math::Vec2& size, const math::Vec2& spaceMin,
                                     const math::Vec2& spaceMax);
    // Where a text draws now: popped about its centre, inside that space.
    static void GetDrawnRect(const Text& text, math::Vec2& at, math::Vec2& drawn);

    void Render(const math::Vec2& unusedOffset, float unusedZoom) override;
    // colour: 0xRRGGBB. queued texts wait for PopText and are not arranged.
    void AddText(const std::string& text, num::ColorARGB colour, int32_t number, bool queued,
                 num::ColorARGB unusedOutline) override;
    // "FloatingText", else the default font.
    Font* GetFont() override;
    // "FloatingNumber", else the default font.
    Font* GetNumberFont();
    // Makes room for the new text: beyond eight shown the oldest expire; the texts of every
    // floater that it, or a text moved for it, would cover over their remaining lives move up.
    void Bump(Text* added) override;
    // The rectangle (left, top, right, bottom) a text may draw in over the rest of its life, as
    // it stands now: popped to its largest while it still pops in.
    static math::Vec4 Footprint(const Text& text);
    // The floaters alive now.
    static const std::vector<ZELFloater*>& GetLive();
    void UpdateText(Text& text, float frameTime) override;

    float GetSizeFactor() const { return sizeFactor_; }
    float GetPushUp() const { return pushUp_; }
    // The height of a text's block in screen units (kept in its speed field).
    static float HeightOf(const Text& text) { return text.speed; }

private:
    float sizeFactor_ = 1.0f;
    float pushUp_ = 0.0f;
};
