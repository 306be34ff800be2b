/*
 * Runs script action lists on actors of a small test world and checks which object each action
 * works on, how actor and group state changes, and where actors are placed. Most tests are tables
 * of rows: an action list, the time to run it, the message expected in the log and a check made
 * afterwards. A probe action placed last in a list shows through the trace whether the actions
 * before it let it run. Further tests cover a level without waypoints and the parameter
 * descriptions given for keywords.
 */
#include <gtest/gtest.h>

#include "hst/world/hst_action.h"
#include "hst_script_fixture.h"

namespace hsttest {
namespace {

using HSTActionRefTest = HSTScriptTest;

// The object of Bob's (or another actor's) newest ended action, else of its current one.
hst::HSTObj* LastObject(const hst::HSTActor& actor)
{
    // A running action takes precedence. This matters for t_record, which is still current after
    // the frame, while t_instant has already ended by then and is found among the recent actions.
    if (actor.GetCurrentAction()) return actor.GetCurrentAction()->GetObject();
    // Null has two meanings here: no action has run, or the newest one worked on no object. A
    // check that expects null therefore needs the trace as well to tell them apart.
    return actor.GetRecentActions().empty() ? nullptr : actor.GetRecentActions().back()->GetObject();
}

// Chairs of two groups beside the common world; the customers sit at the "window" table.
void AddChairsAndSeating(HSTScriptTest& t)
{
    // The alias lets scripts say "chair" for props named seat_left. A number after a colon picks
    // the prop group, so chair:2 looks in "Group2" and chair:3 finds nothing, because only groups
    // 1 and 2 are added below.
    t.Controller().SetPropAlias("chair", "seat_left");
    t.AddProp("seat_left", 20, 20, "Group1");
    t.AddProp("seat_left", 21, 20, "Group1");
    // The only chair in Group2, against two in Group1, so a lookup that ignored the group would
    // usually land on a wrong one.
    t.AddProp("seat_left", 22, 20, "Group2");
    // A decoy with the same name as the customers' own table but in another table group. Without
    // it, set[table] would find the right table by name alone and the row for Cust would prove
    // nothing.
    t.AddProp("table", 30, 20, "far");
    // Gives the customers their table group, which the lookups of "table", "seat" and in_group_set
    // for Cust depend on.
    t.group->SetTableGroup(t.Controller().GetTableGroups().front().get());
}

TEST_F(HSTActionRefTest, ReferenceRows)
{
    onReset = &AddChairsAndSeating;
    // Repeated because one pass could be luck: if the group were ignored and the three chairs were
    // equally likely, one run would pass one time in three, but all eight only about one time in
    // 6561.
    for (int i = 0; i < 8; ++i) {
        RunScriptRows({
            {"set[chair:2], t_instant[a]", kScriptFrame, "",
             [](HSTScriptTest& t) {
                 // The cast gives null for a missing object as well as for one that is no prop, so
                 // the assertion below covers both before the group name is read.
                 auto* chair = dynamic_cast<hst::HSTProp*>(LastObject(*t.bob));
                 ASSERT_NE(chair, nullptr);
                 EXPECT_EQ(chair->GetGroupName(), "Group2");
             }},
        });
    }
    // A set that finds no object logs its message and cancels the actions behind it, so the probe
    // is deleted without ever starting and the trace reads just "delete a". The message names the
    // group only when one was asked for.
    RunScriptRows({
        // The rest of the set starts again with the chosen object before it runs.
        {"set[oven], t_record[a], t_record[b]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             // The first t_record is still running after one frame, so the second must still be
             // queued. Both are checked, since the chosen object has to reach the waiting action
             // as well as the current one.
             ASSERT_NE(t.bob->GetCurrentAction(), nullptr);
             EXPECT_EQ(t.bob->GetCurrentAction()->GetObject(), t.oven);
             // Must be asserted before front() is called, which is undefined on an empty queue.
             ASSERT_EQ(t.bob->GetQueue().size(), 1u);
             EXPECT_EQ(t.bob->GetQueue().front()->GetObject(), t.oven);
         }},
        {"set[chair:3], t_instant[a]", kScriptFrame, "No props matching name or class chair for set[] with group Group3",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
        {"set, t_instant[a]", kScriptFrame, "Need a param for set[x]",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
        {"set[nothing], t_instant[a]", kScriptFrame, "No props matching name or class nothing for set[]",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
        // A customer's table is its group's, though another prop named "table" stands elsewhere.
        {"@Cust, set[table], t_record[a]", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_EQ(LastObject(*t.cust), t.table); }},
        {"@Cust, set[seat], t_record[a]", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_EQ(LastObject(*t.cust), t.seat); }},
        // Bob is no customer: "seat" is an ordinary name, found by the props' logic.
        {"set[seat], t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             auto* prop = dynamic_cast<hst::HSTProp*>(LastObject(*t.bob));
             ASSERT_NE(prop, nullptr);
             // Compares the logic's name and not a particular prop, so the row holds whichever
             // matching prop is chosen.
             EXPECT_EQ(prop->GetInfo()->ActiveLogic.name.GetName(), "seat");
         }},
        {"set_random[oven, oven], t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_EQ(LastObject(*t.bob), t.oven); }},
        {"set_random, t_instant[a]", kScriptFrame, "Need at least one param for set_random[x]",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
        // No name tables for set_random: "chair" stays unknown.
        {"set_random[chair], t_instant[a]", kScriptFrame, "No props matching name or class chair for set_random[]",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
        // Bob uses no table group: the rest of the set works on no object and runs.
        {"set[oven], in_group_set[seat_up], t_record[a]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             // Tells this case from a failed lookup: the action did start, and the null object
             // below is what it was given. A failure would leave "delete a" and the same null.
             EXPECT_EQ(Trace(), "start a");
             EXPECT_EQ(LastObject(*t.bob), nullptr);
         }},
        {"@Cust, in_group_set[seat_up], t_record[a]", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_EQ(LastObject(*t.cust), t.seat); }},
        {"@Cust, in_group_set[oven], t_instant[a]", kScriptFrame,
         "No props matching name or class oven for set[] with group window",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
        {"in_group_set, t_instant[a]", kScriptFrame, "Need a param for in_group_set[x]",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
    });
}

TEST_F(HSTActionRefTest, ActorRows)
{
    onReset = &AddChairsAndSeating;
    // Actions go to Bob until an @name switches to another actor. Failures differ in effect: a
    // failed in_group or check_has_seat cancels what follows, while copy_state with an unknown
    // actor logs its message and lets the probe run to its end. Actor and group names match in any
    // letter case, as STAFF and cust show.
    RunScriptRows({
        {"in_group[STAFF], t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), "start a, finish a"); }},
        {"in_group, t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), "start a, finish a"); }},
        {"in_group[customer], t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
        // Queued, not probed: it ends in its first frame whatever it answers.
        {"check_has_seat, t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Trace(), "delete a");
             EXPECT_EQ(t.bob->GetCurrentAction(), nullptr);
         }},
        {"@Cust, check_has_seat, t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "start a, finish a"); }},
        {"set_state[happy]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_EQ(t.bob->GetState().GetName(), "happy"); }},
        {"set_state[happy], set_state", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_TRUE(t.bob->GetState().IsEmpty()); }},
        // Cust ticks before Bob, so its state is set when Bob copies it.
        {"@Cust, set_state[sad], @Bob, copy_state[cust]", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_EQ(t.bob->GetState().GetName(), "sad"); }},
        {"copy_state[nobody], t_instant[a]", kScriptFrame, "Failed to copy actor state, invalid actor!",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "start a, finish a"); }},
        {"@Cust, set_customer[ordering]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(t.group->GetMemberState(t.cust).GetName(), "ordering");
             // set_customer touches just the actor that runs it, so the other member of the group
             // must keep a different state.
             EXPECT_NE(t.group->GetMemberState(t.cara).GetName(), "ordering");
         }},
        {"@Cara, set_all_customers[leaving]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             // The action is given to Cara, so finding the state on Cust proves that it spreads
             // through the group.
             EXPECT_EQ(t.group->GetMemberState(t.cust).GetName(), "leaving");
             EXPECT_EQ(t.group->GetMemberState(t.cara).GetName(), "leaving");
         }},
        // Bob is in no customer group: nothing changes.
        {"set_all_customers[leaving]", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_NE(t.group->GetMemberState(t.cust).GetName(), "leaving"); }},
        {"set_walk_speed[50]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_FLOAT_EQ(t.bob->GetWalkSpeedFactor(), 0.5f); }},
        {"set_walk_speed, t_instant[a]", kScriptFrame, "Need a param for set_walk_speed[x]",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "delete a"); }},
        {"force_flip_animation", kScriptFrame, "",
         [](HSTScriptTest& t) {
             EXPECT_TRUE(t.bob->IsForceFlip());
             EXPECT_TRUE(t.bob->GetFlipMemoryAnimation().empty());
         }},
        // Each set keeps the offset it found; the restore goes back to the second one's.
        {"temp_sortoffset_set[20], temp_sortoffset_set[20], temp_sortoffset_restore", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_FLOAT_EQ(t.bob->GetSortOffset(), 20.0f); }},
        {"temp_sortoffset_set, temp_sortoffset_restore", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_FLOAT_EQ(t.bob->GetSortOffset(), 0.0f); }},
        {"pause_logic, resume_logic, reset_oneshot, t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "start a, finish a"); }},
    });
}

