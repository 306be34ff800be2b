/*
 * Exercises the GL shader path from source files to pixels. A small package table and its GLSL
 * sources go into a temporary folder, and the device opened on it compiles and parses them into
 * the shader library. The tests then check the parsed packages, the parameter queue of a clone,
 * and what draws leave in the frame. Files must be written before the device is opened. The
 * library is process-wide and reset around each test, while shaders from GetShaderPackage are
 * separate clones that the test owns.
 */
#include <cmath>

#include "shader_fixture.h"

namespace {

using gltest::g_log;
using gltest::Near;
using gltest::Pixel;

// Put in front of every source that is meant to compile. It starts with the version directive,
// which GLSL requires ahead of any other code, so nothing may be placed before it.
const char* const kHeader = "#version 330 core\nin vec4 vColour;\nin vec2 vTexCoord0;\nin vec2 vTexCoord1;\n"
                            "uniform sampler2D uTexture0;\nuniform vec2 texel_size = vec2(0.0);\n"
                            "out vec4 fragColour;\n";

// Sources and a package table covering the table's rules.
void WriteFixtureData(const testsupport::TempDir& dir)
{
    const std::string folder = dir.Path() + "/shaders";
    util::CreateDirectory(folder);
    // Multiplies the vertex colour by a parameter that defaults to white, so an unset colour
    // changes nothing. The integer mode gives the tests a uniform that a float value does not fit.
    testsupport::WriteText(folder + "/tint.glsl", std::string(kHeader) +
                                                       "uniform vec4 colour = vec4(1.0);\n"
                                                       "uniform int mode = 0;\n"
                                                       "void main() { fragColour = vColour * colour; }\n");
    testsupport::WriteText(folder + "/halve.glsl",
                           std::string(kHeader) + "void main() { vec4 t = texture(uTexture0, vTexCoord0);\n"
                                                  "  fragColour = vec4(t.rgb * 0.5, t.a); }\n");
    // Together with halve this gives a pair whose result depends on the order in which the two
    // run.
    testsupport::WriteText(folder + "/add_red.glsl",
                           std::string(kHeader) + "uniform float amount = 0.0;\n"
                                                  "void main() { vec4 t = texture(uTexture0, vTexCoord0);\n"
                                                  "  fragColour = vec4(t.r + amount, t.g, t.b, t.a); }\n");
    // Does not compile. The device must still open, and a package using this source as its first
    // pass is dropped.
    testsupport::WriteText(folder + "/broken.glsl", "#version 330 core\nvoid main() { this is not glsl }\n");
    // Five packages survive: solid, params, lastwins, outofrange and twopass. The discarded
    // package is lost although its second pass is valid, key 5 is not a string, and loose is not a
    // table. Adding a package here changes the count checked below.
    testsupport::WriteText(folder + "/shaderpackages.lua", R"lua(
ShaderPackages = {
    solid = { [1] = { fragment = "tint", colour = { 0, 1, 0, 1 } } },
    params = { [1] = { FRAGMENT = "tint", Vertex = "ignored", one = 0.5, wrapped = { 0.5 }, pair = { 1, 2 },
                       quad = { 1, 2, 3, 4 }, three = { 1, 2, 3 }, mixed = { 1, "x" }, text = "no",
                       holey = { [1] = 1, [3] = 2 }, [7] = 1 } },
    discarded = { [1] = { fragment = "broken" }, [2] = { fragment = "tint" } },
    lastwins = { [1] = { fragment = "tint", first = 1 }, [2] = { fragment = "tint", second = { 1, 2 } } },
    outofrange = { [1] = { fragment = "tint" }, [0] = { fragment = "tint" }, [4] = { fragment = "tint" },
                   [2.5] = { fragment = "tint" } },
    twopass = { [1] = { fragment = "halve" }, [2] = { fragment = "add_red", amount = 0.25 } },
    [5] = { [1] = { fragment = "tint" } },
    loose = 3,
}
)lua");
}

class ShaderTest : public shadertest::ShaderDevice {
protected:
    // The order matters: Open compiles the sources and reads the table, so the files have to be
    // there first.
    void SetUp() override
    {
        WriteFixtureData(data_);
        Open(data_.Path());
    }

    gfx::gl::ShaderLibrary& Library() { return gfx::gl::ShaderLibrary::GetInstance(); }

