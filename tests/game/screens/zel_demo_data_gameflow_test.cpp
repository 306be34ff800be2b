// The game flow's demo data in data/: every file reads through the data layer or the panel
// loader, carries the widget, table and key names the screens bind, and names pictures,
// sprites, sounds, fonts, music and videos that exist after a build.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/rules/zel_audio_data.h"
#include "game/screens/zel_credit_state.h"
#include "gameflow/boot_loader.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/loading_assets.h"
#include "gameflow/loading_state.h"
#include "gameflow/screen_scale.h"
#include "gameflow/transition_manager.h"
#include "gameflow/ui_popup_animations.h"
#include "gameflow/ui_popup_manager.h"
#include "gameflow/ui_state.h"
#include "graphics/draw2d.h"
#include "support/lua_rows.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using script::LuaObject;
using script::ScriptHelper;
using testsupport::LuaRows;
using testsupport::LuaString;
namespace pw = gameflow::popup_widgets;

std::string GameflowDataPath(const std::string& name)
{
    return testsupport::SourceDir() + "/data/" + name;
}

bool GameflowDataExists(const std::string& name)
{
    return std::filesystem::is_regular_file(GameflowDataPath(name));
}

bool GameflowIsPng(const std::string& name)
{
    std::ifstream in(GameflowDataPath(name), std::ios::binary);
    char header[8] = {};
    return in.read(header, sizeof(header)) && std::string(header + 1, 3) == "PNG";
}

std::vector<std::string> GameflowStrings(const LuaObject& array)
{
    std::vector<std::string> out;
    for (const LuaObject& row : LuaRows(array)) out.push_back(row.IsString() ? row.GetString() : std::string());
    return out;
}

class ZELDemoDataGameflowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        script::ScriptHelper::ResetForTests();
    }
    void TearDown() override
    {
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
    }

    static void Run(const script::ScopedState& state, const std::string& file)
    {
        ASSERT_NE(state.Get(), nullptr);
        ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), file)) << file << "\n" << testsupport::LogCapture::Text();
    }

    // The sprite names of a sprites file, each checked for its picture.
    static std::set<std::string> SpriteNames(const std::string& file)
    {
        std::set<std::string> names;
        script::ScopedState state;
        Run(state, file);
        for (const LuaObject& sprite : LuaRows(ScriptHelper::GetGlobal(state.Get(), "Sprites"))) {
            names.insert(LuaString(sprite, "Name"));
            std::string image = LuaString(sprite, "ImageFile");
            // A localised sprite's picture lives in each language's folder.
            if (ScriptHelper::GetTableBool(sprite, "Localized", false)) {
                image = "english/" + std::filesystem::path(image).filename().string();
            }
            EXPECT_TRUE(GameflowDataExists(image)) << file << " " << image;
        }
        return names;
    }

    // The names of the demo sound bank.
    static std::set<std::string> BankNames()
    {
        std::set<std::string> names;
        script::ScopedState state;
        Run(state, "sounds/soundbank.lua");
        for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(state.Get(), "SoundBank"))) {
            names.insert(LuaString(row, "Name"));
        }
        return names;
    }

    testsupport::ScopedLogCapture log_;
};

// Panels load through the UI manager's loader, as the screens load them.
class ZELDemoPanelsTest : public ZELDemoDataGameflowTest {
protected:
    void SetUp() override
    {
        ZELDemoDataGameflowTest::SetUp();
        gfx::ResetForTests();
        manager_.ResetForTests();
    }
    void TearDown() override
    {
        manager_.ResetForTests();
        ZELDemoDataGameflowTest::TearDown();
    }

    ui::UIManager& manager_ = ui::UIManager::Instance();
};

// The game's credits state on the demo data: its panel and credits load, the lines roll from
// the first one, and the return widget goes back to the main menu behind a fade.
TEST_F(ZELDemoPanelsTest, TheGamesCreditsRollTheDemoCreditsAndReturnToTheMenu)
{
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.Reset();
    auto* credits = static_cast<ZELCreditState*>(
        flow.AddTransitionState(ZELCreditState::kStateName, new ZELCreditState(nullptr)));
    ASSERT_NE(credits, nullptr);
    ASSERT_NE(flow.AddTransitionState(ZELCreditState::GetReturnStateName(), new gameflow::UIState(nullptr)), nullptr);
    flow.JumpToState(ZELCreditState::kStateName);
    ASSERT_EQ(flow.GetCurrentState(), credits);

    EXPECT_EQ(credits->GetDataFile(), "scripts/credits.lua");
    ASSERT_GE(credits->GetSlots().size(), 4u);
    ASSERT_FALSE(credits->GetLines().empty());
    EXPECT_EQ(credits->GetSlots()[0].widget->GetText(), credits->GetLines()[0].text);
    EXPECT_EQ(credits->GetLines()[0].kind, gameflow::CreditState::LINE_BIG_HEADER);
    EXPECT_FALSE(credits->GetCreditMusic().empty());
    ASSERT_NE(credits->GetReturnWidget(), nullptr);
    credits->Update(0.5f);

    credits->GetReturnWidget()->FireEvent(14);
    EXPECT_EQ(flow.GetTransitionManager().GetTargetState(), "menu");
    flow.GetTransitionManager().ClearRunning();
    flow.Reset();
}

