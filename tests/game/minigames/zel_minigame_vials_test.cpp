// The vials on the fixture level: droplets dropped by presses above the flasks, landing on the
// liquid in the game's tick (nothing here draws), the blink and emptying of an overfilled flask,
// and the demo's three new games on their own pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/random.h"
#include "game/minigames/zel_minigame_make_mud.h"
#include "game/minigames/zel_minigame_manicure.h"
#include "game/minigames/zel_minigame_vials.h"
#include "hst/data/hst_profile.h"
#include "ui/sprite_set.h"
#include "zel_minigame_fixture.h"

namespace {

using namespace zeltest;

// A vials game whose targets a test sets.
class VialsProbe : public ZELMinigameVials {
public:
    void SetTarget(int32_t index, int32_t target) { flasks_[static_cast<size_t>(index)].target = target; }
};

class ZELMinigameVialsTest : public ZELMinigameFixture {
public:
    void AddFixtureData(MinigameFixtureData& data) override
    {
        data.games += R"(
  { Name = "t_vials_easy", Type = "vials", UIPanel = "mg_vials", Cursor = "t_pip", Timeout = 60, RewardScore = 60,
    Parameters = "AssetPrefix[t_v], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_vials_hard", Type = "vials", UIPanel = "mg_vials", Cursor = "t_pip", Timeout = 45, RewardScore = 210,
    Parameters = "AssetPrefix[t_w], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_vials_probe", Type = "t_vials_probe", UIPanel = "mg_vials", Cursor = "t_pip", Timeout = 60,
    RewardScore = 30, Parameters = "AssetPrefix[t_v]" },
)";
        // The demo's other two panels for the demo records' test.
        data.panels.insert(data.panels.end(), {"mg_vials", "mg_manicure", "mg_make_mud"});
        const auto sprite = [&data](const std::string& name, const char* file, int w, int h) {
            data.sprites += "  { Name = \"" + name + "\", ImageFile = \"mgt/" + file +
                            "\", SpriteC = 1, Width = " + std::to_string(w) + ", Height = " + std::to_string(h) + " },\n";
        };
        for (const char* prefix : {"t_v", "t_w"}) {
            for (int32_t n = 1; n <= ZELMinigameVials::kFlasks; ++n) {
                sprite(std::string(prefix) + "_droplet" + std::to_string(n), "t_drop.png", 24, 32);
                for (int32_t level = 0; level <= ZELMinigameVials::kMaxLevel; ++level) {
                    sprite(ZELMinigameVials::GetFlaskImage(prefix, n, level), "t_flask.png", 10, 27);
                    sprite(ZELMinigameVials::GetMarkerImage(prefix, n, level), "t_line.png", 10, 27);
                }
            }
        }
        for (int32_t n = 1; n <= ZELMinigameVials::kFlasks; ++n) {
            data.sprites += "  { Name = \"t_pip" + std::to_string(n) +
                            "\", ImageFile = \"mgt/t_pip.png\", SpriteC = 1, Width = 8, Height = 16 },\n";
        }
    }
    void SetUp() override
    {
        ZELMinigameFixture::SetUp();
        ZELMinigame::RegisterType("t_vials_probe", []() -> ZELMinigame* { return new VialsProbe; });
    }

    ZELMinigameVials* PlayVials(const std::string& name, uint32_t seed)
    {
        num::SeedRand15(seed);
        auto* game = dynamic_cast<ZELMinigameVials*>(Play(name, cust));
        if (game) Tick(5);
        return game;
    }
    // Over the middle of flask i's mouth, above its marker.
    static math::Vec2 Above(const ZELMinigameVials& game, int32_t i)
    {
        const ui::UIWidget* box = game.GetFlask(i).markerBox.Get();
        const ui::UIWidget* marker = game.GetFlask(i).marker.Get();
        return {box->GetScreenPosition().x + box->GetSize().x * 0.5f, marker->GetScreenPosition().y - 0.05f};
    }
    // A press and release at a point, then ticks until the droplet has landed.
    void Drop(const ZELMinigameVials& game, const math::Vec2& at)
    {
        Press(at);
        Release(at);
        for (int i = 0; i < 60 && game.IsDropFalling(); ++i) Tick(1);
        ASSERT_FALSE(game.IsDropFalling());
    }
    void Fill(const ZELMinigameVials& game, int32_t i, int32_t droplets)
    {
        for (int32_t k = 0; k < droplets; ++k) Drop(game, Above(game, i));
    }
};

