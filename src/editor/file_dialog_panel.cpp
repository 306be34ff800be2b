/*
 * Lets the user choose a file name inside the data folder, for saving or loading, and holds the
 * caller until there is an answer. Run builds the panel, takes over keyboard and mouse, then pumps
 * frames until Finish sets finished_. Rows, keys and buttons lead to Pick, Scroll, Accept, Cancel
 * or Answer, which share the folder listing, the scroll offset and the path box. Names travel as
 * data-relative strings with forward slashes and become disk paths for the file system checks. An
 * empty result means that no file was chosen.
 */
#include "editor/file_dialog_panel.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/log.h"
#include "core/quit_request.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "gameflow/game_flow_manager.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/window_handler.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace fs = std::filesystem;

namespace editor {

namespace {

// A folder holding more than this is listed in part: the dialog is for the data folder.
constexpr size_t kMaxListed = 4096;

// One hook for the whole process, made on first use. While it is set, Run works without a window,
// and a hook that returns false cancels the dialog.
FileDialogPanel::FrameHook& FrameHookSlot()
{
    static FileDialogPanel::FrameHook hook;
    return hook;
}

// Scales a size given in pixels by the inverse screen size, so 420 on a screen 1680 wide becomes
// 0.25.
math::Vec2 Pixels(float x, float y)
{
    return {x * gfx::GetInvScreenWidth(), y * gfx::GetInvScreenHeight()};
}

// File names and messages are shown as they are, never looked up as text keys.
void SetPlain(ui::UIWidget* widget, const std::string& text)
{
    // A null widget is accepted, so callers can pass the result of an Add or Find call straight
    // in.
    if (!widget) return;
    widget->GetTextField().SetLocalize(false);
    widget->SetText(text);
}

std::string Lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    // Text made of blanks alone comes back empty, which Accept treats as no name typed.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Without this case a name in the data root would get a leading slash, and ToDataName would
    // then read it as an absolute path.
    if (folder.empty()) return name;
    return folder + "/" + name;
}

std::string ParentOf(const std::string& name)
{
    // "a/b/c.lua" gives "a/b"; a name without a slash gives "", which stands for the data root.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string BaseOf(const std::string& name)
{
    // "a/b/c.lua" gives "c.lua"; a name ending in a slash gives "", which EnterFolder takes as no
    // file name to keep.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// "a//b/./c/" -> "a/b/c"; ".." never gets this far.
std::string Tidy(const std::string& name)
{
    std::string out;
    size_t start = 0;
    // start may equal the size, as after the last slash of "a/": substr then gives an empty part,
    // which is skipped, and the next start ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".") out = Join(out, part);
        start = end + 1;
    }
    return out;
}

std::string DataRootOnDisk()
{
    // An empty root becomes "." because DiskPathOf puts a slash after it, and "" + "/" + name
    // would point at the root of the disk.
    const std::string& root = vfs::VFS::GetInstance().GetDataRoot();
    return root.empty() ? std::string(".") : root;
}

std::string DiskPathOf(const std::string& dataName)
{
    return dataName.empty() ? DataRootOnDisk() : DataRootOnDisk() + "/" + dataName;
}

// True for an existing folder that also resolves within the data folder. is_directory follows
// links, so the second test is what turns down a link to a folder elsewhere. A file system error
// counts as no folder.
bool IsFolderInside(const std::string& dataName)
{
    const std::string disk = DiskPathOf(dataName);
    std::error_code ec;
    return fs::is_directory(disk, ec) && vfs::VFS::GetInstance().IsInsideDataFolder(disk, false);
}

// Compares without regard to letter case, so "Map.LUA" passes for "lua". An empty extension or "*"
// lets every name through. The strict size test keeps out a name that is nothing but the suffix.
bool HasExtension(const std::string& fileName, const std::string& extension)
{
    if (extension.empty() || extension == "*") return true;
    const std::string suffix = "." + Lower(extension);
    const std::string lower = Lower(fileName);
    return lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// ---- Input while the dialog runs ----------------------------------------------------------------

// The only keyboard listener while the dialog runs: its own keys, the rest to the path box.
class FileDialogPanel::Keys : public input::KeyboardListener {
public:
    // Holds a plain reference to the dialog; Run creates this listener and destroys it before
    // returning, so it does not outlive the dialog.
    explicit Keys(FileDialogPanel& dialog) : dialog_(dialog) {}

    void OnKeyDown(const input::KeyState& key) override
    {
        // While the overwrite question is up, Y or Return means yes and N or Escape means no.
        // Other keys are swallowed here, so typing cannot change the path box behind the question.
        // The letter codes are counted from A: 'Y' - 'A' is 24 and 'N' - 'A' is 13.
        if (dialog_.IsAsking()) {
            if (key.code == input::vk::LetterA + ('Y' - 'A') || key.code == input::vk::Return) {
                dialog_.Answer(true);
            } else if (key.code == input::vk::LetterA + ('N' - 'A') || key.code == input::vk::Escape) {
                dialog_.Answer(false);
            }
            return;
        }
        switch (key.code) {
        case input::vk::Return: dialog_.Accept(); return;
        case input::vk::Escape: dialog_.Cancel(); return;
        case input::vk::PageUp: dialog_.Scroll(-kListRows); return;
        case input::vk::PageDown: dialog_.Scroll(kListRows); return;
        default: ui::UIManager::Instance().OnKeyDown(key); return;
        }
    }
    void OnKeyUp(const input::KeyState& key) override
    {
        if (!dialog_.IsAsking()) ui::UIManager::Instance().OnKeyUp(key);
    }
    void OnChar(uint32_t code) override
    {
        if (!dialog_.IsAsking()) ui::UIManager::Instance().OnChar(code);
    }
    void OnKeyHeld(const input::KeyState& key) override
    {
        if (!dialog_.IsAsking()) ui::UIManager::Instance().OnKeyHeld(key);
    }

private:
    FileDialogPanel& dialog_;
};

// The overwrite question is a panel of its own, so it can be modal above the dialog and be closed
// while the dialog stays open.
class FileDialogPanel::Question : public ui::UICodePanel {
public:
    math::Vec2 GetElementSize() override { return Pixels(360.0f, 20.0f); }
    std::string GetPanelName() override { return kQuestionPanelName; }
};

// ---- Dialog -----------------------------------------------------------------------------------

FileDialogPanel::FileDialogPanel() = default;

FileDialogPanel::~FileDialogPanel()
{
    TearDown();
}

void FileDialogPanel::SetFrameHookForTests(FrameHook hook)
{
    // Passing an empty hook removes the current one.
    FrameHookSlot() = std::move(hook);
}

math::Vec2 FileDialogPanel::GetElementSize()
{
    return Pixels(420.0f, 20.0f);
}

std::string FileDialogPanel::SaveFileDialog(const std::string& extension, const std::string& title,
                                            const std::string& initial, const std::string&)
{
    // The answer is a data-relative name such as "levels/a.lua", or empty when cancelled. The last
    // parameter is not used.
    return Run(true, extension, title.empty() ? "Save Level" : title, initial);
}

std::string FileDialogPanel::OpenFileDialog(const std::string& extension, const std::string& title,
                                            const std::string& initial, const std::string&)
{
    return Run(false, extension, title.empty() ? "Load Level" : title, initial);
}

// Turns typed or passed text into a tidy data-relative name. With the data root at /game/data,
// "/game/data/levels/a.lua" gives "levels/a.lua". Empty means refused, but the data root itself
// also gives empty, so a caller that accepts the root has to tell the two apart, as Accept does.
std::string FileDialogPanel::ToDataName(const std::string& path)
{
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty()) return {};
    if (name[0] != '/') return vfs::IsDataRelative(name) ? Tidy(name) : std::string();
    std::error_code ec;
    // The root is made absolute and canonical because lexically_relative compares path parts as
    // text: a relative root such as "." would have nothing in common with an absolute path.
    const fs::path root = fs::weakly_canonical(fs::absolute(DataRootOnDisk(), ec), ec);
    if (ec) return {};
    const fs::path full = fs::path(name).lexically_normal();
    const fs::path relative = full.lexically_relative(root);
    const std::string text = relative.generic_string();
    if (relative.empty() || text == "." || !vfs::IsDataRelative(text)) return {};
    return Tidy(text);
}

std::vector<FileDialogPanel::Entry> FileDialogPanel::ListFolder(const std::string& folder,
                                                                const std::string& extension)
{
    std::vector<Entry> entries;
    if (!vfs::IsDataRelative(folder) || !IsFolderInside(folder)) return entries;
    std::error_code ec;
    fs::directory_iterator it(DiskPathOf(folder), fs::directory_options::skip_permission_denied, ec);
    const vfs::VFS& files = vfs::VFS::GetInstance();
    // An error while stepping ends the loop and keeps the entries gathered so far. The
    // non-throwing forms are used throughout, so an unreadable entry does not throw out of the
    // dialog.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (entries.size() >= kMaxListed) {
            LOG_MSG(MSG_WARNING) << "File dialog: " << folder << " holds more than " << kMaxListed
                                 << " entries; the rest is not listed";
            break;
        }
        const std::string name = it->path().filename().string();
        // Names beginning with a dot are left out, folders as well as files.
        if (name.empty() || name[0] == '.') continue;
        std::error_code kind;
        const bool folderEntry = it->is_directory(kind);
        if (!folderEntry && !it->is_regular_file(kind)) continue;
        if (!folderEntry && !HasExtension(name, extension)) continue;
        // A link out of the data folder is not offered.
        if (!files.IsInsideDataFolder(it->path().string(), false)) continue;
        // The trailing slash marks a folder in the list; Pick cuts it off again before entering.
        entries.push_back(Entry{folderEntry ? name + "/" : name, folderEntry});
    }
    // Folders come first, then names without regard to case. The exact name breaks ties, so
    // "A.lua" and "a.lua" keep a fixed order whatever order the disk returns them in.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const std::string la = Lower(a.name), lb = Lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return entries;
}

