// UI cutscenes (the "uianim" entry kind): keyed animations of the widgets of one panel file.
// Each element draws a picture of its widget that was rendered once into the atlas cache, so a
// frame costs one quad per element. Panels play them as their intro and exit animations; the
// length in frames sets how long that lasts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/installable.h"
#include "core/math_vector.h"
#include "cutscene/ui_cutscene_element.h"
#include "cutscene/vfx_entry.h"
#include "graphics/atlas_cache.h"

namespace ui {
class UIWidget;
}

namespace cutscene {

// The entry kind of UI animations.
inline constexpr const char* kUIAnimKind = "uianim";

class UICutscene;

// The panel a UI cutscene animates. The UI manager owns the panel; the holder only points at it
// and drives the process-wide atlas cache.
class UICutsceneHolder {
public:
    // While true (the start-up value) a panel loaded for a UI cutscene is hidden. A panel clears
    // it while it takes its own animation, so that it stays visible.
    static inline bool HidePanels = true;

    UICutsceneHolder() = default;
    virtual ~UICutsceneHolder() = default;
    UICutsceneHolder(const UICutsceneHolder&) = delete;
    UICutsceneHolder& operator=(const UICutsceneHolder&) = delete;

    virtual void ReleaseRenderTargets();
    // Every picture is drawn again at the next rebuild.
    virtual void Invalidate();
    // Shows the panel, draws it and hides it again.
    virtual void Render(const math::Vec2& offset, float scale);
    // Rebuilds the atlas when it is dirty: this is when widget pictures are drawn.
    virtual void Tick(float dt);

    // The loaded panel of that file, else the file loaded as a new panel.
    void LoadPanel(const std::string& fileName);
    // Null without a panel or once the UI manager has deleted it.
    ui::UIWidget* GetPanel() const;
    const std::string& GetFileName() const { return fileName_; }

    // A reference to the picture of the panel's widget of that name; null when there is none.
    AtlasCache::AtlasEntry* AcquireWidgetImageByName(const std::string& widgetName, bool withChildren);
    AtlasCache::AtlasEntry* AcquireWidgetImage(ui::UIWidget* widget, bool withChildren);

private:
    // A deleted panel is looked up again (or loaded) by its file name.
    ui::UIWidget* FindPanelAgain();

    ui::UIWidget* panel_ = nullptr;
    std::shared_ptr<const bool> panelAlive_;
    std::string fileName_;
};

// The open editor as the cutscene sees it: the cutscene hands it its frames, drawing and input,
// and tells it when its elements were loaded again or cleared.
class UICutsceneEditorHooks {
public:
    virtual ~UICutsceneEditorHooks() = default;
    virtual void TickEditor(float dt) = 0;
    virtual void RenderEditor(const math::Vec2& offset, float scale) = 0;
    virtual void EditorKeyDown(int32_t key) = 0;
    virtual void EditorKeyHeld(int32_t key) = 0;
    virtual void EditorMouseButton(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseDown(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseUp(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseMove(const math::Vec2& previous, const math::Vec2& position) = 0;
    virtual void EditorMouseWheel(int32_t delta, int32_t value) = 0;
    // The elements were loaded again: one row each.
    virtual void AttachCutscene(UICutscene* cutscene) = 0;
    // The elements are about to go: no rows, no selection, no brush.
    virtual void ResetEditor() = 0;
    virtual void SetEditorFrame(int32_t frame) = 0;
    virtual int32_t GetEditorFrame() const = 0;
    // The element names in the editor's row order.
    virtual std::vector<std::string> GetRowNames() const = 0;
};

// Makes the editor when a UI cutscene's editor is switched on. The editor library installs the
// real one; the default makes none, so the switch does nothing.
class UICutsceneEditorCreator : public num::Installable<UICutsceneEditorCreator> {
public:
    virtual ~UICutsceneEditorCreator() = default;
    virtual std::unique_ptr<UICutsceneEditorHooks> CreateEditor(UICutscene&) { return nullptr; }
};

class UICutscene : public VFXEntry {
public:
    UICutscene() = default;
    ~UICutscene() override;

    bool Clear() override;
    void Tick(float dt, bool force) override;
    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Save(script::WriteLua& writer) override;
    // Refused without render targets or without a "UICutscene" table.
    bool LoadState(lua_State* state) override;
    // Without an editor: L toggles Looping, P toggles Paused, R restarts. With one, keys go to it.
    void OnKeyDown(int32_t key) override;
    // A key held down, for the editor.
    void OnKeyHeld(int32_t key);
    // With the editor open: the button events carry the button (0 left, 1 right) first and
    // nothing second, the wheel its delta and value; the pointer is the mouse's.
    void OnMouseButton(int32_t button, int32_t) override;
    void OnMouseDown(int32_t button, int32_t) override;
    void OnMouseUp(int32_t button, int32_t) override;
    void OnMouseMove(int32_t, int32_t) override;
    void OnMouseWheel(int32_t delta, int32_t value) override;
    // Every element jumps to the frame of that time.
    void SetTime(float seconds) override;
    bool IsEditing() const override { return editor_ != nullptr; }
    void ToggleEditor() override;
    // Every widget picture is drawn again.
    void Refresh() override;
    void Restart() override { SetTime(0.0f); }
    // The pictures go back to the atlas; the panel stays.
    void Stop() override;
    void ResetState() override;
    void ReleaseResources() override;
    void ResetObjects() override;
    bool HitTest(const math::Vec2&, bool) override { return false; }
    std::string GetTypeName() const override { return "UIAnim"; }
    VFXEntry* Clone() const override { return nullptr; }
    void Broadcast(const math::Vec2&, float) override { RefreshPositions(); }

    void ApplyFrame(int32_t frame);
    // The length becomes the last key frame of all elements, and the time 0.
    void RecomputeLength();
    void RefreshPositions();
    // True once ceiling(time / frame length) reaches the length.
    bool HasEnded() const;

    void SetUIFile(const std::string& fileName);
    UICutsceneElement* FindElement(const std::string& name) const;
    UICutsceneElement* ElementAtPoint(const math::Vec2& point) const;
    UICutsceneElement* FindElementByTimeline(const CutsceneTimeline* timelines) const;
    void RemoveElement(UICutsceneElement* element);
    // Takes ownership; for the editor and tests.
    void AddElement(UICutsceneElement* element);
    void RebuildElements();

    UICutsceneHolder* GetHolder() const { return holder_.get(); }
    UICutsceneEditorHooks* GetEditor() const { return editor_.get(); }
    const std::vector<std::unique_ptr<UICutsceneElement>>& GetElements() const { return elements_; }
    bool GetShowUIFile() const { return showUIFile_; }
    void SetShowUIFile(bool on) { showUIFile_ = on; }
    bool GetHalfSizePreview() const { return halfSizePreview_; }
    void SetHalfSizePreview(bool on) { halfSizePreview_ = on; }

private:
    std::vector<std::unique_ptr<UICutsceneElement>> elements_;
    std::unique_ptr<UICutsceneHolder> holder_;
    bool showUIFile_ = true;
    bool halfSizePreview_ = false;
    std::unique_ptr<UICutsceneEditorHooks> editor_;
    math::Vec2 lastPointer_{0.0f, 0.0f};
};

} // namespace cutscene
