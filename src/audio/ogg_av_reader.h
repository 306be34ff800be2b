// The reader under the video player: demuxes an Ogg file with libogg, takes its first Theora and
// first Vorbis stream (others are skipped), reads their headers and decodes pictures (copied out
// of libtheora's buffers) and sound blocks on demand. It runs on one thread at a time. Every
// size it reads from the file is checked; damaged or cut files end early with a log line.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "graphics/video_kit.h"

namespace audio {

// Bytes of a clip: a file or a block of memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `bytes` bytes; 0 at the end or on a read error.
    virtual size_t Read(uint8_t* out, size_t bytes) = 0;
    virtual bool Seek(uint64_t offset) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t Size() const = 0;
};

// The file at the path, or null (logged) when it cannot be opened.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path);
// Reads from memory the caller keeps alive.
std::unique_ptr<ByteSource> MakeMemorySource(const uint8_t* data, size_t size);

// Decoded sound: `samples` planar floats per channel, starting at `time` seconds.
struct AudioBlock {
    float** channels = nullptr;
    int samples = 0;
    double time = 0.0;
};

class OggAVReader {
public:
    // Limits on what the file may ask for.
    static constexpr size_t kMaxPacketBytes = 8u << 20;
    static constexpr size_t kMaxHeaderBytes = 16u << 20;   // all header packets together
    static constexpr size_t kMaxSearchBytes = 64u << 10;   // bytes before the first page
    static constexpr size_t kMaxBufferedBytes = 32u << 20; // packets waiting in one stream
    static constexpr uint32_t kMaxFrameSide = 4096;
    static constexpr int kMaxChannels = 8;
    static constexpr long kMaxRate = 384000;
    static constexpr int kMaxStreams = 64;

    OggAVReader();
    ~OggAVReader();
    OggAVReader(const OggAVReader&) = delete;
    OggAVReader& operator=(const OggAVReader&) = delete;

    // Reads the headers from the start of the source. False, with a log line naming `name`, for
    // a file that is not Ogg, has neither a Theora nor a Vorbis stream, or has damaged headers.
    bool Open(std::unique_ptr<ByteSource> source, const std::string& name);
    // Back to the first picture and the first sound; false when the headers cannot be read again.
    bool Rewind();
    // Seconds up to the last granule position found near the end of the file (the longer of
    // picture and sound); 0 when there is none. Leaves the reading position as it was.
    double ScanDuration();

    bool HasVideo() const { return hasVideo_; }
    bool HasAudio() const { return hasAudio_; }
    const th_info& GetVideoInfo() const { return theoraInfo_; }
    // Seconds per frame (0 without pictures).
    double GetFramePeriod() const;
    int GetChannels() const { return hasAudio_ ? vorbisInfo_.channels : 0; }
    int GetRate() const { return hasAudio_ ? static_cast<int>(vorbisInfo_.rate) : 0; }

    // The next picture, its planes copied into the frame's own storage and its time set to when
    // it shows. False at the end of the pictures.
    bool ReadVideoFrame(VideoFrame& frame);
    // The next block of sound; false at its end. The block stays valid until ConsumeAudio.
    bool ReadAudio(AudioBlock& block);
    void ConsumeAudio(int samples);

    // Damaged or cut data was met (and logged once).
    bool EndedEarly() const { return damaged_; }
    const std::string& GetName() const { return name_; }

private:
    bool ReadHeaders();
    void Clear();
    // The next page from the source; false at its end.
    bool ReadPage(ogg_page& page);
    // Reads one page into the stream it belongs to; false at the end or when too much waits.
    bool FeedPage();
    // One packet of a stream, refusing oversized ones; false when the stream holds none.
    bool NextPacket(ogg_stream_state& stream, ogg_packet& packet);
    void NoteDamage(const char* what);
    bool Fail(const std::string& why);

    std::unique_ptr<ByteSource> source_;
    std::string name_;
    ogg_sync_state sync_;
    ogg_stream_state videoStream_;
    ogg_stream_state audioStream_;
    th_info theoraInfo_;
    th_comment theoraComment_;
    th_setup_info* theoraSetup_ = nullptr;
    th_dec_ctx* theoraDecoder_ = nullptr;
    vorbis_info vorbisInfo_;
    vorbis_comment vorbisComment_;
    vorbis_dsp_state vorbisDsp_;
    vorbis_block vorbisBlock_;
    bool vorbisReady_ = false;
    bool hasVideo_ = false;
    bool hasAudio_ = false;
    int videoSerial_ = 0;
    int audioSerial_ = 0;
    bool videoEnded_ = false;
    bool audioEnded_ = false;
    bool sourceEnded_ = false;
    bool damaged_ = false;
    bool inHeaders_ = false;
    size_t skippedBytes_ = 0;
    uint64_t audioSamples_ = 0;
};

} // namespace audio
