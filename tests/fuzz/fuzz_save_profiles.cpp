// The save store behind its checksum: the input is the settings header, the profile records and
// the data-chunk containers, and a valid file is built around them (size words, checksum and,
// when asked, the compressed container). The store loads it from an in-memory file system;
// whatever it accepts it must save, and the saved file must load back to the same image.
//
// Input: a mode byte, a profile-chunk count byte, the size tweaks the mode asks for, then
// length-prefixed pieces (16-bit length, cut to what is left): the header from its offset 8,
// each profile's record and container (the fixed layout: seven records), the global container.
//   mode 0x01  the compressed container
//   mode 0x02  the fixed layout (else the chunked one)
//   mode 0x04  chunked: a byte moves the header-size word (down with 0x08, else up)
//   mode 0x10  chunked: a 16-bit word moves the record-size word (down with 0x20, else up)
//   mode 0x40  the header keeps its own profile count (else the number of records built)
//   mode 0x80  containers are taken as raw bytes (else one owner chunk wraps the piece)
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "app/game_rms.h"
#include "core/chunk_stream.h"
#include "core/log.h"
#include "core/named_set.h"

namespace {

// Keeps whatever payload it is handed and writes it back unchanged.
class EchoChunk : public GameRMSChunk {
public:
    static constexpr uint32_t kId = 0x4F484345;  // "ECHO"
    static GameRMSChunk* Create() { return new EchoChunk; }
    uint32_t GetId() override { return kId; }
    uint32_t GetVersion() override { return 2; }
    bool HasGlobalData() override { return !global_.empty(); }
    bool HasProfileData() override { return true; }
    bool LoadGlobalData(vfs::FileData& file, uint32_t) override { return Take(file, global_); }
    bool WriteGlobalData(util::AbstractFile& file) override { return file.Write(global_.data(), Size(global_)); }
    bool LoadProfileData(vfs::FileData& file, int32_t profile, uint32_t) override
    {
        return profile >= 0 && profile < GameRMS::kMaxProfiles && Take(file, profiles_[profile]);
    }
    bool WriteProfileData(util::AbstractFile& file, int32_t profile) override
    {
        return file.Write(profiles_[profile].data(), Size(profiles_[profile]));
    }
    void OnStoreReset() override
    {
        global_.clear();
        for (auto& p : profiles_) p.clear();
    }

private:
    static uint32_t Size(const std::vector<uint8_t>& v) { return static_cast<uint32_t>(v.size()); }
    static bool Take(vfs::FileData& file, std::vector<uint8_t>& into)
    {
        into.assign(file.data + file.position, file.data + file.size);
        file.position = file.size;
        return true;
    }
    std::vector<uint8_t> global_;
    std::vector<uint8_t> profiles_[GameRMS::kMaxProfiles];
};

// Files in memory: nothing touches the disk and every operation succeeds.
class MemoryOps : public GameRMSFileOps {
public:
    bool Exists(const std::string& path) override { return files.count(path) != 0; }
    bool ReadAll(const std::string& path, std::vector<uint8_t>& out) override
    {
        const auto it = files.find(path);
        if (it == files.end()) return false;
        out = it->second;
        return true;
    }
    WriteResult WriteAll(const std::string& path, const uint8_t* bytes, uint32_t length) override
    {
        files[path].assign(bytes, bytes + length);
        return kWritten;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        const auto it = files.find(from);
        if (it == files.end()) return false;
        std::vector<uint8_t> bytes = std::move(it->second);
        files.erase(it);
        files[to] = std::move(bytes);
        return true;
    }
    bool Remove(const std::string& path) override
    {
        files.erase(path);
        return true;
    }

    std::map<std::string, std::vector<uint8_t>> files;
};

class FuzzStore : public GameRMS {
public:
    FuzzStore(MemoryOps& ops, bool compressed) : GameRMS("/fuzz/", "zel_fuzz.rms"), compressed_(compressed)
    {
        SetFileOps(&ops);
    }
    ~FuzzStore() override { ResetChunks(); }
    bool UseChunkedFormat() override { return true; }
    bool UseCompression() override { return compressed_; }

private:
    bool compressed_;
};

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), left_(size) {}
    uint32_t Byte()
    {
        if (left_ == 0) return 0;
        --left_;
        return *p_++;
    }
    uint32_t Word16() { return Byte() | Byte() << 8; }
    // A length-prefixed piece of at most max bytes.
    std::vector<uint8_t> Piece(size_t max)
    {
        const size_t n = std::min<size_t>({Word16(), left_, max});
        std::vector<uint8_t> out(p_, p_ + n);
        p_ += n;
        left_ -= n;
        return out;
    }

private:
    const uint8_t* p_;
    size_t left_;
};

void Append(std::vector<uint8_t>& out, const void* bytes, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), b, b + n);
}

void AppendWord(std::vector<uint8_t>& out, uint32_t v) { Append(out, &v, 4); }

// A data-chunk container: the piece as it stands, or one owner chunk around it whose id,
// version and repetition come from its first byte.
void AppendContainer(std::vector<uint8_t>& out, const std::vector<uint8_t>& piece, bool raw)
{
    if (raw) {
        Append(out, piece.data(), piece.size());
        return;
    }
    if (piece.empty()) return;  // no container at all
    const uint8_t select = piece[0];
    const uint32_t id = (select & 1) ? 0x4B4E4B55u /* unknown owner */ : EchoChunk::kId;
    const int copies = (select & 2) ? 2 : 1;  // a repeated owner chunk is skipped
    util::MemoryFile file;
    file.Open();
    util::ChunkWriter container(file);
    container.BeginWithIdVersion(GameRMS::kContainerId, 0);
    for (int i = 0; i < copies; ++i) {
        util::ChunkWriter inner(file);
        inner.BeginWithIdVersion(id, select >> 4);
        file.Write(piece.data() + 1, static_cast<uint32_t>(piece.size() - 1));
        inner.End();
    }
    container.End();
    Append(out, file.GetBuffer(), file.GetSize());
}

