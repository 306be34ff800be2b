// Reads arbitrary bytes as a save file image. A second pass stamps a valid checksum first, so
// the layout readers behind the check are reached as well. Whatever a store accepts it must be
// able to write and read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_setup.h"
#include "app/game_rms.h"
#include "core/log.h"

namespace {

// Keeps whatever payload it is handed and writes it back unchanged.
class EchoChunk : public GameRMSChunk {
public:
    static constexpr uint32_t kId = 1;
    static GameRMSChunk* Create() { return new EchoChunk; }
    uint32_t GetId() override { return kId; }
    // An empty global payload counts as no data, so absent and empty global data look the same to
    // the store.
    bool HasGlobalData() override { return !global_.empty(); }
    bool HasProfileData() override { return true; }
    bool LoadGlobalData(vfs::FileData& file, uint32_t) override { return Take(file, global_); }
    bool WriteGlobalData(util::AbstractFile& file) override { return file.Write(global_.data(), Size(global_)); }
    bool LoadProfileData(vfs::FileData& file, int32_t profile, uint32_t) override
    {
        // The range test comes first because `profile` indexes an array of seven: 6 is the last
        // valid value, and 7 or -1 is refused before the array is touched.
        return profile >= 0 && profile < 7 && Take(file, profiles_[profile]);
    }
    bool WriteProfileData(util::AbstractFile& file, int32_t profile) override
    {
        return file.Write(profiles_[profile].data(), Size(profiles_[profile]));
    }

private:
    static uint32_t Size(const std::vector<uint8_t>& v) { return static_cast<uint32_t>(v.size()); }
    static bool Take(vfs::FileData& file, std::vector<uint8_t>& into)
    {
        // Takes everything from the current position to the end, then moves the position there to
        // mark the payload as consumed. The position must not be past `size`.
        into.assign(file.data + file.position, file.data + file.size);
        file.position = file.size;
        return true;
    }
    std::vector<uint8_t> global_;
    std::vector<uint8_t> profiles_[7];
};

class FuzzStore : public GameRMS {
public:
    FuzzStore(bool chunked, bool compressed) : GameRMS("/nonexistent/", "fuzz.rms"), chunked_(chunked), compressed_(compressed) {}
    // Runs while the object is still a FuzzStore, so virtual calls made during the reset reach
    // these overrides; from the base destructor they would not.
    ~FuzzStore() override { ResetChunks(); }
    bool UseChunkedFormat() override { return chunked_; }
    bool UseCompression() override { return compressed_; }

private:
    bool chunked_, compressed_;
};

void Stamp(std::vector<uint8_t>& image)
{
    // Sixteen bytes keep the read of bytes 8 to 11 in bounds; shorter images stay unstamped.
    if (image.size() < 16) return;
    uint32_t word8 = 0;
    std::memcpy(&word8, image.data() + 8, 4);
    // In the chunked layout two four-byte size words precede the header, so its magic sits at
    // offset 8. Any other value there is stamped as the fixed layout.
    const uint32_t offset = word8 == GameRMS::kChunkedMagic ? GameRMS::kChunkedChecksumOffset
                                                            : GameRMS::kFixedChecksumOffset;
    if (image.size() < offset + 4) return;
    const uint32_t sum = GameRMS::ComputeChecksum(image.data(), static_cast<uint32_t>(image.size()), offset);
    std::memcpy(image.data() + offset, &sum, 4);
}

void ReadAndRewrite(bool chunked, std::vector<uint8_t> image)
{
    // Compression goes with the chunked format only, so two store set-ups are tried, not four.
    FuzzStore store(chunked, chunked);
    // Refusal is a normal outcome for arbitrary bytes; only after acceptance does a failure trap.
    if (store.LoadImage(image) != GameRMS::ImageResult::kOk) return;
    if (store.GetProfileCount() < 0 || store.GetProfileCount() > 7) __builtin_trap();
    std::vector<uint8_t> written;
    if (!store.BuildImage(written)) __builtin_trap();
    FuzzStore again(chunked, chunked);
    if (again.LoadImage(written) != GameRMS::ImageResult::kOk) __builtin_trap();
    // Must precede the loop, which uses the first store's count to index both stores.
    if (again.GetProfileCount() != store.GetProfileCount()) __builtin_trap();
    for (int32_t i = 0; i < store.GetProfileCount(); ++i) {
        if (std::strcmp(again.GetProfile(i).name, store.GetProfile(i).name) != 0) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzzer calls this function many times per process; the static initialiser limits
    // registration to the first call.
    static const bool ready = [] {
        SilenceLogOnce();
        GameRMSChunk::Register(EchoChunk::kId, &EchoChunk::Create);
        return true;
    }();
    (void)ready;
    // Inputs above 4 MiB (4194304 bytes) are skipped, which also keeps the 32-bit size casts
    // lossless.
    if (size > (1u << 22)) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    for (bool chunked : {true, false}) {
        ReadAndRewrite(chunked, bytes);
        // Stamping a copy leaves `bytes` untouched for the second format's unstamped pass.
        std::vector<uint8_t> stamped = bytes;
        Stamp(stamped);
        ReadAndRewrite(chunked, stamped);
    }
    return 0;
}
