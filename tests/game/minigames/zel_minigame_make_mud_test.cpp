// The mud mixing game on the fixture level: pouring by holding the jug, the meter's middle
// third, the overflow that drains, the short tap and the demo record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/file_io.h"
#include "game/minigames/zel_minigame_make_mud.h"
#include "scene/part2d/part2d.h"
#include "zel_minigame_fixture.h"

namespace {

using namespace zeltest;

// A mud game whose meter a test sets.
class MudProbe : public ZELMinigameMakeMud {
public:
    void SetFill(float fill) { fill_ = fill; }
};

// A pouring effect that writes down the rectangle it is asked to emit in.
class MudEmitRecorder : public part2d::Part2D {
public:
    bool Generate(float, const math::Vec2& from, const math::Vec2& span, bool) override
    {
        corner = from;
        size = span;
        ++calls;
        return true;
    }
    math::Vec2 corner{0.0f, 0.0f};
    math::Vec2 size{0.0f, 0.0f};
    int32_t calls = 0;
};

// Lends the recorder for the pour and nothing for the bubbles.
class MudRecordingCache : public part2d::Part2DCache {
public:
    part2d::Part2D* Acquire(const std::string& name, uint32_t, bool) override
    {
        if (name != ZELMinigameMakeMud::kPouringFile) return nullptr;
        pour = new MudEmitRecorder;
        pour->SetFileName(name);
        return pour;
    }
    void Release(part2d::Part2D* system) override
    {
        if (system == pour) pour = nullptr;
        delete system;
    }
    MudEmitRecorder* pour = nullptr;
};

class ZELMinigameMakeMudTest : public ZELMinigameFixture {
public:
    void AddFixtureData(MinigameFixtureData& data) override
    {
        data.games += R"(
  { Name = "t_mud_easy", Type = "make_mud", UIPanel = "mg_make_mud", Timeout = 30, RewardScore = 90,
    Parameters = "Speed[100], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_mud_hard", Type = "make_mud", UIPanel = "mg_make_mud", Timeout = 30, RewardScore = 150,
    Parameters = "Speed[500], CanSkip, AutoClose, PauseLevel" },
  { Name = "t_mud_probe", Type = "t_mud_probe", UIPanel = "mg_make_mud", Timeout = 30,
    Parameters = "Speed[100]" },
  { Name = "t_mud_speed", Type = "make_mud", UIPanel = "mg_make_mud", Timeout = 30, Parameters = "Speed[300]" },
)";
        data.panels.push_back("mg_make_mud");
    }
    void SetUp() override
    {
        ZELMinigameFixture::SetUp();
        ZELMinigame::RegisterType("t_mud_probe", []() -> ZELMinigame* { return new MudProbe; });
        // The game's own two effects, from the demo.
        for (const char* file : {ZELMinigameMakeMud::kPouringFile, ZELMinigameMakeMud::kBubblesFile}) {
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/" + file, bytes)) << file;
            WriteData(file, std::string(bytes.begin(), bytes.end()));
        }
    }

    static math::Vec2 MudCentre(const ui::UIWidget* widget)
    {
        return widget->GetScreenPosition() + widget->GetSize() * 0.5f;
    }
    ZELMinigameMakeMud* PlayMud(const std::string& name)
    {
        auto* game = dynamic_cast<ZELMinigameMakeMud*>(Play(name, cust));
        if (game) Tick(5);
        return game;
    }
    // Holds the jug until the meter shows at least `fill`, then lets go.
    void PourUntil(ZELMinigameMakeMud& game, float fill)
    {
        const math::Vec2 jug = MudCentre(game.GetJug());
        Press(jug);
        for (int i = 0; i < 300 && game.GetFill() < fill && !game.IsOverflowing(); ++i) Tick(1);
        Release(jug);
    }
};

struct MudRow {
    const char* name;
    int32_t reward;
};
const MudRow kMudRows[] = {{"t_mud_easy", 90}, {"t_mud_hard", 150}};

TEST_F(ZELMinigameMakeMudTest, StoppingInTheMiddleThirdWinsTheWholeReward)
{
    for (const MudRow& row : kMudRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        group->TwoHeartsLeft();
        const int32_t heartsBefore = group->GetPatienceHearts();
        ZELMinigameMakeMud* game = PlayMud(row.name);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        ASSERT_NE(game->GetJug(), nullptr);
        ASSERT_NE(game->GetMeterArrow(), nullptr);

        // The water keeps running while the jug tips back: half of the end fill comes after.
        PourUntil(*game, 0.24f);
        EXPECT_FALSE(game->IsHolding());
        EXPECT_GT(game->GetPour(), 0.0f);
        EXPECT_FALSE(game->IsFinished());
        Tick(60);
        EXPECT_TRUE(game->IsFinished());
        EXPECT_GT(game->GetFill(), ZELMinigameMakeMud::kLowMark);
        EXPECT_LT(game->GetFill(), ZELMinigameMakeMud::kHighMark);
        EXPECT_EQ(game->GetPour(), 0.0f);
        EXPECT_EQ(game->GetHearts(), 3);
        EXPECT_EQ(Coins(), std::vector<int32_t>{row.reward});
        EXPECT_EQ(group->GetPatienceHearts(), heartsBefore + 1);

        Tick(120);
        EXPECT_FALSE(game->IsActive());
        EXPECT_EQ(Coins().size(), 1u);
    }
}

