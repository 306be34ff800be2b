#include "platform/startup_files.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "core/log.h"
#include "platform/window_handler_sdl.h"

namespace platform {

namespace {

// Messages of this stage are queued until the log opens, and the log may never open (a second
// copy): standard error is where a user starting from a terminal sees them.
void TellUser(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::string WorkingFolder()
{
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
    return buffer.data();
}

} // namespace

StartupFiles PrepareStartupFiles(WindowHandlerSDL& window, const std::string& logName)
{
    StartupFiles files;
    files.folder = window.GetSaveFolder();
    if (files.folder.empty()) {
        const std::string text = "No usable save folder: the log and the save file go to the working folder " +
                                 WorkingFolder();
        LOG_MSG(MSG_WARNING) << text;
        TellUser(text);
    }
    if (!window.AllowMultipleInstances()) {
        const std::string lockFolder = files.folder.empty() ? std::string(".") : files.folder;
        if (window.AcquireInstanceLock(lockFolder) == SystemFunctions::InstanceLock::kHeldElsewhere) {
            TellUser("Already one instance of game running!");
            // Started from a desktop launcher, nobody reads standard error.
            window.ShowMessage(u"Already running", u"Already one instance of game running!");
            files.outcome = StartupFiles::kAlreadyRunning;
            return files;
        }
    }
    files.logPath = files.folder + logName;
    return files;
}

} // namespace platform
