// The prop-action keyword table: lookup in any letter case, the last registration winning, the
// game's hook running once, and CreateFromName's refusals.
#include "hst/data/hst_config.h"
#include "hst/level/hst_prop_action.h"
#include "hst_prop_script_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hsttest {
namespace {

using hst::HSTPropAction;

// A kind that refuses its parameters when they are "bad".
class PickyPropAction : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    // The test comes before the base call, so "bad" parameters are refused without the base ever
    // storing them. Other parameters get the base's own answer.
    bool Init(const std::string& params, hst::HSTObj* context) override
    {
        return params != "bad" && HSTPropAction::Init(params, context);
    }
};

HSTPropAction* MakePicky(hst::HSTProp* prop) { return new PickyPropAction(prop); }
// Stands for a registered keyword whose creator yields no object, which CreateFromName reports
// with the same message as an unknown keyword.
HSTPropAction* MakeNothing(hst::HSTProp*) { return nullptr; }

class PropActionConfig : public hst::HSTConfig {
public:
    // Counts its runs and adds one keyword, so a test can see both how often the hook ran and that
    // its registration took effect.
    void RegisterPropActions() override
    {
        ++hookRuns;
        HSTPropAction::Register("t_game", &MakePicky);
    }
    int hookRuns = 0;
};

class HSTPropActionTest : public HSTPropScriptTest {
protected:
    void TearDown() override
    {
        // A test's config is a local that is gone by now, so the instance pointer is cleared
        // first. The reset then drops the keywords the test registered, before the base fixture
        // shuts down.
        hst::HSTConfig::SetInstance(nullptr);
        hst::ResetPropActionFactoryForTests();
        HSTPropScriptTest::TearDown();
    }
};

TEST_F(HSTPropActionTest, KeywordsAreFoundInAnyCaseAndKeepTheirParameters)
{
    for (const char* keyword : {"t_step", "T_STEP", "T_Step"}) {
        std::unique_ptr<HSTPropAction> action(HSTPropAction::CreateFromName(keyword, oven, "2.5", bob));
        ASSERT_NE(action, nullptr) << keyword;
        EXPECT_NE(dynamic_cast<TracePropAction*>(action.get()), nullptr) << keyword;
        // The keyword compares equal for the three spellings, while ToString gives back the
        // spelling that was passed in.
        EXPECT_EQ(action->GetKeyword(), num::HashedName("t_step")) << keyword;
        EXPECT_EQ(action->ToString(), keyword);
        EXPECT_EQ(action->GetParams(), "2.5");
        EXPECT_EQ(action->GetContext(), bob);
        EXPECT_EQ(action->GetProp(), oven);
        EXPECT_FALSE(action->IsDone());
        EXPECT_EQ(action->GetNext(), nullptr);
    }
    EXPECT_FALSE(LoggedTrouble()) << Log();
}

TEST_F(HSTPropActionTest, CreationRefusesWithTheMessagesOfItsCause)
{
    HSTPropAction::Register("t_picky", &MakePicky);
    HSTPropAction::Register("t_nothing", &MakeNothing);
    struct Case {
        const char* keyword;
        hst::HSTProp* prop;
        const char* params;
        const char* logged;  // empty: nothing at all
    };
    // A null prop is refused silently. An unknown keyword and a creator returning null share one
    // message, and a failed Init has its own.
    const Case cases[] = {
        {"t_step", nullptr, "", ""},
        {"no_such_keyword", oven, "", "Unable to create prop action no_such_keyword"},
        {"t_nothing", oven, "", "Unable to create prop action t_nothing"},
        {"t_picky", oven, "bad", "Unable to initialize prop action t_picky"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture::Clear();
        EXPECT_EQ(HSTPropAction::CreateFromName(c.keyword, c.prop, c.params, nullptr), nullptr) << c.keyword;
        if (*c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.keyword << "\n" << Log();
        } else {
            EXPECT_EQ(testsupport::LogCapture::Text(), "") << c.keyword;
        }
    }
    // The same keyword with other parameters succeeds, so the refusal above came from Init and not
    // from the registration.
    std::unique_ptr<HSTPropAction> good(HSTPropAction::CreateFromName("t_picky", oven, "good", nullptr));
    EXPECT_NE(good, nullptr);
}

TEST_F(HSTPropActionTest, TheLastRegistrationWins)
{
    // The two spellings name one entry, so the second call replaces the creator stored by the
    // first.
    HSTPropAction::Register("t_twice", &MakeTraceStep);
    HSTPropAction::Register("T_TWICE", &MakePicky);
    std::unique_ptr<HSTPropAction> action(HSTPropAction::CreateFromName("t_twice", oven, "", nullptr));
    EXPECT_NE(dynamic_cast<PickyPropAction*>(action.get()), nullptr);
    EXPECT_EQ(HSTPropAction::GetFactory().Find("t_twice")->creator, &MakePicky);
}

TEST_F(HSTPropActionTest, TheGameHookRunsOnceOnTheFirstUseOfTheTable)
{
    PropActionConfig game;
    hst::HSTConfig::SetInstance(&game);
    // The table is emptied after the config is set, so its next use fills it through this config.
    // The reset alone does not run the hook.
    hst::ResetPropActionFactoryForTests();
    EXPECT_EQ(game.hookRuns, 0);
    // This first lookup already finds the hook's keyword, so the hook must run before the search.
    std::unique_ptr<HSTPropAction> action(HSTPropAction::CreateFromName("T_GAME", oven, "", nullptr));
    EXPECT_NE(action, nullptr);
    HSTPropAction::Register("t_more", &MakeTraceStep);
    HSTPropAction::GetFactory();
    oven->AddActions("t_game, t_more", oven, false, "");
    EXPECT_EQ(game.hookRuns, 1);
}

TEST_F(HSTPropActionTest, AnActionDoneInItsStartStillHoldsThePropForOneUpdate)
{
    HSTPropAction::Register("t_quick", [](hst::HSTProp* prop) -> HSTPropAction* {
        struct Quick : TracePropAction {
            using TracePropAction::TracePropAction;
            bool OnStart() override
            {
                // Marks the action done before its first update; the base call still records the
                // start.
                done_ = true;
                return TracePropAction::OnStart();
            }
        };
        return new Quick(prop, TracePropAction::kStep);
    });
    oven->AddActions("t_quick[a], t_step[b]", oven, false, "");
    TakePropTrace();
    // The first tick gives only "start a" although the action is already done. The second updates
    // and ends it, then starts b within the same tick.
    oven->Tick(0.016f);
    EXPECT_EQ(TakePropTrace(), std::vector<std::string>{"start a"});
    oven->Tick(0.016f);
    EXPECT_EQ(TakePropTrace(), (std::vector<std::string>{"update a", "end a", "start b"}));
}

} // namespace
} // namespace hsttest
