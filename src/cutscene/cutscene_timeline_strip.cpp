// The editors' strip view of a timeline set: drawing the keys, finding the key under the
// pointer, dragging keys (one, or with Ctrl a whole timeline) and stepping between key frames.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "cutscene/cutscene_timeline.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/keyboard.h"
#include "text/font_manager.h"

namespace cutscene {

namespace {

// Forward stepping in FindNextKeyFrame finds no key past this frame.
constexpr int32_t kStripLastSearchFrame = 10000;
constexpr num::ColorARGB kStripWhite = 0xFFFFFFFFu;

// Sums of frames are worked out in 64 bits and narrowed here, so 2147483647 plus 5 stays at
// 2147483647 instead of overflowing.
int32_t StripClampFrame(int64_t frame)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(frame, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The key frames of a timeline inside [from, to]; both ends are real bounds, never open.
std::vector<int32_t> StripFramesIn(TimelineAbstractBase& timeline, int64_t from, int64_t to)
{
    std::vector<int32_t> frames;
    // Reversed bounds are a normal case: stepping back from frame 0 asks for 0 to -1 and gets an
    // empty list.
    if (from > to) return frames;
    // The window is applied below by plain comparison, so a negative bound is treated as an
    // ordinary frame number.
    timeline.GetKeyFrames(-1, -1, frames);
    frames.erase(std::remove_if(frames.begin(), frames.end(), [from, to](int32_t f) { return f < from || f > to; }),
                 frames.end());
    return frames;
}

// Grown by two pixels on every side and outlined in white.
void StripOutline(const math::Vec2& topLeft, const math::Vec2& bottomRight)
{
    // Each axis converts its own two pixels, so the margin looks equally wide in both directions
    // whatever the screen's shape.
    const math::Vec2 pad{2.0f * gfx::GetInvScreenWidth(), 2.0f * gfx::GetInvScreenHeight()};
    dd::Manager::GetInstance().AddBox2D(topLeft - pad, bottomRight + pad, kStripWhite, false);
}

} // namespace

// The position in this list decides a timeline's row. Drawing, hit testing and KeyRect each build
// it from the view, so they agree on rows only while they get the same filter and the set is
// unchanged. An empty filter lets every name through.
std::vector<TimelineAbstractBase*> CutsceneTimeline::ListedTimelines(const TimelineView& view) const
{
    std::vector<TimelineAbstractBase*> listed;
    for (TimelineAbstractBase* timeline : order_) {
        if (skipEmpty_ && timeline->IsEmpty()) continue;
        if (!view.filter.empty() && !view.filter.ContainsHash(timeline->GetNameHash())) continue;
        listed.push_back(timeline);
    }
    return listed;
}

float CutsceneTimeline::RowHeight(const TimelineView& view) const
{
    // Rows share the height among all the set's timelines, listed or not.
    if (view.collapsed || order_.empty()) return view.height;
    // With a height of 200 and four timelines of which two are listed, a row is 50 high, so
    // changing the filter does not resize the rows.
    return view.height / static_cast<float>(order_.size());
}

// Rows count from 1, so the first listed timeline starts one row height below view.y. A collapsed
// view ignores the row and puts all keys in one band of full height.
void CutsceneTimeline::KeyToScreen(int32_t frame, int32_t row, math::Vec2& topLeft, math::Vec2& bottomRight,
                                   const TimelineView& view) const
{
    // Without frames the cell has no width, which avoids a division by zero.
    const float cell = view.frameCount != 0 ? view.width / static_cast<float>(view.frameCount) : 0.0f;
    const float rowHeight = RowHeight(view);
    const float column = static_cast<float>(static_cast<int64_t>(frame) - view.firstFrame);
    // The cell is centred on its frame. With x 100, width 400, 100 frames and first frame 10, a
    // cell is 4 wide, and frame 12 runs from 100 + 2 * 4 - 2 = 106 to 110.
    topLeft = {view.x + column * cell - cell / 2.0f, view.y + (view.collapsed ? 0.0f : static_cast<float>(row) * rowHeight)};
    bottomRight = topLeft + math::Vec2{cell, rowHeight};
}

// The frame needs no key on it, which lets DragKey outline a place the key has not reached. For a
// timeline that is not listed the result is false and the corners are left as they were.
bool CutsceneTimeline::KeyRect(int32_t frame, const TimelineAbstractBase* timeline, math::Vec2& topLeft,
                               math::Vec2& bottomRight, const TimelineView& view) const
{
    const std::vector<TimelineAbstractBase*> listed = ListedTimelines(view);
    const auto found = std::find(listed.begin(), listed.end(), timeline);
    if (found == listed.end()) return false;
    KeyToScreen(frame, static_cast<int32_t>(found - listed.begin()) + 1, topLeft, bottomRight, view);
    return true;
}

void CutsceneTimeline::DrawKeys(TimelineView& view)
{
    dd::Manager& debug = dd::Manager::GetInstance();
    const float rowHeight = RowHeight(view);
    // The end frame is included, so 100 frames from frame 10 cover keys 10 to 110. The sum is
    // 64-bit because the first frame may lie near the integer limit.
    const int64_t last = static_cast<int64_t>(view.firstFrame) + view.frameCount;
    bool drawn = false;
    int32_t row = 0;
    for (TimelineAbstractBase* timeline : ListedTimelines(view)) {
        ++row;
        for (int32_t frame : StripFramesIn(*timeline, view.firstFrame, last)) {
            math::Vec2 topLeft;
            math::Vec2 bottomRight;
            KeyToScreen(frame, row, topLeft, bottomRight, view);
            debug.AddBox2D(topLeft, bottomRight, timeline->GetDisplayColor(), true);
            // The first box seeds the bounds and later ones only widen them, so values from an
            // earlier draw cannot linger.
            if (!drawn) {
                view.bounds[0] = topLeft.x;
                view.bounds[1] = topLeft.y;
                view.bounds[2] = bottomRight.x;
                view.bounds[3] = bottomRight.y;
                drawn = true;
            } else {
                view.bounds[0] = std::min(view.bounds[0], topLeft.x);
                view.bounds[1] = std::min(view.bounds[1], topLeft.y);
                view.bounds[2] = std::max(view.bounds[2], bottomRight.x);
                view.bounds[3] = std::max(view.bounds[3], bottomRight.y);
            }
        }
        // A row gets its name even when none of its keys fall inside the window. Collapsed rows
        // share one band, where the names would print over each other.
        if (!view.collapsed) {
            const math::Vec2 at = view.nameOrigin + math::Vec2{0.0f, (static_cast<float>(row) - 0.5f) * rowHeight};
            FontManager::GetInstance().PrintfColor(at, kStripWhite, "%s", timeline->GetName().c_str());
        }
    }
    if (!drawn) {
        view.bounds[0] = view.x;
        view.bounds[1] = view.y;
        view.bounds[2] = view.width;
        view.bounds[3] = view.y + view.emptyHeight;
    }
}

// Edges count as hits and the first match in listing order wins, which settles overlaps in a
// collapsed view. On a miss the timeline and frame arguments stay untouched.
bool CutsceneTimeline::FindKeyAt(const math::Vec2& point, TimelineAbstractBase*& timeline, int32_t& frame,
                                 const TimelineView& view) const
{
    const int64_t last = static_cast<int64_t>(view.firstFrame) + view.frameCount;
    int32_t row = 0;
    for (TimelineAbstractBase* candidate : ListedTimelines(view)) {
        ++row;
        for (int32_t f : StripFramesIn(*candidate, view.firstFrame, last)) {
            math::Vec2 topLeft;
            math::Vec2 bottomRight;
            KeyToScreen(f, row, topLeft, bottomRight, view);
            if (point.x >= topLeft.x && point.x <= bottomRight.x && point.y >= topLeft.y && point.y <= bottomRight.y) {
                timeline = candidate;
                frame = f;
                return true;
            }
        }
    }
    return false;
}

bool CutsceneTimeline::PickKey(const math::Vec2& point, const TimelineView& view, KeySelection& selection) const
{
    TimelineAbstractBase* timeline = nullptr;
    int32_t frame = 0;
    if (FindKeyAt(point, timeline, frame, view)) {
        // Picked and target frame start out equal, so a key that is not dragged has a shift of 0.
        selection = {frame, frame, true, timeline};
        return true;
    }
    selection = {};
    return false;
}

// Without Ctrl the key really moves during the drag. With Ctrl the shifted timeline is only
// outlined, and DropKey carries out the move.
void CutsceneTimeline::DragKey(const math::Vec2& point, const TimelineView& view, KeySelection& selection) const
{
    if (!selection.active || !selection.timeline) return;
    const int64_t first = view.firstFrame;
    // A negative count would put the upper bound below the lower one, which std::clamp does not
    // allow.
    const int64_t last = first + std::max(view.frameCount, 0);
    // A strip without width, or a pointer that is not a number, stays on the first frame.
    const double along = static_cast<double>(view.frameCount) * (static_cast<double>(point.x) - view.x) / view.width;
    // Fractions are cut off: 10 units into a strip 400 wide with 100 frames from frame 10 gives
    // 12.5, hence frame 12.
    const double wanted = std::isfinite(along) ? std::trunc(along + static_cast<double>(first)) : static_cast<double>(first);
    const int64_t target = static_cast<int64_t>(std::clamp(wanted, static_cast<double>(first), static_cast<double>(last)));
    selection.targetFrame = StripClampFrame(target);

    math::Vec2 topLeft;
    math::Vec2 bottomRight;
    if (KeyRect(selection.targetFrame, selection.timeline, topLeft, bottomRight, view)) StripOutline(topLeft, bottomRight);
    if (input::IsCtrlDown()) {
        const int64_t delta = static_cast<int64_t>(selection.targetFrame) - selection.pickedFrame;
        std::vector<int32_t> frames;
        selection.timeline->GetKeyFrames(-1, -1, frames);
        for (int32_t f : frames) {
            if (KeyRect(StripClampFrame(f + delta), selection.timeline, topLeft, bottomRight, view)) {
                StripOutline(topLeft, bottomRight);
            }
        }
        return;
    }
    // The key moves live; onto a taken frame it stays at its last accepted one.
    if (selection.timeline->MoveKey(selection.pickedFrame, selection.targetFrame)) {
        // Updated only after an accepted move, so the next MoveKey starts from the frame where the
        // key actually is.
        selection.pickedFrame = selection.targetFrame;
    }
}

// True means that a selection was there to drop, not that a key changed its frame. The selection
// is cleared either way.
bool CutsceneTimeline::DropKey(const math::Vec2& point, const TimelineView& view, KeySelection& selection) const
{
    if (!selection.active || !selection.timeline) return false;
    // One last drag step brings the target frame up to the pointer's final position before the
    // shift is computed.
    DragKey(point, view, selection);
    if (input::IsCtrlDown()) {
        const int64_t delta = static_cast<int64_t>(selection.targetFrame) - selection.pickedFrame;
        std::vector<int32_t> frames;
        selection.timeline->GetKeyFrames(-1, -1, frames);
        // Last key first when moving right, first key first otherwise: every key moves into
        // space its neighbour has already left.
        std::sort(frames.begin(), frames.end());
        // With keys at 10 and 11 and a shift of 1, 11 goes to 12 first and 10 then finds 11 free.
        if (delta > 0) std::reverse(frames.begin(), frames.end());
        for (int32_t f : frames) selection.timeline->MoveKey(f, StripClampFrame(f + delta));
    } else {
        selection.timeline->MoveKey(selection.pickedFrame, selection.targetFrame);
    }
    selection = {};
    return true;
}

// Looks strictly past the given frame and returns -1 when there is nothing. A direction of 0
// searches backward, like a negative one.
int32_t CutsceneTimeline::FindNextKeyFrame(int32_t frame, int32_t direction, const num::HashedNameList& filter) const
{
    const int64_t from = direction > 0 ? static_cast<int64_t>(frame) + 1 : 0;
    // Backward search ends at frame 0, so keys on negative frames are not reached that way.
    const int64_t to = direction > 0 ? kStripLastSearchFrame : static_cast<int64_t>(frame) - 1;
    int32_t best = -1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (TimelineAbstractBase* timeline : order_) {
        if (!filter.empty() && !filter.ContainsHash(timeline->GetNameHash())) continue;
        for (int32_t f : StripFramesIn(*timeline, from, to)) {
            const int64_t distance = std::llabs(static_cast<int64_t>(f) - frame);
            if (distance < bestDistance) {
                best = f;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace cutscene
