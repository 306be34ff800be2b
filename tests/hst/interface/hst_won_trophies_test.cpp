// The trophy room: the scene's layers placed for different screens, hover glow and new-trophy
// pulse, earned and missing layers after a refresh, and the trophy info panel.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gameflow/screens/achievement_data.h"
#include "gameflow/screens/achievements.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_achievement_display.h"
#include "hst/interface/hst_achievement_state.h"
#include "hst_screen_fixture.h"
#include "ui/sprite_fixture.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"

namespace hsttest {
namespace {

// Back to front after sorting: the room (ID 9), then "cup" and "star", then the door (ID 1)
// that belongs to no trophy.
constexpr const char* kTrophyScene = R"(Info = { Width = 1366, Height = 768 }
Layers = {
    { Name = "cup", Image = "cup.png", LayerID = 5, X = 171, Y = 384, Width = 100, Height = 100,
      ImageWidth = 200, ImageHeight = 100 },
    { Name = "room", Image = "room.png", LayerID = 9, X = 0, Y = 0, Width = 1366, Height = 768,
      ImageWidth = 1366, ImageHeight = 768 },
    { Name = "ghost", Image = "missing.png", LayerID = 3 },
    { Name = "door", Image = "door.png", LayerID = 1, X = 1000, Y = 0, Width = 100, Height = 100 },
    { Name = "star", Image = "star.png", LayerID = 5, X = 500, Y = 384, Width = 100, Height = 100 },
})";

// The incomplete layer names such as "cup_locked" have no layer in the scene, yet a record can be
// looked up by either of its two names. The third record names an achievement that the definitions
// below lack, so "room_deco" finds a record but no trophy text.
constexpr const char* kTrophyDisplay = R"(AchievementDisplay = {
    { Name = "finishstore_all", SpriteLayerComplete = "cup", SpriteLayerIncomplete = "cup_locked" },
    { Name = "fast_hands", SpriteLayerComplete = "star", SpriteLayerIncomplete = "star_locked" },
    { Name = "no_such_achievement", SpriteLayerComplete = "room_deco", SpriteLayerIncomplete = "room_bare" },
})";

// Priority 7 is there so that a test can tell whether the value is back in place after the
// progress text was asked for with another one.
constexpr const char* kTrophyDefinitions = R"(Achievements = {
    { Name = "finishstore_all", Header = "CUP_TITLE", Body = "CUP_TEXT", Priority = 7 },
    { Name = "fast_hands", Header = "STAR_TITLE", Body = "STAR_TEXT" },
})";

// Builds the info panel's source text. The bar entry ends in its own comma, so it can be put in
// front of the title entry, and an empty string in its place still leaves a valid child list.
std::string TrophyPanel(bool withBar)
{
    std::string bar = withBar ? "{ Name = \"trophy_progress\", Type = \"progress\", ProgressType = \"horz\", "
                                "Pos = { 0, 0.5 }, Size = { 0.5, 0.1 }, ProgressSpeed = 1 },"
                              : "";
    return "Panel = { Name = \"show_achievement\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {"
           "{ Name = \"back_btn\", Localize = false }, { Name = \"ach_button\", Localize = false },"
           "{ Name = \"trophy_bg\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {" + bar +
           "{ Name = \"trophy_title_txt\", Localize = false }, { Name = \"trophy_desc\", Localize = false },"
           "{ Name = \"trophy_counter\", Localize = false } } } } }";
}

// The achievement system with its progress answer and level made up by the test.
class TrophyTestAchievements : public gameflow::Achievements {
public:
    // Notes the priority the row carries at the moment of the call, which is how a test sees a
    // value that is set just for the call and put back afterwards. The ratio pointer may be null
    // and is then left alone.
    void GetProgressText(std::string& out, const gameflow::AchievementInfo* row, float* ratio) override
    {
        seenPriority = row->priority;
        out = progress;
        if (ratio) *ratio = progressRatio;
    }
    // Answers with the test's level for whichever row is asked about and leaves the suffix
    // untouched.
    int32_t GetLevel(const gameflow::AchievementInfo* row, std::string* suffix) override { return level; }

    std::string progress;
    // A negative value stands for "no ratio"; the bar then depends on the level instead.
    float progressRatio = -1.0f;
    int32_t level = 0;
    int32_t seenPriority = 0;
};

