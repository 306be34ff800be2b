/*
 * Turns the state of a two-stage texture combiner with an alpha test into a GLSL program of its
 * own, and keeps the programs in a cache. MakeCombinerKey reduces a state to a packed 64-bit key
 * in which unread settings are zeroed, so states that differ only in those share a program.
 * BuildCombinerFragmentShader writes the source from the key alone, and CombinerCache::Get looks a
 * key up or builds and links its program. A null from Get means that the program does not build
 * and the general combiner has to draw. Building and deleting programs need a current GL context.
 */
#include "graphics/gl/gl_combiner.h"

#include <epoxy/gl.h>

#include <cstdio>

#include "core/log.h"
#include "graphics/gl/gl_shaders.h"

namespace gfx::gl {

namespace {

// Operation codes of a key. kKeep: the stage is off (colour) or keeps the current alpha;
// kFromColour: the alpha is the dot product's, whatever the alpha operation says.
enum OpCode : uint32_t { kKeep = 0, kSel1 = 1, kSel2 = 2, kMod = 3, kAdd = 4, kBlend = 5, kDot = 6, kFromColour = 7 };
// Argument codes of a key.
enum ArgCode : uint32_t { kDiffuse = 0, kCurrent = 1, kTexel = 2, kFactor = 3, kZero = 4 };

// A stage takes six codes of three bits and two single bits, 20 in all. The alpha function sits
// above two stages, at bit 40. A new code above 7 would spill into its neighbour, so PackStage,
// UnpackStage and these constants have to change together.
constexpr int kStageBits = 20;
constexpr int kAlphaTestShift = 40;

// What the general shader makes of an operation number (anything unknown multiplies).
uint32_t OpCodeOf(int32_t op)
{
    switch (op) {
    case kOpDisable: return kKeep;
    case kOpSelectArg1: return kSel1;
    case kOpSelectArg2: return kSel2;
    case kOpAdd: return kAdd;
    case kOpBlendCurrentAlpha: return kBlend;
    case kOpDotProduct3: return kDot;
    // Modulate has no case of its own and arrives here too.
    default: return kMod;
    }
}

// ... and of an argument number: its low four bits, where anything past the texture factor
// reads zero.
uint32_t ArgCodeOf(int32_t arg)
{
    // Bits above the low four are dropped, so 18 (binary 10010) selects 2, the texel. Values 0 to
    // 3 pass straight through, which ties the order of ArgCode to the caller's argument numbers.
    const uint32_t select = static_cast<uint32_t>(arg) & 15u;
    return select <= 3u ? select : kZero;
}

// These two say which arguments an operation uses. CanonicalStage leaves the others at zero and
// AppendStage declares a texel only if one is read, so a new operation code has to be considered
// in both.
bool ReadsFirst(uint32_t op) { return op != kSel2 && op != kKeep && op != kFromColour; }
bool ReadsSecond(uint32_t op) { return op != kSel1 && op != kKeep && op != kFromColour; }

struct StageCode {
    uint32_t colourOp = kKeep, colourArg1 = 0, colourArg2 = 0, alphaOp = kKeep, alphaArg1 = 0, alphaArg2 = 0;
    uint32_t texCoord1 = 0, hasTexture = 0;
};

// Brings a stage to one standard form before it is packed. Without this, a leftover value in an
// unused argument would give a new key, and with it another compile of an identical shader.
StageCode CanonicalStage(const CombinerStage& stage, int index)
{
    StageCode c;
    c.colourOp = OpCodeOf(stage.colourOp);
    const auto arg = [index](int32_t value) {
        const uint32_t code = ArgCodeOf(value);
        // The first stage's current colour is the diffuse colour.
        return index == 0 && code == kCurrent ? static_cast<uint32_t>(kDiffuse) : code;
    };
    if (ReadsFirst(c.colourOp)) c.colourArg1 = arg(stage.colourArg1);
    if (ReadsSecond(c.colourOp)) c.colourArg2 = arg(stage.colourArg2);
    // The dot product fills all four channels, so the stage's own alpha settings have no effect
    // and are left out of the key.
    if (c.colourOp == kDot) {
        c.alphaOp = kFromColour;
    } else {
        c.alphaOp = OpCodeOf(stage.alphaOp);
        if (ReadsFirst(c.alphaOp)) c.alphaArg1 = arg(stage.alphaArg1);
        if (ReadsSecond(c.alphaOp)) c.alphaArg2 = arg(stage.alphaArg2);
    }
    const bool readsTexel = (ReadsFirst(c.colourOp) && c.colourArg1 == kTexel) ||
                            (ReadsSecond(c.colourOp) && c.colourArg2 == kTexel) ||
                            (ReadsFirst(c.alphaOp) && c.alphaArg1 == kTexel) ||
                            (ReadsSecond(c.alphaOp) && c.alphaArg2 == kTexel);
    // Texture and coordinate set enter the key only if the stage reads its texel. A read without a
    // texture bound keeps hasTexture at 0, for which AppendStage writes opaque white.
    if (readsTexel && stage.hasTexture) {
        c.hasTexture = 1;
        c.texCoord1 = stage.texCoordIndex == 1 ? 1 : 0;
    }
    return c;
}

uint64_t PackStage(const StageCode& c)
{
    // Bits from the bottom: colour operation 0, its arguments 3 and 6, alpha operation 9, its
    // arguments 12 and 15, coordinate set 18, texture 19. Texel times diffuse for colour and
    // alpha, with a texture, gives 3 + 16 + 1536 + 8192 + 524288 = 534035, or 82613 in hex.
    return static_cast<uint64_t>(c.colourOp) | static_cast<uint64_t>(c.colourArg1) << 3 |
           static_cast<uint64_t>(c.colourArg2) << 6 | static_cast<uint64_t>(c.alphaOp) << 9 |
           static_cast<uint64_t>(c.alphaArg1) << 12 | static_cast<uint64_t>(c.alphaArg2) << 15 |
           static_cast<uint64_t>(c.texCoord1) << 18 | static_cast<uint64_t>(c.hasTexture) << 19;
}

StageCode UnpackStage(uint64_t bits)
{
    StageCode c;
    c.colourOp = static_cast<uint32_t>(bits & 7u);
    c.colourArg1 = static_cast<uint32_t>((bits >> 3) & 7u);
    c.colourArg2 = static_cast<uint32_t>((bits >> 6) & 7u);
    c.alphaOp = static_cast<uint32_t>((bits >> 9) & 7u);
    c.alphaArg1 = static_cast<uint32_t>((bits >> 12) & 7u);
    c.alphaArg2 = static_cast<uint32_t>((bits >> 15) & 7u);
    c.texCoord1 = static_cast<uint32_t>((bits >> 18) & 1u);
    c.hasTexture = static_cast<uint32_t>((bits >> 19) & 1u);
    return c;
}

const char* ArgText(uint32_t code)
{
    switch (code) {
    case kDiffuse: return "vColour";
    case kCurrent: return "current";
    case kTexel: return "texel";
    case kFactor: return "uTextureFactor";
    default: return "vec4(0.0)";
    }
}

// The general shader's Combine for one operation, written out.
std::string CombineText(uint32_t op, uint32_t arg1, uint32_t arg2)
{
    const std::string a = ArgText(arg1), b = ArgText(arg2);
    switch (op) {
    case kSel1: return a;
    case kSel2: return b;
    case kAdd: return "min(" + a + " + " + b + ", vec4(1.0))";
    // mix weighs its second argument by the third, so a shows where the current alpha is 1 and b
    // where it is 0.
    case kBlend: return "mix(" + b + ", " + a + ", current.a)";
    // Both colours are stretched from 0..1 to -1..1 before the dot product, and a negative result
    // is cut to 0.
    case kDot: return "vec4(clamp(dot(" + a + ".rgb * 2.0 - 1.0, " + b + ".rgb * 2.0 - 1.0), 0.0, 1.0))";
    default: return "(" + a + " * " + b + ")";
    }
}

void AppendStage(std::string& out, const StageCode& c, int index)
{
    const bool readsTexel = (ReadsFirst(c.colourOp) && c.colourArg1 == kTexel) ||
                            (ReadsSecond(c.colourOp) && c.colourArg2 == kTexel) ||
                            (ReadsFirst(c.alphaOp) && c.alphaArg1 == kTexel) ||
                            (ReadsSecond(c.alphaOp) && c.alphaArg2 == kTexel);
    // The braces give each stage its own texel, colour and alpha, so two stages can use the same
    // names. Only current is carried from one to the next.
    out += "    {\n";
    if (readsTexel) {
        if (c.hasTexture) {
            out += "        vec4 texel = texture(uTexture" + std::to_string(index) + ", vTexCoord" +
                   (c.texCoord1 ? "1" : "0") + ");\n";
        } else {
            out += "        vec4 texel = vec4(1.0);\n";
        }
    }
    out += "        vec4 colour = " + CombineText(c.colourOp, c.colourArg1, c.colourArg2) + ";\n";
    if (c.alphaOp == kKeep) {
        out += "        float alpha = current.a;\n";
    } else if (c.alphaOp == kFromColour) {
        out += "        float alpha = colour.a;\n";
    } else {
        out += "        float alpha = " + CombineText(c.alphaOp, c.alphaArg1, c.alphaArg2) + ".a;\n";
    }
    // The new colour and alpha are assigned together, so the alpha expression above still reads
    // the previous stage's current.
    out += "        current = clamp(vec4(colour.rgb, alpha), 0.0, 1.0);\n    }\n";
}

} // namespace

CombinerKey MakeCombinerKey(const CombinerState& state)
{
    CombinerKey key = 0;
    // The first disabled stage ends the chain: with stage 0 off, stage 1 is not looked at. Its
    // bits then stay zero, which unpacks as kKeep.
    if (OpCodeOf(state.stages[0].colourOp) != kKeep) {
        key |= PackStage(CanonicalStage(state.stages[0], 0));
        if (OpCodeOf(state.stages[1].colourOp) != kKeep) {
            key |= PackStage(CanonicalStage(state.stages[1], 1)) << kStageBits;
        }
    }
    // A test that passes everything is no test.
    if (state.alphaTest && state.alphaFunc >= 1 && state.alphaFunc <= 7) {
        key |= static_cast<uint64_t>(state.alphaFunc) << kAlphaTestShift;
    }
    return key;
}

std::string BuildCombinerFragmentShader(CombinerKey key)
{
    std::string out = R"glsl(#version 330 core
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform vec4 uTextureFactor;
uniform float uAlphaRef;
out vec4 fragColour;
void main()
{
    vec4 current = vColour;
)glsl";
    // The mask keeps the low 20 bits, which are stage 0; the same mask after a shift by 20 yields
    // stage 1.
    const StageCode first = UnpackStage(key & ((1u << kStageBits) - 1u));
    if (first.colourOp != kKeep) {
        AppendStage(out, first, 0);
        const StageCode second = UnpackStage((key >> kStageBits) & ((1u << kStageBits) - 1u));
        if (second.colourOp != kKeep) AppendStage(out, second, 1);
    }
    const uint32_t func = static_cast<uint32_t>((key >> kAlphaTestShift) & 7u);
    // Function 1 lets nothing pass, so no comparison is needed. The first two entries of the table
    // below are blank because 0 and 1 do not reach it.
    if (func == 1) {
        out += "    discard;\n";
    } else if (func >= 2) {
        static const char* const kCompare[8] = {"", "", "<", "==", "<=", ">", "!=", ">="};
        // Alpha is rounded to a whole number from 0 to 255 before it is compared, so uAlphaRef has
        // to be on that scale: 0.5 becomes floor(128.0) = 128. The condition is negated because a
        // fragment is dropped when the test fails.
        out += "    if (!(floor(current.a * 255.0 + 0.5) ";
        out += kCompare[func];
        out += " uAlphaRef)) discard;\n";
    }
    out += "    fragColour = current;\n}\n";
    return out;
}

// Lists the combiner states as full CombinerState values, which MakeCombinerKey can turn into
// keys. With and without alpha test there are three stage 0 set-ups, each with and without a
// texture, plus the two-texture draw: 2 x (3 x 2 + 1) = 14 states.
std::vector<CombinerState> EngineCombinerStates()
{
    // Stage 0 modulates the texture by the diffuse colour (the render states' reset);
    // add puts them together.
    CombinerStage modulate;
    modulate.colourOp = kOpModulate;
    modulate.colourArg1 = kArgTexture;
    modulate.colourArg2 = kArgDiffuse;
    modulate.alphaOp = kOpModulate;
    modulate.alphaArg1 = kArgTexture;
    modulate.alphaArg2 = kArgDiffuse;
    CombinerStage add = modulate;
    add.colourOp = kOpAdd;
    // The device's own stage 0 before the first reset: the texture over the current colour,
    // alpha the texture's.
    CombinerStage initial = modulate;
    initial.colourArg2 = kArgCurrent;
    initial.alphaOp = kOpSelectArg1;
    // The two-texture draw: stage 1 lays its texture under stage 0's result by its alpha.
    CombinerStage overlay;
    overlay.colourOp = kOpBlendCurrentAlpha;
    overlay.colourArg1 = kArgCurrent;
    overlay.colourArg2 = kArgTexture;
    overlay.alphaOp = kOpSelectArg2;
    overlay.alphaArg1 = kArgCurrent;
    overlay.alphaArg2 = kArgTexture;
    overlay.hasTexture = true;

    std::vector<CombinerState> states;
    for (const bool alphaTest : {true, false}) {
        for (const bool texture : {true, false}) {
            for (const CombinerStage* stage : {&modulate, &add, &initial}) {
                CombinerState state;
                state.stages[0] = *stage;
                state.stages[0].hasTexture = texture;
                state.alphaTest = alphaTest;
                // Set for the untested states too, where it does no harm: MakeCombinerKey ignores
                // the function when alphaTest is off.
                state.alphaFunc = 5; // greater, the reset's
                states.push_back(state);
            }
        }
        CombinerState twoTextures;
        twoTextures.stages[0] = modulate;
        twoTextures.stages[0].hasTexture = true;
        twoTextures.stages[1] = overlay;
        twoTextures.alphaTest = alphaTest;
        twoTextures.alphaFunc = 5;
        states.push_back(twoTextures);
    }
    return states;
}

// ---- Programs -------------------------------------------------------------------------------------

bool CombinerProgram::Link(const char* name, const char* fragmentSource)
{
    program = BuildProgram(name, kCombinerVertexShader, fragmentSource);
    if (program == 0) return false;
    const GLuint p = program;
    // A uniform that the linked program does not use gets location -1, and GL ignores writes to
    // it. Thus one set of fields serves shaders with different uniforms.
    uTransformed = glGetUniformLocation(p, "uTransformed");
    uViewport = glGetUniformLocation(p, "uViewport");
    uScale = glGetUniformLocation(p, "uScale");
    uDepth = glGetUniformLocation(p, "uDepth");
    uWorld = glGetUniformLocation(p, "uWorld");
    uView = glGetUniformLocation(p, "uView");
    uProjection = glGetUniformLocation(p, "uProjection");
    uTextureFactor = glGetUniformLocation(p, "uTextureFactor");
    uAlphaRef = glGetUniformLocation(p, "uAlphaRef");
    uHasTexture = glGetUniformLocation(p, "uHasTexture");
    uTexCoordIndex = glGetUniformLocation(p, "uTexCoordIndex");
    uColourOp = glGetUniformLocation(p, "uColourOp");
    uColourArg1 = glGetUniformLocation(p, "uColourArg1");
    uColourArg2 = glGetUniformLocation(p, "uColourArg2");
    uAlphaOp = glGetUniformLocation(p, "uAlphaOp");
    uAlphaArg1 = glGetUniformLocation(p, "uAlphaArg1");
    uAlphaArg2 = glGetUniformLocation(p, "uAlphaArg2");
    uAlphaTest = glGetUniformLocation(p, "uAlphaTest");
    uAlphaFunc = glGetUniformLocation(p, "uAlphaFunc");
    GLint previous = 0;
    // Sampler uniforms can only be set here on the program in use, so the caller's program is
    // noted, replaced and restored. Texture units 0 and 1 are fixed once, for stages 0 and 1.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uTexture0"), 0);
    glUniform1i(glGetUniformLocation(p, "uTexture1"), 1);
    glUseProgram(static_cast<GLuint>(previous));
    return true;
}

void CombinerProgram::Delete()
{
    // The handle is released before the reset below wipes it. Afterwards the object is like a new
    // one, without stale locations.
    DeleteProgram(program);
    *this = CombinerProgram{};
}

// Leaves the use clock alone, so asking does not protect an entry from being replaced. It is true
// as well for a key whose program failed to build.
bool CombinerCache::Contains(CombinerKey key) const
{
    for (const Entry& e : entries_) {
        if (e.used && e.key == key) return true;
    }
    return false;
}

// Finds the program of a key or builds it in a free or reclaimed slot. The pointer leads into the
// cache, so a later miss, Clear or Forget can change what it points at; callers should fetch it
// again for each use.
CombinerProgram* CombinerCache::Get(CombinerKey key)
{
    ++clock_;
    Entry* slot = nullptr;
    for (Entry& e : entries_) {
        if (e.used && e.key == key) {
            // A failed key is remembered and answers null at once; otherwise each draw with it
            // would compile again.
            e.lastUse = clock_;
            return e.failed ? nullptr : &e.program;
        }
        // The first free slot is noted but the search goes on, since the key may sit in a later
        // slot.
        if (!e.used) {
            if (!slot) slot = &e;
        }
    }
    ++misses_;
    char keyText[24];
    // The key uses 43 bits, which fit in 11 hex digits.
    std::snprintf(keyText, sizeof(keyText), "%011llx", static_cast<unsigned long long>(key));
    if (!slot) {
        // Full: the least recently used program makes room.
        slot = &entries_[0];
        // The smallest lastUse is the oldest: with 7, 3 and 9 the second entry goes. Its program
        // is deleted before the slot is overwritten, or the GL object would leak.
        for (Entry& e : entries_) {
            if (e.lastUse < slot->lastUse) slot = &e;
        }
        slot->program.Delete();
        --size_;
    }
    *slot = Entry{};
    // The slot is marked as used before the build, so a failure is stored under its key too.
    // Failed entries count in size_ and age like the others.
    slot->used = true;
    slot->key = key;
    slot->lastUse = clock_;
    ++size_;
    LOG_MSG(MSG_COMMENT) << "Compiling the combiner program of stage state " << keyText;
    const std::string source = builder_(key);
    if (!slot->program.Link("specialised combiner", source.c_str())) {
        slot->failed = true;
        ++failures_;
        LOG_MSG(MSG_ERROR) << "Stage state " << keyText << " draws through the general combiner: its own program "
                           << "does not build";
        return nullptr;
    }
    return &slot->program;
}

// Deletes the GL programs and therefore needs their context current. Forget must come second,
// because it wipes the handles.
void CombinerCache::Clear()
{
    for (Entry& e : entries_) e.program.Delete();
    Forget();
}

// Drops the entries without any GL call, which suits a context that has already gone together with
// its programs. With the context still alive, use Clear, or the programs stay allocated. The clock
// and the miss and failure counts carry on.
void CombinerCache::Forget()
{
    for (Entry& e : entries_) e = Entry{};
    size_ = 0;
}

} // namespace gfx::gl
