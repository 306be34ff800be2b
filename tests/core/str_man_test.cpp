#include "core/str_man.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "core/string_utils.h"
#include "support/test_support.h"

using lang::StrMan;
using util::Logger;

namespace {

std::string g_logged;
void CaptureLog(const char* text) { g_logged += text; }

class StrManTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StrMan::ResetForTests();
        Logger::GetInstance().ResetForTests();
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, Logger::kToMessageHook);
        Logger::GetInstance().messageHook = CaptureLog;
        // Messages reach the hooks once the log has a file.
        Logger::GetInstance().Init(dir.File("zel.log"), false);
        g_logged.clear();

        StrMan& table = StrMan::GetInstance();
        table.AddText("greeting", u"Hello %PARAM%!");
        table.AddText("two", u"%PARAM% and %PARAM%");
        table.AddText("ITEM_HAIR", u"Haar\u00E4");
        table.AddText("empty_param", u"[%PARAM%]");
        table.AddText("plain", u"no marker");
        table.AddText("emoji", std::u16string{0xD83D, 0xDC87});
    }
    void TearDown() override
    {
        StrMan::ResetForTests();
        Logger::GetInstance().ResetForTests();
    }
    testsupport::TempDir dir;
};

TEST_F(StrManTest, LookupByCaseInsensitiveKey)
{
    const StrMan& table = StrMan::GetInstance();
    EXPECT_EQ(table.Lookup("item_hair"), u"Haar\u00E4");
    EXPECT_EQ(table.Lookup("Item_Hair", u"x"), u"Haar\u00E4");
    EXPECT_EQ(table.Lookup("missing", u"fallback"), u"fallback");
    EXPECT_EQ(table.Lookup("", u"fallback"), u"fallback");
    EXPECT_EQ(table.LookupW(u"ITEM_hair"), u"Haar\u00E4");
    EXPECT_EQ(table.LookupW(u"", u"d"), u"d");
    EXPECT_EQ(table.GetCount(), 6u);
}

TEST_F(StrManTest, FirstTextOfAKeyWins)
{
    StrMan& table = StrMan::GetInstance();
    EXPECT_FALSE(table.AddText("GREETING", u"other"));
    EXPECT_FALSE(table.AddText("", u"no key"));
    EXPECT_FALSE(table.AddText("blank", u""));
    EXPECT_TRUE(table.AddText("cut", std::u16string(u"ab\0cd", 5)));
    EXPECT_EQ(table.Lookup("greeting"), u"Hello %PARAM%!");
    EXPECT_EQ(table.Lookup("cut"), u"ab");
}

TEST_F(StrManTest, GetTextFallsBackToDefaultThenKey)
{
    struct Case {
        const char* key;
        const char* defaultText;
        const char* narrow;
        std::u16string wide;
    };
    const Case cases[] = {
        {"item_hair", "", "Haar\xC3\xA4", u"Haar\u00E4"},
        {"item_hair", "ignored", "Haar\xC3\xA4", u"Haar\u00E4"},
        {"emoji", "", "\xF0\x9F\x92\x87", std::u16string{0xD83D, 0xDC87}},
        {"missing", "Def\xC3\xA9", "Def\xC3\xA9", u"Def\u00E9"},
        {"missing_\xC3\xA9", "", "missing_\xC3\xA9", u"missing_\u00E9"},
        {"", "default", "", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrMan::GetTextA(c.key, c.defaultText), c.narrow) << c.key;
        EXPECT_EQ(StrMan::GetTextOrDefault(c.key, c.defaultText), c.wide) << c.key;
    }
}

TEST_F(StrManTest, ReplaceParamsReplacesTheFirstMarker)
{
    EXPECT_EQ(lang::ReplaceParams("greeting", "Zo\xC3\xAB"), u"Hello Zo\u00EB!");
    EXPECT_EQ(lang::ReplaceParams("two", "x"), u"x and %PARAM%");
    EXPECT_EQ(lang::ReplaceParams("plain", "x"), u"no marker");
    // Without a text the key itself is used, marker and all.
    EXPECT_EQ(lang::ReplaceParams("score: %PARAM%", "12"), u"score: 12");
}

