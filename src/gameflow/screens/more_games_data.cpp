/*
 * Loads the tables of game links and their addresses from Lua data and works out which links can
 * be shown. GameLinkManager::Init comes first: it sets the language, edition, platform key and,
 * with a pack, the second folder, all of which the tables read while loading. GameLinkData and
 * GameUrlData are built on first use by Instance, from the first folder and then the second if
 * there is one. Each link takes its address from GameUrlData when that has rows, else from its own
 * fields. AddChildren then ties entries to their parents and passes validity upward.
 */
#include "gameflow/screens/more_games_data.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "app/game_application.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/state_cache.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "gameflow/loading_state.h"
#include "gameflow/screens/more_games_panel.h"
#include "text/font_manager.h"
#include "ui/sprite_set.h"

namespace gameflow {

namespace {

using script::ScriptHelper;

// Screenshot names carry two digits, so a list never needs more than 99.
constexpr int32_t kGameLinkMaxScreenshots = 99;

// One holder shared by Instance and ResetForTests: resetting it makes the next Instance call load
// everything again.
std::unique_ptr<GameLinkData>& GameLinkDataHolder()
{
    static std::unique_ptr<GameLinkData> table;
    return table;
}

std::unique_ptr<GameUrlData>& GameUrlDataHolder()
{
    static std::unique_ptr<GameUrlData> table;
    return table;
}

// Empty until Init finds or is told to use the pack; both Load methods take empty as having no
// second folder.
std::string& GameLinkSecondFolder()
{
    static std::string folder;
    return folder;
}

// A panel file named by data must stay inside the data tree.
bool GameLinkPanelFileAllowed(const std::string& entryName, const char* key, const std::string& value)
{
    if (value.empty()) return true;
    // The value is tested alone and also as the path built from it, so "shop" is tested as "shop"
    // and as "ui/shop.ui". An empty value passes earlier, since it names no panel.
    if (vfs::IsDataRelative(value) && vfs::IsDataRelative("ui/" + value + ".ui")) return true;
    LOG_MSG(MSG_ERROR) << "[game links debug] " << entryName << " entry refused: " << key << " \"" << value
                       << "\" leaves the data folder";
    return false;
}

} // namespace

// ---- GameLinkData ---------------------------------------------------------------------------

GameLinkData& GameLinkData::Instance()
{
    std::unique_ptr<GameLinkData>& table = GameLinkDataHolder();
    if (!table) {
        // The holder is filled before Load runs, so a call to Instance made during loading gets
        // this table and does not start a second one. AddChildren must wait until both folders are
        // read, because a parent may come from either.
        table = std::make_unique<GameLinkData>();
        table->Load();
        table->AddChildren();
    }
    return *table;
}

void GameLinkData::ResetForTests()
{
    GameLinkDataHolder().reset();
}

void GameLinkData::Load()
{
    // Only the first file clears the table; the second adds to it.
    LoadFile(GameLinkManager::GetFirstFolder() + kFileName, true);
    if (!GameLinkManager::GetSecondFolder().empty()) {
        LoadFile(GameLinkManager::GetSecondFolder() + kFileName, false);
    }
}

bool GameLinkData::LoadFile(const std::string& path, bool clearFirst)
{
    // ordered_ holds plain pointers to the table's rows, so it is emptied along with the table.
    if (clearFirst) ordered_.clear();
    const bool read = LoadTable(path, kTableName, clearFirst);
    CloseState();
    return read;
}

// Turns one Lua entry into a record, filling in defaults for missing fields. Entries without a
// name, and those whose panel files are refused, are dropped.
void GameLinkData::LoadEntry(const script::LuaObject& entry)
{
    auto info = std::make_unique<GameLinkInfo>();
    info->Name = ScriptHelper::GetTableString(entry, "Name", "");
    // The first entry with a given name wins, so an entry in the second folder cannot replace one
    // from the first.
    if (info->Name.empty() || Find(info->Name)) return;

    info->ImageWidgetName = ScriptHelper::GetTableString(entry, "ImageWidgetName", "");
    info->TextWidgetName = ScriptHelper::GetTableString(entry, "TextWidgetName", "");
    info->Text = ScriptHelper::GetTableString(entry, "Text", "");
    info->ImageOff = ScriptHelper::GetTableString(entry, "ImageOff", "");
    info->ImageOver = ScriptHelper::GetTableString(entry, "ImageOver", "");
    info->Parent = ScriptHelper::GetTableString(entry, "Parent", "");
    info->ParentUI = ScriptHelper::GetTableString(entry, "ParentUI", "");
    info->Trailer = ScriptHelper::GetTableString(entry, "Trailer", "");
    info->ScreenshotList = ScriptHelper::GetTableString(entry, "ScreenshotList", "");
    info->ScreenshotPopup = ScriptHelper::GetTableString(entry, "ScreenshotPopup", "");
    info->ScreenshotBaseName = ScriptHelper::GetTableString(entry, "ScreenshotBaseName", "");
    info->ScreenshotCount = ScriptHelper::GetTableInt(entry, "ScreenshotCount", 0);
    info->UIFile = ScriptHelper::GetTableString(entry, "UIFile", "");
    info->CloseBtn = ScriptHelper::GetTableString(entry, "CloseBtn", "");
    // The place the entry will take in ordered_. An entry refused below is not added, so its
    // number goes to the next one and no gap appears.
    info->order = static_cast<int32_t>(ordered_.size());

    if (!GameLinkPanelFileAllowed(info->Name, "UIFile", info->UIFile) ||
        !GameLinkPanelFileAllowed(info->Name, "ScreenshotPopup", info->ScreenshotPopup)) {
        return;
    }
    if (info->ScreenshotCount > kGameLinkMaxScreenshots) {
        LOG_MSG(MSG_WARNING) << "[game links debug] " << info->Name << " ScreenshotCount " << info->ScreenshotCount
                             << " cut to " << kGameLinkMaxScreenshots;
        info->ScreenshotCount = kGameLinkMaxScreenshots;
    }

    const GameLinkManagerData& words = GameLinkManager::Instance();
    // An entry without plain text may carry one for each edition: in the classic edition
    // "Text_classic" is read.
    if (info->Text.empty()) info->Text = ScriptHelper::GetTableString(entry, "Text_" + words.edition, "");

    const GameUrlData& links = GameUrlData::Instance();
    // One row in the address table is enough to make it the only source. An entry it does not list
    // then gets an empty address, even if it has addresses of its own. The address found is stored
    // in the URL_WIN32 slot, whatever the platform key is.
    if (links.GetCount() > 0) {
        info->urls[GameLinkInfo::URL_WIN32] = links.FindUrl(info->Name);
    } else {
        static constexpr const char* kUrlKeys[GameLinkInfo::URL_COUNT] = {"Win32Url",  "OSXUrl",     "iPhoneUrl",
                                                                          "iPadUrl",   "AndroidUrl", "WiiUrl"};
        for (int32_t i = 0; i < GameLinkInfo::URL_COUNT; ++i) {
            info->urls[static_cast<size_t>(i)] = ScriptHelper::GetTableString(entry, kUrlKeys[i], "");
        }
    }

    // A single entry with a trailer sets this for the whole screen.
    if (!info->Trailer.empty()) UIGameLink::Instance().SetHasTrailers(true);

    // Ownership leaves the unique_ptr here, and the row joins ordered_ only if the table accepted
    // it.
    GameLinkInfo* row = info.release();
    if (AddRecord(row->Name, row)) ordered_.push_back(row);
}

// Links each entry to its parent, then carries validity from children to parents through a queue.
// Say A holds B, B has a panel file but no link, and C under B has a link. C is queued, makes B
// valid and queues it, and B in turn makes A valid.
void GameLinkData::AddChildren()
{
    std::deque<GameLinkInfo*> queue;
    // Entries that went through the queue once; a parent is queued again only when it has just
    // become valid, so a loop of parents cannot keep the queue going for ever.
    std::vector<GameLinkInfo*> seen;
    auto isSeen = [&seen](GameLinkInfo* e) { return std::find(seen.begin(), seen.end(), e) != seen.end(); };

    for (GameLinkInfo* entry : ordered_) {
        if (!entry->Parent.empty()) {
            GameLinkInfo* parent = Find(entry->Parent);
            if (!parent) continue;
            // Every entry's own validity is set in this first pass, before any is passed upward.
            // In a single pass this assignment could wipe out what a child had already given its
            // parent.
            entry->valid = entry->HasLink();
            auto& siblings = parent->children;
            if (std::find(siblings.begin(), siblings.end(), entry) == siblings.end()) siblings.push_back(entry);
            // An entry with a panel file but no link waits: it enters the queue only when one of
            // its children brings it in.
            if (entry->HasLink() || entry->UIFile.empty()) queue.push_back(entry);
        } else {
            // An entry at the top needs a widget to sit in as well as a link; without a link it
            // can still become valid through its children.
            entry->valid = !entry->ParentUI.empty() && entry->HasLink();
        }
    }

    while (!queue.empty()) {
        GameLinkInfo* entry = queue.front();
        queue.pop_front();
        // Marked before its parent is looked at, so an entry that names itself as parent is not
        // queued again.
        if (!isSeen(entry)) seen.push_back(entry);
        if (GameLinkInfo* parent = entry->Parent.empty() ? nullptr : Find(entry->Parent)) {
            bool changed = false;
            // A valid entry lifts its parent only if it has a panel file or a link itself.
            // Validity is never taken away here, so each parent can change once at most.
            if (entry->valid && (!entry->UIFile.empty() || entry->HasLink()) && !parent->valid) {
                parent->valid = true;
                changed = true;
            }
            const bool waiting = std::find(queue.begin(), queue.end(), parent) != queue.end();
            if (!waiting && (changed || !isSeen(parent))) queue.push_back(parent);
        }
        // Siblings follow the order in which the data listed them.
        std::stable_sort(entry->children.begin(), entry->children.end(),
                         [](const GameLinkInfo* a, const GameLinkInfo* b) { return a->order < b->order; });
    }

    // Only reports; no entry is changed. The first test that fits picks the message, so an entry
    // with neither children nor link gets the first one even if its parent is missing too.
    for (const GameLinkInfo* entry : ordered_) {
        if (entry->valid) continue;
        const std::string head = "[game links debug] " + entry->Name;
        const bool parentExists = !entry->Parent.empty() && Find(entry->Parent);
        if (entry->children.empty() && !entry->HasLink()) {
            LOG_MSG(MSG_WARNING) << head << " entry will not show because it doesnt have any children or URL";
        } else if (parentExists) {
            LOG_MSG(MSG_WARNING) << head << " entry will not show because all its children are invalid";
        } else if (!entry->Parent.empty()) {
            LOG_MSG(MSG_ERROR) << head << " entry will not show because cannot find parent entry " << entry->Parent;
        } else if (entry->ParentUI.empty()) {
            LOG_MSG(MSG_WARNING) << head
                                 << " have neither Parent nor ParentUI and will be disabled unless assigned in the code. "
                                    "Is this intentional?";
        } else {
            LOG_MSG(MSG_WARNING) << head << " entry will not show because all its children are invalid";
        }
    }
}

// ---- GameUrlData ----------------------------------------------------------------------------

GameUrlData& GameUrlData::Instance()
{
    std::unique_ptr<GameUrlData>& table = GameUrlDataHolder();
    if (!table) {
        table = std::make_unique<GameUrlData>();
        table->Load();
    }
    return *table;
}

void GameUrlData::ResetForTests()
{
    GameUrlDataHolder().reset();
}

void GameUrlData::Load()
{
    LoadFile(GameLinkManager::GetFirstFolder() + kFileName, true);
    if (!GameLinkManager::GetSecondFolder().empty()) {
        LoadFile(GameLinkManager::GetSecondFolder() + kFileName, false);
    }
}

bool GameUrlData::LoadFile(const std::string& path, bool clearFirst)
{
    const bool read = LoadTable(path, kTableName, clearFirst);
    CloseState();
    return read;
}

// Each row is stored under the key built by GetKey, which must match the one FindUrl puts
// together.
void GameUrlData::LoadEntry(const script::LuaObject& entry)
{
    auto row = std::make_unique<GameUrlInfo>();
    row->Name = ScriptHelper::GetTableString(entry, "Name", "");
    row->Language = ScriptHelper::GetTableString(entry, "Language", "");
    row->Version = ScriptHelper::GetTableString(entry, "Version", "");
    row->Platform = ScriptHelper::GetTableString(entry, "Platform", "");
    row->URL = ScriptHelper::GetTableString(entry, "URL", "");
    const std::string key = row->GetKey();
    AddRecord(key, row.release());
}

std::string GameUrlData::FindUrl(const std::string& entryName) const
{
    const GameLinkManagerData& words = GameLinkManager::Instance();
    // The parts are joined without separators: name, platform key, edition, language. For "GameA"
    // in the English classic edition the key is "GameA", the platform key, then "classicenglish".
    // There is no fallback to another language or edition; a miss gives an empty string.
    const GameUrlInfo* row = Find(entryName + words.platformKey + words.edition + words.language);
    return row ? row->URL : std::string();
}

// ---- GameLinkManager ------------------------------------------------------------------------

GameLinkManagerData& GameLinkManager::Instance()
{
    static GameLinkManagerData data;
    return data;
}

// Takes effect once. It has to run before the link tables are first used, since they keep what
// they read from this data and are not loaded again.
void GameLinkManager::Init(bool forcePack)
{
    GameLinkManagerData& data = Instance();
    if (data.initialised) return;
    GameApp* application = GameApp::GetInstance();
    if (!application) {
        LOG_MSG(MSG_ERROR) << "attempt to initialize GameLinkHelper before app is created";
        // Returns before the initialised flag is set, so a later call can still succeed.
        return;
    }
    data.initialised = true;

    vfs::VFS& files = vfs::VFS::GetInstance();
    const bool usePack = forcePack || files.FileExists(kPackName);
    if (usePack) {
        // The application mounts the data folder's packs by their full path.
        std::string folder = files.GetDataRoot();
        // Adds the slash only if it is missing, so "data" and "data/" lead to the same path. An
        // empty root stays empty.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        const std::string packPath = folder + kPackName;
        // The pack may have been mounted under its bare name or its full path; both are checked so
        // that it is not mounted twice.
        if (!files.IsMounted(kPackName) && !files.IsMounted(packPath)) files.MountArchive(packPath);
        lang::StrMan::GetInstance().AddExtraLangFile(kLangFolder);
        // The sprites are either queued for the loading state or added at once, depending on the
        // application.
        if (application->UsesMoreGamesSpriteList()) {
            LoadingState::FurtherAssetLists().push_back(kSpriteList);
        } else {
            ui::SpriteSet::Instance().AddSet(kSpriteSet, false);
        }
        LoadFonts();
        // From here on the link tables also read the pack's folder.
        GameLinkSecondFolder() = kPackFolder;
    }

    data.language = application->GetConfigString("Language", "auto");
    // Covers a missing setting as well, because "auto" is also the default in the call above.
    if (num::EqualsNoCase(data.language, "auto")) data.language = "english";
    // The order matters if both tests hold: the extended edition wins.
    if (application->IsExtendedEdition()) {
        data.edition = "bonus";
    } else if (application->IsGrandorEdition()) {
        data.edition = "grand";
    } else {
        data.edition = "classic";
    }
    data.platformKey = kPlatformKey;
}

// Registers the pack's fonts from the "default" list in the global Fonts table. If the file, the
// table or the list is missing, one error is logged and Init carries on without these fonts.
void GameLinkManager::LoadFonts()
{
    script::StateCache& cache = script::StateCache::GetInstance();
    lua_State* state = cache.Load(kFontList);
    const script::LuaObject fonts = state ? ScriptHelper::GetGlobal(state, "Fonts") : script::LuaObject();
    const script::LuaObject list = fonts.IsTable() ? fonts.GetByName("default") : script::LuaObject();
    if (!list.IsTable()) {
        LOG_MSG(MSG_ERROR) << "moregames pack: cannot find fonts list";
    } else {
        for (const script::LuaObject& font : script::ListEntries(list, script::kMaxListEntries, "moregames fonts")) {
            if (!font.IsTable()) continue;
            const std::string name = ScriptHelper::GetTableString(font, "Name", "moregamesfont");
            const std::string face = ScriptHelper::GetTableString(font, "Face", "Arial");
            const int32_t width = ScriptHelper::GetTableInt(font, "Width", 16);
            const int32_t height = ScriptHelper::GetTableInt(font, "Height", 16);
            // A font that fails is logged and the loop goes on, so the others still load.
            if (!FontManager::GetInstance().AddFreetypeFont(name, face, width, height, false, false, 700, 0, 0)) {
                LOG_MSG(MSG_ERROR) << "moregames pack: Cannot load font: " << name << " : Face=" << face
                                   << " w=" << width << " h=" << height;
            }
        }
    }
    // Reached on both paths, so a loaded state is also given back when the list was not found.
    if (state) cache.Release(state);
}

const std::string& GameLinkManager::GetFirstFolder()
{
    static const std::string folder = kFirstFolder;
    return folder;
}

const std::string& GameLinkManager::GetSecondFolder()
{
    return GameLinkSecondFolder();
}

void GameLinkManager::ResetForTests()
{
    // The tables are dropped too, because their rows were read with the old language, edition and
    // folders. A mounted pack, its fonts and its language file stay in place.
    Instance() = GameLinkManagerData{};
    GameLinkSecondFolder().clear();
    GameLinkData::ResetForTests();
    GameUrlData::ResetForTests();
}

} // namespace gameflow
