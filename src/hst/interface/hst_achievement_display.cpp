/*
 * Builds a picture out of sprite layers listed in a Lua scene file, then animates, draws and
 * hit-tests them. Init must fill layers_ first and leaves it sorted back to front; Render walks
 * that order forwards and FindLayerAt backwards, so the layer drawn last is hit first. Pointer
 * moves only set a hovered flag, which Tick turns into a gradual glow and Render into brightness.
 * A release goes the other way, out through the game flow to the trophy room state, by layer name.
 */
#include "hst/interface/hst_achievement_display.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/scripthelper.h"
#include "gameflow/game_flow_manager.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_achievement_state.h"
#include "hst/world/hst_util.h"
#include "ui/ui_sprite.h"

namespace hst {

namespace {

// Slightly below pi, so for progress from 0 to 1 the sine in Render does not dip below zero before
// it is cast to an unsigned byte.
constexpr float kTrophyPi = 3.14159f;
// Screens up to this width-to-height ratio crop the scene's sides; wider ones stretch it.
constexpr float kTrophyCropRatio = 1.5f;
constexpr float kTrophy64by45 = 1.4222222f;
constexpr float kTrophyRatioTolerance = 0.001f;
constexpr num::ColorARGB kTrophyWhite = 0xFFFFFFFFu;

// Colour = texture + diffuse, alpha = texture alpha: the second pass lifts the picture by grey.
void ApplyTrophyGlowStage()
{
    HSTUtil::ApplyBrightenStage();
    if (Graphics* graphics = Graphics::GetInstance()) graphics->SetTexStage(0, gfx::TSS_ALPHAARG2, gfx::TA_DIFFUSE);
}

// Matches the earned and the unearned layer alike, so a trophy glows under the pointer in either
// form. While the achievement table is empty no name matches and nothing glows.
bool IsTrophyLayerName(const std::string& name)
{
    for (const auto& entry : HSTAchievementData::Instance().GetRecords()) {
        const HSTAchievementInfo* info = entry.second;
        if (info && (info->SpriteLayerComplete == name || info->SpriteLayerIncomplete == name)) return true;
    }
    return false;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares UISprite,
// and the unique_ptr in each layer needs the full type to delete its sprite.
HSTAchievementDisplay::HSTAchievementDisplay() = default;

HSTAchievementDisplay::~HSTAchievementDisplay() = default;

// Fails only when the scene file cannot be read. A missing size falls back to the defaults and a
// missing image drops just its own layer, so true does not promise that every layer was loaded.
bool HSTAchievementDisplay::Init()
{
    using SH = script::ScriptHelper;
    layers_.clear();
    // hovered_ is an index into layers_, so it must not outlive the list cleared above.
    hovered_ = -1;
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !SH::DoFile(L, kSceneFile)) {
        LOG_MSG(MSG_ERROR) << "Could not read the trophy scene " << kSceneFile;
        return false;
    }
    float width = static_cast<float>(kDefaultWidth);
    float height = static_cast<float>(kDefaultHeight);
    const script::LuaObject info = SH::GetGlobal(L, "Info");
    if (info.IsTable()) {
        width = static_cast<float>(SH::GetTableInt(info, "Width", kDefaultWidth));
        height = static_cast<float>(SH::GetTableInt(info, "Height", kDefaultHeight));
    }
    // A scene without size cannot be placed.
    if (width <= 0.0f || height <= 0.0f) {
        LOG_MSG(MSG_ERROR) << "Trophy scene " << kSceneFile << " has no size; using " << kDefaultWidth << " x "
                           << kDefaultHeight;
        width = static_cast<float>(kDefaultWidth);
        height = static_cast<float>(kDefaultHeight);
    }

    const auto sw = static_cast<float>(gfx::GetScreenWidth());
    const auto sh = static_cast<float>(gfx::GetScreenHeight());
    float offset = 0.0f;
    float sx = 1.0f;
    // A screen height of zero gives ratio 0 and skips the crop branch, which also keeps s from
    // being zero in the division by it.
    const float ratio = sh > 0.0f ? sw / sh : 0.0f;
    if (sh > 0.0f && ratio <= kTrophyCropRatio) {
        const float s = sh / height;
        const float scaledWidth = width * s;
        // The crop is measured in scene pixels, half of the surplus on each side. A 1366 x 768
        // scene on a 1024 x 768 screen has s = 1 and scaledWidth = 1366, so offset = 171: a layer
        // at X 171 lands at 0, and X 1195 at 1024 / 1366 * 1.3333, about 1.
        offset = (scaledWidth - sw) / s * 0.5f;
        sx = ratio;
        if (std::fabs(ratio - kTrophy64by45) <= kTrophyRatioTolerance) sx = ratio / s;
        LOG_MSG(MSG_COMMENT) << "Scale: " << s << " , ScaledW " << scaledWidth << " OffsetX " << offset
                             << " GUtilWidth " << sw << " GUtilHeight " << sh;
    }

    for (const script::LuaObject& entry :
         script::ListEntries(SH::GetGlobal(L, "Layers"), script::kMaxListEntries, "Layers")) {
        if (!entry.IsTable()) continue;
        const std::string image = SH::GetTableString(entry, "Image", "");
        auto sprite = std::make_unique<ui::UISprite>();
        // Set up without a rectangle of its own: a picture loaded into a larger (power of two)
        // texture then keeps the extent that leaves the padding out.
        sprite->Setup("img/" + image);
        if (!sprite->HasImage()) {
            LOG_MSG(MSG_ERROR) << "Failed to load part of scene: " << image;
            continue;
        }
        const auto x = static_cast<float>(SH::GetTableInt(entry, "X", 0));
        const auto y = static_cast<float>(SH::GetTableInt(entry, "Y", 0));
        const auto w = static_cast<float>(SH::GetTableInt(entry, "Width", 0));
        const auto h = static_cast<float>(SH::GetTableInt(entry, "Height", 0));
        const auto imageWidth = static_cast<float>(SH::GetTableInt(entry, "ImageWidth", 0));
        const auto imageHeight = static_cast<float>(SH::GetTableInt(entry, "ImageHeight", 0));
        sprite->position = {(x - offset) / width * sx, y / height};
        sprite->size = {w / width * sx, h / height};
        // A missing image size takes the whole picture rather than dividing by zero. The part
        // shown is measured on the picture, not on its padded texture.
        const math::Vec2 picture = sprite->uv2;
        sprite->uv1 = {0.0f, 0.0f};
        // Layer size over image size picks the fraction of the picture shown. With Width 200,
        // ImageWidth 400 and a picture filling 0.8 of its texture, uv2.x becomes 0.8 * 0.5 = 0.4.
        sprite->uv2 = {picture.x * (imageWidth > 0.0f ? w / imageWidth : 1.0f),
                       picture.y * (imageHeight > 0.0f ? h / imageHeight : 1.0f)};
        sprite->Load(0.0f);
        sprite->forceInset = true;
        // FindLayerAt relies on this mask to let clicks through the transparent parts of a layer.
        sprite->BuildHitMask();
        Layer layer;
        layer.sprite = std::move(sprite);
        layer.layerID = SH::GetTableInt(entry, "LayerID", 0);
        layer.name = SH::GetTableString(entry, "Name", "");
        layers_.push_back(std::move(layer));
    }
    // The highest layerID comes first and is drawn first. The sort is stable, so layers with equal
    // IDs keep their order in the scene file and the later one ends up in front.
    std::stable_sort(layers_.begin(), layers_.end(),
                     [](const Layer& a, const Layer& b) { return a.layerID > b.layerID; });
    return true;
}

void HSTAchievementDisplay::Tick(float dt)
{
    const float step = dt * kGlowSpeed;
    for (Layer& layer : layers_) {
        if (layer.highlighted) {
            layer.pulse.Tick(dt);
            // Refilling the counter makes the pulse repeat until ResetPulses clears the highlight.
            if (layer.pulse.remaining < 0.0f) layer.pulse.remaining = layer.pulse.duration;
        }
        // The clamp holds the glow at either end. At dt = 0.05 the step is 0.3, so a hovered layer
        // goes 0.3, 0.6, 0.9, 1.
        layer.glow = std::clamp(layer.glow + (layer.hovered ? step : -step), 0.0f, 1.0f);
    }
}

void HSTAchievementDisplay::Render(const math::Vec2& /*offset*/, float /*scale*/)
{
    for (Layer& layer : layers_) {
        if (!layer.visible) continue;
        ui::UISprite& sprite = *layer.sprite;
        if (!layer.highlighted && layer.glow <= 0.0f) {
            sprite.SetColor(kTrophyWhite);
            sprite.Render();
            continue;
        }
        // Taken before the texture stage is changed and applied again after the second pass, so
        // the layers that follow are not drawn with the glow setup.
        const HSTUtil::BlendState saved(0);
        ApplyTrophyGlowStage();
        // The hover glow takes precedence over the pulse; a highlighted layer goes back to pulsing
        // once its glow has faded to 0. The sine lets each pulse swell and fade within one period.
        const float strength = layer.glow > 0.0f
                                   ? layer.glow * kGlowStrength
                                   : std::sin(layer.pulse.GetProgress() * kTrophyPi) * kGlowStrength;
        sprite.Render();
        // Strength peaks at 0.35, so the grey level peaks at 89 (0.35 * 255 = 89.25, cut off) and
        // fits the byte.
        const auto grey = static_cast<uint32_t>(static_cast<uint8_t>(strength * 255.0f));
        sprite.SetColor(0xFF000000u | (grey << 16) | (grey << 8) | grey);
        sprite.Render();
        sprite.SetColor(kTrophyWhite);
        saved.Apply();
    }
}

int32_t HSTAchievementDisplay::FindLayerAt(const math::Vec2& point) const
{
    // The index is signed so that an empty list starts at -1 and skips the loop.
    for (auto i = static_cast<int32_t>(layers_.size()) - 1; i >= 0; --i) {
        const Layer& layer = layers_[static_cast<size_t>(i)];
        if (layer.visible && layer.sprite->HitTestMask(point, false, 0.0f)) return i;
    }
    return -1;
}

void HSTAchievementDisplay::OnPointerMove(const math::Vec2& point)
{
    int32_t candidate = FindLayerAt(point);
    // Staying on the glowing layer needs no work, which spares the walk through the achievement
    // table on most moves within a trophy.
    if (candidate == hovered_) return;
    // The backmost layer is the room itself, and only trophy layers glow.
    if (candidate < 1 || !IsTrophyLayerName(layers_[static_cast<size_t>(candidate)].name)) candidate = -1;
    if (hovered_ >= 1 && hovered_ < static_cast<int32_t>(layers_.size())) {
        layers_[static_cast<size_t>(hovered_)].hovered = false;
    }
    hovered_ = candidate;
    if (hovered_ >= 0) layers_[static_cast<size_t>(hovered_)].hovered = true;
}

// Any visible layer counts here, the room included. Its name matches no trophy, and ShowTrophyInfo
// then hides the info panel.
void HSTAchievementDisplay::OnPointerRelease(const math::Vec2& point)
{
    const int32_t index = FindLayerAt(point);
    if (index >= 0) OnLayerClicked(layers_[static_cast<size_t>(index)].name);
}

void HSTAchievementDisplay::OnLayerClicked(const std::string& name)
{
    gameflow::GameState* state = gameflow::GameFlowManager::Instance().Find(HSTAchievementState::kStateName);
    // The cast gives null when no state is registered under that name or it is of another type,
    // and the click is then ignored.
    if (auto* room = dynamic_cast<HSTAchievementState*>(state)) room->ShowTrophyInfo(name);
}

// The pointer leads into layers_ and is good only until Init rebuilds the list.
HSTAchievementDisplay::Layer* HSTAchievementDisplay::FindLayer(const std::string& name)
{
    for (Layer& layer : layers_) {
        if (layer.name == name) return &layer;
    }
    return nullptr;
}

void HSTAchievementDisplay::ShowLayer(const std::string& name)
{
    if (Layer* layer = FindLayer(name)) layer->visible = true;
}

void HSTAchievementDisplay::HideLayer(const std::string& name)
{
    if (Layer* layer = FindLayer(name)) layer->visible = false;
}

void HSTAchievementDisplay::HighlightLayer(const std::string& name)
{
    if (Layer* layer = FindLayer(name)) {
        layer->highlighted = true;
        layer->pulse.remaining = layer->pulse.duration;
    }
}

// Leaves the hover flag and glow alone, so a refresh does not disturb the layer under the pointer.
void HSTAchievementDisplay::ResetPulses()
{
    for (Layer& layer : layers_) {
        layer.highlighted = false;
        layer.pulse.remaining = layer.pulse.duration;
    }
}

} // namespace hst
