// Downloaded content packs: the autopatcher keeps packs in the "download" folder under the save
// folder, listed by "manifest.lua", and mounts every pack that is complete and unaltered in
// front of the game's own packs. A listed pack that is missing or damaged is deleted and gets a
// pending download request; requests are fetched (over libcurl, https only with the
// certificate checked, on the main thread) only when a download base URL is configured. A pack
// holds scripts: none is mounted unless its size, content hash and the SHA-256 the manifest
// gives all match. Also: the redirect links that panels open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/sha256.h"

struct lua_State;

namespace web {

// What a pack is expected to be, or what the mounted one is.
struct PackInfo {
    uint32_t size = 0;
    uint32_t crc = 0;  // num::HashBytes of the whole pack
    num::Sha256Digest sha256{};  // manifest key "SHA256", 64 hex digits
    bool hasSha256 = false;
    bool forceLoad = false;
    bool updateLocs = false;
};

// One pack listed by the manifest, in file order.
struct ManifestEntry {
    uint32_t key = 0;  // case-insensitive num::HashName of the file name; -1 for an empty name
    std::string fileName;
    PackInfo installed;
    PackInfo pending;
    bool unlisted = false;  // the manifest gave no size for it
};

// One pack to fetch.
struct DownloadRequest {
    uint32_t key = 0;
    std::string fileName;
    PackInfo expected;
    std::string tempPath;  // download folder + "/" + file name + ".tmp"
    std::string url;       // empty while no download base is configured
    uint32_t bytesReceived = 0;
    uint32_t failures = 0;
};

class WebAutopatcher {
public:
    // Packs larger than this are refused from the manifest (archives use 32-bit offsets, and
    // no content pack comes near it).
    static constexpr uint32_t kMaxPackSize = 1024u * 1024u * 1024u;
    // Manifest entries read; further ones are ignored with a log line.
    static constexpr size_t kMaxManifestEntries = 256;
    // The manifest file's size cap.
    static constexpr uint32_t kMaxManifestBytes = 1024u * 1024u;
    // Longest pack file name accepted.
    static constexpr size_t kMaxFileNameLength = 128;
    // Transfers running at once.
    static constexpr size_t kMaxActiveDownloads = 2;

    static WebAutopatcher& GetInstance();
    // Tests only: cancel every transfer, forget entries and requests, and use folder as the
    // download folder (empty: build it again on next use).
    static void ResetForTests(const std::string& folder);

    WebAutopatcher();
    ~WebAutopatcher();
    WebAutopatcher(const WebAutopatcher&) = delete;
    WebAutopatcher& operator=(const WebAutopatcher&) = delete;

    // The save folder followed by "download" (built once; made on disk by the first download);
    // "./download" while the application has given no save folder.
    const std::string& GetDownloadFolder();
    // Set by the application before the first use of the download folder.
    void SetSaveFolder(const std::string& saveFolder);
    static const char* GetTempExtension() { return "tmp"; }

    // Runs download folder + "/manifest.lua" in a data-layer state and loads it.
    bool ReadManifest();
    // Reads the global table "Manifest" of the state.
    bool LoadManifest(lua_State* L);
    ManifestEntry* AddManifestEntry(const std::string& fileName);
    ManifestEntry* FindManifestEntry(const std::string& fileName);

    // The pack at download folder + "/" + name is a ".pak" (or ".pak.tmp") of the expected
    // size, content hash and SHA-256; never true without an expected SHA-256.
    bool VerifyFile(const std::string& name, const PackInfo& expected);
    // Verifies, puts a ".tmp" in place of its final name, and mounts the pack at the front.
    bool InstallFile(const std::string& name, const PackInfo& expected);
    std::unique_ptr<DownloadRequest> CreateRequest(const ManifestEntry& entry, const PackInfo& expected,
                                                   const std::string& url);
    // Once at start-up, before the game's own packs are mounted.
    void MountExistingPaks();

    // Downloads: with a base URL ("https://"), every pending request is queued with base + "/"
    // + file name; empty cancels nothing and queues nothing. False (logged) for a base that is
    // not https.
    bool SetDownloadBase(const std::string& baseUrl);
    const std::string& GetDownloadBase() const { return downloadBase_; }
    // Moves pending requests to the queue when a base URL is set.
    void QueuePendingDownloads();
    // Main thread, once a frame: starts queued transfers, pumps the running ones without
    // blocking, and installs finished packs.
    void Update();
    // Called when a pack asks for its strings and UI pictures to be reloaded ("UpdateLocs").
    void SetReloadHook(std::function<void()> hook) { reloadHook_ = std::move(hook); }

