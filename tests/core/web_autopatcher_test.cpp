/*
 * Tests how web::WebAutopatcher reads manifest.lua, checks, mounts and installs packs and
 * downloads those it lacks, and how redirect links are built. Free helpers make a small pack, its
 * matching PackInfo and the manifest text. PatchTestServer serves packs over TLS with the
 * certificate from PatchCertificate, which the fixture also gives to WebRequestManager as its CA
 * file. A typical test puts files in the download folder, writes the manifest, calls
 * MountExistingPaks, then sets a download base and calls Pump if it wants a transfer. Results are
 * read through Info, the patcher's lists, the files on disk and the captured log.
 */
#include "core/web_autopatcher.h"

#include "core/archive.h"
#include "core/background_loader.h"
#include "core/named_set.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using testsupport::LogCapture;
using web::PackInfo;
using web::WebAutopatcher;

namespace {

using PatchBytes = std::vector<uint8_t>;

// A one-entry pack whose "info.txt" holds text.
PatchBytes PatchPack(const std::string& text)
{
    vfs::ArchiveWriter writer;
    writer.AddEntry("info.txt", text.data(), static_cast<uint32_t>(text.size()), false);
    PatchBytes bytes;
    EXPECT_TRUE(writer.Build(bytes));
    return bytes;
}

// Size, 32-bit hash and SHA-256 all come from the same buffer, so the result matches these bytes
// exactly. Tests that need a mismatch take the info first and then change the bytes, or alter one
// field of the result.
PackInfo PatchInfoOf(const PatchBytes& bytes, bool updateLocs = false)
{
    PackInfo info;
    info.size = static_cast<uint32_t>(bytes.size());
    info.crc = num::HashBytes(bytes.data(), info.size);
    info.sha256 = num::Sha256Of(bytes.data(), bytes.size());
    info.hasSha256 = true;
    info.updateLocs = updateLocs;
    return info;
}

// The same size and num::HashBytes as the genuine pack, other content: four trailing bytes,
// met in the middle (h = h * 65599 ^ byte, and 65599 is odd, so the step runs backwards too).
PatchBytes PatchForge(const PatchBytes& genuine)
{
    constexpr uint32_t kStep = 65599u;
    // Newton's method for the inverse modulo 2^32: each round doubles the number of correct low
    // bits. An odd number squared is 1 modulo 8, so starting from kStep itself gives 3 good bits,
    // then 6, 12, 24 and 48; five rounds more than cover the 32 needed.
    uint32_t inverse = kStep;
    for (int i = 0; i < 5; ++i) inverse *= 2u - kStep * inverse;
    const uint32_t target = num::HashBytes(genuine.data(), static_cast<uint32_t>(genuine.size()));
    PatchBytes forged = genuine;
    const size_t n = forged.size();
    // Changing the first byte makes the result differ from the genuine pack whatever the tail
    // turns out to be. The pack must be longer than five bytes, or the tail written below would
    // overwrite this change.
    forged[0] ^= 0x5A;
    std::map<uint32_t, uint16_t> forward;
    // Two bytes forward and two backward give 2^16 times 2^16 combinations against 2^32 hash
    // values, so about one match is expected per round and some rounds have none. A new value for
    // the fifth-last byte changes the prefix hash and gives a fresh try.
    for (int free = 0; free < 256; ++free) {
        forged[n - 5] = static_cast<uint8_t>(free);
        const uint32_t prefix = num::HashBytes(forged.data(), static_cast<uint32_t>(n - 4));
        forward.clear();
        for (uint32_t pair = 0; pair < 65536; ++pair) {
            // The key is the hash after the prefix and two more bytes, high byte of pair first:
            // 0x1234 stands for 0x12, then 0x34. If two pairs reach the same hash the later one
            // stays, and either would serve.
            forward[((prefix * kStep) ^ (pair >> 8)) * kStep ^ (pair & 0xFF)] = static_cast<uint16_t>(pair);
        }
        for (uint32_t pair = 0; pair < 65536; ++pair) {
            // Undoes the last two hash steps, starting at the target: XOR takes the byte out, the
            // multiplication by inverse reverses the one by kStep. The low byte of pair is the
            // pack's final byte and the high byte the one before it, so h2 is the hash that the
            // first two tail bytes have to reach.
            const uint32_t h3 = (target ^ (pair & 0xFF)) * inverse;
            const uint32_t h2 = (h3 ^ (pair >> 8)) * inverse;
            const auto hit = forward.find(h2);
            if (hit == forward.end()) continue;
            forged[n - 4] = static_cast<uint8_t>(hit->second >> 8);
            forged[n - 3] = static_cast<uint8_t>(hit->second & 0xFF);
            forged[n - 2] = static_cast<uint8_t>(pair >> 8);
            forged[n - 1] = static_cast<uint8_t>(pair & 0xFF);
            return forged;
        }
    }
    ADD_FAILURE() << "no forgery found";
    return forged;
}

// Built from iterators rather than a C string, so zero bytes inside a pack are kept and the length
// stays the pack's size.
std::string PatchAsText(const PatchBytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// One manifest line to be written. The info need not describe a real file, which is how tests list
// wrong sizes and hashes.
struct PatchListing {
    std::string file;
    PackInfo info;
};

// Writes the Lua table the patcher loads. A size of 10 and a CRC of 7 without a digest give { File
// = "x.pak", FileSize = 10, CRC = 7, UpdateLocs = false }. With hasSha256 false the SHA256 field
// is left out altogether, not written empty.
std::string PatchManifest(const std::vector<PatchListing>& packs)
{
    std::string text = "Manifest = {\n";
    for (const PatchListing& pack : packs) {
        text += "  { File = \"" + pack.file + "\", FileSize = " + std::to_string(pack.info.size) +
                ", CRC = " + std::to_string(pack.info.crc) +
                (pack.info.hasSha256 ? ", SHA256 = \"" + num::Sha256Hex(pack.info.sha256) + "\"" : std::string()) +
                ", UpdateLocs = " +
                (pack.info.updateLocs ? "true" : "false") + " },\n";
    }
    return text + "}\n";
}

// A self-signed certificate for 127.0.0.1, made once: the test server's identity, and the
// only authority the transfers trust (handed to libcurl as its CA file).
struct PatchCertificate {
    // Plain pointers without a destructor: copying the struct shares them, and they stay valid
    // until the process ends, so a server in any test can use them.
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string caFile;

    static const PatchCertificate& Get()
    {
        // A function-local static is initialised once even when threads race, so the server and
        // the transfers see the same certificate and CA file throughout the process.
        static const PatchCertificate made = Make();
        return made;
    }

private:
    static PatchCertificate Make()
    {
        PatchCertificate c;
        c.key = EVP_EC_gen("P-256");
        c.cert = X509_new();
        // X.509 versions count from zero, so 2 means version 3, the one that allows the extensions
        // added below.
        X509_set_version(c.cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(c.cert), 1);
        // Valid from an hour ago until a day ahead, so a clock that is set back slightly during
        // the run does not put the start in the future.
        X509_gmtime_adj(X509_getm_notBefore(c.cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(c.cert), 24 * 3600);
        // Has to come before the extensions, because the "hash" key identifier is computed from
        // the public key already in the certificate.
        X509_set_pubkey(c.cert, c.key);
        X509_NAME* name = X509_get_subject_name(c.cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(c.cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, c.cert, c.cert, nullptr, nullptr, 0);
        // CA:TRUE and keyCertSign let the certificate be its own trust anchor, while
        // digitalSignature serves the TLS handshake. The URLs name the host by IP address, which
        // is matched against the IP entry of the alternative names.
        const std::pair<int, const char*> extensions[] = {
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_key_usage, "critical,digitalSignature,keyCertSign"},
            {NID_subject_key_identifier, "hash"},
            {NID_subject_alt_name, "IP:127.0.0.1"},
        };
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            EXPECT_NE(extension, nullptr) << value;
            if (!extension) continue;
            // X509_add_ext stores a copy, so the extension still belongs to this loop and is freed
            // right after. Position -1 appends it.
            X509_add_ext(c.cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers everything set above. On success
        // X509_sign returns the signature's length, not 1, hence the check for more than zero.
        EXPECT_GT(X509_sign(c.cert, c.key, EVP_sha256()), 0);
        // The process id in the name keeps test processes that run side by side from overwriting
        // each other's CA file.
        c.caFile = (std::filesystem::temp_directory_path() / ("zel_patch_ca_" + std::to_string(getpid()) + ".pem")).string();
        if (std::FILE* file = std::fopen(c.caFile.c_str(), "wb")) {
            PEM_write_X509(file, c.cert);
            std::fclose(file);
        }
        // Registered before the certificate's own static ends its construction, so this runs
        // after it is gone: the path is kept apart.
        static std::string caFile;
        caFile = c.caFile;
        // The string was constructed before this registration, so it is destroyed after the
        // handler has run and the handler still reads a live path.
        std::atexit([] { std::remove(caFile.c_str()); });
        return c;
    }
};

// A tiny HTTPS (HTTP/1.0) server on 127.0.0.1 answering each path with a fixed raw response.
class PatchTestServer {
public:
    // Port 0 lets the system pick a free port, which getsockname then reads back. Listening starts
    // before the thread does, so a client may connect as soon as the constructor returns: its
    // connection waits in the backlog until Serve accepts it.
    PatchTestServer()
    {
        const PatchCertificate& identity = PatchCertificate::Get();
        tls_ = SSL_CTX_new(TLS_server_method());
        EXPECT_EQ(SSL_CTX_use_certificate(tls_, identity.cert), 1);
        EXPECT_EQ(SSL_CTX_use_PrivateKey(tls_, identity.key), 1);
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(listen(listen_, 8), 0);
        socklen_t length = sizeof(address);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: shutdown wakes an accept4 that is blocking, and only after the join are
    // the descriptor and the TLS context released, since Serve uses both. Closing the descriptor
    // first could let its number be reused while the thread still accepts on it.
    ~PatchTestServer()
    {
        stop_ = true;
        shutdown(listen_, SHUT_RDWR);
        thread_.join();
        close(listen_);
        SSL_CTX_free(tls_);
    }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string PlainBase() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Sets or replaces the complete raw response, headers included, for a path such as /fresh.pak.
    // It may be called while the server runs; requests looked up afterwards get the new answer.
    void Answer(const std::string& path, const std::string& response)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = response;
    }
    // Without a length the client learns where the body ends only when the connection closes, so a
    // test can send more bytes than expected without the header announcing it.
    static std::string Ok(const std::string& body, bool withLength = true)
    {
        std::string head = "HTTP/1.0 200 OK\r\nConnection: close\r\n";
        if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return head + "\r\n" + body;
    }
    // Returns a copy taken under the lock. It holds the paths of requests whose whole header
    // arrived over TLS, those answered with 404 included; a connection that fails earlier leaves
    // no entry.
    std::vector<std::string> Requested()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requested_;
    }

private:
    void Serve()
    {
        // Serves one connection at a time. Shutting down the listening socket makes accept4 fail
        // and ends the loop; stop_ also ends it if the destructor runs while a client is being
        // served.
        while (!stop_) {
            const int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) break;
            // A client that stalls cannot hold the server (and the test) for ever.
            timeval limit{5, 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
            SSL* tls = SSL_new(tls_);
            SSL_set_fd(tls, client);
            if (SSL_accept(tls) == 1) Reply(tls);
            SSL_free(tls);
            // SSL_set_fd does not hand over ownership of the descriptor, so SSL_free leaves it
            // open and it is closed here.
            close(client);
        }
    }
    void Reply(SSL* tls)
    {
        std::string request;
        char buffer[1024];
        // The header may arrive in several pieces, so reading goes on until the blank line that
        // ends it. A closed or timed-out connection gives up without a reply or a recorded path.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(tls, buffer, sizeof(buffer));
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        std::string path;
        const size_t space = request.find(' ');
        // For "GET /fresh.pak HTTP/1.1" the spaces are at 3 and 14, so 14 - 3 - 1 = 10 characters
        // from position 4 give "/fresh.pak".
        if (space != std::string::npos) path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
        std::string response = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        {
            // The lock covers only the bookkeeping. The response is copied out, so a slow client
            // does not hold up Answer or Requested while it is being sent.
            std::lock_guard<std::mutex> lock(mutex_);
            requested_.push_back(path);
            if (routes_.count(path)) response = routes_[path];
        }
        size_t sent = 0;
        while (sent < response.size()) {
            const int n = SSL_write(tls, response.data() + sent, static_cast<int>(response.size() - sent));
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
        // Sends the TLS close notice, which lets the client tell a finished body without
        // Content-Length from a broken connection.
        SSL_shutdown(tls);
    }

    SSL_CTX* tls_ = nullptr;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    // Guards routes_ and requested_, which the test's thread and the server's thread both use.
    std::mutex mutex_;
    std::map<std::string, std::string> routes_;
    std::vector<std::string> requested_;
    std::thread thread_;
};

// Gives every test its own temporary root with a data and a download folder. The loose
// data/info.txt says "loose" and the packs carry an info.txt with other text, so the content read
// through the VFS shows which layer is in front.
class WebAutopatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogCapture::Start(root.Path());
        // The test server is local; a proxy from the environment must not sit in between.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        // These singletons outlive a test, so mounts and queues left by an earlier one are dropped
        // before the new data root is set.
        vfs::VFS::ResetForTests();
        vfs::BackgroundLoader::ResetForTests();
        vfs::Archive::ResetPolicyForTests();
        std::filesystem::create_directories(root.File("data"));
        testsupport::WriteText(root.File("data/info.txt"), "loose");
        vfs::VFS::GetInstance().SetDataRoot(root.File("data"));
        downloads = root.File("download");
        WebAutopatcher::ResetForTests(downloads);
        web::WebRequestManager::GetInstance().SetCaFile(PatchCertificate::Get().caFile);
    }
    void TearDown() override
    {
        // The CA file is a setting of the process-wide request manager, so it is taken back here
        // instead of leaking into tests outside this fixture.
        web::WebRequestManager::GetInstance().SetCaFile("");
        WebAutopatcher::ResetForTests("");
        vfs::VFS::ResetForTests();
        LogCapture::Stop();
    }

    WebAutopatcher& Patcher() { return WebAutopatcher::GetInstance(); }
    std::string InDownloads(const std::string& name) const { return downloads + "/" + name; }
    void Put(const std::string& path, const PatchBytes& bytes) { testsupport::WriteText(path, PatchAsText(bytes)); }
    void PutManifest(const std::vector<PatchListing>& packs)
    {
        testsupport::WriteText(InDownloads("manifest.lua"), PatchManifest(packs));
    }
    // Reads through the VFS, not from disk, so it returns the text of the front-most info.txt:
    // "loose" as long as no pack is mounted, and an empty string if the file is not found.
    std::string Info()
    {
        vfs::FileData file;
        if (!vfs::VFS::GetInstance().GetFile("info.txt", file)) return {};
        return std::string(reinterpret_cast<const char*>(file.data), file.size);
    }
    // Runs the text as a script in a fresh state and passes the globals it leaves to LoadManifest,
    // with no file on disk. False means that either the script or the manifest was rejected.
    bool LoadManifestText(const std::string& text)
    {
        script::ScopedState state;
        vfs::FileData file;
        file.Assign(text.data(), static_cast<uint32_t>(text.size()));
        file.name = "manifest.lua";
        if (!script::ScriptHelper::DoBlock(state.Get(), file)) return false;
        return Patcher().LoadManifest(state.Get());
    }
    // Runs the transfers to their end; the cap only ends a test that would otherwise hang.
    void Pump()
    {
        // Both lists must be empty, because a transfer that has started no longer waits in the
        // queue. 20000 rounds of at least 1 ms allow some 20 seconds. The assertions below leave
        // only this helper, not the test that called it.
        for (int i = 0; i < 20000 && (!Patcher().GetQueued().empty() || !Patcher().GetActive().empty()); ++i) {
            Patcher().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(Patcher().GetQueued().empty());
        ASSERT_TRUE(Patcher().GetActive().empty());
    }

    testsupport::TempDir root;
    std::string downloads;
};

// The base archive is mounted after the pack and holds the same file name, yet "patched" must
// still be read: patch packs stay in front of game data mounted later. The pack is listed with
// UpdateLocs set, and the reload hook has to run exactly once.
TEST_F(WebAutopatcherTest, GoodPackMountsInFrontOfTheGameDataOnce)
{
    const PatchBytes pack = PatchPack("patched");
    Put(InDownloads("extra.pak"), pack);
    PutManifest({{"extra.pak", PatchInfoOf(pack, true)}});
    const PatchBytes base = PatchPack("base");
    Put(root.File("data/base.arc"), base);
    int reloads = 0;
    Patcher().SetReloadHook([&] { ++reloads; });

    Patcher().MountExistingPaks();
    ASSERT_NE(vfs::VFS::GetInstance().MountArchive(root.File("data/base.arc")), nullptr);

    EXPECT_EQ(Info(), "patched");
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(LogCapture::Contains("Mounted 1 existing pak files"));
    EXPECT_FALSE(LogCapture::Contains("Failed to mount"));
    ASSERT_EQ(Patcher().GetEntries().size(), 1u);
    EXPECT_EQ(Patcher().GetEntries()[0]->installed.size, pack.size());
    EXPECT_EQ(Patcher().GetEntries()[0]->pending.size, 0u);
    EXPECT_TRUE(Patcher().GetPending().empty());

    // The manifest is loaded: a second call only logs that it starts.
    LogCapture::Clear();
    Patcher().MountExistingPaks();
    EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), 2u);
    EXPECT_TRUE(LogCapture::Contains("Mounting existing pak files"));
    // The trailing space matters: "Mounted " does not match the "Mounting existing pak files" line
    // that the second call does log.
    EXPECT_FALSE(LogCapture::Contains("Mounted "));
    EXPECT_EQ(reloads, 1);
}

TEST_F(WebAutopatcherTest, DamagedOrMissingPacksAreDeletedAndLeftPending)
{
    PatchBytes changed = PatchPack("patched");
    const PackInfo good = PatchInfoOf(changed);
    // The info was taken before this flip, so the size still matches and only the hashes can give
    // the damage away.
    changed[changed.size() / 2] ^= 0x01;
    Put(InDownloads("changed.pak"), changed);
    const PatchBytes shorter = PatchPack("pat");
    Put(InDownloads("short.pak"), shorter);
    PackInfo longer = PatchInfoOf(shorter);
    ++longer.size;

    PutManifest({{"changed.pak", good}});
    Patcher().MountExistingPaks();
    EXPECT_FALSE(std::filesystem::exists(InDownloads("changed.pak")));
    EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), 0u);
    EXPECT_EQ(Info(), "loose");
    const std::string& log = LogCapture::Text();
    EXPECT_NE(log.find("Mounted 0 existing pak files"), std::string::npos);
    const size_t failed = log.rfind("Failed to mount 1 pak files");
    ASSERT_NE(failed, std::string::npos);
    // The first newline after the message has to be the log's last character, so nothing may be
    // logged after the failure count.
    EXPECT_EQ(log.find('\n', failed), log.size() - 1) << "the last line reports the failure";
    ASSERT_EQ(Patcher().GetPending().size(), 1u);
    EXPECT_EQ(Patcher().GetPending()[0]->tempPath, InDownloads("changed.pak.tmp"));
    // No download base has been set yet, so the pending pack knows its temporary path but has no
    // URL.
    EXPECT_TRUE(Patcher().GetPending()[0]->url.empty());

    // A size off by one fails the same way, as does a listed pack that is not there.
    WebAutopatcher::ResetForTests(downloads);
    LogCapture::Clear();
    PutManifest({{"short.pak", longer}, {"absent.pak", good}});
    Patcher().MountExistingPaks();
    EXPECT_FALSE(std::filesystem::exists(InDownloads("short.pak")));
    EXPECT_TRUE(LogCapture::Contains("Failed to mount 2 pak files"));
    EXPECT_EQ(Patcher().GetPending().size(), 2u);
}

