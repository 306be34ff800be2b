#include "core/file_io.h"

#include "core/log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <mutex>
#include <set>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util {

namespace {

// The open does not wait: a FIFO without a peer would block a plain open for good. A FIFO or
// socket is refused; a device only when devices are not allowed.
int OpenChecked(const std::string& path, int flags, unsigned mode, bool allowDevices)
{
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
    if (fd < 0) return -1;
    struct stat st{};
    const bool accepted = ::fstat(fd, &st) == 0 &&
                          (S_ISREG(st.st_mode) || (allowDevices && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))));
    if (!accepted) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads and writes go on as usual: they wait as a plain open's would.
    const int now = ::fcntl(fd, F_GETFL);
    if (now != -1) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

} // namespace

int OpenRegularFile(const std::string& path, int flags, unsigned mode)
{
    return OpenChecked(path, flags, mode, false);
}

std::FILE* OpenRegularStream(const std::string& path, int flags, const char* mode, unsigned permissions)
{
    const int fd = OpenRegularFile(path, flags, permissions);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (!stream) ::close(fd);
    return stream;
}

namespace {

int OpenRegular(const std::string& path, bool update)
{
    return OpenRegularFile(path, update ? O_RDWR : O_RDONLY);
}

// A FIFO, device or socket: something that exists and is neither a file nor a folder.
bool IsSpecialFile(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Where a replacement goes: the path itself, or for a link the file it leads to (replacing
// the link would cut it). Empty when the path is there but no regular file (a device or FIFO):
// such a target goes to the plain open, which refuses it.
std::string ReplacementTarget(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return path;
    if (S_ISREG(st.st_mode)) return path;
    if (!S_ISLNK(st.st_mode)) return std::string();
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string resolved(real);
    std::free(real);
    return IsFile(resolved) ? resolved : std::string();
}

// The temporaries this process has open right now: any other of its own name is left over
// from an earlier process that had the same id.
std::mutex g_liveTemporariesLock;
std::set<std::string> g_liveTemporaries;

void ForgetTemporary(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_liveTemporariesLock);
    g_liveTemporaries.erase(name);
}

// The process id in "<target>.tmp-<pid>-<n>", or 0 when name is no temporary of target.
pid_t TemporaryOwner(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* p = name.c_str() + prefix.size();
    long pid = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9' && pid < 1000000000L) pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '-' || pid <= 0) return 0;
    ++p;
    if (*p < '0' || *p > '9') return 0;
    while (*p >= '0' && *p <= '9') ++p;
    return *p == '\0' ? static_cast<pid_t>(pid) : 0;
}

// A writer killed between creating its temporary and renaming it leaves the temporary behind.
// Such leftovers of target are removed here: those of processes that are gone, and those of
// this process's id that it is not writing now. A live process's temporary is never touched.
void RemoveStaleTemporaries(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const pid_t self = ::getpid();
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t owner = TemporaryOwner(name, prefix);
        if (owner == 0) continue;
        const std::string path = (slash == std::string::npos ? std::string() : folder) + name;
        if (owner == self) {
            std::lock_guard<std::mutex> lock(g_liveTemporariesLock);
            if (g_liveTemporaries.count(path) != 0) continue;
        } else if (::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        stale.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : stale) {
        struct stat st{};
        // Only plain files: a folder or link of that name is nobody's leftover of ours.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) LOG_MSG(MSG_WARNING) << "Removed the stale temporary " << path;
    }
}

// Creates the file that will replace target, in the same folder (a rename never crosses file
// systems) under a name no other writer uses. It takes the mode bits of the file it replaces.
std::FILE* OpenReplacement(const std::string& target, const char* mode, std::string& temporary)
{
    static std::atomic<uint32_t> sequence{0};
    RemoveStaleTemporaries(target);
    struct stat old{};
    const bool replaces = ::stat(target.c_str(), &old) == 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name =
            target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        if (replaces) ::fchmod(fd, old.st_mode & 07777);
        std::FILE* stream = ::fdopen(fd, mode);
        if (!stream) {
            ::close(fd);
            ::unlink(name.c_str());
            return nullptr;
        }
        temporary = name;
        {
            std::lock_guard<std::mutex> lock(g_liveTemporariesLock);
            g_liveTemporaries.insert(name);
        }
        return stream;
    }
    return nullptr;
}

} // namespace

