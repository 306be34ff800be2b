// The greeting demo (data/cutscenes/greeting.lua) as a host plays it: the waver walks in, the
// stylist waits for him, and her "say" action plays the voice line and keeps her talking, her
// mouth following the voice, until the line has played out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "audio/audio_manager.h"
#include "character_cutscene_fixture.h"
#include "core/vfs.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_character.h"
#include "cutscene/cutscene_element.h"
#include "support/test_support.h"

namespace {

using cutscene::Cutscene;
using cutscene::CutsceneCharacter;

// What a host does with "say": the target names the voice line.
struct Host {
    cutscene::CutsceneElement* talker = nullptr;
    std::string said;
    int talkStarts = 0;
    int talkEnds = 0;

    static void Say(const std::string& action, const std::string& target, Cutscene::Actor* actor, void* user)
    {
        auto& host = *static_cast<Host*>(user);
        if (action != "say" || !actor || !actor->element) return;
        if (!audio::AudioManager::GetInstance().PlayVoiceOver(target, 1.0f, nullptr)) return;
        host.said = target;
        host.talker = actor->element;
        host.talker->SetTalking(true);
        ++host.talkStarts;
    }
    // Once the line has played out, the mouth closes.
    void Tick()
    {
        if (talker && !audio::AudioManager::GetInstance().IsVoiceOverPlaying()) {
            talker->SetTalking(false);
            talker = nullptr;
            ++talkEnds;
        }
    }
};

class GreetingDemoTest : public cutscenetest::CharacterCutsceneTest {
protected:
    void SetUp() override
    {
        CharacterCutsceneTest::SetUp();
        gfx::SetScreenSize(1366, 768);
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        bipeds_.AddAnimationLua("anim/menu_waver.sbp");
        cutscene::CutsceneCharacterData::Instance().LoadAll();
        graphics_->Add("cutscene_img/greeting_sign.png", 256, 256, 200, 140);
        graphics_->Add("character/stylist_body.png", 256, 256, 160, 200);
        graphics_->Add("character/stylist_eyes.png", 512, 32, 480, 20);
        for (const char* mouth : {"character/stylist_mouth0.png", "character/stylist_mouth1.png",
                                  "character/stylist_mouth2.png", "character/stylist_mouth3.png"}) {
            graphics_->Add(mouth, 64, 32, 40, 20);
        }
        // The blink, as the loading screen reads it from the sprite list.
        ui::SpriteSet::Instance().AddSet("character/sprites.lua", true);
        LoadVoices();
    }
};

TEST_F(GreetingDemoTest, TheStylistGreetsTheWaverAloud)
{
    ASSERT_TRUE(audio::AudioManager::GetInstance().HasVoiceOver("hello")) << "vo/hello.ogg is built with the data";
    Cutscene scene;
    ASSERT_TRUE(scene.Load("cutscenes/greeting.lua"));
    ASSERT_EQ(scene.GetActors().size(), 3u);
    Host host;
    scene.SetCustomActionCallback(&Host::Say, &host);
    const Cutscene::Actor* waver = scene.FindActor("waver");
    const Cutscene::Actor* stylistActor = scene.FindActor("stylist");
    ASSERT_TRUE(waver && stylistActor);
    auto* stylist = dynamic_cast<CutsceneCharacter*>(stylistActor->element);
    ASSERT_NE(stylist, nullptr);
    ASSERT_NE(stylist->GetData(), nullptr) << "FromData gives her the character file";
    EXPECT_NE(dynamic_cast<cutscene::CutsceneBiped*>(waver->element), nullptr);

    // She idles (blinks) while he walks in.
    int steps = 0;
    while (host.talkStarts == 0 && steps < 200) {
        Step(scene);
        host.Tick();
        scene.Render({0.0f, 0.0f}, 1.0f);
        ++steps;
        if (host.talkStarts == 0) {
            ASSERT_NE(stylist->GetCurrentAnimation(), nullptr);
            EXPECT_EQ(stylist->GetCurrentAnimation()->name, "Idle");
        }
    }
    ASSERT_EQ(host.talkStarts, 1) << "the greeting never came";
    EXPECT_GT(steps, 20) << "she waits until he has walked in";
    EXPECT_NEAR(waver->element->GetPosition().x, 900.0f / 1366.0f, 1e-6f);
    EXPECT_TRUE(scene.HasTriggeredEvent("arrived"));
    EXPECT_EQ(host.said, "hello");
    const auto lines = audio_->Calls("vo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "vo/hello.ogg");

    // Talking, with the mouth following the voice's level.
    EXPECT_TRUE(stylist->IsTalking());
    EXPECT_EQ(stylist->GetCurrentAnimation()->name, "Talk");
    const uint32_t channel = audio::AudioManager::GetInstance().GetVOChannel();
    audio_->levels[channel] = 1.0f;
    int widest = 0;
    for (int i = 0; i < 16; ++i) {
        Step(scene);
        host.Tick();
        for (const auto* layer : stylist->GetLayers()) {
            if (layer->lipSync) widest = std::max(widest, layer->lipSyncFrame);
        }
    }
    EXPECT_GT(widest, 0) << "the mouth opens with the voice";
    EXPECT_TRUE(stylist->IsTalking()) << "talking while the line plays";
    EXPECT_TRUE(scene.IsFinished()) << "every frame has played; the host keeps the line going";

    // The line ends: she stops talking and idles again.
    audio_->Finish(channel);
    Step(scene);
    host.Tick();
    EXPECT_EQ(host.talkEnds, 1);
    EXPECT_FALSE(stylist->IsTalking());
    ASSERT_NE(stylist->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(stylist->GetCurrentAnimation()->name, "Idle");
}

} // namespace
