/*
 * Lets the player drag a prop between a few fixed tiles and put it to use on a waiting customer,
 * and lets a floor tile activate the sliding doors named in its parameters. A press saves the
 * prop's tile, sort and mirroring, moves snap it from tile to tile, and the release picks a spot
 * and tries to start a treatment. On success an actor is sent to the prop. Later state changes
 * take over: the active state hides the prop's own picture so that Render can draw it, and the
 * rest state hands over the item and clears the busy flag. The door trigger looks up its doors at
 * Init, keeps them by serial and finds them again whenever an actor enters.
 */
#include "game/rules/zel_prop_logic_steamer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"
#include "game/rules/zel_customer.h"
#include "graphics/debug_draw.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_tile.h"
#include "hst/world/hst_util.h"
#include "game/rules/zel_prop_logic.h"

namespace {

constexpr const char* kStationName = "env1_facilitator_haircut";
constexpr const char* kSteamerItem = "env1_hair_steamer";
const num::HashedName kSteamerLogic("env1_getHairsteamer");
const num::HashedName kRestState("hair_steamer");
const num::HashedName kActiveState("hair_steamer_active");
const num::HashedName kSlidingDoorLogic("sliding_door");
constexpr num::ColorARGB kUntinted = 0xFFFFFFFFu;
// Alpha is 0 but the colour is white, so only the opacity differs from kUntinted.
constexpr num::ColorARGB kInvisible = 0x00FFFFFFu;
constexpr num::ColorARGB kNearestSpotColour = 0x3264FF64u;
constexpr num::ColorARGB kOtherSpotColour = 0x326464FFu;
constexpr num::ColorARGB kBusyColour = 0x32FF3232u;
constexpr num::ColorARGB kTriggerColour = 0x6428F020u;
constexpr float kHighlightWidth = 0.008f;
// Drawn over everything else of the level while dragged.
constexpr float kDragSort = 100.0f;
// A point on a tile's edge belongs to that tile despite rounding.
constexpr float kTileEdge = 1e-4f;

// Walks the level's whole object list, so the cost grows with the level. Serial 0 stands for no
// prop, and a prop that has left the level gives null instead of a stale pointer.
hst::HSTProp* PropBySerial(const hst::HSTLevel* level, uint32_t serial)
{
    if (!level || serial == 0) return nullptr;
    for (hst::HSTObj* obj : level->GetObjects()) {
        if (obj && obj->GetSerial() == serial && obj->IsProp()) return static_cast<hst::HSTProp*>(obj);
    }
    return nullptr;
}

// The customer group of what lies under the pointer (a client, her order bubble, her seat or
// station), the steamer itself left out; the first in click order wins. Null over nobody's.
hst::HSTCustomerGroup* GroupUnder(const hst::HSTLevel& level, const hst::HSTProp& steamer, const math::Vec2& world)
{
    const hst::HSTController* controller = level.GetController();
    if (!controller) return nullptr;
    const hst::HSTObj* best = nullptr;
    hst::HSTCustomerGroup* found = nullptr;
    const hst::HSTObjList& objects = level.GetObjects();
    for (size_t i = objects.Size(); i-- > 0;) {
        hst::HSTObj* obj = objects.At(i);
        // The steamer must be skipped because it is under the pointer throughout a drag and would
        // otherwise be tested as its own target.
        if (!obj || obj == &steamer || !obj->IsVisible() || !obj->ContainsPoint(world)) continue;
        hst::HSTCustomerGroup* group = nullptr;
        if (auto* actor = obj->IsActor() ? dynamic_cast<hst::HSTActor*>(obj) : nullptr) {
            group = controller->FindCustomerGroupOfActor(actor);
        } else if (obj->IsProp()) {
            group = controller->FindCustomerGroupUsingProp(obj);
        }
        // Objects that belong to no group are passed over, so scenery on top of a client does not
        // hide her. When neither of two objects sorts before the other, the one later in the
        // level's list stays, as the loop runs from the back.
        if (group && (!best || hst::HSTObj::PickOrderLess(*obj, *best))) {
            best = obj;
            found = group;
        }
    }
    return found;
}

// Rounds down, not toward zero, so -0.5 gives tile -1 and not tile 0. A value of 2.99995 becomes
// 3.00005 with the edge allowance and counts as tile 3.
int32_t TileIndex(float value)
{
    // Far outside any grid; held so that the conversion stays defined.
    return static_cast<int32_t>(std::clamp(std::floor(value + kTileEdge), -1.0e6f, 1.0e6f));
}

} // namespace