TEST_F(ZELDemoPanelsTest, PanelsLoadWithTheWidgetsTheScreensBind)
{
    struct PanelCase {
        const char* file;
        const char* panelName;  // popups are named after their panel
        std::vector<std::string> widgets;
    };
    const PanelCase cases[] = {
        {gameflow::kLoadingPanelFile,
         "loading",
         {gameflow::kLoadingProgressWidget, gameflow::kLoadingWheelWidget, gameflow::kLoadingDisclaimerWidget}},
        {gameflow::kBootVideoSplashPanel, "video_splash", {gameflow::kBootSkipButton}},
        {gameflow::CreditState::kPanelFile,
         "credits",
         {"ReturnWidget", "TimePlayed", "Credits0", "Credits1", "Credits2", "Credits3"}},
        {"ui/yesno.ui",
         pw::kYesNoPanel,
         {pw::kYesWidget, pw::kNoWidget, pw::kYesNoText, pw::kYesNoHeading, pw::kYesLabel, pw::kNoLabel,
          pw::kCloseButton}},
        {"ui/prompt.ui",
         pw::kPromptPanel,
         {pw::kPromptHeading, pw::kPromptText, pw::kPromptButton, pw::kPromptButtonLabel, pw::kCloseButton}},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.file);
        ui::UIWidget* panel = manager_.AddPanel(c.file);
        ASSERT_NE(panel, nullptr) << testsupport::LogCapture::Text();
        EXPECT_EQ(panel->GetName(), c.panelName);
        for (const std::string& name : c.widgets) EXPECT_NE(panel->FindChild(name), nullptr) << name;
    }
    EXPECT_FALSE(testsupport::LogCapture::Contains("rror")) << testsupport::LogCapture::Text();
    // The game keeps no play time: the credits show no placeholder "00:00" for one.
    ui::UIWidget* credits = manager_.FindPanel("credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_FALSE(credits->FindChild("TimePlayed")->IsVisible());
}

// The keys reach the one button of the screens that have only one: each is linked to itself.
TEST_F(ZELDemoPanelsTest, TheVideosAndTheMinigamesSkipButtonsTakeTheKeys)
{
    const std::pair<const char*, const char*> buttons[] = {
        {"ui/video.ui", "skip_btn"}, {"ui/video_splash.ui", "skip_btn"}, {"ui/minigame.ui", "btn_skip"}};
    for (const auto& [file, name] : buttons) {
        SCOPED_TRACE(file);
        ui::UIWidget* panel = manager_.AddPanel(file);
        ASSERT_NE(panel, nullptr);
        ui::UIWidget* button = panel->FindChild(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetNext(), name);
    }
}

// The progress bar is a progress widget, the button labels sit inside their buttons, and the
// credits' slots are numbered without a gap, so every one of them rolls.
TEST_F(ZELDemoPanelsTest, WidgetsHaveTheKindsAndPlacesTheCodeExpects)
{
    ui::UIWidget* loading = manager_.AddPanel(gameflow::kLoadingPanelFile);
    ASSERT_NE(loading, nullptr);
    EXPECT_NE(loading->FindProgress(gameflow::kLoadingProgressWidget), nullptr);

    ui::UIWidget* yesno = manager_.AddPanel("ui/yesno.ui");
    ASSERT_NE(yesno, nullptr);
    for (const char* button : {pw::kYesWidget, pw::kNoWidget}) {
        ui::UIWidget* widget = yesno->FindChild(button);
        ASSERT_NE(widget, nullptr);
        EXPECT_NE(widget->FindChild(std::string(button) + pw::kLabelSuffix), nullptr) << button;
    }
    ui::UIWidget* prompt = manager_.AddPanel("ui/prompt.ui");
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt->FindChild(pw::kPromptButton), nullptr);
    EXPECT_NE(prompt->FindChild(pw::kPromptButton)->FindChild(pw::kPromptButtonLabel), nullptr);

    ui::UIWidget* credits = manager_.AddPanel("ui/credits.ui");
    ASSERT_NE(credits, nullptr);
    int32_t slots = 0;
    while (credits->FindChildFormat("Credits%i", slots) != nullptr) ++slots;
    int32_t named = 0;
    std::function<void(ui::UIWidget*)> count = [&](ui::UIWidget* widget) {
        if (widget->GetName().rfind("Credits", 0) == 0) ++named;
        std::vector<ui::UIWidget*> children;
        widget->CollectChildren(children, false);
        for (ui::UIWidget* child : children) count(child);
    };
    count(credits);
    EXPECT_GE(slots, 4);
    EXPECT_EQ(slots, named);
}

