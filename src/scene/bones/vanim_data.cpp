/*
 * Converts vertex animations between ".va1" Lua tables, VAnimData in memory and a compressed
 * binary pack. For building, ReadLua fills a VAnimData, AddLua puts it on the build list, and
 * Write or Save turns that list into a pack. For playing, LoadFromMemory checks the header table
 * and keeps the blocks compressed until GetAnimation decodes one. The two sides are separate: an
 * added animation cannot be fetched until the pack has been written and loaded. VAnimWriteBody and
 * VAnimReadObject share one record layout, as do Write and LoadFromMemory, so each pair has to
 * change together.
 */
#include "scene/bones/vanim_data.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/file_io.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"

namespace bones {

namespace {

// Read by GetScreenBounds at the time of the call, so a change affects later queries without
// recomputing stored bounds.
math::Vec2 g_vanimContentScale{1.0f, 1.0f};

// A ".va1" object or a pack animation may hold at most this many vertices over all its frames
// (64 MB of vertex data), so a small source cannot ask for an unbounded allocation.
constexpr int64_t kVAnimMaxVerticesTotal = 8 * 1024 * 1024;

// Turns -3.7 into -3, 40000 into 32767 and NaN into 0. NaN has to be caught first, as clamp would
// let it through.
int16_t VAnimToInt16(double value)
{
    // Truncation toward zero, held inside the 16-bit range (the cast of a larger value is
    // undefined).
    if (!(value == value)) return 0;
    value = std::trunc(value);
    value = std::clamp(value, -32768.0, 32767.0);
    return static_cast<int16_t>(value);
}

// ---- Little-endian writing ------------------------------------------------------------------

void VAnimPutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first whatever the machine's order: 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void VAnimPutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A text field of 128 bytes, NUL-ended; a longer text keeps its first 127 characters.
void VAnimPutName(std::vector<uint8_t>& out, const std::string& text)
{
    const size_t length = std::min<size_t>(text.size(), VAnimFile::kNameSize - 1);
    const size_t start = out.size();
    // The zero fill supplies both the ending NUL and the padding: "abc" is followed by 125 zeros,
    // and a text of 200 characters keeps 127 and one zero.
    out.resize(start + VAnimFile::kNameSize, 0);
    std::memcpy(out.data() + start, text.data(), length);
}

// ---- Bounded reading ------------------------------------------------------------------------

class VAnimReader {
public:
    // Keeps a pointer to the bytes without copying them, so the buffer must outlive the reader.
    VAnimReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    // Cannot wrap below zero, because the position moves only after a check against this value.
    size_t Remaining() const { return size_ - pos_; }
    bool Skip(size_t n)
    {
        if (n > Remaining()) return false;
        pos_ += n;
        return true;
    }
    bool U32(uint32_t& out)
    {
        // A failed read changes neither the output nor the position.
        if (Remaining() < 4) return false;
        out = static_cast<uint32_t>(bytes_[pos_]) | (static_cast<uint32_t>(bytes_[pos_ + 1]) << 8) |
              (static_cast<uint32_t>(bytes_[pos_ + 2]) << 16) | (static_cast<uint32_t>(bytes_[pos_ + 3]) << 24);
        pos_ += 4;
        return true;
    }
    bool I32(int32_t& out)
    {
        uint32_t value = 0;
        if (!U32(value)) return false;
        // Negative numbers come back from their bit pattern: 0xFFFFFFFF reads as -1.
        out = static_cast<int32_t>(value);
        return true;
    }
    bool U16(uint16_t& out)
    {
        if (Remaining() < 2) return false;
        out = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    // A 128-byte text field; false when it holds no NUL.
    bool Name(std::string& out)
    {
        if (Remaining() < VAnimFile::kNameSize) return false;
        const auto* start = reinterpret_cast<const char*>(bytes_ + pos_);
        // The search stops at the end of the field, so a missing NUL cannot lead into the next
        // one.
        const void* nul = std::memchr(start, 0, VAnimFile::kNameSize);
        if (!nul) return false;
        out.assign(start, static_cast<const char*>(nul));
        // Moves past the whole field however short the text is. On failure the position stays, and
        // LoadFromMemory relies on that when it skips a bad name.
        pos_ += VAnimFile::kNameSize;
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t pos_ = 0;
};

// Reads one object of an animation body; false when the record does not fit the body or the
// caps, or an index is outside the vertices.
bool VAnimReadObject(VAnimReader& in, VAnimObject& object)
{
    // The three texts and three counts come in the order VAnimWriteBody puts them out.
    std::string name, type, props;
    int32_t indexCount = 0, vertexCount = 0, frameCount = 0;
    if (!in.Name(name) || !in.Name(type) || !in.Name(props) || !in.I32(indexCount) || !in.I32(vertexCount) ||
        !in.I32(frameCount)) {
        return false;
    }
    // Negative counts are refused before they are cast to unsigned sizes, and the vertex total is
    // multiplied in 64 bits so that it cannot overflow.
    if (indexCount < 0 || vertexCount < 0 || frameCount < 0 || indexCount > VAnimFile::kMaxIndices ||
        vertexCount > VAnimFile::kMaxVertices || frameCount > VAnimFile::kMaxFrames ||
        static_cast<int64_t>(vertexCount) * frameCount > kVAnimMaxVerticesTotal) {
        return false;
    }
    // Every byte the counts promise must be there before anything is allocated.
    const uint64_t indexBytes = static_cast<uint64_t>(indexCount) * 2 + ((indexCount & 1) ? 2 : 0);
    // Each vertex takes four 16-bit values, so a frame of 4 vertices needs its fixed record plus
    // 32 bytes. On the index side, 3 indices take 6 bytes and 2 of padding.
    const uint64_t frameBytes = static_cast<uint64_t>(frameCount) *
                                (VAnimFile::kFrameRecordSize + static_cast<uint64_t>(vertexCount) * 8);
    // After this check the number reads below have their bytes, so their results are not tested; a
    // frame's texture name can still fail for want of a NUL.
    if (indexBytes + frameBytes > in.Remaining()) return false;

    object.name = num::HashedName(name);
    object.type = num::HashedName(type);
    object.props.clear();
    num::SplitNames(props, object.props);
    object.indexCount = indexCount;
    object.vertexCount = vertexCount;
    object.frameCount = frameCount;
    object.indices.resize(static_cast<size_t>(indexCount));
    for (uint16_t& index : object.indices) {
        in.U16(index);
        // Drawing uses these as positions in each frame's vertices, so one bad index refuses the
        // whole object.
        if (index >= vertexCount) return false;
    }
    // Steps over the padding that brings an odd number of indices to four bytes; otherwise the
    // frames would be read two bytes too early.
    if (indexCount & 1) in.Skip(2);
    object.frames.resize(static_cast<size_t>(frameCount));
    for (VAnimFrame& frame : object.frames) {
        uint32_t flags = 0;
        int32_t sort = 0;
        if (!in.Name(frame.texture)) return false;
        in.U32(flags);
        in.I32(sort);
        // Just the lowest flag bit is looked at; the others are ignored.
        frame.visible = (flags & 1u) != 0;
        // The sort value is stored in thousandths: 1500 reads as 1.5.
        frame.sort = static_cast<float>(sort) / 1000.0f;
        frame.vertices.resize(static_cast<size_t>(vertexCount));
        for (VAnimVertex& vertex : frame.vertices) {
            uint16_t x = 0, y = 0, u = 0, v = 0;
            in.U16(x);
            in.U16(y);
            in.U16(u);
            in.U16(v);
            // Read as unsigned and cast, so 65535 becomes -1.
            vertex.x = static_cast<int16_t>(x);
            vertex.y = static_cast<int16_t>(y);
            vertex.u = static_cast<int16_t>(u);
            vertex.v = static_cast<int16_t>(v);
        }
    }
    // If any count is zero there is nothing to draw, so the rest is emptied too. This comes after
    // the record has been read, which leaves the reader at the start of the next object.
    if (indexCount < 1 || vertexCount < 1 || frameCount < 1) object.ClearGeometry();
    return true;
}

void VAnimWriteBody(const VAnimData& data, std::vector<uint8_t>& body)
{
    for (const VAnimObject& object : data.objects) {
        VAnimPutName(body, object.name.GetName());
        VAnimPutName(body, object.type.GetName());
        VAnimPutName(body, object.props.Join());
        // An object with any count below 1 is written with all three at zero, so no half-empty
        // geometry reaches the pack.
        const bool geometry = object.indexCount >= 1 && object.vertexCount >= 1 && object.frameCount >= 1;
        const int32_t indexCount = geometry ? object.indexCount : 0;
        const int32_t vertexCount = geometry ? object.vertexCount : 0;
        const int32_t frameCount = geometry ? object.frameCount : 0;
        VAnimPutU32(body, static_cast<uint32_t>(indexCount));
        VAnimPutU32(body, static_cast<uint32_t>(vertexCount));
        VAnimPutU32(body, static_cast<uint32_t>(frameCount));
        for (int32_t i = 0; i < indexCount; ++i) VAnimPutU16(body, object.indices[static_cast<size_t>(i)]);
        // Odd counts are padded to four bytes with the first index again.
        if (indexCount & 1) VAnimPutU16(body, object.indices[0]);
        for (int32_t f = 0; f < frameCount; ++f) {
            const VAnimFrame& frame = object.frames[static_cast<size_t>(f)];
            VAnimPutName(body, frame.texture);
            VAnimPutU32(body, frame.visible ? 1u : 0u);
            // Keeps the sort value to thousandths: 1.2345 is stored as 1234 and the rest is lost.
            VAnimPutU32(body, static_cast<uint32_t>(script::TruncateToInt(static_cast<double>(frame.sort) * 1000.0)));
            for (int32_t v = 0; v < vertexCount; ++v) {
                // A frame short of vertices is filled up with default ones, because the reader
                // works out the record's size from the shared vertex count.
                const VAnimVertex vertex =
                    static_cast<size_t>(v) < frame.vertices.size() ? frame.vertices[static_cast<size_t>(v)] : VAnimVertex{};
                VAnimPutU16(body, static_cast<uint16_t>(vertex.x));
                VAnimPutU16(body, static_cast<uint16_t>(vertex.y));
                VAnimPutU16(body, static_cast<uint16_t>(vertex.u));
                VAnimPutU16(body, static_cast<uint16_t>(vertex.v));
            }
        }
    }
}

// Reads one ".va1" object table.
void VAnimReadLuaObject(const script::LuaObject& table, const std::string& path, VAnimObject& object)
{
    using script::ScriptHelper;
    // Name, type and properties are read first and stay. Each early return below leaves the object
    // in its place in the list, without geometry.
    object.name = num::HashedName(ScriptHelper::GetTableString(table, "Name", ""));
    object.type = num::HashedName(ScriptHelper::GetTableString(table, "Type", ""));
    num::SplitNames(ScriptHelper::GetTableString(table, "Prop", ""), object.props);
    const int32_t indexCount = ScriptHelper::GetTableInt(table, "IndexC", 0);
    const int32_t vertexCount = ScriptHelper::GetTableInt(table, "VertC", 0);
    const script::LuaObject indices = table.GetByName("Indices");
    const script::LuaObject frames = table.GetByName("Frames");
    // A missing count or list is taken as an object without geometry and is not logged.
    if (indexCount < 1 || vertexCount < 1 || !indices.IsTable() || !frames.IsTable()) return;
    if (indexCount > VAnimFile::kMaxIndices || vertexCount > VAnimFile::kMaxVertices) {
        LOG_MSG(MSG_BADDATA) << "Vertex animation object " << object.name.GetName() << " in " << path
                             << " is too large, stored without geometry";
        return;
    }
    // Asks for one entry above the cap, so that a longer list fails the comparison with IndexC
    // instead of being cut to a length that happens to match.
    const std::vector<script::LuaObject> indexList = script::ListEntries(indices, VAnimFile::kMaxIndices + 1, "Indices");
    const std::vector<script::LuaObject> frameList = script::ListEntries(frames, VAnimFile::kMaxFrames, "Frames");
    // The declared index count must agree with the list, while the number of frames comes from the
    // list itself.
    if (static_cast<int32_t>(indexList.size()) != indexCount || frameList.empty()) return;
    if (static_cast<int64_t>(vertexCount) * static_cast<int64_t>(frameList.size()) > kVAnimMaxVerticesTotal) {
        LOG_MSG(MSG_BADDATA) << "Vertex animation object " << object.name.GetName() << " in " << path
                             << " has too many vertices, stored without geometry";
        return;
    }
    // Collected apart from the object, so a bad index found halfway leaves the object untouched.
    std::vector<uint16_t> stored(static_cast<size_t>(indexCount));
    for (size_t i = 0; i < stored.size(); ++i) {
        // 1-based in the file; a value that is not a number reads as the first vertex.
        const int32_t value = indexList[i].IsNumber() ? indexList[i].GetInteger() : 1;
        if (value < 1 || value > vertexCount) {
            // Drawing would read past the vertices.
            LOG_MSG(MSG_BADDATA) << "Vertex animation object " << object.name.GetName() << " in " << path
                                 << " has index " << value << " outside its " << vertexCount
                                 << " vertices, stored without geometry";
            return;
        }
        // From 1-based to 0-based: with 4 vertices, the values 1 to 4 become 0 to 3.
        stored[i] = static_cast<uint16_t>(value - 1);
    }
    // From here on the geometry is accepted, and counts and arrays are set together so that they
    // agree.
    object.indices = std::move(stored);
    object.indexCount = indexCount;
    object.vertexCount = vertexCount;
    object.frameCount = static_cast<int32_t>(frameList.size());
    object.frames.resize(frameList.size());
    for (size_t f = 0; f < frameList.size(); ++f) {
        VAnimFrame& frame = object.frames[f];
        // Filled with default vertices before anything can skip the frame, so the indices checked
        // above stay valid in every frame.
        frame.vertices.assign(static_cast<size_t>(vertexCount), VAnimVertex{});
        const script::LuaObject& entry = frameList[f];
        if (!entry.IsTable()) continue;
        frame.visible = ScriptHelper::GetTableBool(entry, "Visible", true);
        frame.texture = ScriptHelper::GetTableString(entry, "Tex", "");
        frame.sort = ScriptHelper::GetTableFloat(entry, "Sort", 0.0f);
        const script::LuaObject vertices = entry.GetByName("Vertices");
        const std::vector<script::LuaObject> vertexList =
            script::ListEntries(vertices, VAnimFile::kMaxVertices + 1, "Vertices");
        // On a wrong vertex count the frame keeps its texture, visibility and sort value but has
        // default vertices.
        if (static_cast<int32_t>(vertexList.size()) != vertexCount) continue;
        for (size_t v = 0; v < vertexList.size(); ++v) {
            const math::Vec2 pos = ScriptHelper::GetTableVec2(vertexList[v], "Pos", math::Vec2(0.0f, 0.0f));
            const math::Vec2 uv = ScriptHelper::GetTableVec2(vertexList[v], "UV", math::Vec2(0.0f, 0.0f));
            VAnimVertex& out = frame.vertices[v];
            // Positions are kept in tenths of a unit, so 12.34 becomes 123 and ComputeBounds reads
            // it back as 12.3.
            out.x = VAnimToInt16(static_cast<double>(pos.x) / 0.1);
            out.y = VAnimToInt16(static_cast<double>(pos.y) / 0.1);
            // 4096 steps make up one texture width: 0.5 is stored as 2048. The clamp to 4 bounds
            // the result at 16384, inside the 16-bit range.
            out.u = VAnimToInt16(static_cast<double>(std::clamp(uv.x, -4.0f, 4.0f)) * 4096.0);
            out.v = VAnimToInt16(static_cast<double>(std::clamp(uv.y, -4.0f, 4.0f)) * 4096.0);
        }
    }
}

} // namespace

void SetContentScale(const math::Vec2& scale) { g_vanimContentScale = scale; }
const math::Vec2& GetContentScale() { return g_vanimContentScale; }

// ---- VAnimObject ----------------------------------------------------------------------------

void VAnimObject::ClearGeometry()
{
    // Name, type and properties survive; just the counts and the arrays they describe are reset
    // together.
    vertexCount = 0;
    indexCount = 0;
    frameCount = 0;
    indices.clear();
    frames.clear();
}

void VAnimObject::ComputeBounds()
{
    // Starts inverted so that the first vertex sets both ends. Without vertices it stays that way,
    // and GetScreenBounds recognises this by a minimum above the maximum.
    boundsMin = {1e11f, 1e11f};
    boundsMax = {-1e11f, -1e11f};
    // Covers the vertices of all frames, invisible ones included, so the box holds for the whole
    // animation and does not change while it plays.
    for (const VAnimFrame& frame : frames) {
        for (const VAnimVertex& vertex : frame.vertices) {
            const float px = static_cast<float>(vertex.x) * 0.1f;
            const float py = static_cast<float>(vertex.y) * 0.1f;
            boundsMin.x = std::min(boundsMin.x, px);
            boundsMin.y = std::min(boundsMin.y, py);
            boundsMax.x = std::max(boundsMax.x, px);
            boundsMax.y = std::max(boundsMax.y, py);
        }
    }
}

void VAnimObject::GetScreenBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    if (boundsMin.x > boundsMax.x || boundsMin.y > boundsMax.y) {
        // No vertices: the empty rectangle stays as it is.
        outMin = boundsMin;
        outMax = boundsMax;
        return;
    }
    // From pixels to fractions of the screen: at content scale 1 and a width of 1280, an x of 128
    // becomes 0.1.
    const math::Vec2& c = GetContentScale();
    const float sx = c.x * gfx::GetInvScreenWidth();
    const float sy = c.y * gfx::GetInvScreenHeight();
    outMin = {boundsMin.x * sx, boundsMin.y * sy};
    outMax = {boundsMax.x * sx, boundsMax.y * sy};
}

// ---- VAnimData ------------------------------------------------------------------------------

VAnimData* VAnimData::ReadLua(const std::string& path)
{
    if (!vfs::IsDataRelative(path)) {
        LOG_MSG(MSG_ERROR) << "Vertex animation name refused, not a data path: " << path;
        return nullptr;
    }
    // Each source runs in a Lua state of its own that is destroyed before returning, so globals of
    // one file cannot leak into the next.
    lua_State* L = script::ScriptHelper::NewState(false);
    if (!L || !script::ScriptHelper::DoFile(L, path)) {
        script::ScriptHelper::DestroyState(L);
        return nullptr;
    }
    // Ownership passes to the caller; AddLua hands it on to the build list or deletes it.
    auto* data = new VAnimData();
    data->name = num::HashedName(util::GetBaseName(path));
    {
        // The inner block ends the life of the Lua objects before the state they refer to is
        // destroyed.
        const script::LuaObject list = script::ScriptHelper::GetGlobal(L, "VA1Objects");
        const std::vector<script::LuaObject> entries = script::ListEntries(list, VAnimFile::kMaxObjects, "VA1Objects");
        data->objects.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            // An entry that is not a table leaves an empty object behind, so the positions of the
            // others do not shift.
            if (entries[i].IsTable()) VAnimReadLuaObject(entries[i], path, data->objects[i]);
            // The animation is as long as its longest object.
            data->frameCount = std::max(data->frameCount, data->objects[i].frameCount);
        }
        data->objectCount = static_cast<int32_t>(data->objects.size());
    }
    script::ScriptHelper::DestroyState(L);
    return data;
}

// ---- VAnimFile ------------------------------------------------------------------------------

VAnimFile::VAnimFile()
{
    // The set's entries point into headers_, which owns the headers; deleting them through the set
    // would free memory inside the vector.
    headerSet_.SetOwnsEntries(false);
    headerSet_.SetLogDuplicates(true);
}

VAnimFile::~VAnimFile() { Clear(); }

void VAnimFile::Clear()
{
    // Animations added for building belong to this file and end here, so pointers given to
    // AddAnimation are invalid afterwards.
    for (VAnimData* data : buildList_) delete data;
    buildList_.clear();
    // The set is emptied before the vector it points into.
    headerSet_.Clear();
    headers_.clear();
}

bool VAnimFile::Load(const std::string& path)
{
    vfs::FileData file;
    if (!vfs::IsDataRelative(path) || !vfs::VFS::GetInstance().GetFile(path, file)) {
        LOG_MSG(MSG_ERROR) << "Unable to open file " << path << " for importing vertex animations";
        return false;
    }
    // The blocks are copied out of the file data during this call, so the buffer need not stay
    // around.
    return LoadFromMemory(file.data, file.size, path);
}

bool VAnimFile::LoadFromMemory(const uint8_t* bytes, size_t size, const std::string& name)
{
    // Replaces the loaded headers but leaves the build list alone. Headers that were loaded before
    // are gone even if this load fails.
    headerSet_.Clear();
    headers_.clear();
    if (size < kFileHeaderSize || !bytes) return true;  // an empty pack
    VAnimReader in(bytes, size);
    uint32_t magic = 0, version = 0, count = 0;
    // These three reads need no check, as the size was compared with the file header above.
    in.U32(magic);
    in.U32(version);
    in.U32(count);
    if (magic != kMagic) {
        LOG_MSG(MSG_ERROR) << "Wrong Magic# in " << name;
        return false;
    }
    if (version != kVersion) {
        LOG_MSG(MSG_ERROR) << "Wrong Version# in " << name;
        return false;
    }
    // The header table must be in the file before it is allocated.
    if (count > kMaxAnimations || static_cast<uint64_t>(count) * kHeaderSize > in.Remaining()) {
        LOG_MSG(MSG_ERROR) << "Vertex animation pack " << name << " claims " << count
                           << " animations, more than the file holds";
        return false;
    }
    // The count has been tested against the bytes present, so a false one cannot cause a large
    // allocation.
    headers_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        AnimationHeader header;
        std::string animName;
        const bool named = in.Name(animName);
        // A failed name read does not move the position; skipping the field keeps the following
        // numbers and the next header aligned.
        if (!named) in.Skip(kNameSize);
        uint32_t reserved = 0;
        in.I32(header.objectCount);
        in.I32(header.frameCount);
        in.U32(header.framesPerSecond);
        in.U32(header.offset);
        in.U32(header.compressedSize);
        in.U32(header.uncompressedSize);
        in.U32(reserved);
        // Added in 64 bits: an offset near 4 GB plus the size would wrap in 32 bits and seem to
        // lie inside the file.
        const uint64_t blockEnd = static_cast<uint64_t>(header.offset) + header.compressedSize;
        const char* refusal = nullptr;
        if (!named || animName.empty()) {
            refusal = "its name is not NUL-ended";
        } else if (header.objectCount < 0 || header.objectCount > kMaxObjects || header.frameCount < 0 ||
                   header.frameCount > kMaxFrames) {
            refusal = "its counts are out of range";
        } else if (header.compressedSize > kMaxBlockSize || header.uncompressedSize > kMaxBlockSize) {
            refusal = "its block is too large";
        } else if (blockEnd > size) {
            refusal = "its block lies outside the file";
        }
        // One bad entry is logged and left out, and the rest of the pack still loads.
        if (refusal) {
            LOG_MSG(MSG_BADDATA) << "Vertex animation " << (named ? animName : std::string("#") + std::to_string(i))
                                 << " in " << name << " refused: " << refusal;
            continue;
        }
        // Fits with its ending zero, because the name was read from a field of the same size that
        // held a NUL.
        std::memcpy(header.name, animName.c_str(), animName.size() + 1);
        // Each header keeps its own copy of the compressed block, which GetAnimation can unpack at
        // any later time.
        header.block.assign(bytes + header.offset, bytes + blockEnd);
        headers_.push_back(std::move(header));
    }
    // The set points into the vector, which no longer grows.
    for (AnimationHeader& header : headers_) headerSet_.Add(header.name, &header);
    return true;
}

