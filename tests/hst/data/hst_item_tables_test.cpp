// The item and service-prop order tables, and the item table's list of auto-form components.
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst_table_test_env.h"

#include <string>
#include <vector>

namespace {

using namespace hst;

// The base fixture supplies WriteAndLoad, which puts Lua text behind a table object and loads it,
// and Logged, Log and NoComplaints for the messages of that load. The table objects belong to the
// tests, and several tests load one object twice to see what a reload leaves behind.
class HSTItemTablesTest : public hsttest::HSTTableTest {
protected:
    std::vector<std::string> ComponentNames(const HSTItemData& items) const
    {
        // Turns the list of record pointers into names in the same order, so a test can compare
        // content and order in one step. GetName gives the spelling of the item's own entry, not
        // that of the list that mentions it.
        std::vector<std::string> names;
        for (const HSTItemInfo* item : items.GetAutoFormComponents()) names.push_back(item->Name.GetName());
        return names;
    }
};

TEST_F(HSTItemTablesTest, EveryKeyOfAnItemIsReadIntoItsField)
{
    HSTItemData items;
    WriteAndLoad(items, R"(Items = { {
        Name = "Tea", Sprite = "tea.png", Reject = true, AutoForm = "Tea, Cup|Leaves",
        AutoReplace = "cold[ice], old[bin]", ScoreValue = 25, FinalSprite = "tea_done.png",
        ProvideOnOrder = "cup", AutoFormBubbleOffsetX = 12, AutoFormBubbleOffsetY = -4,
        SequenceHelper = "kettle,cupboard" } })");
    // The lookup ignores case: the entry is spelled "Tea".
    const HSTItemInfo* tea = items.Find("TEA");
    ASSERT_NE(tea, nullptr);
    EXPECT_EQ(tea->Sprite, "tea.png");
    EXPECT_TRUE(tea->Reject);
    // Both the comma and the bar separate names, so "Tea, Cup|Leaves" gives three. The size is
    // asserted because the next line reads index 2.
    ASSERT_EQ(tea->AutoForm.size(), 3u);
    EXPECT_EQ(tea->AutoForm[2].GetName(), "Leaves");
    ASSERT_EQ(tea->AutoReplace.size(), 2u);
    // The part in brackets becomes the value: "old[bin]" gives the value "bin".
    EXPECT_EQ(tea->AutoReplace[1].value, "bin");
    EXPECT_EQ(tea->ScoreValue, 25);
    EXPECT_EQ(tea->FinalSprite, "tea_done.png");
    EXPECT_EQ(tea->ProvideOnOrder, num::HashedName("CUP"));
    EXPECT_EQ(tea->AutoFormBubbleOffsetX, 12);
    EXPECT_EQ(tea->AutoFormBubbleOffsetY, -4);
    EXPECT_EQ(tea->SequenceHelper.size(), 2u);
    // Cup and Leaves are no items of the table: the build ignores them without a message.
    EXPECT_TRUE(items.GetAutoFormComponents().empty());
    EXPECT_TRUE(NoComplaints()) << Log();
}

// A day is not started on a table that gave no item: the load tells whether one was read.
TEST_F(HSTItemTablesTest, TheLoadTellsWhetherAnyItemWasRead)
{
    // Tea's combination names Cup, and Cup is an item too, so a full read gives exactly one
    // component. The text has 69 characters; its half, 34, ends right after the word AutoForm.
    // That is no valid Lua, so not even Tea, whose name was already complete, is read.
    const std::string text = R"(Items = { { Name = "Tea", AutoForm = "Tea, Cup" }, { Name = "Cup" } })";
    const struct {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"whole", text, true},
        {"cut in half", text.substr(0, text.size() / 2), false},
        {"empty", "", false},
        {"no items", "Items = { }", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so no record of an earlier case can make a failed load look
        // like a good one.
        HSTItemData items;
        WriteAndLoad(items, c.text);
        EXPECT_EQ(items.HasReadRecords(), c.read);
        // The component list must agree with the answer above: one entry, Cup, after a good read
        // and none after the others.
        EXPECT_EQ(items.GetAutoFormComponents().size(), c.read ? 1u : 0u);
    }
}

