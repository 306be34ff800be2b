/*
 * Builds the table of installed languages once and answers the text layer's queries from it. The
 * first GetInstance call lists the files under "localization" and hands them to Build, which takes
 * each language's settings from the font script through ReadSettings and then lets Resolve fill in
 * the languages the script has no table for. Queries go through Find and fall back to neutral
 * values when the name is unknown. The script path is a shared global read while the set is built,
 * so a later SetFontScript changes nothing in an existing set.
 */
#include "text/lang_manager.h"

#include <mutex>

#include "core/file_io.h"
#include "core/scripthelper.h"
#include "core/state_cache.h"
#include "core/string_utils.h"
#include "core/vfs.h"

namespace lang {

namespace {

constexpr const char* kDefaultFontScript = "fonts/fonts.lua";

std::mutex g_instanceLock;
std::unique_ptr<LangManager> g_instance;
std::string g_fontScript = kDefaultFontScript;

// The cached state of the font script, given back however the reading ends.
class FontScriptState {
public:
    explicit FontScriptState(const std::string& path) : state_(script::StateCache::GetInstance().Load(path)) {}
    ~FontScriptState()
    {
        if (state_ != nullptr) script::StateCache::GetInstance().Release(state_);
    }
    // A copy would give the same state back a second time.
    FontScriptState(const FontScriptState&) = delete;
    FontScriptState& operator=(const FontScriptState&) = delete;
    lua_State* Get() const { return state_; }

private:
    lua_State* state_;
};

// Compares exact lower-case names. With -1, for any other base language, ReadSettings keeps
// character set 1 and line space 0.
int32_t EastAsiaCharSet(const std::string& baseLanguage)
{
    if (baseLanguage == "korean") return LangManager::kCharSetHangul;
    if (baseLanguage == "chinese") return LangManager::kCharSetBig5;
    if (baseLanguage == "taiwanese") return LangManager::kCharSetGb2312;
    if (baseLanguage == "japanese") return LangManager::kCharSetShiftJis;
    return -1;
}

} // namespace

LangManager& LangManager::GetInstance()
{
    // Held through the whole build, so a second thread waits for a finished set. The mutex is not
    // recursive: nothing that Build calls may ask for the instance again.
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance) {
        g_instance = std::make_unique<LangManager>();
        std::vector<std::string> files;
        vfs::VFS::GetInstance().FindFiles(files, "localization", "bin", true);
        g_instance->Build(files);
    }
    return *g_instance;
}

void LangManager::ResetForTests()
{
    // Declared outside the locked block, so the old entries are destroyed after the mutex is free.
    // References from an earlier GetInstance dangle from then on.
    std::unique_ptr<LangManager> old;
    {
        std::lock_guard<std::mutex> lock(g_instanceLock);
        old.swap(g_instance);
        g_fontScript = kDefaultFontScript;
    }
}

void LangManager::SetFontScript(const std::string& path)
{
    if (!path.empty()) g_fontScript = path;
}

const std::string& LangManager::GetFontScript()
{
    return g_fontScript;
}

LangManager::LangManager()
{
    // The entries belong to owned_: the ordered list also keeps names the set already had.
    set_.SetOwnsEntries(false);
    // Build adds a name as the file spells it, before ReadSettings lower-cases the entry, so
    // lookups must not depend on case.
    set_.SetCaseInsensitive(true);
    set_.SetLogDuplicates(false);
}

LangManager::~LangManager() = default;

void LangManager::Build(const std::vector<std::string>& files)
{
    std::vector<LangInfo*> unresolved;
    for (const std::string& path : files) {
        auto info = std::make_unique<LangInfo>();
        info->name = util::GetBaseName(path);
        info->baseLanguage = info->name;
        info->file = path;
        // Taken before the move empties info. The pointer stays good while owned_ grows, since
        // only the unique_ptrs move, not the entries they hold.
        LangInfo* entry = info.get();
        owned_.push_back(std::move(info));
        set_.Add(entry->name, entry);
        ordered_.push_back(entry);
        if (!ReadSettings(*entry)) unresolved.push_back(entry);
    }
    // Has to wait until every file is read: german_formal may be listed before the german it
    // borrows from.
    if (!unresolved.empty()) Resolve(unresolved);
}