TEST_F(ZELDemoDataGameflowTest, PanelPicturesExist)
{
    for (const char* file : {"ui/loading.ui", "ui/video_splash.ui", "ui/credits.ui", "ui/yesno.ui", "ui/prompt.ui"}) {
        script::ScopedState state;
        Run(state, file);
        std::function<void(const LuaObject&)> walk = [&](const LuaObject& widget) {
            for (const char* key : {"MouseOff", "MouseOver", "MouseClick", "ProgressEmpty", "ProgressFull"}) {
                const std::string image = LuaString(widget, key);
                if (!image.empty()) {
                    EXPECT_TRUE(GameflowIsPng(image)) << file << " " << key << " " << image;
                }
            }
            for (const LuaObject& child : LuaRows(widget.GetByName("Children"))) walk(child);
        };
        walk(ScriptHelper::GetGlobal(state.Get(), "Panel"));
    }
    EXPECT_TRUE(GameflowIsPng("ui_img/fade_bg.png"));
}

// Every entry loads (none dropped) and is named after its size, so that the command line can
// ask for a size by an entry's name; the chooser finds the exact size among them.
TEST_F(ZELDemoDataGameflowTest, ResolutionEntriesLoadAndAreNamedForTheirSizes)
{
    script::ScopedState state;
    Run(state, gameflow::ScreenResolutionData::kFileName);
    const std::vector<LuaObject> rows =
        LuaRows(ScriptHelper::GetGlobal(state.Get(), gameflow::ScreenResolutionData::kTableName));
    gameflow::ScreenResolutionData table;
    ASSERT_TRUE(table.LoadFile(gameflow::ScreenResolutionData::kFileName));
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(table.GetEntries().size(), rows.size());
    for (const gameflow::ScreenResolutionInfo* entry : table.GetEntries()) {
        EXPECT_GT(entry->width, 0);
        EXPECT_GT(entry->height, 0);
        EXPECT_EQ(entry->name.GetName(), std::to_string(entry->width) + "x" + std::to_string(entry->height));
        EXPECT_EQ(table.Find(entry->name.GetName()), entry) << "named twice: " << entry->name.GetName();
    }
    const gameflow::ScreenResolutionInfo* best = table.FindBestResolution(1366, 768, num::HashedNameList());
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->name.GetName(), "1366x768");
}

// The asset list gives records of files that exist (sprite sets, skins) and a script folder
// entry that parses to a folder inside the data.
TEST_F(ZELDemoDataGameflowTest, AssetListGivesRecordsOfFilesThatExist)
{
    gameflow::LoadingAssetList records;
    ASSERT_TRUE(gameflow::LoadAssetListFile(records, gameflow::kLoadingSpriteList, nullptr, nullptr, false));
    int32_t perKind[gameflow::LoadingAssetRecord::KIND_COUNT] = {};
    for (const gameflow::LoadingAssetRecord& record : records) {
        SCOPED_TRACE(record.name);
        ASSERT_GE(record.kind, 0);
        ASSERT_LT(record.kind, gameflow::LoadingAssetRecord::KIND_COUNT);
        ++perKind[record.kind];
        switch (record.kind) {
        case gameflow::LoadingAssetRecord::KIND_SPRITES:
            SpriteNames(record.name);
            break;
        case gameflow::LoadingAssetRecord::KIND_SKINS:
        case gameflow::LoadingAssetRecord::KIND_SPRITE_BIN:
            EXPECT_TRUE(GameflowDataExists(record.name));
            break;
        case gameflow::LoadingAssetRecord::KIND_SCRIPTS: {
            std::string folder, extension;
            ASSERT_TRUE(gameflow::ParseScriptsEntry(record.name, folder, extension));
            EXPECT_TRUE(std::filesystem::is_directory(GameflowDataPath(folder)));
            EXPECT_EQ(extension, "lua");
            break;
        }
        default:
            ADD_FAILURE() << "kind " << record.kind << " is not in the demo list";
        }
    }
    EXPECT_GE(perKind[gameflow::LoadingAssetRecord::KIND_SPRITES], 1);
    EXPECT_EQ(perKind[gameflow::LoadingAssetRecord::KIND_SKINS], 1);
    // No sprite cache: reading one would replace the sprites the files above loaded.
    EXPECT_EQ(perKind[gameflow::LoadingAssetRecord::KIND_SPRITE_BIN], 0);
    EXPECT_EQ(perKind[gameflow::LoadingAssetRecord::KIND_SCRIPTS], 1);
    EXPECT_FALSE(testsupport::LogCapture::Contains("rror")) << testsupport::LogCapture::Text();
}

