#include "core/file_io.h"
#include "core/write_lua.h"
#include "gameflow/screens/achievements.h"

namespace gameflow {

bool Achievements::LoadLua(const script::LuaObject&) { return false; }
bool Achievements::SaveLua(script::WriteLua&) { return false; }
bool Achievements::LoadBinary(vfs::FileData&) { return false; }
bool Achievements::SaveBinary(util::AbstractFile&) { return false; }
bool Achievements::LoadProfileBinary(vfs::FileData&, int32_t) { return false; }
bool Achievements::SaveProfileBinary(util::AbstractFile&, int32_t) { return false; }
bool Achievements::ImportFromString(const std::string&, int32_t, bool) { return false; }
bool Achievements::ExportToString(std::string& out, int32_t, bool) { out.clear(); return false; }
void Achievements::OutputLog() {}

} // namespace gameflow
