/*
 * Checks name hashing and the containers keyed by names, numbers or plain pointers, with the
 * weight on who deletes what and when. The objects put into the containers count themselves in
 * g_alive; the fixture sets that counter to 0 before each test and expects 0 after it, so a leak
 * or a double delete fails the test that caused it. The fixture also sends the log to a file in a
 * temporary directory. LogText shuts the logger down before reading that file, so a test calls it
 * after its last logging step.
 */
#include "core/log.h"
#include "core/named_set.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using util::Logger;

namespace {

// ---- Hashing -----------------------------------------------------------------------------

static_assert(num::HashName("") == 17u, "usable at compile time");

struct HashCase {
    const char* text;
    size_t length;
    uint32_t sensitive;   // HashName(text, false)
    uint32_t insensitive; // HashName(text, true)
    uint32_t bytes;       // HashBytes(text, length)
};

TEST(HashName, KnownValues)
{
    // Each step multiplies the hash by 65599 and then XORs in one byte, starting from 17. The
    // case-insensitive form turns a..z into A..Z first, so "a" ends as seedA ^ 0x41 = 0x0011046E,
    // the same as "A".
    const uint32_t seedA = 17u * 65599u; // 0x11042F
    const HashCase cases[] = {
        {"", 0, 17u, 17u, 17u},
        {"a", 1, seedA ^ 0x61u, seedA ^ 0x41u, seedA ^ 0x61u},
        {"A", 1, 0x0011046Eu, 0x0011046Eu, 0x0011046Eu},
        {"ab", 2, ((seedA ^ 0x61u) * 65599u) ^ 0x62u, 0x089E1750u, 0x087E0F50u},
        {"Ab", 2, 0x089E1770u, 0x089E1750u, 0x089E1770u},
        // 0xE9 mixes in as 0xFFFFFFE9 in the name hash and as 0xE9 in the byte hash; it is
        // not an ASCII letter, so the case-insensitive form leaves it alone.
        {"\xE9", 1, seedA ^ 0xFFFFFFE9u, 0xFFEEFBC6u, seedA ^ 0xE9u},
        {"A\xE9z", 3, 0xCA1355BFu, 0xCA13559Fu, 0x36E2E6BFu},
        {"queue_spot", 10, 0x810681E1u, 0x1B7AA9C1u, 0x810681E1u},
        {"QUEUE_SPOT", 10, 0x1B7AA9C1u, 0x1B7AA9C1u, 0x1B7AA9C1u},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(num::HashName(c.text, false), c.sensitive);
        EXPECT_EQ(num::HashName(std::string(c.text), true), c.insensitive);
        EXPECT_EQ(num::HashBytes(c.text, static_cast<uint32_t>(c.length)), c.bytes);
    }
}

TEST(HashName, CaseFoldingTouchesOnlyAsciiLowerCase)
{
    // Neighbours of a..z and bytes above 0x7F keep their value.
    for (const char* t : {"`", "{", "@", "[", "_", "\xE0", "\xFA"}) {
        SCOPED_TRACE(t);
        // 0x60 and 0x7B border a..z. 0xE0 and 0xFA are lower-case letters in Latin-1, which a
        // locale-aware toupper could change, making keys depend on the system.
        EXPECT_EQ(num::HashName(t, true), num::HashName(t, false));
    }
    EXPECT_EQ(num::HashName("HairCut", true), num::HashName("HAIRCUT", true));
    EXPECT_NE(num::HashName("HairCut", false), num::HashName("HAIRCUT", false));
    // The default form is the case-insensitive one.
    EXPECT_EQ(num::HashName("haircut"), num::HashName("HAIRCUT", false));
}

TEST(HashName, StopsAtNulButBytesDoNot)
{
    // The length of 5 is needed: without it the string would end at the NUL. Name hashing stops
    // there even in a std::string, and a null pointer hashes like an empty name, to the start
    // value 17.
    const std::string withNul("ab\0cd", 5);
    EXPECT_EQ(num::HashName(withNul, false), num::HashName("ab", false));
    EXPECT_EQ(num::HashName(std::string("\0x", 2), false), 17u);
    EXPECT_EQ(num::HashName(static_cast<const char*>(nullptr)), 17u);
    EXPECT_NE(num::HashBytes(withNul.data(), 5), num::HashBytes("ab", 2));
    EXPECT_EQ(num::HashBytes(nullptr, 0), 17u);
}

TEST(HashBytes, ContinueMatchesOneShot)
{
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    const uint32_t whole = num::HashBytes(data.data(), static_cast<uint32_t>(data.size()));
    uint32_t h = 12345; // ignored on restart
    // true restarts from 17 and ignores h; false carries on from h. The empty block between the
    // two parts must leave the hash as it was, so data may be split anywhere.
    h = num::HashBytesContinue(data.data(), 300, true, h);
    h = num::HashBytesContinue(data.data() + 300, 0, false, h);
    h = num::HashBytesContinue(data.data() + 300, 700, false, h);
    EXPECT_EQ(h, whole);
}

// ---- Owned objects that count themselves -------------------------------------------------

int g_alive = 0;
int g_derivedDestroyed = 0;

// Adds one in the constructor and takes one off in the destructor. Copies are not counted when
// made but would be when destroyed, so the tests pass these objects by pointer. The virtual
// destructor lets a container delete a DerivedCounted through a Counted pointer.
struct Counted {
    explicit Counted(int v = 0) : value(v) { ++g_alive; }
    virtual ~Counted() { --g_alive; }
    int value;
};

struct DerivedCounted : Counted {
    using Counted::Counted;
    ~DerivedCounted() override { ++g_derivedDestroyed; }
};

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_alive = 0;
        g_derivedDestroyed = 0;
        Logger::GetInstance().ResetForTests();
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, Logger::kToFile);
        Logger::GetInstance().Init(dir.File("zel.log"), false);
    }
    void TearDown() override
    {
        // The logger is reset while dir still exists; the fixture's members are destroyed only
        // after TearDown. A count above 0 below means a leak, one under 0 a double delete.
        Logger::GetInstance().ResetForTests();
        EXPECT_EQ(g_alive, 0) << "leaked or double-deleted objects";
    }
    std::string LogText()
    {
        Logger::GetInstance().Shutdown();
        return testsupport::ReadText(dir.File("zel.log"));
    }
    testsupport::TempDir dir;
};

