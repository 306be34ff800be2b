/*
 * Gathers drawing helpers that work on process-wide graphics state. A single RenderCacheState,
 * built on first use, holds the listed images, their device-data owner and the outline shader.
 * Adding an image registers the owner and removing the last one unregisters it, so device resets
 * reach the list only while it has something to save. The outline and brighten functions change
 * texture stage 0 directly; the outline's fallback path sets it back to modulating itself, whereas
 * ApplyBrightenStage leaves that to its caller.
 */
#include "hst/world/hst_util.h"

#include <algorithm>
#include <memory>

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "graphics/output_mode.h"
#include "graphics/shader.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vfx/sfx_types.h"
#include "scene/vfx/vfx_system.h"

namespace hst::HSTUtil {

namespace {

// Saves the listed images' pixels while the device still holds them; the reset deletes the
// targets' device objects, and the restore writes the saved copies back.
class RenderCacheDeviceOwner : public gfx::DeviceDataOwner {
public:
    void ReleaseDeviceData() override
    {
        for (ImageCache* image : GetCaches()) image->StoreBuffer();
    }
    void RestoreDeviceData() override { RestoreAllCaches(); }
};

struct RenderCacheState {
    std::vector<ImageCache*> caches;
    RenderCacheDeviceOwner owner;
    bool shaderFetched = false;
    std::unique_ptr<Shader> solidColor;
};

// Never destroyed: the kept shader must not be deleted after the renderer's own statics.
RenderCacheState& RenderCaches()
{
    static auto* state = new RenderCacheState;
    return *state;
}

} // namespace

void AddCache(ImageCache* image)
{
    if (!image) return;
    RenderCacheState& state = RenderCaches();
    if (std::find(state.caches.begin(), state.caches.end(), image) != state.caches.end()) return;
    state.caches.push_back(image);
    gfx::RegisterDeviceDataOwner(&state.owner);
}

void RemoveCache(ImageCache* image)
{
    RenderCacheState& state = RenderCaches();
    const auto it = std::find(state.caches.begin(), state.caches.end(), image);
    if (it == state.caches.end()) return;
    // The image is used only after it was found in the list, so null and unlisted pointers end at
    // the line above.
    image->FreeBuffer();
    state.caches.erase(it);
    if (state.caches.empty()) gfx::UnregisterDeviceDataOwner(&state.owner);
}

void RestoreAllCaches()
{
    const std::vector<ImageCache*>& caches = RenderCaches().caches;
    for (ImageCache* image : caches) image->RestoreBuffer();
    LOG_MSG(MSG_COMMENT) << "Restored " << caches.size() << " caches";
}

const std::vector<ImageCache*>& GetCaches()
{
    return RenderCaches().caches;
}

Shader* GetSolidColorShader()
{
    RenderCacheState& state = RenderCaches();
    if (!state.shaderFetched) {
        // Set before the attempt, so a failed fetch is remembered too and later outlines do not
        // ask again.
        state.shaderFetched = true;
        if (Graphics* graphics = Graphics::GetInstance()) state.solidColor.reset(graphics->GetShaderPackage("solid_color"));
    }
    return state.solidColor.get();
}

void DrawSolidColor(bones::VAnimInstance* instance, const math::Vec2& position, float width, num::ColorARGB colour,
                    const math::Vec2& cameraOffset, float zoom)
{
    if (!instance) return;
    Shader* shader = GetSolidColorShader();

    // The shader outlines at a fixed three pixels; the stage path has only the caller's width.
    const float ox = shader ? 3.0f * gfx::GetInvScreenWidth() : width;
    const float oy = shader ? 3.0f * gfx::GetInvScreenHeight() : width;
    // Four sides and four corners. The corner copies move the full distance on both axes, so with
    // a width of 2 they sit about 2.83 from the centre.
    const math::Vec2 steps[8] = {{-ox, 0.0f}, {ox, 0.0f}, {0.0f, -oy}, {0.0f, oy},
                                 {-ox, -oy},  {ox, oy},   {ox, -oy},   {-ox, oy}};
    const auto drawCopies = [&] {
        for (const math::Vec2& step : steps) {
            instance->position = {position.x + step.x, position.y + step.y};
            instance->Render(cameraOffset, zoom);
        }
    };

    if (shader) {
        shader->SetParameter("solid_color", num::ColorFromARGB(colour));
        shader->Begin();
        drawCopies();
        shader->End();
        return;
    }

    // Colour from the vertices, alpha from the texture: the parts carry the outline colour for
    // the copies and get their own colours back after.
    Graphics* graphics = Graphics::GetInstance();
    if (graphics) {
        graphics->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
        graphics->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_DIFFUSE);
        graphics->SetTexStage(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
        graphics->SetTexStage(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
    }
    // One colour per part, in part order, because SetPartColor overwrites them. They are put back
    // by index, so nothing drawn in between may remove parts.
    std::vector<num::ColorARGB> partColours;
    partColours.reserve(instance->parts.size());
    for (const auto& part : instance->parts) partColours.push_back(part->colour);
    instance->SetPartColor(colour);
    drawCopies();
    for (size_t i = 0; i < partColours.size(); ++i) instance->parts[i]->colour = partColours[i];
    // Restores just the four settings changed above; COLORARG2 and ALPHAARG2 were not touched.
    if (graphics) {
        graphics->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
        graphics->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
        graphics->SetTexStage(0, gfx::TSS_ALPHAOP, gfx::TOP_MODULATE);
        graphics->SetTexStage(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
    }
}

void RenderCustomLayerEffects(const std::vector<vfx::SFXHandle>& effects, const math::Vec2& cameraOffset,
                              float zoom, bool below)
{
    if (effects.empty()) return;
    static const num::HashedName kBelow("CUSTOM_BELOW");
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    for (const vfx::SFXHandle& handle : effects) {
        vfx::SFXType* effect = vfx.Find(handle);
        if (!effect || effect->IsDone() || !effect->IsCustomLayer()) continue;
        // An effect without an info record counts as not below. Calling the function once with
        // each value of below therefore draws each running custom-layer effect of the list once.
        const bool isBelow = effect->GetInfo() && effect->GetInfo()->layer == kBelow;
        if (isBelow != below) continue;
        const float scale = effect->GetScale();
        // Offset and zoom both take the scale: a scale of 2 turns offset (3, 1) and zoom 0.5 into
        // (6, 2) and 1.
        effect->Render(cameraOffset * scale, zoom * scale);
    }
}

void ApplyBrightenStage()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    graphics->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_ADD);
    graphics->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
    graphics->SetTexStage(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
    // Alpha comes from the texture alone, so transparent texels stay transparent however bright
    // the vertex colour is.
    graphics->SetTexStage(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
    graphics->SetTexStage(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
}

void BlendState::Apply() const
{
    if (mode_ < 0) return;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    // A positive mode is itself the stage number: BlendState(1) disables the colour operation of
    // stage 1 and leaves stage 0 as it is.
    if (mode_ > 0) {
        graphics->SetTexStage(mode_, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
        return;
    }
    graphics->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
    graphics->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
    // Set here as well because ApplyBrightenStage points the second colour argument at the diffuse
    // colour.
    graphics->SetTexStage(0, gfx::TSS_COLORARG2, gfx::TA_CURRENT);
    graphics->SetTexStage(0, gfx::TSS_ALPHAOP, gfx::TOP_MODULATE);
    graphics->SetTexStage(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
    graphics->SetTexStage(0, gfx::TSS_ALPHAARG2, gfx::TA_CURRENT);
}

math::Vec2 ScreenPixels(float x, float y) { return {x * gfx::GetInvScreenWidth(), y * gfx::GetInvScreenHeight()}; }

bool IsPointInBox(const math::Vec2& centre, const math::Vec2& point)
{
    // Both comparisons are strict. Around a centre of 0.5, a coordinate of 0.45 is inside and 0.65
    // is outside; both axes must pass.
    return centre.x - 0.1f < point.x && point.x < centre.x + 0.1f && centre.y - 0.1f < point.y &&
           point.y < centre.y + 0.1f;
}

void ResetForTests()
{
    RenderCacheState& state = RenderCaches();
    // The images are only forgotten: FreeBuffer is not called, so saved pixel copies stay with
    // them.
    state.caches.clear();
    gfx::UnregisterDeviceDataOwner(&state.owner);
    state.solidColor.reset();
    state.shaderFetched = false;
}

} // namespace hst::HSTUtil
