// The main menu's demo data in data/: every file reads through the data layer, names pictures
// the build drew into data/, skins of the theme, tips of the tips panel, widgets and panels
// that exist, texts of both languages, and event strings that run in a console-like state.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/str_man.h"
#include "core/vfs.h"
#include "support/lua_rows.h"
#include "support/test_support.h"

namespace {

using script::LuaObject;
using script::ScriptHelper;
using testsupport::LuaRows;
using testsupport::LuaString;

const char* const kMenuFile = "ui/main_menu.ui";
const char* const kTipsFile = "ui/tips.ui";
const char* const kSpritesFile = "ui_img/loadingsprites.lua";
const char* const kLanguages[] = {"english", "german"};

std::string DataPath(const std::string& name)
{
    return testsupport::SourceDir() + "/data/" + name;
}

bool DataFileExists(const std::string& name)
{
    return std::filesystem::is_regular_file(DataPath(name));
}

// Width and height from a PNG's header; zeros when the file is not a PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& name)
{
    std::ifstream in(DataPath(name), std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header))) return {0, 0};
    if (header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
    auto word = [&](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]);
    };
    return {word(16), word(20)};
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class UIDemoDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    }
    void TearDown() override { vfs::VFS::ResetForTests(); }

    // Runs a data file in the state; fails the test when it does not run.
    static void Run(const script::ScopedState& state, const std::string& file)
    {
        ASSERT_NE(state.Get(), nullptr);
        ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), file)) << file << "\n" << testsupport::LogCapture::Text();
    }

    // Every widget table of a panel file's tree, root first.
    static void Walk(const LuaObject& widget, const std::function<void(const LuaObject&)>& visit)
    {
        visit(widget);
        const LuaObject children = widget.GetByName("Children");
        if (children.IsTable()) {
            for (const LuaObject& child : LuaRows(children)) Walk(child, visit);
        }
    }

    static std::set<std::string> WidgetNames(const LuaObject& panel)
    {
        std::set<std::string> names;
        Walk(panel, [&](const LuaObject& widget) { names.insert(LuaString(widget, "Name")); });
        return names;
    }

    // An image name is a path under data/ or the name of a sprite of the sprites file, whose
    // picture (each language's, for a localised sprite) must then exist.
    void ExpectPicture(const std::string& name, const std::string& where)
    {
        SCOPED_TRACE(where + ": " + name);
        if (name.find('/') != std::string::npos) {
            EXPECT_TRUE(DataFileExists(name));
            return;
        }
        if (!sprites_) {
            sprites_ = std::make_unique<script::ScopedState>();
            Run(*sprites_, kSpritesFile);
        }
        const LuaObject all = ScriptHelper::GetGlobal(sprites_->Get(), "Sprites");
        for (const LuaObject& sprite : LuaRows(all)) {
            if (LuaString(sprite, "Name") != name) continue;
            const std::string image = LuaString(sprite, "ImageFile");
            if (sprite.GetByName("Localized").GetBoolean()) {
                for (const char* language : kLanguages)
                    EXPECT_TRUE(DataFileExists(std::string(language) + "/" + BaseName(image))) << language;
            } else {
                EXPECT_TRUE(DataFileExists(image)) << image;
            }
            return;
        }
        ADD_FAILURE() << "no sprite of that name in " << kSpritesFile;
    }

    testsupport::ScopedLogCapture log_;
    std::unique_ptr<script::ScopedState> sprites_;
};

TEST_F(UIDemoDataTest, EveryFileRunsAndHoldsItsTable)
{
    const std::pair<const char*, const char*> files[] = {
        {kMenuFile, "Panel"},          {kMenuFile, "System"},     {kTipsFile, "Panel"},
        {"ui/theme.lua", "Settings"}, {"ui/theme.lua", "Skin"}, {"infos/ui_layer.lua", "UILayer"},
        {"fonts/ui_localization.lua", "UILocalization"},          {"infos/ui_version.lua", "UIVersion"},
    };
    for (const auto& [file, table] : files) {
        SCOPED_TRACE(std::string(file) + " " + table);
        script::ScopedState state;
        Run(state, file);
        EXPECT_TRUE(ScriptHelper::GetGlobal(state.Get(), table).IsTable());
    }
    EXPECT_FALSE(testsupport::LogCapture::Contains("rror")) << testsupport::LogCapture::Text();
}

