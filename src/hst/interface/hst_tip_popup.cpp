/*
 * Shows a tip window with an OK label, optionally pointing an arrow at a level object. Show lays
 * out the window and label but leaves the tip closed; Open makes it visible and pauses the level's
 * objects; a click on OK leads to Close, which resumes them and calls the owner back. Window and
 * label are placed separately, so whatever moves one must move the other. Render dims the screen,
 * draws the target again on top of that, and then adds the arrow, the window and the label.
 */
#include "hst/interface/hst_tip_popup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/log.h"
#include "core/str_man.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/interface/hst_autosize_window.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "text/font.h"
#include "text/font_manager.h"

namespace hst {

namespace {

// The widget event a closing tip reports to whoever raised it ("lmb_release").
constexpr int32_t kTipClosedEvent = 14;
// Measuring and drawing the label share these flags, so that the box OnClick tests fits the text
// on screen.
constexpr int32_t kTipTextFlags = 64;
constexpr const char* kTipFont = "floatingnumber";

// The OK label's font; the default one when the data has none, so that a tip can always close.
Font* TipFont()
{
    FontManager& fonts = FontManager::GetInstance();
    if (Font* font = fonts.GetFont(kTipFont)) return font;
    // Static, so the missing font is reported once per run and not on each frame that draws the
    // label.
    static bool logged = false;
    if (!logged) LOG_MSG(MSG_BADDATA) << "Tip font " << kTipFont << " is missing; the default font stands in.";
    logged = true;
    return fonts.GetDefaultFont();
}

// Points on the edge are outside, so a box of zero size contains nothing.
bool TipStrictlyInside(const math::Vec2& point, const math::Vec2& low, const math::Vec2& high)
{
    return point.x > low.x && point.x < high.x && point.y > low.y && point.y < high.y;
}

} // namespace

HSTTipPopup::HSTTipPopup(HSTLevel* level) : window_(std::make_unique<HSTAutosizeWindow>()), level_(level)
{
    arrow_.Setup("arrow_move_down", {0.0f, 0.0f}, {1.0f, 1.0f});
}

// Defined here because the unique_ptr needs the complete HSTAutosizeWindow type to delete it.
HSTTipPopup::~HSTTipPopup() = default;

// Prepares a tip without showing it; Open has to follow. False when the window cannot be set up,
// by which time the target, owner and callback have already been replaced.
bool HSTTipPopup::Show(const num::HashedName& style, const std::u16string& body, const std::u16string& heading,
                       HSTObj* target, bool, void* owner, Callback callback, const math::Vec2& tipPoint,
                       float maxWidth, bool noDimming)
{
    dimsScreen_ = !noDimming;
    target_ = target;
    hasOK_ = true;
    owner_ = owner;
    callback_ = callback;
    // Without its text the label would have no size and the tip could not be closed.
    okText_ = lang::StrMan::GetInstance().Lookup("tip_ok_btn", u"OK");
    okSize_ = math::Vec2(0.0f, 0.0f);
    if (Font* font = TipFont(); font && !okText_.empty()) {
        math::Vec2 at(0.0f, 0.0f);
        font->MeasureText(okText_, {1.0f, 1.0f}, at, okSize_, kTipTextFlags, nullptr);
    }

    math::Vec2 point = tipPoint;
    // A point of exactly (0, 0) means that the caller gave none and the place is worked out here.
    if (point.x == 0.0f && point.y == 0.0f) {
        const math::Vec2 camera = level_ ? level_->GetCameraOffset() : math::Vec2(0.0f, 0.0f);
        const float zoom = level_ ? level_->GetZoom() : 1.0f;
        if (target) {
            // Beside the object, towards the middle of the screen.
            const math::Vec2 s = (target->GetPosition() - camera) * zoom;
            // An object at (0.7, 0.3) on screen puts the tip at (0.5, 0.6): 0.2 to the left as it
            // is right of the middle, 0.3 down as it is in the upper half.
            point.x = s.x > 0.5f ? s.x - 0.2f : s.x + 0.2f;
            point.y = s.y > 0.5f ? s.y - 0.1f : s.y + 0.3f;
        } else {
            point = math::Vec2(0.5f, 0.5f);
            const HSTGameUI* hud = level_ ? level_->GetGameUI() : nullptr;
            // Without the wide panel the tip shifts right by half the camera's offset on screen:
            // an offset of -0.1 at zoom 1 gives 0.55.
            if (hud && !hud->HasWideHudPanel()) point.x += std::fabs(camera.x) * zoom * 0.5f;
        }
    }
    // The label's height goes into the layout, so it has to be measured before this call.
    if (!window_->Init(style, body, heading, point, {maxWidth, 0.25f}, {1.0f, 1.0f}, hasOK_ ? okSize_.y : 0.0f, 0.0f,
                       0.0f, HSTAutosizeWindow::kSideBelow)) {
        return false;
    }
    if (hasOK_) {
        // Centres the label in the window: edges at 0.3 and 0.7 and a label 0.1 wide put its left
        // side at 0.45.
        const float middle = (window_->GetTopLeft().x + window_->GetBottomRight().x) * 0.5f;
        okPosition_ = math::Vec2(middle - okSize_.x * 0.5f, window_->GetTextCorner().y - okSize_.y * 0.5f);
    }
    open_ = false;
    return true;
}

// Call it after Show, which places window and label anew. Both move by the same offset, otherwise
// the clickable area would no longer match the window.
void HSTTipPopup::CentreWindowOn(const math::Vec2& point)
{
    const math::Vec2 middle = (window_->GetTopLeft() + window_->GetBottomRight()) * 0.5f;
    const math::Vec2 offset = point - middle;
    window_->MoveBy(offset);
    okPosition_ += offset;
}

void HSTTipPopup::Open()
{
    open_ = true;
    if (level_) level_->PauseObjects();
}

void HSTTipPopup::Close()
{
    if (!open_) return;
    // Cleared before the callback, so a Close from inside it does nothing. The callback comes last
    // and no member is touched after it, so it can raise the next tip on this same object.
    open_ = false;
    if (level_) level_->ResumeObjects();
    if (callback_) callback_(owner_, kTipClosedEvent, 0);
}

void HSTTipPopup::Tick(float frameTime) { arrow_.Load(frameTime); }

bool HSTTipPopup::HitTest(const math::Vec2& point) const
{
    return open_ && TipStrictlyInside(point, window_->GetTopLeft(), window_->GetBottomRight());
}

void HSTTipPopup::OnClick(const math::Vec2& point)
{
    // The point must lie in the open window as well as in the label; clicks elsewhere in the
    // window do not close the tip.
    if (hasOK_ && HitTest(point) && TipStrictlyInside(point, okPosition_, okPosition_ + okSize_)) Close();
}

// Draws the target above the dimmed screen and returns the point the arrow's tip should touch.
// target_ must not be null; Render checks that. The cases run from the most specific to the plain
// object: an actor in a customer group, another actor, a prop, anything else.
math::Vec2 HSTTipPopup::DrawTarget(const math::Vec2& origin, float zoom)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    auto* actor = dynamic_cast<HSTActor*>(target_);
    if (HSTCustomerGroup* group = actor && controller ? controller->FindCustomerGroupOfActor(actor) : nullptr) {
        if (dimsScreen_) {
            std::vector<HSTActor*> members;
            for (const auto& member : group->GetMembers()) {
                if (member.actor) members.push_back(member.actor);
            }
            // The members overlap correctly only in draw order; the stable sort keeps equal ones
            // from changing places between frames.
            std::stable_sort(members.begin(), members.end(),
                             [](const HSTActor* a, const HSTActor* b) { return HSTObj::DrawOrderLess(*a, *b); });
            for (HSTActor* member : members) member->Render(origin, zoom);
        }
        math::Vec2 anchor;
        group->GetBubbleAnchor(anchor, true);
        return (anchor - origin) * zoom;
    }
    if (actor) {
        if (dimsScreen_) actor->Render(origin, zoom);
        math::Vec2 low;
        math::Vec2 high;
        actor->GetBody().GetBounds(low, high);
        const math::Vec2 tile = level_ ? level_->GetTileSize() : math::Vec2(0.0f, 0.0f);
        // Half a tile and half the body's width are added to its left edge: position 0.4, bounds
        // -0.05 to 0.05 and a tile 0.1 wide give x 0.45.
        const math::Vec2 p =
            actor->GetPosition() + low + math::Vec2(tile.x * 0.5f, tile.y) + math::Vec2((high.x - low.x) * 0.5f, 0.0f);
        return (p - origin) * zoom;
    }
    if (auto* prop = dynamic_cast<HSTProp*>(target_)) {
        if (dimsScreen_) prop->Render(origin, zoom);
        math::Vec2 low;
        math::Vec2 high;
        prop->GetBubbleAnchorBounds(low, high);
        return (low + high) * 0.5f;
    }
    if (dimsScreen_) target_->Render(origin, zoom);
    return (target_->GetPosition() - origin) * zoom;
}

