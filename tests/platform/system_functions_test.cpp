/*
 * Checks the operating-system helpers: save folders, locale and web address parsing, the instance
 * lock, message boxes and the screen saver. The fixture gives each test a temp folder, an empty
 * box list and a running log capture; the tests then judge the helpers by return values, by files
 * on disk and by text in the log. Message boxes go through a replaceable presenter function, so
 * the test can record them or imitate one that stays up.
 */
#include "platform/system_functions.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/quit_request.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Bound to the capture's own string, so clearing it here also empties what Logged() searches.
std::string& g_systemFunctionsLog = testsupport::LogCapture::Text();

struct Box {
    std::string caption, text;
};
std::vector<Box> g_boxes;
void RecordBox(const std::string& caption, const std::string& text) { g_boxes.push_back({caption, text}); }

// Points the data home at a temp folder and captures the log and message boxes.
class SystemFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        g_boxes.clear();
        SystemFunctions::SetMessagePresenterForTests(&RecordBox);
        home = dir.File("data home");
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        SystemFunctions::SetMessagePresenterForTests(nullptr);
        testsupport::LogCapture::Stop();
    }
    bool Logged(const std::string& text) const { return g_systemFunctionsLog.find(text) != std::string::npos; }
    // The mask keeps the nine permission bits and drops the file type. A path that cannot be read
    // gives 0, so a missing folder also fails a comparison with 0700.
    static unsigned ModeOf(const std::string& path)
    {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) return 0;
        return st.st_mode & 0777;
    }

    testsupport::TempDir dir;
    std::string home;
};