    // Stays on disk until the fixture is destroyed, after TearDown has dropped the device, so a
    // test can recompile from the same sources.
    testsupport::TempDir data_;
};

TEST_F(ShaderTest, CompilesSourcesAndReadsThePackageTable)
{
    const auto& compiled = Library().GetCompiled();
    EXPECT_EQ(compiled.count("tint"), 1u);
    EXPECT_EQ(compiled.count("halve"), 1u);
    EXPECT_EQ(compiled.count("broken"), 0u);
    EXPECT_NE(g_log.find("Shader compilation failed: "), std::string::npos);

    // Only string keys with table values are packages; a pass 1 without a shader discards.
    EXPECT_EQ(Library().GetPackageCount(), 5u);
    // Pass 2 alone cannot keep the package: the failed shader in pass 1 is enough to discard it.
    EXPECT_EQ(graphics_->FindShader("discarded"), nullptr);
    EXPECT_NE(g_log.find("    Pixel shader broken isn't compiled"), std::string::npos);
    EXPECT_NE(g_log.find("  Package discarded (no valid shader sets)"), std::string::npos);
    EXPECT_FALSE(graphics_->HasDefaultFontShaders());

    // Pass numbers outside 1..3 are skipped and reported.
    GLShader* outOfRange = Library().Find("outofrange");
    ASSERT_NE(outOfRange, nullptr);
    // Only pass 1 is left; 0, 4 and 2.5 are skipped without costing the package its valid pass.
    EXPECT_EQ(outOfRange->GetPassCount(), 1);
    for (const char* number : {"pass number 0 ", "pass number 4 ", "pass number 2.5 "}) {
        EXPECT_NE(g_log.find(std::string("Shader package outofrange has ") + number), std::string::npos) << number;
    }

    // The defaults are those of the pass read last.
    GLShader* lastWins = Library().Find("lastwins");
    ASSERT_NE(lastWins, nullptr);
    EXPECT_EQ(lastWins->GetPassCount(), 2);
    // Defaults are replaced, not merged: pass 1 sets first and pass 2 sets second, and only second
    // remains.
    ASSERT_EQ(lastWins->GetDefaults().size(), 1u);
    EXPECT_EQ(lastWins->GetDefaults()[0].name, "second");
    EXPECT_TRUE(lastWins->HasParameter("second"));
    EXPECT_FALSE(lastWins->HasParameter("first"));
}

TEST_F(ShaderTest, ParameterValuesOfThePackageTable)
{
    GLShader* params = Library().Find("params");
    ASSERT_NE(params, nullptr);
    struct Expected {
        const char* name;
        // An array of one number counts as a plain float. Lengths 1, 2 and 4 are accepted, so the
        // array of three is rejected.
        int32_t type; // -1: rejected
        // Components left out are zero, so the comparison also demands that unused slots of a
        // parsed value are zero: pair has to read 1, 2, 0, 0.
        float values[4];
    };
    const Expected cases[] = {
        {"one", ShaderParam::kFloat, {0.5f}},       {"wrapped", ShaderParam::kFloat, {0.5f}},
        {"pair", ShaderParam::kFloat2, {1, 2}},     {"quad", ShaderParam::kFloat4, {1, 2, 3, 4}},
        {"three", -1, {}},                          {"mixed", -1, {}},
        {"text", -1, {}},                           {"holey", -1, {}},
        {"Vertex", -1, {}},                         {"FRAGMENT", -1, {}},
    };
    for (const Expected& e : cases) {
        // Stays null when the name is missing from the defaults, which is the expected outcome for
        // the rejected rows.
        const ShaderParam* found = nullptr;
        for (const ShaderParam& p : params->GetDefaults()) {
            if (p.name == e.name) found = &p;
        }
        if (e.type < 0) {
            EXPECT_EQ(found, nullptr) << e.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << e.name;
        EXPECT_EQ(found->type, e.type) << e.name;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(found->values[i], e.values[i]) << e.name << " " << i;
    }
    // Vertex and FRAGMENT are left out on purpose: they are shader keys, matched without regard to
    // case, so they neither become parameters nor belong among the invalid ones.
    for (const char* bad : {"three", "mixed", "text", "holey"}) {
        EXPECT_NE(g_log.find(std::string("Parameter in definition for params[1].") + bad +
                             " is invalid (must be float or array of floats)"),
                  std::string::npos)
            << bad;
    }
}

TEST_F(ShaderTest, ParameterQueueOfAClone)
{
    std::unique_ptr<Shader> shader(graphics_->GetShaderPackage("solid"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(graphics_->GetShaderPackage("none"), nullptr);
    EXPECT_EQ(shader->GetName(), "solid");

    // An idle single-pass clone queues; a later value of the same name replaces the earlier one.
    shader->SetTexelSize(800.0f, 600.0f);
    math::Vec2 texel;
    ASSERT_TRUE(shader->GetParameter("texel_size", texel));
    // The parameter holds the reciprocals of the size passed in: 1 / 800 = 0.00125 and 1 / 600 =
    // 0.0016667.
    EXPECT_NEAR(texel.x, 0.00125f, 1e-7f);
    EXPECT_NEAR(texel.y, 0.0016667f, 1e-6f);
    shader->SetParameter("mode", 2.5f);
    // Replaces the queued float with an integer, so the type changes along with the value. The
    // queue holds two entries, texel_size and mode.
    shader->SetParameter("mode", 3);
    ASSERT_EQ(shader->GetParameters().size(), 2u);
    int32_t mode = 0;
    float asFloat = 0.0f;
    EXPECT_TRUE(shader->GetParameter("mode", mode));
    EXPECT_EQ(mode, 3);
    // Reading is strict about types: the stored integer is not converted to a float, and below a
    // two-component value is not widened to four.
    EXPECT_FALSE(shader->GetParameter("mode", asFloat));
    math::Vec4 four;
    EXPECT_FALSE(shader->GetParameter("texel_size", four));

    // Begin merges the defaults behind the explicit values; End keeps the queue; a second End
    // empties it.
    shader->Begin();
    EXPECT_EQ(Shader::GetCurrent(), shader.get());
    EXPECT_EQ(Shader::GetApplied(), shader.get());
    // The test never set colour; it was merged in from the package table, which brings the queue
    // to three entries.
    EXPECT_TRUE(shader->HasParameter("colour"));
    shader->End();
    EXPECT_EQ(Shader::GetCurrent(), nullptr);
    EXPECT_EQ(shader->GetParameters().size(), 3u);
    // The shader is already idle here, so this call does not end a pass. It clears the queue that
    // the first End had kept.
    shader->End();
    EXPECT_TRUE(shader->GetParameters().empty());

    // A wrongly typed value is reported when it reaches the program.
    shader->Begin();
    // The queue accepts the float without complaint, since the declared type is an int only in the
    // program. The mismatch shows when the value is applied.
    shader->SetParameter("mode", 1.5f);
    shader->SetParameter("nonexistent", 1.5f);
    shader->End();
    EXPECT_NE(g_log.find("Failed to set pixel shader parameter mode. Probably wrong type (tried float1)"),
              std::string::npos);
    // A name the program does not have is ignored silently, unlike a known name with the wrong
    // type.
    EXPECT_EQ(g_log.find("nonexistent"), std::string::npos);

    // Clones survive a recompilation and take the new programs.
    const size_t live = GLShader::CountLiveClones();
    graphics_->CompileShaders();
    auto* clone = dynamic_cast<GLShader*>(shader.get());
    ASSERT_NE(clone, nullptr);
    // The clone and the library have to refer to the same pass after recompiling. A clone that
    // kept its old pass would draw with a program that has been replaced.
    EXPECT_EQ(clone->GetPass(0), Library().Find("solid")->GetPass(0));
    shader.reset();
    EXPECT_EQ(GLShader::CountLiveClones(), live - 1);
}

TEST_F(ShaderTest, SinglePassDrawsThroughItsProgram)
{
    std::unique_ptr<Shader> shader(graphics_->GetShaderPackage("solid"));
    ASSERT_NE(shader, nullptr);
    // With blending off the program's output replaces the background, so the sampled colours can
    // be compared directly.
    graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 0);
    // Queued before Begin, applied by it.
    shader->SetParameter("colour", math::Vec4{0.0f, 0.0f, 1.0f, 1.0f});
    const uint64_t draws = gfx::gl::GetPixelProgramDraws();
    shader->Begin();
    // White vertices multiplied by the colour parameter give the parameter itself, so this strip
    // shows that the queued blue won over the package's green.
    Fill(0, 0, 16, 32, 0xFFFFFFFFu);
    // Guards against a draw that skips the shader's program; the counter must move for this one.
    EXPECT_GT(gfx::gl::GetPixelProgramDraws(), draws) << "the draw went past the shader's program";
    // The package's default applies where nothing was set; set while active applies at once.
    shader->SetParameter("colour", math::Vec4{1.0f, 0.0f, 0.0f, 1.0f});
    Fill(16, 0, 24, 32, 0xFFFFFFFFu);
    shader->End();
    // Drawn after End, so the vertex colour 0x80 = 128 arrives unchanged. A program left bound
    // would tint it red.
    Fill(24, 0, 32, 32, 0xFF808080u);

    // One sample inside each strip, away from the borders at x = 16 and x = 24.
    EXPECT_TRUE(Near(At(4, 4), Pixel{0, 0, 255})) << At(4, 4);
    EXPECT_TRUE(Near(At(20, 4), Pixel{255, 0, 0})) << At(20, 4);
    EXPECT_TRUE(Near(At(28, 4), Pixel{128, 128, 128})) << At(28, 4);
}

TEST_F(ShaderTest, MultiPassRunsThePassesInOrderOverTheDrawnArea)
{
    std::unique_ptr<Shader> shader(graphics_->GetShaderPackage("twopass"));
    ASSERT_NE(shader, nullptr);
    graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 1);
    graphics_->SetDefaultBlend();
    // A blue background tells untouched scene pixels apart from both the halved white and the
    // reddened result.
    Fill(0, 0, 32, 32, 0xFF0000FFu);

    // Nothing drawn: no pass runs and the scene stays the target. The frame keeps its screen
    // copy at Present all the same.
    const uint64_t before = gfx::gl::GetPixelProgramDraws();
    // Read before Begin, because it is the Begin of this two-pass shader that raises the request,
    // even if nothing is drawn.
    EXPECT_FALSE(graphics_->IsScreenCopyRequested());
    shader->Begin();
    EXPECT_TRUE(graphics_->IsScreenCopyRequested());
    shader->End();
    EXPECT_EQ(gfx::gl::GetPixelProgramDraws(), before);
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    // Passes render into targets of their own, so End has to bind the scene again or later draws
    // would miss it.
    EXPECT_EQ(static_cast<uint32_t>(target), gfx::gl::GetSceneFramebuffer());
    EXPECT_TRUE(Near(At(16, 16), Pixel{0, 0, 255}));

    // White drawn into the first target, halved by pass 1, reddened by pass 2 (the other order
    // gives grey), composited back; the 10-pixel margin is transparent.
    shader->Begin();
    Fill(14, 14, 18, 18, 0xFFFFFFFFu);
    // While the shader is active the quad exists only in the first target. The scene still shows
    // blue until End composites.
    EXPECT_TRUE(Near(At(16, 16), Pixel{0, 0, 255})) << "drawing went to the scene";
    shader->End();
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    EXPECT_EQ(static_cast<uint32_t>(target), gfx::gl::GetSceneFramebuffer());
    EXPECT_GT(gfx::gl::GetPixelProgramDraws(), before) << "the passes did not draw";
    // White halves to 0.5, then 0.25 is added to red: 0.75 is 191 and 0.5 is 128. In the other
    // order red would clamp at 1 and halve to the same 128 as the other channels.
    EXPECT_TRUE(Near(At(16, 16), Pixel{191, 128, 128})) << At(16, 16);
    // The quad starts at 14, so with the 10-pixel margin the composited area starts at 4. This
    // pixel is inside the margin and must stay blue, while (30, 30) lies beyond the area, which
    // ends at 28.
    EXPECT_TRUE(Near(At(6, 6), Pixel{0, 0, 255})) << At(6, 6);
    EXPECT_TRUE(Near(At(30, 30), Pixel{0, 0, 255})) << At(30, 30);
    // The passes saw the texel size of the full-screen targets.
    EXPECT_FLOAT_EQ(graphics_->GetShaderParamWidth(), static_cast<float>(kWidth));
}

TEST_F(ShaderTest, NestedShaderResumesTheEnclosingOne)
{
    std::unique_ptr<Shader> outer(graphics_->GetShaderPackage("solid"));
    // The inner package has two passes and the outer one a single pass, so both kinds are mixed in
    // the nesting.
    std::unique_ptr<Shader> inner(graphics_->GetShaderPackage("lastwins"));
    ASSERT_TRUE(outer && inner);
    outer->Begin();
    inner->Begin();
    EXPECT_EQ(Shader::GetCurrent(), inner.get());
    inner->End();
    EXPECT_EQ(Shader::GetCurrent(), outer.get());
    // It is not enough for the current pointer to return to outer: its program must be bound again
    // as well, or the next draw would go past it.
    EXPECT_EQ(gfx::gl::GetPixelProgram(), Library().Find("solid")->GetPass(0)->program);
    outer->End();
    EXPECT_EQ(Shader::GetCurrent(), nullptr);
    // With no shader left active, program 0 means that drawing is back on the path without a
    // package shader.
    EXPECT_EQ(gfx::gl::GetPixelProgram(), 0u);
    // Destroying an active clone ends it.
    outer->Begin();
    // Destroyed between Begin and End. If the destructor did not end it, the current pointer would
    // be left pointing at freed memory.
    outer.reset();
    EXPECT_EQ(Shader::GetCurrent(), nullptr);
}

} // namespace
