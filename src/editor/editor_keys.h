// Whether a modifier (left or right) is held, asked of the system at the moment of the call.
#pragma once

#include <cstdint>

#include "platform/key_codes.h"

namespace editor {

bool IsShiftDown();
bool IsControlDown();
bool IsAltDown();
// Whether a UI text box has the keyboard, when the editors leave keys alone.
bool IsTextFocused();

// The virtual key of an upper-case letter.
constexpr int32_t LetterKey(char c)
{
    return input::vk::LetterA + (c - 'A');
}

} // namespace editor
