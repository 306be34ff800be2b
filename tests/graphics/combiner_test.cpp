// The keys of the specialised combiner programs: states the general combiner draws alike share a
// key, states it draws differently never do; and what the generated source holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics/gl/gl_combiner.h"
#include "graphics/gl/gl_shaders.h"

namespace {

using gfx::gl::CombinerState;
using gfx::gl::MakeCombinerKey;
namespace g = gfx::gl;

// Stage 0 modulates texture by diffuse with a texture bound, stage 1 off, alpha test greater.
CombinerState Base()
{
    CombinerState s;
    s.stages[0] = {g::kOpModulate, g::kArgTexture, g::kArgDiffuse, g::kOpModulate, g::kArgTexture, g::kArgDiffuse, 0,
                   true};
    // Stage 1 names the texture as an argument with none bound; while its colour operation is off,
    // that has no effect.
    s.stages[1] = {g::kOpDisable, g::kArgTexture, g::kArgCurrent, g::kOpDisable, g::kArgTexture, g::kArgCurrent, 0,
                   false};
    s.alphaTest = true;
    s.alphaFunc = 5;
    return s;
}

// Every change is applied to a fresh base state, so changes never add up, and the resulting key is
// compared with the base's. Both directions matter: a shared key for states that draw differently
// would select the wrong program, and separate keys for states that draw alike would build the
// same program twice.
TEST(CombinerKey, SameWhereTheGeneralCombinerDrawsAlikeDifferentElsewhere)
{
    struct Case {
        const char* name;
        std::function<void(CombinerState&)> change;
        bool same;
    };
    const Case cases[] = {
        {"stage behind a disabled stage", [](CombinerState& s) { s.stages[1].colourArg1 = g::kArgTextureFactor;
                                                                 // Stage 1 stays disabled, so neither its argument
                                                                 // nor its texture may reach the key.
                                                                 s.stages[1].hasTexture = true; },
         true},
        {"everything after stage 0 is off", [](CombinerState& s) { s.stages[0].colourOp = g::kOpDisable;
                                                                   s.stages[1].colourOp = g::kOpModulate; },
         false},
        {"alpha test that passes everything", [](CombinerState& s) { s.alphaFunc = 8; }, false},
        {"unknown operation number multiplies", [](CombinerState& s) { s.stages[0].colourOp = 13; }, true},
        {"argument past the factor reads zero like any other", [](CombinerState& s) { s.stages[0].colourArg2 = 7; },
         false},
        {"current is diffuse in stage 0", [](CombinerState& s) { s.stages[0].colourArg2 = g::kArgCurrent; }, true},
        {"texture missing", [](CombinerState& s) { s.stages[0].hasTexture = false; }, false},
        {"coordinate set of the texture", [](CombinerState& s) { s.stages[0].texCoordIndex = 1; }, false},
        {"alpha operation", [](CombinerState& s) { s.stages[0].alphaOp = g::kOpAdd; }, false},
        {"alpha test function", [](CombinerState& s) { s.alphaFunc = 7; }, false},
    };
    const g::CombinerKey base = MakeCombinerKey(Base());
    for (const Case& c : cases) {
        CombinerState s = Base();
        c.change(s);
        EXPECT_EQ(MakeCombinerKey(s) == base, c.same) << c.name;
    }

    // Pairs that are alike with each other but not with the base.
    CombinerState a = Base(), b = Base();
    // Both select argument 1, so a's diffuse and b's texture factor in second place are never
    // read.
    a.stages[0].colourOp = b.stages[0].colourOp = g::kOpSelectArg1;
    b.stages[0].colourArg2 = g::kArgTextureFactor;
    EXPECT_EQ(MakeCombinerKey(a), MakeCombinerKey(b)) << "select ignores its second argument";
    a = Base();
    b = Base();
    a.alphaTest = false;
    // Here the test stays enabled but function 8 passes everything, which must give the same key
    // as a's disabled test.
    b.alphaFunc = 8;
    EXPECT_EQ(MakeCombinerKey(a), MakeCombinerKey(b)) << "test off and test always";
    a = Base();
    b = Base();
    // Colour and alpha both have to leave the texture: one argument still reading it would make
    // hasTexture and texCoordIndex count again.
    a.stages[0].colourArg1 = a.stages[0].alphaArg1 = b.stages[0].colourArg1 = b.stages[0].alphaArg1 = g::kArgDiffuse;
    b.stages[0].hasTexture = false;
    b.stages[0].texCoordIndex = 1;
    EXPECT_EQ(MakeCombinerKey(a), MakeCombinerKey(b)) << "no texel read";
    a = Base();
    b = Base();
    a.stages[0].colourOp = b.stages[0].colourOp = g::kOpDotProduct3;
    b.stages[0].alphaOp = g::kOpAdd;
    EXPECT_EQ(MakeCombinerKey(a), MakeCombinerKey(b)) << "the dot product sets the alpha too";
    a = Base();
    b = Base();
    // Stage 1 has to be on for its arguments to count. In stage 0 current equals diffuse, as the
    // table expects; here it is texture times diffuse.
    a.stages[1].colourOp = b.stages[1].colourOp = g::kOpModulate;
    a.stages[1].colourArg2 = g::kArgDiffuse;
    b.stages[1].colourArg2 = g::kArgCurrent;
    EXPECT_NE(MakeCombinerKey(a), MakeCombinerKey(b)) << "current is stage 0's result in stage 1";
}

// The source holds the chosen operations as code, nothing of the state uniforms, and reads only
// the textures its live stages read.
TEST(CombinerKey, SourceWritesTheChoicesIn)
{
    const std::string base = g::BuildCombinerFragmentShader(MakeCombinerKey(Base()));
    for (const char* uniform : {"uColourOp", "uAlphaOp", "uHasTexture", "uAlphaFunc", "uAlphaTest", "uTexCoordIndex"}) {
        EXPECT_EQ(base.find(uniform), std::string::npos) << uniform;
    }
    EXPECT_NE(base.find("texture(uTexture0, vTexCoord0)"), std::string::npos) << base;
    // The comma limits the search to a sampling call; a plain declaration of the sampler would end
    // in a semicolon and not match.
    EXPECT_EQ(base.find("uTexture1,"), std::string::npos) << base;
    EXPECT_NE(base.find("> uAlphaRef"), std::string::npos) << base;

    CombinerState off = Base();
    // Only the colour operation is turned off, and the alpha operation still asks for the texture.
    // No sampling may remain, so a disabled colour operation drops the whole stage.
    off.stages[0].colourOp = g::kOpDisable;
    off.alphaTest = false;
    const std::string plain = g::BuildCombinerFragmentShader(MakeCombinerKey(off));
    EXPECT_EQ(plain.find("texture("), std::string::npos) << plain;
    EXPECT_EQ(plain.find("discard"), std::string::npos) << plain;

    CombinerState never = Base();
    // Function 1 passes nothing, so unlike a disabled test it must leave a discard in the source.
    never.alphaFunc = 1;
    EXPECT_NE(g::BuildCombinerFragmentShader(MakeCombinerKey(never)).find("discard;"), std::string::npos);
}

} // namespace
