// A temp folder as the data root, a recording back end installed, the log captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/base_audio.h"
#include "audio/recording_audio.h"
#include "core/log.h"
#include "core/random.h"
#include "core/sound_random.h"
#include "core/vfs.h"
#include "support/test_support.h"
#include "ui/ui_version_replacer.h"

namespace testsupport {

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        UIVersionReplacer::ResetForTests();
        num::SeedRand15(1);
        num::ResetRandomForTests(7);
        num::SeedSoundRandom(1, 7);
        WriteData("sounds/segments.lua", "AudioSegments = {}");
    }
    void TearDown() override
    {
        UIVersionReplacer::ResetForTests();
        vfs::VFS::ResetForTests();
    }

    // A data file (folders made as needed).
    void WriteData(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        WriteText(dir.File(name), text);
    }
    void RemoveData(const std::string& name) { std::filesystem::remove(dir.File(name)); }

    // Initialises the back end with the bank text (no bank when empty).
    void InitWithBank(const std::string& bank, bool preload = false)
    {
        if (!bank.empty()) WriteData("sounds/soundbank.lua", bank);
        audio->Init(bank.empty() ? std::string() : "sounds/soundbank.lua", preload);
    }

    TempDir dir;
    ScopedLogCapture log;
    ScopedRecordingAudio audio;
};

}  // namespace testsupport
