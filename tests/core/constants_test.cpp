/*
 * Checks how named constants from infos/constants.lua are loaded and looked up, and that the data
 * shipped with the game defines the expected keys. The fixture points the virtual file system at
 * an empty temporary folder. A test then writes its own Lua file there or switches the root to the
 * source tree. Loading happens on the first Get after ScriptConstants is reset, so the file and
 * the root must be in place before that call. The constants, the script helper, the file system
 * and the log capture are shared by the process, so TearDown resets them between tests.
 */
#include "core/constants.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using script::ScriptConstants;

namespace {

// A reference to the capture's own text, not a copy: clearing it here empties what the capture has
// gathered so far.
std::string& g_constantsLog = testsupport::LogCapture::Text();

class ConstantsTest : public ::testing::Test {
protected:
    // The log capture starts first so that it covers the later steps. The constants are reset
    // last, leaving nothing loaded when the test body begins.
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        ScriptConstants::ResetForTests();
    }
    void TearDown() override
    {
        ScriptConstants::ResetForTests();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }
    // Makes the infos folder when it is not there yet, so it can be called again within one test
    // to replace the file.
    void WriteConstants(const std::string& text)
    {
        std::filesystem::create_directories(dir.File("infos"));
        testsupport::WriteText(dir.File("infos/constants.lua"), text);
    }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(ConstantsTest, LookupRulesAndDefaults)
{
    // Eight of these entries are kept. NO_VALUE has neither Data nor ValueStr, "twice" repeats
    // TWICE in another case, and the rest of the dropped ones have an empty, missing or numeric
    // name or are no table at all.
    WriteConstants(R"(
Constants =
{
    { Name = "MINIGAME_START_DELAY", Data = 0.25 },
    { Name = "NO_VALUE" },
    { Name = "ZERO_DATA", Data = 0 },
    { Name = "TEXT_ONLY", ValueStr = "hello" },
    { Name = "EMPTY_TEXT", ValueStr = "" },
    { Name = "TWICE", Data = 1 },
    { Name = "twice", Data = 2 },
    { Name = "", Data = 5 },
    { Data = 6 },
    "not a table",
    { Name = "WRONG_KIND", Data = "3" },
    { Name = 12, Data = 4 },
    { Name = "COLOR", Data = 0xFF00FF },
    { Name = "AFTER_JUNK", Data = -8.5 },
}
)");
    // The default passed below is 7, a number that no entry holds, so a result of 7 means "no such
    // constant". TEXT_ONLY and WRONG_KIND give 0 instead: the entry exists but has no numeric
    // Data.
    struct Case { const char* name; float expected; };
    for (const Case& c : {Case{"minigame_start_delay", 0.25f}, {"MINIGAME_START_DELAY", 0.25f}, {"NO_VALUE", 7},
                          {"ZERO_DATA", 0}, {"TEXT_ONLY", 0}, {"EMPTY_TEXT", 0}, {"TWICE", 1}, {"WRONG_KIND", 0},
                          {"12", 7}, {"COLOR", 16711935.0f}, {"AFTER_JUNK", -8.5f}, {"UNKNOWN", 7}}) {
        EXPECT_FLOAT_EQ(ScriptConstants::Get(c.name, 7.0f), c.expected) << c.name;
    }
    const ScriptConstants::ValueSet* text = ScriptConstants::GetInstance().Find("text_only");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->value, "hello");
    EXPECT_EQ(ScriptConstants::GetInstance().GetCount(), 8u);
}

TEST_F(ConstantsTest, MissingOrBrokenFilesLeaveEveryDefault)
{
    // Bounds the endless loop in the table below, which would otherwise hang the test.
    script::ScriptHelper::SetInstructionLimit(100000);
    // The third row assigns a complete table before its failing statement, and A must still be
    // absent. The last two rows run without a load error but provide no usable Constants table.
    struct Case { const char* text; bool logsLoadError; };
    for (const Case& c : {Case{nullptr, true}, {"Constants = { { Name = 'A', Data = 1 }", true},
                          {"Constants = { { Name = 'A', Data = 1 } } string.rep('x', 10)", true},
                          {"while true do end", true}, {"Other = { { Name = 'A', Data = 1 } }", false},
                          {"Constants = 5", false}}) {
        std::filesystem::remove(dir.File("infos/constants.lua"));
        if (c.text) WriteConstants(c.text);
        ScriptConstants::ResetForTests();
        // Cleared after the reset and before Get, so the search below sees only the messages of
        // this row's load.
        g_constantsLog.clear();
        // A would be 1 if any part of a broken file were kept; 3 shows the default came back.
        EXPECT_FLOAT_EQ(ScriptConstants::Get("A", 3.0f), 3.0f) << (c.text ? c.text : "(no file)");
        EXPECT_EQ(g_constantsLog.find("Unable to load Script from infos/constants.lua!") != std::string::npos, c.logsLoadError)
            << (c.text ? c.text : "(no file)");
    }
}

