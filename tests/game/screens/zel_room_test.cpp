// The room picture: fitting the room to wide and narrow screens, reading items (defaults, bad
// sizes, missing and refused pictures), draw and pick order, the highlight under the pointer,
// the pulse and the flash.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/log.h"
#include "support/test_support.h"
#include "zel_room_fixture.h"

// Named, so these helpers never meet another file's in a shared compile batch.
namespace zelroompicturetest {

using zelroomtest::RoomTest;

constexpr const char* kTwoItems = R"(
Layers = {
    { Name = "Back", Image = "room/back.png", LayerID = 5, X = 100, Y = 100, Width = 200, Height = 100,
      ImageWidth = 400, ImageHeight = 100 },
    { Name = "Front", Image = "room/front.png", LayerID = 0, X = 150, Y = 120, Width = 100, Height = 50 },
})";

TEST(ZELRoomFitTest, NarrowScreensCutEqualBandsOffTheRoom)
{
    struct Case {
        float w, h, offset, scale;
    };
    const Case cases[] = {
        {1366, 768, 0.0f, 1.0f},
        // Exactly 3:2 is not narrower than 3:2.
        {1152, 768, 0.0f, 1.0f},
        // 4:3: the room keeps the height and loses 171 pixels on the left (and as many on the right).
        {1024, 768, 171.0f, 1024.0f / 768.0f},
        {800, 600, 171.0f, 800.0f / 600.0f},
        // The 1024 x 720 screen divides its aspect by the height factor as well.
        {1024, 720, (1366.0f * 720.0f / 768.0f - 1024.0f) / 2.0f / (720.0f / 768.0f),
         (1024.0f / 720.0f) / (720.0f / 768.0f)},
    };
    for (const Case& c : cases) {
        float offset = -1.0f, scale = -1.0f;
        ZELRoom::FitScreen(c.w, c.h, 1366.0f, 768.0f, offset, scale);
        EXPECT_NEAR(offset, c.offset, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(scale, c.scale, 1e-5f) << c.w << "x" << c.h;
    }
}

TEST_F(RoomTest, ItemsArePlacedInRoomPixelsAndSortedBackToFront)
{
    WriteData("level/room.lua", kTwoItems);
    ZELRoom room;
    ASSERT_TRUE(room.Load("level/room.lua"));
    ASSERT_EQ(room.GetItems().size(), 2u);
    // Higher layers first: they are drawn first, so layer 0 lies in front.
    EXPECT_EQ(room.GetItems()[0]->name, "Back");
    EXPECT_EQ(room.GetItems()[1]->name, "Front");
    const ui::UISprite& back = room.GetItems()[0]->sprite;
    // No "Info": a 1366 x 768 room on a 1366 x 768 screen.
    EXPECT_NEAR(back.position.x, 100.0f / 1366.0f, 1e-6f);
    EXPECT_NEAR(back.position.y, 100.0f / 768.0f, 1e-6f);
    EXPECT_NEAR(back.size.x, 200.0f / 1366.0f, 1e-6f);
    EXPECT_NEAR(back.size.y, 100.0f / 768.0f, 1e-6f);
    // Half the image's width is used; without an image size the whole image is.
    EXPECT_FLOAT_EQ(back.uv2.x, 0.5f);
    EXPECT_FLOAT_EQ(back.uv2.y, 1.0f);
    EXPECT_FLOAT_EQ(room.GetItems()[1]->sprite.uv2.x, 1.0f);
    EXPECT_FLOAT_EQ(room.GetItems()[1]->sprite.uv2.y, 1.0f);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"img/room/back.png", "img/room/front.png"}));

    // The used part is a share of the image, not of the texture it sits in.
    WriteData("level/padded.lua", R"(Layers = {
    { Name = "half", Image = "padded.png", Width = 20, Height = 20, ImageWidth = 40, ImageHeight = 20 },
    { Name = "whole", Image = "padded.png", Width = 20, Height = 20 } })");
    ZELRoom padded;
    ASSERT_TRUE(padded.Load("level/padded.lua"));
    EXPECT_FLOAT_EQ(padded.FindItem("half")->sprite.uv2.x, 0.5f * 40.0f / 64.0f);
    EXPECT_FLOAT_EQ(padded.FindItem("half")->sprite.uv2.y, 20.0f / 32.0f);
    EXPECT_FLOAT_EQ(padded.FindItem("whole")->sprite.uv2.x, 40.0f / 64.0f);

    // Where both overlap the front item wins; elsewhere the back one; outside nothing.
    EXPECT_EQ(room.HitTest(At(200, 140)), "Front");
    EXPECT_EQ(room.HitTest(At(120, 110)), "Back");
    EXPECT_EQ(room.HitTest(At(50, 50)), "");
    // A hidden item is not picked: the one behind it is.
    room.SetItemVisible("FRONT", false);
    EXPECT_EQ(room.HitTest(At(200, 140)), "Back");

    // Drawn back to front, hidden ones not at all.
    room.SetItemVisible("front", true);
    graphics->ClearCalls();
    room.Render();
    std::vector<const void*> drawn;
    for (const RecordingGraphics::Call* call : graphics->FindAll("SetTexture")) {
        if (call->object) drawn.push_back(call->object);
    }
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn.front(), room.GetItems()[0]->sprite.GetImage());
    EXPECT_EQ(drawn.back(), room.GetItems()[1]->sprite.GetImage());
}

