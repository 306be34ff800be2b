// Character cutscenes: reading actors and frames, the waits (time, event, animation), straight
// moves timed by speed or duration, events, custom actions, removal and the draw order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "character_cutscene_fixture.h"
#include "cutscene/cutscene.h"
#include "cutscene/cutscene_character.h"
#include "cutscene/cutscene_element.h"

namespace {

using cutscene::Cutscene;
using cutscenetest::CharacterCutsceneTest;
using cutscenetest::ProbeElement;

// LoadOne keeps the scene in the fixture, so a test can hold references to it and to its actor
// until the next LoadOne.
class CutsceneTest : public CharacterCutsceneTest {
protected:
    // A file of one "probe" actor "a" with the given frames.
    Cutscene& LoadOne(const std::string& frames)
    {
        // This destroys the scene of an earlier call, and any reference to it, its actor or its
        // element is dead from here on.
        scene_ = std::make_unique<Cutscene>();
        const std::string path =
            WriteCutscene("one", "Cutscene = { Actors = { 'a' } }\na = { Type = 'probe', Frames = { " + frames + " } }\n");
        // ASSERT cannot be used in a function that returns a value. A failed load is therefore
        // only recorded here, and the test carries on with an empty scene.
        EXPECT_TRUE(scene_->Load(path)) << testsupport::LogCapture::Text();
        return *scene_;
    }
    // The scene must have loaded its actor, as front() on an empty list is undefined.
    Cutscene::Actor& First() { return *scene_->GetActors().front(); }

