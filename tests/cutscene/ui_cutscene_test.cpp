// UI cutscenes over the recording device: native sizes, the panel reused and hidden, lengths,
// the frame clock and its sounds, shared widget pictures, move offsets, drawing, saving, keys,
// and the widget or panel deleted under a bound element.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/write_lua.h"
#include "cutscene_fixtures.h"
#include "ui/ui_panel_widget.h"
#include "ui_cutscene_fixture.h"

namespace {

using cutscene::UICutscene;
using cutscene::UICutsceneElement;
using math::Vec2;

// About a thirtieth of a second: two of these taken from 0.07 s leave roughly 0.0033 s.
constexpr float kUIFrame = cutscene::kCutsceneFrameLength;

// A cutscene over the stage panel with one element per widget name, each moved by a "Pos" key
// at frame 0 (and any further keys given).
std::string StageCutscene(const std::vector<std::string>& elements, const std::string& settings = "",
                          const std::string& keys = "")
{
    // Both extra strings are pasted in as they are, so a non-empty one must begin with a comma.
    // The settings name no native size unless the caller adds one, which leaves the keys unscaled.
    std::string text = "UICutscene = { Settings = { UIFile = \"ui/cutscene_stage.ui\"" + settings + " }, Elements = {\n";
    for (const std::string& widget : elements) {
        text += "{ Name = \"" + widget + "\", Widget = \"" + widget +
                "\", Timeline = { { Name = \"Pos\", Values = { { Frame = 0, Value = { 0.5, 0.5 } } } }" + keys +
                " } },\n";
    }
    return text + "} }\n";
}

// An empty subclass gives these tests a suite name of their own; googletest requires all tests of
// one suite to share the same fixture class.
class UICutsceneFileTest : public cutscenetest::UICutsceneTest {};

TEST_F(UICutsceneFileTest, VecKeysAreScaledByTheLastLoadedNativeSize)
{
    // A key is multiplied by native size over screen size on each axis. In the first row 683 x
    // 1366 / 1920 gives about 485.9, and 384 x 768 / 1080 about 273.1. In the last row the zero
    // width discards the height too: y stays 384 instead of becoming 273.1.
    const struct {
        const char* settings;  // the file's "Settings" table, or none
        uint32_t screenWidth, screenHeight;
        float x, y;            // the key { 683, 384 } read back
    } cases[] = {
        {"Settings = { NativeWidth = 1366, NativeHeight = 768 },", 1920, 1080, 683.0f * 1366.0f / 1920.0f,
         384.0f * 768.0f / 1080.0f},
        {"Settings = { NativeWidth = 1920, NativeHeight = 1080 },", 1920, 1080, 683.0f, 384.0f},
        // Before any UI cutscene set it, the size is the start-up 800 x 600.
        {"", 1024, 512, 683.0f * 800.0f / 1024.0f, 384.0f * 600.0f / 512.0f},
        // Without the two keys, or with no size, the screen's own size.
        {"Settings = { },", 1920, 1080, 683.0f, 384.0f},
        {"Settings = { NativeWidth = 0, NativeHeight = 768 },", 1920, 1080, 683.0f, 384.0f},
    };
    // The cache hands entries out by name, so every case loads under a fresh one; a repeated name
    // could return the cutscene of an earlier case.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // Loading leaves its native size behind in this shared value. Without the reset the row
        // with no settings would see the size of the row before it, not the start-up one.
        cutscene::GetUINativeSize() = {};
        gfx::SetScreenSize(c.screenWidth, c.screenHeight);
        UICutscene* cutscene = Load(std::string("UICutscene = { ") + c.settings +
                                        " Elements = { { Name = \"e\", Timeline = { { Name = \"Pos\", Values = { "
                                        "{ Frame = 0, Value = { 683, 384 } } } } } } } }",
                                    "native" + std::to_string(n++));
        ASSERT_NE(cutscene, nullptr);
        ASSERT_EQ(cutscene->GetElements().size(), 1u);
        EXPECT_NEAR(cutscene->GetElements()[0]->GetPosition().x, c.x, 0.05f);
        EXPECT_NEAR(cutscene->GetElements()[0]->GetPosition().y, c.y, 0.05f);
    }
    EXPECT_TRUE(log_.Contains("native size 0 x 768 is not a size"));

