// What draws the player's eye to a prop: the level's attention mark and a prop's own bubble.
#include "hst/hst_bubble.h"
#include "hst/hst_controller.h"
#include "hst/hst_level.h"
#include "hst/hst_prop.h"

namespace hst {

void HSTLevel::SetAttention(const std::string& name)
{
    HSTObj* target = nullptr;
    if (!name.empty()) {
        const std::string mapped = controller_ ? controller_->GetRefValue(name) : name;
        target = FindObjectByName(objects_, mapped);
    }
    if (attention_ != target) {
        if (auto* old = dynamic_cast<HSTProp*>(attention_)) old->SetAttention(false);
    }
    attention_ = target;
    if (auto* prop = dynamic_cast<HSTProp*>(target)) prop->SetAttention(true);
}

void HSTProp::SetPropBubble(HSTBubble* bubble)
{
    if (bubble != bubble_.get()) bubble_.reset(bubble);
}

} // namespace hst
