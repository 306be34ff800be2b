/*
 * Lays out a short message with an optional "+n" number, draws both once into an image and from
 * then on only places, scales and fades that image. AddText measures the lines and picks a start
 * where the rise fits; unless the text is queued, Bump then settles its place before it joins
 * texts_. UpdateText moves and fades by life progress, and Render draws the rectangle from
 * GetDrawnRect. Positions are fractions of the screen, y growing downwards. Floaters share one
 * list, which Bump walks.
 */
#include "game/rules/zel_floater.h"

#include <algorithm>
#include <cmath>

#include "core/string_utils.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_util.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "graphics/shader.h"
#include "hst/interface/hst_autosize_window.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_util.h"
#include "text/font.h"
#include "text/font_manager.h"

namespace {

constexpr float kZELFloaterMargin = 0.008f;
constexpr float kZELFloaterLineStep = 0.55f;
constexpr float kZELFloaterNumberGapPixels = 20.0f;
constexpr float kZELFloaterNoLevelScale = 1.174f;
constexpr int32_t kZELFloaterFlags = 84;
constexpr float kZELFloaterRise = 0.1f;
// Pop-in ends at this part of a text's life; the largest pop scale comes before it.
constexpr float kZELFloaterPopEnd = 0.3f;
// Rectangles that only touch do not overlap.
constexpr float kZELFloaterTouch = 1e-6f;

// Holds plain pointers and owns nothing: the constructor adds a floater and the destructor takes
// it out, so no entry outlives its object.
std::vector<ZELFloater*>& LiveFloaters()
{
    static std::vector<ZELFloater*> live;
    return live;
}

bool ZELFloaterOverlap(const math::Vec4& a, const math::Vec4& b)
{
    // The tolerance also lets the loops in Bump end: after a move two edges are equal but for
    // float rounding, which must not count as a new overlap.
    return a.x < b.z - kZELFloaterTouch && b.x < a.z - kZELFloaterTouch && a.y < b.w - kZELFloaterTouch &&
           b.y < a.w - kZELFloaterTouch;
}

bool ZELFloaterBlank(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

// Measures at the scale the font has at that moment, so the caller sets font->scale first. Empty
// text gives zero without asking the font.
math::Vec2 ZELMeasure(Font* font, const std::u16string& text)
{
    if (text.empty()) return {0.0f, 0.0f};
    math::Vec2 position(0.0f, 0.0f);
    math::Vec2 size(0.0f, 0.0f);
    font->MeasureText(text, {1.0f, 1.0f}, position, size, kZELFloaterFlags, nullptr);
    return size;
}

} // namespace

ZELFloater::ZELFloater() { LiveFloaters().push_back(this); }

ZELFloater::~ZELFloater() { std::erase(LiveFloaters(), this); }

const std::vector<ZELFloater*>& ZELFloater::GetLive() { return LiveFloaters(); }

std::vector<std::u16string> ZELFloater::BreakLines(const std::u16string& text)
{
    std::vector<std::u16string> words;
    std::u16string word;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (ZELFloaterBlank(c) && !(c == u' ' && i + 1 < text.size() && text[i + 1] == u'!')) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);

    // A word joins the line of the word before it when the two words are short together; the
    // line's length does not count ("2 in a row!" stays one line).
    std::vector<std::u16string> lines;
    for (size_t i = 0; i < words.size(); ++i) {
        // Only the two neighbouring words are added up, without the blank: "Nice" and "cut" give 4
        // + 3 = 7 and join, "Great" and "cut" give 8 and do not.
        if (i > 0 && words[i - 1].size() + words[i].size() <= kJoinLength) {
            lines.back() += u' ';
            lines.back() += words[i];
        } else {
            lines.push_back(words[i]);
        }
    }
    // Surplus lines are merged pair by pair, the neighbours with the smallest combined length
    // first. Lengths 5, 6, 8 and 3 give sums 11, 14 and 11; the strict comparison keeps the
    // earlier pair on a tie.
    while (lines.size() > static_cast<size_t>(kMaxLines)) {
        size_t best = 0;
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            if (lines[i].size() + lines[i + 1].size() < lines[best].size() + lines[best + 1].size()) best = i;
        }
        lines[best] += u' ';
        lines[best] += lines[best + 1];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    for (std::u16string& line : lines) std::replace(line.begin(), line.end(), u'&', u' ');
    return lines;
}

