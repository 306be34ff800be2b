// What the UI manager's input dispatch asks of the widget it holds as its open drop-down list.
#pragma once

namespace ui {

// The open flag of a drop-down list. The drop-down class implements it; a widget held as the
// open drop-down without it counts as open (it is only held while its list is open).
class UIDropDownOpenFlag {
public:
    virtual ~UIDropDownOpenFlag() = default;
    virtual bool IsOpen() const = 0;
    virtual void SetOpen(bool open) = 0;
    // Draws the open list; the manager calls it after every panel so that the list shows over
    // the panels above the one that holds the drop-down.
    virtual void RenderOpenList() {}
};

} // namespace ui
