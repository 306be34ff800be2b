// The salon actor's look (hair colour from its lists, hair style, morphing) and the script
// actions that change it or show the tutorial's bubbles; every game keyword makes its class.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/zel_actions_look.h"
#include "game/zel_controller.h"
#include "game/zel_customer.h"
#include "game/zel_prop_actions.h"
#include "graphics/recording_graphics.h"
#include "zel_action_world.h"

namespace {

using zeltest::CountingActor;
using zeltest::RecordingBubble;

class ZELLookTest : public zeltest::ZELActionWorldTest {
public:
    // Runs the action list on the actor for a frame.
    void Run(hst::HSTActor* actor, const std::string& list)
    {
        actor->AddActions(list, nullptr, false, "look test");
        Step(hsttest::kScriptFrame);
    }

    // A seed of the 15-bit source whose first draws, each modulo 2, give the pattern.
    static uint32_t SeedFor(const std::vector<int>& pattern)
    {
        for (uint32_t seed = 1; seed < 1000000; ++seed) {
            num::SeedRand15(seed);
            bool match = true;
            for (int want : pattern) match = match && num::Rand15() % 2 == want;
            if (match) return seed;
        }
        return 0;
    }
};

TEST_F(ZELLookTest, EveryGameKeywordMakesItsClass)
{
    struct ActionCase {
        const char* keyword;
        std::function<bool(hst::HSTAction*)> is;
    };
    const std::vector<ActionCase> actions = {
        {"morph", [](hst::HSTAction* a) { return dynamic_cast<ZELMorph*>(a) != nullptr; }},
        {"new_hair_color", [](hst::HSTAction* a) { return dynamic_cast<ZELNewHairColor*>(a) != nullptr; }},
        {"new_hair_style", [](hst::HSTAction* a) { return dynamic_cast<ZELNewHairStyle*>(a) != nullptr; }},
        {"set_hair_color", [](hst::HSTAction* a) { return dynamic_cast<ZELSetHairColor*>(a) != nullptr; }},
        {"tutorial_customer_cash", [](hst::HSTAction* a) { return dynamic_cast<ZELTutorialCashEmote*>(a) != nullptr; }},
        {"tutorial_customer_request",
         [](hst::HSTAction* a) { return dynamic_cast<ZELTutorialRequestItem*>(a) != nullptr; }},
    };
    for (const ActionCase& c : actions) {
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName(c.keyword, cust, "", nullptr));
        EXPECT_TRUE(action && c.is(action.get())) << c.keyword;
    }

    struct PropCase {
        const char* keyword;
        std::function<bool(hst::HSTPropAction*)> is;
    };
    const auto seatAction = [](bool clean) {
        return [clean](hst::HSTPropAction* a) {
            auto* seats = dynamic_cast<ZELPropSeatDirtyClean*>(a);
            return seats && seats->IsClean() == clean;
        };
    };
    const std::vector<PropCase> props = {
        {"clean_seats", seatAction(true)},
        {"dirty_seats", seatAction(false)},
        {"provide_customer", [](hst::HSTPropAction* a) { return dynamic_cast<ZELPropProvideCustomer*>(a) != nullptr; }},
        {"stop_patience_loss",
         [](hst::HSTPropAction* a) { return dynamic_cast<ZELPropStopPatienceLoss*>(a) != nullptr; }},
        {"table_defer_if", [](hst::HSTPropAction* a) { return dynamic_cast<ZELPropTableDeferIf*>(a) != nullptr; }},
        {"verify_catseat", [](hst::HSTPropAction* a) { return dynamic_cast<ZELPropVerifyCAtSeat*>(a) != nullptr; }},
    };
    for (const PropCase& c : props) {
        std::unique_ptr<hst::HSTPropAction> action(hst::HSTPropAction::CreateFromName(c.keyword, table, "", nullptr));
        EXPECT_TRUE(action && c.is(action.get())) << c.keyword;
    }

    // The configuration makes the salon's actor, controller, groups and balancer; the controller
    // it makes balances with the salon's balancer.
    ZELConfig plain;
    std::unique_ptr<hst::HSTActor> actor(plain.CreateActor(level.get()));
    EXPECT_NE(dynamic_cast<ZELActor*>(actor.get()), nullptr);
    std::unique_ptr<hst::HSTCustomerGroup> group(plain.CreateCustomerGroup(level.get()));
    EXPECT_NE(dynamic_cast<ZELCustomerGroup*>(group.get()), nullptr);
    std::unique_ptr<hst::HSTItemBalancer> balancer(plain.CreateItemBalancer());
    EXPECT_NE(dynamic_cast<ZELItemBalancer*>(balancer.get()), nullptr);
    std::unique_ptr<hst::HSTController> controller(plain.CreateController(level.get()));
    ASSERT_NE(dynamic_cast<ZELController*>(controller.get()), nullptr);
    EXPECT_EQ(controller->GetLevel(), level.get());
}

