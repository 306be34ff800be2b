// The save store: the global settings header and up to seven player profiles, kept in one
// binary save file, plus versioned data of registered data owners (globally or per profile).
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/factory.h"
#include "core/file_io.h"
#include "core/keywords.h"

static_assert(std::endian::native == std::endian::little, "the save file is stored as the host's memory image");

// The settings header: the same 308 bytes in memory and in the file.
struct GameRMSHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t reserved0;
    uint32_t checksum;  // always 0 in memory
    uint32_t flags;     // GameRMS::kFlag...
    uint32_t reserved1[4];
    float soundVolume;
    float musicVolume;
    float voiceVolume;
    char language[250];  // zero-terminated
    uint8_t unused[2];
    int32_t profileCount;
    int32_t currentProfile;  // no profile is current unless 0 <= index < count
};
static_assert(sizeof(GameRMSHeader) == 308);

// One profile: the same 40772 bytes in memory and in the file. The three tables belong to
// the framework's and the game's profile code; the store only resets and copies them.
struct GameRMSProfile {
    struct Triple {
        int32_t a;
        int32_t b;
        int32_t c;
    };
    char name[250];    // zero-terminated
    char second[250];  // zero-terminated
    char third[250];   // zero-terminated
    uint8_t unused[2];
    Triple triples[2000];
    int32_t values[3000];
    int32_t smallValues[1000];
    uint32_t flags;  // GameRMS::kProfile...
    uint32_t reserved[4];
};
static_assert(sizeof(GameRMSProfile) == 40772);

// The header of the compressed container around a whole save image.
struct GameRMSCompressedHeader {
    uint32_t magic;  // GameRMS::kCompressedMagic
    uint32_t hash;   // num::HashBytes of the compressed bytes
    uint32_t method;  // 0 = zlib
    uint32_t reserved[3];
    uint32_t compressedSize;
    uint32_t uncompressedSize;
};
static_assert(sizeof(GameRMSCompressedHeader) == 32);

// A data owner: keeps its own versioned data in the save file, globally and/or per profile.
// Loaders must read exactly what their writer wrote; each is handed only its own chunk.
class GameRMSChunk {
public:
    using Factory = num::MetaFactory0<GameRMSChunk>;

    virtual ~GameRMSChunk() = default;
    virtual void Init() {}
    virtual void Reset() {}
    virtual bool HasProfileData() { return false; }
    virtual bool LoadProfileData(vfs::FileData& file, int32_t profile, uint32_t storedVersion) { return true; }
    virtual bool WriteProfileData(util::AbstractFile& file, int32_t profile) { return true; }
    virtual bool HasGlobalData() { return false; }
    virtual bool LoadGlobalData(vfs::FileData& file, uint32_t storedVersion) { return true; }
    virtual bool WriteGlobalData(util::AbstractFile& file) { return true; }
    virtual uint32_t GetId() = 0;
    virtual uint32_t GetVersion() { return 0; }
    // Kept (not deleted) by GameRMS::ResetChunks.
    virtual bool IsPersistent() { return false; }
    virtual void OnStoreReset() {}
    virtual void OnProfileAdded(int32_t profile) {}
    virtual void OnProfileDeleted(int32_t profile) {}
    virtual void OnProfileSelected(int32_t profile) {}

    // The process-wide registry of owner creators, keyed by owner id; built on first use.
    static Factory& GetFactory();
    static void Register(uint32_t id, Factory::Creator creator, bool replace = false);
    // Null when no creator is registered for the id or it creates nothing.
    static GameRMSChunk* Create(uint32_t id);
    // Tests only: forget every registered creator.
    static void ResetFactoryForTests();
};

// The file operations the store performs. Tests install a double to make writes, reads or
// renames fail.
class GameRMSFileOps {
public:
    enum WriteResult { kWritten, kOpenFailed, kWriteFailed };