TEST_F(ZELMinigameMakeMudTest, AnOverflowDrainsWhateverThePlayerDoesAndTheTimeOutAwardsNothing)
{
    for (const MudRow& row : kMudRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigameMakeMud* game = PlayMud(row.name);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        // The wrong move: holding on until the container runs over.
        PourUntil(*game, 2.0f);
        ASSERT_TRUE(game->IsOverflowing());
        EXPECT_FALSE(game->IsFinished());

        // Holding the jug again while the meter drains pours nothing.
        const math::Vec2 jug = MudCentre(game->GetJug());
        Press(jug);
        EXPECT_TRUE(game->IsHolding());
        float last = game->GetFill();
        for (int i = 0; i < 40 && game->IsOverflowing(); ++i) {
            Tick(1);
            EXPECT_LT(game->GetFill(), last);
            last = game->GetFill();
        }
        EXPECT_FALSE(game->IsOverflowing());
        EXPECT_EQ(game->GetFill(), 0.0f);
        Release(jug);

        ASSERT_NO_FATAL_FAILURE(TimeOutAndExpectNoAward(*game, 31));
    }
}

TEST_F(ZELMinigameMakeMudTest, SkipEndsTheMudWithoutAward)
{
    for (const MudRow& row : kMudRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigameMakeMud* game = PlayMud(row.name);
        ASSERT_NE(game, nullptr);
        ASSERT_NO_FATAL_FAILURE(SkipAndExpectNoAward(*game));
    }
}

TEST_F(ZELMinigameMakeMudTest, TheMeterIsReadWhenTheJugStandsUpright)
{
    // Exactly at the top of the middle third runs over; exactly at its bottom waits for more.
    const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
    const struct {
        float fill;
        bool finished;
        bool overflow;
    } rows[] = {{third, false, false}, {third + 1e-4f, true, false}, {twoThirds - 1e-4f, true, false},
                {twoThirds, false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fill);
        auto* game = static_cast<MudProbe*>(PlayMud("t_mud_probe"));
        ASSERT_NE(game, nullptr);
        game->SetFill(row.fill);
        Tick(1);
        EXPECT_EQ(game->IsFinished(), row.finished);
        EXPECT_EQ(game->IsOverflowing(), row.overflow);
    }
}

// The green band of the meter's picture, as fractions of the picture's height from its top.
bool ReadGreenBand(float& top, float& bottom)
{
    std::vector<uint8_t> bytes;
    if (!util::ReadWholeFile(testsupport::SourceDir() + "/tools/uiart/data/minigames/mg_meter_bar.svg", bytes)) {
        return false;
    }
    const std::string svg(bytes.begin(), bytes.end());
    const auto number = [&svg](const std::string& key, size_t from) {
        const size_t at = svg.find(key + "=\"", from);
        return at == std::string::npos ? -1.0f : std::stof(svg.substr(at + key.size() + 2));
    };
    const size_t green = svg.find("fill=\"#5cc15a\"");
    const size_t rect = green == std::string::npos ? green : svg.rfind("<rect", green);
    if (rect == std::string::npos) return false;
    const float height = number("height", svg.find("<svg"));
    const float y = number("y", rect), span = number("height", rect);
    if (height <= 0.0f || y < 0.0f || span <= 0.0f) return false;
    top = y / height;
    bottom = (y + span) / height;
    return true;
}

