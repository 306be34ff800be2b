/*
 * These tests cover the way from an Ogg file to shown frames and heard sound. OggAVReader demuxes
 * and decodes a file on the calling thread; a TheoraClip decodes on a thread of its own, and the
 * TheoraVideoManager moves the clip's clock with each Update. The clock follows the played sound
 * when there is a stream and adds up frame times when there is none, and it decides which frame is
 * due. Because decoding is asynchronous, clip tests use WaitFor until a frame or the end has
 * arrived before they check it. Damaged files are made by taking real clips apart into packets and
 * writing them back with changes.
 */
#include "audio/theora_player.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/al_mixer.h"
#include "audio/ogg_av_reader.h"
#include "audio/openal_audio.h"
#include "core/vfs.h"
#include "graphics/gl/gl_video_texture.h"
#include "support/test_support.h"
#include "video_test_support.h"

using namespace videotest;

namespace {

// The corner block's colour for a frame, as the clip recipes paint it.
void ExpectedCorner(int frame, int rgb[3])
{
    // The three low bits of the frame number switch red, green and blue: frame 5 is binary 101 and
    // gives 210, 40, 210. The pattern repeats every eight frames.
    for (int c = 0; c < 3; ++c) rgb[c] = ((frame % 8) >> c) & 1 ? 210 : 40;
}

// The picture pixel (x, y) of a decoded frame as 0xFFRRGGBB.
uint32_t PixelAt(const VideoFrame& frame, uint32_t x, uint32_t y)
{
    // The visible picture may sit inside a larger coded frame, so its offset is added before any
    // plane is indexed.
    const uint32_t fx = frame.pictureX + x, fy = frame.pictureY + y;
    const VideoPlane& luma = frame.planes[0];
    // Scaling by the plane sizes suits every chroma layout: with 320 luma and 160 chroma columns,
    // column 9 maps to 4, while equal sizes map it to itself. Multiplying before dividing keeps
    // the integer ratio from becoming zero.
    const uint32_t cx = fx * frame.planes[1].width / luma.width, cy = fy * frame.planes[1].height / luma.height;
    return gfx::ConvertYCbCrToARGB(luma.data[fy * luma.stride + fx], frame.planes[1].data[cy * frame.planes[1].stride + cx],
                                   frame.planes[2].data[cy * frame.planes[2].stride + cx]);
}

void ExpectCornerColour(const VideoFrame& frame, int index)
{
    int rgb[3];
    ExpectedCorner(index, rgb);
    const uint32_t pixel = PixelAt(frame, 8, 8);
    const int got[3] = {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                        static_cast<int>(pixel & 0xFF)};
    // Lossy coding shifts colours a little. The two levels are 170 apart, so a tolerance of 24
    // cannot mistake one for the other.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], got[c], 24) << "frame " << index << " channel " << c;
}

std::unique_ptr<audio::OggAVReader> OpenReader(const std::string& path)
{
    auto reader = std::make_unique<audio::OggAVReader>();
    if (!reader->Open(audio::OpenFileSource(path), path)) return nullptr;
    return reader;
}

// An Ogg file of the given streams, each a list of packets (the first opens the stream).
std::vector<uint8_t> MuxPackets(const std::vector<std::vector<std::vector<uint8_t>>>& streams)
{
    std::vector<uint8_t> out;
    // The page points into memory owned by libogg that later calls reuse, so header and body are
    // copied out at once.
    auto take = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    std::vector<ogg_stream_state> states(streams.size());
    // Each stream needs its own serial number, because that is how a demuxer tells the pages
    // apart.
    for (size_t s = 0; s < streams.size(); ++s) ogg_stream_init(&states[s], static_cast<int>(100 + s));
    // Beginning pages first, then every other packet.
    for (size_t pass = 0; pass < 2; ++pass) {
        // Pass 0 writes packet 0 of every stream and pass 1 the rest, since Ogg wants all
        // beginning pages ahead of any other page. Each stream must therefore have at least one
        // packet.
        for (size_t s = 0; s < streams.size(); ++s) {
            for (size_t p = pass == 0 ? 0 : 1; p < (pass == 0 ? 1 : streams[s].size()); ++p) {
                // A copy, because ogg_packet takes a pointer to non-const bytes; libogg copies
                // them again in ogg_stream_packetin, so the vector may go after this turn.
                std::vector<uint8_t> bytes = streams[s][p];
                ogg_packet packet{};
                packet.packet = bytes.data();
                packet.bytes = static_cast<long>(bytes.size());
                packet.b_o_s = p == 0;
                packet.e_o_s = p + 1 == streams[s].size();
                // The first three packets are the headers of Theora and Vorbis, which carry
                // position 0; later ones simply use their index.
                packet.granulepos = p < 3 ? 0 : static_cast<ogg_int64_t>(p);
                packet.packetno = static_cast<ogg_int64_t>(p);
                ogg_stream_packetin(&states[s], &packet);
                // Flushing after each packet forces it onto pages of its own instead of letting
                // libogg gather several, which keeps damage to one packet apart from the others.
                ogg_page page;
                while (ogg_stream_flush(&states[s], &page)) take(page);
            }
        }
    }
    for (auto& state : states) ogg_stream_clear(&state);
    return out;
}

// The packets of every stream of an Ogg file, by stream in order of appearance.
std::vector<std::vector<std::vector<uint8_t>>> SplitPackets(const std::vector<uint8_t>& file)
{
    std::vector<std::vector<std::vector<uint8_t>>> streams;
    std::vector<int> serials;
    std::vector<ogg_stream_state> states;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes into the sync buffer at once, so the loop below never has to feed more
    // data.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    states.reserve(16);
    ogg_page page;
    // Any answer other than 1 ends the loop, whether the data has run out or a stretch had to be
    // skipped, so this is meant for intact files.
    while (ogg_sync_pageout(&sync, &page) == 1) {
        const int serial = ogg_page_serialno(&page);
        size_t index = 0;
        while (index < serials.size() && serials[index] != serial) ++index;
        // A serial not met before opens a new entry in all three lists. They grow together, so one
        // index fits them all.
        if (index == serials.size()) {
            serials.push_back(serial);
            states.emplace_back();
            ogg_stream_init(&states.back(), serial);
            streams.emplace_back();
        }
        ogg_stream_pagein(&states[index], &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&states[index], &packet) == 1) {
            // The packet's bytes belong to the stream state and are valid only until it is used
            // again, hence the copy.
            streams[index].emplace_back(packet.packet, packet.packet + packet.bytes);
        }
    }
    for (auto& state : states) ogg_stream_clear(&state);
    ogg_sync_clear(&sync);
    return streams;
}

