// The recording Graphics that logic tests of the 2D layer and above draw into.
#include "graphics/recording_graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/shader.h"

namespace {

// Builds two triangles that share the diagonal from (x0, y0) to (x1, y1), six vertices for a
// triangle list. Vertex 0 is the corner (x0, y1), which is why tests that look at the first vertex
// expect x0. The vector value-initialises its elements and only x and y are set afterwards.
std::vector<Vertex2D> Quad(float x0, float y0, float x1, float y1)
{
    std::vector<Vertex2D> v(6);
    const float corners[6][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}, {x1, y1}, {x0, y0}};
    for (int i = 0; i < 6; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
    }
    return v;
}

} // namespace

TEST(RecordingGraphicsTest, DrawsAreCopiedAndLeaveTheCallersArrayAlone)
{
    RecordingGraphics rec;
    std::vector<Vertex2D> quad = Quad(10, 20, 30, 40);
    const std::vector<Vertex2D> before = quad;
    // A scale other than 1 makes an in-place change visible: if the draw scaled the caller's
    // vertices, x = 10 would come back as 15. The recorded 10 below also shows that the record
    // keeps the positions as passed, before scaling.
    rec.SetDisplayScale(1.5f);
    rec.DrawVertex2D(quad.data(), 6, gfx::PRIM_TRIANGLELIST);

    // The caller's array is untouched by the draw, and later changes do not reach the record.
    for (size_t i = 0; i < quad.size(); ++i) {
        EXPECT_EQ(quad[i].x, before[i].x);
        EXPECT_EQ(quad[i].z, 0.0f);
    }
    // If the record held a pointer into the caller's array, this write would show up in
    // draw->vertices[0].
    quad[0].x = 999.0f;
    const RecordingGraphics::Call* draw = rec.FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->vertices.size(), 6u);
    EXPECT_EQ(draw->vertices[0].x, 10.0f);
    // The integers of a draw are kept in argument order: the vertex count, then the primitive
    // kind.
    EXPECT_EQ(draw->ints, (std::vector<int64_t>{6, gfx::PRIM_TRIANGLELIST}));

    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    // Only four of the six vertices are passed, so the recorded sizes show that vertices are
    // copied by the vertex count and indices by the index count.
    rec.DrawIndexVertex2D(before.data(), 4, indices, 6, gfx::PRIM_TRIANGLELIST);
    const RecordingGraphics::Call* indexed = rec.FindLast("DrawIndexVertex2D");
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->vertices.size(), 4u);
    EXPECT_EQ(indexed->indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

TEST(RecordingGraphicsTest, SceneCountersCountWhatADeviceWouldDraw)
{
    RecordingGraphics rec;
    std::vector<Vertex2D> quad = Quad(0, 0, 1, 1);
    std::vector<Vertex3D> strip(5);
    const uint16_t indices[] = {0, 1, 2, 3};
    std::vector<FatVertex2D> fat(4);

    ASSERT_TRUE(rec.BeginScene());
    EXPECT_TRUE(rec.IsInScene());
    rec.DrawVertex2D(quad.data(), 6, gfx::PRIM_TRIANGLELIST);            // 2 primitives
    rec.DrawVertex3D(strip.data(), 5, gfx::PRIM_TRIANGLESTRIP);          // 3
    rec.DrawFatIndexVertex2D(fat.data(), 4, indices, 4, gfx::PRIM_LINELIST); // 2
    rec.DrawIndexVertex3D(strip.data(), 5, indices, 3, 77);              // unknown kind: 1 triangle
    rec.DrawVertex2D(quad.data(), 0, gfx::PRIM_TRIANGLELIST);            // nothing drawn, still recorded
    // Six vertices but no indices: an indexed draw is counted by its indices, so this one adds
    // neither primitives nor a draw call.
    rec.DrawIndexVertex2D(quad.data(), 6, indices, 0, gfx::PRIM_TRIANGLELIST);
    // The sum is 2 + 3 + 2 + 1: a list of 6 makes 6 / 3, a strip of 5 makes 5 - 2, a line list of
    // 4 makes 4 / 2, and the unknown kind is counted as a triangle list. The two empty draws are
    // missing from both counters.
    EXPECT_EQ(rec.GetPrimitivesThisScene(), 8u);
    EXPECT_EQ(rec.GetDrawCallsThisScene(), 4u);
    EXPECT_EQ(rec.CountCalls("DrawVertex2D"), 2u);
    // The later of the two DrawVertex2D calls is the one with count 0, so its vertex copy is
    // empty.
    EXPECT_TRUE(rec.FindLast("DrawVertex2D")->vertices.empty());

    rec.EndScene();
    EXPECT_FALSE(rec.IsInScene());
    EXPECT_EQ(rec.GetSceneCount(), 1);

    // The next scene starts from zero; a refused scene start leaves the recorder outside a scene.
    rec.answers.beginScene = false;
    EXPECT_FALSE(rec.BeginScene());
    EXPECT_FALSE(rec.IsInScene());
    EXPECT_EQ(rec.GetPrimitivesThisScene(), 0u);
    EXPECT_EQ(rec.GetDrawCallsThisScene(), 0u);
}

TEST(RecordingGraphicsTest, ScreenshotIsServedAtTheEndOfTheScene)
{
    // Static storage lets the lambda reach the list without a capture, which it needs to convert
    // to a plain function pointer. The list outlives a run of the test, hence the clear below.
    static std::vector<std::string> seen;
    seen.clear();
    RecordingGraphics rec;
    rec.SetScreenSize(1366, 768);
    rec.RequestScreenshot("Shots/Pic", ScreenshotRequest::kHalfSize | ScreenshotRequest::kJpeg,
                          [](ScreenshotRequest* r) {
                              seen.push_back(r->path + " " + std::to_string(r->width) + "x" +
                                             std::to_string(r->height) + " " + std::to_string(r->userValue));
                          },
                          5);
    rec.BeginScene();
    // A pending request waits through the start of the scene; only EndScene serves it.
    EXPECT_TRUE(seen.empty());
    rec.EndScene();
    // Half of 1366 x 768 is 683 x 384. The requested name had no extension, so ".jpg" comes from
    // the JPEG flag.
    EXPECT_EQ(seen, (std::vector<std::string>{"Shots/Pic.jpg 683x384 5"}));
    const RecordingGraphics::Call* shot = rec.FindLast("Screenshot");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->text, "Shots/Pic.jpg");
    EXPECT_EQ(rec.GetPendingScreenshot(), nullptr);
}

