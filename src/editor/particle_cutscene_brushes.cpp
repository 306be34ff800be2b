#include "editor/particle_cutscene_brushes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/hashed_name.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "cutscene/particle_cutscene.h"
#include "editor/cutscene_timeline_editor.h"
#include "editor/editor_keys.h"
#include "editor/editor_main.h"
#include "editor/particle_cutscene_editor.h"
#include "editor/ui_selection.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace cutscene {

namespace {

constexpr num::ColorARGB kGravityLine = 0xFFFFFFFFu;

constexpr int32_t Digit(char c)
{
    return c;
}

constexpr int32_t Letter(char c)
{
    return input::vk::LetterA + (c - 'A');
}

ParticleEditor* EditorOf(editor::EditorMain* owner)
{
    return dynamic_cast<ParticleEditor*>(owner);
}

ParticleCutsceneGroup* CurrentGroupOf(editor::EditorMain* owner)
{
    ParticleEditor* editor = EditorOf(owner);
    return editor ? editor->GetCurrentGroup() : nullptr;
}

CutsceneTimelineEditor* TimelineOf(editor::EditorMain* owner)
{
    ParticleEditor* editor = EditorOf(owner);
    return editor ? &editor->GetTimelineEditor() : nullptr;
}

// Text entries that are not numbers give 0.
int32_t IntOf(const ui::UIWidget* widget)
{
    return widget ? std::atoi(widget->GetText().c_str()) : 0;
}

float FloatOf(const ui::UIWidget* widget)
{
    return widget ? static_cast<float>(std::atof(widget->GetText().c_str())) : 0.0f;
}

bool CheckedOf(const ui::UIWidget* widget)
{
    const auto* box = dynamic_cast<const ui::UICheckBox*>(widget);
    return box && box->IsChecked();
}

void SetChecked(ui::UIWidget* widget, bool on)
{
    if (auto* box = dynamic_cast<ui::UICheckBox*>(widget)) box->SetChecked(on);
}

} // namespace

// ---- Panel --------------------------------------------------------------------------------

math::Vec2 BrushPanel::GetElementSize()
{
    return {kCellWidthPixels * gfx::GetInvScreenWidth(), kCellHeightPixels * gfx::GetInvScreenHeight()};
}

math::Vec2 BrushPanel::GetBlockSize(int32_t columns, int32_t rows)
{
    const math::Vec2 cell = GetElementSize();
    const math::Vec2 gap = GetSpacing();
    return {static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * gap.x,
            static_cast<float>(rows) * cell.y + static_cast<float>(rows - 1) * gap.y};
}

void BrushPanel::HidePanel()
{
    if (ui::UIWidget* root = Root()) root->Hide();
}

void BrushPanel::ShowPanel()
{
    ui::UIWidget* root = Root();
    if (!root) return;
    root->SetPosition({0.01f, 0.01f});
    root->Show();
}

// ---- Base ---------------------------------------------------------------------------------

ParticleBrush::ParticleBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group)
    : EditorBrush(owner), group_(group ? group : CurrentGroupOf(owner))
{
    lastPointer_ = GetPointerWorldPos();
}

void ParticleBrush::OnRelease()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    if (!manager.IsMouseOverUI(owner_->GetPointer())) manager.SetTextFocus(nullptr);
}

int32_t ParticleBrush::CurrentFrame() const
{
    const CutsceneTimelineEditor* timeline = TimelineOf(owner_);
    return timeline ? timeline->GetCurrentFrame() : 0;
}

bool ParticleBrush::TextFocused()
{
    return ui::UIManager::Instance().HasTextFocus();
}

// ---- Source emitter -----------------------------------------------------------------------

ParticleSourceBrush::ParticleSourceBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group)
    : ParticleBrush(owner, group)
{
    helpText_ = "EMITTER CONTROLLER\nEnter to select emitter type\nCTRL : Move emitter \nShift : Scale emitter \nT : "
                "Set Sprite\n1 : Place position keyframe\n2 : Place size keyframe\n3 : Place part size keyframe\n4 : "
                "Place particle lifespan key\n5 : Place sprite key\n";
    if (!group_) {
        done_ = true;
        return;
    }
    Build();
    brushPanel_.ShowPanel();
    Fill();
    RefreshMaxCount();
}