// InstallFile gets the temporary name and derives the final one by dropping ".tmp". The count of 2
// afterwards is the new pack plus base.arc; a count of 3 would mean the old extra.pak was still
// mounted.
TEST_F(WebAutopatcherTest, TemporaryFileIsInstalledOverTheFinalName)
{
    Put(InDownloads("extra.pak"), PatchPack("old"));
    const PatchBytes fresh = PatchPack("fresh");
    Put(InDownloads("extra.pak.tmp"), fresh);
    ASSERT_NE(vfs::VFS::GetInstance().MountArchive(InDownloads("extra.pak")), nullptr);
    Put(root.File("data/base.arc"), PatchPack("base"));
    ASSERT_NE(vfs::VFS::GetInstance().MountArchive(root.File("data/base.arc"), true), nullptr);

    EXPECT_TRUE(Patcher().InstallFile("extra.pak.tmp", PatchInfoOf(fresh)));

    EXPECT_FALSE(std::filesystem::exists(InDownloads("extra.pak.tmp")));
    EXPECT_EQ(testsupport::ReadText(InDownloads("extra.pak")), PatchAsText(fresh));
    EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), 2u) << "the old pack was unmounted first";
    EXPECT_EQ(Info(), "fresh");

    // A temporary file that fails its check leaves the installed pack alone.
    PatchBytes broken = PatchPack("newer");
    const PackInfo expected = PatchInfoOf(broken);
    broken[0] ^= 0x40;
    Put(InDownloads("extra.pak.tmp"), broken);
    EXPECT_FALSE(Patcher().InstallFile("extra.pak.tmp", expected));
    EXPECT_EQ(testsupport::ReadText(InDownloads("extra.pak")), PatchAsText(fresh));
    EXPECT_EQ(Info(), "fresh");
}

