// The particle cutscene brushes: each brush's main path on a group of a particle cutscene, the
// keys they write at the timeline's frame, and particles per second without a cycle or count.
#include "timeline_editor_fixture.h"

#include <cmath>

#include "core/math_vector.h"
#include "cutscene/particle_cutscene.h"
#include "cutscene/particle_system.h"
#include "editor/particle_cutscene_brushes.h"
#include "editor/particle_cutscene_editor.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_widget.h"

namespace editortest {
namespace {

using cutscene::ParticleCutsceneGroup;
using cutscene::ParticleEditor;
using cutscene::ParticleSystem;

// Returns the first widget of that name, or nullptr if the panel has none. Entries in the panel's
// list may be null and are passed over.
ui::UIWidget* WidgetOf(cutscene::BrushPanel& panel, const std::string& name)
{
    for (ui::UIWidget* widget : panel.GetWidgets()) {
        if (widget && widget->GetName() == name) return widget;
    }
    return nullptr;
}

// What the UI does when a text box gets Enter or a check box is clicked.
void Fire(ui::UIWidget* widget, int32_t event)
{
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on with
    // its next line.
    ASSERT_NE(widget, nullptr);
    const ui::UIWidget::EventDelegate& delegate = widget->GetEventDelegate(event);
    ASSERT_NE(delegate.function, nullptr);
    delegate.function(delegate.object, event, widget);
}

void Enter(cutscene::BrushPanel& panel, const std::string& name, const std::string& text)
{
    ui::UIWidget* box = WidgetOf(panel, name);
    ASSERT_NE(box, nullptr) << name;
    // The text has to be in the box before the event is sent, since the handler is given nothing
    // but the widget and the event.
    box->SetText(text);
    Fire(box, ui::UIWidget::EVENT_TEXT_ENTER);
}

void Tick(cutscene::BrushPanel& panel, const std::string& name, bool on)
{
    auto* box = dynamic_cast<ui::UICheckBox*>(WidgetOf(panel, name));
    ASSERT_NE(box, nullptr) << name;
    // The delegate is called directly, so no click flips the box. It is put in its new state
    // first, and the handler then finds what a user would have left.
    box->SetChecked(on);
    Fire(box, ui::UIWidget::EVENT_LMB_RELEASE);
}

// An auto brush on a clock the test turns.
class ClockedAutoBrush : public cutscene::ParticleAutoBrush {
public:
    explicit ClockedAutoBrush(editor::EditorMain* owner) : ParticleAutoBrush(owner) {}
    // Counted in seconds. Tests move it forward by hand, so the wait between two keys does not
    // depend on how fast the test runs.
    float now = 10.0f;

protected:
    float Now() const override { return now; }
};

// Sets up a particle editor on an empty system with one current group. Tests place the pointer and
// the frame, press keys or call the brush directly, and then read the group and its timelines.
// Brushes apply the pointer in Render, so moving it has no effect on the group until a test calls
// that.
class ParticleBrushTest : public TimelineEditorTest {
protected:
    void SetUp() override
    {
        TimelineEditorTest::SetUp();
        // The group counter and the default texture belong to the class and outlive an editor, so
        // without these resets a test could depend on the ones run before it.
        ParticleEditor::ResetGroupCounterForTests();
        ParticleEditor::ResetDefaultTextureForTests();
        // The makers have to be in place before a key is pressed, since the editor builds its
        // brushes through them.
        cutscene::InstallParticleCutsceneBrushes();
        editor_ = std::make_unique<ParticleEditor>(nullptr, &system_);
        editor_->NewGroup();
        group_ = editor_->GetCurrentGroup();
        ASSERT_NE(group_, nullptr);
    }
    void TearDown() override
    {
        // The editor goes first, while the makers, the system and the base fixture it was built on
        // are still there.
        editor_.reset();
        // The makers are the process's: other tests expect none.
        for (const char* type : {"SourceEmitter", "VelocityLife", "ParticleGravityBrush", "ParticleAutoBrush",
                                 "ParticleColorBrush", "CutsceneSettings"}) {
            cutscene::SetParticleBrushMaker(type, nullptr);
        }
        TimelineEditorTest::TearDown();
    }

