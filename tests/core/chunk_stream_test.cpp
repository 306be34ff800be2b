/*
 * Checks the chunk format from both ends: ChunkWriter's output is compared with bytes built by
 * hand, and ChunkReader is fed valid and damaged headers. A chunk starts with a tag and a length,
 * both 32-bit and low byte first, and the length counts the header itself. The writer fills in the
 * final length at End, so nested chunks must be ended from the inside out. Readers move the
 * position of the stream they are given, which lets an inner and an outer reader walk the same
 * data. In the reader tests 1 means success, 0 no chunk here, -1 damaged data, and 2 a chunk whose
 * extra words did not fit the request.
 */
#include "core/chunk_stream.h"
#include "core/file_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using util::ChunkReader;
using util::ChunkWriter;

namespace {

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& b, uint32_t v)
{
    // Low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length is written as given and not checked against any payload, so tests can build headers
// that lie. It includes these eight bytes: Header(8) is a chunk with no payload.
Bytes Header(uint32_t length, uint32_t tag = ChunkWriter::kTag)
{
    Bytes b;
    PutWord(b, tag);
    PutWord(b, length);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes b;
    for (uint32_t w : words) PutWord(b, w);
    return b;
}

Bytes Contents(util::MemoryFile& file)
{
    // Takes the whole buffer, wherever the file position stands.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

} // namespace

TEST(ChunkWriterTest, WritesTagLengthAndPayload)
{
    util::MemoryFile file;
    file.Open();
    ChunkWriter writer(file);
    ASSERT_TRUE(writer.Begin());
    const char payload[] = "0123456789ab";
    ASSERT_TRUE(file.Write(payload, 12));
    ASSERT_TRUE(writer.End());
    // 8 header bytes plus 12 of payload.
    Bytes expected = Header(20);
    expected.insert(expected.end(), payload, payload + 12);
    EXPECT_EQ(Contents(file), expected);
    // Pins the literal bytes on disk. The comparison above takes its tag from kTag as well, so it
    // would not notice a changed constant.
    EXPECT_EQ(std::memcmp(file.GetBuffer(), "KNHC", 4), 0);

    // The chunk stays open: more payload and a second End rewrite the length.
    ASSERT_TRUE(file.Write("xy", 2));
    ASSERT_TRUE(writer.End());
    // The length starts at offset 4, and 20 + 2 = 22 fits in its low byte. The position check
    // after it shows that End returns to the end of the data after patching, so later writes
    // append.
    EXPECT_EQ(file.GetBuffer()[4], 22);
    EXPECT_EQ(file.Tell(), 22u);
}

TEST(ChunkWriterTest, NestedChunksWithIdAndVersionReadBack)
{
    util::MemoryFile file;
    file.Open();
    ChunkWriter outer(file);
    ASSERT_TRUE(outer.BeginWithIdVersion(7, 3));
    for (uint32_t i = 0; i < 3; ++i) {
        ChunkWriter inner(file);
        ASSERT_TRUE(inner.BeginWithId(100 + i));
        // Payloads of 0, 5 and 10 bytes, so the first inner chunk holds nothing but its header and
        // id.
        const Bytes payload(i * 5, static_cast<uint8_t>(i));
        if (!payload.empty()) {
            ASSERT_TRUE(file.Write(payload.data(), static_cast<uint32_t>(payload.size())));
        }
        ASSERT_TRUE(inner.End());
    }
    // Ended last, so that its length covers the inner chunks.
    ASSERT_TRUE(outer.End());
    const uint32_t total = file.GetSize();
    // The outer header with id and version takes 16 bytes, each inner header with id 12: 16 + 36 +
    // 15 = 67.
    EXPECT_EQ(total, 16u + 12u * 3 + 0 + 5 + 10);

    vfs::FileData stream;
    // A trailing byte, so the last inner chunk is not the last eight bytes of the stream.
    stream.Assign((Contents(file) + Bytes{0xEE}).data(), total + 1);
    ChunkReader reader(stream);
    // Goes in as the version the caller knows and comes back as the stored one.
    uint32_t version = 3;
    ASSERT_EQ(reader.NextWithIdVersion(7, version, false), 1);
    EXPECT_EQ(version, 3u);
    EXPECT_EQ(reader.GetLength(), total);

    std::vector<uint32_t> ids;
    ChunkReader inner(stream);
    // The result is the position minus the chunk's end, so it is negative while inside. It starts
    // at 16 - 67 = -51, and the inner chunks end at 28, 45 and 67, where the loop stops.
    while (reader.GetRemaining(stream.position) < 0) {
        uint32_t id = 0;
        ASSERT_EQ(inner.NextWithTags(&id, nullptr, false), 1);
        ids.push_back(id);
        // Moves past the unread payload, so the next header is read from the right place.
        inner.SkipToEnd();
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{100, 101, 102}));
    EXPECT_EQ(reader.GetRemaining(stream.position), 0);
    EXPECT_EQ(stream.position, total);
    // Rewind reads the same outer header again.
    reader.Rewind();
    EXPECT_EQ(stream.position, 0u);
    EXPECT_EQ(reader.Next(), 1);
    EXPECT_EQ(reader.GetLength(), total);
}