    virtual ~GameRMSFileOps() = default;
    virtual bool Exists(const std::string& path);
    virtual bool ReadAll(const std::string& path, std::vector<uint8_t>& out);
    // Creates or truncates the file, writes the bytes and puts them on disk before closing.
    virtual WriteResult WriteAll(const std::string& path, const uint8_t* bytes, uint32_t length);
    // Replaces an existing target atomically.
    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool Remove(const std::string& path);

    // The real file system.
    static GameRMSFileOps& Disk();
};

class GameRMS {
public:
    static constexpr int32_t kMaxProfiles = 7;
    static constexpr uint32_t kHeaderSize = sizeof(GameRMSHeader);
    static constexpr uint32_t kProfileSize = sizeof(GameRMSProfile);
    static constexpr uint32_t kMaxTextLength = 249;      // a 250-byte field with its zero
    static constexpr uint32_t kMaxProfileNameLength = 248;

    static constexpr uint32_t kChunkedMagic = 0x51565346;   // "FSVQ"
    static constexpr uint32_t kChunkedVersion = 136;
    static constexpr uint32_t kFixedMagic = 0x64666C74;
    static constexpr uint32_t kFixedVersion = 135;
    static constexpr uint32_t kContainerId = 0x51565343;    // "CSVQ"
    static constexpr uint32_t kCompressedMagic = 0x51564346;  // "FCVQ"
    static constexpr uint32_t kCompressedEnd = 0x51564345;    // "ECVQ"
    static constexpr uint32_t kChunkedChecksumOffset = 20;
    static constexpr uint32_t kFixedChecksumOffset = 12;

    // Header flags.
    static constexpr uint32_t kFlagSystemCursor = 0x1;
    static constexpr uint32_t kFlagFullscreen = 0x2;
    static constexpr uint32_t kFlagHints = 0x4;
    static constexpr uint32_t kFlagNotifications = 0x8;
    // A borderless window; files written before the flag existed read as framed.
    static constexpr uint32_t kFlagBorderless = 0x10;
    // Profile flags.
    static constexpr uint32_t kProfileDebug = 0x1;
    static constexpr uint32_t kProfileFullscreen = 0x2;

    // Codes handed to OnError.
    enum ErrorCode : int32_t {
        kErrorTooShort = 4,
        kErrorBadData = 5,
        kErrorChecksum = 6,
        kErrorTruncated = 9,
        kErrorOpenTemp = 10,
        kErrorWrite = 11,
        kErrorNameEmpty = 12,
        kErrorNameTooLong = 13,
        kErrorNameBlank = 14,
        kErrorNameExists = 15,
    };

    // Shows a message to the player (caption, text).
    using MessageSink = std::function<void(const std::u16string& caption, const std::u16string& text)>;

    // The live store; null when none exists.
    static GameRMS* GetInstance();

    // The save path is the save folder followed by the save-file name.
    GameRMS(const std::string& saveFolder, const std::string& saveFileName);
    virtual ~GameRMS();
    GameRMS(const GameRMS&) = delete;
    GameRMS& operator=(const GameRMS&) = delete;

