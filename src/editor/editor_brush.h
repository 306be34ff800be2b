// The base of every editor tool: it gets the input its host routes to it, draws its own
// overlay and help text, and makes the edits.
#pragma once

#include <string>

#include "core/math_vector.h"
#include "platform/keyboard.h"

namespace editor {

class EditorMain;

class EditorBrush {
public:
    explicit EditorBrush(EditorMain* owner) : owner_(owner) {}
    virtual ~EditorBrush() = default;
    EditorBrush(const EditorBrush&) = delete;
    EditorBrush& operator=(const EditorBrush&) = delete;

    virtual void Render(const math::Vec2& cameraOffset, float zoom) = 0;
    virtual void Tick(float) {}
    virtual void OnPress() {}
    virtual void OnRelease() {}
    // True consumes the release.
    virtual bool OnRightUp(const math::Vec2&) { return false; }
    virtual void NudgeY(float) {}
    virtual void OnCtrlKey() {}
    virtual void OnShiftKey() {}
    virtual void OnEnterKey() {}
    // Offered every key before the host's own keys; true consumes it.
    virtual bool OnKey(const input::KeyState&) { return false; }
    virtual bool WantsClicks() { return false; }
    virtual void OnShiftDrag(const math::Vec2&) {}
    virtual void Rotate(float step) { NudgeX(step); }
    virtual void NudgeX(float) {}
    // Keeps the intensity within 0..1 however long the key is held.
    virtual void AdjustIntensity(float delta);
    virtual bool IsDone() { return done_; }
    virtual void DrawHelp();
    virtual math::Vec2 GetCameraOffset();
    // The pointer in world units: camera offset + pointer / zoom.
    virtual math::Vec2 GetPointerWorldPos();
    // The open selection panel reports the entry the user clicked.
    virtual void OnPicked(const std::string&) {}
    virtual void OnFrameChanged(int32_t) {}

    EditorMain* GetOwner() const { return owner_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    float GetIntensity() const { return intensity_; }
    void SetDone(bool done) { done_ = done; }
    const std::string& GetHelpText() const { return helpText_; }
    void SetHelpText(const std::string& text) { helpText_ = text; }
    const math::Vec2& GetHelpPos() const { return helpPos_; }
    void SetHelpPos(const math::Vec2& pos) { helpPos_ = pos; }

protected:
    EditorMain* owner_ = nullptr;
    std::string name_;
    float intensity_ = 1.0f;
    bool done_ = false;
    std::string helpText_;
    math::Vec2 helpPos_{0.5f, 0.1f};
};

} // namespace editor
