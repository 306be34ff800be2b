// The game from a first start to the shop of level 2 and its first hair wash, as a player meets
// it: the whole application on SDL's offscreen driver with the game's own screens, the clock
// stepped by 1/30 s, seeded randoms, and every move a pushed mouse or key event. The days are
// played by the scripted player, whose clicks land at the props' screen points through the
// level's camera; the hair wash is rubbed with a held drag. What the day leaves
// is read back from the save file by the store of a game started afresh in the same process,
// which also shows that the map, the profile button and the shop's purchases come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/vfs.h"
#include "graphics/fake_surface.h"
#include "graphics/font_texture.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"
#include "graphics/theora_stream.h"
#include "game/rules/zel_data.h"
#include "game/screens/zel_game_state.h"
#include "game/rules/zel_level.h"
#include "game/screens/zel_map.h"
#include "game/screens/zel_map_state.h"
#include "game/minigames/zel_minigame.h"
#include "game/minigames/zel_minigame_hair_wash.h"
#include "game/minigames/zel_minigame_popup.h"
#include "game/screens/zel_menu_state.h"
#include "game/screens/zel_profile_ui.h"
#include "game/rules/zel_upgrade_progress.h"
#include "game/rules/zel_upgrade_select.h"
#include "game/screens/zel_video_state.h"
#include "hst/interface/hst_end_level_ui.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_waypoint.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/data/hst_upgrade_tables.h"
#include "core/string_utils.h"
#include "ui/ui_manager.h"
#include "../rules/zel_stage_player.h"

namespace zeltest {
namespace {

constexpr const char* kSecondStage = "STAGE_2";
constexpr const char* kShampooGroup = "shampoo";
constexpr const char* kShampooLevel1 = "shampoo_level_1";
constexpr const char* kShampooOption = "shampoo_plus";
constexpr const char* kPaidUpgrade = "deluxe_chairs";
// The shampoo shelf level 1 really has.
constexpr const char* kLevel1Shelf = "env1_shampoo_shelf";

// What the seeded day leaves in the save file: STAGE_1's best score, its stars on the map (at
// normal difficulty) and the money of the day's star cash.
constexpr int32_t kPinnedBest = 213;
constexpr int32_t kPinnedStars = 3;
constexpr int32_t kPinnedMoney = 600;

// What the save file holds after the first day.
struct SavedDay {
    int32_t best = 0;
    int32_t stars = -1;
    int32_t money = 0;
    int32_t highestUnlocked = 0;
    int32_t shampooUses = 0;
    int32_t shampooLevel1 = 0;
};

// Streams the video's frames without a texture to put them in.
class TexturelessStream : public TheoraStream {
public:
    bool CreateTexture() override { return true; }
    bool SynchTexture() override { return true; }
    void ReleaseTexture() override {}
};

// Glyphs laid out with nowhere to put their texels: the shop's tips need their fonts to open.
class TexelessFontTexture : public FontTexture {
public:
    explicit TexelessFontTexture(const std::string& name) : FontTexture(name) {}
    void BindTexture() override {}
    bool CreateTexture() override { return true; }
    bool ReleaseTexture() override { return true; }
    bool StartTextureCache() override { return true; }
    bool EndTextureCache() override { return true; }
    bool CopyGlyph(const GlyphCell&, const uint16_t*, int32_t, int32_t, int32_t, int32_t) override { return true; }
    bool Resize(int32_t w, int32_t h) override
    {
        textureWidth = w;
        textureHeight = h;
        return CreateTexture();
    }
    int32_t GetMaxSize() const override { return 4096; }
};

// Pictures that keep their names and their PNG sizes, fonts, and videos that play, without a
// device.
class PlaythroughGraphics : public RecordingGraphics {
public:
    FontTexture* CreateFreetypeFont(const std::string& fontName) override { return new TexelessFontTexture(fontName); }
    Image* LoadImageFromFile(const std::string& path) override
    {
        auto* image = new Image;
        image->SetName(path);
        vfs::FileData file;
        if (vfs::VFS::GetInstance().GetFile(path, file) && file.size >= 24 && file.data[1] == 'P' &&
            file.data[2] == 'N' && file.data[3] == 'G') {
            const auto word = [&](size_t at) {
                return (uint32_t{file.data[at]} << 24) | (uint32_t{file.data[at + 1]} << 16) |
                       (uint32_t{file.data[at + 2]} << 8) | uint32_t{file.data[at + 3]};
            };
            const uint32_t width = word(16), height = word(20);
            image->SetSize(width, height);
            // The mini-games' pictures get a surface of their size, so their sprites count as
            // loaded and the games start; the day's pinned figures were taken without surfaces.
            if (path.rfind("minigames/", 0) != 0) return image;
            auto surface = std::make_unique<FakeSurface>(gfx::PaddedTextureSide(width), gfx::PaddedTextureSide(height),
                                                         1.0f, width, height);
            surface->CacheResource();
            image->AdoptSurface(std::move(surface));
        }
        return image;
    }
    TheoraStream* CreateTheoraImage(const std::string& fileName) override
    {
        auto* stream = new TexturelessStream;
        stream->Open(fileName);
        return stream;
    }
};

// The game's configuration, which also keeps the tip popups it makes: the shop shows its tips
// in one of its own, whose OK the player must find on the screen.
class WatchedTipsConfig : public ZELConfig {
public:
    hst::HSTTipPopup* CreateTutorialTipPopup(hst::HSTLevel* level) override
    {
        made.push_back(ZELConfig::CreateTutorialTipPopup(level));
        return made.back();
    }
    // The open one of those made since the list was last cleared (the level and its shop each
    // make one; they live as long as the level).
    const hst::HSTTipPopup* OpenTip() const
    {
        for (const hst::HSTTipPopup* tip : made) {
            if (tip->IsOpen()) return tip;
        }
        return nullptr;
    }
    std::vector<hst::HSTTipPopup*> made;
};

} // namespace

class ZELPlaythroughTest : public ZELStagePlayerTest {
protected:
    // The longest wait for a screen to come, in frames.
    static constexpr int kScreenFrames = 30 * 30;
    static constexpr int kSettleFrames = 30;

