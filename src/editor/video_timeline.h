// The timeline of the video cutscene editor: four rows of the video's objects with their keys
// on a time strip, the scrub slider and frame counter, and the object panel that shows and
// edits the current object and its key at the current frame. It also takes the editor's
// navigation keys: frame steps, key jumps, easing, object order.
#pragma once

#include <array>
#include <string>

#include "core/math_vector.h"
#include "cutscene/video.h"
#include "ui/ui_widget.h"

namespace cutscene {

class VideoTimeline;
class VidObjBase;
struct VidKey;

// One row of the strip: the keys of one object.
class TimelineObjectWidget : public ui::UIWidget {
public:
    TimelineObjectWidget(ui::UIWidget* parent, const std::string& name);

    bool Update(float dt) override;
    bool Render(bool force) override;
    // The click: Shift and the left button on a key start dragging it.
    bool OnMousePress(const math::Vec2& point, int32_t button) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
    bool HitTest(const math::Vec2& point) override;
    bool IsClickable() override { return timeline_ != nullptr; }

    // A row of no timeline draws and does nothing (the timeline went, the row stays).
    void Bind(VideoTimeline* timeline, Video* video);
    void SetObject(VidObjBase* object) { object_ = object; }
    VidObjBase* GetObject() const { return object_; }
    VidKey* GetDraggedKey() const { return draggedKey_; }
    // The frame under a strip position, and the object's key there.
    int32_t FrameAt(float x, bool clamp) const;
    VidKey* KeyAt(const math::Vec2& point) const;
    num::ColorARGB GetRowColour() const;

private:
    void MoveDraggedKey(const math::Vec2& point);

    VidObjBase* object_ = nullptr;
    VideoTimeline* timeline_ = nullptr;
    VidKey* draggedKey_ = nullptr;
    Video* video_ = nullptr;
};

class VideoTimeline : public VideoTimelineHooks {
public:
    static constexpr int32_t kRowCount = 4;
    static constexpr float kLongestVideo = 60.0f;

    explicit VideoTimeline(Video* video);
    ~VideoTimeline() override;
    VideoTimeline(const VideoTimeline&) = delete;
    VideoTimeline& operator=(const VideoTimeline&) = delete;

    void Tick(float dt) override;
    void Render() override;
    void OnKeyDown(int32_t key) override;
    void HandleInput(const math::Vec2& point) override;
    void UpdateFrameLabel() override;
    void RefreshReadout() override;
    void ClampScroll() override;

    Video* GetVideo() const { return video_; }
    float GetStartTime() const { return startTime_; }
    float GetVisibleLength() const { return visibleLength_; }
    int32_t GetFirstRow() const { return firstRow_; }
    int32_t GetEasingChannel() const { return easingChannel_; }
    TimelineObjectWidget* GetRow(int32_t index) const;
    ui::UIWidget* GetTimelinePanel() const { return timelinePanel_; }
    ui::UIWidget* GetObjectPanel() const { return objectPanel_; }
    const std::string& GetHelpText() const { return helpText_; }
    bool IsDragging() const { return dragging_; }
    void SetDragging(bool on) { dragging_ = on; }
    // Null forces the next tick to show the current object again.
    void ForgetShownObject() { shownObject_ = nullptr; }

private:
    enum Entry {
        kName,
        kX,
        kY,
        kRot,
        kScaleX,
        kScaleY,
        kImage,
        kReset,
        kSFX,
        kEvent,
        kEasing,
        kEasingParam,
        kEntryCount
    };
    enum Check { kVisible, kFlipped, kAdditive, kClickable, kCanMask, kIsMask, kCheckCount };

    static void OnWidgetEvent(void* object, int32_t event, ui::UIWidget* widget);
    void HandleWidgetEvent(ui::UIWidget* widget);
    void OnEntry(int32_t entry, const std::string& text);
    void OnCheck(int32_t check, bool on);
    VidKey* KeyAtCurrentFrame() const;
    void Seek(int32_t frame);

    Video* video_ = nullptr;
    math::Vec4 panelRect_{0.0f, 0.0f, 0.0f, 0.0f};
    float startTime_ = 0.0f;
    float visibleLength_ = 3.0f;
    int32_t firstRow_ = 0;
    int32_t easingChannel_ = 0;
    ui::UIWidget* timelinePanel_ = nullptr;
    ui::UIWidget* frameLabel_ = nullptr;
    ui::UIWidget* scrub_ = nullptr;
    ui::UIWidget* arrowUp_ = nullptr;
    ui::UIWidget* arrowDown_ = nullptr;
    std::array<TimelineObjectWidget*, kRowCount> rows_{};
    ui::UIWidget* objectPanel_ = nullptr;
    std::array<ui::UIWidget*, kEntryCount> entries_{};
    std::array<ui::UIWidget*, kCheckCount> checks_{};
    std::string helpText_;
    VidObjBase* shownObject_ = nullptr;
    bool dragging_ = false;
};

} // namespace cutscene
