/*
 * Compiles GLSL fragment shaders, groups them into packages of passes and draws with them. A
 * single-pass shader records its program as the bound pass in Begin, and UsePixelProgram picks it
 * up for draws until End. A multi-pass shader sends drawing into the first screen copy; End runs
 * the passes to and fro between two copies and draws the result where drawing went before.
 * ShaderLibrary owns the packages, pass framebuffers and kept pictures, while callers get clones.
 * Compile has to run before packages can be found, and it relinks clones already handed out.
 */
#include "graphics/gl/gl_shader.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/file_io.h"
#include "core/file_list.h"
#include "core/log.h"
#include "core/vfs.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_texture_upload.h"
#include "graphics/gl/gl_shaders.h"

namespace gl = gfx::gl;

namespace {

// The pass whose program draws now (null: the combiner).
std::shared_ptr<gl::PixelProgram> g_boundPass;
uint64_t g_pixelDraws = 0;
// Shaders made by Clone, held without ownership. The destructor takes each one out, so
// RelinkClones does not reach a deleted object.
std::vector<GLShader*> g_liveClones;


// Runs when the last holder lets go, be it a package, a clone, the compiled list or the bound
// pass.
struct ProgramDeleter {
    void operator()(gl::PixelProgram* p) const
    {
        // A program that outlives its context is only forgotten.
        if (p->program != 0 && gfx::gl::HasCurrentContext()) gfx::gl::DeleteProgram(p->program);
        delete p;
    }
};

// The length GL reports counts the closing zero, so the text is read at full length and then
// stripped of zeros and line ends. Without a log the result is empty.
std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

// Returns a shader object the caller must delete, or 0 with the compiler's log in error. A
// negative length tells GL that the source ends with a zero; file data is passed with its real
// size instead.
GLuint CompileStage(GLenum kind, const char* source, GLint length, std::string& error)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// 0 marks a type that SetUniform cannot fill with floats, such as a matrix or a sampler.
int32_t ComponentCount(uint32_t type)
{
    switch (type) {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    default: return 0;
    }
}

// GL sets booleans and samplers through glUniform1i as well, so they count as integers here.
bool IsIntegerUniform(uint32_t type)
{
    return type == GL_INT || type == GL_BOOL || type == GL_SAMPLER_2D;
}

// Sets one uniform of the bound program; false when the value's type does not fit.
bool SetUniform(const gl::PixelProgram::Uniform& u, const ShaderParam& p)
{
    const int32_t n = ComponentCount(u.type);
    // An int goes unchanged into an integer uniform and converted into a single float, so 2
    // becomes 2.0. Float vectors refuse it.
    if (p.type == ShaderParam::kInt) {
        if (IsIntegerUniform(u.type)) {
            glUniform1i(u.location, p.intValue);
            return true;
        }
        if (n == 1) {
            glUniform1f(u.location, static_cast<float>(p.intValue));
            return true;
        }
        return false;
    }
    if (n == 0) return false;
    // A shorter value fills the first components and zeroes the rest, a longer one is cut.
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // For the vector kinds the type's own number is the count of components given. A two-component
    // (3, 5) set on a vec4 arrives as (3, 5, 0, 0).
    const int32_t given = p.type == ShaderParam::kFloat ? 1 : p.type;
    for (int32_t i = 0; i < std::min(given, 4); ++i) v[i] = p.values[i];
    switch (n) {
    case 1: glUniform1f(u.location, v[0]); break;
    case 2: glUniform2f(u.location, v[0], v[1]); break;
    case 3: glUniform3f(u.location, v[0], v[1], v[2]); break;
    default: glUniform4f(u.location, v[0], v[1], v[2], v[3]); break;
    }
    // Speaks for this call alone because WriteParameter empties the error queue beforehand.
    return glGetError() == GL_NO_ERROR;
}

} // namespace

// ---- Programs --------------------------------------------------------------------------------------

namespace gfx::gl {

uint32_t GetPixelProgram()
{
    return g_boundPass ? g_boundPass->program : 0;
}

// Makes the bound pass current for the coming draw and fills the uniforms of the shared vertex
// stage. False means that no pass is bound and the combiner has to draw. The program stays current
// on return. A null matrix leaves the value written earlier. GL ignores writes to location -1, so
// a program may lack any of these uniforms.
bool UsePixelProgram(int32_t transformed, const float viewport[4], float scale, float depth, const float* world,
                     const float* view, const float* projection, bool hasTexture0)
{
    if (!g_boundPass || g_boundPass->program == 0) return false;
    const PixelProgram& p = *g_boundPass;
    glUseProgram(p.program);
    glUniform1i(p.uTransformed, transformed);
    glUniform4f(p.uViewport, viewport[0], viewport[1], viewport[2], viewport[3]);
    glUniform1f(p.uScale, scale);
    glUniform1f(p.uDepth, depth);
    if (world) glUniformMatrix4fv(p.uWorld, 1, GL_FALSE, world);
    if (view) glUniformMatrix4fv(p.uView, 1, GL_FALSE, view);
    if (projection) glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, projection);
    if (p.uHasTexture >= 0) glUniform1i(p.uHasTexture, hasTexture0 ? 1 : 0);
    ++g_pixelDraws;
    return true;
}

uint64_t GetPixelProgramDraws()
{
    return g_pixelDraws;
}