// Decodes afresh on each call and gives the result to the caller; keeping and sharing it is the
// work of VAnimCache.
VAnimData* VAnimFile::GetAnimation(const num::HashedName& name) const
{
    AnimationHeader* header = headerSet_.FindByKey(static_cast<uint32_t>(name.GetHash()));
    if (!header) return nullptr;

    std::vector<uint8_t> body;
    try {
        // The size comes from the file, capped when the header was read; if memory still runs
        // short, the result is null instead of an exception.
        body.resize(header->uncompressedSize);
    } catch (const std::bad_alloc&) {
        LOG_MSG(MSG_ERROR) << "Unable to decompress file " << header->name;
        return nullptr;
    }
    // Passed in as the room available and returned by uncompress as the bytes really written,
    // which is what the reader below is bounded by.
    uLongf length = static_cast<uLongf>(body.size());
    const int result = uncompress(body.data(), &length, header->block.data(), static_cast<uLong>(header->block.size()));
    // A block that unpacks to more than its header says fails here too, because zlib does not
    // write past the given length.
    if (result != Z_OK) {
        LOG_MSG(MSG_ERROR) << "Unable to decompress file " << header->name;
        return nullptr;
    }

    auto* data = new VAnimData();
    data->name = num::HashedName(header->name);
    data->frameCount = header->frameCount;
    // A pack without a rate plays at the default 30 frames per second.
    data->frameTime = 1.0f / static_cast<float>(header->framesPerSecond ? header->framesPerSecond : 30u);
    data->objectCount = header->objectCount;
    data->objects.resize(static_cast<size_t>(header->objectCount));
    VAnimReader in(body.data(), length);
    for (VAnimObject& object : data->objects) {
        // Records have no length of their own, so after a broken one the start of the next is
        // unknown and the whole animation is dropped.
        if (!VAnimReadObject(in, object)) {
            LOG_MSG(MSG_BADDATA) << "Vertex animation " << header->name << " refused: broken object record";
            delete data;
            return nullptr;
        }
    }
    return data;
}