math::Vec2 ZELFloater::PopScale(float p)
{
    if (p < 0.3f) {
        static const float xs[5] = {0.0f, 1.25f, 0.85f, 1.1f, 1.0f};
        static const float ys[5] = {0.0f, 0.85f, 1.25f, 0.9f, 1.0f};
        // 13.333 splits the first 0.3 of life into four steps of 0.075 between the five key
        // values. At p = 0.1 it gives 1.333: a third of the way from key 1 to key 2, so x is about
        // 1.117 and y about 0.983. The cap of 3 keeps i + 1 inside the arrays.
        const float at = std::clamp(p, 0.0f, 0.3f) * 13.333f;
        const int32_t i = std::min(static_cast<int32_t>(at), 3);
        const float t = std::min(at - static_cast<float>(i), 1.0f);
        return {xs[i] + (xs[i + 1] - xs[i]) * t, ys[i] + (ys[i + 1] - ys[i]) * t};
    }
    if (p > 0.9f) {
        const float s = std::max(1.0f - (p - 0.9f) / 0.1f, 0.0f);
        return {s, s};
    }
    return {1.0f, 1.0f};
}

Font* ZELFloater::GetFont()
{
    FontManager& fonts = FontManager::GetInstance();
    Font* font = fonts.GetFont("FloatingText");
    return font ? font : fonts.GetDefaultFont();
}

Font* ZELFloater::GetNumberFont()
{
    FontManager& fonts = FontManager::GetInstance();
    Font* font = fonts.GetFont("FloatingNumber");
    return font ? font : fonts.GetDefaultFont();
}

