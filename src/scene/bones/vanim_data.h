// Vertex animations: textured 2D meshes whose vertices, texture names, visibility and draw
// order are keyed per frame. Read from ".va1" Lua sources, packed zlib-compressed into one
// ".p2k" file and decoded from it on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "core/named_set.h"

namespace bones {

// The content scale the window handler sets when it fits the game into a screen smaller than
// the design size; (1, 1) otherwise. The scene service passes it on here.
void SetContentScale(const math::Vec2& scale);
const math::Vec2& GetContentScale();

// Positions in tenths of a pixel, texture coordinates times 4096; also the file form.
struct VAnimVertex {
    int16_t x = 0;
    int16_t y = 0;
    int16_t u = 0;
    int16_t v = 0;
};
static_assert(sizeof(VAnimVertex) == 8);

// One object's state in one frame.
struct VAnimFrame {
    bool visible = true;
    std::string texture;
    float sort = 0.0f;  // lower values are drawn first
    std::vector<VAnimVertex> vertices;  // exactly the object's vertex count
};

// One mesh. It holds geometry only when vertexCount, indexCount and frameCount are all at
// least 1; otherwise all three are 0 and the arrays are empty.
struct VAnimObject {
    num::HashedName name;  // a name beginning with "_" marks an additive part
    num::HashedName type;
    num::HashedNameList props;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    std::vector<uint16_t> indices;  // 0-based, three per triangle
    int32_t frameCount = 0;
    std::vector<VAnimFrame> frames;
    // Over all frames and vertices, in pixels (the file's units / 10); converted to screen
    // units when used, so they stay right after a resize.
    math::Vec2 boundsMin{1e11f, 1e11f};
    math::Vec2 boundsMax{-1e11f, -1e11f};

    // Empties the object to "no geometry".
    void ClearGeometry();
    // Recomputes the pixel bounds from every frame's vertices.
    void ComputeBounds();
    // The pixel bounds in normalised screen units for the current screen and content scale.
    void GetScreenBounds(math::Vec2& outMin, math::Vec2& outMax) const;
};

// One decoded animation.
struct VAnimData {
    num::HashedName name;
    int32_t frameCount = 0;  // the largest frame count of its objects
    float frameTime = 1.0f / 30.0f;
    int32_t objectCount = 0;
    std::vector<VAnimObject> objects;
    uint16_t refCount = 0;  // holders; the cache sets 1 when it creates the data
    // Set when the cache went away while holders still had the data: the last holder deletes it.
    bool orphaned = false;

    // Reads one ".va1" source (a global array "VA1Objects") through the sandboxed Lua layer.
    // Null when the file cannot be run; an animation without objects when it has none.
    static VAnimData* ReadLua(const std::string& path);
};

// One pack, or a set of animations being built into one.
class VAnimFile {
public:
    static constexpr uint32_t kMagic = 0x76617A31u;  // "1zav"
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kFileHeaderSize = 12;
    static constexpr uint32_t kHeaderSize = 156;
    static constexpr uint32_t kObjectRecordSize = 396;
    static constexpr uint32_t kFrameRecordSize = 136;
    static constexpr uint32_t kNameSize = 128;
    // Reader caps: a pack or an animation above these is refused before anything is allocated.
    static constexpr uint32_t kMaxAnimations = 65536;
    static constexpr uint32_t kMaxBlockSize = 64u << 20;
    static constexpr int32_t kMaxObjects = 4096;
    static constexpr int32_t kMaxFrames = 65536;
    static constexpr int32_t kMaxVertices = 65536;  // 16-bit indices
    static constexpr int32_t kMaxIndices = 3 * 65536;

    // The 156-byte pack header of one animation; block holds its compressed bytes.
    struct AnimationHeader {
        char name[kNameSize] = {};
        int32_t objectCount = 0;
        int32_t frameCount = 0;
        uint32_t framesPerSecond = 0;
        uint32_t offset = 0;
        uint32_t compressedSize = 0;
        uint32_t uncompressedSize = 0;
        std::vector<uint8_t> block;
    };

    VAnimFile();
    ~VAnimFile();
    VAnimFile(const VAnimFile&) = delete;
    VAnimFile& operator=(const VAnimFile&) = delete;

    // Reads a pack through the virtual file system; keeps the compressed blocks, decodes nothing.
    bool Load(const std::string& path);
    // Reads a pack from memory (what Load does after reading the file); name is for log lines.
    bool LoadFromMemory(const uint8_t* bytes, size_t size, const std::string& name);
    // Decodes the named animation (refCount 0, bounds not computed); the caller owns it.
    VAnimData* GetAnimation(const num::HashedName& name) const;
    // Reads one ".va1" file; false only when it cannot be run.
    bool AddLua(const std::string& path);
    // Takes an animation into the build list (owned).
    void AddAnimation(VAnimData* data);
    // Reads every "<folder>/*.va1" the virtual file system lists, then saves the pack to path.
    bool AddFolder(const std::string& packPath, const std::string& folder);
    // Writes the build list as a pack to a disk file; false when it cannot be opened or a block
    // cannot be compressed (nothing is left behind then).
    bool Save(const std::string& path) const;
    // The pack bytes of the build list; false when a block cannot be compressed.
    bool Write(std::vector<uint8_t>& out) const;
    void Clear();

    const std::vector<AnimationHeader>& GetHeaders() const { return headers_; }
    const std::vector<VAnimData*>& GetBuildList() const { return buildList_; }

private:
    std::vector<AnimationHeader> headers_;
    num::NamedSet<AnimationHeader*> headerSet_;
    std::vector<VAnimData*> buildList_;
};

} // namespace bones