    void PointAt(const math::Vec2& at) { editor_->OnMouseMove(editor_->GetPointer(), at); }
    void SetFrame(int32_t frame) { editor_->GetTimelineEditor().SetCurrentFrame(frame); }
    // The value in out is of use when this returns true. Tests also rely on false to show that a
    // frame has no key.
    bool HasVec2Key(const char* track, int32_t frame, math::Vec2& out) const
    {
        return group_->GetTimelines().GetVec2(track, frame, out);
    }

    // Declared before the editor, which holds its address, so the members are destroyed in the
    // right order as well.
    ParticleSystem system_;
    std::unique_ptr<ParticleEditor> editor_;
    // Borrowed from the editor's current group and not owned here; it must not be used once the
    // editor is gone.
    ParticleCutsceneGroup* group_ = nullptr;
};

TEST_F(ParticleBrushTest, PartsPerSecondIsZeroWithoutACycleOrParticles)
{
    struct Case {
        float cycle;
        int32_t count;
        int32_t rate;
    };
    // The rate is the count divided by the cycle: 100 / 2 = 50 and 10 / 0.5 = 20. A cycle of zero
    // or less gives 0.
    const Case cases[] = {
        {2.0f, 100, 50}, {0.5f, 10, 20}, {1.0f, 1, 1},
        {0.0f, 100, 0},   // no cycle: no division by zero
        {-1.0f, 100, 0},  // a negative cycle emits nothing either
        {2.0f, 0, 0},     // no particles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cycle << " s, " << c.count);
        group_->SetCycle(c.cycle);
        group_->AllocParticles(c.count);
        EXPECT_EQ(cutscene::ParticleSourceBrush::PartsPerSecond(*group_), c.rate);
        // A new brush is made for each case because it reads the group when it is built. The
        // static result, the brush and its panel must then agree.
        cutscene::ParticleSourceBrush brush(editor_.get());
        EXPECT_EQ(brush.GetPartsPerSecond(), c.rate);
        EXPECT_EQ(WidgetOf(brush.GetBrushPanel(), "PartSec")->GetText(), std::to_string(c.rate));
    }
}

TEST_F(ParticleBrushTest, BrushesWithoutAGroupEndAtOnceOrDoNothing)
{
    editor_->SetCurrentGroup(nullptr);
    EXPECT_TRUE(cutscene::ParticleSourceBrush(editor_.get()).IsDone());
    EXPECT_TRUE(cutscene::ParticleVelocityLife(editor_.get()).IsDone());
    EXPECT_TRUE(cutscene::ParticleGravityBrush(editor_.get()).IsDone());
    cutscene::ParticleAutoBrush autoBrush(editor_.get());
    // Unlike the three brushes above, this one stays open without a group, and a press does not
    // start a recording.
    EXPECT_FALSE(autoBrush.IsDone());
    autoBrush.OnPress();
    EXPECT_FALSE(autoBrush.IsRecording());
    cutscene::ParticleColorBrush colour(editor_.get());
    EXPECT_FALSE(colour.OnKey(Key('1'))) << "not consumed without a group";
    cutscene::ParticleVisSettingBrush settings(editor_.get());
    EXPECT_EQ(settings.GetPanel(), nullptr);
}

TEST_F(ParticleBrushTest, TheSourceBrushFillsItsPanelAndSetsTheGroupFromIt)
{
    group_->SetCycle(2.0f);
    group_->AllocParticles(100);
    group_->SetSquareSize(true);
    group_->SetPartSize({0.5f, 0.257f});
    // A frame other than 0 shows that the keys written below go to the timeline's current frame.
    SetFrame(12);
    // Through the editor's key, as the host makes it.
    editor_->OnKeyDown(Key('1'));
    auto* brush = dynamic_cast<cutscene::ParticleSourceBrush*>(editor_->GetBrush());
    ASSERT_NE(brush, nullptr);
    cutscene::BrushPanel& panel = brush->GetBrushPanel();
    ASSERT_NE(panel.GetPanel(), nullptr);
    EXPECT_EQ(panel.GetPanel()->GetName(), "__PARTICLE_BRUSHSOURCE");
    EXPECT_EQ(WidgetOf(panel, "PartSec")->GetText(), "50");
    EXPECT_EQ(WidgetOf(panel, "PartLifeMin")->GetText(), "0.50");
    EXPECT_EQ(WidgetOf(panel, "PartLifeMax")->GetText(), "1.00");
    EXPECT_EQ(WidgetOf(panel, "PartSizeFrom")->GetText(), "50");
    // Sizes appear as whole percentages with the rest cut off: 0.257 becomes 25.7 and shows as 25,
    // where rounding would give 26.
    EXPECT_EQ(WidgetOf(panel, "PartSizeTo")->GetText(), "25");
    EXPECT_EQ(WidgetOf(panel, "PartMax")->GetText(), "100");
    EXPECT_TRUE(dynamic_cast<ui::UICheckBox*>(WidgetOf(panel, "IsSquareCb"))->IsChecked());

    Enter(panel, "PartSizeFrom", "150");
    EXPECT_FLOAT_EQ(group_->GetPartSize().x, 1.5f);
    // The box for this size reads 25, so writing it back along with the other one would turn 0.257
    // into 0.25.
    EXPECT_FLOAT_EQ(group_->GetPartSize().y, 0.257f) << "the size to is left alone";
    Enter(panel, "PartSec", "1000");
    Enter(panel, "PartLifeMax", "2.5");
    // At 1000 particles a second, each living up to 2.5 seconds, 2500 can be alive together. The
    // box then shows the number with a comma for thousands.
    EXPECT_EQ(group_->GetCount(), 2500) << "as many particles as live at once";
    EXPECT_EQ(WidgetOf(panel, "PartMax")->GetText(), "2,500");
    Enter(panel, "PartLifeMin", "many");
    EXPECT_FLOAT_EQ(group_->GetLifespan().x, 0.0f) << "text that is no number gives 0";
    Tick(panel, "AdditiveCB", true);
    EXPECT_TRUE(group_->IsAdditive());
    Tick(panel, "RotatingCB", false);
    EXPECT_FALSE(group_->IsRotating());
    Enter(panel, "Texture", "effect_foam");
    EXPECT_EQ(group_->GetTextureName(), "effect_foam");

    // Keys at the current frame; 4 keys the brush's own life.
    group_->SetPosition({0.6f, 0.55f});
    for (char key : {'1', '2', '3', '4', '5'}) EXPECT_TRUE(brush->OnKey(Key(key))) << key;
    math::Vec2 value;
    ASSERT_TRUE(HasVec2Key("Pos", 12, value));
    // Position keys are stored relative to the middle of the screen: 0.6 - 0.5 = 0.1 and 0.55 -
    // 0.5 = 0.05.
    EXPECT_NEAR(value.x, 0.1f, 1e-5f);
    EXPECT_NEAR(value.y, 0.05f, 1e-5f);
    ASSERT_TRUE(HasVec2Key("Lifespan", 12, value));
    // These are the values typed into the panel, 0 from the text that was no number and 2.5 for
    // the longest life.
    EXPECT_FLOAT_EQ(value.x, 0.0f);
    EXPECT_FLOAT_EQ(value.y, 2.5f);
    ASSERT_TRUE(HasVec2Key("PartSize", 12, value));
    EXPECT_FLOAT_EQ(value.x, 1.5f);
    std::string texture;
    EXPECT_TRUE(group_->GetTimelines().GetString("Texture", 12, texture));
    EXPECT_EQ(texture, "effect_foam");
    EXPECT_FALSE(brush->OnKey(Key('6')));

    // Enter lists the emitter types; a pick replaces the source. T and a pick set the texture.
    EXPECT_TRUE(brush->OnKey(Key(input::vk::Return)));
    auto* list = dynamic_cast<editor::TextSelect*>(editor_->GetSelection());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItems(), (std::vector<std::string>{"sphere", "unit_sphere", "burst_sphere"}));
    // A pick arrives as a bare name, and the list opened last decides what it means: an emitter
    // type after Enter, a texture after T.
    brush->OnPicked("burst_sphere");
    ASSERT_NE(group_->GetSource(), nullptr);
    EXPECT_EQ(group_->GetSource()->GetTypeName(), "burst_sphere");
    EXPECT_TRUE(brush->OnKey(Key('T')));
    EXPECT_NE(dynamic_cast<editor::UISpriteSet*>(editor_->GetSelection()), nullptr);
    brush->OnPicked("effect_snowflake");
    EXPECT_EQ(group_->GetTextureName(), "effect_snowflake");
    EXPECT_EQ(WidgetOf(panel, "Texture")->GetText(), "effect_snowflake");
    // Picking a texture must leave the emitter chosen before it as it was.
    EXPECT_EQ(group_->GetSource()->GetTypeName(), "burst_sphere");

