// A level with actors made from a small actor table in a temporary data root, and test-only
// action kinds that write what happens to them into a shared trace.
#pragma once

#include "../data/hst_table_test_env.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"

#include <memory>
#include <string>
#include <vector>

namespace hsttest {

inline std::vector<std::string>& ActionTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

// "t_record[name]": runs until told; writes start, tick, finish and delete with its parameters.
class RecordAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    ~RecordAction() override { ActionTrace().push_back("delete " + params_); }
    bool OnStart() override
    {
        ActionTrace().push_back("start " + params_);
        return true;
    }
    void Tick(float) override { ActionTrace().push_back("tick " + params_); }
    void OnFinish() override
    {
        ActionTrace().push_back(std::string(interrupted_ ? "finish! " : "finish ") + params_);
    }
};

// "t_instant[name]": finishes inside its start.
class InstantAction : public RecordAction {
public:
    using RecordAction::RecordAction;
    bool OnStart() override
    {
        RecordAction::OnStart();
        finished_ = true;
        return true;
    }
};

// "t_fail[name]": its start answers false and finishes it.
class FailAction : public RecordAction {
public:
    using RecordAction::RecordAction;
    bool OnStart() override
    {
        RecordAction::OnStart();
        finished_ = true;
        return false;
    }
};

// "t_interruptible[name]": runs until something marks it.
class InterruptibleAction : public RecordAction {
public:
    explicit InterruptibleAction(hst::HSTActor* actor) : RecordAction(actor) { interruptible_ = true; }
};

// An actor whose every animation exists, so that the names it asks for can be read back.
class TestActor : public hst::HSTActor {
public:
    using HSTActor::HSTActor;

protected:
    bool AnimationExists(const std::string&) const override { return true; }
};

class TestConfig : public hst::HSTConfig {
public:
    hst::HSTActor* CreateActor(hst::HSTLevel* level) override { return new TestActor(level); }
};

inline void RegisterTestActions()
{
    hst::HSTAction::Register("t_record", [](hst::HSTActor* a) -> hst::HSTAction* { return new RecordAction(a); });
    hst::HSTAction::Register("t_instant", [](hst::HSTActor* a) -> hst::HSTAction* { return new InstantAction(a); });
    hst::HSTAction::Register("t_fail", [](hst::HSTActor* a) -> hst::HSTAction* { return new FailAction(a); });
    hst::HSTAction::Register("t_interruptible",
                             [](hst::HSTActor* a) -> hst::HSTAction* { return new InterruptibleAction(a); });
}

class HSTActorTest : public HSTTableTest {
protected:
    void SetUp() override
    {
        HSTTableTest::SetUp();
        gfx::SetScreenSize(1366, 768);
        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "Bob", Groups = "staff", BoneRig = "rig1", WalkSpeed = 2 },
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
            { Name = "Plain", Groups = "staff, helper, extra" },
            { Name = "Ghost", DisableShadow = 1 } })");
        WriteData(hst::HSTBoneRigData::kFile, R"(BoneRigs = {
            { Name = "rig1", BaseAnim = "base1", SkinGroup = "arm, leg",
              BubbleNodes = "right[10,-50] top[0,0] left[1,2,3]", FloaterNodes = "center[0,-40]" } })");
        hst::HSTActorData::Instance().Load();
        hst::HSTBoneRigData::Instance().Load();
        hst::HSTConfig::SetInstance(&config);
        // Other tests put their own kinds under "actor"; these go through the configuration.
        hst::HSTObj::Register(
            "actor", [](hst::HSTLevel* l) -> hst::HSTObj* { return hst::HSTConfig::Instance().CreateActor(l); }, true);
        RegisterTestActions();
        ActionTrace().clear();
        level = std::make_unique<hst::HSTLevel>();
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        level.reset();
        ActionTrace().clear();
        hst::HSTConfig::SetInstance(nullptr);
        gfx::ResetForTests();
        HSTTableTest::TearDown();
    }

    // Owned by the level.
    hst::HSTActor* Spawn(const std::string& record)
    {
        auto* actor = dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("actor", level.get(), record));
        if (actor) level->AddObject(actor);
        return actor;
    }

    static std::string Trace()
    {
        std::string text;
        for (const std::string& line : ActionTrace()) text += (text.empty() ? "" : ", ") + line;
        return text;
    }

    // The parameters of the queued actions, in queue order.
    static std::string QueueForm(const hst::HSTActor& actor)
    {
        std::string text;
        for (const hst::HSTAction* action : actor.GetQueue()) text += (text.empty() ? "" : " ") + action->GetParams();
        return text;
    }

    TestConfig config;
    std::unique_ptr<hst::HSTLevel> level;
};

} // namespace hsttest
