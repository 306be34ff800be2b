// The actor viewer over made-up actors, rigs, hair colours and animations: what entry lists and
// plays, the keys (actors and animations with their wrapping and limits, chairs, hair, speed,
// background, the bubble test), the pointer (list rows, slots, the inspector, dragging the
// bubble, the wheel), drawing, and the way back to where it was opened from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/dev/zel_actor_test_state.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_data.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/interface/hst_bubble_fixture.h"
#include "hst/interface/hst_screen_fixture.h"
#include "hst/world/hst_pose_fixture.h"
#include "platform/key_codes.h"
#include "scene/bones/vanim_cache.h"
#include "scene/vanim_pack.h"
#include "text/font_manager.h"

// Named, so these helpers never meet another file's in a shared compile batch.
namespace zelactorviewertest {

constexpr const char* kActors = R"(Actors = {
    { Name = "zoe", Groups = "customer", BoneRig = "girl_rig", Scale = 1.5, AnimationSpeedScale = 0.5,
      SkinPost = "_s", HairPost = "_h", TopPost = "_t" },
    { Name = "Anna", Groups = "customer", BoneRig = "girl_rig", HairPost = "_b" },
    { Name = "bob", Groups = "customer", BoneRig = "bare_rig" },
    { Name = "cat", Groups = "pets" },
    { Name = "gran", Groups = "customer", BoneRig = "granny_rig" },
    { Name = "mia", Groups = "customer", BoneRig = "no_such_rig" },
})";

// "arm" is in two groups: the later one's post category wins, and the inspector marks it.
constexpr const char* kRigs = R"(BoneRigs = {
    { Name = "girl_rig", BaseAnim = "girl", SkinGroup = "head,arm", HairGroup = "hair01", TopGroup = "torso,arm",
      LegsGroup = "leg,foot", FloaterNodes = "center[0,-380]", DialogNodes = "top[0,-395] left[-60,-375] right[60,-375]",
      BubbleNodes = "top[0,-60] left[-52,-50] right[52,-50]" },
    { Name = "bare_rig", SkinGroup = "head" },
    { Name = "granny_rig", BaseAnim = "granny", SkinGroup = "head" },
})";

// zoe and anna each stand in one row's Actors and in the other row's DyedActors. No row lists an
// actor in both, which is why the combined mark "O & Dyed" must not appear for zoe.
constexpr const char* kHairColors = R"(HairColors = {
    { Name = "Honey", R = 222, G = 184, B = 119, Actors = "anna", DyedActors = "zoe" },
    { Name = "Raven", R = 30, G = 28, B = 32, Actors = "zoe", DyedActors = "anna" },
})";

// The girls' animations in the order the list sorts them.
const std::vector<std::string> kGirlAnimations = {
    "girl_backface_walk",        "girl_frontface_idle",    "girl_leftface_talk",
    "girl_rightface_rest_bed",   "girl_rightface_work_sitting", "girl_z_reclining",
};

// Supplies names that test the edges of the filters: "girlish_idle" begins like the base "girl"
// but lacks the underscore after it, and "granny" has two poses, fewer than the four slots.
std::vector<bones::VAnimData*> MakeAnimations()
{
    // "extra" belongs to no rig group, while the rig's "foot" is missing here. The inspector test
    // needs both: a part without a group and a group name without a part.
    const std::vector<std::pair<std::string, float>> body = {
        {"leg", -10.0f}, {"torso", -10.0f}, {"arm", 0.0f}, {"head", -10.0f}, {"hair01", -10.0f}, {"extra", 5.0f}};
    std::vector<bones::VAnimData*> out;
    // Listed out of order and in other cases, so the sorting shows.
    for (const char* name : {"girl_rightface_work_sitting", "GIRL_frontface_idle", "girl_leftface_talk",
                             "girl_backface_walk", "girl_rightface_rest_bed", "girl_z_reclining",
                             "girlish_idle", "granny_frontface_idle", "granny_backface_idle"}) {
        out.push_back(hsttest::MakeQuadPose(name, body));
    }
    // Three of these count as chairs; the shadow and "x_chair_1" must be dropped, and
    // "env2_facial_bed" serves as the bed. Number 03 is missing, so a chair's index cannot be
    // taken from its number: index 2 is env1_chair_04.
    for (const char* name :
         {"env1_chair_04", "env1_chair_02_shadow", "env1_chair_02", "env1_chair_01", "env2_facial_bed", "x_chair_1"}) {
        out.push_back(hsttest::MakeQuadPose(name, {{"seat", -20.0f}}));
    }
    for (bones::VAnimData* bubble : hsttest::MakeBubbleAnimations()) out.push_back(bubble);
    return out;
}

