// Multi-line text: localised and broken once into lines, long texts, re-breaking on refresh only,
// drawing, clones and saving.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../text/fake_font.h"
#include "core/str_man.h"
#include "text/font_manager.h"
#include "ui/ui_multiline.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIMultiLine;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

// Words of four letters and a blank: five characters, 50 pixels of the fake font.
std::u16string MultiLineWords(size_t characters)
{
    std::u16string text;
    while (text.size() < characters) text += u"abcd ";
    text.resize(characters);
    return text;
}

class MultiLineTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        lang::StrMan::ResetForTests();
        FontManager::GetInstance().SetDefaultFont(&font_);
        panel_ = AddScreenPanel();
    }
    void TearDown() override
    {
        FontManager::GetInstance().SetDefaultFont(nullptr);
        lang::StrMan::ResetForTests();
        WidgetEnv::TearDown();
    }

    UIMultiLine* Load(const std::string& keys, const std::string& name = "text")
    {
        LuaChunk chunk("W = { " + keys + " }");
        EXPECT_TRUE(chunk.Ok());
        ui::WidgetMaker maker = ui::FindWidgetMaker("multiline");
        EXPECT_NE(maker, nullptr);
        auto* text = dynamic_cast<UIMultiLine*>(maker(panel_));
        EXPECT_NE(text, nullptr);
        EXPECT_TRUE(text->Load(chunk.W()));
        text->Rename(name);
        EXPECT_TRUE(panel_->AddChild(text));
        return text;
    }

    // Glyph quads (six vertices each) drawn by one render of the widget.
    size_t DrawnGlyphs(UIMultiLine& text)
    {
        graphics_->ClearCalls();
        text.Render(false);
        size_t quads = 0;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) quads += call->vertices.size() / 6;
        return quads;
    }

    FakeFont font_;
    ui::UIWidget* panel_ = nullptr;
};

TEST_F(MultiLineTest, LongTextsGetOneGlyphReferencePerCharacter)
{
    // The widget is 0.5 of a 1024-pixel screen wide, less the border: 501 pixels, ten words.
    struct Case {
        size_t characters;
        int32_t lines;
    };
    const Case cases[] = {
        {1023, 21},
        {1025, 21},
        {4000, 80},
        {20000, 99}, // the font's layout stops at 99 lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        auto text = std::make_unique<UIMultiLine>(panel_, "long");
        text->Create("long", {0.25f, 0.0f}, {0.5f, 1.0f});
        const std::u16string words = MultiLineWords(c.characters);
        text->SetTextW(words);
        EXPECT_EQ(text->GetLineCount(), c.lines);
        if (c.lines < 99) {
            EXPECT_EQ(text->GetLines()[c.lines - 1].end, static_cast<int32_t>(words.size()));
            EXPECT_EQ(text->GetCharCount(), static_cast<int32_t>(words.size()));
        }
        for (int32_t i = 0; i < text->GetLineCount(); ++i) {
            EXPECT_LE(text->GetLines()[i].width, 501.0f) << i;
        }
        EXPECT_GT(DrawnGlyphs(*text), 0u);
    }
}

TEST_F(MultiLineTest, ShowsTheStringTableTextAndBreaksItAnewOnRefresh)
{
    lang::StrMan::GetInstance().AddText("tip_key", u"one two");
    UIMultiLine* text = Load("Size = {0.5, 0.5}, Text = 'tip_key'");
    EXPECT_EQ(text->GetSourceTextW(), u"tip_key");
    EXPECT_EQ(text->GetDisplayedText(), u"one two");
    EXPECT_EQ(text->GetLineCount(), 1);
    EXPECT_TRUE(text->GetTextField().GetText().empty()) << "the base draws no second copy";

    // Another language: a text long enough for two lines.
    lang::StrMan::ResetForTests();
    lang::StrMan::GetInstance().AddText("tip_key", MultiLineWords(60));
    EXPECT_EQ(text->GetLineCount(), 1);
    panel_->RefreshText();
    EXPECT_EQ(text->GetDisplayedText(), MultiLineWords(60));
    EXPECT_EQ(text->GetLineCount(), 2);

    UIMultiLine* plain = Load("Size = {0.5, 0.5}, Text = 'not a key'", "plain");
    EXPECT_EQ(plain->GetDisplayedText(), u"not a key");
}

TEST_F(MultiLineTest, EmptyTextHasNoLinesAndDrawsNothing)
{
    UIMultiLine* text = Load("Size = {0.5, 0.5}");
    EXPECT_EQ(text->GetLineCount(), 0);
    EXPECT_EQ(text->GetCharCount(), 0);
    EXPECT_EQ(DrawnGlyphs(*text), 0u);
}

