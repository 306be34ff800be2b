/*
 * Lets the player paint or rub out part of a picture by dragging over a widget, and judges how
 * much is done. Set-up turns the picture's hit mask into a grid of cells whose lowest bit means
 * paintable and whose second bit means painted. Pointer strokes change cells and raise dirty_; the
 * next Tick recounts the fraction, redraws the mask texture and decides whether the game is
 * finished. Render then shows the fill picture over the widget with its alpha cut by that texture.
 * The toe nail game adds the customer's foot and a cursor to this.
 */
#include "game/minigames/zel_minigame_fill_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/file_io.h"
#include "core/log.h"
#include "game/minigames/zel_minigame_popup.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_util.h"
#include "graphics/alpha_mask.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/image_cache.h"
#include "graphics/shader.h"
#include "graphics/surface.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_util.h"
#include "ui/sprite_set.h"
#include "ui/ui_widget.h"

namespace {

// Both are black with differing alpha, since the mask's alpha is what shapes the picture in
// Render.
constexpr num::ColorARGB kHaloColour = 0x78000000u;
constexpr num::ColorARGB kCellColour = 0xA0000000u;

// Four corners of an axis-aligned quad in pixels, for an indexed quad list.
void PutQuad(std::vector<Vertex2D>& out, float x, float y, float side, num::ColorARGB colour)
{
    // Corner order is upper left, upper right, lower left, lower right; QuadIndices relies on it.
    const float xs[4] = {x, x + side, x, x + side};
    const float ys[4] = {y, y, y + side, y + side};
    for (int i = 0; i < 4; ++i) {
        Vertex2D v;
        v.x = xs[i];
        v.y = ys[i];
        v.color = colour;
        out.push_back(v);
    }
}

// The shared index list of quads: two triangles per four vertices.
const std::vector<uint16_t>& QuadIndices()
{
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> list;
        // One list long enough for a full batch is built on first use and kept. The indices are 16
        // bits wide, so kBatchVertices must not exceed 65536. The second quad (q = 1) gives 4, 5,
        // 6 and 6, 5, 7.
        for (uint32_t q = 0; q < ZELMinigameFillMask::kBatchVertices / 4; ++q) {
            const auto b = static_cast<uint16_t>(q * 4);
            for (uint16_t i : {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                               static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1),
                               static_cast<uint16_t>(b + 3)}) {
                list.push_back(i);
            }
        }
        return list;
    }();
    return indices;
}

// Draws the collected quads and empties the vector for reuse. Four vertices need six indices, so 8
// vertices draw with 12. The vertex count must be a multiple of four and within kBatchVertices, or
// the index list would not match it.
void FlushQuads(Graphics& graphics, std::vector<Vertex2D>& vertices)
{
    if (vertices.empty()) return;
    const auto count = static_cast<uint32_t>(vertices.size());
    graphics.DrawIndexVertex2D(vertices.data(), count, QuadIndices().data(), count / 4 * 6, gfx::PRIM_TRIANGLELIST);
    vertices.clear();
}

} // namespace

ZELMinigameFillMask::ZELMinigameFillMask()
{
    // The shader is optional: when maskShader_ stays null, Render combines the two textures
    // through texture stages instead.
    if (Graphics* graphics = Graphics::GetInstance()) maskShader_ = graphics->GetShaderPackage("mask_render");
}

ZELMinigameFillMask::~ZELMinigameFillMask() { ReleaseGrid(); }

// ---- Set-up ----------------------------------------------------------------------------------

void ZELMinigameFillMask::Reset()
{
    // Returns the game to its defaults before parameters are read: a limit of 65 percent and brush
    // size 4 hold unless an entry replaces them. The area widget is only forgotten here, not
    // destroyed, as this class does not own it.
    ZELMinigame::Reset();
    fill_.Release();
    fillName_.clear();
    fillLimit_ = 0.65f;
    brushSize_ = 4;
    inverse_ = false;
    grid_.clear();
    brush_.clear();
    cols_ = rows_ = 0;
    brushSide_ = 0;
    ReleaseMaskTarget();
    fillArea_ = nullptr;
    fillAreaAlive_.reset();
    dirty_ = painting_ = false;
    filled_ = 0.0f;
    fillWidth_ = fillHeight_ = 0;
}

