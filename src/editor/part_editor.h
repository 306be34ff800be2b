// The particle-system editor: edits the groups of one 2D particle system while an emitter of
// its own keeps it playing, and saves and loads ".p2d" files through the system's own writer
// and reader. A "P2DVFX" cutscene entry opens it through the installed creator.
#pragma once

#include <memory>
#include <string>

#include "core/game_base.h"
#include "cutscene/vfx_p2d.h"
#include "editor/editor_main.h"
#include "scene/part2d/part2d.h"

namespace part2d {

// The editor's edited object: saving and loading act on the current particle editor's system.
class PartScene : public editor::GameBase {
public:
    // Writes the current editor's system; false without an editor, without groups (nothing is
    // written) or when the file could not be written.
    bool SaveFile(const std::string& path) override;
    // Makes the current editor load the file; true only when the loaded system replaced the
    // edited one.
    bool LoadFile(const std::string& path) override;
    // Loading replaces the whole system, so there is nothing to clear first.
    bool Clear() override { return false; }

    static PartScene& Instance();
};

class PartEditor : public editor::EditorMain, public PartEditorHooks {
public:
    // Emitter type numbers (the cutscene entry's).
    static constexpr int32_t kFollow = 0;
    static constexpr int32_t kBurst = 1;
    static constexpr int32_t kContinuous = 2;
    static constexpr float kContinuousInterval = 0.01f;
    static constexpr float kBurstInterval = 2.0f;
    // Pixels added around a group's emission area for picking.
    static constexpr float kHandlePixels = 20.0f;
    static constexpr const char* kDefaultImage = "effects/default_part.png";

    // Works on the given system, which stays the opener's; without one on a new empty system.
    explicit PartEditor(Part2D* system);
    ~PartEditor() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnKeyDown(const input::KeyState& key) override;
    // Held keys are read by the brushes themselves, without repeat throttling.
    void ResetKeyRepeat() override {}

    // ---- What the entry asks ----
    void TickEditor(float dt) override { Tick(dt); }
    void RenderEditor(const math::Vec2& offset, float scale) override { Render(offset, scale); }
    void EditorKeyDown(int32_t key) override;
    void EditorMouseButton(int32_t button, const math::Vec2& position) override { OnMouseButton(button, position); }
    void EditorMouseDown(int32_t button, const math::Vec2& position) override { OnMouseDown(button, position); }
    void EditorMouseUp(int32_t button, const math::Vec2& position) override { OnMouseUp(button, position); }
    void EditorMouseMove(const math::Vec2& previous, const math::Vec2& position) override
    {
        OnMouseMove(previous, position);
    }
    void EditorMouseWheel(int32_t delta, int32_t value) override { OnMouseWheel(delta, value); }
    Part2D* GetSystem() const override { return system_; }
    Part2DEmitter* GetEmitter() const override { return emitter_.get(); }
    Part2D* ReleaseSystem() override;
    Part2DEmitter* ReleaseEmitter() override;

    // ---- Files ----
    // Reads a ".p2d" file (a disk path, or a data name) into a new system; a file that gives no
    // groups changes nothing. True when the new system replaced the edited one.
    bool LoadSystem(const std::string& path);
    // False when the system has no groups (nothing is written) or the write failed.
    bool SaveSystem(const std::string& path);

    // ---- Groups ----
    Part2DGroup* GetSelected() const { return selected_; }
    void SetSelected(Part2DGroup* group) { selected_ = group; }
    // The system position plus the group's offset.
    math::Vec2 GroupCentre(const Part2DGroup& group) const;
    // Whether a point lies in the group's picking rectangle.
    bool HandleContains(const Part2DGroup& group, const math::Vec2& point) const;
    // The first group, in list order, whose picking rectangle holds the point.
    Part2DGroup* GroupAt(const math::Vec2& point) const;
    // Removes and deletes a group of the system, dropping the selection first when needed.
    void DeleteGroup(Part2DGroup* group);
    // 2 -> 0 -> 1 -> 2: burst every 2 s, the others every 0.01 s.
    void StepEmitterType();

    bool IsForcingSingleOffset() const { return forceSingleOffset_; }
    const std::string& GetInfoText() const { return info_; }

    // The editor that exists now, or null.
    static PartEditor* GetCurrent();

private:
    void MakeEmitter();
    // Fills the information text of the selected group.
    void FormatInfo();

    Part2D* system_ = nullptr;
    // The system was made or loaded here and is deleted here unless someone takes it.
    bool ownsSystem_ = false;
    std::unique_ptr<Part2DEmitter> emitter_;
    Part2DGroup* selected_ = nullptr;
    bool forceSingleOffset_ = false;
    std::string info_;
};

// Installed by the editor library: makes a particle-system editor for an entry.
class PartEditorMaker : public PartEditorCreator {
public:
    std::unique_ptr<PartEditorHooks> CreateEditor(Part2D* system) override;
};

} // namespace part2d
