/*
 * Runs a game in which pictures are dragged from a tray onto marks, and holds the rectangle,
 * picture and tray helpers it is built from. OnInitGame reads the parameters, loads the pictures
 * and finds the two areas; ComputeFit and PlaceItems then fill items_ and marks_. A pick stores an
 * index in dragged_, dragging moves that item until PlaceOn snaps it to a mark, and a release
 * places it or sends it home. Placing erases the mark but keeps the item, so item indices hold for
 * the whole round.
 */
#include "game/minigames/zel_minigame_arrange.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/log.h"
#include "core/random.h"
#include "game/rules/zel_data.h"
#include "graphics/draw2d.h"
#include "hst/world/hst_actor.h"
#include "ui/sprite_set.h"
#include "ui/ui_widget.h"

// ---- Rectangles ------------------------------------------------------------------------------

bool ZELRectContains(const math::Vec4& rect, const math::Vec2& point)
{
    // All four edges count as inside, so a point on the border shared by two rectangles is in
    // both.
    return point.x >= rect.x && point.x <= rect.x + rect.z && point.y >= rect.y && point.y <= rect.y + rect.w;
}

void ZELRectClear(math::Vec4& rect) { rect = math::Vec4(0.0f, 0.0f, 0.0f, 0.0f); }

void ZELRectSet(math::Vec4& rect, const math::Vec2& position, const math::Vec2& size)
{
    rect = math::Vec4(position.x, position.y, size.x, size.y);
}

math::Vec2 ZELRectRandomPlace(const math::Vec4& rect, const math::Vec2& box)
{
    // Rand15 spans 0..32767, so the fraction spans the whole free room and no more.
    const auto fraction = [](float room) {
        // With no room to spare the fraction is fixed at a half, which centres the box: a box 0.3
        // wide in a rectangle 0.2 wide has room -0.1, starts 0.05 left of the rectangle and sticks
        // out 0.05 on the right.
        return room >= 0.0f ? static_cast<float>(num::Rand15()) / 32767.0f : 0.5f;
    };
    const float rx = fraction(rect.z - box.x);
    const float ry = fraction(rect.w - box.y);
    return {rect.x + (rect.z - box.x) * rx, rect.y + (rect.w - box.y) * ry};
}

math::Vec2 ZELRectRandomCentre(const math::Vec4& rect, const math::Vec2& box)
{
    return ZELRectRandomPlace(rect, box) + box * 0.5f;
}

// ---- Pictures --------------------------------------------------------------------------------

bool ZELMinigamePicture::Load(const std::string& name)
{
    // Emptied first, so a failed load can't leave the previous picture behind.
    Release();
    if (name.empty()) return false;
    sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
    size = sprite.GetRectSize();
    // The sprite may have no size yet. The sprite set's declared size in pixels, times the inverse
    // screen size, gives the same screen fractions.
    if (size.x <= 0.0f || size.y <= 0.0f) {
        const ui::SpriteInstance* instance = ui::SpriteSet::Instance().Find(name);
        if (instance) {
            size = {static_cast<float>(instance->width) * gfx::GetInvScreenWidth(),
                    static_cast<float>(instance->height) * gfx::GetInvScreenHeight()};
        }
    }
    // Only a positive, finite size passes, since the layout code divides by sizes and multiplies
    // with them.
    loaded = size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y);
    if (!loaded) Release();
    return loaded;
}

void ZELMinigamePicture::Release()
{
    sprite.Release();
    size = {0.0f, 0.0f};
    loaded = false;
}

void ZELMinigamePicture::Draw(const math::Vec2& centre, const math::Vec2& drawSize, float angle,
                              num::ColorARGB colour)
{
    if (!loaded) return;
    // The sprite is placed by its corner, so half the size comes off the centre: centre (0.5, 0.5)
    // with size (0.2, 0.1) gives corner (0.4, 0.45).
    sprite.SetTransform(centre - drawSize * 0.5f, drawSize, angle, 1.0f, colour);
    sprite.Draw();
}

// ---- Shared layout ---------------------------------------------------------------------------

