/*
 * Checks the questions scripts and game logic put to a running level: which actor, queue, exit
 * tile, seat or prop matches, which flags and sync points are set, and whether a condition holds.
 * It also covers the calls that reveal hidden objects or swap props, since their results are read
 * back through the same lookups. Each test starts from a world rebuilt with extra actor records,
 * then changes the level directly and compares the answers. Names are looked up without regard to
 * case in many of the tests, and bad input is expected to give a plain negative answer, in some
 * cases with a logged complaint. The save data, keyword source and log are shared by the whole
 * process, so the fixture resets them around each test.
 */
#include "../world/hst_script_fixture.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_event_manager.h"
#include "hst/world/hst_actor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsttest {
namespace {

// The script world with the player's stylist and a trainee who share the group "cutter", and the
// record of the level's system actor.
class HSTLevelQueryTest : public HSTScriptTest {
protected:
    // The records have to be loaded before the world is reset and the actors are spawned, because
    // Spawn finds them by name. The log is cleared last, so that tests which expect no complaints
    // see only their own messages.
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        // The added rows start with a comma because the shared rows end without one. The group
        // counts matter: three for the stylist and four for the trainee decide several lookups
        // below.
        WriteData(hst::HSTActorData::kFile, std::string("Actors = {") + kScriptActorRows + R"(,
  { Name = "Stylist", Groups = "self, cutter, blade" },
  { Name = "Trainee", Groups = "cutter, helper, extra, spare" },
  { Name = "invisibubble" } })");
        hst::HSTActorData::Instance().Load();
        ResetWorld();
        stylist = Spawn("Stylist");
        trainee = Spawn("Trainee");
        plain = Spawn("Plain");
        ASSERT_TRUE(stylist && trainee && plain);
        ::Keywords::SetProfileSource(&profileSource);
        hst::HSTSaveData::Instance().Clear();
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        hst::HSTSaveData::Instance().Clear();
        ::Keywords::SetProfileSource(nullptr);
        HSTScriptTest::TearDown();
    }

    // Called only by tests that need saved values; the others run without a selected profile. The
    // profile goes into slot 0 and has to be set there before it can be selected.
    hst::HSTProfile& SelectProfile()
    {
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
        return *save.SelectProfile(0);
    }

    hst::HSTActor* stylist = nullptr;
    hst::HSTActor* trainee = nullptr;
    hst::HSTActor* plain = nullptr;
    FirstProfileKeywords profileSource;
};

TEST_F(HSTLevelQueryTest, GetActorTakesTheFewestGroupsAndLeavesSelfOutOnlyWhileOthersAnswer)
{
    struct Case {
        const char* name;
        bool excludeSelf;
        const char* expected;  // record name; empty: none
    };
    // The rule in numbers: for "cutter" the stylist's three groups beat the trainee's four.
    // Excluding "self" removes the stylist and leaves the trainee. For "blade" the exclusion would
    // leave nobody, so the stylist is returned after all.
    const Case cases[] = {
        {"staff", false, "Bob"},          // Bob has one group, Plain three
        {"extra", false, "Plain"},        // Plain three groups, the trainee four
        {"cutter", false, "Stylist"},     // three groups against four
        {"cutter", true, "Trainee"},      // the stylist is "self"
        {"blade", true, "Stylist"},       // only "self" has it: the retry without exclusion
        {"self", true, "Stylist"},        // asking for "self" itself excludes nothing
        {"customer", false, "Cust"},      // equal counts: the first found
        {"nobody", true, ""},
    };
    for (const Case& c : cases) {
        hst::HSTActor* found = level->GetActor(num::HashedName(c.name), c.excludeSelf);
        // A null result is turned into an empty string, so a missing actor can be compared with
        // the table like any other.
        EXPECT_EQ(found ? found->GetInfo().Name.GetName() : std::string(), c.expected)
            << c.name << (c.excludeSelf ? " excluding self" : "");
    }
    // Finding nobody, as in the last case, is a normal answer and must not be logged as an error.
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTLevelQueryTest, SystemActorIsCreatedOnceAndFoundAfterwards)
{
    const size_t before = level->GetObjects().Size();
    // "system" is a reserved name: the actor made for it uses the record "invisibubble", which the
    // fixture therefore has to supply.
    hst::HSTActor* first = level->GetActor(num::HashedName("SYSTEM"), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetData(), "invisibubble");
    EXPECT_TRUE(Logged("Created system actor")) << Log();
    testsupport::LogCapture::Clear();
    // The second lookup differs in case and excludes "self", yet must return the same actor
    // without logging another creation.
    EXPECT_EQ(level->GetActor(num::HashedName("system"), true), first);
    EXPECT_FALSE(Logged("Created system actor"));
    // One more object after two lookups: the actor joined the level's list once.
    EXPECT_EQ(level->GetObjects().Size(), before + 1);
}

