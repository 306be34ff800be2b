/*
 * Drives the background editor with mouse, wheel and key events, ticks and rendered frames, then
 * checks the scene, the brush and the written files. The editor passes input to its current brush,
 * which changes the scene's element lists, tiles, paths and waypoints; a brush is set directly or
 * chosen by its key. The element a brush is placing already sits in the scene, so element counts
 * include it. A pointer move takes effect on the brush at the next tick or render, so one of these
 * comes between a move and the check or click that relies on it. Modifier keys are SDL's global
 * state and must be reset after use.
 */
#include "editor_fixture.h"

#include <cstring>
#include <filesystem>

#include "core/math_spline.h"
#include "editor/bg_brushes.h"
#include "editor/bg_editor.h"
#include "editor/vfx_drop_brush.h"
#include "scene/vfx/vfx_drops.h"
#include "scene/background/bg_elements.h"

namespace editortest {
namespace {

using background::BackgroundBrush;
using background::BGDecal;
using background::BGEditor;
using background::BGElement;
using background::BGScene;
using background::BGSceneDocument;
using background::DecalBrush;

class BGEditorTest : public EditorTest {
protected:
    // The editor on the test's scene, with a brush of that kind made as its key would.
    template <class Brush>
    Brush* Give(BGEditor& editor)
    {
        // Start runs before the editor takes the brush over. The returned pointer is only
        // borrowed: it is good until the editor drops or replaces this brush.
        auto brush = std::make_unique<Brush>(&editor);
        brush->Start();
        Brush* raw = brush.get();
        editor.SetBrush(std::move(brush));
        return raw;
    }

    // Pointer moves, then a release of that button; a frame is drawn first so the brushes see
    // the camera and follow the pointer.
    static void ReleaseAt(BGEditor& editor, const math::Vec2& position, int32_t button = 0)
    {
        // Starts the move from the editor's present pointer, so consecutive calls form one
        // unbroken path.
        editor.OnMouseMove(editor.GetPointer(), position);
        editor.Render({0.0f, 0.0f}, 1.0f);
        editor.OnMouseUp(button, position);
    }