// Takes the place of the real menu and game, so a test can tell from the entry counts where Escape
// led.
class StandIn : public gameflow::GameState {
public:
    bool OnEnter() override
    {
        ++entered;
        return gameflow::GameState::OnEnter();
    }
    bool Render() override { return true; }
    void Setup() override {}
    int entered = 0;
};

// The cache is a member of the fixture, while the three states are created with new and handed to
// the flow manager; the fixture itself does not delete them.
class ActorViewerTest : public hsttest::HSTScreenTest {
protected:
    // Tables and cache have to be in place before a test calls Enter, because the viewer fills its
    // actor, animation and chair lists from them on entry.
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // Rig nodes are given in pixels and the viewer's offsets as shares of the screen, so the
        // expected values depend on this size: -52 pixels across is -52 / 1366, about -0.038.
        gfx::SetScreenSize(1366, 768);
        graphics->AddShaderPackage(ZELActorTestState::kHueShader);
        LoadTables(kActors, kRigs, kHairColors);
        if (bones::VAnimFile* file = vanimtest::PackInMemory(MakeAnimations())) cache.AddFile(file);
        // The cache is installed by address, so TearDown has to take it out again before this
        // member is destroyed.
        bones::VAnimCache::Install(&cache);
        Flow().Reset();
        menu = new StandIn;
        game = new StandIn;
        Flow().AddTransitionState("menu", menu);
        Flow().AddTransitionState("game", game);
        viewer = new ZELActorTestState(nullptr);
        Flow().AddTransitionState(ZELActorTestState::kStateName, viewer);
        // Empties the text queue, so that texts left from earlier are not taken for the viewer's.
        FontManager::GetInstance().RenderCache();
    }
    // Leaves in the order the parts depend on each other: the viewer exits while flow, cache and
    // tables still stand, then those are cleared, and the base fixture goes last.
    void TearDown() override
    {
        // Skipped when the viewer was not entered, or when a test has called OnExit itself and
        // cleared the flag.
        if (entered) viewer->OnExit();
        Flow().Reset();
        bones::VAnimCache::Install(nullptr);
        // Loading empty tables replaces the rows held by the singletons, so these made-up actors
        // do not reach other tests.
        LoadTables("Actors = {}", "BoneRigs = {}", "HairColors = {}");
        FontManager::GetInstance().RenderCache();
        HSTScreenTest::TearDown();
    }
    // Each table is written under the name its class reads from and only then loaded; loading
    // first would pick up whatever was there before.
    void LoadTables(const char* actors, const char* rigs, const char* colors)
    {
        WriteData(hst::HSTActorData::kFile, actors);
        hst::HSTActorData::Instance().Load();
        WriteData(hst::HSTBoneRigData::kFile, rigs);
        hst::HSTBoneRigData::Instance().Load();
        WriteData(ZELHairColorData::kFile, colors);
        ZELHairColorData::Get().Load();
    }
    static gameflow::GameFlowManager& Flow() { return gameflow::GameFlowManager::Instance(); }

    // A failed ASSERT returns from this helper only, not from the calling test. The flag then
    // stays false and TearDown does not call OnExit.
    void Enter()
    {
        ASSERT_TRUE(viewer->OnEnter());
        entered = true;
    }
    // Sends key-down events only, directly to the viewer and not through the flow manager; a
    // repeat count therefore acts as that many separate presses.
    void Press(int32_t code, int times = 1)
    {
        input::KeyState key;
        key.code = code;
        key.down = true;
        for (int i = 0; i < times; ++i) viewer->OnKeyDown(key);
    }
    // Sends the press alone. Release is a separate helper, so that a test can move the pointer in
    // between and look at a drag that is still going on.
    void Click(const math::Vec2& at)
    {
        input::MouseState state;
        state.position = at;
        viewer->OnMousePress(input::GestureEvent(), state);
    }
    void Release(const math::Vec2& at)
    {
        input::MouseState state;
        state.position = at;
        viewer->OnMouseRelease(input::GestureEvent(), state);
    }
    std::vector<std::string> SlotAnimations() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < ZELActorTestState::kSlotCount; ++i) names.push_back(viewer->GetSlot(i).animationName);
        return names;
    }
    // Every text the frame queued, emptied for the next frame.
    static std::vector<FontManager::QueuedText> Drawn()
    {
        std::vector<FontManager::QueuedText> texts = FontManager::GetInstance().GetQueue();
        // Comes after the copy, since the queue is empty from here on.
        FontManager::GetInstance().RenderCache();
        return texts;
    }
    // Returns the first exact match, or null. The pointer leads into the given vector, so a caller
    // that reads the entry must keep the vector in a variable; passing Drawn() directly is enough
    // for a null check alone.
    static const FontManager::QueuedText* Find(const std::vector<FontManager::QueuedText>& texts, const std::string& text)
    {
        for (const FontManager::QueuedText& queued : texts) {
            if (queued.text == text) return &queued;
        }
        return nullptr;
    }
    // Relies on Down wrapping from the last actor to the first, so a lower index is reached as
    // well. An index outside the list would loop forever, and so would a call with the inspector
    // open, which ignores Down.
    void SelectActorIndex(int32_t index)
    {
        while (viewer->GetActorIndex() != index) Press(input::vk::Down);
    }
    // The middle of a row of the animation list.
    static math::Vec2 Row(int32_t row)
    {
        // Moves from the row's position to a point within the row: 0.05 of the width to the right
        // and 7 pixels down, the latter tied to the height of 768 set in SetUp.
        return ZELActorTestState::ListRowPosition(row) + math::Vec2(0.05f, 7.0f / 768.0f);
    }

    // Holds nothing until SetUp adds the in-memory pack.
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
    StandIn* menu = nullptr;
    StandIn* game = nullptr;
    ZELActorTestState* viewer = nullptr;
    bool entered = false;
};