struct VialsRow {
    const char* name;
    int32_t reward;
    int32_t timeout;
    uint32_t seed;
};
const VialsRow kVialsRows[] = {{"t_vials_easy", 60, 60, 7u}, {"t_vials_hard", 210, 45, 11u}};

TEST_F(ZELMinigameVialsTest, EveryFlaskAtItsLineWinsTheWholeReward)
{
    for (const VialsRow& row : kVialsRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        group->TwoHeartsLeft();
        const int32_t heartsBefore = group->GetPatienceHearts();
        ZELMinigameVials* game = PlayVials(row.name, row.seed);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        for (int32_t i = 0; i < ZELMinigameVials::kFlasks; ++i) {
            const ZELMinigameVials::Flask& flask = game->GetFlask(i);
            ASSERT_TRUE(flask.flask) << i;
            ASSERT_GE(flask.target, 1);
            ASSERT_LE(flask.target, 9);
            EXPECT_EQ(flask.overlay->GetSprite(0).name,
                      ZELMinigameVials::GetMarkerImage(game->GetPrefix(), i + 1, flask.target));
        }
        for (int32_t i = 0; i < ZELMinigameVials::kFlasks; ++i) {
            // Every droplet lands here, in the tick, though the game is never drawn.
            Fill(*game, i, game->GetFlask(i).target);
            EXPECT_EQ(game->GetFlask(i).level, game->GetFlask(i).target) << i;
            EXPECT_EQ(game->GetFlask(i).flask->GetSprite(0).name,
                      ZELMinigameVials::GetFlaskImage(game->GetPrefix(), i + 1, game->GetFlask(i).target));
        }
        EXPECT_TRUE(game->IsFinished());
        Tick(1);
        EXPECT_EQ(game->GetHearts(), 3);
        EXPECT_EQ(Coins(), std::vector<int32_t>{row.reward});
        EXPECT_EQ(group->GetPatienceHearts(), heartsBefore + 1);
        Tick(120);
        EXPECT_FALSE(game->IsActive());
    }
}

TEST_F(ZELMinigameVialsTest, AnOverfilledFlaskBlinksEmptiesAndTheTimeOutAwardsNothing)
{
    for (const VialsRow& row : kVialsRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigameVials* game = PlayVials(row.name, row.seed);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        int32_t i = 0;
        while (i < ZELMinigameVials::kFlasks && game->GetFlask(i).target == 9) ++i;
        ASSERT_LT(i, ZELMinigameVials::kFlasks);
        const ZELMinigameVials::Flask& flask = game->GetFlask(i);

        // The wrong move: one droplet past the line.
        Fill(*game, i, flask.target + 1);
        EXPECT_EQ(flask.level, flask.target + 1);
        Tick(1);
        EXPECT_GT(game->GetBlink(), 0.0f);
        // The marker blinks: hidden, shown, hidden ... and the flask empties with it shown.
        std::vector<bool> shown;
        for (int k = 0; k < 60 && game->GetBlink() > 0.0f; ++k) {
            shown.push_back(flask.marker->IsVisible());
            // No droplet while it blinks.
            Press(Above(*game, i));
            Release(Above(*game, i));
            EXPECT_FALSE(game->IsDropFalling());
            Tick(1);
        }
        EXPECT_EQ(game->GetBlink(), 0.0f);
        EXPECT_EQ(flask.level, 0);
        EXPECT_TRUE(flask.marker->IsVisible());
        EXPECT_EQ(flask.flask->GetSprite(0).name, ZELMinigameVials::GetFlaskImage(game->GetPrefix(), i + 1, 0));
        EXPECT_FALSE(shown.front());
        EXPECT_NE(std::find(shown.begin(), shown.end(), true), shown.end());
        EXPECT_NEAR(static_cast<float>(shown.size()) * kFrame, 1.4f, 0.1f);
        EXPECT_FALSE(game->IsFinished());

        Tick((row.timeout + 1) * 30);
        EXPECT_TRUE(game->IsAwarded());
        EXPECT_EQ(game->GetHearts(), 0);
        EXPECT_TRUE(Coins().empty());
    }
}

