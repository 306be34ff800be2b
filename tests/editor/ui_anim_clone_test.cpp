// Cloning one UI cutscene element's animation onto another: which tracks go, how relative
// position and size follow the two widgets, the frame offset over every track, and the settings
// read from the brush's panel.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cutscene/cutscene_timeline.h"
#include "editor/ui_anim_clone.h"
#include "ui/ui_code_panel.h"
#include "ui_cutscene_editor_fixture.h"

namespace uiaedtest {
namespace {

using cutscene::CloneAnimSettings;
using cutscene::UICutscene;
using cutscene::UICutsceneElement;
using math::Vec2;

// Source animates all four tracks on "from"; Target sits on "to" with a sound and a turn of its
// own; Loose has no widget; Thin's widget has no width.
const char* kCloneElements = R"(
{ Name = "Source", Widget = "from", Timeline = {
    { Name = "Pos", Values = { { Frame = 0, Value = { 0.2, 0.2 } }, { Frame = 10, Value = { 0.3, 0.25 } } } },
    { Name = "Size", Values = { { Frame = 0, Value = { 0.2, 0.2 } }, { Frame = 20, Value = { 0.1, 0.4 } } } },
    { Name = "Rotation", Values = { { Frame = 5, Value = 45 } } },
    { Name = "Color", Values = { { Frame = 3, Value = { 1, 0.5, 0.25, 1 } } } },
} },
{ Name = "Target", Widget = "to", Timeline = {
    { Name = "Rotation", Values = { { Frame = 7, Value = 10 } } },
    { Name = "Sound", Values = { { Frame = 3, Value = "sounds/ding.wav" } } },
} },
{ Name = "Loose", Timeline = {
    { Name = "Size", Values = { { Frame = 0, Value = { 0.3, 0.3 } } } },
} },
{ Name = "Thin", Widget = "thin", Timeline = {
    { Name = "Size", Values = { { Frame = 2, Value = { 0.05, 0.1 } } } },
} },
)";

// Frames of a track's keys, sorted here so that the comparisons don't depend on the order
// GetKeyFrames lists them in. The tests count on -1, -1 giving the keys of the whole track. A
// track the element doesn't have gives the same empty list as a track without keys.
std::vector<int32_t> FramesOf(const UICutsceneElement& element, const char* track)
{
    std::vector<int32_t> frames;
    cutscene::TimelineAbstractBase* timeline = element.GetTimelines().FindTimeline(track);
    if (timeline) timeline->GetKeyFrames(-1, -1, frames);
    std::sort(frames.begin(), frames.end());
    return frames;
}

// Reads the key at a frame and fails the test if there is none. The check is an EXPECT because
// gtest's ASSERT can't be used in a function that returns a value, so after a failure the caller
// goes on with (-1, -1), which matches no value expected here.
Vec2 Vec2Key(const UICutsceneElement& element, const char* track, int32_t frame)
{
    Vec2 out(-1.0f, -1.0f);
    EXPECT_TRUE(element.GetTimelines().GetVec2(track, frame, out)) << track << " at " << frame;
    return out;
}

// Loads kCloneElements over the clone panel for each test and looks up the usual pair. The asserts
// on both widgets guard the relative cases: without two bound widgets, position and size would be
// copied as they are and those cases would test nothing.
class UIAnimCloneTest : public UICutsceneEditorTest {
protected:
    void SetUp() override
    {
        // Has to come first: the base writes ui/clone_stage.ui, which the cutscene loaded next
        // names as its UI file.
        UICutsceneEditorTest::SetUp();
        cutscene_ = LoadOverPanel(kCloneElements);
        ASSERT_NE(cutscene_, nullptr);
        // The file spells the names "Source" and "Target"; looking them up in other cases relies
        // on FindElement ignoring case.
        source_ = cutscene_->FindElement("source");
        target_ = cutscene_->FindElement("TARGET");
        ASSERT_NE(source_, nullptr);
        ASSERT_NE(target_, nullptr);
        ASSERT_NE(source_->GetWidget(), nullptr);
        ASSERT_NE(target_->GetWidget(), nullptr);
    }

