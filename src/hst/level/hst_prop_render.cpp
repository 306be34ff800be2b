// How a prop is drawn and placed on screen: draw order, the use highlight, the painted
// rectangle that clicks and widgets go by, attach points, the access tile, bounce, glow and
// the effects it started.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/log.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "graphics/shader.h"
#include "hst/data/hst_config.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_debug.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_draw_layers.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_deco.h"
#include "hst/world/hst_tile.h"
#include "hst/world/hst_util.h"
#include "scene/bones/vanim_data.h"
#include "text/font_manager.h"

namespace hst {

namespace {

// Picture rectangles are measured on an 800 x 600 screen.
constexpr float kPropRefWidth = 800.0f;
constexpr float kPropRefHeight = 600.0f;
constexpr float kPropBounceTime = 0.25f;
// Largest change of the prop's y in a single UpdateBounce call.
constexpr float kPropBounceStep = 0.001f;
constexpr float kPropPi = 3.14159f;
// Strengths of the additive second pass in Render, as a share of full brightness: the peak of the
// pulse and the steady highlight.
constexpr float kPropPulseLevel = 0.2f;
constexpr float kPropHighlightLevel = 0.25f;
constexpr num::ColorARGB kPropGlowColour = 0xFFFFD7B9u;
constexpr float kPropGlowWidth = 0.008f;
// A table's bubble moves up this much while its single seat in front of it is taken.
constexpr float kPropTableBubbleRaise = 0.15f;
// Below this a bounds side counts as empty.
constexpr float kPropEmptyBounds = 0.001f;

// An attach point of a rectangle: its share of the width and of the height from the top left.
struct PropAttachPoint {
    int32_t hash;
    float across;
    float down;
};

constexpr PropAttachPoint kPropAttachPoints[] = {
    {static_cast<int32_t>(num::HashName("LEFTTOP")), 0.0f, 0.0f},
    {static_cast<int32_t>(num::HashName("TOP")), 0.5f, 0.0f},
    {static_cast<int32_t>(num::HashName("RIGHTTOP")), 1.0f, 0.0f},
    {static_cast<int32_t>(num::HashName("LEFT")), 0.0f, 0.5f},
    {static_cast<int32_t>(num::HashName("CENTER")), 0.5f, 0.5f},
    {static_cast<int32_t>(num::HashName("RIGHT")), 1.0f, 0.5f},
    {static_cast<int32_t>(num::HashName("LEFTBOTTOM")), 0.0f, 1.0f},
    {static_cast<int32_t>(num::HashName("BOTTOM")), 0.5f, 1.0f},
    {static_cast<int32_t>(num::HashName("RIGHTBOTTOM")), 1.0f, 1.0f},
};
// Stands in for a name the table doesn't have: the bottom right corner.
constexpr PropAttachPoint kPropAttachFallback = {0, 1.0f, 1.0f};

const PropAttachPoint* FindPropAttachPoint(int32_t hash)
{
    for (const PropAttachPoint& point : kPropAttachPoints) {
        if (point.hash == hash) return &point;
    }
    return nullptr;
}

// One tile step towards an AccessDir; false for a direction that is none of the four.
bool PropAccessStep(int32_t dir, int32_t& dx, int32_t& dy)
{
    // Rows grow downwards, so UP is a step of -1 in y. For an unknown direction both steps are
    // left at 0.
    static const int32_t kUp = num::HashedName("UP").GetHash();
    static const int32_t kDown = num::HashedName("DOWN").GetHash();
    static const int32_t kLeft = num::HashedName("LEFT").GetHash();
    static const int32_t kRight = num::HashedName("RIGHT").GetHash();
    dx = dy = 0;
    if (dir == kUp) dy = -1;
    else if (dir == kDown) dy = 1;
    else if (dir == kLeft) dx = -1;
    else if (dir == kRight) dx = 1;
    return dx != 0 || dy != 0;
}

uint32_t PropNextPowerOfTwo(float value)
{
    uint32_t side = 1;
    // Part pixels are rounded up and at least one is asked for: 130.4 needs 131 and gives 256,
    // while exactly 128 stays 128.
    const auto needed = static_cast<uint32_t>(std::max(std::ceil(value), 1.0f));
    while (side < needed) side <<= 1;
    return side;
}

// The animation's box as it is drawn: scaled, and mirrored unless flipped.
void PropPictureBox(bones::VAnimInstance& anim, math::Vec2& outMin, math::Vec2& outMax)
{
    math::Vec2 lo;
    math::Vec2 hi;
    anim.GetBounds(lo, hi);
    // Unflipped pictures are mirrored, which swaps the two sides; the min and max below put them
    // in order again. At scale 1 a box from -0.1 to 0.3 becomes -0.3 to 0.1.
    const float sx = anim.flipped ? anim.scale.x : -anim.scale.x;
    const float x0 = lo.x * sx;
    const float x1 = hi.x * sx;
    outMin = math::Vec2(std::min(x0, x1), lo.y * anim.scale.y);
    outMax = math::Vec2(std::max(x0, x1), hi.y * anim.scale.y);
}

bool PropProgramShuttingDown()
{
    const GameApp* application = GameApp::GetInstance();
    return application && application->IsShuttingDown();
}

// Whether the table's group sits with its one member on a single seat in front of the table.
bool PropTableSeatInFront(HSTProp& table)
{
    static const num::HashedName kTable("table");
    const HSTLevel* level = table.GetLevel();
    const HSTPropLogic* logic = table.GetLogic();
    if (!logic || logic->GetName() != kTable || !level || !level->GetController()) return false;
    const HSTCustomerGroup* group = level->GetController()->FindCustomerGroupUsingProp(&table);
    const HSTTableGroup* tables = group ? group->GetTableGroup() : nullptr;
    if (!tables || tables->seats.size() != 1 || group->GetMembers().empty()) return false;
    HSTProp* seat = tables->seats.front();
    // A larger tile y is further to the front, so a seat on the table's own row or behind it
    // doesn't count.
    if (!seat || seat->GetTileY() <= table.GetTileY()) return false;
    HSTPropLogic* seatLogic = seat->GetLogic();
    const HSTActor* first = group->GetMembers().front().actor;
    if (!seatLogic || !first) return false;
    int32_t x = 0;
    int32_t y = 0;
    seatLogic->GetUseTile(x, y);
    // Having the seat assigned isn't enough: the first member's tile must be the seat's use tile,
    // so the answer changes only on arrival.
    return first->GetTileX() == x && first->GetTileY() == y;
}

} // namespace

math::Vec2 HSTProp::GetAnchor() const
{
    // Half a tile across and a full tile down from position_. The picture, its stored bounds and
    // the glow all hang on this point, and it can only be asked for while the prop has a level.
    return position_ + math::Vec2(level_->GetTileWidth() * 0.5f, level_->GetTileHeight());
}

// ---- Draw order ---------------------------------------------------------------------------

void HSTProp::InitializeSortOffset()
{
    // Emptied before the check, so a prop without info keeps no members from an earlier call.
    renderGroupMembers_.clear();
    if (!info_) return;
    sortOffset_ = info_->SortOffset;
    renderGroupMembers_ = GatherRenderGroup(*this, info_->Name);
}

void HSTProp::DropRenderGroupMember(const HSTObj* obj)
{
    // Render and RenderOverlay call every member in the list, so an object has to be dropped here
    // before it is deleted.
    std::erase(renderGroupMembers_, obj);
}

// ---- Drawing ------------------------------------------------------------------------------

void HSTProp::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (!visible_ || !info_) return;
    // The calls run from back to front: effects below, glow, logic below, the picture, the running
    // action, logic, effects above, the bubble and last the group's members. Changing the order
    // changes what covers what.
    RenderCustomFX(cameraOffset, zoom, true);
    if (glowing_) RenderGlow(cameraOffset, zoom);
    if (logic_) logic_->RenderBelow(cameraOffset, zoom);
    SetTile(tileX_, tileY_);
    const bool hasAnim = anim_.HasAnimation();
    if (hasAnim) {
        anim_.position = GetAnchor();
        if (shader_) shader_->Begin();
        anim_.Render(cameraOffset, zoom);
        if (usageCount_ > 0 || highlighted_) {
            // The highlight is steady and wins over the pulse. The pulse is half a sine wave: 0 at
            // the start and end of the timer and 0.2 in the middle.
            const float level = highlighted_ ? kPropHighlightLevel
                                             : kPropPulseLevel * std::sin(kPropPi * usePulseTimer_.GetProgress());
            // The level becomes one grey byte for all three channels: 0.25 * 255 is 63, or 0x3F,
            // which makes the colour 0xFF3F3F3F.
            const auto v = static_cast<uint32_t>(static_cast<int32_t>(255.0f * level) & 0xFF);
            if (Graphics* graphics = Graphics::GetInstance()) {
                graphics->SetRenderMode(gfx::RM_SRCBLEND, gfx::BLEND_SRCALPHA);
                // With a destination factor of one, the second pass adds to the picture already on
                // screen and can only brighten it.
                graphics->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_ONE);
                anim_.SetPartColor(0xFF000000u + v * 0x010101u);
                anim_.Render(cameraOffset, zoom);
                // Colour and blending outlast the draw call, so they are put back, or whatever is
                // drawn next would come out dim and additive.
                anim_.SetPartColor(0xFFFFFFFFu);
                graphics->SetRenderMode(gfx::RM_SRCBLEND, gfx::BLEND_SRCALPHA);
                graphics->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_INVSRCALPHA);
                HSTUtil::BlendState(0).Apply();
            }
        }
        if (shader_) shader_->End();
    } else {
        // A prop without an animation shows nothing of its own here except debug output.
        DebugDraw(cameraOffset, zoom);
    }
    if (running_) running_->Render(cameraOffset, zoom);
    if (logic_) logic_->Render(cameraOffset, zoom);
    RenderCustomFX(cameraOffset, zoom, false);
    // While bubbles are deferred, whoever deferred them has to call DrawPropBubble for each prop,
    // or they don't appear at all.
    if (bubble_ && !ArePropBubblesDeferred()) DrawPropBubble(*this, cameraOffset, zoom);
    for (HSTObj* member : renderGroupMembers_) member->Render(cameraOffset, zoom);
}

