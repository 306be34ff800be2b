/*
 * Runs text effects that change glyph quads while a font draws them. A registry maps effect names
 * to small maker functions, and Init reads the parameter text before the first frame. Drawing and
 * updating then share one set of per-glyph states: ApplyToGlyph creates a state when a character
 * is first drawn and later bends that character's quad by its progress, while Update counts down
 * the waits and play times. A map owns the states and a vector of raw pointers keeps their
 * creation order, so both are emptied together. The effects differ mainly in ApplyEffect and in
 * how they treat a glyph that is still waiting.
 */
#include "text/font_animation.h"

#include <algorithm>
#include <cmath>

#include "core/param_set.h"
#include "core/string_utils.h"

namespace {

// The makers only construct the animation with its parameter text; the text is not parsed until
// Init runs.
FontAnimation* MakeBounce(const std::string& p) { return new FontAnimBounce(p); }
FontAnimation* MakeDrop(const std::string& p) { return new FontAnimDrop(p); }
FontAnimation* MakeScale(const std::string& p) { return new FontAnimScale(p); }
FontAnimation* MakeFlipH(const std::string& p) { return new FontAnimFlip(p, true); }
FontAnimation* MakeFlipV(const std::string& p) { return new FontAnimFlip(p, false); }

} // namespace

// ---- FontAnimation -----------------------------------------------------------------------

FontAnimation::Registry& FontAnimation::GetRegistry()
{
    static Registry registry;
    static bool filled = false;
    // Filled on the first call, so no registration depends on the order in which static objects
    // are set up.
    if (!filled) {
        filled = true;
        Factory::Register(registry, "bounce", &MakeBounce, false);
        Factory::Register(registry, "drop", &MakeDrop, false);
        Factory::Register(registry, "scale", &MakeScale, false);
        Factory::Register(registry, "flip_h", &MakeFlipH, false);
        Factory::Register(registry, "flip_v", &MakeFlipV, false);
    }
    return registry;
}

FontAnimation* FontAnimation::Create(const std::string& name, const std::string& parameters)
{
    return Factory::Create(GetRegistry(), name, parameters);
}

void FontAnimation::Update(float dt)
{
    if (!IsTimed()) return;
    counter.Tick(dt);
    // A counter has run out only when remaining is below zero; exactly 0 still counts as running.
    if (counter.remaining >= 0.0f) return;
    if (Repeats()) {
        counter.remaining = counter.duration;
        OnRepeat();
    } else {
        Finish();
    }
}

void FontAnimation::Finish()
{
    // The guard makes OnFinished run at most once, however often Finish is reached.
    if (finished_) return;
    finished_ = true;
    OnFinished();
}

// ---- FontAnimGlyphBase -------------------------------------------------------------------

void FontAnimGlyphBase::Init()
{
    num::ParamSet params(parameters_);
    time_ = params.GetFloat("time", GetDefaultTime());
    delay_ = params.GetFloat("delay", GetDefaultDelay());
    reverse_ = params.GetFlag("reverse", false);
    invert_ = params.GetFlag("invert", false);
    // The flag that is read depends on the kind's default: bounce repeats unless "norepeat" is
    // given, drop plays once unless "repeat" is given.
    repeat_ = GetDefaultRepeat() ? !params.GetFlag("norepeat", false) : params.GetFlag("repeat", false);
    const float start = params.GetFloat("startdelay", -1.0f);
    // Zero or a negative value means no start delay. It is stored as -1 because Update treats a
    // remaining time of 0 as still waiting.
    if (start > 0.0f) {
        startDelay_.duration = startDelay_.remaining = start;
    } else {
        startDelay_.remaining = -1.0f;
    }
    repeatDelay_.duration = params.GetFloat("repeatdelay", 1.0f);
    repeatDelay_.remaining = -1.0f;
    restartRequested_ = false;
    ReadParams(params);
}

void FontAnimGlyphBase::SetText(const std::u16string& text)
{
    // order_ points into the states owned by glyphs_, so clearing one without the other would
    // leave dangling pointers. A change of case alone keeps the timers running, but the new text
    // is still stored below.
    if (num::CompareNoCaseW(text, text_) != 0) {
        glyphs_.clear();
        order_.clear();
        if (FontAnimation::IsTimed()) counter.remaining = counter.duration;
    }
    text_ = text;
}

// The pointer stays valid until SetText drops the states.
const FontAnimGlyphBase::GlyphAnim* FontAnimGlyphBase::FindGlyphState(int charIndex) const
{
    auto it = glyphs_.find(charIndex);
    return it == glyphs_.end() ? nullptr : it->second.get();
}

