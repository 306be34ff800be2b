// Character cutscene files from arbitrary text: the input is written as a cutscene file into a
// data folder of its own (which also holds a small "stylist" character and a biped "walk"),
// loaded, and played for 300 frames of 1/30 s on a stepped frame clock, drawn through a
// recording Graphics; every custom action toggles its actor's talking.
#include <cstdint>
#include <string>

#include "core/timer.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_character.h"
#include "cutscene/cutscene_element.h"
#include "fuzz_setup.h"
#include "graphics/recording_graphics.h"
#include "scene/bones/biped_animation_set.h"

namespace {

// Plays one cutscene per input against a fixed cast that is built once and kept for the life of
// the process. The first input writes the character file, reads the character data, installs the
// biped animations and switches the timer to the counter below; later inputs replace only the
// cutscene file. Each frame moves the counter, then the timer, then the scene, because each takes
// its time from the one before.
constexpr const char* kCharacter = R"(
Character = { AnimSets = { "Idle", "Talk" }, Idle = { "Idle" }, Talk = { "Talk" },
              Animations = { "Idle", "Talk", "Greet" } }
Idle = { Layers = { { ElementID = "body", Frames = { "character/a.png", "character/b.png" } } } }
Talk = { Layers = { { ElementID = "mouth", LipSync = 1, Frames = { "character/a.png", "character/b.png" } } } }
Greet = { NextAnim = "Idle", Layers = { { WrapAnim = 0, Frames = { "character/a.png", "character/b.png" } } } }
)";

// Builds a six-frame animation with one bone, "body", or with "walk_lipsync" as a second bone when
// mouth is set. boneCount is taken after the loop, so it matches the bones really added: 1 for
// "walk", 2 for "walk_talk".
bones::BipedAnimation* FuzzWalk(const std::string& name, bool mouth)
{
    auto* anim = new bones::BipedAnimation;
    anim->name = name;
    for (const char* boneName : {"body", "walk_lipsync"}) {
        if (!mouth && std::string(boneName) == "walk_lipsync") continue;
        bones::BipedAnimation::Bone bone;
        bone.name = boneName;
        bone.hash = static_cast<int32_t>(num::HashName(boneName));
        bone.defaultImage = mouth ? "mouth4" : "body";
        bone.frames.resize(6);
        for (auto& frame : bone.frames) frame.flags = 1;
        bone.frameCount = 6;
        anim->bones.push_back(bone);
    }
    anim->frameCount = 6;
    anim->boneCount = static_cast<int32_t>(anim->bones.size());
    return anim;
}

// Counts steps of 1/30 s and is not set back between inputs, so time keeps running forward from
// one cutscene to the next.
uint64_t g_fuzzClock = 0;

void ToggleTalking(const std::string&, const std::string&, cutscene::Cutscene::Actor* actor, void*)
{
    // An action may arrive without an actor, or with an actor that has no element; both are
    // ignored.
    if (actor && actor->element) actor->element->SetTalking(!actor->element->GetTalkState());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    SetUpLuaFuzzingOnce();
    RecordingGraphics& graphics = SetUpFuzzGraphicsOnce();
    static const FuzzDataFolder folder("character_cutscene");
    folder.WriteDataFile("cutscenes/fuzz.lua", data, size);
    static const bool ready = [] {
        if (!folder.WriteInput("character/stylist.lua", reinterpret_cast<const uint8_t*>(kCharacter),
                               std::char_traits<char>::length(kCharacter))) {
            std::abort();
        }
        cutscene::CutsceneCharacterData::Instance().LoadAll();
        // Static because Install is given its address, which must stay valid after this lambda
        // returns.
        static bones::BipedAnimationSet bipeds{bones::BipedAnimationSet::EmptyTag{}};
        bipeds.Add("walk", FuzzWalk("walk", false));
        bipeds.Add("walk_talk", FuzzWalk("walk_talk", true));
        bones::BipedAnimationSet::Install(&bipeds);
        util::Timer::SetClockForTests([] { return g_fuzzClock; }, 1.0 / 30.0);
        util::Timer::GetInstance().ResetForTests();
        util::Timer::GetInstance().SetSmoothing(0.0f);
        return true;
    }();
    (void)ready;

    cutscene::Cutscene scene;
    if (!scene.Load("cutscenes/fuzz.lua")) return 0;
    scene.SetCustomActionCallback(&ToggleTalking, nullptr);
    for (int i = 0; i < 300; ++i) {
        // Must come before the timer's Tick, which would otherwise read the same clock value twice
        // and see no time pass.
        ++g_fuzzClock;
        util::Timer::GetInstance().Tick();
        scene.Tick(util::Timer::GetInstance().GetFrameTime());
        scene.Render({0.0f, 0.0f}, 1.0f);
        // Emptied every frame so that recorded calls do not pile up over the 300 frames.
        graphics.ClearCalls();
    }
    return 0;
}
