// The cutscene stage as a developer meets it: the whole application on SDL's offscreen driver
// with cheats on, every move a pushed key or mouse event. The cheat panel's row opens the widget gallery, its
// Cutscenes button the stage; the scene plays with its murmur, raises "applause" with sparkles,
// pauses on P, rewinds on R and on Replay, the badge changes its video under the pointer, and
// Back closes the stage and stops the murmur. With render targets the stage flies in and out
// through its panel animations, and its Particles and Characters tabs play their demo content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../screens/zel_road_fixture.h"
#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/file_io.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_element.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/vfx_entry_cache.h"
#include "cutscene/video.h"
#include "game/dev/zel_cutscene_stage.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_panel_widget.h"
#include "ui/ui_video.h"

namespace zeltest {
namespace {

std::string VideoName(const ui::UIWidget* widget)
{
    const auto* video = dynamic_cast<const ui::UIVideoWidget*>(widget);
    return video && video->GetVideo() ? util::GetBaseName(video->GetVideo()->GetName()) : std::string();
}

// Every entry the cache takes back while it listens.
class GivenBack {
public:
    GivenBack()
    {
        cutscene::VFXEntryCache::EntryReleased().AddListener(this, [](cutscene::VFXEntry* entry, void* self, uint32_t) {
            static_cast<GivenBack*>(self)->entries.push_back(entry);
        });
    }
    ~GivenBack() { cutscene::VFXEntryCache::EntryReleased().RemoveListener(this); }
    GivenBack(const GivenBack&) = delete;
    GivenBack& operator=(const GivenBack&) = delete;

