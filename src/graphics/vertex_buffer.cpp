#include "graphics/vertex_buffer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "core/log.h"

namespace {

// GL entry points must not be called without a current context (the loader cannot resolve
// them and aborts).
bool HasContext()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

std::string ErrorText(GLenum error)
{
    switch (error) {
    case GL_NO_ERROR: return "no error";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "GL error " + std::to_string(error);
    }
}

// Uploads go through the copy-write target so that the array and element bindings the
// drawing code relies on stay as they are.
class CopyWriteBinding {
public:
    explicit CopyWriteBinding(GLuint buffer)
    {
        GLint previous = 0;
        glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &previous);
        previous_ = static_cast<GLuint>(previous);
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    }
    ~CopyWriteBinding() { glBindBuffer(GL_COPY_WRITE_BUFFER, previous_); }
    CopyWriteBinding(const CopyWriteBinding&) = delete;
    CopyWriteBinding& operator=(const CopyWriteBinding&) = delete;

private:
    GLuint previous_ = 0;
};

} // namespace

GraphicsBuffer::GraphicsBuffer(int32_t elementCount, uint32_t elementSize, int32_t vertexFormat)
    : elementCount_(elementCount), elementSize_(elementSize), vertexFormat_(vertexFormat)
{
    const int64_t bytes = static_cast<int64_t>(elementCount) * static_cast<int64_t>(elementSize);
    // A capacity that does not fit stays 0: such a buffer is never made and takes nothing.
    if (elementCount > 0 && bytes <= std::numeric_limits<int32_t>::max()) byteSize_ = static_cast<int32_t>(bytes);
}

GraphicsBuffer::~GraphicsBuffer()
{
    // Without a context the buffer went with it.
    if (buffer_ != 0 && HasContext()) {
        glDeleteBuffers(1, &buffer_);
    }
    buffer_ = 0;
}

void GraphicsBuffer::CreateDeviceBuffer(const char* what)
{
    if (byteSize_ <= 0) {
        LOG_MSG(MSG_ERROR) << "Unable to create " << what << " buffer of " << elementCount_ << " x " << elementSize_
                           << " bytes";
        return;
    }
    if (!HasContext()) {
        LOG_MSG(MSG_ERROR) << "Unable to create " << what << " buffer: no GL context";
        return;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenBuffers(1, &name);
    if (name == 0) {
        LOG_MSG(MSG_ERROR) << "Unable to create " << what << " buffer: " << ErrorText(glGetError());
        return;
    }
    {
        CopyWriteBinding bind(name);
        glBufferData(GL_COPY_WRITE_BUFFER, byteSize_, nullptr, GL_DYNAMIC_DRAW);
    }
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        LOG_MSG(MSG_ERROR) << "Unable to create " << what << " buffer of " << byteSize_ << " bytes: " << ErrorText(error);
        glDeleteBuffers(1, &name);
        return;
    }
    buffer_ = name;
}

bool GraphicsBuffer::UploadBytes(const void* data, uint32_t count)
{
    if (buffer_ == 0 || !data || count == 0) return false;
    const uint64_t bytes = static_cast<uint64_t>(count) * elementSize_;
    if (bytes > static_cast<uint64_t>(byteSize_)) return false;
    if (!HasContext()) return false;

    CopyWriteBinding bind(buffer_);
    // Invalidating the whole buffer lets the driver hand out fresh memory instead of waiting
    // for draws that still read the old content.
    void* target = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (!target) {
        LOG_MSG(MSG_ERROR) << "Unable to lock buffer: " << ErrorText(glGetError());
        return false;
    }
    std::memcpy(target, data, static_cast<size_t>(bytes));
    if (glUnmapBuffer(GL_COPY_WRITE_BUFFER) != GL_TRUE) {
        LOG_MSG(MSG_ERROR) << "Buffer content was lost while locked: " << ErrorText(glGetError());
        return false;
    }
    return true;
}

GLVertexBuffer::GLVertexBuffer(int32_t count, uint32_t stride, int32_t format)
    : GraphicsBuffer(count, stride, format)
{
    CreateDeviceBuffer("vertex");
}

bool GLVertexBuffer::Upload(const void* data, uint32_t count)
{
    return UploadBytes(data, count);
}

GLIndexBuffer::GLIndexBuffer(int32_t count) : GraphicsBuffer(count, sizeof(uint16_t), 0)
{
    CreateDeviceBuffer("index");
}

bool GLIndexBuffer::Upload(const void* data, uint32_t count)
{
    return UploadBytes(data, count);
}

