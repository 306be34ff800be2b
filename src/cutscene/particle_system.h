// The "PartCutscene" entry kind: an ordered list of particle groups whose timelines follow the
// entry's time, read from and written to the file's "ParticleCutscene" table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/installable.h"
#include "cutscene/vfx_entry.h"

namespace cutscene {

class ParticleCutsceneGroup;
class ParticleSystem;

// What the entry asks of its editor. The editors' library makes it through the installed
// ParticleEditorCreator; without one the entry has no editor. Mouse events carry (button, mouse
// id), the move (mouse id, 0) and the wheel (delta, mouse id): the editor reads the pointer
// position from that mouse. OnMouseButton comes every frame a button is held (the drag step).
class ParticleEntryEditor {
public:
    virtual ~ParticleEntryEditor() = default;

    virtual void Tick(float) {}
    virtual void Render(const math::Vec2&, float) {}
    virtual void OnMouseButton(int32_t, int32_t) {}
    virtual void OnMouseDown(int32_t, int32_t) {}
    virtual void OnMouseUp(int32_t, int32_t) {}
    virtual void OnMouseMove(int32_t, int32_t) {}
    virtual void OnMouseWheel(int32_t, int32_t) {}
    virtual void OnKeyDown(int32_t) {}
    virtual void OnKeyUp(int32_t) {}
    // The entry was loaded again: its rows are rebuilt.
    virtual void SetSystem(ParticleSystem*) {}
    // The entry was cleared: its groups are gone.
    virtual void RefreshLists() {}
    // The editor's current frame.
    virtual void SetFrame(int32_t) {}
};

class ParticleEditorCreator : public num::Installable<ParticleEditorCreator> {
public:
    virtual ~ParticleEditorCreator() = default;
    // Null: no editor.
    virtual std::unique_ptr<ParticleEntryEditor> Create(ParticleSystem&) { return nullptr; }
};

class ParticleSystem : public VFXEntry {
public:
    // Groups one file may hold; the rest are left out with a log line.
    static constexpr int32_t kMaxGroups = 64;

    ParticleSystem() = default;
    ~ParticleSystem() override;

    // Deletes the groups; Looping and Paused become true and time 0.
    bool Clear() override;
    // Time and the groups' timelines advance only when forced, or unpaused without an editor;
    // the particles always move.
    void Tick(float dt, bool force) override;
    // Also takes the length from the groups' last keys.
    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Save(script::WriteLua& writer) override;
    bool LoadState(lua_State* state) override;
    void OnMouseButton(int32_t a, int32_t b) override;
    void OnMouseDown(int32_t a, int32_t b) override;
    void OnMouseUp(int32_t a, int32_t b) override;
    void OnMouseMove(int32_t a, int32_t b) override;
    void OnMouseWheel(int32_t a, int32_t b) override;
    // Without an editor: L toggles Looping, P Paused, R seeks to 0.
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    // Every group jumps to the frame of that time (truncated, 30 a second).
    void SetTime(float seconds) override;
    bool IsEditing() const override { return editor_ != nullptr; }
    void ToggleEditor() override;
    void ResetObjects() override;
    bool HitTest(const math::Vec2&, bool) override { return false; }
    std::string GetTypeName() const override { return "PartCutscene"; }
    VFXEntry* Clone() const override;

    void ApplyFrame(int32_t frame);
    // The first group whose shape holds the point, or null.
    ParticleCutsceneGroup* GroupAtPoint(const math::Vec2& point) const;
    // A group that is not in the list is ignored.
    void RemoveGroup(ParticleCutsceneGroup* group);
    // Takes ownership of a group made for this entry (GetOffset).
    void AddGroup(ParticleCutsceneGroup* group) { groups_.push_back(group); }

    // The screen point group and particle positions are relative to.
    const math::Vec2& GetOffset() const { return offset_; }
    const std::vector<ParticleCutsceneGroup*>& GetGroups() const { return groups_; }
    ParticleEntryEditor* GetEditor() const { return editor_.get(); }

private:
    void DeleteGroups();

    std::unique_ptr<ParticleEntryEditor> editor_;
    math::Vec2 offset_{0.5f, 0.5f};
    std::vector<ParticleCutsceneGroup*> groups_;
};

} // namespace cutscene
