// The make-up table on the fixture level: items placed at one of their places, asked for in the
// icon's order and found by presses that go through the UI manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/minigames/zel_minigame_makeup.h"
#include "zel_minigame_fixture.h"

namespace {

using namespace zeltest;

// Plays make-up records by name on the fixture, advances them in frames and presses widgets worked
// out from the game's own item list and order, so no test depends on where an item was drawn. The
// records and sprites come from AddFixtureData, the two small panels from SetUp, and the random
// seed is set before a game starts because places and order are drawn from it. Before a game that
// checks its pay, coinsSeen is moved to the end of the coin queue, so that Coins() is compared
// with that game's award alone.
const char* const kTwoItemsPanel = R"(Panel = { Name = "mk_two", Pos = { 0, 0 }, Size = { 0.6, 0.64 }, ClickThru = true,
  Children = {
    { Name = "item1", Pos = { 0.05, 0.1 }, Size = { 0.08, 0.1 }, ClickThru = true },
    { Name = "item1a", Pos = { 0.3, 0.1 }, Size = { 0.08, 0.1 }, ClickThru = true },
    { Name = "item2", Pos = { 0.05, 0.4 }, Size = { 0.08, 0.1 }, ClickThru = true },
    { Name = "item_icon", Pos = { 0.45, 0.0 }, Size = { 0.08, 0.1 }, ClickThru = true },
} })";

// Items 2 and 3 are there but no item1, so the refused start comes from the gap at the first
// number and not from an empty panel.
const char* const kNoFirstItemPanel = R"(Panel = { Name = "mk_none", Pos = { 0, 0 }, Size = { 0.6, 0.64 }, ClickThru = true,
  Children = {
    { Name = "item2", Pos = { 0.05, 0.1 }, Size = { 0.08, 0.1 }, ClickThru = true },
    { Name = "item3", Pos = { 0.3, 0.1 }, Size = { 0.08, 0.1 }, ClickThru = true },
} })";

class ZELMinigameMakeupTest : public ZELMinigameFixture {
public:
    void AddFixtureData(MinigameFixtureData& data) override
    {
        // Only mg_makeup is listed here. The records below also name mk_two and mk_none, which
        // SetUp writes from the strings above.
        data.panels.push_back("mg_makeup");
        // Each short record bends one parameter: k_two asks for five items on a panel of two,
        // k_nofind leaves ItemsToFind out, k_p9 and k_p0 lie outside the accepted range, and k_p32
        // gives the entry twice. Rewards and timeouts of the first two records are repeated in
        // kMakeupRows and must change together with it.
        data.games += R"(
  { Name = "k_make_easy", Type = "makeup", UIPanel = "mg_makeup", Timeout = 35, RewardScore = 90,
    Parameters = "AssetPrefix[k], ItemsToFind[3], CanSkip, AutoClose, PauseLevel" },
  { Name = "k_make_hard", Type = "makeup", UIPanel = "mg_makeup", Timeout = 25, RewardScore = 130,
    Parameters = "AssetPrefix[k], ItemsToFind[5], CanSkip, AutoClose, PauseLevel" },
  { Name = "k_two", Type = "makeup", UIPanel = "mk_two", Timeout = 30, Parameters = "AssetPrefix[k], ItemsToFind[5]" },
  { Name = "k_none", Type = "makeup", UIPanel = "mk_none", Timeout = 30, Parameters = "ItemsToFind[2]" },
  { Name = "k_nofind", Type = "makeup", UIPanel = "mk_two", Timeout = 30, RewardScore = 60, Parameters = "AssetPrefix[k]" },
  { Name = "k_p9", Type = "makeup", UIPanel = "mg_makeup", Parameters = "ItemsToFind[9]" },
  { Name = "k_p0", Type = "makeup", UIPanel = "mg_makeup", Parameters = "ItemsToFind[0]" },
  { Name = "k_p32", Type = "makeup", UIPanel = "mg_makeup", Parameters = "ItemsToFind[3], ItemsToFind[2]" },
)";
        // The icon name is the asset prefix, the item number in two digits and a suffix: prefix k
        // and item 1 give k_item01_icon. Two icons are enough for the records on mk_two, which
        // holds items 1 and 2.
        data.sprites += R"(
  { Name = "mg_checkmark", ImageFile = "mgt/mg_checkmark.png", SpriteC = 1, Width = 48, Height = 48 },
  { Name = "k_item01_icon", ImageFile = "mgt/k_item01_icon.png", SpriteC = 1, Width = 64, Height = 64 },
  { Name = "k_item02_icon", ImageFile = "mgt/k_item02_icon.png", SpriteC = 1, Width = 64, Height = 64 },
)";
    }

    void SetUp() override
    {
        ZELMinigameFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        WriteData("ui/mk_two.ui", kTwoItemsPanel);
        WriteData("ui/mk_none.ui", kNoFirstItemPanel);
        // A fixed seed makes the drawn places and order the same on every run. A test that wants
        // other draws seeds again before it calls Play.
        num::SeedRand15(11);
    }

    static math::Vec2 MakeupCentre(const ui::UIWidget* widget)
    {
        // Half the size is added to the top left corner: a widget at (0.2, 0.1) sized (0.08, 0.1)
        // is pressed at (0.24, 0.15).
        return widget->GetScreenPosition() + widget->GetSize() * 0.5f;
    }
    void Click(const math::Vec2& at)
    {
        Press(at);
        Release(at);
    }
    // A press on the item asked for now.
    void PickCurrent(const ZELMinigameMakeup& game)
    {
        // The order holds indices into GetItems(), not item numbers, and its front is the item
        // asked for; a find moves the next one to the front. The order must not be empty, so this
        // cannot be used on k_nofind.
        Click(MakeupCentre(ZELMinigameMakeup::ItemWidget(game.GetItems()[game.GetOrder().front()])));
    }
    // A visible item that is not asked for now.
    static const ui::UIWidget* WrongItem(const ZELMinigameMakeup& game)
    {
        // Gives the first item whose index is not at the front of the order: index 1 when item 0
        // is asked for, otherwise index 0. With a single item that is itself asked for the result
        // is null, so the caller asserts on it.
        for (size_t i = 0; i < game.GetItems().size(); ++i) {
            if (i != game.GetOrder().front()) return ZELMinigameMakeup::ItemWidget(game.GetItems()[i]);
        }
        return nullptr;
    }
};

