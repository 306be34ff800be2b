// The presentation actions: emote and alert bubbles, the glow, the attention mark, effects on
// actors and props, floating texts, sounds and the music volume.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../interface/hst_bubble_fixture.h"
#include "../interface/hst_text_fixture.h"
#include "app/game_rms.h"
#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "core/str_man.h"
#include "hst/interface/hst_bubble.h"
#include "hst/world/hst_action_present.h"
#include "hst_script_fixture.h"
#include "hst_sound_fixture.h"
#include "scene/vfx/vfx_system.h"

namespace {

using hsttest::HSTScriptTest;
using hsttest::ScriptRow;
using hsttest::ShownHearts;

// An effect that runs until it is stopped.
class PresentTestPart : public vfx::SFXType {
public:
    using SFXType::SFXType;
    void Update(float) override {}
    void Render(const math::Vec2&, float) override {}
};

constexpr const char* kPresentEffects = R"(SpecialFX = {
    { Name = "sparkle", Type = "PRESENTPART" },
    { Name = "smoke", Type = "PRESENTPART" },
})";

// The world props and one that names a bubble offset.
constexpr const char* kPresentProps = R"(Props = {
  { Name = "table", States = "clean,dirty", ActiveLogic = "table", GrantItem = "cake" },
  { Name = "seat_up", States = "free", ActiveLogic = "seat", AccessDir = "UP" },
  { Name = "oven", States = "idle", BaseAnim = "no_such_anim", GrantItem = "bread" },
  { Name = "lamp", States = "off", BubbleOffsetX = 3, BubbleOffsetY = 4 },
})";

class HSTPresentTest : public HSTScriptTest {
public:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        WriteData(hst::HSTPropData::kFile, kPresentProps);
        hst::HSTPropData::Instance().Load();
        vfx::VFXSystemFactory::Instance().Register("PRESENTPART", [](vfx::VFXSystemInfo* info, float scale) -> vfx::SFXType* {
            return new PresentTestPart(info, scale);
        });
        WriteData(vfx::VFXSystemData::kFileName, kPresentEffects);
        vfx::VFXSystemData::Instance().LoadData();
        vfx::VFXSystem::Instance().Reset();
        lang::StrMan::GetInstance().AddText("bonus_key", u"Bonus!");
        // Floating texts are drawn into render targets with a font.
        Graphics::Create(std::make_unique<RecordingGraphics>());
        static_cast<RecordingGraphics*>(Graphics::GetInstance())->EnableRenderTargets();
        HSTTextUseFakeFonts();
        ResetWorld();
    }
    void TearDown() override
    {
        level.reset();
        FontManager::GetInstance().ResetForTests();
        hst::HSTUtil::ResetForTests();
        Graphics::Destroy();
        audio::AudioManager::ResetForTests();
        // The effects table is process-wide: later suites find none of these two.
        WriteData(vfx::VFXSystemData::kFileName, "SpecialFX = {}");
        vfx::VFXSystemData::Instance().LoadData();
        vfx::VFXSystem::Instance().Reset();
        lang::StrMan::ResetForTests();
        HSTScriptTest::TearDown();
    }

    // The list given to an actor with a target object, then seconds of frames.
    void RunOn(hst::HSTActor* actor, const std::string& list, hst::HSTObj* object, float seconds = 0.1f)
    {
        actor->AddActions(list, object, false, "present test");
        Step(seconds);
    }

    // "name@x,y" of each running effect of the actor, in start order.
    static std::string Effects(const hst::HSTActor* actor)
    {
        std::string text;
        vfx::VFXSystem& system = vfx::VFXSystem::Instance();
        for (const vfx::SFXHandle& handle : actor->GetEffects()) {
            const vfx::SFXType* part = system.IsDone(handle) ? nullptr : system.Find(handle);
            if (!part) continue;
            const math::Vec2& at = part->GetPosition();
            text += (text.empty() ? "" : " ") + part->GetInfo()->name.GetName() + "@" + Coord(at.x) + "," + Coord(at.y);
        }
        return text;
    }
    // Positions in pixels of the 1366 x 768 screen, rounded.
    static std::string Coord(float value) { return std::to_string(static_cast<int>(value * 1000.0f + 0.5f)); }
    static std::string At(const hst::HSTActor* actor)
    {
        return Coord(actor->GetPosition().x) + "," + Coord(actor->GetPosition().y);
    }
    static std::string PropFX(const hst::HSTProp* prop)
    {
        std::string text;
        for (const num::HashedName& fx : prop->GetPlayingFX()) text += (text.empty() ? "" : " ") + fx.GetName();
        return text;
    }
    // The bubbles play their animations.
    hsttest::BubbleAnimations bubbleAnimations_;
};