int32_t ParticleSourceBrush::PartsPerSecond(const ParticleCutsceneGroup& group)
{
    const float cycle = group.GetCycle();
    const int32_t count = group.GetCount();
    // A group that never cycles or holds no particles emits none (no division by zero).
    if (!(cycle > 0.0f) || count <= 0) return 0;
    const double rate = static_cast<double>(count) / static_cast<double>(cycle);
    return rate < 2147483647.0 ? static_cast<int32_t>(rate) : 2147483647;
}

void ParticleSourceBrush::Build()
{
    BrushPanel& p = brushPanel_;
    p.SetRemoveOnClear(true);
    if (!p.CreatePanel(kPanelName, {0.01f, 0.01f}, nullptr)) return;
    panel_ = &p;
    const math::Vec2 cell{-1.0f, -1.0f};
    const auto cb = [this](ui::UIWidget::EventFunction function) { return ui::UICodePanel::Callback{this, function}; };
    const auto label = [&](int32_t row, const char* name, const char* caption) {
        p.AddLabel(name, caption, p.GetCellPosition(0, row), cell);
    };
    label(0, "PartC", "PartC");
    p.AddLabel("PartMax", "MaxC", p.GetCellPosition(1, 0), cell);
    label(1, "Part/Sec", "Part/Sec");
    p.AddTextBox("PartSec", p.GetCellPosition(1, 1), cell, cb(&OnRateEntered));
    label(2, "Life Min", "Life Min");
    p.AddTextBox("PartLifeMin", p.GetCellPosition(1, 2), cell, cb(&OnLifeMinEntered));
    label(3, "Life Max", "Life Max");
    p.AddTextBox("PartLifeMax", p.GetCellPosition(1, 3), cell, cb(&OnLifeMaxEntered));
    // The label keeps its caption but not the text box's name, so the name finds the box.
    label(4, "TextureLBL", "Texture");
    p.AddTextBox("Texture", p.GetCellPosition(1, 4), cell, cb(&OnTextureEntered));
    label(5, "IsSquare", "IsSquare");
    p.AddCheckBox("IsSquareCb", p.GetCellPosition(1, 5), cb(&OnSquareChanged), false);
    label(6, "ConstSize", "ConstSize");
    p.AddCheckBox("ConstSizeCb", p.GetCellPosition(1, 6), cb(&OnConstSizeChanged), false);
    label(7, "Additive", "Additive");
    p.AddCheckBox("AdditiveCB", p.GetCellPosition(1, 7), cb(&OnAdditiveChanged), false);
    label(8, "Rotating", "Rotating");
    p.AddCheckBox("RotatingCB", p.GetCellPosition(1, 8), cb(&OnRotatingChanged), false);
    label(9, "SizeFrom", "SizeFrom %");
    p.AddTextBox("PartSizeFrom", p.GetCellPosition(1, 9), cell, cb(&OnSizeFromEntered));
    label(10, "SizeTo", "SizeTo %");
    p.AddTextBox("PartSizeTo", p.GetCellPosition(1, 10), cell, cb(&OnSizeToEntered));
}

ui::UIWidget* ParticleSourceBrush::Find(const char* name) const
{
    for (ui::UIWidget* widget : brushPanel_.GetWidgets()) {
        if (widget && widget->GetName() == name) return widget;
    }
    return nullptr;
}

void ParticleSourceBrush::OnFrameChanged(int32_t)
{
    if (group_) Fill();
}

void ParticleSourceBrush::Fill()
{
    partsPerSecond_ = PartsPerSecond(*group_);
    life_ = group_->GetLifespan();
    if (ui::UIWidget* w = Find("PartLifeMin")) w->SetTextFormat("%.2f", static_cast<double>(life_.x));
    if (ui::UIWidget* w = Find("PartLifeMax")) w->SetTextFormat("%.2f", static_cast<double>(life_.y));
    if (ui::UIWidget* w = Find("PartSec")) w->SetTextFormat("%i", static_cast<int>(partsPerSecond_));
    SetChecked(Find("IsSquareCb"), group_->IsSquareSize());
    SetChecked(Find("ConstSizeCb"), group_->IsUniformSize());
    SetChecked(Find("AdditiveCB"), group_->IsAdditive());
    SetChecked(Find("RotatingCB"), group_->IsRotating());
    const math::Vec2& sizes = group_->GetPartSize();
    if (ui::UIWidget* w = Find("PartSizeFrom")) w->SetTextFormat("%i", static_cast<int>(sizes.x * 100.0f));
    if (ui::UIWidget* w = Find("PartSizeTo")) w->SetTextFormat("%i", static_cast<int>(sizes.y * 100.0f));
}

