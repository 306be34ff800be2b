/*
 * Finds cutscene scripts by the global table their text assigns, lists them as cheat panel rows
 * and runs the picked one as a game state. A pick travels through one static record: Open fills it
 * and requests the transition, then OnEnter copies it into the state and borrows an entry from the
 * cache. That entry may be null when the file does not load, so the input, update and draw methods
 * test it before they pass anything on. ReleaseEntry gives it back, on exit, on a new entry and on
 * destruction.
 */
#include "game/dev/zel_cutscene_test_state.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/console.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/vfs.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/vfx_entry.h"
#include "cutscene/vfx_entry_cache.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/tools/cheat_panel.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"

namespace {

// The table name is compared whole and with its case; the kind is the string the entry cache is
// asked with.
struct KindByTable {
    const char* table;
    const char* kind;
};

constexpr KindByTable kKinds[] = {
    {"VideoSettings", "video"},     {"ParticleCutscene", "PartCutscene"}, {"SnowVFX", "SnowVFX"},
    {"VFXP2DEmitter", "P2DVFX"},    {"UICutscene", cutscene::kUIAnimKind},
};

// The file the next entry of the state shows, and the screen to go back to.
struct Pending {
    ZELCutsceneTestState::CutsceneFile file;
    // Empty until a pick has been made; OnEnter then falls back to the default state.
    std::string returnState;
};

// The static record is the hand-over between Open, which has no state object at hand, and the
// OnEnter that runs later.
Pending& GetPending()
{
    static Pending pending;
    return pending;
}

// The files the page's rows point at; they live as long as the page does.
std::vector<std::unique_ptr<ZELCutsceneTestState::CutsceneFile>>& RowFiles()
{
    // Held through pointers because the cheat rows keep raw addresses: the vector may move its
    // elements as it grows, but the files themselves stay put.
    static std::vector<std::unique_ptr<ZELCutsceneTestState::CutsceneFile>> files;
    return files;
}

bool IsNameChar(char c)
{
    // The cast matters for bytes above 127: std::isalnum is undefined for a negative char.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

} // namespace

// Looks at the first word of each line, without parsing Lua. "VideoSettings = {" gives "video";
// "local VideoSettings = {" gives nothing, as the word is "local" and no '=' follows it. The first
// line that matches decides.
std::string ZELCutsceneTestState::KindOfText(const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t at = text.find_first_not_of(" \t\r", start);
        // On a blank line the search runs on into a later line, so a hit at or past the end of
        // this one is ignored.
        if (at != std::string::npos && at < end) {
            size_t name = at;
            while (at < end && IsNameChar(text[at])) ++at;
            const std::string word = text.substr(name, at - name);
            while (at < end && (text[at] == ' ' || text[at] == '\t')) ++at;
            // "==" is a comparison and does not count. An '=' that ends the line does, so the
            // opening brace may stand on the next line.
            const bool assigns = at < end && text[at] == '=' && (at + 1 >= end || text[at + 1] != '=');
            if (assigns) {
                for (const KindByTable& entry : kKinds) {
                    if (word == entry.table) return entry.kind;
                }
            }
        }
        // Steps over the newline; after the last line this is past the text's size and ends the
        // loop.
        start = end + 1;
    }
    return {};
}

std::vector<ZELCutsceneTestState::CutsceneFile> ZELCutsceneTestState::ListFiles()
{
    vfs::VFS& files = vfs::VFS::GetInstance();
    std::vector<std::string> names;
    files.FindFiles(names, kFolder, "lua", true);
    files.FindFilesBelow(names, kFolder, "lua");
    // Both searches fill the same list, so a name may come twice. std::unique drops only
    // neighbours that are equal, hence the sort first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<CutsceneFile> listed;
    for (const std::string& name : names) {
        vfs::FileData data;
        if (!files.GetFile(name, data) || !data.data) continue;
        // Built from pointer and size, so the file data needs no terminating zero.
        const std::string text(reinterpret_cast<const char*>(data.data), data.size);
        const std::string kind = KindOfText(text);
        if (!kind.empty()) listed.push_back(CutsceneFile{name, kind});
    }
    return listed;
}

void ZELCutsceneTestState::AddCheatPage()
{
    if (!gameflow::GameCheatUI::Instance().panel || gameflow::GameCheatUI::FindCategory(kCategory)) return;
    auto& rows = RowFiles();
    // The old files can go here because the check above found no page whose rows could still point
    // at them.
    rows.clear();
    for (const CutsceneFile& file : ListFiles()) {
        rows.push_back(std::make_unique<CutsceneFile>(file));
        gameflow::GameCheatUI::AddCheat(kCategory, &ZELCutsceneTestState::OnRow, rows.back().get());
    }
}

// Writes the row's label on each call, such as "cutscenes/intro.lua (video)", and opens the file
// only when activate is not zero. The panel stays up if the state could not be opened.
void ZELCutsceneTestState::OnRow(std::string& text, int32_t activate, void* file)
{
    const auto* picked = static_cast<const CutsceneFile*>(file);
    if (!picked) return;
    text = picked->name + " (" + picked->kind + ")";
    if (!activate) return;
    if (Open(*picked)) gameflow::GameCheatUI::Instance().visible = false;
}

