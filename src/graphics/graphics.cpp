/*
 * Keeps the part of rendering that needs no graphics API: one process-wide object, cached screen
 * and scale state, the list of video streams and the pending screenshot. Create puts the object in
 * a single slot, and the gfx image-cache functions look it up there on each call and forward to
 * the pool it owns. Blend changes and margin bars leave through the virtual SetRenderMode,
 * SetTexture and DrawVertex2D, so the derived class does the device work. ShutdownStreams takes
 * things down in a fixed order, with the object itself last.
 */
#include "graphics/graphics.h"

#include <algorithm>
#include <array>

#include "core/file_io.h"
#include "core/log.h"
#include "graphics/alpha_mask.h"
#include "graphics/draw2d.h"
#include "graphics/dynamic_image.h"
#include "graphics/theora_stream.h"

namespace {

// Returned by reference so that Create and Destroy can assign through it; the local static is
// ready on first use, whatever the order of static initialisation.
Graphics*& InstanceSlot()
{
    static Graphics* instance = nullptr;
    return instance;
}

float Clamp01(float v)
{
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

// One margin bar as two triangles of opaque black.
Vertex2D* WriteBar(Vertex2D* out, float x0, float y0, float x1, float y1)
{
    // Both triangles run clockwise on the screen (y down), the front-face order, and share the
    // diagonal from x0, y0 to x1, y1.
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
        Vertex2D& v = *out++;
        v.x = c[0];
        v.y = c[1];
        v.z = 0.0f;
        v.rhw = 1.0f;
        v.color = 0xFF000000u;
        v.u = 0.0f;
        v.v = 0.0f;
    }
    // The position after the six vertices, so the next bar can be appended there.
    return out;
}

// The screenshot's target: a "." in the last path component starts an extension, which is cut
// (and the whole name lower-cased); a dot in a folder name is part of the folder.
std::string ScreenshotName(const std::string& name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    size_t slash = name.find_last_of("/\\");
    // "shots.v2/Title" has its dot at 5 and its slash at 8, so it comes back unchanged, capitals
    // included; "shots/Title.png" has the dot last and is cut.
    if (slash != std::string::npos && slash > dot) return name;
    return util::StripExtensionLower(name);
}

} // namespace

namespace gfx {

PrimitiveKind NormalizePrimitiveKind(int32_t kind)
{
    if (kind < PRIM_POINTLIST || kind > PRIM_TRIANGLEFAN) return PRIM_TRIANGLELIST;
    return static_cast<PrimitiveKind>(kind);
}

// Seven vertices make 2 triangles as a list (the odd one is dropped) but 5 as a strip or fan.
uint32_t PrimitiveCount(int32_t kind, uint32_t n)
{
    switch (NormalizePrimitiveKind(kind)) {
    case PRIM_POINTLIST: return n;
    case PRIM_LINELIST: return n / 2;
    // n is unsigned: without the guard, 0 - 1 would wrap to 4294967295.
    case PRIM_LINESTRIP: return n >= 1 ? n - 1 : 0;
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN: return n >= 2 ? n - 2 : 0;
    case PRIM_TRIANGLELIST:
    default: return n / 3;
    }
}

ImageCache* GetImageCache(int32_t width, int32_t height, int32_t bitsPerPixel, const char* sourceFile,
                          const char* function, int32_t line)
{
    Graphics* g = Graphics::GetInstance();
    if (!g || !g->GetImageCachePool()) return nullptr;
    return g->GetImageCachePool()->Get(width, height, bitsPerPixel, sourceFile, function, line);
}

void ReleaseImageCache(ImageCache* image)
{
    Graphics* g = Graphics::GetInstance();
    if (!g || !g->GetImageCachePool()) return;
    g->GetImageCachePool()->Release(image);
}

void GetImageCacheStats(int32_t& usedCount, int32_t& freeCount, int32_t& usedMemory, int32_t& freeMemory)
{
    // Zeroed before the early return, so the caller's variables are defined even without a pool.
    usedCount = freeCount = usedMemory = freeMemory = 0;
    Graphics* g = Graphics::GetInstance();
    if (!g || !g->GetImageCachePool()) return;
    g->GetImageCachePool()->GetStats(usedCount, freeCount, usedMemory, freeMemory);
}

} // namespace gfx