TEST_F(StrManTest, GetTextFormattedSubstitutesParameterTexts)
{
    // A parameter that is a key gives its text; one that is not stands for itself.
    EXPECT_EQ(StrMan::GetTextFormatted("two", 2, "item_hair", "wax"), u"Haar\u00E4 and wax");
    // One parameter for two markers leaves the second one.
    EXPECT_EQ(StrMan::GetTextFormatted("two", 1, "a"), u"a and %PARAM%");
    // An empty parameter stops the substitution.
    EXPECT_EQ(StrMan::GetTextFormatted("two", 2, "", "b"), u"%PARAM% and %PARAM%");
    // More parameters than markers: the rest are ignored.
    EXPECT_EQ(StrMan::GetTextFormatted("greeting", 3, "a", "b", "c"), u"Hello a!");
    // A key without a text gives the key, unsubstituted.
    EXPECT_EQ(StrMan::GetTextFormatted("no_such %PARAM%", 1, "a"), u"no_such %PARAM%");
    // The count limits the parameters read, and never reads past the ones given.
    EXPECT_EQ(StrMan::GetTextFormatted("two", 1, "a", "b"), u"a and %PARAM%");
    EXPECT_EQ(StrMan::GetTextFormatted("two", 5, "a"), u"a and %PARAM%");
    EXPECT_EQ(StrMan::GetTextFormatted("two", 2, std::string("s"), nullptr), u"s and %PARAM%");
    EXPECT_EQ(StrMan::GetTextFormattedList("two", {"p", "q"}), u"p and q");
}

// A language "file" reader for the tests: the path names the texts it adds.
int g_loads = 0;
bool FakeLoader(StrMan& table, const std::string& path)
{
    ++g_loads;
    if (path.find("bad") != std::string::npos) return false;
    table.AddText("lang_" + num::ToLowerCopy(path), u"from file");
    table.AddText("shared", num::ToWString(path));
    return true;
}

TEST_F(StrManTest, LoadLanguageThroughTheInstalledReader)
{
    StrMan& table = StrMan::GetInstance();

    // Without a reader nothing can be loaded; the failure is logged.
    EXPECT_FALSE(table.LoadLanguage("localization/english.bin"));
    EXPECT_NE(g_logged.find("Unable to load Language file localization/english.bin!"), std::string::npos) << g_logged;
    EXPECT_EQ(table.GetCount(), 0u);

    table.SetLoader(FakeLoader);
    g_loads = 0;
    EXPECT_TRUE(table.LoadLanguage("a.bin"));
    EXPECT_EQ(table.GetCurrentFile(), "a.bin");
    EXPECT_EQ(table.GetCount(), 2u);

    // The same file (any case) is not read again unless forced.
    EXPECT_TRUE(table.LoadLanguage("A.BIN"));
    EXPECT_EQ(g_loads, 1);
    EXPECT_TRUE(table.LoadLanguage("a.bin", true));
    EXPECT_EQ(g_loads, 2);
    EXPECT_EQ(table.GetCount(), 2u);

    // Appending a different file keeps the table, and the first text of a key wins.
    EXPECT_TRUE(table.LoadLanguage("b.bin", false, true));
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.Lookup("shared"), u"a.bin");
    EXPECT_EQ(table.GetCurrentFile(), "b.bin");

    // Reload starts from scratch with the current file only.
    table.Reload();
    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(table.Lookup("shared"), u"b.bin");

    // A failed read reports false and leaves the emptied table.
    EXPECT_FALSE(table.LoadLanguage("bad.bin"));
    EXPECT_EQ(table.GetCount(), 0u);

    table.Clear();
    EXPECT_EQ(table.GetCurrentFile(), "");
    const int before = g_loads;
    table.Reload();
    EXPECT_EQ(g_loads, before);
}

TEST(LanguageIndex, Table)
{
    struct Case {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {
        {"english", 0},  {"danish", 1},      {"dutch", 2},    {"french", 3},     {"german", 4},
        {"germany", 4},  {"Russian", 12},    {"indonesian", 13}, {"tagalog", 15}, {"vietnamese", 18},
        {"english_uk", 0}, {"klingon", 0},   {"", 0},         {"ger", 0},        {"POLISH", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(lang::GetLanguageIndex(c.name), c.index) << c.name;

    EXPECT_STREQ(lang::GetLanguageName(17), "thai");
    EXPECT_STREQ(lang::GetLanguageName(19), "");
    EXPECT_STREQ(lang::GetLanguageName(-1), "");

    StrMan::ResetForTests();
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 0);
    lang::SetCurrentLanguage("Swedish");
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 11);
    lang::SetCurrentLanguageIndex(42);
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 0);
}

} // namespace
