/*
 * Runs score numbers and floating texts out of slot arrays sized when a set is loaded or
 * constructed. StartNumber and StartText take the first free slot, Tick ages the live slots and
 * frees the ended ones, and Render draws the rest. Each set must keep activeCount_ in step with
 * its slots, because Tick and Render return early on zero. A number's slot is free once timeLeft
 * is no longer positive; a text has its own flag, since a waiting text holds a slot without
 * ageing.
 */
#include "scene/vfx/sfx_score.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "scene/vfx/vfx_system.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "ui/ui_widget.h"

namespace vfx {

namespace {

constexpr float kNumberFXPi = 3.14f;

math::Vec2 NumberFXLerp(const math::Vec2& a, const math::Vec2& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

} // namespace

// ---- NumberFXEntry ------------------------------------------------------------------------

NumberFXEntry::~NumberFXEntry() = default;

void NumberFXEntry::Start(int32_t value, int32_t glyphs, const math::Vec2& from, const math::Vec2& to,
                          float lifeTime, bool fadeOut)
{
    start = from;
    target = to;
    current = from;
    life = timeLeft = lifeTime;
    fade = fadeOut;
    number = value;
    digits = glyphs;
    // Runs before the spin defaults are written, so spin values set by an override of OnStart are
    // replaced by 1, 0, 0.
    OnStart();
    spinA = 1.0f;
    spinB = 0.0f;
    spinC = 0.0f;
}

void NumberFXEntry::SetSpin(float a, float b, float c)
{
    spinA = a;
    spinB = b;
    spinC = c;
}

void NumberFXEntry::OnDone()
{
    if (owner && owner->GetSystem()) owner->GetSystem()->OnNumberDone(number);
}

bool NumberFXEntry::Update(float dt)
{
    timeLeft -= dt;
    // A zero life ends at once instead of dividing by it.
    const float p = life > 0.0f ? 1.0f - timeLeft / life : 1.0f;
    // p is the spent share of the life and e the spent seconds: life 2 with 0.5 left gives p 0.75
    // and e 1.5.
    const float e = life - timeLeft;
    switch (motionStyle) {
    case 0:
        current = NumberFXLerp(start, target, p);
        scale = std::sin(p * kNumberFXPi) + 0.5f;
        break;
    case 1:
        // Stays at the start for the first 30 % of the life, then covers the whole way in the
        // rest: p 0.65 gives 0.35 / 0.7, half way.
        if (p > 0.3f) current = NumberFXLerp(start, target, (p - 0.3f) / 0.7f);
        if (p < 0.2f) {
            scale = (p / 0.2f) * 3.0f;
        } else if (p < 0.3f) {
            scale = 3.0f - (p - 0.2f) / 0.3f;
        } else {
            scale = 2.0f - (p - 0.5f);
        }
        break;
    case 2:
    case 3:
        // The pop is timed in seconds, not as a share of the life; a popTime of zero skips it and
        // so is never divided by.
        if (popTime > 0.0f && e < popTime) {
            current = start;
            scale = std::sin(e / popTime * kNumberFXPi) + 0.5f;
        } else {
            const float travel = life - popTime;
            // With life 3 and popTime 1, two spent seconds give f 0.5. When the pop fills the
            // whole life no travel time is left, and f is 1 at once.
            const float f = travel > 0.0f ? (e - popTime) / travel : 1.0f;
            current = NumberFXLerp(start, target, f);
            scale = 0.5f;
            if (motionStyle == 3) colour = gfx::ColorWithAlpha(colour, std::clamp(1.0f - f, 0.0f, 1.0f));
        }
        break;
    default:
        break;
    }
    if (timeLeft <= 0.0f) {
        OnDone();
        return true;
    }
    return false;
}

num::ColorARGB NumberFXEntry::GetColor() const
{
    if (!fade) return colour;
    const float p = life > 0.0f ? 1.0f - timeLeft / life : 1.0f;
    if (p < 0.3f) return colour;
    return gfx::ColorWithAlpha(colour, std::clamp(1.0f - (p - 0.3f) / 0.7f, 0.0f, 1.0f));
}

// ---- NumberFXSet --------------------------------------------------------------------------

NumberFXSet::NumberFXSet(VFXSystem* system) : system_(system) {}
NumberFXSet::~NumberFXSet() = default;

bool NumberFXSet::Load(const std::string& path, int32_t count)
{
    entries_.clear();
    const bool loaded = style_.Load(path);
    // Done even when the style failed to load, so the set gets its slots either way; the result
    // speaks only for the style.
    Allocate(count);
    activeCount_ = 0;
    return loaded;
}

// Replaces the slots with fresh, free ones, so pointers from GetEntry end here. The active count
// is not reset; Load does that afterwards. A negative count gives an empty set. Entries point back
// at this set, so it must stay at its address.
void NumberFXSet::Allocate(int32_t count)
{
    entries_.clear();
    entries_.resize(count > 0 ? static_cast<size_t>(count) : 0u);
    for (NumberFXEntry& entry : entries_) entry.owner = this;
}

NumberFXEntry* NumberFXSet::GetEntry(int32_t index)
{
    return index >= 0 && index < GetCapacity() ? &entries_[static_cast<size_t>(index)] : nullptr;
}

void NumberFXSet::StartEntry(NumberFXEntry& entry, int32_t number, const math::Vec2& start, const math::Vec2& target)
{
    // Start resets the spin, so SetSpin must follow it. The digit count is kept for the room check
    // in Render.
    entry.Start(number, style_.CountDigits(number, true), start, target, life, fade);
    num::Random& random = num::GetRandom();
    const float a = random.RangeFloat(spinALow, spinAHigh);
    const float b = random.RangeFloat(0.0f, 6.28f);
    const float c = random.RangeFloat(spinCLow, spinCHigh);
    entry.SetSpin(a, b, c);
}

bool NumberFXSet::StartNumber(int32_t number, const math::Vec2& start, const math::Vec2& target)
{
    for (NumberFXEntry& entry : entries_) {
        if (entry.timeLeft > 0.0f) continue;
        StartEntry(entry, number, start, target);
        ++activeCount_;
        return true;
    }
    return false;
}

void NumberFXSet::Tick(float dt)
{
    if (entries_.empty() || activeCount_ <= 0) return;
    for (NumberFXEntry& entry : entries_) {
        if (entry.timeLeft > 0.0f && entry.Update(dt)) --activeCount_;
    }
}

void NumberFXSet::Render(const math::Vec2& offset, float scale)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || entries_.empty() || activeCount_ <= 0) return;
    Vertex2D* vertices = gfx::GetScratchVertices();
    const auto room = static_cast<int32_t>(gfx::kScratchVertexCount);
    int32_t count = 0;
    bool prepared = false;
    // Draws and empties the collected vertices. Blend state and texture are set at the first real
    // draw, so a frame whose numbers are all off screen leaves the device alone.
    auto flush = [&] {
        if (count <= 0) return;
        if (!prepared) {
            graphics->SetDefaultBlend();
            graphics->SetRenderMode(gfx::RM_ALPHABLEND, 1);
            style_.BindTexture();
            prepared = true;
        }
        graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
        count = 0;
    };
    const math::Vec2 glyph = style_.GetGlyphSize();
    for (const NumberFXEntry& entry : entries_) {
        if (entry.timeLeft <= 0.0f) continue;
        // Flushes early when the next number would reach the end of the buffer; otherwise numbers
        // gather into one draw call.
        if (count + entry.digits * ui::UINumber::kVerticesPerGlyph >= room && count > 0) flush();
        const float age = entry.life > 0.0f ? 1.0f - entry.timeLeft / entry.life : 1.0f;
        // Runs from 1 at the start to endScale at the end: endScale 0.5 gives 0.75 at half the
        // life.
        const float m = 1.0f + age * (endScale - 1.0f);
        const math::Vec2 position(((entry.current.x - glyph.x) - offset.x) * scale,
                                  ((entry.current.y - glyph.y) - offset.y) * scale);
        const math::Vec2 size(glyph.x * m * entry.scale * scale, glyph.y * m * entry.scale * scale);
        if (position.x + size.x < 0.0f || position.y + size.y < 0.0f || position.x > 1.0f || position.y > 1.0f) {
            continue;
        }
        count += style_.Render(entry.number, position, true, vertices + count, room - count, entry.GetColor(), size);
    }
    flush();
    if (prepared) graphics->SetTexture(0, nullptr);
}

