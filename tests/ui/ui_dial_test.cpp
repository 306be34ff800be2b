// Dial: positions to angles and back, the .ui keys and their clamps, turning toward the target,
// the drawn pivot with and without a turning axis, and clones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "widget_script.h"
#include "core/scripthelper.h"
#include "ui/ui_dial.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"

namespace {

using widgetscript::LuaChunk;
using widgetscript::SaveText;

using math::Vec2;
using ui::UIDialWidget;
using ui::UIWidget;
using widgetenv::BoxOf;

// Each test loads a dial from Lua keys through LoadDial, drives it, and then reads either its
// getters or the quads recorded by graphics_. The widget box starts at 0.25 and is 0.5 wide and
// high, so its centre is (0.5, 0.5), which is pixel (512, 256). The expected pixel values in the
// drawing tests rest on that box and on the 1024 x 512 screen.
class DialTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        // graphics_ belongs to the base class, so the base set-up has to run before a picture is
        // registered with it.
        WidgetEnv::SetUp();
        // The 64-pixel size matters: the zoom test expects this needle to be drawn 128 pixels wide
        // at zoom 2.
        graphics_->Add("needle.png", 64, 64);
    }

    // A dial loaded from the keys given (inside a table constructor).
    std::unique_ptr<UIDialWidget> LoadDial(const std::string& keys)
    {
        // Empty keys leave a trailing comma before the closing brace, which Lua accepts in a table
        // constructor.
        LuaChunk chunk("W = { Type = 'dial', Name = 'dial', Pos = {0.25, 0.25}, Size = {0.5, 0.5}, " + keys + " }");
        EXPECT_TRUE(chunk.Ok()) << keys;
        ui::WidgetMaker maker = ui::FindWidgetMaker("Dial");
        EXPECT_NE(maker, nullptr);
        // ASSERT macros need a void function, so a missing maker is recorded as a failure and null
        // is returned. Callers that go on to use the dial check for null themselves.
        if (!maker) return nullptr;
        std::unique_ptr<UIWidget> widget(maker(nullptr));
        EXPECT_EQ(widget->GetKind(), UIWidget::KIND_DIAL);
        EXPECT_TRUE(widget->Load(chunk.W()));
        // The kind check above is what backs this static_cast. release() gives up ownership before
        // the new unique_ptr takes it, so the widget has one owner throughout.
        return std::unique_ptr<UIDialWidget>(static_cast<UIDialWidget*>(widget.release()));
    }

    // Centre of the last quad drawn, in pixels of the 1024 x 512 screen.
    Vec2 LastQuadCentre() const
    {
        // The needle is drawn after the face, so the last quad is the needle even when the widget
        // has a face picture.
        const auto calls = graphics_->FindAll("DrawVertex2D");
        EXPECT_FALSE(calls.empty());
        // The expectation above does not stop the function, so this return keeps back() from being
        // called on an empty list.
        if (calls.empty()) return {};
        const widgetenv::QuadBox box = BoxOf(*calls.back());
        // The middle of the extents is the quad's centre at any rotation, so turned needles can be
        // measured the same way as upright ones.
        return {(box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f};
    }
};

