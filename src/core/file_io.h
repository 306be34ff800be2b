// The file interface: files on disk, files in memory, whole files read through the VFS,
// and the path helpers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace util {

enum FileFlags : uint32_t {
    FILE_READ = 0x001,
    FILE_WRITE = 0x002,
    FILE_BINARY = 0x004,
    FILE_TEXT = 0x008,
    FILE_MEMORY = 0x010,
    FILE_APPEND = 0x100,
    FILE_UPDATE = 0x400,
    // With FILE_WRITE: the bytes go to a new file beside the target, which replaces the target
    // only when the close finds every byte written and on disk. Until then, and after any
    // failure, the old file stays as it was. A device is written in place.
    FILE_REPLACE_SAFELY = 0x800,
    // With FILE_WRITE or FILE_APPEND: only a regular file, and a link at the path is refused,
    // not followed (the game's own files: the log, the save).
    FILE_NO_FOLLOW = 0x1000,
};

class AbstractFile {
public:
    virtual ~AbstractFile() = default;
    virtual bool Open(const std::string& name, uint32_t flags);
    virtual void Close() = 0;
    virtual uint32_t GetSize() = 0;
    virtual uint32_t Tell() = 0;
    virtual bool Write(const void* bytes, uint32_t length) = 0;
    virtual bool WriteString(const std::string& text) = 0;
    virtual bool WriteText(const char* text);
    virtual bool Read(void* destination, uint32_t length) = 0;
    virtual bool Flush();
    virtual void SetPos(uint32_t position) = 0;

    const std::string& GetName() const { return name_; }
    uint32_t GetFlags() const { return flags_; }
    bool IsOpen() const { return open_; }

protected:
    std::string name_;
    uint32_t flags_ = 0;
    bool open_ = false;
};

// A file on disk behind a buffered standard stream. No open waits: reading takes only regular
// files, writing refuses a FIFO or socket (and with FILE_NO_FOLLOW a device or link too), each
// with a log line.
class FileIO : public AbstractFile {
public:
    FileIO() = default;
    ~FileIO() override;
    FileIO(const FileIO&) = delete;
    FileIO& operator=(const FileIO&) = delete;

    bool Open(const std::string& name, uint32_t flags) override;
    void Close() override;
    // Close, reporting whether every buffered byte reached the file. A FILE_REPLACE_SAFELY
    // file is synced and renamed over its target here, or removed when anything failed.
    bool CloseChecked();
    // Closes a FILE_REPLACE_SAFELY file without replacing the target (its bytes are dropped).
    // Any other file is just closed.
    void Discard();
    uint32_t GetSize() override;
    uint32_t Tell() override;
    bool Write(const void* bytes, uint32_t length) override;
    bool WriteString(const std::string& text) override;
    bool Read(void* destination, uint32_t length) override;
    // Reads length bytes at offset with one positioned read, leaving the stream's position
    // alone. Sees what is in the file, not bytes still buffered for writing. False when the
    // file ends first.
    bool ReadAt(uint64_t offset, void* destination, uint32_t length);
    bool Flush() override;
    void SetPos(uint32_t position) override;
    // Flush the stream and ask the system to put the bytes on disk.
    bool Sync();

private:
    bool FinishReplace(bool ok);

    std::FILE* stream_ = nullptr;
    bool writeFailed_ = false;
    // FILE_REPLACE_SAFELY: the file being written, and the file it is to replace (name_, or
    // the file a link at name_ leads to).
    std::string temporary_;
    std::string replaced_;
};

// A growable byte buffer: the target of serialisation and compression.
class MemoryFile : public AbstractFile {
public:
    MemoryFile() = default;
    ~MemoryFile() override;
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool Open(const std::string& name = {}, uint32_t flags = 0) override;
    void Close() override;
    uint32_t GetSize() override { return end_; }
    uint32_t Tell() override { return position_; }
    bool Write(const void* bytes, uint32_t length) override;
    bool WriteString(const std::string& text) override;
    bool WriteText(const char* text) override;
    bool Read(void* destination, uint32_t length) override;
    bool Flush() override { return true; }
    void SetPos(uint32_t position) override;
    virtual bool WriteZeros(uint32_t length);