// Runs the dialog to its end inside this call. State left by the previous run is reset first; the
// interface's enabled flag and both input captures are remembered and put back at the end.
std::string FileDialogPanel::Run(bool saving, const std::string& extension, const std::string& title,
                                 const std::string& initial)
{
    // One dialog at a time: a second request while one runs is a cancelled one.
    if (running_) return {};
    WindowHandler* window = WindowHandler::GetInstance();
    if (!window && !FrameHookSlot()) {
        LOG_MSG(MSG_ERROR) << "File dialog: no window to read input from";
        return {};
    }
    saving_ = saving;
    extension_ = extension;
    finished_ = false;
    asking_ = false;
    result_.clear();
    pending_.clear();
    status_.clear();
    running_ = true;

    ui::UIManager& manager = ui::UIManager::Instance();
    const bool uiWasEnabled = manager.IsEnabled();
    manager.SetEnabled(true);
    Build(title);

    // The object's own file: its folder is listed and its name stands in the path box.
    std::string start = ToDataName(Trim(initial));
    if (!initial.empty() && start.empty()) {
        LOG_MSG(MSG_WARNING) << "File dialog: " << initial << " lies outside the data folder";
    }
    // For "levels/a.lua" the folder "levels" is listed and the whole name stands in the box. If
    // "levels" does not exist, the data root is listed instead, and the message from the failed
    // attempt is wiped so the dialog opens without an error.
    if (IsFolderInside(start)) {
        EnterFolder(start);
        SetPathText(start.empty() ? std::string() : start + "/");
    } else {
        if (!EnterFolder(ParentOf(start))) EnterFolder(std::string());
        SetPathText(start);
        SetStatus(std::string());
    }

    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    input::Mouse& mouse = input::Mouse::GetInstance();
    // The previous listeners are kept so that whoever held the input before the dialog gets it
    // back afterwards.
    input::KeyboardListener* keyboardBefore = keyboard.GetCapture();
    input::MouseListener* mouseBefore = mouse.GetCapture();
    keys_ = std::make_unique<Keys>(*this);
    keyboard.SetCapture(keys_.get());
    mouse.SetCapture(&manager);

    while (!finished_) {
        if (!Frame()) Cancel();
    }

    // The capture is handed back before keys_ is destroyed; the other way round the keyboard would
    // hold a pointer to a dead listener.
    keyboard.SetCapture(keyboardBefore);
    mouse.SetCapture(mouseBefore);
    keys_.reset();
    TearDown();
    manager.SetEnabled(uiWasEnabled);
    running_ = false;
    return result_;
}

