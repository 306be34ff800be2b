// Kinetic scrolling: drag, fling and rubber-band edges.
//
// TouchScroll is a plain object that pans and zooms a view over a content rectangle with
// inertia, springy edges, animated moves and zoom, and draws thin scroll indicators; map screens
// own one and feed it their pointer input and frame time.
//
// ui::UITouchScroll is a widget laid over a scroll list that turns drags on it into kinetic
// scrolling of that list, and can come to rest on the nearest item.
//
// Both work in screen units (the whole screen spans 1 on each axis).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_widget.h"

class TouchScroll {
public:
    // Modes; derived scrollers and the map screens read them.
    enum Mode : int32_t {
        MODE_MOVE_TO = 0,
        MODE_DRAG = 1,
        MODE_RETURN = 2,
        MODE_FLING = 3,
        MODE_IDLE = 4,
        MODE_ZOOM_FLING = 5,
        MODE_ZOOM_TO = 6,
    };
    static constexpr int32_t kSampleCount = 4;
    static constexpr float kIndicatorTime = 0.5f;

    TouchScroll();
    virtual ~TouchScroll();
    TouchScroll(const TouchScroll&) = delete;
    TouchScroll& operator=(const TouchScroll&) = delete;

    // ---- Virtual operations, in table order -------------------------------------------------

    // Zoom 1, position (0, 0), ready, not moved, idle, screen margin from the pixel offsets,
    // velocity and samples cleared.
    virtual void Reset();
    virtual void Update(float dt);
    virtual void RenderIndicators();
    // The flag is ignored.
    virtual void OnZoom(const math::Vec2& centre, float zoomSpeed, bool flag);
    virtual void OnPress(int32_t id, const math::Vec2& point);
    virtual void OnRelease(int32_t id, const math::Vec2& point);
    virtual void OnMove(const math::Vec2& from, const math::Vec2& to);
    // As OnRelease.
    virtual void OnCancel(int32_t id);
    virtual void SetLocked(bool locked);
    virtual bool IsLocked() const;
    virtual bool CanPan() const { return true; }
    virtual bool CanZoom() const { return true; }
    virtual bool AllowOverscroll() const { return true; }
    virtual bool ShowIndicators() const { return true; }
    virtual bool UseScreenMargins() const { return false; }
    virtual bool StopZoomAtLimits() const { return false; }
    // Reserved for derived scrollers; the base answers below are all it defines.
    virtual bool ReservedQuery0() const { return false; }
    virtual float GetMaxStep() const { return 10.0f; }
    virtual float GetApproachRate() const { return 4.0f; }
    virtual float GetReturnRate() const { return 5.0f; }
    virtual float GetZoomApproachRate() const { return 3.0f; }
    virtual float GetFlingDecay() const { return 0.95f; }
    virtual float GetZoomDecay() const { return 0.4f; }
    virtual float GetDragDecay() const { return 0.4f; }
    // Reserved for derived scrollers (a map scroller answers true in the first while dragging
    // or returning).
    virtual bool ReservedQuery1() const { return false; }
    virtual bool ReservedQuery2() const { return false; }
    virtual bool ReservedQuery3() const { return false; }
    // Called by the map screens after they set the zoom.
    virtual void OnZoomChanged() {}
    virtual void ReservedOperation(int32_t a, int32_t b)
    {
        (void)a;
        (void)b;
    }
    virtual bool ReservedQuery4() const { return true; }
    virtual bool ReservedQuery5() const { return false; }
    virtual int32_t ReservedQuery6() const { return 50; }

    // ---- Other operations ---------------------------------------------------------------------