TEST_F(ActorViewerTest, EntryListsTheRiggedActorsAndPlaysTheFirstOnesAnimations)
{
    Enter();
    // Sorted without regard to case; the actor without a rig is left out.
    EXPECT_EQ(viewer->GetActorNames(), (std::vector<std::string>{"Anna", "bob", "gran", "mia", "zoe"}));
    EXPECT_EQ(viewer->GetActorIndex(), 0);
    EXPECT_EQ(viewer->GetActorName(), "Anna");
    EXPECT_EQ(viewer->GetBaseAnimation(), "girl");
    // Only "girl_*": "girlish" is another base.
    ASSERT_EQ(viewer->GetAnimationNames().size(), kGirlAnimations.size());
    for (size_t i = 0; i < kGirlAnimations.size(); ++i) {
        EXPECT_TRUE(num::EqualsNoCase(viewer->GetAnimationNames()[i], kGirlAnimations[i])) << i;
    }
    // Sorting ignores case but the names keep the pack's spelling, so the second slot shows
    // capitals. The list above is compared without case for the same reason.
    EXPECT_EQ(SlotAnimations(), (std::vector<std::string>{"girl_backface_walk", "GIRL_frontface_idle",
                                                          "girl_leftface_talk", "girl_rightface_rest_bed"}));
    // The chairs: no shadows, no other numbering.
    EXPECT_EQ(viewer->GetChairNames(), (std::vector<std::string>{"env1_chair_01", "env1_chair_02", "env1_chair_04"}));
    EXPECT_EQ(viewer->GetChair().animationName, "env1_chair_01");
    EXPECT_EQ(viewer->GetRecliningChair().animationName, "env1_chair_04");
    EXPECT_EQ(viewer->GetBed().animationName, "env2_facial_bed");
    // -1 stands for no hair colour. The bubble below starts on slot 1, the second of the four
    // figures.
    EXPECT_EQ(viewer->GetHairColorIndex(), -1);
    EXPECT_FLOAT_EQ(viewer->GetAnimationSpeed(), 1.0f);
    EXPECT_EQ(viewer->GetBubbleSlot(), 1);
}

// The rig says which parts form a group and the actor's row gives the group's suffix. zoe's row
// has none for the legs, so "leg" stays plain like "extra", which is in no group.
TEST_F(ActorViewerTest, PartsDrawTheVariantOfTheirGroupsPostCategory)
{
    Enter();
    SelectActorIndex(4);
    ASSERT_EQ(viewer->GetActorName(), "zoe");
    struct Expected {
        const char* part;
        const char* suffix;
    };
    // "arm" is skin and top: the top's category, and one record only.
    const Expected parts[] = {{"head", "_s"}, {"arm", "_t"}, {"torso", "_t"}, {"hair01", "_h"}, {"leg", ""}, {"extra", ""}};
    for (const Expected& expected : parts) {
        const auto* part = viewer->GetSlot(0).FindPart(num::HashedName(expected.part));
        ASSERT_NE(part, nullptr) << expected.part;
        EXPECT_EQ(part->textureSuffix, expected.suffix) << expected.part;
    }
    // The four groups name seven parts in all, with "arm" twice, which leaves six different names.
    EXPECT_EQ(viewer->GetPartOverrides().size(), 6u);
}

