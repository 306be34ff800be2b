// The coverflow: a horizontal strip of pictures (a cover-flow scroll strip centred in the
// widget) scrolled by dragging with the touch scroller's mechanics. The strip follows the scroller's horizontal position; clicking an entry that is not
// selected scrolls it into the middle, clicking the selected one tells the owner.
#pragma once

#include <cstdint>
#include <string>

#include "scene/vfx/vfx_scroll_data.h"
#include "ui/ui_touch_scroll.h"

namespace ui {

class UICoverflow : public UITouchScroll {
public:
    // function (coverflow, entry index, user value)
    using EntryFunction = void (*)(UICoverflow* coverflow, int32_t index, void* user);
    struct EntryCallback {
        EntryFunction function = nullptr;
        void* user = nullptr;
    };

    // Press-to-release distance, in pixels of the screen width, that still counts as a click.
    static constexpr float kClickTolerancePixels = 4.0f;

    UICoverflow(UIWidget* parent, const std::string& name);
    ~UICoverflow() override;

    bool Load(const script::LuaObject& table) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
    UIWidget* Clone() override;
    bool SaveProperties(script::WriteLua& writer) override;

    // The strip's target from the scroller's horizontal fraction: fraction 0 is the last entry.
    void SyncStrip(bool immediate);

    vfx::VFXScrollData& GetStrip() { return strip_; }
    const vfx::VFXScrollData& GetStrip() const { return strip_; }
    void SetClickCallback(EntryFunction function, void* user) { clickCallback_ = {function, user}; }
    void SetSelectionChangedCallback(EntryFunction function, void* user) { selectionCallback_ = {function, user}; }
    const EntryCallback& GetClickCallback() const { return clickCallback_; }
    const EntryCallback& GetSelectionChangedCallback() const { return selectionCallback_; }

    bool GetHasPartialMovement() const { return hasPartialMovement_; }
    void SetHasPartialMovement(bool on);
    bool IsSamplePending() const { return samplePending_; }
    float GetClickTolerance() const { return clickTolerance_; }
    void SetClickTolerance(float tolerance) { clickTolerance_ = tolerance; }
    float GetStepSize() const { return stepSize_; }
    const math::Vec2& GetReflectionOffset() const { return reflectionOffset_; }
    const std::string& GetSample() const { return sample_; }

private:
    // The scroller's drag range: the strip's spacing per entry, along x only.
    void UpdateDragRange();

    vfx::VFXScrollData strip_;
    bool hasPartialMovement_ = true;
    bool samplePending_ = false;
    float clickTolerance_ = 0.0f;
    float stepSize_ = 0.0f;
    math::Vec2 reflectionOffset_{0.0f, 0.0f};
    std::string sample_;
    EntryCallback clickCallback_;
    EntryCallback selectionCallback_;
};

}  // namespace ui