// ---- The table -----------------------------------------------------------------------------

TEST_F(HSTPresentTest, ScriptRows)
{
    const auto glowing = [](bool on) { return [on](HSTScriptTest& t) { EXPECT_EQ(t.bob->IsGlowing(), on); }; };
    const auto bubble = [](const char* text, int32_t state) {
        return [text, state](HSTScriptTest& t) {
            const hst::HSTBubble* b = t.bob->GetOrderBubble();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->GetImages(), std::vector<std::string>{text});
            EXPECT_EQ(b->GetState(), state);
            EXPECT_EQ(ShownHearts(*b), 0);
        };
    };
    const auto noBubble = [](HSTScriptTest& t) { EXPECT_EQ(t.bob->GetOrderBubble(), nullptr); };
    const auto effects = [](std::string want) {
        return [want](HSTScriptTest& t) {
            std::string expanded = want;
            const std::string self = "SELF";
            if (size_t at = expanded.find(self); at != std::string::npos) expanded.replace(at, self.size(), At(t.bob));
            EXPECT_EQ(Effects(t.bob), expanded);
        };
    };
    const auto floater = [](std::string text, num::ColorARGB colour) {
        return [text, colour](HSTScriptTest& t) {
            const auto& texts = t.bob->GetFloater()->GetTexts();
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, text);
            EXPECT_EQ(texts[0].colour, colour) << std::hex << texts[0].colour;
            EXPECT_EQ(texts[0].amount, 0);
        };
    };
    const auto noFloater = [](HSTScriptTest& t) { EXPECT_TRUE(t.bob->GetFloater()->GetTexts().empty()); };
    const std::string needsFive = HSTDoFloater::kNeedsFiveMessage;

    RunScriptRows({
        // Glow: half a second for nothing, 0 or anything below 0.01; else the seconds given.
        {"glow", 0.45f, "", glowing(true)},
        {"glow", 0.55f, "", glowing(false)},
        {"glow[0]", 0.55f, "", glowing(false)},
        {"glow[0.005]", 0.45f, "", glowing(true)},
        {"glow[0.005]", 0.55f, "", glowing(false)},
        {"glow[nan]", 0.55f, "", glowing(false)},
        {"glow[2]", 1.9f, "", glowing(true)},
        {"glow[2]", 2.1f, "", glowing(false)},
        // Emotes on an actor without a group: its own bubble, no hearts, closed by the timeout.
        // The timeout runs from the end of the opening animation (0.5 s here).
        {"emote[smile, 4]", 4.4f, "", bubble("smile", hst::HSTBubble::kStateActive)},
        {"emote[smile, 4]", 4.65f, "", bubble("smile", hst::HSTBubble::kStateClosing)},
        {"emote[smile, 4]", 5.3f, "", noBubble},
        {"emote[smile]", 10.0f, "", bubble("smile", hst::HSTBubble::kStateActive)},
        {"emote_noheart[frown]", 0.1f, "", bubble("frown", hst::HSTBubble::kStateOpening)},
        {"emote[smile, 4], emote_end", 0.1f, "", bubble("smile", hst::HSTBubble::kStateClosing)},
        {"emote[smile, 4], emote_end", 0.65f, "", noBubble},
        {"emote_end", 0.1f, "", noBubble},
        // Alerts on the actor.
        {"alert[10, -5]", 0.1f, "",
         [](HSTScriptTest& t) {
             const hst::HSTBubble* b = t.bob->GetOrderBubble();
             ASSERT_NE(b, nullptr);
             EXPECT_EQ(b->GetImages(), std::vector<std::string>{"emote_prompt"});
             EXPECT_TRUE(b->HasNoHearts());
             EXPECT_FLOAT_EQ(b->scale, 0.7f);
             EXPECT_FLOAT_EQ(b->offset.x, 10.0f);
             EXPECT_FLOAT_EQ(b->offset.y, -5.0f);
         }},
        {"alert", 0.1f, "",
         [](HSTScriptTest& t) {
             ASSERT_NE(t.bob->GetOrderBubble(), nullptr);
             EXPECT_FLOAT_EQ(t.bob->GetOrderBubble()->offset.x, 0.0f);
             EXPECT_FLOAT_EQ(t.bob->GetOrderBubble()->offset.y, 0.0f);
         }},
        {"alert[10, -5], stop_alert", 0.1f, "", noBubble},
        {"prop_alert[1], prop_stop_alert", 0.1f, "", noBubble},
        // Effects on the actor, at its own position; stopping ends them.
        {"play_fx[sparkle]", 0.1f, "", effects("sparkle@SELF")},
        {"play_fx[sparkle, 0]", 0.1f, "", effects("sparkle@SELF")},
        {"play_prop_fx[sparkle]", 0.1f, "", effects("sparkle@SELF")},
        {"play_fx[sparkle], play_fx[smoke], stop_fx[SPARKLE]", 0.1f, "", effects("smoke@SELF")},
        {"play_fx[sparkle], stop_prop_fx[sparkle]", 0.1f, "", effects("")},
        {"play_fx", 0.1f, "", effects("")},
        {"play_fx[no_such_fx]", 0.1f, "", effects("")},
        // The customers at the target prop: without one, nothing plays.
        {"play_fx[sparkle, 1]", 0.1f, "", effects("")},
        // Floating texts: the localised key (the key itself without a text) in the packed colour.
        {"floater[bonus_key, 255, 0, 0, 255]", 0.1f, "", floater("Bonus!", 0xFFFF0000)},
        {"floater[other_key, 0, 255, 0, 128]", 0.1f, "", floater("other_key", 0x8000FF00)},
        {"floater[k, 0, 0, 255, 0]", 0.1f, "", floater("k", 0x000000FF)},
        {"floater[k, 256, -1, 511, 257]", 0.1f, "", floater("k", 0x0100FFFF)},
        {"floater[k, 1.9, 2x, red, 255]", 0.1f, "", floater("k", 0xFF010200)},
        {"floater[bonus_key, 255, 0, 0]", 0.1f, needsFive, noFloater},
        {"floater[bonus_key, 255, 0, 0, 255, 9]", 0.1f, needsFive, noFloater},
        {"floater", 0.1f, needsFive, noFloater},
        // The attention mark, by instance name; an empty or unknown name clears it.
        {"set_attention[oven]", 0.1f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(t.level->GetTipArrowTarget(), t.oven);
             EXPECT_TRUE(t.oven->HasAttention());
         }},
        {"set_attention[oven], set_attention", 0.1f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(t.level->GetTipArrowTarget(), nullptr);
             EXPECT_FALSE(t.oven->HasAttention());
         }},
        {"set_attention[oven], set_attention[table]", 0.1f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(t.level->GetTipArrowTarget(), t.table);
             EXPECT_FALSE(t.oven->HasAttention());
             EXPECT_TRUE(t.table->HasAttention());
         }},
        {"set_attention[nowhere]", 0.1f, "", [](HSTScriptTest& t) { EXPECT_EQ(t.level->GetTipArrowTarget(), nullptr); }},
        // Sounds without a loaded audio manager do nothing, quietly; so does an empty volume.
        {"play_sound[chime], loop_sound[hum], stop_sound[hum], play_sound, loop_sound, stop_sound", 0.1f, "",
         [](HSTScriptTest& t) { EXPECT_TRUE(t.bob->GetCurrentAction() == nullptr); }},
        {"scale_music_volume", 0.1f, "", nullptr},
    });
}