// The splash: a picture page with fades and a sound of the bank, its picture a sprite of
// distro/sprites.lua; then the intro video as a theora page.
TEST_F(ZELDemoDataGameflowTest, SplashPagesNameWhatTheyShow)
{
    const std::set<std::string> distroSprites = SpriteNames(gameflow::kLoadingDistroSprites);
    const std::set<std::string> bank = BankNames();
    gameflow::BootLoader splash(true, true);
    ASSERT_TRUE(splash.Load("distro/distro.lua"));
    ASSERT_EQ(splash.GetPageCount(), 2u);

    const gameflow::BootPageInfo* picture = splash.GetPageInfo(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->type, gameflow::kBootKindSprite);
    EXPECT_EQ(distroSprites.count(picture->image), 1u) << picture->image;
    EXPECT_EQ(bank.count(picture->sound), 1u) << picture->sound;
    EXPECT_GT(picture->fadeInTime, 0.0f);
    EXPECT_GT(picture->fadeOutTime, 0.0f);

    const gameflow::BootPageInfo* video = splash.GetPageInfo(1);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->type, gameflow::kBootKindTheora);
    EXPECT_EQ(video->image, "video/intro.ogv");
    EXPECT_TRUE(GameflowDataExists(video->image));
    EXPECT_TRUE(video->allowSkip);
}

// Both keys the popups play name lists of animations defined in the file, each a list of
// step tables; their sounds are in the bank.
TEST_F(ZELDemoDataGameflowTest, PopupAnimationKeysResolveToSteps)
{
    const std::set<std::string> bank = BankNames();
    script::ScopedState state;
    Run(state, gameflow::UIPopupAnimations::kFileName);
    lua_State* L = state.Get();
    for (const char* key : {gameflow::UIPopupAnimations::kShowKey, gameflow::UIPopupAnimations::kHideKey}) {
        const std::vector<std::string> names = GameflowStrings(ScriptHelper::GetGlobal(L, key));
        EXPECT_FALSE(names.empty()) << key;
        for (const std::string& name : names) {
            const std::vector<LuaObject> steps = LuaRows(ScriptHelper::GetGlobal(L, name));
            EXPECT_FALSE(steps.empty()) << name;
            for (const LuaObject& step : steps) {
                ASSERT_TRUE(step.IsTable()) << name;
                EXPECT_GT(ScriptHelper::GetTableFloat(step, "Duration", 1.0f), 0.0f) << name;
                const std::string sound = LuaString(step, "Audio");
                if (!sound.empty()) {
                    EXPECT_EQ(bank.count(sound), 1u) << name << " " << sound;
                }
            }
        }
    }
}