namespace zelarrange {

void GridFor(const math::Vec4& area, int32_t count, int32_t& columns, int32_t& rows)
{
    columns = rows = 1;
    const auto screenW = static_cast<float>(gfx::GetScreenWidth());
    const auto screenH = static_cast<float>(gfx::GetScreenHeight());
    // On a 1024 x 768 screen an area of 0.5 x 0.5 is 512 x 384 pixels. For 5 items the grid grows
    // to 2 x 1 (cells 256 x 384), then 2 x 2 (256 x 192), then 3 x 2, and one cell stays empty.
    // The loop ends only with at least count cells, which PlaceItems relies on when it draws
    // cells.
    while (columns * rows < count) {
        const float cellW = screenW * area.z / static_cast<float>(columns);
        const float cellH = screenH * area.w / static_cast<float>(rows);
        if (cellW >= cellH) {
            ++columns;
        } else {
            ++rows;
        }
    }
}

math::Vec2 TrayPoint(const math::Vec4& tray, bool vertical, int32_t index, int32_t count)
{
    math::Vec2 start(tray.x, tray.y);
    math::Vec2 end(tray.x + tray.z, tray.y + tray.w);
    if (vertical) {
        start.x = end.x = tray.x + tray.z * 0.5f;
    } else {
        start.y = end.y = tray.y + tray.w * 0.5f;
    }
    // The line is cut into count + 0.5 slots, with a quarter slot spare at each end. For 4 items
    // the fractions are 0.75, 1.75, 2.75 and 3.75 over 4.5, or about 0.17, 0.39, 0.61 and 0.83.
    return start + (end - start) * ((static_cast<float>(index) + 0.75f) / (static_cast<float>(count) + 0.5f));
}

float TrayFit(const math::Vec4& tray, bool vertical, int32_t count, const math::Vec2& largest)
{
    const float slots = static_cast<float>(count) + 0.5f;
    const math::Vec2 slot = vertical ? math::Vec2(tray.z, tray.w / slots) : math::Vec2(tray.z / slots, tray.w);
    // Taking the larger of slot and picture keeps both ratios at 1 or below, so small pictures
    // aren't enlarged. A slot of 0.1 x 0.2 and a picture of 0.15 x 0.1 give ratios 0.67 and 1, and
    // the fit is 0.67.
    const float maxW = std::max(slot.x, largest.x);
    const float maxH = std::max(slot.y, largest.y);
    if (maxW <= 0.0f || maxH <= 0.0f) return 1.0f;
    return std::min(slot.x / maxW, slot.y / maxH);
}

float TrayGrowth(const math::Vec2& position, const math::Vec2& home, bool vertical, float fit)
{
    // Only the distance across the tray counts, so an item slid along the tray keeps its tray
    // size. With a fit of 0.6, a distance of 0.05 gives 0.4 * 0.5 + 0.6 = 0.8, and the factor
    // reaches 1 at 0.1 without a jump.
    const float d = vertical ? std::fabs(position.x - home.x) : std::fabs(position.y - home.y);
    return d < 0.1f ? (1.0f - fit) * (d * 10.0f) + fit : 1.0f;
}

void ReadItemParams(const num::NamedValueList& params, ItemParams& items)
{
    static const num::HashedName kItemImage("ItemImage"), kMarkImage("MarkImage"), kCount("ItemCount"),
        kScale("ItemScale"), kBorder("ItemBorder"), kRotate("RotateItems");
    // A key given twice takes its last value. RotateItems works by being present: its value isn't
    // read, and no key turns rotation off again.
    for (const num::NamedValue& entry : params) {
        if (entry.name == kItemImage) {
            items.itemImage = entry.value;
        } else if (entry.name == kMarkImage) {
            items.markImage = entry.value;
        } else if (entry.name == kCount) {
            items.count = ZELMinigame::ParamInt(entry, 1, 25);
        } else if (entry.name == kScale) {
            items.scale = ZELMinigame::ParamPercent(entry, 0.1f, 3.0f);
        } else if (entry.name == kBorder) {
            items.border = ZELMinigame::ParamPercent(entry, 0.05f, 0.95f);
        } else if (entry.name == kRotate) {
            items.rotate = true;
        }
    }
}
} // namespace zelarrange

// ---- Set-up ----------------------------------------------------------------------------------