TEST_F(HSTLevelQueryTest, FindActorSkipsActorsOnTheirWayOutAndCreatesOnRequest)
{
    EXPECT_EQ(level->FindActor(num::HashedName("trainee"), false), trainee);
    // A marked actor is still in the level, but a lookup by name must no longer hand it out.
    trainee->SetRemovalMark(true);
    EXPECT_EQ(level->FindActor(num::HashedName("Trainee"), false), nullptr);
    hst::HSTActor* made = level->FindActor(num::HashedName("Trainee"), true);
    ASSERT_NE(made, nullptr);
    // With creation allowed, the marked trainee is not revived; a second actor is made from the
    // same record.
    EXPECT_NE(made, trainee);
    // Permission to create does not help without a record: the result is null, so callers must
    // check it even when they pass true.
    EXPECT_EQ(level->FindActor(num::HashedName("NoSuchRecord"), true), nullptr);
}

TEST_F(HSTLevelQueryTest, LeastBusyQueueNeedsTheControllerAndStaysUnderMaxQueue)
{
    // Occupants are added by hand, without any walking or queueing, so the count is exact at each
    // step.
    const num::HashedName queues("QUEUE_SPOT");
    hst::HSTWP* spot = level->GetWaypointList(queues).front();
    // The script stage lets four wait.
    for (hst::HSTActor* actor : {bob, plain, trainee}) spot->AddOccupant(actor);
    EXPECT_EQ(level->FindLeastBusyQueue(queues, false), spot);
    // With the second argument true, three waiting actors already rule the queue out although the
    // limit is four; below, the same call accepts it once it is empty.
    EXPECT_EQ(level->FindLeastBusyQueue(queues, true), nullptr);
    spot->AddOccupant(stylist);
    // The fourth occupant reaches the limit of four. A queue must be under the limit, not at it,
    // so nothing is left to choose.
    EXPECT_EQ(level->FindLeastBusyQueue(queues, false), nullptr);
    for (hst::HSTActor* actor : {bob, plain, trainee, stylist}) spot->RemoveOccupant(actor);
    EXPECT_EQ(level->FindLeastBusyQueue(queues, true), spot);
    // The spot is empty at this point, so only the missing controller can account for the null
    // result.
    level->SetController(nullptr);
    EXPECT_EQ(level->FindLeastBusyQueue(queues, true), nullptr);
}

