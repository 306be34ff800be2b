// The mini-game base, the host popup and the fill-mask family on the fixture level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/file_io.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "game/minigames/zel_minigame_face_mask.h"
#include "game/minigames/zel_minigame_fill_mask.h"
#include "game/minigames/zel_minigame_hair_wash.h"
#include "game/minigames/zel_minigame_popup.h"
#include "game/screens/zel_keys.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_animations.h"
#include "graphics/draw2d.h"
#include "graphics/fake_surface.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_profile.h"
#include "hst/interface/hst_autosize_window.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/level/hst_event_manager.h"
#include "platform/key_codes.h"
#include "scene/vfx/sfx_types.h"
#include "scene/vfx/vfx_system.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"
#include "zel_minigame_fixture.h"

namespace {

using namespace zeltest;

class ZELMinigameTest : public ZELMinigameFixture {
protected:
    // The game's tip as its one row, and the bubble style tips are drawn in.
    void LoadTip(const std::string& row)
    {
        WriteData(hst::HSTTutorialPopupData::kFile, "TutorialTips = { " + row + " }");
        hst::HSTTutorialPopupData::Instance().Load();
        WriteData(hst::HSTDialogStyleData::kFile, R"(DialogStyles = { { Name = "tipbubble" } })");
        hst::HSTDialogStyleData::Instance().Load();
    }
    // The tipped game started under the level's HUD, one frame on: its tip is due.
    void PlayTipped(const std::string& tipRow, ZELMinigameFillMask*& game)
    {
        LoadTip(tipRow);
        HSTTextUseFakeFonts();
        level->SetGameUI(new hst::HSTGameUI(level.get()));
        game = dynamic_cast<ZELMinigameFillMask*>(Play("t_tipped", cust));
        ASSERT_NE(game, nullptr);
        Tick(1);
    }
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

// An effect that runs until stopped and writes its drawing into the recording.
class RecordedPart : public vfx::SFXType {
public:
    using SFXType::SFXType;
    void Update(float) override {}
    void Render(const math::Vec2&, float) override
    {
        static_cast<RecordingGraphics*>(Graphics::GetInstance())->Record("fx").text = GetInfo()->name.GetName();
    }
};

// The popup is modal: the salon dims under it as under the other modal panels, and nothing of
// the salon draws over it. A puff off a client's heart on the effects' interface layer once
// drew over the popup; the game's own hearts still do.
TEST_F(ZELMinigameTest, TheSalonDimsUnderThePopupAndOnlyTheGamesEffectsDrawOverIt)
{
    vfx::VFXSystemFactory::Instance().Register("T_RECORDED", [](vfx::VFXSystemInfo* info, float scale) -> vfx::SFXType* {
        return new RecordedPart(info, scale);
    });
    WriteData(vfx::VFXSystemData::kFileName, R"(SpecialFX = {
    { Name = "salon_puff", Type = "T_RECORDED", Layer = "UI" },
    { Name = "fx_3heart", Type = "T_RECORDED", Layer = "UI" },
})");
    vfx::VFXSystemData::Instance().LoadData();
    vfx::VFXSystem::Instance().Reset();
    const auto drawn = [this](const std::function<void()>& render) {
        Recording().ClearCalls();
        render();
        std::vector<std::string> out;
        for (const RecordingGraphics::Call& call : Recording().GetCalls()) {
            if (call.name == "fx") out.push_back(call.text);
            // A quad over the whole screen in see-through black.
            if (call.name == "DrawVertex2D" && call.vertices.size() == 6) {
                float right = 0.0f;
                float bottom = 0.0f;
                for (const Vertex2D& v : call.vertices) {
                    right = std::max(right, v.x);
                    bottom = std::max(bottom, v.y);
                }
                const uint32_t colour = call.vertices.front().color;
                if (right >= static_cast<float>(gfx::GetScreenWidth()) - 0.5f &&
                    bottom >= static_cast<float>(gfx::GetScreenHeight()) - 0.5f && (colour & 0xFFFFFFu) == 0 &&
                    (colour >> 24) > 0 && (colour >> 24) < 255) {
                    out.push_back("dim");
                }
            }
        }
        return out;
    };
    using Drawn = std::vector<std::string>;
    // The salon alone: no dim.
    EXPECT_EQ(drawn([this] { Level().Render({0.0f, 0.0f}, 1.0f); }), Drawn{});

    auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("t_fill_easy", cust));
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    ASSERT_TRUE(Level().IsPaused());
    Tick(5);
    ASSERT_TRUE(vfx::VFXSystem::Instance().Play("salon_puff", 1.0f, {0.5f, 0.5f}, -1.0f, false));
    EXPECT_EQ(drawn([this] { Level().Render({0.0f, 0.0f}, 1.0f); }), Drawn{"dim"});
    EXPECT_EQ(drawn([this] { Level().RenderOverlay({0.0f, 0.0f}, 1.0f); }), Drawn{});

    // The game won: its hearts rise over the popup, the salon's puff stays under it.
    Rub(*game, 16);
    Tick(2);
    ASSERT_TRUE(game->IsAwarded());
    ASSERT_TRUE(game->IsActive());
    EXPECT_EQ(drawn([this] { Level().RenderOverlay({0.0f, 0.0f}, 1.0f); }), Drawn{"fx_3heart"});

    // The demo's effects again for the tests after.
    vfx::VFXSystem::Instance().Reset();
    const std::string root = DataRoot();
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    vfx::VFXSystemData::Instance().LoadData();
    vfs::VFS::GetInstance().SetDataRoot(root);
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

        ASSERT_NO_FATAL_FAILURE(TimeOutAndExpectNoAward(*game, 31));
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
        ASSERT_NO_FATAL_FAILURE(SkipAndExpectNoAward(*game));
    }
}