void ParticleSourceBrush::RefreshMaxCount()
{
    if (!group_) return;
    if (ui::UIWidget* w = Find("PartMax")) w->SetText(num::FormatGrouped(group_->GetCount(), ',', 3));
}

void ParticleSourceBrush::ApplyLife()
{
    if (!group_) return;
    group_->SetLifespan(static_cast<float>(partsPerSecond_), life_);
    RefreshMaxCount();
}

void ParticleSourceBrush::OnRateEntered(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    brush->partsPerSecond_ = IntOf(widget);
    brush->ApplyLife();
}

void ParticleSourceBrush::OnLifeMinEntered(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    brush->life_.x = FloatOf(widget);
    brush->ApplyLife();
}

void ParticleSourceBrush::OnLifeMaxEntered(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    brush->life_.y = FloatOf(widget);
    brush->ApplyLife();
}

void ParticleSourceBrush::OnTextureEntered(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    if (brush->group_ && widget) brush->group_->SetTexture(widget->GetText());
}

void ParticleSourceBrush::OnSquareChanged(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    if (brush->group_) brush->group_->SetSquareSize(CheckedOf(widget));
}

void ParticleSourceBrush::OnConstSizeChanged(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    if (brush->group_) brush->group_->SetUniformSize(CheckedOf(widget));
}

void ParticleSourceBrush::OnAdditiveChanged(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    if (brush->group_) brush->group_->SetAdditive(CheckedOf(widget));
}

void ParticleSourceBrush::OnRotatingChanged(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    if (brush->group_) brush->group_->SetRotating(CheckedOf(widget));
}

void ParticleSourceBrush::OnSizeFromEntered(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    if (!brush->group_) return;
    math::Vec2 sizes = brush->group_->GetPartSize();
    sizes.x = static_cast<float>(IntOf(widget)) * 0.01f;
    brush->group_->SetPartSize(sizes);
}

void ParticleSourceBrush::OnSizeToEntered(void* object, int32_t, ui::UIWidget* widget)
{
    auto* brush = static_cast<ParticleSourceBrush*>(object);
    if (!brush->group_) return;
    math::Vec2 sizes = brush->group_->GetPartSize();
    sizes.y = static_cast<float>(IntOf(widget)) * 0.01f;
    brush->group_->SetPartSize(sizes);
}

void ParticleSourceBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (!group_) return;
    const math::Vec2 pointer = GetPointerWorldPos();
    if (editor::IsControlDown()) group_->SetPosition(pointer);
    if (editor::IsShiftDown()) group_->SetSize(group_->GetSize() + (pointer - lastPointer_));
    group_->DebugDraw(cameraOffset, zoom, true);
    lastPointer_ = pointer;
}

bool ParticleSourceBrush::OnKey(const input::KeyState& key)
{
    if (!group_ || TextFocused()) return false;
    CutsceneTimeline& keys = group_->GetTimelines();
    const int32_t frame = CurrentFrame();
    switch (key.code) {
    case input::vk::Return: {
        choosingType_ = true;
        if (editor::TextSelect* list = owner_->OpenTextSelect(this, "Emitter type")) {
            std::vector<std::string> names;
            ParticleSource::GetTypeNames(names);
            list->SetItems(names, false);
        }
        return true;
    }
    case Letter('T'):
        choosingType_ = false;
        if (editor::UISpriteSet* sprites = owner_->OpenSpriteSelect(this, "Texture")) {
            sprites->BuildSprite("effects/sprites.lua", true);
        }
        return true;
    case Digit('1'): keys.SetVec2Key("Pos", frame, group_->GetPosition()); return true;
    case Digit('2'): keys.SetVec2Key("Size", frame, group_->GetSize()); return true;
    case Digit('3'): keys.SetVec2Key("PartSize", frame, group_->GetPartSize()); return true;
    case Digit('4'): keys.SetVec2Key("Lifespan", frame, life_); return true;
    case Digit('5'): keys.SetStringKey("Texture", frame, group_->GetTextureName()); return true;
    default: return false;
    }
}

void ParticleSourceBrush::OnPicked(const std::string& name)
{
    if (!group_) return;
    if (choosingType_) {
        group_->SetSource(name);
        return;
    }
    if (ui::UIWidget* box = Find("Texture")) box->SetText(name);
    group_->SetTexture(name);
}

// ---- Velocity -----------------------------------------------------------------------------

