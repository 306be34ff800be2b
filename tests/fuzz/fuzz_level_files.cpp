// Arbitrary bytes as one of the level's three files, read into a level: the first byte picks
// the format ('L' level file, 'W' waypoints file, 'P' prop difference file; any other byte by
// its value), the rest is the file. Every tile must answer for its own place, the waypoints
// must carry their table's kind with indices counting up, and what the level then writes must
// read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"

namespace {

// PickKind casts a remainder of 0 to 2 to this type, so the values must stay contiguous from zero
// and the modulus must follow their count.
enum class LevelFileKind { kLevel, kWaypoints, kPropDiff };

// The letters are tested first because the remainder would swap two of them: 'L' is 76 and 76 % 3
// = 1, the waypoints, while 'W' is 87 and gives 0, the level. Any other byte goes by remainder, so
// 5 gives 2, the prop difference.
LevelFileKind PickKind(uint8_t byte)
{
    if (byte == 'L') return LevelFileKind::kLevel;
    if (byte == 'W') return LevelFileKind::kWaypoints;
    if (byte == 'P') return LevelFileKind::kPropDiff;
    return static_cast<LevelFileKind>(byte % 3);
}

void CheckGrid(const hst::HSTLevel& level)
{
    if (level.GetWidth() < 0 || level.GetHeight() < 0 || level.GetWidth() > hst::HSTLevel::kMaxGridSide ||
        level.GetHeight() > hst::HSTLevel::kMaxGridSide)
        std::abort();
    // One column past the right edge and one row before the first must give no tile, also on an
    // empty grid.
    if (level.GetTile(level.GetWidth(), 0) || level.GetTile(0, -1)) std::abort();
    if (level.GetWidth() > 0 && level.GetHeight() > 0) {
        // The far corner shows that lookup and stored coordinates agree: a 24 by 16 grid must
        // return a tile that reports (23, 15).
        const hst::HSTTile* last = level.GetTile(level.GetWidth() - 1, level.GetHeight() - 1);
        if (!last || last->GetX() != level.GetWidth() - 1 || last->GetY() != level.GetHeight() - 1) std::abort();
    }
}

// Lists the types row by row. The flat list does not tell a 2 by 6 grid from a 3 by 4 one, so the
// caller compares width and height first.
std::vector<std::string> TileTypes(const hst::HSTLevel& level)
{
    std::vector<std::string> types;
    for (int32_t y = 0; y < level.GetHeight(); ++y) {
        for (int32_t x = 0; x < level.GetWidth(); ++x) types.push_back(level.GetTile(x, y)->GetTypeName());
    }
    return types;
}

// Indices must equal list positions, starting again at 0 for each kind: three waypoints of one
// kind carry 0, 1 and 2.
void CheckWaypoints(const hst::HSTLevel& level)
{
    for (int32_t kind = 0; kind < hst::HSTWP::kKindCount; ++kind) {
        const num::HashedName kindName(hst::HSTLevel::GetWaypointKindName(kind));
        int32_t expected = 0;
        for (const hst::HSTWP* wp : level.GetWaypointList(kind)) {
            if (wp->GetKind() != kindName || wp->GetIndex() != expected++) std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    SetUpFuzzGraphicsOnce();
    if (size == 0 || size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("level_files");
    folder.WriteDataFile("levels/input.lua", data + 1, size - 1);

    hst::HSTLevel level;
    switch (PickKind(data[0])) {
    case LevelFileKind::kLevel: {
        // Arbitrary bytes may be refused, which ends the run quietly; only a file that loads has
        // to pass the checks below.
        if (!level.LoadFile("levels/input.lua")) return 0;
        CheckGrid(level);
        level.Tick(0.1f);
        // Saved after the tick, so the comparison below is with the level as the tick left it.
        if (!level.SaveFile(folder.File("levels/saved.lua"))) std::abort();
        hst::HSTLevel again;
        {
            // The inner braces limit this object to the one load. Unlike the input, a file the
            // level wrote itself must load, so a refusal aborts.
            const GameBudgetsForOwnSave budgets;
            if (!again.LoadFile("levels/saved.lua")) std::abort();
        }
        if (again.GetWidth() != level.GetWidth() || again.GetHeight() != level.GetHeight() ||
            TileTypes(again) != TileTypes(level))
            std::abort();
        break;
    }
    case LevelFileKind::kWaypoints: {
        if (!level.LoadWaypoints("levels/input.lua")) return 0;
        CheckWaypoints(level);
        if (!level.SaveWaypoints(folder.File("levels/saved.lua"))) std::abort();
        hst::HSTLevel again;
        {
            const GameBudgetsForOwnSave budgets;
            if (!again.LoadWaypoints("levels/saved.lua")) std::abort();
        }
        CheckWaypoints(again);
        // Equal counts are enough to match kinds and indices, because CheckWaypoints has already
        // fixed both by list and position on each side.
        for (int32_t kind = 0; kind < hst::HSTWP::kKindCount; ++kind) {
            if (again.GetWaypointList(kind).size() != level.GetWaypointList(kind).size()) std::abort();
        }
        break;
    }
    case LevelFileKind::kPropDiff: {
        if (!level.LoadPropDiff("levels/input.lua")) return 0;
        CheckGrid(level);
        // The level was empty before the load, so each object in it must be a prop marked as
        // coming from the difference file. This is checked before Tick, on exactly what the loader
        // left.
        for (const hst::HSTObj* obj : level.GetObjects().Objects()) {
            if (!obj->IsProp() || !obj->IsFromPropDiff()) std::abort();
        }
        level.Tick(0.1f);
        break;
    }
    }
    return 0;
}