// Drives a clip on a frame clock of dt until it is done; answers the times of the frames taken.
std::vector<double> PlayToEnd(audio::TheoraVideoManager& manager, audio::TheoraClip& clip, float dt,
                              int maxFrames = 1000)
{
    // Each turn waits for the decoder before it moves the clock. Without that the clock could run
    // ahead of the decoding thread, and frames would be dropped as too old. maxFrames ends the
    // loop for a clip that never finishes.
    std::vector<double> times;
    for (int i = 0; i < maxFrames && !clip.IsDone(); ++i) {
        WaitFor([&] { return clip.GetNextFrame() != nullptr || clip.HasDecodedAll(); });
        if (clip.GetNextFrame()) times.push_back(clip.PopFrame()->time);
        // The clock moves after the frame is taken, so the frame at time 0 is seen before the
        // first step.
        manager.Update(dt);
    }
    return times;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed state, active and at full volume, so that the result does not depend on a
        // window.
        manager_.SetAppStateReader([](bool& active, float& volume) {
            active = true;
            volume = 1.0f;
        });
    }
    audio::TheoraClip* Create(const std::string& name)
    {
        return static_cast<audio::TheoraClip*>(manager_.CreateClip(ClipPath(name)));
    }
    audio::TheoraVideoManager manager_;
};

} // namespace

// ---- The reader ---------------------------------------------------------------------------------

