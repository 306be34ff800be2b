// The actor and customer tables, and what all tables of this family share: the defaults of
// every record type, value kinds, counting every field, duplicates, missing files.
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst_table_test_env.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace hst;

using hsttest::FloatForm;
using hsttest::NameForm;

// Checks the tables by writing small Lua files, loading a table object from them and comparing the
// fields of the records found by name. The Form helpers turn fields of different types into text,
// so the defaults test can gather rows from ten record types and compare them in one loop. The
// other tests load Lua text shaped for one rule each: key mapping, wrong value types, gaps,
// duplicates, node lists, missing files and the shared instance. Reloads go into the same table
// object where a test must show that old records are gone. The captured log is part of the result,
// so its content has to belong to the load being checked.
std::string IntForm(int32_t value) { return std::to_string(value); }
std::string FlagForm(bool value) { return value ? "true" : "false"; }
// A template because the lists of the records have different types; size() is all it needs. It
// shows the count and not the contents, so an empty list becomes "size 0".
template <class List>
std::string CountForm(const List& list) { return "size " + std::to_string(list.size()); }
// Puts the name form before the bracketed value, so both halves of a named value are compared at
// once: an unset one reads "#none[]", the default widget anchor "RightBottom#ok[RightBottom]".
std::string ValueForm(const num::NamedValue& value) { return NameForm(value.name) + "[" + value.value + "]"; }

// Adds nothing to the base fixture; it gives these tests their own suite name, while the file and
// log helpers come from HSTTableTest.
class HSTActorTablesTest : public hsttest::HSTTableTest {};

// One row per key: the record type, the key, the value read from an entry holding only
// "Name", and the default the family Part gives.
struct ActorDefaultRow {
    std::string record;
    std::string key;
    // Both sides are kept as text copies, so a row does not depend on the table object it was read
    // from.
    std::string actual;
    std::string expected;
};

