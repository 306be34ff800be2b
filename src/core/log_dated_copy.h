// The name of a log's dated copy, kept after a crash or when the logger is told to keep one.
#pragma once

#include <ctime>
#include <string>

namespace util {

// The path's part before the file name's last "." + " (" + the local time text of when with
// every ":" made "-" + ")" + the rest: "zel.log" gives "zel (Www Mmm dd hh-mm-ss yyyy ).log".
std::string LogDatedCopyName(const std::string& path, std::time_t when);

} // namespace util
