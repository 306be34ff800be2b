// The level HUD: the counting score and its stars, the inventory slots with faded pickups,
// discards, the autoform bubble while paused, the clock's hands and a level without a panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hst/interface/hst_autoform_bubble.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst_answering_game_ui.h"
#include "hst_screen_fixture.h"
#include "scene/vfx/vfx_system.h"
#include "../../ui/sprite_fixture.h"

namespace {

using hsttest::HSTScreenTest;

// An effect that runs until it is stopped.
class HudTestEffect : public vfx::SFXType {
public:
    using SFXType::SFXType;
    void Update(float) override {}
    void Render(const math::Vec2&, float) override {}
};

// All four effects name the type "HUDTESTFX", which SetUp registers before it loads this table.
// Because that type does not end by itself, a test can ask IsPlaying by name at any time after the
// HUD has started an effect.
constexpr const char* kHudEffects = R"(SpecialFX = {
    { Name = "fx_achievestar", Type = "HUDTESTFX" },
    { Name = "fx_1star", Type = "HUDTESTFX" },
    { Name = "fx_3star", Type = "HUDTESTFX" },
    { Name = "fx_discard", Type = "HUDTESTFX" },
})";

// Builds one child entry with its trailing comma, so that calls can simply be strung together. The
// extra text lands inside the braces after Localize and has to bring its own leading comma.
std::string HudWidget(const std::string& name, float x, float y, const std::string& extra = {})
{
    return "{ Name = \"" + name + "\", Pos = { " + std::to_string(x) + ", " + std::to_string(y) +
           " }, Size = { 0.05, 0.05 }, Localize = false" + extra + " },";
}

// Assembles the whole HUD panel as text: the vertical bar with three sets of star markers, six
// slots with three autoform widgets each, and the single widgets. Tests look widgets up by these
// names, so a renamed entry shows up as a missing widget.
std::string HudPanel()
{
    std::string children = "{ Name = \"progress\", Type = \"progress\", ProgressType = \"vert\", Pos = { 0.9, 0.2 },"
                           " Size = { 0.05, 0.6 } },";
    for (int n = 1; n <= 3; ++n) {
        // The bar spans y from 0.2 to 0.8, and the markers sit along it at 0.65, 0.5 and 0.35, a
        // higher star standing further up.
        const float y = 0.8f - 0.15f * static_cast<float>(n);
        children += HudWidget("marker" + std::to_string(n), 0.9f, y);
        children += HudWidget("marker" + std::to_string(n) + "_counter", 0.95f, y);
        children += HudWidget("marker" + std::to_string(n) + "_bar", 0.9f, y);
    }
    for (int n = 1; n <= 6; ++n) {
        const float x = 0.1f * static_cast<float>(n);
        children += HudWidget("Slot" + std::to_string(n), x, 0.9f);
        for (int k = 1; k <= 3; ++k) {
            children += HudWidget("item" + std::to_string(n) + "_autoform" + std::to_string(k), x, 0.85f);
        }
    }
    children += HudWidget("LEVEL_NUMBER", 0.1f, 0.05f) + HudWidget("SCORE_NUMBER", 0.3f, 0.05f) +
                HudWidget("easteregg_found", 0.5f, 0.05f) + HudWidget("easteregg_notfound", 0.5f, 0.05f) +
                HudWidget("button_pause", 0.9f, 0.05f) + HudWidget("inventory_bg", 0.0f, 0.85f);
    return "Panel = { Name = \"gamescreen\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {" + children + "} }";
}

// Records the stars it is told of, then plays them as the HUD does.
class StarHud : public hst::HSTGameUI {
public:
    using HSTGameUI::HSTGameUI;
    // The number is recorded before the base class runs, so the list keeps the order of the calls
    // while the effects and markers still change as in the game.
    void OnStarReached(int32_t star) override
    {
        stars.push_back(star);
        HSTGameUI::OnStarReached(star);
    }
    std::vector<int32_t> stars;
};

