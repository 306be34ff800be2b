/*
 * Plays one decoded vertex animation at a position, scale and rotation, and draws its parts as
 * textured triangle lists. SetAnimation obtains a counted reference to shared data from the cache
 * and builds one part per object. Update moves the time and sorts the parts by the current frame's
 * draw order. Render turns that time into a frame and a fraction, blends the vertices and draws
 * the parts in that order. Parts and attach nodes point into the shared data, so they must not be
 * used after the reference is released. Attach positions and drawn bounds are only as recent as
 * the latest Render.
 */
#include "scene/bones/vanim_instance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "text/font.h"
#include "text/font_manager.h"

namespace bones {

namespace {

bool VAnimInstIsNode(const VAnimObject& object)
{
    // Built on the first call and then reused, because Render makes this test for each part.
    static const num::HashedName node(VAnimInstance::kAttachNodeType);
    return object.type == node;
}

// The frames of one object shown at the animation's frame f.
struct VAnimInstFrames {
    int32_t current = 0;
    int32_t next = 0;
    float fraction = 0.0f;
};

// The object needs at least one frame, otherwise current becomes -1. With 10 frames, frame 3 gives
// 3 and 4; frame 9 gives 9 and 0 when looping, 9 and 9 when not; frame 12 gives 9 and 9 with
// fraction 0.
VAnimInstFrames VAnimInstPickFrames(const VAnimObject& object, int32_t frame, float fraction, bool loop)
{
    // At the end of a non-looping animation, and for objects with fewer frames than the
    // animation, the object's last frame is shown.
    VAnimInstFrames pick{frame, frame, fraction};
    if (pick.current > object.frameCount - 1) {
        pick.current = object.frameCount - 1;
        pick.fraction = 0.0f;
    }
    pick.next = pick.current;
    if (object.frameCount > pick.current + 1) {
        pick.next = pick.current + 1;
    } else if (loop && pick.current == frame) {
        pick.next = 0;
    }
    return pick;
}

} // namespace

// Alpha is the top byte, mapped to 0..1: 0x80FFFFFF gives 128 / 255, about 0.502.
float ColorToAlpha(num::ColorARGB colour) { return static_cast<float>(colour >> 24) / 255.0f; }

VAnimInstance::VAnimInstance() = default;

VAnimInstance::~VAnimInstance() { ReleaseData(); }

// The assignment releases the current data first, so this relies on data starting out null.
VAnimInstance::VAnimInstance(VAnimInstance&& other) noexcept { *this = std::move(other); }

VAnimInstance& VAnimInstance::operator=(VAnimInstance&& other) noexcept
{
    if (this == &other) return *this;
    ReleaseData();
    data = other.data;
    other.data = nullptr;  // the reference moves with the data
    // Each part is a separate heap object and its object pointer leads into the shared data, so
    // neither address changes when the vector moves.
    parts = std::move(other.parts);
    other.parts.clear();
    attachNodes = std::move(other.attachNodes);
    other.attachNodes.clear();
    animationName = std::move(other.animationName);
    position = other.position;
    scale = other.scale;
    time = other.time;
    lastStep = other.lastStep;
    speed = other.speed;
    additive = other.additive;
    flipped = other.flipped;
    loop = other.loop;
    interpolate = other.interpolate;
    boundsMin = other.boundsMin;
    boundsMax = other.boundsMax;
    drawnBoundsMin = other.drawnBoundsMin;
    drawnBoundsMax = other.drawnBoundsMax;
    loopCount = other.loopCount;
    rotation = other.rotation;
    rotationCos = other.rotationCos;
    rotationSin = other.rotationSin;
    textureSuffix = std::move(other.textureSuffix);
    missingImages = other.missingImages;
    return *this;
}

// Gives up this instance's reference. Data still owned by the cache is left alone even at count 0;
// only orphaned data is deleted here, by its last holder. The check for a count above 0 keeps the
// unsigned counter from wrapping to 65535. Parts and attach nodes are not cleared, so the caller
// must drop or replace them.
void VAnimInstance::ReleaseData()
{
    if (data && data->refCount > 0) --data->refCount;
    if (data && data->orphaned && data->refCount == 0) delete data;
    data = nullptr;
}

// Restarts at time 0 with fresh parts, so colours, overrides and other per-part settings do not
// carry over. An empty name just unloads. The name is kept even when no data is found, and the
// result is then false.
bool VAnimInstance::SetAnimation(const std::string& name)
{
    animationName = name;
    ReleaseData();
    if (!name.empty()) data = VAnimCache::Instance().Get(name);
    time = 0.0f;
    loopCount = 0;
    parts.clear();
    attachNodes.clear();
    if (data) {
        parts.reserve(data->objects.size());
        for (const VAnimObject& object : data->objects) {
            auto part = std::make_unique<PartData>();
            // Points into the data's own object array, which must therefore not be resized while
            // an instance holds it.
            part->object = &object;
            parts.push_back(std::move(part));
            // A node without vertices has no place to give.
            if (VAnimInstIsNode(object) && object.frameCount > 0 && object.vertexCount > 0) {
                attachNodes.push_back(AttachNode{&object, {0.0f, 0.0f}, false});
            }
        }
        UpdateBounds();
        MarkAdditiveParts();
    }
    // A zero step leaves the time at 0 but loads the sort values of frame 0 and orders the parts,
    // so Render can follow directly.
    Update(0.0f);
    return data != nullptr;
}

float VAnimInstance::GetDuration() const
{
    return data ? static_cast<float>(data->frameCount) * data->frameTime : 0.0f;
}

// Returns false when there is no data or when this step left the range 0..duration, even if the
// time then wrapped. A time exactly equal to the duration still counts as inside.
bool VAnimInstance::Update(float dt)
{
    if (!data) {
        time = 0.0f;
        return false;
    }
    lastStep = speed * dt;
    time += lastStep;
    const float duration = GetDuration();
    bool inside = time >= 0.0f && time <= duration;
    if (!inside) {
        if (loop) {
            // Once, not modulo; a negative time does not wrap backwards.
            if (time >= duration) time -= duration;
            ++loopCount;
        }
        // Also catches what a single wrap leaves over: with a duration of 1.0, a looping time of
        // 2.5 becomes 1.5 and is then held at 1.0.
        time = std::clamp(time, 0.0f, duration);
    }
    if (data->frameTime > 0.0f) {
        const double frame = std::trunc(static_cast<double>(time) / static_cast<double>(data->frameTime));
        const int32_t f = frame >= 0.0 && frame < 2e9 ? static_cast<int32_t>(frame) : 0;
        for (auto& part : parts) {
            // An object with fewer frames than f keeps the sort value it had last.
            if (part->object->frameCount > f) part->sort = part->object->frames[static_cast<size_t>(f)].sort;
        }
    }
    // Lowest value first, which is the order Render draws in. std::sort is not stable, so parts
    // with equal values have no guaranteed order among themselves.
    std::sort(parts.begin(), parts.end(),
              [](const std::unique_ptr<PartData>& a, const std::unique_ptr<PartData>& b) { return a->sort < b->sort; });
    return inside;
}

// Held to the last frame because a time equal to the duration divides out to frameCount, one past
// the end. Render does not use this; it limits the frame for each object separately.
int32_t VAnimInstance::GetFrameIndex() const
{
    if (!data || data->frameTime <= 0.0f || data->frameCount < 1) return 0;
    const double frame = std::trunc(static_cast<double>(time) / static_cast<double>(data->frameTime));
    if (!(frame >= 0.0)) return 0;
    return static_cast<int32_t>(std::min(frame, static_cast<double>(data->frameCount - 1)));
}

// Caches the sine and cosine so that TransformPoint needs no trigonometry per vertex. Writing
// rotation directly would leave them stale.
void VAnimInstance::SetRotation(float degrees)
{
    rotation = degrees;
    const float radians = degrees * 0.01745f;
    rotationCos = std::cos(radians);
    rotationSin = std::sin(radians);
}

// Takes a point in normalised screen units with the content scale applied, and divides that scale
// out first. One unit of x is the screen width and one of y the height, so the sine terms carry
// the aspect ratio; without it a rotated mesh would shear on a screen that is not square. Rotation
// comes before scale, then x is negated unless flipped is set, and the position is added last.
void VAnimInstance::TransformPoint(math::Vec2& p) const
{
    const math::Vec2& c = GetContentScale();
    const float x = p.x / c.x;
    const float y = p.y / c.y;
    float tx = rotationCos * x - rotationSin * y * gfx::GetHeightOverWidth();
    float ty = rotationSin * x * gfx::GetWidthOverHeight() + rotationCos * y;
    tx *= scale.x;
    ty *= scale.y;
    if (!flipped) tx = -tx;
    p = {tx + position.x, ty + position.y};
}

void VAnimInstance::UpdateBounds()
{
    // Attach nodes are not drawn, so they do not widen the bounds.
    bool first = true;
    for (const auto& part : parts) {
        if (VAnimInstIsNode(*part->object)) continue;
        math::Vec2 lo, hi;
        part->object->GetScreenBounds(lo, hi);
        if (first) {
            boundsMin = lo;
            boundsMax = hi;
            first = false;
            continue;
        }
        boundsMin = {std::min(boundsMin.x, lo.x), std::min(boundsMin.y, lo.y)};
        boundsMax = {std::max(boundsMax.x, hi.x), std::max(boundsMax.y, hi.y)};
    }
}

// Recomputed on each call because the result depends on the current screen size and content scale.
// Position, rotation and scale are not included.
void VAnimInstance::GetBounds(math::Vec2& outMin, math::Vec2& outMax)
{
    UpdateBounds();
    outMin = boundsMin;
    outMax = boundsMax;
}

void VAnimInstance::GetDrawnBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    outMin = drawnBoundsMin;
    outMax = drawnBoundsMax;
}