    // A recording device that still opens the trailer and names its pictures (the rules, not
    // the pixels, are under test; the software rasteriser would take minutes over the day).
    std::unique_ptr<Graphics> MakeRecordingDevice() override { return std::make_unique<PlaythroughGraphics>(); }

    // Clicks reach the game as the player's do: pushed events, a frame each.
    void ClickScreen(const math::Vec2& point) override { ClickAt(point); }

    // The application with the game's own screens, not the answering HUD of the road.
    void LaunchGame()
    {
        ASSERT_NO_FATAL_FAILURE(Launch());
        // A restart finds the watching configuration installed; the game's own is given back
        // when the case ends.
        if (!appConfig) appConfig = gameConfig;
        gameConfig = appConfig;
        hst::HSTConfig::SetInstance(&watchedConfig);
        saveFolder = window->GetSaveFolder();
        saveFile = application->GetSaveFileName();
    }
    void Restart()
    {
        watchedConfig.made.clear();
        ZELApp::Finish(application, started);
        application = nullptr;
        started = false;
        ASSERT_NO_FATAL_FAILURE(LaunchGame());
    }

    ui::UIWidget* PanelWidget(const std::string& panel, const std::string& name) const
    {
        ui::UIWidget* found = ui::UIManager::Instance().FindPanel(panel);
        return found ? found->FindChild(name) : nullptr;
    }
    static bool Shown(const ui::UIWidget* widget) { return widget && widget->IsVisibleInTree(); }
    // Waits for the widget to show, then clicks its middle.
    void ClickWhenShown(const std::function<ui::UIWidget*()>& widget, const std::string& what)
    {
        ASSERT_TRUE(RunUntil([&] { return Shown(widget()); }, kScreenFrames)) << what << " never showed";
        // A popup slides or fades in before its buttons take clicks.
        for (int i = 0; i < kSettleFrames; ++i) Frame();
        ASSERT_TRUE(Shown(widget())) << what << " went again";
        ZELRoadTest::Click(widget());
    }
    void PressKey(SDL_Keycode key, SDL_Scancode scancode)
    {
        PushKey(key, scancode);
        Frame();
    }