// Each block loads one table from a minimal entry and appends its rows; the comparison waits until
// all rows are gathered. A new field needs a row in its block and a higher addend in the size
// check at the end.
TEST_F(HSTActorTablesTest, EntryWithOnlyANameTakesEveryDefault)
{
    const std::string empty = "size 0";
    const std::string none = "#none";
    std::vector<ActorDefaultRow> rows;
    // Builds the smallest entry that is kept, for example Actors = { { Name = "Only" } }. The
    // table name comes from the class constant, so this test does not pin that name; the
    // missing-file test does.
    const auto only = [](const char* table) { return std::string(table) + " = { { Name = \"Only\" } }"; };

    HSTActorData actors;
    WriteAndLoad(actors, only(HSTActorData::kTable));
    // The file says "Only" and the lookup "only", so each of these lookups also relies on names
    // being matched without regard to case.
    const HSTActorInfo* a = actors.Find("only");
    // Must be fatal, because the rows below read through the pointer. A failure here leaves the
    // test at once, so the later tables are then not checked either.
    ASSERT_NE(a, nullptr);
    rows.insert(rows.end(), {
        {"Actor", "Name", NameForm(a->Name), "Only#ok"},
        {"Actor", "Groups", CountForm(a->Groups), empty},
        {"Actor", "WalkSpeed", FloatForm(a->WalkSpeed), "1"},
        {"Actor", "BoneRig", NameForm(a->BoneRig), none},
        {"Actor", "SkinPost", a->SkinPost, ""},
        {"Actor", "HairPost", a->HairPost, ""},
        {"Actor", "TopPost", a->TopPost, ""},
        {"Actor", "LegsPost", a->LegsPost, ""},
        {"Actor", "Logic", CountForm(a->Logic), empty},
        {"Actor", "Scale", FloatForm(a->Scale), "1"},
        {"Actor", "CanSave", FlagForm(a->CanSave), "false"},
        {"Actor", "FootstepsSound", NameForm(a->FootstepsSound), none},
        {"Actor", "AnimationSpeedScale", FloatForm(a->AnimationSpeedScale), "1"},
        {"Actor", "DisableShadow", FlagForm(a->DisableShadow), "false"},
    });

    HSTBoneRigData rigs;
    WriteAndLoad(rigs, only(HSTBoneRigData::kTable));
    const HSTBoneRigInfo* r = rigs.Find("only");
    ASSERT_NE(r, nullptr);
    rows.insert(rows.end(), {
        {"BoneRig", "Name", NameForm(r->Name), "Only#ok"},
        {"BoneRig", "BaseAnim", r->BaseAnim, ""},
        {"BoneRig", "HeadAnim", r->HeadAnim, ""},
        {"BoneRig", "SkinGroup", CountForm(r->SkinGroup), empty},
        {"BoneRig", "HairGroup", CountForm(r->HairGroup), empty},
        {"BoneRig", "TopGroup", CountForm(r->TopGroup), empty},
        {"BoneRig", "LegsGroup", CountForm(r->LegsGroup), empty},
        {"BoneRig", "FloaterNodes", CountForm(r->FloaterNodes), empty},
        {"BoneRig", "DialogNodes", CountForm(r->DialogNodes), empty},
        {"BoneRig", "BubbleNodes", CountForm(r->BubbleNodes), empty},
    });

    HSTCustomerGroupData groups;
    WriteAndLoad(groups, only(HSTCustomerGroupData::kTable));
    const HSTCustomerGroupInfo* g = groups.Find("only");
    ASSERT_NE(g, nullptr);
    // Not every default is zero or empty: both sizes start at 1, the two cycles at 10, the
    // patience threshold at 2 and the tip scale at 1. An entry that leaves these keys out
    // therefore gets working numbers, not zeros.
    rows.insert(rows.end(), {
        {"CustomerGroup", "Name", NameForm(g->Name), "Only#ok"},
        {"CustomerGroup", "MinSize", IntForm(g->MinSize), "1"},
        {"CustomerGroup", "MaxSize", IntForm(g->MaxSize), "1"},
        {"CustomerGroup", "Likes", CountForm(g->Likes), empty},
        {"CustomerGroup", "Dislikes", CountForm(g->Dislikes), empty},
        {"CustomerGroup", "Produces", CountForm(g->Produces), empty},
        {"CustomerGroup", "WaitCycle", FloatForm(g->WaitCycle), "10"},
        {"CustomerGroup", "WorkCycle", FloatForm(g->WorkCycle), "10"},
        {"CustomerGroup", "Actors", CountForm(g->Actors), empty},
        {"CustomerGroup", "Requests", CountForm(g->Requests), empty},
        {"CustomerGroup", "RequiresProp", CountForm(g->RequiresProp), empty},
        {"CustomerGroup", "ServiceProps", CountForm(g->ServiceProps), empty},
        {"CustomerGroup", "Logic", CountForm(g->Logic), empty},
        {"CustomerGroup", "LowPatienceThreshold", IntForm(g->LowPatienceThreshold), "2"},
        {"CustomerGroup", "Icon", g->Icon, ""},
        {"CustomerGroup", "TipScale", FloatForm(g->TipScale), "1"},
    });

    HSTCustomerLogicData logics;
    WriteAndLoad(logics, only(HSTCustomerLogicData::kTable));
    const HSTCustomerLogicInfo* l = logics.Find("only");
    ASSERT_NE(l, nullptr);
    rows.insert(rows.end(), {
        {"CustomerLogic", "Name", NameForm(l->Name), "Only#ok"},
        {"CustomerLogic", "OnStart", l->OnStart, ""},
        {"CustomerLogic", "OnStartTakeout", l->OnStartTakeout, ""},
        {"CustomerLogic", "OnArrive", l->OnArrive, ""},
        {"CustomerLogic", "OnPresent", l->OnPresent, ""},
        {"CustomerLogic", "OnFullOrderDelivered", l->OnFullOrderDelivered, ""},
        {"CustomerLogic", "OnWorking", l->OnWorking, ""},
        {"CustomerLogic", "OnWorkDone", l->OnWorkDone, ""},
        {"CustomerLogic", "OnPay", l->OnPay, ""},
        {"CustomerLogic", "OnFailure", l->OnFailure, ""},
        {"CustomerLogic", "OnComplete", l->OnComplete, ""},
        {"CustomerLogic", "OnServe", l->OnServe, ""},
        {"CustomerLogic", "OnClean", l->OnClean, ""},
        {"CustomerLogic", "OnCollect", l->OnCollect, ""},
    });

    // A prop needs a state to be kept; every other key is left out.
    HSTPropData props;
    // The shared lambda cannot be used here, since it writes a name and nothing else. For the same
    // reason the States row below expects "size 1": it shows the one state given here and is no
    // default.
    WriteAndLoad(props, "Props = { { Name = \"Only\", States = \"idle[x]\" } }");
    const HSTPropInfo* p = props.Find("only");
    ASSERT_NE(p, nullptr);
    rows.insert(rows.end(), {
        {"Prop", "Name", NameForm(p->Name), "Only#ok"},
        {"Prop", "BaseAnim", p->BaseAnim, ""},
        {"Prop", "ActiveLogic", ValueForm(p->ActiveLogic), "#none[]"},
        {"Prop", "States", CountForm(p->States), "size 1"},
        {"Prop", "IsFlipped", FlagForm(p->IsFlipped), "false"},
        {"Prop", "AccessDir", NameForm(p->AccessDir), none},
        {"Prop", "GrantItem", NameForm(p->GrantItem), none},
        {"Prop", "Slot", IntForm(p->Slot), "0"},
        {"Prop", "ClickPriority", FloatForm(p->ClickPriority), "2"},
        {"Prop", "SortOffset", FloatForm(p->SortOffset), "0"},
        {"Prop", "Scale", FloatForm(p->Scale), "1"},
        {"Prop", "HideDuringCutscene", FlagForm(p->HideDuringCutscene), "false"},
        {"Prop", "ShadowSprite", p->ShadowSprite, ""},
        {"Prop", "WidgetAnchor", ValueForm(p->WidgetAnchor), "RightBottom#ok[RightBottom]"},
        {"Prop", "UseVAnimCollision", FlagForm(p->UseVAnimCollision), "false"},
        {"Prop", "BubbleOffsetX", FloatForm(p->BubbleOffsetX), "0"},
        {"Prop", "BubbleOffsetY", FloatForm(p->BubbleOffsetY), "0"},
        {"Prop", "UniqueActivationAnim", p->UniqueActivationAnim, ""},
    });

    HSTPropStateData states;
    WriteAndLoad(states, only(HSTPropStateData::kTable));
    const HSTPropStateInfo* s = states.Find("only");
    ASSERT_NE(s, nullptr);
    // ActivationTime defaults to -1 and not to 0, so a record without the key can be told from one
    // that asks for a time of zero.
    rows.insert(rows.end(), {
        {"PropState", "Name", NameForm(s->Name), "Only#ok"},
        {"PropState", "OnActivate", s->OnActivate, ""},
        {"PropState", "OnUse", s->OnUse, ""},
        {"PropState", "OnAnimationComplete", s->OnAnimationComplete, ""},
        {"PropState", "OnActivateComplete", s->OnActivateComplete, ""},
        {"PropState", "ActivationTime", FloatForm(s->ActivationTime), "-1"},
        {"PropState", "CanInterrupt", FlagForm(s->CanInterrupt), "false"},
        {"PropState", "ActivationAnim", s->ActivationAnim, ""},
        {"PropState", "WaitAnim", s->WaitAnim, ""},
        {"PropState", "ServiceAnim", s->ServiceAnim, ""},
        {"PropState", "Target", NameForm(s->Target), none},
        {"PropState", "PropAnim", s->PropAnim, ""},
        {"PropState", "OnEnterState", s->OnEnterState, ""},
        {"PropState", "OnClick", s->OnClick, ""},
        {"PropState", "OnVacate", s->OnVacate, ""},
        {"PropState", "ActivationSFX", s->ActivationSFX, ""},
        {"PropState", "ServiceSFX", s->ServiceSFX, ""},
    });

    HSTPropMenuData menus;
    WriteAndLoad(menus, only(HSTPropMenuData::kTable));
    const HSTPropMenuInfo* m = menus.Find("only");
    ASSERT_NE(m, nullptr);
    rows.insert(rows.end(), {
        {"PropMenu", "Name", NameForm(m->Name), "Only#ok"},
        {"PropMenu", "Slot", IntForm(m->Slot), "0"},
        {"PropMenu", "AvailableFromIndex", IntForm(m->AvailableFromIndex), "0"},
        {"PropMenu", "AvailableUntilIndex", IntForm(m->AvailableUntilIndex), "0"},
        {"PropMenu", "AffectsProvides", CountForm(m->AffectsProvides), empty},
        {"PropMenu", "AlsoAffectsSlots", CountForm(m->AlsoAffectsSlots), empty},
        {"PropMenu", "ExplicitAffectsOrders", CountForm(m->ExplicitAffectsOrders), empty},
    });

    HSTItemData items;
    WriteAndLoad(items, only(HSTItemData::kTable));
    const HSTItemInfo* i = items.Find("only");
    ASSERT_NE(i, nullptr);
    rows.insert(rows.end(), {
        {"Item", "Name", NameForm(i->Name), "Only#ok"},
        {"Item", "Sprite", i->Sprite, ""},
        {"Item", "Reject", FlagForm(i->Reject), "false"},
        {"Item", "AutoForm", CountForm(i->AutoForm), empty},
        {"Item", "AutoReplace", CountForm(i->AutoReplace), empty},
        {"Item", "ScoreValue", IntForm(i->ScoreValue), "10"},
        {"Item", "FinalSprite", i->FinalSprite, ""},
        {"Item", "ProvideOnOrder", NameForm(i->ProvideOnOrder), none},
        {"Item", "AutoFormBubbleOffsetX", IntForm(i->AutoFormBubbleOffsetX), "0"},
        {"Item", "AutoFormBubbleOffsetY", IntForm(i->AutoFormBubbleOffsetY), "0"},
        {"Item", "SequenceHelper", CountForm(i->SequenceHelper), empty},
    });

    HSTServicePropOrderData orders;
    WriteAndLoad(orders, only(HSTServicePropOrderData::kTable));
    const HSTServicePropOrderInfo* o = orders.Find("only");
    ASSERT_NE(o, nullptr);
    // The name is passed without NameForm because it is plain text in this record. That is why
    // "Only" is expected here without the "#ok" mark the other records carry.
    rows.insert(rows.end(), {
        {"ServicePropOrder", "Name", o->Name, "Only"},
        {"ServicePropOrder", "MaxItemsPerOrder", IntForm(o->MaxItemsPerOrder), "4"},
        {"ServicePropOrder", "Items", CountForm(o->Items), empty},
    });

    HSTStageData stages;
    WriteAndLoad(stages, only(HSTStageData::kTable));
    const HSTStageInfo* t = stages.Find("only");
    ASSERT_NE(t, nullptr);
    // The star scores default to a rising row, 10, 100, 1000, 1200 and 1500, and QueueDir to the
    // name "up". A stage entry that sets only some of the scores is thus mixed with these numbers.
    rows.insert(rows.end(), {
        {"Stage", "Name", NameForm(t->Name), "Only#ok"},
        {"Stage", "Index", IntForm(t->Index), "0"},
        {"Stage", "PreConditions", CountForm(t->PreConditions), empty},
        {"Stage", "LevelFile", t->LevelFile, ""},
        {"Stage", "Logic", t->Logic, ""},
        {"Stage", "WaypointsFile", t->WaypointsFile, ""},
        {"Stage", "LevelUISprite", t->LevelUISprite, ""},
        {"Stage", "Time", FloatForm(t->Time), "100"},
        {"Stage", "MaxItems", IntForm(t->MaxItems), "4"},
        {"Stage", "MaxItemsPerOrder", IntForm(t->MaxItemsPerOrder), "4"},
        {"Stage", "MaxOrderCount", IntForm(t->MaxOrderCount), "2"},
        {"Stage", "Score1Star", IntForm(t->Score1Star), "10"},
        {"Stage", "Score2Star", IntForm(t->Score2Star), "100"},
        {"Stage", "Score3Star", IntForm(t->Score3Star), "1000"},
        {"Stage", "Score4Star", IntForm(t->Score4Star), "1200"},
        {"Stage", "Score5Star", IntForm(t->Score5Star), "1500"},
        {"Stage", "SpawnInterval", IntForm(t->SpawnInterval), "5"},
        {"Stage", "MaxQueue", IntForm(t->MaxQueue), "3"},
        {"Stage", "QueueDir", NameForm(t->QueueDir), "up#ok"},
        {"Stage", "Customers", CountForm(t->Customers), empty},
        {"Stage", "HideDecos", CountForm(t->HideDecos), empty},
        {"Stage", "HideProps", CountForm(t->HideProps), empty},
        {"Stage", "Actors", CountForm(t->Actors), empty},
        {"Stage", "ServiceProps", CountForm(t->ServiceProps), empty},
        {"Stage", "RelatedMapDecalIDs", CountForm(t->RelatedMapDecalIDs), empty},
        {"Stage", "NoSpawn", FlagForm(t->NoSpawn), "false"},
        {"Stage", "Event", NameForm(t->Event), none},
        {"Stage", "BGScene", t->BGScene, ""},
        {"Stage", "OrderFrequencyModifier", CountForm(t->OrderFrequencyModifier), empty},
    });

    // The check is not fatal, so one run lists every wrong default, each marked with its record
    // and key, such as "Stage.Time".
    for (const ActorDefaultRow& row : rows) {
        EXPECT_EQ(row.actual, row.expected) << row.record << "." << row.key;
    }
    // One addend for each table, in the order the blocks are inserted, 139 in all. It guards
    // against a row being lost; it counts rows and not the fields of the records, so it cannot
    // notice a field that has no row.
    EXPECT_EQ(rows.size(), 14u + 10u + 16u + 14u + 18u + 17u + 7u + 11u + 3u + 29u);
    EXPECT_TRUE(NoComplaints()) << Log();
}

