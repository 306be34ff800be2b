// Feeds arbitrary bytes to the sample decoder and to both stream decoders (libsndfile and
// libopenmpt), as a data file would reach them. A decoder may refuse; it may not read outside
// the bytes, loop for ever, or hand out PCM whose shape does not match what it reports.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_decoder.h"

namespace {

void CheckStream(const char* name, const uint8_t* data, size_t size, bool loop)
{
    std::string error;
    std::unique_ptr<audio::StreamDecoder> stream =
        audio::MakeStreamDecoder(name, std::vector<uint8_t>(data, data + size), loop, error);
    if (!stream) {
        if (error.empty()) __builtin_trap();
        return;
    }
    if (stream->Channels() < 1 || stream->Channels() > 2 || stream->Rate() < 1 || stream->Rate() > audio::kMaxDecodedRate) {
        __builtin_trap();
    }
    // A bounded amount of sound: enough to walk the data, not a whole song.
    constexpr size_t kBlock = 2048;
    std::vector<int16_t> pcm(kBlock * 2);
    for (int i = 0; i < 4; ++i) {
        const size_t got = stream->Read(pcm.data(), kBlock);
        if (got > kBlock) __builtin_trap();
        if (got == 0) break;
    }
    const uint64_t length = stream->LengthFrames();
    stream->Seek(length / 2);
    if (stream->Read(pcm.data(), kBlock) > kBlock) __builtin_trap();
    stream->Seek(0);
    (void)stream->Tell();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    audio::Pcm pcm;
    std::string error;
    if (audio::DecodeSample(data, size, pcm, error)) {
        if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate < 1 || pcm.rate > audio::kMaxDecodedRate ||
            pcm.Frames() == 0 || pcm.samples.size() != pcm.Frames() * static_cast<size_t>(pcm.channels) ||
            pcm.Frames() > audio::kMaxSampleFrames) {
            __builtin_trap();
        }
    } else if (!pcm.samples.empty() || error.empty()) {
        __builtin_trap();
    }
    const bool loop = (size & 1) != 0;
    CheckStream("fuzz.ogg", data, size, loop);
    CheckStream("fuzz.mod", data, size, loop);
    return 0;
}
