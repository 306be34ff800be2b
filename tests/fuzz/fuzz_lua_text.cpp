// Feeds arbitrary bytes to the Lua data layer: first as a data file run into a state and
// walked with the reader, then as a string written by the Lua text writer and read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_setup.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"

namespace {

// Walks every table reachable in two levels from the globals with the typed readers.
void Walk(lua_State* L)
{
    script::ReadLua reader;
    reader.Attach(L, false);
    const script::LuaObject globals = script::LuaObject::Globals(L);
    for (script::LuaTableIterator it(globals); it.IsValid(); it.Next()) {
        if (!it.GetKey().IsString() || !it.GetValue().IsTable()) continue;
        const std::string name = it.GetKey().GetString();
        const int length = script::ListLength(it.GetValue(), name, 64);
        for (int i = 1; i <= length; ++i) {
            if (it.GetValue().GetByIndex(i).IsNil()) std::abort();
        }
        if (!reader.PushTable(name.c_str())) continue;
        for (int i = 0; i < reader.GetTableSize() && i < 64; ++i) {
            if (!reader.PushTableIndex(i)) continue;
            int n;
            float f;
            std::string s;
            math::Vec2 v;
            reader.GetInt("Name", n, 0);
            reader.GetFloat("X", f, 0);
            reader.GetString("Name", s, "");
            reader.GetVec2("Pos", v, math::Vec2());
            reader.PopTable();
        }
        if (reader.StartTableIteration(0)) {
            int steps = 0;
            while (reader.NextTableEntry() && ++steps < 64) {
            }
            reader.EndTableIteration();
        }
        const script::LuaObject& table = reader.GetCurrent();
        script::ScriptHelper::GetTableVec4(table, "Color", math::Vec4());
        script::ScriptHelper::GetTableBool(table, "On", false);
        reader.PopAll();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;

    {
        const FuzzLuaRun run("fuzz.lua", data, size, false);
        if (!run.State()) return 0;
        Walk(run.State());
    }

    // Any bytes written as a Lua string read back unchanged.
    const std::string text(reinterpret_cast<const char*>(data), size);
    script::WriteLua writer;
    writer.OpenMemory();
    writer.BeginTable("T");
    writer.WriteString("s", text);
    const bool keyTest = std::string(text.c_str()) != "s";
    if (keyTest) writer.WriteString(text.c_str(), "key");
    writer.EndTable(false);
    auto* memory = static_cast<util::MemoryFile*>(writer.GetFile());
    vfs::FileData written;
    written.name = "written.lua";
    written.Assign(memory->GetBuffer(), memory->GetSize());
    lua_State* R = script::ScriptHelper::NewState(false);
    if (!R) return 0;
    if (!script::ScriptHelper::DoBlock(R, written)) std::abort();
    const script::LuaObject table = script::ScriptHelper::GetGlobal(R, "T");
    if (script::ScriptHelper::GetTableString(table, std::string("s"), std::string()) != text) std::abort();
    if (keyTest && script::ScriptHelper::GetTableString(table, text.c_str(), "") != "key") std::abort();
    script::ScriptHelper::DestroyState(R);
    return 0;
}