// The values given differ from the defaults, so a key that was not read would show up as its
// default. MaxSize is left out on purpose to show it beside a larger MinSize.
TEST_F(HSTActorTablesTest, EveryKeyIsReadIntoItsField)
{
    HSTActorData actors;
    WriteAndLoad(actors, R"(Actors = { {
        Name = "Granny", Groups = "old, slow|vip", WalkSpeed = 0.5, BoneRig = "female_rig",
        SkinPost = "_s", HairPost = "_h", TopPost = "_t", LegsPost = "_l",
        Logic = "wander[3], sit[chair|sofa]", Scale = 1.25, CanSave = true,
        FootstepsSound = "steps_soft", AnimationSpeedScale = 0.75, DisableShadow = 1 } })");
    // Looks up by a ready HashedName instead of a plain string; the upper-case spelling has to
    // reach the entry written as "Granny".
    const HSTActorInfo* a = actors.Find(num::HashedName("GRANNY"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name.GetName(), "Granny");
    // "old, slow|vip" is split at the comma and at the bar alike, which gives old, slow and vip.
    ASSERT_EQ(a->Groups.size(), 3u);
    EXPECT_TRUE(a->Groups.Contains("VIP"));
    EXPECT_FLOAT_EQ(a->WalkSpeed, 0.5f);
    EXPECT_EQ(a->BoneRig, num::HashedName("Female_Rig"));
    EXPECT_EQ(a->SkinPost, "_s");
    EXPECT_EQ(a->HairPost, "_h");
    EXPECT_EQ(a->TopPost, "_t");
    EXPECT_EQ(a->LegsPost, "_l");
    // The comma between the brackets' ends separates two entries, while the bar in
    // "sit[chair|sofa]" lies inside brackets and stays part of the value. Splitting at every bar
    // would give three entries.
    ASSERT_EQ(a->Logic.size(), 2u);
    EXPECT_EQ(a->Logic[1].name.GetName(), "sit");
    EXPECT_EQ(a->Logic[1].value, "chair|sofa");
    EXPECT_FLOAT_EQ(a->Scale, 1.25f);
    EXPECT_TRUE(a->CanSave);
    EXPECT_EQ(a->FootstepsSound.GetName(), "steps_soft");
    EXPECT_FLOAT_EQ(a->AnimationSpeedScale, 0.75f);
    // The file has the number 1, not true: a nonzero number switches a flag on.
    EXPECT_TRUE(a->DisableShadow);

    HSTCustomerGroupData groups;
    WriteAndLoad(groups, R"(Customers = { {
        Name = "Couple", MinSize = 3, Likes = "tea", Dislikes = "noise,smoke", Produces = "tip",
        WaitCycle = 12.5, WorkCycle = 8, Actors = "man|woman", Requests = "cut",
        RequiresProp = "chair", ServiceProps = "chair[2], sink", Logic = "normal[1]|picky[3]",
        LowPatienceThreshold = 1, Icon = "couple.png", TipScale = 2 } })");
    const HSTCustomerGroupInfo* g = groups.Find("couple");
    ASSERT_NE(g, nullptr);
    // MinSize above the default MaxSize is kept as read.
    EXPECT_EQ(g->MinSize, 3);
    EXPECT_EQ(g->MaxSize, 1);
    EXPECT_EQ(g->Likes.size(), 1u);
    EXPECT_EQ(g->Dislikes.size(), 2u);
    EXPECT_EQ(g->Produces.size(), 1u);
    EXPECT_FLOAT_EQ(g->WaitCycle, 12.5f);
    EXPECT_FLOAT_EQ(g->WorkCycle, 8.0f);
    EXPECT_EQ(g->Actors.size(), 2u);
    EXPECT_EQ(g->Requests.size(), 1u);
    EXPECT_EQ(g->RequiresProp.size(), 1u);
    ASSERT_EQ(g->ServiceProps.size(), 2u);
    // In "chair[2], sink" the bracketed number becomes the index, 2 for chair. Sink has no
    // brackets and gets index 0.
    EXPECT_EQ(g->ServiceProps[0].index, 2);
    EXPECT_EQ(g->ServiceProps[1].name.GetName(), "sink");
    EXPECT_EQ(g->ServiceProps[1].index, 0);
    // Here the bar stands outside the brackets, so "normal[1]|picky[3]" gives two entries, the
    // second with index 3.
    ASSERT_EQ(g->Logic.size(), 2u);
    EXPECT_EQ(g->Logic[1].index, 3);
    EXPECT_EQ(g->LowPatienceThreshold, 1);
    EXPECT_EQ(g->Icon, "couple.png");
    EXPECT_FLOAT_EQ(g->TipScale, 2.0f);

    HSTCustomerLogicData logics;
    WriteAndLoad(logics, R"(CustomerLogic = { {
        Name = "Normal", OnStart = "a", OnStartTakeout = "b", OnArrive = "c", OnPresent = "d",
        OnFullOrderDelivered = "e", OnWorking = "f", OnWorkDone = "g", OnPay = "h",
        OnFailure = "i", OnComplete = "j", OnServe = "k", OnClean = "l", OnCollect = "m" } })");
    const HSTCustomerLogicInfo* l = logics.Find("NORMAL");
    ASSERT_NE(l, nullptr);
    // Each key got its own letter in the order the fields are joined here, so one comparison
    // covers thirteen keys. With OnPay and OnFailure swapped, the text would read "abcdefgihjklm".
    const std::string texts = l->OnStart + l->OnStartTakeout + l->OnArrive + l->OnPresent +
                              l->OnFullOrderDelivered + l->OnWorking + l->OnWorkDone + l->OnPay +
                              l->OnFailure + l->OnComplete + l->OnServe + l->OnClean + l->OnCollect;
    EXPECT_EQ(texts, "abcdefghijklm");
}

