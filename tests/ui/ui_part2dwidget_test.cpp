// Particle widget: its .ui keys and what it saves, setting and removing the particle file (the
// same file refused with its warning), emitting over the widget's rectangle, and drawing in the
// normal or the overlay pass only where a camera is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "scene/part2d/part2d.h"
#include "support/test_support.h"
#include "ui/ui_part2dwidget.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIPart2DWidget;
using ui::UIWidget;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// One group, a particle every 0.1 s, living 10 s and standing still where it was born.
constexpr const char* kPart2DWidgetSystem = R"(Part2D = { {
    Image = "particles/dot.png", MaxC = 50, GenRate = 0.1, Lifespan = { 10, 10 },
    MaxSpeed = { 0, 0 }, SizeFromMin = { 0.1, 0.1 }, SizeFromMax = { 0.1, 0.1 } } }
System = { SrcWidth = 1024, SrcHeight = 512 }
)";

// Two files with the same content under different names, so a test can change the file without
// changing how the particles behave.
class Part2DWidgetTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        // Widgets take their systems from the cache: a fresh one per test sees this test's files.
        part2d::Part2DCache::Install(&cache_);
        graphics_->Add("particles/dot.png", 64, 64);
        std::filesystem::create_directories(data_.File("particles"));
        testsupport::WriteText(data_.File("particles/a.p2d"), kPart2DWidgetSystem);
        testsupport::WriteText(data_.File("particles/b.p2d"), kPart2DWidgetSystem);
        panel_ = AddScreenPanel();
    }
    // The camera is the fixture's own address and must be cleared before the fixture goes. The
    // cache stays installed through the base tear-down and is removed last, before the member
    // itself is destroyed.
    void TearDown() override
    {
        Manager().SetCamera(nullptr);
        WidgetEnv::TearDown();
        part2d::Part2DCache::Install(nullptr);
    }
    // The returned pointer is only borrowed: once added, the widget belongs to the panel's tree
    // and the tests never delete it.
    UIPart2DWidget* AddParticles(const Vec2& position, const Vec2& size)
    {
        auto* widget = new UIPart2DWidget(panel_, "sparks");
        widget->Create("sparks", position, size);
        EXPECT_TRUE(panel_->AddChild(widget));
        return widget;
    }
    // Any non-null pointer will do: the widget only asks whether a camera is set.
    void SetCamera() { Manager().SetCamera(reinterpret_cast<camera::AbstractCamera*>(this)); }
    // Needs a loaded system with at least one group; a widget whose file failed to load has none
    // to index.
    static int32_t Live(const UIPart2DWidget& widget) { return widget.GetSystem()->GetGroup(0)->GetLiveCount(); }

    part2d::Part2DCache cache_;
    UIWidget* panel_ = nullptr;
};

TEST_F(Part2DWidgetTest, KeysLoadTheSystemAndSaveOnlyWithOne)
{
    LuaChunk chunk(R"(W = { Name = "p", Position = {0.1, 0.1}, Size = {0.2, 0.2}, Partsys = "particles/a.p2d",
                            ForceOnTop = true })");
    ASSERT_TRUE(chunk.Ok());
    auto* widget = new UIPart2DWidget(panel_, "p");
    EXPECT_TRUE(widget->Load(chunk.W()));
    ASSERT_TRUE(panel_->AddChild(widget));
    EXPECT_EQ(widget->GetKind(), UIWidget::KIND_PART2D);
    ASSERT_NE(widget->GetSystem(), nullptr);
    EXPECT_EQ(widget->GetSystem()->GetFileName(), "particles/a.p2d");
    EXPECT_TRUE(widget->GetForceOnTop());

    LuaChunk saved(SaveText(*widget));
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(script::ScriptHelper::GetTableString(saved.W(), "Partsys", ""), "particles/a.p2d");
    // The fallback -1 tells a missing key from a saved false.
    EXPECT_EQ(script::ScriptHelper::GetTableInt(saved.W(), "ForceOnTop", -1), 1);

    // Removing the file drops the system, and with it both keys: ForceOnTop was loaded as true but
    // is not written without a system.
    widget->SetPartFile("");
    EXPECT_EQ(widget->GetSystem(), nullptr);
    const std::string text = SaveText(*widget);
    EXPECT_EQ(text.find("Partsys"), std::string::npos);
    EXPECT_EQ(text.find("ForceOnTop"), std::string::npos);

    // A file that does not load still leaves a system behind, empty; its loader logs.
    widget->SetPartFile("particles/none.p2d");
    ASSERT_NE(widget->GetSystem(), nullptr);
    EXPECT_EQ(widget->GetSystem()->GetGroupCount(), 0);
    // An empty system must still survive an update.
    EXPECT_TRUE(widget->Update(0.1f));

    // The source holds a system at this point, yet the clone starts without one.
    std::unique_ptr<UIWidget> clone(widget->Clone());
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_PART2D);
    EXPECT_EQ(static_cast<UIPart2DWidget*>(clone.get())->GetSystem(), nullptr);
    ui::WidgetMaker make = ui::FindWidgetMaker("Part2D");
    ASSERT_NE(make, nullptr);
    std::unique_ptr<UIWidget> made(make(nullptr));
    EXPECT_EQ(made->GetKind(), UIWidget::KIND_PART2D);
}