// The angle is (position - 0.5) times the arc, negated when reversed, and brought into 0 to 360.
// With the default arc of 180, position 0 gives -90, stored as 270. Reversed, position 0.25 gives
// +45 instead of -45.
TEST_F(DialTest, PositionsMapOntoAnArcCentredOnUpright)
{
    struct Case {
        std::string keys;
        float position;
        float angle;
        // Kept apart from position because the way back can lose information: clamped positions
        // return as the end they were clamped to, and a full circle cannot tell its two ends
        // apart.
        float readBack;
    };
    const Case cases[] = {
        {"", 0.0f, 270.0f, 0.0f},
        {"", 0.5f, 0.0f, 0.5f},
        {"", 1.0f, 90.0f, 1.0f},
        {"", -0.5f, 270.0f, 0.0f},  // clamped
        {"", 1.5f, 90.0f, 1.0f},
        {"IsReversed = 1", 0.0f, 90.0f, 0.0f},
        {"IsReversed = 1", 1.0f, 270.0f, 1.0f},
        {"IsReversed = 1", 0.25f, 45.0f, 0.25f},
        {"MaxAngle = 90", 0.0f, 315.0f, 0.0f},
        {"MaxAngle = 90", 0.75f, 22.5f, 0.75f},
        // A full circle: both ends share 180 and read back as 0.
        {"MaxAngle = 360", 0.0f, 180.0f, 0.0f},
        {"MaxAngle = 360", 1.0f, 180.0f, 0.0f},
        {"MaxAngle = 360", 0.75f, 90.0f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.keys << "' at " << c.position);
        std::unique_ptr<UIDialWidget> dial = LoadDial(c.keys);
        ASSERT_NE(dial, nullptr);
        const float angle = dial->PosToAngle(c.position);
        EXPECT_FLOAT_EQ(angle, c.angle);
        EXPECT_FLOAT_EQ(dial->AngleToPos(angle), c.readBack);
    }
    // Angles outside the arc read back as its nearer end.
    std::unique_ptr<UIDialWidget> dial = LoadDial("");
    // The default arc runs from 270 through 0 to 90. 135 is 45 degrees past the right end and 135
    // short of the left one, so it reads as 1; 225 is the mirror case and reads as 0.
    EXPECT_FLOAT_EQ(dial->AngleToPos(135.0f), 1.0f);
    EXPECT_FLOAT_EQ(dial->AngleToPos(225.0f), 0.0f);
    // Negative angles are accepted: -45 is the same direction as 315, and -45 / 180 + 0.5 is 0.25.
    EXPECT_FLOAT_EQ(dial->AngleToPos(-45.0f), 0.25f);
}

// The arc is held to 1 to 360 degrees and the offset to -360 to 360. A speed of zero or less is
// ignored, which leaves the default of 180. Each row changes one key, so the other two columns
// also show that the remaining fields keep their defaults.
TEST_F(DialTest, LoadClampsTheArcAndOffsetAndKeepsThePreviousSpeedForNoSpeed)
{
    struct Case {
        std::string keys;
        float maxAngle;
        float angleOffset;
        float speed;
    };
    const Case cases[] = {
        {"MaxAngle = 0", 1.0f, 0.0f, 180.0f},
        {"MaxAngle = 1", 1.0f, 0.0f, 180.0f},
        {"MaxAngle = 400", 360.0f, 0.0f, 180.0f},
        {"MaxAngle = 360", 360.0f, 0.0f, 180.0f},
        {"AngleOffset = -500", 180.0f, -360.0f, 180.0f},
        {"AngleOffset = 360.5", 180.0f, 360.0f, 180.0f},
        {"AngleOffset = -12", 180.0f, -12.0f, 180.0f},
        {"DialSpeed = 0", 180.0f, 0.0f, 180.0f},
        {"DialSpeed = -40", 180.0f, 0.0f, 180.0f},
        {"DialSpeed = 45", 180.0f, 0.0f, 45.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<UIDialWidget> dial = LoadDial(c.keys);
        ASSERT_NE(dial, nullptr);
        EXPECT_FLOAT_EQ(dial->GetMaxAngle(), c.maxAngle);
        EXPECT_FLOAT_EQ(dial->GetAngleOffset(), c.angleOffset);
        EXPECT_FLOAT_EQ(dial->GetTurnSpeed(), c.speed);
    }

    // The clamp comes before DialPos is converted: a 400-degree arc is a 360-degree one.
    std::unique_ptr<UIDialWidget> dial = LoadDial("MaxAngle = 400, DialPos = 0.75");
    // With the clamped arc, 0.25 * 360 gives 90; converting with the raw 400 would give 100.
    // Loading sets target and current together, so a freshly loaded dial does not swing into
    // place.
    EXPECT_FLOAT_EQ(dial->GetAngle().target, 90.0f);
    EXPECT_FLOAT_EQ(dial->GetAngle().current, 90.0f);
    // Without DialPos the needle stands upright.
    EXPECT_FLOAT_EQ(LoadDial("")->GetAngle().current, 0.0f);
}

// The position is stored as an angle, so saving has to invert the conversion, including the
// reversal. An arc of 270 keeps the ends apart, at 225 and 135; a full circle would bring position
// 1 back as 0.
TEST_F(DialTest, SavingWritesBackTheSamePosition)
{
    for (const char* reversed : {"0", "1"}) {
        for (float position : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << position << " reversed " << reversed);
            std::unique_ptr<UIDialWidget> dial =
                LoadDial(std::string("IsReversed = ") + reversed + ", MaxAngle = 270, AngleOffset = 10,"
                         " DialOffset = {0.01, 0.02}, DialAxis = {0, 0.125}, DialSpeed = 90,"
                         " DialImg = 'needle.png', Tip = 'gauge', DialPos = " + std::to_string(position));
            ASSERT_NE(dial, nullptr);
            const std::string text = SaveText(*dial);
            LuaChunk chunk(text);
            ASSERT_TRUE(chunk.Ok()) << text;
            // The default of -1 lies outside the range of positions, so a key missing from the
            // saved text fails here rather than passing as position 0.
            EXPECT_NEAR(script::ScriptHelper::GetTableFloat(chunk.W(), "DialPos", -1.0f), position, 1e-5f);
            UIDialWidget copy(nullptr, "");
            ASSERT_TRUE(copy.Load(chunk.W()));
            EXPECT_NEAR(copy.GetDialPos(), position, 1e-5f);
            EXPECT_EQ(copy.IsReversed(), dial->IsReversed());
            EXPECT_FLOAT_EQ(copy.GetMaxAngle(), 270.0f);
            EXPECT_FLOAT_EQ(copy.GetAngleOffset(), 10.0f);
            EXPECT_FLOAT_EQ(copy.GetDialOffset().y, 0.02f);
            EXPECT_FLOAT_EQ(copy.GetDialAxis().y, 0.125f);
            EXPECT_FLOAT_EQ(copy.GetTurnSpeed(), 90.0f);
            EXPECT_EQ(copy.GetSprite(UIDialWidget::kDialSprite).name, "needle.png");
            EXPECT_EQ(copy.GetTip(), "gauge");
        }
    }
}

