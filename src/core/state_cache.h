// Whole Lua states shared by file name, for scripts that several parts of the program run and
// read again. While the cache is enabled a file runs once and every user gets the same state;
// while it is disabled each load makes a state that the caller gives back with Release.
#pragma once

#include <functional>
#include <string>

#include "core/lua_state.h"
#include "core/named_set.h"

namespace script {

class StateCache {
public:
    struct LuaStateCache {
        LuaStateCache() = default;
        ~LuaStateCache();
        LuaStateCache(const LuaStateCache&) = delete;
        LuaStateCache& operator=(const LuaStateCache&) = delete;

        lua_State* state = nullptr;  // null for a file that failed to load
        std::string name;            // the path as given, less a trailing "c"
        int refCount = 0;
        int useCount = 0;
        bool loaded = false;
    };

    using ProgressCallback = std::function<void()>;

    static StateCache& GetInstance();
    // Tests only: destroys every cached state and forgets the cache.
    static void ResetForTests();

    StateCache();
    ~StateCache();
    StateCache(const StateCache&) = delete;
    StateCache& operator=(const StateCache&) = delete;

    // The shared state of the file (a preload does not count as a user), or null when the file
    // fails now or failed before.
    lua_State* Load(const std::string& path, bool preload = false);
    // Gives a state back: a cached one loses a user, any other is destroyed.
    void Release(lua_State* state);
    // Preloads every script with the extension in the folder of the data tree (packs and loose
    // files); the callback runs after each.
    void LoadFolder(const std::string& folder, const std::string& extension,
                    const ProgressCallback& callback = nullptr);
    // Drops the entries nobody uses; with force the used ones too.
    void Clear(bool force);
    // Clears with force and disables the cache.
    void Shutdown();

    void SetEnabled(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }

    // The entry of a path (".luac" and ".lua" share one), or null.
    const LuaStateCache* FindEntry(const std::string& path) const;
    size_t GetCount() const { return entries_.GetCount(); }

private:
    static std::string EntryName(const std::string& path);
    LuaStateCache* FindHolder(lua_State* state) const;

    num::NamedSet<LuaStateCache*> entries_;
    bool enabled_ = false;
};

} // namespace script
