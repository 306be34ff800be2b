/*
 * Hosts a document object and the tools that edit it. Mouse events go first to an optional child
 * plugin, which may consume them, and then to the current brush; keys are offered to the brush
 * before the child and end in the editor's own shortcuts. Tick advances child, brush and selection
 * panel and drops those that have finished; a finished brush can trigger an autosave. Autosaves
 * are files in a history shared by the editors, and Undo and Redo load them back. Loading clears
 * the document, so its state goes to a rescue file first.
 */
#include "editor/editor_main.h"
#include "editor/editor_keys.h"

#include <cmath>
#include <cstdio>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/file_io.h"
#include "core/game_base.h"
#include "core/log.h"
#include "core/vfs.h"
#include "editor/editor_brush.h"
#include "editor/file_dialogs.h"
#include "editor/resource_overlay.h"
#include "editor/ui_selection.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "text/font_manager.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"

namespace editor {

namespace {

// Every editor shares one history, so a snapshot cuts off the redo steps of all of them.
struct History {
    std::string baseName = "auto";
    // The slot the next snapshot takes. After three snapshots it is 3; an undo loads slot 2 and
    // leaves 2 here, so the next snapshot replaces that slot.
    int32_t index = 0;
    // Number of slots redo may reach; a new snapshot sets it to the index after its own.
    int32_t count = 0;
    // The name each snapshot was written under: the base name may change between snapshots.
    std::vector<std::string> names;
    std::string root;
};

History& GetHistory()
{
    static History history;
    return history;
}

constexpr int32_t kF9 = input::vk::F1 + 8;

} // namespace

// Takes a first snapshot at once, so there is a state to undo to before any edit. The object must
// be able to save itself by now; with a null object no step is recorded.
EditorMain::EditorMain(GameBase* object) : object_(object)
{
    gridSize_ = {10.0f * gfx::GetInvScreenWidth(), 10.0f * gfx::GetInvScreenHeight()};
    helpText_ = "Editor Help [H]:\t\t\t\n(F9): Save\t\t\t\n(F10): Load\t\t\t\n";
    brushTypes_.SetCaseInsensitive(true);
    GetHistory().baseName = "auto";
    Autosave();
    ui::UIManager::Instance().SetTextFocus(nullptr);
}

// The child, brush and panel are destroyed before the sprite sets are swept, so that sprites they
// were using can count as unused. During shutdown the sweep is left out.
EditorMain::~EditorMain()
{
    child_.reset();
    brush_.reset();
    selection_.reset();
    GameApp* application = GameApp::GetInstance();
    if (!application || !application->IsShuttingDown()) ui::SpriteSet::Instance().ReleaseUnused(false);
}

// ---- Brush types ------------------------------------------------------------------------------

void EditorMain::AddBrushType(const std::string& name, int32_t key, BrushCreator creator)
{
    // The first registration of a name stays; a second one, even in other letter case, is dropped
    // with its key and creator.
    if (brushTypes_.Contains(name)) return;
    brushTypes_.Add(name, new CreateBrushData{name, key, std::move(creator)});
}

bool EditorMain::HasBrushForKey(int32_t key) const
{
    for (const auto& entry : brushTypes_) {
        if (entry.second && entry.second->creator && entry.second->key == key) return true;
    }
    return false;
}

std::unique_ptr<EditorBrush> EditorMain::CreateBrushForKey(int32_t key)
{
    for (auto& entry : brushTypes_) {
        CreateBrushData* data = entry.second;
        if (!data || !data->creator || data->key != key) continue;
        std::unique_ptr<EditorBrush> brush = data->creator(*this);
        if (brush) brush->SetName(data->name);
        return brush;
    }
    return nullptr;
}

// The new brush already exists when the old one is destroyed here. Where the old one must go
// before the new one is built, call this with null first, as OnKeyDown does.
void EditorMain::SetBrush(std::unique_ptr<EditorBrush> brush)
{
    clicksActAsPresses_ = false;
    brush_.reset();
    // An open panel is handed the new brush, or null, so that it does not go on pointing at the
    // destroyed one.
    if (selection_) selection_->SetBrush(brush.get());
    brush_ = std::move(brush);
    // A negative value means no wait, so the new brush reacts to the first held key at once.
    if (GetKeyRepeatInterval() > 0.0f) keyRepeat_.remaining = -1.0f;
    OnBrushChanged();
}

UISelection* EditorMain::OpenSelection(std::unique_ptr<UISelection> panel)
{
    selection_ = std::move(panel);
    if (selection_) selection_->Show(true);
    return selection_.get();
}

TextSelect* EditorMain::OpenTextSelect(EditorBrush* brush, const std::string& name)
{
    // Closes the old panel before the new one is constructed; OpenSelection alone would do it the
    // other way round. The returned pointer is owned by selection_ and dies when Tick or another
    // call closes the panel.
    selection_.reset();
    auto panel = std::make_unique<TextSelect>(brush, name);
    TextSelect* raw = panel.get();
    OpenSelection(std::move(panel));
    return raw;
}

UISpriteSet* EditorMain::OpenSpriteSelect(EditorBrush* brush, const std::string& name)
{
    selection_.reset();
    auto panel = std::make_unique<UISpriteSet>(brush, name);
    UISpriteSet* raw = panel.get();
    OpenSelection(std::move(panel));
    return raw;
}

bool EditorMain::IsSelectionVisible() const
{
    return selection_ && selection_->IsWidgetShown();
}

void EditorMain::DeletePanelAndBrush()
{
    // The panel goes first because it may hold a pointer to the brush. OnBrushChanged is not
    // called on this way.
    selection_.reset();
    brush_.reset();
}

// ---- Child plugin -----------------------------------------------------------------------------

void EditorMain::SetChild(std::unique_ptr<EditorPlugin> child)
{
    CloseChild(true);
    child_ = std::move(child);
}

// An unforced close takes two steps: the first call only asks the child, and Tick closes it once
// the child reports the request. Force skips the question, and OnClose runs in both cases before
// the child is destroyed.
void EditorMain::CloseChild(bool force)
{
    if (!child_) return;
    if (force || child_->IsCloseRequested()) {
        child_->OnClose();
        child_.reset();
    } else {
        child_->RequestClose();
    }
}

bool EditorMain::CanEdit()
{
    // An open panel forbids editing outright. A child that can edit overrides the D switch, one
    // that hides the host forbids editing, and otherwise the switch decides.
    if (selection_) return false;
    if (child_) {
        if (child_->CanEdit()) return true;
        if (child_->BlocksHostRender()) return false;
    }
    return editingEnabled_;
}

// ---- Frame ------------------------------------------------------------------------------------

void EditorMain::Tick(float dt)
{
    // Kept for OnKeyHeld, which gets no time of its own to scale intensity by.
    frameTime_ = dt;
    if (!statusText_.empty()) {
        statusTime_ -= dt;
        if (statusTime_ <= 0.0f) statusText_.clear();
    }
    if (GetKeyRepeatInterval() > 0.0f) keyRepeat_.Tick(dt);
    if (child_) {
        child_->Tick(dt);
        if (child_->IsCloseRequested()) {
            CloseChild(true);
            return;
        }
        if (child_->BlocksHostTick()) return;
    }
    if (brush_) {
        brush_->Tick(dt);
        // Tested again because the tick may have removed the brush through its owner. The finished
        // brush is gone before OnBrushDone runs, so that hook can set the next one.
        if (brush_ && brush_->IsDone()) {
            SetBrush(nullptr);
            if (autosaveEnabled_) Autosave();
            OnBrushDone();
        }
    }
    if (selection_) {
        selection_->Tick(dt);
        if (selection_ && (!selection_->IsWidgetShown() || selection_->IsFinished())) selection_.reset();
    }
}

void EditorMain::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (child_) {
        child_->Render(cameraOffset, zoom);
        if (child_->BlocksHostRender()) return;
    }
    if (IsSelectionVisible()) return;
    // Pointer snapping and the brushes' world position use these, so they keep their last values
    // while a child or panel hides the editor.
    cameraOffset_ = cameraOffset;
    zoom_ = zoom;
    RenderUnder(cameraOffset, zoom);
    if (brush_) brush_->Render(cameraOffset, zoom);
    if (helpShown_) {
        if (brush_) brush_->DrawHelp();
        else FontManager::GetInstance().Printf(helpPos_, "%s", helpText_.c_str());
    }
    RenderOver(cameraOffset, zoom);
    // A failed save is said where it cannot be missed, help or not.
    if (!statusText_.empty()) {
        FontManager::GetInstance().PrintfColor({0.01f, 0.05f}, num::ColorARGB(0xFFFF4040), "%s", statusText_.c_str());
    }
}

