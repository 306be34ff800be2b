// Drawing through the GL device, checked pixel by pixel in the back buffer.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>

#include "gl_fixture.h"
#include "graphics/gl/gl_combiner.h"
#include "graphics/gl/gl_debug.h"
#include "graphics/gl/gl_shaders.h"

using namespace gltest;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

using DrawTest = GLDevice;


// A 4 x 4 texture of distinct texels on a quad of 16 x 16 pixels at (8, 8): every pixel
// inside shows the texel of its 4 x 4 block (v = 0 is the top row), every pixel outside keeps
// the clear colour; the edges fall exactly on pixel boundaries.
TEST_F(DrawTest, TexturedQuadCoversItsPixelsWithTexelsTopRowFirst)
{
    std::vector<uint32_t> texels;
    for (uint32_t row = 0; row < 4; ++row) {
        for (uint32_t col = 0; col < 4; ++col) texels.push_back(0xFF000000u | (row * 60u) << 16 | (col * 60u) << 8 | 30u);
    }
    gfx::gl::BindTexture(0, Texture(4, 4, texels));
    graphics_->SetFiltering(false, 0);
    Vertex2D v[6];
    Quad(v, 8, 8, 24, 24, kWhite);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);

    const std::vector<Pixel> pixels = All();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            Pixel expected;
            if (x >= 8 && x < 24 && y >= 8 && y < 24) expected = Rgb(texels[((y - 8) / 4) * 4 + (x - 8) / 4]);
            ASSERT_EQ(pixels[y * 32 + x], expected) << "at " << x << "," << y;
        }
    }
}

// The combiner: each row sets stage states and reads one pixel of a full-screen quad drawn with
// a vertex colour over a texture.
TEST_F(DrawTest, TextureStageOperations)
{
    struct StageSet {
        int32_t stage, state, value;
    };
    struct Case {
        const char* name;
        std::vector<StageSet> states;
        bool texture0, texture1;
        uint32_t tfactor;
        Pixel expected;
    };
    const uint32_t texel0 = 0xFFC86432u;  // 200, 100, 50
    const uint32_t texel1 = 0xFF204060u;  // 32, 64, 96
    const uint32_t diffuse = 0xFF80FF40u; // 128, 255, 64
    const std::vector<Case> cases = {
        {"modulate texture by diffuse", {}, true, false, 0, Pixel{100, 100, 13}},
        {"empty stage reads white", {}, false, false, 0, Pixel{128, 255, 64}},
        {"select texture", {{0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1}}, true, false, 0, Pixel{200, 100, 50}},
        {"select diffuse", {{0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2}}, true, false, 0, Pixel{128, 255, 64}},
        {"add saturates", {{0, gfx::TSS_COLOROP, gfx::TOP_ADD}}, true, false, 0, Pixel{255, 255, 114}},
        {"stage disabled gives diffuse", {{0, gfx::TSS_COLOROP, gfx::TOP_DISABLE}}, true, false, 0,
         Pixel{128, 255, 64}},
        {"texture factor as argument",
         {{0, gfx::TSS_COLORARG2, gfx::TA_TFACTOR}},
         true, false, 0xFF808080u, Pixel{100, 50, 25}},
        {"dot product of the signed colours",
         {{0, gfx::TSS_COLOROP, gfx::TOP_DOTPRODUCT3}},
         true, false, 0, Pixel{23, 23, 23}},
        {"second stage modulates the first",
         {{1, gfx::TSS_COLOROP, gfx::TOP_MODULATE}, {1, gfx::TSS_COLORARG1, gfx::TA_TEXTURE},
          {1, gfx::TSS_COLORARG2, gfx::TA_CURRENT}, {1, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG2},
          {1, gfx::TSS_ALPHAARG2, gfx::TA_CURRENT}},
         true, true, 0, Pixel{13, 25, 5}},
    };
    const GLuint t0 = Texture(1, 1, {texel0});
    const GLuint t1 = Texture(1, 1, {texel1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics_->ResetRenderStates();
        graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 0);
        graphics_->SetRenderMode(gfx::RM_TEXTUREFACTOR, static_cast<int32_t>(c.tfactor));
        gfx::gl::BindTexture(0, c.texture0 ? t0 : 0);
        gfx::gl::BindTexture(1, c.texture1 ? t1 : 0);
        for (const StageSet& s : c.states) graphics_->SetTexStage(s.stage, s.state, s.value);
        FillScreen(diffuse);
        EXPECT_TRUE(Near(At(5, 5), c.expected)) << At(5, 5) << " expected " << c.expected;
    }
}

