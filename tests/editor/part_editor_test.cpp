// The particle-system editor: its set-up and hand-over, the keys, every brush's main path, the
// scene's save and load answers, undo, the entry opening it, and the ".p2d" round trip of the
// demo files.
#include "editor_fixture.h"

#include <filesystem>

#include "core/file_size_limit.h"
#include "core/write_lua.h"
#include "cutscene/vfx_p2d.h"
#include "editor/editor_install.h"
#include "editor/part_editor.h"
#include "editor/part_editor_brushes.h"
#include "platform/keyboard.h"
#include "ui/sprite_fixture.h"

namespace editortest {
namespace {

using editor::EditorMain;
using part2d::Part2D;
using part2d::Part2DGroup;
using part2d::PartEditor;
using part2d::PartScene;

// SetUp registers this path as a 16 by 16 picture and a new group is expected to carry it. The
// text of kOneGroup and the info-text check spell the same path out, so a change here has to be
// made there as well.
constexpr const char* kPicture = "effects/default_part.png";

// One group of the demo's kind, with a linear force, two colours and an offset.
constexpr const char* kOneGroup = R"(Part2D = {
    { Image = "effects/default_part.png", MaxC = 40, Lifespan = { 0.5, 1.5 }, Offset = { 0.1, 0.0 },
      FuzzyBirth = { 0.02, 0.01 }, GenRate = 0.04,
      Color = { { 1, 0, 0, 1 }, { 0, 0, 1, 0 } }, Forces = { { Type = "linear", Force = { 0, 0.5 } } } },
}
System = { SrcWidth = 1000, SrcHeight = 800 }
)";

// Gives a test its own graphics, in which the one picture is known, and a keyboard with no key
// held. The helpers drive the editor through its mouse, key and Tick calls. Modifier keys are
// SDL's global state, so a test that sets one puts KMOD_NONE back before going on.
class PartEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and its graphics are then replaced, so the sprite graphics
        // are in place by the time a test body builds its editor.
        EditorTest::SetUp();
        Graphics::Destroy();
        auto graphics = std::make_unique<SpriteTestGraphics>();
        graphics->Add(kPicture, 16, 16);
        Graphics::Create(std::move(graphics));
        input::Keyboard::GetInstance().ResetForTests();
    }
    void TearDown() override
    {
        // The keyboard is one shared instance. A key left held by a failed test would otherwise
        // still be down in the next one and could change its particle count.
        input::Keyboard::GetInstance().ResetForTests();
        EditorTest::TearDown();
    }

    // A click of the left (0) or right (1) button at a screen point: press and release.
    static void Click(PartEditor& editor, int32_t button, const math::Vec2& at)
    {
        // The move comes before the press and hands over the editor's present pointer as the old
        // position, so code that reads the pointer during the click finds the click point.
        editor.OnMouseMove(editor.GetPointer(), at);
        editor.OnMouseDown(button, at);
        editor.OnMouseUp(button, at);
    }
    // Moves the pointer and lets the brush follow it.
    static void Hover(PartEditor& editor, const math::Vec2& at)
    {
        editor.OnMouseMove(editor.GetPointer(), at);
        // A zero time step lets the brush apply the pointer without time passing, so the expected
        // values depend on the position alone.
        editor.Tick(0.0f);
    }
    // Presses 1 for the group brush and Ctrl+clicks, which creates a group and selects it. The
    // group brush stays active afterwards, so a test presses its own brush key after this call.
    // Were nothing created, the result would be the earlier selection, so a test adding a second
    // group should check the count too.
    static Part2DGroup* NewGroup(PartEditor& editor, const math::Vec2& at)
    {
        editor.OnKeyDown(Key(Digit('1')));
        SDL_SetModState(KMOD_LCTRL);
        Click(editor, 0, at);
        SDL_SetModState(KMOD_NONE);
        return editor.GetSelected();
    }
    // Saves the system to memory and returns the text, so two systems can be compared by
    // everything they write instead of field by field.
    static std::string Saved(Part2D& system)
    {
        script::WriteLua writer;
        EXPECT_TRUE(writer.OpenMemory());
        system.Save(writer);
        util::AbstractFile* file = writer.GetFile();
        std::string text(file->GetSize(), '\0');
        // Writing leaves the position at the end of the file; without the rewind the read would
        // find nothing there.
        file->SetPos(0);
        file->Read(text.data(), static_cast<uint32_t>(text.size()));
        return text;
    }
};