    UICutscene* cutscene_ = nullptr;
    UICutsceneElement* source_ = nullptr;
    UICutsceneElement* target_ = nullptr;
};

// Default settings copy position, size, rotation and colour with no adjustment and no frame
// offset. A copied track replaces the target's whole track rather than merging with it, so
// Rotation ends with the key at 5 and not with 5 and 7. Sound is not among the copied tracks and
// keeps its key at 3.
TEST_F(UIAnimCloneTest, DefaultsCopyTheFourTracksUnchangedAndLeaveSound)
{
    cutscene::CloneElementAnimation(*target_, *source_, CloneAnimSettings{});
    EXPECT_EQ(FramesOf(*target_, "Pos"), (std::vector<int32_t>{0, 10}));
    EXPECT_EQ(FramesOf(*target_, "Size"), (std::vector<int32_t>{0, 20}));
    EXPECT_EQ(FramesOf(*target_, "Rotation"), (std::vector<int32_t>{5})) << "its own key at 7 is replaced";
    EXPECT_EQ(FramesOf(*target_, "Color"), (std::vector<int32_t>{3}));
    EXPECT_EQ(FramesOf(*target_, "Sound"), (std::vector<int32_t>{3}));
    EXPECT_NEAR(Vec2Key(*target_, "Pos", 10).x, 0.3f, 1e-5f);
    EXPECT_NEAR(Vec2Key(*target_, "Size", 20).y, 0.4f, 1e-5f);
    float turn = 0.0f;
    EXPECT_TRUE(target_->GetTimelines().GetFloat("Rotation", 5, turn));
    EXPECT_NEAR(turn, 45.0f, 1e-4f);
    math::Vec4 colour;
    EXPECT_TRUE(target_->GetTimelines().GetVec4("Color", 3, colour));
    EXPECT_NEAR(colour.y, 0.5f, 1e-5f);
    // The source keeps its keys.
    EXPECT_EQ(FramesOf(*source_, "Pos"), (std::vector<int32_t>{0, 10}));
}

// Relative position adds the difference of the widget centres, here (0.5, 0.2), to each copied
// key: (0.3, 0.25) at frame 10 becomes (0.8, 0.45). Relative size multiplies by the ratio of the
// widget sizes, here 2 across and 1 down: (0.1, 0.4) at frame 20 becomes (0.2, 0.4).
TEST_F(UIAnimCloneTest, RelativePositionAndSizeFollowTheWidgets)
{
    CloneAnimSettings settings;
    settings.relativePos = true;
    settings.relativeSize = true;
    cutscene::CloneElementAnimation(*target_, *source_, settings);
    // Centre of "from" (0.2, 0.2) to centre of "to" (0.7, 0.4).
    EXPECT_NEAR(Vec2Key(*target_, "Pos", 0).x, 0.7f, 1e-4f);
    EXPECT_NEAR(Vec2Key(*target_, "Pos", 0).y, 0.4f, 1e-4f);
    EXPECT_NEAR(Vec2Key(*target_, "Pos", 10).x, 0.8f, 1e-4f);
    EXPECT_NEAR(Vec2Key(*target_, "Pos", 10).y, 0.45f, 1e-4f);
    // 0.4 / 0.2 across, 0.2 / 0.2 down.
    EXPECT_NEAR(Vec2Key(*target_, "Size", 0).x, 0.4f, 1e-4f);
    EXPECT_NEAR(Vec2Key(*target_, "Size", 0).y, 0.2f, 1e-4f);
    EXPECT_NEAR(Vec2Key(*target_, "Size", 20).x, 0.2f, 1e-4f);
    EXPECT_NEAR(Vec2Key(*target_, "Size", 20).y, 0.4f, 1e-4f);
    // The baked curve follows the new keys.
    target_->SetFrame(0);
    // SetFrame reads the baked curve, not the key list, so this fails if the keys were changed
    // without baking again. At frame 0 the width is 0.2 * 2 = 0.4.
    EXPECT_NEAR(target_->GetSize().x, 0.4f, 1e-3f);
}

// Each axis is scaled by itself. Across, 0.4 / 0 has no usable ratio and the key keeps its 0.05;
// down, 0.2 / 0.1 doubles 0.1 to 0.2.
TEST_F(UIAnimCloneTest, RelativeSizeSkipsAnAxisOfNoSourceSize)
{
    UICutsceneElement* thin = cutscene_->FindElement("Thin");
    ASSERT_NE(thin, nullptr);
    ASSERT_NE(thin->GetWidget(), nullptr);
    // The case rests on a width of exactly zero; with a width of any size the division would be an
    // ordinary one.
    ASSERT_EQ(thin->GetWidgetSize().x, 0.0f);
    CloneAnimSettings settings;
    settings.relativeSize = true;
    cutscene::CloneElementAnimation(*target_, *thin, settings);
    const Vec2 size = Vec2Key(*target_, "Size", 2);
    EXPECT_NEAR(size.x, 0.05f, 1e-5f) << "no ratio across: kept as copied, not infinite";
    EXPECT_NEAR(size.y, 0.2f, 1e-5f) << "0.2 / 0.1 down";
}

// Tries both directions, first a source without a widget and then a target without one. With both
// relative settings on, the values must still arrive as plain copies.
TEST_F(UIAnimCloneTest, RelativeAdjustmentsNeedBothWidgets)
{
    UICutsceneElement* loose = cutscene_->FindElement("Loose");
    ASSERT_NE(loose, nullptr);
    ASSERT_EQ(loose->GetWidget(), nullptr);
    CloneAnimSettings settings;
    settings.relativePos = true;
    settings.relativeSize = true;
    cutscene::CloneElementAnimation(*target_, *loose, settings);
    EXPECT_NEAR(Vec2Key(*target_, "Size", 0).x, 0.3f, 1e-5f);
    EXPECT_TRUE(FramesOf(*target_, "Pos").empty()) << "Loose has no position keys to copy";

    // Now the target is the one without a widget. Its own Size key of 0.3 is replaced by those of
    // Source, and 0.4 at frame 20 arrives unscaled.
    cutscene::CloneElementAnimation(*loose, *source_, settings);
    EXPECT_NEAR(Vec2Key(*loose, "Pos", 0).x, 0.2f, 1e-5f);
    EXPECT_NEAR(Vec2Key(*loose, "Size", 20).y, 0.4f, 1e-5f);
}

// The offset is applied after the copy and to the target's tracks whether they were copied or not,
// which is why Sound moves in every case with an offset. Frames don't go below 0: with -5 the Pos
// keys at 0 and 10 end at 0 and 5, and the Sound key at 3 ends at 0.
TEST_F(UIAnimCloneTest, OffsetFramesShiftEveryTrackOfTheTarget)
{
    struct Case {
        const char* what;
        bool copy;
        int32_t offset;
        // Expected frames of the target after the call; an empty list means that it has no such
        // keys.
        std::vector<int32_t> pos, rotation, sound;
    };
    const Case cases[] = {
        // Keys 10 apart moved by 10: the later one moves first, so neither blocks the other.
        {"copied, +10", true, 10, {10, 20}, {15}, {13}},
        {"copied, -5", true, -5, {0, 5}, {0}, {0}},
        {"nothing copied, +4", false, 4, {}, {11}, {7}},
        {"nothing copied, -3", false, -3, {}, {4}, {0}},
        {"nothing copied, 0", false, 0, {}, {7}, {3}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a cutscene of its own under its own name, since a shift changes the
        // target's keys and would otherwise add to the one before.
        UICutscene* cutscene = LoadOverPanel(kCloneElements, "offset" + std::to_string(n++));
        ASSERT_NE(cutscene, nullptr);
        UICutsceneElement& target = *cutscene->FindElement("Target");
        CloneAnimSettings settings;
        // One flag drives all four tracks, so with copy off only the target's own Rotation and
        // Sound are left to shift.
        settings.clonePos = settings.cloneSize = settings.cloneRotation = settings.cloneColor = c.copy;
        settings.offsetFrames = c.offset;
        cutscene::CloneElementAnimation(target, *cutscene->FindElement("Source"), settings);
        EXPECT_EQ(FramesOf(target, "Pos"), c.pos);
        EXPECT_EQ(FramesOf(target, "Rotation"), c.rotation);
        EXPECT_EQ(FramesOf(target, "Sound"), c.sound);
    }
}

// Keys one frame apart are the hardest case for a shift by one, because every target frame but the
// last is still taken. Going from the last key, 2 goes to 3, then 1 to 2, then 0 to 1, and each
// finds its frame free.
TEST_F(UIAnimCloneTest, PositiveShiftMovesAdjacentKeysFromTheLast)
{
    cutscene::TimelineFloatKey track;
    track.SetKey(0, 1.0f);
    track.SetKey(1, 2.0f);
    track.SetKey(2, 3.0f);
    cutscene::ShiftTrackKeys(track, 1);
    std::vector<int32_t> frames;
    track.GetKeyFrames(-1, -1, frames);
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3}));
    // The values have to travel with their keys: 1.0 was set at frame 0 and is now read at 1.
    EXPECT_FLOAT_EQ(track.Evaluate(1), 1.0f);
    EXPECT_FLOAT_EQ(track.Evaluate(3), 3.0f);

    // Back by one, the order has to turn round: 1 goes to 0 first, then 2 to 1 and 3 to 2.
    cutscene::ShiftTrackKeys(track, -1);
    frames.clear();
    track.GetKeyFrames(-1, -1, frames);
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_FLOAT_EQ(track.Evaluate(2), 3.0f);
}