    bool Has(const cutscene::VFXEntry* entry) const
    {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
    std::vector<cutscene::VFXEntry*> entries;
};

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
    gallery->Open();
    ASSERT_TRUE(RunUntil([&] { return gallery->IsOpen(); }));
    Click(gallery->Find(ZELGallery::kCutscenesButton));
    ZELCutsceneStage* stage = gallery->GetCutsceneStage();
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->IsOpen());
    cutscene::Video* video = stage->GetVideo();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(util::GetBaseName(video->GetName()), "salon_stage");
    // Every tab shows, and only the video's area.
    for (const char* tab : {"tab_video", "tab_particles", "tab_characters", "video"}) {
        ASSERT_NE(stage->Find(tab), nullptr) << tab;
        EXPECT_TRUE(stage->Find(tab)->IsVisibleInTree()) << tab;
    }
    for (const char* hidden : {"particles_area", "characters_area"}) {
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

    // Opened again once it has gone, the scene starts over and still reports its events.
    ASSERT_TRUE(RunUntil([&] { return !stage->GetPanel()->IsVisible(); }, 60));
    Click(gallery->Find(ZELGallery::kCutscenesButton));
    ASSERT_TRUE(stage->IsOpen());
    EXPECT_LT(stage->GetVideo()->GetTime(), 0.2f);
    EXPECT_TRUE(stage->Find("event_label")->GetText().empty());
    ASSERT_TRUE(RunUntil([&] { return !stage->GetEvents().empty(); }, 9 * 30));
    EXPECT_EQ(stage->GetEvents(), std::vector<std::string>{"applause"});
}

TEST_F(ZELRoadTest, TheStageFliesInPlaysOneTabAtATimeAndFliesOut)
{
    recordOnly = true;
    ZELApp::SetCheatsForTests(true);
    Launch();
    // Panel animations draw their widgets' pictures into render targets.
    static_cast<RecordingGraphics*>(Graphics::GetInstance())->EnableRenderTargets();
    vfx::VFXSystemData::Instance().LoadData();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    MakeFirstProfile();
    ZELGallery* gallery = application->GetGallery();
    ASSERT_NE(gallery, nullptr);
    gallery->Open();
    ASSERT_TRUE(RunUntil([&] { return gallery->IsOpen(); }));
    GivenBack givenBack;

    // The intro plays from the click and is given back at its end, the stage staying up.
    Click(gallery->Find(ZELGallery::kCutscenesButton));
    ZELCutsceneStage* stage = gallery->GetCutsceneStage();
    ASSERT_NE(stage, nullptr);
    auto* panel = dynamic_cast<ui::UIPanelWidget*>(stage->GetPanel());
    ASSERT_NE(panel, nullptr);
    cutscene::UICutscene* intro = panel->GetAnimation();
    ASSERT_NE(intro, nullptr) << "the stage flies in";
    EXPECT_EQ(panel->GetMode(), ui::UIPanelWidget::MODE_INTRO);
    EXPECT_EQ(util::GetBaseName(intro->GetName()), "stage_in");
    EXPECT_TRUE(stage->IsOpen());
    ASSERT_TRUE(RunUntil([&] { return panel->GetAnimation() == nullptr; }, 60));
    EXPECT_TRUE(givenBack.Has(intro));
    EXPECT_TRUE(stage->IsOpen());
    EXPECT_EQ(stage->GetTab(), ZELCutsceneStage::kVideoTab);
    cutscene::Video* video = stage->GetVideo();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !video->GetSounds().empty(); }, 30));

    // Particles: the three entries from their start, moving while shown; the video stops.
    Click(stage->Find("tab_particles"));
    ASSERT_EQ(stage->GetTab(), ZELCutsceneStage::kParticlesTab);
    EXPECT_TRUE(video->GetSounds().empty()) << "one tab plays at a time";
    EXPECT_FALSE(stage->Find("video")->IsVisibleInTree());
    EXPECT_TRUE(stage->Find("particles_area")->IsVisibleInTree());
    const std::vector<cutscene::VFXEntry*> entries = stage->GetParticleEntries();
    ASSERT_EQ(entries.size(), 3u);
    std::vector<std::string> kinds;
    for (const cutscene::VFXEntry* entry : entries) {
        kinds.push_back(entry->GetTypeName());
        EXPECT_LT(entry->GetTime(), 0.2f) << entry->GetTypeName();
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"PartCutscene", "SnowVFX", "P2DVFX"}));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    EXPECT_GT(entries[0]->GetTime(), 0.5f) << "ticked while shown";

    // Characters: the particles are given back; the greeting runs until the stylist speaks.
    Click(stage->Find("tab_characters"));
    ASSERT_EQ(stage->GetTab(), ZELCutsceneStage::kCharactersTab);
    EXPECT_TRUE(stage->GetParticleEntries().empty());
    for (const cutscene::VFXEntry* entry : entries) EXPECT_TRUE(givenBack.Has(entry)) << entry->GetTypeName();
    EXPECT_FALSE(stage->Find("particles_area")->IsVisibleInTree());
    cutscene::Cutscene* scene = stage->GetScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(RunUntil([&] { return stage->GetTalker() != nullptr; }, 10 * 30)) << "the greeting never came";
    EXPECT_TRUE(scene->HasTriggeredEvent("arrived"));
    auto* stylist = dynamic_cast<cutscene::CutsceneCharacter*>(stage->GetTalker());
    ASSERT_NE(stylist, nullptr);
    EXPECT_EQ(stylist, scene->FindActor("stylist")->element);
    EXPECT_TRUE(stylist->IsTalking());
    audio::AudioManager& voices = audio::AudioManager::GetInstance();
    EXPECT_TRUE(voices.IsVoiceOverPlaying());
    ASSERT_TRUE(RunUntil([&] { return scene->IsFinished(); }, 30));
    EXPECT_TRUE(stylist->IsTalking()) << "talking while the line plays";
    // The line ends (the null device plays on the wall clock): her mouth closes.
    voices.StopVoiceOver();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(stage->GetTalker(), nullptr);
    EXPECT_FALSE(stylist->IsTalking());

    // Back: the exit plays with the stage no longer open, then hides it and is given back.
    Click(stage->Find("btn_back"));
    cutscene::UICutscene* exit = panel->GetAnimation();
    ASSERT_NE(exit, nullptr) << "the stage flies out";
    EXPECT_EQ(panel->GetMode(), ui::UIPanelWidget::MODE_EXIT);
    EXPECT_EQ(util::GetBaseName(exit->GetName()), "stage_out");
    EXPECT_FALSE(stage->IsOpen());
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(stage->GetScene(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return panel->GetAnimation() == nullptr; }, 60));
    EXPECT_TRUE(givenBack.Has(exit));
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_TRUE(gallery->IsOpen());

    // Opened again, it flies in on the video tab.
    Click(gallery->Find(ZELGallery::kCutscenesButton));
    EXPECT_NE(panel->GetAnimation(), nullptr);
    EXPECT_EQ(stage->GetTab(), ZELCutsceneStage::kVideoTab);
    EXPECT_TRUE(stage->Find("video")->IsVisibleInTree());

    // Leaving the stage straight from Particles gives the entries back as well.
    ASSERT_TRUE(RunUntil([&] { return panel->GetAnimation() == nullptr; }, 60));
    Click(stage->Find("tab_particles"));
    const std::vector<cutscene::VFXEntry*> again = stage->GetParticleEntries();
    ASSERT_EQ(again.size(), 3u);
    givenBack.entries.clear();
    Click(stage->Find("btn_back"));
    EXPECT_TRUE(stage->GetParticleEntries().empty());
    for (const cutscene::VFXEntry* entry : again) EXPECT_TRUE(givenBack.Has(entry)) << entry->GetTypeName();
}

} // namespace zeltest
