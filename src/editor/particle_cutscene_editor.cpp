/*
 * Turns key, mouse and frame events into edits of one particle system's groups and mirrors those
 * groups as timeline rows. Input passes through EditorMain first, and the brush_ it leaves behind
 * decides whether group picking and the timeline's mouse handling get a turn. Picking, debug
 * drawing, row selection and deletion share currentGroup_, so code that adds or removes a group
 * has to keep the system, the rows and that pointer in step. Brushes come from makers looked up by
 * type name, and a yes/no question runs its action later, when the popup is answered.
 */
#include "editor/particle_cutscene_editor.h"
#include "editor/editor_keys.h"

#include <cstdio>
#include <map>
#include <vector>

#include "core/log.h"
#include "core/resman.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "cutscene/particle_cutscene.h"
#include "cutscene/particle_system.h"
#include "editor/cutscene_entry_input.h"
#include "editor/editor_brush.h"
#include "gameflow/ui_popup_manager.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"

namespace cutscene {

namespace {

constexpr int32_t kPartNewGroupParticles = 100;

struct PartBrushType {
    const char* name;
    int32_t key;
};

constexpr PartBrushType kPartBrushTypes[] = {
    {"SourceEmitter", input::vk::Digit0 + 1},       {"VelocityLife", input::vk::Digit0 + 2},
    {"ParticleGravityBrush", input::vk::Digit0 + 3}, {"ParticleAutoBrush", input::vk::Digit0 + 4},
    {"ParticleColorBrush", input::vk::Digit0 + 5},   {"CutsceneSettings", editor::LetterKey('F')},
};

// Built on first use, so a maker can be registered during static initialisation, whatever order
// the source files are initialised in.
std::map<std::string, ParticleBrushMaker>& PartBrushMakers()
{
    static std::map<std::string, ParticleBrushMaker> makers;
    return makers;
}

int32_t& PartGroupCounter()
{
    static int32_t counter = 1;
    return counter;
}

std::string& PartDefaultTexture()
{
    static std::string texture;
    return texture;
}

const std::string& PartFindDefaultTexture()
{
    std::string& texture = PartDefaultTexture();
    // Only a found path is remembered: while no PNG turns up, the text stays empty and the next
    // new group searches again.
    if (texture.empty()) {
        std::vector<std::string> files;
        vfs::VFS::GetInstance().FindFiles(files, "effects", "png", true);
        if (!files.empty()) texture = files.front();
    }
    return texture;
}

// What the entry holds: the editor, fed the entry's raw events.
class ParticleEditorAdapter : public EntryEditorForwarder<ParticleEntryEditor, ParticleEditor> {
public:
    explicit ParticleEditorAdapter(ParticleSystem& system)
        : EntryEditorForwarder(std::make_unique<ParticleEditor>(nullptr, &system))
    {
    }

