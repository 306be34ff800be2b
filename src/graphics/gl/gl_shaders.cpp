#include "graphics/gl/gl_shaders.h"

#include <epoxy/gl.h>

#include <vector>

#include "core/log.h"

namespace gfx::gl {

// Pre-transformed vertices (uTransformed 1) carry back-buffer pixels, y down; they map onto the
// viewport so that the viewport also clips them. World-space vertices go through the three
// matrices (row vectors, as the matrices are written); y is negated because render targets hold
// their top row first, and depth 0..1 becomes GL's -1..1.
const char* const kCombinerVertexShader = R"glsl(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aTexCoord0;
layout(location = 3) in vec2 aTexCoord1;

uniform int uTransformed;
uniform vec4 uViewport;
uniform float uScale;
uniform float uDepth;
uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProjection;

out vec4 vColour;
out vec2 vTexCoord0;
out vec2 vTexCoord1;

void main()
{
    vec2 xy = aPosition.xy * uScale;
    if (uTransformed == 1) {
        float z = aPosition.z == 0.0 ? uDepth : aPosition.z;
        vec2 ndc = (xy - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
        float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
        gl_Position = vec4(ndc, z * 2.0 - 1.0, 1.0) * w;
    } else {
        vec4 clip = uProjection * (uView * (uWorld * vec4(xy, aPosition.z, 1.0)));
        clip.y = -clip.y;
        clip.z = clip.z * 2.0 - clip.w;
        gl_Position = clip;
    }
    vColour = aColour;
    vTexCoord0 = aTexCoord0;
    vTexCoord1 = aTexCoord1;
}
)glsl";

// Two texture stages: each picks two colour and two alpha arguments (diffuse, the previous
// stage's result, its texel, the texture factor) and combines them. A stage whose colour
// operation is "disable" ends the chain. An empty stage reads an opaque white texel. Alpha test
// compares the 0..255 alpha with the reference and discards what fails.
const char* const kCombinerFragmentShader = R"glsl(#version 330 core
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform int uHasTexture[2];
uniform int uTexCoordIndex[2];
uniform int uColourOp[2];
uniform int uColourArg1[2];
uniform int uColourArg2[2];
uniform int uAlphaOp[2];
uniform int uAlphaArg1[2];
uniform int uAlphaArg2[2];
uniform vec4 uTextureFactor;
uniform int uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;

out vec4 fragColour;

vec4 Argument(int arg, vec4 current, vec4 texel)
{
    int select = arg & 15;
    if (select == 0) return vColour;
    if (select == 1) return current;
    if (select == 2) return texel;
    if (select == 3) return uTextureFactor;
    return vec4(0.0);
}

vec4 Combine(int op, vec4 a, vec4 b, vec4 current)
{
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 7) return min(a + b, vec4(1.0));
    if (op == 16) return mix(b, a, current.a);
    if (op == 24) {
        float d = clamp(dot(a.rgb * 2.0 - 1.0, b.rgb * 2.0 - 1.0), 0.0, 1.0);
        return vec4(d);
    }
    return a * b;
}

vec4 Stage(int s, vec4 current, vec4 texel)
{
    vec4 colour = Combine(uColourOp[s], Argument(uColourArg1[s], current, texel),
                          Argument(uColourArg2[s], current, texel), current);
    float alpha = current.a;
    if (uColourOp[s] == 24) {
        alpha = colour.a;
    } else if (uAlphaOp[s] != 1) {
        alpha = Combine(uAlphaOp[s], Argument(uAlphaArg1[s], current, texel),
                        Argument(uAlphaArg2[s], current, texel), current).a;
    }
    return clamp(vec4(colour.rgb, alpha), 0.0, 1.0);
}

bool AlphaPasses(float alpha)
{
    float a = floor(alpha * 255.0 + 0.5);
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return a < uAlphaRef;
    if (uAlphaFunc == 3) return a == uAlphaRef;
    if (uAlphaFunc == 4) return a <= uAlphaRef;
    if (uAlphaFunc == 5) return a > uAlphaRef;
    if (uAlphaFunc == 6) return a != uAlphaRef;
    if (uAlphaFunc == 7) return a >= uAlphaRef;
    return true;
}

void main()
{
    vec4 current = vColour;
    if (uColourOp[0] != 1) {
        vec2 uv = uTexCoordIndex[0] == 1 ? vTexCoord1 : vTexCoord0;
        vec4 texel = uHasTexture[0] == 1 ? texture(uTexture0, uv) : vec4(1.0);
        current = Stage(0, current, texel);
        if (uColourOp[1] != 1) {
            uv = uTexCoordIndex[1] == 1 ? vTexCoord1 : vTexCoord0;
            texel = uHasTexture[1] == 1 ? texture(uTexture1, uv) : vec4(1.0);
            current = Stage(1, current, texel);
        }
    }
    if (uAlphaTest == 1 && !AlphaPasses(current.a)) discard;
    fragColour = current;
}
)glsl";

// One triangle over the whole target; the scene's first row is the top of the picture.
const char* const kFinalVertexShader = R"glsl(#version 330 core
out vec2 vTexCoord;
void main()
{
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vTexCoord = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    gl_Position = vec4(p, 0.0, 1.0);
}
)glsl";

// The gamma ramp holds the high byte of each 16-bit ramp entry, one channel per component.
const char* const kFinalFragmentShader = R"glsl(#version 330 core
in vec2 vTexCoord;
uniform sampler2D uScene;
uniform sampler2D uRamp;
uniform int uUseRamp;
out vec4 fragColour;
void main()
{
    vec3 c = texture(uScene, vTexCoord).rgb;
    if (uUseRamp == 1) {
        ivec3 i = ivec3(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
        c = vec3(texelFetch(uRamp, ivec2(i.r, 0), 0).r, texelFetch(uRamp, ivec2(i.g, 0), 0).g,
                 texelFetch(uRamp, ivec2(i.b, 0), 0).b);
    }
    fragColour = vec4(c, 1.0);
}
)glsl";

namespace {

std::string ShaderLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 1) return "(no text)";
    std::vector<char> text(static_cast<size_t>(length));
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return std::string(text.data());
}

GLuint Compile(const char* name, GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        LOG_MSG(MSG_ERROR) << "Unable to compile the " << name << (type == GL_VERTEX_SHADER ? " vertex" : " fragment")
                           << " shader: GL Error: " << ShaderLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

uint32_t BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource)
{
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    if (vs == 0) return 0;
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        LOG_MSG(MSG_ERROR) << "Unable to link the " << name << " program: GL Error: " << ShaderLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void DeleteProgram(uint32_t program)
{
    if (program == 0) return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) == program) glUseProgram(0);
    glDeleteProgram(program);
}

} // namespace gfx::gl
