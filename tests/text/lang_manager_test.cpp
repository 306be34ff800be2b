/*
 * Checks how LangManager turns a list of language files and the FONTS table of a Lua script into
 * settings per language: character set, line space, base language, east-Asian flag and height
 * method. The fixture gives each test its own data root and drops the shared objects around it, so
 * a test writes its files first and asks afterwards. Some tests go through GetInstance, which
 * finds the files in the localization folder; others call Build on a local object with paths that
 * need no file behind them.
 */
#include "text/lang_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/state_cache.h"
#include "core/vfs.h"
#include "support/test_support.h"

using lang::LangManager;

namespace {

class LangManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        script::StateCache::ResetForTests();
        LangManager::ResetForTests();
        std::filesystem::create_directories(dir.File("fonts"));
        std::filesystem::create_directories(dir.File("localization"));
    }
    void TearDown() override
    {
        // The resets run while the folder still exists, since gtest destroys the fixture and its
        // dir member only after TearDown.
        LangManager::ResetForTests();
        script::StateCache::ResetForTests();
        vfs::VFS::ResetForTests();
    }
    void WriteFonts(const std::string& text) { testsupport::WriteText(dir.File("fonts/fonts.lua"), text); }
    // Four bytes are enough as content: these tests ask for names and settings, never for a text.
    void WriteLanguage(const std::string& name) { testsupport::WriteText(dir.File("localization/" + name + ".bin"), "bcol"); }
    static std::vector<std::string> Paths(const std::vector<std::string>& names)
    {
        std::vector<std::string> out;
        for (const std::string& n : names) out.push_back("localization/" + n + ".bin");
        return out;
    }

    testsupport::TempDir dir;
};

TEST_F(LangManagerTest, InstalledLanguagesComeFromTheFolderAndTheFontScript)
{
    WriteLanguage("english");
    WriteLanguage("japanese");
    WriteFonts(R"(FONTS = { japanese = { MapTo = "EastAsia_Japanese" } })");
    // First use after the reset in SetUp, so both language files and the font script must be on
    // disk by now.
    const LangManager& languages = LangManager::GetInstance();

    ASSERT_EQ(languages.GetLanguages().size(), 2u);
    EXPECT_EQ(languages.GetLanguages()[0]->name, "english");
    EXPECT_EQ(languages.GetLanguages()[1]->file, "localization/japanese.bin");
    EXPECT_TRUE(languages.IsKnown("JAPANESE"));
    EXPECT_FALSE(languages.IsKnown("german"));

    EXPECT_TRUE(languages.IsEastAsia("japanese"));
    // The entry holds only MapTo, so 128 and 2 are derived from the east-Asian mapping, not read
    // from the script.
    EXPECT_EQ(languages.GetCharSet("japanese"), 128);
    EXPECT_EQ(languages.GetLineSpace("japanese"), 2);
    // english has no entry and no shorter language inside its name.
    EXPECT_FALSE(languages.IsEastAsia("english"));
    // 1 and 0 are the defaults of a language that has no settings of its own and none to borrow.
    EXPECT_EQ(languages.GetCharSet("english"), 1);
    EXPECT_EQ(languages.GetLineSpace("english"), 0);
    EXPECT_EQ(languages.GetBaseLanguage("english"), "english");

    // Built once: a file added later is not listed.
    WriteLanguage("german");
    EXPECT_FALSE(LangManager::GetInstance().IsKnown("german"));
}