ParticleVelocityLife::ParticleVelocityLife(editor::EditorMain* owner, ParticleCutsceneGroup* group)
    : ParticleBrush(owner, group)
{
    helpText_ = "Mouse mouse to place source vector\nCTRL to adjust fuzzy region\nSHIFT to adjust initial velocity "
                "region\n1       Place Initial direction keyframe\n2       Place Initial fuzzy angle keyframe\n3       "
                "Place Initial velocity keyframe\n";
    if (!group_) {
        done_ = true;
        return;
    }
    force_ = group_->GetInitialForce();
    direction_ = group_->GetDirection();
    fuzzyAngle_ = group_->GetDirRandom();
}

void ParticleVelocityLife::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (!group_) return;
    const math::Vec2 pointer = GetPointerWorldPos();
    const math::Vec2 from = group_->GetScreenPos();
    const float heading = math::HeadingTo(from, pointer);
    if (editor::IsControlDown()) fuzzyAngle_ = math::AngleDelta(direction_, heading);
    else if (editor::IsShiftDown()) force_ = (pointer - from).Length();
    else direction_ = heading;
    group_->SetDirection(direction_);
    group_->SetDirRandom(fuzzyAngle_);
    group_->SetInitialForce(force_);
    group_->DebugDraw(cameraOffset, zoom, true);
    lastPointer_ = pointer;
}

bool ParticleVelocityLife::OnKey(const input::KeyState& key)
{
    if (!group_ || TextFocused()) return false;
    CutsceneTimeline& keys = group_->GetTimelines();
    const int32_t frame = CurrentFrame();
    switch (key.code) {
    case Digit('1'): keys.SetFloatKey("Direction", frame, group_->GetDirection()); return true;
    case Digit('2'): keys.SetFloatKey("DirRandom", frame, group_->GetDirRandom()); return true;
    case Digit('3'): keys.SetFloatKey("InitialForce", frame, group_->GetInitialForce()); return true;
    default: return false;
    }
}

// ---- Gravity ------------------------------------------------------------------------------

ParticleGravityBrush::ParticleGravityBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group)
    : ParticleBrush(owner, group)
{
    helpText_ = "Mouse mouse to change gravity direction and force\n1       Place gravity keyframe\n";
    if (!group_) {
        done_ = true;
        return;
    }
    angle_ = math::HeadingOf(group_->GetGravity());
    strength_ = group_->GetGravity().Length();
}

void ParticleGravityBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (!group_) return;
    const math::Vec2 pointer = GetPointerWorldPos();
    const math::Vec2 from = group_->GetScreenPos();
    angle_ = math::HeadingTo(from, pointer);
    strength_ = (pointer - from).Length();
    const math::Vec2 gravity = math::DirectionFromAngle(angle_) * strength_;
    group_->SetGravity(gravity);
    group_->DebugDraw(cameraOffset, zoom, true);
    dd::Manager::GetInstance().AddLine2D(from, from + gravity, kGravityLine);
    lastPointer_ = pointer;
}

bool ParticleGravityBrush::OnKey(const input::KeyState& key)
{
    if (!group_ || TextFocused() || key.code != Digit('1')) return false;
    group_->GetTimelines().SetVec2Key("Gravity", CurrentFrame(), group_->GetGravity());
    return true;
}

// ---- Auto position ------------------------------------------------------------------------

ParticleAutoBrush::ParticleAutoBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group)
    : ParticleBrush(owner, group)
{
    helpText_ = "LMB and move to auto-generate positional keyframes";
}

float ParticleAutoBrush::Now() const
{
    return util::Timer::GetTime();
}

void ParticleAutoBrush::OnPress()
{
    if (!group_) return;
    const float now = Now();
    if (!recording_) {
        recording_ = true;
        frame_ = CurrentFrame();
        lastKeyTime_ = now;
    }
    if (now - lastKeyTime_ > kKeyInterval) {
        ++frame_;
        lastKeyTime_ = now;
        group_->GetTimelines().SetVec2Key("Pos", frame_, group_->GetPosition());
    }
}

void ParticleAutoBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (!group_) return;
    if (recording_) group_->SetPosition(GetPointerWorldPos());
    group_->DebugDraw(cameraOffset, zoom, true);
}

void ParticleAutoBrush::OnRelease()
{
    ParticleBrush::OnRelease();
    recording_ = false;
}

// ---- Colour -------------------------------------------------------------------------------

