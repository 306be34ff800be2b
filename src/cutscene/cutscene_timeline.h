// Keyed timelines: one animated property over integer frames, kept as sparse keys (frame,
// value, easing) and baked into 256-sample curves; and the named set of timelines that one
// animated thing (a particle group, a UI element) owns. Owners create the timelines they drive,
// files fill them with keys matched by name, and each frame the owner asks for a value and for
// whether a key sits exactly on that frame (which triggers one-shot changes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lua_state.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/hashed_name.h"
#include "core/named_set.h"

namespace script {
class WriteLua;
}

namespace cutscene {

// Value type codes of timelines. 2, 4, 5 and 7 have no timeline class.
enum : int32_t {
    kTimelineFloat = 0,
    kTimelineVec2 = 1,
    kTimelineVec3 = 2,
    kTimelineVec4 = 3,
    kTimelineFloat4 = 4,
    kTimelineByte = 5,
    kTimelineString = 6,
    kTimelineInt = 7,
};

// The process-wide size UI cutscene files are authored for; 800 x 600 until a load sets it.
struct UINativeSize {
    float width = 800.0f;
    float height = 600.0f;
};
UINativeSize& GetUINativeSize();
// A position authored at the native size, in screen units of the current screen.
math::Vec2 ScaleFromNativeSize(const math::Vec2& value);

template <class T>
struct TimelineKey {
    int32_t frame = 0;
    T value{};
    math::EaseCode easing = 0;
    float easingParam1 = 0.0f;
    float easingParam2 = 0.0f;
};

class TimelineAbstractBase {
public:
    static constexpr int32_t kNoKeysFirstFrame = 10000;

    explicit TimelineAbstractBase(int32_t typeCode) : typeCode_(typeCode) {}
    virtual ~TimelineAbstractBase();
    TimelineAbstractBase(const TimelineAbstractBase&) = delete;
    TimelineAbstractBase& operator=(const TimelineAbstractBase&) = delete;

    // Frames of the keys in [from, to] (a negative bound leaves that side open), from the last
    // stored key to the first: descending once sorted.
    virtual void GetKeyFrames(int32_t from, int32_t to, std::vector<int32_t>& out) = 0;
    // False when the frames are equal or a key sits at newFrame; true (nothing moved) when no key
    // sits at oldFrame.
    virtual bool MoveKey(int32_t oldFrame, int32_t newFrame) = 0;
    // Moves every key by delta, never below frame 0; a key whose target is taken stays.
    virtual void ShiftKeys(int32_t delta);
    // An index outside the keys removes the last key.
    virtual void RemoveKeyAt(int32_t index) = 0;
    // The former position of the removed key, -1 when none sat at the frame.
    virtual int32_t RemoveKey(int32_t frame) = 0;
    virtual void Save(script::WriteLua& writer) = 0;
    virtual void Load(const script::LuaObject& table) = 0;
    virtual void Rebake() = 0;
    virtual int32_t GetKeyCount() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void ClearKeys() = 0;
    virtual void SortKeys() = 0;

    // Sets the name and its case-insensitive hash (-1 for an empty name).
    void SetName(const std::string& name);
    const std::string& GetName() const { return name_; }
    int32_t GetNameHash() const { return nameHash_; }
    int32_t GetTypeCode() const { return typeCode_; }
    bool IsDirty() const { return dirty_; }
    num::ColorARGB GetDisplayColor() const { return displayColor_; }
    void SetDisplayColor(num::ColorARGB colour) { displayColor_ = colour; }
    int32_t GetFirstFrame() const { return firstFrame_; }
    int32_t GetLastFrame() const { return lastFrame_; }

protected:
    int32_t nameHash_ = -1;
    std::string name_;
    bool dirty_ = false;
    num::ColorARGB displayColor_ = 0xFFFFFFFFu;
    int32_t firstFrame_ = 100000;
    int32_t lastFrame_ = 0;
    int32_t typeCode_;
};

template <class T>
class TimelineKeyAbstract : public TimelineAbstractBase {
public:
    using Key = TimelineKey<T>;

    explicit TimelineKeyAbstract(int32_t typeCode) : TimelineAbstractBase(typeCode) {}

