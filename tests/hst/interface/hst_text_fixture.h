// Shared by the tests of the world's texts and windows: a recording Graphics with render targets
// and the "solid_color" shader on a 1000 x 500 screen, made-up fonts under the names the data
// uses (10 x 20 pixel glyphs: 0.01 x 0.04 of the screen), dialog styles written into the data
// folder and a fresh string table.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/str_man.h"
#include "core/string_utils.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/world/hst_util.h"
#include "support/test_support.h"
#include "text/fake_font.h"
#include "text/font_manager.h"
#include "ui/sprite_fixture.h"

// A made-up font that keeps what it was asked to draw.
class HSTTextRecordingFont : public FakeFont {
public:
    struct Drawn {
        std::u16string text;
        math::Vec2 position;
        math::Vec2 size;
        num::ColorARGB colour = 0;
    };
    void DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2& size, int32_t flags,
                  num::ColorARGB colour, int32_t spare = 0) override
    {
        drawn.push_back({text, position, size, colour});
        FakeFont::DrawText(text, position, size, flags, colour, spare);
    }
    using Font::DrawText;

    std::vector<Drawn> drawn;
};

// The top-left corner of a recorded draw, in screen units of the fixture's 1000 x 500 screen.
inline math::Vec2 HSTTextDrawCorner(const RecordingGraphics::Call& draw)
{
    math::Vec2 corner(1.0e9f, 1.0e9f);
    for (const Vertex2D& v : draw.vertices) {
        corner.x = std::min(corner.x, v.x / 1000.0f);
        corner.y = std::min(corner.y, v.y / 500.0f);
    }
    return corner;
}

// Fonts of any name are made-up recording ones from now on; "smallfont" (the dialog styles'
// default) is there already, as the default font. Undone by FontManager::ResetForTests.
inline void HSTTextUseFakeFonts()
{
    FontManager& fonts = FontManager::GetInstance();
    fonts.ResetForTests();
    fonts.SetFreetypeFactoryForTests([](const std::string&) -> Font* { return new HSTTextRecordingFont; });
    fonts.SetDefaultFont(fonts.AddFreetypeFont("smallfont", "fake", 10, 20, false, false, 400, 0, 0));
}

class HSTTextFixture : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        graphics_->EnableRenderTargets();
        graphics_->AddShaderPackage("solid_color");
        hst::HSTUtil::ResetForTests();
        lang::StrMan::ResetForTests();
        HSTTextUseFakeFonts();
        WriteStyles(R"(
            { Name = "plain", TextFont = "smallfont" },
            { Name = "heading", TextFont = "smallfont", HeadingFont = "smallfont", HasHeading = true },
            { Name = "tipbubble", SpriteSet = "tip", HasTipPoint = true, TextFont = "smallfont" },
            { Name = "nofont", TextFont = "nosuchfont" })");
    }
    void TearDown() override
    {
        FontManager::GetInstance().ResetForTests();
        lang::StrMan::ResetForTests();
        hst::HSTUtil::ResetForTests();
        data_.Write("infos/dialogstyles.lua", "DialogStyles = {}\n");
        hst::HSTDialogStyleData::Instance().Load();
        SpriteFixture::TearDown();
    }

    void WriteStyles(const std::string& records)
    {
        data_.Write("infos/dialogstyles.lua", "DialogStyles = {" + records + "}\n");
        hst::HSTDialogStyleData::Instance().Load();
    }
    // A made-up font under the name.
    static HSTTextRecordingFont* AddFont(const std::string& name)
    {
        Font* font = FontManager::GetInstance().AddFreetypeFont(name, "fake", 10, 20, false, false, 400, 0, 0);
        return dynamic_cast<HSTTextRecordingFont*>(font);
    }
    static void AddText(const std::string& key, const std::string& text)
    {
        lang::StrMan::GetInstance().AddText(key, num::ToWString(text));
    }
};
