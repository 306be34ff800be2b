// The manicure on the fixture level: five chipped nails fixed one press at a time on the
// customer's own pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "support/demo_source.h"
#include "game/minigames/zel_minigame_manicure.h"
#include "zel_minigame_fixture.h"

namespace {

using namespace zeltest;

// Plays the two manicure records on a customer and presses nails by number, comparing the picture
// each nail shows with the name built from the customer's prefix. AddFixtureData supplies the
// records and one sprite for every nail picture, SetUp the shine effect, and PlayManicure starts a
// game and runs its first frames before a test presses anything. A nail is fixed by the press
// itself, while the end and the award follow on a later tick, so the tests check the nails at once
// and the result after Tick. The last test plays no game and compares colours in the demo's source
// data.
class ZELMinigameManicureTest : public ZELMinigameFixture {
public:
    void AddFixtureData(MinigameFixtureData& data) override
    {
        // Rewards and timeouts are repeated in kManicureRows and must change together with it.
        // Both records name the same PartFX, which SetUp writes as effects/t_shine.p2d.
        data.games += R"(
  { Name = "t_mani_easy", Type = "manicure", UIPanel = "mg_manicure", Cursor = "t_cursor", PartFX = "t_shine",
    Timeout = 30, RewardScore = 75, Parameters = "CanSkip, AutoClose, PauseLevel" },
  { Name = "t_mani_hard", Type = "manicure", UIPanel = "mg_manicure", PartFX = "t_shine", Timeout = 12, RewardScore = 120,
    Parameters = "CanSkip, AutoClose, PauseLevel" },
)";
        data.panels.push_back("mg_manicure");
        // The double underscore is the prefix "t_" followed by "_hand", as in the nail names.
        data.sprites += R"(  { Name = "t__hand", ImageFile = "mgt/t_hand.png", SpriteC = 1, Width = 30, Height = 42 },
)";
        // Makes a chipped and a fixed sprite for each nail. The names come from the game's own
        // GetNailImage, so they match what it looks up: nail 1 fixed is t__nail1_fixed.
        for (int32_t n = 1; n <= ZELMinigameManicure::kNails; ++n) {
            for (bool fixed : {false, true}) {
                data.sprites += "  { Name = \"" + ZELMinigameManicure::GetNailImage("t_", n, fixed) +
                                "\", ImageFile = \"mgt/t_nail.png\", SpriteC = 1, Width = 6, Height = 8 },\n";
            }
        }
    }
    void SetUp() override
    {
        ZELMinigameFixture::SetUp();
        // The particles live 0.3 seconds at most. The wrong-press test waits 40 frames and then
        // expects the effect to be gone, so longer lives here could need a longer wait there.
        WriteData("effects/t_shine.p2d", R"(Part2D = { { Image = "mgt/t_shine.png", MaxC = 8, GenRate = 0.05,
  Lifespan = { 0.2, 0.3 } } })");
        // Messages logged while the fixture was set up are dropped, so that a test's log checks
        // see only its own game.
        testsupport::LogCapture::Clear();
    }

    static math::Vec2 NailCentre(const ui::UIWidget* widget) { return NailAt(widget, 0.5f, 0.5f); }
    // A point of a widget's rectangle, by fractions of its size.
    static math::Vec2 NailAt(const ui::UIWidget* widget, float fx, float fy)
    {
        // The fractions run from the top left corner: 0.75 and 0.5 on a widget at (0.4, 0.2) sized
        // (0.04, 0.06) give (0.43, 0.23).
        return widget->GetScreenPosition() + math::Vec2(widget->GetSize().x * fx, widget->GetSize().y * fy);
    }
    void Click(const math::Vec2& at)
    {
        Press(at);
        Release(at);
    }
    ZELMinigameManicure* PlayManicure(const std::string& name, hst::HSTActor* on)
    {
        auto* game = dynamic_cast<ZELMinigameManicure*>(Play(name, on));
        // A start that failed, or a game of another kind, comes back as null without any ticks, so
        // callers assert on the result before using it.
        if (game) Tick(5);
        return game;
    }
};

struct ManicureRow {
    const char* name;
    int32_t reward;
    int32_t timeout;
};
const ManicureRow kManicureRows[] = {{"t_mani_easy", 75, 30}, {"t_mani_hard", 120, 12}};

