/*
 * Keeps downloaded content packs mounted and up to date, and builds the redirect links that panels
 * open. MountExistingPaks runs the manifest, mounts the packs that pass their checks and puts a
 * request for each of the rest in pending_. SetDownloadBase moves those to queued_, Update starts
 * them into active_, and FinishDownload ends them in finished_ or back in pending_; a request is
 * owned by one of these lists at a time. WebRequestManager drives the transfers from inside its
 * own Update, so the callbacks run on the caller's thread and the lists need no lock. The save
 * folder has to be set before the manifest is read, because the folder path is kept once entries
 * exist.
 */
#include "core/web_autopatcher.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/file_io.h"
#include "core/log.h"
#include "core/named_set.h"
#include "core/scripthelper.h"
#include "core/str_man.h"
#include "core/vfs.h"

namespace web {

namespace {

// Packs are hashed block by block, so checking one near the 1 GiB limit needs only this much
// memory.
constexpr uint32_t kPatchReadBlock = 32768;

// The length test comes first because text.size() - n would wrap for a text shorter than the
// suffix.
bool PatchEndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// "https://", any case, followed by something: packs are code, so never over plain http.
bool PatchIsHttpsUrl(const std::string& url)
{
    auto starts = [&](const char* scheme) {
        const size_t n = std::strlen(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i) {
            char c = url[i];
            // Only the URL's side is folded, so the scheme must be passed in lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i]) return false;
        }
        return true;
    };
    if (!starts("https://")) return false;
    for (const char c : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

// An integer in [low, high] stored in a Lua number; false for fractions, NaN and the rest.
bool PatchWholeNumber(double value, double low, double high, uint32_t& out)
{
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused. It also has to precede the cast, since converting an out-of-range double to
    // uint32_t is undefined. For example 1.5 fails because its floor is 1; out is left alone on
    // failure.
    if (!(value >= low && value <= high) || std::floor(value) != value) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// True from the end of WebRequestManager's constructor to the start of its destructor. CancelAll
// reads it because the autopatcher may be destroyed after the manager at exit, and because
// cancelling should not create a manager that was never used.
bool g_patchManagerAlive = false;

} // namespace

// ---- WebAutopatcher --------------------------------------------------------------------------

WebAutopatcher& WebAutopatcher::GetInstance()
{
    static WebAutopatcher instance;
    return instance;
}

void WebAutopatcher::ResetForTests(const std::string& folder)
{
    WebAutopatcher& patcher = GetInstance();
    // Cancelling comes first: it still needs the old download folder to delete temporary files, it
    // drops the callbacks that point at the requests freed below, and it fills pending_, which is
    // therefore cleared later.
    patcher.CancelAll();
    patcher.entries_.clear();
    patcher.queued_.clear();
    patcher.active_.clear();
    patcher.finished_.clear();
    patcher.pending_.clear();
    patcher.counter_ = 0;
    patcher.downloadBase_.clear();
    patcher.reloadHook_ = nullptr;
    patcher.saveFolder_.clear();
    patcher.downloadFolder_ = folder;
    if (!folder.empty()) util::CreateDirectory(folder);
}

WebAutopatcher::WebAutopatcher() = default;

WebAutopatcher::~WebAutopatcher()
{
    // Running transfers hold callbacks that capture this object, so they must be released before
    // its members go.
    CancelAll();
}

// Dropping the cached path makes GetDownloadFolder build it again from the new save folder. Once
// entries exist the new value is stored, but the old download path stays in use.
void WebAutopatcher::SetSaveFolder(const std::string& saveFolder)
{
    saveFolder_ = saveFolder;
    // Entries found in one folder stay with it.
    if (entries_.empty()) downloadFolder_.clear();
}

// Builds the path on first use and caches it. The result carries no trailing slash, so users add
// "/" themselves; the reference is to the member and follows later changes to it.
const std::string& WebAutopatcher::GetDownloadFolder()
{
    if (downloadFolder_.empty()) {
        std::string base = saveFolder_.empty() ? std::string("./") : saveFolder_;
        util::EnsureTrailingSlash(base);
        // Made when the first download starts: a game that never downloads leaves no folder.
        downloadFolder_ = base + "download";
    }
    return downloadFolder_;
}

// Allowing neither slashes nor upper case means a name cannot carry a path and has just one
// spelling. ".pak.tmp" is accepted as well because temporary downloads pass through
// ResolvePackPath under that name.
bool WebAutopatcher::IsPlainPackName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxFileNameLength || name[0] == '.') return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (!plain) return false;
    }
    // Two dots in a row are refused anywhere, so "a..pak" fails although its ending is right.
    if (name.find("..") != std::string::npos) return false;
    // A name that is only the extension (".pak") already failed on its leading dot.
    return PatchEndsWith(name, ".pak") || PatchEndsWith(name, ".pak.tmp");
}

bool WebAutopatcher::DownloadFolderIsPlain()
{
    // A linked folder would let the patcher write and delete packs elsewhere.
    struct stat info {};
    const std::string& folder = GetDownloadFolder();
    // lstat looks at a link itself, not at its target, so a link to a real folder is still
    // refused. A folder that does not exist counts as plain, because StartQueued only creates it
    // when a download starts.
    if (lstat(folder.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return true;
    LOG_MSG(MSG_ERROR) << "Download folder refused (not a real folder): " << folder;
    return false;
}

// ResolvePackPath also accepts a path where nothing exists, hence the second lstat: a missing pack
// is simply left at that.
void WebAutopatcher::DeletePack(const std::string& name)
{
    std::string path;
    struct stat info {};
    if (ResolvePackPath(name, path) && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) util::DeleteFile(path);
}

// Reading, writing, installing and deleting packs all get their path here. A file that does not
// exist yet is a success, since a download needs its path before the file is made. Use path only
// after a true result: it is already filled in when a non-regular file is refused.
bool WebAutopatcher::ResolvePackPath(const std::string& name, std::string& path)
{
    if (!DownloadFolderIsPlain()) return false;
    if (!IsPlainPackName(name)) {
        LOG_MSG(MSG_ERROR) << "Pack name refused (not a plain .pak name in the download folder): " << name;
        return false;
    }
    path = GetDownloadFolder() + "/" + name;
    // A plain name can only leave the folder through a link; such an entry is not touched.
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        LOG_MSG(MSG_ERROR) << "Pack refused (not a regular file in the download folder): " << path;
        return false;
    }
    return true;
}

bool WebAutopatcher::ReadManifest()
{
    if (!DownloadFolderIsPlain()) return false;
    const std::string path = GetDownloadFolder() + "/manifest.lua";
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        LOG_MSG(MSG_ERROR) << "manifest.lua refused (not a regular file): " << path;
        return false;
    }
    // The size is tested before reading so that a huge file is never loaded, and again on the
    // bytes read in case the file grew in between.
    if (info.st_size > static_cast<off_t>(kMaxManifestBytes)) {
        LOG_MSG(MSG_ERROR) << "manifest.lua refused (larger than " << kMaxManifestBytes << " bytes): " << path;
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!util::ReadWholeFile(path, bytes) || bytes.size() > kMaxManifestBytes) {
        LOG_MSG(MSG_ERROR) << "Unable to read " << path;
        return false;
    }
    vfs::FileData file;
    file.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.name = "manifest.lua";

    lua_State* L = script::ScriptHelper::NewState(false);
    if (!L) return false;
    bool ok = script::ScriptHelper::DoBlock(L, file);
    if (ok) ok = LoadManifest(L);
    // The state is destroyed whether or not the block ran. LoadManifest's Lua objects are locals
    // that are gone by now, and the entries keep only C++ copies.
    script::ScriptHelper::DestroyState(L);
    return ok;
}

// Entries are matched by key alone; the names are not compared. The pointer stays valid while
// entries are added, because entries_ holds each one through a unique_ptr.
ManifestEntry* WebAutopatcher::FindManifestEntry(const std::string& fileName)
{
    const uint32_t key = fileName.empty() ? UINT32_MAX : num::HashName(fileName, true);
    for (auto& entry : entries_) {
        if (entry->key == key) return entry.get();
    }
    return nullptr;
}

// Finds or adds, so a file listed twice shares one entry. The entry belongs to entries_, and the
// caller must not delete it.
ManifestEntry* WebAutopatcher::AddManifestEntry(const std::string& fileName)
{
    if (ManifestEntry* existing = FindManifestEntry(fileName)) return existing;
    auto entry = std::make_unique<ManifestEntry>();
    entry->key = fileName.empty() ? UINT32_MAX : num::HashName(fileName, true);
    entry->fileName = fileName;
    entries_.push_back(std::move(entry));
    return entries_.back().get();
}

// Works in two passes: the first stores each accepted row in its entry's pending, the second
// clears pending where the same pack is already installed. A pending size of 0 means that nothing
// is left to install or fetch, and the other methods rely on that.
bool WebAutopatcher::LoadManifest(lua_State* L)
{
    using script::ScriptHelper;
    const script::LuaObject manifest = ScriptHelper::GetGlobal(L, "Manifest");
    if (!manifest.IsTable()) {
        LOG_MSG(MSG_ERROR) << "Failed to load manifest.lua";
        return false;
    }
    for (int index = 1;; ++index) {
        const script::LuaObject pack = manifest.GetByIndex(index);
        // The list ends at the first nil, so rows after a hole are not read.
        if (pack.IsNil()) break;
        // Skipped rows count towards the limit too: with 256 allowed, the message comes at index
        // 257.
        if (static_cast<size_t>(index) > kMaxManifestEntries) {
            LOG_MSG(MSG_ERROR) << "manifest.lua lists more than " << kMaxManifestEntries << " packs; the rest are ignored";
            break;
        }
        if (!pack.IsTable()) continue;
        const std::string file = ScriptHelper::GetTableString(pack, "File", "");
        const double sizeValue = ScriptHelper::GetTableDouble(pack, "FileSize", 0.0);
        if (file.empty() || sizeValue == 0.0) continue;
        PackInfo wanted;
        // The lower bound of 1 keeps 0 free as the mark for "nothing pending".
        if (!PatchWholeNumber(sizeValue, 1.0, kMaxPackSize, wanted.size)) {
            LOG_MSG(MSG_ERROR) << "manifest.lua: size of " << file << " refused";
            continue;
        }
        // A missing CRC reads as 0 and is accepted here; VerifyFile then compares the pack's hash
        // with 0. The upper bound is the largest uint32_t, which a double holds exactly.
        if (!PatchWholeNumber(ScriptHelper::GetTableDouble(pack, "CRC", 0.0), 0.0, 4294967295.0, wanted.crc)) {
            LOG_MSG(MSG_ERROR) << "manifest.lua: CRC of " << file << " refused";
            continue;
        }
        if (!IsPlainPackName(file)) {
            LOG_MSG(MSG_ERROR) << "manifest.lua: pack name refused: " << file;
            continue;
        }
        // The old 32-bit hash is forged in a second; the SHA-256 is what vouches for a pack.
        wanted.hasSha256 = num::ParseSha256Hex(ScriptHelper::GetTableString(pack, "SHA256", ""), wanted.sha256);
        if (!wanted.hasSha256) {
            LOG_MSG(MSG_ERROR) << "manifest.lua: " << file << " refused (no SHA256 of 64 hex digits)";
            continue;
        }
        wanted.forceLoad = ScriptHelper::GetTableBool(pack, "ForceLoad", false);
        wanted.updateLocs = ScriptHelper::GetTableBool(pack, "UpdateLocs", false);
        // The whole record is replaced, so of two rows for one file the later one wins.
        AddManifestEntry(file)->pending = wanted;
    }
    for (auto& entry : entries_) {
        // Accepted rows have a size of at least 1, so 0 here means that no row supplied one.
        if (entry->pending.size == 0) {
            entry->unlisted = true;
        } else if (entry->pending.size == entry->installed.size && entry->pending.crc == entry->installed.crc &&
                   entry->pending.sha256 == entry->installed.sha256) {
            // The pack is already mounted with the same content, so only its flags are taken over
            // and the pending mark is cleared.
            entry->installed.forceLoad = entry->pending.forceLoad;
            entry->installed.updateLocs = entry->pending.updateLocs;
            entry->pending.size = 0;
            entry->pending.crc = 0;
        }
    }
    return true;
}

// Runs the cheap tests first: extension, presence of a SHA-256, path and exact size. Only then is
// the content read, once, feeding both hashes from the same blocks.
bool WebAutopatcher::VerifyFile(const std::string& name, const PackInfo& expected)
{
    std::string pack = name;
    // "a.pak.tmp" is judged as "a.pak", while the file opened below is still the one called name.
    if (PatchEndsWith(pack, ".tmp")) pack.resize(pack.size() - 4);
    if (util::GetExtensionLower(pack) != "pak") return false;
    if (!expected.hasSha256) {
        LOG_MSG(MSG_ERROR) << "Pack refused (no SHA-256 to check it against): " << name;
        return false;
    }
    std::string path;
    if (!ResolvePackPath(name, path)) return false;

    util::FileIO file;
    if (!file.Open(path, util::FILE_READ | util::FILE_BINARY)) return false;
    if (file.GetSize() != expected.size) return false;
    std::vector<uint8_t> block(kPatchReadBlock);
    uint32_t done = 0;
    uint32_t hash = 0;
    num::Sha256 sha;
    while (done < expected.size) {
        // The last block is cut to what remains: a pack of 70000 bytes is read as 32768, 32768 and
        // 4464.
        const uint32_t want = std::min(kPatchReadBlock, expected.size - done);
        if (!file.Read(block.data(), want)) break;
        // The flag is true for the first block only; later blocks carry on from the hash so far.
        hash = num::HashBytesContinue(block.data(), want, done == 0, hash);
        sha.Update(block.data(), want);
        done += want;
    }
    // A failed read leaves the loop early, so done falls short of the size and the pack is refused
    // here.
    if (done != expected.size || hash != expected.crc) return false;
    if (sha.Final() != expected.sha256) {
        LOG_MSG(MSG_ERROR) << "Pack refused (its SHA-256 differs from the manifest's): " << name;
        return false;
    }
    return true;
}

// Verification comes before anything is changed, so a bad download leaves the pack now in use
// mounted and its file in place.
bool WebAutopatcher::InstallFile(const std::string& name, const PackInfo& expected)
{
    std::string path;
    if (!ResolvePackPath(name, path)) return false;
    const bool temporary = util::GetExtensionLower(name) == GetTempExtension();
    // Four characters are the dot and "tmp", so "a.pak.tmp" becomes "a.pak".
    const std::string finalPath = temporary ? path.substr(0, path.size() - 4) : path;
    if (!VerifyFile(name, expected)) return false;

    vfs::VFS& files = vfs::VFS::GetInstance();
    // The old archive is unmounted before its file is deleted and replaced below.
    files.UnmountArchive(finalPath);
    if (temporary) {
        // The final name was checked with the temporary one: a plain name, so only a link
        // could lead elsewhere.
        std::string checked;
        // Only the result matters here; checked ends up equal to finalPath.
        if (!ResolvePackPath(name.substr(0, name.size() - 4), checked)) return false;
        util::DeleteFile(finalPath);
        if (!util::RenameFile(path, finalPath)) {
            LOG_MSG(MSG_ERROR) << "Unable to put " << path << " in place";
            return false;
        }
    }
    if (!files.MountArchive(finalPath, true)) return false;
    // Strings are reloaded after the mount so that the new pack's files are the ones found. The
    // hook is tested because calling an empty std::function throws.
    if (expected.updateLocs) {
        lang::StrMan::GetInstance().Reload();
        if (reloadHook_) reloadHook_();
    }
    return true;
}

// Copies what the request needs from the entry and leaves it to the caller to put it in a list.
// For "a.pak" tempPath ends in "/a.pak.tmp".
std::unique_ptr<DownloadRequest> WebAutopatcher::CreateRequest(const ManifestEntry& entry, const PackInfo& expected,
                                                               const std::string& url)
{
    auto request = std::make_unique<DownloadRequest>();
    request->key = entry.key;
    request->fileName = entry.fileName;
    request->expected = expected;
    request->tempPath = GetDownloadFolder() + "/" + entry.fileName + "." + GetTempExtension();
    request->url = url;
    ++counter_;
    return request;
}

void WebAutopatcher::MountExistingPaks()
{
    LOG_MSG(MSG_LOAD) << "Mounting existing pak files";
    // Existing entries mean the manifest was already loaded, so a second call does nothing.
    if (!entries_.empty() || !ReadManifest()) return;

    int mounted = 0;
    for (auto& entry : entries_) {
        if (entry->pending.size == 0) continue;
        if (!InstallFile(entry->fileName, entry->pending)) continue;
        // The copy must come before pending is cleared, or the installed size and hash would be
        // lost.
        entry->installed = entry->pending;
        entry->pending.size = 0;
        entry->pending.crc = 0;
        ++mounted;
    }
    LOG_MSG(MSG_LOAD) << "Mounted " << mounted << " existing pak files";

    int failed = 0;
    for (auto& entry : entries_) {
        // Whatever still has a pending size failed to install above, either because it is missing
        // or because it was refused.
        if (entry->pending.size == 0) continue;
        DeletePack(entry->fileName);
        // The URL stays empty until QueuePendingDownloads knows the base.
        pending_.push_back(CreateRequest(*entry, entry->pending, ""));
        ++failed;
    }
    if (failed > 0) LOG_MSG(MSG_LOAD) << "Failed to mount " << failed << " pak files";
}

// A refused base also clears the previous one, so nothing more is queued until a good base is set.
// Requests already queued or running carry their own URL and go on.
bool WebAutopatcher::SetDownloadBase(const std::string& baseUrl)
{
    if (!baseUrl.empty() && !PatchIsHttpsUrl(baseUrl)) {
        LOG_MSG(MSG_ERROR) << "Download base refused (https only): " << baseUrl;
        downloadBase_.clear();
        return false;
    }
    // Trailing slashes go because QueuePendingDownloads adds one: a base ending in "packs//" is
    // kept as "packs".
    downloadBase_ = baseUrl;
    while (!downloadBase_.empty() && downloadBase_.back() == '/') downloadBase_.pop_back();
    QueuePendingDownloads();
    return true;
}

void WebAutopatcher::QueuePendingDownloads()
{
    if (downloadBase_.empty()) return;
    for (auto& request : pending_) {
        // The URL is rebuilt each time, so a request that failed earlier uses the current base.
        // Manifest names hold only characters that need no percent-encoding.
        request->url = downloadBase_ + "/" + request->fileName;
        queued_.push_back(std::move(request));
    }
    // The moves left null pointers behind, which must not stay in the list.
    pending_.clear();
}

namespace {

// Where one transfer's body goes: the temporary file, never past the expected size.
struct PatchSink {
    // Owned by the sink. The done callback closes it early and sets it back to -1, so the
    // destructor does not close it twice.
    int fd = -1;
    uint32_t limit = 0;
    bool cutOff = false;
    bool writeFailed = false;
    // Not owned; the request sits in active_ while its transfer runs.
    DownloadRequest* request = nullptr;
    ~PatchSink()
    {
        if (fd >= 0) close(fd);
    }
    // Returns false to stop the transfer, either on a write error or once the body passes the
    // limit. With a limit of 100 and 90 received, a block of 16 has 10 bytes written, sets cutOff
    // and returns false.
    bool Write(const char* bytes, size_t length)
    {
        // This cannot wrap, because bytesReceived grows by at most room each time.
        const uint32_t room = limit - request->bytesReceived;
        size_t take = length;
        if (length > room) {
            take = room;
            cutOff = true;
        }
        size_t written = 0;
        // write may take fewer bytes than asked, so the rest is offered again. An interrupted call
        // is repeated, and a result of 0 counts as a failure so that the loop cannot spin.
        while (written < take) {
            const ssize_t n = write(fd, bytes + written, take - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                writeFailed = true;
                return false;
            }
            written += static_cast<size_t>(n);
        }
        request->bytesReceived += static_cast<uint32_t>(take);
        return !cutOff;
    }
};

} // namespace

// Fills the free transfer slots in queue order. A request that cannot start goes to pending_ and
// not back to queued_, otherwise this loop would retry it without end.
void WebAutopatcher::StartQueued()
{
    while (active_.size() < kMaxActiveDownloads && !queued_.empty()) {
        std::unique_ptr<DownloadRequest> request = std::move(queued_.front());
        queued_.erase(queued_.begin());
        // The file is emptied on opening, so the count has to start again from 0 as well.
        request->bytesReceived = 0;

        std::string tempPath;
        // Both callbacks use the sink and std::function needs copyable captures, hence shared_ptr.
        // The file closes at the latest when the last callback is dropped.
        auto sink = std::make_shared<PatchSink>();
        sink->limit = request->expected.size;
        sink->request = request.get();
        if (!util::IsDirectory(GetDownloadFolder())) util::CreateDirectory(GetDownloadFolder());
        if (ResolvePackPath(request->fileName + "." + GetTempExtension(), tempPath)) {
            // No link is followed and no FIFO waited on: the file is made (or emptied) in the
            // download folder itself.
            sink->fd = util::OpenRegularFile(tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (sink->fd < 0) LOG_MSG(MSG_ERROR) << "Unable to write " << tempPath;
        }
        if (sink->fd < 0) {
            ++request->failures;
            pending_.push_back(std::move(request));
            continue;
        }
        // Moving the unique_ptr into active_ does not move the request, so this address stays
        // good. StartDownload only registers the transfer, so no callback runs before the request
        // is in that list.
        DownloadRequest* raw = request.get();
        const uint32_t id = WebRequestManager::GetInstance().StartDownload(
            request->url, request->expected.size, [sink](const char* bytes, size_t length) { return sink->Write(bytes, length); },
            [this, sink, raw](bool ok, const std::string& error) {
                // The file is closed before FinishDownload verifies and renames it.
                close(sink->fd);
                sink->fd = -1;
                FinishDownload(raw, ok && !sink->writeFailed, sink->cutOff, error);
            });
        if (id == 0) {
            // A refused StartDownload has already dropped its callbacks, so this releases the last
            // reference and closes the file before it is deleted.
            sink.reset();
            util::DeleteFile(tempPath);
            ++request->failures;
            pending_.push_back(std::move(request));
            continue;
        }
        active_.push_back(std::move(request));
    }
}

// Queued requests start before the pump, so they get their first turn in the same call. A slot
// freed during the pump is filled by the next call.
void WebAutopatcher::Update()
{
    if (queued_.empty() && active_.empty()) return;
    StartQueued();
    if (!active_.empty()) WebRequestManager::GetInstance().Update();
}

void WebAutopatcher::FinishDownload(DownloadRequest* request, bool transferOk, bool cutOff, const std::string& error)
{
    // The pointer serves only to find the request; one that is no longer active is ignored.
    auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& r) { return r.get() == request; });
    if (it == active_.end()) return;
    // Ownership is taken before the erase, which would otherwise destroy the request still needed
    // below.
    std::unique_ptr<DownloadRequest> owned = std::move(*it);
    active_.erase(it);

