/*
 * Hosts an interactive editor for one particle system and keeps an emitter feeding it while
 * brushes change the selected group. Brushes reach the editor through a global current pointer,
 * and save and load requests take the same route through a scene singleton. Each frame, Tick
 * advances the system before the emitter, and Render draws the system with its markers on top.
 * Before a system is replaced, given away or destroyed, the brushes are deleted and the emitter is
 * dropped or detached, because both lead into it.
 */
#include "editor/part_editor.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "editor/part_editor_brushes.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"

namespace part2d {

namespace {

PartEditor* g_currentEditor = nullptr;

constexpr num::ColorARGB kRed = 0xFFFF0000u;
constexpr float kCentreCirclePixels = 30.0f;
constexpr float kCrossPixels = 4.0f;

// Counts up from the code of A, so Letter('F') is LetterA + 5. Only capitals give a letter's key
// code.
constexpr int32_t Letter(char c)
{
    return input::vk::LetterA + (c - 'A');
}

constexpr int32_t Digit(char c)
{
    // Yields the character's own code: Digit('7') is '0' + 7, which is '7'.
    return '0' + (c - '0');
}

const char* const kHelp = "Editor Help [H]:\n"
                          "(1) : Create/delete groups\n"
                          "(2) : Set Texture\n"
                          "(3) : Set Initial force\n"
                          "(4) : Set intial and final size\n"
                          "(5) : Gravity\n"
                          "(6) : Min/Max lifespan\n"
                          "(7) : Stretch particle speed\n"
                          "(0) : Color ramp\n"
                          "TAB : Toggle continuous/burst generation \n"
                          "(A) : Toggle additive blending on/off\n"
                          "(R) : Toggle force rectangular on/off\n"
                          "(S) : Toggle force constant size on/off\n"
                          "(F) : Force single offset on/off\n"
                          "SHIFT+F : Flip system\n"
                          "(U) : Toggle UI off\n"
                          "(H) : Toggle Help text off\n"
                          "(D) : Toggle Debug Draw on/off\n"
                          "(F9)\t: Save\n"
                          "(F10)  : Load\n";

// The creator captures nothing, so it can be called repeatedly and builds a new brush for
// whichever editor calls it. Brush needs a constructor that accepts an EditorMain pointer.
template <class Brush>
editor::EditorMain::BrushCreator Make()
{
    return [](editor::EditorMain& owner) -> std::unique_ptr<editor::EditorBrush> {
        return std::make_unique<Brush>(&owner);
    };
}

// A ".p2d" file at a disk path (a dialog's answer or an undo snapshot), read in a fresh state
// that reaches no files.
bool ReadDiskSystem(Part2D& system, const std::string& path)
{
    vfs::FileData data;
    // An empty file counts as a failed read, so no script is run for it.
    if (!vfs::VFS::GetInstance().LoadDiskFile(path, data) || data.size == 0) {
        LOG_MSG(MSG_ERROR) << "Particle system file not read: " << path;
        return false;
    }
    script::ScopedState state;
    // The script has to run before LoadLua, which reads its results from the same state. That
    // state lasts only until this function returns.
    if (!state.Get() || !script::ScriptHelper::DoBlock(state.Get(), data)) {
        LOG_MSG(MSG_ERROR) << "\t Error loading Particle system object " << path;
        return false;
    }
    system.name = path;
    system.LoadLua(state.Get());
    return true;
}

// Particles per second of a group: 1 / seconds per particle, 0 when that gives no number.
int32_t PartsPerSecond(float genRate)
{
    // The negated test also catches NaN, which fails every comparison, along with zero and
    // negative values.
    if (!(genRate > 0.0f)) return 0;
    const float rate = 1.0f / genRate;
    // The cap keeps the cast below within int32_t range. A genRate of 0.3 gives 3.33 and is cut to
    // 3, while 1e-10 would give 1e10 and returns the largest int32_t instead.
    if (!(rate < static_cast<float>(std::numeric_limits<int32_t>::max()))) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rate);
}

} // namespace

// ---- Scene --------------------------------------------------------------------------------

PartScene& PartScene::Instance()
{
    static PartScene scene;
    return scene;
}

