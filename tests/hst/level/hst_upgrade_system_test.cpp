// The upgrade system: effect expressions on every field type, forwards and reversed, the kinds
// and whom they reach, global and local effects by numbered names, and the upgrades on offer.
#include "../world/hst_world_fixture.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_deco.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

// Effects are grouped by a base name and a number counted up from 1, and the gaps are deliberate.
// "calm" yields calm1 and calm2 but not calm4, because calm3 is missing; "spa" yields nothing,
// because there is no spa1. "Hair" is a field no kind supports, and the mixed case in names such
// as "onclick" and "Chair" checks that they are matched without regard to case. Changing a number
// or a factor here changes the expected values in several tests below.
inline const char* kUpgradeEffects = R"(UpgradeEffects = {
  { Name = "calm1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "scale 1.25" },
  { Name = "calm2", AffectsWhere = "customers", AffectsWho = "Family", AffectsWhat = "Likes", AffectsHow = "add tea" },
  { Name = "calm4", AffectsWhere = "customers", AffectsWhat = "WorkCycle", AffectsHow = "1" },
  { Name = "calmer1", AffectsWhere = "customers", AffectsWhat = "LowPatienceThreshold", AffectsHow = "add 1" },
  { Name = "fast1", AffectsWhere = "actors", AffectsWho = "Bob", AffectsWhat = "WalkSpeed", AffectsHow = "scale 1.5" },
  { Name = "fast2", AffectsWhere = "actors", AffectsWhat = "Groups", AffectsHow = "add runner" },
  { Name = "fast3", AffectsWhere = "actors", AffectsWhat = "Hair", AffectsHow = "1" },
  { Name = "quick1", AffectsWhere = "propstates", AffectsWho = "idle", AffectsWhat = "ActivationTime",
    AffectsHow = "sub 0.5" },
  { Name = "quick2", AffectsWhere = "propstates", AffectsWhat = "onclick", AffectsHow = "go_prop, use" },
  { Name = "quick3", AffectsWhere = "propstates", AffectsWhat = "Target", AffectsHow = "Chair" },
  { Name = "spa2", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "scale 2" },
  { Name = "vip1", AffectsWhere = "actors", AffectsWho = "Nobody", AffectsWhat = "WaitCycle", AffectsHow = "scale 2" },
  { Name = "vip2", AffectsWhere = "customers", AffectsWhat = "Dislikes", AffectsHow = "sub noise" },
})";

// Offered at stage 1-3, 2-5 and 4-4; "Mirror" is a selection of the prop menu, not a purchase.
inline const char* kUpgradeRows = R"(Upgrades = {
  { Name = "Deluxe", AvailableFromIndex = 1, AvailableUntilIndex = 3, ReplaceProp = "chair[chair_deluxe]" },
  { Name = "Reveal", AvailableFromIndex = 2, AvailableUntilIndex = 5, ReplaceProp = "new[Chair]",
    ReplaceDeco = "rug[carpet]" },
  { Name = "Mirror", AvailableFromIndex = 4, AvailableUntilIndex = 4, ReplaceProp = "CHAIR[x]", Logic = "select[1]" },
})";

// Reads a table of its own: the process-wide effect table is built by the table tests.
class LocalUpgradeSystem : public hst::HSTUpgradeSystem {
public:
    // Public so that the fixture can load it and the tests can fetch single records with Find.
    hst::HSTUpgradeEffectData effects;

protected:
    // The base class asks for its effects through this call, so the override is enough to make
    // every lookup by name use the records above.
    const hst::HSTUpgradeEffectData& GetEffectTable() const override { return effects; }
};

class HSTUpgradeSystemTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        // Each file has to be written before its Load, which reads it. The effects go into the
        // system's own table, while the upgrades on offer go into the shared instance and are
        // therefore loaded again for each test.
        WriteData(hst::HSTUpgradeEffectData::kFile, kUpgradeEffects);
        system.effects.Load();
        WriteData(hst::HSTUpgradeData::kFile, kUpgradeRows);
        hst::HSTUpgradeData::Instance().Load();
        ::Keywords::SetProfileSource(&profileSource);
        hst::HSTSaveData::Instance().Clear();
        system.ClearEffects();
        // Last, so that LoggedTrouble and CountLogged see only what the test itself causes and not
        // lines from the loading.
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The save data and the keyword source are process-wide. The source points at a member of
        // this fixture, so it has to be taken back before the fixture is destroyed.
        hst::HSTSaveData::Instance().Clear();
        ::Keywords::SetProfileSource(nullptr);
        HSTWorldTest::TearDown();
    }

    // Puts a new profile in slot 0, selects it and gives it the named upgrades. Until a test calls
    // this there is no profile, which is a case of its own in the offer test. The reference is to
    // the profile held by the save data, which TearDown clears.
    hst::HSTProfile& Owns(const std::vector<std::string>& upgrades)
    {
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
        hst::HSTProfile& profile = *save.SelectProfile(0);
        for (const std::string& name : upgrades) profile.AddUpgrade(name);
        return profile;
    }
    // Keeps the system's order, so the tests that compare this list also check the order in which
    // effects joined.
    std::vector<std::string> ActiveNames() const
    {
        std::vector<std::string> names;
        for (const hst::HSTUpgradeEffectInfo* effect : system.GetActiveEffects()) {
            names.push_back(effect->Name.GetName());
        }
        return names;
    }
    static std::vector<std::string> Names(const std::vector<const hst::HSTUpgradeInfo*>& upgrades)
    {
        std::vector<std::string> names;
        for (const hst::HSTUpgradeInfo* upgrade : upgrades) names.push_back(upgrade->Name.GetName());
        // The table walks its records in an order of its own.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The test framework builds a new fixture for each test, so active effects do not carry over
    // from one to the next.
    LocalUpgradeSystem system;
    FirstProfileKeywords profileSource;
};

// ---- Expressions --------------------------------------------------------------------------------

TEST_F(HSTUpgradeSystemTest, NumbersTakeEveryOperationForwardsAndReversed)
{
    // An integer result too large for the type stops at this value instead of wrapping; "scale
    // 1e30" from 5 checks it.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Row {
        const char* how;
        bool reverse;
        int32_t integer;  // from 10, or 5 for the scales
        float decimal;    // the same start as a float
        const char* logged;
    };
    // An operand is cut to a whole number for add and sub but not for scale: "sub 2.9" takes 10 to
    // 10 - 2 = 8, while "scale 1.5" takes 5 to 7.5 and only then to 7. Reversing swaps add with
    // sub and turns scale into a division, 5 / 1.5 = 3.33, stored as 3. A replace has no reverse,
    // so "12.7" sets 12 either way.
    const Row rows[] = {
        {"add 3", false, 13, 13.0f, nullptr},
        {"add 3", true, 7, 7.0f, nullptr},
        {"sub 2.9", false, 8, 7.1f, nullptr},  // the integer form truncates the operand first
        {"sub 2.9", true, 12, 12.9f, nullptr},
        {"scale 1.5", false, 7, 7.5f, nullptr},
        {"scale 1.5", true, 3, 5.0f / 1.5f, nullptr},
        {"scale 0", false, 0, 0.0f, nullptr},
        {"scale 0", true, 5, 5.0f, "Expression scale 0 reversed divides by 0: skipped."},
        {"scale 1e30", false, kMax, 5e30f, nullptr},
        {"add 3x", false, 13, 13.0f, nullptr},  // read as far as it is a number
        // Case matters: a capital letter makes a replace, and the text has no leading number.
        {"Add 3", false, 0, 0.0f, nullptr},
        {"12.7", true, 12, 12.7f, nullptr},
        {"add", false, 0, 0.0f, nullptr},  // no blank: a replace
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.how) + (row.reverse ? " reversed" : ""));
        // True when the text begins with "scale"; those rows start from 5, the others from 10.
        const bool scale = std::string(row.how).rfind("scale", 0) == 0;
        int32_t integer = scale ? 5 : 10;
        float decimal = scale ? 5.0f : 10.0f;
        testsupport::LogCapture::Clear();
        system.ProcessEffect(integer, row.how, row.reverse);
        system.ProcessEffect(decimal, row.how, row.reverse);
        EXPECT_EQ(integer, row.integer);
        EXPECT_FLOAT_EQ(decimal, row.decimal);
        if (row.logged) {
            // Once for the integer and once for the float.
            EXPECT_EQ(CountLogged(row.logged), 2u);
        } else {
            EXPECT_FALSE(LoggedTrouble()) << Log();
        }
    }
}

