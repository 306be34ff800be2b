// The developer debug flags: 255 byte switches that overlays and tools read and the debug
// keys set; and the developer cheat menu over them, built only with developer cheats on.
#pragma once

#include <cstdint>
#include <string>

namespace hst {

class HSTStagesSelect;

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

// The process-wide table, all off at start. The first call also builds the cheat menu when
// the application has developer cheats on.
uint8_t* GetDebugFlags();
// Entries outside the table read as off.
bool IsDebugFlagOn(int32_t index);
// The developer overlay over the level is the cheat panel; off at start.
bool IsDebugOverlayOn();
void SetDebugOverlay(bool on);
// The cheat panel's frame; the stage list hides while the panel shows.
void TickDebugOverlay(float frameTime);

// Builds the cheat menu's pages "dd", "level" and "cheats"; nothing without an application or
// with its developer cheats off.
void BuildCheatMenu(uint8_t* flags);
// The stage list of the cheat menu; null until the menu is built.
HSTStagesSelect* GetStagesSelect();
// The stage picked in the stage list, until the play state takes it; empty when none.
std::string& GetPendingStage();

// A flag row of the "dd" page.
struct HSTDebugToggle {
    std::string name;
    int32_t index = 0;
};
// The row's text, "Toggle <name> : <ON>" or "<OFF>"; activate flips the flag first. An index
// outside the table reads as off and is never flipped.
void ToggleDebugFlag(std::string& outText, int32_t activate, void* row);

} // namespace hst
