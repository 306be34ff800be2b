// The salon's people and what floats over them: the actor's look (hair colour from its lists,
// hair style, morphing) and the script actions that change it or show the tutorial's bubbles;
// the actor's drawing rules; the customer and combo bubbles; the floating texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/string_utils.h"
#include "game/rules/zel_actions_look.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_autoform_bubble.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_floater.h"
#include "game/rules/zel_prop_actions.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "hst/interface/hst_bubble_fixture.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_text_fixture.h"
#include "hst/world/hst_util.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"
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

// In the brightening pass of a pointed-at client the hue shader adds the highlight to the tinted
// hair; tinting the dark highlight colour itself turned the hair black under the pointer.
TEST_F(ZELLookTest, TheHueShaderAddsTheHighlightOnlyDuringItsPass)
{
    Graphics::Create(std::make_unique<RecordingGraphics>());
    auto* graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    graphics->AddShaderPackage("ZELChangeHue");
    hst::HSTActor* dyed = Spawn("Cust");
    ASSERT_NE(Salon(dyed), nullptr);
    ASSERT_NE(Salon(dyed)->GetHueShader(), nullptr);
    Salon(dyed)->SetHairColor(kCopper);
    const struct {
        bool drawing;
        float addDiffuse;
    } rows[] = {{true, 1.0f}, {false, 0.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.drawing ? "pass opens" : "pass closes");
        graphics->ClearCalls();
        dyed->OnHighlightPass(row.drawing);
        const std::vector<const RecordingGraphics::Call*> calls = graphics->FindAll("Shader::SetParameter");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls.front()->text, "add_diffuse");
        EXPECT_EQ(calls.front()->floats, (std::vector<float>{row.addDiffuse}));
    }
    level.reset();
    Graphics::Destroy();
}

// The glow's copies of the body go through the outline's shader alone: the hair's hue shader,
// bound to the hair for the body itself, gave the rim round the hair the hair's own colour.
TEST_F(ZELLookTest, TheGlowOutlinesTheHairInTheOutlineColourAndTheBodyKeepsItsHairColour)
{
    Graphics::Create(std::make_unique<SpriteTestGraphics>());
    auto* graphics = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
    graphics->AddShaderPackage("ZELChangeHue");
    graphics->AddShaderPackage("solid_color");
    graphics->Add("face.png", 32, 64);
    graphics->Add("hair.png", 32, 64);
    hst::HSTUtil::ResetForTests();
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
    if (bones::VAnimFile* file =
            vanimtest::PackInMemory({hsttest::MakeQuadPose("glow_pose", {{"face", 0.0f}, {"hair", 30.0f}})})) {
        cache.AddFile(file);
    }
    bones::VAnimCache::Install(&cache);
    hst::HSTActor* dyed = Spawn("Cust");
    ASSERT_NE(Salon(dyed), nullptr);
    Salon(dyed)->SetHairColor(kCopper);
    ASSERT_TRUE(dyed->GetBody().SetAnimation("glow_pose"));
    dyed->SetGlow(true, 0.0f);
    graphics->ClearCalls();
    dyed->Render(level->GetCameraOffset(), level->GetZoom());

    int outlines = 0;
    int hueInOutline = 0;
    int hueAfter = 0;
    bool inOutline = false;
    for (const RecordingGraphics::Call& call : graphics->GetCalls()) {
        if (call.name == "Shader::Begin" && call.text == "solid_color") {
            inOutline = true;
            ++outlines;
        } else if (call.name == "Shader::End" && call.text == "solid_color") {
            inOutline = false;
        } else if (call.name == "Shader::Begin" && call.text == "ZELChangeHue") {
            ++(inOutline ? hueInOutline : hueAfter);
        }
    }
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(hueInOutline, 0) << "the hair's copies take the outline colour";
    EXPECT_GT(hueAfter, 0) << "the hair itself is still tinted";
    level.reset();
    bones::VAnimCache::Install(nullptr);
    hst::HSTUtil::ResetForTests();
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

// ---- The salon actor's drawing rules: the patience heart row, the staff bed's draw order by stage,
// cleaners walking home, texture swaps and overrides from the animation-modifier table, anchors
// and the side-facing bubble of seated customers.

namespace {

// Both coordinates, with the place of the call in a failure.
#define ExpectVec(v, ex, ey)                     \
    do {                                         \
        const math::Vec2 got = (v);              \
        EXPECT_NEAR(got.x, (ex), 1e-5f) << #v;   \
        EXPECT_NEAR(got.y, (ey), 1e-5f) << #v;   \
    } while (false)

// An actor whose every animation exists, so requests take the names asked for.
class AnimatedActor : public zeltest::CountingActor {
public:
    using CountingActor::CountingActor;
    // Counted, not drawn: whoever draws the hearts is what the tests look at.
    void DrawPatienceHearts(const math::Vec2&, float) override { ++heartDraws; }
    int32_t heartDraws = 0;

protected:
    bool AnimationExists(const std::string&) const override { return true; }
};

class AnimatedConfig : public zeltest::ActionWorldConfig {
public:
    hst::HSTActor* CreateActor(hst::HSTLevel* level) override { return new AnimatedActor(level); }
    hst::HSTBubble* CreateBubble(hst::HSTLevel* level) override { return new ZELBubble(level); }
};

class ZELActorTest : public zeltest::ZELActionWorldTest {
public:
    void SetUp() override
    {
        ZELActionWorldTest::SetUp();
        // The world's props hold their table rows: it goes before the tables change, and is
        // made again on them.
        level.reset();
        hst::HSTConfig::SetInstance(&animated);
        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
            { Name = "Helper", Groups = "self", BoneRig = "rig1" },
            { Name = "Mop", Groups = "cleaner", BoneRig = "rig1" } })");
        hst::HSTActorData::Instance().Load();
        std::string props = hsttest::CustomerProps("t_counter");
        props.insert(props.rfind('}'), "  { Name = \"env5_facilitator_zelbed\", States = \"idle\" },\n  { Name = \"env6_facilitator_zelbed\", States = \"idle\" },\n");
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
        MakeWorld();
    }
    void TearDown() override
    {
        g_LastServedGroup = {};
        WriteData(ZELAnimModData::kFile, "AnimationModifiers = {}");
        ZELAnimModData::Get().Load();
        WriteData(ZELAnchorOffsets::kFile, "q = {}");
        ZELAnchorOffsets::Get().Load();
        ZELActionWorldTest::TearDown();
    }
    ZELActor* SpawnSalon(const std::string& name, int32_t x, int32_t y)
    {
        auto* actor = dynamic_cast<ZELActor*>(Spawn(name));
        if (actor) actor->SetTile(x, y);
        return actor;
    }

    AnimatedConfig animated;
    // The bubbles' animations come from a cache of the test's own.
    hsttest::BubbleAnimations animations;
};