    const std::string tempName = owned->fileName + "." + GetTempExtension();
    bool installed = false;
    // Tested first because cutting off also makes libcurl report a write error, and the log should
    // name the real cause.
    if (cutOff) {
        LOG_MSG(MSG_ERROR) << "Download of " << owned->fileName << " is larger than " << owned->expected.size
                           << " bytes; cut off";
    } else if (!transferOk) {
        LOG_MSG(MSG_ERROR) << "Download of " << owned->fileName << " failed: " << error;
    } else {
        installed = InstallFile(tempName, owned->expected);
        if (!installed) LOG_MSG(MSG_ERROR) << "Downloaded " << owned->fileName << " failed its check";
    }
    if (installed) {
        if (ManifestEntry* entry = FindManifestEntry(owned->fileName)) {
            entry->installed = owned->expected;
            entry->pending.size = 0;
            entry->pending.crc = 0;
        }
        LOG_MSG(MSG_LOAD) << "Installed downloaded pack " << owned->fileName;
        finished_.push_back(std::move(owned));
        return;
    }
    // The temporary file is dropped and the request waits in pending_; it is tried again only
    // after QueuePendingDownloads runs.
    DeletePack(tempName);
    ++owned->failures;
    pending_.push_back(std::move(owned));
}

void WebAutopatcher::CancelAll()
{
    // Releasing the transfers first closes their files and drops their callbacks without calling
    // them, so nothing writes to a file deleted below or reaches a request that has moved.
    if (g_patchManagerAlive) WebRequestManager::GetInstance().ReleaseAll();
    for (auto& request : active_) {
        DeletePack(request->fileName + "." + GetTempExtension());
        pending_.push_back(std::move(request));
    }
    active_.clear();
    for (auto& request : queued_) pending_.push_back(std::move(request));
    queued_.clear();
}