    // A later cutscene without settings keeps the last file's size, and so does every other
    // kind's Vec2 key.
    gfx::SetScreenSize(1920, 1080);
    // Loaded just for the size it leaves behind: the next file has no settings, so its key { 1920,
    // 1080 } is scaled by 1366 / 1920 and 768 / 1080 to { 1366, 768 }.
    Load("UICutscene = { Settings = { NativeWidth = 1366, NativeHeight = 768 } }", "first");
    UICutscene* later = Load("UICutscene = { Elements = { { Name = \"e\", Timeline = { { Name = \"Pos\", "
                             "Values = { { Frame = 0, Value = { 1920, 1080 } } } } } } } }",
                             "later");
    ASSERT_NE(later, nullptr);
    EXPECT_NEAR(later->GetElements()[0]->GetPosition().x, 1366.0f, 0.05f);
    EXPECT_NEAR(later->GetElements()[0]->GetPosition().y, 768.0f, 0.05f);
}

TEST_F(UICutsceneFileTest, SavingWritesTheCurrentScreenAndFrameZeroKeys)
{
    WriteStage();
    // The screen differs from the file's 800 x 600 on purpose, so the saved text shows which of
    // the two sizes Save writes.
    gfx::SetScreenSize(1366, 768);
    UICutscene* cutscene = Load("UICutscene = { Settings = { UIFile = \"ui/cutscene_stage.ui\", NativeWidth = 800, "
                                "NativeHeight = 600 }, Elements = { { Name = \"still\", Widget = \"badge\", "
                                "Additive = 1 } } }");
    ASSERT_NE(cutscene, nullptr);
    // The element has a widget but no timeline, so its place and size can come from nothing but
    // the widget.
    UICutsceneElement& still = *cutscene->GetElements()[0];
    // Without keys it sits where its widget is: centred on it, at its size, white, unturned.
    ui::UIWidget* badge = still.GetWidget();
    ASSERT_NE(badge, nullptr);
    EXPECT_FLOAT_EQ(still.GetPosition().x, badge->GetScreenPosition().x + badge->GetSize().x * 0.5f);
    EXPECT_FLOAT_EQ(still.GetSize().y, badge->GetSize().y);
    EXPECT_EQ(still.GetColor(), 0xFFFFFFFFu);

    script::WriteLua writer;
    ASSERT_TRUE(writer.OpenMemory());
    // Save also changes the element: where it had no keys, it gains "Pos" and "Size" keys at frame
    // 0, checked below.
    ASSERT_TRUE(cutscene->Save(writer));
    const std::string text = cutscenetest::WrittenText(writer);
    EXPECT_NE(text.find("UIFile = \"ui/cutscene_stage.ui\""), std::string::npos) << text;
    EXPECT_NE(text.find("NativeWidth = 1366"), std::string::npos) << text;
    EXPECT_NE(text.find("NativeHeight = 768"), std::string::npos) << text;
    EXPECT_NE(text.find("Additive = 1"), std::string::npos) << text;
    // The still element keeps the keys it was saved with.
    EXPECT_TRUE(still.GetTimelines().GetVec2Timeline("Pos")->HasKeyAt(0));
    EXPECT_TRUE(still.GetTimelines().GetVec2Timeline("Size")->HasKeyAt(0));

    // Read back on this screen, the element lands where it was.
    const Vec2 saved = still.GetPosition();
    // A new name makes the cache read the saved text instead of returning the first cutscene. The
    // saved native size equals the screen, so the keys come back multiplied by one.
    data_.Write("cutscenes/again.lua", text);
    auto* again = dynamic_cast<UICutscene*>(cutscene::VFXEntryCache::Instance().GetEntry("uianim", "again"));
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->GetElements()[0]->GetPosition().x, saved.x, 1e-4f);
    EXPECT_NEAR(again->GetElements()[0]->GetPosition().y, saved.y, 1e-4f);
}

TEST_F(UICutsceneFileTest, RefusalsLeaveNoEntry)
{
    // No such file was written, so there is no entry, unlike the next case, where the script runs
    // but lacks the table.
    EXPECT_EQ(cutscene::VFXEntryCache::Instance().GetEntry("uianim", "nothing"), nullptr);
    data_.Write("cutscenes/other.lua", "Something = { }");
    // The file runs, so the cache keeps an entry; the table is missing and said so.
    cutscene::VFXEntry* other = cutscene::VFXEntryCache::Instance().GetEntry("uianim", "other");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(log_.Contains("No UICutscene table found"));
    EXPECT_EQ(other->GetLength(), 100) << "left as Clear left it";

    // Without render targets the cutscene refuses its file.
    Graphics::GetInstance()->GetFlags().renderTargetsDisabled = true;
    // Loaded without the cache, so that the result of LoadState itself can be checked.
    UICutscene direct;
    cutscenetest::LuaText lua("UICutscene = { Elements = { { Name = \"e\" } } }");
    EXPECT_FALSE(direct.LoadState(lua.State()));
    EXPECT_TRUE(log_.Contains("This device doesn't support render-targets. UIAnim disabled"));
    // The text lists an element, so an empty list shows that the refusal comes before any element
    // is kept.
    EXPECT_TRUE(direct.GetElements().empty());
}