TEST_F(HSTActionRefTest, PlacementRows)
{
    // These rows need no extra chairs, so no reset hook is set. Indexes count from zero, and a
    // spawn that fails cancels the rest of its set, whereas showing or hiding an unknown actor
    // only logs. The double space in the "Actor  not found" message is where the empty name goes,
    // so it must stay.
    RunScriptRows({
        {"spawn_wp[0]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_EQ(t.bob->GetTileX(), 12); }},
        {"spawn_wp", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_EQ(t.bob->GetTileY(), 20); }},
        {"spawn_wp[5], t_instant[a]", kScriptFrame, "Could not find waypoint #5 in cutscene waypoints",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Trace(), "delete a");
             // Tile 2 is where Bob starts. The rows before this one moved him, so the value also
             // shows that each row begins from a fresh world.
             EXPECT_EQ(t.bob->GetTileX(), 2);
         }},
        {"spawn_pos[3,4]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(t.bob->GetTileX(), 3);
             EXPECT_EQ(t.bob->GetTileY(), 4);
         }},
        {"spawn_pos[3], t_instant[a]", kScriptFrame, "spawn_pos[x,y] requires 2 parameters",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Trace(), "delete a");
             // The single value 3 must not be applied halfway: the count is checked first and Bob
             // stays at 2.
             EXPECT_EQ(t.bob->GetTileX(), 2);
         }},
        {"spawn_pos[3, 4, 5]", kScriptFrame, "spawn_pos[x,y] requires 2 parameters", nullptr},
        {"spawn_exit", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_EQ(t.bob->GetTileY(), 40); }},
        {"spawn_exit[1]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_EQ(t.bob->GetTileY(), 2); }},
        {"hide_actor[Me]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_FALSE(t.bob->IsVisible()); }},
        {"hide_actor[Cust]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_FALSE(t.cust->IsVisible()); }},
        {"hide_actor[Cust], show_actor[cust]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_TRUE(t.cust->IsVisible()); }},
        {"hide_actor, t_instant[a]", kScriptFrame, "Actor  not found for show/hide actor",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "start a, finish a"); }},
        {"show_actor[nobody]", kScriptFrame, "Actor nobody not found for show/hide actor", nullptr},
        // The level deletes the marked actor at the end of the same tick.
        {"remove_actor", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_EQ(t.level->FindActor(num::HashedName("Bob"), false), nullptr); }},
    });
}