// Where the arrow stops is what the player reads: on the picture's green band the game is won,
// off it it is not, up to the band's very edges.
TEST_F(ZELMinigameMakeMudTest, TheGreenBandDrawnIsTheZoneJudged)
{
    float top = 0.0f, bottom = 0.0f;
    ASSERT_TRUE(ReadGreenBand(top, bottom));
    const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
    // Either side of both edges, and where the marks used to stand a little inside the band.
    const float fills[] = {third - 2e-4f, third + 2e-4f, twoThirds - 2e-4f, twoThirds + 2e-4f,
                           0.3331f,       0.666f,        0.6669f,           0.5f};
    for (float fill : fills) {
        SCOPED_TRACE(fill);
        auto* game = static_cast<MudProbe*>(PlayMud("t_mud_probe"));
        ASSERT_NE(game, nullptr);
        game->SetFill(fill);
        Tick(1);
        const ui::UIWidget* bar = game->GetMeterBar();
        const ui::UIWidget* arrow = game->GetMeterArrow();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(arrow, nullptr);
        const float pointsAt = arrow->GetScreenPosition().y + arrow->GetSize().y * 0.5f;
        const float greenTop = bar->GetScreenPosition().y + top * bar->GetSize().y;
        const float greenBottom = bar->GetScreenPosition().y + bottom * bar->GetSize().y;
        const bool onGreen = pointsAt > greenTop && pointsAt < greenBottom;
        EXPECT_EQ(game->IsFinished(), onGreen) << pointsAt << " against " << greenTop << " .. " << greenBottom;
        EXPECT_EQ(game->IsOverflowing(), pointsAt <= greenTop);
    }
    // The marks themselves point at the band's edges.
    auto* game = static_cast<MudProbe*>(PlayMud("t_mud_probe"));
    ASSERT_NE(game, nullptr);
    const ui::UIWidget* bar = game->GetMeterBar();
    const ui::UIWidget* arrow = game->GetMeterArrow();
    for (const auto& [fill, edge] : {std::pair{third, bottom}, std::pair{twoThirds, top}}) {
        game->SetFill(fill);
        game->UpdateMeter();
        EXPECT_NEAR(arrow->GetScreenPosition().y + arrow->GetSize().y * 0.5f,
                    bar->GetScreenPosition().y + edge * bar->GetSize().y, 1e-5f);
    }
}

TEST_F(ZELMinigameMakeMudTest, TheArrowRunsBetweenTheBarsEndsAndTheJugTipsWithThePour)
{
    auto* game = static_cast<MudProbe*>(PlayMud("t_mud_probe"));
    ASSERT_NE(game, nullptr);
    const ui::UIWidget* bar = game->GetMeterBar();
    const ui::UIWidget* arrow = game->GetMeterArrow();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(arrow, nullptr);
    const float x = arrow->GetScreenPosition().x;
    const auto arrowCentre = [arrow] { return arrow->GetScreenPosition().y + arrow->GetSize().y * 0.5f; };
    EXPECT_NEAR(arrowCentre(), bar->GetScreenPosition().y + bar->GetSize().y - 0.02f, 1e-5f);
    game->SetFill(0.2f);
    Tick(1);
    EXPECT_NEAR(arrowCentre(), bar->GetScreenPosition().y + 0.02f + 0.8f * (bar->GetSize().y - 0.04f), 1e-5f);
    EXPECT_EQ(arrow->GetScreenPosition().x, x);

    Press(MudCentre(game->GetJug()));
    Tick(15);
    ASSERT_GT(game->GetPour(), 0.4f);
    EXPECT_NEAR(game->GetJug()->GetRotation(), 360.0f - 40.0f * game->GetPour(), 1e-3f);
    EXPECT_NE(game->GetPouringEffect(), nullptr);
    EXPECT_NE(game->GetBubblesEffect(), nullptr);
    Release(MudCentre(game->GetJug()));
}

TEST_F(ZELMinigameMakeMudTest, ThePourComesOutCentredOnTheSpout)
{
    MudRecordingCache cache;
    part2d::Part2DCache::Install(&cache);
    ZELMinigameMakeMud* game = PlayMud("t_mud_probe");
    ASSERT_NE(game, nullptr);
    const math::Vec2 jug = MudCentre(game->GetJug());
    Press(jug);
    for (int32_t frames : {1, 14}) {
        Tick(frames);
        ASSERT_NE(cache.pour, nullptr);
        const float pour = game->GetPour();
        SCOPED_TRACE(pour);
        const math::Vec2 spout = jug + math::Vec2(0.12f - pour * 0.03f, pour * 0.11f - 0.02f);
        EXPECT_NEAR(cache.pour->size.x, pour * 0.05f, 1e-6f);
        EXPECT_NEAR(cache.pour->size.y, 0.01f, 1e-6f);
        const math::Vec2 middle = cache.pour->corner + cache.pour->size * 0.5f;
        EXPECT_NEAR(middle.x, spout.x, 1e-5f);
        EXPECT_NEAR(middle.y, spout.y, 1e-5f);
    }
    Release(jug);
    // The game gives its effects back to the cache that lent them.
    game->Restart();
    EXPECT_EQ(cache.pour, nullptr);
    part2d::Part2DCache::Install(nullptr);
}