void ZELMinigameArrange::Reset()
{
    // The base state goes first, then everything OnInitGame and the pointer handlers fill in; a
    // dragged_ of -1 means that no item is held.
    ZELMinigame::Reset();
    itemCount_ = 0;
    items_.clear();
    marks_.clear();
    itemBorder_ = 0.0f;
    kinds_ = 0;
    for (ZELMinigamePicture& kind : kindPictures_) kind.Release();
    mark_.Release();
    checkmark_.Release();
    itemScale_ = 1.0f;
    ZELRectClear(tray_);
    ZELRectClear(arrange_);
    trayFit_ = 1.0f;
    vertical_ = false;
    rotateItems_ = false;
    anyMark_ = true;
    dragged_ = -1;
    grab_ = {0.0f, 0.0f};
}

bool ZELMinigameArrange::OnInitGame(const num::NamedValueList& params)
{
    if (!customer_ || !ZELMinigame::OnInitGame(params)) return false;
    // Seeded with the current members, so a key absent from the parameters leaves its member as it
    // was.
    zelarrange::ItemParams items{{}, {}, itemCount_, itemScale_, itemBorder_, rotateItems_};
    zelarrange::ReadItemParams(params, items);
    const std::string& itemImage = items.itemImage;
    const std::string& markImage = items.markImage;
    itemCount_ = items.count;
    itemScale_ = items.scale;
    itemBorder_ = items.border;
    rotateItems_ = items.rotate;
    // The result is ignored on purpose of the game's flow: an unloaded checkmark draws nothing,
    // and the game runs without it.
    checkmark_.Load("mg_checkmark");
    // Without a mark picture each mark shows its own item and takes only that one.
    anyMark_ = !markImage.empty() && mark_.Load(markImage);
    // The order matters, and the first failure ends the set-up. ComputeFit needs the loaded kinds
    // and the tray, and PlaceItems needs both areas, the kinds and the vertical_ flag that
    // ComputeFit sets.
    return LoadItemImages(itemImage) && SetupArea(arrange_, "arrange_area") && SetupArea(tray_, "tray_area") &&
           ComputeFit() && PlaceItems();
}

bool ZELMinigameArrange::LoadItemImages(const std::string& name)
{
    for (ZELMinigamePicture& kind : kindPictures_) kind.Release();
    kinds_ = 0;
    if (!name.empty()) {
        // Pictures are numbered from 1 and the first gap ends the search: with name1, name2 and
        // name4 present, two kinds are loaded.
        for (int32_t j = 1; j <= kMaxKinds; ++j) {
            if (!kindPictures_[j - 1].Load(name + std::to_string(j))) break;
            ++kinds_;
        }
        // Without a numbered picture, the bare name serves as the single kind.
        if (kinds_ == 0 && kindPictures_[0].Load(name)) kinds_ = 1;
    }
    if (kinds_ == 0) {
        LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\" requires valid \"" << name << "\" sprite";
    }
    return kinds_ > 0;
}

bool ZELMinigameArrange::SetupArea(math::Vec4& rect, const std::string& name) { return FindAreaRect(rect, name); }

math::Vec2 ZELMinigameArrange::GetOrigin() const { return GetPlayAreaOrigin(); }

float ZELMinigameArrange::GetItemScale() const
{
    // Item scale is relative to a screen 768 pixels high: a scale of 1 becomes 2 at a height of
    // 1536.
    return itemScale_ * static_cast<float>(gfx::GetScreenHeight()) / 768.0f;
}

math::Vec2 ZELMinigameArrange::KindSize(int32_t kind) const
{
    // An index outside the loaded kinds gets a zero size instead of a read past the array.
    if (kind < 0 || kind >= kinds_) return {0.0f, 0.0f};
    return kindPictures_[kind].size;
}

bool ZELMinigameArrange::ComputeFit()
{
    vertical_ = tray_.w > tray_.z;
    const float s = GetItemScale();
    // Width and height are maximised separately and may come from different kinds: 0.2 x 0.1 and
    // 0.1 x 0.3 give 0.2 x 0.3. One fit then serves every item, so the items keep their relative
    // sizes in the tray.
    math::Vec2 largest(0.0f, 0.0f);
    for (int32_t k = 0; k < kinds_; ++k) {
        largest.x = std::max(largest.x, KindSize(k).x * s);
        largest.y = std::max(largest.y, KindSize(k).y * s);
    }
    trayFit_ = zelarrange::TrayFit(tray_, vertical_, itemCount_, largest);
    return true;
}

