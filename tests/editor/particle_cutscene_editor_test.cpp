/*
 * Drives the particle cutscene editor from both sides: directly, as a ParticleEditor built over a
 * ParticleSystem, and through the system, whose ToggleEditor and OnKeyDown open the editor and
 * feed it. Keys and mouse presses go in, and the checks read the group list, the timeline rows,
 * the current group and the saved files. The fixture installs process-wide hooks for questions,
 * editor creation and brushes, and takes them out again so that no test inherits another's setup.
 * Mouse tests render before they press, because the camera offset given to Render decides which
 * world point a press hits.
 */
#include "timeline_editor_fixture.h"

#include <functional>

#include "cutscene/particle_cutscene.h"
#include "cutscene/particle_system.h"
#include "editor/particle_cutscene_editor.h"

namespace editortest {
namespace {

using cutscene::ParticleEditor;
using cutscene::ParticleSystem;

// Answers the editor's yes/no question without a dialog. With answerYes the callback runs inside
// Ask, so its effect is complete when the mouse call returns. Otherwise it is parked: a "no" is
// simply a callback that nobody runs.
class ScriptedQuestions : public editor::YesNoQuestions {
public:
    void Ask(const std::string& message, std::function<void()> onYes) override
    {
        asked.push_back(message);
        if (answerYes) onYes();
        else pending = std::move(onYes);
    }
    std::vector<std::string> asked;
    bool answerYes = true;
    // Holds the latest unanswered callback and replaces any earlier one. A test can run it later
    // to play a late "yes".
    std::function<void()> pending;
};

class ParticleEditorTest : public TimelineEditorTest {
protected:
    // Group names come from a counter shared by all editors, so without the reset GROUP_1 would
    // depend on which tests ran before. Brush makers are cleared last, so the test body starts
    // with none of the listed types registered.
    void SetUp() override
    {
        TimelineEditorTest::SetUp();
        editor::YesNoQuestions::Install(&questions_);
        ParticleEditor::ResetGroupCounterForTests();
        ParticleEditor::ResetDefaultTextureForTests();
        cutscene::InstallParticleEditorCreator();
        ClearBrushMakers();
    }
    // The installed question object is a member of this fixture, so it is unhooked here, before
    // the fixture is destroyed and the pointer would dangle.
    void TearDown() override
    {
        ClearBrushMakers();
        cutscene::ParticleEditorCreator::Install(nullptr);
        editor::YesNoQuestions::Install(nullptr);
        TimelineEditorTest::TearDown();
    }

    // Only the brushes a test registers itself.
    static void ClearBrushMakers()
    {
        // A null maker means that the digit key of that type creates no brush. A type missing from
        // this list would keep its maker from one test to the next.
        for (const char* type : {"SourceEmitter", "VelocityLife", "ParticleGravityBrush", "ParticleAutoBrush",
                                 "ParticleColorBrush", "CutsceneSettings"}) {
            cutscene::SetParticleBrushMaker(type, nullptr);
        }
    }

    // A demo cutscene copied into the test's data folder and loaded.
    void LoadDemo(ParticleSystem& system, const std::string& name)
    {
        std::filesystem::create_directories(data_.Path() + "/cutscenes");
        const std::string path = data_.Path() + "/cutscenes/" + name;
        // copy_file throws when the target exists, so a test can load each demo name only once
        // through this helper.
        std::filesystem::copy_file(testsupport::SourceDir() + "/data/cutscenes/" + name, path);
        // A failed ASSERT leaves only this helper; the calling test carries on and meets an
        // unloaded system.
        ASSERT_TRUE(system.Load(path));
    }

    static std::vector<std::string> GroupNames(const ParticleSystem& system)
    {
        std::vector<std::string> names;
        for (const auto* group : system.GetGroups()) names.push_back(group->GetName());
        return names;
    }
    static std::vector<std::string> RowNamesOf(ParticleEditor& editor)
    {
        std::vector<std::string> names;
        for (const auto& row : editor.GetTimelineEditor().GetRows()) names.push_back(row->name);
        return names;
    }

