// The game's own read-only data tables: services, upgrade progression, hair colours, the
// mini-game tables, animation modifiers and the anchor offsets of the customers' drawing.
// Each is read from one Lua file under infos/ on first use and kept until the process ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/hashed_name.h"
#include "core/lua_state.h"
#include "core/math_vector.h"
#include "core/state_holder.h"

// The pattern of every game table: Derived names its file and Lua table (kFile, kTable) and
// reads one entry in ParseEntry, keeping the record with Keep. Records are keyed by their
// case-insensitive name; a second record of a taken name is reported and dropped. Besides the
// keyed set the table keeps its records in file order, which the queries of "the first record
// in list order" and GetByIndex walk.
template <class Derived, class Info>
class ZELDataTable : public script::StateDataAbstract<Info> {
public:
    // The process-wide table, read on the first call.
    static Derived& Get()
    {
        static Derived table;
        static const bool loaded = (table.Load(), true);
        (void)loaded;
        return table;
    }

    // Reads the file again, whole; every record of the load before is deleted.
    void Load() override
    {
        list_.clear();
        this->LoadTable(Derived::kFile, Derived::kTable, true);
        this->CloseState();
        static_cast<Derived*>(this)->OnLoaded();
    }

    // In file order; null out of range.
    Info* GetByIndex(int32_t index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= list_.size()) return nullptr;
        return list_[static_cast<size_t>(index)];
    }
    const std::vector<Info*>& GetList() const { return list_; }

protected:
    ZELDataTable() = default;

    // Adds the record under its name, or deletes it (empty or taken name).
    bool Keep(const std::string& name, Info* record)
    {
        if (!this->AddRecord(name, record)) return false;
        list_.push_back(record);
        return true;
    }

    // Work after a load; nothing by default.
    void OnLoaded() {}

private:
    std::vector<Info*> list_;
};

// ---- Services, upgrade progression, hair colours --------------------------------------------

struct ZELServiceInfo {
    num::HashedName name;
    num::HashedName tag;
    num::NamedValueList itemSequence;
    int32_t minLevel = 1;
    int32_t sequenceRequirement = 0;
    num::HashedName serviceProp;
    num::HashedName newLogic;
    std::string waitSprite;
};

class ZELServiceData : public ZELDataTable<ZELServiceData, ZELServiceInfo> {
public:
    static constexpr const char* kFile = "infos/services.lua";
    static constexpr const char* kTable = "Services";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct ZELUpgradeProgressInfo {
    std::string name;
    num::NamedValueList baseProps;
    int32_t upgradeLevel = 0;
    int32_t usesRequired = 0;
    num::HashedName keyword;
    num::HashedName group;
    // The uses of this level and of the levels below it in its group; 0 when the chain from
    // level 1 does not reach it.
    int32_t totalUsesRequired = 0;
};

class ZELUpgradeProgressData : public ZELDataTable<ZELUpgradeProgressData, ZELUpgradeProgressInfo> {
public:
    static constexpr const char* kFile = "infos/upgradeprogression.lua";
    static constexpr const char* kTable = "UpgradeProgression";
    static constexpr int32_t kMaxLevel = 6;

    // The first record in file order of that group (case-insensitive) and level; null when none.
    const ZELUpgradeProgressInfo* FindLevel(const std::string& group, int32_t level) const;
    // The group of the first record whose base props name the prop; empty when none does.
    std::string FindGroupOfProp(const std::string& prop) const;

    // Sums the uses along each group's chain of levels.
    void OnLoaded();

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct ZELHairColorInfo {
    std::string name;
    num::HashedNameList actors;
    num::HashedNameList dyedActors;
    num::ColorARGB color = 0xFF000000u;
};

class ZELHairColorData : public ZELDataTable<ZELHairColorData, ZELHairColorInfo> {
public:
    static constexpr const char* kFile = "infos/haircolors.lua";
    static constexpr const char* kTable = "HairColors";

    // Appends, in file order, the colour of every record whose dyed actors (dyed) or actors
    // (otherwise) name the actor.
    void GetColorsForActor(const std::string& actor, std::vector<num::ColorARGB>& out, bool dyed) const;