    std::unique_ptr<Cutscene> scene_;
    testsupport::ScopedLogCapture log_;
};

TEST_F(CutsceneTest, LoadReadsActorsAndFramesAndSkipsBadOnes)
{
    // Of the six entries only a and b become actors: nobody has no table, 7 is not a name,
    // frameless has no Frames and robot is of an unknown type. An empty Frames list, as in b, is
    // accepted.
    const std::string path = WriteCutscene("cast", R"(
Cutscene = { Music = "theme", Waypoints = "salon_points", NextCutscene = "after",
             Actors = { "a", "nobody", 7, "frameless", "robot", "b" } }
a = { Type = "PROBE", FromData = "the_data", Frames = {
    { To = { 640, 128 }, From = 3, DelayTime = 1.5, DelayEvent = "go", DelayAnimation = 1, SetAnimation = "walk",
      TriggerEvent = "there", TriggerAudio = "sounds/step.ogg", TriggerVFX = "puff", RoomAction = "open",
      CustomAction = "say", CustomTarget = "hello", SetSort = 4, Duration = 2, MoveSpeed = 0.5, ToDelete = 1, Flip = true },
    "not a frame",
    { From = { 1, 2, 3 }, To = { "x", 2 } },
} }
frameless = { Type = "probe" }
robot = { Type = "robot", Frames = {} }
b = { Type = "probe", Frames = {} }
)");
    Cutscene scene;
    ASSERT_TRUE(scene.Load(path));
    EXPECT_EQ(scene.GetMusic(), "theme");
    EXPECT_EQ(scene.GetWaypoints(), "salon_points");
    EXPECT_EQ(scene.GetNextCutscene(), "after");
    ASSERT_EQ(scene.GetActors().size(), 2u);
    EXPECT_EQ(scene.GetActors()[0]->name, "a");
    EXPECT_EQ(scene.GetActors()[1]->name, "b");
    EXPECT_EQ(Probe(scene.GetActors()[0].get()).initData, "the_data") << "FromData reaches the element";
    EXPECT_EQ(Probe(scene.GetActors()[1].get()).initData, "") << "no FromData, no Init";
    const std::string text = testsupport::LogCapture::Text();
    EXPECT_NE(text.find("Actor contains no frames! Unable to load frameless"), std::string::npos);
    EXPECT_NE(text.find("Invalid Type/FromData: Unable to load actor robot"), std::string::npos);
    EXPECT_EQ(text.find("nobody"), std::string::npos) << "a name without a table is skipped quietly";

    const auto& frames = scene.GetActors()[0]->frames;
    ASSERT_EQ(frames.size(), 2u) << "entries that are not tables are skipped";
    const Cutscene::Frame& f = *frames[0];
    // A point is either a pair of coordinates or the number of a waypoint. A pair leaves the index
    // at -1, and a single number fills only the index, as From = 3 does below.
    EXPECT_EQ(f.to.index, -1);
    EXPECT_EQ(f.to.x, 640);
    EXPECT_EQ(f.to.y, 128);
    EXPECT_EQ(f.from.index, 3);
    EXPECT_FLOAT_EQ(f.delayTime, 1.5f);
    EXPECT_EQ(f.delayEvent, "go");
    // The file may write flags as numbers or as booleans: DelayAnimation = 1 and Flip = true both
    // read as true.
    EXPECT_TRUE(f.delayAnimation);
    EXPECT_EQ(f.animation, "walk");
    EXPECT_EQ(f.triggerEvent, "there");
    EXPECT_EQ(f.sound, "sounds/step.ogg");
    EXPECT_EQ(f.effect, "puff");
    EXPECT_EQ(f.roomAction, "open");
    EXPECT_EQ(f.customAction, "say");
    EXPECT_EQ(f.customTarget, "hello");
    EXPECT_EQ(f.sort, 4);
    EXPECT_FLOAT_EQ(f.duration, 2.0f);
    EXPECT_FLOAT_EQ(f.moveSpeed, 0.5f);
    EXPECT_TRUE(f.removeActor);
    EXPECT_TRUE(f.flip);

    // Three numbers, or a pair that is not two numbers, is no point; the rest takes defaults.
    const Cutscene::Frame& g = *frames[1];
    EXPECT_EQ(g.from.index, -1);
    EXPECT_EQ(g.from.x, -1);
    EXPECT_EQ(g.to.x, -1);
    EXPECT_EQ(g.state, Cutscene::kWaiting);
    EXPECT_FLOAT_EQ(g.delayTime, -1.0f);
    EXPECT_FLOAT_EQ(g.duration, -1.0f);
    EXPECT_FLOAT_EQ(g.moveSpeed, 1.0f);
    EXPECT_EQ(g.sort, 0);
    EXPECT_FALSE(g.flip || g.removeActor || g.delayAnimation);
}

TEST_F(CutsceneTest, LoadFailuresAreLoggedAndAnswerFalse)
{
    struct Case {
        const char* file;
        const char* text;  // null: not written
        const char* message;
    };
    // The cases fail at different stages: the file cannot be read, its Lua does not parse,
    // Cutscene is not a table, or Actors is not a table. The message says which stage was reached.
    const Case cases[] = {
        {"cutscenes/missing.lua", nullptr, "Unable to load cutscene data cutscenes/missing.lua!"},
        {"cutscenes/broken.lua", "Cutscene = {", "Unable to load cutscene data cutscenes/broken.lua!"},
        {"cutscenes/no_root.lua", "Cutscene = 3", "Unable to parse cutscene data cutscenes/no_root.lua!"},
        {"cutscenes/no_actors.lua", "Cutscene = { Actors = 'a' }", "Unable to parse actor data cutscenes/no_actors.lua!"},
        {"../cutscenes/outside.lua", nullptr, "Unable to load cutscene data ../cutscenes/outside.lua!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.text) testsupport::WriteText(data_.File(c.file), c.text);
        // The log is emptied for each case, so a message left by the case before cannot satisfy
        // the check.
        testsupport::LogCapture::Clear();
        Cutscene scene;
        EXPECT_FALSE(scene.Load(c.file));
        EXPECT_NE(testsupport::LogCapture::Text().find(c.message), std::string::npos) << testsupport::LogCapture::Text();
        EXPECT_TRUE(scene.GetActors().empty());
        // A scene that failed to load can still be stepped, and with no actors it is finished
        // after a single step.
        Step(scene);
        EXPECT_TRUE(scene.IsFinished()) << "nothing to play";
    }
}

TEST_F(CutsceneTest, MovesTakeTheirDurationOrDistanceOverSpeed)
{
    // From (0.125, 0.25); the moves end 0.5 or 0.25 screen units to the right.
    struct Case {
        const char* frame;
        int ticks;  // steps of 1/16 s the move lasts
        float endX;
    };
    // Pixels are divided by 1024 and 512, so 640 is 0.625 and the first move covers 0.5. At speed
    // 0.25 that takes 2 s, or 32 steps; at the default speed of 1 it takes 8. A Duration wins over
    // the speed, and a speed of zero or less makes the move last 1 s. To = 2 is a waypoint number,
    // and since the file names no waypoints it ends at x = 0.
    const Case cases[] = {
        {"To = { 640, 128 }, MoveSpeed = 0.25", 32, 0.625f},
        {"To = { 640, 128 }", 8, 0.625f},
        {"To = { 384, 128 }, Duration = 2, MoveSpeed = 0.25", 32, 0.375f},
        {"To = { 640, 128 }, MoveSpeed = 0", 16, 0.625f},
        {"To = { 640, 128 }, MoveSpeed = -3", 16, 0.625f},
        {"To = 2, Duration = 1", 16, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Cutscene& scene = LoadOne(std::string("{ From = { 128, 128 }, TriggerEvent = 'done', ") + c.frame + " }");
        ProbeElement& probe = Probe(&First());
        Step(scene, c.ticks / 2);
        // Movement is linear: in the first case the halfway point is (0.125 + 0.625) / 2 = 0.375.
        EXPECT_FLOAT_EQ(probe.GetPosition().x, (0.125f + c.endX) / 2.0f) << "halfway at half time";
        Step(scene, c.ticks - c.ticks / 2);
        EXPECT_FLOAT_EQ(probe.GetPosition().x, c.endX);
        EXPECT_FALSE(scene.HasTriggeredEvent("done")) << "still moving when the time is exactly up";
        EXPECT_FALSE(scene.IsFinished());
        // A move ends only when its time has been exceeded, so the event comes one step after the
        // mark is reached.
        Step(scene);
        EXPECT_TRUE(scene.HasTriggeredEvent("done"));
        EXPECT_FLOAT_EQ(probe.GetPosition().x, c.endX) << "the last tick puts it on its mark";
        // The frame's end and the scene's end fall on different steps: one step uses up the last
        // frame, and the next finds nothing left to play.
        Step(scene);
        EXPECT_TRUE(scene.IsFinished());
    }

    // A move that runs out between two ticks still ends on its mark, and the next move
    // starts from there.
    Cutscene& scene = LoadOne("{ From = { 128, 128 }, To = { 640, 128 }, Duration = 0.1 }, { To = { 640, 256 }, Duration = 1 }");
    ProbeElement& probe = Probe(&First());
    Step(scene);
    // One step is 0.0625 s of the 0.1 s, which is 0.625 of the way along a move of 0.5.
    EXPECT_FLOAT_EQ(probe.GetPosition().x, 0.125f + 0.5f * 0.625f);
    // The second step brings the time to 0.125 s, past the 0.1 s. The position is set to the mark
    // itself, not carried beyond it.
    Step(scene);
    EXPECT_EQ(First().frameIndex, 1);
    EXPECT_FLOAT_EQ(probe.GetPosition().x, 0.625f);
    // The second frame has no From and so starts where the first ended, at (0.625, 0.25). Eight
    // steps are half of its 1 s, and y is halfway between 0.25 and 0.5.
    Step(scene, 8);
    EXPECT_FLOAT_EQ(probe.GetPosition().x, 0.625f);
    EXPECT_FLOAT_EQ(probe.GetPosition().y, 0.375f);
}

TEST_F(CutsceneTest, FrameWithoutToEndsOnTheTickItStarts)
{
    std::filesystem::create_directories(data_.File("sounds"));
    testsupport::WriteText(data_.File("sounds/bell.ogg"), "ogg");
    // Without a To there is nothing to move along, so the Duration of 2 does not hold the frame
    // back and all its effects come in a single step.
    Cutscene& scene = LoadOne(
        "{ From = { 256, 256 }, Duration = 2, Flip = 1, SetAnimation = 'wave', SetSort = -7, TriggerAudio = 'sounds/bell.ogg', "
        "TriggerEvent = 'waved' },"
        "{ From = { 0, 0 }, TriggerAudio = '/etc/passwd' }");
    ProbeElement& probe = Probe(&First());
    Step(scene);
    EXPECT_TRUE(scene.HasTriggeredEvent("waved"));
    EXPECT_FLOAT_EQ(probe.GetPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(probe.GetPosition().y, 0.5f);
    EXPECT_TRUE(probe.GetFlip());
    EXPECT_EQ(probe.animations, (std::vector<std::string>{"wave"}));
    EXPECT_FLOAT_EQ(probe.GetSort(), -7.0f) << "a frame that does not move still sets its draw order";
    const auto plays = audio_->Calls("sample");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].name, "sounds/bell.ogg");
    // The next frame is now current, but it does not start until the following step.
    EXPECT_EQ(First().frameIndex, 1);

    // A pair of zeros is no point: the element stays. A sound outside the data folder is refused.
    Step(scene);
    // The index equals the number of frames once the last one is done, so it must not be used to
    // look up a frame then.
    EXPECT_EQ(First().frameIndex, 2);
    EXPECT_FLOAT_EQ(probe.GetPosition().x, 0.25f);
    // Flip is set anew by each frame. The second one does not ask for it, so the flip of the first
    // does not carry over.
    EXPECT_FALSE(probe.GetFlip());
    // The count is still 1, so the second sound never reached the device, and the refused name is
    // in the log.
    EXPECT_EQ(audio_->Calls("sample").size(), 1u);
    EXPECT_NE(testsupport::LogCapture::Text().find("/etc/passwd"), std::string::npos);
}

TEST_F(CutsceneTest, WaitsForTimeEventsAndAnimationEnds)
{
    // The four actors cover the kinds of wait. The listener asks for ARRIVED while the speaker
    // triggers arrived, so event names are matched without regard to case.
    const std::string path = WriteCutscene("waits", R"(
Cutscene = { Actors = { "listener", "timer", "speaker", "watcher" } }
listener = { Type = "probe", Frames = { { DelayEvent = "ARRIVED", TriggerEvent = "heard" } } }
timer = { Type = "probe", Frames = { { DelayTime = 1.5, TriggerEvent = "late" } } }
speaker = { Type = "probe", Frames = { { From = { 128, 128 }, To = { 256, 128 }, Duration = 0.5, TriggerEvent = "arrived" },
                                       { TriggerEvent = "arrived" } } }
watcher = { Type = "probe", Frames = { { DelayAnimation = 1, TriggerEvent = "seen" } } }
)");
    Cutscene scene;
    ASSERT_TRUE(scene.Load(path));
    const auto& actors = scene.GetActors();
    ProbeElement& watcher = Probe(actors[3].get());
    // Value 2 of length 4 is not yet the last frame, so the watcher keeps waiting until the value
    // is changed below.
    watcher.SetAnimationState(2, 4);

    // The speaker's move lasts 8 steps and ends on the 9th; the listener, ticked after it,
    // starts on that same tick.
    Step(scene, 8);
    EXPECT_FALSE(actors[0]->started);
    EXPECT_FALSE(scene.HasTriggeredEvent("heard"));
    Step(scene);
    EXPECT_TRUE(scene.HasTriggeredEvent("arrived"));
    EXPECT_TRUE(scene.HasTriggeredEvent("heard"));
    EXPECT_TRUE(actors[0]->started);

    // 1.5 s of waiting is 24 steps.
    Step(scene, 14);
    EXPECT_FALSE(scene.HasTriggeredEvent("late"));
    EXPECT_FALSE(actors[1]->started) << "not drawn while it waits";
    Step(scene);
    EXPECT_TRUE(scene.HasTriggeredEvent("late"));

    // The watcher waits for the last frame of its element's animation.
    EXPECT_FALSE(scene.HasTriggeredEvent("seen"));
    // The mark holds the animation value that the waiting actor last saw.
    EXPECT_EQ(actors[3]->animationMark, 2);
    // With a length of 4 the last frame is number 3, and reaching it ends the wait.
    watcher.SetAnimationState(3, 4);
    Step(scene);
    EXPECT_TRUE(scene.HasTriggeredEvent("seen"));
    Step(scene);
    EXPECT_TRUE(scene.IsFinished());
}

TEST_F(CutsceneTest, CharacterWaitsForItsChainToEnd)
{
    graphics_->Add("character/body.png", 64, 64);
    std::filesystem::create_directories(data_.File("character"));
    testsupport::WriteText(data_.File("character/greeter.lua"), R"(
Character = { Animations = { "Greet", "wave" } }
Greet = { NextAnim = "wave", Layers = { { Frames = { "character/body.png", "character/body.png" } } } }
wave = { Layers = { { Frames = "character/body.png" } } }
)");
    // The character has to be known before the scene is loaded, because FromData is looked up when
    // the actor's element is set up.
    cutscene::CutsceneCharacterData::Instance().LoadAll();
    const std::string path = WriteCutscene("chain", R"(
Cutscene = { Actors = { "greeter" } }
greeter = { Type = "character", FromData = "greeter", Frames = {
    { From = { 256, 256 }, SetAnimation = "Greet" },
    { DelayAnimation = 1, TriggerEvent = "greeted" } } }
)");
    Cutscene scene;
    ASSERT_TRUE(scene.Load(path));
    // The cast relies on Type = "character" in the text above. With another type the reference
    // would be to the wrong class.
    auto& character = *static_cast<cutscene::CutsceneCharacter*>(scene.GetActors()[0]->element);
    ASSERT_NE(character.GetData(), nullptr) << "FromData names the character's file";
    // The first step starts Greet, and its two frames then take two ticks. It is still playing
    // after the second step and over on the third.
    Step(scene, 2);
    EXPECT_EQ(character.GetCurrentAnimation()->name, "Greet");
    EXPECT_FALSE(scene.HasTriggeredEvent("greeted"));
    Step(scene);
    EXPECT_TRUE(scene.HasTriggeredEvent("greeted"));
    ASSERT_NE(character.GetCurrentAnimation(), nullptr);
    EXPECT_EQ(character.GetCurrentAnimation()->name, "wave") << "NextAnim";
}

TEST_F(CutsceneTest, CustomActionsAndRemovalHappenAtTheFramesEnd)
{
    // A copy of what one callback received. The strings are copied because the callback's
    // arguments are references.
    struct Call {
        std::string action;
        std::string target;
        Cutscene::Actor* actor;
    };
    std::vector<Call> calls;
    Cutscene& scene = LoadOne(
        "{ From = { 128, 128 }, To = { 192, 128 }, Duration = 0.25, CustomAction = 'say', CustomTarget = 'hello' },"
        "{ CustomAction = 'bow', ToDelete = 1 },"
        "{ TriggerEvent = 'never' }");
    // The callback is a plain function without captures, so the list reaches it through the user
    // pointer.
    scene.SetCustomActionCallback(
        [](const std::string& action, const std::string& target, Cutscene::Actor* actor, void* user) {
            static_cast<std::vector<Call>*>(user)->push_back({action, target, actor});
        },
        &calls);
    ProbeElement& probe = Probe(&First());
    // The move of 0.25 s is exactly up after four steps but has not ended, so the action has not
    // been called. The fifth step ends it.
    Step(scene, 4);
    scene.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(probe.renders, 1);
    Step(scene);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].action, "say");
    EXPECT_EQ(calls[0].target, "hello");
    EXPECT_EQ(calls[0].actor, &First());

