/*
 * Drives the cutscene video editor through key presses, mouse positions, brush picks and timeline
 * rows, and checks the objects, keyframes and files that come out. The fixture owns one Video;
 * opening its editor also creates the timeline, and both live only until the next toggle. Brush
 * changes asked for by a key or a pick are followed by TickEditor before the new brush is read,
 * and rows are read after a timeline Tick. Modifier keys and the keyboard are process-wide state,
 * so a test that sets them puts them back.
 */
#include "editor_fixture.h"

#include <cmath>

#include "core/file_io.h"
#include "cutscene/vid_keyframe_sequence.h"
#include "cutscene/video.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "editor/video_brushes.h"
#include "editor/video_editor.h"
#include "editor/video_timeline.h"

namespace editortest {
namespace {

using cutscene::VidKey;
using cutscene::VidObjBase;
using cutscene::Video;
using cutscene::VideoEditor;
using cutscene::VideoTimeline;

// Function keys have consecutive codes, so F1 plus 7 is F8.
constexpr int32_t kKeyF8 = input::vk::F1 + 7;
constexpr int32_t kKey1 = 49;

// A video with its editor open, and the editor panels in the test's data folder.
class VideoEditorTest : public EditorTest {
protected:
    // Both panel files are copied into the data folder here, so they are in place before a test
    // body can call Open().
    void SetUp() override
    {
        EditorTest::SetUp();
        // The maker is handed over by address and belongs to the fixture, which is why TearDown
        // installs nullptr before the fixture is destroyed.
        cutscene::VideoEditorCreator::Install(&maker_);
        cutscene::VidCreateObjectBrush::ForgetDefaultImagesForTests();
        for (const char* panel : {"editor_timeline.ui", "editor_videobj.ui"}) {
            Put("framework/" + std::string(panel), testsupport::ReadText(testsupport::SourceDir() + "/data/framework/" + panel));
        }
    }
    void TearDown() override
    {
        // The video goes first, while the maker is still installed and the base fixture is still
        // up; the rest is then undone in the reverse order of SetUp.
        video_.reset();
        cutscene::VideoEditorCreator::Install(nullptr);
        EditorTest::TearDown();
    }

    // Writes a file under the data folder and makes its parent folder first: "rooms/test_room.lua"
    // creates "rooms". The joined path contains at least the slash added here, so rfind finds one.
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    void Put(const std::string& name, const std::string& text)
    {
        const std::string path = data_.Path() + "/" + name;
        ASSERT_TRUE(util::CreateDirectory(path.substr(0, path.rfind('/'))));
        testsupport::WriteText(path, text);
    }

    // Reuses a video that the test has already loaded and makes an empty one otherwise. The call
    // toggles, so the editor must be closed beforehand: on an open editor it would drop the editor
    // instead.
    VideoEditor& Open()
    {
        if (!video_) video_ = std::make_unique<Video>();
        video_->ToggleEditor();
        VideoEditor* editor = cutscene::GetVideoEditor(video_.get());
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    // Usable only while the editor is open, because GetTimeline() is null once it has been toggled
    // off.
    VideoTimeline& Timeline() { return *dynamic_cast<VideoTimeline*>(video_->GetTimeline()); }

    // Picks a type in the object list of key 1; the host then hands over to the keyframe brush.
    VidObjBase* Create(VideoEditor& editor, const std::string& type)
    {
        editor.EditorKeyDown(kKey1);
        auto* brush = dynamic_cast<cutscene::VidCreateObjectBrush*>(editor.GetBrush());
        if (brush == nullptr) return nullptr;
        brush->OnPicked(type);
        // The target is read before the tick, since the tick replaces the create brush with the
        // keyframe brush.
        VidObjBase* made = brush->GetTarget();
        editor.TickEditor(0.0f);
        return made;
    }

    // Builds a sprite directly, without a brush. An empty frame list gives an object with no keys.
    // The pointer is passed to the video with AddObject and is not deleted here; tests use it only
    // until a Video::Tick removes an object marked as deleted.
    VidObjBase* AddKeyed(const std::string& name, std::initializer_list<int32_t> frames)
    {
        VidObjBase* object = VidObjBase::CreateFromName("sprite", video_.get());
        object->name = name;
        object->AssignFreeID();
        object->position = math::Vec2(0.5f, 0.5f);
        for (int32_t frame : frames) object->SetKey(frame);
        video_->AddObject(object);
        return object;
    }

    // Keeps the order of the object list, which is the drawing order, so comparing the result
    // checks the order as well as which objects exist.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const VidObjBase* object : video_->GetObjects()) names.push_back(object->name);
        return names;
    }