namespace {
bool g_propBubblesDeferred = false;
} // namespace

void SetPropBubblesDeferred(bool deferred)
{
    // One flag for all props: a pass that sets it has to clear it again, since Render skips the
    // bubbles for as long as it is on.
    g_propBubblesDeferred = deferred;
}

bool ArePropBubblesDeferred()
{
    return g_propBubblesDeferred;
}

void DrawPropBubble(HSTProp& prop, const math::Vec2& cameraOffset, float zoom)
{
    HSTBubble* bubble = prop.GetBubble();
    // Zoom 0 has to be turned away because the anchor is divided by it below.
    if (!bubble || !prop.GetInfo() || !(zoom != 0.0f)) return;
    math::Vec2 top;
    math::Vec2 bottom;
    const bones::VAnimInstance* anim = prop.GetAnimation();
    // Both branches give screen coordinates: either the bounds as last drawn or the stored painted
    // rectangle.
    if (prop.GetInfo()->UseVAnimCollision && anim) {
        anim->GetDrawnBounds(top, bottom);
    } else {
        prop.GetBubbleAnchorBounds(top, bottom);
    }
    math::Vec2 anchor((top.x + bottom.x) * 0.5f, top.y);
    // The middle of the top edge goes back to level units so that the raise is made there and
    // grows with the zoom: 0.15 at zoom 2 is 0.3 on screen.
    anchor = anchor / zoom + cameraOffset;
    if (PropTableSeatInFront(prop)) anchor.y -= kPropTableBubbleRaise;
    bubble->anchor = (anchor - cameraOffset) * zoom;
    // The anchor already holds screen coordinates, so the bubble is drawn with no camera offset
    // and zoom 1; passing the real ones would apply them twice.
    bubble->Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

void HSTProp::RenderCustomFX(const math::Vec2& cameraOffset, float zoom, bool below)
{
    if (visible_) HSTUtil::RenderCustomLayerEffects(effects_, cameraOffset, zoom, below);
}

void HSTProp::RenderGlow(const math::Vec2& cameraOffset, float zoom)
{
    HSTUtil::DrawSolidColor(&anim_, GetAnchor(), kPropGlowWidth, kPropGlowColour, cameraOffset, zoom);
}

void HSTProp::RenderShadow(const math::Vec2& cameraOffset, float zoom)
{
    if (!shadowSprite_.HasImage() || !info_) return;
    // The drawn bounds are known once the prop has been drawn.
    if (shadowTop_ == 0.0f) Render(cameraOffset, zoom);
    math::Vec2 drawnMin;
    math::Vec2 drawnMax;
    anim_.GetDrawnBounds(drawnMin, drawnMax);
    // Measured anew on each call. The value 0 stands for not measured yet and brings on the extra
    // Render above.
    shadowTop_ = drawnMin.y;
    // The size has to be known first, as half its width centres the shadow on the anchor in the
    // next line.
    shadowSprite_.GetSize(shadowSprite_.size, info_->Scale * zoom);
    shadowSprite_.position.x = ((GetAnchor() - cameraOffset) * zoom).x - shadowSprite_.size.x * 0.5f;
    shadowSprite_.position.y = shadowTop_;
    shadowSprite_.Render();
}

void HSTProp::RenderOverlay(const math::Vec2& cameraOffset, float zoom)
{
    if (running_) running_->RenderOverlay(cameraOffset, zoom);
    for (HSTObj* member : renderGroupMembers_) member->RenderOverlay(cameraOffset, zoom);
}

void HSTProp::DebugDraw(const math::Vec2& cameraOffset, float zoom)
{
    // The logic's own debug drawing isn't bound to the flag tested below.
    if (logic_) logic_->DebugDraw();
    if (!IsDebugFlagOn(DRAW_PROP_DEBUG)) return;
    HSTObj::DebugDraw(cameraOffset, zoom);
    static const num::HashedName kGroupA("GroupA");
    std::string label = data_ + "\n";
    // Props of this group show their running action and state name; for others the label ends with
    // the group's name.
    if (num::HashedName(group_) == kGroupA) {
        label += (running_ ? running_->ToString() : std::string()) + " " + state_.Name.GetName();
    } else {
        label += group_;
    }
    FontManager::GetInstance().Printf((position_ - cameraOffset) * zoom, "%s", label.c_str());
}

// ---- Bounds and hits ----------------------------------------------------------------------

void HSTProp::CalculateRenderMinMax(math::Vec2& outMin, math::Vec2& outMax)
{
    // Finds the rectangle that is really painted, relative to the anchor and unzoomed. The picture
    // is drawn into an offscreen image and scanned for pixels, so empty margins of the animation's
    // box don't count. Where that isn't possible, the drawn bounds or the box itself serve
    // instead.
    if (!anim_.HasAnimation()) {
        // Once bounds are valid the outputs are left as they came in, so a caller has to pass in
        // the values it wants to keep.
        if (!renderBoundsValid_) outMin = outMax = math::Vec2(0.0f, 0.0f);
        return;
    }
    const float zoom = level_->GetZoom();
    // The drawn bounds are absolute on the screen; the stored bounds hang on the anchor and are
    // kept unzoomed, so that a camera zoomed after they were measured (the salon fitted to the
    // window once the day has loaded) still finds them on the picture.
    const auto useDrawnBounds = [&] {
        const math::Vec2 anchor = (GetAnchor() - level_->GetCameraOffset()) * zoom;
        anim_.GetDrawnBounds(outMin, outMax);
        const float unzoom = zoom != 0.0f ? 1.0f / zoom : 1.0f;
        // At zoom 2, a drawn edge at 0.5 with the anchor at 0.6 is stored as (0.5 - 0.6) / 2 =
        // -0.05.
        outMin = (outMin - anchor) * unzoom;
        outMax = (outMax - anchor) * unzoom;
    };
    math::Vec2 corner;
    math::Vec2 far;
    PropPictureBox(anim_, corner, far);
    const math::Vec2 size = far - corner;
    if (size.x <= kPropEmptyBounds || size.y <= kPropEmptyBounds) {
        // An empty box can't be rendered, so the drawn bounds are used. The valid flag stays
        // unset, and the next call measures again.
        if (!renderBoundsValid_) useDrawnBounds();
        return;
    }
    // A picture of 0.25 x 0.2 covers 200 x 120 pixels and so asks for an image of 256 x 128.
    const float areaW = kPropRefWidth * size.x;
    const float areaH = kPropRefHeight * size.y;
    ImageCache* cache = gfx::GetImageCache(static_cast<int32_t>(PropNextPowerOfTwo(areaW)),
                                           static_cast<int32_t>(PropNextPowerOfTwo(areaH)), 32, __FILE__,
                                           "hst::HSTProp::CalculateRenderMinMax", __LINE__);
    if (!cache) {
        // Without a graphics device nothing is drawn anywhere; only a device without targets is news.
        if (Graphics::GetInstance()) LOG_MSG(MSG_ERROR) << "Could not create ImageCache to calculate render min, max!";
        // Asked again every frame it would fail every frame: the picture's own box stands in.
        outMin = corner;
        outMax = far;
        renderBoundsValid_ = true;
        return;
    }
    // The prop's live animation is used for the measuring, so its position and rotation are saved
    // here and restored after the pass, whether or not the rendering began.
    const math::Vec2 kept = anim_.position;
    const float keptRotation = anim_.GetRotation();
    std::unique_ptr<uint32_t[]> pixels;
    if (cache->BeginRender()) {
        // Cleared to 0, so in the scan each pixel that isn't 0 was painted.
        cache->Clear(0);
        // Shifting by the negative corner puts the box's top left on pixel (0, 0), where the scan
        // starts.
        anim_.position = math::Vec2(0.0f, 0.0f) - corner;
        anim_.SetRotation(0.0f);
        anim_.Update(0.0f);
        anim_.Render(math::Vec2(0.0f, 0.0f), 1.0f);
        cache->EndRender();
        pixels = cache->ReadPixels();
    }
    anim_.position = kept;
    anim_.SetRotation(keptRotation);

    // -1 means that no painted pixel was found; it stays so when the image couldn't be rendered or
    // read.
    int32_t top = -1;
    int32_t left = -1;
    int32_t right = -1;
    int32_t bottom = -1;
    if (pixels) {
        // Rows are as long as the whole image, while only the picture's share of them is scanned.
        // Indexing by the scan width would slip further with every row.
        const auto stride = static_cast<int32_t>(cache->GetWidth());
        const int32_t scanW = std::min(static_cast<int32_t>(areaW), stride);
        const int32_t scanH = std::min(static_cast<int32_t>(areaH), static_cast<int32_t>(cache->GetHeight()));
        for (int32_t y = 0; y < scanH; ++y) {
            for (int32_t x = 0; x < scanW; ++x) {
                if (pixels[static_cast<size_t>(y) * stride + x] == 0) continue;
                // Rows come in rising order, so the first hit fixes the top and the latest hit the
                // bottom. Left and right can change on any row and have to be compared.
                if (top < 0) top = y;
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
                bottom = y;
            }
        }
    }
    gfx::ReleaseImageCache(cache);
    renderBoundsValid_ = true;
    // Pixels turn back into units by dividing by 800 or 600 and adding the corner: a left edge at
    // pixel 20 with the corner at -0.125 gives 0.025 - 0.125 = -0.1.
    if (top >= 0) {
        // The picture was drawn at scale 1 into the cache, as its corner is measured.
        outMin = math::Vec2(left / kPropRefWidth, top / kPropRefHeight) + corner;
        outMax = math::Vec2(right / kPropRefWidth, bottom / kPropRefHeight) + corner;
    } else {
        // Nothing painted was found, so the bounds of the last drawing on screen take over.
        useDrawnBounds();
    }
}

void HSTProp::RefreshRenderMinMax()
{
    // The members go in as outputs directly, so the early returns of the calculation leave the
    // last good bounds in place.
    CalculateRenderMinMax(renderMin_, renderMax_);
}

void HSTProp::GetBubbleAnchorBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    const float zoom = level_->GetZoom();
    const math::Vec2 anchor = (GetAnchor() - level_->GetCameraOffset()) * zoom;
    // The way back from the stored form to the screen: -0.05 at zoom 2 with the anchor at 0.6
    // gives 0.5. Because camera and zoom are applied only here, the bounds need no new measuring
    // when either changes.
    outMin = anchor + renderMin_ * zoom;
    outMax = anchor + renderMax_ * zoom;
}

