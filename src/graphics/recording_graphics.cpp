/*
 * Stands in for a device by appending a Call to one growing list and updating a small copy of
 * device state. Draw and state operations record first and check their arguments afterwards, so a
 * rejected call still shows in the list. Shaders and off-screen targets hold no link to the
 * recorder: they look up the current Graphics instance at each call and write into the same list,
 * which keeps everything in one order. Where the base class keeps state of its own, the override
 * records and then calls the base version.
 */
#include "graphics/recording_graphics.h"

#include <algorithm>
#include <cmath>

#include "graphics/image_cache.h"
#include "graphics/shader.h"

namespace {

// Records into the instance rather than a stored object, so a shader kept past its graphics
// object records nothing instead of writing into freed memory.
class RecordingShader : public Shader {
public:
    explicit RecordingShader(std::string name) : name_(std::move(name)) {}

    bool IsValid() override { return true; }
    void SetParameter(const std::string& name, int32_t value) override
    {
        // Note gives null when the current instance is not a RecordingGraphics; the value is then
        // dropped. An integer goes to ints, while the other overloads fill floats.
        if (RecordingGraphics::Call* call = Note("Shader::SetParameter", name)) call->ints = {value};
    }
    void SetParameter(const std::string& name, const math::Vec4& value) override
    {
        if (RecordingGraphics::Call* call = Note("Shader::SetParameter", name)) {
            call->floats = {value.x, value.y, value.z, value.w};
        }
    }
    void SetParameter(const std::string& name, const math::Vec2& value) override
    {
        if (RecordingGraphics::Call* call = Note("Shader::SetParameter", name)) call->floats = {value.x, value.y};
    }
    void SetParameter(const std::string& name, float value) override
    {
        if (RecordingGraphics::Call* call = Note("Shader::SetParameter", name)) call->floats = {value};
    }
    void Begin() override { Note("Shader::Begin", name_); }
    void End() override { Note("Shader::End", name_); }
    Shader* Clone() override { return new RecordingShader(name_); }
    std::string GetName() override { return name_; }

private:
    // Adds a call to the current recorder and returns it for the caller to fill in. The pointer
    // leads into the recorder's list, so it must be used before anything else is recorded.
    static RecordingGraphics::Call* Note(const char* what, const std::string& text)
    {
        auto* graphics = dynamic_cast<RecordingGraphics*>(Graphics::GetInstance());
        if (!graphics) return nullptr;
        RecordingGraphics::Call& call = graphics->Record(what);
        call.text = text;
        return &call;
    }

