/*
 * Draws and measures console text with one font, which SelectFont looks up by name or, failing
 * that, takes from the manager's default. The other calls use that font, so SelectFont comes
 * first; without a font, heights are 0 and DrawLine draws nothing.
 */
#include "text/console_painter.h"

#include "text/font.h"
#include "text/font_manager.h"

namespace lang {

bool ConsolePainter::SelectFont(const std::string& name)
{
    FontManager& fonts = FontManager::GetInstance();
    font_ = name.empty() ? nullptr : fonts.GetFont(name);
    if (!font_) font_ = fonts.GetDefaultFont();
    return font_ != nullptr;
}

float ConsolePainter::MeasureHeight(const std::string& text)
{
    if (!font_) return 0.0f;
    math::Vec2 position{0.0f, 0.0f}, size{0.0f, 0.0f};
    font_->MeasureText(text, math::Vec2{1.0f, 1.0f}, position, size, Font::kInternal, nullptr);
    return size.y;
}

void ConsolePainter::DrawLine(const std::string& text, const math::Vec2& position, uint32_t colour)
{
    if (!font_) return;
    // The box reaches to the right screen edge: x = 0.25 leaves a width of 0.75.
    font_->DrawText(text, position, math::Vec2{1.0f - position.x, 1.0f}, Font::kInternal, colour);
}

float ConsolePainter::GetLineHeight()
{
    return font_ ? font_->GetHeightNormalised() : 0.0f;
}

void ConsolePainter::QueueText(const math::Vec2& position, const std::string& text)
{
    // The typed line is an argument, never the format.
    FontManager::GetInstance().PrintfFont(font_, position, "%s", text.c_str());
}

void ConsolePainter::RenderQueued()
{
    FontManager::GetInstance().RenderCache();
}

} // namespace lang