bool HSTProp::GetPictureBounds(math::Vec2& outMin, math::Vec2& outMax)
{
    if (!anim_.HasAnimation()) return false;
    math::Vec2 corner;
    math::Vec2 far;
    PropPictureBox(anim_, corner, far);
    // On false the outputs are untouched. On true they hold the animation's whole box in level
    // units, not the painted rectangle and not screen coordinates.
    if (far.x - corner.x <= kPropEmptyBounds || far.y - corner.y <= kPropEmptyBounds) return false;
    outMin = GetAnchor() + corner;
    outMax = GetAnchor() + far;
    return true;
}

bool HSTProp::ContainsPoint(const math::Vec2& point) const
{
    // The point comes in level units, whereas parts, stored bounds and bubble are all tested on
    // the screen.
    const math::Vec2 screen = (point - level_->GetCameraOffset()) * level_->GetZoom();
    const bool hasAnim = anim_.HasAnimation();
    if (hasAnim) {
        bool hit = false;
        if (info_ && info_->UseVAnimCollision) {
            // Props with this setting are hit on a part of the animation only; the others take a
            // hit anywhere in their painted rectangle, gaps included.
            hit = anim_.PartAtPoint(screen) != nullptr;
        } else {
            math::Vec2 lo;
            math::Vec2 hi;
            GetBubbleAnchorBounds(lo, hi);
            // The toolkit's touch margin is 0 pixels: the test is exact.
            hit = screen.x >= lo.x && screen.y >= lo.y && screen.x <= hi.x && screen.y <= hi.y;
        }
        if (hit) return true;
    }
    // A click on the bubble counts as a click on the prop, also where the picture was missed.
    if (bubble_ && bubble_->HitTest(screen)) return true;
    // The base class's test is left to props without a picture; for the others it could report a
    // hit beside the painted area.
    return hasAnim ? false : HSTObj::ContainsPoint(point);
}