TEST_F(UICutsceneFileTest, NamesOutsideTheDataFolderAreRefused)
{
    // Two names are refused in one load: a UI file that climbs out with "..", and a sound with an
    // absolute path. Neither refusal stops the rest of the file from loading.
    UICutscene* cutscene = Load("UICutscene = { Settings = { UIFile = \"../ui/stage.ui\" }, Elements = { { Name = "
                                "\"e\", Widget = \"x\", Timeline = { { Name = \"Sound\", Values = { { Frame = 0, "
                                "Value = \"/etc/passwd.ogg\" }, { Frame = 1, Value = \"whoosh\" } } } } } } }");
    ASSERT_NE(cutscene, nullptr);
    EXPECT_TRUE(log_.Contains("Refusing UI file outside the data folder: ../ui/stage.ui"));
    // A refused UI file still leaves a holder, one without a panel. With no UI file named at all,
    // GetHolder returns null instead.
    ASSERT_NE(cutscene->GetHolder(), nullptr);
    EXPECT_EQ(cutscene->GetHolder()->GetPanel(), nullptr);
    EXPECT_TRUE(log_.Contains("refusing sound /etc/passwd.ogg"));
    // The refused key sat at frame 0; the good key at frame 1 of the same timeline survives and
    // plays.
    cutscene->ApplyFrame(1);
    EXPECT_EQ(sounds_.played, std::vector<std::string>{"whoosh"});
}

// ---- The panel ----------------------------------------------------------------------------------

TEST_F(UICutsceneFileTest, ALoadedPanelIsReusedAndHiddenOnlyUnderTheSwitch)
{
    WriteStage();
    ui::UIWidget* stage = Manager().AddPanel("ui/cutscene_stage.ui");
    ASSERT_NE(stage, nullptr);
    // Made visible first, so that the later hidden state must come from loading the second
    // cutscene.
    stage->SetVisible(true);
    const size_t panels = Manager().GetPanels().size();

    // The switch is static and takes effect when a cutscene binds its panel, so it is set before
    // each load. The fixture's TearDown puts it back to true.
    cutscene::UICutsceneHolder::HidePanels = false;
    UICutscene* visible = Load(StageCutscene({"badge"}), "visible");
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->GetHolder()->GetPanel(), stage);
    EXPECT_TRUE(stage->IsVisible());

    cutscene::UICutsceneHolder::HidePanels = true;
    // Needs a name other than "visible": a cached cutscene has already bound its panel.
    UICutscene* hidden = Load(StageCutscene({"badge"}), "hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetHolder()->GetPanel(), stage);
    EXPECT_FALSE(stage->IsVisible());
    EXPECT_EQ(Manager().GetPanels().size(), panels) << "not loaded a second time";
}

TEST_F(UICutsceneFileTest, APanelPlaysItsAnimationForItsLengthAndNoElementsEndAtOnce)
{
    // "none" has no elements and so ends on the first update. "three" gets its length from its
    // last key, at frame 3, and ends on the third.
    WriteStage();
    data_.Write("cutscenes/none.lua", "UICutscene = { Settings = { UIFile = \"ui/cutscene_stage.ui\" } }");
    data_.Write("cutscenes/three.lua",
                StageCutscene({"badge"}, "", ", { Name = \"Rotation\", Values = { { Frame = 0, Value = 0 }, "
                                             "{ Frame = 3, Value = 90 } } }"));
    const struct {
        const char* animation;
        int updates;  // updates of one frame until the panel gives the animation back
    } cases[] = {{"none", 1}, {"three", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation);
        auto* panel = dynamic_cast<ui::UIPanelWidget*>(Manager().AddPanel("ui/cutscene_stage.ui"));
        ASSERT_NE(panel, nullptr);
        // Show starts the intro from the hidden state, so both the hiding and the choice of
        // animation come before it.
        panel->SetVisible(false);
        panel->SetIntroAnim(c.animation);
        panel->Show();
        ASSERT_NE(panel->GetAnimation(), nullptr);
        EXPECT_TRUE(panel->IsVisible()) << "the panel playing its own animation stays visible";
        // Keeping its own panel visible must not cost the shared switch its value, or cutscenes
        // loaded later would leave their panels showing.
        EXPECT_TRUE(cutscene::UICutsceneHolder::HidePanels);
        for (int i = 0; i < c.updates; ++i) {
            // Checked before every update, so an animation that ends early fails here and names
            // the update.
            EXPECT_NE(panel->GetAnimation(), nullptr) << "update " << i;
            panel->Update(kUIFrame);
        }
        EXPECT_EQ(panel->GetAnimation(), nullptr);
        EXPECT_TRUE(panel->IsVisible());
    }
}