TEST_F(ZELMinigameVialsTest, SkipEndsTheVialsWithoutAward)
{
    for (const VialsRow& row : kVialsRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigameVials* game = PlayVials(row.name, row.seed);
        ASSERT_NE(game, nullptr);
        Drop(*game, Above(*game, 0));
        ASSERT_NO_FATAL_FAILURE(SkipAndExpectNoAward(*game));
    }
}

TEST_F(ZELMinigameVialsTest, OnlyAPressAboveTheMarkerDropsAndOnlyIntoTheMouthCounts)
{
    ZELMinigameVials* game = PlayVials("t_vials_easy", 7u);
    ASSERT_NE(game, nullptr);
    const ZELMinigameVials::Flask& flask = game->GetFlask(1);
    const float markerTop = flask.marker->GetScreenPosition().y;
    const float x = Above(*game, 1).x;

    // At the marker's top edge and below it nothing drops.
    for (float y : {markerTop, markerTop + 0.01f}) {
        Press({x, y});
        Release({x, y});
        EXPECT_FALSE(game->IsDropFalling()) << y;
    }
    // Over the flask but beside its mouth: the droplet falls and lands without raising the level.
    const float beside = flask.markerBox->GetScreenPosition().x - 0.01f;
    ASSERT_GT(beside, flask.flask->GetScreenPosition().x);
    Press({beside, markerTop - 0.05f});
    EXPECT_TRUE(game->IsDropFalling());
    EXPECT_TRUE(game->IsMissed());
    EXPECT_EQ(game->GetSelected(), 1);
    Release({beside, markerTop - 0.05f});
    for (int i = 0; i < 60 && game->IsDropFalling(); ++i) Tick(1);
    EXPECT_FALSE(game->IsDropFalling());
    EXPECT_EQ(flask.level, 0);

    // Moving over a flask selects it and the pipette shows its number.
    const math::Vec2 over3 = Above(*game, 2);
    Move(Above(*game, 1), over3);
    EXPECT_EQ(game->GetSelected(), 2);
    EXPECT_EQ(game->GetCursorSprite().name, "t_pip3");
}

// The demo panel's click area: the yellow arrow over a flask and the gap between it and the
// flask's mouth lie above the line, so a press there drops into the mouth; the flask does not.
// The pipette holds one droplet: presses while it falls drop nothing, and only the droplet in
// flight raises the flask.
TEST_F(ZELMinigameVialsTest, PressesWhileADropletFallsDropNothingMore)
{
    auto* game = static_cast<VialsProbe*>(PlayVials("t_vials_probe", 7u));
    ASSERT_NE(game, nullptr);
    game->SetTarget(0, 9);
    const math::Vec2 at = Above(*game, 0);
    Press(at);
    Release(at);
    ASSERT_TRUE(game->IsDropFalling());
    for (int k = 0; k < 2; ++k) {
        Tick(1);
        ASSERT_TRUE(game->IsDropFalling());
        Press(at);
        Release(at);
    }
    for (int i = 0; i < 60 && game->IsDropFalling(); ++i) Tick(1);
    EXPECT_FALSE(game->IsDropFalling());
    EXPECT_EQ(game->GetFlask(0).level, 1);
    // Once it has landed the next press drops again.
    ASSERT_NO_FATAL_FAILURE(Drop(*game, at));
    EXPECT_EQ(game->GetFlask(0).level, 2);
}