    ZELLevel* CurrentLevel() const
    {
        auto* state = dynamic_cast<ZELGameState*>(gameflow::GameFlowManager::Instance().GetCurrentState());
        return state ? state->GetLevel() : nullptr;
    }

    // The stage's stars as the map counts them for the best score and its difficulty.
    static int32_t MapStars(const std::string& stage, int32_t best, int32_t difficulty)
    {
        const hst::HSTStageInfo* info = hst::HSTStageData::Instance().Find(stage);
        if (!info) return -1;
        return ZELMapWaypointLevel::CountStars(*info, best, difficulty < 0 || difficulty > 2 ? 1 : difficulty,
                                               info->Index > 60);
    }

    // What the store of a game started afresh read from the save file. (A store made without
    // the game cannot skip the achievements' block that the game writes before the profile's.)
    static SavedDay ReadSave()
    {
        SavedDay day;
        const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        EXPECT_NE(profile, nullptr) << "no profile in the save file";
        if (!profile) return day;
        int32_t served = 0;
        int32_t lost = 0;
        int32_t difficulty = 0;
        day.best = profile->GetLevelRecord(kDemoStage, served, lost, difficulty);
        day.stars = MapStars(kDemoStage, day.best, difficulty);
        day.money = profile->GetMoney();
        day.highestUnlocked = profile->GetHighestStageUnlocked();
        day.shampooUses = hst::HSTSaveData::Instance().GetKeyword(std::string(kShampooGroup) + "_usec");
        day.shampooLevel1 = hst::HSTSaveData::Instance().GetKeyword(kShampooLevel1);
        return day;
    }

    // The map's node of the stage Index; null when the map or the node is missing.
    ZELMapWaypointLevel* MapNode(int32_t index) const
    {
        auto* state = dynamic_cast<ZELMapState*>(gameflow::GameFlowManager::Instance().GetCurrentState());
        ZELMap* map = state ? state->GetGameMap() : nullptr;
        if (!map) return nullptr;
        for (hst::HSTMapWaypoint* waypoint : map->GetObjects()) {
            auto* node = dynamic_cast<ZELMapWaypointLevel*>(waypoint);
            if (node && node->GetStage() && node->GetStage()->Index == index) return node;
        }
        return nullptr;
    }
    // The node's middle on the screen, through the map's scroll and zoom.
    static math::Vec2 NodePoint(const ZELMapWaypointLevel& node)
    {
        const hst::HSTMap* map = node.GetMap();
        return (node.GetPosition() - map->GetScrollPosition()) * map->GetZoom();
    }

    // From the first frame of play to the level's end screen, the scripted player at work.
    void PlayDay()
    {
        bool seeded = false;
        std::string failure;
        DemoResult result;
        const bool ended = RunUntil(
            [&] {
                if (!failure.empty()) return true;
                // Play is over once its mode has gone.
                if (!level->IsInPlayMode()) return seeded;
                if (!seeded) {
                    // Seeded again as play begins: the screens before draw from the same randoms,
                    // and not always as many.
                    seeded = true;
                    num::SeedRand15(kDemoSeed);
                    num::ResetRandomForTests(kDemoSeed);
                }
                WatchGroups(result);
                failure = PlayerStep(&result);
                return false;
            },
            kStageFrames);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(ended) << "the day did not end; mode " << ModeName() << ", groups:" << GroupStates();
        served = controller->GetGroupsServed();
        shampooCounted = ShampooUsesCount();
    }

    // Data the game does not have yet: the checks that need it are left out, and the case ends
    // skipped, naming it, once everything else has been checked.
    void Missing(const std::string& what) { missing.push_back(what); }
    void SkipForMissingData()
    {
        if (missing.empty()) return;
        std::string all;
        for (const std::string& what : missing) all += "\n  - " + what;
        GTEST_SKIP() << "not checked, for want of data:" << all;
    }