// A controller that refuses to give up its items when told to.
class GrudgingController : public hst::HSTController {
public:
    using HSTController::HSTController;
    // The request is counted before the refusal is decided, so asked also grows for refused
    // discards. The inventory itself is reached only once refuse is false.
    bool RemoveInventoryItem(int32_t slot, hst::HSTObj* target) override
    {
        ++asked;
        return refuse ? false : HSTController::RemoveInventoryItem(slot, target);
    }
    bool refuse = true;
    int32_t asked = 0;
};

// Counts the bubble's ticks and draws.
class CountingBubble : public hst::HSTAutoFormBubble {
public:
    // Without its animations the bubble would finish at once.
    void Open(const num::HashedNameList&) override {}
    // Neither this nor Render calls the base class, so the counters are the only thing that
    // changes.
    void Tick(float) override { ++ticks; }
    void Render(const math::Vec2&, float) override { ++draws; }
    int32_t ticks = 0;
    int32_t draws = 0;
};

// The HUD gets its bubble through the configuration, so putting this one in place makes it create
// a CountingBubble, which is what allows the test's static_cast.
class BubbleConfig : public hst::HSTConfig {
public:
    hst::HSTAutoFormBubble* CreateAutoFormBubble() override { return new CountingBubble; }
};

// Gives each test a level on stage 7, five items with loadable pictures and a full HUD panel. The
// HUD itself is left to MakeHud, because a test may first have to change the stage logic, the
// controller, the configuration or the panel file.
class HSTGameUITest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // Item pictures that load, so the slots keep their names.
        Graphics::Destroy();
        Graphics::Create(std::make_unique<SpriteTestGraphics>());
        // The inherited pointer would otherwise still refer to the graphics object destroyed
        // above.
        graphics = nullptr;
        for (const char* picture : {"shampoo.png", "towel.png", "comb.png", "brush.png", "gel.png"}) {
            static_cast<SpriteTestGraphics*>(Graphics::GetInstance())->Add(picture, 32, 32);
        }
        WritePanel("gamescreen", HudPanel());
        dir.Write(hst::HSTItemData::kFile, R"(Items = {
            { Name = "shampoo", Sprite = "shampoo.png" },
            { Name = "towel", Sprite = "towel.png" },
            { Name = "comb", Sprite = "comb.png" },
            { Name = "brush", Sprite = "brush.png" },
            { Name = "gel", Sprite = "gel.png" },
        })");
        hst::HSTItemData::Instance().Load();
        vfx::VFXSystemFactory::Instance().Register(
            "HUDTESTFX", [](vfx::VFXSystemInfo* info, float scale) -> vfx::SFXType* { return new HudTestEffect(info, scale); });
        dir.Write(vfx::VFXSystemData::kFileName, kHudEffects);
        vfx::VFXSystemData::Instance().LoadData();
        // Effects left playing by an earlier test would make the IsPlaying checks answer for the
        // wrong HUD.
        vfx::VFXSystem::Instance().Reset();
        stage.Name = num::HashedName("salon_07");
        stage.Index = 7;
        // The level is handed the address of a fixture member, so later changes to stage, such as
        // its Logic, are made to the same object.
        level->SetStage(&stage);
    }
    void TearDown() override
    {
        // The HUD goes first, while the level, the effects and the item table it may use are still
        // there.
        level->SetGameUI(nullptr);
        vfx::VFXSystem::Instance().Reset();
        // The item table is shared by the whole process. Reloading it empty keeps these items out
        // of other tests, and it has to happen before the base class tears down.
        dir.Write(hst::HSTItemData::kFile, "Items = {}");
        hst::HSTItemData::Instance().Load();
        HSTScreenTest::TearDown();
    }
    // The star goals are set before the HUD is built, so it finds them from the start. The level
    // receives the raw pointer and the tests do not delete it; the reference is good until
    // TearDown sets the HUD to null.
    StarHud& MakeHud(int32_t s1, int32_t s2, int32_t s3)
    {
        level->SetStarGoal(1, s1);
        level->SetStarGoal(2, s2);
        level->SetStarGoal(3, s3);
        auto* hud = new StarHud(level.get());
        level->SetGameUI(hud);
        return *hud;
    }
    // Returns the table's own entry, so tests can compare items by address. The pointers hold
    // until the table is loaded again in TearDown.
    static const hst::HSTItemInfo* Item(const char* name) { return hst::HSTItemData::Instance().Find(num::HashedName(name)); }
    // What a slot shows: its picture, faded with "~", or "-" when hidden.
    static std::string Slot(int n)
    {
        // The panel declares "Slot1" while this asks for "slot1"; the lookup has to ignore case
        // for the two to meet.
        const ui::UIWidget* slot = Widget("gamescreen", "slot" + std::to_string(n));
        if (!slot) return "<missing>";
        if (!slot->IsVisible()) return "-";
        // The top byte of the colour is its alpha, so anything below 0xFF counts as faded.
        const bool faded = (slot->GetColor() >> 24) < 0xFFu;
        return (faded ? "~" : "") + slot->GetSprite(0).name;
    }
    // The shown score after each count-up step until it stands still.
    std::vector<int32_t> CountUp(hst::HSTGameUI& hud)
    {
        std::vector<int32_t> shown;
        // The limit of 500 frames ends the loop if the count stalls, so the test fails instead of
        // hanging. If the shown score already equals the real one, the list stays empty.
        for (int frame = 0; frame < 500 && hud.GetShownScore() < Controller().GetScore(); ++frame) {
            // One tick of 0.021 s is enough for one counting step, as the first value of 100 out
            // of 1000 shows.
            hud.Tick(0.021f);
            shown.push_back(hud.GetShownScore());
        }
        return shown;
    }

    hst::HSTStageInfo stage;
};