    virtual void Init() {}
    virtual void ResetChunks();
    // Running out of memory fails the load only: the store stays unloaded, so nothing can
    // overwrite the file on disk.
    virtual void Load();
    // False when nothing was written; the previous save file then stays as it was. A save
    // that was written clears the dirty mark.
    virtual bool Save();
    // Marks data changed that the application's SaveIfDirty is to write.
    void SetDirty(bool on) { dirty_ = on; }
    bool IsDirty() const { return dirty_; }
    virtual void OnError(int32_t code) {}
    virtual bool KeepsSettingsPerProfile() { return false; }
    virtual bool AddProfile(const std::string& name, const std::string& second, const std::string& third);
    virtual bool ValidateProfileName(const std::string& name);
    virtual bool ValidateProfileNameW(const std::u16string& name);
    virtual void SetDebugProfile(bool flag);
    virtual bool AllowsDebugProfiles() { return false; }
    virtual bool ActivateNewProfile(int32_t index) { return true; }
    virtual void OnProfileSelected(int32_t index) {}
    virtual void OnProfileCreated(int32_t index) {}
    virtual bool LoadCustom(vfs::FileData& file) { return true; }
    virtual bool SaveCustom(util::AbstractFile& file) { return true; }
    virtual void OnProfileDeleted(int32_t index) {}
    virtual void OnProfileReset(int32_t index) {}
    virtual void OnReset() {}
    virtual uint32_t GetMagic() { return kFixedMagic; }
    virtual uint32_t GetVersion() { return kFixedVersion; }
    virtual bool UseChunkedFormat() { return false; }
    virtual bool UseCompression() { return false; }
    virtual uint32_t GetCompressionMethod() { return 0; }
    virtual bool KeepsBackup() { return true; }
    virtual bool KeepsCorruptCopy() { return false; }
    virtual bool RecoversBadData() { return false; }
    virtual bool ReplaceFile(const std::string& from, const std::string& to);
    virtual bool FileExists(const std::string& path);
    virtual std::string GetBackupFileName();
    virtual float GetDefaultMusicVolume() { return 100.0f; }
    virtual float GetDefaultSoundVolume() { return 100.0f; }
    virtual float GetDefaultVoiceVolume() { return 100.0f; }
    // The most profiles the game offers; AddProfile itself stops at kMaxProfiles.
    virtual int32_t GetMaxProfiles() { return kMaxProfiles; }
    virtual bool LoadProfileCustom(vfs::FileData& file, int32_t index) { return true; }
    virtual bool WriteProfileCustom(util::AbstractFile& file, int32_t index) { return true; }
    virtual bool Uncompress(const GameRMSCompressedHeader& header, const uint8_t* source, std::vector<uint8_t>& out);
    virtual bool Compress(util::MemoryFile& image, GameRMSCompressedHeader& header, std::vector<uint8_t>& out);
    virtual void ShowCorruptionMessage(bool restored);
    virtual void OnLoadFailed();

    // ---- Profiles ----------------------------------------------------------------------
    void SetProfile(int32_t index);
    void DeleteProfile(int32_t index);
    // Starts a profile over: its record keeps the name, the two other texts and the debug flag.
    void ResetProfile(int32_t index);
    // A record of the first count; otherwise an empty record (zeroed again on every such call).
    GameRMSProfile& GetProfile(int32_t index);
    // Null unless loaded and a profile is current.
    GameRMSProfile* GetCurrentProfile();
    bool ProfileExists(const std::string& name, bool caseSensitive);
    bool ProfileExistsW(const std::u16string& name, bool caseSensitive);
    int32_t GetProfileCount() const { return data_->header.profileCount; }
    int32_t GetCurrentProfileIndex() const { return data_->header.currentProfile; }

    // ---- Settings ----------------------------------------------------------------------
    bool IsFullscreen();
    void SetFullscreen(bool on);
    bool GetSystemCursor() const { return (data_->header.flags & kFlagSystemCursor) != 0; }
    void SetSystemCursor(bool on) { SetHeaderFlag(kFlagSystemCursor, on); }
    bool GetHints() const { return (data_->header.flags & kFlagHints) != 0; }
    void SetHints(bool on) { SetHeaderFlag(kFlagHints, on); }
    bool GetNotifications() const { return (data_->header.flags & kFlagNotifications) != 0; }
    void SetNotifications(bool on) { SetHeaderFlag(kFlagNotifications, on); }
    bool GetBorderless() const { return (data_->header.flags & kFlagBorderless) != 0; }
    void SetBorderless(bool on) { SetHeaderFlag(kFlagBorderless, on); }
    const char* GetLanguage() const { return data_->header.language; }
    void SetLanguage(const std::string& name);
    // The volumes and reserved words are read and written here by their owners.
    GameRMSHeader& GetHeader() { return data_->header; }

    // ---- Data owners -------------------------------------------------------------------
    // The first owner with the id; else, with create, a new one from the registry.
    GameRMSChunk* FindChunk(uint32_t id, bool create);
    const std::vector<GameRMSChunk*>& GetChunks() const { return chunks_; }

