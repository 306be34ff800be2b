#include "ui/ui_drag.h"

#include <algorithm>
#include <memory>

#include "app/app_services.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "platform/mouse.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;

// One drag at a time in the whole program.
struct DragState {
    UIWidget* target = nullptr;
    math::Vec2 grabOffset;
};

DragState& DragNow()
{
    static DragState state;
    return state;
}

}  // namespace

UIDragWidget::UIDragWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_DRAG;
}

UIDragWidget::~UIDragWidget()
{
    // The target may be the parent that is deleting this handle along with itself.
    DragState& drag = DragNow();
    if (drag.target && (drag.target == this || drag.target == target_)) drag.target = nullptr;
}

UIWidget* UIDragWidget::GetCurrentDragTarget() { return DragNow().target; }

const math::Vec2& UIDragWidget::GetGrabOffset() { return DragNow().grabOffset; }

void UIDragWidget::ResetDragForTests() { DragNow() = DragState{}; }

bool UIDragWidget::Load(const script::LuaObject& table)
{
    const Alive alive = GetAliveFlag();
    UIWidget::Load(table);
    if (!*alive) return false;
    startScript_ = SH::GetTableString(table, "StartDragScript", "");
    endScript_ = SH::GetTableString(table, "EndDragScript", "");
    doNotPushToFront_ = SH::GetTableBool(table, "DoNotPushToFront", false);
    // The handle moves its target itself; the manager's drag and drop would fight it.
    canDrag_ = false;
    return true;
}

bool UIDragWidget::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    if (!startScript_.empty()) writer.WriteString("StartDragScript", startScript_);
    if (!endScript_.empty()) writer.WriteString("EndDragScript", endScript_);
    if (doNotPushToFront_) writer.WriteInt("DoNotPushToFront", 1);
    return true;
}

void UIDragWidget::Setup()
{
    root_ = GetRoot();
    target_ = parent_ == nullptr || parent_ == root_ ? this : parent_;
    needsSetup_ = false;
}

void UIDragWidget::RunScript(const std::string& script)
{
    if (script.empty()) return;
    // A copy: the command may delete this widget and its strings.
    const std::string command = script;
    app::GetConsole().Execute(command);
}

bool UIDragWidget::OnMousePress(const math::Vec2& point, int32_t button)
{
    const Alive alive = GetAliveFlag();
    const bool result = UIWidget::OnMouseHeld(point, button);
    if (!*alive) return result;
    // A hidden handle is not updated: a drag it started would run its start script but never
    // follow the mouse nor run its end script.
    if (!visible_) return result;
    DragState& drag = DragNow();
    if (needsSetup_ || drag.target != nullptr || button != 0 || !HitTest(point)) return result;
    if (!target_) return result;
    drag.target = target_;
    drag.grabOffset = point - target_->GetScreenPosition();
    if (!doNotPushToFront_) {
        if (UIManager* manager = walk::ManagerOf(*this)) manager->MovePanelToTop(root_);
    }
    RunScript(startScript_);
    return result;
}

bool UIDragWidget::Update(float dt)
{
    if (needsSetup_) Setup();
    const Alive alive = GetAliveFlag();
    if (!UIWidget::Update(dt)) return false;
    if (!*alive) return false;

    input::Mouse& mouse = input::Mouse::GetInstance();
    const input::MouseState* state = mouse.GetState(0);
    // The pointer the press was measured with: the system cursor query lags behind the
    // events while a held button captures the pointer, and ignores the letterbox margins.
    const math::Vec2 position = state != nullptr ? state->position : mouse.GetCursorPos(0);
    const bool held = state != nullptr && state->buttons[0].down;

    DragState& drag = DragNow();
    if (drag.target != nullptr && drag.target == target_) {
        if (held) {
            const math::Vec2& size = target_->GetSize();
            math::Vec2 to = position - drag.grabOffset;
            // The left and top edges win for a target larger than the screen.
            to.x = std::max(0.0f, std::min(to.x, 1.0f - size.x));
            to.y = std::max(0.0f, std::min(to.y, 1.0f - size.y));
            target_->SetScreenPosition(to);
        } else {
            drag.target = nullptr;
            RunScript(endScript_);
        }
    } else if (!held && drag.target != nullptr) {
        // A drag whose handle was not updated (hidden panel) ends here.
        drag.target = nullptr;
    }
    return true;
}

bool UIDragWidget::Render(bool force) { return UIWidget::Render(force); }

UIWidget* UIDragWidget::Clone()
{
    auto* clone = new UIDragWidget(parent_, name_);
    CopyBaseTo(clone);
    clone->startScript_ = startScript_;
    clone->endScript_ = endScript_;
    clone->doNotPushToFront_ = doNotPushToFront_;
    return clone;
}

}  // namespace ui