    const std::vector<std::unique_ptr<ManifestEntry>>& GetEntries() const { return entries_; }
    const std::vector<std::unique_ptr<DownloadRequest>>& GetQueued() const { return queued_; }
    const std::vector<std::unique_ptr<DownloadRequest>>& GetActive() const { return active_; }
    const std::vector<std::unique_ptr<DownloadRequest>>& GetFinished() const { return finished_; }
    const std::vector<std::unique_ptr<DownloadRequest>>& GetPending() const { return pending_; }

    // A pack file name the autopatcher handles: [a-z0-9_.-], no leading ".", no "..",
    // ending in ".pak" or ".pak.tmp", at most kMaxFileNameLength characters.
    static bool IsPlainPackName(const std::string& name);

private:
    // download folder + "/" + name when the name is plain, the folder is a real folder (not a
    // link) and the path is a regular file or nothing; false (logged) otherwise.
    bool ResolvePackPath(const std::string& name, std::string& path);
    // False (logged) when the download folder exists as anything but a real folder.
    bool DownloadFolderIsPlain();
    // Deletes the pack of that name when it is a regular file in the download folder.
    void DeletePack(const std::string& name);
    void CancelAll();
    void StartQueued();
    void FinishDownload(DownloadRequest* request, bool transferOk, bool cutOff, const std::string& error);

    std::string downloadFolder_;
    std::vector<std::unique_ptr<ManifestEntry>> entries_;
    std::vector<std::unique_ptr<DownloadRequest>> queued_;
    std::vector<std::unique_ptr<DownloadRequest>> active_;
    std::vector<std::unique_ptr<DownloadRequest>> finished_;
    std::vector<std::unique_ptr<DownloadRequest>> pending_;
    uint32_t counter_ = 0;
    std::string saveFolder_;
    std::string downloadBase_;
    std::function<void()> reloadHook_;
};

// Owns the libcurl handles: one multi handle, driven from the main thread, and the transfers
// added to it.
class WebRequestManager {
public:
    // Told once when a transfer ends: whether it completed, and libcurl's error text if not.
    using DoneCallback = std::function<void(bool ok, const std::string& error)>;
    // Told each block of body bytes; returning false stops the transfer.
    using DataCallback = std::function<bool(const char* bytes, size_t length)>;

    static WebRequestManager& GetInstance();

    WebRequestManager();
    ~WebRequestManager();
    WebRequestManager(const WebRequestManager&) = delete;
    WebRequestManager& operator=(const WebRequestManager&) = delete;

    // Starts a GET of url (https only, redirects too, certificate and host verified) with at
    // most maxBytes of body. Returns an id (0: could not start, logged).
    uint32_t StartDownload(const std::string& url, uint64_t maxBytes, DataCallback onData, DoneCallback onDone);
    // One non-blocking pump of the multi handle; callbacks run from inside it.
    void Update();
    // Cancels one transfer (its done callback is not called).
    void Cancel(uint32_t id);
    // Cancels and releases every transfer.
    void ReleaseAll();
    size_t GetActiveCount() const;
    // The certificate authorities to trust instead of the system's (a PEM file); empty: the
    // system's. Verification itself is never switched off.
    void SetCaFile(const std::string& path) { caFile_ = path; }

    struct SimpleRequest;

private:
    std::string caFile_;
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<SimpleRequest>> simple_;
    uint32_t nextId_ = 1;
};

// Where redirect links go and who the partners are: configuration, set by the application.
struct RedirectConfig {
    std::string host;
    std::string firstPartner;
    std::string secondPartner;
    // The language stored in the save data; "english" when unset.
    std::function<std::string()> savedLanguage;
};
void SetRedirectConfig(RedirectConfig config);
const RedirectConfig& GetRedirectConfig();

// Redirect-link actions.
enum RedirectAction : int32_t {
    kRedirectFacebookPost = 0,
    kRedirectLike = 1,
    kRedirectSupport = 2,
    kRedirectUpsell = 3,
    kRedirectVideo = 4,
};

// "https://<host>/redirect?ac=...&game=...[&id=...]&lang=..&pf=pc[&partner=...]", every value
// percent-encoded. Empty (logged) when no host is configured.
void BuildRedirectLink(std::string& out, const std::string& gameId, int32_t action, const std::string& itemId,
                       const std::string& partner);
// RFC 3986 unreserved characters stay, every other byte becomes "%XX".
std::string PercentEncode(const std::string& text);

} // namespace web
