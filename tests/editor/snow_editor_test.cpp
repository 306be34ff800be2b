/*
 * Tests the snowfall editor of a cutscene entry, with its layer brush and its wind brush. Keys
 * sent to the editor or to the entry choose a brush, and the brush then changes the entry's
 * snowfall directly, while its panel shows the current layer. The tests read both sides: the
 * widget texts and sliders, and the snowfall itself. The later tests go through the entry, which
 * opens its editor by way of an installed creator, and cover clearing, undo, saving and loading.
 * Mouse state, modifier keys and the creator are global, so they are set up and put back around
 * the tests.
 */
#include "timeline_editor_fixture.h"

#include "cutscene/vfx_snow_layer.h"
#include "editor/snow_editor.h"
#include "scene/vfx/vfx_snow.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_slider.h"

namespace editortest {
namespace {

using cutscene::SnowEditLayerBrush;
using cutscene::SnowEditWindBrush;
using cutscene::VFXSnowEditor;
using cutscene::VFXSnowLayer;

// Texture of the layers that AddLayers makes; it differs from the one a new layer gets from the
// brush.
constexpr const char* kSnowTexture = "cutscene_img/part_petal.png";

class SnowEditorTest : public EditorTest {
protected:
    // An entry can open its editor only while a creator is installed. The mouse is reset because
    // the wind brush reads a held button from the shared mouse state.
    void SetUp() override
    {
        EditorTest::SetUp();
        input::Mouse::GetInstance().ResetForTests();
        cutscene::InstallSnowEditorCreator();
    }
    // Undoes SetUp in reverse, so that neither the creator nor a button left down reaches the next
    // test.
    void TearDown() override
    {
        cutscene::SnowEditorCreator::Install(nullptr);
        input::Mouse::GetInstance().ResetForTests();
        EditorTest::TearDown();
    }

