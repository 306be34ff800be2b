/*
 * Exercises the shared text table: adding texts by key, looking them up without regard to case,
 * filling in parameters, and loading binary language files. StrManTest gives the tests built on it
 * six known texts and collects log output in a string; LangFileTest drops those texts and points
 * the virtual file system at a temp folder, where tests write small files of their own. Table,
 * logger and file system are process-wide singletons, so the fixtures reset them before and after
 * a test. Failures the loader reports through the log are checked by searching the collected text.
 */
#include "core/str_man.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "support/test_support.h"

using lang::StrMan;
using util::Logger;

namespace {

// The hook takes no user pointer, so what it collects has to live in a global. Text piles up until
// cleared; clear it right before the step whose output matters.
std::string g_logged;
void CaptureStrManLog(const char* text) { g_logged += text; }

class StrManTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StrMan::ResetForTests();
        Logger::GetInstance().ResetForTests();
        // All levels are routed to the hook, so a check that no error was logged cannot pass just
        // because a level went elsewhere.
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, Logger::kToMessageHook);
        Logger::GetInstance().messageHook = CaptureStrManLog;
        // Messages reach the hooks once the log has a file.
        Logger::GetInstance().Init(dir.File("zel.log"), false);
        // Cleared last, so anything logged while the log file was opened is not taken for output
        // of the test.
        g_logged.clear();

        StrMan& table = StrMan::GetInstance();
        // LookupByCaseInsensitiveKey counts these six entries; adding one here means changing its
        // expected count.
        table.AddText("greeting", u"Hello %PARAM%!");
        table.AddText("two", u"%PARAM% and %PARAM%");
        table.AddText("ITEM_HAIR", u"Haar\u00E4");
        table.AddText("empty_param", u"[%PARAM%]");
        table.AddText("plain", u"no marker");
        // One character outside the 16-bit range: the pair D83D DC87 is U+1F487, which must come
        // out as the four bytes F0 9F 92 87 when read as UTF-8.
        table.AddText("emoji", std::u16string{0xD83D, 0xDC87});
    }
    void TearDown() override
    {
        // Runs while dir still exists, so the logger is reset before the folder holding its file
        // goes out of scope.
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
    // Unlike GetTextOrDefault, which gives an empty text for an empty key, Lookup hands back the
    // caller's default.
    EXPECT_EQ(table.Lookup("", u"fallback"), u"fallback");
    EXPECT_EQ(table.LookupW(u"ITEM_hair"), u"Haar\u00E4");
    EXPECT_EQ(table.LookupW(u"", u"d"), u"d");
    // Still the six texts from SetUp: a lookup that misses must not insert an entry.
    EXPECT_EQ(table.GetCount(), 6u);
}

TEST_F(StrManTest, FirstTextOfAKeyWins)
{
    StrMan& table = StrMan::GetInstance();
    // The result tells whether a text was stored. A key that differs from an existing one just in
    // case is a duplicate, and an empty key or an empty text is refused.
    EXPECT_FALSE(table.AddText("GREETING", u"other"));
    EXPECT_FALSE(table.AddText("", u"no key"));
    EXPECT_FALSE(table.AddText("blank", u""));
    // The explicit length of 5 is needed to get the NUL into the string; without it the
    // constructor would already stop at "ab" and the cut would go untested.
    EXPECT_TRUE(table.AddText("cut", std::u16string(u"ab\0cd", 5)));
    EXPECT_EQ(table.Lookup("greeting"), u"Hello %PARAM%!");
    EXPECT_EQ(table.Lookup("cut"), u"ab");
}

// The order is stored text, then a non-empty default, then the key itself converted from UTF-8. An
// empty key short-circuits this and gives an empty text even when a default is passed. The narrow
// and wide variants must agree on each row.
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
    // A single parameter fills a single marker, so the second %PARAM% stays in the text for the
    // caller to see.
    EXPECT_EQ(lang::ReplaceParams("two", "x"), u"x and %PARAM%");
    EXPECT_EQ(lang::ReplaceParams("plain", "x"), u"no marker");
    // Without a text the key itself is used, marker and all.
    EXPECT_EQ(lang::ReplaceParams("score: %PARAM%", "12"), u"score: 12");
}

