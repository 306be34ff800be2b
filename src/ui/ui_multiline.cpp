/*
 * Shows a text broken into lines inside the widget's rectangle. SetTextW looks the text up in the
 * string table, lays it out with the text field's font and keeps the lines and glyph references,
 * which Render then draws without a new layout. After a change of language or font the kept source
 * text must be laid out again through RefreshText or RefreshFont.
 */
#include "ui/ui_multiline.h"

#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"

namespace ui {

UIMultiLine::UIMultiLine(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_MULTILINE;
}

UIMultiLine::~UIMultiLine() = default;

void UIMultiLine::SetTextW(const std::u16string& text)
{
    sourceText_ = text;
    displayed_ = lang::StrMan::GetInstance().LookupW(text);
    // A text the table does not know is shown as given.
    if (displayed_.empty()) displayed_ = text;
    lineCount_ = 0;
    charCount_ = 0;
    Font* font = textField_.GetFont();
    // The counts are already zero, so Render draws no stale lines after this return.
    if (!font || displayed_.empty()) return;

    // The border counts on both sides: width 0.5 with border 0.05 leaves 0.4, about 400 pixels of
    // 1000.
    const math::Vec2 border = textField_.GetBorder();
    const auto maxWidth =
        static_cast<int32_t>(static_cast<float>(gfx::GetScreenWidth()) * (size_.x - 2.0f * border.x));
    const auto maxHeight =
        static_cast<int32_t>(static_cast<float>(gfx::GetScreenHeight()) * (size_.y - 2.0f * border.y));
    // One reference per character, however long the text: a fixed table would be overrun.
    glyphs_.assign(displayed_.size(), nullptr);
    font->LayoutLines(displayed_, static_cast<float>(maxWidth), static_cast<float>(maxHeight), lines_, kLineCapacity,
                      glyphs_.data(), static_cast<int32_t>(glyphs_.size()), &lineCount_, &charCount_, false,
                      Font::kInternal);
}

void UIMultiLine::RefreshText()
{
    SetTextW(sourceText_);
    for (auto& entry : *this) {
        if (entry.item) entry.item->RefreshText();
    }
}

void UIMultiLine::RefreshFont()
{
    // The base goes first so that the layout uses the refreshed font.
    UIWidget::RefreshFont();
    SetTextW(sourceText_);
}

bool UIMultiLine::Render(bool force)
{
    if (!UIWidget::Render(force)) return false;
    Font* font = textField_.GetFont();
    if (!font) return false;
    if (lineCount_ <= 0 || charCount_ <= 0) return true;
    const math::Vec2 border = textField_.GetBorder();
    font->RenderGlyphData(screenPos_, size_ - border * 2.0f, colour_, lines_, glyphs_.data(), lineCount_, charCount_, 0,
                          true);
    return true;
}

UIWidget* UIMultiLine::Clone()
{
    auto* clone = new UIMultiLine(parent_, name_);
    CopyBaseTo(clone);
    // Runs after the base copy, because the layout reads the clone's own size and text field.
    clone->SetTextW(sourceText_);
    return clone;
}

bool UIMultiLine::SaveProperties(script::WriteLua& writer)
{
    // The widget's own text field stays empty, so the common "Text" line holds nothing: this
    // later line carries the text, or a saved panel would lose it.
    if (!sourceText_.empty()) writer.WriteWideString("Text", sourceText_);
    return true;
}

}  // namespace ui
