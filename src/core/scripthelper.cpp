#include "core/scripthelper.h"

#include <charconv>
#include <cstdlib>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"

namespace script {

namespace {

// Instructions between two looks at the budget.
constexpr int kHookStep = 1000;
// What an included file costs up front: a file may include others for only a few
// instructions each, so without a charge an include tree could grow without bound.
constexpr uint64_t kIncludeCost = 1000;

bool g_compiledScripts = false;
uint64_t g_instructionLimit = ScriptHelper::kDefaultInstructionLimit;
size_t g_memoryLimit = ScriptHelper::kDefaultMemoryLimit;

using InfoHolder = std::shared_ptr<LuaStateInfo>;

int Panic(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    LOG_MSG(MSG_FATAL) << "Lua panic: " << (text ? text : "(no message)");
    return 0;
}

void CountHook(lua_State* L, lua_Debug*)
{
    LuaStateInfo* info = GetStateInfo(L);
    if (!info) return;
    if (info->instructionsLeft < static_cast<uint64_t>(kHookStep)) {
        info->instructionsLeft = 0;
        info->instructionLimitHit = true;
        luaL_error(L, "instruction limit reached");
        return;
    }
    info->instructionsLeft -= kHookStep;
}

// A chunk that starts with the escape byte is precompiled: Lua decides on that byte alone.
bool IsPrecompiled(const vfs::FileData& file)
{
    return file.data && file.size > 0 && file.data[0] == 0x1B;
}

// Names that the data may ask for: relative, inside the data folder.
bool IsDataRelative(const std::string& path)
{
    if (path.find('\0') != std::string::npos) return false;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
    if (path.size() >= 2 && path[1] == ':') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Lua's own number-to-text form ("%.14g"), always in the C locale.
void AppendLuaNumber(std::string& out, lua_Number value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                std::chars_format::general, 14);
    if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

// Pushes table[key] (raw) for the table at an absolute index; false (nothing pushed) when
// it is not a table.
bool PushField(lua_State* L, int table, const char* key)
{
    if (!key || lua_type(L, table) != LUA_TTABLE) return false;
    lua_pushstring(L, key);
    lua_rawget(L, table);
    return true;
}

int Absolute(lua_State* L, int index)
{
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

float ElementOr(lua_State* L, int table, int element, float def)
{
    lua_rawgeti(L, table, element);
    float value = lua_type(L, -1) == LUA_TNUMBER ? ToFloatValue(lua_tonumber(L, -1)) : def;
    lua_pop(L, 1);
    return value;
}

void OpenSafeLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

} // namespace

// ---- State set-up -----------------------------------------------------------------------------

lua_State* ScriptHelper::NewState(bool openStandardLibraries)
{
    auto* holder = new InfoHolder(std::make_shared<LuaStateInfo>());
    (*holder)->memoryLimit = g_memoryLimit;
    lua_State* L = lua_newstate(&ScriptHelper::LuaAlloc, holder);
    if (!L) {
        delete holder;
        LOG_MSG(MSG_ERROR) << "Unable to create a Lua state";
        return nullptr;
    }
    (*holder)->state = L;
    lua_atpanic(L, &Panic);
    if (openStandardLibraries) {
        OpenSafeLibrary(L, luaopen_string, LUA_STRLIBNAME);
        OpenSafeLibrary(L, luaopen_table, LUA_TABLIBNAME);
        OpenSafeLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    }
    lua_register(L, "LOG", &ScriptHelperLog);
    lua_register(L, "_ALERT", &ScriptHelperLog);
    lua_register(L, "print", &ScriptHelperLog);
    lua_register(L, "dofile", &ScriptHelperLoad);
    return L;
}

void ScriptHelper::DestroyState(lua_State* L)
{
    if (!L) return;
    void* ud = nullptr;
    lua_Alloc alloc = lua_getallocf(L, &ud);
    lua_close(L);
    if (alloc == &ScriptHelper::LuaAlloc && ud) {
        auto* holder = static_cast<InfoHolder*>(ud);
        (*holder)->state = nullptr;
        delete holder;
    }
}

void* ScriptHelper::LuaAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    LuaStateInfo* info = ud ? static_cast<InfoHolder*>(ud)->get() : nullptr;
    if (newSize == 0) {
        if (block) {
            std::free(block);
            if (info) info->memoryUsed -= oldSize;
        }
        return nullptr;
    }
    const size_t heldBefore = block ? oldSize : 0;
    if (info && info->enforceMemory && info->memoryLimit > 0 && newSize > heldBefore) {
        const size_t growth = newSize - heldBefore;
        if (info->memoryUsed + growth > info->memoryLimit) {
            info->memoryRefused = true;
            return nullptr;
        }
    }
    void* result = block ? std::realloc(block, newSize) : std::calloc(1, newSize);
    if (!result) return nullptr;
    if (info) info->memoryUsed = info->memoryUsed - heldBefore + newSize;
    return result;
}

// ---- Running code -----------------------------------------------------------------------------

bool ScriptHelper::DoFile(lua_State* L, const std::string& path, bool keepCase)
{
    std::string name = path;
    if (!keepCase && !(name.size() > 0 && name[0] == '/')) name = num::ToLowerCopy(name);
    if (name.empty()) {
        LOG_MSG(MSG_ERROR) << "Failed to load script file " << path << ". Program may become unstable.";
        return false;
    }
    if (!LOG_CHECK(L != nullptr)) return false;

    vfs::VFS& files = vfs::VFS::GetInstance();
    if (g_compiledScripts) {
        const std::string candidate = name + "c";
        if (files.FileExists(candidate)) {
            vfs::FileData compiled;
            if (files.GetFile(candidate, compiled)) {
                if (!IsPrecompiled(compiled)) {
                    LOG_MSG(MSG_COMMENT) << "Processing " << candidate;
                    return DoBlock(L, compiled);
                }
                // Bytecode can break the interpreter: use the source next to it instead.
                LOG_MSG(MSG_WARNING) << "Precompiled script refused, reading the source: " << candidate;
            }
        }
    }

    vfs::FileData file;
    if (!files.GetFile(name, file)) {
        LOG_MSG(MSG_SCRIPT) << "Unable to load script file " << path;
        return false;
    }
    return DoBlock(L, file);
}

bool ScriptHelper::DoBlock(lua_State* L, vfs::FileData& file)
{
    if (!LOG_CHECK(L != nullptr)) return false;
    if (IsPrecompiled(file)) {
        LOG_MSG(MSG_ERROR) << "Precompiled script refused: " << file.name;
        LOG_MSG(MSG_SCRIPT) << "Unable to parse script file " << file.name;
        return false;
    }

    LuaStackGuard guard(L);
    LuaStateInfo* info = GetStateInfo(L);
    // A file run from "dofile" inside another shares the outer run's budget.
    const bool outermost = info && info->runDepth == 0;
    if (info && !outermost) {
        if (info->instructionLimitHit || info->memoryRefused || info->instructionsLeft < kIncludeCost) {
            info->instructionLimitHit = info->instructionLimitHit || !info->memoryRefused;
            LOG_MSG(MSG_SCRIPT) << "Unable to parse script file " << file.name;
            return false;
        }
        info->instructionsLeft -= kIncludeCost;
    }
    if (outermost) {
        info->instructionsLeft = g_instructionLimit;
        info->instructionLimitHit = false;
        info->memoryRefused = false;
        info->enforceMemory = true;
        lua_sethook(L, &CountHook, LUA_MASKCOUNT, kHookStep);
    }
    if (info) ++info->runDepth;

    const std::string chunkName = "@" + file.name;
    static const char kEmpty[] = "";
    const char* bytes = file.data ? reinterpret_cast<const char*>(file.data) : kEmpty;
    int status = luaL_loadbuffer(L, bytes, file.data ? file.size : 0, chunkName.c_str());
    if (status == 0) status = lua_pcall(L, 0, 0, 0);

    if (info) --info->runDepth;
    if (outermost) {
        lua_sethook(L, nullptr, 0, 0);
        info->enforceMemory = false;
    }

    // A budget that ran out inside an included file fails the whole run, even though the
    // script itself could not tell that the include failed.
    if (outermost && status == 0 && (info->instructionLimitHit || info->memoryRefused)) status = LUA_ERRRUN;
    if (status != 0) {
        if (outermost && info->instructionLimitHit) {
            LOG_MSG(MSG_ERROR) << "Script instruction limit reached in " << file.name;
        } else if (outermost && info->memoryRefused) {
            LOG_MSG(MSG_ERROR) << "Script memory limit reached in " << file.name;
        }
        LOG_MSG(MSG_SCRIPT) << "Unable to parse script file " << file.name;
        return false;
    }
    LOG_MSG(MSG_INIT) << "LUA Script loaded from " << file.name;
    return true;
}

void ScriptHelper::SetCompiledScripts(bool on) { g_compiledScripts = on; }
bool ScriptHelper::GetCompiledScripts() { return g_compiledScripts; }
void ScriptHelper::SetInstructionLimit(uint64_t instructions) { g_instructionLimit = instructions; }
void ScriptHelper::SetMemoryLimit(size_t bytes) { g_memoryLimit = bytes; }
uint64_t ScriptHelper::GetInstructionLimit() { return g_instructionLimit; }
size_t ScriptHelper::GetMemoryLimit() { return g_memoryLimit; }

void ScriptHelper::ResetForTests()
{
    g_compiledScripts = false;
    g_instructionLimit = kDefaultInstructionLimit;
    g_memoryLimit = kDefaultMemoryLimit;
}

// ---- Natives ----------------------------------------------------------------------------------

int ScriptHelperLog(lua_State* L)
{
    const int count = lua_gettop(L);
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const int type = lua_type(L, i);
        if (type == LUA_TSTRING) {
            size_t length = 0;
            const char* s = lua_tolstring(L, i, &length);
            text.append(s, length);
        } else if (type == LUA_TNUMBER) {
            AppendLuaNumber(text, lua_tonumber(L, i));
        }
    }
    if (!text.empty() && util::Logger::GetInstance().IsOn(util::Logger::MSG_SCRIPT)) {
        util::LogLine(util::Logger::MSG_SCRIPT, "ScriptHelperLog", __LINE__) << text;
    }
    return 0;
}

int ScriptHelperLoad(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING) {
        LOG_MSG(MSG_SCRIPT) << "Unable to load file!";
        return 0;
    }
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, 1, &length);
        const std::string path(text, length);
        if (!IsDataRelative(path)) {
            LOG_MSG(MSG_ERROR) << "Refused to load a script outside the data folder: " << path;
            return 0;
        }
        ScriptHelper::DoFile(L, path, false);
    }
    // A spent budget stops the including chunk too, so a runaway include tree unwinds at
    // once. Nothing with a destructor is alive here: lua_error does not return.
    const LuaStateInfo* info = GetStateInfo(L);
    if (info && (info->instructionLimitHit || info->memoryRefused)) {
        lua_pushliteral(L, "script budget spent");
        return lua_error(L);
    }
    return 0;
}