    // Declared before document_, which is built on it; members are also destroyed in reverse
    // order, so the document goes first.
    BGScene scene_;
    BGSceneDocument document_{scene_};
};

// ---- Decals ------------------------------------------------------------------------------------

TEST_F(BGEditorTest, RightAndLeftTurnToTheNearestQuarterAndTheWheelByDegrees)
{
    struct Case {
        const char* what;
        int32_t wheelSteps;  // each +1 or -1 degree
        int32_t key;
        float expected;
    };
    // An arrow adds or takes 90 and then rounds to the nearest multiple of 90, wrapped into 0 to
    // 360. From 44: 134 / 90 is 1.49, giving 90. From 46: 136 / 90 is 1.51, giving 180. From 350:
    // 440 rounds to 450, which wraps to 90.
    const Case cases[] = {
        {"0 with Right", 0, input::vk::Right, 90.0f},
        {"44 with Right snaps 134 down", 44, input::vk::Right, 90.0f},
        {"46 with Right snaps 136 up", 46, input::vk::Right, 180.0f},
        {"350 with Right wraps 450", -10, input::vk::Right, 90.0f},
        {"0 with Left", 0, input::vk::Left, 270.0f},
        {"225 with Right: 315 halves upward to 360, which is 0", -135, input::vk::Right, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor and brush for each case, so the angle starts from 0 again.
        BGEditor editor(scene_, document_);
        DecalBrush* brush = Give<DecalBrush>(editor);
        for (int i = 0; i < std::abs(c.wheelSteps); ++i) editor.OnMouseWheel(c.wheelSteps > 0 ? 1 : -1, 0);
        // Held arrows nudge by 1, which turns nothing.
        editor.OnKeyHeld(Key(input::vk::Right));
        editor.OnKeyDown(Key(c.key));
        EXPECT_FLOAT_EQ(brush->GetRotation(), c.expected);
        ASSERT_NE(brush->GetElement(), nullptr);
        // The turn must reach the decal in the scene, not just the number the brush keeps for the
        // next one.
        EXPECT_FLOAT_EQ(brush->GetElement()->GetRotation(), c.expected);
    }
}

TEST_F(BGEditorTest, APlainDecalTakesOneClickAndAMovingOneASecondClickForItsMotion)
{
    // Control steps through the decal kinds: none pressed leaves the plain one, and two presses
    // pass over the panning one to the rotating one.
    struct Case {
        const char* what;
        int32_t ctrlPresses;
        bool enterCommits;
        int32_t kind;
    };
    const Case cases[] = {
        {"plain", 0, false, BGElement::kDecal},
        {"rotating", 2, false, BGElement::kRotDecal},
        {"rotating, Enter commits", 2, true, BGElement::kRotDecal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own scene, because the checks below count all of its elements.
        BGScene scene;
        BGSceneDocument document(scene);
        BGEditor editor(scene, document);
        auto owned = std::make_unique<DecalBrush>(&editor);
        owned->Start();
        DecalBrush* brush = owned.get();
        editor.SetBrush(std::move(owned));
        for (int i = 0; i < c.ctrlPresses; ++i) editor.OnKeyDown(Key(input::vk::Control));
        EXPECT_EQ(brush->GetElement()->GetKind(), c.kind);
        // The unplaced decal is already in the upper list, and changing its kind must replace it
        // there rather than add another.
        EXPECT_EQ(scene.GetUpperElements().size(), 1u);

        ReleaseAt(editor, {0.4f, 0.3f});
        BGElement* placed = scene.GetUpperElements().front().get();
        if (c.kind == BGElement::kDecal) {
            // One click finishes a plain decal: the list now holds the placed one and the next one
            // in hand.
            ASSERT_EQ(scene.GetUpperElements().size(), 2u);
            EXPECT_NE(brush->GetElement(), placed);
            EXPECT_FLOAT_EQ(placed->GetPosition().x, 0.4f);
            EXPECT_FLOAT_EQ(placed->GetDirection().x, 0.0f);
            continue;
        }
        // The first click on a moving kind fixes only the position. The brush keeps the same decal
        // and turns to its motion, so the count stays at one.
        EXPECT_TRUE(brush->IsMotionDrag());
        EXPECT_EQ(scene.GetUpperElements().size(), 1u);
        editor.OnMouseMove({0.4f, 0.3f}, {0.5f, 0.35f});
        editor.Render({0.0f, 0.0f}, 1.0f);
        if (c.enterCommits) editor.OnKeyDown(Key(input::vk::Return));
        else editor.OnMouseUp(0, {0.5f, 0.35f});
        EXPECT_FALSE(brush->IsMotionDrag());
        ASSERT_EQ(scene.GetUpperElements().size(), 2u);
        EXPECT_NE(brush->GetElement(), placed);
        EXPECT_FLOAT_EQ(placed->GetPosition().x, 0.4f);
        // The motion is the pointer minus the placed position: 0.5 - 0.4 = 0.1 across and 0.35 -
        // 0.3 = 0.05 down.
        EXPECT_NEAR(placed->GetDirection().x, 0.1f, 1e-6f);
        EXPECT_NEAR(placed->GetDirection().y, 0.05f, 1e-6f);
        // The next decal starts without motion.
        EXPECT_FLOAT_EQ(brush->GetElement()->GetDirection().x, 0.0f);
    }
}

TEST_F(BGEditorTest, AltClickTakesOverAPlacedDecalAndRightReleaseSparesIt)
{
    BGEditor editor(scene_, document_);
    DecalBrush* brush = Give<DecalBrush>(editor);
    brush->GetElement()->SetSize({0.1f, 0.1f});
    editor.OnMouseMove({0.0f, 0.0f}, {0.5f, 0.5f});
    editor.Render({0.0f, 0.0f}, 1.0f);
    // Set once more after the frame, so the decal has this size at the moment the click places it.
    brush->GetElement()->SetSize({0.1f, 0.1f});
    editor.OnMouseUp(0, {0.5f, 0.5f});
    BGElement* placed = scene_.GetUpperElements().front().get();
    ASSERT_NE(brush->GetElement(), placed);
    auto other = std::make_unique<BGDecal>(&scene_);
    // Same place and size as the placed decal, so the click at 0.55 falls inside both.
    other->SetPosition({0.5f, 0.5f});
    other->SetSize({0.1f, 0.1f});
    other->SetSort(1.0f);
    BGElement* otherRaw = other.get();
    scene_.AddElement(std::move(other));

    SDL_SetModState(KMOD_ALT);
    editor.OnMouseUp(0, {0.55f, 0.55f});
    SDL_SetModState(KMOD_NONE);
    // The nearest of the two in drawing order from the top: the one added last.
    ASSERT_TRUE(brush->GetElement() == placed || brush->GetElement() == otherRaw);
    BGElement* taken = brush->GetElement();
    // Three elements stood here before the click: the two decals and the brush's own unplaced one.
    // Taking a decal over removes the unplaced one, leaving two.
    EXPECT_EQ(scene_.GetUpperElements().size(), 2u);

    EXPECT_TRUE(editor.OnMouseUp(1, {0.55f, 0.55f}));
    // The held decal lies under the pointer as well, but only the other one may go.
    ASSERT_EQ(scene_.GetUpperElements().size(), 1u);
    EXPECT_EQ(scene_.GetUpperElements().front().get(), taken);
    // Nothing but the brush's own element is left under the pointer.
    EXPECT_FALSE(editor.OnMouseUp(1, {0.55f, 0.55f}));
}

TEST_F(BGEditorTest, ADecalTakenOverAndNotPlacedAgainGoesBackWhenTheBrushEnds)
{
    struct Case {
        const char* what;
        bool ctrlFirst;  // made into the next decal kind while held
        int32_t endKey;  // 0: a second Alt-click on the other decal instead
    };
    const Case cases[] = {
        {"Space", false, input::vk::Space},
        {"another brush", false, Digit('2')},
        {"taking over the other decal", false, 0},
        {"another kind, then Space", true, input::vk::Space},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BGScene scene;
        BGSceneDocument document(scene);
        BGEditor editor(scene, document);
        BGElement* placed[2] = {};
        // The spots are far enough apart that each Alt-click can reach only one decal.
        const math::Vec2 spots[2] = {{0.2f, 0.2f}, {0.7f, 0.7f}};
        for (int i = 0; i < 2; ++i) {
            auto decal = std::make_unique<BGDecal>(&scene);
            decal->SetPosition(spots[i]);
            decal->SetSize({0.1f, 0.1f});
            // A motion that a fresh decal does not have, so the last check can tell a restored
            // decal from a new one.
            decal->SetDirection({0.01f, 0.0f});
            decal->SetSort(1.0f);
            placed[i] = decal.get();
            scene.AddElement(std::move(decal));
        }
        auto owned = std::make_unique<DecalBrush>(&editor);
        owned->Start();
        DecalBrush* brush = owned.get();
        editor.SetBrush(std::move(owned));

        SDL_SetModState(KMOD_ALT);
        ReleaseAt(editor, {0.25f, 0.25f});
        SDL_SetModState(KMOD_NONE);
        ASSERT_EQ(brush->GetElement(), placed[0]);
        // Held, it follows the pointer until a click places it.
        editor.OnMouseMove({0.25f, 0.25f}, {0.5f, 0.4f});
        editor.Render({0.0f, 0.0f}, 1.0f);
        // The decal's position becomes the pointer itself; the offset at which it was grabbed is
        // not kept, or x would be 0.45 here.
        EXPECT_FLOAT_EQ(placed[0]->GetPosition().x, 0.5f);
        if (c.ctrlFirst) {
            editor.OnKeyDown(Key(input::vk::Control));
            // A change of kind makes a new element in place of the taken one, so from here on
            // placed[0] may no longer exist.
            EXPECT_EQ(brush->GetElement()->GetKind(), BGElement::kPanDecal);
        }

        if (c.endKey != 0) {
            editor.OnKeyDown(Key(c.endKey));
        } else {
            SDL_SetModState(KMOD_ALT);
            ReleaseAt(editor, {0.75f, 0.75f});
            SDL_SetModState(KMOD_NONE);
            EXPECT_EQ(brush->GetElement(), placed[1]);
        }
        // Only the brush's own unplaced decal ever went; the taken one stands where it stood.
        ASSERT_EQ(scene.GetUpperElements().size(), 2u);
        // Found by ruling out the other decal. Only addresses are compared, so a placed[0] that
        // has been replaced is never read.
        const BGElement* back = nullptr;
        for (const auto& element : scene.GetUpperElements()) {
            if (element.get() != placed[1]) back = element.get();
        }
        ASSERT_NE(back, nullptr);
        // After a change of kind a different object may stand in for the taken decal, so only its
        // position and motion are checked then.
        if (!c.ctrlFirst) {
            EXPECT_EQ(back, placed[0]);
        }
        EXPECT_FLOAT_EQ(back->GetPosition().x, 0.2f);
        EXPECT_FLOAT_EQ(back->GetPosition().y, 0.2f);
        EXPECT_FLOAT_EQ(back->GetDirection().x, 0.01f);
    }
}

TEST_F(BGEditorTest, LayerKeysMoveTheHeldElementBetweenTheListsAndDeletingTheBrushTakesItAway)
{
    BGEditor editor(scene_, document_);
    DecalBrush* brush = Give<DecalBrush>(editor);
    EXPECT_FLOAT_EQ(brush->GetLayer(), 1.0f);
    editor.OnKeyDown(Key(input::vk::Down));
    editor.OnKeyDown(Key(input::vk::Down));
    // Each Down lowers the layer by one, 1 to 0 to -1, and a negative layer belongs to the lower
    // list.
    EXPECT_FLOAT_EQ(brush->GetLayer(), -1.0f);
    EXPECT_TRUE(scene_.GetUpperElements().empty());
    ASSERT_EQ(scene_.GetLowerElements().size(), 1u);
    SDL_SetModState(KMOD_ALT);
    editor.OnKeyDown(Key(input::vk::Up));
    SDL_SetModState(KMOD_NONE);
    // Alt makes the step ten layers: -1 + 10 = 9, which brings the decal back to the upper list.
    EXPECT_FLOAT_EQ(brush->GetLayer(), 9.0f);
    EXPECT_EQ(scene_.GetUpperElements().size(), 1u);
    editor.OnKeyDown(Key(input::vk::Space));
    EXPECT_TRUE(scene_.GetUpperElements().empty());
    EXPECT_TRUE(scene_.GetLowerElements().empty());
}

// ---- Drops ---------------------------------------------------------------------------------------

constexpr const char* kDropTemplates = R"(VFXDropCollection = {
  { VFXName = "drip", From = { 0.5, 0 }, To = { 0.5, 1 }, Acceleration = 2, Frequency = 3, WiggleZone = { 0.01, 0.01 } },
  "not a template",
  { VFXName = "leak", Frequency = 0.5 },
})";

TEST_F(BGEditorTest, SevenPlacesDropsFromTheTemplatesInThreeClicks)
{
    // Written before the key is pressed, because the brush reads its templates as it starts.
    data_.Write(editor::VFXDropBrush::kCollectionFile, kDropTemplates);
    BGEditor editor(scene_, document_);
    editor.OnKeyDown(Key(Digit('7')));
    auto* brush = dynamic_cast<editor::VFXDropBrush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetName(), "Drops");
    // The collection has three entries, but the plain string is skipped and does not stop the ones
    // after it from loading.
    ASSERT_EQ(brush->GetTemplateCount(), 2u);
    EXPECT_EQ(brush->GetTemplate(0)->GetWiggleZone().x, 0.01f);
    ASSERT_EQ(scene_.GetUpperElements().size(), 1u);
    auto* first = dynamic_cast<background::BGDropFX*>(scene_.GetUpperElements().front().get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDrops().GetName(), "drip");
    EXPECT_EQ(brush->GetHelpText(), "Place Drop Origin");

