/*
 * Turns encoded sound held in memory into 16-bit PCM, either whole through DecodeSample or piece
 * by piece through a StreamDecoder. The file name's extension picks a stream's decoder: libsndfile
 * for the sampled formats, libopenmpt for every other name. DecodeSample does not look at a name
 * and goes straight to libsndfile. libsndfile reads the bytes through callbacks over a
 * MemoryReader, so those bytes must outlive the handle. Each decoder is checked once after
 * construction, and its other methods count on that check having passed.
 */
#include "audio/sound_decoder.h"

#include <new>

#include <sndfile.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace audio {

namespace {

// libsndfile's virtual I/O over a byte range: reads and seeks never leave [0, size].
struct MemoryReader {
    const uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryReader*>(user)->size; }

// Refuses a target outside the range and leaves pos as it was. The end itself is a valid target,
// from which MemRead gives 0.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<MemoryReader*>(user);
    sf_count_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = m->pos; break;
    case SEEK_END: base = m->size; break;
    default: return -1;
    }
    // Subtracting from size keeps a huge positive offset from overflowing the sum. With size 100
    // and base 10, offset 90 passes (10 > 10 is false) and 91 is refused.
    if ((offset > 0 && base > m->size - offset) || base + offset < 0) return -1;
    const sf_count_t to = base + offset;
    if (to > m->size) return -1;
    m->pos = to;
    return m->pos;
}

