/*
 * Pulls Ogg pages out of a byte source, sorts them into one picture and one sound stream, and
 * decodes each on demand. Data goes from ReadPage through FeedPage into the stream states, and
 * NextPacket takes it out again for ReadVideoFrame and ReadAudio. Both readers draw on the same
 * pages, so reading one stream queues packets for the other. Open or Rewind must succeed before
 * anything is read. Damage after the headers is noted once and skipped where possible, while
 * damage inside them makes opening fail.
 */
#include "audio/ogg_av_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>

#include "core/file_io.h"
#include "core/log.h"

namespace audio {

namespace {

constexpr size_t kReadChunk = 16u << 10;

// Owns the open file and closes it when destroyed. The position is counted here, so Tell needs no
// call on the file.
class FileSource : public ByteSource {
public:
    FileSource(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
    ~FileSource() override { std::fclose(file_); }
    size_t Read(uint8_t* out, size_t bytes) override
    {
        const size_t n = std::fread(out, 1, bytes, file_);
        position_ += n;
        return n;
    }
    bool Seek(uint64_t offset) override
    {
        // An offset equal to the size is allowed and leaves the source at its end.
        if (offset > size_ || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        position_ = offset;
        return true;
    }
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return size_; }

private:
    std::FILE* file_;
    uint64_t size_;
    uint64_t position_ = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Read(uint8_t* out, size_t bytes) override
    {
        // Seek refuses offsets past the end and Read stops there, so position_ never exceeds size_
        // and this unsigned subtraction cannot wrap.
        const size_t n = std::min(bytes, size_ - position_);
        if (n) std::memcpy(out, data_ + position_, n);
        position_ += n;
        return n;
    }
    bool Seek(uint64_t offset) override
    {
        if (offset > size_) return false;
        position_ = static_cast<size_t>(offset);
        return true;
    }
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// Bytes of packet data queued in a stream and not yet handed out. libogg keeps returned bytes at
// the front of its buffer for a while, so body_fill alone would count too much.
size_t WaitingBytes(const ogg_stream_state& stream)
{
    return static_cast<size_t>(stream.body_fill - stream.body_returned);
}

} // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path)
{
    // Only a regular file: a FIFO would block this open (and the main thread) for good.
    std::FILE* file = util::OpenRegularStream(path, O_RDONLY, "rb");
    if (!file) {
        LOG_MSG(MSG_ERROR) << "Unable to open video file " << path << (errno == EINVAL ? ": not a regular file" : "");
        return nullptr;
    }
    // The size is found by seeking to the end, after which the file goes back to its start for the
    // first read.
    if (fseeko(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        LOG_MSG(MSG_ERROR) << "Unable to read video file " << path;
        return nullptr;
    }
    const off_t size = ftello(file);
    if (size < 0 || fseeko(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        LOG_MSG(MSG_ERROR) << "Unable to read video file " << path;
        return nullptr;
    }
    return std::make_unique<FileSource>(file, static_cast<uint64_t>(size));
}

std::unique_ptr<ByteSource> MakeMemorySource(const uint8_t* data, size_t size)
{
    // Null data gets size 0, so the first read reports the end and the pointer is never used.
    return std::make_unique<MemorySource>(data, data ? size : 0);
}

// The libogg, Theora and Vorbis structs must be initialised here, because Clear runs at the start
// of the first Open and clears them.
OggAVReader::OggAVReader()
{
    ogg_sync_init(&sync_);
    th_info_init(&theoraInfo_);
    th_comment_init(&theoraComment_);
    vorbis_info_init(&vorbisInfo_);
    vorbis_comment_init(&vorbisComment_);
}

OggAVReader::~OggAVReader()
{
    Clear();
    ogg_sync_clear(&sync_);
    th_info_clear(&theoraInfo_);
    th_comment_clear(&theoraComment_);
    vorbis_comment_clear(&vorbisComment_);
    vorbis_info_clear(&vorbisInfo_);
}

// Back to the state after construction, except that source_ and name_ stay: Rewind reads the same
// source again, and later log lines still need the name. The decoders go before the info structs,
// since the Vorbis state points into vorbisInfo_.
void OggAVReader::Clear()
{
    // hasVideo_ and hasAudio_ also tell whether the stream states hold memory; without them this
    // would clear structs that were never set up.
    if (hasVideo_) ogg_stream_clear(&videoStream_);
    if (hasAudio_) ogg_stream_clear(&audioStream_);
    if (theoraDecoder_) th_decode_free(theoraDecoder_);
    if (theoraSetup_) th_setup_free(theoraSetup_);
    theoraDecoder_ = nullptr;
    theoraSetup_ = nullptr;
    if (vorbisReady_) {
        vorbis_block_clear(&vorbisBlock_);
        vorbis_dsp_clear(&vorbisDsp_);
    }
    vorbisReady_ = false;
    th_info_clear(&theoraInfo_);
    th_comment_clear(&theoraComment_);
    vorbis_comment_clear(&vorbisComment_);
    vorbis_info_clear(&vorbisInfo_);
    ogg_sync_reset(&sync_);
    th_info_init(&theoraInfo_);
    th_comment_init(&theoraComment_);
    vorbis_info_init(&vorbisInfo_);
    vorbis_comment_init(&vorbisComment_);
    hasVideo_ = hasAudio_ = false;
    videoEnded_ = audioEnded_ = sourceEnded_ = false;
    damaged_ = false;
    skippedBytes_ = 0;
    audioSamples_ = 0;
}

// Logs, drops what was half built and returns false, so a caller can end with "return Fail(...)"
// at any stage of opening.
bool OggAVReader::Fail(const std::string& why)
{
    LOG_MSG(MSG_ERROR) << why << ": " << name_;
    Clear();
    return false;
}

void OggAVReader::NoteDamage(const char* what)
{
    if (!damaged_) LOG_MSG(MSG_WARNING) << "Video file " << name_ << " " << what << "; playing what can be read";
    damaged_ = true;
}

bool OggAVReader::Open(std::unique_ptr<ByteSource> source, const std::string& name)
{
    Clear();
    source_ = std::move(source);
    name_ = name;
    if (!source_) return Fail("No video data");
    return ReadHeaders();
}

bool OggAVReader::Rewind()
{
    // The sync buffer still holds bytes from the old position, so everything is dropped before the
    // seek. The decoders are then built anew from the headers.
    Clear();
    if (!source_ || !source_->Seek(0)) return Fail("Unable to rewind video file");
    return ReadHeaders();
}

bool OggAVReader::ReadPage(ogg_page& page)
{
    for (;;) {
        // libogg returns the size of a page when it found one, minus the number of bytes skipped
        // when it had to search, and 0 when it needs more data.
        const long result = ogg_sync_pageseek(&sync_, &page);
        if (result > 0) return true;
        if (result < 0) {
            // Bytes that are not a page (or a page whose checksum fails) are skipped.
            skippedBytes_ += static_cast<size_t>(-result);
            if (!inHeaders_) NoteDamage("holds bytes that are not Ogg pages");
            // The count adds up over the whole header stage, so a large file of another kind is
            // given up after 64 KiB instead of being searched to its end.
            if (inHeaders_ && skippedBytes_ > kMaxSearchBytes) return false;
            continue;
        }
        if (sourceEnded_) return false;
        char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(kReadChunk));
        if (!buffer) return false;
        const size_t n = source_->Read(reinterpret_cast<uint8_t*>(buffer), kReadChunk);
        if (n == 0) {
            sourceEnded_ = true;
            // Bytes left unparsed at the end of the source belong to a page that was cut off.
            if (sync_.fill > sync_.returned && !inHeaders_) NoteDamage("ends inside a page");
            return false;
        }
        ogg_sync_wrote(&sync_, static_cast<long>(n));
    }
}

bool OggAVReader::FeedPage()
{
    ogg_page page;
    if (!ReadPage(page)) return false;
    const int serial = ogg_page_serialno(&page);
    if (hasVideo_ && serial == videoSerial_) {
        ogg_stream_pagein(&videoStream_, &page);
    } else if (hasAudio_ && serial == audioSerial_) {
        // A page of any other stream is dropped, yet the result is still true, so callers simply
        // ask for the next page.
        ogg_stream_pagein(&audioStream_, &page);
    }
    // If only pictures are read from a clip with sound, the sound packets pile up here. At more
    // than 32 MiB the reading call gets false and treats its stream as ended, which bounds the
    // memory used.
    if ((hasVideo_ && WaitingBytes(videoStream_) > kMaxBufferedBytes) ||
        (hasAudio_ && WaitingBytes(audioStream_) > kMaxBufferedBytes)) {
        NoteDamage("keeps one stream too far behind the other");
        return false;
    }
    return true;
}

bool OggAVReader::NextPacket(ogg_stream_state& stream, ogg_packet& packet)
{
    for (;;) {
        // libogg gives 1 for a packet, 0 when another page is needed and -1 for a gap. After a gap
        // the loop goes on with the packet behind it.
        const int result = ogg_stream_packetout(&stream, &packet);
        if (result == 0) return false;
        if (result < 0) {
            NoteDamage("has a gap in its data");
            continue;
        }
        if (packet.bytes < 0 || static_cast<size_t>(packet.bytes) > kMaxPacketBytes) {
            NoteDamage("has an oversized packet");
            continue;
        }
        return true;
    }
}

bool OggAVReader::ReadHeaders()
{
    inHeaders_ = true;
    // Clears inHeaders_ on each way out, including the many failures. ReadPage depends on the flag
    // to choose between the search limit and a damage note.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{inHeaders_};

    int theoraHeaders = 0, vorbisHeaders = 0, streams = 0;
    size_t headerBytes = 0;
    ogg_page page;
    bool pendingPage = false;

    // The beginning pages name every stream; the first Theora and the first Vorbis are kept.
    while (ReadPage(page)) {
        // In Ogg the beginning pages of all streams come before any other page. The first page of
        // another kind has already left the sync buffer, so it is kept and fed in below; otherwise
        // its header packets would be lost.
        if (!ogg_page_bos(&page)) {
            pendingPage = true;
            break;
        }
        if (++streams > kMaxStreams) return Fail("Too many streams in video file");
        ogg_stream_state test;
        ogg_stream_init(&test, ogg_page_serialno(&page));
        ogg_stream_pagein(&test, &page);
        ogg_packet packet;
        bool kept = false;
        // Peeking leaves the packet in the trial stream. It is taken out for good only after a
        // codec has accepted it and the stream has been kept.
        if (ogg_stream_packetpeek(&test, &packet) == 1 && packet.bytes >= 0 &&
            static_cast<size_t>(packet.bytes) <= kMaxPacketBytes) {
            if (!hasVideo_ && th_decode_headerin(&theoraInfo_, &theoraComment_, &theoraSetup_, &packet) > 0) {
                // The copy takes over the heap buffers that test points to, so a kept test must
                // not be cleared; doing so would free memory videoStream_ still uses.
                std::memcpy(&videoStream_, &test, sizeof(test));
                videoSerial_ = ogg_page_serialno(&page);
                hasVideo_ = kept = true;
                theoraHeaders = 1;
                ogg_stream_packetout(&videoStream_, &packet);
            } else if (!hasAudio_ && vorbis_synthesis_idheader(&packet) &&
                       vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &packet) == 0) {
                std::memcpy(&audioStream_, &test, sizeof(test));
                audioSerial_ = ogg_page_serialno(&page);
                hasAudio_ = kept = true;
                vorbisHeaders = 1;
                ogg_stream_packetout(&audioStream_, &packet);
            }
            headerBytes += static_cast<size_t>(packet.bytes);
        }
        if (!kept) {
            ogg_stream_clear(&test);
            // A failed attempt may have left partial header data behind.
            if (!hasVideo_) {
                th_info_clear(&theoraInfo_);
                th_comment_clear(&theoraComment_);
                th_info_init(&theoraInfo_);
                th_comment_init(&theoraComment_);
            }
            if (!hasAudio_) {
                vorbis_comment_clear(&vorbisComment_);
                vorbis_info_clear(&vorbisInfo_);
                vorbis_info_init(&vorbisInfo_);
                vorbis_comment_init(&vorbisComment_);
            }
        }
    }
    if (!hasVideo_ && !hasAudio_) {
        if (streams == 0) return Fail("Not an Ogg file");
        return Fail("No Theora or Vorbis stream in video file");
    }
    if (pendingPage) {
        const int serial = ogg_page_serialno(&page);
        if (hasVideo_ && serial == videoSerial_) ogg_stream_pagein(&videoStream_, &page);
        if (hasAudio_ && serial == audioSerial_) ogg_stream_pagein(&audioStream_, &page);
    }

    // The remaining header packets of both streams.
    for (;;) {
        ogg_packet packet;
        // Both codecs have three header packets. The loop stops at three so that picture data on
        // the same page stays queued for ReadVideoFrame. A peek result of -1, a gap, also enters
        // the loop, so that NextPacket can note it.
        while (hasVideo_ && theoraHeaders < 3 && ogg_stream_packetpeek(&videoStream_, &packet) != 0) {
            // NextPacket steps over gaps and oversized packets and may still return true. The
            // damaged_ test catches that case, because a missing header cannot be made up for.
            if (!NextPacket(videoStream_, packet) || damaged_) return Fail("Damaged Theora headers in video file");
            if (th_decode_headerin(&theoraInfo_, &theoraComment_, &theoraSetup_, &packet) <= 0) {
                return Fail("Damaged Theora headers in video file");
            }
            ++theoraHeaders;
            headerBytes += static_cast<size_t>(packet.bytes);
        }
        while (hasAudio_ && vorbisHeaders < 3 && ogg_stream_packetpeek(&audioStream_, &packet) != 0) {
            if (!NextPacket(audioStream_, packet) || damaged_) return Fail("Damaged Vorbis headers in video file");
            if (vorbis_synthesis_headerin(&vorbisInfo_, &vorbisComment_, &packet) != 0) {
                return Fail("Damaged Vorbis headers in video file");
            }
            ++vorbisHeaders;
            headerBytes += static_cast<size_t>(packet.bytes);
        }
        if (headerBytes > kMaxHeaderBytes) return Fail("Oversized headers in video file");
        // Both streams must be complete before decoding starts. Until then one more page is read
        // and both loops are tried again.
        if ((!hasVideo_ || theoraHeaders == 3) && (!hasAudio_ || vorbisHeaders == 3)) break;
        if (!FeedPage()) return Fail("Video file ends inside its headers");
    }

    if (hasVideo_) {
        const th_info& info = theoraInfo_;
        // Checked before the decoder is allocated, since its picture buffers are sized from these
        // numbers.
        if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > kMaxFrameSide ||
            info.frame_height > kMaxFrameSide || info.pic_width == 0 || info.pic_height == 0) {
            return Fail("Unsupported picture size in video file");
        }
        if (info.fps_numerator == 0 || info.fps_denominator == 0) return Fail("No frame rate in video file");
        theoraDecoder_ = th_decode_alloc(&theoraInfo_, theoraSetup_);
        if (!theoraDecoder_) return Fail("Unable to decode the pictures of video file");
        // The setup data is needed only to create the decoder. The pointer is nulled so that Clear
        // does not free it twice.
        th_setup_free(theoraSetup_);
        theoraSetup_ = nullptr;
    }
    if (hasAudio_) {
        if (vorbisInfo_.channels < 1 || vorbisInfo_.channels > kMaxChannels || vorbisInfo_.rate < 1 ||
            vorbisInfo_.rate > kMaxRate) {
            return Fail("Unsupported sound format in video file");
        }
        if (vorbis_synthesis_init(&vorbisDsp_, &vorbisInfo_) != 0) return Fail("Unable to decode the sound of video file");
        vorbis_block_init(&vorbisDsp_, &vorbisBlock_);
        // Set only after both Vorbis structs exist, because Clear tears down the pair on the
        // strength of this flag.
        vorbisReady_ = true;
    }
    return true;
}

double OggAVReader::GetFramePeriod() const
{
    if (!hasVideo_ || theoraInfo_.fps_numerator == 0) return 0.0;
    // The period is the inverted rate: 30000/1001 frames per second gives 1001/30000, about 0.0334
    // seconds.
    return static_cast<double>(theoraInfo_.fps_denominator) / static_cast<double>(theoraInfo_.fps_numerator);
}

// Looks for granule positions near the end of the source with a sync state of its own. The pages
// and packets already buffered for playback are left alone; only the source's position moves, and
// it is put back afterwards.
double OggAVReader::ScanDuration()
{
    if (!source_ || (!hasVideo_ && !hasAudio_)) return 0.0;
    const uint64_t position = source_->Tell();
    const uint64_t size = source_->Size();
    ogg_int64_t lastVideo = -1, lastAudio = -1;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadChunk]);
    // The part searched grows fourfold until a position turns up or the whole file has been
    // covered. For a file of 300 KiB the search starts at 236 KiB, then at 44 KiB, then at 0.
    for (uint64_t span = 64u << 10;; span *= 4) {
        const uint64_t start = size > span ? size - span : 0;
        if (!source_->Seek(start)) break;
        ogg_sync_state scan;
        ogg_sync_init(&scan);
        for (uint64_t left = size - start; left > 0;) {
            const size_t n = source_->Read(buffer.get(), static_cast<size_t>(std::min<uint64_t>(left, kReadChunk)));
            if (n == 0) break;
            left -= n;
            char* into = ogg_sync_buffer(&scan, static_cast<long>(n));
            if (!into) break;
            std::memcpy(into, buffer.get(), n);
            ogg_sync_wrote(&scan, static_cast<long>(n));
            ogg_page page;
            long result;
            while ((result = ogg_sync_pageseek(&scan, &page)) != 0) {
                if (result < 0) continue;
                const ogg_int64_t granule = ogg_page_granulepos(&page);
                // A page on which no packet ends carries -1 and says nothing about time.
                if (granule < 0) continue;
                const int serial = ogg_page_serialno(&page);
                // Later pages overwrite earlier ones, so the last position in the part searched
                // remains.
                if (hasVideo_ && serial == videoSerial_) lastVideo = granule;
                if (hasAudio_ && serial == audioSerial_) lastAudio = granule;
            }
        }
        ogg_sync_clear(&scan);
        if (lastVideo >= 0 || lastAudio >= 0 || start == 0) break;
    }
    source_->Seek(position);