bool PartScene::SaveFile(const std::string& path)
{
    // The scene holds no system itself, so the request goes to whichever editor is current at the
    // time of the call.
    PartEditor* editor = PartEditor::GetCurrent();
    return editor && editor->SaveSystem(path);
}

bool PartScene::LoadFile(const std::string& path)
{
    PartEditor* editor = PartEditor::GetCurrent();
    return editor && editor->LoadSystem(path);
}

// ---- Editor -------------------------------------------------------------------------------

PartEditor* PartEditor::GetCurrent()
{
    return g_currentEditor;
}

PartEditor::PartEditor(Part2D* system) : EditorMain(&PartScene::Instance()), system_(system)
{
    // Only a system made here is marked as owned. One passed in must outlive the editor or be
    // taken back with ReleaseSystem.
    if (!system_) {
        system_ = new Part2D;
        ownsSystem_ = true;
    }
    // Needs system_ to be set already, because the emitter copies that pointer.
    MakeEmitter();
    // The latest editor made becomes the current one, even if another still exists.
    g_currentEditor = this;
    helpText_ = kHelp;

    AddBrushType("Groups", Digit('1'), Make<GroupBrush>());
    AddBrushType("SetTexture", Digit('2'), Make<SpriteSelectBrush>());
    AddBrushType("InitialForce", Digit('3'), Make<InitialForceBrush>());
    AddBrushType("ParticleSize", Digit('4'), Make<ParticleSizeBrush>());
    AddBrushType("Gravity", Digit('5'), Make<GravityBrush>());
    AddBrushType("Lifespan", Digit('6'), Make<LifespanBrush>());
    AddBrushType("StretchPart", Digit('7'), Make<StretchPartBrush>());
    AddBrushType("ColorRamp", Digit('0'), Make<ColorRampBrush>());

    // A system passed in by the opener is moved here too, not just a new one.
    system_->position = {0.5f, 0.5f};
    SetDialogExtension("p2d");
    SetAutosaveEnabled(true);
    Autosave();
}

PartEditor::~PartEditor()
{
    // The brushes and panels go first: they reach into the groups.
    DeletePanelAndBrush();
    // The emitter holds a raw pointer to the system, so it goes before the system is deleted.
    emitter_.reset();
    ui::UIManager::Instance().SetEnabled(true);
    // If a newer editor has taken over the pointer, it stays current.
    if (g_currentEditor == this) g_currentEditor = nullptr;
    if (ownsSystem_) delete system_;
    system_ = nullptr;
}

// Replaces any earlier emitter and starts in continuous mode. The link to the system is a plain
// pointer, so this has to be called again whenever system_ is exchanged.
void PartEditor::MakeEmitter()
{
    emitter_ = std::make_unique<Part2DEmitter>();
    emitter_->mode = kContinuous;
    emitter_->interval = kContinuousInterval;
    emitter_->system = system_;
}

// Hands over the system and leaves the editor running without one: Tick, Render and SaveSystem
// skip their system work while system_ is null. Clearing ownsSystem_ passes the duty to delete an
// owned system to the caller. A second call returns null.
Part2D* PartEditor::ReleaseSystem()
{
    Part2D* system = system_;
    selected_ = nullptr;
    DeletePanelAndBrush();
    system_ = nullptr;
    ownsSystem_ = false;
    if (emitter_) emitter_->system = nullptr;
    return system;
}

// The caller becomes the owner, and GetEmitter returns null from then on. The emitter keeps its
// system pointer unless ReleaseSystem was called first, which sets it to null.
Part2DEmitter* PartEditor::ReleaseEmitter()
{
    return emitter_.release();
}

void PartEditor::StepEmitterType()
{
    if (!emitter_) return;
    switch (emitter_->mode) {
    case kFollow:
        emitter_->mode = kBurst;
        emitter_->interval = kBurstInterval;
        break;
    case kBurst:
        emitter_->mode = kContinuous;
        emitter_->interval = kContinuousInterval;
        break;
    case kContinuous:
        emitter_->mode = kFollow;
        emitter_->interval = kContinuousInterval;
        break;
    default: break;
    }
}

// ---- Files --------------------------------------------------------------------------------

