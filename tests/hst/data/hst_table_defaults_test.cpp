// Every key of the scenery, event, upgrade-effect, interface and cutscene tables takes its
// default in an entry that holds only "Name"; and every table names its registry file.
#include "hst/data/hst_cutscene_tables.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_upgrade_tables.h"

#include "hst_table_fixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace hst;
using hsttest::ReadField;
using hsttest::Str;

namespace {

// Checks the default of each listed record field and the file and Lua table names of the table
// classes, both driven by rows instead of one test per class. The registry rows tell the first
// test which files to write, each with a single entry that has only a name. The default rows then
// load a table each, turn one field into text through Str and compare it with the expected text.
// The second test compares the constants of the classes with the same registry rows. A table class
// therefore needs a registry row before its default rows can find a record.
class HSTTableDefaultsTest : public hsttest::TableTest {};

// One field of one record class with the text its default must give. Comparing text lets numbers,
// flags, names, lists and pointers share one row type.
struct DefaultRow {
    // The record and key texts serve only to label a failure; the macro makes them from the same
    // tokens that select the field, so label and field cannot drift apart.
    const char* record;
    const char* key;
    const char* expected;
    // Loads a new table on each call and returns the field as text, so no row depends on a table
    // another row has loaded. The data file must be written before the call; if the entry is not
    // found, the result is "<no record>", which matches no expected text here.
    std::function<std::string()> read;
};

// The record of the entry { Name = "only" } (help pages need a page number: "only_001").
#define DEFAULT_ROW(Table, Record, Key, Expected)                                                         \
    DefaultRow                                                                                            \
    {                                                                                                     \
        #Record, #Key, Expected, [] {                                                                     \
            return ReadField<Table>(std::is_same_v<Table, HSTHelpData> ? "only_001" : "only",             \
                                    [](const Record& info) { return Str(info.Key); });                    \
        }                                                                                                 \
    }

