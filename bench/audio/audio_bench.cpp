// The mixer's cost against the sound it makes, and the sample decoder's cost against bare
// libsndfile on the same bytes.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/al_mixer.h"
#include "audio/sound_decoder.h"

namespace {

// Measures mixing of looping voices and decoding of short encoded samples. Tone produces the PCM
// for both: the mixer benchmark loads it into buffers, while the decoder benchmark first passes it
// through Encode to get WAV or Ogg bytes. Encoding and bare decoding run libsndfile over a Memory
// object instead of a file, using the callbacks gathered in g_io. The set-up is done before the
// timed loops.
audio::Pcm Tone(double freq, double seconds, int channels)
{
    audio::Pcm pcm;
    pcm.rate = 44100;
    pcm.channels = channels;
    const size_t frames = static_cast<size_t>(seconds * 44100);
    for (size_t f = 0; f < frames; ++f) {
        // The peak of 8000 stays well inside the 16-bit range. The same value goes to each channel
        // in turn, so samples are interleaved: one second of stereo is 44100 frames but 88200
        // samples.
        const auto v = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * freq * static_cast<double>(f) / 44100.0));
        for (int c = 0; c < channels; ++c) pcm.samples.push_back(v);
    }
    return pcm;
}

// Stands in for a file: libsndfile passes its address back to each callback as the user pointer,
// and reads and writes share the one position.
struct Memory {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t Length(void* u) { return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes.size()); }
sf_count_t Seek(sf_count_t off, int whence, void* u)
{
    auto* m = static_cast<Memory*>(u);
    // A whence other than SEEK_SET and SEEK_CUR counts from the end, so an offset of -10 in 100
    // bytes gives position 90.
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : static_cast<sf_count_t>(m->bytes.size());
    m->pos = base + off;
    return m->pos;
}
sf_count_t Read(void* out, sf_count_t n, void* u)
{
    auto* m = static_cast<Memory*>(u);
    const sf_count_t left = static_cast<sf_count_t>(m->bytes.size()) - m->pos;
    // Clamped at both ends: with 100 bytes, position 90 and n = 32, 10 bytes are delivered; at or
    // past the end the answer is 0, which libsndfile takes as end of file.
    const sf_count_t got = std::max<sf_count_t>(0, std::min(n, left));
    std::memcpy(out, m->bytes.data() + m->pos, static_cast<size_t>(got));
    m->pos += got;
    return got;
}
sf_count_t Write(const void* in, sf_count_t n, void* u)
{
    auto* m = static_cast<Memory*>(u);
    // Grows only when the write runs past the end, so libsndfile can seek back and rewrite a
    // header without changing the length.
    if (static_cast<size_t>(m->pos + n) > m->bytes.size()) m->bytes.resize(static_cast<size_t>(m->pos + n));
    std::memcpy(m->bytes.data() + m->pos, in, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t Tell(void* u) { return static_cast<Memory*>(u)->pos; }
// The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO g_io = {Length, Seek, Read, Write, Tell};

std::vector<uint8_t> Encode(const audio::Pcm& pcm, int format)
{
    Memory m;
    SF_INFO info{};
    info.samplerate = pcm.rate;
    info.channels = pcm.channels;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&g_io, SFM_WRITE, &info, &m);
    sf_writef_short(f, pcm.samples.data(), static_cast<sf_count_t>(pcm.Frames()));
    // Closing completes the header and writes out what the encoder still holds, so the bytes may
    // be taken only after it.
    sf_close(f);
    return m.bytes;
}

// Bare libsndfile: open over the bytes and read every frame.
size_t DecodeBare(const std::vector<uint8_t>& bytes, std::vector<int16_t>& out)
{
    Memory m;
    m.bytes = bytes;
    // For reading, the structure must start zeroed; libsndfile fills in the frame and channel
    // counts that size the output below.
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&g_io, SFM_READ, &info, &m);
    if (!f) return 0;
    out.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_short(f, out.data(), info.frames);
    sf_close(f);
    return static_cast<size_t>(got);
}

// 32 looping voices mixed into the loopback device; "render/audio" is the render time over
// the audio time it produced (below 1: faster than real time).
void BM_Mix32Voices(benchmark::State& state)
{
    audio::AlMixer mixer;
    if (!mixer.Open({true, false})) {
        state.SkipWithError("no loopback device");
        return;
    }
    std::vector<uint32_t> buffers;
    // Eight one-second tones from 220 to 605 Hz; i & 1 makes the odd ones stereo, so mono and
    // stereo sources are mixed together.
    for (int i = 0; i < 8; ++i) buffers.push_back(mixer.CreateBuffer(Tone(220.0 + 55.0 * i, 1.0, 1 + (i & 1)), true));
    for (int v = 0; v < 32; ++v) {
        const uint32_t ch = mixer.GetBufferChannel(buffers[static_cast<size_t>(v) % buffers.size()]);
        // 32 voices at 0.03 add up to a gain of 0.96, which keeps the sum below full scale.
        mixer.SetGain(ch, 0.03f);
        mixer.SetRate(ch, 44100 + 300 * v);  // resampled, as pitched effects are
        mixer.Play(ch, true);
    }
    constexpr size_t kFrames = 1024;
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        mixer.Pump();
        mixer.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * kFrames / audio::AlMixer::kOutputRate;
    // kIsRate divides the audio seconds by the elapsed time and kInvert turns the result over. Ten
    // seconds of audio rendered in half a second gives 20, reported as 0.05.
    state.counters["render/audio"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix32Voices);

// One second of stereo, decoded by the back end's decoder and by bare libsndfile; the ratio
// is the back end's time over the bare time.
void BM_DecodeAgainstBare(benchmark::State& state)
{
    const int format = state.range(0) == 0 ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    const std::vector<uint8_t> bytes = Encode(Tone(440.0, 1.0, 2), format);
    double ours = 0.0, bare = 0.0;
    std::vector<int16_t> scratch;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Declared inside the timed span, so the decoder allocates its output afresh each time,
        // whereas scratch keeps its capacity between calls.
        audio::Pcm pcm;
        std::string error;
        benchmark::DoNotOptimize(audio::DecodeSample(bytes.data(), bytes.size(), pcm, error));
        // One clock reading ends the first span and starts the second, leaving no gap between
        // them.
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeBare(bytes, scratch));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    state.SetLabel(state.range(0) == 0 ? "wav" : "ogg");
    state.counters["ours/bare"] = bare > 0.0 ? ours / bare : 0.0;
}
BENCHMARK(BM_DecodeAgainstBare)->Arg(0)->Arg(1);

}  // namespace
