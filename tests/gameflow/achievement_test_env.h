// Achievement tests share this: the two data tables read from Lua text in a temp data folder,
// a stand-in save store that names the current profile, and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/keywords.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "gameflow/screens/achievement_data.h"
#include "gameflow/screens/achievements.h"
#include "support/test_support.h"

namespace achievementtest {

// What the save store tells the keyword stores: the current profile, each profile's sets
// saved in its own block.
struct ProfileStandIn : Keywords::ProfileSource {
    int32_t current = 0;
    int32_t GetCurrentProfileIndex() const override { return current; }
    bool KeepsKeywordsPerProfile() const override { return true; }
    bool ReadsOldKeywordLayout() const override { return false; }
};

class AchievementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        Keywords::SetProfileSource(&profile);
    }
    void TearDown() override
    {
        Keywords::SetProfileSource(nullptr);
        vfs::VFS::ResetForTests();
        script::ScriptHelper::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    void WriteData(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        testsupport::WriteText(dir.File(name), text);
    }
    // Rows are the inside of the two global tables.
    void LoadTables(const std::string& achievementRows, const std::string& triggerRows)
    {
        WriteData("infos/achievements.lua", "Achievements = {\n" + achievementRows + "\n}\n");
        WriteData("infos/achievementtriggers.lua", "AchievementTriggers = {\n" + triggerRows + "\n}\n");
        data.LoadFile(gameflow::AchievementData::kFileName);
        triggers.LoadFile(gameflow::AchievementTriggerData::kFileName);
    }
    static bool Logged(const std::string& text) { return testsupport::LogCapture::Contains(text); }
    static std::string& Log() { return testsupport::LogCapture::Text(); }

    testsupport::TempDir dir;
    ProfileStandIn profile;
    gameflow::AchievementData data;
    gameflow::AchievementTriggerData triggers;
};

} // namespace achievementtest
