/*
 * Hides a change of screen by drawing over it, either with shapes in the host's colour and sprite
 * image or with a picture of a state captured into a render target. The base Update runs down the
 * main counter, then the tail, then runs the covering command and callback; Draw turns the main
 * counter's progress into an alpha, a radius, a bar or a set of cells. The swirl and cross-fade
 * kinds can cut a half short, run that covering work themselves and hold an image cache that they
 * must release.
 */
#include "gameflow/game_transition.h"

#include <algorithm>
#include <cmath>

#include "app/app_services.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "gameflow/transition_manager.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "scene/vfx/vfx_swirl_grid.h"

namespace gameflow {

float TransitionTime = 1.0f;

namespace {

// Alpha goes in the top byte, then red, green and blue: (255, 1, 2, 3) gives 0xFF010203.
num::ColorARGB TransitionColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
}

// Draws the current state into a new render target the size of the screen rounded up to
// powers of two, cleared to opaque black. False when no target could be had; true with a
// null image when there is no state to capture.
bool TransitionCaptureState(bool withUI, bool withOverlay, bool updateFirst, ImageCache*& image, math::Vec2& extent)
{
    // Cleared before any return, so the caller's pointer is either null or an image it has to
    // release.
    image = nullptr;
    GameState* state = GameFlowManager::Instance().GetCurrentState();
    if (!state) return true;
    const uint32_t width = std::max(gfx::GetScreenWidth(), 1u);
    const uint32_t height = std::max(gfx::GetScreenHeight(), 1u);
    const uint32_t textureWidth = NextPowerOfTwo(width);
    const uint32_t textureHeight = NextPowerOfTwo(height);
    image = gfx::GetImageCache(static_cast<int32_t>(textureWidth), static_cast<int32_t>(textureHeight), 32,
                               "game_transition", "TransitionCaptureState", __LINE__);
    if (!image) return false;
    // The share of the texture that the screen fills: 1920 x 1080 in a 2048 x 2048 target gives
    // about (0.9375, 0.527). Callers use it to keep the padding out of their UV rectangle.
    extent = {static_cast<float>(width) / static_cast<float>(textureWidth),
              static_cast<float>(height) / static_cast<float>(textureHeight)};
    // The incoming swirl asks for this, so that the new screen has had an update, with no time
    // passing, before its picture is taken.
    if (updateFirst) state->Update(0.0f);
    // If rendering cannot begin, the image stays unmarked but the result is still true, and the
    // caller still has to release it.
    if (image->BeginRender()) {
        image->Clear(0xFF000000u);
        state->RenderContent(withUI, withOverlay);
        image->EndRender();
        image->SetHasContent(true);
    }
    return true;
}

} // namespace

uint32_t NextPowerOfTwo(uint32_t value)
{
    // Starts at 2, so 0 and 1 give 2, 1024 stays 1024 and 1080 gives 2048. The loop's upper bound
    // stops the shift at the top bit; without it a larger value would shift p to 0 and never end.
    uint32_t p = 2;
    while (p < value && p < 0x80000000u) p <<= 1;
    return p;
}

// ---- GameTransition -----------------------------------------------------------------------

GameTransition::GameTransition(const std::string& kindName)
    : main_(TransitionTime * kMainShare), tail_(kTailLength), kindName_(kindName)
{
}

GameTransition::~GameTransition() = default;

void GameTransition::Update(float dt)
{
    // An expired tail means the end was already handled, so RunCovered happens at most once here,
    // and not at all after Cut.
    if (tail_.IsExpired()) return;
    main_.Tick(speed_ * dt);
    if (!main_.IsExpired()) return;
    // The update that ends the main phase also gives its whole step to the tail. With 0.8 and 0.1
    // seconds at speed 1 and steps of 0.5, the second update leaves main at -0.3 + 0.1 = -0.2 and
    // the tail at -0.4, so the half ends there.
    tail_.Tick(speed_ * dt);
    if (!tail_.IsExpired()) return;
    RunCovered();
}

void GameTransition::RunCovered()
{
    if (!command_.empty()) app::GetConsole().Execute(command_);
    // The callback may start another transition, which retires this one: touch nothing after.
    if (onCovered_) onCovered_(this);
}

float GameTransition::GetProgress() const
{
    const float p = main_.GetProgress();
    // Kinds that use this need no reverse case: the value rises while covering and falls while
    // uncovering. Kinds that read main_ directly handle reverse_ themselves.
    return reverse_ ? 1.0f - p : p;
}

void GameTransition::SetHost(TransitionManager* host)
{
    host_ = host;
    // The colour is copied, so a later change of the host's colour does not reach this half; a
    // null host leaves the colour as it was.
    if (host) {
        red_ = host->GetRed();
        green_ = host->GetGreen();
        blue_ = host->GetBlue();
    }
}

