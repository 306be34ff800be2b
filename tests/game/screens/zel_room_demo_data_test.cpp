// The demo's metagame room in data/: three pieces for sale whose looks are layers of the room
// file, pictures that exist after a build, the overlay's widgets the state binds with texts every
// language has, and the radio's song in the sound map with a recipe to make it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/rules/zel_data.h"
#include "game/screens/zel_metagame_state.h"
#include "support/lua_rows.h"
#include "support/test_support.h"

// Named, so these helpers never meet another file's in a shared compile batch.
namespace zelroomdemodatatest {

using script::LuaObject;
using script::ScriptHelper;
using testsupport::LuaRows;
using testsupport::LuaString;

// Only the signature is checked: bytes 1 to 3 of the file must spell PNG, while byte 0, which is
// not a letter, is skipped. A missing file or one shorter than eight bytes fails the read and
// gives false. The name is relative to data/, so callers add a subfolder such as "img/"
// themselves.
bool RoomIsPng(const std::string& name)
{
    std::ifstream in(testsupport::SourceDir() + "/data/" + name, std::ios::binary);
    char header[8] = {};
    return in.read(header, sizeof(header)) && std::string(header + 1, 3) == "PNG";
}

class ZELDemoRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file system and the script helper are shared by the whole process, so what an
        // earlier test left is dropped before the data root is pointed at the demo's real files.
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        script::ScriptHelper::ResetForTests();
    }
    void TearDown() override
    {
        // Resetting again keeps the demo's data root from reaching the tests that run next.
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
    }

    testsupport::ScopedLogCapture log_;
};

TEST_F(ZELDemoRoomTest, EveryPieceForSaleHasItsLooksInTheRoomWithPictures)
{
    ZELMetagameData pieces;
    pieces.Load();
    // The count is exact: a piece added to the demo or taken from it needs a new number here.
    ASSERT_EQ(pieces.GetList().size(), 3u);
    const ZELMetagameInfo* radio = pieces.Find(ZELMetagameState::kMusicItem);
    ASSERT_NE(radio, nullptr);
    EXPECT_FALSE(radio->layerActive.empty());

    script::ScopedState state;
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), ZELMetagameState::kRoomFile));
    std::set<std::string> layers;
    for (const LuaObject& layer : LuaRows(ScriptHelper::GetGlobal(state.Get(), "Layers"))) {
        const std::string name = LuaString(layer, "Name");
        // insert reports false for a name already in the set, so two layers with one name fail
        // here.
        EXPECT_TRUE(layers.insert(name).second) << "twice: " << name;
        EXPECT_TRUE(RoomIsPng("img/" + LuaString(layer, "Image"))) << name;
    }
    int32_t total = 0;
    for (const ZELMetagameInfo* piece : pieces.GetList()) {
        // The hidden and revealed looks are required of each piece; the active look is checked
        // only where a piece names one.
        std::vector<std::string> looks = {piece->layerHidden, piece->layerRevealed};
        if (!piece->layerActive.empty()) looks.push_back(piece->layerActive);
        for (const std::string& look : looks) EXPECT_EQ(layers.count(look), 1u) << piece->name << " " << look;
        // With three pieces at 1 or more each and a limit of 4 on the sum, only one piece may cost
        // 2: 1 + 1 + 2 passes, 1 + 2 + 2 does not.
        EXPECT_GT(piece->price, 0) << piece->name;
        total += piece->price;
    }
    // One diamond comes with each event completed: the demo's pieces must be within reach.
    EXPECT_LE(total, 4);
}

TEST_F(ZELDemoRoomTest, TheOverlayHasTheWidgetsTheRoomBindsAndItsTextsAreKeysOfEveryLanguage)
{
    script::ScopedState state;
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), ZELMetagameState::kPanelFile));
    std::set<std::string> names;
    std::set<std::string> texts;
    // A std::function, because the lambda has to call itself for the children. It fills both sets
    // over the whole tree, so the checks below don't depend on how deep a widget sits.
    std::function<void(const LuaObject&)> walk = [&](const LuaObject& widget) {
        names.insert(LuaString(widget, "Name"));
        const std::string text = LuaString(widget, "Text");
        // A widget that says nothing about Localize counts as localized; its text is left out of
        // the key check only with Localize = false.
        if (!text.empty() && ScriptHelper::GetTableBool(widget, "Localize", true)) texts.insert(text);
        for (const char* key : {"MouseOff", "MouseOver", "MouseClick"}) {
            // Button pictures carry their full path below data/, unlike the room's layers, which
            // get "img/" put in front.
            const std::string image = LuaString(widget, key);
            if (!image.empty()) {
                EXPECT_TRUE(RoomIsPng(image)) << image;
            }
        }
        for (const LuaObject& child : LuaRows(widget.GetByName("Children"))) walk(child);
    };
    walk(ScriptHelper::GetGlobal(state.Get(), "Panel"));
    // The names come from the state's own constants, so renaming a widget in the panel file alone
    // fails here. A set holds each name once, so a duplicate widget would go unnoticed.
    for (const char* name : {ZELMetagameState::kPriceTag, ZELMetagameState::kDiamondsText,
                             ZELMetagameState::kDescFrame, ZELMetagameState::kBuyFrame, ZELMetagameState::kBackButton,
                             ZELMetagameState::kBuyButton, ZELMetagameState::kPriceText}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    for (const char* language : {"english", "german"}) {
        const std::set<std::string> keys = testsupport::DemoTextKeys(language);
        for (const std::string& text : texts) EXPECT_EQ(keys.count(text), 1u) << language << " lacks " << text;
        // The price prompt has a singular and a plural text.
        for (int32_t price : {1, 2}) {
            // This key is picked in code from the price, so it is checked apart from the texts
            // gathered in the panel.
            const std::string key = ZELMetagameState::NeedDiamondsText(price);
            EXPECT_EQ(keys.count(key), 1u) << language << " lacks " << key;
        }
    }
}

TEST_F(ZELDemoRoomTest, BothSongsOfTheRoomAreMusicWithARecipe)
{
    script::ScopedState state;
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "infos/soundmap.lua"));
    std::set<std::string> music;
    for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(state.Get(), "SoundMap"))) {
        // Only rows of type "music" are kept, so a song listed under another type counts as absent
        // below.
        if (LuaString(row, "Type") == "music") music.insert(LuaString(row, "Name"));
    }
    for (const char* song : {ZELMetagameState::kMusic, ZELMetagameState::kActiveMusic}) {
        EXPECT_EQ(music.count(song), 1u) << song;
        // The recipe is found by the song's exact name; only its presence is checked, not its
        // content.
        EXPECT_TRUE(std::filesystem::exists(testsupport::SourceDir() + "/tools/sounds/" + song + ".txt")) << song;
    }
}

} // namespace zelroomdemodatatest
