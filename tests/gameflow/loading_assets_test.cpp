// Asset lists and "Scripts" entries, read from files in a temporary data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "gameflow/loading_assets.h"
#include "support/test_support.h"

namespace {

using gameflow::LoadingAssetList;
using gameflow::LoadingAssetRecord;

class AssetListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file system and the script helper are shared by the whole process. The reset comes
        // before the data root is set, so that it cannot undo the new root.
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        script::ScriptHelper::ResetForTests();
    }
    // Resets both again, so a later test does not go on reading from this test's folder.
    void TearDown() override
    {
        vfs::VFS::ResetForTests();
        script::ScriptHelper::ResetForTests();
    }
    void Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = data_.File(name);
        // The folder part of a name such as "infos/spritelist.lua" has to exist before the file
        // can be written.
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteText(path.string(), text);
    }
    // Writes to the same file name on each call, so a test can read several lists one after the
    // other. No filter is given. The result is checked with EXPECT because the ASSERT macros
    // cannot be used in a function that returns a value.
    LoadingAssetList Read(const std::string& text, bool extra = false)
    {
        Write("infos/spritelist.lua", text);
        LoadingAssetList list;
        EXPECT_TRUE(gameflow::LoadAssetListFile(list, "infos/spritelist.lua", nullptr, nullptr, extra));
        return list;
    }

    testsupport::TempDir data_;
};

TEST_F(AssetListTest, EveryTableGivesItsRecordsInKindOrder)
{
    // The tables stand in mixed order to show that the kind, not the position in the file, sorts
    // the records. Some entries have to vanish: the empty names in Masks and Skins, the number 7,
    // and SpritesBonus, since extra is false here.
    const LoadingAssetList list = Read(R"(
        SoftbodyCache = { LoadAll = false, "sb/one.lua" }
        Masks = { LoadAll = false, "hud", "" }
        Particles = { "sparks.p2d" }
        Scripts = { "ai[*.lua]" }
        SpriteBin = { "cache/sprites.bin" }
        Bipeds = { }
        Skins = { "ui/skin.lua", 7, "" }
        Sprites = { "a/sprites.lua", "b/sprites.lua" }
        SpritesBonus = { "bonus/sprites.lua" }
    )");
    const LoadingAssetList expected = {
        {"a/sprites.lua", LoadingAssetRecord::KIND_SPRITES},
        {"b/sprites.lua", LoadingAssetRecord::KIND_SPRITES},
        {"ui/skin.lua", LoadingAssetRecord::KIND_SKINS},
        {"", LoadingAssetRecord::KIND_BIPEDS},
        {"cache/sprites.bin", LoadingAssetRecord::KIND_SPRITE_BIN},
        {"ai[*.lua]", LoadingAssetRecord::KIND_SCRIPTS},
        {"sparks.p2d", LoadingAssetRecord::KIND_PARTICLES},
        {"hud", LoadingAssetRecord::KIND_MASKS},
        {"sb/one.lua", LoadingAssetRecord::KIND_SOFTBODY_CACHE},
    };
    EXPECT_EQ(list, expected);
}

TEST_F(AssetListTest, TablesWithoutKeysTakeTheirDefaults)
{
    struct Case {
        const char* text;
        LoadingAssetList expected;
    };
    // A default record appears when its table exists and its switch is not the boolean false. The
    // string 'no' is not false, so Masks still gives "_all". A table that is absent, or a value
    // that is not a table such as Bipeds = 1, gives nothing. In the last case Sprites is a plain
    // string and the skin sits under the key x instead of in the list part, so both are skipped.
    const Case cases[] = {
        {"Masks = {}", {{"_all", LoadingAssetRecord::KIND_MASKS}}},
        {"Masks = { LoadAll = false }", {}},
        {"Masks = { LoadAll = 'no' }", {{"_all", LoadingAssetRecord::KIND_MASKS}}},
        {"SoftbodyCache = {}", {{"_default", LoadingAssetRecord::KIND_SOFTBODY_CACHE}}},
        {"SoftbodyCache = { LoadAll = false }", {}},
        {"Bipeds = {}", {{"", LoadingAssetRecord::KIND_BIPEDS}}},
        {"Bipeds = { LoadMegaPak = false }", {}},
        {"Bipeds = 1", {}},
        {"", {}},
        {"Sprites = 'a.lua' Skins = { x = 'ui/skin.lua' }", {}},
    };
    for (const Case& c : cases) {
        // The list text goes into the failure message, which is the quickest way to tell the cases
        // apart.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(c.text), c.expected);
    }
}

