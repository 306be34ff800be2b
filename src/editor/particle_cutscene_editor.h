// The particle cutscene editor: the "PartCutscene" entry's groups as rows of a timeline editor,
// a current group picked by clicking its emitter, new groups by N, a delete question on a right
// click, and six brushes that edit the current group and key it at the timeline's frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/installable.h"
#include "editor/cutscene_timeline_editor.h"
#include "editor/editor_main.h"

namespace cutscene {

class ParticleCutsceneGroup;
class ParticleSystem;

class ParticleEditor : public editor::EditorPlugin {
public:
    ParticleEditor(editor::EditorMain* owner, ParticleSystem* system);
    ~ParticleEditor() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnKeyDown(const input::KeyState& key) override;
    void OnKeyHeld(const input::KeyState& key) override;
    void OnMouseMove(const math::Vec2& previous, const math::Vec2& position) override;
    void OnMouseButton(int32_t button, const math::Vec2& position) override;
    void OnMouseDown(int32_t button, const math::Vec2& position) override;
    bool OnMouseUp(int32_t button, const math::Vec2& position) override;
    void OnMouseWheel(int32_t delta, int32_t value) override;
    void ResetKeyRepeat() override;
    void OnClose() override;
    // Forgets the rows, the current group and the brush (the entry was cleared).
    virtual void Reset();

    // Rows for the system's groups; the first group becomes current.
    void SetSystem(ParticleSystem* system);
    void NewGroup();
    void DeleteCurrentGroup();

    ParticleSystem* GetSystem() const { return system_; }
    ParticleCutsceneGroup* GetCurrentGroup() const { return currentGroup_; }
    void SetCurrentGroup(ParticleCutsceneGroup* group) { currentGroup_ = group; }
    CutsceneTimelineEditor& GetTimelineEditor() { return timeline_; }

    // The names of new groups count on over the whole run: "GROUP_1", "GROUP_2", ...
    static void ResetGroupCounterForTests();
    // The default texture of new groups: the first "effects/*.png", found once.
    static void ResetDefaultTextureForTests();

private:
    ParticleSystem* system_;
    ParticleCutsceneGroup* currentGroup_ = nullptr;
    CutsceneTimelineEditor timeline_;
    std::string helpCopy_;
    // Expires with the editor, so that a late answer to its question finds nothing to do.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// The brushes of the editor, by type name ("SourceEmitter", "VelocityLife",
// "ParticleGravityBrush", "ParticleAutoBrush", "ParticleColorBrush", "CutsceneSettings"). The
// brushes register their makers once; a type without one makes no brush.
using ParticleBrushMaker = std::function<std::unique_ptr<editor::EditorBrush>(ParticleEditor&)>;
void SetParticleBrushMaker(const std::string& typeName, ParticleBrushMaker maker);

// Installs the creator the "PartCutscene" entries ask for their editor.
void InstallParticleEditorCreator();

} // namespace cutscene

namespace editor {

// Where the editors' yes/no questions go: the popup manager's box unless another is installed
// (tests install a scripted one).
class YesNoQuestions : public num::Installable<YesNoQuestions> {
public:
    virtual ~YesNoQuestions() = default;
    // onYes runs when the player answers yes.
    virtual void Ask(const std::string& message, std::function<void()> onYes);
};

// A yes/no popup ("YES_TXT", "NO_TXT") with the message; onYes runs when the player answers yes,
// unless the asker is gone by then (its token expired).
void AskYesNo(const std::string& message, const std::weak_ptr<const bool>& asker, std::function<void()> onYes);

} // namespace editor
