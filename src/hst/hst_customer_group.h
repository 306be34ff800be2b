// Customers who came together: their actors, their table, their order and their patience.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"

namespace hst {

class HSTActor;
class HSTBubble;
class HSTLevel;
class HSTProp;
struct HSTCustomerGroupInfo;

// Seat props around an optional table prop, taken by one group at a time.
struct HSTTableGroup {
    std::vector<HSTProp*> seats;
    HSTProp* table = nullptr;
    bool inUse = false;
    float releaseTime = 0.0f;
};

void ReleaseTableGroup(HSTTableGroup& group);

class HSTCustomerGroup {
public:
    struct Member {
        HSTActor* actor = nullptr;
        num::HashedName state;
    };

    explicit HSTCustomerGroup(HSTLevel* level) : level_(level) {}
    virtual ~HSTCustomerGroup();
    HSTCustomerGroup(const HSTCustomerGroup&) = delete;
    HSTCustomerGroup& operator=(const HSTCustomerGroup&) = delete;

    const std::vector<Member>& GetMembers() const { return members_; }
    void AddMember(HSTActor* actor);
    bool HasMember(const HSTActor* actor) const;
    // The first member leads and stands for the group.
    HSTActor* GetLeader() const { return members_.empty() ? nullptr : members_.front().actor; }
    bool IsAnyMemberHighlighted() const;

    const num::HashedName& GetState() const { return state_; }
    virtual void SetState(const std::string& name) { state_ = num::HashedName(name); }

    HSTTableGroup* GetTableGroup() const { return tableGroup_; }
    void SetTableGroup(HSTTableGroup* group) { tableGroup_ = group; }

    // The group's bubble (not owned here; the group deletes the one it is given).
    HSTBubble* GetBubble() const { return bubble_; }
    void SetBubble(HSTBubble* bubble);
    // A screen point on the group's bubble.
    bool BubbleContainsPoint(const math::Vec2& screenPoint) const;

    HSTLevel* GetLevel() const { return level_; }

protected:
    HSTLevel* level_;
    const HSTCustomerGroupInfo* info_ = nullptr;
    std::vector<Member> members_;
    num::HashedName state_;
    HSTTableGroup* tableGroup_ = nullptr;
    HSTBubble* bubble_ = nullptr;
};

} // namespace hst
