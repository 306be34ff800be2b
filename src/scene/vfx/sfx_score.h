// Score numbers and floating texts: two effect sets of fixed arrays that the effect system
// owns, ticks and draws. A number travels from a start to a target point, swelling and
// shrinking on the way; a text rises and fades, and waits hidden while it would overlap a
// visible text of its set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "scene/vfx/sfx_types.h"
#include "ui/ui_number.h"

class Font;

namespace vfx {

class NumberFXSet;
class VFXSystem;

// One score number.
class NumberFXEntry {
public:
    NumberFXEntry() = default;
    virtual ~NumberFXEntry();

    virtual void Start(int32_t number, int32_t digits, const math::Vec2& start, const math::Vec2& target, float life,
                       bool fade);
    virtual void SetSpin(float a, float b, float c);
    virtual void OnStart() {}
    // Tells the owner's system which number ended.
    virtual void OnDone();
    // True on the update in which the entry ends.
    virtual bool Update(float dt);
    // With fade: full alpha for the first 30 % of the life, then down to 0 at the end.
    num::ColorARGB GetColor() const;

    bool IsLive() const { return timeLeft > 0.0f; }

    NumberFXSet* owner = nullptr;
    int32_t number = 0;
    int32_t digits = 0;
    math::Vec2 start{0.0f, 0.0f};
    math::Vec2 target{0.0f, 0.0f};
    math::Vec2 current{0.0f, 0.0f};
    float timeLeft = -1.0f;
    float life = -1.0f;
    float scale = 0.0f;
    num::ColorARGB colour = 0xFFFFFFFFu;
    bool fade = false;
    float popTime = 1.0f;
    float spinA = 0.0f;
    float spinB = 0.0f;
    float spinC = 0.0f;
    // 0: straight with a swell; 1: pop, then travel; 2: pop in place, then travel at half
    // size; 3: as 2, fading while it travels.
    int32_t motionStyle = 0;
};

class NumberFXSet : public SFXSet {
public:
    explicit NumberFXSet(VFXSystem* system);
    ~NumberFXSet() override;

    void Render(const math::Vec2& offset, float scale) override;
    void Tick(float dt) override;
    // Loads the digit style and allocates count entries (none live).
    virtual bool Load(const std::string& path, int32_t count);
    // Starts one entry; the active count is the caller's (see StartNumber).
    virtual void StartEntry(NumberFXEntry& entry, int32_t number, const math::Vec2& start, const math::Vec2& target);
    virtual void Allocate(int32_t count);

    // Starts the number on the first free entry and counts it; false when all are live.
    bool StartNumber(int32_t number, const math::Vec2& start, const math::Vec2& target);

    VFXSystem* GetSystem() const { return system_; }
    ui::UINumber& GetStyle() { return style_; }
    int32_t GetCapacity() const { return static_cast<int32_t>(entries_.size()); }
    int32_t GetActiveCount() const { return activeCount_; }
    void SetActiveCount(int32_t count) { activeCount_ = count; }
    NumberFXEntry* GetEntry(int32_t index);

    float life = 1.0f;
    float spinALow = 1.0f;
    float spinAHigh = 1.0f;
    float spinCLow = 1.0f;
    float spinCHigh = 1.0f;
    // The size factor reached at the end of a life, when drawing.
    float endScale = 1.0f;
    // The fade flag given to started entries.
    bool fade = false;

private:
    VFXSystem* system_;
    ui::UINumber style_;
    int32_t activeCount_ = 0;
    std::vector<NumberFXEntry> entries_;
};

// Floating texts in one font.
class SimpleTextSFX : public SFXSet {
public:
    struct TextEntry {
        std::u16string text;
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 size{0.0f, 0.0f};
        math::Counter timer;
        bool active = false;
        bool waiting = false;
        num::ColorARGB colour = 0xFFFFFFFFu;
    };

    SimpleTextSFX(VFXSystem* system, const std::string& fontName, float life, int32_t capacity, bool floating);
    ~SimpleTextSFX() override;

    void Render(const math::Vec2& offset, float scale) override;
    void Tick(float dt) override;
    // Looks the font up again by its name.
    void ResetFont();
    // Where the entry's text is drawn at its current age.
    math::Vec2 GetTextPosition(const TextEntry* entry, float scale) const;
    // Whether the entry's rectangle touches that of another active, not waiting entry.
    bool Overlaps(const TextEntry* entry, const math::Vec2& offset, float scale) const;

    // Fills the first inactive entry (size measured with the font, else zero) and counts it;
    // with wait it stays hidden while it overlaps a visible text. False when all are active.
    bool StartText(const std::u16string& text, const math::Vec2& position, num::ColorARGB colour, bool wait);

    VFXSystem* GetSystem() const { return system_; }
    Font* GetFont() const { return font_; }
    const std::string& GetFontName() const { return fontName_; }
    int32_t GetCapacity() const { return static_cast<int32_t>(entries_.size()); }
    int32_t GetActiveCount() const { return activeCount_; }
    TextEntry* GetEntry(int32_t index);

    float riseSpeed = 0.1f;
    bool floating;
    bool fadeOut = true;
    bool centred = true;
    float life;
    float hold = 0.0f;
    float fadeIn = 0.0f;
    // 0: fade out over the life; 1: fade in, hold, fade out.
    int32_t fadeStyle = 0;

private:
    VFXSystem* system_;
    int32_t activeCount_ = 0;
    std::vector<TextEntry> entries_;
    std::string fontName_;
    Font* font_ = nullptr;
};

} // namespace vfx