TEST_F(ZELActorTest, HeartRowsShowTheLastHeartByWhatIsLeftOfIt)
{
    using H = ZELActor;
    struct Case {
        float left;
        int32_t hearts;
        std::vector<int32_t> sprites;
        uint32_t lastAlpha;
    };
    const std::vector<Case> cases = {
        // 0.45 of the wait left: the third heart holds a quarter, which already shows half.
        {0.45f, 3, {H::kHeartFull, H::kHeartFull, H::kHeartHalf}, 255},
        {0.5f, 3, {H::kHeartFull, H::kHeartFull, H::kHeartFull}, 255},
        {0.999f, 5, {H::kHeartFull, H::kHeartFull, H::kHeartFull, H::kHeartFull, H::kHeartFull}, 255},
        // Just under a quarter: the low heart, blinking (4h = 0.06, 0.01 into a 0.05 period).
        {0.403f, 3, {H::kHeartFull, H::kHeartFull, H::kHeartLow}, 51},
        {0.09f, 1, {H::kHeartHalf}, 255},
        {0.1f, 1, {H::kHeartFull}, 255},
        {0.0f, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const std::vector<ZELActor::HeartDraw> row = ZELActor::LayoutPatienceHearts(c.left, c.hearts);
        ASSERT_EQ(row.size(), c.sprites.size());
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].sprite, c.sprites[i]) << i;
            EXPECT_FLOAT_EQ(row[i].offsetWidths, -1.875f + 0.75f * static_cast<float>(i));
        }
        if (!row.empty()) {
            EXPECT_NEAR(static_cast<double>(row.back().alpha), c.lastAlpha, 1.0);
        }
    }
}

TEST_F(ZELActorTest, TheStaffBedDrawsBehindTheSelfActorOnItsStages)
{
    struct Case {
        int32_t index;
        const char* bed;
        int32_t bedX;
        bool raised;
    };
    const std::vector<Case> cases = {
        {45, "env5_facilitator_zelbed", 11, true},  {55, "env6_facilitator_zelbed", 11, true},
        {74, "env5_facilitator_zelbed", 11, true},  {41, "env5_facilitator_zelbed", 12, true},
        {51, "env6_facilitator_zelbed", 12, true},  {45, "env6_facilitator_zelbed", 11, false},
        {55, "env5_facilitator_zelbed", 11, false}, {76, "env5_facilitator_zelbed", 11, false},
        {30, "env5_facilitator_zelbed", 11, false}, {45, "env5_facilitator_zelbed", 13, false},
    };
    // Each case in its own stretch of columns, away from the beds of the others.
    int32_t x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.bed + " at " + std::to_string(c.bedX));
        hst::HSTStageInfo stage;
        stage.Index = c.index;
        level->SetStage(&stage);
        hst::HSTProp* bed = AddProp(c.bed, x + c.bedX - 10, 28);
        ZELActor* helper = SpawnSalon("Helper", x, 20);
        ZELActor* mop = SpawnSalon("Mop", x, 20);
        x += 6;
        ASSERT_TRUE(helper && mop && bed);
        helper->Tick(0.0f);
        mop->Tick(0.0f);
        const float tile = level->GetTileHeight();
        EXPECT_FLOAT_EQ(helper->GetDepth(), (20.0f + (c.raised ? 10.0f : 0.0f)) * tile);
        EXPECT_FLOAT_EQ(helper->GetSortOffset(), 0.0f);
        // Only the player's own actor is moved in front.
        EXPECT_FLOAT_EQ(mop->GetDepth(), 20.0f * tile);
        level->RemoveObject(helper);
        level->RemoveObject(mop);
        level->RemoveObject(bed);
        level->SetStage(nullptr);
    }
}

TEST_F(ZELActorTest, IdleCleanersWalkHomeOnlyWhenBothTileCoordinatesDiffer)
{
    hst::HSTStageInfo stage;
    stage.Actors.push_back({num::HashedName("Mop"), 1});
    level->SetStage(&stage);
    const hst::HSTWP* home = level->FindWaypoint(hst::HSTWP::kBasic, 1);
    ASSERT_NE(home, nullptr);
    struct Case {
        int32_t dx;
        int32_t dy;
        bool walks;
    };
    for (const Case& c : std::vector<Case>{{0, 0, false}, {0, 3, false}, {2, 0, false}, {2, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        ZELActor* mop = SpawnSalon("Mop", home->GetTileX() + c.dx, home->GetTileY() + c.dy);
        ASSERT_NE(mop, nullptr);
        EXPECT_EQ(mop->GetSpawnTileX(), home->GetTileX());
        EXPECT_EQ(mop->GetSpawnTileY(), home->GetTileY());
        mop->Tick(0.0f);
        const bool queued = mop->GetCurrentAction() || !mop->GetQueue().empty();
        EXPECT_EQ(queued, c.walks);
        level->RemoveObject(mop);
    }
    level->SetStage(nullptr);

    // Not listed by the stage: the spawn tile stays (0, 0).
    ZELActor* stray = SpawnSalon("Mop", 3, 3);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->GetSpawnTileX(), 0);
    EXPECT_EQ(stray->GetSpawnTileY(), 0);
}

TEST_F(ZELActorTest, RepeatedTextureKeysApplyInTurnAndOverridesFollowTheNeededItem)
{
    WriteData(ZELAnimModData::kFile, R"(AnimationModifiers = {
        { Animation = "work", Modifier = "chair[hair,hair_wet], chair[top,top_cape], chair[legs,legs_up], bread[top,top_crumbs]",
          Override = "cake[work_cake]" },
        { Animation = "work_cake", Modifier = "cake[face,face_cream]", Override = "cake[work]" },
    })");
    ZELAnimModData::Get().Load();
    ZELActor* actor = SpawnSalon("Cust", 5, 5);
    ASSERT_NE(actor, nullptr);

    testsupport::LogCapture::Clear();
    actor->SetAnimation("work", true, true, "chair");
    EXPECT_EQ(actor->GetUtilityProp().GetName(), "chair");
    for (const char* line : {"Add replacement -> chair to hair_wet because of utility prop: chair",
                             "Add replacement -> chair_ to top_cape because of utility prop: chair",
                             "Add replacement -> chair__ to legs_up because of utility prop: chair"}) {
        EXPECT_TRUE(Logged(line)) << line << "\n" << Log();
    }
    EXPECT_FALSE(Logged("chair___")) << Log();

    // The group last served still needs bread and cake: cake (the last) overrides first; the
    // override's own override back to "work" is not followed.
    ZELCustomerGroup* group = SeatGroup(table, {"bread", "cake"});
    g_LastServedGroup.group = group;
    testsupport::LogCapture::Clear();
    actor->SetAnimation("work", true, true);
    EXPECT_TRUE(Logged("Override animation -> work to work_cake because of item needed: work_cake")) << Log();
    EXPECT_EQ(actor->GetCurrentAnimation().GetName(), "work_cake");
    EXPECT_TRUE(actor->GetUtilityProp().GetName().empty());

    // Nothing needed any more: the last received item's swaps apply.
    group->GetNeeds().clear();
    group->GetServed() = {"bread"};
    testsupport::LogCapture::Clear();
    actor->SetAnimation("work", true, true);
    EXPECT_TRUE(Logged("Add replacement -> bread to top_crumbs because of item received: bread")) << Log();
    EXPECT_EQ(actor->GetCurrentAnimation().GetName(), "work");
}

TEST_F(ZELActorTest, AnchorsFollowTheAnimationFacingAndPose)
{
    WriteData(ZELAnchorOffsets::kFile, R"(q = {
        { b = { 30, -120 }, h = { 5, -80 }, a = "Cust", d = "frontface" },
        { b = { 40, -90 }, h = { 0, -60 }, a = "Cust", d = "rightface", p = "_sitting" },
    })");
    ZELAnchorOffsets::Get().Load();
    ZELActor* actor = SpawnSalon("Cust", 5, 5);
    ASSERT_NE(actor, nullptr);
    ExpectVec(actor->GetBubbleAnchor(), 30.0f, -120.0f);
    ExpectVec(actor->GetSecondAnchor(), 5.0f, -80.0f);

    actor->SetPoseSuffix("sitting");
    actor->SetAnimation("idle_leftface", true, true);
    // The mirrored record of the right-facing one.
    EXPECT_EQ(actor->GetFacing().GetName(), "leftface");
    ExpectVec(actor->GetBubbleAnchor(), -40.0f, -90.0f);

    // A facing without a record falls back to the anchors of Init.
    actor->SetAnimation("idle_backface", true, true);
    ExpectVec(actor->GetBubbleAnchor(), 30.0f, -120.0f);

    math::Vec2 node;
    EXPECT_TRUE(actor->GetAttachNodePosition(hst::HSTActorAnim::ATTACH_BUBBLE, hst::HSTActorAnim::ATTACH_TOP, node));
    EXPECT_LT(node.y, 0.0f);
}