void FontAnimGlyphBase::ApplyToGlyph(Font*, const FontGlyph*, const FontLine*, int, int charIndex,
                                     Vertex2D* vertices, int& count)
{
    // The effects write to vertices[count - 6] onwards, so fewer than six vertices would index
    // before the array.
    if (!vertices || count < 6) return;
    if (auto it = glyphs_.find(charIndex); it != glyphs_.end()) {
        GlyphAnim& state = *it->second;
        if (state.delay.remaining < 0.0f) ApplyEffect(state, vertices, count);
        else BeforeStart(state, vertices, count);
        return;
    }
    auto state = std::make_unique<GlyphAnim>();
    // The place in the wave is the number of glyphs created so far, not charIndex. With time 0.33
    // and delay 0.4 each place adds 0.132 s, so the third glyph (k = 2) waits 0.264 s.
    const int k = static_cast<int>(order_.size());
    state->counter.duration = state->counter.remaining = time_;
    float wait = delay_ * time_ * static_cast<float>(k);
    if (invert_) {
        // Inverting lets the last glyph start first: with five characters k = 0 gets m = 4 and k =
        // 4 gets m = 0. The clamp keeps the wait from going negative when more glyphs are drawn
        // than the text has code units.
        const int n = static_cast<int>(text_.size());
        const int m = std::clamp(n - k - 1, 0, n);
        wait = delay_ * time_ * static_cast<float>(m);
    }
    state->delay.duration = state->delay.remaining = wait;
    // The box is taken once, from the quad before any effect has touched it.
    const Vertex2D* quad = vertices + count - 6;
    state->boxMin[0] = state->boxMax[0] = quad[0].x;
    state->boxMin[1] = state->boxMax[1] = quad[0].y;
    for (int i = 1; i < 6; ++i) {
        state->boxMin[0] = std::min(state->boxMin[0], quad[i].x);
        state->boxMin[1] = std::min(state->boxMin[1], quad[i].y);
        state->boxMax[0] = std::max(state->boxMax[0], quad[i].x);
        state->boxMax[1] = std::max(state->boxMax[1], quad[i].y);
    }
    state->reversed = IsReversed();
    state->charIndex = charIndex;
    state->orderIndex = k;
    GlyphAnim& created = *state;
    // The raw pointer outlives the move into the map, because moving a unique_ptr does not move
    // the object it owns.
    order_.push_back(state.get());
    glyphs_.emplace(charIndex, std::move(state));
    OnGlyphCreated(created);
    // A new glyph never gets its effect on the draw that creates it.
    BeforeStart(created, vertices, count);
}

void FontAnimGlyphBase::Update(float dt)
{
    if (finished_) return;
    // The start delay and the repeat pause each hold back the whole text: no glyph timer moves
    // during them, though glyphs drawn meanwhile still get their states.
    if (startDelay_.remaining >= 0.0f) {
        startDelay_.Tick(dt);
        return;
    }
    if (repeatDelay_.remaining >= 0.0f) {
        repeatDelay_.Tick(dt);
        return;
    }
    if (!order_.empty()) {
        bool allDone = true;
        for (GlyphAnim* state : order_) {
            // A restart takes several updates. The pass that finds all glyphs done sets the
            // request, the next one rewinds every glyph here and starts the pause below, and the
            // waits count down again once the pause is over.
            if (restartRequested_) {
                state->delay.remaining = state->delay.duration;
                state->counter.remaining = state->counter.duration;
                allDone = false;
            } else if (state->delay.remaining >= 0.0f) {
                state->delay.Tick(dt);
                allDone = false;
            } else if (state->counter.remaining < 0.0f) {
                // done
            } else {
                state->counter.Tick(dt);
                allDone = false;
            }
            OnGlyphUpdate(*state, dt);
        }
        if (allDone) {
            if (repeat_) restartRequested_ = true;
            else Finish();
            return;
        }
    }
    if (restartRequested_) {
        repeatDelay_.remaining = repeatDelay_.duration;
        restartRequested_ = false;
    }
}

void FontAnimGlyphBase::HideWhileWaiting(GlyphAnim& glyph, Vertex2D* vertices, int count) const
{
    // A reversed glyph starts from its full shape, so it stays visible while it waits. During the
    // repeat pause the rewound glyphs are also left visible, although their waits are full again.
    if (glyph.reversed || glyph.delay.remaining < 0.0f || repeatDelay_.remaining >= 0.0f) return;
    for (int i = count - 6; i < count; ++i) vertices[i].color = 0;
}

// ---- Kinds -------------------------------------------------------------------------------

void FontAnimBounce::ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count)
{
    const float t = glyph.Progress();
    // Half a sine wave: no lift at t = 0, the full height at t = 0.5, and back on the line at t =
    // 1.
    const float angle = t * 3.14159f;
    const float lift = std::sin(angle);
    for (int i = count - 6; i < count; ++i) vertices[i].y -= lift * height;
}

void FontAnimBounce::ReadParams(const num::ParamSet& params)
{
    height = params.GetFloat("height", 8.0f);
}

void FontAnimDrop::ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count)
{
    const float t = glyph.Progress();
    // Scaling y moves the quad down from y = 0 and stretches it on the way: a vertex meant for y =
    // 100 is at 25 when t = 0.25.
    for (int i = count - 6; i < count; ++i) vertices[i].y *= t;
}

void FontAnimScale::ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count)
{
    // With scale 1.2 the factor is 0.6 at half progress and 1.2 at the end, so a glyph that has
    // played stays enlarged.
    const float factor = glyph.Progress() * scale;
    const float cx = (glyph.boxMin[0] + glyph.boxMax[0]) * 0.5f;
    const float cy = (glyph.boxMin[1] + glyph.boxMax[1]) * 0.5f;
    for (int i = count - 6; i < count; ++i) {
        vertices[i].x = cx + (vertices[i].x - cx) * factor;
        vertices[i].y = cy + (vertices[i].y - cy) * factor;
    }
}

void FontAnimScale::ReadParams(const num::ParamSet& params)
{
    scale = params.GetFloat("scale", 1.2f);
}

void FontAnimFlip::ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count)
{
    const float t = glyph.Progress();
    Vertex2D* quad = vertices + count - 6;
    // Vertices 0 and 2 give the middle line, and only one axis changes. With x running from 10 to
    // 30 the centre is 20, so at t = 0.5 the edges are at 15 and 25.
    if (horizontal) {
        const float cx = (quad[0].x + quad[2].x) * 0.5f;
        for (int i = 0; i < 6; ++i) quad[i].x = cx + t * (quad[i].x - cx);
    } else {
        const float cy = (quad[0].y + quad[2].y) * 0.5f;
        for (int i = 0; i < 6; ++i) quad[i].y = cy + t * (quad[i].y - cy);
    }
}