// Builds one program from a fragment shader file and the shared vertex shader. out is emptied
// first and set near the end, so it is null after each failure. A context must be current.
bool CompileShader(std::shared_ptr<PixelProgram>& out, const std::string& path, const char* entryPoint)
{
    out.reset();
    vfs::FileData file;
    if (!vfs::VFS::GetInstance().GetFile(path, file) || !file.data) {
        LOG_MSG(MSG_ERROR) << "Shader file not found: " << path;
        return false;
    }
    LOG_MSG(MSG_COMMENT) << "Compiling shader " << path;
    // GLSL's entry point is always main; the name is kept for the callers' sake.
    (void)entryPoint;
    if (!gfx::gl::HasCurrentContext()) {
        LOG_MSG(MSG_ERROR) << "Shader compilation failed: no OpenGL context";
        return false;
    }
    std::string error;
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, reinterpret_cast<const char*>(file.data),
                                         static_cast<GLint>(file.size), error);
    if (fragment == 0) {
        LOG_MSG(MSG_ERROR) << "Shader compilation failed: " << error;
        return false;
    }
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kCombinerVertexShader, -1, error);
    if (vertex == 0) {
        glDeleteShader(fragment);
        LOG_MSG(MSG_ERROR) << "Shader compilation failed: " << error;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // A linked program keeps its own code, so both shader objects can go at once, whether or not
    // linking worked.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        LOG_MSG(MSG_ERROR) << "Shader compilation failed: " << ProgramLog(program);
        glDeleteProgram(program);
        return false;
    }

    std::shared_ptr<PixelProgram> result(new PixelProgram, ProgramDeleter{});
    result->program = program;
    result->uTransformed = glGetUniformLocation(program, "uTransformed");
    result->uViewport = glGetUniformLocation(program, "uViewport");
    result->uScale = glGetUniformLocation(program, "uScale");
    result->uDepth = glGetUniformLocation(program, "uDepth");
    result->uWorld = glGetUniformLocation(program, "uWorld");
    result->uView = glGetUniformLocation(program, "uView");
    result->uProjection = glGetUniformLocation(program, "uProjection");
    result->uHasTexture = glGetUniformLocation(program, "uHasTexture");

    GLint previous = 0;
    // glUniform1i acts on the current program, so the new one is made current to assign its
    // samplers, and the former one is put back after the loop.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    LOG_MSG(MSG_COMMENT) << "Constants for shader: ";
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        std::string uniformName(name, static_cast<size_t>(std::max<GLsizei>(length, 0)));
        LOG_MSG(MSG_COMMENT) << i << " : " << uniformName << " type " << static_cast<int32_t>(type);
        // Looked up under the full name before the bracket is cut: an array listed as weights[0]
        // keeps that location but is stored as weights.
        const GLint location = glGetUniformLocation(program, uniformName.c_str());
        // An array is found by its bare name too.
        const size_t bracket = uniformName.find('[');
        if (bracket != std::string::npos) uniformName.resize(bracket);
        result->uniforms[uniformName] = PixelProgram::Uniform{location, static_cast<uint32_t>(type)};
        // Samplers read the texture stages of the same number as the combiner's.
        if (type == GL_SAMPLER_2D) glUniform1i(location, uniformName == "uTexture1" ? 1 : 0);
    }
    glUseProgram(static_cast<GLuint>(previous));
    out = std::move(result);
    LOG_MSG(MSG_COMMENT) << "Successfully compiled and created shader " << path;
    return true;
}

} // namespace gfx::gl

// ---- GLShader ----------------------------------------------------------------------------------------

GLShader::GLShader(GLGraphics* graphics) : graphics_(graphics) {}

// An active shader is ended first, which for several passes still draws what was collected and
// gives the former target back. The global pointers are then cleared if they name this object, so
// they do not dangle.
GLShader::~GLShader()
{
    if (active_) End();
    if (Shader::GetCurrent() == this) Shader::SetCurrent(nullptr);
    if (Shader::GetApplied() == this) Shader::SetApplied(nullptr);
    std::erase(g_liveClones, this);
}

// True for a shader that came from Clone; a package held by the library is not in the list.
bool GLShader::IsLive() const
{
    return std::find(g_liveClones.begin(), g_liveClones.end(), this) != g_liveClones.end();
}

size_t GLShader::CountLiveClones()
{
    return g_liveClones.size();
}

// Looks at the first pass alone. A later pass may be null, and while it is bound UsePixelProgram
// returns false, so the combiner draws it.
bool GLShader::IsValid()
{
    return passes_[0] != nullptr;
}

const gl::PixelProgram* GLShader::GetPass(int32_t index) const
{
    if (index < 0 || index >= kMaxPasses) return nullptr;
    return passes_[index].get();
}

// Slots may be filled in any order: passCount_ is the highest index plus one, so adding index 2
// alone makes it 3. RelinkClones finds the package of a clone by name_, so it has to match the
// package's name.
void GLShader::AddPass(int32_t index, std::shared_ptr<gl::PixelProgram> program, const std::string& name)
{
    if (!LOG_CHECK(index >= 0 && index < kMaxPasses)) return;
    passes_[index] = std::move(program);
    name_ = name;
    passCount_ = std::max(passCount_, index + 1);
}

// Changes nothing in GL: it records the pass, and UsePixelProgram makes it current at the next
// draw. An index out of range, such as -1, goes back to the combiner. The shared pointer keeps the
// program alive while it is bound.
void GLShader::BindPass(int32_t index)
{
    g_boundPass = index >= 0 && index < kMaxPasses ? passes_[index] : nullptr;
}