    // Declared before video_, so that it is destroyed after it.
    cutscene::VideoEditorMaker maker_;
    std::unique_ptr<Video> video_;
};

TEST_F(VideoEditorTest, TogglingMakesAndDropsEditorAndTimelineAndHidesThePanels)
{
    Open();
    ASSERT_NE(video_->GetTimeline(), nullptr);
    ui::UIWidget* strip = Timeline().GetTimelinePanel();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->IsVisible());
    // The exact length of the help text; editing that text means changing this number too.
    EXPECT_EQ(Timeline().GetHelpText().size(), 868u);
    EXPECT_EQ(editor::EditorMain::GetAutosaveBaseName(), "cutscene_auto");
    // The second toggle closes the editor. The strip pointer is still used below, because the
    // panel outlives the timeline that showed it.
    video_->ToggleEditor();
    EXPECT_EQ(video_->GetEditor(), nullptr);
    EXPECT_EQ(video_->GetTimeline(), nullptr);
    EXPECT_FALSE(strip->IsVisible());
    // The rows stay in the panel for the next editor, unbound.
    auto* row = dynamic_cast<cutscene::TimelineObjectWidget*>(strip->FindChild("TIMELINE_1"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->IsClickable());
    Open();
    // The same widget pointer shows that reopening binds the existing row again rather than making
    // another one.
    EXPECT_EQ(Timeline().GetRow(0), row);
}

// Checks the id choice with a gap in the numbering: ids 0 and 1 are taken, 0 is freed, and the
// third object must get 0 and not 2. The default name follows the id, so it becomes "sprite_000"
// again.
TEST_F(VideoEditorTest, CreatedObjectsTakeTheLowestFreeIdAndHandOverToTheKeyframeBrush)
{
    VideoEditor& editor = Open();
    VidObjBase* first = Create(editor, "sprite");
    ASSERT_NE(first, nullptr);
    auto* keyframe = dynamic_cast<cutscene::VidSetKeyframeBrush*>(editor.GetBrush());
    ASSERT_NE(keyframe, nullptr);
    EXPECT_EQ(keyframe->GetTarget(), first);
    EXPECT_TRUE(first->visible);
    VidObjBase* second = Create(editor, "sprite");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"sprite_000", "sprite_001"}));

    editor.SetBrush(nullptr);
    first->deleted = true;
    // Setting the flag only marks the object; the video drops it from its list during Tick, even
    // with a time step of zero. Until then its id still counts as taken.
    video_->Tick(0.0f, false);
    VidObjBase* third = Create(editor, "sprite");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->id, 0);
    EXPECT_EQ(third->name, "sprite_000");

    // An unknown type makes nothing; the create brush stays open.
    editor.EditorKeyDown(kKey1);
    auto* brush = dynamic_cast<cutscene::VidCreateObjectBrush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);
    brush->OnPicked("no_such_type");
    editor.TickEditor(0.0f);
    // The same pointer after a tick means that no hand-over took place. The two objects counted
    // next are "sprite_001" and the new "sprite_000".
    EXPECT_EQ(editor.GetBrush(), brush);
    EXPECT_EQ(video_->GetObjects().size(), 2u);
}

// The object starts without keys, so the single key at frame 12 must come from opening the brush
// and dropping it with Space. A count of 2 would mean that both steps had written one.
TEST_F(VideoEditorTest, DroppingTheKeyframeBrushLeavesOneKeyAtTheCurrentFrame)
{
    VideoEditor& editor = Open();
    VidObjBase* object = AddKeyed("plain", {});
    video_->SeekFrame(12);
    editor.OpenKeyframeBrush(object);
    editor.EditorKeyDown(input::vk::Space);
    EXPECT_EQ(editor.GetBrush(), nullptr);
    ASSERT_EQ(object->GetSequence().GetKeys().size(), 1u);
    EXPECT_EQ(object->GetSequence().GetKeys()[0]->frame, 12);
}

TEST_F(VideoEditorTest, RightClickDeletesTheObjectUnderThePointerEvenWithABrush)
{
    VideoEditor& editor = Open();
    VidObjBase* object = AddKeyed("target", {0});
    VidObjBase* other = AddKeyed("other", {0});
    // Moves the second object away from the centre, so that only "target" lies under the click at
    // (0.5, 0.5).
    other->position = math::Vec2(0.9f, 0.9f);
    video_->SetCurrentObject(object);
    editor.OpenKeyframeBrush(other);

    // Button 1 is the right button. Nothing lies at (0.1, 0.1), so the click must delete nothing
    // and leave the brush open.
    editor.EditorMouseUp(1, math::Vec2(0.1f, 0.1f));
    EXPECT_FALSE(object->deleted);
    EXPECT_NE(editor.GetBrush(), nullptr);

    // The brush works on "other", yet the click deletes "target", closes the brush and clears the
    // current object. The object stays readable until the Tick below removes it.
    editor.EditorMouseUp(1, math::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(object->deleted);
    EXPECT_EQ(editor.GetBrush(), nullptr);
    EXPECT_EQ(video_->GetCurrentObject(), nullptr);
    video_->Tick(0.0f, false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"other"}));
}

