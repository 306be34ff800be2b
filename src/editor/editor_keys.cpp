/*
 * Forwards the modifier queries to the platform keyboard and the text focus query to the UI
 * manager.
 */
#include "editor/editor_keys.h"

#include "ui/ui_manager.h"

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

bool IsTextFocused()
{
    return ui::UIManager::Instance().HasTextFocus();
}

} // namespace editor