// The specialised programs draw exactly what the general combiner draws. Each row sets stage
// states or the alpha test; the quad (a texel per 8 x 8 block, a colour per corner, blended over
// the clear colour so that alpha shows) is drawn through both and the pictures must be equal
// to the bit. Operations and arguments include numbers that mean something else where they
// stand (an operation used as an argument and the reverse).
TEST_F(DrawTest, SpecialisedProgramsDrawLikeTheGeneralCombiner)
{
    struct StageSet {
        int32_t stage, state, value;
    };
    struct Case {
        std::string name;
        std::vector<StageSet> states;
        bool texture0 = true, texture1 = false;
        int32_t alphaTest = 1, alphaFunc = gfx::CMP_GREATER, alphaRef = 2;
    };
    // The numbers as they arrive after translation: TA_DIFFUSE as an operation multiplies,
    // TOP_ADD and TOP_DOTPRODUCT3 as arguments read zero.
    const int32_t ops[] = {gfx::TOP_MODULATE, gfx::TOP_ADD,     gfx::TOP_SELECTARG1, gfx::TOP_SELECTARG2,
                           gfx::TOP_DOTPRODUCT3, gfx::TOP_DISABLE, gfx::TA_DIFFUSE};
    const int32_t args[] = {gfx::TA_DIFFUSE, gfx::TA_CURRENT, gfx::TA_TEXTURE, gfx::TA_TFACTOR, gfx::TOP_ADD,
                            gfx::TOP_DOTPRODUCT3};
    std::vector<Case> cases;
    for (int32_t stage : {0, 1}) {
        const int32_t opState[2] = {gfx::TSS_COLOROP, gfx::TSS_ALPHAOP};
        const int32_t arg1State[2] = {gfx::TSS_COLORARG1, gfx::TSS_ALPHAARG1};
        const int32_t arg2State[2] = {gfx::TSS_COLORARG2, gfx::TSS_ALPHAARG2};
        for (int32_t part : {0, 1}) {
            for (int32_t op : ops) {
                for (int32_t arg : args) {
                    for (int32_t which : {1, 2}) {
                        Case c;
                        c.name = "stage " + std::to_string(stage) + (part == 0 ? " colour" : " alpha") + " op " +
                                 std::to_string(op) + " arg" + std::to_string(which) + " " + std::to_string(arg);
                        if (stage == 1) {
                            // Stage 1 on over the first stage's result, with a texture of its own.
                            c.texture1 = true;
                            c.states = {{1, gfx::TSS_COLOROP, gfx::TOP_MODULATE}, {1, gfx::TSS_COLORARG1, gfx::TA_TEXTURE},
                                        {1, gfx::TSS_COLORARG2, gfx::TA_CURRENT}, {1, gfx::TSS_ALPHAOP, gfx::TOP_MODULATE},
                                        {1, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE}, {1, gfx::TSS_ALPHAARG2, gfx::TA_CURRENT}};
                        }
                        c.states.push_back({stage, opState[part], op});
                        c.states.push_back({stage, which == 1 ? arg1State[part] : arg2State[part], arg});
                        cases.push_back(c);
                    }
                }
            }
        }
    }
    // Stage 0 without a texture reads white wherever it reads the texel.
    for (int32_t op : {gfx::TOP_MODULATE, gfx::TOP_ADD, gfx::TOP_SELECTARG1, gfx::TOP_DOTPRODUCT3}) {
        Case c;
        c.name = "no texture, op " + std::to_string(op);
        c.texture0 = false;
        c.states = {{0, gfx::TSS_COLOROP, op}, {0, gfx::TSS_ALPHAOP, op}};
        cases.push_back(c);
    }
    // Every alpha function at and around the references that matter.
    for (int32_t func = 0; func <= 9; ++func) {
        for (int32_t ref : {0, 2, 128, 255}) {
            Case c;
            c.name = "alpha func " + std::to_string(func) + " ref " + std::to_string(ref);
            c.alphaFunc = func;
            c.alphaRef = ref;
            cases.push_back(c);
        }
    }
    Case off;
    off.name = "alpha test off";
    off.alphaTest = 0;
    off.alphaFunc = gfx::CMP_NEVER;
    cases.push_back(off);

    // Texels of every alpha from 0 up; corner colours that differ in every channel.
    std::vector<uint32_t> texels0, texels1;
    for (uint32_t i = 0; i < 16; ++i) {
        texels0.push_back((i * 17u) << 24 | (255u - i * 13u) << 16 | (i * 11u + 40u) << 8 | (i * 29u % 256u));
        texels1.push_back((255u - i * 16u) << 24 | (i * 7u) << 16 | (200u - i * 9u) << 8 | (i * 15u));
    }
    const GLuint t0 = Texture(4, 4, texels0);
    const GLuint t1 = Texture(4, 4, texels1);
    Vertex2D quad[6];
    Quad(quad, 0, 0, 32, 32, 0);
    const uint32_t corners[6] = {0xFFFF2040u, 0x80209FFFu, 0x0440FF60u, 0xFFFF2040u, 0x0440FF60u, 0xC0C0C0C0u};
    for (int i = 0; i < 6; ++i) quad[i].color = corners[i];

    size_t specialisedDraws = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Pixel> pictures[2];
        uint32_t programs[2] = {};
        for (int specialised = 0; specialised < 2; ++specialised) {
            graphics_->SetSpecialisedCombiners(specialised == 1);
            graphics_->ResetRenderStates();
            graphics_->SetFiltering(false, 0);
            graphics_->Clear(0xFF3060C0u, 1.0f, 0, true, false, false);
            graphics_->SetRenderMode(gfx::RM_TEXTUREFACTOR, static_cast<int32_t>(0x9C40A0E0u));
            graphics_->SetRenderMode(gfx::RM_ALPHATEST, c.alphaTest);
            graphics_->SetRenderMode(gfx::RM_ALPHAFUNC, c.alphaFunc);
            graphics_->SetRenderMode(gfx::RM_ALPHAREF, c.alphaRef);
            gfx::gl::BindTexture(0, c.texture0 ? t0 : 0);
            gfx::gl::BindTexture(1, c.texture1 ? t1 : 0);
            for (const StageSet& s : c.states) graphics_->SetTexStage(s.stage, s.state, s.value);
            Vertex2D v[6];
            std::memcpy(v, quad, sizeof(v));
            graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
            pictures[specialised] = All();
            programs[specialised] = graphics_->GetLastCombinerProgram();
        }
        EXPECT_EQ(programs[0], graphics_->GetGeneralCombinerProgram());
        if (programs[1] != graphics_->GetGeneralCombinerProgram()) ++specialisedDraws;
        for (size_t i = 0; i < pictures[0].size(); ++i) {
            ASSERT_EQ(pictures[1][i], pictures[0][i]) << "at " << i % 32 << "," << i / 32;
        }
    }
    EXPECT_EQ(specialisedDraws, cases.size());
    EXPECT_EQ(graphics_->GetCombinerCache()->GetFailures(), 0u);

    // The two-texture draw.
    std::vector<Pixel> pictures[2];
    for (int specialised = 0; specialised < 2; ++specialised) {
        graphics_->SetSpecialisedCombiners(specialised == 1);
        graphics_->ResetRenderStates();
        graphics_->Clear(0xFF3060C0u, 1.0f, 0, true, false, false);
        gfx::gl::BindTexture(0, t0);
        gfx::gl::BindTexture(1, t1);
        FatVertex2D v[4];
        const float at[4][2] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
        for (int i = 0; i < 4; ++i) {
            v[i].x = at[i][0];
            v[i].y = at[i][1];
            v[i].color = corners[i];
            v[i].u0 = v[i].u1 = at[i][0] / 32.0f;
            v[i].v0 = v[i].v1 = at[i][1] / 32.0f;
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        graphics_->DrawFatIndexVertex2D(v, 4, indices, 6, gfx::PRIM_TRIANGLELIST);
        pictures[specialised] = All();
    }
    EXPECT_EQ(pictures[1], pictures[0]);
}

std::string BrokenCombinerSource(gfx::gl::CombinerKey)
{
    return "#version 330 core\nthis is not GLSL\n";
}