// Runs one frame of input, interface update and drawing. False means the dialog has to end: the
// window is closing, the program is quitting or the hook asked for it. Run turns that into Cancel,
// so the result is empty.
bool FileDialogPanel::Frame()
{
    // A question closed during the last frame is destroyed here, when its button event has
    // returned.
    retired_.reset();
    util::Timer& timer = util::Timer::GetInstance();
    timer.Tick();
    const float dt = timer.GetFrameTime();
    WindowHandler* window = WindowHandler::GetInstance();
    if (window) {
        window->Tick(dt);
        if (window->IsClosing()) return false;
    }
    if (util::QuitRequested()) return false;
    input::Keyboard::GetInstance().Update(dt);
    input::Mouse::GetInstance().Update(dt);
    ui::UIManager::Instance().Update(dt);
    // The screen behind stands still; the dialog is drawn over it.
    gameflow::GameFlowManager::Instance().Render();
    if (window) window->IdleSleep();
    if (FrameHookSlot() && !FrameHookSlot()(*this)) return false;
    return true;
}

// Creates the panel from top to bottom, with row counting the cells used so far. A panel left
// under the same name is removed first. The path box gets the text focus at the end, so typing
// works at once.
void FileDialogPanel::Build(const std::string& title)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    if (ui::UIWidget* old = manager.FindPanel(kPanelName)) manager.RemovePanel(old, true);
    if (!CreatePanel(kPanelName, math::Vec2(0.0f, 0.0f), nullptr)) return;
    SetRemoveOnClear(true);
    const math::Vec2 size = GetElementSize();
    const math::Vec2 spacing = GetSpacing();
    // Two buttons share one row with the spacing between them: for a width of 420 and a spacing of
    // 20, both are 200 wide and the second starts at 220.
    const math::Vec2 half((size.x - spacing.x) * 0.5f, size.y);
    const math::Vec2 secondHalf(half.x + spacing.x, 0.0f);
    int32_t row = 0;
    SetPlain(AddLabel("title", title, GetCellPosition(0, row++), size), title);
    SetPlain(AddLabel("folder", "", GetCellPosition(0, row++), size), "");
    AddTextBox("path", GetCellPosition(0, row++), size, Callback{});
    rows_.clear();
    for (int32_t i = 0; i < kListRows; ++i) {
        const std::string name = num::FormatString("row_%02i", static_cast<int>(i));
        ui::UIWidget* button = AddButton(name, "", GetCellPosition(0, row++), size, Callback{this, &OnRow});
        SetPlain(button, "");
        rows_.push_back(button);
    }
    const math::Vec2 scrollAt = GetCellPosition(0, row++);
    SetPlain(AddButton("up", "", scrollAt, half, Callback{this, &OnUp}), "Up");
    SetPlain(AddButton("down", "", scrollAt + secondHalf, half, Callback{this, &OnDown}), "Down");
    SetPlain(AddLabel("status", "", GetCellPosition(0, row++), size), "");
    const math::Vec2 buttonsAt = GetCellPosition(0, row++);
    SetPlain(AddButton("ok", "", buttonsAt, half, Callback{this, &OnOk}), "OK");
    SetPlain(AddButton("cancel", "", buttonsAt + secondHalf, half, Callback{this, &OnCancel}), "Cancel");
    FitToContent(true);
    if (ui::UIWidget* panel = LivePanel()) {
        manager.MovePanelToTop(panel);
        manager.SetModalPanel(panel, true);
    }
    manager.SetTextFocus(FindWidget("path"));
}