bool LangManager::ReadSettings(LangInfo& info)
{
    // Lower case serves both the lookup in "FONTS" and the case-sensitive name search in Resolve.
    info.name = num::ToLowerCopy(info.name);
    info.baseLanguage = info.name;
    info.charSet = kCharSetDefault;

    // Declared ahead of the script objects below, so they are destroyed first and the state is
    // given back last.
    FontScriptState state(g_fontScript);
    // Without a readable script or "FONTS" table the defaults stand and the result is true: no
    // language would have settings to lend, so Resolve has nothing to do.
    if (state.Get() == nullptr) return true;
    const script::LuaObject fonts = script::ScriptHelper::GetGlobal(state.Get(), "FONTS");
    if (!fonts.IsTable()) return true;
    const script::LuaObject entry = fonts.GetByName(info.name);
    if (!entry.IsTable()) return false;

    using script::ScriptHelper;
    const std::string mapTo = num::ToLowerCopy(ScriptHelper::GetTableString(entry, "MapTo", ""));
    const std::string baseLanguage = ScriptHelper::GetTableString(entry, "BaseLanguage", "");
    const int32_t charSet = ScriptHelper::GetTableInt(entry, "CharSet", -1);
    const int32_t lineSpace = ScriptHelper::GetTableInt(entry, "LineSpace", 0);

    info.eastAsia = mapTo.find("eastasia") != std::string::npos;
    if (!baseLanguage.empty()) info.baseLanguage = baseLanguage;
    // CharSet 204 with LineSpace 3 gives 204 and 3. Without CharSet, a MapTo containing "eastasia"
    // and the base language korean give 129 and 2, whatever LineSpace says; a language that is not
    // east-Asian keeps 1 and 0.
    if (charSet != -1) {
        // "LineSpace" counts only together with "CharSet".
        info.charSet = charSet;
        info.lineSpace = lineSpace;
    } else if (info.eastAsia) {
        const int32_t chosen = EastAsiaCharSet(info.baseLanguage);
        if (chosen != -1) {
            info.charSet = chosen;
            info.lineSpace = kEastAsiaLineSpace;
        }
    }
    info.heightMethod = ScriptHelper::GetTableInt(entry, "HeightCalculationMethod", 0);
    return true;
}

void LangManager::Resolve(const std::vector<LangInfo*>& unresolved)
{
    const auto isUnresolved = [&unresolved](const LangInfo* info) {
        for (const LangInfo* u : unresolved)
            if (u == info) return true;
        return false;
    };
    // A language without settings borrows them from the first shorter language whose name it
    // contains (german_formal from german); the height method stays its own.
    for (LangInfo* target : unresolved) {
        for (const LangInfo* donor : ordered_) {
            // Unresolved entries are passed over as donors even after they have borrowed, so the
            // result does not depend on the order in which targets are filled.
            if (donor == target || isUnresolved(donor)) continue;
            // Strictly shorter, which also rules out a second file of the same name. Among several
            // matches the first in list order wins, not the longest.
            if (donor->name.size() >= target->name.size()) continue;
            if (target->name.find(donor->name) == std::string::npos) continue;
            target->baseLanguage = donor->baseLanguage;
            target->charSet = donor->charSet;
            target->lineSpace = donor->lineSpace;
            target->eastAsia = donor->eastAsia;
            break;
        }
    }
}

const LangManager::LangInfo* LangManager::Find(const std::string& language) const
{
    return set_.Find(language);
}

bool LangManager::IsKnown(const std::string& language) const
{
    return Find(language) != nullptr;
}

std::string LangManager::GetBaseLanguage(const std::string& language) const
{
    const LangInfo* info = Find(language);
    return info ? info->baseLanguage : language;
}

int32_t LangManager::GetCharSet(const std::string& language) const
{
    const LangInfo* info = Find(language);
    // The script can store a negative number other than -1, which ReadSettings accepts; callers
    // get 1 for it.
    return (info && info->charSet >= 0) ? info->charSet : kCharSetDefault;
}

int32_t LangManager::GetLineSpace(const std::string& language) const
{
    const LangInfo* info = Find(language);
    return info ? info->lineSpace : 0;
}

int32_t LangManager::GetHeightMethod(const std::string& language) const
{
    const LangInfo* info = Find(language);
    return info ? info->heightMethod : 0;
}

bool LangManager::IsEastAsia(const std::string& language) const
{
    const LangInfo* info = Find(language);
    return info ? info->eastAsia : false;
}

} // namespace lang
