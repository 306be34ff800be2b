/*
 * Plays an animation when a panel is shown or hidden, and draws the panel's children the rest of
 * the time. Show and Hide go through PlayAnimation, which borrows an entry from the shared cache
 * and remembers the mode. While the entry is held, Render draws the animation in place of the
 * children. Update advances it, gives it back at its end and then sets the final visibility from
 * the mode.
 */
#include "ui/ui_panel_widget.h"

#include <memory>

#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/vfx_entry_cache.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// Saves a flag, and writes the saved value back when the scope ends.
class PanelScopedFlag {
public:
    explicit PanelScopedFlag(bool& flag) : flag_(flag), saved_(flag) {}
    // Running in the destructor, the restore also covers the early returns in PlayAnimation.
    ~PanelScopedFlag() { flag_ = saved_; }
    PanelScopedFlag(const PanelScopedFlag&) = delete;
    PanelScopedFlag& operator=(const PanelScopedFlag&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// Share of the animation played: rises over an intro, falls over an exit, 1 otherwise.
float PanelAnimProgress(const cutscene::UICutscene& animation, int32_t mode)
{
    const float length = static_cast<float>(animation.GetLength()) * animation.GetFrameLength();
    float t = length > 0.0f ? animation.GetTime() / length : 1.0f;
    if (mode == UIPanelWidget::MODE_EXIT) t = 1.0f - t;
    else if (mode == UIPanelWidget::MODE_NONE) t = 1.0f;
    return t;
}

} // namespace

UIPanelWidget::UIPanelWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_PANEL;
}

UIPanelWidget::~UIPanelWidget()
{
    // The cache's entry would otherwise stay lent out for good.
    ReleaseAnimation();
}

bool UIPanelWidget::Load(const script::LuaObject& table)
{
    // The flag is shared, so it can still be read after the widget itself is gone; no member may
    // be touched before it is checked.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    // The on_load handler may have deleted the widget.
    if (!*alive) return false;
    introAnim_ = SH::GetTableString(table, "IntroAnim", "");
    exitAnim_ = SH::GetTableString(table, "ExitAnim", "");
    backgroundWidget_ = SH::GetTableString(table, "AnimBackgroundWidget", "");
    return true;
}

bool UIPanelWidget::SaveProperties(script::WriteLua& writer)
{
    // The widget's own properties (its tip) would otherwise be lost on every save.
    UIWidget::SaveProperties(writer);
    writer.WriteString("IntroAnim", introAnim_);
    writer.WriteString("ExitAnim", exitAnim_);
    writer.WriteString("AnimBackgroundWidget", backgroundWidget_);
    return true;
}

void UIPanelWidget::Show()
{
    if (!visible_) PlayAnimation(introAnim_, MODE_INTRO);
}

void UIPanelWidget::Hide()
{
    if (visible_) PlayAnimation(exitAnim_, MODE_EXIT);
}

void UIPanelWidget::PlayAnimation(const std::string& name, int32_t mode)
{
    // One animation at a time: a request made while another plays is dropped and leaves the
    // running mode as it was.
    if (animation_) return;
    mode_ = mode;
    // Binding the animation to its panel must not hide the panel.
    PanelScopedFlag hideSwitch(cutscene::UICutsceneHolder::HidePanels);
    cutscene::UICutsceneHolder::HidePanels = false;
    cutscene::VFXEntryCache& cache = cutscene::VFXEntryCache::Instance();
    cutscene::VFXEntry* entry = cache.GetEntry(cutscene::kUIAnimKind, name);
    auto* animation = dynamic_cast<cutscene::UICutscene*>(entry);
    // An entry of another type is of no use here, but it was still lent out and has to go back.
    if (entry && !animation) cache.ReleaseEntry(entry);
    if (!animation) {
        // Without an animation the change happens at once: an intro shows the panel, an exit hides
        // it.
        SetVisible(mode != MODE_EXIT);
        return;
    }
    animation_ = animation;
    // Moving, fitting and showing fire hover and layout events whose handlers may delete the panel.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    SetPosition(layoutPos_);
    if (!*alive) return;
    if (UIManager* manager = walk::ManagerOf(*this)) manager->RescalePanels(false, this, false, true);
    if (!*alive) return;
    // An exit needs the panel visible too; Update hides it when the animation has ended.
    SetVisible(true);
    if (!*alive) return;
    LoadImages(true);
    animation_->Refresh();
}