// Pictures named by the panels, the theme and the version table exist after a build.
TEST_F(UIDemoDataTest, EveryNamedPictureExists)
{
    for (const char* file : {kMenuFile, kTipsFile}) {
        script::ScopedState state;
        Run(state, file);
        Walk(ScriptHelper::GetGlobal(state.Get(), "Panel"), [&](const LuaObject& widget) {
            for (const char* key : {"MouseOff", "MouseOver", "MouseClick", "DisabledImg"}) {
                const std::string name = LuaString(widget, key);
                if (!name.empty()) ExpectPicture(name, std::string(file) + " " + LuaString(widget, "Name") + " " + key);
            }
        });
    }

    script::ScopedState theme;
    Run(theme, "ui/theme.lua");
    for (const LuaObject& skin : LuaRows(ScriptHelper::GetGlobal(theme.Get(), "Skin"))) {
        for (const char* state : {"MouseOff", "MouseOver", "MouseClick"}) {
            const LuaObject value = skin.GetByName(state);
            const std::string where = "skin " + LuaString(skin, "Name") + " " + state;
            if (value.IsString()) ExpectPicture(value.GetString(), where);
            if (!value.IsTable()) continue;
            for (const char* slice : {"TL", "TC", "TR", "CL", "CC", "CR", "BL", "BC", "BR"})
                ExpectPicture(LuaString(value, slice), where + " " + slice);
        }
    }

    script::ScopedState versions;
    Run(versions, "infos/ui_version.lua");
    for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(versions.Get(), "UIVersion"))) {
        for (const char* key : {"ImageOff", "ImageOver"}) {
            const std::string name = LuaString(row, key);
            if (!name.empty()) ExpectPicture(name, std::string("ui_version ") + LuaString(row, "Widget") + " " + key);
        }
    }
}

// The pictures have the shapes the data relies on: equal 16-pixel slices that make the
// frame's corner size, a 4 x 2 grid of square frames, a button size that textures must pad,
// and a badge that differs between the languages.
TEST_F(UIDemoDataTest, PicturesHaveTheirShapes)
{
    for (const char* slice : {"tl", "tc", "tr", "cl", "cc", "cr", "bl", "bc", "br"}) {
        EXPECT_EQ(PngSize(std::string("ui_img/frame_") + slice + ".png"), std::make_pair(16u, 16u)) << slice;
    }
    // Slices are windows onto different parts of the frame, not one part copied nine times.
    EXPECT_NE(testsupport::ReadText(DataPath("ui_img/frame_tl.png")), testsupport::ReadText(DataPath("ui_img/frame_cc.png")));
    EXPECT_NE(testsupport::ReadText(DataPath("ui_img/frame_tl.png")), testsupport::ReadText(DataPath("ui_img/frame_br.png")));

    const auto [gridWidth, gridHeight] = PngSize("ui_img/spinner_grid.png");
    EXPECT_EQ(gridWidth / 4, gridHeight / 2);
    EXPECT_GT(gridWidth, 0u);

    EXPECT_EQ(PngSize("ui_img/button_off.png"), std::make_pair(200u, 60u));
    EXPECT_EQ(PngSize("ui_img/button_over.png"), PngSize("ui_img/button_off.png"));
    EXPECT_EQ(PngSize("ui_img/button_click.png"), PngSize("ui_img/button_off.png"));

    EXPECT_EQ(PngSize("english/menu_badge.png"), PngSize("german/menu_badge.png"));
    EXPECT_NE(testsupport::ReadText(DataPath("english/menu_badge.png")),
              testsupport::ReadText(DataPath("german/menu_badge.png")));
    EXPECT_NE(PngSize("ui_img/cursor.png").first, 0u);
}