// ---- Attach points and access -------------------------------------------------------------

math::Vec2 HSTProp::GetWidgetAttachPosition(const math::Vec2& widgetSize) const
{
    if (!info_) return position_;
    math::Vec2 lo;
    math::Vec2 hi;
    GetBubbleAnchorBounds(lo, hi);
    const num::NamedValue& anchor = info_->WidgetAnchor;
    // The anchor setting holds two points: its name is the spot on the prop, its value the spot on
    // the widget that is laid on it.
    const PropAttachPoint* prop = FindPropAttachPoint(anchor.name.GetHash());
    if (!prop) {
        LOG_MSG(MSG_BADDATA) << "Invalid prop attach point for prop " << info_->Name.GetName() << ": "
                             << anchor.name.GetName();
        prop = &kPropAttachFallback;
    }
    const PropAttachPoint* widget = FindPropAttachPoint(num::HashedName(anchor.value).GetHash());
    if (!widget) {
        LOG_MSG(MSG_BADDATA) << "Invalid widget attach point for prop " << info_->Name.GetName() << ": "
                             << anchor.value;
        widget = &kPropAttachFallback;
    }
    // The result is the widget's top left. For TOP on the prop and BOTTOM on the widget, a box
    // from (0.4, 0.3) to (0.6, 0.7) gives the point (0.5, 0.3), and a widget of 0.1 x 0.05 lands
    // at (0.45, 0.25).
    const math::Vec2 at(lo.x + (hi.x - lo.x) * prop->across, lo.y + (hi.y - lo.y) * prop->down);
    return at - math::Vec2(widgetSize.x * widget->across, widgetSize.y * widget->down);
}