// ---- The frame clock ----------------------------------------------------------------------------

TEST_F(UICutsceneFileTest, TheFrameClockStepsWholeFramesAndSkipsSoundsOnFramesPassedOver)
{
    // The sound key is the last key of the file, so it also sets the length to 3.
    UICutscene* cutscene = Load("UICutscene = { Elements = { { Name = \"e\", Timeline = { { Name = \"Sound\", "
                                "Values = { { Frame = 3, Value = \"whoosh\" } } } } } } }");
    ASSERT_NE(cutscene, nullptr);
    UICutsceneElement& element = *cutscene->GetElements()[0];
    EXPECT_EQ(cutscene->GetLength(), 3);

    // A step of exactly one frame stays on frame 0 with the whole step left over: the clock moves
    // on when more than a frame has gathered. The second step brings the total to 0.07 s, which is
    // two frames and the rest.
    const struct {
        float step;
        int32_t frame;
        float left;
    } steps[] = {{kUIFrame, 0, kUIFrame}, {0.07f - kUIFrame, 2, 0.07f - 2.0f * kUIFrame}};
    for (const auto& s : steps) {
        element.AdvanceTime(s.step);
        EXPECT_EQ(element.GetFrame(), s.frame);
        EXPECT_NEAR(element.GetFrameTime(), s.left, 1e-6f);
    }
    // 0.07 s from a fresh clock is two frames as well, with about 0.0033 s left.
    element.JumpToFrame(0);
    element.AdvanceTime(0.07f);
    EXPECT_EQ(element.GetFrame(), 2);
    EXPECT_NEAR(element.GetFrameTime(), 0.0033333f, 1e-5f);
    EXPECT_TRUE(sounds_.played.empty());

    // The leftover 0.0033 s plus one frame is just over a frame, which moves the clock from 2 to
    // 3, where the sound key is.
    element.AdvanceTime(kUIFrame);
    EXPECT_EQ(element.GetFrame(), 3);
    EXPECT_EQ(sounds_.played, std::vector<std::string>{"whoosh"});
    element.AdvanceTime(kUIFrame * 0.5f);
    EXPECT_EQ(sounds_.played.size(), 1u) << "only a new frame applies its keys";
    // Jumping to the frame it is already on applies the keys again, so the sound plays a second
    // time.
    element.JumpToFrame(3);
    EXPECT_EQ(sounds_.played.size(), 2u);
    ASSERT_EQ(sounds_.volumes.size(), 2u);
    EXPECT_FLOAT_EQ(sounds_.volumes[1], 1.0f);

    // A long frame from 2 to 4 passes over the key.
    element.JumpToFrame(2);
    // Two and a half frames from frame 2 land on 4. Keys are applied for the frame landed on, so
    // the one at 3 stays silent and the count remains 2.
    element.AdvanceTime(kUIFrame * 2.5f);
    EXPECT_EQ(element.GetFrame(), 4);
    EXPECT_EQ(sounds_.played.size(), 2u);

    // A broken step neither spins nor jumps far.
    element.AdvanceTime(std::numeric_limits<float>::infinity());
    EXPECT_EQ(element.GetFrame(), 5);
    EXPECT_EQ(element.GetFrameTime(), 0.0f);
}

// An editor that keeps its frame and the keys and rows it was given.
class FrameKeepingUIEditor : public cutscene::UICutsceneEditorHooks {
public:
    // The hooks are abstract, so the ones this test has no interest in are overridden to do
    // nothing.
    void TickEditor(float) override {}
    void RenderEditor(const Vec2&, float) override {}
    void EditorKeyDown(int32_t key) override { keys.push_back(key); }
    void EditorKeyHeld(int32_t) override {}
    void EditorMouseButton(int32_t, const Vec2&) override {}
    void EditorMouseDown(int32_t, const Vec2&) override {}
    void EditorMouseUp(int32_t, const Vec2&) override {}
    void EditorMouseMove(const Vec2&, const Vec2&) override {}
    void EditorMouseWheel(int32_t, int32_t) override {}
    void AttachCutscene(UICutscene*) override {}
    void ResetEditor() override {}
    void SetEditorFrame(int32_t f) override { frame = f; }
    int32_t GetEditorFrame() const override { return frame; }
    // The rows stay empty in this test, so RebuildElements meets an element that no row names.
    std::vector<std::string> GetRowNames() const override { return rows; }

    // Starts at a value no opened editor should report, so that a frame set by the cutscene stands
    // out.
    int32_t frame = -1;
    std::vector<int32_t> keys;
    std::vector<std::string> rows;
};

