// Named sprites: a sprites file ("Sprites" table) gives images names, frame grids, frame rates
// and crops; everything that draws a picture by name looks it up in the one process-wide set.
// The same records can be stored whole in a binary sprite cache and read back in one go.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math_vector.h"
#include "core/named_set.h"

class Image;

namespace ui {

// One named sprite: an image (or a grid of animation frames inside one image) and what is known
// about it. The persistent fields are exactly those of a 208-byte cache record; the image
// pointer is run-time only (written as 0, cleared on read).
struct SpriteInstance {
    // Flag bits.
    static constexpr uint32_t kForce = 1;          // load at once, keep resident, never unload
    static constexpr uint32_t kFlipU = 2;
    static constexpr uint32_t kFlipV = 4;
    static constexpr uint32_t kColumnOrder = 8;    // frames run down the columns
    static constexpr uint32_t kFailed = 16;        // the image failed to load; never tried again
    static constexpr uint32_t kLocalized = 32;     // one image per language
    static constexpr uint32_t kNoClip = 64;        // both clips 0
    static constexpr uint32_t kReverse = 128;      // frames play backwards
    static constexpr uint32_t kForceMipmap = 256;

    static constexpr size_t kTextSize = 64;        // name and image file, NUL included
    static constexpr size_t kRecordSize = 208;     // bytes of one cache record

    char name[kTextSize] = {};
    char imageFile[kTextSize] = {};
    Image* image = nullptr;
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
    float halfTexelU = 0.0f;
    float halfTexelV = 0.0f;
    int32_t frameCount = 1;          // at least 1
    int32_t frameRate = 0;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t effectiveClipX = 0;  // clip x plus the texture's padding width
    int32_t effectiveClipY = 0;
    int32_t clipX = 0;
    int32_t clipY = 0;
    uint32_t flags = 0;
    int32_t fileIndex = -1;
    int32_t users = 0;           // UI sprites showing this instance
    int32_t width = 0;           // pixels: declared, then the image's once measured
    int32_t height = 0;

    SpriteInstance() = default;
    // Deletes the image.
    ~SpriteInstance();
    SpriteInstance(const SpriteInstance&) = delete;
    SpriteInstance& operator=(const SpriteInstance&) = delete;

    bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    // Loads the image unless it is there or failed before; a load without texture (or while
    // loading is deferred) marks the instance failed. Always true.
    bool LoadImage();
    // Measures the loaded image: size, clips, grid, half texels and the usable area.
    void Recalc();
    // The image path: for a localised instance language + "/" + file name (lower case), falling
    // back to "english/" + file name when the language folder lacks it.
    std::string GetImagePath() const;
    // Asks the resource manager to unload the texture of an unforced instance's image.
    void ReleaseImage();
    // Deletes the image (the next load tries again).
    void DeleteImage();

    // Texture rectangle of a frame; nothing written without an image.
    void GetFrameUV(int32_t frame, math::Vec2& uv0, math::Vec2& uv1) const;
    void GetUVAtTime(float seconds, math::Vec2& uv0, math::Vec2& uv1) const;
    // One frame's size in screen units; nothing written without an image.
    void GetFrameSize(math::Vec2& out) const;
    // The animation clock (see the notes in sprite_set.cpp); false when a looping cycle wrapped.
    bool Advance(uint32_t& loops, float& time, float frameTime, bool loop) const;
    // Seconds of one cycle: frame count / frame rate (frame count when the rate is 0).
    float GetCycleLength() const;
    // Pixels the power-of-two texture adds at the right and bottom (effective clip - clip).
    int32_t GetPaddingX() const { return effectiveClipX - clipX; }
    int32_t GetPaddingY() const { return effectiveClipY - clipY; }

    // A cache record (kRecordSize bytes, little-endian), the image written as 0.
    void WriteRecord(uint8_t* out) const;
    // Reads and checks one record: names NUL-terminated within 64 bytes, image and users 0,
    // frames, columns and rows at least 1, floats finite. False leaves the instance as it was.
    bool ReadRecord(const uint8_t* in);
};

class SpriteSet : public num::NamedSet<SpriteInstance*> {
public:
    static constexpr uint32_t kCacheMagic = 0x24505448; // "HTP$"
    static constexpr uint32_t kCacheVersion = 1;
    static constexpr size_t kCacheHeaderSize = 12;

    static SpriteSet& Instance();

    SpriteSet();
    ~SpriteSet() override;

    // Loads a sprites file; with track the file is remembered and a second add refused.
    void AddSet(const std::string& fileName, bool track);
    // Adds the records of a sprite cache file whose names the set does not hold yet (those it
    // holds keep their instance). A file that cannot be read or fails any check answers false
    // and leaves the set as it was.
    bool LoadCache(const std::string& fileName);
    bool LoadCacheFromMemory(const uint8_t* bytes, size_t size);
    // The cache bytes of the current instances, sorted by name for a stable file.
    std::vector<uint8_t> BuildCache() const;
    // Writes BuildCache to a file (through the file system's write path); false on failure.
    bool WriteCache(const std::string& fileName) const;

    // Case-insensitive lookup; in lazy mode an instance without image loads it first.
    SpriteInstance* Find(std::string_view name);
    // The same lookup without loading anything.
    SpriteInstance* Peek(std::string_view name) const;
    // Null when the name exists or, outside lazy mode, the image is missing (and not localised).
    SpriteInstance* CreateInstance(const std::string& name, const std::string& imageFile, int32_t frames,
                                   int32_t frameRate, bool flipU, bool flipV, int32_t clipX, int32_t clipY,
                                   bool force, int32_t fileIndex, bool localized, bool reverse, int32_t gridU,
                                   int32_t gridV, bool forceMipmap);
    // Unloads texture data of unforced instances with an image (and, unless all, no users).
    void ReleaseUnused(bool all);
    // Localised instances lose their image and failed mark (the language may have changed).
    void DropLocalizedImages();
    // Deletes every instance and empties the index.
    void ClearInstances();
    // Forgets the loaded files, then ClearInstances.
    void Clear();

    bool GetLazy() const { return lazy_; }
    void SetLazy(bool on) { lazy_ = on; }
    float GetTexelInset() const { return texelInset_; }
    void SetTexelInset(float inset) { texelInset_ = inset; }
    const std::vector<std::string>& GetLoadedFiles() const { return loadedFiles_; }
    // Grows whenever instances are deleted (ClearInstances): holders of an instance
    // pointer from an older generation must not touch it.
    uint32_t GetGeneration() const;
    // The same count, without touching the set (safe while static objects are destroyed).
    static uint32_t CurrentGeneration();

    // The UI language for localised image paths ("english" until set). Only a plain word is
    // taken (no "/", "\" or ".."); anything else logs and keeps the old one.
    static void SetLanguage(const std::string& language);
    static const std::string& GetLanguage();
    // Called after a sprite got its image while a sprites file loads (keeps a loading screen
    // alive); the UI manager installs its loading callback here. Empty by default.
    static void SetLoadingHook(std::function<void()> hook);

private:
    std::vector<std::string> loadedFiles_;
    bool lazy_ = false;
    float texelInset_ = 0.5f;
};

} // namespace ui
