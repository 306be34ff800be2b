#include "cutscene/vfx_p2d.h"

#include <algorithm>
#include <cctype>

#include "app/game_application.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "text/font_manager.h"

namespace part2d {

PartEditor::PartEditor(const Part2D* source)
    : system_(source ? source->CloneInto(nullptr) : new Part2D), emitter_(std::make_unique<Part2DEmitter>())
{
    emitter_->system = system_.get();
}

PartEditor::~PartEditor() = default;

} // namespace part2d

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

VFXP2D::~VFXP2D()
{
    emitter_.reset();
    editor_.reset();
    system_.reset();
}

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
        editor_->Tick(dt);
        return;
    }
    if (!system_) return;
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
        editor_->Render(offset, scale);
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
        writer.WriteString("Type", TypeName(emitter_->mode));
        writer.WriteFloat("GenTimeLim", emitter_->interval);
        writer.WriteVec2("GenMin", emitter_->offsetMin);
        writer.WriteVec2("GenMax", emitter_->offsetMax);
        writer.EndTable(false);
    }
    return true;
}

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

void VFXP2D::OnMouseButton(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseButton(a, b);
}

void VFXP2D::OnMouseDown(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseDown(a, b);
}

void VFXP2D::OnMouseUp(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseUp(a, b);
}

void VFXP2D::OnMouseMove(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseMove(a, b);
}

void VFXP2D::OnMouseWheel(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseWheel(a, b);
}

void VFXP2D::OnKeyDown(int32_t key)
{
    if (editor_) {
        editor_->OnKeyDown(key);
        return;
    }
    if (key == kP2DKeyE) CycleType();
}

void VFXP2D::OnKeyUp(int32_t key)
{
    if (editor_) editor_->OnKeyUp(key);
}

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
        editor_ = std::make_unique<part2d::PartEditor>(system_.get());
        return;
    }
    // The editor's pair replaces the one the entry held before it opened.
    emitter_.reset(editor_->ReleaseEmitter());
    system_.reset(editor_->ReleaseSystem());
    if (emitter_) emitter_->system = system_.get();
    editor_.reset();
}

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