TEST_F(HSTItemTablesTest, NamesAfterTheFirstOfACombinationAreComponentsInOrder)
{
    HSTItemData items;
    WriteAndLoad(items, R"(Items = {
        { Name = "P", AutoForm = "P, Q, R" },
        { Name = "R" },
        { Name = "Q" } })");
    // P heads its own combination and is left out. R stands before Q in the table, so the expected
    // order Q, R can only come from the AutoForm text.
    EXPECT_EQ(ComponentNames(items), (std::vector<std::string>{"Q", "R"}));
    EXPECT_FALSE(items.IsAutoFormComponent(items.Find("p")));
    EXPECT_TRUE(items.IsAutoFormComponent(items.Find("q")));
    EXPECT_TRUE(items.IsAutoFormComponent(items.Find("r")));
}

TEST_F(HSTItemTablesTest, AnItemThatHeadsACombinationIsNoComponent)
{
    HSTItemData items;
    WriteAndLoad(items, R"(Items = {
        { Name = "S", AutoForm = "S, T" },
        { Name = "T", AutoForm = "T, U" },
        { Name = "U" } })");
    // S names T, but T has an AutoForm itself and is left out. T's list in turn names U, which has
    // none and is kept.
    EXPECT_EQ(ComponentNames(items), (std::vector<std::string>{"U"}));
    EXPECT_FALSE(items.IsAutoFormComponent(items.Find("t")));
    EXPECT_TRUE(items.IsAutoFormComponent(items.Find("u")));

    // Without U in the table, nothing is a component.
    WriteAndLoad(items, R"(Items = {
        { Name = "S", AutoForm = "S, T" },
        { Name = "T", AutoForm = "T, U" } })");
    EXPECT_TRUE(items.GetAutoFormComponents().empty());

    // An item with an AutoForm of its own, even a single name, is no component; one that a
    // single-name list heads is not either.
    WriteAndLoad(items, R"(Items = {
        { Name = "A", AutoForm = "A, B, C" },
        { Name = "B", AutoForm = "B" },
        { Name = "C" },
        { Name = "D", AutoForm = "C" } })");
    // Here B falls out through its own list, although A names it. C is named by A too, but D's
    // list begins with C, which excludes it as well. A and D have lists themselves, so nothing
    // remains.
    EXPECT_TRUE(items.GetAutoFormComponents().empty());
}

TEST_F(HSTItemTablesTest, SingleNameListsContributeNothingAndSharedNamesAppearOnce)
{
    HSTItemData items;
    WriteAndLoad(items, R"(Items = {
        { Name = "Alone", AutoForm = "Milk" },
        { Name = "Milk" } })");
    // Only names after the first count, and "Milk" is the first and last name of its list.
    EXPECT_TRUE(items.GetAutoFormComponents().empty());

    // Milk and Coffee are each named by both combinations, with different separators, order and
    // case. The four mentions must come down to two records.
    WriteAndLoad(items, R"(Items = {
        { Name = "Latte", AutoForm = "Latte, Milk, Coffee" },
        { Name = "Flat", AutoForm = "Flat|Coffee|milk" },
        { Name = "Milk" },
        { Name = "Coffee" } })");
    const std::vector<std::string> names = ComponentNames(items);
    // Asserted, since both indexes are used below.
    ASSERT_EQ(names.size(), 2u);
    // Which combination the build meets first follows the set's order; each name is there once.
    EXPECT_NE(names[0], names[1]);
    EXPECT_TRUE(items.IsAutoFormComponent(items.Find("milk")));
    EXPECT_TRUE(items.IsAutoFormComponent(items.Find("coffee")));
}

