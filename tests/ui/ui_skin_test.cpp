// UI skins: theme files, nine-slice and single-image drawing (through the recording
// Graphics), size snapping, and elements that outlive the theme they were made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/image.h"
#include "graphics/recording_graphics.h"
#include "support/test_support.h"
#include "ui/ui_skin.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"
#include "ui_skin_test_support.h"

namespace {

using math::Vec2;
using ui::UISkin;
using ui::UISkinData;
using ui::UISkinElement;
using ui::UISkinState;

constexpr uint32_t kScreenWidth = 1000;
constexpr uint32_t kScreenHeight = 500;

// One drawn quad in screen units.
struct Quad {
    Vec2 position;
    Vec2 size;
    uint32_t color = 0;
    std::string image;  // the picture bound to stage 0
};

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        images = std::make_unique<uitest::ScopedFakeImages>();
        graphics = images->Get();
        gfx::ResetForTests();
        gfx::SetScreenSize(kScreenWidth, kScreenHeight);
        UISkin::ResetForTests();
        log.Clear();
    }
    void TearDown() override
    {
        UISkin::ResetForTests();
        images.reset();
        gfx::ResetForTests();
        vfs::VFS::ResetForTests();
        script::ScriptHelper::ResetForTests();
    }

    bool LoadTheme(const std::string& text, const std::string& name = "ui/theme.lua")
    {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        testsupport::WriteText(dir.File(name), text);
        return skins.Load(name);
    }

    // The quads drawn since the last call.
    std::vector<Quad> TakeQuads()
    {
        std::vector<Quad> quads;
        const Image* bound = nullptr;
        for (const RecordingGraphics::Call& call_ : graphics->GetCalls()) {
            const RecordingGraphics::Call* call = &call_;
            if (call->name == "SetTexture" && call->ints.at(0) == 0) bound = static_cast<const Image*>(call->object);
            if (call->name != "DrawVertex2D" || call->vertices.empty()) continue;
            float minX = call->vertices[0].x, maxX = minX, minY = call->vertices[0].y, maxY = minY;
            for (const Vertex2D& v : call->vertices) {
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y);
                maxY = std::max(maxY, v.y);
            }
            quads.push_back({{minX / kScreenWidth, minY / kScreenHeight},
                             {(maxX - minX) / kScreenWidth, (maxY - minY) / kScreenHeight},
                             call->vertices[0].color, bound ? bound->GetName() : std::string()});
        }
        graphics->ClearCalls();
        return quads;
    }

    testsupport::TempDir dir;
    testsupport::ScopedLogCapture log;
    std::unique_ptr<uitest::ScopedFakeImages> images;
    RecordingGraphics* graphics = nullptr;
    UISkin& skins = UISkin::Instance();
};

void ExpectVec(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// Three nine-slice states and a single-image skin, as a theme file writes them.
constexpr const char* kTheme = R"(
Settings = { OrigWidth = 0, OrigHeight = 0 }
Skin = {
    { Name = "Frame",
      MouseOff = { TL = "off.tst", TC = "off.tst", TR = "off.tst", CL = "off.tst", CC = "off.tst",
                   CR = "off.tst", BL = "off.tst", BC = "off.tst", BR = "off.tst" },
      MouseClick = { TL = "click.big", TC = "click.big", TR = "click.big", CL = "click.big",
                     CC = "click.big", CR = "click.big", BL = "click.big", BC = "click.big", BR = "click.big" } },
    { Name = "Plain", MouseOff = "plain.big", ClampSize = false },
    { Name = "Holes", MouseOff = { TL = "off.tst", BR = "off.tst", CC = "" } },
    { Name = "Parts", MouseOff = { TL = "tl.tst", TC = "tc.tst", TR = "tr.tst", CL = "cl.tst", CC = "cc.tst",
                                   CR = "cr.tst", BL = "bl.tst", BC = "bc.tst", BR = "br.tst" } },
    { Name = "frame", MouseOff = "second.big" },
    "not an entry",
    { Name = "NoOff", MouseOver = "over.tst" },
}
)";