TEST_F(RoomTest, OnAFourByThreeScreenTheLeft171RoomPixelsAreCutOff)
{
    gfx::SetScreenSize(1024, 768);
    WriteData("level/room.lua", R"(Info = { Width = 1366, Height = 768 }
Layers = { { Name = "a", Image = "a.png", X = 171, Y = 0, Width = 1024, Height = 768 } })");
    ZELRoom room;
    ASSERT_TRUE(room.Load("level/room.lua"));
    ASSERT_EQ(room.GetItems().size(), 1u);
    const ui::UISprite& sprite = room.GetItems()[0]->sprite;
    EXPECT_NEAR(sprite.position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(sprite.size.x, 1024.0f * (1024.0f / 768.0f) / 1366.0f, 1e-6f);
    EXPECT_NEAR(sprite.size.y, 1.0f, 1e-6f);
}

TEST_F(RoomTest, BadRoomAndImageSizesFallBackToSaneOnes)
{
    struct Case {
        const char* info;
        float x;  // screen x of an item at room x 683
        bool complaint;
    };
    const Case cases[] = {
        {"", 683.0f / 1366.0f, false},
        {"Info = { Width = 683, Height = 384 }", 1.0f, false},
        // A room without width or height keeps the default size instead of dividing by zero.
        {"Info = { Width = 0, Height = 0 }", 683.0f / 1366.0f, true},
        {"Info = { Width = -4, Height = 384 }", 683.0f / 1366.0f, true},
    };
    for (const Case& c : cases) {
        WriteData("level/room.lua", std::string(c.info) + R"(
Layers = { { Name = "a", Image = "a.png", X = 683, Y = 0, Width = 10, Height = 10, ImageWidth = 0, ImageHeight = -3 } })");
        testsupport::LogCapture::Clear();
        ZELRoom room;
        ASSERT_TRUE(room.Load("level/room.lua")) << c.info;
        ASSERT_EQ(room.GetItems().size(), 1u) << c.info;
        const ui::UISprite& sprite = room.GetItems()[0]->sprite;
        EXPECT_NEAR(sprite.position.x, c.x, 1e-6f) << c.info;
        EXPECT_TRUE(std::isfinite(sprite.size.y)) << c.info;
        // Image sizes below 1 take the whole image.
        EXPECT_FLOAT_EQ(sprite.uv2.x, 1.0f) << c.info;
        EXPECT_FLOAT_EQ(sprite.uv2.y, 1.0f) << c.info;
        EXPECT_EQ(testsupport::LogCapture::Contains("[MSG_BADDATA]"), c.complaint) << c.info;
    }
}

TEST_F(RoomTest, AnItemWithoutItsPictureIsDroppedAndPathsStayInTheDataFolder)
{
    WriteData("level/room.lua", R"(Layers = {
    { Name = "ok", Image = "ok.png", Width = 10, Height = 10 },
    { Name = "gone", Image = "missing.png", Width = 10, Height = 10 },
    { Name = "up", Image = "../secret.png", Width = 10, Height = 10 },
    { Name = "abs", Image = "/etc/secret.png", Width = 10, Height = 10 },
    { Name = "none", Width = 10, Height = 10 },
    "not a table",
    { Name = "ok2", Image = "ok2.png", Width = 10, Height = 10 },
})");
    testsupport::LogCapture::Clear();
    ZELRoom room;
    ASSERT_TRUE(room.Load("level/room.lua"));
    std::vector<std::string> names;
    for (const auto& item : room.GetItems()) names.push_back(item->name);
    EXPECT_EQ(names, (std::vector<std::string>{"ok", "ok2"}));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Failed to load room item's sprite: missing.png"));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Failed to load room item's sprite: ../secret.png"));
    for (const std::string& path : Loaded()) EXPECT_EQ(path.find("secret"), std::string::npos) << path;

    // A file that does not run, or none at all, leaves an empty room.
    WriteData("level/broken.lua", "Layers = {");
    EXPECT_FALSE(room.Load("level/broken.lua"));
    EXPECT_TRUE(room.GetItems().empty());
    EXPECT_FALSE(room.Load(""));
    EXPECT_FALSE(room.Load("level/none.lua"));
    EXPECT_FALSE(room.Load("../level/room.lua"));
}