// Builds the rows on the first call and returns the same list afterwards. Building them loads
// nothing, because the loading sits inside each row's read function.
const std::vector<DefaultRow>& DefaultRows()
{
    // Expected texts follow the Str overloads: "#-1" is an empty name with hash -1, "#-1[]" a
    // named value with such a name and an empty value, "{}" an empty name or value list, "size 0"
    // an empty vector and "null" a null pointer. Floats are streamed, so 1.0f gives "1" and not
    // "1.000000". A name with hash -1 but some text would give "#-1:" and that text, and so fail.
    static const std::vector<DefaultRow> rows = {
        // scenery
        DEFAULT_ROW(HSTTileData, HSTTileInfo, Name, "only"),
        DEFAULT_ROW(HSTTileData, HSTTileInfo, Sprite, ""),
        DEFAULT_ROW(HSTTileData, HSTTileInfo, WalkCost, "1"),
        DEFAULT_ROW(HSTTileData, HSTTileInfo, Logic, "#-1[]"),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, Name, "only"),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, Sprite, ""),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, VAnim, ""),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, Cutscene, ""),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, OGV, ""),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, SortOffset, "0"),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, Scale, "1"),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, IsFlipped, "false"),
        DEFAULT_ROW(HSTDecoData, HSTDecoInfo, ShadowSprite, ""),
        DEFAULT_ROW(HSTRenderGroupData, HSTRenderGroupInfo, Name, "only"),
        DEFAULT_ROW(HSTRenderGroupData, HSTRenderGroupInfo, BaseObject, "#-1"),
        DEFAULT_ROW(HSTRenderGroupData, HSTRenderGroupInfo, ChildObjects, "{}"),
        // events
        DEFAULT_ROW(HSTEventData, HSTEventInfo, Name, "only"),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, GoalText, ""),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, InternalLogic, "#-1[]"),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, GoalParts, "1"),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, EventPropMapFile, ""),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, PartialScoreValue, "5"),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, CompletionScoreValue, "50"),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, CompletionAction, "#-1"),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, EventActions, "{}"),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, Icon, ""),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, ProgressProps, "{}"),
        DEFAULT_ROW(HSTEventData, HSTEventInfo, PropsPersist, "false"),
        DEFAULT_ROW(HSTEventActionData, HSTEventActionInfo, Name, "only"),
        DEFAULT_ROW(HSTEventActionData, HSTEventActionInfo, Trigger, "#-1[]"),
        DEFAULT_ROW(HSTEventActionData, HSTEventActionInfo, Conditions, "{}"),
        DEFAULT_ROW(HSTEventActionData, HSTEventActionInfo, Steps, "size 0"),
        // upgrades
        DEFAULT_ROW(HSTUpgradeEffectData, HSTUpgradeEffectInfo, Name, "only"),
        DEFAULT_ROW(HSTUpgradeEffectData, HSTUpgradeEffectInfo, AffectsWho, "{}"),
        DEFAULT_ROW(HSTUpgradeEffectData, HSTUpgradeEffectInfo, AffectsWhere, "#-1"),
        DEFAULT_ROW(HSTUpgradeEffectData, HSTUpgradeEffectInfo, AffectsWhat, "#-1"),
        DEFAULT_ROW(HSTUpgradeEffectData, HSTUpgradeEffectInfo, AffectsHow, ""),
        // interface and map
        DEFAULT_ROW(HSTHelpData, HSTHelpInfo, Name, "only_001"),
        DEFAULT_ROW(HSTHelpData, HSTHelpInfo, Text, ""),
        DEFAULT_ROW(HSTHelpData, HSTHelpInfo, Image, ""),
        DEFAULT_ROW(HSTHelpData, HSTHelpInfo, Prev, "null"),
        DEFAULT_ROW(HSTHelpData, HSTHelpInfo, Next, "null"),
        DEFAULT_ROW(HSTTutorialPopupData, HSTTutorialPopupInfo, Name, "only"),
        DEFAULT_ROW(HSTTutorialPopupData, HSTTutorialPopupInfo, DialogStyle, "tipbubble"),
        DEFAULT_ROW(HSTTutorialPopupData, HSTTutorialPopupInfo, PromptTitle, ""),
        DEFAULT_ROW(HSTTutorialPopupData, HSTTutorialPopupInfo, PromptText, ""),
        DEFAULT_ROW(HSTTutorialPopupData, HSTTutorialPopupInfo, AttentionObj, "#-1"),
        DEFAULT_ROW(HSTTutorialPopupData, HSTTutorialPopupInfo, HasOKButton, "true"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, Name, "only"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, SpriteSet, ""),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, HasTipPoint, "false"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, TextFont, "smallfont"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, HeadingFont, "smallfont"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, HasHeading, "false"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, HeadingScale, "1"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, TextScale, "1"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, HeadingOffsetY, "0"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, TextOffsetX, "0"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, TextOffsetY, "0"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, TextOffsetBottomY, "0"),
        DEFAULT_ROW(HSTDialogStyleData, HSTDialogStyleInfo, Stretch, "true"),
        DEFAULT_ROW(HSTWhoswhoData, HSTWhoswhoInfo, Name, "only"),
        DEFAULT_ROW(HSTWhoswhoData, HSTWhoswhoInfo, BioText, ""),
        DEFAULT_ROW(HSTWhoswhoData, HSTWhoswhoInfo, CharName, ""),
        DEFAULT_ROW(HSTOurStoriesData, HSTOurStoriesInfo, Name, "only"),
        DEFAULT_ROW(HSTOurStoriesData, HSTOurStoriesInfo, Description, ""),
        DEFAULT_ROW(HSTOurStoriesData, HSTOurStoriesInfo, Icon, ""),
        DEFAULT_ROW(HSTOurStoriesData, HSTOurStoriesInfo, GameID, ""),
        DEFAULT_ROW(HSTAchievementData, HSTAchievementInfo, Name, "only"),
        DEFAULT_ROW(HSTAchievementData, HSTAchievementInfo, SpriteLayerComplete, ""),
        DEFAULT_ROW(HSTAchievementData, HSTAchievementInfo, SpriteLayerIncomplete, ""),
        DEFAULT_ROW(HSTLogicScriptData, HSTLogicScriptInfo, Name, "only"),
        DEFAULT_ROW(HSTLogicScriptData, HSTLogicScriptInfo, ActionSet, ""),
        // cutscenes
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, Name, "only"),
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, Next, "#-1"),
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, Music, ""),
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, Text, ""),
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, TriggerLogic, "#-1[]"),
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, Prop, "#-1"),
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, PropActions, ""),
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, OnSkip, "#-1"),
        DEFAULT_ROW(HSTCutsceneData, HSTCutsceneInfo, ActorLines, "size 0"),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, Name, "only"),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, Level, "#-1"),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, Logic, "{}"),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, Qualifiers, "{}"),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, TriggerCutscene, ""),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, TriggerVideo, ""),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, DisableTriggers, "{}"),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, ShouldResetActors, "true"),
        DEFAULT_ROW(HSTCutsceneTriggerData, HSTCutsceneTriggerInfo, ShouldHideProps, "true"),
    };
    return rows;
}