bool ZELMinigameArrange::PlaceItems()
{
    items_.clear();
    marks_.clear();
    if (kinds_ == 0) return false;
    // Every kind once, then random kinds: with fewer items than kinds some kinds stay out.
    std::vector<int32_t> pool;
    for (int32_t k = 0; k < kinds_; ++k) pool.push_back(k);
    while (static_cast<int32_t>(pool.size()) < itemCount_) pool.push_back(num::Rand15() % kinds_);

    for (int32_t i = 0; i < itemCount_; ++i) {
        Item item;
        item.position = item.home = zelarrange::TrayPoint(tray_, vertical_, i, itemCount_);
        item.angle = rotateItems_ ? static_cast<float>(num::Rand15() % 360) : 0.0f;
        // The pool starts with at least itemCount_ entries and loses one per item, so it is never
        // empty here and the remainder never divides by zero.
        const size_t drawn = static_cast<size_t>(num::Rand15()) % pool.size();
        item.kind = pool[drawn];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(drawn));
        items_.push_back(item);
    }

    int32_t columns = 1, rows = 1;
    zelarrange::GridFor(arrange_, itemCount_, columns, rows);
    std::vector<int32_t> cells;
    for (int32_t k = 0; k < columns * rows; ++k) cells.push_back(k);
    const math::Vec2 cellSize(arrange_.z / static_cast<float>(columns), arrange_.w / static_cast<float>(rows));
    const float s = GetItemScale();
    for (int32_t i = 0; i < itemCount_; ++i) {
        // Each cell is drawn once, so no two marks share one. GridFor gives at least as many cells
        // as items, which keeps this list filled too.
        const size_t drawn = static_cast<size_t>(num::Rand15()) % cells.size();
        const int32_t cell = cells[drawn];
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(drawn));
        // Cells are numbered row by row: with 3 columns, cell 4 is column 1, row 1.
        const math::Vec2 corner(arrange_.x + static_cast<float>(cell % columns) * cellSize.x,
                                arrange_.y + static_cast<float>(cell / columns) * cellSize.y);
        math::Vec4 rect;
        ZELRectSet(rect, corner, cellSize);
        Mark mark;
        // The mark lands at random within its cell, with room left for the full-size picture; a
        // picture larger than the cell is centred on it. Tilt isn't counted in that room.
        mark.position = ZELRectRandomCentre(rect, KindSize(items_[static_cast<size_t>(i)].kind) * s);
        mark.angle = items_[static_cast<size_t>(i)].angle;
        // Remembers which item gives the mark its shape and tilt. The index stays valid because
        // items_ isn't reordered or shortened during play.
        mark.item = i;
        marks_.push_back(mark);
    }
    return true;
}

// ---- Pointer ---------------------------------------------------------------------------------

bool ZELMinigameArrange::OnPointerPick(const math::Vec2& point)
{
    const math::Vec2 origin = GetOrigin();
    const float s = GetItemScale();
    // Larger than any distance within a picture on the screen, so the first item hit is accepted.
    float best = 10.0f;
    int32_t picked = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.placed) continue;
        // The hit box has the full size even while the item is drawn smaller in the tray.
        // Neighbouring boxes can therefore overlap, and the item whose centre is nearest to the
        // pointer wins.
        const math::Vec2 size = KindSize(item.kind) * s;
        math::Vec4 rect;
        ZELRectSet(rect, origin + item.position - size * 0.5f, size);
        if (!ZELRectContains(rect, point)) continue;
        // Pressing on any unplaced item starts the timer.
        timerRunning_ = true;
        const float distance = (origin + item.position - point).Length();
        if (distance < best) {
            best = distance;
            picked = static_cast<int32_t>(i);
        }
    }
    if (picked >= 0) {
        dragged_ = picked;
        // The item's position is relative to the play area and the point is on the screen, so the
        // offset also takes out the origin. With origin (0.2, 0.1) and an item at (0.3, 0.3), a
        // press at (0.52, 0.41) stores (-0.22, -0.11); a drag to (0.62, 0.41) then gives (0.4,
        // 0.3).
        grab_ = items_[static_cast<size_t>(picked)].position - point;
        PlaySound();
    }
    return false;
}

