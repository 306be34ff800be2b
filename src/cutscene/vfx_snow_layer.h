// The "SnowVFX" entry kind: one snowfall of depth layers in a shared wind, read from and written
// to the file's "SnowVFX" table. It has no timeline: it snows for as long as it is ticked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/installable.h"
#include "cutscene/vfx_entry.h"

namespace vfx {
class VFXSnow;
}

namespace cutscene {

class VFXSnowLayer;

// What the entry asks of its editor. The editors' library makes it through the installed
// SnowEditorCreator; without one the entry has no editor. Mouse events carry (button, mouse
// id), the move (mouse id, 0) and the wheel (delta, mouse id): the editor reads the pointer
// position from that mouse. OnMouseButton comes every frame a button is held.
class SnowEntryEditor {
public:
    virtual ~SnowEntryEditor() = default;

    virtual void Tick(float) {}
    virtual void Render(const math::Vec2&, float) {}
    virtual void OnMouseButton(int32_t, int32_t) {}
    virtual void OnMouseDown(int32_t, int32_t) {}
    virtual void OnMouseUp(int32_t, int32_t) {}
    virtual void OnMouseMove(int32_t, int32_t) {}
    virtual void OnMouseWheel(int32_t, int32_t) {}
    virtual void OnKeyDown(int32_t) {}
    virtual void OnKeyUp(int32_t) {}
    // The entry's snowfall was replaced (cleared or loaded): nothing of the old one is left.
    virtual void OnSnowReplaced() {}
};

class SnowEditorCreator : public num::Installable<SnowEditorCreator> {
public:
    virtual ~SnowEditorCreator() = default;
    // Null: no editor.
    virtual std::unique_ptr<SnowEntryEditor> Create(VFXSnowLayer&) { return nullptr; }
};

class VFXSnowLayer : public VFXEntry {
public:
    VFXSnowLayer();
    ~VFXSnowLayer() override;

    // An empty snowfall takes the old one's place. An open editor stays open and is told: it
    // is the editor's own load and undo that clear the entry.
    bool Clear() override;
    // Snows whether paused or not; the entry's time stays.
    void Tick(float dt, bool force) override;
    void Render(const math::Vec2& offset, float scale) override;
    bool Save(script::WriteLua& writer) override;
    bool LoadState(lua_State* state) override;
    void OnMouseButton(int32_t a, int32_t b) override;
    void OnMouseDown(int32_t a, int32_t b) override;
    void OnMouseUp(int32_t a, int32_t b) override;
    void OnMouseMove(int32_t a, int32_t b) override;
    void OnMouseWheel(int32_t a, int32_t b) override;
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    void SetTime(float) override {}
    bool IsEditing() const override { return editor_ != nullptr; }
    void ToggleEditor() override;
    void ResetState() override {}
    bool HitTest(const math::Vec2&, bool) override { return false; }
    std::string GetTypeName() const override { return "SnowVFX"; }
    // A snowfall cannot be copied.
    VFXEntry* Clone() const override { return nullptr; }

    vfx::VFXSnow* GetSnow() const { return snow_.get(); }
    SnowEntryEditor* GetEditor() const { return editor_.get(); }

private:
    std::unique_ptr<SnowEntryEditor> editor_;
    std::unique_ptr<vfx::VFXSnow> snow_;
};

} // namespace cutscene