// Stage states the engine uses are compiled with the device; a new one is compiled on its first
// draw (logged) and only then; the cache keeps at most its capacity, dropping the program used
// longest ago; a program that does not build leaves its state to the general combiner, which
// draws it right, and is not tried again.
TEST_F(DrawTest, CombinerProgramCache)
{
    gfx::gl::CombinerCache& cache = *graphics_->GetCombinerCache();
    for (const gfx::gl::CombinerState& state : gfx::gl::EngineCombinerStates()) {
        EXPECT_TRUE(cache.Contains(gfx::gl::MakeCombinerKey(state)));
    }
    const uint64_t startMisses = cache.GetMisses();
    gfx::gl::BindTexture(0, Texture(1, 1, {0xFFC86432u}));
    FillScreen(kWhite);
    graphics_->SetAdditiveBlend(true);
    FillScreen(kWhite);
    graphics_->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_ADD);
    FillScreen(kWhite);
    EXPECT_EQ(cache.GetMisses(), startMisses) << "an engine state compiled in a frame";

    g_log.clear();
    graphics_->ResetRenderStates();
    graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 0);
    graphics_->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TFACTOR);
    FillScreen(kWhite);
    EXPECT_EQ(cache.GetMisses(), startMisses + 1);
    EXPECT_NE(g_log.find("Compiling the combiner program of stage state"), std::string::npos) << g_log;
    FillScreen(kWhite);
    graphics_->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
    FillScreen(kWhite);
    graphics_->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TFACTOR);
    FillScreen(kWhite);
    EXPECT_EQ(cache.GetMisses(), startMisses + 1);

    // A program that does not build.
    cache.SetSourceBuilder(&BrokenCombinerSource);
    graphics_->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2);
    graphics_->SetTexStage(0, gfx::TSS_COLORARG2, gfx::TA_TFACTOR);
    graphics_->SetRenderMode(gfx::RM_TEXTUREFACTOR, static_cast<int32_t>(kGreen));
    FillScreen(kWhite);
    EXPECT_EQ(At(4, 4), Rgb(kGreen));
    EXPECT_EQ(graphics_->GetLastCombinerProgram(), graphics_->GetGeneralCombinerProgram());
    EXPECT_EQ(cache.GetFailures(), 1u);
    EXPECT_NE(g_log.find("draws through the general combiner"), std::string::npos) << g_log;
    const uint64_t misses = cache.GetMisses();
    graphics_->SetTexStage(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
    FillScreen(kWhite);
    graphics_->SetTexStage(0, gfx::TSS_COLORARG2, gfx::TA_TFACTOR);
    graphics_->SetRenderMode(gfx::RM_TEXTUREFACTOR, static_cast<int32_t>(kBlue));
    FillScreen(kWhite);
    EXPECT_EQ(At(4, 4), Rgb(kBlue));
    EXPECT_EQ(cache.GetMisses(), misses + 1) << "the failed state was compiled again";
    cache.SetSourceBuilder(nullptr);

    // Bounded: distinct states up to one more than the capacity.
    std::vector<gfx::gl::CombinerKey> keys;
    for (int32_t func = 1; func <= 7 && keys.size() <= gfx::gl::CombinerCache::kCapacity; ++func) {
        for (int32_t op : {gfx::gl::kOpModulate, gfx::gl::kOpAdd, gfx::gl::kOpSelectArg1, gfx::gl::kOpDotProduct3}) {
            for (int32_t arg : {gfx::gl::kArgDiffuse, gfx::gl::kArgTexture, gfx::gl::kArgTextureFactor}) {
                gfx::gl::CombinerState state;
                state.stages[0].colourOp = op;
                state.stages[0].colourArg1 = arg;
                state.stages[0].colourArg2 = gfx::gl::kArgTexture;
                state.stages[0].hasTexture = true;
                state.alphaTest = true;
                state.alphaFunc = func;
                const gfx::gl::CombinerKey key = gfx::gl::MakeCombinerKey(state);
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
            }
        }
    }
    ASSERT_GT(keys.size(), gfx::gl::CombinerCache::kCapacity);
    for (const gfx::gl::CombinerKey key : keys) {
        ASSERT_NE(cache.Get(key), nullptr);
        cache.Get(keys.front()); // kept in use
    }
    EXPECT_EQ(cache.GetSize(), gfx::gl::CombinerCache::kCapacity);
    EXPECT_TRUE(cache.Contains(keys.front()));
    EXPECT_TRUE(cache.Contains(keys.back()));
    EXPECT_FALSE(cache.Contains(keys[1]));
}

// Each program is told the value uniforms it missed while another program drew: the texture
// factor, the alpha reference and the viewport changed under the second reach the first.
TEST_F(DrawTest, ValueUniformsFollowEveryProgram)
{
    gfx::gl::BindTexture(0, Texture(1, 1, {0x80FFFFFFu}));
    graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 0);
    const auto factorState = [this] {
        graphics_->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
        graphics_->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TFACTOR);
    };
    const auto textureState = [this] {
        graphics_->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
        graphics_->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
    };
    for (bool specialised : {true, false}) {
        SCOPED_TRACE(specialised ? "specialised" : "general");
        graphics_->SetSpecialisedCombiners(specialised);
        graphics_->SetRenderMode(gfx::RM_TEXTUREFACTOR, static_cast<int32_t>(kRed));
        factorState();
        FillScreen(kWhite);
        EXPECT_EQ(At(4, 4), Rgb(kRed));

        textureState();
        graphics_->SetRenderMode(gfx::RM_TEXTUREFACTOR, static_cast<int32_t>(kGreen));
        graphics_->SetRenderMode(gfx::RM_ALPHAREF, 200); // the texel's alpha 128 fails
        FillScreen(kBlue);
        EXPECT_EQ(At(4, 4), Rgb(kRed));
        graphics_->SetViewport(gfx::Viewport{0, 0, 16, 16, 0.0f, 1.0f});
        FillScreen(kWhite); // fails the test too
        graphics_->SetRenderMode(gfx::RM_ALPHAREF, 2);

        factorState();
        Vertex2D v[6];
        Quad(v, 0, 0, 16, 16, kWhite);
        graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
        EXPECT_EQ(At(4, 4), Rgb(kGreen));
        EXPECT_EQ(At(12, 12), Rgb(kGreen)) << "the viewport of the other program";
        EXPECT_EQ(At(20, 20), Rgb(kRed)) << "outside the viewport";
        graphics_->SetViewport(gfx::Viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f});
    }
}