    // Opaque, each component its low 8 bits.
    static num::ColorARGB MakeColor(int32_t r, int32_t g, int32_t b);

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

// ---- Mini-games and the metagame room ------------------------------------------------------

struct ZELMinigameInfo {
    std::string name;
    std::string type;
    std::string baseUIPanel;
    std::string uiPanel;
    std::string cursor;
    std::string tutorialTip;
    std::string partFX;
    std::string soundFX;
    int32_t timeout = 0;
    int32_t rewardScore = 0;
    // A key[value] list, read by the mini-game itself.
    std::string parameters;
};

class ZELMinigameData : public ZELDataTable<ZELMinigameData, ZELMinigameInfo> {
public:
    static constexpr const char* kFile = "infos/minigames.lua";
    static constexpr const char* kTable = "Minigames";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct ZELMinigameActorInfo {
    std::string name;
    std::string prefix;
    std::string headFaceImg1;
    std::string headFaceImg2;
    math::Vec2 eyePos{0.5f, 0.5f};
    std::string hairBackImg1;
    std::string hairBackImg2;
    std::string hairStrandImg1;
    std::string hairStrandImg2;
    std::string backImg;
    std::string footImg;
};

class ZELMinigameActorData : public ZELDataTable<ZELMinigameActorData, ZELMinigameActorInfo> {
public:
    static constexpr const char* kFile = "infos/minigameactors.lua";
    static constexpr const char* kTable = "MinigameActors";

    // "{0.3,0.45}", "0.3;0.45" ...: exactly two numbers between the characters "[{,;|}]" give
    // the position; anything else keeps (0.5, 0.5).
    static math::Vec2 ParseEyePos(const std::string& text);

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct ZELMinigameCursorInfo {
    std::string name;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

class ZELMinigameCursorData : public ZELDataTable<ZELMinigameCursorData, ZELMinigameCursorInfo> {
public:
    static constexpr const char* kFile = "infos/minigamecursors.lua";
    static constexpr const char* kTable = "MinigameCursors";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct ZELMetagameInfo {
    std::string name;
    std::string layerHidden;
    std::string layerRevealed;
    std::string layerActive;
    int32_t price = 0;
};

class ZELMetagameData : public ZELDataTable<ZELMetagameData, ZELMetagameInfo> {
public:
    static constexpr const char* kFile = "infos/metagame.lua";
    static constexpr const char* kTable = "Metagame";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

// ---- Animation modifiers and anchor offsets ------------------------------------------------

struct ZELAnimModInfo {
    num::HashedName animation;
    // Texture replacements: a repeated name is stored as name_, name__ ...
    std::map<std::string, std::pair<std::string, std::string>> modifiers;
    std::map<std::string, std::string> overrides;
};

class ZELAnimModData : public ZELDataTable<ZELAnimModData, ZELAnimModInfo> {
public:
    static constexpr const char* kFile = "infos/animationmodifiers.lua";
    static constexpr const char* kTable = "AnimationModifiers";

    // name[first,second] entries separated at bracket depth 0; an entry without exactly two
    // texts is logged and skipped.
    static void ParseModifiers(const std::string& text,
                               std::map<std::string, std::pair<std::string, std::string>>& out);
    // name[value] items; a later item of a name replaces the earlier value.
    static void ParseOverrides(const std::string& text, std::map<std::string, std::string>& out);

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct ZELAnchorOffsetInfo {
    math::Vec2 offsetB;
    math::Vec2 offsetH;
    num::HashedName animation;
    num::HashedName direction;
    num::HashedName pose;
};

// The two anchor offsets of every animation, facing and pose, from "infos/importantstuff.lua"
// (table "q"), in file order. An entry facing "rightface" brings its "leftface" mirror along.
class ZELAnchorOffsets {
public:
    static constexpr const char* kFile = "infos/importantstuff.lua";
    static constexpr const char* kTable = "q";

    // The process-wide list, read on the first call.
    static ZELAnchorOffsets& Get();

    // Reads the file again; an unreadable file or a missing table leaves the list empty.
    void Load();

    // The first record in list order with these three hashes; null when none.
    const ZELAnchorOffsetInfo* Find(int32_t animation, int32_t direction, int32_t pose) const;
    const std::vector<ZELAnchorOffsetInfo>& GetList() const { return list_; }

private:
    std::vector<ZELAnchorOffsetInfo> list_;
};