TEST(RecordingGraphicsTest, RenderStateTracking)
{
    RecordingGraphics rec;
    // -1 stands for a state that has not been set yet, and below also for a number outside the
    // table.
    EXPECT_EQ(rec.GetRenderMode(gfx::RM_SRCBLEND), -1);
    rec.ResetRenderStates();
    EXPECT_EQ(rec.GetRenderMode(gfx::RM_ALPHABLEND), 1);
    EXPECT_EQ(rec.GetRenderMode(gfx::RM_ALPHATEST), 1);
    EXPECT_EQ(rec.GetRenderMode(gfx::RM_ALPHAREF), 2);
    EXPECT_EQ(rec.GetRenderMode(gfx::RM_ALPHAFUNC), gfx::CMP_GREATER);
    EXPECT_EQ(rec.GetRenderMode(gfx::RM_CULLMODE), gfx::CULL_NONE);
    EXPECT_EQ(rec.GetTexStage(0, gfx::TSS_COLOROP), gfx::TOP_MODULATE);
    EXPECT_EQ(rec.GetTexStage(1, gfx::TSS_COLOROP), gfx::TOP_DISABLE);
    EXPECT_TRUE(rec.GetFiltering());

    rec.SetRenderMode(gfx::RM_CULLMODE, gfx::CULL_CW);
    rec.SetRenderMode(42, 1); // outside the table: recorded, no state
    EXPECT_EQ(rec.GetRenderMode(gfx::RM_CULLMODE), gfx::CULL_CW);
    EXPECT_EQ(rec.GetRenderMode(42), -1);

    rec.SetTexStage(1, 99, gfx::TOP_ADD); // unknown state acts on the colour operation
    EXPECT_EQ(rec.GetTexStage(1, gfx::TSS_COLOROP), gfx::TOP_ADD);
    rec.SetTexStage(5, gfx::TSS_COLOROP, gfx::TOP_ADD); // no such stage
    // Both calls are recorded, even the one for stage 5, which has no state to change.
    // ResetRenderStates adds no SetTexStage calls of its own to this count.
    EXPECT_EQ(rec.CountCalls("SetTexStage"), 2u);

    int image = 0;
    // The address of a local int serves as a distinct non-null pointer. It is only compared here
    // and must not be dereferenced as an Image.
    Image* fakeImage = reinterpret_cast<Image*>(&image);
    rec.SetTexture(1, fakeImage);
    EXPECT_EQ(rec.GetBoundImage(1), fakeImage);
    rec.ReleaseDeviceResources();
    // Releasing the device resources also clears the bindings, so no stage keeps a pointer to an
    // image from before the release.
    EXPECT_EQ(rec.GetBoundImage(1), nullptr);

    rec.EnableStencil(gfx::STENCIL_EQUAL, 1, 0xFF, gfx::STENCILOP_KEEP, gfx::STENCILOP_REPLACE, gfx::STENCILOP_KEEP);
    EXPECT_TRUE(rec.IsStencilEnabled());
    rec.DisableStencil();
    EXPECT_FALSE(rec.IsStencilEnabled());
}