    void Resize(uint32_t newCapacity);
    void UpdateEnd();
    bool FromFile(AbstractFile& source);

    uint32_t GetCapacity() const { return capacity_; }
    const uint8_t* GetBuffer() const { return buffer_; }
    uint8_t* GetBuffer() { return buffer_; }

private:
    uint32_t position_ = 0;
    uint32_t end_ = 0;
    uint32_t capacity_ = 0;
    uint8_t* buffer_ = nullptr;
};

} // namespace util

namespace vfs {

// A whole file in memory, and the stream over it.
struct FileData {
    std::string name;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    uint32_t position = 0;
    bool owned = true;
    // Keeps borrowed bytes alive when their holder may go away first (archive cache).
    std::shared_ptr<const void> keeper;

    FileData() = default;
    ~FileData() { Free(); }
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    // Takes a copy of the bytes (owned).
    void Assign(const void* bytes, uint32_t length);
    // Points at bytes that someone else keeps alive (not owned).
    void Borrow(const uint8_t* bytes, uint32_t length);
    bool Read(void* destination, uint32_t n);
    uint32_t Remaining() const { return size - position; }
    void Free();
    void Release();
};

// The most bytes a data file may hold when it is read whole (a packed entry, or a loose file
// through the file system), by what its kind can use: pictures up to the decoders' pixel
// limit (64 Mpixels of 4 bytes, with mipmaps, and room for headers); sounds and videos are
// streamed from loose files, and whole only when packed; scripts, tables and every other kind
// are far smaller in real data. A larger file is refused with a log line, before anything is
// allocated for it.
constexpr uint64_t kMaxPictureFileSize = (64ull << 20) * 4 * 4 / 3 + (1ull << 20);
constexpr uint64_t kMaxStreamedFileSize = 256ull << 20;
constexpr uint64_t kMaxOtherFileSize = 64ull << 20;
uint64_t MaxWholeFileSize(const std::string& name);

} // namespace vfs

namespace util {

// open(2) that takes only a regular file: it never waits (O_NONBLOCK, cleared once the file is
// known to be regular), and a FIFO, device or socket is closed again and fails with EINVAL.
// Add O_NOFOLLOW to refuse a link as well. -1 on failure, errno set.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0666);
// The same behind a standard stream of the given fopen mode.
std::FILE* OpenRegularStream(const std::string& path, int flags, const char* mode, unsigned permissions = 0666);

bool RenameFile(const std::string& from, const std::string& to);
// Renames, then syncs the target's folder so that the new name survives a crash as well.
bool RenameFileDurably(const std::string& from, const std::string& to);
// Writes a whole file through FILE_REPLACE_SAFELY: the old file stays whole unless every byte
// of the new one is on disk.
bool WriteFileSafely(const std::string& path, const void* bytes, size_t length);
bool DeleteFile(const std::string& path);
// The source must be a regular file.
bool CopyFile(const std::string& from, const std::string& to);
bool CreateDirectory(const std::string& path);
// A regular file (links followed); folders, FIFOs, devices and sockets are not files.
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
// A regular file that can be opened for reading.
bool FileExists(const std::string& path);
bool MakePath(const std::string& path, const void* bytes = nullptr, uint32_t length = 0);
void EnsureTrailingSlash(std::string& path);

std::string GetFileName(const std::string& path);
std::string GetBaseName(const std::string& path);
std::string GetFolder(const std::string& path);
std::string GetExtensionLower(const std::string& path);
std::string StripExtensionLower(const std::string& path);
std::string GetLastFolderAndName(const std::string& path);

// Reads a whole regular file from disk; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

} // namespace util