// The default tolerance covers float rounding in screen fractions. Values scaled up a lot, such as
// a lifespan at 50 seconds per unit, need a wider one.
void ExpectVec(const math::Vec2& actual, const math::Vec2& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(PartEditorTest, OpensOnTheHandedSystemRegistersItselfAndLeavesTheSystemToItsOwner)
{
    Part2D system;
    system.CreateGroup();
    {
        // The inner scope ends the editor while the system is still alive, so the checks after it
        // see what the destructor undoes and what it leaves alone.
        PartEditor editor(&system);
        EXPECT_EQ(PartEditor::GetCurrent(), &editor);
        EXPECT_EQ(editor.GetSystem(), &system);
        // Group offsets in the other tests are measured from this centre: a group clicked at (0.6,
        // 0.5) gets the offset (0.1, 0).
        ExpectVec(system.position, {0.5f, 0.5f});
        ASSERT_NE(editor.GetEmitter(), nullptr);
        EXPECT_EQ(editor.GetEmitter()->mode, 2);
        EXPECT_FLOAT_EQ(editor.GetEmitter()->interval, 0.01f);
        EXPECT_EQ(editor.GetEmitter()->system, &system);
        EXPECT_TRUE(editor.IsAutosaveEnabled());
        // A backward search that starts at position 0 can match nowhere but at the start, so this
        // is a starts-with test. The info-text checks further down use the same form.
        EXPECT_EQ(editor.GetHelpText().rfind("Editor Help [H]:\n(1) : Create/delete groups\n", 0), 0u);
        for (char key : {'1', '2', '3', '4', '5', '6', '7', '0'}) EXPECT_TRUE(editor.HasBrushForKey(Digit(key))) << key;
        EXPECT_FALSE(editor.HasBrushForKey(Digit('8')));
        // The host's snapshot at construction comes before the editor is current and writes
        // nothing, so it is no undo step: the editor's own is the first.
        EXPECT_EQ(EditorMain::GetAutosaveIndex(), 1);
        // The index is the slot after the last snapshot: with one written it is 1, slot 0 has a
        // file and slot 1 has no name yet.
        EXPECT_TRUE(std::filesystem::exists(EditorMain::SnapshotName(0)));
        EXPECT_TRUE(EditorMain::SnapshotName(1).empty());

        // U hides the UI while the editor is open. It is left hidden on purpose, so that the check
        // after the scope shows the destructor bringing it back.
        editor.OnKeyDown(Key(Letter('U')));
        EXPECT_FALSE(ui::UIManager::Instance().IsEnabled());
    }
    EXPECT_EQ(PartEditor::GetCurrent(), nullptr);
    EXPECT_TRUE(ui::UIManager::Instance().IsEnabled()) << "the UI is switched back on";
    EXPECT_EQ(system.GetGroupCount(), 1) << "the opener's system lives on";

    // With no system handed over the editor makes an empty one of its own, so GetSystem can be
    // used without a null check in the tests that pass nullptr.
    PartEditor empty(nullptr);
    ASSERT_NE(empty.GetSystem(), nullptr);
    EXPECT_EQ(empty.GetSystem()->GetGroupCount(), 0);
}

TEST_F(PartEditorTest, TheGroupBrushCreatesSelectsAndDeletesGroupsByTheirHandles)
{
    PartEditor editor(nullptr);
    // This reference holds as long as nothing is loaded, since a load gives the editor a different
    // system.
    Part2D& system = *editor.GetSystem();

    // Ctrl+click with no groups creates the first one, centred at the pointer, and selects it.
    Part2DGroup* first = NewGroup(editor, {0.3f, 0.4f});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(system.GetGroupCount(), 1);
    ExpectVec(editor.GroupCentre(*first), {0.3f, 0.4f});
    EXPECT_EQ(first->GetImageName(), kPicture);
    EXPECT_EQ(first->GetRequestedCapacity(), 100);
    Part2DGroup* second = NewGroup(editor, {0.7f, 0.6f});
    ASSERT_EQ(system.GetGroupCount(), 2);

    // Handles reach 20 pixels past the emission area: 0.02 across on a 1000-pixel screen.
    struct Case {
        math::Vec2 at;
        Part2DGroup* selected;
    };
    // The cases run in order, and each starts from the selection the one before it left. The point
    // (0.319, 0.424) is 0.019 and 0.024 from the first centre, within 0.02 and 0.025, so it
    // selects. The point (0.322, 0.4) is 0.022 away, which is too far, and the second group stays
    // selected.
    const Case cases[] = {
        {{0.3f, 0.4f}, first},
        {{0.319f, 0.424f}, first},     // inside the corner (20 px: 0.02 x, 0.025 y)
        {{0.7f, 0.6f}, second},
        {{0.322f, 0.4f}, second},      // just outside: the selection stays
        {{0.5f, 0.5f}, second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        Click(editor, 0, c.at);
        EXPECT_EQ(editor.GetSelected(), c.selected);
    }

    // A right click on empty space deletes nothing and leaves the release to the host.
    EXPECT_FALSE(editor.GetBrush()->OnRightUp({0.5f, 0.5f}));
    EXPECT_EQ(system.GetGroupCount(), 2);
    // On a group it deletes that group, dropping the selection when it was the selected one.
    editor.OnMouseMove(editor.GetPointer(), {0.7f, 0.6f});
    // True claims the release. The brush is called directly here, and such a call does not move
    // the editor's pointer, which is why the pointer was placed on the group beforehand.
    EXPECT_TRUE(editor.GetBrush()->OnRightUp({0.7f, 0.6f}));
    EXPECT_EQ(system.GetGroupCount(), 1);
    // The surviving group is the same object as before, so deleting one group leaves pointers to
    // the others usable.
    EXPECT_EQ(system.GetGroup(0), first);
    EXPECT_EQ(editor.GetSelected(), nullptr);
}

TEST_F(PartEditorTest, TheGroupBrushMovesResizesAndCountsWithinItsLimits)
{
    PartEditor editor(nullptr);
    Part2DGroup* group = NewGroup(editor, {0.5f, 0.5f});
    ASSERT_NE(group, nullptr);

    // With Shift the group follows the pointer, and its offset is the pointer less the system's
    // centre: 0.6 - 0.5 = 0.1 and 0.45 - 0.5 = -0.05.
    SDL_SetModState(KMOD_LSHIFT);
    Hover(editor, {0.6f, 0.45f});
    ExpectVec(group->offset, {0.1f, -0.05f});
    // With Alt the pointer sets the birth area, measured from the group's centre, now (0.6, 0.45):
    // 0.55 - 0.6 = -0.05 and 0.5 - 0.45 = 0.05.
    SDL_SetModState(KMOD_LALT);
    Hover(editor, {0.55f, 0.5f});
    ExpectVec(group->fuzzyBirth, {-0.05f, 0.05f});  // either sign is kept
    SDL_SetModState(KMOD_NONE);

    auto* brush = dynamic_cast<part2d::GroupBrush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);
    input::Keyboard& keys = input::Keyboard::GetInstance();
    keys.OnKeyDown(input::vk::Up);
    // Thirty one-second ticks are more than the count needs to get from 100 to its upper limit, so
    // the extra ones show that it stops there.
    for (int i = 0; i < 30; ++i) brush->Tick(1.0f);
    EXPECT_EQ(group->GetRequestedCapacity(), 2000);
    // The brush's own running count has to stop at the limit as well. If it ran on past 2000, Down
    // would first have to work off the excess before the group changed.
    EXPECT_FLOAT_EQ(brush->GetCount(), 2000.0f);
    keys.OnKeyDown(input::vk::Down);
    brush->Tick(1.0f);
    EXPECT_EQ(group->GetRequestedCapacity(), 2000) << "Up wins when both are held";
    keys.OnKeyUp(input::vk::Up);
    for (int i = 0; i < 30; ++i) brush->Tick(1.0f);
    // The lower limit is 1, not 0, so holding Down cannot leave the group without a particle.
    EXPECT_EQ(group->GetRequestedCapacity(), 1);
    keys.OnKeyUp(input::vk::Down);
    // The capacity changes behind the brush's back here. The next tick must not write the brush's
    // old count of 1 over the 300.
    group->SetCapacity(300);
    brush->Tick(1.0f);
    EXPECT_EQ(group->GetRequestedCapacity(), 300) << "without Up or Down the count is left alone";
}

TEST_F(PartEditorTest, KeysStepTheEmitterAndToggleTheGroupsFlags)
{
    PartEditor editor(nullptr);
    Part2D& system = *editor.GetSystem();

    // The editor opens in mode 2, so three presses of Tab go 2 to 0, 0 to 1 and 1 to 2. The
    // interval is set along with the mode: 2 seconds for mode 1 and 0.01 for the other two.
    const struct {
        int32_t mode;
        float interval;
    } steps[] = {{0, 0.01f}, {1, 2.0f}, {2, 0.01f}};
    for (const auto& step : steps) {
        editor.OnKeyDown(Key(input::vk::Tab));
        EXPECT_EQ(editor.GetEmitter()->mode, step.mode);
        EXPECT_FLOAT_EQ(editor.GetEmitter()->interval, step.interval);
    }

    // Without a group F only toggles the flag, and A, R, S do nothing.
    editor.OnKeyDown(Key(Letter('F')));
    EXPECT_TRUE(editor.IsForcingSingleOffset());
    editor.OnKeyDown(Key(Letter('A')));
    editor.Tick(0.0f);
    EXPECT_EQ(editor.GetInfoText(), "");
    SDL_SetModState(KMOD_LSHIFT);
    editor.OnKeyDown(Key(Letter('F')));
    SDL_SetModState(KMOD_NONE);
    EXPECT_TRUE(system.flip);
    EXPECT_TRUE(editor.IsForcingSingleOffset()) << "Shift+F flips the system only";

    Part2DGroup* group = NewGroup(editor, {0.6f, 0.5f});
    ASSERT_NE(group, nullptr);
    // The click places the group at 0.6 - 0.5 = 0.1 even though forcing is already on. Forcing
    // takes effect in Tick, so the offset drops to zero after the next call.
    ExpectVec(group->offset, {0.1f, 0.0f});
    editor.Tick(0.0f);
    ExpectVec(group->offset, {0.0f, 0.0f});  // the forced offset centres every group
    // The comparison is exact, tabs and spaces included, and the expected text has no line break
    // between the forcing message and the particle count.
    EXPECT_EQ(editor.GetInfoText().rfind("Force offset\t\t\t: Forcing groups centeredMax PartC              : 100\n", 0),
              0u)
        << editor.GetInfoText();

    const bool additive = group->additive;
    const bool lockRect = group->lockRect;
    const bool lockSize = group->lockSize;
    // The flags are compared with the values read just before, so the check does not depend on
    // what a new group starts with.
    for (char key : {'A', 'R', 'S'}) editor.OnKeyDown(Key(Letter(key)));
    EXPECT_NE(group->additive, additive);
    EXPECT_NE(group->lockRect, lockRect);
    EXPECT_NE(group->lockSize, lockSize);
    // The rate is the time between two particles, so 0.04 seconds gives 1 / 0.04 = 25 a second.
    // The two locks are set outright because the toggles above left them in a state that depends
    // on the defaults.
    group->genRate = 0.04f;
    group->lockRect = true;
    group->lockSize = true;
    // The second press turns forcing off again, and the message between the label and the particle
    // count goes away.
    editor.OnKeyDown(Key(Letter('F')));
    editor.Tick(0.0f);
    const std::string& info = editor.GetInfoText();
    EXPECT_EQ(info.rfind("Force offset\t\t\t: Max PartC", 0), 0u) << info;
    EXPECT_NE(info.find("Parts / second\t        : 25\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Sprite\t                : effects/default_part.png\n"), std::string::npos) << info;
    EXPECT_NE(info.find(": (0.00), Force Rectangular, Lock Size"), std::string::npos) << info;
    group->genRate = 0.0f;
    editor.Tick(0.0f);
    EXPECT_NE(editor.GetInfoText().find("Parts / second\t        : 0\n"), std::string::npos) << "no division by 0";
}

TEST_F(PartEditorTest, NodeBrushesFollowThePointerAndApplyToTheSelectedGroup)
{
    PartEditor editor(nullptr);
    Part2DGroup* group = NewGroup(editor, {0.5f, 0.5f});
    ASSERT_NE(group, nullptr);

    // Initial force: two corners, the velocity box is three times their span from the centre.
    editor.OnKeyDown(Key(Digit('3')));
    Hover(editor, {0.6f, 0.4f});
    EXPECT_EQ(dynamic_cast<part2d::Force2Brush*>(editor.GetBrush())->GetCurrentNode(), 0);
    // The second node sits on the centre meanwhile.
    ExpectVec(group->minSpeed, {0.0f, -0.3f});
    // The first node is (0.1, -0.1) from the centre and the second is still (0, 0). The box around
    // both runs from (0, -0.1) to (0.1, 0), and three times that is (0, -0.3) to (0.3, 0).
    ExpectVec(group->maxSpeed, {0.3f, 0.0f});
    Click(editor, 0, {0.6f, 0.4f});
    Hover(editor, {0.45f, 0.55f});
    // The click fixed the first node, and the second now lies at (-0.05, 0.05). The lower corner
    // becomes (-0.05, -0.1) and the upper (0.1, 0.05), again times three.
    ExpectVec(group->minSpeed, {-0.15f, -0.3f});
    ExpectVec(group->maxSpeed, {0.3f, 0.15f});
    EXPECT_FLOAT_EQ(group->minSpeedMag, 0.0f);
    Click(editor, 0, {0.45f, 0.55f});
    // The last click marks the brush as finished, and the editor lets go of it in the next Tick,
    // so the check has to come after this call.
    editor.Tick(0.0f);
    EXPECT_EQ(editor.GetBrush(), nullptr) << "the brush ends after its last node";

    // Lifespan: both nodes on the centre give (0, 0); distances give 50 s per unit.
    editor.OnKeyDown(Key(Digit('6')));
    Hover(editor, {0.5f, 0.5f});
    ExpectVec(group->lifespan, {0.0f, 0.0f});
    Click(editor, 0, {0.5f, 0.5f});
    Hover(editor, {0.53f, 0.54f});
    // The second node is (0.03, 0.04) from the centre, a distance of 0.05, and 0.05 x 50 = 2.5
    // seconds. The factor also enlarges the rounding error, hence the wider tolerance.
    ExpectVec(group->lifespan, {0.0f, 2.5f}, 1e-4f);
    auto* lifespan = dynamic_cast<part2d::LifespanBrush*>(editor.GetBrush());
    ASSERT_NE(lifespan, nullptr);
    EXPECT_EQ(lifespan->NodeLabel(1), "Max life range 2.50");
    // A right release steps back one node, never below the first, and is not claimed.
    EXPECT_FALSE(lifespan->OnRightUp({0.0f, 0.0f}));
    EXPECT_FALSE(lifespan->OnRightUp({0.0f, 0.0f}));
    EXPECT_EQ(lifespan->GetCurrentNode(), 0);

    // Gravity: a group without a linear force gets one.
    ASSERT_TRUE(group->GetForces().empty());
    editor.OnKeyDown(Key(Digit('5')));
    Hover(editor, {0.5f, 0.6f});
    ASSERT_EQ(group->GetForces().size(), 1u);
    auto* linear = dynamic_cast<part2d::P2DForceLinear*>(group->GetForces()[0].get());
    ASSERT_NE(linear, nullptr);
    // The pointer is 0.1 below the centre, and the force is three times that distance on each
    // axis.
    ExpectVec(linear->force, {0.0f, 0.3f});
    Hover(editor, {0.4f, 0.5f});
    EXPECT_EQ(group->GetForces().size(), 1u) << "the first linear force is reused";
    ExpectVec(linear->force, {-0.3f, 0.0f});

    // Stretch: distance x 0.7; a right release clears it and ends the brush.
    editor.OnKeyDown(Key(Digit('7')));
    Hover(editor, {0.5f, 0.7f});
    // The pointer is 0.2 from the group's centre, and 0.2 x 0.7 = 0.14.
    EXPECT_NEAR(group->stretchSpeed, 0.14f, 1e-5f);
    EXPECT_FALSE(editor.GetBrush()->OnRightUp({0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(group->stretchSpeed, 0.0f);
    editor.Tick(0.0f);
    EXPECT_EQ(editor.GetBrush(), nullptr);

    // Sizes: each node is the distance from its own anchor; later nodes are 0 meanwhile.
    editor.OnKeyDown(Key(Digit('4')));
    auto* sizes = dynamic_cast<part2d::ParticleSizeBrush*>(editor.GetBrush());
    ASSERT_NE(sizes, nullptr);
    ExpectVec(sizes->NodeAnchor(1), {0.25f, 0.75f});
    ExpectVec(sizes->NodeAnchor(2), {0.75f, 0.25f});
    Hover(editor, {0.2f, 0.3f});
    // The pointer is 0.05 left of and 0.05 below the first anchor. Both parts come out positive,
    // so a size does not depend on which side of its anchor the pointer is.
    ExpectVec(group->sizeFromMin, {0.05f, 0.05f});
    ExpectVec(group->sizeToMax, {0.0f, 0.0f});
    Click(editor, 0, {0.2f, 0.3f});
    Hover(editor, {0.3f, 0.7f});
    ExpectVec(group->sizeFromMax, {0.05f, 0.05f});
    EXPECT_EQ(sizes->NodeLabel(3), "Max To");
}

TEST_F(PartEditorTest, NodeBrushesWithoutASelectionOnlyCountClicks)
{
    PartEditor editor(nullptr);
    editor.OnKeyDown(Key(Digit('3')));
    Hover(editor, {0.6f, 0.4f});
    auto* brush = dynamic_cast<part2d::Force2Brush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);
    // The pointer has moved, but with no group there is no centre to measure from, so the node
    // keeps its zero value.
    ExpectVec(brush->GetNode(0), {0.0f, 0.0f});
    Click(editor, 0, {0.6f, 0.4f});
    // The second click uses up the second node, so the brush still comes to an end with nothing
    // selected.
    Click(editor, 0, {0.6f, 0.4f});
    editor.Tick(0.0f);
    EXPECT_EQ(editor.GetBrush(), nullptr);
}

TEST_F(PartEditorTest, TheColourRampStartsFromTheGroupAndWritesBackEveryChange)
{
    PartEditor editor(nullptr);
    Part2DGroup* group = NewGroup(editor, {0.5f, 0.5f});
    ASSERT_NE(group, nullptr);
    group->colors = {{1.0f, 0.0f, 0.0f, 1.0f}};
    editor.OnKeyDown(Key(Digit('0')));
    auto* ramp = dynamic_cast<part2d::ColorRampBrush*>(editor.GetBrush());
    ASSERT_NE(ramp, nullptr);
    ASSERT_EQ(ramp->GetRamp().size(), 1u);

    // Picking a colour adds an entry after the red one, whereas the change below rewrites the last
    // entry in place.
    ramp->OnColorPicked(0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_EQ(group->colors.size(), 2u);
    EXPECT_FLOAT_EQ(group->colors[1].y, 1.0f);
    // The last ramp entry is packed as alpha, red, green and blue bytes, so opaque green reads FF
    // 00 FF 00. The group has to rebuild this table whenever its colour list changes.
    EXPECT_EQ(group->GetColorRamp()[255], 0xFF00FF00u) << "the drawn ramp follows";
    ramp->OnColorChanged(0.0f, 0.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(group->colors[1].z, 1.0f);
    EXPECT_FLOAT_EQ(ramp->GetRamp()[1].w, 0.5f);
    // A right release takes the last colour off the ramp and the group alike, and returns false so
    // the release stays unclaimed.
    EXPECT_FALSE(ramp->OnRightUp({0.0f, 0.0f}));
    EXPECT_EQ(group->colors.size(), 1u);
    EXPECT_FALSE(ramp->OnRightUp({0.0f, 0.0f}));
    EXPECT_FALSE(ramp->OnRightUp({0.0f, 0.0f})) << "an empty ramp stays empty";
    EXPECT_TRUE(group->colors.empty());
    EXPECT_EQ(group->GetColorRamp()[0], 0xFFFFFFFFu) << "an empty list draws in the system's tint";
    // A change on an empty list starts it with a white entry and colours that.
    ramp->OnColorChanged(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_EQ(group->colors.size(), 1u);
    EXPECT_FLOAT_EQ(group->colors[0].x, 0.0f);
    EXPECT_EQ(ramp->GetRamp().size(), 1u);
}

TEST_F(PartEditorTest, TheSpriteBrushOpensTheEffectListAndSetsThePickedPicture)
{
    PartEditor editor(nullptr);
    Part2DGroup* group = NewGroup(editor, {0.5f, 0.5f});
    ASSERT_NE(group, nullptr);
    editor.OnKeyDown(Key(Digit('2')));
    ASSERT_NE(editor.GetBrush(), nullptr);
    EXPECT_NE(editor.GetSelection(), nullptr);
    // The direct call stands in for a click on an entry of the open list.
    editor.GetBrush()->OnPicked("sparkle_flash");
    EXPECT_EQ(group->GetImageName(), "sparkle_flash");
    // The brush was opened while the group was selected. The pick must go by the selection at that
    // moment, not by the group the brush started with.
    editor.SetSelected(nullptr);
    editor.GetBrush()->OnPicked("menu_drop");
    EXPECT_EQ(group->GetImageName(), "sparkle_flash") << "without a selected group nothing changes";
}

TEST_F(PartEditorTest, TheSceneReportsWhatSavingAndLoadingReallyDid)
{
    PartScene& scene = PartScene::Instance();
    const std::string out = save_.Path() + "/out.p2d";
    EXPECT_FALSE(scene.SaveFile(out)) << "no editor";
    EXPECT_FALSE(scene.LoadFile(out));

    // Declared before the editor, so it outlives the editor that uses it without owning it.
    Part2D handed;
    PartEditor editor(&handed);
    EXPECT_FALSE(scene.SaveFile(out)) << "no groups: nothing is written";
    EXPECT_FALSE(std::filesystem::exists(out));
    NewGroup(editor, {0.5f, 0.5f});
    EXPECT_TRUE(scene.SaveFile(out));
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_FALSE(scene.SaveFile(save_.Path() + "/missing/folder/out.p2d")) << "a failed write";
    // Clear answers false, and the group is still there for the GetGroup(0) further down.
    EXPECT_FALSE(scene.Clear());

    // Loading a file without groups keeps the system; a missing file too.
    data_.Write("effects/none.p2d", "Part2D = {}\n");
    EXPECT_FALSE(scene.LoadFile(data_.Path() + "/effects/none.p2d"));
    EXPECT_FALSE(scene.LoadFile(data_.Path() + "/effects/nothing_here.p2d"));
    EXPECT_EQ(editor.GetSystem(), &handed);

    data_.Write("effects/one.p2d", kOneGroup);
    // Selecting a group of the old system first shows that the load drops the selection, which
    // would otherwise point into a system no longer being edited.
    editor.SetSelected(handed.GetGroup(0));
    part2d::Part2DEmitter* before = editor.GetEmitter();
    // Mode 1 differs from the mode a new emitter has, so finding 2 after the load shows that the
    // emitter was made anew.
    editor.GetEmitter()->mode = 1;
    ASSERT_TRUE(scene.LoadFile(data_.Path() + "/effects/one.p2d"));
    ASSERT_NE(editor.GetSystem(), &handed);
    EXPECT_EQ(handed.GetGroupCount(), 1) << "the handed system is its owner's to delete";
    EXPECT_EQ(editor.GetSelected(), nullptr);
    EXPECT_EQ(editor.GetSystem()->GetGroupCount(), 1);
    EXPECT_EQ(editor.GetSystem()->GetGroup(0)->GetRequestedCapacity(), 40);
    ExpectVec(editor.GetSystem()->position, {0.5f, 0.5f});
    // The old emitter is compared by address and must not be read after the load.
    EXPECT_NE(editor.GetEmitter(), before);
    EXPECT_EQ(editor.GetEmitter()->mode, 2);
    // The new emitter has to point to the new system, or it would go on feeding particles to the
    // old one.
    EXPECT_EQ(editor.GetEmitter()->system, editor.GetSystem());
    // A second load replaces (and frees) the system the first one made.
    EXPECT_TRUE(editor.LoadSystem("effects/one.p2d")) << "a data name reads through the data folder";
}

TEST_F(PartEditorTest, ASaveThatFailsMidwayKeepsTheOldFileAndSaysSo)
{
    PartEditor editor(nullptr);
    NewGroup(editor, {0.5f, 0.5f});
    const std::string folder = save_.Path() + "/effects";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/kept.p2d";
    ASSERT_TRUE(PartScene::Instance().SaveFile(path));
    const std::string before = testsupport::ReadText(path);
    // Eight more groups make the text much longer than the first save, so the next one runs into
    // the limit set below.
    for (int i = 0; i < 8; ++i) NewGroup(editor, {0.1f * static_cast<float>(i), 0.3f});
    {
        // The limit lets the old size plus 64 bytes through, so the write starts well and breaks
        // off part way. It ends with the inner scope, before the file and folder are examined.
        coretests::ScopedFileSizeLimit limit(before.size() + 64);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(PartScene::Instance().SaveFile(path));
    }
    EXPECT_EQ(testsupport::ReadText(path), before);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "kept.p2d");
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left";
}

TEST_F(PartEditorTest, F9AndUndoGoThroughTheScene)
{
    PartEditor editor(nullptr);
    Part2DGroup* group = NewGroup(editor, {0.5f, 0.5f});
    ASSERT_NE(group, nullptr);
    // The stretch brush has a single node, so one click finishes it.
    editor.OnKeyDown(Key(Digit('7')));
    Hover(editor, {0.5f, 0.6f});
    Click(editor, 0, {0.5f, 0.6f});
    editor.Tick(0.0f);  // the finished brush writes a snapshot
    // Taken after the snapshot of the finished brush, so it marks the state to which the undo
    // should return.
    const int32_t index = EditorMain::GetAutosaveIndex();
    NewGroup(editor, {0.2f, 0.2f});
    editor.SetBrush(nullptr);
    EXPECT_EQ(editor.GetSystem()->GetGroupCount(), 2);

    SDL_SetModState(KMOD_LCTRL);
    editor.OnKeyDown(Key(Letter('Z')));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(EditorMain::GetAutosaveIndex(), index - 1);
    ASSERT_EQ(editor.GetSystem()->GetGroupCount(), 1) << "the snapshot before the second group";
    // The value is the distance 0.1 x 0.7, set before the snapshot. It is read through the editor,
    // not through the group pointer from before the undo, which belongs to the earlier state.
    EXPECT_NEAR(editor.GetSystem()->GetGroup(0)->stretchSpeed, 0.07f, 1e-5f);

    // Saving into a folder that does not exist fails, so the folder is made before the dialog's
    // relative answer is resolved against the data root.
    std::filesystem::create_directories(data_.Path() + "/effects");
    dialogs_.answer = "effects/saved.p2d";
    editor.OnKeyDown(Key(kF9));
    EXPECT_EQ(dialogs_.asked, (std::vector<std::string>{"Save level File (p2d)"}));
    EXPECT_TRUE(std::filesystem::exists(data_.Path() + "/effects/saved.p2d"));
}

TEST_F(PartEditorTest, TheEntryOpensTheInstalledEditorOnItsOwnSystem)
{
    editor::InstallEditors();
    data_.Write("cutscenes/emitter.lua", kOneGroup);
    cutscene::VFXP2D entry;
    ASSERT_TRUE(entry.Load("cutscenes/emitter.lua"));
    Part2D* own = entry.GetSystem();
    entry.ToggleEditor();
    ASSERT_TRUE(entry.IsEditing());
    ASSERT_NE(PartEditor::GetCurrent(), nullptr);
    EXPECT_EQ(PartEditor::GetCurrent()->GetSystem(), own);
    // The key goes to the entry, which passes it on to the open editor: one Tab takes the emitter
    // from mode 2 to mode 0.
    entry.OnKeyDown(input::vk::Tab);
    EXPECT_EQ(PartEditor::GetCurrent()->GetEmitter()->mode, 0);
    entry.ToggleEditor();
    EXPECT_FALSE(entry.IsEditing());
    EXPECT_EQ(PartEditor::GetCurrent(), nullptr);
    EXPECT_EQ(entry.GetSystem(), own);
    EXPECT_EQ(entry.GetEmitter()->mode, 0) << "the editor's emitter is the entry's now";
    // The creator is registered for the whole process, so it is taken out again to leave the other
    // tests without an installed editor.
    part2d::PartEditorCreator::Install(nullptr);
}

TEST_F(PartEditorTest, DemoFilesSaveAsTheyLoadAndASecondSaveIsByteEqual)
{
    gfx::SetScreenSize(1024, 768);  // the demo files' own screen: nothing is rescaled
    const std::string source = testsupport::SourceDir() + "/data";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(source + "/effects")) {
        if (entry.path().extension() == ".p2d") names.push_back(entry.path().filename().string());
    }
    // With an empty list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(names.empty());
    PartEditor editor(nullptr);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Set again on each pass, because the later half of the loop points the data root at the
        // save folder.
        vfs::VFS::GetInstance().SetDataRoot(source);
        Part2D reference;
        ASSERT_TRUE(reference.Load("effects/" + name));
        ASSERT_TRUE(editor.LoadSystem(source + "/effects/" + name));
        const std::string first = save_.Path() + "/first.p2d";
        const std::string second = save_.Path() + "/second.p2d";
        ASSERT_TRUE(PartScene::Instance().SaveFile(first));

        // The system loads by a name under the data root, so the root has to move to the folder
        // where the first file was written.
        vfs::VFS::GetInstance().SetDataRoot(save_.Path());
        Part2D reread;
        ASSERT_TRUE(reread.Load("first.p2d"));
        // Both sides go through the same writer, so a difference means that a value was lost or
        // changed by the editor's load and save.
        EXPECT_EQ(Saved(reread), Saved(reference));

        ASSERT_TRUE(PartScene::Instance().LoadFile(first));
        ASSERT_TRUE(PartScene::Instance().SaveFile(second));
        EXPECT_EQ(testsupport::ReadText(first), testsupport::ReadText(second));
    }
}

} // namespace
} // namespace editortest