    void SetArea(const math::Vec2& minimum, const math::Vec2& maximum);
    void SetZoomRange(float minimum, float maximum);
    // The target is clamped to the position range; animated moves use mode 0.
    void MoveTo(const math::Vec2& target, bool immediate);
    // Nothing while the zoom is 0; animated zooms keep the content at the screen centre fixed.
    void ZoomTo(float zoom, bool immediate, bool clampAfter);
    // Without force, modes 0..3 need CanPan and mode 5 CanZoom, else the mode stays.
    void SetMode(int32_t mode, bool force = false);
    math::Vec2 GetMinPosition() const;
    math::Vec2 GetMaxPosition() const;
    // Pointers 0 and 1 both hold their primary button (never with the override).
    bool IsTwoTouchDown() const;
    void PushVelocitySample(const math::Vec2& velocity);
    math::Vec2 AverageVelocity() const;
    void ClearVelocity();

    // ---- Fields -------------------------------------------------------------------------------

    const math::Vec2& GetAreaMin() const { return areaMin_; }
    const math::Vec2& GetAreaMax() const { return areaMax_; }
    const math::Vec2& GetPosition() const { return position_; }
    void SetPosition(const math::Vec2& position) { position_ = position; }
    float GetZoom() const { return zoom_; }
    void SetZoom(float zoom) { zoom_ = zoom; }
    float GetZoomMin() const { return zoomMin_; }
    float GetZoomMax() const { return zoomMax_; }
    bool IsReady() const { return ready_; }
    bool IsMoved() const { return moved_; }
    const math::Vec2& GetZoomCentre() const { return zoomCentre_; }
    const math::Vec2& GetZoomAnchor() const { return zoomAnchor_; }
    const math::Vec2& GetTarget() const { return target_; }
    float GetTargetZoom() const { return targetZoom_; }
    const math::Vec2& GetVelocity() const { return velocity_; }
    void SetVelocity(const math::Vec2& velocity) { velocity_ = velocity; }
    float GetZoomVelocity() const { return zoomVelocity_; }
    int32_t GetMode() const { return mode_; }
    const math::Counter& GetIndicatorTimer() const { return indicatorTimer_; }
    void SetViewRect(const math::Vec2& minimum, const math::Vec2& maximum)
    {
        viewMin_ = minimum;
        viewMax_ = maximum;
    }
    const math::Vec2& GetViewMin() const { return viewMin_; }
    const math::Vec2& GetViewMax() const { return viewMax_; }
    const math::Vec2& GetScreenMargin() const { return screenMargin_; }
    void SetTwoTouchOverride(bool on) { twoTouchOverride_ = on; }
    bool GetTwoTouchOverride() const { return twoTouchOverride_; }
    const math::Vec2& GetPressPosition() const { return pressPosition_; }

protected:
    math::Vec2 areaMin_{0.0f, 0.0f};
    math::Vec2 areaMax_{0.0f, 0.0f};
    math::Vec2 position_{0.0f, 0.0f};
    float zoom_ = 1.0f;
    float zoomMin_ = 0.0f;
    float zoomMax_ = 0.0f;
    bool ready_ = true;
    bool moved_ = false;
    bool locked_ = false;
    math::Vec2 zoomCentre_{0.0f, 0.0f};
    math::Vec2 zoomAnchor_{0.0f, 0.0f};
    math::Vec2 target_{0.0f, 0.0f};
    float targetZoom_ = 1.0f;
    bool clampAfterZoom_ = false;
    math::Vec2 velocity_{0.0f, 0.0f};
    float zoomVelocity_ = 0.0f;
    int32_t mode_ = MODE_IDLE;
    math::Counter indicatorTimer_{kIndicatorTime};
    math::Vec2 viewMin_{0.0f, 0.0f};
    math::Vec2 viewMax_{1.0f, 1.0f};
    math::Vec2 screenMargin_{0.0f, 0.0f};
    std::array<math::Vec2, kSampleCount> samples_{};
    int32_t sampleIndex_ = 0;
    bool twoTouchOverride_ = false;
    math::Vec2 pressPosition_{0.0f, 0.0f};
};

// A new scroller at its defaults.
TouchScroll* CreateTouchScroll();

namespace ui {

class UIScrollList;

class UITouchScroll : public UIWidget {
public:
    // The sprite slot refreshed each update.
    static constexpr int32_t kScrollSprite = 5;
    static constexpr float kSnapThreshold = 0.05f;
    static constexpr float kDragDecay = 0.4f;
    static constexpr float kReturnRate = 5.0f;
    static constexpr float kFlingDecay = 0.95f;

