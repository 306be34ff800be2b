// The event and event-action tables: keys, and the numbered steps of an action.
#include "hst/data/hst_event_tables.h"

#include "hst_table_fixture.h"

#include <string>
#include <vector>

using namespace hst;

namespace {

// Adds nothing to the shared table fixture; the name just groups the cases below under one suite.
class HSTEventTablesTest : public hsttest::TableTest {};

// "actor:action[value];action[value]/..." for the steps of a record.
std::string StepsText(const HSTEventActionInfo& info)
{
    // For two steps the text reads "ann:go[door];sit[]/bob:wave[2]". A step without actions still
    // leaves its "ann:", so a case can tell an empty step from no step at all.
    std::string out;
    for (const HSTEventActionStep& step : info.Steps) {
        // The first step always adds at least its colon, so from the second step on the text is
        // not empty and gets a slash, even if the actor had no name.
        if (!out.empty()) out += "/";
        out += step.Actor.GetName() + ":";
        for (size_t i = 0; i < step.Actions.size(); ++i) {
            if (i) out += ";";
            out += num::FormatNamedValue(step.Actions[i]);
        }
    }
    return out;
}

} // namespace

TEST_F(HSTEventTablesTest, EventReadsEveryKey)
{
    // The two lists use different separators on purpose: EventActions has a comma and
    // ProgressProps a bar. InternalLogic has a comma inside its brackets, which must stay part of
    // the value.
    WriteData("infos/events.lua",
              "Events = { { Name = \"Party\", GoalText = \"goal\", InternalLogic = \"serve[cake, 3]\", GoalParts = 3, "
              "EventPropMapFile = \"map.lua\", PartialScoreValue = 7, CompletionScoreValue = 70, "
              "CompletionAction = \"cheer\", EventActions = \"a1, a2\", Icon = \"icon\", "
              "ProgressProps = \"cake|table\", PropsPersist = true } }");
    HSTEventData events;
    events.Load();
    // The file spells the name "Party"; finding it as "PARTY" shows that keys ignore case.
    const HSTEventInfo* party = events.Find("PARTY");
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->GoalText, "goal");
    EXPECT_EQ(party->InternalLogic.name.GetName(), "serve");
    EXPECT_EQ(party->InternalLogic.value, "cake, 3");
    EXPECT_EQ(party->GoalParts, 3);
    EXPECT_EQ(party->EventPropMapFile, "map.lua");
    EXPECT_EQ(party->PartialScoreValue, 7);
    EXPECT_EQ(party->CompletionScoreValue, 70);
    EXPECT_EQ(party->CompletionAction.GetName(), "cheer");
    EXPECT_EQ(party->EventActions.Join(), "a1, a2");
    EXPECT_EQ(party->Icon, "icon");
    // Join writes ", " between the names whatever separator the file used, so "cake|table" comes
    // back as "cake, table".
    EXPECT_EQ(party->ProgressProps.Join(), "cake, table");
    EXPECT_TRUE(party->PropsPersist);
}

TEST_F(HSTEventTablesTest, EventActionStepsRunUpToTheFirstMissingActor)
{
    struct Case {
        const char* what;
        const char* keys;
        const char* steps;
    };
    // Steps are read from number 1 upwards, and the first number without a usable actor ends them.
    // With Actor1 and Actor3 but no Actor2, the result is "ann:a[1]" and Actor3 is ignored. The
    // order of keys in the record has no effect, and a missing Actions key leaves a step with an
    // empty list.
    const Case cases[] = {
        {"two steps in number order",
         "Actor2 = \"bob\", Actions2 = \"wave[2]\", Actor1 = \"ann\", Actions1 = \"go[door], sit[]\"",
         "ann:go[door];sit[]/bob:wave[2]"},
        {"Actor1 and Actor3 without Actor2: one step, Actor3 never read",
         "Actor1 = \"ann\", Actions1 = \"a[1]\", Actor3 = \"cid\", Actions3 = \"c[3]\", Actions2 = \"b[2]\"", "ann:a[1]"},
        {"Actions1 without Actor1: no steps", "Actions1 = \"a[1]\", Actor2 = \"bob\", Actions2 = \"b[2]\"", ""},
        {"a step without Actions still counts", "Actor1 = \"ann\", Actor2 = \"bob\", Actions2 = \"b[2]\"",
         "ann:/bob:b[2]"},
        {"an empty actor ends the steps", "Actor1 = \"ann\", Actor2 = \"\", Actions2 = \"b[2]\", Actor3 = \"cid\"",
         "ann:"},
        {"an actor that is no string ends the steps", "Actor1 = \"ann\", Actor2 = 7, Actor3 = \"cid\"", "ann:"},
        {"no numbered keys", "Trigger = \"t[x]\"", ""},
        {"numbers run past ten",
         "Actor1 = \"a1\", Actor2 = \"a2\", Actor3 = \"a3\", Actor4 = \"a4\", Actor5 = \"a5\", Actor6 = \"a6\", "
         "Actor7 = \"a7\", Actor8 = \"a8\", Actor9 = \"a9\", Actor10 = \"a10\", Actor11 = \"a11\", Actions11 = \"x[]\"",
         "a1:/a2:/a3:/a4:/a5:/a6:/a7:/a8:/a9:/a10:/a11:x[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData("infos/eventactions.lua", std::string("EventActions = { { Name = \"Act\", ") + c.keys + " } }");
        // A new table for each case, so no record of the case before can answer the lookup.
        HSTEventActionData actions;
        actions.Load();
        const HSTEventActionInfo* act = actions.Find("act");
        // A failed ASSERT leaves the whole test, not just this case; it must come before act is
        // dereferenced below.
        ASSERT_NE(act, nullptr);
        EXPECT_EQ(StepsText(*act), c.steps);
    }
}

TEST_F(HSTEventTablesTest, EventActionReadsTriggerConditionsAndStepActionLists)
{
    WriteData("infos/eventactions.lua",
              "EventActions = { { Name = \"Act\", Trigger = \"prop_used[dryer]\", "
              "Conditions = \"has_item[towel]|score[10]\", Actor1 = \"Ann\", Actions1 = \"go[a|b], say[hi]\" } }");
    HSTEventActionData actions;
    actions.Load();
    // Looks up by hashed name, where the test above passes plain text; both forms ignore case.
    const HSTEventActionInfo* act = actions.Find(num::HashedName("ACT"));
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->Trigger.name.GetName(), "prop_used");
    EXPECT_EQ(act->Trigger.value, "dryer");
    // The bar between the two conditions splits the list, although the steps' action list below is
    // split at a comma.
    ASSERT_EQ(act->Conditions.size(), 2u);
    EXPECT_EQ(act->Conditions.ToString(), "has_item[towel], score[10]");
    ASSERT_EQ(act->Steps.size(), 1u);
    EXPECT_EQ(act->Steps[0].Actor, num::HashedName("ann"));
    ASSERT_EQ(act->Steps[0].Actions.size(), 2u);
    EXPECT_EQ(act->Steps[0].Actions[0].name.GetName(), "go");
    // A bar inside brackets does not split: "go[a|b], say[hi]" is two actions, and the first keeps
    // "a|b" whole.
    EXPECT_EQ(act->Steps[0].Actions[0].value, "a|b");
    EXPECT_EQ(act->Steps[0].Actions[1].name.GetName(), "say");
}
