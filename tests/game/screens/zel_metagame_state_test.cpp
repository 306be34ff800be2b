// The metagame room: hidden items lighting up under the pointer, picking one and its price,
// buying (and refusing to buy on credit), the purchase kept across visits and through the saved
// achievements, the radio's look and music, the frames and the diamond counter, and the ways
// back to the map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "game/rules/zel_data.h"
#include "game/screens/zel_metagame_state.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "gameflow/screens/achievement_data.h"
#include "gameflow/screens/achievements.h"
#include "platform/key_codes.h"
#include "zel_room_fixture.h"

// Named, so these helpers never meet another file's in a shared compile batch.
namespace zelmetagamestatetest {

// The order here fixes the indices the tests use: Item(0) is the radio at 3 diamonds, Item(1) the
// vase at 5. The vase has no LayerActive on purpose, so that one piece covers switching without an
// "on" look. The arithmetic in the tests rests on these prices.
constexpr const char* kItems = R"(Metagame = {
    { Name = "meta_01", LayerHidden = "radio_hidden", LayerRevealed = "radio_off", LayerActive = "radio_on", Price = 3 },
    { Name = "vase", LayerHidden = "vase_hidden", LayerRevealed = "vase", Price = 5 },
})";

// Every piece's looks at one place: the radio at (100, 100), the vase at (500, 100), 100 pixels square.
constexpr const char* kRoomFile = R"(Layers = {
    { Name = "wall", Image = "wall.png", LayerID = 9, X = 0, Y = 0, Width = 1366, Height = 768 },
    { Name = "radio_hidden", Image = "r0.png", X = 100, Y = 100, Width = 100, Height = 100 },
    { Name = "radio_off", Image = "r1.png", X = 100, Y = 100, Width = 100, Height = 100 },
    { Name = "radio_on", Image = "r2.png", X = 100, Y = 100, Width = 100, Height = 100 },
    { Name = "vase_hidden", Image = "v0.png", X = 500, Y = 100, Width = 100, Height = 100 },
    { Name = "vase", Image = "v1.png", X = 500, Y = 100, Width = 100, Height = 100 },
})";

// The buy frame lies at the bottom: (0.25, 0.8) to (0.75, 1.0).
constexpr const char* kPanel = R"(Panel = { Name = "metagame", Pos = { 0, 0 }, Size = { 1, 1 }, ClickThru = true, Children = {
    { Name = "diamonds_counter", Pos = { 0.8, 0.0 }, Size = { 0.1, 0.05 }, Text = "0", Localize = false },
    { Name = "back_btn", Pos = { 0.0, 0.9 }, Size = { 0.1, 0.1 } },
    { Name = "price_tag", Pos = { 0.4, 0.4 }, Size = { 0.1, 0.1 } },
    { Name = "desc_frame", Pos = { 0.25, 0.8 }, Size = { 0.5, 0.2 } },
    { Name = "buy_frame", Pos = { 0.25, 0.8 }, Size = { 0.5, 0.2 }, Children = {
        { Name = "diamond_price", Pos = { 0, 0 }, Size = { 0.1, 0.05 }, Text = "", Localize = false },
        { Name = "buy_btn", Pos = { 0.2, 0.05 }, Size = { 0.1, 0.05 } },
    } },
} })";

// Points are fractions of the screen, taken from the pieces' middles over the 1366 by 768 wall:
// the radio spans 100 to 200 pixels both ways, so 150 / 1366 is about 0.11 and 150 / 768 about
// 0.195.
const math::Vec2 kRadio(150.0f / 1366.0f, 150.0f / 768.0f);
const math::Vec2 kVase(550.0f / 1366.0f, 150.0f / 768.0f);
// About pixel (1229, 384): on the wall layer, but outside both pieces and above the buy frame.
const math::Vec2 kWall(0.9f, 0.5f);
// Inside the buy frame only once it has risen to y = 0.8, and left of its button, so a click here
// meets the frame and nothing that buys.
const math::Vec2 kOnBuyFrame(0.3f, 0.95f);

// Registered as "map", it counts its entries, which is how the tests see that the room has led
// back there.
class MapStandIn : public gameflow::GameState {
public:
    bool OnEnter() override
    {
        ++entered;
        return gameflow::GameState::OnEnter();
    }
    bool Render() override { return true; }
    void Setup() override {}
    int entered = 0;
};