TEST_F(SystemFunctionsTest, SaveFolderIsMadeInsideTheDataHome)
{
    const std::string expected = home + "/Quorvik/zel/saves/";
    EXPECT_EQ(SystemFunctions::GetSaveFolder("zel/saves", "Quorvik"), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    // Each new level must be private to the user. Applying the mode to the last folder alone would
    // fail here on the upper two under a usual umask.
    for (const std::string& level : {home + "/Quorvik", home + "/Quorvik/zel", home + "/Quorvik/zel/saves"}) {
        EXPECT_EQ(ModeOf(level), 0700u) << level;
    }
    // An existing folder is no error; "\" separates levels as well.
    EXPECT_EQ(SystemFunctions::GetSaveFolder("zel\\saves", "Quorvik"), expected);
    // An empty folder name is accepted here and gives the parent folder with a single slash,
    // although IsSafeFolderName refuses the same empty string.
    EXPECT_EQ(SystemFunctions::GetSaveFolder("", "Quorvik"), home + "/Quorvik/");
    EXPECT_FALSE(Logged("Unable to create path"));

    // A relative data home is not trusted: HOME's data folder is used.
    const std::string fakeHome = dir.File("user");
    const char* oldHome = std::getenv("HOME");
    // Copied before the variable is changed, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "relative/place", 1);
    setenv("HOME", fakeHome.c_str(), 1);
    EXPECT_EQ(SystemFunctions::GetDataHome(), fakeHome + "/.local/share");
    EXPECT_EQ(SystemFunctions::GetSaveFolder("zel", "Quorvik"), fakeHome + "/.local/share/Quorvik/zel/");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

TEST_F(SystemFunctionsTest, FolderNamesThatLeaveTheDataHomeAreRefused)
{
    struct Case {
        const char* name;
        bool safe;
    };
    // A name is refused when it is empty, begins with a separator or has "." or ".." as a level,
    // even where ".." would stay inside, as in "a\..\b". Both separators count alike.
    const Case cases[] = {
        {"zel", true},     {"zel/saves", true}, {"a\\b", true},     {"zel/", true},      {"my game", true},
        {"", false},       {"/etc", false},     {"\\abs", false},   {"..", false},       {"a/../..", false},
        {"a\\..\\b", false}, {".", false},      {"a/./b", false},   {"//", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemFunctions::IsSafeFolderName(c.name), c.safe) << c.name;

    for (const char* bad : {"../../outside", "/tmp/elsewhere"}) {
        g_systemFunctionsLog.clear();
        EXPECT_EQ(SystemFunctions::GetSaveFolder(bad, "Quorvik"), "") << bad;
        EXPECT_TRUE(Logged("Refusing a savegame folder")) << bad;
    }
    EXPECT_EQ(SystemFunctions::GetSaveFolder("zel", "../Quorvik"), "");
    // These are the places the names would reach: from home/Quorvik, "../../outside" climbs past
    // "data home" into the temp folder, and "../Quorvik" from home lands there too.
    EXPECT_FALSE(fs::exists(dir.File("outside")));
    EXPECT_FALSE(fs::exists(dir.File("Quorvik")));
}

TEST_F(SystemFunctionsTest, SaveFolderBlockedByAFile)
{
    fs::create_directories(home + "/Quorvik");
    testsupport::WriteText(home + "/Quorvik/zel", "not a folder");
    EXPECT_EQ(SystemFunctions::GetSaveFolder("zel/saves", "Quorvik"), "");
    // The message names the level that failed, the one ending in zel/, and not the full path
    // ending in saves/.
    EXPECT_TRUE(Logged("Unable to create path for savegame: " + home + "/Quorvik/zel/"));
}

TEST_F(SystemFunctionsTest, LanguageNamesAndCodes)
{
    const std::pair<const char*, const char*> locales[] = {
        {"de", "german"},  {"pt_BR", "portuguese"}, {"zh-Hans", "chinese"}, {"EN_us", "english"},
        {"sv", "swedish"}, {"ja_JP.UTF-8", "japanese"}, {"ko", "korean"}, {"nl_BE@euro", "dutch"},
        {"ru", "russian"}, {"es", "spanish"}, {"fr_CA", "french"}, {"it", "italian"},
        {"pl", ""},        {"C", ""},           {"", ""},             {"english", ""},
    };
    for (const auto& [locale, name] : locales) EXPECT_EQ(SystemFunctions::LanguageNameFromLocale(locale), name) << locale;

    // The reverse lookup is exact: "English" with a capital finds nothing, unlike the locale codes
    // above, whose case does not matter.
    const std::pair<const char*, const char*> codes[] = {
        {"english", "en"}, {"russian", "ru"}, {"chinese", "zh"}, {"portuguese", "pt"}, {"dutch", "nl"},
        {"swedish", "sv"}, {"italian", "it"}, {"spanish", "es"}, {"french", "fr"},     {"german", "de"},
        {"korean", "ko"},  {"japanese", "ja"}, {"polish", ""},   {"English", ""},      {"", ""},
    };
    for (const auto& [name, code] : codes) EXPECT_EQ(SystemFunctions::IsoCodeOfLanguage(name), code) << name;
}

TEST_F(SystemFunctionsTest, OnlyCleanWebAddressesOpen)
{
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme must be http or https, in either case, with a host after it. A port needs digits,
    // a bracketed IPv6 host passes, and user names, spaces, quotes, line breaks and bytes outside
    // ASCII are refused.
    const Case cases[] = {
        {"http://example.com", true},
        {"https://www.example.com/path/page.html?x=1&y=%20#top", true},
        {"HTTPS://example.com:8080/", true},
        {"https://[2001:db8::1]/", true},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\"; rm -rf ~", false},
        {"https://user@example.com/", false},
        {"https://example.com:/", false},
        {"https://example.com:80a/", false},
        {"https://-example.com/", false},
        {"https://example.com/\n", false},
        {"https://example.com/\xc3\xa9", false},
        {"example.com", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemFunctions::IsOpenableURL(c.url), c.ok) << c.url;

    EXPECT_FALSE(SystemFunctions::OpenURL("file:///etc/passwd"));
    EXPECT_TRUE(Logged("Refusing to open the address: file:///etc/passwd"));
}

TEST_F(SystemFunctionsTest, InstanceLockAllowsOneHolder)
{
    SystemFunctions::InstanceLock first, second;
    EXPECT_EQ(first.Acquire(dir.Path()), SystemFunctions::InstanceLock::kAcquired);
    // Both objects live in one process, so the lock has to belong to the object. A POSIX record
    // lock from fcntl belongs to the process and would let the second one in.
    EXPECT_EQ(second.Acquire(dir.Path()), SystemFunctions::InstanceLock::kHeldElsewhere);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_EQ(second.Acquire(dir.Path()), SystemFunctions::InstanceLock::kAcquired);
    SystemFunctions::InstanceLock nowhere;
    EXPECT_EQ(nowhere.Acquire(dir.File("missing/folder")), SystemFunctions::InstanceLock::kUnavailable);
}

TEST_F(SystemFunctionsTest, InstanceLockTakesOnlyARegularFileOfItsOwn)
{
    // A FIFO would block the open before any output; a link would lock (and create) a file
    // elsewhere.
    ASSERT_EQ(::mkfifo(dir.File("fifo.lock").c_str(), 0644), 0);
    // The target does not exist, so an open that followed the link with creation on would leave
    // elsewhere.lock behind, which the last check looks for.
    ASSERT_EQ(::symlink(dir.File("elsewhere.lock").c_str(), dir.File("link.lock").c_str()), 0);
    for (const char* name : {"fifo.lock", "link.lock"}) {
        SCOPED_TRACE(name);
        SystemFunctions::InstanceLock lock;
        EXPECT_EQ(lock.Acquire(dir.Path(), name), SystemFunctions::InstanceLock::kUnavailable);
        EXPECT_TRUE(Logged("Refused the lock file " + dir.File(name) + ": not a regular file"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere.lock")));
}

TEST_F(SystemFunctionsTest, MessagesAndErrorTexts)
{
    SystemFunctions::ShowMessage(u"Gr\u00f6\u00dfe", u"Text \u20ac");
    ASSERT_EQ(g_boxes.size(), 1u);
    // The literal is split before "e" because a hex escape takes every hex digit that follows, and
    // \x9fe would be one escape.
    EXPECT_EQ(g_boxes[0].caption, "Gr\xc3\xb6\xc3\x9f" "e");
    EXPECT_EQ(g_boxes[0].text, "Text \xe2\x82\xac");
    EXPECT_TRUE(Logged("Gr\xc3\xb6\xc3\x9f" "e: Text \xe2\x82\xac"));

    EXPECT_FALSE(SystemFunctions::FormatError(ENOENT).empty());
    // glibc has a text even for unknown numbers, so an empty result means the helper filters them
    // out.
    EXPECT_EQ(SystemFunctions::FormatError(99999), "");

    // The last error shows up with its number; without any error nothing is shown.
    SDL_SetError("display went away");
    errno = EACCES;
    SystemFunctions::PopupLastError();
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1].caption, "Windows Error: " + std::to_string(EACCES));
    EXPECT_EQ(g_boxes[1].text, "display went away");
    SDL_ClearError();
    errno = ENOENT;
    SystemFunctions::PopupLastError();
    ASSERT_EQ(g_boxes.size(), 3u);
    EXPECT_EQ(g_boxes[2].text, SystemFunctions::FormatError(ENOENT));
    errno = 0;
    SystemFunctions::PopupLastError();
    EXPECT_EQ(g_boxes.size(), 3u);

    EXPECT_NE(SystemFunctions::GetOSVersionString(), "UNKNOWN");
    EXPECT_TRUE(SystemFunctions::CheckSystemVersion());
}

TEST_F(SystemFunctionsTest, KeepAwakeInhibitsTheScreenSaverOnlyWithBitZero)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const struct {
        // Bit zero decides alone: 2 leaves the screen saver on, 3 (bits 0 and 1) turns it off.
        uint32_t flags;
        bool enabledAfter;
    } cases[] = {{0, true}, {2, true}, {1, false}, {3, false}};
    for (const auto& c : cases) {
        SDL_EnableScreenSaver();
        SystemFunctions::KeepAwake(c.flags);
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, c.enabledAfter) << c.flags;
    }
    EXPECT_FALSE(SystemFunctions::IsMinimized(nullptr));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A box shown the way the desktop shows one (in a child process the caller waits for), and a
// quit signal arriving while it is up.
int g_boxChildStatus = 0;
// Runs inside ShowMessage and returns only when the child has died. Nothing here ends the child,
// so the code under test has to send it SIGTERM once the quit request is seen; otherwise the wait
// goes on forever.
void PresentInChildAndQuit(const std::string&, const std::string&)
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;) ::pause();
    }
    ASSERT_GT(child, 0);
    util::RequestQuit();
    pid_t done = -1;
    // A signal can interrupt the wait before the child ends; the status is only filled in when
    // waitpid succeeds.
    do {
        done = ::waitpid(child, &g_boxChildStatus, 0);
    } while (done == -1 && errno == EINTR);
}

TEST_F(SystemFunctionsTest, AQuitSignalClosesTheBoxThatIsUp)
{
    util::ClearQuitRequest();
    g_boxChildStatus = 0;
    SystemFunctions::SetMessagePresenterForTests(&PresentInChildAndQuit);
    SystemFunctions::ShowMessage(u"Zel", u"Another copy of the game is already running.");
    util::ClearQuitRequest();
    // The status starts as 0, which reads as a normal exit, so a presenter that never ran fails
    // here. WTERMSIG has meaning only after this check.
    ASSERT_TRUE(WIFSIGNALED(g_boxChildStatus));
    EXPECT_EQ(WTERMSIG(g_boxChildStatus), SIGTERM);
    EXPECT_TRUE(Logged("Asked to quit while a message box is up"));
}

} // namespace
