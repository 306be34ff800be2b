#include "core/lua_state.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

extern "C" {
#include <lauxlib.h>
}

#include "core/log.h"
#include "core/scripthelper.h"

namespace script {

namespace {

// Pushes the field key of the table at index (absolute) without metamethods; the data
// states cannot set metatables, and raw access can never raise an error.
void RawGetField(lua_State* L, int index, const char* key)
{
    lua_pushstring(L, key);
    lua_rawget(L, index);
}

} // namespace

LuaStateInfo* GetStateInfo(lua_State* L)
{
    if (!L) return nullptr;
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != &ScriptHelper::LuaAlloc || !ud) return nullptr;
    return static_cast<std::shared_ptr<LuaStateInfo>*>(ud)->get();
}

std::shared_ptr<LuaStateInfo> ShareStateInfo(lua_State* L)
{
    if (!L) return nullptr;
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != &ScriptHelper::LuaAlloc || !ud) return nullptr;
    return *static_cast<std::shared_ptr<LuaStateInfo>*>(ud);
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

LuaObject::LuaObject(lua_State* L, int index)
{
    if (!L) return;
    info_ = ShareStateInfo(L);
    if (!info_) return;  // only states of our own can be tracked safely
    lua_pushvalue(L, index);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    if (ref_ == LUA_REFNIL) info_.reset();
}

LuaObject::LuaObject(const LuaObject& other)
{
    if (!other.Push()) return;
    info_ = other.info_;
    ref_ = luaL_ref(info_->state, LUA_REGISTRYINDEX);
    if (ref_ == LUA_REFNIL) info_.reset();
}

LuaObject::LuaObject(LuaObject&& other) noexcept : info_(std::move(other.info_)), ref_(other.ref_)
{
    other.ref_ = LUA_REFNIL;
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
        info_ = std::move(other.info_);
        ref_ = other.ref_;
        other.ref_ = LUA_REFNIL;
    }
    return *this;
}

LuaObject::~LuaObject() { Release(); }

void LuaObject::Release()
{
    if (info_ && info_->state && ref_ != LUA_REFNIL && ref_ != LUA_NOREF) {
        luaL_unref(info_->state, LUA_REGISTRYINDEX, ref_);
    }
    info_.reset();
    ref_ = LUA_REFNIL;
}

LuaObject LuaObject::Globals(lua_State* L)
{
    if (!L) return LuaObject();
    LuaStackGuard guard(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return LuaObject(L, -1);
}

lua_State* LuaObject::GetState() const
{
    return info_ ? info_->state : nullptr;
}

bool LuaObject::Push() const
{
    lua_State* L = GetState();
    if (!L || ref_ == LUA_REFNIL) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    return true;
}

int LuaObject::Type() const
{
    if (!Push()) return LUA_TNIL;
    lua_State* L = info_->state;
    int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
}

int32_t LuaObject::GetInteger() const
{
    return TruncateToInt(GetNumber());
}

double LuaObject::GetNumber() const
{
    if (!Push()) return 0.0;
    lua_State* L = info_->state;
    double value = lua_type(L, -1) == LUA_TNUMBER ? static_cast<double>(lua_tonumber(L, -1)) : 0.0;
    lua_pop(L, 1);
    return value;
}

float LuaObject::GetFloat() const
{
    return ToFloatValue(GetNumber());
}

bool LuaObject::GetBoolean() const
{
    if (!Push()) return false;
    lua_State* L = info_->state;
    bool value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

std::string LuaObject::GetString() const
{
    if (!Push()) return std::string();
    lua_State* L = info_->state;
    std::string value;
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        value.assign(text, length);
    }
    lua_pop(L, 1);
    return value;
}

LuaObject LuaObject::GetByName(const char* key) const
{
    if (!key) return LuaObject();
    lua_State* L = GetState();
    if (!L) return LuaObject();
    LuaStackGuard guard(L);
    Push();
    if (lua_type(L, -1) != LUA_TTABLE) return LuaObject();
    RawGetField(L, lua_gettop(L), key);
    return LuaObject(L, -1);
}

LuaObject LuaObject::GetByName(const std::string& key) const
{
    lua_State* L = GetState();
    if (!L) return LuaObject();
    LuaStackGuard guard(L);
    Push();
    if (lua_type(L, -1) != LUA_TTABLE) return LuaObject();
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    return LuaObject(L, -1);
}

LuaObject LuaObject::GetByIndex(int index) const
{
    lua_State* L = GetState();
    if (!L) return LuaObject();
    LuaStackGuard guard(L);
    Push();
    if (lua_type(L, -1) != LUA_TTABLE) return LuaObject();
    lua_rawgeti(L, -1, index);
    return LuaObject(L, -1);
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
    LOG_MSG(MSG_WARNING) << "List " << what << " cut at " << maxEntries << " entries";
    return length;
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