// With false, SetDialPos moves only the target and Update closes the gap by speed times seconds;
// with true, both angles jump at once.
TEST_F(DialTest, TheDrawnAngleTurnsTowardTheTargetAtTheTurnSpeed)
{
    std::unique_ptr<UIDialWidget> dial = LoadDial("DialPos = 0.5, DialSpeed = 90");
    dial->SetDialPos(1.0f, false);
    EXPECT_FLOAT_EQ(dial->GetAngle().target, 90.0f);
    EXPECT_FLOAT_EQ(dial->GetAngle().current, 0.0f);
    dial->Update(0.5f);
    EXPECT_NEAR(dial->GetAngle().current, 45.0f, 1e-3f);
    dial->Update(0.5f);
    // Three half-second steps could cover 135 degrees, but only 90 are needed, so this one proves
    // that the needle stops at the target without overshooting.
    dial->Update(0.5f);
    EXPECT_FLOAT_EQ(dial->GetAngle().current, 90.0f);
    // To 315 (position 0.25) the short way, back through 0.
    dial->SetDialPos(0.25f, false);
    // From 90 to 315 is 225 degrees upward but 135 downward. Half a second at 90 degrees per
    // second therefore leads down to 45, where the long way would give 135.
    dial->Update(0.5f);
    EXPECT_NEAR(dial->GetAngle().current, 45.0f, 1e-3f);
    dial->Update(0.5f);
    EXPECT_NEAR(dial->GetAngle().current, 0.0f, 1e-3f);
    dial->SetDialPos(0.0f, true);
    EXPECT_FLOAT_EQ(dial->GetAngle().current, 270.0f);
    EXPECT_FLOAT_EQ(dial->GetAngle().target, 270.0f);
}