TEST_F(ZELMinigameVialsTest, APressOnTheArrowOrOverTheMouthDropsIntoTheFlask)
{
    auto* game = static_cast<VialsProbe*>(PlayVials("t_vials_probe", 7u));
    ASSERT_NE(game, nullptr);
    game->SetTarget(1, 9);
    const ZELMinigameVials::Flask& flask = game->GetFlask(1);
    ASSERT_TRUE(flask.flask && flask.marker && flask.markerBox);
    const ui::UIWidget* arrow = flask.marker->FindChild("arrow2");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->IsVisible());
    const float x = flask.markerBox->GetScreenPosition().x + flask.markerBox->GetSize().x * 0.5f;
    const float arrowTop = arrow->GetScreenPosition().y;
    const float arrowBottom = arrowTop + arrow->GetSize().y;
    const float flaskTop = flask.flask->GetScreenPosition().y;
    const float line = flask.marker->GetScreenPosition().y;
    ASSERT_LT(arrowBottom, line);
    ASSERT_LE(line, flaskTop);
    const float presses[] = {arrowTop + 0.001f, (arrowTop + arrowBottom) * 0.5f, arrowBottom - 0.001f,
                             (arrowBottom + line) * 0.5f, line - 0.001f};
    int32_t level = 0;
    for (float y : presses) {
        SCOPED_TRACE(y);
        Press({x, y});
        EXPECT_TRUE(game->IsDropFalling());
        EXPECT_FALSE(game->IsMissed());
        Release({x, y});
        for (int i = 0; i < 60 && game->IsDropFalling(); ++i) Tick(1);
        EXPECT_EQ(flask.level, ++level);
    }
    // On the flask below its mouth nothing drops.
    const float body = flaskTop + flask.flask->GetSize().y * 0.3f;
    Press({x, body});
    EXPECT_FALSE(game->IsDropFalling());
    Release({x, body});
    EXPECT_EQ(flask.level, level);
}

