// Cutscene entries as the UI sees them: UI animations ("uianim" entries that animate the widgets
// of a panel file), the cache that lends entries out by kind and name, and the switch that lets
// a UI animation hide the panel it binds to. Until the cutscene subsystem is in, the installed
// cache is a null one that gives no entry; tests install recording caches through Install.
#pragma once

#include <cstdint>
#include <string>

#include "core/installable.h"
#include "core/math_vector.h"

namespace cutscene {

// The entry kind of UI animations.
inline constexpr const char* kUIAnimKind = "uianim";

// An entry borrowed from the cache. Only what holders call so far: the kinds' own playing and
// drawing come with them, so the base ticks, draws and measures nothing.
class VFXEntry {
public:
    virtual ~VFXEntry();

    // Advances the entry; force advances even a paused one.
    virtual void Tick(float frameTime, bool force) {}
    // Content at screen position p is drawn at (p - offset) x scale.
    virtual void Render(const math::Vec2& offset, float scale) {}
    // The screen rectangle the content covers over its whole length, and that of its masks.
    virtual void GetBounds(math::Vec2& outMin, math::Vec2& outMax, math::Vec2& outMaskMin, math::Vec2& outMaskMax) {}

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // Horizontal flip: a position x becomes 1 - x.
    bool IsMirrored() const { return mirrored_; }
    void SetMirrored(bool on) { mirrored_ = on; }
    // At the end the entry starts over instead of stopping.
    bool IsLooping() const { return looping_; }
    void SetLooping(bool on) { looping_ = on; }
    // Added to the content's screen positions.
    const math::Vec2& GetPlacementOffset() const { return placementOffset_; }
    void SetPlacementOffset(const math::Vec2& offset) { placementOffset_ = offset; }

protected:
    std::string name_;
    bool mirrored_ = false;
    bool looping_ = false;
    math::Vec2 placementOffset_{0.0f, 0.0f};
};

// A UI animation: keyframed tracks over the widgets of a panel file.
class UICutscene : public VFXEntry {
public:
    UICutscene() = default;
    ~UICutscene() override;

    // Advances the time; with apply, every element's tracks are applied.
    void Tick(float dt, bool apply) override;
    // Draws the animated widgets at the offset and zoom.
    void Render(const math::Vec2& offset, float zoom) override;
    // Marks the atlas cache for rebuilding.
    virtual void Refresh();

    int32_t GetFrameCount() const { return frameCount_; }
    float GetTime() const { return time_; }
    float GetFrameLength() const { return frameLength_; }
    // True once ceiling(time / frame length) reaches the frame count.
    bool HasEnded() const;

protected:
    int32_t frameCount_ = 0;
    float time_ = 0.0f;
    float frameLength_ = 1.0f / 30.0f;
};

// The process-wide lender of cutscene entries.
class VFXEntryCache : public num::Installable<VFXEntryCache> {
public:
    virtual ~VFXEntryCache();

    // The entry of that kind and name, loaded on first use and shared; null for an empty or
    // unknown name. The null cache gives none.
    virtual VFXEntry* GetEntry(const std::string& kind, const std::string& name);
    // Gives a borrowed entry back.
    virtual void ReleaseEntry(VFXEntry* entry);
};

// While true (the start-up value), a UI animation that binds itself to its panel hides it.
bool& UIAnimHidesPanel();

} // namespace cutscene
