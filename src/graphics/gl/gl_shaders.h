// The GLSL programs of the device: the combiner (every 2D and 3D draw; the texture-stage
// vocabulary as uniforms) and the final pass (scene onto the window, with the gamma ramp).
#pragma once

#include <cstdint>
#include <string>

namespace gfx::gl {

// Vertex attribute locations shared by the combiner's vertex layouts.
inline constexpr uint32_t kAttribPosition = 0;  // x, y, z, rhw (2D) or x, y, z (3D)
inline constexpr uint32_t kAttribColour = 1;    // 0xAARRGGBB read as GL_BGRA bytes
inline constexpr uint32_t kAttribTexCoord0 = 2;
inline constexpr uint32_t kAttribTexCoord1 = 3;

// Stage operations and arguments as the combiner reads them (the stage-state numbers that
// SetTexStage translates to).
enum CombinerOp : int32_t {
    kOpDisable = 1,
    kOpSelectArg1 = 2,
    kOpSelectArg2 = 3,
    kOpModulate = 4,
    kOpAdd = 7,
    kOpBlendCurrentAlpha = 16,
    kOpDotProduct3 = 24,
};
enum CombinerArg : int32_t {
    kArgDiffuse = 0,
    kArgCurrent = 1,
    kArgTexture = 2,
    kArgTextureFactor = 3,
};

extern const char* const kCombinerVertexShader;
extern const char* const kCombinerFragmentShader;
extern const char* const kFinalVertexShader;
extern const char* const kFinalFragmentShader;

// Compiles and links a program; 0 on failure, with the compiler's text in the log.
uint32_t BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);
// Deletes a program, putting it out of use first when it is the current one: GL keeps a
// deleted program alive while in use and frees its name only when another one takes its place,
// so whoever saved the current program to give it back later would name nothing.
void DeleteProgram(uint32_t program);

} // namespace gfx::gl
