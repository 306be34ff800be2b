// The mini-games on the salon's level and controller, headless under the recording graphics:
// each game started by the level as a served customer's would be, its popup loaded from the
// demo's panels, and played with mouse presses, moves and releases that go through the UI
// manager to the control widget. Pictures are fixture sprites with declared sizes, their hit
// masks a fixture mask archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/archive.h"
#include "core/file_io.h"
#include "game/zel_data.h"
#include "game/zel_level.h"
#include "game/zel_minigame.h"
#include "game/zel_minigame_fill_mask.h"
#include "game/zel_minigame_hair_wash.h"
#include "game/zel_minigame_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/alpha_mask.h"
#include "graphics/recording_graphics.h"
#include "graphics/surface.h"
#include "hst/hst_actor.h"
#include "hst/hst_action_factory.h"
#include "hst/hst_actor_tables.h"
#include "hst/hst_game_ui.h"
#include "hst/hst_interface_tables.h"
#include "hst/hst_tip_popup.h"
#include "hst/hst_text_fixture.h"
#include "text/font_manager.h"
#include "support/test_support.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "ui/widget_script.h"
#include "zel_customer_fixture.h"

namespace {

using namespace zeltest;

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

const char* const kGames = R"(Minigames = {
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
  { Name = "t_tipped", Type = "fill_mask", UIPanel = "mg_fill_mask", TutorialTip = "t_tip", Timeout = 30,
    Parameters = "FillImage[t_fill], PauseLevel" },
})";

const char* const kActors = R"(MinigameActors = {
  { Name = "Cust", Prefix = "t_", HairBackImg1 = "hair", HairBackImg2 = "hair", FootImg = "t_foot" },
  { Name = "Cara", Prefix = "t_", HairBackImg1 = "seven" },
})";

const char* const kSprites = R"(Sprites = {
  { Name = "t_fill", ImageFile = "mgt/t_fill.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "t_hair", ImageFile = "mgt/t_hair.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "t_seven", ImageFile = "mgt/t_seven.png", SpriteC = 1, Width = 7, Height = 7 },
  { Name = "t_flat", ImageFile = "mgt/t_flat.png", SpriteC = 1, Width = 20, Height = 0 },
  { Name = "t_foot", ImageFile = "mgt/t_foot.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "t_cursor", ImageFile = "mgt/t_cursor.png", SpriteC = 1, Width = 8, Height = 8 },
})";

// The bits of a w x h picture, opaque all over, in its power-of-two texture.
std::vector<uint8_t> OpaqueMask(uint32_t w, uint32_t h)
{
    const uint32_t tw = gfx::PaddedTextureSide(w), th = gfx::PaddedTextureSide(h);
    std::vector<uint8_t> bits((tw * th + 7) / 8, 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) bits[(y * tw + x) / 8] |= static_cast<uint8_t>(1u << ((y * tw + x) % 8));
    }
    return bits;
}

class ZELMinigameTest : public ZELCustomerTest {
public:
    void SetUp() override
    {
        ZELCustomerTest::SetUp();
        Graphics::Create(std::make_unique<RecordingGraphics>());
        Recording().EnableRenderTargets();
        ui::UIManager::Instance().ResetForTests();
        gameflow::UIPopupManager::Instance().ResetForTests();
        AlphaMaskCache::ResetForTests();
        ZELMinigame::RegisterType("t_probe", []() -> ZELMinigame* { return new ProbeGame; });

        for (const char* panel : {"minigame", "mg_fill_mask", "mg_toe_nails", "mg_hair_wash"}) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/ui/" + panel + ".ui", bytes)) << panel;
            WriteData(std::string("ui/") + panel + ".ui", std::string(bytes.begin(), bytes.end()));
        }
        WriteData(ZELMinigameData::kFile, kGames);
        ZELMinigameData::Get().Load();
        WriteData(ZELMinigameActorData::kFile, kActors);
        ZELMinigameActorData::Get().Load();
        WriteData(ZELMinigameCursorData::kFile, "MinigameCursors = { { Name = \"t_cursor\", OffsetX = 4 } }");
        ZELMinigameCursorData::Get().Load();
        WriteData("mgt/sprites.lua", kSprites);
        ui::SpriteSet::Instance().SetLazy(true);
        ui::SpriteSet::Instance().AddSet("mgt/sprites.lua", false);

