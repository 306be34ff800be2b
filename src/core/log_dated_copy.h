// The name of a log's dated copy, kept after a crash or when the logger is told to keep one.
#pragma once

#include <ctime>
#include <string>

namespace util {

// The path's part before the file name's last "." + " (" + the local time text of when with
// every ":" made "-" + ")" + the rest: "zel.log" gives "zel (Www Mmm dd hh-mm-ss yyyy ).log".
std::string LogDatedCopyName(const std::string& path, std::time_t when);

// How many dated copies of one log stay beside it; older ones are removed.
constexpr size_t kKeptDatedLogs = 10;

// Before a new session truncates the log at path: keeps the last session's log under its dated
// name (the time it was last written), unless that copy exists already (a crash kept it), and
// removes the oldest dated copies beyond kept. Returns the copy's name, empty when none was made.
std::string KeepPreviousLog(const std::string& path, size_t kept = kKeptDatedLogs);

} // namespace util