TEST_F(ZELLookTest, ActorsComeInWithAColourOfTheirFirstList)
{
    EXPECT_EQ(Salon(cust)->GetHairColor(), kBlonde);
    EXPECT_EQ(Salon(cara)->GetHairColor(), kRaven);
    EXPECT_EQ(Salon(cust)->GetHairColors(), std::vector<num::ColorARGB>{kBlonde});
    // The new colours are drawn only when a dye job asks.
    EXPECT_TRUE(Salon(cust)->GetNewHairColors().empty());
    EXPECT_EQ(Salon(cust)->GetBaseRecord().GetName(), "Cust");

    hst::HSTActor* bob = Spawn("Bob");
    ASSERT_NE(Salon(bob), nullptr);
    EXPECT_EQ(Salon(bob)->GetHairColor(), 0u);
}

TEST_F(ZELLookTest, SetHairColorTakesTheTableColourAndKeepsTheHairOnBadNames)
{
    struct Case {
        const char* list;
        num::ColorARGB hair;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"set_hair_color[Raven]", kRaven, nullptr},
        {"set_hair_color[copper]", kCopper, nullptr},
        {"set_hair_color[Purple]", kBlonde, "Unknown hair color Purple in set_hair_color"},
        {"set_hair_color", kBlonde, "set_hair_color[x] requires 1 parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        testsupport::LogCapture::Clear();
        Salon(cust)->SetHairColor(kBlonde);
        Run(cust, c.list);
        EXPECT_EQ(Salon(cust)->GetHairColor(), c.hair);
        EXPECT_EQ(cust->GetCurrentAction(), nullptr);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << Log();
        }
    }
}

TEST_F(ZELLookTest, TheHueShaderTakesTheColourAsBlendColor)
{
    Graphics::Create(std::make_unique<RecordingGraphics>());
    auto* graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    graphics->AddShaderPackage("ZELChangeHue");
    hst::HSTActor* dyed = Spawn("Cust");
    ASSERT_NE(Salon(dyed), nullptr);
    ASSERT_NE(Salon(dyed)->GetHueShader(), nullptr);
    graphics->ClearCalls();
    Salon(dyed)->SetHairColor(kCopper);
    const std::vector<const RecordingGraphics::Call*> calls = graphics->FindAll("Shader::SetParameter");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front()->text, "blend_color");
    EXPECT_EQ(calls.front()->floats, (std::vector<float>{184 / 255.0f, 84 / 255.0f, 44 / 255.0f, 1.0f}));
    level.reset();
    Graphics::Destroy();
}

TEST_F(ZELLookTest, NewHairColorDrawsFromTheDyedColoursAndAvoidsTheCurrentOneWhenItCan)
{
    // One dyed colour, already worn: the list is filled from the table and the colour stays.
    Salon(cust)->SetHairColor(kCopper);
    Run(cust, "new_hair_color");
    EXPECT_EQ(Salon(cust)->GetNewHairColors(), std::vector<num::ColorARGB>{kCopper});
    EXPECT_EQ(Salon(cust)->GetHairColor(), kCopper);

    // Two colours: five further draws at most replace a pick of the current colour.
    Salon(cust)->GetNewHairColors() = {kBlonde, kCopper};
    struct Case {
        std::vector<int> draws;
        num::ColorARGB hair;
    };
    const std::vector<Case> cases = {
        {{0, 1}, kCopper},
        {{0, 0, 0, 0, 0, 1}, kCopper},
        {{0, 0, 0, 0, 0, 0, 1}, kBlonde},
        {{1}, kCopper},
    };
    for (const Case& c : cases) {
        const uint32_t seed = SeedFor(c.draws);
        ASSERT_NE(seed, 0u);
        Salon(cust)->SetHairColor(kBlonde);
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName("new_hair_color", cust, "", nullptr));
        ASSERT_NE(action, nullptr);
        num::SeedRand15(seed);
        action->OnStart();
        EXPECT_EQ(Salon(cust)->GetHairColor(), c.hair) << c.draws.size() << " draws";
    }
    // The first list is left alone.
    EXPECT_EQ(Salon(cust)->GetHairColors(), std::vector<num::ColorARGB>{kBlonde});

    // Without colours nothing changes.
    Salon(cara)->SetHairColor(kRaven);
    Run(cara, "new_hair_color");
    EXPECT_EQ(Salon(cara)->GetHairColor(), kRaven);
}

TEST_F(ZELLookTest, NewHairStyleFlipsTheStyleAndRefreshesTheParts)
{
    CountingActor* actor = Salon(cust);
    const int32_t before = actor->refreshes;
    Run(cust, "new_hair_style");
    EXPECT_EQ(actor->GetHairStyle(), 1);
    EXPECT_EQ(actor->refreshes, before + 1);
    Run(cust, "new_hair_style");
    EXPECT_EQ(actor->GetHairStyle(), 0);
    EXPECT_EQ(actor->refreshes, before + 2);
}

