// Shared by the cutscene tests: Lua text run into a state of its own, and the text a writer
// put into its memory file.
#pragma once

#include <cstdint>
#include <string>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"

namespace cutscenetest {

class LuaText {
public:
    explicit LuaText(const std::string& text) : state_(script::ScriptHelper::NewState(false))
    {
        if (state_ == nullptr) return;
        vfs::FileData file;
        file.name = "fixture.lua";
        file.Assign(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
        ok_ = script::ScriptHelper::DoBlock(state_, file);
    }
    ~LuaText() { script::ScriptHelper::DestroyState(state_); }
    LuaText(const LuaText&) = delete;
    LuaText& operator=(const LuaText&) = delete;

    bool Ok() const { return ok_; }
    lua_State* State() const { return state_; }
    script::LuaObject Global(const char* name) const { return script::ScriptHelper::GetGlobal(state_, name); }

private:
    lua_State* state_;
    bool ok_ = false;
};

inline std::string WrittenText(script::WriteLua& writer)
{
    util::AbstractFile* file = writer.GetFile();
    std::string text(static_cast<size_t>(file->GetSize()), '\0');
    file->SetPos(0);
    file->Read(text.data(), static_cast<uint32_t>(text.size()));
    return text;
}

} // namespace cutscenetest
