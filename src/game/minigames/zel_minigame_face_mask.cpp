/*
 * Combines painting a mask onto a customer's face with laying slices from a tray onto marks around
 * the eyes. OnInitGame chooses pictures by customer and by what was served, then lays out slices
 * and marks if there are any and prepares the painting grid. Pointer events go to the fill-mask
 * base class for painting unless a slice is involved; held_, holding_ and buttonDown_ decide
 * which. The game is complete when the base is satisfied and every slice is placed. Render draws
 * the painting first, then marks, slices, effect and cursor.
 */
#include "game/minigames/zel_minigame_face_mask.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/log.h"
#include "core/random.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_data.h"
#include "graphics/draw2d.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "ui/ui_widget.h"

namespace {

// What the customer received picks the slices and, for some, their marks.
struct FaceMaskSlices {
    // Compared for equality with the names of what the customer's group was served.
    const char* received;
    const char* item;
    // Null leaves the mark picture that the parameters named.
    const char* mark;
    // True draws slices and marks upright, whatever angles they hold.
    bool noRotation;
};
constexpr FaceMaskSlices kFaceMaskSlices[] = {
    {"env2_facialmask_a", "mg02b_cucumber", nullptr, false},
    {"env2_facialmask_b", "mg02b_avocado", "mg02b_mark_avocado", true},
    {"env2_facialmask_d", "mg02b_avocado", "mg02b_mark_avocado", true},
    {"env2_facialmask_e", "mg02b_cinnamon", "mg02b_mark_cinnamon", false},
    {"env2_facialmask_f", "mg02b_cinnamon", "mg02b_mark_cinnamon", false},
    // The salon chapter's own bowls: an avocado order took cucumber slices by the fallback.
    {"env1_cucumber", "mg02b_cucumber", "mg02b_mark_cucumber", false},
    {"env1_avocado", "mg02b_avocado", "mg02b_mark_avocado", true},
};
// Used for a served item that has no row in the table; the mark picture then stays as it was.
constexpr const char* kFaceMaskDefaultSlice = "mg02b_cucumber";

} // namespace

ZELMinigameFaceMask::ZELMinigameFaceMask()
{
    // The effect is drawn above the slices, by this game.
    drawEffect_ = false;
}

void ZELMinigameFaceMask::Reset()
{
    ZELMinigameFillMask::Reset();
    // Set again after the base reset, so that Render stays the one to draw the effect, above the
    // slices.
    drawEffect_ = false;
    SetHeadWidget(nullptr);
    prefix_.clear();
    headImage_.clear();
    facePoint_ = {0.5f, 0.5f};
    itemCount_ = 0;
    items_.clear();
    marks_.clear();
    mark_.Release();
    item_.Release();
    itemScale_ = 1.0f;
    itemBorder_ = 0.0f;
    ZELRectClear(tray_);
    ZELRectClear(arrange_);
    trayFit_ = 1.0f;
    vertical_ = false;
    rotateItems_ = false;
    perItemRotation_ = false;
    holding_ = false;
    buttonDown_ = false;
    held_ = -1;
    grab_ = {0.0f, 0.0f};
    cursorState_ = 1;
}

void ZELMinigameFaceMask::SetHeadWidget(ui::UIWidget* widget)
{
    // The alive flag is stored with the pointer because the widget may go away before this game
    // does. Read the head through GetHeadWidget, which tests the flag first, and not through
    // head_.
    head_ = widget;
    headAlive_ = widget ? widget->GetAliveFlag() : nullptr;
}

ui::UIWidget* ZELMinigameFaceMask::GetHeadWidget() const
{
    return head_ && headAlive_ && *headAlive_ ? head_ : nullptr;
}

// ---- Set-up ----------------------------------------------------------------------------------

