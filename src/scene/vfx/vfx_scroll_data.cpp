/*
 * Turns a scroll position into moving corners for a row of pictures and draws each picture as a
 * textured mesh with its mirror below. The strip owns its entries and passes them its position in
 * Tick; each entry derives its side and target corners from it, then glides its current corners
 * towards those targets. Drawing and hit tests read what the entries last stored: the side decides
 * draw order and selection, the corners the shape. A changed scroll value therefore shows only
 * after the next Tick. Geometry stays in screen fractions until the mesh is built, and clipping
 * then works in pixels.
 */
#include "scene/vfx/vfx_scroll_data.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"

namespace vfx {

namespace {

constexpr float kScrollStripSpacingPixels = 200.0f;
constexpr float kScrollStripEntryPixels = 512.0f;
constexpr float kScrollStripReflectionGapPixels = 10.0f;
// A continuous strip selects the next entry once the position is this close below it.
constexpr float kScrollStripSelectLead = 0.33f;

// Whole entries of a scroll position; positions far outside any strip count as 0.
int32_t ScrollStripWhole(float value)
{
    // The range test comes before the cast because converting a float that does not fit an int32_t
    // is undefined. NaN fails the comparison too and gives 0.
    return std::fabs(value) < 1.0e6f ? static_cast<int32_t>(value) : 0;
}

// The offset is subtracted before scaling, so it is in the strip's own unscaled units.
math::Vec2 ScrollStripMap(const math::Vec2& point, const math::Vec2& offset, float scale)
{
    return {(point.x - offset.x) * scale, (point.y - offset.y) * scale};
}

// The 10 x 4 vertices over a quad given by its corners in entry order; rows run from the
// first corner's edge towards the second's.
void ScrollStripBuildMesh(const math::Vec2 (&quad)[4], const math::Vec2& offset, float scale, const math::Vec2& uvA,
                          const math::Vec2& uvB, bool shaded, Vertex2D* out)
{
    const auto width = static_cast<float>(gfx::GetScreenWidth());
    const auto height = static_cast<float>(gfx::GetScreenHeight());
    int32_t pixelX = 0, pixelY = 0;
    gfx::GetPixelOffsets(pixelX, pixelY);
    // With rhw fixed at 1 the texture is interpolated linearly on screen, so a tapered quad drawn
    // as two triangles would show a kink along its diagonal. Splitting it into small cells keeps
    // that distortion small.
    constexpr int32_t rows = VFXScrollImageEntry::kRows;
    constexpr int32_t columns = VFXScrollImageEntry::kColumns;
    for (int32_t i = 0; i < rows; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rows - 1);
        const math::Vec2 left = quad[0] + (quad[1] - quad[0]) * t;
        const math::Vec2 right = quad[3] + (quad[2] - quad[3]) * t;
        num::ColorARGB colour = 0xFFFFFFFFu;
        if (shaded) {
            // The grey falls from 10/20 = 0.5 in row 0 to 1/20 = 0.05 in row 9, so no row becomes
            // fully black.
            const float g = static_cast<float>(rows - i) / 20.0f;
            colour = num::MakeColorARGB(g, g, g, 1.0f);
        }
        for (int32_t j = 0; j < columns; ++j) {
            const float r = static_cast<float>(j) / static_cast<float>(columns - 1);
            const math::Vec2 p = ScrollStripMap(left + (right - left) * r, offset, scale);
            Vertex2D& v = out[i * columns + j];
            v.x = p.x * width + static_cast<float>(pixelX);
            v.y = p.y * height + static_cast<float>(pixelY);
            v.z = 0.0f;
            v.rhw = 1.0f;
            v.color = colour;
            v.u = uvA.x + (uvB.x - uvA.x) * r;
            // The texture follows the corner order, not the screen: quad[0] gets the top of the
            // picture wherever it lies. This is how the mirror comes out upside down without
            // swapped texture coordinates.
            v.v = uvA.y + (uvB.y - uvA.y) * t;
        }
    }
}

// Fills exactly kIndexCount entries: 3 x 9 cells of 6 indices, 162 in all.
void ScrollStripBuildIndices(uint16_t* out)
{
    int32_t n = 0;
    for (int32_t c = 0; c < VFXScrollImageEntry::kColumns - 1; ++c) {
        for (int32_t k = 0; k < VFXScrollImageEntry::kRows - 1; ++k) {
            const auto l = static_cast<uint16_t>(c + VFXScrollImageEntry::kColumns * k);
            // The literals 4 and 5 mean one row down, and one row down plus one column, so they
            // hold only while kColumns is 4. The first cell gives the triangles 0, 5, 4 and 0, 1,
            // 5.
            const uint16_t triangles[6] = {l, static_cast<uint16_t>(l + 5), static_cast<uint16_t>(l + 4),
                                           l, static_cast<uint16_t>(l + 1), static_cast<uint16_t>(l + 5)};
            for (uint16_t index : triangles) out[n++] = index;
        }
    }
}

// Starting from a copy of the first vertex keeps its z and rhw, which are the same for the whole
// mesh.
Vertex2D ScrollStripLerp(const Vertex2D& a, const Vertex2D& b, float t)
{
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    Vertex2D out = a;
    out.x = mix(a.x, b.x);
    out.y = mix(a.y, b.y);
    out.u = mix(a.u, b.u);
    out.v = mix(a.v, b.v);
    uint32_t colour = 0;
    // Each colour byte is blended separately so that no channel carries into its neighbour. Adding
    // 0.5 rounds to nearest: from 10 to 20 at t = 0.25 gives 12.5, stored as 13.
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float channel =
            mix(static_cast<float>((a.color >> shift) & 0xFFu), static_cast<float>((b.color >> shift) & 0xFFu));
        colour |= static_cast<uint32_t>(std::clamp(channel + 0.5f, 0.0f, 255.0f)) << shift;
    }
    out.color = colour;
    return out;
}