// Blending of a half-transparent colour over the clear colour, and alpha test as discard.
TEST_F(DrawTest, BlendingAndAlphaTest)
{
    struct Case {
        const char* name;
        bool additive;
        int32_t blend, src, dst;
        int32_t alphaTest, alphaFunc, alphaRef;
        uint32_t colour;
        Pixel expected;
    };
    // Background 0, 0, 200 everywhere.
    const std::vector<Case> cases = {
        {"default blend", false, 1, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, 1, gfx::CMP_GREATER, 2, 0x80FF0000u,
         Pixel{128, 0, 100}},
        {"blending off", false, 0, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, 1, gfx::CMP_GREATER, 2, 0x80FF0000u,
         Pixel{255, 0, 0}},
        {"additive", true, 1, 0, 0, 0, gfx::CMP_GREATER, 2, 0x80FF0000u, Pixel{128, 0, 200}},
        {"destination colour", false, 1, gfx::BLEND_DESTCOLOR, gfx::BLEND_ZERO, 0, 0, 0, 0xFF808080u,
         Pixel{0, 0, 100}},
        {"unknown factor means source alpha", false, 1, 99, gfx::BLEND_ONE, 0, 0, 0, 0x80FF0000u,
         Pixel{128, 0, 200}},
        {"alpha 2 fails greater than 2", false, 1, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, 1, gfx::CMP_GREATER,
         2, 0x02FFFFFFu, Pixel{0, 0, 200}},
        {"alpha 3 passes greater than 2", false, 0, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, 1,
         gfx::CMP_GREATER, 2, 0x03FFFFFFu, Pixel{255, 255, 255}},
        {"equal", false, 0, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, 1, gfx::CMP_EQUAL, 100, 0x64FF0000u,
         Pixel{255, 0, 0}},
        {"less fails", false, 0, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, 1, gfx::CMP_LESS, 100, 0x64FF0000u,
         Pixel{0, 0, 200}},
        {"never", false, 0, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, 1, gfx::CMP_NEVER, 0, 0xFFFF0000u,
         Pixel{0, 0, 200}},
        {"test off keeps alpha 0", false, 0, gfx::BLEND_SRCALPHA, gfx::BLEND_INVSRCALPHA, 0, gfx::CMP_NEVER, 0,
         0x00FF0000u, Pixel{255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics_->ResetRenderStates();
        graphics_->Clear(0xFF0000C8u, 1.0f, 0, true, false, false);
        if (c.additive) {
            graphics_->SetAdditiveBlend(true);
        } else {
            graphics_->SetRenderMode(gfx::RM_SRCBLEND, c.src);
            graphics_->SetRenderMode(gfx::RM_DESTBLEND, c.dst);
            graphics_->SetRenderMode(gfx::RM_ALPHATEST, c.alphaTest);
            graphics_->SetRenderMode(gfx::RM_ALPHAFUNC, c.alphaFunc);
            graphics_->SetRenderMode(gfx::RM_ALPHAREF, c.alphaRef);
        }
        graphics_->SetRenderMode(gfx::RM_ALPHABLEND, c.blend);
        FillScreen(c.colour);
        EXPECT_TRUE(Near(At(3, 3), c.expected)) << At(3, 3) << " expected " << c.expected;
    }
}

// Culling follows the winding on the screen (y down): a clockwise triangle is culled by mode
// 0, a counter-clockwise one by any other mode but 2.
TEST_F(DrawTest, CullingByScreenWinding)
{
    struct Case {
        int32_t mode;
        bool clockwise;
        bool drawn;
    };
    const Case cases[] = {{gfx::CULL_CW, true, false}, {gfx::CULL_CW, false, true},  {gfx::CULL_CCW, true, true},
                          {gfx::CULL_CCW, false, false}, {7, false, false},          {gfx::CULL_NONE, true, true},
                          {gfx::CULL_NONE, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.clockwise ? " clockwise" : " counter-clockwise"));
        graphics_->ResetRenderStates();
        graphics_->Clear(kBlack, 1.0f, 0, true, false, false);
        graphics_->SetRenderMode(gfx::RM_CULLMODE, c.mode);
        Vertex2D v[6];
        Quad(v, 0, 0, 32, 32, kGreen); // (0,0) (32,0) (32,32): clockwise on the screen
        if (!c.clockwise) std::swap(v[1], v[2]);
        graphics_->DrawVertex2D(v, 3, gfx::PRIM_TRIANGLELIST);
        EXPECT_EQ(At(28, 4), c.drawn ? Rgb(kGreen) : Rgb(kBlack));
    }
}

// Clear covers the whole target whatever the viewport and the colour-write mask; the viewport
// maps back-buffer pixels as they stand and clips what lies outside it.
TEST_F(DrawTest, ClearAndViewport)
{
    graphics_->SetRenderMode(gfx::RM_COLORWRITE, 0);
    gfx::Viewport viewport{8, 4, 16, 8, 0.0f, 1.0f};
    graphics_->SetViewport(viewport);
    graphics_->Clear(kBlue, 1.0f, 0, true, true, true);
    graphics_->SetRenderMode(gfx::RM_COLORWRITE, 15);
    for (Pixel p : All()) ASSERT_EQ(p, Rgb(kBlue));

    Vertex2D v[6];
    Quad(v, 0, 0, 32, 32, kRed);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    Quad(v, 10, 6, 12, 8, kGreen); // inside the viewport, at its own pixels
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    const std::vector<Pixel> pixels = All();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            Pixel expected = Rgb(kBlue);
            if (x >= 8 && x < 24 && y >= 4 && y < 12) expected = Rgb(kRed);
            if (x >= 10 && x < 12 && y >= 6 && y < 8) expected = Rgb(kGreen);
            ASSERT_EQ(pixels[y * 32 + x], expected) << "at " << x << "," << y;
        }
    }
}

// The display scale moves 2D vertices on the way to the card, never in the caller's array, and
// is limited to 1 while a render-target image is drawn into.
TEST_F(DrawTest, DisplayScaleLeavesTheCallersVertices)
{
    graphics_->SetDisplayScale(1.5f);
    Vertex2D v[6];
    Quad(v, 8, 8, 16, 16, kRed);
    Vertex2D copy[6];
    std::copy(v, v + 6, copy);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    EXPECT_EQ(At(12, 12), Rgb(kRed));
    EXPECT_EQ(At(23, 23), Rgb(kRed));
    EXPECT_EQ(At(10, 10), Rgb(kBlack));
    EXPECT_EQ(0, std::memcmp(v, copy, sizeof(v)));

    graphics_->Clear(kBlack, 1.0f, 0, true, false, false);
    gfx::SetRenderingToImageCache(true);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    gfx::SetRenderingToImageCache(false);
    EXPECT_EQ(At(8, 8), Rgb(kRed));
    EXPECT_EQ(At(16, 16), Rgb(kBlack));

    // The dirty rectangle sees the scaled positions.
    graphics_->BeginDirtyRect();
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    math::Vec2 lo, hi;
    graphics_->EndDirtyRect(lo, hi);
    EXPECT_FLOAT_EQ(lo.x, 12.0f);
    EXPECT_FLOAT_EQ(hi.y, 24.0f);
}

// Vertices whose z is 0 take the depth counter, which starts at 0 with each scene and grows by
// 0.0001 per 2D draw (also for a draw too large for any buffer); other z values stay.
TEST_F(DrawTest, DepthCounterFillsZeroZ)
{
    graphics_->SetRenderMode(gfx::RM_ZENABLE, 1);
    graphics_->SetRenderMode(gfx::RM_ZWRITE, 1);
    Vertex2D v[6];
    Quad(v, 0, 0, 8, 8, kRed);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    Quad(v, 8, 0, 16, 8, kRed);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    Quad(v, 16, 0, 24, 8, kRed);
    for (Vertex2D& vertex : v) vertex.z = 0.5f;
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);

    float depth[3] = {};
    for (int i = 0; i < 3; ++i) glReadPixels(4 + 8 * i, 4, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[i]);
    EXPECT_NEAR(depth[0], 0.0f, 1e-6);
    EXPECT_NEAR(depth[1], 0.0001f, 1e-6);
    EXPECT_NEAR(depth[2], 0.5f, 1e-6);

    std::vector<Vertex2D> huge(65536);
    const float before = graphics_->GetDepth();
    graphics_->DrawVertex2D(huge.data(), static_cast<uint32_t>(huge.size()), gfx::PRIM_TRIANGLELIST);
    EXPECT_NEAR(graphics_->GetDepth(), before + 0.0001f, 1e-6);

    graphics_->EndScene();
    ASSERT_TRUE(graphics_->BeginScene());
    EXPECT_EQ(graphics_->GetDepth(), 0.0f);
}

