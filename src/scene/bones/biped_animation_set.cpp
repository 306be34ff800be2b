#include "scene/bones/biped_animation_set.h"

namespace bones {

BipedAnimationSet::~BipedAnimationSet() = default;

bool BipedAnimationSet::IsLoaded() const
{
    return false;
}

} // namespace bones
