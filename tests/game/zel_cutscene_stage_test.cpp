// The cutscene stage as a developer meets it: the whole application on SDL's offscreen driver
// with cheats on, every move a pushed key or mouse event. F2 opens the widget gallery, its
// Cutscenes button the stage; the scene plays with its murmur, raises "applause" with sparkles,
// pauses on P, rewinds on R and on Replay, the badge changes its video under the pointer, and
// Back closes the stage and stops the murmur.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/base_audio.h"
#include "core/file_io.h"
#include "cutscene/video.h"
#include "game/zel_cutscene_stage.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_video.h"
#include "zel_road_fixture.h"

namespace zeltest {
namespace {

std::string VideoName(const ui::UIWidget* widget)
{
    const auto* video = dynamic_cast<const ui::UIVideoWidget*>(widget);
    return video && video->GetVideo() ? util::GetBaseName(video->GetVideo()->GetName()) : std::string();
}

} // namespace

TEST_F(ZELRoadTest, TheGallerysCutscenesButtonOpensTheStageWhoseScenePlaysPausesRestartsAndStops)
{
    recordOnly = true;
    ZELApp::SetCheatsForTests(true);
    Launch();
    // The effect table is process-wide and loads once: a test before may have left its own.
    vfx::VFXSystemData::Instance().LoadData();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ZELGallery* gallery = application->GetGallery();
    ASSERT_NE(gallery, nullptr);
    PushKey(SDLK_F2, SDL_SCANCODE_F2);
    ASSERT_TRUE(RunUntil([&] { return gallery->IsOpen(); }));
    Click(gallery->Find(ZELGallery::kCutscenesButton));
    ZELCutsceneStage* stage = gallery->GetCutsceneStage();
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->IsOpen());
    cutscene::Video* video = stage->GetVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(util::GetBaseName(video->GetName()), "salon_stage");
    // Only the video's tab and area show.
    EXPECT_TRUE(stage->Find("tab_video")->IsVisibleInTree());
    for (const char* hidden : {"tab_particles", "tab_characters", "particles_area", "characters_area"}) {
        ASSERT_NE(stage->Find(hidden), nullptr) << hidden;
        EXPECT_FALSE(stage->Find(hidden)->IsVisibleInTree()) << hidden;
    }

    // The murmur starts with the scene and, four seconds and more, is tracked by it.
    ASSERT_TRUE(RunUntil([&] { return video->GetSounds().size() == 1; }, 30));
    const uint32_t murmur = video->GetSounds().front();

    // At frame 240 the scene raises "applause": the label shows it and sparkles play.
    ASSERT_TRUE(RunUntil([&] { return !stage->GetEvents().empty(); }, 9 * 30));
    EXPECT_NEAR(video->GetTime(), 240.0f / 30.0f, 0.1f);
    EXPECT_EQ(stage->GetEvents(), std::vector<std::string>{"applause"});
    EXPECT_EQ(stage->Find("event_label")->GetText(), "applause");
    // The effect starts on the effects' next tick.
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(vfx::VFXSystem::Instance().IsPlaying(num::HashedName(ZELCutsceneStage::kEventEffect)));

    // P holds the scene, P again lets it go on.
    PushKey(SDLK_p, SDL_SCANCODE_P);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(video->IsPaused());
    const float held = video->GetTime();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(video->GetTime(), held);
    PushKey(SDLK_p, SDL_SCANCODE_P);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame());
    EXPECT_GT(video->GetTime(), held);

    // R and Replay start it over.
    PushKey(SDLK_r, SDL_SCANCODE_R);
    ASSERT_TRUE(Frame());
    EXPECT_LT(video->GetTime(), 0.1f);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(Frame());
    ASSERT_GT(video->GetTime(), 1.5f);
    Click(stage->Find("btn_replay"));
    EXPECT_LT(video->GetTime(), 0.2f);
    EXPECT_TRUE(stage->IsOpen());

    // The badge shows its other video under the pointer, and its own again away from it.
    ui::UIWidget* badge = stage->Find("badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(VideoName(badge), "stage_badge");
    const math::Vec2 middle = badge->GetScreenPosition() + badge->GetSize() * 0.5f;
    PushMouse(SDL_MOUSEMOTION, static_cast<int32_t>(middle.x * static_cast<float>(window->GetCurrentWidth())),
              static_cast<int32_t>(middle.y * static_cast<float>(window->GetCurrentHeight())));
    ASSERT_TRUE(RunUntil([&] { return VideoName(badge) == "stage_badge_over"; }, 10));
    PushMouse(SDL_MOUSEMOTION, 2, 2);
    ASSERT_TRUE(RunUntil([&] { return VideoName(badge) == "stage_badge"; }, 10));

    // Back closes the stage and stops the murmur the scene still played; the gallery stays.
    ASSERT_TRUE(RunUntil([&] { return !video->GetSounds().empty(); }, 30));
    const uint32_t again = video->GetSounds().front();
    Click(stage->Find("btn_back"));
    EXPECT_FALSE(stage->IsOpen());
    EXPECT_TRUE(gallery->IsOpen());
    EXPECT_TRUE(video->GetSounds().empty());
    EXPECT_FALSE(audio::Audio::Get().IsChannelPlaying(again));
    EXPECT_FALSE(audio::Audio::Get().IsChannelPlaying(murmur));

    // Opened again, the scene starts over and still reports its events.
    Click(gallery->Find(ZELGallery::kCutscenesButton));
    ASSERT_TRUE(stage->IsOpen());
    EXPECT_LT(stage->GetVideo()->GetTime(), 0.2f);
    EXPECT_TRUE(stage->Find("event_label")->GetText().empty());
    ASSERT_TRUE(RunUntil([&] { return !stage->GetEvents().empty(); }, 9 * 30));
    EXPECT_EQ(stage->GetEvents(), std::vector<std::string>{"applause"});
}

} // namespace zeltest