TEST_F(AssetListTest, BonusSpritesOnlyWithExtraAndNamesAreTakenOnce)
{
    // Names are compared without regard to case and the first spelling is kept. "A/SPRITES.LUA"
    // repeats the first entry, and "b/Sprites.lua" repeats one from the other table, so the bonus
    // table adds a single new name.
    const std::string text = R"(
        Sprites = { "a/sprites.lua", "A/SPRITES.LUA", "b/sprites.lua" }
        SpritesBonus = { "b/Sprites.lua", "bonus/sprites.lua" }
    )";
    // The kind 0 is KIND_SPRITES; bonus sprites get the same kind as ordinary ones.
    const LoadingAssetList plain = {{"a/sprites.lua", 0}, {"b/sprites.lua", 0}};
    const LoadingAssetList extra = {{"a/sprites.lua", 0}, {"b/sprites.lua", 0}, {"bonus/sprites.lua", 0}};
    EXPECT_EQ(Read(text, false), plain);
    EXPECT_EQ(Read(text, true), extra);
}

TEST_F(AssetListTest, EveryListTakesARepeatedNameOnce)
{
    // A slow skin listed many times would otherwise run, and cost its time, once per listing.
    std::string skins = "Skins = { 'ui/slow.lua', ";
    // Adds twenty more listings in alternating spelling to the first one, 21 in all, which must
    // come down to one record.
    for (int i = 0; i < 20; ++i) skins += (i % 2 ? "'UI/Slow.lua', " : "'ui/slow.lua', ");
    skins += "'ui/other.lua' }";
    // The other kinds follow the same rule: "hud" and "HUD" are one mask, and a repeated script or
    // particle entry is one record.
    const LoadingAssetList list = Read(skins + R"(
        Scripts = { "ai[*.lua]", "ai[*.lua]" }
        Particles = { "sparks.p2d", "sparks.p2d" }
        Masks = { LoadAll = false, "hud", "HUD" }
        Bipeds = { LoadMegaPak = false }
    )");
    const LoadingAssetList expected = {
        {"ui/slow.lua", LoadingAssetRecord::KIND_SKINS},
        {"ui/other.lua", LoadingAssetRecord::KIND_SKINS},
        {"ai[*.lua]", LoadingAssetRecord::KIND_SCRIPTS},
        {"sparks.p2d", LoadingAssetRecord::KIND_PARTICLES},
        {"hud", LoadingAssetRecord::KIND_MASKS},
    };
    EXPECT_EQ(list, expected);
}

TEST_F(AssetListTest, FoundSpriteFilesComeFromTheDataFolderSortedAndNamedOnce)
{
    // The files are written out of order, and the folder "empty" has no sprites.lua, so it must
    // not appear in the result.
    Write("zeta/sprites.lua", "Sprites = {}");
    Write("Alpha/sprites.lua", "Sprites = {}");
    Write("beta/sprites.lua", "Sprites = {}");
    Write("empty/other.lua", "x = 1");
    // Files found by the search come first, then those named in the table. "BETA/Sprites.lua" is
    // the found beta file again and keeps the spelling on disk. "named/sprites.lua" does not
    // exist, yet it is listed: a named file is not looked up at this point.
    const LoadingAssetList list = Read(R"(
        Config = { FindSprites = true }
        Sprites = { "BETA/Sprites.lua", "named/sprites.lua", "named/sprites.lua" }
    )");
    const LoadingAssetList expected = {
        {"Alpha/sprites.lua", 0}, {"beta/sprites.lua", 0}, {"zeta/sprites.lua", 0}, {"named/sprites.lua", 0}};
    EXPECT_EQ(list, expected);

    // Without the switch nothing is searched for.
    EXPECT_EQ(Read("Sprites = { 'named/sprites.lua' }"), (LoadingAssetList{{"named/sprites.lua", 0}}));
}