void EditorMain::ShowStatus(const std::string& text)
{
    statusText_ = text;
    statusTime_ = 6.0f;
}

// ---- Pointer ----------------------------------------------------------------------------------

void EditorMain::SetPointer(const math::Vec2& position)
{
    pointer_ = position;
    if (!snap_) return;
    const math::Vec2 world = pointer_ + cameraOffset_;
    // Truncation toward zero: a cell on the negative side snaps toward the origin.
    const float cellX = gridSize_.x != 0.0f ? std::trunc((world.x - gridOrigin_.x) / gridSize_.x) : 0.0f;
    const float cellY = gridSize_.y != 0.0f ? std::trunc((world.y - gridOrigin_.y) / gridSize_.y) : 0.0f;
    // Snaps in world space and goes back to pointer space: grid 10, origin 0, camera 3 and pointer
    // 24 give world 27, cell 2 and a pointer of 20 - 3 = 17.
    pointer_.x = cellX * gridSize_.x + gridOrigin_.x - cameraOffset_.x;
    pointer_.y = cellY * gridSize_.y + gridOrigin_.y - cameraOffset_.y;
}

void EditorMain::OnMouseMove(const math::Vec2& previous, const math::Vec2& position)
{
    SetPointer(position);
    if (child_ && !child_->IgnoresPointer()) {
        child_->OnMouseMove(previous, position);
        if (child_->ConsumesInput()) return;
    }
    if (brush_ && input::IsShiftDown()) brush_->OnShiftDrag(position - previous);
}