// ---- Customers ---------------------------------------------------------------------------

TEST_F(HSTPresentTest, EmotesOfACustomerGoToTheGroupWithOrWithoutHearts)
{
    group->GetPatience() = math::Counter(50.0f);
    ASSERT_EQ(group->GetPatienceHearts(), 5);
    RunOn(cust, "emote[smile]", nullptr);
    ASSERT_NE(group->GetBubble(), nullptr);
    EXPECT_EQ(cust->GetOrderBubble(), nullptr);
    EXPECT_EQ(group->GetBubble()->GetImages(), std::vector<std::string>{"smile"});
    EXPECT_EQ(group->GetBubble()->GetLastHearts(), 5);

    // The no-heart emote replaces the group's bubble and shows none, even at full patience.
    RunOn(cust, "emote_noheart[smile]", nullptr);
    ASSERT_NE(group->GetBubble(), nullptr);
    EXPECT_TRUE(group->GetBubble()->HasNoHearts());
    EXPECT_EQ(ShownHearts(*group->GetBubble()), 0);
    EXPECT_EQ(group->GetBubble()->GetState(), hst::HSTBubble::kStateOpening);

    // emote_end on a member closes the group's bubble, not the member's own.
    auto* own = new hst::HSTBubble(level.get());
    cara->ReplaceBubble(own);
    RunOn(cara, "emote_end", nullptr);
    EXPECT_EQ(group->GetBubble()->GetState(), hst::HSTBubble::kStateClosing);
    EXPECT_EQ(own->GetState(), hst::HSTBubble::kStateNone);
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTPresentTest, EffectsReachTheCustomerAtTheTargetProp)
{
    // The group holds the table group of the seat; with "1" the effect plays on its first
    // member, Cust, at Cust's position.
    ASSERT_FALSE(Controller().GetTableGroups().empty());
    group->SetTableGroup(Controller().GetTableGroups().front().get());
    RunOn(bob, "play_fx[sparkle, 1]", seat);
    EXPECT_EQ(Effects(bob), "");
    EXPECT_EQ(Effects(cust), "sparkle@" + At(cust));
    // A node name that Cust's animation lacks plays nothing, as does a prop no group uses.
    RunOn(bob, "play_fx[smoke, 1, hand]", seat);
    RunOn(bob, "play_fx[smoke, 1, hand], play_fx[smoke, 1]", oven);
    EXPECT_EQ(Effects(cust), "sparkle@" + At(cust));
    EXPECT_EQ(Effects(bob), "");

    // Stopping with "1" stops the customer's effect and the actor's own.
    RunOn(bob, "play_fx[sparkle]", nullptr);
    RunOn(bob, "stop_fx[sparkle, 1]", seat);
    EXPECT_EQ(Effects(cust), "");
    EXPECT_EQ(Effects(bob), "");
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTPresentTest, PropEffectsPlayOnTheTargetProp)
{
    RunOn(bob, "play_prop_fx[sparkle], play_prop_fx[smoke, 1]", oven);
    EXPECT_EQ(PropFX(oven), "sparkle smoke");
    EXPECT_EQ(Effects(bob), "");
    // play_fx with a prop still plays on the actor.
    RunOn(bob, "play_fx[sparkle]", oven);
    EXPECT_EQ(Effects(bob), "sparkle@" + At(bob));
    // stop_prop_fx stops the prop's effect and the actor's of the same name.
    RunOn(bob, "stop_prop_fx[sparkle]", oven);
    EXPECT_EQ(PropFX(oven), "smoke");
    EXPECT_EQ(Effects(bob), "");
    // stop_fx leaves the prop alone.
    RunOn(bob, "stop_fx[smoke]", oven);
    EXPECT_EQ(PropFX(oven), "smoke");
}