// The customer's face after her game is the one its result earns: the happy face she showed
// when her order came in stayed up over a game lost on time, with nothing paid.
TEST_F(ZELMinigameTest, TheCustomerShowsTheFaceHerResultEarns)
{
    const struct {
        const char* how;
        int32_t secondsFirst;
        bool rub;
        bool skip;
        int32_t hearts;
        const char* face;
    } rows[] = {
        {"won at once", 0, true, false, 3, "happy"},   {"won with two hearts", 12, true, false, 2, "happy"},
        {"won with one heart", 24, true, false, 1, "agitated"}, {"timed out", 31, false, false, 0, "angry"},
        {"skipped", 0, false, true, 0, "angry"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        coinsSeen = controller->GetCoinQueue().size();
        // As the delivery of her order left her.
        hst::HSTBubble* delivered = hst::HSTConfig::Instance().CreateBubble(level.get());
        ASSERT_NE(delivered, nullptr);
        delivered->ShowEmote("happy", 1, false, true);
        group->SetBubble(delivered);

        auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("t_toe_easy", cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        Tick(row.secondsFirst * 30);
        if (row.rub) {
            Rub(*game, 16);
            Tick(2);
        }
        if (row.skip) {
            ASSERT_NO_FATAL_FAILURE(SkipAndExpectNoAward(*game));
        } else {
            ASSERT_TRUE(game->IsAwarded());
            EXPECT_EQ(game->GetHearts(), row.hearts);
        }
        const hst::HSTBubble* bubble = group->GetBubble();
        ASSERT_NE(bubble, nullptr);
        EXPECT_TRUE(bubble->IsEmoteMode());
        EXPECT_EQ(bubble->GetImages(), std::vector<std::string>{row.face});
        Tick(120);
        EXPECT_FALSE(game->IsActive());
    }
}

// A service's delivery joins the run of deliveries in a row only once its game is won: a game
// skipped, or lost with no heart left, earns no run bonus (the "2 in a row!" the player saw
// after it) and ends the run; its quick delivery still pays. The next good service starts a new
// run.
TEST_F(ZELMinigameTest, OnlyAGameWonWithAHeartLeftCountsInTheRun)
{
    constexpr int32_t kSecondInARow = 6;
    constexpr int32_t kQuick = 24;
    enum class End { Won, TimedOut, Skipped };
    struct Case {
        const char* name;
        End end;
        // Seconds played before the end.
        int seconds;
        int32_t hearts;
        int32_t run;
        bool runBonus;
        // The run after the next good service.
        int32_t runAfterNext;
    };
    const Case cases[] = {
        {"won with full hearts", End::Won, 0, 3, 2, true, 3},
        {"won with one heart", End::Won, 25, 1, 2, true, 3},
        {"timed out with no heart", End::TimedOut, 31, 0, 0, false, 1},
        {"skipped", End::Skipped, 0, 3, 0, false, 1},
    };
    hst::HSTCustomerLogicInfo logic;
    logic.OnWorking = "do_minigame[t_fill], working";
    controller->scoreDeliveries = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        group->SetLogic(&logic);
        group->GetNeeds() = {"cake"};
        ASSERT_TRUE(Hold("cake"));
        // A delivery before this one: the run stands at one.
        controller->OnOrderDelivered(*group, 100.0f);
        ASSERT_EQ(controller->GetDeliveriesInARow(), 1);
        controller->coinTags.clear();

        ASSERT_TRUE(group->OnService(cust));
        EXPECT_TRUE(group->HasHeldDelivery());
        EXPECT_EQ(controller->GetDeliveriesInARow(), 1) << "counted before the game was played";
        EXPECT_TRUE(controller->coinTags.empty());
        // The test starts the game itself.
        cust->ClearActionQueue();
        auto* game = dynamic_cast<ZELMinigameFillMask*>(Play(kGameRows[0].name, cust));
        ASSERT_NE(game, nullptr);
        Tick(5);
        Tick(c.seconds * 30);
        if (c.end == End::Skipped) {
            const ui::UIWidget* skip = game->GetPanel()->FindChild("btn_skip");
            ASSERT_NE(skip, nullptr);
            const math::Vec2 at = skip->GetScreenPosition() + skip->GetSize() * 0.5f;
            Press(at);
            Release(at);
            ASSERT_TRUE(game->IsSkipped());
            Tick(1);
            EXPECT_FALSE(game->IsAwarded());
        } else {
            if (c.end == End::Won) Rub(*game, 16);
            Tick(2);
            ASSERT_TRUE(game->IsAwarded());
        }
        EXPECT_EQ(game->GetHearts(), c.hearts);
        EXPECT_FALSE(group->HasHeldDelivery());
        EXPECT_EQ(controller->GetDeliveriesInARow(), c.run);
        const auto has = [&](int32_t tag) {
            return std::find(controller->coinTags.begin(), controller->coinTags.end(), tag) !=
                   controller->coinTags.end();
        };
        EXPECT_EQ(has(kSecondInARow), c.runBonus) << testing::PrintToString(controller->coinTags);
        EXPECT_TRUE(has(kQuick)) << testing::PrintToString(controller->coinTags);
        Tick(120);
        controller->OnOrderDelivered(*group, 100.0f);
        EXPECT_EQ(controller->GetDeliveriesInARow(), c.runAfterNext);
        controller->ResetDeliveriesInARow();
    }
}

// Without a mouse a game cannot be played, but it can be skipped: the keys reach Skip, and
// Enter presses it once the tip is closed.
TEST_F(ZELMinigameTest, TheKeysReachSkipAndEnterPressesIt)
{
    const GameRow& row = kGameRows[0];
    coinsSeen = controller->GetCoinQueue().size();
    ZELMinigame* game = Play(row.name, cust);
    ASSERT_NE(game, nullptr);
    Tick(5);
    ui::UIWidget* at = ui::UIManager::Instance().RefreshNavigationWidget();
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->GetName(), "btn_skip");
    EXPECT_TRUE(ZELMenuKeys::Navigate(input::vk::Return));
    EXPECT_TRUE(game->IsSkipped());
    Tick(1);
    EXPECT_FALSE(game->IsActive());
    EXPECT_TRUE(Coins().empty());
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

// Counts the perfect mini-games the award reports.
class PerfectCounter : public hst::HSTEventManager {
public:
    void OnMinigameHearts(int32_t hearts, const std::string& minigame) override
    {
        perfect.push_back(minigame + ":" + std::to_string(hearts));
    }
    std::vector<std::string> perfect;
};

TEST_F(ZELMinigameTest, ThreeHeartsGiveAPatienceHeartAndAPerfectTwoRoundUpToAWholeHeart)
{
    auto* events = new PerfectCounter;
    Level().SetEventManager(events);
    const struct {
        int32_t hearts;
        float patienceAfter;  // seconds left of the 100-second wait, from 33 (1.65 hearts)
        size_t perfect;
    } rows[] = {
        {3, 50.0f, 1},  // one heart on top of 1.5 (the half hearts shown)
        {2, 40.0f, 0},  // up to the next whole heart, and no perfect game
        {1, 33.0f, 0},
        {0, 33.0f, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hearts);
        group->TwoHeartsLeft();
        group->GetPatience().remaining = 33.0f;
        events->perfect.clear();
        auto* game = static_cast<ProbeGame*>(Play("t_probe", cust));
        ASSERT_NE(game, nullptr);
        game->AwardScore(row.hearts);
        EXPECT_NEAR(group->GetPatience().remaining, row.patienceAfter, 1e-3f);
        EXPECT_EQ(events->perfect.size(), row.perfect);
        if (row.perfect) {
            EXPECT_EQ(events->perfect[0], "t_probe:1");
        }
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

// The base panel outlives its games: a game that let its hearts shrink away must leave the next
// game its three whole hearts at their places on the bar.
TEST_F(ZELMinigameTest, EveryGameStartsWithThreeWholeHeartsAfterOneThatLostThemAll)
{
    ZELMinigame* first = Play("t_fill_easy", cust);
    ASSERT_NE(first, nullptr);
    const ui::UIWidget* base = first->GetPopup()->GetRoot();
    math::Vec2 design[3];
    float rise[3];
    for (int32_t i = 0; i < 3; ++i) {
        const ui::UIWidget* heart = first->GetPopup()->GetHeart(i);
        ASSERT_NE(heart, nullptr);
        design[i] = heart->GetSize();
        rise[i] = heart->GetScreenPosition().y - first->GetPopup()->GetTimerBar()->GetScreenPosition().y;
    }
    Tick(5);
    ASSERT_NO_FATAL_FAILURE(TimeOutAndExpectNoAward(*first, 31));

    coinsSeen = controller->GetCoinQueue().size();
    auto* second = dynamic_cast<ZELMinigameFillMask*>(Play("t_fill_easy", cust));
    ASSERT_NE(second, nullptr);
    ZELMinigamePopup* popup = second->GetPopup();
    EXPECT_EQ(popup->GetRoot(), base);
    EXPECT_EQ(second->GetHearts(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ui::UIWidget* heart = popup->GetHeart(i);
        EXPECT_TRUE(heart->IsVisible());
        EXPECT_NEAR(heart->GetSize().x, design[i].x, 1e-6f);
        EXPECT_NEAR(heart->GetSize().y, design[i].y, 1e-6f);
        EXPECT_NEAR(heart->GetScreenPosition().y - popup->GetTimerBar()->GetScreenPosition().y, rise[i], 1e-6f);
    }
    // Finished at once, the game pays the whole reward.
    Tick(5);
    Rub(*second, 16);
    Tick(2);
    EXPECT_EQ(Coins(), std::vector<int32_t>{90});
}

// The bar shows the time left, from its left end; a heart breaks when the time left reaches its
// threshold, so the end of the fill must lie on that heart then.
TEST_F(ZELMinigameTest, TheHeartTheFillReachesIsTheOneThatBreaks)
{
    ZELMinigame* game = Play("t_fill_easy", cust);
    ASSERT_NE(game, nullptr);
    ZELMinigamePopup* popup = game->GetPopup();
    const ui::UIProgress* bar = popup->GetTimerBar();
    ASSERT_NE(bar, nullptr);
    const auto fillEnd = [bar] {
        const float shown = bar->GetFlipped() ? 1.0f - bar->GetProgress() : bar->GetProgress();
        return bar->GetScreenPosition().x + shown * bar->GetSize().x;
    };
    // As the time runs out: the right heart first.
    for (int32_t i = 2; i >= 0; --i) {
        const float t = ZELMinigamePopup::kHeartThresholds[i];
        SCOPED_TRACE(t);
        // The first progress whose time left is no more than the threshold.
        float limit = 1.0f - t;
        while (1.0f - limit > t) limit = std::nextafter(limit, 2.0f);

        int32_t hearts = -1;
        popup->UpdateTimer(1.0f - (t + 0.0101f), &hearts);
        EXPECT_EQ(hearts, i + 1);
        const ui::UIWidget* heart = popup->GetHeart(i);
        ASSERT_TRUE(heart->IsVisible());
        const float left = heart->GetScreenPosition().x;
        const float right = left + heart->GetSize().x;
        EXPECT_GT(fillEnd(), left);

        popup->UpdateTimer(limit, &hearts);
        EXPECT_EQ(hearts, i);
        EXPECT_FALSE(heart->IsVisible());
        EXPECT_GE(fillEnd(), left);
        EXPECT_LE(fillEnd(), right);
        // The hearts still lit lie wholly inside the fill.
        for (int32_t j = 0; j < i; ++j) {
            const ui::UIWidget* lit = popup->GetHeart(j);
            EXPECT_TRUE(lit->IsVisible()) << j;
            EXPECT_LT(lit->GetScreenPosition().x + lit->GetSize().x, fillEnd()) << j;
        }
    }
}

// A game won in the middle of a stroke closes while the button is still down: the release that
// ends the stroke is the game's, and the salon below never sees it.
TEST_F(ZELMinigameTest, TheReleaseOfAStrokeThatOutlivesItsGameEndsInTheGame)
{
    auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("t_wash_easy", cust));
    ASSERT_NE(game, nullptr);
    Tick(5);
    // Along the rows, down at the row's end, back along the next: one stroke over every cell.
    std::vector<math::Vec2> path;
    for (uint32_t row = 0; row < game->GetRows(); ++row) {
        for (uint32_t i = 0; i < game->GetCols(); ++i) {
            path.push_back(Cell(*game, row % 2 == 0 ? i : game->GetCols() - 1 - i, row));
        }
    }
    Press(path.front());
    for (size_t i = 1; i < path.size(); ++i) Move(path[i - 1], path[i]);
    Tick(2);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_TRUE(game->IsPainting());
    Tick(120);
    ASSERT_FALSE(game->GetPopup()->IsOpen());

    // As the game's screen hands a release on: to the level, then to the interface.
    const math::Vec2 at = path.back();
    const math::Vec2 before = Level().GetPointer();
    Level().OnMouseRelease(0, at);
    Release(at);
    EXPECT_FALSE(game->IsPainting());
    // The level did not act on it: its pointer stays where it last was.
    EXPECT_EQ(Level().GetPointer().x, before.x);
    EXPECT_EQ(Level().GetPointer().y, before.y);
    // The next release is the salon's again.
    Level().OnMouseRelease(0, at);
    EXPECT_EQ(Level().GetPointer().x, at.x);
    EXPECT_EQ(Level().GetPointer().y, at.y);
}

// Without a panel of the game's own the play widget goes straight into the base panel, the size
// of its frame.
TEST_F(ZELMinigameTest, WithoutAGamePanelThePlayWidgetSitsInTheBasePanel)
{
    ASSERT_TRUE(Level().StartMinigame("t_probe", cust));
    ZELMinigamePopup* popup = Level().GetMinigame()->GetPopup();
    ASSERT_EQ(popup->GetGamePanel(), nullptr);
    ASSERT_NE(popup->GetPlayAreaFrame(), nullptr);
    const ui::UIWidget* control = popup->GetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetParent(), popup->GetRoot());
    EXPECT_EQ(control->GetRelativeScreenPos().x, 0.0f);
    EXPECT_EQ(control->GetRelativeScreenPos().y, 0.0f);
    EXPECT_EQ(control->GetSize().x, popup->GetPlayAreaFrame()->GetSize().x);
    EXPECT_EQ(control->GetSize().y, popup->GetPlayAreaFrame()->GetSize().y);
}

// A device that has the cursor's picture, so that the tool under the pointer is drawn.
class ToolPictures : public RecordingGraphics {
public:
    Image* LoadImageFromFile(const std::string& path) override
    {
        RecordingGraphics::LoadImageFromFile(path);
        if (path.find("t_cursor") == std::string::npos) return nullptr;
        return MakeFakeImage(path, std::make_unique<FakeSurface>(16, 16));
    }
};

class ZELMinigameToolTest : public ZELMinigameTest {
protected:
    void SetUp() override
    {
        ZELMinigameTest::SetUp();
        const uint32_t width = gfx::GetScreenWidth(), height = gfx::GetScreenHeight();
        Graphics::Destroy();
        Graphics::Create(std::make_unique<ToolPictures>());
        Recording().EnableRenderTargets();
        screen_.Pin(width, height);
    }
    void TearDown() override
    {
        ZELMinigameTest::TearDown();
        screen_.Restore();
    }

    PinnedScreenSize screen_;
};

// The tool picture follows the pointer over the play area and stays inside it at its edges and
// corners, on the wide screens players use.
TEST_F(ZELMinigameToolTest, TheToolUnderThePointerIsDrawnOnlyInsideThePlayArea)
{
    for (const auto& [width, height] : {std::pair{1366u, 768u}, std::pair{1920u, 1080u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Graphics::GetInstance()->SetScreenSize(width, height);
        ZELMinigame* game = Play("t_toe_easy", cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(5);
        ASSERT_TRUE(game->GetCursorSprite().HasImage());
        const ui::UIWidget* area = game->GetPlayArea();
        ASSERT_NE(area, nullptr);
        const math::Vec2 lo = area->GetScreenPosition();
        const math::Vec2 hi = lo + area->GetSize();
        const math::Vec2 mid = (lo + hi) * 0.5f;
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const math::Vec2 in(0.5f / w, 0.5f / h);
        const math::Vec2 points[] = {mid, lo + in, hi - in, {lo.x + in.x, mid.y}, {mid.x, hi.y - in.y},
                                     {hi.x - in.x, lo.y + in.y}};
        math::Vec2 last = mid;
        for (const math::Vec2& point : points) {
            SCOPED_TRACE(std::to_string(point.x) + ", " + std::to_string(point.y));
            Move(last, point);
            last = point;
            Recording().ClearCalls();
            game->RenderCursor();
            const auto draws = Recording().FindAll("DrawVertex2D");
            ASSERT_FALSE(draws.empty());
            for (const auto* draw : draws) {
                for (const Vertex2D& v : draw->vertices) {
                    EXPECT_GE(v.x, lo.x * w - 0.5f);
                    EXPECT_LE(v.x, hi.x * w + 0.5f);
                    EXPECT_GE(v.y, lo.y * h - 0.5f);
                    EXPECT_LE(v.y, hi.y * h + 0.5f);
                }
            }
        }
        game->Finish();
        Tick(120);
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

TEST_F(ZELMinigameTest, AGamePanelNamedAfterTheHostIsRefusedInsteadOfNestingTheHostInItself)
{
    testsupport::LogCapture::Clear();
    ASSERT_TRUE(Level().StartMinigame("t_selfhost", cust));
    ZELMinigame* game = Level().GetMinigame();
    EXPECT_EQ(game->GetPopup()->GetGamePanel(), nullptr);
    EXPECT_TRUE(testsupport::LogCapture::Contains("is its host panel")) << testsupport::LogCapture::Text();
    // The host stays a panel of its own.
    ASSERT_NE(game->GetPopup()->GetRoot(), nullptr);
    EXPECT_EQ(game->GetPopup()->GetRoot()->GetParent(), nullptr);
}

TEST_F(ZELMinigameTest, TheStartWaitsWhileTheTipIsOpenAndAPressOnlyClosesIt)
{
    ZELMinigameFillMask* game = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayTipped(R"({ Name = "t_tip" })", game));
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

// Enter on the game's tip closes it as its OK does, and the salon stays paused under the game.
TEST_F(ZELMinigameTest, EnterOnTheGamesTipClosesItAndTheSalonStaysPaused)
{
    ZELMinigameFillMask* game = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayTipped(R"({ Name = "t_tip" })", game));
    ASSERT_TRUE(game->IsTipOpen());
    ASSERT_TRUE(Level().IsPaused());
    Level().OnKeyDown(input::vk::Return, math::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(game->IsTipOpen());
    EXPECT_TRUE(Level().IsPaused()) << "the salon ran on under the game";
    Tick(5);
    EXPECT_TRUE(game->IsPlaying());
    FontManager::GetInstance().ResetForTests();
}

// While the game's popup still slides in, its play area is not yet under the tip: a press on
// the tip closes it all the same, and reaches nothing of the game.
TEST_F(ZELMinigameTest, APressOnTheTipClosesItWhileThePopupStillSlidesIn)
{
    // A tip with a text, so that its window has a width to press inside.
    ZELMinigameFillMask* game = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayTipped(R"({ Name = "t_tip", PromptText = "T_TIP_TEXT" })", game));
    const hst::HSTTipPopup* tip = level->GetTipPopup();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(game->IsTipOpen());
    // The popup is still on its way in, away from the tip.
    ui::UIWidget* root = game->GetPopup()->GetRoot();
    ASSERT_NE(root, nullptr);
    root->SetPosition(math::Vec2(2.0f, 2.0f));
    const math::Vec2 onTip = (tip->GetWindow().GetTopLeft() + tip->GetWindow().GetBottomRight()) * 0.5f;
    ASSERT_FALSE(game->GetPopup()->GetControl()->HitTest(onTip));
    Level().OnMousePress(0, onTip);
    EXPECT_FALSE(game->IsTipOpen());
    EXPECT_TRUE(Level().IsPaused());
    EXPECT_EQ(Painted(*game), 0u);
    FontManager::GetInstance().ResetForTests();
}

// The tip waits for the game's popup to come to rest: while the popup slides in, its panel takes
// every press, and the first click on the tip's OK was lost. The game does not start before its
// tip had its turn.
class ZELMinigameTipWaitTest : public ZELMinigameTest {
protected:
    void SetUp() override
    {
        ZELMinigameTest::SetUp();
        LoadTip(R"({ Name = "t_tip", PromptText = "T_TIP_TEXT" })");
        // Half a second of sliding in.
        WriteData(gameflow::UIPopupAnimations::kFileName, R"(StartAnimations = { "Drop" }
Drop = { { Duration = 0.5, RelativePos = true, From = { 0, -0.1 }, To = { 0, 0 } } }
)");
        gameflow::UIPopupAnimations::ResetForTests();
        HSTTextUseFakeFonts();
        level->SetGameUI(new hst::HSTGameUI(level.get()));
    }
    void TearDown() override
    {
        FontManager::GetInstance().ResetForTests();
        ZELMinigameTest::TearDown();
    }
    // Frames until the tip opens, the panel's slide advanced with the level or not at all; the
    // game must neither show its tip nor start before.
    int FramesUntilTheTip(bool panelMoves)
    {
        auto* game = dynamic_cast<ZELMinigameFillMask*>(Play("t_tipped", cust));
        EXPECT_NE(game, nullptr);
        if (!game) return -1;
        ui::UIWidget* root = game->GetPopup()->GetRoot();
        // As the popup manager slides a popup in where the application allows it.
        gameflow::UIPopupAnimations& animations = gameflow::UIPopupAnimations::Instance();
        EXPECT_FALSE(animations.Resolve(gameflow::UIPopupAnimations::kShowKey).empty());
        if (root) animations.Play(root, gameflow::UIPopupAnimations::kShowKey, 0.0f, false, {});
        EXPECT_TRUE(game->GetPopup()->IsSettling());
        int frames = 0;
        while (!game->IsTipOpen() && frames < 60) {
            EXPECT_FALSE(game->IsPlaying()) << frames;
            Tick(1);
            if (panelMoves && root) root->Update(kFrame);
            ++frames;
            if (game->IsTipOpen()) {
                EXPECT_TRUE(!panelMoves || !game->GetPopup()->IsSettling()) << frames;
            }
        }
        // The tip is read first, then the game starts.
        Tick(30);
        EXPECT_FALSE(game->IsPlaying());
        Level().CloseTipPopup();
        Tick(5);
        EXPECT_TRUE(game->IsPlaying());
        return frames;
    }
};

TEST_F(ZELMinigameTipWaitTest, TheTipOpensOnceThePopupStands)
{
    // After the half second of the slide, well before the one-second limit.
    const int frames = FramesUntilTheTip(true);
    EXPECT_GE(frames, 15);
    EXPECT_LT(frames, 25);
}

TEST_F(ZELMinigameTipWaitTest, APanelThatNeverComesToRestHoldsTheTipBackOneSecondAtMost)
{
    const int frames = FramesUntilTheTip(false);
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
}

// The game's clock starts full once its popup has come in: while the popup slides or fades in
// the game cannot be touched, and time counted then was lost to the player. The game opens in
// the level's tick, after the popup manager's turn of that frame, so its show animation begins
// only on the next frame; the manager plays it as it carries the show out.
class ZELMinigameShowTest : public ZELMinigameTest {
protected:
    void SetUp() override
    {
        ZELMinigameTest::SetUp();
        gameflow::UIPopupManager::Instance()
            .GetEvent(gameflow::UIPopupManager::EVENT_SHOWN)
            ->AddListener(this, [](gameflow::UIPopup* popup, void* self, uint32_t) {
                static_cast<ZELMinigameShowTest*>(self)->shown = true;
                // As the popup manager slides a popup in where the application allows it.
                gameflow::UIPopupAnimations::Instance().Play(popup->GetPanel(), gameflow::UIPopupAnimations::kShowKey,
                                                            0.0f, false, {});
            });
    }
    void TearDown() override
    {
        gameflow::UIPopupManager::Instance().GetEvent(gameflow::UIPopupManager::EVENT_SHOWN)->AddListener(this, nullptr);
        ZELMinigameTest::TearDown();
    }
    // One frame in the game flow's order: popups, the interface's movers, the level.
    void Frame()
    {
        gameflow::UIPopupManager::Instance().ProcessRequests();
        ui::UIManager::Instance().Update(kFrame);
        Level().Tick(kFrame);
    }

    bool shown = false;
};

TEST_F(ZELMinigameShowTest, TheClockIsFullWhenThePopupHasComeIn)
{
    const struct {
        const char* name;
        const char* steps;
    } shows[] = {
        {"drop", "{ { Duration = 0.15, RelativePos = true, From = { 0, -0.1 }, To = { 0, 0 }, XFade = { 0, 1 } } }"},
        {"fade", "{ { Duration = 0.2, XFade = { 0, 1 } } }"},
        {"slow slide", "{ { Duration = 0.6, RelativePos = true, From = { 0, -0.3 }, To = { 0, 0 } } }"},
    };
    for (const auto& show : shows) {
        SCOPED_TRACE(show.name);
        WriteData(gameflow::UIPopupAnimations::kFileName,
                  std::string("StartAnimations = { \"Show\" }\nShow = ") + show.steps + "\n");
        gameflow::UIPopupAnimations::ResetForTests();
        shown = false;
        ZELMinigame* game = Play("t_fill_easy", cust);
        ASSERT_NE(game, nullptr);
        // The rest of the level's tick that opened the game.
        Level().Tick(kFrame);
        const ui::UIWidget* root = game->GetPopup()->GetRoot();
        ASSERT_NE(root, nullptr);
        int frames = 0;
        do {
            Frame();
            ++frames;
        } while (!(shown && !root->HasActiveMovers()) && frames < 60);
        ASSERT_TRUE(shown);
        ASSERT_LT(frames, 60);
        EXPECT_EQ(game->GetTimer().remaining, game->GetTimer().duration) << "after " << frames << " frames";
        EXPECT_EQ(game->GetPopup()->GetTimerBar()->GetProgress(), 0.0f);
        EXPECT_EQ(game->GetHearts(), 3);
        // Then the game starts, and its clock runs.
        for (int i = 0; i < 10; ++i) Frame();
        EXPECT_TRUE(game->IsPlaying());
        EXPECT_LT(game->GetTimer().remaining, game->GetTimer().duration);
    }
}

// A new player meets every kind of game the demo has with its own tip over it, and the clock
// waits for her to read it; the next game of that kind starts without one.
class ZELMinigameDemoTipsTest : public ZELMinigameTest {
protected:
    // The demo's games, tips and panels on a new profile under the salon's HUD; every kind of
    // game by its first and its last record. Extra rows join the demo's tip table.
    void UseDemoKindsAndTips(const std::string& extraTips = std::string())
    {
        ASSERT_NO_FATAL_FAILURE(UseDemoData());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + ZELMinigameActorData::kFile, bytes));
        std::string actors(bytes.begin(), bytes.end());
        // The fixture's customer stands for the first demo customer.
        const std::string key = "Name = \"customer_anna\"";
        ASSERT_NE(actors.find(key), std::string::npos);
        actors.replace(actors.find(key), key.size(), "Name = \"Cust\"");
        WriteData(ZELMinigameActorData::kFile, actors);
        ZELMinigameActorData::Get().Load();
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + hst::HSTTutorialPopupData::kFile, bytes));
        std::string tips(bytes.begin(), bytes.end());
        const size_t end = tips.rfind('}');
        ASSERT_NE(end, std::string::npos);
        tips.insert(end, extraTips);
        WriteData(hst::HSTTutorialPopupData::kFile, tips);
        hst::HSTTutorialPopupData::Instance().Load();
        WriteData(hst::HSTDialogStyleData::kFile, R"(DialogStyles = { { Name = "tipbubble" } })");
        hst::HSTDialogStyleData::Instance().Load();
        HSTTextUseFakeFonts();
        level->SetGameUI(new hst::HSTGameUI(level.get()));
        hst::HSTSaveData& saves = hst::HSTSaveData::Instance();
        saves.SetProfile(hst::HSTSaveData::CreateProfile("New"), 0);
        profile = saves.SelectProfile(0);
        ASSERT_NE(profile, nullptr);

        // Every kind, by its first and its last record.
        for (const ZELMinigameInfo* record : ZELMinigameData::Get().GetList()) {
            const std::string panel = "ui/" + record->uiPanel + ".ui";
            ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + panel, bytes)) << panel;
            WriteData(panel, std::string(bytes.begin(), bytes.end()));
            const auto same = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first->type == record->type; });
            if (same == kinds.end()) {
                kinds.emplace_back(record, record);
            } else {
                same->second = record;
            }
        }
    }

    hst::HSTProfile* profile = nullptr;
    std::vector<std::pair<const ZELMinigameInfo*, const ZELMinigameInfo*>> kinds;
};