    UITouchScroll(UIWidget* parent, const std::string& name);
    ~UITouchScroll() override;

    bool Load(const script::LuaObject& table) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    bool OnMouseMove(const math::Vec2& previous, const math::Vec2& point) override;
    bool OnMousePress(const math::Vec2& point, int32_t button) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
    UIWidget* Clone() override;
    bool SaveProperties(script::WriteLua& writer) override;

    // The list being scrolled (not owned; the list sets it when it resolves its controls).
    void SetContent(UIScrollList* list) { content_ = list; }
    UIScrollList* GetContent() const { return content_; }
    // Idle, velocity and samples cleared.
    void Stop();
    // The largest position: the list's content size less its size, per axis, at least 0.
    math::Vec2 GetMaxPosition();
    // A position as a fraction of the scrollable size per axis (0 where that size is 0).
    math::Vec2 GetFraction(const math::Vec2& point);
    // The list's scroll position as the scroller sees it.
    math::Vec2 GetContentFraction();
    // Takes the list's scroll position; idle.
    void SyncFromContent(const math::Vec2& fraction);
    // One frame of kinetic motion.
    void Step(float dt);

    void PushVelocitySample(const math::Vec2& velocity);
    math::Vec2 AverageVelocity() const;
    void ClearVelocity();

    const math::Counter& GetIndicatorTimer() const { return indicatorTimer_; }
    const math::Vec2& GetContentMin() const { return contentMin_; }
    const math::Vec2& GetContentSize() const { return contentSize_; }
    void SetContentSize(const math::Vec2& size) { contentSize_ = size; }
    const math::Vec2& GetScrollPosition() const { return position_; }
    void SetScrollPosition(const math::Vec2& position) { position_ = position; }
    const math::Vec2& GetDragStart() const { return dragStart_; }
    const math::Vec2& GetPressPoint() const { return pressPoint_; }
    const math::Vec2& GetReleasePoint() const { return releasePoint_; }
    bool GetStopAtNearestItem() const { return stopAtNearestItem_; }
    void SetStopAtNearestItem(bool on) { stopAtNearestItem_ = on; }
    float GetSnapThreshold() const { return snapThreshold_; }
    bool IsScrollableX() const { return scrollableX_; }
    bool IsScrollableY() const { return scrollableY_; }
    bool GetRenderScrollbar() const { return renderScrollbar_; }
    void SetRenderScrollbar(bool on) { renderScrollbar_ = on; }
    const math::Vec2& GetVelocity() const { return velocity_; }
    void SetVelocity(const math::Vec2& velocity) { velocity_ = velocity; }
    int32_t GetMode() const { return mode_; }
    bool IsMoved() const { return moved_; }

protected:
    // Copies the scroller fields a clone keeps (not the file flags or the content).
    void CopyTouchScrollTo(UITouchScroll& target) const;

    UIScrollList* content_ = nullptr;
    math::Counter indicatorTimer_{TouchScroll::kIndicatorTime};
    math::Vec2 contentMin_{0.0f, 0.0f};
    math::Vec2 contentSize_{0.0f, 0.0f};
    math::Vec2 position_{0.0f, 0.0f};
    math::Vec2 dragStart_{0.0f, 0.0f};
    math::Vec2 pressPoint_{0.0f, 0.0f};
    math::Vec2 releasePoint_{0.0f, 0.0f};
    bool stopAtNearestItem_ = false;
    float snapThreshold_ = kSnapThreshold;
    bool scrollableX_ = false;
    bool scrollableY_ = false;
    bool renderScrollbar_ = true;
    math::Vec2 velocity_{0.0f, 0.0f};
    int32_t mode_ = TouchScroll::MODE_IDLE;
    bool moved_ = false;
    std::array<math::Vec2, TouchScroll::kSampleCount> samples_{};
    int32_t sampleIndex_ = 0;
};

}  // namespace ui