TEST_F(WebAutopatcherTest, PackNamesArePlainNamesInTheFolder)
{
    // The stem is four characters short of the limit to leave room for ".pak", so this name has
    // exactly the longest allowed length and the "a" put in front below makes it one too long.
    const std::string longest = std::string(WebAutopatcher::kMaxFileNameLength - 4, 'a') + ".pak";
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"a.pak", true},
        {"a-b_c.9.pak", true},
        {"x.pak.tmp", true},
        {longest, true},
        {"a" + longest, false},
        {"", false},
        {".pak", false},
        {".hidden.pak", false},
        {"../x.pak", false},
        {"a/b.pak", false},
        {"a\\b.pak", false},
        {"/tmp/x.pak", false},
        {"a..pak", false},
        {"A.pak", false},
        {"x.PAK", false},
        {"x.txt", false},
        {"x.tmp", false},
        {"x.pak.bak", false},
        {"x.pak ", false},
        {std::string("x\0.pak", 6), false},
    };
    // The name with an embedded zero is built with an explicit length of 6; without it the string
    // would end at the zero and only "x" would be tested.
    for (const auto& c : cases) EXPECT_EQ(WebAutopatcher::IsPlainPackName(c.name), c.plain) << c.name;
}

TEST_F(WebAutopatcherTest, TraversalNamesTouchNothingOutsideTheFolder)
{
    // The info matches the outside pack exactly, so size and hashes would pass. Only the checks on
    // the name and on the kind of file can keep it from being mounted.
    const PatchBytes pack = PatchPack("outside");
    const PackInfo info = PatchInfoOf(pack);
    Put(root.File("outside.pak"), pack);
    std::filesystem::create_directories(downloads);
    std::filesystem::create_symlink(root.File("outside.pak"), InDownloads("link.pak"));
    PutManifest({{"../outside.pak", info},
                 {root.File("outside.pak"), info},
                 {"sub/../../outside.pak", info},
                 {"..\\outside.pak", info},
                 {"link.pak", info}});

    Patcher().MountExistingPaks();

    EXPECT_EQ(testsupport::ReadText(root.File("outside.pak")), PatchAsText(pack));
    // A link is refused without being removed, unlike a damaged regular pack, which is deleted.
    EXPECT_TRUE(std::filesystem::is_symlink(InDownloads("link.pak")));
    EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), 0u);
    EXPECT_EQ(Info(), "loose");
    ASSERT_EQ(Patcher().GetEntries().size(), 1u) << "only the plain name is listed";
    EXPECT_TRUE(LogCapture::Contains("pack name refused: ../outside.pak"));
    EXPECT_TRUE(LogCapture::Contains("not a regular file in the download folder"));
    // Refused names are not even reached through the installer.
    EXPECT_FALSE(Patcher().InstallFile("../outside.pak", info));
    EXPECT_FALSE(Patcher().VerifyFile("../outside.pak", info));
    EXPECT_EQ(testsupport::ReadText(root.File("outside.pak")), PatchAsText(pack));
}