// Replaces the state's three links to the rest of the game, so a test chooses the achievements and
// the cheat flag and reads back which music was asked for. The achievements pointer is borrowed;
// null plays a game without an achievement system.
class TestMetagameState : public ZELMetagameState {
public:
    gameflow::Achievements* achievements = nullptr;
    bool cheats = false;
    // Names in the order they were requested. Entering adds "main_theme", so tests of later music
    // clear the list first.
    std::vector<std::string> music;

protected:
    gameflow::Achievements* GetAchievementSystem() override { return achievements; }
    bool AreCheatsOn() override { return cheats; }
    void PlayMusic(const std::string& name) override { music.push_back(name); }
};

class MetagameTest : public zelroomtest::RoomTest {
protected:
    void SetUp() override
    {
        RoomTest::SetUp();
        WriteData(ZELMetagameData::kFile, kItems);
        // The table is a process-wide singleton, so writing the file is not enough: it has to be
        // loaded again, and before the room is entered.
        ZELMetagameData::Get().Load();
        WriteData(ZELMetagameState::kRoomFile, kRoomFile);
        WritePanel("metagame", kPanel);
        Flow().Reset();
        // Both states are handed to the flow manager and not deleted here; the raw pointers are
        // kept only for looking in.
        map = new MapStandIn;
        Flow().AddTransitionState("map", map);
        state = new TestMetagameState;
        Flow().AddTransitionState("metagame", state);
        achievements = std::make_unique<gameflow::Achievements>(&data, &triggers);
        state->achievements = achievements.get();
    }
    void TearDown() override
    {
        // Covers tests that end with the room still open, including those cut short by a failed
        // assertion. It runs while the achievements and the flow's states still exist.
        if (entered) state->OnExit();
        Flow().Reset();
        // Empties the shared table, so that the radio and the vase do not leak into whichever test
        // runs next in this process.
        WriteData(ZELMetagameData::kFile, "Metagame = {}");
        ZELMetagameData::Get().Load();
        RoomTest::TearDown();
    }
    static gameflow::GameFlowManager& Flow() { return gameflow::GameFlowManager::Instance(); }

