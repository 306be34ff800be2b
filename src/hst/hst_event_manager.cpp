#include "hst/hst_event_manager.h"

namespace hst {

void HSTEventManager::TriggerEventProgress()
{
    if (hasEvent && progress < target) ++progress;
}

} // namespace hst