    void SetSystem(ParticleSystem* system) override { editor_->SetSystem(system); }
    // This only empties the editor. The rows of existing groups come back through SetSystem, which
    // walks the system's group list.
    void RefreshLists() override { editor_->Reset(); }
    void SetFrame(int32_t frame) override { editor_->GetTimelineEditor().SetCurrentFrame(frame); }
};

class ParticleEditorCreatorImpl : public ParticleEditorCreator {
public:
    std::unique_ptr<ParticleEntryEditor> Create(ParticleSystem& system) override
    {
        return std::make_unique<ParticleEditorAdapter>(system);
    }
};

} // namespace

void SetParticleBrushMaker(const std::string& typeName, ParticleBrushMaker maker)
{
    // Registering a name again replaces its earlier maker.
    PartBrushMakers()[typeName] = std::move(maker);
}

void InstallParticleEditorCreator()
{
    // Install receives an address, so the creator is static and outlives this call.
    static ParticleEditorCreatorImpl creator;
    ParticleEditorCreator::Install(&creator);
}

void ParticleEditor::ResetGroupCounterForTests()
{
    PartGroupCounter() = 1;
}

void ParticleEditor::ResetDefaultTextureForTests()
{
    PartDefaultTexture().clear();
}

ParticleEditor::ParticleEditor(editor::EditorMain* owner, ParticleSystem* system)
    : EditorPlugin(owner, system), system_(system)
{
    clicksActAsPresses_ = false;
    helpText_ =
        "PARTICLE CUTSCENE EDITOR\n\t\t\t\t\t\nN : New Group\n1 : Edit source emitter\n2 : Edit initial velocity\n3 : "
        "Edit gravity\n4 : Auto position tool\n5 : Color key\nF : Filter timelines visibility \n";
    helpCopy_ = helpText_;
    for (const PartBrushType& type : kPartBrushTypes) {
        const std::string name = type.name;
        // The maker is looked up when the brush is requested, not here, so it may be registered
        // after the editor is built. The lambda keeps its own copy of the name.
        AddBrushType(name, type.key, [name](editor::EditorMain& host) -> std::unique_ptr<editor::EditorBrush> {
            const auto found = PartBrushMakers().find(name);
            auto* editor = dynamic_cast<ParticleEditor*>(&host);
            if (found == PartBrushMakers().end() || !found->second || !editor) return nullptr;
            return found->second(*editor);
        });
    }
    SetSystem(system);
}

ParticleEditor::~ParticleEditor()
{
    // Brushes hold the current group and may reach for the timeline while they go.
    DeletePanelAndBrush();
    timeline_.ShowPanel(false);
    // The host's U may have switched the UI off; the game needs it back.
    ui::UIManager::Instance().SetEnabled(true);
}

void ParticleEditor::SetSystem(ParticleSystem* system)
{
    system_ = system;
    // The callback gets this object as an EditorMain pointer, so ApplyTimelineFrame has to read it
    // as that type.
    timeline_.SetFrameCallback(&ApplyTimelineFrame, static_cast<editor::EditorMain*>(this));
    // A reload without a clear before it must not list the groups twice.
    while (!timeline_.GetRows().empty()) timeline_.RemoveRow(timeline_.GetRows().front()->timeline);
    // Cleared before the null test, so that detaching from a system leaves no pointer to one of
    // its groups.
    currentGroup_ = nullptr;
    if (!system_) return;
    for (ParticleCutsceneGroup* group : system_->GetGroups()) {
        // The address of the group's timelines identifies the row: RemoveRow is given the same
        // pointer later.
        timeline_.AddRow(group->GetName(), &group->GetTimelines(), group);
    }
    if (!system_->GetGroups().empty()) currentGroup_ = system_->GetGroups().front();
}

void ParticleEditor::Reset()
{
    timeline_.Clear();
    currentGroup_ = nullptr;
    SetBrush(nullptr);
}

void ParticleEditor::NewGroup()
{
    if (!system_) return;
    auto* group = new ParticleCutsceneGroup(system_, &system_->GetOffset());
    currentGroup_ = group;
    // The group is handed to the system here; this class never deletes it and gives it up through
    // RemoveGroup.
    system_->AddGroup(group);
    group->AllocParticles(kPartNewGroupParticles);
    const std::string& texture = PartFindDefaultTexture();
    if (!texture.empty()) group->SetTexture(texture);
    char name[32];
    // The longest result, "GROUP_" with a ten-digit number and the terminator, takes 17 of the 32
    // characters.
    std::snprintf(name, sizeof(name), "GROUP_%i", static_cast<int>(PartGroupCounter()++));
    // The name has to be set before AddRow, which is given it as the row's label, and Tick later
    // finds the row by that name.
    group->SetName(name);
    timeline_.AddRow(group->GetName(), &group->GetTimelines(), group);
    timeline_.SetSelectedRowIndex(static_cast<int32_t>(timeline_.GetRows().size()) - 1);
}

void ParticleEditor::DeleteCurrentGroup()
{
    if (!currentGroup_ || !system_) return;
    // A brush made since the question was asked may hold the group.
    SetBrush(nullptr);
    // The row goes while the group still exists, because its key is an address inside the group.
    // Only after the drags are cleared too is the group removed, and the pointer is reset last.
    timeline_.RemoveRow(&currentGroup_->GetTimelines());
    timeline_.ClearKeyDrags();
    system_->RemoveGroup(currentGroup_);
    currentGroup_ = nullptr;
}

// ---- Events -----------------------------------------------------------------------------------

void ParticleEditor::Tick(float dt)
{
    EditorMain::Tick(dt);
    timeline_.Tick(dt);
    // Runs every tick, so the selected row follows currentGroup_; to change the selection
    // lastingly, change the current group. With no group the name passed is empty.
    timeline_.SelectRowByName(currentGroup_ ? currentGroup_->GetName() : std::string());
}

void ParticleEditor::Render(const math::Vec2& cameraOffset, float zoom)
{
    EditorMain::Render(cameraOffset, zoom);
    timeline_.Render();
    if (currentGroup_) currentGroup_->DebugDraw(cameraOffset, zoom, true);
}

void ParticleEditor::OnKeyDown(const input::KeyState& key)
{
    // While a text field has the focus, a typed N must not create a group, nor a digit open a
    // brush.
    if (ui::UIManager::Instance().HasTextFocus()) return;
    EditorMain::OnKeyDown(key);
    // Tested after EditorMain has seen the key, so a key that has just opened a brush does not
    // also act as an editor shortcut.
    if (!brush_) {
        if (key.code == editor::LetterKey('M')) {
            uint32_t surfaces = 0;
            uint32_t total = 0;
            uint32_t first = 0;
            uint32_t second = 0;
            uint32_t third = 0;
            res::ResMan::GetInstance().GetTexMemory(surfaces, total, first, second, third, true);
        } else if (key.code == editor::LetterKey('N')) {
            NewGroup();
        }
    }
    // Key presses reach the timeline even with a brush active, unlike held keys and mouse input,
    // so it is told the brush state before it gets the key.
    timeline_.SetBrushActive(brush_ != nullptr);
    timeline_.OnKeyDown(key);
}

void ParticleEditor::OnKeyHeld(const input::KeyState& key)
{
    EditorMain::OnKeyHeld(key);
    if (!brush_) timeline_.OnKeyHeld(key);
}

void ParticleEditor::OnMouseMove(const math::Vec2& previous, const math::Vec2& position)
{
    EditorMain::OnMouseMove(previous, position);
}

void ParticleEditor::OnMouseButton(int32_t button, const math::Vec2& position)
{
    EditorMain::OnMouseButton(button, position);
    if (!brush_) timeline_.OnMouseDrag(button, position);
}

void ParticleEditor::OnMouseDown(int32_t button, const math::Vec2& position)
{
    EditorMain::OnMouseDown(button, position);
    if (brush_) return;
    // The panel takes the click, so a group lying behind it is neither selected nor offered for
    // deletion.
    if (timeline_.PanelHitTest(position)) {
        timeline_.OnMouseDown(button, position);
        return;
    }
    if (!system_) return;
    // The camera offset is added before scaling: position (0.25, 0.5) with offset (0.25, 0) and
    // zoom 2 gives (1, 1). A click that hits no group keeps the current one.
    const math::Vec2 world = (position + cameraOffset_) * zoom_;
    ParticleCutsceneGroup* group = system_->GroupAtPoint(world);
    if (!group) return;
    currentGroup_ = group;
    if (button == 1) {
        // The answer comes after this handler has returned. The lambda holds a bare this, which is
        // why alive_ goes along as the token to check first.
        editor::AskYesNo("Delete Particle Group?", alive_, [this] { DeleteCurrentGroup(); });
    }
}

bool ParticleEditor::OnMouseUp(int32_t button, const math::Vec2& position)
{
    const bool handled = EditorMain::OnMouseUp(button, position);
    if (!brush_) timeline_.OnMouseUp(button, position);
    // The result is EditorMain's alone; whether the timeline used the release is not reported.
    return handled;
}

void ParticleEditor::OnMouseWheel(int32_t delta, int32_t value)
{
    EditorMain::OnMouseWheel(delta, value);
}

void ParticleEditor::ResetKeyRepeat()
{
    EditorMain::ResetKeyRepeat();
    // Also brings back the timeline panel that OnClose hides.
    timeline_.ShowPanel(true);
}

void ParticleEditor::OnClose()
{
    timeline_.ShowPanel(false);
}

} // namespace cutscene

namespace editor {

void YesNoQuestions::Ask(const std::string& message, std::function<void()> onYes)
{
    // The lambda carries all it needs, so the callback has no object, and it ignores the event and
    // widget. Answering no gets an empty callback.
    const gameflow::UIPopupManager::AnswerCallback yes(nullptr, [onYes = std::move(onYes)](int32_t, ui::UIWidget*) {
        if (onYes) onYes();
    });
    gameflow::UIPopupManager::Instance().StartYesNoWide(
        num::ToWString(message), yes, gameflow::UIPopupManager::AnswerCallback(), false,
        lang::StrMan::GetTextOrDefault("YES_TXT"), lang::StrMan::GetTextOrDefault("NO_TXT"), false, false,
        gameflow::popup_widgets::kYesNoPanel);
}

void AskYesNo(const std::string& message, const std::weak_ptr<const bool>& asker, std::function<void()> onYes)
{
    YesNoQuestions::Instance().Ask(message, [asker, onYes = std::move(onYes)] {
        // Checked at answer time, before onYes can touch the asker. The weak pointer does not keep
        // the token alive while the popup is open.
        if (!asker.expired() && onYes) onYes();
    });
}

} // namespace editor