// ---- NamedSet ----------------------------------------------------------------------------

using CountedSet = num::NamedSet<Counted*>;

TEST_F(ContainerTest, NamedSetFindsByCaseInsensitiveHashByDefault)
{
    CountedSet set;
    auto* chair = new Counted(1);
    ASSERT_TRUE(set.Add("Chair", chair));
    EXPECT_EQ(set.Find("CHAIR"), chair);
    EXPECT_EQ(set.Find("chair"), chair);
    EXPECT_EQ(set.FindByKey(num::HashName("CHAIR", false)), chair);
    EXPECT_TRUE(set.Contains("cHaIr"));
    EXPECT_EQ(set.Find("table"), nullptr);
    EXPECT_FALSE(set.Contains(""));

    CountedSet exact;
    exact.SetCaseInsensitive(false);
    auto* a = new Counted(1);
    auto* b = new Counted(2);
    ASSERT_TRUE(exact.Add("Chair", a));
    ASSERT_TRUE(exact.Add("chair", b));
    EXPECT_EQ(exact.Find("Chair"), a);
    EXPECT_EQ(exact.Find("chair"), b);
    EXPECT_EQ(exact.Find("CHAIR"), nullptr);
    EXPECT_EQ(exact.GetCount(), 2u);
}

TEST_F(ContainerTest, NamedSetDuplicateKeepsFirstAndLeavesSecondToCaller)
{
    CountedSet quiet;
    auto* first = new Counted(1);
    auto* second = new Counted(2);
    ASSERT_TRUE(quiet.Add("spot", first));
    EXPECT_FALSE(quiet.Add("SPOT", second));
    EXPECT_EQ(quiet.Find("spot"), first);
    EXPECT_EQ(quiet.GetCount(), 1u);
    EXPECT_EQ(g_alive, 2); // the refused object is still alive
    delete second;

    CountedSet loud;
    loud.SetLogDuplicates(true);
    auto* x = new Counted;
    auto* y = new Counted;
    auto* z = new Counted;
    ASSERT_TRUE(loud.Add("Table", x));
    EXPECT_FALSE(loud.Add("TABLE", y));
    // 4000000000 is above the largest signed 32-bit value, so the log line checked below also
    // shows that the key is printed as unsigned.
    ASSERT_TRUE(loud.AddByKey(4000000000u, z));
    EXPECT_FALSE(loud.AddByKey(4000000000u, y));
    EXPECT_EQ(loud.FindByKey(4000000000u), z);
    delete y;

    // Switched-off bad-data level: a refused add writes nothing.
    Logger::GetInstance().SetLevelFlags(Logger::MSG_BADDATA, Logger::kOff);
    auto* w = new Counted;
    EXPECT_FALSE(loud.Add("table", w));
    delete w;

    const std::string log = LogText();
    // The expected text holds the file name and line number of the logging call, so moving the two
    // calls within named_set.cpp means changing the numbers 9 and 14 here. The name is logged as
    // the refused call spelled it, TABLE and not Table.
    EXPECT_NE(log.find("named_set.cpp(9)> Duplicate named set entry: TABLE  [MSG_BADDATA]"), std::string::npos) << log;
    EXPECT_NE(log.find("named_set.cpp(14)> Duplicate named set key: 4000000000  [MSG_BADDATA]"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Duplicate named set entry: spot"), std::string::npos) << "logging was off";
    EXPECT_EQ(log.find("SPOT"), std::string::npos) << "logging was off";
    EXPECT_EQ(log.find("entry: table"), std::string::npos) << "level was off";
}

TEST_F(ContainerTest, NamedSetNullEntryMayBeTaken)
{
    CountedSet set;
    set.SetLogDuplicates(true);
    // A name stored with a null entry counts as free: Contains answers false, and the next Add
    // fills it without a refusal or a log line.
    ASSERT_TRUE(set.Add("slot", nullptr));
    EXPECT_FALSE(set.Contains("slot"));
    auto* obj = new Counted;
    EXPECT_TRUE(set.Add("slot", obj));
    EXPECT_EQ(set.Find("slot"), obj);
    EXPECT_EQ(LogText().find("Duplicate"), std::string::npos);
}

TEST_F(ContainerTest, NamedSetOwnershipOnRemoveClearAndDestruction)
{
    {
        num::NamedSet<Counted*> owning;
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(owning.Add("obj" + std::to_string(i), new DerivedCounted(i)));
        EXPECT_EQ(g_alive, 5);
        owning.Remove("OBJ2");
        EXPECT_EQ(g_alive, 4);
        EXPECT_EQ(g_derivedDestroyed, 1) << "deleted through the virtual destructor";
        owning.Remove("absent");
        owning.Remove("obj2");
        EXPECT_EQ(owning.GetCount(), 4u);
        owning.Clear();
        EXPECT_EQ(g_alive, 0);
        EXPECT_TRUE(owning.IsEmpty());
        // Still usable after Clear.
        ASSERT_TRUE(owning.Add("again", new Counted));
        EXPECT_EQ(owning.Find("AGAIN")->value, 0);
    }
    EXPECT_EQ(g_alive, 0) << "the destructor deletes owned entries";

    std::vector<Counted> storage(3);
    {
        num::NamedSet<Counted*> borrowing;
        // The vector owns these objects, so a delete by the set would be a second one. Remove,
        // Clear and the destructor are each tried; the refill before the closing brace gives the
        // destructor something to leave alone.
        borrowing.SetOwnsEntries(false);
        for (size_t i = 0; i < storage.size(); ++i) borrowing.Add("s" + std::to_string(i), &storage[i]);
        borrowing.Remove("s0");
        EXPECT_EQ(g_alive, 3);
        borrowing.Clear();
        EXPECT_EQ(g_alive, 3);
        for (size_t i = 0; i < storage.size(); ++i) borrowing.Add("s" + std::to_string(i), &storage[i]);
    }
    EXPECT_EQ(g_alive, 3) << "a set that does not own leaves its objects alive";
}

TEST_F(ContainerTest, NamedSetGrowsAndWalksEveryEntryOnce)
{
    CountedSet set;
    const int n = 2000;
    for (int i = 0; i < n; ++i) ASSERT_TRUE(set.Add("name_" + std::to_string(i), new Counted(i)));
    EXPECT_EQ(set.GetCount(), static_cast<size_t>(n));
    for (int i = 0; i < n; i += 97) EXPECT_EQ(set.Find("NAME_" + std::to_string(i))->value, i);
    std::vector<int> seen(n, 0);
    for (auto& entry : set) {
        EXPECT_EQ(entry.first, num::HashName("name_" + std::to_string(entry.second->value)));
        ++seen[entry.second->value];
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(seen[i], 1) << i;
}

// The set keeps freed entries' room for new ones: entries added after removals and after a
// Clear must not share storage with the entries still in the set.
TEST_F(ContainerTest, NamedSetEntriesStayIntactAcrossRemoveRefillAndClear)
{
    CountedSet set;
    const int n = 3000;
    for (int i = 0; i < n; ++i) ASSERT_TRUE(set.Add("a" + std::to_string(i), new Counted(i)));
    // Removing the even half leaves 1500 entries, and the 3000 new ones bring the set to 4500. The
    // new values start at 3000, above the old ones, so two entries sharing storage would show as a
    // wrong value.
    for (int i = 0; i < n; i += 2) set.Remove("a" + std::to_string(i));
    for (int i = 0; i < n; ++i) ASSERT_TRUE(set.Add("b" + std::to_string(i), new Counted(n + i)));
    EXPECT_EQ(set.GetCount(), static_cast<size_t>(n / 2 + n));
    for (int i = 0; i < n; ++i) {
        Counted* a = set.Find("a" + std::to_string(i));
        if (i % 2 == 0) {
            EXPECT_EQ(a, nullptr) << i;
        } else {
            ASSERT_NE(a, nullptr) << i;
            EXPECT_EQ(a->value, i);
        }
        ASSERT_NE(set.Find("b" + std::to_string(i)), nullptr) << i;
        EXPECT_EQ(set.Find("b" + std::to_string(i))->value, n + i);
    }
    set.Clear();
    EXPECT_EQ(g_alive, 0);
    for (int i = 0; i < 2 * n; ++i) ASSERT_TRUE(set.Add("c" + std::to_string(i), new Counted(i)));
    int walked = 0;
    for (auto& entry : set) walked += entry.second->value == set.FindByKey(entry.first)->value ? 1 : 0;
    EXPECT_EQ(walked, 2 * n);
}

// ---- NamedTSet ---------------------------------------------------------------------------

void CollectValue(Counted* v, void* user)
{
    static_cast<std::vector<int>*>(user)->push_back(v->value);
}

struct StopAt {
    std::vector<int> seen;
    int stopValue;
    bool* flag;
};

// Flips the flag the walk is watching instead of setting it, so it works from either start value.
// The value is recorded first, which is why the stopping entry appears in the result.
void CollectUntil(Counted* v, void* user)
{
    auto* s = static_cast<StopAt*>(user);
    s->seen.push_back(v->value);
    if (v->value == s->stopValue) *s->flag = !*s->flag;
}

TEST_F(ContainerTest, NamedTSetWalksInKeyOrderAndStopsOnFlagChange)
{
    num::NamedTSet<int64_t, Counted*> set;
    const int64_t keys[] = {40, -7, 1000000000000LL, 3, -9000000000LL};
    // The values are the keys modulo 1000, so both huge keys give 0. In key order -9000000000, -7,
    // 3, 40 and 1000000000000 this reads 0, -7, 3, 40, 0, which needs signed 64-bit keys.
    for (int64_t k : keys) ASSERT_TRUE(set.Insert(k, new Counted(static_cast<int>(k % 1000))));
    auto* refused = new Counted(99);
    EXPECT_FALSE(set.Insert(3, refused));
    delete refused;
    EXPECT_EQ(set.Find(3)->value, 3);
    EXPECT_EQ(set.Find(4), nullptr);

    std::vector<int> order;
    set.ForEach(&CollectValue, &order);
    EXPECT_EQ(order, (std::vector<int>{0, -7, 3, 40, 0}));

    // The flag may start either way: what stops the walk is a change.
    for (bool start : {false, true}) {
        bool flag = start;
        StopAt s{{}, 3, &flag};
        set.ForEach(&CollectUntil, &s, &flag);
        EXPECT_EQ(s.seen, (std::vector<int>{0, -7, 3}));
    }

    set.Erase(-7);
    EXPECT_EQ(g_alive, 4);
    set.Erase(-7);
    set.Clear();
    EXPECT_EQ(g_alive, 0);

    Counted kept;
    {
        num::NamedTSet<int64_t, Counted*> borrowing(false);
        borrowing.Insert(1, &kept);
        borrowing.Erase(1);
        borrowing.Insert(1, &kept);
        borrowing.Clear();
        borrowing.Insert(1, &kept);
    }
    EXPECT_EQ(g_alive, 1);
}

struct EraseSelf {
    num::NamedTSet<int64_t, Counted*>* set;
    std::vector<int> seen;
};

TEST_F(ContainerTest, NamedTSetCallMayEraseItsOwnEntry)
{
    num::NamedTSet<int64_t, Counted*> set;
    for (int i = 0; i < 4; ++i) set.Insert(i, new Counted(i));
    EraseSelf ctx{&set, {}};
    // Erase deletes the object v points to, so v must not be used after it. The walk for its part
    // has to find its next entry without the one just erased.
    set.ForEach(
        [](Counted* v, void* user) {
            auto* c = static_cast<EraseSelf*>(user);
            c->seen.push_back(v->value);
            c->set->Erase(v->value);
        },
        &ctx);
    EXPECT_EQ(ctx.seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(set.IsEmpty());
}

// ---- NamedList ---------------------------------------------------------------------------

std::vector<int> Values(const num::NamedList<Counted*>& list)
{
    std::vector<int> out;
    for (const auto& e : list) out.push_back(e.item ? e.item->value : -1);
    return out;
}

TEST_F(ContainerTest, NamedListKeepsOrderRefusesDuplicatesAndOwns)
{
    auto* c = new Counted(3);
    {
        num::NamedList<Counted*> list;
        ASSERT_TRUE(list.Add("a", new DerivedCounted(1)));
        ASSERT_TRUE(list.Add("b", new Counted(2)));
        // Names are compared by the case-insensitive key, so B finds b and c goes in before it. An
        // unknown anchor, as in the next call, puts the new item at the end.
        ASSERT_TRUE(list.InsertBefore("B", "c", c));
        ASSERT_TRUE(list.InsertBefore("missing", "d", new Counted(4)));
        auto* dup = new Counted(5);
        EXPECT_FALSE(list.Add("A", dup));
        EXPECT_FALSE(list.InsertBefore("a", "C", dup));
        delete dup;
        EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 2, 4}));

        // The second argument asks for deletion. With false the object goes back to the test,
        // which is why c is declared outside the block and deleted after it.
        EXPECT_TRUE(list.RemoveByKey(num::HashName("C"), false));
        EXPECT_EQ(g_alive, 4) << "not deleted when not asked";
        EXPECT_FALSE(list.RemoveByKey(num::HashName("c"), true));
        EXPECT_TRUE(list.RemoveByKey(num::HashName("b"), true));
        EXPECT_EQ(g_alive, 3);
        EXPECT_EQ(Values(list), (std::vector<int>{1, 4}));
    }
    EXPECT_EQ(g_alive, 1) << "the destructor deletes what the list still holds";
    EXPECT_EQ(g_derivedDestroyed, 1);
    delete c;

    Counted kept(7);
    {
        num::NamedList<Counted*> borrowing(false);
        borrowing.Add("k", &kept);
        // Asking for deletion has no effect on a list that does not own its items: kept lives on
        // the stack.
        EXPECT_TRUE(borrowing.RemoveByKey(num::HashName("k"), true));
        borrowing.Add("k", &kept);
        borrowing.Clear();
        borrowing.Add("k", &kept);
    }
    EXPECT_EQ(g_alive, 1);
}

// ---- SafePtrList -------------------------------------------------------------------------

TEST_F(ContainerTest, SafePtrListQueuesChangesMadeDuringAWalk)
{
    num::SafePtrList<Counted*> list(true);
    Counted* items[4];
    for (int i = 0; i < 4; ++i) {
        items[i] = new Counted(i);
        EXPECT_EQ(list.Add(items[i]), items[i]);
    }

    // Forward walk: item 1 removes item 2 (not yet reached: still called) and deletes it
    // afterwards; item 0 adds a newcomer (not called in this walk).
    Counted* newcomer = new Counted(10);
    std::vector<int> calls;
    list.WalkForward([&](Counted* c) {
        calls.push_back(c->value);
        if (c->value == 0) {
            EXPECT_EQ(list.Add(newcomer), newcomer);
        }
        if (c->value == 1) {
            // Answers true at once though the removal is only queued, so item 2 is still alive
            // when the walk reaches it. After the walk the newcomer is in the list and item 2 is
            // deleted: 4 + 1 - 1 = 4 objects. Deleting at once would hand a later call a dead
            // pointer.
            EXPECT_TRUE(list.Remove(items[2], true));
        }
        EXPECT_TRUE(list.IsWalking());
    });
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(list.IsWalking());
    EXPECT_EQ(g_alive, 4);
    calls.clear();
    list.WalkBackward([&](Counted* c) { calls.push_back(c->value); });
    EXPECT_EQ(calls, (std::vector<int>{10, 3, 1, 0}));

    // Removal without the delete flag leaves the object to the caller.
    EXPECT_TRUE(list.Remove(items[3], false));
    EXPECT_EQ(g_alive, 4);
    delete items[3];

    EXPECT_FALSE(list.Remove(nullptr, true));
    Counted stranger;
    EXPECT_FALSE(list.Remove(&stranger, true));
    EXPECT_EQ(list.GetCount(), 3u);
}

TEST_F(ContainerTest, SafePtrListForwardWalkSkippedWhileDisabled)
{
    num::SafePtrList<Counted*> list(true);
    list.Add(new Counted(1));
    list.Add(new Counted(2));
    list.SetEnabled(false);
    int forward = 0, backward = 0;
    list.WalkForward([&](Counted*) { ++forward; });
    // Disabling stops the forward walk only; the backward walk still visits both entries.
    list.WalkBackward([&](Counted*) { ++backward; });
    EXPECT_EQ(forward, 0);
    EXPECT_EQ(backward, 2);
}

TEST_F(ContainerTest, SafePtrListAddedThenRemovedInOneWalkEndsAbsent)
{
    num::SafePtrList<Counted*> list(true);
    list.Add(new Counted(1));
    list.WalkForward([&](Counted*) {
        // Queued changes have to take effect in the order they were made. If removals ran first,
        // this one would find nothing and the new object would stay in the list.
        Counted* temp = list.Add(new Counted(2));
        EXPECT_TRUE(list.Remove(temp, true));
    });
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(g_alive, 1);
}

TEST_F(ContainerTest, SafePtrListNestedWalkAppliesChangesOnlyAtTheOuterEnd)
{
    num::SafePtrList<Counted*> list(true);
    for (int i = 0; i < 3; ++i) list.Add(new Counted(i));
    std::vector<int> outer;
    list.WalkForward([&](Counted* c) {
        outer.push_back(c->value);
        // Only the first outer call starts the nested walk; otherwise the changes would be queued
        // again for each entry.
        if (c->value != 0) return;
        list.WalkBackward([&](Counted* inner) {
            if (inner->value == 1) list.Remove(inner, true);
            if (inner->value == 0) list.Add(new Counted(5));
        });
        // Both walks run over the same list, so the end of the inner one must not apply anything:
        // the outer walk still has to reach items 1 and 2. Once it ends, item 1 goes and 5 is
        // appended, giving 0, 2, 5.
        EXPECT_EQ(list.GetCount(), 3u) << "the inner walk must not change the list";
    });
    EXPECT_EQ(outer, (std::vector<int>{0, 1, 2}));
    std::vector<int> after;
    list.WalkForward([&](Counted* c) { after.push_back(c->value); });
    EXPECT_EQ(after, (std::vector<int>{0, 2, 5}));
}

} // namespace
