// Shared by the character cutscene tests: a recording element kind ("probe"), a 1024 x 512
// screen (so pixel points are exact binary fractions), a frame clock stepped by exactly 1/16 s,
// a recording audio back end with a voice-over table, and an empty biped set.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "core/random.h"
#include "core/timer.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_element.h"
#include "scene/bones/biped_animation_set.h"
#include "ui/sprite_fixture.h"

namespace cutscenetest {

// An element that records what its cutscene asks of it.
class ProbeElement : public cutscene::CutsceneElement {
public:
    explicit ProbeElement(cutscene::Cutscene* cutscene, bool external = false)
        : CutsceneElement(cutscene), external_(external)
    {
    }

    void Tick(float) override { ++ticks; }
    void Render(const math::Vec2&, float) override { ++renders; }
    void Init(const std::string& dataName) override { initData = dataName; }
    bool IsExternal() override { return external_; }
    void SetAnimation(const std::string& name) override { animations.push_back(name); }
    // What a wait for the animation's end reads.
    void SetAnimationState(int32_t value, int32_t length)
    {
        animationValue_ = value;
        animationLength_ = length;
    }

    int ticks = 0;
    int renders = 0;
    std::string initData;
    std::vector<std::string> animations;

private:
    bool external_;
};

inline void RegisterProbeElement()
{
    cutscene::CutsceneElementFactory::Instance().Register(
        "probe", [](cutscene::Cutscene* owner) -> cutscene::CutsceneElement* { return new ProbeElement(owner); });
}

class VoiceLines : public audio::AudioData {
public:
    int32_t GetMusicCount() override { return 0; }
    int32_t GetStingCount() override { return 0; }
    int32_t GetSoundCount() override { return 0; }
    int32_t GetLoopCount() override { return 0; }
    std::string GetMusicName(int32_t) override { return {}; }
    std::string GetStingName(int32_t) override { return {}; }
    std::string GetSoundName(int32_t) override { return {}; }
    std::string GetLoopName(int32_t) override { return {}; }
};

// The frame clock counts 1/64 s; one step is four counts.
inline uint64_t g_cutsceneClock = 0;

class CharacterCutsceneTest : public SpriteFixture {
protected:
    static constexpr float kStep = 0.0625f;

    void SetUp() override
    {
        SpriteFixture::SetUp();
        gfx::SetScreenSize(1024, 512);
        num::SeedRand15(1);
        RegisterProbeElement();
        g_cutsceneClock = 0;
        util::Timer::SetClockForTests([] { return g_cutsceneClock; }, 1.0 / 64.0);
        util::Timer::GetInstance().ResetForTests();
        util::Timer::GetInstance().SetSmoothing(0.0f);
        bones::BipedAnimationSet::Install(&bipeds_);
        audio_->Init("", false);
        std::filesystem::create_directories(data_.File("cutscenes"));
    }
    void TearDown() override
    {
        audio::AudioManager::ResetForTests();
        bones::BipedAnimationSet::Install(nullptr);
        util::Timer::SetClockForTests(nullptr, 0.0);
        util::Timer::GetInstance().ResetForTests();
        SpriteFixture::TearDown();
    }

    // Loads the voice-over table from the data folder's "vo/".
    void LoadVoices()
    {
        ASSERT_TRUE(audio::AudioManager::GetInstance().Load(new VoiceLines, true, false));
    }

    // Writes cutscenes/<name>.lua and answers its data name.
    std::string WriteCutscene(const std::string& name, const std::string& text)
    {
        const std::string path = "cutscenes/" + name + ".lua";
        testsupport::WriteText(data_.File(path), text);
        return path;
    }

    // One frame of 1/16 s: the frame clock moves on and the cutscene is ticked by it.
    void Step(cutscene::Cutscene& scene, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            g_cutsceneClock += 4;
            util::Timer::GetInstance().Tick();
            scene.Tick(util::Timer::GetInstance().GetFrameTime());
        }
    }

    static ProbeElement& Probe(const cutscene::Cutscene::Actor* actor)
    {
        return *static_cast<ProbeElement*>(actor->element);
    }

    testsupport::ScopedRecordingAudio audio_;
    bones::BipedAnimationSet bipeds_{bones::BipedAnimationSet::EmptyTag{}};
};

} // namespace cutscenetest
