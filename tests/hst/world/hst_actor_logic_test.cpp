// The framework's actor logics as the actor drives them: the scripted logic's idle loop, click
// sets, cutscene sets and named sets from the logic-script table, and the logic that passes
// clicks on to a prop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "hst/data/hst_interface_tables.h"
#include "hst/world/hst_actor_logic.h"
#include "hst/world/hst_actor_logic_script.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst_script_fixture.h"

namespace hsttest {
namespace {

// A prop that writes the clicks it receives into the trace.
class ClickTraceProp : public hst::HSTProp {
public:
    using HSTProp::HSTProp;
    void OnClick(const math::Vec2&, bool queueNext) override
    {
        ActionTrace().push_back("clicked " + GetData() + " " + std::to_string(GetTileX()) + " 0 " +
                                std::to_string(queueNext ? 1 : 0));
    }
};

class LogicCutsceneManager : public hst::HSTCutsceneManager {
public:
    void SetBusy(bool busy) { inCutscene_ = busy; }
};

// Bob runs the script "bob"; the others defer to props of the world (a table with a logic, an
// oven without one) or to a name no prop has.
class HSTActorLogicTest : public HSTScriptTest {
protected:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        hst::HSTObj::Register(
            "prop", [](hst::HSTLevel* l) -> hst::HSTObj* { return new ClickTraceProp(l); }, true);
        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "Bob", Groups = "staff", BoneRig = "rig1", Logic = "scripted_actor[bob]" },
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
            { Name = "Cara", Groups = "customer", BoneRig = "rig1" },
            { Name = "Tess", BoneRig = "rig1", Logic = "defer[TABLE]" },
            { Name = "Otto", BoneRig = "rig1", Logic = "defer[oven]" },
            { Name = "Nemo", BoneRig = "rig1", Logic = "defer[nowhere]" } })");
        hst::HSTActorData::Instance().Load();
        // A worker uses the clean table, so a table nobody sits at answers clickable.
        std::string states = kWorldPropStates;
        const std::string clean = R"({ Name = "clean" })";
        states.replace(states.find(clean), clean.size(), R"({ Name = "clean", OnUse = "t_record[use]" })");
        WriteData(hst::HSTPropStateData::kFile, states);
        hst::HSTPropStateData::Instance().Load();
        ResetWorld();
        Scripts(R"({ Name = "bob_start", ActionSet = "t_instant[loop], wait[2]" })");
    }
    void TearDown() override
    {
        HSTScriptTest::TearDown();
        hst::HSTObj::Register(
            "prop", [](hst::HSTLevel* l) -> hst::HSTObj* { return new hst::HSTProp(l); }, true);
    }

    // Replaces the logic-script table and starts a fresh world on it.
    void Scripts(const std::string& entries)
    {
        WriteData(hst::HSTLogicScriptData::kFile, "LogicScript = { " + entries + " }");
        hst::HSTLogicScriptData::Instance().Load();
        ResetWorld();
    }

    hst::HSTActorLogicScript* BobLogic() const
    {
        if (!bob || bob->GetLogics().size() != 1) return nullptr;
        return dynamic_cast<hst::HSTActorLogicScript*>(bob->GetLogics().front().get());
    }

    hst::HSTActor* SpawnLogical(const std::string& record)
    {
        hst::HSTActor* actor = Spawn(record);
        return actor;
    }

    // How often the test action of that name has started.
    static size_t Runs(const std::string& name)
    {
        size_t count = 0;
        for (const std::string& line : ActionTrace()) count += line == "start " + name ? 1 : 0;
        return count;
    }
};

