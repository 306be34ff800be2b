// The progress screen after a level: which product level gains the level's uses, the cap at its
// requirement, the unlock, the save data written before anything is shown, the ten shown
// items, and the counting speed.
#include "game/rules/zel_upgrade_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/recording_audio.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "hst/level/hst_prop.h"
#include "ui/sprite_set.h"
#include "zel_upgrade_fixture.h"

namespace zeltest {
namespace {

class ProgressMode : public ZELUpgradeProgressMode {
public:
    using ZELUpgradeProgressMode::ZELUpgradeProgressMode;
    bool panelMissing = false;

protected:
    ui::UIWidget* FindOrLoadPanel() override
    {
        if (panelMissing) return nullptr;
        ui::UIManager& manager = ui::UIManager::Instance();
        ui::UIWidget* panel = manager.FindPanel(kPanel);
        return panel ? panel : manager.AddEmptyPanel(kPanel);
    }
};

class ZELUpgradeProgressTest : public ZELUpgradeTest {
protected:
    // Product names are checked untranslated: a language table left by an earlier suite that
    // ran the game would turn them into their display names.
    void SetUp() override
    {
        ZELUpgradeTest::SetUp();
        lang::StrMan::ResetForTests();
    }
    void Use(hst::HSTProp* prop, int32_t times)
    {
        for (int32_t i = 0; i < times; ++i) Salon().AddPropUse(prop);
    }
    static void Step(ProgressMode& mode, float seconds)
    {
        float dt = seconds;
        mode.Tick(dt);
    }
};

TEST_F(ZELUpgradeProgressTest, OnlyTheNextLockedLevelGainsCappedAtItsRequirementAndSavedAtOnce)
{
    struct Case {
        const char* what;
        int32_t usesBefore;
        int32_t level1Before;
        int32_t uses;
        int32_t usesAfter;
        int32_t level1After;
        int32_t level2After;
        // The shown item: start, end and maximum within its level; none when maximum is 0.
        int32_t start, end, maximum;
    };
    const Case cases[] = {
        {"first uses", 0, 0, 3, 3, 0, 0, 0, 3, 5},
        {"level 1 reached exactly", 3, 0, 2, 5, 1, 0, 3, 5, 5},
        {"overshoot is lost", 3, 0, 9, 5, 1, 0, 3, 5, 5},
        {"level 2 after level 1", 5, 1, 4, 9, 1, 0, 0, 4, 10},
        {"level 2 capped", 9, 1, 12, 15, 1, 1, 4, 10, 10},
        {"everything reached", 15, 1, 7, 15, 1, 0, 0, 0, 0},
        // Uses at level 1's total without its keyword: level 2 waits for the keyword.
        {"level 1 not unlocked", 5, 0, 4, 5, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshProfile();
        Salon().ClearPropUses();
        SetKeyword("shampoo_usec", c.usesBefore);
        SetKeyword("shampoo_level_1", c.level1Before);
        SetKeyword("shampoo_level_2", 0);
        hst::HSTProp* shelf = AddProp("shampoo_shelf", 6, 3);
        ASSERT_NE(shelf, nullptr);
        Use(shelf, c.uses);
        ProgressMode mode(level.get());
        mode.Enter();
        // Final before any frame of the animation.
        EXPECT_EQ(Keyword("shampoo_usec"), c.usesAfter);
        EXPECT_EQ(Keyword("shampoo_level_1"), c.level1After);
        EXPECT_EQ(Keyword("shampoo_level_2"), c.level2After);
        if (c.maximum == 0) {
            EXPECT_TRUE(mode.GetItems().empty());
            EXPECT_TRUE(mode.IsDone());
            EXPECT_FALSE(ui::UIManager::Instance().FindPanel(ZELUpgradeProgressMode::kPanel)->IsVisible());
        } else {
            ASSERT_EQ(mode.GetItems().size(), 1u);
            const auto& item = mode.GetItems().front();
            EXPECT_EQ(item.start, c.start);
            EXPECT_EQ(item.end, c.end);
            EXPECT_EQ(item.maximum, c.maximum);
            EXPECT_EQ(item.prop, shelf);
            EXPECT_FALSE(mode.IsDone());
        }
        mode.Exit();
        level->RemoveObject(shelf);
        level->GetObjects().RemoveFlaggedObjects();
    }
}

TEST_F(ZELUpgradeProgressTest, ReplacedProductsCountForTheirGroupAndUsesOfOnePropAddUp)
{
    hst::HSTProp* plus = AddProp("shampoo_shelf_plus", 6, 3);
    hst::HSTProp* second = AddProp("shampoo_shelf", 8, 3);
    hst::HSTProp* dryer = AddProp("dryer", 10, 3);
    Use(plus, 2);
    Use(second, 2);
    Use(dryer, 1);
    ProgressMode mode(level.get());
    mode.Enter();
    EXPECT_EQ(Keyword("shampoo_usec"), 4);
    EXPECT_EQ(Keyword("dryer_usec"), 1);
    ASSERT_EQ(mode.GetItems().size(), 2u);
    EXPECT_EQ(mode.GetItems()[0].record->name, "shampoo_1") << "items follow the table's order";
    EXPECT_EQ(mode.GetItems()[1].record->name, "dryer_1");
    // The icon's prop is the first of the record's base props standing in the salon.
    EXPECT_EQ(mode.GetItems()[0].prop, second);
    mode.Exit();
}

TEST_F(ZELUpgradeProgressTest, WithoutUsesOrWithoutThePanelNothingIsShownOrSaved)
{
    {
        ProgressMode mode(level.get());
        mode.Enter();
        EXPECT_TRUE(mode.IsDone());
        EXPECT_TRUE(mode.GetItems().empty());
        mode.Exit();
    }
    Use(AddProp("shampoo_shelf", 6, 3), 3);
    ProgressMode mode(level.get());
    mode.panelMissing = true;
    mode.Enter();
    EXPECT_TRUE(mode.IsDone());
    EXPECT_EQ(Keyword("shampoo_usec"), 0) << "gains wait for a panel to show them";
    mode.Exit();
}

TEST_F(ZELUpgradeProgressTest, MoreThanTenGainingLevelsAreAllSavedButOnlyTenShown)
{
    std::string props = "Props = {\n";
    std::string progression = "UpgradeProgression = {\n";
    for (int32_t i = 1; i <= 12; ++i) {
        const std::string n = std::to_string(i);
        props += "{ Name = \"prop" + n + "\", States = \"free\" },\n";
        progression += "{ Name = \"g" + n + "_1\", Group = \"g" + n + "\", UpgradeLevel = 1, UsesRequired = 1, Keyword = \"g" +
                       n + "_level_1\", BaseProps = \"prop" + n + "[1]\" },\n";
    }
    WriteData(hst::HSTPropData::kFile, props + "}");
    hst::HSTPropData::Instance().Load();
    WriteData(ZELUpgradeProgressData::kFile, progression + "}");
    ZELUpgradeProgressData::Get().Load();
    for (int32_t i = 1; i <= 12; ++i) Use(AddProp("prop" + std::to_string(i), i, 2), 1);

    ProgressMode mode(level.get());
    mode.Enter();
    ASSERT_EQ(mode.GetItems().size(), 12u);
    for (int32_t i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        const auto& item = mode.GetItems()[static_cast<size_t>(i - 1)];
        EXPECT_EQ(item.slot, i <= 10 ? i - 1 : -1);
        EXPECT_FLOAT_EQ(item.reveal.duration, 0.3f * static_cast<float>(i - 1));
        EXPECT_EQ(Keyword("g" + std::to_string(i) + "_level_1"), 1);
    }
    EXPECT_EQ(CountLogged("Out of space to show upgrades!"), 2u);
    EXPECT_TRUE(Logged("Out of space to show upgrades! -> g12_1 will not be displayed."));
    mode.Exit();
}

TEST_F(ZELUpgradeProgressTest, CountingWaitsForEveryRevealThenStepsFastWhileTenOrMoreRemain)
{
    hst::HSTProp* dryer = AddProp("dryer", 6, 3);
    hst::HSTProp* shelf = AddProp("shampoo_shelf", 8, 3);
    Use(dryer, 12);
    Use(shelf, 1);
    ProgressMode mode(level.get());
    mode.Enter();
    ASSERT_EQ(mode.GetItems().size(), 2u);
    const auto& shampoo = mode.GetItems()[0];
    const auto& dry = mode.GetItems()[1];
    EXPECT_FLOAT_EQ(dry.step.duration, ZELUpgradeProgressMode::kFastStep);
    EXPECT_FLOAT_EQ(shampoo.step.duration, ZELUpgradeProgressMode::kSlowStep);

    // The second item shows after 0.3 s; nothing counts before.
    Step(mode, 0.2f);
    EXPECT_TRUE(shampoo.revealed);
    EXPECT_FALSE(dry.revealed);
    Step(mode, 0.2f);
    EXPECT_TRUE(dry.revealed);
    EXPECT_EQ(dry.steps, 0);
    EXPECT_EQ(shampoo.steps, 0);

    // 12 to go: three steps at 0.125 s, then 0.2 s each for the last nine.
    const int32_t expected[] = {1, 2, 3, 3, 4, 4, 5};
    for (int32_t want : expected) {
        Step(mode, 0.13f);
        EXPECT_EQ(dry.steps, want);
    }
    for (int32_t i = 0; i < 40; ++i) Step(mode, 0.21f);
    EXPECT_EQ(dry.steps, 12);
    EXPECT_TRUE(dry.finished);
    EXPECT_EQ(shampoo.steps, 1);
    EXPECT_TRUE(shampoo.finished);
    EXPECT_FALSE(mode.IsDone()) << "the player leaves with Continue";
    mode.OnContinue();
    EXPECT_TRUE(mode.IsDone());
    mode.Exit();
}

TEST_F(ZELUpgradeProgressTest, ThePauseButtonStaysInViewButTakesNoPressAndAnItemPopsOnlyAsItShows)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    ui::UIWidget* hud = manager.AddEmptyPanel(level->GetGameUI()->GetPanelName());
    ASSERT_NE(hud, nullptr);
    auto* pause = new ui::UIWidget(hud, "button_pause");
    ASSERT_TRUE(hud->AddChild(pause));
    ui::UIWidget* panel = manager.AddEmptyPanel(ZELUpgradeProgressMode::kPanel);
    ASSERT_NE(panel, nullptr);
    auto* card = new ui::UIWidget(panel, "product_upgrade_item01");
    ASSERT_TRUE(panel->AddChild(card));
    const math::Vec2 design(0.2f, 0.1f);
    card->SetSize(design);

    Use(AddProp("dryer", 6, 3), 12);
    ProgressMode mode(level.get());
    mode.Enter();
    ASSERT_EQ(mode.GetItems().size(), 1u);
    EXPECT_TRUE(pause->IsVisible());
    EXPECT_FALSE(pause->IsActive());

    // Shown at once: a squash and stretch over its first 0.3 s.
    Step(mode, 0.0f);
    Step(mode, 0.05f);
    EXPECT_GT(card->GetSize().x, design.x);
    Step(mode, 0.3f);
    EXPECT_FLOAT_EQ(card->GetSize().x, design.x);
    // Counting keeps the card still.
    const auto& dry = mode.GetItems()[0];
    for (int32_t i = 0; i < 40 && !dry.finished; ++i) {
        Step(mode, 0.05f);
        EXPECT_FLOAT_EQ(card->GetSize().x, design.x) << "step " << dry.steps;
        EXPECT_FLOAT_EQ(card->GetSize().y, design.y) << "step " << dry.steps;
    }
    EXPECT_GT(dry.steps, 3);

    mode.OnContinue();
    mode.Exit();
    EXPECT_TRUE(pause->IsVisible());
    EXPECT_TRUE(pause->IsActive());
}

// Both levels of the shampoo group count on the same shelf: each unlock names the shelf it opens
// ("Shampoo shelf Unlocked!" once stood on the card of the first level and again on the second's).
// Until the unlock the item is the shelf the uses came from. The picture follows the name (the
// golden shampoo's card once showed the plain bottle of the shelf the uses came from).
// Once its bar is full an item keeps its "+N" in view, and it goes on ticking slowly: the
// count sound comes back every five seconds while the screen waits for Continue.
TEST_F(ZELUpgradeProgressTest, AFullItemKeepsItsGainInViewAndTicksEveryFiveSeconds)
{
    testsupport::ScopedRecordingAudio recording;
    WriteData("sounds/count.wav", "count bytes");
    WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'score_count_loop', Filename = 'sounds/count.wav' } }");
    recording->Init("sounds/soundbank.lua", false);
    const auto counts = [&] {
        size_t n = 0;
        for (const auto& call : recording->Calls("sample")) n += call.name == "sounds/count.wav";
        return n;
    };

