/*
 * Holds at most one video borrowed from the cutscene entry cache and swaps it as the mouse state
 * or the random set asks. Load reads one name per state, and LoadVideo turns a state into a held
 * video, giving the old one back first. Update reloads when the wanted and held names differ,
 * ticks the video, reports its end once and then counts down delay_ before SetVideo puts a random
 * name of the set into all states. Render turns the placement flags into an offset. Events fired
 * on the way may delete the widget, so Load and Update test the alive flag after them.
 */
#include "ui/ui_video.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/file_io.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "cutscene/vfx_entry_cache.h"
#include "cutscene/video.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;

constexpr const char* kStateKeys[UIVideoWidget::kStateCount] = {"Video", "VideoMouseOver", "VideoMouseClick"};

// The name a video is known by: no folder, no extension, so "intro" and "cutscenes/intro.lua"
// are the same video.
std::string VideoBaseName(const std::string& name)
{
    // Empty stays empty, so "no video wanted" equals "no video held" in Update.
    return name.empty() ? std::string() : util::GetBaseName(name);
}

} // namespace

UIVideoWidget::UIVideoWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_VIDEO;
}

// The video belongs to the cache: it has to be given back, not deleted.
UIVideoWidget::~UIVideoWidget()
{
    ReleaseVideo();
}

// A mouse state outside the three slots counts as 0, so the result can index names_ directly.
int32_t UIVideoWidget::CurrentState() const
{
    const int32_t state = GetMouseState();
    return state < 0 || state >= kStateCount ? 0 : state;
}

void UIVideoWidget::ReleaseVideo()
{
    if (video_ == nullptr) return;
    cutscene::VFXEntryCache::Instance().ReleaseEntry(video_);
    video_ = nullptr;
}

bool UIVideoWidget::Load(const script::LuaObject& table)
{
    const Alive alive = GetAliveFlag();
    UIWidget::Load(table);
    if (!*alive) return false;
    // A missing hover or click name repeats the normal one. With only Video = "intro", all three
    // slots hold "intro" and moving the mouse over does not restart it.
    names_[0] = SH::GetTableString(table, kStateKeys[0], "");
    names_[1] = SH::GetTableString(table, kStateKeys[1], names_[0]);
    names_[2] = SH::GetTableString(table, kStateKeys[2], names_[0]);
    looping_ = SH::GetTableBool(table, "Looping", true);
    renderAtPos_ = SH::GetTableBool(table, "RenderAtPos", false);
    renderAtCenterPos_ = SH::GetTableBool(table, "RenderAtCenterPos", false);
    renderAtRefPos_ = SH::GetTableBool(table, "RenderAtRefPos", false);
    renderUsingCenter_ = SH::GetTableBool(table, "RenderUsingCenter", false);
    videoScale_ = SH::GetTableFloat(table, "VideoScale", 1.0f);
    if (renderAtRefPos_) refPos_ = SH::GetTableVec2(table, "RefPos", math::Vec2(0.0f, 0.0f));
    animSet_.clear();
    const script::LuaObject set = table.GetByName("AnimSet");
    if (set.IsTable()) {
        // Reads from index 1 up to the first nil; entries that are not strings are passed over.
        for (int i = 1;; ++i) {
            const script::LuaObject entry = set.GetByIndex(i);
            if (entry.IsNil()) break;
            if (entry.IsString()) animSet_.push_back(entry.GetString());
        }
    }
    // The next name is drawn only after the held video has finished, so a set turns looping off
    // whatever the table says.
    if (!animSet_.empty()) looping_ = false;
    const float delay = SH::GetTableFloat(table, "SetDelay", 0.0f);
    delay_.duration = delay;
    delay_.remaining = delay;
    LoadVideo(0);
    // LoadVideo fires EVENT_CLIP_STARTED, and its handler may delete the widget.
    if (!*alive) return false;
    if (video_ != nullptr) video_->SetLooping(looping_);
    return true;
}