// Matches by name hash alone. The returned pointer survives the sorting in Update but not the next
// SetAnimation, which destroys the parts.
VAnimInstance::PartData* VAnimInstance::FindPart(const num::HashedName& name) const
{
    if (!data) return nullptr;
    for (const auto& part : parts) {
        if (part->object->name.GetHash() == name.GetHash()) return part.get();
    }
    return nullptr;
}

const VAnimInstance::AttachNode* VAnimInstance::FindAttachNode(const num::HashedName& name) const
{
    for (const AttachNode& node : attachNodes) {
        if (node.object->name == name) return &node;
    }
    return nullptr;
}

// Tests the boxes stored by Render, so the point must be in the same space: normalised units after
// offset and zoom, divided by the content scale. Points on an edge count as inside.
VAnimInstance::PartData* VAnimInstance::PartAtPoint(const math::Vec2& point) const
{
    if (!data) return nullptr;
    for (const auto& part : parts) {
        const float* b = part->drawnBounds;
        if (point.x >= b[0] && point.y >= b[1] && point.x <= b[2] && point.y <= b[3]) return part.get();
    }
    return nullptr;
}

void VAnimInstance::MarkAdditiveParts()
{
    for (auto& part : parts) {
        const std::string& name = part->object->name.GetName();
        if (!name.empty()) part->additive = name[0] == '_';
    }
}