// Called at the end of Run and again by the destructor. Here the closed question can go at once,
// since the frame loop is over.
void FileDialogPanel::TearDown()
{
    CloseQuestion();
    retired_.reset();
    // The installed dialog is a static object destroyed at process exit, so the interface manager
    // is asked for with Existing and may be null.
    if (ui::UIManager* manager = ui::UIManager::Existing()) {
        if (ui::UIWidget* panel = LivePanel()) manager->SetModalPanel(panel, false);
    }
    // rows_ holds plain pointers to widgets of the panel, so they are dropped before the panel is
    // cleared.
    rows_.clear();
    Clear();
}

ui::UIWidget* FileDialogPanel::FindWidget(const std::string& name) const
{
    ui::UIWidget* panel = LivePanel();
    return panel ? panel->FindChild(name) : nullptr;
}

ui::UIWidget* FileDialogPanel::FindQuestionWidget(const std::string& name) const
{
    ui::UIWidget* panel = question_ ? question_->GetPanel() : nullptr;
    return panel ? panel->FindChild(name) : nullptr;
}

std::string FileDialogPanel::GetPathText() const
{
    ui::UIWidget* box = FindWidget("path");
    return box ? box->GetText() : std::string();
}

void FileDialogPanel::SetPathText(const std::string& text)
{
    if (ui::UIWidget* box = FindWidget("path")) box->SetText(text);
}

