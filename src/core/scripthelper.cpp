#include "core/scripthelper.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <mutex>
#include <new>
#include <time.h>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"

namespace script {

namespace {

// Instructions between two looks at the budgets. One instruction may compare or join strings
// of many megabytes (a few milliseconds each), so the step is kept short enough that the
// clock is read well within a fraction of a second even then.
constexpr int kHookStep = 100;
// What an included file costs up front: a file may include others for only a few
// instructions each, so without a charge an include tree could grow without bound.
constexpr uint64_t kIncludeCost = 1000;

// The log keeps this much of one message; joining more for it only wastes memory.
constexpr size_t kMaxLoggedText = util::Logger::kBufferCapacity - 1;
// How much of an interpreter error goes into the log line.
constexpr size_t kMaxErrorText = 512;

bool g_compiledScripts = false;
uint64_t g_instructionLimit = ScriptHelper::kDefaultInstructionLimit;
size_t g_memoryLimit = ScriptHelper::kDefaultMemoryLimit;
double g_timeLimit = ScriptHelper::kDefaultTimeLimit;
size_t g_totalMemoryLimit = ScriptHelper::kDefaultTotalMemoryLimit;
// Bytes held by every state made by NewState; states may run on several threads.
std::atomic<size_t> g_totalMemory{0};

// CPU time the calling thread has run, in nanoseconds. The budgets count this rather than the
// wall clock: a thread that is not scheduled (a loaded machine, a stopped or suspended
// process, a native that waits) spends none of them.
int64_t ThreadCpuNanoseconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + static_cast<int64_t>(now.tv_nsec);
}

// A budget in seconds as nanoseconds, kept far from overflow for any limit given.
int64_t SecondsToNanoseconds(double seconds)
{
    constexpr double kMost = 1e17;  // about three years
    if (!(seconds > 0.0)) return 0;
    return static_cast<int64_t>(std::min(seconds, kMost / 1e9) * 1e9);
}

// The load budget: the CPU time the chunks of one load ran, shared by every thread.
struct LoadBudget {
    std::mutex lock;
    std::string what;
    std::atomic<double> limit{ScriptHelper::kDefaultLoadTimeLimit};
    std::atomic<bool> active{false};
    std::atomic<int64_t> spentNanoseconds{0};
    uint64_t current = 0;
    uint64_t next = 1;
};
LoadBudget& GetLoadBudget()
{
    static LoadBudget budget;
    return budget;
}

int64_t LoadLimitNanoseconds(const LoadBudget& budget)
{
    return SecondsToNanoseconds(budget.limit.load());
}

// What is left of the load budget; a negative answer when no load runs.
int64_t LoadNanosecondsLeft()
{
    LoadBudget& budget = GetLoadBudget();
    if (!budget.active.load()) return -1;
    return std::max<int64_t>(0, LoadLimitNanoseconds(budget) - budget.spentNanoseconds.load());
}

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
    if (ThreadCpuNanoseconds() >= info->cpuDeadline) {
        info->timeLimitHit = true;
        luaL_error(L, "time limit reached");
    }
}

bool BudgetSpent(const LuaStateInfo& info)
{
    return info.instructionLimitHit || info.timeLimitHit || info.memoryRefused;
}

// Chunks run in the C locale on their thread: Lua compares strings with strcoll and reads and
// writes numbers with the C library, and a library of the process may have set a user locale.
// The interpreter's error text on top of the stack, shortened for the log.
std::string ErrorText(lua_State* L)
{
    size_t length = 0;
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
    if (!text) return "(error object is not a string)";
    if (length <= kMaxErrorText) return std::string(text, length);
    return std::string(text, kMaxErrorText) + "...";
}

// A chunk that starts with the escape byte is precompiled: Lua decides on that byte alone.
bool IsPrecompiled(const vfs::FileData& file)
{
    return file.data && file.size > 0 && file.data[0] == 0x1B;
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
    LuaStateInfo* info = AcquireStateInfo();
    if (!info) {
        LOG_MSG(MSG_ERROR) << "Unable to create a Lua state";
        return nullptr;
    }
    info->memoryLimit = g_memoryLimit;
    info->totalMemoryRefused = false;
    lua_State* L = lua_newstate(&ScriptHelper::LuaAlloc, info);
    if (!L) {
        ReleaseStateInfo(info);
        LOG_MSG(MSG_ERROR) << "Unable to create a Lua state";
        return nullptr;
    }
    info->state = L;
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
    if (alloc == &ScriptHelper::LuaAlloc && ud) ReleaseStateInfo(static_cast<LuaStateInfo*>(ud));
}

