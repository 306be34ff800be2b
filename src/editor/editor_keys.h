// Whether a modifier (left or right) is held, asked of the system at the moment of the call.
#pragma once

namespace editor {

bool IsShiftDown();
bool IsControlDown();
bool IsAltDown();

} // namespace editor
