#include "core/lua_state.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>
#include <utility>

extern "C" {
#include <lauxlib.h>
}

#include "core/log.h"
#include "core/scripthelper.h"

namespace script {

LuaStateInfo* GetStateInfo(lua_State* L)
{
    if (!L) return nullptr;
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != &ScriptHelper::LuaAlloc || !ud) return nullptr;
    return static_cast<LuaStateInfo*>(ud);
}

namespace {

// Records of closed states, ready for the next one. Only ever grows to the most states open
// at once; held for the life of the process, since values of closed states still read the
// generation of their record.
std::mutex& PoolMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::vector<LuaStateInfo*>& Pool()
{
    static auto* pool = new std::vector<LuaStateInfo*>;
    return *pool;
}

} // namespace

LuaStateInfo* AcquireStateInfo() noexcept
{
    LuaStateInfo* info = nullptr;
    {
        std::lock_guard<std::mutex> lock(PoolMutex());
        std::vector<LuaStateInfo*>& pool = Pool();
        if (!pool.empty()) {
            info = pool.back();
            pool.pop_back();
        }
    }
    if (!info) {
        info = new (std::nothrow) LuaStateInfo;
        if (!info) return nullptr;
    }
    info->state = nullptr;
    info->memoryUsed = 0;
    info->memoryLimit = 0;
    info->enforceMemory = false;
    info->memoryRefused = false;
    info->instructionsLeft = 0;
    info->instructionLimitHit = false;
    info->cpuDeadline = 0;
    info->timeLimitHit = false;
    info->runDepth = 0;
    info->freeSlots.clear();
    info->slotsHandedOut = 0;
    return info;
}

void ReleaseStateInfo(LuaStateInfo* info) noexcept
{
    if (!info) return;
    // Values made before this point no longer match and read as nil from now on.
    info->state = nullptr;
    info->generation.fetch_add(1, std::memory_order_release);
    std::vector<int>().swap(info->freeSlots);
    std::lock_guard<std::mutex> lock(PoolMutex());
    try {
        Pool().push_back(info);
    } catch (const std::bad_alloc&) {
        // Without room in the pool the record stays unused, but never freed: values may
        // still read its generation.
    }
}

int32_t TruncateToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

float ToFloatValue(double value)
{
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    }
    return static_cast<float>(value);
}

// ---- LuaObject ----------------------------------------------------------------------------

namespace {

// Registry slots instead of luaL_ref: a slot is one raw set each way, with the free list kept
// on our side, where luaL_ref makes half a dozen calls into Lua for every value held.

// Makes room in the free list for one more slot; call before anything is pushed, since it
// may throw.
void ReserveSlot(LuaStateInfo& info)
{
    if (!info.freeSlots.empty()) return;
    const size_t needed = static_cast<size_t>(info.slotsHandedOut) + 1;
    if (info.freeSlots.capacity() < needed) info.freeSlots.reserve(std::max<size_t>(16, needed * 2));
}

// Stores the value on top of the stack in a slot and pops it.
int StoreInSlot(LuaStateInfo& info, lua_State* L)
{
    int slot = 0;
    if (!info.freeSlots.empty()) {
        slot = info.freeSlots.back();
        info.freeSlots.pop_back();
    } else {
        slot = ++info.slotsHandedOut;
    }
    lua_rawseti(L, LUA_REGISTRYINDEX, slot);
    return slot;
}

void FreeSlot(LuaStateInfo& info, lua_State* L, int slot) noexcept
{
    lua_pushnil(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, slot);
    info.freeSlots.push_back(slot);  // within the reserved room: never reallocates
}

} // namespace

LuaObject::LuaObject(lua_State* L, int index)
{
    LuaStateInfo* info = GetStateInfo(L);
    if (!info) return;  // only states of our own can be tracked safely
    info_ = info;
    generation_ = info->generation.load(std::memory_order_acquire);
    Take(index);
}

LuaObject::LuaObject(LuaStateInfo* info, uint64_t generation) : info_(info), generation_(generation) {}