// The floater's position is taken as the centre of the new text. Fonts come from the shared
// manager, so their scale and colour are changed only during the call and put back at its end.
// With no font, or neither a word nor a positive number, it returns before any state changes.
void ZELFloater::AddText(const std::string& text, num::ColorARGB colour, int32_t number, bool queued, num::ColorARGB)
{
    Font* textFont = GetFont();
    Font* numberFont = GetNumberFont();
    if (!textFont || !numberFont) return;
    const std::vector<std::u16string> lines = BreakLines(num::ToWString(text));
    if (lines.empty() && number < 1) return;
    const std::u16string numberText = number > 0 ? num::ToWString(num::FormatString("+%i", number)) : u"";
    // Growth goes on while earlier texts are still in texts_; those waiting in queued_ do not keep
    // it going. The steps run 1, 1.25, 1.5, so the seventh in a row reaches 2.5. Only the number
    // is enlarged by it.
    sizeFactor_ = texts_.empty() ? 1.0f : std::min(sizeFactor_ + kSizeStep, kMaxSizeFactor);

    const hst::HSTLevel* level = hst::HSTLevel::GetCurrent();
    const float s = level ? 2.0f * level->GetZoom() : kZELFloaterNoLevelScale;
    const float keptText = textFont->scale;
    const float keptNumber = numberFont->scale;
    textFont->scale = keptText * s;
    // One font may serve both: the number's scale is set when it draws.
    const float numberScale = keptNumber * s * sizeFactor_;

    // Layout: lines stacked at 0.55 of their heights, the number after the block.
    std::vector<math::Vec2> at;
    std::vector<math::Vec2> sizes;
    math::Vec2 block(0.0f, 0.0f);
    for (const std::u16string& line : lines) {
        const math::Vec2 size = ZELMeasure(textFont, line);
        const float y = at.empty() ? 0.0f : at.back().y + sizes.back().y * kZELFloaterLineStep;
        at.emplace_back(0.008f, y);
        sizes.push_back(size);
        block.x = std::max(block.x, size.x);
        block.y = y + size.y;
    }
    numberFont->scale = numberScale;
    const math::Vec2 numberSize = ZELMeasure(numberFont, numberText);
    numberFont->scale = keptNumber;
    // Needed when both fonts are one object: restoring the number's scale has just undone the
    // text's, which must hold until the lines are drawn.
    textFont->scale = keptText * s;
    const float numberX =
        !lines.empty() && !numberText.empty() ? block.x + kZELFloaterNumberGapPixels * gfx::GetInvScreenWidth() : block.x;
    math::Vec2 total(numberX + numberSize.x + kZELFloaterMargin, block.y);
    if (numberSize.y > block.y) {
        for (math::Vec2& p : at) p.y += (numberSize.y - block.y) * 0.5f;
        total.y = numberSize.y;
    }
    total.y += kZELFloaterMargin;
    for (math::Vec2& p : at) p += math::Vec2(kZELFloaterMargin, kZELFloaterMargin);

    Text record;
    record.text = text;
    record.colour = colour;
    record.amount = number;
    record.width = total.x;
    record.speed = total.y;
    math::Vec2 spaceMin;
    math::Vec2 spaceMax;
    GetSpace(spaceMin, spaceMax);
    // Turns the centre into a top-left corner; from here on record.position is that corner, and
    // Footprint and GetDrawnRect derive the centre from it.
    record.position = KeepRiseInside(position - total * 0.5f, total, spaceMin, spaceMax);
    record.life = math::Counter(kLife);
    record.bump = math::Counter(0.0f);
    record.alpha = 1.0f;

    ImageCache* image = ZELUtil::GetImageCacheScaled(total, true);
    if (image) {
        record.imageWidth = static_cast<int32_t>(total.x * static_cast<float>(gfx::GetScreenWidth()));
        record.imageHeight = static_cast<int32_t>(total.y * static_cast<float>(gfx::GetScreenHeight()));
        const math::Vec4 full = num::ColorFromARGB(0xFF000000u | colour);
        const math::Vec4 dark(full.x * 0.4f, full.y * 0.4f, full.z * 0.4f, 1.0f);
        Shader* gradient = textFont->GetFillShader();
        const math::Vec4 keptColour = textFont->colour;
        if (gradient && gradient->HasParameter("gradient_from")) {
            gradient->SetParameter("gradient_from", dark);
            gradient->SetParameter("gradient_to", math::Vec4(full.x, full.y, full.z, 1.0f));
        } else {
            textFont->colour = dark;
        }
        if (image->BeginRender()) {
            image->Clear(0x00000000u);
            const num::ColorARGB drawColour = 0xFF000000u | colour;
            for (size_t i = 0; i < lines.size(); ++i) textFont->DrawText(lines[i], at[i], sizes[i], kZELFloaterFlags, drawColour);
            if (!numberText.empty()) {
                numberFont->scale = numberScale;
                const float numberY = kZELFloaterMargin + std::max(0.0f, (block.y - numberSize.y) * 0.5f);
                numberFont->DrawText(numberText, {numberX + kZELFloaterMargin, numberY}, numberSize, kZELFloaterFlags,
                                     drawColour);
                numberFont->scale = keptNumber;
            }
            image->EndRender();
        }
        textFont->colour = keptColour;
        // Restored after the device is lost; taken off again when the text goes.
        hst::HSTUtil::AddCache(image);
        record.image = image;
    }
    textFont->scale = keptText;
    numberFont->scale = keptNumber;

    if (queued) {
        queued_.push_back(std::move(record));
    } else {
        // Bump comes before push_back: it may still change the record's position, and it works
        // with pointers into texts_ that would go stale if the vector grew.
        Bump(&record);
        texts_.push_back(std::move(record));
    }
}