// Cuts a convex polygon at an axis-aligned line (axis 0 x, 1 y), keeping the side below the
// limit when below is set, else the side above. Returns the new corner count.
int32_t ScrollStripCutPolygon(const Vertex2D* in, int32_t count, int32_t axis, float limit, bool below, Vertex2D* out)
{
    // Signed so that the kept side is positive for either direction; a corner exactly on the limit
    // counts as kept.
    auto distance = [&](const Vertex2D& v) {
        const float d = (axis == 0 ? v.x : v.y) - limit;
        return below ? -d : d;
    };
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Vertex2D& a = in[i];
        const Vertex2D& b = in[(i + 1) % count];
        const float da = distance(a);
        const float db = distance(b);
        if (da >= 0.0f) out[n++] = a;
        // An edge that changes sides adds its crossing point. The signs differ here, so da - db
        // cannot be zero. Keeping the side above 100, an edge from x = 90 to 130 has da = -10 and
        // db = 30, so t = 0.25 and the new corner lies at 100.
        if ((da >= 0.0f) != (db >= 0.0f)) out[n++] = ScrollStripLerp(a, b, da / (da - db));
    }
    return n;
}

// The indexed triangles cut to the pixel rectangle, as a plain triangle list; returns the
// vertex count. A triangle cut by four lines keeps at most 7 corners: 5 triangles.
int32_t ScrollStripClipMesh(const Vertex2D* mesh, const uint16_t* indices, int32_t indexCount,
                            const math::Vec2& minPixel, const math::Vec2& maxPixel, Vertex2D* out)
{
    int32_t written = 0;
    for (int32_t t = 0; t + 2 < indexCount; t += 3) {
        Vertex2D a[8] = {mesh[indices[t]], mesh[indices[t + 1]], mesh[indices[t + 2]]};
        Vertex2D b[8];
        // The four cuts pass the polygon back and forth between the two buffers, since a cut
        // cannot write over its own input. The even number of cuts leaves the result in a, which
        // the fan below reads. A polygon cut away completely passes through the remaining cuts
        // with a count of 0.
        int32_t n = ScrollStripCutPolygon(a, 3, 0, minPixel.x, false, b);
        n = ScrollStripCutPolygon(b, n, 0, maxPixel.x, true, a);
        n = ScrollStripCutPolygon(a, n, 1, minPixel.y, false, b);
        n = ScrollStripCutPolygon(b, n, 1, maxPixel.y, true, a);
        // A convex polygon splits into a fan around its first corner; fewer than 3 corners write
        // nothing. For the 54 triangles of one entry mesh, the output is bounded by 54 x 5 x 3 =
        // 810 vertices.
        for (int32_t k = 1; k + 1 < n; ++k) {
            out[written++] = a[0];
            out[written++] = a[k];
            out[written++] = a[k + 1];
        }
    }
    return written;
}

}  // namespace

// ---- Entry ----------------------------------------------------------------------------------

VFXScrollEntry::VFXScrollEntry(VFXScrollData* owner)
    : strip(owner), reflectionGap(0.0f, kScrollStripReflectionGapPixels * gfx::GetInvScreenHeight())
{
}

VFXScrollEntry::~VFXScrollEntry() = default;