TEST_F(HSTLevelQueryTest, RandomExitTileIsAnExitOrTheOrigin)
{
    int32_t x = -1;
    int32_t y = -1;
    // Both coordinates start at -1, which is neither expected answer, so the test notices if one
    // of them is not written.
    level->GetRandomExitTile(x, y);
    // An exact value for a random pick works only while the fixture's exits all lie at 0,40.
    // Another exit elsewhere would make this test fail now and then.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 40);
    // Without waypoints there is no exit to draw from, and the origin is the fallback. The old
    // 0,40 must be overwritten, not left standing.
    level->ClearWaypoints();
    level->GetRandomExitTile(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(HSTLevelQueryTest, SeatsAtATileAreThoseStandingThereAndSeatsUsedFromThere)
{
    // seat_offset is used from two tiles left and three down of its own.
    hst::HSTProp* offset = AddProp("seat_offset", 20, 20);
    // Placed on the very tile from which the offset seat is used: 20 - 2 = 18 and 20 + 3 = 23. One
    // query therefore has to find both kinds of match.
    hst::HSTProp* standing = AddProp("table", 18, 23);
    ASSERT_TRUE(offset && standing);
    std::vector<hst::HSTProp*> found;
    level->FindSeatsAtTile(18, 23, found);
    // The comparison includes the order, which here is the order in which the props were added.
    EXPECT_EQ(found, (std::vector<hst::HSTProp*>{offset, standing}));
    found.clear();
    // A seat also stands on its own tile.
    level->FindSeatsAtTile(20, 20, found);
    EXPECT_EQ(found, std::vector<hst::HSTProp*>{offset});
    found.clear();
    // One tile to the right of the tile of use matches neither prop, so nearness alone is not
    // enough.
    level->FindSeatsAtTile(19, 23, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(HSTLevelQueryTest, NewRevealsEveryHiddenObjectOfTheName)
{
    std::vector<hst::HSTObj*> spares;
    for (int32_t i = 0; i < 2; ++i) {
        hst::HSTObj* spare = hst::HSTObj::CreateFromName("PROP", level.get(), "oven");
        ASSERT_NE(spare, nullptr);
        // Being on the hidden list and being invisible are separate states. Both are set here, so
        // the test can tell whether revealing undoes both.
        spare->SetVisible(false);
        level->GetHiddenObjects().AddObject(spare);
        spares.push_back(spare);
    }
    const size_t before = level->GetObjects().Size();
    // "new" in place of an old name means there is nothing to swap: hidden objects called OVEN are
    // moved into the level instead. The oven already standing there is not touched, hence exactly
    // two more objects.
    level->ReplaceObject(num::HashedName("new"), num::HashedName("OVEN"));
    EXPECT_EQ(level->GetHiddenObjects().Size(), 0u);
    EXPECT_EQ(level->GetObjects().Size(), before + 2);
    for (hst::HSTObj* spare : spares) {
        EXPECT_TRUE(level->GetObjects().Contains(spare));
        EXPECT_TRUE(spare->IsVisible());
    }
}

TEST_F(HSTLevelQueryTest, RevealAndReplaceMoveOnlyWhatIsNamed)
{
    hst::HSTObj* hidden = hst::HSTObj::CreateFromName("PROP", level.get(), "table");
    ASSERT_NE(hidden, nullptr);
    level->GetHiddenObjects().AddObject(hidden);
    // A name that matches nothing on the hidden list is ignored, and the table stays hidden.
    level->RevealHiddenObject("nothing");
    EXPECT_EQ(level->GetHiddenObjects().Size(), 1u);
    level->RevealHiddenObject("TABLE");
    EXPECT_EQ(level->GetHiddenObjects().Size(), 0u);
    EXPECT_TRUE(level->GetObjects().Contains(hidden));

    // A name the prop table does not know leaves the oven as it is.
    level->ReplaceObject(num::HashedName("oven"), num::HashedName("no_such_prop"));
    EXPECT_TRUE(Logged("No prop no_such_prop to replace prop oven with")) << Log();
    ASSERT_NE(oven->GetInfo(), nullptr);
    EXPECT_EQ(oven->GetInfo()->Name, num::HashedName("oven"));
    // The oven becomes a table: its record changes, the object stays.
    level->ReplaceObject(num::HashedName("oven"), num::HashedName("table"));
    ASSERT_NE(oven->GetInfo(), nullptr);
    EXPECT_EQ(oven->GetInfo()->Name, num::HashedName("table"));
    std::vector<hst::HSTProp*> ovens;
    // The lookup goes by the current record, so after the swap the same object no longer answers
    // to "oven".
    level->FindProps(num::HashedName("oven"), ovens);
    EXPECT_TRUE(ovens.empty());
    EXPECT_TRUE(level->GetObjects().Contains(oven));
}

TEST_F(HSTLevelQueryTest, UpgradeReplacementsSwapPropsRememberTheChoiceAndReportWhatCame)
{
    hst::HSTObj* spare = hst::HSTObj::CreateFromName("PROP", level.get(), "seat_down");
    ASSERT_NE(spare, nullptr);
    level->GetHiddenObjects().AddObject(spare);
    hst::HSTUpgradeInfo upgrade;
    // The three entries take three paths: a swap of props in the level, the revealing of a hidden
    // one, and an empty replacement.
    num::SplitNamedValues("oven[table], new[seat_down], seat_up[]", upgrade.ReplaceProp);
    std::vector<hst::HSTObj*> came;
    level->ApplyUpgradeReplacements(upgrade, came);
    // The old table and the former oven, then the revealed seat; the empty entry changes nothing.
    EXPECT_EQ(came, (std::vector<hst::HSTObj*>{table, oven, spare}));
    // The choice is recorded with the controller, so later requests for an oven by name resolve to
    // a table.
    EXPECT_EQ(Controller().GetRefValue("oven"), "table");
    ASSERT_NE(seat->GetInfo(), nullptr);
    EXPECT_EQ(seat->GetInfo()->Name, num::HashedName("seat_up"));
    EXPECT_EQ(level->GetHiddenObjects().Size(), 0u);
}

TEST_F(HSTLevelQueryTest, CutsceneHiddenPropsLeaveTheEventMapsPropsWhileTheEventKeepsThem)
{
    std::string props = kWorldProps;
    // The last closing brace is replaced by the new row and a brace of its own, which keeps the
    // row inside the table.
    props.replace(props.rfind('}'), 1, "  { Name = \"screen\", States = \"idle\", HideDuringCutscene = true },\n}");
    WriteData(hst::HSTPropData::kFile, props);
    hst::HSTPropData::Instance().Load();
    WriteData(hst::HSTEventData::kFile, R"(Events = { { Name = "party", PropsPersist = true }, { Name = "sale" } })");
    hst::HSTEventData::Instance().Load();
    // The prop and event tables were reloaded above, so the world is built again before props are
    // added from the new records.
    ResetWorld();
    hst::HSTProp* own = AddProp("screen", 3, 3);
    hst::HSTProp* placed = AddProp("screen", 4, 3);
    ASSERT_TRUE(own && placed);
    // This mark is the only difference between the two screens: it says that an event's map placed
    // the prop, while the other belongs to the level.
    placed->SetFromPropDiff(true);
    auto* manager = new hst::HSTEventManager(level.get());
    level->SetEventManager(manager);

    struct Case {
        const char* event;
        std::vector<hst::HSTProp*> expected;
    };
    const Case cases[] = {
        {"", {own, placed}},      // no event
        {"sale", {own, placed}},  // an event whose props go when it ends
        {"party", {own}},         // an event that keeps what its map placed
    };
    for (const Case& c : cases) {
        // The same manager is started again for each case, so the answer has to follow the current
        // event and not an earlier one.
        manager->Init(num::HashedName(c.event));
        std::vector<hst::HSTProp*> found;
        // Only "party" has PropsPersist, so only there is the placed screen left out; the level's
        // own screen is found in all three cases.
        level->FindPropsHiddenInCutscenes(found);
        EXPECT_EQ(found, c.expected) << c.event;
    }
}

TEST_F(HSTLevelQueryTest, LevelFlagsComeBackFromTheProfileButNeverTheMouse)
{
    hst::HSTProfile& profile = SelectProfile();
    const std::string stage = level->GetStageName();
    // Four saved values, of which one may come back: mouse_found is held back by name, gate is 0
    // and so not set, and lamp belongs to another stage.
    profile.SetLevelValue(stage, "door_open", 1);
    profile.SetLevelValue(stage, "mouse_found", 1);
    profile.SetLevelValue(stage, "gate", 0);
    profile.SetLevelValue("other_stage", "lamp", 1);
    // Set only in memory, to show that loading replaces the current flags instead of adding to
    // them.
    level->SetFlag(num::HashedName("stale"), true);
    level->LoadLevelFlags();
    EXPECT_EQ(level->GetFlags(), (std::vector<num::HashedName>{num::HashedName("door_open")}));

    level->SetFlag(num::HashedName("Bell"), true);
    level->SaveLevelFlags();
    // Cleared after saving, so the flag can be true again only if loading brings it back from the
    // profile. The different spelling still names the same flag.
    level->SetFlag(num::HashedName("bell"), false);
    level->LoadLevelFlags();
    EXPECT_TRUE(level->HasFlag(num::HashedName("BELL")));
    EXPECT_TRUE(level->HasFlag(num::HashedName("door_open")));
    // door_open and Bell make two. A third would mean that the mouse flag had slipped through or
    // that Bell was stored twice.
    EXPECT_EQ(level->GetFlags().size(), 2u);
}

TEST_F(HSTLevelQueryTest, SyncPointOfTwoCompletesOnceThenAnswersTrue)
{
    const num::HashedName meet("meet");
    // The first arrival creates the point and fixes the number required at two; with one arrived
    // it is not complete.
    level->AddSyncArrival(meet, 2);
    EXPECT_FALSE(level->IsSyncComplete(meet.GetHash()));
    // A later arrival does not change what is required.
    level->AddSyncArrival(meet, 5);
    // Two have arrived and two are needed. Had the 5 of the second call replaced the requirement,
    // this would still be false.
    EXPECT_TRUE(level->IsSyncComplete(meet.GetHash()));
    EXPECT_EQ(level->CountSyncPoints(), 0u);
    // Asking for completion also removed the point, and a point that does not exist counts as
    // complete. A caller that asks again is therefore not left waiting.
    EXPECT_TRUE(level->IsSyncComplete(meet.GetHash()));
}

// ---- Conditions -------------------------------------------------------------------------------

TEST_F(HSTLevelQueryTest, ComparatorsAndConstantsOfTheLevelVariables)
{
    // Adds the difference to whatever the score is now, so the cases can rely on exactly 100.
    Controller().AddScore(100 - Controller().GetScore());
    // A reference, not a copy: the loop below changes the level's own clock through it.
    math::Counter& clock = Controller().GetLevelTimer();
    clock.duration = 1000.0f;
    struct Case {
        const char* variable;
        const char* op;
        const char* constant;
        float remaining;  // of the 1000 s clock
        bool value;
        const char* logged;
    };
    // ">=", "==" and a blank operator are cases of VariablesOfTheLevel.
    const Case cases[] = {
        {"score", "=", "100", 0.0f, true, nullptr},
        {"score", "!=", "100", 0.0f, false, nullptr},
        {"score", ">", "", 0.0f, false, "score evaluation requires operator and constant. One or both are blank (>)"},
        // Digits then letters read as the digits; letters only as 0.
        {"score", "<", "101ab", 0.0f, true, nullptr},
        {"score", "<=", "  99x", 0.0f, false, nullptr},
        {"score", ">", "abc", 0.0f, true, nullptr},
        // 0.499 of the clock is 49 percent, 0.5 is 50.
        {"time_percent", "<", "50", 501.0f, true, nullptr},
        {"time_percent", "<", "50", 500.0f, false, nullptr},
        {"time_percent", "=", "-0", 1000.0f, true, nullptr},
        {"in_cutscene", "junk", "junk", 0.0f, false, nullptr},
        {"Score", ">", "1", 0.0f, false, "Unknown variable Score used in evaluation."},
    };
    for (const Case& c : cases) {
        clock.remaining = c.remaining;
        testsupport::LogCapture::Clear();
        // Two cases traced: "101ab" reads as 101, and 100 < 101 holds; "  99x" reads as 99 after
        // the blanks, and 100 <= 99 does not. "Score" fails because variable names, unlike hashed
        // names, are matched with their case.
        EXPECT_EQ(level->EvaluateVariable(c.variable, c.op, c.constant), c.value)
            << c.variable << " " << c.op << " " << c.constant << " at " << c.remaining;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.variable << ": " << Log();
            // A rejected condition is reported as bad data besides giving false, so a script's
            // mistake can be told from a condition that simply does not hold.
            EXPECT_TRUE(Logged("[MSG_BADDATA]"));
        } else {
            EXPECT_TRUE(NoComplaints()) << c.variable << ": " << Log();
        }
    }
}

TEST_F(HSTLevelQueryTest, BracketConditionsOnObjectsAndFlags)
{
    level->SetFlag(num::HashedName("lamp"), true);
    struct Case {
        const char* name;
        const char* value;
        bool result;
        const char* logged;
    };
    // The NOT_ forms give the opposite of the plain ones. An empty condition name is false without
    // a message, while an unknown one such as HAS is false and logged. "bread_oven" shows that the
    // whole name must match, not a part of it.
    const Case cases[] = {
        {"EXIST", "Oven", true, nullptr},
        {"exist", "bread_oven", false, nullptr},
        {"NOT_EXIST", "oven", false, nullptr},
        {"FLAG", "LAMP", true, nullptr},
        {"NOT_FLAG", "lamp", false, nullptr},
        {"", "oven", false, nullptr},
        {"HAS", "oven", false, "Invalid conditional logic: HAS[oven]"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture::Clear();
        EXPECT_EQ(level->EvaluateBinaryCondition({num::HashedName(c.name), c.value}), c.result) << c.name;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << Log();
        } else {
            EXPECT_TRUE(NoComplaints()) << c.name << ": " << Log();
        }
    }
}

} // namespace
} // namespace hsttest