// ---- Hair steamer ------------------------------------------------------------------------------

ZELHairSteamerMechanic::ZELHairSteamerMechanic(hst::HSTProp* prop) : HSTPropLogic(prop) {}

ZELHairSteamerMechanic::~ZELHairSteamerMechanic() = default;

// The distance counts steps along rows and columns, with no diagonals. From (6,5), the spots
// (2,1), (5,4) and (8,4) lie 8, 2 and 3 away, so index 1 is returned. The sums are 64-bit so that
// extreme coordinates cannot overflow.
size_t ZELHairSteamerMechanic::NearestSpot(const std::vector<Spot>& spots, int32_t a, int32_t b)
{
    size_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < spots.size(); ++i) {
        const int64_t distance = std::llabs(static_cast<int64_t>(spots[i].x) - a) +
                                 std::llabs(static_cast<int64_t>(spots[i].y) - b);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Reads the spots, sorts them by row and stands the prop on the first. With "6,2,1,3,0,0" the
// spots become (3,0) unmirrored as home and (6,2) mirrored. Success leaves at least one spot,
// which the pointer handlers rely on when they index the list.
bool ZELHairSteamerMechanic::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    ghost_.reset();
    if (Graphics* graphics = Graphics::GetInstance()) ghost_.reset(graphics->GetShaderPackage("variable_alpha"));
    if (ghost_) ghost_->SetParameter("alpha_mul", 0.2f);

    const std::vector<int32_t> values = num::SplitInts(params);
    // Checked before the old spots are cleared, so bad parameters leave the earlier list as it
    // was.
    if (values.empty() || values.size() % 3 != 0) {
        LOG_MSG(MSG_BADDATA) << "hair_steamer_mechanic params must specify at least one set of 3 coords (x,y,flipped)";
        return false;
    }
    spots_.clear();
    for (size_t i = 0; i + 2 < values.size(); i += 3) spots_.push_back({values[i], values[i + 1], values[i + 2] == 1});
    // The sort is stable, so of several spots in the topmost row the one written first in the
    // parameters becomes home.
    std::stable_sort(spots_.begin(), spots_.end(), [](const Spot& a, const Spot& b) { return a.y < b.y; });
    spotIndex_ = 0;
    busy_ = dragging_ = drawing_ = false;
    groupSerial_ = 0;
    // Taken before any drag or use changes the sort offset; later raises are computed from this
    // value so that they cannot add up.
    baseSort_ = prop_->GetSortOffset();
    PlaceOnTile(spots_.front().x, spots_.front().y, spots_.front().flipped);
    return true;
}

// Looks the group up afresh on each call, so a group that left during the treatment gives null and
// callers must allow for that.
hst::HSTCustomerGroup* ZELHairSteamerMechanic::GetCustomerGroup() const
{
    const hst::HSTLevel* level = prop_->GetLevel();
    const hst::HSTController* controller = level ? level->GetController() : nullptr;
    if (!controller || groupSerial_ == 0) return nullptr;
    for (const auto& group : controller->GetCustomerGroups()) {
        if (group && group->GetSerial() == groupSerial_) return group.get();
    }
    return nullptr;
}

bool ZELHairSteamerMechanic::ProvideItem(hst::HSTCustomerGroup& group, const num::HashedName& item)
{
    // Only the game's groups work through services; a framework group has nothing to take it.
    auto* salonGroup = dynamic_cast<ZELCustomerGroup*>(&group);
    if (!salonGroup) {
        LOG_MSG(MSG_BADDATA) << "zel_prop_logic_steamer: group " << group.GetSerial() << " cannot take "
                             << item.GetName();
        return false;
    }
    return salonGroup->ProvideItemToCustomer(item);
}

// Turns a world point into tile coordinates by undoing the prop's offsets and the level's origin.
// With both zero and tiles 40 wide, x = 130 gives 3.25 and so tile 3. On failure x and y stay
// untouched, which OnPointerRelease depends on.
bool ZELHairSteamerMechanic::TileUnder(const math::Vec2& world, int32_t& x, int32_t& y) const
{
    const hst::HSTLevel* level = prop_->GetLevel();
    if (!level) return false;
    const math::Vec2 size = level->GetTileSize();
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones before the division.
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return false;
    // The prop's position is its tile's corner less its offsets.
    const math::Vec2 corner = world + math::Vec2(prop_->GetXOffset(), prop_->GetYOffset()) - level->GetOrigin();
    x = TileIndex(corner.x / size.x);
    y = TileIndex(corner.y / size.y);
    return true;
}