// Names between the files resolve: skins, tips, "Next" links, localisation and version rows,
// layers; and every localised text has a text in each language.
TEST_F(UIDemoDataTest, NamesAcrossTheFilesResolve)
{
    script::ScopedState menu;
    Run(menu, kMenuFile);
    const LuaObject panel = ScriptHelper::GetGlobal(menu.Get(), "Panel");
    script::ScopedState tips;
    Run(tips, kTipsFile);
    const LuaObject tipsPanel = ScriptHelper::GetGlobal(tips.Get(), "Panel");
    EXPECT_EQ(LuaString(tipsPanel, "Name"), "_TipsPanel");
    script::ScopedState theme;
    Run(theme, "ui/theme.lua");
    std::set<std::string> skins;
    for (const LuaObject& skin : LuaRows(ScriptHelper::GetGlobal(theme.Get(), "Skin"))) skins.insert(LuaString(skin, "Name"));

    const std::set<std::string> menuWidgets = WidgetNames(panel);
    const std::set<std::string> tipNames = WidgetNames(tipsPanel);
    std::set<std::string> textKeys;
    auto collect = [&](const LuaObject& widget) {
        const std::string name = LuaString(widget, "Name");
        const std::string skin = LuaString(widget, "SkinElement");
        if (!skin.empty()) { EXPECT_EQ(skins.count(skin), 1u) << name << " " << skin; }
        const std::string tip = LuaString(widget, "Tip");
        if (!tip.empty()) { EXPECT_EQ(tipNames.count(tip), 1u) << name << " " << tip; }
        const std::string next = LuaString(widget, "Next");
        if (!next.empty()) { EXPECT_EQ(menuWidgets.count(next), 1u) << name << " " << next; }
        const LuaObject localize = widget.GetByName("Localize");
        const bool localized = localize.IsNil() || localize.GetBoolean() || localize.GetInteger() != 0;
        if (localized && !LuaString(widget, "Text").empty()) textKeys.insert(LuaString(widget, "Text"));
    };
    Walk(panel, collect);
    Walk(tipsPanel, collect);

    // Play and the options button form one ring.
    std::vector<std::string> chain;
    std::map<std::string, std::string> nextOf;
    Walk(panel, [&](const LuaObject& widget) { nextOf[LuaString(widget, "Name")] = LuaString(widget, "Next"); });
    // Followed until it comes back to Play (or breaks off), a few steps at most.
    std::string at = "btn_play";
    do {
        chain.push_back(at);
        at = nextOf[at];
    } while (!at.empty() && at != "btn_play" && chain.size() < 10);
    chain.push_back(at);
    EXPECT_EQ(chain, (std::vector<std::string>{"btn_play", "btn_settings", "btn_play"}));

    script::ScopedState layers;
    Run(layers, "infos/ui_layer.lua");
    const std::set<std::string> layerNames = {"room", "game_ui", "game_overlay", "game_message", "menu", "menu_message", "system"};
    for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(layers.Get(), "UILayer"))) {
        EXPECT_EQ(LuaString(row, "Panel"), LuaString(panel, "Name"));
        EXPECT_EQ(layerNames.count(LuaString(row, "Layer")), 1u) << LuaString(row, "Layer");
    }

    script::ScopedState localization;
    Run(localization, "fonts/ui_localization.lua");
    for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(localization.Get(), "UILocalization"))) {
        EXPECT_EQ(menuWidgets.count(LuaString(row, "Name")), 1u) << LuaString(row, "Name");
        EXPECT_FALSE(LuaString(row, "Language").empty());
    }

    script::ScopedState versions;
    Run(versions, "infos/ui_version.lua");
    for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(versions.Get(), "UIVersion"))) {
        EXPECT_EQ(LuaString(row, "UIPanel"), LuaString(panel, "Name"));
        EXPECT_EQ(menuWidgets.count(LuaString(row, "Widget")), 1u) << LuaString(row, "Widget");
        if (!LuaString(row, "Text").empty()) textKeys.insert(LuaString(row, "Text"));
    }

    EXPECT_GE(textKeys.size(), 8u);
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        lang::StrMan::ResetForTests();
        lang::StrMan& table = lang::StrMan::GetInstance();
        ASSERT_TRUE(table.LoadLanguage(std::string("localization/") + language + ".bin"));
        for (const std::string& key : textKeys) EXPECT_FALSE(table.Lookup(key).empty()) << key;
    }
    lang::StrMan::ResetForTests();
}

// The event strings run in a state made like the console's: no libraries, the console's
// natives (recorded here) and scripts/console.lua. Play logs its own name; the console's Quit
// quits and NextLanguage walks the languages round.
std::vector<std::string> g_calls;

int Record(lua_State* L, const char* native)
{
    g_calls.push_back(std::string(native) + "(" + (lua_isstring(L, 1) ? lua_tostring(L, 1) : "") + ")");
    return 0;
}

TEST_F(UIDemoDataTest, EventStringsRunInTheConsole)
{
    script::ScopedState menu;
    Run(menu, kMenuFile);
    std::map<std::string, std::string> events;
    Walk(ScriptHelper::GetGlobal(menu.Get(), "Panel"), [&](const LuaObject& widget) {
        const std::string event = LuaString(widget, "lmb_release");
        if (!event.empty()) events[LuaString(widget, "Name")] = event;
    });
    ASSERT_EQ(events.size(), 1u);
    events["quit"] = "Quit()";
    events["language"] = "NextLanguage()";

    lua_State* console = ScriptHelper::NewState(false);
    ASSERT_NE(console, nullptr);
    lua_pushnil(console);
    lua_setglobal(console, "dofile");
    lua_register(console, "LOG", [](lua_State* L) { return Record(L, "LOG"); });
    lua_register(console, "Quit", [](lua_State* L) { return Record(L, "Quit"); });
    lua_register(console, "SetupLanguage", [](lua_State* L) { return Record(L, "SetupLanguage"); });
    EXPECT_TRUE(ScriptHelper::DoFile(console, "scripts/console.lua"));

    auto run = [&](const std::string& button) {
        g_calls.clear();
        const std::string& code = events[button];
        vfs::FileData chunk;
        chunk.name = button;
        chunk.Assign(code.data(), static_cast<uint32_t>(code.size()));
        EXPECT_TRUE(ScriptHelper::DoBlock(console, chunk)) << button << "\n" << testsupport::LogCapture::Text();
        return g_calls;
    };
    using Calls = std::vector<std::string>;
    EXPECT_EQ(run("btn_play"), Calls{"LOG(btn_play)"});
    EXPECT_EQ(run("quit"), Calls{"Quit()"});
    EXPECT_EQ(run("language"), Calls{"SetupLanguage(german)"});
    EXPECT_EQ(run("language"), Calls{"SetupLanguage(english)"});
    EXPECT_EQ(run("language"), Calls{"SetupLanguage(german)"});
    ScriptHelper::DestroyState(console);
}

} // namespace