class FrameKeepingUIEditorCreator : public cutscene::UICutsceneEditorCreator {
public:
    // Installs itself for as long as it lives and takes itself out in the destructor, so no
    // pointer to a dead creator stays behind.
    FrameKeepingUIEditorCreator() { Install(this); }
    ~FrameKeepingUIEditorCreator() override { Install(nullptr); }
    std::unique_ptr<cutscene::UICutsceneEditorHooks> CreateEditor(UICutscene&) override
    {
        auto editor = std::make_unique<FrameKeepingUIEditor>();
        // The caller owns the editor; this pointer is a view that is good only while that owner
        // keeps it. The test reads it while the editor is still open.
        made = editor.get();
        return editor;
    }
    FrameKeepingUIEditor* made = nullptr;
};

TEST_F(UICutsceneFileTest, OnlyForcedTicksAdvanceAPausedCutsceneAndKeysDriveIt)
{
    // Must be alive before ToggleEditor is called, since that is what asks the installed creator
    // for an editor.
    FrameKeepingUIEditorCreator creator;
    UICutscene* cutscene = Load("UICutscene = { Elements = { { Name = \"e\", Timeline = { { Name = \"Rotation\", "
                                "Values = { { Frame = 0, Value = 0 }, { Frame = 30, Value = 90 } } } } } } }");
    ASSERT_NE(cutscene, nullptr);
    EXPECT_TRUE(cutscene->IsPaused()) << "as loading leaves it";
    cutscene->Tick(0.5f, false);
    EXPECT_EQ(cutscene->GetTime(), 0.0f);
    // At 30 frames a second 0.55 s is 16.5 frames, which gives frame 16.
    cutscene->Tick(0.55f, true);
    EXPECT_FLOAT_EQ(cutscene->GetTime(), 0.55f);
    EXPECT_EQ(cutscene->GetElements()[0]->GetFrame(), 16);

    const bool looping = cutscene->IsLooping();
    // Key 76 flips looping, 80 lifts the pause, and 82 takes the time and the elements back to the
    // start.
    cutscene->OnKeyDown(76);
    EXPECT_NE(cutscene->IsLooping(), looping);
    cutscene->OnKeyDown(80);
    EXPECT_FALSE(cutscene->IsPaused());
    // With the pause lifted an unforced tick counts: 0.55 + 0.25 = 0.8 s, still short of the 30
    // frames, or 1 s, where the cutscene would end.
    cutscene->Tick(0.25f, false);
    EXPECT_FLOAT_EQ(cutscene->GetTime(), 0.8f);
    cutscene->OnKeyDown(82);
    EXPECT_EQ(cutscene->GetTime(), 0.0f);
    EXPECT_EQ(cutscene->GetElements()[0]->GetFrame(), 0);

    // With the editor open an unforced tick stands still; closing it recomputes the length.
    cutscene->SetTime(0.5f);
    // The editor opens at the current time: 0.5 s is frame 15.
    cutscene->ToggleEditor();
    ASSERT_TRUE(cutscene->IsEditing());
    EXPECT_EQ(cutscene->GetEditor()->GetEditorFrame(), 15);
    cutscene->Tick(0.25f, false);
    EXPECT_FLOAT_EQ(cutscene->GetTime(), 0.5f);
    // Keys go to the editor, not to the cutscene's own switches.
    const bool paused = cutscene->IsPaused();
    // This key lifted the pause earlier. Now the pause must stay as it was and the key must turn
    // up in the editor's list.
    cutscene->OnKeyDown(80);
    EXPECT_EQ(cutscene->IsPaused(), paused);
    EXPECT_EQ(creator.made->keys, (std::vector<int32_t>{80}));
    // Reordering follows the rows; an element no row names is kept at the end.
    cutscene->RebuildElements();
    ASSERT_EQ(cutscene->GetElements().size(), 1u);
    // Closing the editor also takes the time back from 0.5 s to 0.
    cutscene->ToggleEditor();
    EXPECT_EQ(cutscene->GetTime(), 0.0f);
    EXPECT_EQ(cutscene->GetLength(), 30);

    // Without a creator the switch opens nothing.
    cutscene::UICutsceneEditorCreator::Install(nullptr);
    cutscene->ToggleEditor();
    EXPECT_FALSE(cutscene->IsEditing());
}

// ---- Widget pictures ----------------------------------------------------------------------------