void FileDialogPanel::SetStatus(const std::string& text)
{
    status_ = text;
    SetPlain(FindWidget("status"), text);
}

// Writes the current folder and the visible part of entries_ into the fixed row buttons. Whatever
// changes folder_, entries_ or scroll_ must call this for the screen to follow.
void FileDialogPanel::Refresh()
{
    SetPlain(FindWidget("folder"), "data/" + (folder_.empty() ? std::string() : folder_ + "/"));
    const auto count = static_cast<int32_t>(entries_.size());
    // With 4 more entries than rows, scroll_ stays within 0 to 4. The inner max keeps the upper
    // bound from going below 0 for a short list, which std::clamp does not allow.
    scroll_ = std::clamp(scroll_, 0, std::max(0, count - kListRows));
    for (int32_t i = 0; i < static_cast<int32_t>(rows_.size()); ++i) {
        const int32_t index = scroll_ + i;
        // Rows past the end of the list are blanked but can still be clicked; Pick ignores their
        // index.
        SetPlain(rows_[static_cast<size_t>(i)], index < count ? entries_[static_cast<size_t>(index)].name : "");
    }
}

// Moves the listing to another folder. On failure it sets a status message and leaves the current
// folder and entries as they were.
bool FileDialogPanel::EnterFolder(const std::string& folder)
{
    const std::string name = Tidy(folder);
    if (!vfs::IsDataRelative(name) || !IsFolderInside(name)) {
        SetStatus("No such folder in the data folder: " + folder);
        return false;
    }
    // The file name in the box is carried along: with "levels/a.lua" in it, entering "maps" gives
    // "maps/a.lua". So a name typed for saving survives browsing.
    const std::string fileName = BaseOf(Trim(GetPathText()));
    const bool keepName = !fileName.empty() && running_;
    folder_ = name;
    entries_ = ListFolder(folder_, extension_);
    // Added after the sort so that it stands first; the data root has no such row, which keeps
    // browsing from climbing above it.
    if (!folder_.empty()) entries_.insert(entries_.begin(), Entry{"../", true});
    scroll_ = 0;
    Refresh();
    if (keepName) SetPathText(Join(folder_, fileName));
    SetStatus(std::string());
    return true;
}

