#include "core/tvl_thread.h"

#include "core/log.h"

#include <chrono>
#include <system_error>

namespace util {

TervalonThread::~TervalonThread()
{
    Stop();
}

void TervalonThread::Begin(EntryFunction entry, void* argument)
{
    // A thread still held from an earlier start is ended first; dropping it would leave a
    // thread running on an object that is about to be reused.
    Stop();
    entry_ = entry;
    argument_ = argument;
    exitCode_.store(0, std::memory_order_release);
    stopRequested_.store(false, std::memory_order_release);
    state_.store(STATE_NOT_STARTED, std::memory_order_release);
    StartThread();
}

bool TervalonThread::StartThread()
{
    if (state_.load(std::memory_order_acquire) != STATE_NOT_STARTED) {
        LOG_MSG(MSG_ERROR) << "Thread is in an invalid state for starting!";
        return false;
    }
    std::lock_guard<std::mutex> guard(handleLock_);
    if (handle_.joinable()) {
        // Only possible when a thread restarts its own object: it cannot join itself.
        LOG_MSG(MSG_ERROR) << "Thread is in an invalid state for starting!";
        return false;
    }
    priority_ = PRIORITY_NORMAL;
    // Set before the thread exists, so the new thread never sees its object unstarted.
    state_.store(STATE_RUNNING, std::memory_order_release);
    held_.store(true, std::memory_order_release);
    try {
        handle_ = std::thread(&TervalonThread::ThreadProc, this);
    } catch (const std::system_error&) {
        LOG_MSG(MSG_ERROR) << "Unable to intialize thread!";
        held_.store(false, std::memory_order_release);
        state_.store(STATE_FAILED, std::memory_order_release);
        return false;
    }
    return true;
}

int TervalonThread::ThreadProc(TervalonThread* thread)
{
    // Known before the entry function runs, so it can never wait for itself.
    thread->threadId_.store(std::this_thread::get_id(), std::memory_order_release);
    int code = thread->entry_ ? thread->entry_(thread) : 0;
    thread->exitCode_.store(code, std::memory_order_release);
    return code;
}

void TervalonThread::SetPriority(int32_t priority)
{
    if (GetState() != STATE_RUNNING || !HasHandle()) return;
    if (priority < PRIORITY_IDLE || priority > PRIORITY_TIME_CRITICAL) return;
    priority_ = priority;
}

bool TervalonThread::Join()
{
    // Joining itself would never return.
    if (!LOG_CHECK(threadId_.load(std::memory_order_acquire) != std::this_thread::get_id())) return false;
    std::lock_guard<std::mutex> guard(handleLock_);
    if (handle_.joinable()) handle_.join();
    held_.store(false, std::memory_order_release);
    // Ids are reused once joined.
    threadId_.store(std::thread::id(), std::memory_order_release);
    return true;
}

bool TervalonThread::Wait(TervalonThread* thread)
{
    if (!thread || thread->GetState() == STATE_NOT_STARTED) return false;
    return thread->Join();
}

void TervalonThread::Stop()
{
    stopRequested_.store(true, std::memory_order_release);
    Join();
}

void SleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace util
