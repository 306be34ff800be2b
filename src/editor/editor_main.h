// The host of every in-game editor: one edited object, at most one brush, at most one open
// selection panel, brush types made by key, grid snapping, the save and load dialogs and the
// process-wide autosave history behind undo and redo.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "platform/keyboard.h"

namespace math {
class SplineCache2D;
}

namespace editor {

class EditorBrush;
class EditorPlugin;
class GameBase;
class UISelection;
class TextSelect;
class UISpriteSet;

class EditorMain {
public:
    using BrushCreator = std::function<std::unique_ptr<EditorBrush>(EditorMain&)>;
    struct CreateBrushData {
        std::string name;
        int32_t key = 0;
        BrushCreator creator;
    };

    explicit EditorMain(GameBase* object);
    virtual ~EditorMain();
    EditorMain(const EditorMain&) = delete;
    EditorMain& operator=(const EditorMain&) = delete;

    virtual void Tick(float dt);
    virtual void Render(const math::Vec2& cameraOffset, float zoom);
    virtual void OnKeyDown(const input::KeyState& key);
    virtual void OnKeyHeld(const input::KeyState& key);
    // A key released; the host itself does nothing with it.
    virtual void OnKeyUp(const input::KeyState&) {}
    virtual void OnMouseMove(const math::Vec2& previous, const math::Vec2& position);
    // The click event; button 0 is the left, 1 the right.
    virtual void OnMouseButton(int32_t button, const math::Vec2& position);
    virtual void OnMouseDown(int32_t button, const math::Vec2& position);
    virtual bool OnMouseUp(int32_t button, const math::Vec2& position);
    virtual void OnMouseWheel(int32_t delta, int32_t value);
    virtual void ResetKeyRepeat();
    virtual void OnClose() {}
    virtual void OnBrushChanged() {}
    virtual void OnBrushDone() {}
    virtual void SaveFile();
    virtual void LoadFile();
    virtual void OnSplineDone(const math::SplineCache2D&) {}
    virtual bool BeforeSave(const std::string&) { return true; }
    virtual bool BeforeLoad(const std::string&) { return true; }
    virtual void AfterSave() {}
    virtual void AfterLoad() {}
    virtual bool OnRightUp(const math::Vec2&) { return false; }
    virtual bool OnLeftUp(const math::Vec2&) { return false; }
    virtual bool OnEditorKey(const input::KeyState&) { return false; }
    virtual void RenderUnder(const math::Vec2&, float) {}
    virtual void RenderOver(const math::Vec2&, float) {}
    // Seconds between repeats of a held key; not above 0: no throttling.
    virtual float GetKeyRepeatInterval() { return -1.0f; }

    // Keeps the first entry of a name (any letter case); several types may share a key.
    void AddBrushType(const std::string& name, int32_t key, BrushCreator creator);
    bool HasBrushForKey(int32_t key) const;
    std::unique_ptr<EditorBrush> CreateBrushForKey(int32_t key);
    void SetBrush(std::unique_ptr<EditorBrush> brush);
    // Replaces the open selection panel and shows the new one.
    UISelection* OpenSelection(std::unique_ptr<UISelection> panel);
    // Replace the open panel with a text list or a sprite grid for the brush, titled name.
    TextSelect* OpenTextSelect(EditorBrush* brush, const std::string& name);
    UISpriteSet* OpenSpriteSelect(EditorBrush* brush, const std::string& name);
    bool CanEdit();
    void CloseChild(bool force);
    void SetChild(std::unique_ptr<EditorPlugin> child);

    // Records a snapshot only when it was written whole; answers whether it was.
    bool Autosave();
    void Undo();
    void Redo();
    // The last failure of a save, load or undo, shown on screen for a few seconds; empty when
    // there is none to show.
    const std::string& GetStatusText() const { return statusText_; }

