// The cutscene entries hand their editors mouse events as (button, mouse id): the position is
// that mouse's, read here.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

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

// An entry's editor interface answered by a host editor: the pointer, wheel, key, tick and draw
// events go through unchanged, the pointer read from the entry's mouse.
template <class Interface, class Editor>
class EntryEditorForwarder : public Interface {
public:
    void Tick(float dt) override { editor_->Tick(dt); }
    void Render(const math::Vec2& offset, float scale) override { editor_->Render(offset, scale); }
    void OnMouseButton(int32_t button, int32_t mouse) override
    {
        editor_->OnMouseButton(button, EntryMousePosition(mouse));
    }
    void OnMouseDown(int32_t button, int32_t mouse) override
    {
        editor_->OnMouseDown(button, EntryMousePosition(mouse));
    }
    void OnMouseUp(int32_t button, int32_t mouse) override { editor_->OnMouseUp(button, EntryMousePosition(mouse)); }
    void OnMouseMove(int32_t mouse, int32_t) override
    {
        editor_->OnMouseMove(EntryMousePrevious(mouse), EntryMousePosition(mouse));
    }
    void OnMouseWheel(int32_t delta, int32_t) override { editor_->OnMouseWheel(delta, 0); }
    void OnKeyDown(int32_t code) override { editor_->OnKeyDown(EntryKey(code)); }

protected:
    explicit EntryEditorForwarder(std::unique_ptr<Editor> editor) : editor_(std::move(editor)) {}

    std::unique_ptr<Editor> editor_;
};

} // namespace cutscene
