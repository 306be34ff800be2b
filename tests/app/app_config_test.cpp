// "config.ini" and the services built on it: defaults, the language choice, version tags,
// window title, the windowed/fullscreen decision, pixel offsets, warnings and localised paths.
#include <gtest/gtest.h>

#include "app_test_fakes.h"
#include "core/string_utils.h"

using namespace apptest;

namespace {

using Strings = std::vector<std::string>;

// The language files asked for, in order: each failed read logs its path; the last one read
// is the current file, holding its text.
Strings AskedConfigLanguageFiles()
{
    Strings asked;
    // The failures come out of the captured log, so a caller must start the capture before the
    // application loads its configuration.
    const std::string& log = testsupport::LogCapture::Text();
    const std::string marker = "Unable to load Language file ";
    // Searching on from at + 1 steps past the match just handled; without it the loop would find
    // the same message forever.
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        // The path runs from the end of the marker up to the next '!', so "Unable to load Language
        // file localization/french.bin!" yields "localization/french.bin".
        asked.push_back(log.substr(start, log.find('!', start) - start));
    }
    const lang::StrMan& table = lang::StrMan::GetInstance();
    // An empty "FILE" text means that no file was read, and the list then holds the failed paths
    // alone.
    if (!table.Lookup("FILE").empty()) asked.push_back(table.GetCurrentFile());
    return asked;
}

// Fixture for the configuration tests. Tests that run several cases build a new application for
// each one and drop it with application.reset(), while the fakes and the singletons live on, so
// each loop also puts back whatever shared state its cases touch.
class AppConfigTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
    }
    // Runs only the configuration step of the start-up.
    TestApp& LoadedApp(const std::string& config)
    {
        // An empty string writes nothing and leaves an existing config.ini in place. A caller that
        // wants no file has to delete it first, as SetupWindowChoosesSizeAndMode does.
        if (!config.empty()) WriteConfig(config);
        TestApp& a = MakeApp();
        a.LoadConfig("config.ini");
        return a;
    }
};