// A click reaches the brush as a press only if the brush wants clicks or clicksActAsPresses_ is
// set; a right click is offered to OnRightUp first.
void EditorMain::OnMouseButton(int32_t button, const math::Vec2& position)
{
    if (child_ && !child_->IgnoresPointer()) {
        child_->OnMouseButton(button, position);
        if (child_->ConsumesInput()) return;
    }
    const bool wantsClicks = brush_ && brush_->WantsClicks();
    if (wantsClicks && button == 1 && brush_->OnRightUp(position)) return;
    if (clicksActAsPresses_ || wantsClicks) OnMouseDown(button, position);
}

void EditorMain::OnMouseDown(int32_t button, const math::Vec2& position)
{
    SetPointer(position);
    if (child_ && !child_->IgnoresPointer()) {
        child_->OnMouseDown(button, position);
        if (child_->ConsumesInput()) return;
    }
    if (button != 0 || IsSelectionVisible()) return;
    if (brush_) brush_->OnPress();
}

bool EditorMain::OnMouseUp(int32_t button, const math::Vec2& position)
{
    SetPointer(position);
    if (child_ && !child_->IgnoresPointer()) {
        const bool handled = child_->OnMouseUp(button, position);
        if (child_->ConsumesInput()) return handled;
    }
    if (ui::UIManager::Instance().IsMouseOverUI(position)) return false;
    if (button == 1) {
        if (brush_ && brush_->OnRightUp(position)) return true;
        return OnRightUp(position);
    }
    if (button != 0 || IsSelectionVisible()) return false;
    if (brush_) {
        brush_->OnRelease();
        return true;
    }
    return OnLeftUp(position);
}

void EditorMain::OnMouseWheel(int32_t delta, int32_t value)
{
    if (child_ && !child_->IgnoresPointer()) {
        child_->OnMouseWheel(delta, value);
        if (child_->ConsumesInput()) return;
    }
    // A visible panel scrolls against the sign of delta; otherwise the brush is nudged by 5 per
    // unit, so delta 2 gives 10.
    if (IsSelectionVisible()) selection_->Scroll(-delta);
    else if (brush_) brush_->NudgeX(5.0f * static_cast<float>(delta));
}

// ---- Keys -------------------------------------------------------------------------------------