TEST(RecordingGraphicsTest, DirtyRectangleCoversTrackedDrawsOnly)
{
    RecordingGraphics rec;
    std::vector<Vertex2D> early = Quad(0, 0, 500, 500);
    std::vector<Vertex2D> a = Quad(10, 20, 30, 40);
    std::vector<Vertex2D> b = Quad(100, 5, 120, 25);
    // This quad reaches 500 on both axes, so it would show in the result if draws made before
    // BeginDirtyRect were counted.
    rec.DrawVertex2D(early.data(), 6, gfx::PRIM_TRIANGLELIST); // before tracking

    rec.BeginDirtyRect();
    rec.DrawVertex2D(a.data(), 6, gfx::PRIM_TRIANGLELIST);
    rec.DrawVertex2D(b.data(), 6, gfx::PRIM_TRIANGLELIST);
    math::Vec2 lo, hi;
    rec.EndDirtyRect(lo, hi);
    // The result is the union of both quads, taken per axis: x from min(10, 100) to max(30, 120),
    // y from min(20, 5) to max(40, 25). Neither quad supplies all four edges.
    EXPECT_EQ(lo.x, 10.0f);
    EXPECT_EQ(lo.y, 5.0f);
    EXPECT_EQ(hi.x, 120.0f);
    EXPECT_EQ(hi.y, 40.0f);

    // Nothing drawn while tracking: the start values come back.
    rec.BeginDirtyRect();
    rec.EndDirtyRect(lo, hi);
    // With no draw the low corner lies above the high one, 10000 against 0. Code that uses the
    // rectangle has to expect this inverted form.
    EXPECT_EQ(lo.x, 10000.0f);
    EXPECT_EQ(hi.x, 0.0f);

    // Positions are measured after the display scale, as they reach the screen.
    rec.SetDisplayScale(2.0f);
    rec.BeginDirtyRect();
    rec.DrawVertex2D(a.data(), 6, gfx::PRIM_TRIANGLELIST);
    rec.EndDirtyRect(lo, hi);
    // The left edge 10 becomes 20 and the bottom edge 40 becomes 80 at scale 2.
    EXPECT_EQ(lo.x, 20.0f);
    EXPECT_EQ(hi.y, 80.0f);
}