// With source and target the same element, dropping the target's tracks before reading the source
// would lose the keys. The call has to leave them as they were.
TEST_F(UIAnimCloneTest, AnElementClonedOntoItselfKeepsItsKeys)
{
    cutscene::CloneElementAnimation(*source_, *source_, CloneAnimSettings{});
    EXPECT_EQ(FramesOf(*source_, "Pos"), (std::vector<int32_t>{0, 10}));
    EXPECT_EQ(FramesOf(*source_, "Color"), (std::vector<int32_t>{3}));
}

TEST_F(UIAnimCloneTest, SettingsComeFromThePanelWithDefaultsForMissingWidgets)
{
    // A null panel is allowed and gives settings with relativePos off.
    EXPECT_FALSE(cutscene::ReadCloneAnimSettings(nullptr).relativePos);

    struct Case {
        const char* what;
        std::vector<std::pair<std::string, bool>> boxes;
        const char* offsetText;  // null: no OffsetFrames box
        bool plainClonePos;      // a plain widget named "ClonePos" instead of a check box
        CloneAnimSettings expected;
    };
    CloneAnimSettings flipped;
    // The opposite of each default, so that a check box which is not read shows up as a
    // difference.
    flipped.clonePos = flipped.cloneSize = flipped.cloneRotation = flipped.cloneColor = false;
    flipped.relativePos = flipped.relativeSize = true;
    flipped.offsetFrames = -5;
    CloneAnimSettings letters;
    // "ten" has no leading digits and reads as 0, which is also the default offset.
    letters.offsetFrames = 0;
    CloneAnimSettings plain;
    // "12 frames" reads as 12: the number at the start counts and the rest is ignored. clonePos
    // stays at its default, because the label of that name is not a check box.
    plain.offsetFrames = 12;
    const Case cases[] = {
        {"no widgets", {}, nullptr, false, CloneAnimSettings{}},
        {"all flipped",
         {{"ClonePos", false}, {"RelativePos", true}, {"CloneSize", false}, {"RelativeSize", true},
          {"CloneRotation", false}, {"CloneColor", false}},
         "-5",
         false,
         flipped},
        {"letters read as 0", {}, "ten", false, letters},
        {"a plain widget is no check box", {}, "12 frames", true, plain},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new panel for each case, under a numbered name, so that no widget of an earlier case
        // can be found in a later one.
        ui::UICodePanel panel;
        panel.SetRemoveOnClear(true);
        ASSERT_NE(panel.CreatePanel("__clone_settings" + std::to_string(n++), Vec2(0.0f, 0.0f), nullptr), nullptr);
        for (const auto& box : c.boxes) {
            ASSERT_NE(panel.AddCheckBox(box.first, Vec2(0.0f, 0.0f), {}, box.second), nullptr);
        }
        if (c.offsetText) {
            ui::UIWidget* text = panel.AddTextBox("OffsetFrames", Vec2(0.0f, 0.0f), Vec2(-1.0f, -1.0f), {});
            ASSERT_NE(text, nullptr);
            text->SetText(c.offsetText);
        }
        if (c.plainClonePos) {
            ui::UIWidget* label = panel.AddLabel("ClonePos", "x", Vec2(0.0f, 0.0f), Vec2(-1.0f, -1.0f));
            ASSERT_NE(label, nullptr);
        }
        const CloneAnimSettings got = cutscene::ReadCloneAnimSettings(panel.GetPanel());
        EXPECT_EQ(got.clonePos, c.expected.clonePos);
        EXPECT_EQ(got.relativePos, c.expected.relativePos);
        EXPECT_EQ(got.cloneSize, c.expected.cloneSize);
        EXPECT_EQ(got.relativeSize, c.expected.relativeSize);
        EXPECT_EQ(got.cloneRotation, c.expected.cloneRotation);
        EXPECT_EQ(got.cloneColor, c.expected.cloneColor);
        EXPECT_EQ(got.offsetFrames, c.expected.offsetFrames);
    }
}