// Pairs the names a table class declares with the names it is expected to have, written out
// separately.
struct RegistryRow {
    const char* table;
    // Taken from the class itself, and used only by the test that compares the names.
    const char* file;
    const char* luaTable;
    // Literal from the row, also used as the path when the default test writes its files. The data
    // thus lies where the registry says, whatever the class declares.
    const char* expectedFile;
    const char* expectedLuaTable;
};

// Fills the first three fields from the class and the last two from the literals; taking both
// sides from the class would compare each constant with itself.
#define REGISTRY_ROW(Table, File, LuaTable) RegistryRow{#Table, Table::kFile, Table::kTable, File, LuaTable}

// Holds one row for each table class that appears in DefaultRows. A class added there but not here
// would have no file written for it, and its rows would read "<no record>".
const RegistryRow kRegistry[] = {
    REGISTRY_ROW(HSTAchievementData, "infos/achievementdisplay.lua", "AchievementDisplay"),
    REGISTRY_ROW(HSTCutsceneData, "infos/cutscenes.lua", "Cutscenes"),
    REGISTRY_ROW(HSTCutsceneTriggerData, "infos/cutscene_triggers.lua", "CutsceneTriggers"),
    REGISTRY_ROW(HSTDecoData, "infos/decos.lua", "Decos"),
    REGISTRY_ROW(HSTDialogStyleData, "infos/dialogstyles.lua", "DialogStyles"),
    REGISTRY_ROW(HSTEventActionData, "infos/eventactions.lua", "EventActions"),
    REGISTRY_ROW(HSTEventData, "infos/events.lua", "Events"),
    REGISTRY_ROW(HSTHelpData, "infos/help.lua", "Help"),
    REGISTRY_ROW(HSTLogicScriptData, "infos/logicscript.lua", "LogicScript"),
    REGISTRY_ROW(HSTOurStoriesData, "infos/ourstories.lua", "OurStories"),
    REGISTRY_ROW(HSTRenderGroupData, "infos/rendergroups.lua", "RenderGroups"),
    REGISTRY_ROW(HSTTileData, "infos/tiles.lua", "Tiles"),
    REGISTRY_ROW(HSTTutorialPopupData, "infos/tutorialtips.lua", "TutorialTips"),
    REGISTRY_ROW(HSTUpgradeEffectData, "infos/upgradeeffects.lua", "UpgradeEffects"),
    REGISTRY_ROW(HSTWhoswhoData, "infos/whoswho.lua", "Whoswho"),
};

} // namespace

// Leaves out every key but the name, then expects both the right defaults and a log without
// complaints.
TEST_F(HSTTableDefaultsTest, EveryKeyTakesItsDefaultInAnEntryWithOnlyAName)
{
    // All files are written before the first row is read, since each read loads its table from
    // disk.
    for (const RegistryRow& row : kRegistry) {
        // The help entry needs the page number in its name, and DEFAULT_ROW looks it up under the
        // same "only_001"; the two places must change together. Wrapping the class name in a
        // string makes the comparison go by characters, not by pointer.
        const char* name = std::string(row.table) == "HSTHelpData" ? "only_001" : "only";
        // For HSTTileData this writes infos/tiles.lua with the text Tiles = { { Name = "only" } }.
        WriteData(row.expectedFile, std::string(row.expectedLuaTable) + " = { { Name = \"" + name + "\" } }");
    }
    for (const DefaultRow& row : DefaultRows()) {
        // A mismatch does not stop the loop, so one run reports every wrong default, each labelled
        // like HSTTileInfo.WalkCost.
        EXPECT_EQ(row.read(), row.expected) << row.record << "." << row.key;
    }
    // Comes after the loop so that it covers the loads of all rows: a missing key must take its
    // default without a line at the bad data, error or warning level.
    EXPECT_FALSE(LoggedTrouble()) << Log();
}

// Needs no data files and loads nothing; it compares constants only. WriteAndLoad writes to
// whatever path the class declares, so tests built on it cannot notice a changed file name, while
// the literals here do.
TEST_F(HSTTableDefaultsTest, EveryTableNamesItsRegistryFileAndLuaTable)
{
    for (const RegistryRow& row : kRegistry) {
        // Compares the characters, since equal texts may lie at different addresses.
        EXPECT_STREQ(row.file, row.expectedFile) << row.table;
        EXPECT_STREQ(row.luaTable, row.expectedLuaTable) << row.table;
    }
}