TEST(RecordingGraphicsTest, AnswersAndLookups)
{
    RecordingGraphics rec;
    rec.answers.initWindow = false;
    EXPECT_FALSE(rec.InitWindow(800, 600, false, false));
    // A refused InitWindow must not store the requested size.
    EXPECT_EQ(rec.GetScreenWidth(), 0u);
    rec.answers.initWindow = true;
    EXPECT_TRUE(rec.InitWindow(800, 600, false, false));
    EXPECT_EQ(rec.GetScreenWidth(), 800u);
    EXPECT_TRUE(rec.ResetWindow(1024, 768, true));
    EXPECT_TRUE(rec.IsFullscreen());
    EXPECT_EQ(rec.GetScreenHeight(), 768u);

    uint32_t w = 0, h = 0;
    rec.GetBestWideScreenRes(w, h, true);
    EXPECT_EQ(w, 1366u);
    // The busy answer alone makes the device neither usable nor ready, although a window is open.
    rec.answers.deviceBusy = true;
    EXPECT_TRUE(rec.IsDeviceBusy());
    EXPECT_FALSE(rec.IsDeviceUsable());
    EXPECT_FALSE(rec.IsDeviceReady());

    // With no image supplied the load answers null, but the requested path is still recorded.
    EXPECT_EQ(rec.LoadImageFromFile("ui/button.png"), nullptr);
    EXPECT_EQ(rec.FindLast("LoadImageFromFile")->text, "ui/button.png");
    // The refused InitWindow counts as well: calls are recorded whatever the answer is.
    EXPECT_EQ(rec.FindAll("InitWindow").size(), 2u);
    EXPECT_EQ(rec.FindLast("NoSuchCall"), nullptr);
    rec.ClearCalls();
    EXPECT_TRUE(rec.GetCalls().empty());
}

TEST(RecordingGraphicsTest, ShaderPackagesRecordIntoTheInstance)
{
    // The instance is process-wide, so one left by an earlier test is removed before the recorder
    // is installed.
    Graphics::Destroy();
    Graphics::Create(std::make_unique<RecordingGraphics>());
    // The cast relies on the line above having installed a RecordingGraphics as the instance.
    auto* rec = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    EXPECT_EQ(rec->GetShaderPackage("outline"), nullptr);
    rec->AddShaderPackage("outline");
    // GetShaderPackage hands over ownership, so the shader can outlive the graphics object, which
    // the end of this test depends on.
    std::unique_ptr<Shader> shader(rec->GetShaderPackage("outline"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(rec->GetShaderPackage("other"), nullptr);

    // Drops what the lookups recorded, so that the list of names below holds the three shader
    // calls alone.
    rec->ClearCalls();
    shader->SetParameter("tint", math::Vec4{0.25f, 0.5f, 0.75f, 1.0f});
    shader->Begin();
    shader->End();
    EXPECT_EQ(rec->GetCallNames(), (std::vector<std::string>{"Shader::SetParameter", "Shader::Begin", "Shader::End"}));
    const RecordingGraphics::Call* parameter = rec->FindLast("Shader::SetParameter");
    EXPECT_EQ(parameter->text, "tint");
    EXPECT_EQ(parameter->floats, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    // Begin and End carry the package name as their text, whereas SetParameter carries the
    // parameter name.
    EXPECT_EQ(rec->FindLast("Shader::End")->text, "outline");

    // A shader kept past its graphics object records nothing.
    Graphics::Destroy();
    // The rec pointer dangles from here on, so the check is simply that these calls do not touch
    // the destroyed recorder.
    shader->Begin();
    shader->End();
}