TEST(OggAVReaderTest, DecodesTheTestPatternFrameByFrame)
{
    auto reader = OpenReader(ClipPath("pattern.ogv"));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->HasVideo());
    ASSERT_TRUE(reader->HasAudio());
    EXPECT_EQ(2, reader->GetChannels());
    EXPECT_EQ(44100, reader->GetRate());
    // The scan must leave the reading position alone: the loop below still expects frame 0 first.
    EXPECT_NEAR(4.0, reader->ScanDuration(), 0.05);

    VideoFrame frame;
    int count = 0;
    while (reader->ReadVideoFrame(frame)) {
        ASSERT_TRUE(frame.IsConsistent());
        EXPECT_EQ(320u, frame.pictureWidth);
        EXPECT_EQ(180u, frame.pictureHeight);
        EXPECT_EQ(160u, frame.planes[1].width);  // 4:2:0
        // Theora codes in blocks of 16, so 180 lines become 192, and half of that is 96.
        EXPECT_EQ(96u, frame.planes[1].height);
        EXPECT_NEAR(count / 25.0, frame.time, 1e-6) << count;
        ExpectCornerColour(frame, count);
        ++count;
    }
    EXPECT_EQ(100, count);

    // The sound plays the clip's length (the last block may run a little over).
    int64_t samples = 0;
    audio::AudioBlock block;
    double expectedTime = 0.0;
    while (reader->ReadAudio(block)) {
        // Each block has to start exactly where the consumed samples end, so a gap or an overlap
        // shows up as a wrong time.
        EXPECT_NEAR(expectedTime, block.time, 1e-9);
        samples += block.samples;
        reader->ConsumeAudio(block.samples);
        // Derived from the total sample count rather than by adding up block lengths, so rounding
        // errors do not build up.
        expectedTime = static_cast<double>(samples) / 44100.0;
    }
    EXPECT_GE(samples, 4 * 44100);
    EXPECT_LE(samples, 4 * 44100 + 2048);
    EXPECT_FALSE(reader->EndedEarly());

    // Rewinding starts over at the first frame.
    ASSERT_TRUE(reader->Rewind());
    ASSERT_TRUE(reader->ReadVideoFrame(frame));
    // The sound was read to its end as well, so this also checks that a rewind brings back a
    // reader that had finished.
    EXPECT_EQ(0.0, frame.time);
}

// The start-up clip: its picture fades in over the plain background after 0.3 s, holds from
// 1.2 s to 3.1 s and is gone by 3.8 s; its bells start with the fade, in phase on both sides,
// and have died away at the end.
TEST(OggAVReaderTest, TheStartUpClipFadesItsPictureInAndOutWithBells)
{
    auto reader = OpenReader(ClipPath("intro.ogv"));
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->HasVideo());
    ASSERT_TRUE(reader->HasAudio());
    ASSERT_EQ(2, reader->GetChannels());
    ASSERT_EQ(44100, reader->GetRate());
    EXPECT_NEAR(4.0, reader->ScanDuration(), 0.05);

    // Each frame's mean luma distance from the first frame (the background alone).
    VideoFrame frame;
    std::vector<uint8_t> first;
    std::vector<double> distance;
    while (reader->ReadVideoFrame(frame)) {
        ASSERT_EQ(640u, frame.pictureWidth);
        ASSERT_EQ(360u, frame.pictureHeight);
        std::vector<uint8_t> luma;
        for (uint32_t y = 0; y < frame.pictureHeight; ++y) {
            // Skips the rows above the picture and the columns left of it. Rows are stride bytes
            // apart, which may be more than the picture's width.
            const uint8_t* row = frame.planes[0].data + (frame.pictureY + y) * frame.planes[0].stride + frame.pictureX;
            luma.insert(luma.end(), row, row + frame.pictureWidth);
        }
        if (first.empty()) first = luma;
        double sum = 0.0;
        // The bytes are promoted to int before the subtraction, so a darker pixel gives a negative
        // difference instead of wrapping.
        for (size_t i = 0; i < luma.size(); ++i) sum += std::abs(luma[i] - first[i]);
        distance.push_back(sum / static_cast<double>(luma.size()));
    }
    ASSERT_EQ(100u, distance.size());
    // The limits below are fractions of this peak, so they do not depend on how bright the picture
    // is.
    const double peak = *std::max_element(distance.begin(), distance.end());
    EXPECT_GT(peak, 10.0);  // the picture covers much of the frame, not a few pixels
    for (size_t k = 0; k < distance.size(); ++k) {
        const double t = static_cast<double>(k) / 25.0;
        SCOPED_TRACE(k);
        if (t < 0.3 || t >= 3.8) {
            EXPECT_LT(distance[k], 0.05 * peak);  // the encoder leaves a trace, no more
        } else if (t >= 1.2 && t <= 3.1) {
            EXPECT_GT(distance[k], 0.95 * peak);
        } else if (t < 1.2) {
            // k is at least 8 here, because 7 / 25 = 0.28 still falls in the first branch, so k -
            // 1 is a valid index. The 2 % allows for coding noise.
            EXPECT_GE(distance[k], distance[k - 1] - 0.02 * peak);  // rising
        } else {
            EXPECT_LE(distance[k], distance[k - 1] + 0.02 * peak);  // falling
        }
    }

    // The sound's loudness in 0.1 s windows, and how the two sides agree.
    std::vector<double> energy(41, 0.0);
    // The sums for a normalised correlation: product / sqrt(left * right) is 1 for equal sides,
    // near 0 for unrelated ones and -1 for opposite phase.
    double product = 0.0, left = 0.0, right = 0.0;
    int64_t samples = 0;
    audio::AudioBlock block;
    while (reader->ReadAudio(block)) {
        for (int i = 0; i < block.samples; ++i, ++samples) {
            const double l = block.channels[0][i], r = block.channels[1][i];
            // A window is 4410 samples, so four seconds fill windows 0 to 39. Whatever the last
            // block runs over goes to the extra window 40 instead of past the end.
            energy[std::min<size_t>(static_cast<size_t>(samples / 4410), energy.size() - 1)] += l * l + r * r;
            product += l * r;
            left += l * l;
            right += r * r;
        }
        reader->ConsumeAudio(block.samples);
    }
    ASSERT_GE(samples, 4 * 44100);
    const size_t loudest = static_cast<size_t>(std::max_element(energy.begin(), energy.end()) - energy.begin());
    // Windows 3 to 15 run from 0.3 s to 1.6 s, so the loudest moment has to lie near the start of
    // the bells.
    EXPECT_GE(loudest, 3u);
    EXPECT_LE(loudest, 15u);
    for (size_t w = 0; w < 3; ++w) EXPECT_LT(energy[w], 1e-4 * energy[loudest]) << "window " << w;
    // Window 39 is the last tenth of a second of the clip's four.
    EXPECT_LT(energy[39], 0.01 * energy[loudest]);
    // In phase: a listener on one speaker hears the bells rather than their difference.
    EXPECT_GT(product / std::sqrt(left * right), 0.5);
}

