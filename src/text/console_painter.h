// The console overlay's text drawing through the font manager.
#pragma once

#include "app/console.h"

class Font;

namespace lang {

class ConsolePainter : public console::TextPainter {
public:
    bool SelectFont(const std::string& name) override;
    float MeasureHeight(const std::string& text) override;
    void DrawLine(const std::string& text, const math::Vec2& position, uint32_t colour) override;
    float GetLineHeight() override;
    void QueueText(const math::Vec2& position, const std::string& text) override;
    void RenderQueued() override;

private:
    // Looked up every frame: a language switch makes the fonts anew.
    Font* font_ = nullptr;
};

} // namespace lang