void EditorMain::OnKeyDown(const input::KeyState& key)
{
    if (ui::UIManager::Instance().HasTextFocus()) return;
    // The overlay's key belongs to the overlay alone.
    if (ResourceOverlay::IsToggleKey(key)) return;
    if (brush_ && brush_->OnKey(key)) return;
    if (child_ && !child_->IgnoresKeys()) {
        child_->OnKeyDown(key);
        if (child_->ConsumesInput()) return;
    }
    if (OnEditorKey(key)) return;
    const int32_t code = key.code;
    // Undo and redo reload the whole document, so they work only when no brush is at work on it;
    // with a brush, these keys go on to the switch below.
    if (!brush_ && input::IsCtrlDown()) {
        if (code == editor::LetterKey('Z')) {
            Undo();
            return;
        }
        if (code == editor::LetterKey('X')) {
            Redo();
            return;
        }
    }
    switch (code) {
    case input::vk::Return:
        if (brush_) brush_->OnEnterKey();
        return;
    case input::vk::Shift:
        if (brush_) brush_->OnShiftKey();
        return;
    case input::vk::Control:
        if (brush_) brush_->OnCtrlKey();
        return;
    case input::vk::Space:
        DeletePanelAndBrush();
        if (autosaveEnabled_) Autosave();
        return;
    case editor::LetterKey('D'):
        editingEnabled_ = !editingEnabled_;
        return;
    case editor::LetterKey('G'):
        if (!input::IsCtrlDown()) snap_ = !snap_;
        return;
    case editor::LetterKey('H'):
        helpShown_ = !helpShown_;
        return;
    case editor::LetterKey('U'): {
        ui::UIManager& manager = ui::UIManager::Instance();
        manager.SetEnabled(!manager.IsEnabled());
        return;
    }
    case editor::LetterKey('V'):
        if (selection_) {
            selection_->ToggleSelectionVisible();
        }
        return;
    case kF9:
        // The brush and panel go before the file work, since loading clears the document they may
        // refer to.
        DeletePanelAndBrush();
        SaveFile();
        return;
    case input::vk::F10:
        DeletePanelAndBrush();
        LoadFile();
        return;
    default:
        break;
    }
    if (HasBrushForKey(code)) {
        // The old brush is destroyed before the creator runs, so the two never exist together.
        SetBrush(nullptr);
        SetBrush(CreateBrushForKey(code));
    } else if (brush_) {
        brush_->OnKey(key);
    }
}

void EditorMain::OnKeyHeld(const input::KeyState& key)
{
    if (ui::UIManager::Instance().HasTextFocus()) return;
    if (child_ && !child_->IgnoresKeys()) {
        child_->OnKeyHeld(key);
        if (child_->ConsumesInput()) return;
    }
    const bool throttled = GetKeyRepeatInterval() > 0.0f;
    // While the wait runs, held keys are ignored; an action below restarts it, whereas a key
    // without an action returns early and leaves it alone.
    if (throttled && keyRepeat_.remaining >= 0.0f) return;
    switch (key.code) {
    case input::vk::Left:
        if (brush_) brush_->NudgeX(-1.0f);
        break;
    case input::vk::Right:
        if (brush_) brush_->NudgeX(1.0f);
        break;
    case input::vk::Up:
        if (brush_) brush_->NudgeY(-1.0f);
        break;
    case input::vk::Down:
        if (brush_) brush_->NudgeY(1.0f);
        break;
    case input::vk::Insert:
        // A rate of 0.2 per second: called once per frame without a repeat interval, the change
        // from 0 to 1 takes five seconds.
        if (brush_) brush_->AdjustIntensity(0.2f * frameTime_);
        break;
    case input::vk::Delete:
        if (brush_) brush_->AdjustIntensity(-0.2f * frameTime_);
        break;
    default:
        return;
    }
    if (throttled) keyRepeat_.remaining = keyRepeat_.duration;
}

void EditorMain::ResetKeyRepeat()
{
    const float interval = GetKeyRepeatInterval();
    if (interval <= 0.0f) return;
    keyRepeat_.duration = interval;
    keyRepeat_.remaining = interval;
    keyRepeat_.remaining = -1.0f;
}

// ---- Files ------------------------------------------------------------------------------------