    // A new frame fills the brush from the group again.
    group_->SetLifespan(10.0f, {0.25f, 0.75f});
    // The group was changed from outside, and the brush takes its values over when the frame
    // changes.
    brush->OnFrameChanged(30);
    EXPECT_EQ(WidgetOf(panel, "PartLifeMin")->GetText(), "0.25");

    // Ctrl drags the emitter, Shift grows it by the pointer's movement.
    PointAt({0.3f, 0.3f});
    SDL_SetModState(KMOD_LCTRL);
    brush->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(group_->GetScreenPos().x, 0.3f, 1e-5f);
    // Taken before the drag, because Shift adds the pointer's movement to the size. Going from
    // (0.3, 0.3) to (0.35, 0.32) adds 0.05 and 0.02.
    const math::Vec2 size = group_->GetSize();
    SDL_SetModState(KMOD_LSHIFT);
    PointAt({0.35f, 0.32f});
    brush->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(group_->GetSize().x, size.x + 0.05f, 1e-5f);
    EXPECT_NEAR(group_->GetSize().y, size.y + 0.02f, 1e-5f);
    SDL_SetModState(KMOD_NONE);
}

TEST_F(ParticleBrushTest, TheVelocityBrushChangesOneValueByModifier)
{
    group_->SetDirection(10.0f);
    group_->SetDirRandom(20.0f);
    group_->SetInitialForce(0.3f);
    const math::Vec2 from = group_->GetScreenPos();
    const math::Vec2 at{from.x + 0.1f, from.y - 0.2f};
    const float heading = math::HeadingTo(from, at);
    const float distance = (at - from).Length();
    // The pointer lies up and to the right, about 333 degrees: 37 degrees round through 0 from
    // the direction 10. Ctrl makes that the spread, a positive size.
    ASSERT_NEAR(heading, 333.43f, 0.01f);
    struct Case {
        SDL_Keymod mods;
        float direction, spread, force;
    };
    // Ctrl changes the spread to 370 - 333.43, about 36.57 degrees. Shift changes the force to the
    // distance, the root of 0.01 + 0.04 or about 0.224. With no modifier the direction becomes the
    // heading. The other two values must keep their starting figures.
    const Case cases[] = {
        {KMOD_LCTRL, 10.0f, 370.0f - heading, 0.3f},
        {KMOD_LSHIFT, 10.0f, 20.0f, distance},
        {KMOD_NONE, heading, 20.0f, 0.3f},
    };
    PointAt(at);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mods));
        // Render writes to the group, so the three values are put back before the next brush is
        // built from them.
        group_->SetDirection(10.0f);
        group_->SetDirRandom(20.0f);
        group_->SetInitialForce(0.3f);
        cutscene::ParticleVelocityLife brush(editor_.get());
        SDL_SetModState(c.mods);
        brush.Render({0.0f, 0.0f}, 1.0f);
        SDL_SetModState(KMOD_NONE);
        EXPECT_NEAR(group_->GetDirection(), c.direction, 1e-4f);
        EXPECT_NEAR(group_->GetDirRandom(), c.spread, 1e-4f);
        EXPECT_NEAR(group_->GetInitialForce(), c.force, 1e-5f);
    }

    SetFrame(5);
    // The last case ran without a modifier, so the group's direction is the heading, and a new
    // brush picks that up and keys it.
    cutscene::ParticleVelocityLife brush(editor_.get());
    for (char key : {'1', '2', '3'}) EXPECT_TRUE(brush.OnKey(Key(key)));
    float value = 0.0f;
    EXPECT_TRUE(group_->GetTimelines().GetFloat("Direction", 5, value));
    EXPECT_NEAR(value, heading, 1e-4f);
    EXPECT_TRUE(group_->GetTimelines().GetFloat("DirRandom", 5, value));
    EXPECT_TRUE(group_->GetTimelines().GetFloat("InitialForce", 5, value));
    EXPECT_FALSE(brush.OnKey(Key('4')));
}