    std::string name_;
};

// An off-screen target without storage: it remembers its size and depth, and its pixels come from
// the recorder's readBackPixels. Clear is recorded but does not change what ReadPixels returns.
class RecordingImageCache : public ImageCache {
public:
    bool Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override
    {
        width_ = width;
        height_ = height;
        bitsPerPixel_ = bitsPerPixel;
        return true;
    }
    void Clear(uint32_t argb) override
    {
        if (RecordingGraphics* graphics = Owner()) graphics->Record("ImageCache::Clear").ints = {argb};
    }
    // There are no device objects to lose, so release, recreate and bind do nothing and are not
    // recorded. The size from Create survives a release.
    void ReleaseDeviceObjects() override {}
    bool Recreate() override { return true; }
    void Bind(int32_t stage) override {}
    std::unique_ptr<uint32_t[]> ReadPixels() override
    {
        RecordingGraphics* graphics = Owner();
        // Only a 32-bit target can be read back. For another depth, or without a recorder, the
        // answer is null and no call is recorded.
        if (!graphics || bitsPerPixel_ != 32) return nullptr;
        graphics->Record("ImageCache::ReadPixels").ints = {width_, height_};
        auto pixels = std::make_unique<uint32_t[]>(static_cast<size_t>(width_) * height_);
        const uint32_t sourceWidth = graphics->readBackWidth;
        for (uint32_t y = 0; y < height_; ++y) {
            for (uint32_t x = 0; x < width_; ++x) {
                const size_t from = static_cast<size_t>(y) * sourceWidth + x;
                // Both tests are needed. With source rows of 2 pixels and a target 3 wide, x = 2
                // in row 0 gives from = 2, which is the first pixel of row 1; the x test turns it
                // into 0. The size test covers rows below the end of the source.
                const bool inside = x < sourceWidth && from < graphics->readBackPixels.size();
                pixels[static_cast<size_t>(y) * width_ + x] = inside ? graphics->readBackPixels[from] : 0u;
            }
        }
        return pixels;
    }

private:
    static RecordingGraphics* Owner() { return dynamic_cast<RecordingGraphics*>(Graphics::GetInstance()); }
};

class RecordingCachePool : public ImageCachePool {
public:
    std::unique_ptr<ImageCache> CreateTarget() override { return std::make_unique<RecordingImageCache>(); }
};

// Stage 0 multiplies texture by diffuse for both colour and alpha, and stage 1 is switched off.
// Only these eight entries are written; the others keep their values, so a full reset has to fill
// the table first.
void SetStageDefaults(int32_t (&stages)[gfx::kTexStageCount][gfx::kTexStageStateCount])
{
    stages[0][gfx::TSS_COLOROP] = gfx::TOP_MODULATE;
    stages[0][gfx::TSS_COLORARG1] = gfx::TA_TEXTURE;
    stages[0][gfx::TSS_COLORARG2] = gfx::TA_DIFFUSE;
    stages[0][gfx::TSS_ALPHAOP] = gfx::TOP_MODULATE;
    stages[0][gfx::TSS_ALPHAARG1] = gfx::TA_TEXTURE;
    stages[0][gfx::TSS_ALPHAARG2] = gfx::TA_DIFFUSE;
    stages[1][gfx::TSS_COLOROP] = gfx::TOP_DISABLE;
    stages[1][gfx::TSS_ALPHAOP] = gfx::TOP_DISABLE;
}

} // namespace

RecordingGraphics::RecordingGraphics()
{
    // -1 marks an entry that was never set; the getters also return it for an index out of range.
    std::fill(std::begin(renderModes_), std::end(renderModes_), -1);
    for (auto& stage : texStages_) std::fill(std::begin(stage), std::end(stage), -1);
}

// ---- Recording ----

void RecordingGraphics::EnableRenderTargets()
{
    SetImageCachePool(std::make_unique<RecordingCachePool>());
}

Shader* RecordingGraphics::GetShaderPackage(const std::string& name)
{
    // Each request for a known package makes a separate shader object. A name not added with
    // AddShaderPackage gives null, as a missing package would.
    return shaderPackages_.count(name) != 0 ? new RecordingShader(name) : nullptr;
}

// Appends an empty call with the given name and returns it for the arguments. The reference holds
// only until the next Record, because the vector may move its elements when it grows, so callers
// fill it in at once.
RecordingGraphics::Call& RecordingGraphics::Record(std::string name)
{
    calls_.emplace_back();
    calls_.back().name = std::move(name);
    return calls_.back();
}

size_t RecordingGraphics::CountCalls(std::string_view name) const
{
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name == name; }));
}

// Searches from the newest call backwards and compares whole names. The result points into the
// call list: a later Record or ClearCalls can leave it dangling, so look at it before driving the
// recorder further.
const RecordingGraphics::Call* RecordingGraphics::FindLast(std::string_view name) const
{
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

std::vector<const RecordingGraphics::Call*> RecordingGraphics::FindAll(std::string_view name) const
{
    // These pointers have the same short life as the one from FindLast; fetch them again after
    // more calls were recorded.
    std::vector<const Call*> out;
    for (const Call& c : calls_) {
        if (c.name == name) out.push_back(&c);
    }
    return out;
}

std::vector<std::string> RecordingGraphics::GetCallNames() const
{
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const Call& c : calls_) out.push_back(c.name);
    return out;
}

