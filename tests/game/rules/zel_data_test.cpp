// The game's data tables: services, upgrade progression, hair colours, the mini-game tables,
// animation modifiers and anchor offsets, each read from a Lua fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/load_progress.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/rules/zel_data.h"
#include "support/test_support.h"

namespace {

// Checks the game's data tables against small Lua scripts written during each test. The fixture
// points the virtual file system at a temporary folder; a test writes a script there, has the
// table load it, then compares the records and the captured log with expected values. Script,
// progress and file system singletons are shared by the whole process, so they are reset before
// and after each test. Most lookups use a different letter case from the script on purpose,
// because names match by a case-blind hash. Anchor offsets have their own fixture, since they are
// a plain list searched by hashes.
class ZELDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        script::ScriptHelper::ResetForTests();
        util::LoadProgress::ResetForTests();
        vfs::VFS::ResetForTests();
        // The root is set after the reset, so the reset cannot undo it. From here on, a table's
        // relative script path resolves inside the temporary folder.
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        util::LoadProgress::ResetForTests();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }

    // Works for a table type that offers kFile, Load and HasState. A second call in the same test
    // overwrites the script at the same path, which is how the reload test replaces its data.
    template <class Table>
    void WriteAndLoad(Table& table, const std::string& text)
    {
        dir.Write(Table::kFile, text);
        // Clearing just before the load means later log checks see only what this load wrote, not
        // messages from an earlier one in the same test.
        testsupport::LogCapture::Clear();
        table.Load();
        // A table must not hold on to its Lua state once loaded: what the tests read afterwards
        // has to come from the records alone.
        EXPECT_FALSE(table.HasState());
    }
    static bool Logged(const std::string& text) { return testsupport::LogCapture::Contains(text); }
    static const std::string& Log() { return testsupport::LogCapture::Text(); }
    // Counts occurrences rather than mere presence, so that a warning logged twice for one
    // duplicate would fail the test.
    static size_t CountLogged(const std::string& text)
    {
        size_t count = 0;
        for (size_t at = Log().find(text); at != std::string::npos; at = Log().find(text, at + 1)) ++count;
        return count;
    }

    testsupport::TempDir dir;
};

TEST_F(ZELDataTest, ServiceKeysDefaultsAndCaseDuplicates)
{
    ZELServiceData services;
    // Of the five entries two survive: Quick_Wash and plain. QUICK_WASH is the same name in
    // another case, one entry has no Name, and the last is a string instead of a table.
    WriteAndLoad(services, R"(Services = {
        { Name = "Quick_Wash", Tag = "wash", ItemSequence = "env1_shampoo, one_of[a b]|env1_towel",
          MinLevel = 3, SequenceRequirement = 2, ServiceProp = "wash_table", NewLogic = "washing",
          WaitSprite = "wait_wash" },
        { Name = "QUICK_WASH", MinLevel = 9 },
        { Name = "plain" },
        { Tag = "nameless" },
        "not a table" })");
    ASSERT_EQ(services.GetCount(), 2u);
    EXPECT_EQ(CountLogged("Duplicate named set entry: QUICK_WASH"), 1u) << Log();

    const ZELServiceInfo* wash = services.Find("quick_wash");
    ASSERT_NE(wash, nullptr);
    EXPECT_EQ(wash->minLevel, 3);  // the first of the two names stays
    EXPECT_EQ(wash->tag, num::HashedName("WASH"));
    // Both the comma and the bar separate items, while text in square brackets becomes the item's
    // value. The sequence therefore gives env1_shampoo, one_of with the value "a b", and
    // env1_towel.
    ASSERT_EQ(wash->itemSequence.size(), 3u);
    EXPECT_EQ(wash->itemSequence[1].name.GetName(), "one_of");
    EXPECT_EQ(wash->itemSequence[1].value, "a b");
    EXPECT_EQ(wash->itemSequence[2].name.GetName(), "env1_towel");
    EXPECT_EQ(wash->sequenceRequirement, 2);
    EXPECT_EQ(wash->serviceProp, num::HashedName("Wash_Table"));
    EXPECT_EQ(wash->newLogic.GetName(), "washing");
    EXPECT_EQ(wash->waitSprite, "wait_wash");

    // Only Name was given here, so these are the defaults: the minimum level starts at 1, not 0,
    // and the rest is zero or empty.
    const ZELServiceInfo* plain = services.Find(num::HashedName("PLAIN"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->minLevel, 1);
    EXPECT_EQ(plain->sequenceRequirement, 0);
    EXPECT_TRUE(plain->tag.IsEmpty());
    EXPECT_TRUE(plain->serviceProp.IsEmpty());
    EXPECT_TRUE(plain->itemSequence.empty());

    // Indices count the kept records in file order, and an index outside the range, on either
    // side, gives null.
    EXPECT_EQ(services.GetByIndex(0), wash);
    EXPECT_EQ(services.GetByIndex(1), plain);
    EXPECT_EQ(services.GetByIndex(2), nullptr);
    EXPECT_EQ(services.GetByIndex(-1), nullptr);
}

