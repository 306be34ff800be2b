// Entry point of the game: the window handler, the log path, then the game's main.
#include <csignal>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "core/file_io.h"
#include "core/log.h"
#include "core/log_dated_copy.h"
#include "core/quit_request.h"
#include "core/state_holder.h"
#include "core/vfs.h"
#include "game/rules/zel_app.h"
#include "platform/crash_reporter.h"
#include "platform/send_file_to.h"
#include "platform/startup_files.h"
#include "platform/system_functions.h"

namespace {

const char* kGameTitle = "Zel";
const char* kVersion = "1.0.3";

} // namespace

int main(int argc, char** argv)
{
    // A reader of standard error (or any pipe) that goes away must not end the game: the
    // write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    // "--data <folder>" names the data folder; "--verbose" (or ZEL_VERBOSE=1) copies the whole
    // log to standard error, not only its warnings and errors; every other argument is an item
    // of the game's command line ("Scale[150]", "w[1600]", "h[900]", "autoplayscale").
    std::string dataFolder = "data";
    std::string commandLine;
    const char* verboseVariable = std::getenv("ZEL_VERBOSE");
    bool verbose = verboseVariable && std::string(verboseVariable) == "1";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            dataFolder = argv[++i];
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            if (!commandLine.empty()) commandLine += ',';
            commandLine += arg;
        }
    }
    vfs::VFS::GetInstance().SetDataRoot(dataFolder);

    util::Logger& log = util::Logger::GetInstance();
    log.verboseStderr = verbose;
    for (int32_t level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, 10);
    log.SetLevelFlags(util::Logger::MSG_FATAL, 42);
    log.SetLevelFlags(util::Logger::MSG_BADDATA, 74);

    auto* window = new ZELAppHandler();
    // After the window's SDL start, whose own signal handlers these replace: a signal now
    // reaches the long loops of a frame too, not only the next event poll.
    util::InstallQuitSignals();
    const std::string version = std::string(kGameTitle) + ": " + kVersion;
    // The instance lock comes before the log: a second copy must not truncate the running
    // copy's log. Without a save folder the log goes to the working folder.
    const platform::StartupFiles files = platform::PrepareStartupFiles(*window, "zel.log");
    if (files.outcome == platform::StartupFiles::kAlreadyRunning) {
        delete window;
        log.Shutdown();
        SDL_Quit();
        return 1;
    }
    const std::string& logPath = files.logPath;
    // Before the new log truncates it: a crashed session's log is kept under its dated name.
    const bool crashed = util::IsFile(CrashReporter::MarkerPathFor(logPath));
    const std::string lastCrashDump = CrashReporter::RecoverPreviousCrash(logPath);
    // Any other last session's log is kept the same way; the oldest copies go.
    if (!crashed) util::KeepPreviousLog(logPath);
    LOG_MSG(MSG_INIT) << version << " on data folder " << dataFolder;

    // The application takes the window over and deletes it. Its construction opens the log;
    // the crash reporter comes right after, with its dump beside the log. Without a support
    // address in config.ini it is silent; with one, a crash of the last session is offered as
    // a mail, and only the player's yes sends it.
    ZELApp* application = ZELApp::Launch(window, kGameTitle, ZELApp::kDefaultWidth, ZELApp::kDefaultHeight,
                                         commandLine, logPath);
    if (application) {
        script::StateHolder config;
        const std::string supportAddress =
            config.Load("config.ini") ? config.GetString("Config", "SupportAddress", "") : std::string();
        CrashReporter::Install(kGameTitle, supportAddress, files.folder.empty() ? "." : files.folder, false);
        CrashReporter::OfferReport(lastCrashDump, &SystemFunctions::AskYesNo, CSendFileTo());
    }
    const bool started = application && application->Start(kGameTitle);
    if (started) {
        while (application->RunFrame()) {
        }
    }
    const int result = ZELApp::Finish(application, started);
    log.Shutdown();
    // The window closed its video subsystem; this releases what SDL keeps beyond it.
    SDL_Quit();
    return result;
}