    EditorBrush* GetBrush() const { return brush_.get(); }
    GameBase* GetObject() const { return object_; }
    EditorPlugin* GetChild() const { return child_.get(); }
    UISelection* GetSelection() const { return selection_.get(); }
    bool IsSelectionVisible() const;
    const math::Vec2& GetPointer() const { return pointer_; }
    const math::Vec2& GetCameraOffset() const { return cameraOffset_; }
    float GetZoom() const { return zoom_; }
    bool GetSnap() const { return snap_; }
    void SetSnap(bool on) { snap_ = on; }
    const math::Vec2& GetGridOrigin() const { return gridOrigin_; }
    void SetGridOrigin(const math::Vec2& origin) { gridOrigin_ = origin; }
    const math::Vec2& GetGridSize() const { return gridSize_; }
    void SetGridSize(const math::Vec2& size) { gridSize_ = size; }
    bool IsHelpShown() const { return helpShown_; }
    bool GetClicksActAsPresses() const { return clicksActAsPresses_; }
    bool IsEditingEnabled() const { return editingEnabled_; }
    const std::string& GetHelpText() const { return helpText_; }
    void SetAutosaveEnabled(bool on) { autosaveEnabled_ = on; }
    bool IsAutosaveEnabled() const { return autosaveEnabled_; }
    void SetDialogExtension(const std::string& ext) { dialogExtension_ = ext; }
    void SetDialogFolder(const std::string& folder) { dialogFolder_ = folder; }

    // The undo history, shared by every editor of the process.
    static void SetAutosaveBaseName(const std::string& name);
    static const std::string& GetAutosaveBaseName();
    static int32_t GetAutosaveIndex();
    static int32_t GetAutosaveCount();
    // "autosave/<base>_<index>", the name of the next snapshot.
    static std::string AutosaveName();
    // The file snapshot number index was written to; empty when there is none.
    static std::string SnapshotName(int32_t index);
    // The folder the "autosave/" folder lives in; empty: the game's save folder.
    static void SetSnapshotRoot(const std::string& folder);
    // The snapshot file of a name, under the save folder; empty when there is no save folder.
    static std::string SnapshotPath(const std::string& name);
    static void ResetHistoryForTests();
    // Where the state before an undo or redo is kept while the snapshot loads.
    static std::string RescueName() { return "autosave/before_undo"; }

protected:
    // Stores the pointer position, snapped when snapping is on.
    void SetPointer(const math::Vec2& position);
    void DeletePanelAndBrush();
    void ShowStatus(const std::string& text);
    enum class SnapshotLoad { kLoaded, kUnusable, kNotTried };
    // Loads snapshot number index in place of the document. The document is kept as it is
    // unless the snapshot loads: its state is written aside first and read back on failure;
    // when it cannot be written aside nothing is tried.
    SnapshotLoad LoadSnapshot(int32_t index);
    // The disk path of a dialog's answer, or "" when it would leave the data folder.
    static std::string ResolveDialogPath(const std::string& chosen);

    std::unique_ptr<EditorBrush> brush_;
    GameBase* object_ = nullptr;
    std::unique_ptr<EditorPlugin> child_;
    math::Vec2 pointer_{0.0f, 0.0f};
    bool snap_ = false;
    math::Vec2 gridOrigin_{0.0f, 0.0f};
    math::Vec2 gridSize_{0.0f, 0.0f};
    std::string helpText_;
    math::Vec2 helpPos_{0.01f, 0.1f};
    bool helpShown_ = true;
    bool clicksActAsPresses_ = true;
    bool editingEnabled_ = true;
    std::unique_ptr<UISelection> selection_;
    math::Vec2 cameraOffset_{0.0f, 0.0f};
    float zoom_ = 1.0f;
    num::NamedSet<CreateBrushData*> brushTypes_;
    std::string dialogExtension_ = "lua";
    std::string dialogFolder_;
    bool autosaveEnabled_ = false;
    math::Counter keyRepeat_;
    float frameTime_ = 0.0f;
    std::string statusText_;
    float statusTime_ = 0.0f;
};

// An editor that can run inside another one; the host asks it these policies.
class EditorPlugin : public EditorMain {
public:
    EditorPlugin(EditorMain* owner, GameBase* object) : EditorMain(object), owner_(owner) {}

    virtual bool BlocksHostTick() { return false; }
    virtual bool BlocksHostRender() { return false; }
    virtual bool ConsumesInput() { return true; }
    virtual bool HandlesFiles() { return false; }
    virtual bool IgnoresPointer() { return false; }
    virtual bool IgnoresKeys() { return false; }

    EditorMain* GetOwnerEditor() const { return owner_; }
    bool IsCloseRequested() const { return closeRequested_; }
    void RequestClose() { closeRequested_ = true; }

private:
    EditorMain* owner_ = nullptr;
    bool closeRequested_ = false;
};

} // namespace editor