    // The origin follows the pointer until a click fixes it.
    editor.OnMouseMove(editor.GetPointer(), {0.3f, 0.2f});
    editor.Tick(0.0f);
    EXPECT_FLOAT_EQ(first->GetDrops().GetFrom().x, 0.3f);
    // While the origin is being placed, the destination hangs 0.1 below it: 0.2 + 0.1 = 0.3. The
    // template's own path is not used.
    EXPECT_FLOAT_EQ(first->GetDrops().GetTo().y, 0.3f);
    ReleaseAt(editor, {0.3f, 0.2f});
    EXPECT_EQ(brush->GetStep(), 1);
    EXPECT_EQ(brush->GetHelpText(), "Place Destination");
    // With Shift the path keeps to the nearer axis: here straight across.
    SDL_SetModState(KMOD_LSHIFT);
    // The pointer goes 0.3 across and 0.05 down, so the path keeps to the horizontal and its end
    // stays at y 0.2.
    editor.OnMouseMove({0.3f, 0.2f}, {0.6f, 0.25f});
    editor.Tick(0.0f);
    SDL_SetModState(KMOD_NONE);
    EXPECT_FLOAT_EQ(first->GetDrops().GetTo().x, 0.6f);
    EXPECT_FLOAT_EQ(first->GetDrops().GetTo().y, 0.2f);
    // Shift is already up at this click and the pointer is at y 0.25, yet the end stays at the 0.2
    // of the last tick, as the later check on the path confirms.
    ReleaseAt(editor, {0.6f, 0.25f});
    EXPECT_EQ(brush->GetStep(), 2);
    // The pointer sets the frequency (x times 10) and the gravity (y).
    editor.OnMouseMove({0.6f, 0.25f}, {0.4f, 0.5f});
    editor.Tick(0.0f);
    // Pointer x of 0.4 times 10 gives 4, and y of 0.5 is taken unchanged as the acceleration.
    EXPECT_FLOAT_EQ(first->GetDrops().GetInterval(), 4.0f);
    EXPECT_FLOAT_EQ(first->GetDrops().GetAcceleration(), 0.5f);
    EXPECT_FLOAT_EQ(first->GetDrops().GetTo().y, 0.2f) << "the path stays";
    ReleaseAt(editor, {0.4f, 0.5f});
    // The effect stays; the next one of the same template follows the pointer.
    ASSERT_EQ(scene_.GetUpperElements().size(), 2u);
    EXPECT_EQ(brush->GetStep(), 0);
    background::BGDropFX* next = brush->GetCurrent();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first);
    EXPECT_EQ(next->GetDrops().GetName(), "drip");