    // Layer i gets 10 + i flakes, so the count shown in the panel tells which layer is current.
    static void AddLayers(VFXSnowLayer& entry, int count)
    {
        for (int i = 0; i < count; ++i) entry.GetSnow()->AddLayer(kSnowTexture, 10 + i, {0.5f, 1.0f});
    }
    // Presses the key 1, which starts a new layer brush on every call; a brush pointer from an
    // earlier call must not be used afterwards. Gives null if another kind of brush is in place.
    static SnowEditLayerBrush* LayerBrush(VFXSnowEditor& editor)
    {
        editor.OnKeyDown(Key(input::vk::Digit0 + 1));
        return dynamic_cast<SnowEditLayerBrush*>(editor.GetBrush());
    }
    // Records a failure for an unknown name but does not stop the test, so the caller may get
    // null.
    static ui::UIWidget* Widget(SnowEditLayerBrush& brush, const char* name)
    {
        ui::UIWidget* widget = brush.GetPanel().GetPanel()->FindChild(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static std::string Shown(SnowEditLayerBrush& brush, const char* name)
    {
        ui::UIWidget* widget = Widget(brush, name);
        return widget ? widget->GetSourceText() : std::string();
    }
    static ui::UISliderBase* Slider(SnowEditLayerBrush& brush, const char* name)
    {
        return dynamic_cast<ui::UISliderBase*>(Widget(brush, name));
    }
    // Sets the value and then fires the change event, which is what makes the brush write it to
    // the layer.
    static void MoveSlider(SnowEditLayerBrush& brush, const char* name, float value)
    {
        Slider(brush, name)->SetValue(value);
        Widget(brush, name)->FireEvent(ui::UIWidget::EVENT_SLIDER_CHANGE);
    }
    // Typing and confirming in one step: the text is taken over by the enter event.
    static void Enter(SnowEditLayerBrush& brush, const char* name, const std::string& text)
    {
        Widget(brush, name)->SetText(text);
        Widget(brush, name)->FireEvent(ui::UIWidget::EVENT_TEXT_ENTER);
    }

    // Works on a copy in the test's data folder, so the source file stays untouched. Call it once
    // per test, since copy_file fails if the target exists. A failed assertion here leaves this
    // helper but not the calling test.
    void LoadDemo(VFXSnowLayer& entry)
    {
        std::filesystem::create_directories(data_.Path() + "/cutscenes");
        const std::string path = data_.Path() + "/cutscenes/stage_petals.lua";
        std::filesystem::copy_file(testsupport::SourceDir() + "/data/cutscenes/stage_petals.lua", path);
        ASSERT_TRUE(entry.Load(path));
    }
};

TEST_F(SnowEditorTest, TheLayerKeysWalkAddAndDeleteLayers)
{
    VFXSnowLayer entry;
    AddLayers(entry, 3);
    VFXSnowEditor editor(nullptr, &entry);
    EXPECT_EQ(editor.GetHelpText(), "1:Edit snow layers\n2:Edit wind");
    SnowEditLayerBrush* brush = LayerBrush(editor);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(Shown(*brush, "WIDGET_LAYERC"), "1/3");
    EXPECT_NE(ui::UIManager::Instance().FindPanel(SnowEditLayerBrush::kPanelName), nullptr);

    // Three steps for three layers: the last one must stop at the end and not wrap around to the
    // first.
    editor.OnKeyDown(Key(input::vk::Down));
    editor.OnKeyDown(Key(input::vk::Down));
    editor.OnKeyDown(Key(input::vk::Down));
    EXPECT_EQ(brush->GetLayerIndex(), 2);
    EXPECT_EQ(Shown(*brush, "WIDGET_LAYERC"), "3/3");
    // The third layer was made with 10 + 2 flakes.
    EXPECT_EQ(Shown(*brush, "WIDGET_PARTC"), "12");
    EXPECT_EQ(Shown(*brush, "WIDGET_TEXTURE"), kSnowTexture);

    // Deleting the last layer moves the selection to the new last one, so 3/3 becomes 2/2.
    editor.OnKeyDown(Key(input::vk::Delete));
    EXPECT_EQ(entry.GetSnow()->GetLayerCount(), 2);
    EXPECT_EQ(Shown(*brush, "WIDGET_LAYERC"), "2/2");
    editor.OnKeyDown(Key(input::vk::Up));
    EXPECT_EQ(Shown(*brush, "WIDGET_LAYERC"), "1/2");
    editor.OnKeyDown(Key(input::vk::Delete));
    editor.OnKeyDown(Key(input::vk::Delete));
    // With no layers the counter reads 0/0, there is no current layer, and the fields are emptied
    // rather than left with old values.
    EXPECT_EQ(Shown(*brush, "WIDGET_LAYERC"), "0/0");
    EXPECT_EQ(brush->GetCurrentLayer(), nullptr);
    EXPECT_EQ(Shown(*brush, "WIDGET_PARTC"), "");
    // Consumed though there is nothing to delete: the host does not see it.
    EXPECT_TRUE(brush->OnKey(Key(input::vk::Delete)));

    editor.OnKeyDown(Key(Letter('N')));
    EXPECT_EQ(Shown(*brush, "WIDGET_LAYERC"), "1/1");
    const vfx::VFXSnowPart* added = entry.GetSnow()->GetLayer(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetTextureName(), "spr_snow_001");
    EXPECT_EQ(added->GetCount(), 100);
    EXPECT_FLOAT_EQ(added->GetDepthMin(), 0.7f);
    EXPECT_FLOAT_EQ(added->GetDepthMax(), 1.0f);
    // A key the brush has no use for is reported as not handled.
    EXPECT_FALSE(brush->OnKey(Key(Letter('Q'))));

    // A picked sprite becomes the layer's texture and that of the next new layer.
    editor.OnKeyDown(Key(Letter('T')));
    EXPECT_NE(editor.GetSelection(), nullptr);
    // The pick is handed over directly, without a click in the sprite panel that the T key opened.
    brush->OnPicked("spr_snow_002");
    EXPECT_EQ(entry.GetSnow()->GetLayer(0)->GetTextureName(), "spr_snow_002");
    EXPECT_EQ(Shown(*brush, "WIDGET_TEXTURE"), "spr_snow_002");
    editor.OnKeyDown(Key(Letter('N')));
    EXPECT_EQ(entry.GetSnow()->GetLayer(1)->GetTextureName(), "spr_snow_002");

    // A new brush starts over with the first texture; its panel replaces the old one.
    brush = LayerBrush(editor);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetNewLayerTexture(), "spr_snow_001");
    // Counts panels by name, because FindPanel would not reveal a second one left over from the
    // old brush.
    int panels = 0;
    for (ui::UIWidget* panel : ui::UIManager::Instance().GetPanels()) {
        if (panel->GetName() == SnowEditLayerBrush::kPanelName) ++panels;
    }
    EXPECT_EQ(panels, 1);
    // Ending the brush also removes its panel from the UI manager.
    editor.OnKeyDown(Key(input::vk::Space));
    EXPECT_EQ(ui::UIManager::Instance().FindPanel(SnowEditLayerBrush::kPanelName), nullptr);
}

TEST_F(SnowEditorTest, ThePanelEditsTheCurrentLayer)
{
    VFXSnowLayer entry;
    AddLayers(entry, 2);
    // The snowfall's speed shows in the second layer, while the first gets its own, so the slider
    // must read 0.8 or 0.3 depending on the current layer.
    entry.GetSnow()->SetSpeed(0.3f);
    entry.GetSnow()->GetLayer(0)->SetSpeed(0.8f);
    VFXSnowEditor editor(nullptr, &entry);
    SnowEditLayerBrush* brush = LayerBrush(editor);
    ASSERT_NE(brush, nullptr);
    vfx::VFXSnowPart* first = entry.GetSnow()->GetLayer(0);
    vfx::VFXSnowPart* second = entry.GetSnow()->GetLayer(1);

    // The speed slider shows what it writes: the current layer's own fall speed.
    EXPECT_FLOAT_EQ(Slider(*brush, "m_pSpeedSlider")->GetValue(true), 0.8f);
    MoveSlider(*brush, "m_pSpeedSlider", 0.5f);
    EXPECT_FLOAT_EQ(first->GetSpeed(), 0.5f);
    // Moving the slider must touch neither the other layer nor the snowfall's own speed.
    EXPECT_FLOAT_EQ(second->GetSpeed(), 0.3f);
    EXPECT_FLOAT_EQ(entry.GetSnow()->GetSpeed(), 0.3f);
    editor.OnKeyDown(Key(input::vk::Down));
    EXPECT_FLOAT_EQ(Slider(*brush, "m_pSpeedSlider")->GetValue(true), 0.3f);
    editor.OnKeyDown(Key(input::vk::Up));

    // The range sliders at their ends give the whole depth range.
    MoveSlider(*brush, "m_pSliderX", 0.0f);
    MoveSlider(*brush, "m_pSliderY", 1.0f);
    EXPECT_FLOAT_EQ(first->GetDepthMin(), 0.3f);
    EXPECT_FLOAT_EQ(first->GetDepthMax(), 1.0f);
    // Refresh goes the other way, from the layer's depth back to the slider: 0.3 must come out as
    // 0 again.
    brush->Refresh();
    EXPECT_FLOAT_EQ(Slider(*brush, "m_pSliderX")->GetValue(true), 0.0f);
    EXPECT_FLOAT_EQ(Slider(*brush, "m_pSliderY")->GetValue(true), 1.0f);

    // The order matters: 250 is set first, so zero, a negative number and a word can be seen to
    // leave it alone. The final 40 shows that a valid number is still taken after the rejected
    // ones.
    const struct {
        const char* text;
        int32_t count;
    } counts[] = {{"250", 250}, {"0", 250}, {"-4", 250}, {"many", 250}, {"40", 40}};
    for (const auto& c : counts) {
        Enter(*brush, "WIDGET_PARTC", c.text);
        EXPECT_EQ(first->GetCount(), c.count) << c.text;
    }

    auto* preInit = dynamic_cast<ui::UICheckBox*>(Widget(*brush, "m_pPreInit"));
    ASSERT_NE(preInit, nullptr);
    EXPECT_TRUE(preInit->IsChecked());
    // The tick is changed first and the release fired after it, since the handler copies the box's
    // state into the snowfall.
    preInit->SetChecked(false);
    preInit->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_FALSE(entry.GetSnow()->preScatter);
}

TEST_F(SnowEditorTest, TheWindBrushPointsAndSpreadsTheWind)
{
    VFXSnowLayer entry;
    VFXSnowEditor editor(nullptr, &entry);
    editor.OnKeyDown(Key(input::vk::Digit0 + 2));
    auto* brush = dynamic_cast<SnowEditWindBrush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);
    vfx::VFXSnowWind& wind = entry.GetSnow()->wind;