TEST_F(UICutsceneFileTest, ElementsOnOneWidgetShareAPictureThatOutlivesOneRelease)
{
    WriteStage();
    // Three elements on two widgets make two entries, and the shared one counts two users.
    UICutscene* cutscene = Load(StageCutscene({"badge", "badge", "btn_back"}));
    ASSERT_NE(cutscene, nullptr);
    AtlasCache& atlas = AtlasCache::GetInstance();
    EXPECT_EQ(atlas.GetEntryCount(), 2u);
    AtlasCache::AtlasEntry* shared = cutscene->GetElements()[0]->GetPicture();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, cutscene->GetElements()[1]->GetPicture());
    // The entry is keyed by the widget's name followed by the panel's, which is how the second
    // element finds the picture of the first.
    EXPECT_EQ(shared->name, "badgecutscene_stage");
    EXPECT_EQ(shared->refCount, 2);

    cutscene->GetElements()[0]->ReleaseWidgetImage();
    EXPECT_EQ(atlas.GetEntryCount(), 2u);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(cutscene->GetElements()[1]->GetPicture(), shared);
    // Removing a bound element gives its picture back too.
    cutscene->RemoveElement(cutscene->GetElements()[1].get());
    EXPECT_EQ(atlas.GetEntryCount(), 1u);

    // Given back to the cache, the cutscene holds no picture; handed out again, it binds anew.
    cutscene::VFXEntryCache::Instance().ReleaseEntry(cutscene);
    EXPECT_EQ(atlas.GetEntryCount(), 0u);
    // The same object comes back with its two remaining elements. The first had released its
    // picture by hand and binds again as well, hence two entries.
    EXPECT_EQ(cutscene::VFXEntryCache::Instance().GetEntry("uianim", "test"), cutscene);
    EXPECT_EQ(atlas.GetEntryCount(), 2u);
}

TEST_F(UICutsceneFileTest, APictureIsDrawnAloneUnlessItTakesItsChildren)
{
    WriteStage();
    const struct {
        bool withChildren;
        int drawn;  // quads drawn into the page: the group has no picture of its own
    } cases[] = {{false, 0}, {true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withChildren);
        // Both rounds use the same widget and panel, and so the same entry name. An emptied atlas
        // makes the second round draw its own picture.
        AtlasCache::ResetForTests();
        UICutscene cutscene;
        cutscene.SetUIFile("ui/cutscene_stage.ui");
        auto* element = new UICutsceneElement(&cutscene);
        cutscene.AddElement(element);
        element->SetWithChildren(c.withChildren);
        element->SetWidget("tabs");
        ui::UIWidget* tabs = element->GetWidget();
        ASSERT_NE(tabs, nullptr);
        // One of the three tabs is hidden, so drawing with children gives two quads. Three would
        // mean that drawing the picture had forced the tab to show.
        ui::UIWidget* tab = tabs->FindChild("tab_particles");
        tab->SetVisible(false);
        const Vec2 before = tabs->GetScreenPosition();

        // Forgets earlier calls, so the draws counted below are those made for the atlas page.
        graphics_->ClearCalls();
        cutscene.Tick(0.0f, true);
        EXPECT_EQ(static_cast<int>(graphics_->FindAll("DrawVertex2D").size()), c.drawn)
            << "the hidden tab stays hidden";
        EXPECT_FALSE(tab->IsVisible());
        EXPECT_TRUE(tabs->FindChild("tab_video")->IsVisible());
        EXPECT_FLOAT_EQ(tabs->GetScreenPosition().x, before.x) << "put back where it was";
        EXPECT_FLOAT_EQ(tabs->GetScreenPosition().y, before.y);
        // Both rounds give the same width: the last tab ends at 0.375 + 0.125 = 0.5, exactly the
        // width of the group.
        EXPECT_FLOAT_EQ(element->GetSize().x, 0.5f);
    }
}