void HSTProp::GetAccessTile(int32_t& x, int32_t& y) const
{
    // The prop's own tile is the answer when it has no info or no valid direction.
    x = tileX_;
    y = tileY_;
    int32_t dx = 0;
    int32_t dy = 0;
    if (!info_ || !PropAccessStep(info_->AccessDir.GetHash(), dx, dy)) return;
    // Walks on over blocked tiles: from (4, 2) facing DOWN, with (4, 3) blocked and (4, 4)
    // walkable, the answer is (4, 4). A missing tile ends the walk, and x and y then still name
    // the last tile that exists.
    for (;;) {
        const HSTTile* tile = level_->GetTile(x + dx, y + dy);
        if (!tile) {
            // Handing out a tile the grid lacks would send actors off the level.
            LOG_MSG(MSG_BADDATA) << "Prop " << data_ << " at " << tileX_ << "," << tileY_
                                 << ": no walkable access tile towards " << info_->AccessDir.GetName()
                                 << "; using " << x << "," << y;
            return;
        }
        x += dx;
        y += dy;
        if (tile->IsWalkable()) return;
    }
}

// ---- Bounce and glow ----------------------------------------------------------------------

void HSTProp::StartBounce()
{
    bouncing_ = true;
    bounceTimer_ = math::Counter(kPropBounceTime);
    // A bounce restarted halfway must not take the shifted y for the rest position, so a value
    // already stored is kept.
    if (bounceRestY_ == 0.0f) bounceRestY_ = position_.y;
}