sf_count_t MemRead(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<MemoryReader*>(user);
    if (count <= 0) return 0;
    // A request past the end is cut short: with size 100 and pos 90, asking for 20 gives 10.
    const sf_count_t n = std::min(count, m->size - m->pos);
    if (n <= 0) return 0;
    std::copy_n(m->data + m->pos, static_cast<size_t>(n), static_cast<uint8_t*>(out));
    m->pos += n;
    return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemTell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

// The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO g_memoryIo = {MemLength, MemSeek, MemRead, MemWrite, MemTell};

// An open libsndfile handle over a reader.
class SndFile {
public:
    SndFile(const uint8_t* data, size_t size)
    {
        reader_.data = data;
        reader_.size = static_cast<sf_count_t>(size);
        // The reader must be filled in first, because opening already parses the header through
        // the callbacks. libsndfile keeps the address of reader_, which is why this class cannot
        // be copied. It also expects info_ to be zeroed before a read.
        file_ = sf_open_virtual(&g_memoryIo, SFM_READ, &info_, &reader_);
    }
    ~SndFile()
    {
        if (file_) sf_close(file_);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;

    bool Check(std::string& error) const
    {
        if (!file_) {
            // With no handle to ask, a null argument gives the error of the failed open.
            error = sf_strerror(nullptr);
            return false;
        }
        if (info_.channels < 1 || info_.samplerate < 1 || info_.samplerate > kMaxDecodedRate) {
            error = "unsupported channel count or rate";
            return false;
        }
        return true;
    }
    SNDFILE* Get() const { return file_; }
    const SF_INFO& Info() const { return info_; }
    int OutChannels() const { return std::min(info_.channels, 2); }

    // Reads up to frames frames, folded to at most two channels, into out.
    size_t Read(int16_t* out, size_t frames)
    {
        const int in = info_.channels;
        if (in <= 2) {
            const sf_count_t got = sf_readf_short(file_, out, static_cast<sf_count_t>(frames));
            return got > 0 ? static_cast<size_t>(got) : 0;
        }
        // Several channels: the first two are kept.
        scratch_.resize(static_cast<size_t>(kFold) * static_cast<size_t>(in));
        size_t done = 0;
        while (done < frames) {
            const size_t want = std::min<size_t>(kFold, frames - done);
            const sf_count_t got = sf_readf_short(file_, scratch_.data(), static_cast<sf_count_t>(want));
            if (got <= 0) break;
            for (sf_count_t f = 0; f < got; ++f) {
                // Input frames are in samples apart and output frames two apart. With six
                // channels, frame 1 takes scratch samples 6 and 7 into out[2] and out[3].
                out[(done + static_cast<size_t>(f)) * 2] = scratch_[static_cast<size_t>(f) * static_cast<size_t>(in)];
                out[(done + static_cast<size_t>(f)) * 2 + 1] =
                    scratch_[static_cast<size_t>(f) * static_cast<size_t>(in) + 1];
            }
            done += static_cast<size_t>(got);
            if (static_cast<size_t>(got) < want) break;
        }
        return done;
    }

private:
    static constexpr size_t kFold = 1024;
    MemoryReader reader_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    std::vector<int16_t> scratch_;
};

std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder, so "a.b/c" has no extension, while
    // "a/b.OGG" gives "ogg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = name.substr(dot + 1);
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Streams a sampled file and does its own looping. bytes_ is declared before file_ so that it is
// filled before the handle opens and destroyed after it closes.
class SndStream final : public StreamDecoder {
public:
    SndStream(std::vector<uint8_t> bytes, bool loop) : bytes_(std::move(bytes)), file_(bytes_.data(), bytes_.size()), loop_(loop) {}

    bool Check(std::string& error) const { return file_.Check(error); }
    int Rate() const override { return file_.Info().samplerate; }
    int Channels() const override { return file_.OutChannels(); }
    uint64_t LengthFrames() const override { return file_.Info().frames > 0 ? static_cast<uint64_t>(file_.Info().frames) : 0; }
    uint64_t Tell() const override { return position_; }

    bool Seek(uint64_t frame) override
    {
        // Without seeking, the sole position that can be granted is the current one. A looping
        // stream of this kind therefore ends after its first pass.
        if (!file_.Info().seekable) return frame == position_;
        const uint64_t length = LengthFrames();
        // A target past the end is clamped to the end; a length of 0 means unknown, so no clamp is
        // made.
        if (length > 0 && frame > length) frame = length;
        if (sf_seek(file_.Get(), static_cast<sf_count_t>(frame), SEEK_SET) < 0) return false;
        position_ = frame;
        return true;
    }

    // Fills the whole request across loop points. A looping 100-frame file asked for 250 gives
    // 100, 100 and 50, leaving position_ at 50. A short count means the stream ended or could not
    // rewind.
    size_t Read(int16_t* out, size_t frames) override
    {
        size_t done = 0;
        bool wrapped = false;
        while (done < frames) {
            const size_t got = file_.Read(out + done * static_cast<size_t>(Channels()), frames - done);
            position_ += got;
            done += got;
            if (got > 0) wrapped = false;
            if (done == frames) break;
            // The end: a looping stream starts again, once per empty pass so a file with no
            // frames cannot spin.
            if (!loop_ || wrapped || !Seek(0)) break;
            wrapped = true;
        }
        return done;
    }

private:
    std::vector<uint8_t> bytes_;
    SndFile file_;
    bool loop_;
    uint64_t position_ = 0;
};

// Renders a tracker module at a fixed 44100 Hz in stereo. libopenmpt copies what it needs while
// loading, so the bytes are not kept.
class ModStream final : public StreamDecoder {
public:
    static constexpr int kRate = 44100;

    ModStream(std::vector<uint8_t> bytes, bool loop, std::string& error)
    {
        int code = 0;
        const char* message = nullptr;
        module_ = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                     openmpt_error_func_ignore, nullptr, &code, &message, nullptr);
        if (!module_) {
            error = message ? message : "not a module";
        } else {
            // libopenmpt does the looping itself: -1 repeats for ever and 0 plays once, so Read
            // needs no rewind.
            openmpt_module_set_repeat_count(module_, loop ? -1 : 0);
            const double seconds = openmpt_module_get_duration_seconds(module_);
            length_ = seconds > 0.0 && std::isfinite(seconds) ? static_cast<uint64_t>(seconds * kRate) : 0;
        }
        // The message is allocated by libopenmpt and must go back to it; error already holds a
        // copy.
        if (message) openmpt_free_string(message);
    }
    ~ModStream() override
    {
        if (module_) openmpt_module_destroy(module_);
    }
    ModStream(const ModStream&) = delete;
    ModStream& operator=(const ModStream&) = delete;

    bool Ok() const { return module_ != nullptr; }
    int Rate() const override { return kRate; }
    int Channels() const override { return 2; }
    uint64_t LengthFrames() const override { return length_; }
    uint64_t Tell() const override
    {
        // The position is asked of the module instead of counted here, so it stays right after a
        // seek or a repeat. Adding 0.5 rounds to the nearest frame.
        const double seconds = openmpt_module_get_position_seconds(module_);
        return seconds > 0.0 && std::isfinite(seconds) ? static_cast<uint64_t>(seconds * kRate + 0.5) : 0;
    }
    bool Seek(uint64_t frame) override
    {
        openmpt_module_set_position_seconds(module_, static_cast<double>(frame) / kRate);
        return true;
    }
    size_t Read(int16_t* out, size_t frames) override
    {
        return openmpt_module_read_interleaved_stereo(module_, kRate, frames, out);
    }

private:
    openmpt_module* module_ = nullptr;
    uint64_t length_ = 0;
};

}  // namespace

