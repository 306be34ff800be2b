// Dynamic vertex and index buffers against a real GL 3.3 core context (Mesa's software
// renderer under SDL's offscreen driver).
#include "graphics/vertex_buffer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "gl_context.h"
#include "graphics/graphics.h"
#include "support/test_support.h"

namespace {

std::string& g_vertexBufferLog = testsupport::LogCapture::Text();

class VertexBufferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gltest::OpenGLContext("buffers", 16, 16, window_, context_);
        // Asking GL for its version also keeps the driver loaded until exit, where the leak
        // checker can name (and skip) the driver's own allocations.
        if (context_ && epoxy_gl_version() < 33) {
            SDL_GL_DeleteContext(context_);
            context_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        gltest::CloseGLContext(window_, context_);
    }
    void SetUp() override
    {
        if (!context_) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
        SDL_GL_MakeCurrent(window_, context_);
        testsupport::LogCapture::Start(dir.Path());
    }
    void TearDown() override
    {
        if (context_) SDL_GL_MakeCurrent(window_, context_);
        testsupport::LogCapture::Stop();
    }

    // The first n bytes the GL buffer holds.
    static std::vector<uint8_t> ReadBack(const GraphicsBuffer& buffer, size_t n)
    {
        std::vector<uint8_t> bytes(n);
        glBindBuffer(GL_COPY_READ_BUFFER, buffer.GetHandle());
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(n), bytes.data());
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return bytes;
    }
    template <typename T>
    static std::vector<uint8_t> Bytes(const std::vector<T>& values, size_t count)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(values.data());
        return std::vector<uint8_t>(p, p + count * sizeof(T));
    }

    testsupport::TempDir dir;
    static SDL_Window* window_;
    static SDL_GLContext context_;
};

SDL_Window* VertexBufferTest::window_ = nullptr;
SDL_GLContext VertexBufferTest::context_ = nullptr;

std::vector<Vertex2D> MakeVertices(size_t n, float base)
{
    std::vector<Vertex2D> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i].x = base + static_cast<float>(i);
        v[i].y = -static_cast<float>(i);
        v[i].color = 0xFF000000u | static_cast<uint32_t>(i);
        v[i].u = 0.5f;
    }
    return v;
}

} // namespace

TEST_F(VertexBufferTest, SizesAndFormat)
{
    GLVertexBuffer vb(32, sizeof(Vertex2D), gfx::kFormatVertex2D);
    EXPECT_TRUE(vb.HasDeviceBuffer());
    EXPECT_EQ(vb.GetElementCount(), 32);
    EXPECT_EQ(vb.GetElementSize(), 28u);
    EXPECT_EQ(vb.GetByteSize(), 32 * 28);
    EXPECT_EQ(vb.GetVertexFormat(), gfx::kFormatVertex2D);

    GLIndexBuffer ib(1024);
    EXPECT_TRUE(ib.HasDeviceBuffer());
    EXPECT_EQ(ib.GetElementSize(), 2u);
    EXPECT_EQ(ib.GetByteSize(), 2048);

    GLint size = 0;
    glBindBuffer(GL_COPY_READ_BUFFER, vb.GetHandle());
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    EXPECT_EQ(size, 32 * 28);
}

