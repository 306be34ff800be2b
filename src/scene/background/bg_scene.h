// The background scene behind a screen's panels. Until the scene layer is in, this is a null
// scene: it loads nothing, ticks, draws nothing, answers false to input and has no editor.
// Tests install a creator of recording scenes through InstallCreator.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/math_vector.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace background {

class BGScene {
public:
    using Creator = std::function<std::unique_ptr<BGScene>()>;

    BGScene() = default;
    virtual ~BGScene();
    BGScene(const BGScene&) = delete;
    BGScene& operator=(const BGScene&) = delete;

    // A new scene from the installed creator (a null scene without one).
    static std::unique_ptr<BGScene> Create();
    // An empty creator puts the null scene back.
    static void InstallCreator(Creator creator);

    // ---- Editable object ----
    virtual bool SaveFile(const std::string& path) { return false; }
    // Remembers the path; the null scene reads nothing and answers false.
    virtual bool Load(const std::string& path);
    virtual bool Clear() { return true; }
    virtual std::string GetClassName() const { return "gamebase"; }
    virtual void Reset() {}
    virtual bool OnMouseButton(const input::GestureEvent& button, const input::MouseState& state) { return false; }
    virtual bool OnMouseDown(const input::GestureEvent& button, const input::MouseState& state) { return false; }
    virtual bool OnMouseUp(const input::GestureEvent& button, const input::MouseState& state) { return false; }
    virtual bool OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) { return false; }
    virtual bool OnMouseWheel(int32_t direction, const input::MouseState& state) { return false; }
    // The key-down handler: the editor key opens and closes the editor (developer mode only).
    virtual bool ToggleEditor(const input::KeyState& key) { return false; }
    virtual bool OnKeyUp(const input::KeyState& key) { return false; }
    // Keys held this frame, passed on to an open editor.
    virtual bool OnKeyHeld(const input::KeyState& key) { return false; }

    // ---- Per frame ----
    virtual void Tick(float dt) {}
    // Tiles and lower elements.
    virtual void Render(float zoom) {}
    // Upper elements, then the editor overlay.
    virtual void RenderTop(float zoom) {}
    void SetScroll(const math::Vec2& position) { scroll_ = position; }
    const math::Vec2& GetScroll() const { return scroll_; }
    // Scrolls when the pointer is near a screen edge; answers true.
    virtual bool EdgeScroll(const math::Vec2& pointer, float speed) { return true; }
    // The open background editor; the null scene never has one.
    virtual bool HasEditor() const { return false; }

    const std::string& GetFileName() const { return fileName_; }

protected:
    math::Vec2 scroll_{0.0f, 0.0f};
    std::string fileName_;
};

} // namespace background