TEST_F(WebAutopatcherTest, ManifestValuesAreCheckedAndComparedWithTheInstalledPack)
{
    EXPECT_FALSE(LoadManifestText("Other = {}"));
    EXPECT_TRUE(LogCapture::Contains("Failed to load manifest.lua"));

    ASSERT_TRUE(LoadManifestText(R"(Manifest = {
        { File = "a.pak", FileSize = 10, CRC = 4294967295, ForceLoad = true, SHA256 = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" },
        { File = "", FileSize = 10 },
        { File = "nosize.pak" },
        { File = "neg.pak", FileSize = -5 },
        { File = "frac.pak", FileSize = 1.5 },
        { File = "huge.pak", FileSize = 1073741825 },
        { File = "crc.pak", FileSize = 3, CRC = 4294967296 },
        { File = "b.pak", FileSize = 1073741824, CRC = 0, SHA256 = "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB" },
        { File = "nosha.pak", FileSize = 3, CRC = 1 },
        { File = "shortsha.pak", FileSize = 3, CRC = 1, SHA256 = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" },
        { File = "notsha.pak", FileSize = 3, CRC = 1, SHA256 = 12 },
        "not a table",
    })"));
    const auto& entries = Patcher().GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->fileName, "a.pak");
    // The key of "a.pak" has to equal the hash of "A.PAK", so looking up a pack by key does not
    // depend on letter case.
    EXPECT_EQ(entries[0]->key, num::HashName("A.PAK"));
    EXPECT_EQ(entries[0]->pending.size, 10u);
    EXPECT_EQ(entries[0]->pending.crc, 0xFFFFFFFFu);
    EXPECT_TRUE(entries[0]->pending.forceLoad);
    EXPECT_EQ(entries[1]->pending.size, WebAutopatcher::kMaxPackSize);
    EXPECT_TRUE(LogCapture::Contains("size of huge.pak refused"));
    EXPECT_TRUE(LogCapture::Contains("CRC of crc.pak refused"));
    for (const char* refused : {"nosha.pak", "shortsha.pak", "notsha.pak"}) {
        EXPECT_TRUE(LogCapture::Contains(std::string(refused) + " refused (no SHA256")) << refused;
    }
    EXPECT_EQ(num::Sha256Hex(entries[1]->pending.sha256), std::string(64, 'b'));

    // Once a pack is installed, the same size and hash again leave nothing to do; a pack the
    // manifest no longer lists is marked.
    web::ManifestEntry* a = Patcher().FindManifestEntry("a.pak");
    // Stands in for an installation. The pointer is used across the next two loads, so a reload
    // must update the entry in place and not replace the object.
    a->installed = a->pending;
    ASSERT_TRUE(LoadManifestText(
        R"(Manifest = { { File = "a.pak", FileSize = 10, CRC = 4294967295, UpdateLocs = true, SHA256 = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" } })"));
    EXPECT_EQ(a->pending.size, 0u);
    // The flags follow the new manifest even though nothing is downloaded: UpdateLocs was added
    // and ForceLoad left out, and the installed info shows both changes.
    EXPECT_TRUE(a->installed.updateLocs);
    EXPECT_FALSE(a->installed.forceLoad);
    EXPECT_FALSE(a->unlisted);
    ASSERT_TRUE(LoadManifestText(R"(Manifest = { { File = "b.pak", FileSize = 7, SHA256 = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" } })"));
    EXPECT_TRUE(a->unlisted);
    EXPECT_FALSE(Patcher().FindManifestEntry("b.pak")->unlisted);
    EXPECT_EQ(Patcher().FindManifestEntry("b.pak")->pending.size, 7u);
}

