// The GL side of shader packages. Every source "shaders/<name>.glsl" is a GLSL 3.30 fragment
// shader; it is linked with the combiner's vertex stage into one program per source, so it reads
// the combiner's varyings (vColour, vTexCoord0, vTexCoord1), samples "uTexture0" and "uTexture1"
// (texture stages 0 and 1) and writes one colour output. Its other uniforms are the package's
// parameters ("texel_size" among them); their GLSL initialisers are the shader's own defaults.
//
// The draw path asks UsePixelProgram after it has prepared the combiner: while a pass is bound,
// that pass's program draws instead.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/shader.h"

class GLGraphics;

namespace gfx::gl {

// A compiled source: its program and the uniforms it offers.
struct PixelProgram {
    struct Uniform {
        int32_t location = -1;
        uint32_t type = 0; // the GL type (GL_FLOAT, GL_FLOAT_VEC2, ...)
    };
    uint32_t program = 0;
    std::map<std::string, Uniform> uniforms;
    int32_t uTransformed = -1, uViewport = -1, uScale = -1, uDepth = -1, uWorld = -1, uView = -1, uProjection = -1;
    // "uHasTexture": 1 while stage 0 has a texture; a source that draws the picture as the
    // default stages would must not sample an empty stage.
    int32_t uHasTexture = -1;
};

// ---- The draw path's hook ----
// The program of the bound pass (0: the combiner draws).
uint32_t GetPixelProgram();
// Binds the program of the bound pass, if any, and gives it the vertex-stage values the
// combiner has; false (nothing changed) when no pass is bound. Matrices are 16 floats.
bool UsePixelProgram(int32_t transformed, const float viewport[4], float scale, float depth, const float* world,
                     const float* view, const float* projection, bool hasTexture0 = true);
// How often a draw took a pass's program (tests see whether the draw path asks).
uint64_t GetPixelProgramDraws();

// Compiles one GLSL source into its program; false (and a log line) on failure.
bool CompileShader(std::shared_ptr<PixelProgram>& out, const std::string& path, const char* entryPoint);

} // namespace gfx::gl

// A shader package (or a clone of one) on GL.
class GLShader : public Shader {
public:
    static constexpr int32_t kMaxPasses = 3;

    explicit GLShader(GLGraphics* graphics);
    // Ends the shader when it is active, then leaves the live clones.
    ~GLShader() override;

    bool IsValid() override;
    void SetParameter(const std::string& name, int32_t value) override;
    void SetParameter(const std::string& name, const math::Vec4& value) override;
    void SetParameter(const std::string& name, const math::Vec2& value) override;
    void SetParameter(const std::string& name, float value) override;
    void Begin() override;
    void End() override;
    // A shader of more than one pass keeps the picture's result (see ShaderLibrary's kept
    // pictures) and draws it with one draw and no target switch when it has it.
    void DrawPicture(const Picture& picture, const PictureDraw& draw) override;
    Shader* Clone() override;
    std::string GetName() override { return name_; }

    // Stores the pass (index 0..2) and raises the pass count to at least index + 1.
    void AddPass(int32_t index, std::shared_ptr<gfx::gl::PixelProgram> program, const std::string& name);
    int32_t GetPassCount() const { return passCount_; }
    bool IsActive() const { return active_; }
    const gfx::gl::PixelProgram* GetPass(int32_t index) const;

    // After a recompilation every live clone whose package still exists takes its new programs.
    static void RelinkClones(GLGraphics& graphics);
    static size_t CountLiveClones();

private:
    bool IsLive() const;
    // The key of a kept picture: the package, its parameters, the picture, its size and colour.
    uint64_t KeptKey(const Picture& picture) const;
    // Writes one value into the current pass's program; false when the types do not fit.
    void WriteParameter(const ShaderParam& param);
    void BindPass(int32_t index);

    GLGraphics* graphics_ = nullptr;
    int32_t passCount_ = 0;
    int32_t currentPass_ = 0;
    bool active_ = false;
    // End composites into a kept picture: a plain copy.
    bool compositeCopies_ = false;
    std::string name_;
    int32_t savedTarget_ = 0;
    std::shared_ptr<gfx::gl::PixelProgram> passes_[kMaxPasses];
    Shader* enclosing_ = nullptr;
};

namespace gfx::gl {

// The compiled sources and the packages of the device. GLGraphics's shader operations are this
// object's: CompileShaders, ReleaseShaders, FindShader and GetShaderPackage.
class ShaderLibrary {
public:
    static ShaderLibrary& GetInstance();
    // Tests: release everything and forget the graphics object.
    static void ResetForTests();