void HSTProp::UpdateBounce(float dt)
{
    // The shifts of y below are added per call and not scaled by dt, so a call without elapsed
    // time must not add one.
    if (!bouncing_ || dt == 0.0f) return;
    bounceTimer_.Tick(dt);
    const float base = info_ ? info_->Scale : 1.0f;
    if (bounceTimer_.IsExpired()) {
        // The added steps depend on how many calls there were and needn't cancel out, so y and
        // scale are set back exactly.
        position_.y = bounceRestY_;
        anim_.scale = math::Vec2(base, base);
        bouncing_ = false;
        return;
    }
    // Squash keys (scale x, scale y) at progress 0, 0.3, 0.6 and 1.
    static const float kAt[4] = {0.0f, 0.3f, 0.6f, 1.0f};
    static const math::Vec2 kKeys[4] = {{1.0f, 1.0f}, {1.2f, 0.8f}, {0.8f, 1.2f}, {1.0f, 1.0f}};
    const float p = bounceTimer_.GetProgress();
    const int32_t segment = p < kAt[1] ? 0 : (p < kAt[2] ? 1 : 2);
    // Progress within the segment from 0 to 1: at p = 0.15 the segment is 0 and t is 0.5, so the
    // squash is (1.1, 0.9).
    const float t = (p - kAt[segment]) / (kAt[segment + 1] - kAt[segment]);
    const math::Vec2 squash = kKeys[segment] + (kKeys[segment + 1] - kKeys[segment]) * t;
    anim_.scale = squash * base;
    // The step runs from 0 to 0.001 in the first segment, down to -0.001 in the second and back to
    // 0 in the third, so the prop dips and then rises while it stretches.
    if (segment == 0) position_.y += t * kPropBounceStep;
    else if (segment == 1) position_.y += kPropBounceStep - t * 2.0f * kPropBounceStep;
    else position_.y += t * kPropBounceStep - kPropBounceStep;
}