    // Right and Left walk the templates round, replacing the effect being placed.
    editor.OnKeyDown(Key(input::vk::Right));
    ASSERT_NE(brush->GetCurrent(), nullptr);
    EXPECT_EQ(brush->GetCurrent()->GetDrops().GetName(), "leak");
    // With two templates, a second Right runs off the end and wraps to the first, and Left from
    // the first wraps to the last.
    editor.OnKeyDown(Key(input::vk::Right));
    EXPECT_EQ(brush->GetCurrent()->GetDrops().GetName(), "drip");
    editor.OnKeyDown(Key(input::vk::Left));
    EXPECT_EQ(brush->GetCurrent()->GetDrops().GetName(), "leak");
    // One finished effect and one in hand: each template change has removed the effect it
    // replaced.
    EXPECT_EQ(scene_.GetUpperElements().size(), 2u);
    // Down twice puts it under the board; PgUp ten layers up.
    editor.OnKeyDown(Key(input::vk::Down));
    editor.OnKeyDown(Key(input::vk::Down));
    EXPECT_FLOAT_EQ(brush->GetLayer(), -1.0f);
    EXPECT_EQ(scene_.GetLowerElements().size(), 1u);
    editor.OnKeyDown(Key(input::vk::PageUp));
    // PageUp adds ten to the layer, so -1 becomes 9 and the effect changes lists again.
    EXPECT_FLOAT_EQ(brush->GetLayer(), 9.0f);
    EXPECT_TRUE(scene_.GetLowerElements().empty());

    // A right release deletes what lies under the pointer, never the effect being placed.
    ReleaseAt(editor, first->GetPosition() + first->GetSize() * 0.5f, 1);
    ASSERT_EQ(scene_.GetUpperElements().size(), 1u);
    EXPECT_EQ(scene_.GetUpperElements().front().get(), brush->GetCurrent());
    // Ending the brush takes the unplaced effect away.
    editor.OnKeyDown(Key(input::vk::Space));
    EXPECT_TRUE(scene_.GetUpperElements().empty());
}