// A 2D draw may have 65535 vertices and 65535 indices; one more of either draws nothing (16-bit
// indices address no more). The covering triangle comes first, so a draw that went ahead would
// show it.
TEST_F(DrawTest, DrawsUpToTheIndexLimitAndNoMore)
{
    const uint32_t limit = GLGraphics::kMaxDrawElements;
    ASSERT_EQ(limit, 65535u);
    Vertex2D quad[6];
    Quad(quad, 4, 4, 12, 12, kGreen);
    std::vector<Vertex2D> vertices(limit + 1);
    std::copy(quad, quad + 3, vertices.begin());
    std::vector<uint16_t> indices(limit + 1, 0);
    indices[1] = 1;
    indices[2] = 2;
    const struct {
        bool indexed;
        uint32_t vertexCount, indexCount;
        bool drawn;
    } cases[] = {{false, limit, 0, true},          {false, limit + 1, 0, false},
                 {true, 3, limit, true},           {true, 3, limit + 1, false},
                 {true, limit, 3, true},           {true, limit + 1, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.indexed << " " << c.vertexCount << " " << c.indexCount);
        graphics_->Clear(kBlack, 1.0f, 0, true, false, false);
        if (c.indexed) {
            graphics_->DrawIndexVertex2D(vertices.data(), c.vertexCount, indices.data(), c.indexCount,
                                         gfx::PRIM_TRIANGLELIST);
        } else {
            graphics_->DrawVertex2D(vertices.data(), c.vertexCount, gfx::PRIM_TRIANGLELIST);
        }
        EXPECT_EQ(At(10, 5), Rgb(c.drawn ? kGreen : kBlack));
        // A skipped draw leaves nothing behind for the next one.
        FillScreen(kRed);
        EXPECT_EQ(At(10, 5), Rgb(kRed));
    }
}

// A frame that writes more than the stream buffers hold: every draw still shows its own
// vertices and indices, before and after the buffers start over, and whatever offset the
// draw before left.
TEST_F(DrawTest, DrawsKeepTheirDataWhenTheStreamBuffersStartOver)
{
    // Mostly degenerate draws (every other vertex at the origin) whose first quad covers one
    // 3 x 3 cell: large enough that a few of them fill the streams.
    const uint32_t count = GLGraphics::kMaxDrawElements;
    const uint32_t draws = 12;
    static_assert(GLGraphics::kVertexStreamBytes < 3 * GLGraphics::kMaxDrawElements * sizeof(Vertex2D));
    static_assert(GLGraphics::kIndexStreamBytes < 12 * GLGraphics::kMaxDrawElements * sizeof(uint16_t));
    std::vector<Vertex2D> vertices(count);
    std::vector<uint16_t> indices(count, 0);
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(quadIndices, quadIndices + 6, indices.begin());
    const auto colour = [](uint32_t i, bool indexed) {
        return 0xFF000000u | ((20u * i + 10u) << 16) | (indexed ? 0xFF00u : 0u) | (255u - 20u * i);
    };
    graphics_->Clear(kBlack, 1.0f, 0, true, false, false);
    for (uint32_t i = 0; i < draws; ++i) {
        for (bool indexed : {false, true}) {
            const float x = 1.0f + 2.5f * static_cast<float>(i);
            const float y = indexed ? 10.0f : 2.0f;
            Vertex2D quad[6];
            Quad(quad, x, y, x + 2.0f, y + 3.0f, colour(i, indexed));
            if (indexed) {
                const Vertex2D corners[4] = {quad[0], quad[1], quad[2], quad[5]};
                std::copy(corners, corners + 4, vertices.begin());
                // 65535 indices end off the 4-byte alignment of the next index write.
                graphics_->DrawIndexVertex2D(vertices.data(), count - 2 * (i % 2), indices.data(), count,
                                             gfx::PRIM_TRIANGLELIST);
            } else {
                std::copy(quad, quad + 6, vertices.begin());
                graphics_->DrawVertex2D(vertices.data(), count - 3 * (i % 2), gfx::PRIM_TRIANGLELIST);
            }
            std::fill(vertices.begin(), vertices.begin() + 6, Vertex2D{});
        }
    }
    for (uint32_t i = 0; i < draws; ++i) {
        SCOPED_TRACE(i);
        const int x = 1 + static_cast<int>(5 * i / 2);
        EXPECT_EQ(At(x + 1, 3), Rgb(colour(i, false)));
        EXPECT_EQ(At(x + 1, 11), Rgb(colour(i, true)));
    }
}

