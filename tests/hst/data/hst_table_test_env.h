// The fixture of the data-table tests: a temporary data root for infos/*.lua files and the
// captured log.
#pragma once

#include "core/hashed_name.h"
#include "core/load_progress.h"
#include "core/named_set.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace hsttest {

class HSTTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        script::ScriptHelper::ResetForTests();
        util::LoadProgress::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        util::LoadProgress::ResetForTests();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    // Writes infos/<file> (file as the registry names it, "infos/..." included).
    void WriteData(const std::string& file, const std::string& text) { dir.Write(file, text); }
    void RemoveData(const std::string& file) { std::remove(dir.File(file).c_str()); }

    // Writes the file and loads a table of that kind from it, cleanly logged.
    template <class Table>
    void WriteAndLoad(Table& table, const std::string& text)
    {
        WriteData(Table::kFile, text);
        testsupport::LogCapture::Clear();
        table.Load();
        EXPECT_FALSE(table.HasState());
    }

    static bool Logged(const std::string& text) { return testsupport::LogCapture::Contains(text); }
    static const std::string& Log() { return testsupport::LogCapture::Text(); }
    // No line of the levels that bad data, errors and warnings are logged at.
    // A line at one of the levels that report trouble (loading a script is logged at MSG_INIT).
    static bool LoggedTrouble() { return !NoComplaints(); }
    static size_t CountLogged(const std::string& text)
    {
        size_t count = 0;
        for (size_t at = Log().find(text); at != std::string::npos; at = Log().find(text, at + 1)) ++count;
        return count;
    }
    static bool NoComplaints()
    {
        return !Logged("[MSG_BADDATA]") && !Logged("[MSG_ERROR]") && !Logged("[MSG_WARNING]");
    }

    testsupport::TempDir dir;
};

// A name as "text#ok" when its hash is the case-insensitive hash of its text, "#none" for the
// empty name (hash -1), and "text#bad" otherwise.
inline std::string NameForm(const num::HashedName& name)
{
    if (name.GetName().empty()) return name.GetHash() == -1 ? "#none" : "#bad";
    return name.GetName() + (static_cast<uint32_t>(name.GetHash()) == num::HashName(name.GetName()) ? "#ok" : "#bad");
}

inline std::string FloatForm(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

} // namespace hsttest