// Records the clicked layer names in order, so that a test can compare the whole sequence of
// clicks at once.
class TrophyTestDisplay : public hst::HSTAchievementDisplay {
public:
    std::vector<std::string> clicked;

protected:
    void OnLayerClicked(const std::string& name) override { clicked.push_back(name); }
};

// Puts the test's achievement system and display in place of the real ones through the two virtual
// hooks.
class TrophyTestState : public hst::HSTAchievementState {
public:
    // Not owned. It has to be set before SetupScreen and must outlive the state, which reads it
    // through GetAchievementSystem.
    TrophyTestAchievements* system = nullptr;

protected:
    gameflow::Achievements* GetAchievementSystem() const override { return system; }
    hst::HSTAchievementDisplay* CreateDisplay() override { return new TrophyTestDisplay(); }
};

class HSTAchievementRoomTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // The graphics object made by the base set-up is replaced by one that can serve pictures
        // by name. The base's graphics pointer is set again below, since the object it referred to
        // is gone.
        Graphics::Destroy();
        Graphics::Create(std::make_unique<SpriteTestGraphics>());
        pictures = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
        graphics = pictures;
        // Pictures are registered for four of the five layers. "missing.png" is left out on
        // purpose, so the "ghost" layer fails to load.
        for (const char* name : {"img/room.png", "img/cup.png", "img/star.png", "img/door.png"}) {
            SpriteTestGraphics::Picture opaque;
            opaque.argb.assign(64u * 64u, 0xFFFFFFFFu);
            pictures->pictures[name] = opaque;
        }
        dir.Write(hst::HSTAchievementDisplay::kSceneFile, kTrophyScene);
        dir.Write(hst::HSTAchievementData::kFile, kTrophyDisplay);
        // The data tables are singletons that read their files on request, so each file is written
        // before its load call.
        hst::HSTAchievementData::Instance().Load();
        dir.Write(gameflow::AchievementData::kFileName, kTrophyDefinitions);
        gameflow::AchievementData::Instance().LoadFile(gameflow::AchievementData::kFileName);
        dir.Write("infos/achievementtriggers.lua", "AchievementTriggers = {}");
        WritePanel("show_achievement", TrophyPanel(true));
    }
    void TearDown() override
    {
        // The state goes first because it holds a plain pointer to the achievement system.
        state.reset();
        achievements.reset();
        // The tables outlive the fixture, so empty ones are loaded to keep these trophies out of
        // the tests that follow.
        dir.Write(gameflow::AchievementData::kFileName, "Achievements = {}");
        gameflow::AchievementData::Instance().LoadFile(gameflow::AchievementData::kFileName);
        dir.Write(hst::HSTAchievementData::kFile, "AchievementDisplay = {}");
        hst::HSTAchievementData::Instance().Load();
        HSTScreenTest::TearDown();
    }

    // Builds the room as its first entry does, with an achievement system.
    void MakeRoom()
    {
        achievements = std::make_unique<TrophyTestAchievements>();
        state = std::make_unique<TrophyTestState>();
        state->system = achievements.get();
        ASSERT_TRUE(state->SetupScreen());
        ASSERT_NE(state->GetDisplay(), nullptr);
    }
    // Returns the first layer of that name, or null when the scene has none. The pointer leads
    // into the display's own list, so a later Init, which rebuilds that list, must not be followed
    // by its use.
    const hst::HSTAchievementDisplay::Layer* Layer(const hst::HSTAchievementDisplay& display, const std::string& name)
    {
        for (const auto& layer : display.GetLayers()) {
            if (layer.name == name) return &layer;
        }
        return nullptr;
    }
    // Null when the panel has no such widget or when the widget is not a progress bar.
    ui::UIProgress* Bar() { return dynamic_cast<ui::UIProgress*>(Widget("show_achievement", "trophy_progress")); }
    // The centre of a 100 x 100 layer at scene pixel (x, y) on a 1366 x 768 screen.
    static math::Vec2 At(float x, float y) { return {(x + 50.0f) / 1366.0f, (y + 50.0f) / 768.0f}; }

    // Not owned: it points at the Graphics singleton installed in SetUp.
    SpriteTestGraphics* pictures = nullptr;
    std::unique_ptr<TrophyTestAchievements> achievements;
    std::unique_ptr<TrophyTestState> state;
};