// Writes into the program of the current pass; a name that program does not have is ignored
// without a log line. Clones of a package share programs and GL stores uniform values in the
// program, so a value written through one clone stays until it is written again.
void GLShader::WriteParameter(const ShaderParam& param)
{
    // A multi-pass shader outside Begin and End has no pass to write into: the value waits for
    // the passes of the next End.
    if (currentPass_ < 0 || currentPass_ >= passCount_) {
        Queue(param);
        return;
    }
    const gl::PixelProgram* pass = passes_[currentPass_].get();
    if (!pass || pass->program == 0 || !gfx::gl::HasCurrentContext()) return;
    const auto found = pass->uniforms.find(param.name);
    if (found == pass->uniforms.end()) return;
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(pass->program);
    // Drop older errors so that only this call's are seen (bounded: a lost context repeats).
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    const bool ok = SetUniform(found->second, param);
    glUseProgram(static_cast<GLuint>(previous));
    if (!ok) {
        const char* tried = param.type == ShaderParam::kInt     ? ". Probably wrong type (tried int)"
                            : param.type == ShaderParam::kFloat ? ". Probably wrong type (tried float1)"
                                                                : ". Probably wrong type (tried float4)";
        LOG_MSG(MSG_ERROR) << "Failed to set pixel shader parameter " << param.name << tried;
    }
}

namespace {
// A single-pass shader takes values at once while active; a multi-pass one while idle.
bool QueuesNow(int32_t passCount, bool active)
{
    // With one pass, an idle shader queues and an active one writes. With several, an active
    // shader queues, and an idle one goes to WriteParameter, which queues too once End has moved
    // currentPass_ past the last pass.
    return (passCount == 1 && !active) || (passCount > 1 && active);
}
} // namespace

void GLShader::SetParameter(const std::string& name, int32_t value)
{
    if (QueuesNow(passCount_, active_)) return QueueParameter(name, value);
    WriteParameter(ShaderParam::Int(name, value));
}

void GLShader::SetParameter(const std::string& name, const math::Vec4& value)
{
    if (QueuesNow(passCount_, active_)) return QueueParameter(name, value);
    WriteParameter(ShaderParam::Float4(name, value));
}

void GLShader::SetParameter(const std::string& name, const math::Vec2& value)
{
    if (QueuesNow(passCount_, active_)) return QueueParameter(name, value);
    WriteParameter(ShaderParam::Float2(name, value));
}

void GLShader::SetParameter(const std::string& name, float value)
{
    if (QueuesNow(passCount_, active_)) return QueueParameter(name, value);
    WriteParameter(ShaderParam::Float(name, value));
}

// Makes this the current shader. With one pass, the program and its values take effect for the
// draws that follow, which go straight to their target. With several, drawing is diverted into the
// first screen copy and reaches the former target only through End.
void GLShader::Begin()
{
    if (!IsValid()) return;
    currentPass_ = 0;
    active_ = true;
    // Lets End start the surrounding shader again. A Begin on the shader that is already current
    // records none, or End would restart the very shader it is ending.
    enclosing_ = Shader::GetCurrent() == this ? nullptr : Shader::GetCurrent();
    Shader::SetCurrent(this);
    if (passCount_ == 1) {
        BindPass(0);
        MergeDefaults();
        ApplyParameters(false);
        if (graphics_) graphics_->ApplyShaderParams();
        Shader::SetApplied(this);
        return;
    }
    if (!graphics_) return;
    // The screen copies are this frame's: Present keeps its copy of the scene for it.
    graphics_->RequestScreenCopy();
    // Everything drawn until End lands in the first screen copy.
    GLint saved = 0;
    // The target may be the scene, an image cache or a kept picture, so it is asked for here,
    // before the library's own targets are bound.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved);
    savedTarget_ = saved;
    gl::ShaderLibrary& library = gl::ShaderLibrary::GetInstance();
    const GLuint first = library.GetTargetFramebuffer(*graphics_, 0);
    const GLuint second = library.GetTargetFramebuffer(*graphics_, 1);
    if (first == 0 || second == 0) {
        LOG_MSG(MSG_ERROR) << "No render targets for the passes of shader " << name_;
        return;
    }
    library.FollowScreenCopies(*graphics_);
    // Both targets start transparent black. Nothing reaches the second before the first pass
    // draws into it, so it is cleaned then: one target switch fewer.
    if (library.ClearsWholeTargets()) {
        gl::BindDrawTarget(second);
        library.CleanTarget(*graphics_, 1);
    }
    // Clears go to the bound target, so binding comes first. The binding also stays in place for
    // the caller's draws.
    gl::BindDrawTarget(first);
    library.CleanTarget(*graphics_, 0);
    // Starts collecting the area the draws touch; End limits the passes to it.
    graphics_->BeginDirtyRect();
}