TEST_F(ZELLookTest, MorphTakesTheLookOfTheSuffixedRecordOfTheBaseRecord)
{
    const auto skins = [this] {
        std::string text;
        for (const hst::HSTActor::PartSkin& skin : cust->GetPartSkins()) {
            text += (text.empty() ? "" : " ") + skin.part.GetName() + ":" + skin.variant + (skin.enabled ? "+" : "-");
        }
        return text;
    };
    EXPECT_EQ(skins(), "arm:- leg:-");

    Run(cust, "morph[wet]");
    EXPECT_EQ(skins(), "arm:wet+ leg:wet+");
    EXPECT_TRUE(cust->GetInfo().Groups.Contains("wet"));
    EXPECT_EQ(cust->GetInfo().SkinPost, "wet");
    // The record stays the base: a second morph does not stack suffixes.
    testsupport::LogCapture::Clear();
    Run(cust, "morph[wet]");
    EXPECT_EQ(skins(), "arm:wet+ leg:wet+");
    EXPECT_TRUE(NoComplaints()) << Log();

    Run(cust, "morph");
    EXPECT_EQ(skins(), "arm:- leg:-");
    EXPECT_EQ(cust->GetInfo().SkinPost, "");

    Run(cust, "morph[dry]");
    EXPECT_EQ(skins(), "arm:- leg:-");
    EXPECT_TRUE(Logged("No actor record Cust_dry")) << Log();
    EXPECT_EQ(cust->GetCurrentAction(), nullptr);
}

TEST_F(ZELLookTest, TutorialRequestShowsTheItemsWithTheCoinUnlessItTeaches)
{
    // Order replacements apply, except to the teaching pictures.
    controller->SetItemReplacement("bread", "tea");
    controller->SetItemReplacement("teach_tap", "cake");
    struct Case {
        const char* params;
        std::vector<std::string> calls;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"cake, bread", {"order [item_cake,item_tea] 0 ''", "part coin1 1", "hearts 0 50"}, nullptr},
        {"ghost|phantom",
         {"order [] 0 ''", "part coin1 1", "hearts 0 50"},
         "tutorial_customer_request specifies invalid item: phantom"},
        {"teach_tap, cake", {"order [tip_tap,item_cake] 0 'head'", "hearts 0 50"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        testsupport::LogCapture::Clear();
        std::unique_ptr<hst::HSTAction> action(
            hst::HSTAction::CreateFromName("tutorial_customer_request", cust, c.params, nullptr));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->OnStart());
        EXPECT_TRUE(action->IsFinished());
        RecordingBubble* bubble = BubbleOf(cust);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->calls, c.calls);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << Log();
        }
    }

    // Nothing to show: no bubble, the old one stays.
    RecordingBubble* old = BubbleOf(cust);
    std::unique_ptr<hst::HSTAction> empty(hst::HSTAction::CreateFromName("tutorial_customer_request", cust, "", nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->OnStart());
    EXPECT_TRUE(empty->IsFinished());
    EXPECT_EQ(BubbleOf(cust), old);
    EXPECT_TRUE(Logged("tutorial_customer_request requires at least 1 parameter (Item to show)")) << Log();

    empty->DescribeParams();
    ASSERT_EQ(empty->GetParamInfo().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const hst::HSTAction::ParamInfo& info = empty->GetParamInfo()[i];
        EXPECT_STREQ(info.label, "Item to request");
        EXPECT_STREQ(info.type, "item");
        EXPECT_EQ(info.optional, i == 0 ? 0 : 1);
        EXPECT_STREQ(info.defaultValue.text, "");
    }
}

TEST_F(ZELLookTest, LookActionsLeaveAFrameworkActorAsItIs)
{
    auto* plain = new hst::HSTActor(level.get());
    level->AddObject(plain);
    ASSERT_TRUE(plain->Init("Cust"));
    for (const char* list : {"set_hair_color[Raven]", "new_hair_color", "new_hair_style", "morph[wet]"}) {
        testsupport::LogCapture::Clear();
        Run(plain, list);
        EXPECT_TRUE(Logged("which is no salon actor")) << list << "\n" << Log();
        EXPECT_EQ(plain->GetCurrentAction(), nullptr) << list;
    }
    EXPECT_EQ(plain->GetInfo().SkinPost, "");
}

TEST_F(ZELLookTest, TutorialCashShowsThePaymentBubble)
{
    Run(cust, "tutorial_customer_cash");
    RecordingBubble* bubble = BubbleOf(cust);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->calls, (std::vector<std::string>{"payment 1 0", "hearts 5 50"}));
}

} // namespace