bool IsSampledFormat(const std::string& fileName)
{
    const std::string ext = LowerExtension(fileName);
    return ext == "wav" || ext == "ogg" || ext == "mp3" || ext == "flac";
}

// On failure out is left empty and error says why. tooLong is set when the length was the reason,
// so a caller can tell that from bad data.
bool DecodeSample(const uint8_t* data, size_t size, Pcm& out, std::string& error, size_t maxBytes, bool* tooLong)
{
    out = Pcm{};
    if (tooLong) *tooLong = false;
    if (!data || size == 0) {
        error = "no data";
        return false;
    }
    SndFile file(data, size);
    if (!file.Check(error)) return false;
    out.rate = file.Info().samplerate;
    out.channels = file.OutChannels();
    const size_t channels = static_cast<size_t>(out.channels);
    // The byte limit becomes frames: 1000 bytes of stereo is 1000 / (2 * 2) = 250 frames.
    const size_t maxFrames = std::min(kMaxSampleFrames, maxBytes / (channels * sizeof(int16_t)));
    try {
        // The header's frame count only sizes the first block; the data decides the length.
        const size_t hint = file.Info().frames > 0
                                ? static_cast<size_t>(std::min<sf_count_t>(file.Info().frames, 1 << 20))
                                : 0;
        out.samples.reserve(std::min(hint, maxFrames + 1) * channels);
        constexpr size_t kBlock = 16384;
        size_t frames = 0;
        for (;;) {
            // One frame past the limit tells a sound at the limit from a longer one.
            const size_t want = std::min(kBlock, maxFrames + 1 - frames);
            out.samples.resize((frames + want) * channels);
            const size_t got = file.Read(out.samples.data() + frames * channels, want);
            frames += got;
            if (frames > maxFrames) {
                error = "too long for a sample (" + std::to_string(maxBytes) + " bytes of sound at most)";
                if (tooLong) *tooLong = true;
                out = Pcm{};
                return false;
            }
            if (got < want) break;
        }
        // Cuts off the part of the last block that was sized but not filled.
        out.samples.resize(frames * channels);
        if (frames == 0) {
            error = "no frames";
            out = Pcm{};
            return false;
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        out = Pcm{};
        return false;
    }
    return true;
}

// Returns null with error set when the data cannot be opened. The choice goes by name, not
// content, so a name without an extension is tried as a module.
std::unique_ptr<StreamDecoder> MakeStreamDecoder(const std::string& fileName, std::vector<uint8_t> bytes, bool loop,
                                                 std::string& error)
{
    if (bytes.empty()) {
        error = "no data";
        return nullptr;
    }
    if (IsSampledFormat(fileName)) {
        auto stream = std::make_unique<SndStream>(std::move(bytes), loop);
        if (!stream->Check(error)) return nullptr;
        return stream;
    }
    auto module = std::make_unique<ModStream>(std::move(bytes), loop, error);
    if (!module->Ok()) return nullptr;
    return module;
}

}  // namespace audio