TEST_F(HSTGameUITest, TheScoreCountsUpByATenthOfTheRestAndPassesEachStarOnce)
{
    StarHud& hud = MakeHud(100, 500, 900);
    Controller().AddScore(1000);
    const std::vector<int32_t> shown = CountUp(hud);
    ASSERT_GE(shown.size(), 4u);
    // The steps are a tenth of what remains: 1000 / 10 = 100, then 900 / 10 = 90 gives 190, then
    // 810 / 10 = 81 gives 271.
    EXPECT_EQ(shown[0], 100);
    EXPECT_EQ(shown[1], 190);
    EXPECT_EQ(shown[2], 271);
    EXPECT_EQ(shown.back(), 1000);
    // Near the end a tenth of the rest is less than 1, so a smallest step of 1 is needed for the
    // count to arrive at all.
    EXPECT_EQ(shown.back() - shown[shown.size() - 2], 1) << "the last steps are 1";
    EXPECT_EQ(hud.stars, (std::vector<int32_t>{1, 2, 3, 4})) << "the fourth is the bar's full value";
    EXPECT_EQ(hud.GetStarThreshold(4), 944) << "900 x 1.05 in single precision, truncated";
    EXPECT_EQ(Text("gamescreen", "SCORE_NUMBER"), "1,000");
    EXPECT_TRUE(Shown("gamescreen", "marker3"));

    // A score taken back leaves the shown score where it stands.
    Controller().AddScore(-500);
    hud.Tick(0.021f);
    EXPECT_EQ(hud.GetShownScore(), 1000);
}

TEST_F(HSTGameUITest, AStepOverTwoThresholdsReachesOnlyTheHigherStar)
{
    // The first step goes from 0 to 100 and so crosses 10 and 50 at once. Only star 2 is reported,
    // and star 1 is not made up for later.
    StarHud& hud = MakeHud(10, 50, 900);
    Controller().AddScore(1000);
    hud.Tick(0.021f);
    EXPECT_EQ(hud.GetShownScore(), 100);
    EXPECT_EQ(hud.stars, std::vector<int32_t>{2});
}