    double duration = 0.0;
    if (lastVideo >= 0 && theoraDecoder_) duration = std::max(duration, th_granule_time(theoraDecoder_, lastVideo));
    // A Vorbis granule position is a count of samples: 441000 at 44100 Hz is 10 seconds. Theora
    // packs key frame and offset into its own, so libtheora has to convert that one.
    if (lastAudio >= 0 && hasAudio_) duration = std::max(duration, static_cast<double>(lastAudio) / vorbisInfo_.rate);
    // A damaged granule position must not make a clip last for ages.
    if (!std::isfinite(duration) || duration < 0.0) duration = 0.0;
    return std::min(duration, 24.0 * 3600.0);
}

bool OggAVReader::ReadVideoFrame(VideoFrame& frame)
{
    if (!hasVideo_ || videoEnded_) return false;
    for (;;) {
        ogg_packet packet;
        if (!NextPacket(videoStream_, packet)) {
            // No whole packet is queued, so another page is fetched; it may belong to the sound,
            // in which case the loop comes round again.
            if (FeedPage()) continue;
            videoEnded_ = true;
            return false;
        }
        ogg_int64_t granule = -1;
        const int result = th_decode_packetin(theoraDecoder_, &packet, &granule);
        // TH_DUPFRAME means the previous picture is shown again. It is still delivered as a frame,
        // so the timing stays whole.
        if (result != 0 && result != TH_DUPFRAME) {
            NoteDamage("has a damaged picture");
            continue;
        }
        th_ycbcr_buffer buffer;
        if (th_decode_ycbcr_out(theoraDecoder_, buffer) != 0) {
            NoteDamage("has a damaged picture");
            continue;
        }
        size_t total = 0;
        for (const th_img_plane& plane : buffer) {
            if (plane.width <= 0 || plane.height <= 0) return false;
            total += static_cast<size_t>(plane.width) * static_cast<size_t>(plane.height);
        }
        // The three planes share one block without padding. A 640x480 picture with half-size
        // colour planes takes 307200 + 2 * 76800 = 460800 bytes.
        frame.storage.resize(total);
        uint8_t* out = frame.storage.data();
        for (int i = 0; i < 3; ++i) {
            const th_img_plane& plane = buffer[i];
            const size_t width = static_cast<size_t>(plane.width);
            for (int row = 0; row < plane.height; ++row) {
                // Rows are copied one by one because libtheora's stride can be wider than the
                // plane or negative. The signed cast keeps a negative stride working.
                std::memcpy(out + width * static_cast<size_t>(row),
                            plane.data + static_cast<ptrdiff_t>(row) * plane.stride, width);
            }
            frame.planes[i] = VideoPlane{out, static_cast<uint32_t>(plane.width), static_cast<uint32_t>(plane.height),
                                         static_cast<uint32_t>(plane.width)};
            out += width * static_cast<size_t>(plane.height);
        }
        // The planes hold the full coded frame, whose sides are multiples of 16; this rectangle
        // marks the part to show, such as 1080 rows out of 1088.
        frame.pictureX = theoraInfo_.pic_x;
        frame.pictureY = theoraInfo_.pic_y;
        frame.pictureWidth = theoraInfo_.pic_width;
        frame.pictureHeight = theoraInfo_.pic_height;
        // The granule position's time is when the frame ends; it shows one period earlier.
        const double end = granule >= 0 ? th_granule_time(theoraDecoder_, granule) : 0.0;
        frame.time = std::isfinite(end) ? std::max(0.0, end - GetFramePeriod()) : 0.0;
        return true;
    }
}