void* ScriptHelper::LuaAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* info = static_cast<LuaStateInfo*>(ud);
    if (newSize == 0) {
        if (block) {
            std::free(block);
            if (info) {
                info->memoryUsed -= oldSize;
                g_totalMemory.fetch_sub(oldSize);
            }
        }
        return nullptr;
    }
    const size_t heldBefore = block ? oldSize : 0;
    const size_t growth = newSize > heldBefore ? newSize - heldBefore : 0;
    if (info && info->enforceMemory && growth > 0) {
        if (info->memoryLimit > 0 && info->memoryUsed + growth > info->memoryLimit) {
            info->memoryRefused = true;
            return nullptr;
        }
        // Counted first, so that two threads cannot both pass the check with the last bytes.
        const size_t total = g_totalMemory.fetch_add(growth) + growth;
        if (g_totalMemoryLimit > 0 && total > g_totalMemoryLimit) {
            g_totalMemory.fetch_sub(growth);
            info->memoryRefused = true;
            info->totalMemoryRefused = true;
            return nullptr;
        }
    } else if (info) {
        g_totalMemory.fetch_add(growth);
    }
    void* result = block ? std::realloc(block, newSize) : std::calloc(1, newSize);
    if (!result) {
        if (info) g_totalMemory.fetch_sub(growth);
        return nullptr;
    }
    if (info) {
        info->memoryUsed = info->memoryUsed - heldBefore + newSize;
        if (newSize < heldBefore) g_totalMemory.fetch_sub(heldBefore - newSize);
    }
    return result;
}

// ---- Running code -----------------------------------------------------------------------------

namespace {

bool RunFile(lua_State* L, const std::string& path, bool keepCase)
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
                    return ScriptHelper::DoBlock(L, compiled);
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
    return ScriptHelper::DoBlock(L, file);
}

} // namespace

bool ScriptHelper::DoFile(lua_State* L, const std::string& path, bool keepCase)
{
    try {
        return RunFile(L, path, keepCase);
    } catch (const std::bad_alloc&) {
        LOG_MSG(MSG_ERROR) << "Out of memory while loading script file " << path;
        return false;
    }
}