namespace {
// The pixels a rectangle of positions may touch: whole pixels, one more on each side for the
// rasteriser's rounding and filtering.
void PixelBounds(float x0, float y0, float x1, float y1, int32_t out[4])
{
    const auto clampToInt = [](float v) { return static_cast<int32_t>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    out[0] = clampToInt(std::floor(x0)) - 1;
    out[1] = clampToInt(std::floor(y0)) - 1;
    out[2] = clampToInt(std::ceil(x1)) + 1;
    out[3] = clampToInt(std::ceil(y1)) + 1;
}
} // namespace

// Does the real work of a multi-pass shader: takes the area drawn since Begin, sends it through
// each pass between the two screen copies and draws the result into savedTarget_. On a shader that
// is not active or not valid it drops the queued values and clears the current and applied shader.
void GLShader::End()
{
    if (!IsValid() || !active_) {
        parameters_.clear();
        Shader::SetCurrent(nullptr);
        Shader::SetApplied(nullptr);
        return;
    }
    active_ = false;
    if (passCount_ > 1 && graphics_) {
        // low starts at 10000, so the test against 9999 below takes an untouched rectangle as
        // nothing drawn.
        math::Vec2 low{10000.0f, 10000.0f}, high{0.0f, 0.0f};
        graphics_->EndDirtyRect(low, high);
        gl::ShaderLibrary& library = gl::ShaderLibrary::GetInstance();
        // A clear or a draw the rectangle does not see may have reached any pixel of the target.
        if (graphics_->DirtyRectMissedDraws()) library.MarkTargetWhole(0);
        // Asked for again because the screen copies may have been replaced since Begin; the
        // framebuffers follow them.
        const GLuint framebuffers[2] = {library.GetTargetFramebuffer(*graphics_, 0),
                                        library.GetTargetFramebuffer(*graphics_, 1)};
        const uint32_t textures[2] = {graphics_->GetScreenCopyTexture(0), graphics_->GetScreenCopyTexture(1)};
        const float width = static_cast<float>(graphics_->GetScreenWidth());
        const float height = static_cast<float>(graphics_->GetScreenHeight());
        if (low.x < 9999.0f && low.y < 9999.0f && framebuffers[0] != 0 && framebuffers[1] != 0 && width > 0.0f &&
            height > 0.0f) {
            int32_t drawn[4];
            PixelBounds(low.x, low.y, high.x, high.y, drawn);
            // Records what the caller's draws dirtied in the first copy, so that the next
            // CleanTarget clears that much.
            library.MarkTarget(0, drawn[0], drawn[1], drawn[2], drawn[3]);
            // The drawn area and a margin for the effect's spread, in pixels and as texture
            // coordinates of the full-screen targets.
            const float x0 = std::max(0.0f, low.x - 10.0f), y0 = std::max(0.0f, low.y - 10.0f);
            const float x1 = std::min(width, high.x + 10.0f), y1 = std::min(height, high.y + 10.0f);
            int32_t covered[4];
            PixelBounds(x0, y0, x1, y1, covered);
            // On a screen 800 wide, drawing from x 100 to 150 makes a quad from 90 to 160, with u
            // from 0.1125 to 0.2.
            const float u0 = x0 / width, v0 = y0 / height, u1 = x1 / width, v1 = y1 / height;
            const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                         {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
            // The draw scales positions by the display scale again; the tracked area is scaled already.
            float scale = graphics_->GetDisplayScale();
            // The scale is capped at 1 while an image cache is the target, as
            // GLImageCache::BeginRender caps its UV factor.
            if (gfx::IsRenderingToImageCache() && scale > 1.0f) scale = 1.0f;
            if (scale <= 0.0f) scale = 1.0f;
            Vertex2D quad[6];
            for (int i = 0; i < 6; ++i) {
                // At a display scale of 2, a tracked x of 90 is stored as 45 and lands on 90 again
                // when drawn.
                quad[i].x = corners[i][0] / scale;
                quad[i].y = corners[i][1] / scale;
                quad[i].color = 0xFFFFFFFFu;
                quad[i].u = corners[i][2];
                quad[i].v = corners[i][3];
            }
            graphics_->SetShaderParams(width, height);
            // The copies swap roles after each pass. With two passes, pass 0 reads copy 0 and
            // writes copy 1, pass 1 reads copy 1 and writes copy 0, and the last swap leaves
            // source at 0, where the result is. With three passes the result is in copy 1.
            int32_t source = 0, destination = 1;
            for (int32_t p = 0; p < passCount_; ++p) {
                // WriteParameter picks its program by this index, so it must be set before the
                // parameters are applied.
                currentPass_ = p;
                gl::BindDrawTarget(framebuffers[destination]);
                // Cleared as a whole target would be: a pass reads beyond its quad.
                library.CleanTarget(*graphics_, destination);
                gl::BindTexture(0, textures[source]);
                BindPass(p);
                MergeDefaults();
                ApplyParameters(false);
                graphics_->ApplyShaderParams();
                Vertex2D copy[6];
                // Each pass draws a fresh copy, so the corners stay as computed for the next one
                // whatever the draw does to its vertices.
                std::copy(quad, quad + 6, copy);
                graphics_->DrawVertex2D(copy, 6, gfx::PRIM_TRIANGLELIST);
                // Marked so that the area is cleared before this target takes another pass or the
                // next run.
                library.MarkTarget(destination, covered[0], covered[1], covered[2], covered[3]);
                std::swap(source, destination);
            }
            // Past the last pass: WriteParameter queues values set from now on for the next run.
            currentPass_ = passCount_;
            gl::BindDrawTarget(static_cast<GLuint>(savedTarget_));
            gl::BindTexture(0, textures[source]);
            // The composite only shows the finished texture, so the combiner draws it.
            BindPass(-1);
            if (compositeCopies_) {
                // Into a kept picture: the result as it stands; blending and the alpha test
                // apply when the picture is drawn.
                const int32_t blend = graphics_->GetRenderModeState(gfx::RM_ALPHABLEND);
                const int32_t alphaTest = graphics_->GetRenderModeState(gfx::RM_ALPHATEST);
                graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 0);
                graphics_->SetRenderMode(gfx::RM_ALPHATEST, 0);
                graphics_->DrawVertex2D(quad, 6, gfx::PRIM_TRIANGLELIST);
                graphics_->SetRenderMode(gfx::RM_ALPHABLEND, blend);
                graphics_->SetRenderMode(gfx::RM_ALPHATEST, alphaTest);
            } else {
                graphics_->DrawVertex2D(quad, 6, gfx::PRIM_TRIANGLELIST);
            }
            // The target must not stay bound as a texture while it is drawn into again.
            gl::BindTexture(0, 0);
        } else {
            // With nothing drawn, no screen size or a target missing, the passes are skipped and
            // the former target is bound again.
            currentPass_ = passCount_;
            gl::BindDrawTarget(static_cast<GLuint>(savedTarget_));
        }
    }
    // Cleared before the enclosing shader begins. Its Begin reads the current shader, and if it
    // found this one it would record it as its own enclosing shader and later restart it.
    Shader::SetCurrent(nullptr);
    Shader::SetApplied(nullptr);
    Shader* enclosing = enclosing_;
    enclosing_ = nullptr;
    if (enclosing) {
        enclosing->Begin();
    } else {
        BindPass(-1);
    }
}

// The place on screen is left out, since one kept picture serves many places; FindKept compares
// the part-pixel phase separately. name_ stands for the programs, which works because Compile
// drops the kept pictures when it replaces them. Equal keys are taken as equal pictures without a
// further check.
uint64_t GLShader::KeptKey(const Picture& picture) const
{
    // FNV-1a over everything the passes' result depends on.
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    };
    const auto mixText = [&](std::string_view text) {
        mix(text.data(), text.size());
        // The closing zero keeps neighbouring texts apart: without it "ab" then "c" would feed the
        // hash the same bytes as "a" then "bc".
        const char end = '\0';
        mix(&end, 1);
    };
    mixText(name_);
    for (const std::vector<ShaderParam>* list : {&parameters_, &defaults_}) {
        for (const ShaderParam& p : *list) {
            mixText(p.name);
            mix(&p.type, sizeof(p.type));
            mix(&p.intValue, sizeof(p.intValue));
            mix(p.values, sizeof(p.values));
        }
        // Ends each list, so the same value queued or held as a default feeds the hash different
        // bytes.
        const char next = '\1';
        mix(&next, 1);
    }
    mixText(picture.key);
    mix(&picture.size.x, sizeof(float));
    mix(&picture.size.y, sizeof(float));
    mix(&picture.colour, sizeof(picture.colour));
    return h;
}

