#include "editor_fixture.h"

#include "editor/color_picker_brush.h"

namespace editortest {
namespace {

using editor::ColorPickerBrush;

// A picker whose mouse the test places, recording what it reports.
class ScriptedPicker : public ColorPickerBrush {
public:
    ScriptedPicker(editor::EditorMain* owner, Log* log) : ColorPickerBrush(owner), log_(log) {}
    void OnColorPicked(float r, float g, float b, float a) override { Report("picked", r, g, b, a); }
    void OnColorChanged(float r, float g, float b, float a) override { Report("changed", r, g, b, a); }
    math::Vec2 mouse{0.0f, 0.0f};

protected:
    math::Vec2 ReadMouse() override { return mouse; }

private:
    void Report(const char* what, float r, float g, float b, float a)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%s %.2f %.2f %.2f %.2f", what, r, g, b, a);
        log_->push_back(line);
    }
    Log* log_;
};

TEST(ColorPickerMath, HslToRgb)
{
    struct Case {
        float h, s, l;
        math::Vec4 rgb;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, {1.0f, 0.0f, 0.0f, 1.0f}},
        {1.0f / 3.0f, 1.0f, 0.5f, {0.0f, 1.0f, 0.0f, 1.0f}},
        {2.0f / 3.0f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f, 1.0f}},
        {0.0f, 0.0f, 0.3f, {0.3f, 0.3f, 0.3f, 1.0f}},
        {0.0f, 1.0f, 0.75f, {1.0f, 0.5f, 0.5f, 1.0f}},  // light: the other branch of q
        {0.0f, 0.0f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},   // darkness 0 of a white start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.l);
        const math::Vec4 rgb = ColorPickerBrush::HslToRgb(c.h, c.s, c.l);
        EXPECT_NEAR(rgb.x, c.rgb.x, 1e-3f);
        EXPECT_NEAR(rgb.y, c.rgb.y, 1e-3f);
        EXPECT_NEAR(rgb.z, c.rgb.z, 1e-3f);
    }
}

TEST_F(EditorTest, SetColorDerivesHueSaturationAndDarknessAndRoundTrips)
{
    struct Case {
        math::Vec4 colour;
        float hue, saturation, darkness;
    };
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1.0f, 0.5f},
        {{0.0f, 0.0f, 1.0f, 0.5f}, 2.0f / 3.0f, 1.0f, 0.5f},
        {{1.0f, 0.0f, 1.0f, 1.0f}, 5.0f / 6.0f, 1.0f, 0.5f},  // negative hue raised by 1
        {{0.5f, 0.505f, 0.5f, 1.0f}, 0.0f, 0.0f, 0.4975f},   // grey within 0.01
        {{0.8f, 0.6f, 0.6f, 1.0f}, 0.0f, 1.0f / 3.0f, 0.3f},  // light: the other saturation branch
    };
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour.x << " " << c.colour.y << " " << c.colour.z);
        ColorPickerBrush picker(&editor);
        picker.SetColor(c.colour.x, c.colour.y, c.colour.z, c.colour.w);
        EXPECT_NEAR(picker.GetHue(), c.hue, 1e-3f);
        EXPECT_NEAR(picker.GetSaturation(), c.saturation, 1e-3f);
        EXPECT_NEAR(picker.GetDarkness(), c.darkness, 1e-3f);
        EXPECT_FLOAT_EQ(picker.GetAlpha(), c.colour.w);
        if (c.saturation > 0.0f) {
            const math::Vec4 back = ColorPickerBrush::HslToRgb(picker.GetHue(), picker.GetSaturation(),
                                                               1.0f - picker.GetDarkness());
            EXPECT_NEAR(back.x, c.colour.x, 1e-3f);
            EXPECT_NEAR(back.y, c.colour.y, 1e-3f);
            EXPECT_NEAR(back.z, c.colour.z, 1e-3f);
        }
    }
}

TEST_F(EditorTest, APickerDragKeepsItsPartAndPicksOnlyOnTheButton)
{
    auto document = Document();
    TestEditor editor(document.get(), &log_);
    editor.SetBrush(std::make_unique<ScriptedPicker>(&editor, &log_));
    auto& picker = *static_cast<ScriptedPicker*>(editor.GetBrush());
    // On a 1000 x 800 screen the wheel starts at (0.15, 0.2), 0.195 x 0.24375; the alpha bar is
    // 10 pixels to its right, 32 pixels wide; the pick button 10 pixels below the wheel.
    const float barX = 0.15f + 0.195f + 0.01f + 0.016f;
    const float barTop = 0.2f;
    const float barHeight = 195.0f / 800.0f;
    log_.clear();

    // A click (the picker wants clicks) in the alpha bar, a quarter down.
    picker.mouse = {barX, barTop + 0.25f * barHeight};
    editor.OnMouseButton(0, picker.mouse);
    EXPECT_EQ(picker.GetDragPart(), ColorPickerBrush::kDragAlpha);
    EXPECT_NEAR(picker.GetAlpha(), 0.25f, 1e-4f);

    // Still dragging: over the colour square and below the bar the alpha keeps following.
    picker.mouse = {0.15f + 0.0975f, 0.9f};
    editor.OnMouseDown(0, picker.mouse);
    EXPECT_FLOAT_EQ(picker.GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(picker.GetSaturation(), 0.0f);

    // Released away from the button: nothing picked, the drag ends.
    editor.OnMouseUp(0, picker.mouse);
    EXPECT_EQ(picker.GetDragPart(), ColorPickerBrush::kDragNone);
    EXPECT_EQ(log_, (Log{"changed 1.00 1.00 1.00 0.25", "changed 1.00 1.00 1.00 1.00"}));

    // Now the square takes the press: full saturation, half dark, hue 0.
    const float squareLeft = 0.15f + 0.0975f - 0.0505f;
    const float squareTop = 0.2f + 97.5f / 800.0f - 50.5f / 800.0f;
    picker.mouse = {squareLeft + 0.101f, squareTop + 0.5f * 101.0f / 800.0f};
    editor.OnMouseDown(0, picker.mouse);
    EXPECT_EQ(picker.GetDragPart(), ColorPickerBrush::kDragSquare);
    EXPECT_NEAR(picker.GetColor().x, 1.0f, 1e-3f);
    EXPECT_NEAR(picker.GetColor().y, 0.0f, 1e-3f);

    // Released over the pick button: the colour is picked.
    log_.clear();
    picker.mouse = {0.2f, 0.2f + 0.24375f + 0.0125f + 0.01f};
    editor.OnMouseUp(0, picker.mouse);
    EXPECT_EQ(log_, (Log{"picked 1.00 0.00 0.00 1.00"}));

    // Drawing without the pictures present must not fail.
    editor.Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

} // namespace
} // namespace editortest
