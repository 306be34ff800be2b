// Asset lists: the Lua files that name what the loading screen preloads, one record per asset,
// and the "Scripts" entries that name folders of scripts. Kept apart from the loading state so
// that they can be read (and fuzzed) without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lua_state.h"

namespace gameflow {

// One asset to load: a name and its kind.
struct LoadingAssetRecord {
    // Kinds, in the order of the list's tables.
    enum Kind : int32_t {
        KIND_SPRITES = 0,        // "Sprites": a sprite-set file
        KIND_SKINS = 1,          // "Skins": a UI skin file
        KIND_BIPEDS = 2,         // "Bipeds": the biped and vertex-animation packs (empty name)
        KIND_SPRITE_BIN = 3,     // "SpriteBin": binary sprite records
        KIND_SCRIPTS = 4,        // "Scripts": a folder of scripts
        KIND_PARTICLES = 5,      // "Particles": counts a unit, loads nothing
        KIND_MASKS = 6,          // "Masks": hit masks ("_all" or a name)
        KIND_SOFTBODY_CACHE = 7, // "SoftbodyCache": soft-body caches ("_default" or a file)
        KIND_COUNT = 8,
    };

    std::string name;
    int32_t kind = KIND_SPRITES;

    bool operator==(const LoadingAssetRecord& other) const = default;
};

using LoadingAssetList = std::vector<LoadingAssetRecord>;

// Answers whether to keep a record (name, kind, the filter's argument).
using LoadingAssetFilter = bool (*)(const std::string& name, int32_t kind, void* argument);

// Names the asset lists bind.
inline constexpr const char* kAssetListConfig = "Config";
inline constexpr const char* kAssetListFindSprites = "FindSprites";
inline constexpr const char* kAssetListSprites = "Sprites";
inline constexpr const char* kAssetListSpritesBonus = "SpritesBonus";
inline constexpr const char* kAssetListSkins = "Skins";
inline constexpr const char* kAssetListBipeds = "Bipeds";
inline constexpr const char* kAssetListLoadMegaPak = "LoadMegaPak";
inline constexpr const char* kAssetListSpriteBin = "SpriteBin";
inline constexpr const char* kAssetListScripts = "Scripts";
inline constexpr const char* kAssetListParticles = "Particles";
inline constexpr const char* kAssetListMasks = "Masks";
inline constexpr const char* kAssetListSoftbodyCache = "SoftbodyCache";
inline constexpr const char* kAssetListLoadAll = "LoadAll";
inline constexpr const char* kAssetMasksAll = "_all";
inline constexpr const char* kAssetSoftbodyDefault = "_default";
// The file name every searched sprite folder holds.
inline constexpr const char* kAssetSpritesFileName = "sprites.lua";

// Runs the asset-list file in a sandboxed data state and appends its records. False (logged
// "Error loading script <file>") when the file cannot be run; it then adds nothing.
bool LoadAssetListFile(LoadingAssetList& list, const std::string& fileName, LoadingAssetFilter filter,
                       void* filterArgument, bool extra);

// Appends the records of an asset list that has already run in the state. With "Config"'s
// "FindSprites" the data folder's sub-folders (through the file system, sorted by name) and
// the mounted packs are searched for sprite files.
void ReadAssetListTables(lua_State* L, LoadingAssetList& list, LoadingAssetFilter filter, void* filterArgument,
                         bool extra);

// The sprite files the search finds: "<folder>/sprites.lua" for every sub-folder of the data
// folder that has one (sorted by name), then the packed files whose base name is "sprites".
std::vector<std::string> FindSpriteFiles();

// Splits a "Scripts" entry ("ai[*.lua]", "/ai[.luac]", "ai/lua") into a folder and an
// extension. False (logged) when either is missing, or when the folder or extension would
// leave the data folder (an absolute path or a ".." part).
bool ParseScriptsEntry(const std::string& entry, std::string& folder, std::string& extension);

} // namespace gameflow