// The flag is kept even when there is no animation yet; RenderBelow copies it to the picture
// later.
void ZELHairSteamerMechanic::SetMirrored(bool mirrored)
{
    mirrored_ = mirrored;
    if (bones::VAnimInstance* anim = prop_->GetAnimation()) anim->flipped = mirrored;
}

void ZELHairSteamerMechanic::PlaceOnTile(int32_t x, int32_t y, bool mirrored)
{
    prop_->SetTile(x, y);
    SetMirrored(mirrored);
}

bool ZELHairSteamerMechanic::OnPointerPress(const math::Vec2& world)
{
    if (busy_ || dragging_) return false;
    dragging_ = true;
    // Keeps the grabbed point under the pointer. With the prop at (100,60) and the press at
    // (110,75) the offset is (-10,-15), so moving to (150,75) puts the prop's position at (140,60)
    // with no jump.
    grabOffset_ = prop_->GetPosition() - world;
    savedX_ = prop_->GetTileX();
    savedY_ = prop_->GetTileY();
    // Must be read before the drag value replaces it below, or a cancelled drag would leave the
    // steamer on top of the level.
    savedSort_ = prop_->GetSortOffset();
    savedMirrored_ = mirrored_;
    prop_->SetSortOffset(kDragSort);
    return true;
}

void ZELHairSteamerMechanic::OnPointerMove(const math::Vec2& world)
{
    int32_t x = 0;
    int32_t y = 0;
    if (!dragging_ || !TileUnder(world + grabOffset_, x, y)) return;
    prop_->SetTile(x, y);
    // The picture already turns the way it would stand at the nearest spot, home included, before
    // the player lets go.
    SetMirrored(spots_[NearestSpot(spots_, x, y)].flipped);
}

void ZELHairSteamerMechanic::OnPointerRelease(const math::Vec2& world)
{
    if (!dragging_) return;
    // Let go over a client, the steamer is meant for her: it goes to the spot by her station, or
    // home when she is not at one. Only a drop on nobody goes to the nearest spot, else a client
    // at a basin would send it to whoever sits at the nearest station.
    const hst::HSTLevel* level = prop_->GetLevel();
    hst::HSTCustomerGroup* client = level ? GroupUnder(*level, *prop_, world) : nullptr;
    size_t nearest = 0;
    if (client) {
        nearest = SpotBesideStationOf(*client);
    } else {
        int32_t x = prop_->GetTileX();
        int32_t y = prop_->GetTileY();
        // The result may be ignored: when no tile can be found, x and y still hold the tile the
        // prop was last dragged to.
        TileUnder(world + grabOffset_, x, y);
        nearest = NearestSpot(spots_, x, y);
    }
    const Spot& spot = spots_[nearest];
    // The prop has to stand on the chosen spot before StartSteaming runs, because that searches
    // for a station from the prop's position.
    PlaceOnTile(spot.x, spot.y, spot.flipped);
    prop_->SetSortOffset(savedSort_);
    spotIndex_ = nearest;
    dragging_ = false;
    // Spot 0 is home and never starts a treatment. On success StartSteaming has already set the
    // sort offset, so nothing below may run.
    if (nearest != 0 && StartSteaming(client)) return;
    prop_->SetTile(savedX_, savedY_);
    SetMirrored(false);
    // On the home tile the original sort value returns. On another tile the value saved at the
    // press is kept, which is baseSort_ + 1 if the steamer was used there before.
    prop_->SetSortOffset(savedX_ == spots_.front().x && savedY_ == spots_.front().y ? baseSort_ : savedSort_);
    spotIndex_ = 0;
}

size_t ZELHairSteamerMechanic::SpotBesideStationOf(const hst::HSTCustomerGroup& group) const
{
    const hst::HSTProp* table = group.GetTableProp();
    if (!table || table->GetData() != kStationName || spots_.size() < 2) return 0;
    // The home spot is no place of use.
    const std::vector<Spot> places(spots_.begin() + 1, spots_.end());
    // The search runs on a copy without the home spot, so its result is one lower than the index
    // in spots_. Index 1 among the places is index 2 in spots_.
    return 1 + NearestSpot(places, table->GetTileX(), table->GetTileY());
}

void ZELHairSteamerMechanic::OnPointerCancel()
{
    if (!dragging_) return;
    dragging_ = false;
    prop_->SetTile(savedX_, savedY_);
    SetMirrored(savedMirrored_);
    prop_->SetSortOffset(savedSort_);
}