void FileDialogPanel::Pick(size_t index)
{
    if (index >= entries_.size() || asking_) return;
    const Entry entry = entries_[index];
    if (entry.name == "../") {
        EnterFolder(ParentOf(folder_));
        return;
    }
    if (entry.folder) {
        EnterFolder(Join(folder_, entry.name.substr(0, entry.name.size() - 1)));
        return;
    }
    const std::string name = Join(folder_, entry.name);
    // Picking a file whose name already stands in the box accepts it, so a first click selects and
    // a second one confirms.
    if (Trim(GetPathText()) == name) {
        Accept();
        return;
    }
    SetPathText(name);
    SetStatus(std::string());
}

void FileDialogPanel::Scroll(int32_t rows)
{
    // The sum may leave the valid range; Refresh brings it back.
    scroll_ += rows;
    Refresh();
}

// Checks the typed name step by step and either finishes, enters a folder, asks about overwriting
// or leaves a status message and keeps the dialog open.
void FileDialogPanel::Accept()
{
    if (asking_ || finished_) return;
    std::string text = Trim(GetPathText());
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty()) {
        SetStatus("Type a file name");
        return;
    }
    const bool namesFolder = text.back() == '/';
    std::string name = ToDataName(text);
    // ToDataName gives empty both for a refused name and for the data root. Text such as "/" or
    // "./" tidies to nothing and means the root, so it passes; "/etc/" leaves "etc" and is refused
    // unless it lies under the root.
    if (name.empty() && !(namesFolder && Tidy(text).empty())) {
        SetStatus("Refused: the name must stay inside the data folder");
        return;
    }
    // Folders are tested before the extension is added, so typing "levels" opens that folder
    // instead of naming "levels.lua".
    if (IsFolderInside(name)) {
        EnterFolder(name);
        // EnterFolder takes the last part of the typed text for a file name: "levels" would leave
        // "levels/levels" in the box. This puts "levels/" there instead.
        if (!namesFolder) SetPathText(name.empty() ? std::string() : name + "/");
        return;
    }
    if (namesFolder) {
        SetStatus("No such folder in the data folder: " + text);
        return;
    }
    // A dot anywhere in the last part counts as an extension: with "lua" set, "levels/a" becomes
    // "levels/a.lua" while "levels/a.txt" stays as typed.
    if (!extension_.empty() && extension_ != "*" && BaseOf(name).find('.') == std::string::npos) {
        name += "." + extension_;
    }
    if (!IsFolderInside(ParentOf(name))) {
        SetStatus("No such folder in the data folder: " + ParentOf(name));
        return;
    }
    const std::string disk = DiskPathOf(name);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing and is then turned down as not a file, rather than being taken for a free name.
    const bool exists = fs::exists(fs::symlink_status(disk, ec));
    if (exists) {
        if (!fs::is_regular_file(disk, ec)) {
            SetStatus("Not a file: " + name);
            return;
        }
        if (!vfs::VFS::GetInstance().IsInsideDataFolder(disk, true)) {
            SetStatus("Refused: " + name + " leads outside the data folder");
            return;
        }
    }
    if (saving_ && exists) {
        AskOverwrite(name);
        return;
    }
    Finish(name);
}

void FileDialogPanel::Cancel()
{
    CloseQuestion();
    Finish(std::string());
}

// Ends the loop in Run after the current frame; the panel stays up until then, so this may be
// called from a widget event.
void FileDialogPanel::Finish(const std::string& result)
{
    result_ = result;
    finished_ = true;
}

