// The prop tables: the prop table's states check, fixed click priorities and slot map, and the
// prop-state and prop-menu records.
#include "hst/data/hst_prop_tables.h"
#include "hst_table_test_env.h"

#include <string>
#include <vector>

namespace {

using namespace hst;

class HSTPropTablesTest : public hsttest::HSTTableTest {};

TEST_F(HSTPropTablesTest, EveryKeyOfAPropIsReadIntoItsField)
{
    HSTPropData props;
    WriteAndLoad(props, R"(Props = { {
        Name = "Sink", BaseAnim = "sink_idle", ActiveLogic = "wash[fast]", States = "idle[a], busy[b|c]",
        IsFlipped = true, AccessDir = "left", GrantItem = "towel", Slot = 4, ClickPriority = 3.5,
        SortOffset = -0.25, Scale = 0.8, HideDuringCutscene = 1, ShadowSprite = "shadow.png",
        WidgetAnchor = "LeftTop[Center]", UseVAnimCollision = true, BubbleOffsetX = 0.1,
        BubbleOffsetY = -0.2, UniqueActivationAnim = "splash" } })");
    // Found in another case than the entry's "Sink".
    const HSTPropInfo* p = props.Find("SINK");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->BaseAnim, "sink_idle");
    // A single name with a bracket is split in two: "wash[fast]" gives the name "wash" and the
    // value "fast".
    EXPECT_EQ(p->ActiveLogic.name.GetName(), "wash");
    EXPECT_EQ(p->ActiveLogic.value, "fast");
    ASSERT_EQ(p->States.size(), 2u);
    EXPECT_EQ(p->States[1].name, num::HashedName("BUSY"));
    // Inside brackets the bar is part of the value and does not separate entries, so "busy[b|c]"
    // stays one state.
    EXPECT_EQ(p->States[1].value, "b|c");
    EXPECT_TRUE(p->IsFlipped);
    EXPECT_EQ(p->AccessDir.GetName(), "left");
    EXPECT_EQ(p->GrantItem.GetName(), "towel");
    EXPECT_EQ(p->Slot, 4);
    EXPECT_FLOAT_EQ(p->ClickPriority, 3.5f);
    EXPECT_FLOAT_EQ(p->SortOffset, -0.25f);
    EXPECT_FLOAT_EQ(p->Scale, 0.8f);
    // The entry gives the number 1 here, not true, and it is read as true.
    EXPECT_TRUE(p->HideDuringCutscene);
    EXPECT_EQ(p->ShadowSprite, "shadow.png");
    EXPECT_EQ(p->WidgetAnchor.name.GetName(), "LeftTop");
    EXPECT_EQ(p->WidgetAnchor.value, "Center");
    EXPECT_TRUE(p->UseVAnimCollision);
    EXPECT_FLOAT_EQ(p->BubbleOffsetX, 0.1f);
    EXPECT_FLOAT_EQ(p->BubbleOffsetY, -0.2f);
    EXPECT_EQ(p->UniqueActivationAnim, "splash");
    // The slot map refers to the record itself, so the address is the same as that from Find.
    EXPECT_EQ(props.GetSlotProps(4).first, p);
}

TEST_F(HSTPropTablesTest, SlotMapHoldsTheFirstTwoPropsOfASlotInFileOrder)
{
    HSTPropData props;
    WriteAndLoad(props, R"(Props = {
        { Name = "ChairA", States = "s[1]", Slot = 2 },
        { Name = "Lamp", States = "s[1]" },
        { Name = "ChairB", States = "s[1]", Slot = 2 },
        { Name = "ChairC", States = "s[1]", Slot = 2 },
        { Name = "Sofa", States = "s[1]", Slot = -3 } })");
    EXPECT_EQ(props.GetCount(), 5u);
    // Slot 2 is claimed by ChairA, ChairB and ChairC in this order. The pair has room for the
    // first two; ChairC stays in the table with its Slot of 2 but is not reachable through the
    // map.
    const HSTPropList two = props.GetSlotProps(2);
    EXPECT_EQ(two.first, props.Find("chaira"));
    EXPECT_EQ(two.second, props.Find("chairb"));
    ASSERT_NE(props.Find("chairc"), nullptr);
    EXPECT_EQ(props.Find("chairc")->Slot, 2);

    // A prop without "Slot" belongs to slot 0.
    EXPECT_EQ(props.GetSlotProps(0).first, props.Find("lamp"));
    // Lamp is alone in its slot, so the second place is null. Code that uses a pair must expect
    // this.
    EXPECT_EQ(props.GetSlotProps(0).second, nullptr);
    // A negative slot is a key like the others.
    EXPECT_EQ(props.GetSlotProps(-3).first, props.Find("sofa"));
    // A slot no prop has: a pair of nulls.
    EXPECT_EQ(props.GetSlotProps(7).first, nullptr);
    EXPECT_EQ(props.GetSlotProps(7).second, nullptr);
    // The slots are 2, 0 and -3. Asking for slot 7 above has not added an entry.
    EXPECT_EQ(props.GetSlotMap().size(), 3u);
}

