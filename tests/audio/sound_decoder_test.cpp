/*
 * These tests build sound files in memory, decode them and compare the result with the source.
 * DecodeSample turns a whole file into 16-bit PCM of one or two channels, while MakeStreamDecoder
 * gives a stream that is read piece by piece and may loop. A refused input must give a false or
 * empty result together with an error text, and a refused sample must also leave the output
 * without samples. Expected values are computed from the generated tone, ramp or module, so
 * changing a generator's length or rate changes the numbers below.
 */
#include "audio/sound_decoder.h"

#include <gtest/gtest.h>

#include "../../tools/soundgen/mod_writer.h"
#include "audio_test_util.h"
#include "support/allocation_limit.h"

namespace {

using audio::Pcm;

TEST(SoundDecoderTest, DecodesEveryFileKindToPcm)
{
    struct Case {
        const char* name;
        int format;
        int channels;
        // False for lossy Vorbis, where rate, channels and frame count must match but the sample
        // values may differ.
        bool exact;
    };
    const Case cases[] = {
        {"wav mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, true},
        {"wav stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true},
        {"wav float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, true},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, true},
        {"ogg vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pcm tone = audiotest::Tone(440.0, 0.25, 0.5, c.channels, 22050);
        const std::vector<uint8_t> bytes = audiotest::Encode(tone, c.format);
        ASSERT_FALSE(bytes.empty());
        Pcm out;
        std::string error;
        ASSERT_TRUE(audio::DecodeSample(bytes.data(), bytes.size(), out, error)) << error;
        EXPECT_EQ(out.rate, 22050);
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.Frames(), tone.Frames());
        if (c.exact) {
            // One step of tolerance leaves room for rounding on the way between float and 16-bit
            // samples.
            for (size_t i = 0; i < out.samples.size(); ++i) ASSERT_NEAR(out.samples[i], tone.samples[i], 1) << i;
        }
    }
}

TEST(SoundDecoderTest, MoreThanTwoChannelsKeepTheFirstTwo)
{
    Pcm four;
    four.rate = 8000;
    four.channels = 4;
    for (int f = 0; f < 100; ++f) {
        // Frame f holds 100+f, -200+f, 300+f and -400+f, so a sample's value tells both its
        // channel and its frame.
        for (int16_t c : {int16_t(100), int16_t(-200), int16_t(300), int16_t(-400)}) four.samples.push_back(static_cast<int16_t>(c + f));
    }
    const std::vector<uint8_t> bytes = audiotest::Encode(four);
    Pcm out;
    std::string error;
    ASSERT_TRUE(audio::DecodeSample(bytes.data(), bytes.size(), out, error)) << error;
    ASSERT_EQ(out.channels, 2);
    ASSERT_EQ(out.Frames(), 100u);
    EXPECT_EQ(out.samples[0], 100);
    EXPECT_EQ(out.samples[1], -200);
    // Stereo sample 198 is the left side of frame 99: 100 + 99 = 199. The right side is -200 + 99
    // = -101.
    EXPECT_EQ(out.samples[198], 199);
    EXPECT_EQ(out.samples[199], -101);
}

TEST(SoundDecoderTest, BrokenBytesAreRefused)
{
    const std::vector<uint8_t> wav = audiotest::Encode(audiotest::Tone(440.0, 0.1, 0.5, 1));
    // A well-formed file with no frames: its header is fine, yet a sample without sound is refused
    // like a damaged one.
    const std::vector<uint8_t> silentWav = audiotest::Encode(Pcm{{}, 44100, 1});
    const std::string garbage = "this is not a sound file at all, only words";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"garbage", std::vector<uint8_t>(garbage.begin(), garbage.end())},
        {"header cut short", std::vector<uint8_t>(wav.begin(), wav.begin() + 20)},
        {"no frames", silentWav},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pcm out;
        std::string error;
        EXPECT_FALSE(audio::DecodeSample(c.bytes.data(), c.bytes.size(), out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(out.samples.empty());
    }
}

TEST(SoundDecoderTest, HeaderClaimingMoreThanThereIsDecodesWhatIsThere)
{
    std::vector<uint8_t> wav = audiotest::Encode(audiotest::Tone(440.0, 0.1, 0.5, 1));
    // Cut the data in half: the header still claims 4410 frames. The copy keeps the decoder
    // from finding bytes past the end by luck.
    const size_t keep = 44 + 4410;
    std::vector<uint8_t> cut(wav.begin(), wav.begin() + static_cast<ptrdiff_t>(keep));
    Pcm out;
    std::string error;
    ASSERT_TRUE(audio::DecodeSample(cut.data(), cut.size(), out, error)) << error;
    // After the 44-byte header 4410 bytes remain, and at two bytes per mono frame that makes 2205
    // frames.
    EXPECT_EQ(out.Frames(), 2205u);
}

TEST(SoundDecoderTest, SamplesPastTheByteLimitAreRefused)
{
    // 40000 stereo frames, longer than one decoding block, are 160000 bytes of PCM.
    const std::vector<uint8_t> wav = audiotest::Encode(audiotest::Tone(440.0, 40000.0 / 44100.0, 0.5, 2));
    const size_t bytes = 40000u * 2u * sizeof(int16_t);
    // The limit is inclusive: exactly 160000 bytes pass, and one stereo frame less, 159996, is
    // refused. The 4-byte limit leaves room for a single frame.
    const struct {
        size_t limit;
        bool ok;
    } cases[] = {{bytes, true}, {bytes - 4, false}, {bytes + 4, true}, {4, false}};
    for (const auto& c : cases) {
        Pcm out;
        std::string error;
        EXPECT_EQ(audio::DecodeSample(wav.data(), wav.size(), out, error, c.limit), c.ok) << c.limit << " " << error;
        if (c.ok) {
            EXPECT_EQ(out.Frames(), 40000u) << c.limit;
        } else {
            // The refusal may come after some blocks have been decoded, so this checks that no
            // partial sample is left behind.
            EXPECT_TRUE(out.samples.empty()) << c.limit;
            EXPECT_NE(error.find("too long for a sample"), std::string::npos) << error;
        }
    }
}

TEST(SoundDecoderTest, RunningOutOfMemoryRefusesTheSample)
{
    const std::vector<uint8_t> wav = audiotest::Encode(audiotest::Tone(440.0, 0.5, 0.5, 2));
    Pcm out;
    std::string error;
    {
        // Half a second of stereo is 22050 frames or 88200 bytes of PCM, more than the 65536
        // allowed. The limit ends with this block, so the checks below can allocate again.
        testsupport::ScopedAllocationLimit limit(64 * 1024);
        EXPECT_FALSE(audio::DecodeSample(wav.data(), wav.size(), out, error));
    }
    EXPECT_EQ(error, "out of memory");
    EXPECT_TRUE(out.samples.empty());
}

TEST(SoundDecoderTest, LoopingStreamWrapsAndSeeks)
{
    Pcm ramp;
    ramp.rate = 8000;
    ramp.channels = 1;
    for (int i = 0; i < 1000; ++i) ramp.samples.push_back(static_cast<int16_t>(i));
    std::string error;
    // The upper-case extension checks that the choice of decoder ignores case.
    auto stream = audio::MakeStreamDecoder("Ramp.WAV", audiotest::Encode(ramp), true, error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->LengthFrames(), 1000u);
    std::vector<int16_t> out(1500);
    // One read crosses the end: 1000 frames to the end of the ramp, then 500 from its start. Tell
    // answers the position within the file, 500, rather than the total read.
    ASSERT_EQ(stream->Read(out.data(), 1500), 1500u);
    EXPECT_EQ(out[999], 999);
    EXPECT_EQ(out[1000], 0);
    EXPECT_EQ(out[1499], 499);
    EXPECT_EQ(stream->Tell(), 500u);
    ASSERT_TRUE(stream->Seek(900));
    ASSERT_EQ(stream->Read(out.data(), 1), 1u);
    EXPECT_EQ(out[0], 900);

    auto once = audio::MakeStreamDecoder("ramp.wav", audiotest::Encode(ramp), false, error);
    ASSERT_TRUE(once);
    // Without looping the read is cut short at the end, and the next one answers 0, which is how a
    // caller learns that the stream is over.
    EXPECT_EQ(once->Read(out.data(), 1500), 1000u);
    EXPECT_EQ(once->Read(out.data(), 1500), 0u);
}

// Builds a tracker module of one pattern: a looped square wave played on the first channel at row
// 0 and on the second at row 32. The looped sample keeps sounding until the pattern ends, so the
// module is not silent between the notes.
std::vector<uint8_t> SmallModule()
{
    soundgen::ModSample square;
    square.name = "square";
    for (int i = 0; i < 64; ++i) square.data.push_back(static_cast<int8_t>(i < 32 ? 100 : -100));
    square.loop = true;
    soundgen::ModPattern pattern{};
    pattern[0][0] = {1, soundgen::ModPeriod(2, 0), 0, 0};
    pattern[32][1] = {1, soundgen::ModPeriod(2, 7), 0, 0};
    return soundgen::WriteMod("test", {square}, {pattern}, {0});
}

TEST(SoundDecoderTest, TrackerModulePlaysAndLoops)
{
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        std::string error;
        auto module = audio::MakeStreamDecoder("song.mod", SmallModule(), loop, error);
        ASSERT_TRUE(module) << error;
        EXPECT_EQ(module->Rate(), 44100);
        EXPECT_EQ(module->Channels(), 2);
        // 64 rows at speed 6, tempo 125: 7.68 s.
        EXPECT_NEAR(static_cast<double>(module->LengthFrames()) / 44100.0, 7.68, 0.05);
        // Room for one second: 44100 frames of two channels.
        std::vector<int16_t> out(44100 * 2);
        ASSERT_EQ(module->Read(out.data(), 44100), 44100u);
        int16_t peak = 0;
        for (int16_t s : out) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        // Guards against a module that has the right length but renders silence.
        EXPECT_GT(peak, 1000);
        size_t total = 44100;
        // A looping module never answers 0, so the ten-second cap ends its loop; the one that
        // plays once must stop by itself before that.
        while (total < 44100 * 10) {
            const size_t got = module->Read(out.data(), 44100);
            if (got == 0) break;
            total += got;
        }
        if (loop) {
            EXPECT_EQ(total, 44100u * 10);
        } else {
            // The module's length, plus the short tail of its last notes.
            EXPECT_GE(static_cast<double>(total) / 44100.0, 7.68);
            EXPECT_LT(static_cast<double>(total) / 44100.0, 7.9);
        }
    }
}

TEST(SoundDecoderTest, StreamsRefuseWhatDoesNotDecode)
{
    const std::string text = "plain words, no module here";
    // The names cover sampled formats, tracker formats and no extension, so each route to a
    // decoder has to refuse the text.
    for (const char* name : {"a.ogg", "a.wav", "a.xm", "a.mod", "noextension"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(audio::MakeStreamDecoder(name, std::vector<uint8_t>(text.begin(), text.end()), false, error));
        EXPECT_FALSE(error.empty());
        // Cleared so that the message of the first refusal cannot pass for that of the second.
        error.clear();
        EXPECT_FALSE(audio::MakeStreamDecoder(name, {}, false, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(audio::IsSampledFormat("x/Y.OGG"));
    EXPECT_TRUE(audio::IsSampledFormat("a.mp3"));
    EXPECT_FALSE(audio::IsSampledFormat("a.mod"));
    // A dot in a directory name does not count; only the file's own extension decides.
    EXPECT_FALSE(audio::IsSampledFormat("dir.wav/file"));
}

}  // namespace
