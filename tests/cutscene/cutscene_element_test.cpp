// Character cutscene elements: a biped's mouth following the voice, a layered character's
// chains, placement and per-element state, and what a wait for an animation's end reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "core/random.h"
#include "cutscene/cutscene_character.h"
#include "cutscene/cutscene_element.h"
#include "graphics/debug_draw.h"
#include "scene/bones/biped_animation_set.h"
#include "ui/sprite_fixture.h"

namespace {

using bones::BipedAnimation;
using bones::BipedAnimationSet;
using cutscene::CutsceneBiped;
using cutscene::CutsceneCharacter;
using cutscene::CutsceneCharacterData;
using cutscene::CutsceneDecal;

constexpr float kTick = 1.0f / 60.0f;

// Audio data without any music, stings, sounds or loops. The voice line played by Speak is found
// by its file name under vo, so it needs no entry here.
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

// One bone per name, ten frames standing still.
BipedAnimation* ElementTestAnim(const std::string& name, const std::vector<std::pair<std::string, std::string>>& bones)
{
    auto* anim = new BipedAnimation;
    anim->name = name;
    for (const auto& [boneName, image] : bones) {
        BipedAnimation::Bone bone;
        bone.name = boneName;
        // The hash is derived from the bone's name and has to be set along with it, as these
        // animations are built by hand and not read from a file.
        bone.hash = static_cast<int32_t>(num::HashName(boneName));
        bone.defaultImage = image;
        bone.frames.resize(10);
        for (auto& f : bone.frames) f.flags = 1;
        bone.frameCount = 10;
        anim->bones.push_back(bone);
    }
    // The length is stored for the animation and again for each bone, and both have to agree with
    // the ten frames made above.
    anim->frameCount = 10;
    anim->boneCount = static_cast<int32_t>(anim->bones.size());
    return anim;
}

// The frame counts decide the timings below: Greet has two frames and then chains to wave, and
// Hold pairs a layer of two frames that does not wrap with a layer of four. Talk's eyes use the
// sprite animation longblink, whose length keeps Talk running.
constexpr const char* kStylistFile = R"(
System = { Width = 1366, Height = 768 }
Character = { AnimSets = { "Idle", "Talk" }, Idle = { "Idle" }, Talk = { "Talk" },
              Animations = { "Idle", "Talk", "Greet", "wave", "Hold" } }
Idle = { Layers = { { ElementID = "body", Offset = { 683, 0 }, Frames = "character/body.png" },
                    { ElementID = "eyes", Frames = { "character/eyes0.png", "character/eyes1.png" } } } }
Talk = { Layers = { { ElementID = "mouth", LipSync = 1, Frames = {
    "character/m0.png", "character/m1.png", "character/m2.png", "character/m3.png" } },
    { ElementID = "eyes", Frames = "longblink" } } }
Greet = { NextAnim = "wave", Layers = { { Frames = { "character/body.png", "character/eyes0.png" } } } }
wave = { Layers = { { Frames = "character/eyes1.png" } } }
Hold = { Layers = { { WrapAnim = 0, Frames = { "character/eyes0.png", "character/eyes1.png" } },
                    { Frames = { "character/body.png", "character/m0.png", "character/m1.png", "character/m2.png" } } } }
)";

class ElementTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, since the graphics device and the data folder used below come
        // from it.
        SpriteFixture::SetUp();
        gfx::SetScreenSize(1366, 768);
        num::SeedRand15(1);
        // The set is a member of this fixture but is installed globally, so TearDown has to take
        // it out again before the member is destroyed.
        BipedAnimationSet::Install(&bipeds_);
        for (const char* picture : {"character/body.png", "character/eyes0.png", "character/eyes1.png",
                                    "character/m0.png", "character/m1.png", "character/m2.png", "character/m3.png"}) {
            // The pictures get a real size because the hit test further down needs a sprite with
            // an area.
            graphics_->Add(picture, 64, 64);
        }
        std::filesystem::create_directories(data_.File("vo"));
        std::filesystem::create_directories(data_.File("character"));
        testsupport::WriteText(data_.File("vo/hello.ogg"), "a");
        testsupport::WriteText(data_.File("character/stylist.lua"), kStylistFile);
        // LoadAll reads the folder at once, so stylist.lua has to be written before this call.
        CutsceneCharacterData::Instance().LoadAll();
        // The mouths of the bipeds, as sprite-set names.
        std::filesystem::create_directories(data_.File("anim"));
        graphics_->Add("anim/mouths.png", 64, 64);
        std::string mouths;
        for (const char* name : {"mouth0", "mouth1", "mouth2", "mouth3", "mouth4", "lips10"}) {
            // These names are built from a prefix and a frame number. lips10 is the prefix lips1
            // followed by frame 0, not a tenth picture.
            mouths += std::string("{ Name = \"") + name + "\", ImageFile = \"anim/mouths.png\", SpriteC = 1 },\n";
        }
        // Two seconds a run: a talk animation that lasts.
        mouths += "{ Name = \"longblink\", ImageFile = \"anim/mouths.png\", SpriteC = 4, FrameTime = 2, GridU = 4, GridV = 1 },\n";
        WriteSprites("anim/mouths.lua", mouths);
        ui::SpriteSet::Instance().AddSet("anim/mouths.lua", true);
        ASSERT_TRUE(audio::AudioManager::GetInstance().Load(new VoiceLines, true, false));
    }
    void TearDown() override
    {
        // The global managers are cleared before the base class takes down the device and sprites
        // they may use.
        audio::AudioManager::ResetForTests();
        BipedAnimationSet::Install(nullptr);
        SpriteFixture::TearDown();
    }

    // Plays the voice line at the level.
    void Speak(float level)
    {
        audio::AudioManager& manager = audio::AudioManager::GetInstance();
        // The line is started only when no voice is playing, so calling this on every tick changes
        // the level and does not restart the sound. A failed ASSERT here leaves only this helper,
        // not the test that called it.
        if (manager.GetVOChannel() == 0) {
            ASSERT_TRUE(manager.PlayVoiceOver("hello", 1.0f, nullptr));
        }
        // Levels are stored by channel, and the channel is known only once the line is playing.
        audio_->levels[manager.GetVOChannel()] = level;
    }

    testsupport::ScopedRecordingAudio audio_;
    BipedAnimationSet bipeds_{BipedAnimationSet::EmptyTag{}};
};

TEST_F(ElementTest, BipedMouthFollowsTheVoiceOverItsFourImages)
{
    bipeds_.Add("greet", ElementTestAnim("greet", {{"body", "body"}}));
    // The talking version is found by the suffix _talk, and its mouth by the bone that ends in
    // _lipsync. The bone's image mouth4 is read as the prefix mouth and a count of 4.
    bipeds_.Add("greet_talk", ElementTestAnim("greet_talk", {{"body", "body"}, {"greet_lipsync", "mouth4"}}));
    CutsceneBiped biped(nullptr);
    biped.Init("greet");
    EXPECT_EQ(biped.GetInstance().currentName, "greet");
    EXPECT_TRUE(biped.HasTalk());
    biped.SetTalking(true);
    EXPECT_EQ(biped.GetInstance().currentName, "greet_talk");
    ASSERT_NE(biped.GetLipSyncBone(), nullptr);
    EXPECT_EQ(biped.GetLipSyncPrefix(), "mouth");
    EXPECT_EQ(biped.GetLipSyncFrames(), 4);

    // The smoothed level settles at half the voice's, so a loud line is needed for the widest mouth.
    std::set<std::string> shown;
    // The level rises from 0 to 4 over 120 ticks and falls back to 0 over the next 120; at i = 60
    // and at i = 180 it is 2. The slow ramp lets the smoothed level pass through each mouth image.
    for (int i = 0; i <= 240; ++i) {
        Speak(4.0f * (i <= 120 ? static_cast<float>(i) / 120.0f : static_cast<float>(240 - i) / 120.0f));
        biped.Tick(kTick);
        shown.insert(biped.GetLipSyncBone()->sprite.name);
    }
    // The sets must match exactly. mouth4 exists as a sprite but must not appear, because the 4 is
    // a number of images and the frames run from 0 to 3.
    EXPECT_EQ(shown, (std::set<std::string>{"mouth0", "mouth1", "mouth2", "mouth3"}));

    // Not talking: the mouth closes.
    biped.SetTalking(false);
    // The voice goes on at level 1, so only the talking flag can be what closes the mouth.
    Speak(1.0f);
    biped.Tick(kTick);
    EXPECT_EQ(biped.GetLipSyncFrame(), 0);
}