TEST_F(HSTPresentTest, PropAlertsGoToThePropAtItsBubbleOffset)
{
    hst::HSTProp* lamp = AddProp("lamp", 16, 10);
    RunOn(bob, "prop_alert[10, -5]", lamp);
    const hst::HSTBubble* b = lamp->GetBubble();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetImages(), std::vector<std::string>{"emote_prompt"});
    EXPECT_FLOAT_EQ(b->scale, 0.7f);
    EXPECT_FLOAT_EQ(b->offset.x, 13.0f);
    EXPECT_FLOAT_EQ(b->offset.y, -1.0f);
    EXPECT_EQ(bob->GetOrderBubble(), nullptr);
    // "alert" with a target prop is the same action.
    RunOn(bob, "stop_alert", lamp);
    EXPECT_EQ(lamp->GetBubble(), nullptr);
    RunOn(bob, "alert", lamp);
    EXPECT_NE(lamp->GetBubble(), nullptr);
}

TEST_F(HSTPresentTest, AttentionNamesPassThroughTheControllersNameTables)
{
    Controller().SetPropAlias("stove", "oven");
    RunOn(bob, "set_attention[stove]", nullptr);
    EXPECT_EQ(level->GetTipArrowTarget(), oven);
    // An object that goes takes the mark with it.
    level->RemoveObject(oven);
    Step(0.1f);
    EXPECT_EQ(level->GetTipArrowTarget(), nullptr);
}

// ---- Sound and music -----------------------------------------------------------------------