// Draws a picture through the passes once, keeps the result in a texture and afterwards draws that
// texture. Where a kept copy could differ from a real run it falls back to the base class. A miss
// fills a target through Begin, draw and End; hit or miss, the kept square is then drawn to the
// screen.
void GLShader::DrawPicture(const Picture& picture, const PictureDraw& draw)
{
    if (!draw) return;
    gl::ShaderLibrary& library = gl::ShaderLibrary::GetInstance();
    const auto plain = [&] { Shader::DrawPicture(picture, draw); };
    // Kept pictures stand for a run only where the run itself sees nothing but the picture and
    // its result lands pixel for pixel: one pass chain at a time, unscaled, on the scene's own
    // viewport, the result clear of the screen's edges (where a pass would read past the target).
    if (passCount_ < 2 || !graphics_ || active_ || !IsValid() || Shader::GetCurrent() != nullptr ||
        library.ClearsWholeTargets() || !library.KeepsPictures() || gfx::IsRenderingToImageCache() || graphics_->GetDisplayScale() != 1.0f ||
        !gfx::gl::HasCurrentContext()) {
        return plain();
    }
    const float width = static_cast<float>(graphics_->GetScreenWidth());
    const float height = static_cast<float>(graphics_->GetScreenHeight());
    const math::Vec2 at = picture.at, size = picture.size;
    const float margin = static_cast<float>(gl::ShaderLibrary::kKeptMargin);
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        return plain();
    }
    GLint viewport[4] = {0, 0, 0, 0};
    // The kept quad is placed in screen pixels, so the viewport has to be the whole screen
    // starting at 0, 0.
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || static_cast<float>(viewport[2]) != width ||
        static_cast<float>(viewport[3]) != height) {
        return plain();
    }
    // A run whose result lies wholly off the screen draws nothing there.
    if (at.x + size.x + margin < 0.0f || at.y + size.y + margin < 0.0f || at.x - margin > width ||
        at.y - margin > height) {
        return;
    }
    // The right and bottom sides need one pixel more than the margin, room for a picture that
    // starts part-way into a pixel.
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || size.x > 256.0f || size.y > 256.0f || at.x < margin ||
        at.y < margin || at.x + size.x + margin + 1.0f > width || at.y + size.y + margin + 1.0f > height) {
        return plain();
    }
    // The place in 1/256 pixel: whole pixels and the part-pixel phase.
    const auto place = [](float v, int32_t& whole, int32_t& phase) {
        // 10.25 becomes 2624, which is whole 10 and phase 64. 12.999 rounds to 3328, which is
        // whole 13 and phase 0.
        const auto fixed = static_cast<int64_t>(std::floor(static_cast<double>(v) * 256.0 + 0.5));
        whole = static_cast<int32_t>(fixed >> 8);
        phase = static_cast<int32_t>(fixed & 255);
    };
    int32_t wholeX = 0, wholeY = 0, phaseX = 0, phaseY = 0;
    place(at.x, wholeX, phaseX);
    place(at.y, wholeY, phaseY);
    const uint64_t key = KeptKey(picture);
    // A picture at x 10.25 and the same one at 30.25 share a phase and so a kept target; at 10.5
    // it needs another.
    gl::ShaderLibrary::KeptPicture* kept = library.FindKept(*graphics_, key, phaseX, phaseY);
    if (!kept) {
        // Without keep, a target that already exists is still used, but no new one is made.
        if (!picture.keep) return plain();
        // A 40x30 picture needs 40 plus two margins plus 2, and the side is the next power of two
        // from 16 up. Few distinct sides let MakeKept reuse an evicted target more often.
        const int32_t need = static_cast<int32_t>(std::ceil(std::max(size.x, size.y))) + 2 * gl::ShaderLibrary::kKeptMargin + 2;
        int32_t side = 16;
        while (side < need) side *= 2;
        kept = library.MakeKept(key, phaseX, phaseY, side);
        if (!kept) return plain();
        // The run draws into the kept target with the picture's whole-pixel place moved to the
        // margin; its composite copies the passes' result as it stands, so that drawing it later
        // blends as the run's own composite would have.
        GLint scene = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &scene);
        // Bound before Begin, which records the draw framebuffer as the place where End puts the
        // composite.
        gl::BindDrawTarget(kept->framebuffer);
        // A reused target still holds its former picture.
        graphics_->ClearColourArea(0, 0, kept->side, kept->side);
        Begin();
        // A picture at x 100.25 is shifted by the margin minus 100 and lands at the margin plus
        // 0.25, so its phase is kept.
        draw(math::Vec2(static_cast<float>(gl::ShaderLibrary::kKeptMargin - wholeX),
                        static_cast<float>(gl::ShaderLibrary::kKeptMargin - wholeY)));
        // Set around End alone, because the composite is drawn there, and taken back so that
        // ordinary runs blend as usual.
        compositeCopies_ = true;
        End();
        compositeCopies_ = false;
        gl::BindDrawTarget(static_cast<GLuint>(scene));
        ++gl::GetTargetWork().keptFills;
    } else {
        ++gl::GetTargetWork().keptDraws;
    }
    // One pixel of the kept target for one pixel of the screen, its top-left row first.
    const float x0 = static_cast<float>(wholeX - gl::ShaderLibrary::kKeptMargin);
    const float y0 = static_cast<float>(wholeY - gl::ShaderLibrary::kKeptMargin);
    const float x1 = x0 + static_cast<float>(kept->side), y1 = y0 + static_cast<float>(kept->side);
    const float corners[6][4] = {{x0, y0, 0.0f, 0.0f}, {x1, y0, 1.0f, 0.0f}, {x1, y1, 1.0f, 1.0f},
                                 {x0, y0, 0.0f, 0.0f}, {x1, y1, 1.0f, 1.0f}, {x0, y1, 0.0f, 1.0f}};
    Vertex2D quad[6];
    for (int i = 0; i < 6; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
        quad[i].color = 0xFFFFFFFFu;
        quad[i].u = corners[i][2];
        quad[i].v = corners[i][3];
    }
    gl::BindTexture(0, kept->texture);
    graphics_->DrawVertex2D(quad, 6, gfx::PRIM_TRIANGLELIST);
    // Unbound so that a later fill does not draw into a texture that is still bound for reading.
    gl::BindTexture(0, 0);
}