bool UIVideoWidget::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    for (int32_t i = 0; i < kStateCount; ++i) {
        if (!names_[static_cast<size_t>(i)].empty()) writer.WriteString(kStateKeys[i], names_[static_cast<size_t>(i)]);
    }
    if (!looping_) writer.WriteInt("Looping", 0);
    if (delay_.duration > 0.00001f) writer.WriteFloat("SetDelay", delay_.duration);
    if (videoScale_ < 0.99999f || videoScale_ > 1.00001f) writer.WriteFloat("VideoScale", videoScale_);
    writer.BeginTable("AnimSet");
    for (const std::string& name : animSet_) writer.PrintfIndented("%s,", script::WriteLua::QuoteString(name).c_str());
    writer.EndTable(true);
    if (renderAtPos_) writer.WriteInt("RenderAtPos", 1);
    if (renderAtCenterPos_) writer.WriteInt("RenderAtCenterPos", 1);
    if (renderUsingCenter_) writer.WriteInt("RenderUsingCenter", 1);
    if (renderAtRefPos_) {
        writer.WriteInt("RenderAtRefPos", 1);
        writer.WriteVec2("RefPos", refPos_);
    }
    return true;
}

// The held video goes back even when nothing replaces it: a state out of range, an empty name or
// an earlier failure leaves video_ null. The event is fired last because its handler may delete
// the widget.
void UIVideoWidget::LoadVideo(int32_t state)
{
    ReleaseVideo();
    if (state < 0 || state >= kStateCount) return;
    const auto index = static_cast<size_t>(state);
    if (names_[index].empty() || loadFailed_[index]) return;
    cutscene::VFXEntry* entry = cutscene::VFXEntryCache::Instance().GetEntry("video", names_[index]);
    // The cast gives null for a null entry too, so a missing entry and one of another kind both
    // end in the branch below.
    auto* video = dynamic_cast<cutscene::Video*>(entry);
    if (video == nullptr) {
        // An entry of another kind is not ours to keep.
        if (entry != nullptr) cutscene::VFXEntryCache::Instance().ReleaseEntry(entry);
        // Without this mark Update would ask the cache again on every shown frame, since an empty
        // held name never equals the wanted one.
        loadFailed_[index] = true;
        return;
    }
    video_ = video;
    video_->SetLooping(looping_);
    FireEvent(EVENT_CLIP_STARTED);
}

void UIVideoWidget::SetVideo(const std::string& name)
{
    for (int32_t i = 0; i < kStateCount; ++i) {
        const auto index = static_cast<size_t>(i);
        // A name that differs only in case counts as the same: no reload, and its failure mark
        // stays.
        if (num::EqualsNoCase(names_[index], name)) continue;
        names_[index] = name;
        loadFailed_[index] = false;
        // Only the current state's video is fetched now; the others wait until Update finds their
        // state current.
        if (i == CurrentState()) LoadVideo(i);
    }
}

void UIVideoWidget::StopVideo()
{
    if (video_ != nullptr) video_->Stop();
}

// A video of length 0 counts as finished from the start.
bool UIVideoWidget::IsFinished(const cutscene::Video& video)
{
    return video.GetCurrentFrame() >= video.GetLength();
}

bool UIVideoWidget::Update(float dt)
{
    const Alive alive = GetAliveFlag();
    if (IsVisibleInTree()) {
        const int32_t state = CurrentState();
        const std::string& wanted = names_[static_cast<size_t>(state)];
        const std::string held = video_ != nullptr ? video_->GetName() : std::string();
        // With the names of states 1 and 2 both empty, hovering or clicking leaves the held video
        // alone.
        if (VideoBaseName(wanted) != VideoBaseName(held) && (state == 0 || !names_[1].empty() || !names_[2].empty())) {
            LoadVideo(state);
            if (!*alive) return false;
        }
    }
    UIWidget::Update(dt);
    if (!*alive) return false;
    if (!active_ || !visible_) return false;
    if (!IsActiveAndVisibleInTree()) return false;  // every ancestor, not just the parent
    if (video_ != nullptr) {
        // Remembered before the tick, so the end is reported on the one frame that reaches it.
        const bool wasFinished = IsFinished(*video_);
        video_->Tick(dt, false);
        if (!wasFinished && IsFinished(*video_)) {
            FireEvent(EVENT_CLIP_ENDED);
            if (!*alive) return false;
        }
        // Tested again because the handler may have taken the video away. While one is running,
        // the set's delay does not count.
        if (video_ != nullptr && !IsFinished(*video_)) return true;
    }
    if (animSet_.empty()) return true;
    delay_.Tick(dt);
    // The draw comes only once remaining is below 0; exactly 0 waits for another call.
    if (delay_.remaining >= 0.0f) return true;
    delay_.remaining = delay_.duration;
    SetVideo(animSet_[static_cast<size_t>(std::rand()) % animSet_.size()]);
    if (!*alive) return false;
    if (video_ != nullptr) video_->SetLooping(false);
    return true;
}