// The pack is listed but not on disk, so mounting leaves it pending; setting the base is what
// moves it to the queue. The base ends in a slash here, and the URL must still have a single slash
// before the file name.
TEST_F(WebAutopatcherTest, DownloadedPackIsCheckedThenMounted)
{
    PatchTestServer server;
    const PatchBytes pack = PatchPack("downloaded");
    server.Answer("/fresh.pak", PatchTestServer::Ok(PatchAsText(pack)));
    PutManifest({{"fresh.pak", PatchInfoOf(pack)}});
    Patcher().MountExistingPaks();
    ASSERT_EQ(Patcher().GetPending().size(), 1u);

    // Without a base nothing is fetched.
    Pump();
    EXPECT_TRUE(server.Requested().empty());

    ASSERT_TRUE(Patcher().SetDownloadBase(server.Base() + "/"));
    ASSERT_EQ(Patcher().GetQueued().size(), 1u);
    EXPECT_EQ(Patcher().GetQueued()[0]->url, server.Base() + "/fresh.pak");
    Pump();

    ASSERT_EQ(Patcher().GetFinished().size(), 1u);
    EXPECT_TRUE(Patcher().GetPending().empty());
    EXPECT_EQ(Info(), "downloaded");
    EXPECT_FALSE(std::filesystem::exists(InDownloads("fresh.pak.tmp")));
    EXPECT_EQ(testsupport::ReadText(InDownloads("fresh.pak")), PatchAsText(pack));
    EXPECT_EQ(Patcher().FindManifestEntry("fresh.pak")->installed.size, pack.size());
}