// ---- SimpleTextSFX ------------------------------------------------------------------------

SimpleTextSFX::SimpleTextSFX(VFXSystem* system, const std::string& fontName, float lifeTime, int32_t capacity,
                             bool isFloating)
    : floating(isFloating), life(lifeTime), system_(system), fontName_(fontName)
{
    entries_.resize(capacity > 0 ? static_cast<size_t>(capacity) : 0u);
    // fadeIn and hold still have their zero defaults here; StartText works the time out again,
    // because both can be changed after construction.
    for (TextEntry& entry : entries_) entry.timer.duration = entry.timer.remaining = fadeIn + hold + life;
    font_ = FontManager::GetInstance().GetFont(fontName_);
}

SimpleTextSFX::~SimpleTextSFX() = default;

void SimpleTextSFX::ResetFont() { font_ = FontManager::GetInstance().GetFont(fontName_); }

SimpleTextSFX::TextEntry* SimpleTextSFX::GetEntry(int32_t index)
{
    return index >= 0 && index < GetCapacity() ? &entries_[static_cast<size_t>(index)] : nullptr;
}

void SimpleTextSFX::Tick(float dt)
{
    if (activeCount_ <= 0) return;
    for (TextEntry& entry : entries_) {
        if (!entry.active) continue;
        // A waiting text does not age, so its full time starts when Render first shows it.
        if (!entry.waiting) entry.timer.remaining -= dt;
        if (entry.timer.remaining < 0.0f) {
            entry.active = false;
            --activeCount_;
        }
    }
}