TEST_F(ElementTest, BipedMouthOfOneFrameKeepsItsFirstImage)
{
    // There is no nod_talk animation here. The mouth bone sits in the plain one, and that alone
    // makes HasTalk true.
    bipeds_.Add("nod", ElementTestAnim("nod", {{"nod_lipsync", "lips1"}}));
    CutsceneBiped biped(nullptr);
    biped.Init("nod");
    EXPECT_TRUE(biped.HasTalk()) << "a controller without set-up still counts";
    biped.SetTalking(true);
    for (int i = 0; i < 30; ++i) {
        Speak(1.0f);
        biped.Tick(kTick);
    }
    EXPECT_EQ(biped.GetLipSyncBone()->sprite.name, "lips10") << "one frame: the name followed by 0";
}

TEST_F(ElementTest, CharacterChainsIdlesAndTalks)
{
    CutsceneCharacter stylist(nullptr);
    stylist.Init("stylist");
    ASSERT_NE(stylist.GetData(), nullptr);
    // The length is 1, so the last value is 0. A character reports 1 while an animation plays and
    // 0 once it has ended, which lets a wait for the last frame work without knowing the layers'
    // frame counts.
    EXPECT_EQ(stylist.GetAnimationLength(), 1);
    stylist.Tick(kTick);
    ASSERT_NE(stylist.GetCurrentAnimation(), nullptr) << "an idle animation is picked";
    EXPECT_EQ(stylist.GetCurrentAnimation()->name, "Idle");

    std::vector<std::string> ended;
    // The lambda captures nothing and gets the vector through the user pointer. The animation may
    // be null, in which case an empty name is recorded.
    stylist.animationEnded.AddListener(&ended, [](cutscene::CharAnim* anim, void* user, uint32_t) {
        static_cast<std::vector<std::string>*>(user)->push_back(anim ? anim->name : "");
    });
    stylist.SetAnimation("Greet");
    // Greet has two frames. The first tick moves to the second frame, and the second tick runs
    // past it, fires animationEnded and starts wave.
    stylist.Tick(kTick);
    EXPECT_EQ(stylist.GetAnimationValue(), 1) << "still playing";
    stylist.Tick(kTick);
    EXPECT_EQ(ended, (std::vector<std::string>{"Greet"}));
    // The value reports the end of Greet even though wave is already the current animation, so a
    // chain does not hide the end from a waiting frame.
    EXPECT_EQ(stylist.GetAnimationValue(), 0);
    ASSERT_NE(stylist.GetCurrentAnimation(), nullptr);
    EXPECT_EQ(stylist.GetCurrentAnimation()->name, "wave") << "NextAnim";

    // A layer that does not wrap stops on its last frame; the animation ends with the last layer.
    stylist.SetAnimation("Hold");
    // After three ticks the layer of two frames has stopped on frame 1, while the layer of four
    // needs one tick more. That fourth tick ends Hold.
    for (int i = 0; i < 3; ++i) stylist.Tick(kTick);
    EXPECT_EQ(stylist.GetLayers()[0]->frame, 1);
    EXPECT_TRUE(stylist.GetLayers()[0]->done);
    EXPECT_FALSE(stylist.GetLayers()[1]->done);
    stylist.Tick(kTick);
    EXPECT_EQ(ended.back(), "Hold");

    // The switch to the Talk set happens inside SetTalking, with no tick in between, and the same
    // holds for the way back to Idle.
    stylist.SetTalking(true);
    EXPECT_TRUE(stylist.IsTalking());
    ASSERT_EQ(stylist.GetCurrentAnimation()->name, "Talk");
    EXPECT_TRUE(stylist.HasLipSyncLayer());
    Speak(1.0f);
    // Thirty ticks are half a second, while longblink runs for two, so Talk cannot end within the
    // loop.
    for (int i = 0; i < 30; ++i) stylist.Tick(kTick);
    EXPECT_EQ(stylist.GetCurrentAnimation()->name, "Talk") << "talking goes on with the talk set";
    EXPECT_GT(stylist.GetLayers()[0]->lipSyncFrame, 0) << "the mouth opens with the voice";
    EXPECT_NE(stylist.GetLayers()[0]->sprite.name, "character/m0.png");
    stylist.SetTalking(false);
    EXPECT_EQ(stylist.GetCurrentAnimation()->name, "Idle");
}