TEST_F(HSTActorLogicTest, FactoryMakesBothKindsByCaseInsensitiveKeyword)
{
    struct Row {
        const char* keyword;
        const char* params;
        const char* kind;    // "script", "defer" or "" for none
        const char* logged;  // empty: nothing logged
    };
    const Row rows[] = {
        {"scripted_actor", "bob", "script", ""},
        {"Scripted_Actor", "bob", "script", ""},
        {"DEFER", "register", "defer", ""},
        {"defer", "", "defer", ""},
        {"scripted_actor", "nobody",  "", "LogicScript nobody has no _start script! (specified for actor Bob)"},
        {"scripted_actor", "", "", "LogicScript  has no _start script! (specified for actor Bob)"},
        {"wander", "x", "", "Unable to create object wander"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.keyword) + "[" + row.params + "]");
        testsupport::LogCapture::Clear();
        std::unique_ptr<hst::HSTActorLogic> logic(hst::HSTActorLogic::CreateFromName(row.keyword, bob, row.params));
        const std::string kind = std::string(row.kind);
        if (kind.empty()) {
            EXPECT_EQ(logic, nullptr);
        } else {
            ASSERT_NE(logic, nullptr);
            const bool script = dynamic_cast<hst::HSTActorLogicScript*>(logic.get()) != nullptr;
            const bool defer = dynamic_cast<hst::HSTActorLogicDefer*>(logic.get()) != nullptr;
            EXPECT_EQ(script, kind == "script");
            EXPECT_EQ(defer, kind == "defer");
            EXPECT_EQ(logic->GetTypeName(), row.keyword);
            EXPECT_EQ(static_cast<uint32_t>(logic->GetName().GetHash()), num::HashName(row.keyword));
            EXPECT_EQ(logic->GetParams(), row.params);
        }
        if (std::string(row.logged).empty()) {
            EXPECT_TRUE(NoComplaints()) << Log();
        } else {
            EXPECT_TRUE(Logged(row.logged)) << Log();
        }
    }
    // A missing start set also names the kind that could not be set up.
    testsupport::LogCapture::Clear();
    EXPECT_EQ(hst::HSTActorLogic::CreateFromName("scripted_actor", bob, "nobody"), nullptr);
    EXPECT_TRUE(Logged("Unable to initialize object scripted_actor")) << Log();
    // No actor, no logic and no line.
    testsupport::LogCapture::Clear();
    EXPECT_EQ(hst::HSTActorLogic::CreateFromName("scripted_actor", nullptr, "bob"), nullptr);
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTActorLogicTest, StartSetRestartsWheneverTheActorRunsDry)
{
    ASSERT_NE(BobLogic(), nullptr);
    Step(0.1f);
    EXPECT_EQ(Runs("loop"), 1u);
    EXPECT_STREQ(bob->GetCurrentAction()->GetSource(), "hst::HSTActorLogicScript::Tick");
    // wait[2] holds the first run until 2 s have passed; then the set starts again at once.
    Step(1.8f);
    EXPECT_EQ(Runs("loop"), 1u);
    Step(0.2f);
    EXPECT_EQ(Runs("loop"), 2u);
    Step(2.0f);
    EXPECT_EQ(Runs("loop"), 3u);
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTActorLogicTest, StartSetWaitsForQueuedWorkAndCutscenes)
{
    // Work of its own keeps the actor from its loop until it is done.
    bob->AddActions("t_record[job]", nullptr, false, "test");
    Step(0.5f);
    EXPECT_EQ(Runs("loop"), 0u);
    bob->GetCurrentAction()->MarkInterrupted();
    Step(0.1f);
    EXPECT_EQ(Runs("loop"), 1u);

    // An idle actor stays idle while the level plays a cutscene.
    auto* cutscenes = new LogicCutsceneManager;
    level->SetCutsceneManager(cutscenes);
    cutscenes->SetBusy(true);
    Step(2.5f);
    EXPECT_EQ(Runs("loop"), 1u);
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
    cutscenes->SetBusy(false);
    Step(0.1f);
    EXPECT_EQ(Runs("loop"), 2u);
}

TEST_F(HSTActorLogicTest, ClickSetsOneShotFirstThenEveryTime)
{
    struct Row {
        const char* entries;        // besides bob_start
        bool clickableBefore;
        const char* firstClick;     // the queue after the first click
        bool clickableAfter;
        const char* secondClick;    // what the second click adds
    };
    const Row rows[] = {
        {"", false, "", false, ""},
        {R"({ Name = "bob_onclick", ActionSet = "t_record[tap]" })", true, "tap", true, "tap"},
        {R"({ Name = "bob_onclick_oneshot", ActionSet = "t_record[hello]" })", true, "hello", false, ""},
        {R"({ Name = "bob_onclick", ActionSet = "t_record[tap]" }, { Name = "bob_onclick_oneshot", ActionSet = "t_record[hello], t_record[there]" })",
         true, "hello there tap", true, "tap"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entries);
        Scripts(std::string(R"({ Name = "bob_start", ActionSet = "t_record[idle]" }, )") + row.entries);
        Step(0.1f);
        ASSERT_NE(BobLogic(), nullptr);
        EXPECT_EQ(BobLogic()->IsClickable(), row.clickableBefore);
        // The click joins the idle work without ending it.
        bob->Notify(0);
        EXPECT_EQ(bob->GetCurrentAction()->GetParams(), "idle");
        EXPECT_EQ(QueueForm(*bob), row.firstClick);
        EXPECT_EQ(BobLogic()->IsClickable(), row.clickableAfter);
        bob->ClearActionQueue();
        bob->Notify(0);
        EXPECT_EQ(QueueForm(*bob), row.secondClick);
        EXPECT_TRUE(NoComplaints()) << Log();
    }
}