// ---- AbstractFile ---------------------------------------------------------------------

bool AbstractFile::Open(const std::string& name, uint32_t flags)
{
    name_ = name;
    flags_ = flags;
    return true;
}

bool AbstractFile::WriteText(const char* text)
{
    return WriteString(text ? std::string(text) : std::string());
}

bool AbstractFile::Flush()
{
    return true;
}

// ---- FileIO ---------------------------------------------------------------------------

FileIO::~FileIO()
{
    Close();
}

bool FileIO::Open(const std::string& name, uint32_t flags)
{
    if (stream_) Close();
    AbstractFile::Open(name, flags);
    std::string mode;
    if (flags & FILE_UPDATE) mode = "r+";
    else if (flags & FILE_APPEND) mode = "a";
    else if (flags & FILE_WRITE) mode = "w";
    else mode = "r";
    if (flags & FILE_BINARY) mode += "b";
    const bool reads = (flags & FILE_UPDATE) || !(flags & (FILE_APPEND | FILE_WRITE));
    if (reads) {
        stream_ = OpenRegularStream(name, (flags & FILE_UPDATE) ? O_RDWR : O_RDONLY, mode.c_str());
        if (!stream_ && IsSpecialFile(name)) {
            LOG_MSG(MSG_ERROR) << "Refused to read " << name << ": not a regular file";
        }
    } else {
        const bool replace = (flags & FILE_REPLACE_SAFELY) && !(flags & FILE_APPEND);
        replaced_ = replace ? ReplacementTarget(name) : std::string();
        if (!replaced_.empty()) stream_ = OpenReplacement(replaced_, mode.c_str(), temporary_);
        else {
            // Never waits on a FIFO. An own file is a regular file and no link; any other target
            // may be a device, written in place.
            const bool own = (flags & FILE_NO_FOLLOW) != 0;
            const int how = O_WRONLY | O_CREAT | ((flags & FILE_APPEND) ? O_APPEND : O_TRUNC) | (own ? O_NOFOLLOW : 0);
            const int fd = OpenChecked(name, how, 0666, !own);
            stream_ = fd < 0 ? nullptr : ::fdopen(fd, mode.c_str());
            if (fd >= 0 && !stream_) ::close(fd);
            const int error = errno;
            if (!stream_ && (error == ELOOP || IsSpecialFile(name))) {
                LOG_MSG(MSG_ERROR) << "Refused to write " << name << ": not a regular file";
            }
        }
    }
    open_ = stream_ != nullptr;
    writeFailed_ = false;
    return open_;
}

void FileIO::Close()
{
    CloseChecked();
}

bool FileIO::CloseChecked()
{
    if (!stream_) return true;
    // A failed earlier write or a failed final flush means the file is not what was written.
    bool ok = !writeFailed_ && std::fflush(stream_) == 0;
    // A replacement must be on disk before its name is: else a crash can leave an empty file.
    if (ok && !temporary_.empty() && ::fsync(::fileno(stream_)) != 0) ok = false;
    if (std::fclose(stream_) != 0) ok = false;
    // The stream is gone either way: fclose releases it even when it reports an error.
    stream_ = nullptr;
    open_ = false;
    if (!temporary_.empty()) {
        if (!FinishReplace(ok)) {
            LOG_MSG(MSG_ERROR) << "Failed to write " << name_ << "; the file on disk is kept as it was";
            return false;
        }
        return true;
    }
    if (!ok) {
        LOG_MSG(MSG_ERROR) << "Failed to close stream: " << name_;
    }
    return ok;
}