// The first round uses replaces, the second operations these types refuse. A refused operation has
// to leave the value from the first round as it was and log one line.
TEST_F(HSTUpgradeSystemTest, TextsAndNamesOnlyTakeAReplace)
{
    std::string text = "walk";
    num::HashedName name("Chair");
    num::NamedValue pair;
    num::ParseNamedValue("seat[1]", pair);

    // The capital letter keeps "Add 3" from being an operation, so the whole text is stored. The
    // name and the pair are replaced in the same way, and the reverse flag on the name makes no
    // difference.
    system.ProcessEffect(text, "Add 3", false);
    system.ProcessEffect(name, "Sofa", true);
    system.ProcessEffect(pair, "bench[2, 3]", false);
    EXPECT_EQ(text, "Add 3");
    EXPECT_EQ(name, num::HashedName("sofa"));
    EXPECT_EQ(num::FormatNamedValue(pair), "bench[2, 3]");
    EXPECT_FALSE(LoggedTrouble()) << Log();

    system.ProcessEffect(text, "add x", false);
    system.ProcessEffect(name, "sub x", false);
    system.ProcessEffect(pair, "scale 2", true);
    EXPECT_EQ(text, "Add 3");
    EXPECT_EQ(name, num::HashedName("sofa"));
    EXPECT_EQ(num::FormatNamedValue(pair), "bench[2, 3]");
    EXPECT_TRUE(Logged("Expression add x is unsupported for string data."));
    EXPECT_TRUE(Logged("Expression sub x is unsupported for string data."));
    EXPECT_TRUE(Logged("Expression scale 2 is unsupported for string[x] data."));
}

