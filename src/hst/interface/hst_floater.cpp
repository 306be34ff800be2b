/*
 * Splits a text into short lines, draws them once with a blurred outline into an image, and then
 * moves and fades that image on the screen. AddText does the layout and drawing and puts the
 * record either among the shown texts or in the queue; PopText moves the front record from the
 * queue to the shown ones. Tick ages the shown texts only, so a queued one keeps its full life
 * until release. Records hold plain image pointers, so whatever removes a record for good must
 * hand its image back first.
 */
#include "hst/interface/hst_floater.h"

#include <algorithm>
#include <cmath>

#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/image_blur.h"
#include "graphics/image_cache.h"
#include "hst/interface/hst_autosize_window.h"
#include "text/font.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr int32_t kFloaterLineFlags = 68;
constexpr int32_t kFloaterNumberFlags = 64;
// Pixels: the left margin, the room added across and down.
constexpr float kFloaterMargin = 10.0f;
constexpr float kFloaterExtraWidth = 40.0f;
constexpr float kFloaterExtraHeight = 30.0f;
// A word this long stays on its line; one letter more starts a line of its own.
constexpr int32_t kFloaterWordLength = 4;

bool FloaterBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Narrows a half-open range from both ends; a line of blanks only becomes empty, which SplitLines
// relies on.
std::u16string FloaterTrim(const std::u16string& line)
{
    size_t first = 0;
    size_t last = line.size();
    while (first < last && FloaterBlank(line[first])) ++first;
    while (last > first && FloaterBlank(line[last - 1])) --last;
    return line.substr(first, last - first);
}

// Scales each colour byte to 70 percent, cut to a whole number (128 gives 89), and takes the alpha
// byte from the second argument alone.
num::ColorARGB FloaterDarker(num::ColorARGB colour, num::ColorARGB alpha)
{
    const auto channel = [colour](int shift) {
        return static_cast<num::ColorARGB>(static_cast<float>((colour >> shift) & 0xFFu) * 0.7f) << shift;
    };
    return alpha | channel(16) | channel(8) | channel(0);
}

math::Vec2 FloaterMeasure(Font* font, const std::u16string& text)
{
    if (text.empty()) return {0.0f, 0.0f};
    math::Vec2 position(0.0f, 0.0f);
    math::Vec2 size(0.0f, 0.0f);
    font->MeasureText(text, {1.0f, 1.0f}, position, size, kFloaterLineFlags, nullptr);
    return size;
}

// The gap between lines: the first font's line offset less 27 pixels, kept for the run.
float FloaterLineGap(const Font& font)
{
    static const float gapPixels = static_cast<float>(font.lineOffset) - 27.0f;
    return gapPixels * gfx::GetInvScreenHeight();
}

} // namespace

// Traced: "Nice big tip" gives "Nice" and "big tip", because "big" has only three letters when its
// space comes. "a bonus" gives "a" and "bonus", split when the fifth letter arrives.
std::vector<std::u16string> HSTFloater::SplitLines(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    int32_t letters = 0;
    int32_t word = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') continue;
        if (c == u' ') {
            const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
            if (letters >= kFloaterWordLength && next != u'!') {
                lines.push_back(line);
                line.clear();
                letters = 0;
            } else {
                line += c;
            }
            word = 0;
            continue;
        }
        line += c;
        ++word;
        ++letters;
        // The size test needs something ahead of the word; without it a long word starting its
        // line would push an empty line at each further letter.
        if (word > kFloaterWordLength && line.size() > static_cast<size_t>(word)) {
            // The long word goes on to the next line.
            lines.push_back(line.substr(0, line.size() - static_cast<size_t>(word)));
            line = line.substr(line.size() - static_cast<size_t>(word));
            letters = word;
        }
    }
    // Pushed even when empty; the loop below drops empty lines from the end, so blank text gives
    // an empty list.
    lines.push_back(line);
    for (std::u16string& entry : lines) entry = FloaterTrim(entry);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

HSTFloater::~HSTFloater() { ClearAll(); }

Font* HSTFloater::GetFont()
{
    FontManager& fonts = FontManager::GetInstance();
    Font* font = fonts.GetFont("storyfont2");
    return font ? font : fonts.GetDefaultFont();
}