TEST_F(HSTAchievementRoomTest, LayersAreReadBackToFrontAndUnloadablePicturesSkipped)
{
    TrophyTestDisplay display;
    ASSERT_TRUE(display.Init());
    std::vector<std::string> names;
    for (const auto& layer : display.GetLayers()) names.push_back(layer.name);
    // Five layers are listed in the scene and "ghost" is dropped, which leaves four. The other
    // layers are kept, and Init still succeeds.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.front(), "room");
    EXPECT_EQ(names.back(), "door");
    EXPECT_TRUE(testsupport::LogCapture::Contains("Failed to load part of scene: missing.png"));
    // The texture rectangle covers the drawn part of a wider image.
    EXPECT_FLOAT_EQ(Layer(display, "cup")->sprite->uv2.x, 0.5f);
    EXPECT_EQ(display.GetHovered(), -1);

    // A failed Init also empties the list, so the four layers read before do not linger.
    RemoveData(hst::HSTAchievementDisplay::kSceneFile);
    EXPECT_FALSE(display.Init());
    EXPECT_TRUE(display.GetLayers().empty());
}

// A picture in a larger texture (the room's 1366 x 768 in 2048 x 1024) shows its own part of
// it: the layer's rectangle is measured on the picture, the padding left out.
TEST_F(HSTAchievementRoomTest, APaddedPictureShowsWithoutItsPadding)
{
    // The picture fills 48 of 64 texture pixels across (0.75) and 32 of 64 down (0.5). These
    // factors are multiplied with the part of the picture that the layer shows, which gives 0.75 *
    // 0.5 = 0.375 for the cup's right edge.
    SpriteTestGraphics::Picture padded;
    padded.textureWidth = 64;
    padded.textureHeight = 64;
    padded.imageWidth = 48;
    padded.imageHeight = 32;
    padded.argb.assign(64u * 64u, 0xFFFFFFFFu);
    pictures->pictures["img/cup.png"] = padded;
    TrophyTestDisplay display;
    ASSERT_TRUE(display.Init());
    const auto* cup = Layer(display, "cup");
    const auto* room = Layer(display, "room");
    ASSERT_NE(cup, nullptr);
    ASSERT_NE(room, nullptr);
    // The cup shows 100 of its 200 pixels across and all 100 down.
    EXPECT_FLOAT_EQ(cup->sprite->uv2.x, 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(cup->sprite->uv2.y, 0.5f);
    // The room's picture has no padding set and the layer shows all 1366 x 768 of it, so the
    // rectangle reaches 1 both ways.
    EXPECT_FLOAT_EQ(room->sprite->uv2.x, 1.0f);
    EXPECT_FLOAT_EQ(room->sprite->uv2.y, 1.0f);
}

TEST_F(HSTAchievementRoomTest, TheSceneFitsEachScreenShape)
{
    struct Case {
        uint32_t width, height;
        float cupX;      // left edge of the cup at scene x 171
        float cupWidth;  // 100 scene pixels
    };
    // About 0.0732 of the screen width. At 4:3 the expected width is 4/3 of that, about 0.0976,
    // because 1024 of the 1366 scene pixels now fill the screen. The 342 cropped pixels split into
    // 171 per side, which puts the cup exactly at the left edge.
    const float wide = 100.0f / 1366.0f;
    const float kRatio6445 = (1024.0f / 720.0f) / (720.0f / 768.0f);
    const Case cases[] = {
        {1024, 768, 0.0f, wide * (1024.0f / 768.0f)},                  // 4:3 crops 171 pixels each side
        {1920, 1080, 171.0f / 1366.0f, wide},                            // wider screens stretch
        // 64:45: scale 720 / 768 leaves 1366 * 0.9375 - 1024 pixels to crop.
        {1024, 720, (171.0f - 136.85f) / 1366.0f * kRatio6445, wide * kRatio6445},
    };
    // Positions are worked out in Init from the current screen size, so the size is set first and
    // each case gets a new display.
    for (const Case& c : cases) {
        gfx::SetScreenSize(c.width, c.height);
        TrophyTestDisplay display;
        ASSERT_TRUE(display.Init());
        const auto* cup = Layer(display, "cup");
        ASSERT_NE(cup, nullptr);
        EXPECT_NEAR(cup->sprite->position.x, c.cupX, 1e-4f) << c.width << "x" << c.height;
        EXPECT_NEAR(cup->sprite->size.x, c.cupWidth, 1e-4f) << c.width << "x" << c.height;
        // The height is not cropped in these cases: 384 of 768 scene pixels is half the screen
        // each time.
        EXPECT_NEAR(cup->sprite->position.y, 0.5f, 1e-6f);
    }
}

TEST_F(HSTAchievementRoomTest, OnlyTrophyLayersGlowButEveryLayerTakesClicks)
{
    TrophyTestDisplay display;
    ASSERT_TRUE(display.Init());
    display.OnPointerMove(At(500, 384));
    // The hovered value is an index into the sorted layers. Index 0 is the room at the back, so a
    // trophy layer has to be at 1 or higher.
    ASSERT_GE(display.GetHovered(), 1);
    EXPECT_EQ(display.GetLayers()[static_cast<size_t>(display.GetHovered())].name, "star");
    // The glow rises from 0 to 1 in a sixth of a second, so a twelfth gives one half. The full
    // second after it shows that the value stops at 1.
    display.Tick(1.0f / 12.0f);
    EXPECT_NEAR(Layer(display, "star")->glow, 0.5f, 1e-5f);
    display.Tick(1.0f);
    EXPECT_FLOAT_EQ(Layer(display, "star")->glow, 1.0f);

    // The room at the back and the door of no trophy do not glow; the star fades out.
    for (const math::Vec2& point : {At(300, 100), At(1000, 0)}) {
        display.OnPointerMove(point);
        EXPECT_EQ(display.GetHovered(), -1);
    }
    EXPECT_FALSE(Layer(display, "star")->hovered);
    // Fading takes the same sixth of a second; the extra millisecond keeps rounding from leaving a
    // trace of glow.
    display.Tick(1.0f / 6.0f + 0.001f);
    EXPECT_FLOAT_EQ(Layer(display, "star")->glow, 0.0f);

    // The door takes the click although it does not glow. Once the star is hidden, a release at
    // its place goes through to the room behind it, so the record reads "door", "room".
    display.OnPointerRelease(At(1000, 0));
    display.HideLayer("star");
    display.OnPointerRelease(At(500, 384));
    EXPECT_EQ(display.clicked, (std::vector<std::string>{"door", "room"}));
}

TEST_F(HSTAchievementRoomTest, ANewTrophyPulsesWithATwoSecondPeriod)
{
    TrophyTestDisplay display;
    ASSERT_TRUE(display.Init());
    display.HighlightLayer("cup");
    display.Tick(1.0f);
    const auto* cup = Layer(display, "cup");
    // One second into a period of two is half way.
    EXPECT_NEAR(cup->pulse.GetProgress(), 0.5f, 1e-5f);
    pictures->ClearCalls();
    display.Render(math::Vec2(0.0f, 0.0f), 1.0f);
    // Four plain layers would be four draws; the pulsing one adds a second, brightening pass.
    EXPECT_EQ(pictures->FindAll("DrawVertex2D").size(), 5u);
    // Counts the switches of texture stage 0 to additive colour. Exactly one shows that the extra
    // draw belongs to the single pulsing layer.
    int added = 0;
    for (const auto* call : pictures->FindAll("SetTexStage")) {
        if (call->ints == std::vector<int64_t>{0, gfx::TSS_COLOROP, gfx::TOP_ADD}) ++added;
    }
    EXPECT_EQ(added, 1);
    // The brightening pass must not leave its colour on the sprite, or the next plain draw would
    // be tinted.
    EXPECT_EQ(cup->sprite->colour, 0xFFFFFFFFu);

    // One second was left, so 1.5 seconds run past the end. The new period starts at its full 2
    // seconds; the half second too much is not taken off it.
    display.Tick(1.5f);
    EXPECT_NEAR(cup->pulse.remaining, 2.0f, 1e-5f);  // ran out and started again
    display.ResetPulses();
    pictures->ClearCalls();
    display.Render(math::Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(pictures->FindAll("DrawVertex2D").size(), 4u);
}

TEST_F(HSTAchievementRoomTest, RefreshShowsEarnedAndMissingTrophiesAndPulsesNewOnesOnce)
{
    MakeRoom();
    auto* display = state->GetDisplay();
    achievements->Award(gameflow::AchievementData::Instance().Find("fast_hands"), 1);
    // The capitals show that the new-trophy list is matched to the record without regard to case.
    Profile().GetNewAchievements().push_back(num::HashedName("FAST_HANDS"));
    state->RefreshTrophies();
    EXPECT_TRUE(Layer(*display, "star")->visible);
    EXPECT_TRUE(Layer(*display, "star")->highlighted);
    EXPECT_FALSE(Layer(*display, "cup")->visible);  // not earned yet
    // The refresh empties the profile's list. That is why the second refresh below shows the star
    // without a pulse.
    EXPECT_TRUE(Profile().GetNewAchievements().empty());

    state->RefreshTrophies();
    EXPECT_FALSE(Layer(*display, "star")->highlighted);
    EXPECT_TRUE(Layer(*display, "star")->visible);
}

TEST_F(HSTAchievementRoomTest, StoreCountersShowOneLessThanTheirProgressText)
{
    MakeRoom();
    struct Case {
        const char* progress;
        const char* shown;
        float bar;
    };
    const Case cases[] = {
        {"5/11", "4/10", 0.4f},
        {"0/0", "????", 0.0f},
        {"3/1", "2/0", 0.0f},   // one store to go: nothing to divide by
        {"90/99", "60/60", 1.0f},
        {"garbage", "????", 0.0f},
    };
    for (const Case& c : cases) {
        achievements->progress = c.progress;
        // The 0.9 matches none of the expected bars, which proves that a store counter ignores the
        // ratio it is handed. The bar starts at 0.5 so that a target of 0 is a real change.
        achievements->progressRatio = 0.9f;
        Bar()->SetProgress(0.5f, true);
        state->ShowTrophyInfo("cup_locked");
        EXPECT_EQ(Text("show_achievement", "trophy_counter"), c.shown) << c.progress;
        EXPECT_NEAR(Bar()->GetTargetProgress(), c.bar, 1e-5f) << c.progress;
    }
    EXPECT_EQ(Text("show_achievement", "trophy_title_txt"), "CUP_TITLE");
    EXPECT_EQ(Text("show_achievement", "trophy_desc"), "CUP_TEXT");
    EXPECT_TRUE(Shown("show_achievement", "trophy_bg"));
    // The progress text is asked for at its own priority; the definition keeps its own after.
    EXPECT_EQ(achievements->seenPriority, hst::HSTAchievementState::kProgressPriority);
    EXPECT_EQ(gameflow::AchievementData::Instance().Find("finishstore_all")->priority, 7);
}

TEST_F(HSTAchievementRoomTest, ABarWithoutRatioFollowsTheLevelAndUnknownLayersHideThePanel)
{
    MakeRoom();
    achievements->progress = "";
    achievements->progressRatio = -1.0f;
    // With neither text nor ratio, a level above 0 fills the bar and level 0 empties it.
    for (int32_t level : {1, 0}) {
        achievements->level = level;
        state->ShowTrophyInfo("star");
        EXPECT_FLOAT_EQ(Bar()->GetTargetProgress(), level > 0 ? 1.0f : 0.0f);
    }
    ASSERT_TRUE(Shown("show_achievement", "trophy_bg"));
    // A decoration pair with no achievement behind it, and a layer of no record.
    for (const char* layer : {"room_deco", "door"}) {
        // The star is shown first in each round, so the panel is known to be open and the second
        // call is what hides it.
        state->ShowTrophyInfo("star");
        state->ShowTrophyInfo(layer);
        EXPECT_FALSE(Shown("show_achievement", "trophy_bg")) << layer;
    }
}

TEST_F(HSTAchievementRoomTest, LeavingDropsThePanelAndTheNextEntryAddsItAgain)
{
    MakeRoom();
    EXPECT_FALSE(Shown("show_achievement", "ach_button"));
    // Kept to compare after the second entry: the panel is dropped on exit, but the display object
    // stays the same.
    const hst::HSTAchievementDisplay* display = state->GetDisplay();
    ASSERT_TRUE(state->OnEnter());
    // Entering the room leaves the info part hidden until a trophy is asked for.
    EXPECT_FALSE(Shown("show_achievement", "trophy_bg"));
    state->OnExit();
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("show_achievement"), nullptr);
    EXPECT_EQ(state->GetTrophyPanel(), nullptr);
    ASSERT_TRUE(state->OnEnter());
    EXPECT_NE(ui::UIManager::Instance().FindPanel("show_achievement"), nullptr);
    EXPECT_EQ(state->GetDisplay(), display);  // built once
    state->OnExit();

    // Without its file the panel cannot be added and the entry reports failure. Asking for trophy
    // info afterwards must still be harmless.
    RemoveData("ui/show_achievement.ui");
    EXPECT_FALSE(state->OnEnter());
    state->ShowTrophyInfo("star");  // no panel: nothing to fill
}

} // namespace
} // namespace hsttest