TEST_F(HSTUpgradeSystemTest, ListsAddOnceRemoveTheFirstAndReplaceWhole)
{
    // One expression is applied to all three list types, since each reads the operand differently:
    // as a plain name, as a name with a text, or as a name with a number.
    struct Row {
        const char* how;
        bool reverse;
        const char* names;   // from "cut, wash, cut"
        const char* values;  // from "walk[fast], idle[sit]"
        const char* indexed; // from "cut[2], dye[1]"
    };
    // Entries are matched by name without regard to case, and the bracket is ignored where the
    // list type has one. "add Walk[slow]" thus leaves walk[fast] alone in the second list, but the
    // plain list knows no brackets and gains "Walk[slow]" as a name, and the third gains Walk[0]
    // because "slow" is no number. "sub cut" removes only the first of two cuts. Reversed, "add
    // dye[7]" is a removal and takes out dye[1]. A replace splits at both "|" and ",".
    const Row rows[] = {
        {"add CUT", false, "cut, wash, cut", "walk[fast], idle[sit], CUT[]", "cut[2], dye[1]"},
        {"add tea", false, "cut, wash, cut, tea", "walk[fast], idle[sit], tea[]", "cut[2], dye[1], tea[0]"},
        {"add Walk[slow]", false, "cut, wash, cut, Walk[slow]", "walk[fast], idle[sit]", "cut[2], dye[1], Walk[0]"},
        {"sub cut", false, "wash, cut", "walk[fast], idle[sit]", "dye[1]"},
        {"sub cut", true, "cut, wash, cut", "walk[fast], idle[sit], cut[]", "cut[2], dye[1]"},
        {"sub idle[anything]", false, "cut, wash, cut", "walk[fast]", "cut[2], dye[1]"},
        {"add dye[7]", true, "cut, wash, cut", "walk[fast], idle[sit]", "cut[2]"},
        {"a|b[1], c[2]", false, "a, b[1], c[2]", "a[], b[1], c[2]", "a[0], b[1], c[2]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.how) + (row.reverse ? " reversed" : ""));
        // The three lists are built again for each row, so no row depends on the one before.
        num::HashedNameList names;
        num::SplitNames("cut, wash, cut", names);
        num::NamedValueList values;
        num::SplitNamedValues("walk[fast], idle[sit]", values);
        num::IndexedNameList indexed;
        num::SplitIndexedNames("cut[2], dye[1]", indexed);
        system.ProcessEffect(names, row.how, row.reverse);
        system.ProcessEffect(values, row.how, row.reverse);
        system.ProcessEffect(indexed, row.how, row.reverse);
        EXPECT_EQ(names.Join(), row.names);
        EXPECT_EQ(values.ToString(), row.values);
        std::string text;
        for (const num::IndexedName& item : indexed) text += (text.empty() ? "" : ", ") + num::FormatIndexedName(item);
        EXPECT_EQ(text, row.indexed);
    }
    EXPECT_FALSE(LoggedTrouble()) << Log();

    // Starting empty shows that a refused scale is not taken for a replace, which would leave an
    // entry in the list.
    num::HashedNameList names;
    num::NamedValueList values;
    num::IndexedNameList indexed;
    system.ProcessEffect(names, "scale 2", false);
    system.ProcessEffect(values, "scale 2", false);
    system.ProcessEffect(indexed, "scale 2", true);
    EXPECT_TRUE(names.empty() && values.empty() && indexed.empty());
    EXPECT_TRUE(Logged("Expression scale 2 is unsupported for string list data."));
    EXPECT_TRUE(Logged("Expression scale 2 is unsupported for string[x] list data."));
    EXPECT_TRUE(Logged("Expression scale 2 is unsupported for string[i] list data."));
}

// ---- Kinds, whom they reach, global and local effects -------------------------------------------

TEST_F(HSTUpgradeSystemTest, GlobalEffectsJoinOnceAndLeaveByTheirOwnNameOnly)
{
    // Joined first, so it also has to come first in the list below, and it must survive when
    // "calm" is taken away.
    system.SetGlobalEffect("calmer", true);
    // "calmer1" begins with "calm" but is not calm and a number: calm still joins, up to its gap.
    system.SetGlobalEffect("calm", true);
    // The same name in other case must not add calm1 and calm2 a second time.
    system.SetGlobalEffect("Calm", true);
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"calmer1", "calm1", "calm2"}));

    system.SetGlobalEffect("calm", false);
    EXPECT_EQ(ActiveNames(), std::vector<std::string>{"calmer1"});
    // A name without effects, and a name already taken away, both change nothing.
    system.SetGlobalEffect("nothing", true);
    system.SetGlobalEffect("calm", false);
    EXPECT_EQ(ActiveNames(), std::vector<std::string>{"calmer1"});
    system.ClearEffects();
    EXPECT_TRUE(ActiveNames().empty());
}

TEST_F(HSTUpgradeSystemTest, CustomerEffectsReachTheirKindAndNamedGroups)
{
    // Effects of several kinds are active together, so the checks below also show that the actors'
    // effects pass the customer groups by.
    system.SetGlobalEffect("calm", true);
    system.SetGlobalEffect("fast", true);
    system.SetGlobalEffect("vip", true);
    hst::HSTCustomerGroupInfo family;
    family.Name.Assign("family");
    num::SplitNames("cut, noise", family.Dislikes);
    // Copied before any effect is applied, so both groups start with the same values and differ
    // only in name.
    hst::HSTCustomerGroupInfo single = family;
    single.Name.Assign("Single");

    system.ApplyCustomerEffects(family);
    system.ApplyCustomerEffects(single);
    // The default 10 times 1.25 from calm1. vip1 would double it to 25, but it is an effect on
    // actors.
    EXPECT_FLOAT_EQ(family.WaitCycle, 12.5f);
    // calm2 names "Family", so only this group gains tea. vip2 names nobody and takes "noise" from
    // any group.
    EXPECT_EQ(family.Likes.Join(), "tea");
    EXPECT_EQ(family.Dislikes.Join(), "cut");
    EXPECT_FLOAT_EQ(single.WaitCycle, 12.5f);
    EXPECT_TRUE(single.Likes.empty());
    // The table records stay as read.
    EXPECT_EQ(system.effects.Find(std::string("calm1"))->AffectsHow, "scale 1.25");
    EXPECT_FALSE(LoggedTrouble()) << Log();
}

