/*
 * Counts progress only while an event is set; Init restarts the count and leaves the target alone.
 */
#include "hst/hst_event_manager.h"

namespace hst {

void HSTEventManager::TriggerEventProgress()
{
    if (hasEvent && progress < target) ++progress;
}

bool HSTEventManager::Init(const num::HashedName& event)
{
    hasEvent = !event.IsEmpty();
    progress = 0;
    return hasEvent;
}

} // namespace hst
