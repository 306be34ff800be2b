/*
 * Turns SIGTERM, SIGINT or a direct request into one process-wide atomic flag that stays raised
 * until ClearQuitRequest lowers it.
 */
#include "core/quit_request.h"

#include <atomic>
#include <csignal>

namespace util {

namespace {

std::atomic<bool> g_quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

// A signal can interrupt code that holds a lock, so the handler only stores to the flag; logging
// or allocating here could deadlock.
void OnQuitSignal(int)
{
    g_quitRequested.store(true, std::memory_order_relaxed);
}

} // namespace

bool QuitRequested()
{
    return g_quitRequested.load(std::memory_order_relaxed);
}

void RequestQuit()
{
    g_quitRequested.store(true, std::memory_order_relaxed);
}

void ClearQuitRequest()
{
    g_quitRequested.store(false, std::memory_order_relaxed);
}

void InstallQuitSignals()
{
    struct sigaction action{};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes carry on: the quit is acted on between frames.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace util