bool PartEditor::LoadSystem(const std::string& path)
{
    // Reading into a separate object means a failed or empty file leaves the edited system, its
    // selection and its brushes untouched.
    auto loaded = std::make_unique<Part2D>();
    // Names relative to the game data go through the system's own loader; other paths are read
    // straight from disk.
    const bool read = vfs::IsDataRelative(path) ? loaded->Load(path) : ReadDiskSystem(*loaded, path);
    if (!read || loaded->GetGroupCount() == 0) {
        LOG_MSG(MSG_WARNING) << "Particle editor: " << path << " gives no groups; the system stays";
        return false;
    }
    // From here on the old system is given up. The selection, brushes and emitter all lead into
    // it, so they are cleared before it may be deleted.
    selected_ = nullptr;
    DeletePanelAndBrush();
    emitter_.reset();
    // A system that belongs to the opener is not deleted, only no longer edited.
    if (ownsSystem_) delete system_;
    system_ = loaded.release();
    ownsSystem_ = true;
    // The new emitter is back in continuous mode, whatever mode the old one had.
    MakeEmitter();
    system_->position = {0.5f, 0.5f};
    return true;
}

bool PartEditor::SaveSystem(const std::string& path)
{
    if (!system_ || system_->GetGroupCount() == 0) return false;
    return system_->SaveFile(path);
}

// ---- Groups -------------------------------------------------------------------------------

math::Vec2 PartEditor::GroupCentre(const Part2DGroup& group) const
{
    const math::Vec2 origin = system_ ? system_->position : math::Vec2(0.0f, 0.0f);
    return origin + group.offset;
}

// The pixel margin lets even a group with a zero-sized emission area be picked. On a screen 1000
// pixels wide, a half-extent of -0.1 reaches 0.1 + 20 / 1000 = 0.12 to each side of the centre,
// edges included.
bool PartEditor::HandleContains(const Part2DGroup& group, const math::Vec2& point) const
{
    const math::Vec2 centre = GroupCentre(group);
    // A half-extent dragged to the other side still spans the same area.
    const float halfX = std::fabs(group.fuzzyBirth.x) + kHandlePixels * gfx::GetInvScreenWidth();
    const float halfY = std::fabs(group.fuzzyBirth.y) + kHandlePixels * gfx::GetInvScreenHeight();
    return point.x >= centre.x - halfX && point.x <= centre.x + halfX && point.y >= centre.y - halfY &&
           point.y <= centre.y + halfY;
}

Part2DGroup* PartEditor::GroupAt(const math::Vec2& point) const
{
    if (!system_) return nullptr;
    for (int32_t i = 0; i < system_->GetGroupCount(); ++i) {
        Part2DGroup* group = system_->GetGroup(i);
        if (group && HandleContains(*group, point)) return group;
    }
    return nullptr;
}

void PartEditor::DeleteGroup(Part2DGroup* group)
{
    if (!system_ || !group) return;
    // The selection is a raw pointer read on every tick, so it must not outlast the group.
    if (group == selected_) selected_ = nullptr;
    system_->DeleteGroup(group);
}

// ---- Frame --------------------------------------------------------------------------------

void PartEditor::Tick(float dt)
{
    EditorMain::Tick(dt);
    if (system_ && emitter_) {
        system_->Tick(dt);
        emitter_->Tick(dt);
        if (forceSingleOffset_) {
            // This overwrites the offsets and keeps no copy. Turning the option off does not bring
            // the old positions back, and a group moved while it is on returns to the centre.
            for (int32_t i = 0; i < system_->GetGroupCount(); ++i) system_->GetGroup(i)->offset = {0.0f, 0.0f};
        }
    }
    if (!selected_) return;
    // The text is rebuilt even while the help is hidden, so GetInfoText stays up to date as long
    // as a group is selected.
    FormatInfo();
    if (helpShown_) FontManager::GetInstance().Printf({0.5f, 0.5f}, "%s", info_.c_str());
}

