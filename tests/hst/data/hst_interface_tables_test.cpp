// The interface and map tables, help chaining above all, and the upgrade-effect
// table.
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_upgrade_tables.h"

#include "hst_table_fixture.h"

#include <string>
#include <vector>

using namespace hst;

namespace {

// Adds a writer for help files to the shared fixture, since most help cases differ just in the
// names and their order.
class HSTInterfaceTablesTest : public hsttest::TableTest {
protected:
    // A help file of pages with these names, each with its position as text.
    void WriteHelp(const std::vector<std::string>& names)
    {
        // Names go into the Lua text without escaping, so they must not hold quotes or
        // backslashes. An empty list gives "Help = {" and "}", a valid table without pages.
        std::string text = "Help = {\n";
        for (size_t i = 0; i < names.size(); ++i) {
            text += "  { Name = \"" + names[i] + "\", Text = \"" + std::to_string(i) + "\" },\n";
        }
        WriteData("infos/help.lua", text + "}\n");
    }
};

// "prev<name>next" with "-" for null links, or "missing".
std::string Links(const HSTHelpData& help, const std::string& name)
{
    // Shows both neighbours in one string: the middle page of three reads
    // "intro_001<intro_002>intro_003". A broken link then shows up as a readable difference
    // instead of two pointers.
    const HSTHelpInfo* page = help.Find(name);
    if (!page) return "missing";
    return (page->Prev ? page->Prev->Name : "-") + "<" + page->Name + ">" + (page->Next ? page->Next->Name : "-");
}

} // namespace

TEST_F(HSTInterfaceTablesTest, HelpPagesInOrderFormAChainBothWays)
{
    WriteHelp({"intro_001", "intro_002", "intro_003"});
    HSTHelpData help;
    help.Load();
    ASSERT_EQ(help.GetCount(), 3u);
    EXPECT_EQ(Links(help, "intro_001"), "-<intro_001>intro_002");
    EXPECT_EQ(Links(help, "intro_002"), "intro_001<intro_002>intro_003");
    EXPECT_EQ(Links(help, "intro_003"), "intro_002<intro_003>-");
    // Compares addresses: a link must point at the very record the table returns, not at a copy of
    // it.
    EXPECT_EQ(help.Find("intro_001")->Next, help.Find("INTRO_002"));
    EXPECT_EQ(help.Find("intro_003")->Prev->Prev, help.Find("intro_001"));
}

TEST_F(HSTInterfaceTablesTest, TheFirstHelpPageIsTheFirstKeptInTheTable)
{
    HSTHelpData help;
    // "abc" is too short for a page name and is dropped, so the first page is the second one in
    // the file. That it is "zeta_001" and not "alpha_001" shows file order, not sorting.
    WriteHelp({"abc", "zeta_001", "alpha_001", "beta_001"});
    help.Load();
    ASSERT_NE(help.GetFirst(), nullptr);
    EXPECT_EQ(help.GetFirst()->Name, "zeta_001");

    WriteHelp({});
    help.Load();
    // Loading an empty file into the same table must also clear the first page, or it would still
    // point at a record of the old load.
    EXPECT_EQ(help.GetFirst(), nullptr);
}