// ---- Navigation -------------------------------------------------------------------------------

LuaObject ScriptHelper::GetGlobal(lua_State* L, const char* name)
{
    return LuaObject::Globals(L).GetByName(name);
}

LuaObject ScriptHelper::GetGlobal(lua_State* L, const std::string& name)
{
    return LuaObject::Globals(L).GetByName(name);
}

LuaObject ScriptHelper::GetField(const LuaObject& object, const char* key)
{
    return object.GetByName(key);
}

LuaObject ScriptHelper::GetField(const LuaObject& object, const std::string& key)
{
    return object.GetByName(key);
}

int ScriptHelper::CountPairs(lua_State* L, int index)
{
    if (!L) return 0;
    index = Absolute(L, index);
    if (lua_type(L, index) != LUA_TTABLE) return 0;
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        ++count;
        lua_pop(L, 1);
    }
    return count;
}

// ---- Value readers (stack form) -----------------------------------------------------------------

int32_t ScriptHelper::ToIntOr(lua_State* L, int index, int32_t def)
{
    return lua_type(L, index) == LUA_TNUMBER ? TruncateToInt(lua_tonumber(L, index)) : def;
}

bool ScriptHelper::ToBoolOr(lua_State* L, int index, bool def)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER: return TruncateToInt(lua_tonumber(L, index)) != 0;
    default: return def;
    }
}