    // The second frame does not move and therefore runs and ends in one step: the action is called
    // with an empty target, and then the actor is marked as removed.
    Step(scene);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].action, "bow");
    EXPECT_EQ(calls[1].target, "");
    EXPECT_TRUE(First().removed);
    // Removal only sets a flag. The actor stays in the list and its element stays alive, so the
    // probe can still be read here.
    const int ticks = probe.ticks;
    scene.Render({0.0f, 0.0f}, 1.0f);
    Step(scene);
    EXPECT_EQ(probe.renders, 1) << "a removed actor is not drawn";
    EXPECT_EQ(probe.ticks, ticks) << "nor ticked";
    // The third frame belongs to the removed actor and is never reached, yet the scene counts as
    // finished.
    EXPECT_FALSE(scene.HasTriggeredEvent("never"));
    EXPECT_TRUE(scene.IsFinished());
}

TEST_F(CutsceneTest, DrawsStartedActorsInSortOrderAndKeepsExternalElements)
{
    Cutscene scene;
    // AddActor takes plain pointers. Elements made with new pass to the scene, while one marked as
    // external, like the local variable below, stays with its owner.
    auto* late = new ProbeElement(&scene);
    auto* early = new ProbeElement(&scene);
    ProbeElement outside(&scene, true);
    Cutscene::Actor* a = scene.AddActor(late);
    Cutscene::Actor* b = scene.AddActor(early);
    Cutscene::Actor* c = scene.AddActor(&outside);
    // A null element is refused and gives back null.
    EXPECT_EQ(scene.AddActor(nullptr), nullptr);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(c->external);
    // Each actor needs a frame in order to start. A default one has no wait and no move, so it
    // begins and ends on the first step.
    for (auto* actor : {a, b, c}) actor->frames.push_back(std::make_unique<Cutscene::Frame>());
    a->frames[0]->sort = 9;
    // This wait keeps the external actor from starting, which is why it is not drawn at first
    // although it sorts before the others.
    c->frames[0]->delayEvent = "later";
    early->SetSort(1.0f);
    outside.SetSort(-5.0f);

    Step(scene);
    EXPECT_EQ(outside.ticks, 0) << "an external element is ticked by its owner";
    scene.Render({0.0f, 0.0f}, 1.0f);
    // The list itself is reordered, so an index does not stay with one actor. The pointers a, b
    // and c remain valid.
    EXPECT_EQ(scene.GetActors()[0].get(), c) << "sorted by the elements' draw order";
    EXPECT_EQ(scene.GetActors()[1].get(), b);
    EXPECT_EQ(scene.GetActors()[2].get(), a);
    EXPECT_EQ(late->renders, 1);
    EXPECT_EQ(early->renders, 1);
    EXPECT_EQ(outside.renders, 0) << "not started yet";
    EXPECT_FALSE(scene.IsFinished());

    // An event added from outside wakes a waiting frame just as one triggered by an actor does,
    // and here no actor is given as its source.
    scene.AddTriggeredEvent("later", nullptr);
    Step(scene);
    scene.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(outside.renders, 1);
    // The external actor used up its only frame on the step before, and this step finds nothing
    // left to play.
    Step(scene);
    EXPECT_TRUE(scene.IsFinished());
    // The scene deletes its own elements; the external one stays with the test.
}

} // namespace
