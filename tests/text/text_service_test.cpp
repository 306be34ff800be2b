/*
 * Checks the two classes through which the program reaches the text layer: TextLayerService, which
 * judges language names and passes on the font script path and the clearing of inline pictures,
 * and TextLayerHost, which answers from LangManager's settings. NextLanguage, which steps through
 * the installed languages, is tested as well. The fixture writes four language files and a font
 * script before LangManager is first used, because its list is built only once.
 */
#include "text/text_service.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/state_cache.h"
#include "core/str_man.h"
#include "core/vfs.h"
#include "support/test_support.h"
#include "text/font_customdraw.h"
#include "text/lang_manager.h"

namespace {

class TextServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        script::StateCache::ResetForTests();
        lang::LangManager::ResetForTests();
        lang::StrMan::ResetForTests();
        std::filesystem::create_directories(dir.File("localization"));
        std::filesystem::create_directories(dir.File("fonts"));
        for (const char* name : {"a..b", "german", "german_formal", "japanese"})
            testsupport::WriteText(dir.File(std::string("localization/") + name + ".bin"), "bcol");
        testsupport::WriteText(dir.File("fonts/fonts.lua"),
                               R"(FONTS = { german = { CharSet = 238, LineSpace = 1, HeightCalculationMethod = 2 },
                                            japanese = { MapTo = "EastAsia", BaseLanguage = "japanese" } })");
    }
    void TearDown() override
    {
        lang::LangManager::ResetForTests();
        lang::StrMan::ResetForTests();
        script::StateCache::ResetForTests();
        vfs::VFS::ResetForTests();
    }
    testsupport::TempDir dir;
};

TEST_F(TextServiceTest, KnownLanguagesNeverHoldPathCharacters)
{
    lang::TextLayerService service;
    struct Case {
        const char* name;
        bool known;
    };
    // Being installed is not enough: "a..b" has a file but is refused for its "..", while "french"
    // is harmless and simply has none.
    const Case cases[] = {
        {"german", true}, {"GERMAN", true}, {"german_formal", true}, {"french", false},
        {"a..b", false},  {"", false},      {"../german", false},    {"loc\\german", false},
    };
    for (const Case& c : cases) EXPECT_EQ(service.IsLanguageKnown(c.name), c.known) << c.name;
    // The folder lists "a..b" first; it is passed over.
    EXPECT_EQ(service.GetFirstLanguage(), "german");
}

// The application's shut-down clears the inline pictures through its text service.
TEST_F(TextServiceTest, ClearingInlineSpritesEmptiesTheCustomDrawRegistry)
{
    // Holds a reference to the test's own flag, so that the destructor's mark can still be read
    // once the object is gone.
    struct Picture : FontCustomDrawObj {
        explicit Picture(bool& gone) : gone_(gone) {}
        ~Picture() override { gone_ = true; }
        std::string GetName() const override { return "pic"; }
        math::Vec2 GetSize(const std::string&, Font*) override { return {}; }
        void Draw(Font*, const std::string&, Vertex2D*) override {}
        bool& gone_;
    };
    bool gone = false;
    FontCustomDrawManager& registry = FontCustomDrawManager::GetInstance();
    // The test never deletes the picture; the flag turning true shows that the registry did so
    // when it was cleared.
    ASSERT_TRUE(registry.Register(new Picture(gone), true));
    lang::TextLayerService service;
    static_cast<app::TextService&>(service).ClearInlineSprites();
    EXPECT_EQ(registry.GetCount(), 0u);
    EXPECT_TRUE(gone);
}

TEST_F(TextServiceTest, HostAnswersFromTheLanguageSettings)
{
    lang::TextLayerHost host;
    // The count takes in every file of the folder, even "a..b", which IsLanguageKnown turns down.
    EXPECT_EQ(host.CountKnownLanguages(), 4);
    // "german_formal" has no entry and borrows from "german", whose base is its own name as its
    // entry sets none. The line space is borrowed too, but not the height method, hence 0 below.
    EXPECT_EQ(host.GetBaseLanguage("german_formal"), "german");
    EXPECT_EQ(host.GetCharSet("german"), 238);
    EXPECT_EQ(host.GetLineSpace("german_formal"), 1);
    EXPECT_EQ(host.GetHeightMethod("german"), 2);
    EXPECT_EQ(host.GetHeightMethod("german_formal"), 0);
    EXPECT_TRUE(host.IsEastAsia("japanese"));
    EXPECT_EQ(host.GetCharSet("japanese"), 128);

    host.SetTextLanguage("german_formal");
    // The formal variant gets the same index as plain "german".
    EXPECT_EQ(lang::GetCurrentLanguageIndex(), 4);
}

TEST_F(TextServiceTest, FontScriptPathReachesTheLanguageSettings)
{
    testsupport::WriteText(dir.File("fonts/alt.lua"), R"(FONTS = { german = { CharSet = 77 } })");
    lang::TextLayerService service;
    // Must come before the first GetInstance, which reads the script. 77 stands only in alt.lua,
    // whereas fonts.lua has 238, so the number shows which one was read.
    service.SetFontScriptPath("fonts/alt.lua");
    EXPECT_EQ(lang::LangManager::GetInstance().GetCharSet("german"), 77);
}

TEST_F(TextServiceTest, NextLanguageWrapsRoundTheInstalledOnes)
{
    struct Case {
        const char* current;
        const char* next;
    };
    // "japanese" is last in the list and wraps to "german", not to "a..b", which is skipped here
    // too. A name that is not installed, or an empty one, also leads to the first usable language.
    const Case cases[] = {
        {"german", "german_formal"}, {"German_Formal", "japanese"}, {"japanese", "german"}, {"klingon", "german"},
        {"", "german"},
    };
    for (const Case& c : cases) EXPECT_EQ(lang::NextLanguage(c.current), c.next) << c.current;
}

} // namespace