TEST(OggAVReaderTest, EveryFixtureKeepsItsLayout)
{
    // One row per clip; sizes are in pixels, and everything that belongs to a missing picture or
    // sound is 0.
    struct Case {
        const char* file;
        bool video, sound;
        uint32_t width, height, pictureX, pictureY, stride, chromaWidth, chromaHeight;
        int channels, frames;
        double duration;
    };
    // In odd_size.ogv the picture ends at column 2 + 97 = 99 and row 4 + 61 = 65, which round up
    // to a coded 112 by 80; halved, the chroma is 56 by 40. The other clips cover 4:2:0 (32 by
    // 24), 4:2:2 (32 by 48) and 4:4:4 (64 by 48).
    const Case cases[] = {
        {"odd_size.ogv", true, true, 97, 61, 2, 4, 112, 56, 40, 2, 25, 1.0},
        {"mono.ogv", true, true, 64, 48, 0, 0, 64, 32, 24, 1, 25, 1.0},
        {"silent.ogv", true, false, 64, 48, 0, 0, 64, 32, 48, 0, 25, 1.0},
        {"full_chroma.ogv", true, false, 64, 48, 0, 0, 64, 64, 48, 0, 10, 0.4},
        {"chime.oga", false, true, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto reader = OpenReader(ClipPath(c.file));
        ASSERT_TRUE(reader);
        EXPECT_EQ(c.video, reader->HasVideo());
        EXPECT_EQ(c.sound, reader->HasAudio());
        EXPECT_EQ(c.channels, reader->GetChannels());
        EXPECT_NEAR(c.duration, reader->ScanDuration(), 0.05);
        VideoFrame frame;
        int frames = 0;
        while (reader->ReadVideoFrame(frame)) {
            ASSERT_TRUE(frame.IsConsistent());
            EXPECT_EQ(c.width, frame.pictureWidth);
            EXPECT_EQ(c.height, frame.pictureHeight);
            EXPECT_EQ(c.pictureX, frame.pictureX);
            EXPECT_EQ(c.pictureY, frame.pictureY);
            EXPECT_EQ(c.stride, frame.planes[0].stride);
            EXPECT_EQ(c.chromaWidth, frame.planes[1].width);
            EXPECT_EQ(c.chromaHeight, frame.planes[2].height);
            // The colour is read relative to the picture's corner, so a wrong offset would show
            // here as well as in the sizes.
            ExpectCornerColour(frame, frames);
            ++frames;
        }
        // For the clip with sound alone the first read already answers false, which gives the
        // expected 0 frames.
        EXPECT_EQ(c.frames, frames);
    }
}

TEST(OggAVReaderTest, BrokenFilesFailToOpenWithALogLine)
{
    testsupport::ScopedLogCapture log;
    const std::vector<uint8_t> pattern = ReadBytes(ClipPath("pattern.ogv"));
    auto streams = SplitPackets(pattern);
    ASSERT_EQ(2u, streams.size());
    // Three header packets and at least one picture are needed to build the damaged versions
    // below.
    ASSERT_GE(streams[0].size(), 4u);

    // The comment header keeps its type byte and signature, but only two bytes follow, too few for
    // the length field that has to come next.
    std::vector<std::vector<uint8_t>> damagedComment = {streams[0][0], {0x81, 't', 'h', 'e', 'o', 'r', 'a', 9, 9},
                                                        streams[0][2], streams[0][3]};
    // Theora needs three headers and only two are written, so the file ends while the reader still
    // looks for the third.
    std::vector<std::vector<uint8_t>> headersOnlyPart = {streams[0][0], streams[0][1]};
    std::vector<std::vector<uint8_t>> unknownCodec = {{1, 'n', 'o', 't', 'a', 'c', 'o', 'd', 'e', 'c'}, {1, 2, 3}};
    std::vector<std::vector<uint8_t>> damagedVorbisSetup = streams[1];
    // The third Vorbis packet holds the codec's setup tables; with half of it gone it is still
    // recognised but cannot be parsed.
    damagedVorbisSetup[2].resize(damagedVorbisSetup[2].size() / 2);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // The two cuts differ on purpose: an Ogg page header has at least 27 bytes, so 20 bytes hold
    // no page at all, while 300 bytes hold the first page but not all the headers.
    const Case cases[] = {
        {"empty", {}, "Not an Ogg file"},
        {"text", std::vector<uint8_t>(100000, 'x'), "Not an Ogg file"},
        {"Ogg without Theora or Vorbis", MuxPackets({unknownCodec}), "No Theora or Vorbis stream"},
        {"damaged Theora comment header", MuxPackets({damagedComment}), "Damaged Theora headers"},
        {"damaged Vorbis setup header", MuxPackets({damagedVorbisSetup}), "Damaged Vorbis headers"},
        {"headers cut short", MuxPackets({headersOnlyPart}), "ends inside its headers"},
        {"cut inside the first page", std::vector<uint8_t>(pattern.begin(), pattern.begin() + 20), "Not an Ogg file"},
        {"cut inside the headers", std::vector<uint8_t>(pattern.begin(), pattern.begin() + 300), "ends inside its headers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a line logged by an earlier one cannot satisfy the check.
        log.Clear();
        audio::OggAVReader reader;
        EXPECT_FALSE(reader.Open(audio::MakeMemorySource(c.bytes.data(), c.bytes.size()), "broken.ogv"));
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        // A failed open must not leave a half-opened stream behind, and reading afterwards has to
        // answer false.
        EXPECT_FALSE(reader.HasVideo());
        EXPECT_FALSE(reader.HasAudio());
        VideoFrame frame;
        EXPECT_FALSE(reader.ReadVideoFrame(frame));
    }
}

TEST(OggAVReaderTest, OnlyARegularVideoFileIsOpened)
{
    // A FIFO without a writer would block a plain open, and with it the main thread, for good.
    testsupport::ScopedLogCapture log;
    testsupport::TempDir dir;
    const std::string fifo = dir.File("pattern.ogv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The directory is the second kind of path that exists without being a regular file.
    for (const std::string& path : {fifo, dir.Path()}) {
        SCOPED_TRACE(path);
        log.Clear();
        EXPECT_EQ(audio::OpenFileSource(path), nullptr);
        EXPECT_TRUE(log.Contains("Unable to open video file " + path + ": not a regular file")) << log.Text();
    }
    // Shows that the check does not turn away ordinary clips too.
    EXPECT_NE(audio::OpenFileSource(ClipPath("pattern.ogv")), nullptr);
}

// ---- Clips --------------------------------------------------------------------------------------

TEST_F(PlayerTest, FilesCutShortEndEarlyWithALogLine)
{
    testsupport::TempDir dir;
    const std::vector<uint8_t> pattern = ReadBytes(ClipPath("pattern.ogv"));
    // Cut after the headers: early in the pictures, in the middle, late, and in the last page.
    for (const size_t cut : {pattern.size() / 4, pattern.size() / 2, pattern.size() * 3 / 4, pattern.size() - 100}) {
        SCOPED_TRACE(cut);
        const std::string path = dir.Path() + "/cut.ogv";
        WriteBytes(path, std::vector<uint8_t>(pattern.begin(), pattern.begin() + static_cast<ptrdiff_t>(cut)));
        testsupport::ScopedLogCapture log;
        auto* clip = static_cast<audio::TheoraClip*>(manager_.CreateClip(path));
        ASSERT_TRUE(clip);
        const std::vector<double> times = PlayToEnd(manager_, *clip, 0.04f);
        EXPECT_TRUE(clip->IsDone());
        // The last cut takes only 100 bytes, which may hold nothing but sound, so there all 100
        // frames may still appear. The earlier cuts must lose some.
        if (cut < pattern.size() - 100) {
            EXPECT_LT(times.size(), 100u);
        } else {
            EXPECT_LE(times.size(), 100u);
        }
        // Destroying the clip also ends its decoding thread, so nothing is still writing when the
        // log is read.
        manager_.DestroyClip(clip);
        EXPECT_TRUE(log.Contains("ends inside a page")) << log.Text();
    }
}

TEST_F(PlayerTest, WithoutASoundStreamTheClipRunsOnTheFrameTimeAndShowsEveryFrame)
{
    // No back end: the clip's sound has nowhere to go and its clock adds up frame times.
    audio::TheoraClip* clip = Create("mono.ogv");
    ASSERT_TRUE(clip);
    ASSERT_TRUE(clip->GetSound());
    EXPECT_FALSE(clip->GetSound()->HasStream());
    EXPECT_EQ(64u, clip->GetWidth());
    EXPECT_EQ(64u, clip->GetStride());
    EXPECT_NEAR(1.0f, clip->GetDuration(), 0.05f);

    const std::vector<double> times = PlayToEnd(manager_, *clip, 0.04f);
    ASSERT_EQ(25u, times.size());
    // Frame k is due at k / 25 s, and the step of 0.04 s is exactly one period, so no frame may be
    // skipped or shown twice.
    for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(k / 25.0, times[k], 1e-6) << k;
    EXPECT_TRUE(clip->IsDone());
    // The clock is a sum of 25 float steps of 0.04, which can end slightly below 1, hence the
    // small allowance.
    EXPECT_GE(clip->GetTime(), 1.0f - 1e-4f);
}

TEST_F(PlayerTest, OlderDueFramesAreDroppedForTheNewest)
{
    audio::TheoraClip* clip = Create("silent.ogv");
    ASSERT_TRUE(clip);
    ASSERT_TRUE(WaitFor([&] { return clip->AdvanceToNextFrame() > 0.0f; }));
    // Three frame periods at once: frames 0..3 are due, the newest is shown.
    manager_.Update(0.12f);
    // Frame 3 is due at 3 / 25 = 0.12 s but may not be decoded yet, so an older frame can be on
    // offer for a moment.
    ASSERT_TRUE(WaitFor([&] {
        const VideoFrame* frame = clip->GetNextFrame();
        return frame && std::abs(frame->time - 0.12) < 1e-6;
    }));
    EXPECT_NEAR(0.12, clip->PopFrame()->time, 1e-6);
    // Frames 0 to 2 were dropped and frame 3 is taken. Frame 4 is due only at 0.16 s, so nothing
    // is offered even if it is already decoded.
    EXPECT_EQ(nullptr, clip->GetNextFrame());
    EXPECT_EQ(nullptr, clip->PopFrame());
}

TEST_F(PlayerTest, PauseStopsTheClockAndSeekLandsOnTheFirstFrameAtOrAfterTheTarget)
{
    audio::TheoraClip* clip = Create("silent.ogv");
    ASSERT_TRUE(clip);
    manager_.Update(0.1f);
    clip->Pause();
    EXPECT_TRUE(clip->IsPaused());
    for (int i = 0; i < 5; ++i) manager_.Update(0.1f);
    // Five more steps of 0.1 s went by while paused, and none of them may count.
    EXPECT_FLOAT_EQ(0.1f, clip->GetTime());

    struct Case {
        float target;
        double frame;
    };
    // Frames are 0.04 s apart, so 0.5 lies between 0.48 and 0.52 and the later one is expected.
    // The other targets fall on a frame and give that frame itself.
    for (const Case& c : {Case{0.48f, 0.48}, Case{0.5f, 0.52}, Case{0.0f, 0.0}, Case{0.96f, 0.96}}) {
        SCOPED_TRACE(c.target);
        clip->Seek(c.target);
        EXPECT_TRUE(clip->IsPaused());  // a paused clip stays paused
        EXPECT_FLOAT_EQ(c.target, clip->GetTime());
        clip->Play();
        // Moves the clock from the target to the frame's time, 0.02 s for the target 0.5 and about
        // nothing for the others; before that the frame is not yet due.
        manager_.Update(static_cast<float>(c.frame) - c.target);
        ASSERT_TRUE(WaitFor([&] { return clip->GetNextFrame() != nullptr; }));
        EXPECT_NEAR(c.frame, clip->PopFrame()->time, 1e-6);
        clip->Pause();
    }

    // Past the last frame nothing is left to show: the clip is done.
    clip->Play();
    clip->Seek(1.0f);
    // The last frame is at 0.96 s, so a seek to 1.0 makes the decoder run to the end of the file
    // without keeping a picture.
    ASSERT_TRUE(WaitFor([&] { return clip->HasDecodedAll(); }));
    EXPECT_EQ(nullptr, clip->GetNextFrame());
    EXPECT_TRUE(clip->IsDone());

    // Restart: from the first frame again.
    clip->Restart();
    // Restarting has to clear the finished state as well as the clock, or PlayToEnd would return
    // at once with no frames.
    EXPECT_FALSE(clip->IsDone());
    EXPECT_EQ(0.0f, clip->GetTime());
    const std::vector<double> times = PlayToEnd(manager_, *clip, 0.04f);
    ASSERT_EQ(25u, times.size());
    EXPECT_EQ(0.0, times.front());
}

TEST_F(PlayerTest, TheClockFollowsThePlayedSoundAndTheClipEndsWhenItHasPlayedOut)
{
    FakeMaker maker;
    ScopedMaker installed(&maker);
    audio::TheoraClip* clip = Create("chime.oga");
    ASSERT_TRUE(clip);
    // The stream was requested while the clip was being created, which is why the maker is
    // installed first.
    ASSERT_EQ(1, maker.made);
    FakePushStream& stream = *maker.last;
    EXPECT_EQ(44100, stream.Rate());
    EXPECT_EQ(2, stream.Channels());
    // A clip without a picture is still a valid clip; its width is 0.
    EXPECT_EQ(0u, clip->GetWidth());

    // Sound arrives ahead of the clock; the clock is the played position plus the frame time.
    ASSERT_TRUE(WaitFor([&] { return clip->GetSound()->IsPlayedOut() == false; }));
    EXPECT_GT(stream.plays.load(), 0);
    stream.played = 22050;
    manager_.Update(0.02f);
    // 22050 frames at 44100 Hz are 0.5 s, plus the frame time of 0.02 s.
    EXPECT_FLOAT_EQ(0.52f, clip->GetTime());
    clip->Pause();
    manager_.Update(0.02f);
    EXPECT_FLOAT_EQ(0.5f, clip->GetTime());  // paused: the played position alone
    clip->Play();

    // It plays its length and ends once everything pushed has played.
    for (int i = 0; i < 200 && !clip->HasDecodedAll(); ++i) {
        // The decoder stays only a limited way ahead of the clock, so the queued sound is played
        // and the clock moved to let it go on. The wait then lasts until new sound is queued or
        // everything is decoded.
        stream.PlayAll();
        manager_.Update(0.02f);
        WaitFor([&] { return !clip->GetSound()->IsPlayedOut() || clip->HasDecodedAll(); });
    }
    ASSERT_TRUE(clip->HasDecodedAll());
    // The last blocks may have been pushed after the loop's final PlayAll, and the clip is not
    // done until they have played too.
    stream.PlayAll();
    manager_.Update(0.02f);
    EXPECT_TRUE(clip->IsDone());
    const uint64_t pushed = static_cast<audio::OpenALStreamInterface*>(clip->GetSound())->GetPushedFrames();
    EXPECT_GE(pushed, 66150u);  // 1.5 s
    EXPECT_LE(pushed, 66150u + 2048u);
    EXPECT_NEAR(1.5f, clip->GetTime(), 0.06f);

    // A seek drops the queued sound and counts from the target.
    clip->Seek(1.0f);
    // Only the seek flushes; playing, pausing and resuming above have left the queue alone.
    EXPECT_EQ(1, stream.flushes);
    EXPECT_FLOAT_EQ(1.0f, clip->GetTime());
    ASSERT_TRUE(WaitFor([&] { return clip->HasDecodedAll(); }));
    const uint64_t rest = static_cast<audio::OpenALStreamInterface*>(clip->GetSound())->GetPushedFrames();
    // From 1.0 s to the end at 1.5 s there are 22050 frames. The count started again at the seek,
    // so the sound pushed earlier is not included.
    EXPECT_NEAR(22050.0, static_cast<double>(rest), 2048.0);

    // The stream goes with the clip, after its thread.
    std::shared_ptr<bool> alive = maker.lastAlive;
    manager_.DestroyClip(clip);
    // The test holds its own share of the flag, so it can be read after clip and stream are gone.
    EXPECT_FALSE(*alive);
    EXPECT_EQ(0u, manager_.GetClipCount());
}

TEST_F(PlayerTest, AClipWithSoundEndsAfterItsLastFrameAndItsSound)
{
    // Once the sound has played out the clock carries on by the frame time, so the last
    // frame is shown for its whole period and the clip ends.
    FakeMaker maker;
    ScopedMaker installed(&maker);
    audio::TheoraClip* clip = Create("mono.ogv");
    ASSERT_TRUE(clip);
    FakePushStream& stream = *maker.last;
    int frames = 0;
    // The turn limit ends the test if the clip never finishes, for instance when its clock stops
    // together with the sound.
    for (int i = 0; i < 400 && !clip->IsDone(); ++i) {
        WaitFor([&] { return clip->GetNextFrame() != nullptr || clip->HasDecodedAll(); });
        if (clip->GetNextFrame()) {
            clip->PopFrame();
            ++frames;
        }
        // The clock reads the played position plus the frame time, then a frame's worth plays.
        manager_.Update(0.04f);
        stream.PlayFor(882);
    }
    EXPECT_TRUE(clip->IsDone());
    EXPECT_EQ(25, frames);
}

TEST_F(PlayerTest, TheClockFollowsTheSoundPlayedOnALoopbackDevice)
{
    testsupport::TempDir data;
    // The data root must be set before Init, and the empty segment table written into it gives the
    // back end a valid file to read.
    vfs::VFS::GetInstance().SetDataRoot(data.Path());
    testsupport::WriteText(data.Path() + "/segments.lua", "AudioSegments = {}");
    auto backEnd = std::make_unique<audio::OpenALAudio>(audio::OpenALAudio::Options{true, false});
    backEnd->Init("", false);
    ASSERT_TRUE(backEnd->IsInitialised());
    // Initialising the back end registers it as the maker of push streams, so the clip created
    // below gets its sound stream from it.
    ASSERT_EQ(backEnd.get(), audio::GetPushStreamMaker());

    audio::TheoraClip* clip = Create("chime.oga");
    ASSERT_TRUE(clip);
    ASSERT_TRUE(clip->GetSound()->HasStream());
    // The decoder runs a second of sound ahead of the clock: enough for the renders below.
    auto* sound = static_cast<audio::OpenALStreamInterface*>(clip->GetSound());
    // The five renders use 5 * 4410 = 22050 frames, so 30000 queued ones keep the stream from
    // running dry, which would hold up the clock.
    ASSERT_TRUE(WaitFor([&] { return sound->GetPushedFrames() >= 30000; }));
    manager_.Update(0.0f);
    EXPECT_FLOAT_EQ(0.0f, clip->GetTime());

    // Render the mix into memory a tenth of a second at a time: the clock follows.
    std::vector<float> block(4410 * 2);
    for (int step = 1; step <= 5; ++step) {
        // A tenth of a second is rendered in pieces of at most 1024 frames, four full ones and one
        // of 314, with a pump before each. The offset is doubled because the block is interleaved
        // stereo.
        for (size_t at = 0; at < 4410; at += 1024) {
            backEnd->Mixer().Pump();
            backEnd->Mixer().Render(block.data() + at * 2, std::min<size_t>(1024, 4410 - at));
        }
        // With a frame time of 0 the clock shows the played position alone.
        manager_.Update(0.0f);
        EXPECT_NEAR(0.1 * step, clip->GetTime(), 0.01) << step;
    }
    // The clip goes first, because its stream was made by the back end that is destroyed next.
    manager_.DestroyClip(clip);
    backEnd.reset();
    EXPECT_EQ(nullptr, audio::GetPushStreamMaker());
    // The data root is global state and points into a temporary directory, so it must not stay set
    // for later tests.
    vfs::VFS::ResetForTests();
}

TEST(TheoraVideoManagerTest, KeepsTheWorkerCountAndNamesLibtheora)
{
    audio::TheoraVideoManager manager;
    EXPECT_EQ(1, manager.GetWorkerCount());
    manager.SetWorkerCount(3);
    EXPECT_EQ(3, manager.GetWorkerCount());
    manager.SetWorkerCount(0);
    // A count of 0 is raised to 1, since without a worker nothing would be decoded.
    EXPECT_EQ(1, manager.GetWorkerCount());
    EXPECT_NE(std::string::npos, manager.GetVersionText().find("libtheora"));

    testsupport::ScopedLogCapture log;
    // A missing file gives a null clip and a log line, so callers must check the result before
    // using it.
    EXPECT_EQ(nullptr, manager.CreateClip(ClipPath("no_such_clip.ogv")));
    EXPECT_TRUE(log.Contains("Unable to open video file"));
}