    ui::UIWidget* panel = ui::UIManager::Instance().AddEmptyPanel(ZELUpgradeProgressMode::kPanel);
    ASSERT_NE(panel, nullptr);
    auto* card = new ui::UIWidget(panel, "product_upgrade_item01");
    ASSERT_TRUE(panel->AddChild(card));
    auto* gain = new ui::UIWidget(card, "item01_upgrade");
    ASSERT_TRUE(card->AddChild(gain));
    hst::HSTProp* shelf = AddProp("shampoo_shelf", 4, 3);
    Use(shelf, 5);  // level 1 needs five
    ProgressMode mode(level.get());
    mode.Enter();
    ASSERT_EQ(mode.GetItems().size(), 1u);
    const auto& item = mode.GetItems()[0];
    for (int32_t i = 0; i < 100 && !item.finished; ++i) Step(mode, 0.1f);
    ASSERT_TRUE(item.finished);
    EXPECT_EQ(item.start + item.steps, item.maximum);
    EXPECT_TRUE(gain->IsVisible());
    EXPECT_EQ(gain->GetText(), "+5");

    const size_t atFinish = counts();
    EXPECT_EQ(atFinish, 6u) << "five steps and the one that finds nothing left";
    Step(mode, 4.9f);
    EXPECT_EQ(counts(), atFinish);
    Step(mode, 0.2f);
    EXPECT_EQ(counts(), atFinish + 1);
    Step(mode, 5.05f);
    EXPECT_EQ(counts(), atFinish + 2);
    EXPECT_EQ(item.steps, 5) << "nothing more is counted";
    EXPECT_TRUE(gain->IsVisible());
    EXPECT_EQ(gain->GetText(), "+5");
    mode.OnContinue();
    mode.Exit();
}