struct MakeupRow {
    const char* name;
    size_t toFind;
    int32_t reward;
    int32_t timeout;
};
// The numbers are those of the records in AddFixtureData: items to find, RewardScore and Timeout
// in seconds.
const MakeupRow kMakeupRows[] = {{"k_make_easy", 3, 90, 35}, {"k_make_hard", 5, 130, 25}};

TEST_F(ZELMinigameMakeupTest, FindingTheAskedItemsQuicklyAwardsTheWholeRewardAndAPatienceHeart)
{
    for (const MakeupRow& row : kMakeupRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        // Puts every row at the same patience before the game. The count is read after this call,
        // as the award is measured against it.
        group->TwoHeartsLeft();
        const int32_t heartsBefore = group->GetPatienceHearts();
        // The cast gives null both when no game was started and when the record made another kind
        // of game, so one assert covers the two.
        auto* game = dynamic_cast<ZELMinigameMakeup*>(Play(row.name, cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        // The demo table's six cosmetics, each shown at exactly one of its places.
        ASSERT_EQ(game->GetItems().size(), 6u);
        for (const auto& item : game->GetItems()) {
            SCOPED_TRACE(item.number);
            int32_t shown = 0;
            // Tries item1, item1a and item1b for item 1. An item may have fewer places than three,
            // hence the null check before a place is counted.
            for (const char* suffix : {"", "a", "b"}) {
                const ui::UIWidget* place = game->GetPanel()->FindChild("item" + std::to_string(item.number) + suffix);
                if (place && place->IsVisible()) ++shown;
            }
            EXPECT_EQ(shown, 1);
            // The item must point at the place that is shown, because the presses below are aimed
            // at this widget.
            EXPECT_TRUE(ZELMinigameMakeup::ItemWidget(item)->IsVisible());
        }
        ASSERT_EQ(game->GetOrder().size(), row.toFind);
        Tick(5);
        for (size_t i = 0; i < row.toFind; ++i) {
            EXPECT_FALSE(game->IsFinished());
            // Kept before the press, since the find takes this index off the front and the found
            // flag has to be read from the same item.
            const size_t asked = game->GetOrder().front();
            PickCurrent(*game);
            EXPECT_TRUE(game->GetItems()[asked].found);
            Tick(1);
        }
        EXPECT_TRUE(game->IsFinished());
        Tick(1);
        EXPECT_TRUE(game->IsAwarded());
        // Only about a third of a second of the 35 or 25 has been played, so all three hearts are
        // left and the whole reward is due.
        EXPECT_EQ(game->GetHearts(), 3);
        EXPECT_EQ(Coins(), std::vector<int32_t>{row.reward});
        EXPECT_EQ(group->GetPatienceHearts(), heartsBefore + 1);
        // Four seconds are enough for AutoClose to shut the popup, and closing it also lifts the
        // pause that PauseLevel put on the level.
        Tick(120);
        EXPECT_FALSE(game->IsActive());
        EXPECT_FALSE(Level().IsPaused());
    }
}

TEST_F(ZELMinigameMakeupTest, APressOnAnItemNotAskedForFindsNothingAndTheTimeOutAwardsNothing)
{
    for (const MakeupRow& row : kMakeupRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        auto* game = dynamic_cast<ZELMinigameMakeup*>(Play(row.name, cust));
        ASSERT_NE(game, nullptr);
        Tick(5);
        const ui::UIWidget* wrong = WrongItem(*game);
        ASSERT_NE(wrong, nullptr);
        Click(MakeupCentre(wrong));
        // A wrong press leaves the order at its full length, so the same item is still asked for
        // and nothing is marked found.
        EXPECT_EQ(game->GetOrder().size(), row.toFind);
        for (const auto& item : game->GetItems()) EXPECT_FALSE(item.found);
        EXPECT_FALSE(game->IsFinished());

        // Runs one second past the record's timeout. The macro ends the test when the helper fails
        // fatally, which by itself would only leave the helper.
        ASSERT_NO_FATAL_FAILURE(TimeOutAndExpectNoAward(*game, row.timeout + 1));
    }
}

TEST_F(ZELMinigameMakeupTest, SkipClosesTheTableWithoutAward)
{
    for (const MakeupRow& row : kMakeupRows) {
        SCOPED_TRACE(row.name);
        coinsSeen = controller->GetCoinQueue().size();
        auto* game = dynamic_cast<ZELMinigameMakeup*>(Play(row.name, cust));
        ASSERT_NE(game, nullptr);
        Tick(5);
        // One item is found first, so that a game skipped halfway is seen to pay nothing for what
        // was done.
        PickCurrent(*game);
        ASSERT_NO_FATAL_FAILURE(SkipAndExpectNoAward(*game));
    }
}

TEST_F(ZELMinigameMakeupTest, TwoPlacesForTheFirstItemShowOneAndOnlyTwoItemsCanBeAsked)
{
    // Several seeds vary the draw between item1 and item1a; the checks below hold whichever of the
    // two comes up.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        num::SeedRand15(seed);
        auto* game = dynamic_cast<ZELMinigameMakeup*>(Play("k_two", cust));
        ASSERT_NE(game, nullptr) << testsupport::LogCapture::Text();
        ASSERT_EQ(game->GetItems().size(), 2u);
        const ui::UIWidget* plain = game->GetPanel()->FindChild("item1");
        const ui::UIWidget* other = game->GetPanel()->FindChild("item1a");
        // Two booleans that differ mean exactly one of the places is visible.
        EXPECT_NE(plain->IsVisible(), other->IsVisible());
        EXPECT_EQ(ZELMinigameMakeup::ItemWidget(game->GetItems()[0]), plain->IsVisible() ? plain : other);
        EXPECT_TRUE(game->GetPanel()->FindChild("item2")->IsVisible());
        // Five asked for, two there.
        ASSERT_EQ(game->GetOrder().size(), 2u);
        // The entries are different indices, so the shortened order does not ask for one item
        // twice.
        EXPECT_NE(game->GetOrder()[0], game->GetOrder()[1]);
        Tick(5);
        PickCurrent(*game);
        EXPECT_FALSE(game->IsFinished());
        PickCurrent(*game);
        EXPECT_TRUE(game->IsFinished());
        // k_two has no AutoClose, so the game is ended by hand before the next seed starts
        // another.
        game->Finish();
    }
}

TEST_F(ZELMinigameMakeupTest, APanelWithoutTheFirstItemStopsTheStart)
{
    // Start is called directly here instead of through Play, so that its refusal can be checked:
    // setting the game up succeeds, and only the start fails.
    ASSERT_TRUE(Level().StartMinigame("k_none", cust));
    EXPECT_FALSE(Level().GetMinigame()->Start());
    EXPECT_TRUE(testsupport::LogCapture::Contains("[MSG_BADDATA]")) << testsupport::LogCapture::Text();
}

TEST_F(ZELMinigameMakeupTest, WithoutItemsToFindTheFirstPressOnTheTableFinishes)
{
    coinsSeen = controller->GetCoinQueue().size();
    auto* game = dynamic_cast<ZELMinigameMakeup*>(Play("k_nofind", cust));
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->GetOrder().empty());
    Tick(5);
    EXPECT_FALSE(game->IsIconShown());
    const ui::UIWidget* area = game->GetPlayArea();
    // The order is empty and gives no item to aim at, so the point is taken from the play area
    // itself, just inside its lower left corner.
    Click(area->GetScreenPosition() + math::Vec2(0.01f, area->GetSize().y - 0.01f));
    EXPECT_TRUE(game->IsFinished());
    Tick(1);
    EXPECT_EQ(Coins(), std::vector<int32_t>{60});
}