TEST_F(AssetListTest, TheFilterSeesEveryRecordWithItsArgument)
{
    Write("infos/spritelist.lua", R"(
        Sprites = { "a/sprites.lua" }
        Skins = { "ui/skin.lua" }
        Bipeds = {}
        Masks = {}
    )");
    struct Seen {
        std::vector<std::pair<std::string, int32_t>> records;
    } seen;
    // The lambda captures nothing and reaches its records through the argument pointer, which the
    // loader hands back unchanged on each call.
    auto refuseSkins = [](const std::string& name, int32_t kind, void* argument) {
        static_cast<Seen*>(argument)->records.emplace_back(name, kind);
        // False refuses the record. It is noted before the answer, so refused ones are seen too.
        return kind != LoadingAssetRecord::KIND_SKINS;
    };
    LoadingAssetList list;
    ASSERT_TRUE(gameflow::LoadAssetListFile(list, "infos/spritelist.lua", refuseSkins, &seen, false));
    // The default records, the biped entry with its empty name and the "_all" masks, pass through
    // the filter like named ones.
    const std::vector<std::pair<std::string, int32_t>> asked = {
        {"a/sprites.lua", 0}, {"ui/skin.lua", 1}, {"", 2}, {"_all", 6}};
    EXPECT_EQ(seen.records, asked);
    EXPECT_EQ(list, (LoadingAssetList{{"a/sprites.lua", 0}, {"", 2}, {"_all", 6}}));
}

TEST_F(AssetListTest, AListThatCannotRunAddsNothingAndSaysSo)
{
    testsupport::ScopedLogCapture log;
    // The closing brace is left out, so the script fails to compile and none of its table may
    // reach the list.
    Write("infos/broken.lua", "Sprites = { 'a.lua' ");
    // Starts with one record to show that a failed load neither clears the caller's list nor adds
    // to it.
    LoadingAssetList list = {{"kept", 0}};
    EXPECT_FALSE(gameflow::LoadAssetListFile(list, "infos/broken.lua", nullptr, nullptr, false));
    EXPECT_FALSE(gameflow::LoadAssetListFile(list, "infos/missing.lua", nullptr, nullptr, false));
    EXPECT_EQ(list, (LoadingAssetList{{"kept", 0}}));
    EXPECT_TRUE(log.Contains("Error loading script infos/broken.lua"));
    EXPECT_TRUE(log.Contains("Error loading script infos/missing.lua"));
}

TEST(ScriptsEntryTest, FolderAndExtensionFromEachForm)
{
    // One entry with the two outputs expected from it; both are empty when the entry is not
    // accepted.
    struct Case {
        const char* entry;
        bool ok;
        const char* folder;
        const char* extension;
        const char* log;  // expected log text, or null
    };
    // Two forms are accepted: a folder with a pattern in brackets, and a folder and an extension
    // split by one slash or backslash. Stars and the dot before the extension are dropped, so
    // "[**.lua]" gives "lua", while a lone "*" stays. One leading slash is ignored, which is why
    // "/ai" fails in the same way as "ai". "a/b/lua" has one separator too many for the second
    // form.
    const Case cases[] = {
        {"ai[*.lua]", true, "ai", "lua", nullptr},
        {"/ai[.luac]", true, "ai", "luac", nullptr},
        {"ai/lua", true, "ai", "lua", nullptr},
        {"ai\\lua", true, "ai", "lua", nullptr},
        {"scripts/ai[**.lua]", true, "scripts/ai", "lua", nullptr},
        {"ai[*]", true, "ai", "*", nullptr},
        {"ai", false, "", "", "Failed to load spritelist Scripts entry 'ai' !!"},
        {"ai[]", false, "", "", "Failed to load spritelist Scripts entry 'ai[]' !!"},
        {"[lua]", false, "", "", "Failed to load spritelist Scripts entry '[lua]' !!"},
        {"a/b/lua", false, "", "", "Failed to load spritelist Scripts entry 'a/b/lua' !!"},
        {"/ai", false, "", "", "Failed to load spritelist Scripts entry '/ai' !!"},
        // Data names never leave the data folder.
        {"../secret[lua]", false, "", "", "Refused spritelist Scripts entry '../secret[lua]'"},
        {"ai/../../x[lua]", false, "", "", "Refused spritelist Scripts entry"},
        {"//etc[lua]", false, "", "", "Refused spritelist Scripts entry '//etc[lua]'"},
        {"/[lua]", false, "", "", "Refused spritelist Scripts entry '/[lua]'"},
        {"C:/games[lua]", false, "", "", "Refused spritelist Scripts entry"},
        {"ai[../lua]", false, "", "", "Refused spritelist Scripts entry"},
        {"..\\lua", false, "", "", "Refused spritelist Scripts entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        testsupport::ScopedLogCapture log;
        // Filled beforehand, so that a failing parse which leaves its outputs untouched is
        // noticed.
        std::string folder = "stale";
        std::string extension = "stale";
        EXPECT_EQ(gameflow::ParseScriptsEntry(c.entry, folder, extension), c.ok);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(extension, c.extension);
        // A null text means that the case makes no claim about the log. The others are searched
        // for as part of the log, so a shortened message is enough.
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        }
    }
}

} // namespace
