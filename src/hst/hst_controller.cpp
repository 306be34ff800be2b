#include "hst/hst_controller.h"

#include "core/named_set.h"

namespace hst {

std::string HSTController::GetRefValue(const std::string& name) const
{
    const auto it = refs_.find(num::HashName(name));
    return it == refs_.end() ? name : it->second;
}

void HSTController::SetRefValue(const std::string& from, const std::string& to)
{
    if (from.empty()) return;
    refs_[num::HashName(from)] = to;
}

} // namespace hst