TEST_F(ZELMinigameManicureTest, FixingAllFiveNailsWinsTheWholeReward)
{
    for (const ManicureRow& row : kManicureRows) {
        SCOPED_TRACE(row.name);
        // Coins already queued by the row before are left out of this row's comparison.
        coinsSeen = controller->GetCoinQueue().size();
        // Each row begins from the same patience, and the one heart the award adds is measured
        // from the count read next.
        group->TwoHeartsLeft();
        const int32_t heartsBefore = group->GetPatienceHearts();
        ZELMinigameManicure* game = PlayManicure(row.name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        EXPECT_EQ(game->GetPanel()->FindChild("customer_hand")->GetSprite(0).name, "t__hand");
        // Any order; the game ends and pays on the tick after the fifth.
        for (int32_t n : {3, 1, 5, 2, 4}) {
            // Checked just before this nail's own press, so the presses on the other nails are
            // seen to have left it chipped.
            EXPECT_EQ(game->GetNail(n)->GetSprite(0).name, ZELMinigameManicure::GetNailImage("t_", n, false));
            Click(NailCentre(game->GetNail(n)));
            EXPECT_TRUE(game->IsFixed(n)) << n;
            // The name is spelled out here instead of taken from GetNailImage, so the naming rule
            // itself is tested: nail 3 must show t__nail3_fixed.
            EXPECT_EQ(game->GetNail(n)->GetSprite(0).name, "t__nail" + std::to_string(n) + "_fixed");
        }
        EXPECT_FALSE(game->IsFinished());
        Tick(1);
        EXPECT_TRUE(game->IsFinished());
        EXPECT_TRUE(game->IsAwarded());
        EXPECT_EQ(game->GetHearts(), 3);
        EXPECT_EQ(Coins(), std::vector<int32_t>{row.reward});
        EXPECT_EQ(group->GetPatienceHearts(), heartsBefore + 1);
        Tick(120);
        EXPECT_FALSE(game->IsActive());
    }
}

TEST_F(ZELMinigameManicureTest, PressingAFixedNailOrTheHandChangesNothingAndTheTimeOutAwardsNothing)
{
    for (const ManicureRow& row : kManicureRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigameManicure* game = PlayManicure(row.name, cust);
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        // Four of the five are fixed and the last is left chipped, so the game goes on and can
        // still run out of time.
        for (int32_t n = 1; n <= 4; ++n) Click(NailCentre(game->GetNail(n)));
        ASSERT_EQ(game->CountFixed(), 4);
        EXPECT_NE(game->GetEffect(), nullptr);
        // The effect of the fourth nail has to end first. Only then does a null effect after the
        // wrong presses show that they started none.
        Tick(40);
        ASSERT_EQ(game->GetEffect(), nullptr);

        // The wrong moves: a fixed nail again, and the palm.
        Click(NailCentre(game->GetNail(2)));
        const ui::UIWidget* hand = game->GetPanel()->FindChild("customer_hand");
        // Aims at the middle of the hand, four fifths of the way down.
        Click(NailAt(hand, 0.5f, 0.8f));
        EXPECT_EQ(game->CountFixed(), 4);
        EXPECT_FALSE(game->IsFixed(5));
        EXPECT_EQ(game->GetEffect(), nullptr);

        // Thirty frames make a second, so the hard record runs 13 * 30 = 390 frames, one second
        // more than its timeout.
        Tick((row.timeout + 1) * 30);
        // IsAwarded tells that the result has been settled, not that something was paid: it is
        // true here with no hearts and no coins.
        EXPECT_TRUE(game->IsAwarded());
        EXPECT_EQ(game->GetHearts(), 0);
        EXPECT_TRUE(Coins().empty());
        // A nail pressed after the end stays chipped.
        Click(NailCentre(game->GetNail(5)));
        EXPECT_FALSE(game->IsFixed(5));
    }
}

TEST_F(ZELMinigameManicureTest, SkipEndsTheManicureWithoutAward)
{
    for (const ManicureRow& row : kManicureRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        ZELMinigameManicure* game = PlayManicure(row.name, cust);
        ASSERT_NE(game, nullptr);
        // A nail is fixed before the skip, to show that a manicure broken off partway pays
        // nothing.
        Click(NailCentre(game->GetNail(1)));
        ASSERT_NO_FATAL_FAILURE(SkipAndExpectNoAward(*game));
    }
}

TEST_F(ZELMinigameManicureTest, WhereNailsOverlapTheLowerNumberTakesThePress)
{
    ZELMinigameManicure* game = PlayManicure("t_mani_easy", cust);
    ASSERT_NE(game, nullptr);
    ui::UIWidget* first = game->GetNail(1);
    ui::UIWidget* second = game->GetNail(2);
    // The second nail laid half over the first, from the right.
    second->SetScreenPosition(first->GetScreenPosition() + math::Vec2(first->GetSize().x * 0.5f, 0.0f));
    // The second nail now begins at half the first one's width, so the point at three quarters
    // lies on both.
    const math::Vec2 both = NailAt(first, 0.75f, 0.5f);
    Click(both);
    EXPECT_TRUE(game->IsFixed(1));
    EXPECT_FALSE(game->IsFixed(2));
    // The next press there finds the first nail fixed and stops: the second stays chipped.
    Click(both);
    EXPECT_FALSE(game->IsFixed(2));
    EXPECT_EQ(game->CountFixed(), 1);
}

TEST_F(ZELMinigameManicureTest, ACustomerWithoutPicturesOrAPanelWithoutANailStopsTheStart)
{
    // This customer stands for one whose pictures cannot be found. The start is refused for it
    // without the bad data message that a faulty panel brings.
    hst::HSTActor* plain = Spawn("Plain");
    plain->SetTile(6, 6);
    testsupport::LogCapture::Clear();
    ASSERT_TRUE(Level().StartMinigame("t_mani_easy", plain));
    EXPECT_FALSE(Level().GetMinigame()->Start());
    EXPECT_FALSE(testsupport::LogCapture::Contains("[MSG_BADDATA]")) << testsupport::LogCapture::Text();

    ASSERT_TRUE(Level().StartMinigame("t_mani_easy", cust));
    ZELMinigame* game = Level().GetMinigame();
    ui::UIWidget* nail = game->GetPanel()->FindChild("nail4");
    ASSERT_NE(nail, nullptr);
    // The panel already exists after StartMinigame, but the nails are looked up by name in Start.
    // Renaming one between the two calls leaves the game without its nail4.
    nail->Rename("nail_four");
    EXPECT_FALSE(game->Start());
    EXPECT_TRUE(testsupport::LogCapture::Contains("Minigame type \"manicure\" requires \"nail4\" widget"))
        << testsupport::LogCapture::Text();
}

// The demo's polish orders hand out one bottle: every customer's nails, fixed at the manicure
// or painted at the toe nails, take the bottle's colour.
TEST_F(ZELMinigameManicureTest, TheDemoNailsTakeTheColourOfThePolishOrdered)
{
    using testsupport::DemoRowField;
    using testsupport::DemoSourceText;
    // One set of shape kinds is used for the bottle, the nails and the toe polish, so their fills
    // are read by the same rule.
    const auto fillOf = [](const std::string& sprites, const std::string& sprite) {
        return testsupport::DemoSpriteFill(sprites, sprite, "path|rect|ellipse");
    };
    const std::string items = DemoSourceText("data/infos/items.lua");
    const std::string services = DemoSourceText("data/infos/services.lua");
    const std::string hstSprites = DemoSourceText("data/hst/sprites.lua");
    const std::string gameSprites = DemoSourceText("data/minigames/sprites.lua");
    const std::string actors = DemoSourceText("data/infos/minigameactors.lua");

    // The polish the manicure and the toe nails are ordered with, and its bottle's colour.
    const std::string polish = DemoRowField(services, "manicure", "ItemSequence");
    // Both services must order the same polish, as a single bottle colour is compared with the
    // pictures of both games below.
    ASSERT_EQ(polish, DemoRowField(services, "toe_nails", "ItemSequence"));
    // Follows the data from the service to its item, from the item to its sprite and from the
    // sprite to its fill.
    const std::string bottle = fillOf(hstSprites, DemoRowField(items, polish, "Sprite"));
    // With an empty colour here, the comparisons below could pass without any colour having been
    // found.
    ASSERT_FALSE(bottle.empty());

    // A set, so a prefix that several records share is checked once.
    std::set<std::string> prefixes;
    // The group captures the text between the quotes: Prefix = "t_" yields t_.
    const std::regex prefix("Prefix = \"([^\"]+)\"");
    for (auto it = std::sregex_iterator(actors.begin(), actors.end(), prefix); it != std::sregex_iterator(); ++it) {
        prefixes.insert((*it)[1].str());
    }
    // Guards the loop below, which would check nothing and still pass if the pattern matched no
    // record.
    ASSERT_GE(prefixes.size(), 3u);
    for (const std::string& p : prefixes) {
        for (int32_t n = 1; n <= ZELMinigameManicure::kNails; ++n) {
            // Asks for the fixed picture, since that is the one that wears the polish.
            const std::string nail = ZELMinigameManicure::GetNailImage(p, n, true);
            EXPECT_EQ(fillOf(gameSprites, nail), bottle) << nail;
        }
    }
    // The toe polish is a single sprite without a customer prefix, so one comparison outside the
    // loop covers it.
    const std::string toes = "mg_toe_polish";
    EXPECT_EQ(fillOf(gameSprites, toes), bottle) << toes;
}

} // namespace