// Replaces any colour set on a single part, and lasts only until SetAnimation creates new parts.
void VAnimInstance::SetPartColor(num::ColorARGB colour)
{
    for (auto& part : parts) part->colour = colour;
}

void VAnimInstance::LoadTextures()
{
    for (auto& part : parts) part->sprite.Reload();
}

void VAnimInstance::Render(const math::Vec2& offset, float zoom)
{
    if (!data) return;
    missingImages = 0;
    // Starts inverted so that the first drawn part sets both corners. If nothing is drawn, min
    // stays greater than max.
    drawnBoundsMin = {1e11f, 1e11f};
    drawnBoundsMax = {-1e11f, -1e11f};
    if (data->frameTime <= 0.0f) return;
    Graphics* graphics = Graphics::GetInstance();

    const double frameValue = std::trunc(static_cast<double>(time) / static_cast<double>(data->frameTime));
    const int32_t frame = frameValue >= 0.0 && frameValue < 2e9 ? static_cast<int32_t>(frameValue) : 0;
    // The share of the way to the next frame: a time of 0.35 with a frame time of 0.1 gives frame
    // 3 and a fraction of about 0.5.
    const float fraction = (time - static_cast<float>(frame) * data->frameTime) / data->frameTime;
    PlaceAttachNodes(frame, fraction);
    const math::Vec2& c = GetContentScale();
    const auto screenW = static_cast<float>(gfx::GetScreenWidth());
    const auto screenH = static_cast<float>(gfx::GetScreenHeight());
    // From tenths of a pixel to normalised units: x = 500 is 50 pixels, or 0.05 on a screen 1000
    // wide at content scale 1. TransformPoint takes the factor c out again.
    const float pixelsX = c.x * gfx::GetInvScreenWidth() * 0.1f;
    const float pixelsY = c.y * gfx::GetInvScreenHeight() * 0.1f;
    int32_t pixelOffsetX = 0, pixelOffsetY = 0;
    gfx::GetPixelOffsets(pixelOffsetX, pixelOffsetY);
    // Both arrays are refilled for each part, so a part has to be drawn before the next one is
    // built.
    Vertex2D* vertices = gfx::GetScratchVertices();
    uint16_t* indices = gfx::GetScratchIndices();

    for (auto& partPtr : parts) {
        PartData& part = *partPtr;
        const VAnimObject& object = *part.object;
        part.drawn = false;
        if (VAnimInstIsNode(object)) continue;
        // Keeps the writes into the scratch arrays below the draw limits; an object at or over a
        // limit is skipped whole.
        if (object.indexCount >= kMaxDrawIndices || object.vertexCount >= kMaxDrawVertices) continue;
        if (object.frameCount < 1 || object.vertexCount < 1 || object.indexCount < 1) continue;

        const VAnimInstFrames pick = VAnimInstPickFrames(object, frame, fraction, loop);
        const int32_t f = pick.current;
        const int32_t next = pick.next;
        const float frac = pick.fraction;
        const VAnimFrame& current = object.frames[static_cast<size_t>(f)];
        const VAnimFrame& following = object.frames[static_cast<size_t>(next)];
        if (!part.visible || !current.visible) continue;

        // Every part of every figure passes here each frame: each name is hashed once.
        const auto setUp = [&](const std::string& name, const num::HashedName& key) {
            // Recorded before loading, so a name without a picture is remembered as tried.
            part.currentImage = key;
            part.sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
            part.sprite.Load(0.0f);
        };
        const auto frameTextureName = [&] {
            // A part's own suffix replaces the instance's suffix; the two are not joined.
            return current.texture + (part.textureSuffix.empty() ? textureSuffix : part.textureSuffix);
        };
        if (!part.imageOverride.empty()) {
            const num::HashedName overrideName(part.imageOverride);
            if (overrideName != part.currentImage) {
                setUp(part.imageOverride, overrideName);
            } else if (part.sprite.HasImage()) {
                part.sprite.Load(lastStep);
            } else {
                // The override's picture is missing: the frame's own stands in.
                const std::string name = frameTextureName();
                setUp(name, num::HashedName(name));
            }
        } else {
            const std::string name = frameTextureName();
            const num::HashedName key(name);
            if (part.currentImage != key) {
                setUp(name, key);
            } else if (part.sprite.HasImage()) {
                part.sprite.Load(lastStep);
            }
            // else: tried before and not found; set up again only when the name changes.
        }
        if (!part.sprite.HasImage()) {
            ++missingImages;
            continue;
        }

        const auto indexCount = static_cast<size_t>(object.indexCount);
        std::copy(object.indices.begin(), object.indices.begin() + static_cast<std::ptrdiff_t>(indexCount), indices);
        math::Vec2 uvOffset{0.0f, 0.0f};
        math::Vec2 uvSize{1.0f, 1.0f};
        if (part.sprite.GetInstance()) {
            math::Vec2 uv1, uv2;
            part.sprite.GetUV(uv1, uv2);
            uvOffset = uv1;
            uvSize = {uv2.x - uv1.x, uv2.y - uv1.y};
        }
        // One negative v in the current frame moves the whole part down by the height of the
        // picture's rectangle. With a rectangle from 0.25 to 0.75, v = -1024 is -0.25 and ends at
        // -0.125 + 0.25 + 0.5 = 0.625.
        float vOffset = 0.0f;
        for (const VAnimVertex& vertex : current.vertices) {
            if (vertex.v < 0) {
                vOffset = uvSize.y;
                break;
            }
        }
        // UVs blend only towards a later frame, never across the wrap to frame 0.
        const bool blendUV = next > f;
        float lo[2] = {1e11f, 1e11f};
        float hi[2] = {-1e11f, -1e11f};
        const auto vertexCount = static_cast<size_t>(object.vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) {
            const VAnimVertex& a = current.vertices[i];
            math::Vec2 pos{static_cast<float>(a.x) * pixelsX, static_cast<float>(a.y) * pixelsY};
            float u = static_cast<float>(a.u) / 4096.0f;
            float v = static_cast<float>(a.v) / 4096.0f;
            if (interpolate) {
                // The same index is valid here because each frame holds exactly the object's
                // vertex count.
                const VAnimVertex& b = following.vertices[i];
                // Unlike the UVs, positions also blend from the last frame back to frame 0 when
                // looping.
                pos.x += (static_cast<float>(b.x) * pixelsX - pos.x) * frac;
                pos.y += (static_cast<float>(b.y) * pixelsY - pos.y) * frac;
                if (blendUV) {
                    u += (static_cast<float>(b.u) / 4096.0f - u) * frac;
                    v += (static_cast<float>(b.v) / 4096.0f - v) * frac;
                }
            }
            // Maps the mesh's 0..1 range into the picture's rectangle: u = 2048 is 0.5, which
            // lands at 0.5 in a rectangle from 0.25 to 0.75.
            u = u * uvSize.x + uvOffset.x;
            v = v * uvSize.y + uvOffset.y + vOffset;
            TransformPoint(pos);
            pos = {(pos.x - offset.x) * zoom, (pos.y - offset.y) * zoom};
            lo[0] = std::min(lo[0], pos.x);
            lo[1] = std::min(lo[1], pos.y);
            hi[0] = std::max(hi[0], pos.x);
            hi[1] = std::max(hi[1], pos.y);
            Vertex2D& out = vertices[i];
            out.x = screenW * pos.x + static_cast<float>(pixelOffsetX);
            out.y = screenH * pos.y + static_cast<float>(pixelOffsetY);
            out.z = 0.0f;
            out.rhw = 1.0f;
            out.color = part.colour;
            out.u = u;
            out.v = v;
        }

        const bool blend = additive || part.additive;
        if (graphics) {
            if (blend) graphics->SetAdditiveBlend(true);
            part.sprite.BindTexture(0);
            graphics->SetTextureWrap(0, true, true);
        }
        // The hook brackets the draw call after texture and blend are set, so Begin can change
        // that state. It runs even without a graphics object.
        if (part.renderHook) part.renderHook->Begin();
        if (graphics) {
            graphics->DrawIndexVertex2D(vertices, static_cast<uint32_t>(vertexCount), indices,
                                        static_cast<uint32_t>(indexCount), gfx::PRIM_TRIANGLELIST);
        }
        if (part.renderHook) part.renderHook->End();
        part.drawn = true;
        part.drawnBounds[0] = lo[0] / c.x;
        part.drawnBounds[1] = lo[1] / c.y;
        part.drawnBounds[2] = hi[0] / c.x;
        part.drawnBounds[3] = hi[1] / c.y;
        drawnBoundsMin = {std::min(drawnBoundsMin.x, part.drawnBounds[0]), std::min(drawnBoundsMin.y, part.drawnBounds[1])};
        drawnBoundsMax = {std::max(drawnBoundsMax.x, part.drawnBounds[2]), std::max(drawnBoundsMax.y, part.drawnBounds[3])};
        // Switched off again so that the next part does not inherit additive blending.
        if (graphics && blend) graphics->SetAdditiveBlend(false);
    }
}