// Page keys move by ten, a multiple of the five actors, so they land where they began: from index
// 1, 11 wraps to 1 and -9 wraps to 1. Clamping would give 4 and 0 instead.
TEST_F(ActorViewerTest, ActorKeysWrapBothWays)
{
    Enter();
    struct Step {
        int32_t key;
        int32_t index;
    };
    // Five actors: Up from the first is the last, ten on from index 4 is index 4 again.
    const Step steps[] = {
        {input::vk::Up, 4},       {input::vk::Down, 0},     {input::vk::Down, 1},  {input::vk::PageDown, 1},
        {input::vk::Down, 2},     {input::vk::PageDown, 2}, {input::vk::PageUp, 2}, {input::vk::Up, 1},
        {input::vk::PageUp, 1},   {input::vk::Down, 2},     {input::vk::Down, 3},   {input::vk::Down, 4},
        {input::vk::PageDown, 4}, {input::vk::Down, 0},
    };
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(viewer->GetActorIndex(), step.index) << step.key;
        EXPECT_EQ(viewer->GetActorName(), viewer->GetActorNames()[static_cast<size_t>(step.index)]);
    }
}

TEST_F(ActorViewerTest, LeftAndRightStopWhereTheLastFourAnimationsShow)
{
    Enter();
    // Six animations: the first shown runs from 0 to 2.
    Press(input::vk::Left);
    EXPECT_EQ(viewer->GetFirstAnimation(), 0);
    Press(input::vk::Right, 5);
    EXPECT_EQ(viewer->GetFirstAnimation(), 2);
    // Five presses stop at 6 - 4 = 2, so slot 3 shows index 2 + 3 = 5, the last animation.
    EXPECT_EQ(viewer->GetSlot(3).animationName, "girl_z_reclining");
    Press(input::vk::Left);
    EXPECT_EQ(viewer->GetFirstAnimation(), 1);
    EXPECT_EQ(viewer->GetSlot(0).animationName, "GIRL_frontface_idle");
    // The wheel: down acts as Right, up as Left.
    viewer->OnMouseWheel(-1, input::MouseState());
    EXPECT_EQ(viewer->GetFirstAnimation(), 2);
    viewer->OnMouseWheel(1, input::MouseState());
    EXPECT_EQ(viewer->GetFirstAnimation(), 1);
    // A new actor starts at its first animation.
    Press(input::vk::Down);
    EXPECT_EQ(viewer->GetFirstAnimation(), 0);
}

// Slots take the animation at their index modulo the count, here 0, 1, 0, 1. The scroll limit must
// not fall below zero, as 2 - 4 would.
TEST_F(ActorViewerTest, FewerThanFourAnimationsRepeatInTheSlotsAndNeverScroll)
{
    Enter();
    SelectActorIndex(2);
    ASSERT_EQ(viewer->GetActorName(), "gran");
    ASSERT_EQ(viewer->GetAnimationNames().size(), 2u);
    EXPECT_EQ(SlotAnimations(), (std::vector<std::string>{"granny_backface_idle", "granny_frontface_idle",
                                                          "granny_backface_idle", "granny_frontface_idle"}));
    Press(input::vk::Right, 3);
    EXPECT_EQ(viewer->GetFirstAnimation(), 0);
}

TEST_F(ActorViewerTest, AnActorWithoutRigOrBaseAnimationShowsNoAnimations)
{
    Enter();
    // The two reasons for an empty list: bob's rig (1) has no BaseAnim, and mia (3) names a rig
    // that is not in the table.
    for (int32_t index : {1, 3}) {
        SelectActorIndex(index);
        EXPECT_TRUE(viewer->GetAnimationNames().empty()) << index;
        viewer->RenderAboveUI();
        const std::vector<FontManager::QueuedText> texts = Drawn();
        EXPECT_NE(Find(texts, "NO ANIMATIONS"), nullptr) << index;
        EXPECT_EQ(Find(texts, "Base anim:"), nullptr) << index;
    }
    // An actor the table does not know leaves everything as it was.
    SelectActorIndex(0);
    viewer->SelectActor("nobody");
    EXPECT_EQ(viewer->GetActorName(), "Anna");
    // Anna had six animations before this call. The unknown name empties that list while the
    // actor's name stays.
    EXPECT_TRUE(viewer->GetAnimationNames().empty());
}

