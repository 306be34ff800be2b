#include "core/state_cache.h"

#include <memory>
#include <vector>

#include "core/log.h"
#include "core/quit_request.h"
#include "core/scripthelper.h"
#include "core/vfs.h"

namespace script {

namespace {

std::unique_ptr<StateCache>& Slot()
{
    static std::unique_ptr<StateCache> instance;
    return instance;
}

// Sets the compiled-scripts switch for one load and puts it back on every path.
class CompiledScriptsScope {
public:
    explicit CompiledScriptsScope(bool turnOn) : saved_(ScriptHelper::GetCompiledScripts())
    {
        if (turnOn) ScriptHelper::SetCompiledScripts(true);
    }
    ~CompiledScriptsScope() { ScriptHelper::SetCompiledScripts(saved_); }
    CompiledScriptsScope(const CompiledScriptsScope&) = delete;
    CompiledScriptsScope& operator=(const CompiledScriptsScope&) = delete;

private:
    bool saved_;
};

} // namespace

StateCache::LuaStateCache::~LuaStateCache()
{
    ScriptHelper::DestroyState(state);
}

StateCache& StateCache::GetInstance()
{
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<StateCache>();
    return *slot;
}

void StateCache::ResetForTests()
{
    Slot().reset();
}

StateCache::StateCache()
{
    entries_.SetOwnsEntries(true);
    entries_.SetCaseInsensitive(true);
    entries_.SetLogDuplicates(false);
}

StateCache::~StateCache() = default;

std::string StateCache::EntryName(const std::string& path)
{
    // x.luac and x.lua share one entry.
    if (path.size() >= 3 && path.back() == 'c') return path.substr(0, path.size() - 1);
    return path;
}

const StateCache::LuaStateCache* StateCache::FindEntry(const std::string& path) const
{
    return entries_.Find(EntryName(path));
}

StateCache::LuaStateCache* StateCache::FindHolder(lua_State* state) const
{
    for (const auto& entry : entries_) {
        LuaStateCache* holder = entry.second;
        if (holder && holder->loaded && holder->state == state) return holder;
    }
    return nullptr;
}

lua_State* StateCache::Load(const std::string& path, bool preload)
{
    CompiledScriptsScope compiled(enabled_);

    std::string name;
    if (enabled_) {
        name = EntryName(path);
        if (LuaStateCache* entry = entries_.Find(name)) {
            if (!entry->loaded) {
                // Failed before: not tried again.
                LOG_MSG(MSG_ERROR) << "Unable to load script " << path << "!";
                return nullptr;
            }
            if (!preload) {
                ++entry->refCount;
                ++entry->useCount;
            }
            return entry->state;
        }
    }

    lua_State* state = ScriptHelper::NewState(false);
    if (state && ScriptHelper::DoFile(state, path, false)) {
        if (enabled_) {
            auto* entry = new LuaStateCache;
            entry->state = state;
            entry->name = name;
            entry->loaded = true;
            entry->refCount = preload ? 0 : 1;
            entry->useCount = entry->refCount;
            entries_.Add(name, entry);
        }
        return state;
    }

    LOG_MSG(MSG_ERROR) << "Unable to load script " << path << "!";
    ScriptHelper::DestroyState(state);
    if (enabled_) {
        auto* entry = new LuaStateCache;
        entry->name = name;
        entries_.Add(name, entry);
    }
    return nullptr;
}

void StateCache::Release(lua_State* state)
{
    if (!state) return;
    // A state the cache holds is only ever destroyed by Clear, even when the cache was
    // disabled since: destroying it here would leave the entry pointing at freed memory.
    if (LuaStateCache* holder = FindHolder(state)) {
        // Never below 0: an extra release must not let Clear take a state that is in use.
        if (holder->refCount > 0) --holder->refCount;
        return;
    }
    if (enabled_) {
        LOG_MSG(MSG_WARNING) << "Could not find the state to release!!!";
    }
    ScriptHelper::DestroyState(state);
}

void StateCache::LoadFolder(const std::string& folder, const std::string& extension,
                            const ProgressCallback& callback)
{
    if (folder.empty() || !enabled_) return;

    // The packs and the loose files of the data tree: nothing outside it is listed (a scan of
    // the working folder would list files the loader may not read, and their failed entries
    // would refuse the same names later).
    std::vector<std::string> files;
    vfs::VFS::GetInstance().FindFiles(files, folder, extension, true);
    for (const std::string& file : files) {
        if (util::QuitRequested()) return;
        Load(file, true);
        if (callback) callback();
    }
}

void StateCache::Clear(bool force)
{
    if (!enabled_) return;

    std::vector<uint32_t> drop;
    for (auto& entry : entries_) {
        LuaStateCache* holder = entry.second;
        if (!holder) continue;
        if (holder->loaded && holder->refCount > 0) {
            if (!force) {
                LOG_MSG(MSG_WARNING) << "Cannot clear state " << holder->name << ", still open!!!";
                continue;
            }
            LOG_MSG(MSG_ERROR) << "Warning!!! Forced clear state " << holder->name << ", still open!!!";
        }
        if (holder->loaded) {
            ScriptHelper::DestroyState(holder->state);
            holder->state = nullptr;
            holder->refCount = 0;
            holder->useCount = 0;
        }
        drop.push_back(entry.first);
    }
    if (drop.size() == entries_.GetCount()) {
        entries_.Clear();
        return;
    }
    for (uint32_t key : drop) entries_.RemoveByKey(key);
}

void StateCache::Shutdown()
{
    Clear(true);
    enabled_ = false;
}

} // namespace script
