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

// An entry borrowed from the cache.
class VFXEntry {
public:
    virtual ~VFXEntry();

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

protected:
    std::string name_;
};

// A UI animation: keyframed tracks over the widgets of a panel file.
class UICutscene : public VFXEntry {
public:
    UICutscene() = default;
    ~UICutscene() override;

    // Advances the time; with apply, every element's tracks are applied.
    virtual void Tick(float dt, bool apply);
    // Draws the animated widgets at the offset and zoom.
    virtual void Render(const math::Vec2& offset, float zoom);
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
