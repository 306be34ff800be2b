// Shared pieces of the save-store tests: a configurable store, a data owner, a file-system
// double that fails on request, and an image builder independent of the store's writer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/game_rms.h"
#include "core/chunk_stream.h"
#include "core/file_io.h"
#include "core/log.h"
#include "support/test_support.h"

namespace rmstest {

// These helpers let tests of the save store set up a save, break it and inspect what happened.
// RmsTest gives each test an empty folder, a log that is also captured in the string returned
// here, and a factory that knows TestChunk. A test then runs a TestStore on that folder, reads
// back the errors, events and messages it recorded, and can use FaultyOps to make one kind of file
// operation fail. ImageBuilder and the byte helpers produce or alter save images without the
// store's own writer, so a mistake shared by its writer and reader would still show up.
inline std::string& LogText()
{
    static std::string text;
    return text;
}
inline void CaptureLog(const char* text) { LogText() += text; }

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> out;
    util::ReadWholeFile(path, out);
    return out;
}

// Replaces the whole file; the stream closes on return, so the bytes can be read back straight
// away.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the bytes because the offset need not be aligned for a 32-bit read. The caller must make
// sure offset + 4 lies within the vector, as nothing checks it here.
inline uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

inline void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t v)
{
    std::memcpy(bytes.data() + offset, &v, 4);
}

// The checksum written out longhand: seed 17, h = h * 65599 ^ byte, the word at offset as 0.
inline uint32_t LonghandChecksum(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t h = 17;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Counting the checksum's own four bytes as zero gives the same result before and after
        // the word is stamped.
        const uint8_t b = (i >= offset && i < offset + 4) ? 0 : bytes[i];
        // The multiplication binds first and wraps at 32 bits. From the seed, a byte of 1 gives 17
        // * 65599 = 1115183, then 1115183 ^ 1 = 1115182.
        h = h * 65599u ^ b;
    }
    return h;
}

// The framework-style store with every answer the tests need to switch.
class TestStore : public GameRMS {
public:
    TestStore(const std::string& folder, const std::string& file, bool chunked, bool compressed)
        : GameRMS(folder, file), chunked_(chunked), compressed_(compressed)
    {
        SetMessageSink([this](const std::u16string& caption, const std::u16string& text) {
            messages.emplace_back(caption, text);
        });
    }
    // Called here because the overrides and recording vectors of this class still exist; in the
    // base destructor, virtual calls would no longer reach them.
    ~TestStore() override { ResetChunks(); }

    // The format and compression answers are fixed at construction, while the three below read
    // public fields that a test may flip between calls.
    bool UseChunkedFormat() override { return chunked_; }
    bool UseCompression() override { return compressed_; }
    bool KeepsCorruptCopy() override { return keepCorrupt; }
    bool RecoversBadData() override { return recoversBadData; }
    bool KeepsSettingsPerProfile() override { return settingsPerProfile; }
    void OnError(int32_t code) override { errors.push_back(code); }
    void OnProfileSelected(int32_t index) override { events.push_back("selected " + std::to_string(index)); }
    void OnProfileCreated(int32_t index) override { events.push_back("created " + std::to_string(index)); }
    void OnProfileDeleted(int32_t index) override { events.push_back("deleted " + std::to_string(index)); }

    bool HasError(int32_t code) const { return std::find(errors.begin(), errors.end(), code) != errors.end(); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < GetProfileCount(); ++i) out.emplace_back(GetProfile(i).name);
        return out;
    }

    bool keepCorrupt = false;
    bool recoversBadData = false;
    bool settingsPerProfile = false;
    std::vector<int32_t> errors;
    std::vector<std::string> events;
    std::vector<std::pair<std::u16string, std::u16string>> messages;

private:
    bool chunked_;
    bool compressed_;
};