TEST_F(HSTPresentTest, SoundsAndLoopsGoThroughTheAudioManager)
{
    testsupport::ScopedRecordingAudio recording;
    WriteData("sounds/chime.wav", "chime bytes");
    WriteData("sounds/hum.wav", "hum bytes");
    WriteData("sounds/segments.lua", "AudioSegments = {}");
    WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'chime', Filename = 'sounds/chime.wav' },"
                                      "              { Name = 'hum', Filename = 'sounds/hum.wav' } }");
    recording->Init("sounds/soundbank.lua", false);
    audio::AudioManager& manager = audio::AudioManager::GetInstance();
    ASSERT_TRUE(manager.Load(new hsttest::OneSoundMap("chime", "hum"), true, false));

    RunOn(bob, "play_sound[chime]", nullptr);
    manager.Update(0.016f);
    size_t chimes = 0;
    for (const auto& call : recording->Calls("sample")) chimes += call.name == "sounds/chime.wav";
    EXPECT_EQ(chimes, 1u);

    // Two references hold the loop; it stops with the last release only.
    RunOn(bob, "loop_sound[hum], loop_sound[hum], stop_sound[hum]", nullptr);
    manager.Update(0.016f);
    EXPECT_TRUE(recording->Calls("stop").empty());
    RunOn(bob, "stop_sound[hum]", nullptr);
    manager.Update(0.016f);
    EXPECT_EQ(recording->Calls("stop").size(), 1u);
}

TEST_F(HSTPresentTest, MusicVolumeScalesThePlayersSettingWithoutChangingIt)
{
    GameRMS store(dir.Path(), "present_test.rms");
    store.GetHeader().musicVolume = 80.0f;
    audio::Audio& backEnd = audio::Audio::Get();
    const struct {
        const char* list;
        float volume;
    } cases[] = {
        {"scale_music_volume[0.5]", 40.0f}, {"scale_music_volume[2]", 80.0f}, {"scale_music_volume[-1]", 0.0f},
        {"scale_music_volume[0.33]", 26.0f}, {"scale_music_volume[nan]", 0.0f}, {"scale_music_volume[1]", 80.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        RunOn(bob, c.list, nullptr);
        EXPECT_FLOAT_EQ(backEnd.GetMusicVolume(), c.volume);
        EXPECT_FLOAT_EQ(store.GetHeader().musicVolume, 80.0f);
    }
    backEnd.SetMusicVolume(static_cast<int32_t>(audio::Audio::kDefaultCategoryVolume));
}

// ---- Descriptors for tools -----------------------------------------------------------------

TEST_F(HSTPresentTest, ParameterDescriptors)
{
    struct Want {
        const char* keyword;
        std::string described;  // label|type|optional per parameter, "; " between them
    };
    const Want wants[] = {
        {"emote", "Timeout|time|1"},
        {"emote_noheart", "Timeout|time|1"},
        {"glow", "Glow duration|time|1"},
        {"set_attention", "Object (blank to stop)|prop|1"},
        {"play_fx", "VFX to play|string|0; Play at actor?|bool|1"},
        {"play_prop_fx", "VFX to play|string|0; Play at actor?|bool|1"},
        {"stop_fx", "VFX to stop|string|0"},
        {"stop_prop_fx", "VFX to stop|string|0"},
        {"play_sound", "SFX to play|string|0"},
        {"emote_end", ""}, {"alert", ""}, {"prop_alert", ""}, {"stop_alert", ""}, {"prop_stop_alert", ""},
        {"floater", ""}, {"loop_sound", ""}, {"stop_sound", ""}, {"scale_music_volume", ""},
    };
    for (const Want& want : wants) {
        SCOPED_TRACE(want.keyword);
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName(want.keyword, bob, "", nullptr));
        ASSERT_NE(action, nullptr);
        action->DescribeParams();
        action->DescribeParams();  // described twice, listed once
        std::string described;
        for (const auto& info : action->GetParamInfo()) {
            described += std::string(described.empty() ? "" : "; ") + info.label + "|" + info.type + "|" +
                         std::to_string(info.optional);
        }
        EXPECT_EQ(described, want.described);
    }
    std::unique_ptr<hst::HSTAction> emote(hst::HSTAction::CreateFromName("emote", bob, "", nullptr));
    emote->DescribeParams();
    EXPECT_FLOAT_EQ(emote->GetParamInfo()[0].defaultValue.number, -1.0f);
    std::unique_ptr<hst::HSTAction> glow(hst::HSTAction::CreateFromName("glow", bob, "", nullptr));
    glow->DescribeParams();
    EXPECT_FLOAT_EQ(glow->GetParamInfo()[0].defaultValue.number, 0.5f);
    std::unique_ptr<hst::HSTAction> fx(hst::HSTAction::CreateFromName("play_fx", bob, "", nullptr));
    fx->DescribeParams();
    EXPECT_EQ(fx->GetParamInfo()[1].defaultValue.integer, 0);
}

} // namespace