num::ColorARGB GameTransition::GetOpaqueColor() const { return TransitionColor(255, red_, green_, blue_); }

void GameTransition::Cut()
{
    // Any value below 0 counts as expired. With the tail expired too, the next
    // GameTransition::Update returns at its first test and skips RunCovered.
    main_.remaining = -1.0f;
    tail_.remaining = -1.0f;
}

void GameTransition::BindHostTexture() const
{
    Graphics* g = Graphics::GetInstance();
    if (!g) return;
    if (host_) {
        ui::UISprite& sprite = host_->GetSprite();
        // The load has to come before the HasImage test, or a sprite not loaded yet would count as
        // having no image.
        sprite.Load(0.0f);
        if (sprite.HasImage()) {
            sprite.BindTexture(0);
            return;
        }
    }
    g->SetTexture(0, nullptr);
}

math::Vec2 GameTransition::GetUV1() const { return host_ ? host_->GetUV1() : math::Vec2(); }
math::Vec2 GameTransition::GetUV2() const { return host_ ? host_->GetUV2() : math::Vec2(); }

// ---- Fade, fadewhite ------------------------------------------------------------------------

void GameTransitionFade::Draw()
{
    Graphics* g = Graphics::GetInstance();
    if (!g) return;
    BindHostTexture();
    // Truncated, not rounded: progress 0.5 gives 127. The outgoing half goes from 0 to 255, the
    // incoming one back to 0.
    const auto alpha = static_cast<uint8_t>(GetProgress() * 255.0f);
    Vertex2D vertices[6];
    gfx::BuildQuad({0.0f, 0.0f}, {1.0f, 1.0f}, GetUV1(), GetUV2(), TransitionColor(alpha, red_, green_, blue_),
                   vertices);
    g->DrawVertex2D(vertices, 6, gfx::PRIM_TRIANGLELIST);
}

GameTransitionFadeWhite::GameTransitionFadeWhite(const std::string& kindName) : GameTransitionFade(kindName)
{
    // Replaces the 0.8 share set by the base constructor. Only the length differs: the colour is
    // still the one copied from the host.
    main_ = math::Counter(TransitionTime * kMainShareWhite);
}

// ---- Iris -----------------------------------------------------------------------------------

void GameTransitionIris::Draw()
{
    Graphics* g = Graphics::GetInstance();
    if (!g) return;
    BindHostTexture();
    // 6.28 / 31 per step: the last segment overlaps the first.
    constexpr float kStep = 6.28f / 31.0f;
    // In screen units of 0 to 1 the corners lie about 0.707 from the centre, so the ring's outer
    // edge stays off screen. The inner radius shrinks from 0.85 to 0 while covering, and at
    // progress 0.5 it is 0.425.
    constexpr float kRadius = 0.85f;
    const float inner = kRadius * (1.0f - GetProgress());
    const math::Vec2 uv1 = GetUV1();
    const math::Vec2 uvSpan{GetUV2().x - uv1.x, GetUV2().y - uv1.y};
    const num::ColorARGB colour = GetOpaqueColor();
    const num::ColorARGB colours[4] = {colour, colour, colour, colour};
    auto at = [](float radius, float angle) {
        return math::Vec2(0.5f + radius * std::cos(angle), 0.5f + radius * std::sin(angle));
    };

    Vertex2D* out = gfx::GetScratchVertices();
    uint32_t count = 0;
    for (int32_t i = 0; i < kSegments; ++i) {
        const float a0 = static_cast<float>(i) * kStep;
        const float a1 = static_cast<float>(i + 1) * kStep;
        const math::Vec2 corners[4] = {at(kRadius, a1), at(kRadius, a0), at(inner, a1), at(inner, a0)};
        math::Vec2 uvs[4];
        for (int k = 0; k < 4; ++k) {
            // Texture coordinates follow the screen position, so the host's image stays still
            // while the ring moves across it.
            uvs[k] = {uv1.x + corners[k].x * uvSpan.x, uv1.y + corners[k].y * uvSpan.y};
        }
        count += static_cast<uint32_t>(gfx::BuildQuadCorners(
            math::Vec4(corners[0].x, corners[0].y, corners[1].x, corners[1].y),
            math::Vec4(corners[2].x, corners[2].y, corners[3].x, corners[3].y), uvs, colours, out + count));
    }
    g->DrawVertex2D(out, count, gfx::PRIM_TRIANGLELIST);
}

// ---- Roll -----------------------------------------------------------------------------------