// A value of the wrong type must neither drop the entry nor be logged; the field just keeps its
// default. The exceptions checked here are numbers given for a whole number or a flag, which are
// converted.
TEST_F(HSTActorTablesTest, ValuesOfAnotherLuaTypeTakeTheirDefaults)
{
    HSTCustomerGroupData groups;
    WriteAndLoad(groups, R"(Customers = { {
        Name = "Odd", WaitCycle = "12", WorkCycle = true, MinSize = "3", MaxSize = 2.9,
        Icon = 5, Likes = 7, TipScale = {} } })");
    const HSTCustomerGroupInfo* g = groups.Find("odd");
    ASSERT_NE(g, nullptr);
    // A digit string is no number, a number is no text.
    EXPECT_FLOAT_EQ(g->WaitCycle, 10.0f);
    // A boolean is no number either, so true does not become 1 and the default of 10 stands.
    EXPECT_FLOAT_EQ(g->WorkCycle, 10.0f);
    EXPECT_EQ(g->MinSize, 1);
    // The fraction is cut off and not rounded: 2.9 gives 2, where rounding would give 3 and the
    // default would be 1.
    EXPECT_EQ(g->MaxSize, 2);
    EXPECT_EQ(g->Icon, "");
    EXPECT_TRUE(g->Likes.empty());
    EXPECT_FLOAT_EQ(g->TipScale, 1.0f);

    HSTActorData actors;
    WriteAndLoad(actors, R"(Actors = {
        { Name = "A", CanSave = 0, DisableShadow = "true", BoneRig = 3, SkinPost = 4 },
        { Name = "B", CanSave = 2, DisableShadow = false },
        { Name = 12 } })");
    const HSTActorInfo* a = actors.Find("a");
    ASSERT_NE(a, nullptr);
    // In Lua itself 0 counts as true, but a flag given as 0 is false here. That equals the default
    // as well, so it is entry B with CanSave = 2 that proves numbers are read at all.
    EXPECT_FALSE(a->CanSave);
    // The text "true" is not parsed as a flag; being a string, it leaves the default, false.
    EXPECT_FALSE(a->DisableShadow);
    EXPECT_TRUE(a->BoneRig.IsEmpty());
    EXPECT_EQ(a->SkinPost, "");
    const HSTActorInfo* b = actors.Find("b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->CanSave);
    // A numeric name is no name: the entry is dropped without a message.
    EXPECT_EQ(actors.GetCount(), 2u);
    EXPECT_EQ(actors.Find("12"), nullptr);
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTActorTablesTest, EveryFieldCountsSoAGapDoesNotEndTheList)
{
    HSTActorData actors;
    // The table has three fields, [1], [3] and x. With all of them counted, positions 1 to 3 are
    // tried: 2 is a gap and is passed over, and 3 still gives its record. Stopping at the first
    // gap would lose "b".
    WriteAndLoad(actors, R"(Actors = { [1] = { Name = "a" }, [3] = { Name = "b" }, x = 1 })");
    EXPECT_EQ(actors.GetCount(), 2u);
    EXPECT_NE(actors.Find("a"), nullptr);
    EXPECT_NE(actors.Find("b"), nullptr);

    // Entries under string keys only give no records; an element that is no table is skipped.
    WriteAndLoad(actors, R"(Actors = { first = { Name = "a" }, second = { Name = "b" } })");
    // The same object held two records before this load, so a count of zero also shows that a
    // reload drops the old ones.
    EXPECT_EQ(actors.GetCount(), 0u);
    WriteAndLoad(actors, R"(Actors = { { Name = "a" }, "b", 3, { Name = "c" } })");
    // The string at position 2 and the number at position 3 are passed over without ending the
    // list, so "c" at position 4 is still read.
    EXPECT_EQ(actors.GetCount(), 2u);
    EXPECT_NE(actors.Find("c"), nullptr);
    // A file without the global table: empty and nothing logged.
    WriteAndLoad(actors, R"(Other = { { Name = "a" } })");
    // The load before left two records in this object; a file that runs but lacks the table must
    // clear them just as well.
    EXPECT_EQ(actors.GetCount(), 0u);
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTActorTablesTest, FirstOfTwoNamesEqualButForCaseIsKept)
{
    HSTActorData actors;
    WriteAndLoad(actors, R"(Actors = {
        { Name = "Chair", WalkSpeed = 2 },
        { Name = "chair", WalkSpeed = 3 },
        { WalkSpeed = 4 },
        { Name = "", WalkSpeed = 5 } })");
    // Of four entries one is kept: the second repeats the first name in another case, the third
    // has no name and the fourth an empty one.
    ASSERT_EQ(actors.GetCount(), 1u);
    const HSTActorInfo* chair = actors.Find("CHAIR");
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->Name.GetName(), "Chair");
    EXPECT_FLOAT_EQ(chair->WalkSpeed, 2.0f);
    // The message carries the spelling of the refused entry, "chair", and not that of the kept
    // one, "Chair".
    EXPECT_TRUE(Logged("Duplicate named set entry: chair")) << Log();
    EXPECT_TRUE(Logged("MSG_BADDATA")) << Log();
    // Only the duplicate is reported; the nameless entries are dropped silently.
    const std::string line = "Duplicate named set entry: ";
    const size_t first = Log().find(line);
    // The second search starts one past the first match, so finding nothing means the message
    // stands in the log once. If the first search had found nothing, npos + 1 would wrap to 0 and
    // the whole log would be searched again.
    EXPECT_EQ(Log().find(line, first + 1), std::string::npos) << Log();
}