// Makes all its checks before it changes anything, so a false result leaves group, actor and prop
// untouched and the caller only has to move the prop back.
bool ZELHairSteamerMechanic::StartSteaming(const hst::HSTCustomerGroup* client)
{
    hst::HSTLevel* level = prop_->GetLevel();
    hst::HSTController* controller = level ? level->GetController() : nullptr;
    if (!controller) return false;
    const hst::HSTTableGroup* station = controller->FindNearestTableGroupByName(prop_->GetPosition(), kStationName);
    if (!station || !station->table || !station->inUse) return false;
    hst::HSTCustomerGroup* group = controller->FindCustomerGroupUsingProp(station->table);
    // A drop aimed at one client must not serve another, even if the nearest station in use is
    // someone else's.
    if (!group || (client && group != client)) return false;
    // The group must be at the step of its visit that asks for the steamer, and below it must
    // still need the item.
    if (!group->GetLogic() || group->GetLogic()->Name.GetHash() != kSteamerLogic.GetHash()) return false;
    if (!group->HasNeed(std::string(kSteamerItem))) return false;
    const hst::HSTPropStateInfo* state = prop_->GetStateInfo();
    // The actor who operates the steamer is named by the target of the prop's current state.
    // Without one nobody could finish the treatment, so it is not begun.
    hst::HSTActor* actor = state && !state->Target.IsEmpty() ? level->GetActor(state->Target, false) : nullptr;
    if (!actor) return false;

    groupSerial_ = group->GetSerial();
    group->CloseBubble();
    group->SetState("hair_steam");
    group->SetCustomerActions("wait_special");
    // Set before the actor arrives, so the steamer cannot be picked up again while someone is
    // walking to it.
    busy_ = true;
    actor->AddActions("go_here, activate_obj", prop_, false, "ZELHairSteamerMechanic::OnEndDrag");
    prop_->SetSortOffset(baseSort_ + 1.0f);
    return true;
}

// Ends or begins a use as the prop's state changes; states other than these two are ignored.
void ZELHairSteamerMechanic::OnStateChanged(const num::HashedName& state)
{
    if (state.GetHash() == kRestState.GetHash()) {
        hst::HSTCustomerGroup* group = GetCustomerGroup();
        // The rest state can also be entered with no treatment running or after the group has
        // left; then no item is given.
        if (busy_ && group) {
            hst::HSTActor* first = group->GetLeader();
            if (hst::HSTAction* action = first ? first->GetCurrentAction() : nullptr) action->MarkInterrupted();
            ProvideItem(*group, num::HashedName(kSteamerItem));
        }
        // It rests beside the station, still over the seat: the next client sits in front of
        // it and would hide it. Never more than one step, however often it was used.
        if (busy_) prop_->SetSortOffset(spotIndex_ == 0 ? baseSort_ : baseSort_ + 1.0f);
        // Cleared only now because GetCustomerGroup above needs the serial. Likewise busy_ falls
        // last, since both the hand-over and the sort offset test it.
        groupSerial_ = 0;
        prop_->SetColor(kUntinted);
        busy_ = dragging_ = false;
    } else if (state.GetHash() == kActiveState.GetHash()) {
        // The index is held inside the list, and with no spots the current mirroring stays.
        SetMirrored(spots_.empty() ? mirrored_ : spots_[std::min(spotIndex_, spots_.size() - 1)].flipped);
        // The prop's own picture turns transparent because Render draws the steamer with its
        // highlight while it is busy.
        prop_->SetColor(kInvisible);
        busy_ = true;
        dragging_ = false;
    }
}

void ZELHairSteamerMechanic::RenderBelow(const math::Vec2&, float)
{
    bones::VAnimInstance* anim = prop_->GetAnimation();
    // While Render is drawing, the animation is left alone, since Render is changing the prop's
    // tile, mirroring and colour for its own passes.
    if (!anim || drawing_) return;
    anim->flipped = mirrored_;
    anim->SetPartColor(prop_->GetColor());
}

void ZELHairSteamerMechanic::DrawProp(Shader* shader, const math::Vec2& camera, float zoom)
{
    bones::VAnimInstance* anim = prop_->GetAnimation();
    if (!anim) return;
    // The animation is moved to the prop's anchor on each draw, because Render shifts the prop
    // from spot to spot between calls. A null shader draws it plainly.
    anim->position = prop_->GetAnchor();
    if (shader) shader->Begin();
    anim->Render(camera, zoom);
    if (shader) shader->End();
}

