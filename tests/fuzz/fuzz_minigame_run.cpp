// Mini-game records read from arbitrary Lua text, each made by the factory, started on fixture
// panels (a fill picture with its mask archive, the host panel and one game panel), served to
// one customer, stroked once across the play area with a press at each end, dragged once from
// the tray, ticked past its end, then deleted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/archive.h"
#include "fuzz_setup.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "graphics/alpha_mask.h"
#include "graphics/surface.h"
#include "ui/sprite_set.h"

namespace {

// The mg_panel child is 0.6 by 0.6, the same size as the root of kGamePanel. The three hearts
// match the upper bound of 3 that the entry function checks GetHearts against.
const char* const kHostPanel = R"(Panel = { Name = "minigame", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "timer_progress", Type = "progress", Pos = { 0.2, 0.1 }, Size = { 0.6, 0.03 } },
  { Name = "heart1", Pos = { 0.3, 0.1 }, Size = { 0.03, 0.04 } },
  { Name = "heart2", Pos = { 0.4, 0.1 }, Size = { 0.03, 0.04 } },
  { Name = "heart3", Pos = { 0.5, 0.1 }, Size = { 0.03, 0.04 } },
  { Name = "goal_text", Pos = { 0.2, 0.02 }, Size = { 0.6, 0.05 } },
  { Name = "mg_panel", Pos = { 0.2, 0.2 }, Size = { 0.6, 0.6 } },
  { Name = "btn_skip", Pos = { 0.6, 0.85 }, Size = { 0.1, 0.05 } },
  { Name = "btn_close", Pos = { 0.8, 0.02 }, Size = { 0.03, 0.04 } },
} })";

// One panel carries the child names for several kinds of game, so the records of an input can
// share it. Moving tray_area means moving the tray point in the entry function too: counted from
// mg_panel's corner at 0.2, the tray spans x 0.65 to 0.75, which holds the 0.69 used there.
const char* const kGamePanel = R"(Panel = { Name = "mg_f", Pos = { 0, 0 }, Size = { 0.6, 0.6 }, Children = {
  { Name = "fill_area", Pos = { 0.1, 0.1 }, Size = { 0.4, 0.4 } },
  { Name = "customer_hair", Pos = { 0.1, 0.1 }, Size = { 0.4, 0.4 } },
  { Name = "customer_foot", Pos = { 0.1, 0.1 }, Size = { 0.4, 0.4 } },
  { Name = "customer_back", Pos = { 0.1, 0.1 }, Size = { 0.3, 0.4 } },
  { Name = "customer_head", Pos = { 0.0, 0.0 }, Size = { 0.6, 0.6 } },
  { Name = "arrange_area", Pos = { 0.1, 0.1 }, Size = { 0.3, 0.4 } },
  { Name = "tray_area", Pos = { 0.45, 0.05 }, Size = { 0.1, 0.5 } },
  { Name = "water_jug", Pos = { 0.04, 0.08 }, Size = { 0.1, 0.1 } },
  { Name = "mud_container", Pos = { 0.1, 0.3 }, Size = { 0.2, 0.2 } },
  { Name = "meter_bar", Pos = { 0.5, 0.1 }, Size = { 0.04, 0.4 } },
  { Name = "meter_arrow", Pos = { 0.55, 0.3 }, Size = { 0.03, 0.03 } },
  { Name = "customer_hand", Pos = { 0.1, 0.1 }, Size = { 0.3, 0.4 } },
  { Name = "flask1", Pos = { 0.02, 0.2 }, Size = { 0.1, 0.3 } },
  { Name = "marker1", Pos = { 0.05, 0.15 }, Size = { 0.04, 0.04 } },
  { Name = "marker_box1", Pos = { 0.04, 0.0 }, Size = { 0.06, 0.2 } },
  { Name = "flask2", Pos = { 0.2, 0.2 }, Size = { 0.1, 0.3 } },
  { Name = "flask3", Pos = { 0.38, 0.2 }, Size = { 0.1, 0.3 } },
  { Name = "item1", Pos = { 0.05, 0.1 }, Size = { 0.2, 0.2 } },
  { Name = "item1a", Pos = { 0.3, 0.3 }, Size = { 0.2, 0.2 } },
  { Name = "item2", Pos = { 0.3, 0.05 }, Size = { 0.1, 0.1 } },
  { Name = "item_icon", Pos = { 0.5, 0.0 }, Size = { 0.1, 0.1 } },
} })";

// The customer served: her hair is the fill picture, its strand the same picture; the arrange
// and face-mask games need her face and back.
const char* const kActors = R"(MinigameActors = {
  { Name = "f_cust", Prefix = "f_", HairBackImg1 = "fill", HairBackImg2 = "flat", HairStrandImg1 = "f_fill",
    HeadFaceImg1 = "face", BackImg = "f_fill", EyePos = "{0.4,0.3}" },
})";

// The 40 by 30 of f_fill and f__mud must stay in step with the mask bits built in Fixture, whose
// archive entries carry the same base names. The other rows vary the size: f_flat has no height
// and f_item2 is 900 wide.
const char* const kSprites = R"(Sprites = {
  { Name = "f_fill", ImageFile = "fz/f_fill.png", SpriteC = 1, Width = 40, Height = 30 },
  { Name = "f_flat", ImageFile = "fz/f_flat.png", SpriteC = 1, Width = 40, Height = 0 },
  { Name = "f__mud", ImageFile = "fz/f__mud.png", SpriteC = 1, Width = 40, Height = 30 },
  { Name = "f_item1", ImageFile = "fz/f_item1.png", SpriteC = 1, Width = 24, Height = 20 },
  { Name = "f_item2", ImageFile = "fz/f_item2.png", SpriteC = 1, Width = 900, Height = 20 },
})";

