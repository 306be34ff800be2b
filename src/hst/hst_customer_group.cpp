/*
 * Maintains a customer group's member list and its bubble, which the group owns and deletes on
 * replacement or destruction, while actors and tables are only pointed at.
 */
#include "hst/hst_customer_group.h"

#include <algorithm>

#include "hst/hst_actor.h"
#include "hst/hst_bubble.h"

namespace hst {

void ReleaseTableGroup(HSTTableGroup& group)
{
    group.inUse = false;
    group.releaseTime = 0.0f;
}

HSTCustomerGroup::~HSTCustomerGroup()
{
    delete bubble_;
}

void HSTCustomerGroup::AddMember(HSTActor* actor)
{
    // Null and repeated actors are skipped; a new member starts with an empty state name.
    if (actor && !HasMember(actor)) members_.push_back({actor, {}});
}

bool HSTCustomerGroup::HasMember(const HSTActor* actor) const
{
    return std::any_of(members_.begin(), members_.end(), [actor](const Member& m) { return m.actor == actor; });
}

bool HSTCustomerGroup::IsAnyMemberHighlighted() const
{
    return std::any_of(members_.begin(), members_.end(),
                       [](const Member& m) { return m.actor && m.actor->IsHighlighted(); });
}

void HSTCustomerGroup::SetBubble(HSTBubble* bubble)
{
    // Without this check, passing the current bubble again would delete it and keep a dangling
    // pointer.
    if (bubble == bubble_) return;
    delete bubble_;
    bubble_ = bubble;
}

bool HSTCustomerGroup::BubbleContainsPoint(const math::Vec2& screenPoint) const
{
    return bubble_ && bubble_->ContainsPoint(screenPoint);
}

} // namespace hst
