/*
 * Drives one animation instance with names drawn at random from three lists, one per mouse state.
 * Load fills the lists; Update compares the mouse state with the one it last saw while shown, sets
 * restartPending_ when a new choice is due and starts it through PickVAnimName and StartVAnim
 * before the base update runs. The instance does not loop by itself: its end, seen in Update,
 * fires EVENT_CLIP_ENDED and, with looping_ on, asks for a new choice at the next shown update.
 * Base calls and events may delete the widget, so the alive flag is taken before them and tested
 * after.
 */
#include "ui/ui_vanimwidget.h"

#include <cmath>
#include <memory>

#include "core/log.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"

namespace ui {

namespace {

const char* const kVAnimStateKeys[3] = {"VAnimMouseOff", "VAnimMouseOver", "VAnimMouseClick"};

// Lets GetStateList return a reference even for a state outside 0 to 2.
const num::HashedNameList& VAnimEmptyList()
{
    static const num::HashedNameList empty;
    return empty;
}

} // namespace

UIVAnimWidget::UIVAnimWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_VANIM;
}

UIVAnimWidget::~UIVAnimWidget() = default;

int32_t UIVAnimWidget::ParseRenderType(const std::string& text)
{
    if (text == "RenderAtPos") return kRenderAtPos;
    return kRenderAtCenter;
}

const char* UIVAnimWidget::RenderTypeName(int32_t type)
{
    return type == kRenderAtPos ? "RenderAtPos" : "RenderAtCenter";
}

const num::HashedNameList& UIVAnimWidget::GetStateList(int32_t state) const
{
    if (state < 0 || state > 2) return VAnimEmptyList();
    return stateLists_[state];
}

void UIVAnimWidget::SetStateList(int32_t state, const std::string& names)
{
    if (state < 0 || state > 2) return;
    stateLists_[state].clear();
    num::SplitNames(names, stateLists_[state]);
}

bool UIVAnimWidget::Load(const script::LuaObject& table)
{
    // Taken before the base Load, which may leave the widget deleted; the local copy can still be
    // read then, the members cannot.
    const auto alive = GetAliveFlag();
    UIWidget::Load(table);
    if (!*alive) return false;
    for (int32_t state = 0; state < 3; ++state) SetStateList(state, script::ScriptHelper::GetTableString(table, kVAnimStateKeys[state], ""));
    looping_ = script::ScriptHelper::GetTableBool(table, "Looping", true);
    videoScale_ = script::ScriptHelper::GetTableFloat(table, "VideoScale", 1.0f);
    renderType_ = ParseRenderType(script::ScriptHelper::GetTableString(table, "RenderType", ""));
    return true;
}

bool UIVAnimWidget::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    for (int32_t state = 0; state < 3; ++state) {
        if (!stateLists_[state].empty()) writer.WriteString(kVAnimStateKeys[state], stateLists_[state].Join());
    }
    writer.WriteString("RenderType", RenderTypeName(renderType_));
    if (!looping_) writer.WriteInt("Looping", 0);
    // The margin keeps a scale of 1 with a rounding error out of the file; Load gives 1 when the
    // key is missing.
    if (videoScale_ < 0.99999f || videoScale_ > 1.00001f) writer.WriteFloat("VideoScale", videoScale_);
    return true;
}

// For a widget at (0.2, 0.4) with size (0.1, 0.2) the centre case gives (0.25, 0.5).
math::Vec2 UIVAnimWidget::AnchorPoint() const
{
    if (renderType_ == kRenderAtPos) return screenPos_;
    return screenPos_ + size_ * 0.5f;
}

std::string UIVAnimWidget::PickVAnimName(const num::HashedNameList& list)
{
    // An empty list has to leave here, as the modulo below would divide by zero. With three names,
    // a draw of 7 takes index 1.
    if (list.empty()) return std::string();
    return list[static_cast<size_t>(num::Rand15()) % list.size()].GetName();
}

void UIVAnimWidget::StartVAnim(const std::string& name)
{
    // The widget chooses again itself; the instance plays once and stops at its end.
    instance_.loop = false;
    if (name.empty()) {
        instance_.SetAnimation("");
        return;
    }
    const num::HashedName key(name);
    for (const std::string& failed : failedNames_) {
        if (num::HashedName(failed) == key) return;
    }
    if (!instance_.SetAnimation(name)) {
        LOG_MSG(MSG_BADDATA) << "Cannot load animation " << name;
        failedNames_.push_back(name);
        instance_.SetAnimation("");
        return;
    }
    instance_.position = AnchorPoint();
}

