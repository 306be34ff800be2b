/*
 * Loads bone animations, keeps them in a set under their base names and poses single bones from
 * them. At construction the set tries the game's pack, then the pack cached in the save folder,
 * then the loose files, and caches what it built from those. Pack entries and loose binaries both
 * go through AddAnimationBin, scripts go through AddAnimationLua, and each fills the same
 * BipedAnimation. Writing runs from SavePAK through WritePAK to WriteAnimationBin and has to match
 * the reader's offsets, with header values and bone heights held as thousandths. Sampling works on
 * the loaded frames alone and changes nothing in the set.
 */
#include "scene/bones/biped_animation_set.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/file_io.h"
#include "core/load_progress.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "ui/ui_sprite.h"

static_assert(std::endian::native == std::endian::little, "biped files are read as the host's memory image");

namespace bones {

namespace {

// The window handler of this platform never changes the content scale.
constexpr float kBipedContentScaleX = 1.0f;
constexpr float kBipedContentScaleY = 1.0f;
// 1/30 as the 32-bit float the frame counts are turned into seconds with.
constexpr float kBipedFrameSeconds = 0.033333335f;
// Fixed fields hold thousandths: 1500 in a file is 1.5.
constexpr float kBipedFixedScale = 1000.0f;

// While either deferral is on, AddAnimationBin neither counts animations nor reports progress.
bool BipedSpriteLoadingDeferred()
{
    return ui::UISprite::GetDeferAllLoading() || ui::UISprite::GetDeferSpriteSetLoading();
}

// A fixed value as the reader turns it into a float.
float BipedFromFixed(int32_t value)
{
    return static_cast<float>(value) / kBipedFixedScale;
}

// value x 1000 truncated toward zero, kept inside the int32 range (NaN gives 0). A value that
// is exactly what the reader makes of a neighbour of the truncation (0.009 is 8.9999996 x 1000)
// is written as that neighbour, so a pack read and written again keeps its values.
int32_t BipedToFixed(float value)
{
    // A float times 1000 is exact in a double, so the truncation and the range tests below see the
    // true product.
    const double scaled = static_cast<double>(value) * kBipedFixedScale;
    // NaN is the one value unequal to itself. It has to leave here because converting it to an
    // integer is undefined.
    if (!(scaled == scaled)) return 0;
    // Both limits are tested before the cast, since casting a double outside the int32 range is
    // undefined.
    if (scaled >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    const auto truncated = static_cast<int32_t>(scaled);
    if (BipedFromFixed(truncated) == value) return truncated;
    // For 0.009 the truncation gives 8, which reads back as 0.008, so 9 is tried and matches. The
    // neighbours are 64-bit so that adding or subtracting one at the edge of the int32 range
    // cannot overflow.
    for (const int64_t neighbour : {int64_t{truncated} + 1, int64_t{truncated} - 1}) {
        if (neighbour < std::numeric_limits<int32_t>::min() || neighbour > std::numeric_limits<int32_t>::max()) continue;
        if (BipedFromFixed(static_cast<int32_t>(neighbour)) == value) return static_cast<int32_t>(neighbour);
    }
    // No integer nearby reads back as this value, so the plain truncation stands: 0.0015 becomes
    // 1.
    return truncated;
}

// Whether a fixed value read from a file is written back as the same float: far from zero a
// float cannot tell neighbouring thousandths apart, and such a value would change on the way.
bool BipedFixedSurvives(int32_t value)
{
    const float read = BipedFromFixed(value);
    // The floats are compared, not the integers: a different integer is fine as long as it reads
    // as the same float.
    return BipedFromFixed(BipedToFixed(read)) == read;
}

// The entry name a pack holds for an animation: its name, with an extension when the name
// holds a dot of its own (the reader takes the base name of an entry).
std::string BipedPackEntryName(const std::string& name)
{
    // A name such as a.b is stored as a.b.bpp, while a name without a dot is stored as it is.
    return name.find('.') == std::string::npos ? name : name + ".bpp";
}

// Copies the bytes because a field inside a pack may lie at any alignment. The caller must have
// checked that four bytes are there.
int32_t BipedReadInt(const uint8_t* at)
{
    int32_t v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

// The unsigned twin, used for magic numbers, the entry count and entry sizes. An entry size read
// as signed could turn negative and upset the bounds arithmetic.
uint32_t BipedReadUInt(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

// Appends the four bytes in host order, which the assertion at the top fixes as little-endian.
void BipedPutInt(std::vector<uint8_t>& out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, sizeof(v));
    out.insert(out.end(), b, b + 4);
}

void BipedPutUInt(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, sizeof(v));
    out.insert(out.end(), b, b + 4);
}

// A fixed field holding a name of at most 63 characters and its NUL. A longer name keeps its
// first 63 characters.
void BipedPutName(std::vector<uint8_t>& out, const std::string& name)
{
    // Zero-filling supplies the terminator and gives the unused tail fixed bytes, so equal names
    // give equal fields. A five-character name is followed by 59 zeros.
    uint8_t field[BipedAnimation::kNameSize] = {};
    std::memcpy(field, name.data(), std::min(name.size(), BipedAnimation::kNameSize - 1));
    out.insert(out.end(), field, field + BipedAnimation::kNameSize);
}

// A name read within its field; false when the field holds no NUL.
bool BipedGetName(const uint8_t* field, std::string& out)
{
    // The search stops at the field's 64 bytes, so a missing terminator cannot pull in the data
    // behind it. The caller guarantees that the whole field is there.
    const void* nul = std::memchr(field, 0, BipedAnimation::kNameSize);
    if (!nul) return false;
    out.assign(reinterpret_cast<const char*>(field), static_cast<const uint8_t*>(nul) - field);
    return true;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t BipedClampSort(int32_t value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

} // namespace

// ---- Sampling ------------------------------------------------------------------------------------

const BipedAnimation::Frame* BipedAnimation::Bone::LookupFrame(int32_t index, bool loop) const
{
    // The smaller of the stored count and the real vector size is used, so the index stays inside
    // the vector even if the two disagree.
    const int32_t count = std::min<int32_t>(frameCount, static_cast<int32_t>(frames.size()));
    if (count <= 0) return nullptr;
    if (index < 0) index = 0;
    // With 30 frames, index 31 gives frame 1 when looping and frame 29 otherwise. Negative indices
    // have already become 0 in both modes.
    if (index >= count) index = loop ? index % count : count - 1;
    return &frames[static_cast<size_t>(index)];
}

bool BipedAnimation::Bone::FramePose(int32_t index, bool loop, math::Vec2& position, math::Vec2& direction) const
{
    const Frame* frame = LookupFrame(index, loop);
    // Leaves before either output is written; callers may count on that.
    if (!frame) return false;
    position = {frame->x * kBipedContentScaleX * gfx::GetInvScreenWidth() * gfx::GetHeightOverWidth(),
                frame->y * kBipedContentScaleY * gfx::GetInvScreenHeight()};
    // The angle leaves here as a vector, which lets Sample blend two frames without handling the
    // jump from 360 to 0 degrees.
    direction = math::DirectionFromAngle(frame->rotation);
    return true;
}

// At t = 2.25 the position is three quarters of frame 2 and one quarter of frame 3. Without
// looping, a time past the last frame finds that frame on both sides, so the pose stands still.
bool BipedAnimation::Bone::Sample(float t, math::Vec2& position, math::Vec2& direction, bool loop) const
{
    // Far past any real frame count the index would not fit; such times hold the last frame.
    const float whole = std::trunc(t);
    // 2147483520 is the largest float below 2^31, so anything smaller converts without overflow.
    // Stopping one short of the int32 maximum leaves room for the i + 1 below.
    const int32_t i = whole >= 2147483520.0f ? std::numeric_limits<int32_t>::max() - 1
                      : whole <= 0.0f        ? 0
                                             : static_cast<int32_t>(whole);
    const float f = t - whole;
    math::Vec2 p0, d0, p1, d1;
    // Both poses go into locals first, which is what keeps the outputs untouched when the bone has
    // no frames.
    if (!FramePose(i, loop, p0, d0) || !FramePose(i + 1, loop, p1, d1)) return false;
    position = p0 + (p1 - p0) * f;
    // Blending vectors takes the short way round: between 350 and 10 degrees it passes through 0,
    // not 180. The blend of two unit vectors is usually shorter than one, hence the normalising
    // after it.
    direction = d0 + (d1 - d0) * f;
    direction.Normalize();
    return true;
}

// The hash must be made as both loaders make it, with num::HashName and true as its second
// argument. A script entry that is not a table leaves a bone with hash 0.
const BipedAnimation::Bone* BipedAnimation::FindBone(int32_t hash) const
{
    for (const Bone& bone : bones) {
        if (bone.hash == hash) return &bone;
    }
    return nullptr;
}

// ---- The set -------------------------------------------------------------------------------------

BipedAnimationSet::BipedAnimationSet(EmptyTag)
{
    // A successful Add hands the animation to the set, so the loaders delete only what Add refuses
    // or what they give up on before adding.
    SetOwnsEntries(true);
    // Names that differ only in case are one key, so the second of them counts as already present.
    SetCaseInsensitive(true);
    SetLogDuplicates(false);
}

// Delegating first sets the ownership and case rules before LoadAtStart adds the first animation.
BipedAnimationSet::BipedAnimationSet() : BipedAnimationSet(EmptyTag{})
{
    LoadAtStart();
}

BipedAnimationSet::~BipedAnimationSet() = default;

bool BipedAnimationSet::IsLoaded() const
{
    return !IsEmpty();
}

// An empty result means there is no cache: LoadAtStart then neither looks for a cached pack nor
// writes one. The trailing slash matters because the file name is simply appended.
std::string BipedAnimationSet::GetCachePackPath()
{
    GameApp* application = GameApp::GetInstance();
    if (application == nullptr || application->GetGameRMS() == nullptr) return std::string();
    std::string folder = application->GetGameRMS()->GetSaveFolder();
    if (folder.empty()) return std::string();
    util::EnsureTrailingSlash(folder);
    return folder + kCachePackFile;
}

// Stops at the first source that works. No Clear is needed after the first LoadPAK fails, because
// a pack is refused before any of its entries is added.
void BipedAnimationSet::LoadAtStart()
{
    if (LoadPAK(kPackFile)) {
        LOG_MSG(MSG_INIT) << "Loaded animations from PAK file";
        return;
    }
    // A pack built by an earlier run lives in the save folder, never in data/.
    const std::string cache = GetCachePackPath();
    // Testing for the file first keeps a start without a cache quiet, since LoadPAK logs an error
    // for a file it cannot open.
    if (!cache.empty() && util::IsFile(cache)) {
        if (LoadPAK(cache)) {
            LOG_MSG(MSG_INIT) << "Loaded animations from PAK file " << cache;
            return;
        }
        Clear();
    }
    const bool clean = AddAll();
    // A saved pack is taken in place of the loose files at later starts, so one written after a
    // reported failure would keep that animation missing even once its file can be read again.
    if (clean && !cache.empty()) SavePAK(cache);
}

// Runs the script and copies its AnimationData table into a new animation. Bones may have
// different frame counts here, unlike in the binary form.
void BipedAnimationSet::AddAnimationLua(const std::string& path)
{
    const std::string name = util::GetBaseName(path);
    // An existing name is passed over without a message. AddAll relies on this: it loads the
    // binaries first, so a binary wins over a script of the same base name.
    if (name.empty() || Contains(name)) return;
    if (!vfs::IsDataRelative(path)) {
        LOG_MSG(MSG_ERROR) << "Refused biped data name " << path;
        // The method returns nothing, so this flag is how AddAll learns of a failure.
        luaFailed_ = true;
        return;
    }
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoFile(state.Get(), path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load biped data " << path << "!";
        luaFailed_ = true;
        return;
    }
    const script::LuaObject data = script::ScriptHelper::GetGlobal(state.Get(), "AnimationData");
    if (data.IsTable()) {
        auto* anim = new BipedAnimation;
        anim->name = name;
        anim->source = path;
        const std::vector<script::LuaObject> entries = script::ListEntries(data, kMaxBones, path + " AnimationData");
        anim->bones.resize(entries.size());
        anim->boneCount = static_cast<int32_t>(entries.size());
        for (size_t b = 0; b < entries.size(); ++b) {
            const script::LuaObject& table = entries[b];
            BipedAnimation::Bone& bone = anim->bones[b];
            // An entry that is not a table keeps its slot as a default bone, with no name and no
            // frames, so the bone count still equals the number of entries.
            if (!table.IsTable()) continue;
            bone.name = script::ScriptHelper::GetTableString(table, "Name", "");
            bone.hash = static_cast<int32_t>(num::HashName(bone.name, true));
            bone.defaultImage = script::ScriptHelper::GetTableString(table, "DefaultImg", "");
            bone.height = script::ScriptHelper::GetTableFloat(table, "Height", 0.0f);
            const int32_t sortLeft = script::ScriptHelper::GetTableInt(table, "DefaultsortL", 0);
            bone.sortLeft = BipedClampSort(sortLeft);
            // The right value falls back to the left one as read: a table with only DefaultsortL =
            // 5 gets 5 on both sides.
            bone.sortRight = BipedClampSort(script::ScriptHelper::GetTableInt(table, "DefaultsortR", sortLeft));
            const std::vector<script::LuaObject> frames = script::ListEntries(
                script::ScriptHelper::GetField(table, "Frames"), kMaxFrames, path + " Frames");
            bone.frames.resize(frames.size());
            bone.frameCount = static_cast<int32_t>(frames.size());
            for (size_t f = 0; f < frames.size(); ++f) {
                BipedAnimation::Frame& frame = bone.frames[f];
                // These defaults also serve a frame that is not a table: it is visible, unrotated
                // and at the origin, and it counts toward the bounds.
                math::Vec2 pos{0.0f, 0.0f};
                float rot = 0.0f;
                bool visible = true;
                if (frames[f].IsTable()) {
                    pos = script::ScriptHelper::GetTableVec2(frames[f], "Pos", {0.0f, 0.0f});
                    rot = script::ScriptHelper::GetTableFloat(frames[f], "Rot", 0.0f);
                    visible = script::ScriptHelper::GetTableBool(frames[f], "Visible", true);
                }
                // Negative angles are brought up once, so -450 stays -90.
                if (rot < 0.0f) rot += 360.0f;
                frame.rotation = rot;
                frame.x = pos.x;
                frame.y = pos.y;
                frame.flags = visible ? 1u : 0u;
                // The bounds start inverted, at 10000 and -10000, so the first ordinary position
                // sets both sides. Frames at x 5 and -3 give -3 to 5. Invisible frames count too,
                // and an animation without frames keeps the inverted bounds.
                anim->boundsMin.x = std::min(anim->boundsMin.x, pos.x);
                anim->boundsMin.y = std::min(anim->boundsMin.y, pos.y);
                anim->boundsMax.x = std::max(anim->boundsMax.x, pos.x);
                anim->boundsMax.y = std::max(anim->boundsMax.y, pos.y);
            }
            // The longest bone decides the length: 45 frames last about 1.5 seconds.
            anim->duration = std::max(anim->duration, static_cast<float>(bone.frameCount) * kBipedFrameSeconds);
            anim->frameCount = std::max(anim->frameCount, bone.frameCount);
            if (bone.frameCount == 0) {
                LOG_MSG(MSG_WARNING) << "Bone " << bone.name << " in animation " << name << " has no animations!";
            }
        }
        if (!Add(name, anim)) delete anim;
    }
    util::LoadProgress::GetInstance().Notify();
}

// Checks the header, counts, size and fixed values before allocating the animation, then copies
// everything out of data, so the caller may release the bytes afterwards. The first animation
// under a name stays; a later one is refused.
bool BipedAnimationSet::AddAnimationBin(const std::string& entryName, const uint8_t* data, size_t size)
{
    const std::string name = util::GetBaseName(entryName);
    if (name.empty()) {
        LOG_MSG(MSG_ERROR) << "+Animation " << entryName << " has no name";
        return false;
    }
    if (const BipedAnimation* existing = Find(name)) {
        LOG_MSG(MSG_ERROR) << "+Animation " << entryName << " already exists as " << existing->name;
        return false;
    }
    // Null data becomes size zero, so the size test below refuses it before anything is read.
    if (data == nullptr) size = 0;
    // The size test has to come first: the reads after it need a whole header.
    if (size < kAnimHeaderSize || BipedReadUInt(data) != kAnimMagic || BipedReadInt(data + 4) != kAnimWord1 ||
        BipedReadInt(data + 8) != kAnimVersion) {
        LOG_MSG(MSG_ERROR) << "+Animation file has invalid magic or version ID";
        return false;
    }
    // A name whose pack entry would not fit its field could not be written back the same.
    if (BipedPackEntryName(name).size() >= BipedAnimation::kNameSize) {
        LOG_MSG(MSG_ERROR) << "+Animation " << entryName << " has a name a pack cannot hold";
        return false;
    }
    // The header holds the duration at 12, the four bounds at 16 to 28, the frame count at 32 and
    // the bone count at 36. The bone records start at 40.
    const int32_t frameCount = BipedReadInt(data + 32);
    const int32_t boneCount = BipedReadInt(data + 36);
    // Counts are checked against the caps and the bytes that are there before anything is made.
    if (frameCount < 0 || frameCount > kMaxFrames || boneCount < 0 || boneCount > kMaxBones) {
        LOG_MSG(MSG_ERROR) << "+Animation " << entryName << " has bad counts (" << boneCount << " bones, "
                           << frameCount << " frames)";
        return false;
    }
    // Each bone is a fixed record followed by its frames. Two bones of ten frames need 40 + 2 x
    // (136 + 160) = 632 bytes; bytes beyond that are ignored.
    const uint64_t boneBytes = kBoneRecordSize + static_cast<uint64_t>(frameCount) * kFrameSize;
    if (kAnimHeaderSize + static_cast<uint64_t>(boneCount) * boneBytes > size) {
        LOG_MSG(MSG_ERROR) << "+Animation " << entryName << " is cut short";
        return false;
    }

    // Every fixed value must survive a write: a pack read and written again is the same pack.
    bool valuesSurvive = true;
    // Covers the duration and the four bounds; the loop below covers each bone's height. Sort
    // values and frames are copied as raw bytes both ways and need no such test.
    for (size_t offset = 12; offset < 32; offset += 4) valuesSurvive &= BipedFixedSurvives(BipedReadInt(data + offset));
    for (int32_t b = 0; b < boneCount; ++b) {
        valuesSurvive &= BipedFixedSurvives(BipedReadInt(data + kAnimHeaderSize + b * boneBytes + 64));
    }
    if (!valuesSurvive) {
        LOG_MSG(MSG_ERROR) << "+Animation " << entryName << " holds a value too large to be written again";
        return false;
    }

    auto* anim = new BipedAnimation;
    anim->name = name;
    anim->source = entryName;
    anim->duration = static_cast<float>(BipedReadInt(data + 12)) / kBipedFixedScale;
    anim->boundsMin = {static_cast<float>(BipedReadInt(data + 16)) / kBipedFixedScale,
                       static_cast<float>(BipedReadInt(data + 20)) / kBipedFixedScale};
    anim->boundsMax = {static_cast<float>(BipedReadInt(data + 24)) / kBipedFixedScale,
                       static_cast<float>(BipedReadInt(data + 28)) / kBipedFixedScale};
    anim->frameCount = frameCount;
    anim->boneCount = boneCount;
    anim->bones.resize(static_cast<size_t>(boneCount));
    const uint8_t* at = data + kAnimHeaderSize;
    for (BipedAnimation::Bone& bone : anim->bones) {
        // Within a record the name is at 0, the height at 64, the default image at 68 and the two
        // sort values at 132 and 134. The set does not own the animation yet, so it is deleted
        // here on failure.
        if (!BipedGetName(at, bone.name) || !BipedGetName(at + 68, bone.defaultImage)) {
            LOG_MSG(MSG_ERROR) << "+Animation " << entryName << " has a bone name without its end";
            delete anim;
            return false;
        }
        bone.hash = static_cast<int32_t>(num::HashName(bone.name, true));
        bone.height = static_cast<float>(BipedReadInt(at + 64)) / kBipedFixedScale;
        std::memcpy(&bone.sortLeft, at + 132, sizeof(int16_t));
        std::memcpy(&bone.sortRight, at + 134, sizeof(int16_t));
        at += kBoneRecordSize;
        bone.frames.resize(static_cast<size_t>(frameCount));
        bone.frameCount = frameCount;
        // The frames can be copied in one block because Frame is exactly its 16-byte file form.
        // The test avoids passing memcpy the possibly null pointer of an empty vector.
        if (frameCount > 0) std::memcpy(bone.frames.data(), at, static_cast<size_t>(frameCount) * kFrameSize);
        at += static_cast<size_t>(frameCount) * kFrameSize;
    }

    // Progress is reported for every tenth animation. The counter stands behind the deferral test,
    // so it does not advance while loading is deferred.
    if (!BipedSpriteLoadingDeferred() && ++binaryCount_ % 10 == 0) util::LoadProgress::GetInstance().Notify();
    if (!Add(name, anim)) {
        delete anim;
        return false;
    }
    return true;
}

// The binaries must come before the scripts, as AddAnimationLua skips names already in the set.
// Both folders share one set of names.
bool BipedAnimationSet::AddAll()
{
    vfs::VFS& files = vfs::VFS::GetInstance();
    bool clean = true;
    std::vector<std::string> binaries;
    files.FindFiles(binaries, "anim", "bpp", true);
    files.FindFiles(binaries, "bganim", "bpp", true);
    for (const std::string& path : binaries) {
        vfs::FileData data;
        if (!files.GetFile(path, data)) {
            // One unreadable file costs only itself; the pack is not written after it.
            LOG_MSG(MSG_ERROR) << "+Unable to load Animation " << path << "!";
            clean = false;
            continue;
        }
        AddAnimationBin(path, data.data, data.size);
    }
    std::vector<std::string> sources;
    files.FindFiles(sources, "anim", "sbp", true);
    files.FindFiles(sources, "bganim", "sbp", true);
    // Clears what an earlier direct call of AddAnimationLua may have left, so the result speaks
    // for this run only.
    luaFailed_ = false;
    for (const std::string& path : sources) AddAnimationLua(path);
    return clean && !luaFailed_;
}

bool BipedAnimationSet::LoadPAK(const std::string& path)
{
    std::vector<uint8_t> bytes;
    vfs::FileData data;
    if (!vfs::IsDataRelative(path)) {
        // Only the engine's own pack cache in the save folder is read by its full path.
        std::error_code ec;
        // The size is tested before the file is read, so an oversized one never reaches memory.
        // The error code form reports a missing file without throwing.
        const auto fileSize = std::filesystem::file_size(path, ec);
        if (ec || fileSize > kMaxPackBytes || !util::ReadWholeFile(path, bytes)) {
            LOG_MSG(MSG_ERROR) << "Unable to load Pak file " << path;
            return false;
        }
        // The buffer may end with this call, because the animations keep copies and no pointers
        // into it.
        return LoadPAKFromMemory(path, bytes.data(), bytes.size());
    }
    if (!vfs::VFS::GetInstance().GetFile(path, data)) {
        LOG_MSG(MSG_ERROR) << "Unable to load pak file " << path << " from archive!";
        return false;
    }
    return LoadPAKFromMemory(path, data.data, data.size);
}

// True means that the entry chain was sound, not that each entry was added. A pack with no entries
// also gives true.
bool BipedAnimationSet::LoadPAKFromMemory(const std::string& name, const uint8_t* data, size_t size)
{
    if (data == nullptr) size = 0;
    if (size < kPackHeaderSize || BipedReadUInt(data) != kPackMagic) {
        LOG_MSG(MSG_ERROR) << "Error in PAK File Magic #";
        return false;
    }
    if (BipedReadInt(data + 4) != kPackVersion) {
        LOG_MSG(MSG_ERROR) << "Error in PAK Version #";
        return false;
    }
    const uint32_t count = BipedReadUInt(data + 8);
    if (count > kMaxPackEntries || size > kMaxPackBytes) {
        LOG_MSG(MSG_ERROR) << "Pak file " << name << " is too large (" << count << " entries)";
        return false;
    }
    // The entry chain is walked once before anything is added: a pack whose entries run past
    // its end is refused whole.
    size_t at = kPackHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // The position never passes the size: the header test starts it within bounds and each
        // step is checked before it is taken. Subtracting from the size, rather than adding to the
        // position, keeps a huge entry size from overflowing the test.
        if (size - at < kPackEntryHeaderSize) {
            LOG_MSG(MSG_ERROR) << "Pak file " << name << " is cut short at entry " << i;
            return false;
        }
        // The entry's size is the last four bytes of its header, behind the 64-byte name. One
        // entry of 632 bytes makes a pack of 12 + 68 + 632 = 712 bytes.
        const uint32_t entrySize = BipedReadUInt(data + at + kPackEntryHeaderSize - 4);
        if (size - at - kPackEntryHeaderSize < entrySize) {
            LOG_MSG(MSG_ERROR) << "Pak file " << name << " is cut short at entry " << i;
            return false;
        }
        at += kPackEntryHeaderSize + entrySize;
    }
    at = kPackHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // This second walk has no bounds tests of its own and depends on the first one having
        // passed over the same bytes.
        const uint32_t entrySize = BipedReadUInt(data + at + kPackEntryHeaderSize - 4);
        std::string entryName;
        if (!BipedGetName(data + at, entryName) || entryName.empty()) {
            LOG_MSG(MSG_ERROR) << "Pak file " << name << " has an entry without a name (entry " << i << ")";
        } else {
            // The result is dropped on purpose of the walk: a refused animation has logged its
            // reason, and the entries after it still load.
            AddAnimationBin(entryName, data + at + kPackEntryHeaderSize, entrySize);
        }
        at += kPackEntryHeaderSize + entrySize;
    }
    return true;
}

// Appends to out without clearing it. The limits are tested before the first byte is put, so a
// false result leaves out as it was.
bool BipedAnimationSet::WriteAnimationBin(const BipedAnimation& anim, std::vector<uint8_t>& out)
{
    // Bones share one frame count in the binary form: shorter bones are padded with their last
    // frame so the form reads back.
    int32_t frameCount = std::max(anim.frameCount, 0);
    for (const BipedAnimation::Bone& bone : anim.bones) {
        frameCount = std::max(frameCount, static_cast<int32_t>(bone.frames.size()));
    }
    if (frameCount > kMaxFrames || anim.bones.size() > static_cast<size_t>(kMaxBones)) return false;
    // The order of these fields is the format: each must land on the offset AddAnimationBin reads
    // it from.
    BipedPutUInt(out, kAnimMagic);
    BipedPutInt(out, kAnimWord1);
    BipedPutInt(out, kAnimVersion);
    BipedPutInt(out, BipedToFixed(anim.duration));
    BipedPutInt(out, BipedToFixed(anim.boundsMin.x));
    BipedPutInt(out, BipedToFixed(anim.boundsMin.y));
    BipedPutInt(out, BipedToFixed(anim.boundsMax.x));
    BipedPutInt(out, BipedToFixed(anim.boundsMax.y));
    BipedPutInt(out, frameCount);
    BipedPutInt(out, static_cast<int32_t>(anim.bones.size()));
    for (const BipedAnimation::Bone& bone : anim.bones) {
        BipedPutName(out, bone.name);
        BipedPutInt(out, BipedToFixed(bone.height));
        BipedPutName(out, bone.defaultImage);
        uint8_t sorts[4];
        std::memcpy(sorts, &bone.sortLeft, 2);
        std::memcpy(sorts + 2, &bone.sortRight, 2);
        out.insert(out.end(), sorts, sorts + 4);
        for (int32_t f = 0; f < frameCount; ++f) {
            BipedAnimation::Frame frame; // a bone without frames stays invisible
            if (!bone.frames.empty()) {
                // With bones of 10 and 25 frames both are written with 25, the shorter one
                // repeating its tenth frame 15 times.
                frame = bone.frames[std::min(static_cast<size_t>(f), bone.frames.size() - 1)];
            }
            // The whole frame is copied, so pad bytes and the other flag bits read from a file are
            // written back unchanged.
            const auto* raw = reinterpret_cast<const uint8_t*>(&frame);
            out.insert(out.end(), raw, raw + kFrameSize);
        }
    }
    return true;
}

// When an animation is too large, out is left partly filled, so the caller must drop it on false.
bool BipedAnimationSet::WritePAK(std::vector<uint8_t>& out) const
{
    std::vector<const BipedAnimation*> anims;
    for (const auto& entry : *this) {
        // Null entries are left out before the count is written, so the count matches the entries
        // that follow.
        if (entry.second) anims.push_back(entry.second);
    }
    std::sort(anims.begin(), anims.end(),
              [](const BipedAnimation* a, const BipedAnimation* b) { return a->name < b->name; });
    out.clear();
    BipedPutUInt(out, kPackMagic);
    BipedPutInt(out, kPackVersion);
    BipedPutUInt(out, static_cast<uint32_t>(anims.size()));
    std::vector<uint8_t> form;
    for (const BipedAnimation* anim : anims) {
        // The form is built in its own buffer because its size has to stand before it in the pack.
        // It is cleared each time since WriteAnimationBin only appends.
        form.clear();
        if (!WriteAnimationBin(*anim, form)) {
            LOG_MSG(MSG_ERROR) << "Animation " << anim->name << " is too large for a pack";
            return false;
        }
        // Of the two loaders only AddAnimationLua lets such a name in; AddAnimationBin refuses it.
        if (BipedPackEntryName(anim->name).size() >= BipedAnimation::kNameSize) {
            LOG_MSG(MSG_WARNING) << "Animation name " << anim->name << " is cut to 63 characters in the pack";
        }
        BipedPutName(out, BipedPackEntryName(anim->name));
        BipedPutUInt(out, static_cast<uint32_t>(form.size()));
        out.insert(out.end(), form.begin(), form.end());
    }
    return true;
}

bool BipedAnimationSet::SavePAK(const std::string& path) const
{
    // An empty pack would load successfully at the next start and keep the loose files from being
    // looked at.
    if (IsEmpty()) return false;
    std::vector<uint8_t> bytes;
    // The limit is the reader's own, so no pack is written that LoadPAK would refuse for its size.
    // It also keeps the 32-bit length below exact.
    if (!WritePAK(bytes) || bytes.size() > kMaxPackBytes) {
        LOG_MSG(MSG_ERROR) << "unable to save Pak file " << path;
        return false;
    }
    // A temporary file renamed over the pack, so a broken write never leaves a broken pack.
    const std::string folder = util::GetFolder(path);
    // The result is not looked at: if the folder cannot be made, opening the temporary file fails
    // and is handled below.
    if (!folder.empty() && !util::IsDirectory(folder)) util::CreateDirectory(folder);
    const std::string temp = path + ".tmp";
    util::FileIO file;
    bool ok = file.Open(temp, util::FILE_WRITE | util::FILE_BINARY) &&
              file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The close stands before ok so that it runs even after a failed write; the other way round it
    // would be skipped. Its result counts, as buffered data may fail only on closing.
    ok = file.CloseChecked() && ok;
    // The rename is tried only after a complete write. On failure the temporary file is removed.
    if (!ok || !util::RenameFile(temp, path)) {
        util::DeleteFile(temp);
        LOG_MSG(MSG_ERROR) << "unable to save Pak file " << path;
        return false;
    }
    return true;
}

} // namespace bones