TEST_F(UICutsceneFileTest, TheQuadUsesThePictureRectangleAndAdditiveBlendIsRestored)
{
    WriteStage();
    UICutscene* cutscene = Load(
        StageCutscene({"badge"}, "", ", { Name = \"Size\", Values = { { Frame = 0, Value = { 0.25, 0.5 } } } }"));
    ASSERT_NE(cutscene, nullptr);
    UICutsceneElement& element = *cutscene->GetElements()[0];
    element.SetAdditive(true);
    cutscene->Tick(0.0f, true);  // draws the pictures
    AtlasCache::AtlasEntry* picture = element.GetPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->page, nullptr);
    // 64 x 64 pixels of 1024 x 512 plus the margin, the margin outside the rectangle.
    EXPECT_EQ(picture->width, 67);
    EXPECT_EQ(picture->height, 67);
    EXPECT_FLOAT_EQ(picture->uvMax.x - picture->uvMin.x, 64.0f / 2048.0f);
    EXPECT_FLOAT_EQ(picture->uvMax.y - picture->uvMin.y, 64.0f / 2048.0f);

    graphics_->ClearCalls();
    cutscene->Render(Vec2(0.25f, 0.0f), 2.0f);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*draws[0]);
    // Centre (0.5 - 0.25) x 2 = 0.5 of the width; size 0.25 x 2 of 1024 by 0.5 x 2 of 512.
    EXPECT_NEAR(box.x0, 512.0f - 256.0f, 0.5f);
    EXPECT_NEAR(box.x1, 512.0f + 256.0f, 0.5f);
    EXPECT_NEAR(box.y0, 512.0f - 256.0f, 0.5f);
    EXPECT_NEAR(box.u0, picture->uvMin.x, 1e-6f);
    EXPECT_NEAR(box.u1, picture->uvMax.x, 1e-6f);
    // Additive on for the quad, the default blend after it.
    const auto& calls = graphics_->GetCalls();
    // The size of the list stands for "not found". A missing additive switch or draw then fails
    // the order checks below, but a missing restore would pass them, so it has a check of its own.
    size_t additive = calls.size(), drawn = calls.size(), restored = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "SetRenderMode" && calls[i].ints.size() >= 2 && calls[i].ints[0] == gfx::RM_DESTBLEND) {
            // Keeps the first switch to additive and the last switch away from it, so the quad
            // must lie between the two.
            if (calls[i].ints[1] == gfx::BLEND_ONE && additive == calls.size()) additive = i;
            else if (calls[i].ints[1] != gfx::BLEND_ONE) restored = i;
        }
        if (calls[i].name == "DrawVertex2D") drawn = i;
    }
    EXPECT_LT(additive, drawn);
    EXPECT_LT(drawn, restored);
    EXPECT_NE(restored, calls.size());
}

TEST_F(UICutsceneFileTest, APictureWithoutAPageDrawsNothing)
{
    WriteStage();
    // A screen this wide makes the frame picture wider than a page.
    gfx::SetScreenSize(4000, 512);
    UICutscene* cutscene = Load(StageCutscene({"stage_frame", "badge"}));
    ASSERT_NE(cutscene, nullptr);
    cutscene->Tick(0.0f, true);
    EXPECT_TRUE(log_.Contains("Atlas cache entry is too big: stage_framecutscene_stage"));
    // The element keeps its entry, but without a page, so code that draws must check the page and
    // not just the picture.
    EXPECT_EQ(cutscene->GetElements()[0]->GetPicture()->page, nullptr);
    graphics_->ClearCalls();
    cutscene->Render(Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(graphics_->FindAll("DrawVertex2D").size(), 1u) << "the badge alone";
}

TEST_F(UICutsceneFileTest, SnappedAndMovableWidgetsCarryTheirLayoutOffset)
{
    data_.Write("ui/snap.ui", R"(Panel = { Name = "snap", Type = "Panel", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
        { Name = "plain", Pos = { 0.25, 0.25 }, Size = { 0.125, 0.125 } },
        { Name = "row", Pos = { 0, 0.5 }, Size = { 0.5, 0.25 }, SnapToHorz = "center", Children = {
            { Name = "inner", Pos = { 0.125, 0 }, Size = { 0.125, 0.125 } } } } } })");
    ui::UIWidget* panel = Manager().AddPanel("ui/snap.ui");
    ASSERT_NE(panel, nullptr);
    // The layout moves both rows away from their stored places.
    for (const char* name : {"plain", "row"}) {
        ui::UIWidget* widget = panel->FindChild(name);
        // Moves the widget away from its layout position, which stays as stored. The difference, {
        // 0.125, 0.0625 }, is the offset expected below.
        widget->SetPosition(widget->GetLayoutPosition() + Vec2(0.125f, 0.0625f));
    }
    const struct {
        const char* widget;
        bool movable;
        float dx, dy;
    } cases[] = {{"plain", false, 0.0f, 0.0f}, {"plain", true, 0.125f, 0.0625f}, {"inner", false, 0.125f, 0.0625f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.widget) + (c.movable ? " movable" : ""));
        UICutscene cutscene;
        cutscene.SetUIFile("ui/snap.ui");
        auto* element = new UICutsceneElement(&cutscene);
        cutscene.AddElement(element);
        // Movable is set before SetWidget, because the offset is already read right after the
        // bind.
        element->SetMovable(c.movable);
        element->GetTimelines().SetVec2Key("Pos", 0, Vec2(0.5f, 0.5f));
        element->SetWidget(c.widget);
        EXPECT_NEAR(element->GetMoveOffset().x, c.dx, 1e-6f);
        EXPECT_NEAR(element->GetMoveOffset().y, c.dy, 1e-6f);
        // The offset is added to the keyed place: 0.5 + 0.125 = 0.625 across for the moved rows.
        element->SetFrame(0);
        EXPECT_NEAR(element->GetPosition().x, 0.5f + c.dx, 1e-3f);
    }
}