// Indexed draws and the primitive kinds: what is drawn, and what the scene counters say.
TEST_F(DrawTest, IndexedDrawsAndPrimitiveKinds)
{
    Vertex2D v[4];
    Vertex2D quad[6];
    Quad(quad, 4, 4, 12, 12, kGreen);
    v[0] = quad[0]; // top-left
    v[1] = quad[1]; // top-right
    v[2] = quad[2]; // bottom-right
    v[3] = quad[5]; // bottom-left
    const uint16_t list[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t strip[4] = {0, 1, 3, 2};
    const uint16_t fan[4] = {0, 1, 2, 3};
    struct Case {
        const uint16_t* indices;
        uint32_t count;
        int32_t kind;
        uint32_t primitives;
    };
    const Case cases[] = {{list, 6, gfx::PRIM_TRIANGLELIST, 2}, {strip, 4, gfx::PRIM_TRIANGLESTRIP, 2},
                          {fan, 4, gfx::PRIM_TRIANGLEFAN, 2}, {list, 6, 42, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        graphics_->EndScene();
        ASSERT_TRUE(graphics_->BeginScene());
        graphics_->Clear(kBlack, 1.0f, 0, true, false, false);
        graphics_->DrawIndexVertex2D(v, 4, c.indices, c.count, c.kind);
        EXPECT_EQ(graphics_->GetPrimitivesThisScene(), c.primitives);
        EXPECT_EQ(graphics_->GetDrawCallsThisScene(), 1u);
        EXPECT_EQ(At(5, 5), Rgb(kGreen));
        EXPECT_EQ(At(11, 11), Rgb(kGreen));
        EXPECT_EQ(At(12, 12), Rgb(kBlack));
    }
    // A line strip through the middle of a row of pixels.
    graphics_->Clear(kBlack, 1.0f, 0, true, false, false);
    Vertex2D line[2] = {v[0], v[1]};
    line[0].y = line[1].y = 20.5f;
    graphics_->DrawVertex2D(line, 2, gfx::PRIM_LINESTRIP);
    EXPECT_EQ(At(8, 20), Rgb(kGreen));
    EXPECT_EQ(At(8, 21), Rgb(kBlack));
}

// Stencil: a quad writes 1, a full-screen quad then draws only where the stencil equals 1.
TEST_F(DrawTest, StencilMasksLaterDraws)
{
    Vertex2D v[6];
    graphics_->EnableStencil(gfx::STENCIL_ALWAYS, 1, 0xFF, gfx::STENCILOP_KEEP, gfx::STENCILOP_REPLACE,
                             gfx::STENCILOP_KEEP);
    Quad(v, 4, 4, 8, 8, kRed);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    graphics_->EnableStencil(gfx::STENCIL_EQUAL, 1, 0, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP);
    FillScreen(kBlue);
    graphics_->DisableStencil();
    EXPECT_EQ(At(5, 5), Rgb(kBlue));
    EXPECT_EQ(At(20, 20), Rgb(kBlack));
    // Clearing resets the stencil even with a write mask of 0.
    graphics_->Clear(kBlack, 1.0f, 0, true, true, true);
    graphics_->EnableStencil(gfx::STENCIL_EQUAL, 1, 0, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP);
    FillScreen(kBlue);
    EXPECT_EQ(At(5, 5), Rgb(kBlack));
}

// Seated customers: each clears the stencil alone, marks her own shape and draws only there. The
// device clears again only what the marks reached (or nothing), and no mark outlives its clear;
// a clear to another value, or after a draw it does not track, clears the whole stencil.
TEST_F(DrawTest, StencilOnlyClearsLeaveNoEarlierMarkBehind)
{
    const auto member = [&](float x0, float y0, float x1, float y1, uint32_t colour) {
        graphics_->Clear(0, 1.0f, 0, false, false, true);
        graphics_->EnableStencil(gfx::STENCIL_ALWAYS, 1, 0xFF, gfx::STENCILOP_KEEP, gfx::STENCILOP_REPLACE,
                                 gfx::STENCILOP_KEEP);
        Vertex2D v[6];
        if (x1 > x0) {
            Quad(v, x0, y0, x1, y1, kWhite);
            graphics_->SetRenderMode(gfx::RM_COLORWRITE, 0);
            graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
            graphics_->SetRenderMode(gfx::RM_COLORWRITE, 0xF);
        }
        graphics_->EnableStencil(gfx::STENCIL_EQUAL, 1, 0, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP);
        FillScreen(colour);
        graphics_->DisableStencil();
    };
    const gfx::gl::TargetWork before = gfx::gl::GetTargetWork();
    member(4.5f, 4.25f, 12.0f, 12.0f, kRed);
    member(14.0f, 16.0f, 24.0f, 24.0f, kGreen);
    member(0.0f, 0.0f, 0.0f, 0.0f, kBlue);  // marks nothing: draws nothing
    EXPECT_EQ(At(6, 6), Rgb(kRed));
    EXPECT_EQ(At(11, 11), Rgb(kRed));
    EXPECT_EQ(At(15, 17), Rgb(kGreen));
    EXPECT_EQ(At(23, 23), Rgb(kGreen));
    EXPECT_EQ(At(13, 13), Rgb(kBlack));
    EXPECT_EQ(At(28, 2), Rgb(kBlack));
    const gfx::gl::TargetWork& after = gfx::gl::GetTargetWork();
    EXPECT_EQ(after.stencilClears - before.stencilClears, 0u);
    // The first found the stencil clean; the next two cleared the mark before them.
    EXPECT_EQ(after.stencilAreaClears - before.stencilAreaClears, 2u);

    // Another value: every pixel takes it.
    graphics_->Clear(0, 1.0f, 1, false, false, true);
    graphics_->EnableStencil(gfx::STENCIL_EQUAL, 1, 0, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP);
    FillScreen(kWhite);
    graphics_->DisableStencil();
    EXPECT_EQ(At(0, 31), Rgb(kWhite));
    EXPECT_EQ(At(31, 0), Rgb(kWhite));
    EXPECT_EQ(gfx::gl::GetTargetWork().stencilClears - before.stencilClears, 1u);

    // A two-texture draw that writes the stencil is not tracked: the next clear is whole.
    graphics_->EnableStencil(gfx::STENCIL_ALWAYS, 2, 0xFF, gfx::STENCILOP_KEEP, gfx::STENCILOP_REPLACE,
                             gfx::STENCILOP_KEEP);
    DrawFatQuad(20, 0, 32, 8);
    graphics_->DisableStencil();
    const gfx::gl::TargetWork beforeFat = gfx::gl::GetTargetWork();
    graphics_->Clear(0, 1.0f, 1, false, false, true);
    EXPECT_EQ(gfx::gl::GetTargetWork().stencilClears - beforeFat.stencilClears, 1u);
    graphics_->EnableStencil(gfx::STENCIL_EQUAL, 1, 0, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP);
    FillScreen(kBlue);
    graphics_->DisableStencil();
    EXPECT_EQ(At(30, 2), Rgb(kBlue));
}

// The two-texture draw lays stage 1's texture under stage 0's result by that result's alpha,
// then leaves stage 0 empty and stage 1 off.
TEST_F(DrawTest, FatVerticesBlendTheSecondTextureByTheFirstsAlpha)
{
    gfx::gl::BindTexture(0, Texture(1, 1, {0x40FF0000u}));  // red, alpha 0.25
    gfx::gl::BindTexture(1, Texture(1, 1, {0xFF0000FFu}));  // blue
    graphics_->SetRenderMode(gfx::RM_ALPHABLEND, 0);
    DrawFatQuad(0, 0, 32, 32);
    EXPECT_TRUE(Near(At(16, 16), Pixel{64, 0, 191})) << At(16, 16);
    EXPECT_EQ(gfx::gl::GetBoundTexture(0), 0u);

    // Stage 1 is off again: a plain draw shows its diffuse colour.
    FillScreen(kGreen);
    EXPECT_EQ(At(16, 16), Rgb(kGreen));
}

// World-space vertices through the three matrices: an orthographic projection of the screen
// with y up puts a triangle at the top where its y is high, and culling keeps its screen sense.
TEST_F(DrawTest, WorldSpaceDrawsThroughTheMatrices)
{
    math::Matrix4 projection = math::Matrix4::Identity();
    projection(0, 0) = 2.0f / 32.0f;
    projection(1, 1) = 2.0f / 32.0f;
    projection(3, 0) = -1.0f;
    projection(3, 1) = -1.0f;
    graphics_->SetTransform(gfx::TRANSFORM_WORLD, math::Matrix4::Identity());
    graphics_->SetTransform(gfx::TRANSFORM_VIEW, math::Matrix4::Identity());
    graphics_->SetTransform(gfx::TRANSFORM_PROJECTION, projection);
    Vertex3D v[3];
    const float corners[3][2] = {{0, 32}, {16, 32}, {0, 16}}; // upper-left corner of the screen
    for (int i = 0; i < 3; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].color = kRed;
    }
    graphics_->DrawVertex3D(v, 3, gfx::PRIM_TRIANGLELIST);
    EXPECT_EQ(At(2, 2), Rgb(kRed));
    EXPECT_EQ(At(2, 29), Rgb(kBlack));
    EXPECT_EQ(graphics_->GetDrawCallsThisScene(), 1u);

    // On the screen (y down) the triangle runs top-left, top-right, bottom-left: clockwise.
    graphics_->Clear(kBlack, 1.0f, 0, true, false, false);
    graphics_->SetRenderMode(gfx::RM_CULLMODE, gfx::CULL_CW);
    const uint16_t indices[3] = {0, 1, 2};
    graphics_->DrawIndexVertex3D(v, 3, indices, 3, gfx::PRIM_TRIANGLELIST);
    EXPECT_EQ(At(2, 2), Rgb(kBlack));
}

// Render modes and stage states are filtered by their caches until the render states are reset.
TEST_F(DrawTest, StateCachesFilterRepeats)
{
    graphics_->SetRenderMode(gfx::RM_CULLMODE, 0);
    const uint32_t changes = graphics_->GetStateChangeCount();
    graphics_->SetRenderMode(gfx::RM_CULLMODE, 0);
    graphics_->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
    graphics_->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
    graphics_->SetRenderMode(12, 1);
    EXPECT_EQ(graphics_->GetStateChangeCount(), changes + 1);
    EXPECT_EQ(graphics_->GetRenderModeCache(gfx::RM_CULLMODE), 0);
    EXPECT_EQ(graphics_->GetTexStageCache(0, gfx::TSS_COLOROP), gfx::TOP_DISABLE);
    graphics_->ResetRenderStates();
    EXPECT_EQ(graphics_->GetRenderModeCache(gfx::RM_CULLMODE), -1);
    EXPECT_EQ(graphics_->GetTexStageCache(0, gfx::TSS_COLOROP), 13);
    // Reset leaves linear filtering whatever the flag said before.
    EXPECT_TRUE(graphics_->GetFiltering());
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A framebuffer without attachments is incomplete, so every draw into it fails. The driver's
// report names each failure once however often it repeats; an error outside a draw is not
// called a draw failure.
TEST_F(DrawTest, DrawFailuresAreLoggedOncePerDistinctMessage)
{
    ASSERT_TRUE(gfx::gl::IsDebugOutputInstalled()) << "Mesa offers KHR_debug";
    GLuint broken = 0;
    glGenFramebuffers(1, &broken);
    glBindFramebuffer(GL_FRAMEBUFFER, broken);
    g_log.clear();
    for (int i = 0; i < 3; ++i) FillScreen(kRed);
    EXPECT_EQ(Count(g_log, "Unable to draw array : GL Error: "), 1u) << g_log;
    EXPECT_EQ(Count(g_log, "[MSG_ERROR]"), 1u) << g_log;
    for (int i = 0; i < 2; ++i) glEnable(0x7FFF);
    EXPECT_EQ(Count(g_log, "GL Error: "), 2u) << g_log;
    EXPECT_EQ(Count(g_log, "Unable to draw array : GL Error: "), 1u) << g_log;

    // Without the driver's report, only builds with assertions look for errors after a draw;
    // a release build leaves the error for whoever asks next.
    gfx::gl::RemoveDebugOutput();
    g_log.clear();
    FillScreen(kRed);
#ifdef NDEBUG
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_FRAMEBUFFER_OPERATION));
#else
    EXPECT_EQ(Count(g_log, "Unable to draw array : GL Error: GL_INVALID_FRAMEBUFFER_OPERATION"), 1u) << g_log;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
#endif
    glBindFramebuffer(GL_FRAMEBUFFER, gfx::gl::GetSceneFramebuffer());
    glDeleteFramebuffers(1, &broken);
}