void ZELMinigameFillMask::ReadFillParams(const num::NamedValueList& params)
{
    static const num::HashedName kLimit("FillLimit"), kBrush("BrushSize"), kInverse("InverseFill");
    for (const num::NamedValue& entry : params) {
        if (entry.name == kLimit) {
            fillLimit_ = ParamPercent(entry, 0.05f, 0.99f);
        } else if (entry.name == kBrush) {
            brushSize_ = ParamInt(entry, 1, 15);
        } else if (entry.name == kInverse) {
            // The presence of the entry is enough; its value is not read. In an inverse game the
            // area starts painted and the brush clears it.
            inverse_ = true;
        }
    }
}

bool ZELMinigameFillMask::SetFillImage(const std::string& name)
{
    fillName_ = name;
    // A name in the sprite set is accepted at once. Any other name is tried as a picture file, and
    // counts as known only if an image really loads.
    const bool known = !name.empty() && (ui::SpriteSet::Instance().Find(name) != nullptr ||
                                         (fill_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f}) && fill_.GetImage()));
    if (known) fill_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
    return known;
}

// The order matters: ReadFillParams sets brushSize_ for BuildBrush and inverse_ for InitFillGrid,
// and SetFillImage sets the name whose mask the grid is made from. If FillImage occurs twice the
// last one wins; without it the name is empty and the set-up fails.
bool ZELMinigameFillMask::OnInitGame(const num::NamedValueList& params)
{
    if (!ZELMinigame::OnInitGame(params)) return false;
    ReadFillParams(params);
    static const num::HashedName kFillImage("FillImage");
    std::string image;
    for (const num::NamedValue& entry : params) {
        if (entry.name == kFillImage) image = entry.value;
    }
    if (!SetFillImage(image)) {
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\" requires valid FillImage parameter";
        return false;
    }
    BuildBrush();
    return InitFillGrid();
}

// Builds a square stamp of 2n + 1 cells a side, n being one less than the clamped brush size, so
// that it has a middle cell to centre on the pointer. Size 1 is a single cell. Size 4 gives n = 3
// and a side of 7: the cell at (3, 1) is on because 9 + 1 is within 3 * 3 + 1 = 10, while (3, 2)
// with 13 is off, which rounds the corners.
void ZELMinigameFillMask::BuildBrush()
{
    const int32_t r = std::clamp(brushSize_, 1, kMaxDrawnBrush);
    const int32_t n = r - 1;
    brushSide_ = 2 * n + 1;
    brush_.assign(static_cast<size_t>(brushSide_) * brushSide_, 0);
    for (int32_t dy = -n; dy <= n; ++dy) {
        for (int32_t dx = -n; dx <= n; ++dx) {
            const bool on = dx == 0 || dy == 0 || dx * dx + dy * dy <= n * n + 1;
            brush_[static_cast<size_t>(dy + n) * brushSide_ + (dx + n)] = on ? 1 : 0;
        }
    }
}

// The loaded picture's own size. The image's size is its texture's, padding included: a grid
// laid over that would put the picture's mask into its upper left corner only, and the strokes
// over the rest of the drawn picture would paint nothing.
void ZELMinigameFillMask::PictureSize(Image& image, int32_t& width, int32_t& height)
{
    // The surface's size replaces whatever the caller passed in. The image's own size is a last
    // resort, used when the caller has no usable size yet, so a sprite's declared size is not
    // overwritten by a padded one.
    if (const Surface* surface = image.GetSurface(); surface && surface->GetImageWidth() > 0 && surface->GetImageHeight() > 0) {
        width = static_cast<int32_t>(surface->GetImageWidth());
        height = static_cast<int32_t>(surface->GetImageHeight());
    } else if (image.GetWidth() > 0 && image.GetHeight() > 0 && (width <= 0 || height <= 0)) {
        width = static_cast<int32_t>(image.GetWidth());
        height = static_cast<int32_t>(image.GetHeight());
    }
}