TEST(ChunkWriterTest, RefusedWritesReportFailure)
{
    util::FileIO closed;  // never opened: every write fails
    ChunkWriter writer(closed);
    EXPECT_FALSE(writer.Begin());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.BeginWithIdVersion(1, 2));
    // A true result from End therefore does not show that a chunk was written; callers have to
    // check Begin.
    EXPECT_TRUE(writer.End());  // nothing open: nothing to patch
}

TEST(ChunkReaderTest, NextChecksEveryHeader)
{
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t startAt;
        int result;
        uint32_t positionAfter;
        uint32_t chunkLength;
    };
    // A header needs at least one byte after it in the stream, which is why exactly eight bytes
    // count as no chunk. A result of 0 leaves the position alone, while -1 leaves it behind the
    // eight header bytes with a chunk length of 0. In the wrapping case 16 + 0xFFFFFFF0 is 0 in 32
    // bits, so a plain end check would pass.
    const Case cases[] = {
        {"empty stream", {}, 0, 0, 0, 0},
        {"exactly eight bytes, a valid header", Header(8), 0, 0, 0, 0},
        {"nine bytes are enough", Header(8) + Bytes{1}, 0, 1, 8, 8},
        {"wrong tag leaves the position", Header(9, 0x12345678) + Bytes{1}, 0, 0, 0, 0},
        {"length below the header", Header(7) + Bytes{1}, 0, -1, 8, 0},
        {"length zero", Header(0) + Bytes{1, 2}, 0, -1, 8, 0},
        {"chunk fills the rest", Bytes{9, 9, 9} + Header(12) + Bytes{1, 2, 3, 4}, 3, 1, 11, 12},
        {"chunk one byte past the end", Header(13) + Bytes{1, 2, 3, 4}, 0, -1, 8, 0},
        // start + length would wrap to a position before the chunk: skipping it would loop.
        {"length wraps 32 bits", Bytes(16, 0) + Header(0xFFFFFFF0u) + Bytes{1}, 16, -1, 24, 0},
        {"largest length", Header(0xFFFFFFFFu) + Bytes{1}, 0, -1, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vfs::FileData stream;
        stream.Assign(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        stream.position = c.startAt;
        ChunkReader reader(stream);
        EXPECT_EQ(reader.Next(), c.result);
        EXPECT_EQ(stream.position, c.positionAfter);
        EXPECT_EQ(reader.GetLength(), c.chunkLength);
        if (c.result == 1) {
            EXPECT_EQ(reader.GetStart(), c.startAt);
            reader.SkipToEnd();
            // For the chunk that starts at 3 with length 12 this is 15, exactly the stream's size.
            EXPECT_EQ(stream.position, c.startAt + c.chunkLength);
            EXPECT_LE(stream.position, stream.size);
        }
    }
}

TEST(ChunkReaderTest, NextWithIdVersion)
{
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t id;
        bool peek;
        int result;
        uint32_t versionAfter;  // the caller passes 3
        uint32_t positionAfter;
    };
    const Bytes tail{0, 0, 0, 0};
    // Result 2 covers both a newer version and another id. They differ in what is left behind: a
    // newer version is stored in the argument and consumed, up to 16, while another id stops at 12
    // with the caller's 3 untouched. An older version is accepted and reported.
    const Case cases[] = {
        {"newer stored version", Header(20) + Words({5, 4}) + tail, 5, false, 2, 4, 16},
        {"same version", Header(20) + Words({5, 3}) + tail, 5, false, 1, 3, 16},
        {"older version", Header(20) + Words({5, 2}) + tail, 5, false, 1, 2, 16},
        {"peek stays before the version", Header(20) + Words({5, 2}) + tail, 5, true, 1, 2, 12},
        {"another id", Header(20) + Words({6, 1}) + tail, 5, false, 2, 3, 12},
        {"no room for the version", Header(10) + Words({5}), 5, false, -1, 3, 12},
        {"no room for the id", Header(9) + Bytes{5, 0}, 5, false, -1, 3, 10},
        {"no chunk", Header(20, 1) + Words({5, 3}) + tail, 5, false, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vfs::FileData stream;
        stream.Assign(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        ChunkReader reader(stream);
        uint32_t version = 3;
        EXPECT_EQ(reader.NextWithIdVersion(c.id, version, c.peek), c.result);
        EXPECT_EQ(version, c.versionAfter);
        EXPECT_EQ(stream.position, c.positionAfter);
    }
}

TEST(ChunkReaderTest, NextWithTags)
{
    const Bytes body = Header(24) + Words({11, 22, 33, 44});
    {
        vfs::FileData stream;
        stream.Assign(body.data(), static_cast<uint32_t>(body.size()));
        ChunkReader reader(stream);
        uint32_t a = 0, b = 0;
        EXPECT_EQ(reader.NextWithTags(&a, &b, true), 1);
        EXPECT_EQ(a, 11u);
        EXPECT_EQ(b, 22u);
        EXPECT_EQ(stream.position, 8u);
        // Without peek the words are consumed.
        reader.Rewind();
        EXPECT_EQ(reader.NextWithTags(&a, &b, false), 1);
        EXPECT_EQ(stream.position, 16u);
    }
    {
        // The two words must leave something after them in the stream.
        const Bytes shortBody = Header(16) + Words({11, 22});
        vfs::FileData stream;
        stream.Assign(shortBody.data(), static_cast<uint32_t>(shortBody.size()));
        ChunkReader reader(stream);
        uint32_t a = 0, b = 0;
        // The chunk itself is valid, 16 bytes in a stream of 16, but the words would end exactly
        // at the stream's end. The result is 2, not -1, and the position stays behind the header.
        EXPECT_EQ(reader.NextWithTags(&a, &b, false), 2);
        EXPECT_EQ(stream.position, 8u);
    }
}

TEST(ChunkReaderTest, GetRemainingAroundTheChunk)
{
    const Bytes body = Header(12) + Words({1}) + Bytes{0};
    vfs::FileData stream;
    stream.Assign(body.data(), static_cast<uint32_t>(body.size()));
    ChunkReader reader(stream);
    EXPECT_EQ(reader.GetRemaining(5), 0);  // no chunk yet
    ASSERT_EQ(reader.Next(), 1);
    EXPECT_EQ(reader.GetRemaining(8), -4);
    EXPECT_EQ(reader.GetRemaining(12), 0);
    EXPECT_EQ(reader.GetRemaining(13), 1);
    // The difference, 4294967283, does not fit a signed 32-bit integer, so the result has to be
    // wider.
    EXPECT_EQ(reader.GetRemaining(0xFFFFFFFFu), 0xFFFFFFFFll - 12);
}
