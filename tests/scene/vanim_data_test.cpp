/*
 * Drives vertex animation data from Lua source text through the binary pack and back, then through
 * the cache that shares loaded animations. Most cases write a small source into a temporary data
 * root, build a VAnimFile from it, turn that into bytes and load the bytes into a second
 * VAnimFile, so that writer and reader are compared through the stored form. The refusal cases
 * patch single fields of a good pack at fixed offsets, which ties them to the layout that the
 * byte-exact case spells out. The cache cases take packs built in memory and set reference counts
 * by hand in place of real holders. The data root, the screen state and the content scale are
 * shared by the whole process, so they have to be put back after a case.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_rms.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "support/test_support.h"

namespace {

using bones::VAnimData;
using bones::VAnimFile;
using bones::VAnimObject;

// Two objects: "body", a quad of two triangles, and "_glow", one triangle (odd index count).
const char* kVAnimDataSource = R"(
VA1Objects = {
  { Name = "body", Type = "actor", Prop = "hat, shoe|belt", IndexC = 6, VertC = 4,
    Indices = { 1, 2, 3, 3, 2, 4 },
    Frames = {
      { Tex = "body.png", Sort = 0.5, Vertices = {
          { Pos = { -0.15, 0.19 }, UV = { 0, 0 } }, { Pos = { 10, 0 }, UV = { 5, -7 } },
          { Pos = { 0, 20 }, UV = { 0.5, 1 } }, { Pos = { 10, 20 }, UV = { 1, 1 } } } },
      { Tex = "body2.png", Sort = -1.25, Visible = false, Vertices = {
          { Pos = { 1, 1 } }, { Pos = { 11, 1 } }, { Pos = { 1, 21 } }, { Pos = { 11, 21 } } } },
    } },
  { Name = "_glow", IndexC = 3, VertC = 3, Indices = { 1, 2, 3 },
    Frames = {
      { Tex = "glow.png", Sort = 2, Vertices = { { Pos = { 0, 0 } }, { Pos = { 5, 0 } }, { Pos = { 0, 5 } } } },
    } },
}
)";

// Gives a case its own temporary data folder and hides the process-wide state behind set-up and
// tear-down. A case that changes the screen size or the content scale can therefore stop at a
// failed ASSERT without disturbing the next one.
class VAnimDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Relative names such as "vanim/walker.va1" resolve against this root, so what WriteData
        // stores is what AddLua, ReadLua and Load open. It has to be set before a case reads
        // anything.
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        gfx::ResetForTests();
    }
    void TearDown() override
    {
        vfs::VFS::ResetForTests();
        gfx::ResetForTests();
        // The content scale is a global that the bounds case sets to (2, 1). Left like that it
        // would stretch the screen bounds computed by later cases.
        bones::SetContentScale({1.0f, 1.0f});
    }
    // Takes a name relative to the data root. The geometry case writes the same name again for
    // each of its rows and relies on the new text replacing the old.
    void WriteData(const std::string& name, const std::string& text) { data_.Write(name, text); }
    // Reads the sources into a pack, writes it and loads it back.
    static bool VAnimRoundTrip(VAnimFile& built, VAnimFile& loaded, std::vector<uint8_t>* bytesOut = nullptr)
    {
        std::vector<uint8_t> bytes;
        if (!built.Write(bytes)) return false;
        // Copied out before loading, so a caller can look at the bytes even when the load below
        // fails.
        if (bytesOut) *bytesOut = bytes;
        // The buffer dies when this returns, while callers go on to ask the loaded file for
        // animations. The round trip therefore depends on the file keeping its own copy of the
        // compressed blocks.
        return loaded.LoadFromMemory(bytes.data(), bytes.size(), "test.p2k");
    }

    testsupport::TempDir data_;
};

// Reads four bytes in the machine's own byte order, so the numbers expected below hold on a
// little-endian machine. Copying avoids a misaligned read, as the vector's offsets need not suit a
// uint32_t. There is no range check: at + 4 must not exceed the size.
uint32_t VAnimU32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The writing counterpart of VAnimU32At, with the same byte order and the same duty on the caller
// to stay inside the vector.
void VAnimSetU32At(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

TEST_F(VAnimDataTest, SourceRoundTripsThroughThePack)
{
    WriteData("vanim/walker.va1", kVAnimDataSource);
    VAnimFile built;
    ASSERT_TRUE(built.AddLua("vanim/walker.va1"));
    // One source file makes one animation, however many objects it lists; this one has two.
    ASSERT_EQ(built.GetBuildList().size(), 1u);
    VAnimFile loaded;
    ASSERT_TRUE(VAnimRoundTrip(built, loaded));

    // The animation is named after the file without folder and extension, and the lookup ignores
    // case. GetAnimation unpacks a new object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<VAnimData> data(loaded.GetAnimation(num::HashedName("WALKER")));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->name.GetName(), "walker");
    // The body has two frames and the glow has one; the animation as a whole reports 2.
    EXPECT_EQ(data->frameCount, 2);
    // A file hands out data without counting a holder. The first reference is added by
    // VAnimCache::Get.
    EXPECT_EQ(data->refCount, 0);
    // The default frame time stores 30 frames per second (rounded, not truncated to 29).
    EXPECT_FLOAT_EQ(data->frameTime, 1.0f / 30.0f);
    ASSERT_EQ(data->objects.size(), 2u);

    const VAnimObject& body = data->objects[0];
    EXPECT_EQ(body.name.GetName(), "body");
    EXPECT_EQ(body.type.GetName(), "actor");
    // The source text "hat, shoe|belt" is split at commas and at bars, and Join puts the parts
    // together again with a comma and a space.
    EXPECT_EQ(body.props.Join(), "hat, shoe, belt");
    // Lua counts vertices from 1 and the stored indices count from 0, so { 1, 2, 3, 3, 2, 4 }
    // becomes { 0, 1, 2, 2, 1, 3 }.
    EXPECT_EQ(body.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    ASSERT_EQ(body.frames.size(), 2u);
    // The source position (-0.15, 0.19) is -1.5 and 1.9 in tenths, which is stored as -1 and 1.
    // Rounding to the nearest would give 2 for y.
    const bones::VAnimVertex& first = body.frames[0].vertices[0];
    // Truncated toward zero to tenths of a pixel.
    EXPECT_EQ(first.x, -1);
    EXPECT_EQ(first.y, 1);
    // UVs are clamped to [-4, 4] before scaling.
    EXPECT_EQ(body.frames[0].vertices[1].u, 16384);
    // A UV of 1 is stored as 4096. The source's 5 is held at 4 and gives 16384, its -7 is held at
    // -4 and gives -16384, and both fit a signed 16-bit value.
    EXPECT_EQ(body.frames[0].vertices[1].v, -16384);
    EXPECT_EQ(body.frames[0].vertices[2].u, 2048);
    // The first frame has no Visible entry, so this is the default; the second frame says false.
    EXPECT_TRUE(body.frames[0].visible);
    EXPECT_EQ(body.frames[0].texture, "body.png");
    EXPECT_FLOAT_EQ(body.frames[0].sort, 0.5f);
    EXPECT_FALSE(body.frames[1].visible);
    // Sort values travel through the pack as whole thousandths. Here -1.25 becomes -1250 and has
    // to be read back as a signed number.
    EXPECT_FLOAT_EQ(body.frames[1].sort, -1.25f);
    EXPECT_EQ(body.frames[1].vertices[3].x, 110);

    const VAnimObject& glow = data->objects[1];
    EXPECT_EQ(glow.name.GetName(), "_glow");
    // Three 16-bit indices take 6 bytes and are followed by 2 bytes of padding. The frames below
    // read correctly only when the reader skips those two bytes.
    EXPECT_EQ(glow.indexCount, 3);
    EXPECT_EQ(glow.frameCount, 1);
    EXPECT_EQ(glow.frames[0].vertices[1].x, 50);
}

TEST_F(VAnimDataTest, PackLayoutIsByteExact)
{
    WriteData("vanim/walker.va1", kVAnimDataSource);
    // The second animation leaves out textures, sort values and vertex fields, so its record is
    // built from defaults. It is there to give the pack a second header and a second block whose
    // place can be compared with the first.
    WriteData("vanim/second.va1", "VA1Objects = { { Name = 'a', IndexC = 3, VertC = 3, Indices = { 1, 2, 3 }, "
                                  "Frames = { { Vertices = { {}, {}, {} } } } } }");
    VAnimFile built;
    ASSERT_TRUE(built.AddLua("vanim/walker.va1"));
    ASSERT_TRUE(built.AddLua("vanim/second.va1"));
    std::vector<uint8_t> bytes;
    VAnimFile loaded;
    ASSERT_TRUE(VAnimRoundTrip(built, loaded, &bytes));

    // Guards the fixed-offset reads below: 12 bytes of file header and two animation headers of
    // 156 bytes make 324.
    ASSERT_GE(bytes.size(), 12u + 2 * 156u);
    EXPECT_EQ(std::memcmp(bytes.data(), "1zav", 4), 0);
    // Offset 4 holds the version and offset 8 the number of animations. Both are 2 here, so this
    // pair would not notice if they were swapped.
    EXPECT_EQ(VAnimU32At(bytes, 4), 2u);
    EXPECT_EQ(VAnimU32At(bytes, 8), 2u);
    // The headers follow each other directly, at 12 and 168, in the order in which the sources
    // were added.
    const size_t h0 = 12, h1 = 12 + 156;
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + h0), "walker");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + h1), "second");
    EXPECT_EQ(VAnimU32At(bytes, h0 + 128), 2u);   // objects
    EXPECT_EQ(VAnimU32At(bytes, h0 + 132), 2u);   // frames
    EXPECT_EQ(VAnimU32At(bytes, h0 + 136), 30u);  // frames per second
    // Header offset 140 holds where the compressed block starts, counted from the start of the
    // file, and 144 holds its compressed size. The first block begins right after the last header,
    // at 324.
    EXPECT_EQ(VAnimU32At(bytes, h0 + 140), 12u + 2 * 156u);
    // The blocks lie back to back: the second starts where the first ends, and the file ends with
    // the second.
    EXPECT_EQ(VAnimU32At(bytes, h1 + 140), VAnimU32At(bytes, h0 + 140) + VAnimU32At(bytes, h0 + 144));
    EXPECT_EQ(VAnimU32At(bytes, h0 + 152), 0u);
    EXPECT_EQ(bytes.size(), VAnimU32At(bytes, h1 + 140) + VAnimU32At(bytes, h1 + 144));

    // The body: 6 indices (no padding) and 3 indices (two padding bytes repeating the first).
    std::vector<uint8_t> body(VAnimU32At(bytes, h0 + 148));
    // uncompress reads this as the room available and overwrites it with the number of bytes
    // produced. Header offset 148 holds the unpacked size, so the two have to agree.
    uLongf length = static_cast<uLongf>(body.size());
    ASSERT_EQ(uncompress(body.data(), &length, bytes.data() + VAnimU32At(bytes, h0 + 140), VAnimU32At(bytes, h0 + 144)),
              Z_OK);
    // An object starts with 396 bytes of fixed fields, its text first and three counts from 384
    // on. Then come the indices at 2 bytes each, and per frame 136 bytes (128 for the texture
    // name, 4 for visible, 4 for sort) plus 8 bytes for each vertex. For the body that is 396 + 12
    // + 2 * 168 = 744.
    const size_t bodyObject = 396 + 6 * 2 + 2 * (136 + 4 * 8);
    // The glow adds its 2 padding bytes: 396 + 6 + 2 + 160 = 564, so the whole body is 1308 bytes
    // long.
    const size_t glowObject = 396 + 3 * 2 + 2 + 1 * (136 + 3 * 8);
    ASSERT_EQ(length, bodyObject + glowObject);
    EXPECT_STREQ(reinterpret_cast<const char*>(body.data() + 256), "hat, shoe, belt");
    // The index count, the vertex count and the frame count follow one another at 384, 388 and
    // 392.
    EXPECT_EQ(VAnimU32At(body, 384), 6u);
    EXPECT_EQ(VAnimU32At(body, 388), 4u);
    EXPECT_EQ(VAnimU32At(body, 392), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(body.data() + 396 + 12), "body.png");
    EXPECT_EQ(VAnimU32At(body, 396 + 12 + 128), 1u);    // visible
    EXPECT_EQ(VAnimU32At(body, 396 + 12 + 132), 500u);  // sort x 1000
    // The glow's record starts at 744, so its indices start at 1140. They end at 1146, the padding
    // fills 1146 and 1147, and the texture name of its frame starts at 1148.
    const size_t glowIndices = bodyObject + 396;
    EXPECT_EQ(body[glowIndices + 6], body[glowIndices]);  // the padding repeats the first index
    EXPECT_EQ(body[glowIndices + 7], body[glowIndices + 1]);
    EXPECT_STREQ(reinterpret_cast<const char*>(body.data() + glowIndices + 8), "glow.png");
}

// An object with unusable geometry stays in the list under its name but loses its counts and
// frames. The objects after it keep their positions and their data.
TEST_F(VAnimDataTest, ObjectsWithoutUsableGeometryAreKeptEmpty)
{
    struct Case {
        const char* what;
        const char* object;
    };
    // The rows cover a zero count, a list whose length differs from IndexC, a value that is no
    // list, and indices outside 1 to VertC. With three vertices, 4 and 0 are the nearest values
    // outside that range.
    const Case cases[] = {
        {"index count 0", "IndexC = 0, VertC = 3, Indices = {}"},
        {"vertex count 0", "IndexC = 3, VertC = 0, Indices = { 1, 1, 1 }"},
        {"index list shorter", "IndexC = 3, VertC = 3, Indices = { 1, 2 }"},
        {"index list longer", "IndexC = 3, VertC = 3, Indices = { 1, 2, 3, 1 }"},
        {"indices not a table", "IndexC = 3, VertC = 3, Indices = 7"},
        {"index past the vertices", "IndexC = 3, VertC = 3, Indices = { 1, 2, 4 }"},
        {"index 0", "IndexC = 3, VertC = 3, Indices = { 0, 1, 2 }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad object comes first, so a reader that gave up on the whole file would also lose
        // the good one behind it.
        WriteData("vanim/case.va1", std::string("VA1Objects = { { Name = 'bad', ") + c.object +
                                        ", Frames = { { Vertices = { {}, {}, {} } } } }, "
                                        "{ Name = 'good', IndexC = 3, VertC = 3, Indices = { 1, 2, 3 }, "
                                        "Frames = { { Vertices = { {}, {}, {} } } } } }");
        std::unique_ptr<VAnimData> data(VAnimData::ReadLua("vanim/case.va1"));
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->objects.size(), 2u);
        EXPECT_EQ(data->objects[0].name.GetName(), "bad");
        // One unusable value clears the counts together. In the "vertex count 0" row, for example,
        // IndexC = 3 still ends as an index count of 0.
        EXPECT_EQ(data->objects[0].indexCount, 0);
        EXPECT_EQ(data->objects[0].vertexCount, 0);
        EXPECT_EQ(data->objects[0].frameCount, 0);
        EXPECT_TRUE(data->objects[0].frames.empty());
        EXPECT_EQ(data->objects[1].indexCount, 3);
        EXPECT_EQ(data->objects[1].frameCount, 1);
    }
}

TEST_F(VAnimDataTest, FramesWithBadVerticesKeepZeros)
{
    // The three frames are a number in place of a table, a table with one vertex where three are
    // needed, and a full set whose first position is far out of range. The index list also holds a
    // string.
    WriteData("vanim/frames.va1",
              "VA1Objects = { { IndexC = 3, VertC = 3, Indices = { 1, 'x', 3 }, Frames = { 5, "
              "{ Tex = 'a', Vertices = { { Pos = { 1, 1 } } } }, "
              "{ Vertices = { { Pos = { 40000, -40000 } }, {}, {} } } } } }");
    std::unique_ptr<VAnimData> data(VAnimData::ReadLua("vanim/frames.va1"));
    ASSERT_NE(data, nullptr);
    const VAnimObject& object = data->objects[0];
    // The entry that is no table still counts as a frame, so the later frames keep their numbers.
    ASSERT_EQ(object.frameCount, 3);
    EXPECT_EQ(object.indices[1], 0);  // not a number: the first vertex
    // That frame was not read from a table, and what remains are the defaults, with visible set.
    EXPECT_TRUE(object.frames[0].visible);
    EXPECT_EQ(object.frames[1].texture, "a");
    EXPECT_EQ(object.frames[1].vertices[0].x, 0);  // one entry of three: all zero
    // Far positions are held at the edge of the 16-bit range.
    EXPECT_EQ(object.frames[2].vertices[0].x, 32767);
    // Positions are scaled to tenths before they are stored, so -40000 would be -400000, far below
    // what 16 bits hold. A plain cast could turn it into an unrelated position.
    EXPECT_EQ(object.frames[2].vertices[0].y, -32768);
}

// Separates a source that is valid but empty, which succeeds, from one that cannot be read, which
// fails. Neither kind leaves an entry in the build list.
TEST_F(VAnimDataTest, SourcesThatAddNothing)
{
    testsupport::ScopedLogCapture log;
    WriteData("vanim/empty.va1", "VA1Objects = {}");
    WriteData("vanim/broken.va1", "VA1Objects = {");
    VAnimFile file;
    EXPECT_TRUE(file.AddLua("vanim/empty.va1"));
    EXPECT_FALSE(file.AddLua("vanim/broken.va1"));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Unable to load vertex animatino data vanim/broken.va1!"));
    EXPECT_FALSE(file.AddLua("vanim/missing.va1"));
    // A name that climbs out of the data root is refused in the same way as a missing file.
    EXPECT_FALSE(file.AddLua("../outside.va1"));
    EXPECT_TRUE(file.GetBuildList().empty());
}

// There are two levels of refusal. A bad file header fails the whole load, while a bad animation
// header drops that entry and the load still answers true.
TEST_F(VAnimDataTest, PackReaderRefusesBadFiles)
{
    WriteData("vanim/walker.va1", kVAnimDataSource);
    VAnimFile built;
    ASSERT_TRUE(built.AddLua("vanim/walker.va1"));
    std::vector<uint8_t> good;
    ASSERT_TRUE(built.Write(good));

    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        bool loads;       // Load answers true
        size_t entries;   // headers kept
        const char* log;
    };
    // The first three rows patch the file header and the others patch the first animation header
    // at 12. A count of 1000 would need 156000 bytes of headers. The block offset 0xFFFFFF00 lies
    // so near the 32-bit limit that adding a block size could wrap round to a small number, and
    // 0xFFFFFFFF is -1 when read as a signed count.
    const Case cases[] = {
        {"wrong magic", 0, 0x12345678u, false, 0, "Wrong Magic# in test.p2k"},
        {"wrong version", 4, 3u, false, 0, "Wrong Version# in test.p2k"},
        {"more animations than the file holds", 8, 1000u, false, 0, "more than the file holds"},
        {"block past the end", 12 + 140, 0xFFFFFF00u, true, 0, "its block lies outside the file"},
        {"block size past the end", 12 + 144, 0x7FFFFFu, true, 0, "its block lies outside the file"},
        {"oversized body", 12 + 148, 0xF0000000u, true, 0, "its block is too large"},
        {"negative object count", 12 + 128, 0xFFFFFFFFu, true, 0, "its counts are out of range"},
        {"name without NUL", 12 + 124, 0x41414141u, true, 0, "its name is not NUL-ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedLogCapture log;
        // A fresh copy for each row, so one patch does not carry over into the next.
        std::vector<uint8_t> bytes = good;
        // Patching four bytes would leave an earlier NUL in place, so the whole 128-byte name
        // field is filled and the row's offset and value go unused.
        if (std::string(c.what) == "name without NUL") {
            std::memset(bytes.data() + 12, 'A', 128);
        } else {
            VAnimSetU32At(bytes, c.at, c.value);
        }
        VAnimFile file;
        EXPECT_EQ(file.LoadFromMemory(bytes.data(), bytes.size(), "test.p2k"), c.loads);
        EXPECT_EQ(file.GetHeaders().size(), c.entries);
        EXPECT_TRUE(testsupport::LogCapture::Contains(c.log)) << testsupport::LogCapture::Text();
    }

    // Shorter than a file header: an empty pack, without a message.
    VAnimFile shortFile;
    EXPECT_TRUE(shortFile.LoadFromMemory(good.data(), 11, "short.p2k"));
    EXPECT_TRUE(shortFile.GetHeaders().empty());
}

// Here the headers stay valid and the load succeeds. The damage shows when GetAnimation unpacks
// the block and reads its records; it then returns null and logs the reason.
TEST_F(VAnimDataTest, BrokenBlocksAndRecordsGiveNoAnimation)
{
    WriteData("vanim/walker.va1", kVAnimDataSource);
    VAnimFile built;
    ASSERT_TRUE(built.AddLua("vanim/walker.va1"));
    std::vector<uint8_t> good;
    ASSERT_TRUE(built.Write(good));
    // With one animation in the pack the block starts at 12 + 156 = 168 and runs to the end of the
    // file.
    const uint32_t blockAt = VAnimU32At(good, 12 + 140);
    const uint32_t bodySize = VAnimU32At(good, 12 + 148);

    // A block that does not inflate.
    {
        testsupport::ScopedLogCapture log;
        std::vector<uint8_t> bytes = good;
        // The first byte of a zlib stream names the method and the window size, so inverting its
        // bits makes the stream unreadable from the start.
        bytes[blockAt] ^= 0xFF;
        VAnimFile file;
        ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size(), "test.p2k"));
        EXPECT_EQ(file.GetAnimation(num::HashedName("walker")), nullptr);
        EXPECT_TRUE(testsupport::LogCapture::Contains("Unable to decompress file walker"));
    }

    // Bodies that inflate but whose records are bad: re-packed with the changed body.
    std::vector<uint8_t> body(bodySize);
    uLongf length = bodySize;
    ASSERT_EQ(uncompress(body.data(), &length, good.data() + blockAt, VAnimU32At(good, 12 + 144)), Z_OK);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Offsets count from the start of the unpacked body, whose first object is the quad. Its valid
    // indices are 0 to 3, so 4 is the first one outside. 16-bit indices reach at most 65536
    // vertices, which 70000 exceeds.
    const Case cases[] = {
        {"index at the vertex count", 396, 4u},
        {"frame count past the body", 392, 1000u},
        {"vertex count past the 16-bit indices", 388, 70000u},
        {"negative index count", 384, 0xFFFFFFFFu},
        {"object name without NUL", 0, 0x41414141u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedLogCapture log;
        std::vector<uint8_t> changed = body;
        if (c.at == 0) {
            std::memset(changed.data(), 'A', 128);
        } else if (c.at == 396) {
            // An index is two bytes wide. Writing four with VAnimSetU32At would change the second
            // index as well, so the low and the high byte are set one by one.
            changed[396] = static_cast<uint8_t>(c.value);
            changed[397] = 0;
        } else {
            VAnimSetU32At(changed, c.at, c.value);
        }
        // compressBound gives the largest size the result can have; compress2 then lowers
        // blockSize to the size it used.
        std::vector<uint8_t> block(compressBound(static_cast<uLong>(changed.size())));
        uLongf blockSize = static_cast<uLongf>(block.size());
        ASSERT_EQ(compress2(block.data(), &blockSize, changed.data(), static_cast<uLong>(changed.size()), 9), Z_OK);
        // Everything before the block is kept and the new block takes the old one's place. Nothing
        // follows it, so no other offset has to move.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + blockAt);
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(blockSize));
        // The compressed size usually differs after the change and has to match the new block. The
        // unpacked size in the header stays right, because the changes keep the body's length.
        VAnimSetU32At(bytes, 12 + 144, static_cast<uint32_t>(blockSize));
        VAnimFile file;
        ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size(), "test.p2k"));
        EXPECT_EQ(file.GetAnimation(num::HashedName("walker")), nullptr);
        EXPECT_TRUE(testsupport::LogCapture::Contains("Vertex animation walker refused"));
    }
}

// The pack stores a whole number of frames per second. A stored 0 would mean dividing by zero, so
// the reader takes 30 in its place.
TEST_F(VAnimDataTest, ZeroFrameRateReadsAsThirty)
{
    VAnimFile built;
    auto* data = new VAnimData();
    data->name = num::HashedName("slow");
    data->frameTime = 0.5f;
    // The file takes over the pointer; the test does not delete it. An animation without objects
    // still gets a header and a block.
    built.AddAnimation(data);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(built.Write(bytes));
    // Half a second per frame is stored as 1 / 0.5 = 2 frames per second.
    EXPECT_EQ(VAnimU32At(bytes, 12 + 136), 2u);
    VAnimSetU32At(bytes, 12 + 136, 0);
    VAnimFile file;
    ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size(), "test.p2k"));
    std::unique_ptr<VAnimData> loaded(file.GetAnimation(num::HashedName("slow")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->frameTime, 1.0f / 30.0f);
}

TEST_F(VAnimDataTest, SaveWritesThePackOrNothing)
{
    WriteData("vanim/walker.va1", kVAnimDataSource);
    VAnimFile built;
    ASSERT_TRUE(built.AddLua("vanim/walker.va1"));
    const std::string target = data_.File("out.p2k");
    ASSERT_TRUE(built.Save(target));
    std::vector<uint8_t> expected;
    // Writing the same build list a second time gives the same bytes, which lets the saved file be
    // compared with a new Write.
    ASSERT_TRUE(built.Write(expected));
    const std::string written = testsupport::ReadText(target);
    EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
    // No file with the ".tmp" ending is left beside the target after a successful save.
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

    testsupport::ScopedLogCapture log;
    // The folders of this path do not exist. Save does not create them and fails with a message.
    const std::string nowhere = data_.File("missing/folder/out.p2k");
    EXPECT_FALSE(built.Save(nowhere));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Unable to open file " + nowhere + " for exporting vertex animations"));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(VAnimDataTest, AddFolderPacksEverySourceOfTheFolder)
{
    WriteData("vanim/walker.va1", kVAnimDataSource);
    // An object without geometry still makes an animation, named after its file and not after the
    // object.
    WriteData("vanim/other.va1", "VA1Objects = { { Name = 'o' } }");
    WriteData("elsewhere/skipped.va1", kVAnimDataSource);
    const std::string target = data_.File("pack.p2k");
    VAnimFile built;
    // AddFolder both fills the build list and writes the pack to the target, which is given as a
    // full path. The source outside the named folder stays out.
    ASSERT_TRUE(built.AddFolder(target, "vanim"));
    EXPECT_EQ(built.GetBuildList().size(), 2u);
    built.Clear();
    EXPECT_TRUE(built.GetBuildList().empty());
    VAnimFile loaded;
    // The relative name finds the same file through the data root. Since the builder was cleared,
    // the headers come from the file on disk.
    ASSERT_TRUE(loaded.Load("pack.p2k"));
    ASSERT_EQ(loaded.GetHeaders().size(), 2u);
    // The entries stand in name order, although walker.va1 was written first.
    EXPECT_STREQ(loaded.GetHeaders()[0].name, "other");
    EXPECT_STREQ(loaded.GetHeaders()[1].name, "walker");

    testsupport::ScopedLogCapture log;
    EXPECT_FALSE(loaded.Load("nothing.p2k"));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Unable to open file nothing.p2k for importing vertex animations"));
}

// ---- The cache ------------------------------------------------------------------------------

// A pack in memory with animations of the given names; each has one object whose single vertex
// sits at (x, 0) pixels.
VAnimFile* VAnimCachePack(const std::vector<std::pair<std::string, int16_t>>& animations)
{
    VAnimFile built;
    for (const auto& [name, x] : animations) {
        auto* data = new VAnimData();
        data->name = num::HashedName(name);
        VAnimObject object;
        object.name = num::HashedName("part");
        // Three indices onto a single vertex are valid, because 0 is below the vertex count of 1.
        // The triangle has no area, which does not matter to cases that look at data and bounds.
        // The counts are set by hand and have to agree with the vectors.
        object.indexCount = 3;
        object.vertexCount = 1;
        object.frameCount = 2;
        object.indices = {0, 0, 0};
        object.frames.resize(2);
        // The value goes into the vertex as it stands, and stored positions are tenths of a pixel,
        // so an x of 10 reads back as 1 pixel.
        object.frames[0].vertices = {bones::VAnimVertex{x, 0, 0, 0}};
        // The second frame lies 10 pixels further right and at y = -5 pixels, which gives the
        // object bounds with some width and height.
        object.frames[1].vertices = {bones::VAnimVertex{static_cast<int16_t>(x + 100), -50, 0, 0}};
        data->objects.push_back(object);
        data->frameCount = 2;
        built.AddAnimation(data);
    }
    std::vector<uint8_t> bytes;
    built.Write(bytes);
    // Allocated for AddFile, which takes the file over.
    auto* file = new VAnimFile();
    file->LoadFromMemory(bytes.data(), bytes.size(), "memory.p2k");
    return file;
}

TEST_F(VAnimDataTest, CacheCountsHoldersAndFreesUnused)
{
    // The NoPack tag makes a cache that starts without loading a pack, so it knows what AddFile
    // gives it and nothing else.
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
    cache.AddFile(VAnimCachePack({{"walk", 10}}));
    VAnimData* first = cache.Get("walk");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->refCount, 1);
    // The lookup ignores case and returns the object already in the cache with one more reference;
    // nothing is unpacked twice.
    VAnimData* second = cache.Get("WALK");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(cache.Get("run"), nullptr);
    EXPECT_EQ(cache.Get(""), nullptr);

    // Stands for one of the two holders letting go. Data with a reference left survives
    // FreeUnused, and at 0 it is deleted, after which first must not be used.
    first->refCount = 1;
    cache.FreeUnused();
    EXPECT_EQ(cache.GetCachedCount(), 1u);
    first->refCount = 0;
    cache.FreeUnused();
    EXPECT_EQ(cache.GetCachedCount(), 0u);
    // FreeUnused drops the unpacked data but not the pack, so the same name can be unpacked again
    // and starts with one reference.
    VAnimData* again = cache.Get("walk");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->refCount, 1);
    again->refCount = 0;  // given back, as holders do
}

TEST_F(VAnimDataTest, LastLoadedPackWinsAndNamesListItFirst)
{
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
    cache.AddFile(VAnimCachePack({{"walk", 10}, {"idle", 0}}));
    cache.AddFile(VAnimCachePack({{"walk", 20}}));
    VAnimData* walk = cache.Get("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->objects[0].frames[0].vertices[0].x, 20);
    VAnimData* idle = cache.Get("idle");
    ASSERT_NE(idle, nullptr);
    std::vector<std::string> names;
    cache.GetNames(names);
    // Packs are listed from the last one added to the first, and a name found in two packs appears
    // twice.
    EXPECT_EQ(names, (std::vector<std::string>{"walk", "walk", "idle"}));
    // Data that still has a reference when its cache goes is left to its holder. No holder exists
    // here, so the counts are cleared to let the cache delete the data.
    walk->refCount = 0;
    idle->refCount = 0;
}

TEST_F(VAnimDataTest, BoundsStayInPixelsAndFollowTheScreen)
{
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
    cache.AddFile(VAnimCachePack({{"walk", 10}}));
    VAnimData* walk = cache.Get("walk");
    ASSERT_NE(walk, nullptr);
    const VAnimObject& object = walk->objects[0];
    // The bounds cover both frames, (1, 0) and (11, -5) in pixels, and are kept without regard to
    // the screen size.
    EXPECT_FLOAT_EQ(object.boundsMin.x, 1.0f);
    EXPECT_FLOAT_EQ(object.boundsMin.y, -5.0f);
    EXPECT_FLOAT_EQ(object.boundsMax.x, 11.0f);
    EXPECT_FLOAT_EQ(object.boundsMax.y, 0.0f);
    math::Vec2 lo, hi;
    gfx::SetScreenSize(100, 50);
    object.GetScreenBounds(lo, hi);
    // On a 100 by 50 screen 1 pixel is 1 / 100 = 0.01 across, 11 pixels are 0.11, and -5 pixels
    // are -5 / 50 = -0.1 down.
    EXPECT_FLOAT_EQ(lo.x, 0.01f);
    EXPECT_FLOAT_EQ(hi.x, 0.11f);
    EXPECT_FLOAT_EQ(lo.y, -0.1f);
    // After a resize, and with a content scale, the same object converts anew.
    gfx::SetScreenSize(200, 100);
    bones::SetContentScale({2.0f, 1.0f});
    object.GetScreenBounds(lo, hi);
    // The doubled width and the content scale of 2 cancel out: 1 * 2 / 200 is 0.01 again.
    // Vertically the scale is 1, so -5 / 100 gives -0.05.
    EXPECT_FLOAT_EQ(lo.x, 0.01f);
    EXPECT_FLOAT_EQ(hi.x, 0.11f);
    EXPECT_FLOAT_EQ(lo.y, -0.05f);
    walk->refCount = 0;
}

TEST_F(VAnimDataTest, MissingPackIsBuiltFromTheFolderWithoutWritingIntoData)
{
    testsupport::ScopedLogCapture log;
    {
        // No sources: an empty pack.
        bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
        // The second argument allows building from the sources when the pack file is missing. With
        // nothing to build from, this still counts as loaded.
        EXPECT_TRUE(cache.LoadMegaPak("vanim/mega.p2k", true));
        EXPECT_TRUE(cache.IsLoaded());
        std::vector<std::string> names;
        cache.GetNames(names);
        EXPECT_TRUE(names.empty());
    }
    WriteData("vanim/walker.va1", kVAnimDataSource);
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
    // Without leave to build, a missing pack is a failure even though a source is there.
    EXPECT_FALSE(cache.LoadMegaPak("vanim/mega.p2k", false));
    EXPECT_TRUE(cache.LoadMegaPak("vanim/mega.p2k", true));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Finished building Vertex Anim MegaPak vanim/mega.p2k"));
    VAnimData* walker = cache.Get("walker");
    ASSERT_NE(walker, nullptr);
    walker->refCount = 0;
    // No save store exists at this point, so the pack that was built lives in memory and the data
    // folder stays as it was.
    EXPECT_FALSE(std::filesystem::exists(data_.File("vanim/mega.p2k")));
    // Pack names have to be relative to the data root; an absolute path is refused even with
    // building allowed.
    EXPECT_FALSE(cache.LoadMegaPak("/etc/mega.p2k", true));
    {
        // With a save store, a copy goes into its cache folder (written beside, then renamed).
        testsupport::TempDir save;
        // The store is not passed to the cache, which finds it by itself for as long as it exists.
        // It is declared after its folder and so is destroyed before the folder goes.
        GameRMS store(save.Path() + "/", "save.dat");
        bones::VAnimCache saving{bones::VAnimCache::NoPack{}};
        EXPECT_TRUE(saving.LoadMegaPak("vanim/mega.p2k", true));
        const std::string copy = save.Path() + "/cache/vanim/mega.p2k";
        ASSERT_TRUE(std::filesystem::is_regular_file(copy));
        EXPECT_FALSE(std::filesystem::exists(copy + ".tmp"));
        VAnimFile cached;
        const std::string bytes = testsupport::ReadText(copy);
        // The copy lies outside the data root, so its bytes are read directly and handed over from
        // memory.
        ASSERT_TRUE(cached.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), copy));
        ASSERT_EQ(cached.GetHeaders().size(), 1u);
        EXPECT_STREQ(cached.GetHeaders()[0].name, "walker");
    }
    EXPECT_FALSE(cache.LoadMegaPak("../mega.p2k", true));

    // A pack that is there is loaded as it is.
    VAnimFile built;
    ASSERT_TRUE(built.AddLua("vanim/walker.va1"));
    ASSERT_TRUE(built.Save(data_.File("vanim/mega.p2k")));
    bones::VAnimCache loaded{bones::VAnimCache::NoPack{}};
    // Building is switched off here, so success shows that the pack came from the file.
    EXPECT_TRUE(loaded.LoadMegaPak("vanim/mega.p2k", false));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Loading Vertex Anim MegaPak vanim/mega.p2k"));
}

} // namespace

namespace {

// The demo fountain that the main menu's scene names: it reads, keeps its additive spray and
// survives the pack round trip.
TEST(VAnimDemoDataTest, FountainSourceReadsAndPacks)
{
    // This case reads the project's real data folder in place of a temporary one. It is a plain
    // TEST without the fixture, so it has to reset the data root itself.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    VAnimFile built;
    ASSERT_TRUE(built.AddLua("vanim/menu_fountain.va1"));
    ASSERT_EQ(built.GetBuildList().size(), 1u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(built.Write(bytes));
    VAnimFile loaded;
    ASSERT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size(), "mega.p2k"));
    std::unique_ptr<VAnimData> data(loaded.GetAnimation(num::HashedName("menu_fountain")));
    // The animation is already unpacked, so the root is put back before the checks that can end
    // the test early.
    vfs::VFS::ResetForTests();
    ASSERT_NE(data, nullptr);
    EXPECT_GE(data->frameCount, 2);
    EXPECT_GE(data->objects.size(), 3u);
    bool additive = false;
    for (const VAnimObject& object : data->objects) {
        // An object with unusable geometry would have been kept with counts of 0, so this shows
        // that the source's index lists were accepted.
        EXPECT_GT(object.indexCount, 0) << object.name.GetName();
        EXPECT_EQ(object.frameCount, data->frameCount) << object.name.GetName();
        // rfind with start 0 finds the underscore only at the front of the name, the mark by which
        // a part is drawn additively.
        if (object.name.GetName().rfind('_', 0) == 0) additive = true;
        for (const bones::VAnimFrame& frame : object.frames) {
            EXPECT_EQ(frame.texture.rfind("vanim/", 0), 0u) << frame.texture;
            // Cuts the four characters of ".png" and looks for the drawing of the same name: a
            // texture "vanim/a.png" needs "vanim/a.svg" in the art folder.
            EXPECT_TRUE(std::filesystem::exists(testsupport::SourceDir() + "/tools/uiart/data/" +
                                                frame.texture.substr(0, frame.texture.size() - 4) + ".svg"))
                << frame.texture;
        }
    }
    EXPECT_TRUE(additive);
}

} // namespace
