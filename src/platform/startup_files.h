// The files a starting game claims before it writes anything: the save folder (or the working
// folder in its place), the single-instance lock in it, and the log path there.
#pragma once

#include <string>

class WindowHandlerSDL;

namespace platform {

struct StartupFiles {
    enum Outcome { kReady, kAlreadyRunning };
    Outcome outcome = kReady;
    // The save folder with its trailing "/"; empty when the working folder stands in.
    std::string folder;
    // folder + the log's name.
    std::string logPath;
};

// Runs before the log is opened. The lock is taken first, so a second copy of the game never
// opens (and truncates) the running copy's log: on a clash it only reports, in the log queue,
// on standard error and in a message box, and answers kAlreadyRunning. A working-folder fallback is reported
// the same way.
StartupFiles PrepareStartupFiles(WindowHandlerSDL& window, const std::string& logName);

} // namespace platform
