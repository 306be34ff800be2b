// The level's scenery: kinds of floor tile, decorations, and render groups (a base object and
// its children drawn with one common drawing order).
#pragma once

#include <string>

#include "hst/data/hst_data_table.h"

namespace hst {

class HSTController;

struct HSTTileInfo {
    num::HashedName Name;
    std::string Sprite;
    float WalkCost = 1.0f;
    // A tile-logic name with its parameter text in square brackets.
    num::NamedValue Logic;
};

class HSTTileData : public HSTDataTable<HSTTileData, HSTTileInfo> {
public:
    static constexpr const char* kFile = "infos/tiles.lua";
    static constexpr const char* kTable = "Tiles";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct HSTDecoInfo {
    num::HashedName Name;
    std::string Sprite;
    std::string VAnim;
    std::string Cutscene;
    std::string OGV;
    float SortOffset = 0.0f;
    float Scale = 1.0f;
    bool IsFlipped = false;
    std::string ShadowSprite;
};

class HSTDecoData : public HSTDataTable<HSTDecoData, HSTDecoInfo> {
public:
    static constexpr const char* kFile = "infos/decos.lua";
    static constexpr const char* kTable = "Decos";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct HSTRenderGroupInfo {
    num::HashedName Name;
    num::HashedName BaseObject;
    num::HashedNameList ChildObjects;
};

class HSTRenderGroupData : public HSTDataTable<HSTRenderGroupData, HSTRenderGroupInfo> {
public:
    static constexpr const char* kFile = "infos/rendergroups.lua";
    static constexpr const char* kTable = "RenderGroups";

    // The first group, in the set's order, whose base object or (then) one of whose children,
    // resolved through the controller's name table, hashes (case-insensitively) to the hash of
    // name. Without a controller the group's names are compared unresolved. Empty names of a
    // group match nothing. Null when no group names the object.
    const HSTRenderGroupInfo* FindGroupFor(const num::HashedName& name, const HSTController* controller) const;

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

} // namespace hst