bool ZELMinigameFaceMask::OnInitGame(const num::NamedValueList& params)
{
    // The call goes straight to ZELMinigame, past the fill-mask class; the painting set-up is done
    // step by step below.
    if (!customer_ || !ZELMinigame::OnInitGame(params)) return false;
    const std::string actorName = customer_->GetInfo().Name.GetName();
    if (const ZELMinigameActorInfo* actor = ZELMinigameActorData::Get().Find(actorName)) {
        prefix_ = actor->prefix;
        // A customer that isn't a ZELActor has no hair style to ask for and gets style 0, hence
        // the first head picture.
        const auto* salon = dynamic_cast<const ZELActor*>(customer_);
        const int32_t style = salon ? salon->GetHairStyle() : 0;
        headImage_ = style == 1 ? actor->headFaceImg2 : actor->headFaceImg1;
        // An empty name stays empty instead of becoming the bare prefix, because UpdateFace takes
        // empty to mean that the head is left alone.
        if (!headImage_.empty()) headImage_ = prefix_ + headImage_;
        facePoint_ = actor->eyePos;
    }
    if (prefix_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\" requires Prefix value for actor \"" << actorName
                             << "\" (MinigameActors tab of data2.xls)";
        return false;
    }
    if (!SetFillImage(prefix_ + "_mud")) {
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\" requires valid \"" << prefix_ << "_mud\" sprite";
        return false;
    }
    if (!InitParams(params)) return false;
    // InitParams has settled the count by now. With no slices the tray and the marks are skipped,
    // and the game is painting only.
    if (itemCount_ > 0) {
        if (!SetupArea(tray_, "tray_area") || !SetupArea(arrange_, "arrange_area")) return false;
        // The marks gather around the eyes.
        const ui::UIWidget* frame = GetPlayArea();
        const math::Vec2 panel = frame ? frame->GetSize() : math::Vec2(0.0f, 0.0f);
        // Keeps the area's size but moves its middle to the face point, a fraction of the frame.
        // With a frame 0.8 wide, a face point at 0.5 and an area 0.3 wide, x is 0.4 - 0.15 = 0.25.
        // This must come before PlaceItems, which computes the marks from arrange_.
        arrange_.x = panel.x * facePoint_.x - arrange_.z * 0.5f;
        arrange_.y = panel.y * facePoint_.y - arrange_.w * 0.5f;
        if (!ComputeFit() || !PlaceItems()) return false;
    }
    BuildBrush();
    return InitFillGrid();
}

bool ZELMinigameFaceMask::InitParams(const num::NamedValueList& params)
{
    ReadFillParams(params);
    zelarrange::ItemParams items{{}, {}, itemCount_, itemScale_, itemBorder_, rotateItems_};
    zelarrange::ReadItemParams(params, items);
    // References, so what was served below can replace the names read from the parameters.
    std::string& itemImage = items.itemImage;
    std::string& markImage = items.markImage;
    itemCount_ = items.count;
    itemScale_ = items.scale;
    itemBorder_ = items.border;
    rotateItems_ = items.rotate;
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (hst::HSTCustomerGroup* group = controller ? controller->FindCustomerGroupOfActor(customer_) : nullptr) {
        // Angles are drawn only for a customer found in a group; one row with noRotation among the
        // served items turns them off for the whole game.
        perItemRotation_ = true;
        // Each served item overwrites the slice of the one before, so the last decides. After
        // env1_avocado alone, slice and mark are the avocado pictures and both are drawn upright.
        // With nothing served, the names from the parameters stand.
        for (const std::string& received : group->GetServed()) {
            const FaceMaskSlices* row = nullptr;
            for (const FaceMaskSlices& slices : kFaceMaskSlices) {
                if (received == slices.received) row = &slices;
            }
            itemImage = row ? row->item : kFaceMaskDefaultSlice;
            if (row && row->mark) markImage = row->mark;
            if (row && row->noRotation) perItemRotation_ = false;
        }
    }
    if (itemCount_ > 0) {
        // The result isn't needed: without a mark picture the marks are invisible, but they still
        // take a slice within the snap distance. The slice picture, in contrast, is required.
        if (!markImage.empty()) mark_.Load(markImage);
        if (itemImage.empty() || !item_.Load(itemImage)) {
            LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\" requires valid \"" << itemImage << "\" sprite";
            return false;
        }
    }
    return true;
}

bool ZELMinigameFaceMask::SetupArea(math::Vec4& rect, const std::string& name) { return FindAreaRect(rect, name); }

math::Vec2 ZELMinigameFaceMask::GetOrigin() const { return GetPlayAreaOrigin(); }

float ZELMinigameFaceMask::GetItemScale() const
{
    return itemScale_ * static_cast<float>(gfx::GetScreenHeight()) / 768.0f;
}

