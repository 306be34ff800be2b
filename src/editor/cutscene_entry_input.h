// The cutscene entries hand their editors mouse events as (button, mouse id): the position is
// that mouse's, read here.
#pragma once

#include <cstdint>

#include "core/math_vector.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace cutscene {

inline math::Vec2 EntryMousePosition(int32_t mouseId)
{
    const input::MouseState* state = input::Mouse::GetInstance().GetState(mouseId);
    return state ? state->position : math::Vec2{0.0f, 0.0f};
}

inline math::Vec2 EntryMousePrevious(int32_t mouseId)
{
    const input::MouseState* state = input::Mouse::GetInstance().GetState(mouseId);
    return state ? state->previousPosition : math::Vec2{0.0f, 0.0f};
}

inline input::KeyState EntryKey(int32_t code)
{
    input::KeyState key;
    key.code = code;
    key.down = true;
    return key;
}

} // namespace cutscene