TEST_F(ZELUpgradeProgressTest, EachLevelsUnlockNamesAndShowsTheProductItOpens)
{
    hst::HSTProp* shelf = AddProp("shampoo_shelf", 4, 3);
    struct Case {
        const char* what;
        int32_t uses;
        const char* shownAtEnd;
        const char* iconAtEnd;
        bool unlocked;
    };
    // Uses add up from case to case: level 1 needs 5, level 2 ten more.
    const Case cases[] = {
        {"level 1 part way", 2, "shampoo_shelf", "t_item_shampoo", false},
        {"level 1 opens", 3, "shampoo_shelf_plus", "t_item_shampoo_plus", true},
        {"level 2 opens", 10, "shampoo_shelf_gold", "t_item_shampoo_gold", true},
    };
    // The items' pictures, known by name (their images are not needed).
    ui::SpriteSet& sprites = ui::SpriteSet::Instance();
    const bool lazy = sprites.GetLazy();
    sprites.SetLazy(true);
    for (const char* sprite : {"t_item_shampoo", "t_item_shampoo_plus", "t_item_shampoo_gold"}) {
        if (!sprites.Peek(sprite)) {
            sprites.CreateInstance(sprite, std::string(sprite) + ".png", 1, 10, false, false, 0, 0, false, -1, false,
                                   false, 0, 0, false);
        }
    }
    sprites.SetLazy(lazy);
    // A language table an earlier test left loaded may name the props: the card shows the text.
    const auto shown = [](const char* key) { return num::WideToUtf8(lang::StrMan::GetTextOrDefault(key, key)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::UIWidget* panel = ui::UIManager::Instance().AddEmptyPanel(ZELUpgradeProgressMode::kPanel);
        ASSERT_NE(panel, nullptr);
        auto* card = new ui::UIWidget(panel, "product_upgrade_item01");
        ASSERT_TRUE(panel->AddChild(card));
        auto* name = new ui::UIWidget(card, "item01_name");
        ASSERT_TRUE(card->AddChild(name));
        auto* icon = new ui::UIWidget(card, "item01_icon");
        ASSERT_TRUE(card->AddChild(icon));
        auto* unlock = new ui::UIWidget(card, "item01_unlock_txt");
        ASSERT_TRUE(card->AddChild(unlock));
        Salon().ClearPropUses();
        Use(shelf, c.uses);
        ProgressMode mode(level.get());
        mode.Enter();
        ASSERT_EQ(mode.GetItems().size(), 1u);
        Step(mode, 0.0f);
        EXPECT_EQ(name->GetText(), shown("shampoo_shelf"));
        EXPECT_EQ(icon->GetSprite(ui::UIWidget::kStateOff).name, "t_item_shampoo");
        for (int32_t i = 0; i < 200 && !mode.GetItems()[0].finished; ++i) Step(mode, 0.1f);
        EXPECT_EQ(name->GetText(), shown(c.shownAtEnd));
        EXPECT_EQ(icon->GetSprite(ui::UIWidget::kStateOff).name, c.iconAtEnd);
        EXPECT_EQ(unlock->IsVisible(), c.unlocked);
        mode.OnContinue();
        mode.Exit();
    }
}

} // namespace
} // namespace zeltest