TEST_F(WebAutopatcherTest, RefusedDownloadsAreDeletedAndStayPending)
{
    PatchTestServer server;
    const PatchBytes pack = PatchPack("downloaded");
    PatchBytes changed = pack;
    changed[changed.size() - 1] ^= 0x01;
    const PatchBytes forged = PatchForge(pack);
    // The forged case means something only if the content differs while the 32-bit hash agrees, so
    // both are settled before any transfer starts.
    ASSERT_NE(forged, pack);
    ASSERT_EQ(PatchInfoOf(forged).crc, PatchInfoOf(pack).crc);
    // A pack a redirect would reach on this machine: right size and hash, so only the
    // protocol limit keeps it out.
    Put(root.File("local.pak"), pack);
    // The received count shows where a transfer stopped. A wrong body of the right size arrives
    // whole and fails the check, an overlong one without a length is cut at the listed size, and
    // one announced as a byte too long fails with nothing written.
    const struct {
        const char* what;
        std::string response;
        const char* logged;
        uint32_t received;  // body bytes written to the temporary file
    } cases[] = {
        {"changed byte", PatchTestServer::Ok(PatchAsText(changed)), "failed its check",
         static_cast<uint32_t>(pack.size())},
        {"forged: same size and 32-bit hash", PatchTestServer::Ok(PatchAsText(forged)),
         "its SHA-256 differs from the manifest's", static_cast<uint32_t>(pack.size())},
        {"oversized without length", PatchTestServer::Ok(PatchAsText(pack) + std::string(5000, 'x'), false),
         "cut off", static_cast<uint32_t>(pack.size())},
        {"oversized with length", PatchTestServer::Ok(PatchAsText(pack) + "x"), "Download of fresh.pak failed", 0},
        {"redirect to a file", "HTTP/1.0 302 Found\r\nLocation: file://" + root.File("local.pak") +
                                   "\r\nContent-Length: 0\r\n\r\n",
         "Download of fresh.pak failed", 0},
        {"redirect to plain http", "HTTP/1.0 302 Found\r\nLocation: " + server.PlainBase() +
                                       "/fresh.pak\r\nContent-Length: 0\r\n\r\n",
         "Download of fresh.pak failed", 0},
        {"not found", "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n", "Download of fresh.pak failed", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty patcher and no mounts, so the single failure and the
        // single pending pack expected below belong to this response alone.
        WebAutopatcher::ResetForTests(downloads);
        vfs::VFS::GetInstance().UnmountAll();
        LogCapture::Clear();
        server.Answer("/fresh.pak", c.response);
        PutManifest({{"fresh.pak", PatchInfoOf(pack)}});
        Patcher().MountExistingPaks();
        ASSERT_TRUE(Patcher().SetDownloadBase(server.Base()));
        Pump();

        ASSERT_EQ(Patcher().GetPending().size(), 1u);
        EXPECT_EQ(Patcher().GetPending()[0]->bytesReceived, c.received);
        EXPECT_EQ(Patcher().GetPending()[0]->failures, 1u);
        EXPECT_TRUE(Patcher().GetFinished().empty());
        EXPECT_FALSE(std::filesystem::exists(InDownloads("fresh.pak.tmp")));
        EXPECT_FALSE(std::filesystem::exists(InDownloads("fresh.pak")));
        EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), 0u);
        EXPECT_EQ(Info(), "loose");
        EXPECT_TRUE(LogCapture::Contains(c.logged)) << LogCapture::Text();
    }
    EXPECT_EQ(testsupport::ReadText(root.File("local.pak")), PatchAsText(pack));
}