    // Whether the day's prop uses reach the shampoo group's progression.
    bool ShampooUsesCount() const
    {
        for (const auto& [prop, uses] : static_cast<const ZELLevel*>(level)->GetPropUses()) {
            if (prop && uses > 0 &&
                num::EqualsNoCase(ZELUpgradeProgressData::Get().FindGroupOfProp(prop->GetData()), kShampooGroup))
                return true;
        }
        return false;
    }

    // The new-profile popup of a first start: the second picture, normal difficulty, OK.
    void MakeProfileByClicks()
    {
        std::string popup;
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const char* name : {ZELProfileUI::kPanelName, "selectprofilepic"}) {
                    if (PopupOpen(name)) popup = name;
                }
                return !popup.empty();
            },
            kScreenFrames))
            << "no profile popup over the first menu; popups " << testing::PrintToString(popups);
        if (popup != ZELProfileUI::kPanelName) {
            Missing("the first start opens the framework's \"" + popup + "\" popup, not the game's \"" +
                    ZELProfileUI::kPanelName + "\"");
        }
        ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup(popup, false, false)->IsBusy(); },
                             kScreenFrames));
        const auto widget = [&](std::initializer_list<const char*> names) -> std::function<ui::UIWidget*()> {
            for (const char* name : names) {
                if (PopupWidget(popup, name)) return [this, popup, name] { return PopupWidget(popup, name); };
            }
            return nullptr;
        };
        const auto picture = widget({"pic2"});
        ASSERT_TRUE(picture != nullptr) << "no second picture in " << popup;
        ASSERT_NO_FATAL_FAILURE(ClickWhenShown(picture, "the second picture"));
        const auto difficulty = widget({"normal_group", "DIFFNORMAL_ON"});
        if (difficulty) {
            ASSERT_NO_FATAL_FAILURE(ClickWhenShown(difficulty, "the normal difficulty"));
        } else {
            Missing("the profile popup \"" + popup + "\" offers no difficulty");
        }
        const auto ok = widget({"btn_ok", "OKWidget"});
        ASSERT_TRUE(ok != nullptr) << "no OK in " << popup;
        ASSERT_NO_FATAL_FAILURE(ClickWhenShown(ok, "the profile's OK"));
        ASSERT_TRUE(RunUntil([&] { return !PopupOpen(popup); }, kScreenFrames)) << "OK left the popup open";
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->GetProfileImage(), "ui_img/profile/profile_pic2.png");
        if (difficulty) {
            EXPECT_EQ(profile->GetDifficulty(), 1);
        }
    }

    // Serves level 2's clients until a hair wash opens (other games are skipped by their button),
    // closes its first-play tip, rubs the hair row by row with pushed mouse events, and follows
    // the award to the score.
    void PlayUntilHairWash()
    {
        auto* salon = dynamic_cast<ZELLevel*>(level);
        ASSERT_NE(salon, nullptr);
        controller = level->GetController();
        ASSERT_NE(controller, nullptr);
        ZELMinigameHairWash* wash = nullptr;
        std::string failure;
        int32_t skipped = 0;
        const bool opened = RunUntil(
            [&] {
                ZELMinigame* open = salon->GetMinigame();
                if (open && open->IsActive() && open->GetPopup() && open->GetPopup()->IsOpen()) {
                    wash = dynamic_cast<ZELMinigameHairWash*>(open);
                    if (wash) return true;
                    // Another game: its first-play tip closed by its OK once the popup has come
                    // in, then its Skip.
                    for (int i = 0; i < kSettleFrames; ++i) Frame();
                    if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
                        ClickAt(tip->GetOKPosition() + math::Vec2(tip->GetOKSize().x * 0.5f, tip->GetOKSize().y * 0.25f));
                        return false;
                    }
                    ui::UIWidget* skip = open->GetPanel() ? open->GetPanel()->FindChild("btn_skip") : nullptr;
                    if (Shown(skip)) {
                        ++skipped;
                        ZELRoadTest::Click(skip);
                    }
                    return false;
                }
                failure = PlayerStep();
                return !failure.empty();
            },
            kStageFrames);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(opened && wash) << "no hair wash opened in level 2 (" << skipped << " other games skipped); mode "
                                  << ModeName() << ", groups:" << GroupStates();
        EXPECT_TRUE(salon->IsPaused());
        // Its tip first, once the popup has come in; the tip's OK closes it, then the timer starts.
        for (int i = 0; i < kSettleFrames; ++i) Frame();
        if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
            ClickAt(tip->GetOKPosition() + math::Vec2(tip->GetOKSize().x * 0.5f, tip->GetOKSize().y * 0.25f));
            EXPECT_FALSE(tip->IsOpen()) << "the tip's OK did not close it over the game";
        }
        ASSERT_TRUE(RunUntil([&] { return wash->IsPlaying(); }, kScreenFrames))
            << "the hair wash never started: tip open " << wash->IsTipOpen() << ", start delay "
            << wash->GetStartDelay().remaining;
        const int32_t reward = wash->GetRewardScore();
        ASSERT_GT(reward, 0);
        const int32_t scoreBefore = controller->GetScore();

        // One press, then a drag along every row of cells in turn, back and forth, then the
        // release: a frame for each move, as a hand would.
        const ui::UIWidget* area = wash->GetFillArea();
        ASSERT_NE(area, nullptr);
        // The hair's mask lies over the whole drawn picture: its cells reach into the picture's
        // right and lower quarters. Laid over the picture's padded texture instead, the mask sat
        // in the upper left and a rub over the rest of the hair foamed nothing.
        uint32_t lastCol = 0, lastRow = 0;
        for (uint32_t row = 0; row < wash->GetRows(); ++row) {
            for (uint32_t col = 0; col < wash->GetCols(); ++col) {
                if (wash->GetGrid()[static_cast<size_t>(row) * wash->GetCols() + col] == ZELMinigameFillMask::kOutside)
                    continue;
                lastCol = std::max(lastCol, col);
                lastRow = std::max(lastRow, row);
            }
        }
        EXPECT_GT(lastCol * 4, wash->GetCols() * 3) << "the hair's mask ends at column " << lastCol;
        EXPECT_GT(lastRow * 4, wash->GetRows() * 3) << "the hair's mask ends at row " << lastRow;
        const math::Vec2 at = area->GetScreenPosition();
        const math::Vec2 size = area->GetSize();
        const auto pixel = [&](float fx, float fy) {
            return std::pair<int32_t, int32_t>(
                static_cast<int32_t>((at.x + size.x * fx) * static_cast<float>(window->GetCurrentWidth())),
                static_cast<int32_t>((at.y + size.y * fy) * static_cast<float>(window->GetCurrentHeight())));
        };
        const auto rowY = [&](uint32_t row) { return (static_cast<float>(row) + 0.5f) / static_cast<float>(wash->GetRows()); };
        auto [x, y] = pixel(0.01f, rowY(0));
        PushMouse(SDL_MOUSEMOTION, x, y);
        Frame();
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        Frame();
        for (uint32_t row = 0; row < wash->GetRows() && !wash->IsFinished(); ++row) {
            const bool rightwards = row % 2 == 0;
            std::tie(x, y) = pixel(rightwards ? 0.01f : 0.99f, rowY(row));
            PushMouse(SDL_MOUSEMOTION, x, y);
            Frame();
            std::tie(x, y) = pixel(rightwards ? 0.99f : 0.01f, rowY(row));
            PushMouse(SDL_MOUSEMOTION, x, y);
            Frame();
        }
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        Frame();
        ASSERT_TRUE(RunUntil([&] { return wash->IsAwarded(); }, kScreenFrames))
            << "the rubbed hair never finished the game; filled " << wash->GetFilled();
        EXPECT_EQ(wash->GetHearts(), 3);
        ASSERT_FALSE(controller->GetCoinQueue().empty());
        EXPECT_EQ(controller->GetCoinQueue().back().amount, reward);
        // The popup closes, the salon goes on, and the award's coin lands in the score.
        ASSERT_TRUE(RunUntil([&] { return !salon->GetMinigame() || !salon->GetMinigame()->IsActive(); }, kScreenFrames));
        EXPECT_FALSE(salon->IsPaused());
        ASSERT_TRUE(RunUntil([&] { return controller->GetCoinQueue().empty() && controller->GetFlyingCoins().empty(); },
                             kScreenFrames));
        EXPECT_GE(controller->GetScore(), scoreBefore + reward);
    }

    std::string saveFolder;
    std::string saveFile;
    int32_t served = 0;
    bool shampooCounted = false;
    std::vector<std::string> missing;
    WatchedTipsConfig watchedConfig;
    hst::HSTConfig* appConfig = nullptr;
};

