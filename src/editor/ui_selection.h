// The list or picture picker an editor opens for its current brush. The host only shows it,
// ticks it, scrolls it and hands it the brush; the pickers themselves live beside it.
#pragma once

#include <cstdint>

namespace editor {

class EditorBrush;

class UISelection {
public:
    UISelection() = default;
    virtual ~UISelection() = default;
    UISelection(const UISelection&) = delete;
    UISelection& operator=(const UISelection&) = delete;

    virtual void Show(bool) {}
    virtual void Tick(float) {}
    virtual void Scroll(int32_t) {}
    // The brush that receives the picked entries (null when the brush went away).
    virtual void SetBrush(EditorBrush*) {}
    // Shows or hides the widget.
    virtual void ToggleSelectionVisible() {}
    // False when the widget is missing or hidden.
    virtual bool IsWidgetShown() const { return false; }
    virtual bool IsFinished() const { return false; }
};

} // namespace editor