// Plans the upward moves on copies of the boxes first. Positions change only if no moved text
// would rise past the top of the space; otherwise the plan is dropped and the new text alone
// moves, downwards. With a null pointer it only expires surplus texts.
void ZELFloater::Bump(Text* added)
{
    if (texts_.size() > kMaxShown) {
        // AddText appends, so the front is the oldest: with ten texts the first two expire. The
        // negative value makes the collection below pass over them.
        for (size_t i = 0; i + kMaxShown < texts_.size(); ++i) texts_[i].life.remaining = -1.0f;
    }
    pushUp_ = 0.0f;
    if (!added) return;
    // Every text rises at the same pace, so texts whose footprints are apart now stay apart for
    // good. The footprints are stacked from the lowest up, each moved above those below it that
    // it covers; the new text goes under the texts it shares its place with. The move is at once:
    // a text gliding up for a moment lay over the new one popping in under it.
    struct Entry {
        Text* text;
        math::Vec4 box;
        bool added;
    };
    std::vector<Entry> entries;
    entries.push_back({added, Footprint(*added), true});
    for (ZELFloater* floater : LiveFloaters()) {
        for (Text& text : floater->texts_) {
            if (&text == added || text.life.remaining < 0.0f) continue;
            entries.push_back({&text, Footprint(text), false});
        }
    }
    // Lowest centre first; the sums are twice the centre and give the same order. On a tie the new
    // text sorts first, so the older one is lifted off it.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const float ay = a.box.y + a.box.w;
        const float by = b.box.y + b.box.w;
        if (ay != by) return ay > by;
        return a.added && !b.added;
    });
    std::vector<float> moves(entries.size(), 0.0f);
    bool overTheTop = false;
    math::Vec2 spaceMin;
    math::Vec2 spaceMax;
    GetSpace(spaceMin, spaceMax);
    for (size_t i = 1; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        // Clearing one box can push the entry into another already checked, so the scan repeats
        // until a pass finds none. Boxes before i are final and the entry only goes up, so the
        // loop ends. A box from 0.40 to 0.50 over one starting at 0.45 moves up 0.05.
        for (bool again = true; again;) {
            again = false;
            for (size_t j = 0; j < i; ++j) {
                if (!ZELFloaterOverlap(entry.box, entries[j].box)) continue;
                const float up = entry.box.w - entries[j].box.y;
                entry.box.y -= up;
                entry.box.w -= up;
                moves[i] += up;
                again = true;
            }
        }
        // A text moved so high that its rise would take it out of the salon.
        const float rise = kZELFloaterRise * (1.0f - entry.text->life.GetProgress());
        // Only the part of the rise still to come counts: at progress 0.5 that is 0.05. Texts that
        // were not moved are not tested.
        if (moves[i] > 0.0f && entry.box.y - rise < spaceMin.y) overTheTop = true;
    }
    if (!overTheTop) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (moves[i] <= 0.0f) continue;
            entries[i].text->position.y -= moves[i];
            pushUp_ = std::max(pushUp_, moves[i]);
        }
        return;
    }
    // No room above: the texts shown stay, and the new one goes under those it would cover.
    math::Vec4 box = Footprint(*added);
    float down = 0.0f;
    for (bool again = true; again;) {
        again = false;
        for (const Entry& entry : entries) {
            if (entry.added) continue;
            const math::Vec4 other = Footprint(*entry.text);
            if (!ZELFloaterOverlap(box, other)) continue;
            const float step = other.w - box.y;
            box.y += step;
            box.w += step;
            down += step;
            again = true;
        }
    }
    added->position.y += down;
}

void ZELFloater::UpdateText(Text& text, float frameTime)
{
    const float p0 = text.life.GetProgress();
    text.life.Tick(frameTime);
    const float p = text.life.GetProgress();
    text.alpha = p < 0.1f ? p / 0.1f : p > 0.9f ? (1.0f - p) / 0.1f : 1.0f;
    // Adds just the progress made in this frame, so the whole rise is 0.1 of the screen at any
    // frame rate and the shifts from Bump are kept.
    text.position.y -= kZELFloaterRise * (p - p0);
}

