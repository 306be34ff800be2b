/*
 * Plays, measures and draws one cutscene: a list of objects owned through raw pointers, a time in
 * seconds and the screen regions the objects cover. LoadState reads settings and then objects;
 * RefreshObjects later sorts them and works out the length, on the next stepping Tick or on a
 * seek. A Tick moves the time, updates the objects, brings the mask target up to date and only
 * then deletes objects marked as deleted. Render draws in list order and relies on the mask state
 * that Tick prepared. While the editor is open, playback stands still and input goes to the editor
 * and its timeline.
 */
#include "cutscene/video.h"

#include <algorithm>
#include <cmath>

#include "audio/base_audio.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/profiler.h"
#include "core/scripthelper.h"
#include "core/timer.h"
#include "core/write_lua.h"
#include "cutscene/vid_keyframe_sequence.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "platform/mouse.h"
#include "text/font_manager.h"

namespace cutscene {

using SH = script::ScriptHelper;

namespace {

// Sounds at most this long play to their end untracked.
constexpr float kTrackedSoundLength = 3.0f;
// SetTime never goes below this upper bound, whatever the video's length.
constexpr float kMinSeekLimit = 60.0f;

// The editor's marks: the screen's outline in its half-size preview and the cross at the centre.
constexpr uint32_t kScreenOutlineColour = 0xFFFFFFFFu;
constexpr uint32_t kCentreCrossColour = 0xFFFF0000u;
// Length of one arm, so the unscaled cross spans 20 pixels.
constexpr float kCentreCrossPixels = 10.0f;
constexpr uint32_t kFrameBoundsColour = 0xFFFFFFFFu;
constexpr uint32_t kMaskRegionColour = 0x640000FFu;

constexpr int32_t kKeyP = 80;
constexpr int32_t kKeyR = 82;
constexpr int32_t kKeyX = 88;
constexpr int32_t kKeyZ = 90;

math::Vec2 ScreenSize()
{
    return math::Vec2(static_cast<float>(gfx::GetScreenWidth()), static_cast<float>(gfx::GetScreenHeight()));
}

// Without a Graphics instance the answer is no. The constructor stores the answer, so Graphics
// must exist by then for masks to work.
bool RenderTargetsSupported()
{
    Graphics* graphics = Graphics::GetInstance();
    return graphics != nullptr && graphics->AreRenderTargetsEnabled();
}

math::Vec2 Min(const math::Vec2& a, const math::Vec2& b)
{
    return math::Vec2(std::min(a.x, b.x), std::min(a.y, b.y));
}

math::Vec2 Max(const math::Vec2& a, const math::Vec2& b)
{
    return math::Vec2(std::max(a.x, b.x), std::max(a.y, b.y));
}

math::Vec2 Clamp01(const math::Vec2& v)
{
    return math::Vec2(std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f));
}

// At least lo and at most 1, per component.
math::Vec2 ClampAbove(const math::Vec2& v, const math::Vec2& lo)
{
    return math::Vec2(std::min(std::max(v.x, lo.x), 1.0f), std::min(std::max(v.y, lo.y), 1.0f));
}

// Adds the seconds since start to a profiling group when it goes out of scope.
class ProfileScope {
public:
    // Keeps the pointer, not a copy, so the group name must outlive the scope; Render passes a
    // literal.
    explicit ProfileScope(const char* group) : group_(group), start_(util::Timer::GetSeconds()) {}
    ~ProfileScope()
    {
        util::Profiler& profiler = util::Profiler::GetInstance();
        if (profiler.IsEnabled()) profiler.AddTime(group_, static_cast<float>(util::Timer::GetSeconds() - start_));
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    const char* group_;
    double start_;
};

} // namespace

// The length of 300 frames stands only until RefreshObjects counts it from the keys.
Video::Video() : renderTargetsSupported_(RenderTargetsSupported())
{
    length_ = 300;
    objects_.reserve(100);
}

Video::~Video()
{
    // The editor's brushes still point at objects: they go first.
    editor_.reset();
    timeline_.reset();
    Clear();
    ReleaseMaskTarget();
}

// Regions are in screen fractions, so (0, 0) to (1, 1) covers the whole screen.
void Video::FullScreenRegions()
{
    totalMin_ = maskMin_ = math::Vec2(0.0f, 0.0f);
    totalMax_ = maskMax_ = math::Vec2(1.0f, 1.0f);
}

// The list is swapped out first, so objects_ is empty while the destructors run and nothing they
// call can find a freed object in it.
void Video::DeleteObjects()
{
    std::vector<VidObjBase*> objects;
    objects.swap(objects_);
    for (VidObjBase* object : objects) delete object;
    for (VidObjBase* object : pendingAdditions_) delete object;
    pendingAdditions_.clear();
    for (VidObjBase* object : uiObjects_) delete object;
    uiObjects_.clear();
}

// Empties the video but keeps its settings. The selection is dropped before the objects because it
// points to one of them.
bool Video::Clear()
{
    time_ = 0.0f;
    stepAccumulator_ = 0.0f;
    FullScreenRegions();
    zoom_ = 1.0f;
    selected_ = nullptr;
    DeleteObjects();
    StopSounds();
    return true;
}

math::Vec2 Video::ToScreenPos(const math::Vec2& p) const
{
    if (absoluteRes_) return p;
    const math::Vec2 screen = ScreenSize();
    // An unknown native size (a file without settings) is taken as the screen's: a ratio of 0
    // would shrink the whole scene into the centre.
    if (screen.x <= 0.0f || screen.y <= 0.0f || nativeWidth_ <= 0 || nativeHeight_ <= 0) return p;
    // The scene keeps its pixel size. A native width of 800 on a 1600 screen gives gx = 0.5:
    // centred, x = 0 goes to 0.25 and x = 1 to 0.75, while 0.5 stays. With convertTopLeft_ the
    // corner stays instead, and x = 1 goes to 0.5.
    const float gx = static_cast<float>(nativeWidth_) / screen.x;
    const float gy = static_cast<float>(nativeHeight_) / screen.y;
    if (convertTopLeft_) return math::Vec2(p.x * gx, p.y * gy);
    return math::Vec2(p.x * gx + (1.0f - gx) * 0.5f, p.y * gy + (1.0f - gy) * 0.5f);
}

// Scales by the same ratios as ToScreenPos but adds no centring offset, since a size has no place:
// with 800 native on 1600, a width of 0.5 becomes 0.25.
math::Vec2 Video::ToScreenSize(const math::Vec2& s) const
{
    if (absoluteRes_) return s;
    const math::Vec2 screen = ScreenSize();
    if (screen.x <= 0.0f || screen.y <= 0.0f || nativeWidth_ <= 0 || nativeHeight_ <= 0) return s;
    return math::Vec2(s.x * static_cast<float>(nativeWidth_) / screen.x, s.y * static_cast<float>(nativeHeight_) / screen.y);
}

// Settings come first because the objects' keys convert their positions with the native size as
// they load. Objects are appended to those already in the list. Without a VideoSettings table the
// current settings stay.
bool Video::LoadState(lua_State* state)
{
    const script::LuaObject settings = SH::GetGlobal(state, "VideoSettings");
    if (settings.IsTable()) {
        // The loaded copies are what ResetState goes back to after the working values change, and
        // what Clone hands on.
        looping_ = loadedLooping_ = SH::GetTableBool(settings, "Looping", false);
        canSkip_ = loadedCanSkip_ = SH::GetTableBool(settings, "CanSkip", false);
        disableMask_ = loadedDisableMask_ = SH::GetTableBool(settings, "DisableMask", false);
        nativeWidth_ = SH::GetTableInt(settings, "NativeWidth", static_cast<int32_t>(gfx::GetScreenWidth()));
        nativeHeight_ = SH::GetTableInt(settings, "NativeHeight", static_cast<int32_t>(gfx::GetScreenHeight()));
        // The fallbacks are inverted: a file with neither corner gives a maximum of -1 below a
        // minimum of 1, and the test below then makes both regions full screen, the mask region
        // included. A missing mask corner takes the total region's.
        totalMin_ = SH::GetTableVec2(settings, "TotalMin", math::Vec2(1.0f, 1.0f));
        totalMax_ = SH::GetTableVec2(settings, "TotalMax", math::Vec2(-1.0f, -1.0f));
        maskMin_ = SH::GetTableVec2(settings, "MaskMin", totalMin_);
        maskMax_ = SH::GetTableVec2(settings, "MaskMax", totalMax_);
        absoluteRes_ = SH::GetTableBool(settings, "AbsoluteRes", false);
        convertTopLeft_ = SH::GetTableBool(settings, "ConvertTopLeft", false);
        containAudio_ = loadedContainAudio_ = SH::GetTableBool(settings, "ContainAudio", false);
        if (totalMax_.x < totalMin_.x || totalMax_.y < totalMin_.y) FullScreenRegions();
    }
    const script::LuaObject objects = SH::GetGlobal(state, "VideoObjects");
    if (objects.IsTable()) {
        int count = 0;
        while (static_cast<size_t>(count) <= kMaxVideoObjects && !objects.GetByIndex(count + 1).IsNil()) ++count;
        if (static_cast<size_t>(count) > kMaxVideoObjects) {
            LOG_MSG(MSG_BADDATA) << "Video " << name_ << " has more than " << kMaxVideoObjects
                                 << " objects; keeping the first " << kMaxVideoObjects;
            count = static_cast<int>(kMaxVideoObjects);
        }
        for (int i = 1; i <= count; ++i) {
            const script::LuaObject element = objects.GetByIndex(i);
            if (!element.IsTable()) continue;
            VidObjBase* object = VidObjBase::CreateFromName(SH::GetTableString(element, "Type", ""), this);
            if (object == nullptr) continue;
            object->LoadState(element);
            // Skipped entries leave no gap, because the index counts loaded objects. It keeps the
            // file order among equal ids when RefreshObjects sorts.
            object->index = static_cast<int32_t>(objects_.size());
            objects_.push_back(object);
        }
    }
    // Makes the next Tick refresh the new objects, even with a dt of 0, unless the video is
    // paused.
    ready_ = false;
    if (editor_ != nullptr) {
        // A load under the open editor (its F10, undo): the editor shows the new objects at
        // once, and nothing it held points into the old ones.
        Stop();
        FullScreenRegions();
        RefreshObjects(true, true, false);
        if (timeline_ != nullptr) timeline_->ClampScroll();
        selected_ = nullptr;
    }
    return true;
}

// Measures before writing, which seeks through the whole video frame by frame. Afterwards Stop
// cuts the callbacks, so a saved video no longer reports to its listeners. In memory the measured
// regions give way to the full screen; the file alone keeps them.
bool Video::Save(script::WriteLua& writer)
{
    GetBounds(totalMin_, totalMax_, &maskMin_, &maskMax_);
    totalMin_ = Clamp01(totalMin_);
    maskMin_ = Clamp01(maskMin_);
    totalMax_ = ClampAbove(totalMax_, totalMin_);
    maskMax_ = ClampAbove(maskMax_, maskMin_);

    writer.BeginTable("VideoSettings");
    writer.WriteInt("Looping", looping_ ? 1 : 0);
    writer.WriteInt("CanSkip", canSkip_ ? 1 : 0);
    writer.WriteInt("DisableMask", disableMask_ ? 1 : 0);
    writer.WriteUInt("NativeWidth", gfx::GetScreenWidth());
    writer.WriteUInt("NativeHeight", gfx::GetScreenHeight());
    writer.WriteVec2("TotalMin", totalMin_);
    writer.WriteVec2("TotalMax", totalMax_);
    writer.WriteVec2("MaskMin", maskMin_);
    writer.WriteVec2("MaskMax", maskMax_);
    writer.WriteInt("AbsoluteRes", absoluteRes_ ? 1 : 0);
    writer.WriteInt("ConvertTopLeft", convertTopLeft_ ? 1 : 0);
    writer.EndTable(false);
    writer.BeginTable("VideoObjects");
    for (VidObjBase* object : objects_) object->Save(writer);
    writer.EndTable(false);

    Stop();
    // Stop has just released the mask target, so the next one MaskStep creates is sized for the
    // full region.
    FullScreenRegions();
    RefreshObjects(true, true, false);
    if (timeline_ != nullptr) timeline_->ClampScroll();
    return true;
}

// Sorts by id, then by the previous index, and renumbers, so that index is the place in the list
// again. The length is the highest last key frame plus one: keys ending on frame 89 make 90
// frames. Objects without keys are neither counted nor ticked here, and with no keys at all the
// length is 0.
void Video::RefreshObjects(bool moving, bool trigger, bool seekVisuals)
{
    std::stable_sort(objects_.begin(), objects_.end(), [](const VidObjBase* a, const VidObjBase* b) {
        if (a->id != b->id) return a->id < b->id;
        if (a->index >= 0 && b->index >= 0) return a->index < b->index;
        return false;
    });
    length_ = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        VidObjBase* object = objects_[i];
        object->index = static_cast<int32_t>(i);
        if (seekVisuals) object->SeekVisual(time_);
        if (object->GetSequence().HasKeys()) {
            length_ = std::max(length_, object->GetSequence().GetKeys().back()->frame + 1);
            object->Tick(time_, moving, trigger);
        }
    }
    ready_ = true;
}

