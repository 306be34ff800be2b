/*
 * Keeps a checked flag and draws the picture that belongs to it. Load reads the flag and the two
 * image names from a table, and SaveProperties writes them back under the same keys. Mouse and
 * pointer releases share one routine, which offers the release to the children first and flips the
 * flag only if none takes it and the point hits the box. Base calls and child handlers may delete
 * the box, so the alive flag is copied before them and tested before members are used again.
 */
#include "ui/ui_checkbox.h"

#include <memory>
#include <vector>

#include "audio/base_audio.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;

constexpr const char* kDefaultClickSound = "button_press";

// An empty name also clears the stored name, because SaveProperties writes that name back out.
void SetupWhole(UISprite& sprite, const std::string& name)
{
    if (name.empty()) {
        sprite.Release();
        sprite.name.clear();
        return;
    }
    sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f}, false);
}

}  // namespace

UICheckBox::UICheckBox(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_CHECKBOX;
}

UICheckBox::~UICheckBox() = default;

bool UICheckBox::Load(const script::LuaObject& table)
{
    // This copy shares ownership of the flag, so it can still be read after the widget itself is
    // deleted.
    const Alive alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    // The on_load handler may have deleted the widget.
    if (!*alive) return false;
    checked_ = SH::GetTableBool(table, "IsChecked", false);
    const std::string unchecked = SH::GetTableString(table, "UncheckedImg", "");
    const std::string checked = SH::GetTableString(table, "CheckedImg", "");
    SetupWhole(sprites_[kCheckedSprite], checked);
    SetupWhole(sprites_[kUncheckedSprite], unchecked);
    return true;
}

bool UICheckBox::SaveProperties(script::WriteLua& writer)
{
    // The widget's own properties (its tip) would otherwise be lost on every save.
    UIWidget::SaveProperties(writer);
    writer.WriteInt("IsChecked", checked_ ? 1 : 0);
    writer.WriteString("UncheckedImg", sprites_[kUncheckedSprite].name);
    writer.WriteString("CheckedImg", sprites_[kCheckedSprite].name);
    return true;
}

bool UICheckBox::Update(float dt)
{
    const Alive alive = GetAliveFlag();
    UIWidget::Update(dt);
    if (!*alive) return false;
    for (int32_t index : {kUncheckedSprite, kCheckedSprite}) {
        UISprite& sprite = sprites_[static_cast<size_t>(index)];
        if (SpriteShows(sprite)) sprite.Load(dt);
    }
    return true;
}

bool UICheckBox::Render(bool force)
{
    if (!force) {
        if (!visible_) return false;
        // The manager draws its drag widget last, forced.
        UIManager* manager = walk::ManagerOf(*this);
        if (manager && manager->GetDragWidget() == this) return false;
    }
    ClearMouseInside();

    UISprite* image = nullptr;
    // An inactive box without a disabled image falls through to its checked or unchecked picture.
    if (!active_ && sprites_[kStateDisabled].HasImage()) image = &sprites_[kStateDisabled];
    else image = &sprites_[checked_ ? kCheckedSprite : kUncheckedSprite];
    if (SpriteShows(*image)) {
        DrawSprite(*image, screenPos_, size_, rotation_, 1.0f, colour_);
        image->Render();
    }
    for (auto& entry : *this) {
        if (entry.item) entry.item->RenderAt(renderOffset_, renderZoom_, force);
    }
    return true;
}

bool UICheckBox::OnMouseUp(const math::Vec2& point, int32_t button)
{
    return ToggleOnRelease(point, button, false);
}

bool UICheckBox::OnPointerRelease(const math::Vec2& point, int32_t pointer)
{
    return ToggleOnRelease(point, pointer, true);
}

bool UICheckBox::ToggleOnRelease(const math::Vec2& point, int32_t buttonOrPointer, bool pointerForm)
{
    if (!active_ || !visible_) return false;
    const Alive alive = GetAliveFlag();
    // Handlers may add or remove children, so the loop walks a snapshot. It runs backwards because
    // later children are drawn on top and should get the release first.
    const std::vector<walk::ChildRef> children = walk::SnapshotChildren(*this);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!*alive) return true;
        if (!*it->alive) continue;
        const bool taken = pointerForm ? it->widget->OnPointerRelease(point, buttonOrPointer)
                                       : it->widget->OnMouseUp(point, buttonOrPointer);
        if (taken) return true;
    }
    if (!*alive) return true;
    if (!HitTest(point)) return false;
    // The flag flips before the event fires, so a handler that calls IsChecked reads the new
    // state. No member is used after the event, since a handler may delete the box.
    checked_ = !checked_;
    if (playSoundEvent_ && !disableClickSound_) {
        audio::Audio::Get().PlaySound(clickSound_.empty() ? std::string(kDefaultClickSound) : clickSound_, 1.0f, 0.0f);
    }
    // Whichever button was released: the screens listen to one event.
    FireEvent(EVENT_LMB_RELEASE);
    return true;
}

UIWidget* UICheckBox::Clone()
{
    // The copy gets the same parent pointer but is not added to that parent here; attaching it is
    // left to the caller.
    auto* clone = new UICheckBox(parent_, name_);
    CopyBaseTo(clone);
    clone->checked_ = checked_;
    return clone;
}

}  // namespace ui
