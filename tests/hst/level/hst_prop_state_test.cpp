// A prop's states: entering a state with and without force, the OnEnterState list, the event
// manager's hook, the stage's "override" entry, Init's refusal of a missing first state, Reset.
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_event_manager.h"
#include "hst_prop_script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsttest {
namespace {

using hst::HSTProp;

// The first name in States is the starting state, "cold" for the dryer. "lost" names a state that
// the table below does not have.
const char* kStateProps = R"(Props = {
  { Name = "dryer", States = "cold,hot" },
  { Name = "lost", States = "nowhere" },
})";
// Each enter list is one t_step with its own parameter, so the pending queue shows which states
// were entered and in what order.
const char* kStateStates = R"(PropStates = {
  { Name = "cold", OnEnterState = "t_step[enter cold]" },
  { Name = "hot", OnEnterState = "t_step[enter hot]", PropAnim = "hot" },
})";

// Stands at the level's event hook and keeps each reported change as "old>new", so a forced
// re-entry is visible as "hot>hot".
class StateEvents : public hst::HSTEventManager {
public:
    void OnPropStateChanged(const std::string& oldState, const std::string& newState, float) override
    {
        changes.push_back(oldState + ">" + newState);
    }
    std::vector<std::string> changes;
};

// Records the stage overrides it is given.
class OverrideProp : public HSTProp {
public:
    using HSTProp::HSTProp;
    std::vector<std::string> overrides;

protected:
    // Receives the last two of the override's four parameters, and just notes them: the base
    // method is not called, so the prop itself stays unchanged.
    void ApplyStateOverride(const num::HashedName& what, const std::string& how) override
    {
        overrides.push_back(what.GetName() + "=" + how);
    }
};

// Script fixture with the dryer tables and a listening event manager. The t_ actions are
// registered by the base SetUp, before any enter list that uses them is queued.
class HSTPropStateTest : public HSTPropScriptTest {
protected:
    void SetUp() override
    {
        HSTPropScriptTest::SetUp();
        WriteData(hst::HSTPropData::kFile, kStateProps);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, kStateStates);
        hst::HSTPropStateData::Instance().Load();
        events = new StateEvents;
        // Set before a prop is made, so a change reported from within Init would be caught too.
        level->SetEventManager(events);
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The prop table is shared by the process, so the world's usual records are put back for
        // the tests that follow.
        WriteData(hst::HSTPropData::kFile, kWorldProps);
        hst::HSTPropData::Instance().Load();
        HSTPropScriptTest::TearDown();
    }
    OverrideProp* MakeDryer()
    {
        auto* prop = new OverrideProp(level.get());
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. Init
        // runs before AddObject, so the prop is already in its first state when the level gets it.
        EXPECT_TRUE(prop->Init("dryer"));
        level->AddObject(prop);
        return prop;
    }
    StateEvents* events = nullptr;
};

TEST_F(HSTPropStateTest, InitEntersTheFirstStateAndRunsItsEnterListWithoutTellingAnyone)
{
    OverrideProp* dryer = MakeDryer();
    EXPECT_EQ(dryer->GetState().GetName(), "cold");
    EXPECT_EQ(dryer->GetInitialState().GetName(), "cold");
    // The enter list is queued but not run yet; that takes a Tick.
    EXPECT_EQ(PendingParams(dryer), std::vector<std::string>{"enter cold"});
    EXPECT_TRUE(events->changes.empty());
    EXPECT_EQ(dryer->GetPropName(), "dryer");
}

TEST_F(HSTPropStateTest, TheSameStateWithoutForceDoesNothingAndWithForceIsEnteredAgain)
{
    OverrideProp* dryer = MakeDryer();
    dryer->SetState("hot", false);
    EXPECT_EQ(events->changes, std::vector<std::string>{"cold>hot"});
    // Entering a state appends its list. What the previous state queued remains in front.
    EXPECT_EQ(PendingParams(dryer), (std::vector<std::string>{"enter cold", "enter hot"}));

    // Letter case does not make another state.
    dryer->SetState("HOT", false);
    dryer->SetState("hot", false);
    EXPECT_EQ(events->changes.size(), 1u);
    EXPECT_EQ(PendingParams(dryer).size(), 2u);

    dryer->SetState("hot", true);
    // Force skips the comparison with the current state, so the change is reported and the list
    // queued a second time.
    EXPECT_EQ(events->changes, (std::vector<std::string>{"cold>hot", "hot>hot"}));
    EXPECT_EQ(PendingParams(dryer), (std::vector<std::string>{"enter cold", "enter hot", "enter hot"}));

    // A state the table lacks changes nothing.
    dryer->SetState("melted", false);
    // A refused state leaves name, queue and listeners as they were; the log line is the one trace
    // of the attempt.
    EXPECT_EQ(dryer->GetState().GetName(), "hot");
    EXPECT_EQ(events->changes.size(), 2u);
    EXPECT_TRUE(Logged("Invalid state specified for prop dryer - state: melted"));
}

