/*
 * Runs the level editor on top of the shared EditorMain: it registers the brushes, draws the tile
 * readout and the table groups, and handles the keys for hiding, resetting, waypoints and prop
 * differences. The level does not hold the editor directly but talks to a link object, which a
 * creator makes on demand and which forwards input, ticks and drawing. A key goes to EditorMain
 * first, then to the switch here. The current brush, the open selection list and the group records
 * all refer to the level's objects or to each other, so they are dropped or rebuilt in a set order
 * whenever those objects may go.
 */
#include "editor/hst_editor.h"
#include "editor/editor_keys.h"

#include <memory>

#include "core/file_io.h"
#include "core/log.h"
#include "editor/editor_brush.h"
#include "editor/file_dialogs.h"
#include "editor/hst_editor_brushes.h"
#include "editor/hst_text_select.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/debug_draw.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "platform/key_codes.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"

namespace hst {

namespace {

// Takes a character from '0' to '9' only; there is no range check. The digit codes run in
// sequence, so '6' gives Digit0 + 6.
constexpr int32_t EdDigit(char c)
{
    return input::vk::Digit0 + (c - '0');
}
// Function key codes run in sequence from F1, so F6 is F1 + 5.
constexpr int32_t kEdF6 = input::vk::F1 + 5;
constexpr int32_t kEdF7 = input::vk::F1 + 6;
constexpr int32_t kEdF8 = input::vk::F1 + 7;

// Colours are packed as alpha, red, green, blue from the top byte down; the leading FF makes each
// one opaque.
constexpr num::ColorARGB kEdBlue = 0xFF0000FFu;
constexpr num::ColorARGB kEdGreen = 0xFF00FF00u;
constexpr num::ColorARGB kEdWhite = 0xFFFFFFFFu;

// The constructor joins these lines in order into one text. Nothing ties them to the key handling,
// so a changed key has to be changed here as well.
const char* const kEdHelpLines[] = {
    "Editor Help [H]:\t\t\t\n",
    "(F9): Save\t\t\t\n",
    "(F10): Load\t\t\t\n",
    "(F7): Save Waypoints\t\t\n",
    "(F8): Load Waypoints\t\t\n",
    "(F6): Save Prop Difference as EventMap\n",
    "(1): Tile editor\t\t\t\n",
    "(2): WP editor\t\t\t\n",
    "(6): Prop editor\t\t\t\n",
    "(7): Actor editor\t\t\t\n",
    "(8): Decoration editor\t\t\n",
    "(B): Set Background Sprite\t\n",
    "(H): Hide/Show help\t\t\n",
    "(R): Reset level\t\t\t\n",
    "(J): Hide/Show decos\t\t\n",
    "(K): Hide/Show props\t\t\n",
    "(T): Group display\t\t\n",
    "(Arrowkeys): Move camera  \n",
    "(Space): Drop current brush  \n",
};

// The hashed-name form of a level object's group.
bool EdSameGroup(const HSTProp& a, const HSTProp& b)
{
    // Group names are compared as hashes, the same form in which BuildGroupRecords tests for
    // GroupA, so both places agree on what counts as the same group.
    return num::HashedName(a.GetGroupName()) == num::HashedName(b.GetGroupName());
}

} // namespace

HSTEditor::HSTEditor(editor::EditorMain* owner, HSTLevel* level, const std::string& extraHelp)
    : EditorPlugin(owner, level), level_(level)
{
    groups_.clear();
    // Each brush is registered with its key and a maker that builds it on demand. The cast down
    // from EditorMain is unchecked, so a maker must be handed an HSTEditor.
    AddBrushType("HSTTileBrush", EdDigit('1'),
                 [](editor::EditorMain& e) { return std::make_unique<HSTTileBrush>(static_cast<HSTEditor*>(&e)); });
    AddBrushType("HSTWaypointBrushWP", EdDigit('2'), [](editor::EditorMain& e) {
        return std::make_unique<HSTWaypointBrush>(static_cast<HSTEditor*>(&e));
    });
    AddBrushType("HSTPropBrush", EdDigit('6'),
                 [](editor::EditorMain& e) { return std::make_unique<HSTPropBrush>(static_cast<HSTEditor*>(&e)); });
    AddBrushType("HSTActorBrush", EdDigit('7'),
                 [](editor::EditorMain& e) { return std::make_unique<HSTActorBrush>(static_cast<HSTEditor*>(&e)); });
    AddBrushType("HSTDecoBrush", EdDigit('8'),
                 [](editor::EditorMain& e) { return std::make_unique<HSTDecoBrush>(static_cast<HSTEditor*>(&e)); });
    AddBrushType("HSTBackgroundBrush", editor::LetterKey('B'), [](editor::EditorMain& e) {
        return std::make_unique<HSTBackgroundBrush>(static_cast<HSTEditor*>(&e));
    });
    helpText_.clear();
    for (const char* line : kEdHelpLines) helpText_ += line;
    // The caller's own help goes after the built-in lines; an empty string leaves them as they
    // are.
    helpText_ += extraHelp;
    hideNonProps_ = false;
    hideProps_ = false;
    // The save and load dialogs open on the level's own file.
    if (level_ && level_->GetStage()) SetDialogFolder(level_->GetStage()->LevelFile);
}

HSTEditor::~HSTEditor()
{
    *alive_ = false;
    // The brushes give their debug flags back and their held objects up while the level stands.
    selection_.reset();
    // The selection goes before the brush because a text list is built with a pointer to the brush
    // that opened it.
    brush_.reset();
}

HSTTextSelect* HSTEditor::OpenHSTTextSelect(editor::EditorBrush* brush, const std::string& title)
{
    // The old list is destroyed before the new one is built, so two never exist side by side.
    selection_.reset();
    auto panel = std::make_unique<HSTTextSelect>(brush, title);
    // The raw pointer is taken before ownership moves into OpenSelection. The caller may use it
    // but must not delete it, and it dies with the selection.
    HSTTextSelect* raw = panel.get();
    OpenSelection(std::move(panel));
    groupDisplay_ = false;
    return raw;
}

// ---- Drawing ------------------------------------------------------------------------------------

void HSTEditor::Render(const math::Vec2& cameraOffset, float zoom)
{
    EditorMain::Render(cameraOffset, zoom);
    FontManager& fonts = FontManager::GetInstance();
    // The tile coordinates follow the pointer only while no brush is held.
    if (!brush_ && level_) {
        if (const HSTTile* tile = level_->GetTileUnderMouse()) {
            fonts.Printf(pointer_, "%i,%i", static_cast<int>(tile->GetX()), static_cast<int>(tile->GetY()));
        }
    }
    if (groupDisplay_) {
        // Props come and go while it is shown (a brush deletes one, R clears the level): the
        // records are taken afresh each frame rather than kept from the T press.
        BuildGroupRecords();
        RenderGroups(cameraOffset, zoom);
    }
    // The font manager is shared, so the colour is put back to white for whatever prints next.
    fonts.currentColour = kEdWhite;
}

void HSTEditor::RenderGroups(const math::Vec2& cameraOffset, float zoom)
{
    if (!level_) return;
    const math::Vec2 tileSize = level_->GetTileSize();
    // Gives the screen position of the centre of a prop's tile. With origin 0, tile size 1 by 1,
    // camera (1, 0) and zoom 2, a prop on tile (3, 2) lands at ((3.5 - 1) * 2, 2.5 * 2) = (5, 5).
    const auto anchor = [&](const HSTProp& prop) {
        const math::Vec2 tile(static_cast<float>(prop.GetTileX()) * tileSize.x,
                              static_cast<float>(prop.GetTileY()) * tileSize.y);
        return (level_->GetOrigin() + tile + tileSize * 0.5f - cameraOffset) * zoom;
    };
    FontManager& fonts = FontManager::GetInstance();
    for (size_t k = 0; k < groups_.size(); ++k) {
        const GroupRecord& record = groups_[k];
        // The table is read with front() below, which needs at least one member.
        if (record.members.empty()) continue;
        const bool even = k % 2 == 0;
        const math::Vec2 table = anchor(*record.members.front());
        // Member 0 is the table itself, so the lines start at member 1 and fan out from it. Even
        // records get green lines and a blue label, odd ones the reverse, which helps tell
        // neighbours apart.
        for (size_t i = 1; i < record.members.size(); ++i) {
            dd::Manager::GetInstance().AddLine2D(table, anchor(*record.members[i]), even ? kEdGreen : kEdBlue);
        }
        fonts.PrintfColor(table + math::Vec2(0.0f, 0.05f), even ? kEdBlue : kEdGreen, "%s (%s)", record.tableName.c_str(),
                          record.groupName.c_str());
    }
}

// ---- Keys ---------------------------------------------------------------------------------------

void HSTEditor::OnKeyDown(const input::KeyState& key)
{
    // The text field check is the host's; without it a filter box would lose its letters here.
    if (ui::UIManager::Instance().HasTextFocus()) return;
    EditorMain::OnKeyDown(key);
    // Tested after EditorMain has had the key: an open list blocks only the keys below, not those
    // of the base.
    if (selection_ || !level_) return;
    switch (key.code) {
    case input::vk::Space:
        brush_.reset();
        break;
    case editor::LetterKey('J'):
        hideNonProps_ = !hideNonProps_;
        break;
    case editor::LetterKey('K'):
        hideProps_ = !hideProps_;
        break;
    case editor::LetterKey('M'): {
        for (HSTObj* obj : level_->GetObjects()) {
            auto* prop = obj->IsProp() ? dynamic_cast<HSTProp*>(obj) : nullptr;
            // Only props whose data text contains "mouse" and which have exactly two states are
            // switched, to the second state; the rest stay as they are.
            if (!prop || !prop->GetInfo() || prop->GetData().find("mouse") == std::string::npos) continue;
            if (prop->GetInfo()->States.size() != 2) continue;
            prop->SetState(prop->GetInfo()->States[1].name.GetName(), false);
        }
        break;
    }
    case editor::LetterKey('R'):
        // R does nothing while a brush is held; Space drops the brush first.
        if (!brush_) AskReset();
        break;
    case editor::LetterKey('T'):
        brush_.reset();
        BuildGroupRecords();
        groupDisplay_ = !groupDisplay_;
        break;
    case kEdF6:
        brush_.reset();
        // An empty path means the dialog gave no usable name, and nothing is written.
        if (const std::string path = AskPath("Save event prop diff File"); !path.empty()) {
            // Objects flagged for removal still sit in the level's list, so they are taken out
            // before the difference is written.
            DropObjectsLetGo();
            if (!level_->SavePropDiff(path)) ShowStatus("Save FAILED: " + path);
        }
        break;
    case kEdF7:
        brush_.reset();
        if (const std::string path = AskPath("Save waypoints File"); !path.empty()) {
            if (!level_->SaveWaypoints(path)) ShowStatus("Save FAILED: " + path);
        }
        break;
    case kEdF8:
        brush_.reset();
        if (const std::string path = AskPath("Load waypoints File"); !path.empty()) LoadWaypointsKeepingOld(path);
        break;
    default:
        break;
    }
}

bool HSTEditor::BeforeSave(const std::string&)
{
    // As with F6, flagged objects leave the list before the level is written.
    DropObjectsLetGo();
    return true;
}

void HSTEditor::DropObjectsLetGo()
{
    // Removing entries while the list is being walked would upset that walk. In that case nothing
    // is removed and the flagged objects wait for a later call.
    if (!level_ || level_->GetObjects().IsWalking()) return;
    level_->GetObjects().RemoveFlaggedObjects();
}

void HSTEditor::LoadWaypointsKeepingOld(const std::string& path)
{
    if (!util::FileExists(path)) {
        LOG_MSG(MSG_ERROR) << "HSTEditor: " << path << " is no readable file; the waypoints stay";
        ShowStatus("Load FAILED: " + path + " (no such file; nothing changed)");
        return;
    }
    // The lists are emptied before the load; the waypoints there now are written aside so that a
    // file that does not load takes none of them with it.
    const std::string rescue = SnapshotPath(kWaypointRescueName);
    // The folder is the path up to its last slash: "a/b/c" gives "a/b". The steps stop at the
    // first failure, and without a rescue copy the load still goes ahead, only with nothing to
    // fall back on.
    const bool keptAside = !rescue.empty() && util::CreateDirectory(rescue.substr(0, rescue.rfind('/'))) &&
                           level_->SaveWaypoints(rescue);
    level_->ClearWaypoints();
    if (level_->LoadWaypointsFile(path)) return;
    LOG_MSG(MSG_ERROR) << "HSTEditor: waypoints file " << path << " does not load";
    // A failed load may have added some waypoints already; they are cleared so that the old ones
    // do not come back mixed with them.
    level_->ClearWaypoints();
    const bool restored = keptAside && level_->LoadWaypointsFile(rescue);
    if (!restored) LOG_MSG(MSG_ERROR) << "HSTEditor: the waypoints before could not be read back";
    // The status says nothing changed only when the rescue copy was really read back.
    ShowStatus("Load FAILED: " + path + (restored ? " (nothing changed)" : ""));
}

std::string HSTEditor::AskPath(const std::string& title)
{
    const std::string chosen = editor::FileDialogs::Instance().OpenFileDialog(dialogExtension_, title, dialogFolder_, "");
    // A cancelled dialog returns "", which ends here, as does any name of up to three characters:
    // "abc" is dropped, "abcd" goes on.
    if (chosen.size() <= 3) return std::string();
    return ResolveDialogPath(chosen);
}

void HSTEditor::AskReset()
{
    // The question can outlive the editor. The callback holds only a weak reference to the flag,
    // so it does not keep the flag alive.
    const std::weak_ptr<bool> alive = alive_;
    const gameflow::UIPopupManager::AnswerCallback yes(this, [this, alive](int32_t, ui::UIWidget*) {
        const std::shared_ptr<bool> still = alive.lock();
        // The order matters: the flag is checked before level_, because reading level_ goes
        // through this, which may be gone by then.
        if (!still || !*still || !level_) return;
        // A brush made while the question was open points at objects the clear deletes.
        selection_.reset();
        brush_.reset();
        level_->Clear();
    });
    gameflow::UIPopupManager::Instance().StartYesNoText("Want to reset the current level", yes, {}, true, "YES_TXT",
                                                        "NO_TXT", true, false);
}

void HSTEditor::BuildGroupRecords()
{
    // The records hold plain pointers to props, so they are good only until a prop is deleted.
    groups_.clear();
    if (!level_) return;
    std::vector<HSTProp*> tables;
    level_->FindPropsByLogic(num::HashedName("table"), tables);
    level_->FindPropsByLogic(num::HashedName("table_takeout"), tables);
    static const num::HashedName kFirstGroup("GroupA");
    for (HSTProp* table : tables) {
        // Tables in GroupA get no record, and neither do those about to be removed.
        if (table->IsMarkedForRemoval() || num::HashedName(table->GetGroupName()) == kFirstGroup) continue;
        GroupRecord record;
        record.tableName = table->GetData();
        record.groupName = table->GetGroupName();
        record.members.push_back(table);
        for (HSTObj* obj : level_->GetObjects()) {
            auto* prop = obj->IsProp() ? dynamic_cast<HSTProp*>(obj) : nullptr;
            // Another table of the same group counts as a member too. Two tables and a chair in
            // one group give two records of three members, each starting with its own table.
            if (prop && prop != table && !prop->IsMarkedForRemoval() && EdSameGroup(*prop, *table)) {
                record.members.push_back(prop);
            }
        }
        groups_.push_back(std::move(record));
    }
}

// ---- What the level sees --------------------------------------------------------------------------

namespace {

input::KeyState EdKeyOf(int32_t code)
{
    // Only the code is filled in; the other fields of the key state keep their defaults.
    input::KeyState key;
    key.code = code;
    return key;
}

// Owns one editor, built without an owner or extra help text, and passes the level's calls on to
// it. The editor keeps a pointer to the level, so the level must outlive this link.
class LevelEditorLink : public HSTLevelEditor {
public:
    explicit LevelEditorLink(HSTLevel& level) : editor_(std::make_unique<HSTEditor>(nullptr, &level, std::string())) {}

