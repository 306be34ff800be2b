/*
 * Draws each frame into an off-screen surface at the layout size and stretches it over the window,
 * and separately matches a window size against a table of named resolutions. Init takes the
 * surface; a frame then runs BeginDraw, EndDraw and Present in that order, and drawing_ makes each
 * step refuse when called out of turn. The renderer's screen size is shared state: Present
 * switches it to the window size for its one quad and back to the layout afterwards. A lost device
 * gives the surface back but keeps the sizes, from which the reset runs Init again. The resolution
 * table keeps its accepted records in file order as well, because that order settles ties.
 */
#include "gameflow/screen_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/scripthelper.h"
#include "gameflow/game_transition.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"

namespace gameflow {

namespace {

// Clamps both sides to at least 1 and goes through the renderer when there is one, otherwise
// straight to the gfx layer, so a size can be set before the renderer exists.
void ScreenScaleSetScreenSize(int32_t width, int32_t height)
{
    const auto w = static_cast<uint32_t>(std::max(width, 1));
    const auto h = static_cast<uint32_t>(std::max(height, 1));
    if (Graphics* g = Graphics::GetInstance()) {
        g->SetScreenSize(w, h);
    } else {
        gfx::SetScreenSize(w, h);
    }
}

} // namespace

// ---- ScreenScaleCamera ----------------------------------------------------------------------

ScreenScaleCamera::ScreenScaleCamera()
    : camera::AbstractCamera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 60.0f, 1.0f,
                             {1.0f, 5000.0f})
{
}

ScreenScaleCamera::~ScreenScaleCamera() = default;

bool ScreenScaleCamera::Begin(bool clear)
{
    (void)clear;
    Graphics* g = Graphics::GetInstance();
    // Having no renderer counts as success, with nothing loaded.
    if (!g) return true;
    g->SetTransform(gfx::TRANSFORM_VIEW, GetView());
    g->SetTransform(gfx::TRANSFORM_PROJECTION, GetProjection());
    if (viewport_) g->SetViewport(*viewport_);
    return true;
}

bool ScreenScaleCamera::End() { return true; }

// Keeps a copy, so the caller's viewport may be a local. The renderer sees it only at the next
// Begin.
void ScreenScaleCamera::SetViewport(const gfx::Viewport& viewport)
{
    viewport_ = std::make_unique<gfx::Viewport>(viewport);
}

// ---- ScreenScale ----------------------------------------------------------------------------

ScreenScale& ScreenScale::Instance()
{
    static ScreenScale instance;
    return instance;
}

// The surface belongs to the renderer's pool, which may already be gone at exit.
ScreenScale::~ScreenScale() = default;

void ScreenScale::Init(int32_t windowWidth, int32_t windowHeight, int32_t layoutWidth, int32_t layoutHeight)
{
    // A second Init must not leave the first surface lent out for good.
    Release();
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    layoutWidth_ = layoutWidth;
    layoutHeight_ = layoutHeight;
    // The surface sides are rounded up to powers of two, so the layout may fill only part of it:
    // 1366x768 gets a 2048x1024 surface.
    textureWidth_ = static_cast<int32_t>(NextPowerOfTwo(static_cast<uint32_t>(std::max(layoutWidth, 1))));
    textureHeight_ = static_cast<int32_t>(NextPowerOfTwo(static_cast<uint32_t>(std::max(layoutHeight, 1))));
    surface_ = gfx::GetImageCache(textureWidth_, textureHeight_, 32, "screen_scale", "ScreenScale::Init", __LINE__);
    ScreenScaleSetScreenSize(layoutWidth_, layoutHeight_);
}

// Only hands the layout viewport to the camera; both callers follow it with camera_.Begin, which
// loads it into the renderer.
void ScreenScale::ApplyViewport()
{
    gfx::Viewport viewport;
    viewport.width = static_cast<uint32_t>(std::max(layoutWidth_, 0));
    viewport.height = static_cast<uint32_t>(std::max(layoutHeight_, 0));
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    camera_.SetViewport(viewport);
}

