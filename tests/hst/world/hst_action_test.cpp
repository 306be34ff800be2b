// The action base: creation by keyword, the description, restarting and the callback action.
#include "hst_actor_fixture.h"

namespace {

using namespace hst;
using hsttest::HSTActorTest;

class HSTActionTest : public HSTActorTest {};

TEST_F(HSTActionTest, CreatedByKeywordKeepsItsSpellingAndParameters)
{
    HSTActor* bob = Spawn("Bob");
    ASSERT_NE(bob, nullptr);
    // CreateFromName hands back a raw pointer that the caller owns, so a created action goes
    // straight into a unique_ptr.
    std::unique_ptr<HSTAction> action(HSTAction::CreateFromName("T_RECORD", bob, "3", nullptr));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetName().GetName(), "T_RECORD");
    // The hash is that of the lower-case word, so T_RECORD and t_record are the same keyword
    // although the name keeps its capitals.
    EXPECT_EQ(static_cast<uint32_t>(action->GetName().GetHash()), num::HashName("t_record"));
    EXPECT_EQ(action->GetParams(), "3");
    EXPECT_EQ(action->GetLevel(), level.get());
    // A null actor gives null without a log line. This has to be checked before the unknown
    // keyword below, which logs the very text that must still be absent here.
    EXPECT_EQ(HSTAction::CreateFromName("t_record", nullptr, "", nullptr), nullptr);
    EXPECT_FALSE(Logged("Unable to create object"));
    EXPECT_EQ(HSTAction::CreateFromName("xyz", bob, "", nullptr), nullptr);
    EXPECT_TRUE(Logged("Unable to create object xyz"));
}

TEST_F(HSTActionTest, DescriptionJoinsItsPartsWithoutSpacing)
{
    HSTActor* bob = Spawn("Bob");
    std::unique_ptr<HSTAction> action(HSTAction::CreateFromName("t_record", bob, "3", nullptr));
    // No source: the text " unknown location." follows " from ", two blanks in a row.
    EXPECT_EQ(action->GetDescription(), "t_record(3) - Prop: (none) from  unknown location.");
    action->SetSource("intro");
    action->SetObject(bob);
    EXPECT_EQ(action->GetDescription(), "t_record(3) - Prop: Bob from intro");
}

// Refuses every Init after the first.
class OnceAction : public HSTAction {
public:
    using HSTAction::HSTAction;
    // The base Init runs on each call, so parameters and object are stored even when the call is
    // refused. The post-increment makes the first call return true (0 == 0) and later ones false.
    bool Init(const std::string& params, HSTObj* object) override
    {
        HSTAction::Init(params, object);
        return inits++ == 0;
    }
    int inits = 0;
};

TEST_F(HSTActionTest, RestartClearsTheFlagsAndFinishesWhenInitRefuses)
{
    HSTActor* bob = Spawn("Bob");
    HSTAction plain(bob);
    ASSERT_TRUE(plain.Init("p", bob));
    plain.MarkInterrupted();
    plain.Pause();
    plain.Restart();
    EXPECT_FALSE(plain.IsFinished());
    EXPECT_FALSE(plain.IsInterrupted());
    EXPECT_FALSE(plain.IsPaused());
    EXPECT_EQ(plain.GetParams(), "p");
    EXPECT_EQ(plain.GetObject(), bob);

    OnceAction once(bob);
    // This uses up the one accepted Init. Restart runs Init again, and the refusal leaves the
    // action finished.
    ASSERT_TRUE(once.Init("p", nullptr));
    once.Restart();
    EXPECT_TRUE(once.IsFinished());
    EXPECT_FALSE(once.IsInterrupted());
}

TEST_F(HSTActionTest, CallbackRunsUnlessCancelled)
{
    HSTActor* bob = Spawn("Bob");
    struct Seen {
        int calls = 0;
        int32_t value = 0;
        HSTObj* object = nullptr;
    } seen;
    // The lambda captures nothing and reaches the results only through the receiver, so seen must
    // outlive the calls.
    const auto callback = [](void* receiver, HSTActor*, HSTObj* object, int32_t value) {
        auto* s = static_cast<Seen*>(receiver);
        ++s->calls;
        s->value = value;
        s->object = object;
    };
    HSTActionCallback live(&seen, callback, 7, bob, bob);
    EXPECT_EQ(live.GetName().GetName(), "internalcallback");
    EXPECT_TRUE(live.OnStart());
    EXPECT_TRUE(live.IsFinished());
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.value, 7);
    EXPECT_EQ(seen.object, bob);

    HSTActionCallback cancelled(&seen, callback, 8, bob, nullptr);
    // Cancelling before the start suppresses only the call: OnStart still succeeds and finishes
    // the action.
    cancelled.Cancel();
    EXPECT_TRUE(cancelled.OnStart());
    EXPECT_TRUE(cancelled.IsFinished());
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(HSTActionTest, ParamInfoTextDefaultIsCutAndTerminated)
{
    HSTAction::ParamInfo info;
    info.SetDefaultText(std::string(300, 'x'));
    // Reading the text back as a C string stops at the first zero, so 255 shows both the cut from
    // 300 characters and the terminator.
    EXPECT_EQ(std::string(info.defaultValue.text).size(), 255u);
    EXPECT_EQ(info.closing, 0);
}

} // namespace
