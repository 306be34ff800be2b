// The base of everything placed in a level (actors, props, decorations): type and data
// strings, a tile with an offset, a world position, a hit box, a draw depth, a click priority
// and a colour. Objects are made by type name through one factory and owned by their level.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_vector.h"

class Shader;

namespace script {
class ReadLua;
class WriteLua;
} // namespace script

namespace hst {

class HSTLevel;

// A name as level files keep it: every backslash becomes "/".
std::string ToFileName(const std::string& name);

class HSTObj {
public:
    using Factory = num::MetaFactory1<HSTObj, HSTLevel*>;

    // The click priority no customer preference overrides.
    static constexpr float kExclusiveClickPriority = 2798.0f;
    // Saved offsets are measured on a screen of this size, so they keep their pixels.
    static constexpr float kSaveScreenWidth = 1366.0f;
    static constexpr float kSaveScreenHeight = 768.0f;

    explicit HSTObj(HSTLevel* level);
    virtual ~HSTObj();
    HSTObj(const HSTObj&) = delete;
    HSTObj& operator=(const HSTObj&) = delete;

    // A new, initialised object of the type, owned by the caller; null (logged) when the type
    // is unknown, its creator gives nothing or Init refuses the data. A null level gives null.
    static HSTObj* CreateFromName(std::string_view typeName, HSTLevel* level, const std::string& data);
    // The object types, case-insensitive; built on first use and kept to the program's end.
    static Factory::Registry& GetRegistry();
    // Adds a type, or replaces an existing type's creator when replace is set.
    static void Register(std::string_view typeName, Factory::Creator creator, bool replace);

    virtual void Reinit() { Init(data_); }
    virtual void Tick(float frameTime);
    virtual void Render(const math::Vec2& cameraOffset, float zoom) {}
    virtual void RenderShadow(const math::Vec2& cameraOffset, float zoom) {}
    virtual void RenderOverlay(const math::Vec2& cameraOffset, float zoom) {}
    virtual void DebugDraw(const math::Vec2& cameraOffset, float zoom);
    virtual bool Init(const std::string& data);
    // Actors answer false: the level file keeps only what is placed by hand.
    virtual bool IsSaved() const { return true; }
    // Writes the keys of the object's table in the level file (the caller opens the table).
    virtual bool SaveState(script::WriteLua& writer);
    // Reads the tile and the offsets from the current table of the reader and places the
    // object; "Type" and "Data" were read by the level to create it.
    virtual bool LoadState(script::ReadLua& reader);
    virtual void CopyPositionTo(HSTObj& other) const;
    // Inclusive on every edge.
    virtual bool ContainsPoint(const math::Vec2& point) const;
    virtual bool CanRemove() { return true; }
    virtual void Notify(int32_t argument) {}
    virtual num::ColorARGB GetColor() const { return color_; }
    virtual void SetColor(num::ColorARGB color) { color_ = color; }
    virtual bool IsFlagged() const { return false; }
    virtual float GetScale() const { return 1.0f; }
    virtual float GetExtraValue() const { return 0.0f; }
    virtual void SetHighlighted(bool on) { highlighted_ = on; }
    virtual bool IsHighlighted() const { return highlighted_; }
    virtual void Pause() {}
    virtual void Resume() {}
    virtual void Reset() {}
    virtual void Halt() {}
    virtual bool GetExtraFlag() const { return extraFlag_; }
    virtual void SetExtraFlag(bool on) { extraFlag_ = on; }
    virtual void SaveSortOffset() { keptSortOffset_ = sortOffset_; }
    virtual void RestoreSortOffset() { sortOffset_ = keptSortOffset_; }
    // Whether the object belongs to the group of this case-insensitive name hash; only actors
    // have groups, which the draw and pick orders read.
    virtual bool IsInGroup(uint32_t groupHash) const { return false; }

    bool IsActor() const;
    bool IsProp() const;
    bool IsDeco() const;

    // Places the object on a tile of its level; a tile the level does not have changes nothing.
    void SetTile(int32_t x, int32_t y);
    // Between the corners of tile (x, y) and tile (x2, y2) at t; the object stands on (x, y).
    void SetTileBetween(int32_t x, int32_t y, int32_t x2, int32_t y2, float t);
    void SetXOffset(float value);
    void SetYOffset(float value);
    void SetShader(Shader* shader, bool owned);

    static const char* FacingName(float dx, float dy);
    // True when a is drawn before b.
    static bool DrawOrderLess(const HSTObj& a, const HSTObj& b);
    // True when the mouse prefers a to b. Not an ordering (preferences may run in a circle), so
    // it only ever chooses between two objects.
    static bool PickOrderLess(const HSTObj& a, const HSTObj& b);