void HSTProp::SetGlow(bool on, float seconds)
{
    // While the level is paused the call does nothing, whether it would turn the glow on or off.
    if (level_ && level_->IsPaused()) return;
    glowing_ = on;
    glowTimer_ = math::Counter(seconds);
}

// ---- Effects ------------------------------------------------------------------------------

void HSTProp::PlayFX(const std::string& name, const math::Vec2& position)
{
    math::Vec2 at = position;
    // (0, 0) means that the caller left the place open. The effect then goes to the middle of the
    // item placement part if that has an object, otherwise to the prop's position.
    if (at.x == 0.0f && at.y == 0.0f) {
        at = position_;
        const bones::VAnimInstance::PartData* part = anim_.FindPart(HSTConfig::Instance().GetItemPlacementName());
        if (part && part->object) {
            math::Vec2 lo;
            math::Vec2 hi;
            part->object->GetScreenBounds(lo, hi);
            const math::Vec2 middle = (lo + hi) * 0.5f;
            // The part's middle is scaled by the animation and added to its position to get a
            // place in the level.
            at = anim_.position + math::Vec2(middle.x * anim_.scale.x, middle.y * anim_.scale.y);
        }
    }
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    const vfx::SFXHandle handle = vfx.Play(name, 1.0f, at, -1.0f, false);
    vfx::SFXType* effect = vfx.Find(handle);
    // An unknown name shows itself only here, when the handle leads to no effect.
    if (!effect) {
        LOG_MSG(MSG_BADDATA) << "Prop " << (info_ ? info_->Name.GetName() : data_) << " called for FX: " << name
                             << " which doesn't exist";
        return;
    }
    if (effect->IsUILayer()) {
        // Effects of the interface layer are placed on the screen, so the level position is
        // converted first.
        at = (at - level_->GetCameraOffset()) * level_->GetZoom();
    } else if (effect->GetScale() != 0.0f) {
        // Other effects get the position divided by their scale: 0.6 at scale 2 is handed over as
        // 0.3. Scale 0 leaves it as it is.
        at = at / effect->GetScale();
    }
    effect->SetPositions(at, at);
    effect->Step(0.001f);
    // The handle is what RenderCustomFX, StopFX and StopAllFX find the effect by later.
    effects_.push_back(handle);
}

