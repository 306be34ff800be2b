#include "ui/ui_movers.h"

#include "ui/ui_widget.h"

UISetImage* UISetImage::Create(ui::UIWidget*, float, const std::string&, const std::string&) { return nullptr; }
UISetImage::UISetImage(ui::UIWidget* widget, float delay, const std::string& image)
    : UIMover(widget, delay, -1.0f, true), image_(image) {}
void UISetImage::Finish() { FinishTail(); }

UIXFade* UIXFade::Create(ui::UIWidget*, float, float, const math::Vec2&, const std::string&) { return nullptr; }
UIXFade::UIXFade(ui::UIWidget* widget, float delay, float duration, const math::Vec4& start, const math::Vec4& end)
    : UIMover(widget, delay, duration, true), start_(start), end_(end) {}
void UIXFade::Apply(float) {}
void UIXFade::Finish() { FinishTail(); }

UIHide* UIHide::Create(ui::UIWidget*) { return nullptr; }
UIHide::UIHide(ui::UIWidget* widget) : UIMover(widget, 0.0f, 0.0f, true) {}
void UIHide::Finish() {}

UIMove* UIMove::Create(ui::UIWidget*, float, float, const math::Vec2&, const math::Vec2&, const std::string&) { return nullptr; }
UIMove::UIMove(ui::UIWidget* widget, float delay, float duration, const math::Vec2& start, const math::Vec2& end)
    : UIMover(widget, delay, duration, true), start_(start), end_(end) {}
void UIMove::Apply(float) {}
void UIMove::Finish() { FinishTail(); }

UIPart* UIPart::Create(ui::UIWidget*, float, float, const std::string&, const std::string&) { return nullptr; }
UIPart::UIPart(ui::UIWidget* widget, float delay, float duration, const std::string&)
    : UIMover(widget, delay, duration, false), anchor_(widget) {}
UIPart::~UIPart() = default;
void UIPart::PostRender() {}
void UIPart::Finish() {}
void UIPart::Apply(float) {}
void UIPart::PlaceParticles() {}