// Writes the text without its terminating NUL. A failed write aborts, since runs without a fixture
// file would test something else unnoticed.
void WriteText(const FuzzDataFolder& folder, const std::string& name, const char* text)
{
    if (!folder.WriteInput(name, reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text))) {
        std::abort();
    }
}

// The fixture files, written once into the target's folder.
const FuzzDataFolder& Fixture()
{
    static const FuzzDataFolder folder("minigame-run");
    // The initializer runs on the first call only; later calls just return the folder. It uses
    // folder without capturing it, which works because folder is static and declared before it.
    static const bool ready = [] {
        WriteText(folder, "ui/minigame.ui", kHostPanel);
        WriteText(folder, "ui/mg_f.ui", kGamePanel);
        WriteText(folder, "fz/sprites.lua", kSprites);
        WriteText(folder, ZELMinigameActorData::kFile, kActors);
        // Half the picture is the area: the left 20 of its 40 columns.
        const uint32_t tw = gfx::PaddedTextureSide(40), th = gfx::PaddedTextureSide(30);
        // One bit for each texel of the padded texture, not of the 40 by 30 picture, with the
        // count rounded up to whole bytes.
        std::vector<uint8_t> bits((tw * th + 7) / 8, 0);
        for (uint32_t y = 0; y < 30; ++y) {
            // Rows are tw bits apart and the lowest bit of a byte comes first. With a tw of 64, x
            // = 3 and y = 1 would be bit 67, which is bit 3 of byte 8.
            for (uint32_t x = 0; x < 20; ++x) bits[(y * tw + x) / 8] |= static_cast<uint8_t>(1u << ((y * tw + x) % 8));
        }
        vfs::ArchiveWriter pack;
        if (!pack.AddEntry("f_fill", bits.data(), static_cast<uint32_t>(bits.size()))) std::abort();
        if (!pack.AddEntry("f__mud", bits.data(), static_cast<uint32_t>(bits.size()))) std::abort();
        std::vector<uint8_t> none;
        if (!folder.WriteInput("precache/mask_fz.bin", none.data(), 0)) std::abort();
        if (!pack.WriteToFile(folder.File("precache/mask_fz.bin"))) std::abort();
        // The files are in place and the root is set before the sprite set and the actor table are
        // asked for by their relative names.
        vfs::VFS::GetInstance().SetDataRoot(folder.Root());
        ui::SpriteSet::Instance().SetLazy(true);
        ui::SpriteSet::Instance().AddSet("fz/sprites.lua", false);
        ZELMinigameActorData::Get().Load();
        return true;
    }();
    (void)ready;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 32 * 1024) return 0;
    SetUpLuaFuzzingOnce();
    SetUpFuzzGraphicsOnce().EnableRenderTargets();
    const FuzzDataFolder& folder = Fixture();
    // Replaces the previous input's table, so it has to come before the Load that follows. Fixture
    // must have run by then, as it sets the data root to this folder.
    folder.WriteDataFile(ZELMinigameData::kFile, data, size);
    ZELMinigameData::Get().Load();

    // The level and the customer are made once and kept for the life of the process, so state set
    // on them carries over from one input to the next. The level comes first because the customer
    // is built on it.
    static ZELLevel* const level = new ZELLevel;
    static ZELActor* const customer = [] {
        ZELMinigameActorData::Get().Load();
        auto* actor = new ZELActor(level);
        actor->GetInfo().Name = num::HashedName("f_cust");
        actor->SetHairColor(0xFF804020u);
        return actor;
    }();
    // Both hair styles over the runs.
    customer->ToggleHairStyle();
    // At most eight names are copied out before any game is made, which bounds the time for one
    // input and keeps the loop below off the record pointers.
    std::vector<std::string> names;
    for (const ZELMinigameInfo* record : ZELMinigameData::Get().GetList()) {
        if (names.size() >= 8) break;
        names.push_back(record->name);
    }
    for (const std::string& name : names) {
        // The game is deleted at the end of each pass, before the next one is created. A name the
        // factory makes nothing for is skipped.
        std::unique_ptr<ZELMinigame> game(ZELMinigame::Create(name, level));
        if (!game) continue;
        game->SetCustomer(customer);
        const bool started = game->Start();
        // A start that succeeds must show in IsStarted. A refused start doesn't end the pass: the
        // game still gets the pointer calls, ticks and Finish.
        if (started && !game->IsStarted()) std::abort();
        const math::Vec2 from(0.25f, 0.3f), to(0.45f, 0.5f);
        game->OnPointerDown(from);
        game->OnPointerPick(from);
        game->OnPointerDrag(from, to);
        game->OnPointerPick(to);
        game->OnPointerUp(to);
        // A press, a drag from the tray and a release, as a player lays an item down.
        const math::Vec2 tray(0.69f, 0.4f);
        game->OnPointerPick(tray);
        game->OnPointerDown(tray);
        game->OnPointerDrag(tray, from);
        game->OnPointerUp(from);
        // At most 60 steps of 0.25, so 15 seconds of game time, cut short once the game is no
        // longer active.
        for (int i = 0; i < 60 && game->IsActive(); ++i) game->Tick(0.25f);
        if (game->GetHearts() < 0 || game->GetHearts() > 3) std::abort();
        game->Finish();
        // Finish is called whether or not the game ran to its end, and a game that counts as
        // started must then report itself finished.
        if (game->IsStarted() && !game->IsFinished()) std::abort();
    }
    return 0;
}