int32_t RecordingGraphics::GetRenderMode(int32_t kind) const
{
    if (kind < 0 || kind >= gfx::kRenderModeCount) return -1;
    return renderModes_[kind];
}

int32_t RecordingGraphics::GetTexStage(int32_t stage, int32_t state) const
{
    if (stage < 0 || stage >= gfx::kTexStageCount || state < 0 || state >= gfx::kTexStageStateCount) return -1;
    return texStages_[stage][state];
}

Image* RecordingGraphics::GetBoundImage(int32_t stage) const
{
    if (stage < 0 || stage >= gfx::kTexStageCount) return nullptr;
    return boundImages_[stage];
}

// Grows the rectangle to cover the given vertices in scaled coordinates. With a display scale of
// 2, a vertex at (10, 20) widens it to include (20, 40). Outside BeginDirtyRect and EndDirtyRect
// nothing is tracked.
void RecordingGraphics::WidenDirtyRect(const Vertex2D* vertices, uint32_t count)
{
    if (!trackingDirty_) return;
    float scale = displayScale_;
    // A scale within the tolerance of 1 counts as exactly 1, so unscaled coordinates come back
    // without rounding noise.
    if (std::fabs(scale - 1.0f) <= math::kFloatTolerance) scale = 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float x = vertices[i].x * scale;
        const float y = vertices[i].y * scale;
        dirtyMin_.x = std::min(dirtyMin_.x, x);
        dirtyMin_.y = std::min(dirtyMin_.y, y);
        dirtyMax_.x = std::max(dirtyMax_.x, x);
        dirtyMax_.y = std::max(dirtyMax_.y, y);
    }
}

// ---- Device life ----

bool RecordingGraphics::Init()
{
    Record("Init");
    return answers.init;
}

bool RecordingGraphics::InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool unused)
{
    Call& c = Record("InitWindow");
    c.ints = {width, height, fullscreen, unused};
    if (!answers.initWindow) return false;
    // The base version is named on purpose: the override would add a SetScreenSize call that the
    // test's subject never made. A refused window leaves the screen size as it was.
    Graphics::SetScreenSize(width, height);
    return true;
}

void RecordingGraphics::RegisterImageFormats()
{
    Record("RegisterImageFormats");
}

void RecordingGraphics::GetBestWideScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer)
{
    // The question is recorded, but forBackBuffer does not affect the answer: both cases return
    // the size set in answers.
    Record("GetBestWideScreenRes").ints = {forBackBuffer};
    width = answers.wideWidth;
    height = answers.wideHeight;
}

void RecordingGraphics::GetBest43ScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer)
{
    Record("GetBest43ScreenRes").ints = {forBackBuffer};
    width = answers.width43;
    height = answers.height43;
}

bool RecordingGraphics::ShutdownDevice()
{
    Record("ShutdownDevice");
    inScene_ = false;
    return true;
}

bool RecordingGraphics::ReleaseRenderTargets()
{
    Record("ReleaseRenderTargets");
    inScene_ = false;
    return true;
}

bool RecordingGraphics::SetScreenSize(uint32_t width, uint32_t height)
{
    Record("SetScreenSize").ints = {width, height};
    return Graphics::SetScreenSize(width, height);
}

bool RecordingGraphics::ResetWindow(uint32_t width, uint32_t height, bool fullscreen)
{
    Record("ResetWindow").ints = {width, height, fullscreen};
    // A reset ends the scene even when it fails. The fullscreen answer and the screen size change
    // only on success, so after a failure they still describe the previous mode.
    inScene_ = false;
    if (!answers.resetWindow) return false;
    answers.fullscreen = fullscreen;
    Graphics::SetScreenSize(width, height);
    return true;
}

// ---- Frame ----

