// The demo language files: every key the program passes to the string table has a text in
// english and in german.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "support/test_support.h"

namespace {

// Upper-case literals with an underscore in the layers that put text on screen, less the
// names of the system's own (environment, session and display-change names).
std::set<std::string> KeysInTheCode()
{
    const std::regex literal("\"([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)\"");
    const std::regex systemName("^(XDG|WTS|DISP_CHANGE)_.*");
    std::set<std::string> keys;
    for (const char* folder : {"src/app", "src/platform", "src/game", "src/text"}) {
        const std::filesystem::path root = std::filesystem::path(testsupport::SourceDir()) / folder;
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = testsupport::ReadText(entry.path().string());
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
                const std::string key = (*it)[1].str();
                if (!std::regex_match(key, systemName)) keys.insert(key);
            }
        }
    }
    return keys;
}

TEST(LanguageData, EveryKeyOfTheCodeHasATextInEachLanguage)
{
    const std::set<std::string> keys = KeysInTheCode();
    // The scan finds the application's keys and the start-up frame's lines.
    for (const char* key : {"GAME_TITLE", "QUIT_YES_NO", "CORRUPT_SAVE_MSG", "STARTUP_GREETING"})
        EXPECT_EQ(keys.count(key), 1u) << key;

    vfs::VFS::ResetForTests();
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    for (const char* language : {"english", "german"}) {
        SCOPED_TRACE(language);
        lang::StrMan::ResetForTests();
        lang::StrMan& table = lang::StrMan::GetInstance();
        ASSERT_TRUE(table.LoadLanguage(std::string("localization/") + language + ".bin"));
        for (const std::string& key : keys) EXPECT_FALSE(table.Lookup(key).empty()) << key;
    }
    lang::StrMan::ResetForTests();
    vfs::VFS::ResetForTests();
}

TEST(LanguageData, TextsKeepTheirMarkup)
{
    vfs::VFS::ResetForTests();
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    lang::StrMan::ResetForTests();
    lang::StrMan& table = lang::StrMan::GetInstance();
    ASSERT_TRUE(table.LoadLanguage("localization/german.bin"));
    const std::u16string language = table.Lookup("STARTUP_LANGUAGE");
    EXPECT_NE(language.find(u"\u00A5001"), std::u16string::npos);
    EXPECT_NE(language.find(u'\t'), std::u16string::npos);
    EXPECT_NE(table.Lookup("STARTUP_GREETING").find(u'\u00A3'), std::u16string::npos);
    EXPECT_NE(table.Lookup("RESOLUTION_TOO_SMALL_TXT").find(u'\n'), std::u16string::npos);
    EXPECT_EQ(lang::ReplaceParams("STARTUP_CUSTOMERS", "12"), u"Kundinnen heute: 12");
    lang::StrMan::ResetForTests();
    vfs::VFS::ResetForTests();
}

} // namespace