// ---- Graphics ------------------------------------------------------------------------------------

Graphics::Graphics() = default;

Graphics::~Graphics()
{
    // An object that was never installed, such as a spare one dropped by Create, must not clear
    // the slot of the live one.
    if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

bool Graphics::SetScreenSize(uint32_t width, uint32_t height)
{
    screenWidth_ = width;
    screenHeight_ = height;
    gfx::SetScreenSize(width, height);
    return true;
}

void Graphics::DisableRenderTargets()
{
    flags_.renderTargetsDisabled = true;
    if (imageCachePool_) {
        // This deletes lent targets too, so an ImageCache pointer still held elsewhere dangles
        // afterwards.
        imageCachePool_->DeleteAll();
        imageCachePool_.reset();
    }
}

void Graphics::SetWindowPosition(int32_t x, int32_t y)
{
    windowX_ = x;
    windowY_ = y;
}

void Graphics::SetDisplayScale(float scale)
{
    // The lower bound keeps the 1 / displayScale_ of DrawScreenMargins at 10 or less. The scale
    // class is not updated here; that takes a call to UpdateScaleClass.
    displayScale_ = std::clamp(scale, 0.1f, 2.0f);
}

void Graphics::SetShaderParams(float width, float height)
{
    shaderParams_[0] = width;
    shaderParams_[1] = height;
}

void Graphics::MaintainImageCaches()
{
    if (imageCachePool_) imageCachePool_->DeleteFree();
}

void Graphics::SetFiltering(bool linear, int32_t sampler)
{
    if (sampler == 0) filtering_ = linear ? 1 : 0;
}

void Graphics::SetFilteringCache(bool linear)
{
    filtering_ = linear ? 1 : 0;
}

void Graphics::ReleaseDeviceResources()
{
    // The two false arguments include targets in use and keep the backups.
    if (imageCachePool_) imageCachePool_->ReleaseDeviceObjects(false, false);
    // Without a cache there are no masks to mark; do not make one here.
    if (AlphaMaskCache::Exists()) AlphaMaskCache::GetInstance().MarkAllStale();
    DynamicImage::ReleaseAllTextures();
}

void Graphics::SetDefaultBlend()
{
    // Just the two factors are set; alpha test stays as it was, even after additive blending
    // turned it off.
    SetRenderMode(gfx::RM_SRCBLEND, gfx::BLEND_SRCALPHA);
    SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_INVSRCALPHA);
}

void Graphics::SetGamma(float red, float green, float blue)
{
    gammaRed_ = Clamp01(red);
    gammaGreen_ = Clamp01(green);
    gammaBlue_ = Clamp01(blue);
}

// ---- The process-wide object ----

Graphics* Graphics::Create(std::unique_ptr<Graphics> object)
{
    if (InstanceSlot()) return InstanceSlot();
    if (!object) return nullptr;
    // The slot takes ownership and is filled before the loaders register, so code reached from
    // there already finds the object through GetInstance.
    InstanceSlot() = object.release();
    InstanceSlot()->RegisterImageFormats();
    return InstanceSlot();
}

Graphics* Graphics::GetInstance()
{
    return InstanceSlot();
}

void Graphics::Destroy()
{
    Graphics* g = InstanceSlot();
    // Cleared before the delete, so code running during destruction gets null instead of a
    // half-destroyed object.
    InstanceSlot() = nullptr;
    delete g;
}

void Graphics::ShutdownStreams()
{
    Graphics* g = InstanceSlot();
    if (!g) return;
    TheoraStream::DestroyVideoManager();
    if (g->imageCachePool_) {
        g->imageCachePool_->DeleteAll();
        g->imageCachePool_.reset();
    }
    // Must come before Destroy: inside the base destructor the derived part is gone and its
    // override could no longer be reached. The result is ignored, so the object is deleted even if
    // this fails.
    g->ShutdownDevice();
    Destroy();
}

// ---- Shared state ----

void Graphics::SetPixelOffsets(int32_t x, int32_t y)
{
    pixelOffsetX_ = x;
    pixelOffsetY_ = y;
}

void Graphics::GetPixelOffsets(int32_t& x, int32_t& y) const
{
    x = pixelOffsetX_;
    y = pixelOffsetY_;
}

