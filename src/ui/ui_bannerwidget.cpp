/*
 * Queues one transition per picture shown and draws the queue from oldest to newest, so a picture
 * fading in covers the one before it. ShowImage appends to the queue; Update runs the timers,
 * drops old finished entries and asks for the next picture when the display time is over.
 * DrawTransitions is reached from either Render or RenderOverlay, depending on forceOnTop_, so the
 * pictures are drawn in one of the two passes. Load and SetImages fill the picture list that
 * ShowImage picks from.
 */
#include "ui/ui_bannerwidget.h"

#include <utility>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/graphics.h"
#include "scene/vfx/vfx_fade.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using BannerAlive = std::shared_ptr<const bool>;

constexpr const char* kBannerRandomFade = "Random";

}  // namespace

// Defaulted here and not in the header, where vfx::Fade is only forward declared: destroying the
// unique_ptr to it needs the complete type.
UIBannerWidget::Transition::Transition() = default;
UIBannerWidget::Transition::~Transition() = default;
UIBannerWidget::Transition::Transition(Transition&&) noexcept = default;
UIBannerWidget::Transition& UIBannerWidget::Transition::operator=(Transition&&) noexcept = default;

UIBannerWidget::UIBannerWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_BANNER;
}

UIBannerWidget::~UIBannerWidget() = default;

bool UIBannerWidget::Load(const script::LuaObject& table)
{
    // Holds a share of the flag, so it can still be read if the base call destroys this widget;
    // after that no member may be touched.
    const BannerAlive alive = GetAliveFlag();
    UIWidget::Load(table);
    if (!*alive) return true;
    // Not used by the banner, kept so that a saved panel writes it back.
    partsys_ = SH::GetTableString(table, "Partsys", "");
    forceOnTop_ = SH::GetTableBool(table, "ForceOnTop", false);
    const script::LuaObject list = table.GetByName("Images");
    // Without an "Images" table the current pictures stay as they are.
    if (!list.IsTable()) return true;
    std::vector<Image> images;
    const int count = list.GetCount();
    // Lua lists count from 1. An entry that is not a string becomes an empty name, so the later
    // pictures keep their places.
    for (int i = 1; i <= count; ++i) {
        const script::LuaObject item = list.GetByIndex(i);
        images.push_back({item.IsString() ? item.GetString() : std::string(), std::string()});
    }
    SetImages(images);
    return true;
}

bool UIBannerWidget::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    // The keys Load reads, so that a panel saved from the editor keeps its pictures. Fade names
    // given in code have no key and are not written.
    if (!partsys_.empty()) writer.WriteString("Partsys", partsys_);
    writer.WriteInt("ForceOnTop", forceOnTop_ ? 1 : 0);
    writer.BeginTable("Images");
    for (const Image& image : images_) {
        writer.PrintfIndented("%s,", script::WriteLua::QuoteString(image.imageName).c_str());
    }
    writer.EndTable();
    return true;
}

UIWidget* UIBannerWidget::Clone()
{
    auto* clone = new UIBannerWidget(parent_, name_);
    CopyBaseTo(clone);
    return clone;
}

std::unique_ptr<vfx::Fade> UIBannerWidget::MakeFade(const std::string& name) const
{
    vfx::FadeFactory& factory = vfx::FadeFactory::Instance();
    vfx::Fade* fade = name == kBannerRandomFade ? factory.CreateRandom(fadeColumns_, fadeRows_)
                                                : factory.Create(name, fadeColumns_, fadeRows_);
    // An unknown name is retried once as random. The random case itself does not retry, which ends
    // the recursion, so the result can still be null; DrawTransitions skips such a record.
    if (!fade && name != kBannerRandomFade) return MakeFade(kBannerRandomFade);
    return std::unique_ptr<vfx::Fade>(fade);
}