// Has no separate ghost objects: it moves the real prop to each spot, draws it there and then puts
// it back. The drawing_ flag stops a nested call from starting this again.
void ZELHairSteamerMechanic::Render(const math::Vec2& camera, float zoom)
{
    bones::VAnimInstance* anim = prop_->GetAnimation();
    if (drawing_ || !anim || spots_.empty()) return;
    drawing_ = true;
    if (dragging_) {
        // Saved before the loop moves the prop; without them the dragged tile would be lost after
        // the first ghost.
        const int32_t dragX = prop_->GetTileX();
        const int32_t dragY = prop_->GetTileY();
        const size_t nearest = NearestSpot(spots_, dragX, dragY);
        // Starts at 1 because home is not a place of use. When home is the nearest spot, no ghost
        // gets the nearest colour.
        for (size_t i = 1; i < spots_.size(); ++i) {
            PlaceOnTile(spots_[i].x, spots_[i].y, spots_[i].flipped);
            hst::HSTUtil::DrawSolidColor(anim, prop_->GetAnchor(), kHighlightWidth,
                                         i == nearest ? kNearestSpotColour : kOtherSpotColour, camera, zoom);
            DrawProp(ghost_.get(), camera, zoom);
        }
        prop_->SetColor(kUntinted);
        PlaceOnTile(dragX, dragY, spots_[nearest].flipped);
    } else if (busy_) {
        prop_->SetColor(kUntinted);
        hst::HSTUtil::DrawSolidColor(anim, prop_->GetAnchor(), kHighlightWidth, kBusyColour, camera, zoom);
        DrawProp(nullptr, camera, zoom);
        // Transparent again after the highlighted picture is drawn, so the steamer is not shown a
        // second time by the prop's usual drawing.
        prop_->SetColor(kInvisible);
    }
    drawing_ = false;
}

// ---- Sliding-door trigger ----------------------------------------------------------------------

bool ZELSlidingDoorTriggerLogic::Init(const std::string& params)
{
    HSTTileLogic::Init(params);
    doors_.clear();
    hst::HSTLevel* level = tile_ ? tile_->GetLevel() : nullptr;
    // A tile without a level is no error; it just has no doors.
    if (!level) return true;
    for (const std::string& name : num::SplitNamesToVector(params)) {
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(name), found, true);
        for (hst::HSTProp* prop : found) {
            hst::HSTPropLogic* logic = prop->GetLogic();
            if (!logic || logic->GetName().GetHash() != kSlidingDoorLogic.GetHash()) continue;
            if (!dynamic_cast<ZELSlidingDoorLogic*>(logic)) continue;
            // A door matched by two of the names is stored once, or a single step on the tile
            // would activate it twice.
            if (std::find(doors_.begin(), doors_.end(), prop->GetSerial()) == doors_.end())
                doors_.push_back(prop->GetSerial());
        }
    }
    return true;
}

std::vector<hst::HSTProp*> ZELSlidingDoorTriggerLogic::GetDoors() const
{
    std::vector<hst::HSTProp*> doors;
    const hst::HSTLevel* level = tile_ ? tile_->GetLevel() : nullptr;
    for (const uint32_t serial : doors_) {
        hst::HSTProp* prop = PropBySerial(level, serial);
        // The logic is tested again because it may have changed since Init. The cast of a null
        // logic is null too, so every prop returned has a logic and OnActorEnter can call it
        // without a check.
        if (prop && dynamic_cast<ZELSlidingDoorLogic*>(prop->GetLogic())) doors.push_back(prop);
    }
    return doors;
}

void ZELSlidingDoorTriggerLogic::OnActorEnter(hst::HSTActor* actor)
{
    for (hst::HSTProp* door : GetDoors()) door->GetLogic()->OnActivate(actor);
}

void ZELSlidingDoorTriggerLogic::DebugDraw(const math::Vec2& cameraOrigin, float zoom)
{
    const hst::HSTLevel* level = tile_ ? tile_->GetLevel() : nullptr;
    if (!level) return;
    const math::Vec2 size = level->GetTileSize();
    const math::Vec2 corner = level->GetOrigin() + math::Vec2(static_cast<float>(tile_->GetX()) * size.x,
                                                              static_cast<float>(tile_->GetY()) * size.y);
    // World to screen: with the tile corner at (120,80), the camera at (20,0) and zoom 2, the box
    // starts at (200,160), and a tile 40 wide is drawn 80 wide.
    const math::Vec2 a = (corner - cameraOrigin) * zoom;
    dd::Manager::GetInstance().AddBox2D(a, a + size * zoom, kTriggerColour);
}