TEST_F(VertexBufferTest, UploadFitsOrDoesNothing)
{
    GLVertexBuffer vb(32, sizeof(Vertex2D), gfx::kFormatVertex2D);
    const std::vector<Vertex2D> first = MakeVertices(33, 100.0f);
    const std::vector<Vertex2D> second = MakeVertices(33, 500.0f);

    // 32 vertices fill the buffer exactly.
    ASSERT_TRUE(vb.Upload(first.data(), 32));
    EXPECT_EQ(ReadBack(vb, 32 * 28), Bytes(first, 32));

    // 33 do not fit: nothing is written, the old content stays.
    EXPECT_FALSE(vb.Upload(second.data(), 33));
    EXPECT_EQ(ReadBack(vb, 32 * 28), Bytes(first, 32));

    // A smaller upload replaces the content from the start.
    ASSERT_TRUE(vb.Upload(second.data(), 3));
    EXPECT_EQ(ReadBack(vb, 3 * 28), Bytes(second, 3));

    EXPECT_FALSE(vb.Upload(nullptr, 3));
    EXPECT_FALSE(vb.Upload(second.data(), 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLIndexBuffer ib(32);
    std::vector<uint16_t> indices(33);
    std::iota(indices.begin(), indices.end(), uint16_t{7});
    EXPECT_FALSE(ib.Upload(indices.data(), 33));
    ASSERT_TRUE(ib.Upload(indices.data(), 32));
    EXPECT_EQ(ReadBack(ib, 64), Bytes(indices, 32));
}

TEST_F(VertexBufferTest, UploadLeavesTheDrawBindingsAlone)
{
    GLuint vao = 0, arrayBuffer = 0, elementBuffer = 0, copyBuffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &arrayBuffer);
    glGenBuffers(1, &elementBuffer);
    glGenBuffers(1, &copyBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, copyBuffer);

    GLVertexBuffer vb(8, sizeof(Vertex2D), gfx::kFormatVertex2D);
    GLIndexBuffer ib(8);
    const std::vector<Vertex2D> v = MakeVertices(8, 0.0f);
    const uint16_t idx[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(vb.Upload(v.data(), 8));
    ASSERT_TRUE(ib.Upload(idx, 8));

    GLint binding = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), elementBuffer);
    glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), copyBuffer);

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    GLuint buffers[3] = {arrayBuffer, elementBuffer, copyBuffer};
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(VertexBufferTest, BufferThatCannotBeMadeIgnoresUploads)
{
    struct Case {
        const char* label;
        int32_t count;
        uint32_t stride;
        bool withContext;
    };
    const Case cases[] = {
        {"no elements", 0, 28, true},
        {"negative count", -5, 28, true},
        {"capacity past 2 GB", 0x10000000, 28, true},
        {"no GL context", 32, 28, false},
    };
    const std::vector<Vertex2D> v = MakeVertices(4, 0.0f);
    for (const Case& c : cases) {
        g_vertexBufferLog.clear();
        if (!c.withContext) SDL_GL_MakeCurrent(window_, nullptr);
        {
            GLVertexBuffer vb(c.count, c.stride, gfx::kFormatVertex2D);
            EXPECT_FALSE(vb.HasDeviceBuffer()) << c.label;
            EXPECT_EQ(vb.GetHandle(), 0u) << c.label;
            EXPECT_FALSE(vb.Upload(v.data(), 1)) << c.label;
        }
        if (!c.withContext) SDL_GL_MakeCurrent(window_, context_);
        EXPECT_NE(g_vertexBufferLog.find("Unable to create vertex buffer"), std::string::npos) << c.label << ": " << g_vertexBufferLog;
    }
}

TEST_F(VertexBufferTest, BufferOutlivingItsContextIsForgotten)
{
    // Destroying a buffer after its context went must not call into GL.
    auto vb = std::make_unique<GLVertexBuffer>(4, sizeof(Vertex2D), gfx::kFormatVertex2D);
    ASSERT_TRUE(vb->HasDeviceBuffer());
    SDL_GL_MakeCurrent(window_, nullptr);
    EXPECT_FALSE(vb->Upload(MakeVertices(1, 0.0f).data(), 1));
    vb.reset();
    SDL_GL_MakeCurrent(window_, context_);
}