double ScriptHelper::ToDoubleOr(lua_State* L, int index, double def)
{
    return lua_type(L, index) == LUA_TNUMBER ? static_cast<double>(lua_tonumber(L, index)) : def;
}

float ScriptHelper::ToFloatOr(lua_State* L, int index, float def)
{
    return lua_type(L, index) == LUA_TNUMBER ? ToFloatValue(lua_tonumber(L, index)) : def;
}

std::string ScriptHelper::ToStringOr(lua_State* L, int index, const char* def)
{
    if (lua_type(L, index) != LUA_TSTRING) return def ? std::string(def) : std::string();
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

math::Vec2 ScriptHelper::ToVec2Or(lua_State* L, int index, const math::Vec2& def)
{
    index = Absolute(L, index);
    if (CountPairs(L, index) != 2) return def;
    return math::Vec2(ElementOr(L, index, 1, def.x), ElementOr(L, index, 2, def.y));
}

math::Vec4 ScriptHelper::ToVec4Or(lua_State* L, int index, const math::Vec4& def)
{
    index = Absolute(L, index);
    if (CountPairs(L, index) != 4) return def;
    return math::Vec4(ElementOr(L, index, 1, def.x), ElementOr(L, index, 2, def.y),
                      ElementOr(L, index, 3, def.z), ElementOr(L, index, 4, def.w));
}

// ---- Field readers (stack form) -----------------------------------------------------------------

int32_t ScriptHelper::GetTableInt(lua_State* L, int table, const char* key, int32_t def)
{
    if (!L) return def;
    LuaStackGuard guard(L);
    if (!PushField(L, Absolute(L, table), key)) return def;
    return ToIntOr(L, -1, def);
}

bool ScriptHelper::GetTableBool(lua_State* L, int table, const char* key, bool def)
{
    if (!L) return def;
    LuaStackGuard guard(L);
    if (!PushField(L, Absolute(L, table), key)) return def;
    return ToBoolOr(L, -1, def);
}

double ScriptHelper::GetTableDouble(lua_State* L, int table, const char* key, double def)
{
    if (!L) return def;
    LuaStackGuard guard(L);
    if (!PushField(L, Absolute(L, table), key)) return def;
    return ToDoubleOr(L, -1, def);
}

float ScriptHelper::GetTableFloat(lua_State* L, int table, const char* key, float def)
{
    if (!L) return def;
    LuaStackGuard guard(L);
    if (!PushField(L, Absolute(L, table), key)) return def;
    return ToFloatOr(L, -1, def);
}

std::string ScriptHelper::GetTableString(lua_State* L, int table, const char* key, const char* def)
{
    if (!L) return def ? std::string(def) : std::string();
    LuaStackGuard guard(L);
    if (!PushField(L, Absolute(L, table), key)) return def ? std::string(def) : std::string();
    return ToStringOr(L, -1, def);
}

math::Vec2 ScriptHelper::GetTableVec2(lua_State* L, int table, const char* key, const math::Vec2& def)
{
    if (!L) return def;
    LuaStackGuard guard(L);
    if (!PushField(L, Absolute(L, table), key)) return def;
    return ToVec2Or(L, -1, def);
}

math::Vec4 ScriptHelper::GetTableVec4(lua_State* L, int table, const char* key, const math::Vec4& def)
{
    if (!L) return def;
    LuaStackGuard guard(L);
    if (!PushField(L, Absolute(L, table), key)) return def;
    return ToVec4Or(L, -1, def);
}

// ---- Object form: push the object and use the stack form ------------------------------------------

namespace {

// Runs read(L, index) with the object pushed; the default when it belongs to no state.
template <class T, class Read>
T WithPushed(const LuaObject& object, T def, Read read)
{
    lua_State* L = object.GetState();
    if (!L) return def;
    LuaStackGuard guard(L);
    if (!object.Push()) return def;
    return read(L, lua_gettop(L));
}

} // namespace

int32_t ScriptHelper::GetTableInt(const LuaObject& table, const char* key, int32_t def)
{
    return WithPushed(table, def, [&](lua_State* L, int i) { return GetTableInt(L, i, key, def); });
}

int32_t ScriptHelper::GetTableInt(const LuaObject& table, const std::string& key, int32_t def)
{
    return GetTableInt(table, key.c_str(), def);
}

bool ScriptHelper::GetTableBool(const LuaObject& table, const char* key, bool def)
{
    return WithPushed(table, def, [&](lua_State* L, int i) { return GetTableBool(L, i, key, def); });
}

bool ScriptHelper::GetTableBool(const LuaObject& table, const std::string& key, bool def)
{
    return GetTableBool(table, key.c_str(), def);
}

double ScriptHelper::GetTableDouble(const LuaObject& table, const char* key, double def)
{
    return WithPushed(table, def, [&](lua_State* L, int i) { return GetTableDouble(L, i, key, def); });
}

double ScriptHelper::GetTableDouble(const LuaObject& table, const std::string& key, double def)
{
    return GetTableDouble(table, key.c_str(), def);
}

float ScriptHelper::GetTableFloat(const LuaObject& table, const char* key, float def)
{
    return WithPushed(table, def, [&](lua_State* L, int i) { return GetTableFloat(L, i, key, def); });
}

float ScriptHelper::GetTableFloat(const LuaObject& table, const std::string& key, float def)
{
    return GetTableFloat(table, key.c_str(), def);
}

std::string ScriptHelper::GetTableString(const LuaObject& table, const char* key, const char* def)
{
    std::string fallback = def ? std::string(def) : std::string();
    return WithPushed(table, fallback, [&](lua_State* L, int i) { return GetTableString(L, i, key, def); });
}

std::string ScriptHelper::GetTableString(const LuaObject& table, const std::string& key, const std::string& def)
{
    return WithPushed(table, def, [&](lua_State* L, int i) {
        LuaStackGuard guard(L);
        if (!PushField(L, i, key.c_str())) return def;
        return lua_type(L, -1) == LUA_TSTRING ? ToStringOr(L, -1, "") : def;
    });
}

math::Vec2 ScriptHelper::GetTableVec2(const LuaObject& table, const char* key, const math::Vec2& def)
{
    return WithPushed(table, def, [&](lua_State* L, int i) { return GetTableVec2(L, i, key, def); });
}

math::Vec2 ScriptHelper::GetTableVec2(const LuaObject& table, const std::string& key, const math::Vec2& def)
{
    return GetTableVec2(table, key.c_str(), def);
}

math::Vec4 ScriptHelper::GetTableVec4(const LuaObject& table, const char* key, const math::Vec4& def)
{
    return WithPushed(table, def, [&](lua_State* L, int i) { return GetTableVec4(L, i, key, def); });
}

math::Vec4 ScriptHelper::GetTableVec4(const LuaObject& table, const std::string& key, const math::Vec4& def)
{
    return GetTableVec4(table, key.c_str(), def);
}

int32_t ScriptHelper::ToIntOr(const LuaObject& value, int32_t def)
{
    return WithPushed(value, def, [&](lua_State* L, int i) { return ToIntOr(L, i, def); });
}

float ScriptHelper::ToFloatOr(const LuaObject& value, float def)
{
    return WithPushed(value, def, [&](lua_State* L, int i) { return ToFloatOr(L, i, def); });
}

std::string ScriptHelper::ToStringOr(const LuaObject& value, const std::string& def)
{
    return WithPushed(value, def, [&](lua_State* L, int i) {
        return lua_type(L, i) == LUA_TSTRING ? ToStringOr(L, i, "") : def;
    });
}

math::Vec2 ScriptHelper::ToVec2Or(const LuaObject& value, const math::Vec2& def)
{
    return WithPushed(value, def, [&](lua_State* L, int i) { return ToVec2Or(L, i, def); });
}

math::Vec4 ScriptHelper::ToVec4Or(const LuaObject& value, const math::Vec4& def)
{
    return WithPushed(value, def, [&](lua_State* L, int i) { return ToVec4Or(L, i, def); });
}

float ScriptHelper::GetTableFloatPath(lua_State* L, const char* tableName, const char* key, float def)
{
    if (!L || !tableName) return def;
    return GetTableFloat(GetGlobal(L, tableName), key, def);
}

} // namespace script