TEST_F(HSTUpgradeSystemTest, PropStateEffectsReachTheStateByName)
{
    system.SetGlobalEffect("quick", true);
    hst::HSTPropStateInfo idle;
    // Spelled unlike the "idle" of quick1, which has to match all the same.
    idle.Name.Assign("Idle");
    idle.ActivationTime = 2.0f;
    hst::HSTPropStateInfo busy;
    busy.Name.Assign("busy");
    busy.ActivationTime = 2.0f;

    system.ApplyPropStateEffects(idle);
    system.ApplyPropStateEffects(busy);
    // 2 - 0.5 from quick1, which names the idle state; the busy one keeps its 2.
    EXPECT_FLOAT_EQ(idle.ActivationTime, 1.5f);
    EXPECT_FLOAT_EQ(busy.ActivationTime, 2.0f);
    EXPECT_EQ(idle.OnClick, "go_prop, use");
    // quick3 names no state, so it reaches the busy one too.
    EXPECT_EQ(busy.Target, num::HashedName("chair"));
    EXPECT_FALSE(LoggedTrouble()) << Log();
}

TEST_F(HSTUpgradeSystemTest, ActorEffectsApplyAndRevertOnTheActorsCopy)
{
    WriteData(hst::HSTActorData::kFile, R"(Actors = { { Name = "Bob", Groups = "staff", WalkSpeed = 2 },
      { Name = "Ann", Groups = "staff" } })");
    hst::HSTActorData::Instance().Load();
    // Makes the "actor" keyword known, so that CreateFromName below can build actors through the
    // configuration.
    hst::HSTObj::Register(
        "actor", [](hst::HSTLevel* l) -> hst::HSTObj* { return hst::HSTConfig::Instance().CreateActor(l); }, true);
    std::unique_ptr<hst::HSTObj> bobObj(hst::HSTObj::CreateFromName("actor", level.get(), "Bob"));
    std::unique_ptr<hst::HSTObj> annObj(hst::HSTObj::CreateFromName("actor", level.get(), "Ann"));
    auto* bob = dynamic_cast<hst::HSTActor*>(bobObj.get());
    auto* ann = dynamic_cast<hst::HSTActor*>(annObj.get());
    ASSERT_TRUE(bob && ann);
    system.SetGlobalEffect("fast", true);
    testsupport::LogCapture::Clear();

    system.ApplyActorEffect(bob);
    system.ApplyActorEffect(ann);
    // Bob's 2 times 1.5. Ann has no WalkSpeed entry and keeps the default 1, because fast1 names
    // Bob, while fast2 names nobody and gives her the runner group.
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, 3.0f);
    EXPECT_FLOAT_EQ(ann->GetInfo().WalkSpeed, 1.0f);
    EXPECT_EQ(ann->GetInfo().Groups.Join(), "staff, runner");
    // One line for each actor: fast3 is met by both and skipped without stopping the other
    // effects.
    EXPECT_EQ(CountLogged("Actor 'what' effect: Hair is not supported or invalid."), 2u);

    const hst::HSTUpgradeEffectData& effects = system.effects;
    // Reverting takes one record at a time and runs its expression reversed: 3 / 1.5 gives 2
    // again, and "add runner" becomes a removal.
    system.RevertActorEffect(*effects.Find(std::string("fast1")), bob);
    system.RevertActorEffect(*effects.Find(std::string("fast2")), bob);
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, 2.0f);
    EXPECT_EQ(bob->GetInfo().Groups.Join(), "staff");
    EXPECT_FLOAT_EQ(hst::HSTActorData::Instance().Find(std::string("Bob"))->WalkSpeed, 2.0f);
}