TEST_F(HSTPropTablesTest, ThreePropsClickAtFixedPrioritiesWhateverTheirEntriesSay)
{
    HSTPropData props;
    WriteAndLoad(props, R"(Props = {
        { Name = "ENV5_ROSEFLOWER", States = "s[1]", ClickPriority = 5 },
        { Name = "env5_PinkFlower", States = "s[1]" },
        { Name = "Env5_Cash_Register", States = "s[1]", ClickPriority = 40 },
        { Name = "env5_cash_register2", States = "s[1]", ClickPriority = 7 },
        { Name = "Plain", States = "s[1]" } })");
    ASSERT_EQ(props.GetCount(), 5u);
    // The fixed value wins over the entry both ways: 5 is raised to 2798, and 40 is lowered to 1
    // for the cash register. The case of the name does not matter.
    EXPECT_FLOAT_EQ(props.Find("env5_roseflower")->ClickPriority, 2798.0f);
    EXPECT_FLOAT_EQ(props.Find("env5_pinkflower")->ClickPriority, 2798.0f);
    EXPECT_FLOAT_EQ(props.Find("env5_cash_register")->ClickPriority, 1.0f);
    // The whole name must match: this one only begins like a fixed one and keeps its 7.
    EXPECT_FLOAT_EQ(props.Find("env5_cash_register2")->ClickPriority, 7.0f);
    // A prop without ClickPriority gets 2.
    EXPECT_FLOAT_EQ(props.Find("plain")->ClickPriority, 2.0f);
}

TEST_F(HSTPropTablesTest, PropWithoutStatesIsDroppedWithTheMessageAndLeavesNoTrace)
{
    HSTPropData props;
    WriteAndLoad(props, R"(Props = {
        { Name = "Bare", Slot = 5, BaseAnim = "bare", ClickPriority = 3, WidgetAnchor = "A[B]", States = "" },
        { Name = "Mute", Slot = 5, States = 4 },
        { Slot = 5, States = "" },
        { Name = "Kept", Slot = 5, States = "on[1]" } })");
    // An empty text and the number 4 both count as no states. Only Kept has one, "on[1]".
    EXPECT_EQ(props.GetCount(), 1u);
    EXPECT_EQ(props.Find("bare"), nullptr);
    EXPECT_EQ(props.Find("mute"), nullptr);
    // The message ends with the prop's name, so the entry can be found in the data.
    EXPECT_TRUE(Logged("Props must specify at least one state! Bare")) << Log();
    EXPECT_TRUE(Logged("Props must specify at least one state! Mute")) << Log();
    EXPECT_TRUE(Logged("MSG_BADDATA")) << Log();
    // The nameless entry is dropped without the message: two lines in all.
    const std::string line = "Props must specify at least one state! ";
    size_t count = 0;
    // Each search starts one character after the last hit, so the loop moves on and ends when
    // nothing more is found.
    for (size_t at = Log().find(line); at != std::string::npos; at = Log().find(line, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << Log();
    // Kept is the fourth entry for slot 5 but the first in its pair: a dropped prop takes no place
    // in the slot map.
    EXPECT_EQ(props.GetSlotProps(5).first, props.Find("kept"));
    EXPECT_EQ(props.GetSlotProps(5).second, nullptr);
}

TEST_F(HSTPropTablesTest, DuplicatePropDoesNotReplaceTheEarlierInTheSlotMap)
{
    HSTPropData props;
    WriteAndLoad(props, R"(Props = {
        { Name = "Dryer", States = "s[1]", Slot = 1, Scale = 2 },
        { Name = "DRYER", States = "s[1]", Slot = 1, Scale = 3 },
        { Name = "dryer", States = "s[1]", Slot = 6 } })");
    EXPECT_EQ(props.GetCount(), 1u);
    EXPECT_TRUE(Logged("Duplicate named set entry: DRYER")) << Log();
    EXPECT_TRUE(Logged("Duplicate named set entry: dryer")) << Log();
    const HSTPropInfo* dryer = props.Find("Dryer");
    ASSERT_NE(dryer, nullptr);
    // The first entry wins with its Scale of 2; the values of the later ones are not merged in.
    EXPECT_FLOAT_EQ(dryer->Scale, 2.0f);
    EXPECT_EQ(props.GetSlotProps(1).first, dryer);
    // The second entry names slot 1 too, but must not fill the other half of the pair.
    EXPECT_EQ(props.GetSlotProps(1).second, nullptr);
    // The third entry names another slot. As it was refused, slot 6 must not appear in the map at
    // all.
    EXPECT_EQ(props.GetSlotProps(6).first, nullptr);
    EXPECT_EQ(props.GetSlotMap().size(), 1u);
}