TEST_F(HSTPropStateTest, TimeInStateIsReportedAndStartsAgain)
{
    OverrideProp* dryer = MakeDryer();
    dryer->Tick(0.25f);
    dryer->Tick(0.5f);
    // Both steps add up: 0.25 + 0.5 = 0.75. A real change of state then sets the time back to zero
    // at once, without waiting for a tick.
    EXPECT_FLOAT_EQ(dryer->GetTimeInState(), 0.75f);
    dryer->SetState("hot", false);
    EXPECT_FLOAT_EQ(dryer->GetTimeInState(), 0.0f);
}

TEST_F(HSTPropStateTest, APropWhoseFirstStateIsMissingIsNeverMade)
{
    // Init fails on the unknown first state, and AddProp passes that on as null, not as a prop
    // without a state.
    EXPECT_EQ(AddProp("lost", 3, 3), nullptr);
    EXPECT_TRUE(Logged("Invalid state specified for prop lost - state: nowhere"));
}

// The entry reads where, who, what, how. The first two select the table and the state regardless
// of letter case; the other two are handed to ApplyStateOverride. An entry for another table or
// state is passed over silently, one with too few parameters is logged, and the state change goes
// through in each case.
TEST_F(HSTPropStateTest, TheStagesOverrideNeedsFourParametersAndNamesItsState)
{
    struct Case {
        const char* logic;
        std::vector<std::string> applied;
        bool complains;
    };
    // The "cold" row expects nothing even though MakeDryer enters cold after the stage logic is
    // applied. In the second row "scale 2" arrives whole, so blanks inside a parameter survive.
    const Case cases[] = {
        {"override[propstates, hot, PropAnim, cool]", {"PropAnim=cool"}, false},
        {"override[PROPSTATES, HOT, ActivationTime, scale 2]", {"ActivationTime=scale 2"}, false},
        {"override[propstates, cold, PropAnim, cool]", {}, false},
        {"override[actors, hot, PropAnim, cool]", {}, false},
        {"override[propstates, hot, PropAnim]", {}, true},
    };
    for (const Case& c : cases) {
        hst::HSTStageInfo stage;
        stage.Logic = c.logic;
        level->SetStage(&stage);
        level->ApplyStageLogic();
        OverrideProp* dryer = MakeDryer();
        // Drops what making the dryer may have logged, so a complaint has to come from the
        // SetState below.
        testsupport::LogCapture::Clear();
        dryer->SetState("hot", false);
        EXPECT_EQ(dryer->overrides, c.applied) << c.logic;
        EXPECT_EQ(dryer->GetState().GetName(), "hot") << c.logic;
        EXPECT_EQ(Logged("override logic for level, but it needs 4 parameters: where, who, what, how"), c.complains)
            << c.logic;
        // The stage is local to this pass of the loop, so the level must let go of it before it is
        // destroyed.
        level->SetStage(nullptr);
    }
}

TEST_F(HSTPropStateTest, ResetDeletesTheQueueAndEntersTheFirstStateAgain)
{
    OverrideProp* dryer = MakeDryer();
    // t_hold does not finish by itself, so "run" is still there when Reset comes. "enter hot" is
    // queued behind it later.
    dryer->AddActions("t_hold[run]", dryer, false, "");
    dryer->Tick(0.0f);
    dryer->Tick(0.0f);
    dryer->SetState("hot", false);
    // Empties the trace, so the deletions found below were caused by Reset.
    TakePropTrace();
    dryer->Reset();
    EXPECT_EQ(dryer->GetRunningAction(), nullptr);
    EXPECT_EQ(dryer->GetState().GetName(), "cold");
    // A single entry: the old queue was deleted first, then the starting state queued its list
    // afresh.
    EXPECT_EQ(PendingParams(dryer), std::vector<std::string>{"enter cold"});
    const std::vector<std::string> trace = TakePropTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "delete run"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "delete enter hot"), trace.end());
}

TEST_F(HSTPropStateTest, StateActionOverridesReplaceTheStatesOwnListsForThatStateOnly)
{
    OverrideProp* dryer = MakeDryer();
    // The override is set for "hot" while the dryer is in "cold", so the current list must not
    // change until "hot" is entered.
    dryer->SetStateActions("hot", HSTProp::kOnEnterState, "t_step[my hot]");
    EXPECT_EQ(dryer->GetStateActions(HSTProp::kOnEnterState), "t_step[enter cold]");
    dryer->SetState("hot", false);
    EXPECT_EQ(dryer->GetStateActions(HSTProp::kOnEnterState), "t_step[my hot]");
    EXPECT_EQ(PendingParams(dryer).back(), "my hot");
    // A list index outside the known kinds, above or below, answers an empty string.
    EXPECT_EQ(dryer->GetStateActions(7), "");
    EXPECT_EQ(dryer->GetStateActions(-1), "");
}

} // namespace
} // namespace hsttest
