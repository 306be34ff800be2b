/*
 * Checks how a process-wide error manager names, logs, holds and delivers errors. A test raises an
 * error by code, then reads the outcome from the return value, the pending error, the captured log
 * text and the calls its handler recorded. Manager and logger are singletons, so the fixture
 * resets them around each test and empties both global records. Whether a handler is installed
 * before or after the error is raised decides if it is delivered at once or waits for a poll.
 */
#include "core/log.h"
#include "core/system_error.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using util::Logger;

namespace {

std::string g_systemErrorLog;

void CaptureSystemErrorLog(const char* text)
{
    g_systemErrorLog += text;
}

struct Call {
    int32_t code;
    // Held as a string, so the record does not depend on how long the handler's name pointer stays
    // valid.
    std::string name;
    int32_t severity;
    void* user;
};
std::vector<Call> g_calls;

bool RecordingHandler(int32_t code, const char* name, int32_t severity, void* user)
{
    g_calls.push_back({code, name, severity, user});
    return false;
}

// Raises another error from inside the handler.
bool ReentrantHandler(int32_t code, const char* name, int32_t severity, void* user)
{
    g_calls.push_back({code, name, severity, user});
    // The nested call returns true although nothing is delivered. If it were delivered, this
    // handler would call itself without end.
    EXPECT_TRUE(SystemErrorManager::GetInstance().TriggerError(SystemErrorManager::DISC_NO_DISC));
    return false;
}

class SystemErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger::GetInstance().ResetForTests();
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, Logger::kToConsole);
        Logger::GetInstance().consoleHook = CaptureSystemErrorLog;
        Logger::GetInstance().Init(dir.File("zel.log"), false);
        // Emptied after Init, so lines printed during logger start-up cannot satisfy or spoil a
        // search.
        g_systemErrorLog.clear();
        g_calls.clear();
        manager().ResetForTests();
    }
    void TearDown() override
    {
        // A test may leave a handler whose user pointer is one of its own locals, which is gone by
        // now.
        manager().ResetForTests();
        Logger::GetInstance().ResetForTests();
    }
    static SystemErrorManager& manager() { return SystemErrorManager::GetInstance(); }
    testsupport::TempDir dir;
};

TEST_F(SystemErrorTest, NamesAndSeverities)
{
    // Codes 18, 19 and -1 lie just outside the named ones and fall back to "unknown". Severity 0
    // alone does not mark such a code, since 17 has it too.
    const struct {
        int32_t code;
        const char* name;
        int32_t severity;
    } cases[] = {
        {0, "DISC_NO_DISC", 2},
        {3, "DISC_FATAL_ERROR", 3},
        {8, "WIISAVE_INSUFFICIENT_SPACE", 1},
        {12, "WIISAVE_MEMORY_CORRUPT", 4},
        {17, "ONLINE_NO_SERVER", 0},
        {18, "unknown", 0},
        {19, "unknown", 0},
        {-1, "unknown", 0},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(SystemErrorManager::GetErrorName(c.code), c.name) << c.code;
        EXPECT_EQ(SystemErrorManager::GetSeverity(c.code), c.severity) << c.code;
    }
}

TEST_F(SystemErrorTest, ErrorWithoutHandlerWaitsForOne)
{
    EXPECT_TRUE(manager().Poll());
    EXPECT_EQ(g_systemErrorLog.find("Error encountered"), std::string::npos);

    EXPECT_TRUE(manager().TriggerError(SystemErrorManager::WIISAVE_DATA_CORRUPT));
    EXPECT_NE(g_systemErrorLog.find("Error encountered : (10) WIISAVE_DATA_CORRUPT"), std::string::npos);
    EXPECT_EQ(manager().GetPendingError(), 10);
    // Still no handler: polling keeps it pending.
    EXPECT_TRUE(manager().Poll());
    EXPECT_EQ(manager().GetPendingError(), 10);

    // Only the address matters: the handler must get back the very pointer given to SetHandler.
    int user = 0;
    manager().SetHandler(RecordingHandler, &user);
    EXPECT_TRUE(manager().Poll());
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].code, 10);
    EXPECT_EQ(g_calls[0].name, "WIISAVE_DATA_CORRUPT");
    EXPECT_EQ(g_calls[0].severity, 1);
    EXPECT_EQ(g_calls[0].user, &user);
    // Delivered once, not again on every later poll.
    EXPECT_EQ(manager().GetPendingError(), SystemErrorManager::NO_ERROR);
    manager().Poll();
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(SystemErrorTest, HandlerAnswersAndIsNotReentered)
{
    manager().SetHandler(ReentrantHandler, nullptr);
    // False is the handler's own answer; without a handler the same call returns true.
    EXPECT_FALSE(manager().TriggerError(SystemErrorManager::WIIMOTE_BATTERY_LOW));
    // The error raised inside the handler was dropped, not delivered or queued.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].code, SystemErrorManager::WIIMOTE_BATTERY_LOW);
    EXPECT_EQ(manager().GetPendingError(), SystemErrorManager::NO_ERROR);
    // No longer busy afterwards.
    EXPECT_FALSE(manager().TriggerError(SystemErrorManager::ONLINE_NO_SERVER));
    // One more call, not two: the handler raises its nested error again, and that one is dropped
    // as before.
    EXPECT_EQ(g_calls.size(), 2u);
}

} // namespace