TEST_F(HSTActorTablesTest, BoneRigNodeListsHoldANameAndItsBracketedTexts)
{
    HSTBoneRigData rigs;
    // The lists mix separators on purpose: a blank and a semicolon between nodes, a comma and a
    // bar between the texts inside the brackets. Each form must give the same structure of names
    // with texts.
    WriteAndLoad(rigs, R"(BoneRigs = { {
        Name = "Female", BaseAnim = "female_base", HeadAnim = "female_head",
        SkinGroup = "skin1,skin2", HairGroup = "hair", TopGroup = "top1|top2|top3", LegsGroup = "legs",
        FloaterNodes = "head[a,b] hand[c]", DialogNodes = "mouth[x|y]; chest[z]",
        BubbleNodes = "top[]" } })");
    const HSTBoneRigInfo* rig = rigs.Find("female");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->BaseAnim, "female_base");
    EXPECT_EQ(rig->HeadAnim, "female_head");
    EXPECT_EQ(rig->SkinGroup.size(), 2u);
    EXPECT_EQ(rig->HairGroup.size(), 1u);
    EXPECT_EQ(rig->TopGroup.size(), 3u);
    EXPECT_EQ(rig->LegsGroup.size(), 1u);

    ASSERT_EQ(rig->FloaterNodes.size(), 2u);
    EXPECT_EQ(rig->FloaterNodes[0].name, num::HashedName("HEAD"));
    EXPECT_EQ(rig->FloaterNodes[0].name.GetName(), "head");
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma in {"a", "b"} would otherwise split the macro's arguments.
    EXPECT_EQ(rig->FloaterNodes[0].values, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rig->FloaterNodes[1].name.GetName(), "hand");
    EXPECT_EQ(rig->FloaterNodes[1].values, (std::vector<std::string>{"c"}));

    ASSERT_EQ(rig->DialogNodes.size(), 2u);
    EXPECT_EQ(rig->DialogNodes[0].values, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(rig->DialogNodes[1].name.GetName(), "chest");
    ASSERT_EQ(rig->BubbleNodes.size(), 1u);
    EXPECT_EQ(rig->BubbleNodes[0].name.GetName(), "top");
    // Empty brackets keep the node but give it no texts, not a single empty text.
    EXPECT_TRUE(rig->BubbleNodes[0].values.empty());
}