// ---- WebRequestManager -----------------------------------------------------------------------

struct WebRequestManager::SimpleRequest {
    uint32_t id = 0;
    // Not released by a destructor: whoever drops the request must first take the handle off the
    // multi handle and clean it up.
    CURL* easy = nullptr;
    DataCallback onData;
    DoneCallback onDone;
    std::string url;
    // libcurl writes into this buffer during the transfer, so the request must keep its address;
    // simple_ therefore holds unique_ptrs.
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

// Hands each block to onData. For an empty block, returning 0 equals the full length and is no
// error; a missing onData ends the transfer.
size_t PatchWriteBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* request = static_cast<WebRequestManager::SimpleRequest*>(user);
    const size_t length = size * count;
    if (length == 0) return 0;
    // Anything but the full length ends the transfer with a write error.
    return request->onData && request->onData(bytes, length) ? length : 0;
}

} // namespace

WebRequestManager& WebRequestManager::GetInstance()
{
    static WebRequestManager instance;
    return instance;
}

// If no multi handle can be made, the object still works as an idle one: StartDownload returns 0
// and Update does nothing.
WebRequestManager::WebRequestManager()
{
    curl_global_init(CURL_GLOBAL_ALL);
    multi_ = curl_multi_init();
    // 0 turns off pipelining and multiplexing, so simultaneous transfers do not share a
    // connection.
    if (multi_) curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_PIPELINING, 0L);
    else LOG_MSG(MSG_ERROR) << "Unable to set up web requests";
    g_patchManagerAlive = true;
}