TEST_F(LangManagerTest, SettingsOfEachEntry)
{
    WriteFonts(R"(FONTS = {
        cs0 = { CharSet = 0, LineSpace = 3 },
        lsonly = { LineSpace = 3 },
        zh = { MapTo = "EastAsia", BaseLanguage = "chinese" },
        tw = { MapTo = "eastasia_tw", BaseLanguage = "taiwanese" },
        ko = { MapTo = "EASTASIA", BaseLanguage = "korean" },
        ja = { MapTo = "EastAsia", BaseLanguage = "japanese", CharSet = 0 },
        th = { MapTo = "EastAsia", BaseLanguage = "thai" },
        notasia = { MapTo = "Latin", BaseLanguage = "korean" },
        neg = { CharSet = -5 },
        german = { CharSet = 238, LineSpace = 4, HeightCalculationMethod = 2, MapTo = "EastAsia", BaseLanguage = "deutsch" },
        hm = { HeightCalculationMethod = 3, CharSet = "x" },
    })");
    struct Case {
        const char* name;
        const char* base;
        int32_t charSet;
        int32_t lineSpace;
        bool eastAsia;
        int32_t heightMethod;
    };
    // A CharSet of zero or more is taken as it stands; otherwise an east-Asian MapTo, in any case
    // of letters, picks the set by base language; otherwise it is 1. So "tw" with "eastasia_tw"
    // and "taiwanese" gets 134 and line space 2. For "ja" the explicit CharSet = 0 also switches
    // off the derived line space, which is 0 instead of 2.
    const Case cases[] = {
        {"cs0", "cs0", 0, 3, false, 0},
        {"lsonly", "lsonly", 1, 0, false, 0},          // "LineSpace" only counts with "CharSet"
        {"zh", "chinese", 136, 2, true, 0},
        {"tw", "taiwanese", 134, 2, true, 0},
        {"ko", "korean", 129, 2, true, 0},
        {"ja", "japanese", 0, 0, true, 0},             // an explicit "CharSet" wins
        {"th", "thai", 1, 0, true, 0},                 // none of the four east-Asian bases
        {"notasia", "korean", 1, 0, false, 0},
        {"neg", "neg", 1, 0, false, 0},                // a negative set answers the default
        {"german", "deutsch", 238, 4, true, 2},
        {"german_formal", "deutsch", 238, 4, true, 0}, // borrowed; the height method is its own
        {"hm", "hm", 1, 0, false, 3},
        {"unknown", "unknown", 1, 0, false, 0},
    };
    LangManager languages;
    // "unknown" is left out of the list on purpose: a name that was never built still answers with
    // itself as base and with the defaults. "german_formal" is listed but has no entry in FONTS,
    // so it borrows from "german".
    languages.Build(Paths({"cs0", "lsonly", "zh", "tw", "ko", "ja", "th", "notasia", "neg", "german", "german_formal", "hm"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(languages.GetBaseLanguage(c.name), c.base);
        EXPECT_EQ(languages.GetCharSet(c.name), c.charSet);
        EXPECT_EQ(languages.GetLineSpace(c.name), c.lineSpace);
        EXPECT_EQ(languages.IsEastAsia(c.name), c.eastAsia);
        EXPECT_EQ(languages.GetHeightMethod(c.name), c.heightMethod);
    }
}

TEST_F(LangManagerTest, LanguagesWithoutEntryBorrowFromAContainedShorterName)
{
    // Each entry has a different number, so the result tells which donor was used.
    WriteFonts(R"(FONTS = { ab = { CharSet = 5 }, a = { CharSet = 7 }, Ger = { CharSet = 9 } })");
    struct Case {
        std::vector<std::string> files;
        const char* name;
        int32_t charSet;
    };
    // A donor must be in the list given to Build, not just in FONTS: "abc" contains both "ab" and
    // "a", which have entries, yet it stays at 1 because only "abc" and "abz" were passed.
    const Case cases[] = {
        {{"ab_x", "ab", "a"}, "ab_x", 5},       // the first qualifying in list order
        {{"ab_x", "a", "ab"}, "ab_x", 7},
        {{"x_ab_y", "ab"}, "x_ab_y", 5},        // anywhere inside the name
        {{"abc", "abz"}, "abc", 1},             // a donor without settings does not count
        {{"ger", "german_uk"}, "german_uk", 1}, // names are lower-cased: "Ger" is no entry
        {{"ab", "a_b"}, "a_b", 1},              // a plain substring test, no parts of words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, because the order of the paths decides: swapping "ab" and "a"
        // in the first two rows changes the answer from 5 to 7.
        LangManager languages;
        std::vector<std::string> paths;
        for (const std::string& f : c.files) paths.push_back("localization/" + f + ".bin");
        languages.Build(paths);
        EXPECT_EQ(languages.GetCharSet(c.name), c.charSet);
    }
}

TEST_F(LangManagerTest, MissingFontScriptOrTableLeavesTheDefaults)
{
    for (const char* fonts : {"", "FONTS = 3", "broken = {"}) {
        SCOPED_TRACE(fonts);
        // The empty string stands for no script at all. On that first pass there is no file yet,
        // and remove then just returns false.
        if (*fonts) WriteFonts(fonts);
        else std::filesystem::remove(dir.File("fonts/fonts.lua"));
        LangManager languages;
        languages.Build(Paths({"english", "english_uk", "MixedCase"}));
        EXPECT_EQ(languages.GetCharSet("english_uk"), 1);
        EXPECT_EQ(languages.GetBaseLanguage("MIXEDCASE"), "mixedcase");
        EXPECT_EQ(languages.GetLanguages()[2]->name, "mixedcase");
    }
}

TEST_F(LangManagerTest, TheFontScriptNamedByTheApplicationIsRead)
{
    WriteLanguage("polish");
    testsupport::WriteText(dir.File("fonts/other.lua"), R"(FONTS = { polish = { CharSet = 238 } })");
    LangManager::SetFontScript("fonts/other.lua");
    // An empty path is ignored and the earlier one stays. Both calls come before GetInstance,
    // which reads the script when it builds the list.
    LangManager::SetFontScript("");
    EXPECT_EQ(LangManager::GetFontScript(), "fonts/other.lua");
    EXPECT_EQ(LangManager::GetInstance().GetCharSet("polish"), 238);
}

TEST_F(LangManagerTest, ADuplicateNameKeepsTheFirstEntryAndBothListPlaces)
{
    WriteFonts(R"(FONTS = { english = { CharSet = 3 } })");
    LangManager languages;
    // The name comes from the last part of the path and is lower-cased, so both files are called
    // "english"; Find answers with the first.
    languages.Build({"localization/english.bin", "localization/sub/English.bin"});
    ASSERT_EQ(languages.GetLanguages().size(), 2u);
    EXPECT_EQ(languages.Find("english")->file, "localization/english.bin");
    EXPECT_EQ(languages.GetCharSet("ENGLISH"), 3);
}

} // namespace