TEST_F(ZELActorTest, TheControllerDrawsTheHeartsOfCustomersLyingFacingAwayOrTowardsThePlayer)
{
    struct Case {
        const char* pose;
        const char* animation;
        bool visible;
        int32_t byController;
    };
    const std::vector<Case> cases = {
        {"bed", "idle_backface", true, 1},      {"bed", "idle_frontface", true, 1},
        {"bed", "idle_backface", false, 0},     {"bed", "idle_rightface", true, 0},
        {"sitting", "idle_frontface", true, 0}, {"", "idle_backface", true, 0},
    };
    int32_t x = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pose) + " " + c.animation + (c.visible ? "" : " hidden"));
        auto* actor = dynamic_cast<AnimatedActor*>(SpawnSalon("Cust", x, 5));
        x += 2;
        ASSERT_NE(actor, nullptr);
        actor->SetPoseSuffix(c.pose);
        actor->SetAnimation(c.animation, true, true);
        actor->SetVisible(c.visible);
        auto* group = new ZELCustomerGroup(level.get());
        group->AddMember(actor, seat);
        controller->AddCustomerGroup(group);
        controller->Render({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(actor->heartDraws, c.byController);
    }
}

// A group's patience is one row of hearts: a pair seated side by side (the double basin) shows it
// once, over its first visible member; with that one out of sight the next member shows it.
TEST_F(ZELActorTest, AGroupShowsItsHeartsOnceOverItsFirstVisibleMember)
{
    struct Case {
        int32_t members;
        int32_t hidden;  // the member out of sight, -1 for none
        int32_t shower;  // the member drawing the row
    };
    const std::vector<Case> cases = {{1, -1, 0}, {2, -1, 0}, {3, -1, 0}, {2, 0, 1}, {3, 0, 1}};
    int32_t x = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.members) + " members, hidden " + std::to_string(c.hidden));
        auto* group = new ZELCustomerGroup(level.get());
        std::vector<AnimatedActor*> members;
        for (int32_t i = 0; i < c.members; ++i) {
            auto* actor = dynamic_cast<AnimatedActor*>(SpawnSalon("Cust", x++, 5));
            ASSERT_NE(actor, nullptr);
            actor->SetPoseSuffix("sitting");
            actor->SetAnimation("idle_frontface", true, true);
            actor->SetVisible(i != c.hidden);
            group->AddMember(actor, seat);
            members.push_back(actor);
        }
        controller->AddCustomerGroup(group);
        for (int32_t i = 0; i < c.members; ++i) {
            EXPECT_EQ(members[static_cast<size_t>(i)]->ShowsGroupHearts(), i == c.shower) << "member " << i;
        }
        x += 2;
    }
}

TEST_F(ZELActorTest, SeatedCustomersGetTheirBubbleBesideThem)
{
    struct Case {
        const char* pose;
        const char* animation;
        bool side;
        bool right;
    };
    const std::vector<Case> cases = {
        {"sitting", "idle_rightface", true, true}, {"sitting", "idle_leftface", true, false},
        {"mud", "idle_frontface", true, true},     {"", "idle_frontface", false, false},
        {"bed", "idle_frontface", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pose) + " " + c.animation);
        ZELActor* actor = SpawnSalon("Cust", 5, 5);
        ASSERT_NE(actor, nullptr);
        actor->SetPoseSuffix(c.pose);
        actor->SetAnimation(c.animation, true, true);
        actor->ShowBubble({"item_cake"});
        auto* bubble = dynamic_cast<ZELBubble*>(actor->GetOrderBubble());
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->IsSideMode(), c.side);
        if (c.side) {
            EXPECT_EQ(bubble->IsRightSide(), c.right);
        }
        level->RemoveObject(actor);
    }
}

} // namespace

// ---- The customer's bubble (animation names, pop, payment pictures, emote time, stage modifiers,
// hit rectangles) and the HUD's combo bubble (its state chain, the frame's fit at the screen's
// edges and the blinking cross).