// Both header kinds and a version-tagged line; styles in fonts of the font file; music the
// game's sound map knows.
TEST_F(ZELDemoDataGameflowTest, CreditsCarryHeadersTagsStylesAndMusic)
{
    script::ScopedState state;
    Run(state, "scripts/credits.lua");
    lua_State* L = state.Get();
    bool big = false, small = false, tagged = false;
    for (const std::string& line : GameflowStrings(ScriptHelper::GetGlobal(L, "CREDITS"))) {
        big = big || (!line.empty() && line[0] == '#');
        small = small || (!line.empty() && line[0] == '*');
        tagged = tagged || (line.find('[') != std::string::npos && line.back() == ']');
    }
    EXPECT_TRUE(big);
    EXPECT_TRUE(small);
    EXPECT_TRUE(tagged);

    script::ScopedState fontFile;
    Run(fontFile, "fonts/fonts.lua");
    std::set<std::string> fonts;
    const LuaObject english = ScriptHelper::GetGlobal(fontFile.Get(), "FONTS").GetByName("english");
    for (const LuaObject& font : LuaRows(english)) fonts.insert(LuaString(font, "Name"));
    const LuaObject styles = ScriptHelper::GetGlobal(L, "FONTS");
    for (const char* style : {"BigHeader", "SmallHeader", "Default"}) {
        const LuaObject table = styles.GetByName(style);
        ASSERT_TRUE(table.IsTable()) << style;
        EXPECT_EQ(fonts.count(LuaString(table, "Font")), 1u) << style;
    }

    const std::string music = LuaString(ScriptHelper::GetGlobal(L, "AUDIO"), "Music");
    ZELAudioData map;
    EXPECT_GE(map.FindMusic(music), 0) << music;
    EXPECT_TRUE(GameflowDataExists("music/" + music + ".ogg"));
}

// The two sounds the screens play by name are in the bank and were synthesised.
TEST_F(ZELDemoDataGameflowTest, ScreenSoundsAreInTheBank)
{
    script::ScopedState state;
    Run(state, "sounds/soundbank.lua");
    for (const char* sound : {"screen_transition", "button_rollover"}) {
        bool found = false;
        for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(state.Get(), "SoundBank"))) {
            if (LuaString(row, "Name") != sound) continue;
            found = true;
            EXPECT_TRUE(GameflowDataExists(LuaString(row, "Filename"))) << sound;
        }
        EXPECT_TRUE(found) << sound;
    }
}

// The credits' music over the game's sound map: the credits play their own track, and leaving
// them by the return widget brings the menu's track back.
class ZELCreditMusicTest : public ZELDemoPanelsTest {
protected:
    void SetUp() override
    {
        ZELDemoPanelsTest::SetUp();
        audio::AudioManager::ResetForTests();
        ASSERT_TRUE(Sound().Load(new ZELAudioData, true, false));
        Sound().StartMusic(true);
        ASSERT_EQ(Track(), "main_theme");
        flow.Reset();
        credits = static_cast<ZELCreditState*>(
            flow.AddTransitionState(ZELCreditState::kStateName, new ZELCreditState(nullptr)));
        ASSERT_NE(credits, nullptr);
        ASSERT_NE(flow.AddTransitionState(ZELCreditState::GetReturnStateName(), new gameflow::UIState(nullptr)),
                  nullptr);
    }
    void TearDown() override
    {
        flow.GetTransitionManager().ClearRunning();
        flow.Reset();
        audio::AudioManager::ResetForTests();
        ZELDemoPanelsTest::TearDown();
    }

    static audio::AudioManager& Sound() { return audio::AudioManager::GetInstance(); }
    static std::string Track()
    {
        audio::AudioData* soundMap = Sound().GetSoundMap();
        return soundMap ? soundMap->GetMusicName(Sound().GetCurrentTrack()) : std::string();
    }
    std::string LastMusicFile() const
    {
        std::string file;
        for (const auto& call : backEnd->calls) {
            if (call.op == "music" || call.op == "music_faded") file = call.name;
        }
        return file;
    }

    testsupport::ScopedRecordingAudio backEnd;
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    ZELCreditState* credits = nullptr;
};

TEST_F(ZELCreditMusicTest, LeavingTheCreditsBringsTheMenuMusicBack)
{
    // Twice: the second visit finds the menu's track current again.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        flow.JumpToState(ZELCreditState::kStateName);
        ASSERT_EQ(flow.GetCurrentState(), credits);
        ASSERT_FALSE(credits->GetCreditMusic().empty());
        EXPECT_EQ(Track(), credits->GetCreditMusic());
        EXPECT_EQ(LastMusicFile(), "music/" + credits->GetCreditMusic() + ".ogg");
        credits->Update(0.5f);

        ASSERT_NE(credits->GetReturnWidget(), nullptr);
        credits->GetReturnWidget()->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        const std::string target = flow.GetTransitionManager().GetTargetState();
        EXPECT_EQ(target, ZELCreditState::GetReturnStateName());
        // The switch at the end of the transition.
        flow.GetTransitionManager().ClearRunning();
        flow.JumpToState(target);
        ASSERT_NE(flow.GetCurrentState(), credits);
        EXPECT_EQ(Track(), "main_theme");
        EXPECT_EQ(LastMusicFile(), "music/main_theme.ogg");
        EXPECT_TRUE(Sound().IsMusicPlaying());
    }
}

} // namespace