TEST_F(ElementTest, TwoCharactersOfOneFileKeepTheirOwnLayers)
{
    CutsceneCharacter first(nullptr);
    CutsceneCharacter second(nullptr);
    first.Init("stylist");
    second.Init("STYLIST");
    // Both elements point to the same character data. The frame, the sprite and the visibility of
    // a part therefore have to live in the element, or one character would change the other.
    ASSERT_EQ(first.GetData(), second.GetData());
    first.SetAnimation("Idle");
    second.SetAnimation("Idle");
    first.Tick(kTick);
    // Layer 1 is the eyes, with two frames. One tick moves only the character that was ticked from
    // frame 0 to frame 1.
    EXPECT_EQ(first.GetLayers()[1]->frame, 1);
    EXPECT_EQ(second.GetLayers()[1]->frame, 0);
    EXPECT_EQ(second.GetLayers()[1]->sprite.name, "character/eyes0.png");
    first.SetPartVisible("EYES", false);
    EXPECT_FALSE(first.IsPartVisible("eyes"));
    EXPECT_TRUE(second.IsPartVisible("eyes"));
    EXPECT_FALSE(first.IsPartVisible("")) << "an empty name is no part";
}

TEST_F(ElementTest, CharacterLayersArePlacedInScreenUnits)
{
    CutsceneCharacter stylist(nullptr);
    stylist.Init("stylist");
    stylist.SetAnimation("Idle");
    stylist.SetPosition({0.1f, 0.2f});
    stylist.Render({0.0f, 0.0f}, 1.0f);
    // This is a reference into the layer, so the results of the later Render calls are read
    // through it. Setting another animation in between could leave it dangling.
    const auto& body = stylist.GetLayers()[0]->sprite;
    // The layer's offset of 683 / 1366 = 0.5 is added to the character's x of 0.1.
    EXPECT_FLOAT_EQ(body.position.x, 0.6f) << "683 of 1366 pixels is half the screen";
    EXPECT_FLOAT_EQ(body.position.y, 0.2f);
    EXPECT_LT(body.uv1.x, body.uv2.x);

    stylist.SetFlip(true);
    stylist.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_GT(body.uv1.x, body.uv2.x) << "a flipped character mirrors its pictures";

    // No developer build: a hit queues no debug box.
    stylist.SetFlip(false);
    // Rendering again refreshes the sprite after the flip is undone, and the hit tests below use
    // its position and size.
    stylist.Render({0.0f, 0.0f}, 1.0f);
    const uint32_t boxes = dd::Manager::GetInstance().GetBoxCount();
    stylist.ContainsPoint(body.position + body.size * 0.5f);
    EXPECT_EQ(dd::Manager::GetInstance().GetBoxCount(), boxes);
    std::string part;
    ASSERT_TRUE(body.HasImage());
    EXPECT_GT(body.size.x, 0.0f);
    // The point lies half a size in from the sprite's position. The part comes back as the layer's
    // ElementID.
    EXPECT_TRUE(stylist.HitTestPart(body.position + body.size * 0.5f, part));
    EXPECT_EQ(part, "body");
}

TEST_F(ElementTest, DecalsReportTheirFrameAndLength)
{
    std::filesystem::create_directories(data_.File("fx"));
    WriteSprites("fx/sprites.lua", R"({ Name = "spark", ImageFile = "fx/spark.png", SpriteC = 4, FrameTime = 10, GridU = 4, GridV = 1 },)");
    graphics_->Add("fx/spark.png", 256, 64);
    ui::SpriteSet::Instance().AddSet("fx/sprites.lua", true);
    CutsceneDecal decal(nullptr);
    decal.Init("spark");
    // A tick of zero seconds lets the decal take up its sprite without moving the animation on.
    decal.Tick(0.0f);
    EXPECT_EQ(decal.GetAnimationLength(), 4);
    EXPECT_EQ(decal.GetAnimationValue(), 0);
    decal.SetSpeed(2.0f);
    // Ten frames a second for 0.1 s is one frame, and speed 2 makes it two.
    decal.Tick(0.1f);
    EXPECT_EQ(decal.GetAnimationValue(), 2) << "speed 2 runs twice as fast";

    CutsceneDecal picture(nullptr);
    picture.Init("character/body.png");
    picture.Tick(kTick);
    // A plain picture has one frame and is already on it, so it reads as an animation that has
    // ended.
    EXPECT_EQ(picture.GetAnimationLength(), 1);
    EXPECT_EQ(picture.GetAnimationValue(), 0);
    picture.SetPosition({0.5f, 0.25f});
    // The camera offset is taken off before the zoom: x is (0.5 - 0.25) * 2 = 0.5 and y is (0.25 -
    // 0) * 2 = 0.5.
    picture.Render({0.25f, 0.0f}, 2.0f);
    EXPECT_FLOAT_EQ(picture.GetSprite().position.x, 0.5f);
    EXPECT_FLOAT_EQ(picture.GetSprite().position.y, 0.5f);
}

} // namespace