TEST_F(ZELDataTest, AMissingFileOrTableLeavesTheTableEmpty)
{
    ZELServiceData services;
    // Loaded directly, because WriteAndLoad would create the very file whose absence is tested.
    services.Load();
    EXPECT_EQ(services.GetCount(), 0u);
    EXPECT_TRUE(Logged("Unable to load Script from infos/services.lua")) << Log();
    // Here the script runs, but it defines no global named Services, which is as good as an empty
    // table.
    WriteAndLoad(services, "Other = { { Name = 'x' } }");
    EXPECT_EQ(services.GetCount(), 0u);
    EXPECT_EQ(services.Find("x"), nullptr);
    EXPECT_EQ(services.GetByIndex(0), nullptr);
}

TEST_F(ZELDataTest, AReloadDeletesTheRecordsOfTheLoadBefore)
{
    ZELMetagameData room;
    WriteAndLoad(room, "Metagame = { { Name = 'lamp', Price = 5 }, { Name = 'plant' } }");
    ASSERT_EQ(room.GetCount(), 2u);
    // The second load replaces the first instead of adding to it: one record remains, not three.
    // The checks below ask the table again and hold no pointer across the reload.
    WriteAndLoad(room, "Metagame = { { Name = 'radio' } }");
    EXPECT_EQ(room.GetCount(), 1u);
    EXPECT_EQ(room.Find("lamp"), nullptr);
    ASSERT_EQ(room.GetList().size(), 1u);
    EXPECT_EQ(room.GetByIndex(0)->name, "radio");
}

TEST_F(ZELDataTest, UpgradeTotalsFollowEachGroupsChainUntilAGap)
{
    ZELUpgradeProgressData progress;
    // The sink entries stand out of order and spell their group three ways, so the totals can only
    // be right if levels are joined by number and groups without regard to case. The last four
    // entries each lack one required key: level, uses, keyword or name.
    WriteAndLoad(progress, R"(UpgradeProgression = {
        { Name = "sink_3", Group = "sink", UpgradeLevel = 3, UsesRequired = 10, Keyword = "k3" },
        { Name = "sink_1", Group = "Sink", UpgradeLevel = 1, UsesRequired = 5, Keyword = "k1",
          BaseProps = "basin[1], tap[2]" },
        { Name = "sink_2", Group = "SINK", UpgradeLevel = 2, UsesRequired = 7, Keyword = "k2" },
        { Name = "dryer_1", Group = "dryer", UpgradeLevel = 1, UsesRequired = 4, Keyword = "d1", BaseProps = "tap[1]" },
        { Name = "dryer_3", Group = "dryer", UpgradeLevel = 3, UsesRequired = 9, Keyword = "d3" },
        { Name = "dryer_7", Group = "dryer", UpgradeLevel = 7, UsesRequired = 9, Keyword = "d7" },
        { Name = "no_level", Group = "dryer", UsesRequired = 1, Keyword = "x" },
        { Name = "no_uses", Group = "dryer", UpgradeLevel = 2, Keyword = "x" },
        { Name = "no_keyword", Group = "dryer", UpgradeLevel = 2, UsesRequired = 1 },
        { Group = "dryer", UpgradeLevel = 2, UsesRequired = 1, Keyword = "x" } })");
    EXPECT_EQ(progress.GetCount(), 6u);
    // A total adds up the uses of its own level and those below it: 5, then 5 + 7 = 12, then 12 +
    // 10 = 22.
    EXPECT_EQ(progress.Find("sink_1")->totalUsesRequired, 5);
    EXPECT_EQ(progress.Find("sink_2")->totalUsesRequired, 12);
    EXPECT_EQ(progress.Find("sink_3")->totalUsesRequired, 22);
    // Level 2 of the dryer is missing: the chain ends at level 1.
    EXPECT_EQ(progress.Find("dryer_1")->totalUsesRequired, 4);
    // Records beyond the gap stay in the table and can be found, but their total stays 0. The two
    // rejected level 2 entries do not fill the gap.
    EXPECT_EQ(progress.Find("dryer_3")->totalUsesRequired, 0);
    EXPECT_EQ(progress.Find("dryer_7")->totalUsesRequired, 0);

    EXPECT_EQ(progress.FindLevel("sink", 2), progress.Find("sink_2"));
    EXPECT_EQ(progress.FindLevel("dryer", 2), nullptr);
    // Both sink_1 and dryer_1 list tap, with different numbers in brackets; the number plays no
    // part in the match. The result is the group as that record spells it, hence the capital S.
    EXPECT_EQ(progress.FindGroupOfProp("TAP"), "Sink");  // the first record in file order
    EXPECT_EQ(progress.FindGroupOfProp("mirror"), "");
}

