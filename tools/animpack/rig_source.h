// Rig sources (tools/actors/*.lua): an actor's body as textured quads with pivots, key poses per
// animation and per facing, and the moods that tint and quicken it. ExpandRig turns one into
// every full animation name an actor forms: <base>_<facing>_<name>[_<state>]. A rig may take
// its animations and moods from a shared file named by its "Motions" (a path from its folder).
#pragma once

#include <string>
#include <vector>

namespace bones {
struct VAnimData;
}

// The facings that are stored; leftface is rightface drawn mirrored.
inline constexpr const char* kRigFacings[] = {"frontface", "backface", "rightface"};

// Reads the rig source at a data path (the data root set to its folder) and appends one
// animation per facing, animation and state to out (owned by the caller). False with a message
// on standard error when the source cannot be run or lacks its base, parts or animations.
bool ExpandRig(const std::string& path, std::vector<bones::VAnimData*>& out);