bool ScreenScale::BeginDraw()
{
    if (drawing_ || !surface_) return false;
    ScreenScaleSetScreenSize(layoutWidth_, layoutHeight_);
    // On a refusal drawing_ stays false, so the EndDraw and Present that follow do not treat a
    // frame as open.
    if (!surface_->BeginRender()) return false;
    ApplyViewport();
    camera_.Begin(false);
    // The surface stands for the window: it starts opaque, as the window's own frame does, so
    // translucent drawing blends over the same background and the alpha left in it means nothing.
    surface_->Clear(camera_.GetClearColor() | 0xFF000000u);
    drawing_ = true;
    return true;
}

void ScreenScale::EndDraw()
{
    if (!drawing_ || !surface_) return;
    surface_->EndRender();
    drawing_ = false;
}

void ScreenScale::Present()
{
    if (drawing_ || !surface_) return;
    Graphics* g = Graphics::GetInstance();
    if (!g) return;
    // From here to the end the quad is drawn in window terms. The pixel offsets are saved and
    // zeroed so that they cannot shift the picture, then put back.
    ScreenScaleSetScreenSize(windowWidth_, windowHeight_);
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    gfx::GetPixelOffsets(offsetX, offsetY);
    gfx::SetPixelOffsets(0, 0);
    g->ResetRenderStates();
    // The share of the surface the layout covers, so the unused rest is not stretched in: 1366 /
    // 2048 gives about 0.667 and 768 / 1024 gives 0.75.
    uvExtentX_ = static_cast<float>(layoutWidth_) / static_cast<float>(textureWidth_);
    uvExtentY_ = static_cast<float>(layoutHeight_) / static_cast<float>(textureHeight_);
    surface_->Bind(0);
    // The image's conversion keeps the device's row order and any larger lent texture right.
    math::Vec2 uv0;
    math::Vec2 uv1;
    surface_->ScaleUV(uv0, {0.0f, 0.0f});
    surface_->ScaleUV(uv1, {uvExtentX_, uvExtentY_});
    Vertex2D vertices[6];
    gfx::BuildQuad({0.0f, 0.0f}, {1.0f, 1.0f}, uv0, uv1, 0xFFFFFFFFu, vertices);
    // The surface is the whole frame: copied, not blended by the alpha its drawing left behind.
    g->SetRenderMode(gfx::RM_ALPHABLEND, 0);
    g->SetRenderMode(gfx::RM_ALPHATEST, 0);
    g->DrawVertex2D(vertices, 6, gfx::PRIM_TRIANGLELIST);
    g->ResetRenderStates();
    gfx::SetPixelOffsets(offsetX, offsetY);
    // Whatever draws or measures after the frame works in layout units again, with the matrices
    // and viewport reloaded to match.
    ScreenScaleSetScreenSize(layoutWidth_, layoutHeight_);
    ApplyViewport();
    camera_.Begin(false);
}

void ScreenScale::Release()
{
    if (!surface_) return;
    // A release in mid-frame ends the rendering first, while the surface is still held.
    if (drawing_) {
        surface_->EndRender();
        drawing_ = false;
    }
    surface_->ReleaseDeviceObjects();
    gfx::ReleaseImageCache(surface_);
    surface_ = nullptr;
}

// Returns true only when a surface was given up. A second loss before the reset returns false but
// leaves lost_ set, so the reset still rebuilds.
bool ScreenScale::OnDeviceLost()
{
    if (!surface_) return false;
    lost_ = true;
    Release();
    return true;
}

bool ScreenScale::OnDeviceReset()
{
    if (!lost_) return false;
    lost_ = false;
    // Release left the four sizes alone, and a SetWindowSize made since the loss is already in
    // them.
    Init(windowWidth_, windowHeight_, layoutWidth_, layoutHeight_);
    return true;
}

void ScreenScale::SetWindowSize(int32_t windowWidth, int32_t windowHeight)
{
    // A size with an empty side is ignored and the last usable one stays.
    if (windowWidth <= 0 || windowHeight <= 0) return;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    // The device's reset makes the output its screen size; drawing between frames keeps to the layout.
    if (surface_ && !drawing_) ScreenScaleSetScreenSize(layoutWidth_, layoutHeight_);
}

void ScreenScale::ResetForTests()
{
    // Comes before the fields are cleared, because it needs drawing_ to know whether rendering
    // must be ended.
    Release();
    windowWidth_ = windowHeight_ = layoutWidth_ = layoutHeight_ = 1;
    textureWidth_ = textureHeight_ = 1;
    uvExtentX_ = uvExtentY_ = 0.0f;
    drawing_ = false;
    lost_ = false;
    camera_.ClearViewport();
}