TEST_F(AppConfigTest, MissingFileMistypedOrMissingKeysGiveTheDefaults)
{
    struct Case {
        const char* name;
        const char* config;
    };
    // Each case spoils the configuration in a different way, yet all must end in the same
    // defaults. In the second one the keys are well formed but sit in a table other than Config,
    // so they must be ignored.
    const Case cases[] = {
        {"no file", ""},
        {"no Config table", "Settings = { SaveFile = 'x', RemapConsole = 5 }"},
        {"broken script", "Config = { SaveFile = "},
        {"keys of another kind",
         "Config = { SaveFile = {}, DistroID = 3, LogTimestamp = 'yes', ForceWidth = 'wide', ForceHeight = 'tall', "
         "RemapConsole = 'F12', VersionTags = false, Language = 7 }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteText(dir.File("config.ini"), c.config);
        // An empty config stands for a file that does not exist, which is not the same as an empty
        // file, so the one just written is removed again.
        if (std::string(c.config).empty()) util::DeleteFile(dir.File("config.ini"));
        TestApp& a = MakeApp();
        // Must be set before Init, which resolves the default "auto" to the system's language.
        window->systemLanguage = "german";
        ASSERT_TRUE(a.Init());
        EXPECT_EQ(a.GetSaveFile(), "Quorvik");
        EXPECT_EQ(a.GetDistroID(), "");
        EXPECT_FALSE(a.HasDistroID());
        EXPECT_FALSE(util::Logger::GetInstance().timestamps);
        EXPECT_EQ(ui.versionTags, (Strings{"qm", "pc"}));
        EXPECT_EQ(std::string(a.GetGameRMS()->GetLanguage()), "german");  // "auto": the system's
        // The fall-back values passed here show that a key of the wrong kind counts as absent:
        // 'wide' gives the caller's 11 and 'yes' gives the caller's true, although the same key
        // left the logger's timestamps off above.
        EXPECT_EQ(a.GetConfigInt("ForceWidth", 11), 11);
        EXPECT_TRUE(a.GetConfigBool("LogTimestamp", true));
        EXPECT_EQ(a.GetConfigString("Language", "dflt"), "dflt");
        // The string 'F12' is no key code and must not reach the console converted to 0.
        EXPECT_FALSE(Called("console.SetToggleKey(0)"));
        EXPECT_EQ(window->GetGameFolderName(), "");
        // The tags are kept in the ui fake, which outlives the application, so they would
        // otherwise still be there in the next case.
        ui.versionTags.clear();
        application.reset();
        util::Logger::GetInstance().ResetForTests();
        Calls().clear();
    }
}

TEST_F(AppConfigTest, UnparsableConfigIsLoggedWithTheInterpretersMessage)
{
    testsupport::ScopedLogCapture log;
    // The value is missing on the third line of the script, but the interpreter only notices at
    // the closing brace, hence the 4 in the expected message.
    LoadedApp("Config = {\n  SaveFile = 'x',\n  DistroID = \n}");
    EXPECT_TRUE(log.Contains("Unable to parse script file config.ini: config.ini:4: unexpected symbol near '}'"))
        << log.Text();
}

TEST_F(AppConfigTest, ConfiguredKeysTakeEffect)
{
    // The tag list is split at semicolons, blanks, bars and plus signs. 'beta; demo|x+' gives
    // beta, demo and x: neither the "; " pair nor the trailing plus leaves an empty tag.
    WriteConfig(
        "Config = { SaveFile = 'slot2', DistroID = 'store7', SaveFolder = 'saves/zel2', LogTimestamp = true, "
        "RemapConsole = 192, VersionTags = 'beta; demo|x+', Language = 'french' }");
    TestApp& a = MakeApp();
    ASSERT_TRUE(a.Init());
    EXPECT_EQ(a.GetSaveFile(), "slot2");
    EXPECT_EQ(a.GetDistroID(), "store7");
    EXPECT_TRUE(a.HasDistroID());
    EXPECT_EQ(window->GetGameFolderName(), "saves/zel2");
    EXPECT_TRUE(util::Logger::GetInstance().timestamps);
    EXPECT_TRUE(Called("console.SetToggleKey(192)"));
    // The edition tags of the start-up first, then the configured ones.
    EXPECT_EQ(ui.versionTags, (Strings{"qm", "pc", "beta", "demo", "x"}));
    EXPECT_EQ(std::string(a.GetGameRMS()->GetLanguage()), "french");
}

TEST_F(AppConfigTest, PathLikeSettingsCannotLeaveTheirFolders)
{
    struct Case {
        const char* config;
        const char* gameFolder;
        const char* saveFile;
    };
    // A refused value is replaced by the default as a whole, not trimmed into shape. SaveFolder
    // may name a subfolder, but SaveFile must be a single name: a separator, a NUL byte or a bare
    // "." or ".." is refused, while dots within a name such as "slot.3" are fine. Backslashes are
    // escaped twice, for C++ and for the script, so the sixth case holds one backslash and the
    // ninth a NUL.
    const Case cases[] = {
        {"Config = { SaveFolder = '../../escape' }", "", "Quorvik"},
        {"Config = { SaveFolder = '/tmp/abs' }", "", "Quorvik"},
        {"Config = { SaveFolder = 'quorvik/zel' }", "quorvik/zel", "Quorvik"},
        {"Config = { SaveFile = '../../victim' }", "", "Quorvik"},
        {"Config = { SaveFile = 'a/b' }", "", "Quorvik"},
        {"Config = { SaveFile = 'a\\\\b' }", "", "Quorvik"},
        {"Config = { SaveFile = '..' }", "", "Quorvik"},
        {"Config = { SaveFile = '.' }", "", "Quorvik"},
        {"Config = { SaveFile = 'a\\0b' }", "", "Quorvik"},
        {"Config = { SaveFile = 'slot_3' }", "", "slot_3"},
        {"Config = { SaveFile = 'slot.3' }", "", "slot.3"},
        {"Config = { SaveFile = '.slot' }", "", ".slot"},
        // Empty is the application's own default file, not a path.
        {"Config = { SaveFile = '' }", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        TestApp& a = LoadedApp(c.config);
        EXPECT_EQ(window->GetGameFolderName(), c.gameFolder);
        EXPECT_EQ(a.GetSaveFile(), c.saveFile);
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(AppConfigTest, LanguageChoice)
{
    struct Case {
        const char* name;
        const char* language;  // the "Language" key; null leaves it out
        bool forceLang;
        const char* saved;
        bool savedKnown;
        const char* system;
        const char* expected;
    };
    // The order of precedence is the configured language if ForceLang is set, then a saved one
    // that is known, then the configured one; "auto" or no key stands for the system's. With
    // french configured and a known german saved, the result is german, and ForceLang turns it
    // into french. A malformed name ends in english and not in the next candidate.
    const Case cases[] = {
        {"default is the system's", nullptr, false, "", false, "spanish", "spanish"},
        {"AUTO in any case", "AUTO", false, "", false, "german", "german"},
        {"configured", "french", false, "", false, "german", "french"},
        {"saved and known wins", "french", false, "german", true, "spanish", "german"},
        {"saved but unknown", "french", false, "german", false, "spanish", "french"},
        {"saved unknown, auto", "auto", false, "german", false, "spanish", "spanish"},
        {"forced over saved", "french", true, "german", true, "spanish", "french"},
        {"forced auto takes the system's", "auto", true, "german", true, "spanish", "spanish"},
        {"case is kept in the store", "French", false, "", false, "english", "French"},
        // Names that must not reach a script or a file name.
        {"script in the name", "x'); os.exit(); --", false, "", false, "german", "english"},
        {"path in the name", "../../secret", false, "", false, "german", "english"},
        {"system answer checked too", "auto", false, "", false, "a b", "english"},
    };
    // A file for each language the cases expect, so that no fall-back for a missing file can alter
    // the choice under test.
    WriteLanguageFiles({"localization/english.bin", "localization/french.bin", "localization/german.bin",
                        "localization/spanish.bin"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string config = "Config = { ForceLang = " + std::string(c.forceLang ? "true" : "false");
        // Long brackets let the value hold a quote: the name with "x')" in it stays one string in
        // the script and reaches the application unchanged.
        if (c.language) config += ", Language = [[" + std::string(c.language) + "]]";
        WriteConfig(config + " }");
        // The set belongs to the shared text fake, so a language known in one case must not stay
        // known in the next.
        text.known.clear();
        if (c.savedKnown) text.known.insert(c.saved);
        // The string table is a singleton. Without clearing it, the file read in the previous case
        // could satisfy the check on the current file.
        lang::StrMan::GetInstance().Clear();
        TestApp& a = MakeApp();
        // Init makes the language choice, so both the saved and the system language have to be in
        // place before it.
        a.savedLanguage = c.saved;
        window->systemLanguage = c.system;
        // Cleared right before Init so that the checks below judge the calls of this start-up
        // only.
        Calls().clear();
        ASSERT_TRUE(a.Init());

        EXPECT_EQ(std::string(a.GetGameRMS()->GetLanguage()), c.expected);
        // Every language has a file here, so the first one asked for is the one read.
        EXPECT_EQ(lang::StrMan::GetInstance().GetCurrentFile(), "localization/" + num::ToLowerCopy(c.expected) + ".bin");
        // The language reaches the console only as a value.
        EXPECT_TRUE(Called("console.Call(SetupLanguage," + std::string(c.expected) + ")"));
        for (const std::string& call : Calls()) {
            // rfind with position 0 tests for a prefix. Of the scripts executed, only the two
            // fixed ones are allowed, so a language name pasted into a script text fails here.
            if (call.rfind("console.Execute(", 0) == 0) {
                EXPECT_TRUE(call == "console.Execute(OnStartUp())" || call == "console.Execute(ReloadGame())") << call;
            }
        }
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(AppConfigTest, LanguageFileFallsBackToEnglishThenTheFirstListed)
{
    struct Case {
        const char* name;
        std::set<std::string> available;
        const char* firstListed;
        Strings asked;
        const char* storeLanguage;
    };
    // The stored language follows the file that could be read: french is configured, but when only
    // english.bin exists the store says english. If no file can be read the configured name stays,
    // and with no first listed language there is no third attempt.
    const Case cases[] = {
        {"configured file loads", {"localization/french.bin"}, "", {"localization/french.bin"}, "french"},
        {"english instead", {"localization/english.bin"}, "", {"localization/french.bin", "localization/english.bin"},
         "english"},
        {"first listed language",
         {},
         "polish",
         {"localization/french.bin", "localization/english.bin", "localization/polish.bin"},
         "polish"},
        {"nothing at all", {}, "", {"localization/french.bin", "localization/english.bin"}, "french"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLanguageFiles(c.available);
        text.first = c.firstListed;
        // Started before the application is made, because AskedConfigLanguageFiles rebuilds the
        // failed attempts from this log.
        testsupport::LogCapture::Start(dir.Path());
        TestApp& a = LoadedApp("Config = { Language = 'french' }");
        EXPECT_EQ(AskedConfigLanguageFiles(), c.asked);
        EXPECT_EQ(std::string(a.GetGameRMS()->GetLanguage()), c.storeLanguage);
        application.reset();
        // A text left under "FILE" would make the next case list a file it never read, which
        // matters most for the case where nothing loads.
        lang::StrMan::GetInstance().Clear();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(AppConfigTest, WindowTitleFromTheStringTable)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::u16string>> texts;
        const char* fallback;
        std::string title;
    };
    // The keys are tried from the most specific on: the edition's title, the plain title, the text
    // of the fall-back key and then that key itself. With an empty fall-back and no texts the
    // caption is left alone, hence "before".
    const Case cases[] = {
        {"edition title", {{"GAME_TITLE_QM", u"Salon QM"}, {"GAME_TITLE", u"Salon"}}, "", "Salon QM"},
        {"plain title", {{"GAME_TITLE", u"Salon"}}, "FALLBACK", "Salon"},
        {"fallback text", {{"FALLBACK", u"Backup"}}, "FALLBACK", "Backup"},
        {"fallback key itself", {}, "FALLBACK", "FALLBACK"},
        {"nothing", {}, "", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lang::StrMan::ResetForTests();
        for (const auto& [key, value] : c.texts) lang::StrMan::GetInstance().AddText(key, value);
        TestApp& a = MakeApp();
        // A known caption lets the last case tell an untouched title from one set to empty.
        window->SetCaption("before");
        a.UpdateWindowTitle(c.fallback);
        EXPECT_EQ(window->GetTitle(), c.title);
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(AppConfigTest, VersionTextGoesToEveryLoadedPanel)
{
    FakeWidget* menu = ui.AddPanel("main_menu")->AddChild("Version");
    FakeWidget* settings = ui.AddPanel("settings")->AddChild("Version");
    // Its lack of a "Version" child must be tolerated, as the call below goes over the panels
    // loaded so far.
    ui.AddPanel("credits");  // without a version widget
    TestApp& a = MakeApp();
    a.SetVersion(1, 12);
    EXPECT_EQ(menu->text, u"Build version 1.12");
    EXPECT_EQ(settings->text, u"Build version 1.12");
}

TEST_F(AppConfigTest, WindowedModeFitsTheDesktop)
{
    // The field fits is the expected return value and fallback43 the expected value of the output
    // argument; a yes may come with or without the switch to 4:3.
    struct Case {
        const char* name;
        uint32_t width, height, desktopWidth, desktopHeight, borderWidth, borderHeight;
        bool aspectFallback;
        bool fits;
        bool fallback43;
    };
    // The border counts towards the size: 768 + 39 = 807 exceeds a desktop height of 800, although
    // the width of 1366 + 16 = 1382 fits in 1400. An exact match still fits. The 4:3 fall-back
    // needs a wide window whose height fits, as 800 does in 900; 1024x768 is 4:3 already and gets
    // a yes without it.
    const Case cases[] = {
        {"fits", 1366, 768, 1920, 1080, 0, 0, false, true, false},
        {"exactly the desktop", 1366, 768, 1366, 768, 0, 0, false, true, false},
        {"border too tall", 1366, 768, 1400, 800, 16, 39, false, false, false},
        {"desktop too small", 1366, 768, 1280, 720, 0, 0, false, false, false},
        // With the fall-back allowed the answer is yes; no 4:3 since 768 > 720 still.
        {"fall-back allowed, no 4:3", 1366, 768, 1280, 720, 0, 0, true, true, false},
        {"wide window becomes 4:3", 1920, 800, 1600, 900, 0, 0, true, true, true},
        {"4:3 window is not wide", 1024, 768, 800, 600, 0, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp& a = MakeApp();
        a.aspectFallback = c.aspectFallback;
        window->borderWidth = c.borderWidth;
        window->borderHeight = c.borderHeight;
        // Starts as true, so the cases that expect false prove that the function writes the
        // argument.
        bool fallback = true;
        EXPECT_EQ(a.CanSupportWindowedMode(c.width, c.height, c.desktopWidth, c.desktopHeight, fallback), c.fits);
        EXPECT_EQ(fallback, c.fallback43);
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(AppConfigTest, SetupWindowChoosesSizeAndMode)
{
    struct Case {
        const char* name;
        const char* config;
        bool fullscreen;
        uint32_t desktopWidth, desktopHeight;
        bool wide, aspectOutside, smallScreen;
        std::string initWindow;
        bool forced;
    };
    // Fullscreen takes the desktop's size when that is wide, and 1024x768 when its aspect is out
    // of range. A forced size applies only if both values are non-zero, and then the window stays
    // windowed even if fullscreen was asked for. Only the desktop that is too small counts as
    // forced to fullscreen; the small screen gives the same call without the flag.
    const Case cases[] = {
        {"windowed fits", "", false, 1920, 1080, false, false, false, "graphics.InitWindow(1366x768,windowed)", false},
        {"too small: fullscreen", "", false, 1280, 720, false, false, false, "graphics.InitWindow(1366x768,full)", true},
        {"small screen", "", false, 1920, 1080, false, false, true, "graphics.InitWindow(1366x768,full)", false},
        {"wide desktop", "", true, 1920, 1080, true, false, false, "graphics.InitWindow(1920x1080,full)", false},
        {"aspect outside range", "", true, 1920, 1080, false, true, false, "graphics.InitWindow(1024x768,full)", false},
        {"forced size", "Config = { ForceWidth = 1024, ForceHeight = 600 }", true, 1920, 1080, false, false, false,
         "graphics.InitWindow(1024x600,windowed)", false},
        {"half a forced size", "Config = { ForceWidth = 1024, ForceHeight = 0 }", false, 1920, 1080, false, false,
         false, "graphics.InitWindow(1366x768,windowed)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.config) {
            WriteConfig(c.config);
        } else {
            // LoadedApp("") would keep the previous case's file, and a forced size would then leak
            // into this case.
            util::DeleteFile(dir.File("config.ini"));
        }
        TestApp& a = LoadedApp("");
        a.SetFullscreen(c.fullscreen);
        a.smallScreen = c.smallScreen;
        window->SetDesktop(c.desktopWidth, c.desktopHeight);
        window->SetWide(c.wide);
        window->SetAspectOutside(c.aspectOutside);
        graphics.initWindowCalls.clear();

        EXPECT_TRUE(a.SetupWindow());
        // The whole list is compared, so a second attempt after a successful one would fail the
        // test too.
        EXPECT_EQ(graphics.initWindowCalls, Strings{c.initWindow});
        // The expected mode is taken from the expected call, which ends in "full" or "windowed",
        // so the two cannot disagree.
        const bool full = c.initWindow.find(",full") != std::string::npos;
        EXPECT_EQ(window->IsFullscreen(), full);
        EXPECT_EQ(a.IsFullscreen(), full);
        EXPECT_EQ(a.IsForcedToFullscreen(), c.forced);

        // At the end of loading a forced fullscreen becomes the saved setting and a warning.
        a.GetGameRMS()->SetFullscreen(false);
        // The setting was put to false just before, so a true afterwards can only come from this
        // call.
        a.ApplyPendingSettings();
        EXPECT_EQ(a.GetGameRMS()->IsFullscreen(), c.forced);
        // The warning names the size that was wanted, 1366 x 768, and not the 1280x720 of the
        // desktop.
        EXPECT_EQ(flow.prompts, c.forced ? Strings{"|RESOLUTION_TOO_SMALL_TXT[1366 x 768]|OK_TXT"} : Strings{});
        // Applying the settings also clears the flag.
        EXPECT_FALSE(a.IsForcedToFullscreen());
        flow.prompts.clear();
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(AppConfigTest, SetupWindowFallsBackToWindowedThenGivesUp)
{
    struct Case {
        const char* name;
        std::vector<bool> results;
        bool portrait;
        bool ok;
        Strings initCalls;
        bool messageBox;
    };
    // The results answer the InitWindow calls in order. After a refused fullscreen the second
    // attempt uses the layout's 1366x768, not the desktop's size. The portrait case has no results
    // because it must give up before any InitWindow call.
    const Case cases[] = {
        {"fullscreen refused, windowed works", {false, true}, false, true,
         {"graphics.InitWindow(1920x1080,full)", "graphics.InitWindow(1366x768,windowed)"}, false},
        {"both refused", {false, false}, false, false,
         {"graphics.InitWindow(1920x1080,full)", "graphics.InitWindow(1366x768,windowed)"}, true},
        {"portrait desktop too small for the window", {}, true, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp& a = MakeApp();
        a.SetFullscreen(true);
        window->SetWide(true);
        if (c.portrait) {
            // A desktop 1080 pixels wide cannot hold a window of 1366, however tall it is.
            window->SetDesktop(1080, 1920);
            graphics.highResAllowed = false;
        }
        graphics.initWindowResults = c.results;
        graphics.initWindowCalls.clear();
        // Offsets other than zero, so that the zeros expected after a successful windowed start
        // show that SetupWindow reset them.
        app::SetPixelOffsets(5, 5);
        Calls().clear();

        EXPECT_EQ(a.SetupWindow(), c.ok);
        EXPECT_EQ(graphics.initWindowCalls, c.initCalls);
        EXPECT_EQ(Called("window.ShowMessage"), c.messageBox);
        if (c.ok) {
            int32_t x = -1, y = -1;
            app::GetPixelOffsets(x, y);
            EXPECT_EQ(x, 0);
            EXPECT_EQ(y, 0);
            EXPECT_FALSE(window->IsFullscreen());
        }
        // Both failures open a message box, but the portrait refusal is recognised by its own flag
        // and only the other one by the caption.
        if (c.portrait) {
            EXPECT_TRUE(a.IsPortraitRefused());
        } else if (!c.ok) {
            EXPECT_EQ(window->lastMessageCaption, u"Unable to init graphics");
        }
        // The graphics fake is shared by the cases, so the limit must not outlast the one that set
        // it.
        graphics.highResAllowed = true;
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(AppConfigTest, PixelOffsetsCentreTheLayout)
{
    struct Case {
        uint32_t screenWidth, screenHeight, layoutWidth, layoutHeight;
        float scale;
        int32_t x, y;
        bool stretched = false;
    };
    // The offset is half of what remains when the layout is taken from the screen, the screen
    // first being divided by the scale. At scale 1 that is (1920 - 1366) / 2 = 277, at scale 2 it
    // is (960 - 1366) / 2 = -203. A negative offset means the layout is larger than the screen and
    // is cut evenly on both sides. A scale of 0 counts as 1.
    const Case cases[] = {
        {1366, 768, 1366, 768, 1.0f, 0, 0},
        {1920, 1080, 1366, 768, 1.0f, 277, 156},
        {1280, 720, 1366, 768, 1.0f, -43, -24},
        {1920, 1080, 1366, 768, 2.0f, -203, -114},
        // A scale never set divides nothing.
        {1920, 1080, 1366, 768, 0.0f, 277, 156},
        // A frame the game stretches over the output itself fills it, larger or smaller.
        {1366, 768, 1092, 614, 1.0f, 0, 0, true},
        {1366, 768, 1707, 960, 1.0f, 0, 0, true},
        {1366, 768, 1092, 614, 1.25f, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight << " scale " << c.scale
                                        << (c.stretched ? " stretched" : ""));
        TestApp& a = MakeApp();
        a.stretchesFrame = c.stretched;
        window->SetSize(c.layoutWidth, c.layoutHeight);
        window->SetCurrentSize(c.screenWidth, c.screenHeight);
        graphics.globalScale = c.scale;
        a.RefreshPixelOffsets(true);
        int32_t x = 0, y = 0;
        app::GetPixelOffsets(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // The offsets are kept in two places, the application's own pair and the graphics service,
        // and both must get the same values.
        EXPECT_EQ(graphics.offsetX, c.x);
        EXPECT_EQ(graphics.offsetY, c.y);
        EXPECT_TRUE(a.IsFullscreen());
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(AppConfigTest, WarningsShowOnePerCall)
{
    lang::StrMan::GetInstance().AddText("NO_SOUND_DETECTED_TXT", u"No sound");
    TestApp& a = LoadedApp("");
    a.warnNoSound = true;
    audio.noSoundDevice = true;
    a.AddWarning(app::kWarningLowHardware);  // no text: dropped when its turn comes
    a.AddWarning(9);                         // unknown, no text: dropped too
    a.AddWarning(app::kWarningNoSound);
    a.AddWarning(app::kWarningNoSound);
    // Codes wait in order of arrival and without duplicates: the second no-sound warning adds
    // nothing. Codes without a text are queued as well, since the text is looked up only when
    // their turn comes.
    EXPECT_EQ(a.GetPendingWarnings(), (std::vector<int32_t>{3, 9, 2}));

    // A flagged popup keeps them waiting.
    flow.openFlagged = 1;
    // The call holds back the warnings but still ends the initialising state, so an open popup
    // cannot keep the application in it.
    a.ApplyPendingSettings();
    EXPECT_TRUE(flow.prompts.empty());
    EXPECT_FALSE(a.IsInitialising());
    flow.openFlagged = 0;

    // Each call takes one code off the queue even if it shows nothing. The first two use up 3 and
    // 9, the third shows 2, and the fourth finds the queue empty and adds no prompt.
    a.ShowWarnings();
    a.ShowWarnings();
    EXPECT_TRUE(flow.prompts.empty());
    a.ShowWarnings();
    EXPECT_EQ(flow.prompts, Strings{"|NO_SOUND_DETECTED_TXT|OK_TXT"});
    a.ShowWarnings();
    EXPECT_EQ(flow.prompts.size(), 1u);

    // An unknown code shows the generic key once the table has a text for it; the first
    // codes show even without a text.
    lang::StrMan::GetInstance().AddText("UNKNOWN_APPWARNING_ERROR", u"Something");
    // Unlike the unknown 9 above, 42 comes when the generic text exists and is therefore shown.
    // The portrait warning has no text in the table and still appears, as its bare key.
    a.AddWarning(42);
    a.AddWarning(app::kWarningPortraitNotSupported);
    a.ShowWarnings();
    a.ShowWarnings();
    EXPECT_EQ(flow.prompts, (Strings{"|NO_SOUND_DETECTED_TXT|OK_TXT", "|UNKNOWN_APPWARNING_ERROR|OK_TXT",
                                     "|PORTRAIT_MODE_IS_NOT_SUPPORTED_TXT|OK_TXT"}));
}

TEST_F(AppConfigTest, LocalisedPaths)
{
    struct Case {
        const char* language;
        const char* path;
        const char* expected;
    };
    // The language is appended to the folder and the file name is joined with a backslash, so
    // "gfx/logo.png" becomes "gfx_french\logo.png"; separators inside the folder part stay as they
    // were. A bare file name gets "./" as its folder. English in any case leaves the path alone,
    // and so does a malformed language, which keeps "../up" out of file names.
    const Case cases[] = {
        {"english", "gfx/logo.png", "gfx/logo.png"},
        {"English", "gfx/logo.png", "gfx/logo.png"},
        {"french", "gfx/logo.png", "gfx_french\\logo.png"},
        {"french", "ui\\menu\\a.png", "ui\\menu_french\\a.png"},
        {"french", "logo.png", "./_french\\logo.png"},
        {"../up", "gfx/logo.png", "gfx/logo.png"},
    };
    TestApp& a = MakeApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.path);
        ui.currentLanguage = c.language;
        // LocalisePath rewrites its argument in place, so each case works on a copy.
        std::string path = c.path;
        a.LocalisePath(path);
        EXPECT_EQ(path, c.expected);
    }
}

} // namespace

TEST_F(AppConfigTest, DeveloperProfileCodeIsASetting)
{
    // The configuration step alone settles the code, without Init: an empty Config table gives the
    // default, and the CheatCode key replaces it.
    EXPECT_EQ(LoadedApp("Config = {}").GetCheatCode(), "ok_let_me_pass");
    application.reset();
    EXPECT_EQ(LoadedApp("Config = { CheatCode = 'letmein' }").GetCheatCode(), "letmein");
}
