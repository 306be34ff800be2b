/*
 * Tests the brush that draws a spline by clicks, and the queries for modifier keys. The brush
 * keeps a trailing point under the pointer, and a left release fixes it and adds a new one. The
 * fixture sends moves and releases through the editor and draws frames in between, since the
 * trailing point follows when a frame is drawn. When the brush ends, the editor receives the
 * spline, and the test's editor notes its number of points.
 */
#include "editor_fixture.h"

#include <SDL.h>

#include "editor/editor_keys.h"
#include "editor/spline_brush.h"

namespace editortest {
namespace {

using editor::SplineBrush;

// Records the splines handed over when a spline brush ends.
class SplineEditor : public TestEditor {
public:
    using TestEditor::TestEditor;
    void OnSplineDone(const math::SplineCache2D& spline) override { handed.push_back(spline.GetCount()); }
    std::vector<int> handed;
};

class SplineBrushTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        document_ = Document();
        editor_ = std::make_unique<SplineEditor>(document_.get(), &log_);
        editor_->OnKeyDown(Key(Letter('H')));
        editor_->SetBrush(std::make_unique<SplineBrush>(editor_.get()));
    }
    // The editor holds a plain pointer to the document, so it has to go first.
    void TearDown() override
    {
        editor_.reset();
        document_.reset();
        EditorTest::TearDown();
    }
    // Valid only while a spline brush is in place; the cast is not checked.
    SplineBrush& Brush() { return *static_cast<SplineBrush*>(editor_->GetBrush()); }
    // Moves the pointer, draws a frame (the trailing point follows) and releases there.
    void MoveTo(float x, float y)
    {
        editor_->OnMouseMove(editor_->GetPointer(), math::Vec2(x, y));
        editor_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
    // Moves, releases and draws once more. Away from existing points, n calls leave n + 1 points,
    // the last being the trailing one.
    void LeftAt(float x, float y)
    {
        MoveTo(x, y);
        editor_->OnMouseUp(0, math::Vec2(x, y));
        editor_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
    std::vector<math::Vec2> Points()
    {
        std::vector<math::Vec2> out;
        for (int i = 0; i < Brush().GetSpline().GetCount(); ++i) out.push_back(Brush().GetSpline().GetPoint(i)->position);
        return out;
    }

    std::unique_ptr<RecordingDocument> document_;
    std::unique_ptr<SplineEditor> editor_;
};

TEST_F(SplineBrushTest, TheLastPointFollowsThePointerAndReleasesAppend)
{
    LeftAt(0.1f, 0.1f);
    LeftAt(0.3f, 0.1f);
    MoveTo(0.5f, 0.5f);
    const std::vector<math::Vec2> points = Points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].x, 0.1f, 1e-6f);
    EXPECT_NEAR(points[1].x, 0.3f, 1e-6f);
    EXPECT_NEAR(points[2].x, 0.5f, 1e-6f);
    EXPECT_NEAR(points[2].y, 0.5f, 1e-6f);
}

TEST_F(SplineBrushTest, ReleasingOnAPointPicksOnlyMiddlePoints)
{
    LeftAt(0.1f, 0.1f);  // points 0.1, then trailing
    LeftAt(0.3f, 0.1f);  // 0.1, 0.3, trailing
    LeftAt(0.5f, 0.1f);  // 0.1, 0.3, 0.5, trailing
    // The first point: appended, not picked.
    LeftAt(0.1f, 0.1f);
    EXPECT_EQ(Brush().GetSelected(), -1);
    // Three releases gave four points, and this one adds the fifth even though it lands on the
    // first point.
    EXPECT_EQ(Brush().GetSpline().GetCount(), 5);

    // A middle point is picked, follows the pointer, and the next release drops it there.
    LeftAt(0.3f, 0.1f);
    // Index 1 is the point at 0.3, 0.1. Picking it adds no point, and neither does dropping it, so
    // the count stays at five.
    EXPECT_EQ(Brush().GetSelected(), 1);
    MoveTo(0.3f, 0.4f);
    EXPECT_NEAR(Points()[1].y, 0.4f, 1e-6f);
    editor_->OnMouseUp(0, math::Vec2(0.3f, 0.4f));
    EXPECT_EQ(Brush().GetSelected(), -1);
    EXPECT_EQ(Brush().GetSpline().GetCount(), 5);
}

TEST_F(SplineBrushTest, RightReleaseAwayFromPointsRemovesTheTrailingPoint)
{
    LeftAt(0.1f, 0.1f);
    LeftAt(0.3f, 0.1f);
    MoveTo(0.8f, 0.8f);
    ASSERT_EQ(Brush().GetSpline().GetCount(), 3);
    // Button 1 is the right one. It takes away the point under the pointer, leaving those at 0.1
    // and 0.3.
    EXPECT_TRUE(editor_->OnMouseUp(1, math::Vec2(0.8f, 0.8f)));
    ASSERT_EQ(Brush().GetSpline().GetCount(), 2);
    // The point placed before it now follows the pointer.
    MoveTo(0.6f, 0.6f);
    EXPECT_NEAR(Points()[1].x, 0.6f, 1e-6f);
}

TEST_F(SplineBrushTest, EndingHandsOnlyARealSplineToTheHost)
{
    struct Case {
        int releases;
        std::vector<int> handed;
    };
    // Without a release there is just the trailing point, and nothing is handed over. One release
    // makes two points, enough for a spline.
    const Case cases[] = {{0, {}}, {1, {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releases);
        editor_->SetBrush(std::make_unique<SplineBrush>(editor_.get()));
        MoveTo(0.2f, 0.2f);
        for (int i = 0; i < c.releases; ++i) LeftAt(0.2f, 0.2f);
        // Cleared right before Space, so that this ending alone is counted.
        editor_->handed.clear();
        editor_->OnKeyDown(Key(input::vk::Space));
        EXPECT_EQ(editor_->handed, c.handed);
    }
}

TEST(EditorKeys, ModifierQueriesFollowTheSystemState)
{
    struct Case {
        SDL_Keymod mod;
        bool shift, ctrl, alt;
    };
    // Left and right keys count alike, and Alt with Ctrl must report both.
    const Case cases[] = {
        {KMOD_NONE, false, false, false},
        {KMOD_RSHIFT, true, false, false},
        {KMOD_RCTRL, false, true, false},
        {static_cast<SDL_Keymod>(KMOD_LALT | KMOD_LCTRL), false, true, true},
    };
    for (const Case& c : cases) {
        SDL_SetModState(c.mod);
        EXPECT_EQ(editor::IsShiftDown(), c.shift) << c.mod;
        EXPECT_EQ(editor::IsControlDown(), c.ctrl) << c.mod;
        EXPECT_EQ(editor::IsAltDown(), c.alt) << c.mod;
    }
    // The state belongs to the whole process and would otherwise reach later tests.
    SDL_SetModState(KMOD_NONE);
}

} // namespace
} // namespace editortest