void GameTransitionRoll::Draw()
{
    Graphics* g = Graphics::GetInstance();
    if (!g) return;
    BindHostTexture();
    // Reads the raw progress because the two halves place their quads differently below.
    const float q = main_.GetProgress();
    const math::Vec2 uv1 = GetUV1();
    const math::Vec2 uv2{uv1.x + (GetUV2().x - uv1.x) * q, uv1.y + (GetUV2().y - uv1.y) * q};
    Vertex2D vertices[6];
    if (!reverse_) {
        gfx::BuildQuad({0.0f, 0.0f}, {q, 1.0f}, uv1, uv2, GetOpaqueColor(), vertices);
    } else {
        // The second argument is a size, so this quad keeps the full width and slides right: at q
        // = 0.25 it spans 0.25 to 1.25, and the part past 1 is off screen.
        gfx::BuildQuad({q, 0.0f}, {1.0f, 1.0f}, uv1, uv2, GetOpaqueColor(), vertices);
    }
    g->DrawVertex2D(vertices, 6, gfx::PRIM_TRIANGLELIST);
}

// ---- Grid, circle, xwipe --------------------------------------------------------------------

void GameTransitionGrid::Draw()
{
    Graphics* g = Graphics::GetInstance();
    if (!g) return;
    BindHostTexture();
    // Cells overlap their neighbours by one pixel so that no seam shows.
    const math::Vec2 cellSize{1.0f / kColumns + gfx::GetInvScreenWidth(), 1.0f / kRows + gfx::GetInvScreenHeight()};
    const math::Vec2 uv1 = GetUV1();
    const math::Vec2 span{GetUV2().x - uv1.x, GetUV2().y - uv1.y};
    const num::ColorARGB colour = GetOpaqueColor();
    Vertex2D* out = gfx::GetScratchVertices();
    uint32_t count = 0;
    for (int32_t i = 0; i < kColumns; ++i) {
        for (int32_t j = 0; j < kRows; ++j) {
            // The only step that differs between grid kinds; a subclass supplies the shape by
            // overriding this test.
            if (!IsCellCovered(i, j)) continue;
            const auto fi = static_cast<float>(i);
            const auto fj = static_cast<float>(j);
            const math::Vec2 cellUV1{uv1.x + fi * span.x / kColumns, uv1.y + fj * span.y / kRows};
            const math::Vec2 cellUV2{uv1.x + (fi + 1.0f) * span.x / kColumns, uv1.y + (fj + 1.0f) * span.y / kRows};
            count += static_cast<uint32_t>(gfx::BuildQuad({fi / kColumns, fj / kRows}, cellSize, cellUV1, cellUV2,
                                                          colour, out + count));
            // Flushes while there is still room for one more quad of 6 vertices, so the next cell
            // cannot write past the scratch buffer.
            if (count >= gfx::kScratchVertexCount - 6) {
                g->DrawVertex2D(out, count, gfx::PRIM_TRIANGLELIST);
                count = 0;
            }
        }
    }
    // Draws what is left after the last flush and skips an empty batch.
    if (count > 3) g->DrawVertex2D(out, count, gfx::PRIM_TRIANGLELIST);
}

bool GameTransitionGrid::IsCellCovered(int32_t column, int32_t row) const
{
    // The sums column + row run from 0 to 98, so scaling by 100 takes the diagonal past the last
    // cell. At progress 0.5 the outgoing half draws sums up to 50, the incoming one sums from 50
    // up.
    const auto c = static_cast<int32_t>(main_.GetProgress() * 100.0f);
    return reverse_ ? column + row >= c : column + row <= c;
}

bool GameTransitionCircle::IsCellCovered(int32_t column, int32_t row) const
{
    const auto dx = static_cast<float>(30 - column);
    const auto dy = static_cast<float>(20 - row);
    const float d = std::sqrt(dx * dx + dy * dy);
    // The farthest cell from (30, 20) is (0, 0), with 30 * 30 + 20 * 20 = 1300, so the radius
    // reaches it just at progress 1. At 0.5 the radius is about 18: cell (30, 5), 15 away, is
    // inside, and cell (30, 0), 20 away, is not.
    const float r = std::sqrt(1300.0f) * main_.GetProgress();
    return reverse_ ? r <= d : r >= d;
}

bool GameTransitionXWipe::IsCellCovered(int32_t column, int32_t row) const
{
    const float b = main_.GetProgress() * static_cast<float>(kColumns);
    const int32_t band = row / 4;
    // Even bands count columns from the right, odd ones from the left. At half progress b is 30:
    // the outgoing half covers columns 30 and up in rows 0 to 3, and columns up to 30 in rows 4 to
    // 7.
    const auto value = static_cast<float>(band % 2 == 0 ? kColumns - column : column);
    return reverse_ ? b <= value : b >= value;
}

// ---- Swirl, swirl_all -----------------------------------------------------------------------

GameTransitionSwirl::GameTransitionSwirl(const std::string& kindName, bool allLayers)
    : GameTransition(kindName), allLayers_(allLayers)
{
}

