// Which drawing of a seated party's member runs. A party at a table is drawn by the level, then
// again over its table once every seated member is down (HSTCustomerGroup::RenderSeated): each
// member through the stencil of its body, then the first one whole. What hangs over a member (the
// game's patience hearts) is drawn once, on its last whole drawing of the frame.
#pragma once

#include <cstdint>

namespace hst {

class HSTActor;
class HSTCustomerGroup;

enum class SeatedDraw : uint8_t { kLevel, kOverTableClipped, kOverTable };

// The drawing under way (kLevel outside RenderSeated's re-draws).
SeatedDraw GetSeatedDraw();
// Whether RenderSeated will draw the actor whole again over the table this frame: the party's
// first seated member, on a seat of its table group, while every seated member is visible.
bool RedrawsOverTable(const HSTCustomerGroup& group, const HSTActor& actor);

} // namespace hst
