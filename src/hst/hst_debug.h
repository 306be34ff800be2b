// The developer debug flags: 255 byte switches that overlays and tools read and the debug
// keys set.
#pragma once

#include <cstdint>

namespace hst {

inline constexpr int32_t kDebugFlagCount = 255;

// The developer pages list them by these numbers; 0 also switches the cutscene camera's
// drawing.
inline constexpr int32_t DISPLAY_DEBUG_OUTPUT = 0;
inline constexpr int32_t DRAW_FPS = 1;
inline constexpr int32_t DRAW_GRID = 2;
inline constexpr int32_t DRAW_CUSTOMER_DEBUG = 3;
inline constexpr int32_t DRAW_PATHS = 4;
inline constexpr int32_t DRAW_DECO_DEBUG = 5;
inline constexpr int32_t DRAW_PROP_DEBUG = 6;
inline constexpr int32_t DRAW_ACTOR_DEBUG = 7;
inline constexpr int32_t DRAW_WAYPOINTS = 8;

// The process-wide table, all off at start.
uint8_t* GetDebugFlags();
// Entries outside the table read as off.
bool IsDebugFlagOn(int32_t index);
// The developer overlay over the level; off at start.
bool IsDebugOverlayOn();
void SetDebugOverlay(bool on);

} // namespace hst