// A link or a FIFO where the temporary file goes: nothing is written through it, the open never
// waits for a reader, and the pack stays pending.
TEST_F(WebAutopatcherTest, DownloadNeverWritesThroughALinkOrIntoAFifo)
{
    // The patcher is not reset between the rounds, so the FIFO round carries on with the pack that
    // the link round left pending, now with a new server's address as its base.
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "fifo" : "link");
        PatchTestServer server;
        const PatchBytes pack = PatchPack("downloaded");
        server.Answer("/fresh.pak", PatchTestServer::Ok(PatchAsText(pack)));
        testsupport::WriteText(root.File("victim.txt"), "keep");
        std::filesystem::remove_all(downloads);
        std::filesystem::create_directories(downloads);
        if (fifo) {
            ASSERT_EQ(mkfifo(InDownloads("fresh.pak.tmp").c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(root.File("victim.txt"), InDownloads("fresh.pak.tmp"));
        }
        PutManifest({{"fresh.pak", PatchInfoOf(pack)}});
        Patcher().MountExistingPaks();
        ASSERT_TRUE(Patcher().SetDownloadBase(server.Base()));
        Pump();

        EXPECT_EQ(testsupport::ReadText(root.File("victim.txt")), "keep");
        // No request at all, so the temporary file has to be opened before the transfer starts.
        EXPECT_TRUE(server.Requested().empty());
        EXPECT_EQ(Patcher().GetPending().size(), 1u);
        EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), 0u);
    }
}

// Calls the request manager directly, without the check in SetDownloadBase. A refused request
// returns 0 and its completion callback is never called, so a caller must handle the 0 itself.
TEST_F(WebAutopatcherTest, PlainHttpIsRefusedEvenByTheTransferLayer)
{
    PatchTestServer server;
    bool done = false;
    EXPECT_EQ(web::WebRequestManager::GetInstance().StartDownload(
                  server.PlainBase() + "/x.pak", 10, [](const char*, size_t) { return true; },
                  [&](bool, const std::string&) { done = true; }),
              0u);
    EXPECT_TRUE(LogCapture::Contains("Web request refused (https only)"));
    EXPECT_FALSE(done);
    EXPECT_TRUE(server.Requested().empty());
}

TEST_F(WebAutopatcherTest, PackWithoutSha256IsNeverMounted)
{
    const PatchBytes pack = PatchPack("patched");
    Put(InDownloads("extra.pak"), pack);
    PackInfo noSha = PatchInfoOf(pack);
    noSha.hasSha256 = false;
    PutManifest({{"extra.pak", noSha}});
    Patcher().MountExistingPaks();
    EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), 0u);
    EXPECT_TRUE(LogCapture::Contains("extra.pak refused (no SHA256"));
    // Calling these directly goes past the manifest loader, which has already dropped the entry,
    // and shows that the file checks insist on a digest by themselves.
    EXPECT_FALSE(Patcher().VerifyFile("extra.pak", noSha));
    EXPECT_FALSE(Patcher().InstallFile("extra.pak", noSha));
    EXPECT_TRUE(LogCapture::Contains("Pack refused (no SHA-256 to check it against)"));
    EXPECT_EQ(Info(), "loose");
}

