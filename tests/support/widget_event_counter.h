// A widget event handler that only counts: hand it the address of an int as the event's object.
#pragma once

#include <cstdint>

namespace ui {
class UIWidget;
}

namespace testsupport {

inline void CountWidgetEvent(void* counter, int32_t, ui::UIWidget*)
{
    ++*static_cast<int*>(counter);
}

} // namespace testsupport
