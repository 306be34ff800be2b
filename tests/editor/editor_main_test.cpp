/*
 * Feeds key, pointer, wheel and frame events to an editor and checks who received them and in what
 * order. The recording brushes, plugins and panels write to the same log_ as the editor's own
 * hooks, so one comparison covers both the receivers and their sequence. Setup can write to that
 * log too, which is why it is cleared just before the action under test. The autosave history, the
 * SDL modifier state and the UI manager outlive a single editor, so tests that build one editor
 * per table row have to put back what they changed.
 */
#include "editor_fixture.h"

#include <cmath>

#include "ui/ui_widget.h"

namespace editortest {
namespace {

using editor::EditorMain;

// ---- Key routing -----------------------------------------------------------------------------

enum class PluginKind { None, Consumes, PassesOn, IgnoresKeys };

// A key travels down a chain and stops at the first receiver that consumes it. Each row names the
// receivers that must appear in the log, so a row also fails when the key goes too far or skips a
// stage.
TEST_F(EditorTest, KeyDownGoesToTextFocusBrushPluginEditorThenBuiltIns)
{
    struct Case {
        const char* name;
        bool textFocus;
        bool brush;
        bool brushConsumes;
        PluginKind plugin;
        bool editorConsumes;
        bool ctrl;
        int32_t key;
        Log expected;
    };
    // Rows with a brush but no consumer show it twice: first as the receiver of the raw key, then,
    // after the editor hook, as the target of the built-in action. For Ctrl+Z that gives
    // brush:key, editor:key, brush:key, and no undo runs. In the last row the old brush is
    // destroyed and the change hook fires before the creator is called, then the hook fires again
    // for the new brush.
    const Case cases[] = {
        {"text field holds the focus", true, true, false, PluginKind::Consumes, false, false, Letter('G'), {}},
        {"brush consumes", false, true, true, PluginKind::Consumes, false, false, Letter('G'), {"brush:key"}},
        {"plugin consumes", false, true, false, PluginKind::Consumes, false, false, Letter('G'),
         {"brush:key", "plugin:key"}},
        {"plugin passes on", false, false, false, PluginKind::PassesOn, false, false, Letter('G'),
         {"plugin:key", "editor:key", "snap on"}},
        {"plugin ignores keys", false, false, false, PluginKind::IgnoresKeys, false, false, Letter('G'),
         {"editor:key", "snap on"}},
        {"editor hook consumes", false, false, false, PluginKind::None, true, false, Letter('G'), {"editor:key"}},
        {"Ctrl+G keeps snapping off", false, false, false, PluginKind::None, false, true, Letter('G'),
         {"editor:key"}},
        {"D switches editing off", false, false, false, PluginKind::None, false, false, Letter('D'),
         {"editor:key", "editing off"}},
        {"H hides the help", false, false, false, PluginKind::None, false, false, Letter('H'),
         {"editor:key", "help off"}},
        {"Ctrl+Z without a brush undoes", false, false, false, PluginKind::None, false, true, Letter('Z'),
         {"editor:key", "save:<save>/autosave/before_undo", "clear", "load:<save>/autosave/auto_000"}},
        {"Ctrl+Z with a brush goes back to the brush", false, true, false, PluginKind::None, false, true,
         Letter('Z'), {"brush:key", "editor:key", "brush:key"}},
        {"Enter", false, true, false, PluginKind::None, false, false, input::vk::Return,
         {"brush:key", "editor:key", "brush:enter"}},
        {"Shift", false, true, false, PluginKind::None, false, false, input::vk::Shift,
         {"brush:key", "editor:key", "brush:shift"}},
        {"Ctrl", false, true, false, PluginKind::None, false, false, input::vk::Control,
         {"brush:key", "editor:key", "brush:ctrl"}},
        {"Space ends the brush without hooks", false, true, false, PluginKind::None, false, false,
         input::vk::Space, {"brush:key", "editor:key", "brush:gone"}},
        {"a brush type's key replaces the brush", false, true, false, PluginKind::None, false, false,
         Letter('B'), {"brush:key", "editor:key", "brush:gone", "editor:changed", "made:key", "editor:changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = Document();
        TestEditor editor(document.get(), &log_);
        editor.AddBrushType("maker", Letter('B'), [this](EditorMain& owner) {
            // Logged by the creator itself, not by a key reaching the new brush, so the entry
            // marks the moment of creation within the sequence.
            log_.push_back("made:key");
            return std::make_unique<RecordingBrush>(&owner, &log_, "made");
        });
        if (c.brush) {
            auto brush = std::make_unique<RecordingBrush>(&editor, &log_);
            brush->consumeKeys = c.brushConsumes;
            editor.SetBrush(std::move(brush));
        }
        if (c.plugin != PluginKind::None) {
            auto plugin = std::make_unique<RecordingPlugin>(document.get(), &log_);
            // IgnoresKeys also sets consumes. If the editor offered such a plugin the key anyway,
            // plugin:key would show up and the key would end there, so the row would fail.
            plugin->consumes = c.plugin != PluginKind::PassesOn;
            plugin->ignoresKeys = c.plugin == PluginKind::IgnoresKeys;
            editor.SetChild(std::move(plugin));
        }
        editor.consumeEditorKeys = c.editorConsumes;
        ui::UIManager& manager = ui::UIManager::Instance();
        ui::UIWidget* panel = manager.AddEmptyPanel("panel");
        panel->Create("panel", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
        auto* field = new ui::UIWidget(panel, "field");
        field->Create("field", math::Vec2(0.1f, 0.1f), math::Vec2(0.2f, 0.05f));
        ASSERT_TRUE(panel->AddChild(field));
        field->SetCanEdit(true, false);
        // The panel and the editable field exist in every row, so the focus is the one interface
        // difference between them. A mere text field on screen must not swallow keys.
        if (c.textFocus) manager.SetTextFocus(field);
        SDL_SetModState(c.ctrl ? KMOD_LCTRL : KMOD_NONE);
        log_.clear();

        editor.OnKeyDown(Key(c.key));
        // Snap, editing and help are flags that log nothing themselves. Turning a changed flag
        // into a log entry lets the same comparison catch a built-in that ran when it should not
        // have, such as Ctrl+G switching snapping on.
        if (editor.GetSnap()) log_.push_back("snap on");
        if (!editor.IsEditingEnabled()) log_.push_back("editing off");
        if (!editor.IsHelpShown()) log_.push_back("help off");
        EXPECT_EQ(log_, c.expected);
        if (c.key == Letter('B')) {
            ASSERT_NE(editor.GetBrush(), nullptr);
            // The brush carries the name its type was registered under, not the "made" label its
            // creator passed for the log.
            EXPECT_EQ(editor.GetBrush()->GetName(), "maker");
        }
        SDL_SetModState(KMOD_NONE);
        manager.ResetForTests();
        // Constructing an editor writes a snapshot and advances the shared index. The Ctrl+Z row
        // is the tenth, so without this reset its construction snapshot would be auto_009 instead
        // of the expected auto_000.
        ResetHistory();
    }
}

TEST_F(EditorTest, HeldKeysNudgeTheBrushAndIntensityStaysInRange)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    editor.SetBrush(std::make_unique<RecordingBrush>(&editor, &log_));
    log_.clear();
    for (int32_t key : {input::vk::Left, input::vk::Right, input::vk::Up, input::vk::Down}) {
        editor.OnKeyHeld(Key(key));
    }
    EXPECT_EQ(log_, (Log{"brush:nudgex:-1", "brush:nudgex:1", "brush:nudgey:-1", "brush:nudgey:1"}));

    // A long frame: Insert would carry the intensity past 1, Delete past 0.
    editor.Tick(20.0f);
    // Both held keys work with the length of the last tick, here 20 seconds, and the result is
    // clamped to the range 0 to 1.
    editor.OnKeyHeld(Key(input::vk::Insert));
    EXPECT_FLOAT_EQ(editor.GetBrush()->GetIntensity(), 1.0f);
    editor.OnKeyHeld(Key(input::vk::Delete));
    EXPECT_FLOAT_EQ(editor.GetBrush()->GetIntensity(), 0.0f);
    editor.Tick(1.0f);
    editor.OnKeyHeld(Key(input::vk::Insert));
    // Starting from 0, one second of Insert adds 0.2. At that rate the 20 second frame above
    // amounts to a step of 4, far beyond either end of the range.
    EXPECT_FLOAT_EQ(editor.GetBrush()->GetIntensity(), 0.2f);
}

TEST_F(EditorTest, BrushTypesKeepTheFirstNameAndSkipNullCreators)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    editor.AddBrushType("Tile", Letter('T'), [this](EditorMain& owner) {
        return std::make_unique<RecordingBrush>(&owner, &log_, "first");
    });
    // Differs from the first type only in letter case and in its creator. The log label tells
    // which creator ran: "first:press" below means the later registration did not replace the
    // earlier one.
    editor.AddBrushType("TILE", Letter('T'), [this](EditorMain& owner) {
        return std::make_unique<RecordingBrush>(&owner, &log_, "second");
    });
    editor.AddBrushType("empty", Letter('E'), nullptr);
    // Unlike the null creator above, this one can be called but returns no brush. Pressing its key
    // while the Tile brush is active still ends that brush, so the editor is left with none.
    editor.AddBrushType("refuses", Letter('R'), [](EditorMain&) { return std::unique_ptr<editor::EditorBrush>(); });

    EXPECT_TRUE(editor.HasBrushForKey(Letter('T')));
    EXPECT_FALSE(editor.HasBrushForKey(Letter('E')));
    log_.clear();
    editor.OnKeyDown(Key(Letter('T')));
    ASSERT_NE(editor.GetBrush(), nullptr);
    EXPECT_EQ(editor.GetBrush()->GetName(), "Tile");
    editor.GetBrush()->OnPress();
    EXPECT_EQ(log_.back(), "first:press");

    // A creator that makes nothing leaves the editor without a brush.
    editor.OnKeyDown(Key(Letter('R')));
    EXPECT_EQ(editor.GetBrush(), nullptr);
}

// ---- Snapping --------------------------------------------------------------------------------

TEST_F(EditorTest, SnappingTruncatesTowardZeroInWorldUnits)
{
    struct Case {
        const char* name;
        bool snap;
        math::Vec2 camera;
        math::Vec2 origin;
        float pointerX;
        float expectedX;
    };
    // With a cell width of 0.01, the first row adds the camera: 0.3 + 0.2345 = 0.5345, cut to 53
    // cells or 0.53, and taking the camera off again gives 0.23. The second cuts -3.45 cells to
    // -3, so -0.03, where rounding down would give -0.04. The third measures from the origin:
    // 0.0172 - 0.005 = 0.0122, one cell, and 0.01 + 0.005 = 0.015.
    const Case cases[] = {
        {"camera offset, world 0.5345", true, {0.3f, 0.0f}, {0.0f, 0.0f}, 0.2345f, 0.23f},
        {"negative world x goes toward zero", true, {0.0f, 0.0f}, {0.0f, 0.0f}, -0.0345f, -0.03f},
        {"grid origin shifts the lines", true, {0.0f, 0.0f}, {0.005f, 0.0f}, 0.0172f, 0.015f},
        {"snapping off keeps the pointer", false, {0.3f, 0.0f}, {0.0f, 0.0f}, 0.2345f, 0.2345f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = Document();
        TestEditor editor(document.get(), &log_);
        // Ten pixels of a 1000 x 800 screen.
        EXPECT_FLOAT_EQ(editor.GetGridSize().x, 0.01f);
        EXPECT_FLOAT_EQ(editor.GetGridSize().y, 0.0125f);
        editor.OnKeyDown(Key(Letter('H')));  // help off: nothing to print
        // The camera reaches the editor through Render, while OnMouseMove takes none, so a frame
        // has to be drawn before the pointer moves.
        editor.Render(c.camera, 1.0f);
        editor.SetGridOrigin(c.origin);
        if (c.snap) editor.OnKeyDown(Key(Letter('G')));
        editor.OnMouseMove(math::Vec2(0.0f, 0.0f), math::Vec2(c.pointerX, 0.0f));
        EXPECT_NEAR(editor.GetPointer().x, c.expectedX, 1e-5f);
        ResetHistory();
    }
}

// ---- Pointer ---------------------------------------------------------------------------------

TEST_F(EditorTest, PointerEventsSkipTheBrushWhileAPanelIsVisible)
{
    struct Case {
        const char* name;
        bool panelShown;
        Log expected;
    };
    // The wheel value 2 reaches the brush as a nudge of 10, but a visible panel as a scroll of -2,
    // with the sign turned round. A shown panel also keeps the brush from being drawn.
    const Case cases[] = {
        {"panel hidden", false, {"brush:press", "brush:release", "brush:nudgex:10", "brush:render"}},
        {"panel shown", true, {"panel:scroll:-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = Document();
        TestEditor editor(document.get(), &log_);
        editor.OnKeyDown(Key(Letter('H')));
        editor.SetBrush(std::make_unique<RecordingBrush>(&editor, &log_));
        auto panel = std::make_unique<RecordingPanel>(&log_);
        RecordingPanel* raw = panel.get();
        editor.OpenSelection(std::move(panel));
        // Opening a panel shows it, so the flag has to be set afterwards. The raw pointer is
        // needed because the editor now owns the panel.
        raw->shown = c.panelShown;
        log_.clear();
        const math::Vec2 at(0.5f, 0.5f);
        editor.OnMouseDown(0, at);
        editor.OnMouseUp(0, at);
        editor.OnMouseWheel(2, 0);
        editor.Render(math::Vec2(0.0f, 0.0f), 1.0f);
        EXPECT_EQ(log_, c.expected);
        // False in both rows: a hidden panel still blocks editing for as long as the editor holds
        // it, and no tick has run here to drop it.
        EXPECT_EQ(editor.CanEdit(), false);
        log_.clear();
    }
}

TEST_F(EditorTest, ClicksActAsPressesUntilTheFirstSetBrush)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    // A brush an editor placed by its own code: no SetBrush yet, so a click is a press.
    editor.PlaceBrush(std::make_unique<RecordingBrush>(&editor, &log_));
    log_.clear();
    editor.OnMouseButton(0, math::Vec2(0.5f, 0.5f));
    EXPECT_EQ(log_, (Log{"brush:press"}));

    editor.SetBrush(std::make_unique<RecordingBrush>(&editor, &log_));
    log_.clear();
    editor.OnMouseButton(0, math::Vec2(0.5f, 0.5f));
    // From the first SetBrush on, a plain click no longer reaches a brush that has not asked for
    // clicks.
    EXPECT_TRUE(log_.empty());

    // A brush that wants clicks gets right clicks first; a consumed one goes no further.
    auto clicker = std::make_unique<RecordingBrush>(&editor, &log_);
    clicker->wantsClicks = true;
    clicker->consumeRightUp = true;
    editor.SetBrush(std::move(clicker));
    log_.clear();
    editor.OnMouseButton(1, math::Vec2(0.5f, 0.5f));
    editor.OnMouseButton(0, math::Vec2(0.5f, 0.5f));
    // The right click was consumed, so it adds no press. The one press comes from the left click.
    EXPECT_EQ(log_, (Log{"brush:rightup", "brush:press"}));
}

TEST_F(EditorTest, ReleaseWithoutBrushGoesToTheEditor)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    log_.clear();
    EXPECT_TRUE(editor.OnMouseUp(0, math::Vec2(0.5f, 0.5f)));
    // A release that nobody takes returns false and leaves no trace in the log.
    EXPECT_FALSE(editor.OnMouseUp(2, math::Vec2(0.5f, 0.5f)));
    EXPECT_EQ(log_, (Log{"editor:leftup"}));
}

// ---- Frame -----------------------------------------------------------------------------------

TEST_F(EditorTest, AFinishedBrushEndsAndSnapshotsWhenAutosaveIsOn)
{
    for (bool autosave : {false, true}) {
        SCOPED_TRACE(autosave);
        auto document = Document();
        TestEditor editor(document.get(), &log_);
        editor.SetAutosaveEnabled(autosave);
        editor.SetBrush(std::make_unique<RecordingBrush>(&editor, &log_));
        editor.GetBrush()->SetDone(true);
        log_.clear();
        editor.Tick(0.016f);
        // The brush is gone before the change hook runs, and the snapshot is written before the
        // done hook. The snapshot is number 001 because constructing the editor already wrote 000.
        Log expected{"brush:gone", "editor:changed"};
        if (autosave) expected.push_back("save:<save>/autosave/auto_001");
        expected.push_back("editor:done");
        EXPECT_EQ(log_, expected);
        EXPECT_EQ(editor.GetBrush(), nullptr);
        ResetHistory();
    }
}

TEST_F(EditorTest, APanelGoesAwayWhenHiddenOrFinished)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    auto panel = std::make_unique<RecordingPanel>(&log_);
    RecordingPanel* raw = panel.get();
    editor.OpenSelection(std::move(panel));
    EXPECT_TRUE(raw->shown);
    editor.Tick(0.016f);
    ASSERT_NE(editor.GetSelection(), nullptr);
    // The key only hides the panel; the object lives until the next tick removes it. After that
    // tick raw dangles and must not be used.
    editor.OnKeyDown(Key(Letter('V')));
    EXPECT_FALSE(raw->shown);
    log_.clear();
    editor.Tick(0.016f);
    EXPECT_EQ(editor.GetSelection(), nullptr);
    EXPECT_EQ(log_, (Log{"panel:gone"}));

    editor.OpenSelection(std::make_unique<RecordingPanel>(&log_));
    // Finishes the panel without hiding it, so this checks the second way out on its own.
    static_cast<RecordingPanel*>(editor.GetSelection())->finished = true;
    editor.Tick(0.016f);
    EXPECT_EQ(editor.GetSelection(), nullptr);
}

TEST_F(EditorTest, APluginThatAsksToCloseIsClosedInTheNextTick)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    auto plugin = std::make_unique<RecordingPlugin>(document.get(), &log_);
    plugin->blocksTick = true;
    editor.SetChild(std::move(plugin));
    editor.SetBrush(std::make_unique<RecordingBrush>(&editor, &log_));
    editor.GetBrush()->SetDone(true);
    log_.clear();
    editor.Tick(0.016f);
    // The plugin blocks the host's tick: the finished brush stays.
    EXPECT_EQ(log_, (Log{"plugin:tick"}));
    // Closing is only a request: the child is still there until the next tick, which runs the
    // plugin once more and then closes it. The finished brush is not ended in that tick either, as
    // no brush:gone is logged.
    editor.CloseChild(false);
    ASSERT_NE(editor.GetChild(), nullptr);
    editor.Tick(0.016f);
    EXPECT_EQ(log_, (Log{"plugin:tick", "plugin:tick", "plugin:close"}));
    EXPECT_EQ(editor.GetChild(), nullptr);
}

TEST_F(EditorTest, CanEditFollowsPanelPluginAndSwitch)
{
    struct Case {
        const char* name;
        bool panel;
        bool plugin;
        bool pluginEditing;
        bool pluginBlocksRender;
        bool hostEditing;
        bool expected;
    };
    // An open panel decides first. Next a plugin that can edit answers yes, even with the host
    // switched off. A plugin that cannot edit forces a no if it blocks rendering; otherwise the
    // host's own switch counts.
    const Case cases[] = {
        {"plain", false, false, false, false, true, true},
        {"switched off", false, false, false, false, false, false},
        {"panel open", true, false, false, false, true, false},
        {"plugin can edit, host off", false, true, true, false, false, true},
        {"plugin cannot, blocks render", false, true, false, true, true, false},
        {"plugin cannot, host decides", false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = Document();
        TestEditor editor(document.get(), &log_);
        if (c.panel) editor.OpenSelection(std::make_unique<RecordingPanel>(&log_));
        if (c.plugin) {
            auto plugin = std::make_unique<RecordingPlugin>(document.get(), &log_);
            // Lets the D pressed on the host below pass the plugin and reach the host's own
            // switch.
            plugin->ignoresKeys = true;
            plugin->blocksRender = c.pluginBlocksRender;
            // The recording plugin logs keys instead of handling them: switch through the base.
            if (!c.pluginEditing) plugin->EditorMain::OnKeyDown(Key(Letter('D')));
            editor.SetChild(std::move(plugin));
        }
        if (!c.hostEditing) editor.OnKeyDown(Key(Letter('D')));
        EXPECT_EQ(editor.CanEdit(), c.expected);
        ResetHistory();
    }
}

} // namespace
} // namespace editortest

namespace editortest {
namespace {

// An editor that throttles held keys to one action per interval.
class ThrottledEditor : public TestEditor {
public:
    using TestEditor::TestEditor;
    float GetKeyRepeatInterval() override { return 0.1f; }
};

TEST_F(EditorTest, HeldKeysRepeatOncePerIntervalWhenThrottled)
{
    auto document = Document();
    ThrottledEditor editor(document.get(), &log_);
    editor.SetBrush(std::make_unique<RecordingBrush>(&editor, &log_));
    editor.ResetKeyRepeat();
    log_.clear();
    // The waits add up across frames: 0.05 and 0.09 stay inside the 0.1 interval, then 0.11 passes
    // it and the key acts. That action starts a new wait, so the last row, with no time passed, is
    // blocked.
    const struct {
        float tick;
        bool acts;
    } frames[] = {
        {0.0f, true},    // a fresh brush acts at once
        {0.05f, false},  // inside the interval
        {0.04f, false},
        {0.02f, true},   // the interval has run out
        {0.0f, false},
    };
    size_t actions = 0;
    for (const auto& frame : frames) {
        editor.Tick(frame.tick);
        editor.OnKeyHeld(Key(input::vk::Right));
        if (frame.acts) ++actions;
        // Counts the whole log, so an action must write exactly one entry, and neither a tick nor
        // a blocked key may write any.
        EXPECT_EQ(log_.size(), actions) << frame.tick;
    }
}

TEST_F(EditorTest, AReleaseOverTheInterfaceIsIgnored)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    editor.SetBrush(std::make_unique<RecordingBrush>(&editor, &log_));
    ui::UIWidget* panel = ui::UIManager::Instance().AddEmptyPanel("panel");
    panel->Create("panel", math::Vec2(0.0f, 0.0f), math::Vec2(0.5f, 1.0f));
    panel->SetBlockAll(true);
    log_.clear();
    EXPECT_FALSE(editor.OnMouseUp(1, math::Vec2(0.25f, 0.5f)));
    EXPECT_FALSE(editor.OnMouseUp(0, math::Vec2(0.25f, 0.5f)));
    EXPECT_TRUE(log_.empty());
    // The panel covers x from 0 to 0.5, so 0.75 lies outside it. The brush survived the ignored
    // releases and still gets this one.
    EXPECT_TRUE(editor.OnMouseUp(0, math::Vec2(0.75f, 0.5f)));
    EXPECT_EQ(log_, (Log{"brush:release"}));
}

} // namespace
} // namespace editortest
