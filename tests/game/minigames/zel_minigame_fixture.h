// The mini-games on the salon's level and controller, headless under the recording graphics:
// each game started by the level as a served customer's would be, its popup loaded from the
// demo's panels, and played with mouse presses, moves and releases that go through the UI
// manager to the control widget. Pictures are fixture sprites with declared sizes, their hit
// masks a fixture mask archive. A game's own tests add their records, sprites, panels and
// masks through AddFixtureData.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "core/archive.h"
#include "core/file_io.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "game/screens/zel_loading_state.h"
#include "game/minigames/zel_minigame.h"
#include "game/minigames/zel_minigame_fill_mask.h"
#include "game/minigames/zel_minigame_hair_wash.h"
#include "game/minigames/zel_minigame_popup.h"
#include "gameflow/ui_popup_animations.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_save_data.h"
#include "graphics/alpha_mask.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/recording_graphics.h"
#include "graphics/surface.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_action_factory.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/interface/hst_text_fixture.h"
#include "scene/part2d/part2d.h"
#include "text/font_manager.h"
#include "support/test_support.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "ui/widget_script.h"
#include "../rules/zel_customer_fixture.h"

namespace zeltest {

constexpr float kFrame = 1.0f / 30.0f;

// A group whose patience runs over a known cycle.
class PatientGroup : public ZELTestGroup {
public:
    using ZELTestGroup::ZELTestGroup;
    // Two of five hearts left of a 100-second wait.
    void TwoHeartsLeft()
    {
        info_.WaitCycle = 100.0f;
        patience_.duration = 100.0f;
        patience_.remaining = 40.0f;
    }
};

// A game that opens its award to the tests.
class ProbeGame : public ZELMinigame {
public:
    using ZELMinigame::AwardScore;
};

const char* const kGames = R"(
  { Name = "t_fill_easy", Type = "fill_mask", UIPanel = "mg_fill_mask", Timeout = 30, RewardScore = 90,
    Parameters = "FillImage[t_fill], FillLimit[90], BrushSize[1], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_toe_easy", Type = "toe_nails", UIPanel = "mg_toe_nails", Cursor = "t_cursor", Timeout = 30,
    RewardScore = 120, Parameters = "FillImage[t_fill], FillLimit[90], BrushSize[1], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_wash_easy", Type = "hair_wash", UIPanel = "mg_hair_wash", Cursor = "t_cursor", Timeout = 30,
    RewardScore = 60, Parameters = "FillLimit[90], BrushSize[1], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_open", Type = "fill_mask", UIPanel = "mg_fill_mask", Timeout = 10, RewardScore = 90,
    Parameters = "FillImage[t_fill], FillLimit[99], BrushSize[1]" },
  { Name = "t_untimed", Type = "fill_mask", UIPanel = "mg_fill_mask", Timeout = 0,
    Parameters = "Timeout[30], CanSkip[0], FillImage[t_fill]" },
  { Name = "t_zero", Type = "fill_mask", UIPanel = "mg_fill_mask", Timeout = 30, Parameters = "FillImage[t_flat]" },
  { Name = "t_nofill", Type = "fill_mask", UIPanel = "mg_fill_mask", Timeout = 30, Parameters = "BrushSize[3]" },
  { Name = "t_probe", Type = "t_probe", RewardScore = 100 },
  { Name = "t_selfhost", Type = "fill_mask", UIPanel = "minigame", Timeout = 30, Parameters = "FillImage[t_fill]" },
  { Name = "t_tipped", Type = "fill_mask", UIPanel = "mg_fill_mask", TutorialTip = "t_tip", Timeout = 30,
    Parameters = "FillImage[t_fill], PauseLevel" },
)";

const char* const kActors = R"(
  { Name = "Cust", Prefix = "t_", HairBackImg1 = "hair", HairBackImg2 = "hair", FootImg = "t_foot" },
  { Name = "Cara", Prefix = "t_", HairBackImg1 = "seven" },
)";