// Finds the picture's size and its hit mask. The size is written even when no mask is found, which
// lets InitFillGrid tell a picture without a size from one without a mask. A returned mask belongs
// to the caller, who must hand it back with ReleaseMask.
AlphaMask* ZELMinigameFillMask::LoadPictureMask(const std::string& name, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (name.empty()) return nullptr;
    std::string file;
    if (ui::SpriteInstance* instance = ui::SpriteSet::Instance().Find(name)) {
        file = instance->imageFile;
        width = instance->width;
        height = instance->height;
        if (instance->image) PictureSize(*instance->image, width, height);
    } else {
        // A plain picture file: only a loaded picture tells its size.
        ui::UISprite sprite;
        sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
        Image* image = sprite.GetImage();
        if (!image) return nullptr;
        file = name;
        PictureSize(*image, width, height);
    }
    if (width <= 0 || height <= 0) return nullptr;
    AlphaMaskCache& cache = AlphaMaskCache::GetInstance();
    const std::string folder = util::GetFolder(file);
    // The folder's archive is loaded on first need, and only for a plain folder name: one holding
    // a slash or a dot is not loaded from here.
    if (!cache.HasArchive(folder) && folder.find_first_of("/\\.") == std::string::npos) cache.LoadCache(folder, {});
    // The mask is requested at the padded texture size, not the picture's own size; the grid later
    // samples only the picture's part of it.
    AlphaMask* mask = cache.Acquire(static_cast<int32_t>(gfx::PaddedTextureSide(static_cast<uint32_t>(width))),
                                    static_cast<int32_t>(gfx::PaddedTextureSide(static_cast<uint32_t>(height))));
    if (mask && cache.LoadFromArchive(mask, file)) return mask;
    AlphaMaskCache::ReleaseMask(&mask);
    return nullptr;
}

// Makes the grid from the "_mask" picture if it has a hit mask, otherwise from the fill picture
// itself, so the paintable shape can differ from the drawn one. The second load overwrites both
// sizes, so w and h belong to whichever picture was tried last. False means there is no usable
// grid and stops the set-up.
bool ZELMinigameFillMask::InitFillGrid()
{
    int32_t w = 0, h = 0;
    AlphaMask* mask = LoadPictureMask(fillName_ + "_mask", w, h);
    if (mask) {
        LOG_MSG(MSG_COMMENT) << "Got _mask !";
    } else {
        LOG_MSG(MSG_COMMENT) << "Got no _mask !";
        mask = LoadPictureMask(fillName_, w, h);
    }
    if (w <= 0 || h <= 0) {
        // A picture of no size would make a grid of no columns.
        if (!fillName_.empty() && ui::SpriteSet::Instance().Find(fillName_)) {
            LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\": fill image \"" << fillName_ << "\" has no size";
        }
        AlphaMaskCache::ReleaseMask(&mask);
        return false;
    }
    if (!mask) {
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\": no hit mask for fill image \"" << fillName_ << "\"";
        return false;
    }
    fillWidth_ = w;
    fillHeight_ = h;
    cols_ = static_cast<uint32_t>((w + 4) / kCellPixels);
    rows_ = static_cast<uint32_t>((h + 4) / kCellPixels);
    // The cell count is a whole number, so the cell size is worked out again as a fraction. This
    // spreads the cells over the full picture without a strip left at the right or lower edge.
    const float cw = static_cast<float>(w) / static_cast<float>(cols_);
    const float ch = static_cast<float>(h) / static_cast<float>(rows_);
    grid_.assign(static_cast<size_t>(cols_) * rows_, kOutside);
    for (uint32_t j = 0; j < rows_; ++j) {
        for (uint32_t i = 0; i < cols_; ++i) {
            const auto px = static_cast<int32_t>(cw * static_cast<float>(i));
            const auto py = static_cast<int32_t>(ch * static_cast<float>(j));
            // Five samples, the corners and middle of a 4 pixel square, are tested and one hit is
            // enough. Cells on the outline therefore count as paintable even when they are mostly
            // outside the shape.
            const bool area = mask->TestPixel(px, py) || mask->TestPixel(px + 4, py) || mask->TestPixel(px, py + 4) ||
                              mask->TestPixel(px + 4, py + 4) || mask->TestPixel(px + 2, py + 2);
            if (area) grid_[static_cast<size_t>(j) * cols_ + i] = inverse_ ? kPainted : kArea;
        }
    }
    AlphaMaskCache::ReleaseMask(&mask);
    return true;
}

