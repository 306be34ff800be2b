/*
 * Turns an asset-list script into a flat list of records and splits the entries that name script
 * folders. LoadAssetListFile runs the script in a state of its own and passes that state to
 * ReadAssetListTables, which reads one global table after another and appends a record for each
 * name the filter keeps. Sprite names can also come from a search of the data folder and the
 * packs, and are merged with the named ones before the filter is asked. Names are compared without
 * regard to case. Nothing is remembered between calls, and the caller's list is only ever added
 * to.
 */
#include "gameflow/loading_assets.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "core/file_io.h"
#include "core/file_list.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"

namespace gameflow {

namespace {

bool LoadingAssetsEqualNoCase(const std::string& a, const std::string& b)
{
    // The size test must come first: std::equal takes its length from a alone and would read past
    // the end of a shorter b. The casts are needed because tolower is undefined for negative char
    // values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool LoadingAssetsLessNoCase(const std::string& a, const std::string& b)
{
    // A strict "less than", as std::sort requires. Names that differ only in case count as equal,
    // and a name that begins another one sorts before it.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

bool LoadingAssetsKeep(LoadingAssetFilter filter, void* argument, const std::string& name, int32_t kind)
{
    // A null filter keeps everything.
    return filter == nullptr || filter(name, kind, argument);
}

// The non-empty strings among the elements 1..n of the global table, each name once (names
// differing only in case are one file): a repeated name would load, and run, the same file
// again.
std::vector<std::string> LoadingAssetsArray(const script::LuaObject& table, const char* what)
{
    std::vector<std::string> names;
    // A list may leave a table out: it then gives no names and no warning.
    if (!table.IsTable()) return names;
    std::unordered_set<std::string> seen;
    size_t repeats = 0;
    for (const script::LuaObject& element : script::ListEntries(table, script::kMaxListEntries, what)) {
        std::string name = script::ScriptHelper::ToStringOr(element, std::string());
        if (name.empty()) continue;
        // The lower-case copy is only the key; the list keeps the spelling met first. "a.lua",
        // "B.lua", "A.LUA" gives "a.lua", "B.lua" and one repeat.
        if (!seen.insert(num::ToLowerCopy(name)).second) {
            ++repeats;
            continue;
        }
        names.push_back(std::move(name));
    }
    if (repeats > 0) LOG_MSG(MSG_WARNING) << "Asset list " << what << ": " << repeats << " repeated names skipped";
    return names;
}

void LoadingAssetsAppendArray(lua_State* L, const char* tableName, int32_t kind, LoadingAssetList& list,
                              LoadingAssetFilter filter, void* argument)
{
    for (std::string& name : LoadingAssetsArray(script::ScriptHelper::GetGlobal(L, tableName), tableName)) {
        // The filter must see the name before it is moved into the record.
        if (LoadingAssetsKeep(filter, argument, name, kind)) list.push_back({std::move(name), kind});
    }
}

// "Masks" and "SoftbodyCache": one "load everything" record unless "LoadAll" is false.
void LoadingAssetsAppendAllOrArray(lua_State* L, const char* tableName, const char* allName, int32_t kind,
                                   LoadingAssetList& list, LoadingAssetFilter filter, void* argument)
{
    const script::LuaObject table = script::ScriptHelper::GetGlobal(L, tableName);
    if (!table.IsTable()) return;
    // A missing "LoadAll" counts as true, so an empty table asks for everything. The named
    // elements are read only when it is false, and a refused "all" record does not fall back to
    // them.
    if (script::ScriptHelper::GetTableBool(table, kAssetListLoadAll, true)) {
        if (LoadingAssetsKeep(filter, argument, allName, kind)) list.push_back({allName, kind});
        return;
    }
    for (std::string& name : LoadingAssetsArray(table, tableName)) {
        if (LoadingAssetsKeep(filter, argument, name, kind)) list.push_back({std::move(name), kind});
    }
}

bool LoadingAssetsIsUnsafePath(const std::string& path)
{
    return !path.empty() && !vfs::IsDataRelative(path);
}

} // namespace

bool LoadAssetListFile(LoadingAssetList& list, const std::string& fileName, LoadingAssetFilter filter,
                       void* filterArgument, bool extra)
{
    // The state lives only for this call. The records hold their own strings, so they stay valid
    // after it closes.
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoFile(state.Get(), fileName)) {
        LOG_MSG(MSG_WARNING) << "Error loading script " << fileName;
        return false;
    }
    ReadAssetListTables(state.Get(), list, filter, filterArgument, extra);
    return true;
}

void ReadAssetListTables(lua_State* L, LoadingAssetList& list, LoadingAssetFilter filter, void* filterArgument,
                         bool extra)
{
    if (L == nullptr) return;

    // Sprite files: the searched ones first, then the named ones not found already.
    std::vector<std::string> candidates;
    const script::LuaObject config = script::ScriptHelper::GetGlobal(L, kAssetListConfig);
    if (config.IsTable() && script::ScriptHelper::GetTableBool(config, kAssetListFindSprites, false)) {
        candidates = FindSpriteFiles();
    }
    // Adds a table's names behind those already collected. If the search found "ui/sprites.lua", a
    // listed "UI/Sprites.lua" is dropped and the found spelling stays. The bonus table is checked
    // against the plain one in the same way.
    auto addNamed = [&](const char* tableName) {
        for (std::string& name : LoadingAssetsArray(script::ScriptHelper::GetGlobal(L, tableName), tableName)) {
            const bool known = std::any_of(candidates.begin(), candidates.end(),
                                           [&](const std::string& c) { return LoadingAssetsEqualNoCase(c, name); });
            if (!known) candidates.push_back(std::move(name));
        }
    };
    addNamed(kAssetListSprites);
    if (extra) addNamed(kAssetListSpritesBonus);
    for (std::string& name : candidates) {
        if (LoadingAssetsKeep(filter, filterArgument, name, LoadingAssetRecord::KIND_SPRITES)) {
            list.push_back({std::move(name), LoadingAssetRecord::KIND_SPRITES});
        }
    }

    LoadingAssetsAppendArray(L, kAssetListSkins, LoadingAssetRecord::KIND_SKINS, list, filter, filterArgument);

    const script::LuaObject bipeds = script::ScriptHelper::GetGlobal(L, kAssetListBipeds);
    // The table itself is the request: an empty "Bipeds" yields the record, no table yields none.
    // The filter is asked with an empty name, so it has to decide by the kind.
    if (bipeds.IsTable() && script::ScriptHelper::GetTableBool(bipeds, kAssetListLoadMegaPak, true) &&
        LoadingAssetsKeep(filter, filterArgument, std::string(), LoadingAssetRecord::KIND_BIPEDS)) {
        list.push_back({std::string(), LoadingAssetRecord::KIND_BIPEDS});
    }

    LoadingAssetsAppendArray(L, kAssetListSpriteBin, LoadingAssetRecord::KIND_SPRITE_BIN, list, filter,
                             filterArgument);
    // Entries are stored as written; ParseScriptsEntry splits them when the record is loaded.
    LoadingAssetsAppendArray(L, kAssetListScripts, LoadingAssetRecord::KIND_SCRIPTS, list, filter, filterArgument);
    LoadingAssetsAppendArray(L, kAssetListParticles, LoadingAssetRecord::KIND_PARTICLES, list, filter,
                             filterArgument);
    LoadingAssetsAppendAllOrArray(L, kAssetListMasks, kAssetMasksAll, LoadingAssetRecord::KIND_MASKS, list, filter,
                                  filterArgument);
    LoadingAssetsAppendAllOrArray(L, kAssetListSoftbodyCache, kAssetSoftbodyDefault,
                                  LoadingAssetRecord::KIND_SOFTBODY_CACHE, list, filter, filterArgument);
}

std::vector<std::string> FindSpriteFiles()
{
    vfs::VFS& files = vfs::VFS::GetInstance();
    const bool compiled = script::ScriptHelper::GetCompiledScripts();

    // The data folder's own sub-folders (never the working folder), sorted by name.
    std::vector<std::string> found;
    const std::string& root = files.GetDataRoot();
    num::FileList folders;
    // Without a data root the pattern stands alone; otherwise it is put under the root, so that
    // the working folder is not searched in its place.
    folders.Scan(root.empty() ? std::string("*.*") : root + "/*.*");
    std::vector<std::string> names;
    for (int32_t i = 0; i < folders.GetCount(); ++i) {
        if (!folders.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) continue;
        const std::string name = util::GetFileName(folders.GetPath(i));
        if (name.empty() || name == "." || name == "..") continue;
        names.push_back(name);
    }
    // A directory listing has no order to rely on; sorting gives the same loading order
    // everywhere.
    std::sort(names.begin(), names.end(), LoadingAssetsLessNoCase);
    for (const std::string& name : names) {
        // The path is relative to the data root and keeps the plain ".lua" name, even when only
        // the compiled "ui/sprites.luac" exists.
        const std::string path = name + "/" + kAssetSpritesFileName;
        // FileExists only answers for files whose real path stays inside the data folder.
        if ((compiled && files.FileExists(path + "c")) || files.FileExists(path)) found.push_back(path);
    }

    if (files.GetArchiveCount() > 0) {
        std::vector<std::string> packed;
        files.CollectFiles(packed, "sprites", compiled ? "lua,luac" : "lua");
        std::sort(packed.begin(), packed.end(), LoadingAssetsLessNoCase);
        for (const std::string& path : packed) {
            // Packed files are listed after the folders' ones. The base name must match as a
            // whole, so "sprites_old.lua" is left out.
            if (LoadingAssetsEqualNoCase(util::GetBaseName(path), "sprites")) found.push_back(path);
        }
    }
    return found;
}

// On true both outputs are non-empty; on false both are empty, so a caller never sees half a
// result.
bool ParseScriptsEntry(const std::string& entry, std::string& folder, std::string& extension)
{
    folder.clear();
    extension.clear();
    // The bracket form is tried first: "ai[*.lua]" gives "ai" and "*.lua".
    num::SplitNameAndArgs(entry, folder, extension, '[', ']');
    if (folder.empty() || extension.empty()) {
        folder.clear();
        extension.clear();
        for (char separator : {'/', '\\'}) {
            // The separator form needs exactly one separator of a sort, or the split would be
            // ambiguous: "ai/lua" gives "ai" and "lua", while "ai/sub/lua" is turned down.
            if (std::count(entry.begin(), entry.end(), separator) != 1) continue;
            const size_t at = entry.find(separator);
            folder = entry.substr(0, at);
            extension = entry.substr(at + 1);
            break;
        }
    }
    if (folder.empty() || extension.empty()) {
        LOG_MSG(MSG_WARNING) << "Failed to load spritelist Scripts entry '" << entry << "' !!";
        folder.clear();
        extension.clear();
        return false;
    }
    // One leading separator goes, so "/ai" means "ai" in the data folder. The extension then loses
    // its leading dots and stars, "*.lua" becoming "lua". The size tests keep at least one
    // character in both. This must happen before the path check below, which would otherwise judge
    // the unstripped folder.
    if (folder.size() > 1 && (folder[0] == '/' || folder[0] == '\\')) folder.erase(0, 1);
    while (extension.size() > 1 && (extension[0] == '.' || extension[0] == '*')) extension.erase(0, 1);

    // The folder is a data name: nothing that reaches outside the data folder.
    if (LoadingAssetsIsUnsafePath(folder) || extension.find_first_of("/\\") != std::string::npos ||
        extension == "..") {
        LOG_MSG(MSG_WARNING) << "Refused spritelist Scripts entry '" << entry << "': outside the data folder";
        folder.clear();
        extension.clear();
        return false;
    }
    return true;
}

} // namespace gameflow
