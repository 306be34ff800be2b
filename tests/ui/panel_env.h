// Tests that load panels: a temp folder (with "ui/") as the data root, fresh script and file
// layers, the default screen and an empty UI manager before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

class PanelDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        script::ScriptHelper::ResetForTests();
        gfx::ResetForTests();
        std::filesystem::create_directories(dir.File("ui"));
        manager.ResetForTests();
    }
    void TearDown() override
    {
        manager.ResetForTests();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
    }
    void Write(const std::string& name, const std::string& text) { testsupport::WriteText(dir.File(name), text); }

    testsupport::TempDir dir;
    ui::UIManager& manager = ui::UIManager::Instance();
};