GLStreamBuffer::GLStreamBuffer(uint32_t target, uint32_t byteSize) : target_(target), byteSize_(byteSize)
{
    if (byteSize_ == 0 || byteSize_ > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        LOG_MSG(MSG_ERROR) << "Unable to create stream buffer of " << byteSize << " bytes";
        byteSize_ = 0;
        return;
    }
    if (!HasContext()) {
        LOG_MSG(MSG_ERROR) << "Unable to create stream buffer: no GL context";
        return;
    }
    glGenBuffers(1, &buffer_);
    if (buffer_ == 0) {
        LOG_MSG(MSG_ERROR) << "Unable to create stream buffer: " << ErrorText(glGetError());
        return;
    }
    glBindBuffer(target_, buffer_);
    if (!Orphan(byteSize_)) {
        glDeleteBuffers(1, &buffer_);
        buffer_ = 0;
    }
}

GLStreamBuffer::~GLStreamBuffer()
{
    DropFence();
    if (buffer_ != 0 && HasContext()) glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
}

void GLStreamBuffer::DropFence()
{
    if (fence_ && HasContext()) glDeleteSync(static_cast<GLsync>(fence_));
    fence_ = nullptr;
    fencePassed_ = false;
}

void GLStreamBuffer::MarkFrameEnd()
{
    if (buffer_ == 0 || !HasContext()) return;
    DropFence();
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    fencePass_ = pass_;
    fenceHead_ = head_;
}

bool GLStreamBuffer::FencePassed()
{
    if (!fence_ || !HasContext()) return false;
    if (!fencePassed_) {
        // No wait and no flush: a fence still queued simply has not passed.
        const GLenum state = glClientWaitSync(static_cast<GLsync>(fence_), 0, 0);
        fencePassed_ = state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
    }
    return fencePassed_;
}

bool GLStreamBuffer::Orphan(uint32_t byteSize)
{
    while (glGetError() != GL_NO_ERROR) {
    }
    glBufferData(target_, static_cast<GLsizeiptr>(byteSize), nullptr, GL_STREAM_DRAW);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        LOG_MSG(MSG_ERROR) << "Unable to create stream buffer of " << byteSize << " bytes: " << ErrorText(error);
        // The storage is undefined now: the next write asks for fresh storage again.
        head_ = byteSize_;
        limit_ = 0;
        DropFence();
        fencePass_ = 0;
        return false;
    }
    byteSize_ = byteSize;
    head_ = 0;
    // Fresh storage: no queued draw reads any of it.
    ++pass_;
    limit_ = byteSize;
    ++orphans_;
    DropFence();
    return true;
}

int64_t GLStreamBuffer::Write(const void* data, uint32_t bytes, uint32_t alignment)
{
    if (buffer_ == 0 || !data || bytes == 0 || alignment == 0) return -1;
    if (!HasContext()) return -1;
    glBindBuffer(target_, buffer_);
    uint64_t offset = (head_ + alignment - 1) / alignment * alignment;
    if (offset + bytes > byteSize_) {
        if (bytes > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return -1;
        // Start over in place when the draws of this pass up to the fence have finished: the
        // new pass may then write below the fence's place.
        if (bytes <= byteSize_ && fencePass_ == pass_ && FencePassed() && fenceHead_ > 0) {
            ++pass_;
            limit_ = fenceHead_;
            head_ = 0;
            offset = 0;
        }
        if (offset != 0 || head_ != 0 || bytes > limit_) {
            if (!Orphan(std::max(byteSize_, bytes))) return -1;
            offset = 0;
        }
    } else if (offset + bytes > limit_) {
        // The rest of the pass before: free once a fence after its draws has passed.
        if (fencePass_ >= pass_ && FencePassed()) {
            limit_ = byteSize_;
        } else if (fencePass_ + 1 == pass_ && FencePassed() && fenceHead_ > limit_) {
            limit_ = fenceHead_;
        }
        if (offset + bytes > limit_) {
            if (!Orphan(byteSize_)) return -1;
            offset = 0;
        }
    }
    void* target = glMapBufferRange(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!target) {
        LOG_MSG(MSG_ERROR) << "Unable to lock buffer: " << ErrorText(glGetError());
        return -1;
    }
    std::memcpy(target, data, bytes);
    if (glUnmapBuffer(target_) != GL_TRUE) {
        // The content is gone; the next write starts on fresh storage.
        LOG_MSG(MSG_ERROR) << "Buffer content was lost while locked: " << ErrorText(glGetError());
        head_ = byteSize_;
        return -1;
    }
    head_ = offset + bytes;
    return static_cast<int64_t>(offset);
}