// The play start gives every actor the bought effects, and an actor set up during play has
// taken them already: however often they meet the actor, a "scale" lands once on its copy,
// until a new set-up copies the record afresh.
TEST_F(HSTUpgradeSystemTest, AnActorTakesEachBoughtEffectOncePerSetUp)
{
    WriteData(hst::HSTActorData::kFile, R"(Actors = { { Name = "Bob", Groups = "staff", WalkSpeed = 2 } })");
    hst::HSTActorData::Instance().Load();
    hst::HSTObj::Register(
        "actor", [](hst::HSTLevel* l) -> hst::HSTObj* { return hst::HSTConfig::Instance().CreateActor(l); }, true);
    std::unique_ptr<hst::HSTObj> bobObj(hst::HSTObj::CreateFromName("actor", level.get(), "Bob"));
    auto* bob = dynamic_cast<hst::HSTActor*>(bobObj.get());
    ASSERT_NE(bob, nullptr);
    system.SetGlobalEffect("fast", true);
    testsupport::LogCapture::Clear();

    // Without a memory of the effects already taken, the speed would run 3, 4.5, 6.75 over the
    // three starts.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("play start " + std::to_string(start));
        system.ApplyActorEffect(bob);
        EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, 3.0f);
        // The step time is one over the speed, so it has to follow the changed copy and not the
        // record.
        EXPECT_FLOAT_EQ(bob->GetWalkStepTime(), 1.0f / 3.0f);
        EXPECT_EQ(bob->GetInfo().Groups.Join(), "staff, runner");
    }
    // Logged once, as the unsupported effect was met once.
    EXPECT_EQ(CountLogged("Actor 'what' effect: Hair is not supported or invalid."), 1u);

    // Init copies the record again, which brings the speed back to 2, and forgets the effects
    // taken. The next call therefore applies them once more, and the second call after it does
    // nothing.
    ASSERT_TRUE(bob->Init("Bob"));
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, 2.0f);
    system.ApplyActorEffect(bob);
    system.ApplyActorEffect(bob);
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, 3.0f);

    // A timed effect of the same record still comes and goes on top.
    const hst::HSTUpgradeEffectInfo& fast = *system.effects.Find(std::string("fast1"));
    // The form that takes a single effect is not held to once per set-up: it scales 3 to 4.5
    // although fast1 has been taken already, and the revert divides back to 3. Each such call
    // needs its own revert.
    system.ApplyActorEffect(fast, bob);
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, 4.5f);
    system.RevertActorEffect(fast, bob);
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, 3.0f);
}

TEST_F(HSTUpgradeSystemTest, UnknownFieldsAreLoggedPerKind)
{
    const hst::HSTUpgradeEffectData& effects = system.effects;
    hst::HSTCustomerGroupInfo group;
    hst::HSTPropStateInfo state;
    // The calls for a single effect do not look at its kind: a prop state effect handed to a
    // customer group gets as far as the field name and fails there, with a line that names the
    // kind of the target.
    system.ApplyCustomerEffect(*effects.Find(std::string("quick1")), group);
    system.ApplyPropStateEffect(*effects.Find(std::string("calm1")), state);
    EXPECT_TRUE(Logged("Customer 'what' effect: ActivationTime is not supported or invalid."));
    EXPECT_TRUE(Logged("PropState 'what' effect: WaitCycle is not supported or invalid."));
    // 10 and -1 are the defaults of the two records, so nothing was written.
    EXPECT_FLOAT_EQ(group.WaitCycle, 10.0f);
    EXPECT_FLOAT_EQ(state.ActivationTime, -1.0f);
}

TEST_F(HSTUpgradeSystemTest, LocalEffectsStopAtTheFirstMissingNumberAndSkipTheTests)
{
    hst::HSTCustomerGroupInfo group;
    system.ApplyLocalEffects(group, "spa");  // spa2 only: nothing
    system.ApplyLocalEffects(group, "");
    EXPECT_FLOAT_EQ(group.WaitCycle, 10.0f);

    // vip1 is an actors' effect for "Nobody", vip2 removes a dislike: both reach the group.
    num::SplitNames("noise", group.Dislikes);
    // 10 times 2 from vip1. The same record left customer groups alone when it was active
    // globally; applied locally, neither its kind nor its "Nobody" is looked at.
    system.ApplyLocalEffects(group, "vip");
    EXPECT_FLOAT_EQ(group.WaitCycle, 20.0f);
    EXPECT_TRUE(group.Dislikes.empty());
    // Local effects are applied straight to the record and do not join the active list.
    EXPECT_TRUE(ActiveNames().empty());
    EXPECT_FALSE(LoggedTrouble()) << Log();
}

// ---- Upgrades on offer --------------------------------------------------------------------------