void LuaObject::Take(int index)
{
    lua_State* L = info_->state;
    const int type = lua_type(L, index);
    switch (type) {
    case LUA_TNONE:
    case LUA_TNIL:
        info_ = nullptr;
        generation_ = 0;
        return;
    case LUA_TNUMBER:
        number_ = lua_tonumber(L, index);
        break;
    case LUA_TBOOLEAN:
        number_ = lua_toboolean(L, index) ? 1 : 0;
        break;
    default:
        ReserveSlot(*info_);
        lua_pushvalue(L, index);
        if (type == LUA_TSTRING) text_ = lua_tolstring(L, -1, &textLength_);
        slot_ = StoreInSlot(*info_, L);
        break;
    }
    type_ = type;
}

int LuaObject::TakeTop()
{
    lua_State* L = info_->state;
    const int type = lua_type(L, -1);
    type_ = type;
    switch (type) {
    case LUA_TNONE:
    case LUA_TNIL:
        info_ = nullptr;
        generation_ = 0;
        type_ = LUA_TNIL;
        return 0;
    case LUA_TNUMBER:
        number_ = lua_tonumber(L, -1);
        return 0;
    case LUA_TBOOLEAN:
        number_ = lua_toboolean(L, -1) ? 1 : 0;
        return 0;
    case LUA_TSTRING:
        text_ = lua_tolstring(L, -1, &textLength_);
        break;
    default:
        break;
    }
    slot_ = StoreInSlot(*info_, L);
    return 1;
}

LuaObject::LuaObject(const LuaObject& other)
{
    CopyFrom(other);
}

void LuaObject::CopyFrom(const LuaObject& other)
{
    lua_State* L = other.GetState();
    if (!L) return;
    if (other.slot_ != 0) {
        ReserveSlot(*other.info_);
        other.Push();
        slot_ = StoreInSlot(*other.info_, L);
    }
    info_ = other.info_;
    generation_ = other.generation_;
    type_ = other.type_;
    number_ = other.number_;
    text_ = other.text_;
    textLength_ = other.textLength_;
}

LuaObject::LuaObject(LuaObject&& other) noexcept
    : info_(other.info_), generation_(other.generation_), slot_(other.slot_), type_(other.type_),
      number_(other.number_), text_(other.text_), textLength_(other.textLength_)
{
    other.Detach();
}

LuaObject& LuaObject::operator=(const LuaObject& other)
{
    if (this != &other) {
        LuaObject copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LuaObject& LuaObject::operator=(LuaObject&& other) noexcept
{
    if (this != &other) {
        Release();
        info_ = other.info_;
        generation_ = other.generation_;
        slot_ = other.slot_;
        type_ = other.type_;
        number_ = other.number_;
        text_ = other.text_;
        textLength_ = other.textLength_;
        other.Detach();
    }
    return *this;
}

LuaObject::~LuaObject() { Release(); }

void LuaObject::Release()
{
    if (slot_ != 0) {
        if (lua_State* L = GetState()) FreeSlot(*info_, L, slot_);
    }
    Detach();
}

void LuaObject::Detach()
{
    info_ = nullptr;
    generation_ = 0;
    slot_ = 0;
    type_ = LUA_TNIL;
    number_ = 0;
    text_ = nullptr;
    textLength_ = 0;
}

LuaObject LuaObject::Globals(lua_State* L)
{
    if (!L) return LuaObject();
    LuaStackGuard guard(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return LuaObject(L, -1);
}

bool LuaObject::Push() const
{
    lua_State* L = GetState();
    if (!L) return false;
    if (slot_ != 0) lua_rawgeti(L, LUA_REGISTRYINDEX, slot_);
    else if (type_ == LUA_TNUMBER) lua_pushnumber(L, number_);
    else lua_pushboolean(L, number_ != 0);
    return true;
}

int32_t LuaObject::GetInteger() const
{
    return TruncateToInt(GetNumber());
}

double LuaObject::GetNumber() const
{
    return Type() == LUA_TNUMBER ? static_cast<double>(number_) : 0.0;
}

float LuaObject::GetFloat() const
{
    return ToFloatValue(GetNumber());
}

bool LuaObject::GetBoolean() const
{
    // As Lua tests a value: only nil and false are false.
    const int type = Type();
    if (type == LUA_TBOOLEAN) return number_ != 0;
    return type != LUA_TNIL;
}

std::string LuaObject::GetString() const
{
    if (Type() != LUA_TSTRING) return std::string();
    return std::string(text_, textLength_);
}

// The readers below push the table and the field and pop both again themselves: the slot for
// the result is reserved first, so nothing between the pushes and the pop can throw.
LuaObject LuaObject::GetByName(const char* key) const
{
    if (!key || Type() != LUA_TTABLE) return LuaObject();
    lua_State* L = info_->state;
    ReserveSlot(*info_);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot_);
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    LuaObject value(info_, generation_);
    lua_pop(L, 2 - value.TakeTop());
    return value;
}

LuaObject LuaObject::GetByName(const std::string& key) const
{
    if (Type() != LUA_TTABLE) return LuaObject();
    lua_State* L = info_->state;
    ReserveSlot(*info_);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot_);
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    LuaObject value(info_, generation_);
    lua_pop(L, 2 - value.TakeTop());
    return value;
}

LuaObject LuaObject::GetByIndex(int index) const
{
    if (Type() != LUA_TTABLE) return LuaObject();
    lua_State* L = info_->state;
    ReserveSlot(*info_);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot_);
    lua_rawgeti(L, -1, index);
    LuaObject value(info_, generation_);
    lua_pop(L, 2 - value.TakeTop());
    return value;
}