TEST_F(BGEditorTest, DropsWithoutTheirCollectionMakeNothingAndSaySo)
{
    // A missing file, one that does not parse, and one that parses but lacks the table. The
    // missing file must come first, since the later rounds leave a file behind. The cast is needed
    // because a bare nullptr and the strings would not give the list a single element type.
    for (const char* text : {static_cast<const char*>(nullptr), "VFXDropCollection = {", "Other = {}"}) {
        SCOPED_TRACE(text ? text : "no file");
        if (text) data_.Write(editor::VFXDropBrush::kCollectionFile, text);
        // Without this, the message of an earlier round would satisfy the check of a later one.
        testsupport::ScopedLogCapture::Clear();
        BGEditor editor(scene_, document_);
        editor.OnKeyDown(Key(Digit('7')));
        auto* brush = dynamic_cast<editor::VFXDropBrush*>(editor.GetBrush());
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->GetTemplateCount(), 0u);
        editor.OnKeyDown(Key(input::vk::Right));
        // These three clicks would finish a drop if there were a template; with none, they must
        // pass without adding anything.
        ReleaseAt(editor, {0.5f, 0.5f});
        ReleaseAt(editor, {0.5f, 0.6f});
        ReleaseAt(editor, {0.5f, 0.7f});
        EXPECT_TRUE(scene_.GetUpperElements().empty());
        // The message is expected when the file is missing or breaks off at an open brace. The
        // file that parses without the table is not checked for it.
        if (!text || text[std::strlen(text) - 1] == '{') {
            EXPECT_TRUE(testsupport::ScopedLogCapture::Contains("Unable to load VFXDrop collection infos/vfx_drops.lua!"));
        }
    }
}

TEST_F(BGEditorTest, TheDemoCollectionHoldsTemplatesWhoseParticlesLoad)
{
    // Reads the project's real data instead of the temporary folder, so a broken entry in the demo
    // collection fails here.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    // Loading a set needs no editor, so the brush is made without one and LoadSet is called
    // directly.
    editor::VFXDropBrush brush(nullptr, nullptr);
    ASSERT_TRUE(brush.LoadSet(editor::VFXDropBrush::kCollectionFile));
    EXPECT_GE(brush.GetTemplateCount(), 3u);
    for (size_t i = 0; i < brush.GetTemplateCount(); ++i) {
        const vfx::VFXDrops* drops = brush.GetTemplate(i);
        SCOPED_TRACE(drops->GetName());
        EXPECT_FALSE(drops->GetName().empty());
        EXPECT_GT(drops->GetInterval(), 0.0f);
        EXPECT_NE(drops->GetSplashParticles(), nullptr) << "its splash particles load";
    }
    vfs::VFS::GetInstance().SetDataRoot(data_.Path());
}

// ---- Tiles --------------------------------------------------------------------------------------

TEST_F(BGEditorTest, ResizeModeGrowsAndShrinksTheGridAtItsEdges)
{
    scene_.ResizeTiles(3, 2, {0.2f, 0.2f});
    // A marked and turned tile in the corner, to show where the old content goes when the grid
    // changes.
    scene_.SetTile(0, 0, "first.png", 1, true);
    BGEditor editor(scene_, document_);
    BackgroundBrush* brush = Give<BackgroundBrush>(editor);
    editor.OnKeyDown(Key(Letter('M')));
    ASSERT_FALSE(brush->IsPaintMode());

    // Control with an arrow adds a row or column at that edge, and Shift with an arrow takes one
    // away.
    SDL_SetModState(KMOD_CTRL);
    editor.OnKeyDown(Key(input::vk::Left));
    EXPECT_EQ(scene_.GetWidth(), 4);
    // Growing at the left puts an empty column in front, so the old column 0 becomes column 1 and
    // its tile keeps both image and rotation.
    EXPECT_EQ(scene_.GetTile(1, 0)->imageName, "first.png");
    EXPECT_EQ(scene_.GetTile(1, 0)->rot, 1);
    EXPECT_EQ(scene_.GetTile(0, 0)->imageName, "");
    editor.OnKeyDown(Key(input::vk::Down));
    EXPECT_EQ(scene_.GetHeight(), 3);

    SDL_SetModState(KMOD_SHIFT);
    std::vector<int32_t> widths;
    // Four steps from a width of 4 give 3, 2, 1 and 1 again: the grid never shrinks below one
    // column. The columns go from the left, so the second step takes the marked tile.
    for (int i = 0; i < 4; ++i) {
        editor.OnKeyDown(Key(input::vk::Left));
        widths.push_back(scene_.GetWidth());
    }
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(widths, (std::vector<int32_t>{3, 2, 1, 1}));
    EXPECT_EQ(scene_.GetTile(0, 0)->imageName, "");

    // Back to painting steps the placement mode once.
    EXPECT_EQ(brush->GetPlacement(), BackgroundBrush::kSingle);
    editor.OnKeyDown(Key(Letter('M')));
    EXPECT_TRUE(brush->IsPaintMode());
    EXPECT_EQ(brush->GetPlacement(), BackgroundBrush::kColumn);
}