bool UIVideoWidget::Render(bool force)
{
    if (!UIWidget::Render(force)) return true;
    if (video_ != nullptr) {
        // This flag wins over the three below. A widget at (0.1, 0.3) with size (0.2, 0.2) has its
        // centre at (0.2, 0.4), so the offset from the screen's middle is (-0.3, -0.1).
        if (renderUsingCenter_) {
            const math::Vec2 centre(screenPos_.x + size_.x * 0.5f, screenPos_.y + size_.y * 0.5f);
            video_->SetPlacementOffset(math::Vec2(centre.x - 0.5f, centre.y - 0.5f));
            video_->SetZoom(videoScale_ * renderZoom_);
            video_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        } else {
            // Clears a placement offset set earlier by the branch above.
            video_->SetPlacementOffset(math::Vec2(0.0f, 0.0f));
            math::Vec2 offset(0.0f, 0.0f);
            // The first flag set wins: reference point, position, then centre. For the same widget
            // at (0.1, 0.3) the centre case gives (0.3, 0.1); with no flag only the render offset
            // applies.
            if (renderAtRefPos_) {
                offset = math::Vec2(refPos_.x - screenPos_.x, refPos_.y - screenPos_.y);
            } else if (renderAtPos_) {
                offset = math::Vec2(-screenPos_.x, -screenPos_.y);
            } else if (renderAtCenterPos_) {
                offset = math::Vec2(0.5f - screenPos_.x - size_.x * 0.5f, 0.5f - screenPos_.y - size_.y * 0.5f);
            }
            video_->Render(math::Vec2(offset.x + renderOffset_.x, offset.y + renderOffset_.y), videoScale_ * renderZoom_);
        }
    }
    for (auto& entry : *this) {
        if (entry.item) entry.item->RenderAt(renderOffset_, renderZoom_, force);
    }
    return true;
}

void UIVideoWidget::LoadImages(bool recursive)
{
    // A video already held is left as it is, so it does not start over.
    if (video_ == nullptr) {
        LoadVideo(CurrentState());
        if (video_ != nullptr) video_->Tick(0.0f, false);
    }
    UIWidget::LoadImages(recursive);
}

void UIVideoWidget::ReleaseCache(bool destroy)
{
    // The video is stopped but stays borrowed, so video_ remains valid.
    StopVideo();
    UIWidget::ReleaseCache(destroy);
}

void UIVideoWidget::OnReloadResources()
{
    if (video_ != nullptr) {
        if (IsVisibleInTree()) {
            // Read before LoadVideo gives the old video back. Frame 45 with a frame length of 0.04
            // resumes at time 1.8.
            const float frameLength = video_->GetFrameLength();
            const int32_t frame = video_->GetCurrentFrame();
            LoadVideo(CurrentState());
            if (video_ != nullptr) video_->SetTime(frameLength * static_cast<float>(frame));
        } else {
            ReleaseVideo();
        }
    }
    UIWidget::OnReloadResources();
}

bool UIVideoWidget::HasStateImage(int32_t index) const
{
    return index >= 0 && index < kStateCount && !names_[static_cast<size_t>(index)].empty();
}

// The clone borrows no video here; its own Update fetches one. Its delay starts at the full
// duration, not at what is left of this one's.
UIWidget* UIVideoWidget::Clone()
{
    auto* clone = new UIVideoWidget(parent_, name_);
    CopyBaseTo(clone);
    clone->renderAtPos_ = renderAtPos_;
    clone->renderAtRefPos_ = renderAtRefPos_;
    clone->renderAtCenterPos_ = renderAtCenterPos_;
    clone->renderUsingCenter_ = renderUsingCenter_;
    clone->refPos_ = refPos_;
    clone->animSet_ = animSet_;
    clone->delay_.duration = delay_.duration;
    clone->delay_.remaining = delay_.duration;
    clone->names_ = names_;
    clone->loadFailed_ = loadFailed_;
    clone->looping_ = looping_;
    clone->videoScale_ = videoScale_;
    return clone;
}

} // namespace ui
