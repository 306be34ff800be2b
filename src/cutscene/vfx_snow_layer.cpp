/*
 * Runs one snowfall and, beside it, an optional editor that gets the same frames and drawing calls
 * plus the input events. Unlike an editor that takes over, this one leaves the snowfall ticking.
 * LoadState adds layers to the snowfall it finds, so Clear has to come first when old layers
 * should not remain. After either of them changes the content, the editor is told, so that it can
 * drop what it held of the old snowfall.
 */
#include "cutscene/vfx_snow_layer.h"

#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "scene/vfx/vfx_snow.h"

namespace cutscene {

namespace {

using SSH = script::ScriptHelper;

// Used for a layer whose table has no "Max".
constexpr int32_t kSnowDefaultMax = 100;

} // namespace

VFXSnowLayer::VFXSnowLayer() : snow_(std::make_unique<vfx::VFXSnow>()) {}

// Defined here, where VFXSnow is a complete type, as the unique_ptr needs to delete it. The editor
// goes first because it works on this entry; the member order alone would destroy the snowfall
// before it.
VFXSnowLayer::~VFXSnowLayer()
{
    editor_.reset();
    snow_.reset();
}

bool VFXSnowLayer::Clear()
{
    snow_ = std::make_unique<vfx::VFXSnow>();
    // Told only after the swap, so GetSnow already answers the new snowfall.
    if (editor_) editor_->OnSnowReplaced();
    return true;
}

void VFXSnowLayer::Tick(float dt, bool)
{
    if (snow_) snow_->Tick(dt);
    if (editor_) editor_->Tick(dt);
}

void VFXSnowLayer::Render(const math::Vec2& offset, float scale)
{
    if (snow_) snow_->Render(offset, scale);
    // Drawn after the snow, so the editor's output lies on top.
    if (editor_) editor_->Render(offset, scale);
}

bool VFXSnowLayer::Save(script::WriteLua& writer)
{
    if (!snow_) return false;
    const vfx::VFXSnowWind& wind = snow_->wind;
    writer.BeginTable("SnowVFX");
    writer.WriteFloat("Speed", snow_->GetSpeed());
    writer.WriteInt("PreInit", snow_->preScatter ? 1 : 0);
    // Direction and strength are stored as one vector: direction (1, 0) with strength 0.5 is
    // written as (0.5, 0).
    writer.WriteVec2("WindDir", wind.baseDirection * wind.baseStrength);
    writer.WriteFloat("WindRand", wind.randomShare);
    writer.WriteFloat("WindBaseForce", wind.calmStrength);
    writer.BeginTable("Layers");
    for (int32_t i = 0; i < snow_->GetLayerCount(); ++i) {
        const vfx::VFXSnowPart* layer = snow_->GetLayer(i);
        // Layers are unnamed tables, which LoadState reads back by index from 1.
        writer.BeginTable(nullptr);
        writer.WriteInt("Max", layer->GetCount());
        writer.WriteString("Texture", layer->GetTextureName());
        writer.WriteVec2("Distance", {layer->GetDepthMin(), layer->GetDepthMax()});
        writer.EndTable();
    }
    writer.EndTable();
    writer.EndTable(false);
    return true;
}

bool VFXSnowLayer::LoadState(lua_State* state)
{
    const script::LuaObject root = SSH::GetGlobal(state, "SnowVFX");
    // A file without the table is no failure; the snowfall stays as it was. The values below are
    // first read into locals, so a file without "Layers" changes nothing either.
    if (!root.IsTable() || !snow_) return true;
    const float speed = SSH::GetTableFloat(root, "Speed", 1.0f);
    const bool preInit = SSH::GetTableBool(root, "PreInit", true);
    const math::Vec2 windDir = SSH::GetTableVec2(root, "WindDir", {0.0f, 0.0f});
    const float windRand = SSH::GetTableFloat(root, "WindRand", 0.0f);
    // Read for the file's sake only: it follows from "WindDir".
    (void)SSH::GetTableFloat(root, "WindBaseForce", 0.1f);
    const script::LuaObject layers = root.GetByName("Layers");
    if (!layers.IsTable()) return true;
    // Before the layers are added, so that the file decides whether they start full.
    snow_->preScatter = preInit;
    // The first nil ends the list, while an entry that is not a table is only passed over: a
    // layer, a number and a layer give two layers.
    for (int i = 1;; ++i) {
        const script::LuaObject layer = layers.GetByIndex(i);
        if (layer.IsNil()) break;
        if (!layer.IsTable()) continue;
        snow_->AddLayer(SSH::GetTableString(layer, "Texture", ""), SSH::GetTableInt(layer, "Max", kSnowDefaultMax),
                        SSH::GetTableVec2(layer, "Distance", {0.5f, 1.0f}));
    }
    snow_->SetSpeed(speed);
    snow_->wind.SetDirection(windDir);
    snow_->wind.randomShare = windRand;
    snow_->wind.periodTimer.remaining = -1.0f;
    if (editor_) editor_->OnSnowReplaced();
    return true;
}

// This and the other input handlers pass their arguments on unread; without an editor the event is
// dropped.
void VFXSnowLayer::OnMouseButton(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseButton(a, b);
}

void VFXSnowLayer::OnMouseDown(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseDown(a, b);
}

void VFXSnowLayer::OnMouseUp(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseUp(a, b);
}

void VFXSnowLayer::OnMouseMove(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseMove(a, b);
}

void VFXSnowLayer::OnMouseWheel(int32_t a, int32_t b)
{
    if (editor_) editor_->OnMouseWheel(a, b);
}

void VFXSnowLayer::OnKeyDown(int32_t key)
{
    if (editor_) editor_->OnKeyDown(key);
}

void VFXSnowLayer::OnKeyUp(int32_t key)
{
    if (editor_) editor_->OnKeyUp(key);
}

void VFXSnowLayer::ToggleEditor()
{
    if (editor_) {
        editor_.reset();
        return;
    }
    // The editor gets a reference to the entry, which owns it and so outlives it. A null answer
    // leaves the entry not editing, and the next toggle asks again.
    editor_ = SnowEditorCreator::Instance().Create(*this);
}

} // namespace cutscene