bool ZELMinigameFaceMask::ComputeFit()
{
    vertical_ = tray_.w > tray_.z;
    // All slices share one picture, so its scaled size is the largest.
    trayFit_ = zelarrange::TrayFit(tray_, vertical_, itemCount_, item_.size * GetItemScale());
    return true;
}

bool ZELMinigameFaceMask::PlaceItems()
{
    items_.clear();
    marks_.clear();
    if (!item_.loaded) return false;
    for (int32_t i = 0; i < itemCount_; ++i) {
        Item item;
        item.position = item.home = zelarrange::TrayPoint(tray_, vertical_, i, itemCount_);
        item.angle = rotateItems_ ? static_cast<float>(num::Rand15() % 360) : 0.0f;
        items_.push_back(item);
    }
    int32_t columns = 1, rows = 1;
    zelarrange::GridFor(arrange_, itemCount_, columns, rows);
    std::vector<int32_t> cells;
    for (int32_t k = 0; k < columns * rows; ++k) cells.push_back(k);
    const math::Vec2 cell(arrange_.z / static_cast<float>(columns), arrange_.w / static_cast<float>(rows));
    for (int32_t i = 0; i < itemCount_; ++i) {
        // A cell is removed once drawn, and GridFor supplies at least itemCount_ of them, so the
        // list can't run out.
        const size_t drawn = static_cast<size_t>(num::Rand15()) % cells.size();
        const int32_t k = cells[drawn];
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(drawn));
        Mark mark;
        // Marks sit in the middle of their cells: with 3 columns, cell 4 is column 1, row 1, and
        // its centre lies 1.5 cells right of and below the area's corner.
        mark.position = {arrange_.x + (static_cast<float>(k % columns) + 0.5f) * cell.x,
                         arrange_.y + (static_cast<float>(k / columns) + 0.5f) * cell.y};
        // Drawn apart from the slices' angles. A mark here belongs to no particular slice: any
        // slice fits any mark.
        mark.angle = rotateItems_ ? static_cast<float>(num::Rand15() % 360) : 0.0f;
        marks_.push_back(mark);
    }
    return true;
}

bool ZELMinigameFaceMask::SetupUI()
{
    if (!ZELMinigameFillMask::SetupUI()) return false;
    // The head is required and its absence fails the set-up, while the mud mark and the tray image
    // below are optional.
    ui::UIWidget* head = RequireWidget("customer_head");
    if (!head) return false;
    // Must come before UpdateFace, which reaches the widget through GetHeadWidget.
    SetHeadWidget(head);
    UpdateFace();
    if (ui::UIWidget* mud = FindWidget("mud_mark")) {
        for (int32_t state : {ui::UIWidget::kStateOff, ui::UIWidget::kStateOver, ui::UIWidget::kStateClick}) {
            mud->SetImage(state, prefix_ + "_mark");
        }
    }
    // Without slices the empty tray is hidden.
    if (ui::UIWidget* tray = FindWidget("tray_image")) tray->SetVisible(itemCount_ > 0);
    SetCursor(1);
    return true;
}

void ZELMinigameFaceMask::UpdateFace()
{
    ui::UIWidget* head = GetHeadWidget();
    if (!head || headImage_.empty()) return;
    // Three hearts or more look happy, two neutral, one or none angry. The suffix goes after the
    // head picture's name.
    const char* mood = hearts_ >= 3 ? "_happy" : hearts_ == 2 ? "_neutral" : "_angry";
    for (int32_t state : {ui::UIWidget::kStateOff, ui::UIWidget::kStateOver, ui::UIWidget::kStateClick}) {
        head->SetImage(state, headImage_ + mood);
    }
}

bool ZELMinigameFaceMask::IsComplete() const
{
    // With no slices all_of is true, so the painting alone decides.
    return ZELMinigameFillMask::IsComplete() &&
           std::all_of(items_.begin(), items_.end(), [](const Item& item) { return item.placed; });
}

// ---- Pointer ---------------------------------------------------------------------------------

bool ZELMinigameFaceMask::OnPointerDown(const math::Vec2& point)
{
    // The tray is in play-area coordinates, like everything the game lays out.
    if (holding_ || ZELRectContains(tray_, point - GetOrigin())) return false;
    // The base gets the press only when it falls outside the tray and no slice occupies the
    // pointer, so reaching for a slice doesn't paint.
    return ZELMinigameFillMask::OnPointerDown(point);
}