TEST_F(HSTActorLogicTest, PauseStopsLoopAndClicksUntilResumed)
{
    // The loop pauses its own logic, so it runs once and then stands still.
    Scripts(R"({ Name = "bob_start", ActionSet = "t_instant[loop], pause_logic" },
               { Name = "bob_onclick", ActionSet = "t_record[tap]" })");
    Step(3.0f);
    EXPECT_EQ(Runs("loop"), 1u);
    ASSERT_NE(BobLogic(), nullptr);
    EXPECT_TRUE(BobLogic()->IsPaused());
    EXPECT_FALSE(BobLogic()->IsClickable());
    bob->Notify(0);
    EXPECT_EQ(QueueForm(*bob), "");
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);

    bob->AddActions("resume_logic", nullptr, false, "test");
    Step(0.1f);
    EXPECT_EQ(Runs("loop"), 2u);
    // Resumed by the action, the loop has paused the logic again; a resume from outside lets
    // the click through.
    bob->ResumeLogics();
    bob->Notify(0);
    EXPECT_EQ(QueueForm(*bob), "tap");
}

TEST_F(HSTActorLogicTest, CutsceneSetsReplaceTheQueue)
{
    struct Row {
        const char* entries;
        const char* afterReset;  // the actor's Reset: the cutscene starts
        const char* afterHalt;   // its Halt: the cutscene ends
    };
    const Row rows[] = {
        {"", "", ""},
        {R"({ Name = "bob_onstartcutscene", ActionSet = "t_record[bow]" },
            { Name = "bob_onendcutscene", ActionSet = "t_record[wave], t_record[go]" })",
         "bow", "wave go"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entries);
        Scripts(std::string(R"({ Name = "bob_start", ActionSet = "t_record[idle]" }, )") + row.entries);
        bob->AddActions("t_record[a], t_record[b]", nullptr, false, "test");
        bob->Reset();
        EXPECT_EQ(QueueForm(*bob), row.afterReset);
        bob->AddActions("t_record[c]", nullptr, false, "test");
        bob->Halt();
        EXPECT_EQ(QueueForm(*bob), row.afterHalt);
        if (!bob->GetQueue().empty()) {
            EXPECT_STREQ(bob->GetQueue().front()->GetSource(), "hst::HSTActorLogicScript::OnEndCutscene");
        }
    }
}

TEST_F(HSTActorLogicTest, DoQueuesNamedSetOrNamesTheMissingOne)
{
    Scripts(R"({ Name = "bob_start", ActionSet = "t_record[idle]" },
               { Name = "bob_wave", ActionSet = "t_instant[waved]" })");
    Step(0.1f);
    bob->AddActions("do[wave]", nullptr, false, "test");
    bob->GetCurrentAction()->MarkInterrupted();
    Step(0.1f);
    EXPECT_EQ(Runs("waved"), 1u);
    EXPECT_TRUE(NoComplaints()) << Log();

    BobLogic()->DoAction("dance");
    EXPECT_TRUE(Logged("LogicScript bob has no _dance script! (specified for actor Bob)")) << Log();
}

TEST_F(HSTActorLogicTest, DeferPassesClicksToTheFirstPropOfTheName)
{
    struct Row {
        const char* record;
        bool clickable;
        const char* clicks;  // what the props heard of two clicks
    };
    // The table has a logic, the oven none, and no prop is called "nowhere".
    const Row rows[] = {
        {"Tess", true, "clicked table 10 0 0, clicked table 10 0 0"},
        {"Otto", false, ""},
        {"Nemo", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        ResetWorld();
        hst::HSTActor* actor = SpawnLogical(row.record);
        ASSERT_NE(actor, nullptr);
        ASSERT_EQ(actor->GetLogics().size(), 1u);
        EXPECT_EQ(actor->GetLogics().front()->IsClickable(), row.clickable);
        actor->Notify(0);
        actor->Notify(0);
        EXPECT_EQ(Trace(), row.clicks);
        EXPECT_TRUE(NoComplaints()) << Log();
    }
}

TEST_F(HSTActorLogicTest, DeferKeepsItsPropUntilTheLevelDeletesIt)
{
    hst::HSTActor* tess = SpawnLogical("Tess");
    hst::HSTProp* second = AddProp("table", 20, 10);
    auto* defer = dynamic_cast<hst::HSTActorLogicDefer*>(tess->GetLogics().front().get());
    ASSERT_NE(defer, nullptr);
    EXPECT_EQ(defer->GetTargetProp(), nullptr);
    tess->Notify(0);
    EXPECT_EQ(defer->GetTargetProp(), table);
    EXPECT_EQ(Trace(), "clicked table 10 0 0");

    // Deleted, the kept prop is not reached again; the next click finds the other table.
    level->RemoveObject(table);
    Step(kScriptFrame);
    EXPECT_EQ(defer->GetTargetProp(), nullptr);
    EXPECT_TRUE(defer->IsClickable());
    ActionTrace().clear();
    tess->Notify(0);
    EXPECT_EQ(defer->GetTargetProp(), second);
    EXPECT_EQ(Trace(), "clicked table 20 0 0");
}

} // namespace
} // namespace hsttest