TEST_F(RoomTest, TheHighlightFollowsTheSelectionAtSixPerSecond)
{
    WriteData("level/room.lua", kTwoItems);
    ZELRoom room;
    ASSERT_TRUE(room.Load("level/room.lua"));
    ZELRoomItem& front = *room.FindItem("front");
    ZELRoomItem& back = *room.FindItem("back");
    room.SetSelected("FRONT", false);
    EXPECT_TRUE(front.selected);
    EXPECT_FALSE(back.selected);
    room.Tick(1.0f / 12.0f);
    EXPECT_NEAR(front.highlight, 0.5f, 1e-5f);
    room.Tick(1.0f / 12.0f);
    room.Tick(1.0f);
    EXPECT_FLOAT_EQ(front.highlight, 1.0f) << "stops at 1";
    room.SetSelected("", false);
    EXPECT_FALSE(front.selected) << "an empty name selects nothing";
    room.Tick(0.1f);
    EXPECT_NEAR(front.highlight, 0.4f, 1e-5f);
    room.Tick(1.0f);
    EXPECT_FLOAT_EQ(front.highlight, 0.0f) << "stops at 0";
    room.SetSelected("back", true);
    EXPECT_FLOAT_EQ(back.highlight, 1.0f) << "at once";

    // The tint pass runs only while the highlight shows in eight bits.
    struct Case {
        float highlight;
        bool tinted;
    };
    for (const Case& c : {Case{0.0f, false}, Case{0.5f / 255.0f, false}, Case{2.0f / 255.0f, true}, Case{1.0f, true}}) {
        back.highlight = c.highlight;
        front.highlight = 0.0f;
        graphics->ClearCalls();
        room.Render();
        const RecordingGraphics::Call* tint = graphics->FindLast("Shader::SetParameter");
        EXPECT_EQ(tint != nullptr, c.tinted) << c.highlight;
        if (tint && c.tinted) {
            EXPECT_EQ(tint->text, "blend_color");
            EXPECT_EQ(tint->floats, (std::vector<float>{0.85f, 0.85f, 0.7f, c.highlight}));
        }
    }
}

TEST_F(RoomTest, APulsingItemSwingsItsHighlightOnASine)
{
    WriteData("level/room.lua", kTwoItems);
    ZELRoom room;
    ASSERT_TRUE(room.Load("level/room.lua"));
    ZELRoomItem& front = *room.FindItem("front");
    room.SetPulsing("front");
    EXPECT_TRUE(front.pulsing);
    EXPECT_FALSE(room.FindItem("back")->pulsing);
    room.Tick(0.25f);
    EXPECT_NEAR(front.pulsePhase, 1.5f, 1e-5f);
    EXPECT_NEAR(front.highlight, std::sin(1.5f) * 0.5f + 0.5f, 1e-5f);
    room.Tick(0.8f);  // 6.3: past 6.283, wraps
    EXPECT_NEAR(front.pulsePhase, 6.3f - 6.283f, 1e-4f);
    // A new pulse starts from phase 0; an empty name stops every pulse.
    room.SetPulsing("front");
    EXPECT_FLOAT_EQ(front.pulsePhase, 0.0f);
    room.SetPulsing("");
    EXPECT_FALSE(front.pulsing);
}

TEST_F(RoomTest, AFlashLastsItsClampedTimeWithAFadingOutline)
{
    WriteData("level/room.lua", kTwoItems);
    ZELRoom room;
    ASSERT_TRUE(room.Load("level/room.lua"));
    ZELRoomItem& front = *room.FindItem("front");
    EXPECT_FLOAT_EQ(front.flashTimer.duration, 5.0f);
    struct Case {
        float asked, lasts;
    };
    for (const Case& c : {Case{0.0f, 0.1f}, Case{3.0f, 3.0f}, Case{20.0f, 10.0f}}) {
        room.FlashItem("front", true, c.asked);
        EXPECT_FLOAT_EQ(front.flashTimer.duration, c.lasts) << c.asked;
        room.Tick(c.lasts - 0.01f);
        EXPECT_TRUE(front.flashing) << c.asked;
        room.Tick(0.02f);
        EXPECT_FALSE(front.flashing) << c.asked;
    }
    // The outline's alpha follows the time left: 4 x 3/4 a quarter into a 4-second flash.
    room.FlashItem("front", true, 4.0f);
    room.Tick(1.0f);
    graphics->ClearCalls();
    room.Render();
    const RecordingGraphics::Call* begin = graphics->FindLast("Shader::Begin");
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(begin->text, ZELRoom::kOutlineShader);
    bool alphaSeen = false;
    for (const RecordingGraphics::Call* call : graphics->FindAll("Shader::SetParameter")) {
        if (call->text != "alpha_mul") continue;
        alphaSeen = true;
        ASSERT_EQ(call->floats.size(), 1u);
        EXPECT_NEAR(call->floats[0], 3.0f, 1e-5f);
    }
    EXPECT_TRUE(alphaSeen);
    // A hidden item's flash does not run down.
    room.SetItemVisible("front", false);
    room.Tick(10.0f);
    EXPECT_TRUE(front.flashing);
    // Flashing an unknown item does nothing.
    room.FlashItem("nothing", true, 1.0f);
}

} // namespace zelroompicturetest