TEST_F(SkinTest, ThemeFilesGiveSingleAndNineSliceStates)
{
    ASSERT_TRUE(LoadTheme(kTheme));
    EXPECT_EQ(skins.GetCount(), 5u);

    // The first skin of a name stays (names compare without regard to case).
    const UISkinData* frame = skins.Find("FRAME");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName(), "Frame");
    EXPECT_TRUE(frame->GetClampSize());
    EXPECT_FALSE(frame->GetState(0).IsSingle());
    ExpectVec(frame->GetState(0).GetCornerSize(), {0.02f, 0.02f});
    ExpectVec(frame->GetState(2).GetCornerSize(), {0.04f, 0.04f});
    EXPECT_FALSE(frame->GetState(1).HasImage());  // nil leaves the state empty

    // A string is one stretched image, and its size is the corner size.
    const UISkinData* plain = skins.Find("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->GetClampSize());
    EXPECT_TRUE(plain->GetState(0).IsSingle());
    ExpectVec(plain->GetState(0).GetCornerSize(), {0.04f, 0.04f});
    EXPECT_TRUE(plain->GetState(0).GetPart(UISkinState::kSingleSlot).HasImage());

    // Missing and empty slice keys leave their slices empty.
    const UISkinData* holes = skins.Find("Holes");
    ASSERT_NE(holes, nullptr);
    EXPECT_TRUE(holes->GetState(0).GetPart(0).HasImage());
    EXPECT_TRUE(holes->GetState(0).GetPart(8).HasImage());
    EXPECT_FALSE(holes->GetState(0).GetPart(1).HasImage());
    EXPECT_FALSE(holes->GetState(0).GetPart(4).HasImage());
}

TEST_F(SkinTest, SetPartImageTakesTheImageSizeAndAnEmptyNameReleases)
{
    UISkinState state;
    UISkin::SetPartImage(state, 4, "part.big");
    ASSERT_TRUE(state.GetPart(4).HasImage());
    ExpectVec(state.GetPart(4).size, {0.04f, 0.04f});
    ExpectVec(state.GetPart(4).uv1, {0.0f, 0.0f});
    ExpectVec(state.GetPart(4).uv2, {1.0f, 1.0f});
    // A padded texture: the frame shows the picture, never the padding.
    UISkin::SetPartImage(state, 0, "part.pad");
    ExpectVec(state.GetPart(0).uv2, {20.0f / 32.0f, 10.0f / 16.0f});
    ExpectVec(state.GetPart(0).size, {0.02f, 0.02f});
    UISkin::SetPartImage(state, 4, "");
    EXPECT_FALSE(state.GetPart(4).HasImage());
    UISkin::SetPartImage(state, 10, "part.big");  // no such slot: nothing happens
    UISkin::SetPartImage(state, -1, "part.big");
    EXPECT_FALSE(state.GetPart(UISkinState::kSingleSlot).HasImage());
}

TEST_F(SkinTest, UnreadableThemesLeaveNoSkinsAndALogLine)
{
    struct Case {
        const char* name;
        const char* text;  // null: no file
    };
    const Case cases[] = {
        {"missing file", nullptr},
        {"syntax error", "Skin = { { Name = "},
        {"runaway script", "while true do end"},
        {"memory bomb", "local s = 'x' for i = 1, 10 do s = s .. s end local t = {} for i = 1, 1e9 do t[i] = s .. i end"},
        {"error raised", "error('broken theme')"},
    };
    // Small budgets, so the runaway cases end quickly.
    script::ScriptHelper::SetInstructionLimit(1000000);
    script::ScriptHelper::SetMemoryLimit(8u * 1024u * 1024u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadTheme(kTheme));
        log.Clear();
        bool loaded = true;
        if (c.text) {
            loaded = LoadTheme(c.text, "ui/broken.lua");
        } else {
            loaded = skins.Load("ui/missing.lua");
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(skins.GetCount(), 0u);
        EXPECT_TRUE(log.Contains("Unable to load UI theme ui/")) << log.Text();
    }
    // Tables of the wrong kind are no skins, and no failure.
    EXPECT_TRUE(LoadTheme("Settings = 3 Skin = 'frame'"));
    EXPECT_EQ(skins.GetCount(), 0u);
    EXPECT_FLOAT_EQ(skins.GetScale(), 1.0f);
}