// Puts each node at the average of its vertices: x values 100, 200, 200 and 100 give 150, or 15
// pixels. The frame's visible flag is not consulted. The caller's offset and zoom are not applied,
// so the result is in the same space as the instance's position.
void VAnimInstance::PlaceAttachNodes(int32_t frame, float fraction)
{
    const math::Vec2& c = GetContentScale();
    const float pixelsX = c.x * gfx::GetInvScreenWidth() * 0.1f;
    const float pixelsY = c.y * gfx::GetInvScreenHeight() * 0.1f;
    for (AttachNode& node : attachNodes) {
        const VAnimObject& object = *node.object;
        const VAnimInstFrames pick = VAnimInstPickFrames(object, frame, fraction, loop);
        const VAnimFrame& current = object.frames[static_cast<size_t>(pick.current)];
        const VAnimFrame& following = object.frames[static_cast<size_t>(pick.next)];
        // Guards the division by the count and the paired indexing below; a skipped node keeps its
        // earlier position.
        if (current.vertices.empty() || following.vertices.size() < current.vertices.size()) continue;
        math::Vec2 sum{0.0f, 0.0f};
        for (size_t i = 0; i < current.vertices.size(); ++i) {
            float x = static_cast<float>(current.vertices[i].x);
            float y = static_cast<float>(current.vertices[i].y);
            if (interpolate) {
                x += (static_cast<float>(following.vertices[i].x) - x) * pick.fraction;
                y += (static_cast<float>(following.vertices[i].y) - y) * pick.fraction;
            }
            sum = {sum.x + x, sum.y + y};
        }
        const auto count = static_cast<float>(current.vertices.size());
        math::Vec2 p{sum.x / count * pixelsX, sum.y / count * pixelsY};
        TransformPoint(p);
        node.position = p;
        node.placed = true;
    }
}

