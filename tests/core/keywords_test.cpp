/*
 * Covers the keyword store: one global set and seven local sets, one for each profile slot,
 * holding named values with flag bits. A fake profile source decides which slot is current and
 * which binary layout is written or read, so tests change its fields between calls. The sets are
 * then put through each of their outside forms, which are token text, Lua tables, binary blocks
 * and the log. Round trips compare sets by their contents, while hand-built byte blocks pin the
 * layout and the handling of damaged data. The profile source, the script state and the captured
 * log are shared by the whole process, so the fixture sets them up and resets them around each
 * test.
 */
#include "core/chunk_stream.h"
#include "core/file_io.h"
#include "core/keywords.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using script::ScriptHelper;
using Data = Keywords::KEYWORD_DATA;

namespace {

// Refers to the live capture buffer, so the log test can clear it and then read only what a single
// call wrote.
std::string& g_keywordsLog = testsupport::LogCapture::Text();

// current selects the slot that local calls work on. perProfile steers what SaveBinary writes, and
// oldLayout what LoadBinary expects to read. The defaults agree with each other: one block that
// holds the global set and all the local ones.
struct FakeStore : Keywords::ProfileSource {
    int32_t current = -1;
    bool perProfile = false;
    bool oldLayout = true;
    int32_t GetCurrentProfileIndex() const override { return current; }
    bool KeepsKeywordsPerProfile() const override { return perProfile; }
    bool ReadsOldKeywordLayout() const override { return oldLayout; }
};

// A memory file that refuses every write after the first limit bytes.
class FullFile : public util::MemoryFile {
public:
    // Opens itself, so a test can hand the file to a save function right away.
    explicit FullFile(uint32_t limit) : limit_(limit) { Open(); }
    bool Write(const void* bytes, uint32_t length) override
    {
        // A write that would cross the limit is refused whole, so the size never passes the limit
        // and no part of that write is stored.
        if (GetSize() + length > limit_) return false;
        return MemoryFile::Write(bytes, length);
    }

private:
    uint32_t limit_;
};

std::vector<uint8_t> KeywordBytes(util::MemoryFile& file)
{
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

void Load(vfs::FileData& data, const std::vector<uint8_t>& bytes)
{
    data.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Lowest byte first: 0x6B776402 goes out as 02 64 77 6B.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An entry of the given format version.
void PutEntry(std::vector<uint8_t>& out, uint32_t version, const std::string& name, int32_t value, uint8_t flags)
{
    // From version 2 on, a name is a length byte followed by its characters; before that it is a
    // field of 250 bytes filled up with zeros, which the name must fit. Flags exist from version 1
    // on. An entry therefore takes 254 bytes in version 0, 255 in version 1, and the name length
    // plus 6 in version 2.
    if (version >= 2) {
        out.push_back(static_cast<uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    } else {
        std::vector<uint8_t> field(250, 0);
        std::copy(name.begin(), name.end(), field.begin());
        out.insert(out.end(), field.begin(), field.end());
    }
    PutU32(out, static_cast<uint32_t>(value));
    if (version >= 1) out.push_back(flags);
}

// Gives each test a fresh log capture, script state and profile source. The tests steer the
// Keywords objects they create through store.
class KeywordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        ScriptHelper::ResetForTests();
        Keywords::SetProfileSource(&store);
    }
    void TearDown() override
    {
        // Keywords holds a pointer to store, a member of this fixture, so it must be taken back
        // before the fixture is destroyed.
        Keywords::SetProfileSource(nullptr);
        ScriptHelper::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    // The set's contents as "name=value/flags" lines, sorted.
    static std::set<std::string> Contents(const Keywords::KeywordSet& set)
    {
        std::set<std::string> out;
        for (const auto& item : set) {
            out.insert(item.second->name + "=" + std::to_string(item.second->value) + "/" +
                       std::to_string(item.second->flags));
        }
        return out;
    }
    // Any negative index means the global set, which lets loops run from -1 to cover global and
    // local sets alike.
    static std::set<std::string> Contents(const Keywords& kw, int32_t setIndex)
    {
        return setIndex < 0 ? Contents(kw.GetGlobalSet()) : Contents(*kw.GetLocalSet(setIndex));
    }
    // Global a=1, b=2 and one keyword with flags in each local slot.
    static void Fill(Keywords& kw)
    {
        // A token without brackets has the value 1, so this sets a=1 and b=2. The last argument
        // empties the set first.
        kw.Import("a,b[2]", -1, true);
        for (int32_t slot = 0; slot < Keywords::kProfileSlots; ++slot) {
            // For slot 3 the text is "slot3[13[1]]": value 13 with flags 1. The flag lets these
            // entries survive a partial clear.
            kw.Import("slot" + std::to_string(slot) + "[" + std::to_string(10 + slot) + "[1]]", slot, true);
        }
    }
    static void ExpectSameSets(const Keywords& a, const Keywords& b)
    {
        for (int32_t set = -1; set < Keywords::kProfileSlots; ++set) {
            EXPECT_EQ(Contents(a, set), Contents(b, set)) << "set " << set;
        }
    }

    testsupport::TempDir dir;
    FakeStore store;
};

// ---- Values -----------------------------------------------------------------------------

TEST_F(KeywordsTest, IsSetAndIsAtLeastReadLocalThenGlobalAndNegateWithBang)
{
    store.current = 2;
    Keywords kw;
    kw.SetKeyword("coins", false, 4, false);
    kw.SetKeyword("door", true, 0, false);
    kw.SetKeyword("door", false, 1, false);
    kw.SetKeyword("key", true, 3, false);

    // The bang inverts the answer, not the value: coins is 4, so "at least 5" is false and
    // "!coins" with 5 is true. The same rule makes an absent name true when it is negated.
    struct Case {
        const char* name;
        int32_t n;  // IsAtLeast threshold; IsSet when 0
        bool local;
        bool global;
        bool expected;
    };
    const Case cases[] = {
        {"", 0, true, true, false},
        {"door", 0, true, true, false},   // local 0 is present, so the global 1 is not read
        {"door", 0, false, true, true},
        {"!door", 0, true, false, true},
        {"!ghost", 0, true, true, true},  // absent counts as 0
        {"ghost", 0, true, true, false},
        {"KEY", 0, true, false, true},    // names ignore case
        {"key", 0, false, true, false},
        {"coins", 5, true, true, false},
        {"coins", 4, false, true, true},
        {"!coins", 5, true, true, true},
        {"!coins", 4, true, true, false},
        {"key", 3, true, false, true},
    };
    for (const Case& c : cases) {
        const bool got = c.n == 0 ? kw.IsSet(c.name, c.local, c.global) : kw.IsAtLeast(c.name, c.n, c.local, c.global);
        EXPECT_EQ(got, c.expected) << c.name << " n=" << c.n << " local=" << c.local << " global=" << c.global;
    }
    // A local entry hides the global one even when its value is 0; only leaving the local set out
    // reaches the global 1.
    EXPECT_EQ(kw.GetValue("door", true, true), 0);
    EXPECT_EQ(kw.GetValue("door", false, true), 1);
    EXPECT_EQ(kw.GetValue("key", true, false), 3);
}

TEST_F(KeywordsTest, SetKeywordAddsReplacesAndClampsNegatives)
{
    Keywords kw;
    // The last argument adds to the present value instead of replacing it. An absent name starts
    // from 0, so adding -3 would give -3 and is raised to 0.
    EXPECT_EQ(kw.SetKeyword("x", false, -3, true), 0);
    EXPECT_EQ(kw.GetValue("x", false, true), 0);
    EXPECT_EQ(kw.SetKeyword("x", false, 5, true), 5);
    // The other spelling reaches the same entry: 5 + 2 = 7. The next call takes off 10 and stops
    // at 0.
    EXPECT_EQ(kw.SetKeyword("X", false, 2, true), 7);
    EXPECT_EQ(kw.SetKeyword("x", false, -10, true), 0);
    EXPECT_EQ(kw.SetKeyword("x", false, 9, false), 9);
    // A counter near the top saturates instead of wrapping to a negative number.
    EXPECT_EQ(kw.SetKeyword("big", false, INT32_MAX, false), INT32_MAX);
    EXPECT_EQ(kw.SetKeyword("big", false, 1, true), INT32_MAX);

    // Passing false turns off the raising of negative values to 0.
    Keywords signedStore(false);
    EXPECT_EQ(signedStore.SetKeyword("debt", false, -3, true), -3);
    EXPECT_EQ(signedStore.SetKeyword("debt", false, -2, true), -5);
    // -5 plus the lowest value would wrap to a large positive number; the sum stops at the lowest
    // value instead.
    EXPECT_EQ(signedStore.SetKeyword("debt", false, INT32_MIN, true), INT32_MIN);
}

TEST_F(KeywordsTest, LocalOperationsNeedACurrentProfile)
{
    Keywords kw;
    // The slots run from 0 to 6, so 7 is the first number past the end and -1 stands for no
    // profile at all.
    for (int32_t current : {-1, 7, 100}) {
        store.current = current;
        EXPECT_EQ(kw.SetKeyword("tutorial_done", true, 1, false), 0) << current;
        EXPECT_EQ(kw.GetLocalCount(), 0);
        EXPECT_EQ(kw.Find("tutorial_done", true), nullptr);
        EXPECT_EQ(kw.GetLocalEntry(0), nullptr);
        kw.Remove("tutorial_done", true, false, false);
    }
    // Looks at each slot directly, to make sure that a refused call did not write to some other
    // slot.
    for (int32_t slot = 0; slot < Keywords::kProfileSlots; ++slot) {
        EXPECT_TRUE(kw.GetLocalSet(slot)->IsEmpty()) << slot;
    }

    // Without any save store there is no current profile either.
    Keywords::SetProfileSource(nullptr);
    EXPECT_EQ(kw.SetKeyword("tutorial_done", true, 1, false), 0);
    EXPECT_EQ(kw.SetKeyword("tutorial_done", false, 1, false), 1);
}

TEST_F(KeywordsTest, LocalEntriesWalkTheCurrentSlotOnly)
{
    Keywords kw;
    store.current = 1;
    kw.SetKeyword("a", true, 1, false);
    kw.SetKeyword("b", true, 2, false);
    kw.SetKeyword("c", true, 3, false);
    store.current = 4;
    kw.SetKeyword("other", true, 9, false);

    store.current = 1;
    ASSERT_EQ(kw.GetLocalCount(), 3);
    std::set<std::string> names;
    // Entries are gathered into a set because their order within a slot is not part of what is
    // checked.
    for (int32_t i = 0; i < kw.GetLocalCount(); ++i) names.insert(kw.GetLocalEntry(i)->name);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(kw.GetLocalEntry(3), nullptr);
    EXPECT_EQ(kw.GetLocalEntry(-1), nullptr);
    // "other" lives in slot 4 while slot 1 is current, so even a lookup in both places finds
    // nothing.
    EXPECT_EQ(kw.GetValue("other", true, true), 0);
}

TEST_F(KeywordsTest, RemoveReachesTheChosenSets)
{
    struct Case {
        bool local;
        bool global;
        bool all;
        std::set<int32_t> stillHolding;  // -1 global, else slot
    };
    // The all flag only widens local from the current slot, 3, to all the slots. On its own it
    // removes nothing, as the last case shows.
    const Case cases[] = {
        {true, false, false, {-1, 0, 5}},
        {true, false, true, {-1}},
        {false, true, false, {0, 3, 5}},
        {true, true, true, {}},
        {false, false, true, {-1, 0, 3, 5}},
    };
    for (const Case& c : cases) {
        Keywords kw;
        // Adds to the slots directly, since SetKeyword reaches only the current one.
        for (int32_t slot : {0, 3, 5}) kw.GetLocalSet(slot)->Add("gift", new Data{"gift", 1, 0});
        kw.SetKeyword("gift", false, 1, false);
        store.current = 3;
        kw.Remove("GIFT", c.local, c.global, c.all);
        for (int32_t set : {-1, 0, 3, 5}) {
            const bool holds = set < 0 ? kw.GetGlobalSet().Contains("gift") : kw.GetLocalSet(set)->Contains("gift");
            EXPECT_EQ(holds, c.stillHolding.count(set) == 1)
                << "set " << set << " local=" << c.local << " global=" << c.global << " all=" << c.all;
        }
    }
    Keywords kw;
    // Removing a name that no set holds must simply do nothing.
    kw.Remove("absent", true, true, true);
}

// ---- Clearing ---------------------------------------------------------------------------

TEST_F(KeywordsTest, PartialClearKeepsOnlyFlaggedEntries)
{
    Keywords kw;
    // Bit 0 of the flags decides what a partial clear keeps: flags 1 and 3 have it, while flags 2
    // and no flags do not.
    kw.Import("keep[3[1]],odd[4[3]],drop[2],even[5[2]],plain", -1, true);
    Keywords::ClearSet(kw.GetGlobalSet(), false);
    EXPECT_EQ(Contents(kw, -1), (std::set<std::string>{"keep=3/1", "odd=4/3"}));
    kw.ClearGlobal(true);
    EXPECT_TRUE(kw.GetGlobalSet().IsEmpty());

    Fill(kw);
    // Joins slot2 in the same slot because clearing first is off; without a flag it is the entry
    // that the partial clear drops.
    kw.Import("plain", 2, false);
    kw.ClearLocal(2, false);
    EXPECT_EQ(Contents(kw, 2), (std::set<std::string>{"slot2=12/1"}));
    kw.ClearLocal(7, true);  // outside the slots: ignored
    kw.ClearLocal(-1, true);
    // -1 means global for Import and Export but not for ClearLocal, so both global entries must
    // still be there.
    EXPECT_EQ(kw.GetGlobalSet().GetCount(), 2u);
    kw.ClearAll(false);
    EXPECT_TRUE(kw.GetGlobalSet().IsEmpty());
    EXPECT_EQ(kw.GetLocalSet(6)->GetCount(), 1u);
    kw.ClearAll(true);
    for (int32_t slot = 0; slot < Keywords::kProfileSlots; ++slot) EXPECT_TRUE(kw.GetLocalSet(slot)->IsEmpty());
}

TEST_F(KeywordsTest, DeleteProfileSlotMovesLaterSlotsDown)
{
    struct Case {
        int32_t deleted;
        std::vector<std::string> after;  // first entry of each slot 0..6 afterwards, "" for none
    };
    // Deleting slot 4 moves slot 5 to 4 and slot 6 to 5, and leaves slot 6 empty. An index outside
    // 0 to 6 changes nothing.
    const Case cases[] = {
        {0, {"slot1", "slot2", "slot3", "slot4", "slot5", "slot6", ""}},
        {4, {"slot0", "slot1", "slot2", "slot3", "slot5", "slot6", ""}},
        {6, {"slot0", "slot1", "slot2", "slot3", "slot4", "slot5", ""}},
        {7, {"slot0", "slot1", "slot2", "slot3", "slot4", "slot5", "slot6"}},
        {-1, {"slot0", "slot1", "slot2", "slot3", "slot4", "slot5", "slot6"}},
    };
    for (const Case& c : cases) {
        Keywords kw;
        Fill(kw);
        kw.DeleteProfileSlot(c.deleted);
        for (int32_t slot = 0; slot < Keywords::kProfileSlots; ++slot) {
            const Keywords::KeywordSet& set = *kw.GetLocalSet(slot);
            const std::string first = set.IsEmpty() ? "" : set.begin()->second->name;
            EXPECT_EQ(first, c.after[static_cast<size_t>(slot)]) << "deleted " << c.deleted << " slot " << slot;
            // A slot takes over the contents of the next one and does not merge them with its own.
            EXPECT_LE(set.GetCount(), 1u);
        }
        EXPECT_EQ(kw.GetGlobalSet().GetCount(), 2u);
    }
}

// ---- Token form -------------------------------------------------------------------------

TEST_F(KeywordsTest, ExportWritesTokensAndImportReadsThemBack)
{
    Keywords kw;
    // The entries go in from d to a, yet the text runs from a to d, so the output does not follow
    // the order of adding. A value of 0 is left out, a value of 1 is written as the bare name, and
    // flags appear in inner brackets only when they are not zero.
    kw.GetGlobalSet().Add("d", new Data{"d", 3, 1});
    kw.GetGlobalSet().Add("c", new Data{"c", 0, 0});
    kw.GetGlobalSet().Add("b", new Data{"b", 2, 0});
    kw.GetGlobalSet().Add("a", new Data{"a", 1, 0});
    std::string text;
    ASSERT_TRUE(kw.Export(text, -1, true));
    EXPECT_EQ(text, "a,b[2],d[3[1]]");

    Keywords other;
    ASSERT_TRUE(other.Import(text, 4, false));
    EXPECT_EQ(Contents(other, 4), (std::set<std::string>{"a=1/0", "b=2/0", "d=3/1"}));

    // Exporting an empty set succeeds and still overwrites the string; only a set index outside -1
    // to 6 is refused.
    std::string empty = "unchanged";
    EXPECT_TRUE(other.Export(empty, 0, false));
    EXPECT_EQ(empty, "");
    EXPECT_FALSE(other.Export(empty, 7, false));
    EXPECT_FALSE(other.Export(empty, -2, false));
}

TEST_F(KeywordsTest, ImportMergesTokensIntoTheSet)
{
    struct Case {
        const char* existing;
        const char* text;
        bool clearFirst;
        std::set<std::string> expected;
    };
    // An entry already present takes the larger value and the union of the flags: 1 | 2 = 3. A
    // token with the value 0 adds nothing, while a negative one is raised to 0 and does leave an
    // entry. Flags keep their low byte, so 300 becomes 300 - 256 = 44, and a value too large for
    // 32 bits stops at the highest one.
    const Case cases[] = {
        {"a[7]", "a[5]", false, {"a=7/0"}},                       // the larger value stays
        {"a[2]", "A[5[4]]", false, {"a=5/4"}},
        {"a[2[1]]", "a[1[2]]", false, {"a=2/3"}},                 // flags are or'ed
        {"a[7]", "b", true, {"b=1/0"}},
        {"", " x[ 4 ] , y[], z[0], , w[-3]", false, {"x=4/0", "y=1/0", "w=0/0"}},
        {"", "n[12abc],m[+2[9x]]", false, {"n=12/0", "m=2/9"}},
        {"", "big[99999999999],f[1[300]]", false, {"big=2147483647/0", "f=1/44"}},
        {"", "", true, {}},
    };
    for (const Case& c : cases) {
        Keywords kw;
        kw.Import(c.existing, -1, true);
        EXPECT_TRUE(kw.Import(c.text, -1, c.clearFirst));
        EXPECT_EQ(Contents(kw, -1), c.expected) << "'" << c.existing << "' + '" << c.text << "'";
    }

    Keywords kw;
    EXPECT_FALSE(kw.Import("a", 7, false));
    EXPECT_FALSE(kw.Import("a", -5, false));
    // A store that allows negatives keeps the -3 that the default store raised to 0 above.
    Keywords signedStore(false);
    signedStore.Import("w[-3]", -1, true);
    EXPECT_EQ(Contents(signedStore, -1), (std::set<std::string>{"w=-3/0"}));
}

// ---- Lua form ---------------------------------------------------------------------------

TEST_F(KeywordsTest, LuaTextRoundTripsEverySet)
{
    Keywords kw;
    Fill(kw);
    // The quote in the name must be escaped for the text to stay valid Lua, and 0x81 checks that
    // the highest flag bit survives the trip.
    kw.GetGlobalSet().Add("quote\"d", new Data{"quote\"d", 42, 0x81});

    script::WriteLua writer;
    ASSERT_TRUE(writer.OpenMemory());
    writer.BeginTable("Store");
    kw.SaveLua(writer);
    writer.EndTable(false);
    // The cast relies on OpenMemory above, which makes the writer work on a memory file.
    auto* memory = static_cast<util::MemoryFile*>(writer.GetFile());
    const std::string text(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
    EXPECT_NE(text.find("Globals"), std::string::npos);
    // 6 is the last slot, so finding its index shows that the writer got through all the local
    // sets.
    EXPECT_NE(text.find("Index = 6"), std::string::npos) << text;

    lua_State* L = ScriptHelper::NewState(false);
    vfs::FileData file;
    file.name = "store.lua";
    file.Assign(text.data(), static_cast<uint32_t>(text.size()));
    // The saved text is run as a Lua program, which leaves the table in the global Store for
    // LoadLua to read.
    ASSERT_TRUE(ScriptHelper::DoBlock(L, file)) << text;
    Keywords back;
    back.LoadLua(ScriptHelper::GetGlobal(L, "Store"));
    ExpectSameSets(kw, back);
    ScriptHelper::DestroyState(L);
}

TEST_F(KeywordsTest, LuaLoadSkipsBadEntriesAndAddsToWhatIsThere)
{
    // An entry needs a table with a name that is not empty, and the first of two equal names wins.
    // A local block without an Index goes to slot 0, while one with an index outside the slots or
    // without Keywords is passed over. Flags of 257.9 lose the fraction and then all but the low
    // byte, which leaves 1.
    const std::string text = R"(Store = {
        Globals = {
            { Name = "first", Val = 1 },
            { Name = "FIRST", Val = 2 },
            { Name = "", Val = 3 },
            { Val = 4 },
            "not a table",
            { Name = "neg", Val = -5, Flags = 257.9 },
            { Name = "kept", Val = 99 },
        },
        Locals = {
            { Index = 6, Keywords = { { Name = "six", Val = 6 } } },
            { Index = 7, Keywords = { { Name = "seven", Val = 7 } } },
            { Keywords = { { Name = "zero", Val = 1, Flags = 1 } } },
            { Index = 2 },
            5,
        },
    })";
    lua_State* L = ScriptHelper::NewState(false);
    vfs::FileData file;
    file.name = "store.lua";
    file.Assign(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_TRUE(ScriptHelper::DoBlock(L, file));

    Keywords kw;
    // Present before the load, so the 99 in the text must not replace it.
    kw.SetKeyword("kept", false, 5, false);
    kw.LoadLua(ScriptHelper::GetGlobal(L, "Store"));
    // Loading neither clears nor clamps.
    EXPECT_EQ(Contents(kw, -1), (std::set<std::string>{"first=1/0", "neg=-5/1", "kept=5/0"}));
    EXPECT_EQ(Contents(kw, 6), (std::set<std::string>{"six=6/0"}));
    EXPECT_EQ(Contents(kw, 0), (std::set<std::string>{"zero=1/1"}));
    for (int32_t slot = 1; slot < 6; ++slot) EXPECT_TRUE(kw.GetLocalSet(slot)->IsEmpty()) << slot;

    kw.LoadLua(script::LuaObject());  // nil: nothing happens
    ScriptHelper::DestroyState(L);
}

// ---- Binary form ------------------------------------------------------------------------

TEST_F(KeywordsTest, BinaryBlockHasTheDocumentedLayout)
{
    // With keywords kept per profile, SaveBinary writes the global set alone, which keeps the
    // expected block short.
    store.perProfile = true;
    store.oldLayout = false;
    Keywords kw(false);
    kw.GetGlobalSet().Add("ab", new Data{"ab", -2, 5});
    util::MemoryFile file;
    file.Open();
    ASSERT_TRUE(kw.SaveBinary(file));
    // In order: the magic with version 2 in its low byte, the entry count 1, the name length 2 and
    // the name, the value -2, the flags 5 and the end marker, with numbers stored lowest byte
    // first.
    const std::vector<uint8_t> expected = {0x02, 0x64, 0x77, 0x6B, 1, 0, 0, 0, 2, 'a', 'b',
                                           0xFE, 0xFF, 0xFF, 0xFF, 5, 0x89, 0xB3, 0x5D, 0x07};
    EXPECT_EQ(KeywordBytes(file), expected);

    // The per-profile block of an empty slot: magic, count 0, marker.
    util::MemoryFile local;
    local.Open();
    ASSERT_TRUE(kw.SaveBinaryLocal(local, 3));
    EXPECT_EQ(KeywordBytes(local), (std::vector<uint8_t>{0x02, 0x64, 0x77, 0x6B, 0, 0, 0, 0, 0x89, 0xB3, 0x5D, 0x07}));
    EXPECT_FALSE(kw.SaveBinaryLocal(local, 7));

    // Without per-profile keywords the local block writes nothing.
    store.perProfile = false;
    util::MemoryFile none;
    none.Open();
    EXPECT_TRUE(kw.SaveBinaryLocal(none, 3));
    EXPECT_EQ(none.GetSize(), 0u);
}

TEST_F(KeywordsTest, BinaryRoundTripInBothLayouts)
{
    Keywords kw;
    Fill(kw);
    const std::string longName(300, 'n');
    kw.SetKeyword(longName, false, 8, false);

    // One block with all eight sets.
    store.perProfile = false;
    store.oldLayout = true;
    {
        util::MemoryFile file;
        file.Open();
        ASSERT_TRUE(kw.SaveBinary(file));
        Keywords back;
        // Slot 3 starts with an entry that is not in the file; the block covers the local sets
        // too, so the load must drop it.
        back.Import("stale", 3, true);
        vfs::FileData data;
        Load(data, KeywordBytes(file));
        ASSERT_TRUE(back.LoadBinary(data));
        EXPECT_EQ(data.Remaining(), 0u);
        // Long names are cut to 250 bytes.
        EXPECT_EQ(back.GetValue(longName.substr(0, 250), false, true), 8);
        // The cut name would not match the contents that Fill makes, so it goes before the sets
        // are compared.
        back.GetGlobalSet().Remove(longName.substr(0, 250));
        Keywords expected;
        Fill(expected);
        ExpectSameSets(expected, back);
    }

    // A global block plus one block per profile.
    kw.GetGlobalSet().Remove(longName);
    store.perProfile = true;
    store.oldLayout = false;
    util::MemoryFile file;
    file.Open();
    ASSERT_TRUE(kw.SaveBinary(file));
    // The seven local blocks follow the global one directly in the same file, so they have to be
    // read back in the same order.
    for (int32_t slot = 0; slot < Keywords::kProfileSlots; ++slot) ASSERT_TRUE(kw.SaveBinaryLocal(file, slot));

    Keywords back;
    back.Import("stale", -1, true);
    back.Import("stale", 3, true);
    vfs::FileData data;
    Load(data, KeywordBytes(file));
    ASSERT_TRUE(back.LoadBinary(data));
    EXPECT_FALSE(back.GetGlobalSet().Contains("stale"));
    EXPECT_TRUE(back.GetLocalSet(3)->Contains("stale")) << "the global block leaves the locals alone";
    for (int32_t slot = 0; slot < Keywords::kProfileSlots; ++slot) ASSERT_TRUE(back.LoadBinaryLocal(data, slot));
    EXPECT_EQ(data.Remaining(), 0u);
    ExpectSameSets(kw, back);
    EXPECT_FALSE(back.LoadBinaryLocal(data, 7));

    // In the old layout the local blocks came with the globals: nothing is read.
    store.oldLayout = true;
    // Back at the start there are bytes that could be read, so a position still at 0 proves that
    // the call took none of them.
    data.position = 0;
    EXPECT_TRUE(back.LoadBinaryLocal(data, 0));
    EXPECT_EQ(data.position, 0u);
}

TEST_F(KeywordsTest, BinaryBlockInsideASaveChunk)
{
    store.perProfile = true;
    store.oldLayout = false;
    Keywords kw;
    kw.Import("met_stylist,chairs[3]", -1, true);

    util::MemoryFile file;
    file.Open();
    util::ChunkWriter chunk(file);
    ASSERT_TRUE(chunk.BeginWithIdVersion(0x4B455953, 1));
    ASSERT_TRUE(kw.SaveBinary(file));
    // The chunk is closed before its bytes are copied out, so the reader gets a complete one.
    ASSERT_TRUE(chunk.End());

    vfs::FileData data;
    Load(data, KeywordBytes(file));
    util::ChunkReader reader(data);
    uint32_t version = 1;
    ASSERT_EQ(reader.NextWithIdVersion(0x4B455953, version, false), util::ChunkReader::kOk);
    Keywords back;
    ASSERT_TRUE(back.LoadBinary(data));
    // The keyword block must end exactly where the chunk does; a surplus or a shortfall would
    // upset whatever reads on from there.
    EXPECT_EQ(reader.GetRemaining(data.position), 0);
    ExpectSameSets(kw, back);
}

TEST_F(KeywordsTest, OlderVersionsLoadAndUnknownMagicsAreRefused)
{
    // The blocks built here hold the global set only, with the end marker straight after the
    // entries.
    store.oldLayout = false;
    for (uint32_t version : {0u, 1u, 2u}) {
        std::vector<uint8_t> block;
        PutU32(block, 0x6B776400 | version);
        // The count includes the repeated name, because it states how many entries to read and not
        // how many are kept.
        PutU32(block, 3);
        PutEntry(block, version, "chapter", 4, 1);
        PutEntry(block, version, "debt", -6, 0);
        PutEntry(block, version, "CHAPTER", 9, 0);  // a name already read keeps its entry
        PutU32(block, 0x075DB389);
        Keywords kw;
        vfs::FileData data;
        Load(data, block);
        ASSERT_TRUE(kw.LoadBinary(data)) << version;
        // Version 0 stores no flags, so the 1 given for chapter is not written and reads back as
        // 0. The -6 of debt becomes 0 because this store does not allow negatives.
        const std::string flags = version == 0 ? "0" : "1";
        EXPECT_EQ(Contents(kw, -1), (std::set<std::string>{"chapter=4/" + flags, "debt=0/0"})) << version;
    }

    // A version-1 name that fills its whole field has no NUL: it is read as 250 characters.
    std::vector<uint8_t> block;
    PutU32(block, 0x6B776401);
    PutU32(block, 1);
    PutEntry(block, 1, std::string(250, 'z'), 1, 0);
    PutU32(block, 0x075DB389);
    Keywords kw;
    vfs::FileData data;
    Load(data, block);
    ASSERT_TRUE(kw.LoadBinary(data));
    EXPECT_EQ(kw.GetValue(std::string(250, 'z'), false, true), 1);

    // These are one version too high, the highest version byte, a difference outside the version
    // byte, the bytes in reverse order, and zero.
    for (uint32_t magic : {0x6B776403u, 0x6B7764FFu, 0x6B776502u, 0x0264776Bu, 0u}) {
        std::vector<uint8_t> bad;
        PutU32(bad, magic);
        PutU32(bad, 0);
        PutU32(bad, 0x075DB389);
        Keywords refused;
        refused.Import("untouched", -1, true);
        vfs::FileData badData;
        Load(badData, bad);
        EXPECT_FALSE(refused.LoadBinary(badData)) << std::hex << magic;
        // The magic is checked before the set is emptied, so a refused block costs no data.
        EXPECT_TRUE(refused.GetGlobalSet().Contains("untouched")) << std::hex << magic;
    }
}

TEST_F(KeywordsTest, LayoutMismatchFailsOnTheMarker)
{
    struct Case {
        bool writerPerProfile;
        bool readerOldLayout;
        bool ok;
    };
    // A file with all the sets has the set count after the globals, and a file with globals only
    // has the end marker there. A reader set to the other layout meets the wrong number at that
    // point and fails.
    const Case cases[] = {{false, true, true}, {true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        Keywords kw;
        Fill(kw);
        store.perProfile = c.writerPerProfile;
        util::MemoryFile file;
        file.Open();
        ASSERT_TRUE(kw.SaveBinary(file));
        store.oldLayout = c.readerOldLayout;
        Keywords back;
        vfs::FileData data;
        Load(data, KeywordBytes(file));
        EXPECT_EQ(back.LoadBinary(data), c.ok) << c.writerPerProfile << c.readerOldLayout;
        // The globals came through either way.
        EXPECT_EQ(Contents(back, -1), Contents(kw, -1));
    }
}

TEST_F(KeywordsTest, DamagedBlocksFailCleanly)
{
    store.oldLayout = true;
    Keywords kw;
    Fill(kw);
    util::MemoryFile file;
    file.Open();
    ASSERT_TRUE(kw.SaveBinary(file));
    const std::vector<uint8_t> good = KeywordBytes(file);

    // Every cut ends inside the block: the load fails without reading past the data.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Keywords back;
        vfs::FileData data;
        Load(data, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(back.LoadBinary(data)) << cut;
    }

    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b;
        PutU32(b, 0x6B776402);
        PutU32(b, 1);
        b.push_back(251);  // name longer than a name may be
        // The 251 name bytes and the 5 for value and flags are all there, so only the limit on the
        // length can make this block fail.
        b.insert(b.end(), 251 + 5, 'x');
        PutU32(b, 0x075DB389);
        cases.push_back({"name length above 250", b});
    }
    // Each count promises more entries than the single one that follows: two are huge, and 3 is
    // only slightly too high.
    for (uint32_t count : {0xFFFFFFFFu, 0x10000000u, 3u}) {
        std::vector<uint8_t> b;
        PutU32(b, 0x6B776402);
        PutU32(b, count);
        PutEntry(b, 2, "only", 1, 0);
        PutU32(b, 0x075DB389);
        cases.push_back({"count beyond the data", b});
    }
    {
        std::vector<uint8_t> b;
        PutU32(b, 0x6B776400);
        // Two version-0 entries need 508 bytes, while the two version-2 entries below supply only
        // 10 + 11 = 21.
        PutU32(b, 2);  // two version-0 entries cannot fit in the bytes that follow
        PutEntry(b, 2, "tiny", 1, 0);
        PutEntry(b, 2, "tiny2", 1, 0);
        cases.push_back({"fixed-size entries cut short", b});
    }
    {
        std::vector<uint8_t> b;
        PutU32(b, 0x6B776402);
        PutU32(b, 0);
        PutU32(b, 6);  // set count must be 7
        cases.push_back({"wrong set count", b});
    }
    {
        std::vector<uint8_t> b = good;
        // Flipping the last byte damages only the marker, so all the sets before it still read
        // correctly.
        b[b.size() - 1] ^= 0xFF;
        cases.push_back({"wrong end marker", b});
    }
    for (const Case& c : cases) {
        Keywords back;
        vfs::FileData data;
        Load(data, c.block);
        EXPECT_FALSE(back.LoadBinary(data)) << c.what;
        EXPECT_LE(data.position, data.size);
    }

    // Entries read before a failure stay.
    std::vector<uint8_t> partial;
    // The first entry is whole. The second claims a name of 200 characters but has only 10, so
    // loading stops there; a failed load can leave a set partly filled.
    PutU32(partial, 0x6B776402);
    PutU32(partial, 2);
    PutEntry(partial, 2, "first", 1, 0);
    partial.push_back(200);
    partial.insert(partial.end(), 10, 'y');
    Keywords back;
    vfs::FileData data;
    Load(data, partial);
    EXPECT_FALSE(back.LoadBinary(data));
    EXPECT_EQ(Contents(back, -1), (std::set<std::string>{"first=1/0"}));
}

TEST_F(KeywordsTest, FailedWritesReportFalse)
{
    Keywords kw;
    Fill(kw);
    util::MemoryFile full;
    full.Open();
    ASSERT_TRUE(kw.SaveBinary(full));
    const uint32_t size = full.GetSize();

    // The limits stop the save at different stages: 0 refuses the first byte, 4 leaves room for
    // the magic alone, and size - 4 ends just before the marker.
    for (uint32_t limit : {0u, 4u, 9u, 20u, size - 4, size - 1}) {
        FullFile file(limit);
        EXPECT_FALSE(kw.SaveBinary(file)) << limit;
        EXPECT_LE(file.GetSize(), limit);
    }
    // A limit of exactly the full size must succeed, which shows that the failures above came from
    // the limit alone.
    FullFile roomy(size);
    EXPECT_TRUE(kw.SaveBinary(roomy));

    store.perProfile = true;
    // Six bytes hold the magic but not the whole entry count after it.
    FullFile small(6);
    EXPECT_FALSE(kw.SaveBinaryLocal(small, 0));
}

// ---- Log --------------------------------------------------------------------------------

TEST_F(KeywordsTest, OutputLogListsSetsSortedWithoutRegardToCase)
{
    Keywords kw;
    kw.Import("beta[2],Alpha,gamma[3]", -1, true);
    kw.Import("zeta[7]", 1, true);

    // One message per line; the lines as the hook sees them, without source and level.
    const auto lines = [] {
        std::vector<std::string> out;
        size_t start = 0;
        while (start < g_keywordsLog.size()) {
            size_t end = g_keywordsLog.find('\n', start);
            // The last line may lack a line break, and then it ends where the text does.
            if (end == std::string::npos) end = g_keywordsLog.size();
            std::string line = g_keywordsLog.substr(start, end - start);
            const size_t body = line.find("> ");
            const size_t level = line.rfind("  [MSG_COMMENT]");
            if (body != std::string::npos && level != std::string::npos) {
                // Keeps what stands between the "> " after the source and the level mark: "src>
                // text  [MSG_COMMENT]" gives "text". Lines without both marks are passed over.
                out.push_back(line.substr(body + 2, level - body - 2));
            }
            start = end + 1;
        }
        return out;
    };
    const std::string equals(75, '=');
    const std::string dashes(75, '-');
    // The title has 24 characters and is filled up with spaces to the 75 of the rules around it;
    // the closing title has 22.
    const std::string start = "= START LOGGING KEYWORDS" + std::string(75 - 24, ' ');
    const std::string end = "= END LOGGING KEYWORDS" + std::string(75 - 22, ' ');

    // Without a current profile the local section is left out entirely, heading included, although
    // slot 1 holds an entry.
    store.current = -1;
    g_keywordsLog.clear();
    kw.OutputLog();
    EXPECT_EQ(lines(), (std::vector<std::string>{equals, start, dashes, " ", "GLOBAL KEYWORDS:", "   -> Alpha   :: 1",
                                                 "   -> beta   :: 2", "   -> gamma   :: 3", " ", dashes, end, equals}))
        << g_keywordsLog;

    // Slot 1 holds zeta, so the same call now adds the local section after the global one.
    store.current = 1;
    g_keywordsLog.clear();
    kw.OutputLog();
    EXPECT_EQ(lines(), (std::vector<std::string>{equals, start, dashes, " ", "GLOBAL KEYWORDS:", "   -> Alpha   :: 1",
                                                 "   -> beta   :: 2", "   -> gamma   :: 3", " ", "LOCAL KEYWORDS:",
                                                 "   -> zeta   :: 7", " ", dashes, end, equals}))
        << g_keywordsLog;
}

} // namespace