bool ZELMinigameArrange::OnPointerDrag(const math::Vec2&, const math::Vec2& to)
{
    if (dragged_ < 0 || dragged_ >= static_cast<int32_t>(items_.size())) return false;
    Item& item = items_[static_cast<size_t>(dragged_)];
    item.position = to + grab_;
    const ui::UIWidget* frame = GetPlayArea();
    if (itemBorder_ > 0.0f && frame) {
        // The border is a share of the picture as last drawn: 0.5 keeps an untilted picture wholly
        // inside the frame, while smaller shares let part of it hang out.
        const math::Vec2 b = KindSize(item.kind) * item.drawScale * itemBorder_;
        const math::Vec2 area = frame->GetSize();
        // std::clamp needs an upper bound no lower than the lower one. In a frame 0.1 wide with a
        // border of 0.08, the upper bound would be 0.02, so the max raises it to 0.08.
        item.position.x = std::clamp(item.position.x, b.x, std::max(b.x, area.x - b.x));
        item.position.y = std::clamp(item.position.y, b.y, std::max(b.y, area.y - b.y));
    }
    // The nearest mark in reach that takes the stone: two outlines of one shape may lie close.
    size_t taken = marks_.size();
    // Starting from the snap distance makes it the limit as well: a mark exactly that far away is
    // refused.
    float nearest = kSnapDistance;
    for (size_t m = 0; m < marks_.size(); ++m) {
        const Mark& mark = marks_[m];
        if (!TakesItem(mark, dragged_)) continue;
        const float distance = (mark.position - item.position).Length();
        if (distance >= nearest) continue;
        nearest = distance;
        taken = m;
    }
    if (taken != marks_.size()) PlaceOn(item, taken);
    return false;
}

math::Vec2 ZELMinigameArrange::MarkSize(const Mark& mark) const
{
    if (mark_.loaded) return mark_.size * GetItemScale();
    const auto count = static_cast<int32_t>(items_.size());
    if (mark.item < 0 || mark.item >= count) return {0.0f, 0.0f};
    return KindSize(items_[static_cast<size_t>(mark.item)].kind) * GetItemScale();
}

size_t ZELMinigameArrange::FindDropMark(const Item& item, int32_t index) const
{
    // Let go with its middle on a mark's picture that takes it, the stone lies there: the snap
    // distance alone sent a stone dropped on an outline's rim back to the tray.
    size_t taken = marks_.size();
    float nearest = 0.0f;
    for (size_t m = 0; m < marks_.size(); ++m) {
        const Mark& mark = marks_[m];
        if (!TakesItem(mark, index)) continue;
        // The test uses the upright picture box, whatever the mark's tilt.
        const math::Vec2 half = MarkSize(mark) * 0.5f;
        if (std::fabs(item.position.x - mark.position.x) > half.x ||
            std::fabs(item.position.y - mark.position.y) > half.y) {
            continue;
        }
        const float distance = (mark.position - item.position).Length();
        // The first mark found is taken at any distance; later ones must be strictly nearer, so a
        // tie keeps the earlier mark.
        if (taken != marks_.size() && distance >= nearest) continue;
        taken = m;
        nearest = distance;
    }
    return taken;
}

void ZELMinigameArrange::PlaceOn(Item& item, size_t taken)
{
    // This reference dies with the erase below, so position, angle and effect point are all read
    // before it.
    const Mark& mark = marks_[taken];
    item.position = mark.position;
    // An outline is filled by the stone lying as the outline does.
    if (!anyMark_) item.angle = mark.angle;
    item.placed = true;
    // The checkmark starts at size zero and grows in Tick.
    item.growth = 0.0f;
    const math::Vec2 at = GetOrigin() + mark.position + math::Vec2(0.0f, 0.05f);
    marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(taken));
    // Ends the drag at once: the pointer events that follow leave the placed item alone until a
    // new pick.
    dragged_ = -1;
    StartEffect(at, 0.4f);
    PlaySound();
    finished_ = std::all_of(items_.begin(), items_.end(), [](const Item& i) { return i.placed; });
}

