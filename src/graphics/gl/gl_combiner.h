// Specialised combiner programs. The general combiner fragment shader reads the whole
// texture-stage vocabulary from uniforms and branches on it for every pixel; a software
// rasteriser or a weak GPU pays for every branch. Here the stage state that shader branches on
// becomes a compact key, and each key gets its own fragment shader with those choices written
// in as constants: only the live stages, only the arguments the chosen operations read.
//
// A key is canonical: states that the general shader draws alike (an argument an operation
// does not read, the state of a stage behind a disabled one, an alpha test that passes
// everything) give the same key, so that they share one program.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace gfx::gl {

// One texture stage as the general combiner reads it (CombinerOp and CombinerArg numbers).
struct CombinerStage {
    int32_t colourOp = 1, colourArg1 = 2, colourArg2 = 1, alphaOp = 1, alphaArg1 = 2, alphaArg2 = 1;
    int32_t texCoordIndex = 0;
    bool hasTexture = false;
};

struct CombinerState {
    CombinerStage stages[2];
    bool alphaTest = false;
    int32_t alphaFunc = 8; // a compare function, 8 always
};

using CombinerKey = uint64_t;

CombinerKey MakeCombinerKey(const CombinerState& state);
// The GLSL 3.30 fragment shader of a key (the combiner's varyings in, one colour out; the
// texture factor and alpha reference stay uniforms).
std::string BuildCombinerFragmentShader(CombinerKey key);
// The states the engine draws with, compiled when the device is made so that no frame waits
// for a compile: the default stages, modulate and add, font and two-texture passes, each with
// and without a texture and with and without the alpha test.
std::vector<CombinerState> EngineCombinerStates();

// A linked combiner program (specialised or the general one), its uniform locations and the
// values they were last given, so that each program is told only what changed.
struct CombinerProgram {
    uint32_t program = 0;
    int32_t uTransformed = -1, uViewport = -1, uScale = -1, uDepth = -1, uWorld = -1, uView = -1, uProjection = -1,
            uTextureFactor = -1, uAlphaRef = -1;
    // Values as last set; the sentinels match nothing.
    int32_t transformed = -1;
    float scale = std::numeric_limits<float>::quiet_NaN();
    float depth = std::numeric_limits<float>::quiet_NaN();
    uint64_t viewportVersion = 0;
    uint64_t transformVersion = 0;
    int64_t textureFactor = -1;
    float alphaRef = std::numeric_limits<float>::quiet_NaN();
    // The general program's own state uniforms (unused by specialised programs).
    int32_t uHasTexture = -1, uTexCoordIndex = -1, uColourOp = -1, uColourArg1 = -1, uColourArg2 = -1,
            uAlphaOp = -1, uAlphaArg1 = -1, uAlphaArg2 = -1, uAlphaTest = -1, uAlphaFunc = -1;
    bool stateSet = false;
    CombinerState state;

    // Links vertex and fragment source and looks the uniforms up; false (and the log line of
    // BuildProgram) on failure.
    bool Link(const char* name, const char* fragmentSource);
    void Delete();
};

// The specialised programs by key: at most kCapacity, the least recently used one leaves for a
// new key. A key whose program does not compile is remembered as failed, so that its draws take
// the general program without trying again.
class CombinerCache {
public:
    static constexpr size_t kCapacity = 64;
    using SourceBuilder = std::string (*)(CombinerKey key);

    // The program of the key, compiled on first use; null when it cannot be built.
    CombinerProgram* Get(CombinerKey key);
    // Deletes the programs (the context must be current); Forget drops them with a lost context.
    void Clear();
    void Forget();

    size_t GetSize() const { return size_; }
    uint64_t GetMisses() const { return misses_; }
    uint64_t GetFailures() const { return failures_; }
    bool Contains(CombinerKey key) const;
    // Tests: another source for the specialised programs (null: the real one).
    void SetSourceBuilder(SourceBuilder builder) { builder_ = builder ? builder : &BuildCombinerFragmentShader; }

private:
    struct Entry {
        CombinerKey key = 0;
        bool used = false;
        bool failed = false;
        uint64_t lastUse = 0;
        CombinerProgram program;
    };

    std::array<Entry, kCapacity> entries_{};
    size_t size_ = 0;
    uint64_t clock_ = 0;
    uint64_t misses_ = 0;
    uint64_t failures_ = 0;
    SourceBuilder builder_ = &BuildCombinerFragmentShader;
};

} // namespace gfx::gl
