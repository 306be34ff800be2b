#include <gtest/gtest.h>

#include "gameflow_env.h"

namespace {

using GameFlowManagerTest = gameflowenv::GameflowEnv;

TEST_F(GameFlowManagerTest, JumpSwitchesWithExitSetupEnter)
{
    gameflowenv::RecordingGameState* a = AddRecordingState("a");
    gameflowenv::RecordingGameState* b = AddRecordingState("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Flow().JumpToState("a");
    Flow().JumpToState("b");
    EXPECT_EQ(gameflowenv::CallLog(),
              (std::vector<std::string>{"a.Setup", "a.OnEnter", "a.OnExit", "b.Setup", "b.OnEnter"}));
    EXPECT_EQ(Flow().GetCurrentState(), b);
    EXPECT_EQ(Flow().GetPreviousState(), a);
}

} // namespace