namespace {

// The budgets of one run: the outermost chunk sets them up and takes them down again on every
// path; a file included from it ("dofile") shares them.
class RunScope {
public:
    RunScope(lua_State* L, LuaStateInfo* info) : L_(L), info_(info)
    {
        outermost_ = info_ && info_->runDepth == 0;
        if (outermost_) {
            info_->instructionsLeft = g_instructionLimit;
            info_->instructionLimitHit = false;
            info_->timeLimitHit = false;
            info_->memoryRefused = false;
            info_->totalMemoryRefused = false;
            info_->enforceMemory = true;
            started_ = ThreadCpuNanoseconds();
            int64_t allowed = SecondsToNanoseconds(g_timeLimit);
            const int64_t loadLeft = LoadNanosecondsLeft();
            if (loadLeft >= 0) allowed = std::min(allowed, loadLeft);
            info_->cpuDeadline = started_ + allowed;
            lua_sethook(L_, &CountHook, LUA_MASKCOUNT, kHookStep);
        }
        if (info_) ++info_->runDepth;
    }
    ~RunScope()
    {
        if (info_) --info_->runDepth;
        if (outermost_) {
            lua_sethook(L_, nullptr, 0, 0);
            info_->enforceMemory = false;
            LoadBudget& budget = GetLoadBudget();
            if (budget.active.load()) {
                budget.spentNanoseconds.fetch_add(std::max<int64_t>(0, ThreadCpuNanoseconds() - started_));
            }
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    bool Outermost() const { return outermost_; }

private:
    lua_State* L_;
    LuaStateInfo* info_;
    bool outermost_ = false;
    int64_t started_ = 0;  // ThreadCpuNanoseconds at the start
    num::ScopedCLocale locale_;
};

bool RunBlock(lua_State* L, vfs::FileData& file)
{
    LuaStackGuard guard(L);
    LuaStateInfo* info = GetStateInfo(L);
    if (info && info->runDepth > 0) {
        if (BudgetSpent(*info) || info->instructionsLeft < kIncludeCost ||
            ThreadCpuNanoseconds() >= info->cpuDeadline) {
            if (!BudgetSpent(*info)) {
                if (info->instructionsLeft < kIncludeCost) info->instructionLimitHit = true;
                else info->timeLimitHit = true;
            }
            LOG_MSG(MSG_SCRIPT) << "Unable to parse script file " << file.name;
            return false;
        }
        info->instructionsLeft -= kIncludeCost;
    } else if (info && LoadNanosecondsLeft() == 0) {
        LoadBudget& budget = GetLoadBudget();
        std::string what;
        {
            std::lock_guard<std::mutex> hold(budget.lock);
            what = budget.what;
        }
        LOG_MSG(MSG_ERROR) << "Script time budget of " << what << " spent (" << budget.limit.load() << " s), not running "
                           << file.name;
        return false;
    }

    int status = 0;
    std::string error;
    bool outermost = false;
    {
        RunScope scope(L, info);
        outermost = scope.Outermost();
        // Lua's messages start with the chunk name: the file name, so that they read
        // "file:line: text".
        const std::string chunkName = "@" + file.name;
        static const char kEmpty[] = "";
        const char* bytes = file.data ? reinterpret_cast<const char*>(file.data) : kEmpty;
        status = luaL_loadbuffer(L, bytes, file.data ? file.size : 0, chunkName.c_str());
        if (status == 0) status = lua_pcall(L, 0, 0, 0);
        if (status != 0) error = ErrorText(L);
    }

    // A budget that ran out inside an included file fails the whole run, even though the
    // script itself could not tell that the include failed.
    if (outermost && status == 0 && BudgetSpent(*info)) status = LUA_ERRRUN;
    if (status != 0) {
        if (outermost && info->instructionLimitHit) {
            LOG_MSG(MSG_ERROR) << "Script instruction limit reached in " << file.name;
        } else if (outermost && info->timeLimitHit) {
            LOG_MSG(MSG_ERROR) << "Script time limit reached in " << file.name;
        } else if (outermost && info->totalMemoryRefused) {
            LOG_MSG(MSG_ERROR) << "Script memory limit of all data states together (" << g_totalMemoryLimit
                               << " bytes) reached in " << file.name;
        } else if (outermost && info->memoryRefused) {
            LOG_MSG(MSG_ERROR) << "Script memory limit reached in " << file.name;
        }
        if (error.empty()) {
            LOG_MSG(MSG_SCRIPT) << "Unable to parse script file " << file.name;
        } else {
            LOG_MSG(MSG_SCRIPT) << "Unable to parse script file " << file.name << ": " << error;
        }
        return false;
    }
    LOG_MSG(MSG_INIT) << "LUA Script loaded from " << file.name;
    return true;
}

} // namespace

bool ScriptHelper::DoBlock(lua_State* L, vfs::FileData& file)
{
    if (!LOG_CHECK(L != nullptr)) return false;
    if (IsPrecompiled(file)) {
        LOG_MSG(MSG_ERROR) << "Precompiled script refused: " << file.name;
        LOG_MSG(MSG_SCRIPT) << "Unable to parse script file " << file.name;
        return false;
    }
    try {
        return RunBlock(L, file);
    } catch (const std::bad_alloc&) {
        if (LuaStateInfo* info = GetStateInfo(L)) info->memoryRefused = true;
        LOG_MSG(MSG_ERROR) << "Out of memory while running " << file.name;
        return false;
    }
}

void ScriptHelper::SetCompiledScripts(bool on) { g_compiledScripts = on; }
bool ScriptHelper::GetCompiledScripts() { return g_compiledScripts; }
void ScriptHelper::SetInstructionLimit(uint64_t instructions) { g_instructionLimit = instructions; }
void ScriptHelper::SetMemoryLimit(size_t bytes) { g_memoryLimit = bytes; }
void ScriptHelper::SetTimeLimit(double seconds) { g_timeLimit = seconds > 0.0 ? seconds : 0.0; }
double ScriptHelper::GetTimeLimit() { return g_timeLimit; }
uint64_t ScriptHelper::GetInstructionLimit() { return g_instructionLimit; }
size_t ScriptHelper::GetMemoryLimit() { return g_memoryLimit; }
void ScriptHelper::SetTotalMemoryLimit(size_t bytes) { g_totalMemoryLimit = bytes; }
size_t ScriptHelper::GetTotalMemoryLimit() { return g_totalMemoryLimit; }
size_t ScriptHelper::GetTotalMemoryUsed() { return g_totalMemory.load(); }

namespace {

// Starts a fresh load budget; the caller holds the budget's lock.
uint64_t StartLoadLocked(LoadBudget& budget, const std::string& what)
{
    budget.what = what;
    budget.spentNanoseconds.store(0);
    budget.active.store(true);
    budget.current = budget.next++;
    return budget.current;
}

} // namespace

uint64_t ScriptHelper::BeginLoad(const std::string& what)
{
    LoadBudget& budget = GetLoadBudget();
    std::lock_guard<std::mutex> hold(budget.lock);
    return StartLoadLocked(budget, what);
}

void ScriptHelper::EndLoad(uint64_t load)
{
    LoadBudget& budget = GetLoadBudget();
    std::lock_guard<std::mutex> hold(budget.lock);
    if (load != 0 && load != budget.current) return;
    budget.active.store(false);
    budget.current = 0;
}

ScopedLoad::ScopedLoad(const std::string& what)
{
    LoadBudget& budget = GetLoadBudget();
    std::lock_guard<std::mutex> hold(budget.lock);
    if (!budget.active.load()) load_ = StartLoadLocked(budget, what);
}

ScopedLoad::~ScopedLoad()
{
    if (load_ != 0) ScriptHelper::EndLoad(load_);
}

void ScriptHelper::SetLoadTimeLimit(double seconds)
{
    GetLoadBudget().limit = seconds > 0.0 ? seconds : 0.0;
}

double ScriptHelper::GetLoadTimeLimit() { return GetLoadBudget().limit; }

void ScriptHelper::ResetForTests()
{
    g_compiledScripts = false;
    g_instructionLimit = kDefaultInstructionLimit;
    g_memoryLimit = kDefaultMemoryLimit;
    g_timeLimit = kDefaultTimeLimit;
    g_totalMemoryLimit = kDefaultTotalMemoryLimit;
    SetLoadTimeLimit(kDefaultLoadTimeLimit);
    EndLoad();
}

// ---- Natives ----------------------------------------------------------------------------------

// Lua unwinds with longjmp: nothing thrown may leave a native, and a native that raises a Lua
// error must have no live object with a destructor at that point.
int ScriptHelperLog(lua_State* L)
{
    try {
        const int count = lua_gettop(L);
        std::string text;
        // Joined only up to what the log keeps: the arguments may be many long strings.
        for (int i = 1; i <= count && text.size() < kMaxLoggedText; ++i) {
            const int type = lua_type(L, i);
            if (type == LUA_TSTRING) {
                size_t length = 0;
                const char* s = lua_tolstring(L, i, &length);
                text.append(s, std::min(length, kMaxLoggedText - text.size()));
            } else if (type == LUA_TNUMBER) {
                AppendLuaNumber(text, lua_tonumber(L, i));
                if (text.size() > kMaxLoggedText) text.resize(kMaxLoggedText);
            }
        }
        if (!text.empty() && util::Logger::GetInstance().IsOn(util::Logger::MSG_SCRIPT)) {
            util::LogLine(util::Logger::MSG_SCRIPT, "ScriptHelperLog", __LINE__) << text;
        }
    } catch (const std::bad_alloc&) {
        // The message is lost; the script goes on.
    }
    return 0;
}

int ScriptHelperLoad(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING) {
        LOG_MSG(MSG_SCRIPT) << "Unable to load file!";
        return 0;
    }
    try {
        size_t length = 0;
        const char* text = lua_tolstring(L, 1, &length);
        const std::string path(text, length);
        if (!vfs::IsDataRelative(path)) {
            LOG_MSG(MSG_ERROR) << "Refused to load a script outside the data folder: " << path;
            return 0;
        }
        ScriptHelper::DoFile(L, path, false);
    } catch (const std::bad_alloc&) {
        // Reading the file or its name failed: the run stops as if Lua itself were out of memory.
        if (LuaStateInfo* info = GetStateInfo(L)) info->memoryRefused = true;
        LOG_MSG(MSG_ERROR) << "Out of memory while including a script";
    }
    // A spent budget stops the including chunk too, so a runaway include tree unwinds at
    // once. Nothing with a destructor is alive here: lua_error does not return.
    const LuaStateInfo* info = GetStateInfo(L);
    if (info && BudgetSpent(*info)) {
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

// Runs read(L, -1) with table[key] (raw) pushed; fallback() when the object is not a table
// of a live state. Data tables read every field through here: one guard, one push of the
// table, no default built unless it is needed.
template <class Read, class Fallback>
auto WithField(const LuaObject& table, const char* key, Read read, Fallback fallback) -> decltype(fallback())
{
    if (!key || table.Type() != LUA_TTABLE) return fallback();
    lua_State* L = table.GetState();
    table.Push();
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    // Pops the table and the field on every way out, read() throwing included.
    struct PopTwo {
        lua_State* L;
        ~PopTwo() { lua_pop(L, 2); }
    } pop{L};
    return read(L);
}

} // namespace

int32_t ScriptHelper::GetTableInt(const LuaObject& table, const char* key, int32_t def)
{
    return WithField(table, key, [&](lua_State* L) { return ToIntOr(L, -1, def); }, [&] { return def; });
}

int32_t ScriptHelper::GetTableInt(const LuaObject& table, const std::string& key, int32_t def)
{
    return GetTableInt(table, key.c_str(), def);
}

bool ScriptHelper::GetTableBool(const LuaObject& table, const char* key, bool def)
{
    return WithField(table, key, [&](lua_State* L) { return ToBoolOr(L, -1, def); }, [&] { return def; });
}

bool ScriptHelper::GetTableBool(const LuaObject& table, const std::string& key, bool def)
{
    return GetTableBool(table, key.c_str(), def);
}

double ScriptHelper::GetTableDouble(const LuaObject& table, const char* key, double def)
{
    return WithField(table, key, [&](lua_State* L) { return ToDoubleOr(L, -1, def); }, [&] { return def; });
}

double ScriptHelper::GetTableDouble(const LuaObject& table, const std::string& key, double def)
{
    return GetTableDouble(table, key.c_str(), def);
}

float ScriptHelper::GetTableFloat(const LuaObject& table, const char* key, float def)
{
    return WithField(table, key, [&](lua_State* L) { return ToFloatOr(L, -1, def); }, [&] { return def; });
}

float ScriptHelper::GetTableFloat(const LuaObject& table, const std::string& key, float def)
{
    return GetTableFloat(table, key.c_str(), def);
}

std::string ScriptHelper::GetTableString(const LuaObject& table, const char* key, const char* def)
{
    return WithField(table, key, [&](lua_State* L) { return ToStringOr(L, -1, def); },
                     [&] { return def ? std::string(def) : std::string(); });
}

std::string ScriptHelper::GetTableString(const LuaObject& table, const std::string& key, const std::string& def)
{
    return WithField(
        table, key.c_str(),
        [&](lua_State* L) { return lua_type(L, -1) == LUA_TSTRING ? ToStringOr(L, -1, "") : def; },
        [&] { return def; });
}

math::Vec2 ScriptHelper::GetTableVec2(const LuaObject& table, const char* key, const math::Vec2& def)
{
    return WithField(table, key, [&](lua_State* L) { return ToVec2Or(L, -1, def); }, [&] { return def; });
}

math::Vec2 ScriptHelper::GetTableVec2(const LuaObject& table, const std::string& key, const math::Vec2& def)
{
    return GetTableVec2(table, key.c_str(), def);
}

math::Vec4 ScriptHelper::GetTableVec4(const LuaObject& table, const char* key, const math::Vec4& def)
{
    return WithField(table, key, [&](lua_State* L) { return ToVec4Or(L, -1, def); }, [&] { return def; });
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