    void GetKeyFrames(int32_t from, int32_t to, std::vector<int32_t>& out) override;
    bool MoveKey(int32_t oldFrame, int32_t newFrame) override;
    void RemoveKeyAt(int32_t index) override;
    int32_t RemoveKey(int32_t frame) override;
    void Save(script::WriteLua& writer) override;
    void Load(const script::LuaObject& table) override;
    int32_t GetKeyCount() const override { return static_cast<int32_t>(keys_.size()); }
    bool IsEmpty() const override { return keys_.empty(); }
    void ClearKeys() override;
    void SortKeys() override;

    virtual T Evaluate(int32_t frame) = 0;
    virtual void AddKeyFromLua(const script::LuaObject& entry) = 0;

    // Replaces the value of the key at frame (its easing stays) or appends a key without easing.
    void SetKey(int32_t frame, const T& value);
    bool KeyEasingAt(int32_t frame, math::CurveEasing& out) const;
    bool SetKeyEasingAt(int32_t frame, const math::CurveEasing& easing);
    bool HasKeyAt(int32_t frame) const { return FindKey(frame) >= 0; }

    const std::vector<Key>& GetKeys() const { return keys_; }
    const T& GetDefault() const { return default_; }

protected:
    // Position in keys_ of the key at frame, searching from the last; -1 when none.
    int32_t FindKey(int32_t frame) const;

    std::vector<Key> keys_;
    T default_{};
};

// Float, Vec2 and Vec4 timelines: one curve per component.
template <class T, int N>
class TimelineCurveKey : public TimelineKeyAbstract<T> {
public:
    explicit TimelineCurveKey(int32_t typeCode) : TimelineKeyAbstract<T>(typeCode) {}

    void Rebake() override;
    T Evaluate(int32_t frame) override;
    void AddKeyFromLua(const script::LuaObject& entry) override;

    const math::CurveTable& GetCurve(int i) const { return curves_[i]; }

protected:
    math::CurveTable curves_[N];
};

class TimelineFloatKey : public TimelineCurveKey<float, 1> {
public:
    TimelineFloatKey() : TimelineCurveKey(kTimelineFloat) {}
};

// Values read from files pass through ScaleFromNativeSize.
class TimelineVec2Key : public TimelineCurveKey<math::Vec2, 2> {
public:
    TimelineVec2Key() : TimelineCurveKey(kTimelineVec2) {}
};

// A colour: red, green, blue, alpha.
class TimelineVec4Key : public TimelineCurveKey<math::Vec4, 4> {
public:
    TimelineVec4Key() : TimelineCurveKey(kTimelineVec4) {}
};

// Steps from key to key: between two keys the later key's value.
class TimelineStringKey : public TimelineKeyAbstract<std::string> {
public:
    TimelineStringKey() : TimelineKeyAbstract(kTimelineString) {}

    void Rebake() override;
    std::string Evaluate(int32_t frame) override;
    void AddKeyFromLua(const script::LuaObject& entry) override;
};

// How an editor shows a timeline set as a strip of keys: one row per listed timeline (all on
// one row when collapsed), one cell per visible frame.
struct TimelineView {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Only for the bounds of a strip without rows.
    float emptyHeight = 0.0f;
    // min x, min y, max x, max y of the keys DrawKeys drew.
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    math::Vec2 nameOrigin{0.0f, 0.0f};
    int32_t firstFrame = 0;
    int32_t frameCount = 100;
    bool collapsed = true;
    // When not empty, only these timelines are shown.
    num::HashedNameList filter;
};

// The key an editor picked and where it is being dragged to.
struct KeySelection {
    int32_t pickedFrame = 0;
    int32_t targetFrame = 0;
    bool active = false;
    TimelineAbstractBase* timeline = nullptr;
};

// The named timelines of one animated thing.
class CutsceneTimeline {
public:
    CutsceneTimeline();
    virtual ~CutsceneTimeline();
    CutsceneTimeline(const CutsceneTimeline&) = delete;
    CutsceneTimeline& operator=(const CutsceneTimeline&) = delete;

    // Writes one table per timeline that has keys.
    virtual void Save(script::WriteLua& writer);
    // Fills the timelines named in the list; unknown names are skipped.
    virtual void Load(const script::LuaObject& list);
    // Draws the strip: a box per visible key in its timeline's colour, the names beside the rows.
    virtual void DrawKeys(TimelineView& view);