TEST_F(HSTInterfaceTablesTest, HelpLinksFollowTheNameRules)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        // In the order of names, with dropped pages left out, so this list can be shorter than
        // names.
        std::vector<std::string> links;  // Links of each kept page
        size_t count;
    };
    // The last three characters are the page number and what stands before them is the base; the
    // kept names here all have an underscore just before the number. "intro_002" links back to
    // "intro_001" because the bases match exactly and the numbers differ by one. The earlier page
    // has to come first in the file. Page 1 starts a chain, so "tip_000" and "tip_001" stay apart,
    // as do "tip_abc", read as 0, and "tip_001".
    const Case cases[] = {
        {"page 2 before page 1: both kept, neither linked", {"intro_002", "intro_001"},
         {"-<intro_002>-", "-<intro_001>-"}, 2},
        {"the base compares with case", {"INTRO_001", "intro_002"}, {"-<INTRO_001>-", "-<intro_002>-"}, 2},
        {"different bases", {"x_001", "y_002"}, {"-<x_001>-", "-<y_002>-"}, 2},
        {"a page number off by more than one", {"intro_001", "intro_003"}, {"-<intro_001>-", "-<intro_003>-"}, 2},
        {"names of another length", {"intro_001", "intro__002"}, {"-<intro_001>-", "-<intro__002>-"}, 2},
        {"page numbers with blanks and signs", {"tip_ +1", "tip_  2"}, {"-<tip_ +1>tip_  2", "tip_ +1<tip_  2>-"}, 2},
        {"a page number without digits is 0", {"tip_abc", "tip_001"}, {"-<tip_abc>-", "-<tip_001>-"}, 2},
        {"page 001 links to no page 000", {"tip_000", "tip_001", "tip_002"},
         {"-<tip_000>-", "-<tip_001>tip_002", "tip_001<tip_002>-"}, 3},
        {"intro_2 and abc are dropped", {"intro_001", "intro_2", "abc", "intro_002"},
         {"-<intro_001>intro_002", "intro_001<intro_002>-"}, 2},
        {"a name of exactly four characters", {"_001", "_002"}, {"-<_001>_002", "_001<_002>-"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages of the case before would otherwise count as trouble in this one.
        testsupport::LogCapture::Clear();
        WriteHelp(c.names);
        HSTHelpData help;
        help.Load();
        EXPECT_EQ(help.GetCount(), c.count);
        std::vector<std::string> links;
        for (const std::string& name : c.names) {
            // A dropped page is not found and adds no entry; the count above catches a page that
            // was kept or dropped by mistake.
            if (help.Find(name)) links.push_back(Links(help, name));
        }
        EXPECT_EQ(links, c.links);
        // Dropped pages leave no message.
        EXPECT_FALSE(LoggedTrouble()) << Log();
    }
}

TEST_F(HSTInterfaceTablesTest, DroppedHelpPagesAreSilentAndLeaveNoLink)
{
    // Nine records: four have no usable page name, two repeat page 2 in the same or another case,
    // and three are kept.
    WriteData("infos/help.lua",
              "Help = {\n"
              "  { Name = \"intro_2\" }, { Name = \"abc\" }, { Name = \"\" }, { Text = \"no name\" },\n"
              "  { Name = \"intro_001\", Text = \"one\" },\n"
              "  { Name = \"intro_002\", Text = \"first two\" },\n"
              "  { Name = \"INTRO_002\", Text = \"second two\" },\n"
              "  { Name = \"intro_002\", Text = \"third two\" },\n"
              "  { Name = \"intro_003\", Text = \"three\" },\n"
              "}");
    HSTHelpData help;
    help.Load();
    // Find ignores case, so "INTRO_002" collides with "intro_002" here, although the base of a
    // link compares with case.
    EXPECT_EQ(help.GetCount(), 3u);
    EXPECT_EQ(help.Find("intro_2"), nullptr);
    EXPECT_EQ(help.Find("abc"), nullptr);
    // Only the two duplicates are reported.
    EXPECT_TRUE(Logged("Duplicate named set entry: INTRO_002")) << Log();
    EXPECT_TRUE(Logged("Duplicate named set entry: intro_002")) << Log();
    // "[MSG_" also matches the "[MSG_INIT]" lines, so they are counted on both sides. What remains
    // must be the two duplicate messages, which leaves no room for one about the four dropped
    // records.
    EXPECT_EQ(CountLogged("[MSG_"), CountLogged("[MSG_INIT]") + 2) << Log();
    EXPECT_EQ(CountLogged("Duplicate named set entry: "), 2u) << Log();

    // The refused copies of page 2 found page 1 as well, but link nothing.
    const HSTHelpInfo* one = help.Find("intro_001");
    const HSTHelpInfo* two = help.Find("intro_002");
    const HSTHelpInfo* three = help.Find("intro_003");
    // All three are dereferenced below, so the test stops here if one is missing.
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(two->Text, "first two");
    // A refused copy that had set its link would leave this pointing at a record outside the
    // table.
    EXPECT_EQ(one->Next, two);
    EXPECT_EQ(two->Prev, one);
    EXPECT_EQ(two->Next, three);
    EXPECT_EQ(three->Prev, two);
    EXPECT_EQ(three->Next, nullptr);
}

TEST_F(HSTInterfaceTablesTest, ReloadedHelpLinksOnlyAmongTheNewLoad)
{
    WriteHelp({"intro_001", "intro_002", "other_001"});
    HSTHelpData help;
    help.Load();
    ASSERT_EQ(help.GetCount(), 3u);
    // The link to "intro_001" exists before the reload, so its absence afterwards means something.
    EXPECT_EQ(Links(help, "intro_002"), "intro_001<intro_002>-");

    // "intro_002" stays but loses its page 1, and "other_002" arrives without "other_001", which
    // only the old load had. A link to either would lead to a record that is gone.
    WriteHelp({"intro_002", "intro_003", "other_002"});
    help.Load();
    EXPECT_EQ(help.GetCount(), 3u);
    EXPECT_EQ(help.Find("intro_001"), nullptr);
    EXPECT_EQ(help.Find("other_001"), nullptr);
    EXPECT_EQ(Links(help, "intro_002"), "-<intro_002>intro_003");
    EXPECT_EQ(Links(help, "intro_003"), "intro_002<intro_003>-");
    EXPECT_EQ(Links(help, "other_002"), "-<other_002>-");
    // The text is the position in the file. It was "1" in the first load, so "0" shows a new
    // record and not the old one kept.
    EXPECT_EQ(help.Find("intro_002")->Text, "0");
}

TEST_F(HSTInterfaceTablesTest, ReloadReplacesEveryRecord)
{
    WriteData("infos/tutorialtips.lua", "TutorialTips = { { Name = \"Tip\", PromptTitle = \"old\" }, { Name = \"Gone\" } }");
    HSTTutorialPopupData tips;
    tips.Load();
    ASSERT_NE(tips.Find("tip"), nullptr);
    EXPECT_EQ(tips.Find("tip")->PromptTitle, "old");

    // The same key in another case, one name gone and one new, which covers replacing, removing
    // and adding in a single load.
    WriteData("infos/tutorialtips.lua", "TutorialTips = { { Name = \"TIP\", PromptTitle = \"new\" }, { Name = \"Fresh\" } }");
    tips.Load();
    EXPECT_EQ(tips.GetCount(), 2u);
    ASSERT_NE(tips.Find("tip"), nullptr);
    // The stored spelling comes from the new file too, though both spellings are the same key.
    EXPECT_EQ(tips.Find("tip")->Name.GetName(), "TIP");
    EXPECT_EQ(tips.Find("tip")->PromptTitle, "new");
    EXPECT_EQ(tips.Find("gone"), nullptr);
    EXPECT_NE(tips.Find("fresh"), nullptr);
    // Old records must be gone before new ones are read; otherwise "TIP" would be refused as a
    // duplicate of "Tip".
    EXPECT_EQ(Log().find("Duplicate"), std::string::npos) << Log();
}

TEST_F(HSTInterfaceTablesTest, SmallTablesReadEveryKey)
{
    // HasOKButton is given as the number 0 and must read as false, although 0 counts as true in
    // Lua itself. HasHeading below covers the number 1, and HasTipPoint a real boolean.
    WriteData("infos/tutorialtips.lua",
              "TutorialTips = { { Name = \"Tip\", DialogStyle = \"Bubble\", PromptTitle = \"t\", PromptText = \"x\", "
              "AttentionObj = \"Dryer\", HasOKButton = 0 } }");
    WriteData("infos/dialogstyles.lua",
              "DialogStyles = { { Name = \"Bubble\", SpriteSet = \"ss\", HasTipPoint = true, TextFont = \"tf\", "
              "HeadingFont = \"hf\", HasHeading = 1, HeadingScale = 1.5, TextScale = 0.5, HeadingOffsetY = 2, "
              "TextOffsetX = 3, TextOffsetY = 4, TextOffsetBottomY = 5, Stretch = false } }");
    WriteData("infos/whoswho.lua", "Whoswho = { { Name = \"Ann\", BioText = \"bio\", CharName = \"Ann A.\" } }");
    WriteData("infos/ourstories.lua",
              "OurStories = { { Name = \"Story\", Description = \"d\", Icon = \"i\", GameID = \"g1\" } }");
    WriteData("infos/achievementdisplay.lua",
              "AchievementDisplay = { { Name = \"Ach\", SpriteLayerComplete = \"c\", SpriteLayerIncomplete = \"n\" } }");
    WriteData("infos/logicscript.lua", "LogicScript = { { Name = \"Idle\", ActionSet = \"wait[1], go[home]\" } }");

    HSTTutorialPopupData tips;
    tips.Load();
    const HSTTutorialPopupInfo* tip = tips.Find("tip");
    ASSERT_NE(tip, nullptr);
    // Hashed names compare without case, so "Bubble" equals "bubble". AttentionObj is checked
    // through GetName instead, which returns the spelling of the file.
    EXPECT_EQ(tip->DialogStyle, num::HashedName("bubble"));
    EXPECT_EQ(tip->PromptTitle, "t");
    EXPECT_EQ(tip->PromptText, "x");
    EXPECT_EQ(tip->AttentionObj.GetName(), "Dryer");
    EXPECT_FALSE(tip->HasOKButton);

    HSTDialogStyleData styles;
    styles.Load();
    // Uses the style name read from the tip as the key, so this also shows that one table's
    // reference finds its record in the other.
    const HSTDialogStyleInfo* style = styles.Find(tip->DialogStyle);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->SpriteSet, "ss");
    EXPECT_TRUE(style->HasTipPoint);
    EXPECT_EQ(style->TextFont, "tf");
    EXPECT_EQ(style->HeadingFont, "hf");
    EXPECT_TRUE(style->HasHeading);
    EXPECT_FLOAT_EQ(style->HeadingScale, 1.5f);
    EXPECT_FLOAT_EQ(style->TextScale, 0.5f);
    EXPECT_FLOAT_EQ(style->HeadingOffsetY, 2.0f);
    EXPECT_FLOAT_EQ(style->TextOffsetX, 3.0f);
    EXPECT_FLOAT_EQ(style->TextOffsetY, 4.0f);
    EXPECT_FLOAT_EQ(style->TextOffsetBottomY, 5.0f);
    EXPECT_FALSE(style->Stretch);

    HSTWhoswhoData whoswho;
    whoswho.Load();
    // Here the record's name is plain text, yet the lookup still ignores case, and Name keeps the
    // spelling "Ann".
    const HSTWhoswhoInfo* ann = whoswho.Find("ANN");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->Name, "Ann");
    EXPECT_EQ(ann->BioText, "bio");
    EXPECT_EQ(ann->CharName, "Ann A.");

    HSTOurStoriesData stories;
    stories.Load();
    const HSTOurStoriesInfo* story = stories.Find(num::HashedName("story"));
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->Name, "Story");
    EXPECT_EQ(story->Description, "d");
    EXPECT_EQ(story->Icon, "i");
    EXPECT_EQ(story->GameID, "g1");

    HSTAchievementData achievements;
    achievements.Load();
    const HSTAchievementInfo* ach = achievements.Find("ach");
    ASSERT_NE(ach, nullptr);
    EXPECT_EQ(ach->SpriteLayerComplete, "c");
    EXPECT_EQ(ach->SpriteLayerIncomplete, "n");

    HSTLogicScriptData scripts;
    scripts.Load();
    const HSTLogicScriptInfo* idle = scripts.Find("idle");
    ASSERT_NE(idle, nullptr);
    // The action set stays one plain text, brackets and comma included; the table does not split
    // it into actions.
    EXPECT_EQ(idle->ActionSet, "wait[1], go[home]");
}