TEST_F(SkinTest, ThemesDrawnForAnotherScreenHeightAreRescaled)
{
    struct Case {
        int origWidth, origHeight;
        uint32_t screenWidth, screenHeight;
        float factor;
    };
    const Case cases[] = {
        {1024, 768, 1366, 768, 1.0f},   // equal heights: not rescaled
        {1366, 600, 1366, 768, 1.0f},   // equal widths: not rescaled either
        {1024, 768, 2048, 1536, 2.0f},  // both differ: screen height / "OrigHeight"
        {1000, 1000, 1366, 500, 0.5f},
        {0, 768, 1366, 1536, 1.0f},     // a missing size: not rescaled
        {1024, -5, 1366, 1536, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.origWidth) + "x" + std::to_string(c.origHeight) + " on " +
                     std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        gfx::SetScreenSize(c.screenWidth, c.screenHeight);
        ASSERT_TRUE(LoadTheme("Settings = { OrigWidth = " + std::to_string(c.origWidth) + ", OrigHeight = " +
                              std::to_string(c.origHeight) + " }\n" + R"(
            Skin = { { Name = "Nine", MouseOff = { TL = "a.tst", TC = "b.big" } },
                     { Name = "One", MouseOff = "c.big" } })"));
        EXPECT_FLOAT_EQ(skins.GetScale(), c.factor);
        const Vec2 small{20.0f / static_cast<float>(c.screenWidth), 10.0f / static_cast<float>(c.screenHeight)};
        const Vec2 big = small * 2.0f;
        const UISkinState& nine = skins.Find("Nine")->GetState(0);
        ExpectVec(nine.GetCornerSize(), small * c.factor);
        ExpectVec(nine.GetPart(1).size, big);  // other slices keep their own size
        ExpectVec(skins.Find("One")->GetState(0).GetCornerSize(), big * c.factor);
    }
}

TEST_F(SkinTest, NineSlicesFollowTheWidgetAndNarrowWidgetsDropColumns)
{
    ASSERT_TRUE(LoadTheme(kTheme));
    std::unique_ptr<UISkinElement> element(skins.CreateElement("Frame"));
    const Vec2 p{0.1f, 0.2f};
    const float k = 0.02f;

    struct Case {
        const char* name;
        float width;
        std::vector<float> columnX;  // left edges of the drawn columns, in order
        std::vector<float> columnW;
    };
    const Case cases[] = {
        {"wide", 0.1f, {0.1f, 0.12f, 0.18f}, {k, 0.06f, k}},
        {"just over two corners", 0.041f, {0.1f, 0.12f, 0.121f}, {k, 0.001f, k}},
        {"just under two corners", 0.039f, {0.1f, 0.119f}, {k, k}},  // the corners overlap
        {"narrower than two corners", 0.03f, {0.1f, 0.11f}, {k, k}},
        {"as wide as one corner", 0.02f, {0.1f}, {k}},
        {"narrower than one corner", 0.01f, {0.1f}, {k}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skins.DrawElement(element.get(), 0, p, {c.width, 0.1f}, 0x80FF0000u);
        const std::vector<Quad> quads = TakeQuads();
        ASSERT_EQ(quads.size(), 3 * c.columnX.size());
        for (size_t row = 0; row < 3; ++row) {
            const float y[3] = {0.2f, 0.22f, 0.28f};
            const float h[3] = {k, 0.06f, k};
            for (size_t col = 0; col < c.columnX.size(); ++col) {
                const Quad& q = quads[row * c.columnX.size() + col];
                ExpectVec(q.position, {c.columnX[col], y[row]});
                ExpectVec(q.size, {c.columnW[col], h[row]});
                EXPECT_EQ(q.color, 0x80FF0000u);
            }
        }
    }
    ExpectVec(element->GetInverseCornerSize(), {50.0f, 50.0f});

    // Each slice draws its own picture, row by row; a narrow widget keeps the outer columns.
    std::unique_ptr<UISkinElement> parts(skins.CreateElement("Parts"));
    const struct {
        float width;
        std::vector<std::string> images;
    } pictures[] = {
        {0.1f, {"tl.tst", "tc.tst", "tr.tst", "cl.tst", "cc.tst", "cr.tst", "bl.tst", "bc.tst", "br.tst"}},
        {0.03f, {"tl.tst", "tr.tst", "cl.tst", "cr.tst", "bl.tst", "br.tst"}},
        {0.02f, {"tl.tst", "cl.tst", "bl.tst"}},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.width);
        skins.DrawElement(parts.get(), 0, p, {c.width, 0.1f}, 0xFFFFFFFFu);
        std::vector<std::string> drawn;
        for (const Quad& q : TakeQuads()) drawn.push_back(q.image);
        EXPECT_EQ(drawn, c.images);
    }

    // The same rule on rows: a widget lower than two corners loses its middle row.
    skins.DrawElement(element.get(), 0, p, {0.1f, 0.03f}, 0xFFFFFFFFu);
    EXPECT_EQ(TakeQuads().size(), 6u);
}

TEST_F(SkinTest, StatesWithoutPicturesFallBackToMouseOff)
{
    ASSERT_TRUE(LoadTheme(kTheme));
    std::unique_ptr<UISkinElement> frame(skins.CreateElement("frame"));
    const Vec2 p{0.0f, 0.0f};
    const Vec2 z{0.2f, 0.2f};

    struct Case {
        const char* skin;
        int state;
        size_t quads;
        float corner;  // the first quad's width: which state drew
    };
    const Case cases[] = {
        {"Frame", 0, 9, 0.02f},
        {"Frame", 1, 9, 0.02f},  // hovered without a MouseOver state: MouseOff
        {"Frame", 2, 9, 0.04f},  // clicked: its own state
        {"Frame", 7, 9, 0.02f},  // no such state: MouseOff
        {"Plain", 1, 1, 0.2f},   // one image stretched over the widget
        {"NoOff", 1, 1, 0.2f},   // its own MouseOver state
        {"NoOff", 0, 0, 0.0f},   // no MouseOff: nothing
        {"NoOff", 2, 0, 0.0f},
        {"Unknown", 0, 0, 0.0f}, // no skin of that name: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " state " + std::to_string(c.state));
        std::unique_ptr<UISkinElement> element(skins.CreateElement(c.skin));
        skins.DrawElement(element.get(), c.state, p, z, 0xFFFFFFFFu);
        const std::vector<Quad> quads = TakeQuads();
        ASSERT_EQ(quads.size(), c.quads);
        if (!quads.empty()) {
            EXPECT_NEAR(quads[0].size.x, c.corner, 1e-4f);
        }
    }
    skins.DrawElement(nullptr, 0, p, z, 0xFFFFFFFFu);
    EXPECT_TRUE(TakeQuads().empty());
}

TEST_F(SkinTest, SnapSizeRoundsUpToWholeCorners)
{
    ASSERT_TRUE(LoadTheme(kTheme + std::string(R"(
        Skin[#Skin + 1] = { Name = "OneClamped", MouseOff = "one.big" }
        Skin[#Skin + 1] = { Name = "Empty" }
    )")));
    const float halfPixel = 0.5f / kScreenWidth;

    struct Case {
        const char* skin;
        Vec2 size;
        Vec2 expected;
    };
    const Case cases[] = {
        {"Frame", {0.05f, 0.05f}, {0.06f, 0.06f}},
        {"Frame", {0.04f, 0.04f}, {0.04f, 0.04f}},
        {"Frame", {0.04f + halfPixel * 0.02f * 0.5f, 0.041f}, {0.04f, 0.06f}},  // within half a pixel
        {"Frame", {0.0f, 0.0f}, {0.06f, 0.06f}},          // three corners by three corners
        {"Frame", {0.0005f, 0.0005f}, {0.06f, 0.06f}},    // below the 0.001 length
        {"Frame", {0.001f, 0.0f}, {0.02f, 0.0f}},
        {"Plain", {0.05f, 0.05f}, {0.05f, 0.05f}},        // ClampSize false
        {"OneClamped", {0.05f, 0.07f}, {0.05f, 0.07f}},   // a single image keeps the size
        {"OneClamped", {0.0f, 0.0f}, {0.04f, 0.04f}},     // ... or gives its own for none
        {"Unknown", {0.05f, 0.05f}, {0.05f, 0.05f}},
        {"Empty", {0.05f, 0.05f}, {0.05f, 0.05f}},        // no corner size: no snapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " " + std::to_string(c.size.x) + " x " + std::to_string(c.size.y));
        std::unique_ptr<UISkinElement> element(skins.CreateElement(c.skin));
        ExpectVec(skins.SnapSize(element.get(), c.size), c.expected);
    }
    ExpectVec(skins.SnapSize(nullptr, {0.05f, 0.05f}), {0.05f, 0.05f});
}

TEST_F(SkinTest, ElementsFindTheirSkinAgainAfterAThemeReload)
{
    ASSERT_TRUE(LoadTheme(kTheme));
    // Elements of live widgets, made before the reloads.
    std::unique_ptr<UISkinElement> frame(skins.CreateElement("Frame"));
    std::unique_ptr<UISkinElement> plain(skins.CreateElement("Plain"));
    const UISkinData* before = frame->GetSkin();
    ASSERT_NE(before, nullptr);
    skins.DrawElement(frame.get(), 0, {0, 0}, {0.1f, 0.1f}, 0xFFFFFFFFu);
    EXPECT_EQ(TakeQuads().size(), 9u);
    ExpectVec(frame->GetInverseCornerSize(), {50.0f, 50.0f});

    // A new theme with a bigger "Frame" and no "Plain".
    ASSERT_TRUE(LoadTheme(R"(Skin = { { Name = "Frame", MouseOff = { TL = "new.big", TC = "new.big" } } })",
                          "ui/theme2.lua"));
    EXPECT_EQ(plain->GetSkin(), nullptr);
    skins.DrawElement(plain.get(), 0, {0, 0}, {0.1f, 0.1f}, 0xFFFFFFFFu);
    EXPECT_TRUE(TakeQuads().empty());

    ASSERT_NE(frame->GetSkin(), nullptr);
    EXPECT_EQ(frame->GetSkin(), skins.Find("frame"));
    ExpectVec(skins.SnapSize(frame.get(), {0.05f, 0.05f}), {0.08f, 0.08f});
    skins.DrawElement(frame.get(), 0, {0, 0}, {0.12f, 0.12f}, 0xFFFFFFFFu);
    const std::vector<Quad> quads = TakeQuads();
    ASSERT_EQ(quads.size(), 2u);  // only the slices the new skin has
    ExpectVec(quads[0].size, {0.04f, 0.04f});
    ExpectVec(frame->GetInverseCornerSize(), {25.0f, 25.0f});

    // A failed load empties the set; the elements draw nothing until a theme has them again.
    EXPECT_FALSE(skins.Load("ui/missing.lua"));
    skins.DrawElement(frame.get(), 0, {0, 0}, {0.1f, 0.1f}, 0xFFFFFFFFu);
    EXPECT_TRUE(TakeQuads().empty());
    ExpectVec(skins.SnapSize(frame.get(), {0.05f, 0.05f}), {0.05f, 0.05f});
    ASSERT_TRUE(LoadTheme(kTheme));
    EXPECT_NE(plain->GetSkin(), nullptr);
    skins.DrawElement(plain.get(), 0, {0, 0}, {0.1f, 0.1f}, 0xFFFFFFFFu);
    EXPECT_EQ(TakeQuads().size(), 1u);
}

TEST_F(SkinTest, LiveWidgetsKeepTheirElementThroughThemeReloads)
{
    ASSERT_TRUE(LoadTheme(kTheme));
    script::ScopedState lua;
    ASSERT_TRUE(lua.Get());
    ASSERT_EQ(luaL_dostring(lua.Get(), R"(Button = { Name = "Button", SkinElement = "frame", Size = { 0.05, 0.05 } }
                                          Ghost = { Name = "Ghost", SkinElement = "NotYet", Size = { 0.05, 0.05 } })"),
              0);
    auto button = std::make_unique<ui::UIWidget>(nullptr, "");
    auto ghost = std::make_unique<ui::UIWidget>(nullptr, "");
    button->Load(script::ScriptHelper::GetGlobal(lua.Get(), "Button"));
    ghost->Load(script::ScriptHelper::GetGlobal(lua.Get(), "Ghost"));

    // Loading snaps the size to whole corners of 0.02.
    ASSERT_NE(button->GetSkinElement(), nullptr);
    ExpectVec(button->GetSize(), {0.06f, 0.06f});
    // A name the theme lacks changes no size, and draws nothing until a theme has it.
    ASSERT_NE(ghost->GetSkinElement(), nullptr);
    ExpectVec(ghost->GetSize(), {0.05f, 0.05f});
    skins.DrawElement(ghost->GetSkinElement(), 0, {0, 0}, ghost->GetSize(), 0xFFFFFFFFu);
    EXPECT_TRUE(TakeQuads().empty());

    ASSERT_TRUE(LoadTheme(R"(Skin = { { Name = "Frame", MouseOff = "new.big" },
                                      { Name = "NotYet", MouseOff = { TL = "n.tst" } } })",
                          "ui/theme2.lua"));
    skins.DrawElement(button->GetSkinElement(), 1, button->GetScreenPosition(), button->GetSize(), 0xFFFFFFFFu);
    std::vector<Quad> quads = TakeQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].image, "new.big");
    skins.DrawElement(ghost->GetSkinElement(), 0, {0, 0}, ghost->GetSize(), 0xFFFFFFFFu);
    quads = TakeQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].image, "n.tst");

    // A clone gets an element of its own with the same name; the widgets delete theirs.
    std::unique_ptr<ui::UIWidget> copy(button->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetSkinElement(), nullptr);
    EXPECT_NE(copy->GetSkinElement(), button->GetSkinElement());
    EXPECT_EQ(copy->GetSkinElement()->GetName(), "frame");
    button.reset();
    skins.Clear();
    EXPECT_EQ(copy->GetSkinElement()->GetSkin(), nullptr);
}

}  // namespace