// Writes follow each other at offsets aligned to their element, the buffer left bound to its
// target; a write that fits exactly at the end stays there, one byte more starts again at 0;
// a write larger than the buffer grows it.
TEST_F(VertexBufferTest, StreamWritesFollowEachOtherAndStartOverAtTheEnd)
{
    constexpr uint32_t kStride = sizeof(Vertex2D);
    // Offsets as Write answers them.
    constexpr int64_t kAt = kStride;
    GLStreamBuffer stream(GL_ARRAY_BUFFER, 10 * kStride);
    ASSERT_TRUE(stream.HasDeviceBuffer());
    const GLuint handle = stream.GetHandle();
    const std::vector<Vertex2D> v = MakeVertices(12, 0.0f);
    const auto readAt = [handle](size_t offset, size_t n) {
        std::vector<uint8_t> bytes(n);
        glBindBuffer(GL_COPY_READ_BUFFER, handle);
        glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(n), bytes.data());
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return bytes;
    };
    const auto slice = [&v](size_t first, size_t n) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(v.data() + first);
        return std::vector<uint8_t>(p, p + n * kStride);
    };

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(stream.Write(v.data(), 3 * kStride, kStride), 0);
    GLint binding = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), handle);
    const uint8_t odd[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(stream.Write(odd, 5, 1), 3 * kAt);
    // 89 bytes used: the next vertices start at the next whole vertex.
    EXPECT_EQ(stream.Write(v.data() + 3, 3 * kStride, kStride), 4 * kAt);
    EXPECT_EQ(readAt(0, 3 * kStride), slice(0, 3));
    EXPECT_EQ(readAt(3 * kStride, 5), std::vector<uint8_t>(odd, odd + 5));
    EXPECT_EQ(readAt(4 * kStride, 3 * kStride), slice(3, 3));

    // Three more end exactly at the end; the next one starts over on fresh storage.
    EXPECT_EQ(stream.Write(v.data() + 6, 3 * kStride, kStride), 7 * kAt);
    EXPECT_EQ(readAt(7 * kStride, 3 * kStride), slice(6, 3));
    EXPECT_EQ(stream.Write(v.data() + 9, kStride, kStride), 0);
    EXPECT_EQ(readAt(0, kStride), slice(9, 1));
    EXPECT_EQ(stream.Write(v.data() + 10, kStride, kStride), kAt);
    EXPECT_EQ(stream.GetHandle(), handle);
    EXPECT_EQ(stream.GetByteSize(), 10u * kStride);

    // Larger than the buffer: it grows and the write lands at 0.
    EXPECT_EQ(stream.Write(v.data(), 12 * kStride, kStride), 0);
    EXPECT_EQ(stream.GetByteSize(), 12u * kStride);
    EXPECT_EQ(readAt(0, 12 * kStride), slice(0, 12));
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, static_cast<GLint>(12 * kStride));

    // Nothing to write: nothing happens.
    EXPECT_EQ(stream.Write(nullptr, kStride, kStride), -1);
    EXPECT_EQ(stream.Write(v.data(), 0, kStride), -1);
    EXPECT_EQ(stream.Write(v.data(), kStride, 0), -1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// A fence at each frame's end lets the stream start over in place once the frame is drawn, up
// to the fence's place; past it, or before the fence has passed, it takes fresh storage.
TEST_F(VertexBufferTest, StreamStartsOverInPlaceBehindAPassedFrameFence)
{
    constexpr uint32_t kStride = sizeof(Vertex2D);
    GLStreamBuffer stream(GL_ARRAY_BUFFER, 10 * kStride);
    ASSERT_TRUE(stream.HasDeviceBuffer());
    EXPECT_EQ(stream.GetOrphanCount(), 1u);
    const std::vector<Vertex2D> v = MakeVertices(10, 0.0f);
    const auto readFirst = [&stream]() {
        Vertex2D first{};
        glBindBuffer(GL_COPY_READ_BUFFER, stream.GetHandle());
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, sizeof(first), &first);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return first.x;
    };

    EXPECT_EQ(stream.Write(v.data(), 4 * kStride, kStride), 0);
    stream.MarkFrameEnd();
    glFinish();
    EXPECT_EQ(stream.Write(v.data() + 4, 6 * kStride, kStride), 4 * kStride);
    // Past the end: in place, below the fence's place (4 vertices).
    EXPECT_EQ(stream.Write(v.data() + 5, 3 * kStride, kStride), 0);
    EXPECT_EQ(stream.GetOrphanCount(), 1u);
    EXPECT_EQ(readFirst(), v[5].x);
    // Beyond the fence's place the frame after it may still be read: fresh storage.
    EXPECT_EQ(stream.Write(v.data() + 1, 2 * kStride, kStride), 0);
    EXPECT_EQ(stream.GetOrphanCount(), 2u);
    EXPECT_EQ(readFirst(), v[1].x);

    // A fence of this pass that has passed frees the rest of the storage.
    stream.MarkFrameEnd();
    glFinish();
    EXPECT_EQ(stream.Write(v.data(), 8 * kStride, kStride), 2 * kStride);
    EXPECT_EQ(stream.GetOrphanCount(), 2u);
    // A write larger than the fence's place (2 vertices) takes fresh storage, as does a start
    // over with no fence since.
    EXPECT_EQ(stream.Write(v.data(), 3 * kStride, kStride), 0);
    EXPECT_EQ(stream.GetOrphanCount(), 3u);
    EXPECT_EQ(stream.Write(v.data(), 8 * kStride, kStride), 0);
    EXPECT_EQ(stream.GetOrphanCount(), 4u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TEST_F(VertexBufferTest, StreamThatCannotBeMadeWritesNothing)
{
    const struct {
        const char* label;
        uint32_t size;
        bool withContext;
    } cases[] = {{"no bytes", 0, true}, {"past 2 GB", 0x80000000u, true}, {"no GL context", 1024, false}};
    const std::vector<Vertex2D> v = MakeVertices(1, 0.0f);
    for (const auto& c : cases) {
        g_vertexBufferLog.clear();
        if (!c.withContext) SDL_GL_MakeCurrent(window_, nullptr);
        {
            GLStreamBuffer stream(GL_ARRAY_BUFFER, c.size);
            EXPECT_FALSE(stream.HasDeviceBuffer()) << c.label;
            EXPECT_EQ(stream.Write(v.data(), sizeof(Vertex2D), sizeof(Vertex2D)), -1) << c.label;
        }
        if (!c.withContext) SDL_GL_MakeCurrent(window_, context_);
        EXPECT_NE(g_vertexBufferLog.find("Unable to create stream buffer"), std::string::npos) << c.label << ": " << g_vertexBufferLog;
    }

    // One that outlives its context is forgotten without a GL call.
    auto stream = std::make_unique<GLStreamBuffer>(GL_ARRAY_BUFFER, 1024);
    ASSERT_TRUE(stream->HasDeviceBuffer());
    SDL_GL_MakeCurrent(window_, nullptr);
    EXPECT_EQ(stream->Write(v.data(), sizeof(Vertex2D), sizeof(Vertex2D)), -1);
    stream.reset();
    SDL_GL_MakeCurrent(window_, context_);
}