TEST_F(HSTInterfaceTablesTest, PlainTextNamesAreKeyedWithoutCaseAndEmptyOnesDropped)
{
    // Three records for one place: the second has the same key as the first in other case, and the
    // third has no name at all.
    WriteData("infos/whoswho.lua",
              "Whoswho = { { Name = \"Ann\" }, { Name = \"ANN\", BioText = \"late\" }, { BioText = \"nameless\" } }");
    HSTWhoswhoData whoswho;
    whoswho.Load();
    EXPECT_EQ(whoswho.GetCount(), 1u);
    // The first record wins and takes nothing from the refused one, so its text stays empty
    // instead of becoming "late".
    EXPECT_EQ(whoswho.Find("ann")->BioText, "");
    EXPECT_TRUE(Logged("Duplicate named set entry: ANN")) << Log();
}

TEST_F(HSTInterfaceTablesTest, UpgradeEffectsReadEveryKey)
{
    WriteData("infos/upgradeeffects.lua",
              "UpgradeEffects = { { Name = \"Fast\", AffectsWho = \"staff|customers\", AffectsWhere = \"salon\", "
              "AffectsWhat = \"speed\", AffectsHow = \"x1.5\" } }");
    HSTUpgradeEffectData effects;
    effects.Load();
    const HSTUpgradeEffectInfo* fast = effects.Find("FAST");
    ASSERT_NE(fast, nullptr);
    // Who is a list, split at the bar, while where and what are single names.
    EXPECT_EQ(fast->AffectsWho.Join(), "staff, customers");
    EXPECT_EQ(fast->AffectsWhere.GetName(), "salon");
    EXPECT_EQ(fast->AffectsWhat.GetName(), "speed");
    // Kept as text: the table does not turn "x1.5" into a factor, so that is left to whoever uses
    // the record.
    EXPECT_EQ(fast->AffectsHow, "x1.5");
}