TEST_F(ZELDataTest, HairColoursKeepTheLowByteOfEachComponentAndAreFoundPerActor)
{
    ZELHairColorData colors;
    WriteAndLoad(colors, R"(HairColors = {
        { Name = "odd", R = 300, G = 10, B = 5, Actors = "anna|Ben" },
        { Name = "black", Actors = "ben", DyedActors = "anna" },
        { Name = "negative", R = -1, DyedActors = "ANNA, cleo" },
        { R = 1, Actors = "anna" } })");
    ASSERT_EQ(colors.GetCount(), 3u);
    // 300 is 0x12C, whose low byte is 0x2C; 10 and 5 give 0x0A and 0x05, and alpha is always 0xFF.
    // By the same rule -1 becomes 0xFF, and a component left out counts as 0.
    EXPECT_EQ(colors.Find("odd")->color, 0xFF2C0A05u);
    EXPECT_EQ(colors.Find("black")->color, 0xFF000000u);
    EXPECT_EQ(colors.Find("negative")->color, 0xFFFF0000u);

    // The value already in the vector must survive: colours are appended, so a caller who wants
    // only new ones clears it first, as done below.
    std::vector<num::ColorARGB> found{0x12345678u};
    colors.GetColorsForActor("BEN", found, false);
    EXPECT_EQ(found, (std::vector<num::ColorARGB>{0x12345678u, 0xFF2C0A05u, 0xFF000000u}));
    found.clear();
    // The flag picks the list to search: true reads DyedActors, false reads Actors. Anna is in the
    // Actors of "odd", which must therefore not appear here.
    colors.GetColorsForActor("anna", found, true);
    EXPECT_EQ(found, (std::vector<num::ColorARGB>{0xFF000000u, 0xFFFF0000u}));
    found.clear();
    colors.GetColorsForActor("nobody", found, true);
    EXPECT_TRUE(found.empty());
}

TEST_F(ZELDataTest, MinigameRecordsReadEveryKeyWithDefaults)
{
    ZELMinigameData games;
    WriteAndLoad(games, R"(Minigames = {
        { Name = "wash_easy", Type = "hair_wash", BaseUIPanel = "host", UIPanel = "mg_wash", Cursor = "sponge",
          TutorialTip = "tip", PartFX = "bubbles", SoundFX = "splash", Timeout = 30, RewardScore = 60,
          Parameters = "strokes[6], Timeout[99]" },
        { Name = "bare" } })");
    const ZELMinigameInfo* wash = games.Find("WASH_EASY");
    ASSERT_NE(wash, nullptr);
    EXPECT_EQ(wash->type, "hair_wash");
    EXPECT_EQ(wash->baseUIPanel, "host");
    EXPECT_EQ(wash->uiPanel, "mg_wash");
    EXPECT_EQ(wash->cursor, "sponge");
    EXPECT_EQ(wash->tutorialTip, "tip");
    EXPECT_EQ(wash->partFX, "bubbles");
    EXPECT_EQ(wash->soundFX, "splash");
    EXPECT_EQ(wash->timeout, 30);
    EXPECT_EQ(wash->rewardScore, 60);
    // The parameters stay one unparsed string. The Timeout[99] inside it does not touch the
    // record's own timeout, which remains 30.
    EXPECT_EQ(wash->parameters, "strokes[6], Timeout[99]");
    const ZELMinigameInfo* bare = games.Find("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->timeout, 0);
    EXPECT_EQ(bare->rewardScore, 0);
    EXPECT_EQ(bare->parameters, "");

    ZELMinigameCursorData cursors;
    WriteAndLoad(cursors, "MinigameCursors = { { Name = 'hand' }, { Name = 'pen', OffsetX = -3, OffsetY = 7 } }");
    EXPECT_EQ(cursors.Find("hand")->offsetX, 0);
    EXPECT_EQ(cursors.Find("hand")->offsetY, 0);
    EXPECT_EQ(cursors.Find("pen")->offsetX, -3);
    EXPECT_EQ(cursors.Find("pen")->offsetY, 7);

    ZELMetagameData room;
    WriteAndLoad(room, "Metagame = { { Name = 'lamp', LayerHidden = 'h', LayerRevealed = 'r', LayerActive = 'a',"
                       " Price = 150 } }");
    const ZELMetagameInfo* lamp = room.Find("LAMP");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->layerHidden, "h");
    EXPECT_EQ(lamp->layerRevealed, "r");
    EXPECT_EQ(lamp->layerActive, "a");
    EXPECT_EQ(lamp->price, 150);
}

