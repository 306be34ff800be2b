/*
 * Holds the game's save data in memory as one header and a fixed array of profile records, and
 * turns it into a file image and back. Registered chunk owners add their own data, once for the
 * whole store and once for each profile. Saving runs from serialising through the checksum and
 * optional compression to a temporary file that is read back and then renamed. Loading reverses
 * that path and falls back to the backup or to fresh defaults. Save refuses to run until loaded_
 * is set, saveOnDiskGood_ decides whether the present file may replace the backup, and
 * fixedLayoutOnDisk_ remembers that the file on disk has the older layout.
 */
#include "app/game_rms.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

#include "core/archive.h"
#include "core/chunk_stream.h"
#include "core/log.h"
#include "core/named_set.h"
#include "core/str_man.h"
#include "core/string_utils.h"

namespace {

// The store constructed last. The destructor clears it only while it still points at the dying
// store, so a newer one stays reachable.
GameRMS* g_instance = nullptr;

// deflate never shrinks data by more than this factor; a declared size beyond it cannot come
// from a real compressed image.
constexpr uint64_t kMaxInflateRatio = 1032;
// Far above any real save; refused before anything is allocated for it.
constexpr uint32_t kMaxImageSize = 256u << 20;

// Builds the word from its bytes, lowest first: 01 02 00 00 gives 513. When fewer than four bytes
// can be read, value keeps what the caller put there.
bool ReadWord(vfs::FileData& stream, uint32_t& value)
{
    uint8_t b[4];
    if (!stream.Read(b, 4)) return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// Copies through memcpy because offset need not be aligned for a 32-bit read. There is no bounds
// check, so the caller must know that offset + 4 lies inside the buffer. It uses the machine's own
// byte order, as WriteWord does, and so agrees with ReadWord on a little-endian machine.
uint32_t WordAt(const uint8_t* bytes, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

bool WriteWord(util::AbstractFile& file, uint32_t value)
{
    return file.Write(&value, 4);
}

// Compares with what remains instead of adding first: count may come straight from a file, and
// position + count could wrap around. On failure the position does not move.
bool Skip(vfs::FileData& stream, uint32_t count)
{
    if (stream.Remaining() < count) return false;
    stream.position += count;
    return true;
}


// A text field of a record or the header, always ending inside its bytes.
void Terminate(char* field, size_t size)
{
    field[size - 1] = '\0';
}

// Needed after raw records are read from disk. The name is later measured with strlen, and a field
// without a zero would run on into the bytes behind it.
void TerminateTexts(GameRMSProfile& p)
{
    Terminate(p.name, sizeof(p.name));
    Terminate(p.second, sizeof(p.second));
    Terminate(p.third, sizeof(p.third));
}

// Clears the whole field first, so a shorter text leaves no remains of the longer one in the saved
// image. Text that does not fit is cut: ten characters into a field of eight keep seven and the
// closing zero.
void CopyText(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// A view of the next count bytes of the stream, for a reader that must stay inside them.
void Window(vfs::FileData& view, vfs::FileData& stream, uint32_t count)
{
    view.Borrow(stream.data + stream.position, count);
}

// Inflates a zlib stream that must give exactly want bytes. The buffer grows with the output,
// so a declared size that the data do not back is never allocated in full.
bool InflateExactly(const uint8_t* source, uint32_t length, uint32_t want, std::vector<uint8_t>& out)
{
    if (vfs::InflateGrowing(source, length, want, out) == Z_OK && out.size() == want) return true;
    out.clear();
    return false;
}

} // namespace

// ---- GameRMSChunk registry ------------------------------------------------------------------

GameRMSChunk::Factory& GameRMSChunk::GetFactory()
{
    static Factory factory;
    return factory;
}

// The first registration of an id wins: a later one is ignored unless replace is set, and then
// just the creator changes while the entry stays.
void GameRMSChunk::Register(uint32_t id, Factory::Creator creator, bool replace)
{
    auto& registry = GetFactory().GetRegistry();
    if (Factory::MetaData* existing = registry.FindByKey(id)) {
        if (replace) existing->creator = creator;
        return;
    }
    registry.AddByKey(id, new Factory::MetaData{std::to_string(id), creator});
}

// Null for an id nobody registered and for an entry without a creator. FindChunk puts the new
// object in chunks_, which then decides when it is deleted.
GameRMSChunk* GameRMSChunk::Create(uint32_t id)
{
    const Factory::MetaData* entry = GetFactory().GetRegistry().FindByKey(id);
    if (!entry || !entry->creator) return nullptr;
    return entry->creator();
}

void GameRMSChunk::ResetFactoryForTests()
{
    GetFactory().GetRegistry().Clear();
}

// ---- GameRMSFileOps ---------------------------------------------------------------------------

bool GameRMSFileOps::Exists(const std::string& path)
{
    return util::IsFile(path);
}

bool GameRMSFileOps::ReadAll(const std::string& path, std::vector<uint8_t>& out)
{
    return util::ReadWholeFile(path, out);
}

// An open failure is told apart from a write failure because WriteVerified reports them as
// different errors. Sync comes before the close so that the bytes are on disk before a rename
// relies on them, and a failing close counts as a failed write. A partly written file is left for
// the caller to remove.
GameRMSFileOps::WriteResult GameRMSFileOps::WriteAll(const std::string& path, const uint8_t* bytes, uint32_t length)
{
    util::FileIO file;
    if (!file.Open(path, util::FILE_WRITE | util::FILE_BINARY | util::FILE_NO_FOLLOW)) return kOpenFailed;
    bool ok = file.Write(bytes, length) && file.Sync();
    if (!file.CloseChecked()) ok = false;
    return ok ? kWritten : kWriteFailed;
}

bool GameRMSFileOps::Rename(const std::string& from, const std::string& to)
{
    // The new name is only durable once the folder's entry is on disk as well.
    return util::RenameFileDurably(from, to);
}

bool GameRMSFileOps::Remove(const std::string& path)
{
    return util::DeleteFile(path);
}

GameRMSFileOps& GameRMSFileOps::Disk()
{
    static GameRMSFileOps disk;
    return disk;
}

// ---- GameRMS: construction -----------------------------------------------------------------

GameRMS* GameRMS::GetInstance()
{
    return g_instance;
}

// The newest store takes over both the global instance and the keyword source. The header gets its
// magic, version and volumes only in Reset, which Load runs first.
GameRMS::GameRMS(const std::string& saveFolder, const std::string& saveFileName)
    : data_(std::make_unique<Data>()), fileOps_(&GameRMSFileOps::Disk()), keywordSource_(*this)
{
    SetSavePath(saveFolder, saveFileName);
    g_instance = this;
    Keywords::SetProfileSource(&keywordSource_);
}

GameRMS::~GameRMS()
{
    // ResetChunks normally empties the list first; owners still here have no other owner.
    for (GameRMSChunk* c : chunks_) {
        if (!c->IsPersistent()) delete c;
    }
    // A store built before this one was destroyed has already installed its own source. Clearing
    // without the comparison would cut that store off, while leaving our own pointer in place
    // would let it dangle.
    if (Keywords::GetProfileSource() == &keywordSource_) Keywords::SetProfileSource(nullptr);
    if (g_instance == this) g_instance = nullptr;
}

void GameRMS::SetSavePath(const std::string& saveFolder, const std::string& saveFileName)
{
    saveFolder_ = saveFolder;
    // Without the separator the file would land beside the folder instead of in it.
    util::EnsureTrailingSlash(saveFolder_);
    savePath_ = saveFolder_ + saveFileName;
}

// Swaps the extension of the save file for ext: "My.Saves/Slot.dat" with ".tmp" gives
// "My.Saves/slot.tmp". The dot is searched in the file name alone, so one in the folder does no
// harm. The result can equal the save path itself when the extensions match, which is why callers
// compare the two.
std::string GameRMS::GetSideFileName(const char* ext) const
{
    // Only the file name is lower-cased: the folder's case is part of a real path here.
    const size_t slash = savePath_.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : savePath_.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? savePath_ : savePath_.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return folder + num::ToLowerCopy(name) + ext;
}

// Appends to the full name, extension included, so "game.dat" is backed up as "game.dat_" and
// cannot collide with the names from GetSideFileName that end in another extension.
std::string GameRMS::GetBackupFileName()
{
    return savePath_ + "_";
}

bool GameRMS::ReplaceFile(const std::string& from, const std::string& to)
{
    // rename replaces the target atomically; deleting it first would open a window in which
    // neither file exists.
    return fileOps_->Rename(from, to);
}

bool GameRMS::FileExists(const std::string& path)
{
    return fileOps_->Exists(path);
}

// ---- Reset and owners -----------------------------------------------------------------------

void GameRMS::ResetProfileRecord(GameRMSProfile& profile)
{
    std::memset(&profile, 0, sizeof(profile));
    for (auto& t : profile.triples) t.c = 10000;
}

void GameRMS::Reset()
{
    // Clears the count and the current index too, so no profile exists afterwards. The owners stay
    // in chunks_ and are told once the header and the records hold their defaults; OnReset comes
    // last and can build on both. loaded_ is not touched, which leaves that decision to the
    // loading code.
    std::memset(data_.get(), 0, sizeof(Data));
    GameRMSHeader& h = data_->header;
    if (UseChunkedFormat()) {
        h.magic = kChunkedMagic;
        h.version = kChunkedVersion;
    } else {
        h.magic = GetMagic();
        h.version = GetVersion();
    }
    h.flags |= kFlagFullscreen | kFlagNotifications;
    h.checksum = 0;
    h.musicVolume = GetDefaultMusicVolume();
    h.soundVolume = GetDefaultSoundVolume();
    h.voiceVolume = GetDefaultVoiceVolume();
    for (auto& p : data_->profiles) ResetProfileRecord(p);
    for (GameRMSChunk* c : chunks_) c->OnStoreReset();
    OnReset();
}

void GameRMS::ResetChunks()
{
    // The list is emptied before an owner is touched, so a lookup made from an owner's Reset or
    // destructor cannot find one already deleted. Persistent owners are reset and dropped from the
    // list but not deleted.
    std::vector<GameRMSChunk*> owners;
    owners.swap(chunks_);
    for (GameRMSChunk* c : owners) {
        c->Reset();
        if (!c->IsPersistent()) delete c;
    }
    // With its owners gone the store must not be saved, as the file would lose their data. Save
    // refuses until the next load.
    loaded_ = false;
}

GameRMSChunk* GameRMS::FindChunk(uint32_t id, bool create)
{
    for (GameRMSChunk* c : chunks_) {
        if (c->GetId() == id) return c;
    }
    if (create) {
        if (GameRMSChunk* c = GameRMSChunk::Create(id)) {
            // Listed before Init runs: an Init that looks up its own id then finds this object
            // instead of creating a second one.
            chunks_.push_back(c);
            c->Init();
            return c;
        }
    }
    // Also reached when create is false and the owner is not listed. ReadContainer takes the null
    // as a reason to step over the chunk, not to give up the file.
    LOG_MSG(MSG_ERROR) << "Unknown data chunk ID detected: " << id;
    return nullptr;
}

// ---- Profiles -------------------------------------------------------------------------------

void GameRMS::SetProfile(int32_t index)
{
    GameRMSHeader& h = data_->header;
    if (index < 0 || index >= h.profileCount) {
        LOG_MSG(MSG_WARNING) << "Invalid profile ID " << index;
        return;
    }
    h.currentProfile = index;
    // Told after currentProfile has changed, so owners that ask the store for the current profile
    // already get the new one.
    for (GameRMSChunk* c : chunks_) c->OnProfileSelected(index);
    OnProfileSelected(index);
    LOG_MSG(MSG_COMMENT) << "Setting profile " << index;
}

// Closes the gap by moving the later records down, then tells the owners while profileCount still
// includes the deleted profile, and lowers the count last. Owners that keep data by profile index
// have to shift it in the same way.
void GameRMS::DeleteProfile(int32_t index)
{
    GameRMSHeader& h = data_->header;
    if (index < 0 || index >= h.profileCount) {
        LOG_MSG(MSG_WARNING) << "Invalid profile ID " << index;
        return;
    }
    GameRMSProfile* p = data_->profiles;
    std::memset(&p[index], 0, sizeof(GameRMSProfile));
    if (index + 1 < h.profileCount) {
        std::memmove(&p[index], &p[index + 1], sizeof(GameRMSProfile) * size_t(h.profileCount - index - 1));
    }
    for (GameRMSChunk* c : chunks_) c->OnProfileDeleted(index);
    OnProfileDeleted(index);
    --h.profileCount;
    LOG_MSG(MSG_COMMENT) << "Deleting profile " << index << ", " << h.profileCount << " profiles left";
    // Keeps the same profile current when an earlier one goes: with three profiles and current 2,
    // deleting 1 leaves current 1, which is the same record after the move. Deleting the current
    // profile selects the one before it. Deleting profile 0 while it is current gives -1, and
    // GetCurrentProfile answers null until another is chosen.
    if (h.currentProfile >= index) --h.currentProfile;
}

void GameRMS::ResetProfile(int32_t index)
{
    if (index < 0 || index >= data_->header.profileCount) {
        LOG_MSG(MSG_WARNING) << "Invalid profile ID " << index;
        return;
    }
    GameRMSProfile& p = data_->profiles[index];
    // Copied into strings before the wipe, since the fields themselves are about to be cleared. Of
    // the flags only the debug bit survives; a fullscreen choice kept in the profile is lost.
    const std::string name = p.name, second = p.second, third = p.third;
    const uint32_t debug = p.flags & kProfileDebug;
    ResetProfileRecord(p);
    CopyText(p.name, sizeof(p.name), name);
    CopyText(p.second, sizeof(p.second), second);
    CopyText(p.third, sizeof(p.third), third);
    p.flags = debug;
    LOG_MSG(MSG_COMMENT) << "Resetting profile " << index;
    OnProfileReset(index);
}

// A bad index yields a writable dummy, so writes through it vanish silently. Callers that must
// know whether a profile exists should use GetCurrentProfile or check the index.
GameRMSProfile& GameRMS::GetProfile(int32_t index)
{
    if (index >= 0 && index < data_->header.profileCount) return data_->profiles[index];
    // Shared by every bad index: zeroed on each call, so what one caller wrote into it never
    // reaches the next.
    static GameRMSProfile empty;
    std::memset(&empty, 0, sizeof(empty));
    return empty;
}

GameRMSProfile* GameRMS::GetCurrentProfile()
{
    const GameRMSHeader& h = data_->header;
    // Null before a load has finished as well as for an index out of range, so the settings
    // functions fall back to the header in both cases.
    if (!loaded_ || h.currentProfile < 0 || h.currentProfile >= h.profileCount) return nullptr;
    return &data_->profiles[h.currentProfile];
}

bool GameRMS::ProfileExists(const std::string& name, bool caseSensitive)
{
    for (int32_t i = 0; i < data_->header.profileCount; ++i) {
        const char* stored = data_->profiles[i].name;
        const size_t length = std::strlen(stored);
        // The lengths are compared first, so memcmp never runs past the end of either text.
        if (caseSensitive ? (name.size() == length && std::memcmp(name.data(), stored, length) == 0)
                          : num::EqualsNoCase(name, std::string_view(stored, length))) {
            return true;
        }
    }
    return false;
}

bool GameRMS::ProfileExistsW(const std::u16string& name, bool caseSensitive)
{
    return ProfileExists(num::ToString(name), caseSensitive);
}

bool GameRMS::AddProfile(const std::string& name, const std::string& second, const std::string& third)
{
    GameRMSHeader& h = data_->header;
    if (h.profileCount >= kMaxProfiles) {
        LOG_MSG(MSG_WARNING) << "Unable to add a profile.. delete one first!";
        return false;
    }
    // Checked before anything changes: a refused profile leaves the current one current.
    if (name.size() > kMaxTextLength || second.size() > kMaxTextLength || third.size() > kMaxTextLength) {
        LOG_MSG(MSG_WARNING) << "Unable to add a profile: its texts must be at most " << kMaxTextLength
                             << " characters";
        return false;
    }
    const int32_t index = h.profileCount;
    // The callbacks below run before profileCount grows and before the texts are set. During them
    // GetCurrentProfile still answers null and GetProfile(index) gives the shared dummy, so an
    // owner must work from the index it is handed.
    h.currentProfile = index;
    GameRMSProfile& p = data_->profiles[index];
    std::memset(&p, 0, sizeof(p));
    for (GameRMSChunk* c : chunks_) c->OnProfileAdded(index);
    OnProfileCreated(index);

    const std::string& code = debugAccessText_;
    // The name only has to begin with the code, in either case: with the code "dev", "Dev Anna"
    // gets the flag and "de" does not. The test for an empty code matters, because an empty prefix
    // would match every name.
    if (!code.empty() && name.size() >= code.size() && num::EqualsNoCase(std::string_view(name).substr(0, code.size()), code)) {
        p.flags |= kProfileDebug;
    } else {
        p.flags &= ~kProfileDebug;
    }
    CopyText(p.name, sizeof(p.name), name);
    CopyText(p.second, sizeof(p.second), second);
    CopyText(p.third, sizeof(p.third), third);
    LOG_MSG(MSG_COMMENT) << "Adding profile " << name << " [ " << second << "] to index " << h.profileCount;
    // From here on the new record is a full profile, so ActivateNewProfile can select it by its
    // index.
    ++h.profileCount;
    return ActivateNewProfile(h.profileCount - 1);
}

// Stops at the first broken rule and reports it through OnError, changing nothing. AddProfile
// itself checks just the number of profiles and the text lengths, so a caller that wants these
// rules must ask here first.
bool GameRMS::ValidateProfileName(const std::string& name)
{
    if (name.empty()) {
        OnError(kErrorNameEmpty);
        return false;
    }
    if (name.size() > kMaxProfileNameLength) {
        OnError(kErrorNameTooLong);
        return false;
    }
    const bool blank = std::all_of(name.begin(), name.end(), [](char ch) {
        // char may be signed, and then the byte 0xFF would compare as -1. The range from tab to
        // carriage return also covers line feed, vertical tab and form feed.
        const auto c = static_cast<unsigned char>(ch);
        return c == ' ' || (c >= '\t' && c <= '\r') || c == 0xFF;
    });
    if (blank) {
        OnError(kErrorNameBlank);
        return false;
    }
    // Outer blanks do not make a name different: " Anna " is refused when "anna" is stored. The
    // length limit above was applied to the untrimmed text.
    const std::string trimmed = num::Trim(name);
    for (int32_t i = 0; i < data_->header.profileCount; ++i) {
        const char* stored = data_->profiles[i].name;
        if (num::EqualsNoCase(trimmed, stored)) {
            OnError(kErrorNameExists);
            return false;
        }
    }
    return true;
}

bool GameRMS::ValidateProfileNameW(const std::u16string& name)
{
    return ValidateProfileName(num::ToString(name));
}

void GameRMS::SetDebugProfile(bool flag)
{
    // Silently does nothing when debug profiles are not allowed or no profile is current.
    if (!AllowsDebugProfiles()) return;
    GameRMSProfile* p = GetCurrentProfile();
    if (!p) return;
    if (flag) p->flags |= kProfileDebug;
    else p->flags &= ~kProfileDebug;
}

// ---- Settings -------------------------------------------------------------------------------

void GameRMS::SetHeaderFlag(uint32_t flag, bool on)
{
    if (on) data_->header.flags |= flag;
    else data_->header.flags &= ~flag;
}

bool GameRMS::IsFullscreen()
{
    if (KeepsSettingsPerProfile()) {
        if (GameRMSProfile* p = GetCurrentProfile()) return (p->flags & kProfileFullscreen) != 0;
    }
    return (data_->header.flags & kFlagFullscreen) != 0;
}

void GameRMS::SetFullscreen(bool on)
{
    // The header gets the value even when settings belong to the profile, because IsFullscreen
    // reads it from there while no profile is current.
    SetHeaderFlag(kFlagFullscreen, on);
    if (KeepsSettingsPerProfile()) {
        if (GameRMSProfile* p = GetCurrentProfile()) {
            if (on) p->flags |= kProfileFullscreen;
            else p->flags &= ~kProfileFullscreen;
        }
    }
}

void GameRMS::SetLanguage(const std::string& name)
{
    CopyText(data_->header.language, sizeof(data_->header.language), name);
    // Passes on the stored copy instead of name, so the language in use is the one a later load
    // will see, even if the text was cut to fit.
    lang::SetCurrentLanguage(data_->header.language);
}

// ---- Writing --------------------------------------------------------------------------------

bool GameRMS::WriteContainer(util::AbstractFile& file, int32_t profile)
{
    // A negative profile selects the global data, any other value that profile's data. An owner
    // with nothing to store gets no chunk at all, but the container is written even when it stays
    // empty. A single failing owner fails the whole image, and BuildImage then gives it up.
    util::ChunkWriter container(file);
    if (!container.BeginWithIdVersion(kContainerId, 0)) return false;
    for (GameRMSChunk* c : chunks_) {
        if (!(profile < 0 ? c->HasGlobalData() : c->HasProfileData())) continue;
        util::ChunkWriter inner(file);
        if (!inner.BeginWithIdVersion(c->GetId(), c->GetVersion())) return false;
        if (!(profile < 0 ? c->WriteGlobalData(file) : c->WriteProfileData(file, profile))) {
            LOG_MSG(MSG_ERROR) << "Data chunk " << c->GetId() << " failed to write its data";
            return false;
        }
        if (!inner.End()) return false;
    }
    return container.End();
}

bool GameRMS::Serialise(util::MemoryFile& image)
{
    GameRMSHeader& h = data_->header;
    // Works on a copy so that the checksum field is zero in the image while BuildImage computes
    // the sum.
    GameRMSHeader out = h;
    out.checksum = 0;
    if (UseChunkedFormat()) {
        // The header read from an older file still carries that file's magic and version.
        out.magic = kChunkedMagic;
        out.version = kChunkedVersion;
        // The two sizes come first so that a reader whose structures have another size can still
        // step over the data. They also put the header's magic at offset 8, where VerifyChecksum
        // looks for this layout.
        if (!WriteWord(image, kHeaderSize) || !WriteWord(image, kProfileSize)) return false;
        if (!image.Write(&out, kHeaderSize)) return false;
        const int32_t count = std::clamp(h.profileCount, 0, kMaxProfiles);
        // Each profile is a chunk of its own holding the record, the owners' data and the game's
        // additions. A reader can thus drop one bad profile and carry on with the next.
        for (int32_t i = 0; i < count; ++i) {
            util::ChunkWriter chunk(image);
            if (!chunk.Begin()) return false;
            if (!image.Write(&data_->profiles[i], kProfileSize)) return false;
            if (!WriteContainer(image, i)) return false;
            if (!WriteProfileCustom(image, i)) return false;
            if (!chunk.End()) return false;
        }
    } else {
        // The counts are corrected in memory as well as in the copy: a count of 3 with current 7
        // becomes 3 and 2. This layout always holds kMaxProfiles records and has no place for the
        // owners' per-profile data.
        h.profileCount = std::clamp(h.profileCount, 0, kMaxProfiles);
        if (h.currentProfile > 0 && h.currentProfile >= h.profileCount) h.currentProfile = h.profileCount - 1;
        out.profileCount = h.profileCount;
        out.currentProfile = h.currentProfile;
        out.magic = GetMagic();
        out.version = GetVersion();
        if (!image.Write(&out, kHeaderSize)) return false;
        if (!image.Write(data_->profiles, kProfileSize * kMaxProfiles)) return false;
    }
    // Both layouts end alike, with the global container followed by the game's own data. ReadData
    // relies on this order.
    if (!WriteContainer(image, -1)) return false;
    return SaveCustom(image);
}

// Hashes the image as if the four checksum bytes were zero, so the result is the same before and
// after the sum is stored there. For size 100 and offset 20 it takes bytes 0 to 19, four zeros,
// then the 76 bytes from 24 on. An image too short to hold the field is hashed as it is. The sum
// is widened to 64 bits so that a large offset cannot wrap.
uint32_t GameRMS::ComputeChecksum(const uint8_t* image, uint32_t size, uint32_t offset)
{
    if (static_cast<uint64_t>(offset) + 4 > size) return num::HashBytes(image, size);
    const uint8_t zero[4] = {0, 0, 0, 0};
    uint32_t h = num::HashBytesContinue(image, offset, true, 0);
    h = num::HashBytesContinue(zero, 4, false, h);
    return num::HashBytesContinue(image + offset + 4, size - offset - 4, false, h);
}

bool GameRMS::BuildImage(std::vector<uint8_t>& out)
{
    out.clear();
    util::MemoryFile image;
    image.Open();
    if (!Serialise(image)) {
        // The previous file is kept rather than replaced by a partial image.
        LOG_MSG(MSG_ERROR) << "Failed to serialise the save data";
        OnError(kErrorWrite);
        return false;
    }
    const uint32_t size = image.GetSize();
    // The sum covers the uncompressed image and is written into it before packing. A compressed
    // file carries a second hash over the packed bytes, in its own header.
    const uint32_t offset = UseChunkedFormat() ? kChunkedChecksumOffset : kFixedChecksumOffset;
    if (static_cast<uint64_t>(offset) + 4 <= size) {
        const uint32_t sum = ComputeChecksum(image.GetBuffer(), size, offset);
        std::memcpy(image.GetBuffer() + offset, &sum, 4);
    }
    if (!UseCompression()) {
        out.assign(image.GetBuffer(), image.GetBuffer() + size);
        return true;
    }

    GameRMSCompressedHeader header{};
    header.magic = kCompressedMagic;
    header.method = GetCompressionMethod();
    header.uncompressedSize = size;
    std::vector<uint8_t> packed;
    // compressedSize is used below as the number of bytes to take from packed, so it must not
    // exceed what the vector holds.
    if (!Compress(image, header, packed) || header.compressedSize > packed.size()) {
        LOG_MSG(MSG_ERROR) << "Failed to compress save file!!";
        return false;
    }
    util::MemoryFile container;
    container.Open();
    // Reserves the header's place at the front; the filled header overwrites it once the packed
    // data and the end marker are in.
    const GameRMSCompressedHeader blank{};
    if (!container.Write(&blank, sizeof(blank))) {
        LOG_MSG(MSG_ERROR) << "Failed to prepare compressed header!!";
        return false;
    }
    if (!container.Write(packed.data(), header.compressedSize)) {
        LOG_MSG(MSG_ERROR) << "Failed to prepare compressed data!!";
        return false;
    }
    if (!WriteWord(container, kCompressedEnd)) {
        LOG_MSG(MSG_ERROR) << "Failed to set EOF after compressed data!!";
        return false;
    }
    const uint32_t end = container.GetSize();
    container.SetPos(0);
    // The size must be the same as before the header went in, which shows that it replaced the
    // blank one and did not lengthen the container.
    if (!container.Write(&header, sizeof(header)) || container.GetSize() != end) {
        LOG_MSG(MSG_ERROR) << "Failed to write compressed file info!!";
        return false;
    }
    out.assign(container.GetBuffer(), container.GetBuffer() + end);
    return true;
}

bool GameRMS::Compress(util::MemoryFile& image, GameRMSCompressedHeader& header, std::vector<uint8_t>& out)
{
    if (header.method != 0) return false;
    return util::CompressBuffer(image, out, header.compressedSize, header.hash);
}

// Method 0 is the single one known here, matching Compress. A file that names another is refused
// instead of being inflated on a guess.
bool GameRMS::Uncompress(const GameRMSCompressedHeader& header, const uint8_t* source, std::vector<uint8_t>& out)
{
    if (header.method != 0) return false;
    return InflateExactly(source, header.compressedSize, header.uncompressedSize, out);
}

// Writes the bytes beside the target, reads them back, compares them in full and only then
// renames, so a failed write leaves the file at path untouched. The length is cut to 32 bits, so
// callers must have refused larger data before.
bool GameRMS::WriteVerified(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temp = GetSideFileName(".tmp");
    const auto result = fileOps_->WriteAll(temp, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (result == GameRMSFileOps::kOpenFailed) {
        LOG_MSG(MSG_ERROR) << "Unable to open the save file for writing: " << temp;
        OnError(kErrorOpenTemp);
        return false;
    }
    std::vector<uint8_t> back;
    if (result != GameRMSFileOps::kWritten || !fileOps_->ReadAll(temp, back) || back != bytes) {
        LOG_MSG(MSG_ERROR) << "Failed to write the save file: " << temp;
        fileOps_->Remove(temp);
        OnError(kErrorWrite);
        return false;
    }
    // Save passes the temporary name itself to get just the write and the check, as it still has
    // to move the old save before the new one takes its place.
    if (path == temp) return true;
    if (!ReplaceFile(temp, path)) {
        LOG_MSG(MSG_ERROR) << "Unable to move " << temp << " to " << path;
        fileOps_->Remove(temp);
        OnError(kErrorWrite);
        return false;
    }
    return true;
}

// Refuses while nothing is loaded, which protects a file that could not be read for lack of
// memory. The dirty mark is cleared only when the new file stands under its final name, so a
// failed save can be tried again.
bool GameRMS::Save()
{
    if (!loaded_) return false;
    std::vector<uint8_t> image;
    if (!BuildImage(image)) return false;
    if (image.size() > UINT32_MAX) {
        OnError(kErrorWrite);
        return false;
    }
    // The new image must be complete on disk before the old save moves anywhere.
    const std::string temp = GetSideFileName(".tmp");
    if (!WriteVerified(temp, image)) return false;

    std::string movedTo;
    if (FileExists(savePath_)) {
        std::string target;
        // A save in the older layout is set aside as ".old" when the first chunked one replaces
        // it. Otherwise a good save becomes the backup. If neither applies, target stays empty and
        // the rename below simply replaces the file.
        if (fixedLayoutOnDisk_ && UseChunkedFormat()) target = GetSideFileName(".old");
        // Only a save known to be good may replace the backup.
        else if (KeepsBackup() && saveOnDiskGood_) target = GetBackupFileName();
        if (!target.empty() && target != savePath_) {
            // From this rename until the next one no file bears the save's own name. If the
            // program stops in between after moving the save to the backup, LoadFromDisk finds the
            // backup alone and restores from it.
            if (!ReplaceFile(savePath_, target)) {
                LOG_MSG(MSG_ERROR) << "Unable to move the save file to " << target;
                fileOps_->Remove(temp);
                OnError(kErrorWrite);
                return false;
            }
            movedTo = target;
        }
    }
    if (!ReplaceFile(temp, savePath_)) {
        LOG_MSG(MSG_ERROR) << "Unable to replace the save file " << savePath_;
        // Puts the old save back under its name, so a failed replacement leaves the player with
        // the previous state.
        if (!movedTo.empty()) ReplaceFile(movedTo, savePath_);
        fileOps_->Remove(temp);
        OnError(kErrorWrite);
        return false;
    }
    if (UseChunkedFormat()) fixedLayoutOnDisk_ = false;
    // The image was read back and compared before the rename, so the next save may turn this file
    // into the backup.
    saveOnDiskGood_ = true;
    dirty_ = false;
    return true;
}

// ---- Reading --------------------------------------------------------------------------------

bool GameRMS::Unpack(std::vector<uint8_t>& image)
{
    // The checks run from cheap to costly, and nothing is inflated until the packed bytes match
    // their hash. image is replaced only on success; on failure it still holds the packed file.
    if (image.size() < sizeof(GameRMSCompressedHeader)) {
        LOG_MSG(MSG_ERROR) << "Invalid compressed file size!!";
        return false;
    }
    GameRMSCompressedHeader header;
    std::memcpy(&header, image.data(), sizeof(header));
    if (header.magic != kCompressedMagic) {
        LOG_MSG(MSG_ERROR) << "Invalid compressed file magic number!!";
        return false;
    }
    // The 36 bytes are all that surrounds the packed data, the header in front and the four-byte
    // marker behind: 100 packed bytes make a file of 136. The 64-bit sum keeps a huge declared
    // size from wrapping to a small one that would match.
    if (image.size() != static_cast<uint64_t>(header.compressedSize) + 36) {
        LOG_MSG(MSG_ERROR) << "Unexpected compressed file size!!";
        return false;
    }
    // The writer zeroes the reserved words and ends with its marker; anything else is damage.
    if (header.reserved[0] != 0 || header.reserved[1] != 0 || header.reserved[2] != 0) {
        LOG_MSG(MSG_ERROR) << "Invalid compressed file header!!";
        return false;
    }
    if (WordAt(image.data(), static_cast<uint32_t>(image.size() - 4)) != kCompressedEnd) {
        LOG_MSG(MSG_ERROR) << "Invalid compressed file end marker!!";
        return false;
    }
    if (header.compressedSize == 0 || header.uncompressedSize == 0) return false;
    const uint8_t* packed = image.data() + sizeof(header);
    if (num::HashBytes(packed, header.compressedSize) != header.hash) {
        LOG_MSG(MSG_ERROR) << "Invalid compressed file checksum!!";
        return false;
    }
    std::vector<uint8_t> out;
    // The ratio is a 64-bit constant, so the product cannot overflow. Ten packed bytes may claim
    // at most 10 * 1032 + 1024 = 11344 bytes; a higher claim is refused before inflating starts.
    if (header.uncompressedSize > kMaxImageSize ||
        header.uncompressedSize > header.compressedSize * kMaxInflateRatio + 1024 ||
        !Uncompress(header, packed, out)) {
        LOG_MSG(MSG_ERROR) << "Failed to uncompress data!!";
        return false;
    }
    image.swap(out);
    return true;
}

bool GameRMS::VerifyChecksum(const std::vector<uint8_t>& image)
{
    // Twelve bytes are the least that lets the word at offset 8 be read.
    if (image.size() < 12 || image.size() > UINT32_MAX) return false;
    const uint32_t size = static_cast<uint32_t>(image.size());
    uint32_t offset;
    // The layout is recognised by where its magic stands: at offset 8 behind the two size words,
    // or at the very start. An image with neither has no known checksum place and counts as
    // damaged.
    if (WordAt(image.data(), 8) == kChunkedMagic) offset = kChunkedChecksumOffset;
    else if (WordAt(image.data(), 0) == GetMagic()) offset = kFixedChecksumOffset;
    else return false;
    if (size < offset + 4) return false;
    return ComputeChecksum(image.data(), size, offset) == WordAt(image.data(), offset);
}

bool GameRMS::ReadContainer(vfs::FileData& stream, int32_t profile)
{
    util::ChunkReader reader(stream);
    uint32_t version = 0;
    const int found = reader.NextWithIdVersion(kContainerId, version, false);
    // A missing container is no error. At the end of the data there is nothing to read, and a
    // chunk of another kind is handed back by rewinding, so that the loader called next finds it.
    if (found == util::ChunkReader::kDamaged) return false;
    if (found == util::ChunkReader::kNoChunk) return true;
    if (found == util::ChunkReader::kOther) {
        reader.Rewind();
        return true;
    }
    const uint64_t end = static_cast<uint64_t>(reader.GetStart()) + reader.GetLength();
    if (stream.position > end) return false;  // too short for its own id and version

    vfs::FileData body;
    Window(body, stream, static_cast<uint32_t>(end - stream.position));
    util::ChunkReader inner(body);
    std::vector<uint32_t> seen;
    while (body.position < body.size) {
        if (inner.Next() != util::ChunkReader::kOk) return false;
        const uint32_t chunkEnd = inner.GetStart() + inner.GetLength();
        // A chunk this short is stepped over, and the ones behind it are still read.
        if (inner.GetLength() < 16) {
            inner.SkipToEnd();
            continue;
        }
        uint32_t id = 0, stored = 0;
        ReadWord(body, id);
        ReadWord(body, stored);
        // The first chunk with an id wins; loading the second would overwrite what the owner has
        // already taken in.
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
            LOG_MSG(MSG_ERROR) << "Duplicate chunk data found, ID: " << id;
            inner.SkipToEnd();
            continue;
        }
        seen.push_back(id);
        if (GameRMSChunk* owner = FindChunk(id, true)) {
            // The owner sees its own payload only, and reading goes on at the chunk's end.
            vfs::FileData payload;
            Window(payload, body, chunkEnd - body.position);
            // A refusal is passed up: for a profile it costs that profile, for global data the
            // whole file is refused.
            const bool ok = profile < 0 ? owner->LoadGlobalData(payload, stored)
                                        : owner->LoadProfileData(payload, profile, stored);
            if (!ok) {
                LOG_MSG(MSG_ERROR) << "Data chunk " << id << " refused its data";
                return false;
            }
            // Unread bytes merely earn a warning. The owner had a view of its own, so stopping
            // early cannot shift where the next chunk begins.
            if (payload.position != payload.size) {
                LOG_MSG(MSG_WARNING) << "Data chunk " << id << " left " << payload.Remaining() << " bytes unread";
            }
        }
        inner.SkipToEnd();
    }
    // body is a separate view and reading it did not move stream, so the position is set past the
    // container by hand.
    stream.position = static_cast<uint32_t>(end);
    return true;
}

// The record size comes from the file. A shorter record fills the front and leaves the rest at the
// defaults, which requires the slot to have been reset; of a longer one, the surplus is skipped.
// Records 20 bytes larger than kProfileSize therefore load with those 20 ignored.
bool GameRMS::ReadProfile(vfs::FileData& stream, uint32_t recordSize, int32_t index)
{
    GameRMSProfile& p = data_->profiles[index];
    const uint32_t n = std::min(recordSize, kProfileSize);
    if (!stream.Read(&p, n) || !Skip(stream, recordSize - n)) {
        OnError(kErrorTruncated);
        return false;
    }
    TerminateTexts(p);
    if (!ReadContainer(stream, index) || !LoadProfileCustom(stream, index)) {
        OnError(kErrorBadData);
        return false;
    }
    return true;
}

bool GameRMS::ReadData(vfs::FileData& stream)
{
    uint32_t w0 = 0, w1 = 0, w2 = 0;
    if (stream.size < 12) {
        OnError(kErrorTooShort);
        return false;
    }
    stream.position = 0;
    ReadWord(stream, w0);
    ReadWord(stream, w1);
    ReadWord(stream, w2);
    GameRMSHeader& h = data_->header;

    // The fixed layout is accepted even by a store that writes chunks, which is how an older save
    // gets converted at its next save. The reverse does not hold: a chunked file is refused when
    // the store uses the fixed layout.
    if (w0 == GetMagic()) {
        fixedLayoutOnDisk_ = true;
        stream.position = 0;
        if (!stream.Read(&h, kHeaderSize)) {
            OnError(kErrorTruncated);
            return false;
        }
        if (h.version != GetVersion() || h.magic != GetMagic() ||
            !stream.Read(data_->profiles, kProfileSize * kMaxProfiles)) {
            OnError(kErrorBadData);
            return false;
        }
        // A negative count would let a new profile land before the first record.
        h.profileCount = std::clamp(h.profileCount, 0, kMaxProfiles);
        if (h.currentProfile > 0 && h.currentProfile >= h.profileCount) h.currentProfile = h.profileCount - 1;
        for (auto& p : data_->profiles) TerminateTexts(p);
    } else {
        if (w2 != kChunkedMagic || !UseChunkedFormat()) {
            OnError(kErrorBadData);
            return false;
        }
        fixedLayoutOnDisk_ = false;
        stream.position = 8;
        const uint32_t headerSize = w0, recordSize = w1;
        const uint32_t n = std::min(headerSize, kHeaderSize);
        if (!stream.Read(&h, n) || !Skip(stream, headerSize - n)) {
            OnError(kErrorTruncated);
            return false;
        }
        if (h.version != kChunkedVersion || h.magic != kChunkedMagic) {
            OnError(kErrorBadData);
            return false;
        }
        // Taken aside because the header's count is later replaced by the number that really
        // loaded. A negative count runs the loop zero times, and one that is too high ends when no
        // further chunk is found.
        const int32_t fileCount = h.profileCount;
        int32_t loadedCount = 0, failed = 0;
        util::ChunkReader reader(stream);
        for (int32_t j = 0; j < fileCount; ++j) {
            const int found = reader.Next();
            if (found == util::ChunkReader::kDamaged) {
                OnError(kErrorTruncated);
                return false;
            }
            if (found != util::ChunkReader::kOk) {
                OnError(kErrorBadData);
                return false;
            }
            if (loadedCount >= kMaxProfiles) {
                LOG_MSG(MSG_ERROR) << "Too many profiles to load (" << j << " vs " << kMaxProfiles
                                   << "); discarding extra profile!!";
                // The surplus chunk must still be passed, as the global container is expected
                // right after the last profile.
                reader.SkipToEnd();
                continue;
            }
            const uint32_t payloadSize = reader.GetStart() + reader.GetLength() - stream.position;
            vfs::FileData payload;
            Window(payload, stream, payloadSize);
            if (ReadProfile(payload, recordSize, loadedCount)) {
                // The slot advances only after success, so later profiles close up over a failed
                // one. If the second of three fails, the third lands at index 1 and the count
                // becomes 2.
                ++loadedCount;
            } else {
                // The next profile is read over a reset record, not over this one's remains.
                ResetProfileRecord(data_->profiles[loadedCount]);
                LOG_MSG(MSG_WARNING) << "Skipping profile " << j << " because it failed to load!!";
                ++failed;
            }
            reader.SkipToEnd();
        }
        // If profiles were present and none loaded, the file is refused so that the backup gets
        // its chance. A file that simply holds no profiles passes.
        if (failed > 0 && loadedCount == 0) {
            OnError(kErrorBadData);
            return false;
        }
        h.profileCount = loadedCount;
        if (h.currentProfile >= loadedCount) h.currentProfile = loadedCount > 0 ? loadedCount - 1 : 0;
    }
    h.checksum = 0;
    Terminate(h.language, sizeof(h.language));

    if (!ReadContainer(stream, -1) || !LoadCustom(stream)) {
        OnError(kErrorBadData);
        return false;
    }
    return true;
}

GameRMS::ImageResult GameRMS::LoadImage(std::vector<uint8_t>& image)
{
    // Starts from defaults, because ReadProfile leaves untouched whatever a short record does not
    // cover. The results differ in meaning: kUnreadable and kBadChecksum mean damaged bytes,
    // kRefused means the bytes are intact but their content was not accepted, and LoadFromDisk
    // treats the two groups differently.
    Reset();
    if (image.size() > UINT32_MAX) return ImageResult::kUnreadable;
    if (image.size() > 4 && WordAt(image.data(), 0) == kCompressedMagic && !Unpack(image)) {
        return ImageResult::kUnreadable;
    }
    if (!VerifyChecksum(image)) return ImageResult::kBadChecksum;
    vfs::FileData stream;
    stream.Borrow(image.data(), static_cast<uint32_t>(image.size()));
    return ReadData(stream) ? ImageResult::kOk : ImageResult::kRefused;
}

bool GameRMS::KeepDamagedFile()
{
    const std::string kept = GetSideFileName(".crc");
    // Takes the save away from its normal name, replacing a damaged copy kept earlier. If the move
    // fails, the file stays where it was.
    if (!ReplaceFile(savePath_, kept)) {
        LOG_MSG(MSG_ERROR) << "Unable to keep the damaged save file as " << kept;
        return false;
    }
    LOG_MSG(MSG_WARNING) << "Damaged save file kept as " << kept;
    return true;
}

void GameRMS::StartFresh()
{
    Reset();
    // Must be set before Save, which would otherwise refuse. The result of the save is not needed,
    // since the store can be used in memory without a file.
    loaded_ = true;
    Save();
    loadFailed_ = true;
}

void GameRMS::Load()
{
    try {
        LoadFromDisk();
    } catch (const std::bad_alloc&) {
        // Cleared so that Save refuses: the file on disk may be perfectly good, and the
        // half-filled store must not replace it.
        loaded_ = false;
        loadFailed_ = true;
        LOG_MSG(MSG_ERROR) << "Out of memory loading the save file " << savePath_
                           << "; it is left as it is and nothing will be saved over it";
        try {
            // Resetting calls into the owners, which may allocate as well. A second failure is
            // swallowed so that Load still returns normally.
            Reset();
        } catch (const std::bad_alloc&) {
        }
    }
}

void GameRMS::LoadFromDisk()
{
    Reset();
    // Assumed bad until proven otherwise, so that no later save moves an unchecked file over the
    // backup.
    saveOnDiskGood_ = false;
    const bool exists = FileExists(savePath_);
    std::vector<uint8_t> image;
    const bool read = exists && fileOps_->ReadAll(savePath_, image);
    const ImageResult result = read ? LoadImage(image) : ImageResult::kUnreadable;

    if (result == ImageResult::kOk) {
        loaded_ = true;
        loadFailed_ = false;
        saveOnDiskGood_ = true;
        return;
    }
    if (result == ImageResult::kRefused) {
        loaded_ = true;
        loadFailed_ = true;
        // Moved aside first: left in place, the next save would push it over the backup.
        const bool kept = KeepDamagedFile();
        OnLoadFailed();
        // OnLoadFailed clears loadFailed_ when the backup could be restored. Only then is the copy
        // set aside no longer needed.
        if (kept && !loadFailed_ && !KeepsCorruptCopy()) fileOps_->Remove(GetSideFileName(".crc"));
        return;
    }
    if (exists) {
        OnError(kErrorChecksum);
        LOG_MSG(MSG_ERROR) << "Invalid CRC32! Trying to restore from backup";
        // Kept until recovery has been tried; without a usable backup it stays for good.
        const bool kept = KeepDamagedFile();
        if (KeepsBackup() && RecoverFromBackup()) {
            if (kept && !KeepsCorruptCopy()) fileOps_->Remove(GetSideFileName(".crc"));
            return;
        }
    } else if (KeepsBackup() && FileExists(GetBackupFileName())) {
        LOG_MSG(MSG_WARNING) << "Save file missing; restoring from backup";
        if (RecoverFromBackup()) return;
    }
    // Also the path of a first run, where neither a save nor a backup exists. loadFailed_ is
    // therefore set there too and does not by itself mean that a file was damaged.
    StartFresh();
}

bool GameRMS::RecoverFromBackup()
{
    const std::string backup = GetBackupFileName();
    // Without a backup name, or with one that differs from the save path at most in case, there is
    // no second file to restore from.
    if (backup.empty() || num::EqualsNoCase(backup, savePath_)) return false;

    std::vector<uint8_t> bytes;
    if (FileExists(backup) && fileOps_->ReadAll(backup, bytes)) {
        // Set as soon as the backup has been read, before it is known to be good. This keeps
        // OnLoadFailed from trying the same backup again and suppresses the second message further
        // down.
        restoredFromBackup_ = true;
        // LoadImage unpacks in place, so it gets a copy. The untouched bytes are what is written
        // back as the save file.
        std::vector<uint8_t> image = bytes;
        if (LoadImage(image) == ImageResult::kOk) {
            loaded_ = true;
            loadFailed_ = false;
            // The backup is copied, not moved: it stays until a good save replaces it.
            if (WriteVerified(savePath_, bytes)) saveOnDiskGood_ = true;
            else LOG_MSG(MSG_ERROR) << "Unable to write the restored save file " << savePath_;
            // Recovery counts as done even if the file could not be written, because the data are
            // in memory. saveOnDiskGood_ then stays false, and the next save leaves the backup
            // alone.
            LOG_MSG(MSG_ERROR) << "Savegame successfully restored from backup";
            ShowCorruptionMessage(true);
            return true;
        }
        Reset();
        LOG_MSG(MSG_ERROR) << "Restoring savegame from backup failed";
        ShowCorruptionMessage(false);
        return false;
    }
    LOG_MSG(MSG_ERROR) << "Cannot find backup file";
    if (!restoredFromBackup_) ShowCorruptionMessage(false);
    return false;
}

void GameRMS::OnLoadFailed()
{
    // Drops whatever was read before the content was refused. If no recovery follows, the store
    // stays loaded and empty.
    Reset();
    if (!restoredFromBackup_ && RecoversBadData() && RecoverFromBackup()) loadFailed_ = false;
}

void GameRMS::ShowCorruptionMessage(bool restored)
{
    const lang::StrMan& table = lang::StrMan::GetInstance();
    std::u16string caption, text;
    if (restored) {
        caption = table.Lookup("CORRUPT_SAVE_RECOVERED_HEADER");
        text = table.Lookup("CORRUPT_SAVE_RECOVERED_MSG");
    }
    // Caption and text fall back separately: first the text for a restored save, then the general
    // one, then the built-in English. Without a message sink nothing is shown.
    if (caption.empty()) caption = table.Lookup("CORRUPT_SAVE_HEADER");
    if (text.empty()) text = table.Lookup("CORRUPT_SAVE_MSG");
    if (caption.empty()) caption = u"Saved Game Corrupted";
    if (text.empty()) {
        text = restored ? u"Your profile has been corrupted and successfully restored from backup."
                        : u"Your profile has been corrupted, and is being reset.";
    }
    if (messageSink_) messageSink_(caption, text);
}

// ---- Keyword stores -------------------------------------------------------------------------

int32_t GameRMS::KeywordSource::GetCurrentProfileIndex() const
{
    const GameRMSHeader& h = store_.data_->header;
    // The result -1 means that no profile is current, which is also the answer for an index left
    // outside the count.
    return (h.currentProfile >= 0 && h.currentProfile < h.profileCount) ? h.currentProfile : -1;
}

bool GameRMS::KeywordSource::KeepsKeywordsPerProfile() const
{
    return store_.UseChunkedFormat();
}

bool GameRMS::KeywordSource::ReadsOldKeywordLayout() const
{
    // Follows the file that was read, not the format the store writes. It turns false after the
    // first successful save in chunks.
    return store_.fixedLayoutOnDisk_;
}

// ---- Compression ----------------------------------------------------------------------------

namespace util {

// Reserves zlib's upper bound for the packed size, then cuts the buffer to the length compress2
// reports. The hash covers the packed bytes, which lets Unpack check them before inflating.
// compressedSize and hash are set only on success.
bool CompressBuffer(MemoryFile& file, std::vector<uint8_t>& out, uint32_t& compressedSize, uint32_t& hash)
{
    const uint32_t size = file.GetSize();
    const uint8_t empty = 0;
    // An empty file may have no buffer; zlib then gets the address of a dummy byte together with
    // the size 0.
    const uint8_t* source = file.GetBuffer() ? file.GetBuffer() : &empty;
    uLongf length = ::compressBound(size);
    out.assign(length, 0);
    if (::compress2(out.data(), &length, source, size, 9) != Z_OK || length > UINT32_MAX) {
        out.clear();
        return false;
    }
    out.resize(length);
    compressedSize = static_cast<uint32_t>(length);
    hash = num::HashBytes(out.data(), compressedSize);
    return true;
}

} // namespace util