bool RecordingGraphics::BeginScene()
{
    Record("BeginScene");
    // The counters restart even when the scene is then refused, so figures from the previous scene
    // do not linger.
    ResetSceneCounters();
    inScene_ = false;
    if (!answers.beginScene) return false;
    inScene_ = true;
    return true;
}

void RecordingGraphics::EndScene()
{
    // Comes before the EndScene record and while the scene is still open, so any margin draws are
    // listed inside the scene they belong to.
    DrawScreenMargins();
    Record("EndScene");
    if (std::unique_ptr<ScreenshotRequest> shot = TakePendingScreenshot()) {
        shot->path = shot->name + ((shot->flags & ScreenshotRequest::kJpeg) ? ".jpg" : ".png");
        shot->width = static_cast<int32_t>(screenWidth_);
        shot->height = static_cast<int32_t>(screenHeight_);
        if (shot->flags & ScreenshotRequest::kHalfSize) {
            // Integer halves: a screen of 1365 x 767 gives 682 x 383.
            shot->width /= 2;
            shot->height /= 2;
        }
        Call& c = Record("Screenshot");
        c.text = shot->path;
        c.ints = {shot->flags, shot->width, shot->height, shot->userValue};
        // The call is filled in before this, since the callback may record more and move the list.
        // While it runs, IsInScene is still true and the scene count does not yet include this
        // frame. The request is freed after the block, so the callback must not keep the pointer.
        if (shot->callback) shot->callback(shot.get());
    }
    inScene_ = false;
    ++sceneCount_;
}

void RecordingGraphics::Clear(uint32_t color, float depth, uint32_t stencil, bool clearTarget, bool clearDepth,
                              bool clearStencil)
{
    Call& c = Record("Clear");
    // Unsigned values widen to 64 bits without a sign: a colour of 0xFFFFFFFF is recorded as
    // 4294967295, not -1. The flags become 0 or 1.
    c.ints = {color, stencil, clearTarget, clearDepth, clearStencil};
    c.floats = {depth};
}

bool RecordingGraphics::Present()
{
    Record("Present");
    return answers.present;
}

void RecordingGraphics::BeginDirtyRect()
{
    Record("BeginDirtyRect");
    trackingDirty_ = true;
    // Starts inside out, so the first vertex sets the corners. If nothing is drawn, EndDirtyRect
    // returns a minimum of 10000 and a maximum of 0, which a caller can recognise as empty. The
    // minimum never exceeds 10000 and the maximum never falls below 0.
    dirtyMin_ = {10000.0f, 10000.0f};
    dirtyMax_ = {0.0f, 0.0f};
}

void RecordingGraphics::EndDirtyRect(math::Vec2& minCorner, math::Vec2& maxCorner)
{
    Record("EndDirtyRect");
    trackingDirty_ = false;
    minCorner = dirtyMin_;
    maxCorner = dirtyMax_;
}

// ---- State ----

void RecordingGraphics::SetShaderParams(float width, float height)
{
    Record("SetShaderParams").floats = {width, height};
    Graphics::SetShaderParams(width, height);
}

void RecordingGraphics::ResetRenderStates()
{
    // The whole reset is one recorded call; the values below go straight into the tables and leave
    // no SetRenderMode or SetTexStage entries.
    Record("ResetRenderStates");
    renderModes_[gfx::RM_ALPHABLEND] = 1;
    renderModes_[gfx::RM_ALPHATEST] = 1;
    renderModes_[gfx::RM_ALPHAREF] = 2;
    renderModes_[gfx::RM_LIGHTING] = 0;
    renderModes_[gfx::RM_ZWRITE] = 0;
    renderModes_[gfx::RM_ZENABLE] = 0;
    renderModes_[gfx::RM_SRCBLEND] = gfx::BLEND_SRCALPHA;
    renderModes_[gfx::RM_DESTBLEND] = gfx::BLEND_INVSRCALPHA;
    renderModes_[gfx::RM_CULLMODE] = gfx::CULL_NONE;
    renderModes_[gfx::RM_ALPHAFUNC] = gfx::CMP_GREATER;
    renderModes_[gfx::RM_COLORWRITE] = 0xF;
    renderModes_[gfx::RM_TEXTUREFACTOR] = -1;
    // Clears each stage before the defaults go in, so states the defaults leave out read as -1
    // again. SetDefaultTextureStages skips this step and keeps them.
    for (auto& stage : texStages_) std::fill(std::begin(stage), std::end(stage), -1);
    SetStageDefaults(texStages_);
    boundImages_[0] = boundImages_[1] = nullptr;
    stencilOn_ = false;
    filtering_ = 1;
}

