/*
 * Finds the closest free take-out table for an actor by scanning the controller's table groups and
 * comparing squared tile distances, with null when none qualifies.
 */
#include "hst/hst_actor.h"
#include "hst/hst_controller.h"
#include "hst/hst_customer.h"
#include "hst/hst_prop.h"

namespace hst {

HSTTableGroup* HSTController::FindNearestTakeoutTable(const HSTActor* actor) const
{
    if (!actor) return nullptr;
    // Ten tiles away is too far to carry an order to.
    constexpr int64_t kTakeoutReachSquared = 100;
    HSTTableGroup* nearest = nullptr;
    int64_t nearestDistance = kTakeoutReachSquared;
    for (const auto& group : tableGroups_) {
        if (group->inUse || !group->table) continue;
        HSTPropLogic* logic = group->table->GetLogic();
        if (!logic || !logic->IsTakeout()) continue;
        const int64_t dx = group->table->GetTileX() - actor->GetTileX();
        const int64_t dy = group->table->GetTileY() - actor->GetTileY();
        const int64_t distance = dx * dx + dy * dy;
        // Strictly less: an offset of 6 by 8 tiles gives 36 + 64 = 100 and is refused, and a tie
        // keeps the earlier group.
        if (distance < nearestDistance) {
            nearest = group.get();
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace hst