bool ZELMinigameFillMask::SetupUI()
{
    if (!ZELMinigame::SetupUI()) return false;
    ui::UIWidget* area = FindWidget("fill_area");
    if (!area) {
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\" requires \"fill_area\" widget";
        return false;
    }
    SetFillArea(area);
    return true;
}

// The widget is owned by the UI. Its alive flag is kept beside the pointer so that GetFillArea can
// return null once the widget is gone; other code here should go through that getter rather than
// use fillArea_.
void ZELMinigameFillMask::SetFillArea(ui::UIWidget* widget)
{
    fillArea_ = widget;
    fillAreaAlive_ = widget ? widget->GetAliveFlag() : nullptr;
}

ui::UIWidget* ZELMinigameFillMask::GetFillArea() const
{
    return fillArea_ && fillAreaAlive_ && *fillAreaAlive_ ? fillArea_ : nullptr;
}

// ---- Painting --------------------------------------------------------------------------------

bool ZELMinigameFillMask::OnPointerDown(const math::Vec2& point)
{
    StartEffect(point, 0.1f);
    if (!painting_) {
        // dirty_ is cleared for a moment to learn whether this press alone reached the grid, then
        // joined with its old value. If a stroke is still waiting for Tick and the press misses
        // the grid, no sound plays but the waiting stroke is still counted.
        const bool wasDirty = dirty_;
        dirty_ = false;
        PaintStroke(point, point);
        const bool touched = dirty_;
        dirty_ = dirty_ || wasDirty;
        if (playSound_ && touched) PlaySound();
    }
    painting_ = true;
    return false;
}

bool ZELMinigameFillMask::OnPointerDrag(const math::Vec2& from, const math::Vec2& to)
{
    // A drag paints only after a press has set painting_, so moving the pointer without one leaves
    // the grid alone.
    if (painting_) PaintStroke(from, to);
    return false;
}

bool ZELMinigameFillMask::OnPointerUp(const math::Vec2&)
{
    painting_ = false;
    if (playSound_) StopSound();
    return false;
}

// Walks a straight line of cells from one point to the other and stamps the brush on each step, so
// a fast drag leaves no gaps. It only changes cells and dirty_; the fraction and the mask texture
// wait for Tick.
void ZELMinigameFillMask::PaintStroke(const math::Vec2& from, const math::Vec2& to)
{
    ui::UIWidget* area = GetFillArea();
    if (!area || grid_.empty()) return;
    const math::Vec2 pos = area->GetScreenPosition();
    const math::Vec2 size = area->GetSize();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // Maps a screen point to fractional cell coordinates. With a widget 400 wide at x = 100 and 50
    // columns, x = 300 becomes (300 - 100) / 400 * 50 = 25. Points outside the widget give values
    // outside the grid, which StampBrush clips.
    const auto toGrid = [&](const math::Vec2& p) {
        return math::Vec2((p.x - pos.x) / size.x * static_cast<float>(cols_),
                          (p.y - pos.y) / size.y * static_cast<float>(rows_));
    };
    const math::Vec2 a = toGrid(from);
    const math::Vec2 b = toGrid(to);
    // Points beyond any screen would make a stroke of billions of steps.
    const float limit = 1.0e6f;
    if (std::fabs(a.x) > limit || std::fabs(a.y) > limit || std::fabs(b.x) > limit || std::fabs(b.y) > limit ||
        !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
        return;
    }
    const auto x0 = static_cast<int32_t>(a.x), y0 = static_cast<int32_t>(a.y);
    const auto x1 = static_cast<int32_t>(b.x), y1 = static_cast<int32_t>(b.y);
    bool touched = false;
    // Steps along the longer axis one cell at a time and lets the other coordinate follow as a
    // fraction. From (2, 1) to (6, 3) the row grows by 2 / 4 = 0.5 a step, so the stamps fall on
    // (2, 1), (3, 1), (4, 2), (5, 2) and (6, 3).
    if (std::abs(x1 - x0) >= std::abs(y1 - y0)) {
        if (x0 == x1) {
            touched = StampBrush(x0, y0);
        } else {
            const int32_t step = x1 > x0 ? 1 : -1;
            // Multiplying by step keeps the sign right when going left: from (6, 3) to (2, 1) it
            // is -2 / -4 * -1 = -0.5 a step.
            const float dy = (b.y - a.y) / static_cast<float>(x1 - x0) * static_cast<float>(step);
            float y = a.y;
            for (int32_t x = x0;; x += step) {
                touched = StampBrush(x, static_cast<int32_t>(y)) || touched;
                if (x == x1) break;
                y += dy;
            }
        }
    } else {
        const int32_t step = y1 > y0 ? 1 : -1;
        const float dx = (b.x - a.x) / static_cast<float>(y1 - y0) * static_cast<float>(step);
        float x = a.x;
        for (int32_t y = y0;; y += step) {
            touched = StampBrush(static_cast<int32_t>(x), y) || touched;
            if (y == y1) break;
            x += dx;
        }
    }
    dirty_ = dirty_ || touched;
}