void VFXScrollEntry::SetIndex(int32_t value)
{
    index = value;
    UpdateTargets();
}

void VFXScrollEntry::SetScroll(float position)
{
    scroll = position;
    UpdateTargets();
}

void VFXScrollEntry::UpdateTargets()
{
    if (!strip) return;
    // Truncation toward zero, as the position is never below 0 in use.
    int32_t a = ScrollStripWhole(scroll);
    float frac = 0.0f;
    if (strip->continuous) {
        // Adding the lead hands the selection over early. At scroll 1.6 the sum is 1.93, so entry
        // 1 stays selected with frac 0.6; at 1.7 it is 2.03, so entry 2 is selected with frac
        // -0.3. The whole row shifts by frac spacings, so each centre stays continuous across the
        // handover.
        a = ScrollStripWhole(scroll + kScrollStripSelectLead);
        frac = scroll - static_cast<float>(a);
    }
    // Negative for entries with a higher index than the selected one, which places them to the
    // left.
    const float delta = static_cast<float>(a - index);
    const math::Vec2 centre = strip->stripMin + (strip->stripMax - strip->stripMin) * 0.5f +
                              math::Vec2(strip->spacing * frac, 0.0f);
    const float w = strip->entrySize.x;
    const float h = strip->entrySize.y;
    const float sw = strip->sideScale.x * w;
    const float sh = strip->sideScale.y * h;
    // Inset that centres the short edge of a side picture vertically: a quarter of the height at
    // the default scale of 0.5.
    const float m = (h - sh) * 0.5f;
    if (a == index) {
        side = SIDE_SELECTED;
        const math::Vec2 t = centre - math::Vec2(w, h) * 0.5f;
        targets[0] = t;
        targets[1] = t + math::Vec2(0.0f, h);
        targets[2] = t + math::Vec2(w, h);
        targets[3] = t + math::Vec2(w, 0.0f);
    } else if (delta < 0.0f) {
        side = SIDE_AFTER;
        // The outer left edge has full height and the inner right edge is shortened. With the
        // default sizes, the first entry after the selected one spans 456 to 200 pixels left of
        // the centre, partly behind the selected picture.
        const math::Vec2 p = centre - math::Vec2(w * 0.5f, h * 0.5f) + math::Vec2(strip->spacing * delta, 0.0f);
        targets[0] = p;
        targets[1] = p + math::Vec2(0.0f, h);
        targets[2] = p + math::Vec2(sw, sh + m);
        targets[3] = p + math::Vec2(sw, m);
    } else {
        side = SIDE_BEFORE;
        // Measured from the centre rather than from the selected picture's left edge, with the
        // short edge now on the left. With the default sizes, the first entry spans 200 to 456
        // pixels right of the centre, mirroring the other side. That symmetry depends on
        // sideScale.x being 0.5.
        const math::Vec2 q = centre - math::Vec2(0.0f, h * 0.5f) + math::Vec2(strip->spacing * delta, 0.0f);
        targets[0] = q + math::Vec2(0.0f, m);
        targets[1] = q + math::Vec2(0.0f, sh + m);
        targets[2] = q + math::Vec2(sw, h);
        targets[3] = q + math::Vec2(sw, 0.0f);
    }
}

void VFXScrollEntry::Tick(float dt)
{
    if (!strip) return;
    const float step = strip->cornerSpeed * dt;
    for (int32_t n = 0; n < 4; ++n) {
        const math::Vec2 d = targets[n] - corners[n];
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Snapping within one step prevents overshoot. The test for zero length covers a dt of 0,
        // where the step is also 0 and the division below would otherwise be 0 / 0.
        if (length < step || length <= 0.0f) {
            corners[n] = targets[n];
        } else {
            // Every corner covers the same distance per tick, so those with a shorter way arrive
            // first and the shape bends while it moves. With dt 0.02 the step is 0.1, and a corner
            // 0.4 away covers a quarter of its way.
            corners[n] = corners[n] + d * (step / length);
        }
    }
}

bool VFXScrollEntry::Contains(const math::Vec2& point) const
{
    // The tapered shape is tested as a box around its taller edge, so points just above or below
    // the slanted sides also hit.
    const float top = std::min(corners[0].y, corners[3].y);
    const float bottom = std::max(corners[1].y, corners[2].y);
    return point.x >= targets[0].x && point.x <= targets[2].x && point.y >= top && point.y <= bottom;
}