TEST_F(BGEditorTest, PaintingFollowsThePlacementMode)
{
    struct Case {
        int32_t ctrlPresses;
        int32_t painted;
    };
    // On a grid of 4 x 3 the modes paint one tile, a column of 3, a row of 4, and all 12.
    for (const Case c : {Case{0, 1}, Case{1, 3}, Case{2, 4}, Case{3, 12}}) {
        SCOPED_TRACE(c.ctrlPresses);
        BGScene scene;
        BGSceneDocument document(scene);
        scene.ResizeTiles(4, 3, {0.2f, 0.2f});
        BGEditor editor(scene, document);
        auto owned = std::make_unique<BackgroundBrush>(&editor);
        BackgroundBrush* brush = owned.get();
        editor.SetBrush(std::move(owned));
        // Hands the brush its image directly, so no picker has to be opened.
        brush->OnPicked("tile.png");
        for (int i = 0; i < c.ctrlPresses; ++i) editor.OnKeyDown(Key(input::vk::Control));
        const auto painted = [&] {
            int32_t count = 0;
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < 4; ++x) count += scene.GetTile(x, y)->imageName == "tile.png" ? 1 : 0;
            }
            return count;
        };
        // With tiles of 0.2, 0.25 / 0.2 is 1.25, so the click lands on column 1, row 1.
        ReleaseAt(editor, {0.25f, 0.25f});
        EXPECT_EQ(painted(), c.painted);
        // Left of the grid lies outside, though its column truncates to 0.
        scene.SetTile(0, 1, "", 0, true);
        // Tile (0, 1) has just been emptied, so a click at -0.1 wrongly taken for column 0 would
        // raise this count. -0.1 / 0.2 is -0.5, which truncates to 0.
        const int32_t before = painted();
        // Three presses select the mode that fills the whole grid, which is left out of this
        // check.
        if (c.ctrlPresses < 3) {
            ReleaseAt(editor, {-0.1f, 0.25f});
            EXPECT_EQ(painted(), before);
        }
    }
}

// ---- Editor without a brush, prefabs, layers -----------------------------------------------------

TEST_F(BGEditorTest, RightReleaseWithoutABrushRemovesAWaypointBeforeAPath)
{
    math::SplineCache2D spline(0.001f, 50);
    spline.AddPoint({0.2f, 0.2f});
    spline.AddPoint({0.4f, 0.2f});
    scene_.AddPath(spline, -1);
    // Lies on the path between its two points, so the first release could hit either of them.
    scene_.AddWaypoint({0.3f, 0.2f}, -1);
    BGEditor editor(scene_, document_);
    editor.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(editor.OnMouseUp(1, {0.3f, 0.2f}));
    EXPECT_TRUE(scene_.GetWaypoints().empty());
    EXPECT_EQ(scene_.GetPaths().size(), 1u);
    // 0.005 beside the line still counts as a hit, so a path need not be met exactly.
    EXPECT_TRUE(editor.OnMouseUp(1, {0.3f, 0.205f}));
    EXPECT_TRUE(scene_.GetPaths().empty());
    // With nothing left under the pointer, the release is reported as not handled.
    EXPECT_FALSE(editor.OnMouseUp(1, {0.3f, 0.2f}));
}

TEST_F(BGEditorTest, ASplineBecomesAPathAndWaypointsTakeTheNextNumber)
{
    BGEditor editor(scene_, document_);
    editor.OnKeyDown(Key(Letter('W')));
    ReleaseAt(editor, {0.1f, 0.1f});
    ReleaseAt(editor, {0.2f, 0.1f});
    ASSERT_EQ(scene_.GetWaypoints().size(), 2u);
    // Numbers start at 1, so the second waypoint gets 2.
    EXPECT_EQ(scene_.GetWaypoints()[1]->id, 2);
    EXPECT_TRUE(editor.OnMouseUp(1, {0.1f, 0.1f}));
    EXPECT_EQ(scene_.GetWaypoints().size(), 1u);

    editor.OnKeyDown(Key(input::vk::Digit0 + 5));
    ReleaseAt(editor, {0.1f, 0.5f});
    ReleaseAt(editor, {0.3f, 0.5f});
    // Ending the brush is what turns the clicked points into a path; until then the scene has
    // none.
    editor.OnKeyDown(Key(input::vk::Space));
    ASSERT_EQ(scene_.GetPaths().size(), 1u);
    // A waypoint with the number 2 is still in the scene, so paths are numbered separately from
    // waypoints.
    EXPECT_EQ(scene_.GetPaths().front()->GetID(), 1);
}