void HSTProp::StopFX(const std::string& name)
{
    // An empty name stops nothing; StopAllFX is the call for ending all of them.
    if (name.empty()) return;
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    std::erase_if(effects_, [&vfx](const vfx::SFXHandle& handle) { return vfx.IsDone(handle); });
    const num::HashedName hashed(name);
    for (const vfx::SFXHandle& handle : effects_) {
        vfx::SFXType* effect = vfx.Find(handle);
        // Every running effect of that name is stopped, not just the first. The handles stay in
        // the list until a later call finds them done.
        if (effect && effect->GetInfo() && effect->GetInfo()->name == hashed) vfx.Stop(handle);
    }
}

void HSTProp::StopAllFX()
{
    // Has to come before the effect system is touched, so that a prop torn down with the program
    // makes no calls into it.
    if (PropProgramShuttingDown()) return;
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    for (const vfx::SFXHandle& handle : effects_) {
        if (!vfx.IsDone(handle)) vfx.Stop(handle);
    }
    effects_.clear();
}

std::vector<num::HashedName> HSTProp::GetPlayingFX() const
{
    std::vector<num::HashedName> names;
    vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
    for (const vfx::SFXHandle& handle : effects_) {
        // Finished effects are skipped rather than removed, as the method is const. A name appears
        // once for each effect still playing, so it can be listed twice.
        const vfx::SFXType* effect = vfx.IsDone(handle) ? nullptr : vfx.Find(handle);
        if (effect && effect->GetInfo()) names.push_back(effect->GetInfo()->name);
    }
    return names;
}

} // namespace hst