std::vector<uint8_t> BuildFile(Input& in)
{
    const uint32_t mode = in.Byte();
    const uint32_t chunks = in.Byte();
    const bool fixed = (mode & 0x02) != 0;
    int64_t headerSize = GameRMS::kHeaderSize;
    int64_t recordSize = GameRMS::kProfileSize;
    if (mode & 0x04) headerSize += (mode & 0x08) ? -int64_t(in.Byte()) : int64_t(in.Byte());
    if (mode & 0x10) recordSize += (mode & 0x20) ? -int64_t(in.Word16()) : int64_t(in.Word16());
    recordSize = std::max<int64_t>(recordSize, 0);
    if (fixed) {
        headerSize = GameRMS::kHeaderSize;
        recordSize = GameRMS::kProfileSize;
    }

    GameRMSHeader header{};
    const std::vector<uint8_t> settings = in.Piece(GameRMS::kHeaderSize - 8);
    if (!settings.empty()) std::memcpy(reinterpret_cast<uint8_t*>(&header) + 8, settings.data(), settings.size());
    header.magic = fixed ? GameRMS::kFixedMagic : GameRMS::kChunkedMagic;
    header.version = fixed ? GameRMS::kFixedVersion : GameRMS::kChunkedVersion;
    header.checksum = 0;
    const int32_t records = fixed ? int32_t(chunks % 8) : int32_t(chunks % 11);
    if (!(mode & 0x40)) header.profileCount = records;

    std::vector<uint8_t> image;
    if (!fixed) {
        AppendWord(image, static_cast<uint32_t>(headerSize));
        AppendWord(image, static_cast<uint32_t>(recordSize));
    }
    std::vector<uint8_t> headerBytes(static_cast<size_t>(headerSize), 0);
    std::memcpy(headerBytes.data(), &header, std::min<size_t>(headerBytes.size(), sizeof(header)));
    Append(image, headerBytes.data(), headerBytes.size());

    const int32_t recordPieces = fixed ? GameRMS::kMaxProfiles : records;
    for (int32_t j = 0; j < recordPieces; ++j) {
        std::vector<uint8_t> record(static_cast<size_t>(recordSize), 0);
        const std::vector<uint8_t> piece = in.Piece(record.size());
        if (!piece.empty()) std::memcpy(record.data(), piece.data(), piece.size());
        if (fixed) {
            Append(image, record.data(), record.size());
            continue;
        }
        util::MemoryFile chunk;
        chunk.Open();
        util::ChunkWriter writer(chunk);
        writer.Begin();
        chunk.Write(record.data(), static_cast<uint32_t>(record.size()));
        std::vector<uint8_t> container;
        AppendContainer(container, in.Piece(1 << 16), (mode & 0x80) != 0);
        chunk.Write(container.data(), static_cast<uint32_t>(container.size()));
        writer.End();
        Append(image, chunk.GetBuffer(), chunk.GetSize());
    }
    AppendContainer(image, in.Piece(1 << 16), (mode & 0x80) != 0);

    const uint32_t offset = fixed ? GameRMS::kFixedChecksumOffset : GameRMS::kChunkedChecksumOffset;
    if (image.size() >= offset + 4) {
        const uint32_t sum = GameRMS::ComputeChecksum(image.data(), static_cast<uint32_t>(image.size()), offset);
        std::memcpy(image.data() + offset, &sum, 4);
    }
    if (!(mode & 0x01)) return image;

    // The speed of the packing does not matter to the reader.
    uLongf packedSize = compressBound(static_cast<uLong>(image.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, image.data(), static_cast<uLong>(image.size()), 1) != Z_OK) {
        __builtin_trap();
    }
    packed.resize(packedSize);
    GameRMSCompressedHeader box{};
    box.magic = GameRMS::kCompressedMagic;
    box.hash = num::HashBytes(packed.data(), static_cast<uint32_t>(packed.size()));
    box.method = 0;
    box.compressedSize = static_cast<uint32_t>(packed.size());
    box.uncompressedSize = static_cast<uint32_t>(image.size());
    std::vector<uint8_t> file;
    Append(file, &box, sizeof(box));
    Append(file, packed.data(), packed.size());
    AppendWord(file, GameRMS::kCompressedEnd);
    return file;
}

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SilenceLogOnce();
        GameRMSChunk::Register(EchoChunk::kId, &EchoChunk::Create);
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    Input in(data, size);
    const bool compressed = size > 0 && (data[0] & 0x01) != 0;

    MemoryOps ops;
    FuzzStore store(ops, compressed);
    const std::string path = store.GetSavePath();
    ops.files[path] = BuildFile(in);
    store.Load();
    Check(store.IsLoaded());
    Check(store.GetProfileCount() >= 0 && store.GetProfileCount() <= GameRMS::kMaxProfiles);
    if (store.HasLoadFailed()) {
        // Refused or damaged: the store starts from its reset state.
        Check(store.GetProfileCount() == 0);
        return 0;
    }

    std::vector<uint8_t> first;
    Check(store.BuildImage(first));
    Check(store.Save());
    Check(ops.files.count(path) != 0);

    FuzzStore again(ops, compressed);
    again.Load();
    Check(again.IsLoaded() && !again.HasLoadFailed());
    Check(again.GetProfileCount() == store.GetProfileCount());
    Check(again.GetCurrentProfileIndex() == store.GetCurrentProfileIndex());
    std::vector<uint8_t> second;
    Check(again.BuildImage(second));
    Check(first == second);
    return 0;
}