bool VAnimFile::AddLua(const std::string& path)
{
    VAnimData* data = VAnimData::ReadLua(path);
    if (!data) {
        LOG_MSG(MSG_ERROR) << "Unable to load vertex animatino data " << path << "!";
        return false;
    }
    // A source without objects counts as success but adds nothing to the pack.
    if (data->objects.empty()) {
        delete data;
        return true;
    }
    buildList_.push_back(data);
    return true;
}

void VAnimFile::AddAnimation(VAnimData* data)
{
    // The file owns the animation from here on and deletes it in Clear.
    if (data) buildList_.push_back(data);
}

bool VAnimFile::AddFolder(const std::string& packPath, const std::string& folder)
{
    std::vector<std::string> names;
    vfs::VFS::GetInstance().FindFiles(names, folder, "va1", true);
    // Sorted so that the same sources give the same order in the pack, with repeated names
    // removed.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // A source that fails is logged by AddLua and left out. Animations already on the build list
    // go into the pack as well.
    for (const std::string& name : names) AddLua(name);
    return Save(packPath);
}

// Compresses the blocks first, since the offsets in the header table depend on their sizes. The
// output is not touched until compression and the offset check have succeeded.
bool VAnimFile::Write(std::vector<uint8_t>& out) const
{
    const auto count = static_cast<uint32_t>(buildList_.size());
    std::vector<AnimationHeader> headers(count);
    std::vector<std::vector<uint8_t>> blocks(count);
    for (uint32_t i = 0; i < count; ++i) {
        const VAnimData& data = *buildList_[i];
        std::vector<uint8_t> body;
        VAnimWriteBody(data, body);
        // The worst-case size for this body, so compress2 has room even for data that does not
        // shrink; the block is trimmed afterwards.
        uLongf compressedSize = compressBound(static_cast<uLong>(body.size()));
        blocks[i].resize(compressedSize);
        if (compress2(blocks[i].data(), &compressedSize, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK) {
            LOG_MSG(MSG_ERROR) << "Unable to compress vertex animation " << data.name.GetName();
            return false;
        }
        blocks[i].resize(compressedSize);
        AnimationHeader& header = headers[i];
        const std::string& name = data.name.GetName();
        // A name too long for its field keeps its first 127 characters.
        std::memcpy(header.name, name.data(), std::min<size_t>(name.size(), kNameSize - 1));
        header.objectCount = static_cast<int32_t>(data.objects.size());
        header.frameCount = data.frameCount;
        // Rounded: the float nearest 1/30 must give 30, not 29.
        header.framesPerSecond =
            data.frameTime > 0.0f ? static_cast<uint32_t>(std::lround(1.0 / static_cast<double>(data.frameTime))) : 30u;
        header.compressedSize = static_cast<uint32_t>(compressedSize);
        header.uncompressedSize = static_cast<uint32_t>(body.size());
    }
    // The first block follows the header table and each later one starts where the last ended:
    // with sizes 100 and 50 the second begins 100 bytes after the first.
    uint64_t offset = kFileHeaderSize + static_cast<uint64_t>(kHeaderSize) * count;
    for (uint32_t i = 0; i < count; ++i) {
        // Offsets are 32-bit fields in the pack, so the sum is kept in 64 bits and refused before
        // it would be cut off.
        if (offset + headers[i].compressedSize > std::numeric_limits<uint32_t>::max()) {
            LOG_MSG(MSG_ERROR) << "Vertex animation pack too large";
            return false;
        }
        headers[i].offset = static_cast<uint32_t>(offset);
        offset += headers[i].compressedSize;
    }
    out.clear();
    out.reserve(static_cast<size_t>(offset));
    VAnimPutU32(out, kMagic);
    VAnimPutU32(out, kVersion);
    VAnimPutU32(out, count);
    // The order of these fields is the one LoadFromMemory reads, including the zero at the end,
    // which it reads as reserved.
    for (const AnimationHeader& header : headers) {
        const size_t start = out.size();
        out.insert(out.end(), header.name, header.name + kNameSize);
        VAnimPutU32(out, static_cast<uint32_t>(header.objectCount));
        VAnimPutU32(out, static_cast<uint32_t>(header.frameCount));
        VAnimPutU32(out, header.framesPerSecond);
        VAnimPutU32(out, header.offset);
        VAnimPutU32(out, header.compressedSize);
        VAnimPutU32(out, header.uncompressedSize);
        VAnimPutU32(out, 0);
        (void)start;
    }
    // In the same order in which the offsets were given out; any other would point headers at the
    // wrong blocks.
    for (const std::vector<uint8_t>& block : blocks) out.insert(out.end(), block.begin(), block.end());
    return true;
}

bool VAnimFile::Save(const std::string& path) const
{
    std::vector<uint8_t> bytes;
    if (!Write(bytes)) return false;
    // Written beside the target and renamed over it, so a failed write leaves no broken pack.
    const std::string temporary = path + ".tmp";
    util::FileIO file;
    if (!file.Open(temporary, util::FILE_WRITE | util::FILE_BINARY)) {
        LOG_MSG(MSG_ERROR) << "Unable to open file " << path << " for exporting vertex animations";
        return false;
    }
    // Closing is part of the test, since buffered data may fail to reach the disk until then.
    // After a failed write the close is skipped here and done below.
    const bool written = file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) && file.CloseChecked();
    if (!written || !util::RenameFile(temporary, path)) {
        // Closed before deleting, because some systems refuse to delete an open file. A failed
        // rename comes this way too, so no temporary file is meant to stay behind.
        file.Close();
        util::DeleteFile(temporary);
        LOG_MSG(MSG_ERROR) << "Unable to write vertex animation pack " << path;
        return false;
    }
    return true;
}

} // namespace bones