// Labels each object that has geometry, hidden ones and attach nodes included, at the vertex its
// first index names. Frames are not blended here, so a label can sit slightly off the drawn mesh.
// The box shows the bounds of the latest Render.
void VAnimInstance::DebugDraw(const math::Vec2& offset, float zoom) const
{
    if (!data) return;
    const int32_t frame = GetFrameIndex();
    const math::Vec2& c = GetContentScale();
    Font* font = FontManager::GetInstance().GetDefaultFont();
    for (const VAnimObject& object : data->objects) {
        if (object.frameCount < 1 || object.indexCount < 1) continue;
        const VAnimFrame& current = object.frames[static_cast<size_t>(std::min(frame, object.frameCount - 1))];
        const VAnimVertex& vertex = current.vertices[object.indices[0]];
        math::Vec2 pos{static_cast<float>(vertex.x) * 0.1f * c.x * gfx::GetInvScreenWidth(),
                       static_cast<float>(vertex.y) * 0.1f * c.y * gfx::GetInvScreenHeight()};
        TransformPoint(pos);
        pos = {(pos.x - offset.x) * zoom, (pos.y - offset.y) * zoom};
        if (font) {
            char line[64];
            // The longest float printed with %f takes 47 characters, so the text fits in 64.
            std::snprintf(line, sizeof(line), "\nL: %f", static_cast<double>(current.sort));
            font->DrawTextCentered(current.texture + line, pos, math::Vec2(0.2f, 0.05f), 0, 0xFFFFFFFFu);
        }
    }
    dd::Manager::GetInstance().AddBox2D(drawnBoundsMin, drawnBoundsMax, 0xFFFFFFFFu);
}

} // namespace bones