TEST_F(ActorViewerTest, SettingsKeysCycleAndClamp)
{
    Enter();
    // Space: 0, 51 ... 255, then black again.
    std::vector<int32_t> greys;
    for (int i = 0; i < 7; ++i) {
        Press(input::vk::Space);
        greys.push_back(viewer->GetBackgroundGrey());
    }
    EXPECT_EQ(greys, (std::vector<int32_t>{51, 102, 153, 204, 255, 0, 51}));
    // Speed stays between 0.05 and 3.
    Press(input::vk::Subtract, 30);
    // A press changes the speed by 0.05, so thirty from 1.0 would reach -0.5 without the lower
    // limit. Likewise the hundred presses below would pass 5 without the upper one.
    EXPECT_FLOAT_EQ(viewer->GetAnimationSpeed(), 0.05f);
    Press(input::vk::Add);
    EXPECT_NEAR(viewer->GetAnimationSpeed(), 0.1f, 1e-5f);
    Press(input::vk::Add, 100);
    EXPECT_FLOAT_EQ(viewer->GetAnimationSpeed(), 3.0f);
    // S wraps the chairs.
    std::vector<std::string> chairs;
    for (int i = 0; i < 4; ++i) {
        Press('S');
        chairs.push_back(viewer->GetChair().animationName);
    }
    // The first chair is already chosen on entry, so the first press gives the second; the third
    // press wraps.
    EXPECT_EQ(chairs, (std::vector<std::string>{"env1_chair_02", "env1_chair_04", "env1_chair_01", "env1_chair_02"}));
    // A, F and numpad * toggle.
    Press('A');
    Press('F');
    Press(input::vk::Multiply);
    EXPECT_TRUE(viewer->AreAxesShown());
    EXPECT_TRUE(viewer->IsFlipped());
    EXPECT_TRUE(viewer->IsUnscaled());
    Press(input::vk::Multiply);
    EXPECT_FALSE(viewer->IsUnscaled());
}

TEST_F(ActorViewerTest, WithoutChairAnimationsSTakesTheFirstChair)
{
    bones::VAnimCache bare{bones::VAnimCache::NoPack{}};
    // Swapped in before Enter because the chair list is built on entry.
    bones::VAnimCache::Install(&bare);
    Enter();
    EXPECT_TRUE(viewer->GetChairNames().empty());
    Press('S');
    // An empty list has no count to wrap by, so the index settles at 0 and the chair keeps a
    // default name for which this cache has no animation.
    EXPECT_EQ(viewer->GetChairIndex(), 0);
    EXPECT_EQ(viewer->GetChair().animationName, "env1_chair_01");
    EXPECT_FALSE(viewer->GetChair().HasAnimation());
    // "bare" is destroyed when the test body ends, before TearDown runs OnExit, so the fixture's
    // cache has to be installed again by then.
    bones::VAnimCache::Install(&cache);
}

TEST_F(ActorViewerTest, HairColourAndStyleReachTheHairParts)
{
    Enter();
    // Dereferences the found part, so it suits only poses that contain "hair01", as the girl's
    // poses here do.
    const auto hairHook = [this](int32_t slot) {
        return viewer->GetSlot(slot).FindPart(num::HashedName("hair01"))->renderHook;
    };
    std::vector<int32_t> indices;
    for (int i = 0; i < 3; ++i) {
        Press('C');
        indices.push_back(viewer->GetHairColorIndex());
        for (int32_t slot = 0; slot < ZELActorTestState::kSlotCount; ++slot) {
            // All four slots must agree: the hook is present exactly while a colour is chosen, and
            // gone again at -1.
            EXPECT_EQ(hairHook(slot) != nullptr, viewer->GetHairColorIndex() >= 0) << i << " " << slot;
        }
    }
    // Past the last row the hair colour is gone.
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, -1}));
    // The style swaps the hair pictures once the figure has drawn them.
    viewer->RenderAboveUI();
    Drawn();
    Press('H');
    EXPECT_TRUE(viewer->IsAlternativeHair());
    // The style changes hair01 to hair02, and Anna's suffix "_b" is added after the whole picture
    // name, extension included.
    EXPECT_EQ(viewer->GetSlot(0).FindPart(num::HashedName("hair01"))->imageOverride, "hair02.png_b");
    // A new animation takes the style on once it has been drawn.
    Press(input::vk::Right);
    // Two frames are needed: the first draws the newly shown animation, and the style can take
    // hold only after that.
    for (int frame = 0; frame < 2; ++frame) {
        viewer->RenderAboveUI();
        Drawn();
    }
    EXPECT_EQ(viewer->GetSlot(0).FindPart(num::HashedName("hair01"))->imageOverride, "hair02.png_b");
    Press('H');
    viewer->RenderAboveUI();
    Drawn();
    // Going back sets the normal picture by name, still with the suffix, rather than clearing the
    // override.
    EXPECT_EQ(viewer->GetSlot(0).FindPart(num::HashedName("hair01"))->imageOverride, "hair01.png_b");
}

