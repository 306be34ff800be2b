// Decoders over bytes held in memory: whole samples to 16-bit PCM (libsndfile), and streams
// decoded a block at a time (libsndfile for wav, ogg and mp3, libopenmpt for tracker music).
// A decoder reads only within the bytes it was given; broken input is refused, never trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

// Interleaved 16-bit PCM, one or two channels.
struct Pcm {
    std::vector<int16_t> samples;
    int rate = 0;
    int channels = 0;

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Limits on what a decoded sound may claim: more channels are folded to two, and a sample
// longer than this many frames is refused (a header can claim anything).
constexpr int kMaxDecodedRate = 384000;
constexpr size_t kMaxSampleFrames = size_t{1} << 26;
// A sample held whole in memory decodes to at most this many bytes of PCM (about three minutes
// of 44.1 kHz stereo); a longer sound is refused as a sample and must be streamed.
constexpr size_t kMaxSampleBytes = size_t{32} << 20;

// Decodes a whole file (wav, ogg, flac, mp3 by content) to at most maxBytes of PCM. False with
// a reason on failure, also when memory runs out; tooLong (when given) tells a sound refused
// only for its length, which can still play as a stream.
bool DecodeSample(const uint8_t* data, size_t size, Pcm& out, std::string& error,
                  size_t maxBytes = kMaxSampleBytes, bool* tooLong = nullptr);

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // Total frames, 0 when unknown.
    virtual uint64_t LengthFrames() const = 0;
    // The frame the next Read starts at.
    virtual uint64_t Tell() const = 0;
    virtual bool Seek(uint64_t frame) = 0;
    // Up to frames interleaved frames; 0 at the end (a looping decoder wraps instead).
    virtual size_t Read(int16_t* out, size_t frames) = 0;
};

// The decoder for a file name's extension: "wav", "ogg", "mp3" (and "flac") through libsndfile,
// any other through libopenmpt (looping there repeats the module for ever). The bytes are
// taken over. Null with a reason when the bytes do not decode.
std::unique_ptr<StreamDecoder> MakeStreamDecoder(const std::string& fileName, std::vector<uint8_t> bytes, bool loop,
                                                 std::string& error);
// Whether a name is played through libsndfile rather than as tracker music.
bool IsSampledFormat(const std::string& fileName);

}  // namespace audio
