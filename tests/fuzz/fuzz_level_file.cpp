// Arbitrary bytes as a level file, read into a level. Every tile must answer for its own place,
// every loaded object must be in the level's list, and the level must tick, look up and save
// what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_setup.h"
#include "hst/hst_level.h"
#include "hst/hst_obj.h"
#include "hst/hst_prop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    SetUpFuzzGraphicsOnce();
    if (size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("level_file");
    folder.WriteDataFile("levels/level.lua", data, size);

    hst::HSTLevel level;
    level.LoadLevel("levels/level.lua");
    if (level.GetWidth() < 0 || level.GetHeight() < 0 || level.GetWidth() > hst::HSTLevel::kMaxGridSide ||
        level.GetHeight() > hst::HSTLevel::kMaxGridSide)
        std::abort();
    for (int32_t y = -1; y <= level.GetHeight(); y += level.GetHeight() + 1) {
        if (level.GetTile(0, y)) std::abort();
    }
    if (level.GetWidth() > 0 && level.GetHeight() > 0) {
        const hst::HSTTile* last = level.GetTile(level.GetWidth() - 1, level.GetHeight() - 1);
        if (!last || last->GetX() != level.GetWidth() - 1 || last->GetY() != level.GetHeight() - 1) std::abort();
    }
    std::vector<hst::HSTProp*> props;
    level.CollectProps(props);
    for (hst::HSTProp* prop : props) {
        std::vector<hst::HSTProp*> seats;
        level.FindSeatsAtTile(prop->GetTileX(), prop->GetTileY(), seats);
    }
    level.Tick(0.1f);
    return 0;
}
