// Glyph animations: effects that move or reshape the glyphs of a text while a font draws it,
// one glyph after another (a wave of bouncing letters, letters dropping in, growing or
// unfolding). An animation is made by name from the registry with a parameter text, owned by
// whoever runs it, advanced once a frame and handed to a font for one draw; the font calls
// ApplyToGlyph for every glyph quad it builds, which changes that quad's six vertices in place.
//
// Each glyph keeps its own timer, created when it is first drawn: glyph k waits
// delay * time * k seconds, then plays for time seconds. A cycle ends when every glyph has
// played; with repeat, a pause follows and the glyphs start again.
//
// Parameters (name[value] for numbers, a bare name for flags): time, delay, reverse, invert,
// norepeat (bounce, scale), repeat (drop, flips), startdelay, repeatdelay, height (bounce),
// scale (scale).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/factory.h"
#include "core/math_easing.h"
#include "graphics/graphics.h"

class Font;
struct FontGlyph;
struct FontLine;

namespace num {
class ParamSet;
}

class FontAnimation {
public:
    using Factory = num::MetaFactory1<FontAnimation, const std::string&>;
    using Registry = Factory::Registry;

    // The kinds by name: "bounce", "drop", "scale", "flip_h", "flip_v".
    static Registry& GetRegistry();
    // A new animation of that kind (the caller owns it), or null for an unknown name.
    static FontAnimation* Create(const std::string& name, const std::string& parameters);

    FontAnimation() = default;
    explicit FontAnimation(const std::string& parameters) : parameters_(parameters) {}
    virtual ~FontAnimation() = default;
    FontAnimation(const FontAnimation&) = delete;
    FontAnimation& operator=(const FontAnimation&) = delete;

    // Parses the parameters and starts.
    virtual void Init() {}
    virtual void OnFinished() {}
    virtual void OnRepeat() {}
    virtual void Restart() { counter.remaining = counter.duration; }
    // A timed animation ticks its counter; at its end it repeats or finishes.
    virtual void Update(float dt);
    virtual void SetText(const std::u16string& text) { text_ = text; }
    // Called after the glyph's six vertices were added: they are vertices[count - 6 .. count - 1].
    virtual void ApplyToGlyph(Font* font, const FontGlyph* glyph, const FontLine* lines, int lineIndex,
                              int charIndex, Vertex2D* vertices, int& count)
    {
    }
    // Called before a batch is drawn, with the pixel box of the placed glyphs.
    virtual void ApplyToBatch(Font* font, float minX, float minY, float maxX, float maxY, Vertex2D* vertices,
                              int& count)
    {
    }
    virtual bool IsTimed() const { return counter.duration > 0.0f; }
    virtual bool Repeats() const { return false; }

    const std::u16string& GetText() const { return text_; }
    const std::string& GetParameters() const { return parameters_; }
    bool IsFinished() const { return finished_; }

    std::string name;
    math::Counter counter;

protected:
    void Finish();

    std::u16string text_;
    std::string parameters_;
    bool finished_ = false;
};

class FontAnimGlyphBase : public FontAnimation {
public:
    struct GlyphAnim {
        math::Counter counter;
        math::Counter delay;
        float boxMin[2] = {0.0f, 0.0f};
        float boxMax[2] = {0.0f, 0.0f};
        bool reversed = false;
        int charIndex = 0;
        int orderIndex = 0;
        // Progress 0..1, running backwards for a reversed glyph.
        float Progress() const { return reversed ? 1.0f - counter.GetProgress() : counter.GetProgress(); }
    };

    using FontAnimation::FontAnimation;

    void Init() override;
    void Restart() override { restartRequested_ = true; }
    void Update(float dt) override;
    // A text that differs other than in case starts the glyphs afresh.
    void SetText(const std::u16string& text) override;
    void ApplyToGlyph(Font* font, const FontGlyph* glyph, const FontLine* lines, int lineIndex, int charIndex,
                      Vertex2D* vertices, int& count) override;
    bool IsTimed() const override { return false; }
    bool Repeats() const override { return repeat_; }

    // ---- What the kinds provide ----
    // Changes the glyph's six vertices (vertices[count - 6 ..]) for its progress.
    virtual void ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count) = 0;
    virtual void ReadParams(const num::ParamSet& params) = 0;
    // Drawing of a glyph whose wait has not run out.
    virtual void BeforeStart(GlyphAnim& glyph, Vertex2D* vertices, int count) {}
    virtual void OnGlyphCreated(GlyphAnim& glyph) {}
    virtual void OnGlyphUpdate(GlyphAnim& glyph, float dt) {}
    virtual float GetDefaultTime() const { return 0.33f; }
    virtual float GetDefaultDelay() const { return 0.4f; }
    virtual bool GetDefaultRepeat() const { return true; }
    virtual bool IsReversed() const { return reverse_; }

    // ---- State, for owners and tests ----
    const std::vector<GlyphAnim*>& GetGlyphOrder() const { return order_; }
    const GlyphAnim* FindGlyphState(int charIndex) const;
    float GetTime() const { return time_; }
    float GetDelay() const { return delay_; }
    const math::Counter& GetStartDelay() const { return startDelay_; }
    const math::Counter& GetRepeatDelay() const { return repeatDelay_; }

protected:
    // Hides the six vertices while the glyph waits its first turn (drop and the flips).
    void HideWhileWaiting(GlyphAnim& glyph, Vertex2D* vertices, int count) const;

    std::unordered_map<int, std::unique_ptr<GlyphAnim>> glyphs_;
    std::vector<GlyphAnim*> order_;
    float time_ = 0.33f;
    float delay_ = 0.4f;
    bool repeat_ = true;
    math::Counter startDelay_{0.1f};
    math::Counter repeatDelay_{1.0f};
    bool restartRequested_ = false;
    bool reverse_ = false;
    bool invert_ = false;
};

// Letters rise and fall in a wave.
class FontAnimBounce : public FontAnimGlyphBase {
public:
    using FontAnimGlyphBase::FontAnimGlyphBase;
    void ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count) override;
    void ReadParams(const num::ParamSet& params) override;
    bool IsReversed() const override { return false; }
    float height = 8.0f;
};

// Letters fall from the top edge of the screen into place.
class FontAnimDrop : public FontAnimGlyphBase {
public:
    using FontAnimGlyphBase::FontAnimGlyphBase;
    void ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count) override;
    void ReadParams(const num::ParamSet&) override {}
    void BeforeStart(GlyphAnim& glyph, Vertex2D* vertices, int count) override
    {
        HideWhileWaiting(glyph, vertices, count);
    }
    bool GetDefaultRepeat() const override { return false; }
};

// Letters grow from their centre to scale times their size.
class FontAnimScale : public FontAnimGlyphBase {
public:
    using FontAnimGlyphBase::FontAnimGlyphBase;
    void ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count) override;
    void ReadParams(const num::ParamSet& params) override;
    float scale = 1.2f;
};

// Letters unfold from their vertical centre line (horizontal) or up from their bottom edge.
class FontAnimFlip : public FontAnimGlyphBase {
public:
    FontAnimFlip(const std::string& parameters, bool horizontalFlip)
        : FontAnimGlyphBase(parameters), horizontal(horizontalFlip)
    {
    }
    void ApplyEffect(GlyphAnim& glyph, Vertex2D* vertices, int count) override;
    void ReadParams(const num::ParamSet&) override {}
    void BeforeStart(GlyphAnim& glyph, Vertex2D* vertices, int count) override
    {
        HideWhileWaiting(glyph, vertices, count);
    }
    bool GetDefaultRepeat() const override { return false; }
    bool horizontal = true;
};
