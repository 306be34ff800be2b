// The demo sounds that soundgen writes into data/ decode, and have the shapes the demo relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "audio/sound_decoder.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> ReadData(const std::string& name)
{
    std::ifstream in(testsupport::SourceDir() + "/data/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DemoSoundsTest, EverySampleAndTrackDecodes)
{
    const char* names[] = {
        "sounds/button_press.wav", "sounds/button_over.wav", "sounds/textbox_new_text.wav", "sounds/pop_1.wav",
        "sounds/pop_2.ogg",        "sounds/pop_3.wav",       "sounds/chime_low.wav",        "sounds/chime_mid.wav",
        "sounds/chime_high.wav",   "sounds/tick_1.wav",      "sounds/tick_2.wav",           "sounds/hum_loop.ogg",
        "english/greeting.ogg", "german/greeting.ogg", "music/main_theme.ogg", "music/second_theme.ogg",
        "music/sting_win.ogg",     "vo/hello.ogg",           "sounds/sound_test.wav",       "sounds/vo_test.wav",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadData(name);
        ASSERT_FALSE(bytes.empty());
        audio::Pcm pcm;
        std::string error;
        ASSERT_TRUE(audio::DecodeSample(bytes.data(), bytes.size(), pcm, error)) << error;
        int peak = 0;
        for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 3000);
    }
    std::string error;
    auto module = audio::MakeStreamDecoder("music/demo.mod", ReadData("music/demo.mod"), false, error);
    ASSERT_TRUE(module) << error;
    EXPECT_GT(module->LengthFrames(), 44100u * 5);
}

TEST(DemoSoundsTest, TheVoiceLineRisesAndFalls)
{
    const std::vector<uint8_t> bytes = ReadData("vo/hello.ogg");
    audio::Pcm pcm;
    std::string error;
    ASSERT_TRUE(audio::DecodeSample(bytes.data(), bytes.size(), pcm, error)) << error;
    // Peaks over 20 ms windows: the line has loud and near-silent stretches, more than once.
    const size_t window = static_cast<size_t>(pcm.rate / 50);
    int rises = 0;
    bool loud = false;
    for (size_t at = 0; at + window <= pcm.Frames(); at += window) {
        int peak = 0;
        for (size_t f = at; f < at + window; ++f) peak = std::max(peak, std::abs(static_cast<int>(pcm.samples[f * static_cast<size_t>(pcm.channels)])));
        if (!loud && peak > 8000) {
            loud = true;
            ++rises;
        } else if (loud && peak < 2000) {
            loud = false;
        }
    }
    EXPECT_GE(rises, 3);
}

// The looped tracks run from their last frame into their first as from any frame into the
// next: no step at the seam larger than the steps around it, and the looping stream carries
// straight on into the first frames, with no gap and no block played twice.
TEST(DemoSoundsTest, TheMusicLoopsWithoutASeam)
{
    struct Track {
        const char* name;
        double seconds;
    };
    for (const Track& track : {Track{"music/main_theme.ogg", 10.6}, Track{"music/second_theme.ogg", 6.85}}) {
        SCOPED_TRACE(track.name);
        const std::vector<uint8_t> bytes = ReadData(track.name);
        audio::Pcm pcm;
        std::string error;
        ASSERT_TRUE(audio::DecodeSample(bytes.data(), bytes.size(), pcm, error)) << error;
        const size_t frames = pcm.Frames();
        const auto channels = static_cast<size_t>(pcm.channels);
        // The whole tune and its last release, no padding.
        EXPECT_NEAR(static_cast<double>(frames), track.seconds * pcm.rate, 1.0);
        auto at = [&](size_t frame, size_t channel) {
            return static_cast<int>(pcm.samples[(frame % frames) * channels + channel]);
        };

        constexpr size_t kAround = 2048;
        for (size_t c = 0; c < channels; ++c) {
            int steps = 0;
            for (size_t f = frames - kAround; f < frames + kAround; ++f) {
                if (f != frames - 1) steps = std::max(steps, std::abs(at(f + 1, c) - at(f, c)));
            }
            EXPECT_LE(std::abs(at(0, c) - at(frames - 1, c)), steps) << "channel " << c;
        }

        auto stream = audio::MakeStreamDecoder(track.name, bytes, true, error);
        ASSERT_TRUE(stream) << error;
        ASSERT_EQ(stream->Channels(), pcm.channels);
        // Blocks of an odd size, so one of them straddles the seam.
        constexpr size_t kBlock = 4093;
        std::vector<int16_t> block(kBlock * channels);
        size_t read = 0, mismatches = 0;
        while (read < frames + kAround) {
            ASSERT_EQ(stream->Read(block.data(), kBlock), kBlock) << "short read at frame " << read;
            for (size_t f = 0; f < kBlock; ++f) {
                for (size_t c = 0; c < channels; ++c) mismatches += block[f * channels + c] != at(read + f, c);
            }
            read += kBlock;
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

}  // namespace
