/*
 * Holds the part of a shader that needs no graphics device, and reads the Lua table that describes
 * shader packages. A value goes from QueueParameter into the queue, MergeDefaults adds the
 * defaults whose names are not queued, and ApplyParameters hands each queued entry to the device
 * class through SetParameter. ApplyParameters reads the queue alone, so defaults reach it only if
 * MergeDefaults ran before. The table reader works down from packages to passes to parameters and
 * copies what it finds into plain structures, so the Lua state can be destroyed afterwards.
 */
#include "graphics/shader.h"

extern "C" {
#include <lua.h>
}

#include <charconv>
#include <cmath>

#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "graphics/graphics.h"

namespace {

// These two pointers own nothing, and the base destructor does not clear them. Code that sets one
// has to reset it before that shader is destroyed.
Shader* g_current = nullptr;
Shader* g_applied = nullptr;

// Only a is folded to lower case, and only A to Z, so b must be given in lower case or it can
// never match.
bool NameIs(const std::string& a, const char* b)
{
    // Table keys are matched without regard to case.
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    // Both strings must end together: "frag" against "fragment" leaves the loop at i = 4 with b[4]
    // = 'm' and is no match.
    return i == a.size() && b[i] == '\0';
}

} // namespace

// ---- ShaderParam ---------------------------------------------------------------------------------

ShaderParam ShaderParam::Int(const std::string& name, int32_t value)
{
    // An integer is kept in intValue while values stays at zero, so a reader must look at type
    // before choosing which of the two to use.
    ShaderParam p;
    p.name = name;
    p.type = kInt;
    p.intValue = value;
    return p;
}

ShaderParam ShaderParam::Float(const std::string& name, float value)
{
    ShaderParam p;
    p.name = name;
    p.type = kFloat;
    p.values[0] = value;
    return p;
}

ShaderParam ShaderParam::Float2(const std::string& name, const math::Vec2& value)
{
    ShaderParam p;
    p.name = name;
    p.type = kFloat2;
    p.values[0] = value.x;
    p.values[1] = value.y;
    return p;
}

ShaderParam ShaderParam::Float4(const std::string& name, const math::Vec4& value)
{
    // The four components keep the order x, y, z, w in values; ApplyParameters and the Vec4
    // GetParameter rebuild the vector in that same order.
    ShaderParam p;
    p.name = name;
    p.type = kFloat4;
    p.values[0] = value.x;
    p.values[1] = value.y;
    p.values[2] = value.z;
    p.values[3] = value.w;
    return p;
}

// ---- Shader ----------------------------------------------------------------------------------------

Shader* Shader::GetCurrent() { return g_current; }
void Shader::SetCurrent(Shader* shader) { g_current = shader; }
Shader* Shader::GetApplied() { return g_applied; }
void Shader::SetApplied(Shader* shader) { g_applied = shader; }

// The base version keeps no picture: it draws each time, with no shift, whatever the picture's key
// or keep flag says. An empty draw still gets its Begin and End.
void Shader::DrawPicture(const Picture& /*picture*/, const PictureDraw& draw)
{
    Begin();
    if (draw) draw(math::Vec2(0.0f, 0.0f));
    End();
}