void VFXScrollEntry::GetReflection(math::Vec2 (&out)[4]) const
{
    // The mirror hangs from the bottom corners, and its corners 0 and 3 end up lowest. With a left
    // edge from y 0.2 to 0.6 and a gap of 0.01, out[1] is at 0.61 and out[0] at 1.01.
    out[1] = corners[1] + reflectionGap;
    out[2] = corners[2] + reflectionGap;
    out[0] = out[1] + math::Vec2(0.0f, corners[1].y - corners[0].y);
    out[3] = out[2] + math::Vec2(0.0f, corners[2].y - corners[3].y);
}

void VFXScrollEntry::Render(const math::Vec2& offset, float scale)
{
    num::ColorARGB colour = 0xFFFFFFFFu;
    if (side == SIDE_AFTER) colour = 0xFFFF0000u;
    if (side == SIDE_BEFORE) colour = 0xFF00FF00u;
    dd::Manager& manager = dd::Manager::GetInstance();
    auto outline = [&](const math::Vec2 (&quad)[4], num::ColorARGB lineColour) {
        for (int32_t n = 0; n < 4; ++n) {
            manager.AddLine2D(ScrollStripMap(quad[n], offset, scale), ScrollStripMap(quad[(n + 1) % 4], offset, scale),
                              lineColour);
        }
    };
    outline(corners, colour);
    math::Vec2 mirror[4];
    GetReflection(mirror);
    outline(mirror, num::ColorWithAlpha(colour, 0x32));
}

// ---- Image entry ----------------------------------------------------------------------------