// Parameters fill the markers from left to right: "two" with "item_hair" and "wax" first takes the
// stored text of item_hair, then the plain word wax.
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
    // A null parameter ends the substitution just as an empty one does; the text filled in so far
    // is kept.
    EXPECT_EQ(StrMan::GetTextFormatted("two", 2, std::string("s"), nullptr), u"s and %PARAM%");
    // The list form needs no separate count, as the list carries its own size.
    EXPECT_EQ(StrMan::GetTextFormattedList("two", {"p", "q"}), u"p and q");
}

// ---- Language files ----------------------------------------------------------------------

using testsupport::LangFile;
using testsupport::LangRecord;
using testsupport::LangUnits;

class LangFileTest : public StrManTest {
protected:
    void SetUp() override
    {
        // The base must go first because it installs the log capture. The reset after it then
        // drops the six base texts, so that counts in these tests reflect nothing but the files
        // loaded.
        StrManTest::SetUp();
        StrMan::ResetForTests();
        vfs::VFS::ResetForTests();
        // Names such as localization/t.bin are resolved against this root, which is why Write
        // places files relative to the same folder.
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        std::filesystem::create_directories(dir.File("localization"));
    }
    void TearDown() override
    {
        vfs::VFS::ResetForTests();
        StrManTest::TearDown();
    }
    void Write(const std::string& name, const std::string& bytes) { testsupport::WriteText(dir.File(name), bytes); }
};

// A length cannot be negative, so -1 stands for "the listener was not called".
int g_longest = -1;
void NoteLongest(int32_t length) { g_longest = length; }