// An owner with one global word and one word per profile. A global value of kRefuse makes
// its loader refuse the data.
class TestChunk : public GameRMSChunk {
public:
    static constexpr uint32_t kId = 0x31545354;  // "TST1"
    static constexpr uint32_t kRefuse = 0xBADBAD;

    static GameRMSChunk* Create() { return new TestChunk; }

    uint32_t GetId() override { return kId; }
    uint32_t GetVersion() override { return 3; }
    bool HasGlobalData() override { return true; }
    bool HasProfileData() override { return true; }
    bool WriteGlobalData(util::AbstractFile& file) override { return file.Write(&global, 4); }
    // The word is stored before it is judged, so after a refusal global holds kRefuse. A short
    // read also returns false.
    bool LoadGlobalData(vfs::FileData& file, uint32_t version) override
    {
        storedVersion = version;
        return file.Read(&global, 4) && global != kRefuse;
    }
    bool WriteProfileData(util::AbstractFile& file, int32_t profile) override
    {
        return file.Write(&perProfile[profile], 4);
    }
    bool LoadProfileData(vfs::FileData& file, int32_t profile, uint32_t version) override
    {
        // The range test comes first, so a profile of -1 or 7 is refused without consuming data or
        // writing outside the seven slots.
        return profile >= 0 && profile < 7 && file.Read(&perProfile[profile], 4);
    }
    // Clears only the saved values; storedVersion and events survive, so a test can still examine
    // them after a reset.
    void OnStoreReset() override
    {
        global = 0;
        for (auto& v : perProfile) v = 0;
    }
    void OnProfileAdded(int32_t index) override { events.push_back("added " + std::to_string(index)); }
    void OnProfileDeleted(int32_t index) override { events.push_back("deleted " + std::to_string(index)); }
    void OnProfileSelected(int32_t index) override { events.push_back("selected " + std::to_string(index)); }

    uint32_t global = 0;
    uint32_t perProfile[7] = {};
    uint32_t storedVersion = 0;
    std::vector<std::string> events;
};

// Fails one kind of file operation on request; otherwise the real file system.
class FaultyOps : public GameRMSFileOps {
public:
    // One fault is active at a time, and it stays active until the test sets another value.
    enum Fault { kNone, kOpenFails, kWriteFails, kShortWrite, kRenameOntoSaveFails, kRenameToBackupFails, kRenameToCrcFails, kReadFails };

    explicit FaultyOps(std::string savePath) : savePath_(std::move(savePath)) {}

    WriteResult WriteAll(const std::string& path, const uint8_t* bytes, uint32_t length) override
    {
        switch (fault) {
        case kOpenFails: return kOpenFailed;
        // Leaves a real half-written file behind and reports the failure: of 100 bytes, 50 reach
        // the disk.
        case kWriteFails: GameRMSFileOps::WriteAll(path, bytes, length / 2); return kWriteFailed;
        // The disk took half and the system said nothing.
        case kShortWrite: return GameRMSFileOps::WriteAll(path, bytes, length / 2);
        default: return GameRMSFileOps::WriteAll(path, bytes, length);
        }
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        // Paths are compared as plain text, so savePath must be spelled exactly as the store
        // builds it.
        if (fault == kRenameOntoSaveFails && to == savePath_) return false;
        if (fault == kRenameToBackupFails && to == savePath_ + "_") return false;
        // The length test keeps size() - 4 from wrapping on short names; "a.crc" matches, a bare
        // ".crc" does not.
        if (fault == kRenameToCrcFails && to.size() > 4 && to.compare(to.size() - 4, 4, ".crc") == 0) return false;
        return GameRMSFileOps::Rename(from, to);
    }
    bool ReadAll(const std::string& path, std::vector<uint8_t>& out) override
    {
        if (fault == kReadFails) return false;
        return GameRMSFileOps::ReadAll(path, out);
    }

    Fault fault = kNone;

private:
    std::string savePath_;
};