void RecordingGraphics::SetDefaultTextureStages()
{
    Record("SetDefaultTextureStages");
    SetStageDefaults(texStages_);
}

void RecordingGraphics::SetTexStage(int32_t stage, int32_t state, int32_t value)
{
    // Recorded with the arguments as passed, before an unknown state is redirected; the list can
    // therefore show a state that GetTexStage does not know.
    Record("SetTexStage").ints = {stage, state, value};
    if (stage < 0 || stage >= gfx::kTexStageCount) return;
    // A state outside the table acts on the colour operation.
    if (state < 0 || state >= gfx::kTexStageStateCount) state = gfx::TSS_COLOROP;
    texStages_[stage][state] = value;
}

void RecordingGraphics::SetRenderMode(int32_t kind, int32_t value)
{
    Record("SetRenderMode").ints = {kind, value};
    if (kind >= 0 && kind < gfx::kRenderModeCount) renderModes_[kind] = value;
}

void RecordingGraphics::SetTexture(int32_t stage, Image* image)
{
    Call& c = Record("SetTexture");
    c.ints = {stage};
    // The image is held as a plain pointer, both here and in boundImages_, and is not kept alive.
    // A test may compare it after the image is gone, but must not follow it.
    c.object = image;
    if (stage >= 0 && stage < gfx::kTexStageCount) boundImages_[stage] = image;
}

void RecordingGraphics::SetTextureWrap(int32_t sampler, bool wrapU, bool wrapV)
{
    Record("SetTextureWrap").ints = {sampler, wrapU, wrapV};
}

void RecordingGraphics::SetTransform(int32_t kind, const math::Matrix4& matrix)
{
    Call& c = Record("SetTransform");
    c.ints = {kind};
    c.matrix = matrix;
}

void RecordingGraphics::SetViewport(const gfx::Viewport& viewport)
{
    Record("SetViewport").viewport = viewport;
}

// ---- Draws: recorded as passed; the statistics count what a device would draw ----

void RecordingGraphics::DrawVertex2D(const Vertex2D* vertices, uint32_t count, int32_t kind)
{
    Call& c = Record("DrawVertex2D");
    c.ints = {count, kind};
    // An empty draw leaves its call in the list, with the count as passed and no vertices, but
    // adds nothing to the statistics or the dirty rectangle.
    if (!vertices || count == 0) return;
    c.vertices.assign(vertices, vertices + count);
    CountDraw(gfx::PrimitiveCount(kind, count));
    WidenDirtyRect(vertices, count);
}

void RecordingGraphics::DrawIndexVertex2D(const Vertex2D* vertices, uint32_t vertexCount, const uint16_t* indices,
                                          uint32_t indexCount, int32_t kind)
{
    Call& c = Record("DrawIndexVertex2D");
    c.ints = {vertexCount, indexCount, kind};
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return;
    c.vertices.assign(vertices, vertices + vertexCount);
    c.indices.assign(indices, indices + indexCount);
    // Primitives follow from the indices, not the vertices: a quad of 4 vertices and 6 indices
    // drawn as a triangle list is 2 primitives. The dirty rectangle covers all the vertices
    // passed, including those no index uses.
    CountDraw(gfx::PrimitiveCount(kind, indexCount));
    WidenDirtyRect(vertices, vertexCount);
}

