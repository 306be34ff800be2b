/*
 * Turns sprite declarations into named instances, loads and measures their images, and answers
 * which texture rectangle a frame or a time shows. Instances come from a Lua table through AddSet
 * and CreateInstance, or from fixed-size binary records through LoadCache. LoadImage fetches the
 * picture and hands over to Recalc, whose rectangle and grid the frame lookups then read. The set
 * owns its instances, and a global generation count tells holders when their pointers have gone
 * stale. Language and loading hook are global too, apart from the set.
 */
#include "ui/sprite_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <lua.h>
}

#include "core/file_io.h"
#include "core/log.h"
#include "core/quit_request.h"
#include "core/resman.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/surface.h"
#include "ui/ui_sprite.h"

namespace ui {

namespace {

// Plain globals (no destructor), so sprites destroyed at process exit can still ask.
uint32_t g_spriteSetGeneration = 1;
std::string* g_spriteLanguage = nullptr;
std::function<void()>* g_spriteLoadingHook = nullptr;

std::string& SpriteLanguageText()
{
    if (!g_spriteLanguage) g_spriteLanguage = new std::string("english");
    return *g_spriteLanguage;
}

// Keeps the last 63 characters: the end of a long path tells files apart better than its start.
void SpriteStoreCut(char (&out)[SpriteInstance::kTextSize], const std::string& text)
{
    // One byte stays free for the NUL. A text of 70 characters is copied from offset 7, so its
    // last 63 survive.
    constexpr size_t kMax = SpriteInstance::kTextSize - 1;
    const size_t from = text.size() > kMax ? text.size() - kMax : 0;
    // Clearing the whole array supplies the terminator and leaves no stray bytes behind it, which
    // matters because WriteRecord copies the array whole.
    std::memset(out, 0, sizeof(out));
    std::memcpy(out, text.data() + from, text.size() - from);
}

// Gives a lookup key the same cut that a stored name gets. Lookups and inserts both go through it;
// a longer name searched uncut would never match its own entry.
std::string SpriteCutName(std::string_view name)
{
    constexpr size_t kMax = SpriteInstance::kTextSize - 1;
    // A key stops at its first NUL, as the stored name does.
    name = name.substr(0, std::min(name.find('\0'), name.size()));
    return std::string(name.size() > kMax ? name.substr(name.size() - kMax) : name);
}

int32_t SpriteAbsClamped(int32_t v)
{
    // Negating INT32_MIN overflows, which is undefined for signed integers, so it maps to the
    // largest positive value.
    if (v == INT32_MIN) return INT32_MAX;
    return v < 0 ? -v : v;
}

// Writes the lowest byte first by shifting, so the bytes are the same whatever the host's byte
// order: 0x01020304 becomes 04 03 02 01.
void CachePutU32(uint8_t* out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t CacheGetU32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

void CachePutI32(uint8_t* out, int32_t v) { CachePutU32(out, static_cast<uint32_t>(v)); }
int32_t CacheGetI32(const uint8_t* in) { return static_cast<int32_t>(CacheGetU32(in)); }

void CachePutF32(uint8_t* out, float v)
{
    // The bit pattern is copied with memcpy, since reading a float through an integer pointer
    // breaks the aliasing rules. The value comes back bit for bit.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    CachePutU32(out, bits);
}

float CacheGetF32(const uint8_t* in)
{
    const uint32_t bits = CacheGetU32(in);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

std::string SpriteFileNameOnly(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A dot counts only after the last slash. With ".dds", "ui/c.tga" becomes "ui/c.dds", while
// "a.b/c" has no extension of its own and becomes "a.b/c.dds".
std::string SpritePathWithExtension(const std::string& path, const std::string& extension)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

// Record offsets.
constexpr size_t kSpriteOffImage = 128;
// The two 64-byte texts end at 128 and the image word at 132. Six floats reach 156, and 13 words
// end at 208, which is kRecordSize. Moving a field changes the file format, so kCacheVersion has
// to change with it.
constexpr size_t kSpriteOffFloats = 132;   // uMin, vMin, uMax, vMax, half texel u, half texel v
constexpr size_t kSpriteOffInts = 156;     // frame count .. height, 13 words

} // namespace

// ---- SpriteInstance ---------------------------------------------------------------------

SpriteInstance::~SpriteInstance()
{
    delete image;
}

void SpriteInstance::DeleteImage()
{
    delete image;
    image = nullptr;
}

bool SpriteInstance::LoadImage()
{
    // The failed mark makes later calls return here, so a missing file is not searched for at each
    // lazy lookup. DeleteImage leaves the mark alone; DropLocalizedImages clears it.
    if (image || HasFlag(kFailed)) return true;
    // With loading deferred or no graphics object, image stays null and the code below treats that
    // like a failed load.
    if (!UISprite::GetDeferAllLoading()) {
        if (Graphics* graphics = Graphics::GetInstance()) {
            // The mipmap switch is global, so it is saved here and put back after the load;
            // otherwise one sprite with kForceMipmap would change the images loaded after it.
            const bool mipmaps = Surface::GetGlobalMipmaps();
            if (HasFlag(kForceMipmap)) Surface::SetGlobalMipmaps(true);
            image = graphics->LoadImageFromFile(GetImagePath());
            Surface::SetGlobalMipmaps(mipmaps);
        }
    }
    if (image && image->GetSurface()) {
        Recalc();
    } else {
        DeleteImage();
        SetFlag(kFailed, true);
    }
    return true;
}

// Works from the raw clipX and clipY, not from the effective ones, so measuring again does not add
// the padding twice. Example: a 256 pixel wide image with clipX 20 and 36 pixels of padding gets
// an effective clip of 56 and uMax 200 / 256 = 0.78125.
void SpriteInstance::Recalc()
{
    if (!image || !image->GetSurface()) return;
    const int32_t w = static_cast<int32_t>(std::min<uint32_t>(image->GetWidth(), INT32_MAX));
    const int32_t h = static_cast<int32_t>(std::min<uint32_t>(image->GetHeight(), INT32_MAX));
    width = w;
    height = h;
    uint32_t extraW = 0, extraH = 0;
    image->GetSurface()->GetPaddingExtra(extraW, extraH);
    // The sum is done in 64 bits because a large clip from a script plus the padding could
    // overflow 32.
    int64_t cx = static_cast<int64_t>(clipX) + extraW;
    int64_t cy = static_cast<int64_t>(clipY) + extraH;
    const bool localized = HasFlag(kLocalized);

    if (cx < 0) {
        cx = 0;
        LOG_MSG(MSG_BADDATA) << "Error: " << imageFile << " ClipX is negative!";
    } else if (cx >= w) {
        LOG_MSG(MSG_ERROR) << "Error: " << imageFile << " ClipX equal to or more than width!";
        // An oversized clip is dropped, so the full width shows. A localized sprite keeps it, and
        // the clamp further down then brings uMax to 0.
        if (!localized) cx = 0;
    } else if (cx * 2 >= w && !(h == w && cy * 2 < h)) {
        LOG_MSG(MSG_WARNING) << "Warning: " << imageFile << " ClipX more than half image width, could have cropped further!";
    }
    if (cy < 0) {
        cy = 0;
        LOG_MSG(MSG_BADDATA) << "Error: " << imageFile << " ClipY is negative!";
    } else if (cy >= h) {
        LOG_MSG(MSG_ERROR) << "Error: " << imageFile << " ClipY equal to or more than height!";
        if (!localized) cy = 0;
    } else if (cy * 2 >= h && !(h == w && cx * 2 < w)) {
        LOG_MSG(MSG_WARNING) << "Warning: " << imageFile
                             << " ClipY more than half image height, could have cropped further!";
    }
    effectiveClipX = static_cast<int32_t>(std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX));
    effectiveClipY = static_cast<int32_t>(std::clamp<int64_t>(cy, INT32_MIN, INT32_MAX));

    // The product is taken in 64 bits so that large grid values cannot overflow before the
    // comparison.
    if (frameCount > 1 && static_cast<int64_t>(columns) * rows < frameCount) {
        // No grid was declared, so the frames are taken as one strip: 8 frames become 8 columns
        // and 1 row, or 1 column and 8 rows in column order.
        if (columns == 1 && rows == 1) {
            if (HasFlag(kColumnOrder)) {
                rows = frameCount;
            } else {
                columns = frameCount;
            }
        } else {
            // A declared grid that is too small limits the frames: 3 x 2 cells with 8 frames leave
            // 6. The product fits in 32 bits, because it was just found to be below frameCount.
            frameCount = columns * rows;
            LOG_MSG(MSG_BADDATA) << "Error: " << imageFile << " SpriteC or GridU/GridV are incorrect!";
        }
    }

    // An image without width or height would divide by zero here; it gets an empty rectangle
    // instead.
    if (w > 0 && h > 0) {
        // The inset is in texels, so 0.5 on a 256 pixel width gives 0.001953125. It is read at
        // measuring time, and a later SetTexelInset does not reach images already measured.
        const float inset = SpriteSet::Instance().GetTexelInset();
        halfTexelU = inset / static_cast<float>(w);
        halfTexelV = inset / static_cast<float>(h);
        uMax = std::clamp(static_cast<float>(w - cx) / static_cast<float>(w), 0.0f, 1.0f);
        vMax = std::clamp(static_cast<float>(h - cy) / static_cast<float>(h), 0.0f, 1.0f);
    } else {
        halfTexelU = halfTexelV = 0.0f;
        uMax = vMax = 0.0f;
    }
    uMin = vMin = 0.0f;
    // A single frame has its flips built into the rectangle. For a grid they wait for GetFrameUV,
    // which flips inside the cell; swapping the whole rectangle here would reverse the order of
    // the cells as well.
    if (frameCount <= 1) {
        if (HasFlag(kFlipU)) std::swap(uMin, uMax);
        if (HasFlag(kFlipV)) std::swap(vMin, vMax);
    }
}

// Builds the path afresh at each call, so a changed language takes effect at the next load. Only
// the file name of a localized sprite is used; its stored folder is ignored.
std::string SpriteInstance::GetImagePath() const
{
    if (!HasFlag(kLocalized)) return imageFile;
    const std::string file = SpriteFileNameOnly(imageFile);
    const std::string path = num::ToLowerCopy(SpriteSet::GetLanguage() + "/" + file);
    vfs::VFS& fs = vfs::VFS::GetInstance();
    // Finding just the .dds version is enough, but the path returned still carries the declared
    // extension.
    if (fs.FileExists(path) || fs.FileExists(SpritePathWithExtension(path, ".dds"))) return path;
    return num::ToLowerCopy("english/" + file);
}

void SpriteInstance::ReleaseImage()
{
    // The image pointer stays set after the unload, so LoadImage will do nothing for this instance
    // until DeleteImage has run.
    if (HasFlag(kForce) || !image) return;
    if (res::ResMan::IsAlive()) res::ResMan::GetInstance().UnloadResource(image->GetName());
}

// Takes any frame number and wraps it into the cycle, then reverses it if asked, then finds its
// cell. That order matters, since the reversal expects a number from 0 to frameCount - 1.
void SpriteInstance::GetFrameUV(int32_t frame, math::Vec2& uv0, math::Vec2& uv1) const
{
    if (!image || !image->GetSurface()) return;
    if (frameCount <= 1) {
        uv0 = {uMin, vMin};
        uv1 = {uMax, vMax};
        return;
    }
    int64_t f = frame % frameCount;
    // The remainder of a negative number is negative in C++: with 8 frames, -1 gives -1 and
    // becomes 7, the last frame.
    if (f < 0) f += frameCount;
    if (HasFlag(kReverse)) f = frameCount - f - 1;
    const int64_t cols = std::max(columns, 1), rws = std::max(rows, 1);
    int64_t column, row;
    // In column order with 2 rows, frame 3 lies in column 1, row 1. In row order with 4 columns,
    // frame 5 lies in column 1, row 1.
    if (HasFlag(kColumnOrder)) {
        column = f / rws;
        row = f % rws;
    } else {
        column = f % cols;
        row = f / cols;
    }
    // Cells divide the cropped area, not the whole texture, so clipped pixels and padding belong
    // to no frame.
    const float cellW = (uMax - uMin) / static_cast<float>(cols);
    const float cellH = (vMax - vMin) / static_cast<float>(rws);
    uv0 = {uMin + static_cast<float>(column) * cellW, vMin + static_cast<float>(row) * cellH};
    uv1 = {uv0.x + cellW, uv0.y + cellH};
    if (HasFlag(kFlipU)) std::swap(uv0.x, uv1.x);
    if (HasFlag(kFlipV)) std::swap(uv0.y, uv1.y);
}

void SpriteInstance::GetUVAtTime(float seconds, math::Vec2& uv0, math::Vec2& uv1) const
{
    // Floor rather than truncation keeps negative times in step: at rate 10, 0.25 s gives frame 2
    // and -0.05 s gives frame -1, which wraps to the last one.
    const double frames = std::floor(static_cast<double>(frameRate) * seconds);
    // Past the int range the exact frame no longer matters; keep it finite and in range.
    const double wrapped = std::isfinite(frames) ? std::fmod(frames, 2147483648.0) : 0.0;
    GetFrameUV(static_cast<int32_t>(wrapped), uv0, uv1);
}

// Scales the usable texture area to pixels and then to a share of the screen. A 256 pixel image
// with uMax 0.78125 and 4 columns is 200 / 4 = 50 pixels per frame, or 0.0390625 of a 1280 pixel
// width.
void SpriteInstance::GetFrameSize(math::Vec2& out) const
{
    if (!image) return;
    const float invW = gfx::GetInvScreenWidth(), invH = gfx::GetInvScreenHeight();
    float x = (uMax - uMin) * static_cast<float>(image->GetWidth()) * invW;
    float y = (vMax - vMin) * static_cast<float>(image->GetHeight()) * invH;
    if (frameCount > 1) {
        x /= static_cast<float>(std::max(columns, 1));
        y /= static_cast<float>(std::max(rows, 1));
    }
    // A flipped single frame has its minimum above its maximum, which makes the difference
    // negative.
    out = {std::fabs(x), std::fabs(y)};
}

float SpriteInstance::GetCycleLength() const
{
    return frameRate != 0 ? static_cast<float>(frameCount) / static_cast<float>(frameRate)
                          : static_cast<float>(frameCount);
}

bool SpriteInstance::Advance(uint32_t& loops, float& time, float frameTime, bool loop) const
{
    const float cycle = GetCycleLength();
    if (loop) {
        time += frameTime;
        // On a wrap the time past the end is dropped and the cycle restarts at exactly 0.
        if (time < cycle) return true;
        time = 0.0f;
        ++loops;
        return false;
    }
    if (time >= cycle) {
        // A time equal to the cycle would wrap to frame 0 in GetFrameUV. Just below it the last
        // frame shows: 8 frames at rate 10 last 0.8 s, and 0.7999 s gives frame 7.
        time = cycle - 0.0001f;
        return true;
    }
    time += frameTime;
    if (time >= cycle) {
        time = cycle;
        ++loops;
        return frameCount <= 1;
    }
    return true;
}

void SpriteInstance::WriteRecord(uint8_t* out) const
{
    std::memset(out, 0, kRecordSize);
    std::memcpy(out, name, kTextSize);
    std::memcpy(out + kTextSize, imageFile, kTextSize);
    // The last byte of both texts is forced to NUL, since ReadRecord refuses a text without one.
    out[kTextSize - 1] = 0;
    out[2 * kTextSize - 1] = 0;
    CachePutU32(out + kSpriteOffImage, 0);
    const float floats[6] = {uMin, vMin, uMax, vMax, halfTexelU, halfTexelV};
    for (size_t i = 0; i < 6; ++i) CachePutF32(out + kSpriteOffFloats + i * 4, floats[i]);
    // The failed mark is left out, so a sprite read back gets a new try. The order of these words
    // must match the indices ReadRecord uses; the 0 at index 10 stands where users would be.
    const int32_t ints[13] = {frameCount, frameRate,      columns, rows,  effectiveClipX, effectiveClipY,   clipX,
                              clipY,      static_cast<int32_t>(flags & ~kFailed), fileIndex, 0, width, height};
    for (size_t i = 0; i < 13; ++i) CachePutI32(out + kSpriteOffInts + i * 4, ints[i]);
}

bool SpriteInstance::ReadRecord(const uint8_t* in)
{
    // The terminator has to lie within the field, because the texts are handled as C strings from
    // here on.
    if (!std::memchr(in, 0, kTextSize) || !std::memchr(in + kTextSize, 0, kTextSize)) return false;
    if (CacheGetU32(in + kSpriteOffImage) != 0) return false;
    float floats[6];
    for (size_t i = 0; i < 6; ++i) {
        floats[i] = CacheGetF32(in + kSpriteOffFloats + i * 4);
        // A NaN or an infinity would carry on into texture coordinates.
        if (!std::isfinite(floats[i])) return false;
    }
    int32_t ints[13];
    for (size_t i = 0; i < 13; ++i) ints[i] = CacheGetI32(in + kSpriteOffInts + i * 4);
    if (ints[0] < 1 || ints[2] < 1 || ints[3] < 1 || ints[10] != 0) return false;

    // The checks are done, so from here the instance may change. The old image goes because it
    // belongs to the sprite that was here before.
    DeleteImage();
    std::memset(name, 0, sizeof(name));
    std::memset(imageFile, 0, sizeof(imageFile));
    // Copying stops at the NUL and the arrays were cleared, so bytes behind the terminator in the
    // record are not taken over.
    std::strncpy(name, reinterpret_cast<const char*>(in), kTextSize - 1);
    std::strncpy(imageFile, reinterpret_cast<const char*>(in + kTextSize), kTextSize - 1);
    uMin = floats[0];
    vMin = floats[1];
    uMax = floats[2];
    vMax = floats[3];
    halfTexelU = floats[4];
    halfTexelV = floats[5];
    frameCount = ints[0];
    frameRate = ints[1];
    columns = ints[2];
    rows = ints[3];
    effectiveClipX = ints[4];
    effectiveClipY = ints[5];
    clipX = ints[6];
    clipY = ints[7];
    flags = static_cast<uint32_t>(ints[8]) & ~kFailed;
    fileIndex = ints[9];
    users = 0;
    width = ints[11];
    height = ints[12];
    return true;
}

// ---- SpriteSet ----------------------------------------------------------------------------

SpriteSet& SpriteSet::Instance()
{
    static SpriteSet set;
    return set;
}

SpriteSet::SpriteSet()
{
    SetOwnsEntries(true);
    SetCaseInsensitive(true);
    SetLogDuplicates(false);
}

SpriteSet::~SpriteSet()
{
    // This runs before the base class takes the entries down, and the count is a global that
    // outlives the set, so late holders can still see that their pointers are stale.
    ++g_spriteSetGeneration;
}

uint32_t SpriteSet::GetGeneration() const
{
    return g_spriteSetGeneration;
}

uint32_t SpriteSet::CurrentGeneration()
{
    return g_spriteSetGeneration;
}

// The word becomes a folder name in GetImagePath, where a separator or ".." would lead to another
// folder. Images already loaded stay as they are; call DropLocalizedImages to have the next load
// use the new language.
void SpriteSet::SetLanguage(const std::string& language)
{
    if (language.empty() || language.find_first_of("/\\") != std::string::npos ||
        language.find("..") != std::string::npos || language.find('\0') != std::string::npos) {
        LOG_MSG(MSG_ERROR) << "Sprite language refused (not a plain word): " << language;
        return;
    }
    SpriteLanguageText() = language;
}

const std::string& SpriteSet::GetLanguage()
{
    return SpriteLanguageText();
}

void SpriteSet::SetLoadingHook(std::function<void()> hook)
{
    // The holder is made once and its content replaced. An empty function switches the hook off,
    // as AddSet tests it before calling.
    if (!g_spriteLoadingHook) g_spriteLoadingHook = new std::function<void()>();
    *g_spriteLoadingHook = std::move(hook);
}

// Runs the script in a state of its own, reads the entries of its "Sprites" table and creates one
// instance for each usable one. A file that fails to run is not remembered, so it can be added
// again.
void SpriteSet::AddSet(const std::string& fileName, bool track)
{
    if (track && std::find(loadedFiles_.begin(), loadedFiles_.end(), fileName) != loadedFiles_.end()) {
        LOG_MSG(MSG_COMMENT) << "Sprite set already loaded, ignoring: " << fileName;
        return;
    }
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !script::ScriptHelper::DoFile(L, fileName)) {
        LOG_MSG(MSG_ERROR) << "Unable to load Sprite set " << fileName << "!";
        return;
    }
    // Remembered before the entries are read, so that the list size minus 1 below is the index of
    // this very file.
    if (track) loadedFiles_.push_back(fileName);

    std::vector<std::string> missing;
    script::LuaObject sprites = script::ScriptHelper::GetGlobal(L, "Sprites");
    if (sprites.IsTable() && sprites.Push()) {
        const int count = static_cast<int>(lua_objlen(L, -1));
        // The table was pushed just to take its length; popping it keeps the Lua stack balanced.
        lua_pop(L, 1);
        using script::ScriptHelper;
        for (int i = 1; i <= count; ++i) {
            // A quit request ends the loop early. Sprites created so far stay, and missing ones
            // found so far are still logged.
            if (util::QuitRequested()) break;
            script::LuaObject entry = sprites.GetByIndex(i);
            if (!entry.IsTable()) continue;
            const std::string spriteName = ScriptHelper::GetTableString(entry, "Name", "");
            const std::string imageFile = ScriptHelper::GetTableString(entry, "ImageFile", "");
            // The first definition of a name wins, whether it came from this file or an earlier
            // one.
            if (SpriteInstance* existing = NamedSet::Find(SpriteCutName(spriteName))) {
                if (track) {
                    LOG_MSG(MSG_WARNING) << "Duplicate sprite found " << spriteName << "(" << imageFile
                                         << "). Already exists as (" << existing->imageFile;
                }
                continue;
            }
            const int32_t frames = ScriptHelper::GetTableInt(entry, "SpriteC", 0);
            // An entry without SpriteC reads as 0 frames and is skipped without a message, as is
            // one without a name or an image file.
            if (frames == 0 || spriteName.empty() || imageFile.empty()) continue;
            const bool force = ScriptHelper::GetTableBool(entry, "Force", false);
            SpriteInstance* instance = CreateInstance(
                spriteName, imageFile, frames, ScriptHelper::GetTableInt(entry, "FrameTime", 10),
                ScriptHelper::GetTableBool(entry, "FlipU", false), ScriptHelper::GetTableBool(entry, "FlipV", false),
                ScriptHelper::GetTableInt(entry, "ClipX", 0), ScriptHelper::GetTableInt(entry, "ClipY", 0), force,
                static_cast<int32_t>(loadedFiles_.size()) - 1, ScriptHelper::GetTableBool(entry, "Localized", false),
                ScriptHelper::GetTableBool(entry, "ReverseAnim", false), ScriptHelper::GetTableInt(entry, "GridU", 0),
                ScriptHelper::GetTableInt(entry, "GridV", 0), ScriptHelper::GetTableBool(entry, "ForceMipmap", false));
            // The name was checked above, so null means that the image could not be loaded.
            if (!instance) {
                missing.push_back("Missing Sprite " + spriteName + " : " + imageFile);
                continue;
            }
            // A measured image already gave the real size; the declared one stands in until then.
            if (!instance->image) {
                instance->width = ScriptHelper::GetTableInt(entry, "Width", 0);
                instance->height = ScriptHelper::GetTableInt(entry, "Height", 0);
            } else {
                if (g_spriteLoadingHook && *g_spriteLoadingHook) (*g_spriteLoadingHook)();
                if (force && instance->image->GetSurface()) instance->image->GetSurface()->SetKeepLoaded(true);
            }
        }
    }
    for (const std::string& line : missing) LOG_MSG(MSG_ERROR) << line;
}

// A negative frame count selects column order: -6 means 6 frames running down the columns. A grid
// size below 1 becomes 1, and Recalc works out the strip once an image is there.
SpriteInstance* SpriteSet::CreateInstance(const std::string& spriteName, const std::string& imageFile, int32_t frames,
                                          int32_t frameRate, bool flipU, bool flipV, int32_t clipX, int32_t clipY,
                                          bool force, int32_t fileIndex, bool localized, bool reverse, int32_t gridU,
                                          int32_t gridV, bool forceMipmap)
{
    const std::string key = SpriteCutName(spriteName);
    if (NamedSet::Find(key)) return nullptr;
    auto instance = std::make_unique<SpriteInstance>();
    SpriteStoreCut(instance->name, key);
    SpriteStoreCut(instance->imageFile, imageFile);
    // A frame count of 0 would make a record no cache accepts; one frame is what it shows.
    instance->frameCount = std::max(SpriteAbsClamped(frames), 1);
    instance->frameRate = SpriteAbsClamped(frameRate);
    instance->columns = std::max(gridU, 1);
    instance->rows = std::max(gridV, 1);
    instance->SetFlag(SpriteInstance::kForce, force);
    instance->SetFlag(SpriteInstance::kFlipU, flipU);
    instance->SetFlag(SpriteInstance::kFlipV, flipV);
    instance->SetFlag(SpriteInstance::kColumnOrder, frames < 0);
    instance->SetFlag(SpriteInstance::kReverse, reverse);
    instance->SetFlag(SpriteInstance::kLocalized, localized);
    instance->SetFlag(SpriteInstance::kForceMipmap, forceMipmap);
    instance->SetFlag(SpriteInstance::kNoClip, clipX == 0 && clipY == 0);
    // Both pairs start equal, so the padding getters answer 0 until an image has been measured.
    instance->clipX = instance->effectiveClipX = clipX;
    instance->clipY = instance->effectiveClipY = clipY;
    instance->fileIndex = fileIndex;

    if (!lazy_ || force) {
        instance->LoadImage();
        // The unfinished instance is freed on return. A localized one is kept without its image,
        // because another language may have the file.
        if (!instance->image && !localized) return nullptr;
    }
    // Ownership passes to the set here; callers only borrow the pointer, until the generation
    // changes.
    SpriteInstance* result = instance.release();
    Add(key, result);
    return result;
}

SpriteInstance* SpriteSet::Find(std::string_view spriteName)
{
    SpriteInstance* instance = NamedSet::Find(SpriteCutName(spriteName));
    // A failed load still returns the instance, so a caller can meet one whose image is null.
    if (instance && lazy_ && !instance->image) instance->LoadImage();
    return instance;
}

SpriteInstance* SpriteSet::Peek(std::string_view spriteName) const
{
    return NamedSet::Find(SpriteCutName(spriteName));
}

void SpriteSet::ReleaseUnused(bool all)
{
    for (auto& entry : *this) {
        SpriteInstance* instance = entry.second;
        if (instance->HasFlag(SpriteInstance::kForce) || !instance->image) continue;
        if (all || instance->users <= 0) instance->ReleaseImage();
    }
}

void SpriteSet::DropLocalizedImages()
{
    for (auto& entry : *this) {
        SpriteInstance* instance = entry.second;
        if (!instance->HasFlag(SpriteInstance::kLocalized)) continue;
        // Both steps are needed: LoadImage returns early when either an image or the failed mark
        // is present. The instances themselves survive, so the generation stays the same.
        instance->SetFlag(SpriteInstance::kFailed, false);
        instance->DeleteImage();
    }
}

void SpriteSet::ClearInstances()
{
    // Raised before the deletions, so code that runs during them already sees its pointers as
    // outdated.
    ++g_spriteSetGeneration;
    NamedSet::Clear();
}

void SpriteSet::Clear()
{
    // Without this, AddSet with track would refuse the files as already loaded and the emptied set
    // could not be refilled from them.
    loadedFiles_.clear();
    ClearInstances();
}

bool SpriteSet::LoadCache(const std::string& fileName)
{
    vfs::FileData file;
    if (!vfs::VFS::GetInstance().GetFile(fileName, file) || !file.data) {
        LOG_MSG(MSG_ERROR) << "Unable to read sprite cache " << fileName;
        return false;
    }
    // A damaged cache keeps the set and says so: emptying it would make every sprite vanish
    // without a word.
    if (!LoadCacheFromMemory(file.data, file.size)) {
        LOG_MSG(MSG_ERROR) << "Sprite cache " << fileName << " is damaged; the sprite set is unchanged";
        return false;
    }
    return true;
}

bool SpriteSet::LoadCacheFromMemory(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kCacheHeaderSize) return false;
    if (CacheGetU32(bytes) != kCacheMagic || CacheGetU32(bytes + 4) != kCacheVersion) return false;
    // Held in 64 bits so that a huge count cannot overflow the size check below. Three records
    // need 12 + 3 * 208 = 636 bytes; extra bytes at the end are accepted.
    const uint64_t count = CacheGetU32(bytes + 8);
    if (count * SpriteInstance::kRecordSize + kCacheHeaderSize > size) return false;