bool ZELCutsceneTestState::Open(const CutsceneFile& file)
{
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    if (!flow.Find(kStateName)) {
        LOG_MSG(MSG_ERROR) << "Cutscenes cheat: no state " << kStateName << " to open " << file.name;
        return false;
    }
    Pending& pending = GetPending();
    // Must be stored before GoToState, since OnEnter reads it from there.
    pending.file = file;
    const gameflow::GameState* current = flow.GetCurrentState();
    // A second pick on the bench goes back to where the first came from.
    if (!current || current->GetName() != kStateName) {
        pending.returnState = current ? current->GetName() : std::string(kDefaultReturnState);
    }
    // On the bench already, the state is entered again on the new file.
    flow.GoToState(kTransition, kStateName);
    return true;
}

ZELCutsceneTestState::ZELCutsceneTestState(camera::FbCamera* camera) : gameflow::UIState(camera)
{
    // The entry is the whole picture.
    SetSceneOff(true);
}

// Covers a state destroyed without OnExit; after a normal exit the entry is null and nothing
// happens.
ZELCutsceneTestState::~ZELCutsceneTestState()
{
    ReleaseEntry();
}

bool ZELCutsceneTestState::OnEnter()
{
    if (!gameflow::UIState::OnEnter()) return false;
    // A pick made on the bench enters the state anew, so an entry still held goes back before the
    // pointer is overwritten.
    ReleaseEntry();
    const Pending& pending = GetPending();
    file_ = pending.file;
    returnState_ = pending.returnState.empty() ? std::string(kDefaultReturnState) : pending.returnState;
    leaving_ = false;
    entry_ = cutscene::VFXEntryCache::Instance().GetEntry(file_.kind, file_.name);
    // A file that does not load is no failure of the state: it stays entered, RenderBelowUI shows
    // the message and Escape still leads back.
    if (!entry_) {
        LOG_MSG(MSG_BADDATA) << "Cutscene bench: " << file_.name << " does not load as " << file_.kind;
    } else {
        entry_->Refresh();
    }
    return true;
}

bool ZELCutsceneTestState::OnExit()
{
    ReleaseEntry();
    return gameflow::UIState::OnExit();
}

void ZELCutsceneTestState::ReleaseEntry()
{
    if (!entry_) return;
    // The editor belongs to the entry's stay here: it goes before the entry goes back.
    if (entry_->IsEditing()) entry_->ToggleEditor();
    entry_->Stop();
    cutscene::VFXEntryCache::Instance().ReleaseEntry(entry_);
    entry_ = nullptr;
}

bool ZELCutsceneTestState::Update(float dt)
{
    const bool running = gameflow::UIState::Update(dt);
    // Ticks after the base state and whatever that returned; the base's answer is what the caller
    // gets.
    if (entry_) entry_->Tick(dt, false);
    return running;
}

bool ZELCutsceneTestState::RenderBelowUI()
{
    if (entry_) {
        entry_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    } else {
        FontManager::GetInstance().Printf(math::Vec2(0.02f, 0.02f), "%s does not load", file_.name.c_str());
    }
    // The hint goes while the editor is open, since Escape then belongs to the entry.
    if (!entry_ || !entry_->IsEditing()) {
        FontManager::GetInstance().Printf(math::Vec2(0.02f, 0.96f), "%s (%s)  F4: editor  Esc: back",
                                          file_.name.c_str(), file_.kind.c_str());
    }
    return true;
}

void ZELCutsceneTestState::Leave()
{
    // Repeated presses of Escape during the fade must not request the transition again; OnEnter
    // clears the flag.
    if (leaving_) return;
    leaving_ = true;
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    // Looked up only now, so a remembered state that is not registered gives way to the default.
    const std::string target = flow.Find(returnState_) ? returnState_ : std::string(kDefaultReturnState);
    flow.GoToState(kTransition, target);
}

// An open console keeps the key from the bench altogether. F4 is used up even without an entry,
// while Escape with the editor open, or either key while a text field has the focus, falls through
// to the entry.
void ZELCutsceneTestState::OnKeyDown(const input::KeyState& key)
{
    if (console::Console::GetInstance().IsOpen()) return;
    const bool typing = ui::UIManager::Instance().HasTextFocus();
    if (!typing && key.code == kEditorKey) {
        if (entry_) entry_->ToggleEditor();
        return;
    }
    if (!typing && key.code == input::vk::Escape && (!entry_ || !entry_->IsEditing())) {
        Leave();
        return;
    }
    if (entry_) entry_->OnKeyDown(key.code);
}

// Passed on without the tests of OnKeyDown, so a key pressed before the console opened still gets
// its release.
void ZELCutsceneTestState::OnKeyUp(const input::KeyState& key)
{
    if (entry_) entry_->OnKeyUp(key.code);
}

void ZELCutsceneTestState::OnMousePress(const input::GestureEvent& button, const input::MouseState&)
{
    if (entry_) entry_->OnMouseDown(button.code, 0);
}

void ZELCutsceneTestState::OnMouseRelease(const input::GestureEvent& button, const input::MouseState&)
{
    if (entry_) entry_->OnMouseUp(button.code, 0);
}

void ZELCutsceneTestState::OnMouseMove(const math::Vec2&, const math::Vec2& newPosition)
{
    if (!entry_) return;
    // The position comes as a share of the screen and the entry wants pixels: 0.5 on a screen 1920
    // wide gives 960.
    const auto x = static_cast<int32_t>(newPosition.x * static_cast<float>(gfx::GetScreenWidth()));
    const auto y = static_cast<int32_t>(newPosition.y * static_cast<float>(gfx::GetScreenHeight()));
    entry_->OnMouseMove(x, y);
}

void ZELCutsceneTestState::OnMouseWheel(int32_t direction, const input::MouseState&)
{
    if (entry_) entry_->OnMouseWheel(direction, 0);
}