TEST_F(ZELMinigameDemoTipsTest, EveryDemoGameKindShowsItsTipOnceAndItsClockWaitsForIt)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoKindsAndTips());
    hst::HSTSaveData& saves = hst::HSTSaveData::Instance();
    ASSERT_EQ(kinds.size(), 11u);
    for (const auto& [first, later] : kinds) {
        SCOPED_TRACE(first->name);
        const num::HashedName tip(first->tutorialTip);
        ZELMinigame* game = Play(first->name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(2);
        EXPECT_TRUE(game->IsTipOpen());
        EXPECT_TRUE(profile->HasSeenTip(tip)) << first->tutorialTip;
        Tick(60);
        EXPECT_FALSE(game->IsPlaying());
        EXPECT_EQ(game->GetTimer().remaining, game->GetTimer().duration);
        EXPECT_EQ(game->GetHearts(), 3);
        Level().CloseTipPopup();
        Tick(5);
        EXPECT_TRUE(game->IsPlaying());
        EXPECT_LT(game->GetTimer().remaining, game->GetTimer().duration);
        game->Finish();
        Tick(1);

        SCOPED_TRACE(later->name);
        game = Play(later->name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(2);
        EXPECT_FALSE(game->IsTipOpen());
        Tick(5);
        EXPECT_TRUE(game->IsPlaying());
        game->Finish();
        Tick(1);
    }
    saves.Clear();
    FontManager::GetInstance().ResetForTests();
}

// A salon tip raised under a game's first play, at any moment, never takes the game's tip from
// the player: one up as the game opens closes with the game's coming, and one raised while the
// game comes in or while its tip is up is held back, left unseen to come again; once the game
// is over it shows as before. Each kind of game meets one of the three moments.
TEST_F(ZELMinigameDemoTipsTest, ASalonTipNeverTakesTheFirstPlaysTipFromAnyKindOfGame)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoKindsAndTips(
        R"({ Name = "t_salon", DialogStyle = "tipbubble", PromptTitle = "T_SALON_TITLE", PromptText = "T_SALON_TEXT" },)"));
    ASSERT_EQ(kinds.size(), 11u);
    const num::HashedName salon("t_salon");
    const auto raiseSalonTip = [&] { Level().TriggerTipPopup(salon, true, nullptr, nullptr, nullptr, nullptr); };
    const auto openBody = [&]() -> std::u16string {
        const hst::HSTTipPopup* tip = Level().GetTipPopup();
        return tip && tip->IsOpen() ? tip->GetWindow().GetBody() : std::u16string();
    };
    const std::u16string salonBody = u"T_SALON_TEXT";
    enum class Moment { BeforeTheGame, WhileItComesIn, OverItsTip };
    for (size_t k = 0; k < kinds.size(); ++k) {
        const ZELMinigameInfo* first = kinds[k].first;
        const auto moment = static_cast<Moment>(k % 3);
        SCOPED_TRACE(first->name + " moment " + std::to_string(k % 3));
        const num::HashedName tip(first->tutorialTip);
        const hst::HSTTutorialPopupInfo* info = hst::HSTTutorialPopupData::Instance().Find(tip);
        ASSERT_NE(info, nullptr) << first->tutorialTip;
        const std::u16string gameBody =
            lang::StrMan::GetInstance().Lookup(info->PromptText, num::ToWString(info->PromptText));
        ASSERT_FALSE(profile->HasSeenTip(tip));
        profile->SetTipSeen(salon, false);

        if (moment == Moment::BeforeTheGame) {
            raiseSalonTip();
            ASSERT_EQ(openBody(), salonBody);
        }
        ZELMinigame* game = Play(first->name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        if (moment == Moment::WhileItComesIn) raiseSalonTip();
        Tick(2);
        if (moment == Moment::OverItsTip) {
            ASSERT_EQ(openBody(), gameBody);
            raiseSalonTip();
            Tick(1);
        }
        EXPECT_EQ(openBody(), gameBody);
        EXPECT_TRUE(game->IsTipOpen());
        EXPECT_TRUE(profile->HasSeenTip(tip));
        EXPECT_EQ(profile->HasSeenTip(salon), moment == Moment::BeforeTheGame);
        EXPECT_FALSE(game->IsPlaying());
        Level().CloseTipPopup();
        Tick(5);
        EXPECT_TRUE(game->IsPlaying());
        game->Finish();
        Tick(1);

        // The game over, the salon's tip shows again.
        profile->SetTipSeen(salon, false);
        raiseSalonTip();
        EXPECT_EQ(openBody(), salonBody);
        Level().CloseTipPopup();
    }
    hst::HSTSaveData::Instance().Clear();
    FontManager::GetInstance().ResetForTests();
}

