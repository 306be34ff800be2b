// Entry point of the game. For now it opens the log in the save folder and reports start-up;
// the application object takes over here once it exists.
#include "core/file_io.h"
#include "core/log.h"

#include <cstdlib>
#include <string>

namespace {

const char* kCompanyName = "Quorvik";
const char* kGameFolderName = "zel";
const char* kVersion = "1.0.3";

// The save folder under the XDG data home: <data home>/<company>/<game>/.
std::string ComputeSaveFolder()
{
    std::string home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        home = xdg;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        home = std::string(h) + "/.local/share";
    } else {
        return {};
    }
    std::string folder = home + "/" + kCompanyName + "/" + kGameFolderName + "/";
    if (!util::MakePath(folder)) return {};
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dataFolder = "data";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--data") dataFolder = argv[i + 1];
    }
    std::string saveFolder = ComputeSaveFolder();
    util::Logger& log = util::Logger::GetInstance();
    log.Init(saveFolder + "zel.log", false);
    log.flushAfterMessage = true;
    log.decorate = true;
    if (saveFolder.empty()) {
        LOG_MSG(MSG_ERROR) << "No save folder could be made; the log is written to the working folder";
    }
    LOG_MSG(MSG_INIT) << "zel " << kVersion << " starting on data folder: " << dataFolder;
    LOG_MSG(MSG_INIT) << "Save folder: " << saveFolder;
    return 0;
}