TEST_F(UICutsceneFileTest, HitTestTakesEveryPointUntilADebugDrawPlacesTheCorners)
{
    UICutscene* cutscene = Load("UICutscene = { Settings = { }, Elements = { { Name = \"e\", Timeline = { { Name = "
                                "\"Size\", Values = { { Frame = 0, Value = { 0.25, 0.25 } } } } } } } }");
    ASSERT_NE(cutscene, nullptr);
    UICutsceneElement& element = *cutscene->GetElements()[0];
    // No corners yet: all four at zero, so no edge has a point outside it.
    EXPECT_TRUE(element.HitTest(Vec2(0.5f, 0.5f)));
    EXPECT_TRUE(element.HitTest(Vec2(0.99f, 0.01f)));
    EXPECT_EQ(cutscene->ElementAtPoint(Vec2(0.99f, 0.01f)), &element);
    // Drawing has a side effect here: it places the corners that HitTest compares with. A size of
    // 0.25 about the middle reaches 0.625, so 0.62 is inside and 0.63 outside.
    cutscene->DebugRender(Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_TRUE(element.HitTest(Vec2(0.5f, 0.5f)));
    EXPECT_TRUE(element.HitTest(Vec2(0.62f, 0.62f)));
    EXPECT_FALSE(element.HitTest(Vec2(0.63f, 0.5f)));
    EXPECT_EQ(cutscene->ElementAtPoint(Vec2(0.5f, 0.5f)), &element);
    // The cutscene's own HitTest says no even where an element is hit; ElementAtPoint is the call
    // that finds elements.
    EXPECT_FALSE(cutscene->HitTest(Vec2(0.5f, 0.5f), true));
}

TEST_F(UICutsceneFileTest, ADeletedWidgetOrPanelCountsAsNone)
{
    WriteStage();
    UICutscene* cutscene = Load(StageCutscene({"badge", "btn_back"}));
    ASSERT_NE(cutscene, nullptr);
    ui::UIWidget* stage = cutscene->GetHolder()->GetPanel();
    ASSERT_NE(stage, nullptr);
    UICutsceneElement& badge = *cutscene->GetElements()[0];

    // One widget goes: its element forgets it, the next rebuild skips its picture.
    ui::UIWidget* widget = stage->FindChild("badge");
    // The element still holds its picture at this point, so the three calls after the removal
    // check that a missing widget is passed over and not followed.
    stage->RemoveChild(widget, true, true);
    EXPECT_EQ(badge.GetWidget(), nullptr);
    cutscene->Refresh();
    cutscene->Tick(0.0f, true);
    cutscene->RefreshPositions();

    // The whole panel goes: the next bind looks the file up again.
    Manager().RemovePanel(stage, true);
    EXPECT_EQ(cutscene->GetHolder()->GetPanel(), nullptr);
    cutscene->Tick(0.0f, true);
    // Loads the panel from its file again and binds the elements anew. The badge removed earlier
    // is back, since the removal changed the panel in memory and not the file.
    cutscene->ResetState();
    ui::UIWidget* reloaded = cutscene->GetHolder()->GetPanel();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(reloaded->IsVisible());
    ASSERT_NE(badge.GetWidget(), nullptr);
    EXPECT_EQ(badge.GetWidget(), reloaded->FindChild("badge"));
    // The picture must belong to the new widget; an entry kept from before would still name the
    // deleted one as its owner.
    EXPECT_EQ(static_cast<ui::UIWidget*>(badge.GetPicture()->owner), badge.GetWidget());
    cutscene->Tick(0.0f, true);
    EXPECT_NE(badge.GetPicture()->page, nullptr);
}

TEST_F(UICutsceneFileTest, WithoutAUIFileNothingBindsAndNothingIsDrawn)
{
    // The element names a widget, but without a UI file there is no panel to look it up in, so it
    // gets no picture and takes no atlas entry.
    UICutscene* cutscene = Load("UICutscene = { Elements = { { Name = \"e\", Widget = \"badge\", Timeline = { { "
                                "Name = \"Pos\", Values = { { Frame = 0, Value = { 0.25, 0.25 } } } } } } } }");
    ASSERT_NE(cutscene, nullptr);
    EXPECT_EQ(cutscene->GetHolder(), nullptr);
    EXPECT_EQ(cutscene->GetElements()[0]->GetPicture(), nullptr);
    graphics_->ClearCalls();
    // Both the tick, which draws pictures, and the render must cope with a null holder and a null
    // picture.
    cutscene->Tick(kUIFrame, true);
    cutscene->Render(Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_TRUE(graphics_->FindAll("DrawVertex2D").empty());
    EXPECT_EQ(AtlasCache::GetInstance().GetEntryCount(), 0u);
}

} // namespace
