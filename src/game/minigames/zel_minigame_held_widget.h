// A panel widget a mini-game keeps between frames: the panel may be torn down behind the game's
// back (the popup's panels are shared and reloaded), so the pointer is only handed out while
// the widget's alive flag still says so.
#pragma once

#include <memory>

#include "ui/ui_widget.h"

class ZELHeldWidget {
public:
    ZELHeldWidget() = default;
    explicit ZELHeldWidget(ui::UIWidget* widget) { Set(widget); }

    void Set(ui::UIWidget* widget)
    {
        widget_ = widget;
        alive_ = widget ? widget->GetAliveFlag() : nullptr;
    }
    void Clear() { Set(nullptr); }
    ui::UIWidget* Get() const { return widget_ && alive_ && *alive_ ? widget_ : nullptr; }
    ui::UIWidget* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    ui::UIWidget* widget_ = nullptr;
    std::shared_ptr<const bool> alive_;
};
