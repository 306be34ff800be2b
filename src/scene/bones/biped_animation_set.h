// Biped (bone) animations: every bone carries one sprite and, per frame, a position, a
// rotation and a visibility flag. The process-wide set holds every animation of the game by
// name; its first use loads the pack "anim/mega.pak", or the sources when the pack is missing.
// Tests install their own sets through Install.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/installable.h"
#include "core/math_vector.h"
#include "core/named_set.h"

namespace bones {

class BipedAnimation {
public:
    // 16 bytes, also the file form.
    struct Frame {
        float rotation = 0.0f; // degrees
        float x = 0.0f;
        float y = 0.0f;
        uint8_t flags = 0; // bit 0: visible
        uint8_t pad[3] = {0, 0, 0};

        bool IsVisible() const { return (flags & 1u) != 0; }
    };
    static_assert(sizeof(Frame) == 16, "a frame is its 16-byte file form");

    struct Bone {
        int32_t hash = 0;
        std::string name; // binary bones keep theirs too, so a pack written again keeps the hashes
        std::string defaultImage; // empty: no image
        float height = 0.0f;
        int16_t sortLeft = 0;
        int16_t sortRight = 0;
        std::vector<Frame> frames;
        int32_t frameCount = 0;

        // Frame index i of the bone: past the end it wraps when looping, else holds the last.
        // Null without frames.
        const Frame* LookupFrame(int32_t index, bool loop) const;
        // Position in screen units (x in height units) and the unit direction of frame i.
        bool FramePose(int32_t index, bool loop, math::Vec2& position, math::Vec2& direction) const;
        // The pose at frame position t (frames), blended between frames trunc(t) and +1.
        // False (outputs untouched) for a bone without frames.
        bool Sample(float t, math::Vec2& position, math::Vec2& direction, bool loop) const;
    };

    static constexpr size_t kNameSize = 64;

    std::string name;   // the source's base name
    std::string source; // path or pack-entry name it was read from
    std::vector<Bone> bones;
    int32_t boneCount = 0;
    float duration = 0.0f; // seconds
    int32_t frameCount = 0;
    math::Vec2 boundsMin{10000.0f, 10000.0f};
    math::Vec2 boundsMax{-10000.0f, -10000.0f};

    // The first bone with that hash, or null.
    const Bone* FindBone(int32_t hash) const;
};

class BipedAnimationSet : public num::Installable<BipedAnimationSet>, public num::NamedSet<BipedAnimation*> {
public:
    static constexpr const char* kPackFile = "anim/mega.pak";
    // Where a pack built at run time goes, under the save folder (never into data/).
    static constexpr const char* kCachePackFile = "cache/anim_mega.pak";

    static constexpr uint32_t kAnimMagic = 0x62697062;  // "bpib"
    static constexpr int32_t kAnimWord1 = 8;
    static constexpr int32_t kAnimVersion = 2;
    static constexpr uint32_t kPackMagic = 0x42494742;  // "BGIB"
    static constexpr int32_t kPackVersion = 2;
    static constexpr size_t kAnimHeaderSize = 40;
    static constexpr size_t kBoneRecordSize = 136;
    static constexpr size_t kFrameSize = 16;
    static constexpr size_t kPackHeaderSize = 12;
    static constexpr size_t kPackEntryHeaderSize = 68;
    // Caps checked before allocating anything a file asks for.
    static constexpr int32_t kMaxBones = 256;
    static constexpr int32_t kMaxFrames = 100000;
    static constexpr uint32_t kMaxPackEntries = 100000;
    static constexpr size_t kMaxPackBytes = 256u * 1024u * 1024u;

    // The process-wide set loads at its construction (pack, else sources and a cached pack).
    BipedAnimationSet();
    // An empty set that loads nothing (tools and tests).
    struct EmptyTag {};
    explicit BipedAnimationSet(EmptyTag);
    ~BipedAnimationSet() override;

    // Whether the set holds any animation.
    virtual bool IsLoaded() const;

    // One ".sbp" file into a new animation named after its base name; nothing when the name
    // is already there.
    void AddAnimationLua(const std::string& path);
    // One binary animation from bytes, added under the base name of name. False when nothing
    // was added.
    bool AddAnimationBin(const std::string& name, const uint8_t* data, size_t size);
    // Every "bpp" then every "sbp" file of "anim" and "bganim". An unreadable file is skipped
    // and loading goes on; false when any file failed (so no pack should be written).
    bool AddAll();
    // Reads a pack from disk (a plain file path) or from the virtual file system.
    bool LoadPAK(const std::string& path);
    // Reads a pack held in memory; name is for the log.
    bool LoadPAKFromMemory(const std::string& name, const uint8_t* data, size_t size);
    // Writes every animation as a pack to a disk file (temporary file, then rename). False
    // when nothing was written.
    bool SavePAK(const std::string& path) const;

    // The binary form of one animation; false when it cannot be written (a bone with more
    // frames than the header count is padded, never cut).
    static bool WriteAnimationBin(const BipedAnimation& anim, std::vector<uint8_t>& out);
    // The pack image of the whole set, animations in name order so builds are repeatable.
    bool WritePAK(std::vector<uint8_t>& out) const;

    // The pack cache path under the save folder; empty without a save folder.
    static std::string GetCachePackPath();

private:
    void LoadAtStart();
    int32_t binaryCount_ = 0;
    bool luaFailed_ = false;
};

} // namespace bones