// The clone shares the compiled programs but has its own copy of the defaults; values queued on
// the original are not taken along. The caller owns the returned object.
Shader* GLShader::Clone()
{
    auto* clone = new GLShader(graphics_);
    clone->passCount_ = passCount_;
    clone->defaults_ = defaults_;
    for (int32_t i = 0; i < kMaxPasses; ++i) clone->passes_[i] = passes_[i];
    clone->name_ = name_;
    g_liveClones.push_back(clone);
    return clone;
}

// Gives clones the programs of the freshly loaded package of the same name. A clone whose package
// is gone is left as it is, and its own references keep the old programs alive.
void GLShader::RelinkClones(GLGraphics& graphics)
{
    for (GLShader* clone : g_liveClones) {
        const GLShader* package = gl::ShaderLibrary::GetInstance().Find(clone->name_);
        if (!package) continue;
        for (int32_t i = 0; i < kMaxPasses; ++i) clone->passes_[i] = package->passes_[i];
        clone->graphics_ = &graphics;
    }
}

// ---- ShaderLibrary -------------------------------------------------------------------------------------

namespace gfx::gl {

namespace {
std::unique_ptr<ShaderLibrary> g_library;
}

// Made on first use, so the call after ResetForTests starts with an empty library.
ShaderLibrary& ShaderLibrary::GetInstance()
{
    if (!g_library) g_library = std::make_unique<ShaderLibrary>();
    return *g_library;
}

void ShaderLibrary::ResetForTests()
{
    g_library.reset();
    // The bound pass holds its own reference, so clearing the library would not stop it from
    // drawing.
    g_boundPass.reset();
    Shader::SetCurrent(nullptr);
    Shader::SetApplied(nullptr);
}

ShaderLibrary::~ShaderLibrary()
{
    Release();
}

// Programs that clones still hold outlive these maps and go when the clones are relinked or
// deleted.
void ShaderLibrary::Release()
{
    packages_.clear();
    compiled_.clear();
    ReleaseTargets();
}

// Gives the kept picture for this key and phase, or null. The pointer leads into kept_, so it
// holds only until an entry is added or removed. When the screen size or the first screen copy has
// changed, the whole store is dropped and the call counts as a miss.
ShaderLibrary::KeptPicture* ShaderLibrary::FindKept(GLGraphics& graphics, uint64_t key, int32_t phaseX, int32_t phaseY)
{
    // The passes' reach is in the screen's texels: another size makes other pictures. Screen
    // copies made again mean the device objects were, and the kept targets may be gone with them.
    if (graphics.GetScreenWidth() != keptWidth_ || graphics.GetScreenHeight() != keptHeight_ ||
        graphics.GetScreenCopyTexture(0) != keptCopy_) {
        DropKept();
        keptWidth_ = graphics.GetScreenWidth();
        keptHeight_ = graphics.GetScreenHeight();
        keptCopy_ = graphics.GetScreenCopyTexture(0);
        return nullptr;
    }
    for (KeptPicture& kept : kept_) {
        if (kept.key == key && kept.phaseX == phaseX && kept.phaseY == phaseY) {
            // The clock goes up with each use, so the smallest lastUse belongs to the entry unused
            // for longest.
            kept.lastUse = ++keptClock_;
            return &kept;
        }
    }
    return nullptr;
}

// Provides an entry with a square target of the given side, evicting one when the store is full.
// It does not look for an existing match, so call it after FindKept has missed. The caller must
// clear and fill the target, as a reused one still holds its old pixels. Null means no context, a
// bad side or an incomplete framebuffer.
ShaderLibrary::KeptPicture* ShaderLibrary::MakeKept(uint64_t key, int32_t phaseX, int32_t phaseY, int32_t side)
{
    if (!gfx::gl::HasCurrentContext() || side <= 0) return nullptr;
    KeptPicture* slot = nullptr;
    if (kept_.size() >= kMaxKept) {
        // The least recently used makes room; a target of the same side is reused as it is.
        slot = &*std::min_element(kept_.begin(), kept_.end(),
                                  [](const KeptPicture& a, const KeptPicture& b) { return a.lastUse < b.lastUse; });
        if (slot->side != side) {
            if (slot->framebuffer != 0) glDeleteFramebuffers(1, &slot->framebuffer);
            if (slot->texture != 0) glDeleteTextures(1, &slot->texture);
            // Zero names make the block below build a target of the new side.
            slot->framebuffer = slot->texture = 0;
        }
    } else {
        kept_.emplace_back();
        slot = &kept_.back();
    }
    if (slot->texture == 0) {
        GLint previousTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The square is drawn one texel to a pixel, so nearest filtering hands the passes' result
        // on unchanged.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
        uint32_t status = 0;
        const GLuint framebuffer = CreateTextureFramebuffer(texture, status);
        if (framebuffer == 0) {
            LOG_MSG(MSG_ERROR) << "Kept picture target is incomplete: " << static_cast<int32_t>(status);
            glDeleteTextures(1, &texture);
            // Without a target the entry must not stay where FindKept could match it. Subtracting
            // the vector's start turns the pointer into an index.
            kept_.erase(kept_.begin() + (slot - kept_.data()));
            return nullptr;
        }
        slot->texture = texture;
        slot->framebuffer = framebuffer;
    }
    slot->key = key;
    slot->phaseX = phaseX;
    slot->phaseY = phaseY;
    slot->side = side;
    slot->lastUse = ++keptClock_;
    return slot;
}

// Without a context the GL names are only forgotten. A texture still on stage 0 or 1 is unbound
// before it is deleted, because GL may give its name to a new texture.
void ShaderLibrary::DropKept()
{
    if (gfx::gl::HasCurrentContext()) {
        for (KeptPicture& kept : kept_) {
            if (kept.framebuffer != 0) glDeleteFramebuffers(1, &kept.framebuffer);
            if (kept.texture != 0) {
                for (int32_t stage = 0; stage < 2; ++stage) {
                    if (gfx::gl::GetBoundTexture(stage) == kept.texture) gfx::gl::BindTexture(stage, 0);
                }
                glDeleteTextures(1, &kept.texture);
            }
        }
    }
    kept_.clear();
}

// Deletes the framebuffers but not the screen copies under them, which come from the graphics
// object. The zeroed size makes the next FindKept start over, and the areas go back to whole, so
// the next clean covers everything.
void ShaderLibrary::ReleaseTargets()
{
    DropKept();
    keptWidth_ = keptHeight_ = keptCopy_ = 0;
    for (int i = 0; i < 2; ++i) {
        if (targetFramebuffers_[i] != 0 && gfx::gl::HasCurrentContext()) glDeleteFramebuffers(1, &targetFramebuffers_[i]);
        targetFramebuffers_[i] = 0;
        targetTextures_[i] = 0;
        targetAreas_[i] = TargetArea{};
    }
}

// Gives the framebuffer over screen copy 0 or 1, built on first use and again when the texture's
// name changes. 0 means a bad index, no context, no texture or an incomplete framebuffer; after an
// incomplete one the next call tries again.
uint32_t ShaderLibrary::GetTargetFramebuffer(GLGraphics& graphics, int32_t index)
{
    if (index < 0 || index > 1 || !gfx::gl::HasCurrentContext()) return 0;
    const uint32_t texture = graphics.GetScreenCopyTexture(index);
    if (texture == 0) return 0;
    // The screen copies are made again with the device: follow them.
    if (targetTextures_[index] != texture || targetFramebuffers_[index] == 0) {
        if (targetFramebuffers_[index] != 0) glDeleteFramebuffers(1, &targetFramebuffers_[index]);
        targetFramebuffers_[index] = 0;
        uint32_t status = 0;
        const GLuint fb = CreateTextureFramebuffer(texture, status);
        if (fb == 0) {
            LOG_MSG(MSG_ERROR) << "Render target for shader passes is incomplete: " << static_cast<int32_t>(status);
            return 0;
        }
        targetFramebuffers_[index] = fb;
        targetTextures_[index] = texture;
        // A new texture holds anything.
        targetAreas_[index] = TargetArea{};
    }
    return targetFramebuffers_[index];
}

// A newly made screen copy may have overwritten target 0 outside the recorded area, so the record
// is given up. Comparing the counter does this once per change, not at each Begin.
void ShaderLibrary::FollowScreenCopies(const GLGraphics& graphics)
{
    if (graphics.GetScreenCopiesMade() == screenCopiesSeen_) return;
    screenCopiesSeen_ = graphics.GetScreenCopiesMade();
    MarkTargetWhole(0);
}

// Clears what was marked since the last clean and records the target as clean; a target with no
// marks costs no clear. The clear goes to the bound target, so the caller must bind the one that
// index names.
void ShaderLibrary::CleanTarget(GLGraphics& graphics, int32_t index)
{
    TargetArea& area = targetAreas_[index == 1 ? 1 : 0];
    if (area.whole || clearWholeTargets_) graphics.Clear(0, 1.0f, 0, true, true, true);
    else if (!area.IsClean()) graphics.ClearColourArea(area.x0, area.y0, area.x1, area.y1);
    area = TargetArea{0, 0, 0, 0, false};
}

// Grows one rectangle to cover each marked area: (10, 10, 50, 50) and (40, 0, 80, 20) give (10, 0,
// 80, 50). Empty areas are ignored, and a target marked whole stays so until it is cleaned.
void ShaderLibrary::MarkTarget(int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    TargetArea& area = targetAreas_[index == 1 ? 1 : 0];
    if (area.whole) return;
    if (x1 <= x0 || y1 <= y0) return;
    if (area.IsClean()) {
        area.x0 = x0, area.y0 = y0, area.x1 = x1, area.y1 = y1;
    } else {
        area.x0 = std::min(area.x0, x0), area.y0 = std::min(area.y0, y0);
        area.x1 = std::max(area.x1, x1), area.y1 = std::max(area.y1, y1);
    }
}

void ShaderLibrary::MarkTargetWhole(int32_t index)
{
    // A default TargetArea means whole: anything may be in the target.
    targetAreas_[index == 1 ? 1 : 0] = TargetArea{};
}

// Rebuilds everything from the shader files, and the order matters: the old objects go first, then
// each file is compiled, then packages are put together from the compiled programs, and last the
// clones switch to the new ones.
void ShaderLibrary::Compile(GLGraphics& graphics)
{
    if (!graphics.HasPixelShader3()) return;
    g_boundPass.reset();
    // Noted before Release empties the map; on a first load there are no older clones to relink.
    const bool hadPackages = !packages_.empty();
    Release();

    std::string pattern;
    if (vfs::VFS::GetInstance().ResolveDataPath("shaders/*.glsl", pattern)) {
        num::FileList files;
        files.Scan(pattern);
        for (int32_t i = 0; i < files.GetCount(); ++i) {
            if (files.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) continue;
            std::shared_ptr<PixelProgram> program;
            const std::string path = "shaders/" + util::GetFileName(files.GetPath(i));
            // A file that fails to compile gets no entry, so the packages see its passes as not
            // compiled.
            if (CompileShader(program, path, "main")) compiled_[files.GetFileName(i)] = std::move(program);
        }
    }
    LoadShaderPackages(graphics, "shaders/shaderpackages.lua");
    if (hadPackages) GLShader::RelinkClones(graphics);
}

// Hands the table reader two callbacks: one answers whether a fragment file has been compiled, the
// other turns a definition into a package. The list the reader also fills is not needed here.
void ShaderLibrary::LoadShaderPackages(GLGraphics& graphics, const std::string& path)
{
    std::vector<ShaderPackageDef> unused;
    const auto isCompiled = [this](const std::string& name) { return compiled_.count(name) != 0; };
    const auto build = [&](const ShaderPackageDef& def) {
        auto shader = std::make_unique<GLShader>(&graphics);
        for (const ShaderPassDef& pass : def.passes) {
            std::shared_ptr<PixelProgram> program;
            if (pass.compiled) program = compiled_[pass.fragment];
            // The table counts passes from 1, the slots from 0. A pass that is not compiled is
            // added as null, so the others keep their slots; if it is pass 1, IsValid rejects the
            // package.
            shader->AddPass(pass.number - 1, std::move(program), def.name);
            // Each pass replaces the defaults: the package keeps those of the last pass read.
            shader->SetDefaults(pass.params, true);
        }
        if (shader->IsValid()) {
            // A later definition of the same name replaces the earlier one.
            packages_[def.name] = std::move(shader);
            LOG_MSG(MSG_COMMENT) << "  Package ready";
        } else {
            LOG_MSG(MSG_COMMENT) << "  Package discarded (no valid shader sets)";
        }
    };
    LoadShaderPackageTable(path, isCompiled, unused, build);
}

// The library owns the result, which is gone after Release or once another package takes its name.
GLShader* ShaderLibrary::Find(const std::string& name) const
{
    const auto found = packages_.find(name);
    return found == packages_.end() ? nullptr : found->second.get();
}

// Each call makes a new clone with parameters of its own, which the caller has to delete. An
// unknown name gives null.
Shader* ShaderLibrary::GetPackage(const std::string& name) const
{
    GLShader* package = Find(name);
    return package ? package->Clone() : nullptr;
}

} // namespace gfx::gl
