// The cutscene and cutscene-trigger tables.
#include "hst/data/hst_cutscene_tables.h"

#include "hst_table_fixture.h"

#include <string>
#include <vector>

using namespace hst;

namespace {

// Checks how cutscene lines and cutscene triggers are read from Lua text: each test writes the
// file under infos, loads a local table object and looks records up by name. Cutscene entries
// carry numbered actor and action keys, which LinesText flattens into one string so that count,
// order and content are compared together. The trigger tests cover lists, flags whose default is
// true, and a reload into the same object.
class HSTCutsceneTablesTest : public hsttest::TableTest {};

// Joins the lines as actor:actions with a slash between them, for example "Ann:say[hi],
// go[door]/Bob:". A record without lines gives an empty string, and an actor without actions ends
// in its colon.
std::string LinesText(const HSTCutsceneInfo& info)
{
    std::string out;
    for (const HSTCutsceneActorLine& line : info.ActorLines) {
        // An empty result marks the first line. This works because each line adds at least its
        // colon, even when name and actions are empty.
        if (!out.empty()) out += "/";
        out += line.first.GetName() + ":" + line.second;
    }
    return out;
}

} // namespace

TEST_F(HSTCutsceneTablesTest, LineReadsEveryKey)
{
    WriteData("infos/cutscenes.lua",
              "Cutscenes = { { Name = \"Intro1\", Next = \"Intro2\", Music = \"theme\", Text = \"hello\", "
              "TriggerLogic = \"scene_color[255, 0, 0]\", Prop = \"Dryer\", PropActions = \"open[]\", "
              "OnSkip = \"IntroEnd\", Actor1 = \"Ann\", Actions1 = \"say[hi], go[door]\", Actor2 = \"Bob\" } }");
    HSTCutsceneData lines;
    lines.Load();
    const HSTCutsceneInfo* line = lines.Find(num::HashedName("INTRO1"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Name.GetName(), "Intro1");
    EXPECT_EQ(line->Next, num::HashedName("intro2"));
    EXPECT_EQ(line->Music, "theme");
    EXPECT_EQ(line->Text, "hello");
    EXPECT_EQ(line->TriggerLogic.name, num::HashedName("scene_color"));
    // Only the outer brackets are taken off; the commas and blanks inside stay as written, so the
    // value is one text and not a list of three.
    EXPECT_EQ(line->TriggerLogic.value, "255, 0, 0");
    EXPECT_EQ(line->Prop.GetName(), "Dryer");
    // Unlike TriggerLogic, this key is kept as raw text, with its brackets.
    EXPECT_EQ(line->PropActions, "open[]");
    EXPECT_EQ(line->OnSkip.GetName(), "IntroEnd");
    // Bob has no Actions2 key; his line is still kept, with empty actions.
    EXPECT_EQ(LinesText(*line), "Ann:say[hi], go[door]/Bob:");
    EXPECT_EQ(line->ActorLines[0].first, num::HashedName("ann"));
}

TEST_F(HSTCutsceneTablesTest, ActorLinesRunUpToTheFirstMissingActor)
{
    struct Case {
        const char* what;
        // A piece of Lua that is pasted into the entry after its name, so it must hold complete
        // key and value pairs.
        const char* keys;
        const char* lines;
    };
    const Case cases[] = {
        {"numbers 1, 2 and 4: two lines, the fourth never read",
         "Actor1 = \"a\", Actions1 = \"x[1]\", Actor2 = \"b\", Actions2 = \"y[2]\", Actor4 = \"d\", Actions4 = \"z[4]\"",
         "a:x[1]/b:y[2]"},
        {"Actions1 without Actor1: no lines", "Actions1 = \"x[1]\", Actor2 = \"b\"", ""},
        {"an empty actor ends the lines", "Actor1 = \"a\", Actor2 = \"\", Actor3 = \"c\"", "a:"},
        {"actions that are no string are empty", "Actor1 = \"a\", Actions1 = 5", "a:"},
    };
    // Each case rewrites the file and loads a new table object, so no lines can carry over from
    // the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData("infos/cutscenes.lua", std::string("Cutscenes = { { Name = \"L\", ") + c.keys + " } }");
        HSTCutsceneData lines;
        lines.Load();
        const HSTCutsceneInfo* line = lines.Find("l");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(LinesText(*line), c.lines);
    }
}

