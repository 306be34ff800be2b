// The process-wide "leave now": set by SIGTERM or SIGINT, or when the window closes for good.
// Loops whose length the data decides (particle systems, loading steps, data lists) check it
// between items, so a quit is honoured however much a frame holds.
#pragma once

namespace util {

// One atomic load: cheap enough for every item of a long loop.
bool QuitRequested();
// Safe in a signal handler.
void RequestQuit();
// A new window starts without one; tests reset it too.
void ClearQuitRequest();
// SIGTERM and SIGINT request the quit instead of ending the process at once; the frame loop
// then shuts down and saves as for a closed window.
void InstallQuitSignals();

} // namespace util