namespace {

// Made-up bubble animations in a cache of the test's own: the process-wide cache is not touched.
class ZELBubbleTest : public ::testing::Test {
protected:
    hsttest::BubbleAnimations animations_;
};

TEST_F(ZELBubbleTest, TheAnimationFollowsTheItemCountTheSideAndAVariant)
{
    struct Case {
        size_t items;
        bool side;
        bool right;
        const char* variant;
        const char* animation;
    };
    const std::vector<Case> cases = {
        {1, false, false, "", "bubble_active_x1"},
        {2, false, false, "", "bubble_active_x2"},
        {3, false, false, "", "bubble_active_x4"},
        {4, false, false, "", "bubble_active_x4"},
        {1, true, false, "", "bubble_active_x1_left"},
        {1, true, true, "", "bubble_active_x1_right"},
        // More than one item always sits on the right; the drawing mirrors it when it belongs left.
        {2, true, false, "", "bubble_active_x2_right"},
        {2, false, false, "_big", "bubble_active_big"},
        {1, true, true, "head", "bubble_active_head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        ZELBubble bubble(nullptr);
        bubble.SetSideMode(c.side, c.right);
        bubble.ShowOrder(std::vector<std::string>(c.items, "item_cake"), true, c.variant);
        EXPECT_EQ(bubble.GetActiveAnimation(), c.animation);
        EXPECT_EQ(bubble.GetPartNames(), (std::vector<std::string>{"bubble", "item1", "item2", "item3", "item4"}));
    }
    // Without the animation the bubble hides, and says which one it lacked.
    testsupport::ScopedLogCapture log;
    ZELBubble missing(nullptr);
    missing.ShowOrder({"item_cake"}, true, "nosuch");
    EXPECT_TRUE(missing.IsHidden());
    EXPECT_TRUE(testsupport::LogCapture::Contains("Can't set bubble animation bubble_active_nosuch"));
}

TEST_F(ZELBubbleTest, ItPopsOpenIntoTheActiveStateAndShrinksFiveTimesFasterShut)
{
    ExpectVec(ZELBubble::PopScale(0.0f, true, false, false), 0.8f, 0.6f);
    const math::Vec2 early = ZELBubble::PopScale(0.05f, true, false, false);
    EXPECT_FLOAT_EQ(early.x, 1.0f);
    EXPECT_FLOAT_EQ(early.y, 0.7f);
    ExpectVec(ZELBubble::PopScale(1.0f, true, false, false), 1.0f, 1.0f);
    // Beside the customer the bubble grows along the other axis.
    ExpectVec(ZELBubble::PopScale(0.0f, true, false, true), 0.6f, 0.8f);
    ExpectVec(ZELBubble::PopScale(0.25f, true, true, false), 0.75f, 0.75f);
    ExpectVec(ZELBubble::PopScale(0.3f, false, false, false), 1.0f, 1.0f);

    ZELBubble bubble(nullptr);
    bubble.ShowOrder({"item_cake"}, true, "");
    EXPECT_EQ(bubble.GetState(), hst::HSTBubble::kStateOpening);
    bubble.Tick(0.45f);
    EXPECT_EQ(bubble.GetState(), hst::HSTBubble::kStateOpening);
    bubble.Tick(0.1f);
    EXPECT_EQ(bubble.GetState(), hst::HSTBubble::kStateActive);
    bubble.SetState(hst::HSTBubble::kStateClosing);
    bubble.Tick(0.09f);
    EXPECT_FALSE(bubble.IsFinished());
    bubble.Tick(0.02f);
    EXPECT_TRUE(bubble.IsFinished());
    EXPECT_TRUE(bubble.IsHidden());
}

TEST_F(ZELBubbleTest, PaymentLevelsPickThePictureAndAnEmoteWithoutTimeStays)
{
    struct Case {
        int32_t level;
        const char* picture;
        bool coin;
    };
    // The coin shows from three hearts on.
    for (const Case& c : std::vector<Case>{
             {1, "payment1", false}, {2, "payment1", false}, {3, "payment2", true}, {5, "payment4", true}}) {
        SCOPED_TRACE(c.level);
        ZELBubble bubble(nullptr);
        bubble.ShowPayment(true, true);
        bubble.SetPaymentLevel(c.level);
        EXPECT_EQ(bubble.GetPaymentLevel(), c.level);
        ASSERT_EQ(bubble.GetImages().size(), 1u);
        EXPECT_EQ(bubble.GetImages().front(), c.picture);
        const auto* coin = bubble.GetAnimation().FindPart(num::HashedName("coin1"));
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->visible, c.coin);
    }
    // Without coins allowed, or shown without its coin, the payment never shows one.
    ZELBubble noCoins(nullptr);
    noCoins.SetCoinsAllowed(false);
    noCoins.ShowPayment(true, true);
    noCoins.SetPaymentLevel(5);
    EXPECT_FALSE(noCoins.GetAnimation().FindPart(num::HashedName("coin1"))->visible);
    ZELBubble coinless(nullptr);
    coinless.ShowPayment(false, true);
    coinless.SetPaymentLevel(5);
    EXPECT_FALSE(coinless.GetAnimation().FindPart(num::HashedName("coin1"))->visible);
    // The patience hearts the group hands its bubble set the payment level.
    ZELBubble paid(nullptr);
    paid.ShowPayment(true, true);
    paid.SetHearts(4, 10.0f);
    EXPECT_EQ(paid.GetImages().front(), "payment3");

    ZELBubble emote(nullptr);
    emote.ShowEmote("emote_angry", 0, true, true);
    emote.Tick(0.6f);
    ASSERT_EQ(emote.GetState(), hst::HSTBubble::kStateActive);
    for (int i = 0; i < 100; ++i) emote.Tick(1.0f);
    EXPECT_EQ(emote.GetState(), hst::HSTBubble::kStateActive);
    ZELBubble timed(nullptr);
    timed.ShowEmote("emote_happy", 2, true, true);
    timed.Tick(0.6f);
    timed.Tick(2.1f);
    EXPECT_EQ(timed.GetState(), hst::HSTBubble::kStateClosing);
}

TEST_F(ZELBubbleTest, TheHitRectangleEndsAboveTheAnchorAndGrowsWithTheItems)
{
    const math::Vec2 anchor(0.5f, 0.5f);
    struct Case {
        size_t items;  // 0: an emote
        math::Vec2 point;
        bool hit;
    };
    const float e = 1e-5f;
    const std::vector<Case> cases = {
        {1, {0.5f - 0.02562f + e, 0.5f - 0.13203f + e}, true},
        {1, {0.5f - 0.02562f - e, 0.4f}, false},
        {1, {0.5f, 0.45f - e}, true},
        {1, {0.5f, 0.45f + e}, false},
        {2, {0.5f + 0.04246f - e, 0.4f}, true},
        {2, {0.5f, 0.5f - 0.13203f - e}, false},
        {3, {0.5f, 0.5f - 0.17203f + e}, true},
        {0, {0.5f, 0.55f - e}, true},
        {0, {0.5f, 0.4f - e}, false},
        {0, {0.5f + 0.02562f + e, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        ZELBubble bubble(nullptr);
        if (c.items == 0) {
            bubble.ShowEmote("emote_happy", 0, true, true);
        } else {
            bubble.ShowOrder(std::vector<std::string>(c.items, "item_cake"), true, "");
        }
        bubble.anchor = anchor;
        EXPECT_EQ(bubble.HitTest(c.point), c.hit);
    }
}

TEST_F(ZELBubbleTest, ARectangleOutsideTheSpaceMovesInByTheLeastItNeeds)
{
    struct Case {
        const char* what;
        math::Vec2 low;
        math::Vec2 high;
        math::Vec2 shift;
    };
    const math::Vec2 spaceMin(0.2f, 0.1f);
    const math::Vec2 spaceMax(1.0f, 0.9f);
    const std::vector<Case> cases = {
        {"inside", {0.3f, 0.2f}, {0.4f, 0.3f}, {0.0f, 0.0f}},
        {"on the edges", {0.2f, 0.1f}, {1.0f, 0.9f}, {0.0f, 0.0f}},
        {"above the top", {0.5f, 0.05f}, {0.6f, 0.15f}, {0.0f, 0.05f}},
        {"left of the side panel", {0.15f, 0.5f}, {0.25f, 0.6f}, {0.05f, 0.0f}},
        {"past the right and the bottom", {0.95f, 0.85f}, {1.05f, 0.95f}, {-0.05f, -0.05f}},
        {"taller than the space keeps its top in", {0.5f, 0.0f}, {0.6f, 1.0f}, {0.0f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const math::Vec2 shift = ZELBubble::ShiftInside(c.low, c.high, spaceMin, spaceMax);
        EXPECT_NEAR(shift.x, c.shift.x, 1e-6f);
        EXPECT_NEAR(shift.y, c.shift.y, 1e-6f);
    }
}

// A bubble that keeps clear takes the nearest place inside the space where it covers no
// obstacle; touching an obstacle's edge is clear.
TEST_F(ZELBubbleTest, AKeepClearBubbleTakesTheNearestFreePlace)
{
    struct Case {
        const char* what;
        std::vector<std::pair<math::Vec2, math::Vec2>> obstacles;
        bool found;
        math::Vec2 move;
    };
    // A 0.1 square at (0.5, 0.2) in a space from (0.2, 0.1) to (1.0, 0.9).
    const math::Vec2 low(0.5f, 0.2f);
    const math::Vec2 high(0.6f, 0.3f);
    const math::Vec2 spaceMin(0.2f, 0.1f);
    const math::Vec2 spaceMax(1.0f, 0.9f);
    const std::vector<Case> cases = {
        {"nothing in the way", {}, true, {0.0f, 0.0f}},
        {"an obstacle beside it", {{{0.6f, 0.2f}, {0.7f, 0.3f}}}, true, {0.0f, 0.0f}},
        {"a shelf under its right half", {{{0.56f, 0.1f}, {0.65f, 0.35f}}}, true, {-0.05f, 0.0f}},
        {"a wide shelf over the top band", {{{0.2f, 0.1f}, {1.0f, 0.24f}}}, true, {0.0f, 0.05f}},
        {"boxed in within reach", {{{0.3f, 0.1f}, {0.8f, 0.5f}}}, false, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        math::Vec2 move(9.0f, 9.0f);
        EXPECT_EQ(ZELBubble::FindClearMove(low, high, spaceMin, spaceMax, c.obstacles, 0.05f, 0.1f, move), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(move.x, c.move.x, 1e-5f);
        EXPECT_NEAR(move.y, c.move.y, 1e-5f);
    }
    // A bubble larger than the space has no place in it.
    math::Vec2 move;
    EXPECT_FALSE(ZELBubble::FindClearMove({0.0f, 0.0f}, {2.0f, 0.2f}, spaceMin, spaceMax, {}, 0.05f, 0.5f, move));
}

// Boxed in, a keep-clear bubble looks over the whole space: it covers a client or a bubble only
// where every place does, and then as little of them as it can; a station it may cover.
TEST_F(ZELBubbleTest, ABoxedInKeepClearBubbleTakesThePlaceThatHidesLeast)
{
    using Obstacle = ZELBubble::Obstacle;
    struct Case {
        const char* what;
        std::vector<Obstacle> obstacles;
        math::Vec2 move;
    };
    // A 0.1 square at (0.3, 0.3) in a space from (0.2, 0.2) to (0.8, 0.5).
    const math::Vec2 low(0.3f, 0.3f);
    const math::Vec2 high(0.4f, 0.4f);
    const math::Vec2 spaceMin(0.2f, 0.2f);
    const math::Vec2 spaceMax(0.8f, 0.5f);
    const std::vector<Case> cases = {
        {"nothing in the way stays", {}, {0.0f, 0.0f}},
        {"a client everywhere but the far corner",
         {{{0.2f, 0.2f}, {0.8f, 0.4f}, true}, {{0.2f, 0.4f}, {0.7f, 0.5f}, true}},
         {0.4f, 0.1f}},
        {"a station rather than a client",
         {{{0.2f, 0.2f}, {0.6f, 0.5f}, true}, {{0.6f, 0.2f}, {0.8f, 0.5f}, false}},
         {0.3f, 0.0f}},
        {"clients everywhere: the least of them",
         {{{0.2f, 0.2f}, {0.8f, 0.45f}, true}, {{0.2f, 0.45f}, {0.35f, 0.5f}, true}},
         {0.05f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        math::Vec2 move(9.0f, 9.0f);
        ASSERT_TRUE(ZELBubble::FindLeastCoveringMove(low, high, spaceMin, spaceMax, c.obstacles, 0.05f, move));
        EXPECT_NEAR(move.x, c.move.x, 1e-5f);
        EXPECT_NEAR(move.y, c.move.y, 1e-5f);
    }
    // A bubble larger than the space has no place in it.
    math::Vec2 move;
    EXPECT_FALSE(ZELBubble::FindLeastCoveringMove({0.0f, 0.0f}, {2.0f, 0.2f}, spaceMin, spaceMax, {}, 0.05f, move));
}

class ZELBubbleStageTest : public zeltest::ZELActionWorldTest {};

TEST_F(ZELBubbleStageTest, ABubbleOverTheTopRowIsDrawnInsideTheGridAndClickedOverItsCustomer)
{
    hsttest::BubbleAnimations animations;
    ASSERT_GT(level->GetWidth(), 0);
    level->SetView(level->GetOrigin(), 1.0f);
    math::Vec2 spaceMin;
    math::Vec2 spaceMax;
    ASSERT_TRUE(ZELBubble::GetPlaySpace(*level, spaceMin, spaceMax));
    EXPECT_NEAR(spaceMin.y, 0.0f, 1e-6f);
    ZELBubble bubble(level.get());
    bubble.ShowOrder({"item_cake", "item_cake"}, true, "");
    math::Vec2 low;
    math::Vec2 high;
    ASSERT_TRUE(bubble.GetRestBounds(low, high));
    // The anchor half the bubble's height above the grid.
    const math::Vec2 asked(0.5f * (spaceMin.x + spaceMax.x), spaceMin.y - 0.5f * (high.y - low.y) - low.y);
    bubble.anchor = asked;
    bubble.Render(math::Vec2(0.0f, 0.0f), 1.0f);
    const math::Vec2 at = bubble.GetAnimation().position;
    EXPECT_NEAR(at.y + low.y, spaceMin.y, 1e-5f) << "its top on the grid's top";
    EXPECT_NEAR(at.x, asked.x, 1e-6f) << "nothing moves it sideways";
    EXPECT_NEAR(bubble.anchor.y, asked.y, 1e-6f) << "the click area stays over the customer";
    // Inside the space it stays where it was asked to be.
    const math::Vec2 inside(asked.x, 0.5f * (spaceMin.y + spaceMax.y));
    bubble.anchor = inside;
    bubble.Render(math::Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_NEAR(bubble.GetAnimation().position.y, inside.y, 1e-6f);
    EXPECT_NEAR(bubble.anchor.y, inside.y, 1e-6f);
}

TEST_F(ZELBubbleStageTest, GhostOrdersFadeWithinOneToThirtySeconds)
{
    struct Case {
        const char* logic;
        float seconds;
    };
    for (const Case& c : std::vector<Case>{{"ghost_orders[0.5]", 1.0f}, {"ghost_orders[100]", 30.0f},
                                           {"ghost_orders[8]", 8.0f}, {"ghost_orders[nan]", 1.0f}}) {
        SCOPED_TRACE(c.logic);
        hst::HSTStageInfo stage;
        stage.Logic = c.logic;
        level->SetStage(&stage);
        level->ApplyStageLogic();
        ZELBubble bubble(level.get());
        EXPECT_TRUE(bubble.HasGhostOrders());
        EXPECT_FLOAT_EQ(bubble.GetGhostTimer().duration, c.seconds);
        EXPECT_FLOAT_EQ(bubble.GetGhostTimer().remaining, c.seconds);
        level->SetStage(nullptr);
    }
    hst::HSTStageInfo plain;
    level->SetStage(&plain);
    level->ApplyStageLogic();
    ZELBubble bubble(level.get());
    EXPECT_FALSE(bubble.HasGhostOrders());
    EXPECT_EQ(bubble.GetItemShader(), nullptr);
    level->SetStage(nullptr);
}

class ZELAutoFormTest : public HSTTextFixture {
protected:
    void SetUp() override
    {
        HSTTextFixture::SetUp();
        WriteStyles(R"({ Name = "dialog", SpriteSet = "dlg" })");
        data_.Write(hst::HSTItemData::kFile, R"(Items = {
  { Name = "foam", Sprite = "icon_foam" }, { Name = "oil", Sprite = "icon_oil" },
  { Name = "salt", Sprite = "icon_salt" }, { Name = "spa", Sprite = "icon_spa" } })");
        hst::HSTItemData::Instance().Load();
    }
    void TearDown() override
    {
        data_.Write(hst::HSTItemData::kFile, "Items = {}");
        hst::HSTItemData::Instance().Load();
        HSTTextFixture::TearDown();
    }
    // The states the bubble passes through, ticking 0.05 s at a time, until it rests or closes.
    static std::vector<int32_t> Chain(ZELAutoFormBubble& bubble)
    {
        std::vector<int32_t> seen{bubble.GetState()};
        for (int i = 0; i < 200 && !bubble.IsClosed() && bubble.GetTransition().remaining >= 0.0f; ++i) {
            bubble.Tick(0.05f);
            if (bubble.IsClosed()) {
                seen.push_back(-1);
            } else if (bubble.GetState() != seen.back()) {
                seen.push_back(bubble.GetState());
            }
        }
        return seen;
    }
    static num::HashedNameList Items(std::initializer_list<const char*> names)
    {
        num::HashedNameList list;
        for (const char* name : names) list.push_back(num::HashedName(name));
        return list;
    }
};

TEST_F(ZELAutoFormTest, TheStatesChainUntilTheBubbleRestsOrCloses)
{
    ZELAutoFormBubble bubble;
    bubble.Open(Items({"foam"}));
    EXPECT_EQ(bubble.GetImages(), std::vector<std::string>{"icon_foam"});
    EXPECT_TRUE(bubble.GetSlot(0).visible);
    EXPECT_FALSE(bubble.GetSlot(1).visible);
    EXPECT_EQ(Chain(bubble), (std::vector<int32_t>{0, 1}));

    bubble.SetState(2, Items({"foam", "oil"}));
    EXPECT_TRUE(bubble.GetSlot(1).visible);
    EXPECT_FLOAT_EQ(bubble.GetSlot(1).startAlpha, 0.0f);
    EXPECT_EQ(Chain(bubble), (std::vector<int32_t>{2, 6, 1}));
    // The newest icon has shrunk into the grid.
    EXPECT_FLOAT_EQ(bubble.GetSlot(1).startScale, 0.5f);

    bubble.SetState(5, Items({"foam", "oil", "spa"}));
    EXPECT_EQ(Chain(bubble), (std::vector<int32_t>{5, 7, 8, 3, -1}));
    // The ingredients faded out and went invisible; the result stays.
    EXPECT_FALSE(bubble.GetSlot(0).visible);
    EXPECT_TRUE(bubble.GetSlot(2).visible);

    ZELAutoFormBubble failed;
    failed.Open(Items({"foam"}));
    Chain(failed);
    failed.SetState(9, Items({"foam", "salt"}));
    EXPECT_EQ(Chain(failed), (std::vector<int32_t>{9, 3, -1}));
}

TEST_F(ZELAutoFormTest, TheFramePiecesLieOnWholePixelsWhereverTheAnchorIs)
{
    std::string slices;
    for (const char* piece : {"tl", "t", "tr", "l", "c", "r", "bl", "b", "br", "bt", "tip_l", "tip_r"}) {
        const std::string name = std::string("dlg_") + piece;
        graphics_->Add(name + ".png", 16, 16);
        slices += "{ Name = \"" + name + "\", ImageFile = \"" + name + ".png\", SpriteC = 1 },\n";
    }
    ui::SpriteSet::Instance().AddSet(WriteSprites("dlg.lua", slices), true);
    ZELAutoFormBubble bubble;
    // Between the pixels of the 1000 x 500 screen.
    bubble.SetAnchor({0.50037f, 0.40071f});
    bubble.Open(Items({"foam"}));
    Chain(bubble);
    graphics_->ClearCalls();
    bubble.Render({0.0f, 0.0f}, 1.0f);
    int32_t pieces = 0;
    const Image* texture = nullptr;
    for (const RecordingGraphics::Call& call : graphics_->GetCalls()) {
        if (call.name == "SetTexture") texture = static_cast<const Image*>(call.object);
        if (call.name != "DrawVertex2D" || !texture || texture->GetName().find("dlg_") == std::string::npos) continue;
        ++pieces;
        for (const Vertex2D& v : call.vertices) {
            EXPECT_FLOAT_EQ(v.x, std::round(v.x)) << texture->GetName();
            EXPECT_FLOAT_EQ(v.y, std::round(v.y)) << texture->GetName();
        }
    }
    EXPECT_EQ(pieces, 10) << "eight edges and corners, the tail and the middle";
    EXPECT_FALSE(gfx::GetSnapToPixels()) << "the drawing after it is not snapped";
}

TEST_F(ZELAutoFormTest, WithoutTheDialogStyleTheBubbleClosesAtOnce)
{
    WriteStyles(R"({ Name = "plain", TextFont = "smallfont" })");
    testsupport::ScopedLogCapture log;
    ZELAutoFormBubble bubble;
    bubble.Open(Items({"foam"}));
    EXPECT_TRUE(bubble.IsClosed());
    EXPECT_TRUE(testsupport::LogCapture::Contains("Dialog style autoform doesn't exist! Can't display autoform bubbles!!"));
}

TEST(ZELAutoFormFit, TheFrameStaysOnTheScreenWithItsTailInside)
{
    struct Case {
        const char* what;
        float tip;
        float levelLeft;
        float left;
        float right;
        float tail;
    };
    // A frame 0.2 wide, side pieces 0.02 wide, a tail 0.04 wide.
    const std::vector<Case> cases = {
        {"centred", 0.5f, 0.0f, 0.4f, 0.6f, 0.5f},
        {"exactly at the right edge", 0.9f, 0.0f, 0.8f, 1.0f, 0.9f},
        {"past the right edge", 0.99f, 0.0f, 0.8f, 1.0f, 0.96f},
        {"left of the level", 0.05f, 0.1f, 0.1f, 0.3f, 0.14f},
        {"tail already inside", 0.15f, 0.1f, 0.1f, 0.3f, 0.15f},
        {"level edge exactly at the frame", 0.2f, 0.1f, 0.1f, 0.3f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZELAutoFormBubble::Fit fit = ZELAutoFormBubble::FitFrame(c.tip, 0.2f, c.levelLeft, 0.02f, 0.02f, 0.04f);
        EXPECT_NEAR(fit.left, c.left, 1e-6f);
        EXPECT_NEAR(fit.right, c.right, 1e-6f);
        EXPECT_NEAR(fit.tailX, c.tail, 1e-6f);
    }
}

TEST_F(ZELAutoFormTest, TheCrossBlinksInTheFirstAndThirdEighthOfASecond)
{
    ZELAutoFormBubble bubble;
    bubble.Open(Items({"foam"}));
    Chain(bubble);
    bubble.SetState(9, Items({"foam", "salt"}));
    struct Case {
        float at;
        bool shown;
    };
    float elapsed = 0.0f;
    for (const Case& c : std::vector<Case>{{0.01f, true},
                                           {0.12f, true},
                                           {0.13f, false},
                                           {0.24f, false},
                                           {0.26f, true},
                                           {0.37f, true},
                                           {0.38f, false},
                                           {0.49f, false}}) {
        bubble.Tick(c.at - elapsed);
        elapsed = c.at;
        bubble.Render({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(bubble.WasCrossDrawn(), c.shown) << c.at;
    }
}

} // namespace

// ---- The salon's floating texts: line breaking, the growth of texts in quick succession, the limit
// of eight shown, the image from the render-target pool kept on the restore list, and the pop.

namespace {

TEST(ZELFloaterLines, WordsJoinWhileShortAndNeverMakeMoreThanThreeLines)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    const std::vector<Case> cases = {
        {u"Great", {u"Great"}},
        // Seven letters together share a line; eight do not.
        {u"abc defg", {u"abc defg"}},
        {u"abcd efgh", {u"abcd", u"efgh"}},
        // "&" binds two words into one and shows as a blank.
        {u"Hair&Care now", {u"Hair Care", u"now"}},
        {u"Super !", {u"Super !"}},
        // Each word is weighed with the word before it, not with the line so far.
        {u"2 in a row!", {u"2 in a row!"}},
        {u"tab\there\nline\rend", {u"tab here", u"line end"}},
        // Four lines: the shortest neighbouring pair joins (the first of equal pairs).
        {u"alpha bravo charlie delta", {u"alpha bravo", u"charlie", u"delta"}},
        {u"aaaaa bbbbb ccccc ddddd", {u"aaaaa bbbbb", u"ccccc", u"ddddd"}},
        {u"eeeeeeee aaaaa bbbbb ccccc", {u"eeeeeeee", u"aaaaa bbbbb", u"ccccc"}},
        {u"w1234567 w2345678 w3456789 w4567890 x", {u"w1234567 w2345678", u"w3456789", u"w4567890 x"}},
        {u"  \t ", {}},
        {u"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZELFloater::BreakLines(c.text), c.lines) << num::WideToUtf8(c.text);
}

// The combo texts of every language stay on one line whatever the count: "3 at the till!" once
// broke after "the", as the last two words are too long together to join.
TEST(ZELFloaterLines, TheComboTextsOfEveryLanguageStayOnOneLine)
{
    for (const char* language : {"english", "german"}) {
        const std::string text = testsupport::ReadText(testsupport::SourceDir() + "/tools/lang/" + language + ".txt");
        for (const std::string key : {"in_a_row_bonus_txt", "cashier_combo_txt"}) {
            const size_t at = text.find("\n" + key + "\t");
            ASSERT_NE(at, std::string::npos) << language << " " << key;
            const size_t from = at + key.size() + 2;
            const std::string line = text.substr(from, text.find('\n', from) - from);
            for (const char* count : {"2", "3", "10", "100"}) {
                std::string filled = line;
                const size_t variable = filled.find("%count%");
                ASSERT_NE(variable, std::string::npos) << language << " " << key;
                filled.replace(variable, 7, count);
                EXPECT_EQ(ZELFloater::BreakLines(num::ToWString(filled)).size(), 1u) << language << ": " << filled;
            }
        }
    }
}

TEST(ZELFloaterPop, TheTextPopsInAndShrinksAway)
{
    ExpectVec(ZELFloater::PopScale(0.0f), 0.0f, 0.0f);
    const math::Vec2 first = ZELFloater::PopScale(0.075f);
    EXPECT_NEAR(first.x, 1.25f, 1e-3f);
    EXPECT_NEAR(first.y, 0.85f, 1e-3f);
    ExpectVec(ZELFloater::PopScale(0.5f), 1.0f, 1.0f);
    const math::Vec2 late = ZELFloater::PopScale(0.95f);
    EXPECT_NEAR(late.x, 0.5f, 1e-5f);
    EXPECT_NEAR(late.y, 0.5f, 1e-5f);
}

class ZELFloaterTest : public HSTTextFixture {
protected:
    void SetUp() override
    {
        HSTTextFixture::SetUp();
        text_ = AddFont("FloatingText");
        number_ = AddFont("FloatingNumber");
        floater_.position = {0.5f, 0.6f};
    }
    void TearDown() override
    {
        floater_.ClearAll();
        HSTTextFixture::TearDown();
    }

    HSTTextRecordingFont* text_ = nullptr;
    HSTTextRecordingFont* number_ = nullptr;
    ZELFloater floater_;
};

// A text held back (the order's "Served!" waits for its coin) is arranged when it is let out:
// the text shown meanwhile over the same client moves up out of its way.
TEST_F(ZELFloaterTest, AHeldTextLetOutPushesTheShownOnesUp)
{
    ASSERT_TRUE(text_ && number_);
    floater_.AddText("Served", 0xFFFFFFu, 10, true, 0);
    floater_.AddText("Quick", 0xFFFFFFu, 5, false, 0);
    floater_.PopText();
    const auto& texts = floater_.GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    for (int i = 0; i < 20; ++i) floater_.Tick(0.02f);
    ASSERT_EQ(texts.size(), 2u);
    const float apart = texts[1].position.y - texts[0].position.y;
    EXPECT_GE(apart, ZELFloater::HeightOf(texts[0]) * 0.65f - 1e-4f) << "the two texts lie on one another";
}

TEST_F(ZELFloaterTest, EachTextIsDrawnOnceIntoAPooledImageOnTheRestoreList)
{
    ASSERT_TRUE(text_ && number_);
    floater_.AddText("Nice work", 0x64C8FAu, 25, false, 0);
    ASSERT_EQ(floater_.GetTexts().size(), 1u);
    const hst::HSTFloater::Text& text = floater_.GetTexts().front();
    ASSERT_NE(text.image, nullptr);
    EXPECT_EQ(hst::HSTUtil::GetCaches(), std::vector<ImageCache*>{text.image});
    // The lines with the text font, the number with the number font, all opaque in the colour.
    ASSERT_EQ(text_->drawn.size(), 2u);
    EXPECT_EQ(text_->drawn[0].text, u"Nice");
    EXPECT_EQ(text_->drawn[1].text, u"work");
    EXPECT_GT(text_->drawn[1].position.y, text_->drawn[0].position.y);
    ASSERT_EQ(number_->drawn.size(), 1u);
    EXPECT_EQ(number_->drawn[0].text, u"+25");
    EXPECT_EQ(number_->drawn[0].colour, 0xFF64C8FAu);
    EXPECT_GT(number_->drawn[0].position.x, text_->drawn[0].position.x);
    // Centred on the anchor.
    EXPECT_NEAR(text.position.x + text.width * 0.5f, 0.5f, 1e-5f);
    // The fonts' scales are theirs again.
    EXPECT_FLOAT_EQ(text_->scale, 1.0f);
    EXPECT_FLOAT_EQ(number_->scale, 1.0f);

    // Nothing to show: no text and no gain.
    floater_.AddText("   ", 0xFFFFFFu, 0, false, 0);
    EXPECT_EQ(floater_.GetTexts().size(), 1u);

    // A text that ran out gives its image back and leaves the restore list.
    floater_.Tick(2.1f);
    EXPECT_TRUE(floater_.GetTexts().empty());
    EXPECT_TRUE(hst::HSTUtil::GetCaches().empty());
}

TEST_F(ZELFloaterTest, TextsInQuickSuccessionGrowUpToTwoAndAHalfTimes)
{
    const std::vector<float> factors = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f, 2.5f};
    for (float factor : factors) {
        floater_.AddText("", 0xFFFFFFu, 10, false, 0);
        EXPECT_FLOAT_EQ(floater_.GetSizeFactor(), factor);
    }
    floater_.Tick(2.1f);
    ASSERT_TRUE(floater_.GetTexts().empty());
    floater_.AddText("", 0xFFFFFFu, 10, false, 0);
    EXPECT_FLOAT_EQ(floater_.GetSizeFactor(), 1.0f);
}

TEST_F(ZELFloaterTest, BeyondEightShownTheOldestExpire)
{
    for (int i = 0; i < 9; ++i) floater_.AddText("Tip", 0xFFFFFFu, i + 1, false, 0);
    ASSERT_EQ(floater_.GetTexts().size(), 9u);
    for (const auto& text : floater_.GetTexts()) EXPECT_GE(text.life.remaining, 0.0f);
    floater_.AddText("Tip", 0xFFFFFFu, 10, false, 0);
    ASSERT_EQ(floater_.GetTexts().size(), 10u);
    EXPECT_LT(floater_.GetTexts()[0].life.remaining, 0.0f);
    EXPECT_GE(floater_.GetTexts()[1].life.remaining, 0.0f);
    floater_.Tick(0.01f);
    EXPECT_EQ(floater_.GetTexts().size(), 9u);
    EXPECT_EQ(floater_.GetTexts().front().amount, 2);
}

// A text over the top row of a salon that fills a 1920 x 1080 window rose out of its top: at
// every anchor, through its whole life and with newer texts pushing it up, a text draws inside
// the window.
TEST_F(ZELFloaterTest, TextsStayInsideTheWindowWhereverTheyStart)
{
    const math::Vec2 anchors[] = {{0.5f, 0.0f}, {0.5f, 0.04f}, {0.0f, 0.0f}, {1.0f, 0.5f}, {0.02f, 1.0f}, {1.0f, 1.0f}};
    for (const math::Vec2& anchor : anchors) {
        SCOPED_TRACE(testing::Message() << anchor.x << ", " << anchor.y);
        floater_.ClearAll();
        floater_.position = anchor;
        floater_.AddText("3 in a row!", 0xFFFFFFu, 30, false, 0);
        for (int step = 0; step < 40; ++step) {
            // A second and a third text come while the first rises, pushing it up.
            if (step == 4 || step == 8) floater_.AddText("Great", 0xFFFFFFu, 10, false, 0);
            for (const hst::HSTFloater::Text& text : floater_.GetTexts()) {
                math::Vec2 at;
                math::Vec2 drawn;
                ZELFloater::GetDrawnRect(text, at, drawn);
                EXPECT_GE(at.x, 0.0f) << step;
                EXPECT_GE(at.y, 0.0f) << step;
                EXPECT_LE(at.x + drawn.x, 1.0f + 1e-5f) << step;
                EXPECT_LE(at.y + drawn.y, 1.0f + 1e-5f) << step;
            }
            floater_.Tick(0.05f);
        }
    }
    // A lone text near the top still rises its whole way, inside.
    floater_.ClearAll();
    floater_.position = {0.5f, 0.0f};
    floater_.AddText("Nice", 0xFFFFFFu, 0, false, 0);
    const float startY = floater_.GetTexts()[0].position.y;
    floater_.Tick(1.0f);
    EXPECT_NEAR(floater_.GetTexts()[0].position.y, startY - 0.05f, 1e-4f);
    EXPECT_GE(floater_.GetTexts()[0].position.y, 0.0f);
}

// In a salon drawn smaller than the window (a wide window's band above the wall, the side panel
// at the left), a new text starts where its whole rise stays inside the salon's picture.
TEST_F(ZELFloaterTest, ANewTextStartsInsideTheSalonsPictureWithRoomToRise)
{
    const math::Vec2 low(0.1f, 0.17f);
    const math::Vec2 high(0.95f, 0.99f);
    const math::Vec2 size(0.2f, 0.05f);
    struct Case {
        math::Vec2 at;
        math::Vec2 expected;
    };
    const Case cases[] = {
        {{0.4f, 0.5f}, {0.4f, 0.5f}},    // inside: stays
        {{0.4f, 0.05f}, {0.4f, 0.27f}},  // over the back wall: down to the top and its rise
        {{0.4f, 0.27f}, {0.4f, 0.27f}},  // just room for the rise
        {{0.02f, 0.5f}, {0.1f, 0.5f}},   // under the side panel: beside it
        {{0.9f, 0.97f}, {0.75f, 0.94f}}, // past the right and bottom edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        const math::Vec2 at = ZELFloater::KeepRiseInside(c.at, size, low, high);
        EXPECT_NEAR(at.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-5f);
    }
}

// The heap the players saw at the till: the stylist's "2 at the till!" and her game's "+3", the
// client's "2 in a row!", "Quick!" and, as their coins come, "Served!" and "Favourite!", from two
// floaters whose spots lie a few pixels apart. No text covers another in any frame of their lives.
TEST_F(ZELFloaterTest, TheTillsHeapOfTextsFromTwoFloatersNeverCoversItself)
{
    ASSERT_TRUE(text_ && number_);
    struct Spot {
        math::Vec2 client;
        math::Vec2 stylist;
    };
    const Spot spots[] = {{{0.5f, 0.55f}, {0.53f, 0.57f}}, {{0.5f, 0.55f}, {0.5f, 0.55f}}, {{0.2f, 0.4f}, {0.16f, 0.38f}}};
    for (const Spot& spot : spots) {
        SCOPED_TRACE(testing::Message() << spot.client.x << "," << spot.client.y << " / " << spot.stylist.x << ","
                                        << spot.stylist.y);
        ZELFloater client;
        ZELFloater stylist;
        client.position = spot.client;
        stylist.position = spot.stylist;
        stylist.AddText("2 at the till!", 0xFFC040u, 10, false, 0);
        client.AddText("Served!", 0xFFFFFFu, 9, true, 0);
        client.AddText("Favourite!", 0xC0C0FFu, 7, true, 0);
        stylist.AddText("", 0xFFFFFFu, 3, false, 0);
        client.AddText("2 in a row!", 0x80FF80u, 10, false, 0);
        client.AddText("Quick!", 0x80FFFFu, 15, false, 0);
        for (int frame = 0; frame < 75; ++frame) {
            // The held texts join as their coins are let out, a quarter of a second apart.
            if (frame == 8 || frame == 16) client.PopText();
            std::vector<std::pair<math::Vec2, math::Vec2>> rects;
            for (const ZELFloater* floater : {&client, &stylist}) {
                for (const hst::HSTFloater::Text& text : floater->GetTexts()) {
                    math::Vec2 at;
                    math::Vec2 drawn;
                    ZELFloater::GetDrawnRect(text, at, drawn);
                    rects.emplace_back(at, at + drawn);
                }
            }
            for (size_t i = 0; i < rects.size(); ++i) {
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    const auto& [a0, a1] = rects[i];
                    const auto& [b0, b1] = rects[j];
                    const bool apart = a1.x <= b0.x + 1e-5f || b1.x <= a0.x + 1e-5f || a1.y <= b0.y + 1e-5f ||
                                       b1.y <= a0.y + 1e-5f;
                    EXPECT_TRUE(apart) << "frame " << frame << ": text " << i << " (" << a0.x << "," << a0.y << " - "
                                       << a1.x << "," << a1.y << ") covers text " << j << " (" << b0.x << "," << b0.y
                                       << " - " << b1.x << "," << b1.y << ")";
                }
            }
            client.Tick(1.0f / 30.0f);
            stylist.Tick(1.0f / 30.0f);
        }
        EXPECT_TRUE(client.GetQueued().empty());
        client.ClearAll();
        stylist.ClearAll();
    }
}

TEST_F(ZELFloaterTest, ANewTextPushesTheShownOnesUpAndAllRise)
{
    floater_.AddText("First", 0xFFFFFFu, 0, false, 0);
    const float startY = floater_.GetTexts()[0].position.y;
    floater_.Tick(0.2f);
    // A tenth of the life: risen by a tenth of 0.1, still overlapping where the next one comes.
    EXPECT_NEAR(floater_.GetTexts()[0].position.y, startY - 0.01f, 1e-4f);
    const float shown = floater_.GetTexts()[0].position.y;
    floater_.AddText("Second", 0xFFFFFFu, 0, false, 0);
    // The first text moves up at once, clear of the second at its largest.
    EXPECT_GT(floater_.GetPushUp(), 0.0f);
    const float before = floater_.GetTexts()[0].position.y;
    EXPECT_NEAR(before, shown - floater_.GetPushUp(), 1e-5f);
    EXPECT_LE(ZELFloater::Footprint(floater_.GetTexts()[0]).w, ZELFloater::Footprint(floater_.GetTexts()[1]).y + 1e-5f);
    const float second = floater_.GetTexts()[1].position.y;
    floater_.Tick(0.25f);
    const float risen = 0.1f * 0.25f / 2.0f;
    EXPECT_NEAR(floater_.GetTexts()[0].position.y, before - risen, 1e-4f);
    EXPECT_NEAR(floater_.GetTexts()[1].position.y, second - risen, 1e-4f);
    // Queued texts wait unarranged.
    floater_.AddText("Later", 0xFFFFFFu, 0, true, 0);
    EXPECT_EQ(floater_.GetQueued().size(), 1u);
    EXPECT_EQ(floater_.GetTexts().size(), 2u);
}

} // namespace
