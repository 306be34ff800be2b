/*
 * Provides the common behaviour of things that stand on level tiles, and the waypoints they queue
 * at. Objects are made by type name through a registry of creators and then initialised from a
 * data string, which is kept so that saving can write it out again. An object's position is
 * derived from its tile corner minus its offsets, so changes of tile or offset go through SetTile
 * to keep the two in step. Tick turns the tile row into the depth that the draw order compares. A
 * waypoint of the queue kind keeps its occupants in order of arrival and works out a tile for each
 * from its place in that list.
 */
#include "hst/world/hst_obj.h"

#include <algorithm>
#include <limits>

#include "core/log.h"
#include "core/write_lua.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/shader.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_deco.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr uint32_t kObjTypeActor = num::HashName("ACTOR");
constexpr uint32_t kObjTypeProp = num::HashName("PROP");
constexpr uint32_t kObjTypeDeco = num::HashName("DECO");
constexpr uint32_t kObjGroupSelf = num::HashName("self");
constexpr uint32_t kObjGroupCleaner = num::HashName("cleaner");
constexpr uint32_t kObjGroupCustomer = num::HashName("customer");

HSTObj* MakeBaseObj(HSTLevel* level) { return new HSTObj(level); }

HSTObj* MakePropObj(HSTLevel* level) { return new HSTProp(level); }

// The configuration makes actors, so that a game's actor class takes their place.
HSTObj* MakeActorObj(HSTLevel* level) { return HSTConfig::Instance().CreateActor(level); }

HSTObj* MakeDecoObj(HSTLevel* level) { return new HSTDeco(level); }

bool ObjHasType(const HSTObj& obj, uint32_t hash) { return static_cast<uint32_t>(obj.GetTypeHash()) == hash; }

bool IsCustomerObj(const HSTObj& obj) { return obj.IsActor() && obj.IsInGroup(kObjGroupCustomer); }

// Indexed by kind, so the order must follow the kind constants of HSTWP. Raising kKindCount
// without adding a name here would leave a null pointer at the end.
constexpr const char* kWpKindNames[HSTWP::kKindCount] = {"basic", "queue_spot", "exits", "cutscene"};
constexpr int32_t kWpKindQueueSpot = static_cast<int32_t>(num::HashName("queue_spot"));
constexpr int32_t kWpDirUp = static_cast<int32_t>(num::HashName("up"));
constexpr int32_t kWpDirDown = static_cast<int32_t>(num::HashName("down"));
constexpr int32_t kWpDirLeft = static_cast<int32_t>(num::HashName("left"));
// Places in a line are four tiles apart, zig-zagging sideways by two.
constexpr int64_t kWpPlaceStep = 4;
// Picked by place modulo 3, so the line runs centre, -2, +2 and then centre again.
constexpr int64_t kWpSideSteps[3] = {0, -2, 2};

// Tiles read from a file may sit anywhere; a place far along the line stays in range.
int32_t WpClampTile(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Main thread only, like every object; 0 is left for "no object".
uint32_t NextObjSerial()
{
    static uint32_t last = 0;
    // The counter wraps to 0 after 4294967295 and is stepped on to 1, so serials can repeat after
    // a full round but are never 0.
    if (++last == 0) ++last;
    return last;
}

} // namespace

// The level must not be null, since its tile size is read at once. The box is relative to the
// position: with tiles of 40 by 30 it runs from (-4, -90) to (48, 33), tall enough for a standing
// figure.
HSTObj::HSTObj(HSTLevel* level) : level_(level), serial_(NextObjSerial())
{
    boxMin_ = math::Vec2(-0.1f * level_->GetTileWidth(), -3.0f * level_->GetTileHeight());
    boxMax_ = math::Vec2(1.2f * level_->GetTileWidth(), 1.1f * level_->GetTileHeight());
}