bool UIVAnimWidget::Update(float dt)
{
    const auto alive = GetAliveFlag();
    const bool shown = IsVisibleInTree();
    if (shown) {
        const int32_t state = mouseState_;
        if (!restartPending_ && state != lastState_) {
            const num::HashedNameList& list = GetStateList(state);
            // A state change leaves the animation running in three cases: the click state is being
            // left, the new list also holds the playing name, or a state other than off has no
            // list. Moving from off to over with an empty over list therefore goes on with the off
            // animation.
            const bool keep = lastState_ == kStateClick ||
                              list.ContainsHash(num::HashedName(instance_.animationName).GetHash()) ||
                              (list.empty() && state != kStateOff);
            if (!keep) restartPending_ = true;
        }
        if (restartPending_) {
            const num::HashedNameList& own = GetStateList(state);
            const num::HashedNameList& list = own.empty() ? stateLists_[kStateOff] : own;
            StartVAnim(PickVAnimName(list));
            restartPending_ = false;
        }
        // Moves only while shown, so a state change made while hidden is noticed at the next shown
        // update.
        lastState_ = state;
    }
    UIWidget::Update(dt);
    if (!*alive) return false;
    // Visibility is asked again because the base update may have changed it. An inactive widget
    // still switches lists above, but its animation stands still.
    if (!shown || !IsActiveAndVisibleInTree()) return false;
    if (!instance_.HasAnimation()) return true;
    const bool wasFinished = instance_.IsFinished();
    instance_.Update(dt);
    // Only the step from running to finished counts, so the event fires once and not on each later
    // frame.
    if (!wasFinished && instance_.IsFinished()) {
        FireEvent(EVENT_CLIP_ENDED);
        if (!*alive) return false;
        if (looping_) restartPending_ = true;
    }
    return true;
}

bool UIVAnimWidget::Render(bool force)
{
    if (!UIWidget::Render(force)) return true;
    // Keeps the division below from dividing by zero; the instance still gets the stored scale. An
    // anchor at 0.6 with scale 2 is stored as 0.3.
    const float scale = videoScale_ != 0.0f ? videoScale_ : 1.0f;
    const math::Vec2 anchor = AnchorPoint();
    instance_.position = {anchor.x / scale, anchor.y / scale};
    // Scaled about the anchor, which stays in place.
    instance_.Render(renderOffset_, videoScale_ * renderZoom_);
    for (auto& entry : *this) {
        if (entry.item) entry.item->RenderAt(renderOffset_, renderZoom_, force);
    }
    return true;
}

void UIVAnimWidget::LoadImages(bool recursive)
{
    StartVAnim(PickVAnimName(GetStateList(mouseState_)));
    instance_.Update(0.0f);
    UIWidget::LoadImages(recursive);
}

void UIVAnimWidget::ReleaseCache(bool destroy)
{
    instance_.LoadTextures();
    UIWidget::ReleaseCache(destroy);
}

void UIVAnimWidget::OnReloadResources()
{
    if (IsVisibleInTree()) {
        // Name and time are copied before SetAnimation writes to the instance, so playback can go
        // on from where it stood.
        const std::string name = instance_.animationName;
        const float time = instance_.time;
        instance_.SetAnimation(name);
        instance_.time = time;
    } else {
        instance_.SetAnimation("");
    }
    UIWidget::OnReloadResources();
}

bool UIVAnimWidget::HasStateImage(int32_t index) const { return !GetStateList(index).empty(); }

// The clone takes the lists and failed names but not the running instance; its restartPending_
// starts true, so it makes its own choice at its first shown update.
UIWidget* UIVAnimWidget::Clone()
{
    auto* clone = new UIVAnimWidget(parent_, name_);
    CopyBaseTo(clone);
    clone->renderType_ = renderType_;
    clone->failedNames_ = failedNames_;
    clone->videoScale_ = videoScale_;
    clone->looping_ = looping_;
    for (int32_t state = 0; state < 3; ++state) clone->stateLists_[state] = stateLists_[state];
    return clone;
}

} // namespace ui