void RecordingGraphics::DrawFatIndexVertex2D(const FatVertex2D* vertices, uint32_t vertexCount,
                                             const uint16_t* indices, uint32_t indexCount, int32_t kind)
{
    Call& c = Record("DrawFatIndexVertex2D");
    c.ints = {vertexCount, indexCount, kind};
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return;
    c.fatVertices.assign(vertices, vertices + vertexCount);
    c.indices.assign(indices, indices + indexCount);
    // Unlike the other 2D draws, this one does not widen the dirty rectangle.
    CountDraw(gfx::PrimitiveCount(kind, indexCount));
}

void RecordingGraphics::DrawVertex3D(const Vertex3D* vertices, uint32_t count, int32_t kind)
{
    Call& c = Record("DrawVertex3D");
    c.ints = {count, kind};
    if (!vertices || count == 0) return;
    c.vertices3D.assign(vertices, vertices + count);
    // 3D draws count towards the statistics but leave the dirty rectangle alone, since it is
    // measured from 2D vertices.
    CountDraw(gfx::PrimitiveCount(kind, count));
}

void RecordingGraphics::DrawIndexVertex3D(const Vertex3D* vertices, uint32_t vertexCount, const uint16_t* indices,
                                          uint32_t indexCount, int32_t kind)
{
    Call& c = Record("DrawIndexVertex3D");
    c.ints = {vertexCount, indexCount, kind};
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return;
    c.vertices3D.assign(vertices, vertices + vertexCount);
    c.indices.assign(indices, indices + indexCount);
    CountDraw(gfx::PrimitiveCount(kind, indexCount));
}

void RecordingGraphics::EnableStencil(int32_t func, uint32_t reference, uint32_t writeMask, int32_t failOp,
                                      int32_t passOp, int32_t depthFailOp)
{
    // Only the on/off flag is kept as state; the stencil settings themselves can be read from this
    // call.
    Record("EnableStencil").ints = {func, reference, writeMask, failOp, passOp, depthFailOp};
    stencilOn_ = true;
}

void RecordingGraphics::DisableStencil()
{
    Record("DisableStencil");
    stencilOn_ = false;
}

// ---- Factories: nothing is made without a device ----

Image* RecordingGraphics::LoadImageFromFile(const std::string& path)
{
    Record("LoadImageFromFile").text = path;
    // Null is the same answer as a failed load, so code under test has to handle a missing image.
    // The other factories below answer likewise.
    return nullptr;
}

Image* RecordingGraphics::CreateImageFromMemory(const uint8_t* bytes, uint32_t size)
{
    Record("CreateImageFromMemory").ints = {size};
    return nullptr;
}

DynamicImage* RecordingGraphics::CreateDynamicImage(uint32_t width, uint32_t height, int32_t format)
{
    Record("CreateDynamicImage").ints = {width, height, format};
    return nullptr;
}

FontTexture* RecordingGraphics::CreateFreetypeFont(const std::string& fontName)
{
    Record("CreateFreetypeFont").text = fontName;
    return nullptr;
}

TheoraStream* RecordingGraphics::CreateTheoraImage(const std::string& fileName)
{
    Record("CreateTheoraImage").text = fileName;
    return nullptr;
}

void RecordingGraphics::SetFiltering(bool linear, int32_t sampler)
{
    Record("SetFiltering").ints = {linear, sampler};
    Graphics::SetFiltering(linear, sampler);
}

void RecordingGraphics::ReleaseDeviceResources()
{
    Record("ReleaseDeviceResources");
    // Bindings do not survive the release of the device's resources, so GetBoundImage answers null
    // until the next SetTexture. The render modes and texture stages are kept.
    boundImages_[0] = boundImages_[1] = nullptr;
    Graphics::ReleaseDeviceResources();
}

void RecordingGraphics::SetGamma(float red, float green, float blue)
{
    Record("SetGamma").floats = {red, green, blue};
    Graphics::SetGamma(red, green, blue);
}