TEST_F(ActorViewerTest, FiguresAndFurnitureAdvanceAtTheirSpeeds)
{
    Enter();
    SelectActorIndex(4);
    // Ten steps of 0.05 bring the speed from 1.0 to 0.5. Repeated float steps gather rounding,
    // hence the tolerance below.
    Press(input::vk::Subtract, 10);
    ASSERT_NEAR(viewer->GetAnimationSpeed(), 0.5f, 1e-5f);
    viewer->Update(0.2f);
    // zoe's own speed is 0.5: her figures run at a quarter, the chairs at half.
    EXPECT_NEAR(viewer->GetSlot(0).time, 0.05f, 1e-5f);
    EXPECT_NEAR(viewer->GetChair().time, 0.1f, 1e-5f);
    EXPECT_NEAR(viewer->GetBed().time, 0.1f, 1e-5f);
}

TEST_F(ActorViewerTest, BubbleKeysSetKindAndSideAndClearTheScaleMode)
{
    Enter();
    struct Case {
        int32_t key;
        int32_t kind;
        int32_t side;
    };
    // Sides are 0 for top, 1 for left and 2 for right, matching the node offsets in the next test.
    // Key '1' comes last so that there is a kind for it to clear.
    const Case cases[] = {
        {'2', 1, 1}, {'3', 1, 0}, {'4', 1, 2}, {'5', 2, 1}, {'6', 2, 0}, {'7', 2, 2}, {'8', 3, 0}, {'1', 0, 0},
    };
    for (const Case& c : cases) {
        // This key toggles, so the check after it holds in each round only because the previous
        // round's bubble key cleared the mode.
        Press(input::vk::Multiply);
        ASSERT_TRUE(viewer->IsUnscaled());
        Press(c.key);
        EXPECT_EQ(viewer->GetBubbleKind(), c.kind) << c.key;
        EXPECT_EQ(viewer->GetBubbleSide(), c.side) << c.key;
        EXPECT_FALSE(viewer->IsUnscaled()) << c.key;
    }
    // numpad * turns the test off.
    Press('2');
    Press(input::vk::Multiply);
    EXPECT_EQ(viewer->GetBubbleKind(), 0);
}

TEST_F(ActorViewerTest, LReloadsTheOffsetFromTheRigsNodes)
{
    Enter();
    struct Case {
        int32_t key;
        float x;
        float y;
    };
    // Keys 2 to 4 read the rig's BubbleNodes, 5 and 7 its DialogNodes, and 8 its FloaterNodes. Key
    // 2 takes left[-52,-50], which becomes -52 / 1366 and -50 / 768.
    const Case cases[] = {
        {'2', -52.0f, -50.0f}, {'3', 0.0f, -60.0f}, {'4', 52.0f, -50.0f},
        {'5', -60.0f, -375.0f}, {'7', 60.0f, -375.0f}, {'8', 0.0f, -380.0f},
    };
    for (const Case& c : cases) {
        Press(c.key);
        Press('L');
        EXPECT_NEAR(viewer->GetBubbleOffset().x, c.x / 1366.0f, 1e-6f) << c.key;
        EXPECT_NEAR(viewer->GetBubbleOffset().y, c.y / 768.0f, 1e-6f) << c.key;
    }
    // Without a kind L keeps the offset.
    const math::Vec2 kept = viewer->GetBubbleOffset();
    Press('1');
    Press('L');
    // The kept value is the floater's -380 / 768, so an offset reset to zero would be noticed. Its
    // x is zero anyway and proves nothing.
    EXPECT_FLOAT_EQ(viewer->GetBubbleOffset().y, kept.y);
}

TEST_F(ActorViewerTest, ABubbleIsTiedToAClickedFigureAndDraggedToANewOffset)
{
    Enter();
    Press('3');
    ASSERT_EQ(viewer->GetBubbleKind(), ZELActorTestState::kBubbleOrder);
    // A click on the third figure ties the bubble to it.
    Click(math::Vec2(0.5f, 0.6f));
    EXPECT_EQ(viewer->GetBubbleSlot(), 2);
    // While a bubble kind is set, a click on a figure moves the bubble instead of opening the
    // inspector.
    EXPECT_EQ(viewer->GetInspector(), nullptr);
    viewer->Update(1.0f);
    viewer->RenderAboveUI();
    Drawn();
    const math::Vec2 anchor = viewer->GetBubbleAnchor();
    // Its items stand above the anchor: a press there grabs it.
    const math::Vec2 grab = anchor + math::Vec2(0.0f, -0.1f);
    // Checked before the press, because a press that misses the bubble starts no drag and the
    // checks after it would say nothing about dragging.
    ASSERT_TRUE(viewer->GetOrderBubble().HitTest(grab));
    Click(grab);
    ASSERT_TRUE(viewer->IsDragging());
    viewer->OnMouseMove(grab, grab + math::Vec2(0.05f, 0.02f));
    // L was not pressed, so the offset began at zero and equals the pointer's movement alone.
    EXPECT_NEAR(viewer->GetBubbleOffset().x, 0.05f, 1e-5f);
    EXPECT_NEAR(viewer->GetBubbleOffset().y, 0.02f, 1e-5f);
    EXPECT_NEAR(viewer->GetBubbleAnchor().x, anchor.x + 0.05f, 1e-5f);
    Release(grab);
    EXPECT_FALSE(viewer->IsDragging());
    // The drag is over: moving the pointer changes nothing.
    viewer->OnMouseMove(grab, math::Vec2(0.9f, 0.9f));
    EXPECT_NEAR(viewer->GetBubbleOffset().x, 0.05f, 1e-5f);
    // The offset is shown divided by the scale.
    viewer->RenderAboveUI();
    // [T] is the top side set by key 3. Anna's row gives no scale, so the division leaves the
    // numbers unchanged.
    EXPECT_NE(Find(Drawn(), "Bubble [T] offset: 0.050, 0.020"), nullptr);
}

