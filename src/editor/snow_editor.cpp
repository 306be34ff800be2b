/*
 * Lets the user edit a cutscene entry's snowfall through two brushes that share one VFXSnowEditor.
 * The installed creator wraps the editor in an adapter for the entry, and the editor builds a
 * brush on key 1 or 2. Both brushes ask the editor for the snowfall when they need it and cope
 * with getting null. The layer brush keeps an index and a raw pointer to the current layer;
 * Refresh fetches that pointer again and rewrites the panel, so it has to follow a change to the
 * layer list. The panel's callbacks write straight into the layer or the snowfall, while the wind
 * brush works from the pointer in Render.
 */
#include "editor/snow_editor.h"
#include "editor/editor_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "cutscene/vfx_snow_layer.h"
#include "editor/cutscene_entry_input.h"
#include "editor/ui_selection.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "platform/mouse.h"
#include "scene/vfx/vfx_snow.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"

namespace cutscene {

namespace {

// Nearest depth the range sliders can give. With kSnowDepthSpan it maps a slider's 0..1 to depths
// 0.3..1.0, so 0.5 becomes 0.3 + 0.7 * 0.5 = 0.65. Refresh runs the same mapping backwards, so
// both directions must use the same pair.
constexpr float kSnowDepthNear = 0.3f;
constexpr float kSnowDepthSpan = 0.7f;
constexpr int32_t kSnowNewLayerCount = 100;
// Degrees to radians, rounded: 90 degrees become 1.5705.
constexpr float kSnowDegToRad = 0.01745f;
constexpr num::ColorARGB kSnowWindColour = 0xFFFF0000u;
constexpr num::ColorARGB kSnowSpreadColour = 0xFF323232u;

// The cast gives null both for a null widget and for one that is no slider, so the helpers below
// need a single test.
ui::UISliderBase* SnowSlider(ui::UIWidget* widget)
{
    return dynamic_cast<ui::UISliderBase*>(widget);
}

void SnowSetSlider(ui::UIWidget* widget, float value)
{
    if (ui::UISliderBase* slider = SnowSlider(widget)) slider->SetValue(value);
}

// A missing slider reads as 0, which OnRange turns into the near depth 0.3.
float SnowSliderValue(ui::UIWidget* widget)
{
    const ui::UISliderBase* slider = SnowSlider(widget);
    return slider ? slider->GetValue(false) : 0.0f;
}

void SnowSetText(ui::UIWidget* widget, const std::string& text)
{
    if (widget) widget->SetText(text);
}

// What the entry holds: the editor, fed the entry's raw events.
class SnowEditorAdapter : public EntryEditorForwarder<SnowEntryEditor, VFXSnowEditor> {
public:
    explicit SnowEditorAdapter(VFXSnowLayer& entry)
        : EntryEditorForwarder(std::make_unique<VFXSnowEditor>(nullptr, &entry))
    {
    }

