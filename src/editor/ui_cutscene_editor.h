// The UI cutscene editor: one timeline row per element of a UI animation, element selection,
// creation, locking and deletion in the view, and the four brushes that pick the panel, edit an
// element's widget and keys, key its colour and clone another element's animation. The cutscene
// opens it through its editor switch and feeds it frames, drawing and input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cutscene/ui_cutscene.h"
#include "editor/cutscene_timeline_editor.h"
#include "editor/editor_main.h"

namespace cutscene {

class UICutsceneElement;

class UICutsceneEditor : public editor::EditorPlugin, public UICutsceneEditorHooks {
public:
    // Brush keys: digits and letters by their character codes.
    static constexpr int32_t kKeyPanelBrush = 'L';
    static constexpr int32_t kKeyWidgetBrush = '1';
    static constexpr int32_t kKeyColorBrush = '2';
    static constexpr int32_t kKeyCloneBrush = '3';

    explicit UICutsceneEditor(UICutscene* cutscene);
    ~UICutsceneEditor() override;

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
    // Empties the timeline, deselects and drops the brush.
    virtual void Reset();

    // Rows for the cutscene's elements, the first one selected.
    void SetCutscene(UICutscene* cutscene);
    // Appends a new element named from the run's counter, with its row, and selects it.
    UICutsceneElement* NewElement();
    // The answer yes to "Delete UI Group?": the selected element and its row go.
    void DeleteSelectedElement();
    // Renames an element; a selected row takes the new name.
    void RenameElement(UICutsceneElement* element, const std::string& name);

    UICutscene* GetCutscene() const { return cutscene_; }
    UICutsceneElement* GetSelected() const { return selected_; }
    void SetSelected(UICutsceneElement* element) { selected_ = element; }
    CutsceneTimelineEditor& GetTimeline() { return timeline_; }
    int32_t GetCurrentFrame() const { return timeline_.GetCurrentFrame(); }

    // The counter behind "GROUP_%i", shared by every UI cutscene editor of the run.
    static int32_t& NewElementCounter();

    // ---- What the cutscene asks of its editor ----
    void TickEditor(float dt) override { Tick(dt); }
    void RenderEditor(const math::Vec2& offset, float scale) override { Render(offset, scale); }
    void EditorKeyDown(int32_t key) override;
    void EditorKeyHeld(int32_t key) override;
    void EditorMouseButton(int32_t button, const math::Vec2& position) override { OnMouseButton(button, position); }
    void EditorMouseDown(int32_t button, const math::Vec2& position) override { OnMouseDown(button, position); }
    void EditorMouseUp(int32_t button, const math::Vec2& position) override { OnMouseUp(button, position); }
    void EditorMouseMove(const math::Vec2& previous, const math::Vec2& position) override
    {
        OnMouseMove(previous, position);
    }
    void EditorMouseWheel(int32_t delta, int32_t value) override { OnMouseWheel(delta, value); }
    void AttachCutscene(UICutscene* cutscene) override { SetCutscene(cutscene); }
    void ResetEditor() override { Reset(); }
    void SetEditorFrame(int32_t frame) override { timeline_.SetCurrentFrame(frame); }
    int32_t GetEditorFrame() const override { return timeline_.GetCurrentFrame(); }
    std::vector<std::string> GetRowNames() const override;

private:
    // The element a row stands for, while the cutscene still holds it.
    UICutsceneElement* RowElement(const CutsceneTimelineEditor::Row* row) const;
    // After the timeline changed its selected row: that row's element becomes the selected one.
    void FollowSelectedRow(int32_t rowBefore);
    void AskDelete();
    // X: the lock mark of the element (or row) under the pointer.
    void ToggleLockUnderPointer();

    UICutscene* cutscene_ = nullptr;
    UICutsceneElement* selected_ = nullptr;
    CutsceneTimelineEditor timeline_;
    int32_t lastFrame_ = 0;
    bool lastFrameSeen_ = false;
    // Answers to a delete question arriving after the editor closed are dropped.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

// Installs the editor for every UI cutscene's editor switch.
void InstallUICutsceneEditor();

} // namespace cutscene