const char* const kSprites = R"(
  { Name = "t_fill", ImageFile = "mgt/t_fill.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "t_hair", ImageFile = "mgt/t_hair.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "t_seven", ImageFile = "mgt/t_seven.png", SpriteC = 1, Width = 7, Height = 7 },
  { Name = "t_flat", ImageFile = "mgt/t_flat.png", SpriteC = 1, Width = 20, Height = 0 },
  { Name = "t_foot", ImageFile = "mgt/t_foot.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "t_cursor", ImageFile = "mgt/t_cursor.png", SpriteC = 1, Width = 8, Height = 8 },
)";

// A screen size pinned for one test: Pin keeps the size it replaces, Restore puts that back.
class PinnedScreenSize {
public:
    void Pin(uint32_t width, uint32_t height)
    {
        savedWidth_ = gfx::GetScreenWidth();
        savedHeight_ = gfx::GetScreenHeight();
        Graphics::GetInstance()->SetScreenSize(width, height);
    }
    void Restore() const
    {
        if (Graphics* graphics = Graphics::GetInstance()) {
            graphics->SetScreenSize(savedWidth_, savedHeight_);
        } else {
            gfx::SetScreenSize(savedWidth_, savedHeight_);
        }
    }

private:
    uint32_t savedWidth_ = 0;
    uint32_t savedHeight_ = 0;
};

// What a game's own tests add to the fixture: table rows (Lua, comma-ended), demo panels by
// name, and opaque hit masks of the given sizes.
struct MinigameFixtureData {
    std::string games;
    std::string actors;
    std::string sprites;
    std::vector<std::string> panels;
    std::vector<std::tuple<std::string, uint32_t, uint32_t>> masks;
};

// The bits of a w x h picture, opaque all over, in its power-of-two texture.
inline std::vector<uint8_t> OpaqueMask(uint32_t w, uint32_t h)
{
    const uint32_t tw = gfx::PaddedTextureSide(w), th = gfx::PaddedTextureSide(h);
    std::vector<uint8_t> bits((tw * th + 7) / 8, 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) bits[(y * tw + x) / 8] |= static_cast<uint8_t>(1u << ((y * tw + x) % 8));
    }
    return bits;
}

class ZELMinigameFixture : public ZELCustomerTest {
public:
    void SetUp() override
    {
        ZELCustomerTest::SetUp();
        Graphics::Create(std::make_unique<RecordingGraphics>());
        Recording().EnableRenderTargets();
        ui::UIManager::Instance().ResetForTests();
        gameflow::UIPopupManager::Instance().ResetForTests();
        // Show animations an earlier suite read stay out: the popup stands at once. A profile an
        // earlier suite left would have seen the tips already.
        gameflow::UIPopupAnimations::ResetForTests();
        hst::HSTSaveData::Instance().Clear();
        AlphaMaskCache::ResetForTests();
        // Effects are read from this fixture's data folder: one an earlier suite could not read
        // from its own stays cached as unreadable.
        part2d::Part2DCache::Instance().Clear();
        ZELMinigame::RegisterType("t_probe", []() -> ZELMinigame* { return new ProbeGame; });

        MinigameFixtureData extra;
        extra.panels = {"minigame", "mg_fill_mask", "mg_toe_nails", "mg_hair_wash"};
        extra.masks = {{"t_fill", 20, 20}, {"t_hair", 20, 20}, {"t_seven", 7, 7}};
        AddFixtureData(extra);
        for (const std::string& panel : extra.panels) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/ui/" + panel + ".ui", bytes)) << panel;
            WriteData("ui/" + panel + ".ui", std::string(bytes.begin(), bytes.end()));
        }
        WriteData(ZELMinigameData::kFile, std::string("Minigames = {") + kGames + extra.games + "}");
        ZELMinigameData::Get().Load();
        WriteData(ZELMinigameActorData::kFile, std::string("MinigameActors = {") + kActors + extra.actors + "}");
        ZELMinigameActorData::Get().Load();
        WriteData(ZELMinigameCursorData::kFile, "MinigameCursors = { { Name = \"t_cursor\", OffsetX = 4 } }");
        ZELMinigameCursorData::Get().Load();
        WriteData("mgt/sprites.lua", std::string("Sprites = {") + kSprites + extra.sprites + "}");
        ui::SpriteSet::Instance().SetLazy(true);
        ui::SpriteSet::Instance().AddSet("mgt/sprites.lua", false);