// The flag drops first so that CancelAll stays away from here on. Easy handles go before the multi
// handle they belong to, and the global cleanup comes last.
WebRequestManager::~WebRequestManager()
{
    g_patchManagerAlive = false;
    ReleaseAll();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
    curl_global_cleanup();
}

uint32_t WebRequestManager::StartDownload(const std::string& url, uint64_t maxBytes, DataCallback onData,
                                          DoneCallback onDone)
{
    if (!PatchIsHttpsUrl(url)) {
        LOG_MSG(MSG_ERROR) << "Web request refused (https only): " << url;
        return 0;
    }
    if (!multi_) return 0;
    auto request = std::make_unique<SimpleRequest>();
    request->easy = curl_easy_init();
    if (!request->easy) {
        LOG_MSG(MSG_ERROR) << "Unable to start a web request for " << url;
        return 0;
    }
    request->id = nextId_++;
    // 0 means "could not start", so the counter skips it when it wraps after 4294967295.
    if (nextId_ == 0) nextId_ = 1;
    request->onData = std::move(onData);
    request->onDone = std::move(onDone);
    request->url = url;

    CURL* easy = request->easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    // Only https, also after a redirect: a server cannot send the request to plain http, a
    // file, a mail server or anything else libcurl speaks.
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host being contacted.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
    // Keeps libcurl from using signals for its timeouts, which could disturb the rest of the
    // process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Status codes of 400 and up become errors, so a server's error page is not saved as a pack.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server ends the transfer instead of holding the request for ever.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit above: less than 1 byte per second for 60 seconds ends the transfer.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    // Ends the transfer early when the server announces a larger size. A body of unannounced
    // length is bounded by the data callback, as in PatchSink::Write.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &PatchWriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->error);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        LOG_MSG(MSG_ERROR) << "Unable to start a web request for " << url;
        curl_easy_cleanup(easy);
        return 0;
    }
    const uint32_t id = request->id;
    simple_.push_back(std::move(request));
    return id;
}