// A missing or wrong tag makes the load fail. Once the tag is accepted the load reports true, and
// damage further on merely logs an error and ends the reading, with the records before it kept.
TEST_F(LangFileTest, RecordsAreReadUpToTheEndOrTheFirstDamage)
{
    const std::string hello = LangRecord(u"HELLO", u"Hallo");
    // The longest key that is accepted and the first length that is refused.
    const std::u16string k4095(4095, u'k');
    const std::u16string k4096(4096, u'k');
    struct Case {
        const char* name;
        std::string bytes;
        // Tells whether the file was accepted, not whether its records were all intact.
        bool result;
        const char* error; // expected log text, or empty for none
        // An empty text here means the key must not be found, since the lookup below passes an
        // empty default.
        std::vector<std::pair<std::string, std::u16string>> entries;
        size_t count;
    };
    // A lone four-byte length at the very end counts as a normal end, while two stray bytes are
    // reported as damage. After the key of 4096 units the record "after" is not loaded, which
    // shows that reading stops there instead of skipping ahead.
    const Case cases[] = {
        {"bare tag", "bcol", true, "", {}, 0},
        {"short file", "bco", false, "Unable to load Language file localization/t.bin!", {}, 0},
        {"wrong tag", "BCOL" + hello, false, "Unable to load Language file localization/t.bin!", {}, 0},
        {"trailing key length", "bcol" + hello + std::string("\x03\0\0\0", 4), true, "", {{"hello", u"Hallo"}}, 1},
        {"stray bytes after a record", "bcol" + hello + "xy", true, "Error in reading Loc file!", {{"hello", u"Hallo"}}, 1},
        {"key of 4095 units", LangFile({{k4095, u"long"}}), true, "", {{std::string(4095, 'K'), u"long"}}, 1},
        {"key of 4096 units", "bcol" + hello + LangRecord(k4096, u"x") + LangRecord(u"after", u"a"), true,
         "Error in reading Loc file!", {{"hello", u"Hallo"}, {"after", u""}}, 1},
        {"text of 4096 units", "bcol" + hello + LangRecord(u"big", std::u16string(4096, u't')), true,
         "Error in reading Loc file!", {{"big", u""}}, 1},
        {"key runs past the end", "bcol" + hello + LangUnits(u"abc").substr(0, 7), true, "Error in reading Loc file!",
         {{"hello", u"Hallo"}}, 1},
        {"text length missing", "bcol" + hello + LangUnits(u"key") + "\x01\0", true, "Error in reading Loc file!",
         {{"hello", u"Hallo"}, {"key", u""}}, 1},
        {"text runs past the end", "bcol" + hello + LangRecord(u"key", u"text").substr(0, 16), true,
         "Error in reading Loc file!", {{"key", u""}}, 1},
        {"empty key or text skipped", LangFile({{u"", u"orphan"}, {u"blank", u""}, {u"next", u"n"}}), true, "",
         {{"blank", u""}, {"next", u"n"}}, 1},
        {"NUL cuts key and text", LangFile({{std::u16string(u"a\0b", 3), std::u16string(u"x\0y", 3)}}), true, "",
         {{"a", u"x"}}, 1},
        {"keys differing in case", LangFile({{u"Title", u"first"}, {u"TITLE", u"second"}}), true, "",
         {{"title", u"first"}}, 1},
        {"UTF-16 key becomes UTF-8", LangFile({{u"K\u00C4SE", u"cheese"}}), true, "", {{"K\xC3\x84SE", u"cheese"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows reuse the same file name and some of the same keys. As the first text of a key
        // wins, leftovers from the previous row would hide what this one loads.
        StrMan::ResetForTests();
        g_logged.clear();
        Write("localization/t.bin", c.bytes);
        StrMan& table = StrMan::GetInstance();
        EXPECT_EQ(table.AddLangBin("localization/t.bin"), c.result);
        // Catches records that were stored although the row does not list them.
        EXPECT_EQ(table.GetCount(), c.count);
        for (const auto& [key, text] : c.entries) EXPECT_EQ(table.Lookup(key, u""), text) << key;
        if (*c.error) EXPECT_NE(g_logged.find(c.error), std::string::npos) << g_logged;
        else EXPECT_EQ(g_logged.find("[MSG_ERROR]"), std::string::npos) << g_logged;
    }

    g_logged.clear();
    // A file that does not exist gives the same result and message as one with a bad tag.
    EXPECT_FALSE(StrMan::GetInstance().AddLangBin("localization/none.bin"));
    EXPECT_NE(g_logged.find("Unable to load Language file localization/none.bin!"), std::string::npos);
}

TEST_F(LangFileTest, EmptyKeyIsNeverLookedUp)
{
    StrMan& table = StrMan::GetInstance();
    // The key NUL, x is empty once cut: stored, but an empty key always gives the default.
    const std::string bytes = LangFile({{std::u16string(u"\0x", 2), u"t"}});
    // The key has a length of 2, so it is not skipped like a record of length 0; it becomes empty
    // when cut at the NUL, and the count of 1 proves it was stored.
    ASSERT_TRUE(table.AddLangData("mem", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.Lookup("", u"default"), u"default");
}

TEST_F(LangFileTest, LongestTextListenerHearsTheLongestLengthRead)
{
    StrMan& table = StrMan::GetInstance();
    table.SetLongestTextListener(&NoteLongest);
    g_longest = -1;
    // The skipped record with an empty key still counts.
    Write("localization/a.bin", LangFile({{u"a", u"12"}, {u"", u"12345"}, {u"b", u"123"}}));
    ASSERT_TRUE(table.AddLangBin("localization/a.bin"));
    // The lengths are 2, 5 and 3: the listener gets the maximum, neither the last length nor the
    // sum.
    EXPECT_EQ(g_longest, 5);
    g_longest = -1;
    Write("localization/e.bin", "bcol");
    ASSERT_TRUE(table.AddLangBin("localization/e.bin"));
    // A file without records does not call the listener.
    EXPECT_EQ(g_longest, -1);
}

// One continuous scenario: each step starts from the table, current file and extra prefix that the
// step before left behind, so the order matters.
TEST_F(LangFileTest, LoadForceAppendReloadAndExtraFolder)
{
    StrMan& table = StrMan::GetInstance();
    Write("localization/english.bin", LangFile({{u"TITLE", u"Title"}, {u"shared", u"en"}}));
    Write("localization/german.bin", LangFile({{u"TITLE", u"Titel"}, {u"ONLY_DE", u"nur"}}));

    ASSERT_TRUE(table.LoadLanguage("localization/english.bin"));
    EXPECT_EQ(table.Lookup("title"), u"Title");

    // The same file (any case) is not read again unless forced.
    Write("localization/english.bin", LangFile({{u"TITLE", u"Changed"}}));
    EXPECT_TRUE(table.LoadLanguage("LOCALIZATION/English.bin"));
    EXPECT_EQ(table.Lookup("title"), u"Title");
    EXPECT_TRUE(table.LoadLanguage("localization/english.bin", true));
    EXPECT_EQ(table.Lookup("title"), u"Changed");
    // The key "shared" is gone, so a forced load empties the table first instead of adding to it.
    EXPECT_EQ(table.GetCount(), 1u);

    // Appending a different file keeps the table; the first text of a key wins.
    EXPECT_TRUE(table.LoadLanguage("localization/german.bin", false, true));
    EXPECT_EQ(table.Lookup("title"), u"Changed");
    EXPECT_EQ(table.Lookup("only_de"), u"nur");
    // Appending also changes the current file, which decides what the next Reload reads.
    EXPECT_EQ(table.GetCurrentFile(), "localization/german.bin");

    // Reload starts from scratch with the current file.
    table.Reload();
    // With the table emptied, the German text is no longer beaten by "Changed"; title and only_de
    // make up the count of 2.
    EXPECT_EQ(table.Lookup("title"), u"Titel");
    EXPECT_EQ(table.GetCount(), 2u);

    // The extra folder adds the keys the language file lacks, now and at every load.
    std::filesystem::create_directories(dir.File("moregames_loc"));
    Write("moregames_loc/german.bin", LangFile({{u"TITLE", u"extra"}, {u"MORE", u"mehr"}}));
    // The prefix is joined with the name of the current language file, giving
    // moregames_loc/german.bin.
    table.AddExtraLangFile("moregames_loc/");
    EXPECT_EQ(table.Lookup("more"), u"mehr");
    EXPECT_EQ(table.Lookup("title"), u"Titel");
    table.Reload();
    // Title, only_de and more. The language file is read before the extra one, so its title still
    // wins.
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.Lookup("title"), u"Titel");
    // The same prefix again (any case) reads nothing.
    g_logged.clear();
    // With the file gone, a second read would show up as an error in the log.
    std::filesystem::remove(dir.File("moregames_loc/german.bin"));
    table.AddExtraLangFile("MoreGames_Loc/");
    EXPECT_EQ(g_logged.find("Unable to load"), std::string::npos) << g_logged;

    // A failed read reports false and leaves the emptied table.
    g_logged.clear();
    EXPECT_FALSE(table.LoadLanguage("localization/french.bin"));
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_NE(g_logged.find("Unable to load Language file localization/french.bin!"), std::string::npos);

    // Forgets the file name and the prefix along with the texts, so the Reload below has nothing
    // to read.
    table.Clear();
    EXPECT_EQ(table.GetCurrentFile(), "");
    EXPECT_EQ(table.GetExtraPrefix(), "");
    table.Reload();
    EXPECT_EQ(table.GetCount(), 0u);
}

// The first key with a text wins. If neither has one, the alternative key itself is returned, or
// the main key when the alternative is empty.
TEST_F(StrManTest, TextWithAlternativeKey)
{
    const StrMan& table = StrMan::GetInstance();
    struct Case {
        const char* key;
        const char* alt;
        std::u16string expected;
    };
    const Case cases[] = {
        {"plain", "item_hair", u"no marker"}, {"missing", "item_hair", u"Haar\u00E4"},
        {"", "item_hair", u"Haar\u00E4"},     {"", "", u""},
        {"missing", "", u"missing"},         {"missing", "also_missing", u"also_missing"},
    };
    for (const Case& c : cases) EXPECT_EQ(table.GetTextWithAltKey(c.key, c.alt), c.expected) << c.key << "/" << c.alt;
}

TEST(LanguageIndex, Table)
{
    struct Case {
        const char* name;
        int32_t index;
    };
    // Whole names are matched in any case, so "ger" is not taken for German. Unknown names give 0,
    // which is also English; callers cannot tell the two apart.
    const Case cases[] = {
        {"english", 0},  {"danish", 1},      {"dutch", 2},    {"french", 3},     {"german", 4},
        {"germany", 4},  {"Russian", 12},    {"indonesian", 13}, {"tagalog", 15}, {"vietnamese", 18},
        {"english_uk", 0}, {"klingon", 0},   {"", 0},         {"ger", 0},        {"POLISH", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(lang::GetLanguageIndex(c.name), c.index) << c.name;

    EXPECT_STREQ(lang::GetLanguageName(17), "thai");
    // The last index is 18, so 19 and -1 lie just outside the table and give an empty name.
    EXPECT_STREQ(lang::GetLanguageName(19), "");
    EXPECT_STREQ(lang::GetLanguageName(-1), "");

    StrMan::ResetForTests();
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 0);
    lang::SetCurrentLanguage("Swedish");
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 11);
    // An index out of range selects 0. That also leaves the shared language at its starting value
    // for later tests.
    lang::SetCurrentLanguageIndex(42);
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 0);
}

} // namespace
