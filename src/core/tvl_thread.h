// The engine's worker thread object.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace util {

class TervalonThread {
public:
    // Runs on the new thread; the result is the thread's exit code.
    using EntryFunction = int (*)(TervalonThread* thread);

    enum State : int32_t {
        STATE_NOT_STARTED = 0,
        STATE_RUNNING = 1, // set when the thread was created; kept after it ends
        STATE_FAILED = 4,  // the thread could not be created
    };

    // The system's thread priority levels, lowest to highest.
    enum Priority : int32_t {
        PRIORITY_IDLE = 0,
        PRIORITY_LOWEST = 1,
        PRIORITY_BELOW_NORMAL = 2,
        PRIORITY_NORMAL = 3,
        PRIORITY_ABOVE_NORMAL = 4,
        PRIORITY_HIGHEST = 5,
        PRIORITY_TIME_CRITICAL = 6,
    };

    TervalonThread() = default;
    // Stops (asks and joins) a thread still held: a live thread must not outlive its object.
    ~TervalonThread();
    TervalonThread(const TervalonThread&) = delete;
    TervalonThread& operator=(const TervalonThread&) = delete;

    // Stores the entry function and argument and starts the thread at once.
    void Begin(EntryFunction entry, void* argument);
    bool StartThread();
    static int ThreadProc(TervalonThread* thread);

    // Recorded only: worker priorities are a hint the scheduler here does not need.
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return priority_; }

    // Blocks until the thread has ended; false for a null or never-started object.
    static bool Wait(TervalonThread* thread);

    // Asks the entry function to end (see IsStopRequested) and joins the thread.
    // A thread is never killed, so an entry function must poll the request.
    void Stop();
    bool IsStopRequested() const { return stopRequested_.load(std::memory_order_acquire); }

    void* GetArgument() const { return argument_; }
    int32_t GetState() const { return state_.load(std::memory_order_acquire); }
    // Whether a system thread is held (not yet joined by Wait or Stop).
    bool HasHandle() const { return held_.load(std::memory_order_acquire); }
    // The entry function's result once the thread has ended; 0 before.
    int GetExitCode() const { return exitCode_.load(std::memory_order_acquire); }

private:
    bool Join();

    EntryFunction entry_ = nullptr;
    void* argument_ = nullptr;
    std::atomic<int32_t> state_{STATE_NOT_STARTED};
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> exitCode_{0};
    int32_t priority_ = PRIORITY_NORMAL;
    // Guards handle_ while it is created or joined; the thread itself never takes it, so it
    // can ask about its own object while the owner waits for it.
    std::mutex handleLock_;
    std::thread handle_;
    std::atomic<bool> held_{false};
    std::atomic<std::thread::id> threadId_{};
};

// Suspends the calling thread.
void SleepMs(uint32_t milliseconds);

} // namespace util
