/*
 * Runs one particle system borrowed from the particle cache and draws it within the widget tree.
 * Load passes the file name to SetPartFile, where every change of system happens; Update emits and
 * advances the system, and RenderSystem draws it from either Render or RenderOverlay, chosen by
 * forceOnTop_, so the two passes do not both draw it. The unique_ptr's deleter gives the system
 * back, whether it is replaced or the widget is destroyed.
 */
#include "ui/ui_part2dwidget.h"

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "scene/part2d/part2d.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

} // namespace

UIPart2DWidget::UIPart2DWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    SetKind(KIND_PART2D);
}

UIPart2DWidget::~UIPart2DWidget() = default;

bool UIPart2DWidget::Load(const script::LuaObject& table)
{
    // Taken before the base loads, because the widget can be gone when that call returns; from
    // then on only this local copy may be read, no member.
    const auto alive = GetAliveFlag();
    // The base's answer is not ours: a particle widget loads whatever the base made of it.
    UIWidget::Load(table);
    if (!*alive) return true;
    const std::string file = SH::GetTableString(table, "Partsys", "");
    forceOnTop_ = SH::GetTableBool(table, "ForceOnTop", false);
    SetPartFile(file);
    return true;
}

bool UIPart2DWidget::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    // Both keys go together: without a file ForceOnTop is not written, and Load then reads it as
    // false.
    if (!partFile_.empty()) {
        writer.WriteString("Partsys", partFile_);
        writer.WriteInt("ForceOnTop", forceOnTop_ ? 1 : 0);
    }
    return true;
}

void UIPart2DWidget::SetPartFile(const std::string& name)
{
    // The empty system kept after a failed load counts too, so asking for the same failing name
    // again is refused rather than retried.
    if (system_ && partFile_ == name) {
        LOG_MSG(MSG_WARNING)
            << "Trying to re-set the file. Reset instead?";
        return;
    }
    system_.reset();
    partFile_ = name;
    if (name.empty()) return;
    system_.reset(part2d::Part2DCache::Instance().Acquire(name));
    // A file that does not load leaves an empty system, as a widget of no file would not.
    if (!system_) system_.reset(new part2d::Part2D);
}

void UIPart2DWidget::CacheRelease::operator()(part2d::Part2D* system) const
{
    part2d::Part2DCache::Instance().Release(system);
}

bool UIPart2DWidget::Update(float dt)
{
    const auto alive = GetAliveFlag();
    UIWidget::Update(dt);
    if (!*alive) return true;
    if (system_) {
        system_->Generate(dt, screenPos_, size_, true);
        system_->Tick(dt);
    }
    return true;
}

void UIPart2DWidget::RenderSystem()
{
    if (!system_) return;
    // Particles are drawn only where a UI state has set up its camera.
    UIManager* manager = walk::ManagerOf(*this);
    if (!manager || !manager->GetCamera()) return;
    system_->Render(renderOffset_, renderZoom_);
}

bool UIPart2DWidget::Render(bool force)
{
    (void)force;
    if (!active_ || !visible_) return false;
    if (!forceOnTop_) RenderSystem();
    for (auto& entry : *this) {
        if (entry.item) entry.item->RenderAt(renderOffset_, renderZoom_, force);
    }
    return true;
}

void UIPart2DWidget::RenderOverlay()
{
    if (!forceOnTop_ || !visible_ || !active_) return;
    RenderSystem();
    UIWidget::RenderOverlay();
}

UIWidget* UIPart2DWidget::Clone()
{
    auto* clone = new UIPart2DWidget(parent_, name_);
    CopyBaseTo(clone);
    return clone;
}

} // namespace ui
