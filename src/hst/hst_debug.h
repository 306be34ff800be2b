// The developer debug flags: 255 byte switches that overlays and tools read and the debug
// keys set.
#pragma once

#include <cstdint>

namespace hst {

inline constexpr int32_t kDebugFlagCount = 255;

// Entry 0 is the cutscene camera's; the level editor's brushes use 2 and 6 to 8.
inline constexpr int32_t DRAW_ACTOR_DEBUG = 3;
inline constexpr int32_t DRAW_CUSTOMER_DEBUG = 4;
inline constexpr int32_t DRAW_DECO_DEBUG = 5;
// The walking actions draw their paths.
inline constexpr int32_t DRAW_PATHS = 4;

// The process-wide table, all off at start.
uint8_t* GetDebugFlags();
// Entries outside the table read as off.
bool IsDebugFlagOn(int32_t index);

} // namespace hst