// The one test that builds the process-wide upgrade-effect table: its data root has no file.
// The table is built on its first lookup, which an earlier test of the process may have made:
// the read of a missing file is asked for here, so the case holds in any test order.
TEST_F(HSTInterfaceTablesTest, MissingUpgradeEffectsFileIsNoticedAndLeavesTheTableEmpty)
{
    // A reference to the process-wide table, not a copy, so the Load below changes what later
    // tests in the same process see.
    HSTUpgradeEffectData& effects = HSTUpgradeEffectData::Instance();
    // The first call of Instance may itself have tried the file and logged the failure. Clearing
    // after it ties the messages checked below to the explicit Load.
    testsupport::LogCapture::Clear();
    effects.Load();
    EXPECT_TRUE(Logged("Unable to load Script from infos/upgradeeffects.lua!")) << Log();
    EXPECT_TRUE(Logged("MSG_ERROR")) << Log();
    // A failed read leaves no script state behind, and the lookups below must cope with that by
    // returning null.
    EXPECT_FALSE(effects.HasState());
    EXPECT_EQ(effects.GetCount(), 0u);
    for (const char* name : {"Fast", "", "anything"}) {
        // Both lookups are tried, by text and by hashed name, since either could be the one a
        // caller uses on the empty table.
        EXPECT_EQ(effects.Find(name), nullptr) << name;
        EXPECT_EQ(effects.Find(num::HashedName(name)), nullptr) << name;
    }
    // Index 0 is already past the end of an empty table, and the answer is null here as well.
    EXPECT_EQ(effects.GetByIndex(0), nullptr);

    // Later calls answer the same table and do not read again.
    testsupport::LogCapture::Clear();
    EXPECT_EQ(&HSTUpgradeEffectData::Instance(), &effects);
    // Another attempt at the missing file would log its path again, so a log without that name
    // shows that no read took place.
    EXPECT_EQ(Log().find("upgradeeffects"), std::string::npos) << Log();
}
