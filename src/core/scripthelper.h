// The one place where Lua states are made and data files are run, and the typed readers
// that every loader uses. Lua is a description language here: the states have no standard
// libraries, every chunk runs under an instruction budget, a wall-clock budget and a memory
// cap, in the C locale, and precompiled chunks are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/file_io.h"
#include "core/lua_state.h"
#include "core/math_vector.h"

namespace script {

class ScriptHelper {
public:
    // Budgets applied to every state made from now on (and to every chunk run).
    static constexpr uint64_t kDefaultInstructionLimit = 50'000'000;
    static constexpr size_t kDefaultMemoryLimit = 128u * 1024u * 1024u;
    // CPU seconds of the running thread for one chunk and what it includes. Real data files
    // load in milliseconds; this only ends a file that would otherwise hang the start-up.
    // Time the thread does not run (a busy machine, a suspended process) does not count.
    static constexpr double kDefaultTimeLimit = 3.0;
    // CPU seconds for all chunks of one load (the start-up, the loading screen, a level load)
    // together: a slow file listed many times must not multiply the per-chunk budget.
    static constexpr double kDefaultLoadTimeLimit = 10.0;
    // Bytes that all states made by NewState may hold together while a chunk runs: many small
    // states that each keep a large value must not add up past what the game can spare.
    static constexpr size_t kDefaultTotalMemoryLimit = 512u * 1024u * 1024u;

    // ---- State set-up ------------------------------------------------------------------------

    // A new state with the engine's allocator and the natives LOG, _ALERT, print and dofile.
    // With openStandardLibraries only the string, table and math libraries are added: nothing
    // that reaches files, processes or the loader. Null when the state cannot be made.
    static lua_State* NewState(bool openStandardLibraries);
    // Closes a state made by NewState; null is ignored.
    static void DestroyState(lua_State* L);
    // The engine's allocator (lua_Alloc): size 0 frees; a new block is zero-filled. While a
    // chunk runs, growth past the state's memory cap is refused.
    static void* LuaAlloc(void* ud, void* block, size_t oldSize, size_t newSize);

    // ---- Running code ------------------------------------------------------------------------

    static bool DoFile(lua_State* L, const std::string& path, bool keepCase = false);
    // Runs the file's bytes as one chunk named after the file. A failure is logged with the
    // interpreter's message, which starts with "file:line:".
    static bool DoBlock(lua_State* L, vfs::FileData& file);

    // The compiled-scripts switch: while on, DoFile first tries the path followed by "c".
    static void SetCompiledScripts(bool on);
    static bool GetCompiledScripts();

    // A load begins: from now until EndLoad the CPU time of every chunk (on any thread) counts
    // against the load budget, and each chunk's own budget is cut to what is left of it. Once
    // it is spent every further chunk fails at once, with a log line naming the file. what
    // names the load in that line. A new BeginLoad starts a fresh budget; EndLoad ends the load
    // its answer began, and nothing once a later load has begun (0 ends any load).
    static uint64_t BeginLoad(const std::string& what);
    static void EndLoad(uint64_t load = 0);
    static void SetLoadTimeLimit(double seconds);
    static double GetLoadTimeLimit();
    static void SetTotalMemoryLimit(size_t bytes);
    static size_t GetTotalMemoryLimit();
    // What all states made by NewState hold now.
    static size_t GetTotalMemoryUsed();

    static void SetInstructionLimit(uint64_t instructions);
    static void SetMemoryLimit(size_t bytes);
    static void SetTimeLimit(double seconds);
    static double GetTimeLimit();
    static uint64_t GetInstructionLimit();
    static size_t GetMemoryLimit();
    // Tests only: switch off compiled scripts, restore the default budgets and end any load.
    static void ResetForTests();

    // ---- Navigation --------------------------------------------------------------------------

    static LuaObject GetGlobal(lua_State* L, const char* name);
    static LuaObject GetGlobal(lua_State* L, const std::string& name);
    // Nil when the object is nil, not a table or not attached to a state.
    static LuaObject GetField(const LuaObject& object, const char* key);
    static LuaObject GetField(const LuaObject& object, const std::string& key);
    // The number of key/value pairs of the table at the stack index; 0 for anything else.
    static int CountPairs(lua_State* L, int index);

    // ---- Typed readers: object form ------------------------------------------------------------
    // Each returns the default when the table is not a table, or the field is missing or of
    // another kind.