// Dereferences selected_ unchecked, so callers must make sure a group is selected.
void PartEditor::FormatInfo()
{
    const Part2DGroup& g = *selected_;
    char text[1024];
    // The output is cut to fit the buffer and still ends in a null, so a long image name only
    // shortens the text. The casts match the %i and %f formats, which the compiler does not
    // convert for.
    std::snprintf(text, sizeof(text),
                  "Force offset\t\t\t: %sMax PartC              : %i\nParts / second\t        : %i\n"
                  "Particle lifespan      : (%1.2f to %1.2f)\nSprite\t                : %s\n"
                  "Initial Size           : (%.2f, %.2f) to (%.2f, %.2f) \n"
                  "Final Size             : (%.2f, %.2f) to (%.2f, %.2f) \nStretch Speed\t\t\t: (%.2f), %s, %s",
                  forceSingleOffset_ ? "Forcing groups centered" : "", static_cast<int>(g.GetRequestedCapacity()),
                  static_cast<int>(PartsPerSecond(g.genRate)), static_cast<double>(g.lifespan.x),
                  static_cast<double>(g.lifespan.y), g.GetImageName().c_str(), static_cast<double>(g.sizeFromMin.x),
                  static_cast<double>(g.sizeFromMin.y), static_cast<double>(g.sizeFromMax.x),
                  static_cast<double>(g.sizeFromMax.y), static_cast<double>(g.sizeToMin.x),
                  static_cast<double>(g.sizeToMin.y), static_cast<double>(g.sizeToMax.x),
                  static_cast<double>(g.sizeToMax.y), static_cast<double>(g.stretchSpeed),
                  g.lockRect ? "Force Rectangular" : "", g.lockSize ? "Lock Size" : "");
    info_ = text;
}

void PartEditor::Render(const math::Vec2& cameraOffset, float zoom)
{
    EditorMain::Render(cameraOffset, zoom);
    if (!system_) return;
    system_->Render(cameraOffset, zoom);
    for (int32_t i = 0; i < system_->GetGroupCount(); ++i) system_->GetGroup(i)->DebugDraw(cameraOffset, zoom);
    dd::Manager& draw = dd::Manager::GetInstance();
    const float pixelX = gfx::GetInvScreenWidth();
    const float pixelY = gfx::GetInvScreenHeight();
    if (selected_) {
        // The centre follows the camera and zoom, but the radius is in pixels and keeps its size
        // at any zoom.
        draw.AddCircle2D((GroupCentre(*selected_) - cameraOffset) * zoom, kCentreCirclePixels * pixelY, kRed);
    }
    const math::Vec2 centre = (system_->position - cameraOffset) * zoom;
    // Each axis has its own pixel size, which keeps the arms equally long on screen: at 1000 by
    // 500 pixels they are 0.004 and 0.008.
    const math::Vec2 armX{kCrossPixels * pixelX, 0.0f};
    const math::Vec2 armY{0.0f, kCrossPixels * pixelY};
    draw.AddLine2D(centre - armX, centre + armX, kRed);
    draw.AddLine2D(centre - armY, centre + armY, kRed);
    FontManager::GetInstance().PrintfCentered(centre, "%s", "System center");
}

// ---- Keys ---------------------------------------------------------------------------------

void PartEditor::EditorKeyDown(int32_t key)
{
    // The caller supplies only a key code, so the other fields of the state keep their defaults.
    input::KeyState state;
    state.code = key;
    OnKeyDown(state);
}

void PartEditor::OnKeyDown(const input::KeyState& key)
{
    EditorMain::OnKeyDown(key);
    // Without this, typing an A or S into a text box would also toggle the group's settings. The
    // base class has already received the key by now.
    if (ui::UIManager::Instance().HasTextFocus()) return;
    switch (key.code) {
    case input::vk::Tab: StepEmitterType(); break;
    case Letter('A'):
        if (selected_) selected_->additive = !selected_->additive;
        break;
    case Letter('R'):
        if (selected_) selected_->lockRect = !selected_->lockRect;
        break;
    case Letter('S'):
        if (selected_) selected_->lockSize = !selected_->lockSize;
        break;
    case Letter('F'):
        // With Shift the key flips the whole system; alone it toggles the forced centring. Neither
        // needs a selected group.
        if (input::IsShiftDown()) {
            if (system_) system_->flip = !system_->flip;
        } else {
            forceSingleOffset_ = !forceSingleOffset_;
        }
        break;
    default: break;
    }
}

// ---- Creator ------------------------------------------------------------------------------

std::unique_ptr<PartEditorHooks> PartEditorMaker::CreateEditor(Part2D* system)
{
    // The caller owns the result, which is already the current editor. A null system makes the
    // editor create its own.
    return std::make_unique<PartEditor>(system);
}

} // namespace part2d