int LuaObject::GetCount() const
{
    lua_State* L = GetState();
    if (!L) return 0;
    LuaStackGuard guard(L);
    Push();
    return ScriptHelper::CountPairs(L, -1);
}

int ListLength(const LuaObject& list, const std::string& what, int maxEntries)
{
    lua_State* L = list.GetState();
    if (!L || maxEntries <= 0) return 0;
    LuaStackGuard guard(L);
    if (!list.Push() || lua_type(L, -1) != LUA_TTABLE) return 0;
    const int table = lua_gettop(L);
    int length = 0;
    while (true) {
        lua_rawgeti(L, table, length + 1);
        const bool present = lua_type(L, -1) != LUA_TNIL;
        lua_pop(L, 1);
        if (!present) return length;
        if (length == maxEntries) break;
        ++length;
    }
    LogListCut(what, maxEntries);
    return length;
}

size_t ListLengthHint(const LuaObject& list, int maxEntries)
{
    lua_State* L = list.GetState();
    if (!L || maxEntries <= 0 || !list.IsTable()) return 0;
    LuaStackGuard guard(L);
    list.Push();
    return std::min(lua_objlen(L, -1), static_cast<size_t>(maxEntries));
}

void LogListCut(const std::string& what, int maxEntries)
{
    LOG_MSG(MSG_WARNING) << "List " << what << " cut at " << maxEntries << " entries";
}

std::vector<LuaObject> ListEntries(const LuaObject& list, int maxEntries, const std::string& what)
{
    std::vector<LuaObject> out;
    const int count = ListLength(list, what, maxEntries);
    out.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) out.push_back(list.GetByIndex(i));
    return out;
}

// ---- LuaTableIterator ---------------------------------------------------------------------

LuaTableIterator::LuaTableIterator(const LuaObject& table) : table_(table)
{
    if (table_.IsTable()) valid_ = Advance();
}

bool LuaTableIterator::Next()
{
    if (!valid_) return false;
    valid_ = Advance();
    return valid_;
}

bool LuaTableIterator::Advance()
{
    lua_State* L = table_.GetState();
    if (!L) return false;
    LuaStackGuard guard(L);
    table_.Push();
    // The key pushed here is the previous one, or nil to start; a key held by reference is
    // still in the table, so lua_next cannot fail on it.
    if (!key_.Push()) lua_pushnil(L);
    if (lua_next(L, -2) == 0) {
        key_ = LuaObject();
        value_ = LuaObject();
        return false;
    }
    value_ = LuaObject(L, -1);
    key_ = LuaObject(L, -2);
    return true;
}

} // namespace script