TEST_F(HSTUpgradeSystemTest, OfferFollowsTheStageRangeAndOwnership)
{
    // The null entry shows that the call empties the list first, even when it has nothing to
    // offer.
    std::vector<const hst::HSTUpgradeInfo*> out{nullptr};
    system.GetAvailableUpgrades(0, out, false);
    EXPECT_TRUE(out.empty());
    // Both ends of a range count: Reveal is offered from 2 on, and Mirror, with 4 to 4, at that
    // one stage only.
    system.GetAvailableUpgrades(2, out, false);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Deluxe", "Reveal"}));
    system.GetAvailableUpgrades(4, out, false);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Mirror", "Reveal"}));
    system.GetAvailableUpgrades(6, out, false);
    EXPECT_TRUE(out.empty());
    // Without a profile nothing is owned.
    system.GetAvailableUpgrades(3, out, true);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Deluxe", "Reveal"}));
    EXPECT_EQ(hst::HSTUpgradeSystem::CountOwnedUpgrades(), 0);

    // Mirror is owned as well, yet the count below is 1, because a selection is not counted as a
    // purchase.
    Owns({"Deluxe", "Mirror"});
    // With true the owned upgrades are left out, so Deluxe goes; with false ownership plays no
    // part and it stays.
    system.GetAvailableUpgrades(3, out, true);
    EXPECT_EQ(Names(out), std::vector<std::string>{"Reveal"});
    system.GetAvailableUpgrades(3, out, false);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Deluxe", "Reveal"}));
    EXPECT_EQ(hst::HSTUpgradeSystem::CountOwnedUpgrades(), 1);
}

TEST_F(HSTUpgradeSystemTest, ReplacementIsFoundByNameOrByTheExactNameANewEntryReveals)
{
    WriteData(hst::HSTPropData::kFile, R"(Props = { { Name = "chair", States = "free" } })");
    hst::HSTPropData::Instance().Load();
    WriteData(hst::HSTDecoData::kFile, R"(Decos = { { Name = "rug" } })");
    hst::HSTDecoData::Instance().Load();
    // Spelled in lower case on purpose: this prop must not match Reveal's "new[Chair]".
    hst::HSTProp* chair = AddProp("chair", 1, 1);
    hst::HSTObj* rug = hst::HSTObj::CreateFromName("deco", level.get(), "rug");
    ASSERT_TRUE(chair && rug);
    level->AddObject(rug);

    // At stage 1 only Deluxe is on offer, and its entry "chair[chair_deluxe]" names this prop.
    EXPECT_EQ(system.FindUpgradeFor(chair, 1), hst::HSTUpgradeData::Instance().Find(std::string("Deluxe")));
    // Reveal's "new" entry wants "Chair" exactly; Mirror's "CHAIR" matches by hash.
    EXPECT_EQ(system.FindUpgradeFor(chair, 4), hst::HSTUpgradeData::Instance().Find(std::string("Mirror")));
    // Only Reveal is on offer at stage 5, and its "Chair" differs from "chair" by the capital
    // letter.
    EXPECT_EQ(system.FindUpgradeFor(chair, 5), nullptr);
    // Reveal names the rug in its ReplaceDeco entry. At stage 1 the rug finds nothing, because
    // Reveal starts at 2.
    EXPECT_EQ(system.FindUpgradeFor(rug, 2), hst::HSTUpgradeData::Instance().Find(std::string("Reveal")));
    EXPECT_EQ(system.FindUpgradeFor(rug, 1), nullptr);
    EXPECT_EQ(system.FindUpgradeFor(nullptr, 1), nullptr);

    // The record "chair" is found for this spelling too, but the prop keeps the name it was made
    // with, and that is what Reveal compares.
    hst::HSTProp* revealed = AddProp("Chair", 2, 1);
    ASSERT_NE(revealed, nullptr);
    EXPECT_EQ(system.FindUpgradeFor(revealed, 5), hst::HSTUpgradeData::Instance().Find(std::string("Reveal")));
    // At stage 2 Deluxe would fit the chair but is now owned, and Reveal still does not match its
    // spelling, so nothing is left.
    Owns({"Deluxe"});
    EXPECT_EQ(system.FindUpgradeFor(chair, 2), nullptr);
}

} // namespace
} // namespace hsttest