void HSTFloater::AddText(const std::string& text, num::ColorARGB colour, int32_t number, bool queued,
                         num::ColorARGB outline)
{
    Font* font = GetFont();
    if (!font) return;
    const float gap = FloaterLineGap(*font);
    const std::u16string numberText = number > 0 ? num::ToWString(num::FormatString("+%i", number)) : u"";
    if (outline == 0) outline = FloaterDarker(colour, 0xFF000000u);
    const std::vector<std::u16string> lines = SplitLines(num::ToWString(text));

    // The font object is shared, so each way out from here has to put this scale back.
    const float saved = font->scale;
    font->scale = saved * 1.0f;
    std::vector<math::Vec2> sizes;
    math::Vec2 block(0.0f, 0.0f);
    for (const std::u16string& line : lines) {
        sizes.push_back(FloaterMeasure(font, line));
        block.x = std::max(block.x, sizes.back().x);
        block.y += sizes.back().y;
    }
    // Counts the gaps between lines only: three lines have two.
    if (lines.size() > 1) block.y += gap * static_cast<float>(lines.size() - 1);
    const math::Vec2 numberSize = FloaterMeasure(font, numberText);

    const auto screenWidth = static_cast<float>(gfx::GetScreenWidth());
    const auto screenHeight = static_cast<float>(gfx::GetScreenHeight());
    const int32_t width = TextTargetSide((block.x + numberSize.x) * screenWidth + kFloaterExtraWidth);
    // The number can be taller than the block, so the larger of the two decides.
    const int32_t height =
        TextTargetSide(std::max(block.y * screenHeight + kFloaterExtraHeight, numberSize.y * screenHeight));
    ImageCache* image = TakeTextTarget(width, height);
    if (!image) {
        font->scale = saved;
        return;
    }

    Text record;
    record.text = text;
    record.colour = colour;
    record.outline = outline;
    record.amount = number;
    record.image = image;
    record.imageWidth = width;
    record.imageHeight = height;
    record.width = static_cast<float>(width) * gfx::GetInvScreenWidth();
    // Centres the image across on the floater's point, with its top edge at that height: x 0.5 and
    // width 0.2 start at 0.4.
    record.position = position - math::Vec2(record.width * 0.5f, 0.0f);
    record.speed = block.y + 0.05f;
    record.bump = math::Counter(0.0f);

    const math::Vec2 margin(kFloaterMargin * gfx::GetInvScreenWidth(), kFloaterMargin * gfx::GetInvScreenHeight());
    const auto drawText = [&](num::ColorARGB inColour) {
        math::Vec2 at = margin;
        for (size_t i = 0; i < lines.size(); ++i) {
            font->DrawText(lines[i], at, sizes[i], kFloaterLineFlags, inColour);
            at.y += sizes[i].y + gap;
        }
        if (!numberText.empty()) {
            // Right of the widest line and centred on the block's height: a block of 0.1 and a
            // number of 0.04 put it 0.03 below the margin.
            const math::Vec2 numberAt(margin.x + block.x, margin.y + (block.y - numberSize.y) * 0.5f);
            font->DrawText(numberText, numberAt, numberSize, kFloaterNumberFlags, inColour);
        }
    };
    // The outline pass, blurred, is the glow under the text.
    if (image->BeginRender()) {
        // Transparent, yet carrying the darkened colour, since the blur mixes these pixels with
        // the outline's.
        image->Clear(FloaterDarker(colour, 0));
        drawText(outline);
        image->EndRender();
    }
    // A 10 by 10 kernel of equal weights, built once.
    static const std::vector<int32_t> kGlowKernel(100, 1);
    vfx::BlurImage(image, kGlowKernel.data(), 10, 10, 0);
    // No clear here: the sharp text goes over the blurred pass.
    if (image->BeginRender()) {
        drawText(colour);
        image->EndRender();
    }
    font->scale = saved;

    if (queued) {
        queued_.push_back(std::move(record));
    } else {
        // Must come before the push, so that the new text is not moved itself.
        Bump(nullptr);
        texts_.push_back(std::move(record));
    }
}

// Fades in over the first tenth of life, rises through the middle and fades out over the last
// tenth: progress 0.05 and 0.95 both give alpha 0.5. Movement follows the change in progress, so
// it does not depend on frame length.
void HSTFloater::UpdateText(Text& text, float frameTime)
{
    const float p0 = text.life.GetProgress();
    text.life.Tick(frameTime);
    const float p = text.life.GetProgress();
    if (p < 0.1f) {
        text.alpha = p / 0.1f;
    } else if (p <= 0.9f) {
        text.position.y -= (p - p0) * 0.1f;
        text.alpha = 1.0f;
    } else {
        text.alpha = (1.0f - p) / 0.1f;
    }
    if (text.bump.remaining >= 0.0f) {
        const float b0 = text.bump.GetProgress();
        text.bump.Tick(frameTime);
        // Every text uses the oldest one's speed, so texts bumped together move equally and keep
        // their spacing; a speed of 0.1 gives 0.06 over a whole bump.
        const float oldestSpeed = texts_.empty() ? text.speed : texts_.front().speed;
        text.position.y -= oldestSpeed * (text.bump.GetProgress() - b0) * 0.6f;
    }
}

void HSTFloater::Tick(float frameTime)
{
    // Runs backwards so that erasing an entry skips none, and the oldest text, whose speed the
    // others read, is updated last.
    for (size_t i = texts_.size(); i-- > 0;) {
        UpdateText(texts_[i], frameTime);
        if (texts_[i].life.remaining < 0.0f) {
            DropTextTarget(texts_[i].image);
            texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void HSTFloater::Bump(Text*)
{
    for (size_t i = 0; i < texts_.size(); ++i) {
        Text& text = texts_[i];
        text.bump = math::Counter(kBumpTime);
        // The neighbour has already been adjusted in this pass. Two texts at 0.5, the later with
        // speed 0.1, end at 0.5 and 0.44.
        if (i > 0 && std::abs(text.position.y - texts_[i - 1].position.y) < 0.01f) {
            text.position.y -= text.speed * 0.6f;
        }
    }
}

void HSTFloater::PopText()
{
    if (queued_.empty()) return;
    // Arranged as it joins: a held text let out unarranged landed on the texts shown meanwhile.
    Bump(&queued_.front());
    // The record keeps the position computed in AddText, even if the floater's point has changed
    // since.
    texts_.push_back(std::move(queued_.front()));
    queued_.erase(queued_.begin());
}

void HSTFloater::Render(const math::Vec2&, float)
{
    for (const Text& text : texts_) {
        if (!text.image) continue;
        // The clamp matters: on a long frame progress can pass the end and turn alpha negative,
        // which must not reach the cast.
        const auto alpha = static_cast<num::ColorARGB>(std::clamp(text.alpha, 0.0f, 1.0f) * 255.0f);
        DrawTextTarget(text.image, text.position, (alpha << 24) | 0x00FFFFFFu);
    }
}

void HSTFloater::ClearAll()
{
    for (Text& text : texts_) DropTextTarget(text.image);
    for (Text& text : queued_) DropTextTarget(text.image);
    // Emptying both lists keeps a later call, such as the destructor's, from handing the same
    // images back twice.
    texts_.clear();
    queued_.clear();
}

} // namespace hst