TEST_F(ParticleBrushTest, TheGravityBrushPointsFromTheGroupAndKeysIt)
{
    const math::Vec2 from = group_->GetScreenPos();
    PointAt({from.x, from.y + 0.2f});
    cutscene::ParticleGravityBrush brush(editor_.get());
    brush.Render({0.0f, 0.0f}, 1.0f);
    // The strength is the distance from the group to the pointer, here 0.2 straight down.
    EXPECT_NEAR(brush.GetStrength(), 0.2f, 1e-5f);
    EXPECT_NEAR(group_->GetGravity().Length(), 0.2f, 1e-5f);
    const math::Vec2 expected = math::DirectionFromAngle(math::HeadingTo(from, {from.x, from.y + 0.2f})) * 0.2f;
    EXPECT_NEAR(group_->GetGravity().x, expected.x, 1e-5f);
    EXPECT_NEAR(group_->GetGravity().y, expected.y, 1e-5f);
    SetFrame(7);
    EXPECT_TRUE(brush.OnKey(Key('1')));
    math::Vec2 value;
    ASSERT_TRUE(HasVec2Key("Gravity", 7, value));
    EXPECT_NEAR(value.y, expected.y, 1e-5f);
    EXPECT_FALSE(brush.OnKey(Key('2')));

    // A new brush starts from the group's gravity.
    cutscene::ParticleGravityBrush again(editor_.get());
    // The group stores gravity as one vector, so a new brush has to work out the strength from its
    // length and the angle from its heading.
    EXPECT_NEAR(again.GetStrength(), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(again.GetAngle(), math::HeadingOf(group_->GetGravity()));
}

TEST_F(ParticleBrushTest, TheAutoBrushKeysTheFollowingFramesAtMostOncePerFrameTime)
{
    SetFrame(40);
    ClockedAutoBrush brush(editor_.get());
    EXPECT_TRUE(brush.WantsClicks());
    PointAt({0.7f, 0.6f});
    // The first press starts the recording and the clock, and the later presses write the keys.
    brush.OnPress();
    EXPECT_TRUE(brush.IsRecording());
    brush.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(group_->GetScreenPos().x, 0.7f, 1e-5f) << "the group follows the pointer while recording";
    math::Vec2 value;
    EXPECT_FALSE(HasVec2Key("Pos", 40, value)) << "the first press writes no key";
    EXPECT_FALSE(HasVec2Key("Pos", 41, value));
    brush.now += 0.02f;
    brush.OnPress();
    EXPECT_FALSE(HasVec2Key("Pos", 41, value)) << "not yet 1/30 s";
    // Two steps of 0.02 make 0.04 seconds since the start, which is past 1/30, about 0.033, so
    // this press writes the key for frame 41.
    brush.now += 0.02f;
    brush.OnPress();
    ASSERT_TRUE(HasVec2Key("Pos", 41, value));
    // The key holds the position relative to the middle of the screen, 0.7 - 0.5 = 0.2.
    EXPECT_NEAR(value.x, 0.2f, 1e-5f);
    brush.now += 0.04f;
    brush.OnPress();
    // Another 0.04 seconds have passed since the last key, so the brush moves on to frame 42 by
    // its own count.
    EXPECT_TRUE(HasVec2Key("Pos", 42, value));
    EXPECT_EQ(editor_->GetTimelineEditor().GetCurrentFrame(), 40) << "the timeline's frame stays";

    brush.OnRelease();
    EXPECT_FALSE(brush.IsRecording());
    PointAt({0.1f, 0.1f});
    brush.Render({0.0f, 0.0f}, 1.0f);
    // After the release the group stays where the recording left it, although the pointer has
    // moved and Render has run.
    EXPECT_NEAR(group_->GetScreenPos().x, 0.7f, 1e-5f);
}

TEST_F(ParticleBrushTest, TheColourBrushKeysTheColourItHolds)
{
    SetFrame(3);
    cutscene::ParticleColorBrush brush(editor_.get());
    brush.OnColorChanged(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_EQ(brush.GetCurrentPacked(), num::MakeColorARGB(0.2f, 0.4f, 0.6f, 1.0f));
    math::Vec4 colour;
    // Changing the colour updates what the brush holds; a key is written when 1, 2 or 3 is
    // pressed.
    EXPECT_FALSE(group_->GetTimelines().GetVec4("ColorStart", 3, colour)) << "a colour change keys nothing";
    struct Case {
        char key;
        const char* track;
    };
    for (const Case& c : {Case{'1', "ColorStart"}, Case{'2', "ColorMid"}, Case{'3', "ColorEnd"}}) {
        SCOPED_TRACE(c.track);
        brush.OnColorPicked(0.2f, 0.4f, 0.6f, 1.0f);
        EXPECT_TRUE(brush.OnKey(Key(c.key)));
        ASSERT_TRUE(group_->GetTimelines().GetVec4(c.track, 3, colour));
        EXPECT_FLOAT_EQ(colour.y, 0.4f);
    }
    // The ramp refilled from the keys: start, middle and end are the picked colour.
    const num::ColorARGB middle = group_->SampleColorRamp(0.5f);
    // Green is the second lowest byte and blue the lowest: 0.4 x 255 = 102 and 0.6 x 255 = 153.
    // One step either way is allowed for rounding while the ramp is filled.
    EXPECT_NEAR(static_cast<int>((middle >> 8) & 0xFFu), 102, 1);
    EXPECT_NEAR(static_cast<int>(middle & 0xFFu), 153, 1);
    EXPECT_FALSE(brush.OnKey(Key('4')));
}

TEST_F(ParticleBrushTest, TheSettingsBrushTurnsTickedTimelinesIntoThePropertyText)
{
    // Written in lower case on purpose: the brush must still find the Size timeline and tick its
    // box.
    editor_->GetTimelineEditor().SetPropertyText("size");
    editor_->OnKeyDown(Key('F'));
    auto* brush = dynamic_cast<cutscene::ParticleVisSettingBrush*>(editor_->GetBrush());
    ASSERT_NE(brush, nullptr);
    cutscene::BrushPanel& panel = brush->GetBrushPanel();
    ASSERT_NE(panel.GetPanel(), nullptr);
    EXPECT_EQ(panel.GetPanel()->GetName(), "__PARTICLE_VIS_SETTINGS");
    EXPECT_NE(WidgetOf(panel, "PosLBL"), nullptr);
    EXPECT_TRUE(dynamic_cast<ui::UICheckBox*>(WidgetOf(panel, "Size"))->IsChecked()) << "names match by hash";
    EXPECT_FALSE(dynamic_cast<ui::UICheckBox*>(WidgetOf(panel, "Pos"))->IsChecked());

    Tick(panel, "Pos", true);
    // The text is built again from the ticked boxes, in the timelines' own spelling and with a
    // comma and a space after every name, the last one included. Pos comes first although Size was
    // ticked earlier.
    EXPECT_EQ(editor_->GetTimelineEditor().GetPropertyText(), "Pos, Size, ") << "in timeline order";
    Tick(panel, "Size", false);
    EXPECT_EQ(editor_->GetTimelineEditor().GetPropertyText(), "Pos, ");
    Tick(panel, "Pos", false);
    // With no box ticked the text is empty, with no separator left behind.
    EXPECT_EQ(editor_->GetTimelineEditor().GetPropertyText(), "");
}

} // namespace
} // namespace editortest