bool FileIO::FinishReplace(bool ok)
{
    std::string temporary;
    temporary.swap(temporary_);
    const bool replaced = ok && RenameFileDurably(temporary, replaced_);
    if (!replaced) ::unlink(temporary.c_str());
    ForgetTemporary(temporary);
    return replaced;
}

void FileIO::Discard()
{
    if (temporary_.empty()) {
        Close();
        return;
    }
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    open_ = false;
    FinishReplace(false);
}

uint32_t FileIO::GetSize()
{
    if (!stream_) return 0;
    long here = std::ftell(stream_);
    if (std::fseek(stream_, 0, SEEK_END) != 0) return 0;
    long size = std::ftell(stream_);
    std::fseek(stream_, here, SEEK_SET);
    if (size < 0) return 0;
    return static_cast<uint32_t>(std::min<long>(size, UINT32_MAX));
}

uint32_t FileIO::Tell()
{
    if (!stream_) return 0;
    long p = std::ftell(stream_);
    return p < 0 ? 0 : static_cast<uint32_t>(p);
}

bool FileIO::Write(const void* bytes, uint32_t length)
{
    if (!stream_) return false;
    if (length == 0) return true;
    if (std::fwrite(bytes, length, 1, stream_) != 1) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

bool FileIO::WriteString(const std::string& text)
{
    if (!stream_) return false;
    if (flags_ & FILE_TEXT) {
        // Written as "%s" would: up to the first NUL, without a terminator.
        size_t n = std::strlen(text.c_str());
        if (n == 0) return true;
        if (std::fwrite(text.c_str(), n, 1, stream_) != 1) {
            writeFailed_ = true;
            return false;
        }
        return true;
    }
    return Write(text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

bool FileIO::Read(void* destination, uint32_t length)
{
    if (!stream_) return false;
    if (length == 0) return true;
    return std::fread(destination, length, 1, stream_) == 1;
}

bool FileIO::ReadAt(uint64_t offset, void* destination, uint32_t length)
{
    if (!stream_) return false;
    const int fd = ::fileno(stream_);
    auto* out = static_cast<uint8_t*>(destination);
    while (length > 0) {
        const ssize_t n = ::pread(fd, out, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<uint32_t>(n);
    }
    return true;
}

bool FileIO::Flush()
{
    if (!stream_) return true;
    if (std::fflush(stream_) != 0) {
        writeFailed_ = true;
        return false;
    }
    return !writeFailed_;
}

bool FileIO::Sync()
{
    if (!stream_) return false;
    if (!Flush()) return false;
    return ::fsync(fileno(stream_)) == 0;
}

void FileIO::SetPos(uint32_t position)
{
    if (!stream_) return;
    if (std::fseek(stream_, static_cast<long>(position), SEEK_SET) != 0) {
        LOG_MSG(MSG_ERROR) << "FileIO::SetPos failed for the file: " << name_ << " pos: " << position;
    }
}

// ---- MemoryFile -----------------------------------------------------------------------

MemoryFile::~MemoryFile()
{
    delete[] buffer_;
}

bool MemoryFile::Open(const std::string&, uint32_t)
{
    position_ = 0;
    Close();
    name_ = "memory";
    flags_ = FILE_MEMORY;
    end_ = 0;
    Resize(65536);
    open_ = true;
    return true;
}

void MemoryFile::Close()
{
    delete[] buffer_;
    buffer_ = nullptr;
    capacity_ = 0;
    position_ = 0;
    end_ = 0;
    open_ = false;
}

void MemoryFile::UpdateEnd()
{
    if (position_ > end_) end_ = std::min(position_, capacity_);
}

void MemoryFile::Resize(uint32_t newCapacity)
{
    uint8_t* fresh = new uint8_t[newCapacity]();
    if (buffer_) {
        std::memcpy(fresh, buffer_, std::min(newCapacity, capacity_));
        delete[] buffer_;
    }
    buffer_ = fresh;
    capacity_ = newCapacity;
    if (capacity_ > 0 && position_ >= capacity_) position_ = capacity_ - 1;
    if (end_ > capacity_) end_ = capacity_;
    UpdateEnd();
}

bool MemoryFile::Write(const void* bytes, uint32_t length)
{
    if (!open_ || !buffer_) return false;
    if (static_cast<uint64_t>(position_) + length >= capacity_) {
        uint64_t grown = (static_cast<uint64_t>(capacity_) + length) * 3 / 2;
        if (grown > UINT32_MAX) return false;
        Resize(static_cast<uint32_t>(grown));
    }
    if (length) std::memcpy(buffer_ + position_, bytes, length);
    position_ += length;
    UpdateEnd();
    return true;
}

bool MemoryFile::WriteString(const std::string& text)
{
    return Write(text.data(), static_cast<uint32_t>(text.size()));
}

bool MemoryFile::WriteText(const char* text)
{
    if (!text) return open_ && buffer_;
    return Write(text, static_cast<uint32_t>(std::strlen(text)));
}

bool MemoryFile::WriteZeros(uint32_t length)
{
    if (!open_ || !buffer_) return false;
    if (static_cast<uint64_t>(position_) + length >= capacity_) {
        uint64_t grown = (static_cast<uint64_t>(capacity_) + length) * 3 / 2;
        if (grown > UINT32_MAX) return false;
        Resize(static_cast<uint32_t>(grown));
    }
    std::memset(buffer_ + position_, 0, length);
    position_ += length;
    UpdateEnd();
    return true;
}

bool MemoryFile::Read(void* destination, uint32_t length)
{
    // Reading past what was written fails: the zeros beyond it were never data.
    if (!buffer_ || static_cast<uint64_t>(position_) + length > end_) return false;
    if (length) std::memcpy(destination, buffer_ + position_, length);
    position_ += length;
    return true;
}

void MemoryFile::SetPos(uint32_t position)
{
    if (capacity_ == 0) return;
    if (position >= capacity_) position = capacity_ - 1;
    position_ = position;
    UpdateEnd();
}

bool MemoryFile::FromFile(AbstractFile& source)
{
    uint32_t size = source.GetSize();
    delete[] buffer_;
    buffer_ = new uint8_t[size ? size : 1]();
    capacity_ = size;
    end_ = size;
    position_ = 0;
    if (!source.Read(buffer_, size)) {
        LOG_MSG(MSG_ERROR) << "Unable to cache data!";
        delete[] buffer_;
        buffer_ = nullptr;
        capacity_ = end_ = 0;
        return false;
    }
    open_ = true;
    name_ = "memory";
    flags_ = FILE_MEMORY;
    return true;
}

// ---- helpers --------------------------------------------------------------------------

bool RenameFile(const std::string& from, const std::string& to)
{
    // rename(2) replaces the target atomically.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RenameFileDurably(const std::string& from, const std::string& to)
{
    if (!RenameFile(from, to)) return false;
    const size_t slash = to.find_last_of('/');
    std::string folder = ".";
    if (slash == 0) folder = "/";
    else if (slash != std::string::npos) folder = to.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The rename is done; a folder that cannot be synced only weakens the crash guarantee.
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool WriteFileSafely(const std::string& path, const void* bytes, size_t length)
{
    FileIO file;
    if (!file.Open(path, FILE_WRITE | FILE_BINARY | FILE_REPLACE_SAFELY)) {
        LOG_MSG(MSG_ERROR) << "Unable to open " << path << " for writing";
        return false;
    }
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const auto step = static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX));
        if (!file.Write(at, step)) break;
        at += step;
        length -= step;
    }
    // A failed write is reported by the close, which then keeps the old file.
    return file.CloseChecked();
}

bool DeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    std::FILE* in = OpenRegularStream(from, O_RDONLY, "rb");
    if (!in) return false;
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        std::fclose(in);
        return false;
    }
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), in)) > 0) {
        if (std::fwrite(block, 1, n, out) != n) {
            ok = false;
            break;
        }
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

bool CreateDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    return errno == EEXIST && IsDirectory(path);
}