// The demo's records on the demo's pictures and hit masks (built with the demo data).
TEST_F(ZELMinigameTest, TheDemoGamesStartOnTheirOwnPicturesAndShapes)
{
    ASSERT_NO_FATAL_FAILURE(UseDemoData());
    for (const char* name : {"hair_wash_easy", "fill_mask", "toe_nails"}) {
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

// The loading screen makes the mini-games' sprites without their pictures, and during a day the
// set no longer loads a picture when it is looked up: nothing is loaded until a game opens, and
// then the game asks for every picture it shows.
TEST_F(ZELMinigameTest, DeferredPicturesLoadOnlyWhenTheirGameOpens)
{
    const auto loaded = [&] {
        std::set<std::string> files;
        for (const auto* call : Recording().FindAll("LoadImageFromFile")) files.insert(call->text);
        return files;
    };
    ui::SpriteSet::Instance().Clear();
    Recording().ClearCalls();
    ASSERT_NO_FATAL_FAILURE(UseDemoData(true));
    EXPECT_TRUE(loaded().empty());
    EXPECT_NE(ui::SpriteSet::Instance().Peek("mg_anna_face1_happy"), nullptr);
    for (const char* name : {"hair_wash_easy", "fill_mask", "toe_nails"}) {
        SCOPED_TRACE(name);
        Recording().ClearCalls();
        auto* game = dynamic_cast<ZELMinigameFillMask*>(Play(name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        Tick(2);
        const std::set<std::string> files = loaded();
        std::vector<ui::UIWidget*> widgets{game->GetPanel()};
        game->GetPanel()->CollectChildren(widgets, true);
        int32_t shown = 0;
        for (const ui::UIWidget* widget : widgets) {
            for (int32_t i = 0; i < ui::UIWidget::kSpriteCount && widget->IsVisible(); ++i) {
                const ui::SpriteInstance* instance = ui::SpriteSet::Instance().Peek(widget->GetSprite(i).name);
                if (!instance) continue;
                EXPECT_EQ(files.count(instance->imageFile), 1u) << widget->GetName() << " " << instance->name;
                ++shown;
            }
        }
        EXPECT_GT(shown, 0);
    }
    ui::SpriteSet::Instance().Clear();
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

// The popup on wide screens: the panels are laid out for 1024 x 768 and fitted to the screen's
// shape when loaded.
struct ScreenSize {
    uint32_t width;
    uint32_t height;
};

class ZELMinigameScreenTest : public ZELMinigameFixture, public ::testing::WithParamInterface<ScreenSize> {
public:
    void AddFixtureData(MinigameFixtureData& data) override
    {
        screen_.Pin(GetParam().width, GetParam().height);
        data.games += R"(
  { Name = "t_face_easy", Type = "face_mask", UIPanel = "mg_face_mask", Timeout = 30,
    Parameters = "ItemImage[t_slice], MarkImage[t_mark], ItemCount[2], FillLimit[90], BrushSize[1]" },
)";
        data.actors += R"(
  { Name = "Ghost", Prefix = "t_", HeadFaceImg1 = "face", EyePos = "{0.48,0.42}" },
)";
        data.sprites += R"(
  { Name = "t__mud", ImageFile = "mgt/t__mud.png", SpriteC = 1, Width = 20, Height = 20 },
  { Name = "t_slice", ImageFile = "mgt/t_slice.png", SpriteC = 1, Width = 30, Height = 30 },
  { Name = "t_mark", ImageFile = "mgt/t_mark.png", SpriteC = 1, Width = 32, Height = 32 },
)";
        data.panels.emplace_back("mg_face_mask");
        data.masks.emplace_back("t__mud", 20, 20);
    }
    void TearDown() override
    {
        ZELMinigameFixture::TearDown();
        screen_.Restore();
    }

    // One tip ("t_tip") to show, a dialog style for it, and the salon's HUD.
    void UseOneTipAndTheHud()
    {
        WriteData(hst::HSTTutorialPopupData::kFile, R"(TutorialTips = { { Name = "t_tip", PromptText = "T_TIP_TEXT" } })");
        hst::HSTTutorialPopupData::Instance().Load();
        WriteData(hst::HSTDialogStyleData::kFile, R"(DialogStyles = { { Name = "tipbubble" } })");
        hst::HSTDialogStyleData::Instance().Load();
        HSTTextUseFakeFonts();
        level->SetGameUI(new hst::HSTGameUI(level.get()));
    }
    static math::Vec2 Centre(const ui::UIWidget& widget)
    {
        return widget.GetScreenPosition() + widget.GetSize() * 0.5f;
    }
    // Half a pixel on this screen.
    void ExpectSamePlace(const math::Vec2& a, const math::Vec2& b) const
    {
        EXPECT_NEAR(a.x, b.x, 0.5f / static_cast<float>(GetParam().width));
        EXPECT_NEAR(a.y, b.y, 0.5f / static_cast<float>(GetParam().height));
    }

    PinnedScreenSize screen_;
};

TEST_P(ZELMinigameScreenTest, TheGamesPictureIsCentredInTheFrameAndTheSlicesMarksLieOnTheEyes)
{
    ASSERT_EQ(gfx::GetScreenWidth(), GetParam().width);
    hst::HSTActor* face = Spawn("Ghost");
    const struct {
        const char* game;
        hst::HSTActor* on;
        const char* picture;
    } rows[] = {{"t_wash_easy", cust, "customer_hair"}, {"t_face_easy", face, "customer_head"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.game);
        ZELMinigame* game = Play(row.game, row.on);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        const ui::UIWidget* frame = game->GetPopup()->GetPlayAreaFrame();
        ASSERT_NE(frame, nullptr);
        // The frame stands in the middle of the popup, and the game's panel and picture in the
        // middle of the frame.
        EXPECT_NEAR(Centre(*frame).x, 0.5f, 0.5f / static_cast<float>(GetParam().width));
        ExpectSamePlace(Centre(*game->GetPopup()->GetGamePanel()), Centre(*frame));
        const ui::UIWidget* picture = game->GetPanel()->FindChild(row.picture);
        ASSERT_NE(picture, nullptr);
        ExpectSamePlace(Centre(*picture), Centre(*frame));

        if (auto* mask = dynamic_cast<ZELMinigameFaceMask*>(game)) {
            // The marks gather around the eyes of the face on the screen.
            const math::Vec2 size = picture->GetSize();
            const math::Vec2 eyes = picture->GetScreenPosition() + math::Vec2(size.x * 0.48f, size.y * 0.42f);
            const math::Vec4& area = mask->GetArrangeArea();
            ExpectSamePlace(mask->GetOrigin() + math::Vec2(area.x + area.z * 0.5f, area.y + area.w * 0.5f), eyes);
            ASSERT_EQ(mask->GetMarks().size(), 2u);
            for (const auto& mark : mask->GetMarks()) {
                EXPECT_GE(mark.position.x, area.x);
                EXPECT_LE(mark.position.x, area.x + area.z);
                EXPECT_GE(mark.position.y, area.y);
                EXPECT_LE(mark.position.y, area.y + area.w);
            }
        }
    }
}

// A game's tip stands in the middle of the game's popup, wherever the salon's camera stands;
// a tip the salon raises without a target keeps to the middle of the salon right of the HUD.
TEST_P(ZELMinigameScreenTest, TheGamesTipStandsInTheMiddleOfThePopup)
{
    UseOneTipAndTheHud();
    // The salon stands right of a narrow HUD: the camera looks left of the level's origin.
    level->SetView({-0.25f, 0.0f}, 0.8f);
    ZELMinigame* game = Play("t_tipped", cust);
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    Tick(1);
    ASSERT_TRUE(game->IsTipOpen()) << testsupport::LogCapture::Text();
    const hst::HSTTipPopup* tip = level->GetTipPopup();
    const hst::HSTAutosizeWindow& window = tip->GetWindow();
    ASSERT_GT(window.GetBottomRight().x, window.GetTopLeft().x);
    ExpectSamePlace((window.GetTopLeft() + window.GetBottomRight()) * 0.5f, Centre(*game->GetPopup()->GetRoot()));
    // The OK label moved with its window.
    const float middle = (window.GetTopLeft().x + window.GetBottomRight().x) * 0.5f;
    EXPECT_NEAR(tip->GetOKPosition().x + tip->GetOKSize().x * 0.5f, middle, 1e-5f);
    EXPECT_GT(tip->GetOKPosition().y, window.GetTopLeft().y);
    EXPECT_LT(tip->GetOKPosition().y, window.GetBottomRight().y);
    game->Finish();
    FontManager::GetInstance().ResetForTests();

    HSTTextUseFakeFonts();
    level->TriggerTipPopup(num::HashedName("t_tip"), false, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip->IsOpen());
    EXPECT_NEAR(tip->GetWindow().GetTipPoint().x, 0.5f + 0.25f * 0.8f * 0.5f, 1e-5f);
    FontManager::GetInstance().ResetForTests();
}

// The clock is whole when the player can first act, on either screen: the popup comes in with
// the demo's own animations and the game's tip is read first. The frame that opens a game loads
// its pictures and lasts long; one like it once the clock runs takes no more than the longest
// step the clock takes, not the seconds the player could not act in.
TEST_P(ZELMinigameScreenTest, TheClockIsWholeWhenThePlayerCanFirstAct)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + gameflow::UIPopupAnimations::kFileName, bytes));
    WriteData(gameflow::UIPopupAnimations::kFileName, std::string(bytes.begin(), bytes.end()));
    gameflow::UIPopupAnimations::ResetForTests();
    ASSERT_FALSE(gameflow::UIPopupAnimations::Instance().Resolve(gameflow::UIPopupAnimations::kShowKey).empty());
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    popups.GetEvent(gameflow::UIPopupManager::EVENT_SHOWN)->AddListener(this, [](gameflow::UIPopup* popup, void*, uint32_t) {
        // As the popup manager slides a popup in where the application allows it.
        gameflow::UIPopupAnimations::Instance().Play(popup->GetPanel(), gameflow::UIPopupAnimations::kShowKey, 0.0f,
                                                    false, {});
    });
    UseOneTipAndTheHud();
    // One frame in the game flow's order: popups, the interface's movers, the level.
    const auto frame = [&](float dt) {
        popups.ProcessRequests();
        ui::UIManager::Instance().Update(dt);
        Level().Tick(dt);
    };

    ZELMinigame* game = Play("t_tipped", cust);
    ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
    const float whole = game->GetTimer().duration;
    // The rest of the level's tick that opened the game, then the long frame of its loading.
    Level().Tick(kFrame);
    frame(2.0f);
    int frames = 0;
    for (; !game->IsTipOpen() && frames < 60; ++frames) frame(kFrame);
    ASSERT_TRUE(game->IsTipOpen());
    for (int i = 0; i < 90; ++i) frame(kFrame);
    EXPECT_EQ(game->GetTimer().remaining, whole);
    Level().CloseTipPopup();
    for (frames = 0; !game->IsPlaying() && frames < 30; ++frames) frame(kFrame);
    ASSERT_TRUE(game->IsPlaying());
    EXPECT_EQ(game->GetTimer().remaining, whole);
    EXPECT_EQ(game->GetHearts(), 3);

    // A picture shown only now stalls a frame: a step of the clock, not the stall.
    frame(2.0f);
    EXPECT_GE(game->GetTimer().remaining, whole - util::Timer::GetInstance().GetMaxDelta() - 1e-5f);
    EXPECT_LT(game->GetTimer().remaining, whole);
    frame(kFrame);
    EXPECT_EQ(game->GetHearts(), 3);
    game->Finish();
    popups.GetEvent(gameflow::UIPopupManager::EVENT_SHOWN)->AddListener(this, nullptr);
    FontManager::GetInstance().ResetForTests();
}

INSTANTIATE_TEST_SUITE_P(WideScreens, ZELMinigameScreenTest,
                         ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