TEST_F(VideoEditorTest, ImportsTheSpriteLayersOfARoom)
{
    // Five layers, of which three become objects: the particle layer and the one with an empty
    // name are left out. The bracketed tag is cut from the object name, and for the door it also
    // supplies the image.
    Put("rooms/test_room.lua", R"(
Info = { Width = 1000, Height = 500 }
Layers = {
    { Name = "door[sprite:door_open.png]", X = 100, Y = 50, Width = 200, Height = 100 },
    { Name = "light[particle]", X = 10, Y = 10 },
    { Name = "wall", Image = "walls/wall.png", X = 0, Y = 0, Width = 1000, Height = 500 },
    { Name = "", X = 5 },
    { Name = "screen[Video]", X = 500, Y = 250 },
}
)");
    VideoEditor& editor = Open();
    AddKeyed("kept", {0});
    // The file dialog is replaced by this prepared answer, and the prompts it was asked are
    // collected in dialogs_.asked.
    dialogs_.answer = "rooms/test_room.lua";
    editor.EditorKeyDown(kKeyF8);
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    EXPECT_EQ(dialogs_.asked[0], "Load room file (.lua)");

    const auto& objects = video_->GetObjects();
    ASSERT_EQ(Names(), (std::vector<std::string>{"kept", "door", "wall", "screen"}));
    struct Case {
        size_t index;
        float x, y;
        const char* image;
        int32_t id;
    };
    // Positions are layer centres as fractions of the room size. Door: (100 + 200 / 2) / 1000 =
    // 0.2 and (50 + 100 / 2) / 500 = 0.2. The screen layer has no size, so its corner counts as
    // its centre: 500 / 1000 and 250 / 500. Image names lose their ".png". Ids start at 1 because
    // "kept" already holds 0.
    const Case cases[] = {
        {1, 0.2f, 0.2f, "door_open", 1},
        {2, 0.5f, 0.5f, "walls/wall", 2},
        {3, 0.5f, 0.5f, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(objects[c.index]->name);
        const VidObjBase* object = objects[c.index];
        EXPECT_NEAR(object->position.x, c.x, 1e-5f);
        EXPECT_NEAR(object->position.y, c.y, 1e-5f);
        ASSERT_NE(object->GetVisual(), nullptr);
        EXPECT_EQ(object->GetVisual()->GetImageName(), c.image);
        EXPECT_EQ(object->id, c.id);
        EXPECT_TRUE(object->visible);
        EXPECT_EQ(object->index, static_cast<int32_t>(c.index));
    }
}

// Tied to the demo room in the source data: adding, renaming or reordering its picture layers
// means updating the list below.
TEST_F(VideoEditorTest, TheDemoRoomImportsItsPictureLayers)
{
    Put("rooms/salon_front.lua", testsupport::ReadText(testsupport::SourceDir() + "/data/rooms/salon_front.lua"));
    VideoEditor& editor = Open();
    ASSERT_TRUE(editor.ImportRoomFile("rooms/salon_front.lua"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"door", "shelf", "table", "chair", "sofa", "sofa_table", "coffee"}));
    EXPECT_EQ(video_->GetObjects()[0]->GetVisual()->GetImageName(), "prop_sliding_door");
}

TEST_F(VideoEditorTest, RoomImportRefusesBrokenFilesAndPathsOutsideTheData)
{
    // The first file has unclosed tables, so Lua cannot parse it. The second parses but has no
    // layers and a useless room size; it is accepted further down and simply adds nothing.
    Put("rooms/broken.lua", "Layers = { { Name = 'door' ");
    Put("rooms/nolayers.lua", "Info = { Width = 0, Height = -3 }\n");
    VideoEditor& editor = Open();
    // This file exists and is well formed, so its refusal can only come from where it lies,
    // outside the data folder.
    const std::string outside = save_.Path() + "/room.lua";
    testsupport::WriteText(outside, "Layers = { { Name = 'door' } }\n");
    for (const std::string& path : {std::string("rooms/broken.lua"), std::string("../room.lua"), outside}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(editor.ImportRoomFile(path));
    }
    EXPECT_TRUE(capture_.Contains("\t Error importing video from room file rooms/broken.lua"));
    EXPECT_TRUE(editor.ImportRoomFile("rooms/nolayers.lua"));
    // A cancelled or too short answer asks nothing more.
    dialogs_.answer = "a.l";
    editor.EditorKeyDown(kKeyF8);
    // Covers everything above at once: neither the refused files, the accepted one without layers
    // nor the short dialog answer left an object behind.
    EXPECT_TRUE(video_->GetObjects().empty());
}

// Snapshot 0 is named with the base "auto" and snapshot 1 with "cutscene_auto". Undo therefore has
// to cross the change of name to get back to the empty video.
TEST_F(VideoEditorTest, UndoReachesTheSnapshotWrittenBeforeTheBaseNameChanged)
{
    VideoEditor& editor = Open();
    EXPECT_EQ(editor::EditorMain::SnapshotName(0), save_.Path() + "/autosave/auto_000");
    ASSERT_NE(Create(editor, "sprite"), nullptr);
    editor.EditorKeyDown(input::vk::Space);
    EXPECT_EQ(editor::EditorMain::SnapshotName(1), save_.Path() + "/autosave/cutscene_auto_001");
    ASSERT_EQ(video_->GetObjects().size(), 1u);
    // EditorKeyDown receives only the key, so Ctrl has to be set in SDL's modifier state. That
    // state is global and is cleared again straight after the undo presses.
    SDL_SetModState(KMOD_LCTRL);
    for (int i = 0; i < 3; ++i) editor.EditorKeyDown(Letter('Z'));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(editor::EditorMain::GetAutosaveIndex(), 0);
    EXPECT_TRUE(video_->GetObjects().empty());
}