GameTransitionSwirl::~GameTransitionSwirl() { ReleaseImage(); }

void GameTransitionSwirl::Prepare()
{
    // Set first, so a failed capture is not tried again on the next update.
    prepared_ = true;
    grid_ = std::make_unique<vfx::VFXSwirlGrid>();
    grid_->SetSize(kGridCells, kGridCells);
    grid_->maxAngle = kMaxAngle;
    grid_->SetSwirl(main_.duration, reverse_, true);
    if (!TransitionCaptureState(allLayers_, allLayers_, reverse_, image_, captureExtent_)) {
        // The base Update later in the same call finds the tail expired and returns, so the
        // covering work is not run twice.
        Cut();
        // The screen still changes behind it, so the work due when it is covered still runs.
        if (!reverse_) RunCovered();
    }
}

void GameTransitionSwirl::Update(float dt)
{
    // The capture waits for the first real time step because it needs reverse_, which is set after
    // construction, and the state that is current by then.
    if (!prepared_ && dt > 0.0f) Prepare();
    if (grid_) {
        grid_->Tick(dt);
        // Fades the outgoing picture to black and, since GetProgress is reversed there, brings the
        // incoming one up from black.
        const float tint = 1.0f - GetProgress();
        grid_->color.x = tint;
        grid_->color.y = tint;
        grid_->color.z = tint;
    }
    GameTransition::Update(dt);
    // The callback of the outgoing half may have retired this half: the manager keeps it alive
    // until its update ends, so this is still safe.
    if (IsFinished()) ReleaseImage();
}

void GameTransitionSwirl::Draw()
{
    Graphics* g = Graphics::GetInstance();
    if (!g) return;
    // The black quad hides the state below; until Prepare has run, or when there was no state to
    // capture, it is all that shows.
    g->SetTexture(0, nullptr);
    Vertex2D vertices[6];
    gfx::BuildQuad({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 0xFF000000u, vertices);
    g->DrawVertex2D(vertices, 6, gfx::PRIM_TRIANGLELIST);
    if (image_ && grid_) {
        grid_->SetUVRect(image_, {0.0f, 0.0f}, captureExtent_);
        grid_->Render({0.0f, 0.0f}, 1.0f);
    }
}

void GameTransitionSwirl::ReleaseImage()
{
    if (!image_) return;
    gfx::ReleaseImageCache(image_);
    image_ = nullptr;
}

// ---- Xfade ----------------------------------------------------------------------------------

GameTransitionXFade::GameTransitionXFade(const std::string& kindName) : GameTransition(kindName)
{
    // Both halves capture here, as reverse_ is not known yet. The incoming half must be made
    // before the state switches, because the picture it fades out is the old screen.
    main_ = math::Counter(TransitionTime * kMainShareXFade);
    math::Vec2 extent;
    if (!TransitionCaptureState(true, true, false, image_, extent)) {
        Cut();
        return;
    }
    if (image_) {
        image_->ScaleUV(uv1_, {0.0f, 0.0f});
        image_->ScaleUV(uv2_, extent);
    }
}

GameTransitionXFade::~GameTransitionXFade() { ReleaseImage(); }

void GameTransitionXFade::Update(float dt)
{
    // The outgoing half ends at once so that the state switches under the captured screen; its
    // command and callback still run, as every covering half's do.
    if (!reverse_ && !coveredDone_) {
        // Marked before the callback runs, so the work is done once whatever the time step, even
        // if the capture failed and the half was already cut.
        coveredDone_ = true;
        Cut();
        RunCovered();
    }
    GameTransition::Update(dt);
    if (IsFinished()) ReleaseImage();
}

void GameTransitionXFade::Draw()
{
    Graphics* g = Graphics::GetInstance();
    if (!g || !reverse_ || !image_) return;
    image_->Bind(0);
    // Fades from 255 to 0 over the main phase: progress 0.25 gives 191. The white vertex colour
    // leaves the picture's own colours unchanged.
    const auto alpha = static_cast<uint8_t>((1.0f - main_.GetProgress()) * 255.0f);
    Vertex2D vertices[6];
    gfx::BuildQuad({0.0f, 0.0f}, {1.0f, 1.0f}, uv1_, uv2_, TransitionColor(alpha, 255, 255, 255), vertices);
    g->DrawVertex2D(vertices, 6, gfx::PRIM_TRIANGLELIST);
}

float GameTransitionXFade::GetCaptureAlpha() const { return 1.0f - main_.GetProgress(); }

void GameTransitionXFade::ReleaseImage()
{
    if (!image_) return;
    gfx::ReleaseImageCache(image_);
    // Cleared so that the destructor's call does nothing after Update has released the image.
    image_ = nullptr;
}

} // namespace gameflow