bool ZELMinigameFaceMask::OnPointerPick(const math::Vec2& point)
{
    // Noted before any early return, because PlaceOnMark needs to know the button's state even
    // when this press picks nothing.
    buttonDown_ = true;
    // A slice lifted by an earlier click is still held; this press must not swap it for another.
    if (held_ >= 0 || itemCount_ <= 0) return false;
    const math::Vec2 origin = GetOrigin();
    const math::Vec2 size = item_.size * GetItemScale();
    float best = 10.0f;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.placed) continue;
        math::Vec4 rect;
        ZELRectSet(rect, origin + item.position - size * 0.5f, size);
        if (!ZELRectContains(rect, point)) continue;
        timerRunning_ = true;
        const float distance = (origin + item.position - point).Length();
        if (distance < best) {
            best = distance;
            held_ = static_cast<int32_t>(i);
            // Also takes out the play area's origin, since the slice is relative to it and the
            // point is on the screen. Adding the offset to a later point gives a play-area
            // position directly.
            grab_ = item.position - point;
            holding_ = true;
        }
    }
    return false;
}

bool ZELMinigameFaceMask::OnPointerDrag(const math::Vec2& from, const math::Vec2& to)
{
    if (held_ < 0 || held_ >= static_cast<int32_t>(items_.size())) {
        // With no slice in hand the movement belongs to the painting.
        UpdateCursorState(to);
        return ZELMinigameFillMask::OnPointerDrag(from, to);
    }
    Item& item = items_[static_cast<size_t>(held_)];
    item.position = to + grab_;
    const ui::UIWidget* frame = GetPlayArea();
    if (itemBorder_ > 0.0f && frame) {
        const math::Vec2 b = item_.size * item.drawScale * itemBorder_;
        const math::Vec2 area = frame->GetSize();
        // The max keeps the upper bound from falling below the lower one in a frame smaller than
        // two borders, as std::clamp requires.
        item.position.x = std::clamp(item.position.x, b.x, std::max(b.x, area.x - b.x));
        item.position.y = std::clamp(item.position.y, b.y, std::max(b.y, area.y - b.y));
    }
    // Tried on every move after the border is applied, so a slice carried close to a mark snaps
    // without waiting for the release.
    PlaceOnMark(item, false);
    return false;
}

bool ZELMinigameFaceMask::IsOnMark(const Mark& mark, const math::Vec2& at, bool dropped) const
{
    if ((mark.position - at).Length() < kSnapDistance) return true;
    // A slice let go with its middle on the mark's picture looks placed: it counts as placed,
    // where the snap distance alone refused a drop on a large mark's rim. Only a drop: carried
    // over a mark's rim on its way to another, it would snap to the first one it crosses.
    if (!dropped) return false;
    // The box ignores the mark's tilt. Without a mark picture it has no extent, and the snap
    // distance above is what counts.
    const math::Vec2 half = mark_.size * GetItemScale() * 0.5f;
    return std::abs(at.x - mark.position.x) <= half.x && std::abs(at.y - mark.position.y) <= half.y;
}

bool ZELMinigameFaceMask::PlaceOnMark(Item& item, bool dropped)
{
    // The nearest mark that takes the slice: two large marks' pictures may overlap, and a slice
    // let go by the left eye went to the right one, listed first.
    size_t taken = marks_.size();
    float nearest = 0.0f;
    for (size_t m = 0; m < marks_.size(); ++m) {
        if (!IsOnMark(marks_[m], item.position, dropped)) continue;
        const float distance = (marks_[m].position - item.position).Length();
        // The first match is taken at any distance, later ones only if strictly nearer.
        if (taken != marks_.size() && distance >= nearest) continue;
        taken = m;
        nearest = distance;
    }
    if (taken == marks_.size()) return false;
    // Copied before the erase, which invalidates this index.
    item.position = marks_[taken].position;
    item.placed = true;
    marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(taken));
    held_ = -1;
    // After a snap in mid-drag the button is still down, so holding_ stays true and no painting
    // stroke can start until the release. On a release OnPointerUp has already cleared
    // buttonDown_, and holding_ ends here.
    holding_ = buttonDown_;
    finished_ = IsComplete();
    return true;
}

