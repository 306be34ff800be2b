// Dynamic GPU buffers of a fixed capacity: vertices of one stride (GLVertexBuffer) or 16-bit
// indices (GLIndexBuffer). Each upload replaces the whole content, so the driver never waits
// for a draw that still reads the old data. The drawing code writes its draws into stream
// buffers (GLStreamBuffer) instead.
//
// A buffer is made in the GL context current on its thread; without one (or when GL refuses)
// it has no device object and ignores uploads. Main thread only.
#pragma once

#include <cstdint>

class GraphicsBuffer {
public:
    virtual ~GraphicsBuffer();
    GraphicsBuffer(const GraphicsBuffer&) = delete;
    GraphicsBuffer& operator=(const GraphicsBuffer&) = delete;

    // Copies count elements to the start of the buffer, discarding the old content. Nothing
    // happens without a device object or when count x element size exceeds the capacity.
    // True when the data reached the buffer.
    virtual bool Upload(const void* data, uint32_t count) = 0;

    int32_t GetByteSize() const { return byteSize_; }
    int32_t GetElementCount() const { return elementCount_; }
    uint32_t GetElementSize() const { return elementSize_; }
    // The vertex format code of a vertex buffer (gfx::kFormatVertex2D, ...); 0 for indices.
    int32_t GetVertexFormat() const { return vertexFormat_; }
    // The GL buffer name, 0 when creation failed.
    uint32_t GetHandle() const { return buffer_; }
    bool HasDeviceBuffer() const { return buffer_ != 0; }

protected:
    // Sizes only; the derived class makes the device object.
    GraphicsBuffer(int32_t elementCount, uint32_t elementSize, int32_t vertexFormat);
    // Makes the GL buffer of the byte size; logs and leaves it 0 on failure.
    void CreateDeviceBuffer(const char* what);
    // The upload both buffer kinds share.
    bool UploadBytes(const void* data, uint32_t count);

    int32_t byteSize_ = 0;
    int32_t elementCount_ = 0;
    uint32_t elementSize_ = 0;
    int32_t vertexFormat_ = 0;
    uint32_t buffer_ = 0;
};

class GLVertexBuffer : public GraphicsBuffer {
public:
    // Room for count vertices of the stride; format names the layout (gfx::kFormatVertex2D).
    GLVertexBuffer(int32_t count, uint32_t stride, int32_t format);
    bool Upload(const void* data, uint32_t count) override;
};

class GLIndexBuffer : public GraphicsBuffer {
public:
    // Room for count 16-bit indices.
    explicit GLIndexBuffer(int32_t count);
    bool Upload(const void* data, uint32_t count) override;
};

// One large buffer that draws take their data from in turn: each write goes after the one
// before, mapped without waiting, because no queued draw reads that range. Re-mapping a buffer
// a queued draw still reads makes a driver wait for (or, in software GL, flush) the frame so far.
// When the end is reached the storage is replaced (orphaned): the driver keeps the old one for
// the draws that read it, and writing starts again at 0.
class GLStreamBuffer {
public:
    // target: GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER. Nothing is made without a context.
    GLStreamBuffer(uint32_t target, uint32_t byteSize);
    ~GLStreamBuffer();
    GLStreamBuffer(const GLStreamBuffer&) = delete;
    GLStreamBuffer& operator=(const GLStreamBuffer&) = delete;

    // Copies bytes to the next offset that is a multiple of alignment and leaves the buffer
    // bound to its target. A write larger than the buffer grows it. Returns the offset, or -1
    // when nothing was written (no device buffer, no data, or GL refused).
    int64_t Write(const void* data, uint32_t bytes, uint32_t alignment);

    // The end of a frame: a fence after every draw queued so far. Once it has passed, the
    // writes before it may be overwritten in place, so starting over at the end of the buffer
    // needs no fresh storage (which a software rasteriser allocates and zeroes in full).
    void MarkFrameEnd();

    uint32_t GetHandle() const { return buffer_; }
    uint32_t GetByteSize() const { return byteSize_; }
    bool HasDeviceBuffer() const { return buffer_ != 0; }
    // How many times the buffer took fresh storage since it was made (the first included).
    uint64_t GetOrphanCount() const { return orphans_; }

private:
    // New storage of byteSize bytes; the old one stays with the draws that read it.
    bool Orphan(uint32_t byteSize);
    // Whether the last frame's fence has passed (remembered once it has).
    bool FencePassed();
    void DropFence();

    uint32_t target_ = 0;
    uint32_t byteSize_ = 0;
    uint32_t buffer_ = 0;
    uint64_t head_ = 0;
    // Each start at offset 0 begins a new pass over the storage. The current pass may write
    // below limit_: above it lie writes of the pass before that queued draws may still read.
    uint64_t pass_ = 0;
    uint64_t limit_ = 0;
    void* fence_ = nullptr;
    bool fencePassed_ = false;
    uint64_t fencePass_ = 0;
    uint64_t fenceHead_ = 0;
    uint64_t orphans_ = 0;
};