bool IsDirectory(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    // Only regular files: a FIFO, device or socket would hang or feed a reader endlessly.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileExists(const std::string& path)
{
    const int fd = OpenRegular(path, false);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool MakePath(const std::string& path, const void* bytes, uint32_t length)
{
    if (path.empty() || path.size() > 259) return false;
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    // Create every folder along the way; the last component is a file when bytes are given.
    size_t lastSep = p.rfind('/');
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] != '/') continue;
        if (bytes && i > lastSep) break;
        std::string folder = p.substr(0, i);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST && errno != EACCES) return false;
    }
    if (bytes) {
        std::FILE* f = OpenRegularStream(p, O_WRONLY | O_CREAT | O_TRUNC, "wb");
        if (!f) return false;
        bool ok = length == 0 || std::fwrite(bytes, length, 1, f) == 1;
        if (std::fclose(f) != 0) ok = false;
        return ok;
    }
    return CreateDirectory(p);
}

void EnsureTrailingSlash(std::string& path)
{
    if (path.empty()) return;
    if (path.back() == '\\') path.back() = '/';
    else if (path.back() != '/') path += '/';
}

namespace {
size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}
std::string Lower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}
} // namespace

std::string GetFileName(const std::string& path)
{
    size_t s = LastSeparator(path);
    return s == std::string::npos ? path : path.substr(s + 1);
}