    ~ShaderLibrary();

    // Compiles "shaders/*.glsl" and reads "shaders/shaderpackages.lua".
    void Compile(GLGraphics& graphics);
    void Release();
    // The package itself (not to be deleted), or null.
    GLShader* Find(const std::string& name) const;
    // A new clone owned by the caller, or null.
    Shader* GetPackage(const std::string& name) const;
    // Reads the package table into packages (the compiled sources must be in place).
    void LoadShaderPackages(GLGraphics& graphics, const std::string& path);
    const std::map<std::string, std::shared_ptr<PixelProgram>>& GetCompiled() const { return compiled_; }
    size_t GetPackageCount() const { return packages_.size(); }

    // The framebuffer drawing into a screen copy (index 0 or 1) of the graphics object; 0 when
    // there is none.
    uint32_t GetTargetFramebuffer(GLGraphics& graphics, int32_t index);

    // The pass targets start each shader transparent black. Clearing a whole screen-sized target
    // for every shaded sprite costs a software rasteriser most of a frame, so each target keeps
    // the pixel rectangle that may hold something else, and only that is cleared.
    struct TargetArea {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool whole = true;
        bool IsClean() const { return !whole && (x1 <= x0 || y1 <= y0); }
    };
    // The scene's copy at Present fills the first target whole.
    void FollowScreenCopies(const GLGraphics& graphics);
    // Makes the bound target (index 0 or 1) transparent black over what it may hold.
    void CleanTarget(GLGraphics& graphics, int32_t index);
    // Something was drawn into the target over that rectangle (pixels, clamped to the target).
    void MarkTarget(int32_t index, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void MarkTargetWhole(int32_t index);
    const TargetArea& GetTargetArea(int32_t index) const { return targetAreas_[index == 1 ? 1 : 0]; }
    // Comparisons: clear both targets whole at every Begin and before every pass, as a device
    // without the rectangles would.
    void SetClearWholeTargets(bool whole) { clearWholeTargets_ = whole; }
    bool ClearsWholeTargets() const { return clearWholeTargets_; }

    // Kept pictures: the result of a multi-pass run over one picture, in a small target of its
    // own, drawn again for a later run of the same key at the same part-pixel place. The
    // passes start from cleared targets and work in whole pixels, so that result is the same
    // picture moved by whole pixels. Each run costs four target switches (each makes a software
    // rasteriser finish its queued work); a kept one costs one draw. The least recently used
    // goes when kMaxKept are kept; all go when the screen's size changes.
    static constexpr size_t kMaxKept = 128;
    // Room around the picture: the passes reach 10 pixels past what was drawn, plus the
    // rounding of the drawn rectangle.
    static constexpr int32_t kKeptMargin = 12;
    struct KeptPicture {
        uint64_t key = 0;
        int32_t phaseX = 0, phaseY = 0; // part-pixel place in 1/256 pixel
        int32_t side = 0;               // the square target's side in pixels
        uint32_t texture = 0, framebuffer = 0;
        uint64_t lastUse = 0;
    };
    KeptPicture* FindKept(GLGraphics& graphics, uint64_t key, int32_t phaseX, int32_t phaseY);
    // A new cleared-to-be target for the key; null when GL cannot make one.
    KeptPicture* MakeKept(uint64_t key, int32_t phaseX, int32_t phaseY, int32_t side);
    void DropKept();
    size_t GetKeptCount() const { return kept_.size(); }
    // Comparisons: every run goes through the passes.
    void SetKeepPictures(bool keep) { keepPictures_ = keep; }
    bool KeepsPictures() const { return keepPictures_; }

private:
    void ReleaseTargets();

    std::map<std::string, std::shared_ptr<PixelProgram>> compiled_;
    std::map<std::string, std::unique_ptr<GLShader>> packages_;
    uint32_t targetFramebuffers_[2] = {0, 0};
    uint32_t targetTextures_[2] = {0, 0};
    TargetArea targetAreas_[2];
    uint64_t screenCopiesSeen_ = 0;
    bool clearWholeTargets_ = false;
    bool keepPictures_ = true;
    std::vector<KeptPicture> kept_;
    uint64_t keptClock_ = 0;
    uint32_t keptWidth_ = 0, keptHeight_ = 0, keptCopy_ = 0;
};

} // namespace gfx::gl
