// A thin wrapper over the Lua 5.1 C API: per-state bookkeeping (memory and instruction
// budgets), a stack guard, values held by reference and table iteration.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace script {

// Bookkeeping of a state, also read by every value object that refers into it. The record
// is never freed: when its state is closed the generation moves on and the record goes back
// to a pool for a later state, so a value that outlives its state (it holds the generation
// it was made in) reads as nil instead of touching freed memory, and holding a value costs
// no reference count.
struct LuaStateInfo {
    lua_State* state = nullptr;
    std::atomic<uint64_t> generation{0};
    size_t memoryUsed = 0;
    size_t memoryLimit = 0;
    // The memory cap only holds while a chunk runs: the readers afterwards must never fail
    // an allocation, which Lua would turn into a panic outside a protected call.
    bool enforceMemory = false;
    bool memoryRefused = false;
    // The refusal came from the cap on all states together, not this state's own.
    bool totalMemoryRefused = false;
    uint64_t instructionsLeft = 0;
    bool instructionLimitHit = false;
    // End of the outermost chunk's run in CPU time of the running thread (ThreadCpuNanoseconds):
    // one instruction (a comparison or a concatenation of long strings) can cost
    // milliseconds, so counting them is not enough; and time the thread did not run (a busy
    // machine, a paused or suspended process, a native that waits) must not refuse good data.
    int64_t cpuDeadline = 0;
    bool timeLimitHit = false;
    int runDepth = 0;
    // Registry slots of the values that LuaObject holds: the integer keys 1, 2, ... of the
    // registry belong to it (luaL_ref is never used on these states). Slots given back are
    // reused first; the list always has room for every slot handed out, so giving one back
    // never allocates.
    std::vector<int> freeSlots;
    int slotsHandedOut = 0;
};

// The bookkeeping of a state made by ScriptHelper::NewState; null for any other state.
LuaStateInfo* GetStateInfo(lua_State* L);
// A cleared record from the pool (or a new one), and its return once its state is closed.
// Null when no record can be made.
LuaStateInfo* AcquireStateInfo() noexcept;
void ReleaseStateInfo(LuaStateInfo* info) noexcept;

// Restores the stack top on scope exit.
class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* L) : L_(L), top_(L ? lua_gettop(L) : 0) {}
    ~LuaStackGuard()
    {
        if (L_) lua_settop(L_, top_);
    }
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    lua_State* L_;
    int top_;
};

// A Lua value held by reference. Numbers and booleans are kept in the object itself; every
// other kind sits in a registry slot of its state. A default object is nil and belongs to no
// state.
class LuaObject {
public:
    LuaObject() = default;
    // Takes the value at the stack index (the stack is left as it was).
    LuaObject(lua_State* L, int index);
    LuaObject(const LuaObject& other);
    LuaObject(LuaObject&& other) noexcept;
    LuaObject& operator=(const LuaObject& other);
    LuaObject& operator=(LuaObject&& other) noexcept;
    ~LuaObject();

    static LuaObject Globals(lua_State* L);

    // The state the value lives in; null when detached or when the state is closed. Inline:
    // every read of a data table asks it several times per field.
    lua_State* GetState() const
    {
        if (!info_ || info_->generation.load(std::memory_order_acquire) != generation_) return nullptr;
        return info_->state;
    }
    // LUA_TNIL for a detached value.
    int Type() const { return GetState() ? type_ : LUA_TNIL; }
    bool IsNil() const { return Type() == LUA_TNIL; }
    bool IsBoolean() const { return Type() == LUA_TBOOLEAN; }
    bool IsNumber() const { return Type() == LUA_TNUMBER; }
    bool IsString() const { return Type() == LUA_TSTRING; }
    bool IsTable() const { return Type() == LUA_TTABLE; }
    bool IsFunction() const { return Type() == LUA_TFUNCTION; }

    // Conversions of the value as it is: 0, false or empty for a value of another kind.
    int32_t GetInteger() const;
    double GetNumber() const;
    float GetFloat() const;
    bool GetBoolean() const;
    std::string GetString() const;

    // Field and element access on a table; nil for anything else.
    LuaObject GetByName(const char* key) const;
    LuaObject GetByName(const std::string& key) const;
    LuaObject GetByIndex(int index) const;
    // The number of key/value pairs of a table (not only its array part); 0 otherwise.
    int GetCount() const;

    // Pushes the value onto its own state's stack; false (nothing pushed) when detached.
    bool Push() const;

private:
    // Nil, about to take a value of the state that info describes, in generation.
    LuaObject(LuaStateInfo* info, uint64_t generation);
    void Take(int index);
    // Takes the value on top of the stack; pops it when it goes into a slot (reserved by the
    // caller). Returns how many values it popped.
    int TakeTop();
    void CopyFrom(const LuaObject& other);
    void Release();
    void Detach();

    LuaStateInfo* info_ = nullptr;  // never freed; see LuaStateInfo
    uint64_t generation_ = 0;
    int slot_ = 0;  // registry slot; 0 for a value kept here
    int type_ = LUA_TNIL;
    lua_Number number_ = 0;  // the value of a number, or 0/1 for a boolean
    // A string's bytes inside Lua: its slot keeps the string alive and Lua never moves it, so
    // reading it takes no call into Lua.
    const char* text_ = nullptr;
    size_t textLength_ = 0;
};

// Walks the key/value pairs of a table in Lua's own order. The table must not change while
// it is walked.
class LuaTableIterator {
public:
    // Stands on the first pair; not valid when the table is empty or not a table.
    explicit LuaTableIterator(const LuaObject& table);
    bool IsValid() const { return valid_; }
    // Moves to the next pair; false (and no longer valid) when there is none.
    bool Next();
    const LuaObject& GetKey() const { return key_; }
    const LuaObject& GetValue() const { return value_; }

private:
    bool Advance();

    LuaObject table_;
    LuaObject key_;
    LuaObject value_;
    bool valid_ = false;
};

// The most entries that any list read from data may have. Real lists hold tens or hundreds;
// the cap keeps a data file from making a reader walk or copy without bound.
constexpr int kMaxListEntries = 65536;

// The length of a list read from data: its elements [1], [2], ... up to the first missing
// one, at most maxEntries (a log line names the list when the cap cuts it). Unlike the #
// operator, which for a sparse table may answer any border, this never counts past the
// entries that are there. 0 for anything that is not a table.
int ListLength(const LuaObject& list, const std::string& what, int maxEntries = kMaxListEntries);
// What the # operator answers for a list, at most maxEntries: a size hint only, since for a
// sparse table it may answer any border. 0 for anything that is not a table.
size_t ListLengthHint(const LuaObject& list, int maxEntries = kMaxListEntries);
// The log line of a list cut at its cap.
void LogListCut(const std::string& what, int maxEntries);
// The entries ListLength counts, in order.
std::vector<LuaObject> ListEntries(const LuaObject& list, int maxEntries = kMaxListEntries,
                                   const std::string& what = "list");

// Number conversions that are defined for every double: truncation toward zero clamped to
// the int range, and float conversion that overflows to infinity.
int32_t TruncateToInt(double value);
float ToFloatValue(double value);

} // namespace script