std::string ToFileName(const std::string& name)
{
    std::string out = name;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// The level is told last and must still be alive. By then the derived parts are already destroyed,
// so the pointer serves to identify the object and not to reach its derived class.
HSTObj::~HSTObj()
{
    if (ownsShader_) delete shader_;
    level_->OnObjectRemoved(this);
}

// The built-in types are added on the first call. Register also comes through here, so they are in
// place before a game's own creators are added.
HSTObj::Factory::Registry& HSTObj::GetRegistry()
{
    static Factory::Registry registry;
    static bool filled = false;
    if (!filled) {
        filled = true;
        Factory::Register(registry, "base", &MakeBaseObj, false);
        Factory::Register(registry, "actor", &MakeActorObj, false);
        Factory::Register(registry, "prop", &MakePropObj, false);
        Factory::Register(registry, "deco", &MakeDecoObj, false);
    }
    return registry;
}

void HSTObj::Register(std::string_view typeName, Factory::Creator creator, bool replace)
{
    Factory::Register(GetRegistry(), typeName, creator, replace);
}

// A null level is refused here because the constructors dereference it.
HSTObj* HSTObj::CreateFromName(std::string_view typeName, HSTLevel* level, const std::string& data)
{
    if (!level) return nullptr;
    num::CreateFromNameLog log;
    log.level = util::Logger::MSG_ERROR;
    // The refusal names the record as well as the kind: "ACTOR" alone does not say which one.
    return num::CreateFromName(
        typeName, [&] { return Factory::Create(GetRegistry(), typeName, level); },
        [](HSTObj& obj, std::string_view name) { obj.type_.Assign(std::string(name)); },
        [&](HSTObj& obj) {
            if (obj.Init(data)) return true;
            LOG_MSG(MSG_ERROR) << "Unable to initialize object " << typeName << " \"" << data << "\"";
            return false;
        },
        log);
}

// Tile row 5 with a sort offset of 0.5 and tiles 30 high gives a depth of 165. The depth follows
// the tile and not the drawn position, and after a SetTile it stays old until the next tick.
void HSTObj::Tick(float)
{
    depth_ = (static_cast<float>(tileY_) + sortOffset_) * level_->GetTileHeight();
}

bool HSTObj::Init(const std::string& data)
{
    visible_ = true;
    data_ = data;
    extraFlag_ = false;
    return true;
}

void HSTObj::DebugDraw(const math::Vec2& cameraOffset, float zoom)
{
    dd::Manager& dd = dd::Manager::GetInstance();
    const math::Vec2 corner = level_->GetTileCorner(tileX_, tileY_);
    const auto toScreen = [&](const math::Vec2& world) { return (world - cameraOffset) * zoom; };
    dd.AddBox2D(toScreen(corner), toScreen(corner + level_->GetTileSize()), 0x800000FF, true);
    dd.AddBox2D(toScreen(position_ + boxMin_), toScreen(position_ + boxMax_), 0xC0FFFFFF, false);
    // Both ends of the line are shifted by the same amount, so its slant shows how far the object
    // is displaced from its tile.
    const float halfWidth = boxMax_.x * 0.5f;
    dd.AddLine2D(toScreen(corner + math::Vec2(halfWidth, 0.0f)),
                 toScreen(position_ + math::Vec2(halfWidth, boxMin_.y)), 0xFF0000FF);
}

// Offsets are written scaled by screen size over the reference size, and LoadState applies the
// inverse. On a screen twice the reference height an offset of 0.01 is written as 0.02 and comes
// back as 0.01 there.
bool HSTObj::SaveState(script::WriteLua& writer)
{
    writer.WriteString("Type", ToFileName(type_.GetName()));
    writer.WriteString("Data", ToFileName(data_));
    writer.WriteInt("x", tileX_);
    writer.WriteInt("y", tileY_);
    writer.WriteFloat("YOffset", yOffset_ * static_cast<float>(gfx::GetScreenHeight()) / kSaveScreenHeight);
    writer.WriteFloat("XOffset", xOffset_ * static_cast<float>(gfx::GetScreenWidth()) / kSaveScreenWidth);
    return true;
}

// Type and data are not read here, only the placement. Both offsets must be set before SetTile,
// which subtracts them from the tile corner.
bool HSTObj::LoadState(script::ReadLua& reader)
{
    float yOffset = 0.0f;
    float xOffset = 0.0f;
    reader.GetInt("x", tileX_, 0);
    reader.GetInt("y", tileY_, 0);
    reader.GetFloat("YOffset", yOffset, 0.0f);
    reader.GetFloat("XOffset", xOffset, 0.0f);
    // Multiplied by the inverse so that a screen not yet sized gives 0, not infinity.
    yOffset_ = yOffset * kSaveScreenHeight * gfx::GetInvScreenHeight();
    xOffset_ = xOffset * kSaveScreenWidth * gfx::GetInvScreenWidth();
    // Off the grid the tile fields keep what was read and the position stays as it was.
    SetTile(tileX_, tileY_);
    return true;
}

// The fields are copied directly, so the other object takes the tile even when its level lacks it;
// in that case SetTile returns early and its position stays as it was.
void HSTObj::CopyPositionTo(HSTObj& other) const
{
    other.tileX_ = tileX_;
    other.tileY_ = tileY_;
    other.xOffset_ = xOffset_;
    other.yOffset_ = yOffset_;
    other.SetTile(tileX_, tileY_);
}

bool HSTObj::ContainsPoint(const math::Vec2& point) const
{
    return position_.x + boxMin_.x <= point.x && point.x <= position_.x + boxMax_.x &&
           position_.y + boxMin_.y <= point.y && point.y <= position_.y + boxMax_.y;
}

// The answer comes from the type name's hash and not from the C++ class, so deriving from an actor
// class is not enough to count as one.
bool HSTObj::IsActor() const { return ObjHasType(*this, kObjTypeActor); }
bool HSTObj::IsProp() const { return ObjHasType(*this, kObjTypeProp); }
bool HSTObj::IsDeco() const { return ObjHasType(*this, kObjTypeDeco); }

// A tile the level does not have is ignored without a message, leaving tile and position
// unchanged. Offsets are subtracted: corner (80, 60) with offsets (5, 10) gives (75, 50).
void HSTObj::SetTile(int32_t x, int32_t y)
{
    if (!level_->GetTile(x, y)) return;
    tileX_ = x;
    tileY_ = y;
    position_ = level_->GetTileCorner(x, y) - math::Vec2(xOffset_, yOffset_);
}

// Only the first tile is checked and stored, so the depth follows the start tile for the whole
// move. t is not clamped: 0 is the first corner, 1 the second, and values outside continue along
// the line.
void HSTObj::SetTileBetween(int32_t x, int32_t y, int32_t x2, int32_t y2, float t)
{
    if (!level_->GetTile(x, y)) return;
    tileX_ = x;
    tileY_ = y;
    const math::Vec2 a = level_->GetTileCorner(x, y);
    const math::Vec2 b = level_->GetTileCorner(x2, y2);
    position_ = a + (b - a) * t - math::Vec2(xOffset_, yOffset_);
}

void HSTObj::SetXOffset(float value)
{
    xOffset_ = value;
    // Recomputes the position from the tile corner, which also drops any in-between position set
    // by SetTileBetween.
    SetTile(tileX_, tileY_);
}

void HSTObj::SetYOffset(float value)
{
    yOffset_ = value;
    SetTile(tileX_, tileY_);
}

void HSTObj::SetShader(Shader* shader, bool owned)
{
    // Passing the current shader again does not delete it, so a call can change just the
    // ownership.
    if (ownsShader_ && shader_ != shader) delete shader_;
    shader_ = shader;
    ownsShader_ = owned;
}

// Sideways movement wins over vertical: (-1, 5) gives "leftface". No movement at all gives
// "frontface".
const char* HSTObj::FacingName(float dx, float dy)
{
    if (dx < 0.0f) return "leftface";
    if (dx > 0.0f) return "rightface";
    if (dy < 0.0f) return "backface";
    return "frontface";
}

// At equal depth the order is other objects, ordinary actors, the cleaner group, then the self
// group, so self ends up last. Two objects of the same rank compare as not less both ways, as a
// sort needs.
bool HSTObj::DrawOrderLess(const HSTObj& a, const HSTObj& b)
{
    if (a.depth_ == b.depth_) {
        const bool aActor = a.IsActor();
        const bool bActor = b.IsActor();
        if (aActor && bActor) {
            if (a.IsInGroup(kObjGroupSelf)) return false;
            if (b.IsInGroup(kObjGroupSelf)) return true;
            if (a.IsInGroup(kObjGroupCleaner)) return false;
            if (b.IsInGroup(kObjGroupCleaner)) return true;
        }
        if (aActor) return false;
        if (bActor) return true;
    }
    return a.depth_ < b.depth_;
}

bool HSTObj::PickOrderLess(const HSTObj& a, const HSTObj& b)
{
    if (a.clickPriority_ != kExclusiveClickPriority && b.clickPriority_ != kExclusiveClickPriority) {
        if (IsCustomerObj(a) && !b.IsActor()) return true;
        if (IsCustomerObj(b) && !a.IsActor()) return false;
    }
    return a.clickPriority_ > b.clickPriority_;
}

// ---- HSTWP --------------------------------------------------------------------------------

const char* HSTWP::KindName(int32_t kind)
{
    // A kind outside the table falls back to the basic name instead of reading past the array.
    return kWpKindNames[kind >= 0 && kind < kKindCount ? kind : kBasic];
}

HSTWP::HSTWP(HSTLevel* level) : level_(level) {}

HSTWP::~HSTWP() = default;

void HSTWP::DebugDraw(const math::Vec2& cameraOffset, float zoom)
{
    const math::Vec2 corner = (level_->GetTileCorner(tileX_, tileY_) - cameraOffset) * zoom;
    const math::Vec2 size = level_->GetTileSize() * zoom;
    dd::Manager::GetInstance().AddBox2D(corner, corner + size, 0xFFFFFFFF, false);
    FontManager::GetInstance().PrintfCentered(corner + size * 0.5f, "%s[%i]", kind_.c_str(), index_);
}

bool HSTWP::Init(const std::string& kindName, int32_t index)
{
    kind_.Assign(kindName);
    index_ = index;
    return true;
}

// Only the kind and tile are stored; the index and the occupants are not.
bool HSTWP::SaveState(script::WriteLua& writer)
{
    writer.WriteString("Type", ToFileName(kind_.GetName()));
    writer.WriteInt("x", tileX_);
    writer.WriteInt("y", tileY_);
    return true;
}

bool HSTWP::LoadState(script::ReadLua& reader)
{
    std::string kind;
    reader.GetString("Type", kind, std::string());
    kind_.Assign(kind);
    // The tile is taken as read, without the grid check that SetTile makes.
    reader.GetInt("x", tileX_, 0);
    reader.GetInt("y", tileY_, 0);
    return true;
}

void HSTWP::SetTile(int32_t x, int32_t y)
{
    if (!level_->GetTile(x, y)) return;
    tileX_ = x;
    tileY_ = y;
}

bool HSTWP::ContainsPoint(const math::Vec2& point) const
{
    const math::Vec2 corner = level_->GetTileCorner(tileX_, tileY_);
    const math::Vec2 far = corner + level_->GetTileSize();
    // All four edges count as inside, so a point on a shared edge belongs to both neighbouring
    // tiles.
    return point.x >= corner.x && point.x <= far.x && point.y >= corner.y && point.y <= far.y;
}

bool HSTWP::IsQueueSpot() const { return kind_.GetHash() == kWpKindQueueSpot; }

// Adding an object twice keeps its earlier place, since the list order is the queue order.
void HSTWP::AddOccupant(HSTObj* obj)
{
    if (!obj || !IsQueueSpot()) return;
    if (std::find(occupants_.begin(), occupants_.end(), obj) == occupants_.end()) occupants_.push_back(obj);
}

void HSTWP::RemoveOccupant(const HSTObj* obj)
{
    if (!IsQueueSpot()) return;
    // Closing the gap moves everyone behind one place forward, which GetSpotFor reflects on its
    // next call.
    std::erase(occupants_, obj);
}

// An object that is not in the queue gets the waypoint's own tile, as does the first in line. With
// the waypoint at (10, 20) and the direction up, the next places are (8, 16), (12, 12) and (10,
// 8). The result is not checked against the grid.
void HSTWP::GetSpotFor(const HSTObj* obj, int32_t& x, int32_t& y) const
{
    x = tileX_;
    y = tileY_;
    if (!IsQueueSpot()) return;
    const auto found = std::find(occupants_.begin(), occupants_.end(), obj);
    if (found == occupants_.end()) return;
    const int64_t place = found - occupants_.begin();
    const int64_t along = kWpPlaceStep * place;
    const int64_t side = kWpSideSteps[place % 3];
    const HSTStageInfo* stage = level_->GetStage();
    // Up is the default without a stage or a direction. A direction other than up, down or left is
    // treated as right by the last branch.
    const int32_t dir = stage && !stage->QueueDir.IsEmpty() ? stage->QueueDir.GetHash() : kWpDirUp;
    if (dir == kWpDirUp || dir == kWpDirDown) {
        // The sum is made in 64 bits and then clamped, so an extreme tile from a file cannot
        // overflow.
        y = WpClampTile(int64_t{tileY_} + (dir == kWpDirUp ? -along : along));
        x = WpClampTile(int64_t{tileX_} + side);
    } else {
        x = WpClampTile(int64_t{tileX_} + (dir == kWpDirLeft ? -along : along));
        y = WpClampTile(int64_t{tileY_} + side);
    }
}

// False for null, because AddOccupant does not let a null into the list.
bool HSTWP::IsFirstInQueue(const HSTObj* obj) const
{
    return IsQueueSpot() && !occupants_.empty() && occupants_.front() == obj;
}

} // namespace hst