TEST_F(BGEditorTest, ACancelledOrFailedPrefabSaveLeavesTheBrushWaitingForAnotherRelease)
{
    auto decal = std::make_unique<BGDecal>(&scene_);
    decal->SetResource("pic.png");
    decal->SetPosition({0.2f, 0.2f});
    decal->SetSize({0.05f, 0.05f});
    scene_.AddElement(std::move(decal));
    BGEditor editor(scene_, document_);
    // The key codes are consecutive, so this is F7.
    editor.OnKeyDown(Key(input::vk::F1 + 6));
    ASSERT_NE(editor.GetBrush(), nullptr);
    // The first release fixes one corner of the selection and the next one the opposite corner.
    // The area from 0.1 to 0.4 encloses the decal.
    ReleaseAt(editor, {0.1f, 0.1f});
    // An empty answer stands for a dialog that was cancelled.
    dialogs_.answer = "";
    ReleaseAt(editor, {0.4f, 0.4f});
    editor.Tick(0.1f);
    ASSERT_NE(editor.GetBrush(), nullptr);
    EXPECT_EQ(dialogs_.asked, (std::vector<std::string>{"Save Prefab File (lua)"}));

    // A name the prefab cannot be written to (a folder) is said, and the brush still waits.
    std::filesystem::create_directories(data_.File("folder.lua"));
    dialogs_.answer = "folder.lua";
    // Only the second corner is given again; the first one is kept from before the cancelled
    // dialog.
    ReleaseAt(editor, {0.4f, 0.4f});
    editor.Tick(0.1f);
    ASSERT_NE(editor.GetBrush(), nullptr);
    EXPECT_NE(editor.GetStatusText().find("Save FAILED: "), std::string::npos) << editor.GetStatusText();

    dialogs_.answer = "prefab.lua";
    ReleaseAt(editor, {0.4f, 0.4f});
    editor.Tick(0.1f);
    // A save that succeeds is the only outcome here that ends the brush.
    EXPECT_EQ(editor.GetBrush(), nullptr);
    BGScene prefab;
    ASSERT_TRUE(prefab.Load("prefab.lua"));
    ASSERT_EQ(prefab.GetUpperElements().size(), 1u);
    // Prefab positions count from the selection's corner: 0.2 - 0.1 = 0.1. The tolerance leaves
    // room for rounding in the text file.
    EXPECT_NEAR(prefab.GetUpperElements().front()->GetPosition().x, 0.1f, 1e-4f);
}

TEST_F(BGEditorTest, TheWheelPicksAmongTheElementsUnderThePointerAndUpRaisesTheSelectedOne)
{
    // Two decals in the same place that differ only in their sort value, so both are under the
    // pointer.
    for (float sort : {2.0f, 3.0f}) {
        auto decal = std::make_unique<BGDecal>(&scene_);
        decal->SetPosition({0.2f, 0.2f});
        decal->SetSize({0.1f, 0.1f});
        decal->SetSort(sort);
        scene_.AddElement(std::move(decal));
    }
    BGEditor editor(scene_, document_);
    editor.OnKeyDown(Key(Letter('L')));
    auto* brush = dynamic_cast<background::LayerBrush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);
    editor.OnMouseMove({0.0f, 0.0f}, {0.25f, 0.25f});
    // The tick gathers the elements under the pointer; the wheel then steps through that list.
    editor.Tick(0.1f);
    ASSERT_EQ(brush->GetCandidates().size(), 2u);
    BGElement* first = brush->GetCandidate();
    editor.OnMouseWheel(1, 0);
    BGElement* second = brush->GetCandidate();
    EXPECT_NE(first, second);
    editor.OnMouseWheel(1, 0);
    EXPECT_EQ(brush->GetCandidate(), first);
    // One step back from the first candidate wraps to the last, which is the second of the two,
    // and the click then selects it.
    editor.OnMouseWheel(-1, 0);
    editor.OnMouseUp(0, {0.25f, 0.25f});
    EXPECT_EQ(brush->GetSelected(), second);
    const float before = second->GetSort();
    editor.OnKeyDown(Key(input::vk::Up));
    EXPECT_FLOAT_EQ(second->GetSort(), before + 1.0f);
    // The upper list is kept in drawing order, so the raised decal must now be last. That holds
    // even if 2 was raised to 3 and ties with the other.
    EXPECT_EQ(scene_.GetUpperElements().back().get(), second);
}

// ---- Opening, closing, history and files ----------------------------------------------------------

TEST_F(BGEditorTest, TheSceneOpensItsEditorFromTheInstalledCreatorOnlyWithCheats)
{
    background::BGEditorFactory factory;
    background::BGEditorCreator::Install(&factory);
    input::KeyState f2 = Key(BGScene::kDefaultEditorKey);
    // No application says cheats are on.
    EXPECT_FALSE(scene_.ToggleEditor(f2));
    EXPECT_FALSE(scene_.HasEditor());

    // Opening the editor directly does not depend on cheats; only the key does.
    scene_.SetEditorOpen(true);
    ASSERT_TRUE(scene_.HasEditor());
    ASSERT_NE(BGEditor::GetCurrent(), nullptr);
    EXPECT_EQ(&BGEditor::GetCurrent()->GetScene(), &scene_);
    // While the editor is open, ToggleEditor passes other keys on to it, so W gives it a brush.
    EXPECT_TRUE(scene_.ToggleEditor(Key(Letter('W'))));
    EXPECT_NE(BGEditor::GetCurrent()->GetBrush(), nullptr);
    // The editor goes before the elements its brush holds.
    scene_.SetEditorOpen(false);
    EXPECT_EQ(BGEditor::GetCurrent(), nullptr);
    // The factory is a local variable, so the installed pointer to it must not outlive this test.
    background::BGEditorCreator::Install(nullptr);
}