// Lets libcurl do what it can without waiting, which is when PatchWriteBody runs, then reads the
// messages of finished transfers.
void WebRequestManager::Update()
{
    if (!multi_ || simple_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        // Handle and result are copied out now, because the message is no longer valid once the
        // handle is removed.
        const CURLcode result = message->data.result;
        auto it = std::find_if(simple_.begin(), simple_.end(), [&](const auto& r) { return r->easy == easy; });
        if (it == simple_.end()) continue;
        // Kept alive until the end of the loop body, since its error buffer and callback are still
        // used after the handle is gone.
        std::unique_ptr<SimpleRequest> done = std::move(*it);
        simple_.erase(it);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        std::string error;
        // The buffer holds the detailed text if libcurl wrote one; otherwise the general text for
        // the code is used.
        if (result != CURLE_OK) error = done->error[0] ? std::string(done->error) : std::string(curl_easy_strerror(result));
        // The callback may start the next transfer; the finished one is already off the list.
        if (done->onDone) done->onDone(result == CURLE_OK, error);
    }
}

// An unknown or already finished id is ignored. Dropping the request destroys its callbacks and
// with them what they hold, such as an open file.
void WebRequestManager::Cancel(uint32_t id)
{
    auto it = std::find_if(simple_.begin(), simple_.end(), [&](const auto& r) { return r->id == id; });
    if (it == simple_.end()) return;
    if (multi_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
    curl_easy_cleanup((*it)->easy);
    simple_.erase(it);
}

// Done callbacks are not called, so an owner such as CancelAll has to deal with its own requests.
void WebRequestManager::ReleaseAll()
{
    for (auto& request : simple_) {
        if (multi_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), request->easy);
        curl_easy_cleanup(request->easy);
    }
    simple_.clear();
}

