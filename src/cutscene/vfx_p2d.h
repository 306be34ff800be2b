// The "P2DVFX" entry kind: one 2D particle system fed by one emitter that spawns into every
// group of the system on a fixed interval inside a rectangle. The file holds the system's own
// tables and a "VFXP2DEmitter" table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/installable.h"
#include "cutscene/vfx_entry.h"
#include "scene/part2d/part2d.h"

namespace part2d {

// The open particle-system editor as the entry sees it: the entry hands it its frames, drawing
// and input, and takes back its system and emitter when it closes.
class PartEditorHooks {
public:
    virtual ~PartEditorHooks() = default;
    virtual void TickEditor(float dt) = 0;
    virtual void RenderEditor(const math::Vec2& offset, float scale) = 0;
    virtual void EditorKeyDown(int32_t key) = 0;
    virtual void EditorMouseButton(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseDown(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseUp(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseMove(const math::Vec2& previous, const math::Vec2& position) = 0;
    virtual void EditorMouseWheel(int32_t delta, int32_t value) = 0;

    // The system and emitter the editor works on now (it may have loaded another system).
    virtual Part2D* GetSystem() const = 0;
    virtual Part2DEmitter* GetEmitter() const = 0;
    // The caller takes them over; the editor forgets them. A system the caller already owns
    // comes back as that same pointer.
    virtual Part2D* ReleaseSystem() = 0;
    virtual Part2DEmitter* ReleaseEmitter() = 0;
};

// Makes the editor when an entry's editor is switched on, handing it the entry's system (which
// the entry keeps owning). The editor library installs the real one; the default makes none,
// so the switch does nothing.
class PartEditorCreator : public num::Installable<PartEditorCreator> {
public:
    virtual ~PartEditorCreator() = default;
    virtual std::unique_ptr<PartEditorHooks> CreateEditor(Part2D*) { return nullptr; }
};

} // namespace part2d

namespace cutscene {

class VFXP2D : public VFXEntry {
public:
    // Emitter types.
    static constexpr int32_t kFollow = 0;
    static constexpr int32_t kBurst = 1;
    static constexpr int32_t kContinuous = 2;
    static constexpr int32_t kUnknown = 4;

    VFXP2D();
    ~VFXP2D() override;

    // A new empty system and a new continuous emitter feeding it.
    bool Clear() override;
    // The system, then the emitter; neither Paused nor time counts.
    void Tick(float dt, bool force) override;
    void Render(const math::Vec2& offset, float scale) override;
    bool Save(script::WriteLua& writer) override;
    bool LoadState(lua_State* state) override;
    // With the editor open: the button events carry the button (0 left, 1 right) first and
    // nothing second, the wheel its delta and value; the pointer is the mouse's.
    void OnMouseButton(int32_t button, int32_t) override;
    void OnMouseDown(int32_t button, int32_t) override;
    void OnMouseUp(int32_t button, int32_t) override;
    void OnMouseMove(int32_t, int32_t) override;
    void OnMouseWheel(int32_t delta, int32_t value) override;
    // Without an editor, E steps the emitter type.
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    void SetTime(float) override {}
    bool IsEditing() const override { return editor_ != nullptr; }
    // Opening asks the installed creator for an editor on the entry's system (none: nothing
    // happens); closing takes over the editor's system and emitter.
    void ToggleEditor() override;
    void ResetState() override {}
    bool HitTest(const math::Vec2&, bool) override { return false; }
    std::string GetTypeName() const override { return "P2DVFX"; }
    VFXEntry* Clone() const override { return NewClone(); }
    VFXP2D* NewClone() const;

    // follow -> burst (2 s) -> continuous (0.01 s) -> follow; other types stay.
    void CycleType();
    // "follow", "burst", "continuous", else "unknown".
    static const char* TypeName(int32_t type);
    // Without regard to case; anything else is kUnknown.
    static int32_t TypeFromName(const std::string& name);

    part2d::Part2D* GetSystem() const { return system_.get(); }
    part2d::Part2DEmitter* GetEmitter() const { return emitter_.get(); }
    part2d::PartEditorHooks* GetEditor() const { return editor_.get(); }

private:
    void MakeSystem();

    std::unique_ptr<part2d::PartEditorHooks> editor_;
    // Where the pointer was at the last event passed to the editor.
    math::Vec2 lastPointer_{0.0f, 0.0f};
    std::unique_ptr<part2d::Part2D> system_;
    std::unique_ptr<part2d::Part2DEmitter> emitter_;
};

} // namespace cutscene
