// Multi-line text: a localised text broken once into lines that fit the widget's width (by the
// current language's break rule) and drawn from its own line table every frame. The widget's
// own text field stays empty, so the base drawing adds no second copy of the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/font.h"
#include "ui/ui_widget.h"

namespace ui {

class UIMultiLine : public UIWidget {
public:
    static constexpr int32_t kLineCapacity = 100;

    UIMultiLine(UIWidget* parent, const std::string& name);
    ~UIMultiLine() override;

    // Looks the text up in the string table (else shows it as given) and breaks it into lines.
    void SetTextW(const std::u16string& text) override;
    void RefreshText() override;
    // The stored lines point at the font's glyphs, which a rebuilt font replaces: lay out anew.
    void RefreshFont() override;
    bool Render(bool force) override;
    UIWidget* Clone() override;
    bool SaveProperties(script::WriteLua& writer) override;

    const std::u16string& GetSourceTextW() const { return sourceText_; }
    const std::u16string& GetDisplayedText() const { return displayed_; }
    int32_t GetLineCount() const { return lineCount_; }
    int32_t GetCharCount() const { return charCount_; }
    const FontLine* GetLines() const { return lines_; }

private:
    std::u16string sourceText_;
    std::u16string displayed_;
    FontLine lines_[kLineCapacity];
    // One reference per character of the displayed text: sized to it at each layout.
    std::vector<FontGlyph*> glyphs_;
    int32_t lineCount_ = 0;
    int32_t charCount_ = 0;
};

}  // namespace ui