// Enlarges both axes by 1.25 during the pop-in, although PopScale peaks on one axis at a time, so
// each stage of the pop fits. A text 0.20 wide counts as 0.25. Top and bottom are not held to the
// space, unlike in GetDrawnRect.
math::Vec4 ZELFloater::Footprint(const Text& text)
{
    const math::Vec2 size(text.width, HeightOf(text));
    const float scale = text.life.GetProgress() < kZELFloaterPopEnd ? kMaxPopScale : 1.0f;
    const math::Vec2 drawn = size * scale;
    const math::Vec2 centre = text.position + size * 0.5f;
    // Across, the drawing is kept inside the salon's picture as GetDrawnRect keeps it.
    math::Vec2 low;
    math::Vec2 high;
    GetSpace(low, high);
    const float left = std::clamp(centre.x - drawn.x * 0.5f, low.x, std::max(low.x, high.x - drawn.x));
    const float top = centre.y - drawn.y * 0.5f;
    return {left, top, left + drawn.x, top + drawn.y};
}

void ZELFloater::GetSpace(math::Vec2& outMin, math::Vec2& outMax)
{
    const hst::HSTLevel* level = hst::HSTLevel::GetCurrent();
    if (level && ZELBubble::GetPlaySpace(*level, outMin, outMax)) return;
    outMin = {0.0f, 0.0f};
    outMax = {1.0f, 1.0f};
}

math::Vec2 ZELFloater::KeepRiseInside(const math::Vec2& at, const math::Vec2& size, const math::Vec2& spaceMin,
                                      const math::Vec2& spaceMax)
{
    // A text over the back row rose out of the salon, into the window's band above its wall
    // where it was hard to read: it starts low enough for its whole rise, and never beside or
    // below the salon.
    const float top = spaceMin.y + kZELFloaterRise;
    const float x = std::clamp(at.x, spaceMin.x, std::max(spaceMin.x, spaceMax.x - size.x));
    // With a space from 0.1 to 0.9 and a text 0.2 high, y lies between 0.2 and 0.7, so a start at
    // 0.12 becomes 0.2.
    const float y = std::clamp(at.y, top, std::max(top, spaceMax.y - size.y));
    return {x, y};
}

void ZELFloater::GetDrawnRect(const Text& text, math::Vec2& at, math::Vec2& drawn)
{
    const math::Vec2 size(text.width, HeightOf(text));
    const math::Vec2 pop = PopScale(text.life.GetProgress());
    drawn = math::Vec2(size.x * pop.x, size.y * pop.y);
    // Half the size difference keeps the centre fixed while the scale changes; at progress 0 the
    // rectangle is a point there.
    at = text.position + (size - drawn) * 0.5f;
    // Texts pushed up by newer ones stop at the salon's edge.
    math::Vec2 low;
    math::Vec2 high;
    GetSpace(low, high);
    at.x = std::clamp(at.x, low.x, std::max(low.x, high.x - drawn.x));
    at.y = std::clamp(at.y, low.y, std::max(low.y, high.y - drawn.y));
}

void ZELFloater::Render(const math::Vec2&, float)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    for (const Text& text : texts_) {
        if (!text.image) continue;
        math::Vec2 at;
        math::Vec2 drawn;
        GetDrawnRect(text, at, drawn);
        const auto alpha = static_cast<num::ColorARGB>(std::clamp(text.alpha, 0.0f, 1.0f) * 255.0f);
        math::Vec2 uv0;
        math::Vec2 uv1;
        text.image->ScaleUV(uv0, {0.0f, 0.0f});
        text.image->ScaleUV(uv1, {1.0f, 1.0f});
        Vertex2D vertices[6];
        // White with the text's alpha: the image already holds its colours, so only the fade is
        // added.
        const int count = gfx::BuildQuad(at, drawn, uv0, uv1, (alpha << 24) | 0x00FFFFFFu, vertices);
        text.image->Bind(0);
        graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    }
}
