// The salon's layers above its people and props, drawn by the level after them: the floating
// texts, then the props' bubbles (a bubble over a text that rises past it). While the level's
// object pass runs, a prop leaves its bubble to that later pass.
#pragma once

#include "core/math_vector.h"

namespace hst {

class HSTActor;
class HSTProp;

// Set by the level around its object pass; a prop drawn at any other time draws its bubble.
void SetPropBubblesDeferred(bool deferred);
bool ArePropBubblesDeferred();
// The prop's bubble over its painted rectangle, when it has one.
void DrawPropBubble(HSTProp& prop, const math::Vec2& cameraOffset, float zoom);
// The actor's floating texts over its floater node.
void DrawActorFloater(HSTActor& actor, const math::Vec2& cameraOffset, float zoom);

} // namespace hst
