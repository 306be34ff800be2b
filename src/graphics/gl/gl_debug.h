// GL errors in the log. Where the driver offers KHR_debug a debug-message callback reports
// them as they happen; otherwise builds with assertions check glGetError after each draw, and
// release builds never do. Either way each distinct message is logged once, and the whole
// report is capped, so an error repeated every frame cannot flood the log.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

namespace gfx::gl {

// Which messages are logged: the first of each (source, type, id, text), at most kMaxLines in
// all. The text counts too: some drivers give every API error the same id.
class ErrorReport {
public:
    static constexpr int32_t kMaxLines = 32;
    enum Verdict {
        kSkip,     // seen before, or past the cap
        kLog,      // log it
        kLogLast,  // log it; it is the last one (the cap is reached)
    };
    Verdict Admit(uint32_t source, uint32_t type, uint32_t id, const std::string& text);
    void Reset();
    int32_t GetLines() const { return lines_; }

private:
    std::set<std::tuple<uint32_t, uint32_t, uint32_t, std::string>> seen_;
    int32_t lines_ = 0;
};

// Whether contexts are asked for with the debug flag: only in builds with assertions, where
// the driver's extra checking is wanted.
bool WantsDebugContext();

// On the current context: installs the callback when the driver offers KHR_debug (GL 4.3 or the
// extension) and answers whether it did. Errors and undefined behaviour only, reported on the
// calling thread.
bool InstallDebugOutput();
// On the current context, before it is destroyed: the callback goes. The report state is
// process-wide, so a callback that outlived its context would still be harmless.
void RemoveDebugOutput();
bool IsDebugOutputInstalled();

// Around a draw call: messages raised inside it are draw failures ("Unable to draw array"). In
// builds with assertions and without the callback, the end of the scope checks glGetError.
class DrawScope {
public:
    DrawScope();
    ~DrawScope();
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
};

// Logs one GL message through the process-wide report (the callback's body).
void ReportMessage(uint32_t source, uint32_t type, uint32_t id, const std::string& text);

} // namespace gfx::gl