// RunCloneAnim has three ways to refuse. Without a target or a panel it returns false and logs
// nothing; with a source name that matches no element it also logs a message. In none of them may
// the target change.
TEST_F(UIAnimCloneTest, TheButtonNeedsATargetAPanelAndANamedSource)
{
    ui::UICodePanel panel;
    panel.SetRemoveOnClear(true);
    ASSERT_NE(panel.CreatePanel("__clone_button", Vec2(0.0f, 0.0f), nullptr), nullptr);
    ui::UIWidget* offset = panel.AddTextBox("OffsetFrames", Vec2(0.0f, 0.0f), Vec2(-1.0f, -1.0f), {});
    ASSERT_NE(offset, nullptr);
    // Set before the refused calls, so that a shift made in spite of the refusal would show as
    // Rotation at 9 instead of 7.
    offset->SetText("2");

    EXPECT_FALSE(cutscene::RunCloneAnim(*cutscene_, nullptr, panel.GetPanel(), "Source"));
    EXPECT_FALSE(cutscene::RunCloneAnim(*cutscene_, target_, nullptr, "Source"));
    EXPECT_EQ(FramesOf(*target_, "Rotation"), (std::vector<int32_t>{7}));
    EXPECT_FALSE(log_.Contains("You need to clone FROM something"));

    EXPECT_FALSE(cutscene::RunCloneAnim(*cutscene_, target_, panel.GetPanel(), "Nobody"));
    EXPECT_TRUE(log_.Contains("You need to clone FROM something"));
    EXPECT_EQ(FramesOf(*target_, "Rotation"), (std::vector<int32_t>{7})) << "nothing copied or shifted";

    // The name is matched ignoring case.
    EXPECT_TRUE(cutscene::RunCloneAnim(*cutscene_, target_, panel.GetPanel(), "SOURCE"));
    // This 7 is not the target's old key but the source's key at 5 moved by 2. The Pos frames, 0
    // and 10 moved to 2 and 12, show that the copy took place, since the target had no Pos keys
    // before. The panel has no check boxes, so the default of copying all four tracks holds.
    EXPECT_EQ(FramesOf(*target_, "Rotation"), (std::vector<int32_t>{7}));
    EXPECT_EQ(FramesOf(*target_, "Pos"), (std::vector<int32_t>{2, 12}));
}

} // namespace
} // namespace uiaedtest
