// A salon level for the shop and the progress screen: a chair with a paid upgrade chain
// (deluxe, then royal), a shampoo shelf whose product group has two levels with a "select"
// upgrade each, the two shop tips, a current profile, and an answering HUD whose upgrade popup
// buys at once. Panels are empty ones, made when the modes ask for them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/rules/zel_controller.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "hst/interface/hst_answering_game_ui.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/world/hst_world_fixture.h"
#include "core/vfs.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace zeltest {

// Feeds small Lua tables to the game's process-wide data singletons and builds a level on top of
// them for each test. SetUp loads the tables first, then makes the profile, the level with its
// controller and HUD, and last the stage; TearDown destroys the level before it loads the demo's
// tables again. Tests steer a case through FreshProfile, SetStageIndex and SetKeyword, and read
// results from the profile, the controller and ActiveEffects. The singletons outlive a test, so
// what one loads or stores stays there until it is replaced.
inline const char* kUpgradeProps = R"(Props = {
  { Name = "chair", States = "free" },
  { Name = "chair_deluxe", States = "free" },
  { Name = "chair_royal", States = "free" },
  { Name = "shampoo_shelf", States = "free", GrantItem = "shampoo" },
  { Name = "shampoo_shelf_plus", States = "free", GrantItem = "shampoo_plus" },
  { Name = "shampoo_shelf_gold", States = "free", GrantItem = "shampoo_gold" },
  { Name = "dryer", States = "free", GrantItem = "dry" },
})";

// Each GrantItem in kUpgradeProps names a row here, so the two strings have to change together.
inline const char* kUpgradeItems = R"(Items = {
  { Name = "shampoo", Sprite = "t_item_shampoo" },
  { Name = "shampoo_plus", Sprite = "t_item_shampoo_plus" },
  { Name = "shampoo_gold", Sprite = "t_item_shampoo_gold" },
  { Name = "dry", Sprite = "t_item_dry" },
})";

// The chair's upgrades run from stage 2 to 5 and the shampoo ones from 1 to 9: stages 2 and 3 have
// both kinds, stage 9 has nothing for the chair. Royal hangs on chair_deluxe, so it comes up only
// after deluxe has changed the chair. Its three wait names are there to be refused, as
// change_wait_sprite takes two.
inline const char* kUpgradeTable = R"(Upgrades = {
  { Name = "deluxe", AvailableFromIndex = 2, AvailableUntilIndex = 5, Cost = 100, ShowTagObjects = "chair",
    ReplaceProp = "chair[chair_deluxe]", GlobalEffect = "calm", LocalEffect = "soft",
    Logic = "change_wait_sprite[wait_plain wait_deluxe]" },
  { Name = "royal", AvailableFromIndex = 2, AvailableUntilIndex = 5, Cost = 50, ShowTagObjects = "chair_deluxe",
    ReplaceProp = "chair_deluxe[chair_royal]", ReplaceUpgrade = "deluxe", GlobalEffect = "royal",
    Logic = "change_wait_sprite[a b c]" },
  { Name = "shampoo_plus", AvailableFromIndex = 1, AvailableUntilIndex = 9, Cost = 0,
    ReplaceProp = "shampoo_shelf[shampoo_shelf_plus]", Logic = "select, has_keyword[shampoo_level_1]" },
  { Name = "shampoo_gold", AvailableFromIndex = 1, AvailableUntilIndex = 9, Cost = 0,
    ReplaceProp = "shampoo_shelf[shampoo_shelf_gold]", Logic = "select, has_keyword[shampoo_level_2]" },
})";

// The GlobalEffect "calm" in kUpgradeTable brings the row calm1 and "royal" brings royal1; the
// select tests compare these names.
inline const char* kUpgradeEffects = R"(UpgradeEffects = {
  { Name = "calm1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "scale 1.25" },
  { Name = "royal1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "scale 2" },
})";

// UsesRequired counts within one level while the saved count runs over the group: shampoo level 1
// is reached at 5 uses, level 2 at 5 + 10 = 15. The keywords are those has_keyword asks for in
// kUpgradeTable.
inline const char* kUpgradeProgression = R"(UpgradeProgression = {
  { Name = "shampoo_1", Group = "shampoo", UpgradeLevel = 1, UsesRequired = 5, Keyword = "shampoo_level_1",
    BaseProps = "shampoo_shelf[1], shampoo_shelf_plus[1], shampoo_shelf_gold[1]" },
  { Name = "shampoo_2", Group = "shampoo", UpgradeLevel = 2, UsesRequired = 10, Keyword = "shampoo_level_2",
    BaseProps = "shampoo_shelf[2], shampoo_shelf_plus[2], shampoo_shelf_gold[2]" },
  { Name = "dryer_1", Group = "dryer", UpgradeLevel = 1, UsesRequired = 20, Keyword = "dryer_level_1",
    BaseProps = "dryer[1]" },
})";