    // The layer brush holds a raw pointer to a layer of the old snowfall, so it has to fetch the
    // layer again. The wind brush needs nothing here: it asks for the snowfall in each Render.
    // When another brush or none is active the cast gives null.
    void OnSnowReplaced() override
    {
        if (auto* brush = dynamic_cast<SnowEditLayerBrush*>(editor_->GetBrush())) brush->Refresh();
    }
};

class SnowEditorCreatorImpl : public SnowEditorCreator {
public:
    std::unique_ptr<SnowEntryEditor> Create(VFXSnowLayer& entry) override
    {
        return std::make_unique<SnowEditorAdapter>(entry);
    }
};

} // namespace

void InstallSnowEditorCreator()
{
    // The creator is installed by address, so it must outlive this call. A function static does,
    // and a repeated call installs the same object again.
    static SnowEditorCreatorImpl creator;
    SnowEditorCreator::Install(&creator);
}

// ---- Editor -----------------------------------------------------------------------------------

VFXSnowEditor::VFXSnowEditor(editor::EditorMain* owner, VFXSnowLayer* entry) : EditorPlugin(owner, entry), entry_(entry)
{
    helpText_ = "1:Edit snow layers\n2:Edit wind";
    // The factory gets the host as a plain EditorMain and casts it back to this editor type. A
    // host of another type gives a null editor, for which the brush's Snow() returns null.
    AddBrushType("SnowEditLayerBrush", input::vk::Digit0 + 1, [](editor::EditorMain& host) {
        return std::unique_ptr<editor::EditorBrush>(
            std::make_unique<SnowEditLayerBrush>(dynamic_cast<VFXSnowEditor*>(&host)));
    });
    AddBrushType("SnowEditWindBrush", input::vk::Digit0 + 2, [](editor::EditorMain& host) {
        return std::unique_ptr<editor::EditorBrush>(
            std::make_unique<SnowEditWindBrush>(dynamic_cast<VFXSnowEditor*>(&host)));
    });
}

// Asked anew on each call and not stored, because the entry can replace its snowfall while the
// editor is open.
vfx::VFXSnow* VFXSnowEditor::GetSnow() const
{
    return entry_ ? entry_->GetSnow() : nullptr;
}

// ---- Panel ------------------------------------------------------------------------------------

math::Vec2 SnowBrushPanel::GetElementSize()
{
    return {150.0f * gfx::GetInvScreenWidth(), 20.0f * gfx::GetInvScreenHeight()};
}

std::string SnowBrushPanel::GetLabelImage()
{
    return "framework/dark.png";
}

std::string SnowBrushPanel::GetFontName()
{
    return "tinyfont";
}

// There is one gap fewer than there are cells: two columns of 0.12 with a gap of 0.01 give 0.25.
// Both counts should be at least 1, since 0 would give minus one gap.
math::Vec2 SnowBrushPanel::GetBlockSize(int32_t columns, int32_t rows)
{
    const math::Vec2 cell = GetElementSize();
    const math::Vec2 gap = GetSpacing();
    return {static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * gap.x,
            static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * gap.y};
}

// ---- Layer brush ------------------------------------------------------------------------------

SnowEditLayerBrush::SnowEditLayerBrush(VFXSnowEditor* editor) : SnowEditorBrushBase(editor)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    // A panel left under this name goes first, so that the name stands for the new panel alone.
    if (ui::UIWidget* old = manager.FindPanel(kPanelName)) manager.RemovePanel(old, true);
    panel_.SetRemoveOnClear(true);
    panel_.CreatePanel(kPanelName, {0.01f, 0.1f}, nullptr);

    const math::Vec2 one{-1.0f, -1.0f};
    const math::Vec2 wide = panel_.GetBlockSize(2, 1);
    auto cell = [this](int32_t column, int32_t row) { return panel_.GetCellPosition(column, row); };
    // The callbacks are static functions, so the brush itself travels along as the object that
    // they cast back.
    auto bind = [this](ui::UIWidget::EventFunction function) { return ui::UIWidget::EventDelegate{this, function}; };

    panel_.AddLabel("Layers", "Layers", cell(0, 0), one);
    layerLabel_ = panel_.AddLabel("WIDGET_LAYERC", "", cell(1, 0), one);
    panel_.AddLabel("PreInit", "PreInit", cell(0, 1), one);
    preInit_ = panel_.AddCheckBox("m_pPreInit", cell(1, 1), bind(&SnowEditLayerBrush::OnPreInit), false);
    panel_.AddLabel("SpeedScale", "SpeedScale", cell(0, 2), one);
    speed_ = panel_.AddSlider("m_pSpeedSlider", cell(1, 2), wide, bind(&SnowEditLayerBrush::OnSpeed));
    panel_.AddLabel("PartC", "PartC", cell(0, 4), one);
    countBox_ = panel_.AddTextBox("WIDGET_PARTC", cell(1, 4), one, bind(&SnowEditLayerBrush::OnCount));
    panel_.AddLabel("RangeMin", "RangeMin", cell(0, 5), one);
    // Both range sliders share one callback, which reads the two of them together because the
    // layer takes its depth range as a pair.
    rangeMin_ = panel_.AddSlider("m_pSliderX", cell(1, 5), wide, bind(&SnowEditLayerBrush::OnRange));
    panel_.AddLabel("RangeMax", "RangeMax", cell(0, 6), one);
    rangeMax_ = panel_.AddSlider("m_pSliderY", cell(1, 6), wide, bind(&SnowEditLayerBrush::OnRange));
    panel_.AddLabel("Texture", "Texture", cell(0, 7), one);
    textureLabel_ = panel_.AddLabel("WIDGET_TEXTURE", "", cell(1, 7), wide);
    panel_.FitToContent(false);

    // Runs once the widgets exist, since it fills them from the snowfall and picks the first
    // current layer.
    Refresh();
    SetHelpText("Editing snow layers\nN: New particle layer\nDEL: Delete particle layer\nUP/DOWN: Change current "
                "layer\nT: Set Texture\n");
}

SnowEditLayerBrush::~SnowEditLayerBrush() = default;