TEST(GLErrorReport, OncePerMessageUpToTheCap)
{
    gfx::gl::ErrorReport report;
    using R = gfx::gl::ErrorReport;
    EXPECT_EQ(report.Admit(1, 2, 3, "a"), R::kLog);
    EXPECT_EQ(report.Admit(1, 2, 3, "a"), R::kSkip);
    // Any of source, type, id and text makes a message distinct.
    const struct {
        uint32_t source, type, id;
        const char* text;
    } distinct[] = {{9, 2, 3, "a"}, {1, 9, 3, "a"}, {1, 2, 9, "a"}, {1, 2, 3, "b"}};
    for (const auto& d : distinct) EXPECT_EQ(report.Admit(d.source, d.type, d.id, d.text), R::kLog) << d.text;
    for (uint32_t id = 100; report.GetLines() < R::kMaxLines - 1; ++id) ASSERT_EQ(report.Admit(0, 0, id, ""), R::kLog);
    EXPECT_EQ(report.Admit(0, 0, 99, ""), R::kLogLast);
    EXPECT_EQ(report.Admit(0, 0, 98, ""), R::kSkip);
    EXPECT_EQ(report.GetLines(), R::kMaxLines);
    report.Reset();
    EXPECT_EQ(report.Admit(1, 2, 3, "a"), R::kLog);
}