TEST_F(HSTCutsceneTablesTest, LineWithoutTriggerLogicHasLogicHashMinusOne)
{
    WriteData("infos/cutscenes.lua",
              "Cutscenes = { { Name = \"Plain\", Actor1 = \"a\" }, { Name = \"Numbered\", TriggerLogic = 3 }, "
              "{ Name = \"Branch\", TriggerLogic = \"branch[a|b]\" } }");
    HSTCutsceneData lines;
    lines.Load();
    for (const char* name : {"plain", "numbered"}) {
        const HSTCutsceneInfo* line = lines.Find(name);
        ASSERT_NE(line, nullptr) << name;
        // A missing key and a number in place of text end the same way: an empty name whose hash
        // is -1, which tells a line without logic from one that has it.
        EXPECT_EQ(line->TriggerLogic.name.GetHash(), -1) << name;
        EXPECT_EQ(line->TriggerLogic.value, "") << name;
    }
    const HSTCutsceneInfo* branch = lines.Find("branch");
    ASSERT_NE(branch, nullptr);
    // The file spells it "branch"; equal hashes for "BRANCH" show that case plays no part in the
    // hash.
    EXPECT_EQ(branch->TriggerLogic.name.GetHash(), num::HashedName("BRANCH").GetHash());
    EXPECT_EQ(branch->TriggerLogic.value, "a|b");
}

TEST_F(HSTCutsceneTablesTest, DuplicateLineIsRefusedAndLogged)
{
    WriteData("infos/cutscenes.lua",
              "Cutscenes = { { Name = \"Intro\", Music = \"first\" }, { Name = \"INTRO\", Music = \"second\" }, "
              "{ Music = \"nameless\" } }");
    HSTCutsceneData lines;
    lines.Load();
    EXPECT_FALSE(lines.HasState());
    // Three entries give one record: the second name differs only in case, and the third has no
    // name.
    EXPECT_EQ(lines.GetCount(), 1u);
    ASSERT_NE(lines.Find("intro"), nullptr);
    EXPECT_EQ(lines.Find("intro")->Music, "first");
    // The refused entry's spelling is logged, not the kept one's.
    EXPECT_TRUE(Logged("Duplicate named set entry: INTRO")) << Log();
    EXPECT_TRUE(Logged("MSG_BADDATA")) << Log();
}

TEST_F(HSTCutsceneTablesTest, TriggerReadsEveryKeyAndDefaultsItsFlagsToTrue)
{
    WriteData("infos/cutscene_triggers.lua",
              "CutsceneTriggers = {\n"
              "  { Name = \"Start\", Level = \"Level_01\", Logic = \"LevelStart[], EndPropMenuMode[x|y]\", "
              "Qualifiers = \"q1|q2\", TriggerCutscene = \"Intro1\", TriggerVideo = \"v.ogv\", "
              "DisableTriggers = \"End\", ShouldResetActors = false, ShouldHideProps = 0 },\n"
              "  { Name = \"End\", Logic = \"LevelEnd[]\", ShouldHideProps = \"no\" },\n"
              "}");
    HSTCutsceneTriggerData triggers;
    triggers.Load();
    ASSERT_EQ(triggers.GetCount(), 2u);
    const HSTCutsceneTriggerInfo* start = triggers.Find("start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Level, num::HashedName("level_01"));
    ASSERT_EQ(start->Logic.size(), 2u);
    EXPECT_EQ(start->Logic[0].name.GetName(), "LevelStart");
    EXPECT_EQ(start->Logic[1].name.GetName(), "EndPropMenuMode");
    EXPECT_EQ(start->Logic[1].value, "x|y");
    // Join writes a comma and a blank between the names, whatever separator the file used; here it
    // was a bar.
    EXPECT_EQ(start->Qualifiers.Join(), "q1, q2");
    EXPECT_EQ(start->TriggerCutscene, "Intro1");
    EXPECT_EQ(start->TriggerVideo, "v.ogv");
    EXPECT_EQ(start->DisableTriggers.Join(), "End");
    EXPECT_FALSE(start->ShouldResetActors);
    // The default is true, so false here proves that the number 0 was read as a value and not
    // replaced by the default.
    EXPECT_FALSE(start->ShouldHideProps);

    // A flag of another type takes its default: props are hidden.
    const HSTCutsceneTriggerInfo* end = triggers.Find("END");
    ASSERT_NE(end, nullptr);
    // The key is left out of this entry, so the default applies.
    EXPECT_TRUE(end->ShouldResetActors);
    EXPECT_TRUE(end->ShouldHideProps);
}

TEST_F(HSTCutsceneTablesTest, ReloadedTriggersReplaceTheOldOnes)
{
    WriteData("infos/cutscene_triggers.lua", "CutsceneTriggers = { { Name = \"A\", TriggerCutscene = \"old\" } }");
    HSTCutsceneTriggerData triggers;
    triggers.Load();
    ASSERT_NE(triggers.Find("a"), nullptr);

    WriteData("infos/cutscene_triggers.lua",
              "CutsceneTriggers = { { Name = \"B\" }, { Name = \"a\", TriggerCutscene = \"new\" } }");
    triggers.Load();
    EXPECT_EQ(triggers.GetCount(), 2u);
    ASSERT_NE(triggers.Find("A"), nullptr);
    // Had the old records been kept, "a" would have been refused as a duplicate and the text would
    // still be "old". The record is looked up again after the reload instead of through an earlier
    // pointer.
    EXPECT_EQ(triggers.Find("A")->TriggerCutscene, "new");
    EXPECT_NE(triggers.Find("b"), nullptr);
}