TEST_F(MultiLineTest, ResizingKeepsTheBreaksUntilRefresh)
{
    // 600 pixels of text in 501: two lines; in 758 they would fit on one.
    UIMultiLine* text = Load("Size = {0.5, 0.5}");
    text->SetText(std::string(60, 'x').replace(30, 1, " "));
    EXPECT_EQ(text->GetLineCount(), 2);
    text->SetSize({0.75f, 0.5f});
    EXPECT_EQ(text->GetLineCount(), 2);
    text->Render(false);
    EXPECT_EQ(text->GetLineCount(), 2);
    text->RefreshText();
    EXPECT_EQ(text->GetLineCount(), 1);
}

TEST_F(MultiLineTest, APanelRefittedForItsAssetSizeBreaksTheTextForTheNewWidth)
{
    // Laid out for a 768 x 512 layout on this 1024 x 512 screen: the refit narrows the widget
    // from 501 pixels of room to about 373, where 450 pixels of text no longer fit on one line.
    UIMultiLine* text = Load("Pos = {0.25, 0.0}, Size = {0.5, 0.5}");
    text->SetText(std::string(45, 'x').replace(22, 1, " "));
    ASSERT_EQ(text->GetLineCount(), 1);
    Manager().ScalePanelToAssetSize(panel_, 768, 512);
    ASSERT_LT(text->GetSize().x, 0.5f);
    EXPECT_EQ(text->GetLineCount(), 2);
    const float room = 1024.0f * text->GetSize().x;
    for (int32_t i = 0; i < text->GetLineCount(); ++i) EXPECT_LE(text->GetLines()[i].width, room) << i;
}

TEST_F(MultiLineTest, RebuiltFontBreaksTheTextAnewWithItsGlyphs)
{
    // A language change rebuilds the fonts after the texts: the old glyphs are gone.
    UIMultiLine* text = Load("Size = {0.5, 0.5}");
    text->SetTextW(MultiLineWords(60));
    EXPECT_EQ(text->GetLineCount(), 2);
    for (char16_t c = 32; c < 127; ++c) font_.Add(c, 20.0f);
    panel_->RefreshFont();
    ASSERT_EQ(text->GetLineCount(), 3);
    EXPECT_EQ(text->GetCharCount(), 60);
    graphics_->ClearCalls();
    ASSERT_TRUE(text->Render(false));
    const auto calls = graphics_->FindAll("DrawVertex2D");
    ASSERT_FALSE(calls.empty());
    const widgetenv::QuadBox box = widgetenv::BoxOf(*calls.front());
    // Three lines of the new glyphs, each within the 501 pixels.
    EXPECT_NEAR(box.y1 - box.y0, 60.0f, 0.01f);
    EXPECT_LE(box.x1 - box.x0, 501.0f);
}

TEST_F(MultiLineTest, DrawsFromTheWidgetsCornerInItsColour)
{
    UIMultiLine* text = Load("Pos = {0.25, 0.25}, Size = {0.5, 0.5}, Text = 'ab cd', Color = {1, 0, 0, 1}");
    graphics_->ClearCalls();
    ASSERT_TRUE(text->Render(false));
    const auto calls = graphics_->FindAll("DrawVertex2D");
    ASSERT_FALSE(calls.empty());
    const widgetenv::QuadBox box = widgetenv::BoxOf(*calls.front());
    EXPECT_NEAR(box.x0, 0.25f * 1024.0f, 1.0f);
    EXPECT_NEAR(box.y0, 0.25f * 512.0f, 1.0f);
    EXPECT_EQ(box.colour & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(DrawnGlyphs(*text), 5u); // the fake font draws its blank too
}

TEST_F(MultiLineTest, ClonesAndSavedPanelsKeepTheText)
{
    UIMultiLine* text = Load("Size = {0.5, 0.5}, Text = 'He said \"hi\" \\\\ ok'");
    const std::u16string expected = u"He said \"hi\" \\ ok";
    ASSERT_EQ(text->GetSourceTextW(), expected);

    std::unique_ptr<ui::UIWidget> copy(text->Clone());
    auto* clone = dynamic_cast<UIMultiLine*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), ui::UIWidget::KIND_MULTILINE);
    EXPECT_EQ(clone->GetDisplayedText(), expected);
    EXPECT_EQ(clone->GetLineCount(), text->GetLineCount());

    const std::string saved = SaveText(*text);
    LuaChunk chunk(saved);
    ASSERT_TRUE(chunk.Ok()) << saved;
    auto again = std::make_unique<UIMultiLine>(panel_, "again");
    ASSERT_TRUE(again->Load(chunk.W()));
    EXPECT_EQ(again->GetSourceTextW(), expected);
    EXPECT_EQ(again->GetLineCount(), 1);
}

}  // namespace