std::string EditorMain::ResolveDialogPath(const std::string& chosen)
{
    std::string diskPath;
    if (!vfs::VFS::GetInstance().ResolveDataPath(chosen, diskPath)) return std::string();
    return diskPath;
}

void EditorMain::SaveFile()
{
    if (child_ && child_->HandlesFiles()) {
        child_->SaveFile();
        return;
    }
    const std::string chosen =
        FileDialogs::Instance().SaveFileDialog(dialogExtension_, "Save level File", dialogFolder_, "");
    if (chosen.size() <= 3) return;
    const std::string path = ResolveDialogPath(chosen);
    if (path.empty() || !object_) return;
    if (!BeforeSave(path)) return;
    if (!object_->SaveFile(path)) {
        LOG_MSG(MSG_ERROR) << "SaveFile: could not save " << path << "; the file on disk is kept as it was";
        ShowStatus("Save FAILED: " + chosen + " (the file on disk is unchanged)");
        return;
    }
    AfterSave();
}

void EditorMain::LoadFile()
{
    if (child_ && child_->HandlesFiles()) {
        child_->LoadFile();
        return;
    }
    const std::string chosen =
        FileDialogs::Instance().OpenFileDialog(dialogExtension_, "Load level File", dialogFolder_, "");
    if (chosen.size() <= 3) return;
    const std::string path = ResolveDialogPath(chosen);
    if (path.empty() || !object_) return;
    if (!BeforeLoad(path)) return;
    // A name that is no file changes nothing: the document and its undo history stay.
    if (!util::FileExists(path)) {
        LOG_MSG(MSG_ERROR) << "LoadFile: " << path << " is no readable file; nothing changed";
        ShowStatus("Load FAILED: " + chosen + " (no such file; nothing changed)");
        return;
    }
    // Loaders append, so the document is cleared first; what it holds now is written aside so
    // that a file that does not load takes nothing with it.
    const std::string rescue = SnapshotPath(RescueName());
    // The folder is the path up to the last slash. Failing to write the rescue file does not stop
    // the load; it only means there is nothing to restore from.
    const bool keptAside = !rescue.empty() && util::CreateDirectory(rescue.substr(0, rescue.rfind('/'))) &&
                           object_->SaveFile(rescue);
    object_->Clear();
    if (!object_->LoadFile(path)) {
        LOG_MSG(MSG_ERROR) << "LoadFile: could not load " << path;
        // A failed load may have left part of the file behind, so the document is emptied again
        // before the rescue file is read.
        object_->Clear();
        const bool restored = keptAside && object_->LoadFile(rescue);
        if (!restored) LOG_MSG(MSG_ERROR) << "LoadFile: the state before could not be read back";
        ShowStatus("Load FAILED: " + chosen + (restored ? " (nothing changed)" : ""));
        // The history stays: undo reaches the last snapshot.
        AfterLoad();
        return;
    }
    AfterLoad();
    History& history = GetHistory();
    // The old snapshots belong to the document just replaced. This comes after AfterLoad, so a
    // snapshot taken in that hook is forgotten too.
    history.index = 0;
    history.count = 0;
    history.names.clear();
}

// ---- Autosave history -------------------------------------------------------------------------

void EditorMain::SetAutosaveBaseName(const std::string& name)
{
    GetHistory().baseName = name;
}

const std::string& EditorMain::GetAutosaveBaseName()
{
    return GetHistory().baseName;
}

int32_t EditorMain::GetAutosaveIndex()
{
    return GetHistory().index;
}

int32_t EditorMain::GetAutosaveCount()
{
    return GetHistory().count;
}

std::string EditorMain::AutosaveName()
{
    const History& history = GetHistory();
    char index[16];
    // Pads to at least three digits: base name auto and index 7 give autosave/auto_007.
    std::snprintf(index, sizeof(index), "%03i", static_cast<int>(history.index));
    return "autosave/" + history.baseName + "_" + index;
}

std::string EditorMain::SnapshotName(int32_t index)
{
    const History& history = GetHistory();
    // The entries are full paths as written by Autosave; an index outside the list gives an empty
    // string, which LoadSnapshot treats as unusable.
    if (index < 0 || index >= static_cast<int32_t>(history.names.size())) return std::string();
    return history.names[static_cast<size_t>(index)];
}