TEST_F(ActorViewerTest, ListRowsScrollTheSlotsOnlyFromOutsideTheShownFour)
{
    Enter();
    Press(input::vk::Right, 2);
    ASSERT_EQ(viewer->GetFirstAnimation(), 2);
    struct Case {
        int32_t row;
        int32_t first;
    };
    // Rows 2 to 5 show; a row above becomes the first, none below is left (six rows only).
    const Case cases[] = {{3, 2}, {5, 2}, {1, 1}, {5, 2}, {0, 0}, {4, 1}, {6, 1}, {40, 1}};
    // A row below the shown four becomes the last shown: with first at 1, row 5 gives 5 - 3 = 2,
    // and with first at 0, row 4 gives 1. Rows 6 and 40 do not exist and change nothing.
    for (const Case& c : cases) {
        Click(Row(c.row));
        EXPECT_EQ(viewer->GetFirstAnimation(), c.first) << c.row;
    }
    EXPECT_EQ(viewer->GetSlot(0).animationName, "GIRL_frontface_idle");
}

TEST_F(ActorViewerTest, AClickedFigureOpensTheInspectorOfItsParts)
{
    Enter();
    SelectActorIndex(4);
    // With no bubble kind set, the click opens the inspector; x = 0.3 falls on the second figure,
    // slot 1.
    Click(math::Vec2(0.3f, 0.6f));
    const ZELActorTestState::Inspector* inspector = viewer->GetInspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->slot, 1);
    EXPECT_EQ(inspector->animation, "GIRL_frontface_idle");
    EXPECT_EQ(inspector->displayName, "[F] idle");
    EXPECT_EQ(inspector->frameCount, 1);
    EXPECT_FLOAT_EQ(inspector->frameTime, 0.5f);
    ASSERT_EQ(inspector->groups.size(), 4u);
    EXPECT_EQ(inspector->groups[0].name, "Skin");
    EXPECT_EQ(inspector->groups[0].postCategory, "_s");
    EXPECT_EQ(inspector->groups[3].name, "Legs");
    // Every part and every group name, sorted; what the animation lacks is listed too.
    std::vector<std::string> names;
    for (const auto& object : inspector->objects) names.push_back(object.name);
    // The animation's six parts plus "foot", which only the rig's legs group names.
    EXPECT_EQ(names, (std::vector<std::string>{"arm", "extra", "foot", "hair01", "head", "leg", "torso"}));
    // These are indices into the inspector's groups: "arm" is in skin (0) and top (2).
    EXPECT_EQ(inspector->objects[0].groups, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(inspector->objects[1].groups.empty());
    EXPECT_EQ(inspector->objects[3].spriteName, "hair01.png_h");
    // "foot" has no part in this animation, so there is no picture to name.
    EXPECT_TRUE(inspector->objects[2].spriteName.empty());

    viewer->RenderAboveUI();
    const std::vector<FontManager::QueuedText> texts = Drawn();
    ASSERT_NE(Find(texts, "Anim: [F] idle"), nullptr);
    EXPECT_NE(Find(texts, "File: GIRL_frontface_idle.va1"), nullptr);
    EXPECT_NE(Find(texts, "BoneRig:  girl_rig"), nullptr);
    EXPECT_NE(Find(texts, "\"Skin\" group:"), nullptr);
    EXPECT_NE(Find(texts, "PostCat: [NONE]"), nullptr);
    // Named by two groups: red.
    const FontManager::QueuedText* arm = Find(texts, "  arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->colour, 0xFFFF3232u);
    // In a group and in the animation: white; in a group only: grey.
    EXPECT_EQ(Find(texts, "  leg")->colour, 0xFFFFFFFFu);
    EXPECT_EQ(Find(texts, "  foot")->colour, 0xFF646464u);
    EXPECT_EQ(Find(texts, "NO ANIMATIONS"), nullptr);

    // Keys that move the slots wait while it is open; Esc only closes it.
    Press(input::vk::Down);
    Press(input::vk::Right);
    // Down would have wrapped to 0 and Right would have scrolled to 1, so the unchanged values
    // show that both keys were ignored.
    EXPECT_EQ(viewer->GetActorIndex(), 4);
    EXPECT_EQ(viewer->GetFirstAnimation(), 0);
    Press(input::vk::Escape);
    EXPECT_EQ(viewer->GetInspector(), nullptr);
    EXPECT_EQ(menu->entered, 0);
    EXPECT_EQ(game->entered, 0);
}

TEST_F(ActorViewerTest, EscapeReturnsToTheMenu)
{
    // SetFromGame is not called here, so the menu is the default way back.
    Enter();
    Press(input::vk::Escape);
    EXPECT_EQ(menu->entered, 1);
    EXPECT_EQ(game->entered, 0);
}

TEST_F(ActorViewerTest, AfterTheGamesF9EscapeReturnsToTheGameOnce)
{
    Enter();
    viewer->SetFromGame(true);
    Press(input::vk::Escape);
    EXPECT_EQ(game->entered, 1);
    EXPECT_EQ(menu->entered, 0);
    // Leaving forgets where the visit came from.
    viewer->OnExit();
    // Keeps TearDown from calling OnExit a second time.
    entered = false;
    EXPECT_FALSE(viewer->IsFromGame());
}

TEST_F(ActorViewerTest, AnimationNamesShowTheirFacingAndTheirLastPart)
{
    // The second part of the name gives the facing and the text after it is shown whole,
    // underscores included. A facing that is not one of the four words, or is missing, gives [?];
    // a name without an underscore is shown as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"customer_leftface_idle", "[L] idle"},
        {"customer_frontface_walk_happy", "[F] walk_happy"},
        {"customer_backface_idle", "[B] idle"},
        {"customer_rightface_work", "[R] work"},
        {"customer_sideface_idle", "[?] idle"},
        {"a_b", "[?] b"},
        {"plain", "plain"},
        {"a__b", "[?] b"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(ZELActorTestState::DisplayName(name), shown) << name;
}

TEST_F(ActorViewerTest, TheScreenNamesTheActorAndMarksItsHairColours)
{
    Enter();
    SelectActorIndex(4);
    viewer->RenderAboveUI();
    const std::vector<FontManager::QueuedText> texts = Drawn();
    // The screen counts from 1, so index 4 is shown as [5] and the first chair as [1].
    EXPECT_NE(Find(texts, "Actor: [5] zoe"), nullptr);
    EXPECT_NE(Find(texts, "Chair: [1] env1_chair_01"), nullptr);
    EXPECT_NE(Find(texts, "Scale: 150.0%"), nullptr);
    EXPECT_NE(Find(texts, "Speed: 50.0%"), nullptr);
    EXPECT_NE(Find(texts, "Flipped:    NO"), nullptr);
    EXPECT_NE(Find(texts, "Hair style: normal"), nullptr);
    EXPECT_NE(Find(texts, "Scale mode: 100.0% [in-game]"), nullptr);
    // zoe is dyed Honey and born Raven.
    EXPECT_NE(Find(texts, "Dyed"), nullptr);
    EXPECT_NE(Find(texts, "--O--"), nullptr);
    EXPECT_EQ(Find(texts, "O & Dyed"), nullptr);
    // Names in the list are coloured by facing.
    const FontManager::QueuedText* left = Find(texts, "[L] talk");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->colour, 0xFF64E1FFu);
    // The name is girl_z_reclining, and "z" is no known facing, so it gets the colour for [?].
    EXPECT_EQ(Find(texts, "[?] reclining")->colour, 0xFFFF6464u);
    // Two groups of help, one under the other.
    const FontManager::QueuedText* last = Find(texts, "key S to select next chair.");
    const FontManager::QueuedText* first = Find(texts, "use Up/Down/PgUp/PgDown to switch between actors;");
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    // The last line stands eight lines of 13 pixels below the first, 104 / 768 of the height, so a
    // line added to the help between them changes this number.
    EXPECT_NEAR(last->position.y - first->position.y, 8.0f * 13.0f / 768.0f, 1e-5f);
    // One heading over both groups, at the top.
    int headings = 0;
    for (const FontManager::QueuedText& text : texts) {
        if (text.text != "Help:") continue;
        ++headings;
        EXPECT_NEAR(text.position.x, 0.7f, 1e-5f);
        EXPECT_NEAR(text.position.y, 9.0f / 768.0f, 1e-5f);
    }
    // The heading may be queued more than once, as long as each copy stands at the same place.
    EXPECT_GE(headings, 1);
}

} // namespace zelactorviewertest
