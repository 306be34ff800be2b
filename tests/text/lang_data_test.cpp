// The demo language files: every key the program passes to the string table has a text in
// english and in german.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "support/test_support.h"

namespace {

// A string literal's text that looks like a key: an upper-case letter, then upper-case letters,
// digits and underscores, with at least one underscore that neither ends nor doubles.
bool LooksLikeKey(const std::string& text)
{
    if (text.empty() || text[0] < 'A' || text[0] > 'Z' || text.back() == '_') return false;
    bool underscore = false;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            if (text[i - 1] == '_') return false;
            underscore = true;
        } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return underscore;
}

bool IsSystemName(const std::string& key)
{
    for (const char* prefix : {"XDG_", "WTS_", "DISP_CHANGE_", "ZEL_"}) {
        if (key.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// Whether the literal opening at `open` is the name handed to a reader of the tuning constants
// (infos/constants.lua), which are numbers, not texts.
bool IsConstantName(const std::string& text, size_t open)
{
    size_t end = open;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;
    for (const char* reader : {"ScriptConstants::Get(", "ScriptConstants::GetDouble(", "ReadColourConstant("}) {
        const size_t length = std::char_traits<char>::length(reader);
        if (end >= length && text.compare(end - length, length, reader) == 0) return true;
    }
    return false;
}

// Upper-case literals with an underscore in the layers that put text on screen, less the
// names of the system's own (environment, session and display-change names), the game's
// own environment switches (ZEL_...) and the names of tuning constants.
std::set<std::string> KeysInTheCode()
{
    std::set<std::string> keys;
    for (const char* folder : {"src/app", "src/platform", "src/game", "src/text"}) {
        const std::filesystem::path root = std::filesystem::path(testsupport::SourceDir()) / folder;
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = testsupport::ReadText(entry.path().string());
            for (size_t open = text.find('"'); open != std::string::npos;) {
                const size_t close = text.find('"', open + 1);
                if (close == std::string::npos) break;
                const std::string literal = text.substr(open + 1, close - open - 1);
                if (LooksLikeKey(literal) && !IsSystemName(literal) && !IsConstantName(text, open))
                    keys.insert(literal);
                // A literal's closing quote may open the next one only if a key ended there.
                open = LooksLikeKey(literal) ? text.find('"', close + 1) : close;
            }
        }
    }
    return keys;
}

// The keys of the words that float over a client as points are won: lower-case, handed to
// ScoreText in the salon layer, which the scan above does not read.
std::set<std::string> ScoreTextKeys()
{
    std::set<std::string> keys;
    const std::string text = testsupport::ReadText(testsupport::SourceDir() + "/src/hst/level/hst_controller_score.cpp");
    const std::string call = "ScoreText(\"";
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        const size_t open = at + call.size();
        const size_t close = text.find('"', open);
        if (close != std::string::npos) keys.insert(text.substr(open, close - open));
    }
    return keys;
}

TEST(LanguageData, EveryKeyOfTheCodeHasATextInEachLanguage)
{
    std::set<std::string> keys = KeysInTheCode();
    const std::set<std::string> floating = ScoreTextKeys();
    EXPECT_EQ(floating.count("order_score_txt"), 1u);
    keys.insert(floating.begin(), floating.end());
    // The scan finds the application's keys and the game's own (the quit question's buttons).
    for (const char* key : {"GAME_TITLE", "QUIT_YES_NO", "CORRUPT_SAVE_MSG", "YES_TXT"})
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
