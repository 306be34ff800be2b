// Feeds arbitrary bytes to the video player's Ogg reader: demuxing, the Theora and Vorbis
// headers, the duration scan and a bounded number of pictures and sound blocks. The reader may
// refuse or end early; it may not read outside the input, loop, or hand out an inconsistent frame.
#include <cstddef>
#include <cstdint>

#include "audio/ogg_av_reader.h"
#include "fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    audio::OggAVReader reader;
    if (!reader.Open(audio::MakeMemorySource(data, size), "fuzz.ogv")) return 0;
    const double duration = reader.ScanDuration();
    if (!(duration >= 0.0)) __builtin_trap();
    VideoFrame frame;
    audio::AudioBlock block;
    for (int i = 0; i < 16; ++i) {
        if (reader.ReadVideoFrame(frame)) {
            if (!frame.IsConsistent() || frame.time < 0.0) __builtin_trap();
        }
        if (reader.ReadAudio(block)) {
            if (block.samples <= 0 || !block.channels) __builtin_trap();
            reader.ConsumeAudio(block.samples);
        }
    }
    // Starting over reads the same headers again.
    if (!reader.Rewind()) __builtin_trap();
    reader.ReadVideoFrame(frame);
    return 0;
}