TEST_F(ZELMinigameMakeupTest, TheIconFadesInWithTheAskedItemAndAPressWhileItFadesCounts)
{
    auto* game = dynamic_cast<ZELMinigameMakeup*>(Play("k_two", cust));
    ASSERT_NE(game, nullptr);
    ui::UIWidget* icon = game->GetIcon();
    ASSERT_NE(icon, nullptr);
    // Reads the front of the order at each call, so after a find the same lambda names the next
    // item's icon. It needs an order that is not empty.
    const auto iconOf = [&game]() {
        char name[32];
        std::snprintf(name, sizeof(name), "k_item%02i_icon",
                      static_cast<int>(game->GetItems()[game->GetOrder().front()].number));
        return std::string(name);
    };
    Tick(1);
    EXPECT_TRUE(game->IsIconShown());
    EXPECT_EQ(icon->GetSprite(ui::UIWidget::kStateOff).name, iconOf());
    EXPECT_EQ(icon->GetSprite(ui::UIWidget::kStateClick).name, iconOf());
    // The icon gains four units of alpha a second: one frame of 1/30 second gives about 0.133,
    // which the next check expects as 34 in the top byte of the colour.
    EXPECT_NEAR(game->GetIconAlpha(), 4.0f * kFrame, 1e-5f);
    EXPECT_EQ(icon->GetColor() >> 24, static_cast<uint32_t>(4.0f * kFrame * 255.0f + 0.5f));
    // The three colour bytes stay white, so the fade changes the alpha alone.
    EXPECT_EQ(icon->GetColor() & 0x00FFFFFFu, 0x00FFFFFFu);

    // Found before the icon is whole: the next one starts from nothing.
    const size_t first = game->GetOrder().front();
    PickCurrent(*game);
    EXPECT_TRUE(game->GetItems()[first].found);
    EXPECT_FALSE(game->IsIconShown());
    EXPECT_EQ(game->GetIconAlpha(), 0.0f);
    Tick(1);
    EXPECT_EQ(icon->GetSprite(ui::UIWidget::kStateOff).name, iconOf());
    Tick(30);
    // A second at this speed would add about 4, so the exact 1.0 shows that the alpha is held at
    // its upper end.
    EXPECT_EQ(game->GetIconAlpha(), 1.0f);
    EXPECT_EQ(icon->GetColor(), 0xFFFFFFFFu);
    // The checkmark over the found item grew at twice a second and stops whole.
    EXPECT_EQ(game->GetItems()[first].growth, 1.0f);
}

TEST_F(ZELMinigameMakeupTest, ItemsToFindIsClampedAndTheLastEntryWins)
{
    const struct {
        // Nine is cut to 5 and zero raised to 1, while 3 followed by 2 gives 2. The panel has six
        // items, so the 5 is the parameter's own limit and not a shortage of items.
        const char* name;
        size_t order;
    } rows[] = {{"k_p9", 5}, {"k_p0", 1}, {"k_p32", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* game = dynamic_cast<ZELMinigameMakeup*>(Play(row.name, cust));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetOrder().size(), row.order);
    }
}

} // namespace
