/*
 * Points an arrow at one level object after another and moves on when the current one is clicked.
 * The Init overloads fill the target list and then call UpdateArrow, which measures the current
 * target, places the arrow, restarts its timer and leaves one click listener with the level. A
 * click comes back through the static OnListenedClick to OnTargetClicked, which raises the index
 * and calls UpdateArrow for the next target. An index at or past the end of the list means
 * finished, so an empty list counts as finished too.
 */
#include "hst/world/hst_sequence_helper.h"

#include <cstddef>
#include <string>

#include "core/log.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_obj.h"

namespace hst {

namespace {

// A prop's own screen rectangle; any other object's hit box under the level's camera.
void SequenceTargetBounds(const HSTLevel& level, const HSTObj& target, math::Vec2& outMin, math::Vec2& outMax)
{
    if (target.IsProp()) {
        static_cast<const HSTProp&>(target).GetBubbleAnchorBounds(outMin, outMax);
        return;
    }
    // With a camera offset of 2, a zoom of 0.5, a position of 10 and a box from -1 to 1, the range
    // on that axis is (10 - 1 - 2) * 0.5 = 3.5 to (10 + 1 - 2) * 0.5 = 4.5.
    outMin = (target.GetPosition() + target.GetBoxMin() - level.GetCameraOffset()) * level.GetZoom();
    outMax = (target.GetPosition() + target.GetBoxMax() - level.GetCameraOffset()) * level.GetZoom();
}

} // namespace

HSTSequenceHelper::HSTSequenceHelper(HSTLevel* level) : level_(level)
{
    arrow_.Setup("arrow_move_down", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
}

HSTSequenceHelper::~HSTSequenceHelper()
{
    if (level_) level_->RemoveClickWatches(this);
}

bool HSTSequenceHelper::Init(const std::vector<HSTObj*>& objects)
{
    targets_.clear();
    for (HSTObj* object : objects) {
        if (object) targets_.push_back(object);
    }
    index_ = 0;
    UpdateArrow();
    return !targets_.empty();
}

bool HSTSequenceHelper::Init(const num::HashedName& propName)
{
    targets_.clear();
    std::string resolved = propName.GetName();
    if (HSTController* controller = level_->GetController()) resolved = controller->GetRefValue(resolved);
    std::vector<HSTProp*> props;
    level_->FindProps(num::HashedName(resolved), props, true, false);
    // Returning here leaves the index as it was, but the cleared list makes the helper finished
    // whatever its value.
    if (props.empty()) {
        LOG_MSG(MSG_ERROR) << "Could not find a prop " << propName.GetName() << " so the sequence helper was canceled.";
        return false;
    }
    targets_.push_back(props.front());
    index_ = 0;
    UpdateArrow();
    return true;
}

bool HSTSequenceHelper::Init(const num::HashedNameList& itemNames)
{
    targets_.clear();
    for (const num::HashedName& item : itemNames) {
        std::vector<HSTProp*> props;
        level_->FindPropsGrantingItem(item, props);
        if (props.empty()) {
            std::string all;
            for (const num::HashedName& name : itemNames) all += (all.empty() ? "" : ", ") + name.GetName();
            LOG_MSG(MSG_ERROR) << "Could not find a prop which provides item " << item.GetName()
                               << " so the sequence helper was canceled. (" << all << ")";
            // Drops the targets found for earlier items, so half a sequence never starts. The
            // break still reaches UpdateArrow, which does nothing without a target.
            targets_.clear();
            break;
        }
        targets_.push_back(props.front());
    }
    index_ = 0;
    UpdateArrow();
    return !targets_.empty();
}

bool HSTSequenceHelper::IsFinished() const
{
    return static_cast<size_t>(index_) >= targets_.size();
}

HSTObj* HSTSequenceHelper::GetCurrentTarget() const
{
    return IsFinished() ? nullptr : targets_[static_cast<size_t>(index_)];
}

void HSTSequenceHelper::Tick(float frameTime)
{
    showTimer_.Tick(frameTime);
    arrow_.Load(frameTime);
}

void HSTSequenceHelper::Render(const math::Vec2&, float)
{
    if (IsFinished() || showTimer_.remaining < 0.0f) return;
    arrow_.Render();
}

void HSTSequenceHelper::OnTargetClicked(HSTObj* object)
{
    if (IsFinished()) return;
    if (object == targets_[static_cast<size_t>(index_)]) ++index_;
    // After the last target UpdateArrow returns before touching the level, so the old listener
    // stays; its clicks end at the IsFinished test above.
    UpdateArrow();
}

void HSTSequenceHelper::OnListenedClick(void* receiver, HSTProp* prop)
{
    static_cast<HSTSequenceHelper*>(receiver)->OnTargetClicked(prop);
}

void HSTSequenceHelper::ForgetTarget(const HSTObj* object)
{
    const bool wasCurrent = GetCurrentTarget() == object;
    // Going backwards keeps the positions still to be tested valid after an erase. For A, B, A, C
    // with index 2, dropping A erases position 2, which puts C there, then position 0, which
    // lowers the index to 1, again C.
    for (size_t i = targets_.size(); i-- > 0;) {
        if (targets_[i] != object) continue;
        targets_.erase(targets_.begin() + static_cast<std::ptrdiff_t>(i));
        if (static_cast<int32_t>(i) < index_) --index_;
    }
    if (!wasCurrent) return;
    // Needed when the last target went away: UpdateArrow then returns before it reaches its own
    // removal.
    level_->RemoveClickWatches(this);
    UpdateArrow();
}

void HSTSequenceHelper::UpdateArrow()
{
    HSTObj* target = GetCurrentTarget();
    if (!target) return;
    math::Vec2 boundsMin;
    math::Vec2 boundsMax;
    SequenceTargetBounds(*level_, *target, boundsMin, boundsMax);
    math::Vec2 size;
    arrow_.GetSize(size, level_->GetZoom());
    // The arrow's bottom centre sits on the centre of the target's rectangle.
    const math::Vec2 position = boundsMin + (boundsMax - boundsMin) * 0.5f - math::Vec2(size.x * 0.5f, size.y);
    arrow_.SetTransform(position, size, 0.0f, 1.0f, 0xFFFFFFFFu);
    showTimer_.duration = showTimer_.remaining = kShowSeconds;
    // One listener per helper: a target that moved on without a click leaves none behind.
    level_->RemoveClickWatches(this);
    level_->AddClickCallback(this, &HSTSequenceHelper::OnListenedClick, num::HashedName(target->GetData()));
}

} // namespace hst