TEST_F(ConstantsTest, ShippedFileDefinesTheKeysTheGameAsksFor)
{
    // Replaces the temporary root before the first lookup, so the load reads the shipped file.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    struct Case { const char* name; float expected; };
    for (const Case& c : {Case{"MINIGAME_START_DELAY", 0.1f}, {"CASH_REWARD_1STAR", 100}, {"CASH_REWARD_2STAR", 200},
                          {"CASH_REWARD_3STAR", 300}, {"DIFFICULTY_NORMAL_STARTING_PATIENCE", 0.79f},
                          {"DIFFICULTY_EASY_SCALE_SPAWNINTERVAL", 0.8f}, {"DIFFICULTY_NORMAL_SCALE_SPAWNINTERVAL", 1},
                          {"DIFFICULTY_HARD_SCALE_SPAWNINTERVAL", 1.2f}, {"DIFFICULTY_EASY_SCALE_PATIENCE", 1.2f},
                          {"DIFFICULTY_NORMAL_SCALE_PATIENCE", 1}, {"DIFFICULTY_HARD_SCALE_PATIENCE", 0.8f},
                          {"ORDER_IN_A_ROW_BONUS", 10}, {"QUICK_DELIVERY_BONUS", 15}, {"QUICK_DELIVERY_TIME", 8},
                          {"PREFERRED_ITEM_BONUS", 12}, {"FULL_ORDER_BONUS", 5}, {"CASHIER_COMBO_BONUS", 10},
                          {"FIREPLACE_AURA_SCORE", 1.1f}, {"FIREPLACE_AURA_PATIENCE", 0.9f}, {"MAP_NUM_TILES_X", 3},
                          {"MAP_NUM_TILES_Y", 3}, {"MAP_TILE_SIZE", 512}, {"MAP_PLAYER_ANIM_SCALE", 1},
                          {"MAP_PLAYER_ANIM_YOFFSET", 0}}) {
        // No expected value is -99, so a key missing from the file fails here under its own name.
        EXPECT_FLOAT_EQ(ScriptConstants::Get(c.name, -99.0f), c.expected) << c.name;
    }
    // Colours are 0xAARRGGBB: each must carry an opaque alpha byte, or its text draws invisible.
    for (const char* colour : {"STAR_MARQUEE_COLOR", "TEXT_COLOR_ORDER_SCORE", "TEXT_COLOR_ORDER_SCORE_OUTLINE", "TEXT_COLOR_QUICK",
                               "TEXT_COLOR_QUICK_OUTLINE", "COMBO_TEXT_COLOR_IN_A_ROW",
                               "COMBO_TEXT_COLOR_IN_A_ROW_OUTLINE", "COMBO_TEXT_COLOR_PREFERRED_ITEM",
                               "COMBO_TEXT_COLOR_PREFERRED_ITEM_OUTLINE", "COMBO_TEXT_COLOR_FULL_ORDER",
                               "COMBO_TEXT_COLOR_FULL_ORDER_OUTLINE", "COMBO_TEXT_COLOR_MULTIPLE_PAY",
                               "COMBO_TEXT_COLOR_MULTIPLE_PAY_OUTLINE"}) {
        // A missing colour gives -99 and fails the lower bound too. 0xFF000000 is 4278190080,
        // which a float holds exactly, so that bound needs no tolerance.
        const double value = ScriptConstants::Get(colour, -99.0f);
        EXPECT_GE(value, static_cast<double>(0xFF000000u)) << colour;
        // 0xFFFFFFFF itself may round up to 2^32 on the way.
        EXPECT_LE(value, 4294967296.0) << colour;
    }
}
