#include "ui/ui_stream.h"

#include "graphics/theora_stream.h"

namespace ui {

UIStreamWidget::UIStreamWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_STREAM;
}

UIStreamWidget::~UIStreamWidget() { DestroyStream(); }

bool UIStreamWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIStreamWidget::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIStreamWidget::Update(float dt) { return UIWidget::Update(dt); }
void UIStreamWidget::PostRender() {}
void UIStreamWidget::OnVisibilityChanged(UIWidget* widget) { UIWidget::OnVisibilityChanged(widget); }

UIWidget* UIStreamWidget::Clone()
{
    auto* clone = new UIStreamWidget(parent_, name_);
    CopyBaseTo(clone);
    return clone;
}

void UIStreamWidget::AddStream(const std::string&, void*) {}
void UIStreamWidget::RemoveStream(const std::string&) {}
void UIStreamWidget::SetNextStream(int32_t) {}
void UIStreamWidget::Stop() { DestroyStream(); }
bool UIStreamWidget::LoadStream(const StreamEntry&) { return false; }
int32_t UIStreamWidget::ShuffleNext(bool) { return -1; }
void UIStreamWidget::FitStream() {}

void UIStreamWidget::DestroyStream()
{
    delete stream_;
    stream_ = nullptr;
}

void UIStreamWidget::UpdateLoopFlag() {}

}  // namespace ui
