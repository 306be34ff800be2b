// The "P2DVFX" entry kind: one 2D particle system fed by one emitter that spawns into every
// group of the system on a fixed interval inside a rectangle. The file holds the system's own
// tables and a "VFXP2DEmitter" table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cutscene/vfx_entry.h"
#include "scene/part2d/part2d.h"

namespace part2d {

// The particle system editor: nothing until the editors are in. It works on a copy of the
// system it was opened on, with an emitter of its own, and gives both up when it closes.
class PartEditor {
public:
    explicit PartEditor(const Part2D* source);
    virtual ~PartEditor();
    PartEditor(const PartEditor&) = delete;
    PartEditor& operator=(const PartEditor&) = delete;

    virtual void Tick(float) {}
    virtual void Render(const math::Vec2&, float) {}
    virtual void OnMouseButton(int32_t, int32_t) {}
    virtual void OnMouseDown(int32_t, int32_t) {}
    virtual void OnMouseUp(int32_t, int32_t) {}
    virtual void OnMouseMove(int32_t, int32_t) {}
    virtual void OnMouseWheel(int32_t, int32_t) {}
    virtual void OnKeyDown(int32_t) {}
    virtual void OnKeyUp(int32_t) {}

    Part2D* GetSystem() const { return system_.get(); }
    Part2DEmitter* GetEmitter() const { return emitter_.get(); }
    // The editor forgets them; the caller owns them.
    Part2D* ReleaseSystem() { return system_.release(); }
    Part2DEmitter* ReleaseEmitter() { return emitter_.release(); }

private:
    std::unique_ptr<Part2D> system_;
    std::unique_ptr<Part2DEmitter> emitter_;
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
    void OnMouseButton(int32_t a, int32_t b) override;
    void OnMouseDown(int32_t a, int32_t b) override;
    void OnMouseUp(int32_t a, int32_t b) override;
    void OnMouseMove(int32_t a, int32_t b) override;
    void OnMouseWheel(int32_t a, int32_t b) override;
    // Without an editor, E steps the emitter type.
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    void SetTime(float) override {}
    bool IsEditing() const override { return editor_ != nullptr; }
    // Closing takes over the editor's system and emitter.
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
    part2d::PartEditor* GetEditor() const { return editor_.get(); }

private:
    void MakeSystem();

    std::unique_ptr<part2d::PartEditor> editor_;
    std::unique_ptr<part2d::Part2D> system_;
    std::unique_ptr<part2d::Part2DEmitter> emitter_;
};

} // namespace cutscene