bool OggAVReader::ReadAudio(AudioBlock& block)
{
    if (!hasAudio_ || audioEnded_) return false;
    for (;;) {
        float** pcm = nullptr;
        // Asking for samples does not use them up: until ConsumeAudio is called, another ReadAudio
        // returns the same block.
        const int samples = vorbis_synthesis_pcmout(&vorbisDsp_, &pcm);
        if (samples > 0) {
            block.channels = pcm;
            block.samples = samples;
            // Time comes from the samples consumed so far, not from the file's granule positions.
            // After 22050 samples at 44100 Hz the next block starts at 0.5 seconds.
            block.time = static_cast<double>(audioSamples_) / static_cast<double>(vorbisInfo_.rate);
            return true;
        }
        ogg_packet packet;
        if (!NextPacket(audioStream_, packet)) {
            if (FeedPage()) continue;
            audioEnded_ = true;
            return false;
        }
        if (vorbis_synthesis(&vorbisBlock_, &packet) == 0) {
            // The first packet yields no samples, since Vorbis overlaps neighbouring blocks; the
            // loop then goes on to the next packet.
            vorbis_synthesis_blockin(&vorbisDsp_, &vorbisBlock_);
        } else {
            NoteDamage("has a damaged sound packet");
        }
    }
}

// A block may be consumed in parts, and the next ReadAudio returns the rest. The count must not
// exceed what the block held, because audioSamples_, and with it the block times, advances by
// exactly this number.
void OggAVReader::ConsumeAudio(int samples)
{
    if (!vorbisReady_ || samples <= 0) return;
    vorbis_synthesis_read(&vorbisDsp_, samples);
    audioSamples_ += static_cast<uint64_t>(samples);
}

} // namespace audio