    HSTLevel* GetLevel() const { return level_; }
    Shader* GetShader() const { return shader_; }
    int32_t GetTypeHash() const { return type_.GetHash(); }
    const std::string& GetTypeName() const { return type_.GetName(); }
    const std::string& GetData() const { return data_; }
    int32_t GetTileX() const { return tileX_; }
    int32_t GetTileY() const { return tileY_; }
    float GetXOffset() const { return xOffset_; }
    float GetYOffset() const { return yOffset_; }
    const math::Vec2& GetPosition() const { return position_; }
    void SetPosition(const math::Vec2& position) { position_ = position; }
    const math::Vec2& GetBoxMin() const { return boxMin_; }
    const math::Vec2& GetBoxMax() const { return boxMax_; }
    void SetBox(const math::Vec2& boxMin, const math::Vec2& boxMax) { boxMin_ = boxMin; boxMax_ = boxMax; }
    float GetDepth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    float GetSortOffset() const { return sortOffset_; }
    void SetSortOffset(float offset) { sortOffset_ = offset; }
    float GetClickPriority() const { return clickPriority_; }
    void SetClickPriority(float priority) { clickPriority_ = priority; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // The level's removal operations set the mark; the level deletes the object once CanRemove
    // answers true.
    bool IsMarkedForRemoval() const { return removalMark_; }
    void SetRemovalMark(bool on) { removalMark_ = on; }
    // A number of this object alone while the program runs, never 0; keys that must tell two
    // objects apart use it rather than an address, which a later object may reuse.
    uint32_t GetSerial() const { return serial_; }
    bool GetLevelFlag() const { return levelFlag_; }
    void SetLevelFlag(bool on) { levelFlag_ = on; }
    bool GetSecondLevelFlag() const { return secondLevelFlag_; }
    void SetSecondLevelFlag(bool on) { secondLevelFlag_ = on; }
    // Set on props that a prop difference file added.
    bool IsFromPropDiff() const { return fromPropDiff_; }
    void SetFromPropDiff(bool on) { fromPropDiff_ = on; }

protected:
    bool ownsShader_ = false;
    Shader* shader_ = nullptr;
    HSTLevel* level_;
    num::HashedName type_;
    std::string data_;
    int32_t tileX_ = 0;
    int32_t tileY_ = 0;
    float yOffset_ = 0.0f;
    float xOffset_ = 0.0f;
    math::Vec2 position_;
    bool levelFlag_ = false;
    bool removalMark_ = false;
    bool secondLevelFlag_ = false;
    math::Vec2 boxMin_;
    math::Vec2 boxMax_;
    float depth_ = 0.0f;
    float sortOffset_ = 0.0f;
    float clickPriority_ = 1.0f;
    num::ColorARGB color_ = 0xFFFFFFFF;
    bool visible_ = true;
    bool highlighted_ = false;
    bool extraFlag_ = false;
    bool fromPropDiff_ = false;
    float keptSortOffset_ = 0.0f;
    uint32_t serial_;
};

// A named tile of a level that actors walk to. A queue spot also lists the actors waiting at
// it, in arrival order, and gives each its own tile along the stage's queue direction. The
// listed objects are not owned: an actor joins and leaves through its own waypoint setter.
class HSTWP {
public:
    // Kind numbers; any other number reads as basic.
    static constexpr int32_t kBasic = 0;
    static constexpr int32_t kQueueSpot = 1;
    static constexpr int32_t kExits = 2;
    static constexpr int32_t kCutscene = 3;
    static constexpr int32_t kKindCount = 4;
    // "basic", "queue_spot", "exits" or "cutscene"; "basic" for any other number.
    static const char* KindName(int32_t kind);

    explicit HSTWP(HSTLevel* level);
    virtual ~HSTWP();
    HSTWP(const HSTWP&) = delete;
    HSTWP& operator=(const HSTWP&) = delete;

    // Nothing per frame for the framework's waypoints.
    virtual void Tick(float frameTime, float timeScale) {}
    // The tile's outline and "kind[index]" at its centre.
    virtual void DebugDraw(const math::Vec2& cameraOffset, float zoom);
    virtual bool Init(const std::string& kindName, int32_t index);
    // "Type", "x" and "y" of the current table.
    virtual bool SaveState(script::WriteLua& writer);
    // Keeps tiles outside the level as read; SetTile is the checked way in.
    virtual bool LoadState(script::ReadLua& reader);

    // Moves the waypoint when the level has that tile.
    void SetTile(int32_t x, int32_t y);
    // The tile's rectangle, edges included.
    bool ContainsPoint(const math::Vec2& point) const;

    bool IsQueueSpot() const;
    // Queue spots only; an object already listed keeps its place.
    void AddOccupant(HSTObj* obj);
    // Queue spots only; every entry of the object goes.
    void RemoveOccupant(const HSTObj* obj);
    // The tile the object should stand on: the waypoint's own, or at a queue spot its place
    // in the line.
    void GetSpotFor(const HSTObj* obj, int32_t& x, int32_t& y) const;
    bool IsFirstInQueue(const HSTObj* obj) const;

    HSTLevel* GetLevel() const { return level_; }
    const num::HashedName& GetKind() const { return kind_; }
    int32_t GetTileX() const { return tileX_; }
    int32_t GetTileY() const { return tileY_; }
    int32_t GetIndex() const { return index_; }
    const std::vector<HSTObj*>& GetOccupants() const { return occupants_; }

private:
    HSTLevel* level_;
    num::HashedName kind_;
    int32_t tileX_ = 0;
    int32_t tileY_ = 0;
    int32_t index_ = 0;
    std::vector<HSTObj*> occupants_;
};

} // namespace hst
