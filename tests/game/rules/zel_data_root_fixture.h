// A test that reads the tables under the repository's data/ folder with the log captured: each
// test starts from a fresh script state and file system, so no table loaded by one leaks into
// the next.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/test_support.h"

namespace zeltest {

class DataRootTest : public ::testing::Test {
protected:
    // Subclasses call this first, then load the tables they read.
    void SetUp() override
    {
        testsupport::LogCapture::Start(logDir.Path());
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    }
    void TearDown() override
    {
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    testsupport::TempDir logDir;
};

} // namespace zeltest