TEST_F(WebAutopatcherTest, LinkedDownloadFolderIsRefusedAndNothingElsewhereDeleted)
{
    // The download folder links to another folder holding a pack the manifest lists damaged.
    const std::string elsewhere = root.File("elsewhere");
    std::filesystem::create_directories(elsewhere);
    const PatchBytes pack = PatchPack("outside");
    PackInfo damaged = PatchInfoOf(pack);
    // With a wrong CRC the pack would count as damaged and be deleted if the linked folder were
    // used, so its survival shows that the folder was refused first.
    ++damaged.crc;
    testsupport::WriteText(elsewhere + "/victim.pak", PatchAsText(pack));
    testsupport::WriteText(elsewhere + "/manifest.lua", PatchManifest({{"victim.pak", damaged}}));
    const std::string linked = root.File("linked");
    std::filesystem::create_directory_symlink(elsewhere, linked);
    WebAutopatcher::ResetForTests(linked);

    Patcher().MountExistingPaks();
    EXPECT_TRUE(Patcher().GetEntries().empty());
    // The correct info is passed here, so the refusal can only come from the folder and not from
    // the pack's content.
    EXPECT_FALSE(Patcher().InstallFile("victim.pak", PatchInfoOf(pack)));
    EXPECT_TRUE(LogCapture::Contains("Download folder refused (not a real folder)"));
    EXPECT_EQ(testsupport::ReadText(elsewhere + "/victim.pak"), PatchAsText(pack));
    EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), 0u);
}

TEST_F(WebAutopatcherTest, DownloadBaseMustBeAWebAddress)
{
    PutManifest({{"fresh.pak", PatchInfoOf(PatchPack("x"))}});
    Patcher().MountExistingPaks();
    for (const char* base : {"file:///tmp", "ftp://127.0.0.1", "javascript:alert(1)", "127.0.0.1/packs",
                             "http://", "http://127.0.0.1/packs", "HTTP://packs.example.org", "https://",
                             "https://host/a b"}) {
        EXPECT_FALSE(Patcher().SetDownloadBase(base)) << base;
        EXPECT_TRUE(Patcher().GetQueued().empty()) << base;
    }
    EXPECT_TRUE(LogCapture::Contains("Download base refused"));
    EXPECT_TRUE(Patcher().SetDownloadBase("HTTPS://packs.example.org"));
    EXPECT_EQ(Patcher().GetQueued().size(), 1u);
}

TEST_F(WebAutopatcherTest, RedirectLinksAreEncodedForTheSavedLanguage)
{
    std::string language;
    web::RedirectConfig config;
    config.host = "links.example.org";
    config.firstPartner = "alpha";
    config.secondPartner = "beta & co";
    // The callback refers to the local variable, so changing language in the loop below changes
    // the next link without setting the configuration again.
    config.savedLanguage = [&] { return language; };
    web::SetRedirectConfig(config);

    // The cases fix these rules: action 3 uses the second default partner and actions 0 and 4 the
    // first, a partner that is passed in replaces the default, and only a non-empty item of action
    // 3 becomes an id. The unknown action 7 drops ac, and a language without a mapping falls back
    // to en-US.
    const struct {
        const char* language;
        int32_t action;
        const char* item;
        const char* partner;
        const char* link;
    } cases[] = {
        {"russian", 3, "pack 1/\xC3\xBC", "",
         "https://links.example.org/redirect?ac=up&game=zel%20game&id=pack%201%2F%C3%BC&lang=ru-RU&pf=pc&partner=beta%20%26%20co"},
        {"english", 1, "ignored", "",
         "https://links.example.org/redirect?ac=like&game=zel%20game&lang=en-US&pf=pc"},
        {"german", 0, "", "", "https://links.example.org/redirect?ac=fbpost&game=zel%20game&lang=de-DE&pf=pc&partner=alpha"},
        {"polish", 3, "", "own=1", "https://links.example.org/redirect?ac=up&game=zel%20game&lang=pl-PL&pf=pc&partner=own%3D1"},
        {"japanese", 7, "", "", "https://links.example.org/redirect?game=zel%20game&lang=en-US&pf=pc"},
        {"swedish", 4, "", "", "https://links.example.org/redirect?ac=video&game=zel%20game&lang=sv-SE&pf=pc&partner=alpha"},
    };
    for (const auto& c : cases) {
        language = c.language;
        std::string link;
        web::BuildRedirectLink(link, "zel game", c.action, c.item, c.partner);
        EXPECT_EQ(link, c.link) << c.language;
    }

    for (const char* host : {"", "evil.example.org/path?x=", "a b"}) {
        config.host = host;
        web::SetRedirectConfig(config);
        // Starts with old text to prove that an unusable host clears the output instead of leaving
        // an earlier link in place.
        std::string link = "stale";
        web::BuildRedirectLink(link, "zel", 1, "", "");
        EXPECT_TRUE(link.empty()) << host;
    }
    EXPECT_TRUE(LogCapture::Contains("No usable redirect host"));
    // The configuration is global and its callback refers to a local of this test, so it must be
    // replaced before the test returns.
    web::SetRedirectConfig({});
}

} // namespace