void FileDialogPanel::AskOverwrite(const std::string& name)
{
    // Both are set before the panel is made. From here Pick and Accept do nothing and the keys go
    // to the question, so Y and N answer even if the panel cannot be created.
    pending_ = name;
    asking_ = true;
    question_ = std::make_unique<Question>();
    ui::UIManager& manager = ui::UIManager::Instance();
    if (ui::UIWidget* old = manager.FindPanel(kQuestionPanelName)) manager.RemovePanel(old, true);
    if (!question_->CreatePanel(kQuestionPanelName, math::Vec2(0.0f, 0.0f), nullptr)) return;
    question_->SetRemoveOnClear(true);
    const math::Vec2 size = question_->GetElementSize();
    const math::Vec2 spacing = question_->GetSpacing();
    const math::Vec2 half((size.x - spacing.x) * 0.5f, size.y);
    const std::string text = name + " already exists.";
    SetPlain(question_->AddLabel("text", "", question_->GetCellPosition(0, 0), size), text);
    SetPlain(question_->AddLabel("ask", "", question_->GetCellPosition(0, 1), size), "Replace it?");
    const math::Vec2 at = question_->GetCellPosition(0, 2);
    SetPlain(question_->AddButton("yes", "", at, half, Callback{this, &OnYes}), "Yes");
    SetPlain(question_->AddButton("no", "", at + math::Vec2(half.x + spacing.x, 0.0f), half, Callback{this, &OnNo}),
             "No");
    question_->FitToContent(true);
    if (ui::UIWidget* panel = question_->GetPanel()) {
        manager.MovePanelToTop(panel);
        manager.SetModalPanel(panel, true);
    }
}

// Hides the question at once but parks it in retired_, which Frame empties at its next start. Does
// nothing more when no question is open, so Cancel and TearDown can call it at any time.
void FileDialogPanel::CloseQuestion()
{
    asking_ = false;
    if (!question_) return;
    if (ui::UIWidget* panel = question_->GetPanel()) {
        if (ui::UIManager* manager = ui::UIManager::Existing()) manager->SetModalPanel(panel, false);
        panel->Hide();
    }
    // Its Yes and No answer from inside their own event: the panel goes only after it.
    retired_ = std::move(question_);
}

void FileDialogPanel::Answer(bool yes)
{
    // Closing the question clears asking_, so a second answer in the same frame, such as a key and
    // a click together, is ignored.
    if (!asking_) return;
    const std::string name = pending_;
    CloseQuestion();
    if (yes) {
        Finish(name);
    } else {
        SetStatus("Not saved: choose another name");
        // After a no the dialog goes on, and the focus returns to the path box for another name.
        ui::UIManager::Instance().SetTextFocus(FindWidget("path"));
    }
}

// ---- Widget events ----------------------------------------------------------------------------

void FileDialogPanel::OnRow(void* self, int32_t, ui::UIWidget* widget)
{
    auto* dialog = static_cast<FileDialogPanel*>(self);
    // Finds the clicked button by its pointer and adds the scroll offset: with scroll_ at 5, the
    // third row has i = 2 and picks entry 7.
    for (size_t i = 0; i < dialog->rows_.size(); ++i) {
        if (dialog->rows_[i] != widget) continue;
        dialog->Pick(static_cast<size_t>(dialog->scroll_) + i);
        return;
    }
}

void FileDialogPanel::OnOk(void* self, int32_t, ui::UIWidget*)
{
    static_cast<FileDialogPanel*>(self)->Accept();
}

void FileDialogPanel::OnCancel(void* self, int32_t, ui::UIWidget*)
{
    static_cast<FileDialogPanel*>(self)->Cancel();
}

void FileDialogPanel::OnUp(void* self, int32_t, ui::UIWidget*)
{
    static_cast<FileDialogPanel*>(self)->Scroll(-1);
}

void FileDialogPanel::OnDown(void* self, int32_t, ui::UIWidget*)
{
    static_cast<FileDialogPanel*>(self)->Scroll(1);
}

void FileDialogPanel::OnYes(void* self, int32_t, ui::UIWidget*)
{
    static_cast<FileDialogPanel*>(self)->Answer(true);
}

void FileDialogPanel::OnNo(void* self, int32_t, ui::UIWidget*)
{
    static_cast<FileDialogPanel*>(self)->Answer(false);
}

void InstallFileDialogPanel()
{
    // One dialog serves the whole process and lives until exit, so the pointer handed to Install
    // stays valid. Calling this again installs the same object.
    static FileDialogPanel dialog;
    FileDialogs::Install(&dialog);
}

} // namespace editor
