#include "platform/crash_reporter.h"

namespace CrashReporter {

namespace {
Config gCrashConfig;
} // namespace

bool Install(const std::string&, const std::string&, const std::string&, bool) { return false; }
bool IsInstalled() { return false; }
const Config& GetConfig() { return gCrashConfig; }
const char* GetExceptionName(uint32_t) { return "an Unknown exception type"; }
uint32_t GetExceptionCode(int, int) { return kUnknownException; }
std::string MakeDumpName(const std::string&, const std::string&, const char*, const char*) { return {}; }
std::string GetDumpPath() { return {}; }
std::string MarkerPathFor(const std::string& logPath) { return logPath + ".crash"; }
void ProcessException(int, siginfo_t*, void*) {}
std::string RecoverPreviousCrash(const std::string&) { return {}; }

} // namespace CrashReporter
