// Helpers of the audio tests: synthetic PCM, encoding it to file bytes in memory, and a
// loopback mixer that renders into memory with the pump stepped by hand.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/al_mixer.h"
#include "audio/sound_decoder.h"

namespace audiotest {

constexpr double kPi = 3.14159265358979323846;

// A sine of freq Hz; every channel carries the same wave unless silentRight.
inline audio::Pcm Tone(double freq, double seconds, double amplitude = 0.5, int channels = 2, int rate = 44100)
{
    audio::Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    const size_t frames = static_cast<size_t>(seconds * rate);
    pcm.samples.resize(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f) {
        const double v = amplitude * std::sin(2.0 * kPi * freq * static_cast<double>(f) / rate);
        for (int c = 0; c < channels; ++c) pcm.samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    return pcm;
}

// A constant level (a DC value): gains read straight off the output.
inline audio::Pcm Level(double value, double seconds, int channels = 2, int rate = 44100)
{
    audio::Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples.assign(static_cast<size_t>(seconds * rate) * static_cast<size_t>(channels),
                       static_cast<int16_t>(std::lround(value * 32767.0)));
    return pcm;
}

struct MemoryFile {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

inline SF_VIRTUAL_IO& WriterIo()
{
    static SF_VIRTUAL_IO io = {
        [](void* u) -> sf_count_t { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes.size()); },
        [](sf_count_t off, int whence, void* u) -> sf_count_t {
            auto* m = static_cast<MemoryFile*>(u);
            const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size());
            m->pos = base + off;
            return m->pos;
        },
        [](void* out, sf_count_t n, void* u) -> sf_count_t {
            auto* m = static_cast<MemoryFile*>(u);
            const sf_count_t left = static_cast<sf_count_t>(m->bytes.size()) - m->pos;
            const sf_count_t got = n < left ? n : left;
            if (got <= 0) return 0;
            std::memcpy(out, m->bytes.data() + m->pos, static_cast<size_t>(got));
            m->pos += got;
            return got;
        },
        [](const void* in, sf_count_t n, void* u) -> sf_count_t {
            auto* m = static_cast<MemoryFile*>(u);
            if (static_cast<size_t>(m->pos + n) > m->bytes.size()) m->bytes.resize(static_cast<size_t>(m->pos + n));
            std::memcpy(m->bytes.data() + m->pos, in, static_cast<size_t>(n));
            m->pos += n;
            return n;
        },
        [](void* u) -> sf_count_t { return static_cast<MemoryFile*>(u)->pos; },
    };
    return io;
}

// The PCM as file bytes: SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS, ...
inline std::vector<uint8_t> Encode(const audio::Pcm& pcm, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    MemoryFile file;
    SF_INFO info{};
    info.samplerate = pcm.rate;
    info.channels = pcm.channels;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&WriterIo(), SFM_WRITE, &info, &file);
    if (!sf) return {};
    sf_writef_short(sf, pcm.samples.data(), static_cast<sf_count_t>(pcm.Frames()));
    sf_close(sf);
    return file.bytes;
}

// Stereo float frames.
using Frames = std::vector<float>;

// A loopback mixer whose pump the test steps: renders in blocks with a pump before each.
class Loopback {
public:
    Loopback()
    {
        audio::AlMixer::Options options;
        options.loopback = true;
        options.pumpThread = false;
        ok = mixer.Open(options);
    }
    Frames Render(double seconds) { return RenderFrames(static_cast<size_t>(seconds * 44100.0 + 0.5)); }
    Frames RenderFrames(size_t frames)
    {
        Frames out(frames * 2);
        for (size_t at = 0; at < frames; at += kBlock) {
            mixer.Pump();
            const size_t n = std::min(kBlock, frames - at);
            mixer.Render(out.data() + at * 2, n);
        }
        mixer.Pump();
        return out;
    }

    static constexpr size_t kBlock = 1024;
    audio::AlMixer mixer;
    bool ok = false;
};

// Peak of one output channel (0 left, 1 right) over frames [from, to).
inline float PeakOf(const Frames& f, size_t from, size_t to, int channel = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < to && i * 2 + 1 < f.size(); ++i) peak = std::max(peak, std::fabs(f[i * 2 + static_cast<size_t>(channel)]));
    return peak;
}

// Mean of one output channel over frames [from, to).
inline float MeanOf(const Frames& f, size_t from, size_t to, int channel = 0)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from; i < to && i * 2 + 1 < f.size(); ++i, ++n) sum += f[i * 2 + static_cast<size_t>(channel)];
    return n ? static_cast<float>(sum / static_cast<double>(n)) : 0.0f;
}

// Rising zero crossings of the left channel over frames [from, to).
inline int RisingCrossings(const Frames& f, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to && i * 2 < f.size(); ++i) {
        if (f[(i - 1) * 2] < 0.0f && f[i * 2] >= 0.0f) ++n;
    }
    return n;
}

}  // namespace audiotest