math::Vec2 SimpleTextSFX::GetTextPosition(const TextEntry* entry, float scale) const
{
    if (!entry) return {0.0f, 0.0f};
    const float p = entry->timer.GetProgress();
    math::Vec2 q = entry->position;
    // Multiplied by progress, not by seconds, so a longer life makes the rise slower rather than
    // higher.
    if (floating) q.y -= riseSpeed * p * scale;
    if (centred) {
        q.x -= entry->size.x * 0.5f * scale;
        q.y -= entry->size.y * 0.5f * scale;
    }
    return q;
}

// Looks up the top-left and bottom-right corners of each box in the other box, edges included. The
// offset would shift both boxes alike, so it is not used.
bool SimpleTextSFX::Overlaps(const TextEntry* entry, const math::Vec2& offset, float scale) const
{
    (void)offset;
    if (!entry || activeCount_ <= 0) return false;
    auto inside = [](const math::Vec2& p, const math::Vec2& lo, const math::Vec2& hi) {
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
    };
    const math::Vec2 a0 = GetTextPosition(entry, scale);
    const math::Vec2 a1(a0.x + entry->size.x * scale, a0.y + entry->size.y * scale);
    for (const TextEntry& other : entries_) {
        if (&other == entry || !other.active || other.waiting) continue;
        const math::Vec2 b0 = GetTextPosition(&other, scale);
        const math::Vec2 b1(b0.x + other.size.x * scale, b0.y + other.size.y * scale);
        if (inside(a0, b0, b1) || inside(a1, b0, b1) || inside(b0, a0, a1) || inside(b1, a0, a1)) return true;
    }
    return false;
}

bool SimpleTextSFX::StartText(const std::u16string& text, const math::Vec2& position, num::ColorARGB colour, bool wait)
{
    for (TextEntry& entry : entries_) {
        if (entry.active) continue;
        entry.text = text;
        entry.position = position;
        // Without a font the size stays zero, and centring and Overlaps treat the text as a single
        // point.
        entry.size = {0.0f, 0.0f};
        if (font_) {
            math::Vec2 at = position;
            font_->MeasureText(text, {1.0f, 1.0f}, at, entry.size, 0, nullptr);
        }
        entry.colour = colour;
        entry.timer.duration = entry.timer.remaining = fadeIn + hold + life;
        entry.active = true;
        entry.waiting = wait;
        ++activeCount_;
        return true;
    }
    return false;
}

void SimpleTextSFX::Render(const math::Vec2& offset, float scale)
{
    if (!font_ || activeCount_ <= 0) return;
    for (TextEntry& entry : entries_) {
        if (!entry.active) continue;
        if (entry.waiting) {
            // Slots are handled in order, and a text released here counts as visible for the later
            // ones: of two waiting at one spot, the first appears and the second goes on waiting.
            if (Overlaps(&entry, offset, scale)) continue;
            entry.waiting = false;
        }
        const float p = entry.timer.GetProgress();
        const math::Vec2 q = GetTextPosition(&entry, scale);
        num::ColorARGB colour = entry.colour;
        if (fadeStyle == 0) {
            if (fadeOut) colour = gfx::ColorWithAlpha(colour, std::clamp(1.0f - p, 0.0f, 1.0f));
        } else if (fadeStyle == 1) {
            const math::Counter& timer = entry.timer;
            const float t = timer.remaining < 0.0f ? timer.duration : timer.duration - timer.remaining;
            float alpha = 1.0f;
            // With fadeIn 0.5, hold 1 and life 2, alpha is 0.5 at 0.25 s, 1 from 0.5 s to 1.5 s,
            // and 0.5 again at 2.5 s, when 1 s remains. Phases of zero length are passed over, so
            // nothing is divided by zero.
            if (fadeIn > 0.0f && t < fadeIn) {
                alpha = t / fadeIn;
            } else if (hold > 0.0f && t < fadeIn + hold) {
                alpha = 1.0f;
            } else if (life > 0.0f) {
                alpha = timer.remaining / life;
            }
            colour = gfx::ColorWithAlpha(colour, std::clamp(alpha, 0.0f, 1.0f));
        }
        // A box of a whole screen: the measured size would wrap on rounding.
        font_->DrawText(entry.text, {(q.x - offset.x) * scale, (q.y - offset.y) * scale}, {1.0f, 1.0f}, 0, colour);
    }
}

} // namespace vfx