TEST_F(VideoEditorTest, CloneWithShiftKeepsTheTargetsPlace)
{
    VideoEditor& editor = Open();
    VidObjBase* source = AddKeyed("source", {0, 30});
    source->GetSequence().GetKeys()[1]->pos = math::Vec2(0.8f, 0.1f);
    // The key was edited directly, so the sequence has to be rebuilt before anything relies on it.
    source->GetSequence().Rebuild();
    VidObjBase* target = AddKeyed("target", {5});

    // The plain round runs first and takes the key positions from the source; the Shift round must
    // put the target's own place into them instead. Exactly two keys in both rounds means that the
    // target's earlier keys are replaced, not merged.
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        editor.OpenKeyframeBrush(target);
        SDL_SetModState(shift ? KMOD_LSHIFT : KMOD_NONE);
        editor.EditorKeyDown(Letter('T'));
        // Shift is released before the tick opens the brush and before the pick, so the choice has
        // to be remembered from the moment T was pressed.
        SDL_SetModState(KMOD_NONE);
        editor.TickEditor(0.0f);
        auto* clone = dynamic_cast<cutscene::VidCloneTimelineBrush*>(editor.GetBrush());
        ASSERT_NE(clone, nullptr);
        // Where the target stands when the keys arrive.
        target->position = math::Vec2(0.25f, 0.75f);
        // Upper case on purpose: the object is called "source", so the lookup must ignore case.
        clone->OnPicked("SOURCE");
        const auto& keys = target->GetSequence().GetKeys();
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[1]->frame, 30);
        EXPECT_NEAR(keys[1]->pos.x, shift ? 0.25f : 0.8f, 1e-6f);
        EXPECT_NEAR(keys[1]->pos.y, shift ? 0.75f : 0.1f, 1e-6f);
        editor.TickEditor(0.0f);
        EXPECT_EQ(editor.GetBrush(), nullptr);
    }
}

TEST_F(VideoEditorTest, CtrlAndAMoveEveryKeyByThePointersWayAndStartAgainOnTheNextA)
{
    VideoEditor& editor = Open();
    VidObjBase* object = AddKeyed("mover", {0, 30});
    object->GetSequence().GetKeys()[0]->pos = math::Vec2(0.2f, 0.2f);
    object->GetSequence().GetKeys()[1]->pos = math::Vec2(0.4f, 0.4f);
    object->GetSequence().Rebuild();
    editor.OpenKeyframeBrush(object);
    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    // One frame of pointer movement: the move is delivered first, and the render then lets the
    // brush act on the new pointer and on the keys held down. This is why A goes to the Keyboard
    // object here and not through EditorKeyDown.
    const auto pointAt = [&](float x, float y) {
        editor.EditorMouseMove(editor.GetPointer(), math::Vec2(x, y));
        editor.RenderEditor(math::Vec2(0.0f, 0.0f), 1.0f);
    };
    SDL_SetModState(KMOD_LCTRL);
    keyboard.OnKeyDown(static_cast<uint32_t>(Letter('A')));
    // The first frame with A held only sets the starting point; the next one moves the keys by
    // (0.1, 0).
    pointAt(0.5f, 0.5f);
    pointAt(0.6f, 0.5f);
    keyboard.OnKeyUp(static_cast<uint32_t>(Letter('A')));
    // A frame with A up ends the first move. The next press then starts afresh at (0.6, 0.5), and
    // going to (0.6, 0.6) adds (0, 0.1).
    pointAt(0.6f, 0.5f);
    keyboard.OnKeyDown(static_cast<uint32_t>(Letter('A')));
    pointAt(0.6f, 0.5f);
    pointAt(0.6f, 0.6f);
    keyboard.OnKeyUp(static_cast<uint32_t>(Letter('A')));
    SDL_SetModState(KMOD_NONE);
    // The keyboard is a singleton, so its state would otherwise carry over into later tests.
    keyboard.ResetForTests();
    const auto& keys = object->GetSequence().GetKeys();
    // Both moves together give (0.1, 0.1): the key at 0.2 ends at 0.3 and the one at 0.4 ends at
    // 0.5. The object itself ends at the pointer, (0.6, 0.6).
    EXPECT_NEAR(keys[0]->pos.x, 0.3f, 1e-5f);
    EXPECT_NEAR(keys[0]->pos.y, 0.3f, 1e-5f);
    EXPECT_NEAR(keys[1]->pos.x, 0.5f, 1e-5f);
    EXPECT_NEAR(keys[1]->pos.y, 0.5f, 1e-5f);
    EXPECT_NEAR(object->position.x, 0.6f, 1e-5f);
    EXPECT_NEAR(object->position.y, 0.6f, 1e-5f);
}

