#include "scene/bones/biped_animation_set.h"

namespace bones {

namespace {

BipedAnimationSet* g_installedBipedSet = nullptr;

} // namespace

BipedAnimationSet::~BipedAnimationSet() = default;

BipedAnimationSet& BipedAnimationSet::Instance()
{
    static BipedAnimationSet nullSet;
    return g_installedBipedSet ? *g_installedBipedSet : nullSet;
}

void BipedAnimationSet::Install(BipedAnimationSet* set)
{
    g_installedBipedSet = set;
}

bool BipedAnimationSet::IsLoaded() const
{
    return false;
}

} // namespace bones