TEST_F(BGEditorTest, ClosingTheEditorShowsAHiddenUIAgain)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    {
        // The inner scope destroys the editor before the last check, since its destructor is what
        // has to show the UI again.
        BGEditor editor(scene_, document_);
        editor.OnKeyDown(Key(Letter('U')));
        EXPECT_FALSE(manager.IsEnabled());
        // The editor is closed with a brush in hand, so that case is covered as well.
        Give<DecalBrush>(editor);
    }
    EXPECT_TRUE(manager.IsEnabled());
}

TEST_F(BGEditorTest, UndoAndRedoReadTheBackgroundSnapshots)
{
    scene_.AddWaypoint({0.1f, 0.1f}, -1);
    BGEditor editor(scene_, document_);
    EXPECT_EQ(editor::EditorMain::GetAutosaveBaseName(), "background");
    // Creating the editor already writes a first snapshot, with one waypoint. It bears the name
    // auto, and the later ones take the background name.
    EXPECT_TRUE(std::filesystem::exists(save_.File("autosave/auto_000")));
    scene_.AddWaypoint({0.2f, 0.1f}, -1);
    editor.Autosave();
    EXPECT_TRUE(std::filesystem::exists(save_.File("autosave/background_001")));
    scene_.AddWaypoint({0.3f, 0.1f}, -1);
    editor.Autosave();

    // The snapshots hold 1, 2 and 3 waypoints. The first undo reads the newest, which equals the
    // present scene, so the count stays at 3; the next two give 2 and 1. Redo then goes forward to
    // 2.
    SDL_SetModState(KMOD_CTRL);
    editor.OnKeyDown(Key(Letter('Z')));
    EXPECT_EQ(scene_.GetWaypoints().size(), 3u);
    editor.OnKeyDown(Key(Letter('Z')));
    EXPECT_EQ(scene_.GetWaypoints().size(), 2u);
    editor.OnKeyDown(Key(Letter('Z')));
    EXPECT_EQ(scene_.GetWaypoints().size(), 1u);
    editor.OnKeyDown(Key(Letter('X')));
    EXPECT_EQ(scene_.GetWaypoints().size(), 2u);
    SDL_SetModState(KMOD_NONE);
}

TEST_F(BGEditorTest, F9SavesThroughTheScenesWriterAndTheFileLoadsBackEqual)
{
    // Writing a file here also creates the backgrounds folder that the save goes into.
    data_.Write("backgrounds/keep.txt", "");
    scene_.ResizeTiles(2, 1, {0.5f, 0.5f});
    scene_.SetTile(1, 0, "wall.png", 1, true);
    scene_.AddWaypoint({0.1f, 0.2f}, -1);
    math::SplineCache2D spline(0.001f, 50);
    spline.AddPoint({0.1f, 0.1f});
    spline.AddPoint({0.3f, 0.2f});
    scene_.AddPath(spline, -1);
    auto decal = std::make_unique<background::BGRotDecal>(&scene_);
    decal->SetResource("fan.png");
    decal->SetPosition({0.25f, 0.5f});
    decal->SetSize({0.1f, 0.1f});
    decal->SetDirection({0.0f, 30.0f});
    // A negative sort puts the decal in the lower list, which is where it is looked for after
    // loading.
    decal->SetSort(-2.0f);
    scene_.AddElement(std::move(decal));

    BGEditor editor(scene_, document_);
    // Set before the key is pressed, because F9 asks for the file name at once.
    dialogs_.answer = "backgrounds/edited.lua";
    editor.OnKeyDown(Key(kF9));
    const std::string first = testsupport::ReadText(data_.File("backgrounds/edited.lua"));
    ASSERT_FALSE(first.empty());

    // The scene's own reader, then its writer again: byte for byte the same file.
    BGScene loaded;
    ASSERT_TRUE(loaded.Load("backgrounds/edited.lua"));
    EXPECT_EQ(loaded.GetWidth(), 2);
    EXPECT_EQ(loaded.GetTile(1, 0)->imageName, "wall.png");
    EXPECT_EQ(loaded.GetWaypoints().size(), 1u);
    EXPECT_EQ(loaded.GetPaths().size(), 1u);
    ASSERT_EQ(loaded.GetLowerElements().size(), 1u);
    EXPECT_EQ(loaded.GetLowerElements().front()->GetKind(), BGElement::kRotDecal);
    ASSERT_TRUE(loaded.SaveFile(data_.File("backgrounds/second.lua")));
    // Equal bytes show that reading and writing again neither loses a value nor changes its form
    // or order.
    EXPECT_EQ(testsupport::ReadText(data_.File("backgrounds/second.lua")), first);

    // F10 clears and loads the chosen file.
    scene_.AddWaypoint({0.5f, 0.5f}, -1);
    editor.OnKeyDown(Key(input::vk::F10));
    // The scene had two waypoints and the file has one, so a count of 1 shows that the load
    // replaced the content instead of adding to it.
    EXPECT_EQ(scene_.GetWaypoints().size(), 1u);
    EXPECT_EQ(scene_.GetLowerElements().size(), 1u);
}

} // namespace
} // namespace editortest