    void Tick(float frameTime) override { editor_->Tick(frameTime); }
    void Render(const math::Vec2& cameraOffset, float zoom) override { editor_->Render(cameraOffset, zoom); }
    void OnKeyDown(int32_t key) override { editor_->OnKeyDown(EdKeyOf(key)); }
    void OnKeyHeld(int32_t key) override { editor_->OnKeyHeld(EdKeyOf(key)); }
    void OnKeyUp(int32_t key) override { editor_->OnKeyUp(EdKeyOf(key)); }
    void OnMouseMove(const math::Vec2& from, const math::Vec2& to) override { editor_->OnMouseMove(from, to); }
    void OnMouseDown(int32_t button, const math::Vec2& position) override { editor_->OnMouseDown(button, position); }
    void OnMouseButton(int32_t button, const math::Vec2& position) override
    {
        editor_->OnMouseButton(button, position);
    }
    bool OnMouseUp(int32_t button, const math::Vec2& position) override
    {
        return editor_->OnMouseUp(button, position);
    }
    // The level reports a single wheel value; the editor's second argument is passed as 0.
    void OnMouseWheel(int32_t delta) override { editor_->OnMouseWheel(delta, 0); }
    bool HasBrush() const override { return editor_->GetBrush() != nullptr; }
    // "Open" as the level asks it: a list on screen (one toggled out of sight does not count).
    bool HasOpenSelection() const override { return editor_->IsSelectionVisible(); }
    bool HidesProps() const override { return editor_->HidesProps(); }
    bool HidesNonProps() const override { return editor_->HidesNonProps(); }
    bool FiltersLoadedObjects() const override { return editor_->FiltersLoadedObjects(); }
    void OnClose() override { editor_->OnClose(); }

private:
    std::unique_ptr<HSTEditor> editor_;
};

// Makes a new link, and with it a new editor, on each call; the caller owns the result.
class LevelEditorMaker : public HSTLevelEditorCreator {
public:
    std::unique_ptr<HSTLevelEditor> Create(HSTLevel& level) override { return std::make_unique<LevelEditorLink>(level); }
};

} // namespace

void InstallLevelEditorCreator()
{
    // Install is given the maker's address, so the maker is static and outlives this call. Calling
    // the function again hands over the same object.
    static LevelEditorMaker maker;
    HSTLevelEditorCreator::Install(&maker);
}

} // namespace hst
