// Cameras: the stored basis and projection settings, identity matrices, and what a frame's
// begin, end and present ask of a recording device.
#include "graphics/abstract_camera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"

namespace {

using camera::FbCamera;

// The tolerance covers rounding from square roots and divisions. The label tells which case and
// which vector failed, since several calls share these lines.
void ExpectVec3(const math::Vec3& v, float x, float y, float z, const std::string& what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// Compares exactly, without a tolerance. The matrices are expected to be the stored identity, not
// the rounded result of a calculation.
bool IsIdentity(const math::Matrix4& m)
{
    const math::Matrix4 identity = math::Matrix4::Identity();
    for (int i = 0; i < 16; ++i) {
        if (m.m[i] != identity.m[i]) return false;
    }
    return true;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old device and the old screen state go first. The screen size has to be set before
        // any camera is made, because the constructor derives its aspect from it.
        Graphics::Destroy();
        gfx::ResetForTests();
        gfx::SetScreenSize(1366, 768);
        auto owned = std::make_unique<RecordingGraphics>();
        device = owned.get();
        Graphics::Create(std::move(owned));
        device->ClearCalls(); // installing registers the image formats
    }
    void TearDown() override
    {
        Graphics::Destroy();
        gfx::ResetForTests();
    }

    // The camera starts at the origin, looking along +z with y up. The aspect is a parameter only
    // so that a test can show the constructor ignoring it.
    static std::unique_ptr<FbCamera> MakeCamera(float aspect = 1.0f)
    {
        return std::make_unique<FbCamera>(math::Vec3{0, 0, 0}, math::Vec3{0, 0, 1}, math::Vec3{0, 1, 0}, 60.0f,
                                          aspect, math::Vec2{1.0f, 5000.0f});
    }

    // Graphics owns the device, so this pointer is dead after Graphics::Destroy.
    RecordingGraphics* device = nullptr;
};

TEST_F(CameraTest, AspectIsTheScreensWhateverWasPassed)
{
    for (float passed : {1.0f, 1.3333334f, 0.0f}) {
        auto cam = MakeCamera(passed);
        // 1366 / 768 is 1.7786459, the same for each value passed, including 0.
        EXPECT_FLOAT_EQ(cam->GetAspect(), 1.7786459f) << passed;
        EXPECT_FLOAT_EQ(cam->GetFieldOfView(), 60.0f);
        EXPECT_FLOAT_EQ(cam->GetNearFar().x, 1.0f);
        EXPECT_FLOAT_EQ(cam->GetNearFar().y, 5000.0f);
        EXPECT_EQ(cam->GetClearColor(), 0xFF000000u);
        EXPECT_EQ(cam->GetViewport(), nullptr);
    }
    // Before the screen has a size there is nothing to divide by: a square aspect, not inf or NaN.
    gfx::SetScreenSize(0, 0);
    // A camera takes the aspect when it is constructed, so a new one is made after the screen size
    // has changed.
    EXPECT_FLOAT_EQ(MakeCamera(1.5f)->GetAspect(), 1.0f);
}

// The expected bases follow from right = up x forward, normalised, and up = forward x right.
// Looking from (0, 20, -20) to the origin, forward is (0, -20, 20) over its length, so (0, -h, h).
// Right is then (1, 0, 0) and up is (0, h, h). The up vector passed in needs neither unit length
// nor a right angle to forward.
TEST_F(CameraTest, LookAtBuildsAnOrthonormalBasisAndLeavesEveryMatrixTheIdentity)
{
    struct Case {
        const char* name;
        math::Vec3 eye, target, up;
        math::Vec3 forward, wantUp, right;
    };
    const float h = 0.70710677f;
    const Case cases[] = {
        {"along z, long up", {0, 0, 0}, {0, 0, 10}, {0, 2, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"looking down at the origin", {0, 20, -20}, {0, 0, 0}, {0, 1, 0}, {0, -h, h}, {0, h, h}, {1, 0, 0}},
        {"up not square to forward", {1, 1, 1}, {1, 1, 5}, {0, 1, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        // Nothing to look along: the zero vector normalises to itself.
        {"target on the eye", {3, 4, 5}, {3, 4, 5}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    auto cam = MakeCamera();
    // Set once before the loop and read again after it, which shows that LookAt leaves the
    // projection settings alone.
    cam->SetProjection(30.0f, 1.3333334f, {5.0f, 4000.0f});
    for (const Case& c : cases) {
        cam->LookAt(c.eye, c.target, c.up);
        ExpectVec3(cam->GetEye(), c.eye.x, c.eye.y, c.eye.z, std::string(c.name) + ": eye");
        ExpectVec3(cam->GetForward(), c.forward.x, c.forward.y, c.forward.z, std::string(c.name) + ": forward");
        ExpectVec3(cam->GetUp(), c.wantUp.x, c.wantUp.y, c.wantUp.z, std::string(c.name) + ": up");
        ExpectVec3(cam->GetRight(), c.right.x, c.right.y, c.right.z, std::string(c.name) + ": right");
        // Changing the basis and the projection does not reach the matrices. Code that needs the
        // camera's placement has to read the vectors, not these getters.
        EXPECT_TRUE(IsIdentity(cam->GetView())) << c.name;
        EXPECT_TRUE(IsIdentity(cam->GetProjection())) << c.name;
        EXPECT_TRUE(IsIdentity(cam->GetViewProjection())) << c.name;
        EXPECT_TRUE(IsIdentity(cam->GetInverseViewProjection())) << c.name;
        EXPECT_TRUE(IsIdentity(cam->GetInverseView())) << c.name;
        EXPECT_TRUE(IsIdentity(cam->GetInverseProjection())) << c.name;
    }
    // The projection settings are kept as given; only the constructor takes the screen's aspect.
    EXPECT_FLOAT_EQ(cam->GetAspect(), 1.3333334f);
    EXPECT_FLOAT_EQ(cam->GetNearFar().y, 4000.0f);
}

TEST_F(CameraTest, BeginWithoutClearSetsTheViewportAndClearsNothing)
{
    auto cam = MakeCamera();
    cam->SetViewport(800, 600, 0, 0, 0.0f, 1.0f);
    ASSERT_TRUE(cam->Begin(false));

    EXPECT_TRUE(device->IsInScene());
    const std::vector<const RecordingGraphics::Call*> transforms = device->FindAll("SetTransform");
    // Asserted before indexing. The view transform comes first and the projection second, and both
    // carry the identity.
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0]->ints[0], gfx::TRANSFORM_VIEW);
    EXPECT_EQ(transforms[1]->ints[0], gfx::TRANSFORM_PROJECTION);
    EXPECT_TRUE(IsIdentity(transforms[0]->matrix));
    EXPECT_TRUE(IsIdentity(transforms[1]->matrix));

    const RecordingGraphics::Call* viewport = device->FindLast("SetViewport");
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->viewport.width, 800u);
    EXPECT_EQ(viewport->viewport.height, 600u);
    EXPECT_EQ(viewport->viewport.x, 0u);
    EXPECT_EQ(viewport->viewport.y, 0u);
    EXPECT_FLOAT_EQ(viewport->viewport.minZ, 0.0f);
    EXPECT_FLOAT_EQ(viewport->viewport.maxZ, 1.0f);

    // Accepts either no Clear call at all or one with its three flags off. What matters is that no
    // buffer is cleared.
    for (const RecordingGraphics::Call* clear : device->FindAll("Clear")) {
        ASSERT_EQ(clear->ints.size(), 5u);
        EXPECT_EQ(clear->ints[2], 0) << "target";
        EXPECT_EQ(clear->ints[3], 0) << "depth";
        EXPECT_EQ(clear->ints[4], 0) << "stencil";
    }
}

TEST_F(CameraTest, BeginWithClearClearsAllThreeToTheCameraColour)
{
    auto cam = MakeCamera();
    cam->SetClearColor(0xFF336699u);
    ASSERT_TRUE(cam->Begin(true));
    // This camera was never given a viewport, so Begin leaves the device's own in place.
    EXPECT_EQ(device->CountCalls("SetViewport"), 0u) << "no viewport set";

    const RecordingGraphics::Call* clear = device->FindLast("Clear");
    ASSERT_NE(clear, nullptr);
    // The recorded integers are colour, stencil value, then the flags for target, depth and
    // stencil. The single float is the depth value, here 1.
    EXPECT_EQ(clear->ints, (std::vector<int64_t>{0xFF336699, 0, 1, 1, 1}));
    EXPECT_EQ(clear->floats, std::vector<float>{1.0f});

    ASSERT_TRUE(cam->End());
    ASSERT_TRUE(cam->Present());
    // Pins the whole sequence of a frame, so an extra device call or a different order fails here.
    EXPECT_EQ(device->GetCallNames(), (std::vector<std::string>{"BeginScene", "SetTransform", "SetTransform",
                                                                "Clear", "EndScene", "Present"}));
}

// The second flag selects stencil and the third depth, while the device call records depth before
// stencil. Here only the second is true, so the recorded flags read 0, 0, 1. Three bools in a row
// are easy to swap, and the compiler would not notice.
TEST_F(CameraTest, ClearTargetTakesStencilBeforeDepth)
{
    auto cam = MakeCamera();
    ASSERT_TRUE(cam->ClearTarget(false, true, false, 0.5f, 7));
    const RecordingGraphics::Call* clear = device->FindLast("Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->ints, (std::vector<int64_t>{0xFF000000, 7, 0, 0, 1}));
    EXPECT_EQ(clear->floats, std::vector<float>{0.5f});
}

TEST_F(CameraTest, AFailedSceneOrNoDeviceBeginsNothing)
{
    auto cam = MakeCamera();
    cam->SetViewport(800, 600, 0, 0, 0.0f, 1.0f);
    // Begin has to stop right after the refused BeginScene. The viewport and the clear request are
    // both present, so the lone BeginScene in the list shows that they were held back.
    device->answers.beginScene = false;
    EXPECT_FALSE(cam->Begin(true));
    EXPECT_EQ(device->GetCallNames(), std::vector<std::string>{"BeginScene"});

    // From here on there is no device. The camera's calls must report false instead of reaching
    // for one, and the device pointer must not be used again.
    Graphics::Destroy();
    EXPECT_FALSE(cam->Begin(true));
    EXPECT_FALSE(cam->End());
    EXPECT_FALSE(cam->Present());
    EXPECT_FALSE(cam->ClearTarget(true, true, true, 1.0f, 0));
}

TEST_F(CameraTest, ViewportIsMadeOnceOverwrittenAndCleared)
{
    auto cam = MakeCamera();
    cam->SetViewport(800, 600, 10, 20, 0.25f, 0.75f);
    const gfx::Viewport* first = cam->GetViewport();
    ASSERT_NE(first, nullptr);
    cam->SetViewport(1024, 768, 1, 2, 0.0f, 1.0f);
    // A pointer from GetViewport keeps its address over later SetViewport calls and shows the new
    // values. ClearViewport ends that, so first is not read after it.
    ASSERT_EQ(cam->GetViewport(), first) << "the record is reused";
    EXPECT_EQ(first->width, 1024u);
    EXPECT_EQ(first->height, 768u);
    EXPECT_EQ(first->x, 1u);
    EXPECT_EQ(first->y, 2u);
    EXPECT_FLOAT_EQ(first->minZ, 0.0f);
    EXPECT_FLOAT_EQ(first->maxZ, 1.0f);

    cam->ClearViewport();
    EXPECT_EQ(cam->GetViewport(), nullptr);
    ASSERT_TRUE(cam->Begin(false));
    // Once cleared, the viewport is no longer sent to the device, just as if it had never been
    // set.
    EXPECT_EQ(device->CountCalls("SetViewport"), 0u);
}

// The source differs from a new camera in each property checked, so a value that was wrongly
// copied, or wrongly left out, is visible.
TEST_F(CameraTest, CopyFromTakesPlacementAndProjectionButNotColourOrViewport)
{
    auto source = MakeCamera();
    source->LookAt({0, 20, -20}, {0, 0, 0}, {0, 1, 0});
    source->SetProjection(30.0f, 1.25f, {5.0f, 4000.0f});
    source->SetClearColor(0xFFFF0000u);
    source->SetViewport(800, 600, 0, 0, 0.0f, 1.0f);

    auto copy = MakeCamera();
    copy->CopyFrom(*source);
    ExpectVec3(copy->GetEye(), 0, 20, -20, "eye");
    ExpectVec3(copy->GetForward(), 0, -0.70710677f, 0.70710677f, "forward");
    ExpectVec3(copy->GetUp(), 0, 0.70710677f, 0.70710677f, "up");
    ExpectVec3(copy->GetRight(), 1, 0, 0, "right");
    EXPECT_FLOAT_EQ(copy->GetFieldOfView(), 30.0f);
    // The copy was built with the screen's aspect of about 1.78, and CopyFrom replaces it with the
    // source's 1.25.
    EXPECT_FLOAT_EQ(copy->GetAspect(), 1.25f);
    EXPECT_FLOAT_EQ(copy->GetNearFar().x, 5.0f);
    EXPECT_FLOAT_EQ(copy->GetNearFar().y, 4000.0f);
    // Opaque black is the value a new camera starts with. The source's red must not come across,
    // nor its viewport.
    EXPECT_EQ(copy->GetClearColor(), 0xFF000000u);
    EXPECT_EQ(copy->GetViewport(), nullptr);
}

TEST_F(CameraTest, UpdateReachesTheControllerWhenOneIsAttached)
{
    struct Recorder : camera::CameraController {
        // Notes the camera it was called with and adds up the time, so a missed, repeated or
        // misdirected call changes the result.
        void Update(camera::AbstractCamera& camera, float dt) override
        {
            seen = &camera;
            time += dt;
        }
        camera::AbstractCamera* seen = nullptr;
        float time = 0.0f;
    };
    auto cam = MakeCamera();
    cam->Update(0.5f); // none attached: nothing to call
    auto owned = std::make_unique<Recorder>();
    // The camera takes ownership of the controller, so a plain pointer is kept for reading it. It
    // is valid as long as the camera keeps that controller.
    Recorder* recorder = owned.get();
    cam->SetController(std::move(owned));
    cam->Update(0.25f);
    EXPECT_EQ(recorder->seen, cam.get());
    // The 0.5 passed before the controller was attached is not made up for later. A total of 0.75
    // would mean that it had been.
    EXPECT_FLOAT_EQ(recorder->time, 0.25f);
}

} // namespace