// DialOffset moves the pivot by fractions of the screen: 0.125 * 1024 is 128 pixels right and
// -0.25 * 512 is 128 pixels up, giving (640, 128). AngleOffset is added to the drawn rotation, and
// 0 - 30 wraps to 330. An axis of 0.125 makes an arm of 64 pixels, which keeps that length when
// turned: 256 - 64 is 192 upright, and 512 - 64 is 448 at a quarter turn.
TEST_F(DialTest, ImageTurnsAboutThePivotOrAboutItsAxis)
{
    struct Case {
        std::string keys;
        Vec2 centre;  // pixels
        float rotation;
    };
    // The widget's centre is (0.5, 0.5): (512, 256) pixels.
    const Case cases[] = {
        {"DialPos = 0.5", {512.0f, 256.0f}, 0.0f},
        {"DialPos = 1", {512.0f, 256.0f}, 90.0f},
        {"DialPos = 0.5, DialOffset = {0.125, -0.25}", {640.0f, 128.0f}, 0.0f},
        {"DialPos = 0.5, AngleOffset = -30", {512.0f, 256.0f}, 330.0f},
        // The axis 0.125 below the image's centre: upright, the image sits 0.125 above the pivot.
        {"DialPos = 0.5, DialAxis = {0, 0.125}", {512.0f, 192.0f}, 0.0f},
        // Turned a quarter right, it sits to the left, the arm scaled by the screen's aspect.
        {"DialPos = 1, DialAxis = {0, 0.125}", {448.0f, 256.0f}, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<UIDialWidget> dial = LoadDial("DialImg = 'needle.png', " + c.keys);
        ASSERT_NE(dial, nullptr);
        graphics_->ClearCalls();
        EXPECT_TRUE(dial->Render(false));
        const Vec2 centre = LastQuadCentre();
        EXPECT_NEAR(centre.x, c.centre.x, 0.5f);
        EXPECT_NEAR(centre.y, c.centre.y, 0.5f);
        EXPECT_FLOAT_EQ(dial->GetSprite(UIDialWidget::kDialSprite).rotation, c.rotation);
    }
}

// The widget's tint and flips are its face's: the needle keeps its own colour and is never
// mirrored. Drawn through an offset and zoom, the needle stays on its face.
TEST_F(DialTest, TheNeedleTakesNeitherTintNorFlipsButFollowsTheRenderTransform)
{
    graphics_->Add("face.png", 128, 128);
    // Position 0.5 keeps the needle upright. The corner test below depends on this, since a
    // rotated quad would put another texture corner at the top left.
    std::unique_ptr<UIDialWidget> dial = LoadDial("MouseOff = 'face.png', DialImg = 'needle.png', DialPos = 0.5");
    ASSERT_NE(dial, nullptr);
    dial->SetColorPacked(0x80FF0000u);
    dial->SetFlip(true, true);
    graphics_->ClearCalls();
    EXPECT_TRUE(dial->Render(false));
    auto calls = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(calls.size(), 2u);
    // The vertex drawn leftmost and topmost shows the texture's corner (0, 0) only unmirrored.
    const auto leftTopUV = [](const std::vector<Vertex2D>& quad) {
        const Vertex2D* corner = &quad.front();
        for (const Vertex2D& v : quad) {
            // The smallest sum of x and y picks out the top-left vertex of an upright quad,
            // whatever order the vertices were recorded in.
            if (v.x + v.y < corner->x + corner->y) corner = &v;
        }
        return Vec2(corner->u, corner->v);
    };
    // Both references lead into the recorded calls, so they are read before the calls are cleared
    // again further down.
    const std::vector<Vertex2D>& face = calls.front()->vertices;
    const std::vector<Vertex2D>& needle = calls.back()->vertices;
    ASSERT_FALSE(face.empty());
    ASSERT_FALSE(needle.empty());
    EXPECT_EQ(face.front().color, 0x80FF0000u);
    // Flipped both ways, the face shows the texture's far corner at its top left. Comparing with
    // 0.5 leaves room for coordinates that do not reach exactly 0 or 1.
    EXPECT_GT(leftTopUV(face).x, 0.5f);
    EXPECT_GT(leftTopUV(face).y, 0.5f);
    for (const Vertex2D& v : needle) EXPECT_EQ(v.color, 0xFFFFFFFFu);
    EXPECT_LT(leftTopUV(needle).x, 0.5f);
    EXPECT_LT(leftTopUV(needle).y, 0.5f);

    // Offset (0.25, 0) and zoom 2: the widget's centre (0.5, 0.5) lands on (0.5, 1), (512, 512)
    // pixels, and the 64-pixel needle is drawn 128 pixels wide.
    graphics_->ClearCalls();
    // The offset is subtracted before zooming: (0.5 - 0.25) * 2 is 0.5 across and (0.5 - 0) * 2 is
    // 1 down. Zooming first would put the centre at 0.75, or pixel 768.
    EXPECT_TRUE(dial->RenderAt(Vec2(0.25f, 0.0f), 2.0f, false));
    calls = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(calls.size(), 2u);
    const widgetenv::QuadBox faceBox = BoxOf(*calls.front());
    const widgetenv::QuadBox needleBox = BoxOf(*calls.back());
    EXPECT_NEAR((faceBox.x0 + faceBox.x1) * 0.5f, 512.0f, 0.5f);
    EXPECT_NEAR((needleBox.x0 + needleBox.x1) * 0.5f, 512.0f, 0.5f);
    EXPECT_NEAR((needleBox.y0 + needleBox.y1) * 0.5f, 512.0f, 0.5f);
    EXPECT_NEAR(needleBox.x1 - needleBox.x0, 128.0f, 0.5f);
}

TEST_F(DialTest, MissingImageLogsAndDrawsNothing)
{
    // The capture has to exist before the dial is loaded, because the missing picture is reported
    // during loading.
    testsupport::ScopedLogCapture log;
    std::unique_ptr<UIDialWidget> dial = LoadDial("DialImg = 'framework/no_such_dial.png'");
    ASSERT_NE(dial, nullptr);
    EXPECT_TRUE(log.Contains("no_such_dial.png"));
    graphics_->ClearCalls();
    EXPECT_TRUE(dial->Update(0.1f));
    EXPECT_TRUE(dial->Render(false));
    EXPECT_TRUE(graphics_->FindAll("DrawVertex2D").empty());
    // Hidden: nothing drawn either, and the answer is still true.
    dial->Hide();
    EXPECT_TRUE(dial->Render(false));
}

// The values loaded here differ from the defaults, so a field left out of the copy shows up as its
// default.
TEST_F(DialTest, CloneCopiesEveryDialField)
{
    std::unique_ptr<UIDialWidget> dial = LoadDial(
        "DialImg = 'needle.png', IsReversed = 1, MaxAngle = 120, AngleOffset = 15, DialOffset = {0.1, 0.2},"
        " DialAxis = {0.03, 0.04}, DialSpeed = 33, DialPos = 0.25");
    // Turning without a jump leaves current at 30 and target at 330 on this reversed 120-degree
    // arc. With the two apart, a clone that copied one angle into both would fail.
    dial->SetDialPos(0.75f, false);
    // Clone hands back a raw pointer that the caller must own, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<UIWidget> widget(dial->Clone());
    auto* clone = dynamic_cast<UIDialWidget*>(widget.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_DIAL);
    EXPECT_TRUE(clone->IsReversed());
    EXPECT_FLOAT_EQ(clone->GetMaxAngle(), 120.0f);
    EXPECT_FLOAT_EQ(clone->GetAngleOffset(), 15.0f);
    EXPECT_FLOAT_EQ(clone->GetDialOffset().x, 0.1f);
    EXPECT_FLOAT_EQ(clone->GetDialAxis().y, 0.04f);
    EXPECT_FLOAT_EQ(clone->GetTurnSpeed(), 33.0f);
    EXPECT_FLOAT_EQ(clone->GetAngle().current, dial->GetAngle().current);
    EXPECT_FLOAT_EQ(clone->GetAngle().target, dial->GetAngle().target);
    EXPECT_EQ(clone->GetSprite(UIDialWidget::kDialSprite).name, "needle.png");
}

}  // namespace