bool ZELMinigameArrange::TakesItem(const Mark& mark, int32_t index) const
{
    if (anyMark_ || mark.item == index) return true;
    // An outline shows only a shape, whatever its tilt: any stone of that shape fits it, or a
    // stone would bounce off an outline just like its own (a long one turned the other way).
    const auto count = static_cast<int32_t>(items_.size());
    if (index < 0 || index >= count || mark.item < 0 || mark.item >= count) return false;
    // A stone may take another's outline of the same kind. Each placement then uses up one stone
    // and one outline of that kind, so the two numbers stay equal and the round can still be
    // finished.
    return items_[static_cast<size_t>(mark.item)].kind == items_[static_cast<size_t>(index)].kind;
}

bool ZELMinigameArrange::OnPointerUp(const math::Vec2&)
{
    // After a snap during the drag dragged_ is already -1, and the release changes nothing.
    if (dragged_ >= 0 && dragged_ < static_cast<int32_t>(items_.size())) {
        Item& item = items_[static_cast<size_t>(dragged_)];
        if (!item.placed) {
            const size_t taken = FindDropMark(item, dragged_);
            if (taken != marks_.size()) {
                PlaceOn(item, taken);
            } else {
                item.position = item.home;
            }
        }
    }
    dragged_ = -1;
    return false;
}

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigameArrange::Tick(float dt)
{
    ZELMinigame::Tick(dt);
    for (Item& item : items_) {
        // Growth rises by 2 per unit of dt, so it is full after 0.5, and it stops at 1.
        if (item.placed) item.growth = std::min(1.0f, item.growth + 2.0f * dt);
    }
}

void ZELMinigameArrange::DrawItem(const math::Vec2& origin, Item& item)
{
    if (item.kind < 0 || item.kind >= kinds_) return;
    const float factor = zelarrange::TrayGrowth(item.position, item.home, vertical_, trayFit_);
    // Kept on the item because OnPointerDrag sizes its border from it.
    item.drawScale = GetItemScale() * factor;
    kindPictures_[item.kind].Draw(origin + item.position, KindSize(item.kind) * item.drawScale, item.angle,
                                  0xFFFFFFFFu);
}

void ZELMinigameArrange::Render(const math::Vec2&, const math::Vec2&)
{
    const math::Vec2 origin = GetOrigin();
    const float s = GetItemScale();
    for (const Mark& mark : marks_) {
        if (mark_.loaded) {
            mark_.Draw(origin + mark.position, mark_.size * s, mark.angle, 0xFFFFFFFFu);
        } else if (mark.item >= 0 && mark.item < static_cast<int32_t>(items_.size())) {
            // The item's own picture, faint, marks its place.
            const int32_t kind = items_[static_cast<size_t>(mark.item)].kind;
            if (kind >= 0 && kind < kinds_) {
                // The top byte is the alpha: 0x64 is 100 of 255, about 39 percent.
                kindPictures_[kind].Draw(origin + mark.position, KindSize(kind) * s, mark.angle, 0x64FFFFFFu);
            }
        }
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        // Left out here and drawn after the loop, so the dragged item lies above the others.
        if (static_cast<int32_t>(i) == dragged_) continue;
        Item& item = items_[i];
        DrawItem(origin, item);
        if (item.placed) checkmark_.Draw(origin + item.position, checkmark_.size * s * item.growth, 0.0f, 0xFFFFFFFFu);
    }
    if (dragged_ >= 0 && dragged_ < static_cast<int32_t>(items_.size())) {
        DrawItem(origin, items_[static_cast<size_t>(dragged_)]);
    }
    RenderEffect();
}

// ---- Back arrange ----------------------------------------------------------------------------

bool ZELMinigameBackArrange::SetupUI()
{
    if (!ZELMinigame::SetupUI()) return false;
    ui::UIWidget* back = RequireWidget("customer_back");
    if (!back) return false;
    const ZELMinigameActorInfo* actor =
        customer_ ? ZELMinigameActorData::Get().Find(customer_->GetInfo().Name.GetName()) : nullptr;
    // Without a picture for this customer the widget keeps its own. The same picture goes to all
    // three states, so the back doesn't change under the pointer.
    if (actor && !actor->backImg.empty()) {
        for (int32_t state : {ui::UIWidget::kStateOff, ui::UIWidget::kStateOver, ui::UIWidget::kStateClick}) {
            back->SetImage(state, actor->backImg);
        }
    }
    return true;
}