// ---- ScreenResolutionData -------------------------------------------------------------------

ScreenResolutionData& ScreenResolutionData::Instance()
{
    // Held by pointer, so no static destructor runs for the table at exit. It is loaded before it
    // is registered.
    static ScreenResolutionData* table = [] {
        auto* t = new ScreenResolutionData;
        t->Load();
        script::DataTableRegistry::GetInstance().Register(t, kFileName);
        return t;
    }();
    return *table;
}

void ScreenResolutionData::Load() { LoadFile(kFileName); }

bool ScreenResolutionData::LoadFile(const std::string& path)
{
    // The records go with the clearing load; their order goes first.
    ordered_.clear();
    const bool read = LoadTable(path, kTableName, true);
    CloseState();
    return read;
}

// Builds one record from a table entry. A missing Width or Height reads as -1 and so drops the
// entry, with a log line only if it has a name.
void ScreenResolutionData::ParseEntry(const script::LuaObject& entry)
{
    using script::ScriptHelper;
    auto* info = new ScreenResolutionInfo;
    info->name.Assign(ScriptHelper::GetTableString(entry, "Name", ""));
    info->width = ScriptHelper::GetTableInt(entry, "Width", -1);
    info->height = ScriptHelper::GetTableInt(entry, "Height", -1);
    num::SplitNames(ScriptHelper::GetTableString(entry, "UIPostCat", ""), info->uiVariants);
    info->playspaceOffsetX = ScriptHelper::GetTableFloat(entry, "PlayspaceOffsetX", 0.0f);
    info->playspaceOffsetY = ScriptHelper::GetTableFloat(entry, "PlayspaceOffsetY", 0.0f);
    info->playspaceScale = ScriptHelper::GetTableFloat(entry, "PlayspaceScale", 1.0f);
    num::SplitNames(ScriptHelper::GetTableString(entry, "Platform", ""), info->platforms);
    // A zero side would divide by zero when aspects are compared.
    if (info->name.IsEmpty() || info->width <= 0 || info->height <= 0) {
        if (!info->name.IsEmpty()) {
            LOG_MSG(MSG_BADDATA) << "Resolution " << info->name.GetName() << " dropped: size " << info->width << "x"
                                 << info->height;
        }
        delete info;
        return;
    }
    // Only records the table accepted enter the ordered list, which merely points at them.
    if (AddRecord(info->name.GetName(), info)) ordered_.push_back(info);
}

const ScreenResolutionInfo* ScreenResolutionData::FindBestResolution(
    int32_t width, int32_t height, const num::HashedNameList& requiredPlatforms) const
{
    if (height <= 0) return nullptr;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Larger than any real difference, so the first entry that qualifies is always taken.
    float bestDifference = 1e11f;
    int32_t bestPixels = 65535;
    const ScreenResolutionInfo* result = nullptr;
    for (const ScreenResolutionInfo* entry : ordered_) {
        if (!requiredPlatforms.empty()) {
            bool allowed = true;
            // An entry that names no platform passes every requirement.
            for (const num::HashedName& platform : entry->platforms) {
                if (!requiredPlatforms.ContainsHash(platform.GetHash())) {
                    allowed = false;
                    break;
                }
            }
            if (!allowed) continue;
        }
        const float d = std::fabs(static_cast<float>(entry->width) / static_cast<float>(entry->height) - aspect);
        const int32_t p = std::abs(entry->height - height) + std::abs(entry->width - width);
        // Aspects within 0.00001 count as equal and the pixel distance decides; on equal distances
        // the earlier entry stays. For 1280x720, 1920x1080 has difference 0 and beats 1366x768,
        // whose difference is about 0.0009, although the latter is only 134 pixels off against
        // 1000.
        const bool sameAspect = d >= bestDifference - 0.00001f && d <= bestDifference + 0.00001f;
        if (d < bestDifference || (sameAspect && p < bestPixels)) {
            result = entry;
            bestDifference = d;
            bestPixels = p;
        }
    }
    return result;
}

} // namespace gameflow