        vfs::ArchiveWriter pack;
        for (const auto& [name, w, h] : {std::tuple<const char*, uint32_t, uint32_t>{"t_fill", 20, 20},
                                         {"t_hair", 20, 20}, {"t_seven", 7, 7}}) {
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
        gameflow::UIPopupManager::Instance().ResetForTests();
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

    RecordingGraphics& Recording() { return static_cast<RecordingGraphics&>(*Graphics::GetInstance()); }
    std::string DataRoot() const { return vfs::VFS::GetInstance().GetDataRoot(); }

    // The level starts the game on the customer as "do_minigame" does.
    ZELMinigame* Play(const std::string& name, hst::HSTActor* on)
    {
        if (!Level().StartMinigame(name, on)) return nullptr;
        ZELMinigame* game = Level().GetMinigame();
        return game->Start() ? game : nullptr;
    }
    void Tick(int frames)
    {
        for (int i = 0; i < frames; ++i) Level().Tick(kFrame);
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

struct GameRow {
    const char* name;
    int32_t reward;
};
const GameRow kGameRows[] = {{"t_fill_easy", 90}, {"t_toe_easy", 120}, {"t_wash_easy", 60}};

TEST_F(ZELMinigameTest, AQuickWinAwardsTheWholeRewardAPatienceHeartAndCloses)
{
    for (const GameRow& row : kGameRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        group->TwoHeartsLeft();
        const int32_t heartsBefore = group->GetPatienceHearts();
        auto* game = dynamic_cast<ZELMinigameFillMask*>(Play(row.name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        EXPECT_TRUE(game->GetPopup()->IsOpen());
        EXPECT_TRUE(Level().IsPaused());
        ASSERT_EQ(game->GetCols(), 4u);
        ASSERT_EQ(game->GetRows(), 4u);
        Tick(5);
        EXPECT_TRUE(game->IsPlaying());

        Rub(*game, 16);
        EXPECT_EQ(Painted(*game), 16u);
        Tick(2);
        EXPECT_TRUE(game->IsFinished());
        EXPECT_TRUE(game->IsAwarded());
        EXPECT_EQ(game->GetHearts(), 3);
        EXPECT_EQ(Coins(), std::vector<int32_t>{row.reward});
        EXPECT_EQ(group->GetPatienceHearts(), heartsBefore + 1);

        Tick(120);
        EXPECT_FALSE(game->IsActive());
        EXPECT_FALSE(game->GetPopup()->IsOpen());
        EXPECT_FALSE(Level().IsPaused());
        EXPECT_EQ(Coins().size(), 1u);
    }
}

TEST_F(ZELMinigameTest, AStrokeOffTheAreaPaintsNothingAndTheTimeOutAwardsNothing)
{
    for (const GameRow& row : kGameRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        auto* game = dynamic_cast<ZELMinigameFillMask*>(Play(row.name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        // The wrong move: rubbing the frame beside the picture.
        const ui::UIWidget* area = game->GetFillArea();
        const math::Vec2 beside = area->GetScreenPosition() + math::Vec2(area->GetSize().x + 0.01f, 0.0f);
        Press(beside);
        Move(beside, beside + math::Vec2(0.0f, area->GetSize().y * 0.5f));
        Release(beside);
        EXPECT_EQ(Painted(*game), 0u);
        EXPECT_FALSE(game->IsDirty());

        Tick(31 * 30);
        EXPECT_TRUE(game->IsAwarded());
        EXPECT_EQ(game->GetHearts(), 0);
        EXPECT_TRUE(Coins().empty());
        Tick(60);
        EXPECT_FALSE(game->IsActive());
    }
}

TEST_F(ZELMinigameTest, SkipClosesTheGameWithoutAward)
{
    for (const GameRow& row : kGameRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigame* game = Play(row.name, cust);
        ASSERT_NE(game, nullptr);
        Tick(5);
        ui::UIWidget* skip = game->GetPanel()->FindChild("btn_skip");
        ASSERT_NE(skip, nullptr);
        EXPECT_TRUE(skip->IsVisible());
        const math::Vec2 at = skip->GetScreenPosition() + skip->GetSize() * 0.5f;
        Press(at);
        Release(at);
        EXPECT_TRUE(game->IsSkipped());
        Tick(1);
        EXPECT_FALSE(game->IsActive());
        EXPECT_FALSE(game->IsAwarded());
        EXPECT_TRUE(Coins().empty());
    }
}

TEST_F(ZELMinigameTest, TheRecordsColumnsComeAfterItsParameters)
{
    ZELMinigame* game = Play("t_untimed", cust);
    ASSERT_NE(game, nullptr);
    // Timeout 0 in the column beats Timeout[30]; CanSkip[0] still allows skipping.
    EXPECT_FALSE(game->IsTimed());
    EXPECT_TRUE(game->CanSkip());
    EXPECT_FALSE(game->AutoCloses());

    EXPECT_EQ(ZELMinigame::BaseNameOf("hair_wash_Hard"), "hair_wash");
    EXPECT_EQ(ZELMinigame::BaseNameOf("hair_wash_med"), "hair_wash");
    EXPECT_EQ(ZELMinigame::BaseNameOf("hair_wash_extra"), "hair_wash_extra");
    EXPECT_EQ(game->GetGoalTextKey(), "t_untimed_GOAL_TXT");
}

TEST_F(ZELMinigameTest, TheAwardIsAThirdOfTheRewardPerHeartAtTheSelfActor)
{
    const struct {
        int32_t hearts;
        std::vector<int32_t> coins;
    } rows[] = {{3, {100}}, {2, {66}}, {1, {33}}, {0, {}}, {5, {100}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hearts);
        coinsSeen = controller->GetCoinQueue().size();
        auto* game = static_cast<ProbeGame*>(Play("t_probe", cust));
        ASSERT_NE(game, nullptr);
        game->AwardScore(row.hearts);
        EXPECT_EQ(Coins(), row.coins);
    }
}

TEST_F(ZELMinigameTest, TheHeartsFallAsTheTimeRunsOut)
{
    ZELMinigame* game = Play("t_fill_easy", cust);
    ASSERT_NE(game, nullptr);
    ZELMinigamePopup* popup = game->GetPopup();
    const struct {
        float progress;
        int32_t hearts;
    } rows[] = {{0.0f, 3}, {0.3f, 3}, {0.4f, 2}, {0.8f, 1}, {0.95f, 0}, {1.0f, 0},
                // Exactly at a threshold the heart is out.
                {1.0f - ZELMinigamePopup::kHeartThresholds[2], 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.progress);
        int32_t hearts = -1;
        popup->UpdateTimer(row.progress, &hearts);
        EXPECT_EQ(hearts, row.hearts);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(popup->GetHeart(i)->IsVisible(), i < row.hearts) << i;
    }
}

TEST_F(ZELMinigameTest, TheBrushIsACrossInACircleNoWiderThanTwelve)
{
    const struct {
        const char* size;
        int32_t side;
        int32_t cells;
    } rows[] = {{"1", 1, 1}, {"2", 3, 9}, {"12", 23, -1}, {"13", 23, -1}, {"15", 23, -1}, {"0", 1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        ZELMinigameFillMask game;
        num::NamedValueList list;
        num::SplitNamedValues(std::string("BrushSize[") + row.size + "]", list);
        game.ReadFillParams(list);
        game.BuildBrush();
        EXPECT_EQ(game.GetBrushSide(), row.side);
        const auto set = std::count(game.GetBrush().begin(), game.GetBrush().end(), 1);
        if (row.cells >= 0) {
            EXPECT_EQ(set, row.cells);
        }
        // The corners stay out of a wide brush; the middle row and column are always in.
        if (row.side > 3) {
            EXPECT_EQ(game.GetBrush()[0], 0);
            EXPECT_EQ(game.GetBrush()[static_cast<size_t>(row.side / 2)], 1);
        }
    }
}

TEST_F(ZELMinigameTest, ASevenPixelHairMakesATwoByTwoGridUnderOneFoamRegion)
{
    hst::HSTActor* cara = Spawn("Cara");
    cara->SetTile(7, 6);
    auto* game = dynamic_cast<ZELMinigameHairWash*>(Play("t_wash_easy", cara));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    EXPECT_EQ(game->GetCols(), 2u);
    EXPECT_EQ(game->GetRows(), 2u);
    EXPECT_EQ(game->GetRegionCols(), 1u);
    EXPECT_EQ(game->GetRegionRows(), 1u);
    EXPECT_EQ(game->GetHairImage(), "t_seven");
}

TEST_F(ZELMinigameTest, OnlyAPictureMoreThanHalfDoneFillsItselfAfterTheEnd)
{
    const struct {
        uint32_t rubbed;
        uint32_t after;
    } rows[] = {{7, 7}, {8, 8}, {10, 16}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rubbed);
        auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("t_open", cust));
        ASSERT_NE(game, nullptr);
        Tick(5);
        Rub(*game, row.rubbed);
        Tick(11 * 30);
        EXPECT_TRUE(game->IsFinished());
        EXPECT_TRUE(game->IsActive());
        EXPECT_EQ(Painted(*game), row.after);
    }
}

TEST_F(ZELMinigameTest, AFillPictureWithoutSizeOrNameStopsTheStart)
{
    const struct {
        const char* name;
        const char* logged;
    } rows[] = {{"t_zero", "fill image \"t_flat\" has no size"},
                {"t_nofill", "Minigame \"t_nofill\" requires valid FillImage parameter"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::LogCapture::Clear();
        ASSERT_TRUE(Level().StartMinigame(row.name, cust));
        EXPECT_FALSE(Level().GetMinigame()->Start());
        EXPECT_TRUE(testsupport::LogCapture::Contains("[MSG_BADDATA]")) << testsupport::LogCapture::Text();
        EXPECT_TRUE(testsupport::LogCapture::Contains(row.logged)) << testsupport::LogCapture::Text();
    }
}

TEST_F(ZELMinigameTest, TheStartWaitsWhileTheTipIsOpenAndAPressOnlyClosesIt)
{
    WriteData(hst::HSTTutorialPopupData::kFile, R"(TutorialTips = { { Name = "t_tip" } })");
    hst::HSTTutorialPopupData::Instance().Load();
    WriteData(hst::HSTDialogStyleData::kFile, R"(DialogStyles = { { Name = "tipbubble" } })");
    hst::HSTDialogStyleData::Instance().Load();
    HSTTextUseFakeFonts();
    level->SetGameUI(new hst::HSTGameUI(level.get()));
    auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("t_tipped", cust));
    ASSERT_NE(game, nullptr);
    Tick(1);
    ASSERT_NE(level->GetTipPopup(), nullptr) << testsupport::LogCapture::Text();
    ASSERT_TRUE(game->IsTipOpen());
    Tick(30);
    EXPECT_FALSE(game->IsPlaying());
    EXPECT_GT(game->GetStartDelay().remaining, 0.0f);

    const math::Vec2 at = Cell(*game, 1, 1);
    Press(at);
    Release(at);
    EXPECT_FALSE(game->IsTipOpen());
    EXPECT_TRUE(Level().IsPaused());
    EXPECT_EQ(Painted(*game), 0u);
    Tick(5);
    EXPECT_TRUE(game->IsPlaying());
    FontManager::GetInstance().ResetForTests();
}

// The demo's records on the demo's pictures and hit masks (built with the demo data).
TEST_F(ZELMinigameTest, TheDemoGamesStartOnTheirOwnPicturesAndShapes)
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
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);
    for (const char* name : {"hair_wash_easy", "fill_mask_med", "toe_nails_hard"}) {
        SCOPED_TRACE(name);
        auto* game = dynamic_cast<ZELMinigameFillMask*>(Play(name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        const auto area = std::count(game->GetGrid().begin(), game->GetGrid().end(), 1);
        EXPECT_GT(area, 0);
        EXPECT_LT(static_cast<size_t>(area), game->GetGrid().size() * 9 / 10);
        EXPECT_TRUE(game->GetPanel()->FindChild("goal_text") != nullptr);
        Tick(5);
        Rub(*game, game->GetCols() * game->GetRows() / 2);
        Tick(1);
        EXPECT_GT(game->GetFilled(), 0.0f);
    }
}

TEST_F(ZELMinigameTest, TheMaskIsRedrawnFromThePaintedCellsInBatches)
{
    auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("t_fill_easy", cust));
    ASSERT_NE(game, nullptr);
    Tick(5);
    Recording().ClearCalls();
    Rub(*game, 3);
    Tick(1);
    // One batch of two quads for each painted cell, drawn with the additive destination.
    const auto draws = Recording().FindAll("DrawIndexVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->vertices.size(), 3u * 8u);
    EXPECT_EQ(Recording().GetRenderMode(gfx::RM_DESTBLEND), gfx::BLEND_INVSRCALPHA);
    EXPECT_NE(game->GetMaskTarget(), nullptr);
}

} // namespace