// The final pass puts the scene on the window top side up; fullscreen output goes through the
// gamma ramp, windowed output does not.
TEST_F(DrawTest, FinalPassOrientationAndGamma)
{
    Vertex2D v[6];
    Quad(v, 0, 0, 32, 16, 0xFF808080u);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    Quad(v, 0, 16, 32, 32, kBlue);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);

    const auto windowPixel = [](int x, int yFromTop) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
        uint8_t rgba[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(x * w / 32, h - 1 - yFromTop * h / 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gfx::gl::GetSceneFramebuffer());
        return Pixel{rgba[0], rgba[1], rgba[2]};
    };
    graphics_->SetGamma(1.0f, 1.0f, 1.0f); // windowed: nothing
    EXPECT_EQ(graphics_->GetGammaRed(), 0.5f);
    graphics_->DrawFinalPass();
    EXPECT_EQ(graphics_->GetLastPresentPath(), GLGraphics::kPresentPass) << "the window is not the scene's size";
    EXPECT_EQ(windowPixel(4, 4), (Pixel{128, 128, 128}));
    EXPECT_EQ(windowPixel(4, 28), Rgb(kBlue));

    graphics_->EndScene();
    ASSERT_TRUE(graphics_->ResetWindow(kWidth, kHeight, true)) << g_log;
    ASSERT_TRUE(graphics_->BeginScene());
    Quad(v, 0, 0, 32, 32, 0xFF808080u);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    graphics_->SetGamma(1.0f, 0.5f, 0.0f);
    graphics_->DrawFinalPass();
    uint16_t bright[256], neutral[256], dark[256];
    GLGraphics::BuildGammaRamp(1.0f, bright);
    GLGraphics::BuildGammaRamp(0.5f, neutral);
    GLGraphics::BuildGammaRamp(0.0f, dark);
    EXPECT_EQ(windowPixel(16, 16), (Pixel{static_cast<uint8_t>(bright[128] >> 8), static_cast<uint8_t>(neutral[128] >> 8),
                                          static_cast<uint8_t>(dark[128] >> 8)}));
}

// The first screen copy takes the scene at Present only in a frame that asked for it (by
// request or with a screenshot pending); other frames leave it as it was.
TEST_F(DrawTest, PresentCopiesTheSceneOnlyWhenAsked)
{
    const GLuint copy = graphics_->GetScreenCopyTexture(0);
    ASSERT_NE(copy, 0u);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy, 0);
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, gfx::gl::GetSceneFramebuffer());
    const auto copyPixel = [framebuffer] {
        uint8_t rgba[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gfx::gl::GetSceneFramebuffer());
        return Pixel{rgba[0], rgba[1], rgba[2]};
    };
    const auto frame = [this](uint32_t colour, const std::function<void()>& during) {
        ASSERT_TRUE(graphics_->BeginScene());
        FillScreen(colour);
        during();
        graphics_->EndScene();
        ASSERT_TRUE(graphics_->Present());
    };
    graphics_->EndScene();

    frame(kRed, [] {});
    EXPECT_EQ(copyPixel(), (Pixel{255, 255, 0})) << "a frame that did not ask";
    frame(kGreen, [this] { graphics_->RequestScreenCopy(); });
    EXPECT_EQ(copyPixel(), Rgb(kGreen));
    EXPECT_FALSE(graphics_->IsScreenCopyRequested());
    frame(kBlue, [] {});
    EXPECT_EQ(copyPixel(), Rgb(kGreen)) << "the request lasts one frame";
    frame(kRed, [this] { graphics_->RequestScreenshot("", ScreenshotRequest::kKeepPixels, nullptr, 0); });
    EXPECT_EQ(copyPixel(), Rgb(kRed)) << "a screenshot frame";
    glDeleteFramebuffers(1, &framebuffer);
}

// A window of the scene's size with no ramp to apply gets the scene by one blit, top side up,
// equal to what the final pass draws; a ramp that changes values takes the final pass.
TEST(PresentPath, BlitWhenNothingChangesOnTheWay)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testsupport::TempDir folder;
    CaptureLogLines(folder);
    GLGraphics::ResetProcessStateForTests();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        GLGraphics graphics;
        graphics.SetSleepFunction([](uint32_t) {});
        graphics.SetWindow(window);
        ASSERT_TRUE(graphics.Init()) << g_log;
        ASSERT_TRUE(graphics.InitWindow(32, 32, false, false)) << g_log;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        ASSERT_EQ(w, 32);
        ASSERT_EQ(h, 32);
        graphics.ResetRenderStates();
        graphics.SetRenderMode(gfx::RM_ALPHABLEND, 0);
        ASSERT_TRUE(graphics.BeginScene());
        // A different colour in each 8 x 8 block.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                Vertex2D v[6];
                const uint32_t colour = 0xFF000000u | (x * 80u) << 16 | (y * 80u) << 8 | (x * y * 15u + 10u);
                Quad(v, x * 8.0f, y * 8.0f, x * 8.0f + 8.0f, y * 8.0f + 8.0f, colour);
                graphics.DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
            }
        }
        const auto window32 = [] {
            std::vector<uint8_t> rgba(32 * 32 * 4);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadPixels(0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, gfx::gl::GetSceneFramebuffer());
            return rgba;
        };
        std::vector<uint8_t> scene;
        ASSERT_TRUE(graphics.ReadBackBuffer(0, 0, 32, 32, scene));
        graphics.DrawFinalPass();
        EXPECT_EQ(graphics.GetLastPresentPath(), GLGraphics::kPresentBlit);
        const std::vector<uint8_t> blitted = window32();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const size_t s = (static_cast<size_t>(y) * 32 + x) * 4;          // scene: top row first
                const size_t o = (static_cast<size_t>(31 - y) * 32 + x) * 4;     // window: bottom row first
                ASSERT_EQ(0, std::memcmp(&scene[s], &blitted[o], 3)) << "at " << x << "," << y;
            }
        }

        // Fullscreen (at the size the window takes there): the identity ramp still blits, any
        // other takes the pass.
        graphics.EndScene();
        ASSERT_TRUE(graphics.ResetWindow(32, 32, true)) << g_log;
        SDL_GL_GetDrawableSize(window, &w, &h);
        ASSERT_TRUE(graphics.ResetWindow(static_cast<uint32_t>(w), static_cast<uint32_t>(h), true)) << g_log;
        ASSERT_TRUE(graphics.BeginScene());
        graphics.DrawFinalPass();
        EXPECT_EQ(graphics.GetLastPresentPath(), GLGraphics::kPresentBlit);
        graphics.SetGamma(0.5f, 0.5f, 0.75f);
        graphics.DrawFinalPass();
        EXPECT_EQ(graphics.GetLastPresentPath(), GLGraphics::kPresentPass);
        graphics.SetGamma(0.5f, 0.5f, 0.5f);
        graphics.DrawFinalPass();
        EXPECT_EQ(graphics.GetLastPresentPath(), GLGraphics::kPresentBlit);
        graphics.EndScene();
    }
    SDL_DestroyWindow(window);
    util::Logger::GetInstance().ResetForTests();
}

TEST(GammaRamp, EntriesFollowTheCurve)
{
    uint16_t ramp[256];
    for (float gamma : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        GLGraphics::BuildGammaRamp(gamma, ramp);
        EXPECT_EQ(ramp[0], 0) << gamma;
        EXPECT_EQ(ramp[255], 65280) << gamma;
    }
    GLGraphics::BuildGammaRamp(0.5f, ramp);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp[i], 256 * i);
    GLGraphics::BuildGammaRamp(1.0f, ramp);
    EXPECT_NEAR(ramp[128], 65280, 300);
    GLGraphics::BuildGammaRamp(0.0f, ramp);
    EXPECT_NEAR(ramp[128], 256, 300);
}

} // namespace