// Brings the index, the layer pointer and the panel back in line with the snowfall. It changes no
// layer, so it can be run after any edit.
void SnowEditLayerBrush::Refresh()
{
    vfx::VFXSnow* snow = Snow();
    // Cleared first, so that a missing snowfall or an empty layer list leaves no stale pointer for
    // the callbacks to use.
    currentLayer_ = nullptr;
    if (snow) {
        const int32_t count = snow->GetLayerCount();
        if (count == 0) {
            layerIndex_ = 0;
        } else {
            // Callers may leave the index out of range and rely on this clamp: with 3 layers an
            // index of 3 becomes 2.
            layerIndex_ = std::clamp(layerIndex_, 0, count - 1);
            currentLayer_ = snow->GetLayer(layerIndex_);
        }
        char text[32];
        // The label counts from 1, so index 0 of 3 layers shows "1/3"; without layers it shows
        // "0/0".
        std::snprintf(text, sizeof(text), "%i/%i", static_cast<int>(currentLayer_ ? layerIndex_ + 1 : 0),
                      static_cast<int>(count));
        SnowSetText(layerLabel_, text);
        if (auto* box = dynamic_cast<ui::UICheckBox*>(preInit_)) box->SetChecked(snow->preScatter);
    } else {
        layerIndex_ = 0;
        SnowSetText(layerLabel_, "");
        if (auto* box = dynamic_cast<ui::UICheckBox*>(preInit_)) box->SetChecked(false);
    }
    if (currentLayer_) {
        char text[32];
        std::snprintf(text, sizeof(text), "%i", static_cast<int>(currentLayer_->GetCount()));
        SnowSetText(countBox_, text);
        SnowSetText(textureLabel_, currentLayer_->GetTextureName());
        // Turns the depth back into a slider position: 0.65 gives (0.65 - 0.3) / 0.7 = 0.5.
        SnowSetSlider(rangeMin_, (currentLayer_->GetDepthMin() - kSnowDepthNear) / kSnowDepthSpan);
        SnowSetSlider(rangeMax_, (currentLayer_->GetDepthMax() - kSnowDepthNear) / kSnowDepthSpan);
        // The slider writes the layer's own fall speed, so it shows that and not the snowfall's.
        SnowSetSlider(speed_, currentLayer_->GetSpeed());
    } else {
        SnowSetText(countBox_, "");
        SnowSetText(textureLabel_, "");
        SnowSetSlider(rangeMin_, 0.0f);
        SnowSetSlider(rangeMax_, 0.0f);
        SnowSetSlider(speed_, 0.0f);
    }
}

// This switch belongs to the whole snowfall, so it works without a current layer, unlike the
// callbacks below.
void SnowEditLayerBrush::OnPreInit(void* object, int32_t, ui::UIWidget* widget)
{
    auto* self = static_cast<SnowEditLayerBrush*>(object);
    auto* box = dynamic_cast<ui::UICheckBox*>(widget);
    vfx::VFXSnow* snow = self ? self->Snow() : nullptr;
    if (!snow || !box) return;
    snow->preScatter = box->IsChecked();
}

void SnowEditLayerBrush::OnSpeed(void* object, int32_t, ui::UIWidget* widget)
{
    auto* self = static_cast<SnowEditLayerBrush*>(object);
    if (!self || !self->currentLayer_) return;
    self->currentLayer_->SetSpeed(SnowSliderValue(widget));
}

// The widget that fired does not matter: both sliders are read from the stored pointers, so moving
// one passes the other's present value along unchanged.
void SnowEditLayerBrush::OnRange(void* object, int32_t, ui::UIWidget*)
{
    auto* self = static_cast<SnowEditLayerBrush*>(object);
    if (!self || !self->currentLayer_) return;
    self->currentLayer_->SetDistance(kSnowDepthNear + kSnowDepthSpan * SnowSliderValue(self->rangeMin_),
                                     kSnowDepthNear + kSnowDepthSpan * SnowSliderValue(self->rangeMax_));
}

// Text that does not start with a number, and counts of 0 or less, leave the layer as it was.
// "250abc" is taken as 250.
void SnowEditLayerBrush::OnCount(void* object, int32_t, ui::UIWidget* widget)
{
    auto* self = static_cast<SnowEditLayerBrush*>(object);
    if (!self || !self->currentLayer_ || !widget) return;
    const std::string text = widget->GetSourceText();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value <= 0) return;
    // Where long is wider than 32 bits a large number would not fit the cast, so it is capped at
    // the int32_t maximum first.
    self->currentLayer_->SetParticleCount(
        static_cast<int32_t>(std::min<long>(value, std::numeric_limits<int32_t>::max())));
}