    ScriptedQuestions questions_;
};

TEST_F(ParticleEditorTest, NMakesNumberedGroupsThatBecomeCurrentAndSelected)
{
    // Puts a file where the default particle texture is looked for. New groups report it by its
    // path relative to the data folder, as checked in the loop below.
    std::filesystem::create_directories(data_.Path() + "/effects");
    testsupport::WriteText(data_.Path() + "/effects/default_part.png", "");
    ParticleSystem system;
    ParticleEditor editor(nullptr, &system);
    EXPECT_EQ(editor.GetCurrentGroup(), nullptr);
    EXPECT_FALSE(editor.GetClicksActAsPresses());
    EXPECT_NE(editor.GetHelpText().find("N : New Group"), std::string::npos);

    for (int i = 1; i <= 3; ++i) {
        editor.OnKeyDown(Key(Letter('N')));
        // The selected row is read only after a tick. Its length is zero, so the editor gets its
        // turn without time passing.
        editor.Tick(0.0f);
        const std::string name = "GROUP_" + std::to_string(i);
        ASSERT_NE(editor.GetCurrentGroup(), nullptr);
        EXPECT_EQ(editor.GetCurrentGroup()->GetName(), name);
        ASSERT_NE(editor.GetTimelineEditor().GetSelectedRow(), nullptr);
        EXPECT_EQ(editor.GetTimelineEditor().GetSelectedRow()->name, name);
        EXPECT_EQ(editor.GetCurrentGroup()->GetCount(), 100);
        EXPECT_EQ(editor.GetCurrentGroup()->GetTextureName(), "effects/default_part.png");
    }
    EXPECT_EQ(GroupNames(system), (std::vector<std::string>{"GROUP_1", "GROUP_2", "GROUP_3"}));

    // The counter runs on across editors.
    ParticleSystem other;
    // A new editor over a new system still continues at 4, so the numbering belongs to neither
    // object.
    ParticleEditor second(nullptr, &other);
    second.NewGroup();
    EXPECT_EQ(other.GetGroups()[0]->GetName(), "GROUP_4");
}

TEST_F(ParticleEditorTest, ClickingAGroupMakesItCurrentAndRightClickAsksToDeleteIt)
{
    ParticleSystem system;
    LoadDemo(system, "stage_hearts.lua");
    ParticleEditor editor(nullptr, &system);
    ASSERT_EQ(RowNamesOf(editor), (std::vector<std::string>{"hearts", "sparkles"}));
    // Opening an editor on a system that already has groups makes the first one current, with no
    // click needed.
    ASSERT_EQ(editor.GetCurrentGroup(), system.GetGroups()[0]);
    // Apart, small, and sparkles inside the timeline panel.
    cutscene::ParticleCutsceneGroup* hearts = system.GetGroups()[0];
    cutscene::ParticleCutsceneGroup* sparkles = system.GetGroups()[1];
    hearts->SetPosition({0.3f, 0.2f});
    hearts->SetSize({0.02f, 0.02f});
    sparkles->SetPosition({0.7f, 0.8f});
    sparkles->SetSize({0.02f, 0.02f});
    // Guards the next step: the press proves something only if the point really lies over the
    // panel.
    ASSERT_TRUE(editor.GetTimelineEditor().PanelHitTest({0.7f, 0.8f}));

    // Inside the timeline panel a press stays with the timeline.
    editor.Render({0.0f, 0.0f}, 1.0f);
    // The press lands exactly on sparkles, yet hearts stays current, so the panel takes the press
    // before groups are tried.
    editor.OnMouseDown(0, {0.7f, 0.8f});
    EXPECT_EQ(editor.GetCurrentGroup(), hearts);

    // Above the panel, with the camera moved so that the same world point lies there.
    const math::Vec2 offset{0.0f, 0.6f};
    // With this offset the world point (0.7, 0.8) appears on screen at 0.8 - 0.6 = 0.2, clear of
    // the panel.
    editor.Render(offset, 1.0f);
    const math::Vec2 above{0.7f, 0.2f};
    ASSERT_FALSE(editor.GetTimelineEditor().PanelHitTest(above));
    // With the offset added this is world point (0.05, 0.65), far from both groups, which are only
    // 0.02 in size.
    editor.OnMouseDown(0, {0.05f, 0.05f});
    EXPECT_EQ(editor.GetCurrentGroup(), hearts) << "no group there: nothing changes";
    editor.OnMouseDown(0, above);
    EXPECT_EQ(editor.GetCurrentGroup(), sparkles);
    EXPECT_TRUE(questions_.asked.empty());

    // No: the group stays, current.
    questions_.answerYes = false;
    editor.OnMouseDown(1, above);
    // Comparing the whole list also proves that the question was asked exactly once.
    EXPECT_EQ(questions_.asked, (std::vector<std::string>{"Delete Particle Group?"}));
    EXPECT_EQ(system.GetGroups().size(), 2u);
    EXPECT_EQ(editor.GetCurrentGroup(), sparkles);

    // Yes: the row and the group go.
    questions_.answerYes = true;
    editor.OnMouseDown(1, above);
    EXPECT_EQ(GroupNames(system), (std::vector<std::string>{"hearts"}));
    EXPECT_EQ(RowNamesOf(editor), (std::vector<std::string>{"hearts"}));
    // Deleting the current group leaves none current; the editor does not fall back to hearts.
    EXPECT_EQ(editor.GetCurrentGroup(), nullptr);
    editor.Tick(0.0f);
    // Index -1 stands for no selected row, and the tick before it must not select one again.
    EXPECT_EQ(editor.GetTimelineEditor().GetSelectedRowIndex(), -1);
}

TEST_F(ParticleEditorTest, AnAnswerAfterTheEditorClosedDoesNothing)
{
    ParticleSystem system;
    LoadDemo(system, "stage_hearts.lua");
    // Makes the question park its callback, so that it can be run after the editor is gone.
    questions_.answerYes = false;
    {
        ParticleEditor editor(nullptr, &system);
        system.GetGroups()[0]->SetPosition({0.3f, 0.2f});
        system.GetGroups()[0]->SetSize({0.02f, 0.02f});
        editor.Render({0.0f, 0.0f}, 1.0f);
        editor.OnMouseDown(1, {0.3f, 0.2f});
        // Running an empty std::function throws, so the test stops here if no question was asked.
        ASSERT_TRUE(questions_.pending);
    }
    // The editor was destroyed at the end of the block above. The callback must notice that and
    // leave both groups alone instead of reaching through a dead editor.
    questions_.pending();
    EXPECT_EQ(system.GetGroups().size(), 2u);
}

TEST_F(ParticleEditorTest, WithABrushNAndMGoToTheBrushOnly)
{
    Log brushLog;
    // The maker and its brush keep a reference to brushLog, which is declared before the editor
    // and therefore outlives it.
    cutscene::SetParticleBrushMaker("SourceEmitter", [&brushLog](ParticleEditor& editor) {
        auto brush = std::make_unique<RecordingBrush>(&editor, &brushLog);
        return std::unique_ptr<editor::EditorBrush>(std::move(brush));
    });
    ParticleSystem system;
    ParticleEditor editor(nullptr, &system);
    // A type whose brush is not there makes none.
    editor.OnKeyDown(Key(input::vk::Digit0 + 2));
    EXPECT_EQ(editor.GetBrush(), nullptr);
    editor.OnKeyDown(Key(input::vk::Digit0 + 1));
    ASSERT_NE(editor.GetBrush(), nullptr);
    EXPECT_EQ(editor.GetBrush()->GetName(), "SourceEmitter");
    editor.OnKeyDown(Key(Letter('N')));
    EXPECT_TRUE(system.GetGroups().empty());
    // Two entries for two presses: the digit that creates the brush is also passed on to it, and
    // then comes N. The earlier digit left no trace because no brush existed yet.
    EXPECT_EQ(brushLog, (Log{"brush:key", "brush:key"}));
    EXPECT_TRUE(editor.GetTimelineEditor().IsBrushActive());
    // Row keys wait while the brush is there; frame keys do not.
    editor.OnKeyDown(Key(input::vk::Right));
    EXPECT_EQ(editor.GetTimelineEditor().GetCurrentFrame(), 2);
}

TEST_F(ParticleEditorTest, TheTimelineFrameSetsTheEntryTimeAndTellsTheBrush)
{
    // Records each frame it is told about, so the test can check the number of notifications as
    // well as the value.
    struct FrameBrush : editor::EditorBrush {
        using EditorBrush::EditorBrush;
        void Render(const math::Vec2&, float) override {}
        void OnFrameChanged(int32_t frame) override { frames.push_back(frame); }
        std::vector<int32_t> frames;
    };
    FrameBrush* brush = nullptr;
    cutscene::SetParticleBrushMaker("SourceEmitter", [&brush](ParticleEditor& editor) {
        auto made = std::make_unique<FrameBrush>(&editor);
        // The raw pointer is taken before the move, which empties made. It is good only while the
        // editor keeps this brush.
        brush = made.get();
        return std::unique_ptr<editor::EditorBrush>(std::move(made));
    });
    ParticleSystem system;
    LoadDemo(system, "stage_hearts.lua");
    ParticleEditor editor(nullptr, &system);
    editor.OnKeyDown(Key(input::vk::Digit0 + 1));
    ASSERT_NE(brush, nullptr);
    editor.GetTimelineEditor().SetCurrentFrame(45);
    EXPECT_NEAR(system.GetTime(), 45.0f * cutscene::kCutsceneFrameLength, 1e-5f);
    EXPECT_EQ(system.GetGroups()[0]->GetFrame(), 45);
    // Exactly one entry: the change of entry time that follows from the frame must not come back
    // as a second notification.
    EXPECT_EQ(brush->frames, (std::vector<int32_t>{45}));
}

TEST_F(ParticleEditorTest, TheEntryOpensFeedsAndClosesItsEditor)
{
    ParticleSystem system;
    LoadDemo(system, "stage_hearts.lua");
    // Starts the time away from zero, so the zero read after closing cannot just be the starting
    // value.
    system.SetTime(1.0f);
    system.ToggleEditor();
    ASSERT_TRUE(system.IsEditing());
    system.OnKeyDown(Letter('N'));
    EXPECT_EQ(GroupNames(system), (std::vector<std::string>{"hearts", "sparkles", "GROUP_1"}));
    // The entry's own keys are the editor's now.
    const bool looping = system.IsLooping();
    // Looping is compared with its value before the press, so the check holds whichever way the
    // demo sets it.
    system.OnKeyDown(Letter('L'));
    EXPECT_EQ(system.IsLooping(), looping);

    // A clear forgets the rows; a load lists the file's groups again.
    system.Clear();
    // The editor is still open while its groups are gone. Ticking and rendering must get through
    // without touching the rows of removed groups.
    system.Tick(0.0f, false);
    system.Render({0.0f, 0.0f}, 1.0f);
    ASSERT_TRUE(system.Load(data_.Path() + "/cutscenes/stage_hearts.lua"));
    system.Render({0.0f, 0.0f}, 1.0f);

    system.ToggleEditor();
    EXPECT_FALSE(system.IsEditing());
    EXPECT_FLOAT_EQ(system.GetTime(), 0.0f);

    // Without an installed creator there is no editor.
    cutscene::ParticleEditorCreator::Install(nullptr);
    system.ToggleEditor();
    EXPECT_FALSE(system.IsEditing());
}

TEST_F(ParticleEditorTest, SavingAndLoadingThroughTheEditorKeepsTheCutscene)
{
    ParticleSystem system;
    LoadDemo(system, "stage_hearts.lua");
    const std::string first = data_.Path() + "/cutscenes/first.lua";
    const std::string second = data_.Path() + "/cutscenes/second.lua";
    system.ToggleEditor();
    ASSERT_TRUE(system.IsEditing());

    // The dialog answer is relative to the data folder, while the existence check uses the full
    // path to the same file.
    dialogs_.answer = "cutscenes/first.lua";
    system.OnKeyDown(kF9);
    ASSERT_TRUE(std::filesystem::exists(first));

    // F10 reads it back in place of what the entry held.
    system.OnKeyDown(Letter('N'));
    // The dialog still answers first.lua, so this reads back what F9 wrote and drops the group
    // that N has just added.
    system.OnKeyDown(input::vk::F10);
    EXPECT_EQ(GroupNames(system), (std::vector<std::string>{"hearts", "sparkles"}));
    system.OnKeyDown(Letter('N'));
    EXPECT_EQ(system.GetGroups().size(), 3u) << "the editor lists the loaded groups";

    // Loaded straight from the demo file and never edited, this is the reference for the cutscene
    // that went through save and load.
    ParticleSystem original;
    ASSERT_TRUE(original.Load(data_.Path() + "/cutscenes/stage_hearts.lua"));
    system.OnKeyDown(input::vk::F10);
    // Both lists are indexed together below, so differing sizes have to end the test here.
    ASSERT_EQ(system.GetGroups().size(), original.GetGroups().size());
    for (size_t i = 0; i < original.GetGroups().size(); ++i) {
        const auto* a = original.GetGroups()[i];
        const auto* b = system.GetGroups()[i];
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetCount(), b->GetCount());
        EXPECT_FLOAT_EQ(a->GetLifespan().x, b->GetLifespan().x);
        EXPECT_FLOAT_EQ(a->GetLifespan().y, b->GetLifespan().y);
        EXPECT_EQ(a->IsSquareSize(), b->IsSquareSize());
        EXPECT_EQ(a->IsAdditive(), b->IsAdditive());
        ASSERT_NE(b->GetSource(), nullptr);
        EXPECT_EQ(a->GetSource()->GetTypeName(), b->GetSource()->GetTypeName());
        const auto& tracksA = a->GetTimelines().GetTimelines();
        const auto& tracksB = b->GetTimelines().GetTimelines();
        ASSERT_EQ(tracksA.size(), tracksB.size());
        for (size_t t = 0; t < tracksA.size(); ++t) {
            std::vector<int32_t> framesA;
            std::vector<int32_t> framesB;
            tracksA[t]->GetKeyFrames(-1, -1, framesA);
            tracksB[t]->GetKeyFrames(-1, -1, framesB);
            // Compares which frames hold keys, not the values stored at them.
            EXPECT_EQ(framesA, framesB) << a->GetName() << " " << tracksA[t]->GetName();
        }
    }
    EXPECT_EQ(system.IsLooping(), original.IsLooping());

    dialogs_.answer = "cutscenes/second.lua";
    system.OnKeyDown(kF9);
    // Saving what was loaded from first.lua must give the same text again, so a round trip neither
    // loses nor reorders anything that is written out.
    EXPECT_EQ(testsupport::ReadText(second), testsupport::ReadText(first));
    system.ToggleEditor();
}

} // namespace
} // namespace editortest