TEST_F(ZELDataTest, EyePosNeedsExactlyTwoNumbers)
{
    struct Case {
        const char* text;
        float x, y;
    };
    // Commas, semicolons and bars all separate, and curly or square brackets are ignored. Unless
    // exactly two pieces remain, both coordinates fall back to 0.5, so "{0.6}" does not keep its
    // 0.6.
    const Case cases[] = {
        {"{0.3,0.45}", 0.3f, 0.45f},
        {"[0.25;0.75]", 0.25f, 0.75f},
        {"0.1|0.2", 0.1f, 0.2f},
        {"{0.3,,0.45}", 0.3f, 0.45f},      // an empty piece is no piece
        {"{ 0.3 , 0.45 } ", 0.3f, 0.45f},  // nor is a blank one
        {"{0.6}", 0.5f, 0.5f},
        {"{0.1,0.2,0.3}", 0.5f, 0.5f},
        {"", 0.5f, 0.5f},
        {"{0.4px,abc}", 0.4f, 0.0f},  // each number ends where its text stops being one
    };
    for (const Case& c : cases) {
        const math::Vec2 at = ZELMinigameActorData::ParseEyePos(c.text);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.text;
    }

    ZELMinigameActorData actors;
    WriteAndLoad(actors, R"(MinigameActors = {
        { Name = "anna", Prefix = "an", HeadFaceImg1 = "f1", HeadFaceImg2 = "f2", EyePos = "{0.3,0.45}",
          HairBackImg1 = "hb1", HairBackImg2 = "hb2", HairStrandImg1 = "hs1", HairStrandImg2 = "hs2",
          BackImg = "back", FootImg = "foot" },
        { Name = "ben", EyePos = { 0.1, 0.2 } } })");
    const ZELMinigameActorInfo* anna = actors.Find("Anna");
    ASSERT_NE(anna, nullptr);
    EXPECT_FLOAT_EQ(anna->eyePos.x, 0.3f);
    EXPECT_FLOAT_EQ(anna->eyePos.y, 0.45f);
    EXPECT_EQ(anna->prefix, "an");
    EXPECT_EQ(anna->headFaceImg2, "f2");
    EXPECT_EQ(anna->hairStrandImg2, "hs2");
    EXPECT_EQ(anna->footImg, "foot");
    // The position is text: a Lua table is no text and keeps the default.
    EXPECT_FLOAT_EQ(actors.Find("ben")->eyePos.x, 0.5f);
    EXPECT_FLOAT_EQ(actors.Find("ben")->eyePos.y, 0.5f);
}

TEST_F(ZELDataTest, RepeatedModifierNamesAreKeptUnderNewKeys)
{
    ZELAnimModData mods;
    WriteAndLoad(mods, R"(AnimationModifiers = {
        { Animation = "Sit", Modifier = "hair[a,b], hair[c|d], hair[e,f], face[g,h]",
          Override = "idle[x], blink[y], idle[z]" },
        { Animation = "wash", Modifier = "hair[a,b,c], face[g,h], eyes[k]" },
        { Animation = "only_override", Override = "idle[q]" },
        { Animation = "bare" },
        { Modifier = "hair[a,b]" },
        { Animation = "SIT", Modifier = "hair[x,y]" } })");
    // Sit, wash and only_override are kept. An entry needs an Animation and at least one of
    // Modifier and Override, and the later SIT loses to the first.
    EXPECT_EQ(mods.GetCount(), 3u);
    EXPECT_EQ(CountLogged("Duplicate named set entry: SIT"), 1u) << Log();

    const ZELAnimModInfo* sit = mods.Find("sit");
    ASSERT_NE(sit, nullptr);
    EXPECT_EQ(sit->animation, num::HashedName("SIT"));
    using Pair = std::pair<std::string, std::string>;
    // Each repeat of a name gets one more underscore, so the three hair pairs all survive in the
    // map. The pair itself may be split by a comma or a bar.
    const std::map<std::string, Pair> expected = {
        {"hair", {"a", "b"}}, {"hair_", {"c", "d"}}, {"hair__", {"e", "f"}}, {"face", {"g", "h"}}};
    EXPECT_EQ(sit->modifiers, expected);
    // Overrides treat repeats the other way: no new key is made, and the last idle, z, replaces x.
    EXPECT_EQ(sit->overrides, (std::map<std::string, std::string>{{"idle", "z"}, {"blink", "y"}}));

    const ZELAnimModInfo* wash = mods.Find("wash");
    ASSERT_NE(wash, nullptr);
    // A modifier without exactly two parameters is logged and skipped on its own; the valid face
    // pair in the same entry still loads.
    EXPECT_EQ(wash->modifiers, (std::map<std::string, Pair>{{"face", {"g", "h"}}}));
    EXPECT_TRUE(Logged("Modifier entry: hair[a,b,c] doesn't have 2 parameters")) << Log();
    EXPECT_TRUE(Logged("Modifier entry: eyes[k] doesn't have 2 parameters")) << Log();

    ASSERT_NE(mods.Find("only_override"), nullptr);
    EXPECT_TRUE(mods.Find("only_override")->modifiers.empty());
    EXPECT_EQ(mods.Find("bare"), nullptr);
}