// Stamps the brush centred on a cell, clipped to the grid. True means the brush's square
// overlapped the grid, not that a cell changed; Tick finds out whether anything changed by
// comparing fractions.
bool ZELMinigameFillMask::StampBrush(int32_t column, int32_t row)
{
    if (grid_.empty() || brushSide_ <= 0) return false;
    const int32_t n = brushSide_ / 2;
    const int32_t left = column - n, top = row - n;
    const auto cols = static_cast<int32_t>(cols_), rows = static_cast<int32_t>(rows_);
    if (left + brushSide_ <= 0 || top + brushSide_ <= 0 || left >= cols || top >= rows) return false;
    const uint8_t to = inverse_ ? kArea : kPainted;
    for (int32_t by = 0; by < brushSide_; ++by) {
        const int32_t y = top + by;
        if (y < 0 || y >= rows) continue;
        for (int32_t bx = 0; bx < brushSide_; ++bx) {
            const int32_t x = left + bx;
            if (x < 0 || x >= cols || !brush_[static_cast<size_t>(by) * brushSide_ + bx]) continue;
            uint8_t& cell = grid_[static_cast<size_t>(y) * cols_ + x];
            // Cells outside the area lack the lowest bit and stay untouched, so strokes cannot
            // spill past the shape or enlarge the area that is counted.
            if (cell & 1) cell = to;
        }
    }
    return true;
}

// Gives the share of paintable cells already done: painted ones, or cleared ones in an inverse
// game. With 200 area cells, 130 done give 0.65, which meets the default limit. A grid with no
// paintable cell counts as full, which also avoids dividing by zero.
float ZELMinigameFillMask::GetFilledFraction() const
{
    uint32_t area = 0, painted = 0;
    for (uint8_t cell : grid_) {
        if (!(cell & 1)) continue;
        ++area;
        if (cell & 2) ++painted;
    }
    if (area == 0) return 1.0f;
    const uint32_t counted = inverse_ ? area - painted : painted;
    return static_cast<float>(counted) / static_cast<float>(area);
}

// Uses the fraction cached by Tick, so a stroke does not show here until the next Tick has counted
// it.
bool ZELMinigameFillMask::IsComplete() const { return filled_ >= fillLimit_; }

