// A four-channel tracker module ("M.K.", 31 samples) written byte by byte. Used by soundgen for
// the demo module and by the tests for small modules of their own.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

// WriteMod stores lengths in 16-bit words, so an odd last byte of data is dropped.
struct ModSample {
    std::string name;
    std::vector<int8_t> data;  // even length; at most 131070 bytes
    int volume = 64;           // 0..64
    bool loop = false;         // loops the whole sample
};

// A cell of all zeros is an empty row: the note already playing on that channel goes on.
struct ModCell {
    int sample = 0;  // 1-based, 0: none
    int period = 0;  // Amiga period, 0: none
    int effect = 0;
    int param = 0;
};

using ModPattern = std::array<std::array<ModCell, 4>, 64>;

// Amiga period of a note: octave 1..3, semitone 0..11 (C = 0).
inline int ModPeriod(int octave, int semitone)
{
    // Each octave up halves the period, rounding down: C is 856, 428, 214, and the top B is 453 >>
    // 2 = 113.
    static const int kOctave1[12] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453};
    octave = std::clamp(octave, 1, 3);
    semitone = std::clamp(semitone, 0, 11);
    return kOctave1[semitone] >> (octave - 1);
}

// The header takes 1084 bytes: title, 31 sample headers of 30 bytes, order table and tag. The
// patterns follow at 1024 bytes each, then the sample data. A reader takes the pattern count from
// the highest order entry, so order must name the last pattern or the sample data is looked for in
// the wrong place.
inline std::vector<uint8_t> WriteMod(const std::string& title, const std::vector<ModSample>& samples,
                                     const std::vector<ModPattern>& patterns, const std::vector<int>& order)
{
    std::vector<uint8_t> out;
    auto text = [&](const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) out.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    };
    // Module words are big-endian.
    auto word = [&](size_t v) {
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        out.push_back(static_cast<uint8_t>(v & 0xFF));
    };
    text(title, 20);
    for (size_t i = 0; i < 31; ++i) {
        const ModSample* s = i < samples.size() ? &samples[i] : nullptr;
        text(s ? s->name : std::string(), 22);
        // The length field has 16 bits, hence the cap. The data loop at the end must use the same
        // cap, or the samples after a cut one would be read from the wrong offset.
        const size_t words = s ? std::min<size_t>(s->data.size() / 2, 0xFFFF) : 0;
        word(words);
        out.push_back(0);                                                       // finetune
        out.push_back(static_cast<uint8_t>(s ? std::clamp(s->volume, 0, 64) : 0));
        word(0);                                                                // loop start
        // A loop length of one word means no loop.
        word(s && s->loop ? words : 1);                                         // loop length
    }
    out.push_back(static_cast<uint8_t>(std::clamp<size_t>(order.size(), 1, 128)));
    out.push_back(127);
    for (size_t i = 0; i < 128; ++i) out.push_back(static_cast<uint8_t>(i < order.size() ? order[i] : 0));
    text("M.K.", 4);
    for (const ModPattern& p : patterns) {
        for (const auto& row : p) {
            for (const ModCell& c : row) {
                // The sample number is split over two bytes around the period. Sample 1 with
                // period 428 (0x1AC) and no effect gives 01 AC 10 00.
                out.push_back(static_cast<uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F)));
                out.push_back(static_cast<uint8_t>(c.period & 0xFF));
                out.push_back(static_cast<uint8_t>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
                out.push_back(static_cast<uint8_t>(c.param & 0xFF));
            }
        }
    }
    for (const ModSample& s : samples) {
        const size_t bytes = std::min<size_t>(s.data.size() / 2, 0xFFFF) * 2;
        for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(s.data[i]));
    }
    return out;
}

}  // namespace soundgen