// A chunked image built field by field, with its checksum stamped longhand.
class ImageBuilder {
public:
    ImageBuilder() { file_.Open(); }

    void Word(uint32_t v) { file_.Write(&v, 4); }
    void Bytes(const void* p, uint32_t n) { file_.Write(p, n); }

    // The two size words and a header of written bytes (0xEE after the first 308).
    void Header(uint32_t headerSize, uint32_t recordSize, int32_t count, int32_t current, uint32_t written = 0)
    {
        // Zero means the full headerSize. Another value makes the bytes present differ from the
        // size claimed: 312 gives the 308 header bytes and four of 0xEE.
        if (written == 0) written = headerSize;
        Word(headerSize);
        Word(recordSize);
        GameRMSHeader h{};
        h.magic = GameRMS::kChunkedMagic;
        h.version = GameRMS::kChunkedVersion;
        h.profileCount = count;
        h.currentProfile = current;
        const uint32_t n = std::min<uint32_t>(written, sizeof(h));
        Bytes(&h, n);
        for (uint32_t i = n; i < written; ++i) Bytes("\xEE", 1);
    }

    // One profile chunk: recordSize bytes of 0x11 with the name at the start, no containers.
    void Profile(uint32_t recordSize, const std::string& name)
    {
        util::ChunkWriter chunk(file_);
        chunk.Begin();
        std::vector<uint8_t> record(recordSize, 0x11);
        // Zeroes the name area so the name ends in a null; the minimum protects records shorter
        // than 250 bytes. "Ann" gives three letters, 247 zeros, then 0x11 from byte 250. The name
        // itself must fit in the record.
        std::memset(record.data(), 0, std::min<size_t>(250, recordSize));
        std::memcpy(record.data(), name.data(), name.size());
        Bytes(record.data(), recordSize);
        chunk.End();
    }

    // Stamps a copy last, since the checksum covers every byte; any later change to the result
    // needs a new stamp. Header must have been written, so that the checksum word exists.
    std::vector<uint8_t> Finish()
    {
        std::vector<uint8_t> out(file_.GetBuffer(), file_.GetBuffer() + file_.GetSize());
        PutWord(out, GameRMS::kChunkedChecksumOffset, LonghandChecksum(out, GameRMS::kChunkedChecksumOffset));
        return out;
    }

    util::MemoryFile& File() { return file_; }

private:
    util::MemoryFile file_;
};

class RmsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        util::Logger& log = util::Logger::GetInstance();
        log.ResetForTests();
        for (int l = 0; l < util::Logger::kLevelCount; ++l) {
            log.SetLevelFlags(l, util::Logger::kToFile | util::Logger::kToMessageHook);
        }
        log.messageHook = &CaptureLog;
        log.Init(dir.File("zel.log"), false);
        // Cleared after Init so that a test sees only text logged from here on.
        LogText().clear();
        // Registrations outlive a single test, so the factory is emptied before TestChunk is added
        // and again in TearDown.
        GameRMSChunk::ResetFactoryForTests();
        GameRMSChunk::Register(TestChunk::kId, &TestChunk::Create);
    }
    void TearDown() override
    {
        GameRMSChunk::ResetFactoryForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    std::string Folder() const { return dir.Path() + "/"; }
    std::string SavePath() const { return Folder() + kFile; }
    std::string BackupPath() const { return SavePath() + "_"; }
    // The stem is lower case, unlike kFile, which matters on a case-sensitive file system. The
    // extension must bring its own dot.
    std::string SidePath(const char* ext) const { return Folder() + "zel_quorvik" + ext; }

    static TestChunk* Owner(GameRMS& store) { return dynamic_cast<TestChunk*>(store.FindChunk(TestChunk::kId, true)); }

    static constexpr const char* kFile = "zel_Quorvik.rms";
    // Outlives TearDown, so the logger is reset before the folder holding its file goes away.
    testsupport::TempDir dir;
};

} // namespace rmstest