// Finishes cells in reading order from the upper left. The amount is a share of the whole grid,
// outside cells included, though only unfinished area cells use up the count. At least one cell is
// done per call, so a very short frame still makes progress.
void ZELMinigameFillMask::AutoFill(float amount)
{
    const auto total = static_cast<float>(cols_) * static_cast<float>(rows_);
    int32_t n = std::max(1, static_cast<int32_t>(total * amount));
    const uint8_t from = inverse_ ? kPainted : kArea;
    const uint8_t to = inverse_ ? kArea : kPainted;
    for (uint8_t& cell : grid_) {
        if (n <= 0) break;
        if (cell != from) continue;
        cell = to;
        --n;
    }
}

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigameFillMask::Tick(float dt)
{
    // The painting is judged before the clock ticks: a mask completed on the frame the time runs
    // out counts as done rather than as a time-out.
    if (started_ && !finished_) {
        // The mask must exist before the first stroke: in an inverse game the area is already
        // painted and has to be visible from the start.
        if (!maskTarget_) RedrawMask();
        if (dirty_) {
            const float before = filled_;
            filled_ = GetFilledFraction();
            // Brushing outside the shape or over finished cells raises dirty_ without changing the
            // fraction; such strokes neither start the clock nor cost a redraw.
            if (filled_ != before) {
                // Painting starts the countdown, even during the start delay.
                timerRunning_ = true;
                RedrawMask();
            }
            dirty_ = false;
            finished_ = IsComplete();
        }
        ZELMinigame::Tick(dt);
        return;
    }
    ZELMinigame::Tick(dt);
    if (!started_) return;
    // After the game has finished, a picture more than half done completes itself, while one at
    // half or less stays as the player left it. At 0.4 of the grid per second, a frame of 0.025 s
    // adds 1 percent: 100 cells of a 100 by 100 grid.
    if (!grid_.empty() && filled_ > 0.5f && filled_ < 1.0f) {
        AutoFill(dt * 0.4f);
        filled_ = GetFilledFraction();
        RedrawMask();
    }
}

void ZELMinigameFillMask::Restart()
{
    ReleaseGrid();
    ZELMinigame::Restart();
}

void ZELMinigameFillMask::ReleaseMaskTarget()
{
    if (!maskTarget_) return;
    // RedrawMask registers the target for redrawing after a device loss, so it must be taken off
    // that list before it is released, or the list would keep a pointer to it.
    hst::HSTUtil::RemoveCache(maskTarget_);
    gfx::ReleaseImageCache(maskTarget_);
    maskTarget_ = nullptr;
}

void ZELMinigameFillMask::ReleaseGrid()
{
    grid_.clear();
    brush_.clear();
    brushSide_ = 0;
    ReleaseMaskTarget();
    maskShader_ = nullptr;
}

// ---- Drawing ---------------------------------------------------------------------------------

void ZELMinigameFillMask::RedrawMask()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || grid_.empty() || fillWidth_ <= 0 || fillHeight_ <= 0) return;
    if (!maskTarget_) maskTarget_ = ZELUtil::GetImageCache(fillWidth_, fillHeight_, false);
    if (!maskTarget_) return;
    const int32_t cellPixels = 4;
    ImageCache* cells = ZELUtil::GetImageCache(static_cast<int32_t>(cols_) * cellPixels,
                                               static_cast<int32_t>(rows_) * cellPixels, false);
    if (!cells) return;
    if (cells->BeginRender()) {
        cells->Clear(0);
        DrawMaskCells(static_cast<float>(cellPixels));
        cells->EndRender();
    }
    if (maskTarget_->BeginRender()) {
        maskTarget_->Clear(0);
        Vertex2D quad[4];
        const float w = static_cast<float>(fillWidth_), h = static_cast<float>(fillHeight_);
        // The scales limit the quad to the used part of the temporary texture, which can be larger
        // than the size asked for.
        const float u = cells->GetUScale(), v = cells->GetVScale();
        const float xs[4] = {0.0f, 0.0f, w, w}, ys[4] = {h, 0.0f, h, 0.0f};
        const float us[4] = {0.0f, 0.0f, u, u}, vs[4] = {v, 0.0f, v, 0.0f};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = xs[i] - 0.5f;
            quad[i].y = ys[i] - 0.5f;
            quad[i].color = 0xFF000000u;
            quad[i].u = us[i];
            quad[i].v = vs[i];
        }
        cells->Bind(0);
        graphics->DrawVertex2D(quad, 4, gfx::PRIM_TRIANGLESTRIP);
        // The temporary target is unbound here because it goes back to the image cache below.
        graphics->SetTexture(0, nullptr);
        maskTarget_->EndRender();
    }
    // The mask is drawn again from its saved pixels after a device loss.
    hst::HSTUtil::AddCache(maskTarget_);
    gfx::ReleaseImageCache(cells);
}

