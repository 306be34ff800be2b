#include "editor/editor_keys.h"

#include "platform/keyboard.h"

namespace editor {

bool IsShiftDown()
{
    return input::IsShiftDown();
}

bool IsControlDown()
{
    return input::IsCtrlDown();
}

bool IsAltDown()
{
    return input::IsAltDown();
}

} // namespace editor