void EditorMain::SetSnapshotRoot(const std::string& folder)
{
    GetHistory().root = folder;
}

std::string EditorMain::SnapshotPath(const std::string& name)
{
    std::string folder = GetHistory().root;
    if (folder.empty()) {
        GameApp* application = GameApp::GetInstance();
        if (application && application->GetGameRMS()) folder = application->GetGameRMS()->GetSaveFolder();
    }
    // Empty means there is nowhere to write, and callers must check for it.
    if (folder.empty()) return std::string();
    util::EnsureTrailingSlash(folder);
    return folder + name;
}

void EditorMain::ResetHistoryForTests()
{
    GetHistory() = History();
}

bool EditorMain::Autosave()
{
    History& history = GetHistory();
    const std::string name = AutosaveName();
    const std::string path = SnapshotPath(name);
    if (path.empty()) {
        LOG_MSG(MSG_ERROR) << "Autosave: no save folder, snapshot " << name << " not written";
        return false;
    }
    if (!object_) return false;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!util::CreateDirectory(folder)) {
        LOG_MSG(MSG_ERROR) << "Autosave: cannot create " << folder;
        return false;
    }
    // A snapshot that is not on disk whole must not become an undo step: undo would load it.
    if (!object_->SaveFile(path)) {
        LOG_MSG(MSG_ERROR) << "Autosave: snapshot " << path << " not written; it is no undo step";
        return false;
    }
    // Cuts off the redo steps: after undoing to index 2 of 5, slots 0 and 1 stay, the new one
    // becomes slot 2, and index and count are both 3.
    history.names.resize(static_cast<size_t>(history.index));
    history.names.push_back(path);
    history.index = history.index + 1;
    history.count = history.index;
    return true;
}

// kNotTried means the current state could not be kept aside, so the caller must leave the index
// alone; kUnusable means this snapshot is no good and may be stepped over. The document is cleared
// only after the rescue file has been written.
EditorMain::SnapshotLoad EditorMain::LoadSnapshot(int32_t index)
{
    const std::string path = SnapshotName(index);
    if (path.empty() || !object_) return SnapshotLoad::kUnusable;
    if (!util::IsFile(path)) {
        LOG_MSG(MSG_ERROR) << "Undo: snapshot " << path << " is gone; nothing changed";
        ShowStatus("Undo FAILED: snapshot missing; nothing changed");
        return SnapshotLoad::kUnusable;
    }
    // Loaders append, so the document is cleared first; what it holds now is written aside so
    // that a snapshot that does not load never leaves it empty.
    const std::string rescue = SnapshotPath(RescueName());
    if (rescue.empty() || !object_->SaveFile(rescue)) {
        LOG_MSG(MSG_ERROR) << "Undo: cannot keep the current state aside; nothing changed";
        ShowStatus("Undo FAILED: cannot write the save folder; nothing changed");
        return SnapshotLoad::kNotTried;
    }
    object_->Clear();
    if (object_->LoadFile(path)) return SnapshotLoad::kLoaded;
    LOG_MSG(MSG_ERROR) << "Undo: snapshot " << path << " does not load; the state before is restored";
    ShowStatus("Undo FAILED: snapshot does not load; nothing changed");
    object_->Clear();
    if (!object_->LoadFile(rescue)) LOG_MSG(MSG_ERROR) << "Undo: the state before could not be read back from " << rescue;
    return SnapshotLoad::kUnusable;
}

// A snapshot that cannot be used is stepped over, so the next undo reaches the one before it;
// when nothing could be tried the history stays where it is.
void EditorMain::Undo()
{
    History& history = GetHistory();
    if (history.index < 1 || !object_) return;
    // Index 3 loads slot 2 and becomes 2. Slot 2 is the latest snapshot, so the first undo takes
    // back what was done since it.
    if (LoadSnapshot(history.index - 1) != SnapshotLoad::kNotTried) history.index -= 1;
}

void EditorMain::Redo()
{
    History& history = GetHistory();
    // With three snapshots, index 1 can go to slot 2; at index 2 or 3 there is nothing ahead.
    if (history.index >= history.count - 1 || !object_) return;
    if (LoadSnapshot(history.index + 1) != SnapshotLoad::kNotTried) history.index += 1;
}

} // namespace editor