TEST_F(HSTPropTablesTest, ReloadReplacesRecordsAndTheSlotMap)
{
    HSTPropData props;
    WriteAndLoad(props, R"(Props = {
        { Name = "Old", States = "s[1]", Slot = 1 },
        { Name = "Both", States = "s[1]", Slot = 2, Scale = 1.5 },
        { Name = "Gone", States = "s[1]", Slot = 3 } })");
    ASSERT_EQ(props.GetSlotMap().size(), 3u);

    // Both stays under its name with Scale 4 instead of 1.5, Old and Gone leave, and New joins
    // Both in slot 2.
    WriteAndLoad(props, R"(Props = {
        { Name = "Both", States = "s[1]", Slot = 2, Scale = 4 },
        { Name = "New", States = "s[1]", Slot = 2 } })");
    EXPECT_EQ(props.GetCount(), 2u);
    EXPECT_EQ(props.Find("old"), nullptr);
    EXPECT_EQ(props.Find("gone"), nullptr);
    // Fetched again after the reload; the slot pair below is compared with this address, which a
    // leftover of the first load would not match.
    const HSTPropInfo* both = props.Find("both");
    ASSERT_NE(both, nullptr);
    EXPECT_FLOAT_EQ(both->Scale, 4.0f);
    // The map describes the new load only: every pointer in it is a record found afresh.
    EXPECT_EQ(props.GetSlotMap().size(), 1u);
    EXPECT_EQ(props.GetSlotProps(1).first, nullptr);
    EXPECT_EQ(props.GetSlotProps(3).first, nullptr);
    EXPECT_EQ(props.GetSlotProps(2).first, both);
    // Slot 2 had one prop before the reload and now has two, in the order of the new text.
    EXPECT_EQ(props.GetSlotProps(2).second, props.Find("new"));
}

TEST_F(HSTPropTablesTest, PropStateAndPropMenuEntriesAreReadAsGiven)
{
    HSTPropStateData states;
    WriteAndLoad(states, R"(PropStates = { {
        Name = "Washing", OnActivate = "a", OnUse = "b", OnAnimationComplete = "c",
        OnActivateComplete = "d", ActivationTime = 2.5, CanInterrupt = true, ActivationAnim = "e",
        WaitAnim = "f", ServiceAnim = "g", Target = "customer", PropAnim = "h", OnEnterState = "i",
        OnClick = "j", OnVacate = "k", ActivationSFX = "l", ServiceSFX = "m" } })");
    const HSTPropStateInfo* s = states.Find("washing");
    ASSERT_NE(s, nullptr);
    // Each text field gets a letter of its own, joined here in the order of the entry. A field
    // that is missing, swapped or read from the wrong key changes the result. Target is checked
    // apart, because it is a hashed name and not plain text.
    const std::string texts = s->OnActivate + s->OnUse + s->OnAnimationComplete + s->OnActivateComplete +
                              s->ActivationAnim + s->WaitAnim + s->ServiceAnim + s->PropAnim +
                              s->OnEnterState + s->OnClick + s->OnVacate + s->ActivationSFX + s->ServiceSFX;
    EXPECT_EQ(texts, "abcdefghijklm");
    EXPECT_FLOAT_EQ(s->ActivationTime, 2.5f);
    EXPECT_TRUE(s->CanInterrupt);
    EXPECT_EQ(s->Target, num::HashedName("Customer"));

    HSTPropMenuData menus;
    WriteAndLoad(menus, R"(PropMenu = { {
        Name = "Chair2", Slot = 2, AvailableFromIndex = 9, AvailableUntilIndex = 3,
        AffectsProvides = "cut[1]", AlsoAffectsSlots = "3, 4|5", ExplicitAffectsOrders = "wash[x],dry[y]" } })");
    const HSTPropMenuInfo* m = menus.Find("chair2");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Slot, 2);
    // The range runs backwards, from 9 until 3, and is kept as written: reading neither swaps nor
    // rejects it.
    EXPECT_EQ(m->AvailableFromIndex, 9);
    EXPECT_EQ(m->AvailableUntilIndex, 3);
    EXPECT_EQ(m->AffectsProvides.size(), 1u);
    // Separators are the same as for names, comma and bar, but each piece is turned into a number.
    EXPECT_EQ(m->AlsoAffectsSlots, (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(m->ExplicitAffectsOrders.size(), 2u);
}

} // namespace