    // ---- Strip view ----
    // The cell of a frame in a row (rows count from 1; collapsed strips have one row at y).
    void KeyToScreen(int32_t frame, int32_t row, math::Vec2& topLeft, math::Vec2& bottomRight,
                     const TimelineView& view) const;
    // The cell of a frame in the row of a timeline; false when the strip does not list it.
    bool KeyRect(int32_t frame, const TimelineAbstractBase* timeline, math::Vec2& topLeft, math::Vec2& bottomRight,
                 const TimelineView& view) const;
    // The first visible key whose cell holds the point (edges included).
    bool FindKeyAt(const math::Vec2& point, TimelineAbstractBase*& timeline, int32_t& frame,
                   const TimelineView& view) const;
    // Selects the key under the point, or clears the selection.
    bool PickKey(const math::Vec2& point, const TimelineView& view, KeySelection& selection) const;
    // While the button is held: the key follows the pointer (with Ctrl only an outline of the
    // whole timeline shifted).
    void DragKey(const math::Vec2& point, const TimelineView& view, KeySelection& selection) const;
    // On release: the last move (with Ctrl every key of the timeline); clears the selection.
    bool DropKey(const math::Vec2& point, const TimelineView& view, KeySelection& selection) const;
    // The key frame nearest to frame in the direction (positive: later, up to 10000; otherwise
    // earlier, down to 0) over the filtered timelines, or -1.
    int32_t FindNextKeyFrame(int32_t frame, int32_t direction, const num::HashedNameList& filter) const;

    // Takes ownership; null (and the timeline deleted) when the name is taken.
    TimelineAbstractBase* AddTimeline(const std::string& name, TimelineAbstractBase* timeline, num::ColorARGB colour);
    void UpdateFrameRange();

    // True when a key sits exactly on frame. out is left alone for a missing, mistyped or
    // empty timeline, so owners preset it with the property's current value.
    bool GetFloat(const std::string& name, int32_t frame, float& out) const;
    bool GetVec2(const std::string& name, int32_t frame, math::Vec2& out) const;
    bool GetVec4(const std::string& name, int32_t frame, math::Vec4& out) const;
    bool GetString(const std::string& name, int32_t frame, std::string& out) const;

    void SetFloatKey(const std::string& name, int32_t frame, float value);
    void SetVec2Key(const std::string& name, int32_t frame, const math::Vec2& value);
    void SetVec4Key(const std::string& name, int32_t frame, const math::Vec4& value);
    void SetStringKey(const std::string& name, int32_t frame, const std::string& value);

    bool GetKeyEasing(const std::string& name, int32_t frame, math::CurveEasing& out) const;
    bool SetKeyEasing(const std::string& name, int32_t frame, const math::CurveEasing& easing);

    TimelineVec2Key* GetVec2Timeline(const std::string& name) const;
    TimelineAbstractBase* FindTimeline(const std::string& name) const { return timelines_.Find(name); }

    // Copies the keys of source (values at its key frames, no easing) into the timeline of that name.
    void CloneTimeline(const std::string& name, TimelineAbstractBase* source);
    void CloneTimelines(const CutsceneTimeline& other);

    int32_t GetFirstFrame() const { return firstFrame_; }
    int32_t GetLastFrame() const { return lastFrame_; }
    bool GetSkipEmpty() const { return skipEmpty_; }
    void SetSkipEmpty(bool on) { skipEmpty_ = on; }
    // In the order they were added.
    const std::vector<TimelineAbstractBase*>& GetTimelines() const { return order_; }

private:
    // The timelines the strip lists, in row order.
    std::vector<TimelineAbstractBase*> ListedTimelines(const TimelineView& view) const;
    float RowHeight(const TimelineView& view) const;

    int32_t firstFrame_ = 0;
    int32_t lastFrame_ = 0;
    bool skipEmpty_ = true;
    num::NamedSet<TimelineAbstractBase*> timelines_;
    // The same timelines in the order they were added, so files keep a stable order.
    std::vector<TimelineAbstractBase*> order_;
};

} // namespace cutscene
