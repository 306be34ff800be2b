// A props.lua record's logic parameters: the first byte picks one of the game's prop logics or
// its door trigger, the rest is the parameter text. The logic is made on a small salon (a
// supply, a sliding door, a hair-cut station) and then stepped, clicked, dragged and taken
// through its states.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_setup.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_prop_logic.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/level/hst_tile_logic.h"

namespace {

// The first input byte modulo the array's length picks the entry, so byte 9 gives 9 % 8 = 1,
// "fireplace_patience". Inserting or reordering names changes what existing inputs exercise.
// "sliding_door_trigger" is the one entry built as a tile logic; the others go through the prop
// logic factory.
const char* kKeywords[] = {"brannocthemouse", "fireplace_patience", "fireplace_score",   "hair_steamer_mechanic",
                           "refillable_pickup", "refiller",          "sliding_door",      "sliding_door_trigger"};

// The record names must match those passed to Place, and the tables refer to each other: the shelf
// grants "cake" from kItems, and each state listed here has its entry in kStates.
const char* kProps = R"(Props = {
  { Name = "shelf", States = "full", GrantItem = "cake", ActiveLogic = "refillable_pickup[3]" },
  { Name = "door", States = "idle", ActiveLogic = "sliding_door[1, 1, 1]" },
  { Name = "env1_facilitator_haircut", States = "idle", ActiveLogic = "table" },
  { Name = "host", States = "idle,on,off,hair_steamer,hair_steamer_active" },
})";
const char* kStates = R"(PropStates = {
  { Name = "full" }, { Name = "idle" }, { Name = "on" }, { Name = "off" },
  { Name = "hair_steamer" }, { Name = "hair_steamer_active" },
})";
const char* kItems = R"(Items = { { Name = "cake", Sprite = "item_cake" }, { Name = "tea", ScoreValue = 3 } })";

void WriteTable(const FuzzDataFolder& folder, const char* name, const char* text)
{
    folder.WriteDataFile(name, reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text));
}

// The static initializer runs the lambda on the first call only, so the tables and registrations
// are shared by all inputs of the process. Inside it, the four files must be written before the
// Load calls that read them, and the config is static so that it outlives the lambda.
void SetUpOnce()
{
    static const bool ready = [] {
        SetUpLuaFuzzingOnce();
        SetUpFuzzGraphicsOnce();
        static ZELConfig config;
        hst::HSTConfig::SetInstance(&config);
        config.RegisterPropLogics();
        config.RegisterTileLogics();
        static const FuzzDataFolder folder("game_logic_params");
        WriteTable(folder, hst::HSTPropData::kFile, kProps);
        WriteTable(folder, hst::HSTPropStateData::kFile, kStates);
        WriteTable(folder, hst::HSTItemData::kFile, kItems);
        WriteTable(folder, hst::HSTTileData::kFile, "Tiles = {}");
        hst::HSTPropData::Instance().Load();
        hst::HSTPropStateData::Instance().Load();
        hst::HSTItemData::Instance().Load();
        hst::HSTTileData::Instance().Load();
        return true;
    }();
    (void)ready;
}

// Aborts when the record gives no object, since a fixed record that cannot be created means the
// setup is broken, not the input. The tile is set before the prop joins the level.
hst::HSTProp* Place(hst::HSTLevel& level, const char* record, int32_t x, int32_t y)
{
    auto* prop = static_cast<hst::HSTProp*>(hst::HSTObj::CreateFromName("PROP", &level, record));
    if (!prop) std::abort();
    prop->SetTile(x, y);
    level.AddObject(prop);
    return prop;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    // The limit counts the selector byte, so the parameter text has at most 4095 bytes. A one-byte
    // input is valid and gives an empty text.
    if (size == 0 || size > 4096) return 0;
    const char* keyword = kKeywords[data[0] % (sizeof(kKeywords) / sizeof(kKeywords[0]))];
    const std::string params(reinterpret_cast<const char*>(data + 1), size - 1);

    hst::HSTLevel level;
    level.CreateTiles(24, 16);
    level.SetController(new hst::HSTController(&level));
    Place(level, "shelf", 2, 2)->GetLogic();
    Place(level, "door", 4, 2)->GetLogic();
    Place(level, "env1_facilitator_haircut", 8, 8);
    // Runs once the haircut station is on the level and before the host is added, so the groups
    // are built without the host.
    level.GetController()->BuildTableGroups(level);
    hst::HSTProp* host = Place(level, "host", 6, 6);

    if (std::string(keyword) == "sliding_door_trigger") {
        // Declared after the level, so the trigger is destroyed before the level whose tile it was
        // made with. The same order holds for the prop logic below.
        std::unique_ptr<hst::HSTTileLogic> trigger(hst::HSTTileLogic::CreateFromName(keyword, level.GetTile(3, 3), params));
        if (trigger) {
            trigger->OnActorEnter(nullptr);
            trigger->DebugDraw(math::Vec2(0.0f, 0.0f), 1.0f);
        }
        return 0;
    }
    std::unique_ptr<hst::HSTPropLogic> logic(hst::HSTPropLogic::CreateFromName(keyword, host, params));
    // A null logic is an accepted answer to arbitrary parameters, so the run just ends.
    if (!logic) return 0;
    level.GetController()->AddInventoryItem(hst::HSTItemData::Instance().Find(std::string("tea")), nullptr);
    // These are the host's five listed states, with "idle" moved last. The logic is notified
    // directly, so one object sees each state in turn and carries what it kept from the earlier
    // ones; the ticks add up to 5 * 0.5 = 2.5.
    for (const char* state : {"on", "off", "hair_steamer_active", "hair_steamer", "idle"}) {
        logic->OnStateChanged(num::HashedName(state));
        logic->IsClickable();
        logic->OnActivate(nullptr);
        logic->Tick(0.5f);
        logic->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        logic->GetValue();
    }
    logic->OnActivateComplete();
    const math::Vec2 at = host->GetPosition();
    // Move and release follow only a press the logic accepted. The drag ends at tile (8, 9), next
    // to the haircut station on (8, 8), and Render is called while the drag is still open.
    if (logic->OnPointerPress(at)) {
        logic->OnPointerMove(level.GetTileCorner(8, 9));
        logic->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        logic->OnPointerRelease(level.GetTileCorner(8, 9));
    }
    return 0;
}
