// Decoding the 640 x 360 benchmark clip: bare libtheora (th_decode_packetin and
// th_decode_ycbcr_out over libogg) against our player's reader with the frame converted on the
// card by GLTheora (offscreen driver). Both report frames per second; the ratio is printed at
// the end.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/ogg_av_reader.h"
#include "core/log.h"
#include "graphics/gl/gl_video_texture.h"

namespace {

// Compares two ways of decoding one Theora clip held in memory. The clip is read once and shared,
// so disk access stays out of both timings. One benchmark walks the Ogg pages and packets itself
// and decodes with libtheora; the other opens the player's reader on the same bytes and submits
// each frame to a GL video object. Each leaves its frame rate in g_rates, whose destructor prints
// the comparison when the program ends.
const std::vector<uint8_t>& ClipBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        // A file that cannot be opened yields an empty vector, which both benchmarks check before
        // they start.
        std::ifstream in(ZEL_BENCH_CLIP, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Holds the last rate of each side. The library may call a benchmark function several times while
// it settles the iteration count, and each call overwrites the earlier figure. If a filter leaves
// one side out, its rate stays 0 and nothing is printed.
struct Rates {
    double bare = 0.0;
    double player = 0.0;
    ~Rates()
    {
        if (bare > 0.0 && player > 0.0) {
            std::printf("video decode: player with upload %.1f fps, bare libtheora %.1f fps, ratio %.3f\n", player, bare,
                        player / bare);
        }
    }
} g_rates;

// Every frame of the clip through libtheora alone; answers the frame count.
int DecodeBare(const std::vector<uint8_t>& bytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole clip goes into the sync buffer at once, so the page loop never has to refill it
    // and ends when no further complete page comes out.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_stream_state stream;
    bool haveStream = false;
    int headers = 0, frames = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!haveStream) {
            // The first page's serial number selects the stream to decode, and pages of other
            // streams are skipped. The clip therefore has to begin with its Theora stream.
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        if (ogg_page_serialno(&page) != stream.serialno) continue;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            // Theora puts three header packets ahead of the pictures. The decoder can be allocated
            // only once all three have been parsed, because it needs both info and setup.
            if (headers < 3) {
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0) ++headers;
                if (headers == 3) decoder = th_decode_alloc(&info, setup);
                continue;
            }
            ogg_int64_t granule = 0;
            // Zero is a decoded frame and a positive result is a repeat of the previous one; both
            // count as frames, while negative results are errors.
            if (decoder && th_decode_packetin(decoder, &packet, &granule) >= 0) {
                th_ycbcr_buffer out;
                // This fills in pointers to the decoder's own planes without copying pixels, so
                // they must not be used after th_decode_free.
                th_decode_ycbcr_out(decoder, out);
                benchmark::DoNotOptimize(out[0].data[0]);
                ++frames;
            }
        }
    }
    if (decoder) th_decode_free(decoder);
    if (setup) th_setup_free(setup);
    if (haveStream) ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    return frames;
}

void BM_BareLibtheoraDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = ClipBytes();
    if (bytes.empty()) {
        state.SkipWithError("no benchmark clip");
        return;
    }
    int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frames += DecodeBare(bytes);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // The rate is worked out here as well because the counter above is resolved later by the
    // library, out of reach of g_rates.
    if (seconds > 0.0) g_rates.bare = static_cast<double>(frames) / seconds;
}
BENCHMARK(BM_BareLibtheoraDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayerDecodeAndUpload(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = ClipBytes();
    // The final 0 keeps a driver already chosen in the environment. It has to be set before
    // SDL_Init reads it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    util::Logger::GetInstance().SetLevelFlags(util::Logger::MSG_COMMENT, util::Logger::kOff);
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        // Context attributes take effect only if they are set before the window and context are
        // created.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }
    if (bytes.empty() || !context) {
        state.SkipWithError(bytes.empty() ? "no benchmark clip" : "no GL 3.3 context");
    } else {
        int64_t frames = 0;
        // Lives inside this branch so that it is destroyed while the GL context still exists.
        GLTheora stream;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // A new reader per iteration starts the clip from its beginning, so opening it is part
            // of the time.
            audio::OggAVReader reader;
            if (!reader.Open(audio::MakeMemorySource(bytes.data(), bytes.size()), "bench_640.ogv")) {
                state.SkipWithError("the clip did not open");
                break;
            }
            for (;;) {
                // Ownership passes to SubmitFrame, so each picture needs a new object.
                auto frame = std::make_unique<VideoFrame>();
                if (!reader.ReadVideoFrame(*frame)) break;
                stream.SubmitFrame(std::move(frame));
                ++frames;
            }
            // GL may queue commands; waiting here brings the card's outstanding work into the
            // measured time.
            glFinish();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
        if (seconds > 0.0) g_rates.player = static_cast<double>(frames) / seconds;
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_PlayerDecodeAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
