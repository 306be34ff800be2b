/*
 * Wraps POSIX and SDL calls behind small functions that report failure through their return
 * values, in many cases with a log line. Message boxes run under a BoxQuitWatch, whose thread
 * looks for a quit request while the box call blocks its caller. Save folders are built from the
 * data home downwards, with the folder names checked before they are joined to it. Locale and
 * address helpers work on plain strings. InstanceLock keeps a file descriptor open for as long as
 * its lock is held, and g_presenter is the one piece of changeable state shared between calls.
 */
#include "platform/system_functions.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/file_io.h"
#include "core/log.h"
#include "core/quit_request.h"
#include "core/string_utils.h"

namespace SystemFunctions {

namespace {

// Null means real SDL boxes. Present looks at it; AskYesNoBox does not and always goes to SDL.
MessagePresenter g_presenter = nullptr;

// The processes this one started that still run: every /proc entry whose parent is us.
std::vector<pid_t> ChildProcesses()
{
    // A snapshot: processes may start or end while /proc is being read.
    std::vector<pid_t> children;
    const pid_t self = ::getpid();
    std::error_code error;
    // The error_code forms keep an unreadable /proc from throwing; the loop just ends with what it
    // has found so far.
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Process folders have names made of digits only; other entries of /proc are skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(it->path() / "stat");
        std::string line;
        // The process may have ended since its folder was listed, so a failed read is no error.
        if (!std::getline(stat, line)) continue;
        // "pid (command) state ppid ...": the command may hold blanks and brackets.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Reading goes on after the last bracket: "42 (a) b) S 7" leaves " S 7", so the state is
        // "S" and the parent 7.
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long parent = 0;
        if (rest >> state >> parent && parent == self) children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

// While a box is up, a quit signal (SIGTERM, SIGINT) closes it: a desktop box runs in a child
// process (SDL's X11 box forks one), which is ended so the box call returns and the program
// goes on to leave. A system box that is still there a while later ends the program: boxes come
// at start-up, before anything could need saving.
class BoxQuitWatch {
public:
    // The children are listed before the box exists, so Run can later tell the box's process from
    // those already running. The thread starts in the body, when the members it uses have been
    // constructed.
    explicit BoxQuitWatch(bool systemBox) : systemBox_(systemBox), before_(ChildProcesses())
    {
        thread_ = std::thread([this] { Run(); });
    }
    // Runs when the box call has returned. The thread must be joined here: it uses this object's
    // members, and destroying a joinable std::thread terminates the program.
    ~BoxQuitWatch()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    BoxQuitWatch(const BoxQuitWatch&) = delete;
    BoxQuitWatch& operator=(const BoxQuitWatch&) = delete;

private:
    // A quit request does not notify wake_, so it has to be polled and is noticed within about 50
    // ms. The destructor does notify, so closing a box need not wait for the poll.
    static constexpr std::chrono::milliseconds kPoll{50};
    static constexpr std::chrono::seconds kGrace{3};

    void Run()
    {
        // Held except during the wait below, so done_ is read under the mutex.
        std::unique_lock<std::mutex> lock(mutex_);
        bool closing = false;
        std::chrono::steady_clock::time_point closedAt;
        while (!done_) {
            wake_.wait_for(lock, kPoll);
            // An early or spurious wake-up does no harm, as both conditions are tested afresh each
            // round.
            if (done_ || !util::QuitRequested()) continue;
            if (!closing) {
                closing = true;
                closedAt = std::chrono::steady_clock::now();
                LOG_MSG(MSG_WARNING) << "Asked to quit while a message box is up: closing it";
                for (const pid_t child : ChildProcesses()) {
                    // Sent once, in the round that first sees the request, and only to children
                    // missing from before_.
                    if (std::find(before_.begin(), before_.end(), child) == before_.end()) ::kill(child, SIGTERM);
                }
            } else if (systemBox_ && std::chrono::steady_clock::now() - closedAt > kGrace) {
                LOG_MSG(MSG_ERROR) << "The message box did not close; leaving now";
                util::Logger::GetInstance().Flush(true);
                // The box call still blocks its own thread, so a normal return is not possible.
                // _Exit skips destructors and exit handlers, which is why the log is flushed by
                // hand just before.
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    const bool systemBox_;
    const std::vector<pid_t> before_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    bool done_ = false;
    std::thread thread_;
};

void Present(const std::string& caption, const std::string& text, uint32_t sdlFlags)
{
    // Must be constructed before the box call and live until it returns. With a presenter set it
    // gets false, so a slow presenter never leads to the forced exit.
    BoxQuitWatch watch(g_presenter == nullptr);
    if (g_presenter) {
        g_presenter(caption, text);
        return;
    }
    if (SDL_ShowSimpleMessageBox(sdlFlags, caption.c_str(), text.c_str(), nullptr) != 0) {
        LOG_MSG(MSG_WARNING) << "The message box could not be shown: " << SDL_GetError();
    }
}

std::optional<bool> AskYesNoBox(const std::string& caption, const std::string& text)
{
    BoxQuitWatch watch(true);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    // Matches the ids in the buttons table: 1 is Yes, and any other value, such as that of a box
    // closed without a button, counts as No.
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        LOG_MSG(MSG_WARNING) << "The question \"" << text << "\" could not be shown (" << SDL_GetError() << ")";
        return std::nullopt;
    }
    return pressed == 1;
}

// strerror_r comes in two flavours; both end up here.
[[maybe_unused]] const char* ErrorText(int result, const char* buffer)
{
    // The POSIX form returns 0 and fills the buffer; another result means there is no text to use.
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* ErrorText(const char* result, const char*)
{
    // The GNU form returns the text itself, which need not lie in the caller's buffer. Overload
    // resolution picks the matching function, so the other one stays unused.
    return result;
}

// mkdir with mode 0700; an existing folder is fine. errno is kept for the caller.
bool MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    // EEXIST does not tell a folder from a file of that name, hence the check that follows; a file
    // in the way is reported as ENOTDIR.
    if (errno != EEXIST) return false;
    if (util::IsDirectory(path)) return true;
    errno = ENOTDIR;
    return false;
}

// Every level of an absolute path, as the data home may not exist yet.
bool MakeFolders(const std::string& path)
{
    // Each "/" and the end of the text close a level: "/a/b" makes "/a" at i = 2 and "/a/b" at i =
    // 4.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        // Skips the root, doubled slashes and a trailing slash, which would name no new level.
        if (path[i - 1] == '/') continue;
        if (!MakeFolder(path.substr(0, i))) return false;
    }
    return true;
}

// Empty levels vanish, so "a//b\c" gives a, b and c. IsSafeFolderName and MakeSaveFolder both
// split with this function, so the levels checked are the levels created.
std::vector<std::string> FolderLevels(const std::string& name)
{
    std::vector<std::string> levels;
    std::string level;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!level.empty()) levels.push_back(level);
            level.clear();
        } else {
            level += c;
        }
    }
    if (!level.empty()) levels.push_back(level);
    return levels;
}

bool CreateSaveLevel(const std::string& path)
{
    if (MakeFolder(path)) return true;
    // Relies on errno as MakeFolder left it, so no other call may come between.
    if (errno == ENOENT) {
        LOG_MSG(MSG_FATAL) << "Unable to create path for savegame using CreateDirectory : " << path;
    } else {
        LOG_MSG(MSG_FATAL) << "Unable to create path for savegame: " << path;
    }
    return false;
}

// Changes A to Z only, whatever the C locale; other bytes pass through untouched.
std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Returns an empty string on failure, with the reason or the folder in failed. Levels made before
// the failure are left in place.
std::string MakeSaveFolder(const std::string& gameFolder, const std::string& company, std::string& failed)
{
    std::string home = GetDataHome();
    if (home.empty()) {
        LOG_MSG(MSG_FATAL) << "No data home for the savegame: neither XDG_DATA_HOME nor HOME is set";
        failed = "$XDG_DATA_HOME (neither it nor $HOME is set)";
        return {};
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (!MakeFolders(home)) {
        LOG_MSG(MSG_FATAL) << "Unable to create path for savegame: " << home;
        failed = home;
        return {};
    }
    // The company name is required, while an empty game folder is allowed and the path then ends
    // at the company level. This check must come before the joining below, which takes the names
    // as they are.
    if (!IsSafeFolderName(company) || (!gameFolder.empty() && !IsSafeFolderName(gameFolder))) {
        LOG_MSG(MSG_FATAL) << "Refusing a savegame folder outside the data home: " << company << " / " << gameFolder;
        failed = home + "/" + company + "/" + gameFolder;
        return {};
    }
    // The path keeps its trailing "/", so callers can append a file name directly.
    // "/home/u/.local/share" with company "A" and game folder "B\C" gives
    // "/home/u/.local/share/A/B/C/".
    std::string path = home + "/";
    for (const std::string& level : FolderLevels(company)) {
        path += level + "/";
        if (!CreateSaveLevel(path)) {
            failed = path;
            return {};
        }
    }
    for (const std::string& level : FolderLevels(gameFolder)) {
        path += level + "/";
        if (!CreateSaveLevel(path)) {
            failed = path;
            return {};
        }
    }
    return path;
}

} // namespace

bool CheckSystemVersion()
{
    return true;
}

bool IsMinimized(SDL_Window* window)
{
    // A null window counts as not minimized.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

void KeepAwake(uint32_t flags)
{
    // Only bit 0 acts: flags 3 does the same as 1, and 2 does nothing.
    if (flags & 1u) SDL_DisableScreenSaver();
}

void ShowMessage(const std::u16string& caption, const std::u16string& text)
{
    const std::string c = num::ToString(caption);
    const std::string t = num::ToString(text);
    // Logged first, because Present blocks until the box is closed and may fail to show it.
    LOG_MSG(MSG_WARNING) << c << ": " << t;
    Present(c, t, SDL_MESSAGEBOX_INFORMATION);
}

std::optional<bool> AskYesNo(const std::string& caption, const std::string& text)
{
    return AskYesNoBox(caption, text);
}

void SetMessagePresenterForTests(MessagePresenter presenter)
{
    g_presenter = presenter;
}

std::string FormatError(int32_t code)
{
    char buffer[256] = {};
    const char* text = ErrorText(strerror_r(code, buffer, sizeof(buffer)), buffer);
    if (!text || !*text) return {};
    // The C library names numbers it does not know; that is no text.
    if (std::strncmp(text, "Unknown error", 13) == 0) return {};
    // The text may lie in the local buffer; the returned string copies it before the buffer goes
    // away.
    return text;
}

void PopupLastError()
{
    // Read first, since the calls below may change errno.
    const int code = errno;
    std::string text = SDL_GetError();
    // SDL's message takes precedence; the errno text only fills in when SDL has none. The caption
    // shows the errno value in both cases.
    if (text.empty() && code != 0) text = FormatError(code);
    if (text.empty()) return;
    const std::string caption = num::FormatString("Windows Error: %d", code);
    LOG_MSG(MSG_ERROR) << caption << ": " << text;
    Present(caption, text, SDL_MESSAGEBOX_INFORMATION);
}

std::string GetOSVersionString()
{
    struct utsname name{};
    if (::uname(&name) != 0) return "UNKNOWN";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

std::string GetDataHome()
{
    // A relative value is passed over like a missing one, so "data" here falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

bool IsSafeFolderName(const std::string& name)
{
    // A leading separator has to be caught here, as FolderLevels would drop it silently.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    // System calls stop reading a path at a NUL byte, so the folder created would differ from the
    // name checked here.
    if (name.find('\0') != std::string::npos) return false;
    const std::vector<std::string> levels = FolderLevels(name);
    if (levels.empty()) return false;
    for (const std::string& level : levels) {
        // Only whole levels count: "a/../b" is refused, while "a..b" passes.
        if (level == "." || level == "..") return false;
    }
    return true;
}

std::string GetSaveFolder(const std::string& gameFolder, const std::string& company, std::string* failedFolder)
{
    std::string failed;
    const std::string folder = MakeSaveFolder(gameFolder, company, failed);
    // Cleared on success, so a caller never sees a name left from an earlier failure.
    if (failedFolder) *failedFolder = folder.empty() ? failed : std::string();
    return folder;
}

std::string LanguageNameFromLocale(const std::string& locale)
{
    // "pt_BR.UTF-8" is cut at position 2, leaving "pt" for the table. Without a separator the
    // whole text is the code.
    const size_t end = locale.find_first_of("_-.@");
    const std::string code = LowerAscii(locale.substr(0, end));
    static const struct {
        const char* code;
        const char* name;
    } kLanguages[] = {
        {"zh", "chinese"}, {"de", "german"},  {"en", "english"},    {"es", "spanish"},
        {"fr", "french"},  {"it", "italian"}, {"ja", "japanese"},   {"ko", "korean"},
        {"nl", "dutch"},   {"pt", "portuguese"}, {"ru", "russian"}, {"sv", "swedish"},
    };
    for (const auto& entry : kLanguages) {
        if (code == entry.code) return entry.name;
    }
    return {};
}

std::string GetPreferredLocale()
{
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string result;
    // SDL ends the list with an entry whose language is null, so this also covers an empty list.
    if (locales[0].language) {
        result = locales[0].language;
        if (locales[0].country) result += std::string("_") + locales[0].country;
    }
    // The caller owns the list SDL returns; the strings were copied into result before it is
    // freed.
    SDL_free(locales);
    return result;
}

std::string IsoCodeOfLanguage(const std::string& language)
{
    // The reverse of the table in LanguageNameFromLocale; a language added to one belongs in the
    // other too. Names must match exactly, so "English" finds nothing.
    static const struct {
        const char* name;
        const char* code;
    } kCodes[] = {
        {"english", "en"}, {"russian", "ru"}, {"chinese", "zh"}, {"portuguese", "pt"},
        {"dutch", "nl"},   {"swedish", "sv"}, {"italian", "it"}, {"spanish", "es"},
        {"french", "fr"},  {"german", "de"},  {"korean", "ko"},  {"japanese", "ja"},
    };
    for (const auto& entry : kCodes) {
        if (language == entry.name) return entry.code;
    }
    return {};
}

bool IsOpenableURL(const std::string& url)
{
    size_t start;
    const std::string lower = LowerAscii(url.substr(0, 8));
    if (lower.rfind("http://", 0) == 0) {
        start = 7;
    } else if (lower.rfind("https://", 0) == 0) {
        start = 8;
    } else {
        return false;
    }
    // Characters a well-formed address never holds unescaped.
    for (unsigned char c : url) {
        // Refuses blanks, control characters and each byte outside ASCII. The unsigned type
        // matters: as a signed char, a byte above 0x7F would be negative.
        if (c <= 0x20 || c >= 0x7F) return false;
        if (std::strchr("\"<>\\^`{|}", c)) return false;
    }
    // The authority runs from after the scheme to the first "/", "?" or "#", or to the end of the
    // text.
    const size_t end = url.find_first_of("/?#", start);
    const std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authority.empty()) return false;
    std::string host = authority;
    std::string port;
    // An IPv6 address stands in brackets because it holds colons itself: "[::1]:80" has close = 4,
    // rest ":80" and port "80". An empty "[]" has close = 1 and is refused.
    if (host[0] == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos || close < 2) return false;
        for (size_t i = 1; i < close; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.') return false;
        }
        const std::string rest = host.substr(close + 1);
        if (!rest.empty()) {
            // After the bracket only a port may follow, so "[::1]x" is refused.
            if (rest[0] != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        // The first colon splits host and port, so "host:80:90" gives the port "80:90", which
        // fails the digit test below.
        const size_t colon = host.find(':');
        if (colon != std::string::npos) {
            port = host.substr(colon + 1);
            host.resize(colon);
            if (port.empty()) return false;
        }
        if (host.empty() || host[0] == '.' || host[0] == '-') return false;
        for (unsigned char c : host) {
            // This also refuses a user name before the host, as "@" is not among the accepted
            // characters.
            if (!std::isalnum(c) && c != '.' && c != '-') return false;
        }
    }
    for (unsigned char c : port) {
        if (!std::isdigit(c)) return false;
    }
    // An address without a port arrives here with an empty one and passes.
    return port.size() <= 5;
}

bool OpenURL(const std::string& url)
{
    // Must come before SDL_OpenURL, which passes the text on to the desktop, where other schemes
    // could start other programs.
    if (!IsOpenableURL(url)) {
        LOG_MSG(MSG_ERROR) << "Refusing to open the address: " << url;
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        LOG_MSG(MSG_WARNING) << "Unable to open the address " << url << ": " << SDL_GetError();
        return false;
    }
    return true;
}

InstanceLock::~InstanceLock()
{
    Release();
}

InstanceLock::Result InstanceLock::Acquire(const std::string& folder, const std::string& fileName)
{
    // An object holds at most one lock. The old one is dropped even if the new one then fails.
    Release();
    std::string path = folder;
    util::EnsureTrailingSlash(path);
    path += fileName;
    // O_NOFOLLOW makes a symbolic link in the file's place fail with ELOOP, so its target is not
    // opened.
    const int fd = util::OpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == EINVAL || errno == ELOOP) LOG_MSG(MSG_ERROR) << "Refused the lock file " << path << ": not a regular file";
        return kUnavailable;
    }
    // LOCK_NB returns at once with EWOULDBLOCK when another open of the file holds the lock, where
    // a plain call would wait for it to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno before it is compared.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? kHeldElsewhere : kUnavailable;
    }
    // The lock lasts only while this descriptor is open, so it is kept here and not closed.
    fd_ = fd;
    return kAcquired;
}

void InstanceLock::Release()
{
    // Makes repeated calls harmless, such as an explicit Release followed by the destructor. The
    // lock file stays on disk: the lock on it counts, not its existence.
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    // Keeps a later call from closing a number the system may have given to another file by then.
    fd_ = -1;
}

} // namespace SystemFunctions
