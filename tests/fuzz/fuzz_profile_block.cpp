// A profile's framework block and the timestamp chunk come from save files: any bytes must load
// or be refused cleanly, the profile must always be kept, and whatever loads must write a block
// that loads back to the same text.
//
// Input: byte 0 = the profile slot (modulo 5), the rest = the stream the block is read from;
// the timestamp is then read from where the block ended and, again, from the stream's start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_setup.h"
#include "core/file_io.h"
#include "core/write_lua.h"
#include "hst/data/hst_game_rms.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"

namespace {

std::string Text(const hst::HSTProfile& profile)
{
    script::WriteLua writer;
    writer.OpenMemory();
    profile.SaveState(writer);
    auto* file = dynamic_cast<util::MemoryFile*>(writer.GetFile());
    return std::string(reinterpret_cast<const char*>(file->GetBuffer()), file->GetSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size < 1) return 0;
    static hst::HSTGameRMS store("/nonexistent-fuzz-save", "fuzz.rms");
    hst::HSTSaveData& saveData = hst::HSTSaveData::Instance();
    saveData.Clear();
    const int32_t slot = data[0] % hst::HSTGameRMS::kMaxFrameworkProfiles;
    // Slots before it are occupied, as when the store reads its profiles in order.
    for (int32_t i = 0; i < slot; ++i) saveData.SetProfile(hst::HSTSaveData::CreateProfile("p"), i);

    vfs::FileData stream;
    stream.Assign(data + 1, static_cast<uint32_t>(size - 1));
    if (!store.LoadProfileCustom(stream, slot) || saveData.GetProfile(slot) == nullptr) std::abort();
    if (stream.position > stream.size) std::abort();
    if (!store.LoadCustom(stream)) std::abort();
    stream.position = 0;
    if (!store.LoadCustom(stream)) std::abort();

    const std::string text = Text(*saveData.GetProfile(slot));
    util::MemoryFile block;
    block.Open();
    if (!store.WriteProfileCustom(block, slot)) std::abort();
    vfs::FileData again;
    again.Assign(block.GetBuffer(), block.GetSize());
    if (!store.LoadProfileCustom(again, slot) || Text(*saveData.GetProfile(slot)) != text) std::abort();
    saveData.Clear();
    return 0;
}
