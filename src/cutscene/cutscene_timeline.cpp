/*
 * Stores animated properties as sparse keys and turns them into a value for any frame. Edits
 * change only the key list and set a dirty flag; the next read sorts the keys, refreshes the first
 * and last frame and, for numeric types, bakes one curve per component. Curves run over positions
 * relative to the first and last key, not over raw frames. The set finds a timeline by name,
 * checks its type code and only then casts it to the concrete class. Timelines must be added
 * before a load or a clone, since both only fill existing ones.
 */
#include "cutscene/cutscene_timeline.h"

#include <algorithm>
#include <limits>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"

namespace cutscene {

using script::LuaObject;
using script::ScriptHelper;

// The caller gets a mutable reference to the one shared value. Positions are scaled while they are
// read, so a change here affects later loads only.
UINativeSize& GetUINativeSize()
{
    static UINativeSize size;
    return size;
}

math::Vec2 ScaleFromNativeSize(const math::Vec2& value)
{
    const UINativeSize& native = GetUINativeSize();
    const float width = static_cast<float>(gfx::GetScreenWidth());
    const float height = static_cast<float>(gfx::GetScreenHeight());
    // Before the screen exists there is nothing to scale to.
    const float sx = width > 0.0f ? native.width / width : 1.0f;
    const float sy = height > 0.0f ? native.height / height : 1.0f;
    // Each axis has its own factor, so a screen with another aspect ratio stretches positions
    // instead of keeping their proportions.
    return {value.x * sx, value.y * sy};
}

namespace {

// Frames come from files and editors: sums and differences are taken in 64 bits.
float FramePosition(int32_t frame, int32_t first, int32_t last)
{
    // Maps first to 0 and last to 1: with keys from 10 to 30, frame 15 gives 5 / 20 = 0.25. Frames
    // outside the keys give positions below 0 or above 1.
    const int64_t range = static_cast<int64_t>(last) - first;
    // A single key makes first and last equal; this avoids dividing by zero and puts the key at
    // the start of the curve.
    if (range == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(static_cast<int64_t>(frame) - first) / static_cast<double>(range));
}

// Saturates instead of wrapping: 2147483000 shifted by 1000 becomes 2147483647, not a negative
// frame.
int32_t ClampFrame(int64_t frame)
{
    return static_cast<int32_t>(std::clamp<int64_t>(frame, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// These overloads let the curve template treat a float and a vector alike. The index is ignored
// for a float, and the last component catches every index not listed.
float Component(const float& v, int) { return v; }
float Component(const math::Vec2& v, int i) { return i == 0 ? v.x : v.y; }
float Component(const math::Vec4& v, int i)
{
    switch (i) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: return v.w;
    }
}
void SetComponent(float& v, int, float c) { v = c; }
void SetComponent(math::Vec2& v, int i, float c) { (i == 0 ? v.x : v.y) = c; }
void SetComponent(math::Vec4& v, int i, float c)
{
    switch (i) {
    case 0: v.x = c; break;
    case 1: v.y = c; break;
    case 2: v.z = c; break;
    default: v.w = c; break;
    }
}

void WriteValue(script::WriteLua& writer, const char* key, float v) { writer.WriteFloat(key, v); }
void WriteValue(script::WriteLua& writer, const char* key, const math::Vec2& v) { writer.WriteVec2(key, v); }
void WriteValue(script::WriteLua& writer, const char* key, const math::Vec4& v) { writer.WriteVec4(key, v); }
void WriteValue(script::WriteLua& writer, const char* key, const std::string& v) { writer.WriteString(key, v); }

// The type of the default picks the overload. Only Vec2 values are treated as screen positions and
// scaled; floats and Vec4 values are taken as stored.
float ReadValue(const LuaObject& t, const float& def) { return ScriptHelper::GetTableFloat(t, "Value", def); }
math::Vec2 ReadValue(const LuaObject& t, const math::Vec2& def)
{
    return ScaleFromNativeSize(ScriptHelper::GetTableVec2(t, "Value", def));
}
math::Vec4 ReadValue(const LuaObject& t, const math::Vec4& def) { return ScriptHelper::GetTableVec4(t, "Value", def); }

} // namespace

// ---- TimelineAbstractBase --------------------------------------------------------------------

TimelineAbstractBase::~TimelineAbstractBase() = default;

void TimelineAbstractBase::ShiftKeys(int32_t delta)
{
    std::vector<int32_t> frames;
    GetKeyFrames(-1, -1, frames);
    // The frames were collected beforehand, from the last key to the first. With a positive delta
    // each key therefore enters a frame its later neighbour has already left: 10 and 20 shifted by
    // 10 become 20 and 30. Walking upwards, 10 would find 20 taken and stay.
    for (int32_t f : frames) MoveKey(f, ClampFrame(std::max<int64_t>(0, static_cast<int64_t>(f) + delta)));
    dirty_ = true;
}

void TimelineAbstractBase::SetName(const std::string& name)
{
    name_ = name;
    // CloneTimeline compares this hash, so timelines whose names differ only in case count as
    // having the same name.
    nameHash_ = name.empty() ? -1 : static_cast<int32_t>(num::HashName(name, true));
}

// ---- TimelineKeyAbstract ---------------------------------------------------------------------

template <class T>
int32_t TimelineKeyAbstract<T>::FindKey(int32_t frame) const
{
    // A linear scan, because keys added or moved since the last sort may be out of order and a
    // binary search could miss them.
    for (size_t i = keys_.size(); i-- > 0;) {
        if (keys_[i].frame == frame) return static_cast<int32_t>(i);
    }
    return -1;
}

template <class T>
void TimelineKeyAbstract<T>::GetKeyFrames(int32_t from, int32_t to, std::vector<int32_t>& out)
{
    // Sorts pending edits first, which gives the descending order ShiftKeys relies on. Frames are
    // appended to out, whose earlier content stays: keys 10, 20, 30 with from 15 and to -1 add 30,
    // then 20.
    if (dirty_) Rebake();
    for (size_t i = keys_.size(); i-- > 0;) {
        const int32_t f = keys_[i].frame;
        if (from >= 0 && f < from) continue;
        if (to >= 0 && f > to) continue;
        out.push_back(f);
    }
}

template <class T>
bool TimelineKeyAbstract<T>::MoveKey(int32_t oldFrame, int32_t newFrame)
{
    if (oldFrame == newFrame || HasKeyAt(newFrame)) return false;
    // Without a key at the old frame nothing moves, but the target frame is free: answered true.
    const int32_t index = FindKey(oldFrame);
    // Only the frame changes; value and easing travel with the key. Its place in the vector may
    // now be wrong until the next sort, hence the dirty flag.
    if (index >= 0) keys_[static_cast<size_t>(index)].frame = newFrame;
    dirty_ = true;
    return true;
}

template <class T>
void TimelineKeyAbstract<T>::RemoveKeyAt(int32_t index)
{
    if (!keys_.empty()) {
        // The index is a position in storage, which matches frame order only when no edit is
        // pending; a key just appended by SetKey is still at the end.
        if (index < 0 || static_cast<size_t>(index) >= keys_.size()) keys_.pop_back();
        else keys_.erase(keys_.begin() + index);
    }
    dirty_ = true;
}

template <class T>
int32_t TimelineKeyAbstract<T>::RemoveKey(int32_t frame)
{
    const int32_t index = FindKey(frame);
    if (index >= 0) keys_.erase(keys_.begin() + index);
    dirty_ = true;
    return index;
}

template <class T>
void TimelineKeyAbstract<T>::Save(script::WriteLua& writer)
{
    writer.WriteString("Name", name_);
    writer.WriteInt("Type", typeCode_);
    WriteValue(writer, "Default", default_);
    writer.BeginTable("Values");
    for (const Key& key : keys_) {
        writer.BeginTable(nullptr);
        writer.WriteInt("Frame", key.frame);
        WriteValue(writer, "Value", key.value);
        // A key without easing is written with frame and value only, and AddKeyFromLua fills in
        // its defaults for the absent fields.
        if (key.easing > 0) {
            writer.WriteString("Easing", math::EaseToString(key.easing));
            writer.WriteFloat("EasingParam1", key.easingParam1);
            writer.WriteFloat("EasingParam2", key.easingParam2);
        }
        writer.EndTable();
    }
    writer.EndTable();
}

template <class T>
void TimelineKeyAbstract<T>::Load(const LuaObject& table)
{
    SetName(ScriptHelper::GetTableString(table, "Name", ""));
    const LuaObject values = table.GetByName("Values");
    if (!values.IsTable()) return;
    // Lua arrays count from 1 and the first nil ends the list; an entry that is not a table is
    // skipped. Keys already present are kept, except that an entry on the same frame replaces the
    // value and, in numeric timelines, the easing.
    for (int i = 1;; ++i) {
        const LuaObject entry = values.GetByIndex(i);
        if (entry.IsNil()) break;
        if (entry.IsTable()) AddKeyFromLua(entry);
    }
}

template <class T>
void TimelineKeyAbstract<T>::ClearKeys()
{
    keys_.clear();
    dirty_ = true;
}

template <class T>
void TimelineKeyAbstract<T>::SortKeys()
{
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
    if (keys_.empty()) {
        // These values let an empty timeline take part in UpdateFrameRange without lowering its
        // minimum or raising its maximum. The dirty flag is left alone: sorting does not bake the
        // curves, so a later Evaluate must still do so.
        firstFrame_ = kNoKeysFirstFrame;
        lastFrame_ = 0;
    } else {
        firstFrame_ = keys_.front().frame;
        lastFrame_ = keys_.back().frame;
    }
}

template <class T>
void TimelineKeyAbstract<T>::SetKey(int32_t frame, const T& value)
{
    const int32_t index = FindKey(frame);
    if (index >= 0) {
        keys_[static_cast<size_t>(index)].value = value;
    } else {
        Key key;
        key.frame = frame;
        key.value = value;
        // Appended without sorting, so the stored first and last frame remain those of the
        // previous sort until the next one. Looking for an existing key first keeps at most one
        // key per frame.
        keys_.push_back(key);
    }
    dirty_ = true;
}

template <class T>
bool TimelineKeyAbstract<T>::KeyEasingAt(int32_t frame, math::CurveEasing& out) const
{
    const int32_t index = FindKey(frame);
    if (index < 0) return false;
    const Key& key = keys_[static_cast<size_t>(index)];
    out = {key.easing, key.easingParam1, key.easingParam2};
    return true;
}

template <class T>
bool TimelineKeyAbstract<T>::SetKeyEasingAt(int32_t frame, const math::CurveEasing& easing)
{
    const int32_t index = FindKey(frame);
    if (index < 0) return false;
    Key& key = keys_[static_cast<size_t>(index)];
    key.easing = easing.code;
    key.easingParam1 = easing.param1;
    key.easingParam2 = easing.param2;
    dirty_ = true;
    return true;
}

// ---- Numeric timelines -----------------------------------------------------------------------

template <class T, int N>
void TimelineCurveKey<T, N>::Rebake()
{
    // Must come before the loop: the positions are computed from the first and last frame that
    // sorting sets. Moving an end key therefore shifts the position of the others, which is why
    // all curves are rebuilt.
    this->SortKeys();
    for (math::CurveTable& curve : curves_) curve.Clear();
    for (const auto& key : this->keys_) {
        const float position = FramePosition(key.frame, this->firstFrame_, this->lastFrame_);
        const math::CurveEasing easing{key.easing, key.easingParam1, key.easingParam2};
        // All components share the key's position and easing; only the value differs from curve to
        // curve.
        for (int c = 0; c < N; ++c) curves_[c].AddKey(Component(key.value, c), position, easing);
    }
    for (math::CurveTable& curve : curves_) curve.Bake(false);
    this->dirty_ = false;
}

template <class T, int N>
T TimelineCurveKey<T, N>::Evaluate(int32_t frame)
{
    if (this->dirty_) Rebake();
    // Uses the same mapping as Rebake, so a key's frame lands exactly on the position its key was
    // added at. After an edit, the first call also pays for the bake.
    const float x = FramePosition(frame, this->firstFrame_, this->lastFrame_);
    T out{};
    for (int c = 0; c < N; ++c) SetComponent(out, c, curves_[c].Sample(x));
    return out;
}

template <class T, int N>
void TimelineCurveKey<T, N>::AddKeyFromLua(const LuaObject& entry)
{
    const math::CurveEasing easing{math::ParseEase(ScriptHelper::GetTableString(entry, "Easing", "")),
                                   ScriptHelper::GetTableFloat(entry, "EasingParam1", 0.0f),
                                   ScriptHelper::GetTableFloat(entry, "EasingParam2", 0.0f)};
    const T value = ReadValue(entry, this->default_);
    const int32_t frame = ScriptHelper::GetTableInt(entry, "Frame", 0);
    // The key has to exist before its easing can be set, as SetKeyEasingAt does nothing for a
    // frame without one. An entry without a frame goes to frame 0.
    this->SetKey(frame, value);
    this->SetKeyEasingAt(frame, easing);
}

// ---- String timelines ------------------------------------------------------------------------

void TimelineStringKey::Rebake()
{
    // Strings have no curve to bake, but Evaluate walks the keys in ascending order and needs them
    // sorted.
    SortKeys();
    dirty_ = false;
}

std::string TimelineStringKey::Evaluate(int32_t frame)
{
    if (dirty_) Rebake();
    // With keys "a" at 10 and "b" at 20, frame 5 gives the default, 10 gives "a", 11 to 20 give
    // "b", and later frames keep "b".
    if (keys_.empty() || frame < keys_.front().frame) return default_;
    for (const Key& key : keys_) {
        if (key.frame >= frame) return key.value;
    }
    return keys_.back().value;
}

void TimelineStringKey::AddKeyFromLua(const LuaObject& entry)
{
    const std::string value = ScriptHelper::GetTableString(entry, "Value", default_);
    SetKey(ScriptHelper::GetTableInt(entry, "Frame", 0), value);
}

// The template members are defined in this source file, so other files can link only to the types
// instantiated here. A new value type needs its lines here as well as its own Component,
// SetComponent, WriteValue and ReadValue overloads.
template class TimelineKeyAbstract<float>;
template class TimelineKeyAbstract<math::Vec2>;
template class TimelineKeyAbstract<math::Vec4>;
template class TimelineKeyAbstract<std::string>;
template class TimelineCurveKey<float, 1>;
template class TimelineCurveKey<math::Vec2, 2>;
template class TimelineCurveKey<math::Vec4, 4>;

// ---- CutsceneTimeline ------------------------------------------------------------------------

CutsceneTimeline::CutsceneTimeline() = default;
CutsceneTimeline::~CutsceneTimeline() = default;

TimelineAbstractBase* CutsceneTimeline::AddTimeline(const std::string& name, TimelineAbstractBase* timeline,
                                                    num::ColorARGB colour)
{
    if (!timeline) return nullptr;
    // On failure the timeline is deleted, so a caller must go on with the returned pointer, never
    // the one it passed in. The order list is extended only after success, which keeps it in step
    // with the named set.
    if (timelines_.Contains(name) || !timelines_.Add(name, timeline)) {
        LOG_MSG(MSG_ERROR) << "Timeline " << name << " already exists!";
        delete timeline;
        return nullptr;
    }
    timeline->SetName(name);
    timeline->SetDisplayColor(colour);
    order_.push_back(timeline);
    return timeline;
}

void CutsceneTimeline::Save(script::WriteLua& writer)
{
    for (TimelineAbstractBase* timeline : order_) {
        // A timeline without keys leaves no entry, so loading the file later does not touch the
        // timeline of that name.
        if (timeline->IsEmpty()) continue;
        writer.BeginTable(nullptr);
        timeline->Save(writer);
        writer.EndTable();
    }
}

void CutsceneTimeline::Load(const LuaObject& list)
{
    if (!list.IsTable()) return;
    for (int i = 1;; ++i) {
        const LuaObject entry = list.GetByIndex(i);
        if (entry.IsNil()) break;
        if (!entry.IsTable()) continue;
        TimelineAbstractBase* timeline = timelines_.Find(ScriptHelper::GetTableString(entry, "Name", ""));
        if (!timeline) continue;
        timeline->Load(entry);
        // Loading only marks the timeline dirty; sorting now refreshes its first and last frame
        // for the UpdateFrameRange below, while baking waits for the first Evaluate.
        timeline->SortKeys();
    }
    UpdateFrameRange();
}

// Combines the ranges the timelines stored at their last sort, so keys set since then count only
// once their timeline has been sorted or rebaked.
void CutsceneTimeline::UpdateFrameRange()
{
    firstFrame_ = TimelineAbstractBase::kNoKeysFirstFrame;
    lastFrame_ = 0;
    for (TimelineAbstractBase* timeline : order_) {
        firstFrame_ = std::min(firstFrame_, timeline->GetFirstFrame());
        lastFrame_ = std::max(lastFrame_, timeline->GetLastFrame());
    }
}

namespace {

template <class Leaf, class T>
bool GetTyped(const num::NamedSet<TimelineAbstractBase*>& set, const std::string& name, int32_t code,
              int32_t frame, T& out)
{
    TimelineAbstractBase* base = set.Find(name);
    // The code check is what makes the static cast below valid, so a type code must belong to one
    // concrete class only.
    if (!base || base->GetTypeCode() != code || base->IsEmpty()) return false;
    auto* timeline = static_cast<Leaf*>(base);
    out = timeline->Evaluate(frame);
    // out is filled on every frame, but the result is true only on a key: with keys at 0 and 20,
    // frame 10 yields a value and false.
    return timeline->HasKeyAt(frame);
}

template <class Leaf, class T>
void SetTyped(const num::NamedSet<TimelineAbstractBase*>& set, const std::string& name, int32_t code,
              int32_t frame, const T& value)
{
    TimelineAbstractBase* base = set.Find(name);
    // Unlike GetTyped this accepts an empty timeline, since that is how it gets its first key. A
    // missing or mistyped name is ignored without a message.
    if (base && base->GetTypeCode() == code) static_cast<Leaf*>(base)->SetKey(frame, value);
}

// The easing side of a numeric timeline; null for strings and the classless codes.
template <class Fn>
bool WithEasingTimeline(TimelineAbstractBase* base, Fn&& fn)
{
    if (!base || base->IsEmpty()) return false;
    switch (base->GetTypeCode()) {
    case kTimelineFloat:
        // Easing lives in the key base class, so the cast goes there and not to a concrete
        // timeline. Being dynamic, it gives null when the object does not match its code.
        if (auto* t = dynamic_cast<TimelineKeyAbstract<float>*>(base)) return fn(*t);
        return false;
    case kTimelineVec2:
        if (auto* t = dynamic_cast<TimelineKeyAbstract<math::Vec2>*>(base)) return fn(*t);
        return false;
    case kTimelineVec3:
    case kTimelineVec4:
    case kTimelineFloat4:
        if (auto* t = dynamic_cast<TimelineKeyAbstract<math::Vec4>*>(base)) return fn(*t);
        return false;
    default:
        return false;
    }
}

} // namespace

bool CutsceneTimeline::GetFloat(const std::string& name, int32_t frame, float& out) const
{
    return GetTyped<TimelineFloatKey>(timelines_, name, kTimelineFloat, frame, out);
}

bool CutsceneTimeline::GetVec2(const std::string& name, int32_t frame, math::Vec2& out) const
{
    return GetTyped<TimelineVec2Key>(timelines_, name, kTimelineVec2, frame, out);
}

bool CutsceneTimeline::GetVec4(const std::string& name, int32_t frame, math::Vec4& out) const
{
    return GetTyped<TimelineVec4Key>(timelines_, name, kTimelineVec4, frame, out);
}

bool CutsceneTimeline::GetString(const std::string& name, int32_t frame, std::string& out) const
{
    return GetTyped<TimelineStringKey>(timelines_, name, kTimelineString, frame, out);
}

void CutsceneTimeline::SetFloatKey(const std::string& name, int32_t frame, float value)
{
    SetTyped<TimelineFloatKey>(timelines_, name, kTimelineFloat, frame, value);
}

void CutsceneTimeline::SetVec2Key(const std::string& name, int32_t frame, const math::Vec2& value)
{
    SetTyped<TimelineVec2Key>(timelines_, name, kTimelineVec2, frame, value);
}

void CutsceneTimeline::SetVec4Key(const std::string& name, int32_t frame, const math::Vec4& value)
{
    SetTyped<TimelineVec4Key>(timelines_, name, kTimelineVec4, frame, value);
}

void CutsceneTimeline::SetStringKey(const std::string& name, int32_t frame, const std::string& value)
{
    SetTyped<TimelineStringKey>(timelines_, name, kTimelineString, frame, value);
}

bool CutsceneTimeline::GetKeyEasing(const std::string& name, int32_t frame, math::CurveEasing& out) const
{
    // The lambda is generic because it may be handed a float, Vec2 or Vec4 timeline. out stays
    // untouched when the result is false.
    return WithEasingTimeline(timelines_.Find(name), [&](auto& t) { return t.KeyEasingAt(frame, out); });
}

bool CutsceneTimeline::SetKeyEasing(const std::string& name, int32_t frame, const math::CurveEasing& easing)
{
    return WithEasingTimeline(timelines_.Find(name), [&](auto& t) { return t.SetKeyEasingAt(frame, easing); });
}

TimelineVec2Key* CutsceneTimeline::GetVec2Timeline(const std::string& name) const
{
    TimelineAbstractBase* base = timelines_.Find(name);
    return base && base->GetTypeCode() == kTimelineVec2 ? static_cast<TimelineVec2Key*>(base) : nullptr;
}

namespace {

template <class Leaf>
void CopyKeys(TimelineAbstractBase& target, TimelineAbstractBase& source)
{
    auto* to = dynamic_cast<Leaf*>(&target);
    auto* from = dynamic_cast<Leaf*>(&source);
    if (!to || !from) return;
    std::vector<int32_t> frames;
    from->GetKeyFrames(-1, -1, frames);
    // Values are evaluated rather than keys copied, which is why easing is not carried over. The
    // frames arrive in descending order, so the target is unsorted until CloneTimeline sorts it.
    for (int32_t f : frames) to->SetKey(f, from->Evaluate(f));
}

} // namespace

void CutsceneTimeline::CloneTimeline(const std::string& name, TimelineAbstractBase* source)
{
    TimelineAbstractBase* target = timelines_.Find(name);
    if (!source || !target) return;
    if (source->GetNameHash() != target->GetNameHash() || source->GetTypeCode() != target->GetTypeCode()) {
        LOG_MSG(MSG_ERROR) << "Can only clone timelines that are identical";
        return;
    }
    // Clearing first stops old keys at other frames from surviving. It also means source must be a
    // different object from the target, or its keys would be gone before they are copied.
    target->ClearKeys();
    switch (target->GetTypeCode()) {
    case kTimelineFloat: CopyKeys<TimelineKeyAbstract<float>>(*target, *source); break;
    case kTimelineVec2: CopyKeys<TimelineKeyAbstract<math::Vec2>>(*target, *source); break;
    case kTimelineVec4:
    case kTimelineFloat4: CopyKeys<TimelineKeyAbstract<math::Vec4>>(*target, *source); break;
    case kTimelineString: CopyKeys<TimelineKeyAbstract<std::string>>(*target, *source); break;
    default: break;
    }
    // Keeps the frame range of the target current for the set's UpdateFrameRange.
    target->SortKeys();
}

void CutsceneTimeline::CloneTimelines(const CutsceneTimeline& other)
{
    // Timelines found only in the other set are ignored, and those found only here keep their
    // keys. An empty timeline in the other set empties its counterpart.
    for (TimelineAbstractBase* timeline : other.order_) CloneTimeline(timeline->GetName(), timeline);
    UpdateFrameRange();
}

} // namespace cutscene