void ZELMinigameFillMask::DrawMaskCells(float s)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    // Adding instead of blending lets overlapping halos build up, so the inside of a painted patch
    // grows solid while its rim stays faint.
    graphics->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_ONE);
    graphics->SetTexture(0, nullptr);
    std::vector<Vertex2D> batch;
    batch.reserve(kBatchVertices);
    for (uint32_t j = 0; j < rows_; ++j) {
        for (uint32_t k = 0; k < cols_; ++k) {
            if (!(grid_[static_cast<size_t>(j) * cols_ + k] & 2)) continue;
            // Each painted cell adds two quads, that is 8 vertices. Flushing before they would
            // overrun the batch keeps the count within the shared index list.
            if (batch.size() + 8 > kBatchVertices) FlushQuads(*graphics, batch);
            const float x = static_cast<float>(k) * s - 0.5f;
            const float y = static_cast<float>(j) * s - 0.5f;
            // A soft halo twice the cell's side, then the cell itself.
            PutQuad(batch, x - s * 0.5f, y - s * 0.5f, 2.0f * s, kHaloColour);
            PutQuad(batch, x, y, s, kCellColour);
        }
    }
    FlushQuads(*graphics, batch);
    // Puts back the usual alpha blending, so that later drawing is not added onto the screen.
    graphics->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_INVSRCALPHA);
}

// Draws over the fill_area widget's current place and ignores the passed position and size. The
// mask goes on texture 0 and the fill picture on texture 1; both the shader and the stage set-up
// depend on that order. The effect comes last so that it lies over the paint, and is drawn even
// when there is no mask yet.
void ZELMinigameFillMask::Render(const math::Vec2&, const math::Vec2&)
{
    ui::UIWidget* area = GetFillArea();
    Graphics* graphics = Graphics::GetInstance();
    if (area && maskTarget_ && graphics) {
        Vertex2D* quad = gfx::GetScratchVertices();
        const math::Vec2 uv(maskTarget_->GetUScale(), maskTarget_->GetVScale());
        const int count = gfx::BuildQuad(area->GetScreenPosition(), area->GetSize(), {0.0f, 0.0f}, uv, 0xFFFFFFFFu, quad);
        maskTarget_->Bind(0);
        fill_.BindTexture(1);
        if (maskShader_) {
            maskShader_->Begin();
            graphics->DrawVertex2D(quad, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLESTRIP);
            maskShader_->End();
        } else {
            // The picture's colour, its alpha times the mask's.
            graphics->SetTexStage(1, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
            graphics->SetTexStage(1, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
            graphics->SetTexStage(1, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
            graphics->SetTexStage(1, gfx::TSS_ALPHAOP, gfx::TOP_MODULATE);
            graphics->SetTexStage(1, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
            graphics->SetTexStage(1, gfx::TSS_ALPHAARG2, gfx::TA_CURRENT);
            graphics->DrawVertex2D(quad, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLESTRIP);
            // Stage 1 is switched off again, otherwise later single-texture drawing would still be
            // multiplied by it.
            graphics->SetTexStage(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
            graphics->SetTexStage(1, gfx::TSS_ALPHAOP, gfx::TOP_DISABLE);
        }
        graphics->SetTexture(1, nullptr);
        graphics->SetTexture(0, nullptr);
    }
    if (drawEffect_) RenderEffect();
}

// ---- Toe nails -------------------------------------------------------------------------------

bool ZELMinigameToeNails::SetupUI()
{
    if (!ZELMinigameFillMask::SetupUI()) return false;
    ui::UIWidget* foot = RequireWidget("customer_foot");
    if (!foot) return false;
    // Without a customer, or without a foot picture for this one, the widget keeps the image it
    // came with.
    const ZELMinigameActorInfo* actor =
        customer_ ? ZELMinigameActorData::Get().Find(customer_->GetInfo().Name.GetName()) : nullptr;
    if (actor && !actor->footImg.empty()) {
        // The picture is set for the over and click states too, so the foot does not change back
        // when the pointer touches it.
        for (int32_t state : {ui::UIWidget::kStateOff, ui::UIWidget::kStateOver, ui::UIWidget::kStateClick}) {
            foot->SetImage(state, actor->footImg);
        }
    }
    SetCursor(0);
    return true;
}

void ZELMinigameToeNails::Render(const math::Vec2& position, const math::Vec2& size)
{
    // The cursor is drawn after the painting so that it stays on top.
    ZELMinigameFillMask::Render(position, size);
    RenderCursor();
}
