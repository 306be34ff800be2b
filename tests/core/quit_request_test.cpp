// The process-wide quit request: a termination signal sets it instead of ending the process.
#include <gtest/gtest.h>

#include <csignal>

#include "core/quit_request.h"

namespace {

TEST(QuitRequestTest, TerminationSignalsRequestTheQuitAndTheProcessLivesOn)
{
    util::InstallQuitSignals();
    for (const int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signo);
        util::ClearQuitRequest();
        EXPECT_FALSE(util::QuitRequested());
        ASSERT_EQ(std::raise(signo), 0);
        EXPECT_TRUE(util::QuitRequested());
    }
    util::ClearQuitRequest();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace
