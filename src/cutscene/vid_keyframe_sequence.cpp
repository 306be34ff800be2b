/*
 * Turns the Lua table of an object's keys into a sorted list and that list into baked curves, then
 * samples them by time. The methods that change the key list call Rebuild afterwards; a key edited
 * from outside needs the same call before the curves show it. Evaluate writes the sampled values
 * into an object and compares the keys current at two times to tell whether a new one was reached.
 * The video supplies position conversion, mirroring and tint, and may be null.
 */
#include "cutscene/vid_keyframe_sequence.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/lua_state.h"
#include "core/math_spline.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"

namespace cutscene {

using SH = script::ScriptHelper;

VidKeyframeSequence::VidKeyframeSequence(Video* video) : video_(video) {}

VidKeyframeSequence::~VidKeyframeSequence() = default;

namespace {

// The order matches VidEasingSlot: Easing1 is position, Easing2 rotation, Easing3 scale and
// Easing4 colour. ReadKey and Save share these names, so reordering them would swap the easings of
// existing files.
const char* const kEasingNames[4] = {"Easing1", "Easing2", "Easing3", "Easing4"};

// An entry that is not a table leaves the key as VidKey builds it, with zero scale and alpha. A
// table with missing fields gets other fallbacks: scale 1, opaque white, sort 0.
void ReadKey(const script::LuaObject& table, VidKey& key, const Video* video)
{
    if (!table.IsTable()) return;
    // Measuring a video walks every frame up to its last key: a frame far out would never end.
    const int32_t frame = SH::GetTableInt(table, "Frame", 0);
    key.frame = std::clamp(frame, -kMaxVideoKeyFrame, kMaxVideoKeyFrame);
    if (key.frame != frame) LOG_MSG(MSG_BADDATA) << "Video key at frame " << frame << " moved to " << key.frame;
    key.pos = SH::GetTableVec2(table, "Pos", math::Vec2(0.0f, 0.0f));
    // Positions are converted once, here, so the keys hold current-screen coordinates from then
    // on. The video's native size must be known by now; Video::LoadState reads its settings before
    // its objects.
    if (video != nullptr) key.pos = video->ToScreenPos(key.pos);
    const script::LuaObject scale = table.GetByName("Scale");
    if (scale.IsNumber()) {
        key.scale = math::Vec2(scale.GetFloat(), scale.GetFloat());
    } else {
        key.scale = SH::ToVec2Or(scale, math::Vec2(1.0f, 1.0f));
    }
    key.rotation = SH::GetTableFloat(table, "Rotation", 0.0f);
    key.color = SH::GetTableVec4(table, "Color", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    key.isVisible = SH::GetTableBool(table, "IsVisible", true);
    key.isAdditive = SH::GetTableBool(table, "IsAdditive", false);
    key.isFlipped = SH::GetTableBool(table, "IsFlipped", false);
    key.triggerEvent = SH::GetTableString(table, "TriggerEvent", "");
    key.triggerSound = SH::GetTableString(table, "TriggerSound", "");
    key.image = SH::GetTableString(table, "Image", "");
    key.sort = SH::GetTableInt(table, "Sort", 0);
    for (int i = 0; i < 4; ++i) {
        const std::string name = kEasingNames[i];
        key.easing[i].code = math::ParseEase(SH::GetTableString(table, name, ""));
        key.easing[i].param1 = SH::GetTableFloat(table, name + "_Param1", 0.0f);
        key.easing[i].param2 = SH::GetTableFloat(table, name + "_Param2", 0.0f);
    }
}

} // namespace

// Positions go out as held, already converted for the current screen. Video::Save writes that
// screen's size as the native one, so loading on the same screen converts by a ratio of 1 and
// leaves them unchanged.
void VidKeyframeSequence::Save(script::WriteLua& writer) const
{
    writer.BeginTable("Timeline");
    for (const auto& key : keys_) {
        writer.BeginTable(nullptr);
        writer.WriteInt("Frame", key->frame);
        writer.WriteVec2("Pos", key->pos);
        writer.WriteVec2("Scale", key->scale);
        writer.WriteFloat("Rotation", key->rotation);
        writer.WriteVec4("Color", key->color);
        writer.WriteInt("IsVisible", key->isVisible ? 1 : 0);
        writer.WriteInt("IsAdditive", key->isAdditive ? 1 : 0);
        writer.WriteInt("IsFlipped", key->isFlipped ? 1 : 0);
        writer.WriteString("TriggerEvent", key->triggerEvent);
        writer.WriteString("TriggerSound", key->triggerSound);
        writer.WriteString("Image", key->image);
        writer.WriteInt("Sort", key->sort);
        for (int i = 0; i < 4; ++i) {
            // Code 0 means no easing, so neither the name nor its two parameters are written.
            if (key->easing[i].code == 0) continue;
            const std::string name = kEasingNames[i];
            writer.WriteString(name.c_str(), math::EaseToString(key->easing[i].code, "[", "]"));
            writer.WriteFloat((name + "_Param1").c_str(), key->easing[i].param1);
            writer.WriteFloat((name + "_Param2").c_str(), key->easing[i].param2);
        }
        writer.EndTable(true);
    }
    writer.EndTable(true);
}

bool VidKeyframeSequence::LoadState(const script::LuaObject& table)
{
    keys_.clear();
    force_ = true;
    const script::LuaObject timeline = table.GetByName("Timeline");
    if (timeline.IsTable()) {
        // Counting stops at 4097, one past the limit: enough to see that the list is too long
        // without walking the rest.
        int count = 0;
        while (static_cast<size_t>(count) <= kMaxVideoKeys && !timeline.GetByIndex(count + 1).IsNil()) ++count;
        if (static_cast<size_t>(count) > kMaxVideoKeys) {
            LOG_MSG(MSG_BADDATA) << "Video object with " << count << " keys; keeping the first " << kMaxVideoKeys;
            count = static_cast<int>(kMaxVideoKeys);
        }
        keys_.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            auto key = std::make_unique<VidKey>();
            ReadKey(timeline.GetByIndex(i), *key, video_);
            keys_.push_back(std::move(key));
        }
    }
    Rebuild();
    return true;
}

// The sort is stable, so keys on one frame keep their relative order and KeyAtOrBefore picks the
// last of them. With no keys only the duration is set, to 1, which keeps Progress from dividing by
// zero.
void VidKeyframeSequence::Rebuild()
{
    std::stable_sort(keys_.begin(), keys_.end(), [](const auto& a, const auto& b) { return a->frame < b->frame; });
    if (keys_.empty()) {
        duration_ = 1.0f;
        return;
    }
    for (math::CurveTable& curve : curves_) curve.Clear();
    const VidKey& first = *keys_.front();
    const VidKey& last = *keys_.back();
    // Keys that all stand on one frame span no time: they evaluate as the last of them.
    if (keys_.size() >= 2 && last.frame != first.frame) {
        start_ = static_cast<float>(first.frame) * kFrameLength;
        end_ = static_cast<float>(last.frame) * kFrameLength;
        duration_ = end_ - start_;
        for (const auto& key : keys_) {
            // Curve positions run from 0 at the first key to 1 at the last. With keys on frames
            // 30, 60 and 90 the start is about 1 s and the duration about 2 s, so the middle key
            // lands at 0.5.
            const float u = (static_cast<float>(key->frame) * kFrameLength - start_) / duration_;
            curves_[kPosX].AddKey(key->pos.x, u, key->easing[kEasePosition]);
            curves_[kPosY].AddKey(key->pos.y, u, key->easing[kEasePosition]);
            curves_[kScaleX].AddKey(key->scale.x, u, key->easing[kEaseScale]);
            curves_[kScaleY].AddKey(key->scale.y, u, key->easing[kEaseScale]);
            curves_[kRotation].AddKey(key->rotation, u, key->easing[kEaseRotation]);
            curves_[kRed].AddKey(key->color.x, u, key->easing[kEaseColour]);
            curves_[kGreen].AddKey(key->color.y, u, key->easing[kEaseColour]);
            curves_[kBlue].AddKey(key->color.z, u, key->easing[kEaseColour]);
            curves_[kAlpha].AddKey(key->color.w, u, key->easing[kEaseColour]);
        }
    } else {
        if (keys_.size() >= 2) start_ = end_ = static_cast<float>(first.frame) * kFrameLength;
        duration_ = 1.0f;
        const VidKey& key = last;
        curves_[kPosX].AddKey(key.pos.x, 0.0f);
        curves_[kPosY].AddKey(key.pos.y, 0.0f);
        curves_[kScaleX].AddKey(key.scale.x, 0.0f);
        curves_[kScaleY].AddKey(key.scale.y, 0.0f);
        curves_[kRotation].AddKey(key.rotation, 0.0f);
        curves_[kRed].AddKey(key.color.x, 0.0f);
        curves_[kGreen].AddKey(key.color.y, 0.0f);
        curves_[kBlue].AddKey(key.color.z, 0.0f);
        curves_[kAlpha].AddKey(key.color.w, 0.0f);
    }
    for (math::CurveTable& curve : curves_) curve.Bake(false);
}

// The key must come from new and must not be in a list already, since a unique_ptr will delete it.
// The sort in Rebuild puts it in place, after keys that share its frame.
void VidKeyframeSequence::AddKey(VidKey* key)
{
    if (key == nullptr) return;
    keys_.emplace_back(key);
    Rebuild();
}

// Matches by address. Erasing deletes the key, so the caller's pointer is dead once this returns
// true.
bool VidKeyframeSequence::RemoveKey(VidKey* key)
{
    auto found = std::find_if(keys_.begin(), keys_.end(), [key](const auto& k) { return k.get() == key; });
    if (found == keys_.end()) return false;
    keys_.erase(found);
    Rebuild();
    return true;
}

// Keeps the last match in the sorted list: with keys on 0, 10, 10 and 20, frame 15 gives the
// second key on 10. Null when the frame lies before the first key.
VidKey* VidKeyframeSequence::KeyAtOrBefore(int32_t frame) const
{
    VidKey* result = nullptr;
    for (const auto& key : keys_) {
        if (key->frame <= frame) result = key.get();
    }
    return result;
}

VidKey* VidKeyframeSequence::KeyAfter(int32_t frame) const
{
    for (const auto& key : keys_) {
        if (key->frame > frame) return key.get();
    }
    return nullptr;
}

// Copies each key, so the two sequences share none. The source must be a different object, because
// the own list is emptied first. The video pointer stays as it was.
void VidKeyframeSequence::CopyFrom(const VidKeyframeSequence& other)
{
    keys_.clear();
    for (const auto& key : other.keys_) keys_.push_back(std::make_unique<VidKey>(*key));
    splineMode_ = other.splineMode_;
    Rebuild();
    force_ = true;
}

const VidKey* VidKeyframeSequence::CurrentKey(float x, bool& after) const
{
    after = false;
    if (keys_.empty()) return nullptr;
    const float frames = x / kFrameLength;
    // Far outside the grid the frame saturates instead of overflowing.
    const int32_t f = frames >= 2.0e9f ? INT32_MAX : (frames <= -2.0e9f ? INT32_MIN : static_cast<int32_t>(frames));
    if (f <= keys_.front()->frame) return keys_.front().get();
    after = true;
    return KeyAtOrBefore(f);
}

// Reaching the first key needs the two flags, since CurrentKey gives that key on both sides of it.
// With a first key on frame 10, going from frame 5 to 11 finds it twice, but ap is false and ac
// true, so it is reported; from 11 to 12 both are true and the answer is null. Keys jumped over
// between tp and t are not reported.
const VidKey* VidKeyframeSequence::Evaluate(float tp, float t, VidObjBase* object, bool& entered)
{
    entered = false;
    if (keys_.empty()) return nullptr;
    if (object != nullptr) {
        object->colour = EvaluateColour(t);
        object->position = EvaluatePosition(t);
        object->rotation = curves_[kRotation].Sample(Progress(t));
        object->scale = EvaluateScale(t);
    }
    bool ap = false;
    bool ac = false;
    const VidKey* kp = CurrentKey(tp, ap);
    const VidKey* kc = CurrentKey(t, ac);
    entered = ac;
    // Works once: the first evaluation after a load or copy hands out the current key even though
    // nothing changed between the two times.
    if (force_) {
        force_ = false;
        return kc;
    }
    if (kp == kc && (ap || !ac)) return nullptr;
    return kc;
}

// Mode 2 closes the path by wrapping; otherwise the end points are held. With 4 keys, index 5
// gives key 1 and -1 gives key 3 in mode 2, but keys 3 and 0 otherwise. Needs at least one key.
const math::Vec2& VidKeyframeSequence::SplinePoint(int32_t i) const
{
    const auto n = static_cast<int32_t>(keys_.size());
    if (i >= n) i = splineMode_ == 2 ? i % n : n - 1;
    if (i < 0) i = (splineMode_ == 2 && i + n >= 0) ? i + n : 0;
    return keys_[static_cast<size_t>(i)]->pos;
}

// The spline gives each key an equal share of the progress, whatever its frame; below three keys
// the curves are used. With 4 keys and u = 0.625, s is 2.5: halfway from key 2 to key 3, counted
// from 0.
math::Vec2 VidKeyframeSequence::EvaluatePosition(float t) const
{
    if (keys_.empty()) return math::Vec2(0.0f, 0.0f);
    const float u = Progress(t);
    math::Vec2 position;
    if ((splineMode_ == 1 || splineMode_ == 2) && keys_.size() >= 3) {
        const auto n = static_cast<int32_t>(keys_.size());
        const float s = static_cast<float>(n) * u;
        // Converting a float outside the int32_t range is undefined; a limit of 2e9 also leaves
        // room for l + 2.
        const float clamped = std::clamp(s, -2.0e9f, 2.0e9f);
        const auto l = static_cast<int32_t>(clamped);
        float f = s - static_cast<float>(l);
        if (l >= 0 && l < n) {
            const math::CurveEasing& easing = keys_[static_cast<size_t>(l)]->easing[kEasePosition];
            if (easing.code != 0) f = math::Ease(easing.code, f, easing.param1, easing.param2);
        }
        position = math::SplineSegmentPoint(0, SplinePoint(l - 1), SplinePoint(l), SplinePoint(l + 1), SplinePoint(l + 2), f);
    } else {
        position = math::Vec2(curves_[kPosX].Sample(u), curves_[kPosY].Sample(u));
    }
    // Mirroring is applied to the result, so the keys stay as loaded: x = 0.2 becomes 0.8.
    if (video_ != nullptr && video_->IsMirrored()) position.x = 1.0f - position.x;
    return position;
}

math::Vec2 VidKeyframeSequence::EvaluateScale(float t) const
{
    const float u = Progress(t);
    return math::Vec2(curves_[kScaleX].Sample(u), curves_[kScaleY].Sample(u));
}

uint32_t VidKeyframeSequence::EvaluateColour(float t) const
{
    const float u = Progress(t);
    const math::Vec4 tint = video_ != nullptr ? video_->GetColor() : math::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    return num::MakeColorARGB(curves_[kRed].Sample(u) * tint.x, curves_[kGreen].Sample(u) * tint.y,
                              curves_[kBlue].Sample(u) * tint.z, curves_[kAlpha].Sample(u) * tint.w);
}

} // namespace cutscene
