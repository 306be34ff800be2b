// Helpers of the widget's own drawing and input code: its manager, and its children as they
// stand now, each with its liveness, since handlers and steps may change the list or delete
// widgets while it is walked.
#pragma once

#include <memory>
#include <vector>

#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace ui::walk {

inline UIManager* ManagerOf(const UIWidget& widget)
{
    return widget.GetManager() ? widget.GetManager() : UIManager::Existing();
}

struct ChildRef {
    UIWidget* widget;
    std::shared_ptr<const bool> alive;
};

inline std::vector<ChildRef> SnapshotChildren(UIWidget& parent)
{
    std::vector<ChildRef> out;
    out.reserve(parent.GetCount());
    for (auto& entry : parent) {
        if (entry.item) out.push_back({entry.item, entry.item->GetAliveFlag()});
    }
    return out;
}

} // namespace ui::walk