bool UIPanelWidget::Update(float dt)
{
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    UIWidget::Update(dt);
    if (!*alive) return false;
    if (animation_) {
        animation_->Tick(dt, true);
        if (animation_->HasEnded()) {
            // Released before the visibility changes, so a handler set off by SetVisible that
            // calls Show or Hide finds no animation in the way.
            ReleaseAnimation();
            SetVisible(mode_ != MODE_EXIT);
        }
    }
    return true;
}

bool UIPanelWidget::Render(bool force)
{
    // A held animation is drawn whatever visible_ and active_ say.
    if (animation_) {
        RenderAnimation();
        return true;
    }
    if (!visible_ || !active_) return false;
    // Works on a snapshot with alive flags, so a child that deletes a sibling while drawing does
    // not upset the loop.
    for (const walk::ChildRef& child : walk::SnapshotChildren(*this)) {
        if (*child.alive) child.widget->RenderAt(renderOffset_, renderZoom_, force);
    }
    return true;
}

void UIPanelWidget::RenderOverlay() {}

bool UIPanelWidget::HasMovers() const
{
    if (UIWidget::HasMovers()) return true;
    // Once ended, the animation no longer counts as movement, even though it is held until Update
    // releases it.
    return animation_ && !animation_->HasEnded();
}

UIWidget* UIPanelWidget::Clone()
{
    auto* clone = new UIPanelWidget(parent_, name_);
    CopyBaseTo(clone);
    clone->introAnim_ = introAnim_;
    clone->exitAnim_ = exitAnim_;
    return clone;
}

// The background goes first, so it lies behind the animation. Its "off" sprite is borrowed for one
// full-screen draw, and its place, size and colour are put back afterwards.
void UIPanelWidget::RenderAnimation()
{
    if (!backgroundWidget_.empty()) {
        if (UIWidget* background = FindChild(backgroundWidget_)) {
            UISprite& sprite = background->GetSprite(kStateOff);
            const math::Vec2 oldPosition = sprite.position;
            const math::Vec2 oldSize = sprite.size;
            const num::ColorARGB oldColour = sprite.colour;
            const float t = PanelAnimProgress(*animation_, mode_);
            const float r = static_cast<float>((oldColour >> 16) & 0xFFu) / 255.0f;
            const float g = static_cast<float>((oldColour >> 8) & 0xFFu) / 255.0f;
            const float b = static_cast<float>(oldColour & 0xFFu) / 255.0f;
            const float a = static_cast<float>((oldColour >> 24) & 0xFFu) / 255.0f;
            // Only alpha follows the progress: an alpha of 0.5 at progress 0.25 draws at 0.125, so
            // the background fades in on an intro and out on an exit.
            sprite.colour = num::MakeColorARGB(r, g, b, t * a);
            // The unit square of the screen under the panel's offset and zoom: offset (0.25, 0) at
            // zoom 2 gives position (-0.5, 0) and size (2, 2).
            sprite.position = (math::Vec2(0.0f, 0.0f) - renderOffset_) * renderZoom_;
            sprite.size = math::Vec2(renderZoom_, renderZoom_);
            sprite.Render();
            sprite.position = oldPosition;
            sprite.size = oldSize;
            sprite.colour = oldColour;
        }
    }
    animation_->Render(renderOffset_, renderZoom_);
}

void UIPanelWidget::ReleaseAnimation()
{
    if (!animation_) return;
    cutscene::UICutscene* animation = animation_;
    // Cleared before the entry goes back, so a nested or repeated call finds nothing and cannot
    // release it twice.
    animation_ = nullptr;
    cutscene::VFXEntryCache::Instance().ReleaseEntry(animation);
}

} // namespace ui