    // Every record is read and checked before the set is touched.
    std::vector<std::unique_ptr<SpriteInstance>> records;
    records.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        auto instance = std::make_unique<SpriteInstance>();
        if (!instance->ReadRecord(bytes + kCacheHeaderSize + i * SpriteInstance::kRecordSize)) return false;
        records.push_back(std::move(instance));
    }

    // A good cache replaces the whole set; the generation change makes held sprites look their
    // names up again.
    ClearInstances();
    for (auto& record : records) {
        SpriteInstance* instance = record.release();
        if (!Add(instance->name, instance)) {
            delete instance;  // the first record of a name wins
            continue;
        }
        // Forced sprites load at once even in lazy mode. The others keep the sizes and rectangle
        // from their record until something loads them.
        if (instance->HasFlag(SpriteInstance::kForce)) instance->LoadImage();
    }
    return true;
}

std::vector<uint8_t> SpriteSet::BuildCache() const
{
    std::vector<const SpriteInstance*> sorted;
    sorted.reserve(GetCount());
    for (const auto& entry : *this) sorted.push_back(entry.second);
    // Sorting makes the bytes independent of the order in which the set iterates. Two sprites make
    // 12 + 2 * 208 = 428 bytes.
    std::sort(sorted.begin(), sorted.end(),
              [](const SpriteInstance* a, const SpriteInstance* b) { return std::strcmp(a->name, b->name) < 0; });
    std::vector<uint8_t> out(kCacheHeaderSize + sorted.size() * SpriteInstance::kRecordSize);
    CachePutU32(out.data(), kCacheMagic);
    CachePutU32(out.data() + 4, kCacheVersion);
    CachePutU32(out.data() + 8, static_cast<uint32_t>(sorted.size()));
    for (size_t i = 0; i < sorted.size(); ++i) {
        sorted[i]->WriteRecord(out.data() + kCacheHeaderSize + i * SpriteInstance::kRecordSize);
    }
    return out;
}

bool SpriteSet::WriteCache(const std::string& fileName) const
{
    const std::vector<uint8_t> bytes = BuildCache();
    // Logs its own failure; a half-written cache never replaces a whole one.
    return util::WriteFileSafely(fileName, bytes.data(), bytes.size());
}

} // namespace ui