TEST_F(HSTGameUITest, AChallengeHasOneGoalAndItsStarUsesTheFirstMarker)
{
    stage.Logic = "challenge";
    // SetUp set the stage while its Logic was still empty, so the logic is applied again here,
    // before the HUD is made for a challenge.
    level->ApplyStageLogic();
    ASSERT_TRUE(level->IsChallenge());
    StarHud& hud = MakeHud(300, 0, 0);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(hud.GetStarThreshold(n), 300) << n;
    // 300 x 1.05 rounds to exactly 315 in single precision, while 900 x 1.05 stays just under 945
    // and truncates to 944.
    EXPECT_EQ(hud.GetStarThreshold(4), 315);
    EXPECT_FALSE(Shown("gamescreen", "marker1_bar"));
    EXPECT_FALSE(Shown("gamescreen", "marker2_bar"));
    EXPECT_TRUE(Shown("gamescreen", "marker3_bar"));

    Controller().AddScore(400);
    // With truncated tenths the count goes 295, 305, 314, 322, so 300 and 315 are passed in
    // different steps. The single entry in stars therefore does not come from one step skipping a
    // threshold.
    CountUp(hud);
    EXPECT_EQ(hud.stars, std::vector<int32_t>{3}) << "315 is passed without a star";
    EXPECT_TRUE(vfx::VFXSystem::Instance().IsPlaying(num::HashedName("fx_1star")));
    EXPECT_FALSE(vfx::VFXSystem::Instance().IsPlaying(num::HashedName("fx_3star")));
    EXPECT_FALSE(Shown("gamescreen", "marker1"));
    EXPECT_FALSE(Shown("gamescreen", "marker2"));
    EXPECT_TRUE(Shown("gamescreen", "marker3"));
    EXPECT_FALSE(Shown("gamescreen", "easteregg_notfound"));
}

TEST_F(HSTGameUITest, CarriedItemsComeFirstThenFadedPickupsWhileSlotsLast)
{
    // Four slots are in use although the panel has six. Two carried items leave room for two of
    // the three queued pickups, and the gel waits unseen.
    Controller().SetInventoryCapacity(4);
    hst::HSTGameUI& hud = MakeHud(100, 200, 300);
    ASSERT_TRUE(Controller().AddInventoryItem(Item("shampoo"), nullptr));
    ASSERT_TRUE(Controller().AddInventoryItem(Item("towel"), nullptr));
    for (const char* name : {"comb", "brush", "gel"}) hud.QueuePickup(Item(name));
    hud.Refresh();
    EXPECT_EQ(std::vector<std::string>({Slot(1), Slot(2), Slot(3), Slot(4)}),
              (std::vector<std::string>{"shampoo.png", "towel.png", "~comb.png", "~brush.png"}));
    // 0x66 is 102 of 255, an alpha of 40 percent.
    EXPECT_EQ(Widget("gamescreen", "slot3")->GetColor() >> 24, 0x66u);
    // The last pickup is the one queued last, even while it has no slot to show in.
    EXPECT_EQ(hud.GetLastPickup(), Item("gel"));

    // The queue hands out its oldest first: one taken leaves the next two to show.
    hud.PopPickup(false);
    hud.Refresh();
    EXPECT_EQ(Slot(3), "~brush.png");
    EXPECT_EQ(Slot(4), "~gel.png");
    // Removal goes by item, not by position. It takes the brush out of the queue, and the gel
    // moves up into slot 3.
    hud.RemovePickup(Item("brush"));
    hud.Refresh();
    EXPECT_EQ(Slot(3), "~gel.png");
    EXPECT_EQ(Slot(4), "-");
}

TEST_F(HSTGameUITest, AClickOnASlotDiscardsOnlyWhenTheControllerLetsGo)
{
    auto* controller = new GrudgingController(level.get());
    level->SetController(controller);
    // The stage is set again because SetUp did so before this controller was in place.
    level->SetStage(&stage);
    MakeHud(100, 200, 300);
    // Nothing is carried, yet the click still asks the controller once; the HUD leaves the
    // decision to it and plays no effect on a refusal.
    Click("gamescreen", "Slot3");
    EXPECT_EQ(controller->asked, 1);
    EXPECT_FALSE(vfx::VFXSystem::Instance().IsPlaying(num::HashedName("fx_discard")));

    controller->refuse = false;
    ASSERT_TRUE(controller->AddInventoryItem(Item("comb"), nullptr));
    // Slots count from 1 and the inventory from 0, so Slot1 is item 0 in the check below.
    Click("gamescreen", "Slot1");
    EXPECT_TRUE(vfx::VFXSystem::Instance().IsPlaying(num::HashedName("fx_discard")));
    EXPECT_EQ(controller->GetInventoryItemInfo(0), nullptr);
}