    static int32_t GetTableInt(const LuaObject& table, const char* key, int32_t def);
    static int32_t GetTableInt(const LuaObject& table, const std::string& key, int32_t def);
    static bool GetTableBool(const LuaObject& table, const char* key, bool def);
    static bool GetTableBool(const LuaObject& table, const std::string& key, bool def);
    static double GetTableDouble(const LuaObject& table, const char* key, double def);
    static double GetTableDouble(const LuaObject& table, const std::string& key, double def);
    static float GetTableFloat(const LuaObject& table, const char* key, float def);
    static float GetTableFloat(const LuaObject& table, const std::string& key, float def);
    static std::string GetTableString(const LuaObject& table, const char* key, const char* def);
    static std::string GetTableString(const LuaObject& table, const std::string& key, const std::string& def);
    static math::Vec2 GetTableVec2(const LuaObject& table, const char* key, const math::Vec2& def);
    static math::Vec2 GetTableVec2(const LuaObject& table, const std::string& key, const math::Vec2& def);
    static math::Vec4 GetTableVec4(const LuaObject& table, const char* key, const math::Vec4& def);
    static math::Vec4 GetTableVec4(const LuaObject& table, const std::string& key, const math::Vec4& def);

    // ---- Typed readers: stack form (the table at a stack index) ------------------------------

    static int32_t GetTableInt(lua_State* L, int table, const char* key, int32_t def);
    static bool GetTableBool(lua_State* L, int table, const char* key, bool def);
    static double GetTableDouble(lua_State* L, int table, const char* key, double def);
    static float GetTableFloat(lua_State* L, int table, const char* key, float def);
    static std::string GetTableString(lua_State* L, int table, const char* key, const char* def);
    static math::Vec2 GetTableVec2(lua_State* L, int table, const char* key, const math::Vec2& def);
    static math::Vec4 GetTableVec4(lua_State* L, int table, const char* key, const math::Vec4& def);

    // ---- The same rules on a value --------------------------------------------------------------

    static int32_t ToIntOr(const LuaObject& value, int32_t def);
    static float ToFloatOr(const LuaObject& value, float def);
    static std::string ToStringOr(const LuaObject& value, const std::string& def);
    static math::Vec2 ToVec2Or(const LuaObject& value, const math::Vec2& def);
    static math::Vec4 ToVec4Or(const LuaObject& value, const math::Vec4& def);

    static int32_t ToIntOr(lua_State* L, int index, int32_t def);
    static bool ToBoolOr(lua_State* L, int index, bool def);
    static double ToDoubleOr(lua_State* L, int index, double def);
    static float ToFloatOr(lua_State* L, int index, float def);
    static std::string ToStringOr(lua_State* L, int index, const char* def);
    static math::Vec2 ToVec2Or(lua_State* L, int index, const math::Vec2& def);
    static math::Vec4 ToVec4Or(lua_State* L, int index, const math::Vec4& def);

    // The field key of the global table tableName as a float; the default without a state.
    static float GetTableFloatPath(lua_State* L, const char* tableName, const char* key, float def);
};

// The natives put into every state.
// LOG, _ALERT, print: the string and number arguments joined, logged at the script level.
int ScriptHelperLog(lua_State* L);
// dofile: runs a data-relative file into the calling state.
int ScriptHelperLoad(lua_State* L);

// A data state (no standard libraries, as every other) for the length of one file's reading;
// closed when it goes.
class ScopedState {
public:
    ScopedState() : state_(ScriptHelper::NewState(false)) {}
    ~ScopedState() { ScriptHelper::DestroyState(state_); }
    ScopedState(const ScopedState&) = delete;
    ScopedState& operator=(const ScopedState&) = delete;
    lua_State* Get() const { return state_; }

private:
    lua_State* state_;
};

// A load (ScriptHelper::BeginLoad) for the object's lifetime, unless one already runs: that
// load's budget then covers this work too, and is left running.
class ScopedLoad {
public:
    explicit ScopedLoad(const std::string& what);
    ~ScopedLoad();
    ScopedLoad(const ScopedLoad&) = delete;
    ScopedLoad& operator=(const ScopedLoad&) = delete;
    // This object began the load it stands for.
    bool Began() const { return load_ != 0; }

private:
    uint64_t load_ = 0;
};

} // namespace script
