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
};

} // namespace ui