// Every table of these families: its file and Lua table as the registry names them, and a
// missing file gives the error line and an empty table, even after a load that had records.
struct TableCase {
    const char* file;
    const char* table;
    // Written out as literals in the cases, so a changed constant in a table class fails the test
    // instead of changing both sides together.
    std::string expectedFile;
    std::string expectedTable;
    std::function<size_t()> load;  // loads a table object kept by the case, answers its count
};

TEST_F(HSTActorTablesTest, MissingFileLogsTheErrorAndLeavesTheTableEmpty)
{
    // The objects are declared ahead of the cases because the load functions refer to them and
    // must not outlive them. They are also inspected after the loop, when each has last tried to
    // load a missing file.
    HSTActorData actors;
    HSTBoneRigData rigs;
    HSTCustomerGroupData groups;
    HSTCustomerLogicData logics;
    HSTPropData props;
    HSTPropStateData states;
    HSTPropMenuData menus;
    HSTItemData items;
    HSTServicePropOrderData orders;
    HSTStageData stages;
    // Wraps tables of unrelated types in one function type, so that the cases fit in one vector.
    // The table is captured by reference, so each call loads the same object again and does not
    // work on a copy.
    const auto loader = [](auto& table) {
        return std::function<size_t()>([&table] {
            table.Load();
            return table.GetCount();
        });
    };
    const std::vector<TableCase> cases = {
        {HSTActorData::kFile, HSTActorData::kTable, "infos/actors.lua", "Actors", loader(actors)},
        {HSTBoneRigData::kFile, HSTBoneRigData::kTable, "infos/bonerigs.lua", "BoneRigs", loader(rigs)},
        {HSTCustomerGroupData::kFile, HSTCustomerGroupData::kTable, "infos/customers.lua", "Customers",
         loader(groups)},
        {HSTCustomerLogicData::kFile, HSTCustomerLogicData::kTable, "infos/customerlogic.lua", "CustomerLogic",
         loader(logics)},
        {HSTPropData::kFile, HSTPropData::kTable, "infos/props.lua", "Props", loader(props)},
        {HSTPropStateData::kFile, HSTPropStateData::kTable, "infos/propstates.lua", "PropStates", loader(states)},
        {HSTPropMenuData::kFile, HSTPropMenuData::kTable, "infos/propmenu.lua", "PropMenu", loader(menus)},
        {HSTItemData::kFile, HSTItemData::kTable, "infos/items.lua", "Items", loader(items)},
        {HSTServicePropOrderData::kFile, HSTServicePropOrderData::kTable, "infos/serviceproporders.lua",
         "ServicePropOrders", loader(orders)},
        {HSTStageData::kFile, HSTStageData::kTable, "infos/stages.lua", "Stages", loader(stages)},
    };
    for (const TableCase& c : cases) {
        // Adds the file name to any failure inside the loop, since the checks are the same lines
        // for all ten tables.
        SCOPED_TRACE(c.expectedFile);
        EXPECT_EQ(std::string(c.file), c.expectedFile);
        EXPECT_EQ(std::string(c.table), c.expectedTable);

        // A prop needs a state; the other tables take it as one more key.
        WriteData(c.file, std::string(c.table) + " = { { Name = \"One\", States = \"s[1]\" } }");
        // The case before ended with a logged error for its missing file. Without clearing, the
        // check for complaints after this load would fail on that old line.
        testsupport::LogCapture::Clear();
        // This load has to succeed first: only an object that held a record can show that the
        // failed load empties it.
        EXPECT_EQ(c.load(), 1u);
        EXPECT_TRUE(NoComplaints()) << Log();

        // From here on the same object loads with its file gone; the count must fall from 1 to 0
        // and the message must name the path, as in "Unable to load Script from
        // infos/actors.lua!".
        RemoveData(c.file);
        EXPECT_EQ(c.load(), 0u);
        EXPECT_TRUE(Logged("Unable to load Script from " + c.expectedFile + "!")) << Log();
        EXPECT_TRUE(Logged("MSG_ERROR")) << Log();
    }
    EXPECT_EQ(actors.Find("one"), nullptr);
    EXPECT_FALSE(actors.HasState());
    // The lookups built beside the records must be emptied too. The prop "One" was loaded without
    // a Slot key and so had slot 0, which makes slot 0 the place where a leftover would show.
    EXPECT_EQ(props.GetSlotProps(0).first, nullptr);
    EXPECT_TRUE(props.GetSlotMap().empty());
    EXPECT_TRUE(items.GetAutoFormComponents().empty());
    EXPECT_EQ(stages.GetMaxIndex(), 0);
    EXPECT_EQ(stages.GetLastStage(), nullptr);
}

TEST_F(HSTActorTablesTest, InstanceLoadsOnFirstUseAndAnswersTheSameTable)
{
    // Written before Instance() is called, because the first call in a process may already read
    // the file.
    WriteData(HSTCustomerLogicData::kFile, R"(CustomerLogic = { { Name = "Normal", OnPay = "pay" } })");
    // This object is shared by the whole process, unlike the local tables of the other tests, so
    // its content depends on which tests ran before.
    HSTCustomerLogicData& table = HSTCustomerLogicData::Instance();
    // A table preloaded by an earlier test of this process holds that test's records.
    if (!table.Find("normal")) table.Load();
    EXPECT_FALSE(table.HasState());
    const HSTCustomerLogicInfo* normal = table.Find("normal");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->OnPay, "pay");
    // Later calls neither build nor read again.
    RemoveData(HSTCustomerLogicData::kFile);
    EXPECT_EQ(&HSTCustomerLogicData::Instance(), &table);
    // Compares addresses and not contents: the record must still be the same object, so pointers
    // handed out earlier stay good across Instance() calls.
    EXPECT_EQ(table.Find("normal"), normal);
}

} // namespace