TEST_F(VideoEditorTest, TheColourBrushTintsKeysAndHandsBackToTheKeyframeBrush)
{
    VideoEditor& editor = Open();
    VidObjBase* object = AddKeyed("tinted", {0});
    // The keys give the tint: every snapshot places the objects again.
    object->GetSequence().GetKeys()[0]->color = math::Vec4(1.0f, 0.0f, 0.0f, 0.5f);
    object->GetSequence().Rebuild();
    editor.OpenKeyframeBrush(object);
    editor.EditorKeyDown(Letter('C'));
    editor.TickEditor(0.0f);
    auto* colour = dynamic_cast<cutscene::VidSetColorBrush*>(editor.GetBrush());
    ASSERT_NE(colour, nullptr);
    EXPECT_NEAR(colour->GetColor().x, 1.0f, 1e-3f);
    EXPECT_NEAR(colour->GetColor().y, 0.0f, 1e-3f);
    // The tolerance is one step of an 8-bit channel, as 0.5 * 255 = 127.5 has no exact byte value.
    EXPECT_NEAR(colour->GetColor().w, 0.5f, 1.0f / 255.0f);

    colour->OnColorChanged(0.0f, 1.0f, 0.0f, 1.0f);
    // Opaque green, with alpha in the top byte. The change shows on the object at once, before a
    // colour is finally picked.
    EXPECT_EQ(object->colour, 0xFF00FF00u);
    // On the key's frame the key takes the colour; elsewhere a new key is written.
    colour->OnColorPicked(0.0f, 0.0f, 1.0f, 1.0f);
    const VidKey& key = *object->GetSequence().GetKeys()[0];
    EXPECT_FLOAT_EQ(key.color.z, 1.0f);
    EXPECT_FLOAT_EQ(key.color.x, 0.0f);
    EXPECT_EQ(object->GetSequence().GetKeys().size(), 1u);
    editor.TickEditor(0.0f);
    auto* keyframe = dynamic_cast<cutscene::VidSetKeyframeBrush*>(editor.GetBrush());
    ASSERT_NE(keyframe, nullptr);
    EXPECT_EQ(keyframe->GetTarget(), object);

    // The object has no key at frame 20, so this pick must add a second one, unlike the pick at
    // frame 0, which reused the existing key.
    video_->SeekFrame(20);
    editor.EditorKeyDown(Letter('C'));
    editor.TickEditor(0.0f);
    colour = dynamic_cast<cutscene::VidSetColorBrush*>(editor.GetBrush());
    ASSERT_NE(colour, nullptr);
    colour->OnColorPicked(1.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_EQ(object->GetSequence().GetKeys().size(), 2u);
    EXPECT_EQ(object->GetSequence().GetKeys()[1]->frame, 20);
}

TEST_F(VideoEditorTest, ALeftClickPicksOnlyEnabledObjectsAndXTogglesTheRowUnderThePointer)
{
    VideoEditor& editor = Open();
    VidObjBase* object = AddKeyed("pickme", {0});
    VideoTimeline& timeline = Timeline();
    timeline.Tick(0.0f);
    cutscene::TimelineObjectWidget* row = timeline.GetRow(0);
    ASSERT_NE(row, nullptr);
    // The middle of the row, so that the point is well inside its edges.
    const math::Vec2 onRow = row->GetScreenPosition() + row->GetSize() * 0.5f;

    // Each call with the pointer on the row flips the enabled flag. While it is off, the row turns
    // dark grey and a left click on the object opens no brush.
    timeline.HandleInput(onRow);
    EXPECT_FALSE(object->enabled);
    EXPECT_EQ(row->GetRowColour(), 0xFF323232u);
    editor.EditorMouseUp(0, math::Vec2(0.5f, 0.5f));
    EXPECT_EQ(editor.GetBrush(), nullptr);

    timeline.HandleInput(onRow);
    EXPECT_TRUE(object->enabled);
    editor.EditorMouseUp(0, math::Vec2(0.5f, 0.5f));
    auto* keyframe = dynamic_cast<cutscene::VidSetKeyframeBrush*>(editor.GetBrush());
    ASSERT_NE(keyframe, nullptr);
    EXPECT_EQ(keyframe->GetTarget(), object);
    // The current object and the row's highlight colour are checked after a render with the
    // keyframe brush open.
    editor.RenderEditor(math::Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(video_->GetCurrentObject(), object);
    EXPECT_EQ(row->GetRowColour(), 0xFF96FF96u);
}

// ---- Timeline --------------------------------------------------------------------------------

// The strip position of a frame in a row, in the middle of its cell.
math::Vec2 FramePoint(const cutscene::TimelineObjectWidget& row, const VideoTimeline& timeline, int32_t frame)
{
    // Frames run at 30 per second, and the extra half frame aims at the middle of the cell. With
    // the strip starting at 0 and showing 3 s, frame 45 gives 45.5 / 30 / 3, about 0.506 of the
    // row's width.
    const float fraction = ((static_cast<float>(frame) + 0.5f) / 30.0f - timeline.GetStartTime()) / timeline.GetVisibleLength();
    return math::Vec2(row.GetScreenPosition().x + fraction * row.GetSize().x, row.GetScreenPosition().y + 0.5f * row.GetSize().y);
}

TEST_F(VideoEditorTest, DraggingAKeyOntoAnotherKeysFrameLeavesItWhereItWas)
{
    Open();
    VidObjBase* object = AddKeyed("walker", {0, 30});
    VideoTimeline& timeline = Timeline();
    timeline.Tick(0.0f);
    cutscene::TimelineObjectWidget* row = timeline.GetRow(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetObject(), object);
    // Points at the key object itself and not at its place in the list, so it can be followed
    // while its frame changes.
    const VidKey* first = object->GetSequence().GetKeys()[0].get();

    struct Case {
        int32_t to;
        int32_t expected;
    };
    // The refused drop comes first: frame 30 is taken, so the key must stay at 0. The second round
    // then starts from 0 again and moves to the free frame 15.
    for (const Case c : {Case{30, 0}, Case{15, 15}}) {
        SCOPED_TRACE(c.to);
        const int32_t from = first->frame;
        // Shift matters only for the press that takes hold of the key; the release below works
        // without it. The press also moves the video to the key's frame.
        SDL_SetModState(KMOD_LSHIFT);
        EXPECT_TRUE(row->OnMousePress(FramePoint(*row, timeline, from), 0));
        SDL_SetModState(KMOD_NONE);
        EXPECT_EQ(row->GetDraggedKey(), first);
        EXPECT_TRUE(timeline.IsDragging());
        EXPECT_EQ(video_->GetCurrentFrame(), from);
        EXPECT_TRUE(row->OnMouseUp(FramePoint(*row, timeline, c.to), 0));
        EXPECT_FALSE(timeline.IsDragging());
        EXPECT_EQ(first->frame, c.expected);
        // Neither drop may swallow the other key or leave a copy behind.
        ASSERT_EQ(object->GetSequence().GetKeys().size(), 2u);
    }
    EXPECT_EQ(object->GetSequence().GetKeys()[0]->frame, 15);
    EXPECT_EQ(object->GetSequence().GetKeys()[1]->frame, 30);
}

TEST_F(VideoEditorTest, RowClicksDeleteKeysAndObjectsAndOpenTheKeyframeBrush)
{
    VideoEditor& editor = Open();
    VidObjBase* object = AddKeyed("row", {0, 45});
    VideoTimeline& timeline = Timeline();
    timeline.Tick(0.0f);
    cutscene::TimelineObjectWidget* row = timeline.GetRow(0);
    ASSERT_NE(row, nullptr);

    // A key at frame 45 sits in the middle of a 3 s strip.
    EXPECT_NEAR(FramePoint(*row, timeline, 45).x, row->GetScreenPosition().x + row->GetSize().x * (0.5f + 1.0f / 180.0f), 1e-5f);
    // A release with no drag before it counts as a click: it seeks to frame 45 and opens the
    // keyframe brush.
    EXPECT_TRUE(row->OnMouseUp(FramePoint(*row, timeline, 45), 0));
    EXPECT_EQ(video_->GetCurrentFrame(), 45);
    EXPECT_NE(dynamic_cast<cutscene::VidSetKeyframeBrush*>(editor.GetBrush()), nullptr);
    EXPECT_EQ(editor.GetPendingBrush(), VideoEditor::kPendingKeyframe);

    // The right button removes the key under the pointer. On a cell without a key, as at frame 20,
    // it reports false and changes nothing.
    EXPECT_TRUE(row->OnMouseUp(FramePoint(*row, timeline, 45), 1));
    EXPECT_EQ(object->GetSequence().GetKeys().size(), 1u);
    EXPECT_FALSE(row->OnMouseUp(FramePoint(*row, timeline, 20), 1));

    // Ctrl and the right button delete the object, only without a brush.
    SDL_SetModState(KMOD_LCTRL);
    // Refused because the keyframe brush from the click above is still open; the same click works
    // once the brush is gone.
    EXPECT_FALSE(row->OnMouseUp(FramePoint(*row, timeline, 20), 1));
    editor.SetBrush(nullptr);
    EXPECT_TRUE(row->OnMouseUp(FramePoint(*row, timeline, 20), 1));
    SDL_SetModState(KMOD_NONE);
    EXPECT_TRUE(object->deleted);
    // The row lets go of the object at once, without waiting for a timeline Tick.
    EXPECT_EQ(row->GetObject(), nullptr);
}

TEST_F(VideoEditorTest, TimelineKeysScrollSeekAndReorder)
{
    Open();
    for (int i = 0; i < 10; ++i) AddKeyed("o" + std::to_string(i), {i * 10});
    VideoTimeline& timeline = Timeline();
    timeline.Tick(0.0f);
    for (int i = 0; i < 6; ++i) timeline.OnKeyDown(input::vk::Home);
    // Ten objects on four rows leave 6 as the last first row, so another Home changes nothing. Row
    // 3 then shows object 6 + 3 = 9.
    EXPECT_EQ(timeline.GetFirstRow(), 6);
    timeline.OnKeyDown(input::vk::Home);
    EXPECT_EQ(timeline.GetFirstRow(), 6);
    EXPECT_EQ(timeline.GetRow(3)->GetObject()->name, "o9");

    for (int i = 0; i < 60; ++i) timeline.OnKeyDown(Letter('P'));
    // Scrolling stops at 57 s, where the 3 s strip ends at 60 s. The same number of presses back
    // ends at 0.
    EXPECT_FLOAT_EQ(timeline.GetStartTime(), 57.0f);
    for (int i = 0; i < 60; ++i) timeline.OnKeyDown(Letter('O'));
    EXPECT_FLOAT_EQ(timeline.GetStartTime(), 0.0f);

    // Page Down and Up jump between the current object's keys.
    video_->SetCurrentObject(video_->GetObjects()[5]);
    // Gives "o5" a second key, so it has keys at 50 and 80 to jump between. The video is still at
    // frame 0, so the first Page Down lands on 50.
    video_->GetObjects()[5]->SetKey(80);
    timeline.OnKeyDown(input::vk::PageDown);
    EXPECT_EQ(video_->GetCurrentFrame(), 50);
    timeline.OnKeyDown(input::vk::PageDown);
    EXPECT_EQ(video_->GetCurrentFrame(), 80);
    timeline.OnKeyDown(input::vk::PageUp);
    EXPECT_EQ(video_->GetCurrentFrame(), 50);

    // Keypad plus and minus move the current object in the drawing order.
    timeline.OnKeyDown(input::vk::Add);
    // Plus moves the object towards the front of the list, from place 5 to 4. The two minus
    // presses bring it to 5 and then to 6, behind "o6".
    EXPECT_EQ(Names()[4], "o5");
    timeline.OnKeyDown(input::vk::Subtract);
    timeline.OnKeyDown(input::vk::Subtract);
    EXPECT_EQ(Names(), (std::vector<std::string>{"o0", "o1", "o2", "o3", "o4", "o6", "o5", "o7", "o8", "o9"}));
}

TEST_F(VideoEditorTest, TimelineFKeysOnlyWithoutABrushAndSOpensTheKeyframeBrush)
{
    VideoEditor& editor = Open();
    VidObjBase* object = AddKeyed("keyed", {0});
    video_->SetCurrentObject(object);
    video_->SeekFrame(9);
    VideoTimeline& timeline = Timeline();
    // Counted as a baseline, so the check at the end does not depend on how many snapshots opening
    // the editor wrote.
    const int32_t snapshots = editor::EditorMain::GetAutosaveCount();
    timeline.OnKeyDown(Letter('S'));
    ASSERT_NE(dynamic_cast<cutscene::VidSetKeyframeBrush*>(editor.GetBrush()), nullptr);
    // S has opened the keyframe brush, so F must be ignored and the key count stays at 1.
    timeline.OnKeyDown(Letter('F'));
    EXPECT_EQ(object->GetSequence().GetKeys().size(), 1u);
    editor.SetBrush(nullptr);
    timeline.OnKeyDown(Letter('F'));
    ASSERT_EQ(object->GetSequence().GetKeys().size(), 2u);
    EXPECT_EQ(object->GetSequence().GetKeys()[1]->frame, 9);
    // One snapshot for the whole sequence: the ignored F must not write one either.
    EXPECT_EQ(editor::EditorMain::GetAutosaveCount(), snapshots + 1);
}

TEST_F(VideoEditorTest, EasingKeysAndEntriesEditTheKeyAtTheCurrentFrame)
{
    Open();
    VidObjBase* object = AddKeyed("eased", {0, 30});
    video_->SetCurrentObject(object);
    VideoTimeline& timeline = Timeline();
    timeline.Tick(0.0f);
    // Ctrl+E steps through the easing channels, while E alone changes the easing in the chosen
    // channel. Two steps from channel 0 give channel 2, which the entry labels "scl".
    SDL_SetModState(KMOD_LCTRL);
    timeline.OnKeyDown(Letter('E'));
    timeline.OnKeyDown(Letter('E'));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(timeline.GetEasingChannel(), 2);
    timeline.OnKeyDown(Letter('E'));
    const VidKey& key = *object->GetSequence().GetKeys()[0];
    EXPECT_EQ(key.easing[2].code, math::EaseNextType(0, 1));
    // A neighbouring channel of the same key must stay as it was.
    EXPECT_EQ(key.easing[0].code, 0);
    ui::UIWidget* easing = timeline.GetObjectPanel()->FindChild("EasingEntry");
    ASSERT_NE(easing, nullptr);
    EXPECT_EQ(easing->GetText(), "scl: " + math::EaseToString(key.easing[2].code, " (", ")"));
    SDL_SetModState(KMOD_LCTRL);
    // Two more steps wrap from channel 2 back to 0, so there are four channels.
    timeline.OnKeyDown(Letter('E'));
    timeline.OnKeyDown(Letter('E'));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(timeline.GetEasingChannel(), 0);

    // Scale entries below 2 % change nothing.
    ui::UIWidget* scaleX = timeline.GetObjectPanel()->FindChild("ScaleXEntry");
    ASSERT_NE(scaleX, nullptr);
    // Entries are percentages: "1" is refused and leaves the scale at 1.0, while "150" gives 1.5.
    // The new text is applied through the enter event fired after it is set.
    for (const auto& [text, expected] : {std::pair<const char*, float>{"1", 1.0f}, {"150", 1.5f}}) {
        scaleX->SetText(text);
        scaleX->FireEvent(ui::UIWidget::EVENT_TEXT_ENTER);
        EXPECT_FLOAT_EQ(object->scale.x, expected);
    }
}

// ---- Saving ----------------------------------------------------------------------------------

void ExpectSameVideo(const Video& a, const Video& b)
{
    ASSERT_EQ(a.GetObjects().size(), b.GetObjects().size());
    EXPECT_EQ(a.IsLooping(), b.IsLooping());
    for (size_t i = 0; i < a.GetObjects().size(); ++i) {
        const VidObjBase& x = *a.GetObjects()[i];
        const VidObjBase& y = *b.GetObjects()[i];
        SCOPED_TRACE(x.name);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.canMask, y.canMask);
        EXPECT_EQ(x.canClick, y.canClick);
        EXPECT_EQ(x.GetSequence().GetSplineMode(), y.GetSequence().GetSplineMode());
        // Requires both objects to have a visual or both to lack one, so the null check on x below
        // covers y too.
        ASSERT_EQ(x.GetVisual() != nullptr, y.GetVisual() != nullptr);
        if (x.GetVisual() != nullptr) {
            EXPECT_EQ(x.GetVisual()->GetImageName(), y.GetVisual()->GetImageName());
            EXPECT_EQ(x.GetVisual()->IsMask(), y.GetVisual()->IsMask());
        }
        const auto& xs = x.GetSequence().GetKeys();
        const auto& ys = y.GetSequence().GetKeys();
        ASSERT_EQ(xs.size(), ys.size());
        for (size_t k = 0; k < xs.size(); ++k) {
            const VidKey& p = *xs[k];
            const VidKey& q = *ys[k];
            EXPECT_EQ(p.frame, q.frame);
            EXPECT_NEAR(p.pos.x, q.pos.x, 1e-4f);
            EXPECT_NEAR(p.pos.y, q.pos.y, 1e-4f);
            EXPECT_NEAR(p.rotation, q.rotation, 1e-3f);
            EXPECT_NEAR(p.scale.x, q.scale.x, 1e-4f);
            EXPECT_NEAR(p.scale.y, q.scale.y, 1e-4f);
            EXPECT_NEAR(p.color.w, q.color.w, 1e-4f);
            EXPECT_EQ(p.isVisible, q.isVisible);
            EXPECT_EQ(p.isFlipped, q.isFlipped);
            EXPECT_EQ(p.isAdditive, q.isAdditive);
            EXPECT_EQ(p.triggerEvent, q.triggerEvent);
            EXPECT_EQ(p.triggerSound, q.triggerSound);
            EXPECT_EQ(p.image, q.image);
            for (size_t e = 0; e < p.easing.size(); ++e) EXPECT_EQ(p.easing[e].code, q.easing[e].code);
        }
    }
}

TEST_F(VideoEditorTest, TheDemoVideoSavedThroughTheEditorLoadsBackEqualAndSavesTheSameBytes)
{
    Put("cutscenes/salon_stage.lua", testsupport::ReadText(testsupport::SourceDir() + "/data/cutscenes/salon_stage.lua"));
    // A reference copy that never meets the editor, so changes made by opening or saving through
    // it show up in the comparison.
    Video first;
    ASSERT_TRUE(first.Load(data_.Path() + "/cutscenes/salon_stage.lua"));
    ASSERT_FALSE(first.GetObjects().empty());

    // Set before Open(), which then keeps this loaded video instead of making an empty one.
    video_ = std::make_unique<Video>();
    ASSERT_TRUE(video_->Load(data_.Path() + "/cutscenes/salon_stage.lua"));
    VideoEditor& editor = Open();
    dialogs_.answer = "cutscenes/saved_once.lua";
    editor.EditorKeyDown(kF9);
    const std::string once = testsupport::ReadText(data_.Path() + "/cutscenes/saved_once.lua");
    ASSERT_FALSE(once.empty());

    Video second;
    ASSERT_TRUE(second.Load(data_.Path() + "/cutscenes/saved_once.lua"));
    ExpectSameVideo(first, second);
    // Saved directly this time, without the editor. Equal bytes mean that both ways write the same
    // text and that loading and saving again changes nothing, not even in rounding.
    ASSERT_TRUE(second.SaveFile(data_.Path() + "/cutscenes/saved_twice.lua"));
    EXPECT_EQ(testsupport::ReadText(data_.Path() + "/cutscenes/saved_twice.lua"), once);
}

} // namespace
} // namespace editortest
