/*
 * Carries GL errors from the driver to the log. The driver's callback and the glGetError check at
 * the end of a DrawScope both ask one process-wide ErrorReport for a verdict, so a message
 * repeated through one path is logged once. InstallDebugOutput needs a current context and starts
 * the report afresh; while g_installed is set, DrawScope leaves glGetError alone. g_inDraw chooses
 * between the two wordings of ReportMessage.
 */
#include "graphics/gl/gl_debug.h"

#include <epoxy/gl.h>

#include "core/log.h"

namespace gfx::gl {

namespace {

ErrorReport g_report;
bool g_installed = false;
bool g_inDraw = false;

void GLAPIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint id, GLenum, GLsizei length, const GLchar* message,
                               const void*)
{
    if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR) return;
    std::string text;
    // A negative length means the text ends at its null character; otherwise exactly length
    // characters count.
    if (message) text = length >= 0 ? std::string(message, static_cast<size_t>(length)) : std::string(message);
    // Drivers end some messages with a line break; the log adds its own.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    ReportMessage(source, type, id, text);
}

[[maybe_unused]] const char* ErrorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "unknown GL error";
    }
}

} // namespace

// The cap is tested before the set is touched, so seen_ stops growing once 32 lines are out. The
// 31st new message gives kLog, the 32nd kLogLast, and what follows kSkip.
ErrorReport::Verdict ErrorReport::Admit(uint32_t source, uint32_t type, uint32_t id, const std::string& text)
{
    if (lines_ >= kMaxLines) return kSkip;
    if (!seen_.emplace(source, type, id, text).second) return kSkip;
    ++lines_;
    return lines_ == kMaxLines ? kLogLast : kLog;
}

void ErrorReport::Reset()
{
    seen_.clear();
    lines_ = 0;
}

bool WantsDebugContext()
{
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void ReportMessage(uint32_t source, uint32_t type, uint32_t id, const std::string& text)
{
    const ErrorReport::Verdict verdict = g_report.Admit(source, type, id, text);
    if (verdict == ErrorReport::kSkip) return;
    if (g_inDraw) {
        LOG_MSG(MSG_ERROR) << "Unable to draw array : GL Error: " << text;
    } else {
        LOG_MSG(MSG_ERROR) << "GL Error: " << text;
    }
    if (verdict == ErrorReport::kLogLast) {
        LOG_MSG(MSG_WARNING) << "Further GL errors are not logged";
    }
}

bool InstallDebugOutput()
{
    g_installed = false;
    g_report.Reset();
    if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_KHR_debug")) return false;
    glEnable(GL_DEBUG_OUTPUT);
    // Reported inside the failing call, on this thread: a draw's failure is known as one.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    // Everything is switched off first and then two types on again; in the other order the general
    // call would silence them too.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    glDebugMessageCallback(&OnDebugMessage, nullptr);
    g_installed = true;
    return true;
}

void RemoveDebugOutput()
{
    // Without an installed callback no GL call is made here, which also covers a driver that lacks
    // the extension.
    if (!g_installed) return;
    glDebugMessageCallback(nullptr, nullptr);
    glDisable(GL_DEBUG_OUTPUT);
    g_installed = false;
}

bool IsDebugOutputInstalled()
{
    return g_installed;
}

DrawScope::DrawScope()
{
    g_inDraw = true;
}

DrawScope::~DrawScope()
{
    g_inDraw = false;
#ifndef NDEBUG
    // Only where assertions are on: a glGetError per draw stalls the driver.
    if (!g_installed) {
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            const std::string name = ErrorName(error);
            // Source and type are 0 on this path, so the error code and its name alone tell
            // entries apart: a second GL_INVALID_ENUM is skipped.
            const ErrorReport::Verdict verdict = g_report.Admit(0, 0, error, name);
            if (verdict != ErrorReport::kSkip) {
                LOG_MSG(MSG_ERROR) << "Unable to draw array : GL Error: " << name;
                if (verdict == ErrorReport::kLogLast) LOG_MSG(MSG_WARNING) << "Further GL errors are not logged";
            }
        }
    }
#endif
}

} // namespace gfx::gl