TEST_F(ZELMinigameVialsTest, HoldingTheButtonDefersTheLineAndTheBlinkButAFullFlaskCountsAtOnce)
{
    // Two flasks at their line of one droplet; the first's line at `target`, its last droplet
    // landing while the button is still held.
    const struct {
        int32_t target;
        bool finishedWhileHeld;
    } rows[] = {{9, true}, {5, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        auto* game = static_cast<VialsProbe*>(PlayVials("t_vials_probe", 3u));
        ASSERT_NE(game, nullptr);
        game->SetTarget(0, row.target);
        game->SetTarget(1, 1);
        game->SetTarget(2, 1);
        Fill(*game, 1, 1);
        Fill(*game, 2, 1);
        Fill(*game, 0, row.target - 1);
        ASSERT_FALSE(game->IsFinished());
        const math::Vec2 at = Above(*game, 0);
        Press(at);
        for (int i = 0; i < 60 && game->IsDropFalling(); ++i) Tick(1);
        ASSERT_EQ(game->GetFlask(0).level, row.target);
        EXPECT_EQ(game->IsFinished(), row.finishedWhileHeld);
        Release(at);
        EXPECT_TRUE(game->IsFinished());
        Tick(1);
        EXPECT_TRUE(game->IsAwarded());
    }

    // Past the line with the button held: no blink until it is let go.
    auto* game = static_cast<VialsProbe*>(PlayVials("t_vials_probe", 3u));
    ASSERT_NE(game, nullptr);
    game->SetTarget(0, 1);
    Fill(*game, 0, 1);
    const math::Vec2 at = Above(*game, 0);
    Press(at);
    for (int i = 0; i < 60 && game->IsDropFalling(); ++i) Tick(1);
    ASSERT_EQ(game->GetFlask(0).level, 2);
    Tick(10);
    EXPECT_EQ(game->GetBlink(), 0.0f);
    Release(at);
    Tick(1);
    EXPECT_GT(game->GetBlink(), 0.0f);
}

TEST_F(ZELMinigameVialsTest, AFlaskOverItsLineBlocksTheWinWhenTheButtonIsLetGoOverAnother)
{
    auto* game = static_cast<VialsProbe*>(PlayVials("t_vials_probe", 3u));
    ASSERT_NE(game, nullptr);
    for (int32_t i = 0; i < ZELMinigameVials::kFlasks; ++i) game->SetTarget(i, 1);
    Fill(*game, 1, 1);
    Fill(*game, 0, 1);
    ASSERT_FALSE(game->IsFinished());
    // The first flask goes past its line with the button held...
    const math::Vec2 first = Above(*game, 0);
    Press(first);
    for (int i = 0; i < 60 && game->IsDropFalling(); ++i) Tick(1);
    ASSERT_EQ(game->GetFlask(0).level, 2);
    // ...the pointer is dragged onto the second, which stands at its line, and let go there.
    const math::Vec2 second = Above(*game, 1);
    Move(first, second);
    ASSERT_EQ(game->GetSelected(), 1);
    Release(second);
    EXPECT_FALSE(game->IsFinished()) << "a flask over its line is not at it";
    // The last flask reaches its line: still no win while the first stands over its own.
    Fill(*game, 2, 1);
    Tick(30);
    EXPECT_EQ(game->GetFlask(0).level, 2);
    EXPECT_FALSE(game->IsFinished());
    EXPECT_FALSE(game->IsAwarded());

    // The overfilled flask takes one more droplet, blinks once it is let go and empties; one
    // droplet then brings it to its line and wins.
    Drop(*game, first);
    Tick(60);
    EXPECT_EQ(game->GetFlask(0).level, 0);
    EXPECT_FALSE(game->IsFinished());
    Fill(*game, 0, 1);
    EXPECT_TRUE(game->IsFinished());
}

// The demo's records on the demo's panels and pictures (built with the demo data).
TEST_F(ZELMinigameVialsTest, TheDemoMudManicureAndVialsStartOnTheirOwnPictures)
{
    for (const char* file : {"minigames/sprites.lua", "infos/minigames.lua", "infos/minigameactors.lua"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
        WriteData(file, std::string(bytes.begin(), bytes.end()));
    }
    ZELMinigameData::Get().Load();
    ZELMinigameActorData::Get().Load();
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);
    const auto known = [](const std::string& name) { return ui::SpriteSet::Instance().Find(name) != nullptr; };
    for (const char* type : {"customer_anna", "customer_ben", "customer_cleo"}) {
        SCOPED_TRACE(type);
        const ZELMinigameActorInfo* actor = ZELMinigameActorData::Get().Find(type);
        ASSERT_NE(actor, nullptr);
        EXPECT_TRUE(known(actor->prefix + "_hand"));
        for (int32_t n = 1; n <= ZELMinigameManicure::kNails; ++n) {
            EXPECT_TRUE(known(ZELMinigameManicure::GetNailImage(actor->prefix, n, false))) << n;
            EXPECT_TRUE(known(ZELMinigameManicure::GetNailImage(actor->prefix, n, true))) << n;
        }
    }
    WriteData(ZELMinigameActorData::kFile, R"(MinigameActors = { { Name = "Cust", Prefix = "mg_anna_" } })");
    ZELMinigameActorData::Get().Load();

    for (const char* name : {"manicure_easy", "manicure_hard"}) {
        SCOPED_TRACE(name);
        auto* game = dynamic_cast<ZELMinigameManicure*>(Play(name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        EXPECT_TRUE(known(game->GetCursorName()));
    }

    for (const char* name : {"steam_easy", "steam_med", "steam_hard"}) {
        SCOPED_TRACE(name);
        auto* game = dynamic_cast<ZELMinigameVials*>(Play(name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        for (int32_t n = 1; n <= ZELMinigameVials::kFlasks; ++n) {
            for (int32_t level = 0; level <= ZELMinigameVials::kMaxLevel; ++level) {
                EXPECT_TRUE(known(ZELMinigameVials::GetFlaskImage(game->GetPrefix(), n, level))) << n << level;
                if (level > 0) {
                    EXPECT_TRUE(known(ZELMinigameVials::GetMarkerImage(game->GetPrefix(), n, level)));
                }
            }
            EXPECT_TRUE(known(game->GetPrefix() + "_droplet" + std::to_string(n)));
            EXPECT_TRUE(known(game->GetCursorName() + std::to_string(n)));
            // The mouth lies over the flask, under the marker's top: a press there drops and counts.
            const ZELMinigameVials::Flask& flask = game->GetFlask(n - 1);
            ASSERT_TRUE(flask.flask && flask.marker && flask.markerBox);
            const float left = flask.flask->GetScreenPosition().x;
            EXPECT_GE(flask.markerBox->GetScreenPosition().x, left);
            EXPECT_LE(flask.markerBox->GetScreenPosition().x + flask.markerBox->GetSize().x,
                      left + flask.flask->GetSize().x);
            EXPECT_LT(flask.marker->GetScreenPosition().y, flask.flask->GetScreenPosition().y);
        }
        Tick(5);
        Drop(*game, Above(*game, 0));
        EXPECT_EQ(game->GetFlask(0).level, 1);
    }

    for (const char* name : {"make_mud_easy", "make_mud_med", "make_mud_hard"}) {
        SCOPED_TRACE(name);
        auto* game = dynamic_cast<ZELMinigameMakeMud*>(Play(name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        ASSERT_TRUE(game->GetJug() && game->GetContainer() && game->GetMeterBar() && game->GetMeterArrow());
        // The stream leaves the jug over the container at every tilt.
        const ui::UIWidget* jug = game->GetJug();
        const ui::UIWidget* mud = game->GetContainer();
        const float centre = jug->GetScreenPosition().x + jug->GetSize().x * 0.5f;
        for (float pour : {0.0f, 1.0f}) {
            const float x = centre + 0.12f - pour * 0.03f;
            EXPECT_GT(x, mud->GetScreenPosition().x) << pour;
            EXPECT_LT(x + pour * 0.05f, mud->GetScreenPosition().x + mud->GetSize().x) << pour;
        }
    }
}

// The demo's vials as a new player meets them: the game's tip opens over it the first time and
// only then; she reads it, closes it with a click, and does what it says, one click on a flask's
// yellow arrow after another at a steady pace, watching the water and going on to the next
// flask once it stands at its line. Every flask is filled with all three hearts and most of the
// clock left, on the easiest lines and on the deepest.
TEST_F(ZELMinigameVialsTest, APlayerWhoClicksAsTheTipSaysFillsEveryFlaskWithAllHearts)
{
    for (const char* file : {"minigames/sprites.lua", "infos/minigames.lua", "infos/tutorialtips.lua"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
        WriteData(file, std::string(bytes.begin(), bytes.end()));
    }
    ZELMinigameData::Get().Load();
    hst::HSTTutorialPopupData::Instance().Load();
    WriteData(hst::HSTDialogStyleData::kFile, R"(DialogStyles = { { Name = "tipbubble" } })");
    hst::HSTDialogStyleData::Instance().Load();
    HSTTextUseFakeFonts();
    level->SetGameUI(new hst::HSTGameUI(level.get()));
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);
    WriteData(ZELMinigameActorData::kFile, R"(MinigameActors = { { Name = "Cust", Prefix = "mg_anna_" } })");
    ZELMinigameActorData::Get().Load();
    hst::HSTSaveData& save = hst::HSTSaveData::Instance();
    save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
    save.SelectProfile(0);
    const num::HashedName tipName("tip_steam");
    ZELMinigame::RegisterType("vials", []() -> ZELMinigame* { return new VialsProbe; });

    const struct {
        const char* name;
        int32_t line;
        bool tip;
    } rows[] = {{"steam_easy", 1, true}, {"steam_easy", ZELMinigameVials::kMaxLevel, false},
                {"steam_med", ZELMinigameVials::kMaxLevel, false}, {"steam_hard", ZELMinigameVials::kMaxLevel, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " line " + std::to_string(row.line));
        auto* game = static_cast<VialsProbe*>(Play(row.name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        for (int32_t i = 0; i < ZELMinigameVials::kFlasks; ++i) game->SetTarget(i, row.line);
        Tick(5);
        EXPECT_EQ(game->IsTipOpen(), row.tip);
        EXPECT_TRUE(save.GetCurrentProfile()->HasSeenTip(tipName));
        if (game->IsTipOpen()) {
            const ui::UIWidget* area = game->GetPlayArea();
            ASSERT_NE(area, nullptr);
            const math::Vec2 middle = area->GetScreenPosition() + area->GetSize() * 0.5f;
            Press(middle);
            Release(middle);
            ASSERT_FALSE(game->IsTipOpen());
            // The first click only closed the tip.
            EXPECT_FALSE(game->IsDropFalling());
        }
        for (int k = 0; k < 120 && !game->IsPlaying(); ++k) Tick(1);
        ASSERT_TRUE(game->IsPlaying());
        const float whole = game->GetTimer().duration;

        int32_t clicks = 0;
        for (int32_t i = 0; i < ZELMinigameVials::kFlasks && !game->IsFinished(); ++i) {
            const ZELMinigameVials::Flask& flask = game->GetFlask(i);
            const ui::UIWidget* arrow = flask.marker ? flask.marker->FindChild("arrow" + std::to_string(i + 1)) : nullptr;
            ASSERT_NE(arrow, nullptr);
            const math::Vec2 at = arrow->GetScreenPosition() + arrow->GetSize() * 0.5f;
            // A click about every third of a second, while the water stands below the line.
            for (int k = 0; k < 40 && flask.level < flask.target; ++k) {
                Press(at);
                Tick(1);
                Release(at);
                Tick(9);
                ++clicks;
            }
            Tick(10);
            EXPECT_EQ(flask.level, flask.target) << "flask " << i + 1;
        }
        Tick(2);
        EXPECT_TRUE(game->IsFinished());
        EXPECT_EQ(game->GetHearts(), 3) << clicks << " clicks, " << game->GetTimer().remaining << " of " << whole << " s left";
        // A click while the last droplet still falls drops nothing; the next one does.
        EXPECT_GE(clicks, row.line * ZELMinigameVials::kFlasks);
        EXPECT_GT(game->GetTimer().remaining, whole * 0.5f);
        Tick(120);
        EXPECT_FALSE(game->IsActive());
    }
    FontManager::GetInstance().ResetForTests();
}

// The demo's vials and manicure pay by the time the player takes: every flask filled to its
// line or every nail fixed at once earns every heart, the vials even on the deepest lines, where
// each of nine droplets a flask falls its way down before the next; the same after half the
// clock, two; after four fifths of it, one.
TEST_F(ZELMinigameVialsTest, TheDemoVialsAndManicurePayTheHeartsTheirTimeEarns)
{
    for (const char* file : {"minigames/sprites.lua", "infos/minigames.lua"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
        WriteData(file, std::string(bytes.begin(), bytes.end()));
    }
    ZELMinigameData::Get().Load();
    ui::SpriteSet::Instance().AddSet("minigames/sprites.lua", false);
    WriteData(ZELMinigameActorData::kFile, R"(MinigameActors = { { Name = "Cust", Prefix = "mg_anna_" } })");
    ZELMinigameActorData::Get().Load();
    // The demo's vials with lines the test draws.
    ZELMinigame::RegisterType("vials", []() -> ZELMinigame* { return new VialsProbe; });
    const struct {
        float waited;
        int32_t line;
        int32_t hearts;
    } paces[] = {{0.0f, ZELMinigameVials::kMaxLevel, 3}, {0.5f, 1, 2}, {0.8f, 1, 1}};
    const auto fill = [this](ZELMinigame& game, int32_t line) {
        auto& vials = static_cast<VialsProbe&>(game);
        for (int32_t i = 0; i < ZELMinigameVials::kFlasks; ++i) vials.SetTarget(i, line);
        for (int32_t i = 0; i < ZELMinigameVials::kFlasks; ++i) Fill(vials, i, line);
    };
    const auto fix = [this](ZELMinigame& game, int32_t) {
        auto& manicure = static_cast<ZELMinigameManicure&>(game);
        for (int32_t n = 1; n <= ZELMinigameManicure::kNails; ++n) {
            const ui::UIWidget* nail = manicure.GetNail(n);
            const math::Vec2 at = nail->GetScreenPosition() + nail->GetSize() * 0.5f;
            Press(at);
            Release(at);
        }
    };
    const struct {
        const char* name;
        std::function<void(ZELMinigame&, int32_t)> play;
    } games[] = {{"steam_easy", fill},     {"steam_med", fill}, {"steam_hard", fill},
                 {"manicure_easy", fix}, {"manicure_hard", fix}};
    for (const auto& row : games) {
        for (const auto& pace : paces) {
            SCOPED_TRACE(std::string(row.name) + " after " + std::to_string(pace.waited));
            ZELMinigame* game = Play(row.name, cust);
            ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
            Tick(5);
            Tick(static_cast<int>(pace.waited * game->GetTimer().duration / kFrame));
            EXPECT_FALSE(game->IsFinished());
            row.play(*game, pace.line);
            Tick(2);
            EXPECT_TRUE(game->IsFinished());
            EXPECT_EQ(game->GetHearts(), pace.hearts) << "after " << game->GetTimer().GetProgress() << " of the clock";
            Tick(120);
            EXPECT_FALSE(game->IsActive());
        }
    }
}

} // namespace