ParticleColorBrush::ParticleColorBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group)
    : ColorPickerBrush(owner), group_(group ? group : CurrentGroupOf(owner))
{
    helpText_ = "LMB: Click on the wheel / color to select colors\n1:\tKey Start\n2:\tKey Mid\n3:\tKey End\n";
}

void ParticleColorBrush::OnColorChanged(float r, float g, float b, float a)
{
    current_ = {r, g, b, a};
    packed_ = num::MakeColorARGB(r, g, b, a);
}

void ParticleColorBrush::OnColorPicked(float r, float g, float b, float a)
{
    OnColorChanged(r, g, b, a);
}

bool ParticleColorBrush::OnKey(const input::KeyState& key)
{
    if (!group_) return false;
    const char* track = nullptr;
    switch (key.code) {
    case Digit('1'): track = "ColorStart"; break;
    case Digit('2'): track = "ColorMid"; break;
    case Digit('3'): track = "ColorEnd"; break;
    default: return false;
    }
    const CutsceneTimelineEditor* timeline = TimelineOf(owner_);
    group_->GetTimelines().SetVec4Key(track, timeline ? timeline->GetCurrentFrame() : 0, current_);
    group_->UpdateColors();
    return true;
}

// ---- Timeline filter ----------------------------------------------------------------------

ParticleVisSettingBrush::ParticleVisSettingBrush(editor::EditorMain* owner, ParticleCutsceneGroup* group)
    : ParticleBrush(owner, group)
{
    helpText_ = "Visualization Settings\nSPACE : End \n";
    if (!group_) return;
    BrushPanel& p = brushPanel_;
    p.SetRemoveOnClear(true);
    if (!p.CreatePanel(kPanelName, {0.01f, 0.01f}, nullptr)) return;
    panel_ = &p;
    const std::vector<TimelineAbstractBase*>& timelines = group_->GetTimelines().GetTimelines();
    for (size_t i = 0; i < timelines.size(); ++i) {
        const std::string& name = timelines[i]->GetName();
        const int32_t row = static_cast<int32_t>(i) + 1;
        p.AddLabel(name + "LBL", name, p.GetCellPosition(0, row), p.GetBlockSize(2, 1));
        p.AddCheckBox(name, p.GetCellPosition(2, row), ui::UICodePanel::Callback{this, &OnBoxChanged}, false);
        names_.push_back(name);
    }
    p.ShowPanel();

    const CutsceneTimelineEditor* timeline = TimelineOf(owner_);
    num::HashedNameList shown;
    num::SplitNames(timeline ? timeline->GetPropertyText() : std::string(), shown);
    for (ui::UIWidget* widget : p.GetWidgets()) {
        if (!dynamic_cast<ui::UICheckBox*>(widget)) continue;
        SetChecked(widget, shown.ContainsHash(static_cast<int32_t>(num::HashName(widget->GetName(), true))));
    }
}

void ParticleVisSettingBrush::OnBoxChanged(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ParticleVisSettingBrush*>(object)->UpdateProperties();
}

void ParticleVisSettingBrush::UpdateProperties()
{
    CutsceneTimelineEditor* timeline = TimelineOf(owner_);
    if (!timeline) return;
    std::string text;
    for (const std::string& name : names_) {
        for (ui::UIWidget* widget : brushPanel_.GetWidgets()) {
            if (widget && widget->GetName() == name && CheckedOf(widget)) {
                text += name + ", ";
                break;
            }
        }
    }
    timeline->SetPropertyText(text);
}

// ---- Registration -------------------------------------------------------------------------

namespace {

template <class Brush>
ParticleBrushMaker MakerOf()
{
    return [](ParticleEditor& editor) -> std::unique_ptr<editor::EditorBrush> {
        return std::make_unique<Brush>(&editor);
    };
}

} // namespace

void InstallParticleCutsceneBrushes()
{
    SetParticleBrushMaker("SourceEmitter", MakerOf<ParticleSourceBrush>());
    SetParticleBrushMaker("VelocityLife", MakerOf<ParticleVelocityLife>());
    SetParticleBrushMaker("ParticleGravityBrush", MakerOf<ParticleGravityBrush>());
    SetParticleBrushMaker("ParticleAutoBrush", MakerOf<ParticleAutoBrush>());
    SetParticleBrushMaker("ParticleColorBrush", MakerOf<ParticleColorBrush>());
    SetParticleBrushMaker("CutsceneSettings", MakerOf<ParticleVisSettingBrush>());
}

} // namespace cutscene