// Returns true for the brush's own keys even when there was nothing to change, for example without
// a snowfall. Other keys give false.
bool SnowEditLayerBrush::OnKey(const input::KeyState& key)
{
    // While a text box has the focus the keys belong to it; otherwise typing an N there would also
    // add a layer.
    if (ui::UIManager::Instance().HasTextFocus()) return false;
    vfx::VFXSnow* snow = Snow();
    switch (key.code) {
    case input::vk::Up:
        if (layerIndex_ > 0) --layerIndex_;
        Refresh();
        return true;
    case input::vk::Down:
        // May step past the last layer; the clamp in Refresh pulls the index back.
        ++layerIndex_;
        Refresh();
        return true;
    case input::vk::Delete:
        if (snow && snow->GetLayerCount() > 0) {
            // Refresh has to follow at once, because currentLayer_ may still point at the removed
            // layer. The index is kept and clamped: removing the last of 3 layers at index 2 ends
            // at index 1.
            snow->RemoveLayer(layerIndex_);
            Refresh();
        }
        return true;
    case editor::LetterKey('N'):
        if (snow) {
            snow->AddLayer(newLayerTexture_, kSnowNewLayerCount, {0.7f, 1.0f});
            // The new layer is taken to be the last one, so it becomes the current layer.
            layerIndex_ = snow->GetLayerCount() - 1;
            Refresh();
        }
        return true;
    case editor::LetterKey('T'):
        if (owner_) {
            // Opens the list with this brush as the receiver; the texture changes later, when
            // OnPicked gets the chosen name.
            if (editor::UISpriteSet* sprites = owner_->OpenSpriteSelect(this, "Texture")) {
                sprites->BuildSprite("effects/sprites.lua", true);
            }
        }
        return true;
    default:
        return false;
    }
}

// The picked texture goes to the current layer and is also remembered for layers added later with
// N. Without a current layer the pick is dropped and neither changes.
void SnowEditLayerBrush::OnPicked(const std::string& name)
{
    if (!currentLayer_) return;
    newLayerTexture_ = name;
    currentLayer_->SetTextureName(name);
    Refresh();
}

// ---- Wind brush -------------------------------------------------------------------------------

SnowEditWindBrush::SnowEditWindBrush(VFXSnowEditor* editor) : SnowEditorBrushBase(editor)
{
    SetHelpText("Editing wind for the entire system\nMove the mouse to change the wind angle. Distance of arrow is "
                "force\nLMB and move to set the random aspect of the wind\n");
}

// Editing happens here and not in a mouse event: the pointer's place relative to the screen centre
// is read on each frame. With the button up it sets the wind, with the button held it sets the
// spread around that wind.
void SnowEditWindBrush::Render(const math::Vec2&, float)
{
    const math::Vec2 centre{0.5f, 0.5f};
    const math::Vec2 v = GetPointerWorldPos() - centre;
    const input::MouseState* mouse = input::Mouse::GetInstance().GetState(0);
    const bool held = mouse && mouse->buttons[0].down;
    vfx::VFXSnow* snow = Snow();
    if (!held) {
        // The arrow runs from the centre to the pointer, so a pointer at (0.8, 0.5) gives a wind
        // of (0.3, 0). While the button is held this line is skipped, which keeps the wind fixed
        // as the base the spread is measured from.
        wind_ = v;
        pointer_ = GetPointerWorldPos();
        if (snow) snow->wind.SetDirection(wind_);
    } else {
        randomAngle_ = math::HeadingBetween(wind_, v);
        if (snow) {
            // The angle is kept in degrees for drawing and stored in the wind in radians: 30
            // degrees become about 0.52.
            snow->wind.randomShare = randomAngle_ * kSnowDegToRad;
            snow->wind.periodTimer.remaining = -1.0f;
        }
    }
    dd::Manager& debug = dd::Manager::GetInstance();
    debug.AddLine2D(centre, centre + wind_, kSnowWindColour);
    // The spread is shown as two copies of the wind arrow, turned by the same angle to either
    // side. They are drawn with the button up as well, using the last angle set.
    math::Vec2 left = wind_;
    left.Rotate(-randomAngle_);
    math::Vec2 right = wind_;
    right.Rotate(randomAngle_);
    debug.AddLine2D(centre, centre + left, kSnowSpreadColour);
    debug.AddLine2D(centre, centre + right, kSnowSpreadColour);
}

} // namespace cutscene
