// The application's graphics service over the process-wide Graphics object; a recording device
// stands in for the GL one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/gl_graphics_service.h"
#include "app/main_camera.h"
#include "app_test_fakes.h"
#include "graphics/alpha_mask.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"

namespace {

// Counts Show calls, so a test can tell whether the service showed the window itself or left that
// to the device.
class ShowCountingWindow : public apptest::FakeWindow {
public:
    using FakeWindow::FakeWindow;
    bool Show() override
    {
        ++shows;
        return true;
    }
    int shows = 0;
};

class GLGraphicsServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device, the screen state and the service registry are process-wide, so a device left
        // by an earlier test would make Exists() true here. The service is registered last, after
        // the registry has been reset.
        Graphics::Destroy();
        gfx::ResetForTests();
        app::ResetServicesForTests();
        app::SetGraphics(&service_);
    }

    void TearDown() override
    {
        // The registry holds the address of service_, which dies with the fixture, so the
        // registration goes first.
        app::ResetServicesForTests();
        Graphics::Destroy();
        AlphaMaskCache::ResetForTests();
        gfx::ResetForTests();
    }

    // Installs a recording device for the service to take up.
    ::RecordingGraphics* InstallDevice()
    {
        // The raw pointer is taken before the move, because Graphics owns the device afterwards.
        // It is good only until the device is destroyed.
        auto device = std::make_unique<::RecordingGraphics>();
        ::RecordingGraphics* raw = device.get();
        Graphics::Create(std::move(device));
        return raw;
    }

    // Members are built in declaration order, and window_ needs the path of folder_, so the folder
    // must come first.
    testsupport::TempDir folder_;
    ShowCountingWindow window_{folder_.Path()};
    app::GLGraphicsService service_;
};

TEST_F(GLGraphicsServiceTest, WithoutADeviceNothingIsDrawnAndTheScreenSizeIsKept)
{
    EXPECT_FALSE(service_.Exists());
    EXPECT_FALSE(service_.BeginScene());
    // With no device, both window calls still report success and the scale falls back to 1, so
    // dividing an offset by it changes nothing.
    EXPECT_TRUE(service_.InitWindow(800, 600, false, false));
    EXPECT_TRUE(service_.ResetWindow(800, 600, false));
    EXPECT_FLOAT_EQ(service_.GetGlobalScale(), 1.0f);
    service_.SetScreenSize(1366, 768);
    EXPECT_EQ(gfx::GetScreenWidth(), 1366u);

    // The size chosen before the window reaches the device made for it.
    ::RecordingGraphics* device = InstallDevice();
    ASSERT_TRUE(service_.CreateDevice(window_));
    EXPECT_TRUE(service_.Exists());
    EXPECT_EQ(device->CountCalls("Init"), 1u);
    EXPECT_EQ(device->GetScreenWidth(), 1366u);
    EXPECT_EQ(device->GetScreenHeight(), 768u);
}

TEST_F(GLGraphicsServiceTest, TheFrameAndTheWindowGoThroughTheDevice)
{
    ::RecordingGraphics* device = InstallDevice();
    ASSERT_TRUE(service_.CreateDevice(window_));

    ASSERT_TRUE(service_.InitWindow(1920, 1080, true, false));
    EXPECT_EQ(device->CountCalls("InitWindow"), 1u);
    // A fullscreen window is not shown by the device: the service shows it.
    EXPECT_EQ(window_.shows, 1);

    service_.Clear(0xFF102030u, 1.0f, 0);
    const ::RecordingGraphics::Call* clear = device->FindLast("Clear");
    ASSERT_NE(clear, nullptr);
    // Index 4 is read below, so a shorter record must end the test here.
    ASSERT_GE(clear->ints.size(), 5u);
    EXPECT_EQ(clear->ints[0], 0xFF102030);
    EXPECT_EQ(clear->ints[2], 1) << "colour";
    EXPECT_EQ(clear->ints[3], 1) << "depth";
    EXPECT_EQ(clear->ints[4], 1) << "stencil";
    EXPECT_TRUE(service_.BeginScene());
    service_.EndScene();
    service_.Present();
    EXPECT_EQ(device->CountCalls("EndScene"), 1u);
    EXPECT_EQ(device->CountCalls("Present"), 1u);

    // The application's pixel offsets divide by the device's scale from screen to back buffer.
    device->SetDisplayScale(1.5f);
    EXPECT_FLOAT_EQ(service_.GetGlobalScale(), 1.5f);

    // The scripted refusal must come back as the service's own result.
    device->answers.initWindow = false;
    EXPECT_FALSE(service_.InitWindow(1366, 768, false, false));
    EXPECT_EQ(window_.shows, 1) << "the device shows a window it makes windowed";
}