    // The wind points from the screen centre at 0.5, 0.5 to the pointer: 0.3 to the right, which
    // gives the unit direction 1, 0.
    editor.OnMouseMove({0.5f, 0.5f}, {0.8f, 0.5f});
    editor.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(brush->GetWind().x, 0.3f, 1e-6f);
    EXPECT_NEAR(wind.baseDirection.x, 1.0f, 1e-6f);
    EXPECT_NEAR(wind.baseDirection.y, 0.0f, 1e-6f);

    // Held, a quarter turn around the centre spreads the wind by 90 degrees, kept as
    // 90 x 0.01745 rather than a true quarter turn in radians.
    input::Mouse::GetInstance().GetState(0)->buttons[0].down = true;
    // A running period, so the reset to -1 below can be told from a timer that was not touched.
    wind.periodTimer.remaining = 3.0f;
    editor.OnMouseMove({0.8f, 0.5f}, {0.5f, 0.8f});
    editor.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(brush->GetRandomAngle(), 90.0f, 1e-3f);
    // 90 x 0.01745 is 1.5705, while a true quarter turn is about 1.5708. The tolerance of 0.0001
    // is narrow enough to tell them apart.
    EXPECT_NEAR(wind.randomShare, 1.5705f, 1e-4f);
    EXPECT_FLOAT_EQ(wind.periodTimer.remaining, -1.0f);
    EXPECT_NEAR(brush->GetWind().x, 0.3f, 1e-6f) << "the wind itself stays while held";
}

TEST_F(SnowEditorTest, TheEntryKeepsItsEditorWhenItIsClearedOrLoaded)
{
    VFXSnowLayer entry;
    LoadDemo(entry);
    entry.ToggleEditor();
    ASSERT_TRUE(entry.IsEditing());
    // Opens the layer brush and moves to the second layer, so the brush holds a position that the
    // cleared snowfall no longer has.
    entry.OnKeyDown(input::vk::Digit0 + 1);
    entry.OnKeyDown(input::vk::Down);
    entry.Clear();
    EXPECT_TRUE(entry.IsEditing());
    EXPECT_EQ(entry.GetSnow()->GetLayerCount(), 0);
    // The layer brush forgot the old layers: keys act on the new, empty snowfall.
    entry.OnKeyDown(Letter('N'));
    EXPECT_EQ(entry.GetSnow()->GetLayerCount(), 1);
    // Runs and draws one frame to exercise the brush on the new snowfall.
    entry.Tick(0.1f, false);
    entry.Render({0.0f, 0.0f}, 1.0f);

    // Undo reloads the snapshot the editor took when it opened.
    SDL_SetModState(KMOD_LCTRL);
    entry.OnKeyDown(input::vk::Space);
    entry.OnKeyDown(Letter('Z'));
    SDL_SetModState(KMOD_NONE);
    EXPECT_TRUE(entry.IsEditing());
    // The demo has two layers; the layer added after clearing is gone again.
    EXPECT_EQ(entry.GetSnow()->GetLayerCount(), 2);

    entry.ToggleEditor();
    EXPECT_FALSE(entry.IsEditing());
    // Without a creator the entry has no way to open an editor, and toggling leaves it closed.
    cutscene::SnowEditorCreator::Install(nullptr);
    entry.ToggleEditor();
    EXPECT_FALSE(entry.IsEditing());
}

TEST_F(SnowEditorTest, SavingAndLoadingThroughTheEditorKeepsTheSnowfall)
{
    VFXSnowLayer entry;
    LoadDemo(entry);
    // A second, unedited load of the same demo serves as the reference.
    VFXSnowLayer original;
    ASSERT_TRUE(original.Load(data_.Path() + "/cutscenes/stage_petals.lua"));
    entry.ToggleEditor();

    // The answer the file dialog will give. It must be set before F9, and F10 further down reads
    // the same file.
    dialogs_.answer = "cutscenes/first.lua";
    entry.OnKeyDown(kF9);
    entry.OnKeyDown(input::vk::Digit0 + 1);
    // Adds a layer after saving, so the load has a change to undo; without it the comparison would
    // pass even if F10 did nothing.
    entry.OnKeyDown(Letter('N'));
    ASSERT_EQ(entry.GetSnow()->GetLayerCount(), 3);
    entry.OnKeyDown(input::vk::F10);

    const vfx::VFXSnow& a = *original.GetSnow();
    const vfx::VFXSnow& b = *entry.GetSnow();
    EXPECT_FLOAT_EQ(a.GetSpeed(), b.GetSpeed());
    EXPECT_EQ(a.preScatter, b.preScatter);
    EXPECT_NEAR(a.wind.baseDirection.x, b.wind.baseDirection.x, 1e-5f);
    EXPECT_NEAR(a.wind.baseDirection.y, b.wind.baseDirection.y, 1e-5f);
    EXPECT_NEAR(a.wind.baseStrength, b.wind.baseStrength, 1e-5f);
    EXPECT_FLOAT_EQ(a.wind.randomShare, b.wind.randomShare);
    // Must stop the test on a mismatch, because the loop uses layers of both snowfalls by the same
    // index.
    ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount());
    for (int32_t i = 0; i < a.GetLayerCount(); ++i) {
        EXPECT_EQ(a.GetLayer(i)->GetTextureName(), b.GetLayer(i)->GetTextureName());
        EXPECT_EQ(a.GetLayer(i)->GetCount(), b.GetLayer(i)->GetCount());
        EXPECT_FLOAT_EQ(a.GetLayer(i)->GetDepthMin(), b.GetLayer(i)->GetDepthMin());
        EXPECT_FLOAT_EQ(a.GetLayer(i)->GetDepthMax(), b.GetLayer(i)->GetDepthMax());
    }

    dialogs_.answer = "cutscenes/second.lua";
    entry.OnKeyDown(kF9);
    // Saving what was just loaded must give the same text, so repeated saving and loading does not
    // drift.
    EXPECT_EQ(testsupport::ReadText(data_.Path() + "/cutscenes/second.lua"),
              testsupport::ReadText(data_.Path() + "/cutscenes/first.lua"));
    entry.ToggleEditor();
}

} // namespace
} // namespace editortest