TEST_F(HSTActionRefTest, SpawnWaypointWithoutCutsceneWaypoints)
{
    // Done on the level directly, before the script is queued, so the action meets an empty
    // waypoint list and not merely an index that is too high.
    level->ClearWaypoints();
    bob->AddActions("spawn_wp, t_instant[a]", nullptr, false, "test");
    Step(kScriptFrame);
    // No index was given, so nothing follows the # in the message, unlike "#5" in the placement
    // rows.
    EXPECT_TRUE(Logged("Could not find waypoint # in cutscene waypoints")) << Log();
    EXPECT_EQ(Trace(), "delete a");
}

TEST_F(HSTActionRefTest, ParameterDescriptors)
{
    // Expected description of one keyword. Only its first parameter is compared in detail; the
    // label and type stay null when the count is zero.
    struct Case {
        const char* keyword;
        size_t count;
        const char* firstLabel;
        const char* firstType;
        bool firstOptional;
    };
    const Case cases[] = {
        {"set", 1, "Prop to reference", "prop", false},
        {"in_group_set", 1, "Prop to reference", "prop", false},
        {"set_random", 6, "Prop to reference", "prop", false},
        {"set_walk_speed", 1, "Walk speed %", "integer", false},
        {"set_state", 1, "State to set (blank for reset)", "state", true},
        {"copy_state", 1, "Actor to copy state from", "actor", true},
        {"set_all_customers", 1, "Customer state to set", "customer_state", true},
        {"show_actor", 1, "Actor", "actor", false},
        {"spawn_pos", 0, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        // Adds the keyword to failure messages, since every case fails on the same lines.
        SCOPED_TRACE(c.keyword);
        const auto params = DescribeKeyword(c.keyword);
        // An assertion, because params[0] below must exist. A wrong count ends the whole test,
        // leaving the later keywords unchecked.
        ASSERT_EQ(params.size(), c.count);
        if (c.count == 0) continue;
        // Compares the text, as both sides are C strings and a plain equality check would compare
        // addresses.
        EXPECT_STREQ(params[0].label, c.firstLabel);
        EXPECT_STREQ(params[0].type, c.firstType);
        EXPECT_EQ(params[0].optional, c.firstOptional ? 1 : 0);
    }
    // The value is a percentage: 100 means normal speed, just as 50 gives a factor of 0.5 in the
    // actor rows.
    EXPECT_EQ(DescribeKeyword("set_walk_speed")[0].defaultValue.integer, 100);
    // Index 5 is the last of the six set_random parameters. It is optional while the first is
    // required, which agrees with the script error asking for at least one.
    EXPECT_EQ(DescribeKeyword("set_random")[5].optional, 1);
}

} // namespace
} // namespace hsttest
