// Shader packages: named pixel-shader effects of one to three passes, each with default
// parameter values. Drawing code takes a private clone (Graphics::GetShaderPackage), queues
// parameters on it and brackets its drawing with Begin and End. This file holds what does not
// depend on the graphics API: the parameter lists, the process-wide current and applied shader,
// and the reader of the package table "shaders/shaderpackages.lua".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math_vector.h"

struct lua_State;
class Graphics;

// One named parameter value.
struct ShaderParam {
    static constexpr int32_t kInt = 0;
    static constexpr int32_t kFloat = 1;
    static constexpr int32_t kFloat2 = 2;
    static constexpr int32_t kFloat4 = 4;

    std::string name; // compared exactly
    int32_t type = kFloat;
    int32_t intValue = 0;
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    static ShaderParam Int(const std::string& name, int32_t value);
    static ShaderParam Float(const std::string& name, float value);
    static ShaderParam Float2(const std::string& name, const math::Vec2& value);
    static ShaderParam Float4(const std::string& name, const math::Vec4& value);
};

class Shader {
public:
    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    virtual ~Shader() = default;

    // Pass 0 has a pixel shader.
    virtual bool IsValid() = 0;
    virtual void SetParameter(const std::string& name, int32_t value) = 0;
    virtual void SetParameter(const std::string& name, const math::Vec4& value) = 0;
    virtual void SetParameter(const std::string& name, const math::Vec2& value) = 0;
    virtual void SetParameter(const std::string& name, float value) = 0;
    // The first queued entry of that name when it has the type asked for.
    virtual bool GetParameter(const std::string& name, int32_t& out);
    virtual bool GetParameter(const std::string& name, math::Vec4& out);
    virtual bool GetParameter(const std::string& name, math::Vec2& out);
    virtual bool GetParameter(const std::string& name, float& out);
    virtual void Begin() = 0;
    virtual void End() = 0;

    // One picture drawn through the shader, as Begin, draw, End would draw it. The picture's
    // result is the same wherever it stands at the same part-pixel place, so a device may keep
    // it and draw it again for a later run of the same key: draw is then not called. draw
    // draws the picture moved by the shift it is given (whole pixels).
    struct Picture {
        std::string_view key;     // names the picture and the part of it drawn
        math::Vec2 at;            // where its top-left lands, in target pixels
        math::Vec2 size;          // in target pixels
        uint32_t colour = 0;      // the colour it is drawn with
        bool keep = false;        // likely drawn again at the same place: worth keeping
    };
    using PictureDraw = std::function<void(const math::Vec2& shift)>;
    virtual void DrawPicture(const Picture& picture, const PictureDraw& draw);
    // A new shader of the same package, owned by the caller.
    virtual Shader* Clone() = 0;
    // "texel_size" = (1 / width, 1 / height).
    virtual void SetTexelSize(float width, float height);
    // With replace the defaults become a copy of the list; without, each entry overwrites the
    // default of its name or is appended.
    virtual void SetDefaults(const std::vector<ShaderParam>& list, bool replace);
    virtual std::string GetName() { return std::string(); }
    // Appends every default whose name is not queued yet (explicit values win).
    virtual void MergeDefaults();
    // Replaces every queued entry of that name by one new entry at the end.
    virtual void QueueParameter(const std::string& name, int32_t value);
    virtual void QueueParameter(const std::string& name, const math::Vec4& value);
    virtual void QueueParameter(const std::string& name, const math::Vec2& value);
    virtual void QueueParameter(const std::string& name, float value);
    // Sends the queued entries in order to SetParameter; with clear the queue is emptied after.
    virtual void ApplyParameters(bool clear);

    // The defaults or the queue hold an entry of exactly that name.
    bool HasParameter(const std::string& name) const;
    const std::vector<ShaderParam>& GetParameters() const { return parameters_; }
    const std::vector<ShaderParam>& GetDefaults() const { return defaults_; }
    void ClearParameters() { parameters_.clear(); }

    // ---- Process-wide state ----
    // The shader most recently begun and not yet ended (null when none).
    static Shader* GetCurrent();
    static void SetCurrent(Shader* shader);
    // The single-pass shader whose pass is bound now (null otherwise); the text renderer reads it.
    static Shader* GetApplied();
    static void SetApplied(Shader* shader);

protected:
    void Queue(ShaderParam param);
    const ShaderParam* FindQueued(const std::string& name) const;

    std::vector<ShaderParam> parameters_;
    std::vector<ShaderParam> defaults_;
};

namespace gfx {

// Graphics::ApplyShaderParams for any implementation: the current shader, if any, takes the
// graphics object's two shader values as its texel size.
void ApplyShaderParamsToCurrent(Graphics& graphics);

// One pass of a package as the table describes it.
struct ShaderPassDef {
    int32_t number = 0;       // 1..3
    std::string fragment;     // the compiled source's name; empty when the pass names none
    bool compiled = false;    // the fragment names a compiled shader
    std::vector<ShaderParam> params;
};

struct ShaderPackageDef {
    std::string name;
    std::vector<ShaderPassDef> passes; // in the table's order
};

// Whether a compiled shader of that name exists.
using ShaderLookup = std::function<bool(const std::string& name)>;

// Takes each package as soon as it is read (so its log lines stay together).
using PackageSink = std::function<void(const ShaderPackageDef& package)>;

// Reads the global table "ShaderPackages" of a state into package descriptions, logging as it
// goes; false (and a log line) when there is no such table. With a sink the packages go to it
// instead of into out.
bool ParseShaderPackages(lua_State* L, const ShaderLookup& isCompiled, std::vector<ShaderPackageDef>& out,
                         const PackageSink& sink = {});
// Runs the file in a fresh data state and parses it.
bool LoadShaderPackageTable(const std::string& path, const ShaderLookup& isCompiled,
                            std::vector<ShaderPackageDef>& out, const PackageSink& sink = {});

} // namespace gfx