TEST_F(HSTItemTablesTest, IsAutoFormComponentComparesRecordsNotNames)
{
    HSTItemData items;
    WriteAndLoad(items, R"(Items = {
        { Name = "P", AutoForm = "P, Q" },
        { Name = "Q" } })");
    ASSERT_TRUE(items.IsAutoFormComponent(items.Find("q")));
    // A null item is answered with false, so the result of a Find that found nothing can be passed
    // straight in.
    EXPECT_FALSE(items.IsAutoFormComponent(nullptr));

    // The same name in another table object is another record.
    HSTItemData other;
    WriteAndLoad(other, R"(Items = { { Name = "Q" } })");
    // Without this check the next expectation could pass on a null pointer, which gives false as
    // well, and would prove nothing about records.
    ASSERT_NE(other.Find("q"), nullptr);
    EXPECT_FALSE(items.IsAutoFormComponent(other.Find("q")));
}

TEST_F(HSTItemTablesTest, ReloadRebuildsTheComponentListFromTheNewRecords)
{
    HSTItemData items;
    WriteAndLoad(items, R"(Items = {
        { Name = "P", AutoForm = "P, Q, R" },
        { Name = "Q", ScoreValue = 1 },
        { Name = "R" } })");
    ASSERT_EQ(items.GetAutoFormComponents().size(), 2u);

    // The same object is loaded again. Q stays with a changed ScoreValue, which tells its new
    // record from the old one; R leaves and Z comes in.
    WriteAndLoad(items, R"(Items = {
        { Name = "P", AutoForm = "P, Q, Z" },
        { Name = "Q", ScoreValue = 2 },
        { Name = "Z" } })");
    EXPECT_EQ(items.Find("r"), nullptr);
    // Fetched after the second load, because the records of the first have been replaced.
    const HSTItemInfo* q = items.Find("q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ScoreValue, 2);
    // Every pointer of the list is a record of the new load, found afresh.
    ASSERT_EQ(items.GetAutoFormComponents().size(), 2u);
    // Addresses are compared, not names: an entry left from the first load would still be called Q
    // but would be another record.
    EXPECT_EQ(items.GetAutoFormComponents()[0], q);
    EXPECT_EQ(items.GetAutoFormComponents()[1], items.Find("z"));

    // A load without combinations leaves the list empty.
    WriteAndLoad(items, R"(Items = { { Name = "Q" } })");
    EXPECT_TRUE(items.GetAutoFormComponents().empty());
}

TEST_F(HSTItemTablesTest, ServicePropOrdersKeepTheirNameAsPlainText)
{
    HSTServicePropOrderData orders;
    WriteAndLoad(orders, R"(ServicePropOrders = {
        { Name = "Counter", MaxItemsPerOrder = 2, Items = "tea[3], cake[1]|scone" },
        { Name = "COUNTER", MaxItemsPerOrder = 9 },
        { MaxItemsPerOrder = 1 } })");
    // One of three entries is left: "COUNTER" equals "Counter" without regard to case, and the
    // third has no name. The first entry wins, so MaxItemsPerOrder is 2 below and not 9.
    ASSERT_EQ(orders.GetCount(), 1u);
    EXPECT_TRUE(Logged("Duplicate named set entry: COUNTER")) << Log();
    const HSTServicePropOrderInfo* counter = orders.Find("counter");
    ASSERT_NE(counter, nullptr);
    // Find takes plain text or a hashed name and leads to the same record.
    EXPECT_EQ(orders.Find(num::HashedName("Counter")), counter);
    // Compared with a plain string, so the case of the entry is kept; an item's Name needs GetName
    // for that.
    EXPECT_EQ(counter->Name, "Counter");
    EXPECT_EQ(counter->MaxItemsPerOrder, 2);
    ASSERT_EQ(counter->Items.size(), 3u);
    // The number in brackets becomes the index, 3 for "tea[3]". A name without brackets, such as
    // "scone", gets 0.
    EXPECT_EQ(counter->Items[0].index, 3);
    EXPECT_EQ(counter->Items[2].name.GetName(), "scone");
    EXPECT_EQ(counter->Items[2].index, 0);
}

} // namespace