// The pointer leads into parameters_, so it is good only until the queue changes.
const ShaderParam* Shader::FindQueued(const std::string& name) const
{
    for (const ShaderParam& p : parameters_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// The four GetParameter overloads share one rule: a missing name or another type returns false and
// leaves out untouched. Nothing is converted, so an int entry is not found as a float, and a
// default is not seen until MergeDefaults has queued it.
bool Shader::GetParameter(const std::string& name, int32_t& out)
{
    const ShaderParam* p = FindQueued(name);
    if (!p || p->type != ShaderParam::kInt) return false;
    out = p->intValue;
    return true;
}

bool Shader::GetParameter(const std::string& name, math::Vec4& out)
{
    const ShaderParam* p = FindQueued(name);
    if (!p || p->type != ShaderParam::kFloat4) return false;
    out = math::Vec4{p->values[0], p->values[1], p->values[2], p->values[3]};
    return true;
}

bool Shader::GetParameter(const std::string& name, math::Vec2& out)
{
    const ShaderParam* p = FindQueued(name);
    if (!p || p->type != ShaderParam::kFloat2) return false;
    out = math::Vec2{p->values[0], p->values[1]};
    return true;
}

bool Shader::GetParameter(const std::string& name, float& out)
{
    const ShaderParam* p = FindQueued(name);
    if (!p || p->type != ShaderParam::kFloat) return false;
    out = p->values[0];
    return true;
}

void Shader::SetTexelSize(float width, float height)
{
    // Neither side may be zero, as both are divisors. A 256 x 128 target gives (0.00390625,
    // 0.0078125).
    SetParameter("texel_size", math::Vec2{1.0f / width, 1.0f / height});
}

void Shader::SetDefaults(const std::vector<ShaderParam>& list, bool replace)
{
    if (replace) {
        defaults_ = list;
        return;
    }
    // An overwritten default keeps its place in the list but takes the new type along with the new
    // value; defaults not named in the list stay as they are.
    for (const ShaderParam& p : list) {
        bool found = false;
        for (ShaderParam& d : defaults_) {
            if (d.name == p.name) {
                d = p;
                found = true;
                break;
            }
        }
        if (!found) defaults_.push_back(p);
    }
}

void Shader::MergeDefaults()
{
    // The search also sees defaults appended earlier in this loop, so if the defaults hold a name
    // twice the first one wins. A second call in a row adds nothing.
    for (const ShaderParam& d : defaults_) {
        if (!FindQueued(d.name)) parameters_.push_back(d);
    }
}

void Shader::Queue(ShaderParam param)
{
    // Erasing first keeps a name queued through here unique, and the new entry goes last: a queue
    // of a, b becomes b, a when a is queued again. The name is compared before param is moved
    // from.
    std::erase_if(parameters_, [&](const ShaderParam& p) { return p.name == param.name; });
    parameters_.push_back(std::move(param));
}

void Shader::QueueParameter(const std::string& name, int32_t value) { Queue(ShaderParam::Int(name, value)); }
void Shader::QueueParameter(const std::string& name, const math::Vec4& value) { Queue(ShaderParam::Float4(name, value)); }
void Shader::QueueParameter(const std::string& name, const math::Vec2& value) { Queue(ShaderParam::Float2(name, value)); }
void Shader::QueueParameter(const std::string& name, float value) { Queue(ShaderParam::Float(name, value)); }

void Shader::ApplyParameters(bool clear)
{
    // SetParameter may queue (a multi-pass shader while it is active), which changes the list:
    // walk a copy.
    const std::vector<ShaderParam> list = parameters_;
    // The stored type picks the SetParameter overload, so an entry reaches the device class with
    // the type it was queued with. A type other than 0, 1, 2 or 4 is passed over.
    for (const ShaderParam& p : list) {
        switch (p.type) {
        case ShaderParam::kInt: SetParameter(p.name, p.intValue); break;
        case ShaderParam::kFloat: SetParameter(p.name, p.values[0]); break;
        case ShaderParam::kFloat2: SetParameter(p.name, math::Vec2{p.values[0], p.values[1]}); break;
        case ShaderParam::kFloat4:
            SetParameter(p.name, math::Vec4{p.values[0], p.values[1], p.values[2], p.values[3]});
            break;
        default: break;
        }
    }
    // Clearing the member list rather than the copy also drops entries that SetParameter queued
    // during the walk.
    if (clear) parameters_.clear();
}

bool Shader::HasParameter(const std::string& name) const
{
    // Defaults count even before they are merged, so this can be true for a name that GetParameter
    // does not find yet.
    for (const ShaderParam& p : defaults_) {
        if (p.name == name) return true;
    }
    return FindQueued(name) != nullptr;
}

// ---- Package table ---------------------------------------------------------------------------------

namespace gfx {

void ApplyShaderParamsToCurrent(Graphics& graphics)
{
    if (Shader* shader = Shader::GetCurrent()) {
        shader->SetTexelSize(graphics.GetShaderParamWidth(), graphics.GetShaderParamHeight());
    }
}

namespace {

// Counts one more entry of a table of the package file: false (and a log line) past the cap
// that every list read from data has, so a file cannot make the reader walk without bound.
// The table is named by what, and by the pass number when there is one (above 0).
bool ShaderTableWalkGoesOn(int& seen, const std::string& what, int32_t pass)
{
    // The entry that reaches the cap is still read; the next one ends the walk. Callers break on
    // false, so the log line appears once per walk.
    if (++seen <= script::kMaxListEntries) return true;
    // For a package "glow", pass 2 is reported as "glow[2]" and pass 0 as plain "glow".
    const std::string table = pass > 0 ? what + "[" + std::to_string(pass) + "]" : what;
    LOG_MSG(MSG_WARNING) << "List " << table << " cut at " << script::kMaxListEntries << " entries";
    return false;
}

// A parameter value: a number, or a table of exactly 1, 2 or 4 numbers under the keys 1..n.
bool ReadParameter(const script::LuaObject& value, const std::string& name, ShaderParam& out)
{
    if (value.IsNumber()) {
        out = ShaderParam::Float(name, value.GetFloat());
        return true;
    }
    if (!value.IsTable()) return false;
    const int count = value.GetCount();
    // Three numbers are refused because ShaderParam has no type for them.
    if (count != 1 && count != 2 && count != 4) return false;
    // The numbers are gathered here first, so a table that fails halfway leaves out unchanged.
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 1; i <= count; ++i) {
        const script::LuaObject element = value.GetByIndex(i);
        if (!element.IsNumber()) return false;
        v[i - 1] = element.GetFloat();
    }
    out.name = name;
    // The float type constants equal their component counts, so a table of two numbers becomes
    // kFloat2 without a lookup. Renumbering them would break this line.
    out.type = count;
    out.intValue = 0;
    for (int i = 0; i < 4; ++i) out.values[i] = v[i];
    return true;
}

void ParsePass(const std::string& package, int32_t number, const script::LuaObject& pass,
               const ShaderLookup& isCompiled, ShaderPassDef& out)
{
    out.number = number;
    // Entries that are skipped below count towards the cap too, since it limits the walk and not
    // the result.
    int seen = 0;
    for (script::LuaTableIterator it(pass); it.IsValid(); it.Next()) {
        if (!ShaderTableWalkGoesOn(seen, package, number)) break;
        const script::LuaObject& key = it.GetKey();
        if (!key.IsString()) continue;
        // Case is ignored only for the reserved keys. A parameter keeps its spelling, and later
        // lookups compare it exactly.
        const std::string name = key.GetString();
        const script::LuaObject& value = it.GetValue();
        if (NameIs(name, "fragment")) {
            if (!value.IsString()) continue;
            out.fragment = value.GetString();
            // Without a lookup function the pass counts as not compiled, which the caller logs as
            // an error but still keeps.
            out.compiled = isCompiled && isCompiled(out.fragment);
            continue;
        }
        // These keys are passed over here so that their values are not reported as invalid
        // parameters.
        if (NameIs(name, "vertex") || NameIs(name, "geometry")) continue;
        ShaderParam param;
        if (!ReadParameter(value, name, param)) {
            LOG_MSG(MSG_BADDATA) << "Parameter in definition for " << package << "[" << number << "]." << name
                                 << " is invalid (must be float or array of floats)";
            continue;
        }
        out.params.push_back(std::move(param));
    }
}

} // namespace

bool ParseShaderPackages(lua_State* L, const ShaderLookup& isCompiled, std::vector<ShaderPackageDef>& out,
                         const PackageSink& sink)
{
    if (!L) return false;
    const script::LuaObject table = script::ScriptHelper::GetGlobal(L, "ShaderPackages");
    if (!table.IsTable()) {
        LOG_MSG(MSG_ERROR) << "Unable to load shader package data - no ShaderPackages table";
        return false;
    }
    int packages = 0;
    for (script::LuaTableIterator it(table); it.IsValid(); it.Next()) {
        // The count includes entries that turn out not to be packages.
        if (!ShaderTableWalkGoesOn(packages, "ShaderPackages", 0)) break;
        const script::LuaObject& key = it.GetKey();
        const script::LuaObject& value = it.GetValue();
        // A number key would read as a string too: only true strings name packages.
        if (key.Type() != LUA_TSTRING || !value.IsTable()) continue;
        ShaderPackageDef package;
        package.name = key.GetString();
        LOG_MSG(MSG_COMMENT) << "Parsing shader package " << package.name;
        int passes = 0;
        for (script::LuaTableIterator pass(value); pass.IsValid(); pass.Next()) {
            if (!ShaderTableWalkGoesOn(passes, package.name, 0)) break;
            const script::LuaObject& passKey = pass.GetKey();
            if (!passKey.IsNumber() || !pass.GetValue().IsTable()) continue;
            const double number = passKey.GetNumber();
            // Written as a negated range so that a NaN is refused as well; the floor test then
            // refuses fractions such as 1.5.
            if (!(number >= 1.0 && number <= 3.0) || std::floor(number) != number) {
                // Only three pass slots exist.
                char text[32];
                // The number is written in its shortest exact form, so 1.5 appears as "1.5".
                // to_chars adds no terminator, so written.ptr marks the end.
                const auto written = std::to_chars(text, text + sizeof(text), number);
                LOG_MSG(MSG_BADDATA) << "Shader package " << package.name << " has pass number "
                                     << std::string(text, written.ptr) << " outside 1 to 3; pass skipped";
                continue;
            }
            ShaderPassDef def;
            LOG_MSG(MSG_COMMENT) << "  Pass #" << static_cast<int32_t>(number);
            ParsePass(package.name, static_cast<int32_t>(number), pass.GetValue(), isCompiled, def);
            // A pass that names no fragment is kept all the same, with an empty name and whatever
            // parameters it had.
            if (!def.fragment.empty()) {
                LOG_MSG(MSG_COMMENT) << "Shader = " << def.fragment;
                if (!def.compiled) LOG_MSG(MSG_ERROR) << "    Pixel shader " << def.fragment << " isn't compiled";
            }
            package.passes.push_back(std::move(def));
        }
        // The sink borrows the package for the length of the call and must copy what it wants to
        // keep.
        if (sink) {
            sink(package);
        } else {
            out.push_back(std::move(package));
        }
    }
    // True means the table was there, even if every entry in it was skipped.
    return true;
}

bool LoadShaderPackageTable(const std::string& path, const ShaderLookup& isCompiled,
                            std::vector<ShaderPackageDef>& out, const PackageSink& sink)
{
    lua_State* L = script::ScriptHelper::NewState(false);
    if (!L || !script::ScriptHelper::DoFile(L, path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load shader package data " << path;
        script::ScriptHelper::DestroyState(L);
        return false;
    }
    // The state has to outlive the parse because the table is read through it. The descriptions
    // hold their own strings and numbers, so they stay usable once it is destroyed.
    const bool ok = ParseShaderPackages(L, isCompiled, out, sink);
    script::ScriptHelper::DestroyState(L);
    return ok;
}

} // namespace gfx
