// The key editor the particle and UI cutscene editors share: one row per animated thing (a
// particle group, a UI element) showing the keys of its timeline set, a current frame inside a
// visible frame window, row selection and reordering, and picking, dragging, deleting and
// stepping between keys. The owner forwards its drawing, ticks, keys and mouse events and
// hears of every new current frame through a callback. It uses the slider "scrub", the label
// "ScrubTxt" and the buttons "ArrowUp" and "ArrowDown" of the panel "editor_timeline".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "cutscene/cutscene_timeline.h"
#include "platform/keyboard.h"

namespace ui {
class UIWidget;
class UISliderBase;
}

namespace cutscene {

class CutsceneTimelineEditor {
public:
    using FrameCallback = void (*)(int32_t frame, void* user);

    static constexpr int32_t kMinVisibleFrames = 10;
    static constexpr int32_t kMaxVisibleFrames = 300;
    static constexpr int32_t kRowsShown = 6;

    struct Row {
        // Not owned.
        CutsceneTimeline* timeline = nullptr;
        // Draw area, frame window, collapsed flag and track filter; the drawing writes the
        // lowest y it used into its bounds.
        TimelineView view;
        float lineHeight = 0.0f;
        math::Vec2 scale{1.0f, 1.0f};
        float bottom = 0.0f;
        math::Vec2 labelAnchor{0.0f, 0.0f};
        KeySelection drag;
        // The particle group or UI element of the row.
        void* owner = nullptr;
        // Where clicks select the row: x0, y0, x1, y1.
        float label[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::string name;
        // Drawn grey (for example a locked element).
        bool marked = false;
        // Drawn by the last Render: only those take clicks.
        bool shown = false;

        Row()
        {
            view.width = 0.9f;
            view.height = 0.02f;
        }
    };

    CutsceneTimelineEditor();
    virtual ~CutsceneTimelineEditor();
    CutsceneTimelineEditor(const CutsceneTimelineEditor&) = delete;
    CutsceneTimelineEditor& operator=(const CutsceneTimelineEditor&) = delete;

    virtual void Render();
    virtual void Tick(float dt);
    virtual void OnKeyHeld(const input::KeyState&) {}
    // The owner sets the brush-active flag before each key.
    virtual void OnKeyDown(const input::KeyState& key);
    // Button 0 is the left, 1 the right.
    virtual void OnMouseDown(int32_t button, const math::Vec2& position);
    virtual void OnMouseUp(int32_t button, const math::Vec2& position);
    virtual void OnMouseDrag(int32_t button, const math::Vec2& position);

    // A null timeline adds nothing.
    void AddRow(const std::string& name, CutsceneTimeline* timeline, void* owner);
    void RemoveRow(const CutsceneTimeline* timeline);
    void Clear();
    // Case-insensitive; an empty or unknown name selects no row.
    void SelectRowByName(const std::string& name);
    Row* GetSelectedRow();
    Row* RowAtPoint(const math::Vec2& point);
    void ClearKeyDrags();
    // Clamped to the visible window; tells the callback and moves the slider.
    void SetCurrentFrame(int32_t frame);
    // Whether a point lies on the timeline panel.
    bool PanelHitTest(const math::Vec2& point) const;
    // Shows or hides the panel (the owners hide it when they close).
    void ShowPanel(bool shown);

    void SetFrameCallback(FrameCallback callback, void* user)
    {
        frameCallback_ = callback;
        callbackUser_ = user;
    }
    void SetBrushActive(bool on) { brushActive_ = on; }
    bool IsBrushActive() const { return brushActive_; }
    const std::string& GetPropertyText() const { return propertyText_; }
    void SetPropertyText(const std::string& text) { propertyText_ = text; }
    bool AreRowsReordered() const { return rowsReordered_; }
    void SetRowsReordered(bool on) { rowsReordered_ = on; }
    bool GetExpandSelectedRow() const { return expandSelectedRow_; }
    void SetExpandSelectedRow(bool on) { expandSelectedRow_ = on; }

    const std::vector<std::unique_ptr<Row>>& GetRows() const { return rows_; }
    int32_t GetStartFrame() const { return startFrame_; }
    void SetStartFrame(int32_t frame) { startFrame_ = frame; }
    int32_t GetVisibleFrames() const { return visibleFrames_; }
    void SetVisibleFrames(int32_t frames) { visibleFrames_ = frames; }
    int32_t GetCurrentFrame() const { return currentFrame_; }
    int32_t GetFirstRow() const { return firstRow_; }
    int32_t GetSelectedRowIndex() const { return selectedRow_; }
    void SetSelectedRowIndex(int32_t index) { selectedRow_ = index; }
    ui::UIWidget* GetPanel() const { return panel_; }
    ui::UISliderBase* GetSlider() const { return slider_; }
    ui::UIWidget* GetFrameLabel() const { return frameLabel_; }

private:
    static void OnSliderChanged(void* object, int32_t event, ui::UIWidget* widget);
    static void OnArrowUp(void* object, int32_t event, ui::UIWidget* widget);
    static void OnArrowDown(void* object, int32_t event, ui::UIWidget* widget);
    // Visible frames back into range, the first row around the selected one, the frame set.
    void AfterKey();
    // The first answer of the rows, in order, for the key frame after (or before) the current one.
    int32_t NextKeyFrame(int32_t direction) const;
    void TellFrame();
    // The panel's widgets, looked up again so that a panel deleted meanwhile is never touched.
    void UnbindWidgets();

    std::vector<std::unique_ptr<Row>> rows_;
    ui::UIWidget* arrowUp_ = nullptr;
    ui::UIWidget* arrowDown_ = nullptr;
    ui::UIWidget* panel_ = nullptr;
    ui::UIWidget* frameLabel_ = nullptr;
    ui::UISliderBase* slider_ = nullptr;
    bool brushActive_ = false;
    FrameCallback frameCallback_ = nullptr;
    void* callbackUser_ = nullptr;
    math::Vec2 panelTopLeft_{0.0f, 0.0f};
    math::Vec2 panelBottomRight_{0.0f, 0.0f};
    bool expandSelectedRow_ = true;
    int32_t startFrame_ = 0;
    int32_t visibleFrames_ = 90;
    int32_t currentFrame_ = 1;
    int32_t firstRow_ = 0;
    int32_t selectedRow_ = 0;
    std::string propertyText_;
    bool rowsReordered_ = false;
};

// The frame callback the cutscene editors install, with their editor (an editor::EditorMain
// whose object is a cutscene entry) as the user value: the entry's time becomes frame x its
// frame length, and the current brush hears of the frame.
void ApplyTimelineFrame(int32_t frame, void* editor);

} // namespace cutscene