void Graphics::RegisterStream(TheoraStream* stream)
{
    if (!stream) return;
    // A stream is held once, so it counts once in CountActiveStreams and a single UnregisterStream
    // removes it.
    if (std::find(streams_.begin(), streams_.end(), stream) != streams_.end()) return;
    streams_.push_back(stream);
}

void Graphics::UnregisterStream(TheoraStream* stream)
{
    auto it = std::find(streams_.begin(), streams_.end(), stream);
    // Erasing invalidates iterators into GetStreams, so do not destroy streams while looping over
    // that list.
    if (it != streams_.end()) streams_.erase(it);
}

int32_t Graphics::CountActiveStreams() const
{
    return static_cast<int32_t>(
        std::count_if(streams_.begin(), streams_.end(), [](const TheoraStream* s) { return s->HasClip(); }));
}

ScreenshotRequest* Graphics::RequestScreenshot(const std::string& name, int32_t flags,
                                               ScreenshotRequest::Callback callback, int32_t userValue)
{
    auto request = std::make_unique<ScreenshotRequest>();
    request->name = ScreenshotName(name);
    request->flags = flags;
    request->callback = callback;
    request->userValue = userValue;
    // An older request is freed here without its callback being called, and pointers to it dangle.
    pendingScreenshot_ = std::move(request);
    return pendingScreenshot_.get();
}

void Graphics::SetAdditiveBlend(bool on)
{
    if (!on) {
        SetDefaultBlend();
        return;
    }
    // With alpha 0.5, source 0.8 over 0.4 gives 0.4 + 0.4 = 0.8, where the default blend gives 0.4
    // + 0.2 = 0.6.
    SetRenderMode(gfx::RM_ALPHATEST, 0);
    SetRenderMode(gfx::RM_SRCBLEND, gfx::BLEND_SRCALPHA);
    SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_ONE);
}

void Graphics::UpdateScaleClass()
{
    if (displayScale_ < 1.0f) {
        scaleClass_ = kScaleBelow;
    } else if (displayScale_ > 1.0f) {
        scaleClass_ = kScaleAbove;
    } else {
        scaleClass_ = kScaleExact;
    }
}

void Graphics::DrawScreenMargins()
{
    int32_t ox = 0;
    int32_t oy = 0;
    gfx::GetPixelOffsets(ox, oy);
    // The draw multiplies by the display scale, so positions are divided by it first. At scale
    // 0.5, width 800 and ox 100, the right bar spans 1500 to 1600, which lands on 750 to 800.
    const float s = 1.0f / displayScale_;
    const float w = static_cast<float>(screenWidth_);
    const float h = static_cast<float>(screenHeight_);

    // Room for four bars of six vertices.
    std::array<Vertex2D, 24> bars;
    Vertex2D* out = bars.data();
    if (ox >= 1) {
        const float top = static_cast<float>(std::max(oy, 0));
        // The extra 5 carries the bar past the bottom edge, so cutting to a whole number leaves no
        // gap.
        const float height = static_cast<float>(static_cast<int32_t>(h * s + 5.0f));
        const float right = static_cast<float>(static_cast<int32_t>(w * s) - ox);
        out = WriteBar(out, 0.0f, top, static_cast<float>(ox), top + height);
        out = WriteBar(out, right, top, right + static_cast<float>(ox), top + height);
    }
    if (oy > 0) {
        float width = static_cast<float>(static_cast<int32_t>(w * s + 5.0f));
        if (ox > 0) width += 2.0f * static_cast<float>(ox);
        // Starts 2 early and is 4 taller than the margin: with h 600, scale 1 and oy 50 it covers
        // 548 to 602, overlapping both the picture and the screen edge.
        const float bottom = static_cast<float>(static_cast<int32_t>(h * s) - oy - 2);
        out = WriteBar(out, 0.0f, 0.0f, width, static_cast<float>(oy));
        out = WriteBar(out, 0.0f, bottom, width, bottom + static_cast<float>(oy + 4));
    }
    const uint32_t count = static_cast<uint32_t>(out - bars.data());
    // Without margins, leave before the texture stage is touched.
    if (count == 0) return;
    // Unbinds the last image so that it cannot tint the black bars; stage 0 is left empty for
    // whatever draws next.
    SetTexture(0, nullptr);
    DrawVertex2D(bars.data(), count, gfx::PRIM_TRIANGLELIST);
}