TEST_F(ZELMinigameMakeMudTest, ATapPoursForTheMinimumTimeAndAPressBesideTheJugNotAtAll)
{
    // Frames of a 30 Hz tick the jug keeps tipping after a one-frame tap: until the pour time
    // reaches 0.22 s at speed 1, 0.16 s at speed 3.
    const struct {
        const char* name;
        float speed;
        int32_t frames;
    } rows[] = {{"t_mud_easy", 1.0f, 7}, {"t_mud_speed", 3.0f, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ZELMinigameMakeMud* game = PlayMud(row.name);
        ASSERT_NE(game, nullptr);
        const math::Vec2 jug = MudCentre(game->GetJug());
        Press(jug);
        Tick(1);
        Release(jug);
        int32_t rising = 1;
        float last = game->GetPour();
        for (int i = 0; i < 30; ++i) {
            Tick(1);
            if (game->GetPour() > last) ++rising;
            last = game->GetPour();
        }
        EXPECT_EQ(rising, row.frames);
        EXPECT_EQ(game->GetPour(), 0.0f);
        EXPECT_GT(game->GetFill(), 0.0f);
        EXPECT_LT(game->GetFill(), ZELMinigameMakeMud::kLowMark);
        EXPECT_FALSE(game->IsFinished());

        // Beside the jug nothing tips.
        const float fill = game->GetFill();
        const ui::UIWidget* jugWidget = game->GetJug();
        const math::Vec2 beside = jugWidget->GetScreenPosition() + math::Vec2(-0.01f, 0.01f);
        Press(beside);
        EXPECT_FALSE(game->IsHolding());
        Tick(10);
        Release(beside);
        EXPECT_EQ(game->GetFill(), fill);
    }
    EXPECT_FLOAT_EQ(ZELMinigameMakeMud::MinimumPour(5.0f), 0.1f);
}

// Letting go stops the pour wherever the pointer is, in the play area or far outside the popup:
// the jug tips back, the water still in its spout runs out, and from the frame the jug stands
// upright the meter stays where it is.
TEST_F(ZELMinigameMakeMudTest, LettingGoAnywhereStopsTheRiseOnceTheJugStandsUpright)
{
    for (const bool onTheJug : {true, false}) {
        SCOPED_TRACE(onTheJug ? "let go on the jug" : "let go outside the popup");
        ZELMinigameMakeMud* game = PlayMud("t_mud_easy");
        ASSERT_NE(game, nullptr);
        const math::Vec2 jug = MudCentre(game->GetJug());
        const math::Vec2 at = onTheJug ? jug : math::Vec2(0.999f, 0.999f);
        Press(jug);
        Tick(10);
        Move(jug, at);
        Release(at);
        EXPECT_FALSE(game->IsHolding());
        const float atRelease = game->GetFill();
        for (int i = 0; i < 60 && game->GetPour() > 0.0f; ++i) Tick(1);
        ASSERT_EQ(game->GetPour(), 0.0f);
        // The tipped jug's own water, no more: at most what was poured while it was held.
        const float settled = game->GetFill();
        EXPECT_GT(settled, atRelease);
        EXPECT_LE(settled, atRelease * 2.0f + 1e-4f);
        Tick(60);
        EXPECT_EQ(game->GetFill(), settled);
        EXPECT_FALSE(game->IsFinished());
        EXPECT_FALSE(game->IsOverflowing());
        game->Finish();
    }
}

// The demo's mud pays by the time the player takes: poured to the middle third at once, every
// heart; the same after half the clock, two; after four fifths of it, one.
TEST_F(ZELMinigameMakeMudTest, TheDemoMudPaysTheHeartsItsTimeEarns)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(util::ReadWholeFile(testsupport::SourceDir() + "/data/infos/minigames.lua", bytes));
    WriteData("infos/minigames.lua", std::string(bytes.begin(), bytes.end()));
    ZELMinigameData::Get().Load();
    const struct {
        float waited;
        int32_t hearts;
    } paces[] = {{0.0f, 3}, {0.5f, 2}, {0.8f, 1}};
    for (const char* name : {"make_mud_easy", "make_mud_med", "make_mud_hard"}) {
        for (const auto& pace : paces) {
            SCOPED_TRACE(std::string(name) + " after " + std::to_string(pace.waited));
            ZELMinigameMakeMud* game = PlayMud(name);
            ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
            Tick(static_cast<int>(pace.waited * game->GetTimer().duration / kFrame));
            EXPECT_FALSE(game->IsFinished());
            PourUntil(*game, 0.24f);
            for (int i = 0; i < 90 && !game->IsFinished(); ++i) Tick(1);
            ASSERT_TRUE(game->IsFinished()) << game->GetFill();
            Tick(1);
            EXPECT_EQ(game->GetHearts(), pace.hearts);
            Tick(120);
            EXPECT_FALSE(game->IsActive());
        }
    }
}

} // namespace