    void Enter(int32_t diamonds)
    {
        // The counter is set before entry because the state takes its diamonds from it as it
        // enters.
        achievements->SetCounter(ZELMetagameState::kDiamondCounter, diamonds);
        ASSERT_TRUE(state->OnEnter());
        // Reached only when OnEnter succeeded, so TearDown does not exit a room that never opened.
        entered = true;
    }
    void Exit()
    {
        state->OnExit();
        entered = false;
    }
    // Needs an entered room and a layer named in kRoomFile: neither the room nor the found item is
    // checked for null.
    bool Visible(const std::string& layer) const { return state->GetRoom()->FindItem(layer)->visible; }
    ui::UIWidget* W(const char* name) const { return Widget("metagame", name); }
    // The reference points into the state's own list, which Exit empties, so it must not be held
    // across visits.
    const ZELMetagameState::Item& Item(size_t index) const { return state->GetItems().at(index); }
    // Buys the piece at that point by its buy button.
    void Buy(const math::Vec2& at)
    {
        // Picking comes first, as the button buys the selected piece. The event then goes straight
        // to the widget, so the buy frame need not have risen into view.
        state->ClickAt(at);
        ASSERT_TRUE(W("buy_btn")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    }

    // The achievements are built over data and triggers. Members are destroyed in reverse order,
    // so these two must stay declared before it.
    gameflow::AchievementData data;
    gameflow::AchievementTriggerData triggers;
    std::unique_ptr<gameflow::Achievements> achievements;
    MapStandIn* map = nullptr;
    TestMetagameState* state = nullptr;
    bool entered = false;
};

TEST_F(MetagameTest, EntryShowsEachPieceInItsLookAndTheDiamonds)
{
    Enter(7);
    EXPECT_EQ(state->music, (std::vector<std::string>{"main_theme"}));
    ASSERT_EQ(state->GetItems().size(), 2u);
    EXPECT_FALSE(Item(0).revealed);
    EXPECT_TRUE(Visible("radio_hidden"));
    EXPECT_FALSE(Visible("radio_off"));
    EXPECT_FALSE(Visible("radio_on"));
    EXPECT_EQ(state->GetDiamonds(), 7);
    EXPECT_EQ(Text("metagame", "diamonds_counter"), "7");
    EXPECT_FALSE(W("price_tag")->IsVisible());
    // The buy frame waits below the screen; the description frame is up.
    EXPECT_FLOAT_EQ(W("buy_frame")->GetScreenPosition().y, ZELMetagameState::kHiddenFrameY);
    EXPECT_FLOAT_EQ(W("desc_frame")->GetScreenPosition().y, 0.8f);
}

TEST_F(MetagameTest, OnlyHiddenPiecesLightUpUnderThePointer)
{
    Enter(3);
    state->PointAt(kRadio);
    EXPECT_TRUE(state->GetRoom()->FindItem("radio_hidden")->selected);
    state->PointAt(kWall);
    EXPECT_FALSE(state->GetRoom()->FindItem("radio_hidden")->selected);
    EXPECT_FALSE(state->GetRoom()->FindItem("wall")->selected) << "not for sale";
    Buy(kRadio);
    ASSERT_TRUE(Item(0).revealed);
    state->PointAt(kRadio);
    EXPECT_FALSE(state->GetRoom()->FindItem("radio_off")->selected) << "bought already";
}

TEST_F(MetagameTest, PickingAPieceShowsItsPriceAndTheBuyFrame)
{
    // Four diamonds lie between the two prices, so one visit shows both an unaffordable pick and
    // an affordable one.
    Enter(4);
    state->ClickAt(kVase);
    ASSERT_EQ(state->GetSelected(), &Item(1));
    EXPECT_TRUE(state->GetRoom()->FindItem("vase_hidden")->pulsing);
    EXPECT_EQ(Text("metagame", "diamond_price"), "5");
    EXPECT_FALSE(W("buy_btn")->IsActive()) << "4 diamonds do not buy a 5-diamond vase";
    state->ClickAt(kRadio);
    EXPECT_EQ(state->GetSelected(), &Item(0));
    EXPECT_EQ(Text("metagame", "diamond_price"), "3");
    EXPECT_TRUE(W("buy_btn")->IsActive());

    // The frames trade places at 1.2 screen heights a second.
    state->Update(0.1f);
    // One step is 1.2 * 0.1 = 0.12: the buy frame rises from 1.01 to 0.89 while the description
    // frame sinks from 0.8 to 0.92.
    EXPECT_NEAR(W("buy_frame")->GetScreenPosition().y, 1.01f - 0.12f, 1e-5f);
    EXPECT_NEAR(W("desc_frame")->GetScreenPosition().y, 0.92f, 1e-5f);
    // A full second would carry the frames 1.2 further with only 0.09 left to go, so this checks
    // that they stop at their ends.
    state->Update(1.0f);
    EXPECT_FLOAT_EQ(W("buy_frame")->GetScreenPosition().y, 0.8f);
    EXPECT_FLOAT_EQ(W("desc_frame")->GetScreenPosition().y, 1.01f);

    // A click on the frame keeps the pick; one on nothing clears it.
    state->ClickAt(kOnBuyFrame);
    EXPECT_EQ(state->GetSelected(), &Item(0));
    // This point is on the wall layer too, which is not for sale and so counts as nothing.
    state->ClickAt(math::Vec2(0.95f, 0.5f));
    EXPECT_EQ(state->GetSelected(), nullptr);
    EXPECT_FALSE(state->GetRoom()->FindItem("radio_hidden")->pulsing);
}

TEST_F(MetagameTest, BuyingAtExactlyThePriceRevealsWithAFlashAndRecordsIt)
{
    // The boundary case: 3 diamonds for a price of 3 must be enough and leave exactly 0.
    Enter(3);
    Buy(kRadio);
    EXPECT_TRUE(Item(0).revealed);
    EXPECT_FALSE(Item(0).active);
    EXPECT_EQ(state->GetDiamonds(), 0);
    EXPECT_FALSE(Visible("radio_hidden"));
    EXPECT_TRUE(Visible("radio_off"));
    EXPECT_FALSE(Visible("radio_on"));
    const ZELRoomItem& shown = *state->GetRoom()->FindItem("radio_off");
    EXPECT_TRUE(shown.flashing);
    EXPECT_FLOAT_EQ(shown.flashTimer.duration, 5.0f);
    EXPECT_EQ(state->GetSelected(), nullptr);
    EXPECT_FALSE(state->GetRoom()->FindItem("radio_hidden")->pulsing);
    // The keyword is built from the piece's Name, not from a layer name, so renaming a piece would
    // lose its recorded purchase.
    EXPECT_TRUE(achievements->HasKeyword("meta_01_item_revealed"));
    EXPECT_EQ(achievements->GetCounter("metagame_diamonds"), 0);
    EXPECT_EQ(achievements->GetCounter("meta_bought"), 1);
    // The counter runs down: at least 12 a second, four times the gap when that is more.
    state->Update(0.1f);
    // With a gap of 3, four times the gap is also 12 a second, so 0.1 s takes off 1.2 and leaves
    // 1.8. The text then reads "2", not the cut-off "1".
    EXPECT_NEAR(state->GetShownDiamonds(), 3.0f - 1.2f, 1e-5f);
    EXPECT_EQ(Text("metagame", "diamonds_counter"), "2");
    for (int i = 0; i < 20; ++i) state->Update(0.1f);
    EXPECT_EQ(Text("metagame", "diamonds_counter"), "0");
}

// Ten frames a second (a busy machine) move the count by 1.2 a frame near its end.
TEST_F(MetagameTest, TheDiamondCounterComesToRestOnTheCountAtAnySlowFrameRate)
{
    Enter(3);
    Buy(kRadio);
    // The count goes 3, 1.8, 0.6, and the next step of 1.2 would overshoot to -0.6, so it has to
    // be held at 0.
    for (int i = 0; i < 10; ++i) state->Update(0.1f);
    // Several frames are checked in a row because a count swinging around 0 could happen to be
    // right on a single one.
    for (int i = 0; i < 3; ++i) {
        state->Update(0.1f);
        EXPECT_FLOAT_EQ(state->GetShownDiamonds(), 0.0f);
        EXPECT_EQ(Text("metagame", "diamonds_counter"), "0");
    }
    // Counting up comes to rest as well.
    state->OnCheatDiamonds();
    // The gap of 5 gives 20 a second, or 6 in a 0.3 s frame, so the very first step would pass 5
    // if it were not held there.
    for (int i = 0; i < 10; ++i) state->Update(0.3f);
    EXPECT_FLOAT_EQ(state->GetShownDiamonds(), 5.0f);
    EXPECT_EQ(Text("metagame", "diamonds_counter"), "5");
}

TEST_F(MetagameTest, NothingIsBoughtOnCredit)
{
    Enter(4);
    state->ClickAt(kVase);
    // The button is inactive, but a buy that gets through anyway must not spend what is not there.
    ASSERT_TRUE(W("buy_btn")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    // Called directly as well, so the refusal is shown to lie in the purchase itself and not only
    // in the button's state.
    state->OnBuy();
    EXPECT_FALSE(Item(1).revealed);
    EXPECT_EQ(state->GetDiamonds(), 4);
    EXPECT_FALSE(achievements->HasKeyword("vase_item_revealed"));
    EXPECT_EQ(achievements->GetCounter("meta_bought"), 0);
    EXPECT_TRUE(Visible("vase_hidden"));
    // Without a pick the button does nothing either.
    state->ClickAt(kWall);
    // The click on the wall has cleared the pick, so this runs with no selected piece.
    state->OnBuy();
    EXPECT_EQ(state->GetDiamonds(), 4);
}

// The buy button stays off while the diamonds fall short; a click on it tells the price and
// where diamonds come from rather than nothing.
TEST_F(MetagameTest, AClickOnTheBuyButtonWithTooFewDiamondsSaysWhatIsMissing)
{
    struct Prompts : app::GameFlowService {
        std::vector<std::string> shown;
        void StartPrompt(const std::string& title, const std::string& text, const std::string& button,
                         const std::string& param) override
        {
            // Joins the four arguments into one string, so a single comparison checks them and,
            // through the list's size, the number of prompts.
            shown.push_back(title + "|" + text + "[" + param + "]|" + button);
        }
    } prompts;
    app::GameFlowService& before = app::GetGameFlow();
    app::SetGameFlow(&prompts);
    Enter(4);
    state->ClickAt(kVase);
    // Gives the buy frame time to rise: 0.21 at 1.2 a second takes 0.175 s. Before that the button
    // is still below the screen.
    state->Update(1.0f);
    ui::UIWidget* buy = W("buy_btn");
    ASSERT_FALSE(buy->IsActive());
    // Taken after the rise, because the button moves with its frame.
    const math::Vec2 onBuy = buy->GetScreenPosition() + buy->GetSize() * 0.5f;
    state->ClickAt(onBuy);
    EXPECT_EQ(prompts.shown,
              (std::vector<std::string>{"METAGAME_DIAMONDS_TXT|METAGAME_NEED_DIAMONDS_TXT[5]|OK_TXT"}));
    EXPECT_EQ(state->GetSelected(), &Item(1));
    EXPECT_FALSE(Item(1).revealed);
    // With enough diamonds the button buys and says nothing.
    state->ClickAt(kRadio);
    // The same point still hits the button: changing the pick leaves the frame up.
    state->ClickAt(onBuy);
    EXPECT_EQ(prompts.shown.size(), 1u);
    // The recorder lives on this test's stack, so the earlier service must be back before it goes.
    app::SetGameFlow(&before);
}

// The prompt names the price in the number it has: one diamond is singular, more are plural.
TEST_F(MetagameTest, ThePromptForAPriceOfOneDiamondReadsInTheSingular)
{
    WriteData(ZELMetagameData::kFile, R"(Metagame = {
    { Name = "meta_01", LayerHidden = "radio_hidden", LayerRevealed = "radio_off", LayerActive = "radio_on", Price = 1 },
    { Name = "vase", LayerHidden = "vase_hidden", LayerRevealed = "vase", Price = 2 },
})");
    // Replaces the table SetUp loaded. It must precede Enter, as the pieces are taken up on entry.
    ZELMetagameData::Get().Load();
    struct Prompts : app::GameFlowService {
        std::vector<std::string> shown;
        void StartPrompt(const std::string&, const std::string& text, const std::string&,
                         const std::string& param) override
        {
            shown.push_back(text + "[" + param + "]");
        }
    } prompts;
    app::GameFlowService& before = app::GetGameFlow();
    app::SetGameFlow(&prompts);
    // With no diamonds at all, even the price of 1 falls short, so both pieces lead to the prompt.
    Enter(0);
    struct Case {
        math::Vec2 piece;
        const char* prompt;
    };
    for (const Case& c : {Case{kRadio, "METAGAME_NEED_DIAMOND_TXT[1]"}, Case{kVase, "METAGAME_NEED_DIAMONDS_TXT[2]"}}) {
        // Cleared for each piece, so the comparison below sees that piece's prompt alone.
        prompts.shown.clear();
        state->ClickAt(c.piece);
        state->Update(1.0f);
        ui::UIWidget* buy = W("buy_btn");
        state->ClickAt(buy->GetScreenPosition() + buy->GetSize() * 0.5f);
        EXPECT_EQ(prompts.shown, std::vector<std::string>{c.prompt});
    }
    app::SetGameFlow(&before);
}

TEST_F(MetagameTest, APurchaseStaysAcrossVisitsAndThroughTheSavedAchievements)
{
    Enter(8);
    Buy(kVase);
    Exit();
    EXPECT_EQ(state->GetRoom(), nullptr);
    EXPECT_TRUE(state->GetItems().empty());
    // Passes back the count the purchase stored, 8 - 5 = 3, so Enter's write to the counter
    // changes nothing.
    Enter(achievements->GetCounter("metagame_diamonds"));
    EXPECT_TRUE(Item(1).revealed);
    EXPECT_FALSE(Item(0).revealed);
    EXPECT_TRUE(Visible("vase"));
    EXPECT_FALSE(Visible("vase_hidden"));
    EXPECT_EQ(state->GetDiamonds(), 3);
    Exit();

    // Written out with the profile and read into a fresh system, as a new run of the game would.
    std::string saved;
    ASSERT_TRUE(achievements->ExportToString(saved, 0, true));
    auto reloaded = std::make_unique<gameflow::Achievements>(&data, &triggers);
    ASSERT_TRUE(reloaded->ImportFromString(saved, 0, true));
    state->achievements = reloaded.get();
    // OnEnter is called directly because Enter would set the counter on the fixture's
    // achievements, not on the reloaded ones. The 3 diamonds must come from the saved text.
    ASSERT_TRUE(state->OnEnter());
    entered = true;
    EXPECT_TRUE(Item(1).revealed);
    EXPECT_EQ(state->GetDiamonds(), 3);
    Exit();
    // The reloaded achievements die with this test, so the room is left first and the state is
    // then pointed back at the fixture's.
    state->achievements = achievements.get();
}

TEST_F(MetagameTest, TheRadioSwitchesItsLookAndTheMusic)
{
    Enter(3);
    Buy(kRadio);
    state->music.clear();
    state->ClickAt(kRadio);
    EXPECT_TRUE(Item(0).active);
    EXPECT_TRUE(Visible("radio_on"));
    EXPECT_FALSE(Visible("radio_off"));
    state->ClickAt(kRadio);
    EXPECT_FALSE(Item(0).active);
    EXPECT_TRUE(Visible("radio_off"));
    EXPECT_FALSE(Visible("radio_on"));
    // Switching on asks for "let_you_go" and switching off brings "main_theme" back, one request
    // per click.
    EXPECT_EQ(state->music, (std::vector<std::string>{"let_you_go", "main_theme"}));
}

TEST_F(MetagameTest, APieceWithoutAnOnLookTogglesUnseenAndSilently)
{
    Enter(5);
    Buy(kVase);
    state->music.clear();
    state->ClickAt(kVase);
    // The flag flips even without an active layer; the revealed look has to stay up, or the vase
    // would vanish.
    EXPECT_TRUE(Item(1).active);
    EXPECT_TRUE(Visible("vase"));
    EXPECT_TRUE(state->music.empty());
}

TEST_F(MetagameTest, EscapeReturnsToTheMap)
{
    Enter(0);
    input::KeyState escape;
    escape.code = input::vk::Escape;
    escape.down = true;
    state->OnKeyDown(escape);
    EXPECT_EQ(map->entered, 1);
}

TEST_F(MetagameTest, TheBackButtonReturnsToTheMap)
{
    Enter(0);
    ASSERT_TRUE(W("back_btn")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_EQ(map->entered, 1);
}

TEST_F(MetagameTest, CheatDiamondsOnlyWithCheatsAndOnlyInTheStateUntilAPurchase)
{
    input::KeyState d;
    d.code = ZELMetagameState::kCheatKey;
    d.down = true;
    Enter(0);
    state->OnKeyDown(d);
    EXPECT_EQ(state->GetDiamonds(), 0);
    Exit();
    // Changed between visits, so the test does not depend on whether the state reads the flag on
    // entry or at the key press.
    state->cheats = true;
    Enter(0);
    state->OnKeyDown(d);
    EXPECT_EQ(state->GetDiamonds(), 5);
    // The diamond counter doubles as a cheat button and adds the same 5 as the key.
    ASSERT_TRUE(W("diamonds_counter")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_EQ(state->GetDiamonds(), 10);
    EXPECT_EQ(achievements->GetCounter("metagame_diamonds"), 0);
    Buy(kRadio);
    // A purchase stores the state's whole remaining count, 10 - 3 = 7, cheat diamonds included.
    EXPECT_EQ(achievements->GetCounter("metagame_diamonds"), 7);
}

TEST_F(MetagameTest, WithoutAchievementsThereAreNoDiamondsAndNoRecord)
{
    // Cleared before entry, so the whole visit runs on a null pointer, from reading the count to
    // the attempted purchase.
    state->achievements = nullptr;
    ASSERT_TRUE(state->OnEnter());
    entered = true;
    EXPECT_EQ(state->GetDiamonds(), 0);
    state->ClickAt(kRadio);
    EXPECT_FALSE(W("buy_btn")->IsActive());
    // With 0 diamonds against a price of 3, the direct call must refuse without reaching for the
    // absent achievements.
    state->OnBuy();
    EXPECT_FALSE(Item(0).revealed);
}

} // namespace zelmetagamestatetest
