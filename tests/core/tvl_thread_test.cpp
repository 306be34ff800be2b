/*
 * Checks a thread wrapper that runs an entry function with an argument and offers waiting,
 * stopping, restarting and priorities. Each test hands a Job to a worker through the thread
 * object, and the worker reports back through the Job's atomics and its exit code. Stopping is
 * cooperative: the owner raises a request, the entry function polls it and returns, and the owner
 * joins. A Job must therefore outlive the thread that uses it.
 */
#include "core/log.h"
#include "core/tvl_thread.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

using util::Logger;
using util::TervalonThread;

namespace {

// Guards the captured text, since a worker may log while the test reads it.
std::mutex g_logLock;
std::string g_tvlThreadLog;

void CaptureTvlThreadLog(const char* text)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    g_tvlThreadLog += text;
}

std::string LogText()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    // The copy is made under the lock, so callers can search it without holding the mutex.
    return g_tvlThreadLog;
}

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger::GetInstance().ResetForTests();
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, Logger::kToConsole);
        Logger::GetInstance().consoleHook = CaptureTvlThreadLog;
        // Without a file the log only queues its lines.
        Logger::GetInstance().Init(dir.File("zel.log"), false);
        // Taken only after Init, because the log hook locks the same non-recursive mutex; a line
        // logged on this thread while it is held would deadlock.
        std::lock_guard<std::mutex> guard(g_logLock);
        g_tvlThreadLog.clear();
    }
    void TearDown() override { Logger::GetInstance().ResetForTests(); }
    testsupport::TempDir dir;
};

// Shared between a test and its worker.
struct Job {
    // Needs no atomic: it is written before Begin and only read once the worker exists.
    int input = 0;
    std::atomic<int> seen{0};
    std::atomic<bool> finished{false};
    // Starts as true, so a false seen later can only come from the worker's own Wait call.
    std::atomic<bool> selfWait{true};
};

int AddOne(TervalonThread* thread)
{
    auto* job = static_cast<Job*>(thread->GetArgument());
    job->seen = job->input;
    // The return value becomes the exit code: input 41 gives seen 41 and exit code 42.
    return job->input + 1;
}

// Runs until its owner asks it to stop.
int RunUntilStopped(TervalonThread* thread)
{
    auto* job = static_cast<Job*>(thread->GetArgument());
    while (!thread->IsStopRequested()) util::SleepMs(1);
    job->finished = true;
    return 7;
}

int WaitForItself(TervalonThread* thread)
{
    auto* job = static_cast<Job*>(thread->GetArgument());
    job->selfWait = TervalonThread::Wait(thread);
    return 0;
}

TEST_F(ThreadTest, RunsEntryWithArgumentAndWaitsForIt)
{
    Job job;
    job.input = 41;
    TervalonThread thread;
    thread.Begin(AddOne, &job);
    // Does not race with a short worker, since the state stays RUNNING even after the entry
    // function has returned.
    EXPECT_EQ(thread.GetState(), TervalonThread::STATE_RUNNING);
    ASSERT_TRUE(TervalonThread::Wait(&thread));
    EXPECT_EQ(job.seen, 41);
    EXPECT_EQ(thread.GetExitCode(), 42);
    // The state is kept after the thread ended; waiting again returns at once.
    EXPECT_EQ(thread.GetState(), TervalonThread::STATE_RUNNING);
    // The released handle, not the state, shows that the thread has been joined.
    EXPECT_FALSE(thread.HasHandle());
    EXPECT_TRUE(TervalonThread::Wait(&thread));

    // The object can be started again with a new argument.
    Job second;
    second.input = 9;
    // Begin accepts a used object, whereas StartThread refuses one whose state is still RUNNING.
    thread.Begin(AddOne, &second);
    ASSERT_TRUE(TervalonThread::Wait(&thread));
    EXPECT_EQ(second.seen, 9);
    EXPECT_EQ(thread.GetExitCode(), 10);
}

TEST_F(ThreadTest, WaitRefusesNullAndUnstartedThreads)
{
    TervalonThread idle;
    EXPECT_FALSE(TervalonThread::Wait(nullptr));
    EXPECT_FALSE(TervalonThread::Wait(&idle));
    EXPECT_EQ(idle.GetState(), TervalonThread::STATE_NOT_STARTED);
}

TEST_F(ThreadTest, SecondStartIsRefused)
{
    Job job;
    TervalonThread thread;
    // This entry keeps the worker alive until Stop, so the first refusal is tested against a
    // thread that is really running.
    thread.Begin(RunUntilStopped, &job);
    EXPECT_FALSE(thread.StartThread());
    EXPECT_NE(LogText().find("Thread is in an invalid state for starting!"), std::string::npos);
    thread.Stop();
    // Still refused after the thread ended: the state is not reset.
    EXPECT_FALSE(thread.StartThread());
}

TEST_F(ThreadTest, StopAsksTheThreadToEndAndJoinsIt)
{
    Job job;
    TervalonThread thread;
    thread.Begin(RunUntilStopped, &job);
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Stop();
    // Joined: the entry function has returned normally, not been cut off.
    EXPECT_TRUE(job.finished);
    EXPECT_EQ(thread.GetExitCode(), 7);
    EXPECT_FALSE(thread.HasHandle());
    thread.Stop(); // nothing left to stop
}

TEST_F(ThreadTest, BeginAndDestructionEndARunningThread)
{
    // Both jobs are declared outside the block, because the thread's destructor still waits for a
    // worker that writes to them.
    Job first;
    Job second;
    {
        TervalonThread thread;
        thread.Begin(RunUntilStopped, &first);
        // A restart ends the thread still running on the object first.
        thread.Begin(RunUntilStopped, &second);
        EXPECT_TRUE(first.finished);
        // The request that ended the first worker must be cleared, or the second would leave its
        // loop at once.
        EXPECT_FALSE(thread.IsStopRequested());
        EXPECT_TRUE(thread.HasHandle());
    }
    EXPECT_TRUE(second.finished);
}

TEST_F(ThreadTest, PriorityChangesOnlyOnAHeldRunningThread)
{
    Job job;
    TervalonThread thread;
    thread.SetPriority(TervalonThread::PRIORITY_LOWEST);
    EXPECT_EQ(thread.GetPriority(), TervalonThread::PRIORITY_NORMAL);

    thread.Begin(RunUntilStopped, &job);
    // The rows build on each other: 7 and -1 are refused, so the 1 set before them stays. The last
    // accepted value, 2, is also what remains after Stop.
    const struct {
        int32_t requested;
        int32_t expected;
    } cases[] = {{0, 0}, {6, 6}, {1, 1}, {7, 1}, {-1, 1}, {2, 2}};
    for (const auto& c : cases) {
        thread.SetPriority(c.requested);
        EXPECT_EQ(thread.GetPriority(), c.expected) << "requested " << c.requested;
    }
    thread.Stop();
    thread.SetPriority(TervalonThread::PRIORITY_HIGHEST);
    EXPECT_EQ(thread.GetPriority(), TervalonThread::PRIORITY_BELOW_NORMAL);
}

TEST_F(ThreadTest, ThreadWaitingForItselfFailsInsteadOfHanging)
{
    Job job;
    TervalonThread thread;
    thread.Begin(WaitForItself, &job);
    ASSERT_TRUE(TervalonThread::Wait(&thread));
    EXPECT_FALSE(job.selfWait);
    EXPECT_NE(LogText().find("PROGRAMMER ASSERT"), std::string::npos);
}

} // namespace