TEST_F(HSTGameUITest, APausedLevelTicksTheAutoformBubbleWithoutDrawingIt)
{
    BubbleConfig config;
    // Being declared after config, scoped is destroyed first, while the configuration it refers to
    // still exists.
    hsttest::ScopedConfig scoped(config);
    hst::HSTGameUI& hud = MakeHud(100, 200, 300);
    num::HashedNameList items;
    items.push_back(num::HashedName("comb"));
    items.push_back(num::HashedName("brush"));
    hud.ShowAutoForm(nullptr, items);
    auto* bubble = static_cast<CountingBubble*>(hud.GetAutoFormBubble());
    ASSERT_NE(bubble, nullptr);
    level->SetPaused(true);
    hud.Tick(0.1f);
    // A finished bubble could be gone after the tick, so its address is checked before the
    // counters are read through the old pointer.
    ASSERT_EQ(hud.GetAutoFormBubble(), bubble);
    hud.Render();
    EXPECT_EQ(bubble->ticks, 1);
    EXPECT_EQ(bubble->draws, 0);
    level->SetPaused(false);
    hud.Render();
    EXPECT_EQ(bubble->draws, 1);
}

TEST_F(HSTGameUITest, TheClockHandsAtHalfPastTen)
{
    // The hour hand turns 30 degrees an hour and half a degree a minute: 10 x 30 + 15 = 315,
    // negative for clockwise. 22 o'clock is taken as 10.
    EXPECT_FLOAT_EQ(hst::HSTGameUIClockWidget::HourHandDegrees(10, 30), -315.0f);
    EXPECT_FLOAT_EQ(hst::HSTGameUIClockWidget::MinuteHandDegrees(30), -180.0f);
    EXPECT_FLOAT_EQ(hst::HSTGameUIClockWidget::HourHandDegrees(22, 30), -315.0f) << "a 12-hour dial";
}

TEST_F(HSTGameUITest, WithoutItsPanelTheHudStillRunsTheLevel)
{
    dir.Write("ui/gamescreen.ui", "this is not a panel");
    // SetUp wrote a good panel under this name, so the manager is reset after the file is spoilt
    // and before the HUD looks for it.
    ui::UIManager::Instance().ResetForTests();
    StarHud& hud = MakeHud(100, 200, 300);
    EXPECT_EQ(hud.GetPanel(), nullptr);
    EXPECT_FALSE(hud.HasWideHudPanel());
    Controller().AddScore(500);
    ASSERT_TRUE(Controller().AddInventoryItem(Item("comb"), nullptr));
    hud.QueuePickup(Item("gel"));
    // Counting to 500 takes 52 steps with truncated tenths, so 100 ticks are enough to finish.
    for (int i = 0; i < 100; ++i) hud.Tick(0.021f);
    hud.Render();
    // Each call from here on would normally touch the panel or one of its widgets, and has to
    // return quietly without them, also for a null item and an empty end screen.
    hud.OnStarReached(2);
    hud.DiscardInventoryItem(0);
    hud.FlyItemToSlot(nullptr, 0);
    hud.ShowPauseButton(false);
    hud.SetVisible(false);
    hud.ShowGameMenu();
    hud.ShowEndLevelUI({}, {});
    EXPECT_EQ(hud.GetShownScore(), 500);
    EXPECT_FALSE(hud.IsPopupOpen());
    EXPECT_EQ(hud.GetActivePanelName(), "upgrade_menu");
}

} // namespace
