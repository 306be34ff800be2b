#include "ui/ui_movie.h"

#include "graphics/theora_stream.h"

namespace ui {

UIMovieWidget::UIMovieWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_MOVIE;
}

UIMovieWidget::~UIMovieWidget() { CloseClip(); }

bool UIMovieWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIMovieWidget::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIMovieWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIMovieWidget::Render(bool force) { return UIWidget::Render(force); }

UIWidget* UIMovieWidget::Clone()
{
    auto* clone = new UIMovieWidget(parent_, name_);
    CopyBaseTo(clone);
    return clone;
}

bool UIMovieWidget::Open(const std::string&) { return false; }

void UIMovieWidget::CloseClip()
{
    delete clip_;
    clip_ = nullptr;
}

void UIMovieWidget::FitClip() {}

}  // namespace ui
