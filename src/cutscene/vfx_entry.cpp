/*
 * Carries the file handling shared by cutscene entries: a Lua state is made, the file is run in
 * it, and LoadState reads the result before the state is destroyed. Kinds supply Save and
 * LoadState; the defaults here refuse both.
 */
#include "cutscene/vfx_entry.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/file_io.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"

namespace cutscene {

bool VFXEntry::SaveFile(const std::string& path)
{
    script::WriteLua writer;
    if (!writer.Open(path)) return false;
    // The result is kept so that Close still runs after a failed Save.
    const bool written = Save(writer);
    // A file cut short keeps the old one, and the save reports that it failed.
    return writer.Close() && written;
}

bool VFXEntry::Load(const std::string& path)
{
    // Clearing comes first, so a file that fails to run leaves the entry empty.
    Clear();
    lua_State* state = script::ScriptHelper::NewState(false);
    if (state == nullptr || !script::ScriptHelper::DoFile(state, path)) {
        LOG_MSG(MSG_ERROR) << "\t Error loading VFX system " << GetTypeName() << " file from " << path;
        script::ScriptHelper::DestroyState(state);
        return false;
    }
    name_ = path;
    // A kind that refuses its tables still yields a loaded entry, as its reader left it.
    LoadState(state);
    script::ScriptHelper::DestroyState(state);
    return true;
}

// Unlike Load, this reads the bytes before clearing, so an unreadable or oversized file leaves the
// entry untouched. A script error still leaves it cleared, and the name is not set.
bool VFXEntry::LoadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!util::ReadWholeFile(path, bytes) || bytes.size() > vfs::kMaxOtherFileSize) {
        LOG_MSG(MSG_ERROR) << "\t Error loading VFX system " << GetTypeName() << " file from " << path;
        return false;
    }
    Clear();
    vfs::FileData file;
    file.name = path;
    file.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    lua_State* state = script::ScriptHelper::NewState(false);
    if (state == nullptr || !script::ScriptHelper::DoBlock(state, file)) {
        LOG_MSG(MSG_ERROR) << "\t Error loading VFX system " << GetTypeName() << " file from " << path;
        script::ScriptHelper::DestroyState(state);
        return false;
    }
    LoadState(state);
    script::ScriptHelper::DestroyState(state);
    return true;
}

void VFXEntry::DebugRender(const math::Vec2& offset, float scale)
{
    renderOffset_ = offset;
    renderScale_ = scale;
}

bool VFXEntry::Save(script::WriteLua&)
{
    return false;
}

bool VFXEntry::LoadState(lua_State*)
{
    return false;
}

void VFXEntry::ResetState()
{
    speed_ = 1.0f;
    looping_ = loadedLooping_;
    canSkip_ = loadedCanSkip_;
    ready_ = false;
}

// Rounds up: at 0.05 s with frames of 1/30 s, 1.5 becomes frame 2, and only time 0 or less gives
// frame 0 or below.
int32_t VFXEntry::GetCurrentFrame() const
{
    if (frameLength_ <= 0.0f) return 0;
    return static_cast<int32_t>(std::ceil(time_ / frameLength_));
}

} // namespace cutscene
