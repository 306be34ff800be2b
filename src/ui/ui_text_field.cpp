#include "ui/ui_text_field.h"

#include "text/font.h"

namespace ui {

bool AcceptNameCharacter(char16_t ch) { return false; }

UITextField::UITextField() : repeatTimer_(kRepeatDelay) { repeatTimer_.remaining = -1.0f; }
UITextField::~UITextField() = default;
UITextField::UITextField(const UITextField& other) : repeatTimer_(kRepeatDelay) { CopySettings(other); }
UITextField& UITextField::operator=(const UITextField& other)
{
    if (this != &other) CopySettings(other);
    return *this;
}
void UITextField::CopySettings(const UITextField& other) {}

void UITextField::SetArea(const math::Vec2& position, const math::Vec2& size) {}
void UITextField::UpdateLayout() {}
void UITextField::SetFont(const std::string& fontName) { fontName_ = fontName; }
void UITextField::SetFontScale(float scale) {}
void UITextField::SetHJust(const std::string& word) {}
void UITextField::SetVJust(const std::string& word) {}
int32_t UITextField::ParseHJust(const std::string& word) { return 0; }
int32_t UITextField::ParseVJust(const std::string& word) { return 0; }
const char* UITextField::GetHJustName(int32_t just) { return "center"; }
const char* UITextField::GetVJustName(int32_t just) { return "center"; }
void UITextField::SetEditable(bool editable) {}
void UITextField::SetMultiLineEditable(bool multiLine) {}
bool UITextField::HitTest(const math::Vec2& point) const { return false; }
bool UITextField::Render(const math::Vec2& offset, float zoom) { return false; }
void UITextField::SetText(const std::u16string& source) { sourceText_ = source; }
void UITextField::Refresh() {}
void UITextField::Mask() {}
void UITextField::SelectAll() {}
void UITextField::SetCaretAtPoint(const math::Vec2& point) {}
void UITextField::SelectRange(const math::Vec2& from, const math::Vec2& to) {}
void UITextField::OnChar(char16_t ch) {}
void UITextField::OnKey(uint32_t key) {}
void UITextField::OnKeyRepeat(uint32_t key) {}
void UITextField::TickRepeat(float frameSeconds) {}
void UITextField::EndEdit() {}
int32_t UITextField::IndexAtPoint(const math::Vec2& point) const { return 1; }
void UITextField::UpdateCaret() {}
bool UITextField::TrimToFit() { return false; }
void UITextField::MeasureToIndex(const std::u16string& text, int32_t index, math::Vec2& end, math::Vec2& size,
                                 int32_t& lineCount) const
{
}
void UITextField::ComputeSelectionRects() {}
bool UITextField::HasTextFocus() const { return false; }
FontAnimation* UITextField::AddAnimation(const std::string& name, const std::string& parameters) { return nullptr; }
FontAnimation* UITextField::AddAnimationSpec(const std::string& spec) { return nullptr; }
FontAnimation* UITextField::FindAnimation(const std::string& name) const { return nullptr; }
bool UITextField::HasOneShotAnimation() const { return false; }
void UITextField::ClearAnimations(bool all) {}
void UITextField::UpdateAnimations(float frameSeconds) {}
void UITextField::SetHooksForTests(Hooks hooks) {}
void UITextField::FireOwnerEvent(int32_t event) {}
bool UITextField::OwnerHasMovers() const { return false; }
void UITextField::DeleteRange(int32_t from, int32_t to) {}
void UITextField::CaretToEnd() {}
int32_t UITextField::AlignFlags() const { return 0; }
void UITextField::ForgetCaret() {}

} // namespace ui