std::string GetBaseName(const std::string& path)
{
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetFolder(const std::string& path)
{
    size_t s = LastSeparator(path);
    return s == std::string::npos ? std::string("./") : path.substr(0, s);
}

std::string GetExtensionLower(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(path.substr(dot + 1));
}

std::string StripExtensionLower(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(path.substr(0, dot));
}

std::string GetLastFolderAndName(const std::string& path)
{
    std::string name = GetFileName(path);
    size_t s = LastSeparator(path);
    if (s == std::string::npos) return "/" + name;
    std::string folderPath = path.substr(0, s);
    size_t s2 = LastSeparator(folderPath);
    std::string folder = s2 == std::string::npos ? folderPath : folderPath.substr(s2 + 1);
    return folder + "/" + name;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    std::FILE* f = OpenRegularStream(path, false, "rb");
    if (!f) return false;
    bool ok = true;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), f)) > 0) out.insert(out.end(), block, block + n);
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

} // namespace util

namespace vfs {

void FileData::Assign(const void* bytes, uint32_t length)
{
    Free();
    data = new uint8_t[length ? length : 1];
    if (length) std::memcpy(data, bytes, length);
    size = length;
    position = 0;
    owned = true;
}

void FileData::Borrow(const uint8_t* bytes, uint32_t length)
{
    Free();
    data = const_cast<uint8_t*>(bytes);
    size = length;
    position = 0;
    owned = false;
}

bool FileData::Read(void* destination, uint32_t n)
{
    if (static_cast<uint64_t>(position) + n > size) {
        position = size;
        return false;
    }
    if (n) std::memcpy(destination, data + position, n);
    position += n;
    return true;
}

void FileData::Free()
{
    if (owned) delete[] data;
    data = nullptr;
    keeper.reset();
    size = 0;
    position = 0;
}

void FileData::Release()
{
    if (owned) delete[] data;
    data = nullptr;
    keeper.reset();
    size = 0;
    name.clear();
}

uint64_t MaxWholeFileSize(const std::string& name)
{
    const std::string extension = util::GetExtensionLower(name);
    for (const char* picture : {"png", "jpg", "jpeg", "tga", "bmp", "dds"}) {
        if (extension == picture) return kMaxPictureFileSize;
    }
    for (const char* streamed : {"ogg", "ogv", "wav", "mp3", "flac", "mod", "xm", "it", "s3m", "mptm"}) {
        if (extension == streamed) return kMaxStreamedFileSize;
    }
    return kMaxOtherFileSize;
}

} // namespace vfs