        vfs::ArchiveWriter pack;
        for (const auto& [name, w, h] : extra.masks) {
            const std::vector<uint8_t> bits = OpaqueMask(w, h);
            ASSERT_TRUE(pack.AddEntry(name, bits.data(), static_cast<uint32_t>(bits.size())));
        }
        util::CreateDirectory(DataRoot() + "/precache");
        ASSERT_TRUE(pack.WriteToFile(DataRoot() + "/precache/mask_mgt.bin"));

        WriteData(hst::HSTActorData::kFile, std::string("Actors = {") + hsttest::kScriptActorRows +
                                                ", { Name = \"Me\", Groups = \"staff, self\" } }");
        hst::HSTActorData::Instance().Load();
        me = Spawn("Me");
        me->SetTile(3, 3);
        group = new PatientGroup(level.get());
        group->AddMember(cust, seat);
        controller->AddCustomerGroup(group);
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        level.reset();
        // The probe types are this fixture's and its games' own: pages that list the types
        // must not see them.
        ZELMinigame::ResetTypesForTests();
        gameflow::UIPopupManager::Instance().ResetForTests();
        gameflow::UIPopupAnimations::ResetForTests();
        hst::HSTSaveData::Instance().Clear();
        ui::UIManager::Instance().ResetForTests();
        ui::SpriteSet::Instance().SetLazy(false);
        AlphaMaskCache::ResetForTests();
        Graphics::Destroy();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        ZELMinigameData::Get().Load();
        ZELMinigameActorData::Get().Load();
        ZELMinigameCursorData::Get().Load();
        ZELCustomerTest::TearDown();
        // The action keywords were built under this fixture's configuration; the next test
        // builds them under its own.
        hst::ResetActionFactoryForTests();
    }

    // A game's own tests add their records, panels and masks here.
    virtual void AddFixtureData(MinigameFixtureData&) {}

    RecordingGraphics& Recording() { return static_cast<RecordingGraphics&>(*Graphics::GetInstance()); }
    std::string DataRoot() const { return vfs::VFS::GetInstance().GetDataRoot(); }

    // The demo's pictures, hit masks and records (built with the demo data), on a customer with the demo's foot.
    // Deferred: the sprites are made as the loading screen makes them, without their pictures,
    // and the set then loads pictures only when asked, as during a day.
    void UseDemoData(bool deferred = false)
    {
        for (const char* file : {"minigames/sprites.lua", "precache/mask_minigames.bin", "infos/minigames.lua"}) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
            WriteData(file, std::string(bytes.begin(), bytes.end()));
        }
        ZELMinigameData::Get().Load();
        WriteData(ZELMinigameActorData::kFile, R"(MinigameActors = {
  { Name = "Cust", Prefix = "mg_anna_", HairBackImg1 = "hairback1", HairBackImg2 = "hairback2", FootImg = "mg_anna_foot" },
})");
        ZELMinigameActorData::Get().Load();
        if (deferred) {
            ui::SpriteSet::Instance().SetLazy(false);
            ZELLoadingState::AddDeferredSprites();
        } else {
            ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);
        }
    }
    // The level starts the game on the customer as "do_minigame" does.
    ZELMinigame* Play(const std::string& name, hst::HSTActor* on)
    {
        if (!Level().StartMinigame(name, on)) return nullptr;
        ZELMinigame* game = Level().GetMinigame();
        return game->Start() ? game : nullptr;
    }
    // Frames as the game flow runs them: the popup manager carries out the popups asked for
    // since its last turn, then the level ticks.
    void Tick(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            gameflow::UIPopupManager::Instance().ProcessRequests();
            Level().Tick(kFrame);
        }
    }
    // Mouse through the UI manager's listener side.
    void Press(const math::Vec2& at)
    {
        ui::UIManager::Instance().OnMousePress(widgetscript::Button(0), widgetscript::At(at));
    }
    void Move(const math::Vec2& from, const math::Vec2& to) { ui::UIManager::Instance().OnMouseMove(from, to); }
    void Release(const math::Vec2& at)
    {
        ui::UIManager::Instance().OnMouseRelease(widgetscript::Button(0), widgetscript::At(at));
    }
    // The centre of a grid cell of the game's fill area, on the screen.
    math::Vec2 Cell(const ZELMinigameFillMask& game, uint32_t col, uint32_t row) const
    {
        const ui::UIWidget* area = game.GetFillArea();
        const math::Vec2 size = area->GetSize();
        return area->GetScreenPosition() + math::Vec2((static_cast<float>(col) + 0.5f) * size.x / game.GetCols(),
                                                      (static_cast<float>(row) + 0.5f) * size.y / game.GetRows());
    }
    // One press, a move through the first cells in reading order, one release.
    void Rub(const ZELMinigameFillMask& game, uint32_t cells)
    {
        std::vector<math::Vec2> path;
        for (uint32_t i = 0; i < cells; ++i) path.push_back(Cell(game, i % game.GetCols(), i / game.GetCols()));
        Press(path.front());
        for (size_t i = 1; i < path.size(); ++i) {
            // Back along the row, so that no diagonal paints a cell of its own.
            if (path[i].y != path[i - 1].y) {
                Move(path[i - 1], Cell(game, game.GetCols() - 1, i / game.GetCols() - 1));
                Release(path[i - 1]);
                Press(path[i]);
                continue;
            }
            Move(path[i - 1], path[i]);
        }
        Release(path.back());
    }
    // The clock run out after the given seconds: no heart left, no coin, and the popup closes.
    void TimeOutAndExpectNoAward(ZELMinigame& game, int seconds)
    {
        Tick(seconds * 30);
        EXPECT_TRUE(game.IsAwarded());
        EXPECT_EQ(game.GetHearts(), 0);
        EXPECT_TRUE(Coins().empty());
        Tick(120);
        EXPECT_FALSE(game.IsActive());
    }
    // The host's Skip pressed and released: the game closes on the next tick with no award.
    void SkipAndExpectNoAward(ZELMinigame& game)
    {
        const ui::UIWidget* skip = game.GetPanel()->FindChild("btn_skip");
        ASSERT_NE(skip, nullptr);
        EXPECT_TRUE(skip->IsVisible());
        const math::Vec2 at = skip->GetScreenPosition() + skip->GetSize() * 0.5f;
        Press(at);
        Release(at);
        EXPECT_TRUE(game.IsSkipped());
        Tick(1);
        EXPECT_FALSE(game.IsActive());
        EXPECT_FALSE(game.IsAwarded());
        EXPECT_TRUE(Coins().empty());
    }
    uint32_t Painted(const ZELMinigameFillMask& game) const
    {
        return static_cast<uint32_t>(std::count(game.GetGrid().begin(), game.GetGrid().end(), 3));
    }
    std::vector<int32_t> Coins() const
    {
        std::vector<int32_t> amounts;
        const auto& queue = controller->GetCoinQueue();
        for (size_t i = coinsSeen; i < queue.size(); ++i) {
            EXPECT_EQ(queue[i].tag, 28);
            amounts.push_back(queue[i].amount);
        }
        return amounts;
    }

    hst::HSTActor* me = nullptr;
    PatientGroup* group = nullptr;
    // Coins already queued before the step a test looks at.
    size_t coinsSeen = 0;
};

} // namespace zeltest