TEST_F(GLGraphicsServiceTest, DebugShapesOfTheFrameAreDrawnOnceThroughTheDevice)
{
    ::RecordingGraphics* device = InstallDevice();
    ASSERT_TRUE(service_.CreateDevice(window_));
    service_.SetScreenSize(800, 600);
    dd::Manager& shapes = dd::Manager::GetInstance();
    // The shape manager is a singleton that SetUp does not reset. Drawing once drains what other
    // tests left, and ClearCalls then forgets those draws.
    service_.RenderDebugDraw();  // starts from empty pools
    device->ClearCalls();

    // Line ends are fractions of the screen: at a width of 800, 0.25 becomes x 200 and 0.75
    // becomes x 600.
    shapes.AddLine2D({0.25f, 0.5f}, {0.75f, 0.5f}, 0xFF00FF00u);
    service_.RenderDebugDraw();
    const ::RecordingGraphics::Call* draw = device->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->vertices.size(), 2u);
    EXPECT_FLOAT_EQ(draw->vertices[0].x, 200.0f);
    EXPECT_FLOAT_EQ(draw->vertices[1].x, 600.0f);

    device->ClearCalls();
    // Nothing was added since the last call, so a second draw would mean that rendering had not
    // emptied the pool.
    service_.RenderDebugDraw();
    EXPECT_EQ(device->CountCalls("DrawVertex2D"), 0u);
    EXPECT_EQ(shapes.GetLineCount(), 0u);
}

TEST_F(GLGraphicsServiceTest, AFailedStartIsReported)
{
    ::RecordingGraphics* device = InstallDevice();
    device->answers.init = false;
    EXPECT_FALSE(service_.CreateDevice(window_));
}

TEST_F(GLGraphicsServiceTest, ShutDownTakesMasksAndTheDeviceAway)
{
    InstallDevice();
    ASSERT_TRUE(service_.CreateDevice(window_));
    // The mask is not given back, so the cache still has one in use when the masks are released.
    // The pointer must not be used after that.
    AlphaMask* held = AlphaMaskCache::GetInstance().Acquire(8, 8);
    ASSERT_NE(held, nullptr);

    service_.ReleaseHitMasks();
    EXPECT_TRUE(AlphaMaskCache::GetInstance().GetUsedList().empty());
    EXPECT_TRUE(AlphaMaskCache::GetInstance().GetFreeList().empty());

    service_.ReleaseStreams();
    EXPECT_EQ(Graphics::GetInstance(), nullptr);
    EXPECT_FALSE(service_.Exists());
    EXPECT_FALSE(service_.BeginScene());
    // A repeated shutdown finds no device and must simply return.
    service_.ReleaseStreams();
}

TEST_F(GLGraphicsServiceTest, TheMainCameraClearsThroughTheDeviceWithItsColour)
{
    ::RecordingGraphics* device = InstallDevice();
    ASSERT_TRUE(service_.CreateDevice(window_));
    service_.SetScreenSize(1366, 768);

    std::unique_ptr<app::Camera> camera = service_.CreateCamera({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 60.0f, 1.0f, 1.0f,
                                                                5000.0f);
    ASSERT_NE(camera, nullptr);
    auto* main = dynamic_cast<app::MainCamera*>(camera.get());
    ASSERT_NE(main, nullptr);
    // The aspect comes from the screen size, 1366 / 768 = 1.7786, and not from the 1.0 passed to
    // CreateCamera.
    EXPECT_FLOAT_EQ(main->Get().GetAspect(), 1.7786459f);
    camera->SetProjection(30.0f, 1.3333334f, 5.0f, 4000.0f);
    EXPECT_FLOAT_EQ(main->Get().GetNearFar().y, 4000.0f);

    camera->SetClearColor(0xFF102030u);
    // Colour and depth but no stencil: the flags must not swap on the way through.
    camera->ClearTarget(true, true, false, 1.0f, 0);
    const ::RecordingGraphics::Call* clear = device->FindLast("Clear");
    ASSERT_NE(clear, nullptr);
    // The flags sit at indexes 2 to 4 as colour, depth and stencil, so 1, 1, 0 matches the
    // arguments of ClearTarget.
    EXPECT_EQ(clear->ints, (std::vector<int64_t>{0xFF102030, 0, 1, 1, 0}));
}

} // namespace