int32_t UIBannerWidget::ShowImage(int32_t index, bool immediate, const std::string& fadeName)
{
    // Must come before the modulo below, which would otherwise divide by zero.
    if (images_.empty()) return -1;
    const auto count = static_cast<int32_t>(images_.size());
    // Wraps both ways, since % keeps the sign of a negative index: with 3 pictures, 3 becomes 0
    // and -1 becomes (-1 + 3) % 3 = 2.
    index = ((index % count) + count) % count;
    if (index == currentImage_) return index;
    currentImage_ = index;
    const Image& image = images_[static_cast<size_t>(index)];

    Transition record;
    record.sprite = std::make_unique<UISprite>();
    if (!record.sprite->Setup(image.imageName, uv1_, uv2_)) {
        LOG_MSG(MSG_WARNING) << "Banner " << name_ << ": no picture \"" << image.imageName << "\"";
    }
    record.timer = math::Counter(transitionTime_);
    // A negative remaining time is what Update treats as finished, so it neither ticks this record
    // nor waits for it when trimming.
    if (immediate) record.timer.remaining = -1.0f;
    const std::string& chosen =
        !fadeName.empty() ? fadeName : (!image.transitionName.empty() ? image.transitionName : std::string());
    record.fade = MakeFade(chosen.empty() ? std::string(kBannerRandomFade) : chosen);
    transitions_.push_back(std::move(record));
    // Restarts the display time, so a picture asked for from outside also gets its full turn.
    if (autoAdvance_) displayTimer_.remaining = displayTimer_.duration;
    return index;
}

void UIBannerWidget::SetImages(const std::vector<Image>& images)
{
    images_ = images;
    // With no current picture, ShowImage(0) is not taken for a repeat. With a single picture, the
    // second call below wraps 1 to 0, finds it current and adds nothing. Earlier transitions stay
    // queued underneath until Update trims them.
    currentImage_ = -1;
    ShowImage(0, true);
    ShowImage(currentImage_ + 1, false);
}

bool UIBannerWidget::Update(float dt)
{
    const BannerAlive alive = GetAliveFlag();
    UIWidget::Update(dt);
    if (!*alive) return false;
    for (Transition& record : transitions_) {
        if (record.timer.remaining >= 0.0f) record.timer.Tick(dt);
        if (record.sprite) record.sprite->Load(dt);
    }
    // Trims from the oldest end and stops at the first one still running. The newest
    // kKeptTransitions stay even when finished, because a picture in place is drawn from its
    // record too.
    while (transitions_.size() > kKeptTransitions && transitions_.front().timer.remaining < 0.0f) {
        transitions_.pop_front();
    }
    if (autoAdvance_) {
        displayTimer_.Tick(dt);
        if (displayTimer_.remaining < 0.0f) {
            // Reset here as well, because ShowImage returns before its own reset when the next
            // index is the current one, as with a single picture.
            displayTimer_.remaining = displayTimer_.duration;
            ShowImage(currentImage_ + 1, false);
        }
    }
    return true;
}

void UIBannerWidget::DrawTransitions()
{
    for (Transition& record : transitions_) {
        // A missing picture draws nothing rather than whatever texture is bound.
        if (!record.fade || !record.sprite || !record.sprite->HasImage()) continue;
        record.sprite->BindTexture(0);
        math::Vec2 uvA;
        math::Vec2 uvB;
        record.sprite->GetUV(uvA, uvB);
        // Placed like every other widget's picture: inside a scroll list's render cache the
        // offset and zoom are not the screen's.
        record.fade->Render(record.timer.GetProgress(), (screenPos_ - renderOffset_) * renderZoom_, size_ * renderZoom_,
                            uvA, uvB);
    }
}

bool UIBannerWidget::Render(bool force)
{
    if (!active_ || !visible_) return false;
    if (!forceOnTop_) DrawTransitions();
    // Children are drawn here, after the pictures and therefore over them; the base Render is not
    // called. They are drawn in this pass even when the pictures wait for the overlay.
    for (auto& entry : *this) {
        if (entry.item) entry.item->RenderAt(renderOffset_, renderZoom_, force);
    }
    return true;
}

void UIBannerWidget::RenderOverlay()
{
    if (!forceOnTop_ || !visible_ || !active_) return;
    UIManager* manager = walk::ManagerOf(*this);
    if (manager && manager->GetCamera()) DrawTransitions();
    UIWidget::RenderOverlay();
}

}  // namespace ui