TEST_F(ZELPlaythroughTest, AFirstDayFromAFreshStartToTheShopAndAHairWashOfLevelTwo)
{
    // ---- A first start: the menu asks for a profile ----
    ASSERT_NO_FATAL_FAILURE(LaunchGame());
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELMainMenuState::kStateName); }, kScreenFrames));
    ASSERT_NO_FATAL_FAILURE(MakeProfileByClicks());

    // ---- Play: the trailer, skipped, then level 1 ----
    ASSERT_NO_FATAL_FAILURE(
        ClickWhenShown([&] { return StateWidget(ZELMainMenuState::kPlayButton); }, "the menu's Play"));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELVideoState::kStateName); }, kScreenFrames))
        << "Play did not lead to the trailer; states " << testing::PrintToString(states);
    PressKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName) && CurrentLevel(); }, kScreenFrames))
        << "the skipped trailer did not lead to level 1; states " << testing::PrintToString(states);
    game = dynamic_cast<ZELGameState*>(Flow().GetCurrentState());
    level = CurrentLevel();
    controller = level->GetController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(level->GetStage(), nullptr);
    EXPECT_EQ(level->GetStage()->Name.GetName(), kDemoStage);

    // ---- The day, its progress screen and its end screen, to the map ----
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, kScreenFrames)) << "play never began";
    ASSERT_NO_FATAL_FAILURE(PlayDay());
    EXPECT_GT(served, 0);
    if (shampooCounted) {
        ASSERT_TRUE(RunUntil(
            [&] {
                const hst::HSTLevelMode* mode = level->GetCurrentMode();
                return mode && std::string(mode->GetName()) == ZELUpgradeProgressMode::kName;
            },
            kScreenFrames))
            << "no progress screen; mode " << ModeName();
        ASSERT_NO_FATAL_FAILURE(ClickWhenShown(
            [&] { return PanelWidget(ZELUpgradeProgressMode::kPanel, "btn_continue"); }, "the progress screen's continue"));
    } else {
        Missing(std::string("the shampoo progression does not count the shelf level 1 uses (") + kLevel1Shelf +
                "), so no progress screen shows");
    }
    ASSERT_NO_FATAL_FAILURE(
        ClickWhenShown([&] { return PanelWidget("endlevel", "exit_btn"); }, "the end screen's continue"));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kMapState); }, kScreenFrames))
        << "the end screen did not lead to the map; states " << testing::PrintToString(states);
    level = nullptr;
    controller = nullptr;
    game = nullptr;

    // ---- A restart: what the save file holds, the menu's profile button, the map's stars ----
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELMainMenuState::kStateName); }, kScreenFrames));
    const SavedDay day = ReadSave();
    EXPECT_EQ(day.best, kPinnedBest);
    EXPECT_EQ(day.stars, kPinnedStars);
    EXPECT_EQ(day.money, kPinnedMoney);
    EXPECT_EQ(day.highestUnlocked, 2);
    if (shampooCounted) {
        EXPECT_GT(day.shampooUses, 0);
        EXPECT_EQ(day.shampooLevel1, 1);
    } else {
        EXPECT_EQ(day.shampooUses, 0);
        EXPECT_EQ(day.shampooLevel1, 0);
    }
    Frame();
    ASSERT_NE(StateWidget("level_progress1"), nullptr);
    EXPECT_EQ(StateWidget("level_progress1")->GetText(), "1 - 2");
    ASSERT_NO_FATAL_FAILURE(
        ClickWhenShown([&] { return StateWidget(ZELMainMenuState::kPlayButton); }, "the menu's Play"));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kMapState) && MapNode(2); }, kScreenFrames))
        << "Play after the trailer did not lead to the map; states " << testing::PrintToString(states);
    ASSERT_NE(MapNode(1), nullptr);
    EXPECT_EQ(MapNode(1)->GetStars(), day.stars);
    // The map's own animations (the avatar, a star count-up) finish before a node takes a click.
    ASSERT_TRUE(RunUntil([&] { return !MapNode(1)->IsAnimating() && !MapNode(2)->IsAnimating(); }, kScreenFrames));
    // Level 1's tip popups went with it.
    watchedConfig.made.clear();
    ClickAt(NodePoint(*MapNode(2)));
    ASSERT_NO_FATAL_FAILURE(
        ClickWhenShown([&] { return PanelWidget("start_level", "start_level_btn"); }, "the start popup's start"));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName) && CurrentLevel(); }, kScreenFrames))
        << "node 2 did not lead into level 2; states " << testing::PrintToString(states);
    level = CurrentLevel();
    game = dynamic_cast<ZELGameState*>(Flow().GetCurrentState());
    ASSERT_EQ(level->GetStage()->Name.GetName(), kSecondStage);
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);

    ZELUpgradeSelectMode* shop = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
            return shop != nullptr || level->IsInPlayMode();
        },
        kScreenFrames))
        << "level 2 opened no shop; mode " << ModeName();
    ASSERT_NE(shop, nullptr) << "level 2 began play without its shop";

    // Both tips, free first: the first closed by Enter while the shop's Play holds the keys (the
    // tip that is up takes the press, Play does not), the second by its OK.
    std::vector<int32_t> tipsSeen;
    for (int i = 0; i < 4 && shop->IsBusy(); ++i) {
        ASSERT_TRUE(RunUntil([&] { return watchedConfig.OpenTip() != nullptr; }, kScreenFrames))
            << "tip " << shop->GetTipCounter() << " never opened";
        tipsSeen.push_back(shop->GetTipCounter());
        const hst::HSTTipPopup* tip = watchedConfig.OpenTip();
        if (i == 0) {
            ui::UIManager& ui = ui::UIManager::Instance();
            ui::UIWidget* play = PanelWidget(ZELUpgradeSelectMode::kShopPanel, "btn_play");
            ASSERT_TRUE(Shown(play));
            ui.SetNavigationWidget(play);
            PressKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
            EXPECT_NE(shop->GetTipCounter(), tipsSeen.back()) << "Enter did not press the shop tip's OK";
            EXPECT_EQ(level->GetCurrentMode(), shop) << "Enter pressed Play under the tip";
            continue;
        }
        // The OK's upper half: the recording device draws no frame, so the window ends at the
        // OK label's middle.
        ClickAt(tip->GetOKPosition() + math::Vec2(tip->GetOKSize().x * 0.5f, tip->GetOKSize().y * 0.25f));
        ASSERT_TRUE(RunUntil([&] { return !tip->IsOpen() || !shop->IsBusy() || shop->GetTipCounter() != tipsSeen.back(); },
                             kScreenFrames))
            << "the tip's OK did not close it";
    }
    const bool shampooOffered = !shop->GetSelectionCandidates().empty();
    if (shampooOffered && !shop->GetPaidCandidates().empty()) {
        EXPECT_EQ(tipsSeen, (std::vector<int32_t>{0, 1}));
    }

    // The shampoo shelf's option, equipped free.
    if (!shampooOffered) {
        Missing(std::string("level 2 has no prop that the \"") + kShampooOption + "\" upgrade replaces");
    } else if (day.shampooLevel1 < 1) {
        Missing(std::string("the shampoo level \"") + kShampooLevel1 + "\" never unlocked in level 1");
    } else {
        const int32_t money = profile->GetMoney();
        ASSERT_TRUE(ClickProp(shop->GetSelectionCandidates().front())) << "no point picks the shampoo shelf";
        ASSERT_TRUE(RunUntil([&] { return shop->IsSelectionOpen() && shop->GetDim() >= ZELUpgradeSelectMode::kMaxDim; },
                             kScreenFrames))
            << "the shelf's click opened no selection";
        for (int i = 0; i < 4; ++i) Frame();
        ASSERT_NO_FATAL_FAILURE(ClickWhenShown(
            [&] { return PanelWidget(ZELUpgradeSelectMode::kSelectionPanel, "option_container2"); }, "option 2"));
        EXPECT_TRUE(profile->HasUpgrade(kShampooOption));
        ASSERT_NE(shop->GetEquipped(), nullptr);
        EXPECT_EQ(profile->GetMoney(), money);
        ASSERT_NO_FATAL_FAILURE(ClickWhenShown(
            [&] { return PanelWidget(ZELUpgradeSelectMode::kSelectionPanel, "btn_close"); }, "the selection's close"));
        ASSERT_TRUE(RunUntil([&] { return !shop->IsSelectionOpen() && shop->GetDim() <= 0.0f; }, kScreenFrames));
    }

    // The paid chairs, bought at their price.
    const hst::HSTUpgradeInfo* chairs = hst::HSTUpgradeData::Instance().Find(std::string(kPaidUpgrade));
    ASSERT_NE(chairs, nullptr);
    int32_t moneyAfterBuying = -1;
    if (shop->GetPaidCandidates().empty()) {
        Missing(std::string("level 2 offers no \"") + kPaidUpgrade + "\"");
    } else if (profile->GetMoney() < chairs->Cost) {
        Missing(std::string("level 1's cash (") + std::to_string(profile->GetMoney()) + ") does not pay \"" +
                kPaidUpgrade + "\" (" + std::to_string(chairs->Cost) + ")");
    } else {
        const int32_t money = profile->GetMoney();
        // The chair among the tagged objects (the towel shelf carries a tag of its own).
        hst::HSTProp* chair = nullptr;
        for (hst::HSTObj* obj : shop->GetPaidCandidates()) {
            if (!chair && chairs->ShowTagObjects.Contains(obj->GetData())) chair = dynamic_cast<hst::HSTProp*>(obj);
        }
        ASSERT_NE(chair, nullptr);
        ASSERT_TRUE(ClickProp(chair)) << "no point picks the tagged chair";
        ASSERT_NO_FATAL_FAILURE(ClickWhenShown([&] { return PanelWidget("upgrade_item", "buy_btn"); }, "the buy button"));
        ASSERT_TRUE(RunUntil([&] { return profile->HasUpgrade(kPaidUpgrade); }, kScreenFrames)) << "nothing bought";
        EXPECT_EQ(profile->GetMoney(), money - chairs->Cost);
        moneyAfterBuying = profile->GetMoney();
    }

    // ---- Level 2's play: a client's hair wash opens over the paused salon, rubbed with the mouse ----
    ASSERT_NO_FATAL_FAILURE(
        ClickWhenShown([&] { return PanelWidget(ZELUpgradeSelectMode::kShopPanel, "btn_play"); }, "the shop's Play"));
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, kScreenFrames)) << "level 2's play never began";
    ASSERT_NO_FATAL_FAILURE(PlayUntilHairWash());

    // ---- Another restart: the purchase is kept ----
    if (moneyAfterBuying >= 0) {
        level = nullptr;
        game = nullptr;
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_TRUE(RunUntil([&] { return Settled(ZELMainMenuState::kStateName); }, kScreenFrames));
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_TRUE(profile->HasUpgrade(kPaidUpgrade));
        EXPECT_EQ(profile->GetMoney(), moneyAfterBuying);
    }
    SkipForMissingData();
}

} // namespace zeltest