bool ZELMinigameFaceMask::OnPointerUp(const math::Vec2& point)
{
    // Cleared first, because PlaceOnMark copies it into holding_.
    buttonDown_ = false;
    // A release close to home returns early with held_ and holding_ still set, and the base isn't
    // told of it. The slice then follows the pointer until a later release places it or sends it
    // home.
    if (held_ >= 0 && held_ < static_cast<int32_t>(items_.size())) {
        Item& item = items_[static_cast<size_t>(held_)];
        if (!item.placed) {
            // A click lifts the item: it follows the pointer until a release away from home.
            if ((point + grab_ - item.home).Length() < kKeepHeldDistance) return false;
            // Let go where it lies on a mark, it stays there.
            if (!PlaceOnMark(item, true)) item.position = item.home;
        }
        held_ = -1;
    }
    // Both held_ and holding_ must be settled before the cursor is chosen from them.
    holding_ = false;
    UpdateCursorState(point);
    return ZELMinigameFillMask::OnPointerUp(point);
}

void ZELMinigameFaceMask::UpdateCursorState(const math::Vec2& point)
{
    // State 2 means a slice is held or under the pointer, and 1 that the pointer is free. State -1
    // shows no cursor, while the button is still down after a snap. During painting the state
    // stays as it is.
    int32_t state = cursorState_;
    if (held_ >= 0) {
        state = 2;
    } else if (holding_) {
        state = -1;
    } else if (!painting_) {
        state = 1;
        const math::Vec2 origin = GetOrigin();
        const math::Vec2 size = item_.size * GetItemScale();
        for (const Item& item : items_) {
            math::Vec4 rect;
            ZELRectSet(rect, origin + item.position - size * 0.5f, size);
            if (!item.placed && ZELRectContains(rect, point)) {
                state = 2;
                break;
            }
        }
    }
    // SetCursor is called only on a change, since this runs on every pointer move without a slice.
    if (state == cursorState_) return;
    cursorState_ = state;
    SetCursor(state);
}

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigameFaceMask::Tick(float dt)
{
    // Remembered so a change made by the base tick can be noticed below and the face updated.
    const int32_t hearts = hearts_;
    ZELMinigameFillMask::Tick(dt);
    if (rotateItems_) {
        for (Mark& mark : marks_) {
            // Kept within one turn, so the angle never loses its precision.
            mark.angle = std::fmod(mark.angle - 10.0f * dt, 360.0f);
            // std::fmod keeps the sign, so a negative angle needs a full turn added: 3 less a step
            // of 5 is -2, which becomes 358.
            if (mark.angle < 0.0f) mark.angle += 360.0f;
        }
    }
    if (hearts_ != hearts) UpdateFace();
}

void ZELMinigameFaceMask::DrawItem(const math::Vec2& origin, Item& item)
{
    const float factor = zelarrange::TrayGrowth(item.position, item.home, vertical_, trayFit_);
    // Stored for the border in OnPointerDrag, which uses the size last drawn.
    item.drawScale = GetItemScale() * factor;
    item_.Draw(origin + item.position, item_.size * item.drawScale, perItemRotation_ ? item.angle : 0.0f,
               0xFFFFFFFFu);
}

void ZELMinigameFaceMask::Render(const math::Vec2& position, const math::Vec2& size)
{
    // The base draws first, so marks and slices lie above the painted mask.
    ZELMinigameFillMask::Render(position, size);
    const math::Vec2 origin = GetOrigin();
    const float s = GetItemScale();
    for (const Mark& mark : marks_) {
        mark_.Draw(origin + mark.position, mark_.size * s, perItemRotation_ ? mark.angle : 0.0f, 0xFFFFFFFFu);
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        if (static_cast<int32_t>(i) != held_) DrawItem(origin, items_[i]);
    }
    // The held slice comes last, above the other slices.
    if (held_ >= 0 && held_ < static_cast<int32_t>(items_.size())) DrawItem(origin, items_[static_cast<size_t>(held_)]);
    RenderEffect();
    // Drawn on top of everything else; state -1 leaves it out.
    if (cursorState_ > 0) RenderCursor();
}