TEST_F(Part2DWidgetTest, SameFileIsRefusedWithAWarningAndKeepsRunning)
{
    UIPart2DWidget* widget = AddParticles({0.25f, 0.25f}, {0.5f, 0.5f});
    widget->SetPartFile("particles/a.p2d");
    // At one particle every 0.1 s, 0.35 s gives three. They live 10 s, so the count can only
    // change here if the system is replaced or reset.
    widget->Update(0.35f);
    const part2d::Part2D* running = widget->GetSystem();
    ASSERT_EQ(Live(*widget), 3);
    // Each round has its own log capture, so the warning must come on every refused call and not
    // just the first. The second search, starting one character further on, shows that it is
    // written once per call.
    for (int call = 1; call <= 2; ++call) {
        testsupport::ScopedLogCapture log;
        widget->SetPartFile("particles/a.p2d");
        const std::string line = "Trying to re-set the file. Reset instead?";
        const size_t at = log.Text().find(line);
        ASSERT_NE(at, std::string::npos) << call;
        EXPECT_EQ(log.Text().find(line, at + 1), std::string::npos) << call;
        // The same address and the same three particles: a refused call neither rebuilds nor
        // restarts the system.
        EXPECT_EQ(widget->GetSystem(), running);
        EXPECT_EQ(Live(*widget), 3);
    }
    // Another file replaces the system.
    widget->SetPartFile("particles/b.p2d");
    EXPECT_EQ(widget->GetSystem()->GetFileName(), "particles/b.p2d");
    EXPECT_EQ(Live(*widget), 0);
}

// The two rectangles do not overlap: the first ends at 0.25 and the second begins at 0.5, so a
// particle's position tells which one it was born in.
TEST_F(Part2DWidgetTest, EmitsOverItsRectangleFromTheNextFrameAfterAMove)
{
    UIPart2DWidget* widget = AddParticles({0.0f, 0.0f}, {0.25f, 0.25f});
    widget->SetPartFile("particles/a.p2d");
    widget->Update(0.15f);
    ASSERT_EQ(Live(*widget), 1);
    // The array is read again after the next update; the older particle keeps index 0 and the new
    // one follows it.
    const part2d::Particle* particles = widget->GetSystem()->GetGroup(0)->GetParticles();
    const Vec2 first = particles[0].position;
    EXPECT_LE(first.x, 0.25f);
    EXPECT_LE(first.y, 0.25f);

    widget->SetPosition({0.5f, 0.5f});
    // The total is now 0.15 + 0.1 = 0.25 s, which brings the second particle. With a maximum speed
    // of 0 the first can be compared exactly.
    widget->Update(0.1f);
    ASSERT_EQ(Live(*widget), 2);
    EXPECT_EQ(particles[0].position.x, first.x) << "emitted particles keep their places";
    EXPECT_GE(particles[1].position.x, 0.5f);
    EXPECT_GE(particles[1].position.y, 0.5f);
}

TEST_F(Part2DWidgetTest, DrawsInOnePassOnlyWithACamera)
{
    UIPart2DWidget* widget = AddParticles({0.25f, 0.25f}, {0.5f, 0.5f});
    widget->SetPartFile("particles/a.p2d");
    // Two particles are alive, yet the passes below expect one call: the group is drawn in a
    // single batch.
    widget->Update(0.25f);
    ASSERT_EQ(Live(*widget), 2);

    // Renders one pass on a cleared recording and returns its number of draw calls, so the passes
    // can be compared one by one.
    const auto drawsIn = [&](bool overlay) {
        graphics_->ClearCalls();
        if (overlay) {
            widget->RenderOverlay();
        } else {
            widget->Render(false);
        }
        return graphics_->CountCalls("DrawVertex2D");
    };
    EXPECT_EQ(drawsIn(false), 0u) << "no camera, no particles";
    SetCamera();
    EXPECT_EQ(drawsIn(false), 1u);
    EXPECT_EQ(drawsIn(true), 0u);
    EXPECT_EQ(graphics_->FindAll("DrawVertex2D").size(), 0u);

    widget->SetForceOnTop(true);
    EXPECT_EQ(drawsIn(false), 0u) << "on top: not in the normal pass";
    EXPECT_EQ(drawsIn(true), 1u);
    // A hidden widget stays out of the overlay pass too, which is asked for separately from
    // Render().
    widget->Hide();
    EXPECT_EQ(drawsIn(true), 0u);
    EXPECT_FALSE(widget->Render(false));
}

} // namespace