inline const char* kUpgradeTips = R"(TutorialTips = {
  { Name = "tip_freeupgrade", PromptText = "TIP_FREE" },
  { Name = "tip_paidupgrade", PromptText = "TIP_PAID" },
})";

class ZELUpgradeTest : public hsttest::HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        WriteData(hst::HSTPropData::kFile, kUpgradeProps);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTItemData::kFile, kUpgradeItems);
        hst::HSTItemData::Instance().Load();
        LoadTables(kUpgradeTable, kUpgradeEffects, kUpgradeProgression, kUpgradeTips);
        ::Keywords::SetProfileSource(&profileSource);
        FreshProfile();
        // Destroys the base fixture's level before the new one is constructed; a lone reset(salon)
        // would have both alive for a moment.
        level.reset();
        auto* salon = new ZELLevel;
        level.reset(salon);
        level->SetController(new ZELController(level.get()));
        level->SetGameUI(new hsttest::AnsweringGameUI<>(level.get()));
        // Stage 2 lies in the range of every row of kUpgradeTable, and it is the stage on which
        // the shop shows its tips.
        SetStageIndex(2);
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The level goes first, while the panels, effects and tables it was built with still
        // exist.
        level.reset();
        ui::UIManager::Instance().DeleteAllPanels();
        hst::HSTUpgradeSystem::Instance().ClearEffects();
        // The process-wide tables go back to the demo's records, which the tests after read
        // without loading them again.
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        hst::HSTPropData::Instance().Load();
        hst::HSTItemData::Instance().Load();
        hst::HSTUpgradeData::Instance().Load();
        hst::HSTUpgradeEffectData::Instance().Load();
        ZELUpgradeProgressData::Get().Load();
        hst::HSTTutorialPopupData::Instance().Load();
        hst::HSTSaveData::Instance().Clear();
        ::Keywords::SetProfileSource(nullptr);
        HSTWorldTest::TearDown();
    }

    // Writes four files but reads eight tables: the prop and item files must have been written
    // before the call, as SetUp does. A test that wants other data can write one file and load its
    // table alone.
    void LoadTables(const std::string& upgrades, const std::string& effects, const std::string& progression,
                    const std::string& tips)
    {
        WriteData(hst::HSTUpgradeData::kFile, upgrades);
        hst::HSTUpgradeData::Instance().Load();
        WriteData(hst::HSTUpgradeEffectData::kFile, effects);
        hst::HSTUpgradeEffectData::Instance().Load();
        WriteData(ZELUpgradeProgressData::kFile, progression);
        ZELUpgradeProgressData::Get().Load();
        WriteData(hst::HSTTutorialPopupData::kFile, tips);
        hst::HSTTutorialPopupData::Instance().Load();
        hst::HSTPropData::Instance().Load();
        hst::HSTPropStateData::Instance().Load();
        hst::HSTItemData::Instance().Load();
        hst::HSTTileData::Instance().Load();
    }

    // Starts a case with no money and no upgrades. The pointer in `profile` changes with each
    // call, so one copied earlier must not be used afterwards.
    void FreshProfile()
    {
        hst::HSTSaveData::Instance().Clear();
        profile = hst::HSTSaveData::Instance().SetProfile(new hst::HSTProfile, 0);
        hst::HSTSaveData::Instance().SelectProfile(0);
    }
    // Leaves stage.Logic as it is, so a test sets that field before the call. The level gets the
    // address of the fixture's own record, which outlives it because TearDown destroys the level
    // first.
    void SetStageIndex(int32_t index)
    {
        stage.Name = num::HashedName("salon_test");
        stage.Index = index;
        level->SetStage(&stage);
    }
    static int32_t Keyword(const std::string& name) { return hst::HSTSaveData::Instance().GetKeyword(name); }
    static void SetKeyword(const std::string& name, int32_t value) { hst::HSTSaveData::Instance().SetKeyword(name, value); }

    // The cast is unchecked and holds because SetUp puts a ZELLevel into `level`; the same goes
    // for the controller below, so a test that swaps it must set a ZELController.
    ZELLevel& Salon() { return static_cast<ZELLevel&>(*level); }
    ZELController& SalonController() { return static_cast<ZELController&>(*level->GetController()); }
    // Keeps the system's order, which tests compare exactly. Effects of an earlier case show up
    // here too unless ClearEffects was called in between.
    std::vector<std::string> ActiveEffects() const
    {
        std::vector<std::string> names;
        for (const auto* effect : hst::HSTUpgradeSystem::Instance().GetActiveEffects()) {
            names.push_back(effect->Name.GetName());
        }
        return names;
    }

    // Registered by address in SetUp and taken out in TearDown, so that the global pointer does
    // not outlast this fixture.
    hsttest::FirstProfileKeywords profileSource;
    hst::HSTProfile* profile = nullptr;
    hst::HSTStageInfo stage;
};

} // namespace zeltest