    // ---- The file ----------------------------------------------------------------------
    enum class ImageResult { kOk, kUnreadable, kBadChecksum, kRefused };

    // Resets the store, then unpacks a container, verifies the checksum and reads the data.
    ImageResult LoadImage(std::vector<uint8_t>& image);
    // The file image Save writes: serialised, stamped and, when asked for, compressed.
    bool BuildImage(std::vector<uint8_t>& out);
    // Resets the header, all seven records and the owners.
    void Reset();
    bool RecoverFromBackup();

    const std::string& GetSaveFolder() const { return saveFolder_; }
    const std::string& GetSavePath() const { return savePath_; }
    void SetSavePath(const std::string& saveFolder, const std::string& saveFileName);
    // Folder + lower-cased file name without its extension + ext (".tmp", ".old", ".crc").
    std::string GetSideFileName(const char* ext) const;

    bool IsLoaded() const { return loaded_; }
    bool IsRestoredFromBackup() const { return restoredFromBackup_; }
    bool HasLoadFailed() const { return loadFailed_; }
    bool IsFixedLayoutOnDisk() const { return fixedLayoutOnDisk_; }

    // Empty (the default) switches debug profiles by name off.
    void SetDebugAccessText(const std::string& text) { debugAccessText_ = text; }
    const std::string& GetDebugAccessText() const { return debugAccessText_; }
    void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
    // Not owned; null selects the real file system.
    void SetFileOps(GameRMSFileOps* ops) { fileOps_ = ops ? ops : &GameRMSFileOps::Disk(); }

    // The checksum of an image with its checksum word (at offset) taken as 0.
    static uint32_t ComputeChecksum(const uint8_t* image, uint32_t size, uint32_t offset);

protected:
    // Answers the keyword stores' questions about profiles.
    class KeywordSource : public Keywords::ProfileSource {
    public:
        explicit KeywordSource(GameRMS& store) : store_(store) {}
        int32_t GetCurrentProfileIndex() const override;
        bool KeepsKeywordsPerProfile() const override;
        bool ReadsOldKeywordLayout() const override;

    private:
        GameRMS& store_;
    };

    struct Data {
        GameRMSHeader header;
        GameRMSProfile profiles[kMaxProfiles];
    };

    void SetHeaderFlag(uint32_t flag, bool on);
    void ResetProfileRecord(GameRMSProfile& profile);
    bool Serialise(util::MemoryFile& image);
    bool WriteContainer(util::AbstractFile& file, int32_t profile);
    bool ReadContainer(vfs::FileData& stream, int32_t profile);
    bool ReadData(vfs::FileData& stream);
    bool ReadProfile(vfs::FileData& stream, uint32_t recordSize, int32_t index);
    bool Unpack(std::vector<uint8_t>& image);
    bool VerifyChecksum(const std::vector<uint8_t>& image);
    bool WriteVerified(const std::string& path, const std::vector<uint8_t>& bytes);
    bool KeepDamagedFile();
    void StartFresh();
    void LoadFromDisk();

    std::unique_ptr<Data> data_;
    std::string saveFolder_;
    std::string savePath_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool restoredFromBackup_ = false;
    bool loadFailed_ = false;
    std::vector<GameRMSChunk*> chunks_;
    bool fixedLayoutOnDisk_ = true;

    // The file at the save path is one this store read successfully or wrote itself; only
    // such a file may become the rolling backup.
    bool saveOnDiskGood_ = false;
    std::string debugAccessText_;
    MessageSink messageSink_;
    GameRMSFileOps* fileOps_;
    KeywordSource keywordSource_;
};

namespace util {

// Compresses the memory file's contents with zlib at level 9 into out; gives the compressed
// size and the num::HashBytes of the compressed bytes.
bool CompressBuffer(MemoryFile& file, std::vector<uint8_t>& out, uint32_t& compressedSize, uint32_t& hash);

} // namespace util