size_t WebRequestManager::GetActiveCount() const
{
    return simple_.size();
}

// ---- Redirect links --------------------------------------------------------------------------

namespace {

RedirectConfig& PatchRedirectConfig()
{
    // Created on first use, so the configuration can be set from any start-up code whatever the
    // order of static objects.
    static RedirectConfig config;
    return config;
}

} // namespace

void SetRedirectConfig(RedirectConfig config)
{
    PatchRedirectConfig() = std::move(config);
}

const RedirectConfig& GetRedirectConfig()
{
    return PatchRedirectConfig();
}

std::string PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // As a signed char, a byte from 0x80 up could give a negative index into kHex. A space,
        // 0x20, gives indexes 2 and 0 and so "%20".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void BuildRedirectLink(std::string& out, const std::string& gameId, int32_t action, const std::string& itemId,
                       const std::string& partner)
{
    // Emptied first, so a refused host leaves an empty link. For the same reason out must not be
    // the string passed as gameId, itemId or partner.
    out.clear();
    const RedirectConfig& config = PatchRedirectConfig();
    // The host lands in the authority: a plain host name (and port) only.
    const bool hostOk = !config.host.empty() && std::all_of(config.host.begin(), config.host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == ':';
    });
    if (!hostOk) {
        LOG_MSG(MSG_ERROR) << "No usable redirect host configured: \"" << config.host << "\"";
        return;
    }
    out = "https://" + config.host + "/redirect?";
    // An unknown action is not refused; the link just has no "ac" part.
    switch (action) {
    case kRedirectFacebookPost: out += "ac=fbpost&"; break;
    case kRedirectLike: out += "ac=like&"; break;
    case kRedirectSupport: out += "ac=support&"; break;
    case kRedirectUpsell: out += "ac=up&"; break;
    case kRedirectVideo: out += "ac=video&"; break;
    default: break;
    }
    out += "game=" + PercentEncode(gameId);
    if (action == kRedirectUpsell && !itemId.empty()) out += "&id=" + PercentEncode(itemId);

    const std::string language = config.savedLanguage ? config.savedLanguage() : std::string("english");
    const int32_t index = lang::GetLanguageIndex(language);
    // Language indexes without a case below use this locale.
    const char* locale = "en-US";
    switch (index) {
    case 2: locale = "nl-NL"; break;
    case 3: locale = "fr-FR"; break;
    case 4: locale = "de-DE"; break;
    case 5: locale = "it-IT"; break;
    case 8: locale = "pt-BR"; break;
    case 9: locale = "pl-PL"; break;
    case 10: locale = "es-ES"; break;
    case 11: locale = "sv-SE"; break;
    case 12: locale = "ru-RU"; break;
    default: break;
    }
    out += "&lang=";
    out += locale;
    out += "&pf=pc";

    // A partner given by the caller wins; otherwise the language index picks one from the
    // configuration. Index 4 gives "de-DE" and the first partner, index 9 "pl-PL" and the second,
    // and an index in neither group gives no partner.
    std::string chosen = partner;
    if (chosen.empty()) {
        switch (index) {
        case 2: case 3: case 4: case 5: case 8: case 10: case 11: chosen = config.firstPartner; break;
        case 9: case 12: chosen = config.secondPartner; break;
        default: break;
        }
    }
    if (!chosen.empty()) out += "&partner=" + PercentEncode(chosen);
}

} // namespace web
