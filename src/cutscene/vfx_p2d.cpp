/*
 * Plays a 2D particle system fed by one emitter, and passes frames, drawing and input to an editor
 * instead while one is open. The emitter refers to the system without owning it, so the two are
 * made together, taken down emitter first and linked again after an editing session. Opening the
 * editor lends it the system; closing it through ToggleEditor takes over whatever system and
 * emitter it then has. Saving and loading add one emitter table to the system's own tables.
 */
#include "cutscene/vfx_p2d.h"

#include <algorithm>
#include <cctype>

#include "app/game_application.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "platform/mouse.h"
#include "text/font_manager.h"

namespace cutscene {

namespace {

using P2SH = script::ScriptHelper;

constexpr int32_t kP2DKeyE = 69;
constexpr float kP2DContinuousInterval = 0.01f;
constexpr float kP2DBurstInterval = 2.0f;

// The emitter's type line is a developer's aid.
bool P2DDebugTextShown()
{
    GameApp* game = GameApp::GetInstance();
    return game && game->AreCheatsEnabled();
}

} // namespace

VFXP2D::VFXP2D()
{
    MakeSystem();
    LOG_MSG(MSG_COMMENT) << "Created emitter";
}

// The order matters: the emitter points at the system, and the editor was lent it. Left to the
// member order, the system would be destroyed before the editor.
VFXP2D::~VFXP2D()
{
    emitter_.reset();
    editor_.reset();
    system_.reset();
}

// Replaces both halves of the pair. The old system goes first, so a caller must not use an earlier
// emitter or system pointer afterwards.
void VFXP2D::MakeSystem()
{
    system_ = std::make_unique<part2d::Part2D>();
    emitter_ = std::make_unique<part2d::Part2DEmitter>();
    emitter_->timer = 0.0f;
    emitter_->interval = kP2DContinuousInterval;
    emitter_->offsetMin = {0.0f, 0.0f};
    emitter_->offsetMax = {0.0f, 0.0f};
    emitter_->mode = kContinuous;
    emitter_->system = system_.get();
}

// An open editor is closed without its system and emitter being taken over, unlike in
// ToggleEditor.
bool VFXP2D::Clear()
{
    editor_.reset();
    emitter_.reset();
    system_.reset();
    MakeSystem();
    LOG_MSG(MSG_COMMENT) << "Created emitter (clear)";
    return true;
}

void VFXP2D::Tick(float dt, bool)
{
    if (editor_) {
        editor_->TickEditor(dt);
        return;
    }
    if (!system_) return;
    // The system moves first, so what the emitter spawns in this call is not advanced by the
    // system until the next tick.
    system_->Tick(dt);
    if (!emitter_) return;
    emitter_->Tick(dt);
    if (P2DDebugTextShown()) {
        FontManager::GetInstance().Printf({0.7f, 0.05f}, "E: Emitter type %s", TypeName(emitter_->mode));
    }
}

void VFXP2D::Render(const math::Vec2& offset, float scale)
{
    if (editor_) {
        editor_->RenderEditor(offset, scale);
        return;
    }
    if (system_) system_->Render(offset, scale);
}

bool VFXP2D::Save(script::WriteLua& writer)
{
    if (!system_) return false;
    system_->Save(writer);
    if (emitter_) {
        writer.BeginTable("VFXP2DEmitter");
        // The type is stored by name. An emitter of type kUnknown is written as "unknown", which
        // TypeFromName turns back into kUnknown.
        writer.WriteString("Type", TypeName(emitter_->mode));
        writer.WriteFloat("GenTimeLim", emitter_->interval);
        writer.WriteVec2("GenMin", emitter_->offsetMin);
        writer.WriteVec2("GenMax", emitter_->offsetMax);
        writer.EndTable(false);
    }
    return true;
}

// Without an emitter table the emitter keeps its present settings and the load still succeeds.
// Inside the table, a missing type means continuous, and a missing interval means 2 seconds
// whatever the type.
bool VFXP2D::LoadState(lua_State* state)
{
    if (!system_ || !emitter_) return false;
    system_->LoadLua(state);
    const script::LuaObject table = P2SH::GetGlobal(state, "VFXP2DEmitter");
    if (table.IsTable()) {
        emitter_->mode = TypeFromName(P2SH::GetTableString(table, "Type", "continuous"));
        emitter_->interval = P2SH::GetTableFloat(table, "GenTimeLim", kP2DBurstInterval);
        emitter_->offsetMin = P2SH::GetTableVec2(table, "GenMin", {0.0f, 0.0f});
        emitter_->offsetMax = P2SH::GetTableVec2(table, "GenMax", {0.0f, 0.0f});
    }
    return true;
}

namespace {

math::Vec2 P2DPointer()
{
    return input::Mouse::GetInstance().GetCursorPos(0);
}

} // namespace

void VFXP2D::OnMouseButton(int32_t button, int32_t)
{
    if (!editor_) return;
    lastPointer_ = P2DPointer();
    editor_->EditorMouseButton(button, lastPointer_);
}

void VFXP2D::OnMouseDown(int32_t button, int32_t)
{
    if (!editor_) return;
    lastPointer_ = P2DPointer();
    editor_->EditorMouseDown(button, lastPointer_);
}

void VFXP2D::OnMouseUp(int32_t button, int32_t)
{
    if (!editor_) return;
    lastPointer_ = P2DPointer();
    editor_->EditorMouseUp(button, lastPointer_);
}

void VFXP2D::OnMouseMove(int32_t, int32_t)
{
    if (!editor_) return;
    // The old position is kept before it is overwritten, so the editor gets both ends of the move.
    // If the last event was at (0.2, 0.3) and the pointer is now at (0.25, 0.3), it is handed
    // exactly these two.
    const math::Vec2 previous = lastPointer_;
    lastPointer_ = P2DPointer();
    editor_->EditorMouseMove(previous, lastPointer_);
}

void VFXP2D::OnMouseWheel(int32_t delta, int32_t value)
{
    if (editor_) editor_->EditorMouseWheel(delta, value);
}

void VFXP2D::OnKeyDown(int32_t key)
{
    if (editor_) {
        editor_->EditorKeyDown(key);
        return;
    }
    if (key == kP2DKeyE) CycleType();
}

// The editor has no key-up handling of its own.
void VFXP2D::OnKeyUp(int32_t) {}

// The step from continuous to follow leaves the interval alone, so a follow emitter reached this
// way goes on with the one it had, 0.01 seconds after a full round.
void VFXP2D::CycleType()
{
    if (!emitter_) return;
    switch (emitter_->mode) {
    case kFollow:
        emitter_->mode = kBurst;
        emitter_->interval = kP2DBurstInterval;
        break;
    case kBurst:
        emitter_->mode = kContinuous;
        emitter_->interval = kP2DContinuousInterval;
        break;
    case kContinuous: emitter_->mode = kFollow; break;
    default: break;
    }
}

void VFXP2D::ToggleEditor()
{
    if (!editor_) {
        editor_ = part2d::PartEditorCreator::Instance().CreateEditor(system_.get());
        // Gives the first move after opening a starting point; otherwise it would be measured from
        // the last event of an earlier session.
        lastPointer_ = P2DPointer();
        return;
    }
    // The editor's pair replaces the one the entry held before it opened. The editor may hand
    // back the entry's own system: it must not be deleted by the replacement.
    part2d::Part2D* system = editor_->ReleaseSystem();
    if (system != system_.get()) system_.reset(system);
    part2d::Part2DEmitter* emitter = editor_->ReleaseEmitter();
    if (emitter != emitter_.get()) emitter_.reset(emitter);
    // Comes before the emitter check because MakeSystem replaces the emitter too. The branch below
    // makes an emitter alone, so that the system just taken over is kept.
    if (!system_) MakeSystem();
    if (!emitter_) {
        emitter_ = std::make_unique<part2d::Part2DEmitter>();
        emitter_->mode = kContinuous;
        emitter_->interval = kP2DContinuousInterval;
    }
    // The system may be a different object by now, and an emitter that was kept would still point
    // at the old one.
    emitter_->system = system_.get();
    editor_.reset();
}

// The constructor has already given the copy a system and an emitter linked to it. Only the
// emitter's settings are copied, not its system pointer, so the copy feeds its own particles. The
// name and the other base fields keep their defaults.
VFXP2D* VFXP2D::NewClone() const
{
    auto* copy = new VFXP2D;
    if (system_) system_->CloneInto(copy->system_.get());
    if (emitter_) {
        copy->emitter_->interval = emitter_->interval;
        copy->emitter_->offsetMin = emitter_->offsetMin;
        copy->emitter_->offsetMax = emitter_->offsetMax;
        copy->emitter_->mode = emitter_->mode;
    }
    LOG_MSG(MSG_COMMENT) << "Cloned emitter";
    return copy;
}

const char* VFXP2D::TypeName(int32_t type)
{
    switch (type) {
    case kFollow: return "follow";
    case kBurst: return "burst";
    case kContinuous: return "continuous";
    default: return "unknown";
    }
}

// "Burst" is lowered to "burst" and gives kBurst. The lambda takes an unsigned char because
// tolower does not accept negative values.
int32_t VFXP2D::TypeFromName(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "follow") return kFollow;
    if (lower == "burst") return kBurst;
    if (lower == "continuous") return kContinuous;
    return kUnknown;
}

} // namespace cutscene