// Takes its set-up and temporary folder from the base fixture, but loads through its own helper,
// which neither clears the log nor checks for a leftover Lua state.
class ZELAnchorOffsetsTest : public ZELDataTest {
protected:
    void Load(const std::string& text)
    {
        dir.Write(ZELAnchorOffsets::kFile, text);
        offsets.Load();
    }
    // Find on this list takes raw hashes, not names. The hash ignores case, so H("WASH") finds an
    // entry written as "wash".
    static int32_t H(const char* text) { return num::HashedName(text).GetHash(); }

    ZELAnchorOffsets offsets;
};

TEST_F(ZELAnchorOffsetsTest, RightFacingEntriesBringTheirMirrorAlong)
{
    Load(R"(q = {
        { a = "sit", d = "RightFace", b = { 30, -120 }, h = { 28, -160 } },
        { a = "sit", d = "leftface", p = "", b = { 1, 2 }, h = { 3, 4 } },
        { a = "wash", d = "leftface", p = "reclining", b = { 5, 6 } },
        7 })");
    // The rightface entry counts twice, once for itself and once for its mirror; the two leftface
    // entries count once each, and the bare 7 is skipped.
    ASSERT_EQ(offsets.GetList().size(), 4u);
    const ZELAnchorOffsetInfo* mirrored = offsets.Find(H("sit"), H("leftface"), -1);
    ASSERT_NE(mirrored, nullptr);
    // The mirror comes straight after its entry, so it wins over the file's own leftface one.
    EXPECT_EQ(mirrored, &offsets.GetList()[1]);
    // Mirroring flips the sign of x and leaves y alone, for both offsets: (30, -120) becomes (-30,
    // -120).
    EXPECT_FLOAT_EQ(mirrored->offsetB.x, -30.0f);
    EXPECT_FLOAT_EQ(mirrored->offsetB.y, -120.0f);
    EXPECT_FLOAT_EQ(mirrored->offsetH.x, -28.0f);
    EXPECT_FLOAT_EQ(mirrored->offsetH.y, -160.0f);
    EXPECT_EQ(mirrored->direction.GetName(), "leftface");

    const ZELAnchorOffsetInfo* wash = offsets.Find(H("WASH"), H("leftface"), H("reclining"));
    ASSERT_NE(wash, nullptr);
    EXPECT_FLOAT_EQ(wash->offsetB.x, 5.0f);  // a leftface entry is not mirrored
    EXPECT_FLOAT_EQ(wash->offsetH.x, 0.0f);
    EXPECT_EQ(offsets.Find(H("wash"), H("rightface"), H("reclining")), nullptr);
    // A third argument of -1 finds entries without a p value. It is no wildcard: the only wash
    // entry has "reclining" and is not returned.
    EXPECT_EQ(offsets.Find(H("wash"), H("leftface"), -1), nullptr);
}

TEST_F(ZELAnchorOffsetsTest, AMissingFileOrTableLeavesTheListEmpty)
{
    Load("q = { { a = 'sit', d = 'frontface' } }");
    // A frontface entry gets no mirror, so one entry in the file is one in the list.
    ASSERT_EQ(offsets.GetList().size(), 1u);
    // Loading over a filled list shows that a script without q also clears what the load before
    // had left.
    Load("other = { { a = 'sit', d = 'frontface' } }");
    EXPECT_TRUE(offsets.GetList().empty());
    // The unclosed brace is a Lua syntax error, so the script never runs and q is never set.
    Load("q = {");
    EXPECT_TRUE(offsets.GetList().empty());
}

} // namespace