void HSTTipPopup::Render(const math::Vec2& origin, float zoom)
{
    if (!open_) return;
    Graphics* graphics = Graphics::GetInstance();
    if (dimsScreen_ && graphics) {
        Vertex2D vertices[6];
        // The quad spans the whole screen in 0 to 1 coordinates. It must be drawn before the
        // target, which would otherwise be dimmed too.
        const int count = gfx::BuildQuad({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, kDimColour, vertices);
        graphics->SetTexture(0, nullptr);
        graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    }
    if (target_) {
        const math::Vec2 bottomCentre = DrawTarget(origin, zoom);
        if (arrow_.HasImage()) {
            math::Vec2 size(0.0f, 0.0f);
            arrow_.GetSize(size, zoom);
            // Puts the middle of the arrow's lower edge on the point: a size of (0.04, 0.08) at
            // (0.5, 0.5) gives the corner (0.48, 0.42).
            arrow_.position = bottomCentre - math::Vec2(size.x * 0.5f, size.y);
            arrow_.size = size;
            arrow_.rotation = 0.0f;
            arrow_.colour = 0xFFFFFFFFu;
            arrow_.Render();
        }
    }
    window_->Render({0.0f, 0.0f}, 0.0f, 1.0f);
    if (hasOK_ && !okText_.empty()) {
        if (Font* font = TipFont()) {
            const float saved = font->scale;
            font->scale = saved * 1.0f;
            font->DrawText(okText_, okPosition_, {1.0f, 1.0f}, kTipTextFlags, 0xFFFFFFFFu);
            font->scale = saved;
        }
    }
}

} // namespace hst