// Short frames are gathered until they reach kMinStep and are then spent as one step. Until then
// the time stands, and what runs below gets a step time of 0. With force the objects are refreshed
// at once, whatever the gathered time or the pause.
void Video::Tick(float dt, bool force)
{
    const bool moving = dt > 0.0f;
    bool step = true;
    float stepTime = 0.0f;
    // A zero or negative dt is not gathered: it steps only when forced, and then by dt itself. A
    // video that is not ready takes the other branch, where it steps at once however short dt is.
    if (ready_ && dt <= 0.0f) {
        step = force;
        stepTime = force ? dt : 0.0f;
    } else {
        const float sum = stepAccumulator_ + dt;
        stepAccumulator_ = sum;
        if (ready_ && sum < kMinStep) {
            step = false;
        } else {
            stepTime = sum;
            stepAccumulator_ = 0.0f;
        }
    }
    // Set again on each tick, so an open editor holds playback and a refresh here needs force.
    if (editor_ != nullptr) paused_ = true;
    if ((!paused_ && !ready_ && step) || force) {
        RefreshObjects(moving, moving, false);
        if (timeline_ != nullptr) timeline_->ClampScroll();
    }

    if (!sounds_.empty() && audio::Audio::Get().IsInitialised()) {
        audio::Audio& audio = audio::Audio::Get();
        // Runs backwards so that erasing an entry does not shift those still to be visited.
        for (size_t i = sounds_.size(); i-- > 0;) {
            if (!audio.IsChannelPlaying(sounds_[i])) sounds_.erase(sounds_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Taken before the time moves: MaskStep compares it with the frame afterwards to see whether
    // the picture is out of date.
    const int32_t startFrame = GetCurrentFrame();
    const float endTime = static_cast<float>(length_) * frameLength_;
    if (!objects_.empty() && editor_ == nullptr && !paused_ && step) {
        time_ += speed_ * stepTime;
        // At the end a looping video starts again at 0 and drops the overshoot; otherwise the time
        // is held at the end. The objects are ticked after this correction, so they never see a
        // time past the end here.
        if (time_ > endTime) {
            endNotification_.Fire(this);
            if (looping_) {
                ResetObjects();
            } else {
                time_ = endTime;
            }
        }
        for (VidObjBase* object : objects_) object->Tick(time_, moving, moving);
    }

    // Runs for a paused video too: the pause holds time_, while Update and PreRender still get the
    // step time.
    for (VidObjBase* object : objects_) object->Update(stepTime);
    MaskStep(startFrame, force);
    if (!measuring_) {
        for (VidObjBase* object : objects_) {
            if (object->GetVisual() != nullptr) object->GetVisual()->PreRender(stepTime);
        }
    }
    // Deletion waits until the loops above are done, so none of them meets an object freed here.
    SweepObjects();
    // The editor and its timeline run on the step time too: short frames gather for them as well.
    if (timeline_ != nullptr) timeline_->Tick(stepTime);
    if (editor_ != nullptr && !measuring_) editor_->TickEditor(stepTime);
}

// While this walks the list, AddObject sends new objects to pendingAdditions_, so a destructor
// that adds one does not grow objects_ under the loop. They join afterwards. The remaining objects
// keep their old index until the next RefreshObjects.
void Video::SweepObjects()
{
    sweeping_ = true;
    for (size_t i = objects_.size(); i-- > 0;) {
        VidObjBase* object = objects_[i];
        if (!object->IsDeleted()) continue;
        if (selected_ == object) selected_ = nullptr;
        objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
        delete object;
    }
    sweeping_ = false;
    for (VidObjBase* object : pendingAdditions_) objects_.push_back(object);
    pendingAdditions_.clear();
}

// The video owns the object from here on and deletes it. Order and length take it in at the next
// RefreshObjects. With settingUpUI_ set it goes to a separate list that Tick and Render do not
// walk.
void Video::AddObject(VidObjBase* object)
{
    if (object == nullptr) return;
    if (settingUpUI_) uiObjects_.push_back(object);
    else (sweeping_ ? pendingAdditions_ : objects_).push_back(object);
}

// Later objects are drawn over earlier ones, so a negative direction searches from the end and
// finds the topmost hit; otherwise the lowest one is returned. Null when picking is off or nothing
// is hit.
VidObjBase* Video::ObjectAtPoint(const math::Vec2& point, int32_t direction) const
{
    if (!canPick_) return nullptr;
    const auto hits = [&point](const VidObjBase* object) { return object->enabled && object->HitTest(point); };
    if (direction < 0) {
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
            if (hits(*it)) return *it;
        }
        return nullptr;
    }
    for (VidObjBase* object : objects_) {
        if (hits(object)) return object;
    }
    return nullptr;
}

// The order follows the ids, so the object trades ids with the one before it and the refresh sorts
// again. With ids 3 and 7, the object with 7 takes 3 and moves one place towards the start, where
// it is drawn earlier. The first object stays.
void Video::MoveObjectUp(VidObjBase* object)
{
    auto found = std::find(objects_.begin(), objects_.end(), object);
    if (found == objects_.end() || found == objects_.begin()) return;
    std::swap(object->id, (*std::prev(found))->id);
    RefreshObjects(true, true, false);
}

// The counterpart of MoveObjectUp: one place towards the end, drawn later and so over its former
// neighbour. The last object stays.
void Video::MoveObjectDown(VidObjBase* object)
{
    auto found = std::find(objects_.begin(), objects_.end(), object);
    if (found == objects_.end() || std::next(found) == objects_.end()) return;
    std::swap(object->id, (*std::next(found))->id);
    RefreshObjects(true, true, false);
}

namespace {

// The smallest power of two 2^k (k from 1 to 31) not below n; 0 when there is none.
uint32_t PowerOfTwoAtLeast(uint32_t n)
{
    // The smallest result is 2: 0 and 1 both give 2, and 600 gives 1024. Above 2^31 no power
    // matches.
    for (int k = 1; k <= 31; ++k) {
        const uint32_t p = 1u << k;
        if (p >= n) return p;
    }
    return 0;
}

} // namespace

// Looks for a mask object, creates the target when one is first needed, and redraws it when the
// frame has changed, force is set or it has no content yet. The maskNeeded_ it leaves behind tells
// Render to leave out the objects that the target already holds.
void Video::MaskStep(int32_t startFrame, bool force)
{
    maskNeeded_ = false;
    for (VidObjBase* object : objects_) {
        const VideoVisBase* visual = object->GetVisual();
        if (visual != nullptr && renderTargetsSupported_ && !disableMask_ && visual->IsMask()) maskNeeded_ = true;
    }
    if (maskNeeded_ && !measuring_ && maskTarget_ == nullptr) {
        const math::Vec2 screen = ScreenSize();
        // The target covers just the mask region, rounded up to powers of two. A region from 0.25
        // to 0.75 on a 1920 screen is 960 pixels wide and gets a target of 1024, so before
        // snapping maskExtent_.x is 960 / 1024 = 0.9375, the share in use.
        const auto w = static_cast<uint32_t>(std::ceil(std::max(0.0f, (maskMax_.x - maskMin_.x) * screen.x)));
        const auto h = static_cast<uint32_t>(std::ceil(std::max(0.0f, (maskMax_.y - maskMin_.y) * screen.y)));
        const uint32_t W = PowerOfTwoAtLeast(w);
        const uint32_t H = PowerOfTwoAtLeast(h);
        if (W > 0 && H > 0) {
            maskExtent_ = math::Vec2(static_cast<float>(w) / static_cast<float>(W), static_cast<float>(h) / static_cast<float>(H));
            gfx::SnapToPixel(maskExtent_);
            maskTarget_ = gfx::GetImageCache(static_cast<int32_t>(W), static_cast<int32_t>(H), 32, __FILE__, __func__, __LINE__);
        }
        // Render leaves out canMask objects while maskNeeded_ is set. Without a target to show
        // them they would vanish, so they are drawn unmasked instead.
        if (maskTarget_ == nullptr) maskNeeded_ = false;
    }
    // The target is given up here only when masking is switched off or unsupported. A video that
    // merely has no mask object at present keeps it for later.
    if (!maskNeeded_ && (disableMask_ || !renderTargetsSupported_)) ReleaseMaskTarget();
    if (!maskNeeded_ || maskTarget_ == nullptr) return;
    // The target keeps its picture until the frame changes.
    if (GetCurrentFrame() == startFrame && !force && maskTarget_->HasContent()) return;
    Graphics* graphics = Graphics::GetInstance();
    if (graphics == nullptr || !maskTarget_->BeginRender()) return;
    maskTarget_->Clear(0);
    for (VidObjBase* object : objects_) {
        const VideoVisBase* visual = object->GetVisual();
        if (visual == nullptr) continue;
        // Mask objects draw with write mask 8 and maskable ones with 7. The two share no bit, so
        // both kinds can go into one target in list order without overwriting each other's part.
        if (visual->IsMask()) {
            graphics->SetRenderMode(gfx::RM_COLORWRITE, 8);
        } else if (object->canMask) {
            graphics->SetRenderMode(gfx::RM_COLORWRITE, 7);
        } else {
            continue;
        }
        // Using the region's corner as the offset puts it at the target's origin.
        object->Render(maskMin_, 1.0f);
    }
    maskTarget_->EndRender();
    maskTarget_->SetHasContent(true);
    // Widens the write mask again; left at 7 or 8 it would restrict whatever is drawn next.
    graphics->SetRenderMode(gfx::RM_COLORWRITE, 255);
}

// The pointer must be cleared as well, since MaskStep creates a new target only when it is null.
void Video::ReleaseMaskTarget()
{
    if (maskTarget_ == nullptr) return;
    gfx::ReleaseImageCache(maskTarget_);
    maskTarget_ = nullptr;
}

// A point p lands at (p - offset) * scale, for the objects' mask quad as for the editor's marks.
// Needs a Tick beforehand, since the mask target and maskNeeded_ are only read here.
void Video::Render(const math::Vec2& offset, float scale)
{
    const ProfileScope profile("Render Video");
    renderOffset_ = offset;
    renderScale_ = scale;
    if (editor_ != nullptr) {
        dd::Manager& dd = dd::Manager::GetInstance();
        if (zoomedOut_) {
            // The half-size preview: the whole screen shows in the middle quarter.
            renderOffset_ = math::Vec2(-0.5f, -0.5f);
            renderScale_ = 0.5f;
            // The box follows from the preview values: corner 0 lands at (0 + 0.5) * 0.5 = 0.25
            // and corner 1 at (1 + 0.5) * 0.5 = 0.75.
            dd.AddBox2D(math::Vec2(0.25f, 0.25f), math::Vec2(0.75f, 0.75f), kScreenOutlineColour);
        }
        const math::Vec2 arm(kCentreCrossPixels * gfx::GetInvScreenWidth(), kCentreCrossPixels * gfx::GetInvScreenHeight());
        const auto place = [this](float x, float y) {
            return math::Vec2((x - renderOffset_.x) * renderScale_, (y - renderOffset_.y) * renderScale_);
        };
        dd.AddLine2D(place(0.5f - arm.x, 0.5f), place(0.5f + arm.x, 0.5f), kCentreCrossColour);
        dd.AddLine2D(place(0.5f, 0.5f - arm.y), place(0.5f, 0.5f + arm.y), kCentreCrossColour);
    }
    Graphics* graphics = Graphics::GetInstance();
    bool targetDrawn = false;
    for (VidObjBase* object : objects_) {
        VideoVisBase* visual = object->GetVisual();
        if (visual == nullptr) continue;
        // Without render targets nothing can be masked, so mask objects are left out and the rest
        // draw directly.
        if (!renderTargetsSupported_) {
            if (!visual->IsMask()) object->Render(renderOffset_, renderScale_);
            continue;
        }
        if (!disableMask_ && visual->IsMask() && !targetDrawn) {
            // The target stands in for the first mask object; no mask object draws itself.
            if (maskTarget_ != nullptr && graphics != nullptr) {
                maskTarget_->Bind(0);
                Vertex2D* vertices = gfx::GetScratchVertices();
                const math::Vec2 place((maskMin_.x - renderOffset_.x) * renderScale_, (maskMin_.y - renderOffset_.y) * renderScale_);
                const math::Vec2 extent((maskMax_.x - maskMin_.x) * renderScale_, (maskMax_.y - maskMin_.y) * renderScale_);
                // The texture coordinates stop at maskExtent_ because the rest of the power-of-two
                // target lies outside the region and would shrink the picture.
                const int count = gfx::BuildQuad(place, extent, math::Vec2(0.0f, 0.0f), maskExtent_, 0xFFFFFFFFu, vertices);
                graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
                targetDrawn = true;
            }
            continue;
        }
        // Later mask objects go by CanMask like the rest: inside the mask the target holds them,
        // outside it they show as they are.
        if (!disableMask_ && maskNeeded_ && object->canMask) continue;
        object->Render(renderOffset_, renderScale_);
    }
    if (graphics != nullptr) graphics->DisableStencil();
    // The editor gets the caller's offset and scale, not those of the half-size preview.
    if (editor_ != nullptr) editor_->RenderEditor(offset, scale);
    if (timeline_ != nullptr) timeline_->Render();
}

// Draws the frame counter and the region outlines. With the editor open, the selected object shows
// its own marks wherever the pointer is, the others only while enabled and under it. Passing null
// to ComputeFrameBounds leaves the mask region untouched.
void Video::DebugRender(const math::Vec2& offset, float scale)
{
    renderOffset_ = offset;
    renderScale_ = scale;
    FontManager::GetInstance().Printf(math::Vec2(0.85f, 0.0f), "FRAME %i/%i (%.2f secs)", GetCurrentFrame(), length_,
                                      static_cast<double>(time_));
    if (editor_ != nullptr) {
        if (selected_ != nullptr) selected_->DebugRender(offset, scale);
        const math::Vec2 pointer = input::Mouse::GetInstance().GetCursorPos(0);
        for (VidObjBase* object : objects_) {
            if (object != selected_ && object->enabled && object->HitTest(pointer)) object->DebugRender(offset, scale);
        }
    }
    const auto place = [&](const math::Vec2& p) {
        return math::Vec2((p.x - offset.x) * scale, (p.y - offset.y) * scale);
    };
    // The region the objects cover now: measuring keeps it only for its own length.
    ComputeFrameBounds(nullptr, nullptr);
    dd::Manager& dd = dd::Manager::GetInstance();
    dd.AddBox2D(place(frameMin_), place(frameMax_), kFrameBoundsColour);
    dd.AddBox2D(place(maskMin_), place(maskMax_), kMaskRegionColour);
}

// An open editor takes all keys, the timeline before the editor itself. Otherwise P pauses or
// resumes, R rewinds and Z toggles the preview flag.
void Video::OnKeyDown(int32_t key)
{
    if (editor_ != nullptr) {
        // X belongs to the timeline alone: it toggles the row under the pointer.
        if (key == kKeyX) {
            if (timeline_ != nullptr) timeline_->HandleInput(input::Mouse::GetInstance().GetCursorPos(0));
            return;
        }
        if (timeline_ != nullptr) timeline_->OnKeyDown(key);
        // Asked again because the timeline's handler may have closed the editor.
        if (editor_ != nullptr) editor_->EditorKeyDown(key);
        return;
    }
    switch (key) {
    case kKeyP:
        paused_ = !paused_;
        break;
    case kKeyR:
        // The objects are ticked by hand here, so the rewind shows at once, even in a paused
        // video.
        time_ = 0.0f;
        for (VidObjBase* object : objects_) object->Tick(0.0f, true, true);
        break;
    case kKeyZ:
        zoomedOut_ = !zoomedOut_;
        break;
    default:
        break;
    }
}

void Video::OnKeyUp(int32_t key)
{
    if (editor_ != nullptr) editor_->EditorKeyUp(key);
}

// NaN would pass through std::clamp unchanged, so it is turned into 0 first. A video of 10 s can
// be set to 60 s, one of 90 s to 90 s. The refresh also seeks the visuals, except during Restart,
// which resets the objects itself.
void Video::SetTime(float t)
{
    // Long videos seek to their end too: the limit is 60 s or the duration, whichever is more.
    const float limit = std::max(kMinSeekLimit, static_cast<float>(length_) * frameLength_);
    time_ = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, limit);
    RefreshObjects(true, true, !restarting_);
}

// Opening and closing both go through Stop, so the event callback and the end listeners are gone
// afterwards and must be set again. Closing frees the editor and timeline before the objects are
// refreshed.
void Video::ToggleEditor()
{
    if (editor_ != nullptr) {
        editor_.reset();
        timeline_.reset();
        Stop();
        RefreshObjects(true, true, false);
        time_ = 0.0f;
        return;
    }
    Stop();
    VideoEditorCreator& creator = VideoEditorCreator::Instance();
    editor_ = creator.CreateEditor(*this);
    // Without an editor no timeline is made, and the video simply stays stopped.
    if (editor_ == nullptr) return;
    timeline_ = creator.CreateTimeline(*this);
    if (timeline_ != nullptr) timeline_->UpdateFrameLabel();
}

// The second argument is ignored; the position comes from the mouse itself, as in the two handlers
// below.
void Video::OnMouseButton(int32_t button, int32_t)
{
    if (editor_ != nullptr) editor_->EditorMouseButton(button, input::Mouse::GetInstance().GetCursorPos(0));
}

void Video::OnMouseDown(int32_t button, int32_t)
{
    if (editor_ != nullptr) editor_->EditorMouseDown(button, input::Mouse::GetInstance().GetCursorPos(0));
}

void Video::OnMouseUp(int32_t button, int32_t)
{
    if (editor_ != nullptr) editor_->EditorMouseUp(button, input::Mouse::GetInstance().GetCursorPos(0));
}

void Video::OnMouseMove(int32_t, int32_t)
{
    const math::Vec2 pointer = input::Mouse::GetInstance().GetCursorPos(0);
    // The first move has no way behind it: a jump from the corner would resize at once.
    if (!pointerKnown_) lastPointer_ = pointer;
    if (editor_ != nullptr) editor_->EditorMouseMove(lastPointer_, pointer);
    // Kept up to date without an editor too, so the first move after opening one starts from the
    // true previous position.
    lastPointer_ = pointer;
    pointerKnown_ = true;
}

void Video::OnMouseWheel(int32_t delta, int32_t value)
{
    if (editor_ != nullptr) editor_->EditorMouseWheel(delta, value);
}

// Sounds stop before the seek, so those started by keys at time 0 are not cut off. The flag's old
// value is put back at the end, so a nested call does not clear it for the outer one.
void Video::Restart()
{
    const bool was = restarting_;
    restarting_ = true;
    stepAccumulator_ = 0.0f;
    StopSounds();
    SetTime(0.0f);
    for (VidObjBase* object : objects_) object->Reset();
    restarting_ = was;
}

// Cuts the video's ties to the outside: callback, end listeners, mask target, voices and sounds.
// The time and the pause are left as they are.
void Video::Stop()
{
    eventCallback_ = nullptr;
    eventUser_ = nullptr;
    endNotification_.Clear();
    ReleaseMaskTarget();
    for (VidObjBase* object : objects_) object->DropVoiceLink();
    StopSounds();
}

// Goes back to the loaded settings and normal speed, dropping what was changed while playing. The
// time stays, and the cleared ready_ brings a new sort and length on a later Tick.
void Video::ResetState()
{
    speed_ = 1.0f;
    stepAccumulator_ = 0.0f;
    looping_ = loadedLooping_;
    containAudio_ = loadedContainAudio_;
    canSkip_ = loadedCanSkip_;
    disableMask_ = loadedDisableMask_;
    ready_ = false;
    for (VidObjBase* object : objects_) object->ResetState();
}

// The mask target is not rebuilt here; MaskStep creates it again when a mask needs it.
void Video::ReleaseResources()
{
    ReleaseMaskTarget();
    for (VidObjBase* object : objects_) {
        if (object->GetVisual() != nullptr) object->GetVisual()->RefreshResources();
    }
}

// The short way back to 0 that looping takes. Unlike Restart, it neither stops the tracked sounds
// nor seeks.
void Video::ResetObjects()
{
    for (VidObjBase* object : objects_) object->Reset();
    time_ = 0.0f;
}

// Objects that are not clickable count only when all is set. Unlike ObjectAtPoint, this does not
// ask whether an object is enabled.
bool Video::HitTest(const math::Vec2& point, bool all)
{
    for (VidObjBase* object : objects_) {
        if ((object->canClick || all) && object->HitTest(point)) return true;
    }
    return false;
}

// The tint is multiplied in when a sequence is evaluated, so the objects are ticked again at the
// same time to take it up, with both flags off because nothing moves.
void Video::SetColor(const math::Vec4& colour)
{
    tint_ = colour;
    for (VidObjBase* object : objects_) object->Tick(time_, false, false);
}

void Video::Broadcast(const math::Vec2& offset, float scale)
{
    for (VidObjBase* object : objects_) object->Broadcast(offset, scale);
}

// Copies the loaded settings, not the working ones; ResetState on the clone puts them into effect.
// Time, callbacks, sounds, editor and UI objects are not carried over. Each object is cloned for
// the new video, and the caller owns the result.
VFXEntry* Video::Clone() const
{
    auto* video = new Video;
    video->name_ = name_;
    video->nativeWidth_ = nativeWidth_;
    video->nativeHeight_ = nativeHeight_;
    video->loadedLooping_ = loadedLooping_;
    video->loadedCanSkip_ = loadedCanSkip_;
    video->loadedDisableMask_ = loadedDisableMask_;
    video->loadedContainAudio_ = loadedContainAudio_;
    video->totalMin_ = totalMin_;
    video->totalMax_ = totalMax_;
    video->maskMin_ = maskMin_;
    video->maskMax_ = maskMax_;
    video->absoluteRes_ = absoluteRes_;
    video->convertTopLeft_ = convertTopLeft_;
    for (const VidObjBase* object : objects_) video->objects_.push_back(object->Clone(video));
    return video;
}

void Video::CallEventCallback(VidObjBase* object, const VidKey& key)
{
    if (eventCallback_ != nullptr) eventCallback_(object, key, eventUser_);
}

// The sound plays in any case; what follows only decides whether StopSounds can end it later. That
// takes containAudio_, a channel other than 0 and a length above 3 s, so a sound of exactly 3 s is
// left to run out.
void Video::PlaySound(VidObjBase* object, const VidKey& key)
{
    if (object == nullptr || key.triggerSound.empty()) return;
    audio::Audio& audio = audio::Audio::Get();
    const uint32_t channel = audio.PlaySound(key.triggerSound, 1.0f, 0.0f);
    if (!containAudio_ || channel == 0 || audio.GetChannelLength(channel) <= kTrackedSoundLength) return;
    if (std::find(sounds_.begin(), sounds_.end(), channel) == sounds_.end()) sounds_.push_back(channel);
}

// With no tracked sounds the audio system is not touched at all.
void Video::StopSounds()
{
    if (!sounds_.empty()) {
        audio::Audio& audio = audio::Audio::Get();
        for (uint32_t channel : sounds_) audio.StopChannel(channel);
    }
    sounds_.clear();
}

// ---- Screen regions --------------------------------------------------------------------------------

math::Vec2 Video::ComputeFrameBounds(math::Vec2* maskMin, math::Vec2* maskMax)
{
    // Starts inverted, so the first box replaces both corners.
    frameMin_ = math::Vec2(1.0f, 1.0f);
    frameMax_ = math::Vec2(0.0f, 0.0f);
    bool covered = false;
    for (VidObjBase* object : objects_) {
        VideoVisBase* visual = object->GetVisual();
        if (visual == nullptr) continue;
        const math::Vec2 p = object->GetScreenPos();
        const math::Vec2 d(object->drawnMax.x - object->drawnMin.x, object->drawnMax.y - object->drawnMin.y);
        const math::Vec2 g = object->GetScreenScale();
        const math::Vec2 z(g.x * object->size.x, g.y * object->size.y);
        math::Vec2 boxMin;
        math::Vec2 boxMax;
        // An object drawn larger than its nominal size on either axis takes the union of both
        // boxes.
        if (z.x < d.x || z.y < d.y) {
            boxMin = Min(object->drawnMin, p);
            boxMax = Max(object->drawnMax, math::Vec2(p.x + z.x, p.y + z.y));
        } else {
            // Otherwise the nominal box grows by half its size on each side, which leaves a
            // margin: p = 0.4 and z = 0.2 give 0.3 to 0.7.
            boxMin = math::Vec2(p.x - z.x * 0.5f, p.y - z.y * 0.5f);
            boxMax = math::Vec2(p.x + 1.5f * z.x, p.y + 1.5f * z.y);
        }
        covered = true;
        frameMin_ = Min(frameMin_, boxMin);
        frameMax_ = Max(frameMax_, boxMax);
        if (visual->IsMask()) {
            // The mask corners are widened, not set, so GetBounds can gather them over many
            // frames. The caller provides the inverted starting values.
            if (maskMin != nullptr) *maskMin = Clamp01(Min(*maskMin, boxMin));
            if (maskMax != nullptr) {
                const math::Vec2 lo = maskMin != nullptr ? *maskMin : math::Vec2(0.0f, 0.0f);
                *maskMax = ClampAbove(Max(*maskMax, boxMax), lo);
            }
        }
    }
    // Needed because an empty frame cannot be told from the corners: the clamps below turn the
    // inverted start into a region of zero size at (0, 0).
    frameCovered_ = covered;
    frameMax_ = Clamp01(frameMax_);
    frameMin_ = math::Vec2(std::min(std::max(frameMin_.x, 0.0f), frameMax_.x), std::min(std::max(frameMin_.y, 0.0f), frameMax_.y));
    return math::Vec2(frameMax_.x - frameMin_.x, frameMax_.y - frameMin_.y);
}

void Video::GetBounds(math::Vec2& min, math::Vec2& max, math::Vec2& maskMin, math::Vec2& maskMax)
{
    GetBounds(min, max, &maskMin, &maskMax);
}

// Seeks to every frame in turn and joins the boxes, so the cost grows with length times objects,
// and the seeks tick the objects as in SetTime. The mask pointers may be null. The frame corners
// and measuring_ are put back; the time returns to the start of the current frame, without any
// fraction of it.
void Video::GetBounds(math::Vec2& min, math::Vec2& max, math::Vec2* maskMin, math::Vec2* maskMax)
{
    const bool wasMeasuring = measuring_;
    measuring_ = true;
    const math::Vec2 keptMin = frameMin_;
    const math::Vec2 keptMax = frameMax_;
    const int32_t frame0 = GetCurrentFrame();
    math::Vec2 outMin(1.0f, 1.0f);
    math::Vec2 outMax(-1.0f, -1.0f);
    math::Vec2 outMaskMin(1.0f, 1.0f);
    math::Vec2 outMaskMax(-1.0f, -1.0f);
    math::Vec2* mMin = maskMin != nullptr ? &outMaskMin : nullptr;
    math::Vec2* mMax = maskMax != nullptr ? &outMaskMax : nullptr;
    // Every seek refreshes the objects and so the length as well.
    for (int32_t i = 0; i < length_; ++i) {
        SetTime(static_cast<float>(i) * frameLength_);
        ComputeFrameBounds(mMin, mMax);
        // A frame where nothing has a visual covers nothing, not the screen's corner.
        if (!frameCovered_) continue;
        outMin = Min(outMin, frameMin_);
        outMax = Max(outMax, frameMax_);
    }
    // Still inverted means that no frame had anything visible to measure, and the whole screen is
    // taken. A video without mask objects gets a full-screen mask region the same way.
    if (outMax.x < outMin.x || outMax.y < outMin.y) {
        outMin = math::Vec2(0.0f, 0.0f);
        outMax = math::Vec2(1.0f, 1.0f);
    }
    if (mMin != nullptr && mMax != nullptr && (outMaskMax.x < outMaskMin.x || outMaskMax.y < outMaskMin.y)) {
        outMaskMin = math::Vec2(0.0f, 0.0f);
        outMaskMax = math::Vec2(1.0f, 1.0f);
    }
    min = Clamp01(outMin);
    // The minimum is clamped first because it is the lower limit for the maximum; the region can
    // come out empty but not inverted.
    max = ClampAbove(outMax, min);
    if (maskMin != nullptr) *maskMin = Clamp01(outMaskMin);
    if (maskMax != nullptr) *maskMax = ClampAbove(outMaskMax, maskMin != nullptr ? *maskMin : math::Vec2(0.0f, 0.0f));
    SetTime(static_cast<float>(frame0) * frameLength_);
    frameMin_ = keptMin;
    frameMax_ = keptMax;
    measuring_ = wasMeasuring;
}

} // namespace cutscene
