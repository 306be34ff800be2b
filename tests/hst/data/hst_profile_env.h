// Tests of profiles and the framework's save store: small data tables in a temp data folder,
// a store in a temp save folder, and empty save data before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "hst/data/hst_game_rms.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "support/test_support.h"

namespace hsttest {

// The Index values have gaps on purpose of the tests: there is no stage 2, 3 or 4, so a lookup by
// Index can fail. L60, L61 and L62 lie around the last stage that a win can unlock, and L1 and L10
// share a prefix.
inline const char* kStages = R"(Stages = {
    { Name = "L1", Index = 1, Score1Star = 10 },
    { Name = "L5", Index = 5 },
    { Name = "L9", Index = 9 },
    { Name = "L10", Index = 10 },
    { Name = "L60", Index = 60 },
    { Name = "L61", Index = 61 },
    { Name = "L62", Index = 62 },
    { Name = "L64", Index = 64 },
    { Name = "L78", Index = 78 },
})";
// "Rocket" is not listed, which lets the tests use it as an upgrade the table does not know.
inline const char* kUpgrades = R"(Upgrades = {
    { Name = "Chair" },
    { Name = "Dryer" },
})";
// The ranges overlap from 5 to 10: at stage 3 only slot 1 is available, at stage 10 both slots
// are.
inline const char* kPropMenu = R"(PropMenu = {
    { Name = "Sink", Slot = 1, AvailableFromIndex = 1, AvailableUntilIndex = 10 },
    { Name = "Tub", Slot = 2, AvailableFromIndex = 5, AvailableUntilIndex = 60 },
})";
// With 9 as the highest unlocked stage, Town (from 1) is open and Coast (from 11) is not.
inline const char* kMapRegions = R"(MapRegions = {
    { Name = "Town", FirstLevelID = 1 },
    { Name = "Coast", FirstLevelID = 11 },
})";

// Runs Lua text in a fresh state and lets the profile read it.
inline bool ReadProfileText(hst::HSTProfile& profile, const std::string& text)
{
    // The state must live until LoadState returns, since the reader works on it.
    script::ScopedState state;
    vfs::FileData chunk;
    chunk.name = "profile";
    // The length is handed over, so a zero byte inside the text does not end it.
    chunk.Assign(text.data(), static_cast<uint32_t>(text.size()));
    if (!script::ScriptHelper::DoBlock(state.Get(), chunk)) return false;
    script::ReadLua reader;
    reader.Attach(state.Get(), false);
    return profile.LoadState(reader);
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> out;
    util::ReadWholeFile(path, out);
    return out;
}

inline std::string WriteProfileText(const hst::HSTProfile& profile)
{
    script::WriteLua writer;
    writer.OpenMemory();
    profile.SaveState(writer);
    auto* file = dynamic_cast<util::MemoryFile*>(writer.GetFile());
    // Built from pointer and size because a saved name may contain a zero byte. The string copies
    // the bytes before the writer that holds them goes away.
    return std::string(reinterpret_cast<const char*>(file->GetBuffer()), file->GetSize());
}

// The tables, the save data, the file system and the script helper are shared by the whole test
// program. They are therefore reset on both sides of each test, and the files lie in folders of
// the fixture's own.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        script::ScriptHelper::ResetForTests();
        data.Write("infos/stages.lua", kStages);
        data.Write("infos/upgrades.lua", kUpgrades);
        data.Write("infos/propmenu.lua", kPropMenu);
        data.Write("infos/mapregions.lua", kMapRegions);
        // Must come before the Load calls, which look for the files below this root.
        vfs::VFS::GetInstance().SetDataRoot(data.Path());
        hst::HSTStageData::Instance().Load();
        hst::HSTUpgradeData::Instance().Load();
        hst::HSTPropMenuData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
        hst::HSTSaveData::Instance().Clear();
        // Called here and not in a constructor, so that an override in a derived fixture takes
        // effect.
        store = MakeStore();
        store->Load();
    }
    void TearDown() override
    {
        // The store goes before the save data it works on is emptied.
        store.reset();
        hst::HSTSaveData::Instance().Clear();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
    }
    virtual std::unique_ptr<hst::HSTGameRMS> MakeStore()
    {
        return std::make_unique<hst::HSTGameRMS>(saves.Path(), "test.rms");
    }
    // Adds profiles named by the texts and makes the first current.
    void AddProfiles(std::initializer_list<const char*> names)
    {
        // A failed ASSERT_TRUE leaves only this helper: no profile is then selected, and the
        // calling test goes on.
        for (const char* name : names) ASSERT_TRUE(store->AddProfile(name, "english", ""));
        store->SetProfile(0);
    }
    // Deleting or replacing a profile changes what a slot holds, so ask again after such a step
    // instead of keeping the pointer.
    hst::HSTProfile* Profile(int32_t slot) { return hst::HSTSaveData::Instance().GetProfile(slot); }
    hst::HSTSaveData& Data() { return hst::HSTSaveData::Instance(); }

    // Both folders are declared before the store, so the store is destroyed first.
    testsupport::TempDir data;
    testsupport::TempDir saves;
    std::unique_ptr<hst::HSTGameRMS> store;
};

} // namespace hsttest