VFXScrollImageEntry::VFXScrollImageEntry(VFXScrollData* owner, const std::string& pictureName)
    : VFXScrollEntry(owner), name(pictureName)
{
    sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

VFXScrollImageEntry::~VFXScrollImageEntry() = default;

bool VFXScrollImageEntry::HasImage() const
{
    return sprite.HasImage();
}

void VFXScrollImageEntry::BindTexture()
{
    sprite.BindTexture(0);
}

void VFXScrollImageEntry::Tick(float dt)
{
    VFXScrollEntry::Tick(dt);
    sprite.Load(dt);
}

void VFXScrollImageEntry::Render(const math::Vec2& offset, float scale)
{
    auto inside = [](const math::Vec2& p) { return p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f; };
    bool visible = false;
    for (const math::Vec2& corner : corners) visible = visible || inside(ScrollStripMap(corner, offset, scale));
    if (!visible) {
        // Wider than the screen: its left edge left of it and its right edge right of it.
        visible = ScrollStripMap(corners[0], offset, scale).x < 0.0f && ScrollStripMap(corners[2], offset, scale).x > 0.0f;
    }
    if (!visible || !HasImage()) return;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;

    // The texture rectangle comes from the sprite even where a subclass overrides HasImage or
    // BindTexture.
    math::Vec2 uvA, uvB;
    sprite.GetUV(uvA, uvB);
    Vertex2D mesh[kVertexCount];
    uint16_t indices[kIndexCount];
    ScrollStripBuildIndices(indices);
    BindTexture();
    const bool clipped = strip && strip->clip;
    math::Vec2 minPixel, maxPixel;
    if (clipped) {
        const float width = static_cast<float>(gfx::GetScreenWidth());
        const float height = static_cast<float>(gfx::GetScreenHeight());
        int32_t pixelX = 0, pixelY = 0;
        gfx::GetPixelOffsets(pixelX, pixelY);
        // The strip rectangle goes through the same mapping and pixel offset as the mesh vertices,
        // so that both are compared in the same pixel space.
        const math::Vec2 low = ScrollStripMap(strip->stripMin, offset, scale);
        const math::Vec2 high = ScrollStripMap(strip->stripMax, offset, scale);
        minPixel = {low.x * width + static_cast<float>(pixelX), low.y * height + static_cast<float>(pixelY)};
        maxPixel = {high.x * width + static_cast<float>(pixelX), high.y * height + static_cast<float>(pixelY)};
    }
    // Draws whatever the mesh holds at the time of the call. It is used twice, and the mesh is
    // rebuilt for the mirror in between, while the indices and the bound texture serve both.
    auto draw = [&] {
        if (!clipped) {
            graphics->DrawIndexVertex2D(mesh, kVertexCount, indices, kIndexCount, gfx::PRIM_TRIANGLELIST);
            return;
        }
        Vertex2D* out = gfx::GetScratchVertices();
        const int32_t count = ScrollStripClipMesh(mesh, indices, kIndexCount, minPixel, maxPixel, out);
        if (count <= 0) return;
        uint16_t* order = gfx::GetScratchIndices();
        // The clipped triangles share no vertices, so the indices simply count up; at most 810 of
        // them fit easily into 16 bits.
        for (int32_t i = 0; i < count; ++i) order[i] = static_cast<uint16_t>(i);
        graphics->DrawIndexVertex2D(out, static_cast<uint32_t>(count), order, static_cast<uint32_t>(count),
                                    gfx::PRIM_TRIANGLELIST);
    };
    ScrollStripBuildMesh(corners, offset, scale, uvA, uvB, false, mesh);
    draw();

    math::Vec2 mirror[4];
    GetReflection(mirror);
    ScrollStripBuildMesh(mirror, offset, scale, uvA, uvB, true, mesh);
    draw();
}

// ---- Strip ----------------------------------------------------------------------------------

VFXScrollData::VFXScrollData()
    : spacing(kScrollStripSpacingPixels * gfx::GetInvScreenWidth()),
      entrySize(kScrollStripEntryPixels * gfx::GetInvScreenWidth(), kScrollStripEntryPixels * gfx::GetInvScreenHeight())
{
}

VFXScrollData::~VFXScrollData() = default;

// Position and target keep their values, while the indices of entries added later start again from
// 0.
void VFXScrollData::Clear()
{
    entries_.clear();
}

void VFXScrollData::AddEntry(VFXScrollEntry* entry)
{
    if (!entry) {
        LOG_MSG(MSG_ERROR) << "A scroll strip was given no entry";
        return;
    }
    // The strip must be set before the index, because UpdateTargets returns at once without one.
    // The count is read before the append, so each index equals the entry's place in the list,
    // which HitSelected relies on when it looks up the selected entry.
    entry->strip = this;
    entry->SetIndex(GetEntryCount());
    entries_.emplace_back(entry);
}

void VFXScrollData::AddImage(const std::string& pictureName)
{
    AddEntry(new VFXScrollImageEntry(this, pictureName));
}

VFXScrollEntry* VFXScrollData::GetEntry(int32_t at) const
{
    return at >= 0 && at < GetEntryCount() ? entries_[static_cast<size_t>(at)].get() : nullptr;
}

void VFXScrollData::SetScroll(float value, bool immediate)
{
    if (immediate) {
        position = value;
        target = value;
    } else {
        // A request for 1.2 sets the target to 2, or to 1.2 when continuous. The value is not
        // limited to the existing entries; a position past the last one leaves none selected.
        target = continuous ? value : std::ceil(value);
    }
}

// During a longer scroll this gives the entry being passed at the moment, not the one at the
// target.
int32_t VFXScrollData::GetSelectedIndex() const
{
    for (const auto& entry : entries_) {
        if (entry->side == VFXScrollEntry::SIDE_SELECTED) return entry->index;
    }
    return -1;
}

int32_t VFXScrollData::HitSelected(const math::Vec2& point) const
{
    const int32_t selected = GetSelectedIndex();
    // The selected entry is asked first because it is drawn on top and overlaps its neighbours.
    // Without a selection the index is -1, GetEntry gives null and the search falls through to
    // list order.
    if (const VFXScrollEntry* entry = GetEntry(selected); entry && entry->Contains(point)) return selected;
    for (const auto& entry : entries_) {
        if (entry->Contains(point)) return entry->index;
    }
    return -1;
}

void VFXScrollData::Tick(float dt)
{
    const float step = scrollSpeed * dt;
    // Snapping to the target keeps the position from swinging around it. At 5 entries per second
    // and dt 0.1 the step is 0.5, so going from 0 to 2 takes 4 ticks.
    if (std::fabs(target - position) < step) {
        position = target;
    } else {
        position += target > position ? step : -step;
    }
    for (const auto& entry : entries_) {
        // The new position goes in before the entry's own Tick, so the corners glide towards this
        // tick's targets and not the previous ones.
        entry->SetScroll(position);
        entry->Tick(dt);
    }
}

void VFXScrollData::Render(const math::Vec2& offset, float scale)
{
    // All mesh vertices have z 0, so the draw order decides what covers what. Side pictures are
    // 256 pixels wide at a spacing of 200 by default and overlap by 56, so each side is drawn from
    // the outside in and the nearer picture covers the farther one.
    for (const auto& entry : entries_) {
        if (entry->side == VFXScrollEntry::SIDE_BEFORE) entry->Render(offset, scale);
    }
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if ((*it)->side == VFXScrollEntry::SIDE_AFTER) (*it)->Render(offset, scale);
    }
    for (const auto& entry : entries_) {
        if (entry->side == VFXScrollEntry::SIDE_SELECTED) entry->Render(offset, scale);
    }
}

}  // namespace vfx
